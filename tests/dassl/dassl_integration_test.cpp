// DASSL on problems with known answers: Robertson's kinetics as a DAE,
// a linear oscillator with its exact solution (order and step control),
// dense against banded iteration matrices, consistent initial derivatives,
// stop time, and the failure returns with their messages.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dassl_fixture.h"

namespace {

using dassl_test::capture;
using dassl_test::DasslRun;

// Robertson's problem with the conservation law as algebraic equation.
void robertson(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* rpar,
               int* /*ipar*/) {
  const double k1 = rpar[0], k2 = rpar[1], k3 = rpar[2];
  delta[0] = yp[0] - (-k1 * y[0] + k2 * y[1] * y[2]);
  delta[1] = yp[1] - (k1 * y[0] - k2 * y[1] * y[2] - k3 * y[1] * y[1]);
  // The small components are summed first and y1 - 1 is exact, so that the
  // tiny perturbations of the difference quotients are not rounded away.
  delta[2] = (y[1] + y[2]) + (y[0] - 1.0);
}

DasslRun robertson_run() {
  DasslRun r(3);
  r.rpar[0] = 0.04;
  r.rpar[1] = 1.0e4;
  r.rpar[2] = 3.0e7;
  r.y = {1.0, 0.0, 0.0};
  r.yp = {-0.04, 0.04, 0.0};
  r.info[1] = 1;
  r.rtol = {1e-8, 1e-8, 1e-8};
  r.atol = {1e-10, 1e-14, 1e-10};
  return r;
}

TEST(DasslRobertson, MatchesReferenceValues) {
  // Reference solution of Robertson's problem (published values at t = 0.4
  // and 40, e.g. Hairer & Wanner; all three confirmed by an extrapolated
  // implicit Euler integration on a graded mesh).
  struct Ref {
    double t, y1, y2, y3, rel;
  };
  const Ref refs[] = {
      {0.4, 9.8517211e-01, 3.3863954e-05, 1.4794022e-02, 2e-5},
      {40.0, 7.1582707e-01, 9.1855348e-06, 2.8416375e-01, 2e-5},
      {4.0e5, 4.9382745e-03, 1.9849941e-08, 9.9506171e-01, 1e-4},
  };
  DasslRun r = robertson_run();
  for (const Ref& ref : refs) {
    r.call(robertson, ref.t);
    ASSERT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, ref.t);
    EXPECT_NEAR(r.y[0] / ref.y1, 1.0, ref.rel) << "t=" << ref.t;
    EXPECT_NEAR(r.y[1] / ref.y2, 1.0, ref.rel) << "t=" << ref.t;
    EXPECT_NEAR(r.y[2] / ref.y3, 1.0, ref.rel) << "t=" << ref.t;
    EXPECT_NEAR(r.y[0] + r.y[1] + r.y[2], 1.0, 1e-12);
  }
  EXPECT_GT(r.iwork[12], 0);  // matrix evaluations
  EXPECT_GT(r.iwork[11], r.iwork[10]);  // residuals > steps
}

// y1' = y2, y2' = -y1 written implicitly; y = (sin t, cos t).
void oscillator(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* /*rpar*/,
                int* /*ipar*/) {
  delta[0] = yp[0] - y[1];
  delta[1] = yp[1] + y[0];
}

struct OscResult {
  double err;
  int steps;
  int max_order;
};

OscResult oscillate(double tol, int maxord = 5) {
  DasslRun r(2);
  r.y = {0.0, 1.0};
  r.yp = {1.0, 0.0};
  r.rtol = {tol};
  r.atol = {tol};
  r.info[2] = 1;  // one step per call
  if (maxord < 5) {
    r.info[8] = 1;
    r.iwork[2] = maxord;
  }
  const double tend = 10.0;
  int max_order = 0;
  double err = 0.0;
  for (int calls = 0; calls < 100000; ++calls) {
    r.call(oscillator, tend);
    EXPECT_GT(r.idid, 0);
    if (r.idid <= 0) break;
    max_order = std::max(max_order, r.iwork[7]);
    err = std::max({err, std::abs(r.y[0] - std::sin(r.t)), std::abs(r.y[1] - std::cos(r.t))});
    if (r.idid == 3) break;
  }
  EXPECT_EQ(r.t, tend);
  return {err, r.steps(), max_order};
}

