#pragma once
// The tolerances of a data set that the integrators can take, beyond the
// signs: the preprocessor refuses the others at their line of fort.2, the
// engine in a problem file it did not make.  Each was measured on the
// hydrogen-air examples; the integrators' own refusals name no cause.

#include "diviva/problem/options.h"

namespace diviva::tolerances {

// ATOL.  The error weight of a component is RTOL |y| + ATOL, and a species
// absent at the start has y = 0: with ATOL 0 DASSL refuses the weight 0
// (code -33) and LIMEX the tolerance (code -10) at the first step.  EULEX
// takes it, and the zone models' DASSL, which floors it at 1E-24; it is
// refused in every model all the same, one rule for the key.
constexpr bool absolute_holds(double atol) { return atol > 0.0; }

// RTOL 0 leaves the error test to ATOL alone, which DASSL takes in the
// single-zone models.  LIMEX refuses it (code -10), EULEX's error test is
// never met (its steps crawl, code -94), and the zone models and the
// detonation model, whose absolute tolerances follow RTOL, ask DASSL for
// more than the rounding resolves (code -2 at the start).
constexpr bool relative_zero_holds(const int* nopt) {
  const int extrap = opt::value(nopt, opt::kExtrap);
  return extrap != 1 && extrap != -1 && !opt::zone_model(nopt) && opt::value(nopt, opt::kTProfile) != 2;
}

// ATOS.  The sensitivities start at 0, so that with ATOS 0 their weights
// are 0 as ATOL's above (DASSL code -33, LIMEX code -10).  Without
// sensitivities ATOS is not used.
constexpr bool sensitivity_absolute_holds(double atos, const int* nopt) {
  return atos > 0.0 || !opt::sensitivities(nopt);
}

}  // namespace diviva::tolerances
