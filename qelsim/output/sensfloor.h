#pragma once
// The error floor of the local sensitivities in the listing.  The error that
// the integrator makes in a sensitivity is about RTOS times the largest
// magnitude that sensitivity has reached so far: the sensitivities peak at
// the ignition, where a change of k shifts the front in time, and the error
// made there stays in the values after it, which are often some 1e-4 of the
// peak.  A value of a table that lies below 20 times that floor may be off
// by more than 5 %.  That rule is a screen: it errs on the safe side, in
// lean hydrogen-air by some eight times.  Every value of the tables, those
// it flags and the others, is measured by a second, quiet integration of
// the data set at tolerances ten times tighter (timeloop/senscheck): the
// values above the floor carry the state's own error (RTOL, ATOL), which
// no screen by RTOS sees.  A value is named after the tables only when
// the difference between the two runs says it may be off by more than 5 %,
// with twice that difference as its bound and the RTOS that would resolve
// it, or the ATOS and ATOL to write where ATOS holds it (kAtosMargin), or
// whole runs where it lies at the rounding of the state (kRoundingLevel)
// or its variable at ATOL.  A reversible
// reaction marked for LSens. gives two parameters, its forward and its
// reverse reaction, whose sum is the change of its A that
// the reverse follows: that sum is judged too, against the sum of the two
// floors (it is often a small difference of large values).  The flagged
// values of a run whose check could not be made are named by the screen
// alone.  The integrators form the Jacobian products of the sensitivity
// equations along each sensitivity itself (not from the difference
// Jacobian of the state), so that the error follows RTOS down to RTOS
// 1e-11 at least (lean hydrogen-air, bench/sens_truth).

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace qelsim {

class SensitivityFloor {
 public:
  // NEQ equations, the sensitivities of NPAR parameters and their relative
  // tolerance RTOS.  Only the values the tables show are judged: those of
  // the local (LSens.) and initial-value (ISens.) parameters of the
  // components that option Tables or Plots selects.
  // ATOS and ATOLS: the absolute tolerance of the sensitivities, and one per
  // component of S when the blocks have their own (initial values), as the
  // integrator holds them; ATOS 0: none is known, no value is judged held
  // by it.
  SensitivityFloor(int neq, int npar, double rtos, double atos = 0.0, std::vector<double> atols = {});
  // The tolerances of the state as the integrator holds them (RTOL, ATOL)
  // and ATOL as written in the CONDITIONS block (it differs below 1 atm):
  // for the values whose state ATOL holds.  None set: none is judged so.
  void set_state_tolerances(double rtol, double atol, double atol_written) {
    rtol_ = rtol;
    atol_ = atol;
    atol_written_ = atol_written;
  }
  // After the start and after every step: the sensitivities S(NEQ*NPAR),
  // parameter after parameter, for their running peaks.
  void step(const double* s);
  // At an output point at time t (after step at the same state): the
  // sensitivities S and, where known, the state Y.
  void output(double t, const double* s, const double* y = nullptr);
  // The values below their floor, one line per parameter and component,
  // on UNIT; NAMES are the state names.  Nothing when every value is
  // resolved.
  void report(int unit, const std::string* names) const;

  // The check by a tighter run.  The times of the rows of the tables,
  // ascending; none: no value is judged.
  std::vector<double> check_times() const;
  // The tighter run's sensitivities S at the time T of check_times.
  void checked(double t, const double* s);
  // The tolerances of the check that was made (every time of check_times
  // reached), or the time at which it stopped and why.
  struct Check {
    double rtol = 0.0, atol = 0.0, rtos = 0.0, atos = 0.0;
    bool made = false;     // every time reached: every value measured
    bool stopped = false;  // the run stopped (at `at`, for `why`): the values are not checked
    bool costly = false;   // stopped at a limit of its cost (steps, evaluations of the equations)
    double at = 0.0;
    std::string why;
    long long evaluations = 0;      // of the equations, by the check's run
    long long run_evaluations = 0;  // by the data set's run to the last time the check reached
  };
  void set_check(const Check& check) { check_ = check; }
  const Check& check() const { return check_; }

  // The relative error of a value that the tables call resolved.
  static constexpr double kResolved = 0.05;
  // The error of a sensitivity reaches this many times RTOS times its peak
  // so far.  Lean hydrogen-air at 10 atm and 1200 K, H + O2 = O + OH:
  // dT/dln k of reactions 21 + 22 at 1 ms, some 4e-9 of its peak, is
  // 0.00113 K by whole runs and came out 0.00126 K at RTOS 1e-10, an error
  // of 4.3 times RTOS times the peak.
  static constexpr double kErrorPerRtos = 5.0;
  // The least RTOS the listing names: lean hydrogen-air runs at RTOS 1e-10
  // with ATOS 1e-16 and fails at 1e-11 (code -6 at the ignition); values
  // that would need less are told the RTOS measured and, from a looser
  // run, to run at this one.
  static constexpr double kLeastRtosNamed = 1.0e-9;
  // Times of the values below their floor named in a line; more are given
  // as a range.
  static constexpr std::size_t kTimesNamed = 4;
  // The tolerances of the check run are those of the data set times this.
  static constexpr double kCheckTightening = 0.1;
  // The bound of a checked value's error: this many times its difference
  // from the tighter run.  The tighter run is not exact: in lean
  // hydrogen-air (10 atm, 1200 K) dT/dln k of H + O2 -> OH + O at 1 ms is
  // -0.786 K at the default RTOS 1e-6 and -0.811 K at 1e-7 (RTOL 1e-4),
  // against -0.824 K by whole runs: the difference, 3.1 %, is 0.63 of the
  // error, 5.0 %.  Twice the difference covers an error whose tighter run
  // keeps up to half of it.
  static constexpr double kCheckBoundFactor = 2.0;
  // A value that ATOS holds: DASSL weighs each component of a sensitivity
  // by RTOS |s| + ATOS, so where RTOS times the peak of the sensitivity so
  // far stays at or below ATOS (the sum of the two ATOS of a pair), the
  // weight has been ATOS's at every step, and no RTOS or RTOL resolves its
  // error.  Stoichiometric hydrogen-air at 1 atm and 1000 K, rows every 10
  // microseconds, H + O2 -> OH + O at 10 us: dHO2, dH2O and dH2O2 (some
  // 1e-9, 5e-9 and 7e-13 mol/m**3) 8.5, 4.2 and 18.5 % off at the default
  // ATOS 1e-9, 1.5, 0.8 and 3.1 % at 1e-10, 0.26, 0.13 and 0.71 % at 1e-11
  // and 0.02, 0.01 and 0.05 % at 1e-12 (central differences of whole
  // runs): the error follows ATOS, some five times per decade rather than
  // ten, and dH2O2/dln k of the reverse reaction, 33 % at 1e-9, was still
  // named at 1e-10.  The ATOS the listing names is therefore the power of
  // ten that brings the bound to 5 % in proportion, one decade tighter.
  static constexpr double kAtosMargin = 0.1;
  // The tolerances of the sensitivities that a run whose check stopped at
  // a limit of its cost is told to write where it is tighter: every check
  // measured at them was made (bench/sensitivity_check_cost.txt), the
  // costliest near the limit of 6.
  static constexpr double kCheckedRtos = 1.0e-8;
  // The check stops once it has evaluated the equations more than this
  // many times as often as its run (timeloop/senscheck.h,
  // kSensitivityCheckCostFactor, says why); the listing states it.
  static constexpr long long kCheckCostFactor = 6;
  static constexpr double kCheckedAtos = 1.0e-9;
  // The check's cost over its run's grows as RTOS tightens, measured
  // (its evaluations over the run's): GRI methane 1.67 times from one
  // decade to the next (the example, 2.74 at RTOS 1e-8 and 4.58 at 1e-9),
  // 2.19 times over two (gri20, 2.56 at 1e-7 and 5.61 at 1e-9), 2.98 times
  // over three (gri20, 1.88 at the default RTOS;
  // bench/sensitivity_check_cost.txt); a GRI methane-hydrogen blend at 20
  // bar more than 3.3 times over three (its check at the default RTOS made
  // at some 1.8 times its run, the check of the run at 1e-9 stopped at 6;
  // bench/sens_follow_every.txt).  The growth is taken as 1 + 1.0 per
  // decade.  A run is told to run again at a tighter RTOS to measure its
  // values there only when its own check's cost, grown so, stays within
  // the check's limit; otherwise the check there is likely to stop, and
  // the line says so.  Before, GRI syngas at 40 bar at RTOS 1e-8 was told
  // to run at 1e-9 to measure its values there, and the check of that run
  // stopped at its cost (7.1 times) and sent it back to 1e-8.
  static constexpr double kCheckGrowthPerDecade = 1.0;
  // A value at the rounding of the state: the sensitivity of a reaction
  // (d y / d ln k) below this fraction of its variable's value at the row,
  // so that a factor e in the rate moves the variable by less than some
  // 500 units of its rounding.  Reverse reactions that barely run (GRI
  // syngas at 40 bar, a prescribed-temperature methane-hydrogen blend)
  // have values of 1e-24 to 1e-17 of their variable whose sign changes
  // from run to run: no tolerance resolves them, and before they were
  // told an ATOS to write that moved further out at every run.
  static constexpr double kRoundingLevel = 1.0e-13;
  // The least ATOL the listing names (mol/m**3 as written): whole runs of
  // hydrogen-air and GRI methane at RTOL 1e-10 run at it
  // (bench/sens_truth.py).
  static constexpr double kLeastAtolNamed = 1.0e-20;

 private:
  // A value of the tables below its floor.
  struct Row {
    double t = 0.0;      // the time of its row
    double value = 0.0;  // as the tables show it (the sum of a pair)
    double peak = 0.0;   // the peak of its sensitivity so far (the sum of a pair's)
    double tight = std::numeric_limits<double>::quiet_NaN();  // the check run's value; NaN: none
    int row = 0;          // the output of the data set it belongs to (1, 2, ...), for runs of rows
    bool held = false;    // ATOS holds it: RTOS times its peak so far at or below ATOS
    double state = std::numeric_limits<double>::quiet_NaN();  // |y| of its variable at the row; NaN: not known
  };
  struct Judged {
    int parameter = 0;  // 1-based; with pair, the first of two
    bool pair = false;  // the sum of a reaction and its reverse (the next parameter)
    int component = 0;  // 1-based
    int values = 0;     // output values judged (with a nonzero peak so far)
    std::vector<Row> below;  // the values below the floor
    // The values above it: the check measures those of the rows it
    // reaches too, and names them as it names the others.  Their error
    // may come from the state's tolerances rather than RTOS (GRI methane
    // at 20 bar, NO behind the flame at 45 ms, at the peak of its
    // sensitivity so far: 15.7 % off at RTOS 1e-7, never flagged).
    std::vector<Row> above;
  };
  // The index of component i of parameter p (and of its pair's reverse) in S.
  std::size_t index(const Judged& j) const {
    return static_cast<std::size_t>(j.parameter - 1) * static_cast<std::size_t>(neq_) +
           static_cast<std::size_t>(j.component - 1);
  }
  double value_of(const Judged& j, const double* s) const {
    const std::size_t k = index(j);
    return j.pair ? s[k] + s[k + static_cast<std::size_t>(neq_)] : s[k];
  }
  // Named by the check: its bound says it may be off by more than kResolved.
  static bool named_by_check(const Row& r) {
    return kCheckBoundFactor * std::abs(r.value - r.tight) > kResolved * std::abs(r.value);
  }
  // Judged by the check (a tighter run measured it), or by the screen alone.
  bool by_check(const Row& r) const { return check_.made && !std::isnan(r.tight); }
  void report_screened(int unit, const std::vector<const Row*>& rows) const;
  void report_checked(int unit, const std::vector<const Row*>& rows) const;
  // The power of ten of RTOS that brings an error of RATIO times the peak
  // to 5 %; 0 below kLeastRtosNamed.
  static double resolving_rtos(double ratio);
  void report_unresolved(int unit, double bound, bool checked) const;
  void report_state(int unit, const std::vector<const Row*>& rows) const;
  void report_held(int unit, const std::vector<const Row*>& rows) const;
  void report_rounding(int unit, const std::vector<const Row*>& rows) const;
  // ATOL holds the state of the row's variable: RTOL |y| at or below ATOL.
  bool state_held(const Row& r) const { return atol_ > 0.0 && !std::isnan(r.state) && rtol_ * r.state <= atol_; }
  // At the rounding of the state (kRoundingLevel), for a reaction's values.
  bool at_rounding(const Judged& j, const Row& r) const;
  // The check's cost over its run's, grown to RTOS TARGET; 0: not known.
  double check_cost_at(double target) const;
  void report_check_too_costly(int unit, double bound, double cost) const;
  // After a check stopped at a limit of its cost: what to do, after LEAD,
  // at INDENT.
  void report_costly(int unit, int indent, const std::string& lead) const;
  // ATOS of component i of parameter p as the integrator holds it.
  double atos_of(int p, int i) const;
  void report_rows(int unit, const std::string& what, const std::string& name, int values,
                   const std::vector<const Row*>& rows) const;
  int neq_;
  double rtos_;
  double atos_;
  double rtol_ = 0.0, atol_ = 0.0, atol_written_ = 0.0;  // the state's (set_state_tolerances)
  std::vector<double> atols_;  // per component of S, or empty: atos_ for every one
  int outputs_ = 0;            // output points so far
  double relative_floor_;  // kErrorPerRtos times RTOS
  std::vector<double> peak_;   // NEQ*NPAR running peaks
  std::vector<Judged> judged_;
  Check check_;
};

}  // namespace qelsim
