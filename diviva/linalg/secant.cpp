// Preconditioned restarted secant solver (Broyden-type rank-one corrections of
// the preconditioned operator, restarts from the true residual).

#include "diviva/linalg/secant.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/vecops.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

constexpr double great = 1e35;
constexpr double rhos = 4.0;
constexpr double taumin = 1e-8;
constexpr double taumax = 100.0;
constexpr double tauequ = 0.01;
constexpr double tkrmi = 1.0;
constexpr double tkrma = 100.0;
constexpr double diflim = 1e6;
constexpr int minl = 10;
constexpr double corfac = 0.25;

// Print unit of the iteration messages; kept from call to call for a print
// control that names no unit.
int iteration_unit = 0;

double rms(int n, const double* v) { return std::sqrt(sprodi(n, v, v) / n); }

struct PrintControl {
  int unit = 0;
  int level = 0;
};

PrintControl decode_print(int iopt1, int default_unit) {
  if (iopt1 > 0) return {iopt1 % 100, iopt1 / 100};
  return {default_unit, iopt1};
}

}  // namespace

void itzmid(int l, int iter, double* s_, double sigma, double& sigqn, int shift) {
  Array1<double> s(s_, l);
  if (iter < l) {
    s(iter + 1) = sigma;
  } else {
    if (shift != 0) {
      for (int j = 1; j <= l - 1; ++j) s(j) = s(j + 1);
    }
    s(l) = sigma;
  }
  if (iter >= l - 1) {
    double sum = s(1) + s(l);
    for (int j = 2; j <= l - 1; ++j) sum += 2.0 * s(j);
    sigqn = sum / (2 * l - 2);
  }
}

void itscal(int n, double* v, const double* d, int idir) {
  for (int i = 0; i < n; ++i) {
    if (idir != 0) {
      v[i] /= d[i];
    } else {
      v[i] *= d[i];
    }
  }
}

void itkro2(int itask, int n, int& maxit, double& eps, const double* xw, const SecantOperator& op, double* x,
            double* dx, const double* b, int* iopt, SecantSpace& space, SecantNorms& norms, int& ierr) {
  const int lrw = space.lrw;
  const int liw = space.liw;
  int& nrw = space.nrw;
  int& niw = space.niw;
  ierr = 0;
  const PrintControl pc = decode_print(iopt[kSecantPrint], 0);
  const int maxlin = iopt[kSecantMaxHistory];
  const int l = 3;
  int kmax = minl;
  if (14 * n + l + 24 < lrw) {
    kmax = static_cast<int>(static_cast<float>(lrw - 4 * n - l - 4) / static_cast<float>(n + 2));
  }
  if (maxlin > 0) kmax = std::min(kmax, maxlin);

  const int l1 = 1;
  const int l2 = n * kmax + 1;
  const int l4 = l2 + n;
  const int l5 = l4 + n;
  const int l6 = l5 + n;
  const int l7 = l6 + n;
  const int l8 = l7 + kmax;
  const int l9 = l8 + kmax;
  const int l10 = l9 + l;
  nrw = l10 + 3;
  niw = 1;
  if (nrw > lrw || liw < niw) {
    ierr = -10;
    if (niw > liw) {
      fortio::write(pc.unit,
                    "(1X,' +++++ INTEGER WORK-SPACE EXHAUSTED IN ITKRO +++++',/,1X,' GIVEN SPACE:',I8,'     "
                    "NEEDED SPACE:',I8)",
                    {liw, niw});
    }
    if (nrw > lrw) {
      fortio::write(pc.unit,
                    "(1X,' +++++ REAL WORK-SPACE EXHAUSTED IN ITKRO +++++',/,1X,' GIVEN SPACE:',I8,'     "
                    "NEEDED SPACE:',I8)",
                    {lrw, nrw});
    }
    return;
  }
  if (pc.level > 0) fortio::write(pc.unit, "(6X,'MAXDELTA = ',I5)", {kmax});

  Array1<double> rw(space.rw, lrw);
  SecantWork work{.kmax = kmax,
                  .p = rw.at(l1),
                  .z = rw.at(l2),
                  .az = rw.at(l4),
                  .wp = rw.at(l5),
                  .xk = rw.at(l6),
                  .tkh = rw.at(l7),
                  .sigh = rw.at(l8),
                  .iter = iopt[kSecantSteps],
                  .k = iopt[kSecantCycleStep],
                  .l = l,
                  .s = rw.at(l9),
                  .sigma = rw(l10),
                  .taui1 = rw(l10 + 1),
                  .taui2 = rw(l10 + 2),
                  .solo = rw(l10 + 3)};
  itkroi(itask, n, maxit, eps, xw, op, x, dx, b, iopt, 0, ierr, work, norms);
}

