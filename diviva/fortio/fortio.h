#pragma once
// Formatted records, list-directed records and unit-addressed files.
//
// Every file and listing of the batch programs is written and read through
// this layer with edit-descriptor strings interpreted at run time, exactly as
// a standard Fortran runtime would lay them out:
//
//   fortio::write(6, "(' ',I3,':',1X,A8,1PE9.2)", {k, name, x});
//   IoStat st = fortio::read(3, "(2I5,E10.2)", {n, m, t});
//   if (st == IoStat::end) ...           // the END= branch
//   if (st == IoStat::error) ...         // the ERR= branch
//
// A format of "*" means list-directed.  Unit 6 is standard output, unit 5 and
// `star` standard input (a write to `star` goes to standard output), unit 0
// standard error; any other unit not opened by name is the file "fort.N" in
// the working directory, opened on first use (reading a missing one meets end
// of file).  Output to units 6 and `star` is buffered when standard output is
// a file: it is flushed before standard input is read, by flush(6) or
// flush_all(), by stop() and at normal program end; to a pipe, a socket or a
// terminal every record goes out when it is written (what standard output
// is, is looked at with the first record after a flush of unit 6).  File units are flushed by flush(), close(), stop(), at normal
// program end, and before another unit reads the same file.
//
// Items: integers, double and single-precision reals, logicals, text, and
// contiguous arrays of those (std::vector, std::span, std::array, Array1 via
// .span()).  Text output items are written as they are (pad them to the
// declared length where the record layout depends on it).  Text input items
// are std::string objects whose current size is the declared length
// (CHARACTER*n); an empty string takes the whole field (Aw) or the rest of
// the record (A).

#include <cstdint>
#include <initializer_list>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace diviva::fortio {

// Result of an I/O statement: ok, end of file (END=) or error (ERR=).
enum class IoStat { ok = 0, end = -1, error = 1 };

// The unit number that stands for `*`.
inline constexpr int star = -1;

class OutArg {
 public:
  enum class Kind : std::uint8_t { integer, real, single, logical, text, integers, reals, singles, logicals, texts };

  OutArg(int v) : kind_(Kind::integer), i_(v) {}
  OutArg(long v) : kind_(Kind::integer), i_(v) {}
  OutArg(long long v) : kind_(Kind::integer), i_(v) {}
  OutArg(unsigned v) : kind_(Kind::integer), i_(static_cast<long long>(v)) {}
  OutArg(unsigned long v) : kind_(Kind::integer), i_(static_cast<long long>(v)) {}
  OutArg(unsigned long long v) : kind_(Kind::integer), i_(static_cast<long long>(v)) {}
  OutArg(double v) : kind_(Kind::real), d_(v) {}
  OutArg(float v) : kind_(Kind::single), f_(v) {}
  OutArg(bool v) : kind_(Kind::logical), b_(v) {}
  OutArg(const char* s) : kind_(Kind::text), s_(s) {}
  OutArg(std::string_view s) : kind_(Kind::text), s_(s) {}
  OutArg(const std::string& s) : kind_(Kind::text), s_(s) {}
  OutArg(std::span<const int> a) : kind_(Kind::integers), p_(a.data()), n_(a.size()) {}
  OutArg(std::span<const double> a) : kind_(Kind::reals), p_(a.data()), n_(a.size()) {}
  OutArg(std::span<const float> a) : kind_(Kind::singles), p_(a.data()), n_(a.size()) {}
  OutArg(std::span<const bool> a) : kind_(Kind::logicals), p_(a.data()), n_(a.size()) {}
  OutArg(std::span<const std::string> a) : kind_(Kind::texts), p_(a.data()), n_(a.size()) {}
  // Any other contiguous container of int, double, float or std::string.
  template <class R>
    requires std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
             (std::is_same_v<std::ranges::range_value_t<R>, int> ||
              std::is_same_v<std::ranges::range_value_t<R>, double> ||
              std::is_same_v<std::ranges::range_value_t<R>, float> ||
              std::is_same_v<std::ranges::range_value_t<R>, std::string>) &&
             (!std::is_convertible_v<const R&, std::string_view>)
  OutArg(const R& r)
      : OutArg(std::span<const std::ranges::range_value_t<R>>(std::ranges::data(r), std::ranges::size(r))) {}

