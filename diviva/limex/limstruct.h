#pragma once
// Where an entry (row, column) of the left-hand matrix lies in the structured
// storage of the iteration matrix, whether it fits there at all, and the
// block bookkeeping of the two-dimensional and cyclic storage types.
//
// Grid numbering of the two-dimensional types: component c (1..ND0) of block
// b is state index (b-1)*ND0 + c; block b = i + (j-1)*ND1 is point i of line j.

#include <cstddef>
#include <cstdlib>

#include "diviva/linalg/cyclic.h"  // corner blocks
#include "diviva/linalg/linsol.h"  // descriptor words and storage types

namespace diviva::limex_detail {

// Grid point (x index, line) of block b (1-based) with ND1 points per line.
struct GridPoint {
  int x, line;
};
inline GridPoint grid_point(int b, int nd1) { return {(b - 1) % nd1 + 1, (b - 1) / nd1 + 1}; }

// Block of state index i (1-based) with block size nd0.
inline int block_of(int i, int nd0) { return (i - 1) / nd0 + 1; }

// Corner blocks of the cyclic type, in storage order: (block row, block column)
// of Q1..Q6, as the cyclic solver stores them.
using diviva::CornerBlock;
using diviva::cyclic_corner;

// True when full position (ir, ic) of an N×N matrix lies inside the storage
// structure of descriptor imat (dense: anywhere; band: within the band;
// block tridiagonal and cyclic: within the three block diagonals, the corner
// blocks excluded; five-point: the neighbours on the same line and the same
// point of the neighbouring lines; nine-point: the eight grid neighbours).
inline bool entry_fits(const int* imat, int n, int ir, int ic) {
  if (ir < 1 || ir > n || ic < 1 || ic > n) return false;
  switch (imat[imat_type - 1]) {
    case kStorageDense: return true;
    case kStorageBand: {
      const int ml = imat[imat_size1 - 1], mu = imat[imat_size2 - 1];
      return ir - ic <= ml && ic - ir <= mu;
    }
    case kStorageBlockTridiagonal:
    case kStorageCyclic: {
      const int nd0 = imat[imat_size1 - 1];
      const int d = block_of(ic, nd0) - block_of(ir, nd0);
      return d >= -1 && d <= 1;
    }
    case kStorageFivePoint:
    case kStorageNinePoint: {
      const int nd0 = imat[imat_size1 - 1], nd1 = imat[imat_size2 - 1];
      const GridPoint r = grid_point(block_of(ir, nd0), nd1), c = grid_point(block_of(ic, nd0), nd1);
      const int dx = c.x - r.x, dl = c.line - r.line;
      if (std::abs(dx) > 1 || std::abs(dl) > 1) return false;
      return imat[imat_type - 1] == kStorageNinePoint || dl == 0 || dx == 0;
    }
    default:
      return false;
  }
}

// Word offsets (0-based) of the parts B and C of the two-dimensional A|B|C
// layouts.  Parts A and C reserve ND2M = ND2-1 coupling lines (one even for a
// single line, where they stay unused), part B holds ND2 lines.
struct GridParts {
  std::ptrdiff_t b, c;
};
inline GridParts grid_parts(bool nine, int nd0, int nd1, int nd2) {
  const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0 * nd1;
  const std::ptrdiff_t a = (nine ? 3 : 1) * q * (nd2 > 1 ? nd2 - 1 : 1);
  return {a, a + 3 * q * nd2};
}

// A two-dimensional storage type as its descriptor gives it: block size,
// points per line, lines, coupling lines ND2M and the starts of parts B and C.
struct Grid {
  int nd0, nd1, nd2, nd2m;
  bool nine;  // nine-point (else five-point) type
  GridParts parts;
};
inline Grid grid_of(const int* imat) {
  Grid gr{};
  gr.nd0 = imat[imat_size1 - 1];
  gr.nd1 = imat[imat_size2 - 1];
  gr.nd2 = imat[imat_size3 - 1];
  gr.nd2m = gr.nd2 == 1 ? 1 : gr.nd2 - 1;
  gr.nine = imat[imat_type - 1] == kStorageNinePoint;
  gr.parts = grid_parts(gr.nine, gr.nd0, gr.nd1, gr.nd2);
  return gr;
}

// Visits every stored block of the A|B|C layout of a two-dimensional type that
// couples two grid neighbours (blocks of nonexistent couplings, across the
// ends of a line, are skipped):  f(part, offset, row block, column block),
// part 0 = A, 1 = B, 2 = C, offset = first word of the block within its part.
//   five-point: A(ND0,ND0,ND1,ND2-1), B = ND2 block-tridiagonal lines
//               BT(ND0,ND0,ND1,3), C as A;
//   nine-point: A, B, C all made of block-tridiagonal lines, plane p of point
//               i coupling to point i+p-2 of the line below (A), the same
//               line (B) or the line above (C).
template <class F>
void for_each_grid_block(bool nine, int nd0, int nd1, int nd2, F f) {
  const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0;
  // Part B: couplings within a line.
  for (int l = 1; l <= nd2; ++l)
    for (int p = 1; p <= 3; ++p)
      for (int i = 1; i <= nd1; ++i) {
        const int xc = i + p - 2;
        if (xc < 1 || xc > nd1) continue;
        const int base = (l - 1) * nd1;
        f(1, q * ((i - 1) + static_cast<std::ptrdiff_t>(nd1) * ((p - 1) + 3 * static_cast<std::ptrdiff_t>(l - 1))),
          base + i, base + xc);
      }
  // Parts A and C: couplings between line l and line l+1.
  const int plo = nine ? 1 : 2, phi = nine ? 3 : 2, np = nine ? 3 : 1;
  for (int part : {0, 2})
    for (int l = 1; l <= nd2 - 1; ++l)
      for (int p = plo; p <= phi; ++p)
        for (int i = 1; i <= nd1; ++i) {
          const int xc = i + p - 2;
          if (xc < 1 || xc > nd1) continue;
          const std::ptrdiff_t off =
              q * ((i - 1) + static_cast<std::ptrdiff_t>(nd1) * ((p - plo) + np * static_cast<std::ptrdiff_t>(l - 1)));
          if (part == 0)
            f(0, off, i + l * nd1, xc + (l - 1) * nd1);
          else
            f(2, off, i + (l - 1) * nd1, xc + l * nd1);
        }
}

// Visits every stored block of the cyclic layout: the existing blocks of the
// three planes BT(ND0,ND0,ND1,3), then the six corner blocks:
// f(part, offset, row block, column block), part 0 = planes, 1 = corners.
template <class F>
void for_each_cyclic_block(int nd0, int nd1, F f) {
  const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0;
  for (int p = 1; p <= 3; ++p)
    for (int b = 1; b <= nd1; ++b) {
      const int cb = b + p - 2;
      if (cb < 1 || cb > nd1) continue;
      f(0, q * ((b - 1) + static_cast<std::ptrdiff_t>(nd1) * (p - 1)), b, cb);
    }
  for (int m = 1; m <= 6; ++m) {
    const CornerBlock cb = cyclic_corner(m, nd1);
    if (cb.row < 1 || cb.col < 1 || cb.row > nd1 || cb.col > nd1) continue;  // rings too short for a corner
    f(1, q * (m - 1), cb.row, cb.col);
  }
}

// Nine-point iteration matrix: the nine block diagonals in natural block
// order (offsets -(ND1+1), -ND1, -(ND1-1), -1, 0, +1, +(ND1-1), +ND1, +(ND1+1)),
// each a run of ND0×ND0 blocks; the three below the line couplings are
// indexed by the column block, the others by the row block.
struct NineDiagonals {
  std::ptrdiff_t start[9];
  std::ptrdiff_t length[9];
  NineDiagonals(int nd1, int nd2) {
    const std::ptrdiff_t nb = static_cast<std::ptrdiff_t>(nd1) * nd2, nbb = nb - nd1, nba = nbb - 1;
    const std::ptrdiff_t len[9] = {nba, nbb, nbb + 1, nb, nb, nb, nbb + 1, nbb, nba};
    std::ptrdiff_t s = 0;
    for (int d = 0; d < 9; ++d) {
      start[d] = s;
      length[d] = len[d];
      s += len[d];
    }
  }
  // Block index (0-based, in blocks) of the coupling of row block rb to
  // column block cb of a grid with ND1 points per line, or -1 when the two
  // are no grid neighbours or the position lies outside its run.
  std::ptrdiff_t block(int nd1, int rb, int cb) const {
    const GridPoint r = grid_point(rb, nd1), c = grid_point(cb, nd1);
    const int dx = c.x - r.x, dl = c.line - r.line;
    if (std::abs(dx) > 1 || std::abs(dl) > 1) return -1;
    const int d = 3 * (dl + 1) + (dx + 1);
    const int pos = d < 3 ? cb : rb;
    if (pos < 1 || pos > length[d]) return -1;
    return start[d] + pos - 1;
  }
};

}  // namespace diviva::limex_detail
