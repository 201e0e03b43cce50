// Local geometry of the table: cell direction vectors and the fitted local
// parametrisation on affine hand-made cells, the pseudo-inverse, the mixing
// point of streams, the vertex direction vectors on a symmetric neighbourhood,
// the vertex check on a tiny table and the Tecplot layouts (golden text).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"
#include "support/capture.h"

namespace {

namespace fio = diviva::fortio;
using qelkin::testing::read_file;

// Reads the expected text of a Tecplot file. The tests compare whole strings, so a change in one
// blank, digit or line end of the output fails them.
std::string golden(const std::string& name) { return read_file(qelkin::testing::test_dir() + "/manifold/dircel/" + name); }

// ---- Cell direction vectors and local parametrisation ---------------------------

// A 2-D cell whose corner states are affine in the lattice coordinates:
// Y(u1, u2) = y0 + u1 a + u2 b, corners in binary order.
struct AffineCell {
  // A cell has 2^NDIM corners, so n2dim must stay 4 for ndim = 2. States are stored by columns:
  // component i of corner c is y[i + n*c].
  static constexpr int n = 4, ndim = 2, n2dim = 4;
  std::array<double, n> y0{1.0, 2.0, -0.5, 3.0}, a{0.4, -0.1, 0.2, 0.05}, b{-0.3, 0.6, 0.1, 0.2};
  std::vector<double> y = std::vector<double>(n * n2dim);
  // Corner k is vertex k, counted from 1, so the cell doubles as a table of four vertices.
  std::array<int, n2dim> ivc{1, 2, 3, 4};
  std::array<int, ndim * n2dim> iunit{};
  // Two directions with two corner pairs apiece and two corners to a pair: 8 entries, filled by
  // uniset and handed to dircel.
  std::array<int, ndim * 2 * (n2dim / 2)> ipair{};
  AffineCell() {
    qelsim::uniset(ndim, n2dim, iunit.data(), ipair.data());
    for (int c = 0; c < n2dim; ++c) {
      // Bit 0 of c is u1 and bit 1 is u2. Corner c = 2 is (0, 1), whose first component is 1.0 -
      // 0.3 = 0.7; c = 3 is (1, 1) with 1.0 + 0.4 - 0.3 = 1.1.
      const int u1 = c & 1, u2 = (c >> 1) & 1;
      for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i + n * c)] = y0[i] + u1 * a[i] + u2 * b[i];
    }
  }
};

TEST(CellDirections, AllCornersGiveTheAffineDirectionsAndTheFittedRowsInvertThem) {
  AffineCell cell;
  std::array<int, 4> iret{0, 0, 0, 0};
  // One conserved row plus two free rows make nc = 3; the free rows match the two cell directions.
  const int nzev = 1, nc = 3, n = AffineCell::n;
  std::vector<double> v(static_cast<std::size_t>(n * nc), 0.0);
  // Starts at a value no count can have, so the check below shows that dircel sets it.
  int nfail = -1;
  // Directions go to columns NZEV+1.. (the free rows of the parametrisation).
  qelsim::dircel(2, 0, 0, {.ndim = 2, .n2dim = 4, .nprop = n, .prop = cell.y.data(), .iret = iret.data()}, 1,
                 cell.ivc.data(), cell.ipair.data(), n, v.data() + n * nzev, 6, nfail);
  EXPECT_EQ(nfail, 0);
  // The state is affine, so both corner pairs along a direction have the same difference: a for
  // direction 1 and b for direction 2. Column 0 of v belongs to the conserved row and is skipped.
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(v[static_cast<std::size_t>(i + n)], cell.a[i], 1e-15);
    EXPECT_NEAR(v[static_cast<std::size_t>(i + 2 * n)], cell.b[i], 1e-15);
  }
  // An nc x n matrix stored by columns: row r, component j is at r + nc*j.
  std::vector<double> pmat(static_cast<std::size_t>(nc * n));
  for (int j = 0; j < n; ++j) pmat[static_cast<std::size_t>(nc * j)] = 1.0 + j;  // conserved row
  // Replaces rows nzev.. of pmat and must leave the conserved row as it is, hence the exact
  // comparison that follows.
  qelsim::updpar(nc, nzev, n, v.data(), pmat.data(), 6);
  for (int j = 0; j < n; ++j) EXPECT_EQ(pmat[static_cast<std::size_t>(nc * j)], 1.0 + j);
  // The free coordinates of every corner relative to corner 1 are its lattice offsets.
  for (int c = 0; c < 4; ++c) {
    // The fitted rows are dual to the directions: row 1 times a is 1 and row 1 times b is 0. For c
    // = 2 the state difference is b, so r = 1 gives 0 and r = 2 gives 1, which are the bits of c.
    for (int r = 1; r <= 2; ++r) {
      double s = 0;
      for (int j = 0; j < n; ++j)
        s += pmat[static_cast<std::size_t>(r + nc * j)] *
             (cell.y[static_cast<std::size_t>(j + n * c)] - cell.y[static_cast<std::size_t>(j)]);
      EXPECT_NEAR(s, (c >> (r - 1)) & 1, 1e-12) << "corner " << c + 1 << " row " << r + 1;
    }
  }
}

