// Time loop of a single-zone data set: one integrator step per pass, running
// extrema, output points at the requested times, and the end-of-trajectory
// output.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/count_field.h"
#include "diviva/physchem/kc_floor.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/output/output.h"
#include "qelsim/output/sensfloor.h"
#include "qelsim/reactor/centre.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/output/stages.h"
#include "qelsim/stats.h"
#include "qelsim/timeloop/integrator.h"
#include "qelsim/timeloop/senscheck.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace dassl = diviva::dassl;

RunStats run_stats;

namespace {

// LIMEX forms its Jacobian by differences; this routine is never called.
void dumjac(int, int, double, const double*, double*, double*, int*, int&, int*) {
  fio::write(iun6, "(' ',5X,'ERROR - ANALYTIC JACOBIAN REQUESTED FROM THE REACTOR EQUATIONS')");
  abnormal_end();
}

// Counts the evaluations of the reactor equations for the statistics.
void res_counted(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar,
                 int* ipar) {
  ++run_stats.fcn;
  horres(t, y, yprime, delta, ires, rpar, ipar);
}
void rig_counted(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
                 int* ipar, int& ifcn, int* iwu) {
  ++run_stats.fcn;
  horrig(n, nzv, t, y, f, b, ir, ic, rpar, ipar, ifcn, iwu);
}
void eul_counted(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail) {
  ++run_stats.fcn;
  horeul(n, t, y, dy, rpar, ipar, ifail);
}

// The rate parameters multiply the rates of their reactions, and the
// equations are affine in each of them: the production rates are sums of
// rates, the energy equation a sum of rates times enthalpies, and the
// expansion terms are formed from both.  A difference over the parameter's
// whole value is therefore exact but for the rounding of f, where the
// integrators' own small increments amplify that rounding some 1e5 (LIMEX)
// to 1e8 (DASSL) times.  The exothermic centre's equations are affine in
// them too: its expansion rate depends on the state alone (pressure,
// temperature, density), and its record (radius, heat release, expansion
// cooling) is taken from the evaluation at each accepted state, never from a
// perturbed one.  Initial-value parameters do not enter the equations.
// The products of the sensitivity equations come from one Jacobian only for
// the sensitivities of every reaction (option GSens.): with a few marked
// reactions (LSens.) the differences along each sensitivity are cheap, and
// more accurate where a value's error is named.
diviva::ParameterSteps rate_parameter_steps() {
  return {.first = bsens.iprsen(), .count = bsens.nrsen(), .products_by_jacobian = bout.kgsen != 0};
}

// Absolute tolerances of the sensitivities for DASSL, one per component, or
// none when the scalar ATOS serves every block (no initial-value parameters).
// A block of a rate parameter, dy/dln k, has the units and the size of the
// state, and ATOS is meant for it.  The block of the initial value of
// component k, dy/dy0_k, is that divided by the size of y0_k: its absolute
// tolerance is ATOS divided by that size, taken as |y0_k| + ATOL/RTOL (the
// smallest value that the state's error test resolves stands for a component
// that starts at zero).  With one ATOS for every block, dy/dT0 (T0 some
// 1000 K) was held 1000 times more loosely than a rate block, and the
// response to a radical that starts at zero, some 1e6 per mol/m**3 in the
// temperature, some 1e7 times more tightly: tight tolerances then failed
// with DASSL's error test or the step limit, and the defaults took five
// times the steps.
std::vector<double> sensitivity_atols(int neq, const double* y0, double rtol, double atol, double atols) {
  const int nisen = bsens.nisen();
  if (nisen <= 0 || rtol <= 0.0) return {};
  const int npar = bsens.npar();
  std::vector<double> a(static_cast<std::size_t>(neq) * static_cast<std::size_t>(npar), atols);
  const double floor = atol / rtol;
  for (int p = bsens.ipisen(); p < bsens.ipisen() + nisen; ++p) {
    const int k = bsens.ipsen(p);
    if (k < 1 || k > neq) continue;
    const double size = std::abs(y0[k - 1]) + floor;
    if (!(size > 0.0) || !std::isfinite(size)) continue;  // nothing to scale by: ATOS as given
    std::fill_n(a.begin() + static_cast<std::ptrdiff_t>(p - 1) * neq, neq, atols / size);
  }
  return a;
}

// Typical sizes of the state for DASSL's difference Jacobian when it carries
// sensitivities (diviva::DasslDifferences): every concentration is moved by
// at least sqrt(eps) times 1e-3 of the initial total concentration, the
// temperature by its own increment.  The rates are linear in the
// concentration of a species near zero (but for its reactions with itself,
// whose share in the column stays some 1e-10), so the larger increment costs
// no accuracy, and it lifts the column above the rounding of the rows.  On
// GRI-Mech methane with GSens., floors from 1e-6 to 1 times the total
// concentration all took about 310 steps to 5 ms (the plain run 260),
// against 10,844 with the increments near 1e-18 mol/m**3.
std::vector<double> jacobian_sizes(int neq, const double* y0) {
  if (bsens.npar() <= 0) return {};
  const int ns = boptl.itemp == 1 ? neq : neq - 1;
  double ctot = 0.0;
  for (int i = 0; i < ns; ++i) ctot += std::abs(y0[i]);
  if (!(ctot > 0.0) || !std::isfinite(ctot)) return {};
  std::vector<double> sizes(static_cast<std::size_t>(neq), 0.0);
  std::fill_n(sizes.begin(), ns, 1e-3 * ctot);
  return sizes;
}

// What to write when the sensitivities' tolerances ask for more than the
// steps resolve: numbers, both of them.  One decade looser in one of them
// alone fails again often: lean hydrogen-air at 10 atm failed at RTOS 1e-12
// with ATOS 1e-20 and again at RTOS 1e-11 or ATOS 1e-19; lean GRI methane at
// 20 bar and 900 K (with the Jacobian products of the state's difference
// Jacobian) at RTOS 1e-8 with ATOS 1e-12 and again at RTOS 1e-7, ATOS 1e-11
// or 1e-10, and a rich hydrogen-air run crawled at RTOS 1e-10 with ATOS
// 1e-12 and again with ATOS 1e-11.  Every one of them ran at RTOS 1e-7 with
// ATOS 1e-9 (and RTOS 1e-7 is still ten times the default's accuracy), so a
// run tighter than that is told to write them; a run already as loose gets
// both a decade looser, and is told that more may be needed.
constexpr double kRanRtos = 1.0e-7, kRanAtos = 1.0e-9;

void advise_sensitivity_tolerances(int unit, double rtos, double atos) {
  const bool tighter = rtos < kRanRtos * (1.0 - 1e-9) || atos < kRanAtos * (1.0 - 1e-9);
  const double r = tighter ? std::max(rtos, kRanRtos) : 10.0 * rtos;
  const double a = tighter ? std::max(atos, kRanAtos) : 10.0 * atos;
  fio::write(unit, "(' ',5X,'WRITE RTOS =',1PE8.1,' AND ATOS =',1PE8.1,' IN THE CONDITIONS BLOCK',A)",
             {r, a, tighter ? " (THE TWO TOGETHER RAN IN EVERY SUCH FAILURE MEASURED;"
                            : "; IF IT FAILS AGAIN, LOOSEN BOTH BY"});
  if (tighter)
    fio::write(unit, "(' ',5X,'ONE DECADE LOOSER IN ONE OF THEM ALONE HAS FAILED AGAIN)')");
  else
    fio::write(unit, "(' ',5X,'A FURTHER DECADE: SEVERAL DECADES MAY BE NEEDED')");
}

// The sensitivities, not the state, failed DASSL's error test: their
// tolerances ask for more than the steps resolve.  A sensitivity near zero
// is held to ATOS alone.
void report_sensitivity_failure(int unit, double rtos, double atos) {
  fio::write(unit,
             "(' ',5X,'THE SENSITIVITIES FAILED THE ERROR TEST, NOT THE STATE: RTOS',1PE9.2,' AND ATOS',1PE9.2,"
             "' ASK',/,' ',5X,'FOR MORE THAN THE STEPS RESOLVE')",
             {rtos, atos});
  advise_sensitivity_tolerances(unit, rtos, atos);
}

}  // namespace

