// Nothing written in a column that is not read is dropped without a word:
// a number beside a written field, a digit standing apart from its number,
// a number after a name in the name columns, a name moved out of its
// columns on a manifold vector line.  What a person types that is read as
// written stays accepted: a card number filling columns 73-80 on every item
// line, an END line with words after END, a tab in place of one blank.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/numcols.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;
using qelpre::FieldUse;

// A line of `width` columns with each text from its column.
std::string at_columns(std::vector<std::pair<int, std::string>> pieces, std::size_t width = 80) {
  // The line starts as blanks, so whatever lies between two pieces is blank, as the fixed-column
  // checks need.
  std::string l(width, ' ');
  // Columns count from 1 and string positions from 0, hence col - 1: {79, "10"} lands at positions
  // 78 and 79. A piece that fits inside the width replaces as many characters as it has, so the
  // columns after it do not shift. A piece running past the width makes the line longer instead of
  // being cut, and a later piece overwrites an earlier one where they overlap.
  for (const auto& [col, t] : pieces) l.replace(static_cast<std::size_t>(col - 1), t.size(), t);
  // Trailing blanks go, so the line ends with its last written character. On a wholly blank line
  // find_last_not_of gives npos, npos + 1 wraps to 0, and the erase leaves an empty string.
  l.erase(l.find_last_not_of(' ') + 1);
  return l;
}

// ---- Item lines of the configuration -------------------------------------------

// A pressure point (value and time used), a species or key line of the
// CONDITIONS block (its time columns stay blank) and a HEATTRANS line (one
// value).
enum class Item { point, plain, single };

// Gives the layout against which misread_number judges a case's line. The same text can be right
// under one kind and wrong under another: a number in columns 36-41 is the time of a point line,
// while a number in the time columns of a plain line is refused as not used.
qelpre::LineLayout layout_of(Item k) {
  switch (k) {
    case Item::point: return qelpre::item_line(true, FieldUse::value);
    case Item::plain: return qelpre::item_line(true, FieldUse::blank);
    // The second argument is left out here, which is not the same as passing blank. A number in
    // columns 34-39 is then reported as standing outside the fields, as in the CHT1 case, whereas
    // on a plain line it is reported as not used on this line.
    case Item::single: return qelpre::item_line(true);
  }
  // Reached when k holds none of the three enumerators. The switch has no default, so a compiler
  // that warns about unhandled enumerators can point here when a kind is added to Item.
  return {};
}

// One item line with the verdict expected for it. The kind has to match the line by hand, since
// nothing derives it from the name in columns 1-8.
struct ItemCase {
  const char* what;
  Item kind;
  std::string line;
  std::string fault;  // the whole sentence, by hand; empty: read as written
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ItemCase. Without it a failing case would be shown as raw bytes. The quotes make blanks at
// either end of the line visible.
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.what << ": \"" << c.line << "\""; }

class ItemLineColumns : public ::testing::TestWithParam<ItemCase> {};

// Checks the column rules directly on a string, without running the program or touching a file.
// The case's kind picks the layout, and misread_number's answer is compared with the sentence
// written by hand.
TEST_P(ItemLineColumns, NumbersOutsideTheFieldsAreRefusedCardNumbersAccepted) {
  const ItemCase& c = GetParam();
  // Guards the case itself: at_columns lengthens a line whose piece runs past column 80. A card
  // number of eight characters begun in column 73 ends exactly at 80 and passes.
  ASSERT_LE(c.line.size(), 80u);
  expect_fault(qelpre::misread_number(c.line, layout_of(c.kind)), c.fault);
}

