#pragma once
// The order of the mechanism text, checked before a line of it is read.
//
// The text as its readers take it: lines before the heading (a title,
// copied to the listing), the heading, the reactions up to END (or 000),
// then the efficiency block (COLL ... END) and the complex reactions (COMP,
// their count, two lines each), each at most once.  A line that none of
// them reads would be dropped without a word (a reaction after the end, or
// in a second mechanism block), a blank line among the reactions is no
// reaction, and a tab or a byte that is no character of a name makes the
// line another one than the one shown: each is refused, naming the line,
// before a reaction is read.

#include <string>
#include <string_view>
#include <vector>

namespace qelpre {

class MechanismWalk;  // mechwalk.h
struct ComplexBlock;  // mechwalk.h

// Checks the order of the mechanism text; false, with the message written
// to `lunit`, when a line is refused.
bool mechanism_in_order(const MechanismWalk& text, int lunit);

// The COMP block of `text`: its first COMP heading and the line after it,
// the count, read with its line kind (mech::complex_count).  The count line
// is read once, here: the order check refuses a count not read as written
// at the line, and the complex-reaction step (gencre) and the naming of
// later refused lines take the count and the state of its line from here.
const ComplexBlock& complex_block(const MechanismWalk& text);

// Where a record of the mechanism text stands, as the order check takes it
// before the mechanism step reads a reaction: its block ("MECHANISM",
// "COLL", "COMP"; "-" outside them) and what it is there ("heading", "end",
// "item", "blank", "stray"; "title" for the lines before the heading and
// for those the check did not reach in a text it refuses).
struct MechanismPlace {
  std::string_view block;
  std::string_view role;
};
// The records of the mechanism text (in `records`, as the check reads
// them) and where each stands; nothing is written.
std::vector<MechanismPlace> mechanism_order(const MechanismWalk& text, std::vector<std::string>& records);

}  // namespace qelpre
