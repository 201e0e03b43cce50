// A mechanism text with many refused lines: one run names each of them, up
// to 50, among the reaction lines, the lines of the COLL block and the lines
// of the COMP block together, each with its own message, and ends once with
// the abnormal end.  Runs of the built preprocessor on examples/h2-air with
// a COMP block of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

// A reaction line whose b (columns 56-62, F7.1) is written without its
// point, read as 2.7: refused.
const std::string kGoodReaction = "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918";
const std::string kBadReaction = "O       +H2      =H       +OH                 3.870E+04     27   26.1918";
// The two lines of a complex reaction, and each with a coefficient
// (columns 2-5, F4.1) without its point.
const std::string kGoodComplex1 = "  2.0 H2        1. + 1.0 O2       0.5                     1.000E+10";
const std::string kGoodComplex2 = "  2.0 H2O       0.                                         0.0 80.0";
const std::string kBadComplex1 = "   20 H2        1. + 1.0 O2       0.5                     1.000E+10";
const std::string kBadComplex2 = "   20 H2O       0.                                         0.0 80.0";
// The lines of efficiencies of examples/h2-air, and each with the
// efficiency of AR (columns 10-17, F8.3) without its point.
const std::vector<std::pair<std::string, std::string>> kEfficiencies = {
    {"            0.830    2.400   15.400", "              830    2.400   15.400"},
    {"            0.700    2.000    6.000", "              700    2.000    6.000"},
    {"            0.000    0.000    0.000    0.000", "              001    0.000    0.000    0.000"},
    {"            0.630    0.000    0.000", "              630    0.000    0.000"},
    {"            0.380    0.730    3.650", "              380    0.730    3.650"},
};

struct Spoilt {
  const char* what;
  int reactions;     // refused reaction lines added before the END of the reactions
  int efficiencies;  // lines of efficiencies refused, from the first
  int complexes;     // complex reactions (at most 20), each with both lines refused
  int named;         // refused lines named in the run
};

void PrintTo(const Spoilt& s, std::ostream* os) { *os << s.what; }

int count(const std::string& s, const std::string& part) {
  int n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) ++n;
  return n;
}

class RefusedMechanismLines : public ::testing::TestWithParam<Spoilt> {};

TEST_P(RefusedMechanismLines, AreNamedInOneRun) {
  const Spoilt& s = GetParam();
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  edit("fort.2", "MOLE     /         /", "MOLE     /COMP     /");
  std::string reactions;
  for (int k = 0; k < s.reactions; ++k) reactions += kBadReaction + "\n";
  edit("fort.4", kGoodReaction + "\n", kGoodReaction + "\n" + reactions);
  for (int k = 0; k < s.efficiencies; ++k) edit("fort.4", kEfficiencies[k].first, kEfficiencies[k].second);
  const int complexes = std::max(s.complexes, 1);
  std::string comp = "COMP\n" + std::string(complexes < 10 ? "  " : " ") + std::to_string(complexes) + "\n";
  for (int k = 0; k < complexes; ++k) {
    comp += (s.complexes > 0 ? kBadComplex1 : kGoodComplex1) + "\n";
    comp += (s.complexes > 0 ? kBadComplex2 : kGoodComplex2) + "\n";
  }
  write_file("fort.4", read_file("fort.4") + comp);

  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count(r.listing, ": A NUMBER WITHOUT A DECIMAL POINT"), s.named) << r.listing;
  EXPECT_EQ(count(r.listing, "Anormal End"), 3) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  // The lines are named in the order of the text, each with its line.
  std::vector<std::string> refused(static_cast<std::size_t>(s.reactions), kBadReaction);
  for (int k = 0; k < s.efficiencies; ++k) refused.push_back(kEfficiencies[k].second);
  for (int k = 0; k < s.complexes; ++k) {
    refused.push_back(kBadComplex1);
    refused.push_back(kBadComplex2);
  }
  std::size_t at = 0;
  for (std::size_t k = 0; k < refused.size() && static_cast<int>(k) < s.named; ++k) {
    at = r.listing.find("      LINE: " + refused[k] + "\n", at);
    ASSERT_NE(at, std::string::npos) << "line " << k + 1 << ": " << refused[k] << "\n" << r.listing;
    ++at;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mechanisms, RefusedMechanismLines,
    ::testing::Values(Spoilt{"efficiency lines", 0, 5, 0, 5},
                      Spoilt{"COMP lines", 0, 0, 20, 40},
                      Spoilt{"reaction, efficiency and COMP lines", 3, 5, 2, 12},
                      Spoilt{"the first 50 of 93 lines", 48, 5, 20, 50}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
