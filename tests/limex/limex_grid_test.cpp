// LIMEX with the two-dimensional (five-point, nine-point) and cyclic block
// storage types: difference Jacobians against the exact Jacobian of the same
// function, iteration matrices and rescaling checked word by word through
// maps written from the storage layouts (and through the linear solver's own
// matrix products), and whole integrations that must agree with dense
// storage.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "diviva/limex/limex.h"
#include "diviva/linalg/cyclic.h"
#include "diviva/linalg/linewise.h"
#include "diviva/linalg/ninept.h"
#include "limex_support.h"

namespace {

using namespace diviva;

// A left-hand matrix without entries: the iteration matrix is G·AJAC.
constexpr limex::LeftMatrix kNoB{.nzv = 0, .nzvd = 1, .bv = nullptr, .irv = nullptr, .icv = nullptr,
                                 .nzc = 0, .nzcd = 1, .bc = nullptr, .irc = nullptr, .icc = nullptr};
using limex_test::Integration;
using limex_test::listing_of;

// ---- Grid bookkeeping written from the storage layouts -------------------------------

struct Grid {
  int type;          // 3 five-point, 4 nine-point, 5 cyclic
  int nd0, nd1, nd2;  // nd2 = 1 for the cyclic type
  int n() const { return nd0 * nd1 * nd2; }
  int nd2m() const { return nd2 == 1 ? 1 : nd2 - 1; }
  int q() const { return nd0 * nd0; }
  // Length of the Jacobian (and, but for the band type, iteration-matrix) array.
  int length() const {
    if (type == 5) return q() * (3 * nd1 + 6);
    return q() * ((type == 4 ? 6 : 2) * nd1 * nd2m() + 3 * nd1 * nd2);
  }
  int partb() const { return (type == 4 ? 3 : 1) * q() * nd1 * nd2m(); }
  int partc() const { return partb() + 3 * q() * nd1 * nd2; }
  // Grid neighbours (blocks, 1-based) that the storage type couples.
  bool coupled_blocks(int rb, int cb) const {
    if (type == 5) {
      if (std::abs(rb - cb) <= 1) return true;
      const std::pair<int, int> corners[6] = {{nd1, 1}, {nd1 - 1, 1}, {nd1, 2}, {1, nd1 - 1}, {2, nd1}, {1, nd1}};
      for (auto [r, c] : corners)
        if (r == rb && c == cb) return true;
      return false;
    }
    const int xr = (rb - 1) % nd1, lr = (rb - 1) / nd1, xc = (cb - 1) % nd1, lc = (cb - 1) / nd1;
    if (std::abs(xr - xc) > 1 || std::abs(lr - lc) > 1) return false;
    return type == 4 || xr == xc || lr == lc;
  }
};

// Full position (row, column), 1-based, of every word of a Jacobian array;
// (0, 0) for the words of couplings that do not exist.
using WordMap = std::vector<std::pair<int, int>>;

WordMap jacobian_map(const Grid& g) {
  WordMap m(g.length(), {0, 0});
  const int q = g.q(), nd0 = g.nd0, nd1 = g.nd1;
  auto set = [&](int w, int rb, int cb) {
    const int in = w % q, r = in % nd0 + 1, c = in / nd0 + 1;
    m[w] = {(rb - 1) * nd0 + r, (cb - 1) * nd0 + c};
  };
  if (g.type == 5) {
    for (int w = 0; w < 3 * q * nd1; ++w) {
      const int blk = w / q, b = blk % nd1 + 1, p = blk / nd1 + 1, cb = b + p - 2;
      if (cb >= 1 && cb <= nd1) set(w, b, cb);
    }
    const std::pair<int, int> corners[6] = {{nd1, 1}, {nd1 - 1, 1}, {nd1, 2}, {1, nd1 - 1}, {2, nd1}, {1, nd1}};
    for (int w = 3 * q * nd1; w < g.length(); ++w) {
      const auto [rb, cb] = corners[(w - 3 * q * nd1) / q];
      set(w, rb, cb);
    }
    return m;
  }
  const int planes_ac = g.type == 4 ? 3 : 1;
  // Part A: row on line l+1, column on line l.
  for (int w = 0; w < g.partb(); ++w) {
    if (g.nd2 == 1) break;
    const int blk = w / q, i = blk % nd1 + 1, p = planes_ac == 3 ? (blk / nd1) % 3 + 1 : 2,
              l = blk / (nd1 * planes_ac) + 1, xc = i + p - 2;
    if (xc >= 1 && xc <= nd1) set(w, i + l * nd1, xc + (l - 1) * nd1);
  }
  // Part B: one block-tridiagonal array per line.
  for (int w = g.partb(); w < g.partc(); ++w) {
    const int blk = (w - g.partb()) / q, i = blk % nd1 + 1, p = (blk / nd1) % 3 + 1, l = blk / (3 * nd1) + 1,
              xc = i + p - 2;
    if (xc >= 1 && xc <= nd1) set(w, i + (l - 1) * nd1, xc + (l - 1) * nd1);
  }
  // Part C: row on line l, column on line l+1.
  for (int w = g.partc(); w < g.length(); ++w) {
    if (g.nd2 == 1) break;
    const int blk = (w - g.partc()) / q, i = blk % nd1 + 1, p = planes_ac == 3 ? (blk / nd1) % 3 + 1 : 2,
              l = blk / (nd1 * planes_ac) + 1, xc = i + p - 2;
    if (xc >= 1 && xc <= nd1) set(w, i + (l - 1) * nd1, xc + l * nd1);
  }
  return m;
}

// The nine-point iteration matrix: nine block diagonals in natural block
// order, the first three indexed by the column block, the rest by the row.
WordMap nine_diagonal_map(const Grid& g) {
  const int q = g.q(), nd0 = g.nd0, nd1 = g.nd1, nb = nd1 * g.nd2, nbb = nb - nd1, nba = nbb - 1;
  const int off[9] = {-(nd1 + 1), -nd1, -(nd1 - 1), -1, 0, 1, nd1 - 1, nd1, nd1 + 1};
  const int len[9] = {nba, nbb, nbb + 1, nb, nb, nb, nbb + 1, nbb, nba};
  WordMap m;
  for (int d = 0; d < 9; ++d)
    for (int pos = 1; pos <= len[d]; ++pos) {
      const int rb = d < 3 ? pos - off[d] : pos, cb = d < 3 ? pos : pos + off[d];
      bool exists = rb >= 1 && rb <= nb && cb >= 1 && cb <= nb;
      if (exists) {
        // The diagonal must hold this grid coupling (and not one across a line end).
        const int dx = (cb - 1) % nd1 - (rb - 1) % nd1, dl = (cb - 1) / nd1 - (rb - 1) / nd1;
        exists = std::abs(dx) <= 1 && std::abs(dl) <= 1 && 3 * (dl + 1) + (dx + 1) == d;
      }
      for (int in = 0; in < q; ++in) {
        if (exists)
          m.push_back({(rb - 1) * nd0 + in % nd0 + 1, (cb - 1) * nd0 + in / nd0 + 1});
        else
          m.push_back({0, 0});
      }
    }
  EXPECT_EQ(static_cast<int>(m.size()), g.length());
  return m;
}

// ---- A nonlinear test function coupled exactly as the storage type allows ---------------

Grid g_grid{3, 2, 4, 3};
int g_evals = 0;
std::vector<std::vector<double>> g_seen;  // states handed to RIGHT
std::vector<std::vector<int>> g_flags;    // IWU seen by RIGHT

bool coupled(int i, int k) {
  return g_grid.coupled_blocks((i - 1) / g_grid.nd0 + 1, (k - 1) / g_grid.nd0 + 1);
}
double weight(int i, int k) { return 0.05 * (1 + (3 * i + 7 * k) % 11) * ((i + k) % 3 == 0 ? -1.0 : 1.0); }

// f_i = -(1 + 0.1 i)·y_i + sum over coupled k of W(i,k)·(y_k + 0.3·y_k²).
void net_right(int n, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int* iwu) {
  ++g_evals;
  g_seen.emplace_back(y, y + n);
  g_flags.emplace_back(iwu, iwu + n);
  for (int i = 1; i <= n; ++i) {
    double v = -(1.0 + 0.1 * i) * y[i - 1];
    for (int k = 1; k <= n; ++k)
      if (coupled(i, k)) v += weight(i, k) * (y[k - 1] + 0.3 * y[k - 1] * y[k - 1]);
    f[i - 1] = v;
  }
}

double net_jacobian(int i, int k, const double* y) {
  double j = i == k ? -(1.0 + 0.1 * i) : 0.0;
  if (coupled(i, k)) j += weight(i, k) * (1.0 + 0.6 * y[k - 1]);
  return j;
}

struct JacobianCase {
  const char* what;
  Grid grid;
  int evaluations;  // 9·ND0 or 7·ND0
};

TEST(LimexGrid, DifferenceJacobiansMatchTheExactJacobian) {
  const JacobianCase cases[] = {
      {"five-point 4x3", {3, 2, 4, 3}, 18},   {"five-point 5x7", {3, 1, 5, 7}, 9},
      {"five-point one line", {3, 2, 4, 1}, 18}, {"nine-point 4x3", {4, 2, 4, 3}, 18},
      {"nine-point 2x5", {4, 3, 2, 5}, 27},   {"cyclic of 4", {5, 2, 4, 1}, 14},
      {"cyclic of 9", {5, 2, 9, 1}, 14},
  };
  for (const JacobianCase& jc : cases) {
    g_grid = jc.grid;
    const Grid& g = g_grid;
    const int n = g.n();
    std::vector<double> y(n), yp(n, 0.0), scal(n), fzero(n), eta(n, 1e-6);
    for (int i = 0; i < n; ++i) {
      y[i] = 0.4 + 0.3 * std::sin(1.7 * i);
      scal[i] = 0.5 + 0.1 * (i % 7);
    }
    std::vector<double> w5(n), w1(n), w2(n), w3(n), bv1(1);
    std::vector<int> irv(1), icv(1), iwu(n, 0);
    double rpar[1] = {0.0};
    int ipar[1] = {0}, ifcn = 0, nfcnj = 0;
    net_right(n, 0, 0.0, y.data(), fzero.data(), nullptr, nullptr, nullptr, rpar, ipar, ifcn, iwu.data());
    g_evals = 0;
    g_seen.clear();
    g_flags.clear();
    int imat[10] = {g.type, n, g.nd0, g.nd1, g.type == 5 ? n : g.nd2, 0, g.length(), g.length(), 0, 0};
    const double sentinel = 777.0;
    std::vector<double> ajac(g.length(), sentinel);
    const std::vector<double> y0 = y;
    const limex::System sys{.n = n, .nzv = 0, .nzvd = 1, .right = net_right, .jac = nullptr, .yp = yp.data(),
                            .irv = irv.data(), .icv = icv.data(), .rpar = rpar, .ipar = ipar, .ifcn = ifcn,
                            .iwu = iwu.data()};
    const limex::JacobianPoint at{.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = scal.data()};
    jacob(0, imat, sys, at,
          {.etadif = 1e-6, .eta = eta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01}, w5.data(),
          w1.data(), w2.data(), w3.data(), bv1.data(), nfcnj, g.length(), ajac.data());
    EXPECT_EQ(ifcn, 1) << jc.what;
    EXPECT_EQ(nfcnj, jc.evaluations) << jc.what;
    EXPECT_EQ(g_evals, jc.evaluations) << jc.what;
    EXPECT_EQ(y, y0) << jc.what;
    for (double e : eta) EXPECT_EQ(e, 1e-6);
    // The dense difference Jacobian of the same function, for comparison.
    std::vector<double> dense(static_cast<std::size_t>(n) * n);
    {
      const std::vector<int> flags = iwu;
      const std::vector<std::vector<double>> seen = g_seen;
      const std::vector<std::vector<int>> fl = g_flags;
      int dimat[10] = {0, n, n, n, n, 0, n * n, n * n, 0, 0}, dn = 0;
      std::vector<double> deta(n, 1e-6);
      jacob(0, dimat, sys, at,
            {.etadif = 1e-6, .eta = deta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01},
            w5.data(), w1.data(), w2.data(), w3.data(), bv1.data(), dn, n * n, dense.data());
      EXPECT_GE(dn, n);
      g_seen = seen;
      g_flags = fl;
    }
    const WordMap map = jacobian_map(g);
    int mapped = 0;
    for (int w = 0; w < g.length(); ++w) {
      const auto [i, k] = map[w];
      if (i == 0) {
        EXPECT_EQ(ajac[w], sentinel) << jc.what << " word " << w << " (no coupling) was written";
        continue;
      }
      ++mapped;
      const double expect = -net_jacobian(i, k, y.data()) * scal[k - 1] / scal[i - 1];
      EXPECT_NEAR(ajac[w], expect, 1e-5 * (1.0 + std::abs(expect))) << jc.what << " word " << w << " (" << i << ","
                                                                      << k << ")";
      const double d = dense[(i - 1) + static_cast<std::size_t>(n) * (k - 1)];
      EXPECT_NEAR(ajac[w], d, 2e-5 * (1.0 + std::abs(d))) << jc.what << " word " << w << " against dense";
    }
    // Every coupling of the structure has its word, and no other entry of
    // the dense Jacobian is nonzero.
    int couplings = 0;
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= n; ++i) {
        if (coupled(i, k))
          ++couplings;
        else
          EXPECT_EQ(dense[(i - 1) + static_cast<std::size_t>(n) * (k - 1)], 0.0) << jc.what;
      }
    EXPECT_EQ(mapped, couplings) << jc.what;
    // The nine-point routine marks the perturbed blocks (flag b for block b);
    // the others leave IWU alone.
    ASSERT_EQ(g_seen.size(), g_flags.size());
    for (std::size_t e = 0; e < g_seen.size(); ++e)
      for (int b = 1; b <= n / g.nd0; ++b) {
        bool moved = false;
        for (int c = 1; c <= g.nd0; ++c) moved = moved || g_seen[e][(b - 1) * g.nd0 + c - 1] != y0[(b - 1) * g.nd0 + c - 1];
        EXPECT_EQ(g_flags[e][b - 1], g.type == 4 && moved ? 1 : 0) << jc.what << " evaluation " << e << " block " << b;
      }
    for (const std::vector<int>& fl : g_flags)
      for (int b = n / g.nd0; b < n; ++b) EXPECT_EQ(fl[b], 0) << jc.what;
    for (int v : iwu) EXPECT_EQ(v, 0) << jc.what;
  }
}