// A direction is built from corner pairs whose two codes both lie within irmin..irmax. One usable
// pair is enough; a direction with none keeps its old column and raises nfail by one.
TEST(CellDirections, UnusableCornersLeaveADirectionUnchangedAndAreCounted) {
  AffineCell cell;
  const int n = AffineCell::n;
  struct Case {
    std::array<int, 4> iret;
    int irmin, irmax, nfail;
    bool dir2_set;
  };
  // In the first case direction 1 still has the pair (1,2), but direction 2 needs (1,3) or (2,4),
  // and codes 10 spoil both, so nfail = 1. In the second, all four codes lie in -1..0 and nothing
  // fails.
  const Case cases[] = {
      {{0, 0, 10, 10}, 0, 0, 1, false},  // only corners 1 and 2 solved
      {{0, -1, -1, 0}, -1, 0, 0, true},  // boundary corners count with IRMIN = -1
      {{0, 0, 10, 3}, -1, 0, 1, false},  // new and failed corners never count
  };
  for (auto c : cases) {  // a copy: the table view holds mutable codes
    // The value 7.0 marks untouched entries; it occurs in neither a nor b, so a direction left
    // alone can be told from one that was set.
    std::vector<double> v(static_cast<std::size_t>(2 * n), 7.0);
    int nfail = -1;
    qelsim::dircel(-2, c.irmin, c.irmax,
                   {.ndim = 2, .n2dim = 4, .nprop = n, .prop = cell.y.data(), .iret = c.iret.data()}, 1,
                   cell.ivc.data(), cell.ipair.data(), n, v.data(), 6, nfail);
    EXPECT_EQ(nfail, c.nfail);
    for (int i = 0; i < n; ++i) {
      // Direction 1 is exact in each case, even from a single pair, since dropping a pair does not
      // change the mean of equal differences.
      EXPECT_NEAR(v[static_cast<std::size_t>(i)], cell.a[i], 1e-15);
      EXPECT_NEAR(v[static_cast<std::size_t>(i + n)], c.dir2_set ? cell.b[i] : 7.0, 1e-15);
    }
  }
}

// With nzev equal to nc there is no free row, so nothing is to be inverted and v must not reach
// the matrix.
TEST(CellDirections, UpdateWithoutFreeRowsLeavesTheMatrix) {
  std::vector<double> pmat{1, 2, 3, 4}, v{5, 6, 7, 8};
  qelsim::updpar(2, 2, 2, v.data(), pmat.data(), 6);
  EXPECT_EQ(pmat, (std::vector<double>{1, 2, 3, 4}));
}

