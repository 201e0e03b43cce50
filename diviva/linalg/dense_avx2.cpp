// AVX2/FMA and AVX-512 kernels of the dense LU (see dense_avx2.h).

#include "diviva/linalg/dense_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "diviva/linalg/simd_lanes.h"
#include "diviva/util/cpu.h"

namespace diviva::detail {

namespace {

// Orders up to which dgesl's back substitution keeps the multipliers on
// the stack (larger systems take the column-by-column form).
constexpr int kMaxBlockedOrder = 512;

// Lane masks of the last 1..3 elements of a column (index 4 - r for r elements).
constexpr long long kTailMask[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

// Rows i in [lo, hi) of the row scratch R (W doubles per row, row 1 first,
// NV vectors of four right-hand sides from column 0): row(i) += t * ak[i] as
// dgesl's axpy (product and sum rounded each), only in the lanes where t != 0
// (KEEP marks the lanes of real right-hand sides whose t is zero).
template <int NV>
__attribute__((target("avx2"))) inline void update_rows(int lo, int hi, const __m256d* t, const __m256d* keep,
                                                        bool any_keep, const double* ak, double* r,
                                                        std::ptrdiff_t w) {
  if (!any_keep) {
    for (int i = lo; i < hi; ++i) {
      const __m256d b = _mm256_broadcast_sd(ak + i);
      double* p = r + (i - 1) * w;
      for (int v = 0; v < NV; ++v)
        _mm256_storeu_pd(p + 4 * v, _mm256_add_pd(_mm256_loadu_pd(p + 4 * v), _mm256_mul_pd(t[v], b)));
    }
    return;
  }
  for (int i = lo; i < hi; ++i) {
    const __m256d b = _mm256_broadcast_sd(ak + i);
    double* p = r + (i - 1) * w;
    for (int v = 0; v < NV; ++v) {
      const __m256d old = _mm256_loadu_pd(p + 4 * v);
      _mm256_storeu_pd(p + 4 * v, _mm256_blendv_pd(_mm256_add_pd(old, _mm256_mul_pd(t[v], b)), old, keep[v]));
    }
  }
}

// The lanes of real right-hand sides (NREAL of the 4 NV lanes from lane 0)
// whose value in T is zero; returns whether there is any.
template <int NV>
__attribute__((target("avx2"))) inline bool zero_lanes(const __m256d* t, int nreal, __m256d* keep) {
  int any = 0;
  for (int v = 0; v < NV; ++v) {
    const int real = std::clamp(nreal - 4 * v, 0, 4);
    const __m256d valid = _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask + 4 - real)));
    keep[v] = _mm256_and_pd(_mm256_cmp_pd(t[v], _mm256_setzero_pd(), _CMP_EQ_OQ), valid);
    any |= _mm256_movemask_pd(keep[v]);
  }
  return any != 0;
}

// dgesl on the row scratch: NV vectors of right-hand sides, NREAL of them real.
template <int NV>
__attribute__((target("avx2"))) void solve_rows(const double* a, std::ptrdiff_t ld, int n, const int* ipvt, double* r,
                                                std::ptrdiff_t w, int nreal) {
  auto row = [r, w](int i) { return r + (i - 1) * w; };
  __m256d t[NV], keep[NV];
  // L y = b
  for (int k = 1; k <= n - 1; ++k) {
    const int l = ipvt[k - 1];
    double* rk = row(k);
    double* rl = row(l);
    for (int v = 0; v < NV; ++v) t[v] = _mm256_loadu_pd(rl + 4 * v);
    if (l != k)
      for (int v = 0; v < NV; ++v) {
        _mm256_storeu_pd(rl + 4 * v, _mm256_loadu_pd(rk + 4 * v));
        _mm256_storeu_pd(rk + 4 * v, t[v]);
      }
    const bool any = zero_lanes<NV>(t, nreal, keep);
    update_rows<NV>(k + 1, n + 1, t, keep, any, a + (k - 1) * ld - 1, r, w);
  }
  // U x = y
  const __m256d sign = _mm256_set1_pd(-0.0);
  for (int k = n; k >= 1; --k) {
    double* rk = row(k);
    const __m256d d = _mm256_set1_pd(a[(k - 1) + (k - 1) * ld]);
    for (int v = 0; v < NV; ++v) {
      const __m256d x = _mm256_div_pd(_mm256_loadu_pd(rk + 4 * v), d);
      _mm256_storeu_pd(rk + 4 * v, x);
      t[v] = _mm256_xor_pd(x, sign);
    }
    const bool any = zero_lanes<NV>(t, nreal, keep);
    update_rows<NV>(1, k, t, keep, any, a + (k - 1) * ld - 1, r, w);
  }
}

