// Dense LU with partial pivoting: the baseline kernels (plain loops, column by
// column) and the AVX2/FMA kernels (four columns at a time: a panel of four
// columns is factored, then the four rows of U to its right are solved and the
// trailing matrix gets the four rank-one updates in one pass, each element in
// registers from the first update to the last).

#include "diviva/linalg/denselu.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "diviva/util/cpu.h"

namespace diviva::dense_lu {

namespace {

using Index = std::ptrdiff_t;

// Pivot row of column `col` among rows k..n-1 (0-based): the first of largest
// magnitude; k when all are zero (NaNs are never chosen).
int pivot_row_plain(int n, const double* col, int k) {
  int l = k;
  double amax = 0.0;
  for (int i = k; i < n; ++i) {
    const double v = std::abs(col[i]);
    if (v > amax) {
      amax = v;
      l = i;
    }
  }
  return l;
}

// Steps come in groups of four (see denselu.h).
constexpr int kGroup = 4;

// Interchange of rows r1 and r2 of step k: in the columns of its group and to the right.
void swap_rows(int n, double* a, Index lda, int k, int r1, int r2) {
  for (int j = k - k % kGroup; j < n; ++j) std::swap(a[r1 + j * lda], a[r2 + j * lda]);
}

// The interchanges of steps k..kend-1 applied to b.
void apply_interchanges(int k, int kend, const int* ipvt, double* b) {
  for (; k < kend; ++k) {
    const int l = ipvt[k] - 1;
    if (l != k) std::swap(b[k], b[l]);
  }
}

// ---------------------------------------------------------------------------
// Baseline

int factor_base(int n, double* a, Index lda, int* ipvt) {
  for (int k = 0; k < n; ++k) {
    double* __restrict ck = a + k * lda;
    const int l = pivot_row_plain(n, ck, k);
    const double pivot = ck[l];
    if (std::abs(pivot) <= 0.0) return k + 1;
    ipvt[k] = l + 1;
    if (l != k) swap_rows(n, a, lda, k, k, l);
    for (int i = k + 1; i < n; ++i) ck[i] /= pivot;
    for (int j = k + 1; j < n; ++j) {
      double* __restrict cj = a + j * lda;
      const double u = cj[k];
      if (u == 0.0) continue;
      for (int i = k + 1; i < n; ++i) cj[i] -= ck[i] * u;
    }
  }
  return 0;
}

void solve_base(int n, const double* a, Index lda, const int* ipvt, double* b) {
  for (int k = 0; k < n; ++k) {
    if (k % kGroup == 0) apply_interchanges(k, std::min(k + kGroup, n), ipvt, b);
    const double bk = b[k];
    if (bk == 0.0) continue;
    const double* ck = a + k * lda;
    for (int i = k + 1; i < n; ++i) b[i] -= ck[i] * bk;
  }
  for (int k = n - 1; k >= 0; --k) {
    const double* ck = a + k * lda;
    b[k] /= ck[k];
    const double bk = b[k];
    if (bk == 0.0) continue;
    for (int i = 0; i < k; ++i) b[i] -= ck[i] * bk;
  }
}

// ---------------------------------------------------------------------------
// AVX2 with fused multiply-add

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#endif

// Mask of the first r lanes (0 <= r <= 4).
inline __m256i first_lanes(Index r) {
  alignas(32) static constexpr long long table[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 4 - r));
}

template <bool Masked>
inline __m256d load(const double* p, __m256i mask) {
  if constexpr (Masked) {
    return _mm256_maskload_pd(p, mask);
  } else {
    (void)mask;
    return _mm256_loadu_pd(p);
  }
}

template <bool Masked>
inline void store(double* p, __m256i mask, __m256d v) {
  if constexpr (Masked) {
    _mm256_maskstore_pd(p, mask, v);
  } else {
    (void)mask;
    _mm256_storeu_pd(p, v);
  }
}

// y[i] = y[i] - x[i]*u for i < len.
inline void axpy_neg(Index len, double u, const double* x, double* y) {
  const __m256d vu = _mm256_set1_pd(u);
  Index i = 0;
  for (; i + 4 <= len; i += 4)
    _mm256_storeu_pd(y + i, _mm256_fnmadd_pd(_mm256_loadu_pd(x + i), vu, _mm256_loadu_pd(y + i)));
  if (i < len) {
    const __m256i m = first_lanes(len - i);
    _mm256_maskstore_pd(y + i, m, _mm256_fnmadd_pd(_mm256_maskload_pd(x + i, m), vu, _mm256_maskload_pd(y + i, m)));
  }
}

// x[i] = x[i] / p for i < len.
inline void divide(Index len, double p, double* x) {
  const __m256d vp = _mm256_set1_pd(p);
  Index i = 0;
  for (; i + 4 <= len; i += 4) _mm256_storeu_pd(x + i, _mm256_div_pd(_mm256_loadu_pd(x + i), vp));
  if (i < len) {
    const __m256i m = first_lanes(len - i);
    _mm256_maskstore_pd(x + i, m, _mm256_div_pd(_mm256_maskload_pd(x + i, m), vp));
  }
}

inline __m256d magnitude(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// As pivot_row_plain: the largest magnitude first (a NaN lane never replaces
// the running maximum, the second operand of vmaxpd), then its first row.
int pivot_row(int n, const double* col, int k) {
  int i = k;
  __m256d vmax = _mm256_setzero_pd();
  for (; i + 4 <= n; i += 4) vmax = _mm256_max_pd(magnitude(_mm256_loadu_pd(col + i)), vmax);
  alignas(32) double lane[4];
  _mm256_store_pd(lane, vmax);
  double amax = std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
  for (; i < n; ++i) amax = std::max(amax, std::abs(col[i]));  // a NaN fails the comparison inside
  if (!(amax > 0.0)) return k;
  const __m256d target = _mm256_set1_pd(amax);
  for (i = k; i + 4 <= n; i += 4) {
    const int hit = _mm256_movemask_pd(_mm256_cmp_pd(magnitude(_mm256_loadu_pd(col + i)), target, _CMP_EQ_OQ));
    if (hit != 0) return i + __builtin_ctz(static_cast<unsigned>(hit));
  }
  for (; i < n; ++i)
    if (std::abs(col[i]) == amax) return i;
  return k;
}

// Rows k0..k0+3 of the columns right of the panel k0..k0+3: solved with the
// unit lower triangle of the panel.  Each column segment is one vector; lane
// r takes the updates of the steps before r, the lanes at and above a step
// are multiplied by zero (and keep their finite values).
void solve_panel_rows(int n, double* a, Index lda, int k0) {
  const __m256d z = _mm256_setzero_pd();
  const double* p = a + k0 + k0 * lda;
  const __m256d l0 = _mm256_blend_pd(_mm256_loadu_pd(p), z, 0b0001);
  const __m256d l1 = _mm256_blend_pd(_mm256_loadu_pd(p + lda), z, 0b0011);
  const __m256d l2 = _mm256_blend_pd(_mm256_loadu_pd(p + 2 * lda), z, 0b0111);
  for (int j = k0 + 4; j < n; ++j) {
    double* q = a + k0 + j * lda;
    __m256d v = _mm256_loadu_pd(q);
    v = _mm256_fnmadd_pd(l0, _mm256_permute4x64_pd(v, 0x00), v);
    v = _mm256_fnmadd_pd(l1, _mm256_permute4x64_pd(v, 0x55), v);
    v = _mm256_fnmadd_pd(l2, _mm256_permute4x64_pd(v, 0xAA), v);
    _mm256_storeu_pd(q, v);
  }
}

// C(4*NV rows, ncols) -= L(4*NV rows, 4) * U(4, ncols), the rows masked (one
// vector) when Masked: the block of L stays in registers while the columns
// of C pass, two at a time.  c, l, u: first entries; columns lda apart.
template <int NV, bool Masked>
[[gnu::always_inline]] inline void update_rows(int ncols, double* c, const double* l, const double* u, Index lda,
                                               __m256i mask) {
  static_assert(!Masked || NV == 1);
  __m256d lv[4][NV];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
#pragma GCC unroll 2
    for (int v = 0; v < NV; ++v) lv[k][v] = load<Masked>(l + k * lda + 4 * v, mask);
  auto columns = [&]<int NC>(double* cc, const double* uu) {
    __m256d acc[NC][NV];
#pragma GCC unroll 2
    for (int q = 0; q < NC; ++q)
#pragma GCC unroll 2
      for (int v = 0; v < NV; ++v) acc[q][v] = load<Masked>(cc + q * lda + 4 * v, mask);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
#pragma GCC unroll 2
      for (int q = 0; q < NC; ++q) {
        const __m256d b = _mm256_broadcast_sd(uu + k + q * lda);
#pragma GCC unroll 2
        for (int v = 0; v < NV; ++v) acc[q][v] = _mm256_fnmadd_pd(lv[k][v], b, acc[q][v]);
      }
#pragma GCC unroll 2
    for (int q = 0; q < NC; ++q)
#pragma GCC unroll 2
      for (int v = 0; v < NV; ++v) store<Masked>(cc + q * lda + 4 * v, mask, acc[q][v]);
  };
  int j = 0;
  for (; j + 2 <= ncols; j += 2, c += 2 * lda, u += 2 * lda) columns.template operator()<2>(c, u);
  if (j < ncols) columns.template operator()<1>(c, u);
}

// Trailing matrix below and right of the panel k0..k0+3: the four rank-one
// updates of the panel's steps, in their order.
void update_trailing(int n, double* a, Index lda, int k0) {
  const int r0 = k0 + 4;
  const Index m = n - r0;
  const int ncols = n - r0;
  double* c = a + r0 + r0 * lda;
  const double* l = a + r0 + k0 * lda;
  const double* u = a + k0 + r0 * lda;
  const __m256i all = first_lanes(4);
  Index i = 0;
  for (; i + 8 <= m; i += 8) update_rows<2, false>(ncols, c + i, l + i, u, lda, all);
  if (i + 4 <= m) {
    update_rows<1, false>(ncols, c + i, l + i, u, lda, all);
    i += 4;
  }
  if (i < m) update_rows<1, true>(ncols, c + i, l + i, u, lda, first_lanes(m - i));
}

int factor_avx2(int n, double* a, Index lda, int* ipvt) {
  for (int k0 = 0; k0 < n; k0 += 4) {
    const int kend = std::min(k0 + 4, n);
    // The panel: columns k0..kend-1 below row k0, step by step.
    for (int k = k0; k < kend; ++k) {
      double* ck = a + k * lda;
      const int l = pivot_row(n, ck, k);
      const double pivot = ck[l];
      if (std::abs(pivot) <= 0.0) return k + 1;
      ipvt[k] = l + 1;
      if (l != k) swap_rows(n, a, lda, k, k, l);
      divide(n - k - 1, pivot, ck + k + 1);
      for (int j = k + 1; j < kend; ++j) axpy_neg(n - k - 1, a[k + j * lda], ck + k + 1, a + k + 1 + j * lda);
    }
    if (k0 + 4 < n) {
      solve_panel_rows(n, a, lda, k0);
      update_trailing(n, a, lda, k0);
    }
  }
  return 0;
}

template <bool Masked>
inline void subtract_columns_at(Index i, __m256i mask, const double* const col[4], const __m256d x[4], double* b) {
  __m256d v = load<Masked>(b + i, mask);
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) v = _mm256_fnmadd_pd(load<Masked>(col[q] + i, mask), x[q], v);
  store<Masked>(b + i, mask, v);
}

// b[i] -= col[0][i]*x[0], then col[1][i]*x[1], ..., col[3][i]*x[3], for lo <= i < hi.
inline void subtract_columns(Index lo, Index hi, const double* const col[4], const double xs[4], double* b) {
  const __m256d x[4] = {_mm256_set1_pd(xs[0]), _mm256_set1_pd(xs[1]), _mm256_set1_pd(xs[2]), _mm256_set1_pd(xs[3])};
  Index i = lo;
  for (; i + 4 <= hi; i += 4) subtract_columns_at<false>(i, first_lanes(4), col, x, b);
  if (i < hi) subtract_columns_at<true>(i, first_lanes(hi - i), col, x, b);
}

void solve_avx2(int n, const double* a, Index lda, const int* ipvt, double* b) {
  // L y = P b, a group of four columns at a time.
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    apply_interchanges(k, k + 4, ipvt, b);
    const double* c[4] = {a + k * lda, a + (k + 1) * lda, a + (k + 2) * lda, a + (k + 3) * lda};
    double* y = b + k;
    y[1] = std::fma(-c[0][k + 1], y[0], y[1]);
    y[2] = std::fma(-c[1][k + 2], y[1], std::fma(-c[0][k + 2], y[0], y[2]));
    y[3] = std::fma(-c[2][k + 3], y[2], std::fma(-c[1][k + 3], y[1], std::fma(-c[0][k + 3], y[0], y[3])));
    subtract_columns(k + 4, n, c, y, b);
  }
  apply_interchanges(k, n, ipvt, b);
  for (; k < n; ++k)
    for (int i = k + 1; i < n; ++i) b[i] = std::fma(-a[i + k * lda], b[k], b[i]);
  // U x = y, four columns at a time from the last.
  int hi = n;
  for (; hi >= 4; hi -= 4) {
    const int k4 = hi - 4;
    const double* c[4] = {a + (k4 + 3) * lda, a + (k4 + 2) * lda, a + (k4 + 1) * lda, a + k4 * lda};  // last first
    double* x = b + k4;
    x[3] = x[3] / c[0][k4 + 3];
    x[2] = std::fma(-c[0][k4 + 2], x[3], x[2]) / c[1][k4 + 2];
    x[1] = std::fma(-c[1][k4 + 1], x[2], std::fma(-c[0][k4 + 1], x[3], x[1])) / c[2][k4 + 1];
    x[0] = std::fma(-c[2][k4], x[1], std::fma(-c[1][k4], x[2], std::fma(-c[0][k4], x[3], x[0]))) / c[3][k4];
    const double xs[4] = {x[3], x[2], x[1], x[0]};
    subtract_columns(0, k4, c, xs, b);
  }
  for (int col = hi - 1; col >= 0; --col) {
    b[col] /= a[col + col * lda];
    for (int i = 0; i < col; ++i) b[i] = std::fma(-a[i + col * lda], b[col], b[i]);
  }
}

#if defined(__clang__)
#pragma clang attribute pop
#endif
#pragma GCC pop_options

bool use_avx2(Kernel kernel) { return kernel != Kernel::baseline && avx2_fma_available(); }

}  // namespace

bool avx2_fma_available() { return vector_build() >= VectorBuild::avx2; }

int factor(int n, double* a, int lda, int* ipvt, Kernel kernel) {
  if (n < 1) return 0;
  return use_avx2(kernel) ? factor_avx2(n, a, lda, ipvt) : factor_base(n, a, lda, ipvt);
}

void solve(int n, const double* a, int lda, const int* ipvt, double* b, Kernel kernel) {
  if (n < 1) return;
  if (use_avx2(kernel)) {
    solve_avx2(n, a, lda, ipvt, b);
  } else {
    solve_base(n, a, lda, ipvt, b);
  }
}

}  // namespace diviva::dense_lu
