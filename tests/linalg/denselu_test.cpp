// Dense LU kernels (baseline and AVX2/FMA builds): closed-form inverses, a
// hand-worked pivoting case, singular matrices, residuals of random systems,
// and the order of the updates against an unblocked elimination written here.

#include "diviva/linalg/denselu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "diviva/linalg/linpack.h"
#include "linalg/build_cases.h"
#include "linalg/helpers.h"

namespace {

using diviva::dense_lu::Kernel;
using linalg_test::Dense;
using linalg_test::random_matrix;
using linalg_test::random_vector;
using linalg_test::residual;

// The builds this processor can run.
std::vector<Kernel> kernels() {
  std::vector<Kernel> k{Kernel::baseline};
  if (diviva::dense_lu::avx2_fma_available()) k.push_back(Kernel::avx2_fma);
  if (diviva::dense_lu::avx512_available()) k.push_back(Kernel::avx512);
  return k;
}

std::string name(Kernel k) {
  return k == Kernel::baseline ? "baseline" : (k == Kernel::avx2_fma ? "avx2_fma" : "avx512");
}

struct Factors {
  Dense lu;
  std::vector<int> ipvt;
  int info = -1;
};

Factors factor(const Dense& a, Kernel kernel) {
  Factors f{a, std::vector<int>(static_cast<std::size_t>(a.rows), -7)};
  f.info = diviva::dense_lu::factor(a.rows, f.lu.data(), a.rows, f.ipvt.data(), kernel);
  return f;
}

std::vector<double> solve(const Factors& f, std::vector<double> b, Kernel kernel) {
  diviva::dense_lu::solve(f.lu.rows, f.lu.v.data(), f.lu.rows, f.ipvt.data(), b.data(), kernel);
  return b;
}

// The second-difference matrix tridiag(-1, 2, -1) of order n and its inverse
// min(i,j)·(n+1-max(i,j))/(n+1).
Dense second_difference(int n) {
  Dense a(n, n);
  for (int i = 1; i <= n; ++i) {
    a(i, i) = 2.0;
    if (i > 1) a(i, i - 1) = -1.0;
    if (i < n) a(i, i + 1) = -1.0;
  }
  return a;
}

double second_difference_inverse(int n, int i, int j) {
  return static_cast<double>(std::min(i, j)) * (n + 1 - std::max(i, j)) / (n + 1);
}

TEST(DenseLu, SecondDifferenceMatrixGivesItsKnownInverse) {
  for (Kernel kernel : kernels()) {
    for (int n : {1, 3, 4, 9, 54}) {
      const Factors f = factor(second_difference(n), kernel);
      ASSERT_EQ(f.info, 0);
      for (int j = 1; j <= n; ++j) {
        std::vector<double> e(static_cast<std::size_t>(n), 0.0);
        e[static_cast<std::size_t>(j - 1)] = 1.0;
        const std::vector<double> x = solve(f, e, kernel);
        for (int i = 1; i <= n; ++i) {
          const double expect = second_difference_inverse(n, i, j);
          EXPECT_NEAR(x[static_cast<std::size_t>(i - 1)], expect, 1e-13 * n)
              << name(kernel) << " n=" << n << " (" << i << "," << j << ")";
        }
      }
    }
  }
}

TEST(DenseLu, RowPermutedMatrixPivotsBackAndSolves) {
  // Rows of the second-difference matrix in reverse order: every step must
  // pick its pivot far down the column; x = K^-1 (reversed b).
  const int n = 11;
  const Dense k = second_difference(n);
  Dense a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = k(n + 1 - i, j);
  const std::vector<double> b = random_vector(n, 5u);
  for (Kernel kernel : kernels()) {
    const Factors f = factor(a, kernel);
    ASSERT_EQ(f.info, 0);
    EXPECT_EQ(f.ipvt[0], n) << name(kernel);  // the only row with a 2 in column 1 is the last
    const std::vector<double> x = solve(f, b, kernel);
    for (int i = 1; i <= n; ++i) {
      double expect = 0.0;
      for (int j = 1; j <= n; ++j) expect += second_difference_inverse(n, i, j) * b[static_cast<std::size_t>(n - j)];
      EXPECT_NEAR(x[static_cast<std::size_t>(i - 1)], expect, 1e-13) << name(kernel) << " i=" << i;
    }
  }
}

TEST(DenseLu, HandWorkedPivotingCase) {
  // ((1,2,3),(4,5,6),(7,8,10)): step 1 takes row 3 (7), step 2 row 3 again
  // (6/7 against 3/7), U = ((7,8,10),(0,6/7,11/7),(0,0,-1/2)), det = -3.
  Dense a(3, 3);
  const double rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
  for (Kernel kernel : kernels()) {
    const Factors f = factor(a, kernel);
    ASSERT_EQ(f.info, 0);
    EXPECT_EQ(f.ipvt, (std::vector<int>{3, 3, 3})) << name(kernel);
    EXPECT_EQ(f.lu(1, 1), 7.0);
    EXPECT_NEAR(f.lu(2, 2), 6.0 / 7.0, 1e-15);
    EXPECT_NEAR(f.lu(2, 3), 11.0 / 7.0, 1e-15);
    EXPECT_NEAR(f.lu(3, 3), -0.5, 1e-15);
    EXPECT_NEAR(f.lu(3, 2), 0.5, 1e-15);  // multiplier (3/7)/(6/7)
    const std::vector<double> x = solve(f, {5.0, 11.0, 19.0}, kernel);  // x = (1, -1, 2)
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], -1.0, 1e-14);
    EXPECT_NEAR(x[2], 2.0, 1e-14);
  }
}

