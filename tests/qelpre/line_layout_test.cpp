// One description per line kind: the fields of a line are the format string
// that reads it, placed by the record layer; one remark rule for every
// reader of fixed columns; the mechanism reader names every refused line
// (up to fifty) in one run.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/numcols.h"
#include "qelpre_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;
using qelpre::FieldUse;

// ---- Fields of a format string ------------------------------------------------

struct PlacesCase {
  const char* what;
  const char* format;
  std::string places;  // "first-last edit" of every data edit, blank-separated, counted by hand
};

void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.what << ": " << c.format; }

class FieldPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(FieldPlaces, AsAWritePlacesThem) {
  const PlacesCase& c = GetParam();
  std::string got;
  for (const auto& p : fortio::field_places(c.format))
    got += (got.empty() ? "" : " ") + std::to_string(p.first) + "-" + std::to_string(p.last) + " " + p.edit;
  EXPECT_EQ(got, c.places);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FieldPlaces,
    ::testing::Values(
        PlacesCase{"exhaust record", "(A8,1X,1PE14.6)", "1-8 A8 10-23 1PE14.6"},
        PlacesCase{"item line", "(2A4,1X,E10.2,14X,E10.2)", "1-4 A4 5-8 A4 10-19 E10.2 34-43 E10.2"},
        PlacesCase{"second fall-off line", "(A1,5X,4(E10.3,2X),F6.2)",
                   "1-1 A1 7-16 E10.3 19-28 E10.3 31-40 E10.3 43-52 E10.3 55-60 F6.2"},
        PlacesCase{"tabs and literal text", "(T5,I3,'ab',TR2,F4.1,TL3,I2)", "5-7 I3 12-15 F4.1 13-14 I2"},
        PlacesCase{"the first record only", "(I2,/,I3)", "1-2 I2"},
        PlacesCase{"an A without its width ends the list", "(I2,A,I3)", "1-2 I2"},
        PlacesCase{"a list-directed format has no places", "*", ""}),
    qelkin::testing::CaseName());

// The layouts of the mechanism lines, taken from their formats, hold the
// stretches the mechanism columns were checked against before, written out
// by hand here: kind, first, last, name.
struct StretchText {
  qelpre::mech::Stretch::Kind kind;
  int first, last;
  const char* name;
};

void expect_stretches(const qelpre::mech::LineLayout& layout, std::vector<StretchText> expected) {
  ASSERT_EQ(layout.stretches.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(layout.stretches[k].kind, expected[k].kind);
    EXPECT_EQ(layout.stretches[k].first, expected[k].first);
    EXPECT_EQ(layout.stretches[k].last, expected[k].last);
    EXPECT_EQ(layout.stretches[k].name, std::string_view(expected[k].name));
  }
}

