// Manifold built from reaction trajectories: the grid interpolation, the
// reduced model, detailed trajectories of a linear source with a known
// solution, and the whole stage on a four-element square region with a
// linear source whose slow eigenspace is known: start states on the region's
// boundary, trajectories that settle onto the slow eigenspace, the files
// fort.47 and fort.57 and the dialogue on standard input.

#include "qelsim/manifold/simman.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/kc_floor.h"
#include "diviva/physchem/rate_detail.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "support/capture.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
using Vec = std::vector<double>;

// Line indices of the detailed and the reduced zone of a comparison in the
// lines of fort.47 (0 when there is none), and the numbers of one record.
struct ComparisonZones {
  std::size_t det = 0, red = 0;
};
ComparisonZones comparison_zones(const std::vector<std::string>& lines) {
  ComparisonZones z;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" Det. o =") != std::string::npos) z.det = i;
    if (lines[i].find(" Red. o =") != std::string::npos) z.red = i;
  }
  return z;
}
Vec numbers_of(const std::string& line) {
  std::istringstream in(line);
  Vec v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

// ---- Grid interpolation and the reduced model ----------------------------------------

constexpr int kNprop = 80;

// A grid whose words are linear functions of the grid coordinates:
// word w at (c1, c2, c3) = w + 2 c1 - 3 c2 + 5 c3; the dual rows (after word
// 2 NHPW + 2) hold the cell number so that the copied corner can be told.
struct LinearGrid {
  int n1, n2 = 11, n3 = 11;
  Vec prop;
  explicit LinearGrid(int nt1) : n1(nt1) {
    prop.assign(static_cast<std::size_t>(kNprop) * n1 * n2 * n3, 0.0);
    for (int i3 = 1; i3 <= n3; ++i3)
      for (int i2 = 1; i2 <= n2; ++i2)
        for (int i1 = 1; i1 <= n1; ++i1) {
          double* r = &prop[kNprop * ((i1 - 1) + n1 * ((i2 - 1) + n2 * (i3 - 1)))];
          const double c1 = n1 > 1 ? (i1 - 1) / double(n1 - 1) : 0.0, c2 = (i2 - 1) / 10.0, c3 = (i3 - 1) / 10.0;
          for (int w = 1; w <= 8; ++w) r[w - 1] = value(w, c1, c2, c3);
          for (int w = 9; w <= kNprop; ++w) r[w - 1] = 1000.0 * i1 + 100.0 * i2 + i3;
        }
  }
  static double value(int w, double c1, double c2, double c3) { return w + 2 * c1 - 3 * c2 + 5 * c3; }
};

class Interpolation : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_nue_ = qs::bnue;
    saved_tnu_ = qs::btnu;
    saved_mix_ = qs::bmix;
    qs::bnue.nhpw = 3;  // words 1..8 interpolated
  }
  void TearDown() override {
    qs::bnue = saved_nue_;
    qs::btnu = saved_tnu_;
    qs::bmix = saved_mix_;
  }
  qs::Bnue saved_nue_;
  qs::Btnu saved_tnu_;
  qs::Bmix saved_mix_;
};

struct IpoCase {
  int n1;
  std::array<double, 3> c;
  double corner;  // expected lower-corner tag 1000 i1 + 100 i2 + i3
};

TEST_F(Interpolation, LinearDataAreReproducedInsideAndOutsideTheGrid) {
  const IpoCase cases[] = {
      {11, {0.33, 0.47, 0.81}, 1000 * 4 + 100 * 5 + 9},
      {11, {1.0, 1.0, 1.0}, 1000 * 10 + 100 * 10 + 10},     // upper edge: last cell, c = 1
      {11, {-0.05, 0.5, 0.0}, 1000 * 1 + 100 * 6 + 1},      // below the grid: first cell, c1 = -0.5
      {11, {0.0, 1.07, 0.999}, 1000 * 1 + 100 * 10 + 10},   // beyond the edge
      {1, {0.7, 0.25, 0.55}, 1000 * 1 + 100 * 3 + 6},       // one mixture fraction: bilinear
  };
  for (const auto& k : cases) {
    LinearGrid g(k.n1);
    std::array<double, kNprop> out{};
    qs::simipo(3, g.n1, g.n2, g.n3, k.c.data(), kNprop, g.prop.data(), out.data());
    const double c1 = k.n1 > 1 ? k.c[0] : 0.0;
    for (int w = 1; w <= 8; ++w)
      EXPECT_NEAR(out[w - 1], LinearGrid::value(w, c1, k.c[1], k.c[2]), 1e-6)
          << "n1 " << k.n1 << " c " << k.c[0] << ' ' << k.c[1] << ' ' << k.c[2] << " word " << w;
    for (int w = 9; w <= kNprop; ++w) EXPECT_EQ(out[w - 1], k.corner) << "word " << w;
  }
}

TEST_F(Interpolation, CoordinatesBeyondAnIntegerCellNumberTakeTheEdgeCell) {
  const IpoCase cases[] = {
      {11, {1e10, -1e10, 0.5}, 1000 * 10 + 100 * 1 + 6},
      {11, {-1e300, 1e300, 0.25}, 1000 * 1 + 100 * 10 + 3},
      {1, {0.5, 0.25, 1e15}, 1000 * 1 + 100 * 3 + 10},
  };
  for (const auto& k : cases) {
    LinearGrid g(k.n1);
    std::array<double, kNprop> out{};
    qs::simipo(3, g.n1, g.n2, g.n3, k.c.data(), kNprop, g.prop.data(), out.data());
    for (int w = 9; w <= kNprop; ++w) EXPECT_EQ(out[w - 1], k.corner) << k.c[0] << ' ' << k.c[1] << ' ' << k.c[2];
  }
}