// The columns in the sentences are counted on the line. In the first case the name columns and "="
// take 1-9, four blanks follow, and 2.0E-3 fills 14-19, the end of field 10-19; after three blanks
// 4.0E-3 fills 23-28. A number crossing into the card columns is cut at 72: 0.7900 begun in column
// 70 is reported as 0.7 in columns 70-72. Where two numbers are misplaced, as in "TEND = 2.0E-3
// 4.0E-3", the sentence names the first. Changing a blank in a line means recounting its sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemLineColumns,
    ::testing::Values(
        // A number beside a field that holds one: the field is read, the
        // number beside it is not.
        ItemCase{"a second end time beside the first", Item::plain, "TEND    =    2.0E-3   4.0E-3",
                 "4.0E-3 in columns 23-28 stands outside the fields and is not read (columns 10-19 are read as "
                 "2.0E-3): a remark begins with ! or a word; write ! before a remark, or the number in its field"},
        ItemCase{"a number after NT in the name columns", Item::plain, "NT  200 =      100.",
                 "200 in columns 5-7 is in the name's columns 1-8, where no number is read"},
        ItemCase{"an end time begun in the name columns", Item::plain, "TEND = 2.0E-3   4.0E-3",
                 "2.0E-3 in columns 8-13 is in the name's columns 1-8, where no number is read"},
        ItemCase{"a time on a species line", Item::plain, "H2      =       2.0              4.0E-3",
                 "4.0E-3 in columns 34-39 is not used on this line: write nothing there"},
        ItemCase{"a zero time on a species line", Item::plain, "H2      =       2.0                0.",
                 "0. in columns 36-37 is not used on this line: write nothing there"},
        ItemCase{"a second number on a wall line", Item::single, "CHT1    =    1.0E+5              2.0E+5",
                 "2.0E+5 in columns 34-39 stands outside the fields and is not read (columns 10-19 are read as "
                 "1.0E+5): a remark begins with ! or a word; write ! before a remark, or the number in its field"},
        ItemCase{"the last digit of an exponent apart", Item::single, "TSURR   =  1.756E+0 3",
                 "3 in column 21 stands outside the fields and is not read (columns 10-19 are read as 1.756E+0): a "
                 "remark begins with ! or a word; write ! before a remark, or the number in its field"},
        ItemCase{"a digit in column 9", Item::single, "TSURR   5     300.",
                 "5 in column 9 stands outside the fields and is not read (columns 10-19 are read as 300.): a "
                 "remark begins with ! or a word; write ! before a remark, or the number in its field"},
        ItemCase{"a number between a point's value and time", Item::point,
                 "P       =   1.01325    2.0          1.0E-3",
                 "2.0 in columns 24-26 stands outside the fields and is not read (columns 10-19 are read as "
                 "1.01325): a remark begins with ! or a word; write ! before a remark, or the number in its field"},
        ItemCase{"a number at the end of the line, before the card columns", Item::plain,
                 at_columns({{1, "N2      =      3.76"}, {66, "0.79"}}),
                 "0.79 in columns 66-69 stands outside the fields and is not read (columns 10-19 are read as 3.76): "
                 "a remark begins with ! or a word; write ! before a remark, or the number in its field"},
        ItemCase{"a short card number", Item::point, at_columns({{1, "P       =   1.01325"}, {79, "10"}}),
                 "10 in columns 79-80 stands in the card columns 73-80, which are not read: a card number fills all "
                 "of them"},
        ItemCase{"a number running into the card columns", Item::plain,
                 at_columns({{1, "N2      =      3.76"}, {70, "0.7900"}}),
                 "0.7 in columns 70-72 stands outside the fields and is not read (columns 10-19 are read as 3.76): "
                 "a remark begins with ! or a word; write ! before a remark, or the number in its field"},
        // Read as written.
        ItemCase{"a card number on a pressure line", Item::point,
                 at_columns({{1, "P       =   1.01325"}, {73, "00000010"}}), ""},
        ItemCase{"a card number on a pressure line with its time", Item::point,
                 at_columns({{1, "P       =   1.01325              1.0E-3"}, {73, "CONDP001"}}), ""},
        ItemCase{"a card number on a species line", Item::plain,
                 at_columns({{1, "H2      =       2.0"}, {73, "00000020"}}), ""},
        ItemCase{"a card number on a wall line", Item::single,
                 at_columns({{1, "TSURR   =      300."}, {73, "00000030"}}), ""},
        ItemCase{"a remark with numbers in it", Item::plain,
                 "N2      =      3.76                         ! 79 per cent", ""},
        ItemCase{"a remark between a point's value and time", Item::point,
                 "P       =   1.01325  bar           1.0E-3",
                 "1.0E-3 in columns 36-41 stands in the remark that begins with \"bar\" in column 22, and a field is "
                 "not read out of a remark: write the remark after the last number, or begin it with !"},
        ItemCase{"a remark running into the card columns", Item::plain,
                 at_columns({{1, "N2      =      3.76"}, {50, "! nitrogen of the air, 79 %"}}), ""},
        ItemCase{"a name of two words", Item::plain, "TSTA RT =        0.", ""},
        ItemCase{"a time on a point line", Item::point, "P       =   1.01325              1.0E-3", ""}),
    qelkin::testing::CaseName());

// ---- "#" lines of the mechanism --------------------------------------------------

