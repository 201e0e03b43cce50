// Bookkeeping of the cell lattice of an ILDM table: the unit cell, corner
// neighbours, creation of neighbour cells and of a cell's vertex list, and
// the deletion of cells and vertices.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/util/array.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;
using diviva::Array3;

// Keeps the cells and vertices of a lattice in column arrays with numbers from 1, a cell being an
// integer origin plus a list of its corner vertices. uniset builds the table of corner offsets, in
// which corner i holds the binary digits of i-1 with axis 1 as the lowest bit; ifnver and crecel
// take such a table as iunit. Growth goes through neicel, which appends neighbour origins, and
// crecel, which turns an origin into a vertex list and shares vertices that already exist. delcel
// fills each gap with the last column, while delpoi moves later columns down and so keeps their
// order.
void uniset(int ndim, int n2dim, int* iunit, int* ipair) {
  Array2<int> u(iunit, ndim, n2dim);
  const int npair = n2dim / 2;
  Array3<int> pr(ipair, ndim, 2, std::max(npair, 1));
  for (int i = 1; i <= n2dim; ++i) {
    int r = i - 1;
    for (int j = ndim; j >= 1; --j) {
      // For ndim = 3 and corner 6, r starts at 5: axis 3 gives 1 and leaves 1, axis 2 gives 0,
      // axis 1 gives 1.
      const int p2 = 1 << (j - 1);
      u(j, i) = r / p2;
      if (u(j, i) == 1) r -= p2;
    }
  }
  for (int k = 1; k <= ndim; ++k) {
    for (int p = 1; p <= npair; ++p) {
      pr(k, 1, p) = 0;
      pr(k, 2, p) = 0;
    }
    int p = 0;
    for (int b = 1; b <= n2dim; ++b) {
      // As a never exceeds b and only axis k may differ, a is the corner at 0 and b the one at 1
      // along k. In two dimensions direction 1 gives the pairs 1-2 and 3-4, direction 2 gives 1-3
      // and 2-4.
      for (int a = 1; a <= b; ++a) {
        if (std::abs(u(k, b) - u(k, a)) != 1) continue;
        bool same = true;
        for (int j = 1; j <= ndim; ++j) {
          if (j != k && u(j, b) != u(j, a)) same = false;
        }
        if (!same) continue;
        ++p;
        if (p <= npair) {
          pr(k, 1, p) = a;
          pr(k, 2, p) = b;
        }
      }
    }
    // Every direction of a cube has n2dim/2 edges, so another count means that n2dim is not
    // 2**ndim.
    if (p != npair) {
      fio::write(fio::star, "*", {" FATAL ERROR IN UNISET "});
      abnormal_end();
    }
  }
  for (int k = 1; k <= ndim; ++k) {
    fio::write(fio::star, "*", {" vertex pairs for direction", k, ":"});
    for (int p = 1; p <= npair; ++p) fio::write(fio::star, "*", {pr(k, 1, p), " and ", pr(k, 2, p)});
  }
}

// Lists the corners joined to corner iv by one edge, as corner positions within the cell and not
// as vertex numbers. A cube corner has ndim such neighbours, so ivnb needs room for ndim entries.
void ifnver(int iort, int iv, int ndim, int n2dim, const int* ivc, const int* iret, const int* iunit, int& nnv,
            int* ivnb) {
  Array2<const int> u(iunit, ndim, n2dim);
  nnv = 0;
  for (int j = 1; j <= n2dim; ++j) {
    if (j == iv) continue;
    const int code = iret[ivc[j - 1] - 1];
    // A negative iort keeps corners with code 0 or below, zero keeps only code 0, and a positive
    // iort keeps them all.
    if (iort < 0 && code > 0) continue;
    if (iort == 0 && code != 0) continue;
    int ndiff = 0;
    for (int k = 1; k <= ndim; ++k) {
      if (u(k, j) != u(k, iv)) ++ndiff;
    }
    if (ndiff == 1) ivnb[nnv++] = j;
  }
}

