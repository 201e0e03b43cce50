// Hydrogen-air ILDM tables as a user varies them (examples/h2-air-ildm: one
// and two dimensions, fixed table coordinates, another pressure and
// temperature), every solved vertex checked with nothing of the generator:
// the fast part of its source term from the central-difference Jacobian and
// LAPACK's ordered Schur form (ildm_truth.h) is below the point solver's
// tolerance, enthalpy, pressure and the elements counted from the species'
// atoms are those of the grid origin, no species is negative, and with fixed
// coordinates (option ManPar 2) the specific mole number of H2O is that of
// the origin plus the lattice step times the lattice coordinate.  In two
// dimensions a few cool vertices are stored as solved where the last slow and
// the first fast eigenvalue are the two halves of a complex pair (the split
// has no gap and no fast subspace exists); they are counted, not checked.  A
// table coordinate with the step 0 ends the run with a message instead of a
// table.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "h2air_ildm.h"
#include "ildm_truth.h"
#include "support/folders.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace h2 = qs::testing::h2air;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

const std::string examples = qelkin::testing::source_dir() + "/examples/";
constexpr int kH2O = 2 + 5;  // state index of H2O

std::string edited(std::string s, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
      s.replace(at, from.size(), to);
    }
  }
  return s;
}

struct TableCase {
  const char* name;
  const char* config;  // file of examples/h2-air-ildm
  int dim;
  std::vector<std::pair<std::string, std::string>> edits;
  int min_solved;
  double h2o_step;  // lattice step of H2O with fixed coordinates, else 0
  int split_pairs = 0;  // solved vertices whose slow/fast split cuts a complex pair
  friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

int preprocess() {
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
  return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class IldmVertexTruth : public qs::testing::EngineTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(IldmVertexTruth, SolvedVerticesAreManifoldPointsOfTheMixture) {
  const TableCase& c = GetParam();
  write_file("fort.2", edited(read_file(examples + "h2-air-ildm/" + c.config), c.edits));
  write_file("fort.4", read_file(examples + "h2-air/fort.4"));
  write_file("fort.9", read_file(examples + "h2-air/fort.9"));
  ASSERT_EQ(preprocess(), 0) << read_file("pre.txt");
  ASSERT_EQ(qs::testing::run_engine("listing.txt"), 0) << read_file("listing.txt");
  const h2::Table t = h2::read_table("fort.94", c.dim);
  ASSERT_EQ(t.code(1), 0);
  const double* x0 = t.state(1);
  int solved = 0, split_pairs = 0;
  double worst = 0.0;
  for (int v = 1; v <= t.nvert; ++v) {
    if (t.code(v) != 0) continue;
    ++solved;
    // The vertex's own diagnostics: last slow and first fast eigenvalue.
    const double* diag = t.prop.data() + static_cast<std::ptrdiff_t>(v - 1) * t.nprop + c.dim + 2 * h2::n;
    const bool split_pair = diag[4] != 0.0 && diag[3] == diag[5] && diag[4] == -diag[6];
    const std::string what = "vertex " + std::to_string(v);
    const std::vector<double> x(t.state(v), t.state(v) + h2::n);
    h2::expect_conserved(x.data(), x0, what);
    for (int i = 2; i < h2::n; ++i) EXPECT_GE(x[static_cast<std::size_t>(i)], -1e-9) << what << ", species " << i - 1;
    const auto fast = qs::testing::truth::fast_part(x, h2::nzev, c.dim);
    if (split_pair) {
      // No gap between slow and fast: the split falls between the two
      // eigenvalues of a complex pair, where no fast subspace exists.
      EXPECT_EQ(fast.info, -100) << what;
      ++split_pairs;
      continue;
    }
    ASSERT_EQ(fast.info, 0) << what;
    EXPECT_LT(fast.step_rms, 2e-4) << what;
    worst = std::max(worst, fast.step_rms);
    if (c.h2o_step > 0.0) {
      EXPECT_NEAR(x[kH2O] - x0[kH2O], c.h2o_step * t.coord(1, v), 1e-6) << what;
    }
  }
  EXPECT_GE(solved, c.min_solved);
  EXPECT_LE(split_pairs, c.split_pairs);
  RecordProperty("worst_fast_step", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IldmVertexTruth,
    ::testing::Values(TableCase{"OneDimensional", "fort.2.1d", 1, {}, 13, 0.0},
                      TableCase{"OneDimensionalFixedCoordinates", "fort.2.1d", 1, {{"MANP    1", "MANP    2"}}, 27, 0.5},
                      TableCase{"OneDimensionalFineStep", "fort.2.1d", 1,
                                {{"5.00E-01  1.00E+00", "1.00E-01  1.00E+00"}}, 60, 0.0},
                      TableCase{"OneDimensionalAt10Bar1200K", "fort.2.1d", 1,
                                {{"1.01325", "   10.0"}, {"=     1000.", "=     1200."}}, 20, 0.0},
                      TableCase{"TwoDimensional", "fort.2.2d", 2, {}, 250, 0.0, 3}),
    qelkin::testing::CaseName());

TEST(IldmTableSetUp, ZeroLatticeStepEndsTheRunWithoutATable) {
  qelkin::testing::WorkDir work;
  write_file("fort.2",
             edited(read_file(examples + "h2-air-ildm/fort.2.1d"), {{"5.00E-01  1.00E+00", "0.00E+00  1.00E+00"}}));
  write_file("fort.4", read_file(examples + "h2-air/fort.4"));
  write_file("fort.9", read_file(examples + "h2-air/fort.9"));
  ASSERT_EQ(preprocess(), 0) << read_file("pre.txt");
  const std::string exe = qelkin::testing::binary_dir() + "/qelsim/qelsim";
  const int rc = std::system((exe + " > run.txt 2>&1 < /dev/null").c_str());
  ASSERT_TRUE(rc != -1 && WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  const std::string out = read_file("run.txt");
  EXPECT_NE(out.find("ERROR - ILDM TABLE: LATTICE STEP OF CONTROLLED VARIABLE  7 IS  0.000E+00"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos);
  EXPECT_EQ(out.find("CONGRATULATION"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("fort.94"));
}

}  // namespace