TEST(PseudoInverse, DimensionErrorsSquareInverseAndSingularMatrix) {
  // The fill value -5 shows whether a call wrote to its output; the failing calls must leave it
  // alone.
  std::vector<double> ap(9, -5.0);
  int info = 0;
  std::vector<double> a{1, 2, 3, 4, 5, 6};  // 2 x 3
  // Three calls that break one dimension rule apiece: fewer rows than columns gives -1, a leading
  // dimension of a below the row count gives -2, and one of ap below the column count (1 < 2)
  // gives -3.
  qelsim::mppsic(2, 3, a.data(), 2, ap.data(), 3, info);
  EXPECT_EQ(info, -1);
  qelsim::mppsic(3, 2, a.data(), 2, ap.data(), 3, info);
  EXPECT_EQ(info, -2);
  qelsim::mppsic(3, 2, a.data(), 3, ap.data(), 1, info);
  EXPECT_EQ(info, -3);
  EXPECT_EQ(ap, std::vector<double>(9, -5.0));

  std::vector<double> sq{2, 1, 1, 3};  // [[2 1] [1 3]] column-major
  qelsim::mppsic(2, 2, sq.data(), 2, ap.data(), 2, info);
  ASSERT_EQ(info, 0);
  // For a regular square matrix the pseudo-inverse is the inverse. The determinant is 2*3 - 1*1 =
  // 5, so the entries are 3/5, -1/5, -1/5 and 2/5.
  const double inv[4] = {0.6, -0.2, -0.2, 0.4};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(ap[static_cast<std::size_t>(k)], inv[k], 1e-14);

  // The second column is twice the first. The products of the columns are 14, 28 and 56, and 14*56
  // - 28*28 = 0, so no inverse exists and info turns positive.
  std::vector<double> dep{1, 2, 3, 2, 4, 6};  // dependent columns
  // The square case has overwritten the first four entries, so the marker must be set again.
  std::fill(ap.begin(), ap.end(), -5.0);
  qelsim::mppsic(3, 2, dep.data(), 3, ap.data(), 2, info);
  EXPECT_GT(info, 0);
  EXPECT_EQ(ap, std::vector<double>(9, -5.0));
}

// ---- Mixing point ---------------------------------------------------------------

class MixingPoint : public ::testing::Test {
 protected:
  static constexpr int n = 5;
  // getmp takes its streams from global blocks, so they are set before each test. Two mixture
  // fractions need three streams: the first is the origin, the other two span the plane.
  void SetUp() override {
    qelsim::bimixp.ipmix = 0;
    qelsim::bchis.mixfra = 2;
    const double s[3][n] = {{300, 1e5, 0.2, 0.0, 0.8}, {1500, 1e5, 0.0, 0.5, 0.1}, {800, 1e5, 0.1, 0.1, 0.3}};
    for (int st = 0; st < 3; ++st)
      for (int i = 0; i < n; ++i) qelsim::bchis.c(i + 1, st + 1) = s[st][i];
  }
  // Clears the globals again, since tests in the same process would otherwise inherit these
  // streams or a given mixing point.
  void TearDown() override {
    qelsim::bchis = {};
    qelsim::bimixp.ipmix = 0;
    qelsim::bmix = {};
  }
};