// INFO(12) = 1: the rows of the iteration matrix are scaled before it is
// factored (dense and banded).  The solution is the same to the tolerance,
// with its algebraic row written in a unit 1e20 times smaller, and the work
// array needs NEQ more words for the row factors.
void robertson_small_row(double t, const double* y, const double* yp, double* delta, int& ires, double* rpar,
                         int* ipar) {
  robertson(t, y, yp, delta, ires, rpar, ipar);
  delta[2] *= 1e-20;
}

TEST(DasslRobertson, ScaledRowsGiveTheReferenceValues) {
  for (const bool band : {false, true}) {
    SCOPED_TRACE(band ? "banded" : "dense");
    const DasslRun dense = robertson_run();
    DasslRun r = band ? DasslRun(3, 0, 2, 2) : dense;
    r.rpar = dense.rpar;
    r.y = dense.y;
    r.yp = dense.yp;
    r.info[1] = 1;
    r.rtol = dense.rtol;
    r.atol = dense.atol;
    r.info[11] = 1;
    // The fixture's RWORK has no room for the row factors.
    const std::string out = capture([&] { r.call(robertson_small_row, 40.0); });
    EXPECT_EQ(r.idid, -33);
    EXPECT_NE(out.find("RWORK LENGTH NEEDED"), std::string::npos) << out;
    r.info[0] = 0;
    r.lrw += 3;
    r.rwork.assign(static_cast<std::size_t>(r.lrw), 0.0);
    r.call(robertson_small_row, 40.0);
    ASSERT_EQ(r.idid, 3);
    EXPECT_NEAR(r.y[0] / 7.1582707e-01, 1.0, 2e-5);
    EXPECT_NEAR(r.y[1] / 9.1855348e-06, 1.0, 2e-5);
    EXPECT_NEAR(r.y[2] / 2.8416375e-01, 1.0, 2e-5);
  }
}

TEST(DasslExactSolution, ErrorFollowsToleranceAndOrderRises) {
  const OscResult loose = oscillate(1e-4);
  const OscResult tight = oscillate(1e-8);
  EXPECT_LT(loose.err, 50 * 1e-4);
  EXPECT_LT(tight.err, 200 * 1e-8);
  EXPECT_LT(tight.err, loose.err / 100.0);
  EXPECT_GT(tight.steps, loose.steps);
  EXPECT_EQ(tight.max_order, 5);
  EXPECT_GE(loose.max_order, 3);
}

TEST(DasslExactSolution, MaximalOrderLimitsTheOrder) {
  const OscResult free = oscillate(1e-6);
  const OscResult first = oscillate(1e-6, 1);
  const OscResult second = oscillate(1e-6, 2);
  EXPECT_EQ(first.max_order, 1);
  EXPECT_EQ(second.max_order, 2);
  EXPECT_GT(first.steps, 4 * second.steps);
  EXPECT_GT(second.steps, free.steps);
  EXPECT_LT(first.err, 1e-2);
}

TEST(DasslExactSolution, IntervalModeInterpolatesToEachOutputTime) {
  DasslRun r(2);
  r.y = {0.0, 1.0};
  r.yp = {1.0, 0.0};
  r.rtol = {1e-8};
  r.atol = {1e-8};
  for (int i = 1; i <= 20; ++i) {
    const double tout = 0.5 * i;
    r.call(oscillator, tout);
    ASSERT_EQ(r.idid, 3);
    EXPECT_EQ(r.t, tout);
    EXPECT_NEAR(r.y[0], std::sin(tout), 2e-6);
    EXPECT_NEAR(r.yp[0], std::cos(tout), 2e-5);
    EXPECT_GE(r.rwork[3], tout);  // the integrator may be ahead of TOUT
  }
}

TEST(DasslExactSolution, StopTimeIsNeverPassed) {
  DasslRun r(2);
  r.y = {0.0, 1.0};
  r.yp = {1.0, 0.0};
  r.info[2] = 1;
  r.info[3] = 1;
  r.rwork[0] = 2.0;  // TSTOP
  int last = 0;
  for (int calls = 0; calls < 10000; ++calls) {
    r.call(oscillator, 2.0);
    ASSERT_GT(r.idid, 0);
    EXPECT_LE(r.rwork[3], 2.0 + 1e-12);
    last = r.idid;
    if (r.idid != 1) break;
  }
  EXPECT_TRUE(last == 2 || last == 3);
  EXPECT_EQ(r.t, 2.0);
  EXPECT_NEAR(r.y[0], std::sin(2.0), 1e-4);
}