struct FallOffCase {
  const char* what;
  bool second;       // the second "#" line
  std::string line;
  // Counted from 1, so 0 is free to mean that nothing was left unread. With 0 the two strings
  // below are not compared.
  int column;        // 0: read as written
  // The digits as they stand on the line, with a gap inside them kept, and then the value that the
  // field's columns alone give. For T* these are "1.756E+0 3" and 1.756E+00: the 3 in column 30
  // lies beyond field 19-28, so the value read is a thousand times smaller than 1.756E+03.
  std::string written, reading;
};

// Needed beside the overload for ItemCase because GoogleTest picks the printer by the parameter's
// type.
void PrintTo(const FallOffCase& c, std::ostream* os) { *os << c.what << ": \"" << c.line << "\""; }

class FallOffLineColumns : public ::testing::TestWithParam<FallOffCase> {};

// Compares the three results of number_across with the case: the column of the digit left out, the
// text as written, and the reading that results without that digit.
TEST_P(FallOffLineColumns, ADigitInColumnsNotReadIsRefused) {
  const FallOffCase& c = GetParam();
  // The two "#" lines divide their columns differently, so the wrong layout changes the verdict.
  // Column 45 is not read on the first line, where E comes from 27-36, but on the second it lies
  // inside alpha's field 43-52.
  const auto& layout = c.second ? qelpre::mech::kFallOffLine2 : qelpre::mech::kFallOffLine1;
  const qelpre::mech::NumberAcross n = qelpre::mech::number_across(c.line, layout);
  EXPECT_EQ(n.column, c.column);
  // A line read as written has no digit to report, so the text and the reading have nothing to be
  // checked against.
  if (c.column == 0) return;
  EXPECT_EQ(std::string(n.written), c.written);
  EXPECT_EQ(n.reading, c.reading);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallOffLineColumns,
    ::testing::Values(
        FallOffCase{"T* with the last digit of its exponent apart", true,
                    at_columns({{1, "#"}, {8, "9.100E+01"}, {21, "1.756E+0"}, {30, "3"}, {32, "5.182E+03"},
                                {44, "7.346E-01"}, {57, "0.00"}}),
                    30, "1.756E+0 3", "T* = 1.756E+00 FROM COLUMNS 19-28, COLUMN 30 NOT READ"},
        FallOffCase{"alpha with its last digit apart", true,
                    at_columns({{1, "#"}, {8, "9.100E+01"}, {20, "1.756E+03"}, {32, "5.182E+03"},
                                {45, "7.346E-0"}, {54, "1"}, {57, "0.00"}}),
                    54, "7.346E-0 1", "ALPHA = 7.346E+00 FROM COLUMNS 43-52, COLUMN 54 NOT READ"},
        FallOffCase{"a digit after E on the first line", false,
                    at_columns({{1, "#"}, {8, "1.800E+10"}, {20, "0.000"}, {31, "9.9788"}, {45, "5"}}), 45, "5",
                    "E = 9.979E+00 FROM COLUMNS 27-36, COLUMN 45 NOT READ"},
        FallOffCase{"a digit between the # and A", false,
                    at_columns({{1, "#"}, {4, "2"}, {8, "1.800E+10"}, {20, "0.000"}, {31, "9.9788"}}), 4, "2",
                    "COLUMN 4 NOT READ"},
        // Read as written: the example's lines, with a card number.
        FallOffCase{"the first line as the example writes it", false, "#      1.800E+10   0.000      9.9788", 0, "", ""},
        FallOffCase{"the second line as the example writes it", true,
                    "#      0.000E+00   0.000E+00   0.000E+00   0.000E+00    1.00", 0, "", ""},
        FallOffCase{"the second line with a card number", true,
                    at_columns({{1, "#      9.100E+01   5.836E+03   8.552E+03   5.620E-01    0.00"}, {73, "00000059"}}),
                    0, "", ""}),
    qelkin::testing::CaseName());

// ---- Whole runs ----------------------------------------------------------------

// The inputs of an example folder (fort.2 may be another file of it; the
// mechanism and thermodynamic data of the hydrogen-air example serve all).
void example_inputs(const std::string& folder, const std::string& config) {
  // The sources are found from the source tree, but the targets below are bare names in the
  // current directory. A caller therefore makes its WorkDir before calling this.
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples";
  // Whatever the example calls its configuration, fort.2.2d for instance, the copy is named
  // fort.2, the name that the edit and the messages use.
  fs::copy_file(ex / folder / config, "fort.2", fs::copy_options::overwrite_existing);
  for (const char* f : {"fort.4", "fort.9"})
    fs::copy_file(ex / "h2-air" / f, f, fs::copy_options::overwrite_existing);
}

