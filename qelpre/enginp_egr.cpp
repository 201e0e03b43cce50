// Exhaust-gas recirculation: the exhaust file of the previous engine cycle
// (fort.32), adiabatic mixing of exhaust gas and fresh charge, and the zone
// fractions of retained exhaust gas (fort.33).
//
// Each file is walked once into memory (walk_text) and read from the walk:
// the kind of every record comes from exhaust_records / fraction_records
// (input/engine_records.h), its values from its line kind (kinds::exhaust,
// kinds::zone_count, kinds::zone_share), and the messages take the line
// from the walk and the columns and edits from the kind.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "diviva/util/number_text.h"
#include "qelpre/engine.h"
#include "qelpre/input/engine_records.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

constexpr int kExhaustUnit = 32;
constexpr int kFractionUnit = 33;

// The columns of the field of role `role` of a line kind as the messages
// name them after a first "columns" ("10-23"), its first column and its edit
// ("1PE14.6").
const fortio::FieldPlace& place(const LineKind& kind, std::string_view role) { return kind.places()[kind.field(role)]; }
std::string span_of(const LineKind& kind, std::string_view role) {
  const fortio::FieldPlace& p = place(kind, role);
  return std::to_string(p.first) + "-" + std::to_string(p.last);
}
const std::string& edit_of(const LineKind& kind, std::string_view role) { return place(kind, role).edit; }

// The columns of a line that are read; a message shows no more of a line
// (a line of a million characters would not fit into the message's record).
constexpr std::size_t kColumnsRead = 80;

// `line` without its trailing blanks, as the messages show it: its first
// kColumnsRead columns, and " ..." when more follows.
std::string shown(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  if (line.size() > kColumnsRead) line = line.substr(0, kColumnsRead) + " ...";
  return line;
}

// `line` as its kind reads it: its remark blanked.
std::string as_checked(const std::string& line, const LineKind& kind) {
  return layout::without_remark(line, remark_of(line, kind.layout({FieldUse::value})));
}

[[noreturn]] void frame13(int nfile6, std::string_view text) {
  fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {fixlen(text, 44)});
  anormal_end();
}

// Connects a unit to its file (walk_text reads it from its start); false
// when the file is missing.
bool connected(int unit, std::string_view file) {
  return fortio::is_open(unit) || fortio::open(unit, file, fortio::OpenStatus::old) == fortio::IoStat::ok;
}

// The exhaust file cannot be used: ask whether to go on with the fresh charge.
void exhaust_question(int nfile6, int& negr) {
  for (const char* t : {"WARNING - NO EGR INPUT FILE FOUND !!!", " using initial composition of QELKIN ",
                        "STANDARD INPUT FILE as EGR gasmixture", ""}) {
    fortio::write(nfile6, "(10('+'),3X,A37,3X,15('+'))", {fixlen(t, 37)});
  }
  negr = 1;
  fortio::write(nfile6, "(9X,A36)", {"--> PRESS \"y\" AND RETURN TO CONTINUE"});
  fortio::flush(nfile6);
  std::string answer(1, ' ');
  const fortio::IoStat st = fortio::read(fortio::star, "*", {answer});
  if (st == fortio::IoStat::ok && (answer == "y" || answer == "Y")) return;
  const bool stopped = st == fortio::IoStat::ok && (answer == "n" || answer == "N");
  fortio::write(nfile6, "(10('+'),7X,A29,7X,10('+'))",
                {stopped ? "   PROGRAM STOPPED BY USER   " : "WRONG INPUT - PROGRAM STOPPED"});
  anormal_end();
}

// Where record `record` of a walked file stands, for the messages: the
// first line of an empty file.
std::string where(const TextWalk& walk, int record) {
  return walk.size() == 0 ? walk.file + ", line 1" : walk.where(record);
}

// The exhaust file there but not as written: the run ends with the line,
// its text and what is wrong with it.
[[noreturn]] void exhaust_refused(int nfile6, const TextWalk& walk, int record, const std::string& fault) {
  const std::string line = record >= 1 && record <= walk.size() ? walk.at(record).text : std::string();
  fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!  "});
  fatal("(6X,A,/,6X,A)",
        {fortio::write_string("('ERROR - Exhaust file ',A,': \"',A,'\"')", {where(walk, record), shown(line)}),
         fault});
}