// Called directly with rings shorter than the integrator accepts, the cyclic
// kernels stay inside their arrays (sanitizer builds check it) and still
// cost 7·ND0 evaluations.
TEST(LimexGrid, ShortRingsStayInsideTheArrays) {
  for (int nd1 : {1, 2, 3}) {
    g_grid = Grid{5, 2, nd1, 1};
    const Grid& g = g_grid;
    const int n = g.n(), len = g.length();
    std::vector<double> y(n, 0.5), yp(n, 0.0), scal(n, 1.0), fzero(n), yw(n), fh(n), w1(n), fw(n), bv1(1);
    std::vector<int> irv(1), icv(1), iwu(n, 0);
    double rpar[1] = {0.0};
    int ipar[1] = {0}, ifcn = 0, nfcnj = 0;
    net_right(n, 0, 0.0, y.data(), fzero.data(), nullptr, nullptr, nullptr, rpar, ipar, ifcn, iwu.data());
    std::vector<double> ajac(len, 0.0), e(len, 0.0), s(n, 2.0);
    const limex::System sys{.n = n, .nzv = 0, .nzvd = 1, .right = net_right, .jac = nullptr, .yp = yp.data(),
                            .irv = irv.data(), .icv = icv.data(), .rpar = rpar, .ipar = ipar, .ifcn = ifcn,
                            .iwu = iwu.data()};
    ctnjac(sys, g.nd0, nd1, {.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = scal.data()}, 1e-6,
           ajac.data(), ajac.data() + 3 * g.q() * nd1, bv1.data(), nfcnj, yw.data(), fh.data(), w1.data(), fw.data());
    EXPECT_EQ(nfcnj, 7 * g.nd0) << nd1;
    const int imat[10] = {5, n, g.nd0, nd1, n, 0, len, len, 0, 0};
    itmat(imat, n, 0.5, len, ajac.data(), scal.data(), kNoB, len, e.data());
    scajac(0, imat, n, s.data(), len, ajac.data());
    for (double v : ajac) EXPECT_TRUE(std::isfinite(v));
  }
}