// Nonlinear chain with two lower and one upper neighbour.
constexpr int kChain = 12;
void chain(double t, const double* y, const double* yp, double* delta, int& /*ires*/, double* /*rpar*/,
           int* /*ipar*/) {
  for (int i = 0; i < kChain; ++i) {
    const double ym1 = i >= 1 ? y[i - 1] : 1.0;
    const double ym2 = i >= 2 ? y[i - 2] : 0.5;
    const double yp1 = i + 1 < kChain ? y[i + 1] : 0.0;
    delta[i] = yp[i] - (-2.0 * y[i] * y[i] + 0.8 * ym1 + 0.3 * ym2 - 0.4 * yp1 + 0.1 * std::sin(t));
  }
}

TEST(DasslIterationMatrix, BandedAndDenseAgree) {
  DasslRun dense(kChain);
  DasslRun band(kChain, 0, 2, 1);
  for (DasslRun* r : {&dense, &band}) {
    std::fill(r->y.begin(), r->y.end(), 0.2);
    std::vector<double> delta(kChain);
    std::vector<double> zero(kChain, 0.0);
    int ires = 0;
    chain(0.0, r->y.data(), zero.data(), delta.data(), ires, nullptr, nullptr);
    for (int i = 0; i < kChain; ++i) r->yp[i] = -delta[i];  // consistent y'
    r->rtol = {1e-7};
    r->atol = {1e-9};
  }
  for (double tout : {0.5, 2.0, 5.0}) {
    dense.call(chain, tout);
    band.call(chain, tout);
    ASSERT_EQ(dense.idid, 3);
    ASSERT_EQ(band.idid, 3);
    for (int i = 0; i < kChain; ++i) EXPECT_NEAR(band.y[i], dense.y[i], 1e-10 * (1.0 + std::abs(dense.y[i])));
  }
  EXPECT_EQ(band.iwork[3], 5);
  EXPECT_EQ(dense.iwork[3], 2);
  EXPECT_EQ(band.steps(), dense.steps());
  EXPECT_EQ(band.iwork[12], dense.iwork[12]);
}

// y1' + y1 - y2 = 0, y2 - 2 = 0: y1 = 2 + (y1(0) - 2) e^-t.
void semi_explicit(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* /*rpar*/,
                   int* /*ipar*/) {
  delta[0] = yp[0] + y[0] - y[1];
  delta[1] = y[1] - 2.0;
}

TEST(DasslInitialDerivatives, InconsistentStartIsMadeConsistent) {
  DasslRun r(2);
  r.y = {1.0, 2.0};  // y1' unknown
  r.yp = {0.0, 0.0};
  r.info[10] = 1;
  r.info[2] = 1;
  r.rtol = {1e-4};
  r.atol = {1e-6};
  r.call(semi_explicit, 1.0);
  ASSERT_EQ(r.idid, 1);
  EXPECT_NEAR(r.y[1], 2.0, 1e-6);
  EXPECT_EQ(r.steps(), 1);
  EXPECT_GE(r.iwork[12], 2);  // the start-up matrix is counted with the step's
  EXPECT_GE(r.iwork[11], 4);
  for (int i = 0; i < 1000 && r.idid == 1; ++i) r.call(semi_explicit, 1.0);
  ASSERT_EQ(r.idid, 3);
  EXPECT_NEAR(r.y[0], 2.0 - std::exp(-1.0), 2e-3);
  EXPECT_NEAR(r.yp[0], std::exp(-1.0), 2e-3);
}

// Engine-style use: one step per call with a given initial step.
TEST(DasslEngineUse, OneStepPerCallWithGivenInitialStep) {
  DasslRun r = robertson_run();
  r.info[1] = 0;
  r.rtol = {1e-6};
  r.atol = {1e-12};
  r.info[2] = 1;
  r.info[7] = 1;
  r.rwork[2] = 1e-6;
  int calls = 0;
  double tprev = 0.0;
  while (r.t < 100.0 && calls < 5000) {
    r.call(robertson, 100.0);
    ASSERT_GT(r.idid, 0);
    ++calls;
    EXPECT_GT(r.t, tprev);
    EXPECT_GT(r.rwork[2], 0.0);  // next step
    EXPECT_GT(r.rwork[6], 0.0);  // last step
    tprev = r.t;
  }
  EXPECT_EQ(r.idid, 3);
  EXPECT_EQ(calls, r.steps());
  EXPECT_GE(r.iwork[13], 0);
  EXPECT_GE(r.iwork[14], 0);
}

