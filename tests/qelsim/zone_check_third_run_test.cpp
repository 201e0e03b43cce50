// The answer check of a zone data set when its own run at RTOL/100 may be
// off by much of a bound: where that run and the data set's run differ by
// more than a quarter of a bound, the check runs the data set a third time
// at RTOL/10000 and judges the run against that one; and where one run
// ignites and the run it is judged against does not, the listing says that
// the two disagree on whether the zone ignites, not that the run is off.
// The check's runs are stood in for by answers the test gives (a data set
// from 0 to 1 ms at RTOL 1e-4 and ATOL 1e-4, without the engine: an
// ignition is judged as a time, within 2 % of it, the peaks and end values
// within 2 %).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim/timeloop/zonecheck.h"
#include "qelsim_support.h"
#include "support/workdir.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelsim::ZoneAnswer;
using qelsim::ZoneCheckRun;

// An answer that ignites at `ignition` s (NAN: never) with its peak
// pressure at `peak_p` bar, the other values those of every answer here.
ZoneAnswer answer(double ignition, double peak_p) {
  ZoneAnswer a;
  a.ignition = ignition;
  a.peak_t = 2500.0;
  a.peak_p = 1e5 * peak_p;
  a.end_t = 2400.0;
  a.end_p = 4.9e6;
  a.steps = 150;
  return a;
}

// How one run of the check ends: with an answer, or stopped at `at`.
struct Ending {
  bool reached = true;
  ZoneAnswer answer;
  double at = 0.0;
};

struct Outcome {
  std::string listing;
  std::vector<ZoneCheckRun> runs;
};

