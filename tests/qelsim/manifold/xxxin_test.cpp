// Start grid of the relaxation (fort.77), gradient profiles (fort.211) and
// their evaluation, transport coefficients of a vertex and the hierarchy
// analysis' column names.

#include "qelsim/manifold/xxxin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/manifold/manifold.h"
#include "support/capture.h"
#include "support/folders.h"
#include "tests/qelsim/constant_cp_gas.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
namespace fs = std::filesystem;

// A state vector here has n = 4 values: specific enthalpy, pressure and then the moles per mass of
// the two species. Arrays over species and state, such as the flux coefficients further down, are
// stored by columns, so element (i, j) stands at i + ns * j.
constexpr int ns = 2, n = ns + 2;
// Each species has the mass fraction 0.5, divided by its molar mass in kg/mol: 17.857 and 125
// mol/kg. The mass fractions therefore sum to 1, which the state needs to be consistent.
const double phi1 = 0.5 / 0.028, phi2 = 0.5 / 0.004;
// The factor is the heat capacity per mass, 17.857 * 29.1 + 125 * 20.8 = 3119.64 J/(kg K), so 1000
// K gives 3.11964E+06 J/kg, the enthalpy of point 2 in line.77.
double enthalpy(double t) { return (phi1 * 29.1 + phi2 * 20.8) * t; }

// Two species of constant heat capacity (29.1 and 20.8 J/(mol K), h = cp T)
// with power-law transport fits.
class TwoSpecies : public qelkin::testing::InWorkDir {
 protected:
  // The global blocks are saved before a test or a derived fixture changes them, so a derived
  // SetUp has to call this one first. Units left open by an earlier test are closed, as they would
  // still be connected to that test's file.
  void SetUp() override {
    close_units();
    saved_bindl_ = qs::bindl;
    saved_blocor_ = qs::blocor;
    species_.emplace(std::vector<double>{0.028, 0.004}, std::vector<double>{29.1, 20.8},
                     std::vector<qelsim::testing::PowerFit>{{2.0e-7, 0.7}, {3.0e-7, 0.68}},
                     std::vector<qelsim::testing::PowerFit>{{2.0e-3, 0.8}, {9.0e-3, 0.75}});
  }
  void TearDown() override {
    species_.reset();
    qs::bindl = saved_bindl_;
    qs::blocor = saved_blocor_;
    close_units();
  }
  // Both unit numbers are global to the process; closing one that is not open is avoided by the
  // query.
  static void close_units() {
    for (int u : {77, 211})
      if (fio::is_open(u)) fio::close(u);
  }
  static std::vector<double> state(double t) { return {enthalpy(t), 1e5, phi1, phi2}; }

 private:
  std::optional<qelsim::testing::ConstCpSpecies> species_;
  qs::Bindl saved_bindl_;
  qs::Blocor saved_blocor_;
};

// Reference value for the diffusion coefficient that the grid reader stores with each point. ierr
// starts at 7, so the check for 0 also shows that trapro sets it.
double diffusivity(const std::vector<double>& s) {
  std::vector<double> dij(ns * ns), dti(ns), dpi(ns), dqi(ns);
  double dee, dep, xla, vis, dddg;
  int ierr = 7;
  qs::trapro(4, 1, n, s.data(), ns, dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, xla, vis, dddg, ierr);
  EXPECT_EQ(ierr, 0);
  return dddg;
}

// ---- Start grid ------------------------------------------------------------------------------

struct Table {
  // With n = 4 a row has 32 properties: one column before the state group, four groups of n
  // columns and 15 more. The state fills columns 1 to 4 (from zero), its gradient 5 to 8, and the
  // diffusion coefficient stands in column 9.
  int nprop = 1 + 4 * n + 15;
  // Room for 20 vertices. The fill values -9 and -5 are none of the results expected below, so an
  // entry the reader did not touch can be told from one it wrote.
  std::vector<double> prop = std::vector<double>(static_cast<std::size_t>(nprop) * 20, -9.0);
  std::vector<std::string> names = {"h       ", "p       ", "a       ", "b       "};
  // Sized for two dimensions: two coordinates for each of 20 vertices or cells, and four corners
  // for each of 20 cells. A line uses only the front part, with one coordinate and two corners per
  // entry.
  std::vector<int> icord = std::vector<int>(40, -5), iret = std::vector<int>(20, -5), iy = std::vector<int>(40, -5),
                   ivert = std::vector<int>(80, -5);
  int nvert = -1, ncell = -1, nspec = 0;
};

