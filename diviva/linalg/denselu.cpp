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

// The kernels of denselu_lanes.inc, once for each register width, each with
// the target of its width.
#define LANE_KERNELS "diviva/linalg/denselu_lanes.inc"
#include "diviva/linalg/lane_builds.inc"

// The builds.

__attribute__((target("avx2,fma"))) int factor_avx2(int n, double* a, Index lda, int* ipvt) {
  return lanes4::factor_lanes<Avx2Lanes>(n, a, lda, ipvt);
}

__attribute__((target("avx2,fma"))) void solve_avx2(int n, const double* a, Index lda, const int* ipvt,
                                                          double* b) {
  lanes4::solve_lanes<Avx2Lanes>(n, a, lda, ipvt, b);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) int factor_avx512(int n, double* a, Index lda,
                                                                                      int* ipvt) {
  return lanes8::factor_lanes<Avx512Lanes>(n, a, lda, ipvt);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void solve_avx512(int n, const double* a,
                                                                                      Index lda, const int* ipvt,
                                                                                      double* b) {
  lanes8::solve_lanes<Avx512Lanes>(n, a, lda, ipvt, b);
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
