// Homotopy continuation of a manifold point in tau from the start state
// (tau = 0) to the requested controlled values (tau = 1): secant or EULEX
// predictor, NLEQ1 corrector, step reduction on failure, and the search for
// the point on a domain constraint that the path crosses.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "diviva/eulex/eulex.h"
#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/linalg/linpack.h"
#include "diviva/newton/nleq1.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace nleq = diviva::nleq;

namespace {

using Vec = std::vector<double>;

constexpr double damp_min = static_cast<double>(1e-3f);  // minimal damping, single precision

// Smallest step of the continuation; kept from call to call.
constexpr double kFacminAtStart = 0.0002;
double facmin = kFacminAtStart;

constexpr const char* fmt_result = "(' Result after pathfollowing:       ',/,7(1X,1PE10.3))";

std::span<const double> vec(const double* p, int n) { return {p, static_cast<std::size_t>(std::max(n, 0))}; }

// One NLEQ1 option set.
struct NleqOptions {
  int stepwise, jacobian, errors, monitor, ordinary;
  int maxit;
  double fc0, fcmin, rtol, floor;
};

void load(const NleqOptions& o, int* iopt, int* iwk, double* rwk) {
  std::fill(iopt, iopt + nleq::kIoptWords, 0);
  std::fill(iwk, iwk + 50, 0);
  std::fill(rwk, rwk + 50, 0.0);
  iopt[nleq::kIoptMode] = o.stepwise;
  iopt[nleq::kIoptJacgen] = o.jacobian;
  iopt[nleq::kIoptMprerr] = o.errors;
  iopt[nleq::kIoptMprmon] = o.monitor;
  iopt[nleq::kIoptOrdinary] = o.ordinary;
  iwk[nleq::kIwkNitmax] = o.maxit;
  rwk[nleq::kRwkFcstart] = o.fc0;
  rwk[nleq::kRwkFcmin] = o.fcmin;
}

constexpr NleqOptions coregv_opts[2] = {{1, 1, 1, 0, 0, 20, 0.0, 0.0, 1e-4, 0.1},
                                        {1, 2, 1, 0, 0, 30, 1.0, damp_min, 1e-4, 0.1}};
constexpr NleqOptions target_opts[2] = {{1, 1, 1, 0, 0, 30, 0.0, 0.0, 1e-5, 0.01},
                                        {1, 2, 1, 2, 1, 30, 1.0, damp_min, 1e-4, 0.01}};

bool inside(int n, const double* x, int& k) {
  double vhit = 0.0, alpha = 0.0;
  chkdom(0, n, x, const_cast<double*>(x), k, vhit, alpha);
  return k <= 0;
}

}  // namespace

void coregv(int idom, int n, int /*nc*/, const double* x, double* xnew, double* xscal, const SolverArrays& wk,
            int kprint, int nfile6, int ieffo, int& ierr) {
  ierr = 0;
  std::copy(x, x + n, xnew);
  Vec xs(x, x + n);
  if (idom > 0) {
    int k = 0;
    if (!inside(n, x, k)) {
      if (kprint > 0) fio::write(nfile6, "(' ',' Variables outside allowed domain on entry to COREGV')");
      ierr = 9;
      return;
    }
  }
  if (kprint > 2) fio::write(nfile6, "(' Values before the iteration       ',/,7(1X,1PE10.3))", {vec(x, n)});
  const int mntry = ieffo != 0 ? 2 : 1;
  int code = 0;
  int iopt[nleq::kIoptWords];
  for (int attempt = 0; attempt < mntry; ++attempt) {
    const NleqOptions& o = coregv_opts[attempt];
    if (wk.liw < 50 || wk.lrw < 50) {
      code = 10;
    } else {
      load(o, iopt, wk.iw, wk.rw);
      double rtol = o.rtol;
      diviva::smset(n, 0.0, o.floor, xs.data(), xscal);
      for (;;) {
        diviva::nleq1(n, snlres, snljac, xnew, xscal, rtol, iopt, code, wk.liw, wk.iw, wk.lrw, wk.rw, wk.rpar,
                      wk.ipar);
        if (code >= 0) break;
        std::copy(xnew, xnew + n, xs.begin());
      }
    }
    if (code == 0) {
      ierr = 0;
      return;
    }
    if (code == 1 || code > 5) {
      std::copy(xs.begin(), xs.end(), xnew);
      if (kprint > 0) fio::write(nfile6, "(' ',' Fatal error (ierr=',I3,') during newton iteration ')", {code});
      ierr = 3;
      return;
    }
  }
  if (code == 2 || code == 3) {
    if (kprint > 0) fio::write(nfile6, "(' ',' Convergence problems, solution not yet obtained')");
    ierr = 2;
  } else {
    if (kprint > 0) fio::write(nfile6, "(' ',' Convergence problems, but solution obtained')");
    ierr = 1;
  }
  if (kprint > 1) {
    fio::write(nfile6, "(' Values before the iteration       ',/,7(1X,1PE10.3))", {vec(x, n)});
    fio::write(nfile6, "(' Values after iteration in COREGV  ',/,7(1X,1PE10.3))", {vec(xnew, n)});
  }
}

