// Small vector, matrix and character utilities.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "diviva/util/blas.h"
#include "diviva/util/util.h"

namespace diviva {

namespace {

// 0-based offset of the first element of a strided vector (BLAS convention).
std::ptrdiff_t first_index(int n, int inc) { return inc < 0 ? static_cast<std::ptrdiff_t>(1 - n) * inc : 0; }

// Calls f(kx, ky) with the 0-based offsets of the n element pairs of two strided vectors.
template <class F>
void for_pairs(int n, int incx, int incy, F f) {
  // A negative increment starts at the far end, so the caller's pointer is always to the element
  // lowest in memory. With n = 4 and inc = -2 the start is (1 - 4) * -2 = 6, and the walk visits
  // offsets 6, 4, 2, 0.
  std::ptrdiff_t kx = first_index(n, incx);
  std::ptrdiff_t ky = first_index(n, incy);
  for (int i = 0; i < n; ++i) {
    f(kx, ky);
    kx += incx;
    ky += incy;
  }
}

template <class F>
void for_each_strided(int n, int inc, F f) {
  std::ptrdiff_t k = first_index(n, inc);
  for (int i = 0; i < n; ++i) {
    f(k);
    k += inc;
  }
}

}  // namespace

void sdcopy(int n, const float* sx, int incx, double* dy, int incy) {
  if (n <= 0) return;
  for_pairs(n, incx, incy, [&](std::ptrdiff_t kx, std::ptrdiff_t ky) { dy[ky] = static_cast<double>(sx[kx]); });
}

// Each value is rounded to float on the way, so copying out with dscopy and back with sdcopy does
// not restore the lower digits.
void dscopy(int n, const double* dx, int incx, float* sy, int incy) {
  if (n <= 0) return;
  for_pairs(n, incx, incy, [&](std::ptrdiff_t kx, std::ptrdiff_t ky) { sy[ky] = static_cast<float>(dx[kx]); });
}

void scavec(int n, double s, double* x, int incx) {
  if (n <= 0) return;
  for_each_strided(n, incx, [&](std::ptrdiff_t k) { x[k] = s; });
}

void iinive(int n, int i, int* ix, int incx) {
  if (n <= 0) return;
  for_each_strided(n, incx, [&](std::ptrdiff_t k) { ix[k] = i; });
}

// Halves u until adding it to 1 no longer changes the sum, then returns the previous u. In IEEE
// double, 1 + 2^-53 is a tie that rounds back to 1, so the result is 2^-52. The volatile variables
// force each sum to be stored as a double; a sum kept in a wider register would end the loop later
// and give a smaller result.
double dround() {
  volatile double u = 1.0;
  volatile double sum = 2.0;
  while (sum != 1.0) {
    u = u * 0.5;
    sum = 1.0 + u;
  }
  return 2.0 * u;
}

// The same search in single precision: the loop stops at 2^-24 and the result is 2^-23.
float sround() {
  volatile float u = 1.0f;
  volatile float sum = 2.0f;
  while (sum != 1.0f) {
    u = u * 0.5f;
    sum = 1.0f + u;
  }
  return 2.0f * u;
}

// Returns a position counted from 1 in steps of the increment, or 0 for an empty vector. Signed
// values are compared, not magnitudes, and the strict comparison keeps the first of equal maxima:
// {3, 7, 7} gives 2. An increment below 1 counts as 1 here, whereas the copy routines walk
// backwards.
int idmax(int n, const double* x, int incx) {
  if (n < 1) return 0;
  if (n == 1) return 1;
  const int inc = std::max(incx, 1);
  int best = 1;
  double vmax = x[0];
  for (int k = 2; k <= n; ++k) {
    const double v = x[static_cast<std::ptrdiff_t>(k - 1) * inc];
    if (v > vmax) {
      vmax = v;
      best = k;
    }
  }
  return best;
}

int idmin(int n, const double* x, int incx) {
  if (n < 1) return 0;
  if (n == 1) return 1;
  const int inc = std::max(incx, 1);
  int best = 1;
  double vmin = x[0];
  for (int k = 2; k <= n; ++k) {
    const double v = x[static_cast<std::ptrdiff_t>(k - 1) * inc];
    if (v < vmin) {
      vmin = v;
      best = k;
    }
  }
  return best;
}

double dsum(int n, const double* x, int incx) {
  double s = 0.0;
  const int inc = std::max(incx, 1);
  for (int k = 0; k < n; ++k) s += x[static_cast<std::ptrdiff_t>(k) * inc];
  return s;
}

// Matrices lie column by column without padding: a is n by m, b is m by l, c is n by l. The sign
// of job selects c = ab, c += ab or c -= ab. c must not overlap a or b, since its entries are
// written while later products still read them.
void drmmrm(int n, int m, int l, const double* a, const double* b, double* c, int job) {
  for (int j = 0; j < l; ++j) {
    for (int i = 0; i < n; ++i) {
      double t = 0.0;
      for (int k = 0; k < m; ++k) {
        t += a[i + static_cast<std::ptrdiff_t>(k) * n] * b[k + static_cast<std::ptrdiff_t>(j) * m];
      }
      double& cij = c[i + static_cast<std::ptrdiff_t>(j) * n];
      if (job == 0) {
        cij = t;
      } else if (job > 0) {
        cij += t;
      } else {
        cij -= t;
      }
    }
  }
}

void diamat(int n, const double* d, double* a, int lda) {
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) a[i + static_cast<std::ptrdiff_t>(j) * lda] = 0.0;
    a[j + static_cast<std::ptrdiff_t>(j) * lda] = d[j];
  }
}

