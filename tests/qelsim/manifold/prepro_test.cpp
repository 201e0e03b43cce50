// Post-processing of a finished table into fort.96: the column layout and
// names, an empty table against a hand-written golden file, and a
// hydrogen-air line of three vertices whose processed rows are compared,
// file against expected text, with the state, the given rates and the
// transport data of each vertex's state (differences per lattice step by
// hand, fluxes of the transport routines for the gradients that a unit
// gradient of the table coordinate causes).  Also the stops, and the
// automatic parametrisation with the engine's source term at such a state.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/xxxin.h"
#include "qelsim/program.h"
#include "support/capture.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;
using Vec = std::vector<double>;

// ---- Expected table-file text --------------------------------------------------------

std::string e20(double v) {
  // Builds one real number as a right-justified field of 20 columns, so 1.5 becomes one blank and
  // 1.5000000000000E+00, and a negative value fills all 20 columns.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13E", v);
  std::string s = buf;
  const auto e = s.find('E');
  const int ex = std::atoi(s.c_str() + e + 1);
  // A three-digit exponent drops its E, as Fortran output does: 1E-100 is written
  // 1.0000000000000-100. With the E kept, a negative value would take 21 characters and the
  // padding count below, an unsigned difference, would wrap around.
  if (std::abs(ex) >= 100) s = s.substr(0, e) + (ex < 0 ? "-" : "+") + std::to_string(std::abs(ex));
  return std::string(20 - s.size(), ' ') + s;
}

// Writes an array as records of `per` items, the last one possibly shorter: seven values at six
// per record give two lines. An empty array still gives one blank line.
template <class T, class F>
void records(std::ostringstream& o, const std::vector<T>& v, int per, F item) {
  if (v.empty()) o << "\n";
  for (std::size_t i = 0; i < v.size(); ++i) {
    o << item(v[i]);
    if ((i + 1) % per == 0 || i + 1 == v.size()) o << "\n";
  }
}

// The content that fort.96 should have, as plain fields; text() turns it into the file. The tests
// fill it without calling the post-processing, so layout and numbers are checked independently of
// it.
struct Expected {
  int itheta = 1, ncell = 0, nvert = 0, ndim = 1, nspec = 2, nreac = 0, nc = 3;
  Vec cmat, prop;
  std::vector<std::string> names;
  std::vector<int> iy, ivert, icord, iret;
  std::string text() const {
    std::ostringstream o;
    auto i8 = [](int v) {
      char b[16];
      std::snprintf(b, sizeof b, "%8d", v);
      return std::string(b);
    };
    o << ">THE\n" << itheta << "\n<   \n>CMA\n";
    records(o, cmat, 6, e20);
    o << "<   \n>MIX\n1\n<   \n>RED\n" << i8(static_cast<int>(names.size())) << " Properties\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      o << names[i];
      // Five blanks stand between names but none after the last name of a record, so a full record
      // of six 8-character names is 73 columns long.
      o << ((i + 1) % 6 == 0 || i + 1 == names.size() ? "\n" : "     ");
    }
    o << "<   \n>TAB\n";
    // One record of nine 8-column integers. The cell count is written twice, and the row width
    // comes from the number of names, so names and prop have to agree.
    for (int v : {ncell, ncell, nvert, ndim, static_cast<int>(names.size()), nspec, nreac, 0, nc}) o << i8(v);
    o << "\n";
    // Each of the four index arrays starts on a new record. With two cells and three vertices each
    // fits on one line, which the test that searches for >TAB relies on.
    for (const auto* a : {&iy, &ivert, &icord, &iret}) records(o, *a, 10, i8);
    records(o, prop, 6, e20);
    o << "<   \n";
    return o.str();
  }
};

// Splits at newlines; a final newline adds no empty last element.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Reads back what e20 writes, including numbers without an E. The search for the exponent sign
// starts after the first digit, so a leading minus is skipped: -1.0000000000000-100 becomes
// -1.0000000000000E-100 before strtod sees it.
double field(const std::string& f) {
  std::string s = f;
  const auto p = s.find_first_of("+-", s.find_first_not_of(" -") + 1);
  if (s.find('E') == std::string::npos && p != std::string::npos) s.insert(p, "E");
  return std::strtod(s.c_str(), nullptr);
}

