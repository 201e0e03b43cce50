// Thermodynamic data: NASA polynomials of the species and their evaluation.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diviva/physchem/plausible.h"
#include "diviva/util/number_text.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/input/written.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Sign character printed before a listed coefficient.
std::string sign_of(double v, bool first) {
  if (first) return " ";
  return v < 0.0 ? "-" : "+";
}

// Coefficients of the range that applies at t (warning above the upper limit).
const double* range(int i, double t, const Thermo& thermo, int nfile6) {
  const double* lim = thermo.hinf + 3 * (i - 1);
  if (t >= lim[1]) {
    if (t > lim[2]) {
      fortio::write(nfile6,
                    "('0','WARNING: Temperature (',F6.0,') exceeds upper limit',' of reliability (',F6.0,')',/,"
                    "' for fit of thermodynamic properties of species no.',I3)",
                    {t, lim[2], i});
    }
    return thermo.hcph + 7 * (i - 1);
  }
  return thermo.hcpl + 7 * (i - 1);
}

// The two ranges of a fit should give the same cp, h and s at the switch
// temperature; a jump there (usually a typing error in one range) makes the
// enthalpy and the equilibrium constants jump as a mixture crosses it.  The
// published data sets meet within 1E-4 in cp/R, h/RT and s/R.
void warn_if_ranges_do_not_meet(int nfile6, const std::string& name, const double* lo, const double* hi, double tsw) {
  constexpr double kJump = 0.01;
  if (!(tsw > 0.0)) return;
  auto cp = [&](const double* a) { return (((a[4] * tsw + a[3]) * tsw + a[2]) * tsw + a[1]) * tsw + a[0]; };
  auto h = [&](const double* a) {
    return ((((a[4] / 5.0 * tsw + a[3] / 4.0) * tsw + a[2] / 3.0) * tsw + a[1] / 2.0) * tsw + a[0]) * tsw + a[5];
  };
  auto s = [&](const double* a) {
    return (((a[4] / 4.0 * tsw + a[3] / 3.0) * tsw + a[2] / 2.0) * tsw + a[1]) * tsw + a[0] * std::log(tsw) + a[6];
  };
  const double dcp = (cp(hi) - cp(lo)) / RGAS;
  const double dh = (h(hi) - h(lo)) / (RGAS * tsw);
  const double ds = (s(hi) - s(lo)) / RGAS;
  if (std::fabs(dcp) > kJump || std::fabs(dh) > kJump || std::fabs(ds) > kJump) {
    fortio::write(nfile6,
                  "(1H0,5X,'WARNING - Thermodynamic data of species ',A8,': the two ranges do not meet at ',F7.1,"
                  "' K',/,6X,'(high minus low range: CP/R',1PE10.2,', H/RT',1PE10.2,', S/R',1PE10.2,')')",
                  {name, tsw, dcp, dh, ds});
  }
}

// The lines of the walked data file, each as a line is read
// (keywords::kLine): the checks and the messages look at these.
std::vector<std::string> data_lines(const TextWalk& walk) {
  std::vector<std::string> lines;
  lines.reserve(walk.records.size());
  for (const WalkedRecord& r : walk.records) data::as_line(r.text, lines.emplace_back());
  return lines;
}

// The line of the text the user wrote (fort.9) that line n (from 0) of the
// data file was made from: "fort.9, line 17".
std::string where(const TextWalk& walk, std::size_t n) { return walk.where(static_cast<int>(n) + 1); }
int line_of(const TextWalk& walk, std::size_t n) {
  return n < walk.records.size() ? walk.records[n].line : 0;
}
std::string file_of(const TextWalk& walk) { return walk.file; }

std::string shown(const std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  return line.substr(0, end == std::string::npos ? 0 : end + 1);
}

// The text of a line up to its first blank (the whole name, where the
// format reads columns 1-8 of it).
std::string first_word(const std::string& l) { return l.substr(0, l.find(' ')); }

// The name field of the first line of a record ("1-8").
const fortio::FieldPlace& name_field() { return data::thermo_first().place("NAME"); }

// The lines of a record: the records of its format.
std::size_t record_lines() {
  static const std::size_t n = data::record_formats(data::kThermoRecordFormat).size();
  return n;
}

// The first lines of the records of the data file being read
// (data::thermo_record_starts), set when its reading begins.
std::vector<std::size_t> record_starts;

// The line (from 0) where record r begins; past the last record, the
// records that would follow it at four lines each.
std::size_t record_start(std::size_t r) {
  if (r < record_starts.size()) return record_starts[r];
  const std::size_t last = record_starts.empty() ? 0 : record_starts.back() + record_lines();
  return last + record_lines() * (r - std::min(r, record_starts.size()));
}

// The first line of the record that holds line n.
std::size_t record_holding(std::size_t n) {
  const auto after = std::upper_bound(record_starts.begin(), record_starts.end(), n);
  if (after == record_starts.begin()) return n - n % record_lines();
  const std::size_t start = *(after - 1);
  return start + record_lines() * ((n - start) / record_lines());
}

