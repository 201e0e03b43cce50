// Building blocks of LIMEX: residual and scale, difference and analytic
// Jacobians per storage type, iteration matrices, rescaling and the
// sensitivity right-hand sides, checked against exact derivatives.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diviva/limex/limex.h"

namespace {

using namespace diviva;

// ---- A nonlinear test function with a known Jacobian -----------------------------------
// f_i(y) = −(i)·y_i + 0.5·y_{i−1}·y_i − 0.25·y_{i+1}² + c_i, a tridiagonal
// coupling, N = 6 (as 3 blocks of 2 or band ML = MU = 1).

constexpr int kN = 6;
// Counts calls of the instrumented right-hand sides. All three globals outlive a single test, so a
// test that reads them must reset them first; building a Base or calling its residual() does so.
int g_evals = 0;
std::vector<std::vector<double>> g_seen;  // states handed to RIGHT
// Entry e here and entry e of g_seen come from the same call, which lets the band and block tests
// compare flags with perturbed components by index.
std::vector<std::vector<int>> g_flags;    // IWU seen by RIGHT

// Indices are zero-based here, hence the factor i + 1. The first component has no left neighbour
// and the last no right one. With the y of Base, component 0 gives -0.3 + 0.1 - 0.25·0.49 =
// -0.3225.
double fval(int i, const double* y, int n) {
  double v = -(i + 1.0) * y[i] + 0.1 * (i + 1);
  if (i > 0) v += 0.5 * y[i - 1] * y[i];
  if (i + 1 < n) v -= 0.25 * y[i + 1] * y[i + 1];
  return v;
}

// Derivative of fval(i) with respect to y[k], to be changed together with fval. The product
// y[i-1]·y[i] feeds both the diagonal and the left neighbour: with the y of Base, row 1 has -2 +
// 0.5·0.3 = -1.85 on the diagonal and 0.5·(-0.7) = -0.35 to its left.
double jval(int i, int k, const double* y, int n) {
  if (k == i) return -(i + 1.0) + (i > 0 ? 0.5 * y[i - 1] : 0.0);
  if (k == i - 1) return 0.5 * y[i];
  if (k == i + 1 && k < n) return -0.5 * y[i + 1];
  return 0.0;
}

void tri_right(int n, int nzv, double, const double* y, double* f, double* bv, int* irv, int* icv, double*, int*,
               int&, int* iwu) {
  ++g_evals;
  // Copied rather than kept as a pointer, because the difference routines perturb y in place and
  // restore it afterwards.
  g_seen.emplace_back(y, y + n);
  g_flags.emplace_back(iwu, iwu + n);
  for (int i = 0; i < n; ++i) f[i] = fval(i, y, n);
  // Optional state-dependent entry B(2,2) = y_2² (row 2, column 2).
  if (nzv == 1) {
    // The position is reported one-based, so row and column 2 belong to y[1]. In the residual this
    // entry takes y[1]²·yp[1] away from f[1].
    bv[0] = y[1] * y[1];
    irv[0] = icv[0] = 2;
  }
}

// Delivers the plain derivatives, neither scaled nor negated; dajac and bajac are expected to do
// both. In band form the corner words that lie outside the matrix are not written, so the caller
// has to initialise them.
void tri_jac(int n, int ld, double, const double* y, double* a, double*, int*, int&, int*) {
  // Dense when ld = n, band (ML = MU = 1, ld = 3) otherwise.
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) {
      // The leading dimension alone tells the two layouts apart. This works for n = 6 with a band
      // of 3 rows, but a system with n = 3 would be taken as dense.
      if (ld == n)
        a[i + k * ld] = jval(i, k, y, n);
      else if (std::abs(i - k) <= 1)
        a[(1 + i - k) + k * ld] = jval(i, k, y, n);
    }
}

// Common state for the Jacobian tests: a point, its residual and the work arrays. system() and
// point() hand out pointers into these vectors, so the object must stay alive, and the vectors
// must not be resized, while such a view is in use.
struct Base {
  std::vector<double> y{0.3, -0.7, 1.1, 0.2, -0.4, 0.9};
  std::vector<double> yp{0.5, 1.5, -2.0, 0.25, 0.0, 1.0};
  // Equal to |y| component by component, so the scale differs between rows and columns and a
  // swapped scaling ratio would show up in the results.
  std::vector<double> scal{0.3, 0.7, 1.1, 0.2, 0.4, 0.9};
  // Increments that go in and come out: the dense difference test checks their range after the
  // call.
  std::vector<double> eta = std::vector<double>(kN, 1e-6);
  std::vector<double> fzero = std::vector<double>(kN);
  std::vector<double> w5 = std::vector<double>(kN), w1 = std::vector<double>(kN), w2 = std::vector<double>(kN),
                      w3 = std::vector<double>(kN), bv1 = std::vector<double>(1);
  // The flags start at zero, and the band and block tests require them to be zero again after the
  // Jacobian is done.
  std::vector<int> irv = std::vector<int>(1), icv = std::vector<int>(1), iwu = std::vector<int>(kN, 0);
  double rpar[1] = {0.0};
  int ipar[1] = {0};
  int nfcnj = 0, ifcn = 0;
  // The constructor computes fzero with nzv = 0. After setting it to 1, call residual() again, or
  // fzero will lack the B·yp term and the differences will be taken against the wrong base value.
  int nzv = 0;

