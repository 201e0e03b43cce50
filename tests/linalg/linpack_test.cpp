// Dense, band, QR and SVD routines, the own dense LU, inverse and pseudo-inverse.

#include "diviva/linalg/linpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "linalg/build_cases.h"
#include "linalg/helpers.h"

namespace {

using linalg_test::Dense;
using linalg_test::max_abs_diff;
using linalg_test::random_matrix;
using linalg_test::random_vector;
using linalg_test::residual;

// Determinant from the (d1, d2) representation.
double det_value(const double* det) { return det[0] * std::pow(10.0, det[1]); }

TEST(Dgefa, RandomSystemsSolveWithSmallResidual) {
  for (int n : {1, 2, 3, 5, 8, 13, 20}) {
    for (int job : {0, 1}) {
      const Dense a = random_matrix(n, n, 100u + static_cast<unsigned>(n), 2.0);
      const std::vector<double> b = random_vector(n, 7u * static_cast<unsigned>(n));
      Dense lu = a;
      const int lda = n + 3;  // leading dimension larger than the order
      std::vector<double> padded(static_cast<std::size_t>(lda) * n, 99.0);
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) padded[static_cast<std::size_t>(i - 1 + (j - 1) * lda)] = lu(i, j);
      std::vector<int> ipvt(static_cast<std::size_t>(n), -5);
      int info = -1;
      diviva::dgefa(padded.data(), lda, n, ipvt.data(), info);
      ASSERT_EQ(info, 0);
      std::vector<double> x = b;
      diviva::dgesl(padded.data(), lda, n, ipvt.data(), x.data(), job);
      const Dense op = job == 0 ? a : linalg_test::transpose(a);
      EXPECT_LT(residual(op, x, b), 1e-14) << "n=" << n << " job=" << job;
      // Rows beyond the order are not touched.
      for (int j = 1; j <= n; ++j)
        for (int i = n + 1; i <= lda; ++i) EXPECT_EQ(padded[static_cast<std::size_t>(i - 1 + (j - 1) * lda)], 99.0);
    }
  }
}

// The solve gives the numbers of the textbook loops bit for bit (each
// element dy + t*a column after column, a zero multiplier leaving the column
// out), for orders around the vector width and the engine's 55, with zeros
// in the right-hand side and in U, and a leading dimension above the order.
TEST(Dgesl, SolveMatchesTheTextbookLoopsBitForBit) {
  auto textbook = [](const std::vector<double>& a, int lda, int n, const std::vector<int>& ipvt,
                     std::vector<double>& b) {
    auto at = [&](int i, int j) { return a[static_cast<std::size_t>(i - 1 + (j - 1) * lda)]; };
    for (int k = 1; k <= n - 1; ++k) {
      const int l = ipvt[static_cast<std::size_t>(k - 1)];
      const double t = b[static_cast<std::size_t>(l - 1)];
      if (l != k) {
        b[static_cast<std::size_t>(l - 1)] = b[static_cast<std::size_t>(k - 1)];
        b[static_cast<std::size_t>(k - 1)] = t;
      }
      if (t == 0.0) continue;
      for (int i = k + 1; i <= n; ++i) b[static_cast<std::size_t>(i - 1)] = b[static_cast<std::size_t>(i - 1)] + t * at(i, k);
    }
    for (int k = n; k >= 1; --k) {
      b[static_cast<std::size_t>(k - 1)] /= at(k, k);
      const double t = -b[static_cast<std::size_t>(k - 1)];
      if (t == 0.0) continue;
      for (int i = 1; i < k; ++i) b[static_cast<std::size_t>(i - 1)] = b[static_cast<std::size_t>(i - 1)] + t * at(i, k);
    }
  };
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 31, 55, 64}) {
    for (int zeros : {0, 1}) {
      const Dense a0 = random_matrix(n, n, 500u + static_cast<unsigned>(n), 2.0);
      const int lda = n + 2;
      std::vector<double> lu(static_cast<std::size_t>(lda) * n, 0.0);
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          // Some exact zeros above the diagonal (columns left out of the update).
          const bool zero = zeros == 1 && i < j && (i * 7 + j * 3) % 5 == 0;
          lu[static_cast<std::size_t>(i - 1 + (j - 1) * lda)] = zero ? 0.0 : a0(i, j);
        }
      std::vector<int> ipvt(static_cast<std::size_t>(n));
      int info = -1;
      diviva::dgefa(lu.data(), lda, n, ipvt.data(), info);
      ASSERT_EQ(info, 0);
      std::vector<double> b = random_vector(n, 11u * static_cast<unsigned>(n));
      if (zeros == 1) {
        for (int i = 0; i < n; i += 3) b[static_cast<std::size_t>(i)] = 0.0;
      }
      std::vector<double> x = b, ref = b;
      diviva::dgesl(lu.data(), lda, n, ipvt.data(), x.data(), 0);
      textbook(lu, lda, n, ipvt, ref);
      for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x[static_cast<std::size_t>(i)]),
                  std::bit_cast<std::uint64_t>(ref[static_cast<std::size_t>(i)]))
            << "n=" << n << " zeros=" << zeros << " i=" << i;
    }
  }
}

