// Tolerances of the single-zone reactor.  Its state holds concentrations
// (mol/m^3), which scale with the pressure: a fixed absolute tolerance is
// loose at low pressures (at 1e-3 bar the radicals of the induction time lie
// near 1e-10 mol/m^3, and DASSL ignited hydrogen-air 7 % early at ATOL 1e-10
// whatever RTOL) and tight at high ones.  ATOL is therefore taken as the
// absolute tolerance of the concentrations at 1 atm and scaled with the
// initial pressure, so that it bounds the same share of the mixture at every
// pressure, as the mass fractions of the zone models are.

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/timeloop/timeloop.h"

namespace qelsim {

namespace {
constexpr double kAtolPressure = 101325.0;  // Pa, the pressure at which ATOL is taken as given
}  // namespace

double concentration_atol(double atol, double rtol, int listing) {
  const double p0 = binit.p0;
  const double scaled = p0 > 0.0 ? atol * (p0 / kAtolPressure) : atol;
  diviva::fortio::write(listing,
                        "(' ',5X,'TOLERANCES: RTOL',1PE10.3,' ON EVERY COMPONENT, ATOL',1PE10.3,' MOL/M**3 (ATOL X',"
                        "' P0/1 ATM) ON THE CONCENTRATIONS')",
                        {rtol, scaled});
  return scaled;
}

}  // namespace qelsim