  Base() { residual(); }
  // The system of N = kN with RIGHT, ENTRIES state-dependent entries of B and
  // STATUS as IFCN.
  limex::System system(LimexRight right, int entries, int& status) {
    // nzvd stays 1 even without entries, matching the one-element arrays irv, icv and bv1.
    return {.n = kN, .nzv = entries, .nzvd = 1, .right = right, .jac = tri_jac, .yp = yp.data(), .irv = irv.data(),
            .icv = icv.data(), .rpar = rpar, .ipar = ipar, .ifcn = status, .iwu = iwu.data()};
  }
  limex::JacobianPoint point() { return {.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = scal.data()}; }
  // FZERO = f − Bv·YP at y.
  void residual() {
    // f and bv are scratch here; only the residual is kept, in fzero.
    std::vector<double> f(kN), bv(1);
    int fl = 0;
    reslim(system(tri_right, nzv, fl), 0.0, y.data(), f.data(), fzero.data(), bv.data());
    // Wipes the trace of the reslim call just made, so that the counter and the recorded states
    // afterwards cover the Jacobian routine alone and can be compared with nfcnj.
    g_evals = 0;
    g_seen.clear();
    g_flags.clear();
  }
  // Expected scaled, negated entry (i, k) of the residual Jacobian.
  double expected(int i, int k) const {
    double j = jval(i, k, y.data(), kN);
    // The residual is f - B·yp, so B(2,2) = y[1]² contributes -2·y[1]·yp[1] on the diagonal. With
    // the values above that is -1.85 + 2.1 = 0.25, and the expected entry becomes -0.25.
    if (nzv == 1 && i == 1 && k == 1) j -= 2.0 * y[1] * yp[1];
    // The column scale multiplies and the row scale divides. Entry (0,1) has the derivative 0.35
    // and becomes -0.35·0.7/0.3, about -0.817.
    return -j * scal[k] / scal[i];
  }
};

TEST(LimexParts, ResidualSubtractsTheStateDependentEntries) {
  auto right = [](int, int nzv, double, const double* y, double* f, double* bv, int* irv, int* icv, double*, int*,
                  int&, int*) {
    f[0] = y[0];
    f[1] = y[1];
    // The entries get the values 2 and 3 in columns 1 and 2 of the same row, so their products
    // with yp have to accumulate instead of replacing each other.
    for (int k = 0; k < nzv; ++k) {
      bv[k] = k + 2.0;
      irv[k] = 1;  // both in row 1
      icv[k] = k + 1;
    }
  };
  const double y[2] = {3.0, 4.0}, yp[2] = {10.0, 100.0};
  double f[2], res[2], bv[2], rpar[1];
  int irv[2], icv[2], ipar[1], iwu[2] = {0, 0}, ifcn = 0;
  auto sys = [&](int nzv, int nzvd) {
    return limex::System{.n = 2, .nzv = nzv, .nzvd = nzvd, .right = right, .jac = nullptr, .yp = yp, .irv = irv,
                         .icv = icv, .rpar = rpar, .ipar = ipar, .ifcn = ifcn, .iwu = iwu};
  };
  // Without entries the residual must equal f.
  reslim(sys(0, 1), 0.0, y, f, res, bv);
  EXPECT_EQ(res[0], 3.0);
  EXPECT_EQ(res[1], 4.0);
  reslim(sys(2, 2), 0.0, y, f, res, bv);
  // f has to come back without the subtraction; only res carries it: 3 - 20 - 300 = -317.
  EXPECT_EQ(f[0], 3.0);
  EXPECT_EQ(res[0], 3.0 - 2.0 * 10.0 - 3.0 * 100.0);
  EXPECT_EQ(res[1], 4.0);
}

