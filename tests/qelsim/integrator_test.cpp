// The integrator interface of the time loops: the factory refuses codes it
// does not know and integrators a model has no equations for; each of the
// three integrators takes, step for step, the very steps of a direct call
// with the options the time loops used to set; and two LIMEX integrations
// advanced in turn keep their own state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/eulex/eulex.h"
#include "diviva/limex/limex.h"
#include "qelsim/blocks.h"
#include "qelsim/timeloop/integrator.h"
#include "qelsim/trial.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim_support.h"
#include "support/workdir.h"

namespace {

using qelsim::IntegrationControl;
using qelsim::IntegratorWork;
using qelsim::ModelEquations;
using qelsim::StepOutcome;

// Two decays, y1' = -y1 and y2' = -10 y2, with y(0) = (1, 1): y_i(t) = exp(-k_i t).
constexpr int kN = 2;
constexpr std::array<double, kN> kRate = {1.0, 10.0};

void decay_residual(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double*, int*) {
  for (int i = 0; i < kN; ++i) delta[i] = yp[i] + kRate[static_cast<std::size_t>(i)] * y[i];
}
void decay_left(int n, double* b, int* ir, int* ic) {
  for (int i = 0; i < n; ++i) {
    ir[i] = ic[i] = i + 1;
    b[i] = 1.0;
  }
}
void decay_right(int /*n*/, int /*nzv*/, double /*t*/, const double* y, double* f, double*, int*, int*, double*,
                 int*, int& /*ifcn*/, int*) {
  for (int i = 0; i < kN; ++i) f[i] = -kRate[static_cast<std::size_t>(i)] * y[i];
}
void decay_derivative(int /*n*/, double /*t*/, const double* y, double* dy, double*, int*, int& /*ifail*/) {
  for (int i = 0; i < kN; ++i) dy[i] = -kRate[static_cast<std::size_t>(i)] * y[i];
}

const ModelEquations kDecay{.model = "DECAY MODEL",
                            .residual = decay_residual,
                            .left = decay_left,
                            .right = decay_right,
                            .nzc = kN,
                            .nzv = 0,
                            .derivative = decay_derivative};

constexpr double kRtol = 1e-7, kAtol = 1e-12, kStep = 1e-6, kEnd = 1.0;

IntegrationControl decay_control() {
  return {.n = kN, .step = kStep, .rtol = kRtol, .atol = kAtol, .rtols = kRtol, .atols = kAtol};
}

// Work arrays of one integration.
struct Work {
  std::vector<double> rwork = std::vector<double>(4000, 0.0);
  std::vector<int> iwork = std::vector<int>(400, 0);
  std::vector<double> swork = std::vector<double>(10, 0.0);
  std::vector<int> iswork = std::vector<int>(10, 0);
  std::array<double, 1> rpar{};
  std::array<int, 1> ipar{};
  IntegratorWork view() {
    return {.rwork = rwork, .iwork = iwork, .swork = swork, .iswork = iswork, .rpar = rpar.data(),
            .ipar = ipar.data()};
  }
};

struct Point {
  double t;
  std::array<double, kN> y;
};

// Every accepted step of the interface from 0 to kEnd.
std::vector<Point> through_interface(int code) {
  Work w;
  auto integrator = qelsim::make_integrator(code, kDecay, decay_control(), w.view());
  EXPECT_NE(integrator, nullptr);
  std::vector<Point> steps;
  if (!integrator) return steps;
  double t = 0.0;
  std::array<double, kN> y = {1.0, 1.0}, yp = {-kRate[0], -kRate[1]};
  while (t < kEnd && steps.size() < 100000) {
    if (integrator->advance(t, y.data(), yp.data(), kEnd) != StepOutcome::kStepTaken) {
      ADD_FAILURE() << "integrator code " << code << " failed with " << integrator->code() << " at t = " << t;
      break;
    }
    steps.push_back({t, y});
  }
  return steps;
}

// The same with direct calls, set up as the single-zone time loop set them up
// before the interface.
std::vector<Point> through_direct_calls(int code) {
  Work w;
  std::vector<Point> steps;
  double t = 0.0;
  std::array<double, kN> y = {1.0, 1.0}, yp = {-kRate[0], -kRate[1]};
  double rtol = kRtol, atol = kAtol, rtols = kRtol, atols = kAtol;
  const int lrw = static_cast<int>(w.rwork.size()), liw = static_cast<int>(w.iwork.size());
  int icall = 0;
  std::array<int, diviva::limex::kIoptWords> iopt{};
  iopt[diviva::limex::kIoptColumns] = 1;
  double hmax = 1e10, h = kStep, tol = rtol;
  std::array<int, diviva::dassl::kInfoWords> info{};
  info[diviva::dassl::kInfoStepwise] = 1;
  info[diviva::dassl::kInfoInitialStep] = 1;
  if (code == qelsim::kDassl) w.rwork[diviva::dassl::kRworkStep] = kStep;
  if (code == qelsim::kEulex) diviva::eulex_forget_magnitudes();
  diviva::LimexIntegration run;
  while (t < kEnd && steps.size() < 100000) {
    int result = 0;
    if (code == qelsim::kEulex) {
      int kflag = 0;
      h = h > 0.0 ? h : kStep;
      diviva::eulex(kN, decay_derivative, t, y.data(), kEnd, tol, hmax, h, kflag, 1, w.rpar.data(), w.ipar.data(),
                    atol / rtol);
      diviva::fortio::write(diviva::fortio::star, "*", {"TIME,TEND,H,HMAX", t, kEnd, h, hmax});
      diviva::fortio::write(diviva::fortio::star, "*", {"KFLAG", kflag});
      result = kflag;
    } else if (code == qelsim::kDassl) {
      std::array<int, diviva::dassl::kIsensWords> isens{};
      diviva::udassl(decay_residual, kN, t, y.data(), yp.data(), kEnd, info.data(), isens.data(), &rtol, &atol,
                     &rtols, &atols, result, w.swork.data(), static_cast<int>(w.swork.size()), w.iswork.data(),
                     static_cast<int>(w.iswork.size()), w.rwork.data(), lrw, w.iwork.data(), liw, w.rpar.data(),
                     w.ipar.data());
    } else {
      iopt[diviva::limex::kIoptPrintOrError] = 0;
      diviva::xlimex(run, kN, kN, 0, decay_left, decay_right, nullptr, t, y.data(), yp.data(), kEnd, rtol, &atol,
                     rtols, atols, hmax, h, iopt.data(), lrw, w.rwork.data(), liw, w.iwork.data(), icall,
                     w.rpar.data(), w.ipar.data());
      icall = 2;
      result = iopt[diviva::limex::kIoptPrintOrError];
    }
    if (result < 0) {
      ADD_FAILURE() << "direct call of integrator code " << code << " failed with " << result;
      break;
    }
    steps.push_back({t, y});
  }
  return steps;
}

class SameSteps : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<int> {};

TEST_P(SameSteps, AsTheDirectCallsAndCloseToTheClosedForm) {
  const int code = GetParam();
  std::vector<Point> direct, through;
  // EULEX writes its progress on standard output.
  qelsim::testing::with_listing("direct.txt", [&] { direct = through_direct_calls(code); });
  qelsim::testing::with_listing("interface.txt", [&] { through = through_interface(code); });
  ASSERT_FALSE(direct.empty());
  ASSERT_EQ(through.size(), direct.size());
  for (std::size_t k = 0; k < direct.size(); ++k) {
    ASSERT_EQ(through[k].t, direct[k].t) << "step " << k;
    ASSERT_EQ(through[k].y, direct[k].y) << "step " << k;
  }
  // The same listing (EULEX writes its progress after every step).
  EXPECT_TRUE(qelkin::testing::read_file("interface.txt") == qelkin::testing::read_file("direct.txt"));
  // The end point against exp(-k t), to a few hundred times RTOL.
  const Point& end = direct.back();
  EXPECT_EQ(end.t, kEnd);
  for (int i = 0; i < kN; ++i) {
    const double exact = std::exp(-kRate[static_cast<std::size_t>(i)] * end.t);
    EXPECT_NEAR(end.y[static_cast<std::size_t>(i)], exact, 500 * kRtol * std::max(exact, 1e-4)) << "y" << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Integrators, SameSteps, ::testing::Values(qelsim::kDassl, qelsim::kLimex, qelsim::kEulex),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param == qelsim::kDassl ? "Dassl" : i.param == qelsim::kLimex ? "Limex" : "Eulex";
                         });

// ---- An evaluation refused at a trial state ------------------------------------------

// The decays again, with equations that refuse one evaluation: the first at a
// stage beyond the step's start (a trial state) once t has passed 1.  The
// time loop sets `accepted` to the start of each step.  The integrator
// shortens that step; the steps after it grow again as the error allows, and
// the run reaches its end, as far as the steps of the decays alone go: LIMEX
// kept a quarter of the failed substep as the bound of every later step, and
// stopped after 4000 steps of some 1e-2 s.
struct Refusal {
  double accepted = 0.0;  // start of the step being taken
  int refused = 0;        // evaluations refused so far
  bool refuse(double t) {
    if (refused > 0 || t <= accepted || t <= 1.0) return false;
    ++refused;
    return true;
  }
};
Refusal refusal;

void refusing_residual(double t, const double* y, const double* yp, double* delta, int& ires, double* rpar,
                       int* ipar) {
  if (refusal.refuse(t)) {
    ires = diviva::dassl::kIresRetry;
    return;
  }
  decay_residual(t, y, yp, delta, ires, rpar, ipar);
}
void refusing_right(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
                    int* ipar, int& ifcn, int* iwu) {
  if (refusal.refuse(t)) {
    ifcn = diviva::limex::kRightFailed;
    return;
  }
  decay_right(n, nzv, t, y, f, b, ir, ic, rpar, ipar, ifcn, iwu);
}

// EULEX evaluates its midpoints at t beyond the step's start too.
void refusing_derivative(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail) {
  if (refusal.refuse(t)) {
    ifail = qelsim::kEulexRefused;
    return;
  }
  decay_derivative(n, t, y, dy, rpar, ipar, ifail);
}

class TrialRefusal : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<int> {};

TEST_P(TrialRefusal, ShortensThatStepNotTheRestOfTheRun) {
  const int code = GetParam();
  // EULEX, explicit, takes steps of the decays' own time scale: a few
  // units of time past the refusal (its run to 1e4 took a minute).
  const double kLongEnd = code == qelsim::kEulex ? 5.0 : 1e4;
  ModelEquations eq = kDecay;
  eq.residual = refusing_residual;
  eq.right = refusing_right;
  eq.derivative = refusing_derivative;
  struct Run {
    double t = 0.0;
    std::array<double, kN> y{};
    int steps = 0, code = 0, refused = 0;
    double largest_late_step = 0.0;  // past t = 1
  };
  // With one refusal, or none (the refusal spent before the start).
  auto run = [&](bool refuse) {
    Work w;
    refusal = Refusal{.refused = refuse ? 0 : 1};
    Run r;
    auto integrator = qelsim::make_integrator(code, eq, decay_control(), w.view());
    if (!integrator) return r;
    r.y = {1.0, 1.0};
    std::array<double, kN> yp = {-kRate[0], -kRate[1]};
    while (r.t < kLongEnd) {
      refusal.accepted = r.t;
      const double before = r.t;
      if (integrator->advance(r.t, r.y.data(), yp.data(), kLongEnd) != StepOutcome::kStepTaken) break;
      ++r.steps;
      if (before > 1.0) r.largest_late_step = std::max(r.largest_late_step, r.t - before);
    }
    r.code = integrator->code();
    r.refused = refusal.refused - (refuse ? 0 : 1);
    return r;
  };
  Run plain, refused;
  qelsim::testing::with_listing("plain.txt", [&] { plain = run(false); });
  qelsim::testing::with_listing("refused.txt", [&] { refused = run(true); });
  ASSERT_EQ(plain.t, kLongEnd) << "code " << plain.code;
  EXPECT_EQ(refused.refused, 1);
  EXPECT_EQ(refused.t, kLongEnd) << "stopped with code " << refused.code << " after " << refused.steps << " steps\n"
                                 << qelkin::testing::read_file("refused.txt");
  // A few steps more than without the refusal, and steps as long.
  EXPECT_LE(refused.steps, plain.steps + 10) << plain.steps;
  EXPECT_GE(refused.largest_late_step, 0.5 * plain.largest_late_step) << plain.largest_late_step;
  // The decays end at exp(-k t): 0 at t = 1e4, to a few hundred times RTOL
  // of the value at EULEX's end.
  for (int i = 0; i < kN; ++i) {
    const double exact = std::exp(-kRate[static_cast<std::size_t>(i)] * kLongEnd);
    EXPECT_NEAR(refused.y[static_cast<std::size_t>(i)], exact, 1e-9 + 500 * kRtol * exact) << "y" << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Integrators, TrialRefusal, ::testing::Values(qelsim::kDassl, qelsim::kLimex, qelsim::kEulex),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param == qelsim::kDassl ? "Dassl" : i.param == qelsim::kLimex ? "Limex" : "Eulex";
                         });

// ---- EULEX's own failures ----------------------------------------------------------------

// A derivative that is no number beyond the start: EULEX's error estimate
// never falls below RTOL, it cuts the step 21 times (its limit is 20) and
// stops with KFLAG -3.  EULEX writes no line of its own for it (it runs
// silent); the listing names the failure and the way on before the loop's
// failure line.
void unresolvable_derivative(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail) {
  decay_derivative(n, t, y, dy, rpar, ipar, ifail);
  if (t > 0.0) dy[0] = std::nan("");
}

TEST(EulexFailure, TooManyStepReductionsAreNamed) {
  qelkin::testing::WorkDir wd;
  ModelEquations eq = kDecay;
  eq.derivative = unresolvable_derivative;
  int code = 0;
  double t = 0.0;
  qelsim::testing::with_listing("listing.txt", [&] {
    Work w;
    auto integrator = qelsim::make_integrator(qelsim::kEulex, eq, decay_control(), w.view());
    ASSERT_NE(integrator, nullptr);
    std::array<double, kN> y = {1.0, 1.0}, yp = {-kRate[0], -kRate[1]};
    EXPECT_EQ(integrator->advance(t, y.data(), yp.data(), kEnd), StepOutcome::kFailed);
    code = integrator->code();
  });
  EXPECT_EQ(code, -3);
  EXPECT_EQ(t, 0.0);
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("ERROR - EULEX (OPTION EXTRAP. -1) CUT ITS STEP MORE THAN 20 TIMES IN ONE STEP AT T = "
                         "0.00000E+00 S: ITS ERROR ESTIMATE DID NOT FALL BELOW RTOL\n      USE DASSL (LEAVE OUT "
                         "OPTION EXTRAP.) OR LIMEX (EXTRAP. 1)"),
            std::string::npos)
      << listing;
}

