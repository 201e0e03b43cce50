#pragma once
// Names stay in their columns.  The lists of species names (QUAS, ZERO and
// the terms of PART in the configuration, the lines of third bodies of the
// COLL block) read each name with an A edit from fixed columns and never
// look at the columns between the name fields.  A name written a column off
// its field is then read as another name ("HO2" one column left of columns
// 10-17 is read as O2), and a mark written right after a name ("HCO+") is
// cut off it.  One rule for all of them lives here; each reader keeps its
// own message.

#include <string_view>

namespace qelpre::names {

// The name fields of a kind of line: `count` fields of `width` columns, the
// first from column `first`, one every `step` columns, and the marks that
// may stand in the columns next to a field.
struct NameLayout {
  int first;               // first column of the first name field
  int width;               // columns of a name field
  int step;                // columns from one name field to the next
  int count;               // name fields of a line
  std::string_view marks;  // separators that are no part of a name (",/")
};

// The fields of `format`, every one a name of one width and one every so
// many columns, as far as they lie inside the columns `line_format` (the
// format the whole line is read with) reads; with the marks `marks`.
NameLayout name_fields_of(std::string_view format, std::string_view line_format, std::string_view marks);

// The name fields of each list, made from the format string its reader
// reads the line with, so that a change of the format moves the columns
// the rule looks at; only the marks are written here.  Each is made when
// first asked for and lives as long as the program.  Those of the
// configuration's line kinds (species_list, species_block, reaction_terms)
// are made by the kinds themselves (linekind.h).
//
// Lines of third bodies (COLL): the fields mech::kThirdBodiesFormat
// ("(16(A8,1X))") reads inside the columns the line is read from
// (keywords::kLine): names in columns 1-8, 10-17, ..., 73-80.
const NameLayout& third_bodies();

// A column next to a name field that holds part of a name.
struct OffName {
  int column = 0;  // 0: every name stands in its field
  char written = ' ';
};

// The first column next to a name field (the column before it or after it)
// that is part of a name moved off its field.  There a blank, one of the
// layout's marks, or another mark that does not touch a name on its left
// (the column before it blank, or no column of a name field) is no part of
// a name; a letter or a digit is, and so is any other mark right after the
// last character of a name.
OffName name_off_its_field(std::string_view line, const NameLayout& layout);

// A name field holding two names a blank apart ("AR    H2"), which the
// field reads as one name.
struct TwoNames {
  int first = 0, last = 0;  // the field's columns; 0: none
  std::string_view names;   // from the first to the last character written
};
TwoNames two_names_in_a_field(std::string_view line, const NameLayout& layout);

// The first column from `first` to `last` (1-based, inclusive, within the
// line) holding a byte that is no character of a name: a control character
// (a tab among them) or a byte of a character beyond ASCII.  0: none.
int foreign_byte(std::string_view line, int first, int last);

}  // namespace qelpre::names
