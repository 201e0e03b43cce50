#pragma once
// The error floor of the local sensitivities in the listing.  The error that
// the integrator makes in a sensitivity is about RTOS times the largest
// magnitude that sensitivity has reached so far: the sensitivities peak at
// the ignition, where a change of k shifts the front in time, and the error
// made there stays in the values after it, which are often some 1e-4 of the
// peak.  A value of a table that lies below 20 times that floor may be off
// by more than 5 %.  That rule is a screen: it errs on the safe side, in
// lean hydrogen-air by some eight times.  The values it flags are measured
// by a second, quiet integration of the data set at tolerances ten times
// tighter (timeloop/senscheck): a value is named after the tables only when
// the difference between the two runs says it may be off by more than 5 %,
// with twice that difference as its bound and the RTOS that would resolve
// it.  A reversible reaction marked for LSens. gives two parameters, its
// forward and its reverse reaction, whose sum is the change of its A that
// the reverse follows: that sum is judged too, against the sum of the two
// floors (it is often a small difference of large values).  No RTOS brings
// the error below the floor of the difference Jacobian with which DASSL
// solves the sensitivities (kJacobianFloor times the peak): a value below 20
// times that floor is named as one that no tighter run can measure; so are
// the flagged values of a run whose check could not be made, by the screen
// alone.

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
  SensitivityFloor(int neq, int npar, double rtos);
  // After the start and after every step: the sensitivities S(NEQ*NPAR),
  // parameter after parameter, for their running peaks.
  void step(const double* s);
  // At an output point at time t (after step at the same state).
  void output(double t, const double* s);
  // The values below their floor, one line per parameter and component,
  // on UNIT; NAMES are the state names.  Nothing when every value is
  // resolved.
  void report(int unit, const std::string* names) const;

  // The check by a tighter run.  The times of the rows that hold a flagged
  // value a tighter run can measure (above 20 times the Jacobian's floor),
  // ascending; none: no check is needed.
  std::vector<double> check_times() const;
  // The tighter run's sensitivities S at the time T of check_times.
  void checked(double t, const double* s);
  // The tolerances of the check that was made (every time of check_times
  // reached), or the time at which it stopped and why.
  struct Check {
    double rtol = 0.0, atol = 0.0, rtos = 0.0, atos = 0.0;
    bool made = false;     // every time reached: the flagged values measured
    bool stopped = false;  // the run stopped (at `at`, for `why`): the values are not checked
    double at = 0.0;
    std::string why;
  };
  void set_check(const Check& check) { check_ = check; }

  // The relative error of a value that the tables call resolved.
  static constexpr double kResolved = 0.05;
  // The error that the difference Jacobian leaves in a sensitivity, relative
  // to its peak, whatever RTOS asks: the relative increment of its
  // differences, the square root of the rounding unit.  Lean hydrogen-air at
  // 10 atm and 1200 K, H + O2 = O + OH: dT/dln k of reactions 21 + 22 at
  // 1 ms is 0.00113 K by whole runs against a peak of 3.05e5 K; it came out
  // -0.00042 K at RTOS 1e-8, 0.00146 K at 1e-9 and 0.00295 K at 1e-10:
  // errors of 1.1e-9 to 6e-9 times the peak that no RTOS removes.
  static constexpr double kJacobianFloor = 1.5e-8;
  // The least RTOS that the error test can hold, the power of ten at or
  // above that floor: tighter ones gain no accuracy, and below the floor the
  // test asks for more than the difference Jacobian delivers.  GRI methane
  // at 20 bar, 900 K and equivalence ratio 0.5 (bench/lsens_methane_sweep):
  // 8 of 104 runs with one reaction marked failed at RTOS 1e-8 (code -6 at
  // the ignition), none at 1e-7.
  static double floor_rtos() { return std::pow(10.0, std::ceil(std::log10(kJacobianFloor))); }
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

 private:
  // A value of the tables below its floor.
  struct Row {
    double t = 0.0;      // the time of its row
    double value = 0.0;  // as the tables show it (the sum of a pair)
    double peak = 0.0;   // the peak of its sensitivity so far (the sum of a pair's)
    double tight = std::numeric_limits<double>::quiet_NaN();  // the check run's value; NaN: none
    // A tighter run can measure it: it lies above 20 times the floor of
    // the difference Jacobian.
    bool measurable() const { return std::abs(value) * kResolved >= kJacobianFloor * peak; }
  };
  struct Judged {
    int parameter = 0;  // 1-based; with pair, the first of two
    bool pair = false;  // the sum of a reaction and its reverse (the next parameter)
    int component = 0;  // 1-based
    int values = 0;     // output values judged (with a nonzero peak so far)
    std::vector<Row> below;  // the values below the floor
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
  bool by_check(const Row& r) const { return check_.made && r.measurable() && !std::isnan(r.tight); }
  void report_screened(int unit, const std::vector<const Row*>& rows) const;
  void report_checked(int unit, const std::vector<const Row*>& rows) const;
  void report_rows(int unit, const std::string& what, const std::string& name, int values,
                   const std::vector<const Row*>& rows) const;
  int neq_;
  double rtos_;
  double relative_floor_;  // the larger of RTOS and kJacobianFloor
  std::vector<double> peak_;   // NEQ*NPAR running peaks
  std::vector<Judged> judged_;
  Check check_;
};

}  // namespace qelsim
