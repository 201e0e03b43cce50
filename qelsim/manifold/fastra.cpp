// Integration of the fast subsystem: the source term projected onto the fast
// invariant subspace of its Jacobian, integrated with LIMEX.

#include "qelsim/manifold/fastra.h"

#include <algorithm>
#include <array>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/ildm/ildm.h"
#include "diviva/limex/limex.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace limex = diviva::limex;
using diviva::Array2;

// These stores carry three basis matrices past the integrator, whose callbacks receive only rpar
// and ipar from the caller. intfas fills them and then calls LIMEX, which obtains its right-hand
// sides through fasrig, fasres and fasdes. fasdes computes or substitutes the bases at the current
// state, evaluates the source term and keeps its components along directions nc+1 to n. A failed
// evaluation travels back as ierexd, then as code 9 of fasres, and reaches the integrator through
// ifcn.
Bhel bhel;
Bscrs bscrs;

namespace {
constexpr int lwork = 5000;  // real and integer work of the integrator
}  // namespace

void intfas(int n, double* y, double tend, int msgfil, double /*a5*/, double* rpar, int* ipar, const double* basfix,
            const double* toldi, const double* told) {
  const auto n2 = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  // The copies are made before tend is tested, so a call with tend <= 0 still replaces the stores.
  // All three pointers must supply n*n values whichever option is set.
  bhel.basfix.assign(basfix, basfix + n2);
  bscrs.toldi.assign(toldi, toldi + n2);
  bscrs.told.assign(told, told + n2);

  std::array<int, limex::kIoptWords> iopt{};
  iopt[limex::kIoptColumns] = 1;
  iopt[limex::kIoptPrintOrError] = limex::kMonitor;
  const int nzc = n, nzv = 0;
  double t = 0.0, h = 1e-10, hmax = 1e10;
  const double rtol = 1e-3, atol = 1e-8, rtols = 1e-2, atols = 1e-5;
  std::vector<double> rw(lwork), yp(static_cast<std::size_t>(n));
  std::vector<int> iw(lwork);
  int icall = 0;
  if (tend <= 0.0) return;
  do {
    diviva::xlimex(n, nzc, nzv, faslef, fasrig, dumjac, t, y, yp.data(), tend, rtol, &atol, rtols, atols, hmax, h,
                   iopt.data(), lwork, rw.data(), lwork, iw.data(), icall, rpar, ipar);
    if (iopt[limex::kIoptPrintOrError] < 0) {
      fio::write(msgfil, "*", {" IJOB", iopt[limex::kIoptPrintOrError]});
      fio::write(msgfil, "*", {" STOP forced"});
      abnormal_end();
    }
    icall = 2;
    // The same word takes the monitor setting on entry and carries the error code on return, so it
    // is set again before the next call.
    iopt[limex::kIoptPrintOrError] = limex::kMonitor;
  } while (tend > t);
}

void faslef(int n, double* b, int* ir, int* ic) {
  for (int i = 1; i <= n; ++i) {
    b[i - 1] = 1.0;
    ir[i - 1] = i;
    ic[i - 1] = i;
  }
}

void fasrig(int n, int /*nzv*/, double t, const double* y, double* f, double* /*b*/, int* /*ir*/, int* /*ic*/,
            double* rpar, int* ipar, int& ifcn, int* /*iwu*/) {
  TrialEvaluation trial;
  int code = 0;
  fasres(n, t, y, f, rpar, ipar, code);
  // The integrator is told when the projection could not be formed, so that
  // it never steps with an unset right-hand side.
  if (code != 0) trial.fail();
  trial.tell_limex(ifcn);
}

void fasres(int n, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr) {
  const int nzev = ipar[kNzev];
  const int nc = ipar[kNc];
  std::vector<double> wr(static_cast<std::size_t>(n)), wi(wr.size());
  int ierdum = 0, ierexd = 0;
  const FastBases bases{.toldi = bscrs.toldi.data(), .told = bscrs.told.data(), .basfix = bhel.basfix.data()};
  fasdes(n, nc, nzev, t, y, f, rpar, ipar, ierdum, wr.data(), wi.data(), bases, iun6, ierexd);
  // Codes 1, 2 and 3 of fasdes all become 9, so the cause is not passed on.
  ierr = ierexd > 0 ? 9 : 0;
}

void fasdes(int n, int nc, int nzev, double t, const double* y, double* f, double* rpar, int* ipar, int& /*ierr*/,
            double* wr, double* wi, const FastBases& bases, int msgfil, int& ierexd) {
  const double* toldi = bases.toldi;
  const double* told = bases.told;
  const double* basfix = bases.basfix;
  ierexd = 0;
  int mdim = nc;
  const int nf = n - nc;
  const bool equili = nc == nzev;
  int job = 1, iaj = 0;
  if (ildmpa.jacuse == kJacSymmetric) job = 4;
  if (ildmpa.jacuse == kJacDifference) job = 1, iaj = 1;
  // The later assignment wins: a nonzero locjac gives job 0 whatever jacuse holds, but iaj stays 1
  // if differences were selected.
  if (ildmpa.locjac != 0) job = 0;

  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> vr(nn * nn), vl(nn * nn), tnew(nn * nn), tnewi(nn * nn), dfdy(nn * nn), smat(nn * nn);
  int ierbas = 0;
  // This runs even when the bases are replaced below, so its failure ends the evaluation in those
  // cases too.
  diviva::egvbas(job, iaj, mdim, 0.0, nzev, n, mansrc.rhs, mansrc.jac, t, y, told, toldi, vr.data(), vl.data(), wr,
                 wi, tnew.data(), tnewi.data(), dfdy.data(), smat.data(), rpar, ipar, 0, msgfil, ierbas);
  if (ierbas > 0) {
    ierexd = 1;
    fio::write(msgfil, "*", {" EGVBAS returned to NEWDES with error:", ierbas});
    return;
  }
  if (ildmpa.locjac != 0) {
    std::copy(basfix, basfix + nn * nn, vl.begin());
    std::copy(basfix, basfix + nn * nn, vr.begin());
    std::vector<double> work(nn);
    std::vector<int> ipvt(nn);
    int info = 0;
    // vr is inverted in place while vl keeps basfix itself, so that vl vr = I, which the
    // projection below needs.
    diviva::dgeinv(n, vr.data(), work.data(), ipvt.data(), info);
    ierexd = info;
    if (info != 0) {
      ierexd = 3;
      return;
    }
  }
  // Coming last, this overrides the fixed basis as well when nc equals nzev.
  if (equili) {
    std::copy(toldi, toldi + nn * nn, vl.begin());
    std::copy(told, told + nn * nn, vr.begin());
  }

  std::vector<double> src(nn), w(static_cast<std::size_t>(std::max(nf, 0)));
  int irhs = 0;
  mansrc.rhs(n, 0.0, y, src.data(), rpar, ipar, irhs);
  if (irhs != 0) {
    ierexd = 2;
    return;
  }
  Array2<const double> left(vl.data(), n, n), right(vr.data(), n, n);
  // Applying the two factors in turn avoids forming the n by n projector. With n = 5 and nc = 3,
  // nf is 2: rows 4 and 5 of left give w, and columns 4 and 5 of right carry it back to f. With nc
  // = n the loops over k are empty and f is zero.
  for (int k = 1; k <= nf; ++k) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += left(nc + k, j) * src[j - 1];
    w[k - 1] = s;
  }
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int k = 1; k <= nf; ++k) s += right(i, nc + k) * w[k - 1];
    f[i - 1] = s;
  }
}

}  // namespace qelsim
