// Multi-zone driver: consistent initial derivatives, one integrator step per
// pass (DASSL with a banded iteration matrix, LIMEX with block-tridiagonal
// storage for more than one zone), output points at the requested times and
// the end-of-run output; then the answer check, the same data set integrated
// once more from its start, quietly, at a hundredth of the tolerances, and
// its comparison in the listing.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/output/mulout.h"
#include "qelsim/output/output.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/wall.h"
#include "diviva/problem/wall.h"
#include "qelsim/timeloop/integrator.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim/timeloop/zonecheck.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// LIMEX forms its Jacobian by differences; this routine is never called.
void mulzon_dumjac(int, int, double, const double*, double*, double*, int*, int&, int*) {
  fio::write(iun6, "(' ',5X,'ERROR - ANALYTIC JACOBIAN REQUESTED FROM THE MULTI-ZONE EQUATIONS')");
  abnormal_end();
}

}  // namespace

void zone_tolerances(int neqr, int nzone, const double* s, double rtol, double atol, std::vector<double>& scale,
                     std::vector<double>& dassl_atol) {
  const Locsm& L = locsm;
  const auto n = static_cast<std::size_t>(neqr) * static_cast<std::size_t>(nzone);
  scale.assign(n, atol);
  for (int l = 0; l < nzone; ++l) {
    const std::size_t o = static_cast<std::size_t>(l) * static_cast<std::size_t>(neqr);
    // The zero of the internal energy is that of the enthalpy data, which the
    // energy of a zone may cross: its errors are measured against 1 % of the
    // zone's p/rho at the start (R T / M) where |u| is smaller.
    const double pv = s[o + static_cast<std::size_t>(L.ip - 1)] / s[o + static_cast<std::size_t>(L.irho - 1)];
    scale[o + static_cast<std::size_t>(L.iu - 1)] = std::max(atol, 0.01 * std::abs(pv));
  }
  // DASSL's absolute tolerances: RTOL times the scales, but not below 1e-24.
  // Smaller ones (RTOL 1e-10 with ATOL 1e-18 gives 1e-28) ask the corrector
  // for values of a mass fraction far below the rounding of the zone sums:
  // ten zones of hydrogen-air then failed at t = 5e-16 s (code -7).
  constexpr double kLeastAbsoluteTolerance = 1e-24;
  dassl_atol.resize(n);
  for (std::size_t i = 0; i < n; ++i) dassl_atol[i] = std::max(rtol * scale[i], kLeastAbsoluteTolerance);
}

void mulzon_work_sizes(int neqr, int nzone, long long& lrw, long long& liw) {
  const long long nr = neqr, nz = nzone, n = nr * nz;
  // Iteration matrices: dense for one zone; otherwise the band of DASSL
  // ((2 ML + MU + 1) N with ML = MU = 2 NEQR - 1) or the Jacobian and the
  // iteration matrix of LIMEX, three blocks of NEQR x NEQR per zone each.
  const long long mat = nz == 1 ? 4 * n * n : 6 * nr * n + 4 * n;
  lrw = 2000 + 80 * n + mat;
  liw = 1000 + 20 * n;
}

void muliva(int neqr, int nzone, double time, double* rpar, int* ipar, double* s, double* sp, double* f) {
  const std::size_t n = static_cast<std::size_t>(neqr) * static_cast<std::size_t>(nzone);
  std::fill(sp, sp + n, 0.0);
  muldes(neqr, nzone, ipar[kNspec], time, s, f, rpar, ipar);
  std::copy(f, f + n, sp);
}

std::string zone_variable(int k, int neqr, const std::string* nsymb) {
  const Locsm& L = locsm;
  const int zone = (k - 1) / neqr + 1, pos = (k - 1) % neqr + 1;
  std::string what;
  if (pos > L.ioff && pos <= L.ioff + L.nspec) {
    what = nsymb[pos - L.ioff - 1];
  } else if (pos == L.iu) {
    what = "U (J/KG)";
  } else if (pos == L.iv) {
    what = "V (M**3)";
  } else if (pos == L.irho) {
    what = "RHO (KG/M**3)";
  } else if (pos == L.ig) {
    what = "G (J)";
  } else {
    what = "P (PA)";
  }
  return "ZONE " + std::to_string(zone) + " " + what;
}

namespace {

// The largest of a value followed along the accepted steps, taken from the
// parabola through the largest step value and its two neighbours: the
// largest step value alone stands where a step happened to end, below the
// peak by as much as the steps are far apart there (a motored engine at
// RTOL 5e-3 whose rows lie within 0.1 % of the converged pressure had its
// largest row 2.5 % below the converged peak).
class PeakTrace {
 public:
  void add(double t, double v) {
    if (n_ == 0 || v > best_v_) {
      best_t_ = t;
      best_v_ = v;
      before_ = n_ > 0;
      before_t_ = last_t_;
      before_v_ = last_v_;
      after_ = false;
    } else if (!after_ && last_t_ == best_t_) {
      after_ = true;
      after_t_ = t;
      after_v_ = v;
    }
    last_t_ = t;
    last_v_ = v;
    ++n_;
  }
  // The peak: the step value where it stands at the first or the last
  // step, the vertex of the parabola otherwise (never further above the
  // largest step value than that is above the lower of its neighbours).
  double peak() const {
    if (!before_ || !after_) return best_v_;
    const double h0 = best_t_ - before_t_, h1 = after_t_ - best_t_;
    if (!(h0 > 0.0 && h1 > 0.0)) return best_v_;
    const double d0 = (best_v_ - before_v_) / h0, d1 = (after_v_ - best_v_) / h1;  // slopes either side
    const double c = (d1 - d0) / (h0 + h1);                                          // half the curvature
    if (!(c < 0.0)) return best_v_;
    // The parabola about the largest step: v + b x + c x^2, b its slope there.
    const double b = d0 + c * h0;
    const double rise = -b * b / (4.0 * c);
    return best_v_ + std::min(rise, best_v_ - std::min(before_v_, after_v_));
  }

