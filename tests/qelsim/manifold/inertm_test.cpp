// Relaxation of a manifold grid on a linear source term f = A (phi - phieq)
// in the species of a three-species mixture at fixed enthalpy and pressure:
// A = V diag(-1, -3, -1000) V^-1, so the one-dimensional slow manifold is the
// line phieq + s v1 and the two-dimensional one the plane phieq + s v1 + t v2.
// Perturbed grids whose edges lie on these sets must relax onto them.

#include "qelsim/manifold/inertm.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linpack.h"
#include "eigen_source.h"
#include "linear_source.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/xxxin.h"
#include "support/capture.h"
#include "support/names.h"
#include "tests/qelsim/constant_cp_gas.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
using Vec = std::vector<double>;

constexpr int ns = 3, n = ns + 2;
constexpr std::array<double, ns> lam = {-1.0, -3.0, -1000.0};
const Vec phieq = {20.0, 5.0, 30.0};
constexpr double tk = 1000.0, pressure = 1e5;

struct Model : qs::testing::EigenSource {
  Model() : EigenSource(ns, {{1.0, 0.4, 0.2}, {-0.5, 1.0, 0.3}, {0.3, -0.2, 1.0}}, {lam.begin(), lam.end()}) {}
  // Eigen-coordinates b = V^-1 (phi - phieq) of a state (h, p, phi).
  Vec coords(const double* y) const {
    Vec d(ns);
    for (int j = 0; j < ns; ++j) d[j] = y[2 + j] - phieq[j];
    return EigenSource::coords(d.data());
  }
  Vec phi(const Vec& b) const {
    Vec p = displacement(b);
    for (int j = 0; j < ns; ++j) p[j] += phieq[j];
    return p;
  }
};
const Model model;

// The source term in the whole state (h, p, phi): no rates of enthalpy and
// pressure.
void use_linear_source() {
  Vec yeq = {0.0, 0.0};
  yeq.insert(yeq.end(), phieq.begin(), phieq.end());
  qs::testing::LinearSource::use(qs::testing::embedded(model.a, ns, 2, n), yeq);
}

// A relaxation grid: a line of ni points (ndim 1) or an ni x nk rectangle.
struct Grid {
  int ndim, ni, nk, nvert, ncell, n2dim, nprop;
  Vec prop;
  std::vector<int> icord, iret, iy, ivert;
  std::vector<std::string> names;
  Vec cmat = Vec(3 * n, 0.5);
  Grid(int ndim_, int ni_, int nk_) : ndim(ndim_), ni(ni_), nk(ndim_ == 1 ? 1 : nk_) {
    nvert = ni * nk;
    ncell = ndim == 1 ? ni - 1 : (ni - 1) * (nk - 1);
    n2dim = 1 << ndim;
    nprop = ndim + 2 * n + 15 + 2 * n;
    prop.assign(static_cast<std::size_t>(nprop * nvert), 0.0);
    icord.assign(static_cast<std::size_t>(ndim * nvert), 0);
    iret.assign(static_cast<std::size_t>(nvert), 0);
    iy.assign(static_cast<std::size_t>(ndim * ncell), 0);
    ivert.assign(static_cast<std::size_t>(n2dim * ncell), 0);
    for (int p = 1; p <= nprop; ++p) {
      char b[16];
      std::snprintf(b, sizeof b, "prop%-4d", p);
      names.emplace_back(std::string(b).substr(0, 8));
    }
    for (int k = 1; k <= nk; ++k)
      for (int j = 1; j <= ni; ++j) {
        const int l = j + (k - 1) * ni;
        icord[ndim * (l - 1)] = j;
        if (ndim == 2) icord[ndim * (l - 1) + 1] = k;
        const bool edge = j == 1 || j == ni || (ndim == 2 && (k == 1 || k == nk));
        iret[l - 1] = edge ? -1 : 0;
        prop[nprop * (l - 1)] = j;
        if (ndim == 2) prop[nprop * (l - 1) + 1] = k;
      }
    int c = 0;
    for (int k = 1; k <= std::max(nk - 1, 1); ++k)
      for (int j = 1; j <= ni - 1; ++j, ++c) {
        const int base = j + (k - 1) * ni;
        iy[ndim * c] = j;
        if (ndim == 2) iy[ndim * c + 1] = k;
        ivert[n2dim * c] = base;
        ivert[n2dim * c + 1] = base + 1;
        if (ndim == 2) {
          ivert[n2dim * c + 2] = base + ni;
          ivert[n2dim * c + 3] = base + ni + 1;
        }
      }
  }
  double* state(int l) { return prop.data() + nprop * (l - 1) + ndim; }
  void set(int l, const Vec& b, const qs::testing::ConstCpSpecies& sp) {
    const Vec p = model.phi(b);
    double* y = state(l);
    y[0] = sp.enthalpy(phieq, tk);  // one enthalpy for the whole grid
    y[1] = pressure;
    for (int j = 0; j < ns; ++j) y[2 + j] = p[j];
  }
};