class StartGrid : public TwoSpecies {
 protected:
  // The base SetUp runs first because it saves blocor; with the order reversed, ilstat = 2 would
  // be saved and restored into later tests.
  void SetUp() override {
    TwoSpecies::SetUp();
    qs::blocor.ilstat = 2;
  }
  // The copy does not overwrite: copy_file throws when fort.77 exists, so a test that changes the
  // fixture has to remove the old file first.
  static void use(const std::string& fixture) {
    fs::copy_file(fs::path(qelkin::testing::test_dir()) / "manifold" / "xxxin" / fixture, "fort.77");
  }
  // Runs the reader on the table's own vectors. An mvert below 20 makes the reader believe in less
  // room than there is, which tests its limit without risking the memory.
  static void read(Table& t, int ndim, int info = 0, int mvert = 20) {
    ::qelsim::testing::with_listing("listing.txt", [&] {
      // The view points into the vectors, so their contents change in place, but nvert and ncell
      // are plain numbers and must be copied back after the call. A cell has 2^ndim corners: 2 on
      // a line, 4 in a rectangle.
      qs::TableView grid{.ndim = ndim,
                         .n2dim = 1 << ndim,
                         .nvert = t.nvert,
                         .ncell = t.ncell,
                         .nprop = t.nprop,
                         .prop = t.prop.data(),
                         .icord = t.icord.data(),
                         .iret = t.iret.data(),
                         .iy = t.iy.data(),
                         .ivert = t.ivert.data()};
      qs::xxxin(info, 77, n, t.nspec, mvert, 20, grid, t.names.data(), 1, 4);
      t.nvert = grid.nvert;
      t.ncell = grid.ncell;
    });
  }
};

TEST_F(StartGrid, LineOfThreePointsBecomesTwoCells) {
  use("line.77");
  Table t;
  read(t, 1);
  EXPECT_EQ(t.nspec, ns);
  EXPECT_EQ(qs::bindl.ndl1, 1);
  EXPECT_EQ(qs::bindl.ndl2, 3);
  EXPECT_EQ(t.nvert, 3);
  EXPECT_EQ(t.ncell, 2);
  EXPECT_EQ((std::vector<int>(t.iy.begin(), t.iy.begin() + 2)), (std::vector<int>{1, 2}));
  // Neighbouring cells share a vertex: cell 1 runs from vertex 1 to 2, cell 2 from 2 to 3. Vertex
  // numbers count from 1, while the vectors are indexed from 0.
  EXPECT_EQ((std::vector<int>{t.ivert[0], t.ivert[1], t.ivert[2], t.ivert[3]}), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ((std::vector<int>(t.icord.begin(), t.icord.begin() + 3)), (std::vector<int>{1, 2, 3}));
  // -1 marks a vertex on the border and 0 one inside; on a line the two ends are the border.
  EXPECT_EQ((std::vector<int>(t.iret.begin(), t.iret.begin() + 3)), (std::vector<int>{-1, 0, -1}));
  ASSERT_EQ(qs::grafi.nl, 3);
  ASSERT_EQ(qs::grafi.nk, 1);
  for (int l = 1; l <= 3; ++l) {
    const double temp = 800.0 + 100.0 * l;
    const std::vector<double> s = state(temp);
    // Skips the column before the state group, so row[0] is the enthalpy. For l = 2 the row starts
    // at prop[33], as each vertex takes 32 values.
    const double* row = &t.prop[static_cast<std::size_t>(t.nprop) * (l - 1) + 1];
    const std::vector<double> grad = {10.0 * l, 0.0, -1.0 * l, 2.0 * l};
    const std::vector<double> sec = {0.5 * l, 0.0, 0.25, -0.25 * l};
    for (int i = 1; i <= n; ++i) {
      // The state needs a tolerance because the grid file gives it in rounded decimals. The
      // gradients and second derivatives are short decimal numbers and must come back exactly.
      EXPECT_NEAR(row[i - 1], s[i - 1], 1e-12 * std::abs(s[i - 1])) << l << ' ' << i;
      EXPECT_EQ(row[n + i - 1], grad[i - 1]);
      EXPECT_NEAR(qs::grafi.psi(i, l, 1), s[i - 1], 1e-12 * std::abs(s[i - 1]));
      EXPECT_EQ(qs::grafi.gra(i, l, 1), grad[i - 1]);
      EXPECT_EQ(qs::grafi.sec(i, l, 1), sec[i - 1]);
    }
    // The diffusion coefficient is not compared with a stored number but computed again from the
    // exact state; the reader must put the same value into the table row and into grafi.
    const double d = diffusivity(s);
    EXPECT_GT(d, 0.0);
    EXPECT_NEAR(row[2 * n], d, 1e-12 * d);
    EXPECT_NEAR(qs::grafi.ddd(l, 1), d, 1e-12 * d);
    EXPECT_EQ(t.prop[static_cast<std::size_t>(t.nprop) * (l - 1)], -9.0);  // before the state group
  }
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("  N,MMMM"), std::string::npos);
  EXPECT_NE(listing.find("ppp"), std::string::npos);
  EXPECT_NE(listing.find("JJJJJJJ"), std::string::npos);
}

