// Parametric sensitivities of DASSL: against the exact sensitivities of a
// linear problem and against finite differences of whole integrations of
// Robertson's problem, in both forms of dG/dy'.

#include <algorithm>
#include <cmath>
#include <vector>

#include "dassl_fixture.h"
#include "diviva/dassl/dassl_step.h"

namespace {

using dassl_test::DasslRun;

// y' = -p1 y + p2
void relax(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* rpar,
           int* /*ipar*/) {
  delta[0] = yp[0] + rpar[0] * y[0] - rpar[1];
}

TEST(DasslSensitivity, LinearProblemMatchesExactSensitivities) {
  const double p1 = 2.0, p2 = 1.0;
  DasslRun r(1, 2);
  r.rpar[0] = p1;
  r.rpar[1] = p2;
  r.y = {1.0, 0.0, 0.0};
  r.yp = {-p1 + p2, -1.0, 1.0};  // s1' = -y - p1 s1, s2' = 1 - p1 s2
  r.rtol = {1e-8};
  r.atol = {1e-10};
  r.srtol = {1e-8};
  r.satol = {1e-10};
  for (double tout : {0.25, 1.0, 3.0}) {
    r.call(relax, tout);
    ASSERT_EQ(r.idid, 3);
    const double e = std::exp(-p1 * tout);
    const double c = p2 / p1;
    const double y = c + (1.0 - c) * e;
    const double s1 = -p2 / (p1 * p1) * (1.0 - e) - (1.0 - c) * tout * e;
    const double s2 = (1.0 - e) / p1;
    EXPECT_NEAR(r.y[0], y, 1e-7);
    EXPECT_NEAR(r.y[1], s1, 1e-6) << "t=" << tout;
    EXPECT_NEAR(r.y[2], s2, 1e-6) << "t=" << tout;
    EXPECT_NEAR(r.yp[2], 1.0 - p1 * r.y[2], 1e-5);
  }
  EXPECT_EQ(r.rpar[0], p1);  // parameters restored after every perturbation
  EXPECT_EQ(r.rpar[1], p2);
}

// Robertson's problem with the conservation law first and the state ordered
// so that dG/dy' = diag(0, 1, 1): z = (y3, y1, y2), parameters the rate
// constants.
void robertson_alg_first(double /*t*/, const double* z, const double* zp, double* delta, int& /*ires*/,
                         double* rpar, int* /*ipar*/) {
  const double k1 = rpar[0], k2 = rpar[1], k3 = rpar[2];
  const double y3 = z[0], y1 = z[1], y2 = z[2];
  delta[0] = (y2 + y3) + (y1 - 1.0);  // small terms first, y1 - 1 exact
  delta[1] = zp[1] - (-k1 * y1 + k2 * y2 * y3);
  delta[2] = zp[2] - (k1 * y1 - k2 * y2 * y3 - k3 * y2 * y2);
}

// The natural order with the algebraic equation last, for the sparse form
// of dG/dy'.
void robertson(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* rpar,
               int* /*ipar*/) {
  const double k1 = rpar[0], k2 = rpar[1], k3 = rpar[2];
  delta[0] = yp[0] - (-k1 * y[0] + k2 * y[1] * y[2]);
  delta[1] = yp[1] - (k1 * y[0] - k2 * y[1] * y[2] - k3 * y[1] * y[1]);
  delta[2] = (y[1] + y[2]) + (y[0] - 1.0);
}

constexpr double kRates[3] = {0.04, 1.0e4, 3.0e7};

// State at TEND without sensitivities, tight tolerances, given rates.
std::vector<double> robertson_state(const double* rates, double tend) {
  DasslRun r(3);
  for (int j = 0; j < 3; ++j) r.rpar[j] = rates[j];
  r.y = {1.0, 0.0, 0.0};
  r.yp = {-rates[0], rates[0], 0.0};
  r.rtol = {1e-10};
  r.atol = {1e-15};
  r.call(robertson, tend);
  EXPECT_EQ(r.idid, 3);
  return r.y;
}

// dy/dp_j * p_j by central differences of whole integrations.
double fd_scaled(int comp, int j, double tend) {
  double up[3] = {kRates[0], kRates[1], kRates[2]};
  double dn[3] = {kRates[0], kRates[1], kRates[2]};
  const double rel = 1e-4;
  up[j] *= 1.0 + rel;
  dn[j] *= 1.0 - rel;
  return (robertson_state(up, tend)[comp] - robertson_state(dn, tend)[comp]) / (2.0 * rel);
}

void expect_matches_fd(const std::vector<double>& sens_y1, const std::vector<double>& sens_y2, double tend) {
  for (int j = 0; j < 3; ++j) {
    const double fd1 = fd_scaled(0, j, tend);
    const double fd2 = fd_scaled(1, j, tend);
    EXPECT_NEAR(sens_y1[j] * kRates[j], fd1, 2e-3 * std::abs(fd1) + 1e-7) << "p" << j + 1;
    EXPECT_NEAR(sens_y2[j] * kRates[j], fd2, 2e-3 * std::abs(fd2) + 1e-11) << "p" << j + 1;
  }
}

TEST(DasslSensitivity, RobertsonIdentityFormAgainstFiniteDifferences) {
  const double tend = 10.0;
  DasslRun r(3, 3);
  for (int j = 0; j < 3; ++j) r.rpar[j] = kRates[j];
  r.isens[2] = 1;  // one leading algebraic equation
  r.y.assign(12, 0.0);
  r.yp.assign(12, 0.0);
  r.y[0] = 0.0;
  r.y[1] = 1.0;
  r.y[2] = 0.0;
  r.yp[1] = -kRates[0];
  r.yp[2] = kRates[0];
  // initial s_j' from the parameter derivatives: s1' = (-y1, y1) in rows 2, 3
  r.yp[3 + 1] = -1.0;
  r.yp[3 + 2] = 1.0;
  r.rtol = {1e-8};
  r.atol = {1e-12};
  r.srtol = {1e-6};
  r.satol = {1e-10};
  r.call(robertson_alg_first, tend);
  ASSERT_EQ(r.idid, 3);
  std::vector<double> s_y1(3), s_y2(3);
  for (int j = 0; j < 3; ++j) {
    s_y1[j] = r.y[3 * (j + 1) + 1];
    s_y2[j] = r.y[3 * (j + 1) + 2];
  }
  expect_matches_fd(s_y1, s_y2, tend);
  // the conservation law holds for the sensitivities too: sum s_j = 0
  for (int j = 1; j <= 3; ++j) {
    const double scale = std::max({std::abs(r.y[3 * j]), std::abs(r.y[3 * j + 1]), std::abs(r.y[3 * j + 2])});
    EXPECT_NEAR(r.y[3 * j] + r.y[3 * j + 1] + r.y[3 * j + 2], 0.0, 1e-8 * scale);
  }
}

TEST(DasslSensitivity, RobertsonSparseFormMatchesIdentityForm) {
  const double tend = 10.0;
  DasslRun r(3, 3);
  for (int j = 0; j < 3; ++j) r.rpar[j] = kRates[j];
  r.isens[1] = 2;  // dG/dy' given as entries
  r.isens[5] = 2;
  r.iswork = {1, 1, 2, 2};
  r.lisw = 4;
  r.swork[3] = 1.0;  // EMAT from SWORK(NEQ+1)
  r.swork[4] = 1.0;
  r.y = {1.0, 0.0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  r.yp = {-kRates[0], kRates[0], 0.0, -1.0, 1.0, 0, 0, 0, 0, 0, 0, 0};
  r.rtol = {1e-8};
  r.atol = {1e-12};
  r.srtol = {1e-6};
  r.satol = {1e-10};
  r.call(robertson, tend);
  ASSERT_EQ(r.idid, 3);
  std::vector<double> s_y1(3), s_y2(3);
  for (int j = 0; j < 3; ++j) {
    s_y1[j] = r.y[3 * (j + 1)];
    s_y2[j] = r.y[3 * (j + 1) + 1];
  }
  expect_matches_fd(s_y1, s_y2, tend);
}

TEST(DasslSensitivity, ParameterDerivativeByForwardDifference) {
  // G = y' + p1 y - p2 at y = 3: dG/dp1 = 3, dG/dp2 = -1; zero parameter
  // perturbed by sqrt(uround).
  double rpar[2] = {0.0, 5.0};
  double y[1] = {3.0}, yp[1] = {0.0}, base[1], dtem[1], dfdp[1];
  int ires = 0;
  relax(0.0, y, yp, base, ires, rpar, nullptr);
  const double u = diviva::d1mach(4);
  diviva::dfdpj(0.0, y, yp, 1, dtem, 1, base, dfdp, rpar, nullptr, u, ires, relax);
  EXPECT_NEAR(dfdp[0], 3.0, 1e-7);
  EXPECT_EQ(rpar[0], 0.0);
  diviva::dfdpj(0.0, y, yp, 1, dtem, 2, base, dfdp, rpar, nullptr, u, ires, relax);
  EXPECT_NEAR(dfdp[0], -1.0, 1e-7);
  EXPECT_EQ(rpar[1], 5.0);
}

// The caller's rule for the parameter increments comes with the problem:
// G = y' - p1^2 + p2 y is not affine in p1, so a difference over p1's whole
// value (the rule claims it) gives ((2 p1)^2 - p1^2) / p1 = 3 p1, where the
// integrator's own increment gives 2 p1; p2, outside the rule, keeps the
// small increment.
void square(double, const double* y, const double* yp, double* delta, int& ires, double* rpar, int*) {
  ires = 0;
  delta[0] = yp[0] - rpar[0] * rpar[0] + rpar[1] * y[0];
}

TEST(DasslSensitivity, ParameterIncrementsOfTheCallersRule) {
  double rpar[2] = {2.0, 5.0};
  double y[1] = {3.0}, yp[1] = {0.0}, base[1], dtem[1], dfdp[1];
  int ires = 0;
  square(0.0, y, yp, base, ires, rpar, nullptr);
  const double u = diviva::d1mach(4);
  const diviva::ParameterSteps whole_p1{.first = 1, .count = 1};
  diviva::dfdpj(0.0, y, yp, 1, dtem, 1, base, dfdp, rpar, nullptr, u, ires, square, whole_p1);
  EXPECT_NEAR(dfdp[0], -3.0 * 2.0, 1e-12);
  diviva::dfdpj(0.0, y, yp, 1, dtem, 1, base, dfdp, rpar, nullptr, u, ires, square);
  EXPECT_NEAR(dfdp[0], -2.0 * 2.0, 1e-6);
  diviva::dfdpj(0.0, y, yp, 1, dtem, 2, base, dfdp, rpar, nullptr, u, ires, square, whole_p1);
  EXPECT_NEAR(dfdp[0], 3.0, 1e-6);
  EXPECT_EQ(rpar[0], 2.0);
  EXPECT_EQ(rpar[1], 5.0);
}

TEST(DasslSensitivity, NoReevaluationOptionGivesTheSameResult) {
  // ISENS(4) = 1 must not take the base residual from a Newton correction.
  auto run = [](int noeval) {
    DasslRun r(1, 2);
    r.rpar[0] = 2.0;
    r.rpar[1] = 1.0;
    r.isens[3] = noeval;
    r.y = {1.0, 0.0, 0.0};
    r.yp = {-1.0, -1.0, 1.0};
    r.rtol = {1e-8};
    r.atol = {1e-10};
    r.srtol = {1e-8};
    r.satol = {1e-10};
    r.call(relax, 1.0);
    EXPECT_EQ(r.idid, 3);
    return r.y;
  };
  const std::vector<double> a = run(0);
  const std::vector<double> b = run(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
}

}  // namespace

namespace {

// dG/dy' of the natural Robertson ordering: ones at (1,1) and (2,2).
void robertson_dfdyp(int /*neq*/, int /*neqt*/, double /*x*/, const double* /*y*/, const double* /*yp*/,
                     double* emat, int* iswork, int nnz, double* /*rpar*/, int* /*ipar*/) {
  ASSERT_EQ(nnz, 2);
  emat[0] = 1.0;
  emat[1] = 1.0;
  iswork[0] = 1;
  iswork[1] = 1;
  iswork[2] = 2;
  iswork[3] = 2;
}

TEST(DasslSensitivity, SparseFormFromTheInstalledRoutine) {
  diviva::set_dassl_udfdyp(robertson_dfdyp);
  DasslRun r(3, 1);
  r.rpar[0] = kRates[0];
  r.rpar[1] = kRates[1];
  r.rpar[2] = kRates[2];
  r.isens[1] = 2;
  r.isens[5] = 2;
  r.lisw = 4;
  r.y = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  r.yp = {-kRates[0], kRates[0], 0.0, -1.0, 1.0, 0.0};
  r.rtol = {1e-8};
  r.atol = {1e-12};
  r.srtol = {1e-6};
  r.satol = {1e-10};
  r.call(robertson, 10.0);
  diviva::set_dassl_udfdyp(nullptr);
  ASSERT_EQ(r.idid, 3);
  const double fd = fd_scaled(0, 0, 10.0);
  EXPECT_NEAR(r.y[3] * kRates[0], fd, 2e-3 * std::abs(fd));
}

}  // namespace

namespace {

int g_relax_calls = 0;

// Two independent relaxations y_i' = -a_i y_i + b_i: four parameters
// (a1, b1, a2, b2) on two components.
void two_relaxations(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* rpar,
                     int* /*ipar*/) {
  ++g_relax_calls;
  delta[0] = yp[0] + rpar[0] * y[0] - rpar[1];
  delta[1] = yp[1] + rpar[2] * y[1] - rpar[3];
}

TEST(DasslSensitivity, MoreParametersThanComponentsTakeOneJacobianPerStep) {
  const double a[2] = {2.0, 0.5}, b[2] = {1.0, 3.0}, y0[2] = {1.0, 2.0};
  DasslRun r(2, 4);
  r.rpar[0] = a[0];
  r.rpar[1] = b[0];
  r.rpar[2] = a[1];
  r.rpar[3] = b[1];
  // State, then per parameter its sensitivity of both components; at t = 0
  // s = 0 and s' = dG/dp with the sign turned: -y_i for a_i, 1 for b_i.
  r.y = {y0[0], y0[1], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  r.yp = {-a[0] * y0[0] + b[0], -a[1] * y0[1] + b[1], -y0[0], 0.0, 1.0, 0.0, 0.0, -y0[1], 0.0, 1.0};
  r.rtol = {1e-8};
  r.atol = {1e-10};
  r.srtol = {1e-8};
  r.satol = {1e-10};
  g_relax_calls = 0;
  const double tout = 2.0;
  r.call(two_relaxations, tout, {.parameters = {.products_by_jacobian = true}});
  ASSERT_EQ(r.idid, 3);
  for (int i = 0; i < 2; ++i) {
    const double e = std::exp(-a[i] * tout);
    const double c = b[i] / a[i];
    const double da = -b[i] / (a[i] * a[i]) * (1.0 - e) - (y0[i] - c) * tout * e;
    const double db = (1.0 - e) / a[i];
    EXPECT_NEAR(r.y[i], c + (y0[i] - c) * e, 1e-7);
    EXPECT_NEAR(r.y[2 + 4 * i + i], da, 1e-6) << "component " << i;
    EXPECT_NEAR(r.y[4 + 4 * i + i], db, 1e-6) << "component " << i;
    EXPECT_NEAR(r.y[2 + 4 * i + (1 - i)], 0.0, 1e-12) << "component " << i;
    EXPECT_NEAR(r.y[4 + 4 * i + (1 - i)], 0.0, 1e-12) << "component " << i;
  }
  // The sensitivity update of a step: one evaluation per parameter for
  // dG/dp and one Jacobian of 2 x 2 central differences for every
  // parameter and correction, 8 in all; the products along each
  // sensitivity took 2 per parameter and correction, 8 per correction on
  // top of dG/dp (17.6 a step in all).  The state's corrector and its
  // Jacobians take under 7 a step here (4.7).
  EXPECT_LE(g_relax_calls, r.steps() * (4 + 2 * 2 + 7));
}

}  // namespace
