// Tables of the manifold triangulation: orientation and neighbourhood
// queries, plane geometry of a front node's gap, the identification of two
// front nodes, and the writer of the result files pitdat and pittec.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "diviva/continuation/continuation.h"
#include "diviva/continuation/detail.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

// Answers questions about a triangulated surface, merges two of its front nodes and writes it to
// files. Tables are 1-based: a row of nodtab lists up to six triangles in columns 1 to 6, a status
// in column 7 and the triangle count in column 8, while a row of simtab holds three corner nodes.
// agap walks the triangles around a node and measures the open angle between the two outer edges.
// nodequ takes such a pair of edges and closes them into one, relying on triangle lists kept in
// fan order. ddist2 and angle supply the lengths and polar angles.
constexpr int kSucc[3] = {2, 3, 1};
// Both tables step cyclically through corners 1 to 3, with corner c at index c - 1.
constexpr int kPred[3] = {3, 1, 2};

// Gives the corner number of node k in triangle s, or 0 when k is not one of its corners; callers
// must test for 0 before indexing kSucc or kPred.
int position(const Array2<const int>& sim, int s, int k) {
  for (int c = 1; c <= 3; ++c)
    if (sim(s, c) == k) return c;
  return 0;
}

}  // namespace

// Sets nop to 1 when k2 follows k1 in the cyclic corner order of triangle s, otherwise to 2. For
// corners (7, 4, 9), the pair 9, 7 gives 1 because corner 1 follows corner 3. On error 32 nop
// keeps its old value.
void siort(int maxsim, const int* simtab, int s, int k1, int k2, int& nop, int& ierr) {
  if (s < 1 || s > maxsim) {
    ierr = 32;
    return;
  }
  Array2<const int> sim(simtab, maxsim, 3);
  const int p1 = position(sim, s, k1), p2 = position(sim, s, k2);
  if (p1 == 0 || p2 == 0) {
    ierr = 32;
    return;
  }
  ierr = 0;
  nop = kSucc[p1 - 1] == p2 ? 1 : 2;
}

// Sets onear to 1 if a node sharing a triangle with np has status 2 in column 7; np itself is
// skipped, as are corner numbers outside the node table.
void neighb(int maxnod, const int* nodtab, int maxsim, const int* simtab, int np, int& onear) {
  Array2<const int> nod(nodtab, maxnod, 8);
  Array2<const int> sim(simtab, maxsim, 3);
  onear = 0;
  for (int i = 1; i <= nod(np, 8); ++i) {
    const int s = nod(np, i);
    for (int c = 1; c <= 3; ++c) {
      const int v = sim(s, c);
      if (v != np && v >= 1 && v <= maxnod && nod(v, 7) == 2) onear = 1;
    }
  }
}

// Finds the rounding unit by adding halved increments to 1 until one is no longer recovered
// exactly. With IEEE doubles the sum reaches 2 - 2^-52; adding 2^-53 rounds to 2, and the last
// good increment 2^-52 is kept. The result is cached after the first call.
double deps() {
  static double eps = 0;
  if (eps != 0) return eps;
  volatile double m = 1, d = 1, e = 0;
  bool stopped = false;
  for (int k = 0; k < 100; ++k) {
    volatile double dn = d / 2;
    volatile double mn = m + dn;
    volatile double back = mn - dn;
    if (mn == m || back != m) {
      e = d;
      stopped = true;
      break;
    }
    if (mn == 2) {
      e = dn;
      stopped = true;
      break;
    }
    m = mn;
    d = dn;
  }
  if (!stopped) e = d;
  // Enlarges e until subtracting it from 1 + e and adding it to 1 - e agree.
  for (;;) {
    volatile double p1 = 1 + e, m1 = 1 - e;
    volatile double r1 = p1 - e, r2 = m1 + e;
    if (r1 == r2) break;
    e = 2 * e;
  }
  eps = e;
  return eps;
}

