#pragma once
// The check of the sensitivities of the tables: the single-zone data set
// integrated a second time from its start, quietly, at tolerances ten
// times tighter, and its values at every row of the tables.

#include <string>
#include <utility>
#include <vector>

#include "qelsim/output/sensfloor.h"
#include "qelsim/reactor/centre.h"
#include "qelsim/timeloop/integrator.h"

namespace qelsim {

// The start of a single-zone data set as its integration begins (after the
// consistent initial values): what a second integration needs again.
struct SingleZoneStart {
  double time = 0.0;
  std::vector<double> s, sp;     // state and sensitivities, and their derivatives
  std::vector<double> rpar;      // the run parameters (the rate multipliers among them)
  std::vector<int> ipar;
  Bexcal centre{};               // the exothermic centre's record
};
SingleZoneStart single_zone_start(double time, int neq, int npar, const double* s, const double* sp,
                                  const double* rpar, const int* ipar);

// The check run stops after this many times the steps of the data set's
// run (at least kSensitivityCheckLeastSteps); the values are then not
// checked, and the listing says so.  Checks that reach their end take 2 to
// 4 times the steps of the run (hydrogen-air with LSens. and ISens.); one
// that crawls (lean GRI methane at 20 bar and 900 K after its ignition)
// costs the whole limit and says nothing of the values.
inline constexpr long long kSensitivityCheckStepFactor = 10;
inline constexpr long long kSensitivityCheckLeastSteps = 2000;

// The check run stops too once it has evaluated the equations more than
// kSensitivityCheckCostFactor times as often as the data set's run did up
// to the same time (and more than kSensitivityCheckLeastEvaluations times):
// nine tenths of its time go into those evaluations (GRI methane: the rates,
// most of them for the products of the sensitivity equations), and they
// count the same on every machine, where its steps do not measure its cost.
// Measured to the same time, a check that would cost more than that
// multiple in all stops as soon as it has spent that multiple so far, not
// only at the run's whole cost: lean GRI methane at 1 bar, RTOS 1e-11 and
// ATOS 1e-16, took 132 million evaluations (7 minutes) in its run, and its
// check, within its limit of steps, ran 14 minutes past the tables without
// ending; now it stops after some 10 s, at 2.1 ms, having spent six times
// what the run took to that time.  Checks that end take 1.7 to 5.6 times
// the run's evaluations (GRI methane from the default RTOS to 1e-9,
// bench/sensitivity_check_cost.txt).  The listing then says that no value
// of the tables is checked, and what to do.
inline constexpr long long kSensitivityCheckCostFactor = SensitivityFloor::kCheckCostFactor;
inline constexpr long long kSensitivityCheckLeastEvaluations = 100000;

// The limits of the check's run, and what the data set's run cost.
struct SensitivityCheckLimits {
  long long step_factor = kSensitivityCheckStepFactor;
  long long least_steps = kSensitivityCheckLeastSteps;
  long long cost_factor = kSensitivityCheckCostFactor;
  long long least_evaluations = kSensitivityCheckLeastEvaluations;
};
struct RunCost {
  long long steps = 0;        // accepted steps
  long long evaluations = 0;  // evaluations of the equations
  // After each accepted step, its time and the evaluations so far.
  std::vector<std::pair<double, long long>> profile;
  // The evaluations up to the first step at or after T (all of them
  // past the last step, or without steps).
  long long evaluations_until(double t) const;
};

// With DASSL holding the sensitivities in its error test and some value of
// the tables that a tighter run can measure: integrates the data set again from
// START with the EQUATIONS and CONTROL of its run, each tolerance times
// SensitivityFloor::kCheckTightening, nothing written anywhere, and hands FLOOR its values at the rows of the tables
// and the outcome.  RUN: what the data set's run cost, against which
// LIMITS stop the check.  RPAR, IPAR and
// the centre's record hold what they held at the call when it returns.
void check_sensitivities(const SingleZoneStart& start, const ModelEquations& equations,
                         const IntegrationControl& control, const RunCost& run, double* rpar, int* ipar,
                         SensitivityFloor& floor, const SensitivityCheckLimits& limits = {});

// Why the check's run stopped after MOST evaluations of the equations:
// FACTOR times those of the data set's run to that time, or the check's
// least limit (LEAST).
std::string check_cost_limit(long long most, long long factor, bool least);

}  // namespace qelsim
