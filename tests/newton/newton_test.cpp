// Damped Newton method for structured systems: a block-tridiagonal nonlinear
// system with a known solution in dense, band and block storage, and every
// result code with its message.

#include "diviva/newton/newton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "support/workdir.h"

namespace {

using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;

// Discrete reaction-diffusion pair on ND1 points, two unknowns (u, v) per
// point, interleaved:  2u_b - u_{b-1} - u_{b+1} + h (u_b^3 + v_b) = c_b,
// 2v_b - v_{b-1} - v_{b+1} + h (exp(v_b) - u_b) = d_b, zero outside.  The
// right-hand sides c, d are made from a chosen solution.
constexpr int kNd0 = 2;
constexpr int kNd1 = 6;
constexpr int kN = kNd0 * kNd1;
constexpr double kH = 0.5;

double exact(int k) {  // component k (0-based) of the solution
  const int b = k / 2;
  return (k % 2 == 0) ? std::sin(0.4 * (b + 1)) : 0.3 * std::cos(0.7 * (b + 1)) - 0.1;
}

void operator_of(const double* y, double* f) {
  for (int b = 0; b < kNd1; ++b) {
    const double u = y[2 * b], v = y[2 * b + 1];
    const double ul = b > 0 ? y[2 * b - 2] : 0.0, ur = b < kNd1 - 1 ? y[2 * b + 2] : 0.0;
    const double vl = b > 0 ? y[2 * b - 1] : 0.0, vr = b < kNd1 - 1 ? y[2 * b + 3] : 0.0;
    f[2 * b] = 2 * u - ul - ur + kH * (u * u * u + v);
    f[2 * b + 1] = 2 * v - vl - vr + kH * (std::exp(v) - u);
  }
}

// RIGHT of the LIMEX form.  IPAR(1) counts the calls; RPAR holds the
// right-hand sides.  The system is written as f = rhs - operator, so that the
// Newton method sees a residual of the LIMEX sign.
void chain(int n, int, double, const double* y, double* f, double*, int*, int*, double* rpar, int* ipar, int& ifcn,
           int*) {
  ++ipar[0];
  operator_of(y, f);
  for (int i = 0; i < n; ++i) f[i] = rpar[i] - f[i];
  ifcn = 0;
}

struct Solve {
  int n = kN;
  std::vector<double> y = std::vector<double>(kN, 0.0);
  std::vector<int> iopt = std::vector<int>(6, 0);
  std::vector<double> rw;
  std::vector<int> iw;
  std::vector<double> rpar = std::vector<double>(kN, 0.0);
  std::vector<int> ipar = std::vector<int>(4, 0);
  double rtol = 1e-10, atol = 1e-8;