void itkroi(int itask, int n, int& maxit, double& eps, const double* /*xw*/, const SecantOperator& op, double* x,
            double* dx, const double* b, int* iopt, int qcont, int& ierr, SecantWork& wk, SecantNorms& norms) {
  const int kmax = wk.kmax;
  const int l = wk.l;
  double* const z = wk.z;
  double* const az = wk.az;
  double* const wp = wk.wp;
  double* const xk = wk.xk;
  double* const s = wk.s;
  int& iter = wk.iter;
  int& k = wk.k;
  double& sigma = wk.sigma;
  double& taui1 = wk.taui1;
  double& taui2 = wk.taui2;
  double& solo = wk.solo;
  double& delnrm = norms.delnrm;
  double& solnrm = norms.solnrm;
  double& difnrm = norms.difnrm;
  Array2<double> p(wk.p, n, kmax);
  Array1<double> tkh(wk.tkh, kmax);
  Array1<double> sigh(wk.sigh, kmax);
  auto col = [&](int i) { return p.at(1, i); };
  auto apply_a = [&](const double* u, double* v) { op.matvec(n, u, v, op.la, op.a, op.imat, 0); };
  auto apply_m = [&](const double* r, double* out) {
    op.precon(n, r, out, op.la, op.a, op.imat, 0, op.lp, op.rwp, op.np, op.ipvt);
  };

  // 1. Entry.
  ierr = 10000;
  double sigqn = great;
  double difqn = great;
  difnrm = great;
  solnrm = great;
  double tau = great;
  double tk = great;
  double sigmap = 0.0;
  bool qstop = false;
  bool qstopk = false;
  int iterm = 0;
  bool stepped = false;
  if (iopt[kSecantPrint] > 0) iteration_unit = iopt[kSecantPrint] % 100;
  const PrintControl pc = decode_print(iopt[kSecantPrint], iteration_unit);
  const int iprint = pc.level;
  const int ipunit = pc.unit;
  const int ifini = iopt[kSecantStopMode];
  const int ipropt = iopt[kSecantLayout];
  const int iplot = iopt[kSecantPlotUnit];

  // 2. Start point.
  if (itask == 0) {
    std::fill(dx, dx + n, 0.0);
    apply_m(b, x);
  } else if (itask == 1) {
    std::fill(dx, dx + n, 0.0);
  }
  for (int i = 0; i < n; ++i) {
    xk[i] = x[i];
    x[i] -= dx[i];
  }

  // 3. Fresh start.
  if (qcont == 0) {
    taui1 = great;
    taui2 = great;
    if (iprint > 0) {
      solnrm = rms(n, x);
      if (ipropt == 0) {
        fortio::write(ipunit, "(2X,' IT',7X,'COR',7X,'SOL',1X,'ESTABSERR',6X,'SOLQ',7X,'TAU')");
      } else {
        fortio::write(ipunit, "(2X,' IT',7X,'COR',7X,'DEL',7X,'SOL',1X,'ESTABSERR',6X,'DELQ',6X,'SOLQ',7X,'TAU')");
      }
    }
    iter = 0;
  } else {
    solnrm = solo;
  }

  enum class End { converged, terminated };
  End end = End::terminated;
  bool restart = true;
  while (true) {
    if (restart) {
      // 4. Restart from the true residual.
      restart = false;
      k = 0;
      apply_a(xk, wp);
      for (int i = 0; i < n; ++i) wp[i] = b[i] - wp[i];
      apply_m(wp, z);
      sigma = sprodi(n, z, z);
      if (sigma == 0.0) {
        end = End::converged;
        break;
      }
      itzmid(l, iter, s, sigma, sigqn, 0);
    }

    // 5a. Stop tests.
    if (qstopk && qstop) {
      end = End::converged;
      break;
    }
    if (iter >= maxit) {
      ierr = -1;
      break;
    }
    // 5b. Preconditioned product.
    const int k1 = k + 1;
    apply_a(z, az);
    apply_m(az, wp);
    // 5c. Secant corrections from the history of this cycle.
    for (int i = 1; i <= k - 1; ++i) {
      const double f = sprodi(n, col(i), wp) / sigh(i);
      const double* pi = col(i);
      const double* pn = col(i + 1);
      const double c = 1.0 - tkh(i);
      for (int j = 0; j < n; ++j) wp[j] += f * (pn[j] - c * pi[j]);
    }
    if (k >= 1) {
      const double f = sprodi(n, col(k), wp) / sigh(k);
      const double* pk = col(k);
      const double c = 1.0 - tkh(k);
      for (int j = 0; j < n; ++j) wp[j] += f * (z[j] - c * pk[j]);
    }
    // 5d. Step length.
    const double gamma = sprodi(n, z, wp);
    if (gamma != 0.0) tau = sigma / gamma;
    tk = tau;
    // 5e. Step length out of range.
    if (gamma == 0.0 || tau < taumin || tau > taumax) {
      if (k == 1 && gamma != 0.0) {
        if (std::abs(taui2 - tau) < tauequ * std::abs(tau)) {
          ierr = -3;
          break;
        }
        taui2 = taui1;
        taui1 = tau;
      }
      if (iprint >= 1 && gamma != 0.0) {
        fortio::write(ipunit, "(' >>> RESTART REQUIRED DUE TO TAUK = ',D10.3,'( ITER=',I5,',K=',I3,' )')",
                      {tau, iter, k});
      }
      if (iprint >= 0 && gamma == 0.0) fortio::write(ipunit, "(' >>> RESTART REQUIRED DUE TO GAMMAK = 0.0D0')");
      if (k != 0) {
        restart = true;
        continue;
      }
      if (gamma == 0.0) {
        if (iprint >= 0) fortio::write(ipunit, "(' >>> TERMINATION - RESTART NOT POSSIBLE')");
        ierr = -4;
        break;
      }
      if (iprint > 0) {
        fortio::write(ipunit, "(' >>> RESTART CONDITION IGNORED - TAU = ',D10.3,'( ITER=',I5,',K=',I3,' )')",
                      {tau, iter, k});
      }
      if (tau < taumin) tk = tkrmi;
      if (tau > taumax) tk = tkrma;
      fortio::write(ipunit, "(' >>> TK RESET TO ',D10.3)", {tk});
    }
    // 5f-g. Step.
    for (int i = 0; i < n; ++i) {
      dx[i] += tk * z[i];
      xk[i] = x[i] + dx[i];
    }
    stepped = true;
    solo = solnrm;
    solnrm = rms(n, xk);
    delnrm = rms(n, dx);
    difnrm = std::abs(tk) * std::sqrt(sigma / n);
    // 5h. History.
    if (k1 <= kmax) {
      std::copy(z, z + n, col(k1));
      sigh(k1) = sigma;
      tkh(k1) = tk;
    }
    // 5i. New preconditioned residual.
    if (tk == tau) {
      for (int i = 0; i < n; ++i) z[i] -= tau * wp[i];
    } else {
      const double c = 1.0 - tk + tau;
      for (int i = 0; i < n; ++i) z[i] = c * z[i] - tau * wp[i];
    }
    // 5j. Smoothed estimate.
    sigmap = sigma;
    sigma = sprodi(n, z, z);
    const double signew = std::sqrt(sigma / n);
    itzmid(l, iter, s, sigma, sigqn, 1);
    const double sigq1 = std::sqrt(sigqn / n);
    if (iplot > 0) {
      fortio::write(iplot, "(I4,I3,6(1PD12.3))", {iter, k, difnrm, signew, sigq1, sigq1, sigq1, solnrm});
    }
    difqn = rhos * sigq1;
    if (iprint > 0 && k % iprint == 0) {
      if (ipropt == 0) {
        fortio::write(ipunit, "(1X,I4,7(1X,D9.2))", {iter, difnrm, solo, difqn, solnrm, tau});
      } else {
        fortio::write(ipunit, "(1X,I4,7(1X,D9.2))", {iter, difnrm, delnrm, solo, difqn, delnrm, solnrm, tau});
      }
    }
    // 5n. Convergence and divergence tests.
    iterm = 0;
    qstopk = sigma == 0.0 ? true : qstop;
    if (iter >= l - 1) {
      if (difqn > great * solnrm || difqn > diflim) {
        ierr = -2;
        break;
      }
      qstop = difqn <= eps * solnrm;
      if (qstop) iterm = 1;
      if (ifini == 3 && difqn <= corfac * delnrm) {
        if (!qstop) iterm = 2;
        qstop = true;
      }
    } else {
      qstop = false;
    }
    if (sigma == 0.0) qstop = true;
    // 5o. Next step.
    ++k;
    ++iter;
    if (k > kmax) {
      if (iprint > 0) fortio::write(ipunit, "*", {" >>> RESTART DUE TO K > KMAX"});
      restart = true;
    }
  }

  if (end == End::converged) {
    ierr = 0;
    if (iprint >= 0) fortio::write(ipunit, "*", {" > SOLUTION FOUND, ITER=", iter});
    if (!stepped) {
      // The start point solves the system: the outputs describe it, not an
      // earlier solve.
      solnrm = rms(n, xk);
      delnrm = rms(n, dx);
      difqn = 0.0;
      tau = 0.0;
      sigmap = 0.0;
    }
  } else if (iprint >= 0) {
    switch (ierr) {
      case -1: fortio::write(ipunit, "(' >> ITER. NUMBER LIMIT REACHED')"); break;
      case -2: fortio::write(ipunit, "(' >> TERMINATION, SINCE ITERATION DIVERGES')"); break;
      case -3:
        fortio::write(ipunit, "(' >> TERM., SINCE BAD TAU OSCILLATES, ',' TAUI = ',D9.2,' , ',D9.2)", {taui1, tau});
        break;
      case -4: fortio::write(ipunit, "(' >> TERMINATION, SINCE NEGATIVE TAU AT RESTART')"); break;
      default: break;
    }
  }

  // 8. Outputs.
  std::copy(xk, xk + n, x);
  if (solnrm != 0.0) {
    eps = difqn / solnrm;
  } else {
    eps = difqn == 0.0 ? 0.0 : great;
  }
  difnrm = std::abs(tau) * std::sqrt(sigmap / n);
  maxit = iter;
  iopt[kSecantStopMode] = iterm;
  solo = solnrm;
}

}  // namespace diviva