TEST_F(StartGrid, SquareMarksItsBorder) {
  use("square.77");
  Table t;
  read(t, 2);
  EXPECT_EQ(t.nvert, 9);
  ASSERT_EQ(t.ncell, 4);
  // Vertices are numbered with the first coordinate running fastest, so vertex 5 = (2, 2) is the
  // only one with neighbours on all sides.
  EXPECT_EQ((std::vector<int>(t.iret.begin(), t.iret.begin() + 9)), (std::vector<int>{-1, -1, -1, -1, 0, -1, -1, -1, -1}));
  // Cells row by row, corners in binary order.
  EXPECT_EQ((std::vector<int>(t.ivert.begin(), t.ivert.begin() + 16)),
            (std::vector<int>{1, 2, 4, 5, 2, 3, 5, 6, 4, 5, 7, 8, 5, 6, 8, 9}));
  // Pairs of cell coordinates, again with the first running fastest: (1,1), (2,1), (1,2), (2,2).
  EXPECT_EQ((std::vector<int>(t.iy.begin(), t.iy.begin() + 8)), (std::vector<int>{1, 1, 2, 1, 1, 2, 2, 2}));
  EXPECT_EQ(t.icord[2 * 5], 3);  // vertex 6 = (3, 2)
  EXPECT_EQ(t.icord[2 * 5 + 1], 2);
}

TEST_F(StartGrid, StoreOnlyLeavesTheTableAlone) {
  use("line.77");
  Table t;
  // With info = 1 the points go to grafi, including their diffusion coefficients, and nspec is
  // set, but vertices, cells and properties keep their fill values.
  read(t, 1, 1);
  EXPECT_EQ(t.nvert, -1);
  EXPECT_EQ(t.ncell, -1);
  EXPECT_EQ(t.prop[1], -9.0);
  EXPECT_EQ(t.nspec, ns);
  EXPECT_EQ(qs::grafi.nl, 3);
  EXPECT_GT(qs::grafi.ddd(2, 1), 0.0);
}

TEST_F(StartGrid, FaultsEndTheRun) {
  Table t;
  use("nozone.77");
  // EXPECT_EXIT runs the read in a child process, so neither the table nor the open unit of this
  // process changes, and the same fort.77 serves several cases. It matches only stderr, hence the
  // listing is sent there at exit.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { read(t, 1); }), ::testing::ExitedWithCode(1),
              "END OF FILE DETECTED DURING INPUT OF PROFILES");
  fs::remove("fort.77");
  use("line.77");
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { read(t, 1, 0, 2); }),
              ::testing::ExitedWithCode(1), "too many vertices");  // 3 points, room for 2
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { read(t, 2); }), ::testing::ExitedWithCode(1),
              "XXXIN: zone shape does not fit the table dimension");  // a line is no rectangle
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { read(t, 3); }), ::testing::ExitedWithCode(1),
              "NDIM \\.GT\\. 2 in XXXIN");
  // Names 0 and 1 are enthalpy and pressure, so index 2 is the first species. The lower-case a of
  // the default table passes in the tests above although the message shows a capital A.
  t.names[2] = "X       ";
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { read(t, 1); }), ::testing::ExitedWithCode(1),
              "symbols not matching:A       X");
}