TEST(LimexParts, ScaleVector) {
  const double y[2] = {0.0, -3.0};
  const double atol1[1] = {1e-10}, atoln[2] = {0.5, 7.0};
  double scal[2];
  // Flag 0 applies the single tolerance to both components, so atol1 has just one element to read.
  // The results fit max(|y|, tolerance): a zero component falls back to 1e-10, while -3 gives 3.
  scaset(2, 0, atol1, y, scal);
  EXPECT_EQ(scal[0], 1e-10);
  EXPECT_EQ(scal[1], 3.0);
  // Flag 1 takes one tolerance per component. The second one, 7, exceeds |y| = 3 and therefore
  // wins.
  scaset(2, 1, atoln, y, scal);
  EXPECT_EQ(scal[0], 0.5);
  EXPECT_EQ(scal[1], 7.0);
}

TEST(LimexParts, DenseDifferenceJacobian) {
  for (int nzv : {0, 1}) {
    Base b;
    b.nzv = nzv;
    b.residual();
    // The filler 99 reveals words the routine leaves out: entries off the three diagonals must be
    // written as zeros too.
    std::vector<double> ajac(kN * kN, 99.0);
    const std::vector<double> y0 = b.y;
    dnjac(b.system(tri_right, nzv, b.ifcn), b.point(), b.w5.data(),
          {.etadif = 1e-6, .eta = b.eta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01},
          ajac.data(), b.bv1.data(), b.nfcnj, b.w2.data());
    EXPECT_EQ(b.y, y0);  // restored exactly
    // Each column costs one evaluation, or two when its increment is adapted and the column is
    // repeated.
    EXPECT_GE(b.nfcnj, kN);
    EXPECT_LE(b.nfcnj, 2 * kN);
    EXPECT_EQ(b.nfcnj, g_evals);
    for (int k = 0; k < kN; ++k)
      for (int i = 0; i < kN; ++i)
        EXPECT_NEAR(ajac[i + k * kN], b.expected(i, k), 1e-5 * (1.0 + std::abs(b.expected(i, k))))
            << "nzv " << nzv << " (" << i << "," << k << ")";
    // The adapted increments stay within limits; the upper one is the etadif passed in.
    for (double e : b.eta) {
      EXPECT_GE(e, 1e-8);
      EXPECT_LE(e, 1e-6);
    }
    // The component moves against the sign of its own residual.
    for (const auto& s : g_seen) {
      // Only the perturbed component differs from y0. Component 0 has the residual -0.3225, so it
      // has to be moved upwards.
      for (int k = 0; k < kN; ++k) {
        if (s[k] != y0[k]) {
          EXPECT_EQ(s[k] < y0[k], b.fzero[k] > 0.0) << k;
        }
      }
    }
    // Dense differences leave the flags alone.
    for (const auto& fl : g_flags)
      for (int v : fl) EXPECT_EQ(v, 0);
  }
}

TEST(LimexParts, ColumnWithoutEffectKeepsItsIncrement) {
  // f does not depend on y_2 at all.
  auto right = [](int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
    ++g_evals;
    f[0] = -y[0];
    f[1] = -3.0 * y[0];
  };
  // fzero must be the right-hand side at y, here (-1, -3), since the differences are taken against
  // it. The 7.0 in ajac shows whether the empty column is really set to zero.
  std::vector<double> y{1.0, 2.0}, yp(2), fzero{-1.0, -3.0}, scal{1.0, 2.0}, eta{1e-6, 1e-6}, fh(2), fw(2), bv(1),
      ajac(4, 7.0);
  std::vector<int> irv(1), icv(1), iwu(2);
  double rpar[1];
  int ipar[1], nfcnj = 0, ifcn = 1;
  g_evals = 0;
  dnjac({.n = 2, .nzv = 0, .nzvd = 1, .right = right, .jac = nullptr, .yp = yp.data(), .irv = irv.data(),
         .icv = icv.data(), .rpar = rpar, .ipar = ipar, .ifcn = ifcn, .iwu = iwu.data()},
        {.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = scal.data()}, fh.data(),
        {.etadif = 1e-6, .eta = eta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01}, ajac.data(),
        bv.data(), nfcnj, fw.data());
  // Storage is by columns, so words 2 and 3 form the column of y[1].
  EXPECT_EQ(ajac[2], 0.0);
  EXPECT_EQ(ajac[3], 0.0);
  EXPECT_EQ(eta[1], 1e-6);
  EXPECT_NEAR(ajac[0], -1.0 * (-1.0), 1e-6);  // −J·s_k/s_i with J(1,1) = −1
}

