// Starting table (fort.93 installed as the bottom layer or the whole of a new
// table) and the automatic parametrisation: hand-made lattices, and linear
// source terms whose slow subspace is known, so that the renewed
// parametrisation rows can be worked out by hand.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "linear_source.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;
using Vec = std::vector<double>;

// ---- Starting table ------------------------------------------------------------------

// A stored table written to fort.93 by the table-file writer.
struct Stored {
  int ndim = 1, nspec = 1, nreac = 17;
  int ncell = 2, nvert = 3;
  std::vector<int> iy, ivert, icord, iret;
  std::vector<std::string> names;
  Vec prop;
  int nprop() const { return static_cast<int>(names.size()); }
  void write(const std::string& file = "fort.93") const {
    if (fio::is_open(93)) fio::close(93);
    fio::open(93, file, fio::OpenStatus::unknown);
    auto t = *this;
    int np = nprop(), c1 = ncell, c2 = ncell, nv = nvert, nd = ndim, ns = nspec, nr = nreac, mix = 1;
    Vec cmat(1, 0.0);
    qs::iogpar(1, 93, np, c1, c2, nv, nd, 1 << ndim, ns, nr, t.iy.data(), t.ivert.data(), t.icord.data(),
               t.iret.data(), t.prop.data(), t.names.data(), cmat.data(), mix, 0);
    fio::close(93);
  }
};

// A one-dimensional line of three vertices at 0, 1, -1 (two cells) with
// properties named as a table of state (H, P, H2) would carry them.
Stored line() {
  Stored s;
  s.iy = {0, -1};
  s.ivert = {1, 2, 3, 1};
  s.icord = {0, 1, -1};
  s.iret = {0, -1, -8};
  s.names = {"  1-Rate", "H       ", "P       ", "H2      ", "rH      ", "rP      ", "rH2     ", "OLDONLY "};
  for (int v = 1; v <= 3; ++v)
    for (int p = 1; p <= 8; ++p) s.prop.push_back(10.0 * v + p);
  return s;
}

struct NewTable {
  int ndim, n2dim, nprop;
  std::vector<int> iy, ivert, icord, iret;
  Vec prop;
  std::vector<std::string> names;
  int ncell = -1, nvert = -1, nspeclow = -1;
  int nspec = 1;  // species of the data set, as the stored table's
  NewTable(int nd, std::vector<std::string> nm)
      : ndim(nd), n2dim(1 << nd), nprop(static_cast<int>(nm.size())), iy(nd * 5000, -3), ivert((1 << nd) * 5000, -3),
        icord(nd * 5000, -3), iret(5000, -3), prop(static_cast<std::size_t>(nm.size()) * 5000, -3.0),
        names(std::move(nm)) {}
  void read(int n) {
    qs::GeneratorTable g;
    g.ndim = ndim;
    g.n2dim = n2dim;
    g.n = n;
    g.nc = 4;
    g.nspec = nspec;
    g.nprop = nprop;
    g.ncell = ncell;
    g.nvert = nvert;
    g.nspeclow = nspeclow;
    g.iy = iy;
    g.ivert = ivert;
    g.icord = icord;
    g.iret = iret;
    g.prop = prop;
    g.symprp = names;
    qs::inpdat(g, 1);
    ncell = g.ncell;
    nvert = g.nvert;
    nspeclow = g.nspeclow;
    iy = g.iy;
    ivert = g.ivert;
    icord = g.icord;
    iret = g.iret;
    prop = g.prop;
  }
  double p(int row, int v) const { return prop[static_cast<std::size_t>((row - 1) + nprop * (v - 1))]; }
};

class StartTable : public qt::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = qs::ildmop;
    saved_nr_ = diviva::bnreac.nr;
    // The mechanism the stored tables were written for.
    diviva::bnreac.nr = 17;
  }
  void TearDown() override {
    if (fio::is_open(93)) fio::close(93);
    qs::ildmop = saved_;
    diviva::bnreac.nr = saved_nr_;
    EngineTest::TearDown();
  }
  qs::Ildmop saved_;
  int saved_nr_ = 0;
};