// Several right-hand sides at once give what one dgesl per column gives, bit
// for bit: with zeros in the right-hand sides (the updates dgesl skips keep
// signed zeros), with row exchanges, and for counts around the vector width.
TEST(Dgesl, ManyRightHandSidesAsOneColumnAtATime) {
  for (int n : {1, 2, 5, 10, 13}) {
    for (int nrhs : {1, 3, 4, 5, 11, 33}) {
      const Dense a = random_matrix(n, n, 300u + static_cast<unsigned>(n), 0.5);
      const int lda = n + 2, ldb = n + 1;
      std::vector<double> lu(static_cast<std::size_t>(lda) * n, 0.0);
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) lu[static_cast<std::size_t>(i - 1 + (j - 1) * lda)] = a(i, j);
      std::vector<int> ipvt(static_cast<std::size_t>(n));
      int info = -1;
      diviva::dgefa(lu.data(), lda, n, ipvt.data(), info);
      ASSERT_EQ(info, 0);
      std::vector<double> b(static_cast<std::size_t>(ldb) * nrhs, 7.0);
      for (int j = 0; j < nrhs; ++j) {
        const std::vector<double> v = random_vector(n, 11u * static_cast<unsigned>(j + 1) + static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
          double x = v[static_cast<std::size_t>(i)];
          if ((i + j) % 3 == 0) x = 0.0;        // skipped updates
          if ((i + 2 * j) % 7 == 0) x = -0.0;
          b[static_cast<std::size_t>(i + j * ldb)] = x;
        }
      }
      std::vector<double> one = b;
      for (int j = 0; j < nrhs; ++j) diviva::dgesl(lu.data(), lda, n, ipvt.data(), one.data() + j * ldb, 0);
      std::vector<double> many = b;
      diviva::dgesl_many(lu.data(), lda, n, ipvt.data(), many.data(), ldb, nrhs);
      for (std::size_t k = 0; k < b.size(); ++k) {
        EXPECT_EQ(std::signbit(many[k]), std::signbit(one[k])) << "n=" << n << " nrhs=" << nrhs << " k=" << k;
        EXPECT_EQ(many[k], one[k]) << "n=" << n << " nrhs=" << nrhs << " k=" << k;
      }
      // The solutions solve the systems.
      for (int j = 0; j < nrhs; ++j)
        for (int i = 1; i <= n; ++i) {
          double r = -b[static_cast<std::size_t>(i - 1 + j * ldb)];
          for (int k = 1; k <= n; ++k) r += a(i, k) * many[static_cast<std::size_t>(k - 1 + j * ldb)];
          EXPECT_LT(std::abs(r), 1e-13) << "n=" << n << " nrhs=" << nrhs << " row " << i;
        }
    }
  }
}

TEST(Dgefa, ReportsTheLastZeroPivot) {
  struct Case {
    std::vector<double> diag;
    int info;
  };
  const Case cases[] = {{{0, 1, 1}, 1}, {{1, 0, 1}, 2}, {{0, 1, 0}, 3}, {{0, 0, 1}, 2}, {{1, 1, 1}, 0}};
  for (const Case& c : cases) {
    const int n = 3;
    Dense a(n, n);
    for (int i = 1; i <= n; ++i) a(i, i) = c.diag[static_cast<std::size_t>(i - 1)];
    std::vector<int> ipvt(n);
    int info = -1;
    diviva::dgefa(a.data(), n, n, ipvt.data(), info);
    EXPECT_EQ(info, c.info);
  }
}

TEST(Dgefa, SingularColumnAfterEliminationIsReported) {
  // Column 3 = column 1 + column 2: U(3,3) becomes exactly zero.
  Dense a(3, 3);
  const double c1[] = {2, 4, -2}, c2[] = {1, 1, 3};
  for (int i = 1; i <= 3; ++i) {
    a(i, 1) = c1[i - 1];
    a(i, 2) = c2[i - 1];
    a(i, 3) = c1[i - 1] + c2[i - 1];
  }
  std::vector<int> ipvt(3);
  int info = 0;
  diviva::dgefa(a.data(), 3, 3, ipvt.data(), info);
  EXPECT_EQ(info, 3);
}

// Orders around the vector widths of the kernels (tails of 0..7 elements),
// matrices without a dominant diagonal so that rows are interchanged: the
// residual stays at rounding level, and the pivot rows are the ones of a
// plain elimination written here (the first row of largest magnitude).
TEST(Dgefa, PivotRowsAndResidualsForOrdersAroundTheVectorWidths) {
  for (int n = 1; n <= 70; n += (n < 20 ? 1 : 7)) {
    const Dense a = random_matrix(n, n, 300u + static_cast<unsigned>(n));
    const std::vector<double> b = random_vector(n, 11u * static_cast<unsigned>(n));
    // Plain partial pivoting for the expected pivot rows.
    Dense plain = a;
    std::vector<int> want(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
      int l = k;
      for (int i = k + 1; i <= n; ++i)
        if (std::abs(plain(i, k)) > std::abs(plain(l, k))) l = i;
      want[static_cast<std::size_t>(k - 1)] = l;
      for (int j = 1; j <= n; ++j) std::swap(plain(l, j), plain(k, j));
      for (int i = k + 1; i <= n; ++i) {
        const double f = plain(i, k) / plain(k, k);
        for (int j = k; j <= n; ++j) plain(i, j) -= f * plain(k, j);
      }
    }
    const int lda = n + 1;
    std::vector<double> lu(static_cast<std::size_t>(lda) * n, -7.0);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) lu[static_cast<std::size_t>(i - 1 + (j - 1) * lda)] = a(i, j);
    std::vector<int> ipvt(static_cast<std::size_t>(n));
    int info = -1;
    diviva::dgefa(lu.data(), lda, n, ipvt.data(), info);
    ASSERT_EQ(info, 0) << n;
    EXPECT_EQ(ipvt, want) << n;
    std::vector<double> x = b;
    diviva::dgesl(lu.data(), lda, n, ipvt.data(), x.data(), 0);
    EXPECT_LT(residual(a, x, b), 1e-14 * n) << n;
    for (int j = 1; j <= n; ++j) EXPECT_EQ(lu[static_cast<std::size_t>(n + (j - 1) * lda)], -7.0);
  }
}

