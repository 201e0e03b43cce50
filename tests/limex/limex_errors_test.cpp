// Every result code of xlimex, with the listing it writes: work space,
// refused input, failures of the user routine, step-size and step-count
// limits, a singular matrix pencil and inconsistent initial data.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "limex_support.h"

namespace {

using limex_test::identity_left;
using limex_test::Integration;
using limex_test::listing_of;

const std::string kErrorLine(int code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\n  ### ERROR CODE FROM LIMEX :%3d ###\n\n", code);
  return buf;
}

// y' = −y (one equation, B = I).
void decay_right(int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  f[0] = -y[0];
}

Integration decay() {
  Integration r;
  r.n = 1;
  r.nzc = 1;
  r.left = identity_left;
  r.right = decay_right;
  r.y = {1.0};
  r.iopt[0] = 1;
  return r;
}

// Two decoupled decays, for storage-type checks.
void decay2_right(int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  f[0] = -y[0];
  f[1] = -2.0 * y[1];
}

Integration decay2() {
  Integration r = decay();
  r.n = 2;
  r.nzc = 2;
  r.right = decay2_right;
  r.y = {1.0, 1.0};
  return r;
}

// ---- Work space and refused input ---------------------------------------------------

TEST(LimexErrors, AlgebraicEquationIsRefused) {
  Integration r = decay();
  r.nzc = 0;
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  EXPECT_EQ(r.iopt[6], -9);
  EXPECT_EQ(out, "  PROBLEM IS AN ALGEBRAIC EQUATION, LIMEX NOT SUITABLE\n\n" + kErrorLine(-9));
  EXPECT_EQ(r.t, 0.0);
}

TEST(LimexErrors, WorkSpaceAtTheMinimumIsEnough) {
  Integration r = decay2();
  r.size_work(0);
  ASSERT_EQ(r.integrate(1.0), 0);
  EXPECT_NEAR(r.y[0], std::exp(-1.0), 1e-5);
}

TEST(LimexErrors, WorkSpaceOneShort) {
  struct Case {
    int real_short, int_short;
    std::string expected;
  };
  Integration probe = decay2();
  probe.size_work(0);
  const int minrw = static_cast<int>(probe.rw.size()), miniw = static_cast<int>(probe.iw.size());
  char ibuf[200], rbuf[200];
  std::snprintf(ibuf, sizeof ibuf,
                "  +++++ INTEGER WORK-SPACE EXHAUSTED +++++\n  GIVEN SPACE:%8d     NEEDED SPACE:%8d\n", miniw - 1,
                miniw);
  std::snprintf(rbuf, sizeof rbuf,
                "  +++++ REAL WORK-SPACE EXHAUSTED +++++\n  GIVEN SPACE:%8d     NEEDED SPACE:%8d\n", minrw - 1,
                minrw);
  const Case cases[] = {{1, 0, rbuf}, {0, 1, ibuf}, {1, 1, std::string(ibuf) + rbuf}};
  for (const Case& c : cases) {
    Integration r = decay2();
    r.rw.assign(static_cast<std::size_t>(minrw - c.real_short), 0.0);
    r.iw.assign(static_cast<std::size_t>(miniw - c.int_short), 0);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -8);
    EXPECT_EQ(out, c.expected + kErrorLine(-8));
  }
}

TEST(LimexErrors, MinimalWorkSpaceIsListedAtPositivePrintLevel) {
  Integration r = decay2();
  r.size_work(0);
  r.rw.pop_back();
  r.print = 1;
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "\n  **********************************\n  *  MINIMAL REQUIRED WORK-SPACE:  *\n"
                "  *    REAL ARRAY    RW(%8d)  *\n  *    INTEGER ARRAY IW(%8d)  *\n"
                "  **********************************\n\n",
                static_cast<int>(r.rw.size()) + 1, static_cast<int>(r.iw.size()));
  EXPECT_EQ(out.substr(0, std::string(buf).size()), buf);
  EXPECT_EQ(r.iopt[6], -8);
}

TEST(LimexErrors, SensitivitiesWithBlockStorageAreRefused) {
  Integration r = decay2();
  r.iopt[2] = 2;
  r.iopt[3] = 1;
  r.iopt[4] = 2;
  r.iopt[19] = 1;
  r.y.resize(4, 0.0);
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  EXPECT_EQ(r.iopt[6], -11);
  EXPECT_EQ(out,
            "  SUBROUTINE RHSVG NOT YET DESIGNED TO HANDEL OTHER \n"
            "  THAN DENSE MATRIX                                 \n\n" +
                kErrorLine(-11));
}

