// The check of the sensitivities near their error floor when its quiet run
// at tighter tolerances stops: the integrator gives up, the state comes out
// not finite, or the run needs more than its share of steps.  Small systems
// of two equations with one rate parameter take the place of a data set, so
// that each way of stopping comes at once and at a known place; the listing
// must then say that the check stopped, when and why, and name the flagged
// values by the screen alone (none as checked, none left out).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/output/sensfloor.h"
#include "qelsim/program.h"
#include "qelsim/reactor/centre.h"
#include "qelsim/stats.h"
#include "qelsim/timeloop/senscheck.h"
#include "qelsim_support.h"
#include "support/capture.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelsim::SensitivityFloor;

constexpr int kNeq = 2, kNpar = 1;
constexpr double kRtos = 1.0e-6;

// A -> B at the rate constant p = RPAR(1): y1' = -p y1, y2' = p y1.  The
// residual gives up (IRES = -2) at every time past RPAR(2) when that is
// set.
void decay(double t, const double* y, const double* yp, double* delta, int& ires, double* rpar, int*) {
  if (rpar[1] > 0.0 && t > rpar[1]) {
    ires = -2;
    return;
  }
  delta[0] = yp[0] + rpar[0] * y[0];
  delta[1] = yp[1] - rpar[0] * y[0];
}

// An oscillation at the angular frequency p = RPAR(1): y1' = p y2,
// y2' = -p y1.  Each period takes some tens of steps.
void oscillation(double, const double* y, const double* yp, double* delta, int&, double* rpar, int*) {
  delta[0] = yp[0] - rpar[0] * y[1];
  delta[1] = yp[1] + rpar[0] * y[0];
}

// y1' = 1e307, y2' = -p y2: from y1 = 1e307, y1 passes the largest
// double near t = 17 (y2 decays).
void overflow(double, const double* y, const double* yp, double* delta, int&, double* rpar, int*) {
  delta[0] = yp[0] - 1.0e307;
  delta[1] = yp[1] + rpar[0] * y[1];
}

// The parameters of one marked reaction (number 7), both components in the
// tables; the blocks as the data set's reader leaves them, put back after
// the test.
class SensitivityCheckStops : public qt::EngineTest {
 protected:
  void SetUp() override {
    qt::EngineTest::SetUp();
    bout_ = qelsim::bout;
    bsens_ = qelsim::bsens;
    icent_ = qelsim::spopt1.icent;
    stats_ = qelsim::run_stats;
    qelsim::bout = {};
    qelsim::bout.ktabl = 2;
    qelsim::bout.klsen = 1;
    qelsim::bsens = {};
    qelsim::bsens.word(2) = kNpar;  // parameters
    qelsim::bsens.word(3) = 1;      // reactions
    qelsim::bsens.word(4) = 0;      // initial values
    qelsim::bsens.word(6) = 1;      // first reaction parameter
    qelsim::bsens.word(7) = 2;      // first initial-value parameter (none)
    *qelsim::bsens.ipsen_list(1) = 7;
    qelsim::spopt1.icent = 0;
    qelsim::run_stats = {};
    rpar_.assign(qelsim::lrpar, 0.0);
    ipar_.assign(qelsim::lipar, 0);
  }
  void TearDown() override {
    qelsim::bout = bout_;
    qelsim::bsens = bsens_;
    qelsim::spopt1.icent = icent_;
    qelsim::run_stats = stats_;
    qt::EngineTest::TearDown();
  }

  // The floor of a run at RTOS 1e-6 whose sensitivities peaked at 1e5 and
  // whose tables show VALUES (dA/dp, dB/dp) at each of TIMES: all below 20
  // times the floor, 10 (1e-4 of the peak).
  SensitivityFloor floor_of(const std::vector<double>& times, const std::vector<std::vector<double>>& values) {
    SensitivityFloor floor(kNeq, kNpar, rtos_, atos_);
    const double peak[kNeq] = {1.0e5, -1.0e5};
    floor.step(peak);
    for (std::size_t k = 0; k < times.size(); ++k) {
      floor.step(values[k].data());
      floor.output(times[k], values[k].data());
    }
    return floor;
  }

