// The point store reader of the multi-zone output on a store written by
// hand, and the stored-table modes of the generator that need no point
// solver: write-out of a start table and the hierarchy mode.

#include "qelsim/manifold/tabmodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/output/mulout.h"
#include "qelsim/manifold_stages.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
using Vec = std::vector<double>;

// The unit table outlives a single test, so unit 8 is closed on both sides of each one; a unit
// left open would still be attached to the previous store when the next test writes its own
// fort.8.
class PointStore : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override {
    if (fio::is_open(8)) fio::close(8);
  }
  void TearDown() override {
    if (fio::is_open(8)) fio::close(8);
  }
};

// Each zone takes a head record (time, temperature, pressure, then the values for c, v and h)
// followed by its vector. Every number differs between zones except where a point shares its time
// and pressure, so a swapped index shows up in the comparisons below.
TEST_F(PointStore, ReadsEveryZoneOfEveryPointAndTracesItsCounts) {
  // Two points, two zones, zone vectors of three values ("(6(1X,1PE12.5))").
  qelkin::testing::write_file("fort.8",
                              ">TIM  1\n"
                              "  1.00000E-03  1.00000E+03  1.00000E+00  2.00000E+01  1.00000E-03 -1.00000E+05\n"
                              "  1.00000E-01  2.00000E-01  3.00000E-01\n"
                              "  1.00000E-03  1.10000E+03  1.00000E+00  1.80000E+01  2.00000E-03 -2.00000E+05\n"
                              "  4.00000E-01  5.00000E-01  6.00000E-01\n"
                              ">TIM  2\n"
                              "  2.00000E-03  1.20000E+03  2.00000E+00  2.10000E+01  1.00000E-03 -1.50000E+05\n"
                              "  7.00000E-01  8.00000E-01  9.00000E-01\n"
                              "  2.00000E-03  1.30000E+03  2.00000E+00  1.90000E+01  2.00000E-03 -2.50000E+05\n"
                              "  1.00000E+00  1.10000E+00  1.20000E+00\n");
  // The first argument of speary has to equal values per zone times zones, here 3 * 2 = 6; the
  // next test breaks exactly this relation.
  const int nta = 2, nz = 2, neqr = 3;
  Vec times(nta), t(nta * nz), p(nta * nz), c(nta * nz), v(nta * nz), h(nta * nz), y(nta * nz * neqr);
  qelsim::testing::with_listing("listing.txt", [&] {
    // The argument order is not the record order: y stands between v and h in the call, whereas in
    // the file h closes the head record and the vector comes after it.
    qs::speary(neqr * nz, 1, neqr, 8, nta, nz, times.data(), t.data(), p.data(), c.data(), v.data(), y.data(),
               h.data());
  });
  // The trace holds the first three arguments as passed: 6, 1 and 3.
  EXPECT_EQ(qelkin::testing::read_file("listing.txt"), "           6           1           3\n");
  // The time is repeated in the head record of every zone but kept once per point, hence two
  // values from four records.
  EXPECT_EQ(times, (Vec{1e-3, 2e-3}));
  // The file finishes both zones of a point before the next point, the arrays run the other way:
  // 1000, 1100, 1200, 1300 in the file become 1000, 1200, 1100, 1300 in t.
  EXPECT_EQ(t, (Vec{1000, 1200, 1100, 1300}));  // point fastest, then zone
  EXPECT_EQ(c, (Vec{20, 21, 18, 19}));
  EXPECT_EQ(h, (Vec{-1e5, -1.5e5, -2e5, -2.5e5}));
  // y(point, zone, word)
  EXPECT_DOUBLE_EQ(y[0 + 2 * 0 + 4 * 2], 0.3);
  // With two points and two zones the strides are 1, 2 and 4. Point 2, zone 2, word 1 is therefore
  // element 1 + 2 + 0 = 3, the first value of the last vector in the file.
  EXPECT_DOUBLE_EQ(y[1 + 2 * 1 + 4 * 0], 1.0);
  EXPECT_DOUBLE_EQ(y[1 + 2 * 0 + 4 * 1], 0.8);
}

// A count of 5 cannot be one zone of 3 values, so the reader must return with the caller's arrays
// untouched instead of filling them in part.
TEST_F(PointStore, CountsThatDoNotMatchTheZonesReadNothing) {
  qelkin::testing::write_file("fort.8", ">TIM  1\n  1.00000E-03  1.00000E+03  1.00000E+00  2.00000E+01  1.00000E-03 -1.00000E+05\n");
  // The -7 marks elements nobody has written; it occurs nowhere in the store, so finding it
  // afterwards proves that nothing was read.
  Vec times(1, -7), t(1, -7), p(1), c(1), v(1), h(1), y(3);
  qelsim::testing::with_listing("listing.txt", [&] {
    qs::speary(5, 1, 3, 8, 1, 1, times.data(), t.data(), p.data(), c.data(), v.data(), y.data(), h.data());
  });
  EXPECT_EQ(times[0], -7.0);
  EXPECT_EQ(t[0], -7.0);
}

