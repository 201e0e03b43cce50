// Ignition delay by the tangent method: synthetic profiles whose steepest
// tangent is known, the choice between rise and fall, the two "profile not
// good" outcomes, the framed box, fort.777 and the engine's own run of the
// hydrogen-air example with DASSL and LIMEX.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/output.h"
#include "qelsim/output/stages.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;

struct Watch {
  double tign = 0.0, tref = 0.0;
};

// Feeds the profile x(t) at the step ends t = dt, 2 dt, ..., tend; with
// TEMPERATURE the watched component is the temperature.
Watch watch(const std::function<double(double)>& x, double dt, double tend, bool temperature = false) {
  Watch w;
  qelsim::horide(0, "T       ", 0.0, x(0.0), 6, w.tign, w.tref, temperature);
  const int n = static_cast<int>(std::lround(tend / dt));
  for (int i = 1; i <= n; ++i) {
    const double t = i * dt;
    qelsim::horide(1, "T       ", t, x(t), 6, w.tign, w.tref);
  }
  return w;
}

double logistic(double t, double tc, double w) { return 1.0 / (1.0 + std::exp(-(t - tc) / w)); }

TEST(IgnitionRule, RisingProfileGivesTheTangentOfTheSteepestRise) {
  // 1000 K + 1000 K * logistic: steepest slope 1000/(4 w) at tc, where the
  // value is 1500 K; its tangent meets 1000 K at tc - 2 w.
  const double tc = 5e-4, w = 2e-5;
  const Watch r = watch([&](double t) { return 1000.0 + 1000.0 * logistic(t, tc, w); }, 1e-7, 1e-3);
  EXPECT_NEAR(r.tign, tc - 2 * w, 2e-7);
  EXPECT_NEAR(r.tref, tc, 1e-7);
}

TEST(IgnitionRule, FallingProfileGivesTheTangentOfTheSteepestFall) {
  const double tc = 3e-4, w = 1e-5;
  const Watch r = watch([&](double t) { return 0.3 * (1.0 - logistic(t, tc, w)); }, 1e-7, 1e-3);
  EXPECT_NEAR(r.tign, tc - 2 * w, 2e-7);
  EXPECT_NEAR(r.tref, tc, 1e-7);
}

// A small fall between 1e-4 and 2e-4, then a rise of 100 between 5e-4 and
// 6e-4 (slope 1e6); the fall's slope decides which of the two wins.
double fall_then_rise(double t, double fall_slope) {
  double x = 1.0;
  if (t > 1e-4) x -= fall_slope * (std::min(t, 2e-4) - 1e-4);
  if (t > 5e-4) x += 1e6 * (std::min(t, 6e-4) - 5e-4);
  return x;
}

TEST(IgnitionRule, EarlierFallLosesWhenItsSlopeIsTooSmall) {
  // |smin/smax| = 500/1e6 = 0.0005 <= 0.001: the later rise is taken.
  const Watch r = watch([](double t) { return fall_then_rise(t, 500.0); }, 1e-6, 1e-3);
  EXPECT_NEAR(r.tign, 5e-4 + 5e-8, 1e-10);
  // Every step of a linear rise has the same slope (up to rounding).
  EXPECT_GE(r.tref, 5.01e-4 - 1e-12);
  EXPECT_LE(r.tref, 6e-4 + 1e-12);
  // A fall of 200 (slope 2e6) before the rise of 100: the earlier fall, the
  // larger move, is taken.
  const Watch f = watch([](double t) { return fall_then_rise(t, 2e6); }, 1e-6, 1e-3);
  EXPECT_NEAR(f.tign, 1e-4, 1e-10);
  EXPECT_GE(f.tref, 1.01e-4 - 1e-12);
  EXPECT_LE(f.tref, 2e-4 + 1e-12);
}

// The earlier move wins only when it is the larger one: a fall of 0.5
// (slope 5000, 0.005 of the rise's) before a rise of 100 is a precursor,
// not the ignition, although its slope is more than 0.001 of the rise's.
TEST(IgnitionRule, SmallerEarlierMoveDoesNotOutweighTheLargerOne) {
  const Watch r = watch([](double t) { return fall_then_rise(t, 5000.0); }, 1e-6, 1e-3);
  EXPECT_NEAR(r.tign, 5e-4 + 0.5 / 1e6, 1e-10);
  EXPECT_GE(r.tref, 5.01e-4 - 1e-12);
}