// ---- Iteration matrices and rescaling ------------------------------------------------------

// Entries of B (row, column, value) that fit every storage type of the grid.
struct BEntries {
  std::vector<double> v;
  std::vector<int> r, c;
  void add(int i, int k, double x) {
    v.push_back(x);
    r.push_back(i);
    c.push_back(k);
  }
};

BEntries some_b(const Grid& g) {
  BEntries b;
  const int n = g.n();
  for (int i = 1; i <= n; ++i) b.add(i, i, 1.0 + 0.01 * i);
  b.add(1, 2 > n ? 1 : 2, 0.25);           // within a block
  b.add(1, 1, 0.5);                         // listed twice: adds up
  b.add(g.nd0 + 1, 1, -0.75);               // to the left neighbour on the line
  if (g.type != 5 && g.nd2 > 1) b.add(g.nd0 * g.nd1 + 1, 1, 0.125);  // same point, line below
  if (g.type == 4 && g.nd2 > 1) b.add(1, g.nd0 * (g.nd1 + 1) + 1, 2.0);  // diagonal neighbour
  return b;
}

TEST(LimexGrid, IterationMatricesHoldGTimesTheJacobianPlusTheScaledB) {
  const Grid grids[] = {{3, 2, 4, 3}, {3, 2, 3, 1}, {4, 2, 4, 3}, {4, 1, 2, 2}, {5, 2, 5, 1}, {5, 1, 4, 1}};
  for (const Grid& g : grids) {
    const int n = g.n(), len = g.length();
    std::vector<double> ajac(len), scal(n);
    for (int w = 0; w < len; ++w) ajac[w] = 0.1 * ((w * 37) % 23) - 1.0;
    for (int i = 0; i < n; ++i) scal[i] = 0.5 + 0.25 * (i % 5);
    const WordMap jmap = jacobian_map(g);
    // Dense values of the Jacobian and of the scaled B.
    std::vector<double> jd(n * n, 0.0), bd(n * n, 0.0);
    for (int w = 0; w < len; ++w)
      if (jmap[w].first != 0) jd[(jmap[w].first - 1) + n * (jmap[w].second - 1)] = ajac[w];
    // Split B: the diagonal as constant entries, the rest as state-dependent.
    const BEntries b = some_b(g);
    BEntries bc, bv;
    for (std::size_t m = 0; m < b.v.size(); ++m) {
      (b.r[m] == b.c[m] ? bc : bv).add(b.r[m], b.c[m], b.v[m]);
      bd[(b.r[m] - 1) + n * (b.c[m] - 1)] += b.v[m] * scal[b.c[m] - 1] / scal[b.r[m] - 1];
    }
    const double gs = 0.375;
    const int imat[10] = {g.type, n, g.nd0, g.nd1, g.type == 5 ? n : g.nd2, 0, len, len, 0, 0};
    const double untouched = -5.0;
    std::vector<double> e(len, untouched), a = ajac;
    const int nzv = static_cast<int>(bv.v.size()), nzc = static_cast<int>(bc.v.size());
    const limex::LeftMatrix bm{.nzv = nzv, .nzvd = nzv, .bv = bv.v.data(), .irv = bv.r.data(), .icv = bv.c.data(),
                               .nzc = nzc, .nzcd = nzc, .bc = bc.v.data(), .irc = bc.r.data(), .icc = bc.c.data()};
    itmat(imat, n, gs, len, a.data(), scal.data(), bm, len, e.data());
    const WordMap emap = g.type == 4 ? nine_diagonal_map(g) : jmap;
    for (int w = 0; w < len; ++w) {
      const auto [i, k] = emap[w];
      if (i == 0) {
        // No coupling: the nine-point matrix holds zeros there (its solver reads
        // every block of the diagonals); the others do not write the word.
        EXPECT_EQ(e[w], g.type == 4 ? 0.0 : untouched) << g.type << " word " << w;
        continue;
      }
      const double expect = gs * jd[(i - 1) + n * (k - 1)] + bd[(i - 1) + n * (k - 1)];
      EXPECT_NEAR(e[w], expect, 1e-14 * (1.0 + std::abs(expect))) << g.type << " word " << w;
    }
    // The alternative nine-point assembly keeps the Jacobian's own layout.
    if (g.type == 4) {
      std::vector<double> ea(len, untouched);
      nitmat(n, g.nd0, g.nd1, g.nd2, g.nd2m(), gs, a.data(), a.data() + g.partb(), a.data() + g.partc(), scal.data(),
             bm, ea.data(), ea.data() + g.partb(), ea.data() + g.partc());
      for (int w = 0; w < len; ++w) {
        const auto [i, k] = jmap[w];
        if (i == 0) continue;  // copied from AJAC, which holds zeros there now
        const double expect = gs * jd[(i - 1) + n * (k - 1)] + bd[(i - 1) + n * (k - 1)];
        EXPECT_NEAR(ea[w], expect, 1e-14 * (1.0 + std::abs(expect))) << "nitmat word " << w;
      }
    }
    // The matrix as the linear solver multiplies it.
    std::vector<double> x(n), y(n, 0.0), yd(n, 0.0);
    for (int i = 0; i < n; ++i) x[i] = std::cos(0.9 * i);
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < n; ++i) yd[i] += (gs * jd[i + n * k] + bd[i + n * k]) * x[k];
    bool multiplied = true;
    if (g.type == 4) {
      nonmul(g.nd0, g.nd1, g.nd1 * g.nd2, e.data(), x.data(), y.data(), 0);
    } else if (g.type == 5) {
      cmulti(n, x.data(), y.data(), len, e.data(), imat, 0);
    } else if (g.nd2 > 1) {
      int job = 0;
      penmul(g.nd0, g.nd1, g.nd2, g.nd2m(), e.data(), e.data() + g.partb(), e.data() + g.partc(), x.data(), y.data(),
             job);
    } else {
      multiplied = false;
    }
    if (multiplied) {
      for (int i = 0; i < n; ++i) EXPECT_NEAR(y[i], yd[i], 1e-12 * (1.0 + std::abs(yd[i]))) << g.type << " row " << i;
    }
  }
}