 private:
  long long n_ = 0;
  double best_t_ = 0.0, best_v_ = 0.0, before_t_ = 0.0, before_v_ = 0.0, after_t_ = 0.0, after_v_ = 0.0;
  bool before_ = false, after_ = false;
  double last_t_ = 0.0, last_v_ = 0.0;
};

// The time where a temperature followed from (t0, x0) to (t1, x1) passes
// level, read on the straight line between the two steps.
double passes(double t0, double x0, double t1, double x1, double level) {
  return t0 + (level - x0) * (t1 - t0) / (x1 - x0);
}

// The quantities of ZoneAnswer followed along the accepted steps.
class AnswerTrace {
 public:
  AnswerTrace(int neqr, int nzone, int nspec) : neqr_(neqr), nzone_(nzone), nspec_(nspec) {
    c_.resize(static_cast<std::size_t>(nspec) + 1);
    const auto nz = static_cast<std::size_t>(nzone);
    tz_.assign(nz, 1000.0);
    zone_threshold_.assign(nz, kIgnitionTemperature);
    last_tz_.assign(nz, 0.0);
    a_.zone_ignition.assign(nz, std::numeric_limits<double>::quiet_NaN());
    a_.zone_end_t.assign(nz, 0.0);
  }
  void start(double time, const double* s) {
    observe(time, s);
    double hottest = 0.0;
    for (const double t : tz_) hottest = std::max(hottest, t);
    threshold_ = std::max(kIgnitionTemperature, hottest + kIgnitionRise);
    for (std::size_t l = 0; l < tz_.size(); ++l) {
      zone_threshold_[l] = std::max(kIgnitionTemperature, tz_[l] + kIgnitionRise);
    }
    last_time_ = time;
    last_hot_ = hottest;
    last_tz_ = tz_;
  }
  void step(double time, const double* s) {
    ++steps_;
    a_.steps = steps_;
    observe(time, s);
    double hottest = 0.0;
    for (const double t : tz_) hottest = std::max(hottest, t);
    if (std::isnan(a_.ignition) && last_hot_ < threshold_ && hottest >= threshold_) {
      a_.ignition = passes(last_time_, last_hot_, time, hottest, threshold_);
    }
    for (std::size_t l = 0; l < tz_.size(); ++l) {
      double& ignition = a_.zone_ignition[l];
      if (std::isnan(ignition) && last_tz_[l] < zone_threshold_[l] && tz_[l] >= zone_threshold_[l]) {
        ignition = passes(last_time_, last_tz_[l], time, tz_[l], zone_threshold_[l]);
      }
    }
    last_time_ = time;
    last_hot_ = hottest;
    last_tz_ = tz_;
  }
  ZoneAnswer answer() const {
    ZoneAnswer a = a_;
    a.peak_t = peak_t_.peak();
    a.peak_p = peak_p_.peak();
    return a;
  }
  long long steps() const { return steps_; }

