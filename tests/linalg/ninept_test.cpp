// Nine-point block matrices in nine packed diagonals: product, row sums,
// incomplete factorisation, the iteration on its splitting, preconditioners.

#include "diviva/linalg/ninept.h"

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

struct Grid {
  int nd0, nd1, nd2;
  int nb() const { return nd1 * nd2; }
  int n() const { return nd0 * nd1 * nd2; }
};

const Grid grids[] = {{1, 4, 4}, {2, 3, 3}, {2, 2, 2}, {3, 2, 4}, {1, 5, 2}, {2, 4, 3}};

using qelkin::testing::capture;

// Keeps the couplings inside a line (the o, p and q diagonals).
Dense line_part(Dense m, const Grid& g) {
  for (int c = 1; c <= m.cols; ++c)
    for (int r = 1; r <= m.rows; ++r) {
      const int rl = (r - 1) / (g.nd0 * g.nd1), cl = (c - 1) / (g.nd0 * g.nd1);
      if (rl != cl) m(r, c) = 0.0;
    }
  return m;
}

// Keeps the diagonal blocks.
Dense block_diagonal(Dense m, int nd0) {
  for (int c = 1; c <= m.cols; ++c)
    for (int r = 1; r <= m.rows; ++r)
      if ((r - 1) / nd0 != (c - 1) / nd0) m(r, c) = 0.0;
  return m;
}

TEST(NinePoint, ProductAgainstDense) {
  for (const Grid& g : grids) {
    SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2);
    const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 3u + g.nb());
    const std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2, 1e30);
    const std::vector<double> x = linalg_test::random_vector(g.n(), 1);
    const std::vector<double> ax = linalg_test::apply(m, x);
    std::vector<double> y(sz(g.n()), 5.0);
    diviva::nonmul(g.nd0, g.nd1, g.nb(), a.data(), x.data(), y.data(), 0);
    EXPECT_LT(linalg_test::max_abs_diff(y, ax), 1e-12);
    diviva::nonmul(g.nd0, g.nd1, g.nb(), a.data(), x.data(), y.data(), 1);  // adds
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], 2 * ax[i], 1e-12);
    diviva::nonmul(g.nd0, g.nd1, g.nb(), a.data(), x.data(), y.data(), -1);  // subtracts
    diviva::nonmul(g.nd0, g.nd1, g.nb(), a.data(), x.data(), y.data(), -1);
    for (double e : y) EXPECT_NEAR(e, 0.0, 1e-12);
    const std::vector<double> before = y;
    diviva::nonmul(g.nd0, g.nd1, g.nb(), a.data(), x.data(), y.data(), 2);  // not a switch value
    EXPECT_EQ(y, before);

    std::vector<double> v(sz(g.n()), 0.0);
    const int imat[10] = {4, g.n(), g.nd0, g.nd1, g.nd2, 0, 0, 0, 0, 0};
    diviva::nmulti(g.n(), x.data(), v.data(), 0, a.data(), imat, 0);
    EXPECT_LT(linalg_test::max_abs_diff(v, ax), 1e-12);
  }
}

TEST(NinePoint, RowSums) {
  const Grid g{2, 3, 3};
  const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 17u);
  const std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2, 0.0);
  std::vector<double> ones(sz(g.n()), 1.0), y(sz(g.n())), s(sz(g.n()), 9.0);
  diviva::nonmul(g.nd0, g.nd1, g.nb(), a.data(), ones.data(), y.data(), 0);
  diviva::nonrsu(g.nd0, g.nd1, g.nb(), a.data(), s.data(), 0);
  for (int i = 1; i <= g.n(); ++i) {
    double sum = 0.0, abs_sum = 0.0;
    for (int j = 1; j <= g.n(); ++j) {
      sum += m(i, j);
      abs_sum += std::abs(m(i, j));
    }
    EXPECT_NEAR(y[sz(i - 1)], sum, 1e-12);
    EXPECT_NEAR(s[sz(i - 1)], abs_sum, 1e-12);
  }
  // denrsu adds to what is there.
  const double am[4] = {1, -2, 3, -4};  // ((1, 3), (-2, -4))
  std::vector<double> t = {10, 20};
  diviva::denrsu(2, 2, am, t.data());
  EXPECT_EQ(t, (std::vector<double>{14, 26}));
}