TEST(LimexGrid, NinePointAssemblyClearsCouplingsAcrossLineEnds) {
  const Grid g{4, 1, 3, 3};
  const int n = g.n(), len = g.length();
  std::vector<double> ajac(len, 1.0), scal(n, 1.0), e(len, 9.0);
  const int imat[10] = {4, n, 1, 3, 3, 0, len, len, 0, 0};
  itmat(imat, n, 1.0, len, ajac.data(), scal.data(), kNoB, len, e.data());
  const WordMap jmap = jacobian_map(g);
  for (int w = 0; w < len; ++w) EXPECT_EQ(ajac[w], jmap[w].first != 0 ? 1.0 : 0.0) << "AJAC word " << w;
  // +1 diagonal at the last point of line 1 (block 3 -> 4) and -1 diagonal at
  // the first point of line 2 (block 4 -> 3) are zero; the real neighbours are 1.
  const int nb = 9, nbb = 6;
  const int start_m1 = 3 * nbb, start_p1 = 3 * nbb + 2 * nb;
  EXPECT_EQ(e[start_p1 + 3 - 1], 0.0);
  EXPECT_EQ(e[start_m1 + 4 - 1], 0.0);
  EXPECT_EQ(e[start_p1 + 2 - 1], 1.0);
  EXPECT_EQ(e[start_m1 + 5 - 1], 1.0);
  // First block of the -(ND1-1) diagonal, last block of the +(ND1-1) diagonal.
  EXPECT_EQ(e[2 * nbb - 1], 0.0);
  EXPECT_EQ(e[3 * nbb + 3 * nb + nbb], 0.0);
}

