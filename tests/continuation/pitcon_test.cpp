// PITCON: curves with known solutions (circle, cubic fold), target and limit
// points, dense and band solvers, and the input checks with their messages.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "support/workdir.h"

namespace {

using diviva::banslv;
using diviva::denslv;
using diviva::pitcon;
using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;

// Fortran unit for PITCON's messages. PitRun puts it into IWORK(8), and since no file is named for
// it, the text ends up in fort.17, which messages() reads.
constexpr int kUnit = 17;

// Circle x^2 + y^2 = 1.
void circle_fx(int, double*, int*, const double* x, double* f, int& ierr) {
  f[0] = x[0] * x[0] + x[1] * x[1] - 1;
  ierr = 0;
}
// FP is stored by columns with NVAR rows, so fp[nvar] is row 1, column 2. The last row belongs to
// the condition that fixes one component and is left alone here.
void circle_df(int nvar, double*, int*, const double* x, double* fp, int& ierr) {
  fp[0] = 2 * x[0];
  fp[nvar] = 2 * x[1];
  ierr = 0;
}

// Cubic fold x^3 - 3x - lambda = 0, X = (x, lambda); turning points at
// (-1, 2) and (1, -2).
void cubic_fx(int, double*, int*, const double* x, double* f, int& ierr) {
  f[0] = x[0] * x[0] * x[0] - 3 * x[0] - x[1];
  ierr = 0;
}
// The derivative by lambda is -1 everywhere, while the one by x is 3x^2 - 3 and vanishes at x = -1
// and x = 1. That is where lambda turns back.
void cubic_df(int nvar, double*, int*, const double* x, double* fp, int& ierr) {
  fp[0] = 3 * x[0] * x[0] - 3;
  fp[nvar] = -1;
  ierr = 0;
}

// Three unknowns, two equations: x1 - x3 = 0, x1^2 + x2^2 - 1 = 0 (a tilted
// ellipse in space).  Band storage ML = MU = 1: band block 2 x 2.
void ell_fx(int, double*, int*, const double* x, double* f, int& ierr) {
  f[0] = x[0] - x[2];
  f[1] = x[0] * x[0] + x[1] * x[1] - 1;
  ierr = 0;
}
void ell_df_dense(int nvar, double*, int*, const double* x, double* fp, int& ierr) {
  // One-based access to the column-wise matrix: with nvar = 3, m(1, 3) is fp[6]. Just the nonzero
  // entries are set below, so the others have to be zero on entry.
  auto m = [&](int i, int j) -> double& { return fp[(i - 1) + (j - 1) * nvar]; };
  m(1, 1) = 1;
  m(1, 3) = -1;
  m(2, 1) = 2 * x[0];
  m(2, 2) = 2 * x[1];
  ierr = 0;
}
void ell_df_band(int, double*, int* ipar, const double* x, double* fp, int& ierr) {
  // With ML = MU = 1 the band block has 4 rows, one of them spare for fill-in from row exchanges.
  // band(1, 1) is then fp[2], band(2, 1) is fp[3] and band(2, 2) is fp[6].
  const int ml = ipar[0], mu = ipar[1], nband = 2 * ml + mu + 1, neqn = 2;
  auto band = [&](int i, int j) -> double& { return fp[(i - j + ml + mu) + (j - 1) * nband]; };
  band(1, 1) = 1;
  band(2, 1) = 2 * x[0];
  band(2, 2) = 2 * x[1];
  // The derivatives by the last variable don't fit the band and follow it as a full column, here
  // from fp[8] on, with one value per equation.
  double* dfl = fp + nband * neqn;
  dfl[0] = -1;
  dfl[1] = 0;
  ierr = 0;
}

// Holds the arrays of one continuation run. The program keeps its state between calls in iwork,
// rwork and x, so a test steps along a curve by calling the same object again.
struct PitRun {
  int nvar;
  std::vector<int> iwork;
  std::vector<double> rwork;
  std::vector<double> x;
  std::vector<int> ipar{0, 0};
  std::vector<double> fpar{0};
  PitRun(int n, int liw, int lrw) : nvar(n), iwork(liw, 0), rwork(lrw, 0.0), x(n, 0.0) {
    // An array shorter than 8 words has no place for the unit number. The test with LIW = 5 needs
    // this guard, as the write would run past the end of the vector.
    if (liw >= 8) {
      iwork[7] = kUnit;  // messages to fort.17
      iwork[6] = 0;
    }
  }
  int call(diviva::PitconFx fx, diviva::PitconDf df, diviva::PitconSlv slv) {
    // The start value -99 makes sure that a return without a set error code can't pass for
    // success. The real vector sizes are handed over as LIW and LRW, so a test provokes a storage
    // error just by making a vector shorter.
    int ierr = -99;
    pitcon(df, fpar.data(), fx, ierr, ipar.data(), iwork.data(), static_cast<int>(iwork.size()), nvar, rwork.data(),
           static_cast<int>(rwork.size()), x.data(), slv);
    return ierr;
  }
};

// Closing the unit first brings buffered records to disk. A test that calls this in a loop also
// needs the next write to start the file anew, or it would find messages of the case before.
std::string messages() {
  diviva::fortio::close(kUnit);
  return read_file("fort.17");
}

class PitconTest : public InWorkDir {
 protected:
  // Units are shared by the whole process. One left open by another test would keep writing to
  // that test's file instead of fort.17 in the present directory.
  void SetUp() override { diviva::fortio::close(kUnit); }
  void TearDown() override { diviva::fortio::close(kUnit); }
};

TEST_F(PitconTest, TracesCircleByArclength) {
  PitRun r(2, 40, 40 + 4 * 2 + 2 * 2 + 2 * 2);
  // The start is off the circle by 0.64 + 0.49 - 1 = 0.13. With x held at 0.8 the corrector has to
  // bring y down to 0.6.
  r.x = {0.8, 0.7};
  r.iwork[1] = 1;   // fix x while correcting the start
  r.rwork[4] = 0.1;  // first step
  ASSERT_EQ(r.call(circle_fx, circle_df, denslv), 0);
  // IWORK(1) goes in as 0 and comes back as 1 for the corrected start point. An ordinary step
  // returns 2, a target point 3 and a limit point 4.
  EXPECT_EQ(r.iwork[0], 1);
  EXPECT_NEAR(r.x[0], 0.8, 1e-14);  // fixed component
  EXPECT_NEAR(r.x[0] * r.x[0] + r.x[1] * r.x[1], 1.0, 1e-7);
  double prev_arc = 0;
  double prev_angle = std::atan2(r.x[1], r.x[0]);
  for (int k = 0; k < 40; ++k) {
    ASSERT_EQ(r.call(circle_fx, circle_df, denslv), 0) << k;
    EXPECT_EQ(r.iwork[0], 2);
    EXPECT_NEAR(r.x[0] * r.x[0] + r.x[1] * r.x[1], 1.0, 1e-6);
    // Arclength grows by the chord of the step.
    EXPECT_GT(r.rwork[13], prev_arc);
    prev_arc = r.rwork[13];
    double ang = std::atan2(r.x[1], r.x[0]);
    double d = ang - prev_angle;
    // atan2 jumps where the curve crosses the negative x axis. Going clockwise from -3.1 to 3.1
    // gives d = 6.2, and taking off a full turn leaves about -0.08, the true small step.
    if (d > M_PI) d -= 2 * M_PI;
    // The first step increases x (orientation +1 on the starting index):
    // clockwise from (0.8, 0.6), and the curve is followed on that way.
    EXPECT_LT(d, 0.0);
    prev_angle = ang;
    // 7.0 lies above 2 pi = 6.28, so the loop ends just after a full turn. Chords are shorter than
    // their arcs, hence the allowance of 0.5 in the final check.
    if (r.rwork[13] > 7.0) break;
  }
  // Arclength sums chords: at least a full turn was covered.
  EXPECT_GT(r.rwork[13], 2 * M_PI - 0.5);
}

TEST_F(PitconTest, CorrectorVariantsAndSingleIndexStayOnTheCircle) {
  // Each pair goes to IWORK(3) and IWORK(4). The pair (0, 0) is missing because the circle test
  // above already runs with it.
  const int variants[][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}};
  for (const auto& v : variants) {
    PitRun r(2, 40, 100);
    r.x = {0.8, 0.7};
    r.iwork[1] = 1;
    r.iwork[2] = v[0];
    r.iwork[3] = v[1];
    r.rwork[4] = 0.1;
    ASSERT_EQ(r.call(circle_fx, circle_df, denslv), 0);
    for (int k = 0; k < 25; ++k) {
      ASSERT_EQ(r.call(circle_fx, circle_df, denslv), 0) << v[0] << v[1] << " step " << k;
      EXPECT_NEAR(r.x[0] * r.x[0] + r.x[1] * r.x[1], 1.0, 1e-6);
    }
    // Progress along the curve (slow with the frozen factorisation of variant 2).
    EXPECT_GT(r.rwork[13], 0.3) << v[0] << v[1];
    // IWORK(3) = 1 keeps the continuation index chosen by the program from being weighed against
    // another one, so the stored second index has to equal the first.
    if (v[0] == 1) {
      EXPECT_EQ(r.iwork[11], r.iwork[1]);  // no second index
    }
  }
}

