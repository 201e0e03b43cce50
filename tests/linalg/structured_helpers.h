#pragma once
// Dense reference forms of the two-dimensional and cyclic block matrices and
// their packing into the structured storage layouts.

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

#include "diviva/linalg/linpack.h"
#include "linalg/helpers.h"

namespace structured_test {

using linalg_test::Dense;

inline std::size_t sz(long long i) { return static_cast<std::size_t>(i); }

// Solution of the dense system by LINPACK LU.
inline std::vector<double> dense_solve(Dense a, std::vector<double> b) {
  const int n = a.rows;
  std::vector<int> ipvt(sz(n));
  int info = 0;
  diviva::dgefa(a.data(), n, n, ipvt.data(), info);
  diviva::dgesl(a.data(), n, n, ipvt.data(), b.data(), 0);
  return b;
}

// Block (rb, cb) of a dense matrix of nd0 x nd0 blocks, column-major.
inline void get_block(const Dense& m, int nd0, int rb, int cb, double* blk) {
  for (int c = 1; c <= nd0; ++c)
    for (int r = 1; r <= nd0; ++r) blk[sz((r - 1) + (c - 1) * nd0)] = m((rb - 1) * nd0 + r, (cb - 1) * nd0 + c);
}

// Fills block (rb, cb) with random entries of size `scale` (plus `boost` on its diagonal).
inline void random_block(Dense& m, int nd0, int rb, int cb, std::mt19937& gen, double scale, double boost = 0.0) {
  std::uniform_real_distribution<double> dist(-scale, scale);
  for (int c = 1; c <= nd0; ++c)
    for (int r = 1; r <= nd0; ++r) m((rb - 1) * nd0 + r, (cb - 1) * nd0 + c) = dist(gen) + (r == c ? boost : 0.0);
}

// Block matrix on a grid of nd1 points per line and nd2 lines; point (i, j) is
// coupled with (i +- 1, j) and (i, j +- 1), and with nine = true also with the
// diagonal neighbours.  Strongly diagonally dominant.
inline Dense grid_matrix(int nd0, int nd1, int nd2, bool nine, unsigned seed, double off = 0.3) {
  const int nb = nd1 * nd2;
  Dense m(nb * nd0, nb * nd0);
  std::mt19937 gen(seed);
  const double boost = 1.5 + nd0 * (1.0 + 8.0 * off);
  for (int j = 1; j <= nd2; ++j)
    for (int i = 1; i <= nd1; ++i)
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          const int i2 = i + di, j2 = j + dj;
          if (i2 < 1 || i2 > nd1 || j2 < 1 || j2 > nd2) continue;
          if (!nine && di != 0 && dj != 0) continue;
          const int rb = i + (j - 1) * nd1, cb = i2 + (j2 - 1) * nd1;
          random_block(m, nd0, rb, cb, gen, rb == cb ? 1.0 : off, rb == cb ? boost : 0.0);
        }
  return m;
}

// Five-point storage A | B | C (ND2M = ND2-1, or 1 for a single line).
inline std::vector<double> pack_five_point(const Dense& m, int nd0, int nd1, int nd2) {
  const int nq = nd0 * nd0, nd2m = nd2 >= 2 ? nd2 - 1 : 1;
  const long long ndac = 1LL * nq * nd1 * nd2m, ndb = 3LL * nq * nd1 * nd2;
  std::vector<double> a(sz(2 * ndac + ndb), 0.0);
  for (int l = 1; l <= nd2 - 1; ++l)
    for (int i = 1; i <= nd1; ++i) {
      const int lo = i + (l - 1) * nd1, hi = i + l * nd1;
      get_block(m, nd0, hi, lo, &a[sz(1LL * nq * ((i - 1) + nd1 * (l - 1)))]);
      get_block(m, nd0, lo, hi, &a[sz(ndac + ndb + 1LL * nq * ((i - 1) + nd1 * (l - 1)))]);
    }
  for (int l = 1; l <= nd2; ++l) {
    double* bt = &a[sz(ndac + 3LL * nq * nd1 * (l - 1))];
    for (int i = 1; i <= nd1; ++i) {
      const int k = i + (l - 1) * nd1;
      if (i > 1) get_block(m, nd0, k, k - 1, bt + sz(1LL * nq * (i - 1)));
      get_block(m, nd0, k, k, bt + sz(1LL * nq * (i - 1 + nd1)));
      if (i < nd1) get_block(m, nd0, k, k + 1, bt + sz(1LL * nq * (i - 1 + 2 * nd1)));
    }
  }
  return a;
}

// Nine packed block diagonals; the unused blocks (first of the -1 diagonal, last
// of the +1 diagonal) get `unused`.
inline std::vector<double> pack_nine_diagonals(const Dense& m, int nd0, int nd1, int nd2, double unused = 0.0) {
  const int nb = nd1 * nd2, nq = nd0 * nd0;
  const int nbb = nb - nd1, nba = nbb - 1, nbc = nbb + 1;
  const int offs[9] = {-nd1 - 1, -nd1, -nd1 + 1, -1, 0, 1, nd1 - 1, nd1, nd1 + 1};
  const int len[9] = {nba, nbb, nbc, nb, nb, nb, nbc, nbb, nba};
  std::vector<double> a(sz(1LL * nq * (6 * nbb + 3 * nb)), 0.0);
  long long start = 0;
  for (int d = 0; d < 9; ++d) {
    for (int k = 1; k <= nb; ++k) {
      const int c = k + offs[d];
      const int pos = d < 3 ? c : k;
      double* blk = &a[sz(1LL * nq * (start + pos - 1))];
      if (c < 1 || c > nb) {
        if ((d == 3 && k == 1) || (d == 5 && k == nb)) std::fill(blk, blk + nq, unused);
        continue;
      }
      // Only the grid neighbour that the diagonal stands for (with two points per
      // line, for example, the +1 and +(ND1-1) diagonals share their columns).
      const int i = (k - 1) % nd1 + 1;
      const int di = d % 3 - 1;
      if (i + di < 1 || i + di > nd1) continue;
      get_block(m, nd0, k, c, blk);
    }
    start += len[d];
  }
  return a;
}