TEST(LimexGrid, RescalingMultipliesEveryStoredEntryByTheScaleRatio) {
  const Grid grids[] = {{3, 2, 4, 3}, {4, 2, 3, 3}, {5, 2, 6, 1}, {3, 1, 3, 1}};
  for (const Grid& g : grids) {
    const int n = g.n(), len = g.length();
    std::vector<double> s1(n), s2(n), s12(n);
    for (int i = 0; i < n; ++i) {
      s1[i] = 1.0 + 0.5 * (i % 3);
      s2[i] = 0.25 + (i % 4);
      s12[i] = s1[i] * s2[i];
    }
    std::vector<double> a(len), b;
    for (int w = 0; w < len; ++w) a[w] = 1.0 + w;
    b = a;
    const std::vector<double> a0 = a;
    const int imat[10] = {g.type, n, g.nd0, g.nd1, g.type == 5 ? n : g.nd2, 0, len, len, 0, 0};
    scajac(0, imat, n, s1.data(), len, a.data());
    const WordMap map = jacobian_map(g);
    for (int w = 0; w < len; ++w) {
      const auto [i, k] = map[w];
      EXPECT_DOUBLE_EQ(a[w], i == 0 ? a0[w] : a0[w] * s1[k - 1] / s1[i - 1]) << g.type << " word " << w;
    }
    scajac(0, imat, n, s2.data(), len, a.data());
    scajac(0, imat, n, s12.data(), len, b.data());
    for (int w = 0; w < len; ++w) EXPECT_DOUBLE_EQ(a[w], b[w]) << g.type << " word " << w;
  }
}