// Input that cannot be integrated is refused with code -10 and a message.
TEST(LimexErrors, UnsupportedInputIsRefused) {
  struct Case {
    const char* what;
    void (*edit)(Integration&);
    const char* message;
  };
  const Case cases[] = {
      {"storage type 7", [](Integration& r) { r.iopt[2] = 7; }, "INVALID STORAGE TYPE"},
      {"storage type -1", [](Integration& r) { r.iopt[2] = -1; }, "INVALID STORAGE TYPE"},
      {"grid not covering N", [](Integration& r) { r.iopt[2] = 3; r.iopt[3] = 1; r.iopt[4] = 2; r.iopt[5] = 2; },
       "INVALID GRID STRUCTURE: N =       2  ND0 =       1  ND1 =       2  ND2 =       2\n"
       "  (NEED ND0*ND1*ND2 = N, ND1 > 1, ND2 > 0)\n"},
      {"grid of one point per line", [](Integration& r) { r.iopt[2] = 3; r.iopt[3] = 1; r.iopt[4] = 1; r.iopt[5] = 2; },
       "INVALID GRID STRUCTURE"},
      {"nine-point grid of one line", [](Integration& r) { r.iopt[2] = 4; r.iopt[3] = 1; r.iopt[4] = 2; r.iopt[5] = 1; },
       "ND2 > 1)"},
      {"nine-point grid without lines", [](Integration& r) { r.iopt[2] = 4; r.iopt[3] = 1; r.iopt[4] = 2; r.iopt[5] = 0; },
       "INVALID GRID STRUCTURE"},
      {"cyclic type of two blocks", [](Integration& r) { r.iopt[2] = 5; r.iopt[3] = 1; r.iopt[4] = 2; },
       "INVALID CYCLIC BLOCK STRUCTURE: N =       2  ND0 =       1  ND1 =       2 (NEED ND0*ND1 = N, ND1 > 3)"},
      {"analytic five-point Jacobian", [](Integration& r) { r.iopt[1] = 1; r.iopt[2] = 3; }, "ANALYTIC JACOBIAN"},
      {"analytic cyclic Jacobian", [](Integration& r) { r.iopt[1] = 1; r.iopt[2] = 5; }, "ANALYTIC JACOBIAN"},
      {"analytic block Jacobian", [](Integration& r) { r.iopt[1] = 1; r.iopt[2] = 2; r.iopt[3] = 1; r.iopt[4] = 2; },
       "ANALYTIC JACOBIAN"},
      {"negative bandwidth", [](Integration& r) { r.iopt[2] = 1; r.iopt[3] = -1; r.iopt[4] = 0; }, "BANDWIDTHS"},
      {"blocks not covering N", [](Integration& r) { r.iopt[2] = 2; r.iopt[3] = 1; r.iopt[4] = 3; }, "BLOCK"},
      {"a single block", [](Integration& r) { r.iopt[2] = 2; r.iopt[3] = 2; r.iopt[4] = 1; }, "BLOCK"},
      {"zero relative tolerance", [](Integration& r) { r.rtol = 0.0; }, "TOLERANCES MUST BE POSITIVE"},
      {"zero absolute tolerance", [](Integration& r) { r.atol = {0.0}; }, "TOLERANCES MUST BE POSITIVE"},
      {"one zero entry of ATOL", [](Integration& r) { r.iopt[18] = 1; r.atol = {1e-6, 0.0}; },
       "ATOL(       2)"},
      {"zero sensitivity floor",
       [](Integration& r) {
         r.iopt[19] = 1;
         r.atols = 0.0;
         r.y.resize(4, 0.0);
       },
       "SENSITIVITY TOLERANCE"},
      {"sensitivities with state-dependent B",
       [](Integration& r) {
         r.iopt[19] = 1;
         r.nzv = 1;
         r.y.resize(4, 0.0);
       },
       "STATE-DEPENDENT"},
      {"no equations", [](Integration& r) { r.n = 0; }, "INVALID PROBLEM SIZE"},
      {"negative NZC", [](Integration& r) { r.nzc = -1; r.nzv = 2; }, "INVALID PROBLEM SIZE"},
  };
  for (const Case& c : cases) {
    Integration r = decay2();
    c.edit(r);
    r.rw.assign(4000, 0.0);
    r.iw.assign(400, 0);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -10) << c.what;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
    EXPECT_NE(out.find(kErrorLine(-10)), std::string::npos) << c.what;
    EXPECT_EQ(r.t, 0.0) << c.what;
  }
}