// A number as the messages print it, with its exponent letter ("2.0055376E-14").
std::string upper(std::string t) {
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

// A field's width as the messages say it ("three columns").
std::string in_words(int n) {
  static constexpr std::array<const char*, 10> kWords = {"no",  "one", "two",   "three", "four",
                                                         "five", "six", "seven", "eight", "nine"};
  return n >= 0 && n < 10 ? kWords[static_cast<std::size_t>(n)] : std::to_string(n);
}

// The kind that reads line n of the data file (a line of a record: the
// reader reads no other).
const data::DataLine& kind_of(const std::vector<std::string>& kinds, std::size_t n) {
  const data::DataLine* k = n < kinds.size() ? data::data_line_named(kinds[n]) : nullptr;
  return k != nullptr ? *k : data::thermo_first();
}

// A number of line n of the data file that the number rule of every
// fixed-column file refuses (DataLine::misread): the message with its
// sentence.
void number_misread(int nfile6, const TextWalk& walk, const std::string& species, const std::string& line,
                    std::size_t n, const std::string& fault) {
  fortio::write(nfile6,
                "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': a number is not read as written:',/,"
                "6X,A,/,6X,'Line: ',A)",
                {species, where(walk, n), fault, shown(line)});
}

// The coefficients of record r are E15.8 fields (five on its second and
// third lines, four on its fourth): one written without a decimal point has
// eight implied decimals ("1" is read as 1E-08).  Writes the message for
// each such coefficient of the record, line by line up to `most` lines;
// returns the lines refused.
int coefficients_with_points(int nfile6, const TextWalk& walk, const std::string& species,
                             const std::vector<std::string>& lines, const std::vector<std::string>& kinds,
                             std::size_t r, int most) {
  int refused = 0;
  for (std::size_t k = 1; k < record_lines() && refused < most; ++k) {
    const std::size_t n = record_start(r) + k;
    if (n >= lines.size()) break;
    const std::string& line = lines[n];
    // The coefficients as the kind of the line checks them, then each
    // number whole by the number rule of every fixed-column file.
    const std::vector<data::DataLine::FieldFault> faults = kind_of(kinds, n).field_faults(line);
    if (faults.empty()) {
      if (const auto fault = kind_of(kinds, n).misread(walk.records[n].text)) {
        number_misread(nfile6, walk, species, line, n, *fault);
        ++refused;
      }
      continue;
    }
    const bool ok = faults.empty();
    for (const data::DataLine::FieldFault& f : faults) {
      using Fault = data::DataLine::FieldFault;
      const int first = f.first, last = f.last;
      if (f.kind == Fault::across) {
        fortio::write(nfile6,
                      "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': a coefficient ',"
                      "'runs over the edge of its field',/,6X,'(line ',I1,' of the record, columns ',A,' and ',A,"
                      "', ',A,' each): it would be read as two other numbers',/,6X,'Line: ',A)",
                      {species, where(walk, n), static_cast<int>(k + 1), std::to_string(first) + "-" + std::to_string(last),
                       std::to_string(last + 1) + "-" + std::to_string(last + (last - first + 1)), f.edit,
                       shown(line)});
      } else if (f.kind == Fault::blank_inside) {
        fortio::write(nfile6,
                      "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': a coefficient has a blank ',"
                      "'inside it',/,6X,'(line ',I1,' of the record, columns ',A,', ',A,'): \"',A,'\" would be read as ',"
                      "A,'; write the number without blanks',/,6X,'Line: ',A)",
                      {species, where(walk, n), static_cast<int>(k + 1), std::to_string(first) + "-" + std::to_string(last),
                       f.edit, f.written, upper(f.read), shown(line)});
      } else if (f.kind == Fault::outside) {
        fortio::write(nfile6,
                      "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': \"',A,'\" in columns ',A,"
                      "' is a number that no field reads',/,6X,'(line ',I1,' of the record holds ',I1,' coefficients, ',"
                      "'in columns 1-',I0,'; it would be dropped): write each coefficient in its own field',/,"
                      "6X,'Line: ',A)",
                      {species, where(walk, n), f.written, std::to_string(first) + "-" + std::to_string(last),
                       static_cast<int>(k + 1), static_cast<int>(kind_of(kinds, n).kind().places().size()),
                       kind_of(kinds, n).kind().places().back().last, shown(line)});
      } else if (f.kind == Fault::left_out) {
        fortio::write(nfile6,
                      "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': a coefficient is left out:',"
                      "/,6X,'columns ',A,' (line ',I1,' of the record, ',A,') are blank and would be read as 0; ',"
                      "'write 0.00000000E+00 for a coefficient 0',/,6X,'Line: ',A)",
                      {species, where(walk, n), std::to_string(first) + "-" + std::to_string(last), static_cast<int>(k + 1), f.edit,
                       shown(line)});
      } else {
        const written::WithoutPoint& w = f.point;
        fortio::write(nfile6,
                      "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': a coefficient ',"
                      "'without a decimal point is read with ',A,' implied decimals',/,6X,'(line ',I1,' of the record, ',"
                      "'columns ',A,', ',A,')',/,6X,'Line: ',A,/,"
                      "6X,'Written: \"',A,'\" in ',A,' is read as ',A,': write \"',A,'\"')",
                      {species, where(walk, n), std::to_string(w.decimals), static_cast<int>(k + 1),
                       std::to_string(first) + "-" + std::to_string(last), f.edit, shown(line), w.written,
                       written::columns(w.first, w.last), w.read, w.meant});
      }
    }
    if (!ok) ++refused;
  }
  return refused;
}

// The temperatures of the first line of record r are read as written (each
// in its field); otherwise the message and false.
bool temperatures_in_their_fields(int nfile6, const TextWalk& walk, const std::string& species,
                                  const std::vector<std::string>& lines, std::size_t r) {
  const std::string& line = lines[record_start(r)];
  const data::DataLine& first = data::thermo_first();
  const auto m = first.misplaced(line, false);
  if (!m) {
    const auto fault = first.misread(walk.records[record_start(r)].text);
    if (!fault) return true;
    number_misread(nfile6, walk, species, line, record_start(r), *fault);
    return false;
  }
  fortio::write(nfile6,
                "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': a temperature ',A,/,"
                "6X,'(lower limit in columns ',A,', upper limit in ',A,', switch temperature in ',A,')',/,"
                "6X,'Line: ',A,/,6X,'Written: \"',A,'\" in ',A,'; read as ',A)",
                {species, where(walk, record_start(r)), m->fault, first.columns("LOWER"), first.columns("UPPER"),
                 first.columns("SWITCH"),
                 shown(line), m->written, written::columns(m->first, m->last),
                 m->reading});
  return false;
}

// The temperatures of the first line of record r, read as written, are
// those of a range (thermo_temperature_fault): the lower limit below the
// upper, the switch temperature within them.  Otherwise the message and
// false.
bool temperatures_of_a_range(int nfile6, const TextWalk& walk, const std::string& species,
                             const std::vector<std::string>& lines, std::size_t r, const LineValues& values) {
  const auto f = data::thermo_temperature_fault(values);
  if (!f) return true;
  const data::DataLine& first = data::thermo_first();
  fortio::write(nfile6,
                "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': ',A,/,"
                "6X,'(lower limit in columns ',A,', upper limit in ',A,', switch temperature in ',A,')',/,"
                "6X,'Line: ',A)",
                {species, where(walk, record_start(r)), f->why, first.columns("LOWER"), first.columns("UPPER"),
                 first.columns("SWITCH"), shown(lines[record_start(r)])});
  return false;
}

// The four element slots of the first line of record r, a symbol in two
// columns and an atom count in three from column 25: a count without a
// symbol, or a symbol without a count (read as 0 atoms), is a slot written
// a column or more off its place ("N      2" gives N no atom and a blank
// symbol two).  Otherwise the message and false.
bool element_slots_whole(int nfile6, const TextWalk& walk, const std::string& species, const std::vector<std::string>& lines,
                         std::size_t r) {
  const std::string& line = lines[record_start(r)];
  const auto f = data::thermo_first().slot_fault(line);
  if (!f) return true;
  using Fault = data::DataLine::SlotFault;
  const int count_width = f->atoms.last - f->atoms.first + 1;
  if (f->kind == Fault::blank_inside) {
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': the atom count of element ',"
                  "'slot ',I1,' has a blank inside a number:',/,6X,'\"',A,'\" in ',A,' is read as ',A,"
                  "' atoms; write the count without blanks, whole in its ',A,' columns',/,6X,'Line: ',A)",
                  {species, where(walk, record_start(r)), f->slot,
                   f->atoms_text.substr(static_cast<std::size_t>(f->written_first - f->atoms.first),
                                        static_cast<std::size_t>(f->written_last - f->written_first + 1)),
                   written::columns(f->written_first, f->written_last), f->read_count, in_words(count_width),
                   shown(line)});
  } else if (f->kind == Fault::off_its_place) {
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': element slot ',I1,' is read as ',"
                  "'symbol \"',A,'\" (',A,') with ',A,' atoms (',A,')',/,"
                  "6X,'(a symbol stands from the first of its ',A,' columns, its count in the ',A,' after them)',/,"
                  "6X,'Line: ',A)",
                  {species, where(walk, record_start(r)), f->slot, f->symbol_text, written::columns(f->symbol.first, f->symbol.last),
                   f->read_count, written::columns(f->atoms.first, f->atoms.last),
                   in_words(f->symbol.last - f->symbol.first + 1), in_words(count_width), shown(line)});
  } else {
    const bool no_symbol = f->symbol_text.find_first_not_of(' ') == std::string::npos;
    const std::string what =
        no_symbol ? "an atom count without an element symbol (\"" +
                        shown(f->atoms_text.substr(f->atoms_text.find_first_not_of(' '))) + "\")"
                  : "an element symbol without an atom count (\"" + shown(f->symbol_text) + "\")";
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': element slot ',I1,' holds ',A,/,"
                  "6X,'(symbol in ',A,', atom count in ',A,')',/,6X,'Line: ',A)",
                  {species, where(walk, record_start(r)), f->slot, what, written::columns(f->symbol.first, f->symbol.last),
                   written::columns(f->atoms.first, f->atoms.last), shown(line)});
  }
  return false;
}

