// DASSL entry: input checks, work-array partition, initial step, the step
// loop with its output decisions (interval or intermediate-output mode,
// stop time), interpolation to TOUT and the failure messages.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "diviva/dassl/dassl_step.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"

namespace diviva {

Bsena bsena;
Nwm001 nwm001;

namespace {

void default_jac(double, const double*, const double*, double*, double, double*, int*) {
  fortio::write(6, "(' ',A)", {"DASSL--  NO ANALYTIC ITERATION MATRIX ROUTINE IS AVAILABLE"});
  fortio::stop(1);
}

void default_udfdyp(int, int, double, const double*, const double*, double*, int*, int, double*, int*) {}

DasslJac g_jac = default_jac;
DasslDfdyp g_udfdyp = default_udfdyp;

// Values fixed by the first call of an integration.
struct Saved {
  double hmax = 0.0;
  int lenpd = 0;
  int lrows = 0;  // position of the row scales in WM (INFO(12) = 1), else 0
};
Saved saved;

int clamp_int(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void message(int nerr, const char* text, int ni = 0, int i1 = 0, int i2 = 0, int nr = 0, double r1 = 0.0,
             double r2 = 0.0, int level = 0) {
  xerrwv(text, static_cast<int>(std::strlen(text)), nerr, level, ni, i1, i2, nr, r1, r2);
}

// The messages of an integration failure IDID (-1 .. -12): the first line
// names T (R1) and, with two reals, the step size H (R2); the message
// numbers of the further lines follow that of the first.
struct FailureText {
  int idid;
  int nerr;
  int nr;
  const char* lines[3];
};
constexpr FailureText kFailureTexts[] = {
    {-1, 610, 1, {"DASSL--  AT CURRENT T (=R1) 2000 STEPS", "DASSL--  TAKEN ON THIS CALL BEFORE REACHING TOUT"}},
    {-2, 620, 1,
     {"DASSL--  AT T (=R1) TOO MUCH ACCURACY REQUESTED", "DASSL--  FOR PRECISION OF MACHINE. RTOL AND ATOL",
      "DASSL--  WERE INCREASED TO APPROPRIATE VALUES"}},
    {-3, 630, 1, {"DASSL--  AT T (=R1) SOME ELEMENT OF WT", "DASSL--  HAS BECOME .LE. 0.0"}},
    {-6, 640, 2,
     {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE", "DASSL--  ERROR TEST FAILED REPEATEDLY OR WITH ABS(H)=HMIN"}},
    {-7, 650, 2,
     {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE", "DASSL--  CORRECTOR FAILED TO CONVERGE REPEATEDLY",
      "DASSL--  OR WITH ABS(H)=HMIN"}},
    {-8, 660, 2, {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE", "DASSL--  ITERATION MATRIX IS SINGULAR"}},
    {-9, 670, 2,
     {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE", "DASSL--  CORRECTOR COULD NOT CONVERGE.  ALSO, THE",
      "DASSL--  ERROR TEST FAILED REPEATEDLY."}},
    {-10, 675, 2,
     {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE", "DASSL--  CORRECTOR COULD NOT CONVERGE BECAUSE",
      "DASSL--  IRES WAS EQUAL TO MINUS ONE"}},
    {-11, 680, 2, {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2)", "DASSL--  IRES WAS EQUAL TO MINUS TWO"}},
    {-12, 685, 2, {"DASSL--  AT T (=R1) AND STEPSIZE H (=R2) THE", "DASSL--  INITIAL YPRIME COULD NOT BE COMPUTED"}},
};

void failure_messages(int idid, double tn, double h) {
  for (const FailureText& f : kFailureTexts) {
    if (f.idid != idid) continue;
    message(f.nerr, f.lines[0], 0, 0, 0, f.nr, tn, h);
    for (int k = 1; k < 3 && f.lines[k] != nullptr; ++k) message(f.nerr + k, f.lines[k]);
    return;
  }
}

// Checks the N relative and absolute tolerances RTOL, ATOL: false, with the
// message, for a negative one or when all of them are zero.
bool tolerances_valid(int n, const double* rtol, const double* atol) {
  bool anypos = false;
  for (int i = 0; i < n; ++i) {
    if (rtol[i] < 0.0) {
      message(6, "DASSL--  SOME ELEMENT OF RTOL IS .LT. 0");
      return false;
    }
    if (atol[i] < 0.0) {
      message(7, "DASSL--  SOME ELEMENT OF ATOL IS .LT. 0");
      return false;
    }
    if (rtol[i] > 0.0 || atol[i] > 0.0) anypos = true;
  }
  if (!anypos) message(8, "DASSL--  ALL ELEMENTS OF RTOL AND ATOL ARE ZERO");
  return anypos;
}

// Positions in RWORK and IWORK.
constexpr int kLtstop = 1, kLhmax = 2, kLh = 3, kLtn = 4, kLcj = 5, kLcjold = 6, kLhold = 7, kLs = 8, kLround = 9;
constexpr int kLalpha = 11, kLbeta = 17, kLgamma = 23, kLpsi = 29, kLsigma = 35, kLdelta = 41;
constexpr int kLml = 1, kLmu = 2, kLmxord = 3, kLmtype = 4, kLjcalc = 5, kLphase = 6, kLk = 7, kLkold = 8, kLns = 9,
              kLnstl = 10, kLnst = 11, kLnre = 12, kLnje = 13, kLetf = 14, kLctf = 15, kLipvt = 21;

// The checks and settings of the first call: the lengths of the work
// arrays, the INFO words, MAXORD, the band widths, TOUT against T, HMAX;
// the positions of the counters in IWORK (nwm001), the order, the matrix
// type and the length of the iteration matrix.  False, with the message,
// for an illegal input.
bool first_call(int neq, long long neqt_wide, double t, double tout, const int* info, const int* isens, int lsw,
                int lisw, Array1<double>& rw, int lrw, Array1<int>& iw, int liw) {
  using namespace dassl;  // INFO and ISENS words
  if (isens[kIsensOn] != 0) {
    int lensw = neq + 1;
    int lenisw = 2;
    if (bsena.mode == 2) {
      lensw = neq + bsena.nnz;
      lenisw = 2 * bsena.nnz;
    }
    if (lsw < lensw) {
      message(4, "DASSL--  SWORK LENGTH NEEDED, LENSW (=I1), EXCEEDS LSW (=I2)", 2, lensw, lsw);
      return false;
    }
    if (lisw < lenisw) {
      message(4, "DASSL-- ISWORK LENGTH NEEDED, LENISW(=I1), EXCEEDS LISW(=I2)", 2, lenisw, lisw);
      return false;
    }
  }
  for (int i = kInfoVectorTol; i <= kInfoScaleRows; ++i) {
    if (info[i] != 0 && info[i] != 1) {
      message(1, "DASSL--  SOME ELEMENT OF INFO VECTOR IS NOT ZERO OR ONE");
      return false;
    }
  }
  if (neqt_wide <= 0) {
    message(2, "DASSL--  NEQ (=I1) .LE. 0", 1, clamp_int(neqt_wide));
    return false;
  }
  nwm001.lml = kLml;
  nwm001.lmu = kLmu;
  nwm001.lmxord = kLmxord;
  nwm001.lmtype = kLmtype;
  nwm001.lnst = kLnst;
  nwm001.lnre = kLnre;
  nwm001.lnje = kLnje;
  nwm001.letf = kLetf;
  nwm001.lctf = kLctf;
  nwm001.lipvt = kLipvt;

  // IWORK(1..3) are only read when the array can hold them; a shorter
  // array is refused by the length check below.
  int maxord = 5;
  if (info[kInfoMaxOrder] == 1) {
    maxord = liw >= kLmxord ? iw(kLmxord) : 0;
    if (maxord < 1 || maxord > 5) {
      message(3, "DASSL--  MAXORD (=I1) NOT IN RANGE", 1, maxord);
      return false;
    }
  }
  long long lenpd = 0;
  int mtype = 0;
  int msave = 0;
  if (info[kInfoBanded] == 0) {
    lenpd = static_cast<long long>(neq) * neq;
    mtype = info[kInfoAnalyticJac] == 1 ? 1 : 2;
  } else {
    const int ml = liw >= kLml ? iw(kLml) : -1;
    const int mu = liw >= kLmu ? iw(kLmu) : -1;
    if (ml < 0 || ml >= neq) {
      message(17, "DASSL--  ML (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", 1, ml);
      return false;
    }
    if (mu < 0 || mu >= neq) {
      message(18, "DASSL--  MU (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", 1, mu);
      return false;
    }
    lenpd = (2LL * ml + mu + 1) * neq;
    if (info[kInfoAnalyticJac] == 1) {
      mtype = 4;
    } else {
      mtype = 5;
      msave = neq / (ml + mu + 1) + 1;
    }
  }
  const long long lenrows = info[kInfoScaleRows] == 1 ? neq : 0;
  const long long lenrw = 40 + (maxord + 4) * neqt_wide + lenpd + 2LL * msave + lenrows;
  const long long leniw = 20 + neqt_wide;
  if (lrw < lenrw) {
    message(4, "DASSL--  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)", 2, clamp_int(lenrw), lrw);
    return false;
  }
  if (liw < leniw) {
    message(5, "DASSL--  IWORK LENGTH NEEDED, LENIW (=I1), EXCEEDS LIW (=I2)", 2, clamp_int(leniw), liw);
    return false;
  }
  if (tout == t) {
    message(19, "DASSL--  TOUT (=R1) IS EQUAL TO T (=R2)", 0, 0, 0, 2, tout, t);
    return false;
  }
  double hmax = 0.0;
  if (info[kInfoHmax] == 1) {
    hmax = rw(kLhmax);
    if (hmax <= 0.0) {
      message(10, "DASSL--  HMAX (=R1) .LT. 0.0", 0, 0, 0, 1, hmax);
      return false;
    }
  }
  iw(kLmxord) = maxord;
  iw(kLmtype) = mtype;
  saved.lenpd = static_cast<int>(lenpd);
  saved.lrows = lenrows > 0 ? static_cast<int>(lenpd + 2LL * msave + 1) : 0;
  saved.hmax = hmax;
  iw(kLnst) = 0;
  iw(kLnre) = 0;
  iw(kLnje) = 0;
  iw(kLnstl) = 0;
  return true;
}

}  // namespace

void set_dassl_jac(DasslJac jac) { g_jac = jac != nullptr ? jac : default_jac; }
void set_dassl_udfdyp(DasslDfdyp udfdyp) { g_udfdyp = udfdyp != nullptr ? udfdyp : default_udfdyp; }
DasslJac dassl_jac() { return g_jac; }
DasslDfdyp dassl_udfdyp() { return g_udfdyp; }

void s88fmt(int n, int ivalue, char* ifmt) {
  static const char digits[] = "0123456789";
  int it = ivalue;
  for (int i = n; i >= 1; --i) {
    ifmt[i - 1] = digits[it % 10];
    it /= 10;
  }
}

void xerrwv(const char* msg, int nmes, int /*nerr*/, int level, int ni, int i1, int i2, int nr, double r1,
            double r2) {
  const int nch = std::max(0, std::min(nmes, 60));
  // "(1X,  A  ,A )" completed with the character count, one character per
  // item and the remainder digit.
  char fmt[] = "(1X,  A  ,A )";
  s88fmt(2, nch, fmt + 4);
  s88fmt(2, 1, fmt + 7);
  s88fmt(1, 1, fmt + 11);
  std::vector<std::string> chars;
  chars.reserve(nch);
  for (int i = 0; i < nch; ++i) chars.emplace_back(1, msg[i]);
  fortio::write(6, std::string_view(fmt, 13), {chars});
  if (ni == 1) fortio::write(6, "(6X,'IN ABOVE MESSAGE,  I1 =',I10)", {i1});
  if (ni == 2) fortio::write(6, "(6X,'IN ABOVE MESSAGE,  I1 =',I10,3X,'I2 =',I10)", {i1, i2});
  if (nr == 1) fortio::write(6, "(6X,'IN ABOVE MESSAGE,  R1 =',D21.13)", {r1});
  if (nr == 2) fortio::write(6, "(6X,'IN ABOVE,  R1 =',D21.13,3X,'R2 =',D21.13)", {r1, r2});
  if (level == 2) fortio::stop(1);
}

void udassl(DasslRes res, int neq, double& t, double* y, double* yprime, double tout, int* info, const int* isens,
            double* rtol, double* atol, const double* srtol, const double* satol, int& idid, double* swork, int lsw,
            int* iswork, int lisw, double* rwork, int lrw, int* iwork, int liw, double* rpar, int* ipar,
            const DasslDifferences& differences) {
  using namespace dassl;  // INFO and ISENS words
  Array1<double> rw(rwork, lrw);
  Array1<int> iw(iwork, liw);

  auto illegal = [&]() {
    info[kInfoStart] = -1;
    idid = -33;
  };

  // Sensitivity set-up.
  bsena.isens1 = isens[kIsensOn];
  double* dtem = swork;
  double* emat = swork != nullptr ? swork + 1 : nullptr;
  // Sizes are formed in 64 bits: absurd inputs are refused by the length
  // checks instead of overflowing.
  long long neqt_wide = neq;
  if (isens[kIsensOn] != 0) {
    bsena.mode = isens[kIsensMode];
    bsena.nalg = isens[kIsensAlgebraic];
    bsena.noeval = isens[kIsensNoEval];
    bsena.npar = isens[kIsensNpar];
    bsena.nnz = isens[kIsensNnz];
    emat = (swork != nullptr && lsw > neq) ? swork + neq : nullptr;  // a shorter SWORK is refused below
    neqt_wide = static_cast<long long>(neq) * (static_cast<long long>(bsena.npar) + 1);
  }

  const bool first = (info[kInfoStart] == 0);
  if (info[kInfoStart] == -1) {
    message(201, "DASSL--  THE LAST STEP TERMINATED WITH A NEGATIVE");
    message(202, "DASSL--  VALUE (=I1) OF IDID AND NO APPROPRIATE", 1, idid);
    message(203, "DASSL--  ACTION WAS TAKEN. RUN TERMINATED", 0, 0, 0, 0, 0.0, 0.0, 1);
    return;
  }
  if (info[kInfoStart] != 0 && info[kInfoStart] != 1) {
    message(1, "DASSL--  SOME ELEMENT OF INFO VECTOR IS NOT ZERO OR ONE");
    return illegal();
  }
  if (isens[kIsensOn] != 0 && bsena.mode >= 3) {
    message(20, "DASSL--  ISENS(2) (=I1) ILLEGAL. NOT .LE. 2", 1, bsena.mode);
    return illegal();
  }

  if (first) {
    if (!first_call(neq, neqt_wide, t, tout, info, isens, lsw, lisw, rw, lrw, iw, liw)) return illegal();
    idid = 1;
  }

  // Past the checks of the first call the sizes fit the work arrays.
  const int neqt = static_cast<int>(neqt_wide);

  // Tolerances.
  {
    const int nt = info[kInfoVectorTol] == 0 ? 1 : neq;
    if (!tolerances_valid(nt, rtol, atol)) return illegal();
    const int ns = info[kInfoVectorTol] <= 1 ? 1 : neqt - neq;
    if (ns >= 1 && !tolerances_valid(ns, srtol, satol)) return illegal();
  }

  // Partition RWORK.
  const int maxord = iw(kLmxord);
  const int le = kLdelta + neqt;
  const int lwt = le + neqt;
  const int lphi = lwt + neqt;
  const int lpd = lphi + (maxord + 1) * neqt;
  nwm001.npd = 1;
  nwm001.lsave = saved.lenpd + 1;
  nwm001.lrows = saved.lrows;

  double* delta = rw.at(kLdelta);
  double* e = rw.at(le);
  double* wt = rw.at(lwt);
  double* phi = rw.at(lphi);
  double* wm = rw.at(lpd);
  double* psi = rw.at(kLpsi);
  Array2<double> ph(phi, neqt, maxord + 1);

  const DasslProblem problem{
      .res = res, .neq = neq, .neqt = neqt, .rpar = rpar, .ipar = ipar, .nonneg = info[kInfoNonnegative],
      .steps = differences.parameters, .sizes = neqt != neq ? differences.sizes : nullptr};
  DasslWork work{.wt = wt,
                 .phi = phi,
                 .delta = delta,
                 .e = e,
                 .wm = wm,
                 .iwm = iwork,
                 .dtem = dtem,
                 .emat = emat,
                 .iswork = iswork};
  const int iwt_state = info[kInfoVectorTol];
  const int iwt_sens = info[kInfoVectorTol] >= 2 ? 1 : 0;
  auto weights = [&](const double* v) {
    wtset(neq, iwt_state, rtol, atol, v, wt, rpar, ipar);
    if (neqt != neq) wtset(neqt - neq, iwt_sens, srtol, satol, v + neq, wt + neq, rpar, ipar);
  };
  auto weights_positive = [&]() {
    for (int i = 0; i < neqt; ++i)
      if (wt[i] <= 0.0) return false;
    return true;
  };

  double tn = 0.0;
  double h = 0.0;
  double uround = 0.0;
  double tstop = 0.0;
  const int info3 = info[kInfoStepwise];
  const int info4 = info[kInfoTstop];

  auto store = [&]() {
    rw(kLtn) = tn;
    rw(kLh) = h;
  };
  auto fail = [&]() {
    failure_messages(idid, tn, h);
    info[kInfoStart] = -1;
    t = tn;
    store();
  };
  // Return at XOUT, with the solution interpolated there, and the code IDID.
  auto reach = [&](double xout, int code) {
    intrp(tn, xout, y, yprime, neqt, iw(kLkold), phi, psi);
    t = xout;
    idid = code;
  };

  if (first) {
    tn = t;
    idid = 1;
    weights(y);
    if (!weights_positive()) {
      message(13, "DASSL--  SOME ELEMENT OF WT IS .LE. 0.0");
      return illegal();
    }
    uround = d1mach(4);
    rw(kLround) = uround;
    const double hmin = 4.0 * uround * std::max(std::abs(t), 0.01);
    const double tdist = std::abs(tout - t);
    if (tdist < hmin) {
      message(14, "DASSL--  TOUT (=R1) TOO CLOSE TO T (=R2) TO START INTEGRATION", 0, 0, 0, 2, tout, t);
      return illegal();
    }
    double ho = 0.0;
    if (info[kInfoInitialStep] == 0) {
      ho = 0.001 * tdist;
      const double ypnorm = vnorm(neqt, yprime, wt, rpar, ipar);
      if (ypnorm > 0.5 / ho) ho = 0.5 / ypnorm;
      ho = (tout - t) >= 0.0 ? std::abs(ho) : -std::abs(ho);
    } else {
      ho = rw(kLh);
      if ((tout - t) * ho < 0.0) {
        message(11, "DASSL--  TOUT (=R1) BEHIND T (=R2)", 0, 0, 0, 2, tout, t);
        return illegal();
      }
      if (ho == 0.0) {
        message(12, "DASSL--  INFO(8)=1 AND H0=0.0");
        return illegal();
      }
    }
    if (info[kInfoHmax] == 1) {
      const double rh = std::abs(ho) / saved.hmax;
      if (rh > 1.0) ho = ho / rh;
    }
    if (info4 == 1) {
      tstop = rw(kLtstop);
      if ((tstop - t) * ho < 0.0) {
        message(15, "DASSL--  INFO(4)=1 AND TSTOP (=R1) BEHIND T (=R2)", 0, 0, 0, 2, tstop, t);
        return illegal();
      }
      // The direction is taken before the step is cut to TSTOP, so that
      // TSTOP = T with TOUT ahead is refused instead of giving a zero step.
      const double direction = ho;
      if ((t + ho - tstop) * ho > 0.0) ho = tstop - t;
      if ((tstop - tout) * direction < 0.0) {
        message(9, "DASSL--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)", 0, 0, 0, 2, tstop, tout);
        return illegal();
      }
    }
    if (info[kInfoConsistent] == 1) {
      inider(problem, work, t, y, yprime, ho, idid, hmin, uround);
      if (idid < 0) {
        h = ho;
        return fail();
      }
    }
    h = ho;
    rw(kLh) = h;
    for (int i = 1; i <= neqt; ++i) {
      ph(i, 1) = y[i - 1];
      ph(i, 2) = h * yprime[i - 1];
    }
    iw(kLk) = 0;  // no step taken yet: the first step starts the method
  } else {
    iw(kLnstl) = iw(kLnst);
    uround = rw(kLround);
    tn = rw(kLtn);
    h = rw(kLh);
    if (info[kInfoHmax] == 1) {
      const double rh = std::abs(h) / saved.hmax;
      if (rh > 1.0) h = h / rh;
    }
    if (tout == t) {
      message(19, "DASSL--  TOUT (=R1) IS EQUAL TO T (=R2)", 0, 0, 0, 2, tout, t);
      return illegal();
    }
    if ((t - tout) * h > 0.0) {
      message(11, "DASSL--  TOUT (=R1) BEHIND T (=R2)", 0, 0, 0, 2, tout, t);
      return illegal();
    }
    // Return at once when the integrator is already past the requested
    // point.
    auto early_intermediate = [&]() {
      if ((tn - t) * h <= 0.0) return false;
      if (h * (tn - tout) <= 0.0) {
        reach(tn, 1);
      } else {
        reach(tout, 3);
      }
      return true;
    };
    if (info4 == 0) {
      if (info3 == 1) {
        if (early_intermediate()) return store();
      } else if (h * (tn - tout) >= 0.0) {
        reach(tout, 3);
        return store();
      }
    } else {
      tstop = rw(kLtstop);
      if ((tn - tstop) * h > 0.0) {
        message(15, "DASSL--  INFO(4)=1 AND TSTOP (=R1) BEHIND T (=R2)", 0, 0, 0, 2, tstop, t);
        return illegal();
      }
      if ((tstop - tout) * h < 0.0) {
        message(9, "DASSL--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)", 0, 0, 0, 2, tstop, tout);
        return illegal();
      }
      if (info3 == 1) {
        if (early_intermediate()) return store();
      } else if ((tn - tout) * h >= 0.0) {
        reach(tout, 3);
        return store();
      }
      if (std::abs(tn - tstop) <= 100.0 * uround * (std::abs(tn) + std::abs(h))) {
        reach(tstop, 2);
        return store();
      }
      if (h * (tn + h * (1.0 + 4.0 * uround) - tstop) > 0.0) {
        h = (tstop - tn) * (1.0 - 4.0 * uround);
        rw(kLh) = h;
      }
    }
  }

  // The method's state lives in RWORK and IWORK from call to call.
  DasslMethod method{.alpha = rw.at(kLalpha),
                     .beta = rw.at(kLbeta),
                     .gamma = rw.at(kLgamma),
                     .psi = psi,
                     .sigma = rw.at(kLsigma),
                     .cj = rw(kLcj),
                     .cjold = rw(kLcjold),
                     .hold = rw(kLhold),
                     .s = rw(kLs),
                     .iphase = iw(kLphase),
                     .jcalc = iw(kLjcalc),
                     .k = iw(kLk),
                     .kold = iw(kLkold),
                     .ns = iw(kLns)};

  // Step loop.
  for (;;) {
    if (idid == -12) return fail();
    if (iw(kLnst) - iw(kLnstl) >= 2000) {
      idid = -1;
      return fail();
    }
    weights(phi);
    if (!weights_positive()) {
      idid = -3;
      return fail();
    }
    const double r = vnorm(neqt, phi, wt, rpar, ipar) * 100.0 * uround;
    if (r > 1.0) {
      // Too much accuracy requested: raise the state tolerances, a little
      // beyond the limit so that rounding in the weights does not refuse the
      // continuation call again.
      const double raise = r * (1.0 + 1.0e-6);
      const int nt = info[kInfoVectorTol] == 0 ? 1 : neq;
      for (int i = 0; i < nt; ++i) {
        rtol[i] *= raise;
        atol[i] *= raise;
      }
      idid = -2;
      return fail();
    }
    const double hmin = 4.0 * uround * std::max(std::abs(tn), 0.01);

    // A continuation after a failure return that came before the first step
    // (for example raised tolerances) still has to start the method.
    if (iw(kLk) == 0) info[kInfoStart] = 0;
    dastep(problem, work, method, tn, y, yprime, h, info[kInfoStart], idid, hmin, uround);
    if (idid < 0) return fail();

    const double c = 100.0 * uround * (std::abs(tn) + std::abs(h));
    if (info4 == 0) {
      if (info3 == 0) {
        if ((tn - tout) * h < 0.0) continue;
        reach(tout, 3);
      } else if ((tn - tout) * h < 0.0) {
        t = tn;
        idid = 1;
      } else {
        reach(tout, 3);
      }
      return store();
    }
    if (info3 == 1) {
      if ((tn - tout) * h < 0.0) {
        if (std::abs(tn - tstop) <= c) {
          reach(tstop, 2);
        } else {
          t = tn;
          idid = 1;
        }
      } else {
        reach(tout, 3);
      }
      return store();
    }
    if ((tn - tout) * h >= 0.0) {
      reach(tout, 3);
      return store();
    }
    if (std::abs(tn - tstop) <= c) {
      reach(tstop, 2);
      return store();
    }
    if (h * (tn + h * (1.0 + 4.0 * uround) - tstop) > 0.0) h = (tstop - tn) * (1.0 - 4.0 * uround);
  }
}

void dassl_move_solution(int neqt, const double* dy, double* rwork) {
  // PHI(., 1), the first column of the history, is the solution at the
  // last step; the higher differences are unchanged by a shift.
  double* phi = rwork + (kLdelta - 1) + 3 * static_cast<std::ptrdiff_t>(neqt);
  for (int i = 0; i < neqt; ++i) phi[i] += dy[i];
}

DasslErrorNorms dassl_error_norms(int neq, int npar, const double* rwork) {
  if (neq <= 0) return {};
  const long long neqt = static_cast<long long>(neq) * (std::max(npar, 0) + 1);
  // E and WT follow DELTA, NEQT words each.
  const double* e = rwork + (kLdelta - 1) + neqt;
  const double* wt = e + neqt;
  DasslErrorNorms n{.state = vnorm(neq, e, wt, nullptr, nullptr)};
  if (npar > 0) n.sensitivities = vnorm(static_cast<int>(neqt - neq), e + neq, wt + neq, nullptr, nullptr);
  return n;
}

}  // namespace diviva
