// Cyclic block-tridiagonal matrices: products, row sums, preconditioners of the
// secant solver and the iteration on the splitting into the block-tridiagonal
// part and the corner blocks.

#include "diviva/linalg/cyclic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/blocktri.h"
#include "diviva/linalg/linpack.h"
#include "diviva/linalg/linsol.h"
#include "diviva/linalg/ninept.h"
#include "diviva/linalg/sweeps.h"

namespace diviva {

namespace {

// Read-only view of the three planes, with k and plane counted from 1; it borrows bt and owns
// nothing. The blocks of a plane lie one after another, plane behind plane: for nd0 = 2 and nd1 =
// 4, blk(3, 2) starts at word 4 * (2 + 4) = 24.
struct Chain {
  int nd0;
  int nd1;
  const double* bt;
  std::ptrdiff_t nq() const { return static_cast<std::ptrdiff_t>(nd0) * nd0; }
  const double* blk(int k, int plane) const { return bt + nq() * ((k - 1) + static_cast<std::ptrdiff_t>(nd1) * (plane - 1)); }
};

inline double* vblk(double* v, int nd0, int k) { return v + static_cast<std::ptrdiff_t>(k - 1) * nd0; }
inline const double* vblk(const double* v, int nd0, int k) { return v + static_cast<std::ptrdiff_t>(k - 1) * nd0; }

// y (+/-)= Q x over the six corner blocks.
void corner_product(int nd0, int nd1, const double* q, const double* x, double* y, int sign) {
  const std::ptrdiff_t nq = static_cast<std::ptrdiff_t>(nd0) * nd0;
  for (int j = 1; j <= 6; ++j) {
    const CornerBlock c = cyclic_corner(j, nd1);
    // Block rows 1 and nd1 each receive two corner blocks, so sign must be nonzero: with 0 the
    // second product would overwrite the first.
    dgqmmv(nd0, q + (j - 1) * nq, vblk(x, nd0, c.col), vblk(y, nd0, c.row), sign);
  }
}

}  // namespace

// x and y must not overlap, because block row k still reads block k-1 of x after block k-1 of y
// has been written.
void blocktri_product(int nd0, int nd1, const double* bt, const double* x, double* y, int job) {
  const Chain t{nd0, nd1, bt};
  if (job == 0) std::fill(y, y + static_cast<std::ptrdiff_t>(nd0) * nd1, 0.0);
  // Job 0 becomes an addition onto the cleared y, since up to three products are summed into one
  // block row.
  const int sign = job < 0 ? -1 : 1;
  for (int k = 1; k <= nd1; ++k) {
    // The left block of row 1 and the right block of row nd1 lie outside the matrix and are never
    // read.
    if (k > 1) dgqmmv(nd0, t.blk(k, 1), vblk(x, nd0, k - 1), vblk(y, nd0, k), sign);
    dgqmmv(nd0, t.blk(k, 2), vblk(x, nd0, k), vblk(y, nd0, k), sign);
    if (k < nd1) dgqmmv(nd0, t.blk(k, 3), vblk(x, nd0, k + 1), vblk(y, nd0, k), sign);
  }
}

void trimul(int nd0, int nd1, const double* bt, const double* x, double* y, int& job) {
  if (nd1 < 3) {
    job = -1;
    return;
  }
  blocktri_product(nd0, nd1, bt, x, y, job);
}

void cmulti(int /*n*/, const double* x, double* y, int /*la*/, const double* a, const int* imat, int /*isym*/) {
  const int nd0 = imat[imat_size1 - 1];
  const int nd1 = imat[imat_size2 - 1];
  const std::ptrdiff_t ndt = 3 * static_cast<std::ptrdiff_t>(nd0) * nd0 * nd1;
  // Short chains too get the whole block-tridiagonal part.
  blocktri_product(nd0, nd1, a, x, y, 0);
  // Has to follow the planes' product, which clears y; this one only adds to it.
  corner_product(nd0, nd1, a + ndt, x, y, 1);
}

void trirsu(int nd0, int nd1, const double* bt, double* s, int /*job*/) {
  const Chain t{nd0, nd1, bt};
  std::fill(s, s + static_cast<std::ptrdiff_t>(nd0) * nd1, 0.0);
  for (int k = 1; k <= nd1; ++k) {
    if (k > 1) denrsu(nd0, nd0, t.blk(k, 1), vblk(s, nd0, k));
    denrsu(nd0, nd0, t.blk(k, 2), vblk(s, nd0, k));
    if (k < nd1) denrsu(nd0, nd0, t.blk(k, 3), vblk(s, nd0, k));
  }
}

void dtprei(int ijpre, int nd0, int nd1, int n, int /*ndt*/, const double* a, int lrw, int& ndp, double* rwp,
            int* ipvt, int& ifail) {
  ifail = 0;
  // The length check comes before anything is written to rwp.
  if (!block_prec_size(ijpre, nd0, nd1, n, lrw, ndp, ifail)) return;
  // A row without entries in the planes is left unscaled.
  if (ijpre == kPrecRowSums) trirsu(nd0, nd1, a, rwp, 0);
  const std::ptrdiff_t nq = static_cast<std::ptrdiff_t>(nd0) * nd0;
  // The diagonal blocks start at plane 2, nd1 blocks in. The other pointer skips the unused left
  // block of row 1, which the factorisation replaces by zeros.
  block_prec_factor(ijpre, nd0, nd1, n, a + nq * nd1, a + nq, rwp, ipvt, ifail);
}

void dtprec(int ijpre, int nd0, int nd1, int n, int /*la*/, const double* /*a*/, int /*lp*/, double* rwp,
            const int* ipvt, const double* r, double* z, int& ifail) {
  ifail = block_prec_apply(ijpre, nd0, nd1, n, rwp, ipvt, r, z) ? 0 : -8;
}

void tpreco(int n, const double* r, double* z, int /*la*/, const double* a, const int* imat, int /*isym*/, int lp,
            double* rwp, int /*np*/, const int* ipvt) {
  int ifail = 0;
  dtprec(imat[imat_ijpre - 1], imat[imat_size1 - 1], imat[imat_size2 - 1], n, imat[imat_itmat_length - 1], a, lp, rwp,
         ipvt, r, z, ifail);
  // There is no error argument to return, so a bad selector is only reported on unit 6 and the
  // caller goes on with z = r.
  if (ifail != 0) fortio::write(6, "*", {" PREC IFAIL", ifail});
}

void dcitsl(int n, int nd0, int nd1, double* bt, const double* q, double* b, double* x, double* w, double rtol,
            double atol, int maxit, int ijgs, int& ifail) {
  // Outside this range bt must already hold the factors from an earlier call; factoring them again
  // would destroy them.
  if (ijgs >= -2 && ijgs <= 2) {
    int info = 0;
    dgtfa(nd1, nd0, bt, info);
    if (info != 0) {
      ifail = 1;
      return;
    }
  }
  const int aj = std::abs(ijgs);
  // For example, ijgs = 2 factors and keeps x, 3 reuses the factors but starts from zero, and -4
  // reuses both.
  if (aj != 2 && aj != 4) std::fill(x, x + n, 0.0);
  linalg_detail::SweepProgress progress;
  for (int niter = 1; niter <= maxit; ++niter) {
    std::copy(b, b + n, w);
    // One step solves T x_new = b - Q x_old in w, so b stays intact for the next step.
    corner_product(nd0, nd1, q, x, w, -1);
    dgtsl(nd1, nd0, bt, w);
    linalg_detail::SweepChange ch;
    for (int i = 0; i < n; ++i) {
      const double d = w[i] - x[i];
      x[i] = w[i];
      ch.add(i, d);
    }
    // Zero means continue. Only a negative outcome copies the solution to b; after a failure b
    // still holds the right-hand side and x the last iterate.
    if (const int outcome = progress.after(niter, ch.absmax, ch.rms(n), rtol, atol); outcome != 0) {
      ifail = outcome;
      if (outcome < 0) std::copy(x, x + n, b);
      return;
    }
  }
  ifail = 2;
}

}  // namespace diviva
