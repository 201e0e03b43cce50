// Output rule of the single-zone time loop: output times TBEG + k*DT, every
// |NT|-th step for a negative NT, the start time, and a missing problem file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qelsim/program.h"
#include "qelsim/stats.h"
#include "qelsim/timeloop/timeloop.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;

std::vector<double> output_times() {
  std::vector<double> t;
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.29"));
  for (std::size_t i = 3; i < l.size() && l[i].rfind("<", 0) != 0; ++i) t.push_back(std::stod(l[i].substr(0, 19)));
  return t;
}

class TimeLoop : public qt::EngineTest {
 protected:
  void run(double tbeg, double tend, double nt, int extrap = 0) {
    qelkin::testing::write_file(
        "fort.3", qt::header_with({{20, extrap}, {40, 1}}) +
                      qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{1000.0, 0}}, qt::h2_air(), tbeg, tend, nt, 1e-12,
                                   1e-6));
    qelsim::run_stats = {};
    ASSERT_EQ(qt::run_engine(), 0);
  }
};

TEST_F(TimeLoop, OneOutputPerIntervalFromTheStart) {
  run(0.0, 1e-3, 10);
  const auto t = output_times();
  ASSERT_GE(t.size(), 3u);
  ASSERT_LE(t.size(), 11u);
  EXPECT_EQ(t.front(), 0.0);
  EXPECT_NEAR(t.back(), 1e-3, 1e-9);
  const double dt = 1e-4;
  // Never before its output time, and never two in one interval.
  for (std::size_t j = 1; j + 1 < t.size(); ++j) {
    const auto k = static_cast<long>(std::floor(t[j] / dt * (1 + 1e-12)));
    const auto kprev = static_cast<long>(std::floor(t[j - 1] / dt * (1 + 1e-12)));
    EXPECT_GE(k, 1) << t[j];
    EXPECT_GT(k, kprev) << t[j];
  }
}

TEST_F(TimeLoop, NegativeCountOutputsEveryNthStep) {
  run(0.0, 2e-4, -5);
  const auto t = output_times();
  const long long steps = qelsim::run_stats.steps;
  ASSERT_GT(steps, 10);
  const std::size_t expect = 1 + static_cast<std::size_t>(steps / 5) + (steps % 5 != 0 ? 1 : 0);
  EXPECT_EQ(t.size(), expect) << steps << " steps";
}

TEST_F(TimeLoop, LaterStartHasNoInitialPoint) {
  run(5e-4, 1e-3, 5);
  const auto t = output_times();
  ASSERT_GE(t.size(), 2u);
  EXPECT_GE(t.front(), 5e-4 * (1 - 1e-6));
}

// An end time at the start time leaves nothing to integrate: the data set
// is refused with its message and the abnormal end, where the run used to
// end with the success banner and no result table.
TEST_F(TimeLoop, EndTimeAtTheStartIsRefused) {
  qelkin::testing::write_file(
      "fort.3", qt::header_with({{40, 1}}) +
                    qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{1000.0, 0}}, qt::h2_air(), 0.0, 0.0, 10, 1e-12, 1e-6));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "END TIME TE = 0\\.0000E\\+00 S EQUAL TO THE START TIME TB");
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
}

TEST_F(TimeLoop, MissingProblemFile) {
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - PROBLEM FILE fort\\.3 CANNOT BE OPENED");
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("ERROR - PROBLEM FILE fort.3 CANNOT BE OPENED"), std::string::npos);
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
}

}  // namespace

