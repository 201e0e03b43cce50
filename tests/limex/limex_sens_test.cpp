// Sensitivities dy/dp integrated with the state: against closed forms, and
// against central differences of whole integrations for Robertson's kinetics.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "limex_support.h"

namespace {

using limex_test::identity_left;
using limex_test::Integration;

// ---- Closed form ------------------------------------------------------------------------
// y1' = −p1·y1, y2' = p1·y1 − p2·y2 + p3 with y(0) = (1, 0).  p3 = 0 checks
// that a zero parameter still gets a usable difference increment.

void chain2_right(int, int, double, const double* y, double* f, double*, int*, int*, double* p, int*, int&, int*) {
  f[0] = -p[0] * y[0];
  f[1] = p[0] * y[0] - p[1] * y[1] + p[2];
}

std::array<double, 2> chain2_exact(double t, const double* p) {
  const double y1 = std::exp(-p[0] * t);
  const double y2 = p[0] / (p[1] - p[0]) * (std::exp(-p[0] * t) - std::exp(-p[1] * t)) +
                    p[2] * (1.0 - std::exp(-p[1] * t)) / p[1];
  return {y1, y2};
}

TEST(LimexSensitivity, ClosedFormInDenseAndBandStorage) {
  const double p[3] = {20.0, 0.5, 0.0};
  for (int type : {0, 1}) {
    Integration r;
    r.n = 2;
    r.nzc = 2;
    r.left = identity_left;
    r.right = chain2_right;
    r.rpar = {p[0], p[1], p[2]};
    r.y = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    r.rtol = 1e-8;
    r.atol = {1e-10};
    r.rtols = 1e-6;
    r.atols = 1e-8;
    r.iopt[0] = 1;
    r.iopt[19] = 3;
    if (type == 1) {
      r.iopt[2] = 1;
      r.iopt[3] = 1;  // y2' depends on y1
      r.iopt[4] = 0;
    }
    for (double tout : {0.1, 1.0, 3.0}) {
      ASSERT_EQ(r.integrate(tout), 0) << type;
      const auto y = chain2_exact(tout, p);
      EXPECT_NEAR(r.y[0], y[0], 1e-8);
      EXPECT_NEAR(r.y[1], y[1], 1e-8);
      for (int k = 0; k < 3; ++k) {
        double pp[3] = {p[0], p[1], p[2]}, pm[3] = {p[0], p[1], p[2]};
        const double d = 1e-6 * std::max(1.0, std::abs(p[k]));
        pp[k] += d;
        pm[k] -= d;
        const auto yp = chain2_exact(tout, pp), ym = chain2_exact(tout, pm);
        for (int i = 0; i < 2; ++i) {
          const double s = (yp[i] - ym[i]) / (2 * d);
          EXPECT_NEAR(r.y[2 * (k + 1) + i], s, 2e-4 * std::max(1.0, std::abs(s)))
              << "type " << type << " t " << tout << " p" << k + 1 << " y" << i + 1;
        }
      }
    }
    // The parameters are given back unchanged.
    EXPECT_EQ(r.rpar[0], p[0]);
    EXPECT_EQ(r.rpar[2], 0.0);
  }
}

// ---- Finite differences of whole integrations ------------------------------------------

// Integrates `make(p)` to tend without sensitivities at tight tolerances.
std::vector<double> state_at(const std::function<Integration(const std::vector<double>&)>& make,
                             const std::vector<double>& p, double tend) {
  Integration r = make(p);
  r.rtol = 1e-11;
  r.iopt[19] = 0;
  r.y.resize(r.n);
  EXPECT_EQ(r.integrate(tend), 0);
  return r.y;
}

// Compares the integrated sensitivities with central differences.
void check_against_differences(const std::function<Integration(const std::vector<double>&)>& make,
                               const std::vector<double>& p, double tend, double rel) {
  Integration r = make(p);
  const int n = r.n, np = static_cast<int>(p.size());
  r.iopt[19] = np;
  r.y.resize(static_cast<std::size_t>(n) * (np + 1), 0.0);
  ASSERT_EQ(r.integrate(tend), 0);
  for (int k = 0; k < np; ++k) {
    std::vector<double> pp = p, pm = p;
    const double d = 1e-4 * std::abs(p[k]);
    pp[k] += d;
    pm[k] -= d;
    const auto yp = state_at(make, pp, tend), ym = state_at(make, pm, tend);
    double scale = 0.0;
    std::vector<double> fd(n);
    for (int i = 0; i < n; ++i) {
      fd[i] = (yp[i] - ym[i]) / (2 * d);
      scale = std::max(scale, std::abs(fd[i]));
    }
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(r.y[(k + 1) * n + i], fd[i], rel * scale) << "parameter " << k + 1 << " component " << i + 1;
  }
}

void robertson_right(int, int, double, const double* y, double* f, double*, int*, int*, double* p, int*, int&, int*) {
  f[0] = -p[0] * y[0] + p[1] * y[1] * y[2];
  f[1] = p[0] * y[0] - p[1] * y[1] * y[2] - p[2] * y[1] * y[1];
  f[2] = p[2] * y[1] * y[1];
}

TEST(LimexSensitivity, RobertsonAgainstDifferences) {
  auto make = [](const std::vector<double>& p) {
    Integration r;
    r.n = 3;
    r.nzc = 3;
    r.left = identity_left;
    r.right = robertson_right;
    r.rpar = p;
    r.y = {1.0, 0.0, 0.0};
    r.rtol = 1e-8;
    r.atol = {1e-14};
    r.rtols = 1e-6;
    r.atols = 1e-14;
    r.iopt[0] = 1;
    return r;
  };
  check_against_differences(make, {0.04, 1e4, 3e7}, 10.0, 2e-3);
}

}  // namespace