 private:
  void observe(double time, const double* s) {
    const Locsm& L = locsm;
    double msum = 0.0, mt = 0.0;
    for (int l = 0; l < nzone_; ++l) {
      const double* z = s + static_cast<std::ptrdiff_t>(l) * neqr_;
      const double rho = z[L.irho - 1], p = z[L.ip - 1], v = z[L.iv - 1];
      double t = tz_[static_cast<std::size_t>(l)], ctot = 0.0, r = 0.0;
      if (state_from_enthalpy(nspec_, z[L.iu - 1] + p / rho, rho, false, z + L.ioff, t, ctot, c_.data(), r)) {
        tz_[static_cast<std::size_t>(l)] = t;
      }
      msum += rho * v;
      mt += rho * v * tz_[static_cast<std::size_t>(l)];
    }
    const double tmean = mt / msum, p = s[L.ip - 1];
    peak_t_.add(time, tmean);
    peak_p_.add(time, p);
    a_.end_t = tmean;
    a_.end_p = p;
    a_.end_time = time;
    a_.zone_end_t = tz_;
  }
  int neqr_, nzone_, nspec_;
  std::vector<double> c_, tz_;
  double threshold_ = kIgnitionTemperature;
  double last_time_ = 0.0, last_hot_ = 0.0;
  std::vector<double> zone_threshold_, last_tz_;
  PeakTrace peak_t_, peak_p_;
  long long steps_ = 0;
  ZoneAnswer a_;
};

// Tolerances and outputs of one integration of a data set.
struct ZoneRun {
  double rtol = 0.0, atol = 0.0;
  bool quiet = false;  // the answer only: no listing, no point store, no result files, no report
  long long most_steps = 0;  // the run stops (false) after this many steps; 0: no limit
  long long most_evaluations = 0;  // or after this many evaluations of the equations; 0: no limit
  // Where the run (not quiet) was given up by its integrator on zone
  // states that could not be turned into a temperature, or at an ATOL above
  // kZoneLooseAtol: what the listing says after its failure line (the ATOL
  // that takes the data set to its end).
  std::function<void(const ZoneAnswer&)> on_failure;
};

// Integrates the data set of c from its start state in c.s with the
// tolerances of run; with run.quiet nothing is written anywhere.
bool integrate(TimeLoopCall& c, int neqr, int multiz, int kinte, const ZoneRun& run, ZoneAnswer& answer) {
  const bool quiet = run.quiet;
  const int nspec = c.nspec;
  const std::string* nsymb = c.nsymb;
  double& time = c.time;
  int& nta = c.nta;
  double *s = c.s, *sp = c.sp, *f = c.f, *smin = c.smin, *smax = c.smax;
  double* rpar = c.rpar;
  int* ipar = c.ipar;
  const double* cint = c.cint;
  diviva::ZeroedArray<double>& rwork = *c.rwork;
  std::vector<int>& iwork = *c.iwork;
  if (!quiet) {
    fio::write(iun6,
               "(1X,/,1X,79('*'),/,1X,4('*'),5X,' SUBSYSTEM   INTEGRATION     (VERSION OF 09/01/2005)         ',5X,"
               "4('*'),/,1X,79('*'))");
  }
  locsm.nzone = multiz;
  const int nzone = multiz;
  // Output times, tolerances and initial step of the data set.
  auto [tbeg, tend, tsteps, atol_given, rtol_given, atols, rtols, step] = Btime::unpack(cint);
  const double rtol = run.rtol, atol = run.atol;
  nta = 0;
  if (tend - tbeg < 1.0E-20) return true;

  const int neqt = neqr * nzone;
  {
    long long lrw = 0, liw = 0;
    mulzon_work_sizes(neqr, nzone, lrw, liw);
    if (lrw > mxlrw || liw > mxliw) {
      fio::write(iun6,
                 "('1',1X,'ERROR - NEEDED REAL WORK SPACE (',I9,') > ','SUPPLIED REAL WORK SPACE(',I9,') IN MULZON')",
                 {lrw, static_cast<long long>(mxlrw)});
      abnormal_end();
    }
    rwork.assign_zeros(std::max(rwork.size(), static_cast<std::size_t>(lrw)));
    if (static_cast<long long>(iwork.size()) < liw) iwork.assign(static_cast<std::size_t>(liw), 0);
    std::fill(iwork.begin(), iwork.end(), 0);
  }

  // Output schedule.
  int ncou = 0;
  const double dt = (tend - tbeg) / std::abs(tsteps);
  const int incou = static_cast<int>(0.1 - std::min(tsteps, 0.0));
  double tout = tbeg == 0.0 ? tbeg + dt : tbeg;
  tout = std::max(tout, time);

  // The report of the engine's wall laws, an output step of its own at the
  // start of the data set.
  if (!quiet && spopt1.iengin > 0 && boptl.iwall > 0 && time < 1.0E-30 && boptl.iwall != diviva::kWallReserved) {
    wall_report(boptl.iwall, bsurr.svrat);
  }
  muliva(neqr, nzone, time, rpar, ipar, s, sp, f);
  AnswerTrace trace(neqr, nzone, nspec);
  trace.start(time, s);
  if (!quiet) {
    open_unit(-1, iun8, "");
    updext(0, neqt, s, smin);
    updext(0, neqt, s, smax);
    if (tbeg < 1.0E-12) {
      nta = 1;
      mulou1(nta, nspec, nsymb, time, iun6, iun8, s, neqr, nzone);
    }
  }
  // Integrator set-up.  Both integrators measure the error of a value
  // against max(|value|, scale): LIMEX through its vector of thresholds,
  // DASSL through absolute tolerances RTOL times the same scales.
  std::vector<double> scale, dassl_atol;
  zone_tolerances(neqr, nzone, s, rtol, atol, scale, dassl_atol);
  const std::vector<double> dassl_rtol(scale.size(), rtol);
  // The explicit integrator cannot advance this system (refused at input):
  // the zone equations have no explicit form.
  const ModelEquations equations{.model = "MULTI-ZONE MODEL",
                                 .residual = mulres,
                                 .left = mullef,
                                 .right = mulrig,
                                 .jacobian = mulzon_dumjac,
                                 .nzc = (neqr - 3) * nzone,
                                 .nzv = 2 * nzone};
  // Continuation with a new Jacobian at every step: a kept one, only
  // rescaled, is stale in the algebraic rows of the zone equations, and
  // the columns of the next step then differ by amounts of the order of
  // its staleness, not of the step (examples/h2-air-multizone at RTOL
  // 1e-8: steps of 1e-9 s while the cooler zone approaches its ignition,
  // 2998 steps instead of 1279).
  // DASSL scales the rows of its iteration matrix: the rows of u, V and
  // the species carry CJ = 1/H (the energy row CJ p/rho^2 in the column of
  // rho), the algebraic rows of rho, G and p only their own scale, and at
  // the steps of 1e-17 s that RTOL 1e-9 takes at the start the algebraic
  // rows were lost in the rounding of the factorisation: two zones that
  // exchange heat failed with CORRECTOR FAILED TO CONVERGE REPEATEDLY.
  // A total volume that moves with time (crank drive, volume profile) enters
  // the pressure equation explicitly: LIMEX takes its time derivative into
  // every stage, or its columns disagree by amounts that no step size removes.
  const IntegrationControl control{.n = neqt,
                                   .step = step,
                                   .rtol = rtol,
                                   .atol = atol,
                                   .scale = scale,
                                   .dassl_rtol = dassl_rtol,
                                   .dassl_atol = dassl_atol,
                                   .rtols = rtols,
                                   .atols = atols,
                                   .print_level = quiet ? 0 : kinte,
                                   .all_columns = false,
                                   .zone_equations = neqr,
                                   .zones = nzone,
                                   .time_dependent = spopt1.iengin > 0 || bpoi.np(2) > 1,
                                   .new_jacobian_every_step = true,
                                   .scale_rows = true};
  const std::unique_ptr<Integrator> integrator = make_integrator(c.iint, equations, control, integrator_work(c));
  if (!integrator) abnormal_end();

  // The zone masses of the start, which every accepted step keeps (the
  // equations hold them only as d(rho V)/dt = 0), and the largest change
  // that remained (the zone and the signed fraction).
  std::vector<double> mass(static_cast<std::size_t>(nzone)), before(static_cast<std::size_t>(neqt)),
      moved(static_cast<std::size_t>(neqt));
  for (int l = 1; l <= nzone; ++l) mass[static_cast<std::size_t>(l - 1)] = zone_mass(s, neqr, l);
  int mass_zone = 0;
  double mass_change = 0.0;

  bool ok = true;
  int code = 0;
  int stalled = 0;
  IntervalSteps interval(time);
  // The zone whose state the integrator's last evaluations could not turn
  // into a temperature where it gave up, and their time.
  int unconverted = 0;
  double unconverted_time = 0.0;
  long long kc_refusals = diviva::kc_trial_underflows();
  const long long evaluations_before = zone_equation_evaluations();
  bool over_cost = false;
  while (time < 0.999999999 * tend) {
    const double tprev = time;
    forget_unconverted_zone();
    if (integrator->advance(time, s, sp, tend) == StepOutcome::kFailed) {
      code = integrator->code();
      ok = false;
      unconverted = unconverted_zone(unconverted_time);
      break;
    }
    // An evaluation of the step was refused for an equilibrium constant
    // that came out 0: the equations at the accepted state, outside every
    // trial, where such a constant ends the run with its message.  (The
    // answer check's quiet run has no listing for it: a refusal there at
    // every state fails that run, and the listing says it was not made.)
    if (kc_refusals_since(kc_refusals) && !quiet) muldes(neqr, nzone, nspec, time, s, f, rpar, ipar);
    if (const int failure = step_failure(
            time, tprev, stalled, neqt, s, [&](int k) { return zone_variable(k, neqr, nsymb); }, interval,
            tsteps > 0.0 ? std::min(tout, tend) : tend)) {
      code = failure;
      ok = false;
      break;
    }
    std::copy(s, s + neqt, before.begin());
    if (keep_zone_masses(time, s, mass.data())) {
      for (int i = 0; i < neqt; ++i) moved[static_cast<std::size_t>(i)] = s[i] - before[static_cast<std::size_t>(i)];
      integrator->state_moved(moved.data());
    }
    for (int l = 1; l <= nzone; ++l) {
      const double change = zone_mass(s, neqr, l) / mass[static_cast<std::size_t>(l - 1)] - 1.0;
      if (std::abs(change) > std::abs(mass_change)) {
        mass_change = change;
        mass_zone = l;
      }
    }
    trace.step(time, s);
    if (run.most_steps > 0 && trace.steps() >= run.most_steps && time < 0.999999999 * tend) {
      ok = false;
      break;
    }
    if (run.most_evaluations > 0 && zone_equation_evaluations() - evaluations_before > run.most_evaluations &&
        time < 0.999999999 * tend) {
      ok = false;
      over_cost = true;
      break;
    }
    if (!quiet) {
      integrator->report_step(time);
      updext(-1, neqt, s, smin);
      updext(1, neqt, s, smax);
    }
    // Output decision.
    bool output = false;
    if (time >= 0.999999999 * tend) {
      output = true;
    } else if (tsteps <= 0.0 || time >= tout - 1.0E-14 * tout) {
      ++ncou;
      if (tsteps > 0.0) {
        output = true;
      } else if (time < tbeg) {
        ncou = 0;
      } else if (ncou == incou) {
        ncou = 0;
        output = true;
      }
    }
    if (output) {
      ++nta;
      if (!quiet) mulou1(nta, nspec, nsymb, time, iun6, iun8, s, neqr, nzone);
      interval.output(time);
      if (dt > 0.0) {
        while (tout <= time) tout += dt;
      }
    }
  }

  answer = trace.answer();
  answer.over_budget = run.most_steps > 0 && answer.steps >= run.most_steps && !ok;
  answer.evaluations = zone_equation_evaluations() - evaluations_before;
  answer.over_cost = over_cost;
  answer.code = ok ? 0 : code;
  answer.unconverted_zone = unconverted;
  answer.unconverted_time = unconverted_time;
  if (quiet) return ok;

  // Work space of the end-of-run output.
  const long long n1 = 1, n2 = neqr + 3, n3 = n2 + neqr + 2;
  const long long nz = nzone;
  const long long n4 = n3 + nta * nz, n5 = n4 + nta * nz, n6 = n5 + nta * nz, n7 = n6 + nta * nz;
  const long long n8 = n7 + nta * nz * neqr, n9 = n8 + static_cast<long long>(nta) * neqr;
  const long long nrwa = n9 - n1;
  if (nrwa > mxlrw) {
    fio::write(iun6, "('1',1X,'ERROR - NEEDED REAL WORK SPACE (',I7,') > ','SUPPLIED REAL WORK SPACE(',I7,') IN TRAJ')",
               {nrwa, static_cast<long long>(mxlrw)});
    model_abnormal_end(iun6);
  }
  // The message comes before the output of the data set, which covers the
  // integrated part only.
  if (!ok) {
    fio::write(iun6, "(' ',5X,'ERROR - MULTI-ZONE INTEGRATION FAILED AT T =',1PE12.5,' S (CODE',I5,')')", {time, code});
    // The integrator gave up on states it tried: what failed, where the
    // code of its line (DASSL -10, LIMEX -3 and -11) would say nothing of it.
    if (unconverted > 0) {
      fio::write(iun6,
                 "(' ',7X,'THE INTEGRATOR GAVE UP ON TRIAL STATES OF ZONE',I3,' THAT COULD NOT BE TURNED INTO A ',"
                 "'TEMPERATURE',/,' ',7X,'(THE LINES IEX ABOVE), THE LAST AT T =',1PE12.5,' S')",
                 {unconverted, unconverted_time});
    }
    // What helps, measured: at a loose ATOL the integrator's failures
    // (DASSL -6, -7, -10, LIMEX -2, -3, -11) went with ATOL, and a tighter
    // one took the runs through (bench/answer_check_limit_sweep.txt).
    if (run.on_failure && code > kTooManyPoints && (unconverted > 0 || atol > kZoneLooseAtol)) {
      run.on_failure(answer);
    }
  }
  if (mass_zone > 0 && std::abs(mass_change) > kZoneMassTolerance) warn_zone_mass(iun6, mass_zone, mass_change, rtol);
  result_block_outcome(ok, time);
  mulou2(nspec, neqr, nsymb, iun8, iun6, nta, nzone, ok);
  close_unit(iun8);
  // The outcome concerns the tables of this data set only.
  result_block_outcome(true, time);
  return ok;
}

// One row of the answer check: the quantity, its value in this run and in
// the tighter one, its bound, and whether they agree.
struct CheckRow {
  std::string what;
  std::string name;  // in the warning
  double mine, tight;  // NaN: none (no ignition)
  std::string bound;
  bool agree;
  bool time = false;      // a time in s (written with an exponent)
  bool ignition = false;  // an ignition row
  bool one_only = false;  // an ignition in one of the two runs only
};

std::string check_value(double x, const char* fmt) {
  return std::isnan(x) ? std::string("          NONE") : fio::write_string(fmt, {x});
}

}  // namespace

