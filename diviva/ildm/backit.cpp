// Slow-subspace projector of a matrix (egvrou), the iteration of a state
// towards the slow invariant subspace of the source-term Jacobian (backit)
// and the self-test of the ordered Schur decomposition (testev).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

std::size_t sz(long long n) { return static_cast<std::size_t>(std::max(n, 0LL)); }

double norm2(std::span<const double> v) {
  double s = 0.0;
  for (double x : v) s += x * x;
  return std::sqrt(s);
}

}  // namespace

void egvrou(int n, double* a, int lda, int& mdim, double rdim, double* wr, double* wi, double* vl, double* vr,
            double* p, const SchurWork& work, double* rpar, int* ipar, int& ierr) {
  std::vector<double> vs(sz(static_cast<long long>(n) * n));
  double srcone = 0.0, srconv = 0.0;
  ierr = 0;
  qelevc(1, n, a, lda, mdim, rdim, "D", "T", wr, wi, vl, n, vr, n, vs.data(), n, srcone, srconv, work.rwork,
         work.lrwork, work.iwork, work.liwork, work.bwork, work.lbwork, rpar, ipar, 6, ierr);
  if (ierr != 0) {
    fortio::write(fortio::star, "*", {" Error in eigenvalue routine, INFO =", ierr});
    return;
  }
  Array2<const double> l(vl, n, n), r(vr, n, n);
  Array2<double> pm(p, n, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int k = 1; k <= mdim; ++k) s += r(i, k) * l(k, j);
      pm(i, j) = s;
    }
  }
}

void backit(int n, double* y, const SourceTerm& src, int& mdim, double rdim, double* rwork, int lrwork, int* iwork,
            int liwork, int iprint, int msgfil, int& ierr) {
  const auto nn = sz(static_cast<long long>(n) * n);
  ierr = 0;
  if (n < 1 || lrwork < static_cast<long long>(7) * n * n + 4 * n || liwork < 3 * n) {
    ierr = -1;
    return;
  }
  // Work areas: A, VL, VR, P, T22 (N x N each), then f and d, then the
  // eigenvalue routine's own work (2 N^2).
  double* a = rwork;
  double* vl = a + nn;
  double* vr = vl + nn;
  double* p = vr + nn;
  double* t22 = p + nn;
  double* f = t22 + nn;
  double* d = f + n;
  double* wr = d + n;
  double* wi = wr + n;
  double* ework = wi + n;
  const int lework = lrwork - static_cast<int>(5 * nn) - 4 * n;
  int* bwork = iwork;
  int* eiwork = iwork + n;
  const int mdim0 = mdim;

  if (iprint > 0) {
    fortio::write(msgfil, "(' Values before iteration ',/,6(1X,1PE10.3))", {std::span<const double>(y, sz(n))});
    fortio::write(msgfil,
                  "(' Iteration monitor ',/,'    No. | Dim. |    ||f(y)||    |    ||y_n-y||   ','|    ||y_n-y||_s',/,"
                  "'------------------------------------------------------------')");
  }
  for (int it = 1;; ++it) {
    if (it > 20) {
      ierr = -7;
      return;
    }
    int ie = 0;
    if (src.ijac != 0) {
      qeljac(0, src.rhs, n, src.t, y, f, a, nullptr, nullptr, src.rpar, src.ipar, msgfil, ie);
    } else {
      src.jac(n, src.t, y, f, a, src.rpar, src.ipar, ie);
    }
    if (ie > 0) {
      ierr = -2;
      return;
    }
    src.rhs(n, src.t, y, f, src.rpar, src.ipar, ie);
    if (ie > 0) {
      ierr = -3;
      return;
    }
    mdim = mdim0;
    const SchurWork schur{
        .rwork = ework, .lrwork = lework, .iwork = eiwork, .liwork = liwork - n, .bwork = bwork, .lbwork = n};
    egvrou(n, a, n, mdim, rdim, wr, wi, vl, vr, p, schur, src.rpar, src.ipar, ie);
    if (ie != 0) {
      ierr = -5;
      return;
    }
    // Inverse of the trailing block of the ordered Schur form.
    const int nf = n - mdim;
    Array2<const double> sa(a, n, n), l(vl, n, n), r(vr, n, n);
    Array2<double> tm(t22, nf > 0 ? nf : 1, nf > 0 ? nf : 1);
    for (int j = 1; j <= nf; ++j) {
      for (int i = 1; i <= nf; ++i) tm(i, j) = sa(mdim + i, mdim + j);
    }
    if (nf > 0) {
      std::vector<double> w(sz(nf));
      int info = 0;
      dgeinv(nf, t22, w.data(), eiwork, info);
      if (info != 0) {
        fortio::write(fortio::star, "*", {"ierr in matrix inversion:", info});
        fortio::write(fortio::star, "*", {" MDIM =", mdim});
        for (int i = 0; i < n; ++i) fortio::write(msgfil, "(2(2X,1PE9.2))", {wr[i], wi[i]});
        fortio::write(fortio::star, "*", {"possible cause: trying to decouple zero eigenvalue"});
        ierr = -6;
        return;
      }
    }
    // d = VR_fast T22^-1 VL_fast f.
    std::vector<double> g(sz(nf)), h(sz(nf));
    for (int i = 1; i <= nf; ++i) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) s += l(mdim + i, j) * f[j - 1];
      g[sz(i - 1)] = s;
    }
    double fnorm = norm2(g);
    for (int i = 1; i <= nf; ++i) {
      double s = 0.0;
      for (int j = 1; j <= nf; ++j) s += tm(i, j) * g[sz(j - 1)];
      h[sz(i - 1)] = s;
    }
    double dsc = 0.0;
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int k = 1; k <= nf; ++k) s += r(i, mdim + k) * h[sz(k - 1)];
      d[i - 1] = s;
      const double q = s / std::max(std::abs(y[i - 1]), 1e-5);
      dsc += q * q;
      y[i - 1] -= s;
    }
    const double dnorm = norm2(std::span<const double>(d, sz(n)));
    if (iprint > 0) {
      fortio::write(msgfil, "(I7,' |',I5,' |',2X,1PE12.5,2X,'|',2X,1PE12.5,2X,'|',2X,1PE12.5)",
                    {it, mdim, fnorm, dnorm, std::sqrt(dsc)});
    }
    if (dnorm < 1e-5) break;
  }
  if (iprint > 0) {
    fortio::write(msgfil, "(' Values after iteration ',/,6(1X,1PE10.3))", {std::span<const double>(y, sz(n))});
  }
}

