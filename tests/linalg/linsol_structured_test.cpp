// Linear-solver dispatch of the two-dimensional five- and nine-point types and
// the cyclic type: every storage type solves the system of the dense matrix it
// packs, directly and through the preconditioned secant solver.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linsol.h"
#include "linalg/structured_helpers.h"
#include "support/capture.h"

namespace {

using linalg_test::Dense;
using structured_test::dense_solve;
using structured_test::rel_diff;
using structured_test::sz;

// Holds the arguments of one linsol call between calls. What a call leaves in a, ipvt, rw, x and
// imat stays in the object, which is what lets a later run with mode 1 or 2 work on kept factors
// or a kept iterate. A test that needs an untouched matrix has to build a new object.
struct Structured {
  std::array<int, 10> imat{};
  std::vector<double> a;
  std::vector<double> x, w, rw;
  std::vector<int> ipvt;
  int maxit = 100;
  int la = 0;
  int lrw = 0;

  // Call this after a is filled, because la is taken from its current size; a later resize would
  // leave la stale. X starts at zero.
  void init(int n, int rw_words) {
    x.assign(sz(n), 0.0);
    w.assign(sz(n), 0.0);
    rw.assign(sz(rw_words), 0.0);
    ipvt.assign(sz(n), 0);
    la = static_cast<int>(a.size());
    lrw = rw_words;
  }
  // Solves in place: b goes in as the right-hand side and comes back as the solution, so a
  // reference solution must be computed from b beforehand. In the tests below a result of 0 or
  // less means success, negative after an iterative solve, and a positive one is an error code.
  int run(int mode, std::vector<double>& b) {
    // The odd start value makes a call that never sets ifail fail both the sign checks and the
    // exact comparisons.
    int ifail = 12345;
    int iw = 0;
    diviva::linsol(mode, imat.data(), imat[1], 1e-10, 1e-8, maxit, x.data(), w.data(), lrw, rw.data(), 1, &iw,
                   ipvt.data(), la, a.data(), b.data(), ifail);
    return ifail;
  }
};

// Builds a type 3 system: imat holds the type, the order, the three dimensions and the storage
// lengths that must match the packed array.
Structured five_point(const Dense& m, int nd0, int nd1, int nd2) {
  Structured s;
  // The coupling between lines is counted at least once even for a single line: 2x4x1 gives 4 *
  // (3*4*1 + 2*4*1) = 80 words.
  const int n = nd0 * nd1 * nd2, nd2m = nd2 >= 2 ? nd2 - 1 : 1;
  const int len = nd0 * nd0 * (3 * nd1 * nd2 + 2 * nd1 * nd2m);
  s.imat = {3, n, nd0, nd1, nd2, 0, len, len, 0, 0};
  s.a = structured_test::pack_five_point(m, nd0, nd1, nd2);
  s.init(n, 8);
  return s;
}

// Builds a type 4 system. The selector ijpre goes into imat[8]; the tests use 0 for the direct
// iteration and positive values for the secant solver. A positive rw_words replaces the generous
// default work space, so that a test can set the exact limit.
Structured nine_point(const Dense& m, int nd0, int nd1, int nd2, int ijpre, int rw_words = 0) {
  Structured s;
  const int n = nd0 * nd1 * nd2;
  s.a = structured_test::pack_nine_diagonals(m, nd0, nd1, nd2, 1e30);
  const int len = static_cast<int>(s.a.size());
  s.imat = {4, n, nd0, nd1, nd2, 0, len, len, ijpre, 0};
  s.init(n, rw_words > 0 ? rw_words : 2 * len + 20 * n + 100);
  return s;
}

// Builds a type 5 system, a ring of nd1 blocks of order nd0. The slot that holds nd2 for the grid
// types carries n here.
Structured cyclic(const Dense& m, int nd0, int nd1, int ijpre, int rw_words = 0) {
  Structured s;
  const int n = nd0 * nd1;
  s.a = structured_test::pack_cyclic(m, nd0, nd1, 1e30);
  const int len = static_cast<int>(s.a.size());
  s.imat = {5, n, nd0, nd1, n, 0, len, len, ijpre, 0};
  s.init(n, rw_words > 0 ? rw_words : 2 * len + 20 * n + 100);
  return s;
}

using qelkin::testing::capture;

struct Grid {
  int nd0, nd1, nd2;
};

TEST(LinsolFivePoint, FactorAndSolveAgainstDense) {
  // The shapes cover block orders 1 to 3 and, with 2x4x1, the single line that needs no iteration.
  for (const Grid g : {Grid{1, 3, 4}, Grid{2, 3, 3}, Grid{3, 4, 2}, Grid{2, 2, 5}, Grid{2, 4, 1}}) {
    SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2);
    const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, false, 11u + g.nd1);
    Structured s = five_point(m, g.nd0, g.nd1, g.nd2);
    const int n = m.rows;
    std::vector<double> b = linalg_test::random_vector(n, 3);
    const std::vector<double> ref = dense_solve(m, b);
    s.maxit = 77;
    const int ifail = s.run(0, b);
    EXPECT_EQ(s.maxit, 77);  // the caller's cap is kept
    // The right block of the last point of every line served as scratch.
    const int nq = g.nd0 * g.nd0, ndac = nq * g.nd1 * (g.nd2 >= 2 ? g.nd2 - 1 : 1);
    for (int l = 1; l <= g.nd2; ++l) {
      const auto first = s.a.begin() + ndac + 3 * nq * g.nd1 * (l - 1) + nq * (3 * g.nd1 - 1);
      EXPECT_TRUE(std::any_of(first, first + nq, [](double v) { return v != 0.0; })) << l;
    }
    if (g.nd2 == 1) {
      EXPECT_EQ(ifail, 0);  // one line: solved directly
    } else {
      EXPECT_LT(ifail, 0);
    }
    EXPECT_LT(rel_diff(b, ref), 1e-7);

