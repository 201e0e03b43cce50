// Line-wise products and line relaxation of two-dimensional block matrices.

#include "diviva/linalg/linewise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "linalg/structured_helpers.h"
#include "support/capture.h"
#include "support/workdir.h"

namespace {

using linalg_test::Dense;
using structured_test::dense_solve;
using structured_test::rel_diff;
using structured_test::sz;

using qelkin::testing::capture;

struct Grid {
  int nd0, nd1, nd2;
  int n() const { return nd0 * nd1 * nd2; }
  int nd2m() const { return nd2 >= 2 ? nd2 - 1 : 1; }
  diviva::LineGrid lines() const { return {.n = n(), .nd0 = nd0, .nd1 = nd1, .nd2 = nd2, .nd2m = nd2m()}; }
};

// The five-point array split into its parts.
struct FivePoint {
  std::vector<double> all;
  double* a;
  double* b;
  double* c;
  FivePoint(const Dense& m, const Grid& g) : all(structured_test::pack_five_point(m, g.nd0, g.nd1, g.nd2)) {
    const long long ndac = 1LL * g.nd0 * g.nd0 * g.nd1 * g.nd2m();
    a = all.data();
    b = a + ndac;
    c = b + 3LL * g.nd0 * g.nd0 * g.nd1 * g.nd2;
  }
};

TEST(Linewise, BlockDiagonalProduct) {
  const int nd0 = 3, nd1 = 4;
  Dense m = structured_test::grid_matrix(nd0, nd1, 1, false, 3u);
  for (int c = 1; c <= m.cols; ++c)
    for (int r = 1; r <= m.rows; ++r)
      if ((r - 1) / nd0 != (c - 1) / nd0) m(r, c) = 0.0;
  std::vector<double> d(sz(nd0 * nd0 * nd1));
  for (int k = 1; k <= nd1; ++k) structured_test::get_block(m, nd0, k, k, &d[sz(nd0 * nd0 * (k - 1))]);
  const std::vector<double> x = linalg_test::random_vector(m.rows, 1), dx = linalg_test::apply(m, x);
  std::vector<double> y(sz(m.rows), 4.0);
  diviva::monmul(nd0, nd1, d.data(), x.data(), y.data(), 0);
  EXPECT_LT(linalg_test::max_abs_diff(y, dx), 1e-12);
  diviva::monmul(nd0, nd1, d.data(), x.data(), y.data(), 3);
  diviva::monmul(nd0, nd1, d.data(), x.data(), y.data(), -2);
  diviva::monmul(nd0, nd1, d.data(), x.data(), y.data(), -1);
  for (double e : y) EXPECT_NEAR(e, 0.0, 1e-12);
}

TEST(Linewise, LineProductsAgainstDense) {
  for (const Grid g : {Grid{1, 3, 3}, Grid{2, 4, 3}, Grid{3, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2);
    const std::vector<double> x = linalg_test::random_vector(g.n(), 2);

    const Dense five = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 5u);
    FivePoint f(five, g);
    const std::vector<double> fx = linalg_test::apply(five, x);
    std::vector<double> y(sz(g.n()), 8.0);
    int job = 0;
    diviva::penmul(g.nd0, g.nd1, g.nd2, g.nd2m(), f.a, f.b, f.c, x.data(), y.data(), job);
    EXPECT_LT(linalg_test::max_abs_diff(y, fx), 1e-12);
    job = 1;
    diviva::penmul(g.nd0, g.nd1, g.nd2, g.nd2m(), f.a, f.b, f.c, x.data(), y.data(), job);
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], 2 * fx[i], 1e-12);
    job = -1;
    diviva::penmul(g.nd0, g.nd1, g.nd2, g.nd2m(), f.a, f.b, f.c, x.data(), y.data(), job);
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], fx[i], 1e-12);

    const Dense nine = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 7u);
    const structured_test::LineForm l = structured_test::pack_nine_lines(nine, g.nd0, g.nd1, g.nd2);
    job = 0;
    diviva::dnmmul(g.nd0, g.nd1, g.nd2, g.nd2m(), l.a.data(), l.b.data(), l.c.data(), x.data(), y.data(), job);
    EXPECT_LT(linalg_test::max_abs_diff(y, linalg_test::apply(nine, x)), 1e-12);
    job = 0;
    diviva::dntmul(g.nd0, g.nd1, g.nd2, g.nd2m(), l.a.data(), l.b.data(), l.c.data(), x.data(), y.data(), job);
    EXPECT_LT(linalg_test::max_abs_diff(y, linalg_test::apply(linalg_test::transpose(nine), x)), 1e-12);
  }
}

