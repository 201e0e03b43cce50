// Cyclic block-tridiagonal matrices: products, row sums, preconditioners and
// the corner-block iteration.

#include "diviva/linalg/cyclic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "linalg/structured_helpers.h"
#include "support/capture.h"

namespace {

using linalg_test::Dense;
using structured_test::dense_solve;
using structured_test::rel_diff;
using structured_test::sz;

using qelkin::testing::capture;

// The block-tridiagonal part of a cyclic matrix.
Dense tridiagonal_part(Dense m, int nd0) {
  // The matrix is passed by value, so the caller's copy keeps its corner blocks. Integer division
  // turns a row or column into its block index: with nd0 = 2, entry (1, 4) joins blocks 0 and 1
  // and stays, while (1, 5) joins blocks 0 and 2 and is cleared.
  for (int c = 1; c <= m.cols; ++c)
    for (int r = 1; r <= m.rows; ++r)
      if (std::abs((r - 1) / nd0 - (c - 1) / nd0) > 1) m(r, c) = 0.0;
  return m;
}

TEST(Cyclic, ProductsAgainstDense) {
  for (int nd0 : {1, 2, 3}) {
    for (int nd1 : {5, 6, 8}) {
      SCOPED_TRACE(testing::Message() << nd0 << "x" << nd1);
      const Dense m = structured_test::cyclic_matrix(nd0, nd1, 7u + nd1);
      const std::vector<double> a = structured_test::pack_cyclic(m, nd0, nd1, 1e30);
      const std::vector<double> x = linalg_test::random_vector(m.rows, 1);
      // Entries 2 to 4 give cmulti the number of unknowns, the block order and the number of
      // blocks. The last two, the preconditioner and its storage length, stay zero because a plain
      // product needs neither.
      const int imat[10] = {5, m.rows, nd0, nd1, m.rows, 0, 0, 0, 0, 0};
      std::vector<double> y(sz(m.rows), 3.0);
      diviva::cmulti(m.rows, x.data(), y.data(), 0, a.data(), imat, 0);
      EXPECT_LT(linalg_test::max_abs_diff(y, linalg_test::apply(m, x)), 1e-12);

      const std::vector<double> tx = linalg_test::apply(tridiagonal_part(m, nd0), x);
      // job is a variable because trimul also reports through it. y still holds the full cyclic
      // product here, so job 0 has to overwrite it.
      int job = 0;
      diviva::trimul(nd0, nd1, a.data(), x.data(), y.data(), job);
      EXPECT_LT(linalg_test::max_abs_diff(y, tx), 1e-12);
      job = 1;
      diviva::trimul(nd0, nd1, a.data(), x.data(), y.data(), job);
      for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], 2 * tx[i], 1e-12);
      job = -1;
      // y holds twice the product, so two subtractions bring it to zero. The second call relies on
      // job still being negative after the first.
      diviva::trimul(nd0, nd1, a.data(), x.data(), y.data(), job);
      diviva::trimul(nd0, nd1, a.data(), x.data(), y.data(), job);
      for (double e : y) EXPECT_NEAR(e, 0.0, 1e-12);
    }
  }
}

TEST(Cyclic, ShortChains) {
  // trimul refuses fewer than three blocks.
  std::vector<double> bt(3 * 2, 1.0), x = {1, 2}, y = {7, 8};
  // The same argument that selects storing on entry returns the refusal, and y must then be left
  // alone.
  int job = 0;
  diviva::trimul(1, 2, bt.data(), x.data(), y.data(), job);
  EXPECT_EQ(job, -1);
  EXPECT_EQ(y, (std::vector<double>{7, 8}));

  // cmulti still forms the whole product of a ring of two blocks: the corner
  // blocks then add to the couplings of the chain.
  const int nd0 = 2, nd1 = 2;
  // The last argument 0 leaves the corner blocks empty, so t is the chain alone and the loop below
  // can supply the corners.
  Dense t = structured_test::cyclic_matrix(nd0, nd1, 3u, 0.3, 0.0);
  std::vector<double> a = structured_test::pack_cyclic(t, nd0, nd1, 1e30);
  Dense full = t;
  std::mt19937 gen(4);
  for (int j = 1; j <= 6; ++j) {
    // In a ring of two, a corner block falls on a position the chain already uses. Drawing it into
    // an empty matrix first lets it be packed by itself and then added to full, where a direct
    // write would erase the coupling.
    Dense q(nd0 * nd1, nd0 * nd1);
    const auto [r, c] = structured_test::corner_position(j, nd1);
    structured_test::random_block(q, nd0, r, c, gen, 0.5);
    // The corner blocks follow the 3 * nd1 blocks of the planes, four values each: j = 1 starts at
    // 4 * 6 = 24 and j = 6 at 4 * 11 = 44, ending with the 48th value.
    structured_test::get_block(q, nd0, r, c, &a[sz(4 * (3 * nd1 + j - 1))]);
    for (std::size_t i = 0; i < full.v.size(); ++i) full.v[i] += q.v[i];
  }
  const std::vector<double> xv = linalg_test::random_vector(4, 5);
  std::vector<double> yv(4, 9.0);
  const int imat[10] = {5, 4, nd0, nd1, 4, 0, 0, 0, 0, 0};
  diviva::cmulti(4, xv.data(), yv.data(), 0, a.data(), imat, 0);
  EXPECT_LT(linalg_test::max_abs_diff(yv, linalg_test::apply(full, xv)), 1e-12);
}

