#pragma once
// The lines of the configuration as the user wrote them, and its numbers as
// their fixed columns read them.
//
// The readers read comment-free copies of the inputs (fort.10 for fort.2),
// which the user never sees: a message names the line of the text the user
// wrote and the block it belongs to.  A number of an item line is read by
// the edit descriptor of its columns, which takes a number without a
// decimal point as hundredths (E10.2), a number without an exponent divided
// by ten (1PE14.6), and a number that runs past its columns or stands
// beside them as another number or as none.  One check for every block
// refuses each number that would be read as another value than the one
// written, naming the block, the line, the columns and both readings; what
// runs across the edge of a field or has a blank inside it is judged by the
// number rule that the lines of the mechanism and the data files share
// (numcols.h).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qelpre/input/numcols.h"

namespace qelpre {

// ---- Lines of the configuration ----------------------------------------------

// A line of a text the user wrote (configlines.h finds the line of a
// record of the configuration's walk).
struct SourceLine {
  std::string file;  // e.g. fort.2
  int line = 0;      // from 1; 0: none
};

// ---- Numbers in fixed columns -------------------------------------------------

// What a line does with a number field.
enum class FieldUse {
  value,   // read and used; blank (0 or the item's default) unless a number stands beside the fields
  unused,  // read, not used: it must hold a number or nothing
  blank,   // read, not used by this kind of line: anything written there is refused
};

// The layout of one kind of line.  Its columns are those of the format
// string that reads it, taken apart once (mech::from_format): the name
// columns (text edits), the number fields with their edits, the columns no
// edit reads and the card columns.  The number rule of numcols.h (a number
// stays whole in its field, written without blanks) is checked on these
// columns for every kind of line, as on the lines of the mechanism.  Beside
// them the layout says what the line does with each number field (`uses`,
// in the order of the fields; a field without an entry is used) and which
// columns no edit reads beside a name (a letter or a digit there is a name
// moved out of its columns, of which the name field reads only a part or
// nothing).
struct LineLayout {
  const mech::LineLayout* columns = nullptr;
  std::vector<FieldUse> uses = {};
  std::vector<int> beside_names = {};
  // The card number stands apart from the last field, a blank between (the
  // record's line number in column 80 of a fort.9 coefficient line): what
  // touches the last field in the card columns is the rest of its number.
  bool card_apart = false;
};

// The format strings of the records of the files that the engine model
// reads (the line kinds kinds::exhaust, kinds::zone_count and
// kinds::zone_share of linekind.h are made from them):
// - a record of the exhaust file fort.32: label in columns 1-8, value in
//   10-23 (1PE14.6), the writer's unit after it;
// - the records of the zone-fraction file fort.33: the zone count in 1-4
//   (I4), then one share per record in 2-13 (1PE12.4).
inline constexpr std::string_view kExhaustRecordFormat = "(A8,1X,1PE14.6)";
inline constexpr std::string_view kZoneCountFormat = "(I4)";
inline constexpr std::string_view kZoneShareFormat = "(1X,1PE12.4)";

// Whether a line read as an item line is an END line (or a comment line
// that a reader skips): its numbers are read but not used.
bool ends_or_skipped(std::string_view line);
// Whether a line ends its block: its first three characters are END in any
// case.  Nothing after them is read ("END OF CONDITIONS").
bool end_line(std::string_view line);

// What is wrong with the numbers of `line` as `layout` reads them, as one
// sentence naming the columns and what was written and read (e.g. "300 in
// columns 10-19 is read as 3.00: write 300."); nothing when every number
// is read as written.  In this order: a number in the name columns after
// the name, a letter or a digit in a column beside a name, what the number
// rule refuses (mech::blank_inside, then mech::number_across: a blank
// inside a number, a minus sign apart from its number, a number that runs
// across the edge of its field or is cut there), a number across an edge
// that the rule lets pass but that has another value as a whole than the
// field reads ("1.5,5"), a field that holds no number, a decimal comma, a
// blank value field while a number stands beside the fields, a number in a
// field that the line does not use, a number in columns that no field
// reads (but a card number filling the card columns and the words of a
// remark, which begins with a word that is no number), a piece of a number
// apart from its field that the rule refused and none of these named, a
// non-zero number without a decimal point in a field with implied decimals
// and a non-zero number without an exponent in a 1P field.  A zero is a
// zero however written.
std::optional<std::string> misread_number(std::string_view line, const LineLayout& layout);

// The checks of misread_number that look at each number of `line` as a
// whole, which the readers of the data files fort.9 and fort.1 make on
// their lines beside their own: a number that runs past the edge of its
// field with another value than the field reads ("-1.94781510E-005" one
// column past its field is read as -1.94781510E-00: "runs past its
// field"; digits in the card columns are a card number only when they
// fill them to column 80, and a number that runs on past column 80 is
// judged whole), then a field that holds a decimal comma (a comma ends no
// field; a field that holds no number otherwise is left to the reader's
// own message).  The sentence, as misread_number gives it; nothing
// when every number is read as written.  `line`: as read (no remark).
std::optional<std::string> number_read_whole(std::string_view line, const LineLayout& layout);

// The column where the remark of `line` begins (the remark rule of
// layout.h, after the name columns and the first field), 0 when none.
// misread_number looks at the line without it.
int remark_of(std::string_view line, const LineLayout& layout);

// The sentence of misread_number for `line`; when nothing is misread,
// nothing, with `line` as the layout reads it: the zeros that a number
// runs on with past its field blanked and its remark blanked (the reader
// reads the line so).
std::optional<std::string> misread_or_read(std::string& line, const LineLayout& layout);

// A misread number of a record of the configuration: the first line of the
// message ("ERROR - HEATTRANS block, line 23 of fort.2: "..."") and the
// second (the sentence of misread_number); misread_in of configlines.h
// makes it.
struct Misread {
  std::string where;
  std::string fault;
};

// The checks of misread_number that every line of a kind gets whatever its
// key (a number in the name columns, a letter or a digit beside a name,
// the number rule, a number across an edge with another value as a whole),
// for a line whose key is not looked at: `kinds` are the layouts that the
// reader of its block may read it with, one for each way its keys use the
// fields.  The sentence misread_number would give under each of them, when
// these checks refuse the line under all of them with the same sentence;
// nothing otherwise (a line that one of its readers might read as written
// is never named).
std::optional<std::string> misread_whatever_the_key(std::string_view line, std::span<const LineLayout> kinds);

// The message for a value that its quantity cannot take: the block, the
// line of the text the user wrote (`at`) and the line as written, the rule
// the value breaks and the value with its unit and the columns it stands in
// (written::value: every digit written shows, and the exponent letter), e.g.
// ERROR - CONDITIONS block, line 22 of fort.2: "P       =  -1.0": the
// pressure must be positive (read -1.000E+00 bar in columns 11-20).
std::string refused_value(std::string_view block, const SourceLine& at, const std::string& line,
                          std::string_view rule, double value, std::string_view unit, std::string_view columns);

}  // namespace qelpre
