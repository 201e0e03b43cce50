// The error floor of the local sensitivities: which values of the tables lie
// below RTOS times the peak of their sensitivity so far.

#include "qelsim/output/sensfloor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// The reactant and product slots of reaction n of the mechanism store, each
// sorted (empty slots included).
std::array<int, 6> slots(int n) {
  const int* ir = diviva::bireac.ireac;
  std::array<int, 6> a{};
  for (int k = 0; k < 3; ++k) {
    a[static_cast<std::size_t>(k)] = ir[diviva::bireac.ipedu - 1 + 3 * (n - 1) + k];
    a[static_cast<std::size_t>(k) + 3] = ir[diviva::bireac.ipprd - 1 + 3 * (n - 1) + k];
  }
  std::sort(a.begin(), a.begin() + 3);
  std::sort(a.begin() + 3, a.end());
  return a;
}

// Reaction m is the reverse of reaction n: its reactants are n's products
// and its products n's reactants.
bool reverse_of(int n, int m) {
  if (n < 1 || m < 1) return false;
  const auto a = slots(n), b = slots(m);
  return std::equal(a.begin(), a.begin() + 3, b.begin() + 3) && std::equal(a.begin() + 3, a.end(), b.begin());
}

// A time as the tables show it: the point store keeps it to six digits
// (1PE12.5), and the table shows that to four: 1.48349E-04 reads
// 1.484E-04 there, where the time itself reads 1.483E-04.
double as_in_table(double t) {
  double stored = t;
  if (fio::read_string(fio::write_string("(1PE12.5)", {t}), "(E12.5)", {stored}) != fio::IoStat::ok) return t;
  return stored;
}

}  // namespace

SensitivityFloor::SensitivityFloor(int neq, int npar, double rtos, double atos, std::vector<double> atols)
    : neq_(neq),
      rtos_(rtos),
      atos_(atos),
      atols_(std::move(atols)),
      relative_floor_(kErrorPerRtos * rtos),
      peak_(static_cast<std::size_t>(std::max(neq, 0)) * std::max(npar, 0), 0.0) {
  // With GSens. the point store holds the state only, and no table shows a sensitivity.
  const int mode = bout.kgsen != 0 ? 0 : std::max(bout.ktabl, bout.kfino);
  if (mode <= 0 || neq <= 0 || npar <= 0 || !(rtos > 0.0)) return;
  std::vector<int> sel(static_cast<std::size_t>(neq) + 1, 0);
  int nso = 0;
  updspi(mode, bout.nspe, bout.ispe.data(), nso, sel.data(), neq);
  auto add = [&](int first, int count) {
    for (int p = first; p < first + count; ++p) {
      if (p < 1 || p > npar) continue;
      for (int k = 0; k < nso; ++k) {
        const int i = sel[static_cast<std::size_t>(k)];
        if (i >= 1 && i <= neq) judged_.push_back({.parameter = p, .component = i, .below = {}, .above = {}});
      }
    }
  };
  if (bout.klsen != 0) {
    add(bsens.iprsen(), bsens.nrsen());
    for (int p = bsens.iprsen(); p + 1 < bsens.iprsen() + bsens.nrsen(); ++p) {
      if (p + 1 > npar || !reverse_of(bsens.ipsen(p), bsens.ipsen(p + 1))) continue;
      for (int k = 0; k < nso; ++k) {
        const int i = sel[static_cast<std::size_t>(k)];
        if (i >= 1 && i <= neq) judged_.push_back({.parameter = p, .pair = true, .component = i, .below = {}, .above = {}});
      }
    }
  }
  add(bsens.ipisen(), bsens.nisen());
}

void SensitivityFloor::step(const double* s) {
  for (std::size_t k = 0; k < peak_.size(); ++k) peak_[k] = std::max(peak_[k], std::abs(s[k]));
}

double SensitivityFloor::atos_of(int p, int i) const {
  const std::size_t k = static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(neq_) + static_cast<std::size_t>(i - 1);
  return k < atols_.size() ? atols_[k] : atos_;
}