    // A second right-hand side with the kept line factors.
    std::vector<double> b2 = linalg_test::random_vector(n, 4);
    const std::vector<double> ref2 = dense_solve(m, b2);
    // Mode 1 relies on a and ipvt being just as the first run left them. The bound includes 0
    // because the single-line grid is solved directly.
    EXPECT_LE(s.run(1, b2), 0);
    EXPECT_LT(rel_diff(b2, ref2), 1e-7);
  }
}

TEST(LinsolFivePoint, SingularLineAndSweepLimit) {
  const int nd0 = 2, nd1 = 3, nd2 = 3;
  Dense m = structured_test::grid_matrix(nd0, nd1, nd2, false, 5u);
  Structured s = five_point(m, nd0, nd1, nd2);
  // Zero the first diagonal block of line 2: its pivot block cannot be inverted.
  const int nq = nd0 * nd0, ndac = nq * nd1 * (nd2 - 1);
  // Within a line the nd1 left blocks come before the diagonal blocks, hence the extra nq * nd1.
  // Here the start is 24 + 36 + 12 = 72, and words 72 to 75 are cleared.
  std::fill(s.a.begin() + ndac + 3 * nq * nd1 + nq * nd1, s.a.begin() + ndac + 3 * nq * nd1 + nq * nd1 + nq, 0.0);
  std::vector<double> b(sz(m.rows), 1.0);
  EXPECT_EQ(s.run(0, b), 1);

  // Packed afresh, since the first object has a cleared block and has been through a
  // factorization. One sweep is too few for this grid, which is reported as 2, distinct from the 1
  // of a singular pivot.
  Structured t = five_point(m, nd0, nd1, nd2);
  t.maxit = 1;
  std::vector<double> b2(sz(m.rows), 1.0);
  EXPECT_EQ(t.run(0, b2), 2);
}

