// AVX2/FMA kernels of the dense LU (see dense_avx2.h).

#include "diviva/linalg/dense_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "diviva/util/cpu.h"

namespace diviva::detail {

namespace {

// Orders up to which dgesl's back substitution keeps the multipliers on
// the stack (larger systems take the column-by-column form).
constexpr int kMaxBlockedOrder = 512;

// Lane masks of the last 1..3 elements of a column (index 4 - r for r elements).
constexpr long long kTailMask[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

// y[i] += t x[i] for i < m, product and sum each rounded as in the plain
// loop (so the factors are those of the plain elimination, bit for bit).
// The last m mod 4 elements with masked loads and stores.
__attribute__((target("avx2"))) inline void axpy(int m, double t, const double* x, double* y) {
  const __m256d vt = _mm256_set1_pd(t);
  int i = 0;
  for (; i + 8 <= m; i += 8) {
    const __m256d y0 = _mm256_add_pd(_mm256_loadu_pd(y + i), _mm256_mul_pd(vt, _mm256_loadu_pd(x + i)));
    const __m256d y1 = _mm256_add_pd(_mm256_loadu_pd(y + i + 4), _mm256_mul_pd(vt, _mm256_loadu_pd(x + i + 4)));
    _mm256_storeu_pd(y + i, y0);
    _mm256_storeu_pd(y + i + 4, y1);
  }
  if (i + 4 <= m) {
    _mm256_storeu_pd(y + i, _mm256_add_pd(_mm256_loadu_pd(y + i), _mm256_mul_pd(vt, _mm256_loadu_pd(x + i))));
    i += 4;
  }
  if (i < m) {
    const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask + 4 - (m - i)));
    const __m256d yv = _mm256_add_pd(_mm256_maskload_pd(y + i, mask), _mm256_mul_pd(vt, _mm256_maskload_pd(x + i, mask)));
    _mm256_maskstore_pd(y + i, mask, yv);
  }
}

// y[i] *= t for i < m.
__attribute__((target("avx2"))) inline void scale(int m, double t, double* y) {
  const __m256d vt = _mm256_set1_pd(t);
  int i = 0;
  for (; i + 4 <= m; i += 4) _mm256_storeu_pd(y + i, _mm256_mul_pd(vt, _mm256_loadu_pd(y + i)));
  if (i < m) {
    const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kTailMask + 4 - (m - i)));
    _mm256_maskstore_pd(y + i, mask, _mm256_mul_pd(vt, _mm256_maskload_pd(y + i, mask)));
  }
}