TEST_F(Interpolation, ReducedPointsMapOntoTheGrid) {
  struct Case {
    std::array<double, 3> y, want;
  };
  const Case cases[] = {
      {{0.4, 0.3, 1.2}, {0.4, 0.7, 0.8}},   // beyond the end: reflected
      {{0.0, -1.0, 0.5}, {0.0, 1.0, 0.5}},  // negative whole boundary value: the same point as 0
      {{0.0, 1.25, 0.2}, {0.0, 0.25, 0.2}},
      {{0.0, -0.25, 0.2}, {0.0, 0.75, 0.2}},
      {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
  };
  for (const auto& k : cases) {
    std::array<double, 3> yh{};
    qs::reduced_to_grid(k.y.data(), yh.data());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(yh[i], k.want[i], 1e-12) << k.y[0] << ' ' << k.y[1] << ' ' << k.y[2];
  }
}

TEST_F(Interpolation, WithoutRelaxationTheReducedPointMovesAlongTheProgressOnly) {
  qs::bnue.nhpw = 3;
  LinearGrid g(1);
  // ds/dt (word 2 NHPW + 2 = 8) of the linear grid: 8 - 3 c2 + 5 c3.
  qs::btnu = {1, 11, 11, kNprop};
  qs::bmix.omega = 0.0;
  const std::array<double, 3> y = {0.0, 0.3, 0.4};
  std::array<double, 3> f{};
  int ifcn = 0;
  qs::simrig(3, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, g.prop.data(), nullptr, ifcn, nullptr);
  EXPECT_EQ(f[0], 0.0);
  EXPECT_EQ(f[1], 0.0);
  EXPECT_NEAR(f[2], 8 - 3 * 0.3 + 5 * 0.4, 1e-9);
}

// Beyond the end of the trajectories (progress 1.2, boundary position 0.3)
// the point is that of the opposite trajectory at progress 0.8 (boundary
// position 0.7): the rates of its grid coordinates there, in the reduced
// coordinates 2 - progress and -position, have the opposite sign, so that
// the end attracts the point from both sides.
TEST_F(Interpolation, BeyondTheEndTheRatesOfTheMirrorPointTurnBack) {
  qs::bnue.nhpw = 3;
  LinearGrid g(1);
  qs::btnu = {1, 11, 11, kNprop};
  for (const double omega : {0.0, 0.5}) {
    qs::bmix.omega = omega;
    for (int i = 0; i < 3; ++i) qs::bmix.xmixp[i] = 1.0 + i;
    const std::array<double, 3> beyond = {0.0, 0.3, 1.2}, mirror = {0.0, 0.7, 0.8};
    std::array<double, 3> f{}, fm{};
    int ifcn = 0;
    qs::simrig(3, 0, 0.0, beyond.data(), f.data(), nullptr, nullptr, nullptr, g.prop.data(), nullptr, ifcn, nullptr);
    qs::simrig(3, 0, 0.0, mirror.data(), fm.data(), nullptr, nullptr, nullptr, g.prop.data(), nullptr, ifcn, nullptr);
    EXPECT_NEAR(f[0], fm[0], 1e-12) << omega;
    EXPECT_NEAR(f[1], -fm[1], 1e-12) << omega;
    EXPECT_NEAR(f[2], -fm[2], 1e-12) << omega;
    if (omega == 0.0) {
      EXPECT_NEAR(f[2], -(8 - 3 * 0.7 + 5 * 0.8), 1e-9);
    }
  }
}

TEST(DifferenceQuotients, OneSidedAndWeighted) {
  // f(x) = x^2 at x = 1 with steps 0.1 (left) and 0.2 (right).
  EXPECT_NEAR(qs::dermon(0.81, 1.0, 1.44, 0.1, 0.2), 2.2, 1e-12);
  EXPECT_NEAR(qs::dfdx(1.0, 1.44, 0.2), 2.2, 1e-12);
  // The weighted quotient is exact for a parabola.
  EXPECT_NEAR(qs::dfdxpa(0.81, 1.0, 1.44, 0.1, 0.2), 2.0, 1e-12);
}

// ---- Linear source on a four-element square region -----------------------------------

// Elements a, b, c, d; species A, B, C, D, AB, CD.  With one unit of every
// element the region is A = B = 1 - u, C = D = 1 - w, AB = u, CD = w.  The
// source moves (u, w) linearly to (1/2, 1/2): slow eigenvalue -1 along
// (1, 1), fast eigenvalue -kFast along (1, -1).
constexpr int ne = 4, ns = 6, nhpw = ns + 2, nc = ne + 4;
constexpr double kFast = 50.0;

void square_source(int /*n*/, double /*t*/, const double* y, double* f, double* /*rpar*/, int* /*ipar*/, int& ierr) {
  const double du = y[6] - 0.5, dw = y[7] - 0.5;
  const double s = -(du + dw) / 2, q = -kFast * (du - dw) / 2;  // slow and fast parts
  const double gu = s + q, gw = s - q;
  f[0] = f[1] = 0.0;
  f[2] = f[3] = -gu;
  f[4] = f[5] = -gw;
  f[6] = gu;
  f[7] = gw;
  ierr = 0;
}

// The exact state (u, w) at time t from (u0, w0).
std::array<double, 2> square_exact(double u0, double w0, double t) {
  const double a = (u0 - 0.5 + w0 - 0.5) / 2 * std::exp(-t), b = (u0 - w0) / 2 * std::exp(-kFast * t);
  return {0.5 + a + b, 0.5 + a - b};
}

class SquareStage : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override {
    saved_src_ = qs::mansrc;
    saved_chis_ = qs::bchis;
    saved_mix_ = qs::bmix;
    saved_nue_ = qs::bnue;
    saved_tnu_ = qs::btnu;
    qs::mansrc.rhs = square_source;
    close_units();
    cmat.assign(nc * nhpw, 0.0);
    auto cm = [&](int i, int j) -> double& { return cmat[(i - 1) + nc * (j - 1)]; };
    cm(1, 1) = 1;
    cm(2, 2) = 1;
    const int ev[6][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}};
    for (int i = 1; i <= ns; ++i)
      for (int e = 1; e <= ne; ++e) cm(e + 2, i + 2) = ev[i - 1][e - 1];
    cm(ne + 3, 7) = 1;
    cm(ne + 4, 8) = 1;
    qs::bchis.mixfra = 0;
    qs::bchis.ivh = 0;
    qs::bchis.ivp = 0;
    // Stream 2 (used alone): the unreacted corner A = B = C = D = 1 at
    // 1000 K and 1 bar.
    const double e2[] = {1000, 1e5, 1, 1, 1, 1}, c2[] = {1000, 1e5, 1, 1, 1, 1, 0, 0};
    for (int i = 1; i <= 6; ++i) qs::bchis.e(i, 2) = e2[i - 1];
    for (int i = 1; i <= nhpw; ++i) qs::bchis.c(i, 2) = c2[i - 1];
    ipar.assign(40, 0);
    ipar[1] = nhpw;
    ipar[2] = ns;
    ipar[5] = ne;
    ipar[9] = 5;  // temperature and pressure given
    ipar[10] = nc;
    rpar.assign(10, 0.0);
    for (int i = 0; i < nhpw; ++i) names.push_back(std::string("SPEC") + char('1' + i) + "   ");
  }
  void TearDown() override {
    qs::mansrc = saved_src_;
    qs::bchis = saved_chis_;
    qs::bmix = saved_mix_;
    qs::bnue = saved_nue_;
    qs::btnu = saved_tnu_;
    close_units();
  }
  static void close_units() {
    for (int u : {8, 9, 47, 57})
      if (fio::is_open(u)) fio::close(u);
  }
  // Runs the stage with `answers` on standard input; returns normally only
  // when simman returns.
  void run(const std::string& answers) {
    qelkin::testing::write_file("answers.txt", answers);
    qelsim::testing::answers_on_stdin("answers.txt");
    int lrw = 0, liw = 0;
    qs::simman_work_sizes(nhpw, ne, ns, 0, lrw, liw);
    Vec rw(static_cast<std::size_t>(lrw)), smf(nhpw), smfp(nhpw), rv(16);
    std::vector<int> iw(static_cast<std::size_t>(liw));
    qelsim::testing::with_listing("listing.txt", [&] {
      const qs::ManifoldCall call{.nc = nc, .nhpw = nhpw, .smf = smf.data(), .smfp = smfp.data(),
                                  .nsymb = names.data(), .rpar = rpar.data(), .ipar = ipar.data()};
      qs::simman(0, call, cmat.data(), lrw, rw.data(), liw, iw.data(), 6, 15, rv.data());
    });
  }
  Vec cmat, rpar;
  std::vector<int> ipar;
  std::vector<std::string> names;
  qs::Mansrc saved_src_;
  qs::Bchis saved_chis_;
  qs::Bmix saved_mix_;
  qs::Bnue saved_nue_;
  qs::Btnu saved_tnu_;
};

