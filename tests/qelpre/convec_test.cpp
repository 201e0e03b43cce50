// Species lists and reaction vectors read from the configuration copy, and
// the printer of a reaction vector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qelpre/manifold.h"
#include "qelpre/qelpre.h"
#include "qelpre_support.h"
#include "support/capture.h"

namespace qelpretest {
namespace {

// Checks the two block readers hoicsp and genrev and the printers numsym and prrvec against text
// built in place. The reader fixtures write a configuration to fort.10, walk it from unit 10, and
// compare the filled numbers and the listing on kList with values written by hand. A species is
// known by its position in kNames, counted from 1, with 0 for the temperature T. Cases that end
// the process run in a child through fatal_listing, so only the listing file comes back from them.
const std::vector<std::string> kNames = {"H2      ", "O2      ", "OH      ", "H2O     ", "N2      "};
// Headings are matched on their first four characters, so "Quasi-steady" is found through "Quas"
// and "PARTIAL" through "PART". The count 3 passed to both readers is the length of these lists.
const std::vector<std::string> kQuas = {"QUAS", "quas", "Quas"};
const std::vector<std::string> kPart = {"PART", "part", "Part"};

// A reaction line: terms of coefficient (2 columns), blank, name (8), separator.
std::string rx(const std::vector<std::tuple<std::string, std::string, char>>& terms) {
  std::string s;
  for (const auto& [c, n, sep] : terms) {
    std::string cf = c;
    // Right-aligns the coefficient. It must have at most two characters, since the unsigned
    // difference would wrap for a longer one.
    cf.insert(0, 2 - cf.size(), ' ');
    std::string nm = n;
    nm.resize(8, ' ');
    // Each term takes 2 + 1 + 8 + 1 = 12 columns, so the second coefficient lands in columns
    // 13-14, as the format 6(I2,1X,A8,A1) needs.
    s += cf + " " + nm + sep;
  }
  return s;
}

class SpeciesList : public ReaderTest {
 protected:
  // The start values -1 and -9 are no valid count or species number, so an entry the reader did
  // not set shows up in a comparison.
  int ncs = -1;
  std::vector<int> ics = std::vector<int>(10, -9);
  qelpre::ConfigWalk walk;  // the configuration as the reader left it
  // Keep ncsmax within the ten entries of ics, which the reader fills through a bare pointer.
  void read(const std::string& config, int ncsmax = 10) {
    write_file("fort.10", config);
    walk = qelpre::ConfigWalk::of_file(10);
    qelpre::hoicsp(3, kQuas.data(), walk, kList, 5, kNames.data(), ncsmax, ncs, ics.data());
  }
  // Runs a reader that ends the run and returns the listing it left on its
  // own unit (the closing banner goes to standard output).
  template <class F>
  std::string fatal_listing(F f) {
    // The fast style forks without running the test program again, so the callable runs on the
    // fixture as it stands. What it changes in memory stays in the child.
    GTEST_FLAG_SET(death_test_style, "fast");
    fortio::close(kList);
    // The pattern is matched against standard error only, hence the redirection of the banner from
    // standard output.
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("fort.16", [&] { qelkin::testing::stdout_on_stderr(f); }),
                ::testing::ExitedWithCode(1), "Anormal End");
    return read_file("fort.16");
  }
};

TEST_F(SpeciesList, TemperatureAndSpeciesNumbers) {
  // Seven fields per line; separators are read and not used; blank fields skipped.
  read(text({"OPTIONS", "END", "Quasi-steady", "T       ,H2      ,O2      ,        ,N2      ;", "H2O     ", "END"}));
  EXPECT_EQ(ncs, 5);
  EXPECT_EQ(std::vector<int>(ics.begin(), ics.begin() + 5), (std::vector<int>{0, 1, 2, 5, 4}));
  EXPECT_EQ(listing(), "");
  // The file is left after the END line.
  std::string next(8, ' ');
  EXPECT_EQ(qelpre::read_rec(walk, "(A8)", {next}), fortio::IoStat::end);
}

TEST_F(SpeciesList, HeadingFollowedByEndGivesNoEntryAndNoWarning) {
  read(text({"quas", "END"}));
  EXPECT_EQ(ncs, 0);
  EXPECT_EQ(listing(), "");
}

TEST_F(SpeciesList, MissingHeadingWarns) {
  read(text({"ZERO", "H2", "END"}));
  // The count is 0 here as for an empty block, so only the warning tells the two apart.
  EXPECT_EQ(ncs, 0);
  EXPECT_EQ(listing(), "0  WARNING - No list of controlling species available\n");
}

TEST_F(SpeciesList, ErrorsEndTheRun) {
  const std::string banner = "\n  ++++++  Error in HOICSP  ++++++\n  ++++++  Error in HOICSP  ++++++\n"
                             "  ++++++  Error in HOICSP  ++++++\n\n";
  struct Case {
    const char* what;
    std::string config;
    std::string message;
  };
  // All cases run with a limit of 2. In "a name twice" the third name is also beyond that limit,
  // yet the duplicate is what gets reported. In "too many" the third field begins at column 2 * 9
  // + 1 = 19.
  const std::vector<Case> cases = {
      // The message names the line and what to write.
      {"lower-case t", text({"QUAS", "t       ,", "END"}),
       "0     ERROR - Unidentified species: t       \n      QUAS block, line 2 of fort.10: \"t       ,\"\n      t is "
       "no species of the SPECIES block: the temperature is written T, a species as in the SPECIES block\n"},
      {"name with a leading blank", text({"QUAS", " H2     ,", "END"}),
       "0     ERROR - Unidentified species:  H2     \n      QUAS block, line 2 of fort.10: \" H2     ,\"\n      H2 is "
       "no species of the SPECIES block: a name is written as there, in the same case, in its own columns\n"},
      {"lower-case species name", text({"QUAS", "h2      ,", "END"}),
       "0     ERROR - Unidentified species: h2      \n      QUAS block, line 2 of fort.10: \"h2      ,\"\n      h2 is "
       "no species of the SPECIES block: a name is written as there, in the same case, in its own columns\n"},
      {"a name twice", text({"QUAS", "H2      ,", "O2      ,H2      ,", "END"}),
       "1     ERROR - QUAS block: H2 is given twice, in lines     2 and     3 of fort.10\n"},
      {"too many", text({"QUAS", "H2      ,O2      ,OH      ,", "END"}),
       "0     ERROR - Too many controlling species:  NCS >  NCSMAX =   2\n"
       "      QUAS block, line 2 of fort.10: \"H2      ,O2      ,OH      ,\"\n"
       "      the block takes at most   2 names: leave out the names from columns 19-26 on\n"},
      {"end of file", text({"QUAS", "H2      ,"}), "0     ERROR - List of controlling species not complete \n"},
  };
  for (const auto& c : cases) {
    std::string l = fatal_listing([&] { read(c.config, 2); });
    EXPECT_EQ(l, c.message + banner) << c.what;
    fortio::close(10);
  }
}

class ReactionVectors : public SpeciesList {
 protected:
  int numv = -1;
  bool ok = false;
  // One column of five species for each reaction, stored one after the other. The 4 must cover the
  // largest mxvec used.
  std::vector<int> kvec = std::vector<int>(5 * 4, -99);
  // Hides the read of SpeciesList, and its local walk hides the member, which stays unset here.
  void read(const std::string& config, int mxvec = 4) {
    write_file("fort.10", config);
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    qelpre::genrev(3, kPart.data(), 5, kNames.data(), walk, kList, kvec.data(), numv, ok, mxvec);
  }
  // k counts from 1: column(2) copies elements 5 to 9.
  std::vector<int> column(int k) const { return {kvec.begin() + 5 * (k - 1), kvec.begin() + 5 * k}; }
};

TEST_F(ReactionVectors, EductsNegativeProductsPositive) {
  read(text({"PARTIAL", rx({{"1", "H2", '+'}, {"1", "O2", '='}, {"2", "OH", ' '}}),
             "---- a comment that survived", "**** another one",
             rx({{"1", "H2", '+'}, {"1", "O2", '>'}, {"2", "OH", ' '}}),
             // A blank coefficient contributes nothing; a species on both sides gives the difference.
             rx({{"", "N2", '+'}, {"2", "H2", '+'}, {"1", "OH", '='}, {"1", "H2O", '+'}, {"1", "H2", ' '}}),
             "end"}));
  EXPECT_TRUE(ok);
  ASSERT_EQ(numv, 3);
  EXPECT_EQ(column(1), (std::vector<int>{-1, -1, 2, 0, 0}));
  // The divider > is taken like =, and the comment lines between the two reactions use up no
  // column.
  EXPECT_EQ(column(2), column(1));
  // H2 stands with 2 on the left and 1 on the right: -2 + 1 = -1. N2 stays 0 for want of a
  // coefficient.
  EXPECT_EQ(column(3), (std::vector<int>{-1, 0, -1, 1, 0}));
  // Equal reactions are both kept, with a warning.
  EXPECT_EQ(listing(), "0       WARNING:    REACTION   2 IS EQUAL TO REACTION   1\n");
}

TEST_F(ReactionVectors, HeadingFollowedByEnd) {
  read(text({"Part", "END"}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(numv, 0);
}

TEST_F(ReactionVectors, Failures) {
  struct Case {
    const char* what;
    std::string config;
    std::string message;
  };
  // Unlike the errors of hoicsp, these come back to the caller with ok false, so the cases run in
  // this process.
  const std::vector<Case> cases = {
      {"no heading", text({"QUAS", "END"}),
       "1  No input received for reaction vectors, possible headings are:\n  PART  part  Part\n"},
      {"unknown species", text({"PART", rx({{"1", "H2", '='}, {"1", "CO", ' '}}), "END"}),
       "0     UNKNOWN SPECIES -CO      -IN THE FOLLOWING REACTION\n      PART block, line 2 of fort.10: \" 1 H2      = "
       "1 CO\"\n      CO is no species of the SPECIES block: a name is written as there, in the same case, in its "
       "own columns\n"},
      {"species compared exactly", text({"PART", rx({{"1", "h2", '='}, {"1", "H2", ' '}}), "END"}),
       "0     UNKNOWN SPECIES -h2      -IN THE FOLLOWING REACTION\n      PART block, line 2 of fort.10: \" 1 h2      = "
       "1 H2\"\n      h2 is no species of the SPECIES block: a name is written as there, in the same case, in its "
       "own columns\n"},
      {"unreadable coefficient", text({"PART", rx({{"x", "H2", '='}, {"1", "OH", ' '}}), "END"}),
       "0     ERROR - INCORRECT INPUT OF REACTION \n"
       "      PART block, line 2 of fort.10: \" x H2      = 1 OH\"\n"
       "      the line cannot be read with (6(I2,1X,A8,A1)): write each coefficient as a whole number in its columns "
       "(COEFFICIENTS IN COLUMNS 1-2, 13-14, 25-26, 37-38, 49-50, 61-62)\n"},
      {"more reactions than room", text({"PART", rx({{"1", "H2", '='}, {"1", "OH", ' '}}),
                                         rx({{"1", "O2", '='}, {"1", "OH", ' '}}), "END"}),
       "0     ERROR - More than      1 reaction vectors given\n"},
  };
  for (const auto& c : cases) {
    // Room for one reaction makes the second one of the last case the error; the other cases hold
    // at most one.
    read(c.config, 1);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(listing(), c.message) << c.what;
    // Unit 10 is released before the next pass writes fort.10 anew.
    fortio::close(10);
  }
}

TEST_F(ReactionVectors, EndOfFileBeforeEndLineEndsTheRun) {
  std::string l = fatal_listing([&] { read(text({"PART", rx({{"1", "H2", '='}, {"1", "OH", ' '}})})); });
  // Nothing is listed, so the exit status and the banner checked in fatal_listing are the only
  // signs of this error.
  EXPECT_EQ(l, "");
}

TEST(ReactionPrinter, DigitCharacters) {
  std::string c;
  // Zero prints as a blank, and a value that does not fit one digit, such as 10 or -1, as a star.
  const std::vector<std::pair<int, std::string>> cases = {{0, " "}, {1, "1"}, {5, "5"}, {9, "9"}, {10, "*"},
                                                          {-1, "*"}};
  for (const auto& [n, want] : cases) {
    qelpre::numsym(n, c);
    EXPECT_EQ(c, want) << n;
  }
}

TEST_F(ReaderTest, ReactionPrinterLine) {
  const int kv[5] = {-1, -1, 2, 0, 0};
  bool ok = false;
  qelpre::prrvec("R1", 5, kv, kNames.data(), kList, ok);
  EXPECT_TRUE(ok);
  // Signs are not printed: negative entries stand before the arrow, positive ones after it, and
  // zeros are left out. Unused places are filled with blanks, so the trailing ones belong to the
  // expected line.
  EXPECT_EQ(listing(), " R1  : 1 H2       +1 O2                  ->2 OH                              \n");
}

}  // namespace
}  // namespace qelpretest
