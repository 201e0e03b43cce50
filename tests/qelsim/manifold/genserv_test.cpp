// Services of the table generator checked by hand-made linear algebra: the
// basis of the conserved directions, the parametrisation with the mixing
// direction split off, the slow-subspace projector and iteration, the
// Schur self-test, and the grid extension by linear extrapolation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/xxxin.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
using Vec = std::vector<double>;

// Small matrices and states chosen by hand go into the engine's global blocks or straight into
// local arrays, a library routine runs on them, and its output is compared with values known
// beforehand. Tests built on Services write to global blocks that the routines read, so the
// fixture copies five of them before a test and puts them back afterwards. The slow-subspace tests
// work instead on one constant linear model, lin, which the solver reaches through the callbacks
// lrhs and ljac. The grid test needs uniset to run before addpoi, because the unit data pass from
// one to the other.
class Services : public qs::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Copies are taken after the base set-up, so TearDown brings back the state which that set-up
    // left behind.
    saved_cmat_ = qs::bicmat;
    saved_chis_ = qs::bchis;
    saved_ecva_ = qs::becva;
    saved_limit_ = qs::blimit;
    saved_mix_ = qs::bmix;
  }
  void TearDown() override {
    // The blocks are restored before the base class tears down, the reverse of the order in SetUp.
    qs::bicmat = saved_cmat_;
    qs::bchis = saved_chis_;
    qs::becva = saved_ecva_;
    qs::blimit = saved_limit_;
    qs::bmix = saved_mix_;
    EngineTest::TearDown();
  }
  qs::Bicmat saved_cmat_{};
  qs::Bchis saved_chis_{};
  qs::Becva saved_ecva_{};
  qs::Blimit saved_limit_{};
  qs::Bmix saved_mix_{};
};

TEST_F(Services, ConservedBasisIsOrthonormalAndSpansTheStoredDirections) {
  constexpr int n = 4, m = 2;
  // The columns (1, 1, 0, 0) and (0, 2, 1, 1) are neither of unit length nor orthogonal (their
  // product is 2), so a plain copy of them would fail the checks below.
  const Vec dirs = {1.0, 1.0, 0.0, 0.0, 0.0, 2.0, 1.0, 1.0};  // two columns of N
  std::copy(dirs.begin(), dirs.end(), qs::bicmat.cmati.begin());
  Vec t(n * n), ti(n * n);
  // The inverse precedes the basis in the argument list; both are n by n, so the compiler would
  // not notice a swap.
  qs::inierv(n, m, ti.data(), t.data());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double tt = 0.0, inv = 0.0;
      for (int k = 0; k < n; ++k) {
        // tt builds entry (i, j) of T^T T from columns i and j, while inv takes row i of the
        // returned inverse times column j; both products must be the identity.
        tt += t[k + i * n] * t[k + j * n];
        inv += ti[i + k * n] * t[k + j * n];
      }
      EXPECT_NEAR(tt, i == j ? 1.0 : 0.0, 1e-12);
      EXPECT_NEAR(inv, i == j ? 1.0 : 0.0, 1e-12);
    }
  // Each stored direction lies in the span of the first M columns.
  for (int c = 0; c < m; ++c) {
    Vec r(dirs.begin() + c * n, dirs.begin() + (c + 1) * n);
    for (int k = 0; k < m; ++k) {
      double p = 0.0;
      // The projection is taken from the stored direction, not from the shrinking remainder r;
      // that gives the same result because the columns were shown above to be orthonormal.
      for (int i = 0; i < n; ++i) p += t[i + k * n] * dirs[static_cast<std::size_t>(i + c * n)];
      for (int i = 0; i < n; ++i) r[i] -= p * t[i + k * n];
    }
    for (double x : r) EXPECT_NEAR(x, 0.0, 1e-12);
  }
}

TEST_F(Services, ParametrisationWithoutMixtureFractionIsTheStoredMatrix) {
  constexpr int n = 3, m = 2;
  // Stored by columns, these are the rows (1, 2, 3) and (4, 5, 6).
  const Vec p0 = {1.0, 4.0, 2.0, 5.0, 3.0, 6.0};
  std::copy(p0.begin(), p0.end(), qs::bicmat.cmat.begin());
  // With no mixture fraction the number of conserved rows must make no difference. The fill value
  // -1 does not occur in p0, so an entry left unwritten shows up.
  for (int nzev : {0, 1}) {
    Vec p(m * n, -1.0);
    qs::conpar(n, nzev, 0, m, p.data(), 6);
    EXPECT_EQ(p, p0);
  }
}

