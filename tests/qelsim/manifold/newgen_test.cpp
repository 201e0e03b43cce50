// The ILDM table generator on a linear source term f(x) = A (x - xeq) with
// A = V diag(0, 0, -1, -200) V^-1, whose first two state components are
// conserved: its one-dimensional ILDM is the line of states with the
// conserved values of the mixing point and no component along the fast left
// eigenvector, w4 (x - xeq) = 0.  Every vertex of the generated table is
// checked against that closed form; a table grown in two runs (restart from
// fort.94) equals one grown in one run.

#include "qelsim/manifold/newgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linpack.h"
#include "eigen_source.h"
#include "linear_source.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
using Vec = std::vector<double>;

constexpr int n = 4, nc = 3, ndim = 1;
constexpr double lam[n] = {0.0, 0.0, -1.0, -200.0};
constexpr double step = 0.25;          // lattice step of x3
constexpr double lo = -0.5, hi = 1.0;  // domain of x3

struct Model : qelsim::testing::EigenSource {
  Vec xeq = {1.0, 2.0, 0.5, -1.0};
  // Columns 3 and 4 have no conserved components, so rows 1 and 2 of A
  // vanish and rows 1 and 2 of V^-1 are the unit rows.
  Model() : EigenSource(n, {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.3, 0.2, 1.0, 0.4}, {0.1, -0.2, 0.3, 1.0}}, Vec(lam, lam + n)) {}
  // The closed-form manifold point with conserved values x1, x2 and x3 = t.
  Vec point(double x1, double x2, double t) const {
    const double* w4 = &vi[3];
    auto w = [&](int j) { return w4[j * n]; };
    const double x4 = xeq[3] - (w(0) * (x1 - xeq[0]) + w(1) * (x2 - xeq[1]) + w(2) * (t - xeq[2])) / w(3);
    return {x1, x2, t, x4};
  }
};
const Model model;

// A table read back from fort.94.
struct Table {
  int nprop = 0, ncel1 = 0, ncel2 = 0, nvert = 0, ndim = 1, nspec = 0, nreac = 0, mix = 0;
  std::vector<int> iy = std::vector<int>(qs::ngrows), ivert = std::vector<int>(2 * qs::ngrows),
                   icord = std::vector<int>(qs::ngrows), iret = std::vector<int>(qs::ngrows);
  Vec prop, cmat = Vec(nc * n);
  std::vector<std::string> names;
  const double* state(int v) const { return prop.data() + static_cast<std::ptrdiff_t>(v - 1) * nprop + ndim; }
};

Table read_table() {
  Table t;
  t.nprop = ndim + 4 * n + 15;
  t.prop.assign(static_cast<std::size_t>(t.nprop) * qs::ngrows, 0.0);
  t.names.assign(static_cast<std::size_t>(t.nprop), "");
  fio::open(94);
  qs::iogpar(-1, 94, t.nprop, t.ncel1, t.ncel2, t.nvert, t.ndim, 2, t.nspec, t.nreac, t.iy.data(), t.ivert.data(),
             t.icord.data(), t.iret.data(), t.prop.data(), t.names.data(), t.cmat.data(), t.mix, nc);
  fio::close(94);
  return t;
}

// x3 = 0.2 + 0.25 k inside [-0.5, 1.0]: k = -2..3 solved on the closed-form
// line, k = -3 and 4 on the domain boundary; the stored flag follows the code.
void expect_closed_form_line(const Table& t) {
  int solved = 0, boundary = 0;
  for (int v = 1; v <= t.nvert; ++v) {
    const int k = t.icord[static_cast<std::size_t>(v - 1)];
    const int code = t.iret[static_cast<std::size_t>(v - 1)];
    const double* x = t.state(v);
    if (k >= -2 && k <= 3) {
      ASSERT_EQ(code, 0) << "vertex " << v << " k " << k;
      ++solved;
      const Vec xe = model.point(1.5, 2.5, 0.2 + step * k);
      for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], xe[j], 1e-8) << "vertex " << v << " component " << j;
    } else {
      EXPECT_EQ(code, -1) << "vertex " << v << " k " << k;
      ++boundary;
    }
    EXPECT_EQ(t.prop[static_cast<std::size_t>(v - 1) * t.nprop + ndim + 2 * n], code);
  }
  EXPECT_EQ(solved, 6);
  EXPECT_EQ(boundary, 2);
}