// Equal magnitudes: the first of them is the pivot (also where the equal
// entries lie in different vector lanes), and a zero right-hand side stays zero.
TEST(Dgefa, EqualMagnitudesPickTheFirstRow) {
  for (int first : {2, 5, 9}) {
    const int n = 12;
    Dense a = random_matrix(n, n, 41u, 0.0);
    for (int i = 1; i <= n; ++i) a(i, 1) = 0.25 * a(i, 1);
    a(first, 1) = -3.0;
    a(first + 2, 1) = 3.0;
    a(n, 1) = 3.0;
    std::vector<int> ipvt(n);
    int info = -1;
    Dense lu = a;
    diviva::dgefa(lu.data(), n, n, ipvt.data(), info);
    EXPECT_EQ(ipvt[0], first);
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    diviva::dgesl(lu.data(), n, n, ipvt.data(), x.data(), 0);
    for (double v : x) EXPECT_EQ(v, 0.0);
  }
}

TEST(Dgedi, DeterminantAndInverse) {
  // det = 2*3*(-4) with one interchange pattern of our choosing.
  Dense a(3, 3);
  a(1, 2) = 2.0;
  a(2, 1) = 3.0;
  a(3, 3) = -4.0;  // det = -(2*3)*(-4) = 24
  std::vector<int> ipvt(3);
  int info = 0;
  Dense lu = a;
  diviva::dgefa(lu.data(), 3, 3, ipvt.data(), info);
  ASSERT_EQ(info, 0);
  double det[2] = {0, 0};
  std::vector<double> work(3);
  diviva::dgedi(lu.data(), 3, 3, ipvt.data(), det, work.data(), 11);
  EXPECT_NEAR(det_value(det), 24.0, 1e-12);
  EXPECT_GE(std::abs(det[0]), 1.0);
  EXPECT_LT(std::abs(det[0]), 10.0);
  EXPECT_EQ(det[1], 1.0);
  EXPECT_LT(max_abs_diff(linalg_test::multiply(a, lu), linalg_test::identity(3)), 1e-15);

  // Large random matrix: determinant scaled, inverse checked by its product.
  const int n = 9;
  const Dense r = random_matrix(n, n, 5u, 1.5);
  Dense f = r;
  std::vector<int> p(n);
  diviva::dgefa(f.data(), n, n, p.data(), info);
  ASSERT_EQ(info, 0);
  std::vector<double> w(n);
  diviva::dgedi(f.data(), n, n, p.data(), det, w.data(), 1);  // inverse only
  EXPECT_LT(max_abs_diff(linalg_test::multiply(r, f), linalg_test::identity(n)), 1e-13);
}

TEST(Dgedi, ZeroDeterminantIsZero) {
  Dense a(2, 2);
  a(1, 1) = 1.0;
  a(1, 2) = 2.0;
  a(2, 1) = 2.0;
  a(2, 2) = 4.0;
  std::vector<int> ipvt(2);
  int info = 0;
  diviva::dgefa(a.data(), 2, 2, ipvt.data(), info);
  EXPECT_EQ(info, 2);
  double det[2] = {7, 7};
  diviva::dgedi(a.data(), 2, 2, ipvt.data(), det, nullptr, 10);
  EXPECT_EQ(det[0], 0.0);
}

TEST(Dgeco, EstimatesTheReciprocalCondition) {
  {
    Dense a = linalg_test::identity(4);
    std::vector<int> ipvt(4);
    std::vector<double> z(4);
    double rcond = 0.0;
    diviva::dgeco(a.data(), 4, 4, ipvt.data(), rcond, z.data());
    EXPECT_NEAR(rcond, 1.0, 1e-15);
  }
  for (unsigned seed : {1u, 2u, 3u}) {
    const int n = 6;
    const Dense a = random_matrix(n, n, seed, 0.0);
    // Exact 1-norm condition from the inverse.
    Dense inv = a;
    std::vector<int> ipvt(n);
    std::vector<double> work(n);
    int info = 0;
    diviva::dgeinv(n, inv.data(), work.data(), ipvt.data(), info);
    ASSERT_EQ(info, 0);
    auto norm1 = [n](const Dense& m) {
      double best = 0.0;
      for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        for (int i = 1; i <= n; ++i) s += std::abs(m(i, j));
        best = std::max(best, s);
      }
      return best;
    };
    const double exact = 1.0 / (norm1(a) * norm1(inv));
    Dense f = a;
    double rcond = 0.0;
    diviva::dgeco(f.data(), n, n, ipvt.data(), rcond, work.data());
    // The estimate never undercuts the true reciprocal condition and is close to it.
    EXPECT_GE(rcond, exact * (1.0 - 1e-12));
    EXPECT_LE(rcond, 10.0 * exact);
  }
}

TEST(Dgbfa, BandSolveMatchesDense) {
  struct Case {
    int n, ml, mu;
  };
  // Small bands, and bands wider than the vector loops' four and eight
  // elements (29 is the half band of the zone models' iteration matrices).
  const Case cases[] = {{1, 0, 0},  {5, 0, 0},   {6, 1, 1},   {7, 2, 1},   {7, 1, 3},  {10, 3, 2},
                        {4, 3, 3},  {8, 0, 2},   {8, 2, 0},   {33, 5, 9},  {20, 8, 4}, {60, 17, 3},
                        {40, 29, 29}, {75, 29, 29}, {64, 12, 0}};
  for (const Case& c : cases) {
    for (int job : {0, 1}) {
      const Dense a = linalg_test::random_band(c.n, c.ml, c.mu, 31u * static_cast<unsigned>(c.n + c.ml), 0.3);
      const int lda = 2 * c.ml + c.mu + 1 + 1;
      Dense abd = linalg_test::pack_band(a, c.ml, c.mu, lda);
      // Fill-in rows hold garbage on entry: the factorisation must clear them.
      for (int j = 1; j <= c.n; ++j)
        for (int i = 1; i <= c.ml; ++i) abd(i, j) = 1e30;
      std::vector<int> ipvt(static_cast<std::size_t>(c.n));
      int info = -1;
      diviva::dgbfa(abd.data(), lda, c.n, c.ml, c.mu, ipvt.data(), info);
      ASSERT_EQ(info, 0);
      const std::vector<double> b = random_vector(c.n, 3u);
      std::vector<double> x = b;
      diviva::dgbsl(abd.data(), lda, c.n, c.ml, c.mu, ipvt.data(), x.data(), job);

      Dense lu = a;
      std::vector<int> p(static_cast<std::size_t>(c.n));
      diviva::dgefa(lu.data(), c.n, c.n, p.data(), info);
      ASSERT_EQ(info, 0);
      // The band's pivot rows, in rows of the whole matrix, are the dense ones.
      EXPECT_EQ(ipvt, p) << c.n << " " << c.ml << " " << c.mu;
      std::vector<double> xd = b;
      diviva::dgesl(lu.data(), c.n, c.n, p.data(), xd.data(), job);
      EXPECT_LT(max_abs_diff(x, xd), 1e-12) << c.n << " " << c.ml << " " << c.mu << " job " << job;
      const Dense op = job == 0 ? a : linalg_test::transpose(a);
      EXPECT_LT(linalg_test::residual(op, x, b), 1e-13) << c.n << " " << c.ml << " " << c.mu << " job " << job;

      double det[2], detd[2];
      std::vector<double> w(static_cast<std::size_t>(c.n));
      diviva::dgbdi(abd.data(), lda, c.n, c.ml, c.mu, ipvt.data(), det);
      diviva::dgedi(lu.data(), c.n, c.n, p.data(), detd, w.data(), 10);
      EXPECT_NEAR(det_value(det), det_value(detd), 1e-12 * std::abs(det_value(detd)));
    }
  }
}

