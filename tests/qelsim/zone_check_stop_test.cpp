// The answer check of a zone or engine data set when its runs at tighter
// tolerances stop short of the end.  The runs of the check are stood in for
// by one that stops at a time and for a reason the test gives, so that each
// way of stopping is met at once: the listing must say that the check was
// not made, with the RTOL, integrator, time and reason of its last run and
// the RTOL of the data set's own run, and give no verdict.  A data set whose
// tighter runs fail shows the same through the built programs, against the
// same data set run by itself at the check's tolerances.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim/timeloop/zonecheck.h"
#include "qelsim_support.h"
#include "support/capture.h"
#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelsim::ZoneAnswer;
using qelsim::ZoneCheckRun;

// How one run of the check ends: reached the end, or stopped at `at` with
// `code`, or after the most steps it may take.
struct Ending {
  bool reached = false;
  double at = 0.0;
  int code = 0;
  bool over_budget = false;
  bool over_cost = false;  // after the most evaluations of the equations it may make
};

struct Outcome {
  std::string listing;
  std::vector<ZoneCheckRun> runs;  // as the check asked for them
};

// The check of a data set from 0 to 1 ms at RTOL 1e-4 and ATOL 1e-10, run
// by INTEGRATOR in STEPS steps and 1000 evaluations of its equations, whose runs of the check end as ENDINGS says,
// one after the other.
Outcome check(int integrator, const std::vector<Ending>& endings, long long steps = 150) {
  qelsim::Btime b;
  b.tbeg = 0.0;
  b.tend = 1.0e-3;
  b.nt = 10.0;
  b.atol = 1.0e-10;
  b.rtol = 1.0e-4;
  b.atols = 1.0e-9;
  b.rtols = 1.0e-6;
  double cint[qelsim::Btime::kCintWords] = {};
  b.pack(cint);
  ZoneAnswer mine;
  mine.ignition = 4.0e-4;
  mine.peak_t = 2500.0;
  mine.peak_p = 5.0e6;
  mine.end_t = 2400.0;
  mine.end_p = 4.9e6;
  mine.steps = steps;
  mine.evaluations = 1000;
  Outcome o;
  qt::with_listing("check.txt", [&] {
    qelsim::check_zone_answer(cint, integrator, 1, 0.0, mine,
                              [&](const ZoneCheckRun& run, double& time, ZoneAnswer& tight) {
                                const std::size_t k = o.runs.size();
                                o.runs.push_back(run);
                                if (k >= endings.size()) {
                                  ADD_FAILURE() << "run " << k + 1 << " of the check not expected";
                                  return false;
                                }
                                const Ending& e = endings[k];
                                if (e.reached) {
                                  tight = mine;
                                  time = 1.0e-3;
                                  return true;
                                }
                                time = e.at;
                                tight.code = e.code;
                                tight.over_budget = e.over_budget;
                                tight.over_cost = e.over_cost;
                                tight.evaluations = e.over_cost ? run.most_evaluations + 1 : 10;
                                tight.steps = e.over_budget ? run.most_steps : 10;
                                return false;
                              });
  });
  o.listing = read_file("check.txt");
  return o;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// No verdict of a check that was made.
void expect_no_verdict(const std::string& listing) {
  EXPECT_FALSE(has(listing, "ANSWER CHECK - THE DATA SET RUN AGAIN")) << listing;
  EXPECT_FALSE(has(listing, "AGREES WITH IT WITHIN THE BOUNDS")) << listing;
  EXPECT_FALSE(has(listing, "IS NOT CONVERGED")) << listing;
  EXPECT_FALSE(has(listing, "TIGHTER RUN")) << listing;
}

void expect_run(const ZoneCheckRun& run, int integrator, double rtol, double atol) {
  EXPECT_EQ(run.integrator, integrator);
  EXPECT_DOUBLE_EQ(run.rtol, rtol);
  EXPECT_DOUBLE_EQ(run.atol, atol);
  EXPECT_EQ(run.most_steps, 3000);  // 20 times the run's 150 steps
}

class ZoneAnswerCheckStops : public qt::EngineTest {};

// DASSL gives up at RTOL/100 and again at RTOL/10: the listing names the
// second run, its RTOL, the time it reached and DASSL's code.
TEST_F(ZoneAnswerCheckStops, DasslGivesUpTwice) {
  const Outcome o = check(qelsim::kDassl, {{.at = 2.0e-4, .code = -7}, {.at = 3.25e-4, .code = -6}});
  ASSERT_EQ(o.runs.size(), 2u);
  expect_run(o.runs[0], qelsim::kDassl, 1.0e-6, 1.0e-12);
  expect_run(o.runs[1], qelsim::kDassl, 1.0e-5, 1.0e-11);
  EXPECT_EQ(o.listing,
            "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-05 STOPPED AT T = 3.25000E-04 S"
            " (THE INTEGRATOR GAVE UP, CODE  -6)\n"
            "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n");
  expect_no_verdict(o.listing);
}

// Both runs take the most steps the check allows: the reason names them.
TEST_F(ZoneAnswerCheckStops, MoreStepsThanTheCheckAllows) {
  const Outcome o = check(qelsim::kDassl, {{.at = 1.5e-4, .over_budget = true}, {.at = 6.5e-4, .over_budget = true}});
  ASSERT_EQ(o.runs.size(), 2u);
  EXPECT_EQ(o.listing,
            "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-05 STOPPED AT T = 6.50000E-04 S"
            " (MORE THAN    3000 STEPS, 20 TIMES THOSE OF THIS RUN)\n"
            "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n");
  expect_no_verdict(o.listing);
}

// A run of 60 steps: the check's runs stop at 2000, the least limit, not
// at 20 times 60, and the reason says so.
TEST_F(ZoneAnswerCheckStops, MoreStepsThanTheLeastLimit) {
  const Outcome o =
      check(qelsim::kDassl, {{.at = 1.5e-4, .over_budget = true}, {.at = 6.5e-4, .over_budget = true}}, 60);
  ASSERT_EQ(o.runs.size(), 2u);
  EXPECT_EQ(o.runs[1].most_steps, 2000);
  EXPECT_EQ(o.listing,
            "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-05 STOPPED AT T = 6.50000E-04 S"
            " (MORE THAN    2000 STEPS, THE LEAST LIMIT OF THE CHECK; THIS RUN TOOK      60)\n"
            "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n");
  expect_no_verdict(o.listing);
}

// The state of the check's run comes out not finite (the loop's code -98):
// that is the reason, not an integrator that gave up.  So for the time
// that stalls (-99) and the steps that crawl (-94).
TEST_F(ZoneAnswerCheckStops, TheLoopStopsTheRunForItsOwnReasons) {
  struct Case {
    int code;
    const char* why;
  };
  for (const Case& c : {Case{qelsim::kNonFinite, "THE STATE CAME OUT NOT FINITE"},
                        Case{qelsim::kStalled, "THE TIME STALLED, CODE -99"},
                        Case{qelsim::kCrawling, "THE STEPS CRAWLED, CODE -94"}}) {
    SCOPED_TRACE(c.why);
    const Outcome o = check(qelsim::kDassl, {{.at = 1.0e-4, .code = -6}, {.at = 2.5e-4, .code = c.code}});
    EXPECT_EQ(o.listing,
              "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-05 STOPPED AT T = 2.50000E-04 S"
              " (" + std::string(c.why) + ")\n"
              "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n");
  }
}

// A LIMEX run: DASSL gives up at RTOL/100 and RTOL/10, and LIMEX, the run's
// own integrator, stops at RTOL/10 too: the listing names no other
// integrator, and LIMEX's code.
TEST_F(ZoneAnswerCheckStops, LimexStopsAfterDassl) {
  const Outcome o = check(qelsim::kLimex,
                          {{.at = 1.0e-4, .code = -6}, {.at = 1.2e-4, .code = -7}, {.at = 5.0e-4, .code = -2}});
  ASSERT_EQ(o.runs.size(), 3u);
  expect_run(o.runs[0], qelsim::kDassl, 1.0e-6, 1.0e-12);
  expect_run(o.runs[1], qelsim::kDassl, 1.0e-5, 1.0e-11);
  expect_run(o.runs[2], qelsim::kLimex, 1.0e-5, 1.0e-11);
  EXPECT_EQ(o.listing,
            "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-05 STOPPED AT T = 5.00000E-04 S"
            " (THE INTEGRATOR GAVE UP, CODE  -2)\n"
            "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n");
  expect_no_verdict(o.listing);
}

// A LIMEX run whose check by DASSL at RTOL/10 takes the most steps it may:
// LIMEX, which takes more steps than DASSL, is not tried, and the listing
// names DASSL.
TEST_F(ZoneAnswerCheckStops, DasslOverItsStepsOnALimexRun) {
  const Outcome o = check(qelsim::kLimex, {{.at = 1.0e-4, .code = -6}, {.at = 7.5e-4, .over_budget = true}});
  ASSERT_EQ(o.runs.size(), 2u);
  EXPECT_EQ(o.listing,
            "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN WITH DASSL AT RTOL 1.00E-05 STOPPED AT T ="
            " 7.50000E-04 S (MORE THAN    3000 STEPS, 20 TIMES THOSE OF THIS RUN)\n"
            "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n");
  expect_no_verdict(o.listing);
}

// A first run that stops and a second that reaches the end: the check is
// made at RTOL/10, and nothing says it was not.
TEST_F(ZoneAnswerCheckStops, ASecondRunThatReachesTheEndMakesTheCheck) {
  const Outcome o = check(qelsim::kDassl, {{.at = 2.0e-4, .code = -6}, {.reached = true}});
  ASSERT_EQ(o.runs.size(), 2u);
  EXPECT_FALSE(has(o.listing, "NOT MADE")) << o.listing;
  EXPECT_FALSE(has(o.listing, "NOT CHECKED")) << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-05, ATOL 1.00E-11:\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THIS RUN (RTOL 1.00E-04) AGREES WITH IT WITHIN THE BOUNDS\n"))
      << o.listing;
}

// The check's runs may evaluate the equations 20 times as often as the run
// (1000 evaluations here): the second run at RTOL/100 stops there, and the
// check is not made at RTOL/10 (it would cost more still); the listing says
// so and what to do instead.
TEST_F(ZoneAnswerCheckStops, TheSecondRunStopsAtTheCostOfTheCheck) {
  const Outcome o = check(qelsim::kDassl, {{.at = 4.0e-4, .over_cost = true}});
  ASSERT_EQ(o.runs.size(), 1u);
  EXPECT_EQ(o.runs[0].most_evaluations, 20000);
  EXPECT_EQ(o.listing,
            "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-06 STOPPED AT T = 4.00000E-04 S"
            " (MORE THAN    20000 EVALUATIONS OF THE EQUATIONS, 20 TIMES THIS RUN)\n"
            "        THE RESULTS OF THIS RUN (RTOL 1.00E-04) ARE NOT CHECKED\n"
            "        JUDGE IT WITH A WHOLE RUN OF YOUR OWN AT RTOL 1.00E-06 AND ATOL 1.00E-12\n");
  expect_no_verdict(o.listing);
}

// The second run agrees with the run, and the third, at RTOL/10000, stops
// at what the second left of the check's cost (20 times the run's 1000
// evaluations, less the second's 1000): the second run alone does not show
// the run within the bounds (near a limit it may be as far off as the run
// while agreeing with it), and the listing warns, naming the stop and the
// whole run that judges the run, and says nowhere that the run agrees.
TEST_F(ZoneAnswerCheckStops, TheThirdRunStopsAtTheCostOfTheCheck) {
  const Outcome o = check(qelsim::kDassl, {{.reached = true}, {.at = 6.0e-4, .over_cost = true}});
  ASSERT_EQ(o.runs.size(), 2u);
  EXPECT_EQ(o.runs[0].most_evaluations, 20000);
  EXPECT_EQ(o.runs[1].most_evaluations, 19000);
  EXPECT_DOUBLE_EQ(o.runs[1].rtol, 1.0e-8);
  EXPECT_TRUE(has(o.listing, "        A THIRD RUN AT RTOL 1.00E-08 STOPPED AT T = 6.00000E-04 S\n"
                             "        (MORE THAN    20000 EVALUATIONS OF THE EQUATIONS, 20 TIMES THIS RUN):\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "      WARNING - ANSWER CHECK: THIS RUN (RTOL 1.00E-04) IS NOT SHOWN TO LIE WITHIN THE BOUNDS: "
                             "THE CHECK STOPPED AT ITS COST\n"
                             "        BEFORE ITS THIRD RUN; JUDGE IT WITH A WHOLE RUN OF YOUR OWN AT RTOL 1.00E-08 AND ATOL "
                             "1.00E-14\n"))
      << o.listing;
  EXPECT_FALSE(has(o.listing, "AGREES WITH IT WITHIN THE BOUNDS")) << o.listing;
}

// ---- Through the built programs ---------------------------------------------------

// The two-zone example to 20 us with A of H + O2 = O + OH written 2.650E+38
// in place of 2.650E+16, far beyond any real rate: at RTOL 1e-3 and ATOL
// 1e-10 it runs to the end, but at the tolerances of its check (RTOL 1e-5,
// ATOL 1e-12, then RTOL 1e-4, ATOL 1e-11) DASSL's corrector fails near
// 5 us.  The check must report the second of those runs where and as the
// data set run by itself at its tolerances fails, and the program, whose
// data set ran, ends as a success.
TEST(ZoneAnswerCheckStopsInARun, TheListingNamesWhereAndWhyTheTighterRunFailed) {
  namespace fs = std::filesystem;
  if (!fs::exists(qelkin::testing::binary_dir() + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const fs::path example = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air-multizone";
  auto run = [&](const char* rtol, const char* atol) {
    qelkin::testing::WorkDir wd;
    fs::copy_file(example / "fort.9", "fort.9");
    std::string mech = read_file(example / "fort.4");
    const std::string a = "2.650E+16";
    const std::size_t at = mech.find(a);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) mech.replace(at, a.size(), "2.650E+38");
    qelkin::testing::write_file("fort.4", mech);
    using qelkin::testing::item_line;
    qelkin::testing::write_file(
        "fort.2", qelkin::testing::edited_configuration(
                      read_file(example / "fort.2"), "",
                      {item_line("TEND", "2.0E-5"), item_line("RTOL", rtol), item_line("ATOL", atol)}));
    qelkin::testing::ProgramsRun r;
    r.pre = qelkin::testing::run_program("qelpre/qelpre", "pre.txt");
    r.sim = r.pre == 0 ? qelkin::testing::run_program("qelsim/qelsim", "sim.txt") : -1;
    r.listing = read_file(r.pre == 0 ? "sim.txt" : "pre.txt");
    return r;
  };
  // The data set at the check's tolerances, by itself: where and why it fails.
  const qelkin::testing::ProgramsRun alone = run("1.0E-4", "1.0E-11");
  ASSERT_EQ(alone.pre, 0) << alone.listing;
  std::smatch failure;
  ASSERT_TRUE(std::regex_search(alone.listing, failure,
                                std::regex("ERROR - MULTI-ZONE INTEGRATION FAILED AT T = ([0-9.E+-]+) S \\(CODE +(-?[0-9]+)\\)")))
      << "the case no longer fails at the check's tolerances\n"
      << alone.listing;
  EXPECT_NE(alone.sim, 0);
  char code[8];
  std::snprintf(code, sizeof code, "%4d", std::stoi(failure[2]));

  const qelkin::testing::ProgramsRun o = run("1.0E-3", "1.0E-10");
  ASSERT_EQ(o.pre, 0) << o.listing;
  EXPECT_EQ(o.sim, 0) << o.listing;
  EXPECT_TRUE(has(o.listing, qelkin::testing::kSuccessBanner)) << o.listing;
  EXPECT_FALSE(has(o.listing, "INTEGRATION FAILED")) << o.listing;
  EXPECT_TRUE(has(o.listing, "      WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN AT RTOL 1.00E-04 STOPPED AT T = " +
                                 failure[1].str() + " S (THE INTEGRATOR GAVE UP, CODE" + code + ")\n" +
                                 "        THE RESULTS OF THIS RUN (RTOL 1.00E-03) ARE NOT CHECKED\n"))
      << failure[0] << "\n"
      << o.listing;
  expect_no_verdict(o.listing);
}

}  // namespace