namespace {

// What the user changes when a table grows beyond its room of cells or
// vertices: the lattice steps and the domain of the table in fort.2.
void write_table_room_advice(int nfiout) {
  const int nca = run_summary.data_set;
  fio::write(nfiout,
             "(' The table',A,' grows beyond this room: in fort.2 give the vectors of the Parametrization block ',"
             "'larger lattice steps,',/,' or bound its domain closer in the Limiting values block')",
             {nca > 0 ? " of data set " + std::to_string(nca) : std::string()});
}

}  // namespace

// Appends the origins of the neighbours of icel that are not yet in the table, at most 2*ndim of
// them. Only iy and ncell change; the vertex lists of the new cells are left to be made.
void neicel(int icel, int ndim, int& ncell, int mcell, int* iy, int nfiout, int& info) {
  info = 0;
  const int nold = ncell;
  int a = 0;
  Array2<int> y(iy, ndim, std::max(mcell, nold));
  std::vector<int> cand(static_cast<std::size_t>(ndim));
  for (int s : {1, -1}) {
    for (int k = 1; k <= ndim; ++k) {
      for (int j = 1; j <= ndim; ++j) cand[static_cast<std::size_t>(j - 1)] = y(j, icel);
      cand[static_cast<std::size_t>(k - 1)] += s;
      bool found = false;
      // Searching the nold cells present on entry is enough, because the candidates of one call
      // differ from each other by construction.
      for (int c = 1; c <= nold && !found; ++c) {
        found = true;
        for (int j = 1; j <= ndim; ++j) {
          if (y(j, c) != cand[static_cast<std::size_t>(j - 1)]) {
            found = false;
            break;
          }
        }
      }
      if (found) continue;
      ++a;
      // The room is tested before the write, so column mcell is the last that can be filled.
      if (nold + a > mcell) {
        info = 1;
        fio::write(nfiout, "(' Number of cells exceeds ',I5)", {mcell});
        write_table_room_advice(nfiout);
        fio::write(nfiout, "(3(' Error in NEICEL ',/))");
        abnormal_end();
      }
      for (int j = 1; j <= ndim; ++j) y(j, nold + a) = cand[static_cast<std::size_t>(j - 1)];
    }
  }
  ncell = nold + a;
}

