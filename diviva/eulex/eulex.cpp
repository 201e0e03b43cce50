// EULEX: explicit Euler extrapolation with order and step-size control, and
// its relaxed variant eulrel.

#include "diviva/eulex/eulex.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"

namespace diviva {

Bhjeul bhjeul;

namespace {

constexpr int kJm = 13;          // rows of the extrapolation tableau
constexpr int kJrMax = 20;       // step reductions per step
constexpr const char* kName = "EULEX   ";
constexpr const char* kDate = "February 19, 1988   ";

// Working storage kept between calls (the largest magnitudes YMAX carry over
// into the weights of the next call).
struct EulexWork {
  std::vector<double> dt, dz, ym, del, dy, ywgt, ymax;
  int capacity = 0;

  void size_for(int n) {
    if (n <= capacity) return;
    dt.assign(static_cast<std::size_t>(n) * kJm, 0.0);
    dz.resize(n);
    ym.resize(n);
    del.resize(n);
    dy.resize(n);
    ywgt.resize(n);
    ymax.resize(n, 0.0);  // new components start at 0, old ones keep theirs
    capacity = n;
  }
};

EulexWork eulex_work;
EulexWork eulrel_work;

// Saved user magnitudes of the scaling routine, shared by both integrators.
std::vector<double> yuser;

enum class ScaleMode { initial, internal, accepted };

void exscal(ScaleMode mode, const double* y, int n, const double* yold, double* ywgt, double* ymax, double threl,
            double thabs) {
  switch (mode) {
    case ScaleMode::initial:
      for (int i = 0; i < n; ++i) {
        yuser[i] = std::abs(ymax[i]);
        const double u = std::abs(y[i]) >= 2.22e-16 ? std::abs(y[i]) : thabs;
        ymax[i] = std::max({yuser[i], u, thabs});
        ywgt[i] = ymax[i];
      }
      break;
    case ScaleMode::internal:
      for (int i = 0; i < n; ++i) {
        ywgt[i] = std::max({ymax[i] * threl, std::abs(y[i]), std::abs(yold[i]), yuser[i], thabs});
      }
      break;
    case ScaleMode::accepted:
      for (int i = 0; i < n; ++i) ymax[i] = std::max(ymax[i], std::abs(y[i]));
      break;
  }
}

struct Variant {
  int nstmax;
  bool relaxed;            // Euler substep h/(1+h), substep size in bhjeul
  const char* step_limit;  // message for too many steps
};

// Format of the step-limit message; the relaxed variant's limit needs six
// digits.
constexpr const char* kStepLimitFmt = "(//,' ',A8,'  - ERROR -  ',18H MORE THAN NSTMAX=,I3,18H INTEGRATION STEPS,//)";
constexpr const char* kStepLimitFmtWide =
    "(//,' ',A8,'  - ERROR -  ',18H MORE THAN NSTMAX=,I6,18H INTEGRATION STEPS,//)";

// The system y' = f(t, y) being integrated: its size, right-hand side and
// the user data handed through to FCN.
struct EulexSystem {
  int n;
  EulexFcn fcn;
  double* rpar;
  int* ipar;
};

void monitor_step(int nstep, int nfcn, double t, double h, int kfin, int kopt) {
  fortio::write(6, "(1H ,2I9,D20.11,D12.5,I9,I6)", {nstep, nfcn, t, h, kfin, kopt});
}

void solution_block(int nstep, int nfcn, double t, double h, const double* y, int n) {
  fortio::write(6, "(1H ,2I9,D20.11,D12.5,4D20.11,/,(1H ,50X,4D20.11))",
                {nstep, nfcn, t, h, std::span<const double>(y, static_cast<std::size_t>(n))});
}

void extrapolate(const Variant& var, EulexWork& w, const EulexSystem& sys, double& t, double* yv, double tend,
                 double& tol, double& hmax, double& h, int& kflag, int icall, double thabs) {
  const int n = sys.n;
  if (n < 1) {
    fortio::write(6, "*", {" N < 1 "});
    kflag = -1;
    h = 0.0;
    return;
  }
  try {
    w.size_for(n);
    if (static_cast<int>(yuser.size()) < n) yuser.resize(n, 0.0);
  } catch (const std::bad_alloc&) {
    fortio::write(6, "*", {" N > MAXODE "});
    kflag = -1;
    h = 0.0;
    return;
  }

  const bool qprmon = (kflag == 1 || kflag == 3);
  const bool qprsol = (kflag >= 2);

  if (tend < t) {
    h = -std::abs(h);
    hmax = -std::abs(hmax);
  }
  double hrest = tend - t;
  if (std::abs(hrest) < std::abs(h)) h = hrest;

  const double hmaxu = hmax;
  double hrtrn = h;
  int kmact = 12;
  int jmact = 13;
  double fcm = std::max(h / hmax, 0.001);

  int nj[kJm + 1] = {};
  exseq(kJm, nj + 1);
  const double tolmin = n * 1.085e-18;
  if (tol < tolmin) {
    fortio::write(6,
                  "(//,' ',A8,'  - WARNING -',' DESIRED TOLERANCE ',D10.3,' TOO SMALL.',/,22X,' TOLERANCE SET TO  ',"
                  "D10.3,'.')",
                  {kName, tol, tolmin});
    tol = tolmin;
  }
  // The order-selection factors follow the tolerance actually used.
  const double tolh = 0.25 * tol;

  double awk[kJm + 1] = {};
  double dstore[kJm * kJm] = {};
  double astore[kJm * kJm] = {};
  Array2<double> d(dstore, kJm, kJm);
  Array2<double> alpha(astore, kJm, kJm);
  awk[1] = nj[1];
  for (int j = 2; j <= kJm; ++j) {
    awk[j] = awk[j - 1] + nj[j] - 1;
    for (int k = 1; k <= j - 1; ++k) d(j, k) = static_cast<double>(nj[j]) / nj[k];
    if (j >= 3) {
      const double wj = awk[j] - awk[1] + 1.0;
      for (int k1 = 2; k1 <= j - 1; ++k1) alpha(j - 1, k1 - 1) = std::pow(tolh, (awk[k1] - awk[j]) / (k1 * wj));
    }
  }

  int kopt = 1;
  int jopt = 2;
  while (jopt < kJm && 1.01 * awk[jopt + 1] <= awk[jopt] * alpha(jopt, kopt)) {
    kopt = jopt;
    jopt = jopt + 1;
  }
  kmact = kopt;
  jmact = jopt;

  if (qprmon) {
    fortio::write(6, "(1H0,A8,' - ',A20,/,1H0,' REL.PREC. TOL ',D10.3,' MAX.COL. ',I3,' SEQUENCE ',(1H ,13I4))",
                  {kName, kDate, tol, kmact, std::span<const int>(nj + 1, kJm)});
  }
  if (qprsol) {
    fortio::write(6, "(//,5X,4HSTEP,3X,7HF-CALLS,8X,1HT,25X,1HH,5X,7HY1(T)..,//)");
  }

  int nstep = 0;
  bool qfirst = true;
  bool qlast = false;
  int nfcn = 0;
  int kfin = 0;
  double fck[kJm] = {};
  Array2<double> dt(w.dt.data(), n, kJm);
  double* dz = w.dz.data();
  double* ym = w.ym.data();
  double* del = w.del.data();
  double* dy = w.dy.data();
  double* ywgt = w.ywgt.data();
  double* ymax = w.ymax.data();

  exscal(ScaleMode::initial, yv, n, yv, ywgt, ymax, tol, thabs);

  auto finish = [&]() {
    hmax = hmaxu;
    if (kflag < 0) {
      h = 0.0;
    } else {
      h = hrtrn;
      if (qprmon) monitor_step(nstep, nfcn, t, h, kfin, kopt);
      if (qprsol) solution_block(nstep, nfcn, t, h, yv, n);
    }
  };

  for (;;) {  // basic steps
    if (qprmon) monitor_step(nstep, nfcn, t, h, kfin, kopt);
    if (qprsol) solution_block(nstep, nfcn, t, h, yv, n);

    int jred = 0;
    int ifail = 0;
    sys.fcn(n, t, yv, dz, sys.rpar, sys.ipar, ifail);
    if (ifail != 0) {
      kflag = ifail - 100;
      finish();
      return;
    }
    ++nfcn;

    double tn = 0.0;
    for (;;) {  // attempts with the current step size
      tn = qlast ? tend : t + h;
      if (tn == t) {
        if (qprmon) {
          fortio::write(6, "(//,' ',A8,'  - ERROR -  ',40H STEPSIZE REDUCTION FAILED TO SUCCEED  ,//)", {kName});
        }
        kflag = -4;
        finish();
        return;
      }

      bool accepted = false;
      double red = 1.0;
      for (int j = 1; j <= jmact; ++j) {
        const int k = j - 1;
        kfin = j - 1;
        const int m = nj[j];
        const double hj = h / m;
        double hstep = hj;
        if (var.relaxed) {
          bhjeul.hj = hj;
          hstep = hj / (1.0 + hj);
        }
        for (int i = 0; i < n; ++i) ym[i] = yv[i] + hstep * dz[i];
        for (int kk = 1; kk <= m - 1; ++kk) {
          ifail = 0;
          sys.fcn(n, t + kk * hj, ym, del, sys.rpar, sys.ipar, ifail);
          if (ifail != 0) {
            kflag = ifail - 100;
            finish();
            return;
          }
          ++nfcn;
          for (int i = 0; i < n; ++i) ym[i] = ym[i] + hstep * del[i];
        }

        // Aitken-Neville extrapolation on the increments.
        for (int i = 1; i <= n; ++i) {
          double c = ym[i - 1];
          double v = dt(i, 1);
          dt(i, 1) = c;
          if (j >= 2) {
            double ya = c;
            double u = 0.0;
            for (int kk = 2; kk <= j; ++kk) {
              const double wdiff = c - v;
              const double b1 = d(j, j + 1 - kk);
              u = wdiff / (b1 - 1.0);
              c = b1 * u;
              v = dt(i, kk);
              dt(i, kk) = u;
              ya = ya + u;
            }
            ym[i - 1] = ya;
            dy[i - 1] = u;
          }
        }
        if (j == 1) continue;

        exscal(ScaleMode::internal, ym, n, yv, ywgt, ymax, tol, thabs);
        const double errn = exerrn(dy, n, ywgt);
        const double err = errn / tolh;
        const bool qkonv = (errn <= tol);
        const double fc = std::pow(err, 1.0 / j);
        fck[k] = fc;

        if (j < kopt && !qfirst && !qlast) continue;
        if (qkonv) {
          accepted = true;
          break;
        }
        red = 1.0 / fc;
        bool reduce = false;
        if (k == kmact || k == jopt) {
          red = 0.7 / fc;
          reduce = true;
        } else if (k == kopt) {
          red = alpha(jopt, k) / fc;
          if (red < 1.0) {
            red = 1.0 / fc;
            reduce = true;
          }
        } else if (kmact == kopt) {
          red = alpha(kopt, k) / fc;
          if (red < 1.0) {
            red = 0.7 * red;
            reduce = true;
          }
        } else {
          red = alpha(jopt, k) / fc;
          if (red < 1.0) {
            red = alpha(kopt, k) / fc;
            reduce = true;
          }
        }
        if (reduce) break;
      }
      if (accepted) break;

      // Reduce the step and try again.
      red = std::min(red, 0.75);
      h = red * h;
      if (nstep > 0) qlast = false;
      ++jred;
      if (qprmon) {
        fortio::write(6, "(1H ,I3,27H STEPSIZE REDUCTION FACTOR ,D10.3,' KFIN',I3,' KOPT',I3,' KMAX',I3)",
                      {jred, red, kfin, kopt, kmact});
      }
      if (jred > kJrMax) {
        if (qprmon) {
          fortio::write(6, "(//,' ',A8,'  - ERROR -  ',17H MORE THAN JRMAX=,I3,29H STEPSIZE REDUCTIONS PER STEP,/)",
                        {kName, kJrMax});
        }
        kflag = -3;
        finish();
        return;
      }
    }

    // Step accepted.
    qfirst = false;
    ++nstep;
    if (nstep > var.nstmax) {
      if (qprmon) fortio::write(6, var.step_limit, {kName, var.nstmax});
      kflag = -2;
      finish();
      return;
    }
    std::copy(ym, ym + n, yv);
    t = tn;
    if (t == tend) {
      finish();
      return;
    }
    exscal(ScaleMode::accepted, yv, n, yv, ywgt, ymax, tol, thabs);

    // Order and step size for the next step.
    hmax = hmaxu;
    if (std::abs(h / 0.001) < std::abs(hmaxu)) hmax = h / 0.001;
    fcm = h / hmax;

    kopt = 1;
    jopt = 2;
    double fco = std::max(fcm, fck[1]);
    double omjo = fco * awk[2];
    for (int l = 2; l <= kfin; ++l) {
      const double fc = std::max(fcm, fck[l]);
      const double omj = fc * awk[l + 1];
      if (1.01 * omj <= omjo) {
        kopt = l;
        jopt = l + 1;
        omjo = omj;
        fco = fc;
      }
    }
    hrest = tend - t;
    double hn = h / fco;
    if (std::abs(hn) < std::abs(hrest) && jred == 0 && kopt >= kfin && kopt != kmact) {
      const double fc = std::max(fco / alpha(jopt, kopt), fcm);
      if (1.01 * fc * awk[jopt + 1] <= omjo) {
        hn = h / fc;
        kopt = jopt;
        jopt = jopt + 1;
        fco = fc;
      }
    }
    hrtrn = hn;
    h = hn;
    if (std::abs(hn) > std::abs(0.9 * hrest)) {
      h = hrest;
      qlast = true;
    }
    if (icall != 0) return;
  }
}

}  // namespace

void exseq(int m, int* nj) {
  Array1<int> v(nj, m);
  v(1) = 1;
  for (int i = 2; i <= m; ++i) v(i) = v(i - 1) + 1;
}

double exerrn(const double* dy, int n, const double* ywgt) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double q = dy[i] / ywgt[i];
    sum += q * q;
  }
  return std::sqrt(sum / n);
}

