#pragma once
// Text of the configuration outside its blocks.

namespace qelpre {

// From the OPTIONS heading on, every line of the configuration copy on
// `unit` that stands outside the blocks must be blank, a COMMENT line or the
// heading of a block (a block runs from its heading to a line beginning
// END).  Any other line would not be read at all: a heading moved off
// column 1 ("  MIXP") leaves its block out of the run.  False, with the
// message written to `nfile6`, for the first such line.  The copy is
// rewound at the end.
bool text_outside_blocks_is_read(int unit, int nfile6);

}  // namespace qelpre
