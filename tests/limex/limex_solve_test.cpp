// Integrations with known answers: Robertson's kinetics against its published
// reference values, linear systems with exact solutions, the stiff van der
// Pol oscillator, a state-dependent left-hand matrix, and one problem held in
// dense, band and block-tridiagonal storage.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "limex_support.h"

namespace {

using limex_test::identity_left;
using limex_test::Integration;

// ---- Robertson ------------------------------------------------------------------

void robertson_right(int, int, double, const double* y, double* f, double*, int*, int*, double* rpar, int*, int&,
                     int*) {
  const double k1 = rpar[0], k2 = rpar[1], k3 = rpar[2];
  f[0] = -k1 * y[0] + k2 * y[1] * y[2];
  f[1] = k1 * y[0] - k2 * y[1] * y[2] - k3 * y[1] * y[1];
  f[2] = k3 * y[1] * y[1];
}

Integration robertson(double rtol) {
  Integration r;
  r.n = 3;
  r.nzc = 3;
  r.left = identity_left;
  r.right = robertson_right;
  r.y = {1.0, 0.0, 0.0};
  r.rpar = {0.04, 1e4, 3e7};
  r.rtol = rtol;
  r.atol = {1e-12};
  r.iopt[0] = 1;
  return r;
}

TEST(LimexSolve, RobertsonMatchesReferenceAt40) {
  for (double rtol : {1e-5, 1e-8}) {
    Integration r = robertson(rtol);
    ASSERT_EQ(r.integrate(40.0), 0);
    EXPECT_EQ(r.t, 40.0);
    // Reference solution at t = 40 (Hairer & Wanner).
    const double tol = rtol * 30;
    EXPECT_NEAR(r.y[0] / 0.7158270687193983, 1.0, tol) << rtol;
    EXPECT_NEAR(r.y[1] / 9.185534764529430e-06, 1.0, tol * 10) << rtol;
    EXPECT_NEAR(r.y[2] / 0.2841637457458371, 1.0, tol) << rtol;
    EXPECT_NEAR(r.y[0] + r.y[1] + r.y[2], 1.0, 1e-12);
    // Counters are kept and plausible.
    EXPECT_GT(r.iopt[7], 5);
    EXPECT_GE(r.iopt[8], r.iopt[7]);
    EXPECT_GT(r.iopt[9], 0);
    EXPECT_GE(r.iopt[10], r.iopt[9]);
    EXPECT_EQ(r.iopt[12], r.iopt[13] - 1);
    EXPECT_EQ(r.iopt[14], r.iopt[15] - 1);
  }
}

TEST(LimexSolve, RobertsonLongRange) {
  Integration r = robertson(1e-6);
  r.atol = {1e-20};
  ASSERT_EQ(r.integrate(1e11), 0);
  EXPECT_NEAR(r.y[0] / 0.2083340149701255e-07, 1.0, 1e-3);
  EXPECT_NEAR(r.y[1] / 0.8333360770334713e-13, 1.0, 1e-3);
  EXPECT_NEAR(r.y[2], 0.9999999791665050, 1e-9);
  EXPECT_LT(r.iopt[7], 1000);
}

// ---- Linear systems with known solutions ---------------------------------------------
// B·y' = K·y with constant, non-diagonal B and K = B·V·diag(λ)·V⁻¹ has the
// solution y(t) = V·exp(diag(λ)·t)·c; the eigenvalues span four decades.

const double kB[3][3] = {{2.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, {1.0, 0.0, 3.0}};
const double kV[3][3] = {{1.0, 0.0, 0.0}, {1.0, 1.0, 0.0}, {1.0, 1.0, 1.0}};
const double kVinv[3][3] = {{1.0, 0.0, 0.0}, {-1.0, 1.0, 0.0}, {0.0, -1.0, 1.0}};
const double kLambda[3] = {-1.0, -100.0, -1e4};

struct LinearK {
  double k[3][3];
  LinearK() {
    double a[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        a[i][j] = 0.0;
        for (int m = 0; m < 3; ++m) a[i][j] += kV[i][m] * kLambda[m] * kVinv[m][j];
      }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        k[i][j] = 0.0;
        for (int m = 0; m < 3; ++m) k[i][j] += kB[i][m] * a[m][j];
      }
  }
};
const LinearK kK;

void exact_linear(double t, double* y, double* yd) {
  const double c[3] = {1.0, 2.0, -1.0};
  for (int i = 0; i < 3; ++i) {
    y[i] = yd[i] = 0.0;
    for (int m = 0; m < 3; ++m) {
      y[i] += kV[i][m] * std::exp(kLambda[m] * t) * c[m];
      yd[i] += kV[i][m] * kLambda[m] * std::exp(kLambda[m] * t) * c[m];
    }
  }
}

void linear_left(int, double* bc, int* irc, int* icc) {
  int m = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (kB[i][k] != 0.0) {
        bc[m] = kB[i][k];
        irc[m] = i + 1;
        icc[m] = k + 1;
        ++m;
      }
}

void linear_right(int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  for (int i = 0; i < 3; ++i) {
    f[i] = 0.0;
    for (int k = 0; k < 3; ++k) f[i] += kK.k[i][k] * y[k];
  }
}

void linear_jac(int n, int ld, double, const double*, double* a, double*, int*, int&, int*) {
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) a[i + k * ld] = kK.k[i][k];
}