// ---- LIMEX's step limit ----------------------------------------------------------------

// An oscillation, y1' = y2, y2' = -y1, over 2000 periods: its steps stay
// a fraction of a period, and LIMEX stops after its 4000.  The listing
// says so and names the ways on; DASSL, with no limit, runs to the end.
void swing_right(int /*n*/, int /*nzv*/, double /*t*/, const double* y, double* f, double*, int*, int*, double*, int*,
                 int& /*ifcn*/, int*) {
  f[0] = y[1];
  f[1] = -y[0];
}
void swing_residual(double /*t*/, const double* y, const double* yp, double* delta, int& /*ires*/, double*, int*) {
  delta[0] = yp[0] - y[1];
  delta[1] = yp[1] + y[0];
}

class StepLimit : public qelkin::testing::InWorkDir {};

TEST_F(StepLimit, TheListingNamesDasslAndALooserRtol) {
  const ModelEquations swing{.model = "SWING", .residual = swing_residual, .left = decay_left, .right = swing_right,
                             .nzc = kN, .nzv = 0};
  const double end = 2000 * 2 * M_PI;
  for (const int code : {qelsim::kLimex, qelsim::kDassl}) {
    Work w;
    auto integrator = qelsim::make_integrator(code, swing, decay_control(), w.view());
    ASSERT_NE(integrator, nullptr);
    double t = 0.0;
    std::array<double, kN> y = {1.0, 0.0}, yp = {0.0, -1.0};
    StepOutcome last = StepOutcome::kStepTaken;
    qelsim::testing::with_listing("listing.txt", [&] {
      while (t < end && last == StepOutcome::kStepTaken) last = integrator->advance(t, y.data(), yp.data(), end);
    });
    const std::string listing = qelkin::testing::read_file("listing.txt");
    const std::string remedy =
        "      LIMEX TAKES AT MOST  4000 STEPS IN ONE DATA SET AND THESE TOLERANCES NEED MORE: USE DASSL (LEAVE OUT "
        "OPTION EXTRAP.), WHICH HAS NO SUCH LIMIT, OR A LOOSER RTOL\n";
    if (code == qelsim::kLimex) {
      EXPECT_EQ(last, StepOutcome::kFailed);
      EXPECT_EQ(integrator->code(), -2);
      EXPECT_LT(t, end);
      const std::size_t limit = listing.find("MORE THAN NSTMAX=4000 INTEGRATION STEPS");
      const std::size_t line = listing.find(remedy);
      ASSERT_NE(limit, std::string::npos) << listing;
      ASSERT_NE(line, std::string::npos) << listing;
      EXPECT_LT(limit, line);
    } else {
      EXPECT_EQ(last, StepOutcome::kStepTaken) << "code " << integrator->code();
      EXPECT_EQ(t, end);
      EXPECT_EQ(listing.find("LIMEX TAKES AT MOST"), std::string::npos);
      // After 2000 periods, still on the unit circle.
      EXPECT_NEAR(std::hypot(y[0], y[1]), 1.0, 1e-2);
    }
  }
}