// The kernels of dense_lanes.inc, once for each register width, each with
// the target of its width.
#define LANE_KERNELS "diviva/linalg/dense_lanes.inc"
#include "diviva/linalg/lane_builds.inc"

}  // namespace

bool dense_avx2_available() { return vector_build() >= VectorBuild::avx2; }

bool dense_avx512_available() { return vector_build() >= VectorBuild::avx512; }

// The right-hand sides go row by row into a scratch of rows padded to whole
// vectors (the columns of one row side by side), are solved there and go
// back.  Where dgesl skips an update because its multiplier is zero, the
// lanes of those columns keep their values.
__attribute__((target("avx2"))) void dgesl_many_avx2(const double* a, int lda, int n, const int* ipvt, double* b,
                                                     int ldb, int nrhs) {
  if (n < 1 || nrhs < 1) return;
  const auto ld = static_cast<std::ptrdiff_t>(lda);
  const auto ldbb = static_cast<std::ptrdiff_t>(ldb);
  const int nv = (nrhs + 3) / 4;    // vectors per row
  const std::ptrdiff_t w = 4 * nv;  // doubles per row
  thread_local std::vector<double> scratch;
  if (scratch.size() < static_cast<std::size_t>(w * n)) scratch.resize(static_cast<std::size_t>(w * n));
  double* r = scratch.data();
  for (int i = 0; i < n; ++i) {
    double* ri = r + i * w;
    _mm256_storeu_pd(ri + w - 4, _mm256_setzero_pd());  // the lanes behind the last right-hand side
    for (int j = 0; j < nrhs; ++j) ri[j] = b[i + j * ldbb];
  }
  // Up to four vectors of right-hand sides at a time.
  for (int v0 = 0; v0 < nv; v0 += 4) {
    const int nreal = std::min(nrhs - 4 * v0, 16);
    double* rc = r + 4 * v0;
    switch (std::min(nv - v0, 4)) {
      case 1: solve_rows<1>(a, ld, n, ipvt, rc, w, nreal); break;
      case 2: solve_rows<2>(a, ld, n, ipvt, rc, w, nreal); break;
      case 3: solve_rows<3>(a, ld, n, ipvt, rc, w, nreal); break;
      default: solve_rows<4>(a, ld, n, ipvt, rc, w, nreal); break;
    }
  }
  for (int i = 0; i < n; ++i) {
    const double* ri = r + i * w;
    for (int j = 0; j < nrhs; ++j) b[i + j * ldbb] = ri[j];
  }
}

// The builds.
// dgefa has no AVX-512 build: at the engine's orders (54) it ran some 5-10 %
// slower with eight lanes than with four (the short column updates of its
// last steps), so the AVX2 build serves there too.

__attribute__((target("avx2,fma"))) void dgefa_avx2(double* a, int lda, int n, int* ipvt, int& info) {
  lanes4::dgefa_lanes<Avx2Lanes>(a, lda, n, ipvt, info);
}

__attribute__((target("avx2,fma"))) void dgesl_avx2(const double* a, int lda, int n, const int* ipvt,
                                                          double* b) {
  lanes4::dgesl_lanes<Avx2Lanes>(a, lda, n, ipvt, b);
}

__attribute__((target("avx2,fma"))) void dgbfa_avx2(double* abd, int lda, int n, int ml, int mu, int* ipvt,
                                                          int& info) {
  lanes4::dgbfa_lanes<Avx2Lanes>(abd, lda, n, ml, mu, ipvt, info);
}

__attribute__((target("avx2,fma"))) void dgbsl_avx2(const double* abd, int lda, int n, int ml, int mu,
                                                          const int* ipvt, double* b, const int* nl, const int* nu) {
  lanes4::dgbsl_lanes<Avx2Lanes>(abd, lda, n, ml, mu, ipvt, b, nl, nu);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void dgesl_avx512(const double* a, int lda, int n,
                                                                                      const int* ipvt, double* b) {
  lanes8::dgesl_lanes<Avx512Lanes>(a, lda, n, ipvt, b);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void dgbfa_avx512(double* abd, int lda, int n,
                                                                                      int ml, int mu, int* ipvt,
                                                                                      int& info) {
  lanes8::dgbfa_lanes<Avx512Lanes>(abd, lda, n, ml, mu, ipvt, info);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void dgbsl_avx512(const double* abd, int lda, int n,
                                                                                      int ml, int mu, const int* ipvt,
                                                                                      double* b, const int* nl,
                                                                                      const int* nu) {
  lanes8::dgbsl_lanes<Avx512Lanes>(abd, lda, n, ml, mu, ipvt, b, nl, nu);
}

}  // namespace diviva::detail
