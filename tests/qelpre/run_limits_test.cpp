// A run holds at most what qelsim runs: 799 species and 5599 reactions (a
// reversible reaction counting twice, as its reverse is made here).  The
// first species or reaction beyond them is refused at its line, with both
// limits.  Before, 800 to 2000 species and 5600 to 15000 reactions passed
// and qelsim then refused the problem file without naming any line of the
// inputs.  The large inputs are made here, in the test's folder.

#include <gtest/gtest.h>

#include <string>

#include "qelpre_support.h"

namespace qelpretest {
namespace {

// The hydrogen-air example with `n` species S1 ... Sn after its own ten:
// seven to a line from line 16 of fort.2.
std::string species_lines(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    std::string name = "S" + std::to_string(i);
    name.resize(8, ' ');
    t += name + ",";
    if (i % 7 == 0 || i == n) t += "\n";
  }
  return t;
}
void with_species(int n) {
  h2_air_inputs();
  edit("fort.2", "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n",
       "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n" + species_lines(n));
}

// 790 more species make 800: species no. 800 is S790 (790 = 7 x 112 + 6), the sixth name of the
// 113th line of names (line 15 + 113 = 128), columns 46-53.
TEST(RunLimits, TheSpeciesBeyondWhatQelsimRunsIsNamed) {
  qelkin::testing::WorkDir wd;
  with_species(790);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing,
                       "0  ERROR in GENSYM - Too many species: NS( 800) > NSMAX( 799)\n"
                       "      SPECIES block, line 128 of fort.2, columns 46-53: \"S790\"\n"
                       "      the species above is species no.  800 of the SPECIES block, the first beyond what qelsim "
                       "runs: at most 799 species and 5599 reactions (a reversible reaction counting twice); write at "
                       "most 799 species\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;

  // 799 species are no species too many (that run then ends on the
  // missing thermodynamic data of S1, which is not this test's).
  with_species(789);
  r = run_qelpre();
  EXPECT_FALSE(contains(r.listing, "Too many species")) << r.listing;
  EXPECT_TRUE(contains(r.listing, "S789")) << r.listing;
}

// A mechanism of `reversible` reversible reactions (two each) and `one_way`
// written one way, from line 2 of fort.4.
void with_reactions(int reversible, int one_way) {
  h2_air_inputs();
  std::string t = "MECHANISM\n";
  for (int i = 0; i < reversible; ++i) t += "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918\n";
  for (int i = 0; i < one_way; ++i) t += "O       +H2      >H       +OH                 3.870E+04 2.7000   26.1918\n";
  write_file("fort.4", t + "END\nCOLL\nEND\n");
}

// 2799 reversible reactions are 5598; the 2800th would be reactions 5599
// and 5600: it is refused, at line 2801.
TEST(RunLimits, TheReactionBeyondWhatQelsimRunsIsNamed) {
  qelkin::testing::WorkDir wd;
  with_reactions(2800, 0);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing,
                       "1     ERROR - MORE THAN  5599 REACTIONS (GENERATED REVERSE REACTIONS INCLUDED)\n"
                       "      fort.4, line 2801: the reaction beyond them (a reversible reaction counts twice): write "
                       "fewer reactions, or > for = where the reverse is not needed\n"
                       "      qelsim runs at most 799 species and 5599 reactions (a reversible reaction counting "
                       "twice)\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;

  // 2799 reversible reactions and one written one way are 5599: they pass.
  with_reactions(2799, 1);
  r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(contains(read_file("fort.3"), " 5599 ELEMENTARY REACTIONS")) << read_file("fort.3").substr(0, 2000);
}

}  // namespace
}  // namespace qelpretest