TEST_F(MixingPoint, HasTheMixtureFractionsOfTheStateAndLiesOnTheStreamPlane) {
  const int mixfra = 2, nc = 3;
  std::vector<double> w5(n * mixfra), w6(mixfra * n), xmp(n);
  const std::array<double, n> y1{300, 1e5, 0.2, 0.0, 0.8};
  // This call serves to fill w5 (n x mixfra, the stream differences) and w6 (their
  // pseudo-inverse). The zero parametrisation makes its mixing point of no interest here.
  qelsim::getmp(0, n, mixfra, mixfra, w5.data(), w6.data(), std::vector<double>(nc * n, 0.0).data(), nc, y1.data(),
                xmp.data());
  // Take the pseudo-inverse of the stream differences as the mixture-fraction rows
  // (rows 2..3 of a 3 x N parametrisation).
  std::vector<double> pmat(nc * n, 0.0);
  for (int k = 0; k < mixfra; ++k)
    for (int i = 0; i < n; ++i) pmat[static_cast<std::size_t>(1 + k + nc * i)] = w6[static_cast<std::size_t>(k + mixfra * i)];
  const std::array<double, n> y0{700, 1.2e5, 0.15, 0.2, 0.55};
  // The offset of 1 skips the first row of pmat, while the leading dimension stays nc = 3, so
  // getmp sees just the mixture-fraction rows.
  qelsim::getmp(0, n, mixfra, mixfra, w5.data(), w6.data(), pmat.data() + 1, nc, y0.data(), xmp.data());
  // Both states are measured from stream 1. Equal values in both rows mean that the mixing point
  // has the mixture fractions of y0, although y0 itself lies off the plane.
  for (int k = 0; k < mixfra; ++k) {
    double fy = 0, fx = 0;
    for (int i = 0; i < n; ++i) {
      const double p = pmat[static_cast<std::size_t>(1 + k + nc * i)], c1 = qelsim::bchis.c(i + 1, 1);
      fy += p * (y0[i] - c1);
      fx += p * (xmp[i] - c1);
    }
    EXPECT_NEAR(fx, fy, 1e-9 * (1 + std::abs(fy)));  // rounding of T-sized entries
  }
  // XMP - stream 1 is a combination of the stream differences: w5 w6 reproduces it.
  for (int i = 0; i < n; ++i) {
    // w5 w6 projects onto the span of the stream differences, so a vector that it returns
    // unchanged lies in that span.
    double r = 0;
    for (int k = 0; k < mixfra; ++k)
      for (int j = 0; j < n; ++j)
        r += w5[static_cast<std::size_t>(i + n * k)] * w6[static_cast<std::size_t>(k + mixfra * j)] *
             (xmp[j] - qelsim::bchis.c(j + 1, 1));
    EXPECT_NEAR(r, xmp[i] - qelsim::bchis.c(i + 1, 1), 1e-9 * (1 + std::abs(xmp[i])));
  }
  // A stream state is its own mixing point.
  std::array<double, n> s2{};
  for (int i = 0; i < n; ++i) s2[i] = qelsim::bchis.c(i + 1, 2);
  qelsim::getmp(0, n, mixfra, mixfra, w5.data(), w6.data(), pmat.data() + 1, nc, s2.data(), xmp.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(xmp[i], s2[i], 1e-9 * (1 + std::abs(s2[i])));
  // For stream 1 the offset is zero and no rounding enters from the projection, so the check is
  // much tighter than for stream 2.
  qelsim::getmp(0, n, mixfra, mixfra, w5.data(), w6.data(), pmat.data() + 1, nc, y1.data(), xmp.data());
  for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(xmp[i], y1[i]);
}

TEST_F(MixingPoint, GivenPointWinsAndNoCoordinatesGiveTheFirstStream) {
  std::vector<double> w5(n), w6(n), xmp(n), pmix(n, 1.0);
  const std::array<double, n> y0{700, 1.2e5, 0.15, 0.2, 0.55};
  // Values 10, 11, ... 14 lie far from what the streams could give, so they can come from nowhere
  // but the given point.
  for (int i = 0; i < n; ++i) qelsim::bmix.xmixp[static_cast<std::size_t>(i)] = 10.0 + i;
  qelsim::bimixp.ipmix = 1;
  qelsim::getmp(0, n, 2, 2, w5.data(), w6.data(), pmix.data(), 1, y0.data(), xmp.data());
  for (int i = 0; i < n; ++i) EXPECT_EQ(xmp[i], 10.0 + i);
  qelsim::bimixp.ipmix = 0;
  // With no mixture-fraction coordinates nothing is left to project, and stream 1 is returned bit
  // for bit, even though mixfra is still 2.
  qelsim::getmp(0, n, 0, 1, w5.data(), w6.data(), pmix.data(), 1, y0.data(), xmp.data());
  for (int i = 0; i < n; ++i) EXPECT_EQ(xmp[i], qelsim::bchis.c(i + 1, 1));
}

TEST_F(MixingPoint, FatalStopsEndWithNonZeroStatus) {
  // The threadsafe style starts the test program anew for the child, which runs this test from its
  // beginning. State changed inside the child does not reach the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<double> w5(2 * n), w6(2 * n), xmp(n), pmix(2 * n, 1.0);
  const std::array<double, n> y0{700, 1.2e5, 0.15, 0.2, 0.55};
  // Two equal stream differences cannot be inverted.
  for (int i = 1; i <= n; ++i) qelsim::bchis.c(i, 3) = qelsim::bchis.c(i, 2);
  // EXPECT_EXIT matches its pattern against the child's stderr alone, so a message printed on
  // stdout has to be redirected to be seen.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { qelsim::getmp(0, n, 2, 2, w5.data(), w6.data(), pmix.data(), 2, y0.data(), xmp.data()); }),
              ::testing::ExitedWithCode(1), "ERROR in GETMP");
  // One coordinate is now asked for without stream differences to project on and without a given
  // point (ipmix is 0), which getmp must refuse rather than fall back to stream 1.
  qelsim::bchis.mixfra = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { qelsim::getmp(0, n, 1, 1, w5.data(), w6.data(), pmix.data(), 1, y0.data(), xmp.data()); }),
              ::testing::ExitedWithCode(1), "mixing point must be given for MIXFRA=0");
}

