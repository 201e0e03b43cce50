// LIMEX chooses its steps by the state alone and carries the sensitivities
// along without bounding their error.  On hydrogen-air at 1 atm and 1000 K
// the pair of H + O2 = O + OH (forward and reverse together) at 1 ms is
// dT/dln k = 1.765 K by central differences of whole runs; DASSL gives 1.76 K,
// LIMEX 19 K at the default RTOL, +7.7 % at 1e-6 and -8 % at 1e-8, each with
// success and without a word.  A run that integrates sensitivities with
// LIMEX now says so in its listing and names DASSL; a DASSL run does not.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/folders.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = qelkin::testing::binary_dir();
const fs::path kExamples = fs::path(qelkin::testing::source_dir()) / "examples";
const std::string kWarning =
    "      WARNING - LIMEX (OPTION EXTRAP. 1) DOES NOT CONTROL THE ERROR OF THE SENSITIVITIES: THEIR TABLES MAY BE FAR "
    "OFF, EVEN IN SIGN\n      (RTOS AND ATOS DO NOT BOUND THEM); FOR SENSITIVITIES YOU REPORT USE DASSL (LEAVE OUT "
    "OPTION EXTRAP.)\n";

int run(const std::string& program, const std::string& listing) {
  const int rc = std::system((kBin + "/" + program + " > " + listing + " 2>&1 < /dev/null").c_str());
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

// The sensitivity tutorial with the option line `options` and, for LSens.,
// H + O2 = O + OH marked in column 45 of the mechanism.
std::string listing_of(const std::string& options) {
  qelkin::testing::WorkDir wd;
  fs::copy_file(kExamples / "h2-air" / "fort.9", "fort.9");
  std::string mech = read_file(kExamples / "h2-air" / "fort.4");
  const std::string reaction = "H       +O2      =O       +OH                 2.650E+16";
  const auto at = mech.find(reaction);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) mech[at + 44] = '*';
  qelkin::testing::write_file("fort.4", mech);
  std::string conf = read_file(kExamples / "tutorial" / "2-sensitivity" / "fort.2");
  const std::string line = "TIGN   99/MOLE     /GSEN     /";
  const auto o = conf.find(line);
  EXPECT_NE(o, std::string::npos);
  if (o != std::string::npos) conf.replace(o, line.size(), options);
  qelkin::testing::write_file("fort.2", conf);
  if (run("qelpre/qelpre", "pre.txt") != 0) return "qelpre failed:\n" + read_file("pre.txt");
  const int rc = run("qelsim/qelsim", "sim.txt");
  EXPECT_EQ(rc, 0);
  return read_file("sim.txt");
}

TEST(LimexSensitivities, TheListingSaysTheyAreNotControlledAndNamesDassl) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  struct Case {
    const char* options;
    bool warns;
  };
  for (const Case& c : {Case{"TIGN   99/MOLE     /LSEN     /TABL     /EXTR    1/", true},
                        Case{"TIGN   99/MOLE     /GSEN     /EXTR    1/", true},
                        Case{"TIGN   99/MOLE     /LSEN     /TABL     /", false},
                        Case{"TIGN   99/MOLE     /EXTR    1/", false}}) {
    SCOPED_TRACE(c.options);
    const std::string listing = listing_of(c.options);
    EXPECT_NE(listing.find("CONGRATULATION  -  SIMULATION WAS SUCCESSFUL"), std::string::npos) << listing;
    EXPECT_EQ(listing.find(kWarning) != std::string::npos, c.warns) << listing;
    if (!c.warns) { EXPECT_EQ(listing.find("WARNING - LIMEX"), std::string::npos); }
  }
}

}  // namespace