TEST(LimexParts, TinyRelativeChangeIsEvaluatedTwice) {
  // f = 1 + 1e-5·y: the relative change of f lies below EPMIN, so the
  // column is evaluated a second time with the adapted increment.
  auto right = [](int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
    f[0] = 1.0 + 1e-5 * y[0];
  };
  // With the first increment of 1e-6, f changes by 1e-5·1e-6 = 1e-11 relative to a value near 1,
  // which is below epmin = 1e-10.
  std::vector<double> y{1.0}, yp(1), fzero{1.0 + 1e-5}, scal{1.0}, eta{1e-6}, fh(1), fw(1), bv(1), ajac(1);
  std::vector<int> irv(1), icv(1), iwu(1);
  double rpar[1];
  int ipar[1], nfcnj = 0, ifcn = 1;
  dnjac({.n = 1, .nzv = 0, .nzvd = 1, .right = right, .jac = nullptr, .yp = yp.data(), .irv = irv.data(),
         .icv = icv.data(), .rpar = rpar, .ipar = ipar, .ifcn = ifcn, .iwu = iwu.data()},
        {.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = scal.data()}, fh.data(),
        {.etadif = 1e-6, .eta = eta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01}, ajac.data(),
        bv.data(), nfcnj, fw.data());
  EXPECT_EQ(nfcnj, 2);
  EXPECT_EQ(eta[0], 1e-6);
  // The tolerance leaves room for cancellation: rounding of f near 1 is about 2e-16, which a step
  // of 1e-6 turns into an error of roughly 2e-10 in the quotient.
  EXPECT_NEAR(ajac[0], -1e-5, 1e-9);
}

TEST(LimexParts, BandDifferenceJacobianMatchesDense) {
  for (int nzv : {0, 1}) {
    Base b;
    b.nzv = nzv;
    b.residual();
    const int ml = 1, mu = 1, mb = 3;
    std::vector<double> ajac(mb * kN, 99.0);
    std::vector<double> u(kN), ysav(kN);
    bnjac(b.system(tri_right, nzv, b.ifcn), mb, mb, ml, mu, b.point(),
          {.etadif = 1e-6, .eta = b.eta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01},
          ajac.data(), b.bv1.data(), b.nfcnj, b.w3.data(), b.w5.data(), u.data(), ysav.data());
    // The number of groups is ml + mu + 1 = 3, whatever the size of the system, and each group is
    // evaluated once or twice.
    EXPECT_GE(b.nfcnj, 3);
    EXPECT_LE(b.nfcnj, 6);
    for (int k = 0; k < kN; ++k)
      for (int r = 0; r < mb; ++r) {
        // Band row r of column k holds matrix row k + r - mu. In column 0, r = 0 gives row -1, and
        // in column 5, r = 2 gives row 6; such words must be cleared, not left at 99.
        const int i = k + r - mu;
        if (i < 0 || i >= kN) {
          EXPECT_EQ(ajac[r + k * mb], 0.0);  // outside the matrix
          continue;
        }
        EXPECT_NEAR(ajac[r + k * mb], b.expected(i, k), 1e-5 * (1.0 + std::abs(b.expected(i, k))));
      }
    // Columns three apart are perturbed together and flagged while perturbed.
    for (std::size_t e = 0; e < g_seen.size(); ++e) {
      // Columns 0 and 3 can share an evaluation because they touch rows 0 to 1 and rows 2 to 4, so
      // no row mixes two perturbations.
      for (int k = 0; k < kN; ++k) EXPECT_EQ(g_flags[e][k] == 1, g_seen[e][k] != b.y[k]) << e << " " << k;
    }
    for (int v : b.iwu) EXPECT_EQ(v, 0);
  }
}

TEST(LimexParts, BandWiderThanTheMatrix) {
  Base b;
  const int n = 2, ml = 1, mu = 2, mb = 4;
  std::vector<double> ajac(mb * n, 5.0), u(n), ysav(n);
  auto right = [](int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
    ++g_evals;
    f[0] = -y[0] + y[1];
    f[1] = -2.0 * y[1];
  };
  std::vector<double> y{1.0, 1.0}, fzero{0.0, -2.0};
  g_evals = 0;
  limex::System sys = b.system(right, 0, b.ifcn);
  // Shrinks the view to two components; the longer vectors of Base behind it are still large
  // enough.
  sys.n = n;
  bnjac(sys, mb, mb, ml, mu, {.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = b.scal.data()},
        {.etadif = 1e-6, .eta = b.eta.data(), .epdiff = std::sqrt(1e-15), .epmin = 1e-10, .fmin = 0.01}, ajac.data(),
        b.bv1.data(), b.nfcnj, b.w3.data(), b.w5.data(), u.data(), ysav.data());
  // Four groups, two of them empty, each one evaluation (or two).
  EXPECT_GE(b.nfcnj, 4);
  // With mu = 2 the diagonal of column 0 sits at index 2. Index 3 holds entry (2,1), which is zero
  // because f[1] does not use y[0].
  EXPECT_EQ(ajac[0], 0.0);  // (−1, 1): above the matrix
  EXPECT_EQ(ajac[1], 0.0);  // (0, 1)
  EXPECT_EQ(ajac[3], 0.0);  // (2+1, 1): below the matrix
  EXPECT_NEAR(ajac[2], 1.0, 1e-6);                                  // (1,1): −(−1)
  // Entry (1,2) has the derivative 1, so the scaled and negated value is -0.7/0.3, about -2.33.
  EXPECT_NEAR(ajac[1 + mb], -1.0 * b.scal[1] / b.scal[0], 1e-6);   // (1,2)
}