TEST_F(StartTable, LineBecomesTheBottomLayerOfATwoDimensionalTable) {
  line().write();
  qs::ildmop.imode = 1;
  // New names: two coordinate rates, state (H, P, H2), rates; a name the
  // stored table lacks (NEWONLY) and one it carries that is not here.
  NewTable t(2, {"  1-Rate", "  2-Rate", "H       ", "P       ", "H2      ", "rH      ", "rP      ", "rH2     ",
                 "NEWONLY "});
  qt::with_listing("out.txt", [&] { t.read(3); });
  EXPECT_EQ(t.ncell, 2);
  EXPECT_EQ(t.nvert, 3);
  EXPECT_EQ(t.nspeclow, 1);
  EXPECT_EQ(qs::lowsys.nreac, 17);
  // Lattice: the first place of every coordinate, the second left alone.
  EXPECT_EQ((std::vector<int>(t.iy.begin(), t.iy.begin() + 4)), (std::vector<int>{0, -3, -1, -3}));
  EXPECT_EQ((std::vector<int>(t.icord.begin(), t.icord.begin() + 6)), (std::vector<int>{0, -3, 1, -3, -1, -3}));
  EXPECT_EQ((std::vector<int>(t.ivert.begin(), t.ivert.begin() + 8)), (std::vector<int>{1, 2, -3, -3, 3, 1, -3, -3}));
  // Codes: the layer is solved but for its boundary vertex (code -1 in the
  // stored table), the vertices of the new layer are to come.
  EXPECT_EQ((std::vector<int>(t.iret.begin(), t.iret.begin() + 7)), (std::vector<int>{0, -1, 0, 10, 10, 10, -3}));
  // Properties by name: H, P, H2, rH, rP, rH2 (stored rows 2..7 -> new 3..8).
  for (int v = 1; v <= 3; ++v) {
    EXPECT_EQ(t.p(1, v), 0.0);
    EXPECT_EQ(t.p(2, v), 0.0);
    for (int r = 3; r <= 8; ++r) EXPECT_EQ(t.p(r, v), 10.0 * v + (r - 1)) << r << " " << v;
    EXPECT_EQ(t.p(9, v), 0.0);
  }
  EXPECT_EQ(t.p(3, 4), 0.0);
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find(" start -INPDAT-\n"), std::string::npos);
  EXPECT_NE(out.find(" NCEL1,NCEL2,NVLOW,NDLOW,NPRLOW,NSPECLOW,NREACLOW           2           2           3           1"
                     "           8           1          17\n"),
            std::string::npos);
  EXPECT_NE(out.find(" end -INPDAT-\n"), std::string::npos);
}

TEST_F(StartTable, SameDimensionIsTakenOverUnchanged) {
  Stored s = line();
  s.write();
  qs::ildmop.imode = 2;
  NewTable t(1, s.names);
  qt::with_listing("out.txt", [&] { t.read(3); });
  EXPECT_EQ((std::vector<int>(t.iy.begin(), t.iy.begin() + 2)), s.iy);
  EXPECT_EQ((std::vector<int>(t.ivert.begin(), t.ivert.begin() + 4)), s.ivert);
  EXPECT_EQ((std::vector<int>(t.icord.begin(), t.icord.begin() + 3)), s.icord);
  EXPECT_EQ((std::vector<int>(t.iret.begin(), t.iret.begin() + 4)), (std::vector<int>{0, 0, 0, -3}));
  for (int v = 1; v <= 3; ++v)
    for (int r = 2; r <= 7; ++r) EXPECT_EQ(t.p(r, v), s.prop[static_cast<std::size_t>((r - 1) + 8 * (v - 1))]);
}

