#pragma once
// Small dense-matrix helpers for the linear-algebra tests (column-major, 0-based storage).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace linalg_test {

struct Dense {
  int rows = 0;
  int cols = 0;
  std::vector<double> v;
  Dense() = default;
  Dense(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * c, 0.0) {}
  double& operator()(int i, int j) { return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * rows]; }
  double operator()(int i, int j) const {
    return v[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * rows];
  }
  double* data() { return v.data(); }
};

inline Dense random_matrix(int r, int c, unsigned seed, double diag_boost = 0.0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Dense a(r, c);
  for (double& x : a.v) x = dist(gen);
  for (int i = 1; i <= std::min(r, c); ++i) a(i, i) += diag_boost;
  return a;
}

inline std::vector<double> random_vector(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& e : x) e = dist(gen);
  return x;
}

inline Dense multiply(const Dense& a, const Dense& b) {
  Dense c(a.rows, b.cols);
  for (int j = 1; j <= b.cols; ++j)
    for (int k = 1; k <= a.cols; ++k)
      for (int i = 1; i <= a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
  return c;
}

inline Dense transpose(const Dense& a) {
  Dense t(a.cols, a.rows);
  for (int j = 1; j <= a.cols; ++j)
    for (int i = 1; i <= a.rows; ++i) t(j, i) = a(i, j);
  return t;
}

inline std::vector<double> apply(const Dense& a, const std::vector<double>& x) {
  std::vector<double> y(static_cast<std::size_t>(a.rows), 0.0);
  for (int j = 1; j <= a.cols; ++j)
    for (int i = 1; i <= a.rows; ++i) y[static_cast<std::size_t>(i - 1)] += a(i, j) * x[static_cast<std::size_t>(j - 1)];
  return y;
}

inline double max_abs_diff(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

inline double max_abs_diff(const Dense& a, const Dense& b) { return max_abs_diff(a.v, b.v); }

inline Dense identity(int n) {
  Dense a(n, n);
  for (int i = 1; i <= n; ++i) a(i, i) = 1.0;
  return a;
}

// Relative residual max|A x - b| / (max|A| max|x| + max|b|).
inline double residual(const Dense& a, const std::vector<double>& x, const std::vector<double>& b) {
  const std::vector<double> ax = apply(a, x);
  double amax = 0.0, xmax = 0.0, bmax = 0.0;
  for (double e : a.v) amax = std::max(amax, std::abs(e));
  for (double e : x) xmax = std::max(xmax, std::abs(e));
  for (double e : b) bmax = std::max(bmax, std::abs(e));
  return max_abs_diff(ax, b) / (amax * xmax + bmax);
}

// Random band matrix of order n with bandwidths ml, mu (dense storage).
inline Dense random_band(int n, int ml, int mu, unsigned seed, double diag_boost) {
  Dense a = random_matrix(n, n, seed, diag_boost);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (i - j > ml || j - i > mu) a(i, j) = 0.0;
  return a;
}

// LINPACK band storage ABD(lda, n): entry (i,j) at ABD(ml+mu+1+i-j, j).
inline Dense pack_band(const Dense& a, int ml, int mu, int lda) {
  Dense abd(lda, a.cols);
  for (int j = 1; j <= a.cols; ++j)
    for (int i = std::max(1, j - mu); i <= std::min(a.rows, j + ml); ++i) abd(ml + mu + 1 + i - j, j) = a(i, j);
  return abd;
}

}  // namespace linalg_test