// ---- Whole integrations ---------------------------------------------------------------------

// Brusselator with diffusion on a grid (two species per point), or on a
// periodic chain for the cyclic type:
//   u' = 1 + u²v - 4u + α Δu,  v' = 3u - u²v + α Δv,
// Δ the five-point Laplacian, or the nine-point one (diagonal neighbours
// with half weight), with the neighbours that exist; the periodic chain
// couples block 1 and block ND1.
Grid g_problem{3, 2, 4, 3};
constexpr double kAlpha = 0.2;

void brusselator_right(int n, int nzv, double, const double* y, double* f, double* bv, int* irv, int* icv, double*,
                       int*, int&, int*) {
  const Grid& g = g_problem;
  const int nb = n / 2;
  for (int b = 1; b <= nb; ++b) {
    const double u = y[2 * b - 2], v = y[2 * b - 1];
    double lu = 0.0, lv = 0.0;
    auto neighbour = [&](int nbk, double w) {
      lu += w * (y[2 * nbk - 2] - u);
      lv += w * (y[2 * nbk - 1] - v);
    };
    if (g.type == 5) {
      neighbour(b == 1 ? nb : b - 1, 1.0);
      neighbour(b == nb ? 1 : b + 1, 1.0);
    } else {
      const int x = (b - 1) % g.nd1, l = (b - 1) / g.nd1;
      for (int dl = -1; dl <= 1; ++dl)
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0 && dl == 0) || x + dx < 0 || x + dx >= g.nd1 || l + dl < 0 || l + dl >= g.nd2) continue;
          const bool diagonal = dx != 0 && dl != 0;
          if (diagonal && g.type != 4) continue;
          neighbour(b + dx + dl * g.nd1, diagonal ? 0.5 : 1.0);
        }
    }
    f[2 * b - 2] = 1.0 + u * u * v - 4.0 * u + kAlpha * lu;
    f[2 * b - 1] = 3.0 * u - u * u * v + kAlpha * lv;
  }
  // State-dependent mass of every v: 1 + 0.1·v² (rows of block 1.. nzv).
  for (int m = 0; m < nzv; ++m) {
    const int i = 2 * (m + 1);
    bv[m] = 0.1 * y[i - 1] * y[i - 1];
    irv[m] = icv[m] = i;
  }
}