// Whole files: text records equal, real records equal field by field to
// rounding of the last digits.
void expect_same_table(const std::string& got, const std::string& want) {
  // The ASSERT macros leave this helper, not the calling test, so a mismatch in the number of
  // records ends the comparison here while the caller carries on.
  const auto g = lines(got), w = lines(want);
  ASSERT_EQ(g.size(), w.size()) << got;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (g[i] == w[i]) continue;
    ASSERT_EQ(g[i].size(), w[i].size()) << "record " << i + 1 << "\n" << g[i] << "\n" << w[i];
    // Records that differ as text are compared as reals, which needs whole 20-column fields. Three
    // integers make 24 columns, so a difference in such a record fails at this point.
    ASSERT_EQ(w[i].size() % 20, 0u) << "record " << i + 1 << "\n" << g[i] << "\n" << w[i];
    for (std::size_t k = 0; k < w[i].size(); k += 20) {
      const double a = field(g[i].substr(k, 20)), b = field(w[i].substr(k, 20));
      // The tolerance is relative to the larger magnitude; the added 1e-30 lets a zero match a
      // tiny rounding remainder.
      EXPECT_NEAR(a, b, 1e-9 * std::max(std::abs(a), std::abs(b)) + 1e-30)
          << "record " << i + 1 << " field " << k / 20 + 1;
    }
  }
}

// ---- Column layout --------------------------------------------------------------------

TEST(PreproLayout, GroupsOfTheProcessedRow) {
  // The inputs that matter are the species count in ipar[2], the element count in ipar[5] and the
  // choice of state variables in ipar[9], which isetup hands back as ns, ne and ieq.
  int ipar[12] = {};
  ipar[2] = 2;
  ipar[5] = 1;
  ipar[9] = 1;
  int ns = 0, ne = 0, ieq = 0, npropn = 0;
  qs::isetup(1, 4, 15, ns, ne, ieq, npropn, ipar);
  EXPECT_EQ(ns, 2);
  EXPECT_EQ(ne, 1);
  EXPECT_EQ(ieq, 1);
  // With one dimension, four state values and two species: 4*1 + 2*4 + 16 + (4 + 2)*1 = 34.
  EXPECT_EQ(npropn, 34);
  // Apart from the row width w[7] = 34 and the zero w[9], these are 1-based first columns: state
  // at 2, coordinate rate at 6, 15 diagnostics from 7, parametrisation row at 22, species fluxes
  // at 26, heat flux at 28, lattice coordinate at 29 and the given rates from 30. Column 34 holds
  // the viscosity.
  EXPECT_EQ(qs::blocpr.w, (std::array<int, 11>{1, 2, 6, 7, 22, 26, 28, 34, 29, 0, 30}));
  // Two dimensions, twelve state values, ten species.
  ipar[2] = 10;
  qs::isetup(2, 12, 15, ns, ne, ieq, npropn, ipar);
  // The same formula gives 8 + 24 + 16 + 44 = 92 columns; the flux and parametrisation groups
  // occur once per dimension.
  EXPECT_EQ(npropn, 4 * 2 + 2 * 12 + 16 + (12 + 10) * 2);
}

// ---- Empty table ------------------------------------------------------------------------

// Input names of a one-dimensional table of state (H, P, A, B).
std::vector<std::string> small_names() {
  // The order is that of the generator's row: rate, state, source terms, diagnostics, then two
  // groups of four, 32 names in all. The column starts set in qs::blocor have to match it.
  std::vector<std::string> s = {"  1-Rate", "H       ", "P       ", "A       ", "B       ",
                                "rH      ", "rP      ", "rA      ", "rB      "};
  for (const auto& d : qs::diagnostic_names()) s.push_back(d);
  for (int i = 1; i <= 8; ++i) s.push_back("la      ");
  return s;
}

// Saves the global blocks that the tests change and puts them back afterwards, so that one test
// does not influence the next. Derived fixtures call this SetUp first and this TearDown last.
class Prepro : public qt::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_blocor_ = qs::blocor;
    saved_ildmop_ = qs::ildmop;
    saved_nreac_ = diviva::bnreac;
    qs::ildmop.itheta = 1;
    qs::ildmop.itrans2 = 1;
    write_file("answers.txt", "1\n1\n2\n");
  }
  void TearDown() override {
    // A test may leave these units connected, and the next one would then go on with the old file.
    for (int u : {86, 96})
      if (fio::is_open(u)) fio::close(u);
    qs::blocor = saved_blocor_;
    qs::ildmop = saved_ildmop_;
    diviva::bnreac = saved_nreac_;
    EngineTest::TearDown();
  }
  qs::Blocor saved_blocor_;
  qs::Ildmop saved_ildmop_;
  diviva::Bnreac saved_nreac_;
};