TEST(DenseLu, EqualMagnitudesTakeTheFirstRow) {
  // Column 1 holds -3 in row 2 and 3 in row 4: row 2 is the pivot.
  Dense a = random_matrix(5, 5, 9u, 0.0);
  a(1, 1) = 1.0;
  a(2, 1) = -3.0;
  a(3, 1) = 2.0;
  a(4, 1) = 3.0;
  a(5, 1) = -0.5;
  for (Kernel kernel : kernels()) EXPECT_EQ(factor(a, kernel).ipvt[0], 2) << name(kernel);
}

TEST(DenseLu, SingularMatrixIsReportedAtTheStepOfItsZeroColumn) {
  // A zero column stays zero under the elimination: the step of that column
  // finds no pivot, in the first, a middle and the last group of four.
  for (Kernel kernel : kernels()) {
    for (int zero_col : {1, 3, 7, 13}) {
      Dense a = random_matrix(13, 13, 21u, 0.0);
      for (int i = 1; i <= 13; ++i) a(i, zero_col) = 0.0;
      EXPECT_EQ(factor(a, kernel).info, zero_col) << name(kernel);
    }
    // Dependent columns eliminated exactly: column 2 = 2 x column 1.
    Dense b(3, 3);
    const double cols[3][3] = {{4, 2, 1}, {8, 4, 2}, {1, 5, 9}};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) b(i, j) = cols[j - 1][i - 1];
    EXPECT_EQ(factor(b, kernel).info, 2) << name(kernel);
  }
}