long long most_output_points(int neq) {
  const long long fixed = 2LL * neq + 4, per_point = 4LL + 2LL * neq;
  return std::max(0LL, (static_cast<long long>(mxlrw) - fixed) / per_point);
}

std::string check_step_limit(long long most, long long factor, long long steps, const std::string& run) {
  if (most == factor * steps) {
    return fio::write_string("('MORE THAN',I8,' STEPS,',I3,' TIMES THOSE OF ',A)", {most, static_cast<int>(factor), run});
  }
  return fio::write_string("('MORE THAN',I8,' STEPS, THE LEAST LIMIT OF THE CHECK; ',A,' TOOK',I8)", {most, run, steps});
}

int first_nonfinite(int n, const double* y) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(y[i])) return i + 1;
  }
  return 0;
}

bool IntervalSteps::step(double t, double target) {
  ++steps_;
  ++run_steps_;
  if (!check(steps_, mark_, t, target, kMostStepsPerIntervalEver, false)) return false;
  return check(run_steps_, run_mark_, t, target, kMostStepsPerDataSet, true);
}

bool IntervalSteps::check(long long steps, double& mark, double t, double target, long long most, bool whole) const {
  if (steps % kMostStepsPerInterval != 1 || steps == 1) return true;
  // Every kMostStepsPerInterval steps: the mean step of those steps, and
  // how many more such steps the target needs.
  const double recent = (t - mark) / static_cast<double>(kMostStepsPerInterval);
  mark = t;
  if (steps <= most && recent > 0.0 && (target - t) / recent <= kMostStepsToTarget) return true;
  if (whole) {
    fio::write(iun6,
               "(' ',5X,'ERROR - MORE THAN',I9,' INTEGRATION STEPS IN THE DATA SET: T =',1PE12.5,"
               "', MEAN STEP',1PE10.3,' S OVER THE LAST',I7,' STEPS,',1PE10.3,' S TO GO TO T =',1PE12.5)",
               {steps - 1, t, recent, kMostStepsPerInterval, target - t, target});
  } else {
    fio::write(iun6,
               "(' ',5X,'ERROR - MORE THAN',I8,' INTEGRATION STEPS IN ONE OUTPUT INTERVAL: T =',1PE12.5,"
               "', MEAN STEP',1PE10.3,' S OVER THE LAST',I7,' STEPS,',1PE10.3,' S TO GO TO T =',1PE12.5)",
               {steps - 1, t, recent, kMostStepsPerInterval, target - t, target});
  }
  // The cause and what to change.
  if (steps > most) {
    fio::write(iun6, "(' ',5X,'THE STEPS STAY FAR BELOW THE SCALE OF THE RUN: AT MOST',I9,' STEPS ARE TAKEN',A)",
               {most, whole ? " IN ONE DATA SET" : " BETWEEN TWO OUTPUTS"});
  } else {
    fio::write(iun6,
               "(' ',5X,'THE STEPS CRAWL: AT THAT MEAN STEP THE REST NEEDS MORE THAN',1PE8.1,' STEPS; THE ERROR ',"
               "'TEST ASKS FOR MORE THAN THE EQUATIONS RESOLVE')",
               {kMostStepsToTarget});
  }
  if (sensitivities_) {
    // The tolerances of the sensitivities first; if the run without them
    // crawls too, the state's.
    fio::write(iun6, "(' ',5X,'THE TOLERANCES OF THE SENSITIVITIES FIRST:')");
    advise_sensitivity_tolerances(iun6, rtos_, atos_);
    fio::write(iun6, "(' ',5X,'IF THE SAME RUN WITHOUT SENSITIVITIES CRAWLS TOO, LOOSEN ATOL (OR RTOL)')");
  } else {
    fio::write(iun6, "(' ',5X,'LOOSEN ATOL (OR RTOL)')");
  }
  // Looser tolerances do not help a rate far out of range (an A of
  // 2.65E+34 for 2.65E+14): its reaction runs faster than any step follows.
  fio::write(iun6, "(' ',5X,'IF LOOSER TOLERANCES CRAWL TOO, A RATE OF THE MECHANISM IS FAR OUT OF RANGE: COMPARE ',"
                   "'A, B AND E WITH THEIR SOURCE, ABOVE ALL THE EXPONENTS')");
  return false;
}

