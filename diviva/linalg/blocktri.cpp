// Block-tridiagonal LU without interchanges between blocks, and dense block kernels.

#include "diviva/linalg/blocktri.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "diviva/util/cpu.h"

namespace diviva {

namespace {

// Scratch for the block products, grown on demand (the routines are not re-entrant).
double* product_scratch(std::size_t words) {
  static std::vector<double> scratch;
  if (scratch.size() < words) scratch.resize(words);
  return scratch.data();
}

// Start of block (k, plane) of BT(nd0, nd0, nb, 3); k and plane are 1-based.
std::ptrdiff_t block_offset(int nd0, int nb, int k, int plane) {
  const std::ptrdiff_t bsize = static_cast<std::ptrdiff_t>(nd0) * nd0;
  return bsize * ((k - 1) + static_cast<std::ptrdiff_t>(nb) * (plane - 1));
}

void combine(int n, const double* t, double* y, int job) {
  if (job < 0) {
    for (int i = 0; i < n; ++i) y[i] -= t[i];
  } else if (job > 0) {
    for (int i = 0; i < n; ++i) y[i] += t[i];
  } else {
    for (int i = 0; i < n; ++i) y[i] = t[i];
  }
}

}  // namespace

namespace {

// The dense kernels below are built twice, for the baseline and for AVX2
// (without fused multiply-add, so every element is rounded as in the plain
// loops); the AVX2 build is chosen on the first call.
bool use_avx2() { return vector_build() >= VectorBuild::avx2; }

// Multipliers of one elimination step (the routines are not re-entrant).
double* multiplier_scratch(int n) {
  static std::vector<double> scratch;
  if (scratch.size() < static_cast<std::size_t>(n) + 1) scratch.resize(static_cast<std::size_t>(n) + 1);
  return scratch.data();
}

// Gauss-Jordan inversion of A (n >= 2) into W, row operations on whole
// rows as the algorithm states them, carried out column by column so the
// inner loops run over contiguous memory; every element sees the same
// operations in the same order. A's part right of the diagonal is needed
// only for the forward sweep: the backward sweep updates W alone, and A
// receives W at the end.
[[gnu::always_inline]] inline void invert_body(int n, double* a_, double* w_, int& ifail) {
  Array2<double> a(a_, n, n);
  Array2<double> w(w_, n, n);
  double* y = multiplier_scratch(n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) w(i, j) = i == j ? 1.0 : 0.0;
  }
  // Forward elimination, normalising each pivot row.
  for (int l = 1; l <= n; ++l) {
    if (a(l, l) == 0.0) {
      if (l == n) {
        ifail = 1;
        return;
      }
      int r = 0;
      for (int i = l + 1; i <= n; ++i) {
        if (a(i, l) != 0.0) {
          r = i;
          break;
        }
      }
      if (r == 0) {
        ifail = 1;
        return;
      }
      for (int j = l; j <= n; ++j) a(l, j) += a(r, j);
      for (int j = 1; j <= n; ++j) w(l, j) += w(r, j);
    }
    const double x = a(l, l);
    for (int j = l; j <= n; ++j) a(l, j) /= x;
    for (int j = 1; j <= n; ++j) w(l, j) /= x;
    for (int i = l + 1; i <= n; ++i) y[i] = a(i, l);
    for (int j = l + 1; j <= n; ++j) {
      const double alj = a(l, j);
      double* __restrict col = &a(1, j);
      for (int i = l + 1; i <= n; ++i) col[i - 1] -= y[i] * alj;
    }
    for (int j = 1; j <= n; ++j) {
      const double wlj = w(l, j);
      double* __restrict col = &w(1, j);
      for (int i = l + 1; i <= n; ++i) col[i - 1] -= y[i] * wlj;
    }
  }
  // Backward elimination above the diagonal.
  for (int m = n; m >= 2; --m) {
    for (int i = 1; i < m; ++i) y[i] = a(i, m);
    for (int j = 1; j <= n; ++j) {
      const double wmj = w(m, j);
      double* __restrict col = &w(1, j);
      for (int i = 1; i < m; ++i) col[i - 1] -= y[i] * wmj;
    }
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) a(i, j) = w(i, j);
  }
}

__attribute__((target("avx2"))) void invert_avx2(int n, double* a, double* w, int& ifail) {
  invert_body(n, a, w, ifail);
}
void invert_base(int n, double* a, double* w, int& ifail) { invert_body(n, a, w, ifail); }

}  // namespace

void dgqinv(int n, double* a_, double* w_, int& ifail) {
  if (n == 1) {
    if (a_[0] == 0.0) {
      ifail = 1;
    } else {
      a_[0] = 1.0 / a_[0];
      ifail = 0;
    }
    return;
  }
  ifail = 0;
  if (n < 1) return;
  if (use_avx2()) {
    invert_avx2(n, a_, w_, ifail);
  } else {
    invert_base(n, a_, w_, ifail);
  }
}

