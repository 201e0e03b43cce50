// Dispatch of the two-dimensional and cyclic block storage types: line
// relaxation for the five-point type, the incomplete-factorisation iteration
// for the nine-point type, the corner-block iteration for the cyclic type, and
// the preconditioned secant solver for the last two when IJPRE is set.

#include <algorithm>
#include <array>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/cyclic.h"
#include "diviva/linalg/linewise.h"
#include "diviva/linalg/linsol.h"
#include "diviva/linalg/ninept.h"
#include "diviva/linalg/secant.h"

namespace diviva {

namespace {

// Constant data and saved outputs of the preconditioned iterative branch.
struct IterativeBranch {
  std::array<int, kSecantIoptWords> iopt = [] {
    std::array<int, kSecantIoptWords> o{};
    o[kSecantPrint] = 6;       // unit 6, print level 0
    o[kSecantStopMode] = 1;    // stop mode 1
    o[kSecantMaxHistory] = 4;  // at most four steps of history
    return o;
  }();
  double xw = 1.0;
  int liwk = 1;
  int niw = 1;
  int iwk[1] = {0};
  int nrw = 0;
  SecantNorms norms;
};
IterativeBranch iterative;

// Secant solve with the operator OP, whose preconditioner is kept in
// rw(1..ndp) (OP.RWP = RW); the rest of RW(LRW) is the solver's work space.
// The solution goes to b.
void secant_solve(const SecantOperator& op, int n, double rtol, int& maxit, double* x, double* w, int lrw, double* rw,
                  double* b, int& ifail) {
  const int ndp = op.imat[imat_ndp - 1];
  double eps = rtol;
  int ierr = 0;
  IterativeBranch& s = iterative;
  SecantSpace space{.lrw = lrw - ndp,
                    .rw = rw + std::clamp(ndp, 0, std::max(lrw, 0)),
                    .nrw = s.nrw,
                    .liw = s.liwk,
                    .iw = s.iwk,
                    .niw = s.niw};
  itkro2(0, n, maxit, eps, &s.xw, op, x, w, b, s.iopt.data(), space, s.norms, ierr);
  s.nrw = space.nrw;
  s.niw = space.niw;
  ifail = -ierr;
  if (ifail <= 0) std::copy(x, x + n, b);
}

void report_setup(int code) {
  if (code != 0) fortio::write(6, "*", {" PPP IFAIL", code});
}

}  // namespace

void linsol_structured(int mode, int* imat, int n, double atol, double rtol, int& maxit, double* x, double* w,
                       int lrw, double* rw, int* ipvt, int& la, double* a, double* b, int& ifail) {
  const bool solve_only = mode == 1 || mode == 2;
  const int type = imat[imat_type - 1];
  const int nd0 = imat[imat_size1 - 1];
  const int nd1 = imat[imat_size2 - 1];
  const int ijpre = imat[imat_ijpre - 1];
  const int nq = nd0 * nd0;

  if (type == kStorageFivePoint) {
    const int nd2 = imat[imat_size3 - 1];
    const int nd2m = nd2 >= 2 ? nd2 - 1 : 1;
    // Part B follows the coupling lines the storage reserves (one even for a
    // single line), as the Jacobian storage lays them out.
    const int ndac = nq * nd1 * nd2m;
    const int ndb = 3 * nq * nd1 * std::max(nd2, 0);
    const LineGrid grid{.n = n, .nd0 = nd0, .nd1 = nd1, .nd2 = nd2, .nd2m = nd2m};
    dpitsl(grid, a, a + ndac, a + ndac + ndb, b, x, w, rtol, atol, maxit, solve_only ? 3 : 1, ifail);
    return;
  }

  if (type == kStorageNinePoint) {
    const int nd2 = imat[imat_size3 - 1];
    maxit = solve_only ? 100 : 50;
    if (nd1 < 2 || nd2 < 2) {
      // The nine-diagonal layout needs at least two points per line and two lines.
      ifail = 9;
      return;
    }
    const int nb = nd1 * nd2;
    if (ijpre == 0) {
      nlusl(n, nd0, nd1, nb, a, b, x, w, rtol, atol, maxit, solve_only ? 3 : 1, ifail);
      return;
    }
    if (!solve_only) {
      int ndp = 0;
      int code = 0;
      dnprei(ijpre, nd0, nd1, nb, n, la, a, lrw, ndp, rw, ipvt, code);
      imat[imat_ndp - 1] = ndp;
      report_setup(code);
    }
    const SecantOperator op{
        .matvec = nmulti, .precon = npreco, .la = la, .a = a, .imat = imat, .lp = la, .rwp = rw, .np = n, .ipvt = ipvt};
    secant_solve(op, n, rtol, maxit, x, w, lrw, rw, b, ifail);
    return;
  }

  // Type 5, cyclic block tridiagonal.
  maxit = 500;
  if (nd1 < 2) {
    // The corner blocks need at least two blocks in the ring.
    ifail = 9;
    return;
  }
  const int ndt = 3 * nq * nd1;
  if (ijpre == 0) {
    const int ijgs = !solve_only ? 1 : (mode == 1 ? 3 : 4);
    dcitsl(n, nd0, nd1, a, a + ndt, b, x, w, rtol, atol, maxit, ijgs, ifail);
    return;
  }
  if (!solve_only) {
    int ndp = 0;
    int code = 0;
    dtprei(ijpre, nd0, nd1, n, ndt, a, lrw, ndp, rw, ipvt, code);
    imat[imat_ndp - 1] = ndp;
    report_setup(code);
  }
  la = 6 * nq + ndt;
  const SecantOperator op{
      .matvec = cmulti, .precon = tpreco, .la = la, .a = a, .imat = imat, .lp = ndt, .rwp = rw, .np = n, .ipvt = ipvt};
  secant_solve(op, n, rtol, maxit, x, w, lrw, rw, b, ifail);
}

}  // namespace diviva