TEST_F(PitconTest, CubicFoldLimitPointsInClosedForm) {
  PitRun r(2, 40, 40 + 8 + 4 + 4);
  // The start lies exactly on the curve: -27 + 9 = -18. From here x grows, and lambda climbs to 2,
  // falls to -2 and climbs again.
  r.x = {-3.0, -18.0};
  r.iwork[1] = 2;   // hold lambda at the start
  r.iwork[5] = 2;   // limit points in lambda
  r.rwork[4] = 0.3;
  // Tolerances this small are needed for the check of lambda to 1e-6 below.
  r.rwork[0] = 1e-8;
  r.rwork[1] = 1e-8;
  ASSERT_EQ(r.call(cubic_fx, cubic_df, denslv), 0);
  std::vector<std::vector<double>> limits;
  for (int k = 0; k < 200 && limits.size() < 2; ++k) {
    ASSERT_EQ(r.call(cubic_fx, cubic_df, denslv), 0);
    // Ordinary steps come back between the limit points and are passed over. x is copied because
    // the next call overwrites it.
    if (r.iwork[0] == 4) limits.push_back(r.x);
  }
  ASSERT_EQ(limits.size(), 2u);
  // x is checked less sharply than lambda because the curve is flat at the fold. Near x = -1 an
  // error e in x changes lambda by about 3 e^2, so 1e-4 in x means just 3e-8 in lambda.
  EXPECT_NEAR(limits[0][0], -1.0, 1e-4);
  EXPECT_NEAR(limits[0][1], 2.0, 1e-6);
  EXPECT_NEAR(limits[1][0], 1.0, 1e-4);
  EXPECT_NEAR(limits[1][1], -2.0, 1e-6);
  EXPECT_GE(r.iwork[22], 2);  // root finder calls
}