namespace {

// T = A x and T = A B for n x n blocks, column by column.
[[gnu::always_inline]] inline void matvec_body(int n, const double* a, const double* x, double* t) {
  for (int i = 0; i < n; ++i) t[i] = 0.0;
  for (int j = 0; j < n; ++j) {
    const double xj = x[j];
    const double* __restrict col = a + static_cast<std::ptrdiff_t>(j) * n;
    for (int i = 0; i < n; ++i) t[i] += col[i] * xj;
  }
}
[[gnu::always_inline]] inline void matmat_body(int n, const double* a, const double* b, double* t) {
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < nn; ++i) t[i] = 0.0;
  for (int j = 0; j < n; ++j) {
    double* __restrict tcol = t + static_cast<std::ptrdiff_t>(j) * n;
    for (int k = 0; k < n; ++k) {
      const double bkj = b[k + static_cast<std::ptrdiff_t>(j) * n];
      const double* __restrict acol = a + static_cast<std::ptrdiff_t>(k) * n;
      for (int i = 0; i < n; ++i) tcol[i] += acol[i] * bkj;
    }
  }
}
__attribute__((target("avx2"))) void matvec_avx2(int n, const double* a, const double* x, double* t) {
  matvec_body(n, a, x, t);
}
void matvec_base(int n, const double* a, const double* x, double* t) { matvec_body(n, a, x, t); }
__attribute__((target("avx2"))) void matmat_avx2(int n, const double* a, const double* b, double* t) {
  matmat_body(n, a, b, t);
}
void matmat_base(int n, const double* a, const double* b, double* t) { matmat_body(n, a, b, t); }

}  // namespace

void dgqmmv(int n, const double* a, const double* x, double* y, int job) {
  double* t = product_scratch(static_cast<std::size_t>(n));
  if (use_avx2()) {
    matvec_avx2(n, a, x, t);
  } else {
    matvec_base(n, a, x, t);
  }
  combine(n, t, y, job);
}

void dtqmmv(int n, const double* a, const double* x, double* y, int job) {
  for (int i = 0; i < n; ++i) {
    const double* col = a + static_cast<std::ptrdiff_t>(i) * n;
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += col[j] * x[j];
    if (job >= 1) {
      y[i] += s;
    } else if (job <= -1) {
      y[i] -= s;
    } else {
      y[i] = s;
    }
  }
}

void dgqmmm(int n, const double* a, const double* b, double* c, int job) {
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  double* t = product_scratch(nn);
  if (use_avx2()) {
    matmat_avx2(n, a, b, t);
  } else {
    matmat_base(n, a, b, t);
  }
  combine(static_cast<int>(nn), t, c, job);
}

void dgqmeq(int n, const double* a, double* b) {
  const std::ptrdiff_t nn = static_cast<std::ptrdiff_t>(n) * n;
  for (std::ptrdiff_t i = 0; i < nn; ++i) b[i] = a[i];
}

void qmatpo(int n, double* a_, int lda) {
  if (lda < n) {
    fortio::write(6, "(' ',A)", {"QMATPO: LEADING DIMENSION SMALLER THAN ORDER"});
    fortio::stop(1);
  }
  Array2<double> a(a_, lda, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= j; ++i) std::swap(a(i, j), a(j, i));
  }
}

void dgtfa(int nb, int nd0, double* bt, int& ifail) {
  auto blk = [&](int k, int plane) { return bt + block_offset(nd0, nb, k, plane); };
  double* scratch = blk(nb, 3);  // the right block of the last block row
  ifail = 0;
  dgqinv(nd0, blk(1, 2), scratch, ifail);
  if (ifail > 0) {
    ifail = 1;
    return;
  }
  if (nb < 2) return;
  dgqmmm(nd0, blk(1, 2), blk(1, 3), scratch, 0);
  dgqmeq(nd0, scratch, blk(1, 3));
  for (int k = 2; k <= nb - 1; ++k) {
    dgqmmm(nd0, blk(k, 1), blk(k - 1, 3), blk(k, 2), -1);
    dgqinv(nd0, blk(k, 2), scratch, ifail);
    if (ifail > 0) {
      ifail = k;
      return;
    }
    dgqmmm(nd0, blk(k, 2), blk(k, 3), scratch, 0);
    dgqmeq(nd0, scratch, blk(k, 3));
  }
  dgqmmm(nd0, blk(nb, 1), blk(nb - 1, 3), blk(nb, 2), -1);
  dgqinv(nd0, blk(nb, 2), scratch, ifail);
  if (ifail > 0) ifail = nb;
}

void dgtsl(int nb, int nd0, double* bt, double* b) {
  auto blk = [&](int k, int plane) { return bt + block_offset(nd0, nb, k, plane); };
  auto rhs = [&](int k) { return b + static_cast<std::ptrdiff_t>(k - 1) * nd0; };
  double* scratch = blk(nb, 3);  // its first column holds the current right-hand side block
  for (int c = 0; c < nd0; ++c) scratch[c] = rhs(1)[c];
  dgqmmv(nd0, blk(1, 2), scratch, rhs(1), 0);
  for (int i = 2; i <= nb; ++i) {
    for (int c = 0; c < nd0; ++c) scratch[c] = rhs(i)[c];
    dgqmmv(nd0, blk(i, 1), rhs(i - 1), scratch, -1);
    dgqmmv(nd0, blk(i, 2), scratch, rhs(i), 0);
  }
  for (int i = nb - 1; i >= 1; --i) dgqmmv(nd0, blk(i, 3), rhs(i + 1), rhs(i), -1);
}