// The value of record `record` of the exhaust file is read as written, or
// the run ends with the line, the columns, what was written and how it is
// read.
void value_as_written(int nfile6, const TextWalk& walk, int record) {
  const auto fault = misread_number(walk.at(record).text, kinds::exhaust().layout({FieldUse::value}));
  if (!fault) return;
  exhaust_refused(nfile6, walk, record, *fault);
}

// How far the mass fractions of a fort.32 that the engine wrote may sum
// from 1: each is written with seven digits (a relative rounding of 5.0E-7
// at most), the species it leaves out, of 1.0E-15 or below, add nothing
// that shows, and it scales the fractions to sum 1 (the engine example's
// file sums to 1 within 1E-7).
constexpr double kExhaustSumTolerance = 1.0e-5;

// Every species of the run has its record in the exhaust file, or the file
// is the engine's, which leaves out a species of mass fraction 1.0E-15 or
// below only, and whose mass fractions then sum to 1: a record deleted
// (N2, three quarters of the gas) would give its species 0 and scale the
// others up.  `sum`: the mass fractions read; the message names the end
// record, before which the records stand.
void species_left_out(int nfile6, const TextWalk& walk, int end, int nspec, const std::string* names,
                      const std::vector<std::pair<std::string, int>>& seen, double sum) {
  std::vector<std::string> missing;
  for (int j = 0; j < nspec; ++j) {
    const std::string label = fixlen(names[j], 8);
    const bool there = std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == label; });
    if (!there) missing.push_back(shown(label));
  }
  if (missing.empty() || std::fabs(sum - 1.0) <= kExhaustSumTolerance) return;
  std::string list;
  const std::size_t named = std::min<std::size_t>(missing.size(), 8);
  for (std::size_t k = 0; k < named; ++k) list += (k == 0 ? "" : k + 1 == named && named == missing.size() ? " and " : ", ") + missing[k];
  if (named < missing.size()) list += " and " + std::to_string(missing.size() - named) + " more";
  const LineKind& kind = kinds::exhaust();
  exhaust_refused(
      nfile6, walk, end,
      "the file holds no record of " + list + " (species of the run), and its mass fractions sum to " +
          fortio::write_string("(1PE13.6)", {sum}).substr(1) +
          ", not 1: the engine leaves out only a species of mass fraction 1.0E-15 or below, so a record is "
          "missing, and its species would be taken as 0: write each species before this line, the name in " +
          kind.columns_of("LABEL") + " and its mass fraction in " + kind.columns_of("VALUE") + " (" +
          edit_of(kind, "VALUE") + ")");
}

}  // namespace

std::string exhaust_value_unread() {
  const LineKind& k = kinds::exhaust();
  return k.columns_of("VALUE") + " (" + edit_of(k, "VALUE") + ") hold no number: the label stands in " +
         k.columns_of("LABEL") + ", the value in " + span_of(k, "VALUE");
}

std::string zone_share_unread(int zone) {
  const LineKind& k = kinds::zone_share();
  return k.columns_of("SHARE") + " (" + edit_of(k, "SHARE") + ") hold no number, where the share of zone " +
         std::to_string(zone) + " stands";
}