TEST(Dgbsl, ExtentsOfTheNonzerosGiveTheSameSolutionBitForBit) {
  // Blocks of 6 equations coupled to their neighbours through two entries
  // only (as zones through heat and pressure): most of the band stays zero
  // in the factors.  Right-hand sides with +0, -0, huge and non-finite
  // entries.
  const int n = 60, ml = 11, mu = 11, lda = 2 * ml + mu + 1;
  Dense a = linalg_test::random_band(n, ml, mu, 77u, 0.5);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const bool same_block = (i - 1) / 6 == (j - 1) / 6;
      if (!same_block && !(i % 6 == 1 && std::abs(i - j) == 6)) a(i, j) = 0.0;
    }
  }
  Dense abd = linalg_test::pack_band(a, ml, mu, lda);
  std::vector<int> ipvt(n), nl(n), nu(n);
  int info = -1;
  diviva::dgbfa(abd.data(), lda, n, ml, mu, ipvt.data(), info);
  ASSERT_EQ(info, 0);
  diviva::dgbext(abd.data(), lda, n, ml, mu, nl.data(), nu.data());
  const int m = ml + mu + 1;
  int skipped = 0;
  for (int k = 1; k <= n; ++k) {
    const int lm = std::min(ml, n - k), um = std::min(k, m) - 1;
    ASSERT_LE(nl[k - 1], lm);
    ASSERT_LE(nu[k - 1], um);
    for (int i = nl[k - 1] + 1; i <= lm; ++i) EXPECT_EQ(abd(m + i, k), 0.0) << k;
    for (int i = nu[k - 1] + 1; i <= um; ++i) EXPECT_EQ(abd(m - i, k), 0.0) << k;
    if (nl[k - 1] > 0) {
      EXPECT_NE(abd(m + nl[k - 1], k), 0.0) << k;
    }
    if (nu[k - 1] > 0) {
      EXPECT_NE(abd(m - nu[k - 1], k), 0.0) << k;
    }
    skipped += lm - nl[k - 1] + um - nu[k - 1];
  }
  EXPECT_GT(skipped, n * (ml + mu) / 4);  // the case is worth it
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> rhs;
  rhs.push_back(random_vector(n, 5u));
  std::vector<double> zeros = random_vector(n, 6u);
  for (int i = 0; i < n; i += 3) zeros[static_cast<std::size_t>(i)] = 0.0;
  rhs.push_back(zeros);
  std::vector<double> negative_zeros = zeros;
  for (int i = 1; i < n; i += 4) negative_zeros[static_cast<std::size_t>(i)] = -0.0;
  rhs.push_back(negative_zeros);
  std::vector<double> all_zero(n, 0.0);
  all_zero[7] = -0.0;
  rhs.push_back(all_zero);
  std::vector<double> huge = random_vector(n, 8u);
  huge[20] = 1e308;
  huge[41] = -1e308;
  rhs.push_back(huge);
  std::vector<double> infinite = random_vector(n, 9u);
  infinite[30] = inf;
  rhs.push_back(infinite);
  std::vector<double> nan = random_vector(n, 10u);
  nan[50] = std::nan("");
  rhs.push_back(nan);
  for (std::size_t r = 0; r < rhs.size(); ++r) {
    std::vector<double> x = rhs[r], y = rhs[r];
    diviva::dgbsl(abd.data(), lda, n, ml, mu, ipvt.data(), x.data(), 0);
    diviva::dgbsl(abd.data(), lda, n, ml, mu, ipvt.data(), y.data(), nl.data(), nu.data());
    for (int i = 0; i < n; ++i) {
      const double u = x[static_cast<std::size_t>(i)], v = y[static_cast<std::size_t>(i)];
      if (std::isnan(u)) {
        EXPECT_TRUE(std::isnan(v)) << "rhs " << r << " row " << i;
      } else {
        EXPECT_EQ(std::bit_cast<unsigned long long>(u), std::bit_cast<unsigned long long>(v))
            << "rhs " << r << " row " << i << ": " << u << " " << v;
      }
    }
  }
}

