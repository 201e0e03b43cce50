#include "diviva/pchip/pchip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace diviva;

namespace {

struct Interp {
  std::vector<double> x, f, d, wk;
  int ierr = 0;
};

Interp fit(std::vector<double> x, std::vector<double> f, std::array<int, 2> ic = {0, 0},
           std::array<double, 2> vc = {0, 0}, double sw = 0.0) {
  Interp r{std::move(x), std::move(f), {}, {}};
  const int n = static_cast<int>(r.x.size());
  r.d.assign(n, 0.0);
  r.wk.assign(2 * (n - 1), 0.0);
  dpchic(ic.data(), vc.data(), sw, n, r.x.data(), r.f.data(), r.d.data(), 1, r.wk.data(),
         static_cast<int>(r.wk.size()), r.ierr);
  return r;
}

std::vector<double> eval(const Interp& p, const std::vector<double>& xe, int* ierr) {
  std::vector<double> fe(xe.size());
  bool skip = false;
  dpchfe(static_cast<int>(p.x.size()), p.x.data(), p.f.data(), p.d.data(), 1, skip, static_cast<int>(xe.size()),
         xe.data(), fe.data(), *ierr);
  return fe;
}

std::vector<double> grid(double a, double b, int n) {
  std::vector<double> g(n);
  for (int i = 0; i < n; ++i) g[i] = a + (b - a) * i / (n - 1);
  return g;
}

}  // namespace

TEST(Pchip, LinearDataIsReproducedExactly) {
  for (double sw : {0.0, 1.0, -1.0}) {
    auto p = fit({0, 1, 2.5, 4, 7}, {1, 3, 6, 9, 15}, {0, 0}, {0, 0}, sw);
    ASSERT_EQ(p.ierr, 0);
    for (double d : p.d) EXPECT_NEAR(d, 2.0, 1e-14);
    int ierr = 0;
    auto xe = grid(0, 7, 29);
    auto fe = eval(p, xe, &ierr);
    EXPECT_EQ(ierr, 0);
    for (size_t i = 0; i < xe.size(); ++i) EXPECT_NEAR(fe[i], 1 + 2 * xe[i], 1e-13);
  }
}

TEST(Pchip, MonotoneDataGivesMonotoneInterpolant) {
  // A steep step, where an ordinary cubic spline overshoots.
  auto p = fit({0, 1, 2, 3, 4, 5, 6}, {0, 0.01, 0.02, 5, 9.9, 10, 10.01});
  ASSERT_EQ(p.ierr, 0);
  int ierr = 0;
  auto xe = grid(0, 6, 601);
  auto fe = eval(p, xe, &ierr);
  ASSERT_EQ(ierr, 0);
  for (size_t i = 1; i < fe.size(); ++i) EXPECT_GE(fe[i], fe[i - 1] - 1e-12) << "at x=" << xe[i];
  // Interpolation: the data are met.
  for (size_t i = 0; i < p.x.size(); ++i) EXPECT_NEAR(fe[100 * i], p.f[i], 1e-12);
}

TEST(Pchip, TwoPointsGiveTheLineAndCountExtrapolation) {
  auto p = fit({1, 3}, {2, 6});
  ASSERT_EQ(p.ierr, 0);
  EXPECT_DOUBLE_EQ(p.d[0], 2.0);
  EXPECT_DOUBLE_EQ(p.d[1], 2.0);
  int ierr = 0;
  auto fe = eval(p, {0.0, 2.0, 4.0, 5.0}, &ierr);
  EXPECT_EQ(ierr, 3);  // 0, 4 and 5 lie outside [1, 3]
  EXPECT_NEAR(fe[0], 0.0, 1e-14);
  EXPECT_NEAR(fe[1], 4.0, 1e-14);
  EXPECT_NEAR(fe[3], 10.0, 1e-14);
}