void calhcp(int ns, const double* w, double t, const double* hcoef, const double* tlim, double* cp, double& cpmix,
            double* h, int& nout) {
  cpmix = 0.0;
  nout = 0;
  for (int i = 1; i <= ns; ++i) {
    const double* lim = tlim + 3 * (i - 1);
    const double* a = t <= lim[1] ? hcoef + 7 * (i - 1) : hcoef + 7 * (ns + i - 1);
    h[i - 1] = ((((a[4] / 5.0 * t + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
    cp[i - 1] = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
    cpmix += cp[i - 1] * w[i - 1];
    if (t < lim[0] || t >= lim[2]) ++nout;
  }
}

void redegr(int nspec, const std::string* names, double& tegr, double& pegr, double& egrm, double* yegr, int& negr,
            int nfile6, EngineFiles* files) {
  for (int j = 0; j < nspec; ++j) yegr[j] = 0.0;
  tegr = pegr = egrm = 0.0;
  if (files != nullptr && files->exhaust)
    return redegr_walked(*files->exhaust, nspec, names, tegr, pegr, egrm, yegr, nfile6);
  // Only a missing file leaves the choice of going on with the fresh
  // charge; a file that is there is read as written or refused.
  if (!connected(kExhaustUnit, "fort.32")) return exhaust_question(nfile6, negr);
  EngineFiles once;
  EngineFiles& kept = files != nullptr ? *files : once;
  kept.exhaust = walk_text(kExhaustUnit);
  redegr_walked(*kept.exhaust, nspec, names, tegr, pegr, egrm, yegr, nfile6);
}

void redegr_walked(const TextWalk& given, int nspec, const std::string* names, double& tegr, double& pegr,
                   double& egrm, double* yegr, int nfile6) {
  const TextWalk walk = tabs_as_blanks(given);
  for (int j = 0; j < nspec; ++j) yegr[j] = 0.0;
  tegr = pegr = egrm = 0.0;
  const LineKind& kind = kinds::exhaust();
  const std::vector<EngineRecord> records = exhaust_records(walk);
  if (walk.unreadable != 0) exhaust_refused(nfile6, walk, walk.unreadable, walk.unread_text() + " (shorten that line)");
  if (walk.size() == 0)
    exhaust_refused(nfile6, walk, 1, "the file is empty; the engine writes it at the end of a run");
  std::vector<std::pair<std::string, int>> seen;  // label and line of every record read
  int header = 0;                                  // record of the header
  int end = 0;                                     // record of the end record
  for (int r = 1; r <= walk.size(); ++r) {
    const EngineRecord what = records[static_cast<std::size_t>(r - 1)];
    const std::string& line = walk.at(r).text;
    if (what == EngineRecord::after_end) {
      // Text after the end record would be dropped, as the data it may hold.
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      exhaust_refused(nfile6, walk, r,
                      fortio::write_string("('this line follows the end record \"<\" of line ',I0,', after which "
                                           "nothing is read: every record stands before it')",
                                           {walk.at(end).line}));
    }
    // The line as checked (its remark blanked) is what the kind reads.
    const std::string checked = as_checked(line, kind);
    LineValues values;
    if (!kind.values(checked, values)) {
      value_as_written(nfile6, walk, r);
      exhaust_refused(nfile6, walk, r, exhaust_value_unread());
    }
    if (what == EngineRecord::header) {
      // A second header would stand for a second exhaust gas, whose values
      // overwrite those of the first.
      if (header != 0)
        exhaust_refused(nfile6, walk, r,
                        fortio::write_string("('the header >Exhaust stands in line ',I0,' as well: the file holds "
                                             "one exhaust gas')",
                                             {walk.at(header).line}));
      header = r;
      continue;
    }
    // A blank line has no label: its value would be dropped.
    if (what == EngineRecord::blank)
      exhaust_refused(nfile6, walk, r,
                      "the line is blank: every line up to the end record \"<\" holds a label in " +
                          kind.columns_of("LABEL") + " and its value in " + kind.columns_of("VALUE"));
    if (what == EngineRecord::end) {
      end = r;
      continue;
    }
    // The heading and the end record carry no value.
    value_as_written(nfile6, walk, r);
    const std::string& label = values.text("LABEL");
    const std::string name = shown(label);
    // A record without its value would give its label the value 0; its
    // value's columns are blank, or hold a remark only.
    if (values.blank("VALUE")) {
      if (kind.holds(line, "VALUE")) exhaust_refused(nfile6, walk, r, exhaust_value_unread());
      exhaust_refused(nfile6, walk, r,
                      kind.columns_of("VALUE") + " are blank and would be read as 0: write the value of " + name +
                          " there (" + edit_of(kind, "VALUE") + ")");
    }
    // A label read twice would keep the later value only.
    for (const auto& [l, n] : seen) {
      if (l != label) continue;
      exhaust_refused(nfile6, walk, r,
                      fortio::write_string("('the record ',A,' stands in line ',I0,' as well: each label stands "
                                           "once in the file')",
                                           {name, n}));
    }
    seen.emplace_back(label, walk.at(r).line);
    const double val = values.number("VALUE");
    // A temperature, a pressure or a mass of the exhaust gas lies above 0,
    // a mass fraction from 0: another value would mix a gas no cycle leaves.
    const bool state = label == "T(egr)  " || label == "p(egr)  " || label == "m(egr)  ";
    if (state ? !(val > 0.0 && std::isfinite(val)) : !(val >= 0.0 && std::isfinite(val))) {
      std::string text = shown(checked.substr(0, std::min(checked.size(), static_cast<std::size_t>(place(kind, "VALUE").last))));
      text.erase(0, std::min(text.size(), static_cast<std::size_t>(place(kind, "VALUE").first - 1)));
      text.erase(0, text.find_first_not_of(' '));
      const char* what = label == "T(egr)  "   ? "the temperature of the exhaust gas, in K, above 0"
                         : label == "p(egr)  " ? "the pressure of the exhaust gas above 0"
                         : label == "m(egr)  " ? "the mass of the exhaust gas above 0"
                                               : "the mass fraction of " ;
      exhaust_refused(nfile6, walk, r,
                      kind.columns_of("VALUE") + " hold " + text + ", which " + name +
                          (state ? " cannot be: write " + std::string(what)
                                 : " cannot be: write " + std::string(what) + name + ", 0 or above"));
    }
    if (label == "T(egr)  ") {
      tegr = val;
      continue;
    }
    if (label == "p(egr)  ") {
      pegr = val;
      continue;
    }
    if (label == "m(egr)  ") {
      egrm = val;
      continue;
    }
    bool known = false;
    for (int j = 0; j < nspec; ++j) {
      if (fixlen(names[j], 8) == label) {
        yegr[j] = val;
        known = true;
        break;
      }
    }
    if (!known) {
      fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!  "});
      fortio::write(nfile6, "(13('+'),4X,A25,A8,A11,4X,13('+'))", {"UNKNOWN EXHAUST SYMBOL - ", label, " - DETEKTED"});
      fatal("(6X,A,/,6X,A)",
            {fortio::write_string("('ERROR - Exhaust file ',A,': \"',A,'\"')", {walk.where(r), shown(line)}),
             kind.columns_of("LABEL") +
                 " hold no label of the file (>Exhaust, T(egr), p(egr), m(egr), \"<\") and no species of the "
                 "run (compared exactly, case kept): write the species as SPECIES names it"});
    }
  }
  if (end == 0)
    exhaust_refused(nfile6, walk, walk.size(),
                    "the file ends here, without the end record \"<\" (\"<\" in column " +
                        std::to_string(place(kind, "LABEL").first) + ") after its last value");
  // The temperature of the exhaust gas is the one state value the mixing
  // takes: without its record the gas would be mixed in at 0 K.
  const bool has_temperature =
      std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.first == "T(egr)  "; });
  if (!has_temperature)
    exhaust_refused(nfile6, walk, end,
                    "the file holds no record T(egr), the temperature of the exhaust gas, which the mixing with the "
                    "fresh charge takes: write it before this line, T(egr) in " +
                        kind.columns_of("LABEL") + " and the temperature in K in " + kind.columns_of("VALUE") + " (" +
                        edit_of(kind, "VALUE") + ")");
  double wusum = 0.0;
  for (int j = 0; j < nspec; ++j) wusum += yegr[j];
  species_left_out(nfile6, walk, end, nspec, names, seen, wusum);
  if (!(wusum > 0.0) || !std::isfinite(wusum)) {
    fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!  "});
    frame13(nfile6, "NO MASS FRACTIONS IN EXHAUST INPUT FILE !!!");
  }
  for (int j = 0; j < nspec; ++j) yegr[j] /= wusum;
}

void mixegr(double egr, const double* w, double* x, double& t, int nspec, const std::string* /*names*/,
            const Thermo& thermo, double tegr, const double* yegr, int nfile6) {
  const auto n = static_cast<std::size_t>(nspec);
  std::vector<double> hcoef(14 * n), cp(n), h(n), yfr(n), xegr(n), y(n);
  for (std::size_t i = 0; i < 7 * n; ++i) {
    hcoef[i] = thermo.hcpl[i];
    hcoef[7 * n + i] = thermo.hcph[i];
  }
  double cpmix = 0.0;
  int nout = 0;
  // Fresh charge.
  double wfr = 0.0;
  for (std::size_t k = 0; k < n; ++k) wfr += x[k] * w[k];
  for (std::size_t k = 0; k < n; ++k) yfr[k] = x[k] * w[k] / wfr;
  calhcp(nspec, w, t, hcoef.data(), thermo.hinf, cp.data(), cpmix, h.data(), nout);
  double num = 0.0, den = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    num += x[k] * h[k];
    den += x[k] * w[k];
  }
  const double hfr = num / den;
  // Exhaust gas.
  double s = 0.0;
  for (std::size_t k = 0; k < n; ++k) s += yegr[k] / w[k];
  const double wegr = 1.0 / s;
  for (std::size_t k = 0; k < n; ++k) xegr[k] = wegr * yegr[k] / w[k];
  calhcp(nspec, w, tegr, hcoef.data(), thermo.hinf, cp.data(), cpmix, h.data(), nout);
  num = den = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    num += xegr[k] * h[k];
    den += xegr[k] * w[k];
  }
  const double hegr = num / den;
  // Mixture by mass, then by moles.
  for (std::size_t k = 0; k < n; ++k) y[k] = (1.0 - egr) * yfr[k] + egr * yegr[k];
  s = 0.0;
  for (std::size_t k = 0; k < n; ++k) s += y[k] / w[k];
  for (std::size_t k = 0; k < n; ++k) x[k] = (y[k] / w[k]) / s;
  s = 0.0;
  for (std::size_t k = 0; k < n; ++k) s += x[k];
  for (std::size_t k = 0; k < n; ++k) x[k] /= s;
  const double h0 = (1.0 - egr) * hfr + egr * hegr;
  gett(nspec, h0, x, thermo, w, t, nfile6);
}