void report_nonfinite(double t, const std::string& variable, double value) {
  // The detonation model integrates over the distance behind the shock.
  if (boptl.ideton != 0) {
    fio::write(iun6, "(' ',5X,'ERROR - STATE NOT FINITE AT X =',1PE12.5,' M: ',A,' =',1PE12.5)", {t, variable, value});
  } else {
    fio::write(iun6, "(' ',5X,'ERROR - STATE NOT FINITE AT T =',1PE12.5,' S: ',A,' =',1PE12.5)", {t, variable, value});
  }
}

void dassl_step_report(int unit, double time, const double* rwork, const int* iwork) {
  fio::write(unit,
             "('   TIME                                            ',1PE12.5,/,'   STEP SIZE H TO BE ATTEMPTED ON THE "
             "NEXT STEP :  ',1PE12.5,/,'   STEPSIZE USED ON THE LAST SUCCESSFUL STEP :     ',1PE12.5,/,'   TOTAL "
             "NUMBER OF ERROR TEST FAILURES SO FAR :    ',8X,I4,/,'   TOTAL NUMBER OF CONVERGENCE TEST FAILURES SO "
             "FAR :',6X,I4)",
             {time, rwork[dassl::kRworkStep], rwork[dassl::kRworkLastStep], iwork[dassl::kIworkErrorTestFailures],
              iwork[dassl::kIworkConvergenceFailures]});
}