// Hydrogen-air at 2800 K and 10 bar: the temperature dips by 3.8 K from
// 3e-8 s to 5e-8 s (slope -1.9e8 K/s), stays there, and rises by 500 K from
// 1e-7 s on at 1e10 K/s.  The dip's slope is 0.019 of the rise's and its
// change 0.0076 of the rise's, and its tangent (3e-8 s) comes first; the
// ignition is the rise: by hand 1e-7 s + 3.8 K / 1e10 K/s = 1.0038e-7 s.
double hot_hydrogen(double t) {
  const double dip = 3.8 * std::clamp((t - 3e-8) / 2e-8, 0.0, 1.0);
  const double rise = 1e10 * std::clamp(t - 1e-7, 0.0, 5e-8);
  return 2800.0 - dip + rise;
}

TEST(IgnitionRule, DipOfAFewKelvinDoesNotOutweighARiseOfHundreds) {
  for (const bool temperature : {true, false}) {
    const Watch r = watch(hot_hydrogen, 1e-9, 2e-6, temperature);
    EXPECT_NEAR(r.tign, 1.0038e-7, 1e-12) << temperature;
    EXPECT_GT(r.tref, 1e-7) << temperature;
    EXPECT_LE(r.tref, 1.5e-7 + 1e-15) << temperature;
  }
}

// A temperature that only falls (3500 K to 3300 K, fastest at 4e-7 s) has
// not ignited, although its steepest fall has a tangent at 4e-7 - 2 w; nor
// has one that falls by 200 K and rises again by 10 K short of its start, or
// one that ends 2 K above its start after a fall of 200 K.  A species with
// the same profile (a fuel) takes the tangent of its fall.
double cooling(double t) { return 3500.0 - 200.0 * (logistic(t, 4e-7, 5e-8) - logistic(0.0, 4e-7, 5e-8)); }

TEST(IgnitionRule, TemperatureThatNeverRisesAboveItsStartHasNotIgnited) {
  struct Case {
    const char* what;
    std::function<double(double)> x;
  };
  const std::vector<Case> cases = {
      {"falls", cooling},
      {"falls and recovers short of its start",
       [](double t) { return cooling(t) + 190.0 * logistic(t, 1.5e-6, 5e-8); }},
      {"ends a little above its start",
       [](double t) { return cooling(t) + 202.0 * logistic(t, 1.5e-6, 5e-8); }},
  };
  for (const auto& c : cases) {
    const Watch r = watch(c.x, 1e-9, 2.5e-6, true);
    EXPECT_EQ(r.tign, -1.0) << c.what;
    EXPECT_TRUE(qelsim::bideti.cooled) << c.what;
  }
  const Watch f = watch(cooling, 1e-9, 2.5e-6);
  EXPECT_NEAR(f.tign, 4e-7 - 2 * 5e-8, 3e-9);
}

// Lean hydrogen-air at 1800 K and 0.1 bar: the endothermic start cools the
// gas by 0.04 K within 6 us before the mixture heats up by 600 K from 50 us
// on.  The dip's steepest slope (about 1.3e4 K/s) is more than 0.001 of the
// rise's (2.3e5 K/s) and its tangent comes first (3 us), but a dip of less
// than 0.001 of the rise is no ignition: the tangent of the rise, by hand
// 5e-5 s + 0.04 K / 2.3e5 K/s, is the ignition delay.  The same for a
// species that first grows by a trace and then burns away.
double dip_then_rise(double t) {
  double x = 1800.0 - 0.04 * std::pow(std::min(t, 6e-6) / 6e-6, 2);
  if (t > 5e-5) x += 2.3e5 * (std::min(t, 5e-5 + 600.0 / 2.3e5) - 5e-5);
  return x;
}