  // Runs the check from (t0, y0) with the EQUATIONS, the run's tolerances
  // RTOL 1e-6, ATOL 1e-12, RTOS 1e-6, ATOS 1e-9, the run's STEPS and
  // EVALUATIONS of the equations, and the check's LIMITS; the listing of its
  // report (names A and B).
  std::string check(SensitivityFloor& floor, diviva::DasslRes residual, double t0, const std::vector<double>& y0,
                    const std::vector<double>& yp0, long long steps, long long evaluations = 0,
                    const qelsim::SensitivityCheckLimits& limits = {},
                    std::vector<std::pair<double, long long>> profile = {}) {
    const qelsim::SingleZoneStart start =
        qelsim::single_zone_start(t0, kNeq, kNpar, y0.data(), yp0.data(), rpar_.data(), ipar_.data());
    const qelsim::ModelEquations equations{.model = "TEST", .residual = residual};
    const double atos = atos_ > 0.0 ? atos_ : 1.0e-9;
    const std::vector<double> sens_atols(kNeq * kNpar, atos);
    const qelsim::IntegrationControl control{.n = kNeq,
                                             .nsens = kNpar,
                                             .step = 1.0e-6,
                                             .rtol = 1.0e-6,
                                             .atol = 1.0e-12,
                                             .rtols = rtos_,
                                             .atols = atos,
                                             .dassl_atols = sens_atols};
    // The run's parameters after it, put back by the check.
    std::vector<double> rpar = rpar_;
    rpar[5] = 42.0;
    std::vector<int> ipar = ipar_;
    ipar[5] = 42;
    qelsim::check_sensitivities(start, equations, control,
                                {.steps = steps, .evaluations = evaluations, .profile = std::move(profile)},
                                rpar.data(), ipar.data(), floor, limits);
    EXPECT_EQ(rpar[5], 42.0);
    EXPECT_EQ(ipar[5], 42);
    const std::string names[kNeq] = {"A", "B"};
    qt::with_listing("report.txt", [&] { floor.report(qelsim::iun6, names); });
    return read_file("report.txt");
  }

  std::vector<double> rpar_;
  std::vector<int> ipar_;
  // RTOS and ATOS of the run and its floor; ATOS 0 for the floor: none
  // known to it (ATOS 1e-9 for the integrator).
  double rtos_ = kRtos;
  double atos_ = 0.0;

 private:
  qelsim::Bout bout_;
  qelsim::Bsens bsens_;
  int icent_ = 0;
  qelsim::RunStats stats_;
};

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The lines of every report of a stopped check: the warning of the floor,
// and no word of a check that was made.
void expect_screen_alone(const std::string& listing) {
  EXPECT_TRUE(has(listing, "0     WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR (RTOS 1.0E-06)\n")) << listing;
  EXPECT_FALSE(has(listing, "SENSITIVITY CHECK -")) << listing;
  EXPECT_FALSE(has(listing, "THEY ARE NAMED ONLY WHEN THE TIGHTER RUN")) << listing;
  EXPECT_FALSE(has(listing, "(CHECKED)")) << listing;
  EXPECT_FALSE(has(listing, "VALUES ABOVE THE FLOOR IN THE ROWS THE TIGHTER RUN REACHED")) << listing;
}

