// Geometry of the realizable composition region: polytope vertices, convex
// hull of their projection, rotation to the mixture's vertex, equally spaced
// points along the closed polygon, and Gram-Schmidt helpers.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linpack.h"
#include "qelsim/manifold/mangen.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

constexpr int nsd = 80;     // species room of the pair systems
constexpr int nseg = 100;   // polygon points of gcurve
const double big = static_cast<double>(1e20f);

[[noreturn]] void fail(std::initializer_list<fio::OutArg> items) {
  fio::write(0, "*", items);
  fio::stop(1);
}

}  // namespace

void vert(const double* ev, int ldev, const double* b, int ne, int n, int ns, int& nv, double* xv, int nvm) {
  if (ne != 4) fail({"vert: coded for ne=4, not ne=", ne});
  if (ns > nsd) fail({"vert: increase nsd to ns=", ns});
  // The pair system is square only for N = NE + 2 species.
  if (n != ne + 2 || n > ns) fail({"vert: number of species must be ne+2, n=", n});

  std::array<double, nsd * nsd> a{};
  std::array<double, nsd> phi{};
  std::array<int, nsd> ipvt{};

  nv = 0;
  double cmin = big;       // smallest coordinate deemed positive
  double dcoin = 0.0;      // largest separation deemed coincident
  double ddist = big;      // smallest separation deemed distinct
  double cneg = 0.0;       // largest coordinate among the rejected vertices
  bool anyneg = false;
  double zerr = 0.0;       // largest error in the components set to zero

  for (int i1 = 1; i1 <= n; ++i1) {
    for (int i2 = i1 + 1; i2 <= n; ++i2) {
      for (int j = 1; j <= n; ++j) {
        for (int e = 1; e <= ne; ++e) a[(e - 1) + n * (j - 1)] = ev[(e - 1) + ldev * (j - 1)];
        a[ne + n * (j - 1)] = (j == i1) ? 1.0 : 0.0;
        a[ne + 1 + n * (j - 1)] = (j == i2) ? 1.0 : 0.0;
      }
      for (int e = 1; e <= ne; ++e) phi[e - 1] = b[e - 1];
      phi[ne] = 0.0;
      phi[ne + 1] = 0.0;
      int info = 0;
      diviva::dgefa(a.data(), n, n, ipvt.data(), info);
      if (info != 0) continue;
      diviva::dgesl(a.data(), n, n, ipvt.data(), phi.data(), 0);
      std::span<const double> ph(phi.data(), static_cast<std::size_t>(n));
      zerr = std::max({zerr, std::abs(phi[i1 - 1]), std::abs(phi[i2 - 1])});

      double pmin = big;
      for (int i = 0; i < n; ++i) pmin = std::min(pmin, phi[i]);
      if (pmin < -1e-8) {
        cneg = anyneg ? std::max(cneg, pmin) : pmin;
        anyneg = true;
        fio::write(8, "(1x,'vertex from',2i3,' has a negative value ',/,' b =',6(1pe9.2,1x))", {i1, i2, ph});
        continue;
      }
      cmin = std::min(cmin, pmin);

      double dist = big;
      for (int v = 1; v <= nv; ++v) {
        double d = 0.0;
        for (int i = 1; i <= n; ++i) d += std::abs(phi[i - 1] - xv[(i - 1) + ns * (v - 1)]);
        dist = std::min(dist, d);
      }
      if (dist < 1e-8) {
        dcoin = std::max(dcoin, dist);
        fio::write(9, "(1x,'vert coincident vertex',2i4,6(1pe13.3))", {i1, i2, dist, pmin, ph});
        continue;
      }
      ddist = std::min(ddist, dist);
      ++nv;
      if (nv > nvm) fail({"vert: increase nvd to at least nv=", nv});
      double* col = xv + static_cast<std::ptrdiff_t>(ns) * (nv - 1);
      std::fill(col, col + ns, 0.0);
      std::copy(phi.begin(), phi.begin() + n, col);
    }
  }

  fio::write(6, "*", {" diagnostic output from vert"});
  fio::write(6, "*", {" number of vertices=", nv});
  fio::write(6, "*", {" smallest coordinate deemed positive=", cmin});
  fio::write(6, "*", {" largest coordinate deemed negative=", cneg});
  fio::write(6, "*", {" largest error in specified zero=", zerr});
  fio::write(6, "*", {" largest separation deemed coincident=", dcoin});
  fio::write(6, "*", {" smallest separation deemed distinct=", ddist});
}

