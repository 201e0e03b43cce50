#pragma once
// The input texts walked once into memory.
//
// remcom copies fort.2, fort.4 and fort.9 without their comment lines onto
// the units of their copies and keeps each copy as it writes it (TextWalk),
// record by record, with the line of the text the user wrote that each
// record was made from: no reader reads a copy's file again.  The
// configuration's copy is handed to its readers as one object
// (ConfigWalk): every reader of the configuration takes its records from
// it (read_rec, config_get, config_read), and a message finds the line of
// fort.2 of a record there.  The walk also knows where every block heading
// of keywords::kBlocks stands, so that a reader finds the block of data set
// k without reading the configuration from its top again: qelpre's time
// grows with the length of fort.2, not with its square.
//
// A reader driven on a configuration file of its own (no copy) takes it
// through a walk made of that file, read once (ConfigWalk::of_file).

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/records.h"

namespace qelpre {

// One record of a walk.
struct WalkedRecord {
  std::string text;  // as the copy holds it (80 columns for the copy remcom writes)
  int line = 0;      // the line of the text the user wrote, from 1
  // What that line held past the columns the copy takes (remcom), as it
  // stood; empty for a line that ends within them.
  std::string beyond = {};
};

// ---- The texts walked -----------------------------------------------------------

// An input text (the comment-free copy of fort.2, fort.4 or fort.9 as
// remcom writes it, the transport data fort.1, the engine model's fort.32
// and fort.33) walked once into memory: every record as it stands, with the
// line of the text the user wrote that it was made from.  A reader takes
// its lines from the walk and reads them with its line kinds
// (read_string); a message names the line from the walk, never by reading
// a file again.
struct TextWalk {
  std::string file;                   // the text the user wrote ("fort.9")
  std::vector<WalkedRecord> records;  // in order; record n at records[n - 1]

  // The record (from 1) that the record layer could not read (a line
  // longer than it takes, a file that cannot be read on), where the walk
  // ends; 0 when it read every record.  A reader refuses such a text
  // (unread_text) rather than read it up to that record alone.
  int unreadable = 0;
  int unreadable_line = 0;  // the line of the text the user wrote it stands in
  std::string why;          // what the record layer said

  const WalkedRecord& at(int record) const { return records[static_cast<std::size_t>(record - 1)]; }
  int size() const { return static_cast<int>(records.size()); }
  // Where record `record` (from 1) was written: "fort.9, line 17".
  std::string where(int record) const;
  // The sentence for an unreadable record: "fort.1, line 4 cannot be read
  // (...): no line from there on is read".
  std::string unread_text() const;
};

// Walks the file on `unit` from its first record to its end (the unit is
// rewound before and after), a text read for itself (fort.1, fort.32,
// fort.33; the copies are walked by remcom as it writes them).  Each record
// is kept as read_line gives it (no padding, no line end); its line is its
// own number.  A record that cannot be read ends the walk
// (TextWalk::unreadable).
TextWalk walk_text(int unit);

// The walk with each tab read as the one blank it stands for: in every
// input a tab counts as one column and is read as a blank there (the copy
// of fort.2 and fort.9 reads it so as it is made; the readers of fort.1,
// fort.32 and fort.33 read their walks through this).  The notes on tabs
// (ForeignText of copy.h) look at the walk as given.
TextWalk tabs_as_blanks(const TextWalk& given);

// ---- The configuration ----------------------------------------------------------

// The configuration walked once: the object every reader of fort.2 takes
// its records from, with its reading position.
class ConfigWalk {
 public:
  ConfigWalk() = default;
  // The comment-free copy of the configuration as remcom made it (written
  // to `unit`).
  static ConfigWalk of_copy(const TextWalk& copy, int unit = NUCONF);
  // A configuration file of its own on `unit` (no copy), read once: each
  // record stands for its own line, and the messages of an end of file and
  // of an unreadable record name the unit and its file.
  static ConfigWalk of_file(int unit);

  std::string file;                   // the text the lines belong to ("fort.2")
  std::vector<WalkedRecord> records;  // the records, in order
  bool copy = false;                  // made by remcom (false: a file of its own)
  int unit = 0;                       // the unit it was written to or read from
  int cursor = 0;                     // records read since the last rewind
  // The blocks being read (BlockBeingRead of configlines.h), innermost last: the
  // messages of an end of file and of a record that cannot be read name
  // the innermost one and the line of its heading.
  struct OpenBlock {
    std::string block;
    int heading = 0;  // the record of its heading (the record last read when it opened)
  };
  std::vector<OpenBlock> open_blocks;

  // Record `record` (from 1).
  const WalkedRecord& at(int record) const { return records[static_cast<std::size_t>(record - 1)]; }
  int size() const { return static_cast<int>(records.size()); }
  // The records (from 1) whose line opens `block` (keywords::block_opened_by),
  // in order, wherever they stand.
  const std::vector<int>& headings_of(const keywords::Block& block) const;

 private:
  mutable std::vector<std::vector<int>> headings_;  // per block of kBlocks; built when first asked for
};

// Reading through the walk: one record with a single-record format, as
// diviva::fortio::read would read it from the file (IoStat::end after the
// last record; IoStat::error with last_error() for a record the format
// cannot read).
diviva::fortio::IoStat walk_read(ConfigWalk& walk, std::string_view format,
                                 std::initializer_list<diviva::fortio::InArg> items);

// One record of the configuration as diviva::fortio::read reads it
// (IoStat::error comes back to the caller).
diviva::fortio::IoStat config_get(ConfigWalk& config, std::string_view format,
                                  std::initializer_list<diviva::fortio::InArg> items);

// From the top of the configuration copy, the first line after record
// `after` that opens the block named `block` in keywords::kBlocks (its
// heading, as keywords::block_opened_by recognises it): true with the
// reading position right after it, false at the end of the file.
bool config_find(ConfigWalk& config, std::string_view block, int after = 0);
// The record last read from the configuration copy, as written (without its
// trailing blanks); the reading position stays where it was.
std::string config_last_line(const ConfigWalk& config);
// The line of the configuration fort.2 that record `record` of its copy
// (a record number as config_position gives it) was copied from: the copy
// leaves out the comment lines, so that the two count differently after the
// first of them.  Outside the records, the record number itself.
// config_source_name names the file these lines belong to.
int config_source_line(const ConfigWalk& config, int record);
std::string config_source_name(const ConfigWalk& config);
// The configuration back to its first record, or one record back.
void config_rewind(ConfigWalk& config);
void config_backspace(ConfigWalk& config);
// The reading position of the configuration: the records read since the
// last config_rewind (the record last read, from 1).  Every record the
// readers read goes through the walk, so that a search that would come
// back to a block already turned into a data set is recognised.
int config_position(const ConfigWalk& config);

}  // namespace qelpre