TEST(CellDirections, DependentDirectionsAndUnknownModeStopWithNonZeroStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second column is twice the first; with nzev = 0 both rows are free, so the 2 x 2 matrix to
  // be inverted is singular.
  std::vector<double> v{1, 2, 2, 4}, pmat(4, 0.0);  // two parallel directions in N = 2
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelsim::updpar(2, 0, 2, v.data(), pmat.data(), 6); }),
              ::testing::ExitedWithCode(1), "Error during matrix inversion in evbaux, -UPDPAR-");
  AffineCell cell;
  std::array<int, 4> iret{};
  int nfail = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                qelsim::dircel(3, 0, 0,
                               {.ndim = 2, .n2dim = 4, .nprop = 4, .prop = cell.y.data(), .iret = iret.data()}, 1,
                               cell.ivc.data(), cell.ipair.data(), 4, v.data(), 6, nfail);
              }),
              ::testing::ExitedWithCode(1), "Error in DIRCEL");
}

// ---- Direction vectors of a vertex ----------------------------------------------

TEST(VertexDirections, PrincipalAxesOfASymmetricNeighbourhoodOrthogonalToTheFirst) {
  constexpr int n = 4, ndim = 3, nprop = n, nvert = 8;
  qelsim::bimixp.ipmix = 0;
  qelsim::bchis = {};
  qelsim::bchis.mixfra = 1;  // streams exist; MIXFRA = 0 takes stream 1 (the origin) as mixing point
  // The mixing point is the origin, so the first direction, from there to the vertex, is e1
  // itself. The neighbour differences are then freed of their e1 part.
  const std::array<double, n> y0{1.0, 0.0, 0.0, 0.0};
  // Vertex 1 is the reference; its neighbours differ by +-2 e2, +-0.5 e3, and 0.7 e1
  // (removed as parallel to the first direction); vertex 7 has code 10, vertex 8
  // lies three steps away.
  const double d[nvert][n] = {{0, 0, 0, 0},   {0.3, 2, 0, 0}, {-0.3, -2, 0, 0}, {0, 0, 0.5, 0},
                              {0, 0, -0.5, 0}, {0.7, 0, 0, 0}, {0, 0, 0, 9},     {0, 0, 0, 9}};
  // Vertex 7 is near enough and fails by its code alone; vertex 8 has a good code and fails by its
  // distance alone, so the two filters are tested apart.
  const int ic[nvert][ndim] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 2}, {1, 1, 1}, {3, 0, 0}};
  int iret[nvert] = {0, 0, 0, 0, 0, 0, 10, 0};
  std::vector<double> prop(nprop * nvert);
  std::vector<int> icord(ndim * nvert);
  for (int v = 0; v < nvert; ++v) {
    for (int i = 0; i < n; ++i) prop[static_cast<std::size_t>(i + nprop * v)] = y0[i] + d[v][i];
    for (int k = 0; k < ndim; ++k) icord[static_cast<std::size_t>(k + ndim * v)] = ic[v][k];
  }
  std::vector<double> xmp(n);
  int ierr = -1;
  qelsim::testing::with_listing("out.txt", [&] {
    qelsim::inivdi(1, 0, n, 2, 4, y0.data(), xmp.data(), 0.0,
                   {.ndim = ndim, .nvert = nvert, .nprop = nprop, .prop = prop.data(), .icord = icord.data(),
                    .iret = iret},
                   1, 1, 1, 6, ierr);
  });
  // This test does not run in a work folder of its own, so it removes the listing itself.
  std::remove("out.txt");
  EXPECT_EQ(ierr, 0);
  // Indices count from 1 as in the rest of the table code. The column stride is mxhpw, the fixed
  // size of the global array, not n.
  auto vdi = [](int i, int j) { return qelsim::bmix.vdi[static_cast<std::size_t>((i - 1) + qelsim::mxhpw * (j - 1))]; };
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(xmp[static_cast<std::size_t>(i - 1)], 0.0);
    EXPECT_EQ(vdi(i, 1), y0[static_cast<std::size_t>(i - 1)]);
  }
  // Lengths are the square roots of the Gram eigenvalues (0.5 and 8).
  auto dot = [&](int a, int b) {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += vdi(i, a) * vdi(i, b);
    return s;
  };
  // The eigenvalues come in rising order, so the strongest direction stands in the last column and
  // the weaker one in column 2.
  EXPECT_NEAR(dot(3, 3), 8.0, 1e-12);
  EXPECT_NEAR(dot(2, 2), 0.5, 1e-12);
  // An eigenvector is fixed only up to its sign, hence the absolute value.
  EXPECT_NEAR(std::abs(vdi(2, 3)), std::sqrt(8.0), 1e-12);  // largest along e2
  EXPECT_NEAR(std::abs(vdi(3, 2)), std::sqrt(0.5), 1e-12);  // next along e3
  for (int a = 1; a <= 3; ++a)
    for (int b = a + 1; b <= 3; ++b) EXPECT_NEAR(dot(a, b) / std::sqrt(dot(a, a) * dot(b, b)), 0.0, 1e-12);
  qelsim::bchis = {};
  qelsim::bmix = {};
}

