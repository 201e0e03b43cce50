// Parametrisation services of the manifold stages: the orthonormal basis of
// the conserved directions and the parametrisation matrix of the table
// coordinates with the mixing directions split off.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;

namespace {

std::size_t sz(long long n) { return static_cast<std::size_t>(std::max(n, 0LL)); }

}  // namespace

void inierv(int n, int m, double* tinv, double* t) {
  const auto nn = sz(static_cast<long long>(n) * n);
  // The conserved directions are stored one after the other behind the
  // parametrisation matrix.
  std::vector<double> a(sz(static_cast<long long>(n) * std::max(m, 1)), 0.0);
  std::copy_n(bicmat.cmati.begin(), std::min(a.size(), bicmat.cmati.size()), a.begin());
  std::vector<int> iw(sz(10LL * n));
  int ierr = 0;
  orbas(n, m, n, a.data(), n, t, static_cast<int>(nn), tinv, 10 * n, iw.data(), 1, ierr);
  if (ierr > 0) {
    fio::write(fio::star, "*", {" FATAL error 1  in INIERV "});
    abnormal_end();
  }
  std::copy_n(t, nn, tinv);
  std::vector<double> work(sz(n));
  int info = 0;
  diviva::dgeinv(n, tinv, work.data(), iw.data(), info);
  if (info > 0) {
    fio::write(fio::star, "*", {" FATAL error 2  in INIERV "});
    abnormal_end();
  }
}

void getpac(int m, int nzev, int n, int nmix, const double* p0, double* v) {
  Array2<const double> p(p0, m, n);
  Array2<double> out(v, nzev, nmix);
  for (int i = 1; i <= nmix; ++i) {
    for (int r = 1; r <= nzev; ++r) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) s += p(r, j) * (bchis.c(j, i + 1) - bchis.c(j, 1));
      out(r, i) = s;
    }
  }
}

void conpar(int n, int nzev, int nmix, int m, double* pmat, int msgfil) {
  const auto mn = sz(static_cast<long long>(m) * n);
  std::vector<double> p0(bicmat.cmat.begin(), bicmat.cmat.begin() + static_cast<std::ptrdiff_t>(mn));
  if (nmix <= 0) {
    std::copy(p0.begin(), p0.end(), pmat);
    return;
  }
  std::vector<double> v(sz(static_cast<long long>(nzev) * nmix));
  getpac(m, nzev, n, nmix, p0.data(), v.data());
  std::vector<double> b(sz(static_cast<long long>(nzev) * nzev), 0.0);
  const int lrw = (m + 1) * n;
  std::vector<double> rw(sz(std::max(lrw, nzev * (nmix + 1))));
  std::vector<int> iw(sz(std::max(n, nzev)));
  int ierr = 0;
  orbas(nzev, nmix, nzev, v.data(), nzev, b.data(), static_cast<int>(rw.size()), rw.data(), static_cast<int>(iw.size()),
        iw.data(), 2, ierr);
  // Complement first, the mixing directions last.
  std::vector<double> q(b.size());
  Array2<double> bq(b.data(), nzev, nzev), qq(q.data(), nzev, nzev);
  int col = 0;
  for (int j = nmix + 1; j <= nzev; ++j) {
    ++col;
    for (int i = 1; i <= nzev; ++i) qq(i, col) = bq(i, j);
  }
  for (int j = 1; j <= nmix; ++j) {
    ++col;
    for (int i = 1; i <= nzev; ++i) qq(i, col) = bq(i, j);
  }
  std::vector<double> work(sz(nzev));
  std::vector<int> ipvt(sz(nzev));
  int info = 0;
  diviva::dgeinv(nzev, q.data(), work.data(), ipvt.data(), info);
  if (info != 0) {
    fio::write(msgfil, "(' ','  Error in -CONPAR-, IERR=',I3)", {ierr});
    abnormal_end();
  }
  // PMAT = T P0 with T = diag(Q^-1, I).
  Array2<const double> p(p0.data(), m, n);
  Array2<double> out(pmat, m, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= m; ++i) {
      if (i > nzev) {
        out(i, j) = p(i, j);
        continue;
      }
      double s = 0.0;
      for (int k = 1; k <= nzev; ++k) s += qq(i, k) * p(k, j);
      out(i, j) = s;
    }
  }
}

}  // namespace qelsim
