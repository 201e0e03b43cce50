// Numerical kernels of the PITCON continuation code: Newton corrector with one
// fixed component, unit tangent, step-size rule, corrector quality factor and
// the reverse-communication zero finder.

#include <algorithm>
#include <cmath>

#include "diviva/continuation/continuation.h"
#include "diviva/util/array.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/blas.h"

namespace diviva {

// Solves and measures the steps that the driver strings together, passing results between the
// routines through iwork and rwork. corect runs Newton's method on F with one component held at
// its entry value, and leaves its iteration count and last step size for coqual. coqual turns
// these into a quality factor, which setstp combines with the bend between successive tangents
// from tangnt to choose the next step. root works apart from them: it proposes an abscissa, and
// the caller evaluates the function there and calls again.
void corect(const PitconProblem& problem, const PitconWork& work, int& ierror, int ihold, double& stepx, double* wk,
            double* xr, int icrit) {
  const int nvar = problem.nvar;
  Array1<int> iw(work.iwork, work.liw);
  Array1<double> rw(work.rwork, work.lrw);
  const double abserr = rw(kRwAbsTol), relerr = rw(kRwRelTol), epsate = 8 * rw(kRwEpsilon);
  const int modnew = iw(kIwNewton), maxcor = iw(kIwMaxCorrector), lounit = iw(kIwUnit), iwrite = iw(kIwPrint);
  const int maxnew = modnew != 0 ? 2 * maxcor : maxcor;
  ierror = 0;
  iw(kIwLastIter) = 0;
  // The first iteration may let the residual grow by a factor of 2; from the second on the factor
  // is 1.05, for the residual and for the step.
  double fmp = 2;
  stepx = 0;
  const double xvalue = xr[ihold - 1];

  double fnrm = 0;
  // Residual of F and of the fixing equation; false on a user failure.
  auto residual = [&]() {
    ierror = 0;
    problem.residual(xr, wk, ierror);
    iw(kIwFxCalls) += 1;
    if (ierror != 0) {
      fortio::write(lounit, "*", {"CORECT - Error flag from user function routine."});
      return false;
    }
    wk[nvar - 1] = xr[ihold - 1] - xvalue;
    fnrm = blas::dnrm2(nvar - 1, wk, 1);
    const int ifmax = blas::idamax(nvar, wk, 1);
    if (iwrite >= 2)
      fortio::write(lounit, "(' CORECT - Residual ',I6,'=',G14.6,' I=',I6)", {iw(kIwLastIter), fnrm, ifmax});
    return true;
  };
  if (!residual()) return;
  // A starting point already within half the tolerance is accepted with zero iterations and stepx
  // = 0. The driver and coqual both treat that count as a special case.
  if (fnrm <= abserr / 2) return;
  for (int i = 1; i <= maxnew; ++i) {
    iw(kIwLastIter) = i;
    // Setting 0 sends job 0 in every iteration, setting 2 sends job 1 throughout, and setting 1
    // sends job 0 only in iterations 1 and maxcor. With a nonzero setting twice as many iterations
    // are allowed, so maxcor = 10 permits 20.
    const int job = (modnew == 2 || (modnew == 1 && i != 1 && i != maxcor)) ? 1 : 0;
    double dets = 0;
    problem.slvnam(problem, work, dets, ierror, ihold, job, xr, wk);
    if (ierror != 0) {
      fortio::write(lounit, "(' CORECT - Error flag=',I6,' from solver.')", {ierror});
      return;
    }
    // The solver has replaced the residual in wk with the Newton step. The step must be applied
    // and measured before residual() runs, as that fills wk again.
    for (int k = 0; k < nvar; ++k) xr[k] -= wk[k];
    const double stepxl = stepx;
    const int ksmax = blas::idamax(nvar, wk, 1);
    stepx = std::fabs(wk[ksmax - 1]);
    const double xnrm = blas::dnrm2(nvar, xr, 1);
    const double fnrml = fnrm;
    if (!residual()) return;
    if (iwrite >= 2) fortio::write(lounit, "(' CORECT - Step     ',I6,15X,G14.6,' I=',I6)", {i, stepx, ksmax});
    const double tlstep = relerr * xnrm + abserr;
    bool conv = (fnrm <= abserr && stepx <= tlstep) || fnrm <= epsate || stepx <= epsate;
    // From the second iteration on, one quantity may be up to eight times its tolerance if the
    // last two values of the other add up to no more than its own. With a step tolerance of 1e-6,
    // steps of 6e-7 and 3e-7 meet the step half of the second test.
    if (i >= 2)
      conv = conv || (fnrm + fnrml <= abserr && stepx <= 8 * tlstep) ||
             (fnrm <= 8 * abserr && stepx + stepxl <= tlstep);
    if (conv) {
      ierror = 0;
      return;
    }
    // icrit decides how strict the divergence checks are: 0 applies this one and the residual
    // check below, 1 only the residual check, and 2 neither, so that the iteration runs to its
    // limit.
    if (icrit <= 0 && i >= 2 && stepx > fmp * stepxl + abserr) {
      if (iwrite >= 2) fortio::write(lounit, "*", {"CORECT - Size of correction not decreasing."});
      ierror = 4;
      return;
    }
    if (icrit <= 1 && fnrm > abserr + fmp * fnrml) {
      if (iwrite >= 2) fortio::write(lounit, "*", {"CORECT - Residual is not decreasing."});
      ierror = 4;
      return;
    }
    fmp = 1.05;
  }
  ierror = 5;
  if (iwrite >= 2) fortio::write(lounit, "*", {"CORECT - Convergence too slow."});
}

// The right-hand side is zero except for a 1 in the last place, the row of the fixing equation, so
// component ipc is 1 before scaling. The result has unit length but no chosen direction along the
// curve; the caller has to orient it.
void tangnt(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc, double* tc,
            double* xr) {
  const int nvar = problem.nvar;
  std::fill(tc, tc + nvar, 0.0);
  tc[nvar - 1] = 1;
  Array1<int> iw(work.iwork, work.liw);
  const int job = iw(kIwNewton) == 2 ? 1 : 0;
  ierror = 0;
  problem.slvnam(problem, work, detsn, ierror, ipc, job, xr, tc);
  if (ierror != 0) return;
  const double tnorm = blas::dnrm2(nvar, tc, 1);
  if (tnorm == 0) {
    ierror = 6;
    return;
  }
  blas::dscal(nvar, 1 / tnorm, tc, 1);
  ierror = 0;
}

void setstp(double& htan, int* iwork, int liw, int lrw, double* rwork) {
  Array1<int> iw(iwork, liw);
  Array1<double> rw(rwork, lrw);
  rw(kRwAngle) = std::max(rw(kRwAngle), rw(kRwMinAngle));
  // The old curvature is saved before it is overwritten by 2 * |sin(angle / 2)| / length. If it is
  // still zero, the new value takes its place below and the extrapolation adds nothing.
  double curv = rw(kRwCurvature);
  // A zero step length leaves the curvature estimate as it was.
  rw(kRwCurvature) =
      rw(kRwStepLength) != 0 ? 2 * std::fabs(std::sin(rw(kRwAngle) / 2)) / rw(kRwStepLength) : rw(kRwCurvature);
  if (curv == 0) curv = rw(kRwCurvature);
  double curvx = rw(kRwCurvature);
  // Extrapolates the curvature linearly to the coming step. With an old value of 0.2, a new one of
  // 0.3 and two lengths of 1, the prediction is 0.35. The floor that follows keeps a falling
  // estimate from becoming zero or negative under the square root.
  if (rw(kRwPrevStepLength) != 0)
    curvx =
        rw(kRwCurvature) + rw(kRwStepLength) * (rw(kRwCurvature) - curv) / (rw(kRwStepLength) + rw(kRwPrevStepLength));
  curvx = std::max(curvx, std::max(rw(kRwStepLength) != 0 ? 0.01 / rw(kRwStepLength) : 0.001, 0.001));
  htan = rw(kRwGrowth) * rw(kRwStepLength);
  fortio::write(6, "*", {"htan1", htan});
  if (rw(kRwCorrection) != 0) {
    fortio::write(6, "*", {rw(kRwQuality), rw(kRwCorrection), rw(kRwStepLength)});
    // The error aimed for is the last correction scaled by its quality, kept between 1% and 100%
    // of the last step length. A target of 0.01 and a curvature of 0.5 give a step of sqrt(0.04) =
    // 0.2.
    double temp = std::max(rw(kRwQuality) * rw(kRwCorrection), 0.01 * rw(kRwStepLength));
    fortio::write(6, "*", {"temp", temp});
    temp = std::min(temp, rw(kRwStepLength));
    fortio::write(6, "*", {"temp", temp});
    htan = std::sqrt(2 * temp / curvx);
    fortio::write(6, "*", {"htan2", htan});
  }
  // After a step that had to be cut, growth is held back: with growth 3 the new step is at most as
  // long as the last one.
  if (iw(kIwReductions) > 0) htan = std::min(htan, (rw(kRwGrowth) - 1) / 2 * rw(kRwStepLength));
  fortio::write(6, "*", {"htan3", htan});
  if (iw(kIwSingleIndex) != 1 && rw(kRwTcIpc) != 0 && rw(kRwStepLength) != 0) {
    // Adjusts the step to the trend of the held tangent component. If it fell from 0.8 to 0.5, and
    // htan and the last length are both 1, the factor is 1 - 0.6 / 2 = 0.7.
    htan = htan * (1 + (1 - rw(kRwPrevTcIpc) / rw(kRwTcIpc)) * htan / (2 * rw(kRwStepLength)));
    fortio::write(6, "*", {"htan4", htan});
  }
  // The order of these bounds matters: the change relative to the last length is limited first,
  // then the absolute limits apply, and the upper one has the last word.
  htan = std::max(htan, rw(kRwStepLength) / rw(kRwGrowth));
  fortio::write(6, "*", {"htan5", htan});
  htan = std::min(htan, rw(kRwStepLength) * rw(kRwGrowth));
  fortio::write(6, "*", {"htan6", htan});
  htan = std::max(htan, rw(kRwHmin));
  fortio::write(6, "*", {"htan7", htan});
  htan = std::min(htan, rw(kRwHmax));
  fortio::write(6, "*", {"htan7", htan});
}

// Grades the correction from 0.125 for slow to 8 for fast, with 1 for exactly the expected number
// of iterations. It reads the correction distance and iteration count from the work arrays, so
// both must be stored before the call.
void coqual(double stepx, int* iwork, int liw, double* rwork, int lrw) {
  Array1<int> iw(iwork, liw);
  Array1<double> rw(rwork, lrw);
  const double cordis = rw(kRwCorrection), epsate = 8 * rw(kRwEpsilon);
  const int modnew = iw(kIwNewton), maxcor = iw(kIwMaxCorrector), n = iw(kIwLastIter);
  double qual = 8;
  if (n < 2 || cordis <= epsate) {
    qual = 8;
  } else {
    // With maxcor = 10 and setting 0, 4 iterations are expected and 10 count as slowest; with the
    // other settings the figures are 10 and 20.
    const int nave = modnew == 0 ? (maxcor - 1) / 2 : maxcor;
    const int nmax = modnew == 0 ? maxcor : 2 * maxcor;
    if (n == nave) {
      qual = 1;
    } else if (n >= nmax) {
      qual = 0.125;
    } else if (modnew == 0) {
      // Integer powers of two: a negative exponent gives 0.
      const int itop = n - nave >= 0 ? (1 << (n - nave)) : 0;
      const double top_exp = itop;
      const int ibot = (1 << (n - 1)) - 1;
      // With maxcor = 10, three iterations and a last step of 1/8 of the correction distance, ibot
      // is 3 and base is 0.5. itop is 0, so the factor is 3.5 / 3, about 1.17.
      const double base = std::pow(stepx / cordis, 1.0 / ibot);
      const double top = 1 + base + 1 / base;
      const double term = std::pow(base, top_exp);
      const double bot = 1 + term + 1 / term;
      qual = std::max(std::min(top / bot, 8.0), 0.125);
    } else {
      const int itop = n - nave, ibot = n - 1;
      // Checks in advance whether the power below would leave the range. With 10 expected and 5
      // used, the exponent is -5/4 and the threshold about 0.19: a ratio of 0.1 gives 8 directly,
      // while 0.5 gives about 2.4. itop is not zero here, since n == nave was handled above.
      const double test = std::pow(8.0, static_cast<double>(static_cast<float>(ibot) / static_cast<float>(itop)));
      const double base = stepx / cordis, esab = cordis / stepx;
      if ((n < nave && base < test) || (n > nave && base > test)) {
        qual = 8;
      } else if ((n < nave && esab < test) || (n > nave && esab > test)) {
        qual = 0.125;
      } else {
        qual = std::pow(base, static_cast<double>(static_cast<float>(itop) / static_cast<float>(ibot)));
        qual = std::min(std::max(qual, 0.125), 8.0);
      }
    }
  }
  rw(kRwQuality) = qual;
  if (iw(kIwPrint) >= 3)
    fortio::write(iw(kIwUnit), "(' COQUAL - Corrector convergence quality factor=',G14.6)", {qual});
}

// Start with kount = 0 and the two ends of a sign change; after each return evaluate the function
// at u, put it in fu and call again with the other arguments untouched. Part of the history is in
// static variables, so only one search can run at a time.
void root(double& a, double& fa, double& b, double& fb, double& u, double& fu, int& kount, int& iflag, int& ierror,
          double epmach) {
  static double sdel1 = 0, sdel2 = 0, sdel3 = 0, sdel4 = 0;
  ierror = 0;
  auto sgn = [](double v) { return v >= 0 ? 1 : -1; };
  if (kount <= 0) {
    if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) {
      ierror = 7;
      kount = 0;
      return;
    }
    kount = 1;
    sdel1 = 2 * std::fabs(b - a);
    sdel2 = 2 * sdel1;
    sdel3 = 2 * sdel2;
    u = b;
    fu = fb;
    b = a;
    fb = fa;
  } else {
    kount += 1;
    if (fu == 0) {
      iflag = 0;
      return;
    }
    // Keeps the zero between u and b: if both values have the same sign, the previous point a
    // becomes the other end. The swap that follows makes u the end with the smaller function
    // value.
    if (sgn(fu) == sgn(fb)) {
      b = a;
      fb = fa;
    }
  }
  if (std::fabs(fb) < std::fabs(fu)) {
    a = u;
    u = b;
    b = a;
    fa = fu;
    fu = fb;
    fb = fa;
  }
  const double toler = 2 * epmach * std::fabs(u) + epmach;
  sdel4 = sdel3;
  sdel3 = sdel2;
  sdel2 = sdel1;
  const double halfub = (b - u) / 2;
  sdel1 = std::fabs(b - u);
  if (std::fabs(halfub) <= toler) {
    iflag = -1;
    a = u;
    fa = fu;
    return;
  }
  double step = halfub;
  bool interp = false;
  if (std::fabs(fu) < std::fabs(fa)) {
    double p = 0, q = 0;
    const double s = fu / fa;
    // With only two distinct points this is a secant step, otherwise inverse quadratic
    // interpolation. For values of 0.3 at 0 and -0.1 at 1, p / q is -0.25 and u moves from 1 to
    // 0.75.
    if (b == a) {
      iflag = 2;
      p = 2 * halfub * s;
      q = 1 - s;
    } else {
      iflag = 3;
      const double q0 = fa / fb, r = fu / fb;
      p = s * (2 * halfub * q0 * (q0 - r) - (u - a) * (r - 1));
      q = (q0 - 1) * (r - 1) * (s - 1);
    }
    if (p > 0) q = -q;
    p = std::fabs(p);
    // Interpolation is used only if the bracket has shrunk eightfold over three steps and the new
    // point stays within three quarters of it; otherwise the bracket is halved. The starting
    // values of sdel1 to sdel3 are doubled in turn so that the first call can pass this test.
    if (8 * sdel1 <= sdel4 && p < 1.5 * std::fabs(q * halfub) - std::fabs(q * toler) && q != 0) {
      step = p / q;
      interp = true;
    }
  }
  if (!interp) {
    iflag = 1;
    step = halfub;
  }
  a = u;
  fa = fu;
  // A smaller move could leave u unchanged in rounding, so it is raised to the tolerance, in the
  // direction of b.
  if (std::fabs(step) <= toler) step = halfub >= 0 ? toler : -toler;
  u = u + step;
}

}  // namespace diviva