// A line of the data file that holds nothing.
bool blank_line(const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; }

// The lines of the data file up to its last line that holds something:
// blank lines after it belong to no record.
std::size_t written_lines(const std::vector<std::string>& lines) {
  std::size_t n = lines.size();
  while (n > 0 && blank_line(lines[n - 1])) --n;
  return n;
}

// Whether the record beginning at line n of the data file does not read
// only because of a decimal comma: every number field of its four lines
// that its edit cannot read holds a comma, and one does.
bool unread_for_a_comma(const std::vector<std::string>& lines, const std::vector<std::string>& kinds, std::size_t n) {
  if (n + record_lines() > lines.size()) return false;
  bool comma = false;
  for (std::size_t at = n; at < n + record_lines(); ++at) {
    if (at >= kinds.size() || data::data_line_named(kinds[at]) == nullptr) return false;
    for (const fortio::FieldPlace& f : kind_of(kinds, at).kind().places()) {
      if (f.edit[0] == 'A') continue;
      const std::string text =
          lines[at].substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.last - f.first + 1));
      if (written::read(text, *written::edit(f.edit))) continue;
      if (text.find(',') == std::string::npos) return false;
      comma = true;
    }
  }
  return comma;
}

// Why the record beginning at line n of the data file does not read: the
// first field that its edit cannot read, or the end of the file within it;
// and the line (from 0) that shows it.
struct Unreadable {
  std::string why;
  std::size_t line;
};
Unreadable why_unreadable(const TextWalk& walk, const std::vector<std::string>& lines,
                          const std::vector<std::string>& kinds, std::size_t n) {
  const std::size_t written = written_lines(lines);
  if (n + record_lines() > written) {
    return {"the file ends within it, after " + std::to_string(written - n) + " of its 4 lines", n};
  }
  // The number fields of the record's four lines, as their kinds place them.
  for (std::size_t at = n; at < n + record_lines(); ++at) {
    for (const fortio::FieldPlace& f : kind_of(kinds, at).kind().places()) {
      if (f.edit[0] == 'A') continue;
      const std::string text =
          lines[at].substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.last - f.first + 1));
      if (written::read(text, *written::edit(f.edit))) continue;
      // A decimal comma, as the number rule of every file says it.
      if (text.find(',') != std::string::npos)
        if (const auto fault = kind_of(kinds, at).misread(walk.records[at].text))
          return {where(walk, at) + ": " + *fault, at};
      // A spelling that the edit alone would read as a value says what to write.
      const std::string why = diviva::numtext::why_not(text);
      return {where(walk, at) + ", " + written::columns(f.first, f.last) + " (" + f.edit + "): \"" +
                  shown(text.substr(text.find_first_not_of(' '))) + "\" is not a number" +
                  (why.empty() ? std::string() : ": " + why),
              at};
    }
  }
  // A number of the record's four lines not read whole, as the number rule
  // of every file says it.
  for (std::size_t at = n; at < n + record_lines(); ++at)
    if (const auto fault = kind_of(kinds, at).misread(walk.records[at].text)) return {where(walk, at) + ": " + *fault, at};
  return {"it does not fit the layout", n};
}