TEST(LimexErrors, ContinuationWithoutStartIsRefused) {
  Integration r = decay2();
  r.nzc = 0;  // a start that fails
  r.size_work(10);
  r.call(1.0, 0);
  ASSERT_EQ(r.iopt[6], -9);
  r.nzc = 2;
  const std::string out = listing_of([&] { r.call(1.0, 2); });
  EXPECT_EQ(r.iopt[6], -10);
  EXPECT_NE(out.find("NO INTEGRATION IN PROGRESS"), std::string::npos);
}

// Entries of B outside the storage structure (here: the band) are refused.
void wide_left(int, double* bc, int* irc, int* icc) {
  bc[0] = 1.0;
  irc[0] = icc[0] = 1;
  bc[1] = 1.0;
  irc[1] = icc[1] = 2;
  bc[2] = 0.5;
  irc[2] = 1;
  icc[2] = 2;
}

void far_right(int, int, double, const double* y, double* f, double* bv, int* irv, int* icv, double*, int*, int&,
               int*) {
  f[0] = -y[0];
  f[1] = -y[1];
  bv[0] = 0.1;
  irv[0] = 1;
  icv[0] = 3;  // outside a 2x2 matrix
}

TEST(LimexErrors, LeftHandEntryOutsideTheStructure) {
  {
    Integration r = decay2();
    r.nzc = 3;
    r.left = wide_left;
    r.iopt[2] = 1;  // diagonal band: (1,2) lies outside
    r.size_work(10);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -10);
    EXPECT_NE(out.find("OUTSIDE THE STORAGE STRUCTURE: ROW       1  COLUMN       2"), std::string::npos) << out;
    // Nothing to continue after the refused start.
    const std::string again = listing_of([&] { r.call(1.0, 2); });
    EXPECT_EQ(r.iopt[6], -10);
    EXPECT_NE(again.find("NO INTEGRATION IN PROGRESS"), std::string::npos) << again;
  }
  {
    Integration r = decay2();
    r.nzv = 1;
    r.right = far_right;
    r.size_work(10);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -10);
    EXPECT_NE(out.find("ROW       1  COLUMN       3"), std::string::npos) << out;
  }
}

// ---- Failures of the user routine -------------------------------------------------------

// Fails on demand: mode 1 at the start (always), 2 in difference Jacobians,
// 3 in the first stage evaluation after the start (t > 0, ordinary call),
// 4 in the second Newton correction (t = 0, y moved), 5 in every ordinary
// evaluation with t > rpar[1], 6 in every ordinary evaluation but the first
// of a call (g_ordinary counts them).
int g_failures = 0;
int g_ordinary = 0;

void failing_right(int, int, double t, const double* y, double* f, double*, int*, int*, double* rpar, int*,
                   int& ifcn, int*) {
  f[0] = -y[0];
  f[1] = -2.0 * y[1];
  const int mode = static_cast<int>(rpar[0]);
  bool fail = false;
  switch (mode) {
    case 1: fail = true; break;
    case 2: fail = ifcn == 1; break;
    case 3: fail = ifcn == 0 && t > 0.0 && g_failures == 0; break;
    case 4: fail = ifcn == 0 && t == 0.0 && y[0] != 1.0 && g_failures == 0; break;
    case 5: fail = ifcn == 0 && t > rpar[1]; break;
    case 6: fail = ifcn == 0 && g_ordinary > 0; break;
    default: break;
  }
  if (ifcn == 0) ++g_ordinary;
  if (fail) {
    ++g_failures;
    ifcn = 9;
  }
}

Integration failing(int mode) {
  Integration r = decay2();
  r.right = failing_right;
  r.rpar = {static_cast<double>(mode), 1e30};
  g_failures = 0;
  return r;
}

TEST(LimexErrors, RightFailsAtTheStart) {
  Integration r = failing(1);
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  EXPECT_EQ(r.iopt[6], -11);
  EXPECT_EQ(out, "  Initial values lead to error in user supplied subroutine FCN\n" + kErrorLine(-11));
}

TEST(LimexErrors, RightFailsInTheJacobian) {
  Integration r = failing(2);
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  EXPECT_EQ(r.iopt[6], -11);
  EXPECT_EQ(out,
            "  Values lead to error in user supplied subroutine FCN during computation of the Jacobian\n" +
                kErrorLine(-11));
}