TEST_F(StartTable, FailedBoundaryVerticesOfATwoDimensionalStartAreRemoved) {
  // Two cells side by side: vertices (0,0) (1,0) (0,1) (1,1) (2,0) (2,1).
  Stored s;
  s.ndim = 2;
  s.ncell = 2;
  s.nvert = 6;
  s.iy = {0, 0, 1, 0};
  s.ivert = {1, 2, 3, 4, 2, 5, 4, 6};
  s.icord = {0, 0, 1, 0, 0, 1, 1, 1, 2, 0, 2, 1};
  s.iret = {0, 0, 0, 0, -8, 0};
  s.names = {"  1-Rate", "  2-Rate", "H       "};
  for (int v = 1; v <= 6; ++v) s.prop.insert(s.prop.end(), {0.0, 0.0, 100.0 * v});
  s.write();
  qs::ildmop.imode = 2;
  NewTable t(2, s.names);
  qt::with_listing("out.txt", [&] { t.read(1); });
  // The failed vertex goes with its cell and the vertex only that cell held.
  EXPECT_EQ(t.ncell, 1);
  EXPECT_EQ(t.nvert, 4);
  EXPECT_EQ((std::vector<int>(t.ivert.begin(), t.ivert.begin() + 4)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ((std::vector<int>(t.icord.begin(), t.icord.begin() + 8)), (std::vector<int>{0, 0, 1, 0, 0, 1, 1, 1}));
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(t.p(3, v), 100.0 * v);
}

// The hierarchy analysis compares the table of a smaller system (here one
// species) with the data set's (three): its start table is read.
TEST_F(StartTable, HierarchyAnalysisReadsTheTableOfASmallerSystem) {
  line().write();
  qs::ildmop.imode = 2;
  qs::ildmop.fuelfl = qs::kFuelHierarchy;
  NewTable t(1, line().names);
  t.nspec = 3;
  qt::with_listing("out.txt", [&] { t.read(5); });
  EXPECT_EQ(t.nspeclow, 1);
  EXPECT_EQ(t.nvert, 3);
  EXPECT_NE(read_file("out.txt").find(" end -INPDAT-\n"), std::string::npos);
}

struct StartFailure {
  const char* name;
  int imode;
  int ndim;
  const char* file;  // "line", "none", "notab", "huge"
  const char* message;
  // The line table with this >TAB header record in place of its own.
  const char* header = nullptr;
  // The start table's own banner; the table-file reader ends the run with
  // the abnormal-end banner alone.
  bool inpdat_banner = true;
};
void PrintTo(const StartFailure& f, std::ostream* os) { *os << f.name; }

class StartTableFailure : public StartTable, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartTableFailure, EndsTheRunWithItsMessageAndBanner) {
  const StartFailure& f = GetParam();
  const std::string file = f.file;
  if (file == "line") line().write();
  if (f.header != nullptr) {
    // The header of the line table as written: NCEL1, NCELL, NVERT, NDIM,
    // NPROP, NSPEC, NREAC, 0, NC.
    const std::string own = ">TAB\n       2       2       3       1       8       1      17       0       0\n";
    std::string t = read_file("fort.93");
    const auto at = t.find(own);
    ASSERT_NE(at, std::string::npos) << t;
    t.replace(at, own.size(), std::string(">TAB\n") + f.header + "\n");
    write_file("fort.93", t);
  }
  if (file == "notab") write_file("fort.93", ">THE\n1\n<   \n");
  if (file == "huge") write_file("fort.93", ">TAB\n       1       2    6000       1       8       1      17       0       4\n");
  qs::ildmop.imode = f.imode;
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt",
                                                      [&] {
                                                        NewTable t(f.ndim, line().names);
                                                        qt::with_listing("out.txt", [&] { t.read(3); });
                                                      }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(f.message));
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find(f.message), std::string::npos) << out;
  if (f.inpdat_banner) {
    EXPECT_NE(out.find("\n*** Error in -INPDAT- ***\n*** Error in -INPDAT- ***\n*** Error in -INPDAT- ***\n\n"),
              std::string::npos)
        << out;
  } else {
    EXPECT_NE(out.find("0++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++\n"),
              std::string::npos)
        << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartTableFailure,
    ::testing::Values(StartFailure{"NoStartForOneDimension", 1, 1, "line", "\n No starting solution available\n"},
                      StartFailure{"LayerOfWrongDimension", 1, 3, "line",
                                   " Dimensions of starting solution and new ILDM do not fit\n NDLOW: 1 <--> NDIM: 3\n"},
                      StartFailure{"SameDimensionExpected", 2, 2, "line", " ndim =  2 not equal ndlow =  1\n"},
                      StartFailure{"NoFile", 2, 1, "none", " Starting table file fort.93 cannot be opened"},
                      StartFailure{"NoTableRecord", 2, 1, "notab", " No table record >TAB in the starting table file"},
                      StartFailure{"TooLarge", 2, 1, "huge", " Starting table too large: cells       2 vertices    6000"},
                      // A header that counts no properties while the table
                      // names eight of them.
                      StartFailure{"NoPropertiesCounted", 2, 1, "line",
                                   "      ERROR - TABLE FILE fort.93 DOES NOT FIT: PROPERTIES (>RED) =           8 (ROOM"
                                   "         0)\n",
                                   "       2       2       3       1       0       1      17       0       0", false},
                      StartFailure{"PropertyCountBlank", 2, 1, "line",
                                   "      ERROR - TABLE FILE fort.93 DOES NOT FIT: PROPERTIES (>RED) =           8 (ROOM"
                                   "         0)\n",
                                   "       2       2       3       1               1      17       0       0", false},
                      // Tables written for another mechanism than the data
                      // set's (one species, 17 reactions).
                      StartFailure{"NoSpecies", 2, 1, "line",
                                   "  Species number inconsistent for start table\n      ERROR - START TABLE fort.93: "
                                   "WRITTEN FOR     0 SPECIES, THE DATA SET HAS     1\n",
                                   "       2       2       3       1       8       0      17       0       0"},
                      StartFailure{"MoreSpecies", 1, 2, "line",
                                   "  Species number inconsistent for start table\n      ERROR - START TABLE fort.93: "
                                   "WRITTEN FOR     2 SPECIES, THE DATA SET HAS     1\n",
                                   "       2       2       3       1       8       2      17       0       0"},
                      StartFailure{"OtherReactions", 99, 1, "line",
                                   "      ERROR - START TABLE fort.93: WRITTEN FOR    16 REACTIONS, THE MECHANISM HAS"
                                   "    17\n",
                                   "       2       2       3       1       8       1      16       0       0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Automatic parametrisation ----------------------------------------------------------

Vec inverse(const Vec& a, int n) {
  int info = 0;
  Vec r = qt::inverse(a, n, info);
  EXPECT_EQ(info, 0);
  return r;
}

Vec identity(int n) {
  Vec e(n * n, 0.0);
  for (int i = 0; i < n; ++i) e[i + n * i] = 1.0;
  return e;
}

class Autpar : public qt::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = qs::ildmop;
    qs::ildmop.manpar = 0;
    qt::LinearSource::use({});
  }
  void TearDown() override {
    qs::ildmop = saved_;
    EngineTest::TearDown();
  }
  // PNEW from autpar at Y with the linear source term.
  Vec run(int iadd, int n, int nzev, int m, const Vec& pmat, int lrw = 1000, int liw = 100) {
    Vec y(n, 1.0), rw(std::max(lrw, 1)), pnew(m * n, -7.0);
    std::vector<int> iw(std::max(liw, 1));
    const Vec e = identity(n);
    qs::autpar(iadd, n, nzev, y.data(), e.data(), e.data(), m, pmat.data(), pnew.data(),
               {.liw = liw, .iw = iw.data(), .lrw = lrw, .rw = rw.data()}, 6, qt::linear_rhs, qt::linear_jac);
    return pnew;
  }
  qs::Ildmop saved_;
};

// Eigenvectors e1, e2, (1, 0, 1, 0), (0, 1, 1, 1); the left eigenvector of
// the zero eigenvalue is row 1 of V^-1, (1, 0, -1, 1).
const Vec kV4 = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};

