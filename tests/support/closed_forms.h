#pragma once
// Small initial-value problems with closed-form solutions, shared by the
// accuracy tests of the three integrators: the global error of a run is
// measured against the exact solution, never against another integrator.

#include <algorithm>
#include <cmath>

namespace qelkin::testing::closed {

// y' = A y with A = V diag(d) V^-1, V the lower triangle of ones, and
// y(0) = (1, 2, 3), so that V^-1 y(0) = (1, 1, 1) and
// y(t) = V (e^(d1 t), e^(d2 t), e^(d3 t)).
struct LinearSystem {
  double d[3];

  void rhs(const double* y, double* f) const {
    const double w[3] = {d[0] * y[0], d[1] * (y[1] - y[0]), d[2] * (y[2] - y[1])};
    f[0] = w[0];
    f[1] = w[0] + w[1];
    f[2] = w[0] + w[1] + w[2];
  }
  void exact(double t, double* y) const {
    const double z[3] = {std::exp(d[0] * t), std::exp(d[1] * t), std::exp(d[2] * t)};
    y[0] = z[0];
    y[1] = z[0] + z[1];
    y[2] = z[0] + z[1] + z[2];
  }
};

// y' = -k (y - cos t), y(0) = 0: relaxation towards a moving target,
// y(t) = (k^2 cos t + k sin t - k^2 e^(-k t)) / (k^2 + 1).
struct ForcedDecay {
  double k;

  double rhs(double t, double y) const { return -k * (y - std::cos(t)); }
  double exact(double t) const {
    return (k * k * std::cos(t) + k * std::sin(t) - k * k * std::exp(-k * t)) / (k * k + 1.0);
  }
};

// Index-one DAE with one algebraic row: y1' = -2 y1 + y2, 0 = y2 - sin t,
// y(0) = (0, 0): y1(t) = (2 sin t - cos t + e^(-2 t)) / 5, y2(t) = sin t.
struct AlgebraicRow {
  static double rhs1(const double* y) { return -2.0 * y[0] + y[1]; }
  static double constraint(double t, const double* y) { return y[1] - std::sin(t); }
  static void exact(double t, double* y) {
    y[0] = (2.0 * std::sin(t) - std::cos(t) + std::exp(-2.0 * t)) / 5.0;
    y[1] = std::sin(t);
  }
};

// Largest error of the n components, relative to the solution where it
// exceeds 1 and absolute below.
inline double scaled_error(int n, const double* y, const double* exact) {
  double e = 0.0;
  for (int i = 0; i < n; ++i) e = std::max(e, std::abs(y[i] - exact[i]) / std::max(1.0, std::abs(exact[i])));
  return e;
}

// Relative tolerances 1e-3, 1e-4, ..., 1e-11 of the accuracy surveys.
inline constexpr double kTolerances[] = {1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10, 1e-11};

}  // namespace qelkin::testing::closed
