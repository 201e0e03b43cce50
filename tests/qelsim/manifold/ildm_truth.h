#pragma once
// The ILDM condition of a state checked with nothing of the point solver:
// the Jacobian of the engine's source term by central differences, its real
// Schur form from LAPACK (dgees) ordered with the slow eigenvalues (the
// conserved zeros and then the largest real parts) first, so that the last
// Schur vectors span the left fast invariant subspace: with J Q = Q T and
// T = [T11 T12; 0 T22], Qf^T J = T22 Qf^T.  At a manifold point Qf^T f = 0;
// the size reported is the state step that would remove the fast part,
// Qf T22^-1 Qf^T f, in the scaled root-mean-square norm of the point
// solver's Newton iteration (scale max(|x_i|, 0.1)).  The engine's source
// term must be set up (a run of the engine in this process).

#include <algorithm>
#include <cmath>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/manifold/masres.h"

extern "C" void dgees_(const char* jobvs, const char* sort, int (*select)(const double*, const double*), const int* n,
                       double* a, const int* lda, int* sdim, double* wr, double* wi, double* vs, const int* ldvs,
                       double* work, const int* lwork, int* bwork, int* info);
extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
                       double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
                       const int* lwork, int* info);
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
                        double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
                        const int* lwork, int* info);
extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                       int* info);

namespace qelsim::testing::truth {

struct FastPart {
  double step_rms = 0.0;      // scaled RMS of the fast Newton step
  double gap = 0.0;           // Re(first fast) / Re(last slow) of the non-zero eigenvalues
  int info = 0;               // LAPACK's code, or -100 when the slow set splits a complex pair
  std::vector<double> wr, wi;  // eigenvalues of the difference Jacobian
};

// Source term f(x) of the engine in the manifold variables.
inline std::vector<double> source(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<double> f(x.size());
  int ierr = 0;
  qelsim::masres(n, 0.0, x.data(), f.data(), qelsim::bparm.rpar.data(), qelsim::bparm.ipar.data(), ierr);
  return f;
}

// Central-difference Jacobian (column-major) of the source term at x.
inline std::vector<double> jacobian(const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<double> jac(n * n);
  for (std::size_t j = 0; j < n; ++j) {
    const double h = 1e-6 * std::max(std::abs(x[j]), j < 2 ? 1.0 : 1e-2);
    std::vector<double> xp = x, xm = x;
    xp[j] += h;
    xm[j] -= h;
    const auto fp = source(xp), fm = source(xm);
    for (std::size_t i = 0; i < n; ++i) jac[i + j * n] = (fp[i] - fm[i]) / (2 * h);
  }
  return jac;
}

namespace detail {
// Slow set of the ordering: moduli up to `zero_bound` (the conserved zeros)
// and real parts from `slow_bound` on.
struct Bounds {
  double zero_bound = 0.0, slow_bound = 0.0;
};
inline Bounds& bounds() {
  static Bounds b;
  return b;
}
inline int select_slow(const double* wr, const double* wi) {
  return std::hypot(*wr, *wi) <= bounds().zero_bound || *wr >= bounds().slow_bound ? 1 : 0;
}
}  // namespace detail

// Fast part of the source term at x for `nzev` conserved directions and
// `ndim` slow chemical ones.
inline FastPart fast_part(const std::vector<double>& x, int nzev, int ndim) {
  const int n = static_cast<int>(x.size());
  const auto nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  FastPart out;
  const auto f = source(x);
  const auto jac = jacobian(x);
  // Eigenvalues first, to choose the slow set.
  std::vector<double> a = jac, wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)), work(8 * nn + 100);
  const int lwork = static_cast<int>(work.size()), one = 1;
  double dummy = 0;
  dgeev_("N", "N", &n, a.data(), &n, wr.data(), wi.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &out.info);
  if (out.info != 0) return out;
  out.wr = wr;
  out.wi = wi;
  std::vector<int> idx(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i;
  // The conserved zeros: the nzev smallest moduli.
  std::sort(idx.begin(), idx.end(), [&](int p, int q) {
    return std::hypot(wr[static_cast<std::size_t>(p)], wi[static_cast<std::size_t>(p)]) <
           std::hypot(wr[static_cast<std::size_t>(q)], wi[static_cast<std::size_t>(q)]);
  });
  std::vector<int> rest(idx.begin() + nzev, idx.end());
  std::stable_sort(rest.begin(), rest.end(),
                   [&](int p, int q) { return wr[static_cast<std::size_t>(p)] > wr[static_cast<std::size_t>(q)]; });
  {
    const auto lz = static_cast<std::size_t>(idx[static_cast<std::size_t>(nzev - 1)]);
    const auto fz = static_cast<std::size_t>(idx[static_cast<std::size_t>(nzev)]);
    detail::bounds().zero_bound = std::sqrt(std::hypot(wr[lz], wi[lz]) * std::hypot(wr[fz], wi[fz]));
    const auto ls = static_cast<std::size_t>(rest[static_cast<std::size_t>(ndim - 1)]);
    const auto ff = static_cast<std::size_t>(rest[static_cast<std::size_t>(ndim)]);
    if (std::abs(wr[ls] - wr[ff]) <= 1e-12 * std::abs(wr[ls])) {
      out.info = -100;  // no gap: the slow set would split a complex pair
      return out;
    }
    detail::bounds().slow_bound = 0.5 * (wr[ls] + wr[ff]);
    out.gap = wr[ff] / wr[ls];
  }
  a = jac;
  std::vector<double> vs(nn);
  std::vector<int> bwork(static_cast<std::size_t>(n));
  int sdim = 0;
  dgees_("V", "S", detail::select_slow, &n, a.data(), &n, &sdim, wr.data(), wi.data(), vs.data(), &n, work.data(), &lwork,
         bwork.data(), &out.info);
  if (out.info != 0) return out;
  const int ns = nzev + ndim;
  if (sdim != ns) {
    out.info = -101;
    return out;
  }
  const int nf = n - ns;
  // g = Qf^T f, then T22 z = g, d = Qf z.
  std::vector<double> g(static_cast<std::size_t>(nf), 0.0), t22(static_cast<std::size_t>(nf * nf));
  for (int r = 0; r < nf; ++r)
    for (int j = 0; j < n; ++j)
      g[static_cast<std::size_t>(r)] += vs[static_cast<std::size_t>(j + (ns + r) * n)] * f[static_cast<std::size_t>(j)];
  for (int r = 0; r < nf; ++r)
    for (int c = 0; c < nf; ++c)
      t22[static_cast<std::size_t>(r + c * nf)] = a[static_cast<std::size_t>((ns + r) + (ns + c) * n)];
  std::vector<int> ipiv(static_cast<std::size_t>(nf));
  int info = 0;
  dgesv_(&nf, &one, t22.data(), &nf, ipiv.data(), g.data(), &nf, &info);
  if (info != 0) {
    out.info = -102;
    return out;
  }
  double rms = 0.0;
  for (int i = 0; i < n; ++i) {
    double d = 0.0;
    for (int r = 0; r < nf; ++r) d += vs[static_cast<std::size_t>(i + (ns + r) * n)] * g[static_cast<std::size_t>(r)];
    rms += std::pow(d / std::max(std::abs(x[static_cast<std::size_t>(i)]), 0.1), 2);
  }
  out.step_rms = std::sqrt(rms / n);
  return out;
}