void redmix(int nspec, int n, int nz, double* frac, int nfile6, EngineFiles* files) {
  for (int i = 0; i < n; ++i) frac[i] = 0.0;
  if (files != nullptr && files->fractions) return redmix_walked(*files->fractions, nspec, n, nz, frac, nfile6);
  if (!connected(kFractionUnit, "fort.33")) {
    fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"ERROR in FRACTION INPUT FILE (-REDMIX-) !!! "});
    fatal("(6X,A)", {"ERROR - Zone-fraction file fort.33 is missing: a zone with MIXING 2 takes its share of exhaust "
                     "gas from it (the zone count in " + kinds::zone_count().columns_of("ZONE COUNT") +
                     ", then one share a line)"});
  }
  EngineFiles once;
  EngineFiles& kept = files != nullptr ? *files : once;
  kept.fractions = walk_text(kFractionUnit);
  redmix_walked(*kept.fractions, nspec, n, nz, frac, nfile6);
}

void redmix_walked(const TextWalk& given, int /*nspec*/, int n, int nz, double* frac, int nfile6) {
  const TextWalk walk = tabs_as_blanks(given);
  for (int i = 0; i < n; ++i) frac[i] = 0.0;
  constexpr std::string_view bad = "ERROR in FRACTION INPUT FILE (-REDMIX-) !!! ";
  const LineKind& count_kind = kinds::zone_count();
  const LineKind& share_kind = kinds::zone_share();
  // Each record is read as written or the run ends, naming it.
  auto refuse = [&](int record, const std::string& fault) {
    const std::string line = record >= 1 && record <= walk.size() ? walk.at(record).text : std::string();
    fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {bad});
    fatal("(6X,A,/,6X,A)",
          {fortio::write_string("('ERROR - Zone-fraction file ',A,': \"',A,'\"')", {where(walk, record), shown(line)}),
           fault});
  };
  if (walk.unreadable != 0) refuse(walk.unreadable, walk.unread_text() + " (shorten that line)");
  const std::string count_what = "the zone count (" + edit_of(count_kind, "ZONE COUNT") + ", " +
                                 count_kind.columns_of("ZONE COUNT") + ")";
  // Record `record`, where `what` stands ("the zone count", "the share of
  // zone 2"), checked by its kind: its values, read from the line as checked
  // (its remark blanked); false when the kind's format cannot read it.
  auto check = [&](int record, const LineKind& kind, const std::string& what, LineValues& values) {
    const std::string& line = walk.at(record).text;
    // A line of words (a title, a remark) where a number stands.
    const std::size_t b = line.find_first_not_of(' ');
    if (b != std::string::npos && !(diviva::numtext::digit(line[b]) || diviva::numtext::sign(line[b]) || line[b] == '.'))
      refuse(record, "the line holds text, where " + what +
                         " stands: fort.33 holds the zone count in its first line and one share a line after it, "
                         "and no other text");
    if (const auto fault = misread_number(line, kind.layout({FieldUse::value}))) refuse(record, *fault);
    return kind.values(as_checked(line, kind), values);
  };
  if (walk.size() == 0) refuse(1, "the file is empty: its first line holds " + count_what);
  const std::vector<EngineRecord> records = fraction_records(walk);
  int numrea = 0;  // the zone count
  int zone = 0;    // the zones whose shares are read
  for (int r = 1; r <= walk.size(); ++r) {
    const std::string& line = walk.at(r).text;
    LineValues values;
    switch (records[static_cast<std::size_t>(r - 1)]) {
      case EngineRecord::zone_count:
        if (!check(r, count_kind, count_what, values) || values.number("ZONE COUNT") == 0)
          refuse(r, "the zone count in " + count_kind.columns_of("ZONE COUNT") + " (" +
                        edit_of(count_kind, "ZONE COUNT") + ") is blank or 0: write the number of zones of the "
                        "MULTIZONE block");
        numrea = static_cast<int>(values.number("ZONE COUNT"));
        if (numrea < 0 || numrea > n) {
          fortio::write(nfile6,
                        "(13('+'),4X,'FILE fort.33, RECORD ZONE COUNT: ',I11,' ZONES, ROOM FOR',I4,4X,13('+'))",
                        {numrea, n});
          frame13(nfile6, bad);
        }
        if (numrea != nz) {
          fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"  NOT ENOUGH ZONES DEFINED (-REDMIX-) !!!   "});
          fatal("(6X,A,/,6X,A)",
                {fortio::write_string("('ERROR - Zone-fraction file ',A,': \"',A,'\"')", {walk.where(r), shown(line)}),
                 fortio::write_string("('the file announces ',I0,' zones, the MULTIZONE block has ',I0,"
                                      "': write one share for each zone of the block')",
                                      {numrea, nz})});
        }
        break;
      case EngineRecord::zone_share: {
        ++zone;
        const bool read = check(r, share_kind, "the share of zone " + std::to_string(zone), values);
        // A blank line would give its zone no exhaust gas, and the share
        // written after it to the next zone.
        if (line.find_first_not_of(' ') == std::string::npos)
          refuse(r, fortio::write_string("('the line is blank, where the share of zone ',I0,' stands')", {zone}));
        if (!read) refuse(r, zone_share_unread(zone));
        frac[zone - 1] = values.number("SHARE");
        // A share of exhaust gas lies from 0 to 1.
        if (!(frac[zone - 1] >= 0.0 && frac[zone - 1] <= 1.0)) {
          std::string text = shown(as_checked(line, share_kind));
          text.erase(0, text.find_first_not_of(' '));
          refuse(r, share_kind.columns_of("SHARE") + " hold " + text + ", which the share of zone " +
                        std::to_string(zone) + " cannot be: a share of exhaust gas lies from 0 to 1");
        }
        break;
      }
      default:
        // A record after the announced zones (a line written twice, or a
        // count that leaves out a zone) is read by no zone.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        refuse(r, fortio::write_string("('line 1 announces ',I0,' zones, whose shares stand in lines 2-',I0,"
                                       "': this record is read by no zone')",
                                       {numrea, numrea + 1}));
    }
  }
  // A share left out: the file ends before it.
  if (zone < numrea)
    refuse(walk.size(), fortio::write_string("('the file ends after this line, where the share of zone ',I0,' stands "
                                             "in the next line')",
                                             {zone + 1}));
}

}  // namespace qelpre
