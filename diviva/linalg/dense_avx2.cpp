// AVX2/FMA kernels of the dense LU (see dense_avx2.h).

#include "diviva/linalg/dense_avx2.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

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

}  // namespace

bool dense_avx2_available() {
  return cpu_has_avx2();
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
