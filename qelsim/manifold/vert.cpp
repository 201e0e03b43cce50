// Geometry of the realizable composition region: polytope vertices, convex
// hull of their projection, rotation to the mixture's vertex, equally spaced
// points along the closed polygon, and Gram-Schmidt helpers.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/linalg/linpack.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/manifold/mangen.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array1;
using diviva::Array2;

namespace {

// Finds the corners of the region of non-negative compositions with given element amounts and
// walks around their projection. vert lists the corners, hull orders projected points into a
// polygon of indices, mixpt rotates such an index list to start at a given composition, and gcurve
// spaces points evenly along the polygon. hull does not repeat its first index at the end but
// gcurve requires that, so the list must be closed in between. The vector helpers at the end serve
// orthgs. Unusable input goes through fail, which ends the run.
constexpr int nsd = 80;     // species room of the pair systems
constexpr int nseg = 100;   // polygon points of gcurve
// The value is that of the single-precision constant, slightly above the double 1e20.
const double big = static_cast<double>(1e20f);

// A line of a refusal of the stage: on standard error, and in the listing,
// which the abnormal-end banner closes (its cause stood on standard error
// alone).
void say(std::initializer_list<fio::OutArg> items) {
  fio::write(0, "*", items);
  fio::write(iun6, "*", items);
}

[[noreturn]] void fail(std::initializer_list<fio::OutArg> items) {
  say(items);
  abnormal_end();
}

}  // namespace

// A corner is sought by setting two species to zero and solving the ne element balances for the
// rest; n = 6 gives 15 pairs to try. Solutions with a clearly negative component or equal to an
// earlier corner are dropped.
void vert(const double* ev, int ldev, const double* b, int ne, int n, int ns, int& nv, double* xv, int nvm) {
  static_assert(diviva::kTrajectoryElements == 4, "the message names the elements vert is coded for");
  if (ne != diviva::kTrajectoryElements) fail({"vert: coded for ne=4, not ne=", ne});
  if (ns > nsd) fail({"vert: increase nsd to ns=", ns});
  // The pair system is square only for N = NE + 2 species.
  if (n != ne + 2 || n > ns) fail({"vert: number of species must be ne+2, n=", n});

  std::array<double, nsd * nsd> a{};
  std::array<double, nsd> phi{};
  std::array<int, nsd> ipvt{};
  const Array2<double> A(a.data(), n, n);  // the pair system, ld N
  const Array1<double> PHI(phi.data(), n);
  const Array2<const double> EV(ev, ldev, n);
  const Array1<const double> B(b, ne);
  const Array2<double> XV(xv, ns, nvm);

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
        // The matrix is refilled for each pair because dgefa overwrites it with its factors, as
        // dgesl overwrites the right-hand side in PHI with the solution.
        for (int e = 1; e <= ne; ++e) A(e, j) = EV(e, j);
        A(ne + 1, j) = (j == i1) ? 1.0 : 0.0;
        A(ne + 2, j) = (j == i2) ? 1.0 : 0.0;
      }
      for (int e = 1; e <= ne; ++e) PHI(e) = B(e);
      PHI(ne + 1) = 0.0;
      PHI(ne + 2) = 0.0;
      int info = 0;
      diviva::dgefa(a.data(), n, n, ipvt.data(), info);
      // A nonzero info means a zero pivot: the pair does not fix a unique composition, and dgesl
      // would divide by zero.
      if (info != 0) continue;
      diviva::dgesl(a.data(), n, n, ipvt.data(), phi.data(), 0);
      std::span<const double> ph(phi.data(), static_cast<std::size_t>(n));
      zerr = std::max({zerr, std::abs(PHI(i1)), std::abs(PHI(i2))});

      double pmin = big;
      for (int i = 1; i <= n; ++i) pmin = std::min(pmin, PHI(i));
      // The margin lets round-off pass: a component of -3e-10 is accepted as it is, one of -2e-6
      // rejects the point.
      if (pmin < -1e-8) {
        // cneg starts at 0, so a plain maximum with negative values would stay 0; anyneg makes the
        // first rejected value replace it.
        cneg = anyneg ? std::max(cneg, pmin) : pmin;
        anyneg = true;
        fio::write(iun8, "(1x,'vertex from',2i3,' has a negative value ',/,' b =',6(1pe9.2,1x))", {i1, i2, ph});
        continue;
      }
      cmin = std::min(cmin, pmin);

      // The separation is the sum of absolute differences to the nearest stored corner. With no
      // corner stored it stays at big, so the first one is accepted. Different pairs give the same
      // corner when more than two species vanish there.
      double dist = big;
      for (int v = 1; v <= nv; ++v) {
        double d = 0.0;
        for (int i = 1; i <= n; ++i) d += std::abs(PHI(i) - XV(i, v));
        dist = std::min(dist, d);
      }
      if (dist < 1e-8) {
        dcoin = std::max(dcoin, dist);
        fio::write(iun9, "(1x,'vert coincident vertex',2i4,6(1pe13.3))", {i1, i2, dist, pmin, ph});
        continue;
      }
      ddist = std::min(ddist, dist);
      ++nv;
      // The count is tested before the column is written, so XV is not overrun.
      if (nv > nvm) fail({"vert: increase nvd to at least nv=", nv});
      for (int i = 1; i <= ns; ++i) XV(i, nv) = i <= n ? PHI(i) : 0.0;
    }
  }

  fio::write(iun6, "*", {" diagnostic output from vert"});
  fio::write(iun6, "*", {" number of vertices=", nv});
  fio::write(iun6, "*", {" smallest coordinate deemed positive=", cmin});
  fio::write(iun6, "*", {" largest coordinate deemed negative=", cneg});
  fio::write(iun6, "*", {" largest error in specified zero=", zerr});
  fio::write(iun6, "*", {" largest separation deemed coincident=", dcoin});
  fio::write(iun6, "*", {" smallest separation deemed distinct=", ddist});
}