// A start point that is no state of a gas ends the run with the point's
// number: the relaxation of a pressure of 1E300 Pa or of a negative one ran
// to its end and wrote tables of NaN with the success banner.
TEST_F(StartGrid, PointThatIsNoGasEndsTheRun) {
  const std::string grid = qelkin::testing::read_file(fs::path(qelkin::testing::test_dir()) / "manifold" / "xxxin" / "line.77");
  // The pressure of point 2 in its 20 columns.
  const std::string p2 = "3.1196428571429E+06  1.0000000000000E+05";
  // Without this check a changed fixture would make the replace below start from npos and throw,
  // instead of failing with a clear message.
  ASSERT_NE(grid.find(p2), std::string::npos);
  struct Case {
    const char* pressure;  // 20 columns
    const char* why;
  };
  // The upper limit and the sign are told apart: -1.0E+308 is reported for its sign, not its size,
  // and zero counts as not positive.
  for (const Case& c : {Case{"             1.0E300", "ITS PRESSURE IS BEYOND 1\\.0E\\+10 PA"},
                        Case{"           -1.0E+308", "ITS PRESSURE IS NOT POSITIVE"},
                        Case{"                -1.0", "ITS PRESSURE IS NOT POSITIVE"},
                        Case{"                 0.0", "ITS PRESSURE IS NOT POSITIVE"}}) {
    SCOPED_TRACE(c.pressure);
    std::string spoilt = grid;
    // The new text has the same 40 characters as the old, 19 digits and a blank plus 20 columns of
    // pressure, so the fields behind it stay in their columns.
    spoilt.replace(spoilt.find(p2), p2.size(), "3.1196428571429E+06 " + std::string(c.pressure));
    qelkin::testing::write_file("fort.77", spoilt);
    Table t;
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { read(t, 1); }),
                ::testing::ExitedWithCode(1),
                std::string("ERROR - START GRID fort\\.77, POINT     2: NO STATE OF A GAS, ") + c.why);
    close_units();
  }
}

// ---- Evaluation of the start grid ------------------------------------------------------------

class GridStore : public ::testing::Test {
 protected:
  // Only bindl is reset here. grafi keeps its contents, so each test has to set nl, nk and the
  // values it reads.
  void TearDown() override { qs::bindl = qs::Bindl{}; }
  // A line of nl points whose values are linear in the coordinate y1.
  static void line(int nl) {
    // nl and nk must be set before setgfi, which is given just the number of components, here 2.
    qs::grafi.nl = nl;
    qs::grafi.nk = 1;
    qs::setgfi(2);
    for (int j = 1; j <= nl; ++j) {
      const double y = 2.0 * j;
      qs::grafi.psi(1, j, 1) = y;
      qs::grafi.psi(2, j, 1) = 5.0;
      qs::grafi.gra(1, j, 1) = 3.0 * y + 1.0;
      qs::grafi.gra(2, j, 1) = -y;
      qs::grafi.sec(1, j, 1) = 0.5 * y;
      qs::grafi.sec(2, j, 1) = 7.0;
      qs::grafi.ddd(j, 1) = 1e-5 * y;
    }
    qs::bindl.ndl1 = 1;
    qs::bindl.ndl2 = 2;
  }
};

TEST_F(GridStore, LineInterpolatesLinearDataExactlyAndHoldsItsEnds) {
  line(4);  // coordinates 2, 4, 6, 8
  // Pairs of (y1, y2). The coordinate 5 lies midway between points 2 and 3 at 4 and 6, giving the
  // gradient 3 * 5 + 1 = 16; 1 and 9 lie outside and take the values of the ends, 7 and 25.
  const std::vector<double> y = {1.0, 5.0, 5.0, 5.0, 7.9, 5.0, 9.0, 5.0, 2.0, 5.0};
  const int nv = 5;
  std::vector<double> grad(2 * nv), sec(2 * nv), ddd(nv);
  qs::evgr2(1, 2, nv, y.data(), grad.data(), sec.data(), ddd.data());
  const double yc[] = {2.0, 5.0, 7.9, 8.0, 2.0};  // clamped coordinates
  for (int v = 0; v < nv; ++v) {
    EXPECT_NEAR(grad[2 * v], 3.0 * yc[v] + 1.0, 1e-13) << v;
    EXPECT_NEAR(grad[2 * v + 1], -yc[v], 1e-13) << v;
    EXPECT_NEAR(sec[2 * v], 0.5 * yc[v], 1e-13) << v;
    EXPECT_NEAR(sec[2 * v + 1], 7.0, 1e-13) << v;
    EXPECT_NEAR(ddd[v], 1e-5 * yc[v], 1e-18) << v;
  }
}

