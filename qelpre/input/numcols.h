#pragma once
// Numbers of the fixed-column lines of the mechanism text (reaction lines,
// "$", "#" and "@" continuation lines, efficiency lines) stay inside their
// fields.  The formats pass over the blanks inside a field and never look at
// the columns between fields, so a number written a column or two off its
// place is read as another value without an error: "-0.86" with "-0." in
// the last columns of b's field and "86" in E's is read as b = -0.0 and
// E = 8.6.  These routines find such a number and say what was written and
// how it would have been read.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qelpre::mech {

// A stretch of columns of a line (1-based, inclusive).
struct Stretch {
  enum Kind {
    kNumber,  // a number field, read with `edit`
    kUnread,  // columns no edit descriptor reads as a number (X edits, separators)
    kText,    // names and marks, read as text: their boundaries are not looked at
    kCard,    // columns 73-80 after the last field: card numbers, not read
    kSign,    // one column read as a mark ("+", "-" or blank): a digit or a
              // point there is a number written across it
  };
  Kind kind;
  int first, last;
  std::string_view name = {};  // number fields: the value's name in messages ("B", "T*")
  std::string_view edit = {};  // number fields: the edit descriptor ("F7.1")
};

// The card columns of a line, after its last field up to column 80, hold
// nothing, a remark or a card number.  A card number fills them: a text
// from their first column `card_first` to column 80 ("00000010",
// "CONDP001").  This one rule holds in every input file: a shorter number
// there ("10" in columns 79-80, "4" in column 80) is a value that no field
// reads, and is refused.
inline constexpr int kFirstCardColumn = 73;
inline constexpr int kLastCardColumn = 80;
inline bool is_card_number(int first, int last, int card_first = kFirstCardColumn) {
  return first == card_first && last == kLastCardColumn;
}

// The stretches of one kind of line, from column 1 to column 80 in order,
// and the fields as the first message line names them.
struct LineLayout {
  std::string_view fields;  // "A IN COLUMNS 46-55, B IN 56-62, E IN 63-72"
  std::span<const Stretch> stretches;
  bool digits_unread = false;  // a digit anywhere in columns that are not read is refused
  int remark_from = 81;        // first column where a remark may begin (layout::remark_column)
  std::string_view format = {};  // the format string the line is read with, and described from
  // The number fields (by name) that must be written: a blank one would be
  // read as 0.  The others may be left blank and are then 0 on purpose.
  std::vector<std::string_view> written = {};
  // A digit in columns that are not read between two fields of the line
  // (the columns an X edit passes over before a field) is refused, as
  // digits_unread refuses one anywhere: on the "@" and COMP lines, whose
  // columns after the last field are the concern of number_after_fields.
  bool digits_between = false;
};

// `layout` with the number fields `names` to be written (LineLayout::written).
LineLayout with_written(LineLayout layout, std::initializer_list<std::string_view> names);
// `layout` with LineLayout::digits_between set.
LineLayout with_digits_between(LineLayout layout);

// The format strings of the lines of the mechanism text: each reader reads
// its line with the string named here, and its layout below is made from
// the same string, so that what the checks look at is what is read.
inline constexpr std::string_view kReactionFormat = "(5(A8,A1),E10.3,F7.1,F10.1)";
inline constexpr std::string_view kTwoLineFormat = "(5(A8,A1),/,5(A8,A1),E10.3,F7.1,F10.1)";
inline constexpr std::string_view kVtFormat = "(A1,A8,36X,E10.3,F7.1,F10.1)";
inline constexpr std::string_view kFallOffFormat1 = "(A1,5X,E10.3,2X,F6.2,2X,F10.2)";
inline constexpr std::string_view kFallOffFormat2 = "(A1,5X,4(E10.3,2X),F6.2)";
inline constexpr std::string_view kSpecialFormat = "(A1,5X,E10.3,2X,F6.2,2X,F10.2)";
inline constexpr std::string_view kThirdBodiesFormat = "(16(A8,1X))";
inline constexpr std::string_view kEfficiencyFormat = "(9X,15(F8.3,1X))";
inline constexpr std::string_view kComplexCountFormat = "(I3)";
inline constexpr std::string_view kComplexFormat1 = "(3(A1,F4.1,1X,A8,1X,F3.0,1X),E10.3)";
inline constexpr std::string_view kComplexFormat2 = "(3(A1,F4.1,1X,A8,1X,F3.0,1X),2F5.1)";