Vec read_numbers(const std::string& file) {
  std::ifstream in(file);
  Vec v;
  std::string tok;
  while (in >> tok) v.push_back(std::stod(tok));
  return v;
}

TEST_F(SquareStage, DetailedTrajectoryFollowsTheExactSolutionAndIsResampledByArcLength) {
  qs::bnue.nhpw = nhpw;
  qs::bmix.omega = 0.0;
  const int nomax = 500, m = 11;
  Vec y0 = {1000, 1e5, 1, 1, 0.8, 0.8, 0, 0.2};  // (u, w) = (0, 0.2)
  Vec y(nhpw), yp(nhpw), tsto(nomax), asto(nomax), psto(nhpw * nomax), rsto(nhpw * nomax);
  Vec prop(kNprop * m), rw(200000);
  std::vector<int> iw(2000);
  int nout = 0;
  qelsim::testing::with_listing("listing.txt", [&] {
    qs::rxnpro(3, m, nhpw, 1e10, y0.data(), y.data(), yp.data(), rpar.data(), ipar.data(), 2000, iw.data(), 200000,
               rw.data(), ne + 2, nomax, nout, tsto.data(), asto.data(), psto.data(), rsto.data(), kNprop, 1, 1,
               prop.data(), 1, 6);
  });
  ASSERT_GT(nout, 2);
  // Every stored point lies on the exact trajectory.
  for (int l = 1; l <= nout; ++l) {
    const auto ex = square_exact(0.0, 0.2, tsto[l - 1]);
    EXPECT_NEAR(psto[6 + nhpw * (l - 1)], ex[0], 2e-3) << "t = " << tsto[l - 1];
    EXPECT_NEAR(psto[7 + nhpw * (l - 1)], ex[1], 2e-3) << "t = " << tsto[l - 1];
  }
  // The resampled grid starts at the start state and ends at equilibrium;
  // the time derivative at the start is zero (no derivative is stored for
  // the start point), the progress rate is positive.
  for (int i = 0; i < nhpw; ++i) EXPECT_DOUBLE_EQ(prop[i], y0[i]);
  EXPECT_NEAR(prop[kNprop * 10 + 6], 0.5, 1e-6);
  EXPECT_NEAR(prop[kNprop * 10 + 7], 0.5, 1e-6);
  for (int i = 0; i < nhpw; ++i) EXPECT_EQ(prop[nhpw + i], 0.0);
  EXPECT_EQ(prop[2 * nhpw], 0.0);
  EXPECT_GT(prop[2 * nhpw + 1], 0.0);
  // Equal steps of arc length: successive resampled states are equally far
  // apart in the species words (the path is close to straight pieces).
  double total = 0.0;
  Vec step(10);
  for (int j = 1; j < m; ++j) {
    double d = 0.0;
    for (int i = 2; i < nhpw; ++i) d += std::pow(prop[kNprop * j + i] - prop[kNprop * (j - 1) + i], 2);
    step[j - 1] = std::sqrt(d);
    total += step[j - 1];
  }
  for (double s : step) EXPECT_NEAR(s, total / 10, 0.05 * total / 10);
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" time steps used for the interpolation"), std::string::npos);
}