void SensitivityFloor::output(double t, const double* s, const double* y) {
  ++outputs_;
  for (Judged& j : judged_) {
    const std::size_t k = index(j);
    const double peak = j.pair ? peak_[k] + peak_[k + static_cast<std::size_t>(neq_)] : peak_[k];
    if (!(peak > 0.0)) continue;  // nothing so far: an exact zero
    ++j.values;
    const double v = value_of(j, s);
    // The weight of a pair's sum is the sum of the two weights.
    const double atos = j.pair ? atos_of(j.parameter, j.component) + atos_of(j.parameter + 1, j.component)
                               : atos_of(j.parameter, j.component);
    const Row row{.t = t,
                  .value = v,
                  .peak = peak,
                  .row = outputs_,
                  .held = atos > 0.0 && rtos_ * peak <= atos,
                  .state = y != nullptr ? std::abs(y[j.component - 1]) : std::numeric_limits<double>::quiet_NaN()};
    if (std::abs(v) * kResolved >= relative_floor_ * peak) {
      j.above.push_back(row);
      continue;
    }
    j.below.push_back(row);
  }
}

std::vector<double> SensitivityFloor::check_times() const {
  std::vector<double> times;
  for (const Judged& j : judged_) {
    for (const Row& r : j.below) times.push_back(r.t);
    for (const Row& r : j.above) times.push_back(r.t);
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

void SensitivityFloor::checked(double t, const double* s) {
  for (Judged& j : judged_) {
    for (Row& r : j.below) {
      if (r.t == t) r.tight = value_of(j, s);
    }
    for (Row& r : j.above) {
      if (r.t == t) r.tight = value_of(j, s);
    }
  }
}

void SensitivityFloor::report(int unit, const std::string* names) const {
  // Per parameter and component, the values judged by the screen alone and
  // those the check names.
  struct Line {
    const Judged* j;
    std::vector<const Row*> screened, checked, state;  // state: named above the floor
    std::vector<const Row*> held;                       // named, and held by ATOS or the state's ATOL
    std::vector<const Row*> rounding;                   // named, at the rounding of the state
  };
  std::vector<Line> lines;
  int measured = 0, named = 0, above = 0, measured_above = 0;
  // A named value's line: at the rounding of the state, held by an
  // absolute tolerance, or the others (below or above the floor).
  auto place = [&](Line& l, const Row& r, std::vector<const Row*>& others) {
    if (at_rounding(*l.j, r)) {
      l.rounding.push_back(&r);
    } else if (r.held || state_held(r)) {
      l.held.push_back(&r);
    } else {
      others.push_back(&r);
    }
  };
  for (const Judged& j : judged_) {
    Line l{&j, {}, {}, {}, {}, {}};
    for (const Row& r : j.below) {
      if (!by_check(r)) {
        l.screened.push_back(&r);
        continue;
      }
      ++measured;
      if (named_by_check(r)) {
        ++named;
        place(l, r, l.checked);
      }
    }
    // The values above the floor in the rows the check reached.
    for (const Row& r : j.above) {
      if (!by_check(r)) continue;
      ++measured_above;
      if (!named_by_check(r)) continue;
      ++above;
      place(l, r, l.state);
    }
    // Each line gives its rows in the order of the tables: values below
    // and above the floor come apart.
    for (auto* v : {&l.screened, &l.checked, &l.state, &l.held, &l.rounding}) {
      std::stable_sort(v->begin(), v->end(), [](const Row* a, const Row* b) { return a->row < b->row; });
    }
    if (!l.screened.empty() || !l.checked.empty() || !l.state.empty() || !l.held.empty() || !l.rounding.empty())
      lines.push_back(std::move(l));
  }
  // The check, whatever it found: the values it measured, how many of them
  // lie near their floor, and how many may be off by more than 5 %.
  if (check_.made && measured + measured_above > 0) {
    fio::write(unit,
               "('0',5X,'SENSITIVITY CHECK -',I7,' VALUES OF THE TABLES (',I6,' NEAR THEIR ERROR FLOOR) ',"
               "'MEASURED BY THE DATA SET',/,' ',7X,'RUN AGAIN AT RTOL',1PE9.2,', ATOL',1PE9.2,', RTOS',1PE9.2,"
               "', ATOS',1PE9.2,':',I6,' OF THEM MAY BE OFF BY MORE THAN 5 %')",
               {measured + measured_above, measured, check_.rtol, check_.atol, check_.rtos, check_.atos,
                named + above});
  } else if (check_.stopped && lines.empty()) {
    // Nothing lies below its floor, but the values above it are not
    // measured either.
    fio::write(unit,
               "('0',5X,'SENSITIVITY CHECK - THE DATA SET RUN AGAIN AT RTOS',1PE9.2,' TO CHECK THE TABLES ',"
               "'STOPPED AT T =',1PE12.5,' S',/,' ',7X,'(',A,'): THE VALUES OF THE TABLES ARE NOT CHECKED')",
               {check_.rtos, check_.at, check_.why});
    if (check_.costly) report_costly(unit, 8, "");
  }
  if (lines.empty()) return;
  fio::write(unit,
             "('0',5X,'WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR (RTOS',1PE8.1,')',/,"
             "' ',5X,'THE ERROR OF A SENSITIVITY REACHES',0PF4.1,' TIMES RTOS TIMES ITS LARGEST MAGNITUDE',/,"
             "' ',5X,'SO FAR.  A VALUE OF THE TABLES BELOW 20 TIMES THAT FLOOR MAY BE OFF BY MORE',/,"
             "' ',5X,'THAN 5 %, OR HAVE THE WRONG SIGN (THE SUM OF A REACTION AND ITS REVERSE',/,"
             "' ',5X,'AGAINST THE SUM OF THEIR FLOORS)')",
             {rtos_, kErrorPerRtos});
  // The bound of each line is relative to the value as the tables show it.
  fio::write(unit,
             "(' ',5X,'EACH BOUND BELOW IS RELATIVE TO THE VALUE SHOWN IN THE TABLE: UP TO 10 % OF A',/,"
             "' ',5X,'VALUE SHOWN AS 2.000E-03 MEANS A TRUE VALUE FROM 1.800E-03 TO 2.200E-03')");
  if (check_.made && measured > 0) {
    fio::write(unit,
               "(' ',5X,'THEY ARE NAMED ONLY WHEN THE TIGHTER RUN SAYS THEY MAY BE OFF BY MORE THAN 5 %:',/,"
               "' ',5X,'THEIR BOUND IS',0PF4.1,' TIMES THEIR DIFFERENCE FROM IT')",
               {kCheckBoundFactor});
    if (above > 0) {
      fio::write(unit,
                 "(' ',5X,'SO ARE',I6,' VALUES ABOVE THE FLOOR IN THE ROWS THE TIGHTER RUN REACHED (THEIR ERROR',/,"
                 "' ',5X,'COMES FROM THE TOLERANCES OF THE STATE AS MUCH AS FROM RTOS)')",
                 {above});
    }
  } else if (check_.stopped) {
    // The check could not be made: the screen alone names the values.
    fio::write(unit,
               "(' ',5X,'THE DATA SET RUN AGAIN AT RTOS',1PE9.2,' TO CHECK THEM STOPPED AT T =',1PE12.5,' S',/,"
               "' ',5X,'(',A,'): THESE VALUES ARE NOT CHECKED')",
               {check_.rtos, check_.at, check_.why});
    if (check_.costly) report_costly(unit, 6, "NOR ARE THE OTHER VALUES OF THE TABLES.  ");
  }
  for (const Line& l : lines) {
    const Judged& j = *l.j;
    const int p = j.parameter;
    const bool reaction = p >= bsens.iprsen() && p < bsens.iprsen() + bsens.nrsen();
    const std::string what =
        j.pair     ? "REACTIONS " + std::to_string(bsens.ipsen(p)) + " + " + std::to_string(bsens.ipsen(p + 1))
        : reaction ? "REACTION " + std::to_string(bsens.ipsen(p))
                   : "INITIAL VALUE OF " + fio::padded(names[bsens.ipsen(p) - 1], 8);
    const std::string name = fio::padded(names[j.component - 1], 8);
    if (!l.screened.empty()) {
      report_rows(unit, what, name, j.values, l.screened);
      report_screened(unit, l.screened);
    }
    if (!l.checked.empty()) {
      report_rows(unit, what, name, j.values, l.checked);
      report_checked(unit, l.checked);
    }
    if (!l.state.empty()) {
      report_rows(unit, what, name, j.values, l.state);
      report_state(unit, l.state);
    }
    if (!l.held.empty()) {
      report_rows(unit, what, name, j.values, l.held);
      report_held(unit, l.held);
    }
    if (!l.rounding.empty()) {
      report_rows(unit, what, name, j.values, l.rounding);
      report_rounding(unit, l.rounding);
    }
  }
}

// A check that stopped at a limit of its cost has measured nothing.  The
// values come from whole runs, or from a run whose check costs less: the
// check's share grows as the tolerances tighten (its evaluations against
// the run's, bench/sensitivity_check_cost.txt: GRI methane 1.7 to 1.9
// times at the default RTOS, up to 2.6 at 1e-7, 4.0 at 1e-8 and 5.6 at
// 1e-9; with ISens. at RTOS 1e-8 and ATOS 1e-9 up to some 6).  A run
// tighter than RTOS kCheckedRtos or ATOS kCheckedAtos is told to write
// them; no figure of cost is promised, the check of that run stops at its
// limit as this one did.  Ten times
// looser in every tolerance is no such advice: lean GRI methane at 1 bar
// ran at RTOS 1e-11 and ATOS 1e-16 in 132 million evaluations; at RTOL
// 1e-2, ATOL 1e-9, RTOS 1e-10 and ATOS 1e-15 in 16 million, and its check,
// a run at the first one's tolerances, stopped at its limit too.
void SensitivityFloor::report_costly(int unit, int indent, const std::string& lead) const {
  const std::string margin(static_cast<std::size_t>(indent - 1), ' ');
  const bool tighter =
      rtos_ < kCheckedRtos * (1.0 - 1e-9) || (atos_ > 0.0 && atos_ < kCheckedAtos * (1.0 - 1e-9));
  if (!tighter) {
    fio::write(unit, "(' ',A,A,'TAKE THE VALUES FROM WHOLE RUNS WITH THE PARAMETER CHANGED')", {margin, lead});
    return;
  }
  fio::write(unit,
             "(' ',A,A,'TAKE THE VALUES FROM WHOLE RUNS WITH THE PARAMETER CHANGED, OR WRITE',/,"
             "' ',A,'RTOS =',1PE8.1,' AND ATOS =',1PE8.1,' IN THE CONDITIONS BLOCK (ITS CHECK COSTS LESS, AND ',"
             "'STOPS TOO',/,' ',A,'BEYOND',I2,' TIMES ITS RUN)')",
             {margin, lead, margin, std::max(rtos_, kCheckedRtos), std::max(atos_, kCheckedAtos), margin,
              static_cast<int>(kCheckCostFactor)});
}

// The rows of the tables that hold them: their times; more than kTimesNamed
// of them by their runs of consecutive rows, each run by its first and last
// time.  One run is every row from its first time to its last.  With rows
// every 10 microseconds in stoichiometric hydrogen-air the sum of reactions
// 21 and 22 for H2O was named "10 OF 100 VALUES, THOSE FROM T = 4.105E-04 TO
// 1.000E-03 S", a range of some 60 rows of which 50 are not meant.
void SensitivityFloor::report_rows(int unit, const std::string& what, const std::string& name, int values,
                                   const std::vector<const Row*>& rows) const {
  const int n = static_cast<int>(rows.size());
  if (rows.size() <= kTimesNamed) {
    std::vector<double> times;
    for (const Row* r : rows) times.push_back(as_in_table(r->t));
    fio::write(unit, "(' ',5X,A,', ',A8,':',I5,' OF',I5,' VALUES, AT T (S) =',4(1PE10.3))",
               {what, name, n, values, times});
    return;
  }
  struct Run {
    double first, last;
    int count;
  };
  std::vector<Run> runs;
  int previous = -1;
  for (const Row* r : rows) {
    if (!runs.empty() && r->row == previous + 1) {
      runs.back().last = as_in_table(r->t);
      ++runs.back().count;
    } else {
      runs.push_back({.first = as_in_table(r->t), .last = as_in_table(r->t), .count = 1});
    }
    previous = r->row;
  }
  if (runs.size() == 1) {
    fio::write(unit, "(' ',5X,A,', ',A8,':',I5,' OF',I5,' VALUES, THOSE FROM T =',1PE10.3,' TO',1PE10.3,' S')",
               {what, name, n, values, as_in_table(rows.front()->t), as_in_table(rows.back()->t)});
    return;
  }
  fio::write(unit, "(' ',5X,A,', ',A8,':',I5,' OF',I5,' VALUES, IN',I4,' RUNS OF ROWS AT T (S) =')",
             {what, name, n, values, static_cast<int>(runs.size())});
  // Three runs a line: a single row by its time, a run by its first and
  // last time and its rows.
  std::string line;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    line += r.count == 1 ? fio::write_string("(1PE10.3)", {r.first})
                         : fio::write_string("(1PE10.3,' TO',1PE10.3)", {r.first, r.last}) + " (" +
                               std::to_string(r.count) + " ROWS)";
    if (k + 1 < runs.size()) line += ",";
    if (k % 3 == 2 || k + 1 == runs.size()) {
      fio::write(unit, "(' ',8X,A)", {line});
      line.clear();
    }
  }
}

double SensitivityFloor::resolving_rtos(double ratio) {
  const double needed = std::pow(10.0, std::floor(std::log10(kResolved * ratio / kErrorPerRtos)));
  return needed >= kLeastRtosNamed * (1.0 - 1e-9) ? needed : 0.0;
}

// Values that would need an RTOS below the least the listing names, were
// their error to follow RTOS.  Only what was measured is stated: for checked
// values the RTOS of this run and of the check's run, and, above the least
// RTOS, a run at it to measure them there (lean hydrogen-air at 10 atm: the
// sums of reactions 21 and 22 for O, OH and HO2, named "UP TO 308 %", 2547 %
// and 286 % at the default RTOS and "EVEN RTOS 1.0E-09 LEAVES THEM MORE
// THAN 5 % OFF", are not named at RTOS 1e-9, whose check measures them
// within 5 %); for the screen's values that the floor at the least RTOS
// still lies above 5 % of the smallest of them.
void SensitivityFloor::report_unresolved(int unit, double bound, bool checked) const {
  if (!checked) {
    fio::write(unit,
               "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' %; NOT RESOLVED BY THE FLOOR: AT RTOS',1PE8.1,' IT STILL',/,"
               "' ',9X,'EXCEEDS 5 % OF THEM (TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)')",
               {bound, kLeastRtosNamed});
    return;
  }
  if (rtos_ > kLeastRtosNamed * (1.0 + 1e-9)) {
    const double cost = check_cost_at(kLeastRtosNamed);
    if (cost <= static_cast<double>(kCheckCostFactor)) {
      fio::write(unit,
                 "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' % (CHECKED: RTOS',1PE8.1,' AGAINST',1PE8.1,');',/,"
                 "' ',9X,'RUN AGAIN WITH RTOS',1PE8.1,', THE LEAST THE LISTING NAMES, TO MEASURE THEM THERE')",
                 {bound, rtos_, check_.rtos, kLeastRtosNamed});
      return;
    }
    report_check_too_costly(unit, bound, cost);
    return;
  }
  fio::write(unit,
             "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' % (CHECKED: RTOS',1PE8.1,' AGAINST',1PE8.1,');',/,"
             "' ',9X,'NO TIGHTER RTOS IS NAMED (TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)')",
             {bound, rtos_, check_.rtos});
}

// Values judged by the screen alone: the floor bounds their error.
void SensitivityFloor::report_screened(int unit, const std::vector<const Row*>& rows) const {
  double worst = 0.0;        // largest ratio of the floor to the value
  double least_ratio = 0.0;  // smallest |value| / peak (for the RTOS that resolves them)
  for (const Row* r : rows) {
    const double v = std::abs(r->value);
    const double floor = relative_floor_ * r->peak;
    worst = std::max(worst, v > 0.0 ? floor / v : HUGE_VAL);
    const double ratio = v / r->peak;
    if (v > 0.0 && (least_ratio == 0.0 || ratio < least_ratio)) least_ratio = ratio;
  }
  if (!(least_ratio > 0.0)) {
    fio::write(unit, "(' ',9X,'ARE ZERO AFTER A PEAK')");
    return;
  }
  // The RTOS that brings the smallest of those values to 5 %, a power of
  // ten.
  const double needed = resolving_rtos(least_ratio);
  const double bound = std::min(100.0 * worst, 9999999.0);
  if (needed == 0.0) {
    report_unresolved(unit, bound, false);
  } else if (worst > 1.0) {
    // The floor lies above a value: its size, even its sign, is not
    // known, and the RTOS that resolves it cannot be told from it.
    fio::write(unit,
               "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' %, EVEN IN SIGN: THEIR SIZE IS NOT KNOWN; RUN',/,"
               "' ',9X,'AGAIN WITH RTOS',1PE8.1,' TO LEARN IT')",
               {bound, needed});
  } else {
    fio::write(unit, "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' %; RTOS',1PE8.1,' RESOLVES THEM')", {bound, needed});
  }
}

// Values the check names: twice their difference from the tighter run
// bounds their error.  The error follows RTOS about in proportion, so the
// RTOS that brings the largest bound to 5 % is RTOS times 5 % over it, a
// power of ten.  A bound above the value leaves its size, even its sign,
// unknown: the tighter run's value is then the best guess of it.
void SensitivityFloor::report_checked(int unit, const std::vector<const Row*>& rows) const {
  double worst = 0.0;        // largest bound relative to the value
  double least_tight = 0.0;  // smallest |tighter value| / peak
  for (const Row* r : rows) {
    const double v = std::abs(r->value);
    worst = std::max(worst, v > 0.0 ? kCheckBoundFactor * std::abs(r->value - r->tight) / v : HUGE_VAL);
    const double ratio = std::abs(r->tight) / r->peak;
    if (least_tight == 0.0 || ratio < least_tight) least_tight = ratio;
  }
  const double bound = std::min(100.0 * worst, 9999999.0);
  if (worst > 1.0) {
    const double needed = least_tight > 0.0 ? resolving_rtos(least_tight) : 0.0;
    if (needed == 0.0) return report_unresolved(unit, bound, true);
    // To learn their size that run's check must be made.
    const double cost = check_cost_at(needed);
    if (cost > static_cast<double>(kCheckCostFactor)) return report_check_too_costly(unit, bound, cost);
    fio::write(unit,
               "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED), EVEN IN SIGN: THEIR SIZE IS NOT KNOWN;',/,"
               "' ',9X,'RUN AGAIN WITH RTOS',1PE8.1,' TO LEARN IT')",
               {bound, needed});
    return;
  }
  const double needed = std::pow(10.0, std::floor(std::log10(rtos_ * kResolved / worst)));
  if (needed < kLeastRtosNamed * (1.0 - 1e-9)) return report_unresolved(unit, bound, true);
  fio::write(unit, "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED); RTOS',1PE8.1,' RESOLVES THEM')",
             {bound, needed});
}

// Values above their floor that the check names: their error comes from
// the state's tolerances as much as from RTOS, and no tolerance is known to
// resolve it.  Stoichiometric hydrogen-air at RTOL 1e-2, H2O in the
// ignition front: 8.5 % off at RTOS 1e-7, 6.3 % at 1e-9; with rows every
// 10 microseconds, HO2 and H2O2 in the first row: 8.5 and 18.5 % off at
// RTOL 1e-3 and at 1e-4, at every RTOS.  The bound holds; no advice is given.
void SensitivityFloor::report_state(int unit, const std::vector<const Row*>& rows) const {
  double worst = 0.0;
  for (const Row* r : rows) {
    const double v = std::abs(r->value);
    worst = std::max(worst, v > 0.0 ? kCheckBoundFactor * std::abs(r->value - r->tight) / v : HUGE_VAL);
  }
  const double bound = std::min(100.0 * worst, 9999999.0);
  fio::write(unit,
             "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED); NO TOLERANCE IS KNOWN TO RESOLVE THEM',/,"
             "' ',9X,'(TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)')",
             {bound});
}

// Values the check names that an absolute tolerance holds: ATOS (Row::held,
// the sensitivity's weight in the error test), or ATOL, the state of their
// variable at the row (RTOL |y| at or below ATOL).  The check tightened
// both at once, so it cannot tell which one holds a value; the line names
// each that does, and its value to write: the power of ten that brings the
// bound to 5 % in proportion, one decade tighter (kAtosMargin), and for
// ATOL at least so tight that RTOL |y| of the smallest state lies ten
// times above it (not below kLeastAtolNamed).  A prescribed-temperature
// hydrogen case was told ATOS 1e-11 alone, and its values stayed 5 to 30 %
// off (its H2O2 lay at ATOL, and ATOL 1e-14 alone resolved them).  Values
// whose variable ATOL holds but whose sensitivity ATOS does not are sent
// to whole runs.
void SensitivityFloor::report_held(int unit, const std::vector<const Row*>& rows) const {
  double worst = 0.0;
  bool by_atos = false, by_atol = false;
  double least_state = HUGE_VAL;  // the smallest |y| that ATOL holds
  for (const Row* r : rows) {
    const double v = std::abs(r->value);
    worst = std::max(worst, v > 0.0 ? kCheckBoundFactor * std::abs(r->value - r->tight) / v : HUGE_VAL);
    by_atos = by_atos || r->held;
    if (state_held(*r)) {
      by_atol = true;
      least_state = std::min(least_state, r->state);
    }
  }
  const double bound = std::min(100.0 * worst, 9999999.0);
  // The power of ten that brings the bound to 5 % in proportion, one
  // decade tighter, and ATOL tighter by as many decades.
  const double atos =
      kAtosMargin * std::pow(10.0, std::floor(std::log10(atos_ * kResolved / std::min(worst, 1.0e5)) + 1e-9));
  const double decades = std::round(std::log10(atos_ / atos));
  // ATOL as written: the one held (scaled below 1 atm) over the scale.
  const double written = atol_written_ > 0.0 ? atol_written_ : atol_;
  const double scale = atol_ > 0.0 ? written / atol_ : 1.0;
  double atol = written > 0.0 ? std::pow(10.0, std::floor(std::log10(written) + 1e-9) - decades) : 0.0;
  if (by_atol && least_state > 0.0) {
    atol = std::min(atol, scale * std::pow(10.0, std::floor(std::log10(kAtosMargin * rtol_ * least_state) + 1e-9)));
  }
  if (!by_atos || !(atol >= kLeastAtolNamed * (1.0 - 1e-9))) {
    // The state holds their variable to ATOL, not RTOL, and ATOS does not
    // hold them, or the ATOL that would hold it lies below the least the
    // listing names.  No tolerance is named: in GRI methane-hydrogen at 20 bar the
    // ATOL that put such variables ten times above it (1e-17 to 1e-20)
    // left every such value named again, and where that ATOL lies below
    // kLeastAtolNamed (C2H6 near 1e-25 mol/m**3 behind a flame) it would
    // not run.  Before, such values were sent between RTOS 1e-9 and an
    // ever tighter ATOS.
    fio::write(unit,
               "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED); THEIR VARIABLE LIES AT OR BELOW WHAT ATOL',"
               "1PE8.1,' HOLDS:',/,' ',9X,'NO TOLERANCE IS NAMED (TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)')",
               {bound, written});
    return;
  }
  if (!(written > 0.0)) {
    // No ATOL known: ATOS alone.
    fio::write(unit,
               "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED); ATOS',1PE8.1,' HOLDS THEM, NOT RTOS OR RTOL:',/,"
               "' ',9X,'WRITE ATOS =',1PE8.1,' IN THE CONDITIONS BLOCK')",
               {bound, atos_, atos});
    return;
  }
  // ATOS weighs them; so may ATOL, through the state: both are named.
  fio::write(unit,
             "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED); ATOS',1PE8.1,' OR ATOL',1PE8.1,"
             "' HOLDS THEM, NOT RTOS:',/,' ',9X,'WRITE ATOS =',1PE8.1,' AND ATOL =',1PE8.1,"
             "' IN THE CONDITIONS BLOCK (THE CHECK TIGHTENED BOTH)')",
             {bound, atos_, written, atos, atol});
}

// Values the check names at the rounding of the state (kRoundingLevel): a
// factor e in the rate moves their variable by less than the rounding of
// its value, and no tolerance resolves them.
void SensitivityFloor::report_rounding(int unit, const std::vector<const Row*>& rows) const {
  double worst = 0.0;
  for (const Row* r : rows) {
    const double v = std::abs(r->value);
    worst = std::max(worst, v > 0.0 ? kCheckBoundFactor * std::abs(r->value - r->tight) / v : HUGE_VAL);
  }
  const double bound = std::min(100.0 * worst, 9999999.0);
  fio::write(unit,
             "(' ',9X,'MAY BE OFF BY UP TO',0PF9.1,' % (CHECKED); AT THE ROUNDING OF THE STATE: BELOW',1PE8.1,"
             "' OF THEIR',/,' ',9X,'VARIABLE, NO TOLERANCE RESOLVES THEM (TAKE THEM FROM WHOLE RUNS WITH THE ',"
             "'PARAMETER CHANGED)')",
             {bound, kRoundingLevel});
}

bool SensitivityFloor::at_rounding(const Judged& j, const Row& r) const {
  const bool reaction = j.parameter >= bsens.iprsen() && j.parameter < bsens.iprsen() + bsens.nrsen();
  if (!reaction || std::isnan(r.state) || !(r.state > 0.0)) return false;
  return std::max(std::abs(r.value), std::abs(r.tight)) <= kRoundingLevel * r.state;
}

double SensitivityFloor::check_cost_at(double target) const {
  if (!(check_.run_evaluations > 0) || !(target > 0.0)) return 0.0;
  const double decades = std::max(0.0, std::round(std::log10(rtos_ / target)));
  return static_cast<double>(check_.evaluations) / static_cast<double>(check_.run_evaluations) *
         (1.0 + kCheckGrowthPerDecade * decades);
}

// A tighter RTOS whose check is likely to stop at its cost (COST, this
// check's over its run's grown to there): the line says so, and what to do.
void SensitivityFloor::report_check_too_costly(int unit, double bound, double cost) const {
  fio::write(unit,
             "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' % (CHECKED: RTOS',1PE8.1,' AGAINST',1PE8.1,');',/,"
             "' ',9X,'A TIGHTER RTOS IS NOT NAMED: ITS CHECK WOULD COST SOME',0PF5.1,' TIMES ITS RUN, BEYOND ',"
             "'THE LIMIT',/,' ',9X,'OF',I2,' (TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)')",
             {bound, rtos_, check_.rtos, cost, static_cast<int>(kCheckCostFactor)});
}

}  // namespace qelsim