// The check of MINE, a DASSL run at RTOL and ATOL, whose runs of the check
// end as ENDINGS says, one after the other.
Outcome check(const ZoneAnswer& mine, const std::vector<Ending>& endings, double rtol = 1.0e-4,
              double atol = 1.0e-4) {
  qelsim::Btime b;
  b.tbeg = 0.0;
  b.tend = 1.0e-3;
  b.nt = 10.0;
  b.atol = atol;
  b.rtol = rtol;
  b.atols = 1.0e-9;
  b.rtols = 1.0e-6;
  double cint[qelsim::Btime::kCintWords] = {};
  b.pack(cint);
  Outcome o;
  qt::with_listing("check.txt", [&] {
    qelsim::check_zone_answer(cint, qelsim::kDassl, 1, 0.0, mine,
                              [&](const ZoneCheckRun& run, double& time, ZoneAnswer& tight) {
                                const std::size_t k = o.runs.size();
                                o.runs.push_back(run);
                                if (k >= endings.size()) {
                                  ADD_FAILURE() << "run " << k + 1 << " of the check not expected";
                                  return false;
                                }
                                tight = endings[k].answer;
                                time = endings[k].reached ? 1.0e-3 : endings[k].at;
                                return endings[k].reached;
                              });
  });
  o.listing = read_file("check.txt");
  return o;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class ZoneAnswerCheckThirdRun : public qt::EngineTest {};

// The run's peak pressure is 95.6 bar, the check's run's 97.0 (1.44 % more,
// 72 % of the 2 % bound: within the 80 % the two may differ), the converged
// one 100.0 (4.4 % more, 2.2 bounds).  The run at RTOL/100 is off by 1.5
// bounds itself; the third run, at RTOL 1e-8 and ATOL 1e-8, finds the
// converged value, and the listing warns against it.
TEST_F(ZoneAnswerCheckThirdRun, ACheckRunOffByMostOfABoundIsSettledByAThirdRun) {
  const Outcome o = check(answer(4.0e-4, 95.6), {{.answer = answer(4.0e-4, 97.0)}, {.answer = answer(4.0e-4, 100.0)}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_EQ(o.runs[1].integrator, qelsim::kDassl);
  EXPECT_DOUBLE_EQ(o.runs[1].rtol, 1.0e-8);
  EXPECT_DOUBLE_EQ(o.runs[1].atol, 1.0e-8);
  EXPECT_EQ(o.runs[1].most_steps, 3000);  // 20 times the run's 150 steps, more than 5 times the second's 150
  EXPECT_EQ(o.listing,
            "      ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-06, ATOL 1.00E-06,\n"
            "        AND, AS THE TWO RUNS DIFFER BY MORE THAN 25 % OF A BOUND, A THIRD TIME AT RTOL 1.00E-08, ATOL 1.00E-08:\n"
            "                                          THIS RUN   TIGHTER RUN  TIGHTEST RUN   BOUND\n"
            "        IGNITION, TIME (S)              4.0000E-04    4.0000E-04    4.0000E-04     2.0 %\n"
            "        PEAK MEAN TEMPERATURE (K)          2500.00       2500.00       2500.00     2.0 %\n"
            "        PEAK PRESSURE (BAR)                  95.60         97.00        100.00     2.0 %  DIFFER\n"
            "        END MEAN TEMPERATURE (K)           2400.00       2400.00       2400.00     2.0 %\n"
            "        END PRESSURE (BAR)                   49.00         49.00         49.00     2.0 %\n"
            "      WARNING - ANSWER CHECK: THIS RUN (RTOL 1.00E-04) IS NOT CONVERGED: PEAK P DIFFER\n"
            "        BY MORE THAN 80 % OF THE BOUNDS FROM THE RUN AT RTOL 1.00E-08; RUN IT AGAIN WITH RTOL 1.00E-08 OR BELOW\n"
            "        (THE TIGHTER RUN IS THE NEXT ONE TO TRY, NOT THE CONVERGED ANSWER: ITS OWN CHECK SAYS WHETHER IT IS)\n");
}

// The same two runs where the third finds the check's run nearly right
// (96.8 bar: the run 1.24 % off, 62 % of the bound): the run agrees, and
// the check's two runs agree within half a bound.
TEST_F(ZoneAnswerCheckThirdRun, ARunThatTheThirdRunConfirmsAgrees) {
  const Outcome o = check(answer(4.0e-4, 95.6), {{.answer = answer(4.0e-4, 97.0)}, {.answer = answer(4.0e-4, 96.8)}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THIS RUN (RTOL 1.00E-04) AGREES WITH IT WITHIN THE BOUNDS\n"))
      << o.listing;
  EXPECT_FALSE(has(o.listing, "WARNING")) << o.listing;
}

// Runs that differ by a quarter of a bound or less (0.4 %, 20 % of it) in
// every row are judged against a third run too, which here confirms them:
// the run agrees, under a table of three runs.
TEST_F(ZoneAnswerCheckThirdRun, RunsThatDifferLittleAreJudgedAgainstAThirdRunToo) {
  const Outcome o = check(answer(4.0e-4, 99.6), {{.answer = answer(4.0e-4, 100.0)}, {.answer = answer(4.0e-4, 100.1)}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_DOUBLE_EQ(o.runs[1].rtol, 1.0e-8);
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-06, ATOL 1.00E-06,\n"
                             "        AND A THIRD TIME AT RTOL 1.00E-08, ATOL 1.00E-08:\n"
                             "                                          THIS RUN   TIGHTER RUN  TIGHTEST RUN   BOUND\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THIS RUN (RTOL 1.00E-04) AGREES WITH IT WITHIN THE BOUNDS\n"))
      << o.listing;
}

// Near an ignition limit the check's run may be as far off as the run
// while agreeing with it: a GRI-Mech methane volume profile 0.01 K from its
// limit (LIMEX at RTOL and ATOL 3e-4) had its peak pressure at 52.94 bar,
// its check's run about two bounds low as well (52.70 here, 0.23 of a
// bound from the run), the converged run at 54.95 (the run 1.83 bounds
// off).  The third run finds it, and the listing warns.
TEST_F(ZoneAnswerCheckThirdRun, ACheckRunAsFarOffAsTheRunIsFoundByTheThirdRun) {
  const Outcome o = check(answer(4.0e-4, 52.94), {{.answer = answer(4.0e-4, 52.70)}, {.answer = answer(4.0e-4, 54.95)}},
                          3.0e-4, 3.0e-4);
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_DOUBLE_EQ(o.runs[1].rtol, 3.0e-8);
  EXPECT_FALSE(has(o.listing, "AGREES WITH IT")) << o.listing;
  EXPECT_TRUE(has(o.listing, "        PEAK PRESSURE (BAR)                  52.94         52.70         54.95     2.0 %  DIFFER\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "      WARNING - ANSWER CHECK: THIS RUN (RTOL 3.00E-04) IS NOT CONVERGED: PEAK P DIFFER\n"))
      << o.listing;
}

// The same runs where the third run stops short of the end: the run is
// judged on a quarter of the bounds from the check's run, and the listing
// says why no third run stands in the table.
TEST_F(ZoneAnswerCheckThirdRun, ACloseCheckRunWhoseThirdRunStopsIsJudgedOnAQuarter) {
  ZoneAnswer gave_up = answer(NAN, 0.0);
  gave_up.code = -7;
  const Outcome o = check(answer(4.0e-4, 99.6), {{.answer = answer(4.0e-4, 100.0)}, {.reached = false, .answer = gave_up, .at = 6.25e-4}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-06, ATOL 1.00E-06,\n"
                             "        A THIRD RUN AT RTOL 1.00E-08 STOPPED AT T = 6.25000E-04 S\n"
                             "        (THE INTEGRATOR GAVE UP, CODE  -7):\n"
                             "        THIS RUN IS JUDGED ON 25 % OF THE BOUNDS FROM THE TIGHTER RUN:\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THIS RUN (RTOL 1.00E-04) AGREES WITH IT WITHIN THE BOUNDS\n"))
      << o.listing;
}

// Runs that differ by more than a quarter of a bound and less than half of
// it (0.75 %, 37.5 % of the 2 % bound, in the peak pressure) take the third
// run; the third run finds the check's run right, and the run agrees with
// it within the bounds.
TEST_F(ZoneAnswerCheckThirdRun, RunsThatDifferByMoreThanAQuarterOfABoundTakeTheThirdRun) {
  const Outcome o = check(answer(4.0e-4, 99.25), {{.answer = answer(4.0e-4, 100.0)}, {.answer = answer(4.0e-4, 100.0)}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_DOUBLE_EQ(o.runs[1].rtol, 1.0e-8);
  EXPECT_TRUE(has(o.listing, "        AND, AS THE TWO RUNS DIFFER BY MORE THAN 25 % OF A BOUND, A THIRD TIME AT RTOL "
                             "1.00E-08, ATOL 1.00E-08:\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "      ANSWER CHECK - THIS RUN (RTOL 1.00E-04) AGREES WITH IT WITHIN THE BOUNDS\n"))
      << o.listing;
}

// The third run stops short of the end: the run is judged on a quarter of
// the bounds from the check's run, and the listing says why.
TEST_F(ZoneAnswerCheckThirdRun, AThirdRunThatStopsLeavesTheRunJudgedOnAQuarterOfTheBounds) {
  ZoneAnswer gave_up = answer(NAN, 0.0);
  gave_up.code = -7;
  const Outcome o =
      check(answer(4.0e-4, 95.6), {{.answer = answer(4.0e-4, 97.0)}, {.reached = false, .answer = gave_up, .at = 6.25e-4}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_EQ(o.listing,
            "      ANSWER CHECK - THE DATA SET RUN AGAIN AT RTOL 1.00E-06, ATOL 1.00E-06,\n"
            "        THE TWO RUNS DIFFER BY MORE THAN 25 % OF A BOUND AND A THIRD RUN AT RTOL 1.00E-08 STOPPED AT T = "
            "6.25000E-04 S\n"
            "        (THE INTEGRATOR GAVE UP, CODE  -7):\n"
            "        THIS RUN IS JUDGED ON 25 % OF THE BOUNDS FROM THE TIGHTER RUN:\n"
            "                                          THIS RUN   TIGHTER RUN   BOUND\n"
            "        IGNITION, TIME (S)              4.0000E-04    4.0000E-04     2.0 %\n"
            "        PEAK MEAN TEMPERATURE (K)          2500.00       2500.00     2.0 %\n"
            "        PEAK PRESSURE (BAR)                  95.60         97.00     2.0 %  DIFFER\n"
            "        END MEAN TEMPERATURE (K)           2400.00       2400.00     2.0 %\n"
            "        END PRESSURE (BAR)                   49.00         49.00     2.0 %\n"
            "      WARNING - ANSWER CHECK: THIS RUN (RTOL 1.00E-04) IS NOT CONVERGED: PEAK P DIFFER\n"
            "        BY MORE THAN 25 % OF THE BOUNDS FROM THE RUN AT RTOL 1.00E-06; RUN IT AGAIN WITH RTOL 1.00E-06 OR BELOW\n"
            "        (THE TIGHTER RUN IS THE NEXT ONE TO TRY, NOT THE CONVERGED ANSWER: ITS OWN CHECK SAYS WHETHER IT IS)\n");
}

// The check's run took 1000 steps: the third run may take five times as
// many, 5000 (more than the 3000 of the second); it takes them all, and the
// listing says so.
TEST_F(ZoneAnswerCheckThirdRun, TheThirdRunMayTakeFiveTimesTheStepsOfTheSecond) {
  ZoneAnswer second = answer(4.0e-4, 97.0);
  second.steps = 1000;
  ZoneAnswer over = answer(NAN, 0.0);
  over.over_budget = true;
  const Outcome o = check(answer(4.0e-4, 95.6), {{.answer = second}, {.reached = false, .answer = over, .at = 5.5e-4}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_EQ(o.runs[0].most_steps, 3000);
  EXPECT_EQ(o.runs[1].most_steps, 5000);
  EXPECT_TRUE(has(o.listing, "A THIRD RUN AT RTOL 1.00E-08 STOPPED AT T = 5.50000E-04 S\n"
                             "        (MORE THAN    5000 STEPS,  5 TIMES THOSE OF THE SECOND RUN):\n"))
      << o.listing;
}

// A run at RTOL 1e-8, whose check's run is at 1e-10, the least the check
// takes: no third run, and the listing says so.
TEST_F(ZoneAnswerCheckThirdRun, NoThirdRunBelowTheLeastRtol) {
  const Outcome o = check(answer(4.0e-4, 95.6), {{.answer = answer(4.0e-4, 97.0)}}, 1.0e-8, 1.0e-12);
  ASSERT_EQ(o.runs.size(), 1u) << o.listing;
  EXPECT_TRUE(has(o.listing, "        THE TWO RUNS DIFFER BY MORE THAN 25 % OF A BOUND AND NO THIRD RUN IS MADE BELOW THAT "
                             "RTOL:\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing, "BY MORE THAN 25 % OF THE BOUNDS FROM THE RUN AT RTOL 1.00E-10")) << o.listing;
}

// This run ignites at 0.4 ms; the check's runs at RTOL 1e-6 and 1e-8 do
// not.  The listing says that the two runs judged disagree on whether the
// zone ignites and that either may be the one off, not that this run is not
// converged; the check's two runs agree, and the next run to try is at the
// RTOL of the second, 1e-6.
TEST_F(ZoneAnswerCheckThirdRun, AnIgnitionInOneRunOnlyIsADisagreement) {
  const Outcome o = check(answer(4.0e-4, 95.6), {{.answer = answer(NAN, 95.6)}, {.answer = answer(NAN, 95.6)}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_FALSE(has(o.listing, "IS NOT CONVERGED")) << o.listing;
  EXPECT_TRUE(has(o.listing,
                  "        IGNITION, TIME (S)              4.0000E-04          NONE          NONE     2.0 %  DIFFER\n"))
      << o.listing;
  EXPECT_TRUE(has(o.listing,
                  "      WARNING - ANSWER CHECK: THIS RUN (RTOL 1.00E-04) AND THE RUN AT RTOL 1.00E-08 DISAGREE ON "
                  "WHETHER THE ZONE IGNITES\n"
                  "        (IGNITION IN ONE OF THE TWO RUNS ONLY; NEAR AN IGNITION LIMIT EITHER MAY BE THE ONE THAT IS "
                  "OFF):\n"
                  "        IGNITION DIFFER BY MORE THAN 80 % OF THE BOUNDS; RUN IT AGAIN WITH RTOL 1.00E-06 OR BELOW\n"
                  "        (THE TIGHTER RUN IS THE NEXT ONE TO TRY, NOT THE CONVERGED ANSWER: ITS OWN CHECK SAYS WHETHER "
                  "IT IS)\n"))
      << o.listing;
}

// This run ignites, the check's run at RTOL 1e-6 does not, and the third
// run ignites as this run does: the run agrees with the tightest run, but
// the check's own runs disagree on the ignition, so the listing says that
// the run is not shown to lie within the bounds; it says neither that this run is off
// nor that it agrees.
TEST_F(ZoneAnswerCheckThirdRun, ChecksRunsThatDisagreeShowNoBound) {
  const Outcome o = check(answer(4.0e-4, 95.6), {{.answer = answer(NAN, 95.6)}, {.answer = answer(4.02e-4, 95.6)}});
  ASSERT_EQ(o.runs.size(), 2u) << o.listing;
  EXPECT_FALSE(has(o.listing, "IS NOT CONVERGED")) << o.listing;
  EXPECT_FALSE(has(o.listing, "AGREES WITH IT")) << o.listing;
  EXPECT_TRUE(has(o.listing,
                  "      WARNING - ANSWER CHECK: THIS RUN (RTOL 1.00E-04) IS NOT SHOWN TO LIE WITHIN THE BOUNDS, "
                  "THOUGH IT AGREES WITH THE TIGHTEST RUN:\n"
                  "        THE CHECK'S RUNS AT RTOL 1.00E-06 AND 1.00E-08 DIFFER BY MORE THAN 50 % OF THE BOUNDS IN "
                  "IGNITION\n"
                  "        RUN IT AGAIN WITH RTOL 1.00E-06 OR BELOW\n"))
      << o.listing;
}

}  // namespace
