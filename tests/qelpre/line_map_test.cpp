// Every line of the input files described as the readers take it: the
// block, what the line is there and the line kind that reads it, counted in
// the lines of the text the user wrote (the comment lines that the copy
// drops included).  The expected descriptions are written by hand from the
// texts below.

#include <gtest/gtest.h>

#include <type_traits>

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
// copies it onto `copy`, and described by `describe` from the copy remcom
// hands back: one description per line, each as expected.
// `copy` 0: the text is described as it stands, on `source` (fort.1,
// fort.32, fort.33, which the program reads without a copy).
template <typename Describe>
void expect_lines(int source, int copy, const std::vector<Expected>& expected, Describe describe) {
  qelkin::testing::WorkDir wd;
  std::string t;
  for (const Expected& e : expected) t += std::string(e.line) + "\n";
  write_file("fort." + std::to_string(source), t);
  fio::open(source, {}, fio::OpenStatus::old);
  std::vector<qelpre::LineOf> lines;
  if (copy != 0) {
    fio::open(copy, {}, fio::OpenStatus::replace);
    fio::open(16, {}, fio::OpenStatus::replace);
    const qelpre::TextWalk walk = qelpre::remcom(16, source, copy);
    if constexpr (std::is_invocable_v<Describe, const qelpre::TextWalk&, int>)
      lines = describe(walk, static_cast<int>(expected.size()));
    fio::close(copy);
    fio::close(16);
  } else {
    if constexpr (std::is_invocable_v<Describe, int, int>) lines = describe(source, static_cast<int>(expected.size()));
  }
  fio::close(source);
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
               [](const qelpre::TextWalk& copy, int n) { return qelpre::config_lines(qelpre::ConfigWalk::of_copy(copy), n); });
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
                   {"H       ,O2      ,        =OH      ,O       ,", "MECHANISM", "item", "two_line_first"},
                   {"                                              2.00E+14    0.0   70.30", "MECHANISM", "item",
                    "reaction"},
                   {"@  1.0 2.0 3.0", "MECHANISM", "item", "special"},
                   {"STIC", "MECHANISM", "mark", "-"},
                   {"H       ,O2      ,        =OH      ,O       ,  2.00E+14    0.0   70.30", "MECHANISM", "item",
                    "sticking"},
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
               [](const qelpre::TextWalk& copy, int n) { return qelpre::mechanism_lines(copy, n); });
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
               [](const qelpre::TextWalk& copy, int n) { return qelpre::mechanism_lines(copy, n); });
}

// fort.9: the copy drops the comment lines; the records of the copy stand
// four lines each (a first line, two lines of five coefficients, one of
// four), a blank line among them takes a line's place and is read by no
// kind, and so are the blank lines after the last record.
TEST(LineMap, EveryLineOfTheThermodynamicData) {
  expect_lines(9, qelpre::NUTHER,
               {
                   {"**** thermodynamic data, dropped by the copy", "-", "comment", "-"},
                   {"H2      GRI-Mech 3.0    H   2                    200.000  3500.000 1000.00", "-", "item",
                    "thermo_first"},
                   {" 3.33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14", "-", "item",
                    "thermo_five"},
                   {"---- dropped inside a record", "-", "comment", "-"},
                   {"-9.50158922E+02-3.20502331E+00 2.34433112E+00 7.98052075E-03-1.94781510E-05", "-", "item",
                    "thermo_five"},
                   {" 2.01572094E-08-7.37611761E-12-9.17935173E+02 6.83010238E-01", "-", "item", "thermo_four"},
                   {"H       GRI-Mech 3.0    H   1                    200.000  3500.000 1000.00", "-", "item",
                    "thermo_first"},
                   {" 2.50000001E+00-2.30842973E-11 1.61561948E-14-4.73515235E-18 4.98197357E-22", "-", "item",
                    "thermo_five"},
                   {"", "-", "blank", "-"},
                   {" 2.54736599E+04-4.46682853E-01 2.50000000E+00 0.00000000E+00 0.00000000E+00", "-", "item",
                    "thermo_four"},
                   {"O       GRI-Mech 3.0    O   1                    200.000  3500.000 1000.00", "-", "item",
                    "thermo_first"},
                   {"", "-", "blank", "-"},
                   {"**** the last line, dropped", "-", "comment", "-"},
               },
               [](const qelpre::TextWalk& copy, int n) { return qelpre::thermo_lines(copy, n); });
}

// fort.1 is read as it stands: every line is the line of a species, a
// comment line and a blank one too (the reader refuses or warns).
TEST(LineMap, EveryLineOfTheTransportData) {
  expect_lines(qelpre::NUTRAN, 0,
               {
                   {"H2       1     2.016    38.000     2.920     0.000     0.790   280.000", "-", "item",
                    "transport"},
                   {"**** not dropped", "-", "item", "transport"},
                   {"", "-", "item", "transport"},
                   {"O        0    15.999    80.000     2.750     0.000     0.000     0.000", "-", "item",
                    "transport"},
               },
               [](int unit, int n) { return qelpre::transport_lines(unit, n); });
}

// fort.32: the header and the end record by their label columns, the
// records of a label and a value between them, blank lines, and whatever
// follows the end record (a second header as well) read by no kind.
TEST(LineMap, EveryLineOfTheExhaustFile) {
  expect_lines(32, 0,
               {
                   {">Exhaust                     Mass fractions", "-", "heading", "-"},
                   {"T(egr)  :  1.669328E+03 [K]", "-", "item", "exhaust"},
                   {"", "-", "blank", "-"},
                   {"H2      :  2.194832E-07", "-", "item", "exhaust"},
                   {"**** no comment here", "-", "item", "exhaust"},
                   {"<", "-", "end", "-"},
                   {"O2      :  1.147601E-01", "-", "stray", "-"},
                   {"", "-", "blank", "-"},
                   {">Exhaust", "-", "stray", "-"},
               },
               [](int unit, int n) { return qelpre::exhaust_lines(unit, n); });
}

// fort.33: the zone count, as many shares as it announces, and the lines
// after them read by no kind.
TEST(LineMap, EveryLineOfTheZoneFractionFile) {
  expect_lines(33, 0,
               {
                   {"   2 ! zones", "-", "item", "zone_count"},
                   {" 5.0000E-02", "-", "item", "zone_share"},
                   {"", "-", "item", "zone_share"},
                   {" 2.0000E-01", "-", "stray", "-"},
                   {"", "-", "blank", "-"},
               },
               [](int unit, int n) { return qelpre::fraction_lines(unit, n); });
}

}  // namespace
}  // namespace qelpretest
