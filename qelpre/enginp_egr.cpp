// Exhaust-gas recirculation: the exhaust file of the previous engine cycle
// (fort.32), adiabatic mixing of exhaust gas and fresh charge, and the zone
// fractions of retained exhaust gas (fort.33).

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "qelpre/engine.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/layout.h"
#include "qelpre/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

constexpr int kExhaustUnit = 32;
constexpr int kFractionUnit = 33;

// The columns and the edit of data edit `k` of the format a record is read
// with, as the messages name them ("10-23", "1PE14.6").
std::string cols(std::string_view format, std::size_t k) { return mech::edit_columns(format, k); }
std::string edit(std::string_view format, std::size_t k) { return fortio::field_places(format).at(k).edit; }
std::string first_col(std::string_view format, std::size_t k) {
  return std::to_string(fortio::field_places(format).at(k).first);
}

[[noreturn]] void frame13(int nfile6, std::string_view text) {
  fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {fixlen(text, 44)});
  anormal_end();
}

// Connects a unit to its file at the start; false when the file is missing.
bool open_at_start(int unit, std::string_view file) {
  if (fortio::is_open(unit)) {
    fortio::rewind(unit);
    return true;
  }
  return fortio::open(unit, file, fortio::OpenStatus::old) == fortio::IoStat::ok;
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

// The exhaust file there but not as written: the run ends with the line,
// its text and what is wrong with it.
[[noreturn]] void exhaust_refused(int nfile6, int line_no, const std::string& line, const std::string& fault) {
  std::string shown = line;
  shown.erase(shown.find_last_not_of(' ') + 1);
  fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!  "});
  fatal("(6X,A,/,6X,A)",
        {fortio::write_string("('ERROR - Exhaust file fort.32, line ',I0,': \"',A,'\"')", {line_no, shown}), fault});
}

// The value of record `line_no` of the exhaust file is read as written, or
// the run ends with the line, the columns, what was written and how it is
// read.
void value_as_written(int nfile6, int line_no, const std::string& line) {
  const auto fault = misread_number(line, exhaust_record());
  if (!fault) return;
  exhaust_refused(nfile6, line_no, line, *fault);
}

}  // namespace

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
            int nfile6) {
  for (int j = 0; j < nspec; ++j) yegr[j] = 0.0;
  tegr = pegr = egrm = 0.0;
  // Only a missing file leaves the choice of going on with the fresh
  // charge; a file that is there is read as written or refused.
  if (!open_at_start(kExhaustUnit, "fort.32")) return exhaust_question(nfile6, negr);
  std::string label, line, last;
  double val = 0.0;
  std::vector<std::pair<std::string, int>> seen;  // label and line of every record read
  int header = 0;                                  // line of the header >Exhaust
  int line_no = 1;
  for (;; ++line_no) {
    label.assign(8, ' ');
    val = 0.0;
    if (fortio::read_line(kExhaustUnit, line) != fortio::IoStat::ok) {
      if (line_no == 1) exhaust_refused(nfile6, 1, "", "the file is empty; the engine writes it at the end of a run");
      exhaust_refused(nfile6, line_no - 1, last,
                      "the file ends here, without the end record \"<\" (\"<\" in column " + first_col(kExhaustRecordFormat, 0) +
                          ") after its last value");
    }
    last = line;
    fortio::backspace(kExhaustUnit);
    if (fortio::read(kExhaustUnit, kExhaustRecordFormat, {label, val}) != fortio::IoStat::ok) {
      fortio::backspace(kExhaustUnit);
      fortio::read_line(kExhaustUnit, line);
      value_as_written(nfile6, line_no, line);
      exhaust_refused(nfile6, line_no, line,
                      "columns " + cols(kExhaustRecordFormat, 1) + " (" + edit(kExhaustRecordFormat, 1) +
                          ") hold no number: the label stands in columns " + cols(kExhaustRecordFormat, 0) +
                          ", the value in " + cols(kExhaustRecordFormat, 1));
    }
    if (label == ">Exhaust") {
      // A second header would stand for a second exhaust gas, whose values
      // overwrite those of the first.
      if (header != 0)
        exhaust_refused(nfile6, line_no, line,
                        fortio::write_string("('the header >Exhaust stands in line ',I0,' as well: the file holds "
                                             "one exhaust gas')",
                                             {header}));
      header = line_no;
      continue;
    }
    // A blank line has no label: its value would be dropped.
    if (line.find_first_not_of(' ') == std::string::npos)
      exhaust_refused(nfile6, line_no, line,
                      "the line is blank: every line up to the end record \"<\" holds a label in columns " +
                          cols(kExhaustRecordFormat, 0) + " and its value in columns " + cols(kExhaustRecordFormat, 1));
    // The heading and the end record carry no value.
    if (label != "<       ") value_as_written(nfile6, line_no, line);
    // A record without its value would give its label the value 0.
    static const fortio::FieldPlace value = fortio::field_places(kExhaustRecordFormat).at(1);
    const auto value_from = static_cast<std::size_t>(value.first - 1);
    if (label != "<       " &&
        (line.size() <= value_from || line.find_first_not_of(' ', value_from) == std::string::npos ||
         line.find_first_not_of(' ', value_from) >= static_cast<std::size_t>(value.last))) {
      std::string name = label;
      name.erase(name.find_last_not_of(' ') + 1);
      exhaust_refused(nfile6, line_no, line,
                      "columns " + cols(kExhaustRecordFormat, 1) + " are blank and would be read as 0: write the value of " +
                          name + " there (" + edit(kExhaustRecordFormat, 1) + ")");
    }
    if (label != "<       ") {
      // A label read twice would keep the later value only.
      for (const auto& [l, n] : seen) {
        if (l != label) continue;
        std::string name = label;
        name.erase(name.find_last_not_of(' ') + 1);
        exhaust_refused(nfile6, line_no, line,
                        fortio::write_string("('the record ',A,' stands in line ',I0,' as well: each label stands "
                                             "once in the file')",
                                             {name, n}));
      }
      seen.emplace_back(label, line_no);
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
    if (label == "<       ") break;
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
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      fatal("(6X,A,/,6X,A)",
            {fortio::write_string("('ERROR - Exhaust file fort.32, line ',I0,': \"',A,'\"')", {line_no, shown}),
             "columns " + cols(kExhaustRecordFormat, 0) +
                 " hold no label of the file (>Exhaust, T(egr), p(egr), m(egr), \"<\") and no species of the "
                 "run (compared exactly, case kept): write the species as SPECIES names it"});
    }
  }
  // Text after the end record would be dropped, as the data it may hold.
  const int end = line_no;
  for (++line_no; fortio::read_line(kExhaustUnit, line) == fortio::IoStat::ok; ++line_no) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    exhaust_refused(nfile6, line_no, line,
                    fortio::write_string("('this line follows the end record \"<\" of line ',I0,', after which "
                                         "nothing is read: every record stands before it')",
                                         {end}));
  }
  double wusum = 0.0;
  for (int j = 0; j < nspec; ++j) wusum += yegr[j];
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

