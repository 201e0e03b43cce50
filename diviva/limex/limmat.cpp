// Iteration matrices E = D^-1·(B - G·J)·D = G·AJAC + D^-1·B·D and the
// rescaling of a kept Jacobian, per storage type (dense, band, block
// tridiagonal).

#include <algorithm>

#include "diviva/limex/limex.h"
#include "diviva/limex/limstruct.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

// Block-tridiagonal view BT(ND0, ND0, ND1, 3).
struct BlockTri {
  double* p;
  int nd0, nd1;
  double& operator()(int i, int k, int b, int plane) const {
    return p[(i - 1) + static_cast<std::ptrdiff_t>(nd0) *
                           ((k - 1) + static_cast<std::ptrdiff_t>(nd0) *
                                          ((b - 1) + static_cast<std::ptrdiff_t>(nd1) * (plane - 1)))];
  }
};

// Adds the entries of one coordinate list, scaled as SCAL(ic)·B/SCAL(ir), at
// the positions that `place` gives; entries outside the structure (refused
// by the step routine) are skipped.
template <class Place>
void add_entries(int n, int nz, const double* b, const int* ir, const int* ic, const double* scal, const int* desc,
                 Place place) {
  for (int m = 0; m < nz; ++m) {
    if (!limex_detail::entry_fits(desc, n, ir[m], ic[m])) continue;
    place(ir[m], ic[m]) += scal[ic[m] - 1] * b[m] / scal[ir[m] - 1];
  }
}

}  // namespace

void itmat(const int* imat, int n, double g, int lj, double* ajac, const double* scal, int nzv, int nzvd,
           const double* bv, const int* irv, const int* icv, int nzc, int nzcd, const double* bc, const int* irc,
           const int* icc, int le, double* e) {
  (void)lj;
  (void)le;
  switch (imat[0]) {
    case 0:
      ditmat(n, g, ajac, scal, nzv, nzvd, bv, irv, icv, nzc, nzcd, bc, irc, icc, e);
      break;
    case 1: {
      const int ml = imat[2], mu = imat[3];
      bitmat(n, ml, mu, ml + mu + 1, 2 * ml + mu + 1, g, ajac, scal, nzv, nzvd, bv, irv, icv, nzc, nzcd, bc, irc,
             icc, e);
      break;
    }
    case 2:
      titmat(n, imat[2], imat[3], g, ajac, scal, nzv, nzvd, bv, irv, icv, nzc, nzcd, bc, irc, icc, e);
      break;
    default:
      break;
  }
}

void scajac(int idum, const int* imat, int n, const double* s, int lj, double* ajac) {
  (void)idum;
  (void)lj;
  switch (imat[0]) {
    case 0:
      djscal(n, s, ajac);
      break;
    case 1: {
      const int ml = imat[2], mu = imat[3];
      bjscal(n, imat[5], ml + mu + 1, ml, mu, s, ajac);
      break;
    }
    case 2:
      tjscal(n, imat[2], imat[3], s, ajac);
      break;
    default:
      break;
  }
}

void ditmat(int n, double g, const double* ajac, const double* scal, int nzv, int nzvd, const double* bv,
            const int* irv, const int* icv, int nzc, int nzcd, const double* bc, const int* irc, const int* icc,
            double* e) {
  (void)nzvd;
  (void)nzcd;
  const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(n) * n;
  for (std::ptrdiff_t i = 0; i < len; ++i) e[i] = g * ajac[i];
  Array2<double> em(e, n, n);
  const int desc[10] = {0, n, n, n, n, 0, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& { return em(ir, ic); };
  add_entries(n, nzv, bv, irv, icv, scal, desc, place);
  add_entries(n, nzc, bc, irc, icc, scal, desc, place);
}

void bitmat(int n, int ml, int mu, int mb, int mbh, double g, const double* ajac, const double* scal, int nzv,
            int nzvd, const double* bv, const int* irv, const int* icv, int nzc, int nzcd, const double* bc,
            const int* irc, const int* icc, double* e) {
  (void)nzvd;
  (void)nzcd;
  Array2<const double> a(ajac, mb, n);
  Array2<double> em(e, mbh, n);
  for (int k = 1; k <= n; ++k)
    for (int r = 1; r <= mb; ++r) em(ml + r, k) = g * a(r, k);
  const int desc[10] = {1, n, ml, mu, mbh, mb, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& { return em(ir - ic + ml + mu + 1, ic); };
  add_entries(n, nzv, bv, irv, icv, scal, desc, place);
  add_entries(n, nzc, bc, irc, icc, scal, desc, place);
}

void titmat(int n, int nd0, int nd1, double g, const double* ajac, const double* scal, int nzv, int nzvd,
            const double* bv, const int* irv, const int* icv, int nzc, int nzcd, const double* bc, const int* irc,
            const int* icc, double* e) {
  (void)nzvd;
  (void)nzcd;
  BlockTri a{const_cast<double*>(ajac), nd0, nd1};
  BlockTri em{e, nd0, nd1};
  for (int b = 1; b <= nd1; ++b) {
    const int plo = b == 1 ? 2 : 1, phi = b == nd1 ? 2 : 3;
    for (int p = plo; p <= phi; ++p)
      for (int k = 1; k <= nd0; ++k)
        for (int i = 1; i <= nd0; ++i) em(i, k, b, p) = g * a(i, k, b, p);
  }
  const int desc[10] = {2, n, nd0, nd1, n, 0, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& {
    const int rb = (ir - 1) / nd0 + 1, cb = (ic - 1) / nd0 + 1;
    return em(ir - (rb - 1) * nd0, ic - (cb - 1) * nd0, rb, cb - rb + 2);
  };
  add_entries(n, nzv, bv, irv, icv, scal, desc, place);
  add_entries(n, nzc, bc, irc, icc, scal, desc, place);
}

void djscal(int n, const double* s, double* ajac) {
  Array2<double> a(ajac, n, n);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) a(i, k) = a(i, k) * s[k - 1] / s[i - 1];
}

void bjscal(int n, int mbj, int mb, int ml, int mu, const double* s, double* ajac) {
  Array2<double> a(ajac, mbj, n);
  const int off = mbj - mb;
  const int m = ml + mu + 1;
  for (int jj = 1; jj <= m; ++jj) {
    for (int k = jj; k <= n; k += m) {
      const int ilo = std::max(1, k - mu), ihi = std::min(n, k + ml);
      for (int i = ilo; i <= ihi; ++i) {
        double& v = a(off + i - k + mu + 1, k);
        v = v * s[k - 1] / s[i - 1];
      }
    }
  }
}

void tjscal(int n, int nd0, int nd1, const double* s, double* ajac) {
  (void)n;
  BlockTri a{ajac, nd0, nd1};
  for (int b = 1; b <= nd1; ++b) {
    const int plo = b == 1 ? 2 : 1, phi = b == nd1 ? 2 : 3;
    for (int p = plo; p <= phi; ++p) {
      const int cb = b + p - 2;
      for (int k = 1; k <= nd0; ++k)
        for (int i = 1; i <= nd0; ++i) {
          const int gi = (b - 1) * nd0 + i, gk = (cb - 1) * nd0 + k;
          a(i, k, b, p) = a(i, k, b, p) * s[gk - 1] / s[gi - 1];
        }
    }
  }
}

}  // namespace diviva
