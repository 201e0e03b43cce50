// Jacobians of the LIMEX residual r(y) = f(t,y) - Bv(t,y)·YP, scaled and
// negated: AJAC holds -J(i,k)·SCAL(k)/SCAL(i) in the layout of the storage
// type (dense, band, block tridiagonal, five- and nine-point two-dimensional
// block, cyclic block tridiagonal).

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "diviva/limex/limex.h"
#include "diviva/limex/limstruct.h"
#include "diviva/util/array.h"
#include "diviva/util/cpu.h"

namespace diviva {

namespace {

// Residual at a perturbed state: FW = f, FH = f - Bv·YP.
inline void perturbed_residual(const limex::System& sys, double t, const double* y, double* fw, double* fh,
                               double* bv1) {
  reslim(sys, t, y, fw, fh, bv1);
}

// New relative increment after a column whose differences were too small or
// large: keeps ETA between max(EPMIN, 1e-8) and min(FMIN, 1e-6).
inline double adapted_increment(double eta, double sumd, double epdiff, double epmin, double fmin) {
  double e = std::sqrt(epdiff / sumd) * eta;
  e = std::min(fmin, e);
  e = std::min(e, 1e-6);
  e = std::max(e, epmin);
  if (e < 1e-8) e = 1e-8;
  return e;
}

// Root mean square over N taken with N as a single-precision number.
inline double rms_over(double sum, int n) { return std::sqrt(sum / static_cast<double>(static_cast<float>(n))); }

// One column of dense difference quotients from the residuals F0 and FH:
// COL(i) = (F0(i) - FH(i))·Q/SCAL(i), and FH(i) := the square of that
// difference relative to max(|F0(i)|, |FH(i)|) (0 where both vanish), the
// terms of the column's mean change.  Built for AVX2 as well (no
// multiply-add involved: the same values), chosen on the first call.
inline void difference_column_body(int n, double q, const double* __restrict f0, double* __restrict fh,
                                   const double* __restrict scal, double* __restrict col) {
  for (int i = 0; i < n; ++i) {
    const double d = f0[i] - fh[i];
    col[i] = d * q / scal[i];
    const double w = std::max(std::abs(fh[i]), std::abs(f0[i]));
    const double r = d / (w != 0.0 ? w : 1.0);
    fh[i] = w != 0.0 ? r * r : 0.0;
  }
}

// Four rows at a time (the compiler keeps the choice where both residuals
// vanish as a branch), the rest as above.
__attribute__((target("avx2"))) void difference_column_avx2(int n, double q, const double* f0, double* fh,
                                                             const double* scal, double* col) {
  const __m256d vq = _mm256_set1_pd(q), one = _mm256_set1_pd(1.0), sign = _mm256_set1_pd(-0.0);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d a = _mm256_loadu_pd(f0 + i), h = _mm256_loadu_pd(fh + i);
    const __m256d d = _mm256_sub_pd(a, h);
    _mm256_storeu_pd(col + i, _mm256_div_pd(_mm256_mul_pd(d, vq), _mm256_loadu_pd(scal + i)));
    // max(|fh|, |f0|) as std::max: |fh| where unordered (vmaxpd gives its second operand).
    const __m256d w = _mm256_max_pd(_mm256_andnot_pd(sign, a), _mm256_andnot_pd(sign, h));
    const __m256d nonzero = _mm256_cmp_pd(w, _mm256_setzero_pd(), _CMP_NEQ_UQ);
    const __m256d r = _mm256_div_pd(d, _mm256_blendv_pd(one, w, nonzero));
    _mm256_storeu_pd(fh + i, _mm256_and_pd(_mm256_mul_pd(r, r), nonzero));
  }
  difference_column_body(n - i, q, f0 + i, fh + i, scal + i, col + i);
}

void difference_column_base(int n, double q, const double* f0, double* fh, const double* scal, double* col) {
  difference_column_body(n, q, f0, fh, scal, col);
}

// Returns the sum of the terms left in FH, added in order.
double difference_column(int n, double q, const double* f0, double* fh, const double* scal, double* col) {
  if (vector_build() >= VectorBuild::avx2) {
    difference_column_avx2(n, q, f0, fh, scal, col);
  } else {
    difference_column_base(n, q, f0, fh, scal, col);
  }
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += fh[i];
  return sum;
}

// Block-tridiagonal view BT(ND0, ND0, ND1, 3).
struct BlockTri {
  double* p;
  int nd0, nd1;
  double& operator()(int i, int k, int b, int plane) const {
    return p[(i - 1) + static_cast<std::ptrdiff_t>(nd0) *
                           ((k - 1) + static_cast<std::ptrdiff_t>(nd0) * ((b - 1) + static_cast<std::ptrdiff_t>(nd1) * (plane - 1)))];
  }
};

}  // namespace