void xangle(double x0, double y0, double x1, double y1, double x2, double y2, double asmall, int& lt) {
  const double a = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (std::abs(a) < asmall) {
    const double d1 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
    const double d2 = (x2 - x0) * (x2 - x0) + (y2 - y0) * (y2 - y0);
    lt = d2 > d1 ? 1 : 0;
  } else {
    lt = a <= 0.0 ? 1 : 0;
  }
}

void hull(const double* x, const double* y, int n, int& nh, int* ih) {
  if (n <= 2) {
    fio::write(0, "*", {"hull called with n=", n});
    nh = n;
    for (int i = 1; i <= n; ++i) ih[i - 1] = i;
    return;
  }
  double xmin = x[0], xmax = x[0], ymin = y[0], ymax = y[0];
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, x[i]);
    xmax = std::max(xmax, x[i]);
    ymin = std::min(ymin, y[i]);
    ymax = std::max(ymax, y[i]);
  }
  const double xsmall = 1e-5 * (xmax - xmin);
  const double ysmall = 1e-5 * (ymax - ymin);
  const double asmall = xsmall * ysmall;
  if (asmall == 0.0) fail({"hull: asmall=0. stopped"});

  double xl = big, yl = big;
  int best = 0;
  for (int i = 1; i <= n; ++i) {
    bool take;
    if (std::abs(x[i - 1] - xl) < xsmall)
      take = y[i - 1] < yl;
    else
      take = x[i - 1] < xl;
    if (take) {
      best = i;
      xl = x[i - 1];
      yl = y[i - 1];
    }
  }
  nh = 1;
  ih[0] = best;
  int pivot = best;
  for (;;) {
    int cand = 0;
    for (int i = 1; i <= n; ++i) {
      if (std::abs(x[i - 1] - x[pivot - 1]) > xsmall || std::abs(y[i - 1] - y[pivot - 1]) > ysmall) {
        cand = i;
        break;
      }
    }
    if (cand == 0) fail({"hull: failed to find starting guess; stopped"});
    for (int it = 1; it <= n; ++it) {
      int lt = 0;
      xangle(x[pivot - 1], y[pivot - 1], x[cand - 1], y[cand - 1], x[it - 1], y[it - 1], asmall, lt);
      if (lt == 1) cand = it;
    }
    if (std::abs(x[cand - 1] - x[ih[0] - 1]) < xsmall && std::abs(y[cand - 1] - y[ih[0] - 1]) < ysmall) return;
    // A polygon cannot have more corners than points; more means the walk
    // does not close (round-off on nearly collinear points).
    if (nh >= n) fail({"hull: polygon does not close after n=", n, " points; stopped"});
    ++nh;
    ih[nh - 1] = cand;
    pivot = cand;
  }
}

void mixpt(const double* pm, double* xv, int ns, int nv, int* ih, int nvm) {
  if (nvm < nv + 2) fail({"mixpt: increase nhd to at least", nv + 2});
  if (nv < 1) fail({"mixpt: no vertex given, nv=", nv});
  double* vmax = xv + static_cast<std::ptrdiff_t>(ns) * (nvm - 2);
  double* vmin = xv + static_cast<std::ptrdiff_t>(ns) * (nvm - 1);
  std::fill(vmax, vmax + ns, -big);
  std::fill(vmin, vmin + ns, big);
  double dmin = 0.0;
  int near = 0;
  for (int ip = 1; ip <= nv; ++ip) {
    const double* col = xv + static_cast<std::ptrdiff_t>(ns) * (ih[ip - 1] - 1);
    double dist = 0.0;
    for (int i = 0; i < ns; ++i) {
      dist += std::abs(pm[i] - col[i]);
      vmax[i] = std::max(vmax[i], col[i]);
      vmin[i] = std::min(vmin[i], col[i]);
    }
    if (near == 0 || dist < dmin) {
      dmin = dist;
      near = ip;
    }
  }
  double xref = 0.0;
  if (nv == 1) {
    double s = 0.0;
    for (int i = 0; i < ns; ++i) s += xv[i] * xv[i] + pm[i] * pm[i];
    xref = 0.01 * std::sqrt(s);
  } else {
    for (int i = 0; i < ns; ++i) xref += vmax[i] - vmin[i];
  }
  if (dmin > 1e-5 * xref) {
    fio::write(0, "*", {"mixpt: coincident point not found"});
    fail({"dismin=", dmin, "thresh=", 1e-5, "xref=", xref});
  }
  std::vector<int> old(ih, ih + nv);
  for (int ip = 1; ip <= nv; ++ip) ih[(((ip - near) % nv) + nv) % nv] = old[ip - 1];
}