TEST_F(Autpar, RenewedRowLiesInTheSlowSubspaceAndKeepsTheOldCoordinate) {
  qt::LinearSource::l = qt::with_eigen(kV4, {0.0, -1.0, -100.0, -1000.0});
  // Conserved row c = (1, 0, -1, 1), old coordinate row (0, 1, 0.5, 0.25).
  const Vec pmat = {1, 0, 0, 1, -1, 0.5, 1, 0.25};
  const Vec pnew = run(0, 4, 1, 2, pmat);
  // By hand: p in span(e1, e2), p . c = 0, p . old = 1  =>  p = e2.
  const Vec expect = {1, 0, 0, 1, -1, 0, 1, 0};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(pnew[k], expect[k], 1e-10) << k;
}

TEST_F(Autpar, AddedDirectionAndNormalisationOnTheOldRows) {
  // Five states: slow eigenvectors e1, e2, e3 (0, -1, -2), fast ones with
  // components 4 and 5.
  Vec v = identity(5);
  v[0 + 5 * 3] = 1.0;
  v[2 + 5 * 3] = 1.0;
  v[1 + 5 * 4] = 2.0;
  v[3 + 5 * 4] = 1.0;
  qt::LinearSource::l = qt::with_eigen(v, {0.0, -1.0, -2.0, -500.0, -1000.0});
  const Vec vi = inverse(v, 5);
  // Rows: the conserved row (row 1 of V^-1), two free rows.
  Vec pmat(15, 0.0);
  for (int j = 0; j < 5; ++j) pmat[0 + 3 * j] = vi[0 + 5 * j];
  const double r2[5] = {0, 1, 0, 0, 0}, r3[5] = {0, 1, 1, 0.5, 0};
  for (int j = 0; j < 5; ++j) {
    pmat[1 + 3 * j] = r2[j];
    pmat[2 + 3 * j] = r3[j];
  }
  const Vec pnew = run(1, 5, 1, 3, pmat);
  auto row = [&](const Vec& p, int i, int j) { return p[(i - 1) + 3 * (j - 1)]; };
  // The conserved row stays.
  for (int j = 1; j <= 5; ++j) EXPECT_EQ(row(pnew, 1, j), row(pmat, 1, j));
  // New free rows times old free rows transposed: the identity.
  for (int a = 2; a <= 3; ++a)
    for (int b = 2; b <= 3; ++b) {
      double s = 0.0;
      for (int j = 1; j <= 5; ++j) s += row(pnew, a, j) * row(pmat, b, j);
      EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 1e-10) << a << b;
    }
  // The added direction (last row) lies in the slow subspace (components 4
  // and 5 zero), is orthogonal to the conserved row and to the kept row.
  EXPECT_NEAR(row(pnew, 3, 4), 0.0, 1e-10);
  EXPECT_NEAR(row(pnew, 3, 5), 0.0, 1e-10);
  double c = 0.0, k = 0.0;
  for (int j = 1; j <= 5; ++j) {
    c += row(pnew, 3, j) * row(pmat, 1, j);
    k += row(pnew, 3, j) * r2[j - 1];
  }
  EXPECT_NEAR(c, 0.0, 1e-10);
  EXPECT_NEAR(k, 0.0, 1e-10);
}