// Slow Schur vectors Qs (N x (nzev + ndim), column-major) of the
// difference Jacobian at x; empty when the ordering has no gap.
inline std::vector<double> slow_basis(const std::vector<double>& x, int nzev, int ndim) {
  const int n = static_cast<int>(x.size()), ns = nzev + ndim;
  const auto nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  if (fast_part(x, nzev, ndim).info != 0) return {};  // sets the selection bounds
  auto a = jacobian(x);
  std::vector<double> wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)), vs(nn), work(8 * nn + 100);
  std::vector<int> bwork(static_cast<std::size_t>(n));
  const int lwork = static_cast<int>(work.size());
  int sdim = 0, info = 0;
  dgees_("V", "S", detail::select_slow, &n, a.data(), &n, &sdim, wr.data(), wi.data(), vs.data(), &n, work.data(),
         &lwork, bwork.data(), &info);
  if (info != 0 || sdim != ns) return {};
  vs.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(ns));
  return vs;
}

// The part of the source term outside the slow invariant subspace,
// (I - Qs Qs^T) f: zero exactly at a manifold point, and independent of the
// basis chosen in the subspace.
inline std::vector<double> off_slow(const std::vector<double>& x, int nzev, int ndim) {
  const int n = static_cast<int>(x.size()), ns = nzev + ndim;
  const auto q = slow_basis(x, nzev, ndim);
  auto f = source(x);
  if (q.empty()) return {};
  std::vector<double> h = f;
  for (int k = 0; k < ns; ++k) {
    double c = 0.0;
    for (int i = 0; i < n; ++i) c += q[static_cast<std::size_t>(i + k * n)] * f[static_cast<std::size_t>(i)];
    for (int i = 0; i < n; ++i) h[static_cast<std::size_t>(i)] -= c * q[static_cast<std::size_t>(i + k * n)];
  }
  return h;
}

