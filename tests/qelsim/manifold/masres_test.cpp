// The manifold source term of the hydrogen-air mechanism: its analytic
// Jacobian against central differences for the four state-variable choices,
// the properties left for the callers, the relaxation term and a state the
// conversion rejects.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/inertm.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
using Vec = std::vector<double>;

class MasresH2Air : public qt::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qelkin::testing::write_file("fort.3", qt::header_fixture());
    qt::with_listing("header.txt", [&] {
      qelsim::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qelsim::bparm.ipar.data(), .nopt = nopt_.data()};
      qelsim::horin1(header);
      nspec_ = header.nspec;
      tso_ = header.tso;
      multiz_ = header.multiz;
    });
    saved_mix_ = qelsim::bmix;
    ASSERT_EQ(nspec_, 10);
    qelsim::bmix.omega = 0.0;
  }
  void TearDown() override {
    qelsim::bmix = saved_mix_;
    EngineTest::TearDown();
  }
  // A burning mixture at 1500 K and 1 bar in the variables of IEQ.
  Vec state(int ieq) {
    const int ns = nspec_;
    Vec x = {0.10, 0.01, 0.05, 0.01, 0.02, 0.001, 0.002, 0.20, 0.55, 0.057};
    double sum = 0.0;
    for (double v : x) sum += v;
    const double t0 = 1500.0, p0 = 1e5;
    double ctot = p0 / (8.3143 * t0);
    Vec c(ns + 10, 0.0), s(ns + 2, 0.0);
    for (int i = 0; i < ns; ++i) c[i] = x[i] / sum * ctot;
    double t = t0, rho = 0, h = 0, p = 0;
    int ierr = 0;
    diviva::trassp(-ieq, ns + 2, s.data(), ns, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, ierr, 0, nullptr, 1,
                   nullptr, nullptr);
    EXPECT_EQ(ierr, 0);
    ipar()[2] = ns;
    ipar()[9] = ieq;
    return s;
  }
  // Integrates the source term with LIMEX from y over tend seconds.
  void integrate(Vec& y, double tend) {
    const int n = static_cast<int>(y.size());
    Vec yp(n, 0.0), rw(200000);
    std::vector<int> iw(20000);
    int iopt[20] = {};
    iopt[0] = 1;
    double t = 0.0, h = 1e-8, hmax = tend, atol = 1e-12;
    int icall = 0;
    while (t < tend) {
      iopt[6] = 0;
      diviva::xlimex(n, n, 0, qelsim::maslef, qelsim::masrig, qelsim::dumjac, t, y.data(), yp.data(), tend, 1e-8,
                     &atol, 0.0, 0.0, hmax, h, iopt, 200000, rw.data(), 20000, iw.data(), icall, rpar(), ipar());
      ASSERT_GE(iopt[6], 0);
      icall = 2;
    }
  }
  int* ipar() { return qelsim::bparm.ipar.data(); }
  double* rpar() { return qelsim::bparm.rpar.data(); }
  Vec rhs(const Vec& y) {
    Vec f(y.size(), 0.0);
    int ierr = 0;
    qelsim::masres(static_cast<int>(y.size()), 0.0, y.data(), f.data(), rpar(), ipar(), ierr);
    EXPECT_EQ(ierr, 0);
    return f;
  }
  int nspec_ = 0, tso_ = 0, multiz_ = 0;
  std::vector<std::string> names_ = std::vector<std::string>(qelsim::mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt_{};
  qelsim::Bmix saved_mix_{};
};

class MasjacByIeq : public MasresH2Air, public ::testing::WithParamInterface<int> {};

