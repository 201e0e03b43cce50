// Global data blocks of the chemistry core and the two routines that the
// integrators call by name.

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"

namespace diviva {

Bnreac bnreac;
Bireac bireac;
Brreac brreac;
Bxmol bxmol;
Brspec brspec;
Bhcp bhcp;
Bsspv bsspv;

void jac(double /*x*/, const double* /*y*/, const double* /*yprime*/, double* /*pd*/, double /*cj*/,
         double* /*rpar*/, int* /*ipar*/) {
  // No analytic iteration matrix exists for the trajectory code; a caller
  // that selects one must use difference quotients instead.
  fortio::write(6, "(' ',A)", {"++++++  ERROR IN -JAC-: NO ANALYTIC ITERATION MATRIX AVAILABLE  ++++++"});
  fortio::write(6, "(' ',A)", {"++++++  SELECT THE ITERATION MATRIX BY DIFFERENCE QUOTIENTS      ++++++"});
  fortio::stop(1);
}

void udfdyp(int /*neq*/, int /*neqt*/, double /*x*/, const double* /*y*/, const double* /*yprime*/,
            double* /*emat*/, int* /*iswork*/, int /*nnz*/, double* /*rpar*/, int* /*ipar*/) {}

}  // namespace diviva
