// Multi-zone driver: consistent initial derivatives, one integrator step per
// pass (DASSL with a banded iteration matrix, LIMEX with block-tridiagonal
// storage for more than one zone), output points at the requested times and
// the end-of-run output.

#include <algorithm>
#include <array>
#include <cmath>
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
#include "qelsim/timeloop/integrator.h"
#include "qelsim/timeloop/timeloop.h"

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

bool mulzon(TimeLoopCall& c, int neqr, int multiz, int kinte) {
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
  fio::write(iun6,
             "(1X,/,1X,79('*'),/,1X,4('*'),5X,' SUBSYSTEM   INTEGRATION     (VERSION OF 09/01/2005)         ',5X,"
             "4('*'),/,1X,79('*'))");
  locsm.nzone = multiz;
  const int nzone = multiz;
  // Output times, tolerances and initial step of the data set.
  auto [tbeg, tend, tsteps, atol, rtol, atols, rtols, step] = Btime::unpack(cint);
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

  muliva(neqr, nzone, time, rpar, ipar, s, sp, f);
  open_unit(-1, iun8, "");
  updext(0, neqt, s, smin);
  updext(0, neqt, s, smax);
  if (tbeg < 1.0E-12) {
    nta = 1;
    mulou1(nta, nspec, nsymb, time, iun6, iun8, s, neqr, nzone);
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
                                   .print_level = kinte,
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
  // What the corrections removed, as fractions of each zone's mass summed
  // over the steps: the integration error in the one quantity whose true
  // value is known, and so the measure of how well the run is resolved.
  std::vector<double> corrected(static_cast<std::size_t>(nzone), 0.0);

  bool ok = true;
  int code = 0;
  int stalled = 0;
  IntervalSteps interval(time);
  while (time < 0.999999999 * tend) {
    const double tprev = time;
    if (integrator->advance(time, s, sp, tend) == StepOutcome::kFailed) {
      code = integrator->code();
      ok = false;
      break;
    }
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
      for (int l = 1; l <= nzone; ++l) {
        const auto k = static_cast<std::size_t>(l - 1);
        corrected[k] += std::abs(zone_mass(before.data(), neqr, l) - zone_mass(s, neqr, l)) / mass[k];
      }
    }
    for (int l = 1; l <= nzone; ++l) {
      const double change = zone_mass(s, neqr, l) / mass[static_cast<std::size_t>(l - 1)] - 1.0;
      if (std::abs(change) > std::abs(mass_change)) {
        mass_change = change;
        mass_zone = l;
      }
    }
    integrator->report_step(time);
    updext(-1, neqt, s, smin);
    updext(1, neqt, s, smax);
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
      mulou1(nta, nspec, nsymb, time, iun6, iun8, s, neqr, nzone);
      interval.output(time);
      if (dt > 0.0) {
        while (tout <= time) tout += dt;
      }
    }
  }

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
  }
  if (mass_zone > 0 && std::abs(mass_change) > kZoneMassTolerance) warn_zone_mass(iun6, mass_zone, mass_change, rtol);
  {
    const auto worst = std::max_element(corrected.begin(), corrected.end());
    if (*worst > kZoneErrorBound)
      warn_zone_error(iun6, static_cast<int>(worst - corrected.begin()) + 1, *worst, rtol);
  }
  result_block_outcome(ok, time);
  mulou2(nspec, neqr, nsymb, iun8, iun6, nta, nzone, ok);
  close_unit(iun8);
  // The outcome concerns the tables of this data set only.
  result_block_outcome(true, time);
  return ok;
}

}  // namespace qelsim
