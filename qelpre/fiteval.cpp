// Evaluation of transport-property fit polynomials.

#include "qelpre/fiteval.h"

#include "diviva/fortio/fortio.h"
#include "qelpre/qelpre.h"

namespace qelpre {

void diffit(int n, const double* a, const double* x, double* d, int m, int& status) {
  status = n == 4 ? 0 : -1;
  if (n < 1) return;
  for (int i = 0; i < m; ++i) {
    double s = a[n - 1];
    for (int k = n - 2; k >= 0; --k) s = s * x[i] + a[k];
    d[i] = s;
  }
}

void phi() {
  // A plain end would look like success; this routine has no computation.
  fatal("(/,5X,'ERROR: routine -PHI- is not available')");
}

}  // namespace qelpre