// One edit of an example's configuration with its outcome. Whether message is empty decides which
// half of the test runs, so an expected refusal needs some text there.
struct RunCase {
  const char* what;
  const char* folder;
  const char* config;
  // Blanks and line breaks in from are part of the text sought. Neighbouring lines can be included
  // to tie the edit to one place: the stream case runs on through END to MIXP, so that it means
  // the stream just before that block.
  std::string from, to;  // the edit of fort.2
  std::string message;   // part of the listing; empty: the same fort.3 as the example's
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class WrittenColumnsInRuns : public ::testing::TestWithParam<RunCase> {};

// An accepted case takes two runs, the untouched example and the edited one, whose fort.3 files
// must agree. A refused case takes the edited run alone and looks at its status and listing.
TEST_P(WrittenColumnsInRuns, RefusedWithTheLineOrReadAsTheExample) {
  const RunCase& c = GetParam();
  std::string plain;
  if (c.message.empty()) {
    // The inner scope ends this WorkDir before the one for the edited run is made, so the two runs
    // do not share files. The result is read into plain, declared outside, while the directory
    // still exists.
    qelkin::testing::WorkDir wd;
    example_inputs(c.folder, c.config);
    const ProgramRun r = run_qelpre();
    // If the untouched example fails there is nothing to compare with, so the case stops here and
    // shows the listing.
    ASSERT_EQ(r.status, 0) << r.listing;
    plain = read_file("fort.3");
  }
  qelkin::testing::WorkDir wd;
  example_inputs(c.folder, c.config);
  // Has to come after example_inputs, which overwrites fort.2 and would undo the edit, and before
  // the run that reads it.
  edit("fort.2", c.from, c.to);
  const ProgramRun r = run_qelpre();
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    // A zero status shows merely that the line was accepted. Equal text in fort.3 shows that the
    // added card number, tab or words after END changed nothing in the problem file.
    EXPECT_EQ(read_file("fort.3"), plain);
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    // The refusal also has to close the listing with the banner; a message followed by other
    // output at the end fails the case.
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

// The columns count here: 1.0 fills 9-11, OH 13-14 and the limits 55-62 and 65-72. The line ends
// at column 72, so appending "00000019" puts a card number exactly in 73-80. Moving the name one
// column left puts O in column 12, outside the name field 13-20, and leaves H to be read.
const std::string kOh = "        1.0 OH                                        2.00E-01  1.00E+00";
// Has the same columns as the OH line and must match the example's text, since the cases below
// replace it as a whole. In the third-name case OH begins in column 52, the last of the field
// 45-52, so O is read and H in column 53 is lost.
const std::string kH2 = "        1.0 H2                                        1.00E-03  1.00E-03";

// Line numbers by hand from the example files (their comment lines count).
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenColumnsInRuns,
    ::testing::Values(
        RunCase{"a second end time", "h2-air", "fort.2", "TEND    =    1.0E-3 ", "TEND    =    2.0E-3   4.0E-3",
                "1     ERROR - CONDITIONS block, line 19 of fort.2: \"TEND    =    2.0E-3   4.0E-3\"\n"
                "      4.0E-3 in columns 23-28 stands outside the fields and is not read (columns 10-19 are read as "
                "2.0E-3): a remark begins with ! or a word; write ! before a remark, or the number in its field\n"
                "      ERROR - Wrong operation of HOICON\n"},
        RunCase{"NT 200 in the name columns", "h2-air", "fort.2", "NT      =      100. ", "NT  200 =      100. ",
                "1     ERROR - CONDITIONS block, line 20 of fort.2: \"NT  200 =      100.\"\n"
                "      200 in columns 5-7 is in the name's columns 1-8, where no number is read\n"},
        RunCase{"a wall constant with a second number", "h2-air-wall", "fort.2", "CHT1    =    1.0E+5 ",
                "CHT1    =    1.0E+5   2.0E+5",
                "      ERROR - HEATTRANS block, line 29 of fort.2: \"CHT1    =    1.0E+5   2.0E+5\"\n"
                "      2.0E+5 in columns 23-28 stands outside the fields and is not read (columns 10-19 are read as "
                "1.0E+5): a remark begins with ! or a word; write ! before a remark, or the number in its field\n"},
        RunCase{"a stream amount with a second number", "h2-air-ildm", "fort.2.2d",
                "O2      =        1.\nN2      =      3.76\nEND\nMIXP",
                "O2      =        1.    2.\nN2      =      3.76\nEND\nMIXP",
                "1     ERROR - FUEL block, line 36 of fort.2: \"O2      =        1.    2.\"\n"
                "      2. in columns 24-25 stands outside the fields and is not read (columns 10-19 are read as "
                "1.): a remark begins with ! or a word; write ! before a remark, or the number in its field\n"},
        // The manifold vector lines: a name stays in its columns.
        RunCase{"a name one column left", "h2-air-ildm", "fort.2.2d", kOh,
                "        1.0OH                                         2.00E-01  1.00E+00",
                "0     ERROR - Parametrization block, line 19 of fort.2: \"        1.0OH  "
                "                                       2.00E-01  1.00E+00\"\n"
                "      OH in columns 12-13 is read as H: the name field is columns 13-20\n"},
        RunCase{"a third name one column right", "h2-air-ildm", "fort.2.2d", kH2,
                at_columns({{9, "1.0"}, {13, "H2"}, {41, "1.0"}, {52, "OH"}, {55, "1.00E-03"}, {65, "1.00E-03"}}),
                "      OH in columns 52-53 is read as O: the name field is columns 45-52\n"},
        RunCase{"a one-letter name in column 12", "h2-air-ildm", "fort.2.2d", kH2,
                at_columns({{9, "1.0"}, {12, "H"}, {55, "1.00E-03"}, {65, "1.00E-03"}}),
                "      H in column 12 is not read: the name field is columns 13-20\n"},
        RunCase{"a coefficient without a name", "h2-air-ildm", "fort.2.2d", kH2,
                at_columns({{9, "2.0"}, {25, "1.0"}, {29, "H2"}, {55, "1.00E-03"}, {65, "1.00E-03"}}),
                "      2.0 in columns 9-11 is not used on this line: write nothing there\n"},
        RunCase{"limits without a name", "h2-air-ildm", "fort.2.2d", kH2,
                at_columns({{55, "1.00E-03"}, {65, "1.00E-03"}}),
                "      1.00E-03 in columns 55-62 is not used on this line: write nothing there\n"},
        // Read as written, the same problem file.
        RunCase{"card numbers on the P, V and T lines", "h2-air", "fort.2",
                "T       =     1000. \nP       =   1.01325 \nV       =       1.0 ",
                at_columns({{1, "T       =     1000."}, {73, "00000021"}}) + "\n" +
                    at_columns({{1, "P       =   1.01325"}, {73, "00000022"}}) + "\n" +
                    at_columns({{1, "V       =       1.0"}, {73, "00000023"}}),
                ""},
        RunCase{"END OF CONDITIONS", "h2-air", "fort.2", "N2      =      3.76 \nEND", "N2      =      3.76 \nEND OF CONDITIONS",
                ""},
        RunCase{"a tab in place of the blank before the value", "h2-air", "fort.2", "T       =     1000. ",
                "T       =\t    1000. ", ""},
        RunCase{"a tab in place of a blank after the name", "h2-air", "fort.2", "T       =     1000. ",
                "T\t      =     1000. ", ""},
        RunCase{"a tab in place of a blank in the species list", "h2-air", "fort.2", "H2      *O2", "H2\t     *O2", ""},
        RunCase{"END OF HEATTRANS", "h2-air-wall", "fort.2", "CHT1    =    1.0E+5 \nEND", "CHT1    =    1.0E+5 \nEND OF HEATTRANS",
                ""},
        RunCase{"END OF PARAMETRIZATION", "h2-air-ildm", "fort.2.2d", kOh + "\nEND", kOh + "\nEND OF PARAMETRIZATION", ""},
        RunCase{"END OF FUEL", "h2-air-ildm", "fort.2.2d", "N2      =      3.76\nEND\nMIXP",
                "N2      =      3.76\nEND OF FUEL\nMIXP", ""},
        RunCase{"a card number on a vector line", "h2-air-ildm", "fort.2.2d", kOh, kOh + "00000019", ""},
        RunCase{"END OF OPTIONS", "h2-air", "fort.2", "/         /\nEND\nSPECIES", "/         /\nEND OF OPTIONS\nSPECIES",
                ""},
        RunCase{"END OF SPECIES", "h2-air", "fort.2", ",        ,\nEND\nCONDITIONS", ",        ,\nEND OF SPECIES\nCONDITIONS",
                ""},
        RunCase{"END OF MULTIZONE", "h2-air-multizone", "fort.2", "T       =     1100.\nEND",
                "T       =     1100.\nEND OF MULTIZONE", ""},
        RunCase{"END OF ENGINESIMULATION", "h2-air-engine-firing", "fort.2", "COMPUTATION-END    6.0E+01\nEND",
                "COMPUTATION-END    6.0E+01\nEND OF ENGINESIMULATION", ""}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