TEST(MechanismLayouts, AreTheFormatsOfTheirReaders) {
  using K = qelpre::mech::Stretch::Kind;
  namespace mech = qelpre::mech;
  expect_stretches(mech::kReactionLine, {{K::kText, 1, 44, ""},
                                         {K::kUnread, 45, 45, ""},
                                         {K::kNumber, 46, 55, "A"},
                                         {K::kNumber, 56, 62, "B"},
                                         {K::kNumber, 63, 72, "E"},
                                         {K::kCard, 73, 80, ""}});
  expect_stretches(mech::kVtLine, {{K::kText, 1, 9, ""},
                                   {K::kUnread, 10, 45, ""},
                                   {K::kNumber, 46, 55, "A"},
                                   {K::kNumber, 56, 62, "B"},
                                   {K::kNumber, 63, 72, "E"},
                                   {K::kCard, 73, 80, ""}});
  expect_stretches(mech::kFallOffLine2, {{K::kText, 1, 1, ""},
                                         {K::kUnread, 2, 6, ""},
                                         {K::kNumber, 7, 16, "T***"},
                                         {K::kUnread, 17, 18, ""},
                                         {K::kNumber, 19, 28, "T*"},
                                         {K::kUnread, 29, 30, ""},
                                         {K::kNumber, 31, 40, "T**"},
                                         {K::kUnread, 41, 42, ""},
                                         {K::kNumber, 43, 52, "ALPHA"},
                                         {K::kUnread, 53, 54, ""},
                                         {K::kNumber, 55, 60, "FIXED FACTOR"},
                                         {K::kUnread, 61, 72, ""},
                                         {K::kCard, 73, 80, ""}});
  // Eight efficiencies fill columns 10-80; the format's seven others lie
  // past column 80.
  ASSERT_EQ(mech::kEfficiencyLine.stretches.size(), 16u);
  EXPECT_EQ(mech::kEfficiencyLine.stretches[0].last, 9);
  EXPECT_EQ(mech::kEfficiencyLine.stretches[15].first, 73);
  EXPECT_EQ(mech::kEfficiencyLine.stretches[15].last, 80);
  EXPECT_EQ(mech::kEfficiencyLine.stretches[15].edit, "F8.3");
  // Sign columns, coefficients, names and orders of a complex reaction.
  expect_stretches(mech::kComplexLine2, {{K::kSign, 1, 1, ""},        {K::kNumber, 2, 5, "COEFFICIENT 4"},
                                         {K::kUnread, 6, 6, ""},      {K::kText, 7, 14, ""},
                                         {K::kUnread, 15, 15, ""},    {K::kNumber, 16, 18, "ORDER 4"},
                                         {K::kUnread, 19, 19, ""},    {K::kSign, 20, 20, ""},
                                         {K::kNumber, 21, 24, "COEFFICIENT 5"}, {K::kUnread, 25, 25, ""},
                                         {K::kText, 26, 33, ""},      {K::kUnread, 34, 34, ""},
                                         {K::kNumber, 35, 37, "ORDER 5"}, {K::kUnread, 38, 38, ""},
                                         {K::kSign, 39, 39, ""},      {K::kNumber, 40, 43, "COEFFICIENT 6"},
                                         {K::kUnread, 44, 44, ""},    {K::kText, 45, 52, ""},
                                         {K::kUnread, 53, 53, ""},    {K::kNumber, 54, 56, "ORDER 6"},
                                         {K::kUnread, 57, 57, ""},    {K::kNumber, 58, 62, "TC"},
                                         {K::kNumber, 63, 67, "E"},   {K::kUnread, 68, 80, ""}});
}

// Each line kind of the mechanism text is read with one format string, the
// one its layout is made from; here each is tied to the format string of the
// reader's description, copied from it.
struct FormatCase {
  const char* what;
  std::string_view format;  // the program's
  const char* described;    // the description's, verbatim
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

class MechanismFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MechanismFormats, AreTheFormatsOfTheDescription) {
  EXPECT_EQ(GetParam().format, std::string_view(GetParam().described));
}

namespace mech = qelpre::mech;
INSTANTIATE_TEST_SUITE_P(
    Lines, MechanismFormats,
    ::testing::Values(FormatCase{"reaction line", mech::kReactionLine.format, "(5(A8,A1),E10.3,F7.1,F10.1)"},
                      FormatCase{"reaction line after STIC", mech::kStickingLine.format, "(5(A8,A1),E10.3,F7.1,F10.1)"},
                      FormatCase{"reaction format", mech::kReactionFormat, "(5(A8,A1),E10.3,F7.1,F10.1)"},
                      FormatCase{"two-line form", mech::kTwoLineFormat, "(5(A8,A1),/,5(A8,A1),E10.3,F7.1,F10.1)"},
                      FormatCase{"VT line", mech::kVtLine.format, "(A1,A8,36X,E10.3,F7.1,F10.1)"},
                      FormatCase{"first fall-off line", mech::kFallOffLine1.format, "(A1,5X,E10.3,2X,F6.2,2X,F10.2)"},
                      FormatCase{"second fall-off line", mech::kFallOffLine2.format, "(A1,5X,4(E10.3,2X),F6.2)"},
                      FormatCase{"special line", mech::kSpecialLine.format, "(A1,5X,E10.3,2X,F6.2,2X,F10.2)"},
                      FormatCase{"line of third bodies", mech::kThirdBodiesFormat, "(16(A8,1X))"},
                      FormatCase{"line of efficiencies", mech::kEfficiencyLine.format, "(9X,15(F8.3,1X))"},
                      FormatCase{"count of complex reactions", mech::kComplexCountFormat, "(I3)"},
                      FormatCase{"first line of a complex reaction", mech::kComplexLine1.format,
                                 "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)"},
                      FormatCase{"second line of a complex reaction", mech::kComplexLine2.format,
                                 "(3(A1,F4.1,1X,A8,1X,F3.0,1X),2F5.1)"}),
    qelkin::testing::CaseName());