// The source of the square with an equilibrium constant that comes out 0
// at the state it is given, as masres meets one at a cold trial state of a
// stiff mechanism.
void square_source_kc_zero(int n, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr) {
  square_source(n, t, y, f, rpar, ipar, ierr);
  double kc = 1.0, dkcdt = 0.0;
  diviva::detail::equilibrium_constant(1.0e9, 0.0, 0, 10.0, 6, kc, dkcdt);  // exp(-1.2e7) is 0
}
int kc_floor_ends = 0;

// The trajectories' right-hand side refuses the evaluation whose
// equilibrium constant came out 0 (LIMEX retries its step shorter): no
// message, no end of the run; the same state with the square's own source
// is evaluated.
TEST_F(SquareStage, AnEquilibriumConstantOf0AtATrialStateRefusesTheEvaluationNotTheRun) {
  kc_floor_ends = 0;
  diviva::set_kc_floor_handler([] { ++kc_floor_ends; });
  const Vec y = {1000, 1e5, 1, 1, 0.8, 0.8, 0, 0.2};  // (u, w) = (0, 0.2)
  Vec f(nhpw, 0.0), want(nhpw, 0.0);
  int ifcn = 0, ierr = 0;
  const long long before = diviva::kc_trial_underflows();
  qs::mansrc.rhs = square_source_kc_zero;
  qelsim::testing::with_listing("listing.txt", [&] {
    qs::trarig(nhpw, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, rpar.data(), ipar.data(), ifcn, nullptr);
  });
  EXPECT_EQ(ifcn, diviva::limex::kRightFailed);
  EXPECT_EQ(diviva::kc_trial_underflows(), before + 1) << "the constant of 0 was not met inside a trial";
  EXPECT_EQ(kc_floor_ends, 0) << "an evaluation at a trial state ended the run";
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_EQ(listing.find("ERROR IN -REVREA-"), std::string::npos) << listing;
  qs::mansrc.rhs = square_source;
  ifcn = 0;
  qs::trarig(nhpw, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, rpar.data(), ipar.data(), ifcn, nullptr);
  EXPECT_EQ(ifcn, 0);
  square_source(nhpw, 0.0, y.data(), want.data(), rpar.data(), ipar.data(), ierr);
  for (int i = 0; i < nhpw; ++i) EXPECT_EQ(f[i], want[i]) << i;
  EXPECT_EQ(kc_floor_ends, 0);
  diviva::set_kc_floor_handler(nullptr);
}

TEST_F(SquareStage, GridStartsOnTheBoundaryAndSettlesOnTheSlowEigenspace) {
  // A negative first answer ends the stage (and the program) normally.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run(" -1\n"); }),
              ::testing::ExitedWithCode(0), "Enter omega \\(omega < 0 to end\\)");
  const Vec grid = read_numbers("fort.57");
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(kNprop * 11 * 11));
  auto node = [&](int i2, int i3) { return &grid[kNprop * ((i2 - 1) + 11 * (i3 - 1))]; };
  for (int i2 = 1; i2 <= 11; ++i2) {
    // Start on the boundary of the square, with the mixture's elements.
    const double* s = node(i2, 1);
    const double u = s[6], w = s[7];
    EXPECT_NEAR(std::min({u, w, 1 - u, 1 - w}), 0.0, 1e-9) << "boundary point " << i2;
    EXPECT_NEAR(s[2] + s[6], 1.0, 1e-9);
    EXPECT_NEAR(s[4] + s[7], 1.0, 1e-9);
    EXPECT_EQ(s[0], 1000.0);
    EXPECT_EQ(s[1], 1e5);
    // End at equilibrium.
    EXPECT_NEAR(node(i2, 11)[6], 0.5, 1e-6);
    EXPECT_NEAR(node(i2, 11)[7], 0.5, 1e-6);
    for (int i3 = 1; i3 <= 11; ++i3) {
      const double* r = node(i2, i3);
      // Once the fast mode has decayed (exactly: |u - w| < 5e-5) the grid
      // lies on the slow eigenspace u = w, within the error of the
      // interpolation between the integrator's points.
      if (r[2 * nhpw] >= 10.0 / kFast) {
        EXPECT_NEAR(r[6], r[7], 1e-2) << "node " << i2 << ' ' << i3;
      }
    }
  }
  // The two ends of the boundary curve are the same point.
  for (int i3 = 1; i3 <= 11; ++i3)
    for (int w = 0; w < nhpw; ++w) EXPECT_NEAR(node(1, i3)[w], node(11, i3)[w], 1e-12);
  // Dual rows at an interior node: the progress row measures the progress
  // derivative as 1 and the boundary row as 0 (forward differences).
  {
    const double* r = node(4, 5);
    double pp = 0, bp = 0, pb = 0, bb = 0;
    for (int k = 0; k < nhpw; ++k) {
      const double gp = (node(4, 6)[k] - r[k]) * 10, gb = (node(5, 5)[k] - r[k]) * 10;
      pp += r[4 * nhpw + 2 + k] * gp;
      bp += r[3 * nhpw + 2 + k] * gp;
      pb += r[4 * nhpw + 2 + k] * gb;
      bb += r[3 * nhpw + 2 + k] * gb;
    }
    EXPECT_NEAR(pp, 1.0, 1e-6);
    EXPECT_NEAR(bb, 1.0, 1e-6);
    EXPECT_NEAR(bp, 0.0, 1e-6);
    EXPECT_NEAR(pb, 0.0, 1e-6);
    for (int k = 0; k < nhpw; ++k) EXPECT_EQ(r[2 * nhpw + 2 + k], 0.0);  // no mixture-fraction direction
  }
  // Tecplot file: title, variables, one finite-element zone of 121 nodes
  // and 100 quadrilaterals.
  const auto lines = qelsim::testing::lines_of(qelkin::testing::read_file("fort.47"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " TITLE= \"  SIMPLE \"");
  EXPECT_EQ(lines[1],
            " VARIABLES=  I2, I3, rat2, rat3,SPEC1   ,SPEC2   ,SPEC3   ,SPEC4   ,SPEC5   ,SPEC6   ,SPEC7   ,SPEC8   ,"
            " retval,T, rho");
  EXPECT_NE(lines[2].find("ZONE I="), std::string::npos);
  EXPECT_NE(lines[2].find("121"), std::string::npos);
  EXPECT_NE(lines[2].find("F=FEPOINT"), std::string::npos);
  ASSERT_EQ(lines.size(), 3u + 121u + 100u);
  {
    std::istringstream first(lines[3]);
    Vec v;
    double x;
    while (first >> x) v.push_back(x);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(nhpw + 7));
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
  }
  EXPECT_EQ(lines[3 + 121].substr(0, 1), " ");
  std::istringstream quad(lines[3 + 121]);
  int a, b, c, d;
  quad >> a >> b >> c >> d;
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 13);
  EXPECT_EQ(d, 12);
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" m1,m2,m3 "), std::string::npos);
  EXPECT_NE(listing.find(" Enter omega (omega < 0 to end)"), std::string::npos);
  // The end of the dialogue is the end of a successful run: its banner is
  // the last word (it ended with status 0 and no banner at all).
  const std::string banner = "**********       CONGRATULATION  -  SIMULATION WAS SUCCESSFUL        **********\n";
  const auto at = listing.rfind(banner);
  ASSERT_NE(at, std::string::npos) << listing.substr(listing.size() > 2000 ? listing.size() - 2000 : 0);
  EXPECT_LT(listing.rfind(" Enter omega (omega < 0 to end)"), at);
  EXPECT_EQ(listing.find("ABNORMAL END"), std::string::npos);
}

