// The check of the sensitivities near their error floor by a second, quiet
// integration of a single-zone data set at tighter tolerances.

#include "qelsim/timeloop/senscheck.h"

#include <algorithm>
#include <string>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/stats.h"
#include "qelsim/timeloop/timeloop.h"

namespace qelsim {

namespace fio = diviva::fortio;

SingleZoneStart single_zone_start(double time, int neq, int npar, const double* s, const double* sp,
                                  const double* rpar, const int* ipar) {
  const auto n = static_cast<std::ptrdiff_t>(neq) * (npar + 1);
  return {.time = time,
          .s = std::vector<double>(s, s + n),
          .sp = std::vector<double>(sp, sp + n),
          .rpar = std::vector<double>(rpar, rpar + lrpar),
          .ipar = std::vector<int>(ipar, ipar + lipar),
          .centre = bexcal};
}

namespace {

// Puts back, when the check ends, what the data set's run left in the run
// parameters, the centre's record and the statistics, and ends the discard
// of the listing.
class Restore {
 public:
  Restore(double* rpar, int* ipar)
      : rpar_(rpar), ipar_(ipar), r_(rpar, rpar + lrpar), i_(ipar, ipar + lipar), centre_(bexcal), stats_(run_stats) {}
  ~Restore() {
    fio::discard(iun6, false);
    std::copy(r_.begin(), r_.end(), rpar_);
    std::copy(i_.begin(), i_.end(), ipar_);
    bexcal = centre_;
    const RunStats check = run_stats;
    run_stats = stats_;
    run_stats.check_steps += check.steps - stats_.steps;
    run_stats.check_fcn += check.fcn - stats_.fcn;
  }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  double* rpar_;
  int* ipar_;
  std::vector<double> r_;
  std::vector<int> i_;
  Bexcal centre_;
  RunStats stats_;
};

// The equations of the check, counted: the check's cost is its
// evaluations.  One check runs at a time.
diviva::DasslRes checked_residual = nullptr;
long long check_evaluations = 0;
void counted_residual(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar,
                      int* ipar) {
  ++check_evaluations;
  checked_residual(t, y, yprime, delta, ires, rpar, ipar);
}

}  // namespace

long long RunCost::evaluations_until(double t) const {
  const auto at = std::lower_bound(profile.begin(), profile.end(), t,
                                   [](const std::pair<double, long long>& p, double time) { return p.first < time; });
  return at == profile.end() ? evaluations : at->second;
}

// Within 132 columns after the longest lead of the listing's line.
std::string check_cost_limit(long long most, long long factor, bool least) {
  if (least) {
    return fio::write_string("('MORE THAN',I7,' EVALUATIONS OF THE EQUATIONS, THE LEAST LIMIT OF THE CHECK')", {most});
  }
  return fio::write_string("('MORE THAN',I9,' EVALUATIONS OF THE EQUATIONS,',I3,' TIMES THE RUN TO THAT TIME')",
                           {most, static_cast<int>(factor)});
}

void check_sensitivities(const SingleZoneStart& start, const ModelEquations& equations,
                         const IntegrationControl& control, const RunCost& run, double* rpar, int* ipar,
                         SensitivityFloor& floor, const SensitivityCheckLimits& limits) {
  const std::vector<double> times = floor.check_times();
  if (times.empty()) return;
  constexpr double k = SensitivityFloor::kCheckTightening;
  const int neq = control.n, npar = control.nsens;
  std::vector<double> atols(control.dassl_atols.begin(), control.dassl_atols.end());
  for (double& a : atols) a *= k;
  IntegrationControl tight = control;
  tight.rtol = control.rtol * k;
  tight.atol = control.atol * k;
  tight.rtols = control.rtols * k;
  tight.atols = control.atols * k;
  tight.dassl_atols = atols;
  tight.print_level = 0;
  SensitivityFloor::Check check{
      .rtol = tight.rtol, .atol = tight.atol, .rtos = tight.rtols, .atos = tight.atols, .why = {}};

  // The check's own state and work space; the run's are left as they are.
  std::vector<double> s = start.s, sp = start.sp;
  long long lrw = 0, liw = 0;
  integrator_work_sizes(neq, npar, lrw, liw);
  std::vector<double> rwork(static_cast<std::size_t>(lrw), 0.0), swork(static_cast<std::size_t>(mxlsw), 0.0);
  std::vector<int> iwork(static_cast<std::size_t>(liw), 0), iswork(static_cast<std::size_t>(mxlisw), 0);
  const Restore restore(rpar, ipar);
  std::copy(start.rpar.begin(), start.rpar.end(), rpar);
  std::copy(start.ipar.begin(), start.ipar.end(), ipar);
  bexcal = start.centre;
  const auto equations_work = std::make_unique<SingleZoneWork>();
  const SingleZoneWorkScope equations_scope(*equations_work);
  // Whatever the integrator or the equations would write goes nowhere.
  fio::discard(iun6);
  checked_residual = equations.residual;
  check_evaluations = 0;
  ModelEquations counted = equations;
  counted.residual = counted_residual;
  const std::unique_ptr<Integrator> integrator = make_integrator(
      kDassl, counted, tight, {.rwork = rwork, .iwork = iwork, .swork = swork, .iswork = iswork, .rpar = rpar, .ipar = ipar});
  const long long most_steps = std::max(limits.step_factor * run.steps, limits.least_steps);
  double t = start.time;
  long long taken = 0;
  auto stop = [&](std::string why, bool costly = false) {
    check.stopped = true;
    check.costly = costly;
    check.at = t;
    check.why = std::move(why);
    check.evaluations = check_evaluations;
    floor.set_check(check);
  };
  if (!integrator) return stop("THE INTEGRATOR GAVE UP");
  // Each row's time is the end of an advance, which lands on it.
  for (const double target : times) {
    while (t < target) {
      if (integrator->advance(t, s.data(), sp.data(), target) == StepOutcome::kFailed) {
        return stop(fio::write_string("('THE INTEGRATOR GAVE UP, CODE',I4)", {integrator->code()}));
      }
      ++run_stats.steps;  // moved to check_steps when the check ends
      if (first_nonfinite(neq, s.data()) > 0) return stop("THE STATE CAME OUT NOT FINITE");
      if (spopt1.icent > 0) excstp(neq, t, s.data(), rpar, ipar, false);
      if (++taken >= most_steps && t < target) {
        return stop(check_step_limit(most_steps, limits.step_factor, run.steps, "THE RUN"), true);
      }
      // The run's evaluations to the same time: a check that would cost
      // more than the multiple in all is stopped as soon as it has spent
      // it so far.
      const long long allowed = limits.cost_factor * run.evaluations_until(t);
      if (check_evaluations >= std::max(allowed, limits.least_evaluations) && t < target) {
        const bool least = allowed < limits.least_evaluations;
        return stop(check_cost_limit(least ? limits.least_evaluations : allowed, limits.cost_factor, least), true);
      }
    }
    floor.checked(target, s.data() + neq);
  }
  check.made = true;
  check.evaluations = check_evaluations;
  check.run_evaluations = run.evaluations_until(times.back());
  floor.set_check(check);
}

}  // namespace qelsim