TEST_F(GridStore, SinglePointAndTwoDimensionalWeights) {
  line(1);
  const std::vector<double> y = {-3.0, 0.0, 30.0, 0.0};
  std::vector<double> grad(4), sec(4), ddd(2);
  qs::evgr2(1, 2, 2, y.data(), grad.data(), sec.data(), ddd.data());
  // A single point leaves no interval to interpolate in, so its values hold everywhere: at
  // coordinate 2 the gradient is 3 * 2 + 1 = 7 and the coefficient 2e-5, for -3 as well as for 30.
  EXPECT_EQ(grad[0], 7.0);
  EXPECT_EQ(grad[2], 7.0);
  EXPECT_EQ(ddd[1], 2e-5);

  // 2 x 2 grid at (0,0), (1,0), (0,1), (1,1) with gradient component 1 = 10 x + 100 y.
  qs::grafi.nl = 2;
  qs::grafi.nk = 2;
  qs::setgfi(2);
  for (int il = 1; il <= 2; ++il)
    for (int ik = 1; ik <= 2; ++ik) {
      qs::grafi.psi(1, il, ik) = il - 1;
      qs::grafi.psi(2, il, ik) = ik - 1;
      qs::grafi.gra(1, il, ik) = 10.0 * (il - 1) + 100.0 * (ik - 1);
      // Gives each point its own value, 11, 12, 21 and 22, so a result of exactly 22 shows that
      // the point (1,1) was chosen and the two indices were not swapped.
      qs::grafi.ddd(il, ik) = il + 10 * ik;
    }
  // At the corner (1,1): dominated by that point; at the centre all four
  // points share the weight equally.
  const std::vector<double> y2 = {1.0, 1.0, 0.5, 0.5};
  qs::evgr2(2, 2, 2, y2.data(), grad.data(), sec.data(), ddd.data());
  EXPECT_NEAR(grad[0], 110.0, 1e-12);
  EXPECT_EQ(ddd[0], 22.0);
  // Mean of the four gradients: (0 + 10 + 100 + 110) / 4 = 55.
  EXPECT_NEAR(grad[2], 55.0, 1e-12);
}

// ---- Gradient profiles ---------------------------------------------------------------------

class GradientProfiles : public TwoSpecies {};

// The header holds two coordinate indices and the profile count, in five columns each. The count 0
// here still gives one profile.
TEST_F(GradientProfiles, ReadSortedAndEvaluatedAtTheirPoints) {
  // One profile of three points given out of order, coordinate = component 1;
  // diffusion coefficient 2 x, gradient (x, -x, 1, 0).
  std::string text = "    1    2    0\n    3\n";
  for (double x : {3.0, 1.0, 2.0}) {
    // Nine values per point: the four state components, the diffusion coefficient and the four
    // gradient components. The format takes six to a line, so a point covers two lines.
    text += fio::write_string("(6(E15.8,2X))", {std::vector<double>{x, 0.5, 0.0, 0.0, 2.0 * x, x, -x, 1.0, 0.0}});
    text += "\n";
  }
  qelkin::testing::write_file("fort.211", text);
  ::qelsim::testing::with_listing("listing.txt", [] { qs::getgra(0, n); });
  ASSERT_EQ(qs::graarr.nprof, 1);
  ASSERT_EQ(qs::graarr.npgra[0], 3);
  for (int l = 1; l <= 3; ++l) EXPECT_EQ(qs::graarr.thet[qs::graarr.p(l, 1)], l);
  // Five states of which only the first component matters. The last two, 0.5 and 4, lie outside
  // the profile and must give the values at 1 and 3.
  const std::vector<double> y = {1.0, 0, 0, 0, 2.0, 0, 0, 0, 3.0, 0, 0, 0, 0.5, 0, 0, 0, 4.0, 0, 0, 0};
  std::vector<double> grad(4 * 5), ddd(5);
  qs::evgra(0, n, 5, y.data(), grad.data(), ddd.data());
  const double xc[] = {1.0, 2.0, 3.0, 1.0, 3.0};
  for (int v = 0; v < 5; ++v) {
    EXPECT_NEAR(ddd[v], 2.0 * xc[v], 1e-13) << v;
    EXPECT_NEAR(grad[4 * v], xc[v], 1e-13) << v;
    EXPECT_NEAR(grad[4 * v + 1], -xc[v], 1e-13) << v;
    EXPECT_NEAR(grad[4 * v + 2], 1.0, 1e-13) << v;
  }
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("LLTTTTTTLLL"), std::string::npos);
  EXPECT_NE(listing.find("LLLLLLLLLLL"), std::string::npos);
}