TEST_F(PitconTest, TargetPointReturnedOnceThenStepGoesOn) {
  PitRun r(2, 40, 40 + 8 + 4 + 4);
  r.x = {-3.0, -18.0};
  r.iwork[1] = 2;
  r.iwork[4] = 2;     // target on lambda
  r.rwork[6] = 0.5;   // lambda = 0.5
  r.rwork[4] = 0.3;
  // With differences chosen, no Jacobian routine is needed and the calls below can pass a null
  // pointer for it.
  r.iwork[8] = 1;     // forward difference Jacobian
  ASSERT_EQ(r.call(cubic_fx, nullptr, denslv), 0);
  int targets = 0;
  for (int k = 0; k < 200; ++k) {
    ASSERT_EQ(r.call(cubic_fx, nullptr, denslv), 0);
    if (r.iwork[0] == 3) {
      ++targets;
      // The target component is held at the wanted value and so must match to rounding, while x
      // comes from the corrector and is checked through the residual of the equation.
      EXPECT_DOUBLE_EQ(r.x[1], 0.5);
      EXPECT_NEAR(r.x[0] * r.x[0] * r.x[0] - 3 * r.x[0], 0.5, 1e-7);
      // The following call continues with a step.
      ASSERT_EQ(r.call(cubic_fx, nullptr, denslv), 0);
      // A second 3 here would mean that the same target was reported again and the run was stuck
      // on it.
      EXPECT_EQ(r.iwork[0], 2);
    }
    // The crossings are near x = -1.64, -0.17 and 1.81. At x = 2.5 lambda is already 8.1 and
    // rising, so no further one can follow.
    if (r.x[0] > 2.5) break;
  }
  // lambda = 0.5 is crossed three times on the S-curve.
  EXPECT_EQ(targets, 3);
}

