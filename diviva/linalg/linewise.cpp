// Line relaxation and products for two-dimensional block matrices stored line
// by line (block-tridiagonal lines, block-diagonal or block-tridiagonal
// couplings between neighbouring lines).

#include "diviva/linalg/linewise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/blocktri.h"
#include "diviva/linalg/cyclic.h"
#include "diviva/linalg/sweeps.h"

namespace diviva {

namespace {

// Offsets of the line-wise arrays.
struct Lines {
  int nd0;
  int nd1;
  // The cast comes before the multiplication, so this and the offsets built on it are formed in
  // ptrdiff_t and do not overflow int on large grids.
  std::ptrdiff_t nq() const { return static_cast<std::ptrdiff_t>(nd0) * nd0; }
  // Start of line l of a vector.
  std::ptrdiff_t vec(int l) const { return static_cast<std::ptrdiff_t>(l - 1) * nd0 * nd1; }
  // Start of line l of a block-diagonal coupling part.
  std::ptrdiff_t diag(int l) const { return nq() * nd1 * (l - 1); }
  // Start of line l of a block-tridiagonal part.
  std::ptrdiff_t tri(int l) const { return 3 * nq() * nd1 * (l - 1); }
};

// Selects the storage of the couplings and the block routine in line_product: block-diagonal for
// five_point, block-tridiagonal for the other two, with a and c trading places for transposed.
enum class LineKernel { five_point, nine_point, transposed };

// Works in three passes over the lines: the diagonal part b, then the couplings that carry line l
// into line l+1, then those that carry line l+1 back into line l. x and y must not overlap, since
// y changes while x is still being read.
void line_product(LineKernel kind, int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b,
                  const double* c, const double* x, double* y, int& job) {
  if (nd2 < 2) {
    job = -1;
    return;
  }
  const Lines g{nd0, nd1};
  // Overwriting is done as clear, then add. The kernels below therefore get +1 or -1 and not 0,
  // which would wipe out what earlier passes put into y. g.vec(nd2 + 1) is the length of the whole
  // vector.
  if (job == 0) std::fill(y, y + g.vec(nd2 + 1), 0.0);
  const int sign = job < 0 ? -1 : 1;
  for (int l = 1; l <= nd2; ++l) {
    // A fresh copy for each call, so the sign used for the next line does not depend on what the
    // product routine does with its argument.
    int j = sign;
    if (kind == LineKernel::transposed) {
      dttmul(nd0, nd1, b + g.tri(l), x + g.vec(l), y + g.vec(l), j);
    } else {
      trimul(nd0, nd1, b + g.tri(l), x + g.vec(l), y + g.vec(l), j);
    }
  }
  // In the transpose, the block below the diagonal is the transposed block from above it. That is
  // why the transposed case takes c here, where the others take a, and a in the pass after this
  // one.
  for (int l = 1; l <= nd2m; ++l) {
    int j = sign;
    switch (kind) {
      case LineKernel::five_point: monmul(nd0, nd1, a + g.diag(l), x + g.vec(l), y + g.vec(l + 1), sign); break;
      case LineKernel::nine_point: trimul(nd0, nd1, a + g.tri(l), x + g.vec(l), y + g.vec(l + 1), j); break;
      case LineKernel::transposed: dttmul(nd0, nd1, c + g.tri(l), x + g.vec(l), y + g.vec(l + 1), j); break;
    }
  }
  for (int l = 1; l <= nd2m; ++l) {
    int j = sign;
    switch (kind) {
      case LineKernel::five_point: monmul(nd0, nd1, c + g.diag(l), x + g.vec(l + 1), y + g.vec(l), sign); break;
      case LineKernel::nine_point: trimul(nd0, nd1, c + g.tri(l), x + g.vec(l + 1), y + g.vec(l), j); break;
      case LineKernel::transposed: dttmul(nd0, nd1, a + g.tri(l), x + g.vec(l + 1), y + g.vec(l), j); break;
    }
  }
}

// Factors every line; false when a line is singular.
bool factor_lines(const Lines& g, int nd2, double* b) {
  for (int l = 1; l <= nd2; ++l) {
    int info = 0;
    dgtfa(g.nd1, g.nd0, b + g.tri(l), info);
    // Stops at the first singular line. The lines before it already hold their factors, so b can
    // no longer be used as the original matrix.
    if (info != 0) return false;
  }
  return true;
}

// Row of the equation with the largest change, block by block, on unit 80.
void dump_largest_row(const Lines& g, int nd2, int nd2m, const double* a, const double* b, const double* c, int iii,
                      int lll, int kkk) {
  constexpr int unit = 80;
  const char* plane_label[3] = {",1,", ",2,", ",3,"};
  std::vector<double> values(static_cast<std::size_t>(g.nd0));
  for (int p = 1; p <= 3; ++p) {
    auto write_row = [&](const char* label, const double* part, int line) {
      // A block-tridiagonal line is stored as three planes of nd1 blocks. With nd0 = 2, nd1 = 3,
      // lll = 2 and p = 3 the block starts 4 * (1 + 3 * 2) = 28 values into the line.
      const double* blk = part + g.nq() * ((lll - 1) + static_cast<std::ptrdiff_t>(g.nd1) * (p - 1));
      // Blocks are column-major, so consecutive entries of row iii lie nd0 apart.
      for (int j = 0; j < g.nd0; ++j) values[static_cast<std::size_t>(j)] = blk[(iii - 1) + static_cast<std::ptrdiff_t>(j) * g.nd0];
      fortio::write(unit, "*", {label, iii, ",J,", lll, plane_label[p - 1], line, ")"});
      fortio::write(unit, "(13(1PE9.2))", {values});
    };
    // The first line has no coupling to a line before it, the last none to a line after it.
    if (kkk >= 2) write_row(" A(", a + g.tri(kkk - 1), kkk - 1);
    write_row(" B(", b + g.tri(kkk), kkk);
    // nd2m is 1 even for a single line, so the second test is needed to know that a following line
    // exists.
    if (kkk <= nd2m && kkk < nd2) write_row(" C(", c + g.tri(kkk), kkk);
  }
}

}  // namespace

void monmul(int nd0, int nd1, const double* d, const double* x, double* y, int job) {
  const std::ptrdiff_t nq = static_cast<std::ptrdiff_t>(nd0) * nd0;
  if (job == 0) std::fill(y, y + static_cast<std::ptrdiff_t>(nd0) * nd1, 0.0);
  const int sign = job < 0 ? -1 : 1;
  for (int k = 1; k <= nd1; ++k) {
    const std::ptrdiff_t off = static_cast<std::ptrdiff_t>(k - 1) * nd0;
    dgqmmv(nd0, d + (k - 1) * nq, x + off, y + off, sign);
  }
}

void penmul(int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b, const double* c, const double* x,
            double* y, int& job) {
  line_product(LineKernel::five_point, nd0, nd1, nd2, nd2m, a, b, c, x, y, job);
}

void dnmmul(int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b, const double* c, const double* x,
            double* y, int& job) {
  line_product(LineKernel::nine_point, nd0, nd1, nd2, nd2m, a, b, c, x, y, job);
}

void dntmul(int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b, const double* c, const double* x,
            double* y, int& job) {
  line_product(LineKernel::transposed, nd0, nd1, nd2, nd2m, a, b, c, x, y, job);
}

// A sweep sets x = rhs, subtracts the couplings times w, solves with the factored lines and
// compares the result with w. b is overwritten by its factors when they are formed here, and rhs
// stays the right-hand side until convergence.
void dpitsl(const LineGrid& grid, const double* a, double* b, const double* c, double* rhs, double* x, double* w,
            double rtol, double /*atol*/, int maxit, int ijgs, int& ifail) {
  const int n = grid.n, nd0 = grid.nd0, nd1 = grid.nd1, nd2 = grid.nd2, nd2m = grid.nd2m;
  const Lines g{nd0, nd1};
  // With ijgs = +-3 the factorisation is skipped, so b must already hold the factors from an
  // earlier call.
  if (ijgs != 3 && ijgs != -3 && !factor_lines(g, nd2, b)) {
    ifail = 1;
    return;
  }
  if (nd2 == 1) {
    dgtsl(nd1, nd0, b, rhs);
    return;
  }
  if (nd2 < 1) {
    ifail = 9;
    return;
  }
  if (std::abs(ijgs) != 2) std::fill(w, w + n, 0.0);
  const std::ptrdiff_t line_len = g.vec(2);
  int niter = 0;
  while (true) {
    ++niter;
    // Tested before the sweep, so up to maxit sweeps run, and maxit < 1 fails without doing one.
    if (niter > maxit) {
      ifail = 2;
      return;
    }
    std::copy(rhs, rhs + n, x);
    double sumsq = 0.0;
    // Jacobi: the couplings of all lines are applied with the old w before a line is solved, and w
    // is replaced only after the last solve. Updating w earlier would turn this into another
    // iteration.
    if (ijgs < 1) {
      for (int l = 1; l <= nd2m; ++l) {
        monmul(nd0, nd1, a + g.diag(l), w + g.vec(l), x + g.vec(l + 1), -1);
        monmul(nd0, nd1, c + g.diag(l), w + g.vec(l + 1), x + g.vec(l), -1);
      }
      for (int l = 1; l <= nd2; ++l) dgtsl(nd1, nd0, b + g.tri(l), x + g.vec(l));
      for (int i = 0; i < n; ++i) {
        const double d = x[i] - w[i];
        sumsq += d * d;
        w[i] = x[i];
      }
    } else {
      // Gauss-Seidel: w is updated as soon as a line is solved, so line l sees the new line l-1
      // and the old line l+1. The order of the lines is part of the method.
      for (int l = 1; l <= nd2; ++l) {
        double* xl = x + g.vec(l);
        double* wl = w + g.vec(l);
        if (l >= 2) monmul(nd0, nd1, a + g.diag(l - 1), w + g.vec(l - 1), xl, -1);
        if (l <= nd2m) monmul(nd0, nd1, c + g.diag(l), w + g.vec(l + 1), xl, -1);
        dgtsl(nd1, nd0, b + g.tri(l), xl);
        for (std::ptrdiff_t i = 0; i < line_len; ++i) {
          const double d = xl[i] - wl[i];
          sumsq += d * d;
          wl[i] = xl[i];
        }
      }
    }
    // Converged when the change fell below RTOL; a change (or an RTOL) that
    // is not a number never converges: the sweeps have failed.
    const double err = std::sqrt(sumsq / n);
    // The comparison is strict: a change equal to rtol goes on to another sweep, and rtol = 0 runs
    // until the sweep limit even when the iterate has stopped changing.
    if (err < rtol) break;
    if (!(rtol <= err)) {
      ifail = 2;
      return;
    }
  }
  ifail = -niter;
  std::copy(w, w + n, rhs);
}

void dnitsl(const LineGrid& grid, const double* a, double* b, const double* c, double* rhs, double* x, double* w,
            double rtol, double atol, int maxit, int ijgs, int& ifail) {
  const int n = grid.n, nd0 = grid.nd0, nd1 = grid.nd1, nd2 = grid.nd2, nd2m = grid.nd2m;
  const Lines g{nd0, nd1};
  // Outside -2..2 the lines are taken as already factored in b. A start from the previous w is
  // thus possible with new factors (2) or with kept ones (4).
  if (ijgs >= -2 && ijgs <= 2 && !factor_lines(g, nd2, b)) {
    ifail = 1;
    return;
  }
  if (nd2 == 1) {
    dgtsl(nd1, nd0, b, rhs);
    return;
  }
  if (nd2 < 1) {
    ifail = 9;
    return;
  }
  const int aj = std::abs(ijgs);
  if (aj != 2 && aj != 4) std::fill(w, w + n, 0.0);
  constexpr double omega = 1.0;
  const std::ptrdiff_t line_len = g.vec(2);
  linalg_detail::SweepProgress progress;
  linalg_detail::SweepChange ch;
  // Turns the 0-based position of the largest change into block row, block and line. For nd0 = 2,
  // nd1 = 3 and imax = 9: kblk = 5, iii = 2, kkk = 2 and lll = 2.
  auto fail = [&]() {
    ifail = 2;
    const int kblk = static_cast<int>(ch.imax / nd0) + 1;
    const int iii = static_cast<int>(ch.imax % nd0) + 1;
    const int kkk = (kblk - 1) / nd1 + 1;
    const int lll = kblk - (kkk - 1) * nd1;
    dump_largest_row(g, nd2, nd2m, a, b, c, iii, lll, kkk);
  };
  for (int niter = 1;; ++niter) {
    if (niter > maxit) {
      fail();
      return;
    }
    std::copy(rhs, rhs + n, x);
    // Reset after the limit test above, so a failure on the limit still reports the largest change
    // of the last completed sweep.
    ch = linalg_detail::SweepChange{};
    if (ijgs < 1) {
      // Couplings are applied with the whole block-tridiagonal product, for any line length.
      for (int l = 1; l <= nd2m; ++l) {
        blocktri_product(nd0, nd1, a + g.tri(l), w + g.vec(l), x + g.vec(l + 1), -1);
        blocktri_product(nd0, nd1, c + g.tri(l), w + g.vec(l + 1), x + g.vec(l), -1);
      }
      for (int l = 1; l <= nd2; ++l) dgtsl(nd1, nd0, b + g.tri(l), x + g.vec(l));
      for (int i = 0; i < n; ++i) {
        const double d = x[i] - w[i];
        ch.add(i, d);
        w[i] = x[i];
      }
    } else {
      for (int l = 1; l <= nd2; ++l) {
        double* xl = x + g.vec(l);
        double* wl = w + g.vec(l);
        if (l >= 2) blocktri_product(nd0, nd1, a + g.tri(l - 1), w + g.vec(l - 1), xl, -1);
        if (l <= nd2m) blocktri_product(nd0, nd1, c + g.tri(l), w + g.vec(l + 1), xl, -1);
        dgtsl(nd1, nd0, b + g.tri(l), xl);
        for (std::ptrdiff_t i = 0; i < line_len; ++i) {
          const double d = xl[i] - wl[i];
          // The index is counted from the start of the whole vector, not of the line, because
          // fail() derives the line from it.
          ch.add(g.vec(l) + i, d);
          wl[i] += omega * d;
        }
      }
    }
    const double abseuk = ch.rms(n);
    linalg_detail::write_sweep_line(nd0, nd1, ch, abseuk);
    // Zero means another sweep. A positive outcome is a failure, and a negative one goes straight
    // into ifail with the iterate copied to rhs.
    if (const int outcome = progress.after(niter, ch.absmax, abseuk, rtol, atol); outcome != 0) {
      if (outcome > 0) return fail();
      ifail = outcome;
      std::copy(w, w + n, rhs);
      return;
    }
  }
}

}  // namespace diviva