// The relaxation's grid record of a line of three vertices with vertex codes
// CODES and neighbours NEIGH, for ZETA and DELTAT.
std::unique_ptr<qs::Binva> line_grid(double zeta, double deltat, const int (&codes)[3], const int (&neigh)[6]) {
  auto grid = std::make_unique<qs::Binva>();
  grid->zeta = zeta;
  grid->deltat = deltat;
  grid->nvert = 3;
  grid->n = n;
  grid->ndim = 1;
  std::copy(std::begin(codes), std::end(codes), grid->iretin.begin());
  std::copy(std::begin(neigh), std::end(neigh), grid->neigh.begin());
  return grid;
}

class Relaxation : public qs::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_src_ = qs::mansrc;
    saved_blocor_ = qs::blocor;
    saved_nlim_ = qs::blimit.nlim;
    saved_nulim_ = qs::bulimi.nulim;
    qs::mansrc = {qs::testing::linear_rhs, qs::testing::linear_jac};
    use_linear_source();
    qs::blimit.nlim = 0;
    qs::bulimi.nulim = 0;
    ipar_[2] = ns;
    ipar_[9] = 1;
    ipar_[12] = 4;
  }
  void TearDown() override {
    qs::mansrc = saved_src_;
    qs::blocor = saved_blocor_;
    qs::blimit.nlim = saved_nlim_;
    qs::bulimi.nulim = saved_nulim_;
    for (int u : {1001, 1002})
      if (fio::is_open(u)) fio::close(u);
    EngineTest::TearDown();
  }
  // Table layout of a grid: coordinates, state, rates, diagnostics.
  static void layout(const Grid& g) {
    qs::blocor.ilstat = g.ndim + 1;
    qs::blocor.ilrate = qs::blocor.ilstat + n;
    qs::blocor.ilpar = qs::blocor.ilrate + n;
  }
  // Hands the grid G to the relaxation as the generator hands over its table
  // (three controlled variables), and takes the relaxed grid back.
  void run_inertm(Grid& g) {
    qs::GeneratorTable t;
    t.n = n;
    t.nc = 3;
    t.ndim = g.ndim;
    t.n2dim = g.n2dim;
    t.nprop = g.nprop;
    t.ncell = g.ncell;
    t.nvert = g.nvert;
    auto trade = [&] {
      t.prop.swap(g.prop);
      t.icord.swap(g.icord);
      t.iret.swap(g.iret);
      t.iy.swap(g.iy);
      t.ivert.swap(g.ivert);
      t.symprp.swap(g.names);
      t.cmat.swap(g.cmat);
    };
    trade();
    t.rpar = rpar_;
    t.ipar = ipar_;
    qs::inertm(t, 0, 0);
    trade();
  }
  // Runs the relaxation with `answers` on standard input where it has to end
  // the run with status 1 and a message matching `pattern`; returns what it
  // wrote.
  std::string relax_to_end(Grid& g, const char* answers, const char* pattern) {
    layout(g);
    {
      std::FILE* a = std::fopen("answers.txt", "w");
      std::fputs(answers, a);
      std::fclose(a);
    }
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                    "death.txt",
                    [&] {
                      (void)std::freopen("answers.txt", "r", stdin);
                      (void)std::freopen("death.txt", "w", stdout);
                      run_inertm(g);
                    }),
                ::testing::ExitedWithCode(1), pattern);
    return qelkin::testing::read_file("death.txt");
  }
  // Runs the relaxation with the answers on standard input.
  void relax(Grid& g, const std::string& answers) {
    layout(g);
    {
      std::FILE* a = std::fopen("answers.txt", "w");
      std::fputs(answers.c_str(), a);
      std::fclose(a);
    }
    ASSERT_NE(std::freopen("answers.txt", "r", stdin), nullptr);
    qs::testing::with_listing("listing.txt", [&] {
      run_inertm(g);
    });
    (void)std::freopen("/dev/null", "r", stdin);
    listing_ = qelkin::testing::read_file("listing.txt");
  }
  // The (errtot, errmax, vertex) of every step line.
  std::vector<std::array<double, 3>> steps() const {
    std::vector<std::array<double, 3>> out;
    const std::regex re(R"(Iter\.Step +(\d+), errtot= *(\S+), errmax= *(\S+) at +(\d+))");
    for (std::sregex_iterator it(listing_.begin(), listing_.end(), re), end; it != end; ++it)
      out.push_back({std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return out;
  }
  qs::testing::ConstCpSpecies species_{{0.028, 0.032, 0.004}, {29.1, 29.4, 20.8}};
  double rpar_[4] = {};
  int ipar_[40] = {};
  std::string listing_;
  qs::Mansrc saved_src_{};
  qs::Blocor saved_blocor_{};
  int saved_nlim_ = 0, saved_nulim_ = 0;
};

struct Case {
  const char* what;
  int ndim;
  double zeta;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class RelaxesOntoSlowManifold : public Relaxation, public ::testing::WithParamInterface<Case> {};

TEST_P(RelaxesOntoSlowManifold, PerturbedInteriorReturnsEdgesStay) {
  const Case c = GetParam();
  Grid g(c.ndim, 5, 4);
  for (int k = 1; k <= g.nk; ++k)
    for (int j = 1; j <= g.ni; ++j) {
      const int l = j + (k - 1) * g.ni;
      Vec b = {0.5 * j, c.ndim == 2 ? 0.4 * k : 0.0, 0.0};
      if (g.iret[l - 1] == 0) {
        // Off the manifold along the fast directions.
        b[2] = 0.3 * (j % 2 ? 1.0 : -1.0);
        if (c.ndim == 1) b[1] = 0.2 * j;
      }
      g.set(l, b, species_);
    }
  const Grid before = g;
  char answers[64];
  std::snprintf(answers, sizeof answers, "%g 1.0\n60\n", c.zeta);
  relax(g, answers);

  const auto s = steps();
  ASSERT_EQ(s.size(), 60u) << listing_;
  EXPECT_GT(s.front()[1], 1e-3);
  EXPECT_LT(s.back()[1], 1e-9 * s.front()[1]);
  const int nslow = c.ndim;
  for (int l = 1; l <= g.nvert; ++l) {
    const Vec b = model.coords(g.state(l));
    // Enthalpy and pressure are not touched.
    EXPECT_DOUBLE_EQ(g.state(l)[0], const_cast<Grid&>(before).state(l)[0]) << l;
    EXPECT_DOUBLE_EQ(g.state(l)[1], pressure) << l;
    for (int k = nslow; k < ns; ++k) EXPECT_NEAR(b[k], 0.0, 1e-8) << "vertex " << l << " fast coordinate " << k;
    if (g.iret[l - 1] == -1) {
      for (int j = 0; j < n; ++j) EXPECT_EQ(g.state(l)[j], const_cast<Grid&>(before).state(l)[j]);
    }
  }
  // Codes: 0 with all lattice neighbours, -1 otherwise; the rates are the
  // source term of the relaxed states.
  for (int l = 1; l <= g.nvert; ++l) {
    const int k0 = qs::blocor.ilpar;
    const double* row = g.prop.data() + g.nprop * (l - 1);
    EXPECT_EQ(row[k0 - 1], g.iret[l - 1]);
    Vec f(n);
    int ierr = 0;
    qs::testing::linear_rhs(n, 0.0, g.state(l), f.data(), nullptr, nullptr, ierr);
    for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(row[qs::blocor.ilrate - 1 + j], f[j]);
    // Temperature of the constant-cp mixture at the kept enthalpy.
    const double* y = g.state(l);
    double cpsum = 0.0;
    const double cp[3] = {29.1, 29.4, 20.8};
    for (int j = 0; j < ns; ++j) cpsum += y[2 + j] * cp[j];
    EXPECT_NEAR(row[k0 + 10 - 1], y[0] / cpsum, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(LinearSource, RelaxesOntoSlowManifold,
                         ::testing::Values(Case{"line_reaction_only", 1, 0.0},
                                           Case{"line_constant_diffusion", 1, 0.05},
                                           Case{"rectangle_reaction_only", 2, 0.0},
                                           Case{"rectangle_constant_diffusion", 2, 0.05}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Relaxation, RelaxedTableIsWrittenToItsFile) {
  Grid g(1, 4, 1);
  for (int l = 1; l <= g.nvert; ++l) g.set(l, {0.5 * l, 0.1 * (l == 2), 0.0}, species_);
  relax(g, "0 1\n5\n");
  fio::flush_all();
  Grid back(1, 4, 1);
  int nprop = back.nprop, c1 = 0, c2 = 0, nv = 0, nd = 1, nsp = 0, nr = 0, mix = 0;
  fio::open(1002, "fort.1002", fio::OpenStatus::old);
  qs::iogpar(0, 1002, nprop, c1, c2, nv, nd, back.n2dim, nsp, nr, back.iy.data(), back.ivert.data(),
             back.icord.data(), back.iret.data(), back.prop.data(), back.names.data(), back.cmat.data(), mix, 3);
  EXPECT_EQ(nv, 4);
  EXPECT_EQ(c2, 3);
  EXPECT_EQ(nsp, ns);
  EXPECT_EQ(back.iret, (std::vector<int>{-1, 0, 0, -1}));
  for (std::size_t k = 0; k < g.prop.size(); ++k) EXPECT_NEAR(back.prop[k], g.prop[k], 1e-12 * std::fabs(g.prop[k]));
  EXPECT_TRUE(std::filesystem::exists("fort.1001"));
}

TEST_F(Relaxation, NoStepCountStillMakesOneStep) {
  Grid g(1, 4, 1);
  for (int l = 1; l <= g.nvert; ++l) g.set(l, {0.5 * l, 0.0, 0.1}, species_);
  relax(g, "0.0, 0.5\n0\n");
  EXPECT_EQ(steps().size(), 1u);
  EXPECT_NE(listing_.find("Iter.Step     1,"), std::string::npos) << listing_;
  EXPECT_NE(listing_.find("start -INERTM-"), std::string::npos);
}

TEST_F(Relaxation, GridOfFixedVerticesDoesNotMove) {
  Grid g(1, 4, 1);
  for (int l = 1; l <= g.nvert; ++l) {
    g.set(l, {0.5 * l, 0.2, 0.1}, species_);
    g.iret[l - 1] = 5;
  }
  const Vec prop0 = g.prop;
  relax(g, "0 1\n3\n");
  const auto s = steps();
  ASSERT_EQ(s.size(), 3u);
  for (const auto& x : s) {
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[2], s.front()[2]);  // the vertex of the previous report
  }
  for (int l = 1; l <= g.nvert; ++l)
    for (int j = 0; j < n; ++j) EXPECT_EQ(g.state(l)[j], prop0[g.nprop * (l - 1) + 1 + j]);
  // The codes of the table come from the neighbour check.
  EXPECT_EQ(g.iret, (std::vector<int>{-1, 0, 0, -1}));
}

// Standard input that ends or holds no numbers ends the run: message, banner,
// non-zero status; never a loop.
class DialogueFails : public Relaxation, public ::testing::WithParamInterface<const char*> {};

TEST_P(DialogueFails, WithMessageAndAbnormalEnd) {
  Grid g(1, 4, 1);
  for (int l = 1; l <= g.nvert; ++l) g.set(l, {0.5 * l, 0.0, 0.0}, species_);
  const std::string out =
      relax_to_end(g, GetParam(), "-INERTM-: (END OF FILE|UNREADABLE ANSWER) ON STANDARD INPUT WHERE [A-Z,]+ WAS ASKED FOR");
  EXPECT_NE(out.find("ON STANDARD INPUT WHERE"), std::string::npos) << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
  EXPECT_EQ(out.find("Iter.Step"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogueFails,
                         ::testing::Values("", "abc def\n", "0.0 1.0\n", "0.0 1.0\nmany\n", "0.5\n"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return *i.param == '\0' ? std::string("NoAnswer")
                                                   : "Answer_" + qelkin::testing::test_name(i.param);
                         });

// Answers that are not finite or outside the accepted ranges end the run
// with the answer, its value and the range, before any step: 1e999 reads as
// an infinity, and a step count of 2**31-1 would run for ever.
struct Absurd {
  const char* input;
  const char* message;
};
void PrintTo(const Absurd& c, std::ostream* os) { *os << c.input; }

class DialogueRefuses : public Relaxation, public ::testing::WithParamInterface<Absurd> {};

TEST_P(DialogueRefuses, NonFiniteAndAbsurdAnswersNamingTheRange) {
  Grid g(1, 4, 1);
  for (int l = 1; l <= g.nvert; ++l) g.set(l, {0.5 * l, 0.0, 0.0}, species_);
  const std::string out = relax_to_end(g, GetParam().input, "ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE");
  EXPECT_NE(out.find(std::string("ERROR - -INERTM-: ANSWER ") + GetParam().message), std::string::npos) << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
  EXPECT_EQ(out.find("Iter.Step"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueRefuses,
    ::testing::Values(
        Absurd{"1e999 1.0\n5\n",
               "ZETA =    Infinity ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE -1.0E+10 <= ZETA <= 1.0E+10"},
        Absurd{"NaN 1.0\n5\n", "ZETA =         NaN"},
        Absurd{"0.0 -1.0\n5\n", "DELTAT = -1.0000E+00 ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE 0 < DELTAT <= 1.0E+10"},
        Absurd{"0.0 0.0\n5\n", "DELTAT =  0.0000E+00"},
        Absurd{"0.0 -1e999\n5\n", "DELTAT =   -Infinity"},
        Absurd{"0.0 1.0\n2147483647\n",
               "NSTMAX =  2.1475E+09 ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE 0 <= NSTMAX <= 1000000"},
        Absurd{"0.0 1.0\n-3\n", "NSTMAX = -3.0000E+00"}));

// A grid of one point has no neighbour along its lattice direction: the run
// ends naming the vertex and the direction, with the banner (the
// differences cannot be taken).
TEST_F(Relaxation, GridWithoutNeighboursInADirectionEndsTheRun) {
  Grid g(1, 1, 1);
  for (int l = 1; l <= g.nvert; ++l) g.set(l, {0.5 * l, 0.0, 0.0}, species_);
  const std::string out = relax_to_end(g, "0.0 1.0\n5\n", "NO NEIGHBOUR IN LATTICE DIRECTION");
  EXPECT_NE(out.find(" -INERTM-: VERTEX     1 OF THE GRID HAS NO NEIGHBOUR IN LATTICE DIRECTION 1"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
  EXPECT_EQ(out.find("Iter.Step"), std::string::npos) << out;
}

// The right-hand side at single vertices: modes of ZETA and fixed vertices.
TEST_F(Relaxation, RightHandSideModes) {
  Grid g(1, 3, 1);
  for (int l = 1; l <= g.nvert; ++l) g.set(l, {0.5 * l, 0.3 * (l == 2), 0.05 * (l == 2)}, species_);
  std::vector<double> y(static_cast<std::size_t>(n * g.nvert));
  for (int l = 1; l <= g.nvert; ++l)
    for (int j = 0; j < n; ++j) y[n * (l - 1) + j] = g.state(l)[j];
  const int neigh[] = {0, 2, 1, 3, 2, 0};
  const int codes[] = {-1, 0, -1};
  auto rhs = [&](double zeta, double dt) {
    Vec f(y.size(), 7.0), ddd(3, 9.0);
    qs::testing::with_listing("rhs.txt", [&] {
      qs::desinv(*line_grid(zeta, dt, codes, neigh), 1, ns, y.data(), f.data(), rpar_, ipar_, ddd.data(), 4);
    });
    for (double d : ddd) EXPECT_EQ(d, 0.0);
    return f;
  };
  const Vec f0 = rhs(0.0, 0.5);
  // Fixed vertices get F = 0.
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(f0[j], 0.0);
    EXPECT_EQ(f0[2 * n + j], 0.0);
  }
  // ZETA = 0: F = (I - dt Q J)^-1 Q f, Q the projector normal to the
  // tangent (Y3 - Y1)/2 (central: the rate points backwards along one
  // difference and forwards along the other in this grid, or the choice is
  // checked below through Q f being normal to the chosen column).
  const Vec f31 = rhs(1e-31, 0.5);
  for (std::size_t k = 0; k < f0.size(); ++k) EXPECT_EQ(f31[k], f0[k]);
  // Rows 1 and 2 stay 0 (no enthalpy or pressure change).
  EXPECT_EQ(f0[n + 0], 0.0);
  EXPECT_EQ(f0[n + 1], 0.0);
  // Independent check: solve (I - dt Q J) F = Q f for the chosen tangent.
  const std::string trace = qelkin::testing::read_file("rhs.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(trace, m, std::regex(R"(IUPW\s+(-?\d))"))) << trace;
  const int iupw = std::stoi(m[1]);
  Vec t(n);
  for (int j = 0; j < n; ++j) {
    const double fw = y[2 * n + j] - y[n + j], bw = y[n + j] - y[j];
    t[j] = iupw > 0 ? fw : iupw < 0 ? bw : 0.5 * (fw + bw);
  }
  double tt = 0.0;
  for (double x : t) tt += x * x;
  Vec q(n * n), jm(n * n), fsrc(n), bmat(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) q[i + n * j] = (i == j) - t[i] * t[j] / tt;
  int ierr = 0;
  qs::testing::linear_rhs(n, 0.0, y.data() + n, fsrc.data(), nullptr, nullptr, ierr);
  qs::testing::linear_jac(n, 0.0, y.data() + n, nullptr, jm.data(), nullptr, nullptr, ierr);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += q[i + n * k] * jm[k + n * j];
      bmat[i + n * j] = (i == j) - 0.5 * s;
    }
  // Residual of (I - dt Q J) F - Q f at the computed F.
  for (int i = 0; i < n; ++i) {
    double r = 0.0;
    for (int j = 0; j < n; ++j) r += bmat[i + n * j] * f0[n + j] - q[i + n * j] * fsrc[j];
    EXPECT_NEAR(r, 0.0, 1e-10 * (1.0 + std::fabs(fsrc[i]))) << i;
  }
  // A constant coefficient ZETA adds TR = ZETA (Y1 - 2 Y2 + Y3), divided by
  // the ideal-gas density of vertex 2 (row 2 not); the tangent follows the
  // upwind table on r = f + TR.  By hand: F = (I - dt Q J)^-1 (Q f + R Q TR).
  const double zeta = 1e-3;
  const Vec fd = rhs(zeta, 0.5);
  {
    const double* y1 = y.data();
    const double* y2 = y.data() + n;
    const double* y3 = y.data() + 2 * n;
    Vec tr(n), r(n), gf(n), gb(n);
    for (int j = 0; j < n; ++j) {
      tr[j] = zeta * (y1[j] - 2.0 * y2[j] + y3[j]);
      r[j] = fsrc[j] + tr[j];
      gf[j] = y3[j] - y2[j];
      gb[j] = y2[j] - y1[j];
    }
    double difo = 0.0, diba = 0.0;
    for (int j = 0; j < n; ++j) {
      difo += r[j] * gf[j];
      diba += r[j] * gb[j];
    }
    // The upwind table: -1 backward, 0 central, +1 forward.
    int up = 0;
    if (diba < 0.0) up = difo < 0.0 ? 1 : 0;
    else if (difo <= 0.0) up = std::fabs(diba) > std::fabs(difo) ? -1 : 1;
    else up = diba == 0.0 ? 0 : -1;
    Vec g(n);
    for (int j = 0; j < n; ++j) g[j] = up > 0 ? gf[j] : up < 0 ? gb[j] : 0.5 * (gf[j] + gb[j]);
    double gg = 0.0;
    for (double x : g) gg += x * x;
    // Vertex 2: h = sum phi cp T, p = rho R T sum phi.
    double sphi = 0.0, scp = 0.0;
    const double cp[ns] = {29.1, 29.4, 20.8};
    for (int j = 0; j < ns; ++j) {
      sphi += y2[2 + j];
      scp += y2[2 + j] * cp[j];
    }
    const double temp = y2[0] / scp;
    const double rho = y2[1] / (8.3143 * temp * sphi);
    Vec qm(n * n), rhs_hand(n), bm(n * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) qm[i + n * j] = (i == j) - g[i] * g[j] / gg;
    for (int i = 0; i < n; ++i) {
      double qf = 0.0, qt = 0.0;
      for (int j = 0; j < n; ++j) {
        qf += qm[i + n * j] * fsrc[j];
        qt += qm[i + n * j] * tr[j];
      }
      rhs_hand[i] = qf + (i == 1 ? qt : qt / rho);
      for (int j = 0; j < n; ++j) {
        double sq = 0.0;
        for (int k = 0; k < n; ++k) sq += qm[i + n * k] * jm[k + n * j];
        bm[i + n * j] = (i == j) - 0.5 * sq;
      }
    }
    // The diffusion part lies far above the tolerance of the check below.
    double fmax = 0.0;
    for (int i = 0; i < n; ++i) fmax = std::max(fmax, std::fabs(fsrc[i]));
    EXPECT_GT(std::fabs(tr[2]) / rho, 1e3 * 1e-9 * (1.0 + fmax));
    for (int i = 0; i < n; ++i) {
      double res = -rhs_hand[i];
      for (int j = 0; j < n; ++j) res += bm[i + n * j] * fd[n + j];
      EXPECT_NEAR(res, 0.0, 1e-9 * (1.0 + std::fabs(rhs_hand[i]))) << i;
    }
    double change = 0.0;
    for (int j = 0; j < n; ++j) change = std::max(change, std::fabs(fd[n + j] - f0[n + j]));
    EXPECT_GT(change, 0.0);
  }
  // A state outside the user domain does not move.
  qs::bulimi.nulim = 1;
  for (int j = 0; j < n; ++j) qs::bulimi.aulim[j] = j == 2 ? 1.0 : 0.0;  // phi1 >= 1e6
  qs::bulimi.b(1, 1) = 1e6;
  const Vec fu = rhs(0.0, 0.5);
  for (double x : fu) EXPECT_EQ(x, 0.0);
  EXPECT_NE(qelkin::testing::read_file("rhs.txt").find("Y in boundary domain"), std::string::npos);
}

// ZETA < 0: the diffusion term comes from the flux matrices of the transport
// model and the gradient of the start grid.  On a straight line of three
// vertices (Y1 = Y2 - d, Y3 = Y2 + 2 d) every tangent choice is parallel to
// d, so Q = I - d d^T / |d|^2 by hand whatever the upwind test picks.  Then
// (i) ZETA < -100 is pure diffusion: normal to d and quadratic in the start
// grid gradient (a = P GRAD grows with it, TR = a^2 H); (ii) -100 <= ZETA < 0
// adds the source term through the implicit factor: (I - dt Q J) F(-1) =
// Q f + F(-101); (iii) only the sign and the -100 threshold of ZETA count.
TEST_F(Relaxation, RightHandSideWithStartGridGradients) {
  const Vec d = {0.0, 0.0, 0.4, -0.3, 0.2};
  Vec y(3 * n);
  {
    Grid g(1, 3, 1);
    g.set(2, {0.6, 0.2, 0.01}, species_);
    for (int j = 0; j < n; ++j) {
      y[n + j] = g.state(2)[j];
      y[j] = y[n + j] - d[j];
      y[2 * n + j] = y[n + j] + 2.0 * d[j];
    }
  }
  const int neigh[] = {0, 2, 1, 3, 2, 0};
  const int codes[] = {-1, 0, -1};
  const qs::Grafi saved_grafi = qs::grafi;
  const qs::Bindl saved_bindl = qs::bindl;
  qs::bindl.ndl1 = 3;
  qs::bindl.ndl2 = 4;
  qs::grafi.nl = 1;
  qs::grafi.nk = 1;
  qs::setgfi(n);
  qs::grafi.ddd(1, 1) = 2.5e-5;
  auto rhs = [&](double zeta, double scale, Vec* ddd_out = nullptr) {
    for (int j = 1; j <= n; ++j) qs::grafi.gra(j, 1, 1) = scale * 3.0 * d[j - 1];
    Vec f(y.size(), 7.0), ddd(3, 9.0);
    qs::testing::with_listing("rhs.txt", [&] {
      qs::desinv(*line_grid(zeta, 0.5, codes, neigh), 1, ns, y.data(), f.data(), rpar_, ipar_, ddd.data(), 4);
    });
    if (ddd_out != nullptr) *ddd_out = ddd;
    return Vec(f.begin() + n, f.begin() + 2 * n);  // vertex 2
  };
  Vec ddd;
  const Vec fdif = rhs(-101.0, 1.0, &ddd);
  // The diffusivity of the start grid at every vertex.
  for (double x : ddd) EXPECT_EQ(x, 2.5e-5);
  const Vec fdif2 = rhs(-101.0, 2.0);
  double dd = 0.0, fd = 0.0, fmax = 0.0;
  for (int j = 0; j < n; ++j) {
    dd += d[j] * d[j];
    fd += fdif[j] * d[j];
    fmax = std::max(fmax, std::fabs(fdif[j]));
  }
  ASSERT_GT(fmax, 0.0);
  EXPECT_NEAR(fd / std::sqrt(dd), 0.0, 1e-12 * fmax);
  EXPECT_EQ(fdif[1], 0.0);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(fdif2[j], 4.0 * fdif[j], 1e-12 * fmax) << j;
  // Source and diffusion.
  const Vec fboth = rhs(-1.0, 1.0);
  Vec fsrc(n), jm(n * n);
  int ierr = 0;
  qs::testing::linear_rhs(n, 0.0, y.data() + n, fsrc.data(), nullptr, nullptr, ierr);
  qs::testing::linear_jac(n, 0.0, y.data() + n, nullptr, jm.data(), nullptr, nullptr, ierr);
  Vec q(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) q[i + n * j] = (i == j) - d[i] * d[j] / dd;
  for (int i = 0; i < n; ++i) {
    double res = 0.0, scale = 1.0;
    for (int j = 0; j < n; ++j) {
      double qj = 0.0;
      for (int k = 0; k < n; ++k) qj += q[i + n * k] * jm[k + n * j];
      res += ((i == j) - 0.5 * qj) * fboth[j];
      res -= q[i + n * j] * fsrc[j];
      scale += std::fabs(q[i + n * j] * fsrc[j]);
    }
    res -= fdif[i];
    EXPECT_NEAR(res, 0.0, 1e-10 * scale) << i;
  }
  // Only the modes count, not the value of a negative ZETA.
  EXPECT_EQ(rhs(-100.0, 1.0), fboth);
  EXPECT_EQ(rhs(-1e-3, 1.0), fboth);
  EXPECT_EQ(rhs(-100.5, 1.0), fdif);
  qs::grafi = saved_grafi;
  qs::bindl = saved_bindl;
}

}  // namespace