// The columns a message names for the fields of a mechanism line are those
// of its layout: every number field's columns stand in the text, in the
// order of the line within a name.
TEST(MechanismLayouts, TheColumnsOfTheirMessagesAreThoseOfTheirFields) {
  namespace mech = qelpre::mech;
  for (const mech::LineLayout* l : {&mech::kReactionLine, &mech::kVtLine, &mech::kFallOffLine1, &mech::kFallOffLine2,
                                    &mech::kSpecialLine, &mech::kEfficiencyLine, &mech::kComplexLine1,
                                    &mech::kComplexLine2}) {
    SCOPED_TRACE(std::string(l->format));
    int fields = 0;
    for (const mech::Stretch& s : l->stretches) {
      if (s.kind != mech::Stretch::kNumber) continue;
      ++fields;
      const std::string cols = std::to_string(s.first) + "-" + std::to_string(s.last);
      EXPECT_NE(std::string(l->fields).find(" " + cols), std::string::npos) << cols << " in " << l->fields;
    }
    EXPECT_GT(fields, 0);
  }
}

// The fields a layout says are written are number fields of that layout,
// by the names its messages give them.
TEST(MechanismLayouts, TheirWrittenFieldsAreTheirNumberFields) {
  namespace mech = qelpre::mech;
  const std::pair<const mech::LineLayout*, std::vector<std::string_view>> cases[] = {
      {&mech::kReactionLine, {"A", "B", "E"}}, {&mech::kStickingLine, {"A"}},
      {&mech::kVtLine, {"A", "B"}},            {&mech::kFallOffLine1, {"A", "B", "E"}},
      {&mech::kFallOffLine2, {}},              {&mech::kSpecialLine, {"VALUE 1"}},
      {&mech::kEfficiencyLine, {}},            {&mech::kComplexLine1, {"A"}},
      {&mech::kComplexLine2, {"TC", "E"}}};
  for (const auto& [l, written] : cases) {
    SCOPED_TRACE(std::string(l->format));
    EXPECT_EQ(l->written, written);
    for (const std::string_view name : l->written) {
      bool found = false;
      for (const mech::Stretch& s : l->stretches) found = found || (s.kind == mech::Stretch::kNumber && s.name == name);
      EXPECT_TRUE(found) << name;
    }
  }
}

// The names of the fields in the messages are made from the formats and
// the roles (no text of columns is typed beside a layout): the texts the
// messages of the mechanism have always given, counted from the format
// strings by hand.
TEST(MechanismLayouts, NameTheirFieldsFromTheirFormats) {
  namespace mech = qelpre::mech;
  const std::pair<const mech::LineLayout*, const char*> cases[] = {
      {&mech::kReactionLine, "A IN COLUMNS 46-55, B IN 56-62, E IN 63-72"},
      {&mech::kVtLine, "A IN COLUMNS 46-55, B IN 56-62, E IN 63-72"},
      {&mech::kFallOffLine1, "A IN COLUMNS 7-16, B IN 19-24, E IN 27-36"},
      {&mech::kFallOffLine2, "T*** IN COLUMNS 7-16, T* IN 19-28, T** IN 31-40, ALPHA IN 43-52, FIXED FACTOR IN 55-60"},
      {&mech::kSpecialLine, "VALUES IN COLUMNS 7-16, 19-24, 27-36"},
      {&mech::kEfficiencyLine, "EFFICIENCIES IN COLUMNS 10-17, 19-26, 28-35, 37-44, 46-53, 55-62, 64-71, 73-80"},
      {&mech::kComplexLine1, "COEFFICIENTS IN COLUMNS 2-5, 21-24, 40-43, ORDERS IN 16-18, 35-37, 54-56, A IN 58-67"},
      {&mech::kComplexLine2,
       "COEFFICIENTS IN COLUMNS 2-5, 21-24, 40-43, ORDERS IN 16-18, 35-37, 54-56, TC IN 58-62, E IN 63-67"},
  };
  for (const auto& [layout, text] : cases) EXPECT_EQ(layout->fields, text) << layout->format;
  // The records of fort.32 and fort.33 are named the same way.
  EXPECT_EQ(qelpre::exhaust_record().columns->fields, "VALUE IN COLUMNS 10-23");
  EXPECT_EQ(qelpre::zone_share_record().columns->fields, "SHARE IN COLUMNS 2-13");
}