TEST_F(Services, MixingDirectionBecomesTheLastConservedCoordinate) {
  // N = 4 states, M = 4 rows, NZEV = 3 conserved rows, one mixture fraction.
  constexpr int n = 4, m = 4, nzev = 3, nmix = 1;
  const Vec p0 = {1.0, 0.0, 0.0, 0.5,  // column 1 (rows 1..4)
                  0.0, 1.0, 0.0, 0.0,  //
                  0.0, 0.0, 1.0, 2.0,  //
                  1.0, 1.0, 0.0, 1.0};
  // conpar is not handed the matrix and takes it from this block, whereas getpac below receives p0
  // as an argument; both must see the same numbers.
  std::copy(p0.begin(), p0.end(), qs::bicmat.cmat.begin());
  const Vec chi1 = {1.0, 0.0, 0.0, 0.0}, chi2 = {2.0, 1.0, 3.0, 1.0};
  for (int i = 1; i <= n; ++i) {
    qs::bchis.c(i, 1) = chi1[static_cast<std::size_t>(i - 1)];
    qs::bchis.c(i, 2) = chi2[static_cast<std::size_t>(i - 1)];
  }
  // getpac: the conserved rows applied to chi2 - chi1 = (1, 1, 3, 1).
  Vec v(nzev);
  // m is the row stride of p0 and only its first nzev = 3 rows are used, so v has three entries
  // although the matrix has four rows.
  qs::getpac(m, nzev, n, nmix, p0.data(), v.data());
  EXPECT_DOUBLE_EQ(v[0], 1.0 + 1.0);
  EXPECT_DOUBLE_EQ(v[1], 1.0 + 1.0);
  EXPECT_DOUBLE_EQ(v[2], 3.0);
  Vec p(m * n);
  qs::conpar(n, nzev, nmix, m, p.data(), 6);
  // Along the mixing direction only the last conserved coordinate moves, by
  // one per unit of mixing; the free row is unchanged.
  const Vec d = {1.0, 1.0, 3.0, 1.0};
  // The stored rows applied to d would give 2, 2 and 3. After conpar the products must be 0, 0 and
  // 1, so the rows have to be combined, not just copied.
  for (int i = 0; i < nzev; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += p[i + j * m] * d[j];
    EXPECT_NEAR(s, i == nzev - 1 ? 1.0 : 0.0, 1e-12) << i;
  }
  for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(p[3 + j * m], p0[3 + j * m]);
}

// A = V diag(0, -1, -10) V^-1.
struct Linear {
  static constexpr int n = 3;
  // Column-major, so the eigenvectors are (1, 0, 0), (0.5, 1, 0) and (0.2, 0.3, 1). The matrix is
  // upper triangular with ones on its diagonal and therefore has an inverse.
  Vec v = {1.0, 0.0, 0.0, 0.5, 1.0, 0.0, 0.2, 0.3, 1.0}, vi, a = Vec(9);
  Vec xeq = {1.0, 0.5, 0.25};
  Linear() {
    // dgeinv inverts in place, so it gets a copy and v keeps the eigenvectors for the product
    // below and for the tests.
    vi = v;
    Vec w(n);
    std::vector<int> ip(n);
    int info = 0;
    diviva::dgeinv(n, vi.data(), w.data(), ip.data(), info);
    // lam[k] belongs to column k of v and row k of vi. The tests rely on this order when they
    // treat indices 0 and 1 as slow and 2 as fast.
    const double lam[n] = {0.0, -1.0, -10.0};
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int k = 0; k < n; ++k) s += v[i + k * n] * lam[k] * vi[k + j * n];
        a[i + j * n] = s;
      }
  }
};
const Linear lin;