TEST_F(Autpar, ManParReturnsTheGivenMatrix) {
  qs::ildmop.manpar = 1;
  qt::LinearSource::fail = true;  // the source term is not even evaluated
  const Vec pmat = {1, 0, 0, 1, -1, 0.5, 1, 0.25};
  EXPECT_EQ(run(0, 4, 1, 2, pmat), pmat);
}

TEST_F(Autpar, ParmatComplementsFastAndConservedDirections) {
  // TNEW = I: the fast direction is e4; conserved rows e1, e2.
  const Vec e = identity(4);
  const Vec pm = {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 7};  // 3 x 4: e1, e2, (0, 0, 5, 7)
  Vec pnew(4, 0.0), rw(100);
  std::vector<int> iw(10);
  qs::parmat(0, 4, 3, 2, 1, pm.data(), e.data(), pnew.data(), 100, rw.data(), 10, iw.data(), 6);
  EXPECT_NEAR(std::abs(pnew[2]), 1.0, 1e-12);
  EXPECT_NEAR(pnew[0], 0.0, 1e-12);
  EXPECT_NEAR(pnew[1], 0.0, 1e-12);
  EXPECT_NEAR(pnew[3], 0.0, 1e-12);
  // IADD = 1 with NZEV = 1: the kept row (0, 1, 1, 0)/sqrt(2) stays and the
  // new one is orthogonal to e4, e1 and it: (0, 1, -1, 0)/sqrt(2).
  const double r = 1.0 / std::sqrt(2.0);
  const Vec pm2 = {1, 0, 0, 0, r, 0, 0, r, 0, 0, 0, 0};
  Vec pnew2(8, 0.0);
  qs::parmat(1, 4, 3, 1, 1, pm2.data(), e.data(), pnew2.data(), 100, rw.data(), 10, iw.data(), 6);
  EXPECT_NEAR(pnew2[0 + 2 * 1], r, 1e-12);
  EXPECT_NEAR(pnew2[0 + 2 * 2], r, 1e-12);
  EXPECT_NEAR(std::abs(pnew2[1 + 2 * 1]), r, 1e-12);
  EXPECT_NEAR(pnew2[1 + 2 * 1] + pnew2[1 + 2 * 2], 0.0, 1e-12);
  EXPECT_NEAR(pnew2[1 + 2 * 0], 0.0, 1e-12);
  EXPECT_NEAR(pnew2[1 + 2 * 3], 0.0, 1e-12);
}

