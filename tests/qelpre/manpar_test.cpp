// Manifold set-up: element vectors, the vector blocks of the configuration,
// their listing lines and their records.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qelpre/manifold.h"
#include "qelpre/qelpre.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

// Widens a text to n columns: with right set the blanks go in front, so pad("1.5", 7, true) is
// four blanks and "1.5". A text of n or more characters comes back uncut and would push every
// later field of a vector line out of its columns.
std::string pad(std::string s, std::size_t n, bool right) {
  if (s.size() >= n) return s;
  return right ? std::string(n - s.size(), ' ') + s : s + std::string(n - s.size(), ' ');
}
// Vector line: columns 5-11 and 21-27, 37-43 the coefficients, 13-20, 29-36,
// 45-52 the names, 54-62 and 64-72 the two values.
std::string vec_line(std::vector<std::pair<std::string, std::string>> terms, const std::string& v1,
                     const std::string& v2) {
  // Missing terms become pairs of empty strings, so the two values stand in their columns whatever
  // the number of terms; a fourth term would be dropped.
  terms.resize(3);
  // Four blanks and then 16 columns per term (7 + 1 + 8) end the third name in column 52; one
  // blank on, the first value takes columns 54-62.
  std::string s = "    ";
  for (const auto& [c, n] : terms) s += pad(c, 7, true) + " " + pad(n, 8, false);
  return s + " " + pad(v1, 9, true) + " " + pad(v2, 9, true);
}

// Opens the listing of every manpar run below: a blank and 79 dashes, an empty line and the title.
const std::string kDashes = " " + std::string(79, '-') + "\n\n  Data for the Construction of a Low-Dimensional Manifold \n";

// run() passes a configuration through manpar, and the tests then compare the whole problem file
// and the whole listing, so an added or lost blank fails them.
class Manifold : public ReaderTest {
 protected:
  // Air: N2 and O2, elements N and O.
  std::unique_ptr<qelpre::Run> run_ = std::make_unique<qelpre::Run>();
  // The sizes go with the limits 20 and 100 that run() hands to manpar. Starting at -1 sets an
  // entry nobody wrote apart from a computed 0.
  std::vector<double> cv = std::vector<double>(2 * 20, -1.0), cvp = std::vector<double>(2 * 20, -1.0);
  std::vector<double> xli = std::vector<double>(2 * 100, -1.0), xlip = std::vector<double>(2 * 100, -1.0);
  void SetUp() override {
    auto& r = *run_;
    r.ns = 2;
    // Species names are padded to eight characters, element symbols to two.
    r.nsymb[0] = "N2      ";
    r.nsymb[1] = "O2      ";
    r.ne = 2;
    r.syme[0] = "N ";
    r.syme[1] = "O ";
    // Indices are 1-based. Two N in N2 and two O in O2 give the records "2 0 0 2" expected below.
    r.NCOMPE()(1, 1) = 2;
    r.NCOMPE()(2, 2) = 2;
  }
  void run(const std::string& config) {
    write_file("fort.10", config);
    auto& r = *run_;
    // Starts false, so the check passes only if manpar itself reports success.
    bool ok = false;
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    qelpre::manpar(r, 20, walk, 3, kList, cv.data(), cvp.data(), 100, xli.data(), xlip.data(), ok);
    EXPECT_TRUE(ok);
  }
};

// Without any vector in the configuration the two element vectors, each with the pair 0, 0, still
// count as controlling vectors.
TEST_F(Manifold, EmptyParametrizationBlockGivesTheElementVectors) {
  run(text({"Parametrization", "END", "Limiting values", "END"}));
  EXPECT_EQ(problem_file(),
            "ELEMENT COMPOSITION OF THE SPECIES\n"
            " 2.000000000E+00 0.000000000E+00 0.000000000E+00 2.000000000E+00\n"
            "  2 controlling vectors\n"
            " 2.000000000E+00 0.000000000E+00 0.000000000E+00 2.000000000E+00\n"
            " 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00\n"
            "  0 domain limits      \n"
            "  0 Update Limits       \n");
  // The Update Limits block may be missing.
  EXPECT_EQ(listing(), kDashes + " No tabulation limits specified \n");
}

