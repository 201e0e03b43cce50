// The ILDM point equations and the point-solver entry.
//
// At a state x with controlled values c the defect r(x) has N rows: NC
// control rows c - C x, nf fast rows -Z f(x) (Z the rows of the left basis
// that span the fast invariant subspace of J = df/dx) and, with IGENI > 0,
// auxiliary rows that tie x - xm to the span of the parametrisation
// directions.  With A = -dr/dx (basis derivatives ignored) the residual handed
// to NLEQ1 is the Newton step A^-1 r, whose Jacobian is -I.

#include "qelsim/manifold/manpoi.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"

namespace qelsim {

namespace fio = diviva::fortio;

// Finds points of a reduced reaction manifold: states whose controlled values are prescribed while
// the source term has no component in the fast directions. manpoi loads one problem into the
// shared block egvsc and calls egvsol, which fixes the start and target of the controlled values,
// hands the path between them to egvcon and turns its outcome into a point code. newres rebuilds
// the problem from egvsc and lets newdes set up and factorise the point equations, so it depends
// on the latest load by manpoi. calevi takes a shorter route: it sends a stored table vertex
// through manpoi's full-dimension branch, which analyses the state without solving, and stores the
// result again.
Egvsc egvsc;
// newdes and manpoi reach the source term and its Jacobian through this pair, so assigning other
// routines here changes both the basis analysis and the residual.
Mansrc mansrc{masres, masjac};
Manstats manstats;

double* Egvsc::dfdtau() {
  // The storage belongs to the continuation module. It is lengthened once to mxnpoi words, the
  // largest N accepted here, so later calls return the same address unless other code resizes the
  // vector.
  auto& d = diviva::egvsc.dfdtau;
  if (d.size() < static_cast<std::size_t>(mxnpoi)) d.resize(static_cast<std::size_t>(mxnpoi), 0.0);
  return d.data();
}

namespace {

using Vec = std::vector<double>;

// Grows but never shrinks, so a buffer may be longer than the current problem needs and still hold
// words of an earlier, larger one. Sizes must therefore come from n, not from size(). Growth can
// move the data: take raw pointers only after the last fit of a vector.
void fit(Vec& v, std::size_t k) {
  if (v.size() < k) v.resize(k);
}

// Widens before multiplying: for n = 50000 the product 2500000000 would overflow a 32-bit int.
std::size_t sq(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// Scratch of the equation set-up, kept between calls.
struct SetupWork {
  Vec tnew, tnewi, dfdy, smat, a, r, s, js, vd, xm, g, p, gw, orw;
  std::vector<int> gip, ipvt;
  Vec pv, pw;
};
SetupWork sw;

// Scratch of newres.
struct ResWork {
  Vec cvact, dcvdta, rw;
  std::vector<int> iw;
};
ResWork rwk_;

}  // namespace

// Splits the N rows into control, fast and auxiliary ones, fills A and r, factorises A once and
// solves for two right-hand sides. On success f holds the Newton step and dfdtau the derivative
// with respect to tau; on an error return both keep their old contents and ierexd tells the stage:
// 1 basis, 2 source term, 3 singular A, 9 dependent directions.
void newdes(const PointProblem& pb, double /*tau*/, const double* x, double* f, int& /*ifail*/,
            const EigenAnalysis& eig, double* dfdtau, const double* cvact, const double* dcvdta, int& nf,
            const SolverArrays& wk, int msgfil, int& ierexd) {
  ierexd = 0;
  const int n = pb.n, nc = pb.nc, nzev = pb.nzev, ndim = pb.ndim, igeni = pb.opt.igeni;
  const double* crow = pb.pmat;   // control rows
  const double* errow = pb.tinv;  // given basis: rows of its inverse, columns
  const double* ercol = pb.t;
  double* xtrow = eig.vl;  // left basis (rows), right basis (columns)
  double* xtcol = eig.vr;
  // IGENI = 1 replaces all fast rows by auxiliary ones, 2 replaces a single one, 0 keeps them all.
  // With n = 10, nc = 4 and IGENI = 2, nmm = 1, so nf = 5 and na = 1.
  const int nmm = igeni == 1 ? n - nc : (igeni == 2 ? 1 : 0);
  nf = n - nc - nmm;
  const int na = igeni > 0 ? n - nc - nf : 0;
  // The slow block covers control and auxiliary rows, so that the remaining n - mdim = nf rows of
  // the left basis are the fast ones: 5 and 5 in the example of n = 10, nc = 4, IGENI = 2.
  int mdim = nc + na;
  // True when the fast rows number as many as the non-conserved directions; the given basis then
  // replaces the computed one.
  const bool equili = nf == n - nzev;

  int ice = 1, iaj = 0;
  if (pb.opt.nmaild == 1) ice = 4;
  if (pb.opt.nmaild == 2) iaj = 1;
  // Comes last because a given left basis (nlmild) overrides the choice of ice made from nmaild.
  if (pb.opt.nlmild != 0) ice = 0;

  const std::size_t nn = sq(n);
  fit(sw.tnew, nn);
  fit(sw.tnewi, nn);
  fit(sw.dfdy, nn);
  fit(sw.smat, nn);
  fit(sw.a, nn);
  fit(sw.r, static_cast<std::size_t>(n));
  fit(sw.s, static_cast<std::size_t>(n));
  fit(sw.js, static_cast<std::size_t>(n));

  int ierbas = 0;
  diviva::egvbas(ice, iaj, mdim, 0.0, nzev, n, mansrc.rhs, mansrc.jac, 0.0, x, ercol, errow, xtcol, xtrow, eig.wr,
                 eig.wi, sw.tnew.data(), sw.tnewi.data(), sw.dfdy.data(), sw.smat.data(), wk.rpar, wk.ipar, 0, 6,
                 ierbas);
  if (ierbas > 0) {
    ierexd = 1;
    fio::write(msgfil, "*", {" EGVBAS returned to NEWDES with error:", ierbas});
    return;
  }
  // The replacements have to follow egvbas, which writes into the same arrays. The equilibrium
  // case comes second and so wins over cotm when both apply. The eigenvalues in eig stay those of
  // egvbas.
  if (pb.opt.nlmild != 0) std::copy(pb.cotm, pb.cotm + nn, xtrow);
  if (equili) {
    std::copy(errow, errow + nn, xtrow);
    std::copy(ercol, ercol + nn, xtcol);
  }

  // Source term at x.
  int ierr = 0;
  double* s = sw.s.data();
  // Evaluated before any row is built, since the fast rows project this vector; a positive error
  // flag leaves the routine with f untouched.
  mansrc.rhs(n, 0.0, x, s, wk.rpar, wk.ipar, ierr);
  if (ierr > 0) {
    ierexd = 2;
    return;
  }

  const double* jm = sw.dfdy.data();
  double* a = sw.a.data();
  double* r = sw.r.data();
  const diviva::Array2<double> A(a, n, n);                   // matrix of the point equations
  const diviva::Array2<const double> J(jm, n, n);            // Jacobian of the source term
  const diviva::Array2<const double> VL(xtrow, n, n);        // left eigenvectors (rows)
  const diviva::Array2<const double> CROW(crow, nc, n);      // control rows

  // Control rows.
  for (int i = 1; i <= nc; ++i) {
    double cx = 0.0;
    for (int j = 1; j <= n; ++j) {
      const double cij = CROW(i, j);
      cx += cij * x[j - 1];
      A(i, j) = cij;
    }
    // The derivative of this row with respect to x is -C, hence C itself goes into A = -dr/dx.
    r[i - 1] = cvact[i - 1] - cx;
  }

  // Fast rows: Z = rows N-nf+1..N of VL.
  if (nf > 0) {
    // With noildm = 1 the vector J f takes the place of f, so the fast condition becomes Z J f =
    // 0. The product is collected in js first, because s is still being read while the sum runs.
    if (pb.opt.noildm == 1) {
      for (int i = 1; i <= n; ++i) {
        double t = 0.0;
        for (int j = 1; j <= n; ++j) t += J(i, j) * s[j - 1];
        sw.js[static_cast<std::size_t>(i - 1)] = t;
      }
      std::copy(sw.js.begin(), sw.js.begin() + n, s);
    } else if (pb.opt.noildm != 0) {
      fio::write(iun6, "*", {" NOT APPLICABLE"});
      abnormal_end();
    }
    for (int k = 1; k <= nf; ++k) {
      // Counts from the end of the left basis: with n = 10, nc = 4 and nf = 5, k = 1 takes basis
      // row 6 and writes equation row 5.
      const int zr = n - nf + k;
      const int row = nc + k;
      double zs = 0.0;
      for (int j = 1; j <= n; ++j) zs += VL(zr, j) * s[j - 1];
      r[row - 1] = -zs;
      for (int j = 1; j <= n; ++j) {
        double t = 0.0;
        for (int l = 1; l <= n; ++l) t += VL(zr, l) * J(l, j);
        A(row, j) = t;
      }
    }
    // The residual now contains one more factor J, so the matrix rows need it too: Z J becomes (Z
    // J) J, with J treated as constant. Each row is copied to js before it is overwritten.
    if (pb.opt.noildm == 1) {
      // Rows (Z J) J.
      for (int k = 1; k <= nf; ++k) {
        const int row = nc + k;
        for (int j = 1; j <= n; ++j) sw.js[static_cast<std::size_t>(j - 1)] = A(row, j);
        for (int j = 1; j <= n; ++j) {
          double t = 0.0;
          for (int l = 1; l <= n; ++l) t += sw.js[static_cast<std::size_t>(l - 1)] * J(l, j);
          A(row, j) = t;
        }
      }
    }
  }

  // Auxiliary rows.
  if (na > 0) {
    // The control and fast rows must be complete here: orbas derives from these nkv rows the basis
    // P, whose remaining n - nkv rows supply the auxiliary equations.
    const int nkv = nc + nf;
    fit(sw.p, nn);
    fit(sw.orw, std::max(nn, static_cast<std::size_t>(n) * static_cast<std::size_t>(nkv + 1)));
    int ierob = 0;
    orbas(n, nkv, n, a, n, sw.p.data(), static_cast<int>(sw.orw.size()), sw.orw.data(), wk.liw, wk.iw, -2, ierob);
    if (ierob != 0) {
      fio::write(iun6, "*", {" EMERGENCY"});
      abnormal_end();
    }
    // With no directions the projection below is skipped and P is used as it stands; the views
    // still get one column so that their dimensions are valid.
    const int nd = std::max(ndim, 0);
    fit(sw.vd, static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(nd, 1)));
    fit(sw.xm, static_cast<std::size_t>(n));
    getvdi(n, nd, sw.vd.data(), sw.xm.data());
    const diviva::Array2<const double> Vd(sw.vd.data(), n, std::max(nd, 1));  // directions Vd(i, k)
    const diviva::Array2<double> P(sw.p.data(), n, n);
    if (nd > 0) {
      fit(sw.g, sq(nd));
      const diviva::Array2<double> G(sw.g.data(), nd, nd);
      fit(sw.gw, static_cast<std::size_t>(nd));
      if (sw.gip.size() < static_cast<std::size_t>(nd)) sw.gip.resize(static_cast<std::size_t>(nd));
      // Gram matrix of the directions, needed because they are not assumed orthonormal. It is
      // inverted in place and becomes singular when the directions are linearly dependent.
      for (int k = 1; k <= nd; ++k) {
        for (int l = 1; l <= nd; ++l) {
          double t = 0.0;
          for (int i = 1; i <= n; ++i) t += Vd(i, k) * Vd(i, l);
          G(k, l) = t;
        }
      }
      int info = 0;
      diviva::dgeinv(nd, sw.g.data(), sw.gw.data(), sw.gip.data(), info);
      if (info != 0) {
        fio::write(iun6, "*", {"NNNNNN", n});
        ierexd = 9;
        return;
      }
      // Pa := Pa - Pa Vd G^-1 Vd^T.
      fit(sw.pv, static_cast<std::size_t>(nd));
      fit(sw.pw, static_cast<std::size_t>(nd));
      Vec& pv = sw.pv;
      Vec& w = sw.pw;
      // Removes from each auxiliary row its part along the directions, so moving x along them
      // leaves these residuals unchanged. For the row (0.6, 0.8) and the single direction (1, 0),
      // G = 1 and w = 0.6, which leaves (0, 0.8). The shortened row is not rescaled.
      for (int i = nkv + 1; i <= n; ++i) {
        for (int k = 1; k <= nd; ++k) {
          double t = 0.0;
          for (int j = 1; j <= n; ++j) t += P(i, j) * Vd(j, k);
          pv[static_cast<std::size_t>(k - 1)] = t;
        }
        for (int k = 1; k <= nd; ++k) {
          double t = 0.0;
          for (int l = 1; l <= nd; ++l) t += pv[static_cast<std::size_t>(l - 1)] * G(l, k);
          w[static_cast<std::size_t>(k - 1)] = t;
        }
        for (int j = 1; j <= n; ++j) {
          double t = 0.0;
          for (int k = 1; k <= nd; ++k) t += w[static_cast<std::size_t>(k - 1)] * Vd(j, k);
          P(i, j) -= t;
        }
      }
    }
    // Each projected row p requires p . (xm - x) = 0. The row enters A with a plus sign because
    // the derivative of the residual is -p.
    for (int i = nkv + 1; i <= n; ++i) {
      double t = 0.0;
      for (int j = 1; j <= n; ++j) {
        A(i, j) = P(i, j);
        t += P(i, j) * (sw.xm[static_cast<std::size_t>(j - 1)] - x[j - 1]);
      }
      r[i - 1] = t;
    }
  }

