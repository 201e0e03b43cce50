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
  static constexpr std::array<NumberField, 1> kOne[2] = {{{{10, 19, 2, false, F::unused}}},
                                                         {{{10, 19, 2, false, F::value}}}};
  // The second number unused or used; the value unused or used.
  static constexpr std::array<NumberField, 2> kTwo[2][2] = {
      {{{{10, 19, 2, false, F::unused}, {34, 43, 2, false, F::unused}}},
       {{{10, 19, 2, false, F::unused}, {34, 43, 2, false, F::unused}}}},
      {{{{10, 19, 2, false, F::value}, {34, 43, 2, false, F::unused}}},
       {{{10, 19, 2, false, F::value}, {34, 43, 2, false, F::value}}}}};
  if (!second) return {kName, kOne[used ? 1 : 0]};
  return {kName, kTwo[used ? 1 : 0][*second == F::value ? 1 : 0]};
}

bool ends_or_skipped(std::string_view line) {
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  return (line.size() >= 3 && upper(line[0]) == 'E' && upper(line[1]) == 'N' && upper(line[2]) == 'D') ||
         line.substr(0, 4) == "****";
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

std::optional<std::string> misread_in_columns_read(std::string_view as_written, const LineLayout& layout) {
  std::string line(
      as_written.substr(0, std::min<std::size_t>(as_written.size(), static_cast<std::size_t>(layout.last_column))));
  for (const TextColumns& t : layout.text)
    for (int k = t.first; k <= t.last && k <= static_cast<int>(line.size()); ++k) line[static_cast<std::size_t>(k - 1)] = ' ';

  // The words of the line that are numbers, each inside a field or not.
  struct Word {
    int first, last;
    std::string text;
  };
  std::optional<Word> stray;  // the first number outside the fields read (one in an unused field first)
  bool stray_in_field = false;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '=') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '=') ++j;
    const Word w{static_cast<int>(i) + 1, static_cast<int>(j), line.substr(i, j - i)};
    i = j;
    if (!numeric(w.text)) continue;
    // Inside a field whose value is used, inside one whose value is not,
    // or across the edge of one.
    bool read = false, unread = false;
    const NumberField* across = nullptr;
    for (const NumberField& f : layout.numbers) {
      if (w.first >= f.first && w.last <= f.last) {
        (f.use == FieldUse::value ? read : unread) = true;
      } else if (across == nullptr && w.first <= f.last && w.last >= f.first) {
        across = &f;
      }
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

  for (const NumberField& f : layout.numbers) {
    if (f.use == FieldUse::unused) continue;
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

std::optional<std::string> misread_number(std::string_view line, const LineLayout& layout) {
  if (auto fault = misread_in_columns_read(line, layout)) return fault;
  return runs_into_card_columns(line, layout);
}

std::optional<Misread> misread_in(int unit, std::string_view block, std::string_view line, const LineLayout& layout) {
  auto fault = misread_number(line, layout);
  if (!fault) return std::nullopt;
  // The heading of the next block read as an item: the block has no END.
  static constexpr std::string_view kHeadings[] = {"OPTI", "SPEC", "COND", "HEAT", "MULT", "ENGI", "TABU",
                                                   "FUEL", "MIXP", "CHAR", "PARA", "LIMI", "UPDA", "UPLI"};
  const bool heading = std::any_of(std::begin(kHeadings), std::end(kHeadings), [&](std::string_view h) {
    return line.size() >= 4 && diviva::equsym(4, line, h) && !diviva::equsym(4, block, h);
  });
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
