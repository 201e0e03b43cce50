#pragma once
// How a line of an input file is laid out, and the rules that every reader
// of fixed columns shares.
//
// A line kind is described once: its fields (columns and edit) are taken
// from the format string that reads the line, by the record layer
// (diviva::fortio::field_places), and the description says what may stand
// in the columns no field reads (nothing, a card number, a remark).  The
// reader reads its values with that format, from the line as the
// description leaves it (the remark blanked), and the checks are made from
// the same description:
//
// - the number rule (mech::number_across and mech::blank_inside in
//   numcols.h): a number stays whole in its field, written without blanks;
// - the remark rule (remark_column here): where a remark begins, and that
//   nothing after its beginning is read.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qelpre::layout {

// The columns of a field (1-based, inclusive); `read` fields give the line
// its values.
struct Columns {
  int first = 0, last = 0;
  bool read = true;
};

// The column where the remark of `line` begins, 0 when it has none.  A
// remark begins at column `from` or later and runs to the end of the line,
// over any field after its beginning (that field is blank; a field is never
// read out of a remark): it begins with "!" wherever it stands (but between
// a digit or point and a digit, "1.0!325": a slip for the 1 on the same key,
// which the number rule then refuses in its field), or outside
// the fields with a word that is no number after a blank column ("per
// cent"), or with a character that no number holds touching the end of a
// field's number ("1.669328E+03[K]").  A word that can end a number (an
// exponent "E+03", a sign) begins no remark.  This is the one remark rule
// of every line kind.
int remark_column(std::string_view line, std::span<const Columns> fields, int from);

// On a line of names or items (species lists, option lines), where a word
// is an item and no remark: the column (from 1) where an item begins after
// column `last`, 0 when none does.  The separators "," and "/" and blanks
// there are no item; the first other character begins an item when it is a
// letter or a digit, and a remark otherwise ("!" above all).  This is the
// remark rule of the lines whose words are items.
int item_after(std::string_view line, std::size_t last);

// `line` with the columns from `column` on blanked (no change for 0).
std::string without_remark(std::string_view line, int column);

// The number fields of a line kind, taken from the format string that
// reads it: one Columns per data edit of its first record (text edits
// included, as the caller's `numbers` say which items are numbers).
struct Field {
  int first = 0, last = 0;
  std::string edit;  // "E10.3", "F7.1", "A8", "1PE14.6"
};
std::vector<Field> fields_of(std::string_view format);

}  // namespace qelpre::layout