void tarres(int n1, const double* x, double* f, double* rpar, int* ipar, int& ifail) {
  const int n = n1 - 1;
  newres(n, x[n], x, f, rpar, ipar, ifail);
  Vec a(static_cast<std::size_t>(n));
  gettar(n, egvsc.itarg, a.data());
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += a[static_cast<std::size_t>(j)] * x[j];
  f[n] = s - egvsc.vtarg;
}

void tarjac(int n1, int ldjac, const double* x, double* dfdx, double* rpar, int* ipar, int& ifail) {
  const int n = n1 - 1;
  Vec f(static_cast<std::size_t>(n1), 0.0);
  int ign = 0;
  tarres(n1, x, f.data(), rpar, ipar, ign);
  ifail = 0;
  Vec a(static_cast<std::size_t>(n));
  gettar(n, egvsc.itarg, a.data());
  const double* dft = egvsc.dfdtau();
  auto D = [&](int i, int j) -> double& { return dfdx[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldjac]; };
  for (int j = 1; j <= n1; ++j) {
    for (int i = 1; i <= n1; ++i) D(i, j) = 0.0;
  }
  for (int i = 1; i <= n; ++i) {
    D(i, i) = -1.0;
    D(i, n1) = dft[i - 1];
    D(n1, i) = a[static_cast<std::size_t>(i - 1)];
  }
  D(n1, n1) = 0.0;
}

void target(int n1, double* smftar, double* rpar, int* ipar, int /*nfile6*/, int& ierr) {
  const int liw = 1000;
  const int lrw = std::max(10000, n1 * (n1 + 12) + 60);
  std::vector<int> iwk(static_cast<std::size_t>(liw));
  Vec rwk(static_cast<std::size_t>(lrw)), xscal(static_cast<std::size_t>(n1));
  int iopt[nleq::kIoptWords];
  ierr = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1 && ierr <= 0) break;
    const NleqOptions& o = target_opts[attempt];
    load(o, iopt, iwk.data(), rwk.data());
    double rtol = o.rtol;
    diviva::smset(n1, 0.0, o.floor, smftar, xscal.data());
    do {
      diviva::nleq1(n1, tarres, tarjac, smftar, xscal.data(), rtol, iopt, ierr, liw, iwk.data(), lrw, rwk.data(),
                    rpar, ipar);
    } while (ierr < 0);
    fio::write(iun6, "*", {"ierr in target point", ierr});
  }
}

