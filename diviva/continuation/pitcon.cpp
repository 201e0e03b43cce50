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

Bxsav bxsav;

namespace {

double sgn1(double v) { return v >= 0 ? 1.0 : -1.0; }  // sign with sign(0) = +1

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

double dist2(int n, const double* x, const double* y, double* wk) {
  for (int i = 0; i < n; ++i) wk[i] = x[i] - y[i];
  return blas::dnrm2(n, wk, 1);
}

}  // namespace

void start(PitconDf df, double* fpar, PitconFx fx, int& ierror, int* ipar, int& ipc, int* iwork, int iwrite, int liw,
           int lounit, int lrw, int nvar, double* rwork, double* tc, double* wk, double* xc, double* xf, double* xr,
           PitconSlv slvnam) {
  Array1<int> iw(iwork, liw);
  Array1<double> rw(rwork, lrw);
  if (iw(4) == 2) {
    double detsn = 0;
    slvnam(detsn, fx, df, fpar, ierror, ipc, ipar, iwork, liw, 2, nvar, rwork, lrw, xr, wk);
    if (ierror != 0) {
      fortio::write(lounit, "*", {"START  - Could not factor initial jacobian."});
      return;
    }
    rw(17) = detsn;
  }
  if (iwrite >= 2) fortio::write(lounit, "(' START  - Correct initial point, fixing index ',I5)", {ipc});
  std::fill(tc, tc + nvar, 0.0);
  tc[ipc - 1] = 1;
  std::copy(xr, xr + nvar, xc);
  const int modsav = iw(4);
  int icrit = 1;
  double stepx = 0;
  bool ok = false;
  for (;;) {
    std::copy(xc, xc + nvar, xr);
    corect(df, fpar, fx, ierror, ipc, ipar, iwork, nvar, rwork, stepx, wk, xr, lrw, liw, icrit, slvnam);
    iw(25) += iw(28);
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
    if (iw(4) <= 0) break;
    iw(4) -= 1;
    ierror = 0;
    if (iwrite >= 1) fortio::write(lounit, "(' START  - Retrying starting point with IWORK(4)=',I6)", {iw(4)});
  }
  iw(4) = modsav;
  if (!ok) {
    fortio::write(lounit, "*", {"START  - Starting point correction failed."});
    return;
  }
  double dmax = 0;
  for (int i = 0; i < nvar; ++i) dmax = std::max(dmax, std::fabs(xc[i] - xr[i]));
  rw(15) = dmax;
  std::copy(xr, xr + nvar, xc);
  std::copy(xr, xr + nvar, xf);
  coqual(stepx, iwork, liw, rwork, lrw);
  rw(14) = rw(13);
  iw(27) += 1;
  iw(10) = 1;
  iw(1) = 1;
}