TEST(IgnitionRule, ChangeOfLessThanAThousandthOfTheOtherDirectionDoesNotCompete) {
  const Watch r = watch(dip_then_rise, 1e-7, 5e-3);
  EXPECT_NEAR(r.tign, 5e-5 + 0.04 / 2.3e5, 1e-9);
  EXPECT_GT(r.tref, 5e-5);
  const Watch f = watch([](double t) { return 3600.0 - dip_then_rise(t); }, 1e-7, 5e-3);
  EXPECT_NEAR(f.tign, 5e-5 + 0.04 / 2.3e5, 1e-9);
  EXPECT_GT(f.tref, 5e-5);
}

// Methane-air at 2000 K and 1 bar: the endothermic start cools the gas at
// about 7e5 K/s from the first step on, a little faster for some steps
// (5 % more within 5e-8 s) and then slower, by 3.7 K in all (0.0045 of the
// rise), until the mixture heats up by 830 K around 3e-5 s (steepest
// 830/(4 w) = 1.6e8 K/s).  The cooling's slope and change are more than
// 0.001 of the rise's and its tangent comes first, but it meets the initial
// value within one step of the start: no delay.  The rise's tangent, by hand
// tc - 2 w plus the 3.7 K it starts below the initial value, is the delay.
double hot_dip(double t) {
  // Cooling rate R (1 + 0.05 (1 - e^-t/ramp)) e^-t/decay, integrated.
  const double rate = 3.7 / (1.05 * 5e-6), ramp = 5e-8, decay = 5e-6;
  const double a = 1.0 / ramp + 1.0 / decay;
  return rate * (1.05 * decay * (1.0 - std::exp(-t / decay)) - 0.05 * (1.0 - std::exp(-a * t)) / a);
}

double hot_dip_then_rise(double t) {
  const double tc = 3e-5, w = 830.0 / (4.0 * 1.6e8);
  return 2000.0 - hot_dip(t) + 830.0 * (logistic(t, tc, w) - logistic(0.0, tc, w));
}

TEST(IgnitionRule, TangentWithinOneStepOfTheStartDoesNotCompete) {
  const double dt = 1e-8;
  const Watch r = watch(hot_dip_then_rise, dt, 1e-4);
  const double w = 830.0 / (4.0 * 1.6e8);
  EXPECT_NEAR(r.tign, 3e-5 - 2.0 * w + 3.7 / 1.6e8, 2.0 * dt);
  EXPECT_NEAR(r.tref, 3e-5, dt);
  // Mirrored: a species that first grows at once by a trace and then burns.
  const Watch f = watch([](double t) { return 4000.0 - hot_dip_then_rise(t); }, dt, 1e-4);
  EXPECT_NEAR(f.tign, r.tign, 1e-12);
  // The cooling alone still gives its tangent, the only one there is.
  const Watch c = watch([](double t) { return 2000.0 - hot_dip(t); }, dt, 2e-5);
  EXPECT_GT(c.tign, 0.0);
  EXPECT_LT(c.tign, dt);
}

TEST(IgnitionRule, ConstantProfileGivesNoIgnition) {
  const Watch r = watch([](double) { return 42.0; }, 1e-5, 1e-3);
  EXPECT_EQ(r.tign, -1.0);
}

TEST(IgnitionRule, StepThatDoesNotAdvanceTheTimeIsIgnored) {
  Watch w;
  qelsim::horide(0, "T", 0.0, 1.0, 6, w.tign, w.tref);
  qelsim::horide(1, "T", 1e-5, 2.0, 6, w.tign, w.tref);
  qelsim::horide(1, "T", 1e-5, 3.0, 6, w.tign, w.tref);  // no slope from a zero step
  EXPECT_TRUE(std::isfinite(qelsim::bideti.smax));
  EXPECT_DOUBLE_EQ(qelsim::bideti.smax, 1e5);
}