// The columns the messages of the mechanism name for single fields are
// those of the edits of the formats the lines are read with (counted by
// hand from the format strings).
TEST(MechanismLayouts, NameTheColumnsOfSingleFieldsFromTheirFormats) {
  namespace mech = qelpre::mech;
  EXPECT_EQ(mech::edit_columns(mech::kThirdBodiesFormat, 0, 3), "1-8, 10-17, 19-26");
  EXPECT_EQ(mech::edit_columns(mech::kThirdBodiesFormat, 15), "136-143");
  EXPECT_EQ(mech::edit_columns(mech::kEfficiencyFormat, 0), "10-17");
  EXPECT_EQ(mech::edit_columns(mech::kEfficiencyFormat, 7), "73-80");
  EXPECT_EQ(mech::edit_columns(mech::kComplexFormat1, 1), "2-5");
  EXPECT_EQ(mech::edit_columns(mech::kComplexFormat1, 2), "7-14");
  EXPECT_EQ(mech::edit_columns(mech::kComplexFormat1, 9), "40-43");
  EXPECT_EQ(mech::edit_columns(mech::kComplexCountFormat, 0), "1-3");
  EXPECT_EQ(mech::edit_span(mech::kFallOffFormat2, 1, 3), "7-40");
  EXPECT_EQ(mech::edit_columns(mech::kFallOffFormat2, 4), "43-52");
  EXPECT_EQ(mech::edit_columns(mech::kFallOffFormat2, 5), "55-60");
  EXPECT_EQ(diviva::fortio::field_places(mech::kComplexCountFormat).at(0).edit, "I3");
}

// ---- The remark rule ------------------------------------------------------------

struct RemarkCase {
  const char* what;
  std::string line;
  int column;  // where the remark begins, counted by hand; 0: none
};

void PrintTo(const RemarkCase& c, std::ostream* os) { *os << c.what << ": \"" << c.line << "\""; }

class RemarkRule : public ::testing::TestWithParam<RemarkCase> {};

