#pragma once
// Small dense helpers for the eigen-space tests (column-major, 0-based).
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "diviva/linalg/linpack.h"

namespace ildmtest {

using Mat = std::vector<double>;

inline double& at(Mat& a, int n, int i, int j) { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n]; }
inline double at(const Mat& a, int n, int i, int j) {
  return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n];
}

inline Mat eye(int n) {
  Mat a(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) at(a, n, i, i) = 1.0;
  return a;
}

inline Mat mul(const Mat& a, const Mat& b, int n) {
  Mat c(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i) at(c, n, i, j) += at(a, n, i, k) * at(b, n, k, j);
  return c;
}

inline Mat transpose(const Mat& a, int n) {
  Mat t(a.size());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) at(t, n, j, i) = at(a, n, i, j);
  return t;
}

inline Mat inverse(Mat a, int n) {
  std::vector<double> work(static_cast<std::size_t>(n));
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  int info = 0;
  diviva::dgeinv(n, a.data(), work.data(), ipvt.data(), info);
  return a;
}

inline double max_abs_diff(const Mat& a, const Mat& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::fmax(d, std::fabs(a[i] - b[i]));
  return d;
}

inline double max_abs(const Mat& a) {
  double d = 0.0;
  for (double v : a) d = std::fmax(d, std::fabs(v));
  return d;
}

// A fixed, well-conditioned non-orthogonal basis.
inline Mat basis(int n) {
  Mat s(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) at(s, n, i, j) = (i == j ? 2.0 : 0.0) + 0.3 * std::sin(1.7 * i + 0.9 * j + 0.4);
  return s;
}

// Eigenvalue entry: real value (im == 0) or a pair re +- i im (im > 0, listed once).
struct Eig {
  double re, im;
};

// Block-diagonal matrix with the given eigenvalues (2x2 blocks [a b; -b a]).
inline Mat block_diagonal(const std::vector<Eig>& eig, int& n) {
  n = 0;
  for (const Eig& e : eig) n += e.im > 0 ? 2 : 1;
  Mat d(static_cast<std::size_t>(n) * n, 0.0);
  int p = 0;
  for (const Eig& e : eig) {
    if (e.im > 0) {
      at(d, n, p, p) = e.re;
      at(d, n, p + 1, p + 1) = e.re;
      at(d, n, p, p + 1) = e.im;
      at(d, n, p + 1, p) = -e.im;
      p += 2;
    } else {
      at(d, n, p, p) = e.re;
      p += 1;
    }
  }
  return d;
}

// S D S^-1 with the fixed basis S.
inline Mat similar(const Mat& d, int n) {
  const Mat s = basis(n);
  return mul(mul(s, d, n), inverse(s, n), n);
}

}  // namespace ildmtest
