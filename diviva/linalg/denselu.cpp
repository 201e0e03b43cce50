// Dense LU with partial pivoting: the baseline kernels (plain loops, column by
// column) and the vector kernels with FMA, built for AVX2 and for AVX-512
// (four columns at a time: a panel of four
// columns is factored, then the four rows of U to its right are solved and the
// trailing matrix gets the four rank-one updates in one pass, each element in
// registers from the first update to the last).

#include "diviva/linalg/denselu.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "diviva/linalg/simd_lanes.h"
#include "diviva/util/cpu.h"

#pragma GCC diagnostic ignored "-Wpsabi"  // see simd_lanes.h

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
// Vector builds with fused multiply-add (AVX2: four rows per instruction,
// AVX-512: eight), one template over the lane operations of simd_lanes.h.

using diviva::detail::Avx2Lanes;
using diviva::detail::Avx512Lanes;

template <class V, bool Masked>
inline typename V::Vec load(const double* p, typename V::Mask mask) {
  if constexpr (Masked) {
    return V::load(p, mask);
  } else {
    (void)mask;
    return V::load(p);
  }
}

template <class V, bool Masked>
inline void store(double* p, typename V::Mask mask, typename V::Vec v) {
  if constexpr (Masked) {
    V::store(p, mask, v);
  } else {
    (void)mask;
    V::store(p, v);
  }
}

// y[i] = y[i] - x[i]*u for i < len.
template <class V>
inline void axpy_neg(Index len, double u, const double* x, double* y) {
  constexpr int w = V::width;
  const auto vu = V::set1(u);
  Index i = 0;
  for (; i + w <= len; i += w) V::store(y + i, V::fnmadd(V::load(x + i), vu, V::load(y + i)));
  if (i < len) {
    const auto m = V::first(len - i);
    V::store(y + i, m, V::fnmadd(V::load(x + i, m), vu, V::load(y + i, m)));
  }
}

// x[i] = x[i] / p for i < len.
template <class V>
inline void divide(Index len, double p, double* x) {
  constexpr int w = V::width;
  const auto vp = V::set1(p);
  Index i = 0;
  for (; i + w <= len; i += w) V::store(x + i, V::div(V::load(x + i), vp));
  if (i < len) {
    const auto m = V::first(len - i);
    V::store(x + i, m, V::div(V::load(x + i, m), vp));
  }
}

// As pivot_row_plain: the largest magnitude first (a NaN lane never replaces
// the running maximum, the second operand of vmaxpd; the maximum is exact,
// whichever lanes compare it), then its first row.
template <class V>
int pivot_row(int n, const double* col, int k) {
  constexpr int w = V::width;
  int i = k;
  auto vmax = V::zero();
  for (; i + w <= n; i += w) vmax = V::max(V::abs(V::load(col + i)), vmax);
  double amax = V::reduce_max(vmax);
  for (; i < n; ++i) amax = std::max(amax, std::abs(col[i]));  // a NaN fails the comparison inside
  if (!(amax > 0.0)) return k;
  const auto target = V::set1(amax);
  for (i = k; i + w <= n; i += w) {
    const unsigned hit = V::equal_lanes(V::abs(V::load(col + i)), target);
    if (hit != 0) return i + __builtin_ctz(hit);
  }
  for (; i < n; ++i)
    if (std::abs(col[i]) == amax) return i;
  return k;
}

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#endif

// Rows k0..k0+3 of the columns right of the panel k0..k0+3: solved with the
// unit lower triangle of the panel.  Each column segment is one vector of
// four (in both builds); lane r takes the updates of the steps before r, the
// lanes at and above a step are multiplied by zero (and keep their finite
// values).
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

#if defined(__clang__)
#pragma clang attribute pop
#endif
#pragma GCC pop_options

