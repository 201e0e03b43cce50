// Table sensitivities: a linear source whose slow manifold turns with the
// parameter p, so that the table regenerated at p + dp is known in closed
// form; the sensitivity file's layout against a file written by hand; and
// the failures that end the run.

#include "qelsim/manifold/mansen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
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

// State (h, p, A, B); the species relax to (A*, B*) with eigenvalue -1 along
// the slow direction (1, p) and -kFast along (0, 1), p = RPAR(1).  The slow
// manifold is the line B - B* = p (A - A*).
constexpr double kFast = 1000.0, kA = 0.3, kB = 0.6;

// On the line db = p da the last component becomes p (kFast - 1) da - kFast p da = -p da, so the
// state slides along (1, p) at rate -1, while any offset from the line decays at kFast. The first
// two components are conserved.
void turning_source(int /*n*/, double /*t*/, const double* y, double* f, double* rpar, int* /*ipar*/, int& ierr) {
  const double p = rpar[0];
  const double da = y[2] - kA, db = y[3] - kB;
  f[0] = f[1] = 0.0;
  f[2] = -da;
  f[3] = p * (kFast - 1.0) * da - kFast * db;
  ierr = 0;
}

// The matrix is stored by columns, entry (i, j) at i + 4 j, so the literal 4 ties this routine to
// n = 4. The source is linear, hence y is not read. The species block is lower triangular and its
// diagonal gives the eigenvalues -1 and -kFast for every p.
void turning_jacobian(int n, double /*t*/, const double* /*y*/, double* /*f*/, double* dfdy, double* rpar,
                      int* /*ipar*/, int& ierr) {
  for (int i = 0; i < n * n; ++i) dfdy[i] = 0.0;
  dfdy[2 + 4 * 2] = -1.0;
  dfdy[3 + 4 * 2] = rpar[0] * (kFast - 1.0);
  dfdy[3 + 4 * 3] = -kFast;
  ierr = 0;
}

// mansrc and word 2 of bsens are globals that outlive a test, so the fixture saves both, installs
// the linear source with one parameter, and puts them back afterwards. Units 55 and 94 are closed
// at both ends so that no test inherits an open file from another.
class TableSensitivities : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override {
    saved_src_ = qs::mansrc;
    saved_npar_ = qs::bsens.word(2);
    qs::mansrc = {turning_source, turning_jacobian};
    qs::bsens.word(2) = 1;
    ipar.assign(40, 0);
    ipar[1] = 4;
    ipar[2] = 2;
    ipar[3] = 1;
    ipar[10] = 3;
    rpar.assign(4, 0.0);
    // This is the p that both source routines and write_table read; it must be set before a table
    // is written.
    rpar[0] = 0.5;
    close_units();
  }
  void TearDown() override {
    qs::mansrc = saved_src_;
    qs::bsens.word(2) = saved_npar_;
    close_units();
  }
  static void close_units() {
    for (int u : {55, 94})
      if (fio::is_open(u)) fio::close(u);
  }
  // A one-dimensional table of three vertices on the manifold at p.
  void write_table(const Vec& da) {
    const double p = rpar[0];
    // Five properties are the table coordinate followed by the four state components; three
    // vertices on a line make two cells.
    int nprop = 5, ncell = 2, nvert = 3, ndim = 1, nspec = 2, nreac = 0, mix = 0;
    // Vertex numbers in ivert count from 1, two per cell: cell 1 joins vertices 1 and 2, cell 2
    // joins 2 and 3.
    std::vector<int> iy = {0, 1}, ivert = {1, 2, 2, 3}, icord = {0, 1, 2}, iret = {0, 0, 0};
    std::vector<std::string> names = {"Tabco  1", "H       ", "P       ", "A       ", "B       "};
    Vec prop;
    for (int v = 0; v < 3; ++v) {
      // B follows from A through the manifold equation, so each vertex lies on the line. With p =
      // 0.5 and da = 0.25 the row ends in A = 0.55, B = 0.725.
      const Vec row = {double(v), 1e6, 1e5, kA + da[v], kB + p * da[v]};
      prop.insert(prop.end(), row.begin(), row.end());
    }
    double cmat = 0.0;
    qs::iogpar(1, 94, nprop, ncell, ncell, nvert, ndim, 2, nspec, nreac, iy.data(), ivert.data(), icord.data(),
               iret.data(), prop.data(), names.data(), &cmat, mix, 0);
    fio::close(94);
  }
  Vec rpar;
  std::vector<int> ipar;
  qs::Mansrc saved_src_;
  int saved_npar_ = 0;
};