// The generator's table as the post-processing reads it: a line of NVERT
// vertices in NCELL cells of dimension NDIM, with the given rows and mesh.
struct TableArgs {
  // The members are filled by position in the tests, so changing their order silently changes what
  // a call means. The struct owns nothing; table_of copies the arrays.
  int ndim, n, nc, nzev, nprop, nvert, ncell, n2dim;
  const double* prop;
  const int *icord, *iret, *iy, *ivert;
  const std::string* symprp;
  const double *pmat, *tinv, *t;
  double* rpar;
  int* ipar;
};
// Copies the mesh, rows and matrices into the table, but stores rpar, ipar and the address of ierr
// as pointers, so these must outlive the returned object.
qs::GeneratorTable table_of(const TableArgs& a, int& ierr) {
  qs::GeneratorTable g;
  g.itrm = 4;
  g.ndim = a.ndim;
  g.n = a.n;
  g.nc = a.nc;
  g.nzev = a.nzev;
  g.nprop = a.nprop;
  g.nvert = a.nvert;
  g.ncell = a.ncell;
  g.n2dim = a.n2dim;
  // An empty table still gets storage for one cell and one vertex. The caller's arrays must
  // therefore hold at least one entry even when both counts are zero.
  const auto cells = static_cast<std::size_t>(std::max(a.ncell, 1));
  const auto verts = static_cast<std::size_t>(std::max(a.nvert, 1));
  g.prop.assign(a.prop, a.prop + static_cast<std::size_t>(a.nprop) * verts);
  g.icord.assign(a.icord, a.icord + static_cast<std::size_t>(a.ndim) * verts);
  g.iret.assign(a.iret, a.iret + verts);
  g.iy.assign(a.iy, a.iy + static_cast<std::size_t>(a.ndim) * cells);
  g.ivert.assign(a.ivert, a.ivert + static_cast<std::size_t>(a.n2dim) * cells);
  g.symprp.assign(a.symprp, a.symprp + a.nprop);
  g.cmat.assign(a.pmat, a.pmat + static_cast<std::size_t>(a.nc) * a.n);
  g.tinv.assign(a.tinv, a.tinv + static_cast<std::size_t>(a.n) * a.n);
  g.t.assign(a.t, a.t + static_cast<std::size_t>(a.n) * a.n);
  g.rpar = a.rpar;
  g.ipar = a.ipar;
  g.lrw = 10;
  g.liw = 10;
  g.ierr = &ierr;
  return g;
}

// The parameter is the value of qs::bout.kfino, the option Plots; that block is saved here because
// Prepro does not cover it.
class PreproEmpty : public Prepro, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Prepro::SetUp();
    saved_bout_ = qs::bout;
  }
  void TearDown() override {
    qs::bout = saved_bout_;
    Prepro::TearDown();
  }
  qs::Bout saved_bout_;
};

// Without option Plots no question is asked (standard input is empty); with
// it the table plot asks for its variables.  The files are the same.
TEST_P(PreproEmpty, EmptyTableGivesTheGoldenFile) {
  qs::bout.kfino = GetParam();
  if (GetParam() == 0) write_file("answers.txt", "");
  // The 1-based column starts of the input row: rate 1, state 2 to 5, source terms 6 to 9,
  // diagnostics 10 to 24, and the last group from 25.
  qs::blocor = {1, 2, 6, 10, 25, 0, 25};
  std::vector<std::string> names = small_names();
  const int nprop = static_cast<int>(names.size());
  // Fails early if the number of diagnostic names is no longer 15, which would shift the columns
  // behind them.
  ASSERT_EQ(nprop, 1 + 4 * 4 + 15);
  Vec prop(nprop, 0.0);
  // Three rows by four columns, stored column by column: the rows are (1,0,0,0), (0,1,0,0) and
  // (0,0,0.5,-0.25).
  const Vec pmat = {1, 0, 0, 0, 1, 0, 0, 0, 0.5, 0, 0, -0.25};
  const Vec t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int ipar[12] = {};
  ipar[2] = 2;
  ipar[5] = 1;
  // This number must turn up in diviva::bnreac.nr after the call.
  ipar[8] = 5;
  ipar[9] = 1;
  // Starting from -1 makes sure that the species count checked below was set by the call.
  int ns = -1, ierr = 0;
  // Placeholders for the one vertex and one two-corner cell that table_of copies although both
  // counts are zero.
  int icord[1] = {0}, iret[1] = {0}, iy[1] = {0}, ivert[2] = {0, 0};
  Vec rw(10);
  // A stale longer fort.96 is replaced.
  write_file("fort.96", std::string(5000, 'x') + "\n");
  qt::with_input("answers.txt", [&] {
    qt::with_listing("out.txt", [&] {
      qs::GeneratorTable g = table_of({1, 4, 3, 3, nprop, 0, 0, 2, prop.data(), icord, iret, iy, ivert, names.data(),
                                       pmat.data(), t.data(), t.data(), nullptr, ipar},
                                      ierr);
      qs::prepro(g, 15);
      ns = g.nspec;
    });
  });
  EXPECT_EQ(ns, 2);
  EXPECT_EQ(diviva::bnreac.nr, 5);
  // The comparison is byte for byte, so any change of widths or blanks in the output needs a new
  // golden file.
  EXPECT_EQ(read_file("fort.96"), read_file(qelkin::testing::test_dir() + "/manifold/prepro/empty.fort96"));
  const std::string out = read_file("out.txt");
  int begins = 0, ends = 0;
  for (auto p = out.find("BEGIN OF PREPRO"); p != std::string::npos; p = out.find("BEGIN OF PREPRO", p + 1)) ++begins;
  for (auto p = out.find("END OF PREPRO"); p != std::string::npos; p = out.find("END OF PREPRO", p + 1)) ++ends;
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  // rfind with position 0 tests for a prefix: the plot file puts the table coordinate in front of
  // the table's own columns.
  EXPECT_EQ(read_file("fort.86").rfind("VARIABLES =\n\"Tabco  1\",\"  1-Rate\",\"H       \"", 0), 0u);
  // The prompt has to appear exactly when the option is on.
  EXPECT_EQ(out.find(" enter x-coordinate") != std::string::npos, GetParam() != 0);
}