// C(W*NV rows, ncols) -= L(W*NV rows, 4) * U(4, ncols), the rows masked (one
// vector) when Masked: the block of L stays in registers while the columns
// of C pass, two at a time.  c, l, u: first entries; columns lda apart.
template <class V, int NV, bool Masked>
inline void update_rows(int ncols, double* c, const double* l, const double* u, Index lda, typename V::Mask mask) {
  static_assert(!Masked || NV == 1);
  constexpr int w = V::width;
  using Vec = typename V::Vec;
  Vec lv[4][NV];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
#pragma GCC unroll 2
    for (int v = 0; v < NV; ++v) lv[k][v] = load<V, Masked>(l + k * lda + w * v, mask);
  auto columns = [&]<int NC>(double* cc, const double* uu) {
    Vec acc[NC][NV];
#pragma GCC unroll 2
    for (int q = 0; q < NC; ++q)
#pragma GCC unroll 2
      for (int v = 0; v < NV; ++v) acc[q][v] = load<V, Masked>(cc + q * lda + w * v, mask);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
#pragma GCC unroll 2
      for (int q = 0; q < NC; ++q) {
        const Vec b = V::broadcast(uu + k + q * lda);
#pragma GCC unroll 2
        for (int v = 0; v < NV; ++v) acc[q][v] = V::fnmadd(lv[k][v], b, acc[q][v]);
      }
#pragma GCC unroll 2
    for (int q = 0; q < NC; ++q)
#pragma GCC unroll 2
      for (int v = 0; v < NV; ++v) store<V, Masked>(cc + q * lda + w * v, mask, acc[q][v]);
  };
  int j = 0;
  for (; j + 2 <= ncols; j += 2, c += 2 * lda, u += 2 * lda) columns.template operator()<2>(c, u);
  if (j < ncols) columns.template operator()<1>(c, u);
}

// Trailing matrix below and right of the panel k0..k0+3: the four rank-one
// updates of the panel's steps, in their order.
template <class V>
void update_trailing(int n, double* a, Index lda, int k0) {
  constexpr int w = V::width;
  const int r0 = k0 + 4;
  const Index m = n - r0;
  const int ncols = n - r0;
  double* c = a + r0 + r0 * lda;
  const double* l = a + r0 + k0 * lda;
  const double* u = a + k0 + r0 * lda;
  const auto all = V::first(w);
  Index i = 0;
  for (; i + 2 * w <= m; i += 2 * w) update_rows<V, 2, false>(ncols, c + i, l + i, u, lda, all);
  if (i + w <= m) {
    update_rows<V, 1, false>(ncols, c + i, l + i, u, lda, all);
    i += w;
  }
  if (i < m) update_rows<V, 1, true>(ncols, c + i, l + i, u, lda, V::first(m - i));
}

template <class V>
int factor_lanes(int n, double* a, Index lda, int* ipvt) {
  for (int k0 = 0; k0 < n; k0 += 4) {
    const int kend = std::min(k0 + 4, n);
    // The panel: columns k0..kend-1 below row k0, step by step.
    for (int k = k0; k < kend; ++k) {
      double* ck = a + k * lda;
      const int l = pivot_row<V>(n, ck, k);
      const double pivot = ck[l];
      if (std::abs(pivot) <= 0.0) return k + 1;
      ipvt[k] = l + 1;
      if (l != k) swap_rows(n, a, lda, k, k, l);
      divide<V>(n - k - 1, pivot, ck + k + 1);
      for (int j = k + 1; j < kend; ++j) axpy_neg<V>(n - k - 1, a[k + j * lda], ck + k + 1, a + k + 1 + j * lda);
    }
    if (k0 + 4 < n) {
      solve_panel_rows(n, a, lda, k0);
      update_trailing<V>(n, a, lda, k0);
    }
  }
  return 0;
}

template <class V, bool Masked>
inline void subtract_columns_at(Index i, typename V::Mask mask, const double* const col[4],
                                const typename V::Vec x[4], double* b) {
  auto v = load<V, Masked>(b + i, mask);
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) v = V::fnmadd(load<V, Masked>(col[q] + i, mask), x[q], v);
  store<V, Masked>(b + i, mask, v);
}

