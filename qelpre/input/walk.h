#pragma once
// The configuration walked once into memory.
//
// remcom copies fort.2 without its comment lines onto the configuration
// unit (NUCONF); the copy is kept here as it is written, record by record,
// with the line of fort.2 each record was made from.  Every reader of the
// configuration takes its records from this walk (read_rec, config_read),
// and a message finds the line of fort.2 of a record here, never by
// reading a file again.  The walk also knows where every block heading of
// keywords::kBlocks stands, so that a reader finds the block of data set
// k without reading the file from its top again: qelpre's time grows with
// the length of fort.2, not with its square.
//
// A configuration unit that no copy was written to (a reader driven on a
// file of its own) is walked from its file when it is first read; the unit
// is then connected to that file, and a walk lives as long as that
// connection of the unit and its file unchanged (looked at at every rewind).

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/keywords.h"

namespace qelpre {

// One record of the walk.
struct WalkedRecord {
  std::string text;  // as the copy holds it (80 columns for the copy remcom writes)
  int line = 0;      // the line of the text the user wrote (fort.2), from 1
  // What that line held past the columns the copy takes (remcom), blanks
  // after it left out; empty for a line that ends within them.
  std::string beyond = {};
};

class ConfigWalk {
 public:
  std::string file;                   // the text the lines belong to ("fort.2")
  std::vector<WalkedRecord> records;  // the records of the copy, in order
  std::vector<long long> offsets;     // where each record begins in the copy's file
  bool copy = false;                  // made by remcom (false: walked from a file of its own)
  int cursor = 0;                     // records read since the last rewind
  long long connection = 0;           // the connection of the unit walked (diviva::fortio::connection)
  // The file as it was when walked (size and time of its last change; for
  // a copy, taken when first looked at after remcom): a file changed since
  // is walked anew.
  bool stamped = false;
  unsigned long long stamp_size = 0;
  long long stamp_time = 0;

  // Record `record` (from 1).
  const WalkedRecord& at(int record) const { return records[static_cast<std::size_t>(record - 1)]; }
  int size() const { return static_cast<int>(records.size()); }
  // The records of the walk that begin before byte `offset` of its file.
  int records_before(long long offset) const;
  // The records (from 1) whose line opens `block` (keywords::block_opened_by),
  // in order, wherever they stand.
  const std::vector<int>& headings_of(const keywords::Block& block) const;

 private:
  mutable std::vector<std::vector<int>> headings_;  // per block of kBlocks; built when first asked for
};

// The walk of configuration unit `unit` (NUCONF), or nullptr for any other
// unit (those are read through the record layer alone).
ConfigWalk* walk_of(int unit);

// remcom: the copy on `copy_unit` is made anew from the text on
// `source_unit`; each record written to it is `text`, made from line `line`
// of that text.
void copy_begins(int copy_unit, int source_unit);
// `beyond`: what the line held past the columns the copy takes.
void copy_holds(int copy_unit, int line, std::string_view text, std::string_view beyond = {});

// The record of the walk last read from `unit`: the walk's reading
// position, or, while another reader reads the unit through the record
// layer itself (the unit is not at its beginning), the record before the
// unit's own position.  0 before the first record.
int walk_last_read(const ConfigWalk& walk, int unit);

// Reading through the walk: one record with a single-record format, as
// diviva::fortio::read would read it from the file (IoStat::end after the
// last record; IoStat::error with last_error() for a record the format
// cannot read).
diviva::fortio::IoStat walk_read(ConfigWalk& walk, int unit, std::string_view format,
                                 std::initializer_list<diviva::fortio::InArg> items);

// One record of `unit` as diviva::fortio::read reads it (IoStat::error
// comes back to the caller): through the walk for a configuration unit.
diviva::fortio::IoStat config_get(int unit, std::string_view format,
                                  std::initializer_list<diviva::fortio::InArg> items);

// ---- The data texts -----------------------------------------------------------

// A data text (the thermodynamic data fort.9, the transport data fort.1,
// the engine model's fort.32 and fort.33, or the comment-free copy of one
// of them) walked once into memory: every record as it stands, with the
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

// Walks the text on `unit` from its first record to its end (the unit is
// rewound before and after).  Each record is kept as read_line gives it
// (no padding, no line end); its line is the line of the text the user
// wrote that the record was made from when the unit holds a copy
// (copy_begins/copy_holds), else the record's own number.  A record that
// cannot be read ends the walk (TextWalk::unreadable).
TextWalk walk_text(int unit);

// Reading position of the configuration copy as seen by the conditions step
// and the block readers it calls: the number of records read since the last
// config_rewind.  Every record the conditions step and its block readers
// read goes through config_read (single-record formats only), so that a
// search that would come back to a block already turned into a data set is
// recognised.
// Reads one record; an unreadable record ends the run (fatal), end of file
// comes back as IoStat::end.
diviva::fortio::IoStat config_read(int unit, std::string_view format,
                                   std::initializer_list<diviva::fortio::InArg> items = {});
// From the top of the configuration copy, the first line after record
// `after` that opens the block named `block` in keywords::kBlocks (its
// heading, as keywords::block_opened_by recognises it): true with the
// reading position right after it, false at the end of the file.
bool config_find(int unit, std::string_view block, int after = 0);
// The record last read from the configuration copy, as written (without its
// trailing blanks); the reading position stays where it was.
std::string config_last_line(int unit);
// The line of the configuration fort.2 that record `record` of its copy
// (a record number as config_position gives it) was copied from: the copy
// leaves out the comment lines, so that the two count differently after the
// first of them.  Without the configuration open (a reader run on a copy
// alone) the record number itself.  config_source_name() names the file
// these lines belong to.
int config_source_line(int record);
std::string config_source_name();
// The configuration unit back to its first record (the walk and the unit
// itself), or the walk one record back.
void config_rewind(int unit);
void config_backspace(int unit);
// The records read from the configuration unit last rewound.
int config_position();

}  // namespace qelpre