TEST(NinePoint, IterationAgainstDense) {
  for (const Grid& g : grids) {
    SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2);
    const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 5u + g.nb());
    std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2, 1e30);
    std::vector<double> b = linalg_test::random_vector(g.n(), 2);
    const std::vector<double> ref = dense_solve(m, b);
    std::vector<double> x(sz(g.n()), 7.0), w(sz(g.n()));
    int ifail = 0;
    capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b.data(), x.data(), w.data(), 1e-10, 1e-12, 100, 1, ifail); });
    EXPECT_LE(ifail, -2);  // two points per line: the pattern is the full band, LU exact
    EXPECT_LT(rel_diff(b, ref), 1e-9);

    // IJGS 3: the factors in A are reused, the start is zero.
    std::vector<double> b2 = linalg_test::random_vector(g.n(), 3);
    const std::vector<double> ref2 = dense_solve(m, b2);
    x.assign(sz(g.n()), 1e6);
    capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b2.data(), x.data(), w.data(), 1e-10, 1e-12, 100, 3, ifail); });
    EXPECT_LE(ifail, -2);  // two points per line: the pattern is the full band, LU exact
    EXPECT_LT(rel_diff(b2, ref2), 1e-9);

    // IJGS 4 keeps X: started from the solution nothing changes.
    std::vector<double> b3 = linalg_test::random_vector(g.n(), 3);
    capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b3.data(), x.data(), w.data(), 1e-10, 1e-12, 100, 4, ifail); });
    EXPECT_EQ(ifail, -2);
    EXPECT_LT(rel_diff(b3, ref2), 1e-9);
  }
}

TEST(NinePoint, LineCouplingsOnlyFactorExactly) {
  const Grid g{2, 3, 4};
  const Dense m = line_part(structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 23u), g);
  std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  std::vector<double> b = linalg_test::random_vector(g.n(), 4);
  const std::vector<double> ref = dense_solve(m, b);
  std::vector<double> x(sz(g.n())), w(sz(g.n()));
  int ifail = 0;
  capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b.data(), x.data(), w.data(), 1e-8, 1e-10, 100, 1, ifail); });
  EXPECT_EQ(ifail, -2);
  EXPECT_LT(rel_diff(b, ref), 1e-12);

  // The factors solve directly.
  std::vector<double> r = linalg_test::random_vector(g.n(), 5), z(sz(g.n()));
  int info = 0;
  diviva::dginsl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), r.data(), z.data(), info, ifail);
  EXPECT_LT(rel_diff(z, dense_solve(m, r)), 1e-12);
}

TEST(NinePoint, ZeroRightHandSideEndsOnTheAbsoluteTest) {
  const Grid g{1, 3, 3};
  const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 29u);
  std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  std::vector<double> b(sz(g.n()), 0.0), x(sz(g.n())), w(sz(g.n()));
  int ifail = 0;
  const std::string out = capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b.data(), x.data(), w.data(), 1e-8, 1e-10, 100, 1, ifail); });
  EXPECT_EQ(ifail, -2);
  EXPECT_EQ(b, std::vector<double>(sz(g.n()), 0.0));
  const std::string line = "  MAX. ERR.:  0.00E+00 ( 1, 1, 1)      EUK. ERR.:  0.00E+00\n";
  EXPECT_EQ(out, line + line);
}

TEST(NinePoint, StepLimitAndPositionOfTheLargestChange) {
  const Grid g{2, 3, 3};
  Dense m(g.n(), g.n());
  for (int i = 1; i <= g.n(); ++i) m(i, i) = 1.0;
  std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  std::vector<double> b(sz(g.n()), 0.0), x(sz(g.n())), w(sz(g.n()));
  b[sz(7 * 2 + 1)] = -3.0;  // component 2 of block 8: point 2 of line 3
  int ifail = 0;
  const std::string out = capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b.data(), x.data(), w.data(), 1e-8, 1e-10, 1, 1, ifail); });
  EXPECT_EQ(ifail, 2);
  EXPECT_EQ(out,
            "  MAX. ERR.:  3.00E+00 ( 2, 2, 3)      EUK. ERR.:  7.07E-01\n"
            "NLUSL: NITER =    2 > MAXIT =    1\n");
}

