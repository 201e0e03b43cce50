// Ordered real Schur decomposition: reproduction, order, block structure,
// decoupling basis, eigenvectors and the selection rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "ildm/matrix_util.h"
#include "support/capture.h"

using namespace ildmtest;

namespace {

struct Result {
  int n = 0;
  int mdim = 0;
  int ierr = 0;
  Mat a, t, vs, vl, vr;
  std::vector<double> wr, wi;
  double s = -1, sep = -1;
};

// S D S^-1 for the given eigenvalues; n is set to the order.
Mat build(const std::vector<Eig>& eig, int& n) {
  const Mat d = block_diagonal(eig, n);
  return similar(d, n);
}

Result decompose(const Mat& a, int n, int job, int mdim, double rdim, const char* dir, const char* zev,
                 int print = 0) {
  Result r;
  r.n = n;
  r.a = a;
  r.t = a;
  const auto nn = static_cast<std::size_t>(n) * n;
  r.vs.assign(nn, 0.0);
  r.vl.assign(nn, 0.0);
  r.vr.assign(nn, 0.0);
  r.wr.assign(n, 0.0);
  r.wi.assign(n, 0.0);
  std::vector<double> rwork(4 * nn + 64 * n + 16);
  std::vector<int> iwork(2 * n + nn), bwork(n);
  r.mdim = mdim;
  r.ierr = print;
  diviva::qelevc(job, n, r.t.data(), n, r.mdim, rdim, dir, zev, r.wr.data(), r.wi.data(), r.vl.data(), n,
                 r.vr.data(), n, r.vs.data(), n, r.s, r.sep, rwork.data(), static_cast<int>(rwork.size()), iwork.data(),
                 static_cast<int>(iwork.size()), bwork.data(), n, nullptr, nullptr, 6, r.ierr);
  return r;
}

// Q T Q^T = A, Q orthogonal, T quasi-triangular with standardised 2x2 blocks
// exactly where WI != 0.
void expect_schur_form(const Result& r, double tol) {
  const int n = r.n;
  EXPECT_LT(max_abs_diff(mul(mul(r.vs, r.t, n), transpose(r.vs, n), n), r.a), tol * (1 + max_abs(r.a)));
  EXPECT_LT(max_abs_diff(mul(transpose(r.vs, n), r.vs, n), eye(n)), 1e-12);
  for (int j = 0; j < n; ++j)
    for (int i = j + 2; i < n; ++i) EXPECT_EQ(at(r.t, n, i, j), 0.0) << i << "," << j;
  for (int i = 0; i + 1 < n; ++i) {
    const bool pair = r.wi[i] > 0.0;
    EXPECT_EQ(at(r.t, n, i + 1, i) != 0.0, pair) << "subdiagonal " << i;
    if (pair) {
      EXPECT_NEAR(r.wi[i], -r.wi[i + 1], 1e-12);
      EXPECT_EQ(r.wr[i], r.wr[i + 1]);
    }
  }
}

}  // namespace

TEST(Qelevc, RealEigenvaluesZeroFirstThenDescending) {
  int n = 0;
  const Mat a = build({{-1, 0}, {0, 0}, {-5, 0}}, n);
  Result r = decompose(a, n, 0, 0, -2.0, "D", "T");
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.wr[0], 0.0, 1e-12);
  EXPECT_NEAR(r.wr[1], -1.0, 1e-12);
  EXPECT_NEAR(r.wr[2], -5.0, 1e-12);
  EXPECT_EQ(r.mdim, 2);  // 0 >= -2 and -1 >= -2
  expect_schur_form(r, 1e-13);
}

