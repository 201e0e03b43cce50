// Linear-solver dispatch over the structured storage types, and matrix norms.

#include "diviva/linalg/linsol.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/blocktri.h"
#include "diviva/linalg/linpack.h"

namespace diviva {

namespace {

// Dump of a failed system before the program ends; kept behind a switch that is off.
constexpr bool dump_failed_systems = false;
constexpr int nfierr = 90;

// Accumulates the three norms over the entries of a matrix.
class NormAccumulator {
 public:
  explicit NormAccumulator(int kind) : kind_(kind) {}
  void entry(double v) {
    const double a = std::abs(v);
    if (kind_ == 2) {
      value_ = std::max(value_, a);
    } else if (kind_ == 3) {
      row_ += a;
    } else {
      value_ += v * v;
    }
  }
  // Folds the finished row into the maximum and clears the sum, so that the next row starts from
  // zero.
  void end_row() {
    if (kind_ == 3) value_ = std::max(value_, row_);
    row_ = 0.0;
  }
  double result() const { return kind_ == 2 || kind_ == 3 ? value_ : std::sqrt(value_); }

 private:
  int kind_;
  double value_ = 0.0;
  double row_ = 0.0;
};

}  // namespace

void linsol(int mode, int* imat, int n, double atol, double rtol, int& maxit, double* x, double* w, int lrw,
            double* rw, int /*liw*/, int* /*iw*/, int* ipvt, int& la, double* a, double* b, int& ifail) {
  ifail = 0;
  const int type = imat[imat_type - 1];
  if (type < kStorageDense || type > kStorageCyclic) {
    ifail = type;
    return;
  }
  if (type >= kStorageFivePoint) {
    linsol_structured(mode, imat, n, atol, rtol, maxit, x, w, lrw, rw, ipvt, la, a, b, ifail);
    return;
  }
  // Modes 1 and 2 reuse the factors that an earlier call left in a and ipvt; any other mode
  // factors first and overwrites a.
  const bool solve_only = mode == 1 || mode == 2;
  switch (type) {
    case kStorageDense:
      if (solve_only) {
        subst(n, a, ipvt, b);
      } else {
        // Factors and solves in one call; on a zero pivot b keeps the right-hand side.
        lingl(n, a, ipvt, b, ifail);
      }
      break;
    case kStorageBand: {
      const int ml = imat[imat_size1 - 1];
      const int mu = imat[imat_size2 - 1];
      const int mbh = imat[imat_size3 - 1];
      if (!solve_only) dgbfa(a, mbh, n, ml, mu, ipvt, ifail);
      // dgbfa runs to the end even with a zero pivot, so this test is what keeps the solve from
      // dividing by it. With solve_only, ifail is still 0 from the top and the solve goes ahead.
      if (ifail <= 0) dgbsl(a, mbh, n, ml, mu, ipvt, b, 0);
      break;
    }
    default: {
      const int nd0 = imat[imat_size1 - 1];
      const int nd1 = imat[imat_size2 - 1];
      if (!solve_only) dgtfa(nd1, nd0, a, ifail);
      if (ifail <= 0) dgtsl(nd1, nd0, a, b);
      break;
    }
  }
  // With the switch off this branch never runs, and a singular system is reported only through
  // ifail.
  if (ifail > 0 && dump_failed_systems) {
    errlin(1, nfierr, imat, n, atol, rtol, maxit, x, w, ipvt, la, a, b);
    fortio::stop(1);
  }
}

void matnor(int kind, const int* imat, int n, int /*la*/, const double* a, double& anorm, int& ierr) {
  anorm = 0.0;
  ierr = 0;
  switch (imat[imat_type - 1]) {
    case kStorageDense: ddnorm(n, n, a, anorm, kind); break;
    case kStorageBand: {
      const int ml = imat[imat_size1 - 1];
      const int mu = imat[imat_size2 - 1];
      dbnorm(n, ml + mu + 1, ml, mu, a, anorm, kind);
      break;
    }
    // The second size word is the number of block rows, the first the order of each block.
    case kStorageBlockTridiagonal: dtnorm(imat[imat_size2 - 1], imat[imat_size1 - 1], a, anorm, kind); break;
    default:
      ierr = imat[imat_type - 1];
      break;
  }
}

void ddnorm(int nr, int nc, const double* a, double& anorm, int kind) {
  NormAccumulator acc(kind);
  for (int i = 0; i < nr; ++i) {
    // Walks along a row, stepping nr elements through the column-major array, because the row sums
    // need complete rows.
    for (int k = 0; k < nc; ++k) acc.entry(a[i + static_cast<std::ptrdiff_t>(k) * nr]);
    acc.end_row();
  }
  anorm = acc.result();
}

void dbnorm(int n, int mb, int ml, int mu, const double* a, double& anorm, int kind) {
  NormAccumulator acc(kind);
  for (int i = 1; i <= n; ++i) {
    // Clips the band at the matrix edges: with n = 5, ml = 1, mu = 2, row 5 covers only columns 4
    // and 5.
    for (int k = std::max(1, i - ml); k <= std::min(n, i + mu); ++k) {
      // The diagonal sits at offset mu of each column, with no fill-in rows above the band. For mu
      // = 2 and mb = 4, entry (3,4) is a[1 + 12].
      acc.entry(a[(mu + i - k) + static_cast<std::ptrdiff_t>(k - 1) * mb]);
    }
    acc.end_row();
  }
  anorm = acc.result();
}

void dtnorm(int nd1, int nd0, const double* a, double& anorm, int kind) {
  NormAccumulator acc(kind);
  const std::ptrdiff_t bsize = static_cast<std::ptrdiff_t>(nd0) * nd0;
  // Blocks are stored contiguously, all nd1 block rows of one plane before the next plane. With
  // nd0 = 2 and nd1 = 3, block(2, 3) starts at 4 * (1 + 3 * 2) = 28.
  auto block = [&](int k, int plane) { return a + bsize * ((k - 1) + static_cast<std::ptrdiff_t>(nd1) * (plane - 1)); };
  for (int k = 1; k <= nd1; ++k) {
    // The first block row has no left neighbour and the last no right one, so those blocks are
    // skipped; with nd1 = 1 only plane 2 is read.
    const int first_plane = k == 1 ? 2 : 1;
    const int last_plane = k == nd1 ? 2 : 3;
    // Row c runs across the blocks of all its planes before end_row, giving the sum over the full
    // matrix row.
    for (int c = 0; c < nd0; ++c) {
      for (int plane = first_plane; plane <= last_plane; ++plane) {
        const double* blk = block(k, plane);
        for (int j = 0; j < nd0; ++j) acc.entry(blk[c + static_cast<std::ptrdiff_t>(j) * nd0]);
      }
      acc.end_row();
    }
  }
  anorm = acc.result();
}

void errlin(int job, int nfierr_unit, const int* imat, int n, double atol, double rtol, int maxit, const double* x,
            const double* w, const int* /*ipvt*/, int la, const double* a, const double* b) {
  if (job != 1) return;
  // A negative n becomes 0 here, since converting it directly to size_t would give a huge span
  // length.
  const auto nn = static_cast<std::size_t>(std::max(n, 0));
  fortio::write(nfierr_unit, "*", {std::span<const int>(imat, imat_words)});
  fortio::write(nfierr_unit, "*", {n, la});
  fortio::write(nfierr_unit, "*", {atol, rtol, maxit, la});
  fortio::write(nfierr_unit, "*", {std::span<const double>(a, static_cast<std::size_t>(std::max(la, 0)))});
  fortio::write(nfierr_unit, "*", {std::span<const double>(x, nn)});
  fortio::write(nfierr_unit, "*", {std::span<const double>(w, nn)});
  fortio::write(nfierr_unit, "*", {std::span<const double>(b, nn)});
}

}  // namespace diviva