// Sets lt to 1 when point 2 should replace point 1 as seen from point 0. The cross product a is
// negative if point 2 lies clockwise of point 1: from (0,0), with (1,0) and (0,-1), a = -1 and lt
// = 1. For nearly collinear points the farther one wins, which skips points in the middle of an
// edge.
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

// Wraps the polygon corner by corner: from the current pivot it keeps the most clockwise
// candidate, so the remaining points lie to the left and the corners come out counterclockwise. ih
// needs room for n indices.
void hull(const double* x, const double* y, int n, int& nh, int* ih) {
  const Array1<const double> X(x, n), Y(y, n);
  const Array1<int> IH(ih, std::max(n, 0));
  if (n <= 2) {
    fio::write(0, "*", {"hull called with n=", n});
    nh = n;
    for (int i = 1; i <= n; ++i) IH(i) = i;
    return;
  }
  double xmin = X(1), xmax = X(1), ymin = Y(1), ymax = Y(1);
  for (int i = 2; i <= n; ++i) {
    xmin = std::min(xmin, X(i));
    xmax = std::max(xmax, X(i));
    ymin = std::min(ymin, Y(i));
    ymax = std::max(ymax, Y(i));
  }
  // The tolerances scale with the extent of the points: a 2 by 3 box gives 2e-5, 3e-5 and an area
  // of 6e-10. Points without extent in x or y make the area zero and are refused.
  const double xsmall = 1e-5 * (xmax - xmin);
  const double ysmall = 1e-5 * (ymax - ymin);
  const double asmall = xsmall * ysmall;
  if (asmall == 0.0) fail({"hull: asmall=0. stopped"});

  double xl = big, yl = big;
  int best = 0;
  for (int i = 1; i <= n; ++i) {
    bool take;
    // The start is the leftmost point, with ties within xsmall going to the lower one; such a
    // point is a corner of the polygon.
    if (std::abs(X(i) - xl) < xsmall)
      take = Y(i) < yl;
    else
      take = X(i) < xl;
    if (take) {
      best = i;
      xl = X(i);
      yl = Y(i);
    }
  }
  nh = 1;
  IH(1) = best;
  int pivot = best;
  for (;;) {
    // The first candidate must differ from the pivot beyond the tolerance, since a ray of no
    // length gives area 0 for whatever point it is tested against.
    int cand = 0;
    for (int i = 1; i <= n; ++i) {
      if (std::abs(X(i) - X(pivot)) > xsmall || std::abs(Y(i) - Y(pivot)) > ysmall) {
        cand = i;
        break;
      }
    }
    if (cand == 0) fail({"hull: failed to find starting guess; stopped"});
    for (int it = 1; it <= n; ++it) {
      int lt = 0;
      // The pivot and the candidate themselves pass through harmlessly: both give area 0 and a
      // distance no greater than the candidate's, so lt is 0.
      xangle(X(pivot), Y(pivot), X(cand), Y(cand), X(it), Y(it), asmall, lt);
      if (lt == 1) cand = it;
    }
    // Back at the start, the walk ends without storing the first index again; a square gives nh =
    // 4.
    if (std::abs(X(cand) - X(IH(1))) < xsmall && std::abs(Y(cand) - Y(IH(1))) < ysmall) return;
    // A polygon cannot have more corners than points; more means the walk
    // does not close (round-off on nearly collinear points).
    if (nh >= n) fail({"hull: polygon does not close after n=", n, " points; stopped"});
    ++nh;
    IH(nh) = cand;
    pivot = cand;
  }
}

