#pragma once
// The kinds of line of the mechanism text (fort.4), each one line kind
// (linekind.h) made from the format string that reads it.
//
// A kind takes its fields from its format (the record layer places them,
// diviva::fortio::field_places) with the role of each ("NAME 1",
// "SEPARATOR 1", "A", "T*", ...), and its layout for the number rule of
// numcols.h from the same format.  It reads a line once with that format,
// checks it (nothing written in a field that the reader does not state,
// the number rule, the decimal points, finite numbers) and hands the reader
// the values of the fields it stated by their roles; a line that the format
// cannot read is refused naming the field, its columns, what is written
// there and why it is no number.  The readers (inimin, gencef, gencre, the
// order check, and the naming of later refused lines) hold no format and no
// column of their own, and the description of every line of the text
// (linemap.h) and the helper tests/qelpre_kinds name the kinds by these
// objects (all_kinds()).

#include <span>
#include <string>
#include <string_view>

#include "qelpre/input/linekind.h"

namespace qelpre::mech {

// The kinds of the mechanism text (each made when first asked for, living
// as long as the program):
// - reaction: a reaction line, and the second line of the two-line form
//   (species fields NAME 1-5 with SEPARATOR 1-5 after each, A, B, E);
// - sticking: the reaction line after STIC (A only is needed);
// - two_line_first: the first line of the two-line form, the first record
//   of its format (the species fields and separators);
// - vt, fall_off_1, fall_off_2, special: the "$", the two "#" and the "@"
//   lines (MARK, then their numbers; the "$" line a NAME, and X1, X2 and
//   its third number as A, B and E, whose columns they take);
// - third_bodies, efficiencies: the two lines of an entry of the COLL
//   block (SYMBOL, NAME 1-15; EFFICIENCY 1-15);
// - complex_count, complex_1, complex_2: the count of the COMP block and
//   the two lines of a complex reaction.
const LineKind& reaction();
const LineKind& sticking();
const LineKind& two_line_first();
const LineKind& vt();
const LineKind& fall_off_1();
const LineKind& fall_off_2();
const LineKind& special();
const LineKind& third_bodies();
const LineKind& efficiencies();
const LineKind& complex_count();
const LineKind& complex_1();
const LineKind& complex_2();
// Why the count line of the COMP block is not read as written: a blank
// inside the count ("1 1" is 11), or text after its three columns (a count
// one column right, "   2", leaves columns 1-3 blank and reads 0).  Empty
// when it is.
std::string complex_count_fault(std::string_view line);

// Every kind of the mechanism text, in the order of the text.
std::span<const LineKind* const> all_kinds();

}  // namespace qelpre::mech