class Factory : public qelkin::testing::InWorkDir {};

TEST_F(Factory, RefusesAnUnknownCodeWithAMessage) {
  for (const int code : {2, -2, 99}) {
    Work w;
    std::unique_ptr<qelsim::Integrator> made;
    qelsim::testing::with_listing("listing.txt",
                                  [&] { made = qelsim::make_integrator(code, kDecay, decay_control(), w.view()); });
    EXPECT_EQ(made, nullptr) << "code " << code;
    const std::string listing = qelkin::testing::read_file("listing.txt");
    EXPECT_NE(listing.find("ERROR - INTEGRATOR CODE"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::to_string(code) + " (OPTION EXTRAP.) UNKNOWN: -1 EULEX, 0 DASSL, 1 LIMEX"),
              std::string::npos)
        << listing;
  }
}

TEST_F(Factory, RefusesAnIntegratorTheModelHasNoEquationsFor) {
  // The zone equations have no explicit form y' = f.
  ModelEquations implicit_only = kDecay;
  implicit_only.model = "MULTI-ZONE MODEL";
  implicit_only.derivative = nullptr;
  Work w;
  std::unique_ptr<qelsim::Integrator> made;
  qelsim::testing::with_listing(
      "listing.txt", [&] { made = qelsim::make_integrator(qelsim::kEulex, implicit_only, decay_control(), w.view()); });
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(qelkin::testing::read_file("listing.txt"),
            "      ERROR - THE MULTI-ZONE MODEL NEEDS DASSL OR LIMEX (OPTION EXTRAP.)\n");
  // The implicit integrators take it.
  for (const int code : {qelsim::kDassl, qelsim::kLimex}) {
    EXPECT_NE(qelsim::make_integrator(code, implicit_only, decay_control(), w.view()), nullptr) << code;
  }
}