// The norms are root mean squares, scaled and unscaled, and the positions count from 1. imax and
// iumax are written only when a difference exceeds 0, so for equal vectors or n <= 0 they keep
// whatever the caller had in them.
void difnor(int n, const double* x, int /*unused1*/, const double* y, int /*unused2*/, double floor, double& scanor,
            double& scamax, int& imax, double& unsnor, double& unsmax, int& iumax) {
  scanor = 0.0;
  scamax = 0.0;
  unsnor = 0.0;
  unsmax = 0.0;
  if (n <= 0) return;  // no elements: all norms stay 0
  for (int i = 1; i <= n; ++i) {
    const double d = std::abs(y[i - 1] - x[i - 1]);
    unsnor += d * d;
    // A positive floor bounds the divisor where y is zero or tiny: with x = 1, y = 0 and floor =
    // 0.5 the scaled difference is 1 / 0.5 = 2.
    const double s = d / std::max(std::abs(y[i - 1]), floor);
    scanor += s * s;
    if (s > scamax) {
      scamax = s;
      imax = i;
    }
    if (d > unsmax) {
      unsmax = d;
      iumax = i;
    }
  }
  const double rn = static_cast<double>(static_cast<float>(n));
  scanor = std::sqrt(scanor / rn);
  unsnor = std::sqrt(unsnor / rn);
}

// Unlike scanor in difnor, the sum is not divided by n, so the result grows with the length of the
// vectors.
double scadif(int n, const double* x, const double* y, double floor) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double s = (y[i] - x[i]) / std::max(std::abs(y[i]), floor);
    sum += s * s;
  }
  return std::sqrt(sum);
}

// A text shorter than n counts as filled with blanks, so "END" and "end " are equal for n = 4.
// Characters after the first n are not looked at.
bool equsym(int n, std::string_view a, std::string_view b) {
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const char ca = k < a.size() ? a[k] : ' ';
    const char cb = k < b.size() ? b[k] : ' ';
    if (!blas::lsame(ca, cb)) return false;
  }
  return true;
}

// The order of the arguments matters: ca may lie 32 codes above cb, not below. With cb 'A' both
// 'A' and 'a' match, but ca 'A' does not match cb 'a'.
bool olsame(char ca, char cb) {
  const int ia = static_cast<unsigned char>(ca);
  const int ib = static_cast<unsigned char>(cb);
  return ia == ib || ia == ib + 32;
}

}  // namespace diviva