// Source callback f = A (y - xeq), zero at xeq. It reads the global lin, whose arrays are sized
// for n = 3, and reports success on each call.
void lrhs(int n, double, const double* y, double* f, double*, int*, int& ierr) {
  ierr = 0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += lin.a[i + j * n] * (y[j] - lin.xeq[j]);
    f[i] = s;
  }
}
// The source is linear, so its Jacobian is A at every state and the state argument is ignored.
void ljac(int n, double, const double*, double*, double* dfdy, double*, int*, int& ierr) {
  ierr = 0;
  std::copy(lin.a.begin(), lin.a.begin() + n * n, dfdy);
}

TEST(SlowSubspace, ProjectorKeepsSlowAndRemovesFastEigenvectors) {
  constexpr int n = Linear::n;
  // egvrou takes a non-const matrix, so it works on a copy and the shared lin stays as built.
  Vec a = lin.a, wr(n), wi(n), vl(n * n), vr(n * n), p(n * n), rw(4 * n * n + 100);
  std::vector<int> iw(10 * n), bw(n);
  int mdim = 2, ierr = 0;
  diviva::egvrou(n, a.data(), n, mdim, 0.0, wr.data(), wi.data(), vl.data(), vr.data(), p.data(),
                 {.rwork = rw.data(),
                  .lrwork = static_cast<int>(rw.size()),
                  .iwork = iw.data(),
                  .liwork = static_cast<int>(iw.size()),
                  .bwork = bw.data(),
                  .lbwork = n},
                 nullptr, nullptr, ierr);
  ASSERT_EQ(ierr, 0);
  // Multiplying P by eigenvector k must return the vector itself for the eigenvalues 0 and -1, and
  // zero for -10.
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += p[i + j * n] * lin.v[j + k * n];
      EXPECT_NEAR(s, k < 2 ? lin.v[i + k * n] : 0.0, 1e-10) << "eigenvector " << k;
    }
  }
}

TEST(SlowSubspace, IterationReachesTheSlowPlaneOfALinearSource) {
  constexpr int n = Linear::n;
  // The last row of V^-1 is (0, 0, 1), so this start has the fast component 1.0 - 0.25 = 0.75 and
  // lies off the slow plane.
  Vec y = {2.0, 0.0, 1.0}, rw(7 * n * n + 4 * n + 100);
  std::vector<int> iw(3 * n + 10);
  // mdim goes in as 0 and must come back as 2: the limit -5.0 passed below lies between -1 and
  // -10, with two eigenvalues above it.
  int mdim = 0, ierr = 0;
  qs::testing::with_listing("monitor.txt", [&] {
    diviva::backit(n, y.data(), {.rhs = lrhs, .jac = ljac, .ijac = 0, .t = 0.0}, mdim, -5.0, rw.data(),
                   static_cast<int>(rw.size()), iw.data(), static_cast<int>(iw.size()), 1, 6, ierr);
  });
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(mdim, 2);
  // No component along the fast left eigenvector, the conserved one kept.
  double fast = 0.0, cons = 0.0;
  for (int j = 0; j < n; ++j) {
    fast += lin.vi[2 + j * n] * (y[j] - lin.xeq[j]);
    // The conserved value is formed from y without subtracting xeq; cons0 is formed the same way,
    // so the constant offset cancels in the comparison.
    cons += lin.vi[0 + j * n] * y[j];
  }
  EXPECT_NEAR(fast, 0.0, 1e-10);
  double cons0 = 0.0;
  // backit has overwritten y, so the start is written out again here and must match the values y
  // was given above. The conserved value is 2 - 0.05 = 1.95.
  const Vec y0 = {2.0, 0.0, 1.0};
  for (int j = 0; j < n; ++j) cons0 += lin.vi[0 + j * n] * y0[j];
  EXPECT_NEAR(cons, cons0, 1e-12);
  const auto mon = qelkin::testing::read_file("monitor.txt");
  EXPECT_NE(mon.find(" Iteration monitor "), std::string::npos);
  EXPECT_NE(mon.find(" Values after iteration "), std::string::npos);
}