void eulex(int n, EulexFcn fcn, double& t, double* y, double tend, double& tol, double& hmax, double& h, int& kflag,
           int icall, double* rpar, int* ipar, double thabs) {
  static const Variant v{300, false, kStepLimitFmt};
  // A threshold that is not a positive number leaves the usual 1.
  if (!(thabs > 0.0 && thabs <= 1.0)) thabs = 1.0;
  extrapolate(v, eulex_work, {.n = n, .fcn = fcn, .rpar = rpar, .ipar = ipar}, t, y, tend, tol, hmax, h, kflag, icall,
              thabs);
}

void eulex(int n, EulexFcn fcn, double& t, double* y, double tend, double& tol, double& hmax, double& h, int& kflag,
           int icall, double* rpar, int* ipar) {
  eulex(n, fcn, t, y, tend, tol, hmax, h, kflag, icall, rpar, ipar, 1.0);
}

void eulex_forget_magnitudes() { std::fill(eulex_work.ymax.begin(), eulex_work.ymax.end(), 0.0); }

void eulrel(int n, EulexFcn fcn, double& t, double* y, double tend, double& tol, double& hmax, double& h,
            int& kflag, int icall, double* rpar, int* ipar) {
  static const Variant v{300000, true, kStepLimitFmtWide};
  extrapolate(v, eulrel_work, {.n = n, .fcn = fcn, .rpar = rpar, .ipar = ipar}, t, y, tend, tol, hmax, h, kflag, icall,
              1.0);
}

}  // namespace diviva