  Kind kind() const { return kind_; }
  long long integer() const { return i_; }
  double real() const { return d_; }
  float single() const { return f_; }
  bool logical() const { return b_; }
  std::string_view text() const { return s_; }
  const void* data() const { return p_; }
  std::size_t count() const { return n_; }

 private:
  Kind kind_;
  long long i_ = 0;
  double d_ = 0;
  float f_ = 0;
  bool b_ = false;
  std::string_view s_;
  const void* p_ = nullptr;
  std::size_t n_ = 0;
};

class InArg {
 public:
  enum class Kind : std::uint8_t { integer, real, single, logical, text, integers, reals, singles, logicals, texts };

  InArg(int& v) : kind_(Kind::integer), p_(&v), n_(1) {}
  InArg(double& v) : kind_(Kind::real), p_(&v), n_(1) {}
  InArg(float& v) : kind_(Kind::single), p_(&v), n_(1) {}
  InArg(bool& v) : kind_(Kind::logical), p_(&v), n_(1) {}
  InArg(std::string& s) : kind_(Kind::text), p_(&s), n_(1) {}
  InArg(std::span<int> a) : kind_(Kind::integers), p_(a.data()), n_(a.size()) {}
  InArg(std::span<double> a) : kind_(Kind::reals), p_(a.data()), n_(a.size()) {}
  InArg(std::span<float> a) : kind_(Kind::singles), p_(a.data()), n_(a.size()) {}
  InArg(std::span<bool> a) : kind_(Kind::logicals), p_(a.data()), n_(a.size()) {}
  InArg(std::span<std::string> a) : kind_(Kind::texts), p_(a.data()), n_(a.size()) {}
  template <class R>
    requires std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
             (std::is_same_v<std::ranges::range_value_t<R>, int> ||
              std::is_same_v<std::ranges::range_value_t<R>, double> ||
              std::is_same_v<std::ranges::range_value_t<R>, float> ||
              std::is_same_v<std::ranges::range_value_t<R>, std::string>) &&
             (!std::is_same_v<R, std::string>)
  InArg(R& r) : InArg(std::span<std::ranges::range_value_t<R>>(std::ranges::data(r), std::ranges::size(r))) {}

  Kind kind() const { return kind_; }
  void* data() const { return p_; }
  std::size_t count() const { return n_; }

 private:
  Kind kind_;
  void* p_;
  std::size_t n_;
};

// ---- External units -------------------------------------------------------

// Formatted (or, with format "*", list-directed) sequential write.
// Throws nothing; a bad format writes the runtime's error text to standard
// error and ends the program through stop() with a non-zero status.
void write(int unit, std::string_view format, std::initializer_list<OutArg> items = {});

// Formatted (or list-directed) sequential read.  End of file and read errors
// come back as IoStat::end and IoStat::error; the items read so far keep
// their new values.
IoStat read(int unit, std::string_view format, std::initializer_list<InArg> items = {});

// Reads a record with the format it was written with: each literal of the
// format must stand in its columns, as the writer put it there (a record
// cut short reads as blanks), and is passed over; a record that holds other
// text there comes back as IoStat::error, last_error() naming the text and
// its columns.  Every value is read as its text spells it, whatever the
// edit's scale factor or implied decimals (1200.0 in a 1PE11.4 field is
// 1200, not a tenth of it); a field that holds no number, a blank inside
// one or other text, and anything standing after the last value the read
// takes, come back as IoStat::error as well, and so does text in a column
// that an X, TR or T edit passes over between fields (the columns a format
// skips stand blank: a number moved out of its field is refused, not read
// as another number) and, on a unit with refuse_non_finite, Infinity or
// NaN in a number field.  last_error() then names the
// text, its columns, the file and the line; a field beyond the end of a
// record cut short says "the record ends before it".  A file one program writes and
// another reads is read with the writer's own format this way, so that its
// layout is written once.
IoStat read_as_written(int unit, std::string_view format, std::initializer_list<InArg> items = {});