// ---- Vertex check ---------------------------------------------------------------

struct TinyTable {
  // NDIM = 1: vertices at lattice points 0, 1, 2 in cells (1,2) and (2,3); the
  // property row is the lattice coordinate followed by the state (N = 2).
  static constexpr int ndim = 1, n2dim = 2, n = 2, nprop = 3, nc = 2;
  // chkver lowers both counts in place when it removes something; the vectors keep their length,
  // and entries beyond the counts have no meaning.
  int nvert = 3, ncell = 2;
  std::vector<int> icord{0, 1, 2}, iret{0, 0, 0}, iy{0, 1}, ivert{1, 2, 2, 3};
  // Vertices 2 and 3 share 0.5 as first state entry and differ only in the second, 1.0 against
  // 2.0, which pmat ignores. Their lattice coordinates 1 and 2 are therefore not separated by the
  // state.
  std::vector<double> prop{0, 0.0, 1.0, 1, 0.5, 1.0, 2, 0.5, 2.0};
  std::vector<double> pmat{1, 1, 0, 0};  // row 2 (the table coordinate) is the first state entry
  TinyTable() { qelsim::blocor.ilstat = 2; }
  // Vertices up to nvertc count as checked already: with 2 the new vertex 3 is examined, with 3
  // there is nothing left to examine.
  void check(int nvertc) {
    qelsim::chkver(nvertc, nvert, ncell, ndim, n2dim, nc, n, pmat.data(), nprop, iy.data(), icord.data(),
                   ivert.data(), iret.data(), prop.data());
  }
};