Integration linear_problem() {
  Integration r;
  r.n = 3;
  r.nzc = 5;
  r.left = linear_left;
  r.right = linear_right;
  double yd[3];
  r.y.resize(3);
  exact_linear(0.0, r.y.data(), yd);
  r.rtol = 1e-8;
  r.atol = {1e-8};
  r.iopt[0] = 1;
  return r;
}

TEST(LimexSolve, LinearSystemFollowsExactSolution) {
  for (int iopt1 : {0, 1}) {
    Integration r = linear_problem();
    r.iopt[0] = iopt1;
    for (double tout : {0.01, 0.5, 2.0, 5.0}) {
      ASSERT_EQ(r.integrate(tout), 0);
      double ye[3], yed[3];
      exact_linear(tout, ye, yed);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.y[i], ye[i], 1e-7 + 1e-6 * std::abs(ye[i])) << "t=" << tout << " i=" << i;
    }
    EXPECT_EQ(r.iopt[6], 0);
  }
}

TEST(LimexSolve, AnalyticJacobianGivesTheSameSolution) {
  Integration a = linear_problem(), d = linear_problem();
  a.iopt[1] = 1;
  a.jac = linear_jac;
  ASSERT_EQ(a.integrate(2.0), 0);
  ASSERT_EQ(d.integrate(2.0), 0);
  EXPECT_EQ(a.iopt[11], 0);  // no residual evaluations for the Jacobian
  EXPECT_GT(d.iopt[11], 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.y[i], d.y[i], 1e-7);
}

// A mildly stiff non-autonomous system with the solution (sin t, cos t, e^-t):
// B·y' = B·ye'(t) + M·(y − ye(t)).  The derivative handed back must be that of
// the solution.
const double kM[3][3] = {{-10.0, 0.0, 0.0}, {0.05, -0.1, 0.0}, {0.0, 0.2, -100.0}};

void forced_exact(double t, double* ye, double* yed) {
  ye[0] = std::sin(t);
  ye[1] = std::cos(t);
  ye[2] = std::exp(-t);
  yed[0] = std::cos(t);
  yed[1] = -std::sin(t);
  yed[2] = -std::exp(-t);
}

void forced_right(int, int, double t, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  double ye[3], yed[3];
  forced_exact(t, ye, yed);
  for (int i = 0; i < 3; ++i) {
    f[i] = 0.0;
    for (int k = 0; k < 3; ++k) f[i] += kB[i][k] * yed[k] + kM[i][k] * (y[k] - ye[k]);
  }
}

