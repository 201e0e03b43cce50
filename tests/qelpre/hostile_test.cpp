// The preprocessor on inputs that cannot be meant and on files that cannot
// be written or read: every case ends with a message naming the file or the
// field, the "Anormal End" banner and a non-zero exit status.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <string>

#include "qelpre_support.h"
#include "support/folders.h"

namespace {

namespace fs = std::filesystem;
using namespace qelpretest;

// Adds nothing to its base; it only gives these tests a suite name. The bodies edit, delete and
// link files by relative names such as fort.2, so they rely on the base to set the working
// directory first.
class Hostile : public qelkin::testing::InWorkDir {};

// The control for the other tests: the unedited example must end with status 0, so that a refusal
// elsewhere can be put down to the one change its case makes.
TEST_F(Hostile, ExampleRunsCleanly) {
  h2_air_inputs();
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
}

TEST_F(Hostile, RefusedInputsAndFilesEndWithANamedMessageAndTheBanner) {
  // Each entry holds a label, a step that spoils the example inputs in the current directory, and
  // the text expected in the refusal. The edits to numbers keep the field width, since the columns
  // decide what is read: "     1000." and "       Inf" both fill columns 10-19. The heat capacity
  // cases follow from the edited coefficient: 0.025E+99 is reported as 2.500E+97, and -0.025E+02
  // as -2.500E+00.
  expect_refused({
      {"infinite temperature", [] { edit("fort.2", "T       =     1000. ", "T       =       Inf "); },
       "ERROR - CONDITIONS block, line 21 of fort.2: \"T       =       Inf\"\n"
       "      columns 10-19 hold \"Inf\", which is not a finite number\n"},
      {"NaN pressure", [] { edit("fort.2", "P       =   1.01325 ", "P       =       NaN "); },
       "ERROR - CONDITIONS block, line 22 of fort.2: \"P       =       NaN\"\n"
       "      columns 10-19 hold \"NaN\", which is not a finite number\n"},
      {"a ! typed for the 1 inside a number (the same key)",
       [] { edit("fort.2", "P       =   1.01325 ", "P       =   1.0!325 "); },
       "ERROR - CONDITIONS block, line 22 of fort.2: \"P       =   1.0!325\"\n"
       "      columns 10-19 hold \"1.0!325\", which is not a number\n"},
      {"end time 1E300", [] { edit("fort.2", "TEND    =    1.0E-3 ", "TEND    =    1.E300 "); },
       "ERROR - TSTA = 0.000E+00 s, TEND = 1.000E+300 s: times beyond  1.0E+10 s cannot be integrated\n"
       "      CONDITIONS block, line 19 of fort.2: \"TEND    =    1.E300\"\n"
       "      write TSTA and TEND in s, each within  1.0E+10 s, in columns 10-19\n"},
      {"output times 1E9", [] { edit("fort.2", "NT      =      100. ", "NT      =      1.E9 "); },
       "ERROR - NT = 1.000E+09: more than  1.0E+06 output times\n"
       "      CONDITIONS block, line 20 of fort.2: \"NT      =      1.E9\"\n"
       "      write a count of output times up to  1.0E+06, in columns 10-19\n"},
      {"absurd heat capacity", [] { edit("fort.9", " 0.02500000E+02 0.00000000E+00", " 0.02500000E+99 0.00000000E+00"); },
       "ERROR - Thermodynamic data of species AR       in fort.9, line 39: ABSURD HEAT CAPACITY CP/R =  2.500E+97 AT T =   1000.0 K"},
      {"negative heat capacity", [] { edit("fort.9", " 0.02500000E+02 0.00000000E+00", "-0.02500000E+02 0.00000000E+00"); },
       "ERROR - Thermodynamic data of species AR       in fort.9, line 39: NEGATIVE HEAT CAPACITY CP/R = -2.500E+00"},
      {"non-finite coefficient", [] { edit("fort.9", " 0.02500000E+02 0.00000000E+00", "            NaN 0.00000000E+00"); },
       "ERROR - Thermodynamic data of species AR       in fort.9, line 39: NON-FINITE COEFFICIENT"},
      {"fort.3 is a directory", [] { fs::create_directory("fort.3"); },
       "ERROR - File fort.3 cannot be written: Is a directory"},
      {"disk full under fort.3", [] { fs::create_symlink("/dev/full", "fort.3"); },
       "ERROR - File fort.3 cannot be written: No space left on device"},
      {"fort.10 is a directory", [] { fs::create_directory("fort.10"); },
       "ERROR - File fort.10 cannot be written: Is a directory"},
      {"fort.9 is a directory",
       [] {
         // A directory cannot be created over an existing regular file, so the copied input has to
         // go first. The output names fort.3 and fort.10 need no such step.
         fs::remove("fort.9");
         fs::create_directory("fort.9");
       },
       "ERROR - Input file fort.9 cannot be read: Is a directory"},
  });
}

// Numbers of the mechanism text that are not finite: the lines are read
// into text first and their numbers from it, and NaN, Inf and 1E999 (read
// as +Infinity) went into fort.3 with exit status 0.
TEST_F(Hostile, NonFiniteNumbersOfTheMechanismAreRefusedNamingTheLine) {
  // O + H2 = H + OH: A in columns 46-55, b in 56-62, E in 63-72.
  const std::string names = "O       +H2      =H       +OH      " + std::string(10, ' ');
  // The names take 35 characters and the ten blanks bring them to 45, so A begins in column 46. A
  // is 10 wide, b 7 and E 10, which ends the line at column 72.
  const std::string line = names + " 3.870E+04 2.7000   26.1918";
  // The fall-off lines of OH + OH (+M'') = H2O2 (+M''): values in columns
  // 7-16, 19-24, 27-36 and 7-16, 19-28, 31-40, 43-52, 55-60.
  const std::string f1 = "#      7.400E+13  -0.370      0.0000";
  // The values stand in the order T***, T*, T**, alpha and factor, and the cases below replace
  // them one at a time in that order.
  const std::string f2 = "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00";
  // Efficiencies of M' (AR, H2, H2O) in columns 10-17, 19-26, 28-35.
  const std::string eff = "            0.830    2.400   15.400";
  // One replaced line per case. The strings from and to are whole lines without their newline,
  // while value is the spelling the message uses, not the one typed: Inf and 1E999 both appear as
  // +Infinity.
  struct Case {
    const char* what;
    std::string file, from, to, value, block;
  };
  // 1E999 contains no letters that spell infinity, but it exceeds the largest double, about
  // 1.8E308, so a check on the text alone would let it through.
  const Case cases[] = {
      {"b NaN", "fort.4", line, names + " 3.870E+04    NaN   26.1918", "NaN", "MECHANISM"},
      {"b Inf", "fort.4", line, names + " 3.870E+04    Inf   26.1918", "+Infinity", "MECHANISM"},
      {"b 1E999", "fort.4", line, names + " 3.870E+04  1E999   26.1918", "+Infinity", "MECHANISM"},
      {"A -Inf", "fort.4", line, names + "      -Inf 2.7000   26.1918", "-Infinity", "MECHANISM"},
      {"E NaN", "fort.4", line, names + " 3.870E+04 2.7000       NaN", "NaN", "MECHANISM"},
      {"fall-off A", "fort.4", f1, "#            NaN  -0.370      0.0000", "NaN", "MECHANISM"},
      {"fall-off b", "fort.4", f1, "#      7.400E+13     Inf      0.0000", "+Infinity", "MECHANISM"},
      {"fall-off E", "fort.4", f1, "#      7.400E+13  -0.370       1E999", "+Infinity", "MECHANISM"},
      {"fall-off T***", "fort.4", f2, "#            NaN   1.756E+03   5.182E+03   7.346E-01    0.00", "NaN",
       "MECHANISM"},
      {"fall-off T*", "fort.4", f2, "#      9.400E+01       1E999   5.182E+03   7.346E-01    0.00", "+Infinity",
       "MECHANISM"},
      {"fall-off T**", "fort.4", f2, "#      9.400E+01   1.756E+03        -Inf   7.346E-01    0.00", "-Infinity",
       "MECHANISM"},
      {"fall-off alpha", "fort.4", f2, "#      9.400E+01   1.756E+03   5.182E+03         NaN    0.00", "NaN",
       "MECHANISM"},
      {"fall-off factor", "fort.4", f2, "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01     Inf", "+Infinity",
       "MECHANISM"},
      {"efficiency NaN", "fort.4", eff, "            0.830      NaN   15.400", "NaN",
       "COLLISION EFFICIENCIES (COLL)"},
      {"efficiency 1E999", "fort.4", eff, "            0.830    2.400    1E999", "+Infinity",
       "COLLISION EFFICIENCIES (COLL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A replacement of another length would shift the fields after it, and the case would then
    // test misplaced columns instead of a non-finite number.
    ASSERT_EQ(c.from.size(), c.to.size());
    // Set up anew on each pass, so that neither the edited line nor the fort.3 of one case reaches
    // the next.
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    const auto lines = lines_of(read_file(c.file));
    // Counted from 1 as in the message, and taken before the edit, because the original line is
    // gone afterwards. If the line is not found, n is one past the last line.
    const auto n = std::find(lines.begin(), lines.end(), c.from) - lines.begin() + 1;
    // The newline is part of the match, so the text has to run to the end of its line and cannot
    // be the start of a longer one.
    edit(c.file.c_str(), c.from + "\n", c.to + "\n");
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    std::string shown = c.to;
    // The message is expected to show the line without trailing blanks. On a line of blanks only,
    // npos + 1 wraps to 0 and the whole string is erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_TRUE(contains(r.listing, "0     ERROR - " + c.file + ", line " + std::to_string(n) + ": NON-FINITE NUMBER " +
                                        c.value + " IN THE " + c.block +
                                        " BLOCK, LINE:\n " + shown + "\n"))
        << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
    // The exit status alone would not show whether a bad value had reached the problem file before
    // the run stopped.
    const std::string fort3 = read_file("fort.3");
    EXPECT_FALSE(contains(fort3, "NaN") || contains(fort3, "Infinity")) << fort3;
  }
}