// Constant part of B: the identity and a small coupling of u to the u of the
// next point on the line (and, on a grid, of the next line).
std::vector<double> g_bc;
std::vector<int> g_irc, g_icc;

void brusselator_left(int nzc, double* bc, int* irc, int* icc) {
  for (int m = 0; m < nzc; ++m) {
    bc[m] = g_bc[m];
    irc[m] = g_irc[m];
    icc[m] = g_icc[m];
  }
}

void set_constant_b(const Grid& g) {
  g_bc.clear();
  g_irc.clear();
  g_icc.clear();
  auto add = [](int i, int k, double v) {
    g_bc.push_back(v);
    g_irc.push_back(i);
    g_icc.push_back(k);
  };
  const int nb = g.nd1 * g.nd2;
  for (int i = 1; i <= 2 * nb; ++i) add(i, i, 1.0);
  for (int b = 1; b <= nb; ++b) {
    const int x = (b - 1) % g.nd1 + 1, l = (b - 1) / g.nd1 + 1;
    if (x < g.nd1) add(2 * b - 1, 2 * (b + 1) - 1, 0.1);
    if (g.type != 5 && l < g.nd2) add(2 * b - 1, 2 * (b + g.nd1) - 1, -0.05);
  }
}

Integration brusselator(const Grid& g, int type, int nzv) {
  g_problem = g;
  set_constant_b(g);
  Integration r;
  r.n = g.n();
  r.nzc = static_cast<int>(g_bc.size());
  r.nzv = nzv;
  r.left = brusselator_left;
  r.right = brusselator_right;
  r.y.resize(r.n);
  for (int b = 0; b < r.n / 2; ++b) {
    r.y[2 * b] = 1.0 + 0.5 * std::sin(1.3 * b + 0.2);
    r.y[2 * b + 1] = 3.0 + 0.3 * std::cos(0.7 * b);
  }
  r.rtol = 1e-7;
  r.atol = {1e-8};
  r.iopt[2] = type;
  if (type != 0) {
    r.iopt[3] = g.nd0;
    r.iopt[4] = g.nd1;
    r.iopt[5] = type == 5 ? 0 : g.nd2;
  }
  return r;
}

TEST(LimexGrid, StructuredIntegrationsAgreeWithDenseStorage) {
  struct Case {
    const char* what;
    Grid grid;
    int nzv;
  };
  const Case cases[] = {
      {"five-point 4x3", {3, 2, 4, 3}, 0},
      {"five-point 3x4, state-dependent B", {3, 2, 3, 4}, 3},
      {"five-point single line", {3, 2, 5, 1}, 0},
      {"nine-point 4x3", {4, 2, 4, 3}, 0},
      {"nine-point 3x3, state-dependent B", {4, 2, 3, 3}, 2},
      {"cyclic chain of 6", {5, 2, 6, 1}, 0},
      {"cyclic chain of 5, state-dependent B", {5, 2, 5, 1}, 4},
  };
  for (const Case& c : cases) {
    Integration ref = brusselator(c.grid, 0, c.nzv);
    ASSERT_EQ(ref.integrate(2.0), 0) << c.what;
    Integration r = brusselator(c.grid, c.grid.type, c.nzv);
    int code = 0;
    const std::string out = listing_of([&] { code = r.integrate(2.0); });
    ASSERT_EQ(code, 0) << c.what << "\n" << out.substr(0, 2000);
    EXPECT_EQ(r.t, 2.0) << c.what;
    for (int i = 0; i < r.n; ++i)
      EXPECT_NEAR(r.y[i], ref.y[i], 2e-5 * std::max(1.0, std::abs(ref.y[i]))) << c.what << " i " << i;
    // Jacobians by grouped differences: 9·ND0 (grids) or 7·ND0 (chain)
    // evaluations each, against N for dense storage.
    const int per_jacobian = c.grid.type == 5 ? 7 * c.grid.nd0 : 9 * c.grid.nd0;
    EXPECT_EQ(r.iopt[11] % per_jacobian, 0) << c.what;
    EXPECT_GT(r.iopt[11], 0) << c.what;
  }
}