// Whether RTOS and ATOS bound the sensitivities is the integrator's to say:
// DASSL holds them in the error test of every step, LIMEX lets them ride
// along with the state's steps, and without parameters there is nothing held.
TEST_F(Factory, EachIntegratorSaysHowItHoldsTheSensitivities) {
  using qelsim::SensitivityHold;
  struct Case {
    int code, nsens;
    SensitivityHold hold;
  };
  for (const Case c : {Case{qelsim::kDassl, 2, SensitivityHold::kErrorTest}, Case{qelsim::kLimex, 2, SensitivityHold::kAlongside},
                       Case{qelsim::kDassl, 0, SensitivityHold::kNone}, Case{qelsim::kLimex, 0, SensitivityHold::kNone},
                       Case{qelsim::kEulex, 0, SensitivityHold::kNone}}) {
    Work w;
    IntegrationControl control = decay_control();
    control.nsens = c.nsens;
    const auto made = qelsim::make_integrator(c.code, kDecay, control, w.view());
    ASSERT_NE(made, nullptr) << c.code;
    EXPECT_EQ(made->sensitivity_hold(), c.hold) << "integrator " << c.code << ", " << c.nsens << " parameters";
  }
}

// Which integrators stop after a fixed number of steps in one integration
// (the zone answer check takes its fallback runs by this): LIMEX after its
// 4000 (the swing of StepLimit above); DASSL never, EULEX not across the
// calls of one step each that the time loop makes, an unknown code never.
TEST_F(Factory, EachIntegratorSaysWhetherItLimitsItsSteps) {
  EXPECT_TRUE(qelsim::limits_steps(qelsim::kLimex));
  EXPECT_FALSE(qelsim::limits_steps(qelsim::kDassl));
  EXPECT_FALSE(qelsim::limits_steps(qelsim::kEulex));
  EXPECT_FALSE(qelsim::limits_steps(7));
}

