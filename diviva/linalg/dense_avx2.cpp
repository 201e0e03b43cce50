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

#pragma GCC diagnostic ignored "-Wpsabi"  // see simd_lanes.h

namespace diviva::detail {

namespace {

// Orders up to which dgesl's back substitution keeps the multipliers on
// the stack (larger systems take the column-by-column form).
constexpr int kMaxBlockedOrder = 512;

// y[i] += t x[i] for i < m, product and sum each rounded as in the plain
// loop (so the factors are those of the plain elimination, bit for bit).
// The last m mod W elements with masked loads and stores.
template <class V>
inline void axpy(int m, double t, const double* x, double* y) {
  constexpr int w = V::width;
  const auto vt = V::set1(t);
  int i = 0;
  for (; i + 2 * w <= m; i += 2 * w) {
    const auto y0 = V::add(V::load(y + i), V::mul(vt, V::load(x + i)));
    const auto y1 = V::add(V::load(y + i + w), V::mul(vt, V::load(x + i + w)));
    V::store(y + i, y0);
    V::store(y + i + w, y1);
  }
  if (i + w <= m) {
    V::store(y + i, V::add(V::load(y + i), V::mul(vt, V::load(x + i))));
    i += w;
  }
  if (i < m) {
    const auto mask = V::first(m - i);
    V::store(y + i, mask, V::add(V::load(y + i, mask), V::mul(vt, V::load(x + i, mask))));
  }
}

// y[i] *= t for i < m.
template <class V>
inline void scale(int m, double t, double* y) {
  constexpr int w = V::width;
  const auto vt = V::set1(t);
  int i = 0;
  for (; i + w <= m; i += w) V::store(y + i, V::mul(vt, V::load(y + i)));
  if (i < m) {
    const auto mask = V::first(m - i);
    V::store(y + i, mask, V::mul(vt, V::load(y + i, mask)));
  }
}

// 0-based index of the first element of largest magnitude of x[0..m), m >= 1
// (as idamax: a NaN is never larger; a NaN in front wins).  The largest
// magnitude is exact, whichever lanes compare it.
template <class V>
inline int first_largest(int m, const double* x) {
  constexpr int w = V::width;
  double big = std::abs(x[0]);
  if (std::isnan(big)) return 0;
  int i = 1;
  if (m > w) {
    auto vb = V::set1(big);
    for (; i + w <= m; i += w) vb = V::max(V::abs(V::load(x + i)), vb);
    big = V::reduce_max(vb);
  }
  for (; i < m; ++i) {
    const double v = std::abs(x[i]);
    if (v > big) big = v;
  }
  for (int j = 0; j < m; ++j) {
    if (std::abs(x[j]) == big) return j;
  }
  return 0;
}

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

template <class V>
inline void dgefa_lanes(double* a, int lda, int n, int* ipvt, int& info) {
  const auto ld = static_cast<std::ptrdiff_t>(lda);
  auto col = [a, ld](int j) { return a + (j - 1) * ld - 1; };  // col(j)[i] = A(i, j)
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    double* ak = col(k);
    const int l = first_largest<V>(n - k + 1, ak + k) + k;
    ipvt[k - 1] = l;
    if (ak[l] == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(ak[l], ak[k]);
    scale<V>(n - k, -1.0 / ak[k], ak + k + 1);
    for (int j = k + 1; j <= n; ++j) {
      double* aj = col(j);
      const double t = aj[l];
      if (l != k) {
        aj[l] = aj[k];
        aj[k] = t;
      }
      if (t != 0.0) axpy<V>(n - k, t, ak + k + 1, aj + k + 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (col(n)[n] == 0.0) info = n;
  }
}

template <class V>
inline void dgesl_lanes(const double* a, int lda, int n, const int* ipvt, double* b) {
  constexpr int w = V::width;
  const auto ld = static_cast<std::ptrdiff_t>(lda);
  auto col = [a, ld](int j) { return a + (j - 1) * ld - 1; };
  double* x = b - 1;  // x[i] = B(i)
  // L y = b
  for (int k = 1; k <= n - 1; ++k) {
    const int l = ipvt[k - 1];
    const double t = x[l];
    if (l != k) {
      x[l] = x[k];
      x[k] = t;
    }
    if (t != 0.0) axpy<V>(n - k, t, col(k) + k + 1, x + k + 1);
  }
  // U x = y, 2W rows at a time from the bottom: a block's rows take the
  // updates of the columns behind it in registers (column after column,
  // from the last), then its own triangle.  Each element sees the same
  // operations in the same order as in the column-by-column form, and a
  // column whose multiplier is zero is left out as there.
  double tk[kMaxBlockedOrder + 1];
  if (n > kMaxBlockedOrder) {
    for (int k = n; k >= 1; --k) {
      x[k] /= col(k)[k];
      const double t = -x[k];
      if (t != 0.0) axpy<V>(k - 1, t, col(k) + 1, x + 1);
    }
    return;
  }
  for (int i1 = n; i1 >= 1;) {
    // Two vectors of rows, one, or the last rows (a masked vector with
    // eight lanes, one at a time with four).
    const int rows = i1 >= 2 * w ? 2 * w : (i1 >= w ? w : i1);
    const int i0 = i1 - rows + 1;
    double acc[2 * w];
    if (rows == 2 * w) {
      auto v0 = V::load(x + i0), v1 = V::load(x + i0 + w);
      for (int k = n; k > i1; --k) {
        if (tk[k] == 0.0) continue;
        const auto t = V::set1(tk[k]);
        const double* c = col(k) + i0;
        v0 = V::add(v0, V::mul(t, V::load(c)));
        v1 = V::add(v1, V::mul(t, V::load(c + w)));
      }
      V::store(acc, v0);
      V::store(acc + w, v1);
    } else if (rows == w) {
      auto v = V::load(x + i0);
      for (int k = n; k > i1; --k) {
        if (tk[k] != 0.0) v = V::add(v, V::mul(V::set1(tk[k]), V::load(col(k) + i0)));
      }
      V::store(acc, v);
    } else if constexpr (w == 8) {
      const auto mask = V::first(rows);
      auto v = V::load(x + i0, mask);
      for (int k = n; k > i1; --k) {
        if (tk[k] != 0.0) v = V::add(v, V::mul(V::set1(tk[k]), V::load(col(k) + i0, mask)));
      }
      V::store(acc, mask, v);
    } else {
      for (int i = i0; i <= i1; ++i) {
        double v = x[i];
        for (int k = n; k > i1; --k) {
          if (tk[k] != 0.0) v = v + tk[k] * col(k)[i];
        }
        acc[i - i0] = v;
      }
    }
    for (int k = i1; k >= i0; --k) {
      const double xk = acc[k - i0] / col(k)[k];
      x[k] = xk;
      tk[k] = -xk;
      if (tk[k] != 0.0) {
        for (int i = i0; i < k; ++i) acc[i - i0] = acc[i - i0] + tk[k] * col(k)[i];
      }
    }
    i1 = i0 - 1;
  }
}

// Band storage: ABD(i, j) = abd[(i - 1) + (j - 1) lda] holds A(i + j - m, j)
// with m = ml + mu + 1 the row of the diagonal.
template <class V>
inline void dgbfa_lanes(double* abd, int lda, int n, int ml, int mu, int* ipvt, int& info) {
  const auto ld = static_cast<std::ptrdiff_t>(lda);
  auto col = [abd, ld](int j) { return abd + (j - 1) * ld - 1; };  // col(j)[i] = ABD(i, j)
  const int m = ml + mu + 1;
  info = 0;
  // Zero the fill-in space of the first columns.
  const int j0 = mu + 2;
  const int j1 = std::min(n, m) - 1;
  for (int jz = j0; jz <= j1; ++jz) {
    for (int i = m + 1 - jz; i <= ml; ++i) col(jz)[i] = 0.0;
  }
  int jz = j1;
  int ju = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // Zero the next fill-in column.
    ++jz;
    if (jz <= n) {
      for (int i = 1; i <= ml; ++i) col(jz)[i] = 0.0;
    }
    double* ak = col(k);
    const int lm = std::min(ml, n - k);
    int l = first_largest<V>(lm + 1, ak + m) + m;
    ipvt[k - 1] = l + k - m;
    if (ak[l] == 0.0) {
      info = k;
      continue;
    }
    if (l != m) std::swap(ak[l], ak[m]);
    scale<V>(lm, -1.0 / ak[m], ak + m + 1);
    ju = std::min(std::max(ju, mu + ipvt[k - 1]), n);
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      --l;
      --mm;
      double* aj = col(j);
      const double t = aj[l];
      if (l != mm) {
        aj[l] = aj[mm];
        aj[mm] = t;
      }
      if (t != 0.0) axpy<V>(lm, t, ak + m + 1, aj + mm + 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (col(n)[m] == 0.0) info = n;
  }
}

template <class V>
inline void dgbsl_lanes(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* b, const int* nl,
                        const int* nu) {
  const auto ld = static_cast<std::ptrdiff_t>(lda);
  auto col = [abd, ld](int j) { return abd + (j - 1) * ld - 1; };
  double* x = b - 1;  // x[i] = B(i)
  const int m = mu + ml + 1;
  // L y = b
  if (ml != 0) {
    for (int k = 1; k <= n - 1; ++k) {
      int lm = std::min(ml, n - k);
      const int l = ipvt[k - 1];
      const double t = x[l];
      if (l != k) {
        x[l] = x[k];
        x[k] = t;
      }
      if (nl != nullptr && std::isfinite(t)) lm = nl[k - 1];
      if (t != 0.0) axpy<V>(lm, t, col(k) + m + 1, x + k + 1);
    }
  }
  // U x = y
  for (int k = n; k >= 1; --k) {
    x[k] /= col(k)[m];
    int lm = std::min(k, m) - 1;
    const double t = -x[k];
    if (nu != nullptr && std::isfinite(t)) lm = nu[k - 1];
    if (t != 0.0) axpy<V>(lm, t, col(k) + m - lm, x + k - lm);
  }
}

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

// The builds: each inlines its template and the operations of its width.
// dgefa has no AVX-512 build: at the engine's orders (54) it ran some 5-10 %
// slower with eight lanes than with four (the short column updates of its
// last steps), so the AVX2 build serves there too.

[[gnu::flatten, gnu::target("avx2,fma")]] void dgefa_avx2(double* a, int lda, int n, int* ipvt, int& info) {
  dgefa_lanes<Avx2Lanes>(a, lda, n, ipvt, info);
}

[[gnu::flatten, gnu::target("avx2,fma")]] void dgesl_avx2(const double* a, int lda, int n, const int* ipvt,
                                                          double* b) {
  dgesl_lanes<Avx2Lanes>(a, lda, n, ipvt, b);
}

[[gnu::flatten, gnu::target("avx2,fma")]] void dgbfa_avx2(double* abd, int lda, int n, int ml, int mu, int* ipvt,
                                                          int& info) {
  dgbfa_lanes<Avx2Lanes>(abd, lda, n, ml, mu, ipvt, info);
}

[[gnu::flatten, gnu::target("avx2,fma")]] void dgbsl_avx2(const double* abd, int lda, int n, int ml, int mu,
                                                          const int* ipvt, double* b, const int* nl, const int* nu) {
  dgbsl_lanes<Avx2Lanes>(abd, lda, n, ml, mu, ipvt, b, nl, nu);
}

[[gnu::flatten, gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] void dgesl_avx512(const double* a, int lda, int n,
                                                                                      const int* ipvt, double* b) {
  dgesl_lanes<Avx512Lanes>(a, lda, n, ipvt, b);
}

[[gnu::flatten, gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] void dgbfa_avx512(double* abd, int lda, int n,
                                                                                      int ml, int mu, int* ipvt,
                                                                                      int& info) {
  dgbfa_lanes<Avx512Lanes>(abd, lda, n, ml, mu, ipvt, info);
}

[[gnu::flatten, gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] void dgbsl_avx512(const double* abd, int lda, int n,
                                                                                      int ml, int mu, const int* ipvt,
                                                                                      double* b, const int* nl,
                                                                                      const int* nu) {
  dgbsl_lanes<Avx512Lanes>(abd, lda, n, ml, mu, ipvt, b, nl, nu);
}

}  // namespace diviva::detail
