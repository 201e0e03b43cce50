#pragma once
// A linear source term F(Y) = L (Y - YEQ) of chosen eigen-structure, with its
// analytic Jacobian, for the tests of the manifold routines that take the
// source term as a callback.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "diviva/linalg/linpack.h"

namespace qelsim::testing {

// L (n x n, column-major) and YEQ (empty: the origin) of the current test,
// and where F fails: everywhere with `fail`, or where Y(1) > `fail_above`.
struct LinearSource {
  static inline std::vector<double> l;
  static inline std::vector<double> yeq;
  static inline bool fail = false;
  static inline double fail_above = std::numeric_limits<double>::infinity();

  // The model of a test: L and YEQ, failing nowhere.
  static void use(std::vector<double> l_new, std::vector<double> yeq_new = {}) {
    l = std::move(l_new);
    yeq = std::move(yeq_new);
    fail = false;
    fail_above = std::numeric_limits<double>::infinity();
  }
  static bool fails_at(const double* y) { return fail || (y != nullptr && y[0] > fail_above); }
  static double equilibrium(int j) { return yeq.empty() ? 0.0 : yeq[static_cast<std::size_t>(j)]; }
};

// F = L (Y - YEQ); IERR = 1 (and F untouched) where the model fails.
inline void linear_rhs(int n, double, const double* y, double* f, double*, int*, int& ierr) {
  ierr = LinearSource::fails_at(y) ? 1 : 0;
  if (ierr != 0) return;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j)
      s += LinearSource::l[static_cast<std::size_t>(i + n * j)] * (y[j] - LinearSource::equilibrium(j));
    f[i] = s;
  }
}

// DFDY = L; like the chemical Jacobian it leaves F alone.
inline void linear_jac(int, double, const double* y, double*, double* dfdy, double*, int*, int& ierr) {
  ierr = LinearSource::fails_at(y) ? 1 : 0;
  if (ierr != 0) return;
  std::copy(LinearSource::l.begin(), LinearSource::l.end(), dfdy);
}

// L (n x n) that acts as the m x m matrix A (column-major) on components
// first .. first+m-1 (from 0) and is zero elsewhere.
inline std::vector<double> embedded(const std::vector<double>& a, int m, int first, int n) {
  std::vector<double> l(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      l[static_cast<std::size_t>(first + i + n * (first + j))] = a[static_cast<std::size_t>(i + m * j)];
  return l;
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