TEST_F(PitconTest, BandSolverAgreesWithDense) {
  // 0 takes the derivatives from the user's routine and 1 estimates them by forward differences.
  // Every setting has to work with both storage forms.
  for (int jac : {0, 1, 2}) {
    PitRun d(3, 40, 100);
    PitRun b(3, 40, 100);
    // ML and MU travel in IPAR, where both banslv and ell_df_band read them. The dense run leaves
    // its two words at zero.
    b.ipar = {1, 1};
    for (PitRun* r : {&d, &b}) {
      // Both runs start off the curve, and with x1 held at 0.6 the corrector must arrive at (0.6,
      // 0.8, 0.6) in either storage form.
      r->x = {0.6, 0.85, 0.55};
      r->iwork[1] = 1;
      r->iwork[8] = jac;
      r->rwork[4] = 0.2;
    }
    ASSERT_EQ(d.call(ell_fx, ell_df_dense, denslv), 0);
    ASSERT_EQ(b.call(ell_fx, ell_df_band, banslv), 0);
    for (int k = 0; k < 6; ++k) {
      ASSERT_EQ(d.call(ell_fx, ell_df_dense, denslv), 0);
      ASSERT_EQ(b.call(ell_fx, ell_df_band, banslv), 0);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.x[i], b.x[i], 1e-6) << "jac " << jac << " step " << k;
      // This equation is linear, so Newton's method meets it almost to rounding, and a tighter
      // bound than for the agreement of the two runs is possible.
      EXPECT_NEAR(b.x[0] - b.x[2], 0.0, 1e-8);
      // The sign is compared exactly. Leaving a row exchange out of the count in one of the
      // solvers would turn it around without spoiling the solution itself.
      EXPECT_EQ(d.rwork[16], b.rwork[16]) << "determinant sign";
    }
  }
}

TEST_F(PitconTest, StorageAndDataErrors) {
  struct Case {
    int nvar, liw, lrw, iwrite;
    const char* expect;
    const char* absent;
  };
  // The storage cases lie one word below the limit: LIW is 29 where 30 is needed, and LRW is 4 * 2
  // + 29 = 37 where 38 is needed. The first two cases differ just in the print level, which
  // decides whether the detailed line appears.
  const Case cases[] = {
      {1, 40, 100, 1, "PITCON - Number of variables must be at least 2.", nullptr},
      {1, 40, 100, 0, "Storage or data error.", "Number of variables"},
      {2, 29, 100, 0, "Minimal acceptable value=          30", nullptr},
      {2, 40, 4 * 2 + 29, 0, "Minimal acceptable value=          38", nullptr},
  };
  for (const Case& c : cases) {
    // For NVAR = 1 the vector x has a single element. The refusal must therefore come before
    // circle_fx is evaluated, since that reads x[1].
    PitRun r(std::max(c.nvar, 1), c.liw, c.lrw);
    r.iwork[6] = c.iwrite;
    EXPECT_EQ(r.call(circle_fx, circle_df, denslv), 1);
    const std::string m = messages();
    EXPECT_NE(m.find(c.expect), std::string::npos) << m;
    EXPECT_NE(m.find("PITCON - FATAL ERROR."), std::string::npos);
    if (c.absent != nullptr) {
      EXPECT_EQ(m.find(c.absent), std::string::npos);
    }
  }
}

TEST_F(PitconTest, WorkArrayTooShortForTheUnitWord) {
  // Five words don't reach IWORK(8), so the program can't learn the message unit and has to fall
  // back on standard output.
  PitRun r(2, 5, 100);
  // Emptying the buffer before the capture keeps older output out of it. The second flush, after
  // the call, brings the new records into it.
  diviva::fortio::flush(6);
  ::testing::internal::CaptureStdout();
  const int ierr = r.call(circle_fx, circle_df, denslv);
  diviva::fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ierr, 1);
  EXPECT_NE(out.find(" PITCON - Input value of LIW=           5"), std::string::npos) << out;
  EXPECT_NE(out.find("Minimal acceptable value=          30"), std::string::npos) << out;
}

TEST_F(PitconTest, BannerAtPrintLevelOne) {
  PitRun r(2, 40, 100);
  r.x = {0.6, 0.8};
  r.iwork[6] = 1;
  ASSERT_EQ(r.call(circle_fx, circle_df, denslv), 0);
  const std::string m = messages();
  // The first record holds two blanks and a line end, 3 characters, and " PITCON 6.1" makes 11
  // more, 14 in all.
  EXPECT_EQ(m.substr(0, 14), "  \n PITCON 6.1") << m;
  EXPECT_NE(m.find(" Last modification on 27 February 1991\n"), std::string::npos) << m;
}