TEST(SlowSubspace, ShortWorkSpaceIsReported) {
  // Ten entries are far too few: the iteration test above provides 7*9 + 4*3 + 100 = 175 for the
  // same size of problem.
  Vec y = {2.0, 0.0, 1.0}, rw(10);
  std::vector<int> iw(10);
  int mdim = 0, ierr = 0;
  diviva::backit(3, y.data(), {.rhs = lrhs, .jac = ljac, .ijac = 0, .t = 0.0}, mdim, -5.0, rw.data(), 10, iw.data(), 10,
                 0, 6, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(SlowSubspace, SelfTestListsAscendingSchurFormAndEnds) {
  qelkin::testing::WorkDir wd;
  // testev ends the process with code 0, so it runs in the child of a death test. Its listing goes
  // to a file, which is echoed to stderr for the match and then read again by the parent.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "testev.txt", [&] { qs::testing::with_listing("testev.txt", [] { diviva::testev(); }); }),
              ::testing::ExitedWithCode(0), "Computed eigenvalues");
  const auto lines = qs::testing::lines_of(qelkin::testing::read_file("testev.txt"));
  // The eigenvalue list of print level 1, then 15 rows of five values.
  ASSERT_GE(lines.size(), 21u);
  EXPECT_NE(lines[0].find(" Computed eigenvalues"), std::string::npos);
  // The size check above must come first: with fewer than 15 lines this unsigned subtraction would
  // wrap around.
  const std::size_t s = lines.size() - 15;
  // Ascending real parts: -10 leads the Schur form, 0 ends it.
  EXPECT_NEAR(std::stod(lines[s].substr(0, 13)), -10.0, 1e-10);
  // Values are printed 13 characters wide, so the fifth one in a row starts at 4 * 13 = 52; row s
  // + 4 and column 5 give the last diagonal element.
  EXPECT_NEAR(std::stod(lines[s + 4].substr(52, 13)), 0.0, 1e-10);
}

TEST(GridExtension, NewVerticesAreLinearExtrapolations) {
  qelkin::testing::WorkDir wd;
  // 1-D grid of 3 vertices at lattice 0, 1, 2 (two cells), values linear in
  // the lattice coordinate: y = (1 + k, 2 - 3k).
  constexpr int ndim = 1, n2dim = 2, n = 2;
  std::vector<int> icord(5000), iret(5000), iy(5000), ivert(10000), iunit(2), ipair(2);
  Vec y(2 * 5000);
  // uniset has to run first, since addpoi is given iunit as it leaves it.
  qs::testing::with_listing("u.txt", [&] { qs::uniset(ndim, n2dim, iunit.data(), ipair.data()); });
  for (int k = 0; k < 3; ++k) {
    icord[k] = k;
    y[2 * k] = 1.0 + k;
    y[2 * k + 1] = 2.0 - 3.0 * k;
  }
  iy[0] = 0;
  iy[1] = 1;
  ivert = {1, 2, 2, 3};
  // Assigning the list cut the vector to four entries; the resize restores the room addpoi needs
  // for the cells it appends.
  ivert.resize(10000);
  int nvert = 3, ncell = 2;
  qs::testing::with_listing("addpoi.txt", [&] {
    qs::addpoi(ndim, n2dim, n, nvert, ncell, y.data(), icord.data(), iret.data(), iy.data(), ivert.data(),
               iunit.data());
  });
  ASSERT_EQ(ncell, 4);
  ASSERT_EQ(nvert, 5);
  // Vertex numbers count from 1 and the new ones follow the three given. Which end comes first is
  // left open, so the lattice position is read from icord: k = -1 must give (0, 5) and k = 3 must
  // give (4, -7).
  for (int v = 4; v <= 5; ++v) {
    const int k = icord[static_cast<std::size_t>(v - 1)];
    EXPECT_TRUE(k == -1 || k == 3) << k;
    EXPECT_EQ(iret[static_cast<std::size_t>(v - 1)], 10);
    EXPECT_NEAR(y[static_cast<std::size_t>(2 * (v - 1))], 1.0 + k, 1e-12);
    EXPECT_NEAR(y[static_cast<std::size_t>(2 * (v - 1) + 1)], 2.0 - 3.0 * k, 1e-12);
  }
}

// Scaling values of the table coordinates: 0.05 for the reaction coordinates,
// the stream ranges for the mixture fractions among them (the last ones), the
// stored scaling values for the coordinates beyond M.
struct ScalingCase {
  const char* name;
  // Of the n values the first m - mixfra are 0.05, the next mixfra come from the stream ranges and
  // the rest from the stored scaling values. For n = 5, m = 3, mixfra = 1 that makes 0.05, 0.05,
  // 0.7, 40, 50.
  int n, m, mixfra;
  Vec expected;
};
void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class Scaling : public Services, public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(Scaling, ValuesByHand) {
  const ScalingCase& c = GetParam();
  qs::bchis.mixfra = c.mixfra;
  qs::bchis.rg(1, 1) = 0.7;
  qs::bchis.rg(1, 2) = 0.9;
  qs::bchis.rg(2, 1) = -1.0;  // upper ends are not scaling values
  for (int j = 1; j <= 32; ++j) {
    // The value 10 j names its own coordinate, so a shifted index is visible; the -5 in the second
    // row must not appear in the result.
    qs::becva.at(1, j) = 10.0 * j;
    qs::becva.at(2, j) = -5.0;
  }
  // One extra entry holds a marker that shows whether getscv writes past its n values.
  Vec scal(c.n + 1, -99.0);
  qs::getscv(c.n, c.m, scal.data());
  for (int j = 0; j < c.n; ++j) EXPECT_DOUBLE_EQ(scal[j], c.expected[j]) << "coordinate " << j + 1;
  EXPECT_EQ(scal[c.n], -99.0);
}

INSTANTIATE_TEST_SUITE_P(
    Services, Scaling,
    ::testing::Values(ScalingCase{"NoMixtureFraction", 5, 3, 0, {0.05, 0.05, 0.05, 40.0, 50.0}},
                      ScalingCase{"OneMixtureFraction", 5, 3, 1, {0.05, 0.05, 0.7, 40.0, 50.0}},
                      ScalingCase{"TwoMixtureFractions", 4, 3, 2, {0.05, 0.7, 0.9, 40.0}},
                      ScalingCase{"OnlyReactionCoordinates", 2, 2, 0, {0.05, 0.05}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Services, ConstraintCountAndRowsComeFromTheDomainBlock) {
  // Three constraints on states of four components, row k = (k, 10k, 100k, 1000k).
  constexpr int n = 4, nlim = 3;
  // The count is also the row stride of alim: with nlim = 3, row 2 sits at positions 1, 4, 7 and
  // 10.
  qs::blimit.nlim = nlim;
  for (int k = 1; k <= nlim; ++k)
    for (int j = 1; j <= n; ++j) qs::blimit.alim[static_cast<std::size_t>((k - 1) + (j - 1) * nlim)] = k * std::pow(10.0, j - 1);
  int count = 0;
  qs::getnum(count);
  EXPECT_EQ(count, 3);
  for (int k = 1; k <= nlim; ++k) {
    Vec row(n + 1, -1.0);
    qs::gettar(n, k, row.data());
    EXPECT_EQ(row, (Vec{1.0 * k, 10.0 * k, 100.0 * k, 1000.0 * k, -1.0})) << "constraint " << k;
  }
  qs::blimit.nlim = 0;
  qs::getnum(count);
  EXPECT_EQ(count, 0);
}

TEST_F(Services, MixingPointAndDirectionsAreCopiedCompactly) {
  constexpr int n = 3, m = 2;
  for (int i = 0; i < n; ++i) qs::bmix.xmixp[static_cast<std::size_t>(i)] = 1.5 + i;
  // Direction k, component i holds 10 k + i (stored with room for 804 rows).
  for (int k = 1; k <= 4; ++k)
    for (int i = 1; i <= n; ++i) qs::bmix.vdi[static_cast<std::size_t>((i - 1) + (k - 1) * qs::mxhpw)] = 10.0 * k + i;
  // Four directions are stored but only m = 2 are requested. The copy must close the gap between
  // columns from mxhpw to n and leave the marker at the end of each array untouched.
  Vec a(n * m + 1, -1.0), v(n + 1, -1.0);
  qs::getvdi(n, m, a.data(), v.data());
  EXPECT_EQ(v, (Vec{1.5, 2.5, 3.5, -1.0}));
  EXPECT_EQ(a, (Vec{11.0, 12.0, 13.0, 21.0, 22.0, 23.0, -1.0}));
}

}  // namespace