// Reads one record as it stands (without the line end).
IoStat read_line(int unit, std::string& line);

// With `on`, a formatted or list-directed read on `unit` that yields an
// infinite or NaN real comes back as IoStat::error; last_error() then names
// the item and the value.  For files whose numbers must all be finite; the
// setting stays with the unit number across opens and closes.
void refuse_non_finite(int unit, bool on = true);

// With `on`, the first record of a file on `unit` is read without the
// UTF-8 byte-order mark (bytes EF BB BF) that some editors put before it.
// For text files that people write; the setting stays with the unit number
// across opens and closes.
void skip_byte_order_mark(int unit, bool on = true);

// With `on`, the records written to `unit` are dropped: the unit is neither
// connected nor moved (a run made only for its numbers, such as a check of a
// result at a tighter tolerance, writes nothing where its messages would go).
// `discard_none` ends every such setting; stop() and program end do it too.
void discard(int unit, bool on = true);
void discard_none();

enum class OpenStatus { old, new_file, unknown, scratch, replace };
enum class Position { asis, rewind, append };

// Connects a unit to a named file.  An empty name means "fort.N".
// old: the file must exist; new_file: it must not exist.
IoStat open(int unit, std::string_view file = {}, OpenStatus status = OpenStatus::unknown,
            Position position = Position::asis);
void close(int unit, bool delete_file = false);
void rewind(int unit);
void backspace(int unit);
void endfile(int unit);
void flush(int unit);
void flush_all();
// With `on`, the records written to a file unit wait in memory until the
// unit itself is flushed (flush() of the unit, close(), rewind(), a read of
// the file, next_record(), rewrite_record(), stop(), program end; not
// flush_all(), nor the opening of another unit): another
// reader of the file then finds it as it was at the last flush, never with
// a record cut short, however long the records are.  `on` false hands the
// waiting records on and writes the next ones straight through again, as
// does a unit opened again after close().
void hold(int unit, bool on = true);
bool is_open(int unit);
// The present connection of a unit: a number of its own for every opening
// of a unit (an open() that connects it anew, or the implicit opening of a
// first transfer), never given twice in a run; 0 while the unit is not
// connected.  An open() of the file the unit is connected to, without
// replacing it, keeps the connection.  What is known about the file of a
// unit holds while its connection stays the same.
long long connection(int unit);
// The file name a unit is (or would be) connected to.
std::string file_name(int unit);
// Text of the last error of this layer (for messages).
std::string last_error();
// The line of a file unit that its last record read or written ends on
// (the count of records before its present position, from 1); 0 before the
// first record, and -1 where it is not known (a file opened at its end).
long long record_number(int unit);

// ---- Records written again in place ----------------------------------------------

// The place of one record of a file: for a record whose content is known only
// later (a count), written first with a placeholder of the same width.
struct RecordMark {
  int unit = 0;
  std::string path;       // the file the unit was connected to
  long long offset = -1;  // where the record begins; -1: no place
};

// The place where the next record written to `unit` will begin (the unit is
// connected as a write would connect it).  Offset -1 for a unit that is not
// a file or cannot be opened.
RecordMark next_record(int unit);

// Writes one record over the record that begins at `mark`.  The old record
// must still be there and have the same length, so nothing else in the file
// moves; the unit keeps its position.  IoStat::error (and last_error()) when
// the unit is no longer connected to that file, the record is not there or
// has another length, or the format gives more than one record.  A write
// that fails on the device is a write failure like any other.
IoStat rewrite_record(const RecordMark& mark, std::string_view format, std::initializer_list<OutArg> items = {});

// Writes one record in place of the record that begins at `mark`, of any
// length: what follows the old record moves by the difference (the rest of
// the file is written again, so this is for a rare change of length, such
// as a count that has outgrown its field), and so does the unit's position
// when it lies beyond the record.  Errors as rewrite_record.
IoStat replace_record(const RecordMark& mark, std::string_view format, std::initializer_list<OutArg> items = {});

