#pragma once
// The lines of the configuration as the user wrote them, and its numbers as
// their fixed columns read them.
//
// The readers read comment-free copies of the inputs (fort.10 for fort.2),
// which the user never sees: a message names the line of the text the user
// wrote and the block it belongs to.  A number of an item line is read by
// the edit descriptor of its columns, which takes a number without a
// decimal point as hundredths (E10.2), a number without an exponent divided
// by ten (1PE14.6), and a number that runs past its columns or stands
// beside them as another number or as none.  One check for every block
// refuses each number that would be read as another value than the one
// written, naming the block, the line, the columns and both readings.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qelpre {

// ---- Lines of the copies -----------------------------------------------------

// remcom: the copy on `copy_unit` is made anew from the text on
// `source_unit`; each record written to it is line `line` of that text.
void copy_begins(int copy_unit, int source_unit);
void copy_holds(int copy_unit, int line);

// A line of a text the user wrote.
struct SourceLine {
  std::string file;  // e.g. fort.2
  int line = 0;      // from 1; 0: none
};
// The line that record `record` (from 1) of a copy was made from; for a
// unit that is no copy, that record of its own file.
SourceLine source_of_record(int unit, int record);
// The same for the record last read from `unit` (or the last record of
// the file after an end of file).
SourceLine source_of_last_read(int unit);

// ---- The block being read ----------------------------------------------------

// While it lives, the messages about a record of `unit` that cannot be read
// and about an end of the file name this block and the line of its heading
// (the record last read from `unit` when the reader is made).
class BlockBeingRead {
 public:
  BlockBeingRead(int unit, std::string_view block);
  ~BlockBeingRead();
  BlockBeingRead(const BlockBeingRead&) = delete;
  BlockBeingRead& operator=(const BlockBeingRead&) = delete;
};

// The messages of an end of file and of a record that cannot be read on
// `unit`: with a block being read on a copy, its name and the lines of the
// text the user wrote; otherwise the unit and its file.  One record each
// (written to `nfile6`, first column '0').
void write_end_of_file(int nfile6, int unit);
void write_unreadable(int nfile6, int unit);

// ---- Numbers in fixed columns -------------------------------------------------

// What an item line does with a number field.
enum class FieldUse {
  value,   // read and used; blank (0 or the item's default) unless a number stands beside the fields
  unused,  // read, not used: it must hold a number or nothing
  blank,   // read, not used by this kind of line: anything written there is refused
};

// The columns of one number of a line and the edit descriptor that reads
// it: Ew.d or Fw.d take a number without a decimal point with d implied
// decimals, 1PEw.d divides a number without an exponent by ten, Iw has
// neither.
struct NumberField {
  int first = 0, last = 0;  // columns, from 1
  int decimals = 0;         // d of the edit descriptor (0 for Iw)
  bool scaled = false;      // a 1P edit descriptor
  FieldUse use = FieldUse::value;
};

// Columns of a line that hold names (never a number).
struct TextColumns {
  int first = 0, last = 0;
};

// The layout of one kind of line: its name columns, its number fields, the
// last column that is read (columns after it up to column 80 are the card
// columns: a card number fills all of them) and the columns that no edit
// reads beside a name (a letter or a digit there is a name moved out of its
// columns, of which the name field reads only a part or nothing).
struct LineLayout {
  std::span<const TextColumns> text;
  std::span<const NumberField> numbers;
  int last_column = 80;
  std::span<const int> beside_names = {};
};

// The item lines of most blocks: a name in columns 1-8 and a value in
// columns 10-19 (E10.2), used unless `used` is false; with `second`, a
// second number in columns 34-43 (E10.2) that is used as it says.  Columns
// 73-80 hold card numbers.
LineLayout item_line(bool used, std::optional<FieldUse> second = std::nullopt);
// Whether a line read as an item line is an END line (or a comment line
// that a reader skips): its numbers are read but not used.
bool ends_or_skipped(std::string_view line);
// Whether a line ends its block: its first three characters are END in any
// case.  Nothing after them is read ("END OF CONDITIONS").
bool end_line(std::string_view line);

// What is wrong with the numbers of `line` as `layout` reads them, as one
// sentence naming the columns and what was written and read (e.g. "300 in
// columns 10-19 is read as 3.00: write 300."); nothing when every number
// is read as written.  In this order: a number in the name columns after
// the name, a field that holds no number, a decimal comma, a number that
// runs past its field, a blank value field while a number stands beside the
// fields, a number in a field that the line does not use, a number in
// columns that no field reads (but a card number filling columns 73-80 and
// the words of a remark, which begins with a word that is no number), a
// non-zero number without a decimal point in a field with implied decimals,
// a non-zero number without an exponent in a 1P field, and a letter or a
// digit in a column beside a name.  A zero is a zero however written.
std::optional<std::string> misread_number(std::string_view line, const LineLayout& layout);

// The column where the remark of `line` begins (the remark rule of
// layout.h, after the name columns and the first field), 0 when none.
// misread_number looks at the line without it.
int remark_of(std::string_view line, const LineLayout& layout);

// A misread number of the record just read from `unit` in `block`: the
// first line of the message ("ERROR - HEATTRANS block, line 23 of fort.2:
// "..."") and the second (the sentence of misread_number).  When nothing
// is misread, the remark of `line` is blanked: the reader reads the line as
// the layout does, without it.
struct Misread {
  std::string where;
  std::string fault;
};
std::optional<Misread> misread_in(int unit, std::string_view block, std::string& line, const LineLayout& layout);

}  // namespace qelpre
