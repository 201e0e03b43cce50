#pragma once
// The structure of the configuration: its blocks as keywords::kBlocks
// describes them, and the text outside them.

#include <span>
#include <string_view>

#include "qelpre/input/keywords.h"

namespace qelpre {

class ConfigWalk;  // walk.h

// Checks the block structure of the configuration before any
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
bool structure_is_read(ConfigWalk& config, int nfile6);
// The same against the block table `table` (its first block the option
// block): keywords::kBlocks for the configuration, a table of its own for
// a test that adds a block.
bool structure_is_read(ConfigWalk& config, int nfile6, std::span<const keywords::Block> table);

// Every block of the configuration has its reader in this run: a block
// whose option (keywords::Block::read_by) is not set is refused or named in
// the listing, as the block table says, at the line of its first heading.
// False, with the message, for the first block refused; `nopt` is the
// option vector.  The copy is rewound at the end.
bool every_block_is_read(ConfigWalk& config, int nfile6, const int* nopt);
bool every_block_is_read(ConfigWalk& config, int nfile6, const int* nopt, std::span<const keywords::Block> table);

// Where a line of the configuration stands, as the structure check and the
// description of the lines (linemap.h) take it, given the block still open
// (nullptr: none) and whether the OPTIONS heading has been met.
enum class ConfigPlace {
  before_options,   // before the OPTIONS heading: the option reader's (COMMENT lines there)
  options_heading,  // the OPTIONS heading: the option block opens
  end,              // the END line of the open block
  end_off_column,   // an END line of the open block written off column 1
  heading_inside,   // the heading of another block inside the open block
  blank_item,       // a blank line inside a block of items
  item,             // a line of the open block
  between,          // outside the blocks: a blank line, a COMMENT line or an END line
  heading,          // outside the blocks: the heading of a block, which opens
  stray,            // outside the blocks: text that begins no block
};
// The place of `line`; `block` is set to the block a heading opens.
ConfigPlace config_place(const keywords::Block* open, bool options, std::string_view line,
                         std::span<const keywords::Block> table, const keywords::Block*& block);

}  // namespace qelpre