// Nine-point line form: per line pair block-tridiagonal couplings A (line l+1 to
// line l) and C (line l to line l+1), per line B.
struct LineForm {
  std::vector<double> a, b, c;
};
inline LineForm pack_nine_lines(const Dense& m, int nd0, int nd1, int nd2) {
  const int nq = nd0 * nd0, nd2m = nd2 >= 2 ? nd2 - 1 : 1;
  LineForm f;
  f.a.assign(sz(3LL * nq * nd1 * nd2m), 0.0);
  f.c.assign(f.a.size(), 0.0);
  f.b.assign(sz(3LL * nq * nd1 * nd2), 0.0);
  auto put = [&](std::vector<double>& v, int group, int rline, int cline) {
    double* bt = &v[sz(3LL * nq * nd1 * (group - 1))];
    for (int i = 1; i <= nd1; ++i) {
      const int k = i + (rline - 1) * nd1, kc = i + (cline - 1) * nd1;
      if (i > 1) get_block(m, nd0, k, kc - 1, bt + sz(1LL * nq * (i - 1)));
      get_block(m, nd0, k, kc, bt + sz(1LL * nq * (i - 1 + nd1)));
      if (i < nd1) get_block(m, nd0, k, kc + 1, bt + sz(1LL * nq * (i - 1 + 2 * nd1)));
    }
  };
  for (int l = 1; l <= nd2; ++l) put(f.b, l, l, l);
  for (int l = 1; l <= nd2 - 1; ++l) {
    put(f.a, l, l + 1, l);
    put(f.c, l, l, l + 1);
  }
  return f;
}

// Corner block positions of the cyclic type: (row block, column block).
inline std::pair<int, int> corner_position(int j, int nd1) {
  const std::pair<int, int> pos[6] = {{nd1, 1}, {nd1 - 1, 1}, {nd1, 2}, {1, nd1 - 1}, {2, nd1}, {1, nd1}};
  return pos[j - 1];
}

// Cyclic block-tridiagonal matrix with its six corner blocks (nd1 >= 5 keeps
// every block in a place of its own).  corner_scale 0 gives no corners.
inline Dense cyclic_matrix(int nd0, int nd1, unsigned seed, double off = 0.3, double corner_scale = 0.3) {
  Dense m(nd0 * nd1, nd0 * nd1);
  std::mt19937 gen(seed);
  const double boost = 1.5 + nd0 * (1.0 + 8.0 * std::max(off, corner_scale));
  for (int k = 1; k <= nd1; ++k) {
    random_block(m, nd0, k, k, gen, 1.0, boost);
    if (k > 1) random_block(m, nd0, k, k - 1, gen, off);
    if (k < nd1) random_block(m, nd0, k, k + 1, gen, off);
  }
  if (corner_scale > 0.0) {
    for (int j = 1; j <= 6; ++j) {
      const auto [r, c] = corner_position(j, nd1);
      random_block(m, nd0, r, c, gen, corner_scale);
    }
  }
  return m;
}

// Planes BT(nd0, nd0, nd1, 3) followed by Q(nd0, nd0, 6); the blocks outside the
// matrix (L_1, R_ND1) get `unused`.
inline std::vector<double> pack_cyclic(const Dense& m, int nd0, int nd1, double unused = 0.0) {
  const int nq = nd0 * nd0;
  std::vector<double> a(sz(1LL * nq * (3 * nd1 + 6)), 0.0);
  for (int k = 1; k <= nd1; ++k) {
    if (k > 1) get_block(m, nd0, k, k - 1, &a[sz(1LL * nq * (k - 1))]);
    get_block(m, nd0, k, k, &a[sz(1LL * nq * (k - 1 + nd1))]);
    if (k < nd1) get_block(m, nd0, k, k + 1, &a[sz(1LL * nq * (k - 1 + 2 * nd1))]);
  }
  std::fill(a.begin(), a.begin() + nq, unused);
  std::fill(a.begin() + sz(1LL * nq * (3 * nd1 - 1)), a.begin() + sz(3LL * nq * nd1), unused);
  for (int j = 1; j <= 6; ++j) {
    const auto [r, c] = corner_position(j, nd1);
    get_block(m, nd0, r, c, &a[sz(1LL * nq * (3 * nd1 + j - 1))]);
  }
  return a;
}

// Relative difference max|x - y| / max|y|.
inline double rel_diff(const std::vector<double>& x, const std::vector<double>& y) {
  double ymax = 0.0;
  for (double v : y) ymax = std::max(ymax, std::abs(v));
  return linalg_test::max_abs_diff(x, y) / ymax;
}

}  // namespace structured_test
