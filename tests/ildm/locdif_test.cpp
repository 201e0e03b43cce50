// Difference stencils of the relaxation grid on polynomials where they are exact.
#include <gtest/gtest.h>

#include <vector>

#include "diviva/ildm/ildm.h"
#include "support/capture.h"

namespace {

// A rectangular lattice nx x ny, vertex (ix, iy) numbered ix + nx*(iy-1),
// with the neighbour table NEIGH(2, 2, NVERT).
struct Grid {
  int nx, ny, n = 2;
  std::vector<double> y;    // N x NVERT
  std::vector<int> neigh;   // 2 x 2 x NVERT
  Grid(int nx_, int ny_) : nx(nx_), ny(ny_), y(2 * nx_ * ny_), neigh(4 * nx_ * ny_, 0) {
    for (int iy = 1; iy <= ny; ++iy)
      for (int ix = 1; ix <= nx; ++ix) {
        const int v = id(ix, iy);
        nb(1, 1, v) = ix > 1 ? id(ix - 1, iy) : 0;
        nb(2, 1, v) = ix < nx ? id(ix + 1, iy) : 0;
        nb(1, 2, v) = iy > 1 ? id(ix, iy - 1) : 0;
        nb(2, 2, v) = iy < ny ? id(ix, iy + 1) : 0;
        const double x1 = ix, x2 = iy;
        // Two quadratic components.
        y[2 * (v - 1)] = 1 + 2 * x1 - 3 * x2 + 0.5 * x1 * x1 + 1.5 * x1 * x2 - 2 * x2 * x2;
        y[2 * (v - 1) + 1] = -x1 * x1 + 4 * x1 * x2 + 0.25 * x2 * x2 - x2;
      }
  }
  int id(int ix, int iy) const { return ix + nx * (iy - 1); }
  int& nb(int side, int k, int v) { return neigh[(side - 1) + 2 * ((k - 1) + 2 * (v - 1))]; }
  int nvert() const { return nx * ny; }
};

// Exact derivatives of the two components.
double d1(int c, double x1, double x2) { return c == 0 ? 2 + x1 + 1.5 * x2 : -2 * x1 + 4 * x2; }
double d2(int c, double x1, double x2) { return c == 0 ? -3 + 1.5 * x1 - 4 * x2 : 4 * x1 + 0.5 * x2 - 1; }
const double kHess[2][2][2] = {{{1.0, 1.5}, {1.5, -4.0}}, {{-2.0, 4.0}, {4.0, 0.5}}};  // [c][k][f]

}  // namespace

TEST(Locgra, CentralAndOneSidedDifferences) {
  Grid g(3, 3);
  const int n = 2, ndim = 2;
  std::vector<double> gr(n * ndim), da(n * ndim), db(n * ndim);
  const std::vector<double> h = {1.0, 1.0};
  int ierr = 77;
  // Centre: central differences are exact for quadratics.
  const int c = g.id(2, 2);
  diviva::locgra(n, ndim, n, g.y.data(), c, gr.data(), da.data(), db.data(), &g.nb(1, 1, c), h.data(), ierr, 0);
  EXPECT_EQ(ierr, 77);
  for (int comp = 0; comp < 2; ++comp) {
    EXPECT_DOUBLE_EQ(gr[comp], d1(comp, 2, 2));
    EXPECT_DOUBLE_EQ(gr[n + comp], d2(comp, 2, 2));
    // Forward minus backward: the second derivative along the direction.
    EXPECT_DOUBLE_EQ(da[comp] - db[comp], kHess[comp][0][0]);
    EXPECT_DOUBLE_EQ(da[n + comp] - db[n + comp], kHess[comp][1][1]);
  }
  // Corner (1,1): one-sided in both directions, all three equal.
  const int v = g.id(1, 1);
  diviva::locgra(n, ndim, n, g.y.data(), v, gr.data(), da.data(), db.data(), &g.nb(1, 1, v), h.data(), ierr, 0);
  for (int i = 0; i < n * ndim; ++i) {
    EXPECT_EQ(da[i], gr[i]);
    EXPECT_EQ(db[i], gr[i]);
  }
  EXPECT_DOUBLE_EQ(gr[0], g.y[2 * (g.id(2, 1) - 1)] - g.y[2 * (v - 1)]);
  // Step length h: differences per unit length.
  const std::vector<double> h2 = {0.5, 2.0};
  diviva::locgra(n, ndim, n, g.y.data(), c, gr.data(), da.data(), db.data(), &g.nb(1, 1, c), h2.data(), ierr, 0);
  EXPECT_DOUBLE_EQ(gr[0], 2 * d1(0, 2, 2));
  EXPECT_DOUBLE_EQ(gr[n], 0.5 * d2(0, 2, 2));
}

