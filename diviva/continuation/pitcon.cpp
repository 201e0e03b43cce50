// PITCON driver: one call returns one point of the solution curve of
// F(X) = 0 (NVAR unknowns, NVAR-1 equations): the corrected starting point, a
// continuation point, a target point or a limit point.

#include <algorithm>
#include <cmath>

#include "diviva/continuation/continuation.h"
#include "diviva/util/array.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/blas.h"

namespace diviva {

// Carries a curve trace from call to call in the caller's iwork and rwork, which hold the older
// continuation point xc, the newest one xf, the tangent tc and the scratch vector wk. A call with
// mode 0 goes through start, which corrects the first point. Later calls first look for the target
// value between xc and xf, then compute the tangent at xf, then look for a limit point, and only
// then step beyond xf. The state word steers this order: start sets 1, a finished step sets 2, and
// 3 means that the tangent at xf is already known.
Bxsav bxsav;

namespace {

double sgn1(double v) { return v >= 0 ? 1.0 : -1.0; }  // sign with sign(0) = +1

// Takes ierror by reference because a code outside 1 to 8 is turned into 9 for the caller as well
// as in the output. Codes 7 and 8, which come from the limit point search, are announced as
// nonfatal.
void final_report(int& ierror, int lounit) {
  static const char* const second[] = {"         Storage or data error.",
                                       "         User-defined function or jacobian error.",
                                       "         Solver failed.",
                                       "         Iteration failed.",
                                       "         Too many corrector steps.",
                                       "         Zero tangent vector.",
                                       "         Root finder failed on limit point.",
                                       "         Too many limit point steps."};
  if (ierror < 1 || ierror > 8) {
    ierror = 9;
    fortio::write(lounit, "*", {"PITCON - FATAL ERROR."});
    fortio::write(lounit, "*", {"         Unidentified error."});
    return;
  }
  fortio::write(lounit, "*", {ierror <= 6 ? "PITCON - FATAL ERROR." : "PITCON - Nonfatal error."});
  fortio::write(lounit, "*", {second[ierror - 1]});
}

// Overwrites wk with the difference vector, so anything a caller still needs from wk, such as a
// saved tangent, has to be used before this call.
double dist2(int n, const double* x, const double* y, double* wk) {
  for (int i = 0; i < n; ++i) wk[i] = x[i] - y[i];
  return blas::dnrm2(n, wk, 1);
}

}  // namespace

// Runs corect on a copy of the user's point with component ipc held, moving to more lenient
// settings after a failure. On success xr, xc and xf all equal the corrected point and the state
// becomes 1; on failure ierror keeps the corrector's last code and the state word is not touched.
void start(const PitconProblem& problem, const PitconWork& work, int& ierror, int& ipc, int iwrite, int lounit,
           double* tc, double* wk, double* xc, double* xf, double* xr) {
  const int nvar = problem.nvar;
  Array1<int> iw(work.iwork, work.liw);
  Array1<double> rw(work.rwork, work.lrw);
  if (iw(kIwNewton) == 2) {
    double detsn = 0;
    problem.slvnam(problem, work, detsn, ierror, ipc, 2, xr, wk);
    if (ierror != 0) {
      fortio::write(lounit, "*", {"START  - Could not factor initial jacobian."});
      return;
    }
    rw(kRwDetSign) = detsn;
  }
  if (iwrite >= 2) fortio::write(lounit, "(' START  - Correct initial point, fixing index ',I5)", {ipc});
  // The unit vector along ipc stands in for a tangent until the first continuation call. That call
  // copies it to wk as the previous tangent before computing a real one.
  std::fill(tc, tc + nvar, 0.0);
  tc[ipc - 1] = 1;
  std::copy(xr, xr + nvar, xc);
  const int modsav = iw(kIwNewton);
  int icrit = 1;
  double stepx = 0;
  bool ok = false;
  // Each pass restarts from the uncorrected point in xc. For each Newton setting the loop tries
  // icrit 1, then icrit 2, which drops the residual growth test in corect, and then lowers the
  // setting by one. Starting from setting 2 this gives at most six attempts: 2, 1 and 0 with both
  // values of icrit.
  for (;;) {
    std::copy(xc, xc + nvar, xr);
    corect(problem, work, ierror, ipc, stepx, wk, xr, icrit);
    iw(kIwCorrectorIter) += iw(kIwLastIter);
    if (ierror == 0) {
      ok = true;
      break;
    }
    if (icrit == 1) {
      if (iwrite >= 1) fortio::write(lounit, "*", {"START -  Retry starting point correction"});
      icrit = 2;
      continue;
    }
    icrit = 1;
    if (iw(kIwNewton) <= 0) break;
    iw(kIwNewton) -= 1;
    ierror = 0;
    if (iwrite >= 1) fortio::write(lounit, "(' START  - Retrying starting point with IWORK(4)=',I6)", {iw(kIwNewton)});
  }
  iw(kIwNewton) = modsav;
  if (!ok) {
    fortio::write(lounit, "*", {"START  - Starting point correction failed."});
    return;
  }
  // The largest change in a single component is the correction distance that coqual reads from
  // rwork, so it has to be stored before xc is overwritten and before coqual runs.
  double dmax = 0;
  for (int i = 0; i < nvar; ++i) dmax = std::max(dmax, std::fabs(xc[i] - xr[i]));
  rw(kRwCorrection) = dmax;
  std::copy(xr, xr + nvar, xc);
  std::copy(xr, xr + nvar, xf);
  coqual(stepx, work.iwork, work.liw, work.rwork, work.lrw);
  rw(kRwArcXr) = rw(kRwArcXf);
  iw(kIwPoints) += 1;
  iw(kIwState) = 1;
  iw(kIwMode) = 1;
}

void pitcon(PitconDf df, double* fpar, PitconFx fx, int& ierror, int* ipar, int* iwork, int liw, int nvar,
            double* rwork, int lrw, double* xr, PitconSlv slvnam) {
  ierror = 0;
  bxsav.flag = 1;
  const PitconProblem problem{.fx = fx, .df = df, .fpar = fpar, .ipar = ipar, .nvar = nvar, .slvnam = slvnam};
  const PitconWork work{.iwork = iwork, .liw = liw, .rwork = rwork, .lrw = lrw};
  // Words 7 and 8 (print level, unit) are read before the length checks; a
  // work array too short for them is reported with the defaults.
  Array1<int> iw(iwork, liw);
  Array1<double> rw(rwork, lrw);
  int lounit = 6, iwrite = 1;
  if (liw >= kIwUnit) {
    if (iw(kIwUnit) < 1 || iw(kIwUnit) > 99) iw(kIwUnit) = 6;
    if (iw(kIwPrint) < 0 || iw(kIwPrint) > 3) iw(kIwPrint) = 1;
    lounit = iw(kIwUnit);
    iwrite = iw(kIwPrint);
  }
  // The real workspace must hold the fixed words and four vectors of length nvar. The number of
  // variables is not checked until later, so the maximum with kRwVectors keeps the requirement
  // from dropping below the fixed part when nvar is negative.
  const int need_iw = kIwPivots, need_rw = 4 * nvar + kRwVectors;
  if (liw < need_iw || lrw < std::max<int>(need_rw, kRwVectors)) {
    if (liw >= kIwLrw) {
      iw(kIwSolverIw) = kIwPivots;
      iw(kIwLiw) = liw;
      iw(kIwSolverRw) = need_rw;
      iw(kIwLrw) = lrw;
    }
    if (liw < need_iw) {
      fortio::write(lounit, "*", {"PITCON - Input value of LIW=", liw});
      fortio::write(lounit, "*", {"         Minimal acceptable value=", need_iw});
    } else {
      fortio::write(lounit, "*", {"PITCON - Input value of LRW=", lrw});
      fortio::write(lounit, "*", {"         Minimal acceptable value=", std::max<int>(need_rw, kRwVectors)});
    }
    ierror = 1;
    final_report(ierror, lounit);
    return;
  }

  // Initialisation of a run.
  if (iw(kIwMode) == 0) {
    if (iwrite >= 1) {
      fortio::write(lounit, "*", {" "});
      fortio::write(lounit, "*", {"PITCON 6.1"});
      fortio::write(lounit, "*", {"Diviva numerical library Continuation Code"});
      fortio::write(lounit, "*", {" "});
      fortio::write(lounit, "*", {"Last modification on 27 February 1991"});
      fortio::write(lounit, "*", {" "});
    }
    for (int i = 11; i <= 17; ++i) rw(i) = 0;
    for (int i = 21; i <= 29; ++i) rw(i) = 0;
    for (int i = 10; i <= 12; ++i) iw(i) = 0;
    for (int i = 18; i <= 28; ++i) iw(i) = 0;
    rw(kRwEpsilon) = reps();
    if (iwrite >= 2) fortio::write(lounit, "(' PITCON - Machine epsilon=',G14.6)", {rw(kRwEpsilon)});
    // This is the angle whose cosine is 1 - 2 * epsilon, roughly 2 * sqrt(epsilon). setstp uses it
    // as a floor, so that two tangents equal to rounding still give a nonzero bend.
    rw(kRwMinAngle) = 2 * std::atan2(std::sqrt(rw(kRwEpsilon)), std::sqrt(1 - rw(kRwEpsilon)));
  }
  if (nvar < 2) {
    ierror = 1;
    if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Number of variables must be at least 2."});
    final_report(ierror, lounit);
    return;
  }
  if (rw(kRwEpsilon) <= 0) rw(kRwEpsilon) = reps();
  // The four vectors lie one after another behind the first 29 words of rwork, each nvar long.
  // Their places depend on nvar, so changing nvar during a run would make the stored points
  // unreadable.
  double* xc = rwork + 29;
  double* xf = rwork + nvar + 29;
  double* tc = rwork + 2 * nvar + 29;
  double* wk = rwork + 3 * nvar + 29;
  iw(kIwSolverIw) = kIwPivots;
  iw(kIwLiw) = liw;
  iw(kIwSolverRw) = 4 * nvar + kRwVectors;
  iw(kIwLrw) = lrw;

  // Options.
  if (iw(kIwIpc) < 1 || iw(kIwIpc) > nvar) iw(kIwIpc) = nvar;
  if (iw(kIwSingleIndex) != 1) iw(kIwSingleIndex) = 0;
  if (iw(kIwNewton) < 0 || iw(kIwNewton) > 2) iw(kIwNewton) = 0;
  if (iw(kIwTarget) < 1 || iw(kIwTarget) > nvar) iw(kIwTarget) = 0;
  if (iw(kIwLimit) < 1 || iw(kIwLimit) > nvar) iw(kIwLimit) = 0;
  if (iw(kIwJacobian) < 0 || iw(kIwJacobian) > 2) iw(kIwJacobian) = 0;
  if (iw(kIwMaxCorrector) < 1) iw(kIwMaxCorrector) = 10;
  const double sqeps = std::sqrt(rw(kRwEpsilon));
  if (rw(kRwAbsTol) <= 0) rw(kRwAbsTol) = sqeps;
  if (rw(kRwRelTol) <= 0) rw(kRwRelTol) = sqeps;
  if (rw(kRwHmin) < sqeps) rw(kRwHmin) = sqeps;
  // An upper limit below the lower one is replaced by sqrt(nvar), or by the lower limit if that is
  // larger. With nvar = 4 and a small lower limit, the default is 2.
  if (rw(kRwHmax) < rw(kRwHmin)) rw(kRwHmax) = std::max(std::sqrt(static_cast<double>(nvar)), rw(kRwHmin));
  // A negative step asks for the opposite direction along the curve. The sign moves into the
  // orientation word, so the step itself is positive from here on. A step outside the limits then
  // becomes their midpoint: limits 0.01 and 1 turn a step of 5 into 0.505.
  if (rw(kRwStep) < 0) {
    rw(kRwStep) = -rw(kRwStep);
    rw(kRwOrientation) = -rw(kRwOrientation);
  }
  if (rw(kRwStep) < rw(kRwHmin) || rw(kRwStep) > rw(kRwHmax)) rw(kRwStep) = (rw(kRwHmin) + rw(kRwHmax)) / 2;
  if (rw(kRwOrientation) != -1) rw(kRwOrientation) = 1;
  if (rw(kRwGrowth) < 1 || rw(kRwGrowth) > 100) rw(kRwGrowth) = 3;
  double htan = rw(kRwStep);
  int ipc = iw(kIwIpc);
  const int it = iw(kIwTarget), lim = iw(kIwLimit);

  // Jacobian check.
  if (iw(kIwMode) < 0) {
    // With a negative mode the call only passes xr to the solver with job 3 and returns; no point
    // is computed and the mode and state words stay as they are.
    double detsn = 0;
    slvnam(problem, work, detsn, ierror, ipc, 3, xr, wk);
    if (ierror != 0) final_report(ierror, lounit);
    return;
  }

  if (iw(kIwMode) == 0) {
    start(problem, work, ierror, ipc, iwrite, lounit, tc, wk, xc, xf, xr);
    if (ierror != 0) final_report(ierror, lounit);
    return;
  }

  if (iw(kIwState) < 1 || iw(kIwState) > 3) {
    // No corrected starting point to continue from.
    ierror = 1;
    fortio::write(lounit, "*", {"PITCON - No starting point: call first with IWORK(1)=0."});
    final_report(ierror, lounit);
    return;
  }
  const int mode_in = iw(kIwMode);
  const int modsav = iw(kIwNewton);
  double stepx = 0;

  // Target point.
  if (it > 0 && iw(kIwState) > 1 &&
      !(iw(kIwMode) == 3 && rw(kRwTargetValue) == rw(kRwLastTarget) && it == iw(kIwLastTarget))) {
    // The search is skipped when the previous call returned this same value for this same index,
    // since otherwise the same target would be found again on the next call. A value outside the
    // range between xc and xf leaves tried false, and the call goes on to the tangent.
    bool tried = false, ok = false;
    for (;;) {
      const double xlow = xc[it - 1], xup = xf[it - 1];
      if (rw(kRwTargetValue) < std::min(xlow, xup) || rw(kRwTargetValue) > std::max(xlow, xup)) break;
      tried = true;
      if (iwrite >= 2) fortio::write(lounit, "*", {"PITCON - Attempt correction of approximate target point."});
      // Linear interpolation gives the first guess: with 1 at xc, 3 at xf and a target of 2.5, t
      // is 0.75. If both ends agree in this component, t is 1 and the guess is xf, which avoids a
      // division by zero.
      const double t = xlow == xup ? 1.0 : (rw(kRwTargetValue) - xlow) / (xup - xlow);
      for (int i = 0; i < nvar; ++i) xr[i] = t * xf[i] + (1 - t) * xc[i];
      // corect holds the component at the value it has on entry, so the exact target is written
      // here to remove the rounding of the interpolation.
      xr[it - 1] = rw(kRwTargetValue);
      corect(problem, work, ierror, it, stepx, wk, xr, 0);
      iw(kIwTargetIter) += iw(kIwLastIter);
      if (ierror == 0) {
        ok = true;
        break;
      }
      // A retry goes back to the top of the loop because the failed correction has changed xr and
      // the guess must be built again. The lowered Newton setting is temporary; modsav is put back
      // after the loop.
      if (iw(kIwNewton) > 0) {
        ierror = 0;
        iw(kIwNewton) -= 1;
        if (iwrite >= 1)
          fortio::write(lounit, "(' PITCON - Retry target computation with IWORK(4)=',I6)", {iw(kIwNewton)});
        continue;
      }
      break;
    }
    iw(kIwNewton) = modsav;
    if (tried) {
      if (!ok) {
        fortio::write(lounit, "*", {"PITCON - Target point calculation failed."});
        final_report(ierror, lounit);
        return;
      }
      iw(kIwMode) = 3;
      iw(kIwLastTarget) = it;
      rw(kRwLastTarget) = rw(kRwTargetValue);
      rw(kRwArcXr) = rw(kRwArcXc) + dist2(nvar, xr, xc, wk);
      iw(kIwPoints) += 1;
      return;
    }
  }

  // Tangent and continuation index.
  int jpc = iw(kIwJpc);
  bool goto_limit = false;
  if (iw(kIwState) != 3) {
    // The old index and the old tangent are kept because the new tangent is computed with the old
    // index held, and its direction, the index choice and the bend angle below are all judged
    // against them.
    const int ipl = ipc;
    std::copy(tc, tc + nvar, wk);
    rw(kRwPrevDetSign) = rw(kRwDetSign);
    double detsn = rw(kRwDetSign);
    tangnt(problem, work, detsn, ierror, ipc, tc, xf);
    if (ierror != 0) {
      if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Tangent calculation failed."});
      final_report(ierror, lounit);
      return;
    }
    rw(kRwDetSign) = detsn;
    ipc = blas::idamax(nvar, tc, 1);
    // The index of the largest tangent component is the first choice to hold fixed, and this loop
    // finds the second largest as the fallback for the corrector.
    jpc = 0;
    double best = -1;
    for (int i = 1; i <= nvar; ++i) {
      if (i == ipc) continue;
      if (std::fabs(tc[i - 1]) > best) {
        best = std::fabs(tc[i - 1]);
        jpc = i;
      }
    }
    if (iw(kIwSingleIndex) == 1) jpc = ipc;
    double ref = rw(kRwOrientation);
    // On the first tangent the direction comes from the orientation word. Later it comes from the
    // move towards xf in the old index, measured from xc or, after a target point, from that
    // point, which is still in xr on entry.
    if (iw(kIwState) > 1) ref = (mode_in == 3 || mode_in == 4) ? xf[ipl - 1] - xr[ipl - 1] : xf[ipl - 1] - xc[ipl - 1];
    // tangnt returns a vector of arbitrary sense. When it points backwards, the determinant sign
    // is reversed with it, so that the two stay a matching pair for the comparison with the
    // previous sign.
    if (sgn1(tc[ipl - 1]) != sgn1(ref)) {
      blas::dscal(nvar, -1.0, tc, 1);
      rw(kRwDetSign) = -rw(kRwDetSign);
    }
    // The state word is about to become 3, but the tests below still need to know whether there
    // was a real earlier tangent, which is not so right after start.
    const int state_before = iw(kIwState);
    if (iw(kIwState) > 1) iw(kIwState) = 3;
    if (iw(kIwSingleIndex) != 1 && ipc != jpc && state_before > 1) {
      // The first choice is shrinking without a change of sign while the second is large enough
      // and not shrinking, so holding the first may soon fail. If the pair goes from 0.8 and 0.6
      // to 0.75 and 0.66, the indices are swapped, because 0.66 is at least 0.6 and at least
      // 0.075.
      if (sgn1(tc[ipc - 1]) == sgn1(wk[ipc - 1]) && std::fabs(wk[ipc - 1]) > std::fabs(tc[ipc - 1]) &&
          std::fabs(tc[jpc - 1]) >= std::max(0.1 * std::fabs(tc[ipc - 1]), std::fabs(wk[jpc - 1]))) {
        if (iwrite >= 3) fortio::write(lounit, "(' PITCON - Expect limit point in index ',I5)", {ipc});
        std::swap(ipc, jpc);
      }
    }
    if (iwrite >= 3 && iw(kIwSingleIndex) == 0) {
      fortio::write(lounit, "(' PITCON - Continuation index: First choice',I5)", {ipc});
      fortio::write(lounit, "(' PITCON -                    Second choice',I5)", {jpc});
    }
    iw(kIwIpc) = ipc;
    iw(kIwJpc) = jpc;
    rw(kRwTcIpc) = tc[ipc - 1];
    rw(kRwPrevTcIpc) = wk[ipc - 1];
    rw(kRwOrientation) = rw(kRwDetSign);
    if (lim > 0) {
      rw(kRwPrevTcLim) = rw(kRwTcLim);
      rw(kRwTcLim) = tc[lim - 1];
      if (iwrite >= 2)
        fortio::write(lounit, "(' PITCON - Tangent vector has limit component =',G14.6)", {rw(kRwTcLim)});
    }
    if (state_before > 1) {
      // Both tangents have unit length, so their dot product is the cosine of the bend. Rounding
      // can push it slightly past 1, and without the clamp the square root would then get a
      // negative argument.
      const double c = std::clamp(blas::ddot(nvar, wk, 1, tc, 1), -1.0, 1.0);
      rw(kRwAngle) = std::atan2(std::sqrt(1 - c * c), c);
      if (rw(kRwDetSign) != rw(kRwPrevDetSign) && iwrite >= 2)
        fortio::write(lounit, "*", {"PITCON - Possible bifurcation point detected."});
      // A limit point in component lim lies where its tangent component passes through zero, for
      // example from 0.3 at xc to -0.1 at xf. Zero counts as positive here.
      if (lim > 0 && sgn1(rw(kRwTcLim)) != sgn1(rw(kRwPrevTcLim))) goto_limit = true;
    }
  }

  if (goto_limit) {
    if (iwrite >= 2) fortio::write(lounit, "*", {"PITCON - Attempt correction of approximate limit point."});
    bool done = false;
    // If the tangent component is already within half the tolerance at one end, that end is the
    // limit point and no search is needed.
    if (std::fabs(rw(kRwPrevTcLim)) <= rw(kRwAbsTol) / 2) {
      std::copy(xc, xc + nvar, xr);
      done = true;
    } else if (std::fabs(rw(kRwTcLim)) <= rw(kRwAbsTol) / 2) {
      std::copy(xf, xf + nvar, xr);
      done = true;
    } else {
      const double xdif = std::fabs(xc[lim - 1] - xf[lim - 1]);
      const double xabs = std::max(std::fabs(xc[lim - 1]), std::fabs(xf[lim - 1]));
      // The ends agree in component lim up to rounding, so a search could not separate them. The
      // end with the smaller tangent component is taken.
      if (xdif <= 8 * rw(kRwEpsilon) * (xabs + 1)) {
        if (std::fabs(rw(kRwPrevTcLim)) <= std::fabs(rw(kRwTcLim)))
          std::copy(xc, xc + nvar, xr);
        else
          std::copy(xf, xf + nvar, xr);
        done = true;
      }
    }
    if (!done) {
      // The search variable s runs from 0 at xc to 1 at xf, and the function is the tangent
      // component lim. The sign test that led here gives root the sign change it needs.
      double a = 0, fa = rw(kRwPrevTcLim), b = 1, fb = rw(kRwTcLim);
      // The component other than lim that moves most between xc and xf is held during the
      // corrections. Holding lim itself would fail near the limit point, where the curve has
      // almost no motion in that direction. Since nvar is at least 2 and big starts at -1, an
      // index is always found.
      int lpc = 0;
      double big = -1;
      for (int i = 1; i <= nvar; ++i) {
        if (i == lim) continue;
        const double d = std::fabs(xf[i - 1] - xc[i - 1]);
        if (d > big) {
          big = d;
          lpc = i;
        }
      }
      const double dirlpc = sgn1(xf[lpc - 1] - xc[lpc - 1]);
      double sn = 0, tsn = 0;
      // The search starts at the end with the smaller tangent component, as root does. sn and xr
      // must describe the same point, because the first guess below is interpolated from xr at the
      // old s.
      if (std::fabs(rw(kRwTcLim)) < std::fabs(rw(kRwPrevTcLim))) {
        sn = 1;
        tsn = rw(kRwTcLim);
        std::copy(xf, xf + nvar, xr);
      } else {
        sn = 0;
        tsn = rw(kRwPrevTcLim);
        std::copy(xc, xc + nvar, xr);
      }
      if (iwrite >= 2) {
        fortio::write(lounit, "(' PITCON - For S=',G14.6,' TAN(X(S))(LIM)=',G14.6)", {0.0, rw(kRwPrevTcLim)});
        fortio::write(lounit, "(' PITCON - For S=',G14.6,' TAN(X(S))(LIM)=',G14.6)", {1.0, rw(kRwTcLim)});
      }
      int kount = 0, iflag = 0;
      bool converged = false;
      for (int step = 1; step <= 25; ++step) {
        const double snl = sn;
        root(a, fa, b, fb, sn, tsn, kount, iflag, ierror, rw(kRwEpsilon));
        iw(kIwRootCalls) += 1;
        if (ierror != 0) {
          if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Bad interval for rootfinder"});
          final_report(ierror, lounit);
          return;
        }
        if (iflag == -1 || iflag == 0) {
          converged = true;
          break;
        }
        // The guess moves from the last corrected point towards xf when s grew and towards xc when
        // it fell. Going from s = 0.25 to 0.5 gives t = 2/3, so a third of the way to xf is
        // covered.
        if (snl < sn) {
          double t = snl < 1 ? (1 - sn) / (1 - snl) : 0;
          t = std::clamp(t, 0.0, 1.0);
          for (int i = 0; i < nvar; ++i) xr[i] = t * xr[i] + (1 - t) * xf[i];
        } else {
          double t = snl > 0 ? sn / snl : 0;
          t = std::clamp(t, 0.0, 1.0);
          for (int i = 0; i < nvar; ++i) xr[i] = t * xr[i] + (1 - t) * xc[i];
        }
        corect(problem, work, ierror, lpc, stepx, wk, xr, 0);
        while (ierror != 0 && iw(kIwNewton) > 0) {
          iw(kIwNewton) -= 1;
          // A failed correction has spoiled xr, so the retry starts from the straight line between
          // xc and xf instead of the last corrected point.
          for (int i = 0; i < nvar; ++i) xr[i] = (1 - sn) * xc[i] + sn * xf[i];
          if (iwrite >= 1)
            fortio::write(lounit, "(' PITCON - Retry limit computation with IWORK(4)=',I6)", {iw(kIwNewton)});
          corect(problem, work, ierror, lpc, stepx, wk, xr, 0);
        }
        iw(kIwNewton) = modsav;
        if (ierror != 0) {
          fortio::write(lounit, "*", {"PITCON - Corrector failed on limit point."});
          final_report(ierror, lounit);
          return;
        }
        double dets = 0;
        // The tangent's determinant sign is not wanted here; keep RWORK(17).
        tangnt(problem, work, dets, ierror, lpc, wk, xr);
        if (ierror != 0) {
          if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Tangent error in limit point calculation."});
          final_report(ierror, lounit);
          return;
        }
        // Giving component lpc the sign of its move from xc to xf makes the tangents at different
        // s comparable; otherwise a mere reversal would look like a sign change to root.
        if (sgn1(wk[lpc - 1]) != dirlpc) blas::dscal(nvar, -1.0, wk, 1);
        tsn = wk[lim - 1];
        if (iwrite >= 2) fortio::write(lounit, "(' PITCON - For S=',G14.6,' TAN(X(S))(LIM)=',G14.6)", {sn, tsn});
        if (std::fabs(tsn) <= rw(kRwAbsTol)) {
          converged = true;
          break;
        }
      }
      if (!converged) {
        // After 25 steps the last iterate is left in xr and the bookkeeping below still runs. As
        // the state is 3, the next call skips the tangent block and goes on with the step.
        ierror = 8;
        if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Too many steps in limit point calculation."});
      }
    }
    iw(kIwNewton) = modsav;
    rw(kRwArcXr) = rw(kRwArcXc) + dist2(nvar, xr, xc, wk);
    iw(kIwPoints) += 1;
    iw(kIwMode) = 4;
    if (ierror != 0) final_report(ierror, lounit);
    return;
  }

  // Continuation step.
  if (iw(kIwState) > 1) setstp(htan, iwork, liw, lrw, rwork);
  iw(kIwReductions) = 0;
  ipc = iw(kIwIpc);
  jpc = iw(kIwJpc);
  int ihold = ipc;
  bool predict = true;
  // After a failure the loop first holds the second index, then lowers the Newton setting if the
  // step is near its minimum or was already cut more than once, and otherwise shortens the step.
  // Code 5 means slow progress rather than divergence, so the iterate is then kept and no new
  // prediction is made.
  for (;;) {
    if (predict) {
      if (iwrite >= 2) fortio::write(lounit, "(' PITCON - Predictor using stepsize ',G14.6)", {htan});
      for (int i = 0; i < nvar; ++i) xr[i] = xf[i] + htan * tc[i];
    }
    if (iwrite >= 2 && iw(kIwSingleIndex) == 0)
      fortio::write(lounit, "(' PITCON - Corrector fixing index',I5)", {ihold});
    corect(problem, work, ierror, ihold, stepx, wk, xr, 0);
    iw(kIwCorrectorIter) += iw(kIwLastIter);
    if (ierror == 0) break;
    if (ierror == 2) {
      fortio::write(lounit, "*", {"PITCON - Fatal error during Newton correction"});
      fortio::write(lounit, "*", {"         of a continutation point!"});
      final_report(ierror, lounit);
      return;
    }
    if (iw(kIwSingleIndex) != 1 && ihold != jpc && jpc != 0) {
      ihold = jpc;
      predict = ierror != 5;
      continue;
    }
    ihold = ipc;
    if (iw(kIwNewton) > 0 && (htan < rw(kRwGrowth) * rw(kRwHmin) || iw(kIwReductions) > 1)) {
      iw(kIwNewton) -= 1;
      fortio::write(lounit, "(' PITCON - Retrying step with IWORK(4)=',I6)", {iw(kIwNewton)});
      predict = ierror != 5;
      continue;
    }
    // One more division by the growth factor would go below the minimum: with growth 3 and a
    // minimum of 0.01, a step under 0.03 ends the call with an error.
    if (htan < rw(kRwGrowth) * rw(kRwHmin)) {
      ierror = 4;
      if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Stepsize fell below minimum."});
      final_report(ierror, lounit);
      return;
    }
    htan = htan / rw(kRwGrowth);
    iw(kIwReductions) += 1;
    if (ierror == 5) {
      // Pulls the iterate towards xf by the same factor as the step, so it still fits the shorter
      // step. With growth 3, a component at 4 and xf at 1 moves to 2.
      for (int i = 0; i < nvar; ++i) xr[i] = xr[i] / rw(kRwGrowth) + (1 - 1 / rw(kRwGrowth)) * xf[i];
      predict = false;
    } else {
      predict = true;
    }
  }
  ierror = 0;
  iw(kIwMode) = 2;
  if (iw(kIwSingleIndex) != 1) iw(kIwIpc) = ihold;
  iw(kIwNewton) = modsav;
  iw(kIwState) = 2;
  iw(kIwPoints) += 1;
  iw(kIwTotalReductions) += iw(kIwReductions);
  rw(kRwStep) = htan;
  // The old length has to be saved before the new one replaces it, since setstp uses both to
  // extrapolate the curvature. The arc lengths below follow the same rule: xc inherits the value
  // of xf before xf advances.
  rw(kRwPrevStepLength) = rw(kRwStepLength);
  if (iwrite >= 1 && iw(kIwReductions) > 0)
    fortio::write(lounit, "(' PITCON - Predictor stepsize was reduced ',I6,' times.')", {iw(kIwReductions)});
  rw(kRwStepLength) = dist2(nvar, xr, xf, wk);
  rw(kRwArcXc) = rw(kRwArcXf);
  rw(kRwArcXf) = rw(kRwArcXf) + rw(kRwStepLength);
  rw(kRwArcXr) = rw(kRwArcXf);
  // The correction distance is the largest gap between the accepted point and the prediction xf +
  // htan * tc, so it must be taken while xf is still the old point. It stays zero if the
  // prediction was accepted without an iteration.
  double cmax = 0;
  if (iw(kIwLastIter) != 0)
    for (int i = 0; i < nvar; ++i) cmax = std::max(cmax, std::fabs(xr[i] - xf[i] - htan * tc[i]));
  rw(kRwCorrection) = cmax;
  std::copy(xf, xf + nvar, xc);
  std::copy(xr, xr + nvar, xf);
  coqual(stepx, iwork, liw, rwork, lrw);
}

}  // namespace diviva