INSTANTIATE_TEST_SUITE_P(Plots, PreproEmpty, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& i) {
  return std::string(i.param == 0 ? "WithoutPlots" : "WithPlots");
});

// ---- Hydrogen-air line ------------------------------------------------------------------

constexpr int ns = 10, n = ns + 2, nh2o = 8;  // H2O is state value 8

// Cell 1 starts at coordinate 0 and joins vertices 1 and 2; cell 2 starts at -1 and joins vertices
// 3 and 1. Corner numbers are 1-based, while y, ry and ret are indexed from 0 by vertex.
struct Line {
  // Vertices at lattice coordinates 0, 1, -1 (two cells), the third flagged.
  std::vector<int> icord = {0, 1, -1}, iret = {0, 0, -1}, iy = {0, -1}, ivert = {1, 2, 3, 1};
  std::vector<Vec> y, ry, ret;
};

// Loads the species data from a header file once per test, so that the states and the expected
// fluxes use the same thermodynamic and transport data as the post-processing.
class H2AirTable : public Prepro {
 protected:
  void SetUp() override {
    Prepro::SetUp();
    write_file("fort.3", qt::header_fixture());
    qt::with_listing("header.txt", [&] {
      std::array<int, 40> nopt{};
      // The species names go in from index 2, because the first two state values are enthalpy and
      // pressure.
      qs::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qs::bparm.ipar.data(), .nopt = nopt.data()};
      qs::horin1(header);
      ASSERT_EQ(header.nspec, ns);
    });
    saved_mix_ = qs::bmix;
    qs::bmix.omega = 0.0;
    names_[0] = "H       ";
    names_[1] = "P       ";
    ipar()[2] = ns;
    ipar()[8] = diviva::bnreac.nr;
    ipar()[9] = 1;
    // The conserved values are enthalpy, pressure and one per element; the parametrisation has one
    // more row for the table coordinate.
    ne_ = ipar()[5];
    nzev_ = ne_ + 2;
    nc_ = nzev_ + 1;
    // The same column layout as for the small table, now with n = 12: state from 2, source terms
    // from 14, diagnostics from 26 and the last group from 41.
    qs::blocor = {1, 2, 2 + n, 2 + 2 * n, 2 + 2 * n + 15, 0, 2 + 2 * n + 15};
  }
  void TearDown() override {
    qs::bmix = saved_mix_;
    Prepro::TearDown();
  }
  int* ipar() { return qs::bparm.ipar.data(); }
  // Identity rows; the coordinate row picks H2O.
  Vec parametrisation() const {
    // nc_ rows by n columns, stored by columns, hence the index row + nc_ * column.
    Vec pmat(static_cast<std::size_t>(nc_) * n, 0.0);
    for (int i = 0; i < nc_ - 1; ++i) pmat[i + nc_ * i] = 1.0;
    pmat[(nc_ - 1) + nc_ * (nh2o - 1)] = 1.0;
    return pmat;
  }
  // Post-processes the line (answers.txt on standard input, listing in out.txt).
  void process(const Line& ln, Vec& prop, const Vec& pmat) {
    const auto in_names = input_names();
    // The identity serves as both transformation matrices of the table.
    Vec e(n * n, 0.0), rw(10);
    for (int i = 0; i < n; ++i) e[i + n * i] = 1.0;
    int nsp = 0, ierr = 0;
    qt::with_input("answers.txt", [&] {
      qt::with_listing("out.txt", [&] {
        qs::GeneratorTable g =
            table_of({1, n, nc_, nzev_, static_cast<int>(in_names.size()), 3, 2, 2, prop.data(), ln.icord.data(),
                      ln.iret.data(), ln.iy.data(), ln.ivert.data(), in_names.data(), pmat.data(), e.data(), e.data(),
                      qs::bparm.rpar.data(), ipar()},
                     ierr);
        qs::prepro(g, 15);
        nsp = g.nspec;
      });
    });
  }
  // A burning mixture at 1500 K and 1 bar with k hundredths of H2 turned to H2O.
  static Vec state(double k) {
    // Mole fractions that add up to 1. For k = 1 the first falls to 0.09 and H2O at index 5 rises
    // to 0.11, so the sum stays the same.
    Vec x = {0.10, 0.01, 0.05, 0.01, 0.02, 0.10, 0.002, 0.001, 0.65, 0.057};
    x[0] -= 0.01 * k;
    x[5] += 0.01 * k;
    double sum = 0.0;
    for (double v : x) sum += v;
    const double t0 = 1500.0, p0 = 1e5;
    // Ideal gas law: 1e5 / (8.3143 * 1500) is about 8.02 mol per cubic metre.
    double ctot = p0 / (8.3143 * t0);
    Vec c(ns + 10, 0.0), s(n, 0.0);
    for (int i = 0; i < ns; ++i) c[i] = x[i] / sum * ctot;
    double t = t0, rho = 0, h = 0, p = 0;
    int ierr = 0;
    // In mode -1 trassp fills the state s from temperature and concentrations; the calls with mode
    // 1 further down go the other way.
    diviva::trassp(-1, n, s.data(), ns, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, ierr, 0, nullptr, 1, nullptr,
                   nullptr);
    EXPECT_EQ(ierr, 0);
    return s;
  }
  std::vector<std::string> input_names() const {
    std::vector<std::string> s = {"  1-Rate"};
    for (int i = 0; i < n; ++i) s.push_back(names_[i]);
    // The prefix makes nine characters, so the last one is cut off to keep names eight wide.
    for (int i = 0; i < n; ++i) s.push_back(("r" + names_[i]).substr(0, 8));
    for (const auto& d : qs::diagnostic_names()) s.push_back(d);
    for (int i = 0; i < 2 * n; ++i) s.push_back("la      ");
    return s;
  }
  std::vector<std::string> names_ = std::vector<std::string>(qs::mxnsym, std::string(8, ' '));
  qs::Bmix saved_mix_{};
  int ne_ = 0, nzev_ = 0, nc_ = 0;
};