void integrator_work_sizes(int neq, int npar, long long& lrw, long long& liw) {
  const long long n = neq;
  const long long ny = n * (npar + 1);
  // Dense iteration matrices (Jacobian and its LU), the BDF history of DASSL
  // and the extrapolation tableau of LIMEX, with room for the sensitivities.
  lrw = 10000 + 4 * n * n + 60 * ny;
  liw = 1000 + 10 * ny + 4 * n;
}

IntegratorWork integrator_work(TimeLoopCall& c) {
  return {.rwork = std::span<double>(c.rwork->data(), c.rwork->size()),
          .iwork = std::span<int>(c.iwork->data(), c.iwork->size()),
          .swork = c.swork,
          .iswork = c.iswork,
          .rpar = c.rpar,
          .ipar = c.ipar};
}

bool traje(TimeLoopCall& c, int isto, int neq, int nd2) {
  const int nca = c.nca, nspec = c.nspec, tso = c.tso, iint = c.iint;
  const std::string* nsymb = c.nsymb;
  double& time = c.time;
  int& nta = c.nta;
  double *s = c.s, *sp = c.sp, *f = c.f, *smin = c.smin, *smax = c.smax, *senmax = c.senmax, *senmin = c.senmin;
  double* rpar = c.rpar;
  int* ipar = c.ipar;
  const double* cint = c.cint;
  diviva::ZeroedArray<double>& rwork = *c.rwork;
  std::vector<int>& iwork = *c.iwork;
  fio::write(iun6,
             "('1',/,1X,79('*'),/,1X,4('*'),5X,' SUBSYSTEM   INTEGRATION     (VERSION OF 09/16/1988)         ',5X,"
             "4('*'),/,1X,79('*'))");
  // Output times, tolerances and initial step of the data set.
  auto [tbeg, tend, tsteps, atol, rtol, atols, rtols, step] = Btime::unpack(cint);
  if (tend - tbeg < 1e-20) return true;
  const double atol_written = atol;
  if (boptl.ideton == 0) atol = concentration_atol(atol, rtol, iun6);

  const int npar = bsens.npar();
  if (boptl.ideton == 0) list_sensitivity_tolerances(npar, rtols, atols, sensitivity_hold_of(iint), iun6);
  const std::string* names = state_names(nsymb, nspec, neq);
  const int kinte = bout.kinte;
  const int kgsen = bout.kgsen;
  const int kmana = bout.kmana;
  const int kigni = bout.kigni;
  const int lrw = static_cast<int>(rwork.size());

  // Output control: output times TBEG + k*DT.
  int ncou = 0;
  const double dt = (tend - tbeg) / std::abs(tsteps);
  nta = 0;
  long long kout = tbeg == 0.0 ? 1 : 0;
  auto tout_of = [t0 = tbeg, dt](long long k) { return t0 + static_cast<double>(k) * dt; };
  if (tout_of(kout) < time) kout = static_cast<long long>(std::ceil((time - tbeg) / dt));
  double tout = tout_of(kout);
  const int incou = tsteps < 0 ? static_cast<int>(0.1 + std::abs(tsteps)) : 0;

  // The equations' work and memo belong to this integration.
  const auto equations_work = std::make_unique<SingleZoneWork>();
  const SingleZoneWorkScope equations_scope(*equations_work);

  // Consistent initial values.
  std::array<int, dassl::kIsensWords> isens{};
  isens[dassl::kIsensOn] = npar;
  horiva(neq, nd2, iun6, time, rpar, ipar, s, sp, f, npar, isens.data(), kmana, iun10);
  bool ok = true;
  int code = 0;
  if (spopt1.icent > 0) {
    excstp(neq, time, s, rpar, ipar, true);
    if (!excres(tend - tbeg, rtol)) {
      fio::write(iun6,
                 "(' ',5X,'ERROR - EXOTHERMIC CENTRE OF RADIUS',1PE10.3,' M IS TOO SMALL: ITS EXPANSION',"
                 "' CANNOT BE RESOLVED (AT LEAST',1PE10.3,' M)')",
                 {bexcal.r0, 1e-12 * bexcal.a0 * (tend - tbeg)});
      ok = false;
      code = kCentreTooSmall;
    }
  }
  // What a second integration of the data set needs, should the check of
  // the sensitivities near their floor ask for one.
  const SingleZoneStart start =
      npar > 0 && boptl.ideton == 0 ? single_zone_start(time, neq, npar, s, sp, rpar, ipar) : SingleZoneStart{};
  double tign = 0.0, tref = 0.0;
  if (kigni > 0) horide(0, nsymb[kigni - 1], time, s[kigni - 1], iun6, tign, tref, kigni > nspec);

  // Point store on a scratch connection until the first output point.
  open_unit(-1, iun8, "");

  updext(0, neq, s, smin);
  updext(0, neq, s, smax);
  if (kgsen != 0) {
    updvar(0, neq, npar, s + neq, bout.nspe, bout.ispe.data(), senmin);
    updvar(0, neq, npar, s + neq, bout.nspe, bout.ispe.data(), senmax);
  }

  if (tbeg < 1e-12) {
    nta = 1;
    if (isto > 0) outrst(neq, time, iun18, s, sp);
    horou1(nta, nspec, names, time, iun6, iun8, s, neq);
    if (spopt1.icent > 0) exccal(time, nta);
  }

  // The integrator of the run for the equations of the model.
  const bool deton = boptl.ideton != 0;
  const ModelEquations equations =
      deton ? ModelEquations{.model = "DETONATION MODEL",
                             .residual = detres,
                             .left = detlef,
                             .right = detrig,
                             .jacobian = dumjac,
                             .nzc = neq,
                             .nzv = 0}
            : ModelEquations{.model = "SINGLE-ZONE MODEL",
                             .residual = res_counted,
                             .left = horlef,
                             .right = rig_counted,
                             .jacobian = dumjac,
                             .nzc = neq,
                             .nzv = 0,
                             .derivative = eul_counted,
                             .parameters = rate_parameter_steps()};
  const std::vector<double> sens_atols = sensitivity_atols(neq, s, rtol, atol, atols);
  const std::vector<double> sizes = deton ? std::vector<double>{} : jacobian_sizes(neq, s);
  const IntegrationControl control{.n = neq,
                                   .nsens = npar,
                                   .step = step,
                                   .rtol = rtol,
                                   .atol = atol,
                                   .rtols = rtols,
                                   .atols = atols,
                                   .dassl_atols = sens_atols,
                                   .dassl_sizes = sizes,
                                   .print_level = kinte,
                                   .all_columns = !deton};
  const std::unique_ptr<Integrator> integrator =
      make_integrator(iint, equations, control, integrator_work(c));
  if (!integrator) abnormal_end();
  // The floor of the sensitivities is judged where RTOS bounds them.
  const SensitivityHold hold = integrator->sensitivity_hold();
  SensitivityFloor sens_floor(neq, deton ? 0 : npar, hold == SensitivityHold::kErrorTest ? rtols : 0.0, atols,
                              sens_atols);
  sens_floor.set_state_tolerances(rtol, atol, atol_written);
  sens_floor.step(s + neq);

  int stalled = 0;
  long long steps = 0;
  // What the run cost, step by step, for the limit of the check of its
  // sensitivities (made after the tables).
  const long long evaluations_before = run_stats.fcn;
  RunCost cost;
  const bool checked = npar > 0 && hold == SensitivityHold::kErrorTest && !deton;
  IntervalSteps interval(time, npar > 0, rtols, atols);
  const long long most_points = most_output_points(neq);
  long long kc_underflows = diviva::kc_trial_underflows();
  while (ok) {
    const double tprev = time;
    if (deton) fio::write(iun6, "*", {" UU,VV", bdeton.uu, bdeton.vv});
    if (integrator->advance(time, s, sp, tend) == StepOutcome::kFailed) {
      code = integrator->code();
      ok = false;
      break;
    }
    ++run_stats.steps;
    ++steps;
    if (checked) cost.profile.emplace_back(time, run_stats.fcn - evaluations_before);
    if (!deton) {
      check_accepted_state(kc_underflows, time, s, rpar, ipar);
    } else if (kc_refusals_since(kc_underflows)) {
      // The tube equations at the accepted state, outside every trial: an
      // equilibrium constant that comes out 0 there ends the run.
      std::vector<double> g(static_cast<std::size_t>(neq));
      int ierr = 0;
      detdes(neq, ipar[kNspec], time, s, g.data(), rpar, ipar, ierr);
    }
    if (const int failure =
            step_failure(time, tprev, stalled, neq, s, [&](int k) { return names[k - 1]; }, interval,
                         tsteps > 0 ? std::min(tout, tend) : tend)) {
      code = failure;
      ok = false;
      break;
    }
    integrator->report_step(time);

    // After every step.
    if (spopt1.icent > 0 && !excstp(neq, time, s, rpar, ipar, false)) {
      // A centre whose energy does not balance is a wrong answer, not a result.
      fio::write(iun6,
                 "(' ',5X,'ERROR - ENERGY BALANCE OF THE EXOTHERMIC CENTRE OFF BY',1PE10.3,' (RELATIVE) AT T =',"
                 "1PE12.5,' S: TIGHTEN RTOL')",
                 {excbal(), time});
      code = kCentreEnergy;
      ok = false;
      break;
    }
    if (kigni > 0) horide(1, nsymb[kigni - 1], time, s[kigni - 1], iun6, tign, tref);
    updext(-1, neq, s, smin);
    updext(1, neq, s, smax);
    if (kgsen != 0) {
      updvar(-1, neq, npar, s + neq, bout.nspe, bout.ispe.data(), senmin);
      updvar(1, neq, npar, s + neq, bout.nspe, bout.ispe.data(), senmax);
    }
    sens_floor.step(s + neq);
    if (kmana != 0) {
      int ires = 0;
      updinr(ipar[kNr], time, s, sp, f, ires, rpar, ipar);
    }

    // Output decision.
    const bool last = time >= 0.999999999 * tend;
    bool output = last;
    if (!last) {
      if (tsteps > 0) {
        output = !(tout * (1.0 - 1e-14) > time);
      } else if (tbeg > time) {
        ncou = 0;
      } else {
        ++ncou;
        if (ncou == incou) {
          output = true;
          ncou = 0;
        }
      }
    }
    if (output && nta >= most_points) {
      // The read-back at the end of the data set has no room for another
      // point: the data set ends here, its points so far intact.
      fio::write(iun6,
                 "(' ',5X,'ERROR - MORE THAN',I9,' OUTPUT POINTS IN THE DATA SET: T =',1PE12.5,"
                 "' (AT MOST',I9,' FIT THE OUTPUT AT ITS END)')",
                 {static_cast<long long>(nta), time, most_points});
      fio::write(iun6,
                 "(' ',5X,'NT < 0 WRITES A ROW EVERY |NT| STEPS: GIVE A LARGER |NT|, OR NT > 0 FOR ROWS AT FIXED ',"
                 "'OUTPUT TIMES')");
      code = kTooManyPoints;
      ok = false;
      break;
    }
    if (output) {
      ++nta;
      // An integrator that keeps no derivative: evaluate it for the block.
      if (!integrator->keeps_derivative()) {
        int n = neq;
        hordes(n, time, s, sp, rpar, ipar);
      }
      horou1(nta, nspec, names, time, iun6, iun8, s, neq);
      sens_floor.output(time, s + neq, s);
      interval.output(time);
      if (isto == 1) outrst(neq, time, iun18, s, sp);
      if (spopt1.icent > 0) exccal(time, nta);
      if (kmana != 0) horour(ipar[kNr], kmana, last ? 1 : 0, iun10);
      if (!(tout * (1.0 - 1e-14) > time)) {
        kout = std::max(kout + 1, static_cast<long long>(std::floor((time - tbeg) / dt)) + 1);
        tout = tout_of(kout);
        if (tout <= time) tout = tout_of(++kout);
      }
    }
    if (last) break;
    // The detonation model ends where the flow comes to rest, short of the
    // end of the tube: a failed data set.
    if (deton) {
      const double vel = detonation_velocity(s);
      if (vel < 3.0) {
        fio::write(iun6, "(' ',5X,'ERROR - DETONATION: THE FLOW CAME TO REST AT X =',1PE12.5,' M (VELOCITY',1PE12.5,"
                         "' M/S)')",
                   {time, vel});
        code = kFlowAtRest;
        ok = false;
        break;
      }
    }
  }
  run_stats.jac += integrator->matrices();

  // End of the data set: partition of the real work space for the read-back.
  const long long n1 = 1, n2 = neq + 3, n3 = 2LL * neq + 5;
  const long long n4 = n3 + nta, n5 = n4 + nta, n6 = n5 + nta, n7 = n6 + nta;
  const long long n8 = n7 + static_cast<long long>(neq) * nta;
  const long long n9 = n8 + static_cast<long long>(neq) * nta;
  const long long nrwa = n9 - 1;
  if (nrwa > mxlrw) {
    fio::write(iun6,
               "('1',1X,'ERROR - NEEDED REAL WORK SPACE (',I7,') > ','SUPPLIED REAL WORK SPACE(',I7,') IN TRAJ')",
               {nrwa, static_cast<long long>(mxlrw)});
    model_abnormal_end(iun6);
  }
  if (nrwa > static_cast<long long>(rwork.size())) rwork.resize(static_cast<std::size_t>(nrwa));
  double* rw = rwork.data() - 1;
  const int ndim = kgsen != 0 ? neq : (npar + 1) * neq;
  // The message comes before the output of the data set: its tables, plots
  // and analyses cover the integrated part only, and read as such.
  if (!ok) {
    // The detonation model integrates over the distance behind the shock:
    // its failure is placed in m, not in s.
    if (deton)
      fio::write(iun6,
                 "(' ',5X,'ERROR - INTEGRATION FAILED IN DATA SET NO.',A,' AT X =',1PE12.5,' M (CODE',I5,')')",
                 {diviva::count_field(nca, 4), time, code});
    else
      fio::write(iun6,
                 "(' ',5X,'ERROR - INTEGRATION FAILED IN DATA SET NO.',A,' AT T =',1PE12.5,' S (CODE',I5,')')",
                 {diviva::count_field(nca, 4), time, code});
    if (integrator->sensitivities_failed()) report_sensitivity_failure(iun6, rtols, atols);
  }
  // LIMEX chooses its steps and judges their error by the state alone; its
  // sensitivities ride along, and a step is accepted whether or not their
  // extrapolation has met RTOS.  Hydrogen-air at 1 atm and 1000 K: 59 of 61
  // steps at the default RTOL, 152 of 218 at 1e-8; the pair of H + O2 =
  // O + OH at 1 ms came out 19 K against 1.765 K by whole runs, +7.7 % at
  // RTOL 1e-6 and -8 % at 1e-8.  Held to RTOS in its error test, LIMEX needs
  // more than its 4000 steps.  The tables of such a run say so, and name the
  // integrator that controls them.
  if (hold == SensitivityHold::kAlongside) {
    fio::write(iun6,
               "(' ',5X,'WARNING - LIMEX (OPTION EXTRAP. 1) DOES NOT CONTROL THE ERROR OF THE SENSITIVITIES: ',"
               "'THEIR TABLES MAY BE FAR OFF, EVEN IN SIGN',/,6X,'(RTOS AND ATOS DO NOT BOUND THEM); ',"
               "'FOR SENSITIVITIES YOU REPORT USE DASSL (LEAVE OUT OPTION EXTRAP.)')");
  }
  result_block_outcome(ok, time);
  horou2(nca, nspec, ndim, neq, names, iun8, iun6, tso,
         {.npt = nta, .time = rw + n3, .t = rw + n4, .ctot = rw + n5, .p = rw + n6, .y = rw + n7}, rw + n1, rw + n2,
         smax, ipar);
  close_unit(iun8);
  // The values that the floor flags, measured by a tighter run where the
  // integrator holds the sensitivities in its error test.
  if (ok && hold == SensitivityHold::kErrorTest && !deton) {
    cost.steps = steps;
    cost.evaluations = run_stats.fcn - evaluations_before;
    check_sensitivities(start, equations, control, cost, rpar, ipar, sens_floor);
  }
  sens_floor.report(iun6, names);
  warn_outside_thermo_range(iun6, nspec, nsymb, nta, rw + n4);
  // Summary of the exothermic centre from the temperatures, pressures and
  // times of the output points.  A failed data set has a history cut short
  // at the reached time: its largest heating rate so far gives induction and
  // excitation times that read like results.  It gets no summary, and the
  // files of an earlier data set are removed, as they would pass for its own.
  if (spopt1.icent > 0) {
    if (ok) {
      excout(iun6, nta, rw + n4, rw + n6, rw + n3);
    } else {
      std::error_code ec;
      for (const char* file : {"Extcenter.dat", "Extinit.dat"}) std::filesystem::remove(file, ec);
      fio::write(iun6, "(' ',5X,'ERROR - NO SUMMARY OF THE EXOTHERMIC CENTRE (Extcenter.dat, Extinit.dat) FOR A ',"
                       "'FAILED DATA SET')");
    }
  }
  // A failed data set has a profile cut short at the reached time: its
  // steepest slope so far is no ignition delay, and nothing is reported
  // (no box, no line in the ignition-delay list that reads like a result).
  if (kigni > 0 && ok) horide(2, nsymb[kigni - 1], time, s[kigni - 1], iun6, tign, tref);
  // Likewise the extremes of the sensitivities of a failed data set are
  // those of its first part only (before ignition they are orders of
  // magnitude below the true ones, in another ranking): no overview.
  if (kgsen > 0 && ok) {
    horogs(nspec, ipar[kNr], neq, names, iun6, tso, kgsen, bout.nspe, bout.ispe.data(), npar, senmax, senmin);
  }
  if (kmana > 0) qelmec(static_cast<int>(iwork.size()), iwork.data(), 2LL * lrw, rwork.data(), iun10, iun6);
  // The outcome concerns the tables of this data set only.
  result_block_outcome(true, time);

  return ok;
}

}  // namespace qelsim