// The time of the line "... TO CHECK THEM STOPPED AT T = ... S" (NaN: none).
double stop_time(const std::string& listing) {
  const std::string key = " TO CHECK THEM STOPPED AT T =";
  const std::size_t at = listing.find(key);
  if (at == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
  return std::stod(listing.substr(at + key.size(), 12));
}

// The equations give up at the first step: the check stops at its start
// (5e-4 s, not 0) with DASSL's code for IRES = -2, before either row.
TEST_F(SensitivityCheckStops, TheIntegratorGivesUpAtTheStart) {
  rpar_[0] = 1.0;
  rpar_[1] = 5.0e-4;  // the residual gives up past the start
  SensitivityFloor floor = floor_of({1.0e-3, 2.0e-3}, {{-4.0e-3, 4.0e-3}, {-3.0e-3, 3.0e-3}});
  const std::string listing = check(floor, decay, 5.0e-4, {1.0, 0.0, 0.0, 0.0}, {-1.0, 1.0, -1.0, 1.0}, 10);
  expect_screen_alone(listing);
  EXPECT_TRUE(has(listing,
                  "      THE DATA SET RUN AGAIN AT RTOS 1.00E-07 TO CHECK THEM STOPPED AT T = 5.00000E-04 S\n"
                  "      (THE INTEGRATOR GAVE UP, CODE -11): THESE VALUES ARE NOT CHECKED\n"))
      << listing;
  // Both values of both components, named by the screen.
  EXPECT_TRUE(has(listing, "      REACTION 7, A       :    2 OF    2 VALUES, AT T (S) = 1.000E-03 2.000E-03\n"))
      << listing;
  EXPECT_TRUE(has(listing, "      REACTION 7, B       :    2 OF    2 VALUES, AT T (S) = 1.000E-03 2.000E-03\n"))
      << listing;
}

// The check reaches the first row in a few steps and needs tens of
// thousands for the second (a thousand periods): it stops after ten times
// the steps of the run, or after 2000, its least limit, where those are
// fewer, and the reason says which.  The values of the first row that the
// tighter run did reach (one it reproduces, one it does not) are named by
// the screen with the others, neither as checked nor cleared: the check was
// not made.
TEST_F(SensitivityCheckStops, MoreStepsThanItsLimit) {
  struct Case {
    long long run_steps, limit;
    const char* why;
  };
  for (const Case& c : {Case{10, 2000, "MORE THAN    2000 STEPS, THE LEAST LIMIT OF THE CHECK; THE RUN TOOK      10"},
                        Case{250, 2500, "MORE THAN    2500 STEPS, 10 TIMES THOSE OF THE RUN"}}) {
    SCOPED_TRACE(c.why);
    qelsim::run_stats = {};
    constexpr double w = 2.0 * 3.14159265358979 * 1000.0;  // 1 kHz
    rpar_[0] = w;
    // From (0, 1), y = (sin w t, cos w t) and dy/dw = t (cos w t, -sin w t):
    // at the first row, a quarter period, dB/dw is -0.25e-3, which the
    // tighter run reproduces, and dA/dw is 0, far from the 1e-3 of the table.
    const double row1 = 0.25e-3, row2 = 1.0;
    SensitivityFloor floor = floor_of({row1, row2}, {{1e-3, -row1}, {1e-3, 1e-3}});
    ASSERT_EQ(floor.check_times(), (std::vector<double>{row1, row2}));
    const std::string listing =
        check(floor, oscillation, 0.0, {0.0, 1.0, 0.0, 0.0}, {w, 0.0, 1.0, 0.0}, c.run_steps);
    expect_screen_alone(listing);
    EXPECT_TRUE(has(listing, "      (" + std::string(c.why) + "): THESE VALUES ARE NOT CHECKED\n")) << listing;
    EXPECT_TRUE(has(listing, "      THE DATA SET RUN AGAIN AT RTOS 1.00E-07 TO CHECK THEM STOPPED AT T =")) << listing;
    // Stopped between the rows, after its steps (counted as the check's).
    const double at = stop_time(listing);
    EXPECT_GT(at, row1) << listing;
    EXPECT_LT(at, row2) << listing;
    EXPECT_EQ(qelsim::run_stats.check_steps, c.limit);
    EXPECT_EQ(qelsim::run_stats.steps, 0);
    EXPECT_TRUE(has(listing, "      REACTION 7, A       :    2 OF    2 VALUES, AT T (S) = 2.500E-04 1.000E+00\n"))
        << listing;
    EXPECT_TRUE(has(listing, "      REACTION 7, B       :    2 OF    2 VALUES, AT T (S) = 2.500E-04 1.000E+00\n"))
        << listing;
  }
}

// The state overflows near t = 17 s: the check stops there, past the first
// row, and says that the state came out not finite.
TEST_F(SensitivityCheckStops, TheStateComesOutNotFinite) {
  rpar_[0] = 1.0;
  SensitivityFloor floor = floor_of({1.0, 100.0}, {{1e-3, 1e-3}, {1e-3, 1e-3}});
  const std::string listing = check(floor, overflow, 0.0, {1.0e307, 1.0, 0.0, 0.0}, {1.0e307, -1.0, 0.0, -1.0}, 10);
  expect_screen_alone(listing);
  EXPECT_TRUE(has(listing, "      (THE STATE CAME OUT NOT FINITE): THESE VALUES ARE NOT CHECKED\n")) << listing;
  EXPECT_TRUE(has(listing, "      THE DATA SET RUN AGAIN AT RTOS 1.00E-07 TO CHECK THEM STOPPED AT T =")) << listing;
  const double at = stop_time(listing);
  EXPECT_GT(at, std::numeric_limits<double>::max() / 1.0e307 - 1.0) << listing;
  EXPECT_LE(at, 100.0) << listing;
  EXPECT_TRUE(has(listing, "      REACTION 7, A       :    2 OF    2 VALUES, AT T (S) = 1.000E+00 1.000E+02\n"))
      << listing;
}

// Nothing lies below its floor, and the check, which measures every value
// of the tables, gives up at its start: the listing says that none of them
// is checked (there is no warning block to say it in).
TEST_F(SensitivityCheckStops, NothingBelowTheFloorAndTheCheckStopsSaysSo) {
  rpar_[0] = 1.0;
  rpar_[1] = 5.0e-4;  // the residual gives up past the start
  // 0.4 of the peak: far above 20 times the floor.
  SensitivityFloor floor = floor_of({1.0e-3, 2.0e-3}, {{-4.0e4, 4.0e4}, {-3.0e4, 3.0e4}});
  ASSERT_EQ(floor.check_times(), (std::vector<double>{1.0e-3, 2.0e-3})) << "every row is measured";
  const std::string listing = check(floor, decay, 5.0e-4, {1.0, 0.0, 0.0, 0.0}, {-1.0, 1.0, -1.0, 1.0}, 10);
  EXPECT_EQ(listing,
            "0     SENSITIVITY CHECK - THE DATA SET RUN AGAIN AT RTOS 1.00E-07 TO CHECK THE TABLES STOPPED AT T = "
            "5.00000E-04 S\n"
            "        (THE INTEGRATOR GAVE UP, CODE -11): THE VALUES OF THE TABLES ARE NOT CHECKED\n");
}

// The check's cost, its evaluations of the equations, has a limit too: a
// stated multiple of the run's evaluations to the same time, or the least
// limit where that is smaller.  The oscillation of MoreStepsThanItsLimit
// with limits far below its needs (its steps' limit, 10 times the run's
// 100000 steps, far above): the check stops before the second row, says
// why in words that name the limit as it is, says that no value of the
// tables is checked, and sends the reader to whole runs (a run at RTOS
// 1e-6 is told no looser RTOS).  Every value is named by the screen alone,
// none as checked.  In the first case the run took a million evaluations in all
// but only 100 to 0.5 s: three times those is the limit until then, and a
// check that would cost more than three times the run stops as soon as it
// has spent that, not after three million.
TEST_F(SensitivityCheckStops, MoreEvaluationsThanItsCostLimit) {
  struct Case {
    long long run_evaluations;
    std::vector<std::pair<double, long long>> profile;
    long long factor, least, limit;
    const char* why;
  };
  for (const Case& c :
       {Case{1000000, {{0.5, 100}, {1.0, 1000000}}, 3, 50, 300,
             "MORE THAN      300 EVALUATIONS OF THE EQUATIONS,  3 TIMES THE RUN TO THAT TIME"},
        Case{10, {}, 3, 250, 250, "MORE THAN    250 EVALUATIONS OF THE EQUATIONS, THE LEAST LIMIT OF THE CHECK"}}) {
    SCOPED_TRACE(c.why);
    constexpr double w = 2.0 * 3.14159265358979 * 1000.0;  // 1 kHz
    rpar_[0] = w;
    const double row1 = 0.25e-3, row2 = 1.0;
    SensitivityFloor floor = floor_of({row1, row2}, {{1e-3, -row1}, {1e-3, 1e-3}});
    const std::string listing =
        check(floor, oscillation, 0.0, {0.0, 1.0, 0.0, 0.0}, {w, 0.0, 1.0, 0.0}, 100000, c.run_evaluations,
              {.cost_factor = c.factor, .least_evaluations = c.least}, c.profile);
    expect_screen_alone(listing);
    EXPECT_TRUE(has(listing, "      THE DATA SET RUN AGAIN AT RTOS 1.00E-07 TO CHECK THEM STOPPED AT T =")) << listing;
    EXPECT_TRUE(has(listing,
                    "      (" + std::string(c.why) +
                        "): THESE VALUES ARE NOT CHECKED\n"
                        "      NOR ARE THE OTHER VALUES OF THE TABLES.  TAKE THE VALUES FROM WHOLE RUNS WITH THE "
                        "PARAMETER CHANGED\n"
                        "      REACTION 7"))
        << listing;
    // Stopped at its limit, within one step's evaluations of it, before the
    // second row (a thousand periods: tens of thousands of steps).
    const SensitivityFloor::Check& made = floor.check();
    EXPECT_TRUE(made.stopped);
    EXPECT_FALSE(made.made);
    EXPECT_GE(made.evaluations, c.limit);
    EXPECT_LT(made.evaluations, c.limit + 40);
    const double at = stop_time(listing);
    EXPECT_LT(at, c.profile.empty() ? row2 : 0.5) << listing;
    EXPECT_TRUE(has(listing, "      REACTION 7, A       :    2 OF    2 VALUES, AT T (S) = 2.500E-04 1.000E+00\n"))
        << listing;
    EXPECT_TRUE(has(listing, "      REACTION 7, B       :    2 OF    2 VALUES, AT T (S) = 2.500E-04 1.000E+00\n"))
        << listing;
  }
}

// Nothing lies below its floor and the check stops at its cost limit: the
// one line of the check says that no value of the tables is checked, and
// what to do.
TEST_F(SensitivityCheckStops, NothingBelowTheFloorAndTheCostLimitSaysWhatToDo) {
  rpar_[0] = 1.0;
  SensitivityFloor floor = floor_of({1.0e-3, 2.0e-3}, {{-4.0e4, 4.0e4}, {-3.0e4, 3.0e4}});
  const std::string listing = check(floor, decay, 0.0, {1.0, 0.0, 0.0, 0.0}, {-1.0, 1.0, -1.0, 1.0}, 10, 1,
                                    {.cost_factor = 1, .least_evaluations = 1});
  ASSERT_TRUE(floor.check().stopped) << listing;
  const std::string at = listing.substr(listing.find("STOPPED AT T =") + 14, 12);
  EXPECT_EQ(listing,
            "0     SENSITIVITY CHECK - THE DATA SET RUN AGAIN AT RTOS 1.00E-07 TO CHECK THE TABLES STOPPED AT T =" + at +
                " S\n"
                "        (MORE THAN        1 EVALUATIONS OF THE EQUATIONS,  1 TIMES THE RUN TO THAT TIME): THE VALUES OF THE "
                "TABLES ARE NOT CHECKED\n"
                "        TAKE THE VALUES FROM WHOLE RUNS WITH THE PARAMETER CHANGED\n");
}

// A run tighter than RTOS 1e-8 or ATOS 1e-9 whose check stops at its cost
// limit is told, besides whole runs, the RTOS and ATOS whose checks cost
// less (within the limit in every case measured, but not always within 4
// times their run, as the line said before: 5.9 times with ISens.): the
// RTOS given where looser, 1e-8 and 1e-9 where tighter.
TEST_F(SensitivityCheckStops, ATighterRunIsToldTheTolerancesWhoseChecksCostLess) {
  struct Case {
    double rtos, atos;
    const char* write;
  };
  for (const Case& c : {Case{1.0e-10, 1.0e-15, "RTOS = 1.0E-08 AND ATOS = 1.0E-09"},
                        Case{1.0e-7, 1.0e-12, "RTOS = 1.0E-07 AND ATOS = 1.0E-09"},
                        Case{1.0e-9, 1.0e-9, "RTOS = 1.0E-08 AND ATOS = 1.0E-09"}}) {
    SCOPED_TRACE(c.write);
    rtos_ = c.rtos;
    atos_ = c.atos;
    rpar_[0] = 1.0;
    SensitivityFloor floor = floor_of({1.0e-3, 2.0e-3}, {{-4.0e4, 4.0e4}, {-3.0e4, 3.0e4}});
    const std::string listing = check(floor, decay, 0.0, {1.0, 0.0, 0.0, 0.0}, {-1.0, 1.0, -1.0, 1.0}, 10, 1,
                                      {.cost_factor = 1, .least_evaluations = 1});
    ASSERT_TRUE(floor.check().stopped) << listing;
    EXPECT_TRUE(has(listing, "): THE VALUES OF THE TABLES ARE NOT CHECKED\n"
                             "        TAKE THE VALUES FROM WHOLE RUNS WITH THE PARAMETER CHANGED, OR WRITE\n"
                             "        " + std::string(c.write) +
                                 " IN THE CONDITIONS BLOCK (ITS CHECK COSTS LESS, AND STOPS TOO\n"
                                 "        BEYOND 6 TIMES ITS RUN)\n"))
        << listing;
  }
}

// A check within its cost limit is made: the decay to two rows, first with
// every limit at its default; then with the limit at exactly the
// evaluations it took (made, with the same listing), and at half of them
// (stopped short of its last row).
TEST_F(SensitivityCheckStops, ACheckWithinItsCostLimitIsMade) {
  rpar_[0] = 1.0e3;
  const std::vector<double> times = {1.0e-3, 2.0e-3};
  // dA/dp = -t e^(-p t), dB/dp = t e^(-p t): 20 % off at the first row,
  // exact at the second.
  const std::vector<std::vector<double>> values = {{-1.2e-3 * std::exp(-1.0), 1.2e-3 * std::exp(-1.0)},
                                                   {-2.0e-3 * std::exp(-2.0), 2.0e-3 * std::exp(-2.0)}};
  const std::vector<double> y0 = {1.0, 0.0, 0.0, 0.0}, yp0 = {-1.0e3, 1.0e3, -1.0, 1.0};
  SensitivityFloor free = floor_of(times, values);
  const std::string made = check(free, decay, 0.0, y0, yp0, 100, 1000);
  ASSERT_TRUE(free.check().made) << made;
  const long long needed = free.check().evaluations;
  EXPECT_GT(needed, 10);
  EXPECT_TRUE(has(made, "0     SENSITIVITY CHECK -      4 VALUES OF THE TABLES")) << made;
  EXPECT_TRUE(has(made, "      REACTION 7, A       :    1 OF    2 VALUES, AT T (S) = 1.000E-03\n")) << made;
  EXPECT_TRUE(has(made, "      REACTION 7, B       :    1 OF    2 VALUES, AT T (S) = 1.000E-03\n")) << made;

  SensitivityFloor near = floor_of(times, values);
  EXPECT_EQ(check(near, decay, 0.0, y0, yp0, 100, 1000, {.cost_factor = 0, .least_evaluations = needed}), made);
  EXPECT_TRUE(near.check().made);
  EXPECT_EQ(near.check().evaluations, needed);

  SensitivityFloor short_of = floor_of(times, values);
  const std::string stopped =
      check(short_of, decay, 0.0, y0, yp0, 100, 1000, {.cost_factor = 0, .least_evaluations = needed / 2});
  EXPECT_TRUE(short_of.check().stopped) << stopped;
  EXPECT_LT(short_of.check().evaluations, needed);
  EXPECT_LT(stop_time(stopped), 2.0e-3) << stopped;
  EXPECT_TRUE(has(stopped, "EVALUATIONS OF THE EQUATIONS, THE LEAST LIMIT OF THE CHECK): THESE VALUES ARE NOT CHECKED\n"))
      << stopped;
  expect_screen_alone(stopped);
}

// A run is sent to a tighter RTOS to measure its values there only where
// its own check's cost, grown by the most measured per decade
// (SensitivityFloor::kCheckGrowthPerDecade), stays within the check's limit
// of 6 times its run.  GRI syngas at 40 bar and RTOS 1e-8 was told "RUN
// AGAIN WITH RTOS 1.0E-09 ... TO MEASURE THEM THERE"; at 1e-9 the check
// stopped at its cost and told it to write RTOS 1e-8 again.  Here a run at
// RTOS 1e-8 whose value at 1 ms is three times its exact value (dA/dp =
// -t e^(-p t)), so that no RTOS down to 1e-9 resolves it: its check costs
// some 5 times the run, and the line says that a check at a tighter RTOS
// would cost beyond the limit, and what to do instead; with a check at the
// cost of its run the line sends it to 1e-9.
TEST_F(SensitivityCheckStops, ARunIsNotSentToATighterRtosWhoseCheckWouldStopAtItsCost) {
  rpar_[0] = 1.0e3;
  rtos_ = 1.0e-8;
  const std::vector<double> times = {1.0e-3, 2.0e-3};
  const std::vector<std::vector<double>> values = {{-3.0e-3 * std::exp(-1.0), 3.0e-3 * std::exp(-1.0)},
                                                   {-2.0e-3 * std::exp(-2.0), 2.0e-3 * std::exp(-2.0)}};
  const std::vector<double> y0 = {1.0, 0.0, 0.0, 0.0}, yp0 = {-1.0e3, 1.0e3, -1.0, 1.0};
  SensitivityFloor first = floor_of(times, values);
  check(first, decay, 0.0, y0, yp0, 100, 1000000);
  ASSERT_TRUE(first.check().made);
  const long long needed = first.check().evaluations;
  ASSERT_GT(needed, 10);
  struct Case {
    long long run;  // the run's evaluations
    bool sent;      // told to run at RTOS 1e-9
  };
  for (const Case& c : {Case{needed / 5, false}, Case{needed, true}}) {
    SCOPED_TRACE(c.run);
    SensitivityFloor floor = floor_of(times, values);
    const std::string listing = check(floor, decay, 0.0, y0, yp0, 100, c.run, {.cost_factor = 1000});
    ASSERT_TRUE(floor.check().made) << listing;
    ASSERT_TRUE(has(listing, "      REACTION 7, A       :    1 OF    2 VALUES, AT T (S) = 1.000E-03\n")) << listing;
    EXPECT_EQ(has(listing, "RUN AGAIN WITH RTOS 1.0E-09, THE LEAST THE LISTING NAMES, TO MEASURE THEM THERE"), c.sent)
        << listing;
    EXPECT_EQ(has(listing, "A TIGHTER RTOS IS NOT NAMED: ITS CHECK WOULD COST SOME"), !c.sent) << listing;
    if (!c.sent) EXPECT_TRUE(has(listing, "(TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)")) << listing;
  }
}

// A value the check names at the rounding of the state: the sensitivity of
// a reaction some 1e-17 of its variable (a reverse reaction that barely
// runs, GRI syngas at 40 bar), whose sign the tighter run does not keep.
// Before, ATOS was said to hold it and an ATOS to write was named, and the
// run with that ATOS named it again with a tighter one, without end; a
// factor e in the rate moves the variable by less than the rounding of a
// double (2.2e-16 of it), so no tolerance resolves it: the line says so,
// and names whole runs.
TEST_F(SensitivityCheckStops, AValueAtTheRoundingOfTheStateIsNamedSoWithWholeRuns) {
  atos_ = 1.0e-9;
  SensitivityFloor floor(kNeq, kNpar, rtos_, atos_);
  const double state[kNeq] = {1.0, 2.0};
  const double peak[kNeq] = {3.0e-17, 3.0e-17};
  floor.step(peak);
  const double value[kNeq] = {1.0e-17, 1.5e-17};
  floor.step(value);
  floor.output(1.0e-3, value, state);
  const double tight[kNeq] = {-1.0e-17, 1.5e-17};
  floor.checked(1.0e-3, tight);
  floor.set_check({.rtol = 1e-5, .atol = 1e-11, .rtos = 1e-7, .atos = 1e-10, .made = true, .why = {}});
  const std::string names[kNeq] = {"A", "B"};
  qt::with_listing("report.txt", [&] { floor.report(qelsim::iun6, names); });
  const std::string listing = read_file("report.txt");
  EXPECT_TRUE(has(listing, "      REACTION 7, A       :    1 OF    1 VALUES, AT T (S) = 1.000E-03\n"
                           "          MAY BE OFF BY UP TO    400.0 % (CHECKED); AT THE ROUNDING OF THE STATE: BELOW 1.0E-13 OF THEIR\n"
                           "          VARIABLE, NO TOLERANCE RESOLVES THEM (TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)\n"))
      << listing;
  EXPECT_FALSE(has(listing, "WRITE ATOS")) << listing;
  EXPECT_FALSE(has(listing, "REACTION 7, B")) << listing;
}

// The rows of a line in the order of the tables, whatever their place
// against the floor, and each time as the table shows it: the point store
// keeps six digits, and 1.4834999E-04 shows as 1.484E-04 in the table.  Before,
// a line gave a row above the floor after those below it ("4.502E-05 TO
// 2.000E-04 (121 ROWS), 1.004E-06"), and 1.483E-04 for the table's 1.484E-04.
TEST_F(SensitivityCheckStops, ALineGivesItsRowsInTimeOrderAsTheTableShowsThem) {
  atos_ = 1.0e-9;
  SensitivityFloor floor(kNeq, kNpar, rtos_, atos_);
  const double state[kNeq] = {1.0, 2.0};
  const double peak[kNeq] = {1.0e-4, 1.0e-4};
  floor.step(peak);
  const std::string names[kNeq] = {"A", "B"};
  // Row 1 above the floor, rows 2 to 6 below it; every value off.
  const double times[] = {1.0e-6, 1.4834999e-4, 2.0e-4, 3.0e-4, 4.0e-4, 5.0e-4};
  for (double t : times) {
    const double v[kNeq] = {t == times[0] ? 5.0e-5 : 1.0e-9, 1.0};
    floor.step(v);
    floor.output(t, v, state);
  }
  for (double t : times) {
    const double v[kNeq] = {t == times[0] ? 6.0e-5 : 2.0e-9, 1.0};
    floor.checked(t, v);
  }
  floor.set_check({.rtol = 1e-5, .atol = 1e-11, .rtos = 1e-7, .atos = 1e-10, .made = true, .why = {}});
  qt::with_listing("report.txt", [&] { floor.report(qelsim::iun6, names); });
  const std::string listing = read_file("report.txt");
  EXPECT_TRUE(has(listing, "      REACTION 7, A       :    6 OF    6 VALUES, THOSE FROM T = 1.000E-06 TO 5.000E-04 S\n"))
      << listing;
  SensitivityFloor two(kNeq, kNpar, rtos_, atos_);
  two.step(peak);
  for (double t : {1.0e-6, 1.4834999e-4}) {
    const double v[kNeq] = {t < 1e-5 ? 5.0e-5 : 1.0e-9, 1.0};
    two.step(v);
    two.output(t, v, state);
    const double w[kNeq] = {t < 1e-5 ? 6.0e-5 : 2.0e-9, 1.0};
    two.checked(t, w);
  }
  two.set_check({.rtol = 1e-5, .atol = 1e-11, .rtos = 1e-7, .atos = 1e-10, .made = true, .why = {}});
  qt::with_listing("report.txt", [&] { two.report(qelsim::iun6, names); });
  const std::string listing2 = read_file("report.txt");
  EXPECT_TRUE(has(listing2, "      REACTION 7, A       :    2 OF    2 VALUES, AT T (S) = 1.000E-06 1.484E-04\n")) << listing2;
  // The head states the rule of the floor, and not that every value named
  // lies below it: here one lies above.
  EXPECT_FALSE(has(listing2, "THESE VALUES OF THE TABLES LIE BELOW 20 TIMES THAT FLOOR")) << listing2;
}

// A value whose variable lies far below what ATOL holds (C2H6 near 1e-25
// mol/m**3 behind a flame, ATOL 1e-10): the state holds the variable to
// ATOL, not RTOL, and no RTOS resolves its sensitivity.  Before, such a
// value was sent to RTOS 1e-9, and there, ATOS then holding it, to ATOS
// 1e-14, whose run sent it back to RTOS 1e-9.  The ATOL that would put the
// variable ten times above it lies below 1e-20, the least the listing
// names, and ATOL tightened for such values (GRI methane-hydrogen at 20
// bar, ATOL 1e-17 to 1e-20) left them named again: the line names no
// tolerance, and whole runs.
TEST_F(SensitivityCheckStops, AValueWhoseVariableLiesFarBelowAtolIsSentToNoTolerance) {
  atos_ = 1.0e-9;
  SensitivityFloor floor(kNeq, kNpar, rtos_, atos_);
  floor.set_state_tolerances(1.0e-4, 1.0e-10, 1.0e-10);
  const double state[kNeq] = {1.0e-25, 1.0};
  const double peak[kNeq] = {1.0e-2, 1.0e-2};
  floor.step(peak);
  const double value[kNeq] = {1.0e-9, 1.0};
  floor.step(value);
  floor.output(1.0e-3, value, state);
  const double tight[kNeq] = {3.0e-9, 1.0};
  floor.checked(1.0e-3, tight);
  floor.set_check({.rtol = 1e-5, .atol = 1e-11, .rtos = 1e-7, .atos = 1e-10, .made = true, .why = {}});
  const std::string names[kNeq] = {"A", "B"};
  qt::with_listing("report.txt", [&] { floor.report(qelsim::iun6, names); });
  const std::string listing = read_file("report.txt");
  EXPECT_TRUE(has(listing, "      REACTION 7, A       :    1 OF    1 VALUES, AT T (S) = 1.000E-03\n"
                           "          MAY BE OFF BY UP TO    400.0 % (CHECKED); THEIR VARIABLE LIES AT OR BELOW WHAT ATOL 1.0E-10 HOLDS:\n"
                           "          NO TOLERANCE IS NAMED (TAKE THEM FROM WHOLE RUNS WITH THE PARAMETER CHANGED)\n"))
      << listing;
  EXPECT_FALSE(has(listing, "RESOLVES THEM")) << listing;
  EXPECT_FALSE(has(listing, "RUN AGAIN WITH")) << listing;
  EXPECT_FALSE(has(listing, "WRITE")) << listing;
}

}  // namespace