TEST(Linewise, ProductsOfASingleLineComputeNothing) {
  const Grid g{1, 3, 1};
  const Dense five = structured_test::grid_matrix(1, 3, 1, false, 9u);
  FivePoint f(five, g);
  std::vector<double> x = {1, 2, 3}, y = {4, 5, 6};
  for (auto product : {diviva::penmul, diviva::dnmmul, diviva::dntmul}) {
    int job = 0;
    product(1, 3, 1, 1, f.a, f.b, f.c, x.data(), y.data(), job);
    EXPECT_EQ(job, -1);
    EXPECT_EQ(y, (std::vector<double>{4, 5, 6}));
  }
}

TEST(Linewise, FivePointRelaxationAgainstDense) {
  for (const Grid g : {Grid{1, 4, 4}, Grid{2, 3, 3}, Grid{3, 2, 5}}) {
    for (int ijgs : {1, 0, -1}) {
      SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2 << " ijgs " << ijgs);
      const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 11u);
      FivePoint f(m, g);
      std::vector<double> rhs = linalg_test::random_vector(g.n(), 3), x(sz(g.n())), w(sz(g.n()), 9.0);
      const std::vector<double> ref = dense_solve(m, rhs);
      int ifail = 0;
      diviva::dpitsl(g.lines(), f.a, f.b, f.c, rhs.data(), x.data(), w.data(), 1e-12, 0.0, 200, ijgs, ifail);
      EXPECT_LT(ifail, -1);
      EXPECT_LT(rel_diff(rhs, ref), 1e-10);

      // Kept line factors (ijgs = +-3) with a new right-hand side.
      std::vector<double> rhs2 = linalg_test::random_vector(g.n(), 4);
      const std::vector<double> ref2 = dense_solve(m, rhs2);
      diviva::dpitsl(g.lines(), f.a, f.b, f.c, rhs2.data(), x.data(), w.data(), 1e-12, 0.0, 200, ijgs >= 1 ? 3 : -3,
                     ifail);
      EXPECT_LT(ifail, -1);
      EXPECT_LT(rel_diff(rhs2, ref2), 1e-10);
    }
  }
}

TEST(Linewise, GaussSeidelUsesTheUpdatedLine) {
  const Grid g{2, 3, 4};
  const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 13u, 0.6);
  std::vector<double> rhs0 = linalg_test::random_vector(g.n(), 5);
  int sweeps[2] = {0, 0};
  for (int v = 0; v < 2; ++v) {
    FivePoint f(m, g);
    std::vector<double> rhs = rhs0, x(sz(g.n())), w(sz(g.n()));
    int ifail = 0;
    diviva::dpitsl(g.lines(), f.a, f.b, f.c, rhs.data(), x.data(), w.data(), 1e-12, 0.0, 500, v == 0 ? 1 : 0, ifail);
    sweeps[v] = -ifail;
    EXPECT_LT(rel_diff(rhs, dense_solve(m, rhs0)), 1e-10);
  }
  EXPECT_LT(sweeps[0], sweeps[1]);  // Gauss-Seidel needs fewer sweeps than Jacobi
}