// Fields of an item line: the value in columns 10-19 (read), the time in
// 34-43 (not read on this kind of line); remarks from column 11 on.
TEST_P(RemarkRule, BeginsWhereTheRuleSays) {
  const RemarkCase& c = GetParam();
  const qelpre::layout::Columns fields[] = {{10, 19, true}, {34, 43, false}};
  EXPECT_EQ(qelpre::layout::remark_column(c.line, fields, 11), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RemarkRule,
    ::testing::Values(
        RemarkCase{"after an exclamation mark", "N2      =      3.76      ! 79 per cent", 26},
        RemarkCase{"a word that is no number after a blank", "N2      =      3.76      per cent", 26},
        RemarkCase{"a word touching the end of a field's number", "T       =   1000.00[K]", 20},
        RemarkCase{"none", "N2      =      3.76", 0},
        RemarkCase{"a number after the field begins none", "TEND    =    2.0E-3   4.0E-3", 0},
        RemarkCase{"an exponent apart from its number begins none", "TEND    =    2.0    E-3", 0},
        RemarkCase{"a sign apart begins none", "TEND    =    2.0    - 3", 0},
        RemarkCase{"a word inside a field begins none", "TEND    =    abc", 0},
        RemarkCase{"not in the name columns", "N2 ! air =      3.76", 0},
        // "!" is the 1 of the same key: between the digits of a number it
        // is a slip, no remark, and the number rule refuses the field.
        RemarkCase{"not between two digits", "P       =   1.0!325", 0},
        RemarkCase{"not between a point and a digit", "P       =     1.!325", 0},
        RemarkCase{"after a number and a blank", "P       =   1.0 !325", 17},
        RemarkCase{"touching the end of a number", "P       =   1.0!", 16},
        RemarkCase{"touching a number, a word after it", "P       =   1.0!bar", 16}),
    qelkin::testing::CaseName());

// A remark runs to the end of the line, over the fields after its
// beginning: no field is read out of a remark.  A "!" begins one over a
// field too.
TEST(RemarkRule, RunsToTheEndOfTheLineOverTheFieldsAfterIt) {
  const qelpre::layout::Columns fields[] = {{10, 19, true}, {34, 43, true}};
  //                                       1         2         3         4
  //                              1234567890123456789012345678901234567890123456
  EXPECT_EQ(qelpre::layout::remark_column("P       =       1.0  bar             2.0E-3  ! ramp", fields, 11), 22);
  EXPECT_EQ(qelpre::layout::remark_column("P       =       1.0  bar             2.0E-3", fields, 11), 22);
  EXPECT_EQ(qelpre::layout::remark_column("T       =     1000.      ! at t=   1.0E-3", fields, 11), 26);
  EXPECT_EQ(qelpre::layout::remark_column("T       =     1000.                  ! room", fields, 11), 38);
}

// A P, T or V line with a remark: the time field in the remark is not read
// (the point stands at t = 0), a "!" remark is accepted whatever its words,
// and a number that the user meant as the time, after a word that begins a
// remark, is refused rather than dropped.
TEST(Remarks, OnPointLinesTheTimeIsNeverReadOutOfTheRemark) {
  const auto point = qelpre::item_line(true, FieldUse::value);
  struct Case {
    const char* line;
    const char* fault;
  };
  const Case cases[] = {
      {"T       =     1000.      ! at t=   1.0E-3", ""},
      {"T       =     1000. ! room is      300.", ""},
      {"T       =     1000. ! initial temperature 1000 K", ""},
      {"P       =   1.01325 ! one atmosphere, 1.01325 bar", ""},
      {"T       =     1000.                  ! room", ""},
      {"P       =       1.0  bar             2.0E-3",
       "2.0E-3 in columns 38-43 stands in the remark that begins with \"bar\" in column 22, and a field is not read "
       "out of a remark: write the remark after the last number, or begin it with !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    expect_fault(qelpre::misread_number(c.line, point), c.fault);
  }
}

// The readers of fort.2 item lines, fort.32 and the mechanism lines accept
// a remark where the guide allows one, and refuse the numbers before it as
// before.
TEST(Remarks, ReadAsWrittenOnItemLines) {
  const auto species = qelpre::item_line(true, FieldUse::blank);
  expect_fault(qelpre::misread_number("N2      =      3.76      ! 79 per cent", species), "");
  expect_fault(qelpre::misread_number("N2      =      3.76      79 per cent", species),
               "79 in columns 26-27 stands outside the fields and is not read (columns 10-19 are read as 3.76): a "
               "remark begins with ! or a word; write ! before a remark, or the number in its field");
  // The reader reads the line without its remark.
  std::string line = "N2      =      3.76      ! 79 per cent";
  line.resize(80, ' ');
  EXPECT_EQ(qelpre::remark_of(line, species), 26);
}

// On lines of items (a species list of seven names, an option line of
// seven items) a word after the last item is one more item, which would not
// be read; a remark begins with anything else.
TEST(Remarks, OnLinesOfItemsAWordIsAnItem) {
  const std::string seven = "TIGN   99/MOLE     /         /         /         /         /         /";
  ASSERT_EQ(seven.size(), 70u);
  const struct {
    std::string after;
    int column;  // where the item begins, 0: none
  } cases[] = {{"", 0}, {"   ", 0}, {" ! seven at most", 0}, {"GSEN     /", 71}, {" ,/ 5", 75}, {" * starred", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    EXPECT_EQ(qelpre::layout::item_after(seven + c.after, seven.size()), c.column);
  }
}

TEST(Remarks, AUnitTouchingTheExhaustValue) {
  const qelpre::LineLayout exhaust = qelpre::exhaust_record();
  expect_fault(qelpre::misread_number("T(egr)  :  1.669328E+03[K]", exhaust), "");
  expect_fault(qelpre::misread_number("T(egr)  :  1.669328E+03 [K]", exhaust), "");
  // One column right, the unit still touching: the number runs past its field.
  EXPECT_TRUE(qelpre::misread_number("T(egr)  :   1.669328E+03[K]", exhaust).has_value());
}

class FallOffRemarks : public ReaderTest {};

TEST_F(FallOffRemarks, ReadAsOnReactionLines) {
  namespace mech = qelpre::mech;
  EXPECT_TRUE(mech::numbers_in_their_fields(kList, "#      7.400E+13  -0.370      0.0000  ! Troe 1983",
                                            mech::kFallOffLine1));
  EXPECT_TRUE(mech::numbers_in_their_fields(
      kList, "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00  ! Baulch 2005", mech::kFallOffLine2));
  EXPECT_TRUE(mech::numbers_in_their_fields(
      kList, "OH      +OH      +M''     =H2O2    +M''       2.300E+18-0.9000   -7.1128 ! Troe 1983",
      mech::kReactionLine));
  EXPECT_EQ(listing(), "");
  // A digit apart from its number, with no remark begun, stays refused.
  EXPECT_FALSE(mech::numbers_in_their_fields(kList, "#      7.400E+13  -0.370      0.0000  1983", mech::kFallOffLine1));
}

// ---- Whole runs -------------------------------------------------------------------

// A remark where the guide allows one gives the example's fort.3.
TEST(RemarkRuns, TheExampleWithRemarksGivesItsProblemFile) {
  std::string plain;
  {
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    ASSERT_EQ(run_qelpre().status, 0);
    plain = read_file("fort.3");
  }
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  edit("fort.2", "N2      =      3.76 ", "N2      =      3.76      ! 79 per cent");
  edit("fort.2", "T       =     1000. ", "T       =     1000.  ! initial temperature in K");
  edit("fort.4", "#      7.400E+13  -0.370      0.0000", "#      7.400E+13  -0.370      0.0000  ! Troe 1983");
  edit("fort.4", "7.346E-01    0.00", "7.346E-01    0.00  ! Baulch 2005");
  const ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(read_file("fort.3"), plain);
}

// The coefficients of fort.9 follow the number rule of every other line:
// two numbers touching at a field boundary are refused unless the left one
// ends in an exponent of two digits or the right one begins with a sign.
TEST(CoefficientLines, TheNumberRuleOfEveryLine) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  // H's third line: b = -4.4668291E-001 ends in an exponent of three
  // digits, and the next coefficient begins with its digit in column 31.
  edit("fort.9", " 2.54736599E+04-4.46682914E-01 2.50000000E+00 7.05332819E-13",
       " 2.54736599E+04-4.4668291E-0012.50000000E+00  7.05332819E-13");
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, "a coefficient runs over the edge of its field\n"
                                  "      (line 3 of the record, columns 16-30 and 31-45, E15.8 each)"))
      << r.listing;
}