// An input file that is a symbolic link to itself: the check whether it is
// there threw, and the program died of the uncaught exception.
TEST_F(Hostile, InputFileThatLinksToItselfIsNamed) {
  for (const char* f : {"fort.2", "fort.4", "fort.9"}) {
    SCOPED_TRACE(f);
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    fs::remove(f);
    // A relative target is resolved from the directory of the link, so the link leads back to
    // itself and opening it fails once the system stops following it.
    fs::create_symlink(f, f);
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, std::string("0     ERROR - Input file ") + f + " cannot be read: ")) << r.listing;
    // Only these words are compared, since the rest of the sentence is the system's own error
    // text.
    EXPECT_TRUE(contains(r.listing, "symbolic links")) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

TEST_F(Hostile, AListingThatCannotBeWrittenEndsNonZero) {
  h2_air_inputs();
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  // The shell is needed for the redirections: each write to /dev/full fails as on a full disk,
  // stderr is kept in a file for the check below, and an empty stdin keeps the program from
  // waiting for input.
  const int rc = std::system((exe + " > /dev/full 2> stderr.txt < /dev/null").c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit with 1 comes back as
  // 256. WEXITSTATUS has a meaning only once WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_NE(WEXITSTATUS(rc), 0);
  EXPECT_TRUE(contains(read_file("stderr.txt"), "Cannot write to standard output: No space left on device"));
  // the problem file itself is whole
  EXPECT_TRUE(contains(read_file("fort.3"), " TB,TE,NT "));
}

}  // namespace