Integration forced_problem() {
  Integration r = linear_problem();
  r.right = forced_right;
  r.y = {0.0, 1.0, 1.0};
  return r;
}

TEST(LimexSolve, NonAutonomousSystemAndItsDerivative) {
  Integration r = forced_problem();
  for (double tout : {0.5, 1.0, 3.0}) {
    ASSERT_EQ(r.integrate(tout), 0);
    double ye[3], yed[3];
    forced_exact(tout, ye, yed);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r.y[i], ye[i], 1e-6) << "t=" << tout << " i=" << i;
      EXPECT_NEAR(r.yp[i], yed[i], 1e-4) << "t=" << tout << " i=" << i;
    }
  }
}

TEST(LimexSolve, StartWithGivenDerivative) {
  // ICALL = 1 and ICALL < 0 take YP as given (and keep it); with H = 0 the
  // step size is estimated as for ICALL = 0.
  for (int icall : {1, -1}) {
    Integration r = forced_problem();
    double ye[3];
    r.yp.resize(3);
    forced_exact(0.0, ye, r.yp.data());
    r.size_work(10);
    r.call(1.0, icall);
    ASSERT_GE(r.iopt[6], 0) << icall;
    EXPECT_GT(r.t, 0.0);
    EXPECT_LT(r.t, 1.0);
    r.started = true;
    ASSERT_EQ(r.integrate(1.0), 0);
    EXPECT_NEAR(r.y[0], std::sin(1.0), 1e-6);
    EXPECT_NEAR(r.y[2], std::exp(-1.0), 1e-6);
  }
}

// ---- Stiff van der Pol ------------------------------------------------------------------

void vdpol_right(int, int, double, const double* y, double* f, double*, int*, int*, double* rpar, int*, int&, int*) {
  const double eps = rpar[0];
  f[0] = y[1];
  f[1] = ((1.0 - y[0] * y[0]) * y[1] - y[0]) / eps;
}

TEST(LimexSolve, StiffVanDerPolMatchesReference) {
  Integration r;
  r.n = 2;
  r.nzc = 2;
  r.left = identity_left;
  r.right = vdpol_right;
  r.y = {2.0, -0.66};
  r.rpar = {1e-6};
  r.rtol = 1e-7;
  r.atol = {1e-7};
  r.iopt[0] = 1;
  ASSERT_EQ(r.integrate(2.0), 0);
  // Reference values at t = 2 for eps = 1e-6 (Hairer & Wanner test set).
  EXPECT_NEAR(r.y[0], 0.1706167732170483e+01, 2e-5);
  EXPECT_NEAR(r.y[1], -0.8928097010247975e+00, 2e-4);
}

// ---- State-dependent left-hand matrix -------------------------------------------------
// B(y) = [[1 + y1², 0.5·y2], [0, 2 + sin y1]], its constant part (1 and 2 on
// the diagonal) from LEFT and the rest from RIGHT; the exact solution
// ye = (cos t, exp(−t)) of B(y)·y' = B(y)·ye'(t) + K·(y − ye(t)).

void sdb_left(int, double* bc, int* irc, int* icc) {
  bc[0] = 1.0;
  irc[0] = icc[0] = 1;
  bc[1] = 2.0;
  irc[1] = icc[1] = 2;
}

void sdb_right(int, int nzv, double t, const double* y, double* f, double* bv, int* irv, int* icv, double*, int*,
               int&, int*) {
  EXPECT_EQ(nzv, 3);
  bv[0] = y[0] * y[0];
  irv[0] = 1;
  icv[0] = 1;
  bv[1] = 0.5 * y[1];
  irv[1] = 1;
  icv[1] = 2;
  bv[2] = std::sin(y[0]);
  irv[2] = 2;
  icv[2] = 2;
  const double ye[2] = {std::cos(t), std::exp(-t)};
  const double yed[2] = {-std::sin(t), -std::exp(-t)};
  const double b11 = 1.0 + bv[0], b12 = bv[1], b22 = 2.0 + bv[2];
  f[0] = b11 * yed[0] + b12 * yed[1] - 50.0 * (y[0] - ye[0]);
  f[1] = b22 * yed[1] + 10.0 * (y[0] - ye[0]) - 200.0 * (y[1] - ye[1]);
}

