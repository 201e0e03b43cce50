#pragma once
// The time loops of the engine: one integrator step per pass over the
// models' equations (qelsim/reactor), output points at the requested times
// and the end-of-run output (qelsim/output).

#include <span>
#include <string>
#include <vector>

#include "diviva/util/zeroed.h"
#include "qelsim/timeloop/integrator.h"

namespace qelsim {

// ---- Single-zone reactor and detonation tube (trajec.cpp) -------------------

// Absolute tolerance of the concentrations of a single-zone data set: ATOL
// as given, scaled down below 1 atm by the power of ten nearest to the
// initial pressure in atm, never looser than given; written to LISTING with
// RTOL.
double concentration_atol(double atol, double rtol, int listing);
// The listing line of the tolerances of the sensitivities (RTOS, ATOS) in
// use, and how an integrator that holds the sensitivities so (HOLD, its
// sensitivity_hold_of) uses them; nothing without parameters.
void list_sensitivity_tolerances(int npar, double rtols, double atols, SensitivityHold hold, int listing);

// Real and integer work space that the integrators need for NEQ equations
// with NPAR sensitivity parameters.
void integrator_work_sizes(int neq, int npar, long long& lrw, long long& liw);

// Result codes of the time loops beside the integrators' own (negative:
// the data set failed).
enum LoopFailure : int {
  kTooManyPoints = -93,   // more output points than the end of the data set holds
  kCrawling = -94,        // too many steps in one output interval or data set
  kCentreEnergy = -95,    // exothermic centre: its energy balance is off
  kCentreTooSmall = -96,  // exothermic centre: radius too small to follow
  kFlowAtRest = -97,  // detonation: the flow came to rest short of the end
  kNonFinite = -98,   // a state component is no longer a finite number
  kStalled = -99      // many steps in a row did not advance the time
};

// Steps of the current output interval and of the data set.  The examples
// take at most a few dozen steps between two outputs.  Every
// kMostStepsPerInterval steps of an interval, the mean step of those steps
// is checked: when the next output would take more than kMostStepsToTarget
// further such steps, the integration crawls with steps far below the
// scale of the output times (hours with nothing to show), and the data set
// ends as a failure.  A slow but steady integration (sensitivities at a very
// small absolute tolerance take some 10^5 steps per interval) goes on, up
// to kMostStepsPerIntervalEver steps in one interval.  The same check runs
// over the whole data set, every kMostStepsPerInterval steps of the data
// set whatever the outputs, towards the same target, up to
// kMostStepsPerDataSet steps: with an output row every |NT| steps (NT < 0,
// where the target is the end time) the interval holds a few steps and
// never reaches its check, and a crawling run grew without bound (5.8
// million steps, 4.9 GB, then no room to read its points back).  The
// message names the time, the mean step of the last steps checked, the
// time still to go, and what to change.
inline constexpr long long kMostStepsPerInterval = 100000;
inline constexpr double kMostStepsToTarget = 1.0e6;
inline constexpr long long kMostStepsPerIntervalEver = 2000000;
inline constexpr long long kMostStepsPerDataSet = 10000000;
class IntervalSteps {
 public:
  // From time t; sensitivities: whether the integrator carries them, held
  // to rtos and atos (the message names the values of these to write).
  explicit IntervalSteps(double t, bool sensitivities = false, double rtos = 0.0, double atos = 0.0)
      : mark_(t), run_mark_(t), sensitivities_(sensitivities), rtos_(rtos), atos_(atos) {}
  // After a step to t, target the time of the next output (or the end of
  // the data set): false, with the message, when the interval or the data
  // set crawls.
  bool step(double t, double target);
  // After an output at t.
  void output(double t) {
    steps_ = 0;
    mark_ = t;
  }

 private:
  // The check of one count: false, with the message, when the steps crawl.
  bool check(long long steps, double& mark, double t, double target, long long most, bool whole) const;