// The program end of a failing read comes back here as an exception, so
// that the store can be looked at afterwards.
struct Ended {
  int status;
};

// Runs getgra with the listing in `file`; the status of the run's end, -1
// when getgra returned.
int getgra_status(const char* file) {
  int status = -1;
  // The hook throws in place of ending the process. Unlike EXPECT_EXIT, whose child process would
  // take the store with it, this leaves graarr in this process for the checks.
  fio::set_stop_hook([](int s) { throw Ended{s}; });
  ::qelsim::testing::with_listing(file, [&] {
    // The exception is caught inside the callback, so with_listing sees an ordinary return.
    try {
      qs::getgra(0, n);
    } catch (const Ended& e) {
      status = e.status;
    }
  });
  // Without this, a stop in a later test would throw Ended where nothing catches it.
  fio::set_stop_hook(nullptr);
  return status;
}

TEST_F(GradientProfiles, OnePointBecomesTwoAndShortFileIsReported) {
  std::string text = "    1    2    1\n    1\n";
  text += fio::write_string("(6(E15.8,2X))", {std::vector<double>{4.0, 0, 0, 0, 1.0, 1, 2, 3, 4}}) + "\n";
  // The first call stops after its one profile and leaves the unit open, so the second reads on
  // from this header and meets the end of the file at the point count.
  text += "    1    2    1\n";  // a second call finds a profile without points
  qelkin::testing::write_file("fort.211", text);
  ::qelsim::testing::with_listing("listing.txt", [] { qs::getgra(0, n); });
  ASSERT_EQ(qs::graarr.npgra[0], 2);
  // The second point is placed at 4.0000000004, so the two coordinates differ and the interval
  // between them has a width.
  EXPECT_EQ(qs::graarr.thet[qs::graarr.p(2, 1)], 1.0000000001 * 4.0);
  // The relaxation has no gradients without the profile: the run ends.
  EXPECT_EQ(getgra_status("listing2.txt"), 1);
  const std::string listing = qelkin::testing::read_file("listing2.txt");
  EXPECT_NE(listing.find("fatal error GETGRA"), std::string::npos);
  EXPECT_NE(listing.find("ERROR - GRADIENT PROFILES fort.211: POINT COUNT OF PROFILE 1: END OF FILE"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("ABNORMAL END"), std::string::npos);
}

// A profile count the file does not back takes no store ahead of its
// profiles, and one beyond the store is refused with the file's numbers.
TEST_F(GradientProfiles, StoreGrowsWithTheProfilesRead) {
  const std::string point =
      fio::write_string("(6(E15.8,2X))", {std::vector<double>{4.0, 0, 0, 0, 1.0, 1, 2, 3, 4}}) + "\n";
  struct Case {
    const char* what;
    std::string head;
    int profiles;  // in the store afterwards
    const char* message;
  };
  const Case cases[] = {
      {"99999 profiles", "    1    299999\n", 0, " coordinate indices or profile count out of range:           1"},
      {"500 announced, one given", "    1    2  500\n", 2, "fatal error GETGRA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before was cut off in the middle of its read, so its unit may still be open, and
    // the store must start empty for the sizes below to mean anything.
    close_units();
    qs::graarr = qs::Graarr{};
    qelkin::testing::write_file("fort.211", c.head + "    1\n" + point);
    // Both files end the run (with the banner), the store as it was then.
    EXPECT_EQ(getgra_status("listing.txt"), 1);
    EXPECT_NE(qelkin::testing::read_file("listing.txt").find(c.message), std::string::npos);
    EXPECT_NE(qelkin::testing::read_file("listing.txt").find("ABNORMAL END"), std::string::npos);
    EXPECT_EQ(qs::graarr.nprof, c.profiles);
    EXPECT_EQ(qs::graarr.psita.size(), static_cast<std::size_t>(n) * qs::mxgrap * c.profiles);
    if (c.profiles > 0) {
      // The one point given was doubled, as in the test above.
      EXPECT_EQ(qs::graarr.npgra[0], 2);
    }
  }
}

// ---- Transport coefficients of a vertex ----------------------------------------------------------

class VertexTransport : public TwoSpecies {};

TEST_F(VertexTransport, FluxCoefficientsFromTheTransportRoutines) {
  std::vector<double> s = state(1200.0);
  std::vector<double> flux(ns * n), qflux(n);
  double rho = 0, xla = 0, vis = 0, dddg = 0;
  int ierr = 5;
  // ierr starts at 5, so the check for 0 shows that getdic sets it. Its results are checked
  // against the same quantities put together by hand below.
  qs::getdic(4, 1, n, s.data(), ns, rho, flux.data(), qflux.data(), xla, vis, dddg, nullptr, nullptr, ierr);
  EXPECT_EQ(ierr, 0);

  // The same from the transport routines called directly.
  double t, ctot, rho2, h, p;
  std::vector<double> c(ns), dcds(ns * n), dtds(n), dpds(n);
  int iex = 0;
  // Turns the state into temperature and concentrations and gives their derivatives with respect
  // to the four state values; these carry the chain rule at the end of the test.
  diviva::trassp(1, n, s.data(), ns, t, ctot, c.data(), rho2, h, p, diviva::bsspv.sspv, iex, 1, dcds.data(), ns,
                 dtds.data(), dpds.data());
  ASSERT_EQ(iex, 0);
  EXPECT_NEAR(t, 1200.0, 1e-6);
  EXPECT_EQ(rho, rho2);
  std::vector<double> x(ns), w(ns), hi(ns), rw(3 * ns);
  double cp = 0;
  // Mole fractions, mass fractions, enthalpies per mass and the molar heat capacity of the
  // mixture. With these states x = 0.125 and 0.875, w = 0.5 each, and cp = 0.125 * 29.1 + 0.875 *
  // 20.8 = 21.84 J/(mol K).
  for (int i = 0; i < ns; ++i) {
    x[i] = c[i] / ctot;
    w[i] = s[2 + i] * diviva::bxmol.xmol[i];
    hi[i] = diviva::bsspv.sspv[18 * ns + i] / diviva::bxmol.xmol[i];
    cp += x[i] * diviva::bsspv.sspv[19 * ns + i];
  }
  // Mean molar mass, here 0.007 kg/mol. Dividing by it turns cp into 21.8375 / 0.007 = 3119.64
  // J/(kg K), the same factor as in enthalpy().
  const double xmolm = rho2 / ctot;
  cp /= xmolm;
  std::vector<double> d(ns * ns), dt(ns), dp(ns), dq(ns);
  double xla2, vis2, dee;
  const diviva::MixtureState state{
      .p = p, .t = t, .rho = rho2, .w = w.data(), .x = x.data(), .xmolm = xmolm, .cp = cp, .hi = hi.data()};
  // The arrays are filled through their pointers, while conductivity, viscosity and the heat flux
  // factor come back in the struct and are read after the call.
  diviva::TransportCoefficients tc{.ddf = d.data(), .dt = dt.data(), .dp = dp.data(), .dq = dq.data()};
  diviva::difma(4, ns, state, tc, 3 * ns, rw.data(), iex, diviva::bxmol.xmol, diviva::brspec);
  xla2 = tc.xlam;
  vis2 = tc.visc;
  dee = tc.qt;
  EXPECT_EQ(xla, xla2);
  EXPECT_EQ(vis, vis2);
  EXPECT_NEAR(dddg, xla2 / (rho2 * cp), 1e-15 * dddg);
  EXPECT_EQ(dee, -xla2);  // unit Lewis number: no thermal diffusion
  // Chain rule for state value j: the flux of species i is dt_i * dT/ds_j plus the sum over k of
  // d_ik * dc_k/ds_j, with the sign turned and divided by the molar mass to get moles. The heat
  // flux q collects dee * dT/ds_j and dq_i * dc_i/ds_j.
  for (int j = 0; j < n; ++j) {
    double q = dee * dtds[j];
    for (int i = 0; i < ns; ++i) {
      double f = dt[i] * dtds[j];
      for (int k = 0; k < ns; ++k) f += d[i + ns * k] * dcds[k + ns * j];
      q += dcds[i + ns * j] * dq[i];
      EXPECT_NEAR(flux[i + ns * j], -f / diviva::bxmol.xmol[i], 1e-12 * (std::abs(f) / diviva::bxmol.xmol[i]) + 1e-300)
          << i << ' ' << j;
    }
    EXPECT_NEAR(qflux[j], -q, 1e-12 * std::abs(q) + 1e-300) << j;
  }
}

TEST_F(VertexTransport, OtherEquationSystemsStop) {
  std::vector<double> s = {1200.0, 1e5, phi1, phi2};
  std::vector<double> flux(ns * n), qflux(n);
  double rho, xla, vis, dddg;
  int ierr;
  // The second argument, 5 here and 1 in the test above, selects the equation system. The message
  // goes to stdout, so it is redirected for EXPECT_EXIT to match it.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                qs::getdic(4, 5, n, s.data(), ns, rho, flux.data(), qflux.data(), xla, vis, dddg, nullptr, nullptr,
                           ierr);
              }),
              ::testing::ExitedWithCode(1), "Error in - GETSYS -");
}

