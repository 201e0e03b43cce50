// Sensitivity overview: bars and their thresholds, the reaction text, and
// whole narrow and wide listings against an expected text written with the
// same edit descriptors by a separate program (senslist/sens.f90).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/stages.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;

using qelsim::testing::rstrip_lines;

// Concatenation without temporaries of the form "literal" + string.
std::string cat(std::initializer_list<std::string> parts) {
  std::string r;
  for (const auto& p : parts) r.append(p);
  return r;
}

std::string bar(double s, double scale) {
  // defbar returns the bar through its last argument, so this wrapper lets a test compare it
  // within one expression.
  std::string b;
  qelsim::defbar(s, scale, b);
  return b;
}

TEST(SensitivityBar, ThresholdsAndOverflowMarks) {
  const std::string blank20(20, ' ');
  struct Case {
    double ratio;
    std::string expected;
  };
  // A bar has 41 characters: 20 for negative values, the I, and 20 for positive ones. Mark k
  // appears once the ratio exceeds k/20 - 0.02: -0.625 passes 0.58 for the twelfth mark but not
  // 0.63 for the thirteenth. Beyond full scale the outermost X gives way to an arrow, so 1.03
  // shows 19 X and ">".
  const std::vector<Case> cases = {
      {0.0, cat({blank20, "I", blank20})},
      {0.03, cat({blank20, "I", blank20})},  // not above 1/20 - 0.02 in single precision
      {0.031, cat({blank20, "IX", std::string(19, ' ')})},
      {1.0, cat({blank20, "I", std::string(20, 'X')})},
      {1.03, cat({blank20, "I", std::string(19, 'X'), ">"})},
      {-0.625, cat({std::string(8, ' '), std::string(12, 'X'), "I", blank20})},
      {-1.5, cat({"<", std::string(19, 'X'), "I", blank20})},
  };
  // Value and scale are both doubled, so the bar must depend on their ratio alone; doubling is
  // exact in binary and leaves the threshold cases where they are.
  for (const auto& c : cases) EXPECT_EQ(bar(c.ratio * 2.0, 2.0), c.expected) << c.ratio;
}

TEST(ReactionText, ThirdBodiesArrowAndPlusColumns) {
  // Codes 1 and 2 are the species, 3 and 4 the third bodies M and M'. Each name fills eight
  // columns, with one column between names for the plus.
  const std::string names[2] = {"H2      ", "O2      "};
  // Two species, two third bodies; 5 is the empty slot.
  const int reac[3] = {1, 3, 5}, prod[3] = {2, 4, 5};
  std::string text;
  qelsim::defrea(2, 2, names, reac, prod, 60, text);
  ASSERT_EQ(text.size(), 60u);
  EXPECT_EQ(text.substr(1, 8), "H2      ");  // column 2
  EXPECT_EQ(text[9], '+');                   // column 10
  EXPECT_EQ(text.substr(10, 1), "M");        // column 11
  EXPECT_EQ(text[18], ' ');                  // no third reactant
  EXPECT_EQ(text.substr(28, 4), " -> ");     // columns 29 to 32
  EXPECT_EQ(text.substr(32, 8), "O2      ");
  EXPECT_EQ(text[40], '+');
  EXPECT_EQ(text.substr(41, 2), "M'");  // the second third body
  EXPECT_EQ(text.substr(49), std::string(11, ' '));
}

class SensitivityListing : public qt::EngineTest {
 protected:
  void SetUp() override {
    qt::EngineTest::SetUp();
    // These blocks are global and outlive the test, so TearDown needs the copies to put them back.
    saved_ = diviva::bireac;
    saved_nm_ = diviva::bnreac.nm;
    // Reactions H2 + O2 -> O2 + O2, H2 -> H2, O2 + M -> H2 + M; 4 is empty.
    const int slots[3][6] = {{1, 2, 4, 2, 2, 4}, {1, 4, 4, 1, 4, 4}, {2, 3, 4, 1, 3, 4}};
    auto& b = diviva::bireac;
    // Both starts are one-based positions in the same ireac array: reactants take elements 1 to 9
    // and products 10 to 18, three per reaction. The M on the left of reaction 3 (j = 2, k = 1)
    // lands at index 7, the one on the right at index 16.
    b.ipedu = 1;
    b.ipprd = 10;
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        b.ireac[b.ipedu - 1 + 3 * j + k] = slots[j][k];
        b.ireac[b.ipprd - 1 + 3 * j + k] = slots[j][3 + k];
      }
    }
    diviva::bnreac.nm = 1;
    auto& s = qelsim::bsens;
    s.words.fill(0);
    s.word(2) = 5;
    s.word(3) = 3;
    s.word(4) = 2;
    s.word(6) = 1;
    s.word(7) = 4;
    // The list fills words 8 to 12: three reaction numbers, then two species numbers that start
    // again at 1.
    const int list[5] = {1, 2, 3, 1, 2};
    for (int p = 1; p <= 5; ++p) s.word(7 + p) = list[p - 1];
  }
  void TearDown() override {
    diviva::bireac = saved_;
    diviva::bnreac.nm = saved_nm_;
    qelsim::bsens.words.fill(0);
    qt::EngineTest::TearDown();
  }
  std::string listing(int tso, int nr, int nspec) {
    const std::string names[3] = {"H2      ", "O2      ", " T (K)  "};
    const int ispe[1] = {3};
    // Extremes of the temperature's sensitivities over the five parameters.
    const double smax[5] = {0.8, 0.002, 0.1, 0.3, 0.005};
    // Entry i of smin and smax belongs to the same parameter; the third swings further down (-0.5)
    // than up (0.1).
    const double smin[5] = {-0.1, -0.004, -0.5, -0.2, 0.0};
    qt::with_listing("listing.txt",
                     [&] { qelsim::horogs(nspec, nr, 3, names, 6, tso, 1, 1, ispe, 5, smax, smin); });
    return read_file("listing.txt");
  }

 private:
  diviva::Bireac saved_;
  int saved_nm_ = 0;
};

TEST_F(SensitivityListing, NarrowAndWideAgainstExpectedText) {
  const std::string out = listing(1, 3, 2) + listing(0, 3, 2);
  EXPECT_EQ(rstrip_lines(out), rstrip_lines(read_file(qelkin::testing::test_dir() + "/output/senslist/sens.listing")));
}

TEST_F(SensitivityListing, MissingParametersCannotBeComputed) {
  // One reaction and one species more than SetUp stored, so both parts of the overview must
  // refuse.
  const std::string out = listing(1, 4, 3);
  EXPECT_NE(out.find("  Global sensitivity with respect to reactions cannot be computed\n  -> missing data"),
            std::string::npos);
  EXPECT_NE(out.find("  Global sensitivity with respect to initial values cannot be computed\n  -> missing data"),
            std::string::npos);
  EXPECT_EQ(out.find("S ="), std::string::npos);
}

TEST_F(SensitivityListing, NothingWithoutTheOptionOrFlaggedSpecies) {
  const std::string names[3] = {"H2      ", "O2      ", " T (K)  "};
  const int ispe[1] = {3};
  const double s[5] = {1, 1, 1, 1, 1};
  qt::with_listing("listing.txt", [&] {
    // The first call clears only the option, the second only the count of flagged species, so each
    // condition is tested alone.
    qelsim::horogs(2, 3, 3, names, 6, 1, 0, 1, ispe, 5, s, s);
    qelsim::horogs(2, 3, 3, names, 6, 1, 1, 0, ispe, 5, s, s);
  });
  EXPECT_EQ(read_file("listing.txt"), "");
}

}  // namespace