TEST_F(SquareStage, OnePassCompareDetailedAndReducedTrajectories) {
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run("0\n0 0.5 0\n0 0 1\n-1\n"); }),
              ::testing::ExitedWithCode(0), "Enter omega \\(omega < 0 to end\\)");
  const auto lines = qelsim::testing::lines_of(qelkin::testing::read_file("fort.47"));
  const auto [det, red] = comparison_zones(lines);
  ASSERT_GT(det, 0u);
  ASSERT_GT(red, det);
  EXPECT_EQ(lines[det].substr(0, 19), "  ZONE T=\" Det. o =");
  EXPECT_NE(lines[red].find(", J= 1, F= POINT"), std::string::npos);
  // Without relaxation the reduced point keeps its boundary position and
  // moves forward in progress.
  double last = -1.0;
  int count = 0;
  for (std::size_t i = red + 1; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    Vec v;
    double x;
    while (in >> x) v.push_back(x);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(nhpw + 7)) << lines[i];
    EXPECT_NEAR(v[2], 0.5, 1e-12);
    EXPECT_GE(v[3], last - 1e-12);
    last = v[3];
    ++count;
  }
  EXPECT_GT(count, 2);
  EXPECT_GT(last, 0.0);
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" Enter cm(1),cm(2),cm(3) "), std::string::npos);
}

TEST_F(SquareStage, EndOfInputOrAnUnreadableAnswerEndsTheRunAbnormally) {
  struct Case {
    const char* input;
    const char* message;
  };
  const Case cases[] = {{"", "end of input"}, {"0\n0 0.5\n", "end of input"}, {"abc\n", "unreadable answer"}};
  for (const auto& k : cases) {
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run(k.input); }),
                ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(k.message))
        << k.input;
    const std::string listing = qelkin::testing::read_file("listing.txt");
    EXPECT_NE(listing.find(k.message), std::string::npos) << k.input;
    EXPECT_NE(listing.find("ABNORMAL END"), std::string::npos) << k.input;
  }
}

// An answer that is NaN, infinite or absurd is refused with the accepted
// range before anything is integrated.
TEST_F(SquareStage, NonFiniteOrAbsurdAnswersEndTheRunNamingTheRange) {
  struct Case {
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {"NaN\n0 0.5 0\n0 0 1\n-1\n", "ANSWER omega =         NaN ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE omega < 0 "
                                    "(end) or 0 <= omega <= 1.0E+10"},
      {"1e999\n", "ANSWER omega =    Infinity ON STANDARD INPUT"},
      {"1e11\n", "ANSWER omega =  1.0000E+11 ON STANDARD INPUT"},
      {"0\n0 NaN 0\n", "ANSWER c =         NaN ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE -1.0E+10 .. 1.0E+10"},
      {"0\n0 0.5 0\n0 0 -1e300\n", "ANSWER cm = -1.0000+300 ON STANDARD INPUT"}};
  for (const auto& k : cases) {
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run(k.input); }),
                ::testing::ExitedWithCode(1), "ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE")
        << k.input;
    const std::string listing = qelkin::testing::read_file("listing.txt");
    EXPECT_NE(listing.find(std::string("ERROR - simman: ") + k.message), std::string::npos) << k.input << listing;
    EXPECT_NE(listing.find("ABNORMAL END"), std::string::npos) << k.input;
    EXPECT_EQ(listing.find(" Det. o ="), std::string::npos) << k.input;
  }
}

