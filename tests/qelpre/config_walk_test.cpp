// The configuration walked once: every block's END line, the lines of
// fort.2 in messages, and a run whose time grows with its data sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/outside.h"
#include "qelpre/input/copy.h"
#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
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
  qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
  EXPECT_TRUE(qelpre::structure_is_read(walk, 16));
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
  const qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_copy(qelpre::remcom(16, 2, 10));
  const qelpre::ConfigWalk* w = &walk;
  ASSERT_EQ(w->size(), 5);
  EXPECT_EQ(w->file, "fort.2");
  EXPECT_TRUE(w->copy);
  const int lines[] = {2, 4, 5, 6, 7};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(w->at(r).line, lines[r - 1]);
  EXPECT_EQ(w->at(4).text, std::string("H2      ,") + std::string(71, ' '));
  // The heading index: SPECIES opens record 3.
  EXPECT_EQ(w->headings_of(keywords::block_named("SPECIES")), std::vector<int>{3});
  diviva::fortio::close(2);
  diviva::fortio::close(10);
  diviva::fortio::close(16);
}

// A configuration held in memory (the front end's Config text) is walked
// as remcom walks the file: the same records from the same lines, comment
// lines left out (also inside a block), a tab read as a blank, a long line
// cut at the copy's last column with the rest kept beside it.
TEST(ConfigWalk, ATextInMemoryIsWalkedAsRemcomWalksItsFile) {
  const std::string config = text({"**** banner", "OPTIONS", "TIGN    5/", "END", "SPECIES",
                                   "**** fuel and oxidiser first", "H2      *O2      *\tH", "---- rest",
                                   "AR      ," + std::string(80, ' ') + "beyond", "", "END"});
  qelkin::testing::WorkDir wd;
  write_file("fort.2", config);
  diviva::fortio::open(2, "fort.2", diviva::fortio::OpenStatus::old);
  diviva::fortio::open(10, {}, diviva::fortio::OpenStatus::replace);
  const qelpre::TextWalk file = qelpre::remcom(16, 2, 10);
  const qelpre::TextWalk memory = qelpre::walk_configuration_text(config);
  ASSERT_EQ(memory.size(), 8);
  ASSERT_EQ(memory.size(), file.size());
  EXPECT_EQ(memory.file, "fort.2");
  for (int r = 1; r <= file.size(); ++r) {
    EXPECT_EQ(memory.at(r).text, file.at(r).text) << r;
    EXPECT_EQ(memory.at(r).line, file.at(r).line) << r;
    EXPECT_EQ(memory.at(r).beyond, file.at(r).beyond) << r;
  }
  EXPECT_EQ(memory.at(5).line, 7);
  EXPECT_EQ(memory.at(5).text.substr(18, 2), " H");
  // The SPECIES block opens record 4 of either walk.
  EXPECT_EQ(qelpre::ConfigWalk::of_copy(memory).headings_of(keywords::block_named("SPECIES")), std::vector<int>{4});
  // A byte-order mark before the first line is no part of it.
  const qelpre::TextWalk marked = qelpre::walk_configuration_text("\xEF\xBB\xBFOPTIONS\nEND\n");
  ASSERT_EQ(marked.size(), 2);
  EXPECT_EQ(marked.at(1).text, "OPTIONS" + std::string(73, ' '));
  diviva::fortio::close(2);
  diviva::fortio::close(10);
  diviva::fortio::close(16);
}

// A text whose lines end in a carriage return and a line feed (written on
// another system): the run's read of fort.2 drops the carriage return that
// ends a line, and so does the walk of the text in memory, so that both
// hold the same records ("TIGN    5/" in columns 1-10, not a return in
// column 11 read as an eleventh character of the line).
TEST(ConfigWalk, ACarriageReturnThatEndsALineIsNoPartOfItsRecordInEitherWalk) {
  const std::string config = "OPTIONS\r\nTIGN    5/\r\nEND\r\nSPECIES\r\nH2      ,O2      ,\r\n**** x\r\nEND\r\n";
  qelkin::testing::WorkDir wd;
  write_file("fort.2", config);
  diviva::fortio::open(2, "fort.2", diviva::fortio::OpenStatus::old);
  diviva::fortio::open(10, {}, diviva::fortio::OpenStatus::replace);
  const qelpre::TextWalk file = qelpre::remcom(16, 2, 10);
  const qelpre::TextWalk memory = qelpre::walk_configuration_text(config);
  ASSERT_EQ(memory.size(), 6);
  ASSERT_EQ(memory.size(), file.size());
  for (int r = 1; r <= file.size(); ++r) {
    EXPECT_EQ(memory.at(r).text, file.at(r).text) << r;
    EXPECT_EQ(memory.at(r).line, file.at(r).line) << r;
    EXPECT_EQ(memory.at(r).text.find('\r'), std::string::npos) << r;
  }
  EXPECT_EQ(memory.at(2).text, "TIGN    5/" + std::string(70, ' '));
  diviva::fortio::close(2);
  diviva::fortio::close(10);
  diviva::fortio::close(16);
}