class Generator : public qs::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_src_ = qs::mansrc;
    saved_op_ = qs::ildmop;
    saved_pa_ = qs::ildmpa;
    saved_out_ = qs::bout;
    saved_chis_ = qs::bchis;
    saved_imix_ = qs::bimixp;
    saved_mix_ = qs::bmix;
    saved_ecva_ = qs::becva;
    saved_cmat_ = qs::bicmat;
    saved_lim_ = qs::blimit;
    saved_ulim_ = qs::bulimi;
    qs::mansrc = {qs::testing::linear_rhs, qs::testing::linear_jac};
    qs::testing::LinearSource::use(model.a, model.xeq);
    qs::ildmop = {};
    qs::ildmop.itheta = 1;
    qs::ildmop.manpar = 2;  // the table coordinate stays x3
    qs::ildmpa = {};
    qs::bout.kresf = 0;
    qs::bout.kfino = 0;
    qs::bchis.mixfra = 0;
    qs::bimixp.ipmix = 1;
    qs::bmix.omega = 0.0;
    qs::bmix.xmixp.fill(0.0);
    qs::bmix.xmixp[0] = 1.5;
    qs::bmix.xmixp[1] = 2.5;
    qs::becva.at(1, 3) = step;
    // Parametrisation rows e1, e2, e3 (NC x N, ld NC); conserved e1, e2.
    qs::bicmat.cmat.fill(0.0);
    qs::bicmat.cmati.fill(0.0);
    for (int i = 0; i < nc; ++i) qs::bicmat.cmat[static_cast<std::size_t>(i + nc * i)] = 1.0;
    qs::bicmat.cmati[0] = 1.0;
    qs::bicmat.cmati[n + 1] = 1.0;
    // Domain lo <= x3 <= hi.
    qs::blimit.nlim = 2;
    qs::blimit.alim.fill(0.0);
    qs::blimit.alim[0 + 2 * 2] = 1.0;
    qs::blimit.alim[1 + 2 * 2] = -1.0;
    qs::blimit.b(1, 1) = lo;
    qs::blimit.b(2, 1) = lo;
    qs::blimit.b(1, 2) = -hi;
    qs::blimit.b(2, 2) = -hi;
    qs::bulimi.nulim = 0;
    ipar_.fill(0);
    ipar_[2] = n - 2;  // species
    ipar_[5] = 0;      // elements
  }
  void TearDown() override {
    qs::mansrc = saved_src_;
    qs::ildmop = saved_op_;
    qs::ildmpa = saved_pa_;
    qs::bout = saved_out_;
    qs::bchis = saved_chis_;
    qs::bimixp = saved_imix_;
    qs::bmix = saved_mix_;
    qs::becva = saved_ecva_;
    qs::bicmat = saved_cmat_;
    qs::blimit = saved_lim_;
    qs::bulimi = saved_ulim_;
    EngineTest::TearDown();
  }
  // One run of the generator from the state x0 (listing into `listing`).
  void run(const std::string& listing = "gen.txt") {
    Vec smf = {1.5, 2.5, 0.2, 0.0}, smf0(n, 0.0);
    const std::vector<std::string> names = {"X1      ", "X2      ", "X3      ", "X4      "};
    Vec rw(200000);
    std::vector<int> iw(20000);
    int ierr = 0;
    qs::testing::with_listing(listing, [&] {
      qs::newgen(1, n, nc, ndim, smf.data(), smf0.data(), rpar_, ipar_.data(), static_cast<int>(rw.size()), rw.data(),
                 static_cast<int>(iw.size()), iw.data(), ierr, names.data());
    });
  }
  double rpar_[4] = {};
  std::array<int, 100> ipar_{};
  qs::Mansrc saved_src_{};
  qs::Ildmop saved_op_{};
  qs::Ildmpa saved_pa_{};
  qs::Bout saved_out_{};
  qs::Bchis saved_chis_{};
  qs::Bimixp saved_imix_{};
  qs::Bmix saved_mix_{};
  qs::Becva saved_ecva_{};
  qs::Bicmat saved_cmat_{};
  qs::Blimit saved_lim_{};
  qs::Bulimi saved_ulim_{};
};

TEST_F(Generator, OneDimensionalTableIsTheClosedFormSlowManifold) {
  run();
  const auto listing = qelkin::testing::read_file("gen.txt");
  const Table t = read_table();
  ASSERT_EQ(t.nvert, 8) << listing;
  EXPECT_EQ(t.ncel2, 7);
  expect_closed_form_line(t);
  // The listing shows the sweeps and the cells.
  EXPECT_NE(listing.find(" *** Loop from cell     1 to     1"), std::string::npos);
  EXPECT_NE(listing.find(" Cell     2 will be created"), std::string::npos);
  EXPECT_NE(listing.find("      ILDM Routine Called    "), std::string::npos);
  // The Tecplot file holds the same table.
  const auto tec = qelkin::testing::read_file("fort.85");
  EXPECT_NE(tec.find("ZONE N=    8, E=    7, ET= QUADRILATERAL, F=FEPOINT"), std::string::npos);
}