// Rotates ih in place so that the polygon point matching pm comes first, keeping the cyclic order.
// The last two columns of xv are overwritten, which is why nvm must be at least nv + 2.
void mixpt(const double* pm, double* xv, int ns, int nv, int* ih, int nvm) {
  if (nvm < nv + 2) fail({"mixpt: increase nhd to at least", nv + 2});
  if (nv < 1) fail({"mixpt: no vertex given, nv=", nv});
  const Array2<double> XV(xv, ns, nvm);
  const Array1<const double> PM(pm, ns);
  const Array1<int> IH(ih, nv);
  // The last two columns of XV are scratch: largest and smallest components.
  const Array1<double> vmax = XV.col(nvm - 1), vmin = XV.col(nvm);
  for (int i = 1; i <= ns; ++i) {
    vmax(i) = -big;
    vmin(i) = big;
  }
  double dmin = 0.0;
  int near = 0;
  for (int ip = 1; ip <= nv; ++ip) {
    const Array1<double> col = XV.col(IH(ip));
    double dist = 0.0;
    for (int i = 1; i <= ns; ++i) {
      dist += std::abs(PM(i) - col(i));
      vmax(i) = std::max(vmax(i), col(i));
      vmin(i) = std::min(vmin(i), col(i));
    }
    // The test near == 0 accepts the first point whatever its distance, as dmin starts at 0.
    if (near == 0 || dist < dmin) {
      dmin = dist;
      near = ip;
    }
  }
  double xref = 0.0;
  // A single vertex has no spread between largest and smallest components, so the reference size
  // comes from the vector lengths instead. Otherwise it is the summed spread: 2.0 allows a
  // mismatch of 2e-5.
  if (nv == 1) {
    double s = 0.0;
    for (int i = 1; i <= ns; ++i) s += XV(i, 1) * XV(i, 1) + PM(i) * PM(i);
    xref = 0.01 * std::sqrt(s);
  } else {
    for (int i = 1; i <= ns; ++i) xref += vmax(i) - vmin(i);
  }
  if (dmin > 1e-5 * xref) {
    say({"mixpt: coincident point not found"});
    fail({"dismin=", dmin, "thresh=", 1e-5, "xref=", xref});
  }
  // Rotate: position `near` becomes the first.
  const std::vector<int> old(ih, ih + nv);
  // With nv = 5 and near = 3, positions 3, 4, 5, 1, 2 move to 1, 2, 3, 4, 5. Adding nv is needed
  // because % keeps the sign: for ip = 1, -2 becomes 3 and the target is 4. The copy old keeps
  // entries from being overwritten before they are read.
  for (int ip = 1; ip <= nv; ++ip) IH((((ip - near) % nv) + nv) % nv + 1) = old[static_cast<std::size_t>(ip - 1)];
}