// A one-dimensional table of two vertices and one cell with the property
// layout of the generator's table (coordinate, state, results).
class StoredTable : public qelkin::testing::InWorkDir {
 protected:
  // Builds a table whose counts must agree with each other: n = 4 state values (H, P and two
  // species), one coordinate before them and eight results after them give nprop = 1 + 4 + 8 = 13.
  // Changing one of these means changing the names, the property array and the row numbers in
  // blocor too.
  void SetUp() override {
    saved_ = qs::blocor;
    close_units();
    // First rows of the three blocks, counted from 1: the coordinate is row 1, the state rows 2 to
    // 5, the results rows 6 to 13.
    qs::blocor.ilcoor = 1;
    qs::blocor.ilstat = 2;
    qs::blocor.ilpar = 6;
    names = {"Tabco  1", "H       ", "P       ", "A       ", "B       ", "Ret1    ", "Ret2    ",
             "Ret3    ", "Ret4    ", "Ret5    ", "Ret6    ", "Ret7    ", "Ret8    "};
    g.prop.assign(13 * 2, 0.0);
    // Vertex v, counted from 0, holds 10 v + k in row k, also from 0, so a value names its place:
    // 13 is row 3 of the second vertex. Only 10, 11 and 12 occur in both vertices.
    for (int v = 0; v < 2; ++v)
      for (int k = 0; k < 13; ++k) g.prop[13 * v + k] = 10.0 * v + k;
    // A separate copy for comparison, because the stages under test receive g by reference and may
    // change its properties.
    prop = g.prop;
    // Sized nc * n = 3 * 4; the write-out test fills all twelve elements.
    g.cmat.assign(3 * 4, 0.0);
    g.n = 4;
    g.nc = 3;
    g.nzev = 2;
    g.ndim = 1;
    g.n2dim = 2;
    g.nprop = 13;
    g.nvert = 2;
    g.ncell = 1;
    g.nspec = 2;
    g.nspeclow = 1;
    g.iret = {0, 0};
    g.icord = {0, 1};
    g.iy = {0};
    // The single cell lists its n2dim = 2 corners as vertex numbers counted from 1, while the
    // lattice coordinates in icord start at 0.
    g.ivert = {1, 2};
    g.symprp = names;
    g.rv.assign(15, 0.0);
    // The table keeps bare pointers into the fixture's own vectors, so these must not be resized
    // or destroyed while g is in use.
    g.ipar = ipar.data();
    g.rpar = rpar.data();
  }
  void TearDown() override {
    qs::blocor = saved_;
    close_units();
  }
  // Also called in the middle of a test: a file is compared only after its unit is closed, when
  // all its records are on disk.
  static void close_units() {
    for (int u : {94, 111, 1001})
      if (fio::is_open(u)) fio::close(u);
  }
  // Reads fort.94 back: properties and names.
  void read_back(Vec& p, std::vector<std::string>& nm) {
    // No file is opened here after the close; iogpar gets only the unit number and finds fort.94
    // through it, starting at the first record.
    fio::close(94);
    int nprop = 0, c1 = 0, c2 = 0, nv = 0, nd = 1, ns = 0, nr = 0, mix = 0;
    std::vector<int> iyb(4), ivb(4), icb(4), irb(4);
    // Room for four vertices although two are stored. The properties come back packed by the 13
    // rows of the table, so they can be compared element by element with prop.
    p.assign(13 * 4, 0.0);
    nm.assign(13, std::string(8, ' '));
    double cm = 0;
    qs::iogpar(-1, 94, nprop, c1, c2, nv, nd, 2, ns, nr, iyb.data(), ivb.data(), icb.data(), irb.data(), p.data(),
               nm.data(), &cm, mix, 0);
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(nprop, 13);
  }
  qs::Blocor saved_;
  qs::GeneratorTable g;
  std::vector<std::string> names;
  Vec prop, rpar = Vec(4);
  std::vector<int> ipar = std::vector<int>(40);
};