TEST_F(H2AirTable, ProcessedRowsFollowFromTheStatesAndTheTransportRoutines) {
  // Both kinds of table coordinate run on the same data: with 1 the coordinate is the H2O value
  // itself, with 2 it is the lattice coordinate.
  for (int itheta : {1, 2}) {
    SCOPED_TRACE(itheta);
    qs::ildmop.itheta = itheta;
    Line ln;
    const auto in_names = input_names();
    const int nprop = static_cast<int>(in_names.size());
    Vec prop(static_cast<std::size_t>(nprop) * 3, 0.0);
    for (int v = 0; v < 3; ++v) {
      // The lattice coordinate doubles as the amount of H2 converted, so neighbouring vertices
      // differ by one hundredth.
      ln.y.push_back(state(ln.icord[v]));
      Vec r(n), d(15, 0.0);
      // Every component and vertex gets its own rate, for example 0.006 for the third component of
      // vertex 2, so that a mixed-up column or vertex shows.
      for (int i = 0; i < n; ++i) r[i] = 1e-3 * (i + 1) * (v + 1);
      d[0] = ln.iret[v];
      d[9] = 3.0;
      d[10] = 1500.0;
      ln.ry.push_back(r);
      ln.ret.push_back(d);
      double* col = prop.data() + nprop * v;
      col[0] = 0.5 * (v + 1);
      std::copy(ln.y[v].begin(), ln.y[v].end(), col + 1);
      std::copy(r.begin(), r.end(), col + 1 + n);
      std::copy(d.begin(), d.end(), col + 1 + 2 * n);
    }
    const Vec pmat = parametrisation();
    process(ln, prop, pmat);

    Expected x;
    x.itheta = itheta;
    x.ncell = 2;
    x.nvert = 3;
    x.nspec = ns;
    x.nreac = diviva::bnreac.nr;
    x.nc = nc_;
    x.cmat = pmat;
    x.iy = ln.iy;
    x.ivert = ln.ivert;
    x.icord = ln.icord;
    x.iret = ln.iret;
    x.names = {"  1-Rate"};
    for (int i = 0; i < n; ++i) x.names.push_back(names_[i]);
    // One coordinate rate takes the place of the n source terms, which move towards the end of the
    // row.
    x.names.push_back("rETA   1");
    for (const auto& d : qs::diagnostic_names()) x.names.push_back(d);
    for (int i = 1; i <= n; ++i) x.names.push_back(fio::write_string("('PM  ',i4)", {i}));
    for (int i = 1; i <= ns; ++i) x.names.push_back(fio::write_string("('DPSI',i4)", {i}));
    x.names.push_back("DPSE   1");
    x.names.push_back("icor   1");
    for (int i = 0; i < n; ++i) x.names.push_back(("r" + names_[i]).substr(0, 8));
    x.names.push_back("mu      ");
    // 4 + 24 + 16 + 22 = 66 columns, the width that isetup's formula gives for one dimension.
    ASSERT_EQ(static_cast<int>(x.names.size()), 4 + 2 * n + 16 + (n + ns));

    // Change of the state per lattice step: central at vertex 1 (neighbours
    // 3 and 2), one-sided at the ends.
    auto diff = [&](int a, int b, double h) {
      Vec g(n);
      for (int i = 0; i < n; ++i) g[i] = (ln.y[a][i] - ln.y[b][i]) / h;
      return g;
    };
    // Indices count from 0 here. The first entry is (y at +1 minus y at -1) / 2; the other two use
    // the middle vertex and a step of 1.
    const std::vector<Vec> grad = {diff(1, 2, 2.0), diff(1, 0, 1.0), diff(0, 2, 1.0)};
    for (int v = 0; v < 3; ++v) {
      const Vec& g = grad[v];
      double gg = 0.0;
      for (double q : g) gg += q * q;
      // dY/dtheta and the coordinate row.
      Vec dydth(n), prow(n, 0.0);
      // Dividing by the H2O change makes the H2O component of dY/dtheta exactly 1, which fits the
      // unit row set next.
      if (itheta == 1) {
        for (int i = 0; i < n; ++i) dydth[i] = g[i] / g[nh2o - 1];
        prow[nh2o - 1] = 1.0;
      } else {
        dydth = g;
        // Dividing by the squared length makes the row times dY/dtheta equal 1: for g = (3, 4) the
        // row is (0.12, 0.16), and 0.36 + 0.64 = 1.
        for (int i = 0; i < n; ++i) prow[i] = g[i] / gg;
      }
      double reta = 0.0;
      for (int i = 0; i < n; ++i) reta += prow[i] * ln.ry[v][i];
      // A flagged vertex gets no coordinate rate, but its given rates and its transport columns
      // are still expected in the output.
      if (ln.iret[v] != 0) reta = 0.0;
      // Transport data at the vertex's state and the gradients of
      // concentrations and temperature that a unit gradient of theta causes.
      Vec dij(ns * ns), dti(ns), dpi(ns), dqi(ns), c(ns + 1), dcds(ns * n), dtds(n), dpds(n);
      double dee, dep, xla, vis, dddg, t, ctot, rho, h, p;
      int ie = 0;
      qs::trapro(4, 1, n, ln.y[v].data(), ns, dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, xla, vis, dddg,
                 ie);
      Vec s = ln.y[v];
      diviva::trassp(1, n, s.data(), ns, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, ie, 1, dcds.data(), ns,
                     dtds.data(), dpds.data());
      Vec gradc(ns, 0.0);
      double gradt = 0.0;
      // Chain rule: the derivatives of concentrations and temperature with respect to the state,
      // times the change of state per unit of theta.
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < ns; ++i) gradc[i] += dcds[i + ns * j] * dydth[j];
        gradt += dtds[j] * dydth[j];
      }
      Vec flux(ns), qflux(1);
      diviva::tradif(1, ns, ln.y[v].data(), dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, gradc.data(),
                     &gradt, flux.data(), qflux.data(), ie);

      // The order of these insertions must follow the order of x.names above, since the comparison
      // knows columns by position alone.
      x.prop.push_back(0.5 * (v + 1));
      x.prop.insert(x.prop.end(), ln.y[v].begin(), ln.y[v].end());
      x.prop.push_back(reta);
      x.prop.insert(x.prop.end(), ln.ret[v].begin(), ln.ret[v].end());
      x.prop.insert(x.prop.end(), prow.begin(), prow.end());
      x.prop.insert(x.prop.end(), flux.begin(), flux.end());
      x.prop.push_back(qflux[0]);
      x.prop.push_back(ln.icord[v]);
      x.prop.insert(x.prop.end(), ln.ry[v].begin(), ln.ry[v].end());
      x.prop.push_back(vis);
    }
    expect_same_table(read_file("fort.96"), x.text());
    const std::string out = read_file("out.txt");
    EXPECT_NE(out.find(" Point:           3 FLAG:          -1\n"), std::string::npos);
    EXPECT_NE(out.find("          -1           3  ooooooo\n"), std::string::npos);
    EXPECT_NE(read_file("fort.86").find("ZONE N=    3, E=    2, ET= QUADRILATERAL, F=FEPOINT"), std::string::npos);
  }
}