TEST(VertexCheck, RemovesAVertexThatDoesNotSeparateFromItsNeighbour) {
  TinyTable t;
  t.check(2);
  EXPECT_EQ(t.nvert, 2);
  // Cell (2,3) goes along with vertex 3, as it would otherwise point at a vertex that no longer
  // exists.
  EXPECT_EQ(t.ncell, 1);
  EXPECT_EQ((std::vector<int>(t.ivert.begin(), t.ivert.begin() + 2)), (std::vector<int>{1, 2}));
  EXPECT_EQ((std::vector<double>(t.prop.begin(), t.prop.begin() + 6)), (std::vector<double>{0, 0.0, 1.0, 1, 0.5, 1.0}));
}

TEST(VertexCheck, CheckedRangeAndExactComparison) {
  TinyTable none;
  none.check(3);
  EXPECT_EQ(none.nvert, 3);
  EXPECT_EQ(none.ncell, 2);
  TinyTable apart;
  // prop[7] is the first state entry of vertex 3. Adding 1e-300 to 0.5 is lost in rounding, so
  // nextafter supplies the smallest possible step, which is enough to keep the vertex: the
  // comparison has no tolerance.
  apart.prop[7] = 0.5 + 1e-300 > 0.5 ? 0.5 + 1e-300 : std::nextafter(0.5, 1.0);
  apart.check(2);
  EXPECT_EQ(apart.nvert, 3);
  EXPECT_EQ(apart.ncell, 2);
  TinyTable lone;  // vertex 3 in no cell keeps its place
  // Only cell (1,2) remains. Vertex 3 still shares 0.5 with vertex 2, but no cell makes them
  // neighbours, so they are not compared.
  lone.ncell = 1;
  lone.check(2);
  EXPECT_EQ(lone.nvert, 3);
}

// ---- Tecplot files --------------------------------------------------------------

class TecplotFiles : public qelkin::testing::InWorkDir {};

std::vector<std::string> names9() { return {"T", "P", "H2", "O2", "H2O", "OH", "H", "O", "N2"}; }

// Signs alternate and sizes run over many decades to exercise the number format: k = 1, i = 1
// gives about 1.524E-03, and k = 2, i = 1 about -1.882E-02.
std::vector<double> props(int nprop, int nvert) {
  std::vector<double> p(static_cast<std::size_t>(nprop * nvert));
  for (int i = 1; i <= nvert; ++i)
    for (int k = 1; k <= nprop; ++k)
      p[static_cast<std::size_t>((k - 1) + nprop * (i - 1))] =
          ((i + k) % 2 == 0 ? 1.0 : -1.0) * std::pow(1.234567, k + i) * std::pow(10.0, k - 4);
  return p;
}