  Solve() {
    std::vector<double> ys(kN);
    for (int k = 0; k < kN; ++k) ys[k] = exact(k);
    operator_of(ys.data(), rpar.data());
  }
  void solve(diviva::LimexRight right, int lrw, int liw) {
    rw.assign(static_cast<std::size_t>(lrw), 0.0);
    iw.assign(static_cast<std::size_t>(liw), 0);
    diviva::newton(n, right, 0.0, y.data(), rtol, atol, iopt.data(), lrw, rw.data(), liw, iw.data(), rpar.data(),
                   ipar.data(), 20);
  }
};

struct Newton : InWorkDir {
  void TearDown() override { diviva::fortio::close(20); }
  std::string listing() {
    diviva::fortio::flush_all();
    return read_file("fort.20");
  }
};

TEST_F(Newton, SolvesTheChainInEveryStorageType) {
  struct Case {
    int type, s4, s5;
    long long minrw;
  };
  // Dense; band ML = MU = 2 (Jacobian 5 rows, iteration matrix 7 rows); block
  // tridiagonal 2x2 blocks; an unknown type falls back to dense.
  const Case cases[] = {{0, 0, 0, 2 * kN * kN + 10 * kN},
                        {1, 2, 2, 5 * kN + 7 * kN + 10 * kN},
                        {2, kNd0, kNd1, 2 * 3 * kNd0 * kNd0 * kNd1 + 10 * kN},
                        {5, 0, 0, 2 * kN * kN + 10 * kN}};
  for (const Case& c : cases) {
    Solve r;
    r.iopt[2] = c.type;
    r.iopt[3] = c.s4;
    r.iopt[4] = c.s5;
    // The minimal work space is enough.
    r.solve(chain, static_cast<int>(c.minrw), 2 * kN);
    EXPECT_EQ(r.iopt[0], 0) << "type " << c.type;
    for (int k = 0; k < kN; ++k) EXPECT_NEAR(r.y[k], exact(k), 1e-9) << "type " << c.type << " k " << k;
    EXPECT_GT(r.ipar[0], 2);
  }
  EXPECT_EQ(listing(), "");
}

// The same pair on a grid of ND1 x ND2 points with five-point coupling and a
// linear sink that keeps the line relaxation of the block solver within its
// 20 sweeps: 6w_p - sum of the neighbours' w + h (...) = rhs.
constexpr int kGd1 = 4;
constexpr int kGd2 = 3;
constexpr int kGn = kNd0 * kGd1 * kGd2;

double grid_exact(int k) {
  const int b = k / 2, i = b % kGd1, j = b / kGd1;
  return (k % 2 == 0) ? std::sin(0.5 * (i + 1) + 0.3 * j) : 0.2 * std::cos(0.6 * (j + 1) - 0.2 * i);
}

void grid_operator(const double* y, double* f) {
  for (int j = 0; j < kGd2; ++j)
    for (int i = 0; i < kGd1; ++i) {
      const int b = i + kGd1 * j;
      for (int c = 0; c < 2; ++c) {
        double s = 6.0 * y[2 * b + c];
        if (i > 0) s -= y[2 * (b - 1) + c];
        if (i < kGd1 - 1) s -= y[2 * (b + 1) + c];
        if (j > 0) s -= y[2 * (b - kGd1) + c];
        if (j < kGd2 - 1) s -= y[2 * (b + kGd1) + c];
        const double u = y[2 * b], v = y[2 * b + 1];
        f[2 * b + c] = s + kH * (c == 0 ? u * u * u + v : std::exp(v) - u);
      }
    }
}

void grid(int n, int, double, const double* y, double* f, double*, int*, int*, double* rpar, int* ipar, int& ifcn,
          int*) {
  ++ipar[0];
  grid_operator(y, f);
  for (int i = 0; i < n; ++i) f[i] = rpar[i] - f[i];
  ifcn = 0;
}

TEST_F(Newton, SolvesAGridProblemInTheTwoDimensionalTypes) {
  struct Case {
    int type;
    long long ndj;
  };
  // Five-point: ND0^2 (2 ND1 (ND2-1) + 3 ND1 ND2); nine-point: 6 instead of 2.
  // The dense run reaches round-off with correction ratios above 1, which
  // must not keep it from converging.
  const Case cases[] = {{3, 4LL * (2 * kGd1 * (kGd2 - 1) + 3 * kGd1 * kGd2)},
                        {4, 4LL * (6 * kGd1 * (kGd2 - 1) + 3 * kGd1 * kGd2)},
                        {0, static_cast<long long>(kGn) * kGn}};
  for (const Case& c : cases) {
    Solve r;
    r.n = kGn;
    r.y.assign(kGn, 0.0);
    r.rpar.assign(kGn, 0.0);
    std::vector<double> ys(kGn);
    for (int k = 0; k < kGn; ++k) ys[k] = grid_exact(k);
    grid_operator(ys.data(), r.rpar.data());
    r.iopt = {0, 0, c.type, kNd0, kGd1, kGd2};
    // The line relaxation reports every sweep on standard output.
    testing::internal::CaptureStdout();
    r.solve(grid, static_cast<int>(2 * c.ndj + 10 * kGn), 2 * kGn);
    diviva::fortio::flush_all();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.iopt[0], 0) << "type " << c.type;
    for (int k = 0; k < kGn; ++k) EXPECT_NEAR(r.y[k], grid_exact(k), 1e-8) << "type " << c.type << " k " << k;
  }
  // Print level 2 reports the iterations of the block solvers.
  Solve r;
  r.n = kGn;
  r.y.assign(kGn, 0.0);
  r.rpar.assign(kGn, 0.0);
  r.iopt = {2, 0, 3, kNd0, kGd1, kGd2};
  testing::internal::CaptureStdout();
  r.solve(grid, 100000, 2 * kGn);
  diviva::fortio::flush_all();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.iopt[0], 0);
  EXPECT_NE(listing().find(" ITERATIONS NEEDED IN GS- METHOD\n"), std::string::npos);
}