// A layout taken from the format string that reads the line: `roles` names
// each data edit in order (the value's name for a number; "" for a name or
// mark read as text, and for a field of any edit whose columns the line's
// own checks look at, such as the element slots of a thermodynamic record;
// "-" for a one-column mark that holds no number, "+" for a sign column).
// Only the first record of the format is taken (up to its first slash).
// The columns no edit reads are not read; from column `card` (0: none) to
// 80 they are card columns.  Edits past column 80 are left out.  Made once
// per line kind (it lives as long as the program).
LineLayout from_format(std::string_view fields, std::string_view format, std::initializer_list<std::string_view> roles,
                       int card, bool digits_unread = false, int remark_from = 81);

// The same layout with the fields named in the messages from the roles: the
// number fields of each kind together, in the order of the first of them
// ("COEFFICIENTS IN COLUMNS 2-5, 21-24, 40-43, ORDERS IN 16-18, ..."; a
// trailing number of a role tells fields of one kind apart).
LineLayout layout_of(std::string_view format, std::initializer_list<std::string_view> roles, int card,
                     bool digits_unread = false, int remark_from = 81);

// The columns of data edit `k` (0-based, in the order of `format`) as the
// messages name them ("46-55"); with `count`, those of `count` edits from
// `k` on, listed ("1-8, 10-17, 19-26").
std::string edit_columns(std::string_view format, std::size_t k, std::size_t count = 1);
// The columns from the first of data edit `a` to the last of data edit `b`
// ("7-40").
std::string edit_span(std::string_view format, std::size_t a, std::size_t b);

// `line` as the layout reads it: its remark (layout::remark_column, from
// column remark_from on) blanked.  The checks below look at this.
std::string as_read(std::string_view line, const LineLayout& layout);

// Layouts of the lines of the mechanism text.
extern const LineLayout kReactionLine;   // reaction line, second line of the two-line form
extern const LineLayout kStickingLine;   // reaction line after STIC: b and E are set, not read
extern const LineLayout kVtLine;         // "$" line
extern const LineLayout kFallOffLine1;   // first "#" line
extern const LineLayout kFallOffLine2;   // second "#" line
extern const LineLayout kSpecialLine;    // "@" line
extern const LineLayout kEfficiencyLine; // line of efficiencies of the COLL block
extern const LineLayout kComplexLine1;   // first line of a reaction of the COMP block
extern const LineLayout kComplexLine2;   // second line of a reaction of the COMP block

// Where a number runs over the boundary of its field: the first column
// after the boundary (0 when every number stands in its field), the columns
// of what was written across it and how the fields read it.
struct NumberAcross {
  int column = 0;
  int first = 0, last = 0;  // columns of the characters across the boundary
  bool touching = false;    // two numbers, each whole, touch at the boundary
  std::string_view written;
  std::string reading;  // "B = -0.000E+00 FROM COLUMNS 56-62 AND E =  8.600E+00 FROM COLUMNS 63-72"
};

// The first number of `line` that runs over a boundary of its field.
// Across a boundary between two number fields the run of characters is
// refused when a piece is no number of its own, when the field on either
// side holds another number besides its piece, when the boundary cuts an
// exponent of other than two digits, or when the right piece carries on the
// digits of the left one (the two together are one number: "-0." and "86",
// "2.70" and "00" with a point in neither later piece).  Two whole numbers
// that touch at the boundary are refused as well ("-6.3" and "60021.0874"
// is b = -6.3600 moved right onto E = 21.0874: where one ends cannot be told
// from the line), unless the line itself marks the boundary: the left one
// ends in an exponent of two digits or the right one begins with a sign
// ("1.880E+38-6.3600"), which a move by a column would cut or carry across;
// or the right piece is zeros after a number with a point and without an
// exponent, which read the same on either side.  A digit or a point in a
// sign column is a number written across it.  Next to columns that are not
// read, a piece of a number there is refused (a sign or digits left of a
// field, digits, a point or an exponent right of it), and so is a left
// piece that ends in a point, an exponent letter or a sign.  Next to the card columns 73-80 a number that reaches
// column 72 is taken as complete unless it ends in a point, an exponent
// letter or a sign, its exponent is cut, or columns 73 on carry it on with a
// point or an exponent.  On a line whose layout says so, a digit anywhere in
// columns that are not read is refused too, also one standing apart from
// the number it belongs to ("1.756E+0 3": T* is read as 1.756).  Pieces
// of a number a blank apart at a boundary are refused as well: a number ending
// in an exponent of one digit, an exponent letter or a sign before blanks up
// to its field's end, with a digit or a point in the next field's first column
// ("9.000E+1 2": A 90 and b 20), or the next field's first column begins a
// piece with another after it ("-0.670 7  71.2995": E 771.2995); an exponent of
// three digits reaching the edge before a number that begins with its point a
// blank later ("3.870E+042 .7000"); a digit, a point or a minus sign in the
// last unread column before a field, a digit in the first unread column after
// a field holding a number ("0. 5"), and a digit in column 73 after a blank
// column 72 unless columns 73-80 are all written.
NumberAcross number_across(std::string_view line, const LineLayout& layout);