void jacob(int iana, const int* imat, const limex::System& sys, const limex::JacobianPoint& at,
           const limex::DifferenceIncrements& inc, double* w5, double* w1, double* w2, double* w3, double* bv1,
           int& nfcnj, int lj, double* ajac) {
  (void)lj;
  const int n = sys.n;
  const int type = imat[imat_type - 1];
  if (iana == 1) {
    sys.ifcn = 0;
    if (type == kStorageDense) {
      dajac(n, at.t, at.y, at.scal, ajac, sys.jac, sys.rpar, sys.ipar, sys.ifcn, sys.iwu);
    } else if (type == kStorageBand) {
      const int ml = imat[imat_size1 - 1], mu = imat[imat_size2 - 1];
      bajac(n, ml, mu, ml + mu + 1, at.t, at.y, at.scal, ajac, sys.jac, sys.rpar, sys.ipar, sys.ifcn, sys.iwu);
    }
    return;
  }
  sys.ifcn = 1;
  switch (type) {
    case kStorageDense:
      dnjac(sys, at, w5, inc, ajac, bv1, nfcnj, w2);
      break;
    case kStorageBand: {
      const int ml = imat[imat_size1 - 1], mu = imat[imat_size2 - 1], mbj = imat[imat_mbj - 1];
      bnjac(sys, mbj, ml + mu + 1, ml, mu, at, inc, ajac, bv1, nfcnj, w3, w5, w1, w2);
      break;
    }
    case kStorageBlockTridiagonal:
      tnjac(sys, imat[imat_size1 - 1], imat[imat_size2 - 1], at, inc.etadif, ajac, bv1, nfcnj, w3, w5, w1, w2);
      break;
    case kStorageFivePoint:
    case kStorageNinePoint: {
      const limex_detail::Grid gr = limex_detail::grid_of(imat);
      const limex_detail::GridParts p = gr.parts;
      auto method = gr.nine ? nnjac : pnjac;
      method(sys, gr, at, inc.etadif, ajac, ajac + p.b, ajac + p.c, bv1, nfcnj, w3, w5, w1);
      break;
    }
    case kStorageCyclic: {
      const int nd0 = imat[imat_size1 - 1], nd1 = imat[imat_size2 - 1];
      const std::ptrdiff_t ndt = 3 * static_cast<std::ptrdiff_t>(nd0) * nd0 * nd1;
      ctnjac(sys, nd0, nd1, at, inc.etadif, ajac, ajac + ndt, bv1, nfcnj, w3, w5, w1, w2);
      break;
    }
    default:
      break;
  }
}

void dajac(int n, double t, const double* y, const double* scal, double* ajac, LimexJac jac, double* rpar,
           int* ipar, int& ifcn, int* iwu) {
  jac(n, n, t, y, ajac, rpar, ipar, ifcn, iwu);
  Array2<double> a(ajac, n, n);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) a(i, k) = -a(i, k) * scal[k - 1] / scal[i - 1];
}

void bajac(int n, int ml, int mu, int mb, double t, const double* y, const double* scal, double* ajac, LimexJac jac,
           double* rpar, int* ipar, int& ifcn, int* iwu) {
  (void)ml;
  jac(n, mb, t, y, ajac, rpar, ipar, ifcn, iwu);
  Array2<double> a(ajac, mb, n);
  for (int r = 1; r <= mb; ++r) {
    for (int k = 1; k <= n; ++k) {
      const int i = k + r - mu - 1;
      if (i < 1) continue;
      if (i > n) break;
      a(r, k) = -a(r, k) * scal[k - 1] / scal[i - 1];
    }
  }
}

void dnjac(const limex::System& sys, const limex::JacobianPoint& at, double* fh,
           const limex::DifferenceIncrements& inc, double* ajac, double* bv1, int& nfcnj, double* fw) {
  const int n = sys.n;
  double* const y = at.y;
  const double *const fzero = at.fzero, *const scal = at.scal;
  double* const eta = inc.eta;
  for (int k = 1; k <= n; ++k) {
    int is = 0;
    for (;;) {
      double u = eta[k - 1] * scal[k - 1];
      if (fzero[k - 1] > 0.0) u = -u;
      const double ysave = y[k - 1];
      y[k - 1] = ysave + u;
      perturbed_residual(sys, at.t, y, fw, fh, bv1);
      ++nfcnj;
      y[k - 1] = ysave;
      const double q = scal[k - 1] / u;
      double sumd = difference_column(n, q, fzero, fh, scal, ajac + static_cast<std::ptrdiff_t>(n) * (k - 1));
      sumd = rms_over(sumd, n);
      if (sumd == 0.0 || is > 0) break;
      eta[k - 1] = adapted_increment(eta[k - 1], sumd, inc.epdiff, inc.epmin, inc.fmin);
      is = 1;
      if (!(inc.epmin > sumd)) break;
    }
  }
}

