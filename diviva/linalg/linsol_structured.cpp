// Dispatch of the two-dimensional and cyclic block storage types.  Their block
// solvers are not part of this build yet: every call reports that the storage
// type is unavailable and leaves the right-hand side alone.

#include "diviva/linalg/linsol.h"

namespace diviva {

void linsol_structured(int /*mode*/, int* /*imat*/, int /*n*/, double /*atol*/, double /*rtol*/, int& /*maxit*/,
                       double* /*x*/, double* /*w*/, int /*lrw*/, double* /*rw*/, int* /*ipvt*/, int& /*la*/,
                       double* /*a*/, double* /*b*/, int& ifail) {
  ifail = linsol_type_unavailable;
}

}  // namespace diviva