void testev() {
  // A 5 x 5 matrix with the eigenvalues 0, -1, -2 +- i and -10 (rows as
  // written, transposed into column order before use).
  constexpr std::array<double, 25> rows = {-1.0, 1.0,  0.0, 0.0, 0.0,   //
                                           0.0,  -2.0, 1.0, 0.0, 0.0,   //
                                           0.0,  -1.0, -2.0, 0.0, 0.0,  //
                                           0.0,  0.0,  0.0, 0.0, 1.0,   //
                                           0.0,  0.0,  0.0, 0.0, -10.0};
  constexpr int n = 5;
  std::array<double, 25> a{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[sz(i + n * j)] = rows[sz(n * i + j)];
  }
  std::array<double, 25> vl{}, vr{}, vs{};
  std::array<double, n> wr{}, wi{};
  std::vector<double> rwork(1000);
  std::vector<int> iwork(1000), bwork(100);
  double srcone = 0.0, srconv = 0.0;
  int mdim = 0;
  int ierr = 1;
  qelevc(1, n, a.data(), n, mdim, -1.0, "A", "N", wr.data(), wi.data(), vl.data(), n, vr.data(), n, vs.data(), n,
         srcone, srconv, rwork.data(), 1000, iwork.data(), 1000, bwork.data(), 100, nullptr, nullptr, 6, ierr);
  if (ierr != 0) {
    for (int i = 0; i < 3; ++i) fortio::write(fortio::star, "*", {" Error in eigenvalue routine"});
    ildm_fatal_end();
  }
  for (const auto* m : {&a, &vr, &vl}) {
    for (int i = 0; i < n; ++i) {
      fortio::write(6, "(5(1X,1PE12.5))",
                    {(*m)[sz(i)], (*m)[sz(i + n)], (*m)[sz(i + 2 * n)], (*m)[sz(i + 3 * n)], (*m)[sz(i + 4 * n)]});
    }
  }
  fortio::stop(0);
}

}  // namespace diviva
