// Jacobian products by central differences: along the direction itself and
// from a Jacobian whose columns are moved as the directional differences
// move them, both against the closed-form Jacobian of a rate-like function.

#include "diviva/util/directional.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kN = 3;

// f(y) with y = (a, b, T): a product of concentrations of very different
// sizes with an Arrhenius factor, as the rates are built.
void rates(const double* y, double* f) {
  const double k = 2.0e3 * std::exp(-1.0e4 / y[2]);
  const double w = k * y[0] * y[1];
  f[0] = -w;
  f[1] = w - 5.0 * y[1] * y[1] * 1.0e9;
  f[2] = 3.0e2 * w;
}

// df/dy in closed form, column-major.
std::vector<double> exact_jacobian(const double* y) {
  const double k = 2.0e3 * std::exp(-1.0e4 / y[2]);
  const double dw[kN] = {k * y[1], k * y[0], k * y[0] * y[1] * 1.0e4 / (y[2] * y[2])};
  std::vector<double> j(kN * kN);
  for (int c = 0; c < kN; ++c) {
    j[0 + kN * c] = -dw[c];
    j[1 + kN * c] = dw[c] - (c == 1 ? 1.0e10 * y[1] : 0.0);
    j[2 + kN * c] = 3.0e2 * dw[c];
  }
  return j;
}

struct Case {
  const char* name;
  double s[kN];
};

TEST(CentralJacobian, ProductsAgreeWithTheClosedFormAndTheDirectionalOnes) {
  const double y[kN] = {1.0, 1.0e-9, 1500.0};
  const double size[kN] = {1.0, 1.0e-9, 1500.0};
  const double rel = diviva::directional_increment(std::numeric_limits<double>::epsilon());
  const Case cases[] = {
      {"every component alike", {0.3, 2.0e-10, -400.0}},
      {"the small component far below the others", {0.3, 1.0e-19, -400.0}},
      {"the temperature alone", {0.0, 0.0, 1.0}},
  };
  diviva::DirectionalWork work;
  std::vector<double> jac;
  int evaluations = 0;
  const auto eval = [&](double* yt, double* f) {
    ++evaluations;
    rates(yt, f);
    return true;
  };
  ASSERT_TRUE(diviva::central_jacobian(kN, y, size, rel, work, jac, eval));
  EXPECT_EQ(evaluations, 2 * kN);
  const std::vector<double> exact = exact_jacobian(y);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double want[kN] = {0.0, 0.0, 0.0};
    double scale[kN] = {0.0, 0.0, 0.0};
    for (int col = 0; col < kN; ++col)
      for (int i = 0; i < kN; ++i) {
        want[i] += exact[i + kN * col] * c.s[col];
        scale[i] += std::abs(exact[i + kN * col] * c.s[col]);
      }
    double by_columns[kN] = {0.0, 0.0, 0.0};
    double along[kN] = {0.0, 0.0, 0.0};
    diviva::add_jacobian_product(kN, jac, c.s, by_columns);
    ASSERT_TRUE(diviva::add_directional_product(kN, y, c.s, size, rel, work, along, eval));
    for (int i = 0; i < kN; ++i) {
      // Both err by some rel^2 (4e-11) of the terms they sum.
      EXPECT_NEAR(by_columns[i], want[i], 1.0e-8 * scale[i]) << "row " << i;
      EXPECT_NEAR(along[i], want[i], 1.0e-8 * scale[i]) << "row " << i;
    }
  }
}

TEST(CentralJacobian, AComponentOfSizeZeroIsNotMovedAndAFailedEvaluationStops) {
  const double y[kN] = {1.0, 1.0e-9, 1500.0};
  const double size[kN] = {1.0, 0.0, 1500.0};
  const double rel = diviva::directional_increment(std::numeric_limits<double>::epsilon());
  diviva::DirectionalWork work;
  std::vector<double> jac;
  int evaluations = 0;
  ASSERT_TRUE(diviva::central_jacobian(kN, y, size, rel, work, jac, [&](double* yt, double* f) {
    ++evaluations;
    EXPECT_EQ(yt[1], y[1]);
    rates(yt, f);
    return true;
  }));
  EXPECT_EQ(evaluations, 4);
  for (int i = 0; i < kN; ++i) EXPECT_EQ(jac[i + kN * 1], 0.0);
  EXPECT_FALSE(diviva::central_jacobian(kN, y, size, rel, work, jac, [](double*, double*) { return false; }));
}

}  // namespace