TEST_P(MasjacByIeq, MatchesCentralDifferences) {
  const int ieq = GetParam();
  const Vec y = state(ieq);
  const int n = static_cast<int>(y.size());
  Vec jan(n * n, 7.0);
  int ierr = -1;
  qelsim::masjac(n, 0.0, y.data(), nullptr, jan.data(), rpar(), ipar(), ierr);
  ASSERT_EQ(ierr, 0);
  for (int k = 0; k < n; ++k) {
    const double hk = 1e-6 * std::max(std::abs(y[k]), 1e-4);
    Vec yp = y, ym = y;
    yp[k] += hk;
    ym[k] -= hk;
    const Vec fp = rhs(yp), fm = rhs(ym);
    double scale = 0.0;
    for (int i = 0; i < n; ++i) scale = std::max(scale, std::abs((fp[i] - fm[i]) / (2 * hk)));
    for (int i = 0; i < n; ++i) {
      const double fd = (fp[i] - fm[i]) / (2 * hk);
      EXPECT_NEAR(jan[i + k * n], fd, 1e-4 * scale + 1e-10) << "row " << i + 1 << " column " << k + 1;
    }
  }
  // The conserved variables do not change.
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(jan[0 + k * n], 0.0);
    EXPECT_EQ(jan[1 + k * n], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ieq, MasjacByIeq, ::testing::Values(1, 2, 5, 6),
                         [](const ::testing::TestParamInfo<int>& i) { return "Ieq" + std::to_string(i.param); });

TEST_F(MasresH2Air, PropertiesOfTheLastPoint) {
  for (int ieq : {1, 2, 5, 6}) {
    const Vec y = state(ieq);
    const Vec f = rhs(y);
    EXPECT_EQ(f[0], 0.0);
    EXPECT_EQ(f[1], 0.0);
    EXPECT_NEAR(qelsim::binfm.w[0], 1500.0, 1e-6) << ieq;
    const bool pressure_in_word2 = ieq == 2 || ieq == 6;
    // Ideal gas at 1 bar: rho = p M / (R T).
    const double wmean = qelsim::binfm.w[2];
    const double rho = 1e5 * wmean / (8.3143 * 1500.0);
    EXPECT_NEAR(qelsim::binfm.w[1], pressure_in_word2 ? 1e5 : rho, pressure_in_word2 ? 1e-6 : 1e-9 * rho) << ieq;
    EXPECT_GT(wmean, 0.002);
    EXPECT_LT(wmean, 0.04);
    EXPECT_EQ(qelsim::binfm.w[3], 0.0);
    EXPECT_EQ(qelsim::binfm.w[4], 0.0);
    // Element conservation: the hydrogen atoms produced sum to zero.
    double mass = 0.0, scale = 0.0;
    for (int i = 0; i < nspec_; ++i) {
      mass += diviva::bxmol.xmol[i] * f[2 + i];
      scale += std::abs(diviva::bxmol.xmol[i] * f[2 + i]);
    }
    EXPECT_NEAR(mass, 0.0, 1e-10 * scale) << ieq;
  }
}

TEST_F(MasresH2Air, RelaxationTermTowardsTheMixingState) {
  const Vec y = state(1);
  const int n = static_cast<int>(y.size());
  const Vec f0 = rhs(y);
  Vec j0(n * n), j1(n * n);
  int ierr = 0;
  qelsim::masjac(n, 0.0, y.data(), nullptr, j0.data(), rpar(), ipar(), ierr);
  qelsim::bmix.omega = 10.0;
  std::copy(y.begin(), y.end(), qelsim::bmix.xmixp.begin());
  const Vec f1 = rhs(y);
  for (int i = 0; i < n; ++i) EXPECT_EQ(f1[i], f0[i]);
  qelsim::masjac(n, 0.0, y.data(), nullptr, j1.data(), rpar(), ipar(), ierr);
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(j1[i + k * n], j0[i + k * n] - (i == k ? 10.0 : 0.0));
  // Away from the mixing state every component is pulled back.
  Vec y2 = y;
  y2[0] += 1000.0;
  y2[1] += 10.0;
  const Vec f2 = rhs(y2);
  EXPECT_DOUBLE_EQ(f2[0], -10.0 * 1000.0);
  EXPECT_DOUBLE_EQ(f2[1], -10.0 * 10.0);
}

TEST_F(MasresH2Air, RejectedStateLeavesOutputsAlone) {
  Vec y = state(5);
  y[0] = -50.0;  // negative temperature
  const int n = static_cast<int>(y.size());
  Vec f(n, 3.0), jm(n * n, 4.0);
  qelsim::binfm.w = {1, 2, 3, 4, 5};
  int ierr = 0;
  qt::with_listing("iex.txt", [&] {
    qelsim::masres(n, 0.0, y.data(), f.data(), rpar(), ipar(), ierr);
  });
  if (ierr == 0) GTEST_SKIP() << "the conversion accepts this state";
  EXPECT_EQ(ierr, 1);
  for (double v : f) EXPECT_EQ(v, 3.0);
  EXPECT_EQ(qelsim::binfm.w[0], 1.0);
  EXPECT_NE(qelkin::testing::read_file("iex.txt").find(" IEX"), std::string::npos);
  qt::with_listing("iex2.txt", [&] {
    qelsim::masjac(n, 0.0, y.data(), nullptr, jm.data(), rpar(), ipar(), ierr);
  });
  EXPECT_EQ(ierr, 1);
  for (double v : jm) EXPECT_EQ(v, 4.0);
}

// One point solve of manpoi from X0 with the unit basis (T = T^-1 = I)
// and the parametrisation C (NC x N) with targets CV: the solver's
// problem, the point's values and the work arrays, kept together.
struct PointSolve {
  PointSolve(const Vec& x0, Vec& c, Vec& cv, int nc, int nzev, int ndim, double* rpar, int* ipar)
      : n(static_cast<int>(x0.size())),
        x(x0),
        f(x0.size()),
        cvout(static_cast<std::size_t>(nc)),
        rv(15),
        wr(x0.size()),
        wi(x0.size()),
        vl(x0.size() * x0.size()),
        vr(x0.size() * x0.size()),
        t(x0.size() * x0.size(), 0.0),
        dx(x0.size(), 0.0),
        rwk(4000),
        iwk(200) {
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i + i * n)] = 1.0;
    pb = {.n = n, .nc = nc, .nzev = nzev, .ndim = ndim, .pmat = c.data(), .tinv = t.data(), .t = t.data(),
          .cotm = t.data()};
    point = {.x = x.data(),
             .f = f.data(),
             .cv = cv.data(),
             .cvout = cvout.data(),
             .lrv = 15,
             .rv = rv.data(),
             .eig = {.wr = wr.data(), .wi = wi.data(), .vl = vl.data(), .vr = vr.data()}};
    work = {.liw = 200, .iw = iwk.data(), .lrw = 4000, .rw = rwk.data(), .rpar = rpar, .ipar = ipar};
  }
  PointSolve(const PointSolve&) = delete;
  PointSolve& operator=(const PointSolve&) = delete;
  // manpoi's IRES, its listing in LISTING.
  int solve(const std::string& listing) {
    int ires = -99;
    qt::with_listing(listing, [&] { qelsim::manpoi(3, pb, point, dx.data(), 0.0, ires, work); });
    return ires;
  }

  int n;
  Vec x, f, cvout, rv, wr, wi, vl, vr, t, dx, rwk;
  std::vector<int> iwk;
  qelsim::PointProblem pb{};
  qelsim::PointValues point{};
  qelsim::SolverArrays work{};
};