  double mark_;  // time at the last check of the interval
  long long steps_ = 0;
  double run_mark_;  // time at the last check of the data set
  long long run_steps_ = 0;
  bool sensitivities_;
  double rtos_, atos_;
};

// Output points of a single-zone data set of NEQ equations that the read-back
// at its end holds in the real work space (mxlrw words: time, temperature,
// total concentration, pressure and two values per equation for every point).
long long most_output_points(int neq);

// First component of y(1..n) that is not a finite number (1-based), 0 when
// all are.
int first_nonfinite(int n, const double* y);
// Why the run of a check (of the sensitivities, of a zone's answer) stopped
// after its MOST steps, the larger of FACTOR times the STEPS of the run it
// checks, named RUN, and the check's least limit: in words that name that
// limit as it is.
std::string check_step_limit(long long most, long long factor, long long steps, const std::string& run);
// Ends a data set whose state is no longer finite: the message names the
// time, the state variable and its value.
void report_nonfinite(double t, const std::string& variable, double value);
// The step report of DASSL in the listing (INTE above 2): the time, the
// next and the last step size, the error-test and convergence-test
// failures so far, from DASSL's work arrays.
void dassl_step_report(int unit, double time, const double* rwork, const int* iwork);

// Checks after an accepted step from tprev to time of the n state values s:
// 0 to go on, or the loop failure that ends the data set, with its message
// (the time stalled over many steps, a value that is no longer a number
// named by name(k), too many steps in the output interval, whose next
// output is at target).
template <class NameOf>
int step_failure(double time, double tprev, int& stalled, int n, const double* s, NameOf name,
                 IntervalSteps& interval, double target) {
  stalled = time > tprev ? 0 : stalled + 1;
  if (stalled > 1000) return kStalled;
  if (const int bad = first_nonfinite(n, s); bad > 0) {
    report_nonfinite(time, name(bad), s[bad - 1]);
    return kNonFinite;
  }
  if (!interval.step(time, target)) return kCrawling;
  return 0;
}

// One data set as the main program hands it to its time loop (traje or
// mulzon): the views on the engine's arrays, taken after their last resize.
// The loop advances time, s and sp, keeps the extrema smin, smax (and, in
// the single zone, the sensitivity extrema senmin, senmax) and counts the
// stored output points in nta.
struct TimeLoopCall {
  int nca = 0;                          // data-set number
  int nspec = 0;                        // species
  const std::string* nsymb = nullptr;   // state names from NSYMB(3)
  double time = 0.0;                    // in and out
  double* s = nullptr;                  // state, then the sensitivities
  double* sp = nullptr;                 // its time derivative
  double* f = nullptr;                  // right-hand side (work space)
  double* rpar = nullptr;               // run parameters (bparm)
  int* ipar = nullptr;
  double* smin = nullptr;               // out: running extrema of the state
  double* smax = nullptr;
  int nta = 0;                          // out: stored output points
  int tso = 0;                          // 79-column listing
  const double* cint = nullptr;         // control vector of the data set
  int iint = 0;                         // integrator (binfo)
  double* senmax = nullptr;             // out: extrema of the sensitivities (single zone)
  double* senmin = nullptr;
  diviva::ZeroedArray<double>* rwork = nullptr; // main work space; the loops grow it
  std::vector<int>* iwork = nullptr;
  std::span<double> swork;              // sensitivity work space of DASSL
  std::span<int> iswork;
};

// The call's work spaces, whole, and its run parameters, as an integrator
// takes them (integrator.h).
struct IntegratorWork;
IntegratorWork integrator_work(TimeLoopCall& c);

// Integrates one single-zone data set; returns true when the integrator
// reached the end time, false after an integrator failure, a state that is
// no longer finite or a detonation whose flow came to rest.
bool traje(TimeLoopCall& c, int isto, int neq, int nd2);

// ---- Multi-zone reactor and engine (mulzon.cpp) -------------------------------

// Name of component k (1-based) of the multi-zone system vector with neqr
// values per zone, for messages: the zone and the species or quantity.
std::string zone_variable(int k, int neqr, const std::string* nsymb);
// Integrates one multi-zone data set with its outputs, then (when it reached
// its end) once more from the start states of hormuc, quietly, at RTOL/100
// and ATOL/100, and writes the comparison of the two runs to the listing
// (mulzon.h, kZoneCheckFactor); false after an integrator failure of the
// first run.
bool mulzon(TimeLoopCall& c, int neqr, int multiz, int kinte);
// Error scales of the multi-zone system at the start state s: ATOL for every
// value but the internal energies, whose scale is 1 % of the zone's p/rho; and the
// absolute tolerances for DASSL, RTOL times those scales.
void zone_tolerances(int neqr, int nzone, const double* s, double rtol, double atol, std::vector<double>& scale,
                     std::vector<double>& dassl_atol);
// Real and integer work space of the multi-zone integration.
void mulzon_work_sizes(int neqr, int nzone, long long& lrw, long long& liw);
void muliva(int neqr, int nzone, double time, double* rpar, int* ipar, double* s, double* sp, double* f);

}  // namespace qelsim
