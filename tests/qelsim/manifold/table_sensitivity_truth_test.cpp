// Table sensitivities of the hydrogen-air ILDM (examples/h2-air-sensitivities,
// with fixed table coordinates: option ManPar 2) against the table itself
// generated again with one rate changed: the pre-exponential factor of
// H + O2 + M = HO2 + M multiplied by 1.01 in fort.4 changes both directions
// of the reaction, so the state of a vertex moves by 0.01 (dY/dp_fwd +
// dY/dp_rev).  The sensitivities are the part of that move normal to the
// manifold; the normal directions come from the central-difference Jacobian
// of the source term and LAPACK's Schur form (ildm_truth.h), which also gives
// the sensitivity by its own route.  And the manifold's Jacobian of the
// source term, at rate multipliers other than 1, against central differences
// of the source term at the same multipliers.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "h2air_ildm.h"
#include "ildm_truth.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace h2 = qs::testing::h2air;
namespace truth = qs::testing::truth;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

const std::string example = qelkin::testing::source_dir() + "/examples/h2-air-sensitivities/";
constexpr int n = h2::n, ndim = 1, nprop = ndim + 4 * n + 15;
// Parameters of H + O2 + M = HO2 + M (the sixth reaction of fort.4): its
// forward and reverse direction.
constexpr int kForward = 11, kReverse = 12;

std::string fixed_coordinates(std::string cfg) {
  const std::string from = "/MANP    1/", to = "/MANP    2/";
  const auto at = cfg.find(from);
  EXPECT_NE(at, std::string::npos);
  cfg.replace(at, from.size(), to);
  return cfg;
}

class TableSensitivityTruth : public qs::testing::EngineTest {
 protected:
  int preprocess() {
    const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
    const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
    return rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  int run(const std::string& cfg, const std::string& listing) {
    write_file("fort.2", cfg);
    EXPECT_EQ(preprocess(), 0) << read_file("pre.txt");
    qs::testing::reset_units();
    return qs::testing::run_engine(listing);
  }
  // The table with the changed rate (perturbed.94), then the table and its
  // sensitivities (fort.94, fort.55).
  void SetUp() override {
    EngineTest::SetUp();
    write_file("fort.9", read_file(example + "fort.9"));
    std::string mech = read_file(example + "fort.4");
    const std::string from = "2.800E+18-0.8600", to = "2.828E+18-0.8600";
    const auto at = mech.find(from);
    ASSERT_NE(at, std::string::npos);
    write_file("fort.4", mech.substr(0, at) + to + mech.substr(at + from.size()));
    ASSERT_EQ(run(fixed_coordinates(read_file(example + "fort.2.table")), "perturbed.txt"), 0);
    std::filesystem::rename("fort.94", "perturbed.94");
    write_file("fort.4", read_file(example + "fort.4"));
    ASSERT_EQ(run(fixed_coordinates(read_file(example + "fort.2.table")), "table.txt"), 0);
    ASSERT_EQ(run(fixed_coordinates(read_file(example + "fort.2")), "sens.txt"), 0);
    ASSERT_NE(read_file("sens.txt").find("****MANSEN SUCCESSFULLY FINISHED****"), std::string::npos);
  }
  // The vertex records of fort.55: coordinate, one zero, the properties and
  // N values per parameter.
  static std::vector<std::vector<double>> sensitivity_records(int nvert, int npar) {
    std::ifstream in("fort.55");
    std::string line;
    while (std::getline(in, line) && line.rfind("ZONE", 0) != 0) {
    }
    const std::size_t per = 2 * ndim + nprop + static_cast<std::size_t>(n * npar);
    std::vector<double> all;
    while (all.size() < per * static_cast<std::size_t>(nvert) && std::getline(in, line))
      for (std::size_t k = 0; k + 10 <= line.size(); k += 11) all.push_back(std::stod(line.substr(k, 10)));
    std::vector<std::vector<double>> out;
    for (int v = 0; v < nvert && per * static_cast<std::size_t>(v + 1) <= all.size(); ++v)
      out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(per * v),
                       all.begin() + static_cast<std::ptrdiff_t>(per * (v + 1)));
    return out;
  }
};

