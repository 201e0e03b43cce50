// The lines of the configuration as the user wrote them, and its numbers as
// their fixed columns read them.

#include "qelpre/fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/keywords.h"
#include "qelpre/layout.h"
#include "qelpre/qelpre.h"
#include "qelpre/written.h"

namespace qelpre {

namespace fortio = diviva::fortio;

// ---- Lines of the copies -----------------------------------------------------

namespace {

struct Copy {
  int source = 0;
  std::vector<int> lines;  // line of the source text of every record
};

std::map<int, Copy>& copies() {
  static std::map<int, Copy> m;
  return m;
}

// The records of the file of `unit` that lie before its reading position
// (the record last read is the last of them), and the text of that record.
struct Position {
  int records = 0;
  std::string last;
};

Position position_at(const fortio::RecordMark& mark) {
  Position p;
  if (mark.offset <= 0 || mark.path.empty()) return p;
  std::ifstream in(mark.path, std::ios::binary);
  std::string text(static_cast<std::size_t>(mark.offset), '\0');
  in.read(text.data(), mark.offset);
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (!text.empty() && text.back() != '\n') text += '\n';  // a last line without its line end
  p.records = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (p.records > 0) {
    const std::size_t end = text.size() - 1;  // the line end of the last record
    std::size_t begin = 0;
    if (end > 0) {
      const std::size_t k = text.rfind('\n', end - 1);
      if (k != std::string::npos) begin = k + 1;
    }
    p.last = text.substr(begin, end - begin);
    p.last.erase(p.last.find_last_not_of(' ') + 1);
  }
  return p;
}

Position position_of(int unit) { return position_at(fortio::next_record(unit)); }

// A block being read: its heading is the record before the place kept
// (its line is found only for a message).
struct OpenBlock {
  int unit;
  std::string block;
  fortio::RecordMark after_heading;
};

std::vector<OpenBlock>& open_blocks() {
  static std::vector<OpenBlock> v;
  return v;
}

const OpenBlock* block_on(int unit) {
  const auto& v = open_blocks();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (it->unit == unit) return &*it;
  return nullptr;
}

}  // namespace

void copy_begins(int copy_unit, int source_unit) { copies()[copy_unit] = Copy{source_unit, {}}; }

void copy_holds(int copy_unit, int line) { copies()[copy_unit].lines.push_back(line); }

namespace {

// The records of a file.
int records_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + (!text.empty() && text.back() != '\n');
}

}  // namespace

SourceLine source_of_record(int unit, int record) {
  const auto it = copies().find(unit);
  // A file on the unit that is not the copy made (written by other means
  // since) stands for itself.
  if (it == copies().end() || records_of(fortio::next_record(unit).path) != static_cast<int>(it->second.lines.size())) {
    return {fortio::file_name(unit), record};
  }
  const Copy& c = it->second;
  if (record < 1 || record > static_cast<int>(c.lines.size())) return {fortio::file_name(c.source), 0};
  return {fortio::file_name(c.source), c.lines[static_cast<std::size_t>(record - 1)]};
}

SourceLine source_of_last_read(int unit) { return source_of_record(unit, position_of(unit).records); }

BlockBeingRead::BlockBeingRead(int unit, std::string_view block) {
  open_blocks().push_back({unit, std::string(block), fortio::next_record(unit)});
}

BlockBeingRead::~BlockBeingRead() { open_blocks().pop_back(); }

namespace {

// Whether `unit` holds a copy made by remcom.
bool is_copy(int unit) {
  const auto it = copies().find(unit);
  return it != copies().end() && records_of(fortio::next_record(unit).path) == static_cast<int>(it->second.lines.size());
}

}  // namespace

void write_end_of_file(int nfile6, int unit) {
  const bool copy = is_copy(unit);
  if (const OpenBlock* b = block_on(unit)) {
    const SourceLine last = source_of_last_read(unit);
    const SourceLine heading = source_of_record(unit, position_at(b->after_heading).records);
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - The ',A,' block of line ',I0,' of ',A,' has no END line: the file ends ',"
                  "'after line ',I0)",
                  {b->block, heading.line, heading.file, last.line});
  } else if (copy) {
    const SourceLine last = source_of_last_read(unit);
    fortio::write(nfile6, "(1H0,5X,'ERROR - Unexpected end of ',A,' after line ',I0)", {last.file, last.line});
  } else {
    fortio::write(nfile6, kEndOfFileMessage, {unit, fortio::file_name(unit)});
  }
}