TEST(NinePoint, GrowthOfTheChangeFails) {
  // Strong couplings to the neighbouring lines make the splitting diverge.
  const Grid g{1, 3, 4};
  Dense m(g.n(), g.n());
  for (int k = 1; k <= g.nb(); ++k) {
    m(k, k) = 1.0;
    if (k + 3 <= g.nb()) m(k, k + 3) = 3.0;
    if (k - 3 >= 1) m(k, k - 3) = 3.0;
    if (k % 3 != 0 && k + 4 <= g.nb()) m(k, k + 4) = 3.0;
    if (k % 3 != 1 && k - 4 >= 1) m(k, k - 4) = 3.0;
  }
  std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  std::vector<double> b = linalg_test::random_vector(g.n(), 6), x(sz(g.n())), w(sz(g.n()));
  int ifail = 0;
  capture([&] { diviva::nlusl(g.n(), g.nd0, g.nd1, g.nb(), a.data(), b.data(), x.data(), w.data(), 1e-8, 1e-10, 100, 1, ifail); });
  EXPECT_EQ(ifail, 2);
}

TEST(NinePoint, SingularPivotReportsItsRowGroup) {
  const Grid g{1, 4, 4};  // 16 blocks
  struct Case {
    int row, group;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {11, 5},
                        {12, 6}, {13, 7}, {14, 8}, {15, 8}, {16, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Dense m(g.n(), g.n());
    for (int k = 1; k <= g.nb(); ++k) m(k, k) = k == c.row ? 0.0 : 2.0;
    std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
    int ifail = 0;
    diviva::iccfap(1, 1, g.nd1, g.nb(), a.data(), ifail);
    EXPECT_EQ(ifail, c.group);
    a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
    std::vector<double> b(sz(g.n()), 1.0), x(sz(g.n())), w(sz(g.n()));
    diviva::nlusl(g.n(), 1, g.nd1, g.nb(), a.data(), b.data(), x.data(), w.data(), 1e-8, 1e-10, 10, 1, ifail);
    EXPECT_EQ(ifail, 1);
  }
}

TEST(NinePoint, PreconditionersApplyTheirApproximation) {
  const Grid g{2, 3, 3};
  const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 37u);
  const std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2, 1e30);
  const int la = static_cast<int>(a.size());
  const std::vector<double> r = linalg_test::random_vector(g.n(), 7);
  const int nq = g.nd0 * g.nd0;
  const int ndp_expected[6] = {0, 1, g.n(), nq * g.nb(), 3 * nq * g.nb(), la};
  for (int ijpre = 1; ijpre <= 5; ++ijpre) {
    SCOPED_TRACE(ijpre);
    std::vector<double> rwp(sz(la + 10), 0.0), z(sz(g.n()));
    std::vector<int> ipvt(sz(g.n()));
    int ndp = -1, ifail = 5;
    diviva::dnprei(ijpre, g.nd0, g.nd1, g.nb(), g.n(), la, a.data(), la + 10, ndp, rwp.data(), ipvt.data(), ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(ndp, ndp_expected[ijpre]);
    const int imat[10] = {4, g.n(), g.nd0, g.nd1, g.nd2, 0, la, la, ijpre, ndp};
    diviva::npreco(g.n(), r.data(), z.data(), la, a.data(), imat, 0, la, rwp.data(), g.n(), ipvt.data());
    std::vector<double> expected;
    switch (ijpre) {
      case 1: expected = r; break;
      case 2:
        expected = r;
        for (int i = 1; i <= g.n(); ++i) {
          double s = 0.0;
          for (int j = 1; j <= g.n(); ++j) s += std::abs(m(i, j));
          expected[sz(i - 1)] /= s;
        }
        break;
      case 3: expected = dense_solve(block_diagonal(m, g.nd0), r); break;
      case 4: expected = dense_solve(line_part(m, g), r); break;
      default: {
        // The incomplete factors: applying A to M^-1 r gives r plus the dropped fill.
        std::vector<double> f = a;
        int fail = 0, info = 0;
        diviva::iccfap(g.nd0, nq, g.nd1, g.nb(), f.data(), fail);
        expected.assign(sz(g.n()), 0.0);
        diviva::dginsl(g.n(), g.nd0, g.nd1, g.nb(), f.data(), r.data(), expected.data(), info, fail);
        EXPECT_LT(rel_diff(linalg_test::apply(m, expected), r), 0.2);
        break;
      }
    }
    EXPECT_LT(rel_diff(z, expected), 1e-12);
  }
}