// Every reaction line of the example with its b and E touching (E moved
// left to column 63), as another tool might write them.
std::string touching(const std::string& line) {
  if (line.size() < 72 || line[0] == '#' || line[0] == '*' || line.substr(0, 3) == "END" || line[61] == ' ')
    return line;
  std::string e = line.substr(62, 10);
  e = e.substr(e.find_first_not_of(' '));
  e.resize(10, ' ');
  return line.substr(0, 62) + e;
}

TEST(RefusedLines, UpToFiftyAreNamedInOneRun) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  // The reactions three times over: 87 lines with touching numbers and a
  // fall-off reaction among them.
  const std::vector<std::string> lines = lines_of(read_file("fort.4"));
  std::vector<std::string> reactions;
  std::size_t begin = 0, end = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] == "MECHANISM") begin = k + 1;
    if (lines[k] == "END" && end == 0) end = k;
  }
  for (std::size_t k = begin; k < end; ++k) reactions.push_back(touching(lines[k]));
  std::string mech;
  for (std::size_t k = 0; k < begin; ++k) mech += lines[k] + "\n";
  for (int copy = 0; copy < 3; ++copy)
    for (const auto& r : reactions) mech += r + "\n";
  for (std::size_t k = end; k < lines.size(); ++k) mech += lines[k] + "\n";
  write_file("fort.4", mech);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(occurrences(r.listing, ": TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 63"), 50);
  EXPECT_EQ(occurrences(r.listing, "Anormal End"), 3);  // one banner, after them
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

TEST(RefusedLines, EveryRefusedLineBeforeTheEndIsNamed) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  // Three lines refused: a reaction line, a fall-off line of a later
  // reaction and a reaction line after it.
  edit("fort.4", "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918",
       "O       +H2      =H       +OH                 3.870E+04 2.700026.1918");
  edit("fort.4", "#      7.400E+13  -0.370      0.0000", "#      7.400E+13  -0.370      0.0000 5");
  edit("fort.4", "OH      +HO2     =O2      +H2O                1.450E+13 0.0000   -2.0920",
       "OH      +HO2     =O2      +H2O                1.450E+13 0.00002.0920");
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(occurrences(r.listing, ": TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 63"), 2) << r.listing;
  EXPECT_TRUE(contains(r.listing, "ERROR - fort.4, line 8: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE "
                                  "COLUMN 63")) << r.listing;
  EXPECT_TRUE(contains(r.listing, "ERROR - fort.4, line 31: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE "
                                  "COLUMN 63")) << r.listing;
  EXPECT_TRUE(contains(r.listing, "LINE: #      7.400E+13  -0.370      0.0000 5")) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

}  // namespace
}  // namespace qelpretest