TEST(Qelevc, MixedRealAndComplexPairsInRequestedOrder) {
  int n = 0;
  const Mat a = build({{-10, 0}, {-2, 3}, {0, 0}, {-0.3, 0.5}, {-1, 0}}, n);
  // Ordering letters are read case-insensitively.
  Result r = decompose(a, n, 0, 0, -1.5, "d", "t");
  ASSERT_EQ(r.ierr, 0);
  const std::vector<double> wr = {0, -0.3, -0.3, -1, -2, -2, -10};
  const std::vector<double> wi = {0, 0.5, -0.5, 0, 3, -3, 0};
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(r.wr[i], wr[i], 1e-11) << i;
    EXPECT_NEAR(r.wi[i], wi[i], 1e-11) << i;
  }
  EXPECT_EQ(r.mdim, 4);
  expect_schur_form(r, 1e-13);
}

TEST(Qelevc, AscendingAndZeroLastOrders) {
  int n = 0;
  const Mat a = build({{-1, 0}, {0, 0}, {-4, 1}, {2, 0}}, n);
  Result asc = decompose(a, n, 0, 1, 0.0, "A", "N");
  ASSERT_EQ(asc.ierr, 0);
  const std::vector<double> up = {-4, -4, -1, 0, 2};
  for (int i = 0; i < n; ++i) EXPECT_NEAR(asc.wr[i], up[i], 1e-11) << i;
  expect_schur_form(asc, 1e-13);

  Result last = decompose(a, n, 0, 1, 0.0, "D", "B");
  ASSERT_EQ(last.ierr, 0);
  const std::vector<double> down = {2, -1, -4, -4, 0};
  for (int i = 0; i < n; ++i) EXPECT_NEAR(last.wr[i], down[i], 1e-11) << i;
  expect_schur_form(last, 1e-13);

  // Zero eigenvalues first, the rest kept as they come.
  Result zf = decompose(a, n, 0, 0, 0.0, "N", "T");
  ASSERT_EQ(zf.ierr, 0);
  EXPECT_NEAR(zf.wr[0], 0.0, 1e-11);
  EXPECT_EQ(zf.mdim, 1);
  expect_schur_form(zf, 1e-13);
}

TEST(Qelevc, DecouplingBasisBlockDiagonalises) {
  int n = 0;
  const Mat a = build({{-3, 0}, {0, 0}, {-0.5, 0}, {-20, 0}, {-7, 2}}, n);
  Result r = decompose(a, n, 1, 3, 0.0, "D", "T");
  ASSERT_EQ(r.ierr, 0);
  ASSERT_EQ(r.mdim, 3);
  expect_schur_form(r, 1e-13);
  EXPECT_LT(max_abs_diff(mul(r.vl, r.vr, n), eye(n)), 1e-11);
  const Mat b = mul(mul(r.vl, a, n), r.vr, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if ((i < r.mdim) != (j < r.mdim)) {
        EXPECT_NEAR(at(b, n, i, j), 0.0, 1e-10) << i << "," << j;
      }
  // The slow columns span the invariant subspace of 0, -0.5 and -3.
  const Mat s = basis(n);
  const Mat sinv = inverse(s, n);
  const Mat coords = mul(sinv, r.vr, n);  // rows 3.. belong to the fast eigenvalues
  for (int j = 0; j < r.mdim; ++j)
    for (int i = 3; i < n; ++i) EXPECT_NEAR(at(coords, n, i, j), 0.0, 1e-10);
}

TEST(Qelevc, ComplexPairAcrossTheSplitLowersMdim) {
  int n = 0;
  const Mat a = build({{-5, 0}, {-1, 2}, {0, 0}}, n);
  Result r = decompose(a, n, 1, 2, 0.0, "D", "T");
  ASSERT_EQ(r.ierr, 0);
  EXPECT_EQ(r.mdim, 1);
  const Mat b = mul(mul(r.vl, a, n), r.vr, n);
  for (int i = 1; i < n; ++i) {
    EXPECT_NEAR(at(b, n, i, 0), 0.0, 1e-11);
    EXPECT_NEAR(at(b, n, 0, i), 0.0, 1e-11);
  }
}

TEST(Qelevc, EigenvectorsLeftAsRowsRightAsColumns) {
  int n = 0;
  const Mat a = build({{-2, 0}, {0.5, 0}, {-1, 1.5}, {-8, 0}}, n);
  Result r = decompose(a, n, -1, 0, 0.0, "D", "N");
  ASSERT_EQ(r.ierr, 0);
  expect_schur_form(r, 1e-13);
  const Mat av = mul(a, r.vr, n);
  const Mat va = mul(r.vl, a, n);
  for (int k = 0; k < n; ++k) {
    if (r.wi[k] != 0.0) {
      continue;
    }
    double nr = 0, nl = 0;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(at(av, n, i, k), r.wr[k] * at(r.vr, n, i, k), 1e-11);
      EXPECT_NEAR(at(va, n, k, i), r.wr[k] * at(r.vl, n, k, i), 1e-11);
      nr += at(r.vr, n, i, k) * at(r.vr, n, i, k);
      nl += at(r.vl, n, k, i) * at(r.vl, n, k, i);
    }
    EXPECT_NEAR(nr, 1.0, 1e-12);
    EXPECT_NEAR(nl, 1.0, 1e-12);
  }
  // The complex pair: A (x + i y) = (a + i b)(x + i y), largest component real.
  for (int k = 0; k + 1 < n; ++k) {
    if (r.wi[k] <= 0.0) continue;
    for (int i = 0; i < n; ++i) {
      const double x = at(r.vr, n, i, k), y = at(r.vr, n, i, k + 1);
      EXPECT_NEAR(at(av, n, i, k), r.wr[k] * x - r.wi[k] * y, 1e-11);
      EXPECT_NEAR(at(av, n, i, k + 1), r.wi[k] * x + r.wr[k] * y, 1e-11);
    }
  }
}