TEST_F(TecplotFiles, QuadrilateralZoneOfATwoDimensionalTable) {
  const auto sym = names9();
  const auto prop = props(9, 6);
  // Six vertices on a 3 x 2 lattice form two cells that share vertices 2 and 5. Corners are in
  // binary order, so the first cell reads 1, 2, 4, 5.
  const std::vector<int> icord{0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 2, 1}, ivert{1, 2, 4, 5, 2, 3, 5, 6};
  qelsim::xtpout(85, 9, sym.data(), 6, 9, prop.data(), icord.data(), 2, 4, 2, ivert.data());
  // Unit 85 writes to fort.85; it must be closed before the file is read, or buffered text could
  // be missing.
  fio::close(85);
  EXPECT_EQ(read_file("fort.85"), golden("fort85_ndim2.txt"));
}

TEST_F(TecplotFiles, ElementRecordsOfLineBrickAndNoElementsAboveThree) {
  const std::vector<std::string> sym{"T"};
  const std::vector<double> prop{1.5, 2.5};
  {
    // A line has two corners but the zone type wants four, so the element is written as 1 2 2 1, a
    // quadrilateral folded onto the line.
    const std::vector<int> icord{0, 1}, ivert{1, 2};
    qelsim::xtpout(86, 1, sym.data(), 2, 1, prop.data(), icord.data(), 1, 2, 1, ivert.data());
    fio::close(86);
    EXPECT_EQ(read_file("fort.86"),
              "VARIABLES =\n\"Tabco  1\",\"T       \"\n"
              "ZONE N=    2, E=    1, ET= QUADRILATERAL, F=FEPOINT\n"
              " 0.00000E+00  1.50000E+00\n 1.00000E+00  2.50000E+00\n"
              "       1       2       2       1\n");
  }
  {
    // All vertices may sit at the origin, because only the zone header and the element record are
    // examined.
    std::vector<int> icord(3 * 8), ivert{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> p8(8, 0.0);
    qelsim::xtpout(87, 1, sym.data(), 8, 1, p8.data(), icord.data(), 3, 8, 1, ivert.data());
    fio::close(87);
    const auto text = read_file("fort.87");
    EXPECT_NE(text.find("ZONE N=    8, E=    1, ET= BRICK, F=FEPOINT\n"), std::string::npos);
    // Eight numbers of width 8 and a line end make 65 characters. Corners 3 and 4, and likewise 7
    // and 8, change places, since Tecplot goes round a face while binary order crosses it.
    EXPECT_EQ(text.substr(text.size() - 65), "       1       2       4       3       5       6       8       7\n");
  }
  {
    const std::vector<int> icord{0, 0, 0, 0};
    // The corner numbers do not matter: above three dimensions the points are still written, but
    // no element record and no element type.
    const std::vector<int> ivert(16, 1);
    qelsim::testing::with_listing("out.txt", [&] {
      qelsim::xtpout(88, 1, sym.data(), 1, 1, prop.data(), icord.data(), 4, 16, 1, ivert.data());
    });
    fio::close(88);
    EXPECT_EQ(read_file("fort.88"),
              "VARIABLES =\n\"Tabco  1\",\"Tabco  2\",\"Tabco  3\",\"Tabco  4\",\"T       \"\n"
              "ZONE N=     1, E=     1\n"
              " 0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  1.50000E+00\n");
    EXPECT_NE(read_file("out.txt").find(" no tecplot ouput possible -- ndim = "), std::string::npos);
  }
}

TEST_F(TecplotFiles, TrajectoryPointsHeaderOnceThenOneZonePerDataSet) {
  const auto sym = names9();
  const auto prop = props(9, 6);
  qelsim::ttpout(1, 33, 3, sym.data(), 2, 9, prop.data(), 2);
  // The first argument is 1 for the call that writes the header and 2 for the one that adds a
  // zone. The data start one record of nine properties later, so the two zones differ.
  qelsim::ttpout(2, 33, 3, sym.data(), 2, 9, prop.data() + 9, 2);
  // Both calls share the open unit, so it is closed only after the second; the golden text then
  // holds both zones under one header.
  fio::close(33);
  EXPECT_EQ(read_file("fort.33"), golden("fort33_two_sets.txt"));
}

}  // namespace
