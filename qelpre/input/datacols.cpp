// The line kinds of the data files, and their numbers stay in their fields
// (see datacols.h).
//
// Each kind (DataLine) is made from the format string its reader reads
// with; the kinds of a fort.9 record are the records of kThermoRecordFormat,
// split at its slashes (record_formats).  The reader of a walked file asks
// which kind reads each line (thermo_line_kinds, transport_line_kinds) and
// reads the line with it.
//
// The layouts of the data lines are made here from the format strings that
// their readers read with (mech::from_format), and misplaced_number walks
// them: first the one number rule of every fixed-column line
// (mech::number_across, also for two numbers touching at a boundary),
// with one exception of these files: a number that runs on from its field
// into columns that are not read, with digits that leave its value as the
// field reads it, is read as written.  Then what number_across does not
// look at: two numbers in one field, and (for fort.1) a number standing in
// columns that are not read beside a blank field.  These lines have no
// remark (their layouts let none begin before column 81).

#include "qelpre/input/datacols.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/written.h"

namespace qelpre::data {

namespace {

using K = mech::Stretch::Kind;

// The first card column of a line of fort.1.
constexpr int kTransportCard = 73;

char at(std::string_view line, int col) {
  return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[static_cast<std::size_t>(col - 1)] : ' ';
}

std::string text_of(std::string_view line, int first, int last) {
  std::string t;
  for (int c = first; c <= last; ++c) t += at(line, c);
  return t;
}

// A run of characters that holds a digit: a number or a piece of one.
bool has_digit(std::string_view t) { return std::any_of(t.begin(), t.end(), diviva::numtext::digit); }

// What the stretch makes of the columns `first`-`last` of a piece written
// into it.
std::string described(std::string_view line, const mech::Stretch& s, int first, int last) {
  if (s.kind != K::kNumber) return written::columns(first, last) + " not read";
  return std::string(s.name) + " " + value_read(line, s) + " (" + written::columns(s.first, s.last) + ")";
}

const mech::Stretch* stretch_at(const mech::LineLayout& layout, int col) {
  for (const mech::Stretch& s : layout.stretches)
    if (col >= s.first && col <= s.last) return &s;
  return nullptr;
}

}  // namespace

// The name, then four element slots of a symbol and a count: text.
// A remark may begin after the last field of each line (layout::
// remark_column: "!" wherever it stands, or a word that is no number), as
// on the lines of fort.2: "2.00255376E-14!H2" is the number and a remark.
const mech::LineLayout kThermoFirstLine =
    mech::from_format("", kThermoRecordFormat,
                      {"", "", "", "", "", "", "", "", "", "lower temperature limit", "upper temperature limit",
                       "switch temperature"},
                      0, false, 75);
const mech::LineLayout kThermoFiveCoefficientsLine =
    mech::from_format("", kThermoFiveCoefficients, {"1", "2", "3", "4", "5"}, 76, false, 76);
const mech::LineLayout kThermoFourCoefficientsLine =
    mech::from_format("", kThermoFourCoefficients, {"1", "2", "3", "4"}, 61, false, 61);
const mech::LineLayout kTransportLine =
    mech::from_format("", kTransportFormat,
                      {"", "geometry index", "molar mass", "well depth", "collision diameter", "dipole moment",
                       "polarisability", "rotational relaxation number"},
                      kTransportCard, false, 71);

std::string shortest(double v) {
  // The shortest digits that give the value back, without an exponent
  // where that reads well.
  std::array<char, 400> buf{};
  const double a = std::fabs(v);
  const auto form = a == 0.0 || (a >= 1e-5 && a < 1e15) ? std::chars_format::fixed : std::chars_format::scientific;
  const auto put = std::to_chars(buf.data(), buf.data() + buf.size(), v, form);
  return std::string(buf.data(), put.ptr);
}

std::string value_read(std::string_view line, const mech::Stretch& field) {
  const auto e = written::edit(field.edit);
  const auto v = e ? written::edit_value(text_of(line, field.first, field.last), *e) : std::nullopt;
  if (!v || !std::isfinite(*v)) return "unreadable";
  return shortest(*v);
}

void as_line(std::string_view record, std::string& line) {
  const auto columns = static_cast<std::size_t>(keywords::last_column());
  line.assign(record.substr(0, std::min(record.size(), columns)));
  line.resize(columns, ' ');
}

std::vector<std::string> record_formats(std::string_view format) {
  // The slashes outside quotes and outside parentheses other than the
  // outer pair split the records.
  std::string inner(format);
  const std::size_t open = inner.find('('), close = inner.rfind(')');
  if (open != std::string::npos && close != std::string::npos && close > open)
    inner = inner.substr(open + 1, close - open - 1);
  std::vector<std::string> parts(1);
  int depth = 0;
  char quote = 0;
  for (const char c : inner) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '/' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  std::vector<std::string> out;
  for (std::string& p : parts) {
    const std::size_t b = p.find_first_not_of(", "), e = p.find_last_not_of(", ");
    out.push_back("(" + (b == std::string::npos ? std::string() : p.substr(b, e - b + 1)) + ")");
  }
  return out;
}

DataLine::DataLine(std::string_view name, std::string_view format, std::initializer_list<std::string_view> roles,
                   int card, const mech::LineLayout& layout, bool finite_only)
    : name_(name), kind_(format, roles, card), layout_(layout), finite_only_(finite_only) {}

const diviva::fortio::FieldPlace& DataLine::place(std::string_view role) const {
  return kind_.places()[kind_.field(role)];
}

std::string DataLine::columns(std::string_view role, std::size_t count) const {
  const std::size_t k = kind_.field(role);
  std::string t;
  for (std::size_t j = k; j < k + count && j < kind_.places().size(); ++j)
    t += (j > k ? ", " : "") + std::to_string(kind_.places()[j].first) + "-" + std::to_string(kind_.places()[j].last);
  return t;
}

std::optional<Misplaced> DataLine::misplaced(std::string_view line, bool strays) const {
  return misplaced_number(line, layout_, strays);
}

std::optional<std::string> DataLine::misread(std::string_view line) const {
  // The card number of a data line stands apart from the fields (the
  // record's line number in column 80 of fort.9).
  return number_read_whole(mech::as_read(line, layout_), LineLayout{.columns = &layout_, .card_apart = true});
}

std::optional<DataLine::SlotFault> DataLine::slot_fault(std::string_view line) const {
  const auto& roles = kind_.roles();
  for (int k = 1; std::find(roles.begin(), roles.end(), "SYMBOL " + std::to_string(k)) != roles.end(); ++k) {
    SlotFault f;
    f.slot = k;
    f.symbol = place("SYMBOL " + std::to_string(k));
    f.atoms = place("ATOMS " + std::to_string(k));
    f.symbol_text = text_of(line, f.symbol.first, f.symbol.last);
    f.atoms_text = text_of(line, f.atoms.first, f.atoms.last);
    const std::string& sym = f.symbol_text;
    const std::string& count = f.atoms_text;
    const bool no_symbol = sym.find_first_not_of(' ') == std::string::npos;
    const auto n = written::read(count, *written::edit(f.atoms.edit));
    const bool no_count = count.find_first_not_of(' ') == std::string::npos;
    std::string shown = count;
    shown.erase(shown.find_last_not_of(' ') + 1);
    f.read_count = n ? std::to_string(static_cast<long>(*n)) : shown;
    // A blank inside the count: the I edit passes over it ("1 1" is 11
    // atoms), as over a blank inside any number.
    if (const std::size_t b = count.find_first_not_of(' '), e = count.find_last_not_of(' ');
        !no_count && count.substr(b, e - b + 1).find(' ') != std::string::npos) {
      f.kind = SlotFault::blank_inside;
      f.written_first = f.atoms.first + static_cast<int>(b);
      f.written_last = f.atoms.first + static_cast<int>(e);
      return f;
    }
    if (no_symbol == (no_count || (n && *n == 0.0))) {
      if (no_symbol || (sym[0] != ' ' && std::isdigit(static_cast<unsigned char>(sym[0])) == 0 &&
                        std::isdigit(static_cast<unsigned char>(sym[1])) == 0))
        continue;
      // A symbol that does not begin in the first of its columns, or a
      // digit in them (a count written across the slots: "C  12" two
      // columns left gives the symbol C1 and the count 2).
      f.kind = SlotFault::off_its_place;
      return f;
    }
    // A count without a symbol, or a symbol without a count (read as 0
    // atoms): a slot written a column or more off its place.
    f.kind = SlotFault::half;
    return f;
  }
  return std::nullopt;
}

std::vector<DataLine::FieldFault> DataLine::field_faults(std::string_view line) const {
  std::vector<FieldFault> out;
  // The line as read: its remark blanked.
  const std::string l = mech::as_read(line, layout_);
  // A number across the edge of its field, by the number rule of every
  // fixed-column line: the field left of the boundary is named.
  const int across = mech::number_across(l, layout_).column;
  // A blank inside the number of the field right of that boundary is what
  // the boundary check saw there: the field is named for its blank alone.
  bool across_blank = false;
  for (const mech::Stretch& field : layout_.stretches) {
    if (field.kind != K::kNumber || across < field.first || across > field.last) continue;
    const std::string t = text_of(l, field.first, field.last);
    const std::size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    across_blank = b != std::string::npos && t.substr(b, e - b + 1).find(' ') != std::string::npos;
  }
  int last_field = 0;
  for (const mech::Stretch& field : layout_.stretches) {
    if (field.kind != K::kNumber) continue;
    last_field = std::max(last_field, field.last);
    FieldFault f;
    f.first = field.first;
    f.last = field.last;
    f.name = std::string(field.name);
    f.edit = std::string(field.edit);
    // A blank between the characters of the field's number: the edit
    // passes over it ("3.28 53784E+00" is read as 3.2853784).
    const std::string text = text_of(l, f.first, f.last);
    if (const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
        b != std::string::npos && text.substr(b, e - b + 1).find(' ') != std::string::npos) {
      f.kind = FieldFault::blank_inside;
      f.written = text.substr(b, e - b + 1);
      // The value with its exponent, as the messages print numbers.
      if (const auto ed = written::edit(field.edit)) {
        if (const auto x = written::read(text, *ed); x && std::isfinite(*x)) {
          std::array<char, 64> buf{};
          const auto put = std::to_chars(buf.data(), buf.data() + buf.size(), *x, std::chars_format::scientific);
          f.read.assign(buf.data(), put.ptr);
          if (const std::size_t ex = f.read.find('e'); ex != std::string::npos) {
            f.read[ex] = 'E';
            if (f.read.size() - ex == 3) f.read.insert(ex + 2, "0");  // two exponent digits, as E edits write them
          }
          if (f.read.find('.') == std::string::npos) f.read.insert(f.read.find('E'), ".0");
        }
      }
      if (f.read.empty()) f.read = "unreadable";
      out.push_back(f);
      continue;
    }
    if (across != 0 && !across_blank && across - 1 >= f.first && across - 1 <= f.last) {
      f.kind = FieldFault::across;
      out.push_back(f);
      continue;
    }
    // A number left out: its blank columns would be read as 0.
    if (l.find_first_not_of(' ', static_cast<std::size_t>(f.first - 1)) >= static_cast<std::size_t>(f.last)) {
      f.kind = FieldFault::left_out;
      out.push_back(f);
      continue;
    }
    f.point = written::without_point(l, f.first, f.last, f.edit);
    if (f.point.first == 0) continue;
    f.kind = FieldFault::without_point;
    out.push_back(f);
  }
  // A number after the last field, in columns that no field reads: it
  // would be dropped.  Digits alone ending in column 80 are the record's
  // line number.
  for (int c = last_field + 1; c <= static_cast<int>(l.size()) && c <= 80; ++c) {
    if (at(l, c) == ' ' || at(l, c - 1) != ' ') continue;
    int e = c;
    while (e < 80 && at(l, e + 1) != ' ') ++e;
    const std::string t = text_of(l, c, e);
    const bool line_number = e == 80 && t.find_first_not_of("0123456789") == std::string::npos;
    if (line_number || !has_digit(t) || !written::parse(t)) continue;
    FieldFault f;
    f.kind = FieldFault::outside;
    f.first = c;
    f.last = e;
    f.written = t;
    out.push_back(f);
    break;
  }
  return out;
}

std::vector<DataLine::FieldFault> DataLine::without_points(std::string_view line) const {
  std::vector<FieldFault> out;
  for (const mech::Stretch& field : layout_.stretches) {
    // The real numbers; an integer field has no decimal point.
    if (field.kind != K::kNumber || field.edit.empty() || field.edit.front() == 'I') continue;
    FieldFault f;
    f.kind = FieldFault::without_point;
    f.first = field.first;
    f.last = field.last;
    f.name = std::string(field.name);
    f.edit = std::string(field.edit);
    f.point = written::without_point(line, f.first, f.last, f.edit);
    if (f.point.first != 0) out.push_back(f);
  }
  return out;
}

int DataLine::name_byte(std::string_view line) const {
  const diviva::fortio::FieldPlace& name = place("NAME");
  for (int c = name.first; c <= name.last && c <= static_cast<int>(line.size()); ++c) {
    const auto b = static_cast<unsigned char>(line[static_cast<std::size_t>(c - 1)]);
    if (b < 0x20 || b >= 0x7F) return c;
  }
  return 0;
}

bool DataLine::values(std::string_view line, LineValues& values) const {
  // The columns of a line (a record shorter than the format reads has
  // blanks in its missing columns, as in the file).
  if (line.size() < static_cast<std::size_t>(kind_.after_fields() - 1)) {
    thread_local std::string padded;
    as_line(line, padded);
    if (!kind_.values(padded, values)) return false;
  } else if (!kind_.values(line, values)) {
    return false;
  }
  if (!finite_only_) return true;
  for (std::size_t k = 0; k < kind_.places().size() && k < kind_.roles().size(); ++k) {
    const std::string& edit = kind_.places()[k].edit;
    if (edit.find('A') != std::string::npos) continue;
    if (!std::isfinite(values.number(kind_.roles()[k]))) return false;
  }
  return true;
}

const DataLine& thermo_first() {
  static const std::string format = record_formats(kThermoRecordFormat).at(0);
  static const DataLine k("thermo_first", format,
                          {"NAME", "SYMBOL 1", "ATOMS 1", "SYMBOL 2", "ATOMS 2", "SYMBOL 3", "ATOMS 3", "SYMBOL 4",
                           "ATOMS 4", "LOWER", "UPPER", "SWITCH"},
                          0, kThermoFirstLine);
  return k;
}
const DataLine& thermo_five() {
  static const std::string format = record_formats(kThermoRecordFormat).at(1);
  static const DataLine k("thermo_five", format,
                          {"COEFFICIENT 1", "COEFFICIENT 2", "COEFFICIENT 3", "COEFFICIENT 4", "COEFFICIENT 5"}, 76,
                          kThermoFiveCoefficientsLine);
  return k;
}
const DataLine& thermo_four() {
  static const std::string format = record_formats(kThermoRecordFormat).at(3);
  static const DataLine k("thermo_four", format,
                          {"COEFFICIENT 1", "COEFFICIENT 2", "COEFFICIENT 3", "COEFFICIENT 4"}, 61,
                          kThermoFourCoefficientsLine);
  return k;
}
const DataLine& transport() {
  // The transport unit refuses a value that reads as infinite or not a number.
  static const DataLine k("transport", kTransportFormat,
                          {"NAME", "GEOMETRY", "MOLAR MASS", "WELL DEPTH", "DIAMETER", "DIPOLE", "POLARISABILITY",
                           "ROTATION"},
                          kTransportCard, kTransportLine, true);
  return k;
}

namespace {

// The columns of the field of role `role` of `kind`, and the name its
// layout gives it in messages.
ValueFault fault_at(const DataLine& kind, std::string_view role, std::string why) {
  const diviva::fortio::FieldPlace& p = kind.place(role);
  return {p.first, p.last, std::move(why)};
}
std::string field_name(const DataLine& kind, std::string_view role) {
  const diviva::fortio::FieldPlace& p = kind.place(role);
  for (const mech::Stretch& s : kind.layout().stretches)
    if (s.first == p.first) return std::string(s.name);
  return std::string(role);
}

}  // namespace

std::optional<ValueFault> thermo_temperature_fault(const LineValues& v) {
  const DataLine& k = thermo_first();
  for (const char* role : {"LOWER", "UPPER"}) {
    if (!v.blank(role)) continue;
    return fault_at(k, role, "the " + field_name(k, role) + " is left out: columns " + k.columns(role) +
                                 " are blank and would be read as 0 K; write it in K");
  }
  const double low = v.number("LOWER"), high = v.number("UPPER");
  if (!(low < high))
    return fault_at(k, "LOWER", "the lower temperature limit " + shortest(low) + " K is not below the upper limit " +
                                    shortest(high) + " K: write the lower limit in columns " + k.columns("LOWER") +
                                    ", the upper in " + k.columns("UPPER"));
  // A switch temperature of 0 (or a blank field) is 1000 K.
  const double written = v.number("SWITCH");
  const double sw = written == 0.0 ? 1000.0 : written;
  if (!(sw >= low && sw <= high))
    return fault_at(k, "SWITCH",
                    "the switch temperature " + shortest(sw) + " K" + (written == 0.0 ? " (a blank switch field)" : "") +
                        " lies outside the range of the record, " + shortest(low) + " K to " + shortest(high) +
                        " K: write a switch temperature within it in columns " + k.columns("SWITCH"));
  return std::nullopt;
}

std::vector<ValueFault> transport_value_faults(const LineValues& v) {
  const DataLine& k = transport();
  std::vector<ValueFault> out;
  for (const std::string& role : k.kind().roles()) {
    if (role == "NAME") continue;
    const diviva::fortio::FieldPlace& p = k.place(role);
    if (v.blank(role)) {
      out.push_back(fault_at(k, role, "columns " + k.columns(role) + " (" + field_name(k, role) + ", " + p.edit +
                                          ") are blank and would be read as 0: write the value, " +
                                          (role == "GEOMETRY" ? std::string("0 for an atom") : std::string("0. for 0"))));
      continue;
    }
    if (role == "GEOMETRY") {
      const int g = v.whole(role);
      if (g != 0 && g != 1 && g != 2)
        out.push_back(fault_at(k, role, "the geometry index in columns " + k.columns(role) + " is " + std::to_string(g) +
                                            ": write 0 for an atom, 1 for a linear molecule, 2 for a nonlinear one"));
    } else if (role == "WELL DEPTH" || role == "DIAMETER") {
      const double x = v.number(role);
      if (!(x > 0.0))
        out.push_back(fault_at(k, role, "the " + field_name(k, role) + " in columns " + k.columns(role) + " is " +
                                            shortest(x) + ": the collision integrals need a value above 0; write " +
                                            (role == "WELL DEPTH" ? "epsilon/k in K" : "sigma in Angstrom")));
    }
  }
  return out;
}

const DataLine* data_line_named(std::string_view name) {
  for (const DataLine* k : {&thermo_first(), &thermo_five(), &thermo_four(), &transport()})
    if (k->name() == name) return k;
  return nullptr;
}

namespace {

// A record that holds nothing in the columns of a line (keywords::kLine).
bool blank_text(std::string_view t) {
  const std::string_view columns = t.substr(0, std::min(t.size(), static_cast<std::size_t>(keywords::last_column())));
  return columns.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::vector<std::string> thermo_line_kinds(const TextWalk& walk) {
  // The lines of a record in order: its first line, two lines of five
  // coefficients, one of four (the records of kThermoRecordFormat).
  static const std::vector<std::string> kRecord = [] {
    std::vector<std::string> names;
    for (const std::string& f : record_formats(kThermoRecordFormat))
      for (const DataLine* k : {&thermo_first(), &thermo_five(), &thermo_four()})
        if (k->format() == f) {
          names.emplace_back(k->name());
          break;
        }
    return names;
  }();
  const std::vector<std::size_t> starts = thermo_record_starts(walk);
  std::size_t written = static_cast<std::size_t>(walk.size());
  while (written > 0 && blank_text(walk.records[written - 1].text)) --written;
  std::vector<std::string> out(static_cast<std::size_t>(walk.size()));
  std::size_t r = 0;
  for (std::size_t n = 0; n < written; ++n) {
    while (r + 1 < starts.size() && starts[r + 1] <= n) ++r;
    const std::size_t start = starts.empty() ? 0 : starts[r];
    if (!blank_text(walk.records[n].text)) out[n] = kRecord[(n - start) % kRecord.size()];
  }
  return out;
}

namespace {

// Whether a line of the thermodynamic data begins a record (see
// thermo_record_starts).
bool begins_record(std::string_view t) {
  if (t.size() >= 80 && t[79] >= '1' && t[79] <= '4') return t[79] == '1';
  return !t.empty() && std::isalpha(static_cast<unsigned char>(t[0])) != 0;
}

}  // namespace

std::vector<std::size_t> thermo_record_starts(const TextWalk& walk) {
  constexpr std::size_t kLines = 4;
  std::size_t written = static_cast<std::size_t>(walk.size());
  while (written > 0 && blank_text(walk.records[written - 1].text)) --written;
  std::vector<std::size_t> starts;
  for (std::size_t n = 0; n < written;) {
    starts.push_back(n);
    std::size_t length = kLines;
    if (begins_record(walk.records[n].text)) {
      for (std::size_t k = 1; k < kLines && n + k < written; ++k) {
        if (begins_record(walk.records[n + k].text)) {
          length = k;
          break;
        }
      }
    }
    n += length;
  }
  return starts;
}

std::vector<std::string> transport_line_kinds(const TextWalk& walk) {
  return std::vector<std::string>(static_cast<std::size_t>(walk.size()), std::string(transport().name()));
}

std::optional<Misplaced> misplaced_number(std::string_view line, const mech::LineLayout& layout, bool strays) {
  // Across a boundary.  A number that runs on from its field into columns
  // that are not read is read as written when the whole of it has the value
  // of the part in the field ("1000.000" in a field that ends after
  // "1000.00"): those columns are then left out and the line looked at again.
  // Its remark (mech::as_read) is not looked at.
  std::string seen = mech::as_read(line, layout);
  for (;;) {
    const mech::NumberAcross n = mech::number_across(seen, layout);
    if (n.column == 0) break;
    const mech::Stretch* l = stretch_at(layout, n.column - 1);
    const mech::Stretch* r = stretch_at(layout, n.column);
    if (l != nullptr && r != nullptr && l->kind == K::kNumber && r->kind == K::kUnread && n.first >= l->first) {
      const auto e = written::edit(l->edit);
      const std::string whole = text_of(seen, n.first, n.last);
      const auto all = e ? written::read(whole, {e->letter == 'I' ? 'I' : 'E', static_cast<int>(whole.size()),
                                                 e->decimals, e->scaled})
                         : std::nullopt;
      const auto part = e ? written::read(text_of(seen, l->first, l->last), *e) : std::nullopt;
      // A blank inside leaves the digits after it out of the field's value
      // ("280.00 0", its last digit past the field, is no 280.000).
      if (whole.find(' ') == std::string::npos && written::parse(whole) && all && part && *all == *part) {
        for (int c = n.column; c <= n.last; ++c) seen[static_cast<std::size_t>(c - 1)] = ' ';
        continue;
      }
    }
    Misplaced m;
    m.fault = "runs over the edge of its field into column " + std::to_string(n.column);
    if (const std::string w(n.written); w.find(' ') != std::string::npos)
      m.fault = "has a blank inside it in column " + std::to_string(n.first + static_cast<int>(w.find(' '))) +
                " and " + m.fault;
    m.written = std::string(n.written);
    m.first = n.first;
    m.last = n.last;
    if (l != nullptr && r != nullptr) {
      m.reading = described(line, *l, n.first, n.column - 1) + " and " + described(line, *r, n.column, n.last);
    }
    return m;
  }
  line = seen;
  const auto& st = layout.stretches;
  for (std::size_t k = 0; k < st.size(); ++k) {
    const mech::Stretch& s = st[k];
    // The runs of non-blank characters of the stretch.
    struct Run {
      int first, last;
    };
    std::vector<Run> runs;
    for (int c = s.first; c <= s.last; ++c) {
      if (at(line, c) == ' ') continue;
      if (runs.empty() || runs.back().last != c - 1) {
        runs.push_back({c, c});
      } else {
        runs.back().last = c;
      }
    }
    if (s.kind == K::kNumber) {
      // Two numbers in one field are read as one.
      int with_digits = 0;
      for (const Run& r : runs)
        if (has_digit(text_of(line, r.first, r.last))) ++with_digits;
      // A sign or a point apart from the digits of its number ("- 200.0")
      // is a blank inside one number, which the edit passes over as well.
      if (with_digits == 0 || runs.size() < 2) continue;
      Misplaced m;
      m.fault = with_digits >= 2 ? "stands in one field with another number, and the two are read as one"
                                 : "has a blank inside it, and is read as one number without it";
      m.first = runs.front().first;
      m.last = runs.back().last;
      m.written = text_of(line, m.first, m.last);
      m.reading = described(line, s, m.first, m.last);
      return m;
    }
    if (s.kind == K::kUnread && k > 0 && st[k - 1].kind == K::kNumber &&
        text_of(line, st[k - 1].first, st[k - 1].last).find_first_not_of(' ') != std::string::npos) {
      // Digits standing apart after the number of a field, a blank between,
      // in columns that are not read ("280.00 0" with its last digit past
      // the field is read as 280.00), as the number rule of every file
      // refuses a blank inside a number.  Digits in the last column of a
      // line without stray numbers (the record's line number of fort.9)
      // are read as written, and so is a remark: from a word that is no
      // number on, nothing is a number.
      const mech::Stretch& f = st[k - 1];
      for (const Run& r : runs) {
        const std::string t = text_of(line, r.first, r.last);
        if (!written::parse(t)) break;
        if (!has_digit(t) || (!strays && r.last == 80)) continue;
        Misplaced m;
        m.fault = "stands apart from the number of its field, a blank between, in columns that are not read";
        m.first = f.first;
        while (at(line, m.first) == ' ') ++m.first;
        m.last = r.last;
        m.written = text_of(line, m.first, m.last);
        m.reading = described(line, f, f.first, f.last) + " and " + written::columns(r.first, r.last) + " not read";
        return m;
      }
    }
    if (s.kind == K::kCard) {
      // A number in the card columns that is no card number is a value
      // that no field reads, dropped without a word ("7.5" in columns
      // 73-75 of fort.1, "4" in column 80): refused, by the card-number
      // rule of fort.2 and fort.4 (a card number fills the card columns:
      // fort.1's 00000004 in columns 73-80); a remark was taken out before.
      for (const Run& r : runs) {
        const std::string t = text_of(line, r.first, r.last);
        if (!has_digit(t) || !written::parse(t) || mech::is_card_number(r.first, r.last, s.first)) continue;
        Misplaced m;
        m.fault = "stands in the card columns " + std::to_string(s.first) + "-" + std::to_string(s.last) +
                  ", which are not read, and is no card number (a card number fills all of them)";
        m.first = r.first;
        m.last = r.last;
        m.written = t;
        m.reading = written::columns(r.first, r.last) + " not read";
        return m;
      }
    }
    if (strays && s.kind == K::kUnread && k > 0 && st[k - 1].kind == K::kNumber) {
      // A number moved out of its field leaves the field blank (the whole
      // of it, when it runs on into the card columns).
      const mech::Stretch& f = st[k - 1];
      if (text_of(line, f.first, f.last).find_first_not_of(' ') != std::string::npos) continue;
      if (!runs.empty() && runs.back().last == s.last)
        while (runs.back().last < 80 && at(line, runs.back().last + 1) != ' ') ++runs.back().last;
      for (const Run& r : runs) {
        const std::string t = text_of(line, r.first, r.last);
        if (!has_digit(t) || written::parse(t) == std::nullopt) continue;
        Misplaced m;
        m.fault = "stands outside the fields, in columns that are not read, while the field before them is blank";
        m.first = r.first;
        m.last = r.last;
        m.written = t;
        m.reading = described(line, f, f.first, f.last);
        return m;
      }
    }
  }
  return std::nullopt;
}

}  // namespace qelpre::data