void check_zone_answer(const double* cint, int iint, int multiz, double start, const ZoneAnswer& mine,
                       const ZoneRunAgain& run_again) {
  auto [tbeg, tend, tsteps, atol, rtol, atols, rtols, step] = Btime::unpack(cint);
  if (!(std::max(rtol * kZoneCheckFactor, kZoneCheckLeastRtol) < rtol)) {
    fio::write(iun6,
               "(' ',5X,'ANSWER CHECK - NOT MADE: RTOL',1PE9.2,' IS AT THE SMALLEST RELATIVE TOLERANCE ',"
               "'THE CHECK TAKES')",
               {rtol});
    return;
  }
  const long long most_steps = std::max(kZoneCheckStepFactor * mine.steps, kZoneCheckLeastSteps);
  // The check's runs together may evaluate the equations at most
  // kZoneCheckCostFactor times as often as this run did; each run of the
  // check takes what the runs before it left.
  const long long most_cost = kZoneCheckCostFactor * std::max(mine.evaluations, 1LL);
  long long spent = 0;
  auto cost_limit = [&] {
    return fio::write_string("('MORE THAN',I9,' EVALUATIONS OF THE EQUATIONS,',I3,' TIMES THIS RUN')",
                             {most_cost, static_cast<int>(kZoneCheckCostFactor)});
  };
  ZoneAnswer tight;
  double rtol_check = rtol, atol_check = atol, time = start;
  bool ok = false;
  // The check's run is DASSL's at RTOL/100, whatever integrator the run
  // took: LIMEX stops after 4000 steps, which it needs at a hundredth of the
  // RTOL in the engine with GRI-Mech 3.0 (two zones at RTOL 1e-6: the check's
  // run at 1e-8 stopped there and was made again at 1e-7, 7.8 times the
  // run's time), while DASSL takes the tight tolerances in fewer and cheaper
  // steps.  Where that run fails or takes more steps than the check allows,
  // it is made at RTOL/10; where DASSL gives up on a run of an integrator
  // with a step limit (LIMEX), that integrator makes it at RTOL/10, unless
  // DASSL stopped at the check's step budget, which a step limit does not
  // raise.
  struct Attempt {
    int integrator;
    double factor;
  };
  std::vector<Attempt> attempts = {{kDassl, kZoneCheckFactor}, {kDassl, kZoneCheckFallbackFactor}};
  if (limits_steps(iint)) attempts.push_back({iint, kZoneCheckFallbackFactor});
  int integrator = kDassl;
  double factor = kZoneCheckFactor;
  for (const Attempt& attempt : attempts) {
    if (limits_steps(attempt.integrator) && tight.over_budget) break;
    if (tight.over_cost) break;
    integrator = attempt.integrator;
    factor = attempt.factor;
    rtol_check = std::max(rtol * factor, kZoneCheckLeastRtol);
    atol_check = std::max(atol * factor, kZoneCheckLeastAtol);
    time = start;
    tight = ZoneAnswer{};
    ok = run_again({.integrator = integrator,
                    .rtol = rtol_check,
                    .atol = atol_check,
                    .most_steps = most_steps,
                    .most_evaluations = most_cost - spent},
                   time, tight);
    spent += tight.evaluations;
    if (ok) break;
  }
  // The integrator of the check's run, named where it is not the run's own.
  const std::string with = integrator == iint ? std::string() : std::string(" WITH DASSL");
  // The check could not be made: the listing says so (in words that do not
  // read as a failure of the data set itself), and why its run stopped.
  // Why a run of the check stopped short of the end, whose step limit came
  // from LIMIT.
  auto why_stopped = [&](const ZoneAnswer& a, const std::string& limit) {
    if (a.over_cost) return cost_limit();
    if (a.over_budget) return limit;
    if (a.code == kNonFinite) return std::string("THE STATE CAME OUT NOT FINITE");
    if (a.code == kCrawling) return fio::write_string("('THE STEPS CRAWLED, CODE',I4)", {a.code});
    if (a.code == kStalled) return fio::write_string("('THE TIME STALLED, CODE',I4)", {a.code});
    return fio::write_string("('THE INTEGRATOR GAVE UP, CODE',I4)", {a.code});
  };
  if (!ok) {
    const std::string why =
        why_stopped(tight, check_step_limit(most_steps, kZoneCheckStepFactor, mine.steps, "THIS RUN"));
    fio::write(iun6,
               "(' ',5X,'WARNING - ANSWER CHECK: NOT MADE; THE DATA SET RUN AGAIN',A,' AT RTOL',1PE9.2,' STOPPED AT T =',"
               "1PE12.5,' S (',A,')',/,' ',7X,'THE RESULTS OF THIS RUN (RTOL',1PE9.2,') ARE NOT CHECKED')",
               {with, rtol_check, time, why, rtol});
    // The check stopped at its cost: what the user can do instead.
    if (tight.over_cost) {
      fio::write(iun6, "(' ',7X,'JUDGE IT WITH A WHOLE RUN OF YOUR OWN AT RTOL',1PE9.2,' AND ATOL',1PE9.2)",
                 {rtol_check, atol_check});
    }
    return;
  }
  const bool engine = spopt1.iengin > 0;
  auto angle = [&](double t) { return std::isnan(t) ? t : engda1.cabeg + 6.0 * engda1.speed * t; };
  auto within = [&](double a, double b, double share, double agreement) {
    return std::abs(a - b) <= agreement * share * std::abs(b);
  };
  // The rows of the check: this run's answer A against the answer B of a
  // tighter run, each row agreeing where they differ by at most AGREEMENT
  // of its bound.  An ignition row: as a crank angle within
  // kZoneCheckDegrees, or as a time within kZoneCheckIgnitionShare of the
  // time from the start of the integration (not from TSTA, the first output
  // time, which moves the bound without moving the ignition); an ignition in
  // one run and none in the other never agrees.
  auto compare = [&](const ZoneAnswer& a, const ZoneAnswer& b, double agreement) {
    auto ignition_row = [&](const std::string& what, const std::string& name, double x, double y) {
      const bool both = !std::isnan(x) && !std::isnan(y);
      const bool neither = std::isnan(x) && std::isnan(y);
      const bool zone = what.rfind("ZONE", 0) == 0;
      CheckRow r;
      if (engine) {
        r = CheckRow{what + (zone ? " (DEG)" : ", CRANK ANGLE (DEG)"), name, angle(x), angle(y),
                     fio::write_string("(F5.1,' DEG')", {kZoneCheckDegrees}),
                     neither || (both && std::abs(angle(x) - angle(y)) <= agreement * kZoneCheckDegrees)};
      } else {
        r = CheckRow{what + (zone ? " (S)" : ", TIME (S)"), name, x, y,
                     fio::write_string("(F5.1,' %')", {100.0 * kZoneCheckIgnitionShare}),
                     neither || (both && within(x - start, y - start, kZoneCheckIgnitionShare, agreement)), true};
      }
      r.ignition = true;
      r.one_only = !both && !neither;
      return r;
    };
    std::vector<CheckRow> rows;
    rows.push_back(ignition_row("IGNITION", "IGNITION", a.ignition, b.ignition));
    const std::string share = fio::write_string("(F5.1,' %')", {100.0 * kZoneCheckShare});
    rows.push_back({"PEAK MEAN TEMPERATURE (K)", "PEAK T", a.peak_t, b.peak_t, share,
                    within(a.peak_t, b.peak_t, kZoneCheckShare, agreement)});
    rows.push_back({"PEAK PRESSURE (BAR)", "PEAK P", 1e-5 * a.peak_p, 1e-5 * b.peak_p, share,
                    within(a.peak_p, b.peak_p, kZoneCheckShare, agreement)});
    rows.push_back({"END MEAN TEMPERATURE (K)", "END T", a.end_t, b.end_t, share,
                    within(a.end_t, b.end_t, kZoneCheckShare, agreement)});
    rows.push_back({"END PRESSURE (BAR)", "END P", 1e-5 * a.end_p, 1e-5 * b.end_p, share,
                    within(a.end_p, b.end_p, kZoneCheckShare, agreement)});
    // With more than one zone, every zone's ignition and end temperature: a
    // small end-gas zone that misfires (or knocks late) hardly moves the
    // means and the first ignition, and its ignition is the knock that a
    // multi-zone engine run is made to predict.  Its ignition temperature is
    // that of the hottest zone, taken from its own start temperature.
    if (multiz > 1) {
      for (int l = 1; l <= multiz; ++l) {
        const auto k = static_cast<std::size_t>(l - 1);
        const std::string zone = fio::write_string("('ZONE',I3)", {l});
        const std::string named = "ZONE " + std::to_string(l);
        rows.push_back(ignition_row(zone + " IGNITION", named + " IGNITION", a.zone_ignition[k], b.zone_ignition[k]));
        rows.push_back({zone + " END TEMPERATURE (K)", named + " END T", a.zone_end_t[k], b.zone_end_t[k], share,
                        within(a.zone_end_t[k], b.zone_end_t[k], kZoneCheckShare, agreement)});
      }
    }
    return rows;
  };
  // The names of the rows that do not agree, and of the ignition rows with
  // an ignition in one run only.
  auto names = [](const std::vector<CheckRow>& rows, bool one_only) {
    std::string out;
    for (const CheckRow& r : rows) {
      if (r.agree || (one_only && !r.one_only)) continue;
      out += std::string(out.empty() ? "" : ", ") + r.name;
    }
    return out;
  };

  // The check's run has an error of its own, which the run alone does not
  // tell, and near an ignition limit it may share this run's error: the data
  // set is therefore run a third time, with DASSL at kZoneCheckFactor squared
  // of the tolerances, wherever the check's run is at RTOL/100 and above
  // the least RTOL the check takes, and this run is judged against that run.
  // Near an ignition limit, and at a loose ATOL, the run at RTOL/100 may be
  // off by most of a bound itself: a hydrogen engine at RTOL 1e-3 and ATOL
  // 1e-3 (H2:O2:N2 3:1:3.76, Wall 2, at 399.1 K, 0.05 K above its limit)
  // ignites at 10.82 degrees, its check's run at 20.51, the converged run at
  // 19.12; and it may be off as far as this run while agreeing with it: a
  // GRI-Mech methane volume profile near its limit (LIMEX at RTOL and ATOL
  // 3e-4) was 1.83 bounds low in peak pressure, its check's run at RTOL 3e-6
  // about two, the two within a quarter of a bound of each other.  Where the
  // third run cannot be made, this run is judged on kZoneCheckThirdRunShare
  // of the bounds from the second.
  const bool at_hundredth = factor == kZoneCheckFactor;
  // The two runs differ by more than kZoneCheckThirdRunShare of a bound
  // (the heading of the table says so).
  const bool settle = at_hundredth && !names(compare(mine, tight, kZoneCheckThirdRunShare), false).empty();
  ZoneAnswer tightest;
  bool third = false;
  const double rtol_third = std::max(rtol * kZoneCheckFactor * kZoneCheckFactor, kZoneCheckLeastRtol);
  const double atol_third = std::max(atol * kZoneCheckFactor * kZoneCheckFactor, kZoneCheckLeastAtol);
  double third_time = start;
  // The third run may take kZoneCheckThirdStepFactor times the steps of
  // the second (a hundredth of the RTOL takes DASSL about twice the steps),
  // or as many as the second could.
  const long long most_third = std::max(kZoneCheckThirdStepFactor * tight.steps, most_steps);
  const bool third_tried = at_hundredth && rtol_third < rtol_check;
  if (third_tried) {
    third = run_again({.integrator = kDassl,
                       .rtol = rtol_third,
                       .atol = atol_third,
                       .most_steps = most_third,
                       .most_evaluations = std::max(most_cost - spent, 1LL)},
                      third_time, tightest);
    spent += tightest.evaluations;
  }
  // The two runs must agree within this share of the bounds: the rest is
  // left to the error of the tighter run itself, so that a run without a
  // warning lies within the bounds of the converged answer.  (A run at
  // RTOL 1e-8 or below, whose check's run is at the least RTOL, is judged
  // on 80 % of the bounds from it where the two agree within a quarter.)
  const double agreement = third                    ? kZoneCheckAgreement
                           : settle || third_tried  ? kZoneCheckThirdRunShare
                           : at_hundredth           ? kZoneCheckAgreement
                                                    : kZoneCheckFallbackAgreement;
  const ZoneAnswer& reference = third ? tightest : tight;
  const double rtol_reference = third ? rtol_third : rtol_check;
  const std::vector<CheckRow> rows = compare(mine, reference, agreement);
  const std::vector<CheckRow> second = third ? compare(mine, tight, agreement) : rows;

  fio::write(iun6, "(' ',5X,'ANSWER CHECK - THE DATA SET RUN AGAIN',A,' AT RTOL',1PE9.2,', ATOL',1PE9.2,A)",
             {with, rtol_check, atol_check, settle || third_tried ? std::string(",") : std::string(":")});
  const int share = static_cast<int>(std::lround(100.0 * kZoneCheckThirdRunShare));
  if (third && settle) {
    fio::write(iun6,
               "(' ',7X,'AND, AS THE TWO RUNS DIFFER BY MORE THAN',I3,' % OF A BOUND, A THIRD TIME AT RTOL',1PE9.2,"
               "', ATOL',1PE9.2,':')",
               {share, rtol_third, atol_third});
  } else if (third) {
    fio::write(iun6, "(' ',7X,'AND A THIRD TIME AT RTOL',1PE9.2,', ATOL',1PE9.2,':')", {rtol_third, atol_third});
  } else if (settle || third_tried) {
    // The third run could not be made: the RTOL of the second is the least
    // the check takes, or the third run stopped short of the end.
    const std::string limit =
        most_third == most_steps
            ? check_step_limit(most_steps, kZoneCheckStepFactor, mine.steps, "THIS RUN")
            : check_step_limit(most_third, kZoneCheckThirdStepFactor, tight.steps, "THE SECOND RUN");
    const std::string differ_by =
        settle ? fio::write_string("('THE TWO RUNS DIFFER BY MORE THAN',I3,' % OF A BOUND AND ')", {share})
               : std::string();
    if (third_tried) {
      fio::write(iun6, "(' ',7X,A,'A THIRD RUN AT RTOL',1PE9.2,' STOPPED AT T =',1PE12.5,' S',/,' ',7X,'(',A,'):')",
                 {differ_by, rtol_third, third_time, why_stopped(tightest, limit)});
    } else {
      fio::write(iun6, "(' ',7X,A,'NO THIRD RUN IS MADE BELOW THAT RTOL:')", {differ_by});
    }
    fio::write(iun6, "(' ',7X,'THIS RUN IS JUDGED ON',I3,' % OF THE BOUNDS FROM THE TIGHTER RUN:')", {share});
  }
  if (third) {
    fio::write(iun6, "(' ',7X,A28,3A14,3X,A)",
               {fio::padded("", 28), "    THIS RUN", " TIGHTER RUN", "TIGHTEST RUN", "BOUND"});
  } else {
    fio::write(iun6, "(' ',7X,A28,2A14,3X,A)", {fio::padded("", 28), "    THIS RUN", " TIGHTER RUN", "BOUND"});
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const CheckRow& r = rows[k];
    const char* fmt = r.time ? "(1PE14.4)" : "(F14.2)";
    if (third) {
      fio::write(iun6, "(' ',7X,A28,3A14,3X,A,A)",
                 {fio::padded(r.what, 28), check_value(r.mine, fmt), check_value(second[k].tight, fmt),
                  check_value(r.tight, fmt), r.bound, r.agree ? "" : "  DIFFER"});
    } else {
      fio::write(iun6, "(' ',7X,A28,2A14,3X,A,A)",
                 {fio::padded(r.what, 28), check_value(r.mine, fmt), check_value(r.tight, fmt), r.bound,
                  r.agree ? "" : "  DIFFER"});
    }
  }
  const std::string differ = names(rows, false);
  const int percent = static_cast<int>(std::lround(100.0 * agreement));
  // The check's own runs differ by more than kZoneCheckRunsShare of a bound:
  // the tightest run's own error is not shown to be small.
  const std::string runs_differ = third ? names(compare(tight, tightest, kZoneCheckRunsShare), false) : std::string();
  const std::string ignites_once = names(rows, true);
  const double next_rtol = third && runs_differ.empty() ? rtol_check : rtol_reference;
  // Every warning names the run to try next, which it does not present as
  // converged.
  const char* const next_is_no_answer =
      "(THE TIGHTER RUN IS THE NEXT ONE TO TRY, NOT THE CONVERGED ANSWER: ITS OWN CHECK SAYS WHETHER IT IS)";
  // The third run stopped at the check's cost: the second run alone does
  // not show this run within the bounds (near a limit it may be as far off
  // as this run while agreeing with it), and the listing says so.
  const bool cost_stopped = third_tried && !third && tightest.over_cost;
  if (differ.empty() && cost_stopped) {
    fio::write(iun6,
               "(' ',5X,'WARNING - ANSWER CHECK: THIS RUN (RTOL',1PE9.2,') IS NOT SHOWN TO LIE WITHIN THE BOUNDS: ',"
               "'THE CHECK STOPPED AT ITS COST',/,' ',7X,'BEFORE ITS THIRD RUN; JUDGE IT WITH A WHOLE RUN OF YOUR OWN ',"
               "'AT RTOL',1PE9.2,' AND ATOL',1PE9.2)",
               {rtol, rtol_third, atol_third});
  } else if (differ.empty() && runs_differ.empty()) {
    fio::write(iun6, "(' ',5X,'ANSWER CHECK - THIS RUN (RTOL',1PE9.2,') AGREES WITH IT WITHIN THE BOUNDS')", {rtol});
  } else if (differ.empty()) {
    // The run agrees with the tightest run, and the check's two runs differ:
    // the next run to try is at the RTOL of the check's run (RTOL/100),
    // whose own check is made at the tightest run's RTOL and below it (a run at the
    // tightest run's RTOL asked for ten thousand times the run's RTOL where
    // the run was within 0.02 to 0.63 of a bound).
    fio::write(iun6,
               "(' ',5X,'WARNING - ANSWER CHECK: THIS RUN (RTOL',1PE9.2,') IS NOT SHOWN TO LIE WITHIN THE BOUNDS, ',"
               "'THOUGH IT AGREES WITH THE TIGHTEST RUN:',/,' ',7X,'THE CHECK''S RUNS AT RTOL',1PE9.2,' AND',1PE9.2,"
               "' DIFFER BY MORE THAN',I3,' % OF THE BOUNDS IN ',A,/,' ',7X,'RUN IT AGAIN WITH RTOL',1PE9.2,"
               "' OR BELOW',/,' ',7X,A)",
               {rtol, rtol_check, rtol_third, static_cast<int>(std::lround(100.0 * kZoneCheckRunsShare)), runs_differ,
                rtol_check, std::string(next_is_no_answer)});
  } else if (!ignites_once.empty()) {
    // An ignition in one run and none in the other: near an ignition limit
    // either run may be the one that is off, and the listing says no more
    // than that they disagree.
    fio::write(iun6,
               "(' ',5X,'WARNING - ANSWER CHECK: THIS RUN (RTOL',1PE9.2,') AND THE RUN',A,' AT RTOL',1PE9.2,"
               "' DISAGREE ON WHETHER THE ',A,/,' ',7X,'(',A,' IN ONE OF THE TWO RUNS ONLY; NEAR AN IGNITION LIMIT ',"
               "'EITHER MAY BE THE ONE THAT IS OFF):',/,' ',7X,A,' DIFFER BY MORE THAN',I3,' % OF THE BOUNDS; ',"
               "'RUN IT AGAIN WITH RTOL',1PE9.2,' OR BELOW',/,' ',7X,A)",
               {rtol, with, rtol_reference, std::string(multiz > 1 ? "ZONES IGNITE" : "ZONE IGNITES"), ignites_once,
                differ, percent, next_rtol, std::string(next_is_no_answer)});
  } else {
    // The tighter run is better than this one, but nothing here says that
    // it is converged: near an ignition limit it may be degrees off itself.
    // Judged against a third run, the next run to try is at the RTOL of the
    // second where the check's two runs agree, at that of the third where
    // they do not.
    fio::write(iun6,
               "(' ',5X,'WARNING - ANSWER CHECK: THIS RUN (RTOL',1PE9.2,') IS NOT CONVERGED: ',A,' DIFFER',/,' ',7X,"
               "'BY MORE THAN',I3,' % OF THE BOUNDS FROM THE RUN',A,' AT RTOL',1PE9.2,'; RUN IT AGAIN WITH RTOL',1PE9.2,"
               "' OR BELOW',/,' ',7X,A)",
               {rtol, differ, percent, with, rtol_reference, next_rtol, std::string(next_is_no_answer)});
  }
}