// Euclidean length of x for job 1, or of x - y for job 2, accumulated so that squares of very
// small or large components do not underflow or overflow. Phase 0 has met no nonzero component,
// phase 1 only small ones, phase 2 sums plain squares and phase 3 scales by the largest component.
// y is not read for job 1, so a null pointer is fine there.
double ddist2(int n, const double* x, int incx, const double* y, int incy, int job) {
  if (n < 1 || incx == 0 || (job == 2 && incy == 0)) return 0;
  const double cutlo = 8.232e-11;
  double hitest = 1.304e19 / n;
  if (hitest < cutlo) hitest = cutlo;
  // A negative increment runs through the vector from its far end: n = 3 and inc = -1 start at
  // v[2].
  auto elem = [n](const double* v, int inc, int j) { return inc > 0 ? v[(j - 1) * inc] : v[(j - n) * inc]; };
  int phase = 0;
  double sum = 0, xmax = 0;
  // Keeps the sum relative to xmax squared. After a 3 (sum 1, xmax 3), a 4 gives 1 + 9/16 = 1.5625
  // with xmax 4, and the length is 1.25 * 4 = 5.
  auto scaled = [&](double a) {
    if (a <= xmax) {
      sum += (a / xmax) * (a / xmax);
    } else {
      sum = 1 + sum * (xmax / a) * (xmax / a);
      xmax = a;
    }
  };
  for (int j = 1; j <= n; ++j) {
    double t = elem(x, incx, j);
    if (job == 2) {
      const double xj = t, yj = elem(y, incy, j);
      if ((xj < 0 && yj > 0) || (xj > 0 && yj < 0)) {
        t = xj - yj;
      } else {
        double p = xj, q = yj;
        if (std::fabs(yj) > std::fabs(xj)) {
          p = yj;
          q = xj;
        }
        if (p == 0) continue;
        // For equal signs the difference is formed from the ratio of the smaller to the larger
        // value: 3 and 5 give (1 - 0.6) * 5 = 2. The sign may be reversed, which is harmless since
        // only the magnitude is used.
        t = (1 - q / p) * p;
      }
    }
    if (t == 0) continue;
    const double a = std::fabs(t);
    if (a > cutlo) {
      if (phase == 0) phase = 2;
      if (phase == 1) {
        phase = 2;
        // Turns the scaled sum of the small components back into a plain sum of squares before
        // phase 2 adds to it.
        sum = xmax * xmax * sum;
      }
      if (phase == 2) {
        if (a <= hitest) {
          sum += a * a;
        } else {
          phase = 3;
          // Rescales the plain sum to the new large component; the two separate divisions avoid
          // forming a * a.
          sum = sum / a / a;
          xmax = a;
          scaled(a);
        }
      } else {
        scaled(a);
      }
    } else {
      if (phase == 0) {
        phase = 1;
        xmax = a;
        sum += 1;
      } else if (phase == 2) {
        sum += a * a;
      } else {
        scaled(a);
      }
    }
  }
  // xmax can be left over from phase 1 when the sum is already plain, so the phase must be tested
  // as well.
  if (xmax != 0 && phase != 2) return std::sqrt(sum) * xmax;
  return std::sqrt(sum);
}

// Converts (a, b) to polar form with alpha measured counterclockwise from 0 to 2 pi; the zero
// vector gives r = 0 and alpha = 0. The larger component is the reference axis, so the arctangent
// argument stays at most 1. For (-1, 2), beta is -0.464 and alpha is pi/2 + 0.464 = 2.034.
void angle(double a, double b, double& r, double& alpha) {
  static const double pi2 = 2 * std::atan(1.0), pi = 4 * std::atan(1.0), pi32 = 6 * std::atan(1.0),
                      twopi = 8 * std::atan(1.0);
  const double s = std::fabs(a) + std::fabs(b);
  if (s == 0) {
    r = 0;
    alpha = 0;
    return;
  }
  if (std::fabs(a) >= std::fabs(b)) {
    const double beta = b == 0 ? 0.0 : std::atan2(std::fabs(b), std::fabs(a));
    if (a >= 0 && b >= 0)
      alpha = beta;
    else if (a >= 0)
      alpha = twopi - beta;
    else if (b >= 0)
      alpha = pi - beta;
    else
      alpha = pi + beta;
  } else {
    double beta = a == 0 ? 0.0 : std::atan2(std::fabs(a), std::fabs(b));
    if (a < 0) beta = -beta;
    alpha = b >= 0 ? pi2 - beta : pi32 + beta;
  }
  const double ua = std::fabs(a) / s, ub = std::fabs(b) / s;
  r = s * std::sqrt(ua * ua + ub * ub);
}