TEST_F(TableSensitivities, AgreeWithTheNormalPartOfTheRegeneratedTable) {
  const Vec da = {0.25, -0.1, 0.4};
  write_table(da);
  std::vector<std::string> symb(10, std::string(8, ' '));
  int nc = 3;
  qelsim::testing::with_listing("listing.txt", [&] { qs::mansen(1, nc, 2, 4, symb.data(), 6, rpar.data(), ipar.data()); });
  EXPECT_EQ(rpar[0], 0.5);  // restored
  // symb went in blank, so this name, fourth in write_table's list, shows that the names are taken
  // from the table file.
  EXPECT_EQ(symb[3], "A       ");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("****BEGIN OF SUBROUTINE MANSEN****"), std::string::npos);
  EXPECT_NE(listing.find("****calculation started for ILDM point nr."), std::string::npos);

  // The vertex records of fort.55: 1 coordinate, 1 zero, 5 properties and
  // 4 sensitivities each.
  std::ifstream in("fort.55");
  // Skips the header up to the zone line. If there is none, the loop stops at the end of the file
  // and the assertion below fails.
  std::string line;
  while (std::getline(in, line) && line.rfind("ZONE", 0) != 0) {
  }
  ASSERT_EQ(line, "ZONE N=    3, E=    2, ET= QUADRILATERAL, F=FEPOINT");
  Vec v;
  // Each vertex record of 11 values spans two lines, hence six lines for 33 values.
  for (int l = 0; l < 6 && std::getline(in, line); ++l) {
    std::istringstream s(line);
    double x;
    while (s >> x) v.push_back(x);
  }
  ASSERT_EQ(v.size(), 33u);
  // Table regenerated at p + dp with the same table coordinate A: B moves
  // by dp (A - A*); the sensitivity is the part of that shift normal to the
  // manifold, the direction (-p, 1).
  const double p = 0.5, dp = 1e-3;
  for (int k = 0; k < 3; ++k) {
    const double* rec = &v[11 * k];
    // dp cancels and leaves da[k]. For da = 0.25, along is 0.25 / 1.25 = 0.2, so the expected
    // sensitivities are -0.1 for A and 0.2 for B.
    const double shift_b = ((kB + (p + dp) * da[k]) - (kB + p * da[k])) / dp;
    const double nrm2 = 1.0 + p * p;
    const double along = (-p * 0.0 + 1.0 * shift_b) / nrm2;  // (n . shift) / |n|^2
    EXPECT_NEAR(rec[7], 0.0, 1e-12);
    EXPECT_NEAR(rec[8], 0.0, 1e-12);
    // The tolerance uses the absolute value because along is negative at the second vertex, where
    // da = -0.1.
    EXPECT_NEAR(rec[9], -p * along, 2e-3 * std::abs(along) + 1e-12) << "vertex " << k + 1;
    EXPECT_NEAR(rec[10], along, 2e-3 * std::abs(along) + 1e-12) << "vertex " << k + 1;
  }
  std::getline(in, line);
  // The zone is made of quadrilaterals, so the line cell 1-2 is written as a degenerate one that
  // repeats its vertices.
  EXPECT_EQ(line, "       1       2       2       1");
}