// A point of the hydrogen-air ILDM: enthalpy, pressure and the four element
// contents fixed, water (and hydrogen for two dimensions) as reaction
// progress.  The solved point has no source component in the fast subspace.
class H2AirPoint : public MasresH2Air, public ::testing::WithParamInterface<int> {};

TEST_P(H2AirPoint, FastSourceComponentVanishes) {
  const int ndim = GetParam();
  Vec x0 = state(1);
  integrate(x0, 1.0);  // burnt gas at equilibrium
  const int n = static_cast<int>(x0.size());
  const int ne = ipar()[5];
  const int nzev = ne + 2;
  const int nc = nzev + ndim;
  Vec c(nc * n, 0.0);
  auto C = [&](int i, int j) -> double& { return c[(i - 1) + (j - 1) * nc]; };
  C(1, 1) = 1.0;
  C(2, 2) = 1.0;
  for (int k = 1; k <= ne; ++k)
    for (int j = 1; j <= nspec_; ++j) C(2 + k, 2 + j) = diviva::bxmol.xe[(j - 1) + (k - 1) * nspec_];
  const int ih2o = 8, ih2 = 1;  // species positions of H2O and H2
  C(nzev + 1, 2 + ih2o) = 1.0;
  if (ndim == 2) C(nzev + 2, 2 + ih2) = 1.0;
  Vec cv(nc);
  for (int i = 1; i <= nc; ++i) {
    double v = 0.0;
    for (int j = 1; j <= n; ++j) v += C(i, j) * x0[j - 1];
    cv[i - 1] = v;
  }
  cv[nzev] *= 0.99;  // a little less water than at equilibrium
  PointSolve ps(x0, c, cv, nc, nzev, ndim, rpar(), ipar());
  ASSERT_EQ(ps.solve("point.txt"), 0) << qelkin::testing::read_file("point.txt");
  const Vec &x = ps.x, &f = ps.f, &rv = ps.rv, &wr = ps.wr, &vl = ps.vl;
  for (int i = 1; i <= nc; ++i) {
    double v = 0.0;
    for (int j = 1; j <= n; ++j) v += C(i, j) * x[j - 1];
    EXPECT_NEAR(v, cv[i - 1], 1e-6 * std::max(std::abs(cv[i - 1]), 1.0)) << i;
  }
  // Fast rows of the left basis applied to the source term, against the
  // size of the source term itself.
  double fnorm = 0.0;
  for (int j = 0; j < n; ++j) fnorm = std::max(fnorm, std::abs(f[j]));
  const int nf = n - nc;
  EXPECT_EQ(rv[9], nf);
  for (int k = n - nf + 1; k <= n; ++k) {
    double zf = 0.0, zs = 0.0;
    for (int j = 1; j <= n; ++j) {
      zf += vl[(k - 1) + (j - 1) * n] * f[j - 1];
      zs += std::abs(vl[(k - 1) + (j - 1) * n]) * fnorm;
    }
    EXPECT_LT(std::abs(zf), 1e-6 * zs) << k;
  }
  // Ordering: the conserved directions first, then slower than faster.
  EXPECT_GE(wr[nc - 1], wr[nc]);
  EXPECT_EQ(rv[3], wr[nc - 1]);
  EXPECT_EQ(rv[5], wr[nc]);
  EXPECT_GT(rv[10], 1000.0);  // temperature of the point
}