void advise_zone_atol(const double* cint, int iint, const ZoneAnswer& failed, const ZoneRunAgain& run_again) {
  auto [tbeg, tend, tsteps, atol, rtol, atols, rtols, step] = Btime::unpack(cint);
  const long long most_steps = std::max(kZoneCheckStepFactor * failed.steps, kZoneCheckLeastSteps);
  double tried = atol, time = 0.0;
  for (int k = 1; k <= kZoneAtolTries; ++k) {
    const double next = atol * std::pow(kZoneCheckFallbackFactor, k);
    if (next < kZoneCheckLeastAtol) break;
    tried = next;
    ZoneAnswer answer;
    if (run_again({.integrator = iint, .rtol = rtol, .atol = tried, .most_steps = most_steps}, time, answer)) {
      fio::write(iun6,
                 "(' ',7X,'THE DATA SET RUN AGAIN AT ATOL',1PE9.2,' (RTOL',1PE9.2,') REACHES ITS END: ',"
                 "'WRITE ATOL =',1PE9.2,' IN THE CONDITIONS BLOCK')",
                 {tried, rtol, tried});
      return;
    }
  }
  if (tried < atol) {
    fio::write(iun6,
               "(' ',7X,'THE DATA SET RUN AGAIN AT ATOL',1PE9.2,' TO',1PE9.2,' (RTOL',1PE9.2,') STOPPED TOO, ',"
               "'THE LAST AT T =',1PE12.5,' S: NO ATOL TRIED HELPS')",
               {atol * kZoneCheckFallbackFactor, tried, rtol, time});
  }
}