TEST(LimexSolve, StateDependentLeftHandMatrix) {
  for (int iopt1 : {0, 1}) {
    Integration r;
    r.n = 2;
    r.nzc = 2;
    r.nzv = 3;
    r.left = sdb_left;
    r.right = sdb_right;
    r.y = {1.0, 1.0};
    r.rtol = 1e-7;
    r.atol = {1e-7};
    r.iopt[0] = iopt1;
    for (double tout : {1.0, 2.0, 4.0}) {
      ASSERT_EQ(r.integrate(tout), 0);
      EXPECT_NEAR(r.y[0], std::cos(tout), 1e-5) << tout;
      EXPECT_NEAR(r.y[1], std::exp(-tout), 1e-5) << tout;
    }
  }
}

// ---- One problem in three storage types ---------------------------------------------
// A chain of ND1 cells with two species each (Brusselator kinetics) coupled
// to the neighbours by diffusion; the first species' left-hand coefficient
// depends on its own value.  Unknowns u_b, v_b at 2b−1 and 2b.

constexpr int kCells = 6;

void chain_left(int nzc, double* bc, int* irc, int* icc) {
  // Constant part of B: 1 on the v diagonal entries, 1 on the u ones.
  for (int k = 0; k < nzc; ++k) {
    bc[k] = 1.0;
    irc[k] = icc[k] = k + 1;
  }
}

void chain_right(int n, int nzv, double, const double* y, double* f, double* bv, int* irv, int* icv, double* rpar, int*,
                 int&, int*) {
  const double a = 1.0, b = 3.0, alpha = rpar[0];
  const int cells = n / 2;
  for (int c = 0; c < cells; ++c) {
    const double u = y[2 * c], v = y[2 * c + 1];
    const double ul = c > 0 ? y[2 * c - 2] : 1.0, ur = c + 1 < cells ? y[2 * c + 2] : 1.0;
    const double vl = c > 0 ? y[2 * c - 1] : 3.0, vr = c + 1 < cells ? y[2 * c + 3] : 3.0;
    f[2 * c] = a - (b + 1.0) * u + u * u * v + alpha * (ul - 2.0 * u + ur);
    f[2 * c + 1] = b * u - u * u * v + alpha * (vl - 2.0 * v + vr);
    if (nzv == cells) {
      bv[c] = 0.1 * u * u;
      irv[c] = icv[c] = 2 * c + 1;
    }
  }
}

void chain_jac_dense(int n, int ld, double, const double* y, double* jac, double* rpar, int*, int&, int*) {
  // Jacobian of f − Bv·y' needs y'; the analytic routine is used only with a
  // constant B below (NZV = 0 variant), so f alone.
  const double b = 3.0, alpha = rpar[0];
  for (int k = 0; k < n * ld; ++k) jac[k] = 0.0;
  auto at = [&](int i, int k) -> double& { return jac[(i - 1) + (k - 1) * ld]; };
  const int cells = n / 2;
  for (int c = 1; c <= cells; ++c) {
    const double u = y[2 * c - 2], v = y[2 * c - 1];
    const int iu = 2 * c - 1, iv = 2 * c;
    at(iu, iu) = -(b + 1.0) + 2.0 * u * v - 2.0 * alpha;
    at(iu, iv) = u * u;
    at(iv, iu) = b - 2.0 * u * v;
    at(iv, iv) = -u * u - 2.0 * alpha;
    if (c > 1) {
      at(iu, iu - 2) = alpha;
      at(iv, iv - 2) = alpha;
    }
    if (c < cells) {
      at(iu, iu + 2) = alpha;
      at(iv, iv + 2) = alpha;
    }
  }
}