  // Factorise A; the path derivative and the Newton step share the factors.
  if (sw.ipvt.size() < static_cast<std::size_t>(n)) sw.ipvt.resize(static_cast<std::size_t>(n));
  std::vector<int>& ipvt = sw.ipvt;
  int info = 0;
  // Overwrites A with its factors. A nonzero info reports a zero pivot, with which the solves
  // below would divide by zero, so the routine leaves before them.
  diviva::dgefa(a, n, n, ipvt.data(), info);
  if (info != 0) {
    ierexd = 3;
    fio::write(msgfil, "*", {" decomposition of C Z_f failed in NEWDES"});
    for (int i = 1; i <= nc; ++i) {
      Vec row(static_cast<std::size_t>(n));
      for (int j = 1; j <= n; ++j) row[static_cast<std::size_t>(j - 1)] = CROW(i, j);
      fio::write(iun6, "*", {info, " CRRRRR", row});
    }
    return;
  }
  // Only the control rows depend on tau, through cvact, so the right-hand side is zero below row
  // nc. The solve works in place.
  for (int i = 0; i < n; ++i) dfdtau[i] = i < nc ? dcvdta[i] : 0.0;
  diviva::dgesl(a, n, n, ipvt.data(), dfdtau, 0);
  diviva::dgesl(a, n, n, ipvt.data(), r, 0);
  std::copy(r, r + n, f);
}

// Residual at path parameter tau. It takes its problem from egvsc, whose nct, bases and options
// are those of the last manpoi call, and leaves the number of fast rows in egvsc.lnf and the
// eigenvalues and bases in egvsc as well.
void newres(int n, double tau, const double* x, double* f, double* rpar, int* ipar, int& ifail) {
  ++manstats.residuals;
  const int nc = egvsc.nct;
  // nc = 0 passes this test, which is why the work vectors below get at least one word and the
  // eigenvalue positions are clamped.
  if (n < 1 || n > mxnpoi || nc < 0 || nc > std::min(n, mncv)) {
    fio::write(iun6, "(' ',' Error in -NEWRES-: N =',I6,', NC =',I6,' outside the point solver''s limits')", {n, nc});
    abnormal_end();
  }
  fit(rwk_.cvact, static_cast<std::size_t>(std::max(nc, 1)));
  fit(rwk_.dcvdta, static_cast<std::size_t>(std::max(nc, 1)));
  fit(rwk_.rw, sq(n));
  if (rwk_.iw.size() < static_cast<std::size_t>(2 * n)) rwk_.iw.resize(static_cast<std::size_t>(2 * n));
  for (int i = 0; i < nc; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Straight line from start to target: with start 0.2, target 0.6 and tau = 0.25 the value is
    // 0.15 + 0.15 = 0.3, and the derivative is 0.4 for every tau.
    rwk_.cvact[k] = tau * egvsc.cvcom[k] + (1.0 - tau) * egvsc.cstart[k];
    rwk_.dcvdta[k] = egvsc.cvcom[k] - egvsc.cstart[k];
  }
  // The problem and the bases as the point solver loaded them.
  const PointProblem pb{.n = n,
                        .nc = nc,
                        .nzev = egvsc.nzevt,
                        .ndim = egvsc.ndimt,
                        .pmat = egvsc.crow.data(),
                        .tinv = egvsc.errow.data(),
                        .t = egvsc.ercol.data(),
                        .cotm = egvsc.cotm.data(),
                        .opt = {.igeni = egvsc.igeni,
                                .nmaild = egvsc.nmaild,
                                .nlmild = egvsc.nlmild,
                                .noildm = egvsc.noildm}};
  const EigenAnalysis eig{
      .wr = egvsc.lamr.data(), .wi = egvsc.lami.data(), .vl = egvsc.xtrow.data(), .vr = egvsc.xtcol.data()};
  const SolverArrays wk{
      .liw = 2 * n, .iw = rwk_.iw.data(), .lrw = n * n, .rw = rwk_.rw.data(), .rpar = rpar, .ipar = ipar};
  int ierexd = 0;
  int unused = 0;
  newdes(pb, tau, x, f, unused, eig, egvsc.dfdtau(), rwk_.cvact.data(), rwk_.dcvdta.data(), egvsc.lnf, wk, 6,
         ierexd);
  // Last slow and first fast eigenvalue (positions within the stored N).
  const auto slow = static_cast<std::size_t>(std::clamp(nc, 1, n) - 1);
  // For nc = n there is no fast eigenvalue; the clamp then repeats position n instead of reading
  // past the stored values.
  const auto fast = static_cast<std::size_t>(std::clamp(nc + 1, 1, n) - 1);
  egvsc.evrs = egvsc.lamr[slow];
  egvsc.evis = egvsc.lami[slow];
  egvsc.evrf = egvsc.lamr[fast];
  egvsc.evif = egvsc.lami[fast];
  // The separate causes in ierexd are merged into one failure flag for the solver.
  ifail = ierexd > 0 ? 9 : 0;
}

// At tau = 1 the start values drop out, so this is the residual for the target values alone.
void snlres(int n, const double* x, double* f, double* rpar, int* ipar, int& ifail) {
  newres(n, 1.0, x, f, rpar, ipar, ifail);
}

// Since the residual already is the Newton step d = A^-1 r, solving -I dx = -d gives back dx = d.
// Rows below n in a column of a larger leading dimension are left untouched.
void snljac(int n, int ldjac, const double* /*x*/, double* dfdx, double* /*rpar*/, int* /*ipar*/, int& ifail) {
  const int ld = std::max(ldjac, n);
  for (int j = 0; j < n; ++j) {
    std::fill(dfdx + static_cast<std::ptrdiff_t>(j) * ld, dfdx + static_cast<std::ptrdiff_t>(j) * ld + n, 0.0);
    dfdx[j + static_cast<std::ptrdiff_t>(j) * ld] = -1.0;
  }
  ifail = 0;
}

// ---- Point-solver entry -------------------------------------------------------------

void manpoi(int /*mode*/, const PointProblem& pb, const PointValues& v, double* dx, double betold, int& ires,
            const SolverArrays& wk) {
  const int n = pb.n, nc = pb.nc, nzev = pb.nzev;
  if (n > mxnpoi || n < 1 || nc < 1 || nc > n) {
    fio::write(iun6, "(' ',' fatal error detected ')");
    fio::write(iun6, "(' ',' N =',I6,', NC =',I6,' outside the limits of -MANPOI- (N <=',I4,')')", {n, nc, mxnpoi});
    abnormal_end();
  }
  ++manstats.points;
  const auto nn = sq(n);
  double* x = v.x;
  double* f = v.f;
  double* wr = v.eig.wr;
  double* wi = v.eig.wi;
  // Slots that a branch does not set therefore read as zero, for instance 2 to 10 in
  // full-dimension mode. setrv counts from 1 and drops values beyond lrv, so a caller may pass a
  // shorter array.
  std::fill(v.rv, v.rv + std::max(v.lrv, 0), 0.0);
  auto setrv = [&](int k, double value) {
    if (k <= v.lrv) v.rv[k - 1] = value;
  };

  // Module load.
  egvsc.igeni = pb.opt.igeni;
  egvsc.nzevt = nzev;
  egvsc.ndimt = pb.ndim;
  egvsc.nct = nc;
  egvsc.nmaild = pb.opt.nmaild;
  egvsc.nlmild = pb.opt.nlmild;
  egvsc.noildm = pb.opt.noildm;
  egvsc.betold = betold;
  std::copy(pb.tinv, pb.tinv + nn, egvsc.errow.begin());
  std::copy(pb.t, pb.t + nn, egvsc.ercol.begin());
  std::copy(pb.cotm, pb.cotm + nn, egvsc.cotm.begin());
  // In full-dimension mode no point equations are solved, so crow keeps the rows of an earlier
  // call while nct already is n.
  if (nc < n) std::copy(pb.pmat, pb.pmat + static_cast<std::ptrdiff_t>(nc) * n, egvsc.crow.begin());

  if (nc == n) {
    // Full-dimension mode: analysis of the given state only.
    Vec tnew(nn), tnewi(nn), dfdy(nn), smat(nn);
    int mdim = n;
    int ierbas = 0;
    diviva::egvbas(1, 0, mdim, 0.0, nzev, n, mansrc.rhs, mansrc.jac, 1e36, x, pb.t, pb.tinv, v.eig.vl, v.eig.vr, wr,
                   wi, tnew.data(), tnewi.data(), dfdy.data(), smat.data(), wk.rpar, wk.ipar, 0, 6, ierbas);
    // In this branch ires is the error flag of egvbas, not one of the point codes that egvsol
    // assigns.
    ires = ierbas;
    setrv(1, ires);
  } else {
    // With fewer control rows than conserved quantities and IGENI = 0, the fast rows would
    // outnumber the n - nzev non-conserved directions.
    if (nc < nzev) {
      fio::write(iun6, "(' ',' fatal error detected ')");
      fio::write(iun6, "(' ',' error occurred in -MANPOI- ')");
      abnormal_end();
    }
    int kprint = 2;
    int ineg = 0, ierr = 0;
    egvsol(pb, x, v.cv, dx, wk, kprint, 6, 6, ires, ineg, ierr);
    // The path solver leaves its spectrum and bases in egvsc, so they are handed to the caller
    // from there.
    std::copy(egvsc.lamr.begin(), egvsc.lamr.begin() + n, wr);
    std::copy(egvsc.lami.begin(), egvsc.lami.begin() + n, wi);
    std::copy(egvsc.xtrow.begin(), egvsc.xtrow.begin() + static_cast<std::ptrdiff_t>(nn), v.eig.vl);
    std::copy(egvsc.xtcol.begin(), egvsc.xtcol.begin() + static_cast<std::ptrdiff_t>(nn), v.eig.vr);
    // Last slow and first fast real part; wr[nc] exists because nc < n in this branch.
    const double wrs = wr[nc - 1], wrf = wr[nc];
    setrv(1, ires);
    setrv(2, ierr);
    setrv(4, wrs);
    setrv(5, wi[nc - 1]);
    setrv(6, wrf);
    setrv(7, wi[nc]);
    // Relative gap between the slow and fast groups: -10 and -1000 give -990 / -1000 = 0.99. The
    // bound -1 keeps the divisor negative and away from zero when the fast value is weak or
    // positive.
    setrv(8, (wrf - wrs) / std::min(wrf, -1.0));
    double smax = 0.0;
    for (int i = 0; i < nc; ++i) smax = std::max(smax, wr[i]);
    // Largest positive real part in the slow group, or zero when there is none, relative to the
    // fast one: 5 against -1000 gives 0.005. The floor prevents division by zero.
    setrv(9, smax / std::max(std::abs(wrf), 1e-10));
    // The sign tells the two meanings apart: a negative entry is the domain limit flag, otherwise
    // the slot holds the number of fast rows.
    setrv(10, ineg != 0 ? -std::abs(ineg) : egvsc.lnf);
  }

  // Source term at the returned state and of the controlled variables.
  std::fill(f, f + n, 0.0);
  int ierr = 0;
  mansrc.rhs(n, 1e36, x, f, wk.rpar, wk.ipar, ierr);
  // Rates C f of the controlled values, with pmat stored at leading dimension nc. In
  // full-dimension mode nc is n and the same indexing holds.
  for (int i = 0; i < nc; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += pb.pmat[i + static_cast<std::ptrdiff_t>(j) * nc] * f[j];
    v.cvout[i] = s;
  }
  for (int k = 0; k < 5; ++k) setrv(11 + k, binfm.w[static_cast<std::size_t>(k)]);
}

// JOB sets how the domain is treated: above 1 the path itself observes it, 1 checks just the point
// found at its end, 0 ignores it.
void egvsol(const PointProblem& pb, double* x, const double* cv, double* dx, const SolverArrays& wk, int& kprint,
            int nfile6, int /*nfile6b*/, int& ires, int& ineg, int& ierr) {
  const int job = pb.opt.job, n = pb.n, nc = pb.nc;
  const double* c = pb.pmat;
  if (nc > mncv) {
    fio::write(iun6, "*", {" NC > MNCV in EGVSOL, fatal error"});
    abnormal_end();
  }
  kprint = 3;
  const bool getdom = job > 1;
  ierr = 0;
  ineg = 0;
  const bool chkneg = job > 0;
  for (int i = 0; i < nc; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += c[i + static_cast<std::ptrdiff_t>(j) * nc] * x[j];
    const auto k = static_cast<std::size_t>(i);
    // The start value is computed from the given state, so the path begins at a point that fulfils
    // its control rows and x must be set on entry.
    egvsc.cstart[k] = s;
    egvsc.delcvt[k] = cv[i] - s;
    egvsc.cvcom[k] = cv[i];
  }
  double vhit = 0.0, alpha = 0.0;
  int irch = 0;
  if (getdom) {
    chkdom(0, n, x, x, irch, vhit, alpha);
    if (irch > 0) fio::write(iun6, "*", {" WHY DID THIS HAPPEN? Nr.1"});
  }
  egvcon(pb, getdom ? 1 : 0, x, dx, wk, 1, nfile6, ineg, ierr);
  // Ending on the domain boundary counts as a usable point whether the target lies on or outside
  // it; corrector and predictor failures keep separate codes. An unlisted flag ends the run.
  switch (ierr) {
    case kEgvconReached: ires = kPointFound; break;
    case kEgvconTargetFound:
    case kEgvconTargetOutside: ires = kPointOnConstraint; break;
    case kEgvconCorrectorNoTarget:
    case kEgvconPredictorTargetOutside:
    case kEgvconCorrectorFailed: ires = kPointCorrectorFailed; break;
    case kEgvconPredictorNoTarget:
    case kEgvconPredictorFailed: ires = kPointPredictorFailed; break;
    case kEgvconStartOutside:
      fio::write(iun6, "*", {"WHY DID THIS HAPPEN? Nr.2"});
      ires = kPointStartOutside;
      break;
    default:
      fio::write(iun6, "(' Unknown flag ',/,' Error in -EGVSOL- ')");
      abnormal_end();
  }
  // A point that reached its target may still violate a limit when the path was not watched (JOB =
  // 1). It is then reclassified as a constraint point and the limit flag is passed on in ineg.
  if (chkneg && ires == kPointFound) {
    chkdom(0, n, x, x, irch, vhit, alpha);
    if (irch > 0) {
      ineg = irch;
      ires = kPointOnConstraint;
    }
  }
  fio::write(nfile6, "(' ','   Analysis completed with flag',I3)", {ires});
}

// Refreshes source term, eigenvalues and diagnostics of vertex IV from its stored state. It goes
// through manpoi and so overwrites the problem in egvsc; a point solve afterwards needs its own
// load.
void calevi(GeneratorTable& g, int iv) {
  const int n = g.n, m = g.nc;
  const auto nn = sq(n);
  Vec dx(static_cast<std::size_t>(n), 0.0), x(static_cast<std::size_t>(n)), f(static_cast<std::size_t>(n));
  // Column iv of the property table; ilstat counts rows from 1, hence the -1 when the state is
  // copied out.
  const double* col = g.prop.data() + static_cast<std::ptrdiff_t>(iv - 1) * g.nprop;
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = col[blocor.ilstat - 1 + i];
  // The table's M rows of the parametrisation, padded to N rows for the
  // full-dimension call; only the M rows that exist are kept.
  Vec pfull(nn, 0.0), cvn(static_cast<std::size_t>(n), 0.0), cvoutn(static_cast<std::size_t>(n), 0.0);
  const int mm = std::min(m, n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < mm; ++i) {
      // The leading dimension changes from m to n: with m = 3 and n = 10, the entry at i = 1, j =
      // 3 moves from offset 10 to offset 31. The padded rows stay zero and so do their rates.
      pfull[static_cast<std::size_t>(i + j * n)] = g.cmat[static_cast<std::size_t>(i + j * m)];
    }
  }
  Vec work(nn, 0.0), wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)), b1(nn), b2(nn);
  // Setting nc to n selects the branch that leaves the state unsolved. cotm still needs N x N
  // words because manpoi copies it regardless of the options.
  const PointProblem full{
      .n = n, .nc = n, .nzev = g.nzev, .ndim = g.ndim, .pmat = pfull.data(), .tinv = g.tinv.data(), .t = g.t.data(),
      .cotm = work.data()};
  const EigenAnalysis eig{.wr = wr.data(), .wi = wi.data(), .vl = b1.data(), .vr = b2.data()};
  const int lrv = static_cast<int>(g.rv.size());
  // The flag goes directly into the vertex code of the table, so this call has to precede stoval,
  // which stores that code among the diagnostics.
  manpoi(3, full, {.x = x.data(), .f = f.data(), .cv = cvn.data(), .cvout = cvoutn.data(), .lrv = lrv,
                   .rv = g.rv.data(), .eig = eig},
         dx.data(), 0.0, g.iret[static_cast<std::size_t>(iv - 1)], g.solver_arrays());
  Vec cv(static_cast<std::size_t>(std::max(m, 1)), 0.0), cvout(static_cast<std::size_t>(std::max(m, 1)), 0.0);
  for (int i = 0; i < mm; ++i) cvout[static_cast<std::size_t>(i)] = cvoutn[static_cast<std::size_t>(i)];
  stoval(g, iv,
         {.x = x.data(), .f = f.data(), .cv = cv.data(), .cvout = cvout.data(), .lrv = lrv, .rv = g.rv.data(),
          .eig = eig},
         0);
}

}  // namespace qelsim