TEST(LinsolNinePoint, DirectIterationAgainstDense) {
  for (const Grid g : {Grid{1, 4, 4}, Grid{2, 3, 3}, Grid{3, 2, 2}, Grid{2, 2, 4}, Grid{2, 5, 3}, Grid{1, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1 << "x" << g.nd2);
    const Dense m = structured_test::grid_matrix(g.nd0, g.nd1, g.nd2, true, 21u + g.nd1 * g.nd2);
    Structured s = nine_point(m, g.nd0, g.nd1, g.nd2, 0);
    const int n = m.rows;
    std::vector<double> b = linalg_test::random_vector(n, 5);
    const std::vector<double> ref = dense_solve(m, b);
    int ifail = 0;
    capture([&] { ifail = s.run(0, b); });
    // Unlike the five-point solver, this one overwrites the caller's cap: 100 goes in and 50 comes
    // back. The mode 2 call below then receives 50 and returns 100.
    EXPECT_EQ(s.maxit, 50);
    EXPECT_LT(ifail, 0);
    EXPECT_LT(rel_diff(b, ref), 1e-6);

    std::vector<double> b2 = linalg_test::random_vector(n, 6);
    const std::vector<double> ref2 = dense_solve(m, b2);
    capture([&] { ifail = s.run(2, b2); });
    EXPECT_EQ(s.maxit, 100);
    EXPECT_LT(ifail, 0);
    EXPECT_LT(rel_diff(b2, ref2), 1e-6);
  }
}

TEST(LinsolNinePoint, SecantSolverWithEveryPreconditioner) {
  const int nd0 = 2, nd1 = 4, nd2 = 3;
  const Dense m = structured_test::grid_matrix(nd0, nd1, nd2, true, 31u);
  const int n = m.rows;
  for (int ijpre = 1; ijpre <= 5; ++ijpre) {
    SCOPED_TRACE(ijpre);
    Structured s = nine_point(m, nd0, nd1, nd2, ijpre);
    std::vector<double> b = linalg_test::random_vector(n, 7);
    const std::vector<double> ref = dense_solve(m, b);
    int ifail = 0;
    const std::string out = capture([&] { ifail = s.run(0, b); });
    EXPECT_LE(ifail, 0);
    // This message shows that the secant solver ran; the solution alone could not tell it from the
    // direct iteration.
    EXPECT_NE(out.find(" > SOLUTION FOUND, ITER="), std::string::npos);
    // Words the preconditioner keeps, indexed by selector, with entry 0 as padding. For this 2x4x3
    // grid they are 1, 24, 48, 144 and the full matrix length; linsol reports the figure in
    // imat[9].
    const int ndp_expected[6] = {0, 1, n, nd0 * nd0 * nd1 * nd2, 3 * nd0 * nd0 * nd1 * nd2, s.la};
    EXPECT_EQ(s.imat[9], ndp_expected[ijpre]);
    EXPECT_LT(rel_diff(b, ref), 1e-6);

    // Further right-hand side with the kept preconditioner.
    std::vector<double> b2 = linalg_test::random_vector(n, 8);
    const std::vector<double> ref2 = dense_solve(m, b2);
    capture([&] { ifail = s.run(1, b2); });
    EXPECT_LE(ifail, 0);
    EXPECT_LT(rel_diff(b2, ref2), 1e-6);
  }
}

TEST(LinsolNinePoint, GridTooSmallAndSingularPivot) {
  const Dense m = structured_test::grid_matrix(2, 3, 1, true, 3u);
  Structured s;
  // The contents are arbitrary, since the call must be rejected for its dimensions. A single line,
  // nd2 = 1, is accepted by the five-point type but gives code 9 here, with b unchanged.
  s.a.assign(200, 1.0);
  s.imat = {4, 6, 2, 3, 1, 0, 200, 200, 0, 0};
  s.init(6, 8);
  std::vector<double> b(6, 1.0);
  EXPECT_EQ(s.run(0, b), 9);
  EXPECT_EQ(b, std::vector<double>(6, 1.0));

  Dense sing = structured_test::grid_matrix(2, 3, 3, true, 4u);
  // Dense indices start at 1. The block is cleared before packing, so the zero reaches the solver
  // through the normal storage path.
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 2; ++r) sing(r, c) = 0.0;  // first pivot block zero
  Structured t = nine_point(sing, 2, 3, 3, 0);
  std::vector<double> b2(sz(sing.rows), 1.0);
  EXPECT_EQ(t.run(0, b2), 1);
}

TEST(LinsolNinePoint, SecantWorkSpaceTooSmallLeavesRightHandSide) {
  const Dense m = structured_test::grid_matrix(1, 3, 3, true, 9u);
  const int n = m.rows;
  // Selector 1 keeps one word; with its history capped at 4 the solver needs
  // 8 N + 15 words behind it.
  Structured s = nine_point(m, 1, 3, 3, 1, 1 + 8 * n + 14);
  std::vector<double> b(sz(n), 2.0);
  int ifail = 0;
  const std::string out = capture([&] { ifail = s.run(0, b); });
  EXPECT_EQ(ifail, 10);
  // n = 9: given 86 words, needed 87.
  EXPECT_EQ(out,
            "  +++++ REAL WORK-SPACE EXHAUSTED IN ITKRO +++++\n"
            "  GIVEN SPACE:      86     NEEDED SPACE:      87\n");
  // A refused call must not touch b, and the second solve below depends on that by reusing it.
  EXPECT_EQ(b, std::vector<double>(sz(n), 2.0));

  // One word more than before: 1 + 72 + 15 = 88 in total, which leaves exactly the required 87
  // after the preconditioner's single word.
  Structured t = nine_point(m, 1, 3, 3, 1, 1 + 8 * n + 15);
  capture([&] { ifail = t.run(0, b); });
  EXPECT_LE(ifail, 0);
}

