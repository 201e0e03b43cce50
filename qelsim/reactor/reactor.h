#pragma once
// Single-zone reactor: prescribed profiles, running extrema, the equations
// and their integrator adapters, consistent initial values and the time loop.

#include <string>
#include <vector>

namespace qelsim {

// The models' abnormal end: three banner lines and two blank records on UNIT,
// then the program ends with a non-zero exit status.
[[noreturn]] void model_abnormal_end(int unit);

// ---- Prescribed profiles and running extrema -------------------------------

// Value and time derivative of profile k (1 pressure, 2 volume,
// 3 temperature) at time t; piecewise linear, constant outside the table.
void horvar(int unit, int k, double t, double& val, double& der);
// Running extrema: mode 1 maximum, -1 minimum, otherwise copy.
void updext(int mode, int n, const double* src, double* dst);
// The same over selected rows of a matrix S(lds, ncol) into SX(nsel, ncol).
void updvar(int mode, int lds, int ncol, const double* s, int nsel, const int* isel, double* sx);
// List of the components to print: mode 0 none, 1 the list isel, else all n.
void updspi(int mode, int nsel, const int* isel, int& nout, int* iout, int n);

// ---- Equations --------------------------------------------------------------

// Right-hand side f(t, y) of the single-zone reactor; neq is set from ipar(1).
void hordes(int& neq, double t, const double* y, double* f, double* rpar, int* ipar);
// DASSL residual DELTA = YPRIME - f.
void horres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar);
// LIMEX right-hand side and identity mass matrix.
void horrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* iwu);
void horlef(int n, double* b, int* ir, int* ic);
// EULEX right-hand side.
void horeul(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail);
// Hook of the DASSL sensitivity extension: does nothing.
void udfdyp();

// Contributions of the global reactions to the production rates.
void horwre(int ns, double ctot, const double* c, double t, int unit, double* omega);

// ---- Initial values and time loop --------------------------------------------

// Sensitivity start and initial derivative of a single-zone data set.
void horiva(int neq, int nd2, int nspec, int unit6, double time, double* rpar, int* ipar, double* s, double* sp,
            double* f, int nspe, const int* ispe, int npar, int* isens, int kmana, int unit10);
// Positions a formatted unit in front of the first record beginning ">DAT".
void posit(int mode, int unit, int msgunit, int& iret);

// Real and integer work space that the integrators need for NEQ equations
// with NPAR sensitivity parameters.
void integrator_work_sizes(int neq, int npar, long long& lrw, long long& liw);

// Integrates one single-zone data set; returns true when the integrator
// reached the end time, false after an integrator failure, a state that is
// no longer finite or a detonation whose flow came to rest.

// Result codes of the time loops beside the integrators' own (negative:
// the data set failed).
enum LoopFailure : int {
  kCrawling = -94,    // too many steps in one output interval
  kCentreEnergy = -95,  // exothermic centre: its energy balance is off
  kCentreTooSmall = -96,  // exothermic centre: radius too small to follow
  kFlowAtRest = -97,  // detonation: the flow came to rest short of the end
  kNonFinite = -98,   // a state component is no longer a finite number
  kStalled = -99      // many steps in a row did not advance the time
};

// Steps of the current output interval.  An integration that takes more
// than kMostStepsPerInterval steps between two outputs crawls with steps
// far below the scale of the output times (the examples take at most a few
// dozen): it would run for hours with nothing to show, so the data set ends
// as a failure with a message naming the time and the mean step.
inline constexpr long long kMostStepsPerInterval = 100000;
class IntervalSteps {
 public:
  explicit IntervalSteps(double t) : start_(t) {}
  // After a step to t: false, with the message, when the interval has taken
  // too many steps.
  bool step(double t);
  // After an output at t.
  void output(double t) {
    steps_ = 0;
    start_ = t;
  }

 private:
  double start_;
  long long steps_ = 0;
};

// First component of y(1..n) that is not a finite number (1-based), 0 when
// all are.
int first_nonfinite(int n, const double* y);
// Ends a data set whose state is no longer finite: the message names the
// time, the state variable and its value.
void report_nonfinite(double t, const std::string& variable, double value);

bool traje(int nca, int isto, int neq, int nd2, int nspec, const std::string* nsymb, double& time, double* s,
           double* sp, double* f, double* rpar, int* ipar, double* smin, double* smax, int& nta, int tso,
           const double* cint, int iint, double* senmax, double* senmin, std::vector<double>& rwork,
           std::vector<int>& iwork, double* swork, int* iswork);

}  // namespace qelsim
