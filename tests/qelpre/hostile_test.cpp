// The preprocessor on inputs that cannot be meant and on files that cannot
// be written or read: every case ends with a message naming the file or the
// field, the "Anormal End" banner and a non-zero exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "qelpre_support.h"

namespace {

namespace fs = std::filesystem;
using namespace qelpretest;

class Hostile : public qelkin::testing::InWorkDir {};

TEST_F(Hostile, ExampleRunsCleanly) {
  h2_air_inputs();
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
}

TEST_F(Hostile, RefusedInputsAndFilesEndWithANamedMessageAndTheBanner) {
  expect_refused({
      {"infinite temperature", [] { edit("fort.2", "T       =     1000. ", "T       =       Inf "); },
       "Non-finite number +Infinity in item 2 of the record 'T       =       Inf'"},
      {"NaN pressure", [] { edit("fort.2", "P       =   1.01325 ", "P       =       NaN "); },
       "Non-finite number NaN in item 2 of the record 'P       =       NaN'"},
      {"end time 1E300", [] { edit("fort.2", "TEND    =    1.0E-3 ", "TEND    =    1.E300 "); },
       "ERROR - TSTA =  0.000E+00 s, TEND =  1.000+300 s: times beyond  1.0E+10 s cannot be integrated"},
      {"output times 1E9", [] { edit("fort.2", "NT      =      100. ", "NT      =      1.E9 "); },
       "ERROR - NT =  1.000E+09: more than  1.0E+06 output times"},
      {"absurd heat capacity", [] { edit("fort.9", " 0.02500000E+02 0.00000000E+00", " 0.02500000E+99 0.00000000E+00"); },
       "ERROR - Thermodynamic data of species AR       in fort.12 (copy of fort.9): ABSURD HEAT CAPACITY CP/R =  2.500E+97 AT T =   1000.0 K"},
      {"negative heat capacity", [] { edit("fort.9", " 0.02500000E+02 0.00000000E+00", "-0.02500000E+02 0.00000000E+00"); },
       "ERROR - Thermodynamic data of species AR       in fort.12 (copy of fort.9): NEGATIVE HEAT CAPACITY CP/R = -2.500E+00"},
      {"non-finite coefficient", [] { edit("fort.9", " 0.02500000E+02 0.00000000E+00", "            NaN 0.00000000E+00"); },
       "ERROR - Thermodynamic data of species AR       in fort.12 (copy of fort.9): NON-FINITE COEFFICIENT"},
      {"fort.3 is a directory", [] { fs::create_directory("fort.3"); },
       "ERROR - File fort.3 cannot be written: Is a directory"},
      {"disk full under fort.3", [] { fs::create_symlink("/dev/full", "fort.3"); },
       "ERROR - File fort.3 cannot be written: No space left on device"},
      {"fort.10 is a directory", [] { fs::create_directory("fort.10"); },
       "ERROR - File fort.10 cannot be written: Is a directory"},
      {"fort.9 is a directory",
       [] {
         fs::remove("fort.9");
         fs::create_directory("fort.9");
       },
       "ERROR - Input file fort.9 cannot be read: Is a directory"},
  });
}

TEST_F(Hostile, AListingThatCannotBeWrittenEndsNonZero) {
  h2_air_inputs();
  const std::string exe = std::string(QELKIN_BINARY_DIR) + "/qelpre/qelpre";
  const int rc = std::system((exe + " > /dev/full 2> stderr.txt < /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_NE(WEXITSTATUS(rc), 0);
  EXPECT_TRUE(contains(read_file("stderr.txt"), "Cannot write to standard output: No space left on device"));
  // the problem file itself is whole
  EXPECT_TRUE(contains(read_file("fort.3"), " TB,TE,NT "));
}

}  // namespace
