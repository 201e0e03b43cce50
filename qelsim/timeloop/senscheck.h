#pragma once
// The check of the sensitivities of the tables: the single-zone data set
// integrated a second time from its start, quietly, at tolerances ten
// times tighter, and its values at every row of the tables.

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

// With DASSL holding the sensitivities in its error test and some value of
// the tables that a tighter run can measure: integrates the data set again from
// START with the EQUATIONS and CONTROL of its run, each tolerance times
// SensitivityFloor::kCheckTightening, nothing written anywhere, and hands FLOOR its values at the rows of the tables
// and the outcome.  STEPS: the steps of the data set's run.  RPAR, IPAR and
// the centre's record hold what they held at the call when it returns.
void check_sensitivities(const SingleZoneStart& start, const ModelEquations& equations,
                         const IntegrationControl& control, long long steps, double* rpar, int* ipar,
                         SensitivityFloor& floor);

}  // namespace qelsim