// Band form of the same Jacobian (ML = MU = 2): entry (i,k) at row MU+1+i−k.
void chain_jac_band(int n, int ld, double t, const double* y, double* jac, double* rpar, int* ipar, int& ifcn,
                    int* iwu) {
  std::vector<double> full(static_cast<std::size_t>(n) * n);
  chain_jac_dense(n, n, t, y, full.data(), rpar, ipar, ifcn, iwu);
  const int mu = 2, ml = 2;
  for (int k = 0; k < n * ld; ++k) jac[k] = 0.0;
  for (int k = 1; k <= n; ++k)
    for (int i = std::max(1, k - mu); i <= std::min(n, k + ml); ++i)
      jac[(mu + i - k) + (k - 1) * ld] = full[(i - 1) + (k - 1) * n];
}

Integration chain(int type, int nzv) {
  Integration r;
  r.n = 2 * kCells;
  r.nzc = r.n;
  r.nzv = nzv;
  r.left = chain_left;
  r.right = chain_right;
  r.y.resize(r.n);
  for (int c = 0; c < kCells; ++c) {
    r.y[2 * c] = 1.0 + std::sin(c + 1.0);
    r.y[2 * c + 1] = 3.0;
  }
  r.rpar = {0.02 * (kCells + 1) * (kCells + 1) * 20};
  r.rtol = 1e-7;
  r.atol = {1e-8};
  r.iopt[2] = type;
  if (type == 1) r.iopt[3] = r.iopt[4] = 2;
  if (type == 2) {
    r.iopt[3] = 2;
    r.iopt[4] = kCells;
  }
  return r;
}

TEST(LimexSolve, DenseBandAndBlockTridiagonalAgree) {
  for (int nzv : {0, kCells}) {
    Integration ref = chain(0, nzv);
    ASSERT_EQ(ref.integrate(3.0), 0);
    for (int type : {1, 2}) {
      Integration r = chain(type, nzv);
      ASSERT_EQ(r.integrate(3.0), 0) << type;
      for (int i = 0; i < r.n; ++i)
        EXPECT_NEAR(r.y[i], ref.y[i], 2e-5 * std::max(1.0, std::abs(ref.y[i]))) << "type " << type << " i " << i;
    }
    // Difference Jacobians cost N (dense), ML+MU+1 (band) and 3·ND0
    // (block) evaluations, so the structured ones are cheaper per Jacobian.
  }
}

TEST(LimexSolve, AnalyticBandJacobianAgreesWithDifferences) {
  Integration a = chain(1, 0), d = chain(1, 0), ad = chain(0, 0);
  a.iopt[1] = 1;
  a.jac = chain_jac_band;
  ad.iopt[1] = 1;
  ad.jac = chain_jac_dense;
  ASSERT_EQ(a.integrate(2.0), 0);
  ASSERT_EQ(d.integrate(2.0), 0);
  ASSERT_EQ(ad.integrate(2.0), 0);
  EXPECT_EQ(a.iopt[11], 0);
  for (int i = 0; i < a.n; ++i) {
    EXPECT_NEAR(a.y[i], d.y[i], 2e-5);
    EXPECT_NEAR(ad.y[i], d.y[i], 2e-5);
  }
}

TEST(LimexSolve, EndTestReturnsWithoutStep) {
  Integration r = forced_problem();
  ASSERT_EQ(r.integrate(0.5), 0);
  const int steps = r.iopt[7];
  const double t = r.t;
  r.call(0.5, 2);  // T already at TEND: no step, H given back
  EXPECT_EQ(r.iopt[6], 0);
  EXPECT_EQ(r.iopt[7], steps);
  EXPECT_EQ(r.t, t);
  EXPECT_GT(r.h, 0.0);
  EXPECT_TRUE(r.iopt[16] == 0 || r.iopt[16] == 1);
}