// How a record names its species.
enum class Named {
  in_columns_1_to_8,  // the name ends within columns 1-8 (a blank after it)
  text_from_column_9, // columns 1-8 written to the last, and text from
                      // column 9 on: a source or a date ("GRI-Mech 3.0"),
                      // or a longer name ("c6h12ooh-2")
};

// The places of the fields of the first line of a record among its
// kind's fields, by their roles.
struct FirstLineFields {
  std::size_t name, lower, upper, sw;
  std::array<std::size_t, 4> symbol, atoms;
  FirstLineFields() {
    const LineKind& k = data::thermo_first().kind();
    name = k.field("NAME");
    lower = k.field("LOWER");
    upper = k.field("UPPER");
    sw = k.field("SWITCH");
    for (std::size_t e = 0; e < symbol.size(); ++e) {
      symbol[e] = k.field("SYMBOL " + std::to_string(e + 1));
      atoms[e] = k.field("ATOMS " + std::to_string(e + 1));
    }
  }
};

// A record as read.
struct Record {
  std::string name;  // columns 1-8
  std::array<std::string, 4> sym;
  std::array<int, 4> cnt{};
  double tlow = 0, thigh = 0, tsw = 0;
  std::array<double, 14> c{};  // the high range 1..7, then the low range 1..7
  Named named = Named::in_columns_1_to_8;
  bool read = true;  // false: the record does not read, and gives no species data
  // The record does not read for a decimal comma alone, and names no
  // species of the run: its values feed no result, and it is passed over
  // with a warning.
  bool unused_comma = false;
  // The lines of a record that the next record's first line cuts short
  // (0: not short).
  std::size_t short_lines = 0;
  bool same_data(const Record& o) const {
    return tlow == o.tlow && thigh == o.thigh && tsw == o.tsw && c == o.c && sym == o.sym && cnt == o.cnt;
  }
};


// The records follow each other four lines at a time: a blank line before
// the last written line would be read as a line of zeros (inside a record)
// or shift every record after it by one line (between records).  Blank
// lines after the last record are nothing.  The message names the line and
// its place; false when there is such a line.
bool no_blank_line_among_records(int nfile6, const TextWalk& walk, const std::vector<std::string>& lines) {
  const std::size_t last = written_lines(lines);
  for (std::size_t n = 0; n < last; ++n) {
    if (!blank_line(lines[n])) continue;
    const std::size_t first = record_holding(n);
    std::string place;
    if (n == first) {
      place = "where a record begins";
    } else {
      place = "as line " + std::to_string(n - first + 1) + " of the record of " + shown(first_word(lines[first])) +
              " beginning in line " + std::to_string(line_of(walk, first));
    }
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Thermodynamic data: ',A,' is blank, ',A,';',/,"
                  "6X,'a record is four lines, without blank lines inside it or between records (a blank line ',"
                  "'would be read',/,6X,'as numbers 0, and every line after it as the line before)')",
                  {where(walk, n), place});
    return false;
  }
  return true;
}

// Columns 1-8 of the first line of every record name a species: a byte
// there that cannot be part of a name (a control character, a byte of a
// character beyond ASCII) would make the name one that no species has.
// The message names the line and the column, for each record up to `most`
// of them; returns the lines named.
int names_of_printable_characters(int nfile6, const TextWalk& walk, const std::vector<std::string>& lines,
                                  const std::vector<Record>& recs, int most) {
  int named = 0;
  for (std::size_t r = 0; r < recs.size() && named < most; ++r) {
    if (!recs[r].read) continue;
    const std::string& l = lines[record_start(r)];
    const int c = data::thermo_first().name_byte(l);
    if (c == 0) continue;
    const auto b = static_cast<unsigned char>(l[static_cast<std::size_t>(c - 1)]);
    char code[8];
    std::snprintf(code, sizeof code, "%02X", b);
    fortio::write(nfile6,
                  "(1H0,5X,'ERROR - Thermodynamic data: ',A,', column ',I0,' holds the byte ',A,' (hexadecimal), ',"
                  "'which is no part of a name;',/,6X,'columns ',A,' name the species, in letters, digits and marks ',"
                  "'of ASCII',/,6X,'Line: ',A)",
                  {where(walk, record_start(r)), c, std::string(code), data::thermo_first().columns("NAME"),
                   shown(l)});
    ++named;
  }
  return named;
}