void redmix(int /*nspec*/, int n, int nz, double* frac, int nfile6) {
  for (int i = 0; i < n; ++i) frac[i] = 0.0;
  constexpr std::string_view bad = "ERROR in FRACTION INPUT FILE (-REDMIX-) !!! ";
  if (!open_at_start(kFractionUnit, "fort.33")) {
    fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {bad});
    fatal("(6X,A)", {"ERROR - Zone-fraction file fort.33 is missing: a zone with MIXING 2 takes its share of exhaust "
                     "gas from it (the zone count in columns " + cols(kZoneCountFormat, 0) + ", then one share a line)"});
  }
  // Each record is read as written or the run ends, naming it.
  std::string line;     // the record as written, for the messages
  std::string checked;  // the same record as checked and read: its remark blanked
  int line_no = 0;
  const std::string count_what =
      "the zone count (" + edit(kZoneCountFormat, 0) + ", columns " + cols(kZoneCountFormat, 0) + ")";
  auto refuse = [&](const std::string& fault) {
    std::string shown = line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {bad});
    fatal("(6X,A,/,6X,A)",
          {fortio::write_string("('ERROR - Zone-fraction file fort.33, line ',I0,': \"',A,'\"')", {line_no, shown}),
           fault});
  };
  // `what`: what the record holds ("the zone count", "the share of zone 2").
  auto next_record = [&](const LineLayout& layout, const std::string& what) {
    ++line_no;
    const std::string before = line;
    if (fortio::read_line(kFractionUnit, line) != fortio::IoStat::ok) {
      line = before;
      if (line_no == 1) refuse("the file is empty: its first line holds " + count_what);
      --line_no;
      refuse("the file ends after this line, where " + what + " stands in the next line");
    }
    // A line of words (a title, a remark) where a number stands.
    const std::size_t b = line.find_first_not_of(' ');
    if (b != std::string::npos && std::string_view("0123456789+-.").find(line[b]) == std::string_view::npos)
      refuse("the line holds text, where " + what +
             " stands: fort.33 holds the zone count in its first line and one share a line after it, and no "
             "other text");
    if (const auto fault = misread_number(line, layout)) refuse(*fault);
    // The value is read from the line as checked: without its remark.
    checked = layout::without_remark(line, remark_of(line, layout));
  };
  int numrea = 0;
  next_record(zone_count_record(), count_what);
  if (fortio::read_string(checked, kZoneCountFormat, {numrea}) != fortio::IoStat::ok || numrea == 0)
    refuse("the zone count in columns " + cols(kZoneCountFormat, 0) + " (" + edit(kZoneCountFormat, 0) +
           ") is blank or 0: write the number of zones of the MULTIZONE block");
  if (numrea < 0 || numrea > n) {
    fortio::write(nfile6, "(13('+'),4X,'FILE fort.33, RECORD ZONE COUNT: ',I11,' ZONES, ROOM FOR',I4,4X,13('+'))",
                  {numrea, n});
    frame13(nfile6, bad);
  }
  if (numrea != nz) {
    fortio::write(nfile6, "(13('+'),4X,A44,4X,13('+'))", {"  NOT ENOUGH ZONES DEFINED (-REDMIX-) !!!   "});
    std::string shown = line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    fatal("(6X,A,/,6X,A)",
          {fortio::write_string("('ERROR - Zone-fraction file fort.33, line 1: \"',A,'\"')", {shown}),
           fortio::write_string("('the file announces ',I0,' zones, the MULTIZONE block has ',I0,"
                                "': write one share for each zone of the block')",
                                {numrea, nz})});
  }
  for (int i = 0; i < numrea; ++i) {
    double v = 0.0;
    next_record(zone_share_record(), "the share of zone " + std::to_string(i + 1));
    // A blank line would give its zone no exhaust gas, and the share
    // written after it to the next zone.
    if (line.find_first_not_of(' ') == std::string::npos)
      refuse(fortio::write_string("('the line is blank, where the share of zone ',I0,' stands')", {i + 1}));
    if (fortio::read_string(checked, kZoneShareFormat, {v}) != fortio::IoStat::ok)
      refuse("columns " + cols(kZoneShareFormat, 0) + " (" + edit(kZoneShareFormat, 0) +
             ") hold no number, where the share of zone " + std::to_string(i + 1) + " stands");
    frac[i] = v;
  }
  // A record after the announced zones (a line written twice, or a count
  // that leaves out a zone) is read by no zone.
  for (++line_no; fortio::read_line(kFractionUnit, line) == fortio::IoStat::ok; ++line_no) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    refuse(fortio::write_string("('line 1 announces ',I0,' zones, whose shares stand in lines 2-',I0,"
                                "': this record is read by no zone')",
                                {numrea, numrea + 1}));
  }
}

}  // namespace qelpre
