// Preconditioned restarted secant solver on dense test problems handed over
// through product and preconditioner routines.

#include "diviva/linalg/secant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "linalg/structured_helpers.h"
#include "support/capture.h"
#include "support/workdir.h"

namespace {

using linalg_test::Dense;
using structured_test::sz;

// The matrix array is a dense N x N matrix; imat[1] carries N.
void dense_product(int n, const double* u, double* v, int /*la*/, const double* a, const int* /*imat*/, int /*isym*/) {
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += a[i + sz(j) * sz(n)] * u[j];
    v[i] = s;
  }
}

// Diagonal preconditioner: rwp holds the divisors.
void diagonal_precon(int n, const double* r, double* z, int /*la*/, const double* /*a*/, const int* /*imat*/,
                     int /*isym*/, int /*lp*/, double* rwp, int /*np*/, const int* /*ipvt*/) {
  for (int i = 0; i < n; ++i) z[i] = r[i] / rwp[i];
}

struct Problem {
  Dense a;
  std::vector<double> diag;  // preconditioner divisors
  std::vector<double> b, x, dx, rw;
  std::array<int, 20> iopt{};
  int maxit = 200;
  double eps = 1e-10;
  int nrw = 0, niw = 0;
  diviva::SecantNorms norms;
  int ierr = 999;

  Problem(const Dense& m, std::vector<double> rhs, int lrw) : a(m), b(std::move(rhs)) {
    const int n = a.rows;
    diag.resize(sz(n));
    for (int i = 1; i <= n; ++i) diag[sz(i - 1)] = a(i, i);
    x.assign(sz(n), 0.0);
    dx.assign(sz(n), 0.0);
    rw.assign(sz(lrw), 0.0);
    iopt[0] = -1;  // silent
    iopt[1] = 1;
  }
  int n() const { return a.rows; }
  // The dense matrix and the diagonal preconditioner as the solver applies them.
  diviva::SecantOperator op(const int* imat) {
    return {.matvec = dense_product,
            .precon = diagonal_precon,
            .la = n() * n(),
            .a = a.data(),
            .imat = imat,
            .lp = n(),
            .rwp = diag.data(),
            .np = n(),
            .ipvt = nullptr};
  }
  void run(int itask = 0, int lrw = -1, int liw = 1) {
    int iw = 0;
    const int imat[10] = {0, n(), 0, 0, 0, 0, 0, 0, 0, 0};
    const double xw = 1.0;
    diviva::SecantSpace space{.lrw = lrw < 0 ? static_cast<int>(rw.size()) : lrw,
                              .rw = rw.data(),
                              .nrw = nrw,
                              .liw = liw,
                              .iw = &iw,
                              .niw = niw};
    diviva::itkro2(itask, n(), maxit, eps, &xw, op(imat), x.data(), dx.data(), b.data(), iopt.data(), space, norms,
                   ierr);
    nrw = space.nrw;
    niw = space.niw;
  }
};

using qelkin::testing::capture;

Dense dominant(int n, unsigned seed) { return linalg_test::random_matrix(n, n, seed, 1.5 * n); }

double rms(const std::vector<double>& v) {
  double s = 0.0;
  for (double e : v) s += e * e;
  return std::sqrt(s / static_cast<double>(v.size()));
}

TEST(Secant, ConvergesToTheDenseSolutionFromEveryStart) {
  const int n = 12;
  const Dense m = dominant(n, 1u);
  const std::vector<double> b = linalg_test::random_vector(n, 2);
  const std::vector<double> ref = structured_test::dense_solve(m, b);
  for (int itask : {0, 1, 2}) {
    SCOPED_TRACE(itask);
    Problem p(m, b, 2000);
    p.x = linalg_test::random_vector(n, 3);
    p.dx = linalg_test::random_vector(n, 4);
    const std::vector<double> dx0 = p.dx;
    p.run(itask);
    EXPECT_EQ(p.ierr, 0);
    EXPECT_LT(structured_test::rel_diff(p.x, ref), 1e-8);
    EXPECT_EQ(p.iopt[8], p.maxit);  // steps taken
    EXPECT_GE(p.maxit, 4);
    EXPECT_EQ(p.iopt[1], 1);  // the relative-error test ended it
    EXPECT_LE(p.eps, 1e-10);
    EXPECT_NEAR(p.norms.solnrm, rms(p.x), 1e-12 * rms(p.x));
    EXPECT_NEAR(p.norms.delnrm, rms(p.dx), 1e-12 * rms(p.dx));
    if (itask == 2) {
      EXPECT_NE(p.dx, dx0);  // the given correction was carried on
    }
  }
}