// A state of 16 words (14 species) does not fit the property row of 80
// words (three dual rows and two scalars besides the state and its rate):
// the run ends with the abnormal-end banner, not with the success banner and
// no manifold, whatever the work space.
TEST_F(SquareStage, StateTooLongForThePropertyRowEndsTheRun) {
  const int nhpw16 = 16;
  int lrw = 0, liw = 0;
  qs::simman_work_sizes(nhpw16, ne, ns, 0, lrw, liw);
  ipar[1] = nhpw16;
  Vec rw(static_cast<std::size_t>(lrw)), smf(nhpw16), smfp(nhpw16), rv(16);
  std::vector<int> iw(static_cast<std::size_t>(liw));
  auto stage = [&] {
    qelsim::testing::with_listing("listing.txt", [&] {
      const qs::ManifoldCall call{.nc = nc, .nhpw = nhpw16, .smf = smf.data(), .smfp = smfp.data(),
                                  .nsymb = names.data(), .rpar = rpar.data(), .ipar = ipar.data()};
      qs::simman(0, call, cmat.data(), lrw, rw.data(), liw, iw.data(), 6, 15, rv.data());
    });
  };
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", stage),
              ::testing::ExitedWithCode(1), "ABNORMAL END");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" simman: the property row holds states of at most 15 words, nhpw =          16"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" error in simman"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("fort.57"));
}

TEST_F(SquareStage, TooLittleWorkSpaceReturnsWithTheShortfall) {
  Vec rw(100), smf(nhpw), smfp(nhpw), rv(16);
  std::vector<int> iw(20);
  const qs::ManifoldCall call{.nc = nc, .nhpw = nhpw, .smf = smf.data(), .smfp = smfp.data(),
                              .nsymb = names.data(), .rpar = rpar.data(), .ipar = ipar.data()};
  qelsim::testing::with_listing("listing.txt", [&] {
    qs::simman(0, call, cmat.data(), 100, rw.data(), 20, iw.data(), 6, 15, rv.data());
  });
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" increase iw(liw) by at least            0"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" error in simman"), std::string::npos);
  std::vector<int> iw2(100);
  qelsim::testing::with_listing("listing.txt", [&] {
    qs::simman(0, call, cmat.data(), 100, rw.data(), 100, iw2.data(), 6, 15, rv.data());
  });
  EXPECT_NE(qelkin::testing::read_file("listing.txt").find(" increase rw(lrw) by at least "), std::string::npos);
}

}  // namespace

// ---- Hydrogen-air ------------------------------------------------------------------------

namespace h2air {

// Species order of the configuration: N2 AR H2 O2 H2O OH H O HO2 H2O2; the
// first six carry the four elements H, O, N, AR.
constexpr int kNs = 10, kNhpw = 12;

class HydrogenAirGrid : public qelsim::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_mix_ = qs::bmix;
    const std::string ex = qelkin::testing::source_dir() + "/examples/h2-air/";
    qelkin::testing::write_file("fort.2",
                                qelkin::testing::read_file(qelkin::testing::test_dir() + "/manifold/simman/h2air_tgilm.conf"));
    qelkin::testing::write_file("fort.4", qelkin::testing::read_file(ex + "fort.4"));
    qelkin::testing::write_file("fort.9", qelkin::testing::read_file(ex + "fort.9"));
    const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
    const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
    ASSERT_EQ(rc, 0) << qelkin::testing::read_file("pre.txt");
    qelsim::testing::with_listing("header.txt", [&] {
      qelsim::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qelsim::bparm.ipar.data(), .nopt = nopt_.data()};
      qelsim::horin1(header);
      nspec_ = header.nspec;
      tso_ = header.tso;
      multiz_ = header.multiz;
    });
    ASSERT_EQ(nspec_, kNs);
  }
  void TearDown() override {
    qs::bmix = saved_mix_;
    EngineTest::TearDown();
  }
  // The stage on the header read, with "-1" as the only answer unless told:
  // it ends the program (run it in a death test).
  void run_stage(const std::string& answers = "-1\n") {
    int* ipar = qelsim::bparm.ipar.data();
    int lrw = 0, liw = 0;
    qs::simman_work_sizes(kNhpw, ipar[5], kNs, 0, lrw, liw);
    Vec rw(static_cast<std::size_t>(lrw)), smf(kNhpw), smfp(kNhpw), rv(16);
    std::vector<int> iw(static_cast<std::size_t>(liw));
    qelkin::testing::write_file("answers.txt", answers);
    qelsim::testing::answers_on_stdin("answers.txt");
    qelsim::testing::with_listing("listing.txt", [&] {
      const qs::ManifoldCall call{.nc = ipar[10], .nhpw = kNhpw, .smf = smf.data(), .smfp = smfp.data(),
                                  .nsymb = names_.data() + 2, .rpar = qelsim::bparm.rpar.data(), .ipar = ipar};
      qs::simman(0, call, qs::bicmat.cmat.data(), lrw, rw.data(), liw, iw.data(), 6, 15, rv.data());
    });
  }
  int nspec_ = 0, tso_ = 0, multiz_ = 0;
  std::vector<std::string> names_ = std::vector<std::string>(qelsim::mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt_{};
  qs::Bmix saved_mix_;
};