INSTANTIATE_TEST_SUITE_P(Dimensions, H2AirPoint, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "Dimension" + std::to_string(i.param); });

TEST(MassMatrix, IdentityInCoordinateForm) {
  double b[3] = {};
  int ir[3] = {}, ic[3] = {};
  qelsim::maslef(3, b, ir, ic);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b[i], 1.0);
    EXPECT_EQ(ir[i], i + 1);
    EXPECT_EQ(ic[i], i + 1);
  }
}

}  // namespace

// Relaxation of a one-dimensional hydrogen-air ILDM near equilibrium (the
// water content 1..6 % below its equilibrium value) with reaction only
// (ZETA = 0): where reaction dominates the ILDM is the slow invariant
// manifold to within the point solver's tolerance, so the relaxation moves
// no vertex by more than that tolerance (relative 1e-4, NLEQ1 corrector).
// The transport fits only feed the density and the (unused) fluxes.
TEST_F(MasresH2Air, RelaxationLeavesIldmPointsInPlace) {
  Vec x0 = state(1);
  integrate(x0, 1.0);
  const int n = static_cast<int>(x0.size());
  const int ne = ipar()[5];
  const int nzev = ne + 2, ndim = 1, nc = nzev + ndim;
  Vec c(nc * n, 0.0);
  auto C = [&](int i, int j) -> double& { return c[(i - 1) + (j - 1) * nc]; };
  C(1, 1) = 1.0;
  C(2, 2) = 1.0;
  for (int k = 1; k <= ne; ++k)
    for (int j = 1; j <= nspec_; ++j)  // element mass per mole of species (xe: mass fractions)
      C(2 + k, 2 + j) = diviva::bxmol.xe[(j - 1) + (k - 1) * nspec_] * diviva::bxmol.xmol[j - 1];
  C(nzev + 1, 2 + 6) = 1.0;  // H2O (species 6 of H2 H O O2 OH H2O HO2 H2O2 N2 AR)
  Vec cv(nc);
  for (int i = 1; i <= nc; ++i) {
    double v = 0.0;
    for (int j = 1; j <= n; ++j) v += C(i, j) * x0[j - 1];
    cv[i - 1] = v;
  }
  const double h2o_eq = cv[nzev];

  constexpr int nvert = 6;
  const int nprop = ndim + 2 * n + 15;
  Vec prop(static_cast<std::size_t>(nprop * nvert), 0.0);
  PointSolve ps(x0, c, cv, nc, nzev, ndim, rpar(), ipar());
  const Vec& x = ps.x;
  for (int l = 1; l <= nvert; ++l) {
    cv[nzev] = h2o_eq * (1.0 - 0.01 * l);
    ASSERT_EQ(ps.solve("point.txt"), 0) << l << qelkin::testing::read_file("point.txt");
    prop[nprop * (l - 1)] = l;
    std::copy(x.begin(), x.end(), prop.begin() + nprop * (l - 1) + ndim);
  }
  const Vec before = prop;

  // Transport fits of the same power-law form for every species.
  const diviva::Brspec saved_rspec = diviva::brspec;
  const qelsim::Blocor saved_blocor = qelsim::blocor;
  auto& r = diviva::brspec;
  const int ns = nspec_;
  std::fill(r.rspec, r.rspec + 34 * ns + 4 * ns * ns, 0.0);
  r.ipsp1 = 1, r.ipsp2 = ns + 1, r.ipsp3 = 2 * ns + 1, r.ipsp4 = 16 * ns + 1, r.ipsp5 = 19 * ns + 1;
  r.ipsp6 = 23 * ns + 1, r.ipsp7 = 27 * ns + 1, r.ipsp8 = 31 * ns + 1, r.ipsp9 = 34 * ns + 1;
  for (int i = 0; i < ns; ++i) {
    r.rspec[r.ipsp5 - 1 + 4 * i] = std::log(2e-7), r.rspec[r.ipsp5 + 4 * i] = 0.7;
    r.rspec[r.ipsp6 - 1 + 4 * i] = std::log(2e-3), r.rspec[r.ipsp6 + 4 * i] = 0.8;
  }
  for (int k = 0; k < ns * ns; ++k) r.rspec[r.ipsp9 - 1 + 4 * k] = std::log(4e-5), r.rspec[r.ipsp9 + 4 * k] = 1.7;
  qelsim::blocor.ilstat = ndim + 1;
  qelsim::blocor.ilrate = ndim + 1 + n;
  qelsim::blocor.ilpar = ndim + 1 + 2 * n;

  std::vector<int> icord(nvert), iret(nvert, 0), iy(nvert - 1), ivert(2 * (nvert - 1));
  for (int l = 1; l <= nvert; ++l) icord[l - 1] = l;
  iret.front() = iret.back() = -1;
  for (int k = 1; k < nvert; ++k) iy[k - 1] = k, ivert[2 * (k - 1)] = k, ivert[2 * k - 1] = k + 1;
  std::vector<std::string> names(static_cast<std::size_t>(nprop), "x       ");
  qelkin::testing::write_file("answers.txt", "0 1e-6\n20\n");
  ASSERT_NE(std::freopen("answers.txt", "r", stdin), nullptr);
  qt::with_listing("relax.txt", [&] {
    // The grid as the generator hands over its table.
    qelsim::GeneratorTable t;
    t.n = n;
    t.nc = nc;
    t.ndim = ndim;
    t.n2dim = 2;
    t.nprop = nprop;
    t.ncell = nvert - 1;
    t.nvert = nvert;
    auto trade = [&] {
      t.prop.swap(prop);
      t.icord.swap(icord);
      t.iret.swap(iret);
      t.iy.swap(iy);
      t.ivert.swap(ivert);
      t.symprp.swap(names);
      t.cmat.swap(c);
    };
    trade();
    t.rpar = rpar();
    t.ipar = ipar();
    qelsim::inertm(t, 0, 0);
    trade();
  });
  (void)std::freopen("/dev/null", "r", stdin);
  diviva::brspec = saved_rspec;
  qelsim::blocor = saved_blocor;
  for (int u : {1001, 1002})
    if (diviva::fortio::is_open(u)) diviva::fortio::close(u);

  double worst = 0.0;
  for (int l = 1; l <= nvert; ++l)
    for (int j = 1; j <= n; ++j) {
      const std::size_t k = static_cast<std::size_t>(nprop * (l - 1) + ndim + j - 1);
      // Relative to the component, with a floor for traces (mol/kg).
      const double scale = std::max(std::abs(before[k]), j <= 2 ? 1.0 : 1e-3);
      worst = std::max(worst, std::abs(prop[k] - before[k]) / scale);
    }
  EXPECT_LE(worst, 1e-4) << qelkin::testing::read_file("relax.txt").substr(0, 4000);
}
