// Realizable composition region: polytope vertices, hull, rotation to the
// mixture, boundary points and the start states built from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/manifold/mangen.h"
#include "qelsim/manifold/manifold.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;

// Four elements a, b, c, d and six species A, B, C, D, AB, CD.  With one
// unit of every element the realizable region is the square
// A = B = 1 - u, C = D = 1 - w, AB = u, CD = w, 0 <= u, w <= 1.
constexpr int ne = 4, ns = 6;
const std::vector<double> ev = {
    1, 0, 0, 0,  // A
    0, 1, 0, 0,  // B
    0, 0, 1, 0,  // C
    0, 0, 0, 1,  // D
    1, 1, 0, 0,  // AB
    0, 0, 1, 1,  // CD
};
// The four corners in the order the pair enumeration meets them:
// (u, w) = (1, 1), (1, 0), (0, 1), (0, 0).
const std::vector<std::vector<double>> corners = {
    {0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 0}, {1, 1, 0, 0, 0, 1}, {1, 1, 1, 1, 0, 0}};

class Region : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override { close_units(); }
  void TearDown() override { close_units(); }
  static void close_units() {
    for (int u : {8, 9})
      if (fio::is_open(u)) fio::close(u);
  }
};

TEST_F(Region, VerticesArePureCornersOfThePolytope) {
  const std::vector<double> b = {1, 1, 1, 1};
  int nv = 0;
  std::vector<double> xv(ns * 20, -7.0);
  ::qelsim::testing::with_listing("listing.txt", [&] { qs::vert(ev.data(), ne, b.data(), ne, ns, ns, nv, xv.data(), 20); });
  ASSERT_EQ(nv, 4);
  for (int v = 0; v < 4; ++v)
    for (int i = 0; i < ns; ++i) EXPECT_NEAR(xv[i + ns * v], corners[v][i], 1e-14) << v << ' ' << i;
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" diagnostic output from vert"), std::string::npos);
  EXPECT_NE(listing.find(" number of vertices="), std::string::npos);
  EXPECT_NE(listing.find(" largest separation deemed coincident="), std::string::npos);
  // Several pairs meet the same corner: those are reported on fort.9.
  fio::flush_all();
  const std::string coincident = qelkin::testing::read_file("fort.9");
  EXPECT_NE(coincident.find(" vert coincident vertex   1   4"), std::string::npos) << coincident;
}

TEST_F(Region, NegativePairSolutionsAreRejectedOnFortEight) {
  // With a = 2 and b = 1, A = 1 + B: the pair A = C = 0 would need AB = 2
  // and so B = -1, which is not realizable.
  const std::vector<double> b = {2, 1, 1, 1};
  int nv = 0;
  std::vector<double> xv(ns * 20);
  ::qelsim::testing::with_listing("listing.txt", [&] { qs::vert(ev.data(), ne, b.data(), ne, ns, ns, nv, xv.data(), 20); });
  for (int v = 0; v < nv; ++v) {
    for (int i = 0; i < ns; ++i) EXPECT_GE(xv[i + ns * v], -1e-12);
    for (int e = 0; e < ne; ++e) {
      double s = 0;
      for (int i = 0; i < ns; ++i) s += ev[e + ne * i] * xv[i + ns * v];
      EXPECT_NEAR(s, b[e], 1e-12);
    }
  }
  EXPECT_EQ(nv, 4);
  fio::flush_all();
  EXPECT_NE(qelkin::testing::read_file("fort.8").find(" vertex from  1  3 has a negative value"), std::string::npos);
}

TEST(RegionGeometry, HullSkipsCollinearPointAndStartsLowOnNearTies) {
  {
    const double x[] = {0, 1, 2, 1}, y[] = {0, 0, 0, 1};
    int nh = 0, ih[4] = {};
    qs::hull(x, y, 4, nh, ih);
    ASSERT_EQ(nh, 3);
    EXPECT_EQ(ih[0], 1);
    EXPECT_EQ(ih[1], 3);
    EXPECT_EQ(ih[2], 4);
  }
  {
    // Unit square listed from the top: the start is the lower left corner.
    const double x[] = {0, 1, 1, 1e-7}, y[] = {1, 1, 0, 0};
    int nh = 0, ih[4] = {};
    qs::hull(x, y, 4, nh, ih);
    ASSERT_EQ(nh, 4);
    EXPECT_EQ((std::vector<int>{ih[0], ih[1], ih[2], ih[3]}), (std::vector<int>{4, 3, 2, 1}));
  }
}