TEST(LinsolCyclic, CornerIterationAgainstDense) {
  // The third grid entry is unused for a ring, so it is 0.
  for (const Grid g : {Grid{1, 5, 0}, Grid{2, 6, 0}, Grid{3, 7, 0}}) {
    SCOPED_TRACE(testing::Message() << g.nd0 << "x" << g.nd1);
    const Dense m = structured_test::cyclic_matrix(g.nd0, g.nd1, 41u + g.nd1);
    const int n = m.rows;
    Structured s = cyclic(m, g.nd0, g.nd1, 0);
    std::vector<double> b = linalg_test::random_vector(n, 9);
    const std::vector<double> ref = dense_solve(m, b);
    EXPECT_LT(s.run(0, b), 0);
    // The cap of 100 passed in is replaced by 500.
    EXPECT_EQ(s.maxit, 500);
    // The right block of the last block row served as scratch.
    EXPECT_NE(s.a[sz(g.nd0 * g.nd0 * (3 * g.nd1 - 1))], 1e30);
    EXPECT_LT(rel_diff(b, ref), 1e-7);

    // Mode 1 starts from zero, mode 2 from the iterate left in X (here the solution).
    std::vector<double> b1 = linalg_test::random_vector(n, 9);
    const int from_zero = s.run(1, b1);
    EXPECT_LT(from_zero, -2);
    EXPECT_LT(rel_diff(b1, ref), 1e-7);
    std::vector<double> b2 = linalg_test::random_vector(n, 9);
    // Starting at the solution gives exactly -2, while the start from zero must go below that; the
    // difference shows that mode 2 really uses X.
    EXPECT_EQ(s.run(2, b2), -2);
    EXPECT_LT(rel_diff(b2, ref), 1e-7);
  }
}

TEST(LinsolCyclic, SecantSolverWithEveryPreconditioner) {
  const int nd0 = 2, nd1 = 6;
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 51u);
  const int n = m.rows;
  for (int ijpre = 1; ijpre <= 4; ++ijpre) {
    SCOPED_TRACE(ijpre);
    Structured s = cyclic(m, nd0, nd1, ijpre);
    std::vector<double> b = linalg_test::random_vector(n, 10);
    const std::vector<double> ref = dense_solve(m, b);
    int ifail = 0;
    capture([&] { ifail = s.run(0, b); });
    EXPECT_LE(ifail, 0);
    // Three blocks per row plus six extra blocks: 24 + 72 = 96 words for this ring.
    EXPECT_EQ(s.la, 6 * nd0 * nd0 + 3 * nd0 * nd0 * nd1);
    EXPECT_LT(rel_diff(b, ref), 1e-6);
    std::vector<double> b2 = linalg_test::random_vector(n, 11);
    const std::vector<double> ref2 = dense_solve(m, b2);
    capture([&] { ifail = s.run(1, b2); });
    EXPECT_LE(ifail, 0);
    EXPECT_LT(rel_diff(b2, ref2), 1e-6);
  }
}

TEST(LinsolCyclic, UnknownSelectorIsReportedAndSolvedUnpreconditioned) {
  const int nd0 = 1, nd1 = 5;
  const Dense m = structured_test::cyclic_matrix(nd0, nd1, 61u);
  // Selector 5 is valid for the nine-point type, but the cyclic type only takes 1 to 4.
  Structured s = cyclic(m, nd0, nd1, 5);
  std::vector<double> b = linalg_test::random_vector(m.rows, 12);
  const std::vector<double> ref = dense_solve(m, b);
  int ifail = 0;
  const std::string out = capture([&] { ifail = s.run(0, b); });
  // Code -8 appears in the output on two lines, yet it must not become the final ifail as an
  // error: the solve goes on and has to reach the usual accuracy.
  EXPECT_NE(out.find(" PPP IFAIL          -8"), std::string::npos);
  EXPECT_NE(out.find(" PREC IFAIL          -8"), std::string::npos);
  EXPECT_LE(ifail, 0);
  EXPECT_LT(rel_diff(b, ref), 1e-6);
}

TEST(LinsolCyclic, RingTooShortAndSingularBlock) {
  Structured s;
  s.a.assign(9, 1.0);
  // A ring of one block is refused with code 9 before the dummy matrix of ones matters.
  s.imat = {5, 1, 1, 1, 1, 0, 9, 9, 0, 0};
  s.init(1, 4);
  std::vector<double> b = {1.0};
  EXPECT_EQ(s.run(0, b), 9);

  const Dense m = structured_test::cyclic_matrix(2, 5, 71u);
  Structured t = cyclic(m, 2, 5, 0);
  // The five left blocks of 4 words each come first, so the first diagonal block occupies words 20
  // to 23.
  std::fill(t.a.begin() + 2 * 2 * 5, t.a.begin() + 2 * 2 * 5 + 4, 0.0);  // D_1 = 0
  std::vector<double> b2(10, 1.0);
  EXPECT_EQ(t.run(0, b2), 1);
}

}  // namespace