// The listing's line of the sensitivity tolerances says what the integrator
// of the run does with them, as the integrator itself says it (not by its
// code): DASSL in the error test, LIMEX to end the extrapolation, EULEX
// (which carries none) and an unknown code nothing.
TEST_F(Factory, TheToleranceLineFollowsTheIntegratorsOwnHold) {
  using qelsim::SensitivityHold;
  struct Case {
    int code;
    const char* says;
  };
  for (const Case c : {Case{qelsim::kDassl, "(DASSL: IN THE ERROR TEST OF EVERY STEP)"},
                       Case{qelsim::kLimex, "(LIMEX: TO END THE EXTRAPOLATION OF EACH SENSITIVITY"},
                       Case{qelsim::kEulex, nullptr}, Case{7, nullptr}}) {
    std::string out;
    qelsim::testing::with_listing("tol.txt", [&] {
      qelsim::list_sensitivity_tolerances(2, 1e-6, 1e-9, qelsim::sensitivity_hold_of(c.code), qelsim::iun6);
    });
    out = qelkin::testing::read_file("tol.txt");
    if (c.says == nullptr) {
      EXPECT_EQ(out.find("TOLERANCES OF THE SENSITIVITIES"), std::string::npos) << c.code << ": " << out;
    } else {
      EXPECT_NE(out.find(c.says), std::string::npos) << c.code << ": " << out;
    }
  }
}

