// Residual of the linearly implicit system, scale vector and the right-hand
// sides of the variational (sensitivity) equations.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "diviva/limex/limex.h"
#include "diviva/util/directional.h"

namespace diviva {

namespace {

inline bool in_range(int i, int n) { return i >= 1 && i <= n; }

// Relative increment of the parameter difference quotients; a zero parameter
// is moved by the same amount absolutely.  The parameters are rate
// multipliers, in which f is linear or nearly so: the error of the forward
// difference is the rounding of the production-rate sums divided by the
// increment.  With 1e-7 the sensitivity to a weak reverse reaction of the
// hydrogen mechanism came out 0.56 % off the central differences of whole
// runs (and off DASSL); with 1e-5 it agrees to 2e-5.
inline double parameter_increment(double p) {
  constexpr double rel = 1e-5;
  return p != 0.0 ? rel * p : rel;
}

}  // namespace

void reslim(const limex::System& sys, double t, const double* y, double* f, double* res, double* bv) {
  const int n = sys.n;
  sys.call_right(t, y, f, bv);
  for (int i = 0; i < n; ++i) res[i] = f[i];
  for (int k = 0; k < sys.nzv; ++k) {
    const int ir = sys.irv[k], ic = sys.icv[k];
    // Entries that lie outside the matrix are refused by the step routine;
    // here they are only kept from touching memory outside the vectors.
    if (!in_range(ir, n) || !in_range(ic, n)) continue;
    res[ir - 1] -= bv[k] * sys.yp[ic - 1];
  }
}

void scaset(int n, int ivec, const double* atol, const double* y, double* scal) {
  for (int i = 0; i < n; ++i) scal[i] = std::max(std::abs(y[i]), ivec == 0 ? atol[0] : atol[i]);
}

namespace {

// Parameter part common to both variants: F(k·N+i) += (f(p+dp) - f(p))/dp.
void parameter_part(const limex::System& sys, int nsens, double t, double* y, double* f, double* w1, double* bv,
                    const int* konvs) {
  const int n = sys.n;
  double* const rpar = sys.rpar;
  for (int k = 1; k <= nsens; ++k) {
    if (konvs[k - 1] != 0) continue;
    const double p = rpar[k - 1];
    // The caller's increment where it has one.
    const double given = sys.parameters.step(k, p);
    const double dp = given != 0.0 ? given : parameter_increment(p);
    rpar[k - 1] = p + dp;
    sys.call_right(t, y, w1, bv);
    rpar[k - 1] = p;
    double* fk = f + static_cast<std::ptrdiff_t>(k) * n;
    for (int i = 0; i < n; ++i) fk[i] += (w1[i] - f[i]) / dp;
  }
}

// The Jacobian products of the variational equations, F(k·N+i) += (df/dy
// s_k)_i, as central differences of f along s_k itself.  Columns of a
// difference Jacobian carry an error that no tolerance moves (with them, in
// lean hydrogen-air at RTOL 1e-8, sensitivities after the ignition came out
// up to 183 % off central differences of whole runs; along s_k, 0.13 %).
// Each component is measured against its scale (diviva/util/directional.h).
void directional_part(const limex::System& sys, int nsens, double t, const double* y, double* f, double* bv,
                      const double* scal, const int* konvs) {
  const int n = sys.n;
  thread_local DirectionalWork work;
  thread_local std::vector<double> jac;
  const double rel = directional_increment(std::numeric_limits<double>::epsilon());
  const auto eval = [&](double* yt, double* fout) {
    sys.call_right(t, yt, fout, bv);
    return true;
  };
  // With more sensitivities left than components (GSens.) one Jacobian by
  // central differences, its columns moved as the directional differences
  // move them, gives every product for 2 n evaluations.
  int open = 0;
  for (int k = 1; k <= nsens; ++k) open += konvs[k - 1] == 0 ? 1 : 0;
  const bool by_jacobian = sys.parameters.products_by_jacobian && open > n;
  if (by_jacobian) central_jacobian(n, y, scal, rel, work, jac, eval);
  for (int k = 1; k <= nsens; ++k) {
    if (konvs[k - 1] != 0) continue;
    const double* sk = y + static_cast<std::ptrdiff_t>(k) * n;
    double* fk = f + static_cast<std::ptrdiff_t>(k) * n;
    if (by_jacobian) {
      add_jacobian_product(n, jac, sk, fk);
    } else {
      add_directional_product(n, y, sk, scal, rel, work, fk, eval);
    }
  }
}

}  // namespace

void rhsvg(const limex::System& sys, const int* imat, int ny, int nsens, int nsensd, double t, double* y, double* f,
           double* w1, double* w2, double* bv, const double* scal, const double* eta, const int* konvs) {
  (void)ny;
  (void)nsensd;
  (void)eta;
  (void)w2;
  const int n = sys.n;
  std::fill(f + n, f + static_cast<std::ptrdiff_t>(n) * (nsens + 1), 0.0);
  // Other storage types are refused when the integration starts.
  if (imat[imat_type - 1] != kStorageDense && imat[imat_type - 1] != kStorageBand) return;
  directional_part(sys, nsens, t, y, f, bv, scal, konvs);
  parameter_part(sys, nsens, t, y, f, w1, bv, konvs);
}

void orhsvg(const limex::System& sys, const int* imat, int ny, int nsens, int nsensd, double t, double* y, double* f,
            double* w1, double* w2, double* bv, const double* scal, const double* eta, const int* konvs) {
  (void)ny;
  (void)nsensd;
  (void)imat;
  (void)eta;
  (void)w2;
  const int n = sys.n;
  std::fill(f + n, f + static_cast<std::ptrdiff_t>(n) * (nsens + 1), 0.0);
  directional_part(sys, nsens, t, y, f, bv, scal, konvs);
  parameter_part(sys, nsens, t, y, f, w1, bv, konvs);
}

}  // namespace diviva
