// Further solvers of the ILDM point equations: the crossing point of the
// last slow and the first fast eigenvalue, continuation by ALCON1, the
// adapters for EULEX and PITCON, and the LIMEX Jacobian placeholder.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/newton/nleq1.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace nleq = diviva::nleq;

namespace {

// ALCON1 option words 1..10 of the manifold continuation; words 11..50 keep
// their values from call to call.
constexpr std::array<int, 10> icoalc = {1, 50, 1, 3, 0, 0, 0, 0, 0, 1};
std::array<int, 50> icoso{};

}  // namespace

void crores(int n1, const double* x, double* f, double* rpar, int* ipar, int& ifail) {
  const int n = n1 - 1;
  newres(n, x[n], x, f, rpar, ipar, ifail);
  const double num = egvsc.evrs * egvsc.evrs + egvsc.evis * egvsc.evis;
  const double den = egvsc.evrf * egvsc.evrf;
  if (num > 0.0 && den > 0.0 && std::isfinite(num / den) && num / den > 0.0) {
    f[n] = std::log(num / den);
  } else {
    // A zero eigenvalue gives no finite logarithm: report a failed evaluation.
    f[n] = 0.0;
    ifail = 9;
  }
}

void cross(int n1, double* x, double* rpar, int* ipar, int /*unused*/, int& ierr) {
  const int liw = 1000;
  const int lrw = std::max(10000, n1 * (n1 + 12) + 60);
  std::vector<int> iwk(static_cast<std::size_t>(liw), 0);
  std::vector<double> rwk(static_cast<std::size_t>(lrw), 0.0), xscal(static_cast<std::size_t>(n1));
  int iopt[nleq::kIoptWords] = {};
  iopt[nleq::kIoptMode] = 0;
  iopt[nleq::kIoptJacgen] = 2;
  iopt[nleq::kIoptMprerr] = 1;
  iopt[nleq::kIoptMprmon] = 3;
  iwk[nleq::kIwkNitmax] = 30;
  rwk[nleq::kRwkFcstart] = 1.0;
  rwk[nleq::kRwkFcmin] = static_cast<double>(1e-3f);
  double rtol = 1e-4;
  diviva::smset(n1, 0.0, 1.0, x, xscal.data());
  diviva::nleq1(n1, crores, jac, x, xscal.data(), rtol, iopt, ierr, liw, iwk.data(), lrw, rwk.data(), rpar, ipar);
  fio::write(iun6, "*", {"ierr in crossing point", ierr});
}

void alcres(int n, const double* x, double tau, double* f, double* rpar, int* ipar, int& ifail) {
  newres(n, tau, x, f, rpar, ipar, ifail);
}

void egvcoa(int job, int n, int /*unused*/, double* x, int liwk, int* iwk, int lrwk, double* rwk, double* rpar,
            int* ipar, int kprint, int nfile6, int& ineg, int& ierr) {
  const bool getdom = job > 0;
  ierr = 0;
  ineg = 0;
  if (getdom) {
    double vhit = 0.0, alpha = 0.0;
    chkdom(0, n, x, x, ineg, vhit, alpha);
    if (ineg > 0) {
      if (kprint > 0) fio::write(nfile6, "('Input values to EGVCON outside allowed domain')");
      ierr = kEgvconStartOutside;
      return;
    }
  }
  const auto un = static_cast<std::size_t>(n);
  std::vector<double> w(x, x + n), xscal(un);
  for (std::size_t i = 0; i < un; ++i) xscal[i] = std::max(std::abs(w[i]), 1.0);
  double tau = 0.0;
  const double taumin = -1.0, taumax = 1.0, eps = 1e-3;
  std::copy(icoalc.begin(), icoalc.end(), icoso.begin());
  egvsc.dfdtau();  // room for the analytic ALCON1 Jacobian
  fio::write(iun6, "*", {" alcon1 called"});
  const diviva::AlconProblem problem{
      .fcn = alcres, .n = n, .taumin = taumin, .taumax = taumax, .eps = eps, .rpar = rpar, .ipar = ipar};
  diviva::alcon1(problem, w.data(), xscal.data(), tau, icoso.data(), rwk, lrwk, iwk, liwk);
  ierr = icoso[4];
  if (ierr == 0 && std::abs(tau - taumax) <= 1e-5) {
    std::copy(w.begin(), w.end(), x);
    return;
  }
  if (ierr == 0) {
    if (kprint > 0) {
      fio::write(nfile6, "(' ',' Pathfollowing failure, possibly a turning ',' point was overjumped')");
    }
    ierr = 8;
  } else {
    if (kprint > 0) fio::write(nfile6, "(' ',' Pathfollowing failed ')");
    ierr = 9;
  }
  if (kprint > 1) {
    fio::write(nfile6, "(' Result after pathfollowing:       ',/,7(1X,1PE10.3))",
               {std::span<const double>(x, un)});
  }
}

void eulres(int n, double /*t*/, const double* y, double* dy, double* rpar, int* ipar, int& ifail) {
  newres(n, 1.0, y, dy, rpar, ipar, ifail);
}

void pitres(int nvar, double* fpar, int* ipar, const double* x, double* f, int& ierr) {
  newres(nvar - 1, x[nvar - 1], x, f, fpar, ipar, ierr);
  ierr = 0;
}

void dumjac(int /*n*/, int /*ldjac*/, double /*t*/, const double* /*y*/, double* /*ajac*/, double* /*rpar*/,
            int* /*ipar*/, int& /*ifcn*/, int* /*iwu*/) {
  fio::write(iun6, "(' ',' Error in -DUMJAC-: analytic Jacobian requested',' from a difference-Jacobian integration')");
  abnormal_end();
}

}  // namespace qelsim