TEST(LimexSolve, IntegrationStartedAtItsEndReturnsTheEntryStep) {
  Integration r = linear_problem();
  r.h = 0.125;
  r.size_work(10);
  r.call(0.0, 0);
  EXPECT_EQ(r.iopt[6], 0);
  EXPECT_EQ(r.t, 0.0);
  EXPECT_EQ(r.h, 0.125);
  EXPECT_EQ(r.iopt[7], 0);
}

TEST(LimexSolve, BackwardIntegration) {
  Integration r = forced_problem();
  r.t = 1.0;
  r.yp.resize(3);
  forced_exact(1.0, r.y.data(), r.yp.data());
  ASSERT_EQ(r.integrate(0.95), 0);
  double ye[3], yed[3];
  forced_exact(0.95, ye, yed);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.y[i], ye[i], 1e-6);
  EXPECT_LT(r.h, 0.0);
}

// (1 + y²)·y' = −y with only a state-dependent left-hand entry: LEFT is
// never called.  The exact solution satisfies ln y + y²/2 = −t + 1/2.
void only_variable_right(int, int nzv, double, const double* y, double* f, double* bv, int* irv, int* icv, double*,
                         int*, int&, int*) {
  EXPECT_EQ(nzv, 1);
  bv[0] = 1.0 + y[0] * y[0];
  irv[0] = icv[0] = 1;
  f[0] = -y[0];
}

TEST(LimexSolve, OnlyStateDependentLeftHandMatrix) {
  Integration r;
  r.n = 1;
  r.nzv = 1;
  r.left = nullptr;
  r.right = only_variable_right;
  r.y = {1.0};
  r.rtol = 1e-8;
  r.atol = {1e-10};
  r.iopt[0] = 1;
  ASSERT_EQ(r.integrate(2.0), 0);
  EXPECT_NEAR(std::log(r.y[0]) + 0.5 * r.y[0] * r.y[0], -2.0 + 0.5, 1e-6);
}

// The same equation with B split into a constant 1 and a state-dependent y²:
// the stage iteration runs, and where it converges slowly or not at all the
// later stages are solved directly (listed at print level 4).
void split_variable_right(int, int, double, const double* y, double* f, double* bv, int* irv, int* icv, double*,
                          int*, int&, int*) {
  bv[0] = y[0] * y[0];
  irv[0] = icv[0] = 1;
  f[0] = -y[0];
}

TEST(LimexSolve, StageIterationAndDirectStages) {
  Integration r;
  r.n = 1;
  r.nzc = 1;
  r.nzv = 1;
  r.left = identity_left;
  r.right = split_variable_right;
  r.y = {1.0};
  r.rtol = 1e-6;
  r.iopt[0] = 1;
  r.print = 4;
  int code = 1;
  const std::string out = limex_test::listing_of([&] { code = r.integrate(1.0); });
  ASSERT_EQ(code, 0);
  EXPECT_NEAR(std::log(r.y[0]) + 0.5 * r.y[0] * r.y[0], -1.0 + 0.5, 1e-5);
  EXPECT_NE(out.find(": ITER="), std::string::npos);
  EXPECT_NE(out.find("ITFAIL=1"), std::string::npos);
  EXPECT_NE(out.find(": DIRECT SOLUTION; IFAIL = 0"), std::string::npos);
  EXPECT_NE(out.find(" J = 2 STARTS:"), std::string::npos);
}

// y' = 1: the Jacobian is zero, so the first step is 0.02 (or the interval).
void constant_right(int, int, double, const double*, double* f, double*, int*, int*, double*, int*, int&, int*) {
  f[0] = 1.0;
}

TEST(LimexSolve, InitialStepForAZeroJacobian) {
  for (double tend : {1.0, 0.01}) {
    Integration r;
    r.n = 1;
    r.nzc = 1;
    r.left = identity_left;
    r.right = constant_right;
    r.y = {0.0};
    r.size_work(10);
    r.call(tend, 0);
    ASSERT_EQ(r.iopt[6], 0);
    EXPECT_EQ(r.t, std::min(0.02, tend));
    EXPECT_NEAR(r.y[0], r.t, 1e-15);
  }
}

