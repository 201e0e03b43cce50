// Tolerances of the single-zone reactor.  Its state holds concentrations
// (mol/m^3), which scale with the pressure: a fixed absolute tolerance is
// loose at low pressures (at 1e-3 bar the radicals of the induction time lie
// near 1e-10 mol/m^3, and DASSL ignited hydrogen-air 7 % early at ATOL 1e-10
// whatever RTOL).  ATOL is therefore taken as the absolute tolerance of the
// concentrations at 1 atm and scaled down at lower pressures by the power of
// ten nearest to the initial pressure in atm on a logarithmic scale: a data
// set near atmospheric pressure (from 10^-0.5 atm, about 0.316 atm) keeps
// ATOL as given.  It is never made looser than
// given: at high pressures ATOL as given is already tight against the
// concentrations, and loosening it there shortened the ignition delays of a
// large mechanism at 20 and 40 bar by 3.5 and 7 %.

#include <cmath>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/timeloop/integrator.h"
#include "qelsim/timeloop/timeloop.h"

namespace qelsim {

namespace {
constexpr double kAtm = 101325.0;  // Pa, the pressure at which ATOL is taken as given
}  // namespace

double concentration_atol(double atol, double rtol, int listing) {
  const double p0 = binit.p0;
  const double decade = p0 > 0.0 ? std::pow(10.0, std::round(std::log10(p0 / kAtm))) : 1.0;
  if (decade > 1.0) {
    diviva::fortio::write(listing,
                          "(' ',5X,'TOLERANCES: RTOL',1PE10.3,' ON EVERY COMPONENT, ATOL',1PE10.3,' MOL/M**3 ON THE',"
                          "' CONCENTRATIONS (ATOL AS GIVEN, SCALED DOWN BELOW 1 ATM ONLY)')",
                          {rtol, atol});
    return atol;
  }
  const double scaled = atol * decade;
  diviva::fortio::write(listing,
                        "(' ',5X,'TOLERANCES: RTOL',1PE10.3,' ON EVERY COMPONENT, ATOL',1PE10.3,' MOL/M**3 ON THE',"
                        "' CONCENTRATIONS (ATOL X',1PE8.1,', THE DECADE OF THE INITIAL PRESSURE IN ATM)')",
                        {rtol, scaled, decade});
  return scaled;
}

// DASSL holds the sensitivities in the error test of every step as it holds
// the state; LIMEX takes its steps from the state alone and uses RTOS and
// ATOS to stop the extrapolation of each sensitivity once its corrections
// are small enough.
void list_sensitivity_tolerances(int npar, double rtols, double atols, SensitivityHold hold, int listing) {
  if (npar <= 0) return;
  if (hold == SensitivityHold::kErrorTest) {
    diviva::fortio::write(listing,
                          "(' ',5X,'TOLERANCES OF THE SENSITIVITIES: RTOS',1PE10.3,', ATOS',1PE10.3,"
                          "' (DASSL: IN THE ERROR TEST OF EVERY STEP)')",
                          {rtols, atols});
  } else if (hold == SensitivityHold::kAlongside) {
    diviva::fortio::write(listing,
                          "(' ',5X,'TOLERANCES OF THE SENSITIVITIES: RTOS',1PE10.3,', ATOS',1PE10.3,"
                          "' (LIMEX: TO END THE EXTRAPOLATION OF EACH SENSITIVITY; STEPS FROM THE STATE ALONE)')",
                          {rtols, atols});
  }
}

}  // namespace qelsim
