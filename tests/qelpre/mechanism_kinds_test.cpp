// The kinds of line of fort.4: each reads with the format of its
// description and places its fields, by role, in the columns the user's
// guide gives them (typed here by hand); a line is read once, and its
// values come back by role.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qelpre/input/mechkinds.h"

namespace {

namespace mech = qelpre::mech;

struct Column {
  const qelpre::LineKind& (*kind)();
  std::string_view format;
  std::string_view role;
  int first, last;
};

TEST(MechanismKinds, EachKindReadsWithItsFormatAndPlacesItsFieldsByRole) {
  const std::vector<Column> columns = {
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "NAME 1", 1, 8},
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "SEPARATOR 1", 9, 9},
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "NAME 5", 37, 44},
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "SENSITIVITY MARK", 45, 45},
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "A", 46, 55},
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "B", 56, 62},
      {&mech::reaction, "(5(A8,A1),E10.3,F7.1,F10.1)", "E", 63, 72},
      {&mech::sticking, "(5(A8,A1),E10.3,F7.1,F10.1)", "A", 46, 55},
      {&mech::two_line_first, "(5(A8,A1))", "NAME 3", 19, 26},
      {&mech::vt, "(A1,A8,36X,E10.3,F7.1,F10.1)", "NAME", 2, 9},
      {&mech::vt, "(A1,A8,36X,E10.3,F7.1,F10.1)", "A", 46, 55},
      {&mech::fall_off_1, "(A1,5X,E10.3,2X,F6.2,2X,F10.2)", "A", 7, 16},
      {&mech::fall_off_1, "(A1,5X,E10.3,2X,F6.2,2X,F10.2)", "B", 19, 24},
      {&mech::fall_off_1, "(A1,5X,E10.3,2X,F6.2,2X,F10.2)", "E", 27, 36},
      {&mech::fall_off_2, "(A1,5X,4(E10.3,2X),F6.2)", "T***", 7, 16},
      {&mech::fall_off_2, "(A1,5X,4(E10.3,2X),F6.2)", "T*", 19, 28},
      {&mech::fall_off_2, "(A1,5X,4(E10.3,2X),F6.2)", "T**", 31, 40},
      {&mech::fall_off_2, "(A1,5X,4(E10.3,2X),F6.2)", "ALPHA", 43, 52},
      {&mech::fall_off_2, "(A1,5X,4(E10.3,2X),F6.2)", "FIXED FACTOR", 55, 60},
      {&mech::special, "(A1,5X,E10.3,2X,F6.2,2X,F10.2)", "VALUE 1", 7, 16},
      {&mech::third_bodies, "(16(A8,1X))", "SYMBOL", 1, 8},
      {&mech::third_bodies, "(16(A8,1X))", "NAME 1", 10, 17},
      {&mech::third_bodies, "(16(A8,1X))", "NAME 15", 136, 143},
      {&mech::efficiencies, "(9X,15(F8.3,1X))", "EFFICIENCY 1", 10, 17},
      {&mech::efficiencies, "(9X,15(F8.3,1X))", "EFFICIENCY 3", 28, 35},
      {&mech::complex_count, "(I3)", "COUNT", 1, 3},
      {&mech::complex_1, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)", "COEFFICIENT 1", 2, 5},
      {&mech::complex_1, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)", "NAME 1", 7, 14},
      {&mech::complex_1, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)", "NAME 2", 26, 33},
      {&mech::complex_1, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)", "NAME 3", 45, 52},
      {&mech::complex_1, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)", "ORDER 1", 16, 18},
      {&mech::complex_1, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)", "A", 58, 67},
      {&mech::complex_2, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),2F5.1)", "NAME 6", 45, 52},
      {&mech::complex_2, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),2F5.1)", "TC", 58, 62},
      {&mech::complex_2, "(3(A1,F4.1,1X,A8,1X,F3.0,1X),2F5.1)", "E", 63, 67},
  };
  for (const Column& c : columns) {
    const qelpre::LineKind& kind = c.kind();
    SCOPED_TRACE(std::string(kind.name()) + " " + std::string(c.role));
    EXPECT_EQ(kind.format(), c.format);
    EXPECT_EQ(kind.place(c.role).first, c.first);
    EXPECT_EQ(kind.place(c.role).last, c.last);
    EXPECT_EQ(kind.span_of(c.role), std::to_string(c.first) + "-" + std::to_string(c.last));
  }
}

// The table of the kinds, which the line map and tests/qelpre_kinds name
// the lines by: every kind once, under a name of its own, a role for every
// field of its format.
TEST(MechanismKinds, TheTableHoldsEveryKindOnceUnderItsName) {
  std::set<std::string_view> names;
  for (const qelpre::LineKind* k : mech::all_kinds()) {
    EXPECT_TRUE(names.insert(k->name()).second) << k->name();
    EXPECT_EQ(k->roles().size(), k->places().size()) << k->name();
    EXPECT_EQ(k->columns().format, k->format()) << k->name();
  }
  EXPECT_EQ(names, (std::set<std::string_view>{"reaction", "sticking", "two_line_first", "vt", "fall_off_1",
                                               "fall_off_2", "special", "third_bodies", "efficiencies",
                                               "complex_count", "complex_1", "complex_2"}));
}

// Line 8 of the hydrogen-air mechanism of the examples, read once: its
// species, separators and numbers as written there.
TEST(MechanismKinds, ALineIsReadOnceAndItsValuesComeBackByRole) {
  const std::string line = "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918";
  qelpre::LineValues v;
  ASSERT_TRUE(mech::reaction().values(line, v));
  EXPECT_EQ(v.text("NAME 1"), "O       ");
  EXPECT_EQ(v.text("SEPARATOR 1"), "+");
  EXPECT_EQ(v.text("NAME 2"), "H2      ");
  EXPECT_EQ(v.text("SEPARATOR 2"), "=");
  EXPECT_EQ(v.text("NAME 4"), "OH      ");
  EXPECT_EQ(v.text("SENSITIVITY MARK"), " ");
  EXPECT_DOUBLE_EQ(v.number("A"), 3.87e4);
  EXPECT_DOUBLE_EQ(v.number("B"), 2.7);
  EXPECT_DOUBLE_EQ(v.number("E"), 26.1918);
  // A line that the format cannot read comes back false, with its cause.
  EXPECT_FALSE(mech::reaction().values(line.substr(0, 45) + "3.870,E+04", v));
  EXPECT_EQ(mech::reaction().unreadable(line.substr(0, 45) + "3.870,E+04"),
            "\"3.870,E+04\" in columns 46-55 (A) is no number: a number holds no comma (the decimal mark is a "
            "point, and a comma ends no field)");
  EXPECT_EQ(mech::reaction().unreadable(line), "");
  qelpre::LineValues count;
  ASSERT_TRUE(mech::complex_count().values(" 12", count));
  EXPECT_EQ(count.whole("COUNT"), 12);
}

}  // namespace
