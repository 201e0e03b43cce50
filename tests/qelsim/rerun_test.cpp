// A study run again and again in one folder: options switched on and off,
// the species list or the mechanism changed, the preprocessor rerun.  What
// an earlier run left in the folder must not be taken for this run's own.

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
using qelkin::testing::write_file;

const std::string kBin = qelkin::testing::binary_dir();
const fs::path kExamples = fs::path(qelkin::testing::source_dir()) / "examples";
const std::string kSuccess = "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL";

bool built() { return fs::exists(kBin + "/qelpre/qelpre") && fs::exists(kBin + "/qelsim/qelsim"); }

int run(const std::string& program, const std::string& listing) {
  const int rc = std::system((kBin + "/" + program + " > " + listing + " 2>&1 < /dev/null").c_str());
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

// Both programs on CONFIG with the mechanism and thermodynamic data of the
// hydrogen-air example; the engine's exit status, its listing in sim.txt.
int run_both(const std::string& config) {
  write_file("fort.2", config);
  for (const char* f : {"fort.4", "fort.9"}) {
    if (!fs::exists(f)) fs::copy_file(kExamples / "h2-air" / f, f);
  }
  EXPECT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  return run("qelsim/qelsim", "sim.txt");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

const std::string kSpecies = "H2      *O2      *H       ,O       ,";

// The table sensitivities read the ILDM table that an earlier run left in
// fort.94.  A table written for another species list (here H and O
// exchanged, as after an edit of the species block) holds other states in
// its columns: its sensitivities would be those of other states, ending
// with the success texts.  The run is refused with the first state
// component that differs; so is a table of a mechanism with another number
// of reactions (one reaction taken out of fort.4); the table itself is left
// as it was.  With the species list and mechanism of the table the
// sensitivities are computed.
TEST(TableSensitivitiesRerun, ATableOfAnotherSpeciesListIsRefused) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  const fs::path ex = kExamples / "h2-air-sensitivities";
  ASSERT_EQ(run_both(read_file(ex / "fort.2.table")), 0) << read_file("sim.txt");
  const std::string table = read_file("fort.94");
  ASSERT_NE(table.find(">TAB"), std::string::npos);

  const std::string sensitivities = read_file(ex / "fort.2");
  const std::string swapped = replaced(sensitivities, kSpecies, "H2      *O2      *O       ,H       ,");
  EXPECT_NE(run_both(swapped), 0);
  std::string listing = read_file("sim.txt");
  EXPECT_NE(listing.find("ERROR - ILDM TABLE fort.94: STATE COMPONENT   5 IS H       , THE DATA SET HAS O"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("****MANSEN SUCCESSFULLY FINISHED****"), std::string::npos);
  EXPECT_EQ(listing.find(kSuccess), std::string::npos);
  EXPECT_TRUE(!fs::exists("fort.55") || read_file("fort.55").empty());
  EXPECT_EQ(read_file("fort.94"), table);

  // A mechanism with one reaction less has another manifold.
  const std::string mechanism = read_file("fort.4");
  const std::string reaction = "O       +HO2     =OH      +O2                 2.000E+13 0.0000    0.0000\n";
  write_file("fort.4", replaced(mechanism, reaction, ""));
  EXPECT_NE(run_both(sensitivities), 0);
  listing = read_file("sim.txt");
  EXPECT_NE(listing.find("ERROR - ILDM TABLE fort.94: WRITTEN FOR    58 REACTIONS, THE MECHANISM HAS    56"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find(kSuccess), std::string::npos);
  EXPECT_EQ(read_file("fort.94"), table);

  write_file("fort.4", mechanism);
  ASSERT_EQ(run_both(sensitivities), 0) << read_file("sim.txt");
  listing = read_file("sim.txt");
  EXPECT_NE(listing.find("****MANSEN SUCCESSFULLY FINISHED****"), std::string::npos);
  EXPECT_NE(listing.find(kSuccess), std::string::npos);
  EXPECT_TRUE(fs::exists("fort.55"));
}

// A table grown from the restart file fort.94 (option ResFile) continues
// the table that an earlier run left.  One written for another species
// order holds other states in its columns, and its cells would be grown on
// as this data set's: the run is refused like a table of another dimension,
// and the file is left as it was.
TEST(IldmRestartRerun, ARestartTableOfAnotherSpeciesOrderIsRefused) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  const std::string config = read_file(kExamples / "h2-air-ildm" / "fort.2.1d");
  ASSERT_EQ(run_both(config), 0) << read_file("sim.txt");
  const std::string table = read_file("fort.94");
  ASSERT_NE(table.find(">TAB"), std::string::npos);

  std::string restart = replaced(config, "OPTIONS\n", "OPTIONS\nRESF    1/\n");
  EXPECT_NE(run_both(replaced(restart, kSpecies, "H2      *O2      *O       ,H       ,")), 0);
  const std::string listing = read_file("sim.txt");
  EXPECT_NE(listing.find("ERROR - RESTART TABLE fort.94: STATE COMPONENT   5 IS H       , THE DATA SET HAS O"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find(kSuccess), std::string::npos);
  EXPECT_EQ(read_file("fort.94"), table);
}

}  // namespace