class IgnitionReport : public qt::EngineTest {
 protected:
  void TearDown() override {
    if (fio::is_open(777)) fio::close(777);
    qt::EngineTest::TearDown();
  }
  // A result table with two blocks: the first data set at 900 K and 2 bar,
  // the second at 1100 K and 5 bar.
  static void result_table() {
    diviva::bsspv.sspv[0] = 0.002;
    const std::string names[2] = {"H2      ", " T (K)  "};
    const std::string titles[4] = {"  t(s)  ", "  T(K)  ", " conc.  ", " P(BAR) "};
    const double t[2] = {0.0, 1e-3}, c3[2] = {10.0, 10.0};
    const double temp1[2] = {900.0, 2000.0}, p1[2] = {2.0, 2.0}, y1[4] = {1.0, 1.0, 900.0, 2000.0};
    const double temp2[2] = {1100.0, 2200.0}, p2[2] = {5.0, 5.0}, y2[4] = {1.0, 1.0, 1100.0, 2200.0};
    qelsim::stoplo(1, 2, 2, " Concentrations (mol/m**3)  ", titles, names, t, temp1, c3, p1, y1, 28, 29);
    qelsim::stoplo(2, 2, 2, " Concentrations (mol/m**3)  ", titles, names, t, temp2, c3, p2, y2, 28, 29);
  }
  static std::string report(const std::function<double(double)>& x, double dt, double tend,
                            bool temperature = false) {
    qt::with_listing("listing.txt", [&] {
      Watch w = watch(x, dt, tend, temperature);
      qelsim::horide(2, " T (K)  ", tend, x(tend), 6, w.tign, w.tref);
    });
    return read_file("listing.txt");
  }
};

TEST_F(IgnitionReport, BoxAndIgnitionListWithTheInitialStateOfItsOwnDataSet) {
  result_table();
  // Steepest over the first step of the rise (slope 1e6), slower afterwards.
  const auto ramp = [](double t) {
    if (t <= 2e-4) return 1000.0;
    if (t <= 2.1e-4) return 1000.0 + 1e6 * (t - 2e-4);
    return 1010.0 + 5e5 * std::min(t - 2.1e-4, 1e-3);
  };
  const std::string box =
      "1\n"
      " \n"
      " \n"
      "0.-----------------------------------------------------------------------------.\n"
      "0|                                                                             |\n"
      "0|      t(ign) =  2.00E-04 (from slope of  T (K)   profile at  2.10E-04 S)     |\n"
      "0|                                                                             |\n"
      "0'-----------------------------------------------------------------------------'\n";
  // A fresh directory: fort.777 is created with its heading; no blank lines
  // follow the box.
  EXPECT_EQ(report(ramp, 1e-5, 2e-3), box);
  // The second report appends one line and closes with two blank lines.
  EXPECT_EQ(report(ramp, 1e-5, 2e-3), box + " \n \n");
  EXPECT_EQ(read_file("fort.777"),
            "  t_ign      T_null     p\n"
            "  2.00E-004  1.10E+003  5.00E+000\n"
            "  2.00E-004  1.10E+003  5.00E+000\n");
  // The result table is still open for the next data set's block.
  const std::string titles[4] = {"  t(s)  ", "  T(K)  ", " conc.  ", " P(BAR) "};
  const std::string names[2] = {"H2      ", " T (K)  "};
  const double t[1] = {0.0}, v[1] = {1.0}, y[2] = {1.0, 1.0};
  qelsim::stoplo(3, 2, 1, " Concentrations (mol/m**3)  ", titles, names, t, v, v, v, y, 28, 29);
  fio::close(29);
  const auto f29 = read_file("fort.29");
  EXPECT_EQ(f29.rfind(">DATA"), f29.find(">DATA    1"));
  std::size_t blocks = 0;
  for (std::size_t p = f29.find(">DATA"); p != std::string::npos; p = f29.find(">DATA", p + 1)) ++blocks;
  EXPECT_EQ(blocks, 3u);
}

TEST_F(IgnitionReport, SteepestSlopeAtTheEndAsksForALongerRun) {
  result_table();
  const auto late = [](double t) { return 1000.0 + (t > 0.95e-3 ? 1e6 * (t - 0.95e-3) : 0.0); };
  EXPECT_EQ(report(late, 1e-5, 1e-3),
            "1\n \n \n0     T (K)   profile not good for t(ign) determination  ==> increase t(end)\n \n \n");
  EXPECT_FALSE(std::filesystem::exists("fort.777"));
}