TEST(Linewise, FivePointEdgeCases) {
  // Without couplings between lines the first sweep is exact.
  const Grid g{2, 3, 3};
  Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 17u);
  for (int c = 1; c <= m.cols; ++c)
    for (int r = 1; r <= m.rows; ++r)
      if ((r - 1) / (g.nd0 * g.nd1) != (c - 1) / (g.nd0 * g.nd1)) m(r, c) = 0.0;
  FivePoint f(m, g);
  std::vector<double> rhs = linalg_test::random_vector(g.n(), 6), x(sz(g.n())), w(sz(g.n()));
  const std::vector<double> ref = dense_solve(m, rhs);
  int ifail = 0;
  diviva::dpitsl(g.lines(), f.a, f.b, f.c, rhs.data(), x.data(), w.data(), 1e-10, 0.0, 50, 1, ifail);
  EXPECT_TRUE(ifail == -1 || ifail == -2) << ifail;
  EXPECT_LT(rel_diff(rhs, ref), 1e-12);

  // |IJGS| = 2 keeps W: started from the solution, one sweep changes nothing.
  std::vector<double> rhs2 = linalg_test::random_vector(g.n(), 6);
  w = ref;
  FivePoint f2(m, g);
  diviva::dpitsl(g.lines(), f2.a, f2.b, f2.c, rhs2.data(), x.data(), w.data(), 1e-10, 0.0, 50, -2, ifail);
  EXPECT_EQ(ifail, -1);

  // One line: solved directly, IFAIL left as it was.
  const Grid one{2, 4, 1};
  const Dense m1 = structured_test::grid_matrix(one.nd0, one.nd1, 1, false, 19u);
  FivePoint f1(m1, one);
  std::vector<double> r1 = linalg_test::random_vector(one.n(), 7), x1(sz(one.n())), w1(sz(one.n()));
  const std::vector<double> ref1 = dense_solve(m1, r1);
  ifail = 77;
  diviva::dpitsl({.n = one.n(), .nd0 = one.nd0, .nd1 = one.nd1, .nd2 = 1, .nd2m = 1}, f1.a, f1.b, f1.c, r1.data(),
                 x1.data(), w1.data(), 1e-10, 0.0, 50, 1, ifail);
  EXPECT_EQ(ifail, 77);
  EXPECT_LT(rel_diff(r1, ref1), 1e-12);

  // No line at all.
  diviva::dpitsl({.n = 0, .nd0 = 2, .nd1 = 4, .nd2 = 0, .nd2m = 1}, f1.a, f1.b, f1.c, r1.data(), x1.data(), w1.data(),
                 1e-10, 0.0, 50, 1, ifail);
  EXPECT_EQ(ifail, 9);

  // Sweep limit and a singular line.
  const Dense m3 = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 23u);
  FivePoint f3(m3, g);
  std::vector<double> r3 = linalg_test::random_vector(g.n(), 8);
  diviva::dpitsl(g.lines(), f3.a, f3.b, f3.c, r3.data(), x.data(), w.data(), 1e-12, 0.0, 2, 1, ifail);
  EXPECT_EQ(ifail, 2);
  FivePoint f4(m3, g);
  std::fill(f4.b + 3 * 4 * 3 + 4 * 3, f4.b + 3 * 4 * 3 + 4 * 3 + 4, 0.0);  // D_1 of line 2
  diviva::dpitsl(g.lines(), f4.a, f4.b, f4.c, r3.data(), x.data(), w.data(), 1e-12, 0.0, 20, 1, ifail);
  EXPECT_EQ(ifail, 1);
}

TEST(Linewise, NinePointRelaxationAgainstDense) {
  for (const Grid g : {Grid{1, 4, 4}, Grid{2, 3, 3}, Grid{2, 2, 4}}) {
    for (int ijgs : {1, 0}) {
      SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2 << " ijgs " << ijgs);
      const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 29u);
      structured_test::LineForm l = structured_test::pack_nine_lines(m, g.nd0, g.nd1, g.nd2);
      std::vector<double> rhs = linalg_test::random_vector(g.n(), 9), x(sz(g.n())), w(sz(g.n()));
      const std::vector<double> ref = dense_solve(m, rhs);
      int ifail = 0;
      capture([&] {
        diviva::dnitsl(g.lines(), l.a.data(), l.b.data(), l.c.data(), rhs.data(), x.data(), w.data(), 1e-10, 1e-14, 200,
                       ijgs, ifail);
      });
      EXPECT_LT(ifail, -1);
      EXPECT_LT(rel_diff(rhs, ref), 1e-9);

      // |IJGS| = 4: kept factors and start; from the solution the change is zero.
      std::vector<double> rhs2 = linalg_test::random_vector(g.n(), 9);
      capture([&] {
        diviva::dnitsl(g.lines(), l.a.data(), l.b.data(), l.c.data(), rhs2.data(), x.data(), w.data(), 1e-10, 1e-12,
                       200, ijgs >= 1 ? 4 : -4, ifail);
      });
      EXPECT_EQ(ifail, -2);
      EXPECT_LT(rel_diff(rhs2, ref), 1e-9);
    }
  }
}