void bnjac(const limex::System& sys, int mbj, int mb, int ml, int mu, const limex::JacobianPoint& at,
           const limex::DifferenceIncrements& inc, double* ajac, double* bv1, int& nfcnj, double* fw, double* fh,
           double* u, double* ysav) {
  const int n = sys.n;
  double* const y = at.y;
  const double *const fzero = at.fzero, *const scal = at.scal;
  double* const eta = inc.eta;
  int* const iwu = sys.iwu;
  Array2<double> a(ajac, mbj, n);
  const int off = mbj - mb;  // the band occupies the last MB rows
  for (int k = 1; k <= n; ++k)
    for (int r = off + 1; r <= mbj; ++r) a(r, k) = 0.0;
  const int m = ml + mu + 1;
  for (int jj = 1; jj <= m; ++jj) {
    int is = 0;
    for (;;) {
      int nfine = 1;
      for (int k = jj; k <= n; k += m) {
        ysav[k - 1] = y[k - 1];
        u[k - 1] = scal[k - 1] * eta[k - 1];
        if (fzero[k - 1] > 0.0) u[k - 1] = -u[k - 1];
        y[k - 1] = ysav[k - 1] + u[k - 1];
        iwu[k - 1] = 1;
      }
      perturbed_residual(sys, at.t, y, fw, fh, bv1);
      ++nfcnj;
      for (int k = jj; k <= n; k += m) {
        y[k - 1] = ysav[k - 1];
        iwu[k - 1] = 0;
        u[k - 1] = scal[k - 1] / u[k - 1];
        double sumd = 0.0;
        const int ilo = std::max(k - mu, 1), ihi = std::min(k + ml, n);
        for (int i = ilo; i <= ihi; ++i) {
          const double d = fzero[i - 1] - fh[i - 1];
          a(off + i - k + mu + 1, k) = d * u[k - 1] / scal[i - 1];
          const double w = std::max(std::abs(fh[i - 1]), std::abs(fzero[i - 1]));
          if (w != 0.0) sumd += (d / w) * (d / w);
        }
        sumd = rms_over(sumd, n);
        if (sumd != 0.0 && is <= 0) {
          eta[k - 1] = adapted_increment(eta[k - 1], sumd, inc.epdiff, inc.epmin, inc.fmin);
          if (inc.epmin > sumd) nfine = 0;
        }
      }
      if (nfine == 1) break;
      is = 1;
    }
  }
}

namespace {

// Common body of the two block-tridiagonal difference Jacobians.  With
// `flags` the perturbed components are marked in IWU; with `dq` the
// quotients are first formed for all rows, then scaled block by block.
void block_tridiagonal_differences(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at,
                                   double del, double* ajac, double* bv1, int& nfcnj, double* yw, double* fh,
                                   double* fw, double* dq, bool flags) {
  const int n = sys.n;
  const double *const y = at.y, *const fzero = at.fzero, *const scal = at.scal;
  int* const iwu = sys.iwu;
  BlockTri bt{ajac, nd0, nd1};
  for (int i = 0; i < n; ++i) yw[i] = y[i];
  for (int g = 1; g <= 3; ++g) {
    for (int c = 1; c <= nd0; ++c) {
      for (int b = g; b <= nd1; b += 3) {
        const int k = (b - 1) * nd0 + c;
        yw[k - 1] += del * scal[k - 1];
        if (flags) iwu[k - 1] = 1;
      }
      perturbed_residual(sys, at.t, yw, fw, fh, bv1);
      ++nfcnj;
      if (dq != nullptr)
        for (int i = 0; i < n; ++i) dq[i] = (fzero[i] - fh[i]) / del;
      auto value = [&](int i) {
        return dq != nullptr ? dq[i - 1] / scal[i - 1] : (fzero[i - 1] - fh[i - 1]) / (del * scal[i - 1]);
      };
      for (int b = g; b <= nd1; b += 3) {
        const int k = (b - 1) * nd0 + c;
        yw[k - 1] = y[k - 1];
        if (flags) iwu[k - 1] = 0;
        // Column c of the blocks coupling block column b: left block of
        // block row b+1, diagonal block of b, right block of block row b-1.
        if (b < nd1)
          for (int r = 1; r <= nd0; ++r) bt(r, c, b + 1, 1) = value(b * nd0 + r);
        for (int r = 1; r <= nd0; ++r) bt(r, c, b, 2) = value((b - 1) * nd0 + r);
        if (b > 1)
          for (int r = 1; r <= nd0; ++r) bt(r, c, b - 1, 3) = value((b - 2) * nd0 + r);
      }
    }
  }
}

}  // namespace