TEST_F(IgnitionReport, SteepestSlopeAtTheSecondStepAsksForAShorterRun) {
  result_table();
  // Slope 1e5 over the first step, 1e7 over the second, flat afterwards:
  // t(ign) = 2e-5 - 101/1e7 > 0 and the slope was taken at 2 * t(first).
  const auto early = [](double t) { return t < 0.5e-5 ? 0.0 : (t < 1.5e-5 ? 1.0 : 101.0); };
  EXPECT_EQ(report(early, 1e-5, 1e-3),
            "1\n \n \n0     T (K)   profile not good for t(ign) determination  ==> decrease t(end)\n \n \n");
  EXPECT_FALSE(std::filesystem::exists("fort.777"));
}

// The cooling of hot methane-air alone (a run that ends before the mixture
// heats up): its steepest slope comes after some steps, but its tangent
// meets the initial value within one step of the start.  That is no delay:
// no box and no line in the ignition-delay list.
TEST_F(IgnitionReport, TangentWithinOneStepOfTheStartAsksForAShorterRun) {
  result_table();
  EXPECT_EQ(report([](double t) { return 2000.0 - hot_dip(t); }, 1e-8, 1e-5),
            "1\n \n \n0     T (K)   profile not good for t(ign) determination  ==> decrease t(end)\n \n \n");
  EXPECT_FALSE(std::filesystem::exists("fort.777"));
}

TEST_F(IgnitionReport, IgnitionListThatCannotBeWrittenEndsTheRun) {
  result_table();
  std::filesystem::create_directory("fort.777");
  const auto ramp = [](double t) { return t < 2e-4 ? 1000.0 : 1000.0 + 1e6 * std::min(t - 2e-4, 1e-3) / (1.0 + t); };
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { report(ramp, 1e-5, 2e-3); }),
              ::testing::ExitedWithCode(1), "TRAOUT, L 1180:ERROR IN OPEN FORT\\.777\\.");
  const auto out = read_file("listing.txt");
  EXPECT_NE(out.find(std::string(40, '*') + "\nTRAOUT, L 1180:ERROR IN OPEN FORT.777.\n"), std::string::npos);
}

// A profile that changes by no more than the integrator's tolerance (ATOL +
// RTOL times its size: 1e-10 + 1e-3 x 1000 K, about 1 K) carries no
// ignition: the ramp of the box above scaled down to a rise of 5e-4 K asks
// for a longer run and adds nothing to fort.777; at full size under the
// same tolerances it gives the box (2.00E-04 s, the tangent by hand).
TEST_F(IgnitionReport, RiseWithinTheToleranceIsNoIgnition) {
  result_table();
  const qelsim::Btime saved = qelsim::btime;
  qelsim::btime.atol = 1e-10;
  qelsim::btime.rtol = 1e-3;
  const auto ramp = [](double t) {
    if (t <= 2e-4) return 0.0;
    if (t <= 2.1e-4) return 1e6 * (t - 2e-4);
    return 10.0 + 5e5 * std::min(t - 2.1e-4, 1e-3);
  };
  EXPECT_EQ(report([&](double t) { return 1000.0 + 1e-6 * ramp(t); }, 1e-5, 2e-3),
            "1\n \n \n0     T (K)   profile not good for t(ign) determination  ==> increase t(end)\n \n \n");
  EXPECT_FALSE(std::filesystem::exists("fort.777"));
  EXPECT_NE(report([&](double t) { return 1000.0 + ramp(t); }, 1e-5, 2e-3)
                .find("|      t(ign) =  2.00E-04 (from slope of  T (K)   profile at  2.10E-04 S)     |"),
            std::string::npos);
  qelsim::btime = saved;
}

// A temperature that only fell is reported like a run that did not ignite
// by its end time: no box and no line in the ignition-delay list (the fall
// of 3500 K to 3300 K gave a box with 3.8E-07 s).  The rise of the dip
// example is reported with its box.
TEST_F(IgnitionReport, TemperatureThatOnlyFellIsNoIgnition) {
  result_table();
  EXPECT_EQ(report(cooling, 1e-9, 2.5e-6, true),
            "1\n \n \n0     T (K)   profile not good for t(ign) determination  ==> increase t(end)\n \n \n");
  EXPECT_FALSE(std::filesystem::exists("fort.777"));
  EXPECT_NE(report(hot_hydrogen, 1e-9, 2e-6, true)
                .find("|      t(ign) =  1.00E-07 (from slope of  T (K)   profile at "),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("fort.777"));
}