class LinewiseFiles : public qelkin::testing::InWorkDir {};

TEST_F(LinewiseFiles, NinePointFailureDumpsTheRowOfTheLargestChange) {
  const Grid g{2, 3, 3};
  const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 31u);
  structured_test::LineForm l = structured_test::pack_nine_lines(m, g.nd0, g.nd1, g.nd2);
  std::vector<double> rhs(sz(g.n()), 0.0), x(sz(g.n())), w(sz(g.n()));
  rhs[sz(2 * 4 + 1)] = 5.0;  // component 2 of point 2 on line 2
  int ifail = 0;
  const std::string out = capture([&] {
    diviva::dnitsl(g.lines(), l.a.data(), l.b.data(), l.c.data(), rhs.data(), x.data(), w.data(), 1e-10, 1e-14, 1, 1,
                   ifail);
  });
  diviva::fortio::close(80);
  EXPECT_EQ(ifail, 2);
  EXPECT_EQ(out.substr(0, 14), "  MAX. ERR.:  ");
  const std::string dump = qelkin::testing::read_file("fort.80");
  // Planes 1..3 of A (line pair 1), B (line 2) and C (line pair 2): a label and a row each.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 18);
  EXPECT_NE(dump.find(" A("), std::string::npos);
  EXPECT_NE(dump.find(" B("), std::string::npos);
  EXPECT_NE(dump.find(" C("), std::string::npos);
}

// A NaN in the right-hand side (or an RTOL that is not a number) makes every
// change NaN: the five-point solve fails with IFAIL 2, never counting the
// sweep as converged; the nine-point solve fails at the sweep that meets it.
TEST_F(LinewiseFiles, ChangeThatIsNotANumberFails) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Grid g{2, 3, 3};
  const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 37u);
  struct Case {
    const char* what;
    int nan_at;  // component of the right-hand side set to NaN, or -1
    double rtol;
  };
  for (const Case c : {Case{"NaN in the right-hand side", 4, 1e-10}, Case{"RTOL not a number", -1, nan}}) {
    for (int ijgs : {1, 0}) {
      SCOPED_TRACE(testing::Message() << c.what << ", ijgs " << ijgs);
      FivePoint f(m, g);
      std::vector<double> rhs = linalg_test::random_vector(g.n(), 10), x(sz(g.n())), w(sz(g.n()));
      if (c.nan_at >= 0) rhs[sz(c.nan_at)] = nan;
      int ifail = 0;
      diviva::dpitsl(g.lines(), f.a, f.b, f.c, rhs.data(), x.data(), w.data(), c.rtol, 0.0, 50, ijgs, ifail);
      EXPECT_EQ(ifail, 2);
    }
  }
  const Dense m9 = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 41u);
  for (int ijgs : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "nine-point, ijgs " << ijgs);
    structured_test::LineForm l = structured_test::pack_nine_lines(m9, g.nd0, g.nd1, g.nd2);
    std::vector<double> rhs = linalg_test::random_vector(g.n(), 11), x(sz(g.n())), w(sz(g.n()));
    rhs[5] = nan;
    int ifail = 0;
    const std::string out = capture([&] {
      diviva::dnitsl(g.lines(), l.a.data(), l.b.data(), l.c.data(), rhs.data(), x.data(), w.data(), 1e-10, 1e-14, 50,
                     ijgs, ifail);
    });
    diviva::fortio::close(80);
    EXPECT_EQ(ifail, 2);
    // One sweep, whose line shows the NaN, not fifty.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("NaN"), std::string::npos) << out;
  }
}

}  // namespace