TEST(Qelevc, HugeMatrixIsScaledAndRestored) {
  int n = 0;
  Mat a = build({{-1, 0}, {0, 0}, {-3, 2}}, n);
  const double big = 1e150;
  for (double& v : a) v *= big;
  Result r = decompose(a, n, 1, 0, -2 * big, "D", "N");
  ASSERT_EQ(r.ierr, 0);
  const std::vector<double> wr = {0, -1, -3, -3}, wi = {0, 0, 2, -2};
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(r.wr[i] / big, wr[i], 1e-10) << i;
    EXPECT_NEAR(r.wi[i] / big, wi[i], 1e-10) << i;
  }
  EXPECT_EQ(r.mdim, 2);
  const Mat back = mul(mul(r.vs, r.t, n), transpose(r.vs, n), n);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(back[i] / big, a[i] / big, 1e-12);
  EXPECT_LT(max_abs_diff(mul(r.vl, r.vr, n), eye(n)), 1e-11);
}

TEST(Qelevc, PrintLevelOneListsTheEigenvalues) {
  Mat a = {2.0, 0.0, 0.0, -1.0};
  diviva::fortio::flush_all();
  testing::internal::CaptureStdout();
  Result r = decompose(a, 2, 0, 0, 0.0, "D", "N", 1);
  diviva::fortio::flush_all();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.ierr, 0);
  EXPECT_NE(out.find("Computed eigenvalues"), std::string::npos);
  EXPECT_NE(out.find("  2.0000000E+00 + i *  0.0000000E+00"), std::string::npos) << out;
  EXPECT_NE(out.find(" -1.0000000E+00 + i *  0.0000000E+00"), std::string::npos) << out;
}

TEST(Qelevc, PrintLevelTwoGivesClusterConditionNumbers) {
  int n = 0;
  const Mat a = build({{-2, 0}, {0, 0}, {-1, 1.5}, {-8, 0}}, n);
  for (int job : {0, -1}) {
    Result r = decompose(a, n, job, 2, 0.0, "D", "T", 2);
    ASSERT_EQ(r.ierr, 0);
    EXPECT_GT(r.s, 0.0) << job;
    EXPECT_LE(r.s, 1.0 + 1e-12) << job;
    EXPECT_GT(r.sep, 0.0) << job;
    expect_schur_form(r, 1e-13);
  }
}