// ---- failure returns ----------------------------------------------------

void refuses_after_half(double t, const double* y, const double* yp, double* delta, int& ires, double* rpar,
                        int* ipar) {
  oscillator(t, y, yp, delta, ires, rpar, ipar);
  if (t > 0.5) ires = -1;
}

void ends_after_half(double t, const double* y, const double* yp, double* delta, int& ires, double* rpar,
                     int* ipar) {
  oscillator(t, y, yp, delta, ires, rpar, ipar);
  if (t > 0.5) ires = -2;
}

// G = (y1 + y2 - 1, 2 y1 + 2 y2 - 2): the iteration matrix is singular.
void singular(double /*t*/, const double* y, const double* /*yp*/, double* delta, int& /*ires*/, double* /*rpar*/,
              int* /*ipar*/) {
  delta[0] = y[0] + y[1] - 1.0;
  delta[1] = 2.0 * y[0] + 2.0 * y[1] - 2.0;
}

DasslRun oscillator_run() {
  DasslRun r(2);
  r.y = {0.0, 1.0};
  r.yp = {1.0, 0.0};
  return r;
}

void expect_at_last_point(const DasslRun& r) {
  EXPECT_EQ(r.info[0], -1);
  EXPECT_EQ(r.t, r.rwork[3]);
  EXPECT_NEAR(r.y[0], std::sin(r.t), 1e-4);
}