// The two files against text written out by hand from their record formats
// (checked with gfortran): the table file with its five sections, the
// Tecplot file with one coordinate column before the properties.
TEST_F(StoredTable, StartTableIsWrittenAsTableAndTecplotFile) {
  // These two blocks are process-wide and TearDown restores only blocor, so the test has to save
  // them and put them back itself.
  const auto saved_op = qs::ildmop;
  const int saved_nr = diviva::bnreac.nr;
  qs::ildmop.itheta = 1;
  // Appears as the seventh number of the header under >TAB, which is why a zero is expected there.
  diviva::bnreac.nr = 0;
  // Twelve different values, 0.25 to 3.00, so that the order of the matrix elements under >CMA is
  // checked as well as their number.
  for (int k = 0; k < 12; ++k) g.cmat[static_cast<std::size_t>(k)] = 0.25 * (k + 1);
  qelsim::testing::with_listing("listing.txt", [&] { qs::run_start_table_writeout(g); });
  qs::ildmop = saved_op;
  diviva::bnreac.nr = saved_nr;
  close_units();
  EXPECT_EQ(qelkin::testing::read_file("fort.94"),
            ">THE\n"
            "1\n"
            "<   \n"
            ">CMA\n"
            " 2.5000000000000E-01 5.0000000000000E-01 7.5000000000000E-01 1.0000000000000E+00 1.2500000000000E+00"
            " 1.5000000000000E+00\n"
            " 1.7500000000000E+00 2.0000000000000E+00 2.2500000000000E+00 2.5000000000000E+00 2.7500000000000E+00"
            " 3.0000000000000E+00\n"
            "<   \n"
            ">MIX\n"
            "1\n"
            "<   \n"
            ">RED\n"
            "      13 Properties\n"
            "Tabco  1     H            P            A            B            Ret1    \n"
            "Ret2         Ret3         Ret4         Ret5         Ret6         Ret7    \n"
            "Ret8    \n"
            "<   \n"
            ">TAB\n"
            "       1       1       2       1      13       2       0       0       3\n"
            "       0\n"
            "       1       2\n"
            "       0       1\n"
            "       0       0\n"
            " 0.0000000000000E+00 1.0000000000000E+00 2.0000000000000E+00 3.0000000000000E+00 4.0000000000000E+00"
            " 5.0000000000000E+00\n"
            " 6.0000000000000E+00 7.0000000000000E+00 8.0000000000000E+00 9.0000000000000E+00 1.0000000000000E+01"
            " 1.1000000000000E+01\n"
            " 1.2000000000000E+01 1.0000000000000E+01 1.1000000000000E+01 1.2000000000000E+01 1.3000000000000E+01"
            " 1.4000000000000E+01\n"
            " 1.5000000000000E+01 1.6000000000000E+01 1.7000000000000E+01 1.8000000000000E+01 1.9000000000000E+01"
            " 2.0000000000000E+01\n"
            " 2.1000000000000E+01 2.2000000000000E+01\n"
            "<   \n");
  // A record here holds seven numbers, and each vertex starts a new one: its lattice coordinate
  // and 13 properties fill exactly two. The second vertex thus begins with 1 (coordinate) and 10
  // (first property), and the name of the coordinate is listed twice. The line cell is written as
  // a quadrilateral with its corners repeated, 1 2 2 1. In fort.94 the properties run on across
  // vertices, six to a record.
  EXPECT_EQ(qelkin::testing::read_file("fort.111"),
            "VARIABLES =\n"
            "\"Tabco  1\",\"Tabco  1\",\"H       \",\"P       \",\"A       \",\"B       \",\"Ret1    \",\n"
            "\"Ret2    \",\"Ret3    \",\"Ret4    \",\"Ret5    \",\"Ret6    \",\"Ret7    \",\"Ret8    \"\n"
            "ZONE N=    2, E=    1, ET= QUADRILATERAL, F=FEPOINT\n"
            " 0.00000E+00  0.00000E+00  1.00000E+00  2.00000E+00  3.00000E+00  4.00000E+00  5.00000E+00\n"
            " 6.00000E+00  7.00000E+00  8.00000E+00  9.00000E+00  1.00000E+01  1.10000E+01  1.20000E+01\n"
            " 1.00000E+00  1.00000E+01  1.10000E+01  1.20000E+01  1.30000E+01  1.40000E+01  1.50000E+01\n"
            " 1.60000E+01  1.70000E+01  1.80000E+01  1.90000E+01  2.00000E+01  2.10000E+01  2.20000E+01\n"
            "       1       2       2       1\n");
  // The table file reads back into the same properties and names.
  Vec p;
  std::vector<std::string> nm;
  read_back(p, nm);
  // Two vertices of 13 rows make 26 values; all are small whole numbers, which the printed digits
  // hold exactly.
  for (int k = 0; k < 26; ++k) EXPECT_DOUBLE_EQ(p[k], prop[k]);
  EXPECT_EQ(nm[3], "A       ");
}