TEST_F(Generator, TableGrownInTwoRunsEqualsTableGrownInOne) {
  run("one.txt");
  const Table one = read_table();
  // First run: grid origin and cell 1 only (no growth sweeps), then a
  // deletion pass that keeps cells without failed vertices.
  qs::ildmop.laloop = qs::kLaLoopDeleteBadCorner;
  run("first.txt");
  const Table first = read_table();
  ASSERT_EQ(first.ncel2, 1);
  ASSERT_EQ(first.nvert, 2);
  // Second run: restart from fort.94 and grow.
  qs::ildmop.laloop = qs::kLaLoopGrow;
  qs::bout.kresf = 1;
  run("second.txt");
  const Table two = read_table();
  ASSERT_EQ(two.nvert, one.nvert);
  ASSERT_EQ(two.ncel2, one.ncel2);
  EXPECT_EQ(two.icord, one.icord);
  EXPECT_EQ(two.iret, one.iret);
  EXPECT_EQ(two.ivert, one.ivert);
  EXPECT_EQ(two.iy, one.iy);
  for (int v = 1; v <= one.nvert; ++v) {
    for (int j = 0; j < n; ++j) EXPECT_NEAR(two.state(v)[j], one.state(v)[j], 1e-10) << v << " " << j;
  }
}

TEST_F(Generator, RestartWithoutTableStops) {
  qs::bout.kresf = 1;
  qelkin::testing::write_file("fort.94", "");
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("gen.txt", [&] { run(); }), ::testing::ExitedWithCode(1),
              "No data received from restart file");
  const auto listing = qelkin::testing::read_file("gen.txt");
  EXPECT_NE(listing.find(" Error or end of file during input in IOGPAR"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" No data received from restart file        "), std::string::npos);
}

TEST_F(Generator, RestartFromAnotherSpeciesCountStops) {
  run();
  std::string t = qelkin::testing::read_file("fort.94");
  // NSPEC 2 -> 1 in the header: the table does not belong to this data set.
  const auto at = t.find("      32       2");
  ASSERT_NE(at, std::string::npos);
  t.replace(at, 16, "      32       1");
  qelkin::testing::write_file("fort.94", t);
  qs::bout.kresf = 1;
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("gen.txt", [&] { run(); }), ::testing::ExitedWithCode(1),
              "Species number inconsistent for rest\\. ILDM");
  EXPECT_NE(qelkin::testing::read_file("gen.txt").find(" Species number inconsistent for rest. ILDM"),
            std::string::npos);
}

std::array<int, 8> fixed_clock() { return {2026, 12, 14, 60, 10, 7, 33, 250}; }

// JacUsed 3 with LocJac-- 1: the grid origin fits the linear model of the
// source over states with the conserved values of the mixing point (between
// the origin's start state and the trajectory of fort.21, here the exact
// solution x(t) = xeq + V exp(Lambda t) V^-1 (x0 - xeq)), and every further
// point is solved with the left basis of that model.  The source being
// affine, the model is exact there and the table is the closed-form line.
TEST_F(Generator, QuasiLinearisationBasisGivesTheClosedFormTable) {
  qs::ildmpa.jacuse = 3;
  qs::ildmpa.locjac = 1;
  if (fio::is_open(21)) fio::close(21);
  const Vec x0 = {1.5, 2.5, 1.0, 0.7};
  Vec d(n);
  for (int j = 0; j < n; ++j) d[j] = x0[j] - model.xeq[j];
  const Vec b = model.coords(d.data());
  for (double time : {0.0, 1e-3, 5e-3, 2e-2, 0.1, 0.5, 1.0, 3.0}) {
    Vec bt(n);
    for (int k = 0; k < n; ++k) bt[k] = b[k] * std::exp(lam[k] * time);
    Vec rec = {time};
    const Vec disp = model.displacement(bt);
    for (int j = 0; j < n; ++j) rec.push_back(model.xeq[j] + disp[j]);
    fio::write(21, "(8(1PE14.7,1X))", {rec});
  }
  fio::close(21);
  qelkin::testing::write_file("answers.txt", "1\n1\n1\n1\n1\n");
  const qs::DateTimeSource old_clock = qs::set_date_time_source(fixed_clock);
  qs::testing::with_input("answers.txt", [&] { run("gql.txt"); });
  qs::set_date_time_source(old_clock);
  if (fio::is_open(21)) fio::close(21);
  const auto listing = qelkin::testing::read_file("gql.txt");
  EXPECT_NE(listing.find("GLOBQL: fit in the states of the table, rank           3 of           3"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("*****SHUR DECOMPOSITOIN*****"), std::string::npos);
  EXPECT_NE(listing.find("Calculation of Approximation! Error Flag =            0"), std::string::npos);
  const Table t = read_table();
  ASSERT_EQ(t.nvert, 8) << listing;
  expect_closed_form_line(t);
}

}  // namespace