// Whether two names of three characters or more differ by one character
// written for another or by two neighbours swapped (H20 for H2O, HO2 for
// H2O), case aside.  Shorter names are one slip from too many others (N2,
// H2, O2) to be named.
bool one_slip_apart(std::string a, std::string b) {
  for (std::string* t : {&a, &b})
    for (char& ch : *t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (a == b || a.size() != b.size() || a.size() < 3) return false;
  std::size_t i = 0;
  while (a[i] == b[i]) ++i;
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// The place in fort.2 of a species that no record of the thermodynamic data
// names, and what to write: a name that begins right of its field's first
// column, or the names of the data one slip away.
void name_species_not_found(int nfile6, const TextWalk& walk, const SpeciesPlace& place,
                            const std::vector<Record>& recs) {
  std::string shown = place.written;
  shown.erase(shown.find_last_not_of(' ') + 1);
  write_species_place(nfile6, place);
  const std::size_t lead = place.written.find_first_not_of(' ');
  if (lead != 0 && lead != std::string::npos) {
    fortio::write(nfile6,
                  "(6X,'the name begins in column ',I0,', right of its field: a name is written from the first ',"
                  "'column of its field, ',I0,', as the records of ',A,' name it from column ',I0)",
                  {place.first + static_cast<int>(lead), place.first, file_of(walk), name_field().first});
    return;
  }
  std::vector<std::string> found;
  for (const Record& r : recs) {
    std::string n = r.name;
    n.erase(n.find_last_not_of(' ') + 1);
    if (!r.read || found.size() >= 3 || n.empty() || !one_slip_apart(shown, n)) continue;
    if (std::find(found.begin(), found.end(), n) == found.end()) found.push_back(n);
  }
  std::string near;
  for (const std::string& n : found) near += (near.empty() ? " " : ", ") + n;
  const std::string columns = data::thermo_first().columns("NAME");
  if (near.empty()) {
    fortio::write(nfile6,
                  "(6X,'no record of ',A,' names it in columns ',A,': write the name as the record of the species ',"
                  "'spells it, or add its record to ',A)",
                  {file_of(walk), columns, file_of(walk)});
  } else {
    fortio::write(nfile6,
                  "(6X,'no record of ',A,' names it in columns ',A,'; ',A,' has',A,': write the name as the record ',"
                  "'of the species spells it')",
                  {file_of(walk), columns, file_of(walk), near});
  }
}

}  // namespace

void genthe(int ns, int nuther, int nfile6, const std::string* nsymb, int test, int* ncheck, double* hcpl,
            double* hcph, double* hinf, std::string* sele, int* nele, bool& lgoon, const SpeciesPlace* places,
            std::vector<std::string>* records) {
  genthe(ns, walk_text(nuther), nfile6, nsymb, test, ncheck, hcpl, hcph, hinf, sele, nele, lgoon, places, records);
}

void genthe(int ns, const TextWalk& walk, int nfile6, const std::string* nsymb, int test, int* ncheck,
            double* hcpl, double* hcph, double* hinf, std::string* sele, int* nele, bool& lgoon,
            const SpeciesPlace* places, std::vector<std::string>* records) {
  lgoon = true;
  if (records != nullptr) records->assign(static_cast<std::size_t>(std::max(ns, 0)), std::string());
  if (walk.unreadable != 0) {
    fortio::write(nfile6, "(1H0,5X,'ERROR - Thermodynamic data ',A,/,6X,'(shorten that line)')",
                  {walk.unread_text()});
    lgoon = false;
    return;
  }
  const std::vector<std::string> lines = data_lines(walk);
  record_starts = data::thermo_record_starts(walk);
  // The kind of every line: the reader reads each line with it.
  const std::vector<std::string> kinds = data::thermo_line_kinds(walk);
  // The kind of each line by its name, looked up once per kind of line.
  std::vector<const data::DataLine*> kind_at(kinds.size(), nullptr);
  {
    std::string last;
    const data::DataLine* k = nullptr;
    for (std::size_t n = 0; n < kinds.size(); ++n) {
      if (kinds[n] != last) {
        last = kinds[n];
        k = data::data_line_named(last);
      }
      kind_at[n] = k;
    }
  }
  for (int i = 0; i < ns; ++i) ncheck[i] = 0;
  if (!no_blank_line_among_records(nfile6, walk, lines)) {
    lgoon = false;
    return;
  }

  // 1. The records.  One that does not read is named (in step 5) and passed
  // over, and the reading goes on with the next four lines, so that one run
  // names the refused lines of a file up to mech::kMostRefusedLines; the
  // reading stops at the record that reaches that number, or at one that
  // the file ends within.
  // A record that the blank lines after the last written line would
  // complete does not read either: they would be read as numbers 0 (no
  // kind reads them).
  const std::size_t written = written_lines(lines);
  std::vector<Record> recs;
  recs.reserve(written / record_lines() + 1);
  // Each line of a record read by its kind, the values by their roles (the
  // same values for every record).
  std::vector<LineValues> v(record_lines());
  int refused = 0;  // lines refused so far
  bool stopped = false;
  for (;;) {
    const std::size_t n = record_start(recs.size());
    if (n >= written) break;
    Record rec;
    for (auto& s : rec.sym) s.assign(2, ' ');
    // A record short of lines, with the next record after it: refused
    // alone, and the reading goes on with the next from its first line.
    if (const std::size_t next = record_start(recs.size() + 1);
        recs.size() + 1 < record_starts.size() && next - n < record_lines()) {
      rec.read = false;
      rec.short_lines = next - n;
      recs.push_back(std::move(rec));
      if (++refused >= mech::kMostRefusedLines) {
        stopped = true;
        break;
      }
      continue;
    }
    bool ok = n + record_lines() <= written;
    for (std::size_t k = 0; k < v.size() && ok; ++k) {
      const data::DataLine* kind = kind_at[n + k];
      ok = kind != nullptr && kind->values(walk.records[n + k].text, v[k]);
    }
    if (ok) {
      // The fields of the first line by their roles, looked up once.
      static const FirstLineFields f;
      rec.name = v[0].text_at(f.name);
      for (std::size_t e = 0; e < rec.sym.size(); ++e) {
        rec.sym[e] = v[0].text_at(f.symbol[e]);
        rec.cnt[e] = v[0].whole_at(f.atoms[e]);
      }
      rec.tlow = v[0].number_at(f.lower);
      rec.thigh = v[0].number_at(f.upper);
      rec.tsw = v[0].number_at(f.sw);
      // The coefficients in the order of the lines: the high range 1..7,
      // then the low range 1..7.
      std::size_t c = 0;
      for (std::size_t k = 1; k < v.size(); ++k) {
        const LineKind& kind = kind_at[n + k]->kind();
        for (std::size_t f = 0; f < kind.roles().size(); ++f) rec.c[c++] = v[k].number_at(f);
      }
      recs.push_back(std::move(rec));
      continue;
    }
    rec.read = false;
    if (unread_for_a_comma(lines, kinds, n)) {
      const std::string w = first_word(lines[n]);
      bool used = false;
      for (int j = 0; j < ns && !used; ++j) used = w.size() <= 8 && equsym(8, fixlen(w, 8), fixlen(nsymb[j], 8));
      rec.unused_comma = !used;
    }
    const bool passed_over = rec.unused_comma;
    recs.push_back(std::move(rec));
    if (passed_over) continue;
    ++refused;
    if (n + record_lines() >= written || refused >= mech::kMostRefusedLines) {
      stopped = true;
      break;
    }
  }
  const std::size_t nrecords = recs.size();
  // A name that no species can have ends the reading here, after every
  // such name is named.
  if (names_of_printable_characters(nfile6, walk, lines, recs, mech::kMostRefusedLines - refused) > 0) {
    lgoon = false;
    return;
  }

  // 2. How each record names its species: a record whose columns 1-8 are
  // written to the last and followed by text from column 9 serves the
  // species that columns 1-8 name (the converters write a source there);
  // the listing then names the record used.
  for (std::size_t r = 0; r < nrecords; ++r)
    if (first_word(lines[record_start(r)]).size() > static_cast<std::size_t>(name_field().last))
      recs[r].named = Named::text_from_column_9;

  // 3. The record each species takes: the last whose name ends within
  // columns 1-8, else the last with text from column 9, in either order of
  // the file.  Of two species of one name only the first takes data.
  std::vector<std::vector<std::size_t>> of(static_cast<std::size_t>(ns));  // records of the species, in file order
  for (std::size_t r = 0; r < nrecords; ++r) {
    if (!recs[r].read) continue;
    for (int j = 0; j < ns; ++j) {
      if (!equsym(8, recs[r].name, fixlen(nsymb[j], 8))) continue;
      of[static_cast<std::size_t>(j)].push_back(r);
      break;
    }
  }
  std::vector<std::size_t> used(static_cast<std::size_t>(ns), nrecords);
  for (int j = 0; j < ns; ++j) {
    const auto& mine = of[static_cast<std::size_t>(j)];
    if (mine.empty()) continue;
    std::size_t u = mine.back();
    for (std::size_t r : mine)
      if (recs[r].named == Named::in_columns_1_to_8) u = r;
    used[static_cast<std::size_t>(j)] = u;
    const std::string name = fixlen(nsymb[j], 8);
    // The listing says which record a species takes when its name is
    // followed by text from column 9, or when it has records of both kinds.
    std::size_t other = nrecords;
    for (std::size_t r : mine)
      if (recs[r].named != recs[u].named) other = r;
    if (recs[u].named == Named::text_from_column_9) {
      fortio::write(nfile6,
                    "(1H0,5X,'NOTE - Species ',A8,' takes the record of ',A,' beginning in line ',I0,': its name ',"
                    "'fills columns ',A,',',/,6X,'and text follows from column ',I0,' (\"',A,'\")')",
                    {name, file_of(walk), line_of(walk, record_start(u)), data::thermo_first().columns("NAME"),
                     name_field().last + 1, first_word(lines[record_start(u)])});
    } else if (other != nrecords) {
      fortio::write(nfile6,
                    "(1H0,5X,'NOTE - Species ',A8,' takes the record of ',A,' beginning in line ',I0,', whose name ',"
                    "'ends by column ',I0,',',/,6X,'not the record beginning in line ',I0,', whose name is followed by ',"
                    "'text from column ',I0,' (\"',A,'\")')",
                    {name, file_of(walk), line_of(walk, record_start(u)), name_field().last, line_of(walk, record_start(other)),
                     name_field().last + 1, first_word(lines[record_start(other)])});
    }
    // A later record of the same kind replaces an earlier one: the listing
    // says which one the run uses and which it replaces, whether their data
    // differ or not.
    std::size_t replaced = nrecords;  // the first record of other data, else the last of the same
    for (std::size_t r : mine) {
      if (r == u || recs[r].named != recs[u].named) continue;
      if (!recs[r].same_data(recs[u])) {
        replaced = r;
        break;
      }
      replaced = r;
    }
    if (replaced != nrecords) {
      if (!recs[replaced].same_data(recs[u])) {
        fortio::write(nfile6,
                      "(1H0,5X,'WARNING - Species ',A8,' has two records of different data in ',A,"
                      "';',' the later one, beginning in line ',I0,', is used')",
                      {name, file_of(walk), line_of(walk, record_start(u))});
      } else {
        fortio::write(nfile6,
                      "(1H0,5X,'WARNING - Species ',A8,' has two records of the same data in ',A,"
                      "';',' the later one, beginning in line ',I0,', is used')",
                      {name, file_of(walk), line_of(walk, record_start(u))});
      }
      fortio::write(nfile6, "(6X,'(it replaces the record beginning in line ',I0,'; write each species once)')",
                    {line_of(walk, record_start(replaced))});
    }
  }

  // 4. The data of the records used (the records replaced and those of
  // other species are not used); `user` is the species of a record used.
  std::vector<int> user(nrecords, -1);
  for (int j = 0; j < ns; ++j) {
    const std::size_t u = used[static_cast<std::size_t>(j)];
    if (u == nrecords) continue;
    const Record& rec = recs[u];
    user[u] = j;
    if (records != nullptr) (*records)[static_cast<std::size_t>(j)] = where(walk, record_start(u));
    // c holds the high range 1..7, then the low range 1..7.
    for (int k = 0; k < 7; ++k) {
      hcph[7 * j + k] = RGAS * rec.c[k];
      hcpl[7 * j + k] = RGAS * rec.c[7 + k];
    }
    for (int k = 0; k < 4; ++k) {
      sele[4 * j + k] = rec.sym[k];
      nele[4 * j + k] = rec.cnt[k];
    }
    hinf[3 * j + 0] = rec.tlow - 20.0;
    hinf[3 * j + 1] = rec.tsw == 0.0 ? 1000.0 : rec.tsw;
    hinf[3 * j + 2] = rec.thigh;
    ncheck[j] = 1;
  }

  // 5. In the order of the file, up to mech::kMostRefusedLines refused
  // lines: each record used checked before anything uses it, and each
  // record that does not read named with the species of the run whose
  // records stand in it; for the record where the reading stopped (text
  // after the last whole record as well), the species whose records stand
  // there or after it.  These species are not named again as missing from
  // the data.
  int named = 0;
  std::vector<bool> after(static_cast<std::size_t>(ns), false);
  std::vector<bool> checked(static_cast<std::size_t>(ns), false);  // its record passed every check
  for (std::size_t r = 0; r < nrecords; ++r) {
    if (recs[r].read) {
      const int j = user[r];
      if (j < 0) continue;
      // Past the most refused lines named in one run, the rest is not looked at.
      if (named >= mech::kMostRefusedLines) continue;
      const std::string name = fixlen(nsymb[j], 8);
      // The first line of the record used, as its kind reads it.
      LineValues first;
      data::thermo_first().values(walk.records[record_start(r)].text, first);
      const bool temperatures = element_slots_whole(nfile6, walk, name, lines, r) &&
                                temperatures_in_their_fields(nfile6, walk, name, lines, r) &&
                                temperatures_of_a_range(nfile6, walk, name, lines, r, first);
      named += temperatures ? 0 : 1;
      const int coefficients = named < mech::kMostRefusedLines
                                   ? coefficients_with_points(nfile6, walk, name, lines, kinds, r,
                                                              mech::kMostRefusedLines - named)
                                   : 0;
      named += coefficients;
      if (!temperatures || coefficients > 0) {
        lgoon = false;
      } else if (const std::string fault = diviva::nasa_fit_fault(hcpl + 7 * j, hcph + 7 * j, recs[r].tlow,
                                                                   hinf[3 * j + 1], recs[r].thigh, RGAS);
                 !fault.empty()) {
        if (named < mech::kMostRefusedLines)
          fortio::write(nfile6, "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,': ',A)",
                        {name, where(walk, record_start(r)), fault});
        ++named;
        lgoon = false;
      } else {
        checked[static_cast<std::size_t>(j)] = true;
      }
      continue;
    }
    if (recs[r].unused_comma) {
      const std::size_t at = record_start(r);
      const Unreadable u = why_unreadable(walk, lines, kinds, at);
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - Thermodynamic data: the record of ',A,' beginning in line ',I0,"
                    "' is not read, and no species of the run takes it:',/,6X,A,/,6X,'Line: ',A,/,"
                    "6X,'(its values feed no result; write the number with a decimal point before the record is used)')",
                    {file_of(walk), line_of(walk, at), u.why, shown(lines[u.line])});
      continue;
    }
    lgoon = false;
    const std::size_t at = record_start(r);
    const bool stops = stopped && r + 1 == nrecords;
    const std::size_t end = stops ? lines.size() : at + (recs[r].short_lines > 0 ? recs[r].short_lines : record_lines());
    std::string in_it;
    for (int j = 0; j < ns; ++j) {
      if (ncheck[j] != 0 || after[static_cast<std::size_t>(j)]) continue;
      for (std::size_t n = at; n < end; ++n) {
        const std::string w = first_word(lines[n]);
        if (w.empty() || w.size() > 8 || !equsym(8, fixlen(w, 8), fixlen(nsymb[j], 8))) continue;
        after[static_cast<std::size_t>(j)] = true;
        in_it += (in_it.empty() ? "" : ", ") + nsymb[j].substr(0, nsymb[j].find_last_not_of(' ') + 1) + " (line " +
                 std::to_string(line_of(walk, n)) + ")";
        break;
      }
    }
    if (named >= mech::kMostRefusedLines) continue;
    ++named;
    if (const std::size_t k = recs[r].short_lines; k > 0) {
      fortio::write(nfile6,
                    "(1H0,5X,'ERROR - Thermodynamic data: the record of ',A,' beginning in line ',I0,' has ',A,"
                    "' of its ',A,' lines: line ',I0,' begins the next record, and the reading goes on there:',/,"
                    "6X,'Line: ',A,/,6X,'(a record is its first line with the name, two lines of five coefficients',"
                    "' and one of four: write the missing line)')",
                    {file_of(walk), line_of(walk, at), in_words(static_cast<int>(k)),
                     in_words(static_cast<int>(record_lines())), line_of(walk, at + k), shown(lines[at + k])});
      if (!in_it.empty()) fortio::write(nfile6, "(6X,'Records not read for that reason: ',A)", {in_it});
      continue;
    }
    const Unreadable u = why_unreadable(walk, lines, kinds, at);
    if (stops) {
      fortio::write(nfile6,
                    "(1H0,5X,'ERROR - Thermodynamic data: the record of ',A,' beginning in line ',I0,"
                    "' cannot be read, and the reading stops there:',/,6X,A,/,6X,'Line: ',A)",
                    {file_of(walk), line_of(walk, at), u.why, shown(lines[u.line])});
    } else {
      fortio::write(nfile6,
                    "(1H0,5X,'ERROR - Thermodynamic data: the record of ',A,' beginning in line ',I0,"
                    "' cannot be read, and the reading goes on after it:',/,6X,A,/,6X,'Line: ',A)",
                    {file_of(walk), line_of(walk, at), u.why, shown(lines[u.line])});
    }
    if (!in_it.empty()) fortio::write(nfile6, "(6X,'Records not read for that reason: ',A)", {in_it});
  }
  // The two ranges of every record that passed, in the order of the species.
  for (int j = 0; j < ns; ++j) {
    if (checked[static_cast<std::size_t>(j)])
      warn_if_ranges_do_not_meet(nfile6, fixlen(nsymb[j], 8), hcpl + 7 * j, hcph + 7 * j, hinf[3 * j + 1]);
  }
  for (int j = 0; j < ns; ++j) {
    if (ncheck[j] != 0 || after[static_cast<std::size_t>(j)]) continue;
    fortio::write(nfile6, "(1H1,5X,'ERROR - Species ',A8,' not found in ','thermochemical database')",
                  {fixlen(nsymb[j], 8)});
    lgoon = false;
    if (places != nullptr) name_species_not_found(nfile6, walk, places[j], recs);
    // Only the first of two species of one name receives data.
    for (int k = 0; k < j; ++k) {
      if (equsym(8, fixlen(nsymb[k], 8), fixlen(nsymb[j], 8))) {
        fortio::write(nfile6, "(6X,'(species no.',I5,' repeats the name of species no.',I5,' of the species list)')",
                      {j + 1, k + 1});
        break;
      }
    }
  }

  if (test != 0) {
    for (int j = 0; j < ns; ++j) {
      const double* lo = hcpl + 7 * j;
      const double* hi = hcph + 7 * j;
      fortio::write(
          nfile6,
          "(' ','Thermodynamic fits for species ',A8,/,"
          "' ',5X,'H   =',A1,1PE9.2,'*T',4X,A1,1PE9.2,'*T**2',1X,A1,1PE9.2,'*T**3',/,"
          "1H ,10X,A1,1PE9.2,'*T**4',1X,A1,1PE9.2,'*T**5',1X,A1,1PE9.2,'          K   FOR T<1000 K',/,"
          "' ',5X,'H   =',A1,1PE9.2,'*T',4X,A1,1PE9.2,'*T**2',1X,A1,1PE9.2,'*T**3',/,"
          "1H ,10X,A1,1PE9.2,'*T**4',1X,A1,1PE9.2,'*T**5',1X,A1,1PE9.2,8X,'  K   FOR T>1000 K')",
          {fixlen(nsymb[j], 8), sign_of(lo[0], true), lo[0], sign_of(lo[1], false), lo[1], sign_of(lo[2], false),
           lo[2], sign_of(lo[3], false), lo[3], sign_of(lo[4], false), lo[4], sign_of(lo[5], false), lo[5],
           sign_of(hi[0], true), hi[0], sign_of(hi[1], false), hi[1], sign_of(hi[2], false), hi[2],
           sign_of(hi[3], false), hi[3], sign_of(hi[4], false), hi[4], sign_of(hi[5], false), hi[5]});
    }
  }
}