// 0-based index of the first element of largest magnitude of x[0..m), m >= 1
// (as idamax: a NaN is never larger; a NaN in front wins).
__attribute__((target("avx2"))) inline int first_largest(int m, const double* x) {
  double big = std::abs(x[0]);
  if (std::isnan(big)) return 0;
  const __m256d sign = _mm256_set1_pd(-0.0);
  int i = 1;
  if (m >= 5) {
    __m256d vb = _mm256_set1_pd(big);
    for (; i + 4 <= m; i += 4) vb = _mm256_max_pd(_mm256_andnot_pd(sign, _mm256_loadu_pd(x + i)), vb);
    const __m128d h = _mm_max_pd(_mm256_castpd256_pd128(vb), _mm256_extractf128_pd(vb, 1));
    big = std::max(_mm_cvtsd_f64(h), _mm_cvtsd_f64(_mm_unpackhi_pd(h, h)));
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

}  // namespace

bool dense_avx2_available() {
  return vector_build() >= VectorBuild::avx2;
}

__attribute__((target("avx2"))) void dgefa_avx2(double* a, int lda, int n, int* ipvt, int& info) {
  const auto ld = static_cast<std::ptrdiff_t>(lda);
  auto col = [a, ld](int j) { return a + (j - 1) * ld - 1; };  // col(j)[i] = A(i, j)
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    double* ak = col(k);
    const int l = first_largest(n - k + 1, ak + k) + k;
    ipvt[k - 1] = l;
    if (ak[l] == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(ak[l], ak[k]);
    scale(n - k, -1.0 / ak[k], ak + k + 1);
    for (int j = k + 1; j <= n; ++j) {
      double* aj = col(j);
      const double t = aj[l];
      if (l != k) {
        aj[l] = aj[k];
        aj[k] = t;
      }
      if (t != 0.0) axpy(n - k, t, ak + k + 1, aj + k + 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (col(n)[n] == 0.0) info = n;
  }
}

__attribute__((target("avx2"))) void dgesl_avx2(const double* a, int lda, int n, const int* ipvt, double* b) {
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
    if (t != 0.0) axpy(n - k, t, col(k) + k + 1, x + k + 1);
  }
  // U x = y, eight rows at a time from the bottom: a block's rows take the
  // updates of the columns behind it in a register (column after column,
  // from the last), then its own triangle.  Each element sees the same
  // operations in the same order as in the column-by-column form, and a
  // column whose multiplier is zero is left out as there.
  double tk[kMaxBlockedOrder + 1];
  if (n > kMaxBlockedOrder) {
    for (int k = n; k >= 1; --k) {
      x[k] /= col(k)[k];
      const double t = -x[k];
      if (t != 0.0) axpy(k - 1, t, col(k) + 1, x + 1);
    }
    return;
  }
  for (int i1 = n; i1 >= 1;) {
    // Eight rows (two vectors), four, or the last one to three.
    const int rows = i1 >= 8 ? 8 : (i1 >= 4 ? 4 : i1);
    const int i0 = i1 - rows + 1;
    double acc[8];
    if (rows == 8) {
      __m256d v0 = _mm256_loadu_pd(x + i0), v1 = _mm256_loadu_pd(x + i0 + 4);
      for (int k = n; k > i1; --k) {
        if (tk[k] == 0.0) continue;
        const __m256d t = _mm256_set1_pd(tk[k]);
        const double* c = col(k) + i0;
        v0 = _mm256_add_pd(v0, _mm256_mul_pd(t, _mm256_loadu_pd(c)));
        v1 = _mm256_add_pd(v1, _mm256_mul_pd(t, _mm256_loadu_pd(c + 4)));
      }
      _mm256_storeu_pd(acc, v0);
      _mm256_storeu_pd(acc + 4, v1);
    } else if (rows == 4) {
      __m256d v = _mm256_loadu_pd(x + i0);
      for (int k = n; k > i1; --k) {
        if (tk[k] != 0.0) v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_set1_pd(tk[k]), _mm256_loadu_pd(col(k) + i0)));
      }
      _mm256_storeu_pd(acc, v);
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

// Band storage: ABD(i, j) = abd[(i - 1) + (j - 1) lda] holds A(i + j - m, j)
// with m = ml + mu + 1 the row of the diagonal.
__attribute__((target("avx2"))) void dgbfa_avx2(double* abd, int lda, int n, int ml, int mu, int* ipvt, int& info) {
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
    int l = first_largest(lm + 1, ak + m) + m;
    ipvt[k - 1] = l + k - m;
    if (ak[l] == 0.0) {
      info = k;
      continue;
    }
    if (l != m) std::swap(ak[l], ak[m]);
    scale(lm, -1.0 / ak[m], ak + m + 1);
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
      if (t != 0.0) axpy(lm, t, ak + m + 1, aj + mm + 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (col(n)[m] == 0.0) info = n;
  }
}

__attribute__((target("avx2"))) void dgbsl_avx2(const double* abd, int lda, int n, int ml, int mu, const int* ipvt,
                                                double* b, const int* nl, const int* nu) {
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
      if (t != 0.0) axpy(lm, t, col(k) + m + 1, x + k + 1);
    }
  }
  // U x = y
  for (int k = n; k >= 1; --k) {
    x[k] /= col(k)[m];
    int lm = std::min(k, m) - 1;
    const double t = -x[k];
    if (nu != nullptr && std::isfinite(t)) lm = nu[k - 1];
    if (t != 0.0) axpy(lm, t, col(k) + m - lm, x + k - lm);
  }
}

}  // namespace diviva::detail