TEST(LimexSolve, EveryCallTakesOneStep) {
  Integration r = robertson(1e-6);
  r.size_work(0);  // exactly the documented minimum
  double tprev = 0.0;
  for (int c = 0; c < 20; ++c) {
    r.call(1.0, c == 0 ? 0 : 2);
    ASSERT_GE(r.iopt[6], 0);
    EXPECT_EQ(r.iopt[7], c + 1);
    EXPECT_GT(r.t, tprev);
    tprev = r.t;
  }
}

}  // namespace

// ---- A cylinder whose volume is prescribed in time --------------------------------
//
// The structure of the engine's zone equations with R T / M = 1: volume V and
// density rho of a constant mass (V' + (V/rho) rho' = 0), pressure p = rho,
// G = rho V, the volume filled (p = G/Vt(t), Vt = 2 + sin t) and the energy
// u' - (p/rho^2) rho' = 0.  So V = Vt(t), rho = m/Vt(t) and u = u0 + ln(rho/rho0).

double cylinder_volume(double t) { return 2.0 + std::sin(t); }

void cylinder_left(int, double* bc, int* irc, int* icc) {
  bc[0] = bc[1] = 1.0;
  irc[0] = icc[0] = 1;  // V
  irc[1] = icc[1] = 5;  // u
}

void cylinder_right(int, int, double t, const double* y, double* f, double* bv, int* irv, int* icv, double*, int*,
                    int&, int*) {
  const double v = y[0], rho = y[1], g = y[2], p = y[3];
  f[0] = 0.0;
  f[1] = rho - p;
  f[2] = g - rho * v;
  f[3] = g / cylinder_volume(t) - p;
  f[4] = 0.0;
  bv[0] = v / rho;
  irv[0] = 1;
  icv[0] = 2;
  bv[1] = -p / (rho * rho);
  irv[1] = 5;
  icv[1] = 2;
}

Integration cylinder(double rtol, bool time_derivative) {
  Integration r;
  r.n = 5;
  r.nzc = 2;
  r.nzv = 2;
  r.left = cylinder_left;
  r.right = cylinder_right;
  const double v0 = cylinder_volume(0.0), rho0 = 1.0 / v0;
  r.y = {v0, rho0, rho0 * v0, rho0, 0.0};
  r.rtol = rtol;
  r.atol = {1e-10};
  r.iopt[diviva::limex::kIoptTimeDerivative] = time_derivative ? 1 : 0;
  r.size_work(time_derivative ? r.n : 0);
  return r;
}

// With the time column the volume, the density and the energy follow the
// motion to the tolerance in a modest number of steps (43, 122 and 381).
TEST(LimexSolve, PrescribedVolumeIsFollowedWithTheTimeDerivative) {
  for (const double rtol : {1e-6, 1e-8, 1e-10}) {
    SCOPED_TRACE(rtol);
    Integration r = cylinder(rtol, true);
    const double tend = 3.0;
    ASSERT_EQ(r.integrate(tend), 0);
    const double rho = 1.0 / cylinder_volume(tend);
    EXPECT_NEAR(r.y[0], cylinder_volume(tend), 100 * rtol);
    EXPECT_NEAR(r.y[1], rho, 100 * rtol);
    EXPECT_NEAR(r.y[3], rho, 100 * rtol);
    EXPECT_NEAR(r.y[4], std::log(rho * cylinder_volume(0.0)), 100 * rtol);
    EXPECT_LT(r.iopt[diviva::limex::kIoptSteps], 1000);
  }
}

// Without it the first stage of every column stands still in time and the
// columns disagree by amounts that no step size removes: the integration
// stops at the start.
TEST(LimexSolve, PrescribedVolumeWithoutTheTimeDerivativeStops) {
  Integration r = cylinder(1e-8, false);
  limex_test::listing_of([&] { EXPECT_LT(r.integrate(3.0), 0); });
  EXPECT_LT(r.t, 1e-6);
}