void tnjac(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at, double del, double* ajac,
           double* bv1, int& nfcnj, double* yw, double* fh, double* w1, double* fw) {
  (void)w1;
  block_tridiagonal_differences(sys, nd0, nd1, at, del, ajac, bv1, nfcnj, yw, fh, fw, nullptr, true);
}

void otnjac(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at, double del, double* ajac,
            double* bv1, int& nfcnj, double* yw, double* fh, double* w1, double* fw, double* dq) {
  (void)w1;
  block_tridiagonal_differences(sys, nd0, nd1, at, del, ajac, bv1, nfcnj, yw, fh, fw, dq, false);
}

namespace {

// Difference quotient of row i for a perturbation of DEL·SCAL(k):
// -J(i,k)·SCAL(k)/SCAL(i).
inline double quotient(const double* fzero, const double* fh, const double* scal, double del, int i) {
  return (fzero[i - 1] - fh[i - 1]) / (del * scal[i - 1]);
}

// Common body of the two-dimensional difference Jacobians.  Blocks three
// points apart in both directions share no row of the stencil, so each of the
// nine groups costs ND0 evaluations.  The nine-point form marks the perturbed
// blocks in IWU.
void grid_differences(bool nine, const limex::System& sys, const limex_detail::Grid& grid,
                      const limex::JacobianPoint& at, double del, double* aja, double* ajb, double* ajc, double* bv1,
                      int& nfcnj, double* yw, double* fh, double* fw) {
  const int n = sys.n, nd0 = grid.nd0, nd1 = grid.nd1, nd2 = grid.nd2;
  const double *const y = at.y, *const fzero = at.fzero, *const scal = at.scal;
  int* const iwu = sys.iwu;
  const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0;
  auto index = [&](int c, int i, int j) { return ((j - 1) * nd1 + (i - 1)) * nd0 + c; };
  // Entry (r, c) of the block of point i, plane p (1..3, or 1 for the single
  // plane of the five-point parts A and C), line l of a part.
  auto entry = [&](double* part, int np, int r, int c, int i, int p, int l) -> double& {
    return part[(r - 1) + nd0 * (c - 1) +
                q * ((i - 1) + static_cast<std::ptrdiff_t>(nd1) * ((p - 1) + np * static_cast<std::ptrdiff_t>(l - 1)))];
  };
  for (int i = 0; i < n; ++i) yw[i] = y[i];
  for (int g2 = 1; g2 <= 3; ++g2) {
    for (int g1 = 1; g1 <= 3; ++g1) {
      for (int c = 1; c <= nd0; ++c) {
        for (int j = g2; j <= nd2; j += 3)
          for (int i = g1; i <= nd1; i += 3) {
            const int k = index(c, i, j);
            yw[k - 1] += del * scal[k - 1];
            if (nine) iwu[i + (j - 1) * nd1 - 1] = 1;
          }
        perturbed_residual(sys, at.t, yw, fw, fh, bv1);
        ++nfcnj;
        for (int j = g2; j <= nd2; j += 3)
          for (int i = g1; i <= nd1; i += 3) {
            const int k = index(c, i, j);
            yw[k - 1] = y[k - 1];
            if (nine) {
              iwu[i + (j - 1) * nd1 - 1] = 0;
              // Every grid neighbour (i+di, j+dj): part A for the line above,
              // B for the same line, C for the line below, plane 2-di.
              for (int dj = -1; dj <= 1; ++dj) {
                const int jj = j + dj;
                if (jj < 1 || jj > nd2) continue;
                double* part = dj > 0 ? aja : (dj == 0 ? ajb : ajc);
                const int line = dj < 0 ? jj : j;
                for (int di = -1; di <= 1; ++di) {
                  const int ii = i + di;
                  if (ii < 1 || ii > nd1) continue;
                  for (int r = 1; r <= nd0; ++r)
                    entry(part, 3, r, c, ii, 2 - di, line) = quotient(fzero, fh, scal, del, index(r, ii, jj));
                }
              }
            } else {
              for (int r = 1; r <= nd0; ++r) {
                if (i < nd1) entry(ajb, 3, r, c, i + 1, 1, j) = quotient(fzero, fh, scal, del, index(r, i + 1, j));
                entry(ajb, 3, r, c, i, 2, j) = quotient(fzero, fh, scal, del, index(r, i, j));
                if (i > 1) entry(ajb, 3, r, c, i - 1, 3, j) = quotient(fzero, fh, scal, del, index(r, i - 1, j));
                if (j > 1) entry(ajc, 1, r, c, i, 1, j - 1) = quotient(fzero, fh, scal, del, index(r, i, j - 1));
                if (j < nd2) entry(aja, 1, r, c, i, 1, j) = quotient(fzero, fh, scal, del, index(r, i, j + 1));
              }
            }
          }
      }
    }
  }
}

}  // namespace