TEST_F(TableSensitivities, WithoutParametersOnlyTheTableIsWritten) {
  qs::bsens.word(2) = 0;
  write_table({0.1, 0.2, 0.3});
  std::vector<std::string> symb(10, std::string(8, ' '));
  int nc = 3;
  qelsim::testing::with_listing("listing.txt", [&] { qs::mansen(1, nc, 2, 4, symb.data(), 6, rpar.data(), ipar.data()); });
  const auto lines = qelsim::testing::lines_of(qelkin::testing::read_file("fort.55"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "\"Tabco  1\",\"Tabcv  1\",\"Tabco  1\",\"H       \",\"P       \",\"A       \",\"B       \"");
  // Two header lines, one zone line, three vertices and two cells. Without sensitivities a vertex
  // has only 7 values and fits on one line.
  EXPECT_EQ(lines.size(), 2u + 1u + 3u + 2u);
}

TEST_F(TableSensitivities, MissingTableOrStoreOverflowEndTheRun) {
  std::vector<std::string> symb(10, std::string(8, ' '));
  int nc = 3;
  // This case has to come before write_table, while fort.94 is still absent. The exit happens in a
  // child process, so the test goes on and can read the listing the child left behind.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt",
                                                      [&] {
                                                        qelsim::testing::with_listing("listing.txt", [&] {
                                                          qs::mansen(1, nc, 2, 4, symb.data(), 6, rpar.data(),
                                                                     ipar.data());
                                                        });
                                                      }),
              ::testing::ExitedWithCode(1), "mansen: fort\\.94 holds no ILDM table of dimension           1");
  EXPECT_NE(qelkin::testing::read_file("listing.txt").find("fort.94 holds no ILDM table"), std::string::npos);
  write_table({0.1, 0.2, 0.3});
  qs::bsens.word(2) = 100;
  ipar[3] = 100;
  // rpar grows along with the parameter count, so that all 100 parameters have a value behind
  // them.
  rpar.assign(200, 0.5);
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt",
                                                      [&] {
                                                        qelsim::testing::with_listing("listing.txt", [&] {
                                                          qs::mansen(1, nc, 2, 4, symb.data(), 6, rpar.data(),
                                                                     ipar.data());
                                                        });
                                                      }),
              ::testing::ExitedWithCode(1), "ERROR in mansen: dimensions of array PROPS");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  // The second dimension holds the properties themselves plus one block per parameter: 100
  // parameters would need 101 blocks, 99 just fit.
  EXPECT_NE(listing.find(" given dimensions of PROPS: (200,100,1000)"), std::string::npos) << listing;
  // What to do, before the first vertex is computed.
  EXPECT_NE(listing.find(" mansen: the problem file fort.3 asks for 100 sensitivity parameters, the sensitivities of "
                         "a table hold at most 99: run qelpre on its fort.2 again"),
            std::string::npos)
      << listing;
}

TEST(SensitivityFile, LayoutMatchesTheHandWrittenFile) {
  qelkin::testing::WorkDir dir;
  const int ndim = 2, n = 2, npar = 1, nprop = 3, nprop2 = nprop + n, nvert = 4;
  const std::vector<std::string> symo = {"T", "P", "X", "  1 dydp", "  2 dydp"};
  // Each vertex owns npar + 1 blocks of nprop2 values, the properties first, then one block per
  // parameter.
  Vec props(static_cast<std::size_t>(nprop2) * (npar + 1) * nvert, 0.0);
  for (int v = 1; v <= nvert; ++v) {
    double* p = &props[static_cast<std::size_t>(nprop2) * (npar + 1) * (v - 1)];
    p[0] = 1000.0 * v;
    p[1] = 1e5;
    p[2] = 0.5 / v;
    // The sensitivities start a whole block after the properties, at p[5]; the unused tails p[3],
    // p[4] and p[7] to p[9] stay zero.
    p[nprop2 + 0] = -0.1 * v;
    p[nprop2 + 1] = 0.2 * v;
  }
  std::vector<int> icord = {0, 0, 1, 0, 0, 1, 1, 1}, ivert = {1, 2, 3, 4};
  const qs::TableView table{
      .ndim = ndim, .n2dim = 4, .nvert = nvert, .ncell = 1, .nprop = nprop, .icord = icord.data(), .ivert = ivert.data()};
  // The column count is 3 + 2 * 1 = 5, one for each name in symo.
  qs::senout(55, table, nprop + n * npar, symo.data(), props.data(), 0, nprop2, npar, n);
  fio::close(55);
  EXPECT_EQ(qelkin::testing::read_file("fort.55"),
            qelkin::testing::read_file(qelkin::testing::test_dir() + "/manifold/mansen/golden.fort55"));
}

}  // namespace