TEST(Dgbfa, SingularBandMatrixReportsTheLastZeroPivot) {
  // Tridiagonal with a zero last row: U(n,n) = 0.
  const int n = 4, ml = 1, mu = 1, lda = 4;
  Dense a(n, n);
  for (int i = 1; i <= 3; ++i) {
    a(i, i) = 2.0;
    if (i < n) a(i, i + 1) = -1.0;
    if (i > 1) a(i, i - 1) = -1.0;
  }
  Dense abd = linalg_test::pack_band(a, ml, mu, lda);
  std::vector<int> ipvt(n);
  int info = 0;
  diviva::dgbfa(abd.data(), lda, n, ml, mu, ipvt.data(), info);
  EXPECT_EQ(info, 4);

  // A zero first column: the first pivot is zero, later ones are not.
  Dense z(n, n);
  for (int i = 2; i <= n; ++i) z(i, i) = 1.0;
  z(1, 2) = 1.0;
  Dense zb = linalg_test::pack_band(z, ml, mu, lda);
  diviva::dgbfa(zb.data(), lda, n, ml, mu, ipvt.data(), info);
  EXPECT_EQ(info, 1);
}

TEST(Dqrdc, LeastSquaresMatchesNormalEquations) {
  const int n = 8, p = 3, ldx = 10;
  const Dense a = random_matrix(n, p, 11u, 0.0);
  const std::vector<double> y = random_vector(n, 12u);
  for (int job : {0, 1}) {
    Dense x(ldx, p);
    for (int j = 1; j <= p; ++j)
      for (int i = 1; i <= n; ++i) x(i, j) = a(i, j);
    std::vector<double> qraux(p), work(p);
    std::vector<int> jpvt(p, 0);
    diviva::dqrdc(x.data(), ldx, n, p, qraux.data(), jpvt.data(), work.data(), job);
    std::vector<double> qty(n), b(p), rsd(n), xb(n);
    int info = -1;
    diviva::dqrsl(x.data(), ldx, n, p, qraux.data(), y.data(), nullptr, qty.data(), b.data(), rsd.data(), xb.data(),
                  111, info);
    ASSERT_EQ(info, 0);
    // Coefficients in pivoted order -> original order.
    std::vector<double> coef(p);
    for (int j = 1; j <= p; ++j) coef[static_cast<std::size_t>((job ? jpvt[static_cast<std::size_t>(j - 1)] : j) - 1)] = b[static_cast<std::size_t>(j - 1)];
    // Residual is orthogonal to the columns; fit + residual = y; fit = A coef.
    const std::vector<double> fit = linalg_test::apply(a, coef);
    EXPECT_LT(max_abs_diff(fit, xb), 1e-13);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(xb[static_cast<std::size_t>(i)] + rsd[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], 1e-14);
    for (int j = 1; j <= p; ++j) {
      double dot = 0.0;
      for (int i = 1; i <= n; ++i) dot += a(i, j) * rsd[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(dot, 0.0, 1e-13);
    }
    // Q (Q^T y) = y.
    std::vector<double> qy(n);
    diviva::dqrsl(x.data(), ldx, n, p, qraux.data(), qty.data(), qy.data(), nullptr, nullptr, nullptr, nullptr, 10000,
                  info);
    EXPECT_EQ(info, 0);
    EXPECT_LT(max_abs_diff(qy, y), 1e-14);
  }
}

TEST(Dqrdc, ColumnPivotingPutsTheLargestColumnFirstAndHonoursFixedColumns) {
  const int n = 4, p = 3;
  Dense x(n, p);
  for (int i = 1; i <= n; ++i) {
    x(i, 1) = 0.1 * i;
    x(i, 2) = 10.0 * (i % 2 ? 1 : -1);
    x(i, 3) = 1.0;
  }
  Dense copy = x;
  std::vector<double> qraux(p), work(p);
  std::vector<int> jpvt = {0, 0, 0};
  diviva::dqrdc(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 1);
  EXPECT_EQ(jpvt[0], 2);
  EXPECT_NEAR(std::abs(x(1, 1)), 20.0, 1e-13);  // |R(1,1)| = norm of column 2
  // |R(j,j)| non-increasing with pivoting.
  EXPECT_GE(std::abs(x(1, 1)), std::abs(x(2, 2)));
  EXPECT_GE(std::abs(x(2, 2)), std::abs(x(3, 3)));

  // Column 1 fixed as initial: it stays first.
  x = copy;
  jpvt = {1, 0, 0};
  diviva::dqrdc(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 1);
  EXPECT_EQ(jpvt[0], 1);
  // Column 2 fixed as final: it ends last.
  x = copy;
  jpvt = {0, -1, 0};
  diviva::dqrdc(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 1);
  EXPECT_EQ(jpvt[2], 2);
}

TEST(Dqrsl, ZeroDiagonalStopsTheCoefficients) {
  const int n = 3, p = 2;
  Dense x(n, p);
  x(1, 1) = 1.0;
  x(2, 1) = 1.0;
  x(1, 2) = 2.0;
  x(2, 2) = 2.0;  // column 2 = 2 * column 1: R(2,2) = 0
  std::vector<double> qraux(p), work(p), y = {1, 2, 3}, qty(n), b(p);
  std::vector<int> jpvt(p);
  diviva::dqrdc(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 0);
  EXPECT_NEAR(x(2, 2), 0.0, 1e-15);
  x(2, 2) = 0.0;
  int info = 0;
  diviva::dqrsl(x.data(), n, n, p, qraux.data(), y.data(), nullptr, qty.data(), b.data(), nullptr, nullptr, 100, info);
  EXPECT_EQ(info, 2);
}

TEST(Dqrsl, SharedStorageOfYQtyAndResidual) {
  // The classic call that overwrites y by the residual and computes b.
  const int n = 5, p = 2;
  const Dense a = random_matrix(n, p, 21u, 0.0);
  std::vector<double> y = random_vector(n, 22u), y0 = y;
  Dense x = a;
  std::vector<double> qraux(p), work(p), b(p), dum(n);
  std::vector<int> jpvt(p);
  diviva::dqrdc(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 0);
  int info = 0;
  std::vector<double> b_ref(p), rsd_ref(n), qty_ref(n);
  diviva::dqrsl(x.data(), n, n, p, qraux.data(), y0.data(), nullptr, qty_ref.data(), b_ref.data(), rsd_ref.data(),
                nullptr, 110, info);
  diviva::dqrsl(x.data(), n, n, p, qraux.data(), y.data(), dum.data(), y.data(), b.data(), y.data(), dum.data(), 110,
                info);
  EXPECT_LT(max_abs_diff(b, b_ref), 1e-15);
  EXPECT_LT(max_abs_diff(y, rsd_ref), 1e-15);
}

void check_svd_of(const Dense& a, int job) {
  const int n = a.rows, p = a.cols;
  const int ld = std::max(n, p) + 1;
  Dense x(ld, p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= n; ++i) x(i, j) = a(i, j);
  const int ncu = job / 10 == 1 ? n : std::min(n, p);
  std::vector<double> s(static_cast<std::size_t>(std::min(n + 1, p))), e(static_cast<std::size_t>(p)),
      work(static_cast<std::size_t>(n));
  Dense u(ld, ncu), v(ld, p);
  int info = -1;
  diviva::dsvdc(x.data(), ld, n, p, s.data(), e.data(), u.data(), ld, v.data(), ld, work.data(), job, info);
  ASSERT_EQ(info, 0);
  const int k = std::min(n, p);
  for (int i = 1; i <= k; ++i) {
    EXPECT_GE(s[static_cast<std::size_t>(i - 1)], 0.0);
    if (i > 1) {
      EXPECT_LE(s[static_cast<std::size_t>(i - 1)], s[static_cast<std::size_t>(i - 2)]);
    }
  }
  // X = sum_k s_k u_k v_k^T.
  Dense rec(n, p);
  for (int l = 1; l <= k; ++l)
    for (int j = 1; j <= p; ++j)
      for (int i = 1; i <= n; ++i) rec(i, j) += s[static_cast<std::size_t>(l - 1)] * u(i, l) * v(j, l);
  EXPECT_LT(max_abs_diff(rec, a), 1e-13) << n << "x" << p << " job " << job;
  // Orthonormal columns of U and V.
  for (int l = 1; l <= ncu; ++l)
    for (int m = 1; m <= ncu; ++m) {
      double d = 0.0;
      for (int i = 1; i <= n; ++i) d += u(i, l) * u(i, m);
      EXPECT_NEAR(d, l == m ? 1.0 : 0.0, 1e-13);
    }
  for (int l = 1; l <= p; ++l)
    for (int m = 1; m <= p; ++m) {
      double d = 0.0;
      for (int i = 1; i <= p; ++i) d += v(i, l) * v(i, m);
      EXPECT_NEAR(d, l == m ? 1.0 : 0.0, 1e-13);
    }
}

void check_svd(int n, int p, int job, unsigned seed) { check_svd_of(random_matrix(n, p, seed, 0.0), job); }

TEST(Dsvdc, ReproducesTheMatrix) {
  check_svd(5, 3, 21, 1u);
  check_svd(3, 5, 21, 2u);
  check_svd(4, 4, 11, 3u);
  check_svd(6, 2, 11, 4u);
  check_svd(1, 3, 11, 5u);
  check_svd(3, 1, 21, 6u);
  check_svd(7, 7, 21, 7u);
}

TEST(Dsvdc, ZeroSingularValuesInsideTheBidiagonal) {
  // Upper bidiagonal with a zero diagonal entry in the middle (split and deflation steps).
  Dense b(4, 4);
  b(1, 1) = 1.0;
  b(1, 2) = 1.0;
  b(2, 3) = 1.0;
  b(3, 3) = 2.0;
  b(3, 4) = 0.5;
  b(4, 4) = 0.0;
  check_svd_of(b, 11);
  check_svd_of(b, 21);
  // Rank-deficient random matrix.
  Dense r = random_matrix(6, 4, 9u, 0.0);
  for (int i = 1; i <= 6; ++i) r(i, 2) = 2.0 * r(i, 4) - r(i, 1);
  check_svd_of(r, 21);
  check_svd_of(linalg_test::transpose(r), 11);
  check_svd_of(Dense(3, 3), 11);
}

TEST(Dsvdc, KnownSingularValues) {
  // diag(3, -4, 0) padded: singular values 4, 3, 0.
  const int n = 3, p = 3;
  Dense x(n, p);
  x(1, 1) = 3.0;
  x(2, 2) = -4.0;
  std::vector<double> s(3), e(3), work(3);
  int info = 0;
  diviva::dsvdc(x.data(), n, n, p, s.data(), e.data(), nullptr, n, nullptr, n, work.data(), 0, info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(s[0], 4.0, 1e-15);
  EXPECT_NEAR(s[1], 3.0, 1e-15);
  EXPECT_NEAR(s[2], 0.0, 1e-15);
}

TEST(Lingl, WorkedExampleWithRowExchange) {
  double a[4] = {0.0, 1.0, 1.0, 0.0};  // ((0, 1), (1, 0))
  double b[2] = {2.0, 3.0};
  int ipvt[2] = {0, 0};
  int ifail = 5;
  diviva::lingl(2, a, ipvt, b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ipvt[0], 2);
  EXPECT_EQ(ipvt[1], 2);
  EXPECT_DOUBLE_EQ(b[0], 3.0);
  EXPECT_DOUBLE_EQ(b[1], 2.0);
  double c[2] = {5.0, 7.0};
  diviva::subst(2, a, ipvt, c);
  EXPECT_DOUBLE_EQ(c[0], 7.0);
  EXPECT_DOUBLE_EQ(c[1], 5.0);
}

TEST(Lingl, EqualMagnitudesTakeTheUpperRow) {
  double a[4] = {1.0, -1.0, 2.0, 3.0};  // ((1, 2), (-1, 3))
  double b[2] = {3.0, 2.0};             // x = (1, 1)
  int ipvt[2] = {0, 0};
  int ifail = 0;
  diviva::lingl(2, a, ipvt, b, ifail);
  EXPECT_EQ(ipvt[0], 1);
  EXPECT_NEAR(b[0], 1.0, 1e-15);
  EXPECT_NEAR(b[1], 1.0, 1e-15);
}

TEST(Lingl, ZeroColumnFails) {
  double a[9] = {1, 2, 3, 0, 0, 0, 4, 5, 7};  // column 2 zero
  double b[3] = {1, 1, 1};
  int ipvt[3];
  int ifail = 0;
  diviva::lingl(3, a, ipvt, b, ifail);
  EXPECT_EQ(ifail, 1);
}

TEST(Lingl, PivotIndicesAreWrittenAtEveryStep) {
  // No interchange is needed: subst must not see stale pivot indices.
  double a[4] = {4.0, 1.0, 1.0, 3.0};
  double b[2] = {5.0, 4.0};
  int ipvt[2] = {2, 2};  // stale contents
  int ifail = 0;
  diviva::lingl(2, a, ipvt, b, ifail);
  EXPECT_EQ(ipvt[0], 1);
  EXPECT_EQ(ipvt[1], 2);
  double c[2] = {5.0, 4.0};
  diviva::subst(2, a, ipvt, c);
  EXPECT_NEAR(c[0], 1.0, 1e-15);
  EXPECT_NEAR(c[1], 1.0, 1e-15);
}

TEST(Lingl, RandomSystemsAndRepeatedSolves) {
  for (int n : {1, 3, 7, 16}) {
    const Dense a = random_matrix(n, n, 40u + static_cast<unsigned>(n), 0.0);
    Dense f = a;
    const std::vector<double> b1 = random_vector(n, 1u), b2 = random_vector(n, 2u);
    std::vector<double> x1 = b1, x2 = b2;
    std::vector<int> ipvt(static_cast<std::size_t>(n));
    int ifail = 0;
    diviva::lingl(n, f.data(), ipvt.data(), x1.data(), ifail);
    ASSERT_EQ(ifail, 0);
    diviva::subst(n, f.data(), ipvt.data(), x2.data());
    EXPECT_LT(residual(a, x1, b1), 1e-13);
    EXPECT_LT(residual(a, x2, b2), 1e-13);
  }
}

TEST(Dgeinv, InverseAndSingularCase) {
  const int n = 6;
  const Dense a = random_matrix(n, n, 77u, 1.0);
  Dense inv = a;
  std::vector<double> work(n);
  std::vector<int> ipvt(n);
  int info = -1;
  diviva::dgeinv(n, inv.data(), work.data(), ipvt.data(), info);
  EXPECT_EQ(info, 0);
  EXPECT_LT(max_abs_diff(linalg_test::multiply(a, inv), linalg_test::identity(n)), 1e-13);

  Dense s(3, 3);
  s(1, 1) = 1.0;
  s(2, 1) = 2.0;
  s(1, 2) = 2.0;
  s(2, 2) = 4.0;
  s(3, 3) = 1.0;
  Dense lu = s;
  std::vector<int> p(3);
  diviva::dgefa(lu.data(), 3, 3, p.data(), info);
  const int info_lu = info;
  diviva::dgeinv(3, s.data(), work.data(), ipvt.data(), info);
  EXPECT_GT(info, 0);
  EXPECT_EQ(info, info_lu);
  EXPECT_EQ(s.v, lu.v);  // A holds the LU factors, not an inverse
}

TEST(Mpinv, ColumnVectorAndZeroMatrix) {
  const int ldx = 2, n = 2, p = 1;
  double x[2] = {3.0, 4.0};
  double xp[4] = {9, 9, 9, 9};
  double s[2], e[2], u[4], v[2], work[2];
  int rank = -1, info = -1;
  diviva::mpinv(ldx, n, p, 0, x, xp, s, e, u, v, work, rank, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(rank, 1);
  EXPECT_NEAR(xp[0], 0.12, 1e-15);  // XPINV(1,1)
  EXPECT_NEAR(xp[2], 0.16, 1e-15);  // XPINV(1,2)

  double z[4] = {0, 0, 0, 0};
  double zp[4] = {9, 9, 9, 9};
  double s2[3], e2[2], u2[4], v2[4], w2[2];
  diviva::mpinv(2, 2, 2, 0, z, zp, s2, e2, u2, v2, w2, rank, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(rank, 0);
  for (double q : zp) EXPECT_EQ(q, 0.0);
}

TEST(Mpinv, SatisfiesThePenroseConditions) {
  const int n = 5, p = 3, ldx = 5;
  // Rank-2 matrix: third column = first + second.
  Dense a = random_matrix(n, p, 88u, 0.0);
  for (int i = 1; i <= n; ++i) a(i, 3) = a(i, 1) + a(i, 2);
  Dense x = a;
  Dense xp(ldx, n);
  std::vector<double> s(p), e(p), work(n);
  Dense u(ldx, p), v(ldx, p);
  int rank = 0, info = 0;
  diviva::mpinv(ldx, n, p, 0, x.data(), xp.data(), s.data(), e.data(), u.data(), v.data(), work.data(), rank, info);
  ASSERT_EQ(info, 0);
  EXPECT_EQ(rank, 2);
  Dense pinv(p, n);
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= p; ++k) pinv(k, j) = xp(k, j);
  const Dense apa = linalg_test::multiply(linalg_test::multiply(a, pinv), a);
  EXPECT_LT(max_abs_diff(apa, a), 1e-13);
  const Dense pap = linalg_test::multiply(linalg_test::multiply(pinv, a), pinv);
  EXPECT_LT(max_abs_diff(pap, pinv), 1e-13);
}

// Every vector build this processor runs (AVX-512, AVX2) does the same
// operations as the AVX2 build: factors, pivots, the reported singular step
// and the solutions bit for bit, for every order 1..70 (every length of the
// partial last vector) and matrices with exact zeros, zero pivots, ties of
// the pivot search, a NaN and an infinity.
class VectorBuilds : public ::testing::Test {
 protected:
  void TearDown() override { diviva::detail::vector_build_limit() = diviva::VectorBuild::avx512; }
};

struct DenseRun {
  std::vector<double> lu, x, many;
  std::vector<int> ipvt;
  int info = -1;
};

DenseRun dense_run(diviva::VectorBuild build, const Dense& a, int lda) {
  diviva::detail::vector_build_limit() = build;
  const int n = a.rows;
  DenseRun r;
  r.lu.assign(static_cast<std::size_t>(lda) * n, 0.25);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) r.lu[static_cast<std::size_t>(i - 1 + (j - 1) * lda)] = a(i, j);
  r.ipvt.assign(static_cast<std::size_t>(n), -3);
  diviva::dgefa(r.lu.data(), lda, n, r.ipvt.data(), r.info);
  r.x = random_vector(n, 17u * static_cast<unsigned>(n));
  for (int i = 0; i < n; i += 4) r.x[static_cast<std::size_t>(i)] = 0.0;  // skipped updates
  diviva::dgesl(r.lu.data(), lda, n, r.ipvt.data(), r.x.data(), 0);
  const int nrhs = 5;
  r.many = random_vector(n * nrhs, 19u * static_cast<unsigned>(n));
  diviva::dgesl_many(r.lu.data(), lda, n, r.ipvt.data(), r.many.data(), n, nrhs);
  return r;
}

TEST_F(VectorBuilds, DgefaDgeslGiveTheBitsOfTheAvx2Build) {
  using diviva::VectorBuild;
  const std::vector<VectorBuild> builds = linalg_test::vector_builds_from_avx2();
  if (builds.size() < 2) GTEST_SKIP() << "one vector build runs on this processor";
  for (int n = 1; n <= 70; ++n) {
    for (const linalg_test::Structure s : linalg_test::kStructures) {
      const Dense a = linalg_test::structured_matrix(n, s, 900u + static_cast<unsigned>(n));
      const int lda = n + n % 3;
      const DenseRun ref = dense_run(VectorBuild::avx2, a, lda);
      for (const VectorBuild b : builds) {
        if (b == VectorBuild::avx2) continue;
        const DenseRun r = dense_run(b, a, lda);
        const std::string what =
            "n=" + std::to_string(n) + " " + linalg_test::structure_name(s) + " build " + std::to_string(static_cast<int>(b));
        EXPECT_EQ(r.info, ref.info) << what;
        EXPECT_EQ(r.ipvt, ref.ipvt) << what;
        EXPECT_EQ(linalg_test::bits_differ(r.lu, ref.lu), 0) << what;
        EXPECT_EQ(linalg_test::bits_differ(r.x, ref.x), 0) << what;
        EXPECT_EQ(linalg_test::bits_differ(r.many, ref.many), 0) << what;
      }
    }
  }
}

struct BandRun {
  std::vector<double> abd, x, xext;
  std::vector<int> ipvt;
  int info = -1;
};

BandRun band_run(diviva::VectorBuild build, const Dense& a, int ml, int mu) {
  diviva::detail::vector_build_limit() = build;
  const int n = a.rows;
  const int lda = 2 * ml + mu + 1;
  BandRun r;
  Dense abd = linalg_test::pack_band(a, ml, mu, lda);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= ml; ++i) abd(i, j) = 1e30;  // fill-in rows are cleared by dgbfa
  r.abd = abd.v;
  r.ipvt.assign(static_cast<std::size_t>(n), -3);
  diviva::dgbfa(r.abd.data(), lda, n, ml, mu, r.ipvt.data(), r.info);
  r.x = random_vector(n, 23u * static_cast<unsigned>(n));
  for (int i = 1; i < n; i += 5) r.x[static_cast<std::size_t>(i)] = 0.0;
  r.xext = r.x;
  diviva::dgbsl(r.abd.data(), lda, n, ml, mu, r.ipvt.data(), r.x.data(), 0);
  std::vector<int> nl(static_cast<std::size_t>(n)), nu(static_cast<std::size_t>(n));
  diviva::dgbext(r.abd.data(), lda, n, ml, mu, nl.data(), nu.data());
  diviva::dgbsl(r.abd.data(), lda, n, ml, mu, r.ipvt.data(), r.xext.data(), nl.data(), nu.data());
  return r;
}

TEST_F(VectorBuilds, DgbfaDgbslGiveTheBitsOfTheAvx2Build) {
  using diviva::VectorBuild;
  const std::vector<VectorBuild> builds = linalg_test::vector_builds_from_avx2();
  if (builds.size() < 2) GTEST_SKIP() << "one vector build runs on this processor";
  const int bands[][2] = {{0, 0}, {1, 1}, {2, 3}, {5, 2}, {0, 6}, {7, 0}, {9, 9}, {12, 17}, {29, 29}};
  for (int n = 1; n <= 70; ++n) {
    for (const auto& band : bands) {
      const int ml = std::min(band[0], n - 1), mu = std::min(band[1], n - 1);
      for (const linalg_test::Structure s : linalg_test::kStructures) {
        const Dense a = linalg_test::structured_matrix(n, s, 700u + static_cast<unsigned>(n + ml));
        const BandRun ref = band_run(VectorBuild::avx2, a, ml, mu);
        for (const VectorBuild b : builds) {
          if (b == VectorBuild::avx2) continue;
          const BandRun r = band_run(b, a, ml, mu);
          const std::string what = "n=" + std::to_string(n) + " ml=" + std::to_string(ml) + " mu=" +
                                   std::to_string(mu) + " " + linalg_test::structure_name(s);
          EXPECT_EQ(r.info, ref.info) << what;
          EXPECT_EQ(r.ipvt, ref.ipvt) << what;
          EXPECT_EQ(linalg_test::bits_differ(r.abd, ref.abd), 0) << what;
          EXPECT_EQ(linalg_test::bits_differ(r.x, ref.x), 0) << what;
          EXPECT_EQ(linalg_test::bits_differ(r.xext, ref.xext), 0) << what;
        }
      }
    }
  }
}

}  // namespace