void calcpi(int i, double t, const Thermo& thermo, double& cp, int nfile6) {
  const double* a = range(i, t, thermo, nfile6);
  cp = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
}

void calhi(int i, double t, const Thermo& thermo, double& h, int nfile6) {
  const double* a = range(i, t, thermo, nfile6);
  h = ((((a[4] / 5.0 * t + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
}

void calsi(int i, double t, const Thermo& thermo, double& s, int nfile6) {
  const double* a = range(i, t, thermo, nfile6);
  s = (((a[4] / 4.0 * t + a[3] / 3.0) * t + a[2] / 2.0) * t + a[1]) * t + a[0] * std::log(t) + a[6];
}

void gett(int ns, double h, const double* x, const Thermo& thermo, const double* xmol, double& t, int nfile6) {
  double xm = 0.0;
  for (int i = 0; i < ns; ++i) xm += x[i] * xmol[i];
  double tk = 1200.0;
  for (int iter = 0; iter <= 60; ++iter) {
    double hm = 0.0, cpm = 0.0;
    for (int i = 1; i <= ns; ++i) {
      double hi = 0.0, cpi = 0.0;
      calhi(i, tk, thermo, hi, nfile6);
      calcpi(i, tk, thermo, cpi, nfile6);
      hm += x[i - 1] * hi;
      cpm += x[i - 1] * cpi;
    }
    hm /= xm;
    cpm /= xm;
    double d = (h - hm) / cpm;
    double tn = tk + d;
    // A non-finite correction (zero molar mass or heat capacity) cannot converge.
    if (!std::isfinite(tn)) break;
    if (std::fabs(d) < 1e-7 * tn) {
      t = tn;
      return;
    }
    tk = tn;
  }
  fatal("('0','ERROR  : NO CONVERGENCE OF NEWTON ITERATION')");
}

}  // namespace qelpre