TEST_F(IgnitionReport, NoIgnitionPrintsNothing) {
  EXPECT_EQ(report([](double) { return 5.0; }, 1e-5, 1e-3), "");
}

// The hydrogen-air example with the temperature watched: DASSL and LIMEX
// agree on the ignition delay within 1 %.
class IgnitionRun : public qt::EngineTest {};

double run_ignition(int extrap) {
  qelkin::testing::write_file(
      "fort.3", qt::header_with({{17, 1}, {18, 99}, {20, extrap}}) +
                    qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{1000.0, 0.0}}, qt::h2_air(), 0.0, 1e-3, 100.0));
  std::filesystem::remove("fort.777");
  EXPECT_EQ(qt::run_engine(), 0);
  qt::reset_units();
  const auto lines = qt::lines_of(read_file("fort.777"));
  EXPECT_EQ(lines.size(), 2u);
  if (lines.size() != 2u) return -1.0;
  EXPECT_EQ(lines[1].substr(11), "  1.00E+003  1.01E+000");
  // The listed value has three digits; the watch keeps the full one.
  EXPECT_NEAR(std::stod(lines[1].substr(0, 11)), qelsim::bideti.tpos, 0.006 * qelsim::bideti.tpos);
  return qelsim::bideti.tpos;
}

TEST_F(IgnitionRun, DasslAndLimexAgreeOnTheExample) {
  const double tdassl = run_ignition(0);
  const double tlimex = run_ignition(1);
  EXPECT_GT(tdassl, 1e-4);
  EXPECT_LT(tdassl, 6e-4);
  EXPECT_NEAR(tlimex, tdassl, 0.01 * tdassl);
  const auto listing = read_file("listing.txt");
  EXPECT_NE(listing.find("t(ign) ="), std::string::npos);
}

// Output that begins later than the start (TSTA = 5e-4 s, after the
// ignition at 0.3 ms): the result table's first row is the burnt gas at
// about 2600 K, but the ignition list names the data set by its initial
// state, 1000 K and 1.013 bar as written in the data set.
TEST_F(IgnitionRun, LaterFirstOutputKeepsTheInitialStateInTheIgnitionList) {
  qelkin::testing::write_file(
      "fort.3", qt::header_with({{17, 1}, {18, 99}}) +
                    qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{1000.0, 0.0}}, qt::h2_air(), 5e-4, 1e-3, 10.0));
  std::filesystem::remove("fort.777");
  EXPECT_EQ(qt::run_engine(), 0);
  qt::reset_units();
  const auto table = qt::lines_of(read_file("fort.29"));
  ASSERT_GT(table.size(), 3u);
  EXPECT_GT(std::stod(table[3].substr(19, 17)), 2000.0) << table[3];
  const auto lines = qt::lines_of(read_file("fort.777"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(11), "  1.00E+003  1.01E+000");
}

// LIMEX at a relative tolerance of 1e-14 gives up (step limit) long
// before the mixture ignites.  The profile up to there has its steepest
// rise in the first nanoseconds: the failed data set must report no
// ignition delay, neither in the listing nor in fort.777.
TEST_F(IgnitionRun, FailedDataSetReportsNoIgnitionDelay) {
  qelkin::testing::write_file(
      "fort.3", qt::header_with({{17, 1}, {18, 99}, {20, 1}}) +
                    qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{1000.0, 0.0}}, qt::h2_air(), 0.0, 1e-3, 100.0,
                                 1e-20, 1e-14));
  std::filesystem::remove("fort.777");
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - INTEGRATION FAILED IN DATA SET NO\\.   1");
  const auto listing = read_file("listing.txt");
  EXPECT_NE(listing.find("MORE THAN NSTMAX"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("t(ign) ="), std::string::npos) << listing;
  EXPECT_FALSE(std::filesystem::exists("fort.777"));
}

}  // namespace