TEST(NinePoint, PreconditionerStoreFailures) {
  const Grid g{2, 3, 3};
  Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 41u);
  std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  const int la = static_cast<int>(a.size()), nq = g.nd0 * g.nd0;
  std::vector<double> rwp(sz(la), 0.0);
  std::vector<int> ipvt(sz(g.n()));
  int ndp = 0, ifail = 0;
  diviva::dnprei(3, g.nd0, g.nd1, g.nb(), g.n(), la, a.data(), nq * g.nb() - 1, ndp, rwp.data(), ipvt.data(), ifail);
  EXPECT_EQ(ifail, -8);
  EXPECT_EQ(ndp, nq * g.nb());
  diviva::dnprei(6, g.nd0, g.nd1, g.nb(), g.n(), la, a.data(), la, ndp, rwp.data(), ipvt.data(), ifail);
  EXPECT_EQ(ifail, -8);

  // An unknown selector passes the residual on, and the adapter says so.
  const std::vector<double> r = linalg_test::random_vector(g.n(), 8);
  std::vector<double> z(sz(g.n()), 0.0);
  diviva::dnprec(6, g.nd0, g.nd1, g.nb(), g.n(), la, a.data(), la, rwp.data(), ipvt.data(), r.data(), z.data(), ifail);
  EXPECT_EQ(ifail, -8);
  EXPECT_EQ(z, r);
  const int imat[10] = {4, g.n(), g.nd0, g.nd1, g.nd2, 0, la, la, 6, 0};
  const std::string out = capture([&] { diviva::npreco(g.n(), r.data(), z.data(), la, a.data(), imat, 0, la, rwp.data(), g.n(), ipvt.data()); });
  EXPECT_EQ(out, "  PREC IFAIL          -8\n");

  // A singular diagonal block (selector 3) and a singular line (selector 4).
  for (int c = 1; c <= 2; ++c)
    for (int rr = 1; rr <= 2; ++rr) m(rr, c) = 0.0;
  a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  for (int ijpre : {3, 4}) {
    diviva::dnprei(ijpre, g.nd0, g.nd1, g.nb(), g.n(), la, a.data(), la, ndp, rwp.data(), ipvt.data(), ifail);
    EXPECT_EQ(ifail, -4);
  }
}

TEST(NinePoint, ZeroRowSumIsReportedAndLeftUnscaled) {
  const Grid g{1, 3, 3};
  Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 43u);
  for (int j = 1; j <= g.n(); ++j) m(5, j) = 0.0;  // an empty row
  const std::vector<double> a = structured_test::pack_nine_diagonals(m, g.nd0, g.nd1, g.nd2);
  const int la = static_cast<int>(a.size());
  std::vector<double> rwp(sz(g.n())), z(sz(g.n()));
  std::vector<int> ipvt(sz(g.n()));
  int ndp = 0, ifail = 0;
  diviva::dnprei(2, 1, g.nd1, g.nb(), g.n(), la, a.data(), g.n(), ndp, rwp.data(), ipvt.data(), ifail);
  EXPECT_EQ(ifail, -4);
  const std::vector<double> r = linalg_test::random_vector(g.n(), 9);
  diviva::dnprec(2, 1, g.nd1, g.nb(), g.n(), la, a.data(), la, rwp.data(), ipvt.data(), r.data(), z.data(), ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(z[4], r[4]);
  for (double e : z) EXPECT_TRUE(std::isfinite(e));
  EXPECT_DOUBLE_EQ(z[0], r[0] / rwp[0]);
}

}  // namespace