TEST_F(PitconTest, ContinuationWithoutStartIsRefused) {
  PitRun r(2, 40, 100);
  r.x = {0.6, 0.8};
  // The value 2 claims that a point was computed before, but the work arrays are still all zero.
  // The call must be refused without moving x.
  r.iwork[0] = 2;
  EXPECT_EQ(r.call(circle_fx, circle_df, denslv), 1);
  EXPECT_EQ(r.x[0], 0.6);
  const std::string m = messages();
  EXPECT_NE(m.find("PITCON - No starting point: call first with IWORK(1)=0."), std::string::npos) << m;
}

TEST_F(PitconTest, OptionsOutsideTheirRangesTakeDefaults) {
  PitRun r(2, 40, 100);
  r.x = {1.0, 0.0};
  r.iwork[1] = 1;
  // A negative first step is taken as a direction: its size 0.1 is kept and the orientation +1 set
  // next becomes -1.
  r.rwork[4] = -0.1;
  r.rwork[5] = 1;
  r.rwork[19] = 200;
  r.iwork[16] = 0;
  r.iwork[6] = 7;
  ASSERT_EQ(r.call(circle_fx, circle_df, denslv), 0);
  EXPECT_DOUBLE_EQ(r.rwork[4], 0.1);
  EXPECT_DOUBLE_EQ(r.rwork[5], -1.0);  // -0.1 flips the orientation
  EXPECT_DOUBLE_EQ(r.rwork[19], 3.0);
  EXPECT_EQ(r.iwork[16], 10);
  EXPECT_EQ(r.iwork[6], 1);
  // IWORK(13) and IWORK(15) are the one-based places where the solver's part of IWORK and RWORK
  // begins, for two variables 30 and 38. The tests that skip pitcon fill in the same numbers by
  // hand.
  EXPECT_EQ(r.iwork[12], 30);
  EXPECT_EQ(r.iwork[14], 38);
}

TEST_F(PitconTest, JacobianCheck) {
  {
    PitRun r(2, 40, 100);
    r.x = {0.6, 0.8};
    r.iwork[0] = -2;
    EXPECT_EQ(r.call(circle_fx, circle_df, denslv), 0);
    EXPECT_EQ(r.iwork[0], -2);  // no point returned
    const std::string m = messages();
    EXPECT_NE(m.find(" DENSLV - Maximum difference between user and estimated"), std::string::npos) << m;
    EXPECT_NE(m.find("DENSLV - Entire difference matrix:"), std::string::npos);
    // The fixing row lists zeros.
    EXPECT_NE(m.find("   0.00000     =FP(I,J)-DELF(I,J), I, J=     2     1"), std::string::npos) << m;
  }
  {
    PitRun r(2, 40, 100);
    r.x = {0.6, 0.8};
    r.iwork[0] = -1;
    // The check compares the user's Jacobian with a difference estimate. When differences already
    // replace the Jacobian there is nothing to compare, so the request ends as a failed iteration.
    r.iwork[8] = 1;
    EXPECT_EQ(r.call(circle_fx, circle_df, denslv), 4);
    const std::string m = messages();
    EXPECT_NE(m.find("DENSLV - Error!  Jacobian check requested"), std::string::npos);
    EXPECT_NE(m.find("Iteration failed."), std::string::npos);
  }
}

