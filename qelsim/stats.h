#pragma once
// Counters of the single-zone integration, for the listing of a benchmark.

namespace qelsim {

struct RunStats {
  long long steps = 0;  // accepted integrator steps
  long long fcn = 0;    // evaluations of the reactor equations
  long long jac = 0;    // iteration-matrix evaluations reported by the integrator
  // The check of the sensitivities near their error floor (a second run of
  // the data set at tighter tolerances), counted apart from the above.
  long long check_steps = 0;
  long long check_fcn = 0;
};
extern RunStats run_stats;

}  // namespace qelsim