namespace {

// Steps h(t) from t = 0 towards the next output at target; the number of the
// step at which the interval gives up (0: it reached the target) and the
// listing.
struct Crawl {
  long long failed_at = 0;
  std::string listing;
};
Crawl crawl(double target, const std::function<double(double)>& h) {
  Crawl c;
  c.listing = qelkin::testing::capture([&] {
    qelsim::IntervalSteps interval(0.0);
    double t = 0.0;
    for (long long k = 1; t < target; ++k) {
      t += h(t);
      if (!interval.step(t, target)) {
        c.failed_at = k;
        return;
      }
    }
  });
  return c;
}

TEST(IntervalSteps, EndsACrawlButNotASlowSteadyIntegration) {
  struct Case {
    const char* what;
    std::function<double(double)> h;
    long long failed_at;
    const char* count;
  };
  const Case cases[] = {
      // 1e-16 s steps towards an output 1e-5 s away: 1e11 steps.
      {"crawl", [](double) { return 1e-16; }, 100001, "  100000 INTEGRATION STEPS"},
      // 1e-12 s: 1e7 steps, 9.9e6 of them still to go after 1e5.
      {"steady but far too slow", [](double) { return 1e-12; }, 100001, "  100000 INTEGRATION STEPS"},
      // 2e-11 s: 5e5 steps in all (a sensitivity run at ATOL 1e-14).
      {"slow and steady", [](double) { return 2e-11; }, 0, ""},
      // Steps shrinking with the distance left: always 9e5 steps to go at the
      // current step, never arriving; ends at the overall limit.
      {"never arriving", [](double t) { return (1e-5 - t) / 9e5; }, 2000001, " 2000000 INTEGRATION STEPS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Crawl r = crawl(1e-5, c.h);
    EXPECT_EQ(r.failed_at, c.failed_at);
    if (c.failed_at > 0) {
      EXPECT_NE(r.listing.find(std::string("ERROR - MORE THAN") + c.count + " IN ONE OUTPUT INTERVAL: T ="),
                std::string::npos)
          << r.listing;
    } else {
      EXPECT_EQ(r.listing, "");
    }
  }
}

// With a row at every step (NT -1) every step is an output and the interval
// never holds more than one step: the data set is checked towards the end
// time (the target of every step with NT < 0) all the same, and the message
// says what to change.  Before, such a crawl ran on without bound.
TEST(IntervalSteps, EndsACrawlWithAnOutputAtEveryStep) {
  struct Case {
    const char* what;
    std::function<double(double)> h;
    bool sensitivities;
    long long failed_at;
    const char* count;
    const char* cause;
    const char* remedy;
  };
  const Case cases[] = {
      {"crawl with sensitivities", [](double) { return 1e-16; }, true, 100001, "  100000",
       "THE STEPS CRAWL: AT THAT MEAN STEP THE REST NEEDS MORE THAN",
       "WRITE RTOS = 1.0E-07 AND ATOS = 1.0E-09 IN THE CONDITIONS BLOCK"},
      {"crawl", [](double) { return 1e-16; }, false, 100001, "  100000",
       "THE STEPS CRAWL: AT THAT MEAN STEP THE REST NEEDS MORE THAN", "LOOSEN ATOL (OR RTOL)"},
      {"slow and steady", [](double) { return 2e-11; }, true, 0, "", "", ""},
      {"never arriving", [](double t) { return (1e-5 - t) / 9e5; }, false, 10000001, "10000000",
       "AT MOST 10000000 STEPS ARE TAKEN IN ONE DATA SET", "LOOSEN ATOL (OR RTOL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long long failed_at = 0;
    const std::string listing = qelkin::testing::capture([&] {
      qelsim::IntervalSteps interval(0.0, c.sensitivities, 1.0e-10, 1.0e-12);
      double t = 0.0;
      for (long long k = 1; t < 1e-5; ++k) {
        t += c.h(t);
        if (!interval.step(t, 1e-5)) {
          failed_at = k;
          return;
        }
        interval.output(t);
      }
    });
    EXPECT_EQ(failed_at, c.failed_at);
    if (c.failed_at > 0) {
      EXPECT_NE(listing.find(std::string("ERROR - MORE THAN ") + c.count + " INTEGRATION STEPS IN THE DATA SET: T ="),
                std::string::npos)
          << listing;
      EXPECT_NE(listing.find("S OVER THE LAST 100000 STEPS,"), std::string::npos) << listing;
      EXPECT_NE(listing.find(c.cause), std::string::npos) << listing;
      EXPECT_NE(listing.find(c.remedy), std::string::npos) << listing;
      // The other cause, which looser tolerances do not mend.
      EXPECT_NE(listing.find("IF LOOSER TOLERANCES CRAWL TOO, A RATE OF THE MECHANISM IS FAR OUT OF RANGE: COMPARE A, "
                             "B AND E WITH THEIR SOURCE, ABOVE ALL THE EXPONENTS"),
                std::string::npos)
          << listing;
    } else {
      EXPECT_EQ(listing, "");
    }
  }
}

// The read-back at the end of a single-zone data set holds the points the
// real work space has room for, so that the loop can stop before it.
TEST(OutputPoints, MostPointsFitTheReadBack) {
  for (int neq : {2, 10, 54, 800}) {
    const long long n = qelsim::most_output_points(neq);
    auto words = [neq](long long points) { return 2LL * neq + 4 + (4LL + 2LL * neq) * points; };
    EXPECT_LE(words(n), qelsim::mxlrw) << neq;
    EXPECT_GT(words(n + 1), qelsim::mxlrw) << neq;
  }
}

// The absolute tolerance of the concentrations for a table of initial
// pressures, ATOL given 1e-10 mol/m^3: below 1 atm it goes down with the
// power of ten nearest to the pressure in atm (0.2 atm: log10 = -0.71, so
// 0.1; 0.49 atm: -0.31, so 1), at and above 1 atm it is ATOL as given, and
// the listing line says which.
TEST_F(TimeLoop, AtolIsScaledDownBelowOneAtmosphereOnlyAndNeverLoosened) {
  struct Case {
    double p0;           // Pa
    double atol;         // mol/m^3
    const char* factor;  // as listed; null: ATOL as given
  };
  const Case cases[] = {
      {101.325, 1e-13, "1.0E-03"}, {1.0e4, 1e-11, "1.0E-01"}, {2.0e4, 1e-11, "1.0E-01"},
      {5.0e4, 1e-10, "1.0E+00"},   {101325.0, 1e-10, "1.0E+00"}, {3.2e5, 1e-10, "1.0E+00"},
      // 3.26 atm, 20 bar, 40 bar, 1000 bar: nearest decades 10, 10, 100, 1000.
      {3.3e5, 1e-10, nullptr},     {2.0e6, 1e-10, nullptr},   {4.0e6, 1e-10, nullptr},
      {1.0e8, 1e-10, nullptr},
  };
  const double saved = qelsim::binit.p0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p0);
    qelsim::binit.p0 = c.p0;
    double atol = 0.0;
    qt::with_listing("tol.txt", [&] { atol = qelsim::concentration_atol(1e-10, 1e-3, 6); });
    EXPECT_DOUBLE_EQ(atol, c.atol);
    char value[16];
    std::snprintf(value, sizeof value, "%.3E", c.atol);
    const std::string why = c.factor == nullptr
                                ? std::string("(ATOL AS GIVEN, SCALED DOWN BELOW 1 ATM ONLY)")
                                : std::string("(ATOL X ") + c.factor + ", THE DECADE OF THE INITIAL PRESSURE IN ATM)";
    const std::string head = "      TOLERANCES: RTOL 1.000E-03 ON EVERY COMPONENT, ATOL ";
    EXPECT_EQ(qelkin::testing::read_file("tol.txt"), head + value + " MOL/M**3 ON THE CONCENTRATIONS " + why + "\n");
  }
  qelsim::binit.p0 = saved;
}

}  // namespace