TEST(LimexParts, BlockTridiagonalDifferenceJacobian) {
  for (bool other : {false, true}) {
    Base b;
    const int nd0 = 2, nd1 = 3;
    std::vector<double> ajac(3 * nd0 * nd0 * nd1, 99.0), dq(kN);
    if (!other)
      tnjac(b.system(tri_right, 0, b.ifcn), nd0, nd1, b.point(), 1e-6, ajac.data(), b.bv1.data(), b.nfcnj,
            b.w3.data(), b.w5.data(), b.w1.data(), b.w2.data());
    else
      otnjac(b.system(tri_right, 0, b.ifcn), nd0, nd1, b.point(), 1e-6, ajac.data(), b.bv1.data(), b.nfcnj,
             b.w3.data(), b.w5.data(), b.w1.data(), b.w2.data(), dq.data());
    // Three groups of block columns times nd0 columns in a block give exactly 6 evaluations. The
    // increment is one fixed number here, so no column is repeated.
    EXPECT_EQ(b.nfcnj, 3 * nd0);
    auto at = [&](int i, int k, int blk, int plane) -> double {
      // Storage order is row in block, column in block, block row, then plane. Planes 0, 1 and 2
      // hold the blocks left of, on and right of the diagonal.
      return ajac[i + nd0 * (k + nd0 * (blk + nd1 * plane))];
    };
    for (int rb = 0; rb < nd1; ++rb)
      for (int plane = 0; plane < 3; ++plane) {
        const int cb = rb + plane - 1;
        for (int i = 0; i < nd0; ++i)
          for (int k = 0; k < nd0; ++k) {
            if (cb < 0 || cb >= nd1) {
              EXPECT_EQ(at(i, k, rb, plane), 99.0);  // outside: never written
              continue;
            }
            // Back to indices of the full matrix: block row 1, plane 2, i = 1, k = 0 is entry
            // (3,4).
            const double e = b.expected(rb * nd0 + i, cb * nd0 + k);
            EXPECT_NEAR(at(i, k, rb, plane), e, 2e-5 * (1.0 + std::abs(e))) << rb << plane << i << k;
          }
      }
    // tnjac marks exactly the components it has moved, whereas otnjac must leave the flags at zero
    // throughout.
    for (std::size_t e = 0; e < g_seen.size(); ++e)
      for (int k = 0; k < kN; ++k)
        EXPECT_EQ(g_flags[e][k] == 1, !other && g_seen[e][k] != b.y[k]) << e << " " << k;
    for (int v : b.iwu) EXPECT_EQ(v, 0);
  }
}

TEST(LimexParts, AnalyticJacobiansAreScaledAndNegated) {
  Base b;
  // The band starts from zeros because tri_jac skips its corner words; in the dense case tri_jac
  // fills the whole array.
  std::vector<double> dense(kN * kN), band(3 * kN, 0.0);
  dajac(kN, 0.0, b.y.data(), b.scal.data(), dense.data(), tri_jac, b.rpar, b.ipar, b.ifcn, b.iwu.data());
  bajac(kN, 1, 1, 3, 0.0, b.y.data(), b.scal.data(), band.data(), tri_jac, b.rpar, b.ipar, b.ifcn, b.iwu.data());
  for (int k = 0; k < kN; ++k)
    for (int i = 0; i < kN; ++i) {
      // No differences are involved, so agreement up to a few units in the last place can be
      // demanded.
      EXPECT_DOUBLE_EQ(dense[i + k * kN], b.expected(i, k));
      if (std::abs(i - k) <= 1) {
        EXPECT_DOUBLE_EQ(band[(1 + i - k) + k * 3], b.expected(i, k));
      }
    }
}

