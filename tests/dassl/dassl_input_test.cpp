// Input checks of the DASSL entry: each illegal input gives its message,
// IDID = -33 and INFO(1) = -1; the message writer's layout; small helpers.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "dassl_fixture.h"

namespace {

using dassl_test::capture;
using dassl_test::DasslRun;

// y1' = -y1, y2' = -2 y2
void decay(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double* /*rpar*/,
           int* /*ipar*/) {
  delta[0] = yp[0] + y[0];
  delta[1] = yp[1] + 2.0 * y[1];
}

// The start is consistent: with y = (1, 1) and yp = (-1, -2) both residuals of decay are zero. The
// fixture sizes the work arrays for NEQ = 2 without parameters, so LRW = 40 + 9*2 + 2*2 = 62 and
// LIW = 20 + 2 = 22.
DasslRun decay_run() {
  DasslRun r(2);
  r.y = {1.0, 1.0};
  r.yp = {-1.0, -2.0};
  return r;
}

// One illegal input: setup changes a valid decay_run so that the check under test is the one that
// reports.
struct CheckCase {
  const char* name;
  std::function<void(DasslRun&)> setup;
  // Compared exactly, so it must already carry the writer's cut after sixty characters; that is
  // why the ToutTooClose text ends in INTEGRATIO.
  const char* first_line;   // the message text line
  const char* second_line;  // the values line, or "" for none
  // Most cases keep 1.0, ahead of the start at t = 0. ToutTooClose passes 1.0 + 2e-16, which
  // rounds to the next double above 1: it differs from t = 1.0, so the equality check does not
  // catch it, yet both print the same digits.
  double tout = 1.0;
};
// Found by GoogleTest through argument-dependent lookup, so a failing case is shown by its name
// and not as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class InputCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(InputCheck, GivesItsMessageAndRefuses) {
  const CheckCase& c = GetParam();
  DasslRun r = decay_run();
  c.setup(r);
  // Read after setup, because a case may move the start time itself.
  const double t0 = r.t;
  const std::string out = capture([&] { r.call(decay, c.tout); });
  EXPECT_EQ(r.idid, -33) << out;
  EXPECT_EQ(r.info[0], -1);
  EXPECT_EQ(r.t, t0);
  // The whole listing is compared, so a second message from a later check would fail the case too.
  std::string expected = std::string(c.first_line) + "\n";
  if (std::strlen(c.second_line) > 0) expected += std::string(c.second_line) + "\n";
  EXPECT_EQ(out, expected);
}

