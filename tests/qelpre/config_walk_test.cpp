// The configuration walked once: every block's END line, the lines of
// fort.2 in messages, and a run whose time grows with its data sets.

#include <gtest/gtest.h>

#include <string>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/outside.h"
#include "qelpre/input/walk.h"
#include "qelpre/steps.h"
#include "qelpre_support.h"
#include "support/workdir.h"

namespace qelpretest {
namespace {

namespace keywords = qelpre::keywords;

// A block whose END line is left out, followed by the heading of the next
// block: for every block of the block table, the run ends naming the
// block, the line of the next heading and the line of the block's own
// heading, before any reader takes the next block's lines as its own.
TEST(EveryBlockEnds, AHeadingInsideAnOpenBlockNamesTheBlockWithoutEnd) {
  for (const keywords::Block& b : keywords::kBlocks) {
    SCOPED_TRACE(std::string(b.name));
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    const std::string next = b.name == "CONDITIONS" ? "SPECIES" : "CONDITIONS";
    std::string config = "**** a comment line, not copied\nOPTIONS\nTIGN   99/MOLE     /\n";
    int heading = 2, inner = 4;
    if (b.name != "OPTIONS") {
      config += "END\n" + std::string(b.headings.front()) + "\n";
      heading = 5;
      inner = 6;
    }
    config += next + "\nEND\n";
    write_file("fort.2", config);
    const ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    const std::string where = "ERROR - " + std::string(b.name) + " block, line " + std::to_string(inner) +
                              " of fort.2: \"" + next + "\"";
    EXPECT_TRUE(contains(r.listing, where)) << r.listing;
    EXPECT_TRUE(contains(r.listing, "this heading stands inside the " + std::string(b.name) + " block of line " +
                                        std::to_string(heading) + ": that block has no END line"))
        << r.listing;
    EXPECT_TRUE(contains(r.listing, "(write a line beginning END after the last line of the " + std::string(b.name) +
                                        " block)"))
        << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

// The engine block's FUEL key begins like the FUEL heading: it is an item
// of the engine block, not a heading inside it.
TEST(EveryBlockEnds, AKeyThatBeginsLikeAHeadingIsAnItem) {
  qelkin::testing::WorkDir wd;
  write_file("fort.10", text({"OPTIONS", "END", "ENGINESIMULATION", "FUEL              =    1.0", "END"}));
  EXPECT_TRUE(qelpre::structure_is_read(10, 16));
  diviva::fortio::close(10);
  diviva::fortio::close(16);
  EXPECT_EQ(read_file("fort.16"), "");
}

// A message names the line of fort.2 (comment lines counted), found in the
// walk, and the walk's record of each line.
TEST(ConfigWalk, HoldsEveryRecordWithItsLineOfTheConfiguration) {
  qelkin::testing::WorkDir wd;
  write_file("fort.2", text({"**** comment", "OPTIONS", "---- comment", "END", "SPECIES", "H2      ,", "END"}));
  diviva::fortio::open(2, "fort.2", diviva::fortio::OpenStatus::old);
  diviva::fortio::open(10, {}, diviva::fortio::OpenStatus::replace);
  qelpre::remcom(16, 2, 10);
  const qelpre::ConfigWalk* w = qelpre::walk_of(10);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->size(), 5);
  EXPECT_EQ(w->file, "fort.2");
  const int lines[] = {2, 4, 5, 6, 7};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(w->at(r).line, lines[r - 1]);
  EXPECT_EQ(w->at(4).text, std::string("H2      ,") + std::string(71, ' '));
  // The heading index: SPECIES opens record 3.
  EXPECT_EQ(w->headings_of(keywords::block_named("SPECIES")), std::vector<int>{3});
  diviva::fortio::close(2);
  diviva::fortio::close(10);
  diviva::fortio::close(16);
}

// A data text walked into memory: its records as written, each with the
// line of the text the user wrote.  A copy made without its comment lines
// names the lines of the text it was made from; a file read for itself
// names its own lines; a copy written over since stands for itself.
TEST(TextWalks, RecordsKeepTheLinesTheyWereMadeFrom) {
  namespace fio = diviva::fortio;
  qelkin::testing::WorkDir wd;
  write_file("fort.9", "! comment\nH2   first\n! another\nO2   second\n");
  write_file("fort.19", "");
  ASSERT_EQ(fio::open(9, "fort.9", fio::OpenStatus::old), fio::IoStat::ok);
  ASSERT_EQ(fio::open(19, "fort.19", fio::OpenStatus::replace), fio::IoStat::ok);
  qelpre::copy_begins(19, 9);
  fio::write(19, "(A)", {std::string("H2   first")});
  qelpre::copy_holds(19, 2, "H2   first");
  fio::write(19, "(A)", {std::string("O2   second")});
  qelpre::copy_holds(19, 4, "O2   second");
  const qelpre::TextWalk copy = qelpre::walk_text(19);
  ASSERT_EQ(copy.size(), 2);
  EXPECT_EQ(copy.at(1).text, "H2   first");
  EXPECT_EQ(copy.at(2).text, "O2   second");
  EXPECT_EQ(copy.where(1), "fort.9, line 2");
  EXPECT_EQ(copy.where(2), "fort.9, line 4");

  const qelpre::TextWalk own = qelpre::walk_text(9);
  ASSERT_EQ(own.size(), 4);
  EXPECT_EQ(own.where(3), "fort.9, line 3");
  EXPECT_EQ(own.at(3).text, "! another");

  // The copy written over by other means (the walk left it at its first
  // record): its records are no longer those made from fort.9.
  fio::write(19, "(A)", {std::string("N2   other")});
  const qelpre::TextWalk changed = qelpre::walk_text(19);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.where(1), "fort.19, line 1");
  fio::close(19);
  fio::close(9);
}

}  // namespace
}  // namespace qelpretest