TEST(Locgra, LineGridOfThreeVertices) {
  const std::vector<double> y = {1.0, 4.0, 9.0};  // N = 1
  const std::vector<int> neigh = {0, 2, 1, 3, 2, 0};
  const double h = 1.0;
  double g = 0, da = 0, db = 0;
  int ierr = 0;
  diviva::locgra(1, 1, 1, y.data(), 2, &g, &da, &db, &neigh[2], &h, ierr, 0);
  EXPECT_EQ(g, 4.0);
  EXPECT_EQ(da, 5.0);
  EXPECT_EQ(db, 3.0);
  diviva::locgra(1, 1, 1, y.data(), 1, &g, &da, &db, &neigh[0], &h, ierr, 0);
  EXPECT_EQ(g, 3.0);
  EXPECT_EQ(da, 3.0);
  EXPECT_EQ(db, 3.0);
}

TEST(Loches, SecondDerivativesOnARectangle) {
  Grid g(4, 3);
  const int n = 2, ndim = 2, nv = g.nvert();
  const std::vector<double> h = {1.0, 1.0};
  std::vector<double> gall(n * ndim * nv), da(n * ndim), db(n * ndim), hes(n * ndim * ndim), work(4);
  int ierr = 0;
  for (int v = 1; v <= nv; ++v)
    diviva::locgra(n, ndim, n, g.y.data(), v, &gall[n * ndim * (v - 1)], da.data(), db.data(), &g.nb(1, 1, v),
                   h.data(), ierr, 0);
  auto H = [&](int comp, int k, int f) { return hes[comp + n * ((k - 1) + ndim * (f - 1))]; };
  auto G = [&](int comp, int f, int v) { return gall[comp + n * ((f - 1) + ndim * (v - 1))]; };

  // Interior vertex: every entry exact.
  int v = g.id(2, 2);
  diviva::locgra(n, ndim, n, g.y.data(), v, &gall[n * ndim * (v - 1)], da.data(), db.data(), &g.nb(1, 1, v),
                 h.data(), ierr, 0);
  diviva::loches(n, ndim, g.y.data(), gall.data(), da.data(), db.data(), v, hes.data(), g.neigh.data(), work.data(),
                 ierr);
  for (int comp = 0; comp < 2; ++comp)
    for (int k = 1; k <= 2; ++k)
      for (int f = 1; f <= 2; ++f) EXPECT_DOUBLE_EQ(H(comp, k, f), kHess[comp][k - 1][f - 1]) << comp << k << f;

  // Lower edge: central form in row 1, one-sided differences in row 2.
  v = g.id(2, 1);
  diviva::locgra(n, ndim, n, g.y.data(), v, &gall[n * ndim * (v - 1)], da.data(), db.data(), &g.nb(1, 1, v),
                 h.data(), ierr, 0);
  diviva::loches(n, ndim, g.y.data(), gall.data(), da.data(), db.data(), v, hes.data(), g.neigh.data(), work.data(),
                 ierr);
  const int up = g.id(2, 2);
  for (int comp = 0; comp < 2; ++comp) {
    EXPECT_DOUBLE_EQ(H(comp, 1, 1), kHess[comp][0][0]);
    EXPECT_DOUBLE_EQ(H(comp, 1, 2), kHess[comp][0][1]);  // mixed derivative still exact
    EXPECT_EQ(H(comp, 2, 1), G(comp, 1, up) - G(comp, 1, v));
    EXPECT_EQ(H(comp, 2, 2), G(comp, 2, up) - G(comp, 2, v));
    EXPECT_DOUBLE_EQ(H(comp, 2, 1), kHess[comp][1][0]);
  }

  // Line grid: interior DA - DB, end vertex the one-sided difference.
  const std::vector<double> y = {0.0, 1.0, 4.0, 9.0};  // x^2
  const std::vector<int> line = {0, 2, 1, 3, 2, 4, 3, 0};
  const double one = 1.0;
  std::vector<double> gl(4), dal(1), dbl(1);
  for (int i = 1; i <= 4; ++i)
    diviva::locgra(1, 1, 1, y.data(), i, &gl[i - 1], dal.data(), dbl.data(), &line[2 * (i - 1)], &one, ierr, 0);
  double hl = 0;
  diviva::locgra(1, 1, 1, y.data(), 2, &gl[1], dal.data(), dbl.data(), &line[2], &one, ierr, 0);
  diviva::loches(1, 1, y.data(), gl.data(), dal.data(), dbl.data(), 2, &hl, line.data(), work.data(), ierr);
  EXPECT_EQ(hl, 2.0);
  diviva::loches(1, 1, y.data(), gl.data(), dal.data(), dbl.data(), 4, &hl, line.data(), work.data(), ierr);
  EXPECT_EQ(hl, gl[3] - gl[2]);
}