TEST_F(H2AirTable, SingularGradientInGeneralisedCoordinatesZeroesTheVertex) {
  qs::ildmop.itheta = 2;
  Line ln;
  const auto in_names = input_names();
  const int nprop = static_cast<int>(in_names.size());
  Vec prop(static_cast<std::size_t>(nprop) * 3, 0.0);
  // Equal states: no change per lattice step.
  for (int v = 0; v < 3; ++v) {
    // Identical rows make g and its squared length zero, so the division that gives the coordinate
    // row for itheta 2 has no result.
    const Vec y = state(0.0);
    double* col = prop.data() + nprop * v;
    std::copy(y.begin(), y.end(), col + 1);
    // Nonzero rates prove that a zero rETA below comes from the missing row and not from the
    // rates.
    for (int i = 0; i < n; ++i) col[1 + n + i] = 1.0;
  }
  process(ln, prop, parametrisation());
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find(" KKKKKKKKKKKKKKKKKKKK\n"), std::string::npos);
  EXPECT_NE(out.find("         100           0  ooooooo\n"), std::string::npos);
  // The processed rows of fort.96: no coordinate rates ("rETA"), no
  // parametrisation rows ("PM") and, with no change per lattice step, no
  // diffusion or heat-flux coefficients; the state and the given rates stay.
  const auto rec = lines(read_file("fort.96"));
  std::size_t r = 0;
  while (r < rec.size() && rec[r] != ">TAB") ++r;
  ASSERT_LT(r + 6, rec.size());
  // Counted from the >TAB line, r + 1 is the header, r + 2 to r + 5 are the four index arrays, and
  // the rows start at r + 6.
  const std::size_t first = r + 6;  // header, cell origins, corners, lattice coordinates, codes
  Vec pn;
  for (std::size_t i = first; i < rec.size() && rec[i] != "<   "; ++i)
    for (std::size_t k = 0; k + 20 <= rec[i].size(); k += 20) pn.push_back(field(rec[i].substr(k, 20)));
  // The starts in w are 1-based, hence the -1 in each index below; w[7] is the width of a row.
  const auto& w = qs::blocpr.w;
  const int npropn = w[7];
  ASSERT_EQ(pn.size(), static_cast<std::size_t>(npropn) * 3);
  for (int v = 0; v < 3; ++v) {
    const double* row = pn.data() + static_cast<std::ptrdiff_t>(npropn) * v;
    const Vec y = state(0.0);
    EXPECT_EQ(row[w[2] - 1], 0.0) << "rETA of vertex " << v + 1;
    for (int k = 0; k < n; ++k) EXPECT_EQ(row[w[4] - 1 + k], 0.0) << "PM " << k + 1 << " of vertex " << v + 1;
    for (int k = 0; k < ns; ++k) EXPECT_EQ(row[w[5] - 1 + k], 0.0) << "DPSI " << k + 1 << " of vertex " << v + 1;
    EXPECT_EQ(row[w[6] - 1], 0.0) << "DPSE of vertex " << v + 1;
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(row[w[1] - 1 + k], y[k], 1e-12 * std::fabs(y[k])) << "state " << k + 1;
      EXPECT_EQ(row[w[10] - 1 + k], 1.0) << "rate " << k + 1 << " of vertex " << v + 1;
    }
    EXPECT_GT(row[npropn - 1], 0.0) << "viscosity of vertex " << v + 1;
  }
}