// A text walked into memory: its records as written, each with the line of
// the text the user wrote.  The copy that remcom hands back names the lines
// of the text it was made from; a file read for itself names its own lines.
TEST(TextWalks, RecordsKeepTheLinesTheyWereMadeFrom) {
  namespace fio = diviva::fortio;
  qelkin::testing::WorkDir wd;
  write_file("fort.9", "**** comment\nH2   first\n---- another\nO2   second\n");
  ASSERT_EQ(fio::open(9, "fort.9", fio::OpenStatus::old), fio::IoStat::ok);
  ASSERT_EQ(fio::open(19, "fort.19", fio::OpenStatus::replace), fio::IoStat::ok);
  const qelpre::TextWalk copy = qelpre::remcom(16, 9, 19);
  ASSERT_EQ(copy.size(), 2);
  EXPECT_EQ(copy.at(1).text, "H2   first" + std::string(70, ' '));
  EXPECT_EQ(copy.at(2).text, "O2   second" + std::string(69, ' '));
  EXPECT_EQ(copy.where(1), "fort.9, line 2");
  EXPECT_EQ(copy.where(2), "fort.9, line 4");
  // The copy's file holds the same records (it is written for the user,
  // not read again).
  fio::close(19);
  EXPECT_EQ(read_file("fort.19"), copy.at(1).text + "\n" + copy.at(2).text + "\n");

  const qelpre::TextWalk own = qelpre::walk_text(9);
  ASSERT_EQ(own.size(), 4);
  EXPECT_EQ(own.where(3), "fort.9, line 3");
  EXPECT_EQ(own.at(3).text, "---- another");
  fio::close(9);
  fio::close(16);
}

// The configuration is one object that its readers are handed: a walk made
// in memory, with no file of the configuration or of its copy anywhere, is
// read, and a message names the line of the text it was made from.
TEST(ConfigWalk, ReadersTakeTheWalkTheyAreHandedWithoutAnyFile) {
  qelkin::testing::WorkDir wd;
  qelpre::TextWalk text;
  text.file = "fort.2";
  const std::pair<const char*, int> records[] = {
      {"OPTIONS", 3}, {"END", 4}, {"SPECIES", 7}, {"H2      ,O2      ,H2      ,", 9}, {"END", 10}};
  for (const auto& [record, line] : records) text.records.push_back({qelpre::fixlen(record, 80), line});
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_copy(text);
  ASSERT_TRUE(qelpre::structure_is_read(config, 16));
  EXPECT_EQ(qelpre::config_position(config), 0);
  ASSERT_TRUE(qelpre::config_find(config, "SPECIES"));
  EXPECT_EQ(qelpre::config_position(config), 3);
  config_rewind(config);
  std::vector<std::string> nsymb(qelpre::NSMAX);
  std::vector<int> ifsp(qelpre::NSMAX);
  int ns = 0, ierr = 0;
  qelpre::gensym("Species ", config, 16, ns, qelpre::NSMAX, nsymb.data(), ifsp.data(), ierr);
  EXPECT_GE(ierr, 1);
  diviva::fortio::close(16);
  const std::string listing = read_file("fort.16");
  EXPECT_TRUE(contains(listing, "as species no.    3 in line     9 of fort.2")) << listing;
  // Nothing was read from a file, and no file was made for the configuration.
  for (const char* f : {"fort.2", "fort.10"}) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

// Each input is read from disk once: the comment-free copies are written
// for the user and never read back.  With every copy written to the null
// device, the run reads its inputs as it would with the copies on disk:
// the same listing, the same problem file, success.
TEST(InputsReadOnce, NoCopyIsReadBackFromItsFile) {
  std::string listing, problem;
  {
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    const ProgramRun r = run_qelpre();
    ASSERT_EQ(r.status, 0) << r.listing;
    listing = r.listing;
    problem = read_file("fort.3");
  }
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  for (const char* copy : {"fort.10", "fort.11", "fort.12"}) std::filesystem::create_symlink("/dev/null", copy);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(r.listing, listing);
  EXPECT_EQ(read_file("fort.3"), problem);
}

}  // namespace
}  // namespace qelpretest