TEST(LimexParts, JacobianDispatch) {
  Base b;
  // The leading 2 selects block tridiagonal storage with blocks of order 2 and 3 block rows, hence
  // 3·2·2·3 = 36 words.
  int imat[10] = {2, kN, 2, 3, kN, 0, 36, 36, 0, 0};
  std::vector<double> ajac(36, 4.0);
  // Any value other than 0 and 1 will do: it proves that jacob itself sets the status.
  b.ifcn = 7;
  // Analytic Jacobian for the block type: nothing is computed.
  const limex::DifferenceIncrements inc{.etadif = 1e-6, .eta = b.eta.data(), .epdiff = 3e-8, .epmin = 1e-10,
                                        .fmin = 0.01};
  jacob(1, imat, b.system(tri_right, 0, b.ifcn), b.point(), inc, b.w5.data(), b.w1.data(), b.w2.data(), b.w3.data(),
        b.bv1.data(), b.nfcnj, 36, ajac.data());
  EXPECT_EQ(b.ifcn, 0);
  for (double v : ajac) EXPECT_EQ(v, 4.0);
  // Differences: RIGHT sees IFCN = 1.
  auto right = [](int n, int nzv, double t, const double* y, double* f, double* bv, int* irv, int* icv, double* rp,
                  int* ip, int& ifcn, int* iwu) {
    // Checked inside the callback, since the status has to be set before the first evaluation and
    // not merely by the time jacob returns.
    EXPECT_EQ(ifcn, 1);
    tri_right(n, nzv, t, y, f, bv, irv, icv, rp, ip, ifcn, iwu);
  };
  jacob(0, imat, b.system(right, 0, b.ifcn), b.point(), inc, b.w5.data(), b.w1.data(), b.w2.data(), b.w3.data(),
        b.bv1.data(), b.nfcnj, 36, ajac.data());
  EXPECT_EQ(b.ifcn, 1);
  // The counter is not reset between the two calls, so 6 also confirms that the analytic call
  // evaluated nothing.
  EXPECT_EQ(b.nfcnj, 6);
}

// ---- Iteration matrices ---------------------------------------------------------------

TEST(LimexParts, DenseIterationMatrix) {
  const int n = 2;
  const double ajac[4] = {1.0, 2.0, 3.0, 4.0}, scal[2] = {1.0, 4.0};
  const double bc[3] = {1.0, 0.5, 0.25};
  const int irc[3] = {1, 1, 2}, icc[3] = {1, 1, 1};  // (1,1) listed twice
  const double bv[1] = {2.0};
  const int irv[1] = {1}, icv[1] = {2};
  double e[4];
  // The factor 0 removes the Jacobian and leaves the entries of B, scaled by s(k)/s(i). Those
  // listed twice add up to 1.5, entry (2,1) becomes 0.25/4 and the state-dependent entry (1,2)
  // becomes 2·4 = 8.
  ditmat(n, 0.0, ajac, scal,
         {.nzv = 1, .nzvd = 1, .bv = bv, .irv = irv, .icv = icv, .nzc = 3, .nzcd = 3, .bc = bc, .irc = irc, .icc = icc},
         e);
  EXPECT_EQ(e[0], 1.5);
  EXPECT_EQ(e[1], 0.25 * 1.0 / 4.0);
  EXPECT_EQ(e[2], 2.0 * 4.0 / 1.0);
  EXPECT_EQ(e[3], 0.0);
  // The reverse case: no entries of B, so only 0.5 times the Jacobian remains.
  ditmat(n, 0.5, ajac, scal,
         {.nzv = 0, .nzvd = 1, .bv = bv, .irv = irv, .icv = icv, .nzc = 0, .nzcd = 1, .bc = bc, .irc = irc, .icc = icc},
         e);
  EXPECT_EQ(e[3], 2.0);
}

TEST(LimexParts, BandIterationMatrix) {
  // mbh is one more than ml + mb = 5, so columns land correctly only if the routine uses the
  // leading dimension it is given.
  const int n = 4, ml = 1, mu = 2, mb = 4, mbh = 6;
  std::vector<double> ajac(mb * n), e(mbh * n, -9.0);
  for (int i = 0; i < mb * n; ++i) ajac[i] = i + 1.0;
  const double scal[4] = {1.0, 2.0, 4.0, 8.0};
  const double bc[1] = {3.0};
  const int irc[1] = {2}, icc[1] = {3};  // (2,3): super-diagonal
  bitmat(n, ml, mu, mb, mbh, 2.0, ajac.data(), scal,
         {.nzv = 0, .nzvd = 1, .bv = nullptr, .irv = nullptr, .icv = nullptr, .nzc = 1, .nzcd = 1, .bc = bc,
          .irc = irc, .icc = icc},
         e.data());
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(e[0 + k * mbh], -9.0);  // fill-in row untouched
    for (int r = 0; r < mb; ++r) {
      double expect = 2.0 * ajac[r + k * mb];
      // In zero-based terms the entry is in column 2 at band row 1. It adds 3·4/2 = 6 to 2·10,
      // giving 26.
      if (k == 2 && r == mu + 2 - 3) expect += 3.0 * scal[2] / scal[1];  // (2,3) at row i−k+MU+1
      // The band rows move down by ml, which keeps the top row free for the fill-in of a
      // factorisation with pivoting.
      EXPECT_EQ(e[ml + r + k * mbh], expect) << r << " " << k;
    }
  }
}