void pitcon(PitconDf df, double* fpar, PitconFx fx, int& ierror, int* ipar, int* iwork, int liw, int nvar,
            double* rwork, int lrw, double* xr, PitconSlv slvnam) {
  ierror = 0;
  bxsav.flag = 1;
  // Words 7 and 8 (print level, unit) are read before the length checks; a
  // work array too short for them is reported with the defaults.
  int lounit = 6, iwrite = 1;
  if (liw >= 8) {
    if (iwork[7] < 1 || iwork[7] > 99) iwork[7] = 6;
    if (iwork[6] < 0 || iwork[6] > 3) iwork[6] = 1;
    lounit = iwork[7];
    iwrite = iwork[6];
  }
  const int need_iw = 30, need_rw = 4 * nvar + 30;
  if (liw < need_iw || lrw < std::max(need_rw, 30)) {
    if (liw >= 16) {
      iwork[12] = 30;
      iwork[13] = liw;
      iwork[14] = need_rw;
      iwork[15] = lrw;
    }
    if (liw < need_iw) {
      fortio::write(lounit, "*", {"PITCON - Input value of LIW=", liw});
      fortio::write(lounit, "*", {"         Minimal acceptable value=", need_iw});
    } else {
      fortio::write(lounit, "*", {"PITCON - Input value of LRW=", lrw});
      fortio::write(lounit, "*", {"         Minimal acceptable value=", std::max(need_rw, 30)});
    }
    ierror = 1;
    final_report(ierror, lounit);
    return;
  }
  Array1<int> iw(iwork, liw);
  Array1<double> rw(rwork, lrw);

  // Initialisation of a run.
  if (iw(1) == 0) {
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
    rw(8) = reps();
    if (iwrite >= 2) fortio::write(lounit, "(' PITCON - Machine epsilon=',G14.6)", {rw(8)});
    rw(10) = 2 * std::atan2(std::sqrt(rw(8)), std::sqrt(1 - rw(8)));
  }
  if (nvar < 2) {
    ierror = 1;
    if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Number of variables must be at least 2."});
    final_report(ierror, lounit);
    return;
  }
  if (rw(8) <= 0) rw(8) = reps();
  double* xc = rwork + 29;
  double* xf = rwork + nvar + 29;
  double* tc = rwork + 2 * nvar + 29;
  double* wk = rwork + 3 * nvar + 29;
  iw(13) = 30;
  iw(14) = liw;
  iw(15) = 4 * nvar + 30;
  iw(16) = lrw;

  // Options.
  if (iw(2) < 1 || iw(2) > nvar) iw(2) = nvar;
  if (iw(3) != 1) iw(3) = 0;
  if (iw(4) < 0 || iw(4) > 2) iw(4) = 0;
  if (iw(5) < 1 || iw(5) > nvar) iw(5) = 0;
  if (iw(6) < 1 || iw(6) > nvar) iw(6) = 0;
  if (iw(9) < 0 || iw(9) > 2) iw(9) = 0;
  if (iw(17) < 1) iw(17) = 10;
  const double sqeps = std::sqrt(rw(8));
  if (rw(1) <= 0) rw(1) = sqeps;
  if (rw(2) <= 0) rw(2) = sqeps;
  if (rw(3) < sqeps) rw(3) = sqeps;
  if (rw(4) < rw(3)) rw(4) = std::max(std::sqrt(static_cast<double>(nvar)), rw(3));
  if (rw(5) < 0) {
    rw(5) = -rw(5);
    rw(6) = -rw(6);
  }
  if (rw(5) < rw(3) || rw(5) > rw(4)) rw(5) = (rw(3) + rw(4)) / 2;
  if (rw(6) != -1) rw(6) = 1;
  if (rw(20) < 1 || rw(20) > 100) rw(20) = 3;
  double htan = rw(5);
  int ipc = iw(2);
  const int it = iw(5), lim = iw(6);

  // Jacobian check.
  if (iw(1) < 0) {
    double detsn = 0;
    slvnam(detsn, fx, df, fpar, ierror, ipc, ipar, iwork, liw, 3, nvar, rwork, lrw, xr, wk);
    if (ierror != 0) final_report(ierror, lounit);
    return;
  }

  if (iw(1) == 0) {
    start(df, fpar, fx, ierror, ipar, ipc, iwork, iwrite, liw, lounit, lrw, nvar, rwork, tc, wk, xc, xf, xr, slvnam);
    if (ierror != 0) final_report(ierror, lounit);
    return;
  }

  if (iw(10) < 1 || iw(10) > 3) {
    // No corrected starting point to continue from.
    ierror = 1;
    fortio::write(lounit, "*", {"PITCON - No starting point: call first with IWORK(1)=0."});
    final_report(ierror, lounit);
    return;
  }
  const int mode_in = iw(1);
  const int modsav = iw(4);
  double stepx = 0;

  // Target point.
  if (it > 0 && iw(10) > 1 && !(iw(1) == 3 && rw(7) == rw(28) && it == iw(11))) {
    bool tried = false, ok = false;
    for (;;) {
      const double xlow = xc[it - 1], xup = xf[it - 1];
      if (rw(7) < std::min(xlow, xup) || rw(7) > std::max(xlow, xup)) break;
      tried = true;
      if (iwrite >= 2) fortio::write(lounit, "*", {"PITCON - Attempt correction of approximate target point."});
      const double t = xlow == xup ? 1.0 : (rw(7) - xlow) / (xup - xlow);
      for (int i = 0; i < nvar; ++i) xr[i] = t * xf[i] + (1 - t) * xc[i];
      xr[it - 1] = rw(7);
      corect(df, fpar, fx, ierror, it, ipar, iwork, nvar, rwork, stepx, wk, xr, lrw, liw, 0, slvnam);
      iw(24) += iw(28);
      if (ierror == 0) {
        ok = true;
        break;
      }
      if (iw(4) > 0) {
        ierror = 0;
        iw(4) -= 1;
        if (iwrite >= 1) fortio::write(lounit, "(' PITCON - Retry target computation with IWORK(4)=',I6)", {iw(4)});
        continue;
      }
      break;
    }
    iw(4) = modsav;
    if (tried) {
      if (!ok) {
        fortio::write(lounit, "*", {"PITCON - Target point calculation failed."});
        final_report(ierror, lounit);
        return;
      }
      iw(1) = 3;
      iw(11) = it;
      rw(28) = rw(7);
      rw(14) = rw(12) + dist2(nvar, xr, xc, wk);
      iw(27) += 1;
      return;
    }
  }

  // Tangent and continuation index.
  int jpc = iw(12);
  bool goto_limit = false;
  if (iw(10) != 3) {
    const int ipl = ipc;
    std::copy(tc, tc + nvar, wk);
    rw(29) = rw(17);
    double detsn = rw(17);
    tangnt(detsn, fx, df, fpar, ierror, ipc, ipar, iwork, nvar, rwork, tc, xf, liw, lrw, slvnam);
    if (ierror != 0) {
      if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Tangent calculation failed."});
      final_report(ierror, lounit);
      return;
    }
    rw(17) = detsn;
    ipc = blas::idamax(nvar, tc, 1);
    jpc = 0;
    double best = -1;
    for (int i = 1; i <= nvar; ++i) {
      if (i == ipc) continue;
      if (std::fabs(tc[i - 1]) > best) {
        best = std::fabs(tc[i - 1]);
        jpc = i;
      }
    }
    if (iw(3) == 1) jpc = ipc;
    double ref = rw(6);
    if (iw(10) > 1) ref = (mode_in == 3 || mode_in == 4) ? xf[ipl - 1] - xr[ipl - 1] : xf[ipl - 1] - xc[ipl - 1];
    if (sgn1(tc[ipl - 1]) != sgn1(ref)) {
      blas::dscal(nvar, -1.0, tc, 1);
      rw(17) = -rw(17);
    }
    const int state_before = iw(10);
    if (iw(10) > 1) iw(10) = 3;
    if (iw(3) != 1 && ipc != jpc && state_before > 1) {
      if (sgn1(tc[ipc - 1]) == sgn1(wk[ipc - 1]) && std::fabs(wk[ipc - 1]) > std::fabs(tc[ipc - 1]) &&
          std::fabs(tc[jpc - 1]) >= std::max(0.1 * std::fabs(tc[ipc - 1]), std::fabs(wk[jpc - 1]))) {
        if (iwrite >= 3) fortio::write(lounit, "(' PITCON - Expect limit point in index ',I5)", {ipc});
        std::swap(ipc, jpc);
      }
    }
    if (iwrite >= 3 && iw(3) == 0) {
      fortio::write(lounit, "(' PITCON - Continuation index: First choice',I5)", {ipc});
      fortio::write(lounit, "(' PITCON -                    Second choice',I5)", {jpc});
    }
    iw(2) = ipc;
    iw(12) = jpc;
    rw(24) = tc[ipc - 1];
    rw(25) = wk[ipc - 1];
    rw(6) = rw(17);
    if (lim > 0) {
      rw(27) = rw(26);
      rw(26) = tc[lim - 1];
      if (iwrite >= 2) fortio::write(lounit, "(' PITCON - Tangent vector has limit component =',G14.6)", {rw(26)});
    }
    if (state_before > 1) {
      const double c = std::clamp(blas::ddot(nvar, wk, 1, tc, 1), -1.0, 1.0);
      rw(11) = std::atan2(std::sqrt(1 - c * c), c);
      if (rw(17) != rw(29) && iwrite >= 2)
        fortio::write(lounit, "*", {"PITCON - Possible bifurcation point detected."});
      if (lim > 0 && sgn1(rw(26)) != sgn1(rw(27))) goto_limit = true;
    }
  }

  if (goto_limit) {
    if (iwrite >= 2) fortio::write(lounit, "*", {"PITCON - Attempt correction of approximate limit point."});
    bool done = false;
    if (std::fabs(rw(27)) <= rw(1) / 2) {
      std::copy(xc, xc + nvar, xr);
      done = true;
    } else if (std::fabs(rw(26)) <= rw(1) / 2) {
      std::copy(xf, xf + nvar, xr);
      done = true;
    } else {
      const double xdif = std::fabs(xc[lim - 1] - xf[lim - 1]);
      const double xabs = std::max(std::fabs(xc[lim - 1]), std::fabs(xf[lim - 1]));
      if (xdif <= 8 * rw(8) * (xabs + 1)) {
        if (std::fabs(rw(27)) <= std::fabs(rw(26)))
          std::copy(xc, xc + nvar, xr);
        else
          std::copy(xf, xf + nvar, xr);
        done = true;
      }
    }
    if (!done) {
      double a = 0, fa = rw(27), b = 1, fb = rw(26);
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
      if (std::fabs(rw(26)) < std::fabs(rw(27))) {
        sn = 1;
        tsn = rw(26);
        std::copy(xf, xf + nvar, xr);
      } else {
        sn = 0;
        tsn = rw(27);
        std::copy(xc, xc + nvar, xr);
      }
      if (iwrite >= 2) {
        fortio::write(lounit, "(' PITCON - For S=',G14.6,' TAN(X(S))(LIM)=',G14.6)", {0.0, rw(27)});
        fortio::write(lounit, "(' PITCON - For S=',G14.6,' TAN(X(S))(LIM)=',G14.6)", {1.0, rw(26)});
      }
      int kount = 0, iflag = 0;
      bool converged = false;
      for (int step = 1; step <= 25; ++step) {
        const double snl = sn;
        root(a, fa, b, fb, sn, tsn, kount, iflag, ierror, rw(8));
        iw(23) += 1;
        if (ierror != 0) {
          if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Bad interval for rootfinder"});
          final_report(ierror, lounit);
          return;
        }
        if (iflag == -1 || iflag == 0) {
          converged = true;
          break;
        }
        if (snl < sn) {
          double t = snl < 1 ? (1 - sn) / (1 - snl) : 0;
          t = std::clamp(t, 0.0, 1.0);
          for (int i = 0; i < nvar; ++i) xr[i] = t * xr[i] + (1 - t) * xf[i];
        } else {
          double t = snl > 0 ? sn / snl : 0;
          t = std::clamp(t, 0.0, 1.0);
          for (int i = 0; i < nvar; ++i) xr[i] = t * xr[i] + (1 - t) * xc[i];
        }
        corect(df, fpar, fx, ierror, lpc, ipar, iwork, nvar, rwork, stepx, wk, xr, lrw, liw, 0, slvnam);
        while (ierror != 0 && iw(4) > 0) {
          iw(4) -= 1;
          for (int i = 0; i < nvar; ++i) xr[i] = (1 - sn) * xc[i] + sn * xf[i];
          if (iwrite >= 1) fortio::write(lounit, "(' PITCON - Retry limit computation with IWORK(4)=',I6)", {iw(4)});
          corect(df, fpar, fx, ierror, lpc, ipar, iwork, nvar, rwork, stepx, wk, xr, lrw, liw, 0, slvnam);
        }
        iw(4) = modsav;
        if (ierror != 0) {
          fortio::write(lounit, "*", {"PITCON - Corrector failed on limit point."});
          final_report(ierror, lounit);
          return;
        }
        double dets = 0;
        // The tangent's determinant sign is not wanted here; keep RWORK(17).
        tangnt(dets, fx, df, fpar, ierror, lpc, ipar, iwork, nvar, rwork, wk, xr, liw, lrw, slvnam);
        if (ierror != 0) {
          if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Tangent error in limit point calculation."});
          final_report(ierror, lounit);
          return;
        }
        if (sgn1(wk[lpc - 1]) != dirlpc) blas::dscal(nvar, -1.0, wk, 1);
        tsn = wk[lim - 1];
        if (iwrite >= 2) fortio::write(lounit, "(' PITCON - For S=',G14.6,' TAN(X(S))(LIM)=',G14.6)", {sn, tsn});
        if (std::fabs(tsn) <= rw(1)) {
          converged = true;
          break;
        }
      }
      if (!converged) {
        ierror = 8;
        if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Too many steps in limit point calculation."});
      }
    }
    iw(4) = modsav;
    rw(14) = rw(12) + dist2(nvar, xr, xc, wk);
    iw(27) += 1;
    iw(1) = 4;
    if (ierror != 0) final_report(ierror, lounit);
    return;
  }

  // Continuation step.
  if (iw(10) > 1) setstp(htan, iwork, liw, lrw, rwork);
  iw(18) = 0;
  ipc = iw(2);
  jpc = iw(12);
  int ihold = ipc;
  bool predict = true;
  for (;;) {
    if (predict) {
      if (iwrite >= 2) fortio::write(lounit, "(' PITCON - Predictor using stepsize ',G14.6)", {htan});
      for (int i = 0; i < nvar; ++i) xr[i] = xf[i] + htan * tc[i];
    }
    if (iwrite >= 2 && iw(3) == 0) fortio::write(lounit, "(' PITCON - Corrector fixing index',I5)", {ihold});
    corect(df, fpar, fx, ierror, ihold, ipar, iwork, nvar, rwork, stepx, wk, xr, lrw, liw, 0, slvnam);
    iw(25) += iw(28);
    if (ierror == 0) break;
    if (ierror == 2) {
      fortio::write(lounit, "*", {"PITCON - Fatal error during Newton correction"});
      fortio::write(lounit, "*", {"         of a continutation point!"});
      final_report(ierror, lounit);
      return;
    }
    if (iw(3) != 1 && ihold != jpc && jpc != 0) {
      ihold = jpc;
      predict = ierror != 5;
      continue;
    }
    ihold = ipc;
    if (iw(4) > 0 && (htan < rw(20) * rw(3) || iw(18) > 1)) {
      iw(4) -= 1;
      fortio::write(lounit, "(' PITCON - Retrying step with IWORK(4)=',I6)", {iw(4)});
      predict = ierror != 5;
      continue;
    }
    if (htan < rw(20) * rw(3)) {
      ierror = 4;
      if (iwrite >= 1) fortio::write(lounit, "*", {"PITCON - Stepsize fell below minimum."});
      final_report(ierror, lounit);
      return;
    }
    htan = htan / rw(20);
    iw(18) += 1;
    if (ierror == 5) {
      for (int i = 0; i < nvar; ++i) xr[i] = xr[i] / rw(20) + (1 - 1 / rw(20)) * xf[i];
      predict = false;
    } else {
      predict = true;
    }
  }
  ierror = 0;
  iw(1) = 2;
  if (iw(3) != 1) iw(2) = ihold;
  iw(4) = modsav;
  iw(10) = 2;
  iw(27) += 1;
  iw(26) += iw(18);
  rw(5) = htan;
  rw(22) = rw(21);
  if (iwrite >= 1 && iw(18) > 0)
    fortio::write(lounit, "(' PITCON - Predictor stepsize was reduced ',I6,' times.')", {iw(18)});
  rw(21) = dist2(nvar, xr, xf, wk);
  rw(12) = rw(13);
  rw(13) = rw(13) + rw(21);
  rw(14) = rw(13);
  double cmax = 0;
  if (iw(28) != 0)
    for (int i = 0; i < nvar; ++i) cmax = std::max(cmax, std::fabs(xr[i] - xf[i] - htan * tc[i]));
  rw(15) = cmax;
  std::copy(xf, xf + nvar, xc);
  std::copy(xr, xr + nvar, xf);
  coqual(stepx, iwork, liw, rwork, lrw);
}

}  // namespace diviva
