// Solved points that a table must not hold: a specific mole number below
// zero beyond round-off, or a temperature outside the range of the
// thermodynamic data.  The check on hand-made states (texts written out by
// hand from their formats), and whole engine runs of the two-dimensional
// hydrogen-air table of examples/h2-air-ildm: without bounds on the minor
// species the point solver finds such points, and the generator stores them
// as outside the domain (code -7) with the species named in the listing;
// the example as shipped bounds every species and holds none.  The
// quasi-linearisation case of the example runs and gives a physical table
// that keeps the conserved values and meets the ILDM near equilibrium.  Every solved
// vertex is checked from the table file: species counted non-negative, the
// temperature inside the ranges read from the example's fort.9.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "h2air_ildm.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace h2 = qs::testing::h2air;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

const std::string examples = qelkin::testing::source_dir() + "/examples/";

void rhs_model(int n, double, const double*, double* f, double*, int*, int& ierr) {
  ierr = 0;
  std::fill(f, f + n, 0.0);
}

struct StateCase {
  const char* name;
  std::vector<double> phi;  // three species, mol/kg
  double temperature;
  bool model_source;
  const char* why;  // "" for a physical state
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class PhysicalState : public ::testing::TestWithParam<StateCase> {
 protected:
  void SetUp() override {
    saved_hcp_ = diviva::bhcp;
    saved_names_ = qs::bvnam;
    saved_src_ = qs::mansrc;
    // Tlow, Tmid, Thigh: A 300..5000 K, B and C 200..3500 K, a fourth
    // species without data is left out of the range.
    const double ranges[4][3] = {{300, 1000, 5000}, {200, 1000, 3500}, {200, 1000, 3500}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) diviva::bhcp.hinf[3 * i + k] = ranges[i][k];
    qs::bvnam.names = {"H", "P", "A", "B", "C", "D"};
  }
  void TearDown() override {
    diviva::bhcp = saved_hcp_;
    qs::bvnam = saved_names_;
    qs::mansrc = saved_src_;
  }
  diviva::Bhcp saved_hcp_;
  qs::Bvnam saved_names_;
  qs::Mansrc saved_src_{};
};

TEST_P(PhysicalState, NamesTheSpeciesOrTheTemperature) {
  const StateCase& c = GetParam();
  if (c.model_source) qs::mansrc = {rhs_model, nullptr};
  std::vector<double> x = {1e6, 1e5};
  x.insert(x.end(), c.phi.begin(), c.phi.end());
  x.push_back(0.0);
  EXPECT_EQ(qs::unphysical_state(static_cast<int>(x.size()), x.data(), c.temperature), c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicalState,
    ::testing::Values(
        StateCase{"Physical", {1.0, 2.0, 0.0}, 1000.0, false, ""},
        StateCase{"RoundOffBelowZero", {-1e-10, 2.0, 3.0}, 1000.0, false, ""},
        StateCase{"NegativeSpecies", {1.0, -2e-9, 3.0}, 1000.0, false,
                  "specific mole number of B (species  2) = -2.000E-09 mol/kg"},
        StateCase{"MostNegativeOfTwo", {-0.5, -0.7, 3.0}, 1000.0, false,
                  "specific mole number of B (species  2) = -7.000E-01 mol/kg"},
        StateCase{"SpeciesBeforeTemperature", {-0.5, 1.0, 3.0}, 100.0, false,
                  "specific mole number of A (species  1) = -5.000E-01 mol/kg"},
        StateCase{"BelowTheData", {1.0, 2.0, 3.0}, 250.0, false,
                  "temperature    250.0 K outside the thermodynamic data (  300.0 K to 3500.0 K)"},
        StateCase{"AboveTheData", {1.0, 2.0, 3.0}, 3600.0, false,
                  "temperature   3600.0 K outside the thermodynamic data (  300.0 K to 3500.0 K)"},
        StateCase{"OnTheEdgesOfTheData", {1.0, 2.0, 3.0}, 3500.0, false, ""},
        StateCase{"ModelSourceIsNotChemistry", {-1.0, 2.0, 3.0}, 10.0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicalState, TemperatureThatIsNotANumberIsOutside) {
  std::vector<double> x = {1e6, 1e5, 1.0, 2.0, 3.0, 0.0};
  const std::string why = qs::unphysical_state(6, x.data(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(why.rfind("temperature", 0), 0u) << why;
}

// ---- Whole runs -------------------------------------------------------------------

int status_of(int rc) { return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1; }

// The temperature range every species of a NASA file covers.
std::pair<double, double> thermo_range(const std::string& text) {
  std::istringstream in(text);
  double lo = 0.0, hi = 1e30;
  int k = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*", 0) == 0) continue;
    if (k++ % 4 == 0) {
      std::istringstream f(line.substr(45));
      double tl = 0, th = 0;
      f >> tl >> th;
      lo = std::max(lo, tl);
      hi = std::min(hi, th);
    }
  }
  return {lo, hi};
}

class PhysicalTable : public qs::testing::EngineTest {
 protected:
  // Runs the 2-D example configuration, Limiting values replaced when given.
  h2::Table run(const std::string& limits) {
    std::string s = read_file(examples + "h2-air-ildm/fort.2.2d");
    if (!limits.empty()) s = std::regex_replace(s, std::regex("Limiting values\n[^]*?END\n"), limits);
    write_file("fort.2", s);
    write_file("fort.4", read_file(examples + "h2-air/fort.4"));
    write_file("fort.9", read_file(examples + "h2-air/fort.9"));
    const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
    EXPECT_EQ(status_of(std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str())), 0) << read_file("pre.txt");
    qs::testing::reset_units();
    EXPECT_EQ(qs::testing::run_engine("listing.txt"), 0);
    return h2::read_table("fort.94", 2);
  }
  // Every solved vertex: species not below -1e-9 mol/kg, the temperature
  // (diagnostic "T(K)") inside the data.
  static void expect_physical(const h2::Table& t, int least_solved = 100) {
    const auto [lo, hi] = thermo_range(read_file(examples + "h2-air/fort.9"));
    EXPECT_EQ(lo, 300.0);
    EXPECT_EQ(hi, 3500.0);
    const int itemp = static_cast<int>(std::find(t.names.begin(), t.names.end(), "T(K)    ") - t.names.begin());
    ASSERT_LT(itemp, t.nprop);
    int solved = 0;
    for (int v = 1; v <= t.nvert; ++v) {
      if (t.code(v) != 0) continue;
      ++solved;
      const double* x = t.state(v);
      for (int i = 0; i < h2::ns; ++i) EXPECT_GE(x[2 + i], -1e-9) << "vertex " << v << " species " << i + 1;
      const double temp = t.prop[static_cast<std::size_t>((v - 1) * t.nprop + itemp)];
      EXPECT_GE(temp, lo) << "vertex " << v;
      EXPECT_LE(temp, hi) << "vertex " << v;
    }
    EXPECT_GE(solved, least_solved);
  }
};

TEST_F(PhysicalTable, UnboundedMinorSpeciesGiveVerticesOutsideTheDomain) {
  const h2::Table t = run(
      "Limiting values\n"
      "        1.0 H2                                        1.00E-03  1.00E-03\n"
      "        1.0 O2                                        1.00E-03  1.00E-03\n"
      "        1.0 H2O                                       0.00E+00  0.00E+00\n"
      "        1.0 OH                                        0.00E+00  0.00E+00\n"
      "END\n");
  expect_physical(t);
  // Each vertex the listing turns away: code -7 and the named species at the
  // listed value in the table file.
  const std::string listing = read_file("listing.txt");
  const std::regex re(" Vertex +([0-9]+) outside the physical domain: specific mole number of (\\S+) "
                      "\\(species +([0-9]+)\\) = *(\\S+) mol/kg");
  int named = 0;
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), re); it != std::sregex_iterator(); ++it) {
    ++named;
    const int v = std::stoi((*it)[1]), sp = std::stoi((*it)[3]);
    const double value = std::stod((*it)[4]);
    ASSERT_LE(v, t.nvert);
    EXPECT_EQ(t.code(v), -7) << "vertex " << v;
    const double stored = t.state(v)[1 + sp];
    EXPECT_LT(stored, -1e-9) << "vertex " << v;
    EXPECT_NEAR(stored, value, 1e-3 * std::fabs(value)) << "vertex " << v;
    const std::string name = (*it)[2];
    EXPECT_EQ(t.names[static_cast<std::size_t>(t.nd + 1 + sp)].substr(0, name.size()), name);
    // the most negative species
    for (int i = 0; i < h2::ns; ++i) EXPECT_GE(t.state(v)[2 + i], stored) << "vertex " << v;
  }
  EXPECT_GT(named, 0) << "no vertex turned away";
}

TEST_F(PhysicalTable, ExampleAsShippedHoldsOnlyPhysicalVertices) {
  const h2::Table t = run("");
  expect_physical(t);
  EXPECT_EQ(read_file("listing.txt").find("outside the physical domain"), std::string::npos);
}

std::array<int, 8> fixed_clock() { return {2026, 12, 14, 60, 10, 7, 33, 250}; }

// The quasi-linearisation case of the example (JacUsed 3, LocJac-- 1) with a
// fixed clock: the run ends with success, every solved vertex keeps the
// enthalpy, pressure and elements of the origin (atoms counted) and is
// physical, the origin is that of the ILDM table of fort.2.1d, and near
// equilibrium (H2O from 11 mol/kg on, where the fast time scales are far
// apart) the temperature at equal H2O lies within 2 K of the ILDM table.
TEST_F(PhysicalTable, QuasiLinearisationCaseRunsOnHydrogenAir) {
  auto one_d = [&](const std::string& config, const std::string& answers) {
    write_file("fort.2", read_file(examples + "h2-air-ildm/" + config));
    write_file("fort.4", read_file(examples + "h2-air/fort.4"));
    write_file("fort.9", read_file(examples + "h2-air/fort.9"));
    const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
    EXPECT_EQ(status_of(std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str())), 0) << read_file("pre.txt");
    qs::testing::reset_units();
    write_file("answers.txt", answers);
    int rc = -1;
    qs::testing::with_input("answers.txt", [&] { rc = qs::testing::run_engine("listing.txt"); });
    EXPECT_EQ(rc, 0) << read_file("listing.txt").substr(0, 4000);
    return h2::read_table("fort.94", 1);
  };
  const h2::Table ildm = one_d("fort.2.1d", "");
  const qs::DateTimeSource old_clock = qs::set_date_time_source(fixed_clock);
  std::string answers;
  for (int i = 0; i < 20; ++i) answers += "1\n";
  const h2::Table gql = one_d("fort.2.1d-gql", answers);
  qs::set_date_time_source(old_clock);
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("GLOBQL: fit in the states of the table"), std::string::npos);
  EXPECT_NE(listing.find("Calculation of Approximation! Error Flag =            0"), std::string::npos);
  EXPECT_EQ(listing.find("Error in RHS evaluation"), std::string::npos);
  expect_physical(gql, 10);
  for (int v = 1; v <= gql.nvert; ++v)
    if (gql.code(v) == 0) h2::expect_conserved(gql.state(v), gql.state(1), "vertex " + std::to_string(v));
  for (int i = 0; i < h2::n; ++i) EXPECT_NEAR(gql.state(1)[i], ildm.state(1)[i], 1e-9 * std::fabs(ildm.state(1)[i]));
  const int itemp = static_cast<int>(std::find(gql.names.begin(), gql.names.end(), "T(K)    ") - gql.names.begin());
  auto temp = [&](const h2::Table& t, int v) { return t.prop[static_cast<std::size_t>((v - 1) * t.nprop + itemp)]; };
  constexpr int ih2o = 2 + 5;
  int compared = 0;
  for (int v = 1; v <= ildm.nvert; ++v) {
    if (ildm.code(v) != 0 || ildm.state(v)[ih2o] < 11.0) continue;
    const double q = ildm.state(v)[ih2o];
    for (int c = 1; c <= gql.ncel2; ++c) {
      const int a = gql.corner(1, c), b = gql.corner(2, c);
      if (gql.code(a) != 0 || gql.code(b) != 0) continue;
      const double qa = gql.state(a)[ih2o], qb = gql.state(b)[ih2o];
      if (qa == qb || q < std::min(qa, qb) || q > std::max(qa, qb)) continue;
      const double s = (q - qa) / (qb - qa);
      EXPECT_NEAR((1 - s) * temp(gql, a) + s * temp(gql, b), temp(ildm, v), 2.0) << "H2O " << q;
      ++compared;
      break;
    }
  }
  EXPECT_GE(compared, 4);
}

}  // namespace
