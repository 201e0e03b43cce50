// EULEX and its relaxed variant on non-stiff problems with known solutions,
// the single-step mode, the failure returns and the monitor output.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "diviva/eulex/eulex.h"
#include "diviva/fortio/fortio.h"
#include "support/capture.h"

namespace {

using qelkin::testing::capture;

// y1' = -y2, y2' = -sqrt(y2^2 + 1)/(t + 25) with y(0) = 0:
// y2 = (25/(t+25) - (t+25)/25)/2, y1 = -12.5 ln((t+25)/25) + ((t+25)^2 - 625)/100.
void curve(int /*n*/, double t, const double* y, double* dy, double* /*rpar*/, int* /*ipar*/, int& /*ifail*/) {
  dy[0] = -y[1];
  dy[1] = -std::sqrt(y[1] * y[1] + 1.0) / (t + 25.0);
}

double curve_y1(double t) { return -12.5 * std::log((t + 25.0) / 25.0) + ((t + 25.0) * (t + 25.0) - 625.0) / 100.0; }
double curve_y2(double t) { return 0.5 * (25.0 / (t + 25.0) - (t + 25.0) / 25.0); }

// y' = A y with A = [[0, 1], [-1, 0]] scaled: a rotation, y = (sin, cos).
void rotation(int /*n*/, double /*t*/, const double* y, double* dy, double* /*rpar*/, int* /*ipar*/,
              int& /*ifail*/) {
  dy[0] = y[1];
  dy[1] = -y[0];
}

void decay(int n, double /*t*/, const double* y, double* dy, double* /*rpar*/, int* /*ipar*/, int& /*ifail*/) {
  for (int i = 0; i < n; ++i) dy[i] = -y[i];
}

// Fails once t passes 0.5.
void fails_late(int /*n*/, double t, const double* y, double* dy, double* /*rpar*/, int* /*ipar*/, int& ifail) {
  dy[0] = -y[0];
  if (t > 0.5) ifail = 9;
}

struct Integrator {
  const char* name;
  decltype(&diviva::eulrel) entry;  // the entry of either variant
};

void PrintTo(const Integrator& i, std::ostream* os) { *os << i.name; }

class BothIntegrators : public ::testing::TestWithParam<Integrator> {};

TEST_P(BothIntegrators, BackwardIntegrationOfTheTestProblem) {
  double t = 0.0, y[2] = {0.0, 0.0}, tol = 1e-7, hmax = -20.0, h = 1e-5;
  int kflag = 0;
  GetParam().entry(2, curve, t, y, -20.0, tol, hmax, h, kflag, 0, nullptr, nullptr);
  EXPECT_EQ(kflag, 0);
  EXPECT_EQ(t, -20.0);
  EXPECT_NEAR(y[0], curve_y1(-20.0), 1e-5 * std::abs(curve_y1(-20.0)));
  EXPECT_NEAR(y[1], curve_y2(-20.0), 1e-5 * 2.4);
  EXPECT_DOUBLE_EQ(curve_y2(-20.0), 2.4);
  EXPECT_DOUBLE_EQ(curve_y1(-20.0), 12.5 * std::log(5.0) - 6.0);
  EXPECT_EQ(hmax, -20.0);  // restored
  EXPECT_LT(h, 0.0);       // proposed next step, backwards
}

TEST_P(BothIntegrators, ErrorFollowsTheTolerance) {
  double errs[2];
  const double tols[2] = {1e-4, 1e-9};
  for (int k = 0; k < 2; ++k) {
    double t = 0.0, y[2] = {0.0, 1.0}, tol = tols[k], hmax = 1.0, h = 0.01;
    int kflag = 0;
    GetParam().entry(2, rotation, t, y, 5.0, tol, hmax, h, kflag, 0, nullptr, nullptr);
    EXPECT_EQ(kflag, 0);
    EXPECT_EQ(t, 5.0);
    errs[k] = std::max(std::abs(y[0] - std::sin(5.0)), std::abs(y[1] - std::cos(5.0)));
  }
  EXPECT_LT(errs[0], 1e-2);
  EXPECT_LT(errs[1], 1e-6);
  EXPECT_LT(errs[1], errs[0] / 100.0);
}

TEST_P(BothIntegrators, OneStepPerCallKeepsTheFlag) {
  double t = 0.0, y[1] = {1.0}, tol = 1e-6, hmax = 1e10, h = 1e-3;
  int calls = 0;
  double tprev = 0.0;
  while (t < 2.0 && calls < 1000) {
    int kflag = 0;
    GetParam().entry(1, decay, t, y, 2.0, tol, hmax, h, kflag, 1, nullptr, nullptr);
    ASSERT_EQ(kflag, 0);
    EXPECT_GT(t, tprev);
    EXPECT_NEAR(y[0], std::exp(-t), 1e-5);
    EXPECT_LE(std::abs(hmax), 1000.0 * (t - tprev) * (1.0 + 1e-12));
    tprev = t;
    ++calls;
  }
  EXPECT_EQ(t, 2.0);
  EXPECT_GT(calls, 3);
}

TEST_P(BothIntegrators, RightHandSideFailureEndsWithItsCode) {
  double t = 0.0, y[1] = {1.0}, tol = 1e-6, hmax = 0.1, h = 0.05;
  int kflag = 0;
  GetParam().entry(1, fails_late, t, y, 2.0, tol, hmax, h, kflag, 0, nullptr, nullptr);
  EXPECT_EQ(kflag, -91);
  EXPECT_EQ(h, 0.0);
  // The last accepted step may end beyond 0.5 (its end point is not
  // evaluated); the next step's first evaluation fails.
  EXPECT_GT(t, 0.3);
  EXPECT_LT(t, 0.8);
  EXPECT_NEAR(y[0], std::exp(-t), 1e-5);
}

TEST_P(BothIntegrators, ShortIntervalCutsTheInitialStep) {
  double t = 1.0, y[1] = {1.0}, tol = 1e-8, hmax = 1.0, h = 1.0;
  int kflag = 0;
  GetParam().entry(1, decay, t, y, 1.01, tol, hmax, h, kflag, 0, nullptr, nullptr);
  EXPECT_EQ(kflag, 0);
  EXPECT_EQ(t, 1.01);
  EXPECT_NEAR(y[0], std::exp(-0.01), 1e-9);
}

TEST_P(BothIntegrators, NoEquationsIsRefused) {
  double t = 0.0, y[1] = {1.0}, tol = 1e-6, hmax = 1.0, h = 0.1;
  int kflag = 0;
  const std::string out =
      capture([&] { GetParam().entry(0, decay, t, y, 1.0, tol, hmax, h, kflag, 0, nullptr, nullptr); });
  EXPECT_EQ(kflag, -1);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(out, "  N < 1 \n");  // list-directed: leading blank
}

TEST_P(BothIntegrators, LargeSystemsNeedNoFixedLimit) {
  const int n = 10002;
  std::vector<double> y(n, 1.0);
  double t = 0.0, tol = 1e-6, hmax = 1.0, h = 0.1;
  int kflag = 0;
  GetParam().entry(n, decay, t, y.data(), 0.5, tol, hmax, h, kflag, 0, nullptr, nullptr);
  EXPECT_EQ(kflag, 0);
  EXPECT_NEAR(y[n - 1], std::exp(-0.5), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Eulex, BothIntegrators,
                         ::testing::Values(Integrator{"eulex", &diviva::eulex}, Integrator{"eulrel", &diviva::eulrel}),
                         [](const ::testing::TestParamInfo<Integrator>& i) { return std::string(i.param.name); });

TEST(Eulex, TooSmallToleranceIsRaisedWithAWarning) {
  double t = 0.0, y[1] = {1.0}, tol = 1e-20, hmax = 1.0, h = 0.1;
  int kflag = 0;
  const std::string out =
      capture([&] { diviva::eulex(1, decay, t, y, 0.1, tol, hmax, h, kflag, 1, nullptr, nullptr); });
  EXPECT_EQ(out,
            "\n\n EULEX     - WARNING - DESIRED TOLERANCE  0.100D-19 TOO SMALL.\n"
            "                       TOLERANCE SET TO   0.109D-17.\n");
  EXPECT_EQ(tol, 1.085e-18);
  // One (small) step at the raised tolerance.
  EXPECT_EQ(kflag, 0);
  EXPECT_GT(t, 0.0);
  EXPECT_LT(t, 0.1);
  EXPECT_NEAR(y[0], std::exp(-t), 1e-15);
}

TEST(Eulex, StepLimitOfOneCall) {
  double t = 0.0, y[1] = {1.0}, tol = 1e-6, hmax = 1e-4, h = 1e-4;
  int kflag = 1;
  const std::string out =
      capture([&] { diviva::eulex(1, decay, t, y, 1.0, tol, hmax, h, kflag, 0, nullptr, nullptr); });
  EXPECT_EQ(kflag, -2);
  EXPECT_EQ(h, 0.0);
  EXPECT_NEAR(t, 300 * 1e-4, 1e-9);
  EXPECT_NEAR(y[0], std::exp(-t), 1e-8);
  EXPECT_NE(out.find("\n\n\n EULEX     - ERROR -   MORE THAN NSTMAX=300 INTEGRATION STEPS\n\n\n"), std::string::npos);
}

TEST(Eulex, StepSizeThatNoLongerMovesTime) {
  double t = 1e20, y[1] = {1.0}, tol = 1e-6, hmax = 1e30, h = 1.0;
  int kflag = 1;
  const std::string out =
      capture([&] { diviva::eulex(1, decay, t, y, 2e20, tol, hmax, h, kflag, 0, nullptr, nullptr); });
  EXPECT_EQ(kflag, -4);
  EXPECT_EQ(t, 1e20);
  EXPECT_EQ(h, 0.0);
  EXPECT_NE(out.find("\n\n\n EULEX     - ERROR -   STEPSIZE REDUCTION FAILED TO SUCCEED  ,\n\n\n"),
            std::string::npos)
      << out;
}

TEST(Eulex, MonitorHeaderAndStepLines) {
  double t = 0.0, y[2] = {0.0, 1.0}, tol = 1e-3, hmax = 1.0, h = 0.1;
  int kflag = 1;
  const std::string out =
      capture([&] { diviva::eulex(2, rotation, t, y, 0.5, tol, hmax, h, kflag, 0, nullptr, nullptr); });
  EXPECT_EQ(kflag, 1);
  const std::string header =
      "0EULEX    - February 19, 1988   \n"
      "0 REL.PREC. TOL  0.100D-02 MAX.COL.   6 SEQUENCE     1   2   3   4   5   6   7   8   9  10  11  12  13\n"
      "         0        0   0.00000000000D+00 0.10000D+00        0     6\n";
  EXPECT_EQ(out.substr(0, header.size()), header);
}

TEST(Eulex, SolutionPrint) {
  double t = 0.0, y[5] = {1, 2, 3, 4, 5}, tol = 1e-3, hmax = 1.0, h = 0.1;
  int kflag = 2;
  const std::string out =
      capture([&] { diviva::eulex(5, decay, t, y, 0.1, tol, hmax, h, kflag, 0, nullptr, nullptr); });
  const std::string expected =
      "\n\n     STEP   F-CALLS        T                         H     Y1(T)..\n\n\n"
      "         0        0   0.00000000000D+00 0.10000D+00   0.10000000000D+01   0.20000000000D+01   "
      "0.30000000000D+01   0.40000000000D+01\n"
      "                                                      0.50000000000D+01\n";
  EXPECT_EQ(out.substr(0, expected.size()), expected);
}

TEST(Eulrel, PublishesTheSubstepSize) {
  diviva::bhjeul.hj = 0.0;
  double t = 0.0, y[1] = {1.0}, tol = 1e-6, hmax = 1.0, h = 0.2;
  int kflag = 0;
  diviva::eulrel(1, decay, t, y, 0.2, tol, hmax, h, kflag, 1, nullptr, nullptr);
  EXPECT_GT(diviva::bhjeul.hj, 0.0);
  EXPECT_LE(diviva::bhjeul.hj, 0.2 / 2.0);
}

TEST(Eulrel, StepLimitIsFarHigher) {
  // 300 steps end EULEX, not the variant.
  double t = 0.0, y[1] = {1.0}, tol = 1e-6, hmax = 1e-3, h = 1e-3;
  int kflag = 0;
  diviva::eulrel(1, decay, t, y, 1.0, tol, hmax, h, kflag, 0, nullptr, nullptr);
  EXPECT_EQ(kflag, 0);
  EXPECT_EQ(t, 1.0);
  EXPECT_NEAR(y[0], std::exp(-1.0), 1e-6);
}

}  // namespace

namespace {

TEST(Eulrel, StepLimitMessageShowsTheWholeLimit) {
  double t = 0.0, y[1] = {1.0}, tol = 1e-3, hmax = 1e-9, h = 1e-9;
  int kflag = 1;
  const std::string out =
      capture([&] { diviva::eulrel(1, decay, t, y, 1.0, tol, hmax, h, kflag, 0, nullptr, nullptr); });
  EXPECT_EQ(kflag, -2);
  EXPECT_NE(out.find("\n\n\n EULEX     - ERROR -   MORE THAN NSTMAX=300000 INTEGRATION STEPS\n\n\n"),
            std::string::npos);
}

}  // namespace

namespace {

TEST(Teseul, ListsTheEndPointOfTheTestProblem) {
  const std::string out = capture([] { diviva::teseul(); });
  ASSERT_GE(out.size(), 40u);
  EXPECT_EQ(out.substr(0, 34), "0EULEX    - February 19, 1988   \n0");
  const std::size_t pos = out.rfind("  SOLUTION AT T=  ");
  ASSERT_NE(pos, std::string::npos);
  const std::string tail = out.substr(pos);
  EXPECT_EQ(tail.substr(0, 44), "  SOLUTION AT T=    -0.2000000000000000E+02\n");
  const double y1 = std::stod(tail.substr(44 + 10, 25));
  const double y2 = std::stod(tail.substr(44 + 35, 25));
  EXPECT_NEAR(y1, 12.5 * std::log(5.0) - 6.0, 1e-3);
  EXPECT_NEAR(y2, 2.4, 1e-4);
}

}  // namespace