// Builds the vertex list ivc of the cell with origin iynew and decides by the rule in info whether
// the cell is kept. icr comes back as 1 for a kept cell and 0 for a rejected one.
void crecel(int info, int& icr, int ndim, int n2dim, const int* iynew, int* ivc, int mvert, int& nvert, int* icord,
            int* iret, const int* iunit, int nfiout) {
  Array2<const int> u(iunit, ndim, n2dim);
  Array2<int> cord(icord, ndim, std::max(mvert, 1));
  int iad1 = 0, iad2 = 0, iad3 = 0, iad4 = 0, iad5 = 0, inv = 0;
  std::vector<int> corner(static_cast<std::size_t>(ndim));
  for (int i = 1; i <= n2dim; ++i) {
    for (int j = 1; j <= ndim; ++j) corner[static_cast<std::size_t>(j - 1)] = iynew[j - 1] + u(j, i);
    int found = 0;
    // Vertices are matched by lattice point, so neighbouring cells share one number and a point
    // does not get a second vertex.
    for (int v = 1; v <= nvert && found == 0; ++v) {
      bool eq = true;
      for (int j = 1; j <= ndim; ++j) {
        if (cord(j, v) != corner[static_cast<std::size_t>(j - 1)]) {
          eq = false;
          break;
        }
      }
      if (eq) found = v;
    }
    if (found != 0) {
      ivc[i - 1] = found;
      const int c = iret[found - 1];
      ++iad1;
      ++iad5;
      // The codes of found vertices alone are counted here: iad2 for zero, iad3 for negative, iad4
      // for positive. New vertices enter none of these counts.
      if (c == 0) ++iad2;
      if (c < 0) ++iad3;
      if (c > 0) ++iad4;
    } else {
      if (nvert + 1 > mvert) {
        fio::write(nfiout, "(' Number of vertices exceeds ',I5)", {mvert});
        write_table_room_advice(nfiout);
        fio::write(nfiout, "(3(' Error in CRECEL ',/))");
        abnormal_end();
      }
      ++nvert;
      ++inv;
      ivc[i - 1] = nvert;
      // Code 10 marks a vertex made here. Being positive, it is passed over by ifnver unless iort
      // is positive.
      iret[nvert - 1] = 10;
      for (int j = 1; j <= ndim; ++j) cord(j, nvert) = corner[static_cast<std::size_t>(j - 1)];
    }
  }
  (void)iad4;
  icr = 1;
  bool accept = false;
  switch (static_cast<CellAcceptance>(info)) {
    // With no corner found both counts are 0, so the two "all found" rules accept the cell,
    // whereas the "some found" rules reject it.
    case CellAcceptance::all_found_solved: accept = iad2 == iad1; break;
    case CellAcceptance::some_found_solved: accept = iad2 > 0; break;
    case CellAcceptance::all_found_settled: accept = iad2 + iad3 == iad1; break;
    case CellAcceptance::some_found_settled: accept = iad2 + iad3 > 0; break;
    case CellAcceptance::always: accept = true; break;
    case CellAcceptance::all_corners_exist: accept = iad5 == n2dim; break;
    default:
      fio::write(nfiout, "(' Wrong value of INFO:',I5)", {info});
      fio::write(nfiout, "(3(' Error in CRECEL ',/))");
      abnormal_end();
  }
  if (!accept) {
    icr = 0;
    // New vertices were appended at the end, so lowering the count is enough to drop them. Their
    // columns and the entries in ivc keep the old values and must not be used after icr = 0.
    nvert -= inv;
    return;
  }
  fio::write(nfiout, "(' Cell handled by CRECEL',/,' vertex | flag | vert.no.| coordinates')");
  for (int i = 1; i <= n2dim; ++i) {
    const int v = ivc[i - 1];
    std::vector<int> c(static_cast<std::size_t>(ndim));
    for (int j = 1; j <= ndim; ++j) c[static_cast<std::size_t>(j - 1)] = cord(j, v);
    fio::write(nfiout, "(2X,I4,1X,I6,1X,I10,3X,12(1X,I4))", {i, iret[v - 1], v, c});
  }
}