// Measures the arc length up to each polygon point, then places nt2 points at equal arc steps by
// linear interpolation. The first and last output points coincide.
void gcurve(const double* xv, int ldxv, int n, int nv, const int* ih, int nt2, double* phig, int ldp) {
  if (nv < 1 || ih[0] != ih[nv - 1]) fail({"gcurve: pointer does not give closed curve"});
  if (nv > nseg) fail({"gcurve: increase nseg to at least", nv});
  if (nt2 < 2) fail({"gcurve: at least two boundary points needed, nt2=", nt2});
  const Array1<const int> IH(ih, nv);
  // XV holds at least the columns the polygon visits.
  int ncol = 1;
  for (int j = 1; j <= nv; ++j) ncol = std::max(ncol, IH(j));
  const Array2<const double> XV(xv, ldxv, ncol);
  auto vx = [&](int j, int i) { return XV(i, IH(j)); };  // component i of polygon point j
  const Array2<double> ph(phig, ldp, nt2);

  std::array<double, nseg> arc_store{};
  const Array1<double> arc(arc_store.data(), nseg);
  arc(1) = 0.0;
  bool degenerate = false;
  for (int j = 2; j <= nv; ++j) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += (vx(j, i) - vx(j - 1, i)) * (vx(j, i) - vx(j - 1, i));
    const double seg = std::sqrt(s);
    // A zero length would become a divisor in the interpolation. A closed list of two entries
    // names the same point twice and so lands here; the output is then that point repeated.
    if (seg == 0.0) {
      say({"gcurve: zero-length segment"});
      if (nv > 2) abnormal_end();
      fio::write(0, "*", {" only two points given --> degenerate case "});
      degenerate = true;
      break;
    }
    arc(j) = arc(j - 1) + seg;
  }
  if (degenerate) {
    for (int m = 1; m <= nt2; ++m)
      for (int i = 1; i <= n; ++i) ph(i, m) = vx(1, i);
  } else {
    // nt2 points including both ends leave nt2 - 1 steps: a perimeter of 4 with nt2 = 5 gives ds =
    // 1.
    const double ds = arc(nv) / static_cast<double>(static_cast<float>(nt2 - 1));
    double s = 0.0;
    int j = 2;
    for (int m = 2; m <= nt2 - 1; ++m) {
      s += ds;
      // s grows with m, so j moves forward from where it stood and the polygon is passed once.
      while (arc(j) < s) {
        ++j;
        if (j > nv) fail({"gcurve: run over end"});
      }
      const double len = arc(j) - arc(j - 1);
      // f is the weight of the segment's start: between arcs 1 and 3, s = 1.5 gives f = 0.75.
      const double f = (arc(j) - s) / len;
      for (int i = 1; i <= n; ++i) ph(i, m) = f * vx(j - 1, i) + (1.0 - f) * vx(j, i);
    }
    // Both ends are copied from the first polygon point rather than interpolated, so round-off
    // cannot leave the curve open.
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

// Removes from a its component along b. b must have unit length, because the projection is not
// divided by b times b.
void ortho2(double* a, const double* b, int n) {
  if (n < 1) fail({"ortho2 called with n < 1.  n=", n});
  double d = 0.0;
  for (int i = 0; i < n; ++i) d += a[i] * b[i];
  for (int i = 0; i < n; ++i) a[i] -= d * b[i];
}

// Orthonormalizes the columns in place from the last to the first. The last column keeps its
// direction and earlier ones are adjusted to it, so the order of the columns matters. Each column
// is normalized before it is projected out of those in front, as ortho2 needs. A column that these
// projections reduce to exactly zero ends the run in unitv.
void orthgs(double* v, int nd, int nv) {
  if (nd < 1) fail({"ortho called with nd .lt. 1.  nd=", nd});
  if (nv < 1) fail({"ortho called with nv .lt. 1.  nv=", nv});
  if (nv > nd) fail({"ortho called with nv .gt. nd. nv,nd=", nv, nd});
  const Array2<double> V(v, nd, nv);
  auto col = [&](int j) { return V.at(1, j); };
  for (int iv = nv; iv >= 2; --iv) {
    unitv(col(iv), nd);
    for (int i = 1; i < iv; ++i) ortho2(col(i), col(iv), nd);
  }
  unitv(col(1), nd);
}

}  // namespace qelsim