void gcurve(const double* xv, int ldxv, int n, int nv, const int* ih, int nt2, double* phig, int ldp) {
  if (nv < 1 || ih[0] != ih[nv - 1]) fail({"gcurve: pointer does not give closed curve"});
  if (nv > nseg) fail({"gcurve: increase nseg to at least", nv});
  if (nt2 < 2) fail({"gcurve: at least two boundary points needed, nt2=", nt2});
  auto vx = [&](int j, int i) { return xv[(i - 1) + static_cast<std::ptrdiff_t>(ldxv) * (ih[j - 1] - 1)]; };
  auto ph = [&](int i, int m) -> double& { return phig[(i - 1) + static_cast<std::ptrdiff_t>(ldp) * (m - 1)]; };

  std::array<double, nseg> arc{};
  arc[0] = 0.0;
  bool degenerate = false;
  for (int j = 2; j <= nv; ++j) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += (vx(j, i) - vx(j - 1, i)) * (vx(j, i) - vx(j - 1, i));
    const double seg = std::sqrt(s);
    if (seg == 0.0) {
      fio::write(0, "*", {"gcurve: zero-length segment"});
      if (nv > 2) fio::stop(1);
      fio::write(0, "*", {" only two points given --> degenerate case "});
      degenerate = true;
      break;
    }
    arc[j - 1] = arc[j - 2] + seg;
  }
  if (degenerate) {
    for (int m = 1; m <= nt2; ++m)
      for (int i = 1; i <= n; ++i) ph(i, m) = vx(1, i);
  } else {
    const double ds = arc[nv - 1] / static_cast<double>(static_cast<float>(nt2 - 1));
    double s = 0.0;
    int j = 2;
    for (int m = 2; m <= nt2 - 1; ++m) {
      s += ds;
      while (arc[j - 1] < s) {
        ++j;
        if (j > nv) fail({"gcurve: run over end"});
      }
      const double len = arc[j - 1] - arc[j - 2];
      const double f = (arc[j - 1] - s) / len;
      for (int i = 1; i <= n; ++i) ph(i, m) = f * vx(j - 1, i) + (1.0 - f) * vx(j, i);
    }
    for (int i = 1; i <= n; ++i) {
      ph(i, 1) = vx(1, i);
      ph(i, nt2) = vx(1, i);
    }
  }
  if (ldp != n)
    for (int m = 1; m <= nt2; ++m)
      for (int i = n + 1; i <= ldp; ++i) ph(i, m) = 0.0;
}

void unitv(double* v, int n) {
  if (n < 1) fail({"unitv called with n < 1.  n=", n});
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  if (s <= 0.0) fail({"unitv called with zero vector"});
  const double r = 1.0 / std::sqrt(s);
  for (int i = 0; i < n; ++i) v[i] *= r;
}

void ortho2(double* a, const double* b, int n) {
  if (n < 1) fail({"ortho2 called with n < 1.  n=", n});
  double d = 0.0;
  for (int i = 0; i < n; ++i) d += a[i] * b[i];
  for (int i = 0; i < n; ++i) a[i] -= d * b[i];
}

void orthgs(double* v, int nd, int nv) {
  if (nd < 1) fail({"ortho called with nd .lt. 1.  nd=", nd});
  if (nv < 1) fail({"ortho called with nv .lt. 1.  nv=", nv});
  if (nv > nd) fail({"ortho called with nv .gt. nd. nv,nd=", nv, nd});
  auto col = [&](int j) { return v + static_cast<std::ptrdiff_t>(nd) * (j - 1); };
  for (int iv = nv; iv >= 2; --iv) {
    unitv(col(iv), nd);
    for (int i = 1; i < iv; ++i) ortho2(col(i), col(iv), nd);
  }
  unitv(col(1), nd);
}

}  // namespace qelsim