// Allows at most 5 triangles around np; a node with 6 ends in error 31.
void agap(const Triangulation& tri, int np, const double* tbasis, double* avdir, int& nsibeg, int& nedbeg,
          int& nsiend, int& nedend, double& gap, double& angend, int& kor, int lutlog, int& ierr) {
  continuation_detail::agap_fan(tri, np, tbasis, avdir, nsibeg, nedbeg, nsiend, nedend, gap, angend, kor, lutlog, 5,
                                ierr);
}

// Walks the m triangles of np in list order, collecting the unit vectors of their m + 1 edges. The
// normalised sum avdir points into the covered side, which later tells covered angle from gap.
// Neighbouring entries in the triangle list must share an edge.
void continuation_detail::agap_fan(const Triangulation& tri, int np, const double* tbasis, double* avdir,
                                   int& nsibeg, int& nedbeg, int& nsiend, int& nedend, double& gap, double& angend,
                                   int& kor, int lutlog, int maxfan, int& ierr) {
  const int nvar = tri.nvar;
  static const double twopi = 8 * std::atan(1.0);
  Array2<const int> nod(tri.nodtab, tri.maxnod, 8);
  Array2<const int> sim(tri.simtab, tri.maxsim, 3);
  Array2<const double> xn(tri.xnod, tri.maxnod, nvar);
  Array2<const double> tb(tbasis, nvar, 2);
  auto fail = [&](int code) {
    ierr = code;
    if (code == 31)
      fortio::write(lutlog, "(' AGAP-ERROR= ',I5,' Node with illegal',' number of simplices')", {code});
    else if (code == 25)
      fortio::write(lutlog, "(' AGAP-ERROR= ',I5,' Average direction zero')", {code});
    else
      fortio::write(lutlog, "(' AGAP-ERROR= ',I5,' Angle of one of the edges zero')", {code});
  };
  const int m = nod(np, 8);
  if (m < 1 || m > maxfan) {
    fail(31);
    return;
  }
  std::vector<double> diff(static_cast<std::size_t>(nvar));
  // Adds the unit vector from np to node v to the average direction.
  auto add_unit = [&](int v) {
    for (int k = 1; k <= nvar; ++k) diff[k - 1] = xn(v, k) - xn(np, k);
    const double len = ddist2(nvar, diff.data(), 1, nullptr, 0, 1);
    if (len == 0) return false;
    for (int k = 0; k < nvar; ++k) avdir[k] += diff[k] / len;
    return true;
  };
  std::fill(avdir, avdir + nvar, 0.0);
  int outer1 = 0, outer2 = 0, last = 0, walk = 1;
  for (int i = 1; i <= m; ++i) {
    const int s = nod(np, i);
    const int k0 = position(sim, s, np);
    if (k0 == 0) {
      fail(31);
      return;
    }
    const int k1 = kSucc[k0 - 1], k2 = kPred[k0 - 1];
    int next = 0;
    if (i == 1) {
      outer1 = sim(s, k1);
      if (!add_unit(outer1)) {
        fail(27);
        return;
      }
      next = sim(s, k2);
      walk = 1;
    } else if (i == 2) {
      next = sim(s, k2);
      // The second triangle shows which way the list runs. If it shares outer1 instead of outer2,
      // the walk goes the other way round: for (np, a, b) then (np, c, a), the outer edge becomes
      // b and the next node c.
      if (next == outer1) {
        std::swap(outer1, outer2);
        next = sim(s, k1);
        walk = 2;
      }
    } else {
      next = walk == 1 ? sim(s, k2) : sim(s, k1);
    }
    if (!add_unit(next)) {
      fail(27);
      return;
    }
    if (i == 1) outer2 = next;
    last = next;
  }
  const double dlen = ddist2(nvar, avdir, 1, nullptr, 0, 1);
  // Edges that cancel each other, such as two opposite ones, leave no direction to tell the
  // covered side by.
  if (dlen == 0) {
    fail(25);
    return;
  }
  for (int k = 0; k < nvar; ++k) avdir[k] /= dlen;
  nedbeg = outer1;
  nsibeg = nod(np, 1);
  nedend = m == 1 ? outer2 : last;
  nsiend = nod(np, m);
  std::vector<double> av(static_cast<std::size_t>(nvar)), cv(static_cast<std::size_t>(nvar));
  auto unit = [&](int v, std::vector<double>& u) {
    for (int k = 1; k <= nvar; ++k) u[k - 1] = xn(v, k) - xn(np, k);
    const double len = ddist2(nvar, u.data(), 1, nullptr, 0, 1);
    if (len == 0) return false;
    for (double& e : u) e /= len;
    return true;
  };
  if (!unit(nedend, av) || !unit(nedbeg, cv)) {
    fail(27);
    return;
  }
  auto proj = [&](const double* v, double& p1, double& p2) {
    p1 = p2 = 0;
    for (int k = 1; k <= nvar; ++k) {
      p1 += v[k - 1] * tb(k, 1);
      p2 += v[k - 1] * tb(k, 2);
    }
  };
  double upa1, upa2, upb1, upb2, upc1, upc2;
  proj(av.data(), upa1, upa2);
  proj(avdir, upb1, upb2);
  proj(cv.data(), upc1, upc2);
  double r = 0;
  angle(upa1, upa2, r, angend);
  if (r == 0) {
    fail(27);
    return;
  }
  const double cs = upa1 / r, sn = upa2 / r;
  // Rotates the tangent-plane coordinates so that the end edge lies at angle 0; ang2 and ang3 are
  // then counterclockwise angles from it to the average direction and to the beginning edge.
  const double rb1 = cs * upb1 + sn * upb2, rb2 = cs * upb2 - sn * upb1;
  const double rc1 = cs * upc1 + sn * upc2, rc2 = cs * upc2 - sn * upc1;
  double r2 = 0, r3 = 0, ang2 = 0, ang3 = 0;
  angle(rb1, rb2, r2, ang2);
  angle(rc1, rc2, r3, ang3);
  if (r2 == 0 || r3 == 0) {
    fail(27);
    return;
  }
  // If the average direction lies between the end edge and the beginning edge, that sector is
  // covered and the gap is the rest. With ang3 at 90 degrees, ang2 = 45 gives a gap of 270, while
  // ang2 = 225 gives 90.
  if (ang3 > ang2) {
    gap = twopi - ang3;
    kor = 1;
  } else {
    gap = ang3;
    kor = 2;
  }
  ierr = 0;
}