TEST(RegionGeometry, XangleTurnsAndCollinearDistance) {
  int lt = -1;
  qs::xangle(0, 0, 1, 0, 1, -1, 1e-10, lt);  // right of the ray
  EXPECT_EQ(lt, 1);
  qs::xangle(0, 0, 1, 0, 1, 1, 1e-10, lt);  // left of the ray
  EXPECT_EQ(lt, 0);
  qs::xangle(0, 0, 1, 0, 2, 0, 1e-10, lt);  // collinear and farther
  EXPECT_EQ(lt, 1);
  qs::xangle(0, 0, 2, 0, 1, 0, 1e-10, lt);  // collinear and nearer
  EXPECT_EQ(lt, 0);
}

TEST(RegionGeometry, MixptRotatesToTheMixture) {
  const int nsx = 2, nvm = 6;
  std::vector<double> xv = {0, 0, 1, 0, 1, 1, 0, 1, 9, 9, 9, 9};
  int ih[6] = {1, 2, 3, 4, 0, 0};
  const double pm[] = {1, 1};  // third entry
  qs::mixpt(pm, xv.data(), nsx, 4, ih, nvm);
  EXPECT_EQ((std::vector<int>{ih[0], ih[1], ih[2], ih[3]}), (std::vector<int>{3, 4, 1, 2}));
}

TEST(RegionGeometry, GcurveEquallySpacedAroundUnitSquare) {
  const std::vector<double> xv = {0, 0, 1, 0, 1, 1, 0, 1};
  const int ih[] = {1, 2, 3, 4, 1};
  std::vector<double> phig(3 * 11, -1.0);
  qs::gcurve(xv.data(), 2, 2, 5, ih, 11, phig.data(), 3);
  // Arc lengths 0, 0.4, ..., 3.6, then the start again.
  auto at = [](double s) -> std::pair<double, double> {
    if (s <= 1) return {s, 0};
    if (s <= 2) return {1, s - 1};
    if (s <= 3) return {3 - s, 1};
    return {0, 4 - s};
  };
  for (int m = 1; m <= 11; ++m) {
    const auto [px, py] = m == 11 ? std::pair{0.0, 0.0} : at(0.4 * (m - 1));
    EXPECT_NEAR(phig[3 * (m - 1)], px, 1e-6) << m;
    EXPECT_NEAR(phig[3 * (m - 1) + 1], py, 1e-6) << m;
    EXPECT_EQ(phig[3 * (m - 1) + 2], 0.0);
  }
}

TEST(RegionGeometry, OrthgsKeepsLastColumn) {
  std::vector<double> v = {1, 0, 1, 1};
  qs::orthgs(v.data(), 2, 2);
  const double r = 1 / std::sqrt(2.0);
  EXPECT_NEAR(v[0], r, 1e-15);
  EXPECT_NEAR(v[1], -r, 1e-15);
  EXPECT_NEAR(v[2], r, 1e-15);
  EXPECT_NEAR(v[3], r, 1e-15);
}

// A refusal of the region's routines reaches the listing as well as
// standard error: a run ended by one showed the abnormal-end banner alone
// in its listing (five elements, `vert: coded for ne=4, not ne=5`).
class RegionListingDeath : public qelkin::testing::InWorkDir {};