// Classifies the corners of cell icel, applies the deletion rule iidel, and removes the cell with
// the vertices no other cell holds. ista is the row of prop where a vertex's state starts, irec
// the row compared with vrec. The new counts come back in ncelln and nvertn, unchanged if the cell
// stays.
void delcel(GeneratorTable& g, int iidel, int icel, int ista, int irec, double vrec, int& ncelln, int& nvertn,
            int nfiout) {
  const int ncell = g.ncell, nvert = g.nvert, ndim = g.ndim, n2dim = g.n2dim, nprop = g.nprop, n = g.n;
  int* iret = g.iret.data();
  int* icord = g.icord.data();
  ncelln = ncell;
  nvertn = nvert;
  const auto mode = iidel < 0 ? DeletionMode::over_threshold : static_cast<DeletionMode>(iidel);
  Array2<int> vt(g.ivert.data(), n2dim, std::max(ncell, 1));
  Array2<int> y(g.iy.data(), ndim, std::max(ncell, 1));
  Array2<int> cord(icord, ndim, std::max(nvert, 1));
  Array2<double> p(g.prop.data(), nprop, std::max(nvert, 1));
  int nbad = 0, nbouo = 0, nboun = 0, nobnd = 0, nadch = 0, nobav = 0, novfu = 0;
  std::vector<int> neigh(static_cast<std::size_t>(2 * ndim));
  for (int i = 1; i <= n2dim; ++i) {
    const int v = vt(i, icel);
    const int c = iret[v - 1];
    double* state = p.at(ista, v);
    bool inside_boundary = false;
    int irch = 0;
    if (c < -1) {
      ++nbad;
      chkudo(n, state, irch);
      if (irch == 0) ++nobnd;
    } else if (c == -1) {
      ++nbouo;
      double vhit = 0, alpha = 0;
      // Mode 0 only tests the state and does not move it, so the same pointer can serve as both
      // points; irch = 0 means that all domain constraints hold.
      chkdom(0, n, state, state, irch, vhit, alpha);
      if (irch == 0) {
        ++nboun;
        inside_boundary = true;
      }
      chkudo(n, state, irch);
      if (irch == 0) ++nobnd;
    }
    // A corner with code -1 that now lies inside the domain is exempt from the threshold test.
    if (!inside_boundary && p(irec, v) > vrec) ++nadch;
    if (mode == DeletionMode::neighbour_check) {
      int ierr = 0;
      chknei(v, nvert, ndim, icord, neigh.data(), ierr, iret, 0);
      if (ierr != 0 && c != 0) ++nobav;
    }
    // novfu is counted for these two modes only and is printed as 0 for the others.
    if (mode == DeletionMode::failed_all_in_user_domain || mode == DeletionMode::all_in_user_domain) {
      chkudo(n, state, irch);
      if (irch == 0) ++novfu;
    }
  }
  fio::write(fio::star, "*", {nbouo, " old boundary vertices "});
  fio::write(fio::star, "*", {nboun, " new boundary vertices "});
  fio::write(fio::star, "*", {nbad, "  bad vertices          "});
  fio::write(fio::star, "*", {nobnd, " old boundary verte in update domain      "});
  fio::write(fio::star, "*", {nadch, " vertices not passing additional check   "});
  fio::write(fio::star, "*", {novfu, " vertices fulfilling domain condition    "});
  bool del = false;
  switch (mode) {
    // A single corner with a code below -1 blocks this rule, however many corners exceed vrec.
    case DeletionMode::over_threshold: del = nbad == 0 && nadch > 0; break;
    case DeletionMode::bad_corner: del = nbad > 0; break;
    // Needs at least one corner of code -1, all of those outside the domain, and no corner with a
    // lower code.
    case DeletionMode::boundary_all_outside: del = nbad == 0 && nboun == 0 && nbouo > 0; break;
    case DeletionMode::failed_in_user_domain: del = nobnd != 0; break;
    case DeletionMode::neighbour_check: del = nobav != 0; break;
    case DeletionMode::failed_all_in_user_domain: del = (nbad != 0 || nbouo != 0) && novfu == n2dim; break;
    case DeletionMode::all_in_user_domain: del = novfu == n2dim; break;
    default: del = false;  // 6 and above delete nothing
  }
  if (!del) {
    fio::write(fio::star, "*", {" cell ", icel, " not deleted"});
    return;
  }
  fio::write(fio::star, "*", {" delete cell "});
  for (int i = 1; i <= n2dim; ++i) {
    // The number is read afresh for each corner, because an earlier pass may have renumbered it.
    const int v = vt(i, icel);
    bool shared = false;
    for (int k = 1; k <= ncell && !shared; ++k) {
      if (k == icel) continue;
      for (int j = 1; j <= n2dim; ++j) {
        if (vt(j, k) == v) {
          shared = true;
          break;
        }
      }
    }
    if (shared) continue;
    fio::write(nfiout, "*", {" Vertex", v, " will be deleted"});
    const int last = nvertn;
    // The last vertex moves into the gap. With 10 vertices and v = 3, column 10 is copied to
    // column 3, and every 10 in the vertex lists then becomes 3.
    if (last != v) {
      for (int r = 1; r <= nprop; ++r) p(r, v) = p(r, last);
      for (int j = 1; j <= ndim; ++j) cord(j, v) = cord(j, last);
      iret[v - 1] = iret[last - 1];
    }
    // The loop includes icel itself, so that a corner still to be handled follows its vertex to
    // the new number.
    for (int k = 1; k <= ncell; ++k) {
      for (int j = 1; j <= n2dim; ++j) {
        if (vt(j, k) == last) vt(j, k) = v;
      }
    }
    --nvertn;
  }
  // The last cell takes over the number icel, so a caller stepping through the cells finds a
  // different cell there afterwards.
  for (int j = 1; j <= n2dim; ++j) vt(j, icel) = vt(j, ncelln);
  for (int j = 1; j <= ndim; ++j) y(j, icel) = y(j, ncelln);
  ncelln = ncell - 1;
  fio::write(fio::star, "*", {" Cell", icel, " has been deleted"});
}