TEST(Locsec, SecondDifferenceSumAndEdgeReports) {
  Grid g(3, 3);
  const int n = 2;
  const std::vector<double> h = {1.0, 1.0};
  std::vector<double> s(n);
  std::vector<int> isub(2, -5);
  int iflag = -5;
  diviva::locsec(n, 2, n, g.y.data(), g.id(2, 2), s.data(), g.neigh.data(), h.data(), isub.data(), nullptr, iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_EQ(isub, (std::vector<int>{0, 0}));
  for (int c = 0; c < 2; ++c) EXPECT_DOUBLE_EQ(s[c], kHess[c][0][0] + kHess[c][1][1]);
  // Lower edge: the second difference along direction 2 comes from the neighbour above.
  diviva::locsec(n, 2, n, g.y.data(), g.id(2, 1), s.data(), g.neigh.data(), h.data(), isub.data(), nullptr, iflag);
  EXPECT_EQ(isub, (std::vector<int>{0, g.id(2, 2)}));
  EXPECT_EQ(iflag, g.id(2, 2));
  for (int c = 0; c < 2; ++c) EXPECT_DOUBLE_EQ(s[c], kHess[c][0][0] + kHess[c][1][1]);
  // A 2 x 2 grid: the neighbour is itself at an edge, nothing is added.
  Grid small(2, 2);
  diviva::locsec(n, 2, n, small.y.data(), 1, s.data(), small.neigh.data(), h.data(), isub.data(), nullptr, iflag);
  EXPECT_EQ(s, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(isub, (std::vector<int>{2, 3}));
  EXPECT_EQ(iflag, 3);
}

TEST(LocdifDeath, MissingNeighboursStopTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<double> y = {1.0};
  const std::vector<int> neigh = {0, 0};
  const double h = 1.0;
  double g = 0, da = 0, db = 0, hes = 0;
  int ierr = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { diviva::locgra(1, 1, 1, y.data(), 1, &g, &da, &db, neigh.data(), &h, ierr, 0); }),
              testing::ExitedWithCode(1), "FATAL ERROR, NO NEIGHBOURS IN DIR");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { diviva::loches(1, 1, y.data(), &g, &da, &db, 1, &hes, neigh.data(), nullptr, ierr); }),
              testing::ExitedWithCode(1), "fatal error in LOCHES");
}