// Without vertices the mode runs to its end, so the renaming of the result columns and the written
// files can be checked without any analysis of a point.
TEST_F(StoredTable, HierarchyModeOnAnEmptyTableNamesTheColumnsAndWritesTheFiles) {
  g.nvert = 0;
  g.ncell = 0;
  qelsim::testing::with_listing("listing.txt", [&] { qs::run_hierarchy_analysis(g); });
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" START -- analysis of the lower- and higher-dimensional System"), std::string::npos);
  EXPECT_NE(listing.find(" END of analysis"), std::string::npos);
  // Index 7 is the third result column, Ret3 before the call, and index 12 the last one, Ret8. The
  // names are changed in g itself, not just in the file.
  EXPECT_EQ(g.symprp[7], "RatLam  ");
  EXPECT_EQ(g.symprp[12], "LNorm   ");
  fio::close(94);
  EXPECT_NE(qelkin::testing::read_file("fort.94").find("RatLam"), std::string::npos);
}

// The fixture's two vertices are kept here, which is what makes the mode stop. The run ends in a
// child process; its listing is copied to standard error for the pattern, and the files it leaves
// in the folder are examined by the parent. The question mark is escaped because it would
// otherwise be a pattern operator.
TEST_F(StoredTable, HierarchyModeWithVerticesEndsTheRunBeforeAnyFile) {
  EXPECT_EXIT(
      qelkin::testing::file_on_stderr_at_exit(
          "listing.txt", [&] { qelsim::testing::with_listing("listing.txt", [&] { qs::run_hierarchy_analysis(g); }); }),
      ::testing::ExitedWithCode(1), "WHERE SHOULD THAT BE IMPLEMENTED\\?");
  EXPECT_NE(qelkin::testing::read_file("listing.txt").find(" WHERE SHOULD THAT BE IMPLEMENTED? "), std::string::npos);
  EXPECT_FALSE(std::ifstream("fort.94").good());
}

// Three cases share one table, and settings made in the parent carry over from one to the next, so
// their order matters. What the child processes of the first two change in g or the blocks does
// not come back.
TEST_F(StoredTable, RelaxationNeedsTransportDataAndAGridOfAtMostTwoDimensions) {
  const auto saved_out = qs::bout;
  const auto saved_op = qs::ildmop;
  auto relax = [](qs::GeneratorTable&, int, int) {};
  qs::bout.kfino = 0;
  qs::bout.kresf = 0;
  qs::ildmop.itrans = 0;
  EXPECT_EXIT(
      qelkin::testing::file_on_stderr_at_exit(
          "listing.txt",
          [&] { qelsim::testing::with_listing("listing.txt", [&] { qs::hand_over_to_relaxation(g, relax, [] {}); }); }),
      ::testing::ExitedWithCode(1), "no transport properties available for INERTM");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("LLLLLLLLLLL"), std::string::npos);
  EXPECT_NE(listing.find(" no transport properties available for INERTM"), std::string::npos);
  // The transport flag is still 0, yet the message is now the one about the dimension: with kresf
  // = 2 the run stops on ndim = 3 and not on the missing transport data.
  qs::bout.kresf = 2;
  g.ndim = 3;
  EXPECT_EXIT(
      qelkin::testing::file_on_stderr_at_exit(
          "listing.txt",
          [&] { qelsim::testing::with_listing("listing.txt", [&] { qs::hand_over_to_relaxation(g, relax, [] {}); }); }),
      ::testing::ExitedWithCode(1), "NDIM > 2 for XXXIN");
  EXPECT_NE(qelkin::testing::read_file("listing.txt").find(" NDIM > 2 for XXXIN"), std::string::npos);
  // With transport data the table goes to the relaxation.
  qs::bout.kresf = 0;
  // Both settings of the previous case are taken back, leaving itrans as the only difference from
  // the first case.
  g.ndim = 1;
  qs::ildmop.itrans = 1;
  // Static so that the lambda can reach it without a capture. It is set to zero separately because
  // the initialiser runs only once per process, even if the test is repeated.
  static int calls = 0;
  calls = 0;
  auto count = [](qs::GeneratorTable& t, int ndinv, int) { calls += t.nvert * 100 + ndinv; };
  qelsim::testing::with_listing("listing.txt", [&] { qs::hand_over_to_relaxation(g, count, [] {}); });
  // The sum packs three facts into one number: 203 means one call, with 2 vertices and a second
  // argument of 3. Two such calls would give 406, none 0.
  EXPECT_EQ(calls, 2 * 100 + 3);
  qs::bout = saved_out;
  qs::ildmop = saved_op;
}

}  // namespace