TEST(DasslFailures, ResidualRefusingEveryAttempt) {
  DasslRun r = oscillator_run();
  const std::string out = capture([&] { r.call(refuses_after_half, 1.0); });
  EXPECT_EQ(r.idid, -10);
  expect_at_last_point(r);
  EXPECT_LE(r.t, 0.5);
  EXPECT_NE(out.find(" DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" DASSL--  CORRECTOR COULD NOT CONVERGE BECAUSE\n DASSL--  IRES WAS EQUAL TO MINUS ONE\n"),
            std::string::npos);
  EXPECT_GE(r.iwork[14], 10);
}

TEST(DasslFailures, ResidualEndingTheIntegration) {
  DasslRun r = oscillator_run();
  const std::string out = capture([&] { r.call(ends_after_half, 1.0); });
  EXPECT_EQ(r.idid, -11);
  expect_at_last_point(r);
  EXPECT_NE(out.find(" DASSL--  AT T (=R1) AND STEPSIZE H (=R2)\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" DASSL--  IRES WAS EQUAL TO MINUS TWO\n"), std::string::npos);
}

TEST(DasslFailures, SingularIterationMatrix) {
  DasslRun r(2);
  r.y = {0.5, 0.5};
  const std::string out = capture([&] { r.call(singular, 1.0); });
  EXPECT_EQ(r.idid, -8);
  EXPECT_EQ(r.t, 0.0);
  EXPECT_NE(out.find(" DASSL--  ITERATION MATRIX IS SINGULAR\n"), std::string::npos) << out;
}

// A fast oscillation: y1' = w y2, y2' = -w y1.
void fast_oscillator(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* rpar,
                     int* /*ipar*/) {
  delta[0] = yp[0] - rpar[0] * y[1];
  delta[1] = yp[1] + rpar[0] * y[0];
}

TEST(DasslFailures, TwoThousandStepsPerCall) {
  DasslRun r(2);
  r.rpar[0] = 500.0;
  r.y = {0.0, 1.0};
  r.yp = {500.0, 0.0};
  r.rtol = {1e-8};
  r.atol = {1e-8};
  std::string out = capture([&] { r.call(fast_oscillator, 10.0); });
  EXPECT_EQ(r.idid, -1);
  EXPECT_EQ(r.steps(), 2000);
  EXPECT_EQ(r.t, r.rwork[3]);
  EXPECT_LT(r.t, 10.0);
  EXPECT_NEAR(r.y[0], std::sin(500.0 * r.t), 1e-4);
  EXPECT_EQ(out.substr(0, out.find('\n')), " DASSL--  AT CURRENT T (=R1) 2000 STEPS");
  EXPECT_NE(out.find(" DASSL--  TAKEN ON THIS CALL BEFORE REACHING TOUT\n"), std::string::npos);
  const double t1 = r.t;
  r.info[0] = 1;  // continue for another 2000 steps
  out = capture([&] { r.call(fast_oscillator, 10.0); });
  EXPECT_EQ(r.idid, -1);
  EXPECT_EQ(r.steps(), 4000);
  EXPECT_GT(r.t, t1);
}

TEST(DasslExactSolution, MaximalStepAppliesAtEachCall) {
  DasslRun r(2);
  r.y = {0.0, 1.0};
  r.yp = {1.0, 0.0};
  r.info[2] = 1;
  r.info[6] = 1;
  r.rwork[1] = 0.05;  // HMAX
  while (true) {
    r.call(oscillator, 1.0);
    ASSERT_GT(r.idid, 0);
    EXPECT_LE(r.rwork[6], 0.05 * (1.0 + 1e-12));  // the step just taken
    if (r.idid == 3) break;
  }
  EXPECT_GE(r.steps(), 20);
}

// y' = -y: the weighted size of the solution only shrinks.
void decay1(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* /*rpar*/,
            int* /*ipar*/) {
  delta[0] = yp[0] + y[0];
}

TEST(DasslFailures, TooMuchAccuracyRaisesTolerances) {
  DasslRun r(1);
  r.y = {1.0};
  r.yp = {-1.0};
  r.rtol = {1e-20};
  r.atol = {1e-20};
  const std::string out = capture([&] { r.call(decay1, 1.0); });
  EXPECT_EQ(r.idid, -2);
  EXPECT_EQ(r.info[0], -1);
  EXPECT_EQ(r.t, 0.0);
  EXPECT_GT(r.rtol[0], 1e-15);
  EXPECT_GT(r.atol[0], 1e-15);
  EXPECT_EQ(out,
            " DASSL--  AT T (=R1) TOO MUCH ACCURACY REQUESTED\n"
            "      IN ABOVE MESSAGE,  R1 =  0.0000000000000D+00\n"
            " DASSL--  FOR PRECISION OF MACHINE. RTOL AND ATOL\n"
            " DASSL--  WERE INCREASED TO APPROPRIATE VALUES\n");
  r.info[0] = 1;  // go on with the raised tolerances
  r.call(decay1, 1.0);
  EXPECT_EQ(r.idid, 3);
  EXPECT_NEAR(r.y[0], std::exp(-1.0), 1e-12);
}

TEST(DasslFailures, InitialDerivativesThatCannotBeComputed) {
  DasslRun r(2);
  r.y = {0.5, 0.5};
  r.info[10] = 1;
  const std::string out = capture([&] { r.call(singular, 1.0); });
  EXPECT_EQ(r.idid, -12);
  EXPECT_EQ(r.info[0], -1);
  EXPECT_EQ(r.y[0], 0.5);
  EXPECT_NE(out.find(" DASSL--  INITIAL YPRIME COULD NOT BE COMPUTED\n"), std::string::npos) << out;
}

}  // namespace

namespace {

using dassl_test::DasslRun;

// Analytic iteration matrix of the chain problem, dense or banded (ML = 2,
// MU = 1) depending on IPAR(1).
void chain_pd(double /*x*/, const double* y, const double* /*yp*/, double* pd, double cj, double* /*rpar*/,
              int* ipar) {
  const bool banded = ipar[0] != 0;
  auto add = [&](int i, int j, double v) {  // 1-based row, column
    if (j < 1 || j > kChain) return;
    if (banded) {
      const int ml = 2, mu = 1, lda = 2 * ml + mu + 1;
      pd[(ml + mu + i - j) + (j - 1) * lda] += v;
    } else {
      pd[(i - 1) + (j - 1) * kChain] += v;
    }
  };
  for (int i = 1; i <= kChain; ++i) {
    add(i, i, cj + 4.0 * y[i - 1]);
    add(i, i - 1, -0.8);
    add(i, i - 2, -0.3);
    add(i, i + 1, 0.4);
  }
}

TEST(DasslIterationMatrix, AnalyticMatricesAgreeWithDifferences) {
  diviva::set_dassl_jac(chain_pd);
  DasslRun diff(kChain);
  DasslRun dense(kChain);
  DasslRun band(kChain, 0, 2, 1);
  dense.info[4] = 1;
  band.info[4] = 1;
  band.ipar[0] = 1;
  for (DasslRun* r : {&diff, &dense, &band}) {
    std::fill(r->y.begin(), r->y.end(), 0.2);
    std::vector<double> delta(kChain), zero(kChain, 0.0);
    int ires = 0;
    chain(0.0, r->y.data(), zero.data(), delta.data(), ires, nullptr, nullptr);
    for (int i = 0; i < kChain; ++i) r->yp[i] = -delta[i];
    r->rtol = {1e-7};
    r->atol = {1e-9};
    r->call(chain, 3.0);
    EXPECT_EQ(r->idid, 3);
  }
  diviva::set_dassl_jac(nullptr);
  EXPECT_EQ(dense.iwork[3], 1);
  EXPECT_EQ(band.iwork[3], 4);
  for (int i = 0; i < kChain; ++i) {
    EXPECT_NEAR(dense.y[i], diff.y[i], 1e-8);
    EXPECT_NEAR(band.y[i], diff.y[i], 1e-8);
  }
}

// y1' = -1000 y1 (decays to round-off level), y2' = -y2.
void stiff_to_zero(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* /*rpar*/,
                   int* /*ipar*/) {
  delta[0] = yp[0] + 1000.0 * y[0];
  delta[1] = yp[1] + y[1];
}

TEST(DasslNonnegative, ConstrainedRunStaysAccurate) {
  DasslRun plain(2), kept(2);
  for (DasslRun* r : {&plain, &kept}) {
    r->y = {1.0, 1.0};
    r->yp = {-1000.0, -1.0};
    r->rtol = {1e-3};
    r->atol = {1e-6};
  }
  kept.info[9] = 1;
  plain.call(stiff_to_zero, 5.0);
  kept.call(stiff_to_zero, 5.0);
  ASSERT_EQ(plain.idid, 3);
  ASSERT_EQ(kept.idid, 3);
  EXPECT_NEAR(kept.y[1], std::exp(-5.0), 1e-3);
  EXPECT_GT(kept.y[0], -1e-5);
  EXPECT_LT(std::abs(kept.y[0]), 1e-4);
}

}  // namespace

namespace {

TEST(DasslStopTime, IntervalModeStopsAtToutAndRefusesToutBeyondTstop) {
  DasslRun r(2);
  r.y = {0.0, 1.0};
  r.yp = {1.0, 0.0};
  r.info[3] = 1;
  r.rwork[0] = 1.5;  // TSTOP
  r.call(oscillator, 1.0);
  ASSERT_EQ(r.idid, 3);
  EXPECT_EQ(r.t, 1.0);
  EXPECT_LE(r.rwork[3], 1.5);
  r.call(oscillator, 1.5);
  EXPECT_TRUE(r.idid == 2 || r.idid == 3);
  EXPECT_EQ(r.t, 1.5);
  EXPECT_LE(r.rwork[3], 1.5 + 1e-12);
  EXPECT_NEAR(r.y[0], std::sin(1.5), 1e-4);
  const std::string out = capture([&] { r.call(oscillator, 2.0); });
  EXPECT_EQ(r.idid, -33);
  EXPECT_EQ(out,
            " DASSL--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)\n"
            "      IN ABOVE,  R1 =  0.1500000000000D+01   R2 =  0.2000000000000D+01\n");
}

}  // namespace

namespace {

// An algebraic variable that jumps at t = 0.5: every step across the jump
// fails the error test, however small.
void jump(double t, const double* y, const double* /*yp*/, double* delta, int& /*ires*/, double* /*rpar*/,
          int* /*ipar*/) {
  delta[0] = y[0] - (t > 0.5 ? 1.0 : -1.0);
}

TEST(DasslFailures, RepeatedErrorTestFailures) {
  DasslRun r(1);
  r.y = {-1.0};
  r.yp = {0.0};
  const std::string out = capture([&] { r.call(jump, 1.0); });
  EXPECT_EQ(r.idid, -6);
  EXPECT_EQ(r.info[0], -1);
  EXPECT_LE(r.t, 0.5);
  EXPECT_GT(r.t, 0.49);
  EXPECT_EQ(r.y[0], -1.0);
  EXPECT_GE(r.iwork[13], 3);
  EXPECT_NE(out.find(" DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" DASSL--  ERROR TEST FAILED REPEATEDLY OR WITH ABS(H)=HMIN\n"), std::string::npos);
}

}  // namespace