TEST(LimexParts, BlockTridiagonalIterationMatrix) {
  const int n = 4, nd0 = 2, nd1 = 2;
  std::vector<double> ajac(3 * nd0 * nd0 * nd1), e(ajac.size(), -9.0);
  for (std::size_t i = 0; i < ajac.size(); ++i) ajac[i] = i + 1.0;
  const double scal[4] = {1.0, 2.0, 4.0, 8.0};
  const double bc[4] = {1.0, 1.0, 1.0, 1.0};
  // Serves as both row and column list, so B is the identity. Its scale ratios are 1 on the
  // diagonal and scal drops out.
  const int ibc[4] = {1, 2, 3, 4};
  titmat(n, nd0, nd1, 0.5, ajac.data(), scal,
         {.nzv = 0, .nzvd = 1, .bv = nullptr, .irv = nullptr, .icv = nullptr, .nzc = 4, .nzcd = 4, .bc = bc,
          .irc = ibc, .icc = ibc},
         e.data());
  auto idx = [&](int i, int k, int b, int p) { return i + nd0 * (k + nd0 * (b + nd1 * p)); };
  for (int b = 0; b < nd1; ++b)
    for (int p = 0; p < 3; ++p)
      for (int i = 0; i < nd0; ++i)
        for (int k = 0; k < nd0; ++k) {
          const int at = idx(i, k, b, p);
          // The first block row has no left neighbour and the last no right one, so these blocks
          // must keep their filler.
          if ((b == 0 && p == 0) || (b == nd1 - 1 && p == 2)) {
            EXPECT_EQ(e[at], -9.0);
            continue;
          }
          // For the first diagonal word, at = 8 and ajac[8] = 9, so the result is 0.5·9 + 1 = 5.5.
          EXPECT_EQ(e[at], 0.5 * ajac[at] + (p == 1 && i == k ? 1.0 : 0.0));
        }
}

TEST(LimexParts, RescalingTwiceEqualsOnceWithTheProduct) {
  const int n = 6;
  const double s1[6] = {1.0, 2.0, 0.5, 4.0, 3.0, 0.25}, s2[6] = {2.0, 0.5, 3.0, 1.0, 0.125, 8.0};
  double s12[6];
  // Scale ratios multiply: s1(k)/s1(i) times s2(k)/s2(i) is the ratio of the products, which is
  // what allows a stored Jacobian to be rescaled repeatedly.
  for (int i = 0; i < n; ++i) s12[i] = s1[i] * s2[i];
  struct Case {
    int imat[10];
    int len;
  };
  // The lengths follow from the storage: 6·6 dense, 4 band rows times 6 columns, and 3·2·2·3 for
  // blocks. The band and block cases use different shapes so that each branch of scajac is
  // reached.
  const Case cases[] = {
      {{0, n, n, n, n, 0, 36, 36, 0, 0}, 36},
      {{1, n, 1, 2, 5, 4, 24, 30, 0, 0}, 24},
      {{2, n, 2, 3, n, 0, 36, 36, 0, 0}, 36},
  };
  for (const Case& c : cases) {
    std::vector<double> a(c.len), b;
    for (int i = 0; i < c.len; ++i) a[i] = 1.0 + i;
    b = a;
    scajac(0, c.imat, n, s1, c.len, a.data());
    scajac(0, c.imat, n, s2, c.len, a.data());
    scajac(0, c.imat, n, s12, c.len, b.data());
    for (int i = 0; i < c.len; ++i) EXPECT_DOUBLE_EQ(a[i], b[i]) << "type " << c.imat[0] << " word " << i;
  }
  // Dense: entry (i,k) is multiplied by s(k)/s(i).
  std::vector<double> d(36, 1.0);
  djscal(n, s1, d.data());
  // Row 1, column 3: 4/2 = 2. The transposed ratio would give 0.5.
  EXPECT_DOUBLE_EQ(d[1 + 3 * 6], s1[3] / s1[1]);
}

