// Start states of the trajectory-generated manifold: for every mixture
// fraction, NT2 compositions spread evenly along the boundary of the region
// of realizable compositions.

#include <span>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/util/array.h"
#include "qelsim/manifold/mangen.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array1;
using diviva::Array2;
using diviva::Array3;

// Blends the columns of the table for the mode (2: e, 3: c) with weights 1 - sum(f) for column 1
// and f(k) for column k + 1. A single f = 0.25 gives 0.75 of column 1 plus 0.25 of column 2; m = 0
// returns column 1.
void chicom(int mode, int n, int m, const double* f, double* x) {
  const Array1<const double> F(f, m);
  double fsum = 0.0;
  for (int k = 1; k <= m; ++k) fsum += F(k);
  if (m < 0 || m > 6 || (mode == 2 && n > 10) || (mode == 3 && n > mxhpw) || (mode != 2 && mode != 3)) {
    fio::write(iun6, "*", {" chicom: mode, n or m out of range:", mode, n, m});
    abnormal_end();
  }
  const Array1<double> X(x, n);
  for (int i = 1; i <= n; ++i) {
    double s;
    if (mode == 2) {
      s = (1.0 - fsum) * bchis.e(i, 1);
      for (int k = 1; k <= m; ++k) s += F(k) * bchis.e(i, k + 1);
    } else {
      s = (1.0 - fsum) * bchis.c(i, 1);
      for (int k = 1; k <= m; ++k) s += F(k) * bchis.c(i, k + 1);
    }
    X(i) = s;
  }
}

// Multiplies by the transpose: y(i) is the product of column i of a with x. y must not overlap x,
// which is read again for every i.
void ctrans(const double* a, const double* x, int n, double* y) {
  const Array2<const double> A(a, n, n);
  const Array1<const double> X(x, n);
  const Array1<double> Y(y, n);
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += A(j, i) * X(j);
    Y(i) = s;
  }
}

// For each of the nt1 mixture fractions the corner compositions are found, projected to a plane,
// ordered by their hull and joined to a closed polygon, on which gcurve places nt2 states. psig
// receives them as (state, mixture fraction, curve point).
void mangen(int ndmg, int nt1, int nt2, int ns, int ne, int nmm, int nhpw, int nc, const double* cmat, int nvm,
            const SimmanWork& w, int msgfil, double* /*rpar*/, int* /*ipar*/) {
  double *tabvar = w.tabvar, *ev = w.ev, *dc = w.dc, *xi = w.xi, *psim = w.psim, *xv = w.xv;
  double *x = w.x, *y = w.y, *phig = w.phig, *psig = w.psig, *rw = w.rw;
  int* ih = w.ih;
  // ndim serves the messages alone.
  const int ndim = bchis.mixfra + bchis.ivh + bchis.ivp + ndmg + 1;
  if (bchis.mixfra == 0) {
    fio::write(msgfil, "(' constant mixture fraction used for the',I2,'-dimensional table setup')", {ndim});
  } else if (bchis.mixfra == 1) {
    fio::write(msgfil, "(' mixture fraction is one of the',I2,' tabulation coordinates')", {ndim});
  } else {
    fio::write(msgfil, "*", {" wrong numbers for table setup"});
    abnormal_end();
  }
  // The progress directions are the two rows after the element rows, and
  // the projection basis is square only for NMM = NE + 2.
  if (nc < ne + 4 || nmm != ne + 2 || nhpw != ns + 2 || nt1 < 1) {
    fio::write(msgfil, "*", {" wrong numbers for table setup: nc, ne, nmm, nhpw, ns, nt1 =", nc, ne, nmm, nhpw, ns, nt1});
    abnormal_end();
  }

  const Array2<const double> CMAT(cmat, nc, nhpw);
  const Array1<double> TABVAR(tabvar, ne + 2), XI(xi, ne), PSIM(psim, nhpw), X(x, nvm), Y(y, nvm), RW(rw, nmm);
  const Array1<int> IH(ih, nvm);
  const Array2<double> EV(ev, ne, ns), DC(dc, nmm, nmm), XV(xv, ns, nvm), PHIG(phig, ns, nt2);
  const Array3<double> PSIG(psig, nhpw, nt1, nt2);

  // Rows and columns 1 and 2 of cmat are skipped: element e is row e + 2 and species i is column i
  // + 2.
  for (int i = 1; i <= ns; ++i)
    for (int e = 1; e <= ne; ++e) EV(e, i) = CMAT(e + 2, i + 2);
  // The progress directions must be columns 1 and 2, because the first two products of ctrans are
  // taken as plane coordinates below. The basis covers the first nmm species.
  for (int i = 1; i <= nmm; ++i) {
    DC(i, 1) = CMAT(ne + 3, i + 2);
    DC(i, 2) = CMAT(ne + 4, i + 2);
    for (int e = 1; e <= ne; ++e) DC(i, 2 + e) = EV(e, i);
  }
  orthgs(dc, nmm, nmm);

  for (int i1 = 1; i1 <= nt1; ++i1) {
    double f = 1.0;
    // A single mixture fraction stays at 1, which avoids 0/0. Otherwise f runs evenly from 0 to 1,
    // for nt1 = 5 in steps of 0.25; the quotient is formed in single precision.
    if (nt1 != 1) f = static_cast<double>(static_cast<float>(i1 - 1) / static_cast<float>(nt1 - 1));
    // tabvar receives h, p and then the ne element values; psim receives the full state, whose
    // species start at entry 3.
    chicom(2, ne + 2, 1, &f, tabvar);
    chicom(3, nhpw, 1, &f, psim);
    const double h = TABVAR(1);
    const double p = TABVAR(2);
    for (int e = 1; e <= ne; ++e) XI(e) = TABVAR(e + 2);

    int nv = 0;
    vert(ev, ne, xi, ne, nmm, ns, nv, xv, nvm);
    for (int v = 1; v <= nv; ++v) {
      // Column i of dc times the corner gives coordinate i, read from the first nmm species of
      // that corner.
      ctrans(dc, XV.at(1, v), nmm, rw);
      X(v) = RW(1);
      Y(v) = RW(2);
    }
    int nh = 0;
    hull(x, y, nv, nh, ih);
    if (nv != nh) {
      fio::write(0, "*", {"simpler: warning nv .ne. nh", nv, nh});
      // Only the hull corners are listed: go on with them.
      nv = nh;
    }
    mixpt(PSIM.at(3), xv, ns, nv, ih, nvm);
    // Repeats the first corner at the end to close the polygon: indices 3, 1, 4 become 3, 1, 4, 3
    // and nv goes from 3 to 4. ih therefore needs room for one entry more than the hull has
    // corners.
    ++nv;
    IH(nv) = IH(1);
    gcurve(xv, ns, ns, nv, ih, nt2, phig, ns);
    for (int m = 1; m <= nt2; ++m)
      fio::write(iun6, "(' ',6(1pe9.2,1x))", {std::span<const double>(PHIG.at(1, m), static_cast<std::size_t>(nmm))});
    // h and p depend on the mixture fraction alone, so every point of the curve gets the same two
    // values ahead of its species.
    for (int m = 1; m <= nt2; ++m) {
      PSIG(1, i1, m) = h;
      PSIG(2, i1, m) = p;
      for (int i = 1; i <= ns; ++i) PSIG(2 + i, i1, m) = PHIG(i, m);
    }
  }
}

}  // namespace qelsim
