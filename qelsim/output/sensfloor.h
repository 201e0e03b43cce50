#pragma once
// The error floor of the local sensitivities in the listing.  The error that
// the integrator makes in a sensitivity is about RTOS times the largest
// magnitude that sensitivity has reached so far: the sensitivities peak at
// the ignition, where a change of k shifts the front in time, and the error
// made there stays in the values after it, which are often some 1e-4 of the
// peak.  A value of a table that lies below 20 times that floor is off by
// more than 5 %; the listing says so after the tables, with the RTOS that
// would resolve it.  A reversible reaction marked for LSens. gives two
// parameters, its forward and its reverse reaction, whose sum is the change
// of its A that the reverse follows: that sum is judged too, against the
// sum of the two floors (it is often a small difference of large values).
// No RTOS brings the error below the floor of the difference Jacobian with
// which DASSL solves the sensitivities (kJacobianFloor times the peak): a
// value below 20 times that floor is told as one that cannot be resolved by
// the tolerances.

#include <cmath>
#include <cstddef>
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

 private:
  struct Judged {
    int parameter = 0;  // 1-based; with pair, the first of two
    bool pair = false;  // the sum of a reaction and its reverse (the next parameter)
    int component = 0;  // 1-based
    int values = 0;     // output values judged (with a nonzero peak so far)
    int below = 0;      // of them below the floor
    std::vector<double> times;  // times of the values below (the rows of the tables)
    double worst = 0.0;        // largest ratio of the floor to the value
    double least_ratio = 0.0;  // smallest |value| / peak of the values below (for the RTOS that resolves them)
  };
  int neq_;
  double rtos_;
  double relative_floor_;  // the larger of RTOS and kJacobianFloor
  std::vector<double> peak_;   // NEQ*NPAR running peaks
  std::vector<Judged> judged_;
};

}  // namespace qelsim
