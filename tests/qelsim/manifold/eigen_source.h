#pragma once
// A linear source term f = A (x - xeq) with A = V diag(lam) V^-1 built from
// chosen eigenvectors (the rows of `rows` give V row by row) and eigenvalues:
// its invariant subspaces are spanned by columns of V, so slow manifolds and
// fast parts are known in closed form.  Matrices are column-major.

#include <vector>

#include "diviva/linalg/linpack.h"

namespace qelsim::testing {

struct EigenSource {
  int dim;
  std::vector<double> v, vi, a;
  EigenSource(int n, const std::vector<std::vector<double>>& rows, const std::vector<double>& lam)
      : dim(n), v(n * n), vi(n * n), a(n * n) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) v[i + j * n] = rows[i][j];
    vi = v;
    std::vector<double> w(n);
    std::vector<int> ip(n);
    int info = 0;
    diviva::dgeinv(n, vi.data(), w.data(), ip.data(), info);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int k = 0; k < n; ++k) s += v[i + k * n] * lam[k] * vi[k + j * n];
        a[i + j * n] = s;
      }
  }
  // Eigen-coordinates b = V^-1 d of a displacement d.
  std::vector<double> coords(const double* d) const {
    const int n = dim;
    std::vector<double> b(n, 0.0);
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j) b[k] += vi[k + j * n] * d[j];
    return b;
  }
  // Displacement V b.
  std::vector<double> displacement(const std::vector<double>& b) const {
    const int n = dim;
    std::vector<double> d(n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) d[j] += v[j + k * n] * b[k];
    return d;
  }
};

}  // namespace qelsim::testing
