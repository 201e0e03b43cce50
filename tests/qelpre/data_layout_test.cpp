// The line kinds of the data files fort.9 and fort.1 are the format strings
// their readers read with: their layouts hold the stretches that the data
// lines were checked against before, written out by hand here, and every
// line gets the verdict it got from them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/numcols.h"

namespace qelpretest {
namespace {

namespace mech = qelpre::mech;
namespace data = qelpre::data;
using K = mech::Stretch::Kind;

// `remark_from`: the first column where a remark may begin, right after
// the line's last field (as on the lines of fort.2).
void expect_stretches(const mech::LineLayout& layout, const std::vector<mech::Stretch>& expected, int remark_from) {
  ASSERT_EQ(layout.stretches.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(layout.stretches[k].kind, expected[k].kind);
    EXPECT_EQ(layout.stretches[k].first, expected[k].first);
    EXPECT_EQ(layout.stretches[k].last, expected[k].last);
    EXPECT_EQ(layout.stretches[k].name, expected[k].name);
    EXPECT_EQ(layout.stretches[k].edit, expected[k].edit);
  }
  EXPECT_FALSE(layout.digits_unread);
  EXPECT_EQ(layout.remark_from, remark_from);
}

// The line of a species in the transport database, "(A8,I2,6F10.3)", as it
// was written out by hand: columns 71-72 are not read, columns 73-80 hold
// card numbers (as on the lines of fort.2).
const std::vector<mech::Stretch> kDatabaseLineByHand = {
    {K::kText, 1, 8},
    {K::kNumber, 9, 10, "geometry index", "I2"},
    {K::kNumber, 11, 20, "molar mass", "F10.3"},
    {K::kNumber, 21, 30, "well depth", "F10.3"},
    {K::kNumber, 31, 40, "collision diameter", "F10.3"},
    {K::kNumber, 41, 50, "dipole moment", "F10.3"},
    {K::kNumber, 51, 60, "polarisability", "F10.3"},
    {K::kNumber, 61, 70, "rotational relaxation number", "F10.3"},
    {K::kUnread, 71, 72},
    {K::kCard, 73, 80},
};

// The first line of a thermodynamic record as it was written out by hand:
// the name and columns 9-24 one stretch of text, the element slots another.
const std::vector<mech::Stretch> kFirstLineByHand = {
    {K::kText, 1, 24},
    {K::kText, 25, 44},
    {K::kUnread, 45, 46},
    {K::kNumber, 47, 56, "lower temperature limit", "E10.0"},
    {K::kNumber, 57, 66, "upper temperature limit", "E10.0"},
    {K::kNumber, 67, 74, "switch temperature", "E8.0"},
    {K::kUnread, 75, 80},
};

TEST(DataLayouts, TheTransportLineIsItsReadersFormat) {
  EXPECT_EQ(data::kTransportFormat, "(A8,I2,6F10.3)");
  expect_stretches(data::kTransportLine, kDatabaseLineByHand, 71);
}

// The format reads columns 9-24 with 16X: they are "not read" where the
// hand table made them part of the name's text.  Neither kind is looked
// at by the checks of a first line (the next test); the rest is stretch
// for stretch the hand table.
TEST(DataLayouts, TheFirstLineOfAThermodynamicRecordIsItsReadersFormat) {
  EXPECT_EQ(data::kThermoRecordFormat, "(A8,16X,4(A2,I3),2X,2E10.0,E8.0/,5E15.8,/,5E15.8,/,4E15.8)");
  std::vector<mech::Stretch> expected = kFirstLineByHand;
  expected[0] = {K::kText, 1, 8};
  expected.insert(expected.begin() + 1, {K::kUnread, 9, 24});
  expect_stretches(data::kThermoFirstLine, expected, 75);
}

// Every field of the first line as the record's format places it (the
// element slots' checks and the message for a record that does not read
// take their columns from here), counted by hand.
TEST(DataLayouts, TheRecordFormatPlacesTheFieldsOfTheFirstLine) {
  std::string got;
  for (const auto& p : diviva::fortio::field_places(data::kThermoRecordFormat))
    got += (got.empty() ? "" : " ") + std::to_string(p.first) + "-" + std::to_string(p.last) + " " + p.edit;
  EXPECT_EQ(got,
            "1-8 A8 25-26 A2 27-29 I3 30-31 A2 32-34 I3 35-36 A2 37-39 I3 40-41 A2 42-44 I3 47-56 E10.0 57-66 E10.0 "
            "67-74 E8.0");
}

TEST(DataLayouts, TheCoefficientLinesAreTheirFormats) {
  expect_stretches(data::kThermoFiveCoefficientsLine,
                   {{K::kNumber, 1, 15, "1", "E15.8"},
                    {K::kNumber, 16, 30, "2", "E15.8"},
                    {K::kNumber, 31, 45, "3", "E15.8"},
                    {K::kNumber, 46, 60, "4", "E15.8"},
                    {K::kNumber, 61, 75, "5", "E15.8"},
                    {K::kCard, 76, 80}},
                   76);
  expect_stretches(data::kThermoFourCoefficientsLine,
                   {{K::kNumber, 1, 15, "1", "E15.8"},
                    {K::kNumber, 16, 30, "2", "E15.8"},
                    {K::kNumber, 31, 45, "3", "E15.8"},
                    {K::kNumber, 46, 60, "4", "E15.8"},
                    {K::kCard, 61, 80}},
                   61);
}

// The same verdict from the layout and from the hand table, for lines read
// as written and lines refused: a source, a date and digits in columns
// 9-24, names of ten characters, slots and temperatures moved.
std::string verdict(const std::optional<data::Misplaced>& m) {
  if (!m) return "read as written";
  return m->fault + " | " + m->written + " | " + std::to_string(m->first) + "-" + std::to_string(m->last) + " | " +
         m->reading;
}

TEST(DataLayouts, GiveTheVerdictsOfTheHandTables) {
  const mech::LineLayout first_by_hand{"", kFirstLineByHand};
  const std::vector<std::string> first_lines = {
      "H2      GRI-Mech 3.0    H   2                    200.000  3500.000 1000.00",
      "O2      121386 O   2                             300.000  5000.000 1000.00",
      "N2      12 3 45 6789 01 N   2                    300.000  5000.000 1000.00",
      "c6h12ooh-2      1.0E3   C   6H  13O   2          300.000  5000.000 1000.00",
      "OH      GRI-Mech 3.0    O   1H   1            200.000  3500.000 1000.00",
      "N2      GRI-Mech 3.0    N   2                 300.000  5000.000 1000.00",
      "AR      GRI-Mech 3.0    AR  1                    300.000  5000.0001000.00",
      "AR      GRI-Mech 3.0    AR  1                    300.000  5000.00 1000.00 5",
      "H2O     GRI-Mech 3.0    H   2O   1              200.000  3500.000 1000.00",
      "HO2     GRI-Mech 3.0    H   1O   2             3 200.000  3500.000 1000.00",
      "H2O2    GRI-Mech 3.0    H   2O   2              -200.000 3500.000 1000.00",
      "H       GRI-Mech 3.0    H   1                    200.000  3500.000 1000.00   1",
      "O        GRI-Mech 3.0   O   1                    200.000 3500.0 00 1000.00",
  };
  int refused = 0;
  for (const std::string& l : first_lines) {
    SCOPED_TRACE(l);
    const auto by_hand = data::misplaced_number(l, first_by_hand, false);
    refused += by_hand ? 1 : 0;
    EXPECT_EQ(verdict(data::misplaced_number(l, data::kThermoFirstLine, false)), verdict(by_hand));
  }
  EXPECT_GE(refused, 4);  // the table holds lines of both verdicts
  EXPECT_LE(refused, static_cast<int>(first_lines.size()) - 4);
}

}  // namespace
}  // namespace qelpretest
