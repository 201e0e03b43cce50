#pragma once
// A linear source term F(Y) = L Y of chosen eigen-structure, with its
// analytic Jacobian, for the tests of the manifold routines that take the
// source term as a callback.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "diviva/linalg/linpack.h"

namespace qelsim::testing {

// L (n x n, column-major) of the current test, and whether F fails.
struct LinearSource {
  static inline std::vector<double> l;
  static inline bool fail = false;
};

inline void linear_rhs(int n, double, const double* y, double* f, double*, int*, int& ierr) {
  ierr = LinearSource::fail ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    f[i] = 0.0;
    for (int j = 0; j < n; ++j) f[i] += LinearSource::l[static_cast<std::size_t>(i + n * j)] * y[j];
  }
}

inline void linear_jac(int n, double t, const double* y, double* f, double* dfdy, double* rpar, int* ipar,
                       int& ierr) {
  linear_rhs(n, t, y, f, rpar, ipar, ierr);
  std::copy(LinearSource::l.begin(), LinearSource::l.end(), dfdy);
}

// Inverse of the n x n matrix A (info != 0 for a singular one).
inline std::vector<double> inverse(std::vector<double> a, int n, int& info) {
  std::vector<double> work(static_cast<std::size_t>(n));
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  diviva::dgeinv(n, a.data(), work.data(), ipvt.data(), info);
  return a;
}

// V diag(lambda) V^-1 for the eigenvectors V (columns) and eigenvalues lambda.
inline std::vector<double> with_eigen(const std::vector<double>& v, const std::vector<double>& lambda) {
  const int n = static_cast<int>(lambda.size());
  int info = 0;
  const std::vector<double> vi = inverse(v, n, info);
  std::vector<double> l(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        l[static_cast<std::size_t>(i + n * j)] += v[static_cast<std::size_t>(i + n * k)] *
                                                  lambda[static_cast<std::size_t>(k)] *
                                                  vi[static_cast<std::size_t>(k + n * j)];
  return l;
}

}  // namespace qelsim::testing
