// Condition-estimating LU and the combined congruential generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "ildm/matrix_util.h"

using namespace ildmtest;

namespace {

double norm1(const Mat& a, int n) {
  double best = 0.0;
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += std::fabs(at(a, n, i, j));
    best = std::fmax(best, s);
  }
  return best;
}

Mat hilbert(int n) {
  Mat h(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) at(h, n, i, j) = 1.0 / (i + j + 1);
  return h;
}

}  // namespace

TEST(Decomp, ConditionEstimateOnKnownMatrices) {
  struct Case {
    const char* name;
    Mat a;
    int n;
  };
  Mat skew = basis(6);
  at(skew, 6, 0, 5) = 40.0;
  const std::vector<Case> cases = {{"hilbert4", hilbert(4), 4}, {"hilbert6", hilbert(6), 6}, {"basis", skew, 6}};
  for (const Case& c : cases) {
    const int n = c.n;
    const double exact = norm1(c.a, n) * norm1(inverse(c.a, n), n);
    Mat f = c.a;
    std::vector<int> ipvt(n);
    std::vector<double> work(n);
    double cond = 0.0;
    diviva::decomp(n, n, f.data(), cond, ipvt.data(), work.data());
    EXPECT_LE(cond, exact * (1 + 1e-8)) << c.name;
    EXPECT_GE(cond, exact / 10) << c.name;
    // The LINPACK estimate of the reciprocal condition agrees in magnitude.
    Mat g = c.a;
    std::vector<int> jpvt(n);
    std::vector<double> z(n);
    double rcond = 0.0;
    diviva::dgeco(g.data(), n, n, jpvt.data(), rcond, z.data());
    EXPECT_GT(cond * rcond, 0.2) << c.name;
    EXPECT_LT(cond * rcond, 5.0) << c.name;
    // The factors solve A x = b.
    std::vector<double> x(n), b(n, 0.0);
    for (int i = 0; i < n; ++i) x[i] = 1.0 + 0.5 * i;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) b[i] += at(c.a, n, i, j) * x[j];
    diviva::popsol(n, n, f.data(), b.data(), ipvt.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-14 * cond) << c.name << " " << i;
  }
}

TEST(Decomp, IdentitySingularAndPermutationSign) {
  Mat id = eye(3);
  std::vector<int> ipvt(3);
  std::vector<double> work(3);
  double cond = 0;
  diviva::decomp(3, 3, id.data(), cond, ipvt.data(), work.data());
  EXPECT_EQ(cond, 1.0);
  EXPECT_EQ(ipvt, (std::vector<int>{1, 2, 1}));

  Mat zero = {0.0};
  diviva::decomp(1, 1, zero.data(), cond, ipvt.data(), work.data());
  EXPECT_EQ(cond, static_cast<double>(1.0e32f));
  EXPECT_EQ(ipvt[0], 1);

  Mat one = {4.0};
  diviva::decomp(1, 1, one.data(), cond, ipvt.data(), work.data());
  EXPECT_EQ(cond, 1.0);
  std::vector<double> b = {2.0};
  diviva::popsol(1, 1, one.data(), b.data(), ipvt.data());
  EXPECT_EQ(b[0], 0.5);

  Mat swap = {0.0, 1.0, 1.0, 0.0};  // one interchange
  diviva::decomp(2, 2, swap.data(), cond, ipvt.data(), work.data());
  EXPECT_EQ(ipvt[0], 2);
  EXPECT_EQ(ipvt[1], -1);
  EXPECT_EQ(cond, 1.0);

  Mat rank1 = {1.0, 2.0, 2.0, 4.0};
  diviva::decomp(2, 2, rank1.data(), cond, ipvt.data(), work.data());
  EXPECT_EQ(cond, static_cast<double>(1.0e32f));

  // Leading dimension larger than the order.
  Mat padded = {2.0, 1.0, 99.0, 1.0, 3.0, 99.0};
  diviva::decomp(3, 2, padded.data(), cond, ipvt.data(), work.data());
  std::vector<double> rhs = {3.0, 4.0};
  diviva::popsol(3, 2, padded.data(), rhs.data(), ipvt.data());
  EXPECT_NEAR(rhs[0], 1.0, 1e-15);
  EXPECT_NEAR(rhs[1], 1.0, 1e-15);
}

// ---- Uniform random numbers ------------------------------------------------------

namespace {
constexpr std::int64_t kM1 = 2147483563, kM2 = 2147483399;
}

TEST(Rnu, FirstNumberFromTheInitialState) {
  diviva::rnucmn = diviva::Rnucmn{};
  double x = 0;
  diviva::rnu(&x, 1);
  const std::int64_t s1 = 40014LL * 12345 % kM1, s2 = 40692LL * 67890 % kM2;
  EXPECT_EQ(diviva::rnucmn.s1, s1);
  EXPECT_EQ(diviva::rnucmn.s2, s2);
  EXPECT_EQ(x, static_cast<double>(s1 - s2 + 2147483562) * 4.656612e-10);
}