void write_unreadable(int nfile6, int unit) {
  const bool copy = is_copy(unit);
  const OpenBlock* b = block_on(unit);
  if (!copy && b == nullptr) {
    fortio::write(nfile6, kUnreadableMessage, {unit, fortio::file_name(unit), fortio::last_error()});
    return;
  }
  // The record layer's reason without its unit and file, which are the copy's.
  std::string reason = fortio::last_error();
  if (const auto at = reason.rfind(" (unit = "); at != std::string::npos) reason.erase(at);
  const Position p = position_of(unit);
  const SourceLine at = source_of_record(unit, p.records);
  if (b != nullptr) {
    fortio::write(nfile6, "(1H0,5X,'ERROR - ',A,' block, line ',I0,' of ',A,' cannot be read: \"',A,'\"',/,6X,A)",
                  {b->block, at.line, at.file, p.last, reason});
  } else {
    fortio::write(nfile6, "(1H0,5X,'ERROR - Line ',I0,' of ',A,' cannot be read: \"',A,'\"',/,6X,A)",
                  {at.line, at.file, p.last, reason});
  }
}

// ---- Numbers in fixed columns -------------------------------------------------

namespace {

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

using written::columns;
using written::parse;

// The edit that reads the field.
written::Edit edit_of(const NumberField& f) {
  return {f.scaled || f.decimals > 0 ? 'E' : 'I', f.last - f.first + 1, f.decimals, f.scaled};
}

std::string reading(const written::Number& n, const NumberField& f) { return written::reading(n, edit_of(f)); }

// The number as it should be written to be read as written: with a
// decimal point and, in a 1P field, with an exponent.
// A number that fills its field has no room for the point: then the same
// value with an exponent ("3000000000" as "3.E9").
std::string as_it_should_be(const written::Number& n, const NumberField& f) {
  if (f.scaled && n.exponent.empty()) return written::scientific(n);
  std::string meant = written::with_point(n);
  if (meant.size() > static_cast<std::size_t>(f.last - f.first + 1)) {
    const std::string x = written::exponent_form(n);
    if (x.size() < meant.size()) meant = x;
  }
  return meant;
}

// The field's columns of the line (blank beyond its end).
std::string content(std::string_view line, const NumberField& f) {
  std::string c(static_cast<std::size_t>(f.last - f.first + 1), ' ');
  for (int k = f.first; k <= f.last && k <= static_cast<int>(line.size()); ++k)
    c[static_cast<std::size_t>(k - f.first)] = line[static_cast<std::size_t>(k - 1)];
  return c;
}

// What the field gives for its text: the reading, or nothing when the edit
// cannot read it as a finite number.
std::optional<double> value_of(const std::string& text, const NumberField& f) {
  const auto v = written::read(text, edit_of(f));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// A word of the line that begins as a number does: a digit, or a sign or
// a point before one.
bool numeric(std::string_view word) {
  auto digit = [&](std::size_t i) { return i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])) != 0; };
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (i < word.size() && word[i] == '.') ++i;
  return digit(i);
}

}  // namespace

LineLayout item_line(bool used, std::optional<FieldUse> second) {
  static constexpr std::array<TextColumns, 1> kName = {{{1, 8}}};
  using F = FieldUse;
  // The value unused or used.
  static constexpr std::array<NumberField, 1> kOne[2] = {{{{10, 19, 2, false, F::unused}}},
                                                         {{{10, 19, 2, false, F::value}}}};
  // The value unused or used; the second number used, unused or refused.
  static constexpr std::array<NumberField, 2> kTwo[2][3] = {
      {{{{10, 19, 2, false, F::unused}, {34, 43, 2, false, F::unused}}},
       {{{10, 19, 2, false, F::unused}, {34, 43, 2, false, F::unused}}},
       {{{10, 19, 2, false, F::unused}, {34, 43, 2, false, F::blank}}}},
      {{{{10, 19, 2, false, F::value}, {34, 43, 2, false, F::value}}},
       {{{10, 19, 2, false, F::value}, {34, 43, 2, false, F::unused}}},
       {{{10, 19, 2, false, F::value}, {34, 43, 2, false, F::blank}}}}};
  constexpr int kLast = 72;  // card numbers in columns 73-80
  if (!second) return {kName, kOne[used ? 1 : 0], kLast};
  const int use = *second == F::value ? 0 : *second == F::unused ? 1 : 2;
  return {kName, kTwo[used ? 1 : 0][use], kLast};
}

