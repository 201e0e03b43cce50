// Tolerances of the single-zone reactor.  Its state holds concentrations
// (mol/m^3), which scale with the pressure: a fixed absolute tolerance is
// loose at low pressures (at 1e-3 bar the radicals of the induction time lie
// near 1e-10 mol/m^3, and DASSL ignited hydrogen-air 7 % early at ATOL 1e-10
// whatever RTOL) and tight at high ones.  ATOL is therefore taken as the
// absolute tolerance of the concentrations at 1 atm and scaled with the
// initial pressure, so that it bounds about the same share of the mixture at
// every pressure, as it does for the mass fractions of the zone models.  The
// scale is the power of ten nearest to the pressure in atm: a data set near
// atmospheric pressure (0.3 to 3 atm) keeps ATOL as given, and with it the
// results it gave before.

#include <cmath>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/timeloop/timeloop.h"

namespace qelsim {

namespace {
constexpr double kAtm = 101325.0;  // Pa, the pressure at which ATOL is taken as given
}  // namespace

double concentration_atol(double atol, double rtol, int listing) {
  const double p0 = binit.p0;
  const double decade = p0 > 0.0 ? std::pow(10.0, std::round(std::log10(p0 / kAtm))) : 1.0;
  const double scaled = atol * decade;
  diviva::fortio::write(listing,
                        "(' ',5X,'TOLERANCES: RTOL',1PE10.3,' ON EVERY COMPONENT, ATOL',1PE10.3,' MOL/M**3 ON THE',"
                        "' CONCENTRATIONS (ATOL X',1PE8.1,', THE DECADE OF THE INITIAL PRESSURE IN ATM)')",
                        {rtol, scaled, decade});
  return scaled;
}

}  // namespace qelsim