TEST(Cyclic, FirstBlockReachesOnlyItsNeighbours) {
  const int nd0 = 2, nd1 = 7;
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 9u);
  const std::vector<double> a = structured_test::pack_cyclic(m, nd0, nd1);
  std::vector<double> x(sz(m.rows), 0.0), y(sz(m.rows));
  // With x nonzero in the first block alone, y shows the first block column of the matrix.
  x[0] = 1.0;
  x[1] = -2.0;
  const int imat[10] = {5, m.rows, nd0, nd1, m.rows, 0, 0, 0, 0, 0};
  diviva::cmulti(m.rows, x.data(), y.data(), 0, a.data(), imat, 0);
  for (int k = 1; k <= nd1; ++k) {
    // Blocks 1 and 2 are reached through the planes, blocks 6 and 7 through the corners. Blocks 3
    // to 5 sum nothing but zeros, so the test below can ask for exact zero.
    const bool reached = k == 1 || k == 2 || k == nd1 - 1 || k == nd1;
    for (int c = 0; c < nd0; ++c) {
      if (reached) {
        EXPECT_NE(y[sz((k - 1) * nd0 + c)], 0.0) << k;
      } else {
        EXPECT_EQ(y[sz((k - 1) * nd0 + c)], 0.0) << k;
      }
    }
  }
}

TEST(Cyclic, RowSumsOfThePlanes) {
  const int nd0 = 2, nd1 = 5;
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 11u);
  const std::vector<double> a = structured_test::pack_cyclic(m, nd0, nd1, 1e30);
  // trirsu sums absolute values over the planes only, so the reference must drop the corner blocks
  // as well.
  const Dense t = tridiagonal_part(m, nd0);
  std::vector<double> s(sz(m.rows), 4.0);
  diviva::trirsu(nd0, nd1, a.data(), s.data(), 0);
  for (int i = 1; i <= m.rows; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= m.cols; ++j) sum += std::abs(t(i, j));
    EXPECT_NEAR(s[sz(i - 1)], sum, 1e-12);
  }
}

TEST(Cyclic, CornerIteration) {
  const int nd0 = 2, nd1 = 6;
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 13u);
  // The planes take ndt = 3 * 4 * 6 = 72 values, and the corner blocks passed as a.data() + ndt
  // start right behind them.
  const int n = m.rows, ndt = 3 * nd0 * nd0 * nd1;
  std::vector<double> a = structured_test::pack_cyclic(m, nd0, nd1, 1e30);
  std::vector<double> b = linalg_test::random_vector(n, 2), x(sz(n), 5.0), w(sz(n));
  // The reference must be solved first, because dcitsl returns the solution in b.
  const std::vector<double> ref = dense_solve(m, b);
  int ifail = 0;
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, b.data(), x.data(), w.data(), 1e-10, 1e-12, 500, 1, ifail);
  // Convergence is reported as the negated number of sweeps, so a value below -2 means that the
  // corner blocks took more than two.
  EXPECT_LT(ifail, -2);
  EXPECT_LT(rel_diff(b, ref), 1e-9);

  // IJGS 3: no new factorisation, start from zero.
  std::vector<double> b2 = linalg_test::random_vector(n, 3);
  const std::vector<double> ref2 = dense_solve(m, b2);
  // A start from 1e8 would be far off; this mode must ignore x. It works on the factors the first
  // call left in a, so a must not be repacked in between.
  x.assign(sz(n), 1e8);
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, b2.data(), x.data(), w.data(), 1e-10, 1e-12, 500, 3, ifail);
  EXPECT_LT(ifail, -2);
  EXPECT_LT(rel_diff(b2, ref2), 1e-9);

  // IJGS 4: started from the solution left in X.
  std::vector<double> b3 = linalg_test::random_vector(n, 3);
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, b3.data(), x.data(), w.data(), 1e-10, 1e-12, 500, 4, ifail);
  // Starting at the answer, the second sweep finds no significant change, hence exactly two.
  EXPECT_EQ(ifail, -2);
  EXPECT_LT(rel_diff(b3, ref2), 1e-9);
}

