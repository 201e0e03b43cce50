#pragma once
// The comment-free copies of the input texts (fort.2, fort.4, fort.9, and
// fort.1 line by line): the copy's record, the lines it leaves out, and the
// notes on bytes of a text written on another system.  Part of the reading
// layer: it includes none of the steps that read the copies.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "qelpre/input/walk.h"

namespace qelpre {

// Copies the input unit to the output unit without the lines that begin
// with "****" or "----"; every copied line is 80 characters long.  The output
// unit is rewound at the end of the input.  A line that cannot be read ends
// the run with its message.  The copy comes back as it was written, every
// record with the line of the input it was made from and what that line
// held past the copy's columns: the input is read once, and no reader
// reads the copy's file.
TextWalk remcom(int nfile6, int nuin, int nuout);

// One line of an input text as its copy takes it: the twenty words of four
// columns of the copy's record in `rec`; false for a comment line, which
// the copy leaves out.  With `tabs_as_blanks` a tab is read as a blank.
bool copy_words(std::string_view line, bool tabs_as_blanks, std::array<std::string, 20>& rec);

// A configuration held in memory (the front end's Config text) walked as
// remcom walks fort.2: the records of its copy, comment lines left out,
// each with its line (lines end at a line feed).  ConfigWalk::of_copy makes
// the readers' walk of it, so that the front end sees the blocks, the
// comments and the names that qelpre sees.
TextWalk walk_configuration_text(std::string_view text, std::string file = "fort.2");

// Bytes of a text written on another system that the readers take as they
// are (as a Fortran runtime reads them): carriage returns inside a line
// (a text whose lines end in carriage returns alone is one line here), tabs
// that an editor wrote for blanks (the fixed columns count a tab as one
// character) and text after the columns a layout reads.  The readers then
// meet a heading, a name or a number they do not know, or lose the text
// without a word; a note on the listing names the cause, once per file.
class ForeignText {
 public:
  // Carriage returns.  (The byte-order mark of a UTF-8 text is skipped when
  // the first line is read: fortio::skip_byte_order_mark.)
  void look_at(int nfile6, int unit, int line_no, const std::string& line);
  // Tabs within the first `columns` characters.
  void look_for_tab(int nfile6, int unit, int line_no, const std::string& line, std::size_t columns);
  // Text after column `columns`, which is not read.
  void look_for_long(int nfile6, int unit, int line_no, const std::string& line, std::size_t columns);

 private:
  bool return_told_ = false, tab_told_ = false, long_told_ = false;
};

}  // namespace qelpre
