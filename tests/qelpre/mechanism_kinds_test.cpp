// The kinds of line of fort.4: each reads with the format of its
// description and places its fields, by role, in the columns the user's
// guide gives them (typed here by hand); a line is read once, and its
// values come back by role.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qelpre/input/mechkinds.h"
#include "qelpre_support.h"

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

// ---- A field that the reader does not state ----------------------------------
//
// Every reader of fort.4 states the fields it reads, by role.  A field added
// to a kind after its reader was written is a field that the reader does
// not state: whatever is written there is refused with the file, the line,
// the columns and what stands there, never dropped.  Each row is a valid
// line of one kind (from the examples and the guide) with text in the field
// `left_out`, whose columns and text are typed here by hand; the reader is
// played by the statement of every role of the kind, with and without that
// field.

struct Unstated {
  const qelpre::LineKind& (*kind)();
  std::string line;
  std::string_view left_out;  // the role the reader does not state
  std::string columns;        // of that field, as the guide gives them
  std::string written;        // what stands there
  std::string block;          // as the messages name it
  double number;              // its value read as written (0 for a text field)
};

class UnstatedFields : public qelpretest::ReaderTest {
 protected:
  // The listing written so far, which the next check writes anew.
  std::string taken() {
    const std::string text = listing();
    std::filesystem::remove("fort.16");
    return text;
  }
};

TEST_F(UnstatedFields, EveryKindRefusesTextInAFieldItsReaderDoesNotState) {
  const std::string mechanism = "MECHANISM";
  const std::string coll = "COLLISION EFFICIENCIES (COLL)";
  const std::string comp = "COMPLEX REACTIONS (COMP)";
  const std::vector<Unstated> rows = {
      {&mech::reaction, "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918", "E", "63-72",
       "26.1918", mechanism, 26.1918},
      {&mech::sticking, "H2      +PT(S)   +PT(S)   =H(S)    +H(S)      4.600E-02", "A", "46-55", "4.600E-02",
       mechanism, 4.6e-2},
      {&mech::two_line_first, "O       +H2      =H       +OH      ", "NAME 4", "28-35", "OH", mechanism, 0.0},
      {&mech::vt, "$N2                                           1.000E+00 0.5000   1.2500", "E", "63-72", "1.2500",
       mechanism, 1.25},
      {&mech::fall_off_1, "#      7.400E+13  -0.370      0.0000", "E", "27-36", "0.0000", mechanism, 0.0},
      {&mech::fall_off_2, "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00", "FIXED FACTOR", "55-60",
       "0.00", mechanism, 0.0},
      {&mech::special, "@      1.000E+16   -0.50       12.50", "VALUE 3", "27-36", "12.50", mechanism, 12.5},
      {&mech::third_bodies, "M'''     AR       H2O      N2       O2", "NAME 4", "37-44", "O2", coll, 0.0},
      {&mech::efficiencies, "            0.830    2.400   15.400", "EFFICIENCY 3", "28-35", "15.400", coll, 15.4},
      {&mech::complex_count, "  1", "COUNT", "1-3", "1", comp, 1.0},
      {&mech::complex_1, "  2.0 H2        1. + 1.0 O2       0.5                     1.000E+10", "A", "58-67",
       "1.000E+10", comp, 1.0e10},
      {&mech::complex_2, "  2.0 H2O       0.                                         0.0 80.0", "E", "63-67", "80.0",
       comp, 80.0},
  };
  std::set<std::string_view> covered;
  const std::string at = "fort.4, line 8";
  for (const Unstated& r : rows) {
    const qelpre::LineKind& kind = r.kind();
    SCOPED_TRACE(std::string(kind.name()) + ": " + r.line);
    covered.insert(kind.name());
    std::vector<std::string_view> every(kind.roles().begin(), kind.roles().end());
    std::vector<std::string_view> without;
    for (const std::string_view role : every)
      if (role != r.left_out) without.push_back(role);
    ASSERT_EQ(without.size() + 1, every.size()) << "no field " << r.left_out;
    // Stated, the field is read as written, and so is the rest of the line.
    qelpre::LineValues v;
    ASSERT_TRUE(kind.read(qelpretest::kList, r.line, at, every, v)) << taken();
    if (kind.place(r.left_out).edit.find('A') != std::string::npos)
      EXPECT_EQ(v.text(r.left_out).substr(0, r.written.size()), r.written);
    else
      EXPECT_DOUBLE_EQ(v.number(r.left_out), r.number);
    // Not stated, the line is refused, naming the file, the line, the
    // columns and what stands there.
    EXPECT_FALSE(kind.read(qelpretest::kList, r.line, at, without, v));
    EXPECT_FALSE(kind.only_stated(qelpretest::kList, r.line, at, without));
    const std::string expected = "0     ERROR - fort.4, line 8: COLUMNS " + r.columns + " (" + std::string(r.left_out) +
                                 ") OF THIS LINE OF THE " + r.block + " BLOCK HOLD \"" + r.written +
                                 "\", WHERE NOTHING IS READ\n      LINE: " + r.line.substr(0, r.line.find_last_not_of(' ') + 1) + "\n      LEAVE COLUMNS " +
                                 r.columns + " BLANK\n";
    EXPECT_EQ(taken(), expected + expected);
    // The same line with the field left blank is read by that reader.
    std::string blanked = r.line;
    const diviva::fortio::FieldPlace& p = kind.place(r.left_out);
    for (int c = p.first; c <= p.last && c <= static_cast<int>(blanked.size()); ++c)
      blanked[static_cast<std::size_t>(c - 1)] = ' ';
    EXPECT_TRUE(kind.only_stated(qelpretest::kList, blanked, at, without));
    EXPECT_EQ(kind.unstated_fault(blanked, without), "");
    EXPECT_EQ(taken(), "");
  }
  // Every kind of the text has its row.
  std::set<std::string_view> kinds;
  for (const qelpre::LineKind* k : mech::all_kinds()) kinds.insert(k->name());
  EXPECT_EQ(covered, kinds);
}

// A reader takes only the fields it stated: asking for another is a fault
// of the program, which ends it rather than hand over a value it never
// checked.
using UnstatedFieldsDeathTest = UnstatedFields;

TEST_F(UnstatedFieldsDeathTest, AReaderGetsNoValueOfAFieldItDidNotState) {
  static constexpr std::array<std::string_view, 4> kStated = {"MARK", "VALUE 1", "VALUE 2", "VALUE 3"};
  qelpre::LineValues v;
  ASSERT_TRUE(mech::special().read(qelpretest::kList, "@      1.000E+16   -0.50", "fort.4, line 9",
                                   std::span<const std::string_view>(kStated.data(), 3), v));
  EXPECT_DOUBLE_EQ(v.number("VALUE 2"), -0.5);
  EXPECT_DEATH((void)v.number("VALUE 3"), "takes the field VALUE 3, which it does not state");
}

}  // namespace