bool ends_or_skipped(std::string_view line) { return end_line(line) || line.substr(0, 4) == "****"; }

bool end_line(std::string_view line) {
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  return line.size() >= 3 && upper(line[0]) == 'E' && upper(line[1]) == 'N' && upper(line[2]) == 'D';
}

namespace {

// A number of the field that ends at the last column read, carried on into
// the columns after it that hold a card number: a number cut after a
// point, an exponent letter or a sign, one carried on with anything but
// digits, or one that does not fill its field and carries on with digits
// that are no whole card number (columns 73-80 all written) is that number
// moved right.
std::optional<std::string> runs_into_card_columns(std::string_view line, const LineLayout& layout) {
  const int c = layout.last_column;
  auto at = [&](int col) { return col >= 1 && col <= static_cast<int>(line.size()) ? line[col - 1] : ' '; };
  if (at(c) == ' ' || at(c + 1) == ' ') return std::nullopt;
  for (const NumberField& f : layout.numbers) {
    if (f.last != c) continue;
    int first = c;
    while (first > f.first && at(first - 1) != ' ') --first;
    int last = c + 1;
    while (at(last + 1) != ' ') ++last;
    const char end = at(c);
    const bool open = end == '.' || end == '+' || end == '-' || std::strchr("EeDd", end) != nullptr;
    const bool digits = std::isdigit(static_cast<unsigned char>(at(c + 1))) != 0;
    const bool full = first == f.first && at(f.first) != ' ';
    const bool card = last - c >= 8;
    if (!open && digits && (full || card)) return std::nullopt;
    const std::string text(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    const std::string part = trimmed(content(line, f));
    const auto p = parse(part);
    const std::string taken =
        value_of(part, f) && p ? "is read as " + reading(*p, f) : "cannot be read (\"" + part + "\")";
    return text + " in " + columns(first, last) + " runs past its field, " + columns(f.first, f.last) + ", and " +
           taken;
  }
  return std::nullopt;
}

// A word of the line: a run of characters other than blanks and "=".
struct Word {
  int first, last;  // columns
  std::string text;
};

// The words of `line` that begin in columns `from`-`to` (a word may run on
// past `to`).
std::vector<Word> words_of(std::string_view line, int from, int to) {
  std::vector<Word> out;
  const int n = static_cast<int>(line.size());
  auto gap = [&](int col) { return line[static_cast<std::size_t>(col - 1)] == ' ' || line[static_cast<std::size_t>(col - 1)] == '='; };
  for (int k = std::max(from, 1); k <= std::min(to, n);) {
    if (gap(k)) {
      ++k;
      continue;
    }
    int j = k;
    while (j < n && !gap(j + 1)) ++j;
    if (k == from && k > 1 && !gap(k - 1)) {  // the end of a word begun before `from`
      k = j + 1;
      continue;
    }
    out.push_back({k, j, std::string(line.substr(static_cast<std::size_t>(k - 1), static_cast<std::size_t>(j - k + 1)))});
    k = j + 1;
  }
  return out;
}

// A word that is no number and begins inside a field whose number it
// carries on past the field's last column: the number ends with a point,
// an exponent letter or a sign there, or a digit follows it.  The field
// reads the number cut at its edge.
std::optional<std::string> cut_at_the_edge(std::string_view line, const Word& w, const LineLayout& layout) {
  auto at = [&](int col) { return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : ' '; };
  for (const NumberField& f : layout.numbers) {
    if (w.first < f.first || w.first > f.last || w.last <= f.last) continue;
    const char end = at(f.last), next = at(f.last + 1);
    const bool open = end == '.' || end == '+' || end == '-' || std::strchr("EeDd", end) != nullptr;
    const bool digit = std::isdigit(static_cast<unsigned char>(next)) != 0;
    if (!open && !digit) return std::nullopt;
    const std::string part = trimmed(content(line, f));
    int last = f.last;
    while (last < w.last && (std::isdigit(static_cast<unsigned char>(at(last + 1))) != 0 ||
                             std::strchr(".+-EeDd", at(last + 1)) != nullptr))
      ++last;
    const int first = f.last - static_cast<int>(part.size()) + 1;
    const std::string text = part + std::string(line.substr(static_cast<std::size_t>(f.last),
                                                           static_cast<std::size_t>(last - f.last)));
    const auto p = parse(part);
    const std::string taken =
        value_of(part, f) && p ? "is read as " + reading(*p, f) : "cannot be read (\"" + part + "\")";
    return text + " in " + columns(first, last) + " runs past its field, " + columns(f.first, f.last) + ", and " +
           taken;
  }
  return std::nullopt;
}

// A letter in a column beside a name: the name moved out of its columns,
// of which the name field reads a part or nothing.
std::optional<std::string> name_beside_its_columns(std::string_view line, const LineLayout& layout) {
  auto at = [&](int col) { return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : ' '; };
  for (const int c : layout.beside_names) {
    if (std::isalpha(static_cast<unsigned char>(at(c))) == 0) continue;
    // The name field the letter stands next to (the one whose name it
    // touches first), and the name as written.
    const TextColumns* field = nullptr;
    for (const TextColumns& t : layout.text) {
      const bool left_of = t.first == c + 1, right_of = t.last == c - 1;
      if (!left_of && !right_of) continue;
      if (field == nullptr || at(left_of ? c + 1 : c - 1) != ' ') field = &t;
    }
    if (field == nullptr) continue;
    // The name: from the letter into the field right of it, or from the
    // field left of it through the letter.
    int first = c, last = c;
    if (field->first == c + 1) {
      while (last < field->last && at(last + 1) != ' ') ++last;
    } else {
      while (first > field->first && at(first - 1) != ' ') --first;
      while (last < 80 && std::isalnum(static_cast<unsigned char>(at(last + 1))) != 0) ++last;
    }
    const std::string name(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    std::string read;
    for (int k = std::max(first, field->first); k <= std::min(last, field->last); ++k) read += at(k);
    return name + " in " + columns(first, last) + (read.empty() ? " is not read" : " is read as " + read) +
           ": the name field is " + columns(field->first, field->last);
  }
  return std::nullopt;
}

// A minus sign standing alone outside the fields, blanks between it and a
// number of a field: the field reads the number without it ("- 1.8E+02"
// with the sign in the column between a keyword and its field).
std::optional<std::string> sign_apart(const std::vector<Word>& words, const LineLayout& layout) {
  auto field_of = [&](const Word& w) -> const NumberField* {
    for (const NumberField& f : layout.numbers)
      if (w.first >= f.first && w.first <= f.last) return &f;
    return nullptr;
  };
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    const Word& w = words[k];
    const Word& next = words[k + 1];
    if (w.text != "-" || field_of(w) != nullptr || !numeric(next.text)) continue;
    const NumberField* f = field_of(next);
    if (f == nullptr || next.last > f->last) continue;
    const auto p = parse(next.text);
    return "- in " + columns(w.first, w.last) + " stands apart from " + next.text + " in " +
           columns(next.first, next.last) + ", which " + columns(f->first, f->last) + " read as " +
           (p ? reading(*p, *f) : next.text) + ", without the sign: write the sign next to its number, in the field";
  }
  return std::nullopt;
}

// A blank between characters of the number of a field (a sign, digits, a
// point, an exponent): the edit passes over it, and a piece of the number
// beyond the field is not read ("1.00 E-03" with its last digit past the
// field is read as 1.00E-0).  `line` is `as_written` without its names.
std::optional<std::string> blank_inside_a_number(std::string_view as_written, std::string_view line,
                                                 const LineLayout& layout) {
  auto at = [&](int col) {
    return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : ' ';
  };
  for (const NumberField& f : layout.numbers) {
    const std::string text = trimmed(content(line, f));
    if (text.find(' ') == std::string::npos) continue;
    int first = f.first;
    while (at(first) == ' ') ++first;
    int last = first + static_cast<int>(text.size()) - 1;
    // The number as written, with what stands beside the field.
    while (first > 1 && at(first - 1) != ' ') --first;
    while (last < static_cast<int>(as_written.size()) && at(last + 1) != ' ') ++last;
    const std::string written(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    const auto p = parse(text);
    return written + " in " + columns(first, last) + " has a blank inside a number: " + columns(f.first, f.last) +
           (p ? " read \"" + text + "\" as " + reading(*p, f) : " hold \"" + text + "\"") +
           ": write the number without blanks, whole in its field";
  }
  return std::nullopt;
}

std::optional<std::string> misread_in_columns_read(std::string_view as_written, const LineLayout& layout) {
  // A number after the name, in the name columns.
  for (const TextColumns& t : layout.text) {
    const std::vector<Word> words = words_of(as_written, t.first, t.last);
    for (std::size_t k = 1; k < words.size(); ++k) {
      if (!numeric(words[k].text)) continue;
      return words[k].text + " in " + columns(words[k].first, words[k].last) + " is in the name's " +
             columns(t.first, t.last) + ", where no number is read";
    }
  }
  if (auto fault = name_beside_its_columns(as_written, layout)) return fault;

  std::string line(
      as_written.substr(0, std::min<std::size_t>(as_written.size(), static_cast<std::size_t>(layout.last_column))));
  int last_text = 0;
  for (const TextColumns& t : layout.text) {
    last_text = std::max(last_text, t.last);
    for (int k = t.first; k <= t.last && k <= static_cast<int>(line.size()); ++k) line[static_cast<std::size_t>(k - 1)] = ' ';
  }
  int first_field = layout.last_column + 1;
  for (const NumberField& f : layout.numbers) first_field = std::min(first_field, f.first);

  // The words of the line that are numbers, each inside a field or not.
  std::optional<Word> stray;  // the first number outside the fields read (one in an unused field first)
  bool stray_in_field = false;
  std::optional<Word> not_used;  // the first number in a field the line does not use
  std::optional<Word> loose;     // the first number in columns no field reads, before a remark
  int remark = 0;                // the column where a remark begins (0: none)
  const std::vector<Word> words = words_of(line, 1, static_cast<int>(line.size()));
  if (auto fault = sign_apart(words, layout)) return fault;
  // A blank inside a number first: a number split by a blank also runs past
  // its field, and the blank is what to mend.
  if (auto fault = blank_inside_a_number(as_written, line, layout)) return fault;
  for (const Word& w : words) {
    // Inside a field whose value is used, inside one whose value is not,
    // or across the edge of one.
    bool read = false, unread = false, refused = false;
    const NumberField* across = nullptr;
    for (const NumberField& f : layout.numbers) {
      if (w.first >= f.first && w.last <= f.last) {
        (f.use == FieldUse::value ? read : unread) = true;
        refused = f.use == FieldUse::blank;
      } else if (across == nullptr && w.first <= f.last && w.last >= f.first) {
        across = &f;
      }
    }
    if (!numeric(w.text)) {
      // The end of a number that the field cuts at its last column (the
      // exponent of "1.6 E+01" one column right, whose field reads 1.6).
      if (auto cut = cut_at_the_edge(line, w, layout)) return cut;
      // A word that is no number, after the name and the first field and in
      // no field, begins a remark.
      if (remark == 0 && !read && !unread && across == nullptr && w.first > last_text && w.first > first_field)
        remark = w.first;
      continue;
    }
    if (read) continue;
    if (across != nullptr) {
      const std::string part = trimmed(content(line, *across));
      const auto p = parse(part);
      const std::string taken =
          value_of(part, *across) && p ? "is read as " + reading(*p, *across) : "cannot be read (\"" + part + "\")";
      return w.text + " in " + columns(w.first, w.last) + " runs past its field, " +
             columns(across->first, across->last) + ", and " + taken;
    }
    if (!stray || (unread && !stray_in_field)) {
      stray = w;
      stray_in_field = unread;
    }
    if (refused && !not_used) not_used = w;
    if (!unread && remark == 0 && !loose) loose = w;
  }

  for (const NumberField& f : layout.numbers) {
    const std::string text = trimmed(content(line, f));
    if (text.empty()) continue;
    if (const auto c = text.find(','); c != std::string::npos) {
      const auto p = parse(text.substr(0, c));
      return text + " in " + columns(f.first, f.last) +
             " has a decimal comma: the comma ends the number, the decimal mark is a point" +
             (p ? " (read as " + reading(*p, f) + ")" : std::string());
    }
    if (!value_of(text, f) || !parse(text)) {
      const auto v = f.decimals > 0 || f.scaled ? written::read(text, edit_of(f)) : std::nullopt;
      const bool infinite = v && !std::isfinite(*v);
      return columns(f.first, f.last) + " hold \"" + text + "\", which is not a " +
             (infinite ? "finite number" : f.decimals == 0 && !f.scaled ? "whole number" : "number");
    }
  }

  if (stray) {
    for (const NumberField& f : layout.numbers) {
      if (f.use == FieldUse::value && trimmed(content(line, f)).empty()) {
        return columns(f.first, f.last) + " are blank and read as 0, while " + stray->text + " stands in " +
               columns(stray->first, stray->last) + ", outside the field";
      }
    }
  }

  if (not_used) {
    return not_used->text + " in " + columns(not_used->first, not_used->last) +
           " is not used on this line: write nothing there";
  }

  if (loose) {
    // The field nearest to it, and what that field reads.
    const NumberField* near = nullptr;
    auto gap = [&](const NumberField& f) { return f.last < loose->first ? loose->first - f.last : f.first - loose->last; };
    for (const NumberField& f : layout.numbers)
      if (f.use == FieldUse::value && (near == nullptr || gap(f) < gap(*near))) near = &f;
    std::string field;
    if (near != nullptr) {
      const std::string text = trimmed(content(line, *near));
      const auto p = parse(text);
      field = text.empty() ? " (" + columns(near->first, near->last) + " are blank)"
                           : p ? " (" + columns(near->first, near->last) + " are read as " + reading(*p, *near) + ")"
                               : std::string();
    }
    return loose->text + " in " + columns(loose->first, loose->last) + " stands outside the fields and is not read" +
           field;
  }


  // A number in the card columns that is no card number, before a remark.
  if (remark == 0 && layout.last_column < 80) {
    for (const Word& w : words_of(as_written, layout.last_column + 1, 80)) {
      const bool card = w.first == layout.last_column + 1 && w.last == 80;
      if (numeric(w.text) && !card) {
        return w.text + " in " + columns(w.first, w.last) + " stands in the card columns " +
               columns(layout.last_column + 1, 80).substr(8) +
               ", which are not read: a card number fills all of them";
      }
      if (!numeric(w.text)) break;  // a remark
    }
  }

  for (const NumberField& f : layout.numbers) {
    if (f.use != FieldUse::value) continue;
    const std::string text = trimmed(content(line, f));
    const auto p = parse(text);
    if (!p || !p->nonzero) continue;
    const bool implied = p->point < 0 && (f.decimals > 0 || f.scaled);
    const bool divided = f.scaled && p->exponent.empty();
    if (!implied && !divided) continue;
    return text + " in " + columns(f.first, f.last) + " is read as " + reading(*p, f) +
           (divided ? " (a number without an exponent is divided by 10 here)" : "") + ": write " +
           as_it_should_be(*p, f);
  }
  return std::nullopt;
}

}  // namespace

int remark_of(std::string_view line, const LineLayout& layout) {
  std::vector<layout::Columns> fields;
  int from = 0;
  int first_field = layout.last_column + 1;
  for (const NumberField& f : layout.numbers) {
    fields.push_back({f.first, f.last, f.use != FieldUse::blank});
    first_field = std::min(first_field, f.first);
  }
  for (const TextColumns& t : layout.text) from = std::max(from, t.last);
  return layout::remark_column(line, fields, std::max(from, first_field) + 1);
}

std::optional<std::string> misread_number(std::string_view line, const LineLayout& layout) {
  const std::string seen = layout::without_remark(line, remark_of(line, layout));
  if (auto fault = misread_in_columns_read(seen, layout)) return fault;
  return runs_into_card_columns(seen, layout);
}

std::optional<Misread> misread_in(int unit, std::string_view block, std::string& line, const LineLayout& layout) {
  auto fault = misread_number(line, layout);
  if (!fault) {
    line = layout::without_remark(line, remark_of(line, layout));  // the reader reads no remark
    return std::nullopt;
  }
  // The heading of the next block read as an item: the block has no END.
  const keywords::Block* opened = keywords::block_opened_by(line);
  const bool heading = opened != nullptr && !diviva::equsym(4, block, opened->name);
  if (heading && fault->find("which is not a") != std::string::npos) {
    *fault += " (a block heading: the END line of the " + std::string(block) + " block is missing?)";
  }
  const SourceLine at = source_of_last_read(unit);
  std::string shown(line);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return Misread{fortio::write_string("('ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"')",
                                      {block, at.line, at.file, shown}),
                 *fault};
}

}  // namespace qelpre