TEST_F(Newton, PrintLevelOneListsTheWorkSpaceAndTheIterations) {
  Solve r;
  r.iopt = {1, 0, 2, kNd0, kNd1, 0};
  r.solve(chain, 2 * 3 * kNd0 * kNd0 * kNd1 + 10 * kN + 5, 2 * kN);
  EXPECT_EQ(r.iopt[0], 0);
  const std::string out = listing();
  EXPECT_EQ(out.substr(0, out.find("\n  ---")),
            "\n"
            "  **********************************\n"
            "  *  MINIMAL REQUIRED WORK-SPACE:  *\n"
            "  *    REAL ARRAY     RW(   264)   *\n"
            "  *    INTEGER ARRAY  IW(    24)   *\n"
            "  **********************************\n");
  EXPECT_NE(out.find("   RELATIVE TOLERANCE  1.000E-10   ABSOLUTE TOLERANCE 1.000E-08\n"), std::string::npos);
  EXPECT_NE(out.find("                        ****** VALUES BEFORE ITERATION ****** \n"
                     "  0.000E+00  0.000E+00  0.000E+00  0.000E+00  0.000E+00  0.000E+00\n"),
            std::string::npos);
  EXPECT_NE(out.find("  ****  NUMBER OF ITERATIONS        :     0 ****\n"), std::string::npos);
  EXPECT_NE(out.find("  ****  SUBSTITUTIONS               :     0 ****\n"), std::string::npos);
  EXPECT_NE(out.find("    NORM OF RESIDUAL            (HK0)  :"), std::string::npos);
  EXPECT_NE(out.find("    NORM OF ORDINARY CORRECTION (COR0) :"), std::string::npos);
  EXPECT_NE(out.find("    RATIO OF CORRECTIONS        (THETA):"), std::string::npos);
  EXPECT_NE(out.find("   SOLUTION ACCEPTED IN LOOP NO.:  1"), std::string::npos);
  // Iterates only at print level 2.
  EXPECT_EQ(out.find("CURRENT VALUES OF SOLUTION"), std::string::npos);
}

TEST_F(Newton, AStartAtTheSolutionStillTakesOneFullStep) {
  Solve r;
  for (int k = 0; k < kN; ++k) r.y[k] = exact(k);
  const std::vector<double> start = r.y;
  r.iopt = {2, 0, 0, 0, 0, 0};
  r.solve(chain, 2 * kN * kN + 10 * kN, 2 * kN);
  EXPECT_EQ(r.iopt[0], 0);
  for (int k = 0; k < kN; ++k) EXPECT_NEAR(r.y[k], start[k], 1e-14);
  const std::string out = listing();
  EXPECT_NE(out.find("  ****  NUMBER OF ITERATIONS        :     0 ****"), std::string::npos);
  EXPECT_EQ(out.find("  ****  NUMBER OF ITERATIONS        :     1 ****"), std::string::npos);
  EXPECT_NE(out.find("   SOLUTION ACCEPTED IN LOOP NO.:  1"), std::string::npos);
  EXPECT_NE(out.find(" ****** CURRENT VALUES OF SOLUTION ****** "), std::string::npos);
}

TEST_F(Newton, ShortWorkSpaceIsRefusedWithItsMessages) {
  const int minrw = 2 * kN * kN + 10 * kN;
  Solve r;
  r.iopt[0] = 1;
  r.solve(chain, minrw - 1, 2 * kN - 1);
  EXPECT_EQ(r.iopt[0], -8);
  EXPECT_EQ(r.ipar[0], 0);
  for (double v : r.y) EXPECT_EQ(v, 0.0);
  const std::string out = listing();
  EXPECT_NE(out.find("  +++++ INTEGER WORK-SPACE EXHAUSTED +++++\n  GIVEN SPACE:    23     NEEDED SPACE:    24\n"),
            std::string::npos);
  EXPECT_NE(out.find("  +++++ REAL WORK-SPACE EXHAUSTED +++++\n  GIVEN SPACE:   407     NEEDED SPACE:   408\n"),
            std::string::npos);
  EXPECT_NE(out.find("\n  ### ERROR CODE FROM NEWSOL : -8 ###\n"), std::string::npos);
}