void patdes(int n, double t, const double* y, double* dy, int& /*ifail*/, int nc, double* wr, double* wi,
            const SolverArrays& wk, int nfile6, int& ierr) {
  if (egvsc.igeni > 0) {
    fio::write(iun6, "*", {" PATDES cannot handle yet auxiliary equations"});
    abnormal_end();
  }
  ierr = 0;
  if (wk.lrw < nc * nc) {
    fio::write(nfile6, "*", {" LRW too small in PATDES "});
    abnormal_end();
  }
  if (wk.liw < nc) {
    fio::write(nfile6, "*", {" LIW too small in PATDES "});
    abnormal_end();
  }
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  Vec tnew(nn), tnewi(nn), dfdy(nn), smat(nn);
  int mdim = nc;
  int ierbas = 0;
  diviva::egvbas(1, 0, mdim, 0.0, egvsc.nzevt, n, mansrc.rhs, mansrc.jac, t, y, egvsc.ercol.data(),
                 egvsc.errow.data(), egvsc.xtcol.data(), egvsc.xtrow.data(), wr, wi, tnew.data(), tnewi.data(),
                 dfdy.data(), smat.data(), wk.rpar, wk.ipar, 0, 6, ierbas);
  if (ierbas > 0) {
    ierr = 1;
    fio::write(nfile6, "*", {" EGVBAS returned to PATDES with an error flag"});
    return;
  }
  // M = C Q with Q the first NC Schur vectors.
  Vec m(static_cast<std::size_t>(nc) * static_cast<std::size_t>(nc));
  for (int k = 0; k < nc; ++k) {
    for (int i = 0; i < nc; ++i) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) {
        s += egvsc.crow[static_cast<std::size_t>(i + j * nc)] * tnew[static_cast<std::size_t>(j + k * n)];
      }
      m[static_cast<std::size_t>(i + k * nc)] = s;
    }
  }
  std::vector<int> ipvt(static_cast<std::size_t>(nc));
  int info = 0;
  diviva::dgefa(m.data(), nc, nc, ipvt.data(), info);
  if (info != 0) {
    ierr = 2;
    fio::write(nfile6, "*", {" ERROR IN SOLVING LIN. EQUATION IN PATDES"});
    for (int i = 0; i < n; ++i) fio::write(nfile6, "*", {"ar,ai", wr[i], wi[i]});
    return;
  }
  Vec v(egvsc.delcvt.begin(), egvsc.delcvt.begin() + nc);
  diviva::dgesl(m.data(), nc, nc, ipvt.data(), v.data(), 0);
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < nc; ++k) s += tnew[static_cast<std::size_t>(j + k * n)] * v[static_cast<std::size_t>(k)];
    dy[j] = s;
  }
  if (egvsc.betold > 1e-8) {
    double len = 0.0;
    for (int j = 0; j < n; ++j) len += dy[j] * dy[j];
    len = std::sqrt(len);
    if (len > 0.0) {
      for (int j = 0; j < n; ++j) dy[j] *= egvsc.betold / len;
    }
  }
}