TEST_F(RegionListingDeath, ARefusalStandsInTheListingAboveTheBanner) {
  const std::vector<double> b = {1, 1, 1, 1, 1};
  std::vector<double> xv(ns * 20);
  int nv = 0;
  EXPECT_EXIT(qelsim::testing::with_listing("vert.txt",
                                            [&] { qs::vert(ev.data(), 5, b.data(), 5, ns, ns, nv, xv.data(), 20); }),
              ::testing::ExitedWithCode(1), "vert: coded for ne=4, not ne=");
  const std::string listing = qelkin::testing::read_file("vert.txt");
  const auto at = listing.find(" vert: coded for ne=4, not ne=           5\n");
  ASSERT_NE(at, std::string::npos) << listing;
  EXPECT_NE(listing.find(" ABNORMAL END ", at), std::string::npos) << listing;
}

TEST(RegionGeometryDeath, InconsistentInputsStopWithTheirMessages) {
  const std::vector<double> b = {1, 1, 1};
  std::vector<double> xv(ns * 20);
  int nv = 0;
  EXPECT_EXIT(qs::vert(ev.data(), 3, b.data(), 3, ns, ns, nv, xv.data(), 20), ::testing::ExitedWithCode(1),
              "vert: coded for ne=4, not ne=");
  std::vector<double> z = {0, 0};
  EXPECT_EXIT(qs::unitv(z.data(), 2), ::testing::ExitedWithCode(1), "unitv called with zero vector");
  const double x[] = {0, 1, 2}, y[] = {0, 0, 0};
  int nh = 0, ih[3];
  EXPECT_EXIT(qs::hull(x, y, 3, nh, ih), ::testing::ExitedWithCode(1), "hull: asmall=0. stopped");
  const int open[] = {1, 2, 3};
  std::vector<double> phig(4 * 5);
  const std::vector<double> sq = {0, 0, 1, 0, 1, 1};
  EXPECT_EXIT(qs::gcurve(sq.data(), 2, 2, 3, open, 5, phig.data(), 2), ::testing::ExitedWithCode(1),
              "gcurve: pointer does not give closed curve");
  const int closed[] = {1, 2, 1};
  EXPECT_EXIT(qs::gcurve(sq.data(), 2, 2, 3, closed, 1, phig.data(), 2), ::testing::ExitedWithCode(1),
              "gcurve: at least two boundary points needed");
}

// ---- Start states -------------------------------------------------------------------------

class StartStates : public Region {
 protected:
  static constexpr int nhpw = ns + 2, nc = ne + 4, nmm = ne + 2, nvm = 20;
  std::vector<double> cmat = std::vector<double>(nc * nhpw, 0.0);
  double& cm(int i, int j) { return cmat[(i - 1) + nc * (j - 1)]; }
  qs::Bchis saved_;
  void SetUp() override {
    Region::SetUp();
    saved_ = qs::bchis;
    cm(1, 1) = 1;
    cm(2, 2) = 1;
    for (int e = 1; e <= ne; ++e)
      for (int i = 1; i <= ns; ++i) cm(e + 2, i + 2) = ev[(e - 1) + ne * (i - 1)];
    cm(ne + 3, 2 + 5) = 1;  // progress along AB
    cm(ne + 4, 2 + 6) = 1;  // progress along CD
    qs::bchis.mixfra = 0;
    qs::bchis.ivh = 0;
    qs::bchis.ivp = 0;
    // Stream 1 is pure A..D, stream 2 (used alone) is AB + CD, the corner
    // (u, w) = (1, 1); the conserved values differ between echi and chi.
    const double e1[] = {-1e5, 2e5, 1, 1, 1, 1}, e2[] = {-3e5, 1e5, 1, 1, 1, 1};
    for (int i = 1; i <= 6; ++i) {
      qs::bchis.e(i, 1) = e1[i - 1];
      qs::bchis.e(i, 2) = e2[i - 1];
    }
    const double c1[] = {0, 0, 1, 1, 1, 1, 0, 0}, c2[] = {7, 8, 0, 0, 0, 0, 1, 1};
    for (int i = 1; i <= nhpw; ++i) {
      qs::bchis.c(i, 1) = c1[i - 1];
      qs::bchis.c(i, 2) = c2[i - 1];
    }
  }
  void TearDown() override {
    qs::bchis = saved_;
    Region::TearDown();
  }
};