// The lengths in the expected lines follow from NEQ = 2. In DenseMatrixBeyondAnyWorkArray the
// matrix alone needs 1e10 words, more than an int holds, and the reported length stays at
// 2147483647 instead of wrapping to a small or negative value that would pass the check.
const CheckCase kCases[] = {
    {"InfoNotZeroOrOne", [](DasslRun& r) { r.info[1] = 2; }, " DASSL--  SOME ELEMENT OF INFO VECTOR IS NOT ZERO OR ONE", ""},
    {"Info1Illegal", [](DasslRun& r) { r.info[0] = 3; }, " DASSL--  SOME ELEMENT OF INFO VECTOR IS NOT ZERO OR ONE", ""},
    {"NeqZero", [](DasslRun& r) { r.neq = 0; }, " DASSL--  NEQ (=I1) .LE. 0", "      IN ABOVE MESSAGE,  I1 =         0"},
    {"MaxordOutOfRange",
     [](DasslRun& r) {
       r.info[8] = 1;
       r.iwork[2] = 6;
     },
     " DASSL--  MAXORD (=I1) NOT IN RANGE", "      IN ABOVE MESSAGE,  I1 =         6"},
    {"RworkTooShort", [](DasslRun& r) { r.lrw = 50; }, " DASSL--  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)",
     "      IN ABOVE MESSAGE,  I1 =        62   I2 =        50"},
    {"DenseMatrixBeyondAnyWorkArray", [](DasslRun& r) { r.neq = 100000; },
     " DASSL--  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)",
     "      IN ABOVE MESSAGE,  I1 =2147483647   I2 =        62"},
    {"IworkTooShort", [](DasslRun& r) { r.liw = 21; }, " DASSL--  IWORK LENGTH NEEDED, LENIW (=I1), EXCEEDS LIW (=I2)",
     "      IN ABOVE MESSAGE,  I1 =        22   I2 =        21"},
    {"SworkTooShort",
     [](DasslRun& r) {
       // With no parameters NEQ + 1 = 3 words are needed, so 2 is the largest length that is
       // refused.
       r.isens[0] = 1;
       r.lsw = 2;
     },
     " DASSL--  SWORK LENGTH NEEDED, LENSW (=I1), EXCEEDS LSW (=I2)",
     "      IN ABOVE MESSAGE,  I1 =         3   I2 =         2"},
    {"IsworkTooShortMode2",
     [](DasslRun& r) {
       r.isens[0] = 1;
       r.isens[1] = 2;
       r.isens[5] = 3;
       // Only the declared length shrinks, to one below the 6 required; the vector keeps its 2*2*2
       // + 2 = 10 elements.
       r.lisw = 5;
     },
     " DASSL-- ISWORK LENGTH NEEDED, LENISW(=I1), EXCEEDS LISW(=I2)",
     "      IN ABOVE MESSAGE,  I1 =         6   I2 =         5"},
    {"RtolNegative", [](DasslRun& r) { r.rtol[0] = -1e-6; }, " DASSL--  SOME ELEMENT OF RTOL IS .LT. 0", ""},
    {"AtolNegative", [](DasslRun& r) { r.atol[0] = -1e-6; }, " DASSL--  SOME ELEMENT OF ATOL IS .LT. 0", ""},
    {"TolerancesZero",
     [](DasslRun& r) {
       r.rtol[0] = 0.0;
       r.atol[0] = 0.0;
     },
     " DASSL--  ALL ELEMENTS OF RTOL AND ATOL ARE ZERO", ""},
    {"SensitivityRtolNegative", [](DasslRun& r) { r.srtol[0] = -1.0; }, " DASSL--  SOME ELEMENT OF RTOL IS .LT. 0", ""},
    {"TstopBehindTout",
     [](DasslRun& r) {
       r.info[3] = 1;
       r.rwork[0] = 0.5;
     },
     " DASSL--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)",
     "      IN ABOVE,  R1 =  0.5000000000000D+00   R2 =  0.1000000000000D+01"},
    {"TstopEqualsTWithToutAhead",
     [](DasslRun& r) {
       // TSTOP equal to T is not behind T, so the comparison with TOUT has to refuse it.
       r.info[3] = 1;
       r.rwork[0] = 0.0;
     },
     " DASSL--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)",
     "      IN ABOVE,  R1 =  0.0000000000000D+00   R2 =  0.1000000000000D+01"},
    {"HmaxNotPositive",
     [](DasslRun& r) {
       r.info[6] = 1;
       r.rwork[1] = -1.5;
     },
     " DASSL--  HMAX (=R1) .LT. 0.0", "      IN ABOVE MESSAGE,  R1 = -0.1500000000000D+01"},
    {"InitialStepWrongSign",
     [](DasslRun& r) {
       // A negative first step with TOUT ahead contradicts the direction of integration. It shares
       // the message for TOUT behind T, although the printed values 1 and 0 are in order.
       r.info[7] = 1;
       r.rwork[2] = -0.1;
     },
     " DASSL--  TOUT (=R1) BEHIND T (=R2)",
     "      IN ABOVE,  R1 =  0.1000000000000D+01   R2 =  0.0000000000000D+00"},
    {"InitialStepZero",
     [](DasslRun& r) {
       r.info[7] = 1;
       r.rwork[2] = 0.0;
     },
     " DASSL--  INFO(8)=1 AND H0=0.0", ""},
    {"WeightZero",
     [](DasslRun& r) {
       // Tolerances are now read per component, hence two elements each. The second ATOL is
       // positive, so the all-zero check passes, but the first weight is 1e-6*|0| + 0 = 0.
       r.info[1] = 1;
       r.rtol = {1e-6, 1e-6};
       r.atol = {0.0, 1e-6};
       r.y[0] = 0.0;
     },
     " DASSL--  SOME ELEMENT OF WT IS .LE. 0.0", ""},
    {"ToutTooClose", [](DasslRun& r) { r.t = 1.0; }, " DASSL--  TOUT (=R1) TOO CLOSE TO T (=R2) TO START INTEGRATIO",
     "      IN ABOVE,  R1 =  0.1000000000000D+01   R2 =  0.1000000000000D+01", 1.0 + 2e-16},
    {"TstopBehindT",
     [](DasslRun& r) {
       // This TSTOP lies behind both T and TOUT; the message about T is the one expected.
       r.info[3] = 1;
       r.rwork[0] = -1.0;
     },
     " DASSL--  INFO(4)=1 AND TSTOP (=R1) BEHIND T (=R2)",
     "      IN ABOVE,  R1 = -0.1000000000000D+01   R2 =  0.0000000000000D+00"},
    {"LowerBandwidthEqualsNeq",
     [](DasslRun& r) {
       // ML equal to NEQ is already refused; MU = 0 is legal and cannot be the cause.
       r.info[5] = 1;
       r.iwork[0] = 2;
       r.iwork[1] = 0;
     },
     " DASSL--  ML (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", "      IN ABOVE MESSAGE,  I1 =         2"},
    {"UpperBandwidthNegative",
     [](DasslRun& r) {
       // ML = 1 is legal for NEQ = 2, so the check gets as far as MU.
       r.info[5] = 1;
       r.iwork[0] = 1;
       r.iwork[1] = -1;
     },
     " DASSL--  MU (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", "      IN ABOVE MESSAGE,  I1 =        -1"},
    {"ToutEqualsT", [](DasslRun& /*r*/) {}, " DASSL--  TOUT (=R1) IS EQUAL TO T (=R2)",
     "      IN ABOVE,  R1 =  0.0000000000000D+00   R2 =  0.0000000000000D+00", 0.0},
    {"SensitivityModeAboveTwo",
     [](DasslRun& r) {
       r.isens[0] = 1;
       r.isens[1] = 3;
     },
     " DASSL--  ISENS(2) (=I1) ILLEGAL. NOT .LE. 2", "      IN ABOVE MESSAGE,  I1 =         3"},
};

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Dassl, InputCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST(DasslInput, CallAfterFailureWithoutActionIsRefused) {
  DasslRun r = decay_run();
  // Imitates a caller that repeats the call after a failure without resetting INFO(1). IDID keeps
  // the old code here instead of becoming -33.
  r.idid = -7;
  r.info[0] = -1;
  const std::string out = capture([&] { r.call(decay, 1.0); });
  EXPECT_EQ(out,
            " DASSL--  THE LAST STEP TERMINATED WITH A NEGATIVE\n"
            " DASSL--  VALUE (=I1) OF IDID AND NO APPROPRIATE\n"
            "      IN ABOVE MESSAGE,  I1 =        -7\n"
            " DASSL--  ACTION WAS TAKEN. RUN TERMINATED\n");
  EXPECT_EQ(r.idid, -7);
  EXPECT_EQ(r.info[0], -1);
}

