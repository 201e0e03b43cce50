// Every line of fort.2 and fort.4 described as the readers take it: the
// block, what the line is there and the line kind that reads it, counted in
// the lines of the text the user wrote (the comment lines that the copy
// drops included).  The expected descriptions are written by hand from the
// texts below.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/linemap.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre_support.h"
#include "support/workdir.h"

namespace qelpretest {
namespace {

namespace fio = diviva::fortio;

struct Expected {
  const char* line;  // the line of the text
  const char* block;
  const char* role;
  const char* kind;
};

// The text of `expected` written to fort.<source>, copied as the program
// copies it onto `copy`, and described by `describe`: one description per
// line, each as expected.
template <typename Describe>
void expect_lines(int source, int copy, const std::vector<Expected>& expected, Describe describe) {
  qelkin::testing::WorkDir wd;
  std::string t;
  for (const Expected& e : expected) t += std::string(e.line) + "\n";
  write_file("fort." + std::to_string(source), t);
  fio::open(source, {}, fio::OpenStatus::old);
  fio::open(copy, {}, fio::OpenStatus::replace);
  fio::open(16, {}, fio::OpenStatus::replace);
  qelpre::remcom(16, source, copy);
  const std::vector<qelpre::LineOf> lines = describe(copy, static_cast<int>(expected.size()));
  fio::close(source);
  fio::close(copy);
  fio::close(16);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE(expected[n].line);
    EXPECT_EQ(lines[n].line, static_cast<int>(n) + 1);
    EXPECT_EQ(lines[n].block, expected[n].block);
    EXPECT_EQ(lines[n].role, expected[n].role);
    EXPECT_EQ(lines[n].kind, expected[n].kind);
  }
}

TEST(LineMap, EveryLineOfTheConfigurationWithItsBlockAndKind) {
  expect_lines(2, qelpre::NUCONF,
               {
                   {"**** dropped by the copy", "-", "comment", "-"},
                   {"COMMENT before the options", "-", "comment", "-"},
                   {"OPTIONS", "OPTIONS", "heading", "-"},
                   {"TIGN   99/MOLE     /", "OPTIONS", "item", "options"},
                   {"END", "OPTIONS", "end", "-"},
                   {"", "-", "blank", "-"},
                   {"SPECIES", "SPECIES", "heading", "-"},
                   {"H2      ,O2      ,N2", "SPECIES", "item", "species_list"},
                   {"---- dropped inside a block", "SPECIES", "comment", "-"},
                   {"END", "SPECIES", "end", "-"},
                   {"COMMENT between the blocks", "-", "comment", "-"},
                   {"CONDITIONS", "CONDITIONS", "heading", "-"},
                   {"T       =    1000.0", "CONDITIONS", "item", "conditions"},
                   {"END", "CONDITIONS", "end", "-"},
                   {"MULTIZONE", "MULTIZONE", "heading", "-"},
                   {"REACTOR    1", "MULTIZONE", "item", "zone_number"},
                   {"V%      =    0.5", "MULTIZONE", "item", "item"},
                   {"reactor    2", "MULTIZONE", "item", "zone_number"},
                   {"END", "MULTIZONE", "end", "-"},
                   {"ENGINESIMULATION", "ENGINESIMULATION", "heading", "-"},
                   {"FUEL              =    1.0", "ENGINESIMULATION", "item", "engine"},
                   {"END", "ENGINESIMULATION", "end", "-"},
                   {"Tabu", "Tabu", "heading", "-"},
                   {"P       =    1.0E5              2.0E5", "Tabu", "item", "item_pair"},
                   {"END", "Tabu", "end", "-"},
                   {"PART", "PART", "heading", "-"},
                   {" 1 H2       -1 H2", "PART", "item", "reaction_terms"},
                   {"END", "PART", "end", "-"},
                   {"Parametrization", "Parametrization", "heading", "-"},
                   {"    1.0     H2", "Parametrization", "item", "vector"},
                   {"END", "Parametrization", "end", "-"},
                   {"COLL", "COLL", "heading", "-"},
                   {"TROE", "COLL", "mark", "-"},
                   {"M'       H2       O2", "COLL", "item", "third_bodies"},
                   {"         2.5      1.0", "COLL", "item", "efficiencies"},
                   {"M''      H2O", "COLL", "item", "third_bodies"},
                   {"         6.5", "COLL", "item", "efficiencies"},
                   {"END", "COLL", "end", "-"},
                   {"stray text", "-", "stray", "-"},
                   {"**** the last line, dropped", "-", "comment", "-"},
               },
               [](int unit, int n) { return qelpre::config_lines(unit, n); });
}

TEST(LineMap, EveryLineOfTheMechanismWithItsBlockAndKind) {
  expect_lines(4, qelpre::NUMECH,
               {
                   {"A title, copied to the listing", "-", "title", "-"},
                   {"MECHANISM", "MECHANISM", "heading", "-"},
                   {"H       ,O2      ,        =OH      ,O       ,  2.00E+14    0.0   70.30", "MECHANISM", "item",
                    "reaction"},
                   {"$H2O        1.0    2.0    3.0", "MECHANISM", "item", "vt"},
                   {"**** dropped by the copy", "MECHANISM", "comment", "-"},
                   {"H       ,O2      ,M'      =HO2     ,M'      ,  2.30E+18   -0.8    0.00", "MECHANISM", "item",
                    "reaction"},
                   {"#  1.0 2.0 3.0", "MECHANISM", "item", "fall_off_1"},
                   {"#  4.0 5.0 6.0", "MECHANISM", "item", "fall_off_2"},
                   {"MAXI", "MECHANISM", "mark", "-"},
                   {"H       ,O2      ,        =OH      ,O       ,", "MECHANISM", "mark", "-"},
                   {"                                              2.00E+14    0.0   70.30", "MECHANISM", "item",
                    "reaction"},
                   {"@  1.0 2.0 3.0", "MECHANISM", "item", "special"},
                   {"STIC", "MECHANISM", "mark", "-"},
                   {"H       ,O2      ,        =OH      ,O       ,  2.00E+14    0.0   70.30", "MECHANISM", "item",
                    "reaction"},
                   {"END", "MECHANISM", "end", "-"},
                   {"", "-", "blank", "-"},
                   {"coll", "COLL", "heading", "-"},
                   {"M'       H2       O2", "COLL", "item", "third_bodies"},
                   {"         2.5      1.0", "COLL", "item", "efficiencies"},
                   {"End", "COLL", "end", "-"},
                   {"COMP", "COMP", "heading", "-"},
                   {"  1", "COMP", "item", "complex_count"},
                   {"  1.0 CH4     1.0", "COMP", "item", "complex_1"},
                   {"  1.0 CO2     1.0", "COMP", "item", "complex_2"},
                   {"a line after the blocks", "-", "stray", "-"},
               },
               [](int unit, int n) { return qelpre::mechanism_lines(unit, n); });
}

// The second line of a fall-off pair, and the reaction after a VT line:
// a continuation is taken after a reaction only, and "#" lines go in pairs.
TEST(LineMap, ContinuationLinesFollowTheirReaction) {
  expect_lines(4, qelpre::NUMECH,
               {
                   {"MECH", "MECHANISM", "heading", "-"},
                   {"H       ,O2      ,M'      =HO2     ,M'      ,  2.30E+18   -0.8    0.00", "MECHANISM", "item",
                    "reaction"},
                   {"#  1.0 2.0 3.0", "MECHANISM", "item", "fall_off_1"},
                   {"#  4.0 5.0 6.0", "MECHANISM", "item", "fall_off_2"},
                   {"H       ,O2      ,        =OH      ,O       ,  2.00E+14    0.0   70.30", "MECHANISM", "item",
                    "reaction"},
                   {"000", "MECHANISM", "end", "-"},
               },
               [](int unit, int n) { return qelpre::mechanism_lines(unit, n); });
}

}  // namespace
}  // namespace qelpretest