TEST(Cyclic, CornerIterationEdgeCases) {
  const int nd0 = 2, nd1 = 5, n = 10, ndt = 3 * 4 * 5;
  // No corner blocks: the first sweep is exact, the second changes nothing.
  const Dense t = structured_test::cyclic_matrix(nd0, nd1, 17u, 0.3, 0.0);
  std::vector<double> a = structured_test::pack_cyclic(t, nd0, nd1);
  std::vector<double> b = linalg_test::random_vector(n, 4), x(sz(n)), w(sz(n));
  const std::vector<double> ref = dense_solve(t, b);
  int ifail = 0;
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, b.data(), x.data(), w.data(), 1e-8, 1e-10, 500, 1, ifail);
  EXPECT_EQ(ifail, -2);
  EXPECT_LT(rel_diff(b, ref), 1e-12);

  // Zero right-hand side: the absolute test ends it at the second sweep.
  std::vector<double> zero(sz(n), 0.0);
  // Mode 3 reuses the factors from the call above, so this case has to come before a is packed
  // again.
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, zero.data(), x.data(), w.data(), 1e-8, 1e-10, 500, 3, ifail);
  EXPECT_EQ(ifail, -2);

  // Step limit.
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 19u);
  a = structured_test::pack_cyclic(m, nd0, nd1);
  b = linalg_test::random_vector(n, 5);
  // A limit of 3 sweeps is too small for these corner blocks. Mode 1 is needed since a now holds a
  // new, unfactored matrix.
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, b.data(), x.data(), w.data(), 1e-8, 1e-10, 3, 1, ifail);
  EXPECT_EQ(ifail, 2);

  // Corner blocks that dominate: the change grows and the iteration stops.
  Dense big = structured_test::cyclic_matrix(1, nd1, 23u, 0.1, 0.0);
  a = structured_test::pack_cyclic(big, 1, nd1);
  // With blocks of order 1 the planes fill a[0] to a[14], and the six corners are a[15] to a[20].
  for (int j = 1; j <= 6; ++j) a[sz(3 * nd1 + j - 1)] = 40.0;
  std::vector<double> b1 = linalg_test::random_vector(nd1, 6), x1(sz(nd1)), w1(sz(nd1));
  diviva::dcitsl(nd1, 1, nd1, a.data(), a.data() + 3 * nd1, b1.data(), x1.data(), w1.data(), 1e-8, 1e-10, 500, 1,
                 ifail);
  // The code 2 covers both a growing change and the step limit seen above.
  EXPECT_EQ(ifail, 2);

  // Singular pivot block.
  a = structured_test::pack_cyclic(m, nd0, nd1);
  // Plane 2 begins after nd0 * nd0 * nd1 = 20 values, so this clears the first diagonal block.
  // What b holds by now is irrelevant, as the factorisation fails first.
  std::fill(a.begin() + 4 * nd1, a.begin() + 4 * nd1 + 4, 0.0);
  diviva::dcitsl(n, nd0, nd1, a.data(), a.data() + ndt, b.data(), x.data(), w.data(), 1e-8, 1e-10, 500, 1, ifail);
  EXPECT_EQ(ifail, 1);
}