// Merges nedbeg and nedend into the smaller number nx, placed at xnew, and deletes the larger
// number ny. All checks come before the first table change, so an error leaves the triangulation
// as it was. Since nodes above ny move down by one, node numbers the caller holds above ny, np
// included, must be lowered too; kept is below ny and stays valid.
void nodequ(const Triangulation& tri, const double* xnew, int& nodpt, int nsibeg, int nsiend, int np, int nedbeg,
            int nedend, int& kept, int lutlog, int& ierr) {
  const int nvar = tri.nvar, maxnod = tri.maxnod, maxsim = tri.maxsim;
  Array2<int> nod(tri.nodtab, maxnod, 8);
  Array2<int> sim(tri.simtab, maxsim, 3);
  Array2<double> xn(tri.xnod, maxnod, nvar);
  auto fail = [&](int code) {
    ierr = code;
    switch (code) {
      case 34: fortio::write(lutlog, "(' NODEQN-ERROR= ',I5,' Illegal input')", {code}); break;
      case 35:
        fortio::write(lutlog, "(' NODEQN-ERROR= ',I5,' Identification of',' interior nodes not allowed')", {code});
        break;
      case 36:
        fortio::write(lutlog, "(' NODEQN-ERROR= ',I5,' Identified node',' has too many simplices')", {code});
        break;
      case 32: fortio::write(lutlog, "(' NODEQN-SIORT-ERROR= ',I5,' Adjacency error')", {code}); break;
      default: fortio::write(lutlog, "(' NODEQN-ERROR= ',I5,' Orientation conflict')", {code}); break;
    }
  };
  auto in_nodes = [&](int k) { return k >= 1 && k <= nodpt && k <= maxnod; };
  if (nedbeg == np || nedend == np || nedbeg == nedend || !in_nodes(nedbeg) || !in_nodes(nedend) || !in_nodes(np) ||
      nsibeg < 1 || nsibeg > maxsim || nsiend < 1 || nsiend > maxsim) {
    fail(34);
    return;
  }
  if (nod(nedbeg, 7) == 0 || nod(nedend, 7) == 0) {
    fail(35);
    return;
  }
  const int nx = std::min(nedbeg, nedend), ny = std::max(nedbeg, nedend);
  const int xsimp = nx == nedbeg ? nsibeg : nsiend;
  const int ysimp = ny == nedbeg ? nsibeg : nsiend;
  const int sx = nod(nx, 8), sy = nod(ny, 8);
  // A node row has room for six triangles, and this also bounds the copy in fy.
  if (sx + sy > 6) {
    fail(36);
    return;
  }
  int nopx = 0, nopy = 0, e1 = 0, e2 = 0;
  siort(maxsim, tri.simtab, xsimp, np, nx, nopx, e1);
  siort(maxsim, tri.simtab, ysimp, np, ny, nopy, e2);
  if (e1 != 0 || e2 != 0) {
    fail(32);
    return;
  }
  // The two edges can only be glued if their triangles run along them in opposite directions as
  // seen from np.
  if (nopx == nopy) {
    fail(33);
    return;
  }
  // The triangle at the gap must be first or last in its node's list, otherwise the two lists
  // could not be joined at that edge.
  int kx = 0, ky = 0;
  if (sx >= 1 && nod(nx, 1) == xsimp)
    kx = 1;
  else if (sx >= 1 && nod(nx, sx) == xsimp)
    kx = sx;
  if (sy >= 1 && nod(ny, 1) == ysimp)
    ky = 1;
  else if (sy >= 1 && nod(ny, sy) == ysimp)
    ky = sy;
  if (kx == 0 || ky == 0) {
    fail(34);
    return;
  }
  // Join the fans into the fan of nx.
  int fy[6];
  for (int i = 0; i < sy; ++i) fy[i] = nod(ny, i + 1);
  // Joins the lists so that xsimp and ysimp become neighbours. For lists {4, 9} and {7, 12} with
  // xsimp = 9, ysimp = 7 gives 4, 9, 7, 12 and ysimp = 12 gives 4, 9, 12, 7.
  if (kx == sx) {
    for (int i = 0; i < sy; ++i) nod(nx, sx + 1 + i) = ky == 1 ? fy[i] : fy[sy - 1 - i];
  } else {
    // Shifting from the top down keeps entries from being overwritten before they are moved.
    for (int i = sx; i >= 1; --i) nod(nx, i + sy) = nod(nx, i);
    for (int i = 0; i < sy; ++i) nod(nx, 1 + i) = ky == 1 ? fy[sy - 1 - i] : fy[i];
  }
  nod(nx, 8) = sx + sy;
  auto replace = [&](int s, int from, int to) {
    for (int c = 1; c <= 3; ++c)
      if (sim(s, c) == from) sim(s, c) = to;
  };
  for (int i = 1; i <= nod(np, 8); ++i) replace(nod(np, i), ny, nx);
  // The joined list already contains the former triangles of ny, so this removes ny from their
  // corners.
  for (int i = 1; i <= nod(nx, 8); ++i) replace(nod(nx, i), ny, nx);
  for (int k = 1; k <= nvar; ++k) xn(nx, k) = xnew[k - 1];
  // Closes the hole by moving each later node down one place. Ascending order is required: number
  // k - 1 is free by then, so renaming k cannot mix two nodes.
  for (int k = ny + 1; k <= nodpt; ++k) {
    for (int i = 1; i <= nod(k, 8); ++i) replace(nod(k, i), k, k - 1);
    for (int c = 1; c <= 8; ++c) nod(k - 1, c) = nod(k, c);
    for (int c = 1; c <= nvar; ++c) xn(k - 1, c) = xn(k, c);
  }
  nodpt -= 1;
  kept = nx;
  ierr = 0;
}