// ---- Internal files ---------------------------------------------------------

// Writes into a string: records are separated by '\n' (no trailing '\n').
std::string write_string(std::string_view format, std::initializer_list<OutArg> items = {});
// Writes into a CHARACTER*n variable: `record` keeps its size, the output is
// blank-padded; more output than fits is an error.
IoStat write_internal(std::string& record, std::string_view format, std::initializer_list<OutArg> items = {});
// A text as a CHARACTER*len variable holds it: cut to `len` characters or
// blank-padded to them.
std::string padded(std::string_view text, std::size_t len);
// Reads from a string; '\n' separates records.
IoStat read_string(std::string_view text, std::string_view format, std::initializer_list<InArg> items = {});
// The same with a list of items made at run time.
IoStat read_string_items(std::string_view text, std::string_view format, std::span<const InArg> items);
// Reads `text` as read() reads the same records from a file: a comma ends a
// numeric field there, where an internal read (read_string) reads it as
// part of the field.  For records taken from a file once (read_line) and
// read again from memory.
IoStat read_records(std::string_view text, std::string_view format, std::initializer_list<InArg> items = {});
// X as a record of fields 1PEw.d keeps it: written with the edit and read
// back with it (D + 1 significant digits).  The same as write_string() and
// read_string() with the field "(1PEw.d)"; false where the reading fails.
bool through_1pe_field(double& x, int w, int d);

// ---- Layouts of records ----------------------------------------------------------

// The columns (from 1, inclusive) of one data edit of a format in the record
// it reads or writes, and the edit as written ("E10.3", "1PE14.6", "A8").
struct FieldPlace {
  int first = 0, last = 0;
  std::string edit;
  int record = 0;  // field_places_all: the record of the format it stands in, from 0
};
// The data edits of the first record of `format`, in order, placed as a
// read or a write places them (X, T, TL, TR and literal text move the
// column; repeat counts and groups are expanded).  The list ends at the
// first slash, at the end of the format, or at an edit without a width
// (A), whose width comes from its item.  Empty for an invalid or a
// list-directed format.
std::vector<FieldPlace> field_places(std::string_view format);
// The data edits of every record of `format` (its slashes start the next
// record), in order, each with its record; without format reversion.  Ends
// at an edit without a width, as field_places() does.
std::vector<FieldPlace> field_places_all(std::string_view format);

// ---- Files that cannot be written ----------------------------------------------

// A unit whose records could not be written whole (disk full, a directory or a
// read-only file in the file's place).
struct WriteFailure {
  int unit = 0;
  std::string file;    // the file name as opened ("fort.N" when implicit)
  std::string reason;  // the system's reason, e.g. "No space left on device"
};

// The program's own report of a file that cannot be written: it writes the
// program's message and ends the program through stop() with a non-zero
// status.  It is called once; the failed unit is closed before the call (so
// nothing is written to it again), every other unit stays as it is.  Without
// a handler (or if it returns) the runtime's message goes to standard error
// and the program ends with status 2.  A handler is never called for
// standard output: a listing that cannot be written is reported on standard
// error and ends the program with status 2 (at the latest in stop()).
using WriteFailureHandler = void (*)(const WriteFailure&);
void on_write_failure(WriteFailureHandler handler);

// ---- Program end ------------------------------------------------------------

// Flushes and closes every unit and ends the program with `status`; a unit
// or the listing that could not be written makes the status non-zero.
[[noreturn]] void stop(int status = 0);

// The program's last word before stop() closes the units (say, the closing
// record of a table that is written as it grows).  Run once, by the first
// stop() after it is set; nullptr removes it.  One action at a time.
using StopAction = void (*)();
void at_stop(StopAction action);

// For test and fuzzing harnesses that run a program's routines in-process:
// called by stop() after every unit is closed, with the exit status, in
// place of ending the process.  The hook must not return (it throws).
using StopHook = void (*)(int status);
void set_stop_hook(StopHook hook);

}  // namespace diviva::fortio
