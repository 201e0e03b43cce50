// Source-term Jacobian (analytic or forward differences) and the ordered
// invariant-subspace basis of the Jacobian with its inverse.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {
constexpr double kEtad = 1.0e-6;  // relative perturbation
constexpr double kAtol = 1.0e-6;  // floor of the perturbed magnitude

void gemm(const char* ta, const char* tb, int m, int n, int k, const double* a, int lda, const double* b, int ldb,
          double* c, int ldc) {
  const double one = 1.0, zero = 0.0;
  dgemm_(ta, tb, &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);
}

// Scratch kept between calls, so that the source-term basis of the point
// equations allocates nothing once it has run at a size.
struct Scratch {
  std::vector<double> f1, z, g, ycopy, f, rwork, prod;
  std::vector<int> iwork, bwork;
};
Scratch scratch;

template <class T>
T* grown(std::vector<T>& v, std::size_t k) {
  if (v.size() < k) v.resize(k);
  return v.data();
}

void gemv(int n, const double* a, const double* x, double* y) {
  const double one = 1.0, zero = 0.0;
  const int inc = 1;
  dgemv_("N", &n, &n, &one, a, &n, x, &inc, &zero, y, &inc, 1);
}
}  // namespace

void qeljac(int iob, SourceRhs rhs, int n, double t, double* y, double* f, double* dfdy_, const double* ti,
            const double* tm, double* rpar, int* ipar, int msgfil, int& ierjac) {
  ierjac = 0;
  if (iob != 0 && iob != 1) {
    ierjac = 1;
    return;
  }
  const auto nn = static_cast<std::size_t>(std::max(n, 0));
  double* f1 = grown(scratch.f1, nn);
  double* z = grown(scratch.z, nn);
  double* g = grown(scratch.g, nn);
  // Value of the map in the caller's coordinates.
  auto evaluate = [&](double* out) {
    int ierr = 0;
    if (iob == 0) {
      rhs(n, t, y, out, rpar, ipar, ierr);
    } else {
      gemv(n, tm, y, z);
      rhs(n, t, z, g, rpar, ipar, ierr);
      if (ierr <= 0) gemv(n, ti, g, out);
    }
    return ierr <= 0;
  };
  auto fail = [&] {
    ierjac = 2;
    fortio::write(msgfil, "(' Error detected in RHS evaluation called by QELJAC ')");
  };
  if (!evaluate(f)) {
    fail();
    return;
  }
  Array2<double> dfdy(dfdy_, n, n);
  for (int k = 1; k <= n; ++k) {
    const double save = y[k - 1];
    const double u = kEtad * std::max(std::fabs(save), kAtol);
    y[k - 1] = save + u;
    const bool ok = evaluate(f1);
    y[k - 1] = save;
    if (!ok) {
      fail();
      return;
    }
    for (int i = 1; i <= n; ++i) dfdy(i, k) = (f1[i - 1] - f[i - 1]) / u;
  }
}

void updbas(int job, int n, double* a, const double* b, double* work, int* iwork, int& ierr) {
  ierr = 0;
  const std::size_t nn = static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(std::max(n, 0));
  if (job == 0) {
    std::copy(b, b + nn, a);
    int info = 0;
    dgeinv(n, a, work, iwork, info);
    if (info != 0) ierr = 2;
  } else if (job == 1) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) a[i + static_cast<std::size_t>(j) * n] = b[j + static_cast<std::size_t>(i) * n];
  } else {
    ierr = 1;
  }
}

void egvbas(int job, int iaj, int& mdim, double rdim, int nzev, int n, SourceRhs rhs, SourceJac jac, double time,
            const double* y, const double* told, const double* toldi, double* vr, double* vl, double* wr, double* wi,
            double* tnew, double* tnewi, double* dfdy, double* smat, double* rpar, int* ipar, int ipri, int msgfil,
            int& ierbas) {
  ierbas = 0;
  const int ejob = job < 0 ? -1 : 1;
  const char* dir = "D";
  const char* zev = "T";
  if (std::abs(job) == 5) zev = "B";
  if (std::abs(job) == 4) dir = "A", zev = "N";

  const auto nn = static_cast<std::size_t>(std::max(n, 0));
  const std::size_t n2 = nn * nn;
  double* ycopy = grown(scratch.ycopy, nn);
  double* f = grown(scratch.f, nn);
  std::copy(y, y + nn, ycopy);
  int ierjac = 0;
  if (iaj != 0)
    qeljac(0, rhs, n, time, ycopy, f, dfdy, toldi, told, rpar, ipar, msgfil, ierjac);
  else
    jac(n, time, ycopy, f, dfdy, rpar, ipar, ierjac);
  if (ierjac > 0) {
    fortio::write(msgfil, "(' ',' Computation of Jacobian failed, IERR =',I3)", {ierjac});
    ierbas = 1;
    return;
  }
  if (job == 0) return;

  if (std::abs(job) == 4)
    gemm("N", "T", n, n, n, dfdy, n, dfdy, n, smat, n);
  else
    std::copy(dfdy, dfdy + n2, smat);

  // Work of the decomposition: room for the ordering, the eigenvectors and,
  // with print level 2 or more, the condition numbers.
  const std::size_t lrw = 2 * n2 + 8 * nn + 1 + (ipri >= 2 ? n2 + nn * (nn + 6) : 0) + 32 * nn;
  const std::size_t liw = std::max<std::size_t>(2 * nn, ipri >= 2 ? n2 / 4 + 2 * nn : 0) + 1;
  double* rwork = grown(scratch.rwork, lrw);
  int* iwork = grown(scratch.iwork, liw);
  int* bwork = grown(scratch.bwork, nn + 1);

  if (mdim == nzev) {
    std::copy(told, told + n2, vr);
    std::copy(toldi, toldi + n2, vl);
    std::copy(told, told + n2, tnew);
    double* prod = grown(scratch.prod, n2);
    gemm("N", "N", n, n, n, dfdy, n, told, n, prod, n);
    gemm("N", "N", n, n, n, toldi, n, prod, n, smat, n);
  } else {
    int code = ipri;
    double s = 0.0, sep = 0.0;
    qelevc(ejob, n, smat, n, mdim, rdim, dir, zev, wr, wi, vl, n, vr, n, tnew, n, s, sep, rwork,
           static_cast<int>(lrw), iwork, static_cast<int>(liw), bwork, n, rpar, ipar, msgfil, code);
    if (code > 0) {
      fortio::write(msgfil, "(' ',' Computation of eigenvalues failed, IERR =',I3)", {code});
      ierbas = 2;
      return;
    }
    if (job < 0) std::copy(vr, vr + n2, tnew);
  }

  std::copy(tnew, tnew + n2, tnewi);
  int info = 0;
  dgeinv(n, tnewi, rwork, iwork, info);
  if (info != 0) {
    fortio::write(msgfil, "(' ',' Update of transformation matrix failed, IERUPD =',I3)", {info});
    ierbas = 8;
  }
}

}  // namespace diviva