TEST(QelevcDeath, IllegalArgumentsAndShortWorkStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Mat a = {1.0, 0.0, 0.0, 2.0};
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { decompose(a, 2, 2, 0, 0.0, "D", "T"); }),
              testing::ExitedWithCode(1), "QELEVC called with illegal argument JOB");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { decompose(a, 2, 0, 0, 0.0, "X", "T"); }),
              testing::ExitedWithCode(1), "QELEVC called with illegal arguments DIR or ZEV");
  auto short_work = [&] {
    Mat t = a, v(4), w(2), wi(2);
    std::vector<double> rwork(7);
    std::vector<int> iwork(4), bwork(2);
    int mdim = 0, ierr = 0;
    double s = 0, sep = 0;
    diviva::qelevc(0, 2, t.data(), 2, mdim, 0.0, "D", "T", w.data(), wi.data(), v.data(), 2, v.data(), 2, v.data(), 2,
                   s, sep, rwork.data(), 7, iwork.data(), 4, bwork.data(), 2, nullptr, nullptr, 6, ierr);
  };
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { short_work(); }), testing::ExitedWithCode(1),
              "REAL WORK ARRAY TOO SMALL IN QELEVC");
}

// ---- Selection rule ------------------------------------------------------------

namespace {
std::vector<int> targets(int isort, const std::vector<double>& wr, const std::vector<double>& wi, int& mdim,
                         double rdim = 0.0) {
  const int n = static_cast<int>(wr.size());
  std::vector<int> t(n, -7);
  int nos = n;
  diviva::xelect(nos, isort, mdim, rdim, wr.data(), wi.data(), n, nullptr, 1, t.data(), nullptr, nullptr);
  return t;
}
}  // namespace

TEST(Xelect, TargetsPerOrderingCode) {
  const std::vector<double> wr = {-1, 0, -5, -1};
  const std::vector<double> wi = {0, 0, 0, 0};
  struct Case {
    int isort;
    std::vector<int> expected;
    int mdim;
  };
  const std::vector<Case> cases = {
      {0, {0, 0, 0, 0}, 0},  {1, {0, 1, 0, 0}, 1},  {-1, {1, 0, 2, 3}, 3}, {2, {3, 1, 4, 2}, 3},
      {-2, {2, 4, 1, 3}, 1}, {3, {3, 1, 4, 2}, 3},  {-3, {4, 1, 2, 3}, 1}, {4, {2, 0, 3, 1}, 3},
      {-4, {3, 0, 1, 2}, 0},
  };
  for (const Case& c : cases) {
    int mdim = 0;
    EXPECT_EQ(targets(c.isort, wr, wi, mdim, -2.0), c.expected) << c.isort;
    EXPECT_EQ(mdim, c.mdim) << c.isort;
  }
}

TEST(Xelect, ThresholdFollowsLargestPositiveRealPart) {
  int mdim = 0;
  targets(2, {3, -1, -2.5, -4}, {0, 0, 0, 0}, mdim, -1.0);
  EXPECT_EQ(mdim, 3);  // threshold -3
  mdim = 5;
  targets(2, {3, -1, -2.5, -4}, {0, 0, 0, 0}, mdim, -1.0);
  EXPECT_EQ(mdim, 5);  // a given dimension is kept
}

TEST(Xelect, ModulusOfExactlyTheToleranceIsNotZero) {
  int mdim = 0;
  std::vector<int> t = targets(3, {-1e-4, -9.9e-5, -1}, {0, 0, 0}, mdim);
  EXPECT_EQ(t, (std::vector<int>{2, 1, 3}));
}
