// LINPACK-style LU, band, QR and SVD routines and the library's own dense LU,
// inverse and pseudo-inverse.

#include "diviva/linalg/linpack.h"

#include <algorithm>
#include <cmath>

#include "diviva/linalg/blas.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

double sign_of(double a, double b) { return b >= 0.0 ? std::abs(a) : -std::abs(a); }

// Brings det = d1 * 10^d2 into 1 <= |d1| < 10.
void normalise_det(double& d1, double& d2) {
  constexpr double ten = 10.0;
  while (std::abs(d1) < 1.0) {
    d1 *= ten;
    d2 -= 1.0;
  }
  while (std::abs(d1) >= ten) {
    d1 /= ten;
    d2 += 1.0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// General dense matrices

void dgefa(double* a_, int lda, int n, int* ipvt_, int& info) {
  Array2<double> a(a_, lda, n);
  Array1<int> ipvt(ipvt_, n);
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    const int l = blas::idamax(n - k + 1, a.at(k, k), 1) + k - 1;
    ipvt(k) = l;
    if (a(l, k) == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(a(l, k), a(k, k));
    const double t = -1.0 / a(k, k);
    blas::dscal(n - k, t, a.at(k + 1, k), 1);
    for (int j = k + 1; j <= n; ++j) {
      const double tj = a(l, j);
      if (l != k) {
        a(l, j) = a(k, j);
        a(k, j) = tj;
      }
      blas::daxpy(n - k, tj, a.at(k + 1, k), 1, a.at(k + 1, j), 1);
    }
  }
  if (n >= 1) {
    ipvt(n) = n;
    if (a(n, n) == 0.0) info = n;
  }
}

void dgesl(const double* a_, int lda, int n, const int* ipvt_, double* b_, int job) {
  Array2<const double> a(a_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  Array1<double> b(b_, n);
  if (job == 0) {
    // L y = b
    for (int k = 1; k <= n - 1; ++k) {
      const int l = ipvt(k);
      const double t = b(l);
      if (l != k) {
        b(l) = b(k);
        b(k) = t;
      }
      blas::daxpy(n - k, t, a.at(k + 1, k), 1, b.at(k + 1), 1);
    }
    // U x = y
    for (int k = n; k >= 1; --k) {
      b(k) /= a(k, k);
      blas::daxpy(k - 1, -b(k), a.at(1, k), 1, b.at(1), 1);
    }
  } else {
    // U^T y = b
    for (int k = 1; k <= n; ++k) {
      const double t = blas::ddot(k - 1, a.at(1, k), 1, b.at(1), 1);
      b(k) = (b(k) - t) / a(k, k);
    }
    // L^T x = y
    for (int k = n - 1; k >= 1; --k) {
      b(k) += blas::ddot(n - k, a.at(k + 1, k), 1, b.at(k + 1), 1);
      const int l = ipvt(k);
      if (l != k) std::swap(b(l), b(k));
    }
  }
}

void dgedi(double* a_, int lda, int n, const int* ipvt_, double* det, double* work_, int job) {
  Array2<double> a(a_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  if (job / 10 != 0) {
    det[0] = 1.0;
    det[1] = 0.0;
    for (int i = 1; i <= n; ++i) {
      if (ipvt(i) != i) det[0] = -det[0];
      det[0] = a(i, i) * det[0];
      if (det[0] == 0.0) break;
      normalise_det(det[0], det[1]);
    }
  }
  if (job % 10 != 0) {
    Array1<double> work(work_, n);
    // inverse(U)
    for (int k = 1; k <= n; ++k) {
      a(k, k) = 1.0 / a(k, k);
      blas::dscal(k - 1, -a(k, k), a.at(1, k), 1);
      for (int j = k + 1; j <= n; ++j) {
        const double t = a(k, j);
        a(k, j) = 0.0;
        blas::daxpy(k, t, a.at(1, k), 1, a.at(1, j), 1);
      }
    }
    // inverse(U) * inverse(L)
    for (int k = n - 1; k >= 1; --k) {
      for (int i = k + 1; i <= n; ++i) {
        work(i) = a(i, k);
        a(i, k) = 0.0;
      }
      for (int j = k + 1; j <= n; ++j) blas::daxpy(n, work(j), a.at(1, j), 1, a.at(1, k), 1);
      const int l = ipvt(k);
      if (l != k) blas::dswap(n, a.at(1, k), 1, a.at(1, l), 1);
    }
  }
}

void dgeco(double* a_, int lda, int n, int* ipvt_, double& rcond, double* z_) {
  Array2<double> a(a_, lda, n);
  Array1<int> ipvt(ipvt_, n);
  Array1<double> z(z_, n);

  // 1-norm of A
  double anorm = 0.0;
  for (int j = 1; j <= n; ++j) anorm = std::max(anorm, blas::dasum(n, a.at(1, j), 1));

  int info = 0;
  dgefa(a_, lda, n, ipvt_, info);
  if (n < 1) {
    rcond = 0.0;
    return;
  }

  // Solve U^T w = e, choosing the signs of e to make w large.
  double ek = 1.0;
  for (int j = 1; j <= n; ++j) z(j) = 0.0;
  for (int k = 1; k <= n; ++k) {
    if (z(k) != 0.0) ek = sign_of(ek, -z(k));
    if (std::abs(ek - z(k)) > std::abs(a(k, k))) {
      const double s = std::abs(a(k, k)) / std::abs(ek - z(k));
      blas::dscal(n, s, z.at(1), 1);
      ek *= s;
    }
    double wk = ek - z(k);
    double wkm = -ek - z(k);
    double s = std::abs(wk);
    double sm = std::abs(wkm);
    if (a(k, k) != 0.0) {
      wk /= a(k, k);
      wkm /= a(k, k);
    } else {
      wk = 1.0;
      wkm = 1.0;
    }
    if (k + 1 <= n) {
      for (int j = k + 1; j <= n; ++j) {
        sm += std::abs(z(j) + wkm * a(k, j));
        z(j) += wk * a(k, j);
        s += std::abs(z(j));
      }
      if (s < sm) {
        const double t = wkm - wk;
        wk = wkm;
        for (int j = k + 1; j <= n; ++j) z(j) += t * a(k, j);
      }
    }
    z(k) = wk;
  }
  blas::dscal(n, 1.0 / blas::dasum(n, z.at(1), 1), z.at(1), 1);

  // Solve L^T y = w.
  for (int k = n; k >= 1; --k) {
    if (k < n) z(k) += blas::ddot(n - k, a.at(k + 1, k), 1, z.at(k + 1), 1);
    if (std::abs(z(k)) > 1.0) blas::dscal(n, 1.0 / std::abs(z(k)), z.at(1), 1);
    const int l = ipvt(k);
    std::swap(z(l), z(k));
  }
  blas::dscal(n, 1.0 / blas::dasum(n, z.at(1), 1), z.at(1), 1);

  double ynorm = 1.0;
  // Solve L v = y.
  for (int k = 1; k <= n; ++k) {
    const int l = ipvt(k);
    const double t = z(l);
    z(l) = z(k);
    z(k) = t;
    if (k < n) blas::daxpy(n - k, t, a.at(k + 1, k), 1, z.at(k + 1), 1);
    if (std::abs(z(k)) > 1.0) {
      const double s = 1.0 / std::abs(z(k));
      blas::dscal(n, s, z.at(1), 1);
      ynorm *= s;
    }
  }
  {
    const double s = 1.0 / blas::dasum(n, z.at(1), 1);
    blas::dscal(n, s, z.at(1), 1);
    ynorm *= s;
  }
  // Solve U z = v.
  for (int k = n; k >= 1; --k) {
    if (std::abs(z(k)) > std::abs(a(k, k))) {
      const double s = std::abs(a(k, k)) / std::abs(z(k));
      blas::dscal(n, s, z.at(1), 1);
      ynorm *= s;
    }
    if (a(k, k) != 0.0) z(k) /= a(k, k);
    if (a(k, k) == 0.0) z(k) = 1.0;
    blas::daxpy(k - 1, -z(k), a.at(1, k), 1, z.at(1), 1);
  }
  {
    const double s = 1.0 / blas::dasum(n, z.at(1), 1);
    blas::dscal(n, s, z.at(1), 1);
    ynorm *= s;
  }
  rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

// ---------------------------------------------------------------------------
// Band matrices

void dgbfa(double* abd_, int lda, int n, int ml, int mu, int* ipvt_, int& info) {
  Array2<double> abd(abd_, lda, n);
  Array1<int> ipvt(ipvt_, n);
  const int m = ml + mu + 1;
  info = 0;

  // Zero the fill-in space of the first columns.
  const int j0 = mu + 2;
  const int j1 = std::min(n, m) - 1;
  for (int jz = j0; jz <= j1; ++jz) {
    const int i0 = m + 1 - jz;
    for (int i = i0; i <= ml; ++i) abd(i, jz) = 0.0;
  }
  int jz = j1;
  int ju = 0;

  for (int k = 1; k <= n - 1; ++k) {
    // Zero the next fill-in column.
    ++jz;
    if (jz <= n) {
      for (int i = 1; i <= ml; ++i) abd(i, jz) = 0.0;
    }
    const int lm = std::min(ml, n - k);
    int l = blas::idamax(lm + 1, abd.at(m, k), 1) + m - 1;
    ipvt(k) = l + k - m;
    if (abd(l, k) == 0.0) {
      info = k;
      continue;
    }
    if (l != m) std::swap(abd(l, k), abd(m, k));
    blas::dscal(lm, -1.0 / abd(m, k), abd.at(m + 1, k), 1);

    ju = std::min(std::max(ju, mu + ipvt(k)), n);
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      --l;
      --mm;
      const double t = abd(l, j);
      if (l != mm) {
        abd(l, j) = abd(mm, j);
        abd(mm, j) = t;
      }
      blas::daxpy(lm, t, abd.at(m + 1, k), 1, abd.at(mm + 1, j), 1);
    }
  }
  if (n >= 1) {
    ipvt(n) = n;
    if (abd(m, n) == 0.0) info = n;
  }
}

void dgbsl(const double* abd_, int lda, int n, int ml, int mu, const int* ipvt_, double* b_, int job) {
  Array2<const double> abd(abd_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  Array1<double> b(b_, n);
  const int m = mu + ml + 1;
  if (job == 0) {
    if (ml != 0) {
      for (int k = 1; k <= n - 1; ++k) {
        const int lm = std::min(ml, n - k);
        const int l = ipvt(k);
        const double t = b(l);
        if (l != k) {
          b(l) = b(k);
          b(k) = t;
        }
        blas::daxpy(lm, t, abd.at(m + 1, k), 1, b.at(k + 1), 1);
      }
    }
    for (int k = n; k >= 1; --k) {
      b(k) /= abd(m, k);
      const int lm = std::min(k, m) - 1;
      const int la = m - lm;
      const int lb = k - lm;
      blas::daxpy(lm, -b(k), abd.at(la, k), 1, b.at(lb), 1);
    }
  } else {
    for (int k = 1; k <= n; ++k) {
      const int lm = std::min(k, m) - 1;
      const int la = m - lm;
      const int lb = k - lm;
      const double t = blas::ddot(lm, abd.at(la, k), 1, b.at(lb), 1);
      b(k) = (b(k) - t) / abd(m, k);
    }
    if (ml != 0) {
      for (int k = n - 1; k >= 1; --k) {
        const int lm = std::min(ml, n - k);
        b(k) += blas::ddot(lm, abd.at(m + 1, k), 1, b.at(k + 1), 1);
        const int l = ipvt(k);
        if (l != k) std::swap(b(l), b(k));
      }
    }
  }
}

void dgbdi(const double* abd_, int lda, int n, int ml, int mu, const int* ipvt_, double* det) {
  Array2<const double> abd(abd_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  const int m = ml + mu + 1;
  det[0] = 1.0;
  det[1] = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (ipvt(i) != i) det[0] = -det[0];
    det[0] = abd(m, i) * det[0];
    if (det[0] == 0.0) break;
    normalise_det(det[0], det[1]);
  }
}

}  // namespace diviva