TEST(Pchip, ArgumentErrors) {
  std::vector<double> x{0, 1, 1, 2}, f{0, 1, 2, 3}, d(4), wk(6), fe(2), xe{0.5, 1.5};
  int ic[2] = {0, 0};
  double vc[2] = {0, 0};
  int ierr = 0;
  dpchic(ic, vc, 0.0, 4, x.data(), f.data(), d.data(), 1, wk.data(), 6, ierr);
  EXPECT_EQ(ierr, -3);
  bool skip = false;
  dpchfe(4, x.data(), f.data(), d.data(), 1, skip, 2, xe.data(), fe.data(), ierr);
  EXPECT_EQ(ierr, -3);
  dpchim(4, x.data(), f.data(), d.data(), 1, ierr);
  EXPECT_EQ(ierr, -3);

  x = {0, 1, 2, 3};
  dpchic(ic, vc, 0.0, 1, x.data(), f.data(), d.data(), 1, wk.data(), 6, ierr);
  EXPECT_EQ(ierr, -1);
  dpchic(ic, vc, 0.0, 4, x.data(), f.data(), d.data(), 0, wk.data(), 6, ierr);
  EXPECT_EQ(ierr, -2);
  struct {
    int ic0, ic1, want;
  } cases[] = {{6, 0, -4}, {0, -6, -5}, {6, 6, -6}};
  for (auto c : cases) {
    int icc[2] = {c.ic0, c.ic1};
    dpchic(icc, vc, 0.0, 4, x.data(), f.data(), d.data(), 1, wk.data(), 6, ierr);
    EXPECT_EQ(ierr, c.want);
  }
  dpchic(ic, vc, 0.0, 4, x.data(), f.data(), d.data(), 1, wk.data(), 5, ierr);
  EXPECT_EQ(ierr, -7);
  skip = true;
  dpchfe(4, x.data(), f.data(), d.data(), 1, skip, 0, xe.data(), fe.data(), ierr);
  EXPECT_EQ(ierr, -4);

  int next[2];
  dchfev(1, 2, 0, 1, 0, 0, 0, xe.data(), fe.data(), next, ierr);
  EXPECT_EQ(ierr, -1);
  dchfev(1, 1, 0, 1, 0, 0, 2, xe.data(), fe.data(), next, ierr);
  EXPECT_EQ(ierr, -2);
  dchfiv(1, 1, 0, 1, 0, 0, 0, 1, ierr);
  EXPECT_EQ(ierr, -1);
  double s[2] = {1, 2};
  dpchdf(2, x.data(), s, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(Pchip, ExactEndDerivativesReproduceACubic) {
  auto c = [](double x) { return ((0.5 * x - 1.0) * x + 2.0) * x - 1.0; };
  auto dc = [](double x) { return (1.5 * x - 2.0) * x + 2.0; };
  auto p = fit({-1, 2}, {c(-1), c(2)}, {1, 1}, {dc(-1), dc(2)});
  ASSERT_EQ(p.ierr, 0);
  int ierr = 0;
  auto xe = grid(-1, 2, 13);
  auto fe = eval(p, xe, &ierr);
  for (size_t i = 0; i < xe.size(); ++i) EXPECT_NEAR(fe[i], c(xe[i]), 1e-13);
}

TEST(Pchip, BoundaryConditions) {
  // Data of a cubic: the 4-point formula is exact, the 3-point formula exact
  // for the quadratic part only.
  auto c = [](double x) { return x * x * x - 2 * x * x + 3 * x; };
  std::vector<double> x{0, 0.5, 1.5, 2, 3}, f;
  for (double xi : x) f.push_back(c(xi));
  auto p4 = fit(x, f, {4, 4});
  ASSERT_EQ(p4.ierr, 0);
  EXPECT_NEAR(p4.d[0], 3.0, 1e-12);
  EXPECT_NEAR(p4.d[4], 3 * 9 - 4 * 3 + 3, 1e-12);

  std::vector<double> q;
  for (double xi : x) q.push_back(2 * xi * xi - xi);
  auto p3 = fit(x, q, {3, 3});
  EXPECT_NEAR(p3.d[0], -1.0, 1e-12);
  EXPECT_NEAR(p3.d[4], 11.0, 1e-12);

  // Second derivative given: D(1) = (3 S1 - D2 - VC*H1/2) / 2.
  auto p2 = fit(x, q, {2, 0}, {4.0, 0});
  const double s1 = (q[1] - q[0]) / 0.5;
  EXPECT_NEAR(p2.d[0], 0.5 * (3 * s1 - p2.d[1] - 0.5 * 4.0 * 0.5), 1e-13);

  // Conditions beyond N are ignored.
  auto pn = fit({0, 1, 2}, {0, 1, 4}, {4, 0});
  auto p0 = fit({0, 1, 2}, {0, 1, 4});
  EXPECT_EQ(pn.ierr, 0);
  EXPECT_DOUBLE_EQ(pn.d[0], p0.d[0]);
}

TEST(Pchip, NegativeConditionIsMadeMonotone) {
  struct Case {
    std::array<int, 2> ic;
    std::array<double, 2> vc;
    int ierr;
    double d1, dn;
  } cases[] = {
      {{-1, 0}, {-1.0, 0}, 1, 0.0, NAN},       // wrong sign at the start
      {{0, -1}, {0, -2.0}, 2, NAN, 0.0},       // wrong sign at the end
      {{-1, -1}, {10.0, 10.0}, 3, 3.0, 3.0},   // too steep: limited to 3*slope
      {{1, 1}, {-1.0, -1.0}, 0, -1.0, -1.0},   // positive codes keep the value
  };
  for (const auto& c : cases) {
    auto p = fit({0, 1, 2, 3}, {0, 1, 2, 3}, c.ic, c.vc);
    EXPECT_EQ(p.ierr, c.ierr);
    if (!std::isnan(c.d1)) {
      EXPECT_DOUBLE_EQ(p.d[0], c.d1);
    }
    if (!std::isnan(c.dn)) {
      EXPECT_DOUBLE_EQ(p.d[3], c.dn);
    }
  }
}

TEST(Pchip, DecreasingEvaluationPointsGiveTheSameValues) {
  auto p = fit({0, 1, 2, 4, 5}, {1, 2, 0, 3, 3.5});
  std::vector<double> up = grid(-0.5, 5.5, 25), down(up.rbegin(), up.rend());
  int e1 = 0, e2 = 0;
  auto fu = eval(p, up, &e1);
  auto fd = eval(p, down, &e2);
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(e1, 4);  // -0.5, -0.25, 5.25 and 5.5 lie outside
  for (size_t i = 0; i < up.size(); ++i) EXPECT_DOUBLE_EQ(fu[i], fd[up.size() - 1 - i]);
}

TEST(Pchip, SwitchLimitsTheExcursionAtAnExtremum) {
  std::vector<double> x{0, 1, 2, 3, 4}, f{0, 1, 1.2, 0.5, 0};
  auto pl = fit(x, f, {0, 0}, {0, 0}, 0.01);
  auto pf = fit(x, f, {0, 0}, {0, 0}, -1.0);
  ASSERT_EQ(pl.ierr, 0);
  ASSERT_EQ(pf.ierr, 0);
  int ierr = 0;
  auto xe = grid(1, 3, 401);
  auto fl = eval(pl, xe, &ierr);
  double maxl = *std::max_element(fl.begin(), fl.end());
  // The excursion beyond the peak value is bounded by switch * max |slope| * h.
  EXPECT_LE(maxl - 1.2, 0.01 * 1.0 * 1.0 + 1e-12);
  EXPECT_GE(maxl, 1.2);
}

TEST(Pchip, IntegralsOfACubic) {
  auto c = [](double x) { return x * x * x - x + 2; };
  auto dc = [](double x) { return 3 * x * x - 1; };
  auto ic = [](double x) { return 0.25 * x * x * x * x - 0.5 * x * x + 2 * x; };
  std::vector<double> x{-1, 0, 0.5, 2, 3}, f, d;
  for (double xi : x) {
    f.push_back(c(xi));
    d.push_back(dc(xi));
  }
  const int n = 5;
  struct {
    double a, b;
    int ierr;
  } cases[] = {{-1, 3, 0}, {0.2, 2.7, 0}, {2.7, 0.2, 0}, {0.1, 0.4, 0}, {-2, 0.3, 1}, {0.3, 4, 2},
               {-2, 4, 3},  {2.2, 2.9, 0}, {-0.9, -0.2, 0}, {1, 1, 0}};
  for (auto cs : cases) {
    bool skip = false;
    int ierr = 0;
    double v = dpchia(n, x.data(), f.data(), d.data(), 1, skip, cs.a, cs.b, ierr);
    EXPECT_EQ(ierr, cs.ierr) << cs.a << " " << cs.b;
    EXPECT_NEAR(v, ic(cs.b) - ic(cs.a), 1e-12) << cs.a << " " << cs.b;
  }
  bool skip = false;
  int ierr = 0;
  EXPECT_NEAR(dpchid(n, x.data(), f.data(), d.data(), 1, skip, 4, 2, ierr), ic(0) - ic(2), 1e-12);
  EXPECT_TRUE(skip);
  dpchid(n, x.data(), f.data(), d.data(), 1, skip, 0, 2, ierr);
  EXPECT_EQ(ierr, -4);
}

TEST(Pchip, DirectionChangesAreCounted) {
  std::vector<double> x{0, 1, 2, 3, 4, 5, 6}, f{0, 1, 0, 0, 1, 2, 1}, d(7);
  int ierr = 0;
  dpchim(7, x.data(), f.data(), d.data(), 1, ierr);
  EXPECT_EQ(ierr, 3);  // up-down, flat, up, down
  EXPECT_DOUBLE_EQ(d[1], 0.0);
  EXPECT_DOUBLE_EQ(d[5], 0.0);
}

TEST(Pchip, StridedStorage) {
  // F(INCFD, N) with INCFD = 2: every other value belongs to the data.
  std::vector<double> x{0, 1, 2, 3}, f{0, -9, 1, -9, 4, -9, 9, -9}, d(8, -7.0), wk(6);
  int ic[2] = {0, 0};
  double vc[2] = {0, 0};
  int ierr = 0;
  dpchic(ic, vc, 0.0, 4, x.data(), f.data(), d.data(), 2, wk.data(), 6, ierr);
  ASSERT_EQ(ierr, 0);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(d[2 * i + 1], -7.0);
  std::vector<double> contiguous{0, 1, 4, 9};
  auto p = fit(x, contiguous);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(d[2 * i], p.d[i]);
}