bool mulzon(TimeLoopCall& c, int neqr, int multiz, int kinte) {
  auto [tbeg, tend, tsteps, atol, rtol, atols, rtols, step] = Btime::unpack(c.cint);
  const double start = c.time;
  // The quiet runs of the data set again (the answer check, the ATOL that
  // takes a failed run to its end) start from the zone states of the data
  // set's start, set up again, in work space of their own.
  const std::size_t n = static_cast<std::size_t>(neqr) * static_cast<std::size_t>(multiz);
  std::vector<double> s, sp, f, smin, smax;
  TimeLoopCall again = c;
  const ZoneRunAgain run_again = [&](const ZoneCheckRun& run, double& time, ZoneAnswer& tight) {
    for (std::vector<double>* v : {&s, &sp, &f, &smin, &smax}) v->assign(n, 0.0);
    again.iint = run.integrator;
    again.time = start;
    again.s = s.data();
    again.sp = sp.data();
    again.f = f.data();
    again.smin = smin.data();
    again.smax = smax.data();
    again.nta = 0;
    int neqr_again = 0;
    hormuc(0, c.nspec, c.nsymb, neqr_again, multiz, iun6, nullptr, start, s.data(), c.cint);
    // Whatever the integrators or the equations would write goes nowhere.
    fio::discard(iun6);
    const bool reached = integrate(
        again, neqr, multiz, 0,
        ZoneRun{.rtol = run.rtol,
                .atol = run.atol,
                .quiet = true,
                .most_steps = run.most_steps,
                .most_evaluations = run.most_evaluations},
        tight);
    fio::discard(iun6, false);
    time = again.time;
    return reached;
  };
  ZoneAnswer mine;
  const bool ok = integrate(c, neqr, multiz, kinte,
                            ZoneRun{.rtol = rtol,
                                    .atol = atol,
                                    .quiet = false,
                                    .on_failure =
                                        [&](const ZoneAnswer& failed) {
                                          advise_zone_atol(c.cint, c.iint, failed, run_again);
                                        }},
                            mine);
  if (!ok || tend - tbeg < 1.0E-20) return ok;
  // bench/answer_check_cost.sh measures what the check costs against the
  // same build without it: with QELKIN_BENCH_NO_ANSWER_CHECK set, no check.
  static const bool no_check = std::getenv("QELKIN_BENCH_NO_ANSWER_CHECK") != nullptr;
  if (no_check) return ok;
  check_zone_answer(c.cint, c.iint, multiz, start, mine, run_again);
  return ok;
}

}  // namespace qelsim