TEST(Rnu, SequenceMatchesExactModularArithmetic) {
  diviva::rnuput(1, kM2 - 1);
  std::int64_t s1 = 1, s2 = kM2 - 1;
  std::vector<double> x(5000);
  diviva::rnu(x.data(), static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    s1 = 40014 * s1 % kM1;
    s2 = 40692 * s2 % kM2;
    std::int64_t z = s1 - s2;
    if (z <= 0) z += kM1 - 1;
    ASSERT_EQ(x[i], static_cast<double>(z) * 4.656612e-10) << i;
  }
}

TEST(Rnu, SeedingIsReproducibleAndNumbersAreUniform) {
  diviva::rnused(0);
  int i1 = 0, i2 = 0;
  diviva::rnuget(i1, i2);
  EXPECT_EQ(i1, 12345);
  EXPECT_EQ(i2, 67890);

  diviva::rnused(1);
  diviva::rnuget(i1, i2);
  EXPECT_EQ(i1, 40692LL * 12345 % kM2);
  EXPECT_EQ(i2, 40014LL * 67890 % kM1);

  diviva::rnused(-3);
  diviva::rnuget(i1, i2);
  EXPECT_EQ(i1, 67890);
  EXPECT_EQ(i2, 12345);

  diviva::rnuput(17, 4711);
  diviva::rnuget(i1, i2);
  EXPECT_EQ(i1, 17);
  EXPECT_EQ(i2, 4711);

  const int n = 20000;
  std::vector<double> a(n), b(n);
  diviva::rnused(731);
  diviva::rnu(a.data(), n);
  diviva::rnused(731);
  diviva::rnu(b.data(), n);
  EXPECT_EQ(a, b);
  double sum = 0, sum2 = 0;
  std::vector<int> bins(10, 0);
  for (double v : a) {
    EXPECT_GT(v, 0.0);
    EXPECT_LT(v, 1.0);
    sum += v;
    sum2 += v * v;
    ++bins[static_cast<int>(v * 10)];
  }
  EXPECT_NEAR(sum / n, 0.5, 0.01);
  EXPECT_NEAR(sum2 / n - (sum / n) * (sum / n), 1.0 / 12.0, 0.005);
  for (int c : bins) EXPECT_NEAR(c, n / 10, 300);

  // N = 0 changes nothing.
  diviva::rnuget(i1, i2);
  double dummy = -1;
  diviva::rnu(&dummy, 0);
  int j1 = 0, j2 = 0;
  diviva::rnuget(j1, j2);
  EXPECT_EQ(j1, i1);
  EXPECT_EQ(j2, i2);
  EXPECT_EQ(dummy, -1);
}

// ---- RANLUX ------------------------------------------------------------------------

TEST(Ranlux, DefaultStartAndPublishedFirstNumbers) {
  // Before any start: level 3, seed 314159265.
  std::vector<double> r(5);
  diviva::ranlux(r.data(), 5);
  const std::vector<double> published = {0.53981817, 0.76155043, 0.06029940, 0.79600263, 0.30631220};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(r[i], published[i], 5e-9) << i;
  int lux = 0, seed = 0, k1 = -1, k2 = -1;
  diviva::rluxat(lux, seed, k1, k2);
  EXPECT_EQ(lux, 3);
  EXPECT_EQ(seed, 314159265);
  EXPECT_EQ(k1, 5);
  EXPECT_EQ(k2, 0);
  // An explicit start with the defaults gives the same numbers.
  diviva::rluxgo(-1, 0, 0, 0);
  std::vector<double> again(5);
  diviva::ranlux(again.data(), 5);
  EXPECT_EQ(again, r);
}

TEST(Ranlux, LevelsRestartsAndSavedStates) {
  for (int lux : {0, 1, 2, 3, 4, 48, 100}) {
    diviva::rluxgo(lux, 4711, 0, 0);
    std::vector<double> head(70), tail(30);
    diviva::ranlux(head.data(), 70);
    int l = 0, seed = 0, k1 = 0, k2 = 0;
    diviva::rluxat(l, seed, k1, k2);
    EXPECT_EQ(l, lux == 48 ? 1 : lux);
    EXPECT_EQ(seed, 4711);
    const int p = lux == 100 ? 100 : 24 + std::vector<int>{0, 24, 73, 199, 365}[l];
    EXPECT_EQ(k1, 70 + 2 * (p - 24)) << lux;  // delivered plus discarded
    int state[25];
    diviva::rluxut(state);
    diviva::ranlux(tail.data(), 30);
    for (double v : head) {
      EXPECT_GT(v, 0.0);
      EXPECT_LT(v, 1.0);
    }
    // Restart from the count, and from the saved state.
    std::vector<double> t2(30), t3(30);
    diviva::rluxgo(lux, 4711, k1, 0);
    diviva::ranlux(t2.data(), 30);
    EXPECT_EQ(t2, tail) << lux;
    diviva::rluxin(state);
    diviva::ranlux(t3.data(), 30);
    EXPECT_EQ(t3, tail) << lux;
  }
  // Levels out of range: 5..23 and above 2000 give level 4.
  int l = 0, seed = 0, k1 = 0, k2 = 0;
  diviva::rluxgo(7, 1, 0, 0);
  diviva::rluxat(l, seed, k1, k2);
  EXPECT_EQ(l, 4);
  diviva::rluxgo(5000, 1, 0, 0);
  diviva::rluxat(l, seed, k1, k2);
  EXPECT_EQ(l, 4);
}