namespace {

// Columns idel+1..m of A(n, m) move one to the left; column m is cleared.
template <class T>
void shift_columns(int idel, T* a, int n, int m) {
  if (idel < 1 || idel > m) return;
  const diviva::Array2<T> A(a, n, m);
  // Source and target overlap; a forward copy is right because the target starts before the
  // source. For idel = m nothing is copied and the column is only cleared.
  std::copy(A.at(1, idel + 1), A.at(1, m + 1), A.at(1, idel));
  std::fill(A.at(1, m), A.at(1, m + 1), T{});
}

}  // namespace

void ishift(int idel, int* a, int n, int m) { shift_columns(idel, a, n, m); }

void eshift(int idel, double* a, int n, int m) { shift_columns(idel, a, n, m); }

// Removes every cell that holds vertex idv, then the vertices left without a cell. If no cell
// holds idv, nothing changes and the vertex itself stays.
void delpoi(int idv, int ndim, int n2dim, int& nvert, int nprop, int /*mcell*/, int& ncell, int* iy, int* icord,
            int* iret, int* ivert, double* prop) {
  const diviva::Array2<int> IVERT(ivert, n2dim, std::max(ncell, 1));  // IVERT(corner, cell)
  auto holds = [&](int c, int v) {
    for (int j = 1; j <= n2dim; ++j) {
      if (IVERT(j, c) == v) return true;
    }
    return false;
  };
  // 1. Remove the cells that hold the vertex (at most N2DIM of them).
  std::vector<int> w1;
  const int ncell0 = ncell;
  int ic = 1, m = 0;
  for (int step = 0; step < ncell0 && ic <= ncell; ++step) {
    if (holds(ic, idv)) {
      ++m;
      // The corners must be saved before the shift overwrites this column.
      w1.insert(w1.end(), IVERT.at(1, ic), IVERT.at(1, ic + 1));
      ishift(ic, iy, ndim, ncell);
      ishift(ic, ivert, n2dim, ncell);
      // Both shifts need the old count, so it is lowered after them. ic stays where it is, since
      // the next cell has moved into its place.
      --ncell;
      if (m == n2dim) break;
    } else {
      ++ic;
    }
  }
  // 2. Distinct vertices of the removed cells, in order of appearance.
  std::vector<int> w2;
  for (int v : w1) {
    if (std::find(w2.begin(), w2.end(), v) == w2.end()) w2.push_back(v);
  }
  // 3. Remove those no remaining cell holds; later numbers move down.
  for (std::size_t q = 0; q < w2.size(); ++q) {
    // A copy is needed, because the renumbering of w2 below also lowers the entry w2[q].
    const int v = w2[q];
    int nomatch = 0;
    bool used = false;
    for (int c = 1; c <= ncell; ++c) {
      for (int j = 1; j <= n2dim; ++j) {
        if (IVERT(j, c) == v) {
          used = true;
        } else {
          ++nomatch;
        }
      }
    }
    if (used) continue;
    // An unused vertex must differ from every entry of the remaining lists, so nomatch has to
    // equal their total length.
    if (nomatch != n2dim * ncell) {
      fio::write(iun6, "(/,' Error: IDEL:',I5,' not equal N2DIM*NCELL',I5,/)", {nomatch, n2dim * ncell});
      abnormal_end();
    }
    ishift(v, iret, 1, nvert);
    ishift(v, icord, ndim, nvert);
    eshift(v, prop, nprop, nvert);
    for (int c = 1; c <= ncell; ++c) {
      for (int j = 1; j <= n2dim; ++j) {
        int& e = IVERT(j, c);
        if (e > v) --e;
        // For v of 1 or more the decrement cannot go below 1, so this catches entries that were
        // already too small.
        if (e < 1) {
          fio::write(iun6, "(/,' Error: Entries in IVERT have to be greater than',I3,/)", {e});
          abnormal_end();
        }
      }
    }
    // Pending numbers must follow the shift too. With w2 = 3, 5, 4, removing 3 leaves 4 and 3 as
    // the next numbers to look at.
    for (int& e : w2) {
      if (e >= v) --e;
    }
    --nvert;
  }
}

}  // namespace qelsim