// ---- Hierarchy analysis ------------------------------------------------------------------------

class Hierarchy : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override { saved_ = qs::blocor; }
  void TearDown() override { qs::blocor = saved_; }
  qs::Blocor saved_;
};

// The names are written even when there is no vertex to analyse.
TEST_F(Hierarchy, EmptyTableGetsTheAnalysisNames) {
  qs::blocor.ilstat = 2;
  qs::blocor.ilpar = 10;
  qs::GeneratorTable g;
  g.n = 4;
  g.nc = 3;
  g.nzev = 2;
  g.nprop = 30;
  g.nvert = 0;
  g.prop.assign(1, 0.0);
  g.symprp.assign(30, "old     ");
  const std::vector<std::string>& sym = g.symprp;
  int ierr = 3;
  ::qelsim::testing::with_listing("listing.txt", [&] { qs::anahiera(g, ierr, 3, 1); });
  EXPECT_EQ(ierr, 0);
  const std::vector<std::string> want = {"RatLam  ", "GNorm   ", "HNorm   ", "GYNorm  ", "HYNorm  ", "LNorm   "};
  // Six columns from index 11 are renamed; the neighbours 10 and 17 must keep their old names,
  // which shows that the names do not run over. Each name is padded to 8 characters.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sym[11 + k], want[k]);
  EXPECT_EQ(sym[10], "old     ");
  EXPECT_EQ(sym[17], "old     ");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" START -- analysis of the lower- and higher-dimensional System"), std::string::npos);
  EXPECT_NE(listing.find(" END of analysis"), std::string::npos);
}

TEST_F(Hierarchy, TableWithVerticesEndsTheRun) {
  qs::blocor.ilstat = 2;
  qs::blocor.ilpar = 10;
  qs::GeneratorTable g;
  g.n = 4;
  g.nc = 3;
  g.nzev = 2;
  g.nprop = 30;
  g.nvert = 1;
  // One vertex needs a full row of nprop = 30 values, where the empty table above gets by with a
  // single one.
  g.prop.assign(30, 0.0);
  g.symprp.assign(30, "old     ");
  int ierr = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qs::anahiera(g, ierr, 3, 1); }),
              ::testing::ExitedWithCode(1), "WHERE SHOULD THAT BE IMPLEMENTED\\?");
}

}  // namespace