// Checks `line`; when a number runs over a boundary, writes the message
// (the boundary, the fields of the line, the line, what was written and how
// it would have been read) to `lunit` and returns false.
// `where` ("fort.4, line 8"), when given, opens the message.
bool numbers_in_their_fields(int lunit, std::string_view line, const LineLayout& layout, std::string_view where = {});

// A number written with a blank inside it, which the edits pass over or
// never see: a blank between characters of the number of one field
// ("1.00 E-03" is read as 1.00E-0 when its last digit stands beyond the
// field, "5  47.5177" as 547.5177), a minus sign standing alone in the
// columns that are not read before a field ("- 1.000": B is read as
// +1.000), or digits standing apart after a field in columns that are not
// read or in the card columns ("96.859 6": E is read as 96.859; a card
// number fills columns 73-80).  Column 0 when there is none.
struct BlankInside {
  int column = 0;           // the first column of the blank (or of the piece apart)
  int first = 0, last = 0;  // columns of what was written
  std::string written;
  std::string reading;  // "E = 5.475E+05 FROM COLUMNS 63-72"
};
BlankInside blank_inside(std::string_view line, const LineLayout& layout);

// Checks `line`; for a number with a blank inside it, writes the message
// (the columns, the fields of the line, the line, what was written and how
// it would have been read) to `lunit` and returns false.  Part of
// numbers_in_their_fields, after the boundaries; after it come the number
// after the fields and the blank fields (number_after_fields, blank_field),
// each with its message.
bool numbers_without_blanks(int lunit, std::string_view line, const LineLayout& layout, std::string_view where = {});

// A number standing after the last field of a line, in columns no field
// reads (a number in the card columns 73-80 that does not fill them is no
// card number, and no remark begins with a number), with the columns of
// that stretch.  Column 0 when there is none.
struct NumberAfter {
  int first = 0, last = 0;    // columns of the number
  int from = 0, to = 0;       // the stretch of columns it stands in
  bool card = false;          // the stretch is the card columns
  std::string written;
  std::string reading;  // "E =  2.619E+01 FROM COLUMNS 63-72, COLUMNS 76-78 NOT READ"
};
NumberAfter number_after_fields(std::string_view line, const LineLayout& layout);

// The first number field of `layout.written` that `line` leaves blank
// (nullptr when every one is written, and for a blank line, which its
// reader names).
const Stretch* blank_field(std::string_view line, const LineLayout& layout);

// For a line that its format cannot read: when the reason is a number cut
// at the edge of its field ("3.87E" | "4": every character across the
// boundary can stand in a number), writes the message of
// numbers_in_their_fields and returns true.  Other unreadable lines (a
// letter inside a number) are left to the reader's own message.
bool cut_number(int lunit, std::string_view line, const LineLayout& layout, std::string_view where = {});

// Checks every number field of `line`; for each non-zero number written
// without a decimal point, writes the message (the field, its columns and
// edit, the line, what was written, how it is read and what to write) to
// `lunit`.  False when there was one.
bool numbers_with_points(int lunit, std::string_view line, const LineLayout& layout, std::string_view where = {});

// The most lines of the mechanism text named as refused in one run (and of
// the configuration: refused_config.h); mechrefused.h names them.
inline constexpr int kMostRefusedLines = 50;

}  // namespace qelpre::mech