inline double& ystep() {
  static double s = 1e-5;
  return s;
}

// Central-difference derivative Dh of h = (I - Qs Qs^T) f at x, with its
// singular value decomposition: its first N - nzev - ndim right singular
// vectors span the directions normal to the manifold (the rows of Dh); the
// manifold's own directions, conserved ones included, form its null space.
struct Normal {
  int n = 0, nf = 0;
  std::vector<double> sv, u, vt;  // column-major, N x N
  bool ok() const { return !sv.empty(); }
};

inline Normal normal_at(const std::vector<double>& x, int nzev, int ndim) {
  Normal out;
  const int n = static_cast<int>(x.size());
  const auto un = static_cast<std::size_t>(n);
  std::vector<double> dh(un * un);
  for (std::size_t j = 0; j < un; ++j) {
    const double step = ystep() * std::max(std::abs(x[j]), j < 2 ? 1.0 : 1e-2);
    std::vector<double> xp = x, xm = x;
    xp[j] += step;
    xm[j] -= step;
    const auto a = off_slow(xp, nzev, ndim), b = off_slow(xm, nzev, ndim);
    if (a.empty() || b.empty()) return out;
    for (std::size_t i = 0; i < un; ++i) dh[i + j * un] = (a[i] - b[i]) / (2 * step);
  }
  std::vector<double> sv(un), u(un * un), vt(un * un), work(10 * un * un + 100);
  const int lwork = static_cast<int>(work.size());
  int info = 0;
  dgesvd_("A", "A", &n, &n, dh.data(), &n, sv.data(), u.data(), &n, vt.data(), &n, work.data(), &lwork, &info);
  if (info != 0) return out;
  out.n = n;
  out.nf = n - nzev - ndim;
  out.sv = std::move(sv);
  out.u = std::move(u);
  out.vt = std::move(vt);
  return out;
}

// The part of a state change dy normal to the manifold.
inline std::vector<double> normal_part(const Normal& nm, const std::vector<double>& dy) {
  const auto un = static_cast<std::size_t>(nm.n);
  std::vector<double> out(un, 0.0);
  for (int k = 0; k < nm.nf; ++k) {
    double c = 0.0;
    for (std::size_t j = 0; j < un; ++j) c += nm.vt[static_cast<std::size_t>(k) + j * un] * dy[j];
    for (std::size_t j = 0; j < un; ++j) out[j] += nm.vt[static_cast<std::size_t>(k) + j * un] * c;
  }
  return out;
}

// Sensitivity of a manifold point to the parameter *p: the minimum-norm
// state change that keeps (I - Qs Qs^T) f at zero, -Dh^+ dh/dp, with both
// derivatives by central differences and the pseudo-inverse cut to the
// N - nzev - ndim normal directions.
inline std::vector<double> manifold_sensitivity(const std::vector<double>& x, int nzev, int ndim, double* p,
                                                double dp) {
  const Normal nm = normal_at(x, nzev, ndim);
  if (!nm.ok()) return {};
  const auto un = x.size();
  const double p0 = *p;
  *p = p0 + dp;
  const auto a = off_slow(x, nzev, ndim);
  *p = p0 - dp;
  const auto b = off_slow(x, nzev, ndim);
  *p = p0;
  if (a.empty() || b.empty()) return {};
  std::vector<double> out(un, 0.0);
  for (int k = 0; k < nm.nf; ++k) {
    double c = 0.0;
    for (std::size_t i = 0; i < un; ++i) c += nm.u[i + static_cast<std::size_t>(k) * un] * (a[i] - b[i]) / (2 * dp);
    c /= nm.sv[static_cast<std::size_t>(k)];
    for (std::size_t j = 0; j < un; ++j) out[j] -= nm.vt[static_cast<std::size_t>(k) + j * un] * c;
  }
  return out;
}

}  // namespace qelsim::testing::truth
