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

namespace qelsim {

namespace fio = diviva::fortio;

Egvsc egvsc;
Mansrc mansrc{masres, masjac};
Manstats manstats;

double* Egvsc::dfdtau() {
  auto& d = diviva::egvsc.dfdtau;
  if (d.size() < static_cast<std::size_t>(mxnpoi)) d.resize(static_cast<std::size_t>(mxnpoi), 0.0);
  return d.data();
}

namespace {

using Vec = std::vector<double>;

void fit(Vec& v, std::size_t k) {
  if (v.size() < k) v.resize(k);
}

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

void newdes(int n, int nc, int nzev, int ndim, double /*tau*/, const double* x, double* f, double* rpar, int* ipar,
            int& /*ifail*/, double* wr, double* wi, double* dfdtau, const double* cvact, const double* dcvdta,
            const double* crow, const double* errow, const double* ercol, double* xtrow, double* xtcol,
            const double* cotm, int igeni, int& nf, int nmaild, int nlmild, int noildm, int lrw, double* rw, int liw,
            int* iw, int msgfil, int& ierexd) {
  ierexd = 0;
  const int nmm = igeni == 1 ? n - nc : (igeni == 2 ? 1 : 0);
  nf = n - nc - nmm;
  const int na = igeni > 0 ? n - nc - nf : 0;
  int mdim = nc + na;
  const bool equili = nf == n - nzev;

  int ice = 1, iaj = 0;
  if (nmaild == 1) ice = 4;
  if (nmaild == 2) iaj = 1;
  if (nlmild != 0) ice = 0;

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
  diviva::egvbas(ice, iaj, mdim, 0.0, nzev, n, mansrc.rhs, mansrc.jac, 0.0, x, ercol, errow, xtcol, xtrow, wr, wi,
                 sw.tnew.data(), sw.tnewi.data(), sw.dfdy.data(), sw.smat.data(), rpar, ipar, 0, 6, ierbas);
  if (ierbas > 0) {
    ierexd = 1;
    fio::write(msgfil, "*", {" EGVBAS returned to NEWDES with error:", ierbas});
    return;
  }
  if (nlmild != 0) std::copy(cotm, cotm + nn, xtrow);
  if (equili) {
    std::copy(errow, errow + nn, xtrow);
    std::copy(ercol, ercol + nn, xtcol);
  }

  // Source term at x.
  int ierr = 0;
  double* s = sw.s.data();
  mansrc.rhs(n, 0.0, x, s, rpar, ipar, ierr);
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
    r[i - 1] = cvact[i - 1] - cx;
  }

