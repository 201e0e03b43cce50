// Block-tridiagonal LU and the dense block kernels.

#include "diviva/linalg/blocktri.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "diviva/linalg/linpack.h"
#include "linalg/helpers.h"

namespace {

using linalg_test::Dense;
using linalg_test::max_abs_diff;

// BT(nd0, nd0, nb, 3) with a dense view of the matrix it stands for.
struct BlockTri {
  // Block order and number of block rows. They also set the strides in at(), so they must keep the
  // values bt was sized with.
  int nd0, nb;
  std::vector<double> bt;
  BlockTri(int nd0_, int nb_) : nd0(nd0_), nb(nb_), bt(static_cast<std::size_t>(3 * nd0_ * nd0_ * nb_), 0.0) {}
  // Indices count from 1 and the first runs fastest, then block column, block row and plane (1
  // left, 2 diagonal, 3 right). With nd0 = 2 and nb = 4, at(1, 2, 3, 2) is bt[0 + 2 * (1 + 2 * (2
  // + 4 * 1))] = bt[26].
  double& at(int i, int j, int k, int plane) {
    return bt[static_cast<std::size_t>((i - 1) + nd0 * ((j - 1) + nd0 * ((k - 1) + nb * (plane - 1))))];
  }
  // The nd0 * nd0 values from here on are contiguous, column by column, so the pointer can also
  // start an iterator range.
  double* block(int k, int plane) { return &at(1, 1, k, plane); }
  Dense dense() {
    const int n = nd0 * nb;
    Dense a(n, n);
    for (int k = 1; k <= nb; ++k)
      for (int i = 1; i <= nd0; ++i)
        for (int j = 1; j <= nd0; ++j) {
          const int row = (k - 1) * nd0 + i;
          // The left block of the first block row and the right block of the last one have no
          // place in the matrix, so what bt holds there is left out.
          if (k > 1) a(row, (k - 2) * nd0 + j) = at(i, j, k, 1);
          a(row, (k - 1) * nd0 + j) = at(i, j, k, 2);
          if (k < nb) a(row, k * nd0 + j) = at(i, j, k, 3);
        }
    return a;
  }
};

BlockTri random_blocktri(int nd0, int nb, unsigned seed) {
  BlockTri t(nd0, nb);
  const Dense r = linalg_test::random_matrix(nd0 * nd0 * nb * 3, 1, seed, 0.0);
  // The random column has exactly the length of bt, so the two blocks outside the matrix get
  // values too. If a kernel let them into the solution, the comparison with dense() would fail.
  t.bt = r.v;
  for (int k = 1; k <= nb; ++k)
    for (int i = 1; i <= nd0; ++i) t.at(i, i, k, 2) += 4.0;  // strong diagonal: no pivoting needed
  return t;
}

TEST(Dgqinv, WorkedExamples) {
  {
    // A swap of two entries is its own inverse, but its first pivot is zero, so plain elimination
    // would stop at once. The stale 7 in ifail must be replaced by 0.
    double a[4] = {0, 1, 1, 0}, w[4];
    int ifail = 7;
    diviva::dgqinv(2, a, w, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{0, 1, 1, 0}));
  }
  {
    // Storage is by columns: the first column is zero, so no combination of rows yields a first
    // pivot.
    double a[4] = {0, 0, 1, 1}, w[4];  // ((0, 1), (0, 1))
    int ifail = 0;
    diviva::dgqinv(2, a, w, ifail);
    EXPECT_EQ(ifail, 1);
  }
  {
    double a = 4.0, w = 0.0;
    int ifail = 3;
    diviva::dgqinv(1, &a, &w, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(a, 0.25);
    // The previous call replaced a by its inverse 0.25, so the zero has to be stored afresh; ifail
    // then goes from 0 to 1.
    a = 0.0;
    diviva::dgqinv(1, &a, &w, ifail);
    EXPECT_EQ(ifail, 1);
  }
  {
    // Last pivot zero.
    double a[4] = {1, 1, 1, 1}, w[4];
    // The first pivot 1 is usable, but elimination leaves 1 - 1 * 1 = 0 as the second.
    int ifail = 0;
    diviva::dgqinv(2, a, w, ifail);
    EXPECT_EQ(ifail, 1);
  }
}

TEST(Dgqinv, RandomBlocksAreInverted) {
  // Orders around the vector loops' widths (15: a zone of the hydrogen
  // mechanism), and a zero first pivot that takes the row-addition path.
  for (int n : {2, 3, 6, 9, 15, 17, -9}) {
    // A negative entry in the list asks for a zero first pivot: -9 gives the same random matrix as
    // 9 (seed 18 in both cases) except for a(1, 1).
    const bool zero_pivot = n < 0;
    n = std::abs(n);
    Dense a = linalg_test::random_matrix(n, n, 9u + static_cast<unsigned>(n), 2.0);
    if (zero_pivot) a(1, 1) = 0.0;
    Dense inv = a;
    std::vector<double> w(static_cast<std::size_t>(n * n));
    int ifail = 1;
    diviva::dgqinv(n, inv.data(), w.data(), ifail);
    ASSERT_EQ(ifail, 0);
    EXPECT_LT(max_abs_diff(linalg_test::multiply(a, inv), linalg_test::identity(n)), 1e-14) << n;
  }
}

TEST(Dgtfa, WorkedExampleScalarBlocks) {
  // The matrix is ((2, 1), (1, 3)). Plane 2 ends up holding inverted pivots: 1/2 = 0.5, then R'_1
  // = 0.5 * 1 = 0.5, and the second pivot 3 - 1 * 0.5 = 2.5 is stored as 0.4.
  BlockTri t(1, 2);
  t.at(1, 1, 1, 2) = 2.0;
  t.at(1, 1, 2, 2) = 3.0;
  t.at(1, 1, 2, 1) = 1.0;
  t.at(1, 1, 1, 3) = 1.0;
  t.at(1, 1, 2, 3) = 123.0;  // outside the matrix
  int ifail = -1;
  diviva::dgtfa(2, 1, t.bt.data(), ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_DOUBLE_EQ(t.at(1, 1, 1, 2), 0.5);
  EXPECT_DOUBLE_EQ(t.at(1, 1, 1, 3), 0.5);
  EXPECT_DOUBLE_EQ(t.at(1, 1, 2, 2), 0.4);
  // Forward: 0.5 * 3 = 1.5 and 0.4 * (4 - 1 * 1.5) = 1; back: 1.5 - 0.5 * 1 = 1.
  std::vector<double> b = {3.0, 4.0};
  diviva::dgtsl(2, 1, t.bt.data(), b.data());
  EXPECT_NEAR(b[0], 1.0, 1e-15);
  EXPECT_NEAR(b[1], 1.0, 1e-15);
}

TEST(Dgtfa, MatchesTheDenseSolution) {
  for (int nd0 : {1, 2, 3}) {
    for (int nb : {2, 3, 6}) {
      BlockTri t = random_blocktri(nd0, nb, 50u + static_cast<unsigned>(10 * nd0 + nb));
      // The dense copy must be taken before dgtfa, which overwrites the blocks with their factors;
      // the residual needs the original matrix.
      const Dense a = t.dense();
      const int n = nd0 * nb;
      const std::vector<double> b = linalg_test::random_vector(n, 4u);
      const std::vector<double> last_right(t.block(nb, 3), t.block(nb, 3) + nd0 * nd0);
      int ifail = -1;
      diviva::dgtfa(nb, nd0, t.bt.data(), ifail);
      ASSERT_EQ(ifail, 0);
      // dgtsl replaces the right-hand side by the solution, so b is kept for the residual.
      std::vector<double> x = b;
      diviva::dgtsl(nb, nd0, t.bt.data(), x.data());
      EXPECT_LT(linalg_test::residual(a, x, b), 1e-14) << nd0 << " " << nb;
      // The right block of the last block row was used as scratch.
      EXPECT_NE(std::vector<double>(t.block(nb, 3), t.block(nb, 3) + nd0 * nd0), last_right);
    }
  }
}

TEST(Dgtfa, SingularPivotBlockGivesItsBlockRow) {
  // First diagonal block singular although the whole matrix is regular.
  {
    // The matrix ((0, 1), (1, 0)) is regular, but rows are not exchanged between block rows, so
    // the zero block stops the factorisation.
    BlockTri t(1, 2);
    t.at(1, 1, 1, 2) = 0.0;
    t.at(1, 1, 1, 3) = 1.0;
    t.at(1, 1, 2, 1) = 1.0;
    t.at(1, 1, 2, 2) = 0.0;
    int ifail = 0;
    diviva::dgtfa(2, 1, t.bt.data(), ifail);
    EXPECT_EQ(ifail, 1);
  }
  // Block row 3 of 4: D_3 - L_3 R'_2 = 0.
  {
    BlockTri t(1, 4);
    for (int k = 1; k <= 4; ++k) t.at(1, 1, k, 2) = 1.0;
    t.at(1, 1, 2, 3) = 1.0;  // R'_2 = 1 (Delta_2 = 1 since L_2 = 0)
    t.at(1, 1, 3, 1) = 1.0;  // Delta_3 = 1 - 1*1 = 0
    int ifail = 0;
    diviva::dgtfa(4, 1, t.bt.data(), ifail);
    EXPECT_EQ(ifail, 3);
  }
  // Last block row.
  {
    // With identity blocks everywhere, Delta_2 = I - I * I = 0. The expected 2 counts block rows;
    // the scalar row would be 3.
    BlockTri t(2, 2);
    for (int i = 1; i <= 2; ++i) {
      t.at(i, i, 1, 2) = 1.0;
      t.at(i, i, 1, 3) = 1.0;
      t.at(i, i, 2, 1) = 1.0;
      t.at(i, i, 2, 2) = 1.0;
    }
    int ifail = 0;
    diviva::dgtfa(2, 2, t.bt.data(), ifail);
    EXPECT_EQ(ifail, 2);
  }
}

TEST(BlockProducts, SignSwitchAndAliasing) {
  const int n = 3;
  const Dense a = linalg_test::random_matrix(n, n, 61u, 0.0);
  const std::vector<double> x = linalg_test::random_vector(n, 62u);
  const std::vector<double> ax = linalg_test::apply(a, x);
  const std::vector<double> atx = linalg_test::apply(linalg_test::transpose(a), x);
  const std::vector<double> y0 = {1.0, 2.0, 3.0};
  // Only the sign of job matters: zero stores the product, a positive value adds it to y and a
  // negative one subtracts it.
  for (int job : {-2, 0, 5}) {
    std::vector<double> y = y0, yt = y0;
    diviva::dgqmmv(n, a.v.data(), x.data(), y.data(), job);
    diviva::dtqmmv(n, a.v.data(), x.data(), yt.data(), job);
    for (int i = 0; i < n; ++i) {
      const double base = job == 0 ? 0.0 : y0[static_cast<std::size_t>(i)];
      const double sgn = job < 0 ? -1.0 : 1.0;
      EXPECT_NEAR(y[static_cast<std::size_t>(i)], base + sgn * ax[static_cast<std::size_t>(i)], 1e-15);
      EXPECT_NEAR(yt[static_cast<std::size_t>(i)], base + sgn * atx[static_cast<std::size_t>(i)], 1e-15);
    }
  }
  // y may be x for the general product.
  std::vector<double> xx = x;
  // Input and output are the same array, so the product must not read entries it has already
  // overwritten.
  diviva::dgqmmv(n, a.v.data(), xx.data(), xx.data(), 0);
  EXPECT_LT(max_abs_diff(xx, ax), 1e-15);

  const Dense b = linalg_test::random_matrix(n, n, 63u, 0.0);
  const Dense ab = linalg_test::multiply(a, b);
  Dense c = b;  // result aliases an operand
  diviva::dgqmmm(n, a.v.data(), c.v.data(), c.v.data(), 0);
  EXPECT_LT(max_abs_diff(c, ab), 1e-15);
  // The next two calls build on each other: ab - ab gives zero, and adding the product to that
  // restores ab.
  Dense d = ab;
  diviva::dgqmmm(n, a.v.data(), b.v.data(), d.v.data(), -1);
  for (double e : d.v) EXPECT_NEAR(e, 0.0, 1e-15);
  diviva::dgqmmm(n, a.v.data(), b.v.data(), d.v.data(), 1);
  EXPECT_LT(max_abs_diff(d, ab), 1e-15);
  Dense e(n, n);
  diviva::dgqmeq(n, a.v.data(), e.v.data());
  // A copy involves no arithmetic, hence exact equality.
  EXPECT_EQ(e.v, a.v);
}

TEST(Qmatpo, TransposesTheLeadingPart) {
  const int n = 3, lda = 4;
  std::vector<double> a(static_cast<std::size_t>(lda * n));
  // Each element holds its own index, so a misplaced one is recognisable: a[1] must become a0[4] =
  // 4.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i);
  const std::vector<double> a0 = a;
  diviva::qmatpo(n, a.data(), lda);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(a[static_cast<std::size_t>(i + j * lda)], a0[static_cast<std::size_t>(j + i * lda)]);
    // Row 3 lies between n and lda and must survive the transposition in place.
    EXPECT_EQ(a[static_cast<std::size_t>(3 + j * lda)], a0[static_cast<std::size_t>(3 + j * lda)]);
  }
}

TEST(Dttmul, TransposedProductOfTheWholeMatrix) {
  const int nd0 = 2, nb = 4;
  BlockTri t = random_blocktri(nd0, nb, 70u);
  const Dense at = linalg_test::transpose(t.dense());
  const std::vector<double> x = linalg_test::random_vector(nd0 * nb, 71u);
  const std::vector<double> ref = linalg_test::apply(at, x);
  // The 5.0 must vanish, since job 0 overwrites y.
  std::vector<double> y(static_cast<std::size_t>(nd0 * nb), 5.0);
  int job = 0;
  diviva::dttmul(nd0, nb, t.bt.data(), x.data(), y.data(), job);
  EXPECT_LT(max_abs_diff(y, ref), 1e-14);
  // Subtracting the same product from the y just computed must leave zero.
  job = -1;
  diviva::dttmul(nd0, nb, t.bt.data(), x.data(), y.data(), job);
  for (double e : y) EXPECT_NEAR(e, 0.0, 1e-14);

  BlockTri small = random_blocktri(nd0, 2, 72u);
  // Two block rows are refused: job comes back as -1 and ys keeps its ones.
  std::vector<double> ys(4, 1.0);
  job = 0;
  diviva::dttmul(nd0, 2, small.bt.data(), x.data(), ys.data(), job);
  EXPECT_EQ(job, -1);
  EXPECT_EQ(ys, std::vector<double>(4, 1.0));
}

}  // namespace