TEST(DasslInput, SensitivityOnWithoutParametersStillChecksSwork) {
  DasslRun r = decay_run();
  r.isens[0] = 1;  // NPAR = 0: NEQT = NEQ
  r.lsw = 3;       // NEQ + 1 is enough
  r.lisw = 2;
  const std::string out = capture([&] { r.call(decay, 1.0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(r.idid, 3);
  EXPECT_NEAR(r.y[0], std::exp(-1.0), 1e-4);
}

TEST(DasslInput, ContinuationWithToutBehindT) {
  DasslRun r = decay_run();
  // Returning after one step leaves t between 0 and 1, so the next call asks for a reversal in the
  // middle of a run.
  r.info[2] = 1;
  r.call(decay, 1.0);
  ASSERT_EQ(r.idid, 1);
  const double t = r.t;
  const std::string out = capture([&] { r.call(decay, -1.0); });
  EXPECT_EQ(r.idid, -33);
  // Only the text line with its newline, 36 characters, is compared; the values line holds t,
  // which depends on the step size chosen.
  EXPECT_EQ(out.substr(0, 36), " DASSL--  TOUT (=R1) BEHIND T (=R2)\n");
  EXPECT_EQ(r.t, t);
}

TEST(DasslMessageWriter, CutsTextAfterSixtyCharactersAndPrintsValues) {
  const std::string text(70, 'X');
  const std::string out =
      capture([&] { diviva::xerrwv(text.c_str(), 70, 99, 0, 2, 122, 10, 2, 1.0, -2.5e-3); });
  EXPECT_EQ(out, " " + std::string(60, 'X') +
                     "\n"
                     "      IN ABOVE MESSAGE,  I1 =       122   I2 =        10\n"
                     "      IN ABOVE,  R1 =  0.1000000000000D+01   R2 = -0.2500000000000D-02\n");
  // With a single real the line reads IN ABOVE MESSAGE, with two it is shortened to IN ABOVE. The
  // unused second values, 0 and 0.0, are not printed.
  const std::string one = capture([&] { diviva::xerrwv("AB", 2, 1, 1, 1, 6, 0, 1, 1.5, 0.0); });
  EXPECT_EQ(one,
            " AB\n"
            "      IN ABOVE MESSAGE,  I1 =         6\n"
            "      IN ABOVE MESSAGE,  R1 =  0.1500000000000D+01\n");
}

TEST(DasslHelpers, DigitsWithLeadingZeros) {
  char buf[5] = "....";
  // A number wider than the field loses its leading digits; a narrower one is padded with zeros.
  diviva::s88fmt(4, 1234567, buf);
  EXPECT_EQ(std::string(buf, 4), "4567");
  diviva::s88fmt(3, 7, buf);
  EXPECT_EQ(std::string(buf, 3), "007");
}

TEST(DasslHelpers, UnitRoundoffAndNorms) {
  EXPECT_EQ(diviva::d1mach(4), std::ldexp(1.0, -52));
  const double v[3] = {3.0, -4.0, 0.0};
  const double wt[3] = {1.0, 2.0, 1.0};
  // Root mean square of v/wt: 3/1 and -4/2 contribute 9 and 4, the zero adds nothing, and the mean
  // is over all three.
  EXPECT_DOUBLE_EQ(diviva::vnorm(3, v, wt, nullptr, nullptr), std::sqrt((9.0 + 4.0) / 3.0));
  const double z[2] = {0.0, 0.0};
  EXPECT_EQ(diviva::vnorm(2, z, wt, nullptr, nullptr), 0.0);
  EXPECT_EQ(diviva::vnorm(0, v, wt, nullptr, nullptr), 0.0);
  double w[2];
  const double rt[2] = {0.1, 0.2}, at[2] = {1.0, 2.0}, x[2] = {-10.0, 10.0};
  // Mode 0 applies the first tolerances to every component: 0.1*10 + 1 = 2. Mode 1 below uses each
  // component's own, giving 0.2*10 + 2 = 4 for the second; x = -10 enters by its absolute value.
  diviva::wtset(2, 0, rt, at, x, w, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(w[1], 2.0);
  diviva::wtset(2, 1, rt, at, x, w, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(w[0], 2.0);
  EXPECT_DOUBLE_EQ(w[1], 4.0);
}

}  // namespace