  // Fast rows: Z = rows N-nf+1..N of VL.
  if (nf > 0) {
    if (noildm == 1) {
      for (int i = 1; i <= n; ++i) {
        double t = 0.0;
        for (int j = 1; j <= n; ++j) t += J(i, j) * s[j - 1];
        sw.js[static_cast<std::size_t>(i - 1)] = t;
      }
      std::copy(sw.js.begin(), sw.js.begin() + n, s);
    } else if (noildm != 0) {
      fio::write(iun6, "*", {" NOT APPLICABLE"});
      abnormal_end();
    }
    for (int k = 1; k <= nf; ++k) {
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
    if (noildm == 1) {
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
    const int nkv = nc + nf;
    fit(sw.p, nn);
    fit(sw.orw, std::max(nn, static_cast<std::size_t>(n) * static_cast<std::size_t>(nkv + 1)));
    int ierob = 0;
    orbas(n, nkv, n, a, n, sw.p.data(), static_cast<int>(sw.orw.size()), sw.orw.data(), liw, iw, -2, ierob);
    if (ierob != 0) {
      fio::write(iun6, "*", {" EMERGENCY"});
      abnormal_end();
    }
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
  for (int i = 0; i < n; ++i) dfdtau[i] = i < nc ? dcvdta[i] : 0.0;
  diviva::dgesl(a, n, n, ipvt.data(), dfdtau, 0);
  diviva::dgesl(a, n, n, ipvt.data(), r, 0);
  std::copy(r, r + n, f);
  (void)lrw;
  (void)rw;
}

void newres(int n, double tau, const double* x, double* f, double* rpar, int* ipar, int& ifail) {
  ++manstats.residuals;
  const int nc = egvsc.nct;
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
    rwk_.cvact[k] = tau * egvsc.cvcom[k] + (1.0 - tau) * egvsc.cstart[k];
    rwk_.dcvdta[k] = egvsc.cvcom[k] - egvsc.cstart[k];
  }
  int ierexd = 0;
  int unused = 0;
  newdes(n, nc, egvsc.nzevt, egvsc.ndimt, tau, x, f, rpar, ipar, unused, egvsc.lamr.data(), egvsc.lami.data(),
         egvsc.dfdtau(), rwk_.cvact.data(), rwk_.dcvdta.data(), egvsc.crow.data(), egvsc.errow.data(),
         egvsc.ercol.data(), egvsc.xtrow.data(), egvsc.xtcol.data(), egvsc.cotm.data(), egvsc.igeni, egvsc.lnf,
         egvsc.nmaild, egvsc.nlmild, egvsc.noildm, n * n, rwk_.rw.data(), 2 * n, rwk_.iw.data(), 6, ierexd);
  // Last slow and first fast eigenvalue (positions within the stored N).
  const auto slow = static_cast<std::size_t>(std::clamp(nc, 1, n) - 1);
  const auto fast = static_cast<std::size_t>(std::clamp(nc + 1, 1, n) - 1);
  egvsc.evrs = egvsc.lamr[slow];
  egvsc.evis = egvsc.lami[slow];
  egvsc.evrf = egvsc.lamr[fast];
  egvsc.evif = egvsc.lami[fast];
  ifail = ierexd > 0 ? 9 : 0;
}

void snlres(int n, const double* x, double* f, double* rpar, int* ipar, int& ifail) {
  newres(n, 1.0, x, f, rpar, ipar, ifail);
}

void snljac(int n, int ldjac, const double* /*x*/, double* dfdx, double* /*rpar*/, int* /*ipar*/, int& ifail) {
  const int ld = std::max(ldjac, n);
  for (int j = 0; j < n; ++j) {
    std::fill(dfdx + static_cast<std::ptrdiff_t>(j) * ld, dfdx + static_cast<std::ptrdiff_t>(j) * ld + n, 0.0);
    dfdx[j + static_cast<std::ptrdiff_t>(j) * ld] = -1.0;
  }
  ifail = 0;
}

// ---- Point-solver entry -------------------------------------------------------------

void manpoi(int /*mode*/, int n, double* x, double* f, int nc, const double* cv, double* cvout, int lrv, double* rv,
            int& ires, int liwk, int* iwk, int lrwk, double* rwk, double* rpar, int* ipar, int nzev, int ndim,
            int igeni, int job, int nmaild, int nlmild, int noildm, double betold, double* dx, const double* pmat,
            const double* tinv, const double* t, const double* cotm, double* wr, double* wi, double* vl,
            double* vr) {
  if (n > mxnpoi || n < 1 || nc < 1 || nc > n) {
    fio::write(iun6, "(' ',' fatal error detected ')");
    fio::write(iun6, "(' ',' N =',I6,', NC =',I6,' outside the limits of -MANPOI- (N <=',I4,')')", {n, nc, mxnpoi});
    abnormal_end();
  }
  ++manstats.points;
  const auto nn = sq(n);
  std::fill(rv, rv + std::max(lrv, 0), 0.0);
  auto setrv = [&](int k, double v) {
    if (k <= lrv) rv[k - 1] = v;
  };

  // Module load.
  egvsc.igeni = igeni;
  egvsc.nzevt = nzev;
  egvsc.ndimt = ndim;
  egvsc.nct = nc;
  egvsc.nmaild = nmaild;
  egvsc.nlmild = nlmild;
  egvsc.noildm = noildm;
  egvsc.betold = betold;
  std::copy(tinv, tinv + nn, egvsc.errow.begin());
  std::copy(t, t + nn, egvsc.ercol.begin());
  std::copy(cotm, cotm + nn, egvsc.cotm.begin());
  if (nc < n) std::copy(pmat, pmat + static_cast<std::ptrdiff_t>(nc) * n, egvsc.crow.begin());

  if (nc == n) {
    // Full-dimension mode: analysis of the given state only.
    Vec tnew(nn), tnewi(nn), dfdy(nn), smat(nn);
    int mdim = n;
    int ierbas = 0;
    diviva::egvbas(1, 0, mdim, 0.0, nzev, n, mansrc.rhs, mansrc.jac, 1e36, x, t, tinv, vl, vr, wr, wi, tnew.data(),
                   tnewi.data(), dfdy.data(), smat.data(), rpar, ipar, 0, 6, ierbas);
    ires = ierbas;
    setrv(1, ires);
  } else {
    if (nc < nzev) {
      fio::write(iun6, "(' ',' fatal error detected ')");
      fio::write(iun6, "(' ',' error occurred in -MANPOI- ')");
      abnormal_end();
    }
    int kprint = 2;
    int ineg = 0, ierr = 0;
    egvsol(job, n, nc, nzev, x, cv, pmat, dx, liwk, iwk, lrwk, rwk, rpar, ipar, kprint, 6, 6, ires, ineg, ierr);
    std::copy(egvsc.lamr.begin(), egvsc.lamr.begin() + n, wr);
    std::copy(egvsc.lami.begin(), egvsc.lami.begin() + n, wi);
    std::copy(egvsc.xtrow.begin(), egvsc.xtrow.begin() + static_cast<std::ptrdiff_t>(nn), vl);
    std::copy(egvsc.xtcol.begin(), egvsc.xtcol.begin() + static_cast<std::ptrdiff_t>(nn), vr);
    const double wrs = wr[nc - 1], wrf = wr[nc];
    setrv(1, ires);
    setrv(2, ierr);
    setrv(4, wrs);
    setrv(5, wi[nc - 1]);
    setrv(6, wrf);
    setrv(7, wi[nc]);
    setrv(8, (wrf - wrs) / std::min(wrf, -1.0));
    double smax = 0.0;
    for (int i = 0; i < nc; ++i) smax = std::max(smax, wr[i]);
    setrv(9, smax / std::max(std::abs(wrf), 1e-10));
    setrv(10, ineg != 0 ? -std::abs(ineg) : egvsc.lnf);
  }

  // Source term at the returned state and of the controlled variables.
  std::fill(f, f + n, 0.0);
  int ierr = 0;
  mansrc.rhs(n, 1e36, x, f, rpar, ipar, ierr);
  for (int i = 0; i < nc; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += pmat[i + static_cast<std::ptrdiff_t>(j) * nc] * f[j];
    cvout[i] = s;
  }
  for (int k = 0; k < 5; ++k) setrv(11 + k, binfm.w[static_cast<std::size_t>(k)]);
}

void egvsol(int job, int n, int nc, int nzev, double* x, const double* cv, const double* c, double* dx, int liwk,
            int* iwk, int lrwk, double* rwk, double* rpar, int* ipar, int& kprint, int nfile6, int /*nfile6b*/,
            int& ires, int& ineg, int& ierr) {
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
  egvcon(job, getdom ? 1 : 0, n, nc, nzev, x, dx, c, liwk, iwk, lrwk, rwk, rpar, ipar, 1, nfile6, ineg, ierr);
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
  if (chkneg && ires == kPointFound) {
    chkdom(0, n, x, x, irch, vhit, alpha);
    if (irch > 0) {
      ineg = irch;
      ires = kPointOnConstraint;
    }
  }
  fio::write(nfile6, "(' ','   Analysis completed with flag',I3)", {ires});
}

void calevi(int iv, int n, int nzev, int ndim, int m, int nprop, double* prop, int* iret, int lrv, double* rv,
            int liwk, int* iwk, int lrwk, double* rwk, int* ipar, double* rpar, const double* pmat, const double* t1,
            const double* t2) {
  const auto nn = sq(n);
  Vec dx(static_cast<std::size_t>(n), 0.0), x(static_cast<std::size_t>(n)), f(static_cast<std::size_t>(n));
  double* col = prop + static_cast<std::ptrdiff_t>(iv - 1) * nprop;
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = col[blocor.ilstat - 1 + i];
  // The table's M rows of the parametrisation, padded to N rows for the
  // full-dimension call; only the M rows that exist are kept.
  Vec pfull(nn, 0.0), cvn(static_cast<std::size_t>(n), 0.0), cvoutn(static_cast<std::size_t>(n), 0.0);
  const int mm = std::min(m, n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < mm; ++i) pfull[static_cast<std::size_t>(i + j * n)] = pmat[i + static_cast<std::ptrdiff_t>(j) * m];
  }
  Vec work(nn, 0.0), wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)), b1(nn), b2(nn);
  manpoi(3, n, x.data(), f.data(), n, cvn.data(), cvoutn.data(), lrv, rv, iret[iv - 1], liwk, iwk, lrwk, rwk, rpar,
         ipar, nzev, ndim, 0, 0, 0, 0, 0, 0.0, dx.data(), pfull.data(), t1, t2, work.data(), wr.data(), wi.data(),
         b1.data(), b2.data());
  Vec cv(static_cast<std::size_t>(std::max(m, 1)), 0.0), cvout(static_cast<std::size_t>(std::max(m, 1)), 0.0);
  for (int i = 0; i < mm; ++i) cvout[static_cast<std::size_t>(i)] = cvoutn[static_cast<std::size_t>(i)];
  stoval(iv, ndim, m, n, lrv, nprop, prop, x.data(), f.data(), rv, wr.data(), wi.data(), b1.data(), b2.data(),
         cv.data(), cvout.data(), 0, iret);
}

}  // namespace qelsim