TEST_F(HydrogenAirGrid, TrajectoriesStartOnTheBoundaryAndEndInOneEquilibrium) {
  ASSERT_EQ(qelsim::bparm.ipar[1], kNhpw);
  ASSERT_EQ(qs::bchis.mixfra, 0);
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run_stage(); }),
              ::testing::ExitedWithCode(0), "Enter omega \\(omega < 0 to end\\)");
  const Vec grid = read_numbers("fort.57");
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(kNprop * 11 * 11)) << qelkin::testing::read_file("listing.txt");
  auto node = [&](int i2, int i3) { return &grid[kNprop * ((i2 - 1) + 11 * (i3 - 1))]; };
  // Element content (H, O) of the species N2 AR H2 O2 H2O OH H O HO2 H2O2.
  const int h[kNs] = {0, 0, 2, 0, 2, 1, 1, 0, 1, 2}, o[kNs] = {0, 0, 0, 2, 1, 1, 0, 1, 2, 2};
  auto elements = [&](const double* s, const int* e) {
    double sum = 0;
    for (int i = 0; i < kNs; ++i) sum += e[i] * s[2 + i];
    return sum;
  };
  const double h0 = elements(node(1, 1), h), o0 = elements(node(1, 1), o);
  for (int i2 = 1; i2 <= 11; ++i2) {
    const double* s = node(i2, 1);
    // On the boundary: some species of the first six is absent, none is
    // negative, and the elements are those of the mixture.
    double smin = 1e30;
    for (int i = 2; i < 6; ++i) smin = std::min(smin, s[2 + i]);
    EXPECT_NEAR(smin, 0.0, 1e-8) << "boundary point " << i2;
    for (int i = 0; i < kNs; ++i) EXPECT_GE(s[2 + i], -1e-8);
    // The elements stay those of the mixture along every trajectory, up to
    // the resampling: each species is interpolated by its own monotone cubic
    // over the arc length, which is not exactly conservative where the
    // trajectory turns sharply (ignition); 2 % bounds it here.
    for (int i3 = 1; i3 <= 11; ++i3) {
      EXPECT_NEAR(elements(node(i2, i3), h), h0, 2e-2 * h0);
      EXPECT_NEAR(elements(node(i2, i3), o), o0, 2e-2 * o0);
    }
    // At the end (an integrator point) within the integrator's tolerance.
    EXPECT_NEAR(elements(node(i2, 11), h), h0, 1e-3 * h0);
    EXPECT_NEAR(elements(node(i2, 11), o), o0, 1e-3 * o0);
    // Every trajectory ends in the same equilibrium (within a few times the
    // integrator's relative tolerance 1e-3).
    for (int i = 2; i < kNhpw; ++i)
      EXPECT_NEAR(node(i2, 11)[i], node(1, 11)[i], 5e-3 * std::abs(node(1, 11)[i]) + 1e-8) << "species " << i - 1;
  }
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" constant mixture fraction used for the"), std::string::npos) << listing;
}

// Without relaxation the detailed trajectory from boundary position 0.3
// reaches equilibrium within the 0.01 s of the comparison, and the reduced
// one must follow it there: its progress may only grow (read back on its
// own trajectory when a step carries it past the end), and its last state
// lies within 0.05 mol/kg (Euclidean, specific mole numbers of the species)
// of the detailed trajectory's last state.  With a weak relaxation towards
// the unburnt mixture (omega = 100/s) both settle a little short of
// equilibrium, within 0.1 mol/kg of each other (the reduced point past the
// end was driven off before, to a water content of -6E+07 mol/kg).
TEST_F(HydrogenAirGrid, ReducedTrajectoryEndsWhereTheDetailedOneEnds) {
  struct Case {
    const char* answers;
    double distance;
    bool forward;  // progress only grows
  };
  const Case cases[] = {{"0\n0 0.3 0\n0 0 1\n-1\n", 0.05, true}, {"100\n0 0.3 0.5\n0 0 0\n-1\n", 0.1, false}};
  for (const auto& k : cases) {
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run_stage(k.answers); }),
                ::testing::ExitedWithCode(0), "Enter omega \\(omega < 0 to end\\)");
    const auto lines = qelsim::testing::lines_of(qelkin::testing::read_file("fort.47"));
    const auto [det, red] = comparison_zones(lines);
    ASSERT_GT(det, 0u);
    ASSERT_GT(red, det);
    // Records: time, 0, then (reduced) the grid coordinates 2 and 3 or
    // (detailed) two zeros, then the state (enthalpy, pressure, species).
    const Vec detailed = numbers_of(lines[red - 1]);
    ASSERT_EQ(detailed.size(), static_cast<std::size_t>(kNhpw + 7));
    EXPECT_NEAR(detailed[0], 0.01, 1e-6);
    double progress = 0.0;
    Vec reduced;
    for (std::size_t i = red + 1; i < lines.size() && !lines[i].empty(); ++i) {
      reduced = numbers_of(lines[i]);
      ASSERT_EQ(reduced.size(), static_cast<std::size_t>(kNhpw + 7)) << lines[i];
      if (k.forward) {
        EXPECT_GE(reduced[3], progress - 1e-9) << "at t = " << reduced[0];
      }
      progress = reduced[3];
    }
    EXPECT_NEAR(reduced[0], 0.01, 1e-6);
    double dist = 0.0;
    for (int i = 0; i < kNs; ++i) dist += std::pow(reduced[6 + i] - detailed[6 + i], 2);
    EXPECT_LT(std::sqrt(dist), k.distance) << k.answers;
  }
}

// The engine runs the stage after the data set of a problem file with
// options ILDM and TGILM: the grid, its files and the dialogue; the stage
// ends the program, and the end of the dialogue is its success: the banner
// of the successful run follows (before, the run ended with status 0 and
// no banner).
TEST_F(HydrogenAirGrid, EngineRunsTheStageAfterTheDataSet) {
  struct Case {
    const char* input;
    int status;
    const char* text;
  };
  const Case cases[] = {{"-1\n", 0, " Enter omega (omega < 0 to end)"}};
  for (const auto& k : cases) {
    qelkin::testing::write_file("answers.txt", k.input);
    auto run = [] {
      qelsim::testing::answers_on_stdin("answers.txt");
      qelsim::testing::run_engine("engine.txt");
    };
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("engine.txt", [&] { run(); }),
                ::testing::ExitedWithCode(k.status), qelkin::testing::regex_literal(k.text))
        << k.input;
    const std::string listing = qelkin::testing::read_file("engine.txt");
    EXPECT_NE(listing.find(k.text), std::string::npos) << listing.substr(0, 2000);
    EXPECT_NE(listing.find(" m1,m2,m3 "), std::string::npos);
    EXPECT_EQ(listing.find("CONGRATULATION  -  SIMULATION WAS SUCCESSFUL") != std::string::npos, k.status == 0);
    EXPECT_EQ(listing.find("ABNORMAL END") != std::string::npos, k.status != 0);
    EXPECT_EQ(read_numbers("fort.57").size(), static_cast<std::size_t>(kNprop * 11 * 11));
    EXPECT_NE(qelkin::testing::read_file("fort.47").find("VARIABLES=  I2, I3, rat2, rat3, H(J/KG),  P(Pa) ,N2      ,"),
              std::string::npos);
  }
}