TEST(LimexIntegration, TwoIntegrationsInTurnKeepTheirOwnState) {
  // Each alone, then both advanced step by step in turn on objects of their
  // own: the same steps.  (With one shared state the second start replaced
  // the partition and the step state of the first.)
  struct Run {
    diviva::LimexIntegration run;
    std::vector<double> rw = std::vector<double>(4000, 0.0);
    std::vector<int> iw = std::vector<int>(400, 0);
    std::array<int, diviva::limex::kIoptWords> iopt{};
    std::array<double, kN> y{}, yp{};
    double t = 0.0, h = 0.0, hmax = 1e10, atol = 0.0, rtol = 0.0;
    int icall = 0;
    std::vector<Point> steps;
    Run(double rtol_, double y0) : atol(1e-12), rtol(rtol_) {
      iopt[diviva::limex::kIoptColumns] = 1;
      y = {y0, 2 * y0};
      h = 1e-5;
    }
    bool step() {
      if (t >= kEnd) return false;
      hmax = 1e10;
      diviva::xlimex(run, kN, kN, 0, decay_left, decay_right, nullptr, t, y.data(), yp.data(), kEnd, rtol, &atol, 0.0,
                     0.0, hmax, h, iopt.data(), static_cast<int>(rw.size()), rw.data(), static_cast<int>(iw.size()),
                     iw.data(), icall, nullptr, nullptr);
      icall = 2;
      EXPECT_GE(iopt[diviva::limex::kIoptPrintOrError], 0);
      steps.push_back({t, y});
      return iopt[diviva::limex::kIoptPrintOrError] >= 0;
    }
  };
  Run a_alone(1e-6, 1.0), b_alone(1e-9, 3.0), a(1e-6, 1.0), b(1e-9, 3.0);
  while (a_alone.step()) {
  }
  while (b_alone.step()) {
  }
  for (bool go = true; go;) {
    const bool more_a = a.step();
    const bool more_b = b.step();
    go = more_a || more_b;
  }
  ASSERT_EQ(a.steps.size(), a_alone.steps.size());
  ASSERT_EQ(b.steps.size(), b_alone.steps.size());
  EXPECT_NE(a.steps.size(), b.steps.size());
  for (std::size_t k = 0; k < a.steps.size(); ++k) {
    ASSERT_EQ(a.steps[k].t, a_alone.steps[k].t) << k;
    ASSERT_EQ(a.steps[k].y, a_alone.steps[k].y) << k;
  }
  for (std::size_t k = 0; k < b.steps.size(); ++k) {
    ASSERT_EQ(b.steps[k].t, b_alone.steps[k].t) << k;
    ASSERT_EQ(b.steps[k].y, b_alone.steps[k].y) << k;
  }
}

}  // namespace
