// Dense LU with a 1-norm condition estimate (Forsythe, Malcolm and Moler).
#include <cmath>

#include "diviva/ildm/ildm.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {
// The singular-matrix flag is a single-precision constant.
const double kSingular = static_cast<double>(1.0e32f);
}  // namespace

void decomp(int ndim, int n, double* a_, double& cond, int* ipvt_, double* work_) {
  if (n < 1) {
    cond = 1.0;
    return;
  }
  Array2<double> a(a_, ndim, n);
  Array1<int> ipvt(ipvt_, n);
  Array1<double> w(work_, n);
  ipvt(n) = 1;
  if (n == 1) {
    cond = a(1, 1) == 0.0 ? kSingular : 1.0;
    return;
  }
  double anorm = 0.0;
  for (int j = 1; j <= n; ++j) {
    double t = 0.0;
    for (int i = 1; i <= n; ++i) t += std::fabs(a(i, j));
    if (t > anorm) anorm = t;
  }
  for (int k = 1; k <= n - 1; ++k) {
    int m = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(a(i, k)) > std::fabs(a(m, k))) m = i;
    ipvt(k) = m;
    if (m != k) ipvt(n) = -ipvt(n);
    double t = a(m, k);
    a(m, k) = a(k, k);
    a(k, k) = t;
    if (t == 0.0) continue;
    for (int i = k + 1; i <= n; ++i) a(i, k) = -a(i, k) / t;
    for (int j = k + 1; j <= n; ++j) {
      double tj = a(m, j);
      a(m, j) = a(k, j);
      a(k, j) = tj;
      if (tj == 0.0) continue;
      for (int i = k + 1; i <= n; ++i) a(i, j) += a(i, k) * tj;
    }
  }
  // Solve (A^T) y = e with e chosen for growth, then A z = y.
  for (int k = 1; k <= n; ++k) {
    double t = 0.0;
    for (int i = 1; i <= k - 1; ++i) t += a(i, k) * w(i);
    const double ek = t < 0.0 ? -1.0 : 1.0;
    if (a(k, k) == 0.0) {
      cond = kSingular;
      return;
    }
    w(k) = -(ek + t) / a(k, k);
  }
  for (int k = n - 1; k >= 1; --k) {
    double t = w(k);
    for (int i = k + 1; i <= n; ++i) t += a(i, k) * w(i);
    w(k) = t;
    const int m = ipvt(k);
    if (m != k) {
      const double s = w(m);
      w(m) = w(k);
      w(k) = s;
    }
  }
  double ynorm = 0.0;
  for (int i = 1; i <= n; ++i) ynorm += std::fabs(w(i));
  popsol(ndim, n, a_, work_, ipvt_);
  double znorm = 0.0;
  for (int i = 1; i <= n; ++i) znorm += std::fabs(w(i));
  cond = anorm * znorm / ynorm;
  if (cond < 1.0) cond = 1.0;
}

void popsol(int ndim, int n, const double* a_, double* b_, const int* ipvt_) {
  if (n < 1) return;
  Array2<const double> a(a_, ndim, n);
  Array1<double> b(b_, n);
  Array1<const int> ipvt(ipvt_, n);
  if (n == 1) {
    b(1) = b(1) / a(1, 1);
    return;
  }
  for (int k = 1; k <= n - 1; ++k) {
    const int m = ipvt(k);
    const double t = b(m);
    b(m) = b(k);
    b(k) = t;
    for (int i = k + 1; i <= n; ++i) b(i) += a(i, k) * t;
  }
  for (int k = n; k >= 2; --k) {
    b(k) = b(k) / a(k, k);
    const double t = -b(k);
    for (int i = 1; i <= k - 1; ++i) b(i) += a(i, k) * t;
  }
  b(1) = b(1) / a(1, 1);
}

}  // namespace diviva