void pnjac(const limex::System& sys, const limex_detail::Grid& grid, const limex::JacobianPoint& at, double del,
           double* aja, double* ajb, double* ajc, double* bv1, int& nfcnj, double* yw, double* fh, double* fw) {
  grid_differences(false, sys, grid, at, del, aja, ajb, ajc, bv1, nfcnj, yw, fh, fw);
}

void nnjac(const limex::System& sys, const limex_detail::Grid& grid, const limex::JacobianPoint& at, double del,
           double* aja, double* ajb, double* ajc, double* bv1, int& nfcnj, double* yw, double* fh, double* fw) {
  grid_differences(true, sys, grid, at, del, aja, ajb, ajc, bv1, nfcnj, yw, fh, fw);
}

void ctnjac(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at, double del, double* ajac,
            double* ajq, double* bv1, int& nfcnj, double* yw, double* fh, double* w1, double* fw) {
  (void)w1;
  const int n = sys.n;
  const double *const y = at.y, *const fzero = at.fzero, *const scal = at.scal;
  BlockTri bt{ajac, nd0, nd1};
  const std::ptrdiff_t q = static_cast<std::ptrdiff_t>(nd0) * nd0;
  auto corner = [&](int m, int r, int c) -> double& { return ajq[(r - 1) + nd0 * (c - 1) + q * (m - 1)]; };
  // Column c of the blocks that couple block column b: the planes of block
  // rows b-1, b, b+1 that exist, and the corner blocks of the column.
  auto store = [&](int b, int c) {
    for (int r = 1; r <= nd0; ++r) {
      if (b < nd1) bt(r, c, b + 1, 1) = quotient(fzero, fh, scal, del, b * nd0 + r);
      bt(r, c, b, 2) = quotient(fzero, fh, scal, del, (b - 1) * nd0 + r);
      if (b > 1) bt(r, c, b - 1, 3) = quotient(fzero, fh, scal, del, (b - 2) * nd0 + r);
      for (int m = 1; m <= 6; ++m) {
        const limex_detail::CornerBlock cb = limex_detail::cyclic_corner(m, nd1);
        if (cb.col == b && cb.row >= 1 && cb.row <= nd1) corner(m, r, c) = quotient(fzero, fh, scal, del, (cb.row - 1) * nd0 + r);
      }
    }
  };
  // Groups: interior block columns three apart (g = 3, 4, 5 up to ND1-2),
  // then the columns 1, 2, ND1-1 and ND1 each alone, since the corner blocks
  // couple them to the far end of the chain.
  auto group = [&](int first, int step, int last) {
    // A ring too short for this column gives an empty group (still evaluated).
    last = std::min(last, nd1);
    if (first < 1) first = last + 1;
    for (int c = 1; c <= nd0; ++c) {
      for (int b = first; b <= last; b += step) {
        const int k = (b - 1) * nd0 + c;
        yw[k - 1] += del * scal[k - 1];
      }
      perturbed_residual(sys, at.t, yw, fw, fh, bv1);
      ++nfcnj;
      for (int b = first; b <= last; b += step) {
        const int k = (b - 1) * nd0 + c;
        yw[k - 1] = y[k - 1];
        store(b, c);
      }
    }
  };
  for (int i = 0; i < n; ++i) yw[i] = y[i];
  for (int g = 3; g <= 5; ++g) group(g, 3, nd1 - 2);
  group(1, 1, 1);
  group(2, 1, 2);
  group(nd1 - 1, 1, nd1 - 1);
  group(nd1, 1, nd1);
}

}  // namespace diviva