TEST_F(Newton, InputsThatCannotBeServedAreRefused) {
  struct Case {
    std::vector<int> iopt;
    double atol;
    int n;
    const char* message;
  };
  const Case cases[] = {
      {{0, 0, 3, 2, 3, 3}, 1e-8, kN, "GRID SIZES ND0=2, ND1=3, ND2=3 DO NOT GIVE N=12 WITH ND1>1, ND2>0"},
      {{0, 0, 3, 6, 1, 2}, 1e-8, kN, "GRID SIZES ND0=6, ND1=1, ND2=2"},
      {{0, 0, 4, 2, 6, 1}, 1e-8, kN, "GRID SIZES ND0=2, ND1=6, ND2=1 DO NOT GIVE N=12 WITH ND1>1, ND2>1"},
      {{0, 1, 0, 0, 0, 0}, 1e-8, kN, "NO ANALYTIC JACOBIAN AVAILABLE"},
      {{0, 0, 2, 5, 2, 0}, 1e-8, kN, "BLOCK SIZES ND0=5, ND1=2 DO NOT GIVE N=12"},
      {{0, 0, 2, 12, 1, 0}, 1e-8, kN, "BLOCK SIZES ND0=12, ND1=1 DO NOT GIVE N=12 WITH ND1>1"},
      {{0, 0, 1, kN, 1, 0}, 1e-8, kN, "BAND WIDTHS ML=12, MU=1 DO NOT FIT N=12"},
      {{0, 0, 1, -1, 1, 0}, 1e-8, kN, "BAND WIDTHS ML=-1"},
      {{0, 0, 0, 0, 0, 0}, 0.0, kN, "ABSOLUTE TOLERANCE MUST BE POSITIVE"},
      {{0, 0, 0, 0, 0, 0}, 1e-8, 0, "NUMBER OF UNKNOWNS 0 IS NOT POSITIVE"},
  };
  for (const Case& c : cases) {
    Solve r;
    r.iopt = c.iopt;
    r.atol = c.atol;
    r.n = c.n;
    r.solve(chain, 1000, 100);
    EXPECT_EQ(r.iopt[0], -10) << c.message;
    EXPECT_EQ(r.ipar[0], 0) << c.message;
    EXPECT_NE(listing().find(c.message), std::string::npos) << c.message;
  }
}

// f = (1 - y1, 2 (1 - y1)): the Jacobian has a zero column.
void singular(int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int& ifcn, int*) {
  f[0] = 1.0 - y[0];
  f[1] = 2.0 * (1.0 - y[0]);
  ifcn = 0;
}

// f = 1 - y, evaluable only at the start point and in the Jacobian.
void trial_fails(int n, int, double, const double* y, double* f, double*, int*, int*, double*, int* ipar, int& ifcn,
                 int*) {
  if (ifcn == -7) ++ipar[1];
  for (int i = 0; i < n; ++i) f[i] = 1.0 - y[i];
  if (ifcn == -7) ifcn = 9;
}

// f = 1 - y, never evaluable.
void never(int n, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int& ifcn, int*) {
  for (int i = 0; i < n; ++i) f[i] = 1.0 - y[i];
  ifcn = 9;
}

// f = -(y^2 + 1): no real root.
void no_root(int, int, double, const double* y, double* f, double*, int*, int*, double*, int* ipar, int& ifcn,
             int*) {
  ++ipar[0];
  f[0] = -(y[0] * y[0] + 1.0);
  ifcn = 0;
}

TEST_F(Newton, FailuresKeepTheStartValueAndReportTheirCodes) {
  struct Case {
    diviva::LimexRight right;
    int n;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {singular, 2, -1, " JACOBIAN MATRIX IS SINGULAR \n"},
      {trial_fails, 2, -2, " NUMBER OF REDUCTIONS OF DAMPING FACTOR (31) EXCEEDS MAXIMUM (30)\n"},
      {no_root, 1, -3, " SOLUTION NOT OBTAINED AFTER  150 ITERATIONS\n"},
      {never, 2, -9, " TERMINATION DUE TO ERRORS IN USER SUPPLIED ROUTINE \n"},
  };
  for (const Case& c : cases) {
    Solve r;
    r.n = c.n;
    r.y.assign(static_cast<std::size_t>(c.n), 0.25);
    r.iopt = {1, 0, 0, 0, 0, 0};
    testing::internal::CaptureStdout();
    r.solve(c.right, 100, 10);
    diviva::fortio::flush_all();
    const std::string stdout_text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.iopt[0], c.code) << c.message;
    for (double v : r.y) EXPECT_EQ(v, 0.25) << c.message;
    const std::string out = listing();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.message;
    EXPECT_NE(out.find("  ### ERROR CODE FROM NEWSOL :" + std::to_string(c.code).insert(0, 3 - std::to_string(c.code).size(), ' ') +
                       " ###\n"),
              std::string::npos)
        << c.message;
    if (c.code == -2) {
      // Every failed trial point is reported on standard output.
      EXPECT_EQ(r.ipar[1], 30);
      std::size_t count = 0;
      for (std::size_t p = stdout_text.find(" ggggggg\n"); p != std::string::npos;
           p = stdout_text.find(" ggggggg\n", p + 1))
        ++count;
      EXPECT_EQ(count, 30u);
    }
    if (c.code == -3) {
      EXPECT_NE(out.find("  ****  NUMBER OF ITERATIONS        :   150 ****"), std::string::npos);
    }
    diviva::fortio::close(20);
    std::remove("fort.20");
  }
}

}  // namespace