void patres(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail) {
  const int nc = egvsc.nct;
  std::vector<double> rw(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  std::vector<int> iw(static_cast<std::size_t>(2 * n));
  TrialEvaluation trial;
  int ierr = 0;
  const SolverArrays wk{.liw = 2 * n, .iw = iw.data(), .lrw = n * n, .rw = rw.data(), .rpar = rpar, .ipar = ipar};
  patdes(n, t, y, dy, ifail, nc, egvsc.lamr.data(), egvsc.lami.data(), wk, 6, ierr);
  ifail = ierr != 0 ? kEulexRefused : 0;
  trial.tell_eulex(ifail);
}

void egvcon_program_starts() { facmin = kFacminAtStart; }

void egvcon(const PointProblem& pb, int idom, double* smf, double* dx, const SolverArrays& wk, int kprint, int nfile6,
            int& ineg, int& ierr) {
  const int job = pb.opt.job, n = pb.n, nc = pb.nc;
  const bool getdom = idom != 0;
  if (job < 2) facmin = 0.1;
  ineg = 0;
  ierr = kEgvconReached;
  const auto un = static_cast<std::size_t>(n);
  Vec smfbeu(un), smfhel(un), smfnew(un), smftar(un + 1), scal(un + 1);
  double vhit = 0.0, vth = 0.0, alpha = 1.0;

  auto result = [&](const double* s) {
    if (kprint > 1) fio::write(nfile6, fmt_result, {vec(s, n)});
  };

  if (getdom) {
    int k = 0;
    if (!inside(n, smf, k)) {
      if (kprint > 0) {
        fio::write(nfile6, "('Input values to EGVCON outside allowed domain',' according to constraint',I3)", {k});
      }
      ineg = k;
      ierr = kEgvconStartOutside;
      return;
    }
  }
  std::copy(smf, smf + n, smfbeu.begin());
  double fac = 1.0, tau = 0.0, tauold = 0.0;
  const double tend = 1.0;
  double sumdel = 0.0;
  for (int i = 0; i < nc; ++i) sumdel += egvsc.delcvt[static_cast<std::size_t>(i)] * egvsc.delcvt[static_cast<std::size_t>(i)];
  sumdel = std::sqrt(sumdel);
  bool corrector_now = false;
  if (sumdel < 1e-12) {
    tau = tend;
    corrector_now = true;
  }
  bool oneste = true;
  int ij4200 = 0;

  // Target search started from (state, tau); the outcome codes depend on
  // whether the predictor or the corrector crossed.
  auto search = [&](double tstart, bool predictor) {
    std::copy(smfbeu.begin(), smfbeu.end(), smftar.begin());
    smftar[un] = tstart;
    egvsc.vtarg = vth;
    const int inegt = ineg;
    egvsc.itarg = ineg;
    int ierrt = 0;
    target(n + 1, smftar.data(), wk.rpar, wk.ipar, nfile6, ierrt);
    if (ierrt != 0) {
      std::copy(smfbeu.begin(), smfbeu.end(), smf);
      if (kprint > 0) {
        if (predictor) {
          fio::write(nfile6,
                     "(' ',' Predictor crossed domain repeatedly, but a ','target point could not be found',/,"
                     "' SMF contains values before last successful',' predictor step')");
        } else {
          fio::write(nfile6,
                     "(' ',' Corrector crossed domain, but target point,',' determination failed, SMF updated to "
                     "output',' before predictor')");
        }
      }
      result(smf);
      ierr = predictor ? kEgvconPredictorNoTarget : kEgvconCorrectorNoTarget;
      return;
    }
    std::copy(smftar.begin(), smftar.begin() + n, smf);
    const double tautar = smftar[un];
    int k = 0;
    if (!inside(n, smf, k)) {
      std::copy(smfbeu.begin(), smfbeu.end(), smf);
      if (predictor) {
        if (kprint > 0) {
          fio::write(nfile6,
                     "(' ',' Target point found at tau=',1PE10.3,' with INEG=',I3,'but new values outside domain, "
                     "too',/,' SMF contains values before last successful',' predictor-corrector step')",
                     {tautar, k});
        }
        ineg = k;
        ierr = kEgvconPredictorTargetOutside;
      } else {
        if (kprint > 0) {
          fio::write(nfile6,
                     "(' ',' Corrector crossed domain at tau=',1Pe10.3,', target point found',' but target point "
                     "outside of domain, too.',/,' SMF contains values before target search')",
                     {tautar});
        }
        ierr = kEgvconTargetOutside;
      }
      result(smf);
      return;
    }
    ineg = inegt;
    if (kprint > 0) {
      fio::write(nfile6,
                 "(' ',' Predictor or corrector crossed domain at tau=,',1PE10.3,' with INEG=',I3,', target point "
                 "found',/,' SMF contains target point')",
                 {tautar, ineg});
    }
    result(smf);
    ierr = kEgvconTargetFound;
  };

  for (;;) {
    if (!corrector_now) {
      // Step start.
      if (ij4200 > 0) {
        for (int i = 0; i < n; ++i) dx[i] = (smf[i] - smfbeu[static_cast<std::size_t>(i)]) / (tau - tauold);
      }
      tauold = tau;
      std::copy(smf, smf + n, smfbeu.begin());
      double snpre = 0.0;
      for (int i = 0; i < n; ++i) snpre += dx[i] * dx[i];
      snpre = std::sqrt(snpre);
      const bool pavail = snpre > 1e-30;
      fac = std::min(tend - tau, fac);

      // Predictor.
      if (pavail) {
        tau += fac;
        for (int i = 0; i < n; ++i) smf[i] += fac * dx[i];
        for (int i = 0; i < nc; ++i) {
          const auto k = static_cast<std::size_t>(i);
          egvsc.cvcom[k] = tau * egvsc.delcvt[k] + egvsc.cstart[k];
        }
      } else {
        fio::write(iun6, "*", {"EULEX as predictor"});
        double t = tau, tol = 1e-3, hmax = 1e30, h = fac;
        int kflag = 0;
        diviva::eulex(n, patres, t, smf, tau + fac, tol, hmax, h, kflag, 0, wk.rpar, wk.ipar);
        fio::write(iun6, "*", {"EULEX done        "});
        if (kflag < 0) {
          if (kprint > 0) {
            fio::write(nfile6,
                       "(' ',' Predictor failed ,',/,' SMF contains values before last successful',' predictor "
                       "step')");
          }
          result(smf);
          ierr = kEgvconPredictorFailed;
          return;
        }
        tau += fac;
      }
      if (getdom) {
        int irch = 0;
        chkdom(1, n, smfbeu.data(), smf, irch, vhit, alpha);
        ineg = irch;
        if (ineg < 0) {
          if (kprint > 0) {
            fio::write(nfile6, "('Input values to EGVCON outside allowed domain',' according to constraint',I3)",
                       {-ineg});
          }
          ineg = -ineg;
          ierr = kEgvconStartOutside;
          return;
        }
        if (ineg > 0) {
          // Predictor crossed a constraint.
          vth = vhit;
          oneste = false;
          fac *= 0.25;
          if (fac > facmin) {
            tau = tauold;
            std::copy(smfbeu.begin(), smfbeu.end(), smf);
            if (kprint > 1) {
              fio::write(nfile6, "(' stepsize reduction due to predictor,',' tauold =',1PE10.3,'  taunew=',1PE10.3)",
                         {tauold, tau + fac});
            }
            ij4200 = 0;
            continue;
          }
          if (kprint > 0) fio::write(nfile6, "(' predictor stepsize termination, last chance: target  ')");
          fio::write(iun6, "*", {"INEG =", ineg});
          search(tauold, true);
          return;
        }
      }
      if (oneste && tau < tend) continue;
      // The corrector aims at the controlled values of the reached tau (a
      // predicted state need not meet them: a secant kept from another
      // point moves C x by other amounts).
      for (int i = 0; i < nc; ++i) {
        const auto k = static_cast<std::size_t>(i);
        egvsc.cvcom[k] = tau * egvsc.delcvt[k] + egvsc.cstart[k];
      }
    }
    corrector_now = false;

    // Corrector.
    std::copy(smf, smf + n, smfhel.begin());
    int ierrc = 0;
    coregv(getdom ? 1 : 0, n, nc, smf, smfnew.data(), scal.data(), wk, 2, nfile6, job > 1 ? 1 : 0, ierrc);
    if (ierrc >= 2) {
      tau = tauold;
      std::copy(smfbeu.begin(), smfbeu.end(), smf);
      if (fac > facmin) {
        fac *= 0.25;
        oneste = false;
        if (kprint > 0) {
          fio::write(nfile6, "*", {" stepsize reduction due to corrector, tauold =", tauold, "  taunew=", tau + fac});
        }
        ij4200 = 0;
        continue;
      }
      if (kprint > 0) {
        fio::write(nfile6, "*", {" stepsize red. terminated in corrector"});
        fio::write(nfile6,
                   "(' ',' Corrector failed and no further stepsize',' reduction was possible',/,' SMF contains "
                   "values before last successful',' predictor-corrector step')");
      }
      result(smf);
      ierr = kEgvconCorrectorFailed;
      return;
    }
    if (getdom) {
      std::copy(smfnew.begin(), smfnew.end(), smftar.begin());
      int irch = 0;
      chkdom(1, n, smfbeu.data(), smftar.data(), irch, vhit, alpha);
      ineg = irch;
      if (ineg != 0) {
        ineg = std::abs(ineg);
        vth = vhit;
        if (fac > facmin) {
          if (kprint > 0) {
            const char* f = "(' Current value of ',A8,':',/,7(1X,1PE10.3))";
            fio::write(nfile6, f, {"SMFBEU  ", vec(smfbeu.data(), n)});
            fio::write(nfile6, f, {"SMFHEL  ", vec(smfhel.data(), n)});
            fio::write(nfile6, f, {"SMFNEW  ", vec(smfnew.data(), n)});
          }
          oneste = false;
          tau = tauold;
          std::copy(smfbeu.begin(), smfbeu.end(), smf);
          fac *= 0.25;
          if (kprint > 0) fio::write(nfile6, "*", {" NLEQ1 crossed domain, returned to predictor "});
          ij4200 = 0;
          continue;
        }
        fio::write(iun6, "*", {"alpha", alpha});
        if (kprint > 0) fio::write(nfile6, "*", {" NLEQ1 crossed domain, SMF adjusted"});
        fio::write(iun6, "*", {"ineg", ineg});
        const double tstart = tauold + (tau - tauold) * alpha;
        fio::write(iun6, "*", {tauold, tauold, "tau", tstart});
        search(tstart, false);
        return;
      }
    }
    std::copy(smfnew.begin(), smfnew.end(), smf);
    ++ij4200;
    if (tau < tend) continue;
    ierr = kEgvconReached;
    return;
  }
}

}  // namespace qelsim
