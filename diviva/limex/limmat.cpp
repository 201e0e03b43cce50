// Iteration matrices E = D^-1·(B - G·J)·D = G·AJAC + D^-1·B·D and the
// rescaling of a kept Jacobian, per storage type (dense, band, block
// tridiagonal, five- and nine-point two-dimensional block, cyclic block
// tridiagonal).

#include <algorithm>

#include "diviva/limex/limex.h"
#include "diviva/limex/limstruct.h"
#include "diviva/util/array.h"
#include "diviva/util/cpu.h"

namespace diviva {

namespace {

// Block-tridiagonal view BT(ND0, ND0, ND1, 3).
struct BlockTri {
  double* p;
  int nd0, nd1;
  double& operator()(int i, int k, int b, int plane) const {
    return p[(i - 1) + static_cast<std::ptrdiff_t>(nd0) *
                           ((k - 1) + static_cast<std::ptrdiff_t>(nd0) *
                                          ((b - 1) + static_cast<std::ptrdiff_t>(nd1) * (plane - 1)))];
  }
};

// Adds the entries of one coordinate list, scaled as SCAL(ic)·B/SCAL(ir), at
// the positions that `place` gives; entries outside the structure (refused
// by the step routine) are skipped.  Inlined, so that the test of the
// storage type folds away.
template <class Place>
[[gnu::always_inline]] inline void add_entries(int n, int nz, const double* b, const int* ir, const int* ic, const double* scal, const int* desc,
                 Place place) {
  for (int m = 0; m < nz; ++m) {
    if (!limex_detail::entry_fits(desc, n, ir[m], ic[m])) continue;
    place(ir[m], ic[m]) += scal[ic[m] - 1] * b[m] / scal[ir[m] - 1];
  }
}

// The state-dependent entries of B, then the constant ones, as add_entries.
template <class Place>
[[gnu::always_inline]] inline void add_left_matrix(int n, const limex::LeftMatrix& b, const double* scal,
                                                   const int* desc, Place place) {
  add_entries(n, b.nzv, b.bv, b.irv, b.icv, scal, desc, place);
  add_entries(n, b.nzc, b.bc, b.irc, b.icc, scal, desc, place);
}

// dst[w] = g·src[w] for w < len.  Built for AVX2 and AVX-512 as well (no
// multiply-add involved: the same products), chosen on each call.
inline void scale_copy_body(std::ptrdiff_t len, double g, const double* __restrict src, double* __restrict dst) {
#pragma GCC unroll 4
  for (std::ptrdiff_t w = 0; w < len; ++w) dst[w] = g * src[w];
}

__attribute__((target("avx2"))) void scale_copy_avx2(std::ptrdiff_t len, double g, const double* src, double* dst) {
  scale_copy_body(len, g, src, dst);
}

void scale_copy_base(std::ptrdiff_t len, double g, const double* src, double* dst) {
  scale_copy_body(len, g, src, dst);
}

DIVIVA_TARGET_AVX512 void scale_copy_avx512(std::ptrdiff_t len, double g, const double* src, double* dst) {
  scale_copy_body(len, g, src, dst);
}

void scale_copy(std::ptrdiff_t len, double g, const double* src, double* dst) {
  switch (vector_build()) {
    case VectorBuild::avx512:
      return scale_copy_avx512(len, g, src, dst);
    case VectorBuild::avx2:
      return scale_copy_avx2(len, g, src, dst);
    case VectorBuild::baseline:
      return scale_copy_base(len, g, src, dst);
  }
}

}  // namespace

void itmat(const int* imat, int n, double g, int lj, double* ajac, const double* scal, const limex::LeftMatrix& b,
           int le, double* e) {
  (void)lj;
  (void)le;
  switch (imat[imat_type - 1]) {
    case kStorageDense: ditmat(n, g, ajac, scal, b, e); break;
    case kStorageBand: {
      const int ml = imat[imat_size1 - 1], mu = imat[imat_size2 - 1];
      bitmat(n, ml, mu, ml + mu + 1, 2 * ml + mu + 1, g, ajac, scal, b, e);
      break;
    }
    case kStorageBlockTridiagonal:
      titmat(n, imat[imat_size1 - 1], imat[imat_size2 - 1], g, ajac, scal, b, e);
      break;
    case kStorageFivePoint:
    case kStorageNinePoint: {
      const limex_detail::Grid gr = limex_detail::grid_of(imat);
      const limex_detail::GridParts p = gr.parts;
      if (!gr.nine)
        pitmat(n, gr.nd0, gr.nd1, gr.nd2, gr.nd2m, g, ajac, ajac + p.b, ajac + p.c, scal, b, e, e + p.b, e + p.c);
      else
        xitmat(n, gr.nd0, gr.nd1, gr.nd2, gr.nd2m, g, ajac, ajac + p.b, ajac + p.c, scal, b, e);
      break;
    }
    case kStorageCyclic: {
      const int nd0 = imat[imat_size1 - 1], nd1 = imat[imat_size2 - 1];
      const std::ptrdiff_t ndt = 3 * static_cast<std::ptrdiff_t>(nd0) * nd0 * nd1;
      citmat(n, nd0, nd1, g, ajac, ajac + ndt, scal, b, e, e + ndt);
      break;
    }
    default:
      break;
  }
}

void scajac(int idum, const int* imat, int n, const double* s, int lj, double* ajac) {
  (void)idum;
  (void)lj;
  switch (imat[imat_type - 1]) {
    case kStorageDense: djscal(n, s, ajac); break;
    case kStorageBand: {
      const int ml = imat[imat_size1 - 1], mu = imat[imat_size2 - 1];
      bjscal(n, imat[imat_mbj - 1], ml + mu + 1, ml, mu, s, ajac);
      break;
    }
    case kStorageBlockTridiagonal: tjscal(n, imat[imat_size1 - 1], imat[imat_size2 - 1], s, ajac); break;
    case kStorageFivePoint:
    case kStorageNinePoint: {
      const limex_detail::Grid gr = limex_detail::grid_of(imat);
      auto method = gr.nine ? njscal : pjscal;
      method(n, gr.nd0, gr.nd1, gr.nd2, gr.nd2m, s, ajac, ajac + gr.parts.b, ajac + gr.parts.c);
      break;
    }
    case kStorageCyclic: {
      const int nd0 = imat[imat_size1 - 1], nd1 = imat[imat_size2 - 1];
      cjscal(n, nd0, nd1, s, ajac, ajac + 3 * static_cast<std::ptrdiff_t>(nd0) * nd0 * nd1);
      break;
    }
    default:
      break;
  }
}

void ditmat(int n, double g, const double* ajac, const double* scal, const limex::LeftMatrix& b, double* e) {
  scale_copy(static_cast<std::ptrdiff_t>(n) * n, g, ajac, e);
  Array2<double> em(e, n, n);
  const int desc[10] = {0, n, n, n, n, 0, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& { return em(ir, ic); };
  add_left_matrix(n, b, scal, desc, place);
}

void bitmat(int n, int ml, int mu, int mb, int mbh, double g, const double* ajac, const double* scal,
            const limex::LeftMatrix& b, double* e) {
  Array2<const double> a(ajac, mb, n);
  Array2<double> em(e, mbh, n);
  for (int k = 1; k <= n; ++k)
    for (int r = 1; r <= mb; ++r) em(ml + r, k) = g * a(r, k);
  const int desc[10] = {1, n, ml, mu, mbh, mb, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& { return em(ir - ic + ml + mu + 1, ic); };
  add_left_matrix(n, b, scal, desc, place);
}

void titmat(int n, int nd0, int nd1, double g, const double* ajac, const double* scal, const limex::LeftMatrix& b,
            double* e) {
  BlockTri a{const_cast<double*>(ajac), nd0, nd1};
  BlockTri em{e, nd0, nd1};
  for (int rb = 1; rb <= nd1; ++rb) {
    const int plo = rb == 1 ? 2 : 1, phi = rb == nd1 ? 2 : 3;
    for (int p = plo; p <= phi; ++p)
      for (int k = 1; k <= nd0; ++k)
        for (int i = 1; i <= nd0; ++i) em(i, k, rb, p) = g * a(i, k, rb, p);
  }
  const int desc[10] = {2, n, nd0, nd1, n, 0, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& {
    const int rb = (ir - 1) / nd0 + 1, cb = (ic - 1) / nd0 + 1;
    return em(ir - (rb - 1) * nd0, ic - (cb - 1) * nd0, rb, cb - rb + 2);
  };
  add_left_matrix(n, b, scal, desc, place);
}

void djscal(int n, const double* s, double* ajac) {
  Array2<double> a(ajac, n, n);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) a(i, k) = a(i, k) * s[k - 1] / s[i - 1];
}

void bjscal(int n, int mbj, int mb, int ml, int mu, const double* s, double* ajac) {
  Array2<double> a(ajac, mbj, n);
  const int off = mbj - mb;
  const int m = ml + mu + 1;
  for (int jj = 1; jj <= m; ++jj) {
    for (int k = jj; k <= n; k += m) {
      const int ilo = std::max(1, k - mu), ihi = std::min(n, k + ml);
      for (int i = ilo; i <= ihi; ++i) {
        double& v = a(off + i - k + mu + 1, k);
        v = v * s[k - 1] / s[i - 1];
      }
    }
  }
}

void tjscal(int n, int nd0, int nd1, const double* s, double* ajac) {
  (void)n;
  BlockTri a{ajac, nd0, nd1};
  for (int b = 1; b <= nd1; ++b) {
    const int plo = b == 1 ? 2 : 1, phi = b == nd1 ? 2 : 3;
    for (int p = plo; p <= phi; ++p) {
      const int cb = b + p - 2;
      for (int k = 1; k <= nd0; ++k)
        for (int i = 1; i <= nd0; ++i) {
          const int gi = (b - 1) * nd0 + i, gk = (cb - 1) * nd0 + k;
          a(i, k, b, p) = a(i, k, b, p) * s[gk - 1] / s[gi - 1];
        }
    }
  }
}

namespace {

// Copies G times the block of AJAC at `src` into `dst` (ND0×ND0 each).
inline void copy_block(int nd0, double g, const double* src, double* dst) {
  scale_copy(static_cast<std::ptrdiff_t>(nd0) * nd0, g, src, dst);
}

// Multiplies entry (r, c) of the block coupling row block rb to column block
// cb by S(column)/S(row).
inline void rescale_block(int nd0, int rb, int cb, const double* s, double* blk) {
  for (int c = 1; c <= nd0; ++c) {
    const double sc = s[(cb - 1) * nd0 + c - 1];
    for (int r = 1; r <= nd0; ++r) {
      double& v = blk[(r - 1) + static_cast<std::ptrdiff_t>(nd0) * (c - 1)];
      v = v * sc / s[(rb - 1) * nd0 + r - 1];
    }
  }
}

// Places entries of B for the A|B|C layouts of the two-dimensional types:
// on the same line in part B at plane (x of column)-(x of row)+2; between
// lines in part A (row on the line above) or C (row on the line below), at
// plane 1 (five-point) or at the plane of the x offset (nine-point form).
struct GridPlacer {
  bool nine;
  int nd0, nd1;
  double *pa, *pb, *pc;
  double& operator()(int ir, int ic) const {
    const int rb = limex_detail::block_of(ir, nd0), cb = limex_detail::block_of(ic, nd0);
    const limex_detail::GridPoint r = limex_detail::grid_point(rb, nd1), c = limex_detail::grid_point(cb, nd1);
    const int cr = ir - (rb - 1) * nd0, cc = ic - (cb - 1) * nd0;
    const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0;
    const std::ptrdiff_t in_block = (cr - 1) + static_cast<std::ptrdiff_t>(nd0) * (cc - 1);
    const int plane = c.x - r.x + 2;
    if (r.line == c.line)
      return pb[in_block + q * ((r.x - 1) + static_cast<std::ptrdiff_t>(nd1) * ((plane - 1) + 3 * (r.line - 1)))];
    const int np = nine ? 3 : 1, p = nine ? plane : 1;
    if (c.line < r.line) {
      // Row on line l+1, column on line l: part A at line l, the row's point.
      return pa[in_block + q * ((r.x - 1) + static_cast<std::ptrdiff_t>(nd1) * ((p - 1) + np * (c.line - 1)))];
    }
    return pc[in_block + q * ((r.x - 1) + static_cast<std::ptrdiff_t>(nd1) * ((p - 1) + np * (r.line - 1)))];
  }
};

// G times the Jacobian blocks of the two-dimensional grid (five-point or,
// with NINE, nine-point form) plus the entries of the left-hand matrix and
// of its constant part, in the A|B|C layout of the storage type.
void grid_iteration_matrix(bool nine, int n, int nd0, int nd1, int nd2, double g, const double* aja,
                           const double* ajb, const double* ajc, const double* scal, const limex::LeftMatrix& b,
                           double* ea, double* eb, double* ec) {
  const double* src[3] = {aja, ajb, ajc};
  double* dst[3] = {ea, eb, ec};
  limex_detail::for_each_grid_block(nine, nd0, nd1, nd2, [&](int part, std::ptrdiff_t off, int, int) {
    copy_block(nd0, g, src[part] + off, dst[part] + off);
  });
  const int desc[10] = {nine ? 4 : 3, n, nd0, nd1, nd2, 0, 0, 0, 0, 0};
  const GridPlacer place{nine, nd0, nd1, ea, eb, ec};
  add_left_matrix(n, b, scal, desc, place);
}

}  // namespace

void pitmat(int n, int nd0, int nd1, int nd2, int nd2m, double g, const double* aja, const double* ajb,
            const double* ajc, const double* scal, const limex::LeftMatrix& b, double* ea, double* eb, double* ec) {
  (void)nd2m;
  grid_iteration_matrix(false, n, nd0, nd1, nd2, g, aja, ajb, ajc, scal, b, ea, eb, ec);
}

void nitmat(int n, int nd0, int nd1, int nd2, int nd2m, double g, const double* aja, const double* ajb,
            const double* ajc, const double* scal, const limex::LeftMatrix& b, double* ea, double* eb, double* ec) {
  (void)nd2m;
  grid_iteration_matrix(true, n, nd0, nd1, nd2, g, aja, ajb, ajc, scal, b, ea, eb, ec);
}

void xitmat(int n, int nd0, int nd1, int nd2, int nd2m, double g, double* aja, double* ajb, double* ajc,
            const double* scal, const limex::LeftMatrix& b, double* e) {
  (void)nd2m;
  const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0;
  // Couplings across the ends of a line do not exist: clear them in AJAC
  // (plane 1 of the first and plane 3 of the last point of every line).
  double* parts[3] = {aja, ajb, ajc};
  for (int part = 0; part < 3; ++part) {
    const int lines = part == 1 ? nd2 : nd2 - 1;
    for (int l = 1; l <= lines; ++l) {
      double* line = parts[part] + 3 * q * nd1 * static_cast<std::ptrdiff_t>(l - 1);
      std::fill(line, line + q, 0.0);                                                  // point 1, plane 1
      std::fill(line + q * (3 * static_cast<std::ptrdiff_t>(nd1) - 1), line + 3 * q * nd1, 0.0);  // point ND1, plane 3
    }
  }
  // Every block of the nine diagonals that no grid coupling fills is zero.
  const limex_detail::NineDiagonals nd(nd1, nd2);
  std::fill(e, e + q * (nd.start[8] + nd.length[8]), 0.0);
  limex_detail::for_each_grid_block(true, nd0, nd1, nd2, [&](int part, std::ptrdiff_t off, int rb, int cb) {
    const std::ptrdiff_t blk = nd.block(nd1, rb, cb);
    if (blk >= 0) copy_block(nd0, g, parts[part] + off, e + q * blk);
  });
  const int desc[10] = {4, n, nd0, nd1, nd2, 0, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& {
    const int rb = limex_detail::block_of(ir, nd0), cb = limex_detail::block_of(ic, nd0);
    const std::ptrdiff_t blk = nd.block(nd1, rb, cb);  // entries that fit always have a block
    return e[q * blk + (ir - (rb - 1) * nd0 - 1) + static_cast<std::ptrdiff_t>(nd0) * (ic - (cb - 1) * nd0 - 1)];
  };
  add_left_matrix(n, b, scal, desc, place);
}

void citmat(int n, int nd0, int nd1, double g, const double* ajac, const double* ajq, const double* scal,
            const limex::LeftMatrix& b, double* e, double* eq) {
  const double* src[2] = {ajac, ajq};
  double* dst[2] = {e, eq};
  limex_detail::for_each_cyclic_block(nd0, nd1, [&](int part, std::ptrdiff_t off, int, int) {
    copy_block(nd0, g, src[part] + off, dst[part] + off);
  });
  BlockTri em{e, nd0, nd1};
  const int desc[10] = {5, n, nd0, nd1, n, 0, 0, 0, 0, 0};
  auto place = [&](int ir, int ic) -> double& {
    const int rb = (ir - 1) / nd0 + 1, cb = (ic - 1) / nd0 + 1;
    return em(ir - (rb - 1) * nd0, ic - (cb - 1) * nd0, rb, cb - rb + 2);
  };
  add_left_matrix(n, b, scal, desc, place);
}

void pjscal(int n, int nd0, int nd1, int nd2, int nd2m, const double* s, double* aja, double* ajb, double* ajc) {
  (void)n;
  (void)nd2m;
  double* parts[3] = {aja, ajb, ajc};
  limex_detail::for_each_grid_block(false, nd0, nd1, nd2, [&](int part, std::ptrdiff_t off, int rb, int cb) {
    rescale_block(nd0, rb, cb, s, parts[part] + off);
  });
}

void njscal(int n, int nd0, int nd1, int nd2, int nd2m, const double* s, double* aja, double* ajb, double* ajc) {
  (void)n;
  (void)nd2m;
  double* parts[3] = {aja, ajb, ajc};
  limex_detail::for_each_grid_block(true, nd0, nd1, nd2, [&](int part, std::ptrdiff_t off, int rb, int cb) {
    rescale_block(nd0, rb, cb, s, parts[part] + off);
  });
}

void cjscal(int n, int nd0, int nd1, const double* s, double* ajac, double* ajq) {
  (void)n;
  double* parts[2] = {ajac, ajq};
  limex_detail::for_each_cyclic_block(nd0, nd1, [&](int part, std::ptrdiff_t off, int rb, int cb) {
    rescale_block(nd0, rb, cb, s, parts[part] + off);
  });
}

}  // namespace diviva
