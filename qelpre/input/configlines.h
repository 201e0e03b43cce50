#pragma once
// The records of the configuration's walk and the lines of the text the
// user wrote: which line a record was made from, the block being read, and
// the messages about a record that cannot be read, the end of the file and
// a misread number, each naming the block and the line.
//
// The readers read comment-free copies of the inputs (fort.10 for fort.2),
// which the user never sees: a message names the line of the text the user
// wrote and the block it belongs to.  What a line's numbers are, and what
// is wrong with them, fields.h says from the columns alone; this file puts
// the line's place in front of it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qelpre/input/fields.h"
#include "qelpre/input/walk.h"

namespace qelpre {

// The line that record `record` (from 1) of the configuration was made
// from (line 0 outside its records).
SourceLine source_of_record(const ConfigWalk& config, int record);
// The same for the record last read from the configuration.
SourceLine source_of_last_read(const ConfigWalk& config);

// While it lives, the messages about a record of `config` that cannot be
// read and about its end name this block and the line of its heading (the
// record last read when the reader is made): the walk carries the blocks
// being read (ConfigWalk::open_blocks), and the messages take them from
// the walk they are given.
class BlockBeingRead {
 public:
  BlockBeingRead(ConfigWalk& config, std::string_view block);
  ~BlockBeingRead();
  BlockBeingRead(const BlockBeingRead&) = delete;
  BlockBeingRead& operator=(const BlockBeingRead&) = delete;

 private:
  ConfigWalk& config_;
};

// The messages of an end of file and of a record that cannot be read in
// the configuration: with a block being read or on a copy, the block's name
// and the lines of the text the user wrote; otherwise the unit and its
// file.  One record each (written to `nfile6`, first column '0').
void write_end_of_file(int nfile6, const ConfigWalk& config);
void write_unreadable(int nfile6, const ConfigWalk& config);

// A misread number of the record just read from the configuration in
// `block` (misread_number of fields.h): the two lines of its message.  When
// nothing is misread, `line` is left as the layout reads it
// (misread_or_read: its remark blanked).
std::optional<Misread> misread_in(const ConfigWalk& config, std::string_view block, std::string& line, const LineLayout& layout);

// The same for the checks that every line of a kind gets whatever its key
// (misread_whatever_the_key of fields.h), for the record just read from
// the configuration in `block`.
std::optional<Misread> misread_whatever_the_key_in(const ConfigWalk& config, std::string_view block, std::string_view line,
                                                   std::span<const LineLayout> kinds);

}  // namespace qelpre
