#pragma once
// The mechanism text walked once into memory.
//
// remcom copies fort.4 without its comment lines onto the mechanism unit
// (NUMECH) and hands back the copy as it wrote it; this object is made of
// it, every record with the line of fort.4 it was made from.  The mechanism, COLL
// and COMP steps take their lines from it one after the other, step back
// over a line that belongs to the next reader, and name a line in a
// message from it: no step reads the copy's file again, so qelpre's time
// grows with the length of the mechanism, not with its square.
//
// A COLL block that stands in the configuration is read through the same
// object, made from the configuration's walk (walk.h).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qelpre/input/fields.h"
#include "qelpre/input/walk.h"

namespace qelpre {

// The complex-reaction block (COMP) of a mechanism text: its heading and
// its count line, as complex_block (mechorder.h) reads them, once.
struct ComplexBlock {
  int heading = 0;         // the record of the first COMP heading (from 1); 0: the text has none
  int count_record = 0;    // the record of its count line; 0: the heading is the last record
  std::string fault;       // why the count line is not read as written (mech::complex_count_fault); empty if it is
  bool read = false;       // the count line is read by its kind (the count in `count`)
  std::string unreadable;  // without `read`: what its kind says of the line (may be empty)
  int count = 0;           // the count as written (a negative count is named by the complex-reaction step)
};

class MechanismWalk {
 public:
  MechanismWalk() = default;
  // The records of `text`, each as the readers take a line of the
  // mechanism: its first 80 columns, blank padded.
  explicit MechanismWalk(const TextWalk& text);
  // The text on `unit`, a file of its own, read once.
  static MechanismWalk of_unit(int unit);
  // The configuration as its walk holds it, at the walk's reading position.
  static MechanismWalk of_config(const ConfigWalk& config);

  // The next line; false after the last (the position stays there).
  bool next(std::string& line);
  // One line back (the last line read is read again next).
  void back() {
    if (cursor_ > 0) --cursor_;
  }
  void rewind() { cursor_ = 0; }
  // The lines read since the last rewind (the record last read, from 1).
  int read() const { return cursor_; }
  int size() const { return static_cast<int>(lines_.size()); }
  // Record `record` (from 1), 80 columns.
  const std::string& at(int record) const { return lines_[static_cast<std::size_t>(record - 1)]; }
  const std::vector<std::string>& lines() const { return lines_; }

  // The line of the text the user wrote that record `record` was made from
  // (line 0 outside the records).
  SourceLine source(int record) const;
  // The same for the record last read (the last record after the end).
  SourceLine last() const { return source(cursor_ > size() ? size() : cursor_); }
  // "fort.4, line 40" for the record last read.
  std::string where() const;
  const std::string& file() const { return file_; }
  // What the line of the record last read held past column 80 (blanks
  // after it left out): nothing of it is read.
  const std::string& beyond_last() const;

  // The record that the record layer could not read (0: none), and the
  // sentence that names it (TextWalk::unread_text).
  int unreadable() const { return unreadable_; }
  const std::string& unread_text() const { return unread_text_; }

  // The COMP block of the text once it has been read (complex_block,
  // mechorder.h), kept with the text that its count line stands in.
  const std::optional<ComplexBlock>& complex_block() const { return complex_; }
  void keep(ComplexBlock block) const { complex_ = std::move(block); }

 private:
  std::string file_;
  std::vector<std::string> lines_;
  std::vector<int> numbers_;  // the line of the text the user wrote of every record
  std::vector<std::string> beyond_;  // what each line held past column 80
  int cursor_ = 0;
  int unreadable_ = 0;
  std::string unread_text_;
  mutable std::optional<ComplexBlock> complex_;
};

}  // namespace qelpre