TEST_F(StartStates, EvenlySpacedAlongTheSquareFromTheMixture) {
  const int nt1 = 1, nt2 = 9;
  std::vector<double> tabvar(ne + 2), evw(ne * ns), dc(nmm * nmm), xi(ne), psim(nhpw), xv(ns * nvm), x(nvm), y(nvm),
      phig(ns * nt2), psig(nhpw * nt1 * nt2), rw(100);
  std::vector<int> ih(nvm), iw(1);
  std::vector<double> rpar(1);
  std::vector<int> ipar(1);
  ::qelsim::testing::with_listing("listing.txt", [&] {
    const qs::SimmanWork w{.tabvar = tabvar.data(),
                           .ih = ih.data(),
                           .xi = xi.data(),
                           .ev = evw.data(),
                           .dc = dc.data(),
                           .xv = xv.data(),
                           .x = x.data(),
                           .y = y.data(),
                           .psim = psim.data(),
                           .phig = phig.data(),
                           .psig = psig.data(),
                           .leftrw = 100,
                           .rw = rw.data(),
                           .leftiw = 1,
                           .iw = iw.data()};
    qs::mangen(1, nt1, nt2, ns, ne, nmm, nhpw, nc, cmat.data(), nvm, w, 6, rpar.data(), ipar.data());
  });
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" constant mixture fraction used for the 2-dimensional table setup"), std::string::npos);
  // Corners and edge midpoints, counter-clockwise in (u, w) from (1, 1):
  // (1,1) (0.5,1) (0,1) (0,0.5) (0,0) (0.5,0) (1,0) (1,0.5) (1,1).
  const double uw[9][2] = {{1, 1}, {.5, 1}, {0, 1}, {0, .5}, {0, 0}, {.5, 0}, {1, 0}, {1, .5}, {1, 1}};
  for (int m = 1; m <= nt2; ++m) {
    const double* p = &psig[nhpw * (m - 1)];
    EXPECT_EQ(p[0], -3e5);
    EXPECT_EQ(p[1], 1e5);
    const double u = uw[m - 1][0], w = uw[m - 1][1];
    const double want[] = {1 - u, 1 - u, 1 - w, 1 - w, u, w};
    double pmin = 1e30;
    for (int i = 0; i < ns; ++i) {
      EXPECT_NEAR(p[2 + i], want[i], 1e-6) << "point " << m << " species " << i + 1;
      pmin = std::min(pmin, p[2 + i]);
    }
    // On the boundary: one species at least is absent.
    EXPECT_NEAR(pmin, 0.0, 1e-12);
    for (int e = 0; e < ne; ++e) {
      double s = 0;
      for (int i = 0; i < ns; ++i) s += ev[e + ne * i] * p[2 + i];
      EXPECT_NEAR(s, 1.0, 1e-12);
    }
  }
  // The projection basis: first two columns orthonormal and orthogonal to
  // the element directions.
  for (int a = 0; a < 2; ++a) {
    for (int b2 = 0; b2 < nmm; ++b2) {
      double s = 0;
      for (int i = 0; i < nmm; ++i) s += dc[i + nmm * a] * dc[i + nmm * b2];
      EXPECT_NEAR(s, a == b2 ? 1.0 : 0.0, 1e-14);
    }
  }
}

TEST_F(StartStates, WrongMixtureFractionCountStops) {
  qs::bchis.mixfra = 2;
  std::vector<double> big(1000);
  std::vector<int> ibig(100);
  const qs::SimmanWork w{.tabvar = big.data(),
                         .ih = ibig.data(),
                         .xi = big.data(),
                         .ev = big.data(),
                         .dc = big.data(),
                         .xv = big.data(),
                         .x = big.data(),
                         .y = big.data(),
                         .psim = big.data(),
                         .phig = big.data(),
                         .psig = big.data(),
                         .leftrw = 100,
                         .rw = big.data(),
                         .leftiw = 1,
                         .iw = ibig.data()};
  EXPECT_EXIT(qs::mangen(1, 1, 9, ns, ne, nmm, nhpw, nc, cmat.data(), nvm, w, 0, big.data(), ibig.data()),
              ::testing::ExitedWithCode(1), " wrong numbers for table setup");
}

}  // namespace