TEST(LimexErrors, RightFailsInsideAStepWhichIsRetried) {
  struct Case {
    int mode;
    const char* message;
  };
  const Case cases[] = {
      {3, "  Values lead to error in user supplied subroutine FCN during K-loop\n"},
      {4, "  Values lead to error in user supplied subroutine FCN during computation of the second newton "
          "correction\n"},
  };
  for (const Case& c : cases) {
    Integration r = failing(c.mode);
    r.size_work(10);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(g_failures, 1) << c.mode;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // The step was taken after the reduction; the overcome failure does not
    // stay as error code.
    EXPECT_EQ(r.iopt[6], 0) << c.mode;
    EXPECT_EQ(r.iopt[7], 1);
    EXPECT_GT(r.t, 0.0);
    // The failed stage left the reduced step size as the caller's bound.
    EXPECT_LT(r.hmax, 1.0);
    EXPECT_GE(r.hmax, r.t * (1 - 1e-12));
    r.started = true;
    ASSERT_EQ(r.integrate(1.0), 0);
    EXPECT_NEAR(r.y[0], std::exp(-1.0), 1e-5);
  }
}

TEST(LimexErrors, PersistentFailureInTheFirstStepIsInconsistentData) {
  Integration r = failing(5);
  r.rpar[1] = 0.0;
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  EXPECT_EQ(r.iopt[6], -7);
  EXPECT_NE(out.find("  PROBLEM NOT SOLVABLE WITH LIMEX, PROBABLE REASON:\n"
                     "  INITIAL DATA INCONSISTENT OR NILPOTENCY OF THE SYSTEM GREATER THAN ONE\n\n" +
                     kErrorLine(-7)),
            std::string::npos)
      << out;
  EXPECT_EQ(r.h, 0.0);
  EXPECT_EQ(r.t, 0.0);
}

TEST(LimexErrors, TooManyReductionsInOneCall) {
  Integration r = failing(0);
  r.size_work(10);
  r.call(1.0, 0);
  ASSERT_EQ(r.iopt[6], 0);
  const double t1 = r.t, y1 = r.y[0];
  r.rpar[0] = 6;  // every evaluation of the next call after its first fails
  g_ordinary = 0;
  const std::string out = listing_of([&] { r.call(1.0, 2); });
  EXPECT_EQ(r.iopt[6], -1);
  EXPECT_NE(out.find("  MORE THAN JRMAX= 20 STEPSIZE REDUCTIONS DUE TO EXTRAPOLATION TABLEAU\n" + kErrorLine(-1)),
            std::string::npos);
  EXPECT_EQ(r.t, t1);
  EXPECT_EQ(r.y[0], y1);
  EXPECT_EQ(r.h, 0.0);
  EXPECT_EQ(r.hmax, r.hmax_each_call);  // given back its entry value
  EXPECT_EQ(r.iopt[7], 1);
}

// ---- Limits --------------------------------------------------------------------------------

TEST(LimexErrors, TooManySteps) {
  Integration r = decay();
  r.hmax_each_call = 1e-4;
  r.size_work(10);
  std::string out;
  int code = 0;
  out = listing_of([&] { code = r.integrate(1.0, 5000); });
  EXPECT_EQ(code, -2);
  EXPECT_EQ(out, "  MORE THAN NSTMAX=4000 INTEGRATION STEPS\n\n\n" + kErrorLine(-2));
  // T and Y already hold the step beyond the limit; the counters do not.
  EXPECT_GT(r.t, 4000 * 1e-4);
  EXPECT_NEAR(r.y[0], std::exp(-r.t), 1e-6);
  EXPECT_EQ(r.iopt[7], 4000);
  EXPECT_EQ(r.h, 0.0);
}

TEST(LimexErrors, StepSizeBelowTheResolutionOfT) {
  Integration r = decay();
  r.t = 1e15;
  r.h = 1.0;
  r.hmax_each_call = 1.0;
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1e15 + 100.0, 0); });
  EXPECT_EQ(r.iopt[6], -3);
  EXPECT_EQ(out, "\n  STEPSIZE REDUCTION FAILED TO SUCCEED \n\n\n" + kErrorLine(-3));
  EXPECT_GT(r.t, 1e15);  // the step was taken
  EXPECT_EQ(r.h, 0.0);
}