// b[i] -= col[0][i]*x[0], then col[1][i]*x[1], ..., col[3][i]*x[3], for lo <= i < hi.
template <class V>
inline void subtract_columns(Index lo, Index hi, const double* const col[4], const double xs[4], double* b) {
  constexpr int w = V::width;
  const typename V::Vec x[4] = {V::set1(xs[0]), V::set1(xs[1]), V::set1(xs[2]), V::set1(xs[3])};
  Index i = lo;
  for (; i + w <= hi; i += w) subtract_columns_at<V, false>(i, V::first(w), col, x, b);
  if (i < hi) subtract_columns_at<V, true>(i, V::first(hi - i), col, x, b);
}

template <class V>
void solve_lanes(int n, const double* a, Index lda, const int* ipvt, double* b) {
  // L y = P b, a group of four columns at a time.
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    apply_interchanges(k, k + 4, ipvt, b);
    const double* c[4] = {a + k * lda, a + (k + 1) * lda, a + (k + 2) * lda, a + (k + 3) * lda};
    double* y = b + k;
    y[1] = std::fma(-c[0][k + 1], y[0], y[1]);
    y[2] = std::fma(-c[1][k + 2], y[1], std::fma(-c[0][k + 2], y[0], y[2]));
    y[3] = std::fma(-c[2][k + 3], y[2], std::fma(-c[1][k + 3], y[1], std::fma(-c[0][k + 3], y[0], y[3])));
    subtract_columns<V>(k + 4, n, c, y, b);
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
    subtract_columns<V>(0, k4, c, xs, b);
  }
  for (int col = hi - 1; col >= 0; --col) {
    b[col] /= a[col + col * lda];
    for (int i = 0; i < col; ++i) b[i] = std::fma(-a[i + col * lda], b[col], b[i]);
  }
}

// The builds: each inlines its template and the operations of its width.

[[gnu::flatten, gnu::target("avx2,fma")]] int factor_avx2(int n, double* a, Index lda, int* ipvt) {
  return factor_lanes<Avx2Lanes>(n, a, lda, ipvt);
}

[[gnu::flatten, gnu::target("avx2,fma")]] void solve_avx2(int n, const double* a, Index lda, const int* ipvt,
                                                          double* b) {
  solve_lanes<Avx2Lanes>(n, a, lda, ipvt, b);
}

[[gnu::flatten, gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] int factor_avx512(int n, double* a, Index lda,
                                                                                      int* ipvt) {
  return factor_lanes<Avx512Lanes>(n, a, lda, ipvt);
}

[[gnu::flatten, gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] void solve_avx512(int n, const double* a,
                                                                                      Index lda, const int* ipvt,
                                                                                      double* b) {
  solve_lanes<Avx512Lanes>(n, a, lda, ipvt, b);
}

// The build a call takes.
VectorBuild build_for(Kernel kernel) {
  const VectorBuild widest = vector_build();
  switch (kernel) {
    case Kernel::baseline:
      return VectorBuild::baseline;
    case Kernel::avx2_fma:
      return std::min(widest, VectorBuild::avx2);
    case Kernel::avx512:
    case Kernel::automatic:
      break;
  }
  return widest;
}

}  // namespace

bool avx2_fma_available() { return vector_build() >= VectorBuild::avx2; }

bool avx512_available() { return vector_build() >= VectorBuild::avx512; }

int factor(int n, double* a, int lda, int* ipvt, Kernel kernel) {
  if (n < 1) return 0;
  switch (build_for(kernel)) {
    case VectorBuild::avx512:
      return factor_avx512(n, a, lda, ipvt);
    case VectorBuild::avx2:
      return factor_avx2(n, a, lda, ipvt);
    case VectorBuild::baseline:
      break;
  }
  return factor_base(n, a, lda, ipvt);
}

void solve(int n, const double* a, int lda, const int* ipvt, double* b, Kernel kernel) {
  if (n < 1) return;
  switch (build_for(kernel)) {
    case VectorBuild::avx512:
      solve_avx512(n, a, lda, ipvt, b);
      return;
    case VectorBuild::avx2:
      solve_avx2(n, a, lda, ipvt, b);
      return;
    case VectorBuild::baseline:
      break;
  }
  solve_base(n, a, lda, ipvt, b);
}

}  // namespace diviva::dense_lu