TEST_F(PitconTest, SolverErrors) {
  double detsn = 0;
  int ierr = 0;
  std::vector<int> iw(40, 0);
  std::vector<double> rw(100, 0.0);
  // The solvers are called without pitcon here, so the test itself has to store the message unit,
  // the two starting places and the machine precision.
  iw[7] = kUnit;
  iw[12] = 30;
  iw[14] = 38;
  rw[7] = 2.2e-16;
  // ML = 2 can't belong to a band with a single equation, so banslv must refuse it. The dense
  // solver is given the same words and isn't disturbed by them.
  std::vector<int> ipar{2, 0};
  std::vector<double> x{0.0, 0.0}, y{1.0, 0.0};
  const diviva::PitconProblem circle{
      .fx = circle_fx, .df = circle_df, .fpar = nullptr, .ipar = ipar.data(), .nvar = 2, .slvnam = denslv};
  const diviva::PitconWork work{.iwork = iw.data(), .liw = 40, .rwork = rw.data(), .lrw = 100};
  banslv(circle, work, detsn, ierr, 2, 0, x.data(), y.data());
  EXPECT_EQ(ierr, 1);
  // Singular dense system at the origin with IPC = 2: row (0, 0).
  denslv(circle, work, detsn, ierr, 2, 0, x.data(), y.data());
  EXPECT_EQ(ierr, 3);
  // One word short of the dense need.
  const diviva::PitconWork short_work{.iwork = iw.data(), .liw = 40, .rwork = rw.data(), .lrw = 38 + 2};
  denslv(circle, short_work, detsn, ierr, 2, 0, x.data(), y.data());
  EXPECT_EQ(ierr, 1);
  const std::string m = messages();
  EXPECT_NE(m.find(" BANSLV - Illegal ML=     2"), std::string::npos) << m;
  EXPECT_NE(m.find(" DENSLV - Zero pivot, DGEFA returns INFO=     1"), std::string::npos) << m;
  EXPECT_NE(m.find(" DENSLV - Need LIW=    31, have LIW=    40"), std::string::npos) << m;
  EXPECT_NE(m.find(" DENSLV - Need LRW=    41, have LRW=    40"), std::string::npos) << m;
}

TEST(PitconKernels, MachinePrecisionAndRoot) {
  EXPECT_EQ(diviva::reps(), std::ldexp(1.0, -52));
  // Zero of cos on [0, 2] by reverse communication.
  double a = 0, fa = std::cos(0.0), b = 2, fb = std::cos(2.0), u = 0, fu = 0;
  int kount = 0, iflag = 0, ierr = 0;
  // root never evaluates the function. It returns the next abscissa in u, and the caller puts the
  // value there into fu before calling again, until iflag is -1 or 0.
  for (int k = 0; k < 60; ++k) {
    diviva::root(a, fa, b, fb, u, fu, kount, iflag, ierr, 2.2e-16);
    ASSERT_EQ(ierr, 0);
    if (iflag == -1 || iflag == 0) break;
    fu = std::cos(u);
  }
  EXPECT_NEAR(u, M_PI / 2, 1e-12);
  // No sign change.
  a = 0, fa = 1, b = 1, fb = 2, kount = 0;
  // kount was set back to 0, which starts a new problem. Otherwise the routine would go on with
  // the interval of the cosine.
  diviva::root(a, fa, b, fb, u, fu, kount, iflag, ierr, 2.2e-16);
  EXPECT_EQ(ierr, 7);
  // FA = 0 is not a bad interval.
  a = 0, fa = 0, b = 1, fb = 2, kount = 0;
  diviva::root(a, fa, b, fb, u, fu, kount, iflag, ierr, 2.2e-16);
  EXPECT_EQ(ierr, 0);
}

}  // namespace