TEST(Secant, WorkSpacePartition) {
  const int n = 5;
  const Dense m = dominant(n, 5u);
  const std::vector<double> b = linalg_test::random_vector(n, 6);
  struct Case {
    int lrw, maxlin, nrw, ierr;
  };
  const Case cases[] = {
      {14 * n + 27, 0, 14 * n + 27, 0},                   // history 10 fits exactly
      {14 * n + 26, 0, 14 * n + 27, -10},                 // one word short
      {14 * n + 27 + n + 1, 0, 14 * n + 27, 0},           // not yet a further column
      {14 * n + 27 + n + 2, 0, 15 * n + 29, 0},           // history 11
      {14 * n + 27 + 3 * (n + 2), 0, 17 * n + 33, 0},     // history 13
      {14 * n + 27 + 3 * (n + 2), 4, 8 * n + 15, 0},      // capped at 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lrw);
    Problem p(m, b, c.lrw);
    p.iopt[5] = c.maxlin;
    p.iopt[0] = 6;
    const std::string out = capture([&] { p.run(); });
    EXPECT_EQ(p.nrw, c.nrw);
    EXPECT_EQ(p.niw, 1);
    EXPECT_EQ(p.ierr, c.ierr);
    if (c.ierr == -10) {
      EXPECT_EQ(out, "  +++++ REAL WORK-SPACE EXHAUSTED IN ITKRO +++++\n"
                     "  GIVEN SPACE:      96     NEEDED SPACE:      97\n");
    }
  }
}

TEST(Secant, IntegerWorkSpaceMessage) {
  const Dense m = dominant(3, 7u);
  Problem p(m, {1, 2, 3}, 200);
  p.iopt[0] = 6;
  const std::string out = capture([&] { p.run(0, 200, 0); });
  EXPECT_EQ(p.ierr, -10);
  EXPECT_EQ(out, "  +++++ INTEGER WORK-SPACE EXHAUSTED IN ITKRO +++++\n"
                 "  GIVEN SPACE:       0     NEEDED SPACE:       1\n");
}

