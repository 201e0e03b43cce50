// Evaluation of fit polynomials against hand computations, and the routine
// that is not available.

#include <gtest/gtest.h>

#include <vector>

#include "qelpre/fiteval.h"
#include "support/capture.h"

namespace {

// Runs polynomials with hand-computed values through diffit, each at the same four points, and
// checks both the values and the status; separate tests cover a call without coefficients and the
// exit of phi.
struct Poly {
  const char* what;
  std::vector<double> a;
  int status;
  std::vector<double> d;  // at x = -1, 0, 2, 0.5 (by hand)
};
void PrintTo(const Poly& p, std::ostream* os) { *os << p.what; }

class Diffit : public ::testing::TestWithParam<Poly> {};

TEST_P(Diffit, ValuesAndStatus) {
  const Poly& p = GetParam();
  const std::vector<double> x = {-1.0, 0.0, 2.0, 0.5};
  // The seeds -99 and 7 match no expected result, so an output that diffit leaves unwritten fails
  // the test.
  std::vector<double> d(4, -99.0);
  int status = 7;
  qelpre::diffit(static_cast<int>(p.a.size()), p.a.data(), x.data(), d.data(), 4, status);
  EXPECT_EQ(status, p.status);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(d[i], p.d[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Fits, Diffit,
    ::testing::Values(
        // 1 + 2x + 3x^2 + 4x^3: -2, 1, 49, 1 + 1 + 0.75 + 0.5 = 3.25
        Poly{"cubic", {1.0, 2.0, 3.0, 4.0}, 0, {-2.0, 1.0, 49.0, 3.25}},
        // ln(eta) fit of a power law: a1 + 0.7 x
        Poly{"linear", {-3.0, 0.7}, -1, {-3.7, -3.0, -1.6, -2.65}},
        Poly{"constant", {5.0}, -1, {5.0, 5.0, 5.0, 5.0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Diffit, NoCoefficientsLeavesTheValues) {
  const double x[2] = {1.0, 2.0};
  double d[2] = {-1.0, -2.0};
  // Starts at 0 so that the expected -1 can only come from the call.
  int status = 0;
  qelpre::diffit(0, nullptr, x, d, 2, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(d[0], -1.0);
  EXPECT_EQ(d[1], -2.0);
}

TEST(Phi, EndsTheRunAbnormally) {
  // EXPECT_EXIT matches its pattern against the child's stderr only, hence the wrapper around phi;
  // death by a signal would fail too.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(qelpre::phi), ::testing::ExitedWithCode(1),
              "ERROR: routine -PHI- is not available");
}

}  // namespace
