// ALCON1: circle and cubic fold with known turning points, a pitchfork for the
// bifurcation search, the end conditions and the QR kernels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "support/capture.h"

namespace {

using diviva::alcon1;

// Solved on its upper branch x = sqrt(1 - tau²). That branch folds at tau = ±1, so the bounds used
// below (at most 0.9 in size) keep the runs clear of a turning point.
void circle(int, const double* x, double tau, double* f, double*, int*, int&) { f[0] = x[0] * x[0] + tau * tau - 1; }
// On the curve tau = x³ - 3x, whose slope 3x² - 3 vanishes at x = -1 (tau = 2) and at x = 1 (tau =
// -2): these are the two folds the tests look for. The start x = -3 lies on it at tau = -27 + 9 =
// -18.
void cubic(int, const double* x, double tau, double* f, double*, int*, int&) {
  f[0] = x[0] * x[0] * x[0] - 3 * x[0] - tau;
}
// Factors into x (x² - tau): the line x = 0 and the parabola tau = x² cross at the origin. Along x
// = 0 the derivative by x is -tau, which changes sign there, and the derivative by tau is zero all
// along that line.
void pitchfork(int, const double* x, double tau, double* f, double*, int*, int&) {
  f[0] = x[0] * x[0] * x[0] - tau * x[0];
}
// Two equations: x1 = tau, x2 = 2 tau (linear).
void linear2(int, const double* x, double tau, double* f, double*, int*, int&) {
  f[0] = x[0] - tau;
  f[1] = x[1] - 2 * tau;
}
// The form of the manifold residual: -x + c tau.
void manifold_like(int, const double* x, double tau, double* f, double*, int*, int&) {
  // The derivative by tau is the constant vector (1, 2), the same numbers AnalyticManifoldJacobian
  // has to store in egvsc.dfdtau. Change both together.
  f[0] = -x[0] + tau;
  f[1] = -x[1] + 2 * tau;
}
// Reports a failure through a nonzero ifc on each call, so that not even the start point can be
// evaluated.
void failing(int, const double*, double, double* f, double*, int*, int& ifc) {
  f[0] = 0;
  ifc = 9;
}

using qelkin::testing::capture;

// Owns every array of one alcon1 call. x, tau and info are both input and result: a test sets them
// before run() and reads them afterwards, so a fresh object is needed for each independent run.
struct Alc {
  int n;
  std::vector<double> x, xw, rwork;
  std::vector<int> iwork;
  // INFO(k) of the messages is info[k-1]. The tests below use info[0] as print level, info[1] as
  // the limit on continuation steps, info[2] as direction (-1 for falling tau), info[3] as the
  // special-point mode, info[4] as the result code (0 on success) and info[9] to choose the stored
  // tau derivative.
  int info[10] = {1, 200, 1, 3, 0, 0, 0, 0, 0, 0};
  double tau = 0;
  // x0 must hold n_ values. The length of rwork is exactly the least alcon1 accepts: 3 + 25 + 19 =
  // 47 for n = 1, the number its workspace message gives in EndsAndMessages.
  Alc(int n_, double t, std::vector<double> x0)
      : n(n_), x(std::move(x0)), xw(n_, 1.0), rwork(3 * n_ * n_ + 25 * n_ + 19), iwork(n_ + 1), tau(t) {}
  std::string run(diviva::AlconFcn f, double tmin, double tmax, double eps) {
    return capture([&] {
      const diviva::AlconProblem problem{
          .fcn = f, .n = n, .taumin = tmin, .taumax = tmax, .eps = eps, .rpar = nullptr, .ipar = nullptr};
      // The lengths come from the vectors themselves, so a test can shrink rwork beforehand and
      // have alcon1 see the short length.
      alcon1(problem, x.data(), xw.data(), tau, info, rwork.data(), static_cast<int>(rwork.size()), iwork.data(),
             static_cast<int>(iwork.size()));
    });
  }
};

// Values of " TAU=" records that follow a given heading.
std::vector<double> taus_after(const std::string& out, const std::string& heading) {
  std::vector<double> v;
  std::size_t pos = 0;
  while ((pos = out.find(heading, pos)) != std::string::npos) {
    const std::size_t t = out.find(" TAU=", pos);
    // A heading with no tau record after it adds no value.
    if (t == std::string::npos) break;
    std::string num = out.substr(t + 5, 14);
    // strtod does not know the Fortran exponent letter D and would stop at it: 0.2D+01 would read
    // as 0.2 instead of 2.
    for (char& ch : num)
      if (ch == 'D') ch = 'E';
    v.push_back(std::strtod(num.c_str(), nullptr));
    // Continue from the record just read, not from the heading, or the same heading would be found
    // again without end.
    pos = t;
  }
  return v;
}

// The start x = 1.05 is slightly off the circle (x = 1 at tau = 0), so the run has to correct it
// first. The final tau is compared for equality because the bound itself must be hit, not merely
// approached.
TEST(Alcon1, CircleReachesUpperBoundExactly) {
  Alc a(1, 0.0, {1.05});
  const std::string out = a.run(circle, -0.9, 0.9, 1e-6);
  EXPECT_EQ(a.info[4], 0) << out;
  EXPECT_EQ(a.tau, 0.9);
  EXPECT_NEAR(a.x[0], std::sqrt(1 - 0.81), 1e-6);
  EXPECT_NE(out.find(" STEP  0       CHECK FOR CONSISTENCY OF INITIAL VALUES"), std::string::npos);
  EXPECT_NE(out.find(" ALCON1 REQUIRED"), std::string::npos);
  EXPECT_NE(out.find(" TRYING TO HIT FINAL VALUE, TAU="), std::string::npos);
}

TEST(Alcon1, DecreasingDirectionEndsAtLowerBound) {
  Alc a(1, 0.0, {1.0});
  // Reverses the direction, so the run ends at taumin, where x = sqrt(1 - 0.64) = 0.6.
  a.info[2] = -1;
  a.info[0] = 0;
  const std::string out = a.run(circle, -0.8, 0.8, 1e-6);
  EXPECT_EQ(a.info[4], 0);
  EXPECT_EQ(a.tau, -0.8);
  EXPECT_NEAR(a.x[0], 0.6, 1e-6);
  EXPECT_TRUE(out.empty()) << out;  // print level 0 writes nothing
}

TEST(Alcon1, CubicFoldTurningPointsInClosedForm) {
  Alc a(1, -18.0, {-3.0});
  a.xw = {1.0};
  const std::string out = a.run(cubic, -20.0, 18.0, 1e-6);
  EXPECT_EQ(a.info[4], 0) << out;
  EXPECT_EQ(a.tau, 18.0);
  EXPECT_NEAR(a.x[0] * a.x[0] * a.x[0] - 3 * a.x[0], 18.0, 1e-4);
  EXPECT_GT(a.x[0], 2.0);  // the far branch after both folds
  const auto t = taus_after(out, "TURN REQUIRED");
  ASSERT_EQ(t.size(), 2u) << out;
  // The order follows the path: tau rises from -18 to 2 at x = -1, falls to -2 at x = 1, then
  // rises again to 18 at x = 3.
  EXPECT_NEAR(t[0], 2.0, 1e-4);
  EXPECT_NEAR(t[1], -2.0, 1e-4);
}

TEST(Alcon1, PitchforkBifurcationDetected) {
  Alc a(1, -1.0, {0.0});
  const std::string out = a.run(pitchfork, -1.0, 1.0, 1e-6);
  EXPECT_EQ(a.info[4], 0) << out;
  EXPECT_EQ(a.tau, 1.0);
  EXPECT_NE(out.find(" POSSIBLY BIFURCATION POINT DETECTED"), std::string::npos) << out;
  // The number of records is left open; the first one must lie at the crossing, tau = 0.
  const auto t = taus_after(out, "BIFURC REQUIRED");
  ASSERT_FALSE(t.empty()) << out;
  EXPECT_NEAR(t[0], 0.0, 1e-4);
}

TEST(Alcon1, TurningPointModeSkipsBifurcationSearch) {
  Alc a(1, -1.0, {0.0});
  // With mode 1 the bifurcation point is still reported as possible, but no search record may
  // follow. The default mode 3 in the test above does search.
  a.info[3] = 1;
  const std::string out = a.run(pitchfork, -1.0, 1.0, 1e-6);
  EXPECT_EQ(a.info[4], 0);
  EXPECT_NE(out.find(" POSSIBLY BIFURCATION POINT DETECTED"), std::string::npos);
  EXPECT_EQ(out.find("BIFURC REQUIRED"), std::string::npos);
}

TEST(Alcon1, SpecialPointModeZeroSearchesNothing) {
  Alc a(1, -18.0, {-3.0});
  // Mode 0 switches off the turning point search as well, while the detection message must still
  // appear.
  a.info[3] = 0;
  const std::string out = a.run(cubic, -20.0, 18.0, 1e-6);
  EXPECT_EQ(out.find("TURN REQUIRED"), std::string::npos);
  EXPECT_NE(out.find(" POSSIBLY TURNING POINT DETECTED"), std::string::npos);
}

// Nine unknowns: a fold (cubic) or a pitchfork in x1, the others following
// tau linearly, so that the trial points of the searches fill continuation
// lines of their records.
void cubic9(int n, const double* x, double tau, double* f, double*, int*, int&) {
  f[0] = x[0] * x[0] * x[0] - 3 * x[0] - tau;
  // Each of these rows has derivative 1 by its own unknown and none by the others, so they add no
  // special points: the folds stay at tau = ±2.
  for (int k = 1; k < n; ++k) f[k] = x[k] - 0.1 * k * tau;
}
void pitchfork9(int n, const double* x, double tau, double* f, double*, int*, int&) {
  f[0] = x[0] * x[0] * x[0] - tau * x[0];
  for (int k = 1; k < n; ++k) f[k] = x[k] - 0.1 * k * tau;
}

// The numbers on each line of the first trial-point record (" Y=") after HEADING.
std::vector<int> trial_record_widths(const std::string& out, const std::string& heading) {
  std::vector<int> widths;
  std::size_t at = out.find(heading);
  // A missing heading or record gives an empty list, which then fails the comparison in the test.
  if (at == std::string::npos) return widths;
  at = out.find("   Y=", at);
  if (at == std::string::npos) return widths;
  // Steps back to the start of the line that holds the match. If no line break precedes it, npos +
  // 1 wraps to 0, the start of the text.
  at = out.rfind('\n', at) + 1;
  for (bool first = true;; first = false) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // An all-blank line passes this test, since npos is not below 23, and ends the loop at the
    // zero count instead.
    if (!first && line.find_first_not_of(' ') < 23) break;  // the record's continuation lines begin after 23 blanks
    int count = 0;
    // Counts numbers by their exponent letter D, one per value.
    for (std::size_t d = line.find('D'); d != std::string::npos; d = line.find('D', d + 1)) ++count;
    if (count == 0) break;
    widths.push_back(count);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return widths;
}

// At print level 3 both searches write their trial points before and after
// each correction, through the one correction step they share, each in its
// own record: five values, then four per line (turn) or five (bifurc).
TEST(Alcon1, TrialPointRecordsOfTheSearches) {
  {
    Alc a(9, -18.0, std::vector<double>(9, 0.0));
    a.x[0] = -3.0;
    // Puts the start on the curve: with tau = -18, x[8] = 0.8 * -18 = -14.4, and x[0] = -3 solves
    // the cubic.
    for (int k = 1; k < 9; ++k) a.x[k] = 0.1 * k * -18.0;
    a.info[0] = 3;
    const std::string out = a.run(cubic9, -20.0, 18.0, 1e-6);
    EXPECT_EQ(a.info[4], 0);
    // Ten numbers in all, one more than the nine unknowns; the bifurcation record below splits the
    // same ten as 5 and 5.
    EXPECT_EQ(trial_record_widths(out, "POSSIBLY TURNING POINT DETECTED"), (std::vector<int>{5, 4, 1})) << out;
    EXPECT_EQ(taus_after(out, "TURN REQUIRED").size(), 2u);
  }
  {
    Alc a(9, -1.0, std::vector<double>(9, 0.0));
    for (int k = 1; k < 9; ++k) a.x[k] = 0.1 * k * -1.0;
    a.info[0] = 3;
    const std::string out = a.run(pitchfork9, -1.0, 1.0, 1e-6);
    EXPECT_EQ(a.info[4], 0);
    EXPECT_EQ(trial_record_widths(out, "POSSIBLY BIFURCATION POINT DETECTED"), (std::vector<int>{5, 5})) << out;
    const auto t = taus_after(out, "BIFURC REQUIRED");
    ASSERT_FALSE(t.empty());
    EXPECT_NEAR(t[0], 0.0, 1e-4);
  }
}

TEST(Alcon1, EndsAndMessages) {
  {
    Alc a(1, 0.0, {1.0});
    // 46 places, one short of the 47 needed for n = 1.
    a.rwork.resize(3 + 25 + 18);
    // A value other than the default start, to show that a rejected call leaves tau alone.
    a.tau = 0.25;
    const std::string out = a.run(circle, -0.9, 0.9, 1e-6);
    EXPECT_EQ(a.info[4], 6);
    EXPECT_EQ(out, "\n\n\n\n   REAL  WORKSPACE NOT SUFFICIENT    AT LEAST   47 LOCATIONS NEEDED\n\n\n\n\n");
    EXPECT_EQ(a.tau, 0.25);
    // Both are shared globals, read here after a call that ended early, so they have to be in
    // place even then.
    EXPECT_EQ(diviva::machin.epmach, 1e-16);
    EXPECT_EQ(diviva::vals.itmaxs, 20);
  }
  {
    Alc a(1, 0.0, {1.1});
    // Allows a single continuation step, which ends the run with code 1 at the corrected start
    // instead of at a bound.
    a.info[1] = 1;
    const std::string out = a.run(circle, -0.9, 0.9, 1e-6);
    EXPECT_EQ(a.info[4], 1);
    EXPECT_NE(out.find(" TERMINATION AFTER INFO(2) CONTINUATION STEPS"), std::string::npos);
    EXPECT_EQ(a.tau, 0.0);  // the corrected start point
    EXPECT_NEAR(a.x[0], 1.0, 1e-6);
  }
  {
    Alc a(1, 0.0, {1.0});
    const std::string out = a.run(failing, -0.9, 0.9, 1e-6);
    EXPECT_EQ(a.info[4], 4);
    EXPECT_NE(out.find(" USE NONLINEAR EQUATION SOLVER FOR BETTER INITIAL DATA"), std::string::npos);
  }
}

TEST(Alcon1, AnalyticManifoldJacobian) {
  // Shared state that alcon1 reads when info[9] is 1. It must be set before the run, and is
  // cleared further down so that the second run, and later tests, do not find it.
  diviva::egvsc.dfdtau = {1.0, 2.0};
  Alc a(2, 0.0, {0.01, -0.02});
  a.info[9] = 1;
  a.info[0] = 0;
  a.run(manifold_like, -1.0, 1.0, 1e-8);
  EXPECT_EQ(a.info[4], 0);
  EXPECT_EQ(a.tau, 1.0);
  EXPECT_NEAR(a.x[0], 1.0, 1e-8);
  EXPECT_NEAR(a.x[1], 2.0, 1e-8);
  // Without the stored derivative the run cannot start.
  diviva::egvsc.dfdtau.clear();
  // This start solves the equations exactly at tau = 0, so code 4 can be put down to the missing
  // derivative and not to a poor start.
  Alc b(2, 0.0, {0.0, 0.0});
  b.info[9] = 1;
  const std::string out = b.run(manifold_like, -1.0, 1.0, 1e-8);
  EXPECT_EQ(b.info[4], 4);
  EXPECT_NE(out.find(" ALCJAC - DERIVATIVE WITH RESPECT TO TAU NOT AVAILABLE"), std::string::npos) << out;
}

TEST(Alcon1, IllegalBoundsAndWeights) {
  Alc a(1, 0.0, {1.0});
  // Equal bounds leave no interval to follow, which counts as illegal input.
  std::string out = a.run(circle, 0.5, 0.5, 1e-6);
  EXPECT_EQ(a.info[4], 7);
  EXPECT_NE(out.find(" ALCON1 - ILLEGAL INPUT: TAUMIN, TAUMAX OR EPS"), std::string::npos) << out;
  Alc b(1, 0.0, {1.0});
  // The bounds are valid this time, so the zero weight is what gets rejected.
  b.xw = {0.0};
  out = b.run(circle, -0.5, 0.5, 1e-6);
  EXPECT_EQ(b.info[4], 7);
  EXPECT_NE(out.find(" ALCON1 - ILLEGAL INPUT: WEIGHT XW(    1) NOT POSITIVE"), std::string::npos) << out;
}

TEST(Alcon1Kernels, GaussNewtonOnLinearSystem) {
  const int n = 2, n1 = 3;
  // y holds the two unknowns followed by tau, hence the arrays of length n1 = 3.
  std::vector<double> y{0.5, 0.1, 0.3}, yw{1, 1, 1}, eta(n1, 1e-6), v(n1), d(n1), dfy(n * n1), a(n * n1), ah(n1 * n1),
      ya(n1), dy(n1), dyq(n1), w(n1), f(n), fh(n), u(n);
  std::vector<int> iw(n1);
  int info[10] = {0, 0, 0, 0, 0, 10, 0, 2, 0, 0};
  int icgn = 0;
  double sumy = 0, sumyq = 0;
  // gnqel is called directly here, without alcon1 before it, so the test sets the shared machine
  // constants itself and does not depend on which tests ran earlier.
  diviva::machin.epmach = 1e-16;
  diviva::machin.small = 1e-30;
  const diviva::AlconProblem problem{
      .fcn = linear2, .n = n, .taumin = -10, .taumax = 10, .eps = 1e-8, .rpar = nullptr, .ipar = nullptr};
  const diviva::AlconWork work{.iwork = iw.data(),
                               .v = v.data(),
                               .d = d.data(),
                               .yw = yw.data(),
                               .eta = eta.data(),
                               .dfy = dfy.data(),
                               .a = a.data(),
                               .ah = ah.data(),
                               .ya = ya.data(),
                               .dy = dy.data(),
                               .dyq = dyq.data(),
                               .w = w.data(),
                               .f = f.data(),
                               .fh = fh.data(),
                               .u = u.data()};
  // The solutions form the line s (1, 2, 1). The nearest point to (0.5, 0.1, 0.3) has s = (0.5 +
  // 0.2 + 0.3) / 6 = 1/6, so y should end near (0.167, 0.333, 0.167). As the system is linear, one
  // counted correction is enough.
  diviva::gnqel(problem, work, icgn, y.data(), info, sumy, sumyq);
  EXPECT_EQ(info[8], 0);
  EXPECT_EQ(info[6], 1);
  EXPECT_NEAR(y[0] - y[2], 0, 1e-10);
  EXPECT_NEAR(y[1] - 2 * y[2], 0, 1e-10);
  // Minimum-norm correction: y moved orthogonally to the curve direction (1, 2, 1).
  const double dx0 = y[0] - 0.5, dx1 = y[1] - 0.1, dx2 = y[2] - 0.3;
  EXPECT_NEAR(dx0 + 2 * dx1 + dx2, 0, 1e-6);
  // The tangent stored at the first decomposition.
  const double nt = std::sqrt(6.0);
  // The tangent may point either way along the line, so its size and the ratio of its components
  // are checked, not its sign.
  EXPECT_NEAR(std::fabs(v[0]), 1 / nt, 1e-6);
  EXPECT_NEAR(v[1] / v[0], 2, 1e-6);
  // Already converged: one correction of length <= EPS, INFO(7) = 0.
  diviva::gnqel(problem, work, icgn, y.data(), info, sumy, sumyq);
  EXPECT_EQ(info[8], 0);
  EXPECT_EQ(info[6], 0);
}

TEST(Alcon1Kernels, DecompositionTangentAndDeterminants) {
  // A = [[1 2 3],[4 5 7]]: null vector and determinants of the 2x2 minors.
  const int n = 2, n1 = 3;
  // Stored by columns: the entry in row i, column j (from 0) is a0[2 * j + i]. The copy in a is
  // overwritten by the decomposition, while a0 stays intact for the minors.
  const double a0[6] = {1, 4, 2, 5, 3, 7};
  std::vector<double> a(a0, a0 + 6), ah(9), d(3), v(3);
  std::vector<int> piv(3);
  // irank and cond go in as limits, the highest rank and the largest condition number, and come
  // back as the values found.
  int irank = n;
  double cond = 1e16;
  diviva::deccon(a.data(), n, n1, 0, n, n1, irank, cond, d.data(), piv.data(), 0, ah.data(), v.data());
  ASSERT_EQ(irank, 2);
  std::vector<double> t(3);
  // The null vector is (-v, 1) divided by d[2], which scales it to length 1. Its components come
  // in pivot order, and piv counts columns from 1, so each is put back at piv[i] - 1. Here it is a
  // multiple of (-1, 5, -3).
  for (int i = 0; i < n; ++i) t[piv[i] - 1] = -v[i] / d[n1 - 1];
  t[piv[n1 - 1] - 1] = 1 / d[n1 - 1];
  EXPECT_NEAR(t[0] * 1 + t[1] * 2 + t[2] * 3, 0, 1e-13);
  EXPECT_NEAR(t[0] * 4 + t[1] * 5 + t[2] * 7, 0, 1e-13);
  EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1, 1e-13);
  // Determinant of the two columns left when column skip (from 1) is dropped, in their original
  // order. Dropping 1, 2 and 3 gives 14 - 15 = -1, 7 - 12 = -5 and 5 - 8 = -3, so the comparison
  // below covers the sign too.
  auto minor = [&](int skip) {
    int c[2], k = 0;
    for (int j = 0; j < 3; ++j)
      if (j != skip - 1) c[k++] = j;
    return a0[2 * c[0]] * a0[2 * c[1] + 1] - a0[2 * c[1]] * a0[2 * c[0] + 1];
  };
  for (int ic = 1; ic <= 3; ++ic) {
    // dethes gets a fresh copy each time, which keeps ah as deccon left it for the next column and
    // for solcon below.
    std::vector<double> ahc = ah;
    double det = 0;
    diviva::dethes(n, n1, a.data(), ahc.data(), d.data(), ic, piv.data(), det);
    EXPECT_NEAR(det, minor(ic), 1e-12) << ic;
  }
  // Minimum-norm solution of A x = b.
  std::vector<double> b{1, 2}, x(3), w(3);
  diviva::solcon(a.data(), n, n1, 0, n, n1, x.data(), b.data(), irank, d.data(), piv.data(), 0, ah.data(), w.data());
  EXPECT_NEAR(x[0] + 2 * x[1] + 3 * x[2], 1, 1e-12);
  EXPECT_NEAR(4 * x[0] + 5 * x[1] + 7 * x[2], 2, 1e-12);
  EXPECT_NEAR(x[0] * t[0] + x[1] * t[1] + x[2] * t[2], 0, 1e-12);  // orthogonal to the null space
  // 1 x 1 matrix: no reflection.
  double one[1] = {-4}, d1[1], v1[1], ah1[1], b1[1] = {2}, x1[1];
  int p1[1];
  int r1 = 1;
  double c1 = 1e16;
  // The pivot keeps its sign (d = -4) and the condition estimate comes back as 1, so solving -4 x
  // = 2 gives -0.5.
  diviva::deccon(one, 1, 1, 0, 1, 1, r1, c1, d1, p1, 0, ah1, v1);
  EXPECT_EQ(d1[0], -4);
  EXPECT_EQ(c1, 1);
  diviva::solcon(one, 1, 1, 0, 1, 1, x1, b1, r1, d1, p1, 0, ah1, v1);
  EXPECT_EQ(x1[0], -0.5);
  // A zero row gives rank deficiency.
  double z[6] = {1, 0, 2, 0, 3, 0};
  int rz = 2;
  double cz = 1e16;
  // The rows are (1, 2, 3) and (0, 0, 0), so the rank drops from 2 to 1. This call reuses d, piv,
  // ah and v and destroys the first decomposition, so it has to stay after the checks that use it.
  diviva::deccon(z, 2, 3, 0, 2, 3, rz, cz, d.data(), piv.data(), 0, ah.data(), v.data());
  EXPECT_EQ(rz, 1);
}

}  // namespace