TEST_F(TableSensitivityTruth, SensitivitiesAreTheNormalMoveOfTheTableWithTheRateChanged) {
  const h2::Table table = h2::read_table("fort.94", ndim), moved = h2::read_table("perturbed.94", ndim);
  const int npar = qs::bsens.word(2);
  ASSERT_GE(npar, kReverse);
  const auto sens = sensitivity_records(table.nvert, npar);
  ASSERT_EQ(static_cast<int>(sens.size()), table.nvert);
  int compared = 0;
  for (int v = 1; v <= table.nvert; ++v) {
    // The cooler part of the table, where the move is well above the point
    // solver's tolerance (near equilibrium it is a few 1e-6 mol/kg).
    const int k = table.coord(1, v);
    if (table.code(v) != 0 || k > -4 || k < -19) continue;
    int w = 1;
    while (w <= moved.nvert && moved.coord(1, w) != k) ++w;
    if (w > moved.nvert || moved.code(w) != 0) continue;
    const std::vector<double> x(table.state(v), table.state(v) + n);
    std::vector<double> dy(n);
    for (int i = 0; i < n; ++i) dy[static_cast<std::size_t>(i)] = (moved.state(w)[i] - x[static_cast<std::size_t>(i)]) / 0.01;
    const truth::Normal normal = truth::normal_at(x, h2::nzev, ndim);
    ASSERT_TRUE(normal.ok()) << "vertex " << v;
    const auto expected = truth::normal_part(normal, dy);
    // The same from the condition's own derivatives.
    double* p = qs::bparm.rpar.data() + (qs::bsens.iprsen() - 1);
    const auto fwd = truth::manifold_sensitivity(x, h2::nzev, ndim, p + (kForward - 1), 1e-3);
    const auto rev = truth::manifold_sensitivity(x, h2::nzev, ndim, p + (kReverse - 1), 1e-3);
    ASSERT_FALSE(fwd.empty() || rev.empty()) << "vertex " << v;
    const double* rec = sens[static_cast<std::size_t>(v - 1)].data() + 2 * ndim + nprop;
    double err = 0.0, err_own = 0.0, size = 0.0;
    for (int i = 2; i < n; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const double table_value = rec[(kForward - 1) * n + i] + rec[(kReverse - 1) * n + i];
      err += std::pow(table_value - expected[u], 2);
      err_own += std::pow(fwd[u] + rev[u] - expected[u], 2);
      size += std::pow(expected[u], 2);
    }
    EXPECT_LT(std::sqrt(err_own / size), 0.03) << "vertex " << v << " at lattice point " << k;
    EXPECT_LT(std::sqrt(err / size), 0.1) << "vertex " << v << " at lattice point " << k;
    ++compared;
  }
  EXPECT_GE(compared, 14) << read_file("table.txt");
}

TEST_F(TableSensitivityTruth, JacobianFollowsTheRateMultipliers) {
  const h2::Table table = h2::read_table("fort.94", ndim);
  ASSERT_GE(qs::bsens.nrsen(), kReverse);
  double* p = qs::bparm.rpar.data() + (qs::bsens.iprsen() - 1);
  for (int v : {1, table.nvert}) {
    std::vector<double> x(table.state(v), table.state(v) + n), f(n), jac(n * n);
    for (const double factor : {1.5, 0.25}) {
      p[kForward - 1] = factor;
      p[kReverse - 1] = 2.0 - factor;
      int ierr = 0;
      qs::masjac(n, 0.0, x.data(), f.data(), jac.data(), qs::bparm.rpar.data(), qs::bparm.ipar.data(), ierr);
      const auto fd = truth::jacobian(x);
      p[kForward - 1] = p[kReverse - 1] = 1.0;
      ASSERT_EQ(ierr, 0);
      double big = 0.0;
      for (double d : fd) big = std::max(big, std::abs(d));
      for (int c = 0; c < n; ++c)
        for (int r = 2; r < n; ++r) {
          const auto at = static_cast<std::size_t>(r + c * n);
          EXPECT_NEAR(jac[at], fd[at], 1e-6 * big + 1e-6 * std::abs(fd[at]))
              << "d f(" << r + 1 << ")/d y(" << c + 1 << ") at vertex " << v << ", multiplier " << factor;
        }
    }
  }
}

}  // namespace