TEST(Cyclic, Preconditioners) {
  const int nd0 = 2, nd1 = 5, n = 10, nq = 4;
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 29u);
  const std::vector<double> a = structured_test::pack_cyclic(m, nd0, nd1, 1e30);
  const int la = static_cast<int>(a.size()), ndt = 3 * nq * nd1;
  const Dense t = tridiagonal_part(m, nd0);
  const std::vector<double> r = linalg_test::random_vector(n, 7);
  // Storage by preconditioner number, index 0 being unused: 1 for none, 10 row sums, 20 values of
  // diagonal blocks, 60 for the three planes.
  const int ndp_expected[5] = {0, 1, n, nq * nd1, 3 * nq * nd1};
  for (int ijpre = 1; ijpre <= 4; ++ijpre) {
    SCOPED_TRACE(ijpre);
    std::vector<double> rwp(sz(la), 0.0), z(sz(n));
    std::vector<int> ipvt(sz(n));
    int ndp = 0, ifail = 3;
    // dtprei must run before tpreco: it fills rwp and ipvt and returns the length ndp, which is
    // passed on through imat.
    diviva::dtprei(ijpre, nd0, nd1, n, ndt, a.data(), la, ndp, rwp.data(), ipvt.data(), ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(ndp, ndp_expected[ijpre]);
    const int imat[10] = {5, n, nd0, nd1, n, 0, la, la, ijpre, ndp};
    diviva::tpreco(n, r.data(), z.data(), la, a.data(), imat, 0, ndt, rwp.data(), n, ipvt.data());
    // Preconditioner 1 leaves the vector as it is, so r itself is the expected result unless a
    // branch below changes it.
    std::vector<double> expected = r;
    if (ijpre == 2) {
      for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = 1; j <= n; ++j) s += std::abs(t(i, j));
        expected[sz(i - 1)] /= s;
      }
    } else if (ijpre == 3) {
      // Keeping just the diagonal blocks makes the dense solve equal to separate solves with each
      // of them.
      Dense d = t;
      for (int c = 1; c <= n; ++c)
        for (int rr = 1; rr <= n; ++rr)
          if ((rr - 1) / nd0 != (c - 1) / nd0) d(rr, c) = 0.0;
      expected = dense_solve(d, r);
    } else if (ijpre == 4) {
      expected = dense_solve(t, r);
    }
    EXPECT_LT(rel_diff(z, expected), 1e-12);
  }

  std::vector<double> rwp(sz(la)), z(sz(n));
  std::vector<int> ipvt(sz(n));
  int ndp = 0, ifail = 0;
  // One value short of the 60 needed: the call fails, yet ndp still tells how much storage is
  // required.
  diviva::dtprei(4, nd0, nd1, n, ndt, a.data(), 3 * nq * nd1 - 1, ndp, rwp.data(), ipvt.data(), ifail);
  EXPECT_EQ(ifail, -8);
  EXPECT_EQ(ndp, 3 * nq * nd1);
  diviva::dtprei(5, nd0, nd1, n, ndt, a.data(), la, ndp, rwp.data(), ipvt.data(), ifail);
  EXPECT_EQ(ifail, -8);  // no incomplete factorisation for this type
  const int imat[10] = {5, n, nd0, nd1, n, 0, la, la, 5, 0};
  const std::string out = capture([&] { diviva::tpreco(n, r.data(), z.data(), la, a.data(), imat, 0, ndt, rwp.data(), n, ipvt.data()); });
  EXPECT_EQ(out, "  PREC IFAIL          -8\n");
  // After printing its message, tpreco passes the vector through unchanged.
  EXPECT_EQ(z, r);

  // A row whose only entries are corner couplings has no sum in the planes.
  Dense e = m;
  // Row 1 keeps a single entry in the last column, which belongs to a corner block, so its sum
  // over the planes is zero.
  for (int j = 1; j <= n; ++j) e(1, j) = 0.0;
  e(1, n) = 1.0;  // Q6
  const std::vector<double> ae = structured_test::pack_cyclic(e, nd0, nd1);
  diviva::dtprei(2, nd0, nd1, n, ndt, ae.data(), la, ndp, rwp.data(), ipvt.data(), ifail);
  EXPECT_EQ(ifail, -4);
  // The row sums prepared despite the -4 are still usable: row 1 is left unscaled, so z[0] equals
  // r[0] and no division by zero spoils the result.
  diviva::dtprec(2, nd0, nd1, n, la, ae.data(), ndt, rwp.data(), ipvt.data(), r.data(), z.data(), ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(z[0], r[0]);
  for (double v : z) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
