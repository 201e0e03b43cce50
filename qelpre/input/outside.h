#pragma once
// The structure of the configuration: its blocks as keywords::kBlocks
// describes them, and the text outside them.

#include <span>

#include "qelpre/input/keywords.h"

namespace qelpre {

// Checks the block structure of the configuration copy on `unit` before any
// reader takes a value from it; false, with the message written to
// `nfile6`, for the first fault:
// - from the OPTIONS heading on, a line outside the blocks that is not
//   blank, a COMMENT line or the heading of a block in keywords::kBlocks
//   (a heading moved off column 1, "  MIXP", would leave its block out of
//   the run), the message saying how a comment is written;
// - a second block of a kind that the configuration takes once, naming the
//   lines of both headings;
// - blocks of an ordered group out of their order (Limiting values before
//   Parametrization), saying the order the blocks need;
// - a blank line inside a block of items, and an END line moved off
//   column 1, naming the line;
// - the heading of a block inside another block (before its END line): the
//   block it stands in has no END line, for every block of kBlocks.
// A block runs from its heading to a line beginning END.  The copy is
// rewound at the end.
bool structure_is_read(int unit, int nfile6);
// The same against the block table `table` (its first block the option
// block): keywords::kBlocks for the configuration, a table of its own for
// a test that adds a block.
bool structure_is_read(int unit, int nfile6, std::span<const keywords::Block> table);

}  // namespace qelpre
