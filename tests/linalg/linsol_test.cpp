// Linear-solver dispatch over the storage types and the matrix norms.

#include "diviva/linalg/linsol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "linalg/helpers.h"

namespace {

using linalg_test::Dense;
using linalg_test::max_abs_diff;

struct System {
  std::array<int, 10> imat{};
  std::vector<double> a;
  std::vector<int> ipvt;
  std::vector<double> x, w, rw;
  int maxit = 100;
  int la = 0;

  int run(int mode, std::vector<double>& b) {
    const int n = imat[1];
    x.assign(static_cast<std::size_t>(n), 0.0);
    w.assign(static_cast<std::size_t>(n), 0.0);
    rw.assign(16, 0.0);
    if (ipvt.empty()) ipvt.assign(static_cast<std::size_t>(n), 0);
    la = static_cast<int>(a.size());
    int ifail = -3;
    int iw = 0;
    diviva::linsol(mode, imat.data(), n, 1e-10, 1e-8, maxit, x.data(), w.data(), static_cast<int>(rw.size()),
                   rw.data(), 1, &iw, ipvt.data(), la, a.data(), b.data(), ifail);
    return ifail;
  }
};

System dense_system(const Dense& m) {
  System s;
  const int n = m.rows;
  s.imat = {0, n, n, n, n, 0, n * n, n * n, 0, 0};
  s.a = m.v;
  return s;
}

System band_system(const Dense& m, int ml, int mu) {
  System s;
  const int n = m.rows, mbh = 2 * ml + mu + 1;
  s.imat = {1, n, ml, mu, mbh, ml + mu + 1, (ml + mu + 1) * n, mbh * n, 0, 0};
  s.a = linalg_test::pack_band(m, ml, mu, mbh).v;
  return s;
}

// Block-tridiagonal matrix (nd0 x nd0 blocks, nd1 block rows) with its dense form.
struct BlockMatrix {
  std::vector<double> bt;
  Dense dense;
};

BlockMatrix random_block_tridiagonal(int nd0, int nd1, unsigned seed) {
  const int n = nd0 * nd1;
  Dense d = linalg_test::random_matrix(n, n, seed, 3.0);
  BlockMatrix m{std::vector<double>(static_cast<std::size_t>(3 * nd0 * nd0 * nd1), 0.0), Dense(n, n)};
  for (int k = 1; k <= nd1; ++k)
    for (int plane = 1; plane <= 3; ++plane) {
      const int kc = k + plane - 2;  // block column
      if (kc < 1 || kc > nd1) continue;
      for (int j = 1; j <= nd0; ++j)
        for (int i = 1; i <= nd0; ++i) {
          const int row = (k - 1) * nd0 + i, col = (kc - 1) * nd0 + j;
          m.bt[static_cast<std::size_t>((i - 1) + nd0 * ((j - 1) + nd0 * ((k - 1) + nd1 * (plane - 1))))] = d(row, col);
          m.dense(row, col) = d(row, col);
        }
    }
  return m;
}

System block_system(const BlockMatrix& m, int nd0, int nd1) {
  System s;
  const int n = nd0 * nd1;
  s.imat = {2, n, nd0, nd1, n, 0, 3 * nd0 * nd0 * nd1, 3 * nd0 * nd0 * nd1, 0, 0};
  s.a = m.bt;
  return s;
}

TEST(Linsol, AllStorageTypesGiveTheDenseSolution) {
  const int nd0 = 3, nd1 = 4, n = nd0 * nd1;
  const BlockMatrix bm = random_block_tridiagonal(nd0, nd1, 5u);
  const std::vector<double> b = linalg_test::random_vector(n, 6u);

  System dense = dense_system(bm.dense);
  std::vector<double> xd = b;
  ASSERT_EQ(dense.run(0, xd), 0);
  EXPECT_LT(linalg_test::residual(bm.dense, xd, b), 1e-14);

  // Block-tridiagonal matrices are band matrices with ml = mu = 2*nd0 - 1.
  System band = band_system(bm.dense, 2 * nd0 - 1, 2 * nd0 - 1);
  std::vector<double> xb = b;
  ASSERT_EQ(band.run(0, xb), 0);
  EXPECT_LT(max_abs_diff(xb, xd), 1e-12);

  System block = block_system(bm, nd0, nd1);
  std::vector<double> xt = b;
  ASSERT_EQ(block.run(0, xt), 0);
  EXPECT_LT(max_abs_diff(xt, xd), 1e-12);
}

TEST(Linsol, SolvingCallsReuseTheFactors) {
  const int nd0 = 2, nd1 = 5, n = nd0 * nd1;
  const BlockMatrix bm = random_block_tridiagonal(nd0, nd1, 15u);
  System systems[] = {dense_system(bm.dense), band_system(bm.dense, 3, 3), block_system(bm, nd0, nd1)};
  for (System& s : systems) {
    std::vector<double> b0 = linalg_test::random_vector(n, 1u);
    ASSERT_EQ(s.run(0, b0), 0);
    const std::vector<double> factors = s.a;
    for (int mode : {1, 2}) {
      const std::vector<double> b = linalg_test::random_vector(n, 10u + static_cast<unsigned>(mode));
      std::vector<double> x = b;
      EXPECT_EQ(s.run(mode, x), 0);
      EXPECT_LT(linalg_test::residual(bm.dense, x, b), 1e-13) << "type " << s.imat[0] << " mode " << mode;
      // A solving call leaves the factors alone (the block-tridiagonal solve uses the
      // right block of the last block row, the last nd0*nd0 words, as scratch).
      const std::size_t kept = s.imat[0] == 2 ? s.a.size() - static_cast<std::size_t>(nd0 * nd0) : s.a.size();
      EXPECT_TRUE(std::equal(s.a.begin(), s.a.begin() + static_cast<std::ptrdiff_t>(kept), factors.begin()));
    }
  }
}

TEST(Linsol, SingularMatricesGiveTheirCodes) {
  // Dense: a zero column -> 1.
  Dense z = linalg_test::identity(3);
  z(2, 2) = 0.0;
  System dense = dense_system(z);
  std::vector<double> b = {1, 1, 1};
  EXPECT_EQ(dense.run(0, b), 1);

  // Band: zero last pivot -> its column.
  Dense t(4, 4);
  for (int i = 1; i <= 3; ++i) t(i, i) = 1.0;
  System band = band_system(t, 1, 1);
  std::vector<double> bb(4, 1.0);
  EXPECT_EQ(band.run(0, bb), 4);

  // Block tridiagonal: block row 1 singular -> 1; block row 3 -> 3.
  const int nd0 = 2, nd1 = 3;
  BlockMatrix bm = random_block_tridiagonal(nd0, nd1, 25u);
  for (int j = 0; j < nd0; ++j) bm.bt[static_cast<std::size_t>(nd0 * nd0 * nd1 + j * nd0)] = 0.0;  // D_1 column... row 1
  for (int j = 0; j < nd0; ++j) bm.bt[static_cast<std::size_t>(nd0 * nd0 * nd1 + 1 + j * nd0)] = 0.0;  // and row 2
  System block = block_system(bm, nd0, nd1);
  std::vector<double> bt(static_cast<std::size_t>(nd0 * nd1), 1.0);
  EXPECT_EQ(block.run(0, bt), 1);

  BlockMatrix bm3 = random_block_tridiagonal(nd0, nd1, 26u);
  // Make D_3 = L_3 R'_2 by zeroing L_3 and D_3.
  for (int i = 0; i < nd0 * nd0; ++i) {
    bm3.bt[static_cast<std::size_t>(2 * nd0 * nd0 + i)] = 0.0;                       // L_3
    bm3.bt[static_cast<std::size_t>(nd0 * nd0 * nd1 + 2 * nd0 * nd0 + i)] = 0.0;     // D_3
  }
  System block3 = block_system(bm3, nd0, nd1);
  EXPECT_EQ(block3.run(0, bt), 3);
}

TEST(Linsol, UnknownTypes) {
  System s;
  s.imat = {7, 2, 2, 2, 2, 0, 4, 4, 0, 0};
  s.a = {1, 0, 0, 1};
  std::vector<double> b = {1, 2};
  EXPECT_EQ(s.run(0, b), 7);
  EXPECT_EQ(s.run(1, b), 7);
}

TEST(Matnor, WorkedExampleAndKinds) {
  const int imat[10] = {0, 2, 2, 2, 2, 0, 4, 4, 0, 0};
  const double a[4] = {1, 3, -2, 4};  // ((1, -2), (3, 4))
  double anorm = -1.0;
  int ierr = 5;
  diviva::matnor(3, imat, 2, 4, a, anorm, ierr);
  EXPECT_DOUBLE_EQ(anorm, 7.0);
  EXPECT_EQ(ierr, 0);
  diviva::matnor(2, imat, 2, 4, a, anorm, ierr);
  EXPECT_DOUBLE_EQ(anorm, 4.0);
  diviva::matnor(1, imat, 2, 4, a, anorm, ierr);
  EXPECT_DOUBLE_EQ(anorm, std::sqrt(30.0));

  const int bad[10] = {7, 2, 2, 2, 2, 0, 4, 4, 0, 0};
  anorm = 3.0;
  diviva::matnor(3, bad, 2, 4, a, anorm, ierr);
  EXPECT_EQ(ierr, 7);
  EXPECT_EQ(anorm, 0.0);
}

TEST(Matnor, BandAndBlockStorageIgnoreTheUnusedCorners) {
  const int nd0 = 2, nd1 = 3, n = nd0 * nd1;
  BlockMatrix bm = random_block_tridiagonal(nd0, nd1, 35u);
  // Garbage in L_1 and R_nd1, which lie outside the matrix.
  for (int i = 0; i < nd0 * nd0; ++i) {
    bm.bt[static_cast<std::size_t>(i)] = 1e6;
    bm.bt[static_cast<std::size_t>(2 * nd0 * nd0 * nd1 + (nd1 - 1) * nd0 * nd0 + i)] = 1e6;
  }
  const int imat_t[10] = {2, n, nd0, nd1, n, 0, 0, 0, 0, 0};
  // Compact band JAC(mbj, n) with the unused corners filled with garbage.
  const int ml = 2 * nd0 - 1, mu = 2 * nd0 - 1, mbj = ml + mu + 1;
  Dense jac(mbj, n);
  for (double& e : jac.v) e = 1e6;
  for (int k = 1; k <= n; ++k)
    for (int i = std::max(1, k - mu); i <= std::min(n, k + ml); ++i) jac(mu + 1 + i - k, k) = bm.dense(i, k);
  const int imat_b[10] = {1, n, ml, mu, 2 * ml + mu + 1, mbj, 0, 0, 0, 0};
  const int imat_d[10] = {0, n, n, n, n, 0, 0, 0, 0, 0};
  for (int kind : {1, 2, 3}) {
    double nd = 0, nb = 0, nt = 0;
    int ierr = 0;
    diviva::matnor(kind, imat_d, n, 0, bm.dense.v.data(), nd, ierr);
    diviva::matnor(kind, imat_b, n, 0, jac.v.data(), nb, ierr);
    diviva::matnor(kind, imat_t, n, 0, bm.bt.data(), nt, ierr);
    EXPECT_NEAR(nb, nd, 1e-13 * nd) << kind;
    EXPECT_NEAR(nt, nd, 1e-13 * nd) << kind;
  }
}

}  // namespace