struct AutparFailure {
  const char* name;
  int lrw, liw;
  bool rhs_fails;
  bool singular;
  const char* message;
};
void PrintTo(const AutparFailure& f, std::ostream* os) { *os << f.name; }

class AutparStops : public Autpar, public ::testing::WithParamInterface<AutparFailure> {};

TEST_P(AutparStops, WithItsMessage) {
  const AutparFailure& f = GetParam();
  qt::LinearSource::l = qt::with_eigen(kV4, {0.0, -1.0, -100.0, -1000.0});
  qt::LinearSource::fail = f.rhs_fails;
  // A singular normalisation: the old free row is orthogonal to the slow
  // subspace's new direction e2.
  const Vec pmat = f.singular ? Vec{1, 0, 0, 0, -1, 1, 1, 0} : Vec{1, 0, 0, 1, -1, 0.5, 1, 0.25};
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "out.txt", [&] { qt::with_listing("out.txt", [&] { run(0, 4, 1, 2, pmat, f.lrw, f.liw); }); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(f.message));
  EXPECT_NE(read_file("out.txt").find(f.message), std::string::npos) << read_file("out.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutparStops,
    ::testing::Values(AutparFailure{"ShortRealWork", 3, 100, false, false, "   Error in -AUTPAR-, IERR=  7\n"},
                      AutparFailure{"ShortIntegerWork", 1000, 3, false, false, "   Error in -AUTPAR-, IERR=  8\n"},
                      AutparFailure{"BasisCompletionWork", 10, 100, false, false, "   Error in -PARMAT- IERR=  7\n"},
                      AutparFailure{"SourceFails", 1000, 100, true, false,
                                    " EGVBAS returned to AUTPAR with an error flag\n   Error in -AUTPAR-, IERR=  6\n"},
                      AutparFailure{"SingularNormalisation", 1000, 100, false, true, " ERROR in AUTPAR\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