// Passes its arguments unchanged to nodequ.
void xodequ(const Triangulation& tri, const double* xnew, int& nodpt, int nsibeg, int nsiend, int np, int nedbeg,
            int nedend, int& kept, int lutlog, int& ierr) {
  nodequ(tri, xnew, nodpt, nsibeg, nsiend, np, nedbeg, nedend, kept, lutlog, ierr);
}

// Writes the node and triangle tables twice, to pitdat on unit lutdat and to pittec on a fixed
// unit. The first file keeps the full node rows with list, status and count; the second holds only
// coordinates and corners.
void datout(int nvar, int maxnod, const int* nodtab, int maxsim, const int* simtab, const double* xnod, int nodpt,
            int nsim, int lutdat) {
  Array2<const int> nod(nodtab, maxnod, 8);
  Array2<const int> sim(simtab, maxsim, 3);
  Array2<const double> xn(xnod, maxnod, nvar);
  constexpr int kTec = 43;
  fortio::open(lutdat, "pitdat", fortio::OpenStatus::unknown);
  fortio::write(lutdat, "(2I10)", {nodpt, nsim});
  // pitdat first, then pittec, so that a data unit of 43 cannot clash with
  // the Tecplot unit.
  std::vector<double> row(static_cast<std::size_t>(nvar));
  for (int i = 1; i <= nodpt; ++i) {
    for (int k = 1; k <= nvar; ++k) row[k - 1] = xn(i, k);
    // The inner format group repeats on a new line when a node has more than three coordinates.
    fortio::write(lutdat, "(I7,(3G24.16))", {i, row});
  }
  for (int i = 1; i <= nodpt; ++i) {
    int r[8];
    for (int c = 1; c <= 8; ++c) r[c - 1] = nod(i, c);
    fortio::write(lutdat, "(9I7)", {i, std::span<const int>(r, 8)});
  }
  for (int i = 1; i <= nsim; ++i) fortio::write(lutdat, "(4I7)", {i, sim(i, 1), sim(i, 2), sim(i, 3)});
  fortio::close(lutdat);
  fortio::open(kTec, "pittec", fortio::OpenStatus::unknown);
  fortio::write(kTec, "(A)", {"TITLE= \"Intrinsic Low-Dimensional Manifold\""});
  {
    // Each name is three items, quote, text and quote, to match A1,A8,A1; the colon in the format
    // ends the output before a trailing comma. The extra first name stands for the node number.
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(3 * (nvar + 1)));
    for (int i = 0; i <= nvar; ++i) {
      items.emplace_back("\"");
      items.emplace_back(i == 0 ? "Node    " : "Variable");
      items.emplace_back("\"");
    }
    fortio::write(kTec, "('VARIABLES =',/,7(A1,A8,A1,:,','))", {items});
  }
  fortio::write(kTec, "('ZONE N=',I4,', E=',I4,', ET= TRIANGLE, F=FEPOINT')", {nodpt, nsim});
  for (int i = 1; i <= nodpt; ++i) {
    for (int k = 1; k <= nvar; ++k) row[k - 1] = xn(i, k);
    // The node number is converted to a real because it shares the G descriptor with the
    // coordinates.
    fortio::write(kTec, "((3G24.16))", {static_cast<float>(i), row});
  }
  for (int i = 1; i <= nsim; ++i) fortio::write(kTec, "(4I7)", {sim(i, 1), sim(i, 2), sim(i, 3)});
  fortio::close(kTec);
}

}  // namespace diviva