TEST(Secant, ExactStartEndsAtTheFirstRestart) {
  Dense m(3, 3);
  m(1, 1) = 2.0;
  m(2, 2) = 4.0;
  m(3, 3) = 8.0;
  Problem p(m, {2, 4, 8}, 200);  // the diagonal preconditioner solves it exactly
  p.iopt[0] = 6;
  p.norms.difnrm = p.eps = 7.0;
  const std::string out = capture([&] { p.run(); });
  EXPECT_EQ(p.ierr, 0);
  EXPECT_EQ(p.maxit, 0);
  EXPECT_EQ(p.x, (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(out, "  > SOLUTION FOUND, ITER=           0\n");
  // The outputs describe this solve, not an earlier one.
  EXPECT_EQ(p.eps, 0.0);
  EXPECT_EQ(p.norms.difnrm, 0.0);
  EXPECT_DOUBLE_EQ(p.norms.solnrm, 1.0);
  EXPECT_EQ(p.norms.delnrm, 0.0);
}

TEST(Secant, StepLimitAndEarliestConvergence) {
  const int n = 8;
  const Dense m = dominant(n, 9u);
  const std::vector<double> b = linalg_test::random_vector(n, 10);
  Problem none(m, b, 500);
  none.iopt[0] = 6;
  none.maxit = 0;
  const std::string out = capture([&] { none.run(); });
  EXPECT_EQ(none.ierr, -1);
  EXPECT_EQ(none.maxit, 0);
  EXPECT_EQ(out, " >> ITER. NUMBER LIMIT REACHED\n");

  Problem three(m, b, 500);
  three.maxit = 3;
  three.run();
  EXPECT_EQ(three.ierr, -1);
  EXPECT_EQ(three.maxit, 3);

  // The test first runs at the third step and must hold twice.
  Problem loose(m, b, 500);
  loose.eps = 1e3;
  loose.run();
  EXPECT_EQ(loose.ierr, 0);
  EXPECT_EQ(loose.maxit, 4);
}

TEST(Secant, DivergenceOfTheEstimate) {
  const int n = 8;
  const Dense m = dominant(n, 11u);
  std::vector<double> b = linalg_test::random_vector(n, 12);
  for (double& e : b) e *= 1e13;
  Problem p(m, b, 500);
  p.iopt[0] = 6;
  p.diag.assign(sz(n), 1.0);  // no preconditioning
  const std::string out = capture([&] { p.run(); });
  EXPECT_EQ(p.ierr, -2);
  EXPECT_EQ(p.maxit, 2);
  EXPECT_EQ(out, " >> TERMINATION, SINCE ITERATION DIVERGES\n");
}

TEST(Secant, VanishingGammaAtARestart) {
  Dense m(2, 2);  // skew: <z, A z> = 0 for every z
  m(1, 2) = 1.0;
  m(2, 1) = -1.0;
  Problem p(m, {1, 2}, 200);
  p.diag.assign(2, 1.0);
  p.iopt[0] = 6;
  const std::string out = capture([&] { p.run(); });
  EXPECT_EQ(p.ierr, -4);
  EXPECT_EQ(out,
            " >>> RESTART REQUIRED DUE TO GAMMAK = 0.0D0\n"
            " >>> TERMINATION - RESTART NOT POSSIBLE\n"
            " >> TERMINATION, SINCE NEGATIVE TAU AT RESTART\n");
}

TEST(Secant, OscillatingStepLengthAtRestarts) {
  Dense m(2, 2);
  m(1, 1) = -1.0;
  m(1, 2) = -3.0;
  m(2, 2) = 2.0;
  Problem p(m, {0, -3}, 200);
  p.diag.assign(2, 1.0);
  p.iopt[0] = 6;
  const std::string out = capture([&] { p.run(); });
  EXPECT_EQ(p.ierr, -3);
  EXPECT_NE(out.find(" >> TERM., SINCE BAD TAU OSCILLATES,  TAUI = "), std::string::npos);
}

TEST(Secant, StepLengthResetAtTheFirstStepIsAlwaysReported) {
  Dense m = linalg_test::identity(3);
  for (double& e : m.v) e *= 1e-10;
  Problem p(m, {1, 2, 3}, 200);
  p.diag.assign(3, 1.0);
  p.iopt[0] = 6;
  const std::string out = capture([&] { p.run(); });
  EXPECT_EQ(out.rfind(" >>> TK RESET TO  0.100D+03\n", 0), 0u);
  EXPECT_LT(p.ierr, 0);
}

class SecantFiles : public qelkin::testing::InWorkDir {};

TEST_F(SecantFiles, MonitorAndPlotRecords) {
  const int n = 6;
  const Dense m = dominant(n, 13u);
  Problem p(m, linalg_test::random_vector(n, 14), 14 * n + 27);
  p.iopt[0] = 106;  // level 1 on unit 6
  p.iopt[6] = 44;   // plot records on unit 44
  const std::string out = capture([&] { p.run(); });
  diviva::fortio::close(44);
  ASSERT_EQ(p.ierr, 0);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  SCOPED_TRACE(out);
  // MAXDELTA, header, one monitor line per step, the restart after ten steps
  // of one cycle, the solution line.
  ASSERT_EQ(p.maxit, 11);
  ASSERT_EQ(lines.size(), sz(p.maxit + 4));
  EXPECT_EQ(lines[sz(p.maxit + 2)], "  >>> RESTART DUE TO K > KMAX");
  EXPECT_EQ(lines[0], "      MAXDELTA =    10");
  EXPECT_EQ(lines[1], "   IT       COR       SOL ESTABSERR      SOLQ       TAU");
  EXPECT_EQ(lines[2].substr(0, 5), "    0");
  EXPECT_EQ(lines.back(), "  > SOLUTION FOUND, ITER=" + std::string(12 - std::to_string(p.maxit).size(), ' ') +
                              std::to_string(p.maxit));
  const std::string plot = qelkin::testing::read_file("fort.44");
  EXPECT_EQ(std::count(plot.begin(), plot.end(), '\n'), p.maxit);
  EXPECT_EQ(plot.substr(0, 7), "   0  0");
  EXPECT_EQ(plot.substr(7, 12).find('D'), 8u);  // 1PD12.3: d.dddD+ee
}

TEST(Secant, SmoothingWindow) {
  std::array<double, 3> s{};
  double q = -1.0;
  diviva::itzmid(3, 0, s.data(), 4.0, q, 1);
  EXPECT_EQ(q, -1.0);  // not yet formed
  diviva::itzmid(3, 1, s.data(), 8.0, q, 1);
  EXPECT_EQ(q, -1.0);
  diviva::itzmid(3, 2, s.data(), 16.0, q, 1);
  EXPECT_EQ(q, (4.0 + 2 * 8.0 + 16.0) / 4);
  diviva::itzmid(3, 3, s.data(), 32.0, q, 1);  // shifted
  EXPECT_EQ(s, (std::array<double, 3>{8, 16, 32}));
  EXPECT_EQ(q, (8.0 + 2 * 16.0 + 32.0) / 4);
  diviva::itzmid(3, 4, s.data(), 0.0, q, 0);  // newest replaced
  EXPECT_EQ(s, (std::array<double, 3>{8, 16, 0}));
  EXPECT_EQ(q, (8.0 + 2 * 16.0) / 4);
}

TEST(Secant, Scaling) {
  std::vector<double> v = {2, 6}, d = {2, 3};
  diviva::itscal(2, v.data(), d.data(), 1);
  EXPECT_EQ(v, (std::vector<double>{1, 2}));
  diviva::itscal(2, v.data(), d.data(), 0);
  EXPECT_EQ(v, (std::vector<double>{2, 6}));
}

}  // namespace
