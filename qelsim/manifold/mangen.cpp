// Start states of the trajectory-generated manifold: for every mixture
// fraction, NT2 compositions spread evenly along the boundary of the region
// of realizable compositions.

#include <algorithm>
#include <span>

#include "diviva/fortio/fortio.h"
#include "qelsim/manifold/mangen.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

namespace fio = diviva::fortio;

void chicom(int mode, int n, int m, const double* f, double* x) {
  double fsum = 0.0;
  for (int k = 1; k <= m; ++k) fsum += f[k - 1];
  if (m < 0 || m > 6 || (mode == 2 && n > 10) || (mode == 3 && n > mxhpw) || (mode != 2 && mode != 3)) {
    fio::write(6, "*", {" chicom: mode, n or m out of range:", mode, n, m});
    fio::stop(1);
  }
  for (int i = 1; i <= n; ++i) {
    double s;
    if (mode == 2) {
      s = (1.0 - fsum) * bchis.e(i, 1);
      for (int k = 1; k <= m; ++k) s += f[k - 1] * bchis.e(i, k + 1);
    } else {
      s = (1.0 - fsum) * bchis.c(i, 1);
      for (int k = 1; k <= m; ++k) s += f[k - 1] * bchis.c(i, k + 1);
    }
    x[i - 1] = s;
  }
}

void ctrans(const double* a, const double* x, int n, double* y) {
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += a[(j - 1) + static_cast<std::ptrdiff_t>(n) * (i - 1)] * x[j - 1];
    y[i - 1] = s;
  }
}

void mangen(int ndmg, int nt1, int nt2, int ns, int ne, int nmm, int nhpw, int nc, const double* cmat,
            double* tabvar, double* ev, double* dc, double* xi, double* psim, double* xv, int nvm, double* x,
            double* y, int* ih, double* phig, double* psig, int /*leftrw*/, double* rw, int /*leftiw*/,
            int* /*iw*/, int msgfil, double* /*rpar*/, int* /*ipar*/) {
  const int ndim = bchis.mixfra + bchis.ivh + bchis.ivp + ndmg + 1;
  if (bchis.mixfra == 0) {
    fio::write(msgfil, "(' constant mixture fraction used for the',I2,'-dimensional table setup')", {ndim});
  } else if (bchis.mixfra == 1) {
    fio::write(msgfil, "(' mixture fraction is one of the',I2,' tabulation coordinates')", {ndim});
  } else {
    fio::write(msgfil, "*", {" wrong numbers for table setup"});
    fio::stop(1);
  }
  // The progress directions are the two rows after the element rows, and
  // the projection basis is square only for NMM = NE + 2.
  if (nc < ne + 4 || nmm != ne + 2 || nhpw != ns + 2 || nt1 < 1) {
    fio::write(msgfil, "*", {" wrong numbers for table setup: nc, ne, nmm, nhpw, ns, nt1 =", nc, ne, nmm, nhpw, ns, nt1});
    fio::stop(1);
  }

  auto cm = [&](int i, int j) { return cmat[(i - 1) + static_cast<std::ptrdiff_t>(nc) * (j - 1)]; };
  for (int i = 1; i <= ns; ++i)
    for (int e = 1; e <= ne; ++e) ev[(e - 1) + static_cast<std::ptrdiff_t>(ne) * (i - 1)] = cm(e + 2, i + 2);
  auto d = [&](int i, int j) -> double& { return dc[(i - 1) + static_cast<std::ptrdiff_t>(nmm) * (j - 1)]; };
  for (int i = 1; i <= nmm; ++i) {
    d(i, 1) = cm(ne + 3, i + 2);
    d(i, 2) = cm(ne + 4, i + 2);
    for (int e = 1; e <= ne; ++e) d(i, 2 + e) = ev[(e - 1) + static_cast<std::ptrdiff_t>(ne) * (i - 1)];
  }
  orthgs(dc, nmm, nmm);

  for (int i1 = 1; i1 <= nt1; ++i1) {
    double f = 1.0;
    if (nt1 != 1) f = static_cast<double>(static_cast<float>(i1 - 1) / static_cast<float>(nt1 - 1));
    chicom(2, ne + 2, 1, &f, tabvar);
    chicom(3, nhpw, 1, &f, psim);
    const double h = tabvar[0];
    const double p = tabvar[1];
    for (int e = 1; e <= ne; ++e) xi[e - 1] = tabvar[e + 1];

    int nv = 0;
    vert(ev, ne, xi, ne, nmm, ns, nv, xv, nvm);
    for (int v = 1; v <= nv; ++v) {
      ctrans(dc, xv + static_cast<std::ptrdiff_t>(ns) * (v - 1), nmm, rw);
      x[v - 1] = rw[0];
      y[v - 1] = rw[1];
    }
    int nh = 0;
    hull(x, y, nv, nh, ih);
    if (nv != nh) {
      fio::write(0, "*", {"simpler: warning nv .ne. nh", nv, nh});
      // Only the hull corners are listed: go on with them.
      nv = nh;
    }
    mixpt(psim + 2, xv, ns, nv, ih, nvm);
    ++nv;
    ih[nv - 1] = ih[0];
    gcurve(xv, ns, ns, nv, ih, nt2, phig, ns);
    for (int m = 1; m <= nt2; ++m)
      fio::write(6, "(' ',6(1pe9.2,1x))",
                 {std::span<const double>(phig + static_cast<std::ptrdiff_t>(ns) * (m - 1), static_cast<std::size_t>(nmm))});
    for (int m = 1; m <= nt2; ++m) {
      double* ps = psig + static_cast<std::ptrdiff_t>(nhpw) * ((i1 - 1) + static_cast<std::ptrdiff_t>(nt1) * (m - 1));
      ps[0] = h;
      ps[1] = p;
      std::copy(phig + static_cast<std::ptrdiff_t>(ns) * (m - 1), phig + static_cast<std::ptrdiff_t>(ns) * m, ps + 2);
    }
  }
}

}  // namespace qelsim
