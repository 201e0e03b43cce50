// A block heading of the configuration is recognised in one place, the
// block list (keywords::kBlocks through keywords::block_opened_by): the
// search for a block by its name finds the lines that the list says open
// it, in any case and in any of its spellings, and no other line.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "qelpre/conditions.h"
#include "qelpre/input/keywords.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

class BlockHeadings : public ReaderTest {};

struct FindCase {
  const char* block;
  int after;
  int found;  // record of the heading, counted by hand; 0: none
};

TEST_F(BlockHeadings, AreFoundByTheirBlocksNamesAsTheBlockListRecognisesThem) {
  const std::string config = text({"OPTIONS",           // 1
                                   "END",               // 2
                                   "conditions",        // 3
                                   "END",               // 4
                                   "HeatTrans",         // 5
                                   "END",               // 6
                                   "MULTIZ",            // 7  (six characters are compared)
                                   "END",               // 8
                                   "MULTIZONE",         // 9
                                   "END",               // 10
                                   "ENGINESIMULATIO",   // 11 (sixteen characters are compared: no heading)
                                   "enginesimulation",  // 12
                                   "END",               // 13
                                   "UpLimits",          // 14 (the second spelling)
                                   "END",               // 15
                                   " CONDITIONS",       // 16 (not from column 1: no heading)
                                   "CONDITIONS",        // 17
                                   "END"});
  write_file("fort.2", config);
  ASSERT_EQ(fortio::open(2, "fort.2", fortio::OpenStatus::old), fortio::IoStat::ok);
  qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(2);
  for (const FindCase& c : {FindCase{"OPTIONS", 0, 1}, FindCase{"CONDITIONS", 0, 3}, FindCase{"CONDITIONS", 3, 17},
                            FindCase{"CONDITIONS", 17, 0}, FindCase{"HEATTRANS", 0, 5}, FindCase{"MULTIZONE", 0, 7},
                            FindCase{"MULTIZONE", 7, 9}, FindCase{"ENGINESIMULATION", 0, 12},
                            FindCase{"Update Limits", 0, 14}, FindCase{"Tabu", 0, 0}, FindCase{"FUEL", 0, 0}}) {
    SCOPED_TRACE(std::string(c.block) + " after record " + std::to_string(c.after));
    const bool found = qelpre::config_find(walk, c.block, c.after);
    EXPECT_EQ(found, c.found != 0);
    if (found) { EXPECT_EQ(qelpre::config_position(walk), c.found); }
  }
}

// The heading words that the readers of the species, composition and
// vector blocks are given open their own block and no other: each word as
// written, in lower case, and each other block's heading.
TEST(BlockHeadingWords, OpenTheirOwnBlockOnly) {
  namespace kw = qelpre::keywords;
  std::vector<std::string_view> words = {kw::kSpecies, kw::kFuelStream, kw::kMixingPoint, kw::kAdditionalPoint};
  for (const auto& list : {kw::kParametrization, kw::kLimits, kw::kUpdateLimits})
    for (std::string_view w : list) words.push_back(w);
  for (const auto& list : {kw::kQuasiSteady, kw::kZeroRate, kw::kPartialEquilibrium})
    for (std::string_view w : list) words.push_back(w);
  for (std::string_view w : words) {
    SCOPED_TRACE(std::string(w));
    const kw::Block* own = kw::block_opened_by(w);
    ASSERT_NE(own, nullptr);
    std::string lower(w);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(kw::opens(w, w));
    EXPECT_TRUE(kw::opens(lower, w));
    EXPECT_FALSE(kw::opens(" " + std::string(w), w));
    for (const kw::Block& b : kw::kBlocks) {
      if (&b == own) continue;
      for (std::string_view h : b.headings) EXPECT_FALSE(kw::opens(h, w)) << h;
    }
  }
}

}  // namespace
}  // namespace qelpretest