// Headings and names match whatever their case, and "UpLimits" opens the Update Limits block. The
// second vector names N2 twice around an empty term, so its coefficients add up: 2.5 + 1.5 = 4.0.
TEST_F(Manifold, CoefficientsNamesAndPairs) {
  run(text({"**** the blocks are found in this order", "PARAMETRIZATION",
            // 0 counts as 1 (a number without a decimal point is refused).
            vec_line({{"0", "N2"}, {"1.5", "o2"}}, "1.E2", "-2.5E-3"),
            // Both values written: a blank value is refused, not read as 0.
            vec_line({{"2.5", "N2"}, {"", ""}, {"1.5", "n2"}}, "0.", "0."),
            vec_line({}, "", ""),  // no name, no number: skipped
            "END", "limiting values", vec_line({{"-1.", "O2"}}, "0.", "0.21"), "END", "UpLimits",
            vec_line({{"", "N2"}}, "1.E-5", "9.99E+9"), "END"}));
  const std::string f3 = problem_file();
  // Records hold five numbers a line, so eight split into 5 + 3: first the two element vectors,
  // then the two written ones.
  EXPECT_EQ(f3,
            "ELEMENT COMPOSITION OF THE SPECIES\n"
            " 2.000000000E+00 0.000000000E+00 0.000000000E+00 2.000000000E+00\n"
            "  4 controlling vectors\n"
            " 2.000000000E+00 0.000000000E+00 0.000000000E+00 2.000000000E+00 1.000000000E+00\n"
            " 1.500000000E+00 4.000000000E+00 0.000000000E+00\n"
            " 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00 1.000000000E+02\n"
            "-2.500000000E-03 0.000000000E+00 0.000000000E+00\n"
            "  1 domain limits      \n"
            " 0.000000000E+00-1.000000000E+00\n"
            " 0.000000000E+00 2.100000000E-01\n"
            "  1 Update Limits       \n"
            " 1.000000000E+00 0.000000000E+00\n"
            " 1.000000000E-05 9.990000000E+09\n");
  // Listing: the block's name, then one 80-column line per vector.
  auto line = [](std::vector<std::string> terms, const std::string& pair) {
    // Three terms of 18 columns after " x =" end where the pair begins (4 + 54 = 58). Each
    // replacement must have the length it replaces, or the line is no longer 80 columns.
    std::string l(80, ' ');
    l.replace(0, 4, " x =");
    for (std::size_t k = 0; k < terms.size(); ++k) l.replace(4 + 18 * k, 18, terms[k]);
    l.replace(58, 21, pair);
    return l + "\n";
  };
  // The listing keeps names as typed ("o2"), shows the assumed coefficient 1 and closes up the
  // empty term.
  EXPECT_EQ(listing(), kDashes + "Parametrization     \n" +
                           line({" +1.000 * N2      ", " +1.500 * o2      "}, "( 1.00E+2),(-2.50E-3)") +
                           line({" +2.500 * N2      ", " +1.500 * n2      "}, "( 0.00E+0),( 0.00E+0)") +
                           "Limiting values     \n" + line({" -1.000 * O2      "}, "( 0.00E+0),( 2.10E-1)") +
                           "Update Limits       \n" + line({" +1.000 * N2      "}, "( 1.00E-5),( 9.99E+9)"));
}

// Calls genpve directly with headings the configuration lacks: nv must change from -1 to 0, and
// the listing says that no limits are given.
TEST_F(ReaderTest, VectorBlockWithoutHeading) {
  write_file("fort.10", text({"Limiting values", "END"}));
  const std::string names[2] = {"N2      ", "O2      "};
  const std::string heads[2] = {"Parametrization     ", "Parametrization     "};
  std::vector<double> vec(20, -1.0), pair(20, -1.0);
  int nv = -1;
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  qelpre::genpve(10, 2, heads, 20, 2, names, config, kList, state_options().data(), nv, vec.data(), pair.data());
  EXPECT_EQ(nv, 0);
  EXPECT_EQ(listing(), " No tabulation limits specified \n");
}

}  // namespace
}  // namespace qelpretest