void dttmul(int nd0, int nb, const double* bt, const double* x, double* y, int& job) {
  if (nb < 3) {
    job = -1;
    return;
  }
  auto blk = [&](int k, int plane) { return bt + block_offset(nd0, nb, k, plane); };
  auto xb = [&](int k) { return x + static_cast<std::ptrdiff_t>(k - 1) * nd0; };
  auto yb = [&](int k) { return y + static_cast<std::ptrdiff_t>(k - 1) * nd0; };
  int sign = job;
  if (job == 0) {
    const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(nd0) * nb;
    for (std::ptrdiff_t i = 0; i < len; ++i) y[i] = 0.0;
    sign = 1;
  }
  dtqmmv(nd0, blk(1, 2), xb(1), yb(1), sign);
  dtqmmv(nd0, blk(2, 1), xb(2), yb(1), sign);
  for (int k = 2; k <= nb - 1; ++k) {
    dtqmmv(nd0, blk(k - 1, 3), xb(k - 1), yb(k), sign);
    dtqmmv(nd0, blk(k, 2), xb(k), yb(k), sign);
    dtqmmv(nd0, blk(k + 1, 1), xb(k + 1), yb(k), sign);
  }
  dtqmmv(nd0, blk(nb - 1, 3), xb(nb - 1), yb(nb), sign);
  dtqmmv(nd0, blk(nb, 2), xb(nb), yb(nb), sign);
}

bool block_prec_size(int ijpre, int nd0, int nb, int n, int lrw, int& ndp, int& ifail) {
  const long long nq = static_cast<long long>(nd0) * nd0;
  switch (ijpre) {
    case kPrecIdentity: ndp = 1; break;
    case kPrecRowSums: ndp = n; break;
    case kPrecDiagonalBlocks: ndp = static_cast<int>(nq * nb); break;
    case kPrecBlockTridiagonal: ndp = static_cast<int>(3 * nq * nb); break;
    default:
      ndp = 0;
      ifail = -8;
      return false;
  }
  if (lrw < ndp) {
    ifail = -8;
    return false;
  }
  return true;
}

void block_prec_factor(int ijpre, int nd0, int nb, int n, const double* diag, const double* tri, double* rwp, int* ipvt,
                       int& ifail) {
  const std::ptrdiff_t nq = static_cast<std::ptrdiff_t>(nd0) * nd0;
  switch (ijpre) {
    case kPrecRowSums:
      // A row without entries cannot be scaled by its sum; it is left unscaled.
      if (std::find(rwp, rwp + n, 0.0) != rwp + n) ifail = -4;
      break;
    case kPrecDiagonalBlocks:
      std::copy(diag, diag + nq * nb, rwp);
      for (int k = 1; k <= nb; ++k) {
        int info = 0;
        dgefa(rwp + (k - 1) * nq, nd0, nd0, ipvt + static_cast<std::ptrdiff_t>(k - 1) * nd0, info);
        if (info != 0 && ifail == 0) ifail = -4;
      }
      break;
    case kPrecBlockTridiagonal: {
      std::fill(rwp, rwp + nq, 0.0);
      std::copy(tri, tri + nq * (3 * nb - 1), rwp + nq);
      int info = 0;
      dgtfa(nb, nd0, rwp, info);
      if (info != 0) ifail = -4;
      break;
    }
    default: break;
  }
}

bool block_prec_apply(int ijpre, int nd0, int nb, int n, double* rwp, const int* ipvt, const double* r, double* z) {
  const std::ptrdiff_t nq = static_cast<std::ptrdiff_t>(nd0) * nd0;
  switch (ijpre) {
    case kPrecIdentity: std::copy(r, r + n, z); break;
    case kPrecRowSums:
      for (int i = 0; i < n; ++i) z[i] = rwp[i] != 0.0 ? r[i] / rwp[i] : r[i];
      break;
    case kPrecDiagonalBlocks:
      std::copy(r, r + n, z);
      for (int k = 1; k <= nb; ++k) {
        dgesl(rwp + (k - 1) * nq, nd0, nd0, ipvt + static_cast<std::ptrdiff_t>(k - 1) * nd0,
              z + static_cast<std::ptrdiff_t>(k - 1) * nd0, 0);
      }
      break;
    case kPrecBlockTridiagonal:
      std::copy(r, r + n, z);
      dgtsl(nb, nd0, rwp, z);
      break;
    default:
      // No preconditioner to apply: pass the residual on unchanged.
      std::copy(r, r + n, z);
      return false;
  }
  return true;
}

}  // namespace diviva
