#pragma once
// The answer check of a zone or engine data set: the data set run once more
// from its start, quietly, at tighter tolerances, and the comparison of the
// two answers in the listing (mulzon.cpp).

#include <functional>
#include <limits>
#include <vector>

namespace qelsim {

// Highest mean temperature, highest pressure and the end values of a zone
// run, when its hottest zone first passed the ignition temperature, and the
// ignition and end temperature of every zone.
struct ZoneAnswer {
  double ignition = std::numeric_limits<double>::quiet_NaN();  // s; NaN: no ignition
  double peak_t = 0.0, peak_p = 0.0;  // K, Pa
  double end_t = 0.0, end_p = 0.0;
  double end_time = 0.0;
  // Per zone: when it first passed its ignition temperature (NaN: never),
  // and its temperature at the end (K).
  std::vector<double> zone_ignition, zone_end_t;
  long long steps = 0;        // accepted steps
  bool over_budget = false;   // stopped after the most steps its run allows
  long long evaluations = 0;  // evaluations of the zone equations
  bool over_cost = false;     // stopped after the most evaluations its run allows
  int code = 0;               // why it stopped short of the end: the integrator's code or the loop's (LoopFailure)
  // Where it stopped so: the zone whose state the evaluations since the
  // last accepted step last could not turn into a temperature (0: none),
  // and the time of that evaluation.
  int unconverted_zone = 0;
  double unconverted_time = 0.0;
};

// One run of the check: the integrator (IntegratorCode), its tolerances and
// the most steps it may take.
struct ZoneCheckRun {
  int integrator = 0;
  double rtol = 0.0, atol = 0.0;
  long long most_steps = 0;
  long long most_evaluations = 0;  // 0: no limit
};
// Runs the data set again from its start as RUN says, writing nothing:
// whether it reached the end; TIME where it stopped, ANSWER what it found.
using ZoneRunAgain = std::function<bool(const ZoneCheckRun& run, double& time, ZoneAnswer& answer)>;

// The check of the answer MINE of a data set with control vector CINT, run
// by integrator IINT in MULTIZ zones from time START: runs it again through
// RUN_AGAIN (at RTOL/100 with DASSL, failing that at RTOL/10, and with the
// run's own integrator at RTOL/10 where that is not DASSL) and writes the
// verdict, or that the check could not be made, to the listing.
// What helps a data set whose run FAILED (control vector CINT, integrator
// IINT) was given up by the integrator on zone states that could not be
// turned into a temperature, or at a loose ATOL: it is run again through RUN_AGAIN at a tenth, a hundredth
// and a thousandth of its ATOL (kZoneAtolTries), and the listing names the
// first ATOL that reaches the end, or says that none did.
void advise_zone_atol(const double* cint, int iint, const ZoneAnswer& failed, const ZoneRunAgain& run_again);

void check_zone_answer(const double* cint, int iint, int multiz, double start, const ZoneAnswer& mine,
                       const ZoneRunAgain& run_again);

}  // namespace qelsim
