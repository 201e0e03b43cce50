// Every block of the configuration has a reader in the run, from the block
// table (keywords::kBlocks): a block whose option is not set is refused (or,
// HEATTRANS, named) at its heading; and a line no reader takes, "xxxx",
// inside any block of the table is refused when the block's option is set.
// Before, the ten blocks that only option State reads were dropped without a
// word without State, even when their only line was "xxxx".

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "qelpre/input/keywords.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

// A block of the table in a test's name and messages: its name.  (Found by
// argument lookup, in the block's namespace; inline, as other files of the
// test may print blocks too.)
namespace qelpre::keywords {
inline void PrintTo(const Block& b, std::ostream* os) { *os << b.name; }
}  // namespace qelpre::keywords

namespace qelpretest {
namespace {

namespace kw = qelpre::keywords;

const std::string kExample = qelkin::testing::source_dir() + "/examples/h2-air/";
const std::string kStateConfig = qelkin::testing::test_dir() + "/state/h2air.conf";

// The hydrogen-air example (27 lines) with the lines `more` after it, from
// line 28, and the options `options`.
void example_with(const std::string& options, const std::vector<std::string>& more) {
  h2_air_inputs();
  std::string t = read_file("fort.2");
  if (!options.empty()) {
    const std::string from = "TIGN   99/MOLE     /";
    t.replace(t.find(from), from.size(), from + options);
  }
  for (const auto& l : more) t += l + "\n";
  write_file("fort.2", t);
}

// ---- Blocks that option State reads, without State -----------------------------------

struct Unread {
  const char* heading;
  std::string message;  // from the heading at line 28
};
void PrintTo(const Unread& c, std::ostream* os) { *os << c.heading; }

std::string refused(const std::string& block) {
  return "1     ERROR - " + block +
         " block at line    28 of fort.2 is not read without option State: the run would make no manifold set-up "
         "and keep the whole mechanism\n      (set option State or remove the block)\n";
}

class StateBlockWithoutState : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<Unread> {};

TEST_P(StateBlockWithoutState, IsRefusedAtItsHeading) {
  example_with("", {GetParam().heading, "xxxx", "END"});
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, GetParam().message)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), "(NPRESS,NVOL,NTEMP)"));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, StateBlockWithoutState,
    ::testing::Values(Unread{"Tabu", refused("Tabu")}, Unread{"FUEL", refused("FUEL")},
                      Unread{"MIXP", refused("MIXP")}, Unread{"CHAR", refused("CHAR")},
                      Unread{"Parametrization", refused("Parametrization")},
                      Unread{"Limiting values", refused("Limiting values")},
                      Unread{"Update Limits", refused("Update Limits")}, Unread{"UpLimits", refused("Update Limits")},
                      Unread{"QUAS", refused("QUAS")}, Unread{"ZERO", refused("ZERO")},
                      Unread{"PART", refused("PART")}),
    [](const ::testing::TestParamInfo<Unread>& i) { return qelkin::testing::test_name(i.param.heading); });

// The first block written is the one refused, whatever the order of the
// table: ZERO at line 28 before Tabu at line 31.
TEST(StateBlocksWithoutState, TheFirstWrittenIsRefused) {
  qelkin::testing::WorkDir wd;
  example_with("", {"ZERO", "O       ,", "END", "Tabu", "P       =       1.0                    10.0", "END"});
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, refused("ZERO"))) << r.listing;
}

// ---- Every block of the table has its reader -----------------------------------------

// A configuration in which the reader of `block` runs, with "xxxx" as the
// first line of the block.
void with_a_stray_line(const kw::Block& block) {
  std::string heading(block.headings.front());
  heading.erase(heading.find_last_not_of(' ') + 1);
  const std::string name(block.name);
  auto after_heading = [&](std::string t, const std::string& h) {
    // The heading as the file spells it (SPECIES for Species).
    std::string upper = t, key = "\n" + h;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto at = upper.find(key);
    EXPECT_NE(at, std::string::npos) << h;
    const auto eol = t.find('\n', at + 1);
    t.insert(eol + 1, "xxxx\n");
    return t;
  };
  if (block.read_by.option == diviva::opt::kState) {
    // The configuration of option State, which holds every block of the
    // set-up but CHAR.
    std::string t = read_file(kStateConfig);
    if (name == "CHAR") {
      t.insert(t.find("\nCONDITIONS") + 1, "CHAR\nP       =       1.0\nT       =      300.\nN2      =        1.\nEND\n");
    }
    write_file("fort.2", after_heading(t, name == "Tabu" ? "Tabulation" : heading));
    write_file("fort.4", read_file(kExample + "fort.4"));
    write_file("fort.9", read_file(kExample + "fort.9"));
    return;
  }
  if (name == "COLL") {
    // The block in fort.2, where fort.4 holds none.
    h2_air_inputs();
    std::string mech = read_file("fort.4");
    const auto coll = mech.find("\nCOLL\n");
    write_file("fort.4", mech.substr(0, coll + 1));
    std::string t = read_file("fort.2") + mech.substr(coll + 1);
    write_file("fort.2", after_heading(t, "COLL"));
    return;
  }
  if (name == "HEATTRANS") {
    example_with("WALL    1/", {"HEATTRANS", "S/V     =    2.0E+2 ", "TSURR   =      300. ", "END"});
  } else if (name == "MULTIZONE") {
    example_with("MULZ    1/", {"MULTIZONE", "REACTOR   1", "END"});
  } else if (name == "ENGINESIMULATION") {
    example_with("ENGI    1/", {"ENGINESIMULATION", "DISPLACEMENT      4.5239E-04", "END"});
  } else {
    h2_air_inputs();
  }
  write_file("fort.2", after_heading(read_file("fort.2"), heading.substr(0, 4)));
}

class EveryBlock : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<kw::Block> {};

TEST_P(EveryBlock, HasAReaderThatRefusesAStrayLine) {
  const kw::Block& b = GetParam();
  with_a_stray_line(b);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << b.name << "\n" << r.listing;
  EXPECT_TRUE(contains(r.listing, "xxxx")) << b.name << "\n" << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryBlock, ::testing::ValuesIn(kw::kBlocks),
                         [](const ::testing::TestParamInfo<kw::Block>& i) {
                           return qelkin::testing::test_name(std::string(i.param.name));
                         });

// A block of an option not set is refused, or named with the run going on,
// as the table says: the refusal of the ten blocks of State above, of the
// zone and engine blocks and the warning of the wall block (block_reading_test)
// are the table's. Every block of the table is one of those or read by
// every run.
TEST(EveryBlockHasItsReader, AsTheTableSays) {
  const std::set<std::string> every_run = {"OPTIONS", "SPECIES", "CONDITIONS", "COLL"};
  const std::set<std::string> of_state = {"Tabu",          "FUEL", "MIXP", "CHAR", "Parametrization", "Limiting values",
                                          "Update Limits", "QUAS", "ZERO", "PART"};
  for (const kw::Block& b : kw::kBlocks) {
    const std::string name(b.name);
    if (every_run.count(name) != 0) {
      EXPECT_EQ(b.read_by.option, diviva::opt::Number{}) << name;
    } else if (of_state.count(name) != 0) {
      EXPECT_EQ(b.read_by.option, diviva::opt::kState) << name;
      EXPECT_EQ(b.read_by.unread, kw::Unread::refused) << name;
    } else {
      EXPECT_TRUE(name == "HEATTRANS" || name == "MULTIZONE" || name == "ENGINESIMULATION")
          << name << ": a block of the table without a reader";
    }
  }
}

}  // namespace
}  // namespace qelpretest