// B = diag(1, 0): y1' = −y1, 0 = −y2 while t < rpar[0], 0 = 0 afterwards —
// the matrix pencil becomes singular.
void singular_left(int, double* bc, int* irc, int* icc) {
  bc[0] = 1.0;
  irc[0] = icc[0] = 1;
}

void singular_right(int, int, double t, const double* y, double* f, double*, int*, int*, double* rpar, int*, int&,
                    int*) {
  f[0] = -y[0];
  f[1] = t < rpar[0] ? -y[1] : 0.0;
}

TEST(LimexErrors, SingularMatrixPencil) {
  for (int iopt1 : {0, 1}) {
    Integration r;
    r.n = 2;
    r.nzc = 1;
    r.left = singular_left;
    r.right = singular_right;
    r.y = {1.0, 0.0};
    r.rpar = {0.3};
    r.iopt[0] = iopt1;
    r.continue_code = 3;  // a new Jacobian in every call
    std::string out;
    int code = 0;
    out = listing_of([&] { code = r.integrate(1.0, 200); });
    if (iopt1 == 0) {
      EXPECT_EQ(code, -4);
      EXPECT_NE(out.find(" IFAIL            1\n"), std::string::npos) << out;
      EXPECT_NE(out.find("\n  THE MATRIX-PENCIL B-H*A IS SINGULAR \n\n" + kErrorLine(-4)), std::string::npos);
    } else {
      // Failed decompositions only reduce the step.
      EXPECT_EQ(code, -1);
    }
    EXPECT_GE(r.t, 0.3);
    EXPECT_GT(r.iopt[7], 2);
  }
}

// Index-two system y1' = y2, 0 = y1 − sin(t) with y2 inconsistent.
void index2_left(int, double* bc, int* irc, int* icc) {
  bc[0] = 1.0;
  irc[0] = icc[0] = 1;
}

void index2_right(int, int, double t, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  f[0] = y[1];
  f[1] = y[0] - std::sin(t);
}

TEST(LimexErrors, ConsistencyCheckOfTheInitialData) {
  struct Case {
    double y1, y2;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {0.1, 1.0, -6, "  NILPOTENCY OF THE SYSTEM GREATER THAN ONE\n"},
      {0.0, 3.0, -7, "  INITIAL DATA INCONSISTENT OR NILPOTENCY OF THE SYSTEM GREATER THAN ONE\n"},
  };
  for (const Case& c : cases) {
    Integration r;
    r.n = 2;
    r.nzc = 1;
    r.left = index2_left;
    r.right = index2_right;
    r.y = {c.y1, c.y2};
    r.iopt[0] = 0;  // the check runs unless IOPT(1) = 1
    r.size_work(10);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], c.code);
    EXPECT_NE(out.find(std::string("  PROBLEM NOT SOLVABLE WITH LIMEX, PROBABLE REASON:\n") + c.reason + "\n" +
                       kErrorLine(c.code)),
              std::string::npos)
        << out;
    EXPECT_EQ(r.t, 0.0);
    EXPECT_EQ(r.h, 0.0);
  }
}

// ---- Listing -------------------------------------------------------------------------------

TEST(LimexListing, StatisticsFollowEveryStepAtPositivePrintLevel) {
  Integration r = decay();
  r.print = 1;
  r.size_work(10);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  ASSERT_EQ(r.iopt[6], 1);
  char stats[600];
  std::snprintf(stats, sizeof stats,
                "\n  **********  STATISTICS  **********\n  ****    TIME      :  0.00     ****\n"
                "  ****    STEPS     :%6d     ****\n  ****    F.-EV     :%6d     ****\n"
                "  ****    F.-EV(J)  :%6d     ****\n  ****    DECOMP.   :%6d     ****\n"
                "  ****    SUBST.    :%6d     ****\n  **********************************\n\n",
                r.iopt[7], r.iopt[8], r.iopt[11], r.iopt[9], r.iopt[10]);
  ASSERT_GE(out.size(), std::string(stats).size());
  EXPECT_EQ(out.substr(out.size() - std::string(stats).size()), stats);
  EXPECT_NE(out.find("  ----------------------------------------------------------------------\n"
                     "   REL.PREC.  1.000E-06   ABS.PREC. 1.000E-10   MAX. COL.   "),
            std::string::npos)
      << out;
  // A silent call writes nothing.
  const std::string quiet = listing_of([&] {
    r.print = 0;
    r.call(1.0, 2);
  });
  EXPECT_EQ(quiet, "");
}

}  // namespace