// Near equilibrium the trajectories from all boundary points gather on one
// curve: the one-dimensional ILDM of the same mixture (enthalpy, pressure and
// elements of the stoichiometric mixture at 1000 K and 1 atm), computed by
// the table generator from its own example configuration.  At progress 0.8
// and beyond every grid node lies within 0.05 mol/kg (Euclidean, in the
// specific mole numbers of the species, where these nodes are up to 4.5
// mol/kg from equilibrium) of the polyline through the ILDM's vertices.
TEST_F(HydrogenAirGrid, NearEquilibriumTheGridLiesOnTheOneDimensionalIldm) {
  const std::string ex = qelkin::testing::source_dir() + "/examples/";
  std::filesystem::create_directory("ildm");
  qelkin::testing::write_file("ildm/fort.2", qelkin::testing::read_file(ex + "h2-air-ildm/fort.2.1d"));
  qelkin::testing::write_file("ildm/fort.4", qelkin::testing::read_file(ex + "h2-air/fort.4"));
  qelkin::testing::write_file("ildm/fort.9", qelkin::testing::read_file(ex + "h2-air/fort.9"));
  const std::string bin = qelkin::testing::binary_dir();
  const int rc = std::system(("cd ildm && " + bin + "/qelpre/qelpre > pre.txt 2>&1 < /dev/null && " + bin +
                              "/qelsim/qelsim > sim.txt 2>&1 < /dev/null")
                                 .c_str());
  ASSERT_EQ(rc, 0) << qelkin::testing::read_file("ildm/sim.txt");

  // The ILDM: vertex states (state group after the table coordinate).
  const int cap = 400;
  int nprop = 0, c1 = 0, c2 = 0, nv = 0, nd = 1, ns = 0, nr = 0, mix = 0;
  std::vector<int> iy(cap), iv(2 * cap), ic(cap), ir(cap);
  Vec prop(static_cast<std::size_t>(qs::mnprop) * cap);
  std::vector<std::string> sym(qs::mnprop, std::string(8, ' '));
  double cm = 0;
  const qs::TableCapacity room{cap, cap, qs::mnprop, qs::mxhpw - 2, qs::lcmat};
  ASSERT_EQ(fio::open(94, "ildm/fort.94", fio::OpenStatus::old), fio::IoStat::ok);
  qs::iogpar(-1, 94, nprop, c1, c2, nv, nd, 2, ns, nr, iy.data(), iv.data(), ic.data(), ir.data(), prop.data(),
             sym.data(), &cm, mix, 0, &room);
  fio::close(94);
  ASSERT_EQ(nd, 1);
  ASSERT_GT(nv, 3);
  // Species of the grid state in the order of the ILDM's state group.
  std::vector<int> to_grid(kNs, -1);
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  for (int i = 0; i < kNs; ++i)
    for (int j = 0; j < kNs; ++j)
      if (trim(sym[static_cast<std::size_t>(nd + 2 + i)]) == trim(names_[static_cast<std::size_t>(2 + j)])) to_grid[i] = j;
  for (int i = 0; i < kNs; ++i) ASSERT_GE(to_grid[i], 0) << sym[static_cast<std::size_t>(nd + 2 + i)];
  std::vector<Vec> curve;
  for (int v = 0; v < nv; ++v) {
    Vec x(kNs);
    for (int i = 0; i < kNs; ++i) x[static_cast<std::size_t>(to_grid[i])] = prop[static_cast<std::size_t>(nprop) * v + nd + 2 + i];
    curve.push_back(x);
  }
  const int iwater = to_grid[5];  // H2O orders the vertices along the curve
  std::sort(curve.begin(), curve.end(), [&](const Vec& a, const Vec& b) { return a[iwater] < b[iwater]; });
  auto distance = [&](const double* x) {
    double best = 1e30;
    for (std::size_t k = 0; k + 1 < curve.size(); ++k) {
      const Vec& a = curve[k];
      const Vec& b = curve[k + 1];
      double dd = 0, dx = 0;
      for (int i = 0; i < kNs; ++i) {
        dd += (b[i] - a[i]) * (b[i] - a[i]);
        dx += (x[i] - a[i]) * (b[i] - a[i]);
      }
      const double t = dd > 0 ? std::clamp(dx / dd, 0.0, 1.0) : 0.0;
      double d2 = 0;
      for (int i = 0; i < kNs; ++i) d2 += std::pow(x[i] - a[i] - t * (b[i] - a[i]), 2);
      best = std::min(best, std::sqrt(d2));
    }
    return best;
  };

  // The trajectory-generated grid of the same mixture.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { run_stage(); }),
              ::testing::ExitedWithCode(0), "Enter omega \\(omega < 0 to end\\)");
  const Vec grid = read_numbers("fort.57");
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(kNprop * 11 * 11));
  for (int i2 = 1; i2 <= 11; ++i2) {
    for (int i3 = 9; i3 <= 11; ++i3) {
      const double* x = &grid[static_cast<std::size_t>(kNprop * ((i2 - 1) + 11 * (i3 - 1)) + 2)];
      EXPECT_LT(distance(x), 0.05) << "boundary point " << i2 << ", progress " << (i3 - 1) / 10.0;
    }
  }
}

}  // namespace h2air