TEST(DenseLu, LinglReportsAZeroPivotAndLeavesTheRightHandSide) {
  Dense a = random_matrix(6, 6, 4u, 0.0);
  for (int i = 1; i <= 6; ++i) a(i, 5) = 0.0;
  std::vector<double> b{1, 2, 3, 4, 5, 6};
  std::vector<int> ipvt(6);
  int ifail = 0;
  diviva::lingl(6, a.data(), ipvt.data(), b.data(), ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(b, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(DenseLu, RandomSystemsSolveWithSmallResidual) {
  // Every order up to 70 meets each tail of the four-column groups and of the
  // eight-row blocks; no diagonal boost, so rows are interchanged.
  for (Kernel kernel : kernels()) {
    for (int n = 1; n <= 70; ++n) {
      const Dense a = random_matrix(n, n, 300u + static_cast<unsigned>(n), 0.0);
      const Factors f = factor(a, kernel);
      ASSERT_EQ(f.info, 0) << name(kernel) << " n=" << n;
      for (unsigned seed : {1u, 2u}) {
        const std::vector<double> b = random_vector(n, seed * 1000u + static_cast<unsigned>(n));
        EXPECT_LT(residual(a, solve(f, b, kernel), b), 1e-14) << name(kernel) << " n=" << n;
      }
    }
  }
}

TEST(DenseLu, LeadingDimensionLargerThanTheOrder) {
  const int n = 10, lda = 13;
  const Dense a = random_matrix(n, n, 77u, 0.0);
  const std::vector<double> b = random_vector(n, 78u);
  for (Kernel kernel : kernels()) {
    std::vector<double> padded(static_cast<std::size_t>(lda) * n, 99.0);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) padded[static_cast<std::size_t>(i - 1 + (j - 1) * lda)] = a(i, j);
    std::vector<int> ipvt(n);
    ASSERT_EQ(diviva::dense_lu::factor(n, padded.data(), lda, ipvt.data(), kernel), 0);
    for (int j = 0; j < n; ++j)
      for (int i = n; i < lda; ++i) EXPECT_EQ(padded[static_cast<std::size_t>(i + j * lda)], 99.0);
    std::vector<double> x = b;
    diviva::dense_lu::solve(n, padded.data(), lda, ipvt.data(), x.data(), kernel);
    EXPECT_LT(residual(a, x, b), 1e-14) << name(kernel);
  }
}

// Unblocked elimination with the interchanges of the kernels (in the columns
// of the step's group of four and to its right) and every update rounded
// once (fused) or twice.
Factors unblocked(const Dense& a, bool fused) {
  const int n = a.rows;
  Factors f{a, std::vector<int>(static_cast<std::size_t>(n))};
  Dense& m = f.lu;
  for (int k = 1; k <= n; ++k) {
    int l = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::abs(m(i, k)) > std::abs(m(l, k))) l = i;
    f.ipvt[static_cast<std::size_t>(k - 1)] = l;
    for (int j = k - (k - 1) % 4; j <= n; ++j) std::swap(m(k, j), m(l, j));
    for (int i = k + 1; i <= n; ++i) m(i, k) /= m(k, k);
    for (int j = k + 1; j <= n; ++j)
      for (int i = k + 1; i <= n; ++i)
        m(i, j) = fused ? std::fma(-m(i, k), m(k, j), m(i, j)) : m(i, j) - m(i, k) * m(k, j);
  }
  f.info = 0;
  return f;
}

TEST(DenseLu, KernelsApplyTheUpdatesInTheOrderOfTheUnblockedElimination) {
  for (Kernel kernel : kernels()) {
    const bool fused = kernel != Kernel::baseline;
    for (int n : {5, 12, 23, 54}) {
      const Dense a = random_matrix(n, n, 500u + static_cast<unsigned>(n), 0.0);
      const Factors f = factor(a, kernel);
      const Factors r = unblocked(a, fused);
      EXPECT_EQ(f.ipvt, r.ipvt) << name(kernel) << " n=" << n;
      int differ = 0;
      for (std::size_t w = 0; w < f.lu.v.size(); ++w) differ += f.lu.v[w] != r.lu.v[w] ? 1 : 0;
      EXPECT_EQ(differ, 0) << name(kernel) << " n=" << n;
    }
  }
}

TEST(DenseLu, BuildsAgreeToRounding) {
  if (!diviva::dense_lu::avx2_fma_available()) GTEST_SKIP() << "no AVX2/FMA on this processor";
  for (int n : {7, 33, 54}) {
    const Dense a = random_matrix(n, n, 700u + static_cast<unsigned>(n), 1.0);
    const std::vector<double> b = random_vector(n, 701u);
    const Factors fb = factor(a, Kernel::baseline), fa = factor(a, Kernel::avx2_fma);
    EXPECT_EQ(fb.ipvt, fa.ipvt);
    const std::vector<double> xb = solve(fb, b, Kernel::baseline), xa = solve(fa, b, Kernel::avx2_fma);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(xa[i], xb[i], 1e-12 * (1.0 + std::abs(xb[i]))) << "n=" << n;
  }
}

// The AVX-512 build does the operations of the AVX2 build: the factors, the
// pivots, the step of a zero pivot column and the solutions bit for bit, for
// every order 1..70 (every length of the partial last vector, of the rows
// below a panel and of the trailing columns) and structured matrices.
TEST(DenseLu, Avx512BuildGivesTheBitsOfTheAvx2Build) {
  if (!diviva::dense_lu::avx512_available()) GTEST_SKIP() << "no AVX-512 on this processor";
  for (int n = 1; n <= 70; ++n) {
    for (const linalg_test::Structure s : linalg_test::kStructures) {
      const Dense a = linalg_test::structured_matrix(n, s, 300u + static_cast<unsigned>(n));
      const std::string what = "n=" + std::to_string(n) + " " + linalg_test::structure_name(s);
      const Factors f2 = factor(a, Kernel::avx2_fma), f5 = factor(a, Kernel::avx512);
      EXPECT_EQ(f5.info, f2.info) << what;
      EXPECT_EQ(f5.ipvt, f2.ipvt) << what;
      EXPECT_EQ(linalg_test::bits_differ(f5.lu.v, f2.lu.v), 0) << what;
      std::vector<double> b = random_vector(n, 301u + static_cast<unsigned>(n));
      for (int i = 1; i < n; i += 3) b[static_cast<std::size_t>(i)] = 0.0;  // skipped updates
      if (f2.info == 0) {
        EXPECT_EQ(linalg_test::bits_differ(solve(f5, b, Kernel::avx512), solve(f2, b, Kernel::avx2_fma)), 0) << what;
      }
    }
  }
}

}  // namespace