namespace {

// x1^3 = 0 (a triple root: Newton converges only linearly), x2 free.
void cube_fx(int, double*, int*, const double* x, double* f, int& ierr) {
  f[0] = x[0] * x[0] * x[0];
  ierr = 0;
}
// At x1 = 0 the derivative vanishes too. Newton's method with a fresh derivative just multiplies
// x1 by 2/3 in each step, since x - x^3 / (3x^2) = 2x/3.
void cube_df(int nvar, double*, int*, const double* x, double* fp, int& ierr) {
  fp[0] = 3 * x[0] * x[0];
  fp[nvar] = 0;
  ierr = 0;
}

// Work arrays for routines called without pitcon, filled with the words they read. The tolerances
// of 1e-12 are small enough to make the triple root run out of iterations.
struct Kern {
  std::vector<int> iw = std::vector<int>(40, 0);
  std::vector<double> rw = std::vector<double>(100, 0.0);
  // The result points into the two vectors, so it may be used just as long as this object lives
  // and the vectors aren't resized.
  diviva::PitconWork work() { return {.iwork = iw.data(), .liw = 40, .rwork = rw.data(), .lrw = 100}; }
  Kern() {
    iw[7] = 6;
    iw[12] = 30;
    iw[14] = 38;
    iw[16] = 10;
    rw[0] = 1e-12;
    rw[1] = 1e-12;
    rw[7] = std::ldexp(1.0, -52);
  }
};

TEST(PitconKernels, CorrectorJacobianSchedule) {
  Kern k;
  k.iw[3] = 1;  // Jacobian at iterations 1 and IWORK(17) only
  std::vector<double> x{1.0, 0.5}, wk(2);
  double stepx = 0;
  int ierr = 0;
  const diviva::PitconProblem cube{
      .fx = cube_fx, .df = cube_df, .fpar = nullptr, .ipar = nullptr, .nvar = 2, .slvnam = denslv};
  diviva::corect(cube, k.work(), ierr, 2, stepx, wk.data(), x.data(), 2);
  // The derivative from x1 = 1 stays 3 until it is renewed, so the iterates go 1, 0.667, 0.568 and
  // slow down further. The limit is reached long before the tolerance.
  EXPECT_EQ(ierr, 5);
  EXPECT_EQ(k.iw[27], 20);  // at most 2 * IWORK(17) iterations
  EXPECT_EQ(k.iw[18], 2);   // DF at iterations 1 and 10
  EXPECT_EQ(x[1], 0.5);     // the fixed component
  // A start within RWORK(1)/2 returns at once.
  Kern k2;
  // The residual is 1e-15, well below 1e-12 / 2, so not a single correction is made.
  std::vector<double> y{1e-5, 0.5};
  // A value other than zero shows that the routine itself resets the step size, even when it
  // returns at once.
  stepx = 7;
  diviva::corect(cube, k2.work(), ierr, 2, stepx, wk.data(), y.data(), 0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(k2.iw[27], 0);
  EXPECT_EQ(stepx, 0);
}

TEST(PitconKernels, QualityFactorAndStepBounds) {
  Kern k;
  k.rw[14] = 1e-3;  // size of the last correction
  struct Case {
    int modnew, n;
    double stepx, expect;
  };
  // The factor runs from 8 after one iteration to 1/8 at the limit. With a fresh Jacobian the
  // limit is 10 iterations and 4 give 1. With IWORK(4) = 1 the limit doubles to 20, so 10
  // iterations are still rated 1.
  const Case cases[] = {{0, 1, 1e-4, 8.0}, {0, 4, 1e-4, 1.0}, {0, 10, 1e-4, 0.125}, {1, 10, 1e-4, 1.0},
                        {1, 20, 1e-4, 0.125}};
  for (const Case& c : cases) {
    k.iw[3] = c.modnew;
    k.iw[27] = c.n;
    diviva::coqual(c.stepx, k.iw.data(), 40, k.rw.data(), 100);
    EXPECT_EQ(k.rw[22], c.expect) << c.modnew << " " << c.n;
  }
  diviva::fortio::flush(6);
  ::testing::internal::CaptureStdout();  // trace records of the step rule
  // The remainders 2, 3, 4 and 7 mix zero and nonzero inputs in many combinations, while the last
  // step grows from 0.02 to 1.0, which equals HMAX.
  for (int trial = 0; trial < 50; ++trial) {
    Kern s;
    s.rw[2] = 0.01;                          // HMIN
    s.rw[3] = 1.0;                           // HMAX
    s.rw[19] = 3;                            // growth factor
    s.rw[20] = 0.02 + 0.02 * trial;          // last step
    s.rw[21] = trial % 3 == 0 ? 0 : 0.05;    // previous step
    s.rw[10] = 0.01 * (trial % 7);           // angle
    s.rw[14] = trial % 2 == 0 ? 0 : 1e-4;    // correction size
    s.rw[22] = 1.0;                          // quality
    s.rw[23] = 0.9;                          // TC(IPC)
    s.rw[24] = 0.8;                          // previous TC(IPC)
    s.rw[9] = 1e-8;
    s.iw[17] = trial % 4 == 0 ? 1 : 0;
    double htan = 0;
    diviva::setstp(htan, s.iw.data(), 40, 100, s.rw.data());
    EXPECT_GE(htan, s.rw[2]);
    EXPECT_LE(htan, s.rw[3]);
    // The growth factor 3 can be checked just where HMIN and HMAX don't cut in first. A last step
    // of 0.02 drops out because a third of it is below 0.01, and 0.34 because three times it
    // exceeds 1.
    if (s.rw[20] / 3 >= s.rw[2] && s.rw[20] * 3 <= s.rw[3]) {
      EXPECT_GE(htan, s.rw[20] / 3 * (1 - 1e-15));
      EXPECT_LE(htan, s.rw[20] * 3 * (1 + 1e-15));
    }
  }
  diviva::fortio::flush(6);
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