TEST(LimexGrid, OversizedGridsAskForMoreWorkSpace) {
  // N = 2^31 - 2 as a single five-point line of two blocks: the array
  // lengths exceed every integer and the start ends with -8.
  Integration r = brusselator({3, 2, 3, 3}, 3, 0);
  r.n = 2147483646;
  r.iopt[3] = r.n / 2;
  r.iopt[4] = 2;
  r.iopt[5] = 1;
  r.rw.assign(100, 0.0);
  r.iw.assign(100, 0);
  const std::string out = listing_of([&] { r.call(1.0, 0); });
  EXPECT_EQ(r.iopt[6], -8);
  EXPECT_NE(out.find("REAL WORK-SPACE EXHAUSTED"), std::string::npos) << out;
}

TEST(LimexGrid, IterationCountsOfTheBlockSolversAreListed) {
  for (const Grid& g : {Grid{3, 2, 3, 3}, Grid{4, 2, 3, 3}, Grid{5, 2, 4, 1}}) {
    Integration r = brusselator(g, g.type, 0);
    r.size_work(0);
    r.print = 3;
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_GE(r.iopt[6], 0) << g.type;
    EXPECT_NE(out.find(" ITERATIONS NEEDED IN GS- METHOD\n"), std::string::npos) << g.type << "\n" << out;
  }
}

// ---- Entries of B that the storage type cannot hold --------------------------------------------

TEST(LimexGrid, LeftHandEntriesOutsideTheGridStructureAreRefused) {
  struct Case {
    const char* what;
    Grid grid;
    int row, col;
  };
  // Grid 3x3 of blocks of 2: block b holds rows 2b-1, 2b.
  const Case cases[] = {
      {"five-point: diagonal neighbour", {3, 2, 3, 3}, 1, 2 * 5 - 1},    // block 1 -> block 5
      {"five-point: two points apart on a line", {3, 2, 3, 3}, 1, 5},   // block 1 -> block 3
      {"five-point: two lines apart", {3, 2, 3, 3}, 1, 2 * 7 - 1},      // block 1 -> block 7
      {"nine-point: across the end of a line", {4, 2, 3, 3}, 2 * 4 - 1, 2 * 3 - 1},  // block 4 -> 3
      {"cyclic: corner block", {5, 2, 6, 1}, 1, 2 * 6},                 // block 1 -> block 6
  };
  for (const Case& c : cases) {
    Integration r = brusselator(c.grid, c.grid.type, 0);
    g_bc.push_back(0.01);
    g_irc.push_back(c.row);
    g_icc.push_back(c.col);
    r.nzc = static_cast<int>(g_bc.size());
    r.size_work(10);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -10) << c.what;
    char buf[100];
    std::snprintf(buf, sizeof buf, "OUTSIDE THE STORAGE STRUCTURE: ROW%8d  COLUMN%8d", c.row, c.col);
    EXPECT_NE(out.find(buf), std::string::npos) << c.what << "\n" << out;
    EXPECT_EQ(r.t, 0.0) << c.what;
  }
  // The same entries are accepted where the type holds them.
  Integration ok = brusselator({4, 2, 3, 3}, 4, 0);
  g_bc.push_back(0.01);
  g_irc.push_back(1);
  g_icc.push_back(2 * 5 - 1);
  ok.nzc = static_cast<int>(g_bc.size());
  int code = 1;
  listing_of([&] { code = ok.integrate(0.1); });
  EXPECT_EQ(code, 0);
}

TEST(LimexGrid, SensitivitiesNeedDenseOrBandStorage) {
  for (int type : {3, 4, 5}) {
    const Grid g = type == 5 ? Grid{5, 2, 4, 1} : Grid{type, 2, 2, 2};
    Integration r = brusselator(g, type, 0);
    r.iopt[19] = 1;
    r.y.resize(2 * r.n, 0.0);
    r.size_work(10);
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -11) << type;
    EXPECT_NE(out.find("SUBROUTINE RHSVG NOT YET DESIGNED"), std::string::npos) << type;
  }
}

TEST(LimexGrid, MinimalWorkSpaceOfTheStructuredTypes) {
  for (const Grid& g : {Grid{3, 2, 4, 3}, Grid{3, 2, 4, 1}, Grid{4, 2, 4, 3}, Grid{5, 2, 6, 1}}) {
    Integration r = brusselator(g, g.type, 0);
    r.size_work(0);
    r.rw.pop_back();
    r.print = 1;
    const std::string out = listing_of([&] { r.call(1.0, 0); });
    EXPECT_EQ(r.iopt[6], -8) << g.type;
    char buf[60];
    std::snprintf(buf, sizeof buf, "REAL ARRAY    RW(%8d)", static_cast<int>(r.rw.size()) + 1);
    EXPECT_NE(out.find(buf), std::string::npos) << out;
    r.size_work(0);
    r.print = 0;
    listing_of([&] { r.call(0.01, 0); });
    EXPECT_GE(r.iopt[6], 0) << g.type;
  }
}

}  // namespace
