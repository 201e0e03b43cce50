// Global (complex) reactions: an Arrhenius rate times empirical powers of the
// reactant concentrations, added to the species production rates after the
// elementary reactions.

#include <cmath>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

[[noreturn]] void horwre_error(int unit) {
  for (int i = 0; i < 3; ++i) fio::write(unit, "(' ','++++++      ERROR IN -HORWRE-      ++++++')");
  fio::stop(1);
}

}  // namespace

void horwre(int ns, double /*ctot*/, const double* c, double t, int unit, double* omega) {
  const int nbrut = bcre.nbrut;
  if (nbrut == 0) return;
  if (nbrut > mncre || nbrut < 0) {
    fio::write(unit,
               "('1',5X,'ERROR - TOO MANY COMPLEX REACTIONS: ',/,6X,'NBRUT =',I3,'  >  MNCRE =',I3,'  IN HORCRE')",
               {nbrut, mncre});
    horwre_error(unit);
  }
  for (int l = 0; l < nbrut; ++l) {
    // A species number outside the species of the state cannot be evaluated.
    for (int k = 0; k < 6; ++k) {
      const int n = bcre.nums[l][k];
      if (n < 0 || n > ns) {
        fio::write(unit, "(' ',5X,'ERROR - SPECIES NUMBER',I4,' OF COMPLEX REACTION',I3,' IS NOT A SPECIES')",
                   {n, l + 1});
        horwre_error(unit);
      }
    }
    double g = bcre.abr[l] * std::pow(t, bcre.tbr[l]) * std::exp(-bcre.ebr[l] / (rgas * t));
    // Reaction orders are real powers.  A reactant that is used up (or whose
    // concentration has become slightly negative in the integration) stops
    // the reaction: its power is not formed.
    for (int k = 0; k < 3; ++k) {
      const int n = bcre.nums[l][k];
      const double m = bcre.ord[l][k];
      if (n == 0 || m == 0.0) continue;
      const double cn = c[n - 1];
      if (cn <= 0.0) {
        g = 0.0;
        break;
      }
      g *= std::pow(cn, m);
    }
    for (int k = 0; k < 3; ++k) {
      const int n = bcre.nums[l][k];
      if (n != 0) omega[n - 1] -= g * bcre.stobr[l][k];
    }
    for (int k = 3; k < 6; ++k) {
      const int n = bcre.nums[l][k];
      if (n != 0) omega[n - 1] += g * bcre.stobr[l][k];
    }
  }
}

}  // namespace qelsim
