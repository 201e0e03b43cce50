// Accuracy of EULEX against closed-form solutions over the tolerances
// 1e-3 .. 1e-10, in interval mode and in the one-step mode of the engine
// (HMAX carried from call to call): the global error follows the tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diviva/eulex/eulex.h"
#include "support/closed_forms.h"

namespace {

namespace closed = qelkin::testing::closed;

const closed::LinearSystem kLinear{{-1.0, -0.1, -10.0}};
const closed::ForcedDecay kForced{50.0};

void linear_fcn(int, double, const double* y, double* dy, double*, int*, int&) { kLinear.rhs(y, dy); }
void forced_fcn(int, double t, const double* y, double* dy, double*, int*, int&) { dy[0] = kForced.rhs(t, y[0]); }

struct Problem {
  const char* name;
  int n;
  diviva::EulexFcn fcn;
  void (*exact)(double t, double* y);
};

const Problem kProblems[] = {
    {"linear", 3, linear_fcn, [](double t, double* y) { kLinear.exact(t, y); }},
    {"forced", 1, forced_fcn, [](double t, double* y) { y[0] = kForced.exact(t); }},
};

// Largest error seen at the returns of a run from 0 to 2.
double run(const Problem& p, double rtol, int icall) {
  std::vector<double> y(p.n), ye(p.n);
  p.exact(0.0, y.data());
  double t = 0.0, hmax = 1e10, h = 1e-6, err = 0.0;
  for (int calls = 0; t < 2.0 && calls < 100000; ++calls) {
    double tol = rtol;
    int kflag = 0;
    diviva::eulex(p.n, p.fcn, t, y.data(), 2.0, tol, hmax, h, kflag, icall, nullptr, nullptr);
    EXPECT_EQ(kflag, 0);
    if (kflag < 0) break;
    p.exact(t, ye.data());
    err = std::max(err, closed::scaled_error(p.n, y.data(), ye.data()));
  }
  EXPECT_EQ(t, 2.0);
  return err;
}

TEST(EulexAccuracy, GlobalErrorFollowsTheToleranceInBothModes) {
  for (const Problem& p : kProblems) {
    for (int icall : {0, 1}) {
      for (double rtol : closed::kTolerances) {
        if (rtol < 1e-10) continue;
        const double err = run(p, rtol, icall);
        EXPECT_LE(err, 10.0 * rtol) << p.name << " ICALL=" << icall << " RTOL=" << rtol;
      }
    }
  }
}

// The error weights are max(|y|, 1, ...): below 1 a component is controlled
// absolutely, so a small solution may be integrated with a large relative
// error (in the engine the concentrations in mol/m3 of the radicals).  The
// same decay from 1 and from 1e-8, one step from t = 0 aimed at t = 1.
TEST(EulexAccuracy, ComponentsBelowOneHaveAbsoluteErrorControl) {
  auto decay = [](int, double, const double* y, double* dy, double*, int*, int&) { dy[0] = -y[0]; };
  double relative[2];
  const double starts[2] = {1.0, 1e-8};
  for (int k = 0; k < 2; ++k) {
    double t = 0.0, y[1] = {starts[k]}, tol = 1e-4, hmax = 1.0, h = 1.0;
    int kflag = 0;
    diviva::eulex(1, decay, t, y, 1.0, tol, hmax, h, kflag, 1, nullptr, nullptr);
    ASSERT_EQ(kflag, 0);
    const double exact = starts[k] * std::exp(-t);
    EXPECT_LE(std::abs(y[0] - exact), 1e-4);
    relative[k] = std::abs(y[0] - exact) / exact;
  }
  EXPECT_LT(relative[0], 1e-4);
  EXPECT_GT(relative[1], 1e-2);
}

// A caller whose components are small gives the threshold (the engine:
// ATOL/RTOL): the decay from 1e-8 is then followed as closely as the one
// from 1, relative to its size; with the threshold of 1 it is not (above).
// Both decays in one system, at the end of a long state vector: the largest
// magnitudes are kept per component from call to call, and no other test
// reaches these.
TEST(EulexAccuracy, AThresholdBelowOneControlsSmallComponentsRelatively) {
  constexpr int n = 200;
  auto decay = [](int m, double, const double* y, double* dy, double*, int*, int&) {
    for (int i = 0; i < m; ++i) dy[i] = -y[i];
  };
  std::vector<double> y(n, 0.0);
  y[n - 2] = 1.0;
  y[n - 1] = 1e-8;
  double t = 0.0, tol = 1e-4, hmax = 1.0, h = 1.0;
  int kflag = 0;
  // One step from the start, aimed at t = 1.
  diviva::eulex(n, decay, t, y.data(), 1.0, tol, hmax, h, kflag, 1, nullptr, nullptr, 1e-14 / 1e-4);
  ASSERT_EQ(kflag, 0);
  const double exact = std::exp(-t);
  const double relative_large = std::abs(y[n - 2] - exact) / exact;
  const double relative_small = std::abs(y[n - 1] - 1e-8 * exact) / (1e-8 * exact);
  EXPECT_LT(relative_large, 1e-3);
  EXPECT_LT(relative_small, 1e-3);
  EXPECT_NEAR(relative_small, relative_large, 1e-6);
}

}  // namespace
