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

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/records.h"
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

// ---- Reading the configuration's records ----------------------------------

// Those messages for the configuration, then the end as fatal(); for a
// comment-free copy the messages name the block being read and the line
// the user wrote instead (write_end_of_file, write_unreadable).
[[noreturn]] void fatal_end_of_file(const ConfigWalk& config);
[[noreturn]] void fatal_unreadable(const ConfigWalk& config);

// Reads the next record of the configuration from its walk.  A record that
// cannot be read with its edit descriptors ends the run through fatal()
// with the layer's message; the result is IoStat::ok or IoStat::end.
diviva::fortio::IoStat read_rec(ConfigWalk& config, std::string_view format,
                                std::initializer_list<diviva::fortio::InArg> items = {});
// The same for a reader that has no end-of-file branch: an end of file ends
// the run through fatal() as well.
void read_req(ConfigWalk& config, std::string_view format, std::initializer_list<diviva::fortio::InArg> items = {});

// True when the record just read from the configuration holds a name or a number after
// column `last`, which a layout of `last` columns does not read: an item
// begins there by the remark rule of the lines of items
// (layout::item_after: a letter or a digit after blanks and the separators
// , and /; a remark, such as one that begins with !, is no item).  `line` is
// then the record without its trailing blanks.  The reading position stays
// where it was.
bool text_beyond(const ConfigWalk& config, std::size_t last, std::string& line);

// Reads one record of the configuration; an unreadable record ends the run
// (fatal), end of file comes back as IoStat::end.
diviva::fortio::IoStat config_read(ConfigWalk& config, std::string_view format,
                                   std::initializer_list<diviva::fortio::InArg> items = {});

}  // namespace qelpre
