// Small vector routines in the style of the level-1 BLAS.

#include "diviva/linalg/vecops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace diviva {

namespace {

// 0-based offset of element k (1-based) of a strided vector with increment inc >= 1.
std::ptrdiff_t at_stride(int k, int inc) { return static_cast<std::ptrdiff_t>(k - 1) * inc; }

// 0-based offset of the first element of a strided vector (negative increments walk backwards).
std::ptrdiff_t first_index(int n, int inc) { return inc < 0 ? static_cast<std::ptrdiff_t>(1 - n) * inc : 0; }

// Position of the first element for which better(candidate, current) holds against all others.
template <class T, class Better>
int extreme_position(int n, const T* x, int inc, Better better) {
  if (n <= 0) return 0;
  const int step = std::max(inc, 1);
  int best = 1;
  T value = x[0];
  for (int k = 2; k <= n; ++k) {
    const T v = x[at_stride(k, step)];
    if (better(v, value)) {
      value = v;
      best = k;
    }
  }
  return best;
}

template <class T>
bool larger(T a, T b) {
  return a > b;
}
template <class T>
bool smaller(T a, T b) {
  return a < b;
}

template <class T>
T extreme_value(int n, const T* x, int inc, bool (*better)(T, T)) {
  const int k = extreme_position(n, x, inc, better);
  return k == 0 ? T(0) : x[at_stride(k, std::max(inc, 1))];
}

}  // namespace

int indmax(int n, const double* x, int inc) { return extreme_position(n, x, inc, larger<double>); }
int indmin(int n, const double* x, int inc) { return extreme_position(n, x, inc, smaller<double>); }
double dvamax(int n, const double* dx, int inc) { return extreme_value(n, dx, inc, larger<double>); }
double dvamin(int n, const double* dx, int inc) { return extreme_value(n, dx, inc, smaller<double>); }
float vamax(int n, const float* sx, int inc) { return extreme_value(n, sx, inc, larger<float>); }
float vamin(int n, const float* sx, int inc) { return extreme_value(n, sx, inc, smaller<float>); }

void icopy(int n, const int* ix, int incx, int* iy, int incy) {
  if (n <= 0) return;
  std::ptrdiff_t kx = first_index(n, incx);
  std::ptrdiff_t ky = first_index(n, incy);
  for (int i = 0; i < n; ++i, kx += incx, ky += incy) iy[ky] = ix[kx];
}

void idcopy(int n, const int* ix, int incx, double* dy, int incy) {
  if (n <= 0) return;
  std::ptrdiff_t kx = first_index(n, incx);
  std::ptrdiff_t ky = first_index(n, incy);
  for (int i = 0; i < n; ++i, kx += incx, ky += incy) {
    dy[ky] = static_cast<double>(static_cast<float>(ix[kx]));
  }
}

double difno(int n, const double* dx, int incx, const double* dy, int incy) {
  if (n <= 0) return 0.0;
  double sum = 0.0;
  std::ptrdiff_t kx = first_index(n, incx);
  std::ptrdiff_t ky = first_index(n, incy);
  for (int i = 0; i < n; ++i, kx += incx, ky += incy) {
    const double d = dx[kx] - dy[ky];
    sum += d * d;
  }
  return sum;
}

double sprodi(int n, const double* x, const double* y) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] * y[i];
  return sum;
}

void vfill(int n, double* x, double val) {
  for (int i = 0; i < n; ++i) x[i] = val;
}

double ovnorm(int n, const double* x) {
  if (n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(static_cast<float>(n)));
}

double wvnorm(int n, const double* x, const double* w) {
  if (n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double q = x[i] / w[i];
    sum += q * q;
  }
  return std::sqrt(sum / static_cast<double>(static_cast<float>(n)));
}

}  // namespace diviva