// Each case switches on one disturbance of an otherwise valid line and names the message it must
// stop with.
struct PreproFailure {
  const char* name;
  int itheta;
  int ieq;
  bool equal_states;
  bool single_vertex;
  bool bad_state;
  const char* message;
};
// Lets gtest print the case by name instead of dumping the bytes of the struct.
void PrintTo(const PreproFailure& f, std::ostream* os) { *os << f.name; }

class PreproStops : public H2AirTable, public ::testing::WithParamInterface<PreproFailure> {};

TEST_P(PreproStops, WithItsMessage) {
  const PreproFailure& f = GetParam();
  qs::ildmop.itheta = f.itheta;
  ipar()[9] = f.ieq;
  Line ln;
  // No two of these coordinates differ by 1, so no vertex has a neighbour. The largest, 9, still
  // leaves a positive H2 fraction of 0.01.
  if (f.single_vertex) ln.icord = {0, 5, 9};
  const auto in_names = input_names();
  const int nprop = static_cast<int>(in_names.size());
  Vec prop(static_cast<std::size_t>(nprop) * 3, 0.0);
  for (int v = 0; v < 3; ++v) {
    Vec y = state(f.equal_states ? 0.0 : ln.icord[v]);
    if (f.ieq == 2) {
      // The same mixture in the variables (h, rho).
      double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
      Vec c(ns + 10), s = y;
      int ie = 0;
      diviva::trassp(1, n, s.data(), ns, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, ie, 0, nullptr, 1, nullptr,
                     nullptr);
      // With ieq 2 the second state value is density instead of pressure.
      y[1] = rho;
    }
    if (f.bad_state && v == 1) y[0] = -1e30;
    std::copy(y.begin(), y.end(), prop.data() + nprop * v + 1);
  }
  // The statement runs in a child process, so its changes to global blocks are lost here, but the
  // listing it wrote can be read below.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt", [&] { process(ln, prop, parametrisation()); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(f.message));
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find(f.message), std::string::npos) << out.substr(0, 3000);
  EXPECT_FALSE(std::ifstream("fort.96").good());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreproStops,
    ::testing::Values(
        PreproFailure{"SingularCoordinateGradient", 1, 1, true, false, false,
                      " Error in matrix inversion \n ****   Error in - PREPRO -  ****\n"},
        PreproFailure{"OtherStateVariables", 1, 2, false, false, false,
                      " -TRADIF- does not yet include pressure influence\n"},
        PreproFailure{"NoNeighbour", 1, 1, false, true, false, " Fatal error, no neighbours in dir."},
        PreproFailure{"DecompositionFails", 1, 1, false, false, true, " Computation of Jacobian failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The automatic parametrisation with the engine's own source term: the
// renewed coordinate row is orthogonal to the conserved rows and to the fast
// Schur directions at the state, and gives 1 on the old coordinate row.
TEST_F(H2AirTable, AutomaticParametrisationWithTheEngineSourceTerm) {
  const Vec y = state(0.0);
  const Vec pmat = parametrisation();
  Vec e(n * n, 0.0), pnew(pmat.size(), 0.0), rw(n * n + n);
  for (int i = 0; i < n; ++i) e[i + n * i] = 1.0;
  std::vector<int> iw(2 * n);
  qs::ildmop.manpar = 0;
  qt::with_listing("out.txt", [&] {
    qs::autpar(0, n, nzev_, y.data(), e.data(), e.data(), nc_, pmat.data(), pnew.data(),
               {.liw = 2 * n, .iw = iw.data(), .lrw = n * n + n, .rw = rw.data(), .rpar = qs::bparm.rpar.data(),
                .ipar = ipar()},
               6);
  });
  // The conserved rows must be copied unchanged, hence the exact comparison.
  for (int i = 0; i < nc_ - 1; ++i)
    for (int j = 0; j < n; ++j) EXPECT_EQ(pnew[i + nc_ * j], pmat[i + nc_ * j]);
  auto p = [&](int j) { return pnew[(nc_ - 1) + nc_ * j]; };
  // The conserved rows are unit rows, so being orthogonal to them means that the leading nc_ - 1
  // entries vanish.
  for (int j = 0; j < nc_ - 1; ++j) EXPECT_NEAR(p(j), 0.0, 1e-12) << j;
  // The old coordinate row picks H2O, so its product with the new row is this single entry.
  EXPECT_NEAR(p(nh2o - 1), 1.0, 1e-12);
  // Fast Schur directions of the source-term Jacobian at Y.
  Vec vr(n * n), vl(n * n), wr(n), wi(n), tnew(n * n), tnewi(n * n), dfdy(n * n), smat(n * n);
  int mdim = nc_, ierbas = 0;
  diviva::egvbas(1, 0, mdim, 0.0, nzev_, n, qs::masres, qs::masjac, 0.0, y.data(), e.data(), e.data(), vr.data(),
                 vl.data(), wr.data(), wi.data(), tnew.data(), tnewi.data(), dfdy.data(), smat.data(),
                 qs::bparm.rpar.data(), ipar(), 0, 6, ierbas);
  ASSERT_EQ(ierbas, 0);
  // The largest entry of the row sets the tolerance, because its size depends on the fast
  // directions at this state.
  double scale = 0.0;
  for (int j = 0; j < n; ++j) scale = std::max(scale, std::abs(p(j)));
  // The first nc_ columns of tnew span the slow part; the remaining ones are the fast directions.
  for (int k = nc_; k < n; ++k) {
    double dot = 0.0;
    for (int j = 0; j < n; ++j) dot += p(j) * tnew[j + n * k];
    EXPECT_NEAR(dot, 0.0, 1e-10 * scale) << "fast direction " << k + 1;
  }
}

}  // namespace