// ---- Sensitivity right-hand sides ---------------------------------------------------------

// f(y, p) = (−p1·y1 + y2², p2·y1·y2 − y2), N = 2, two parameters.
void sens_right(int, int, double, const double* y, double* f, double*, int*, int*, double* p, int*, int&, int*) {
  f[0] = -p[0] * y[0] + y[1] * y[1];
  f[1] = p[1] * y[0] * y[1] - y[1];
}

TEST(LimexParts, SensitivityRightHandSides) {
  // The second parameter is zero on purpose, because an increment purely proportional to the
  // parameter would vanish there.
  const double p0[2] = {2.0, 0.0};
  for (int type : {0, 1}) {
    for (bool dense_loops : {false, true}) {
      if (type == 1 && dense_loops) continue;
      // Y = state, s1, s2.
      std::vector<double> y{0.5, 1.5, 1.0, -2.0, 0.25, 0.5};
      // The filler 123 makes it visible that the block of a converged parameter is actively
      // cleared.
      std::vector<double> f(6, 123.0), w1(2), w2(2), bv(1), scal{0.5, 1.5}, eta{1e-7, 1e-7};
      std::vector<int> irv(1), icv(1), iwu(2, 0);
      double p[2] = {p0[0], p0[1]};
      int ipar[1], ifcn = 0;
      // Fills the first two words of f with the unperturbed right-hand side, (1.25, -1.5), before
      // the sensitivity routines are called.
      sens_right(2, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, p, ipar, ifcn, nullptr);
      const int konvs[2] = {0, 1};  // the second block has converged
      const int imat[10] = {type, 2, 1, 1, 4, 3, 6, 8, 0, 0};
      const limex::System sys{.n = 2, .nzv = 0, .nzvd = 1, .right = sens_right, .jac = nullptr, .yp = nullptr,
                              .irv = irv.data(), .icv = icv.data(), .rpar = p, .ipar = ipar, .ifcn = ifcn,
                              .iwu = iwu.data()};
      if (dense_loops)
        orhsvg(sys, imat, 6, 2, 2, 0.0, y.data(), f.data(), w1.data(), w2.data(), bv.data(), scal.data(), eta.data(),
               konvs);
      else
        rhsvg(sys, imat, 6, 2, 2, 0.0, y.data(), f.data(), w1.data(), w2.data(), bv.data(), scal.data(), eta.data(),
              konvs);
      // Exact: J·s1 + df/dp1 with J = [[−p1, 2·y2], [p2·y2, p2·y1 − 1]], df/dp1 = (−y1, 0).
      const double y1 = 0.5, y2 = 1.5, s11 = 1.0, s12 = -2.0;
      // Worked out: -2 - 6 - 0.5 = -8.5 here, and 0 + 2 = 2 for the next component.
      EXPECT_NEAR(f[2], -p0[0] * s11 + 2 * y2 * s12 - y1, 1e-5) << type;
      EXPECT_NEAR(f[3], p0[1] * y2 * s11 + (p0[1] * y1 - 1.0) * s12, 1e-5) << type;
      EXPECT_EQ(f[4], 0.0);  // converged block is cleared, not computed
      EXPECT_EQ(f[5], 0.0);
      // The parameters are reached through rpar, the caller's own array, so any perturbation has
      // to be undone exactly.
      EXPECT_EQ(p[0], p0[0]);  // parameters restored
      EXPECT_EQ(p[1], p0[1]);
      EXPECT_EQ(y[0], 0.5);
      // A zero parameter (p2) still gets its derivative.
      const int konvs2[2] = {1, 0};
      std::vector<double> g(6);
      sens_right(2, 0, 0.0, y.data(), g.data(), nullptr, nullptr, nullptr, p, ipar, ifcn, nullptr);
      rhsvg(sys, imat, 6, 2, 2, 0.0, y.data(), g.data(), w1.data(), w2.data(), bv.data(), scal.data(), eta.data(),
            konvs2);
      // df/dp2 = (0, y1·y2) and J·s2 with s2 = (0.25, 0.5).
      EXPECT_NEAR(g[4], -p0[0] * 0.25 + 2 * y2 * 0.5, 1e-5);
      // Here -0.5 + 0.75 = 0.25. The second term comes solely from the derivative with respect to
      // the zero parameter, so a missing increment would be noticed.
      EXPECT_NEAR(g[5], (p0[1] * y1 - 1.0) * 0.5 + y1 * y2, 1e-5);
      EXPECT_TRUE(std::isfinite(g[5]));
    }
  }
}

}  // namespace
