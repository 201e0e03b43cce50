// The zone models' integration error, run through the built preprocessor and
// engine on the example folders: an engine run at a loose tolerance lands
// where the converged run lands or says in its listing that it is
// under-resolved, naming RTOL; a converged run says nothing of the kind; and
// a zone that starts at the switch temperature of the polynomial data runs
// with equilibrium-constant reverse rates at a tight tolerance.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fortran_numbers.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = QELKIN_BINARY_DIR;
const std::string kSuccess = "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL";
const fs::path kExamples = fs::path(QELKIN_SOURCE_DIR) / "examples";
const std::string kUnderResolved = "THE RUN IS UNDER-RESOLVED";

int run(const std::string& program, const std::string& listing) {
  const int rc = std::system((kBin + "/" + program + " > " + listing + " 2>&1 < /dev/null").c_str());
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

// A keyword line of the CONDITIONS block as qelpre reads it: the name in
// columns 1-8, '=' in column 9, the value right-aligned in columns 10-19.
std::string line(const char* key, const char* value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%-8s=%10s ", key, value);
  return buf;
}

// The example's configuration with another option line (when not empty),
// condition lines (each replacing the line of its keyword or added to the
// block) and lines that replace those of their keywords in the HEATTRANS block.
std::string configuration(const std::string& example, const std::string& options,
                          const std::vector<std::string>& conditions, const std::vector<std::string>& heat) {
  std::istringstream in(read_file(kExamples / example / "fort.2"));
  std::ostringstream out;
  bool in_options = false, in_conditions = false, in_heat = false;
  for (std::string l; std::getline(in, l);) {
    if (in_options && !options.empty() && l.rfind("END", 0) != 0) {
      out << options << "\n";
      continue;
    }
    if (in_heat) {
      for (const std::string& c : heat) {
        if (l.compare(0, 8, c, 0, 8) == 0) l = c;
      }
    }
    if (in_conditions) {
      bool replaced = false;
      for (const std::string& c : conditions) replaced = replaced || l.compare(0, 8, c, 0, 8) == 0;
      if (replaced) continue;
      if (l.rfind("END", 0) == 0) {
        for (const std::string& c : conditions) out << c << "\n";
      }
    }
    if (l.rfind("END", 0) == 0) in_options = in_conditions = in_heat = false;
    if (l.rfind("OPTIONS", 0) == 0) in_options = true;
    if (l.rfind("CONDITIONS", 0) == 0) in_conditions = true;
    if (l.rfind("HEATTRANS", 0) == 0) in_heat = true;
    out << l << "\n";
  }
  return out.str();
}

struct Outcome {
  int pre = -1, sim = -1;
  std::string listing;
  // Crank angle (degrees) where the zone's temperature first passes 1500 K,
  // from the rows of fort.48 (an output at every step); NAN without one.
  double ignition = NAN;
  double peak = 0.0;  // highest temperature (K)
};

Outcome run_case(const std::string& example, const std::string& options, const std::vector<std::string>& conditions,
                 const std::vector<std::string>& heat = {}) {
  qelkin::testing::WorkDir wd;
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(kExamples / example / f, f);
  qelkin::testing::write_file("fort.2", configuration(example, options, conditions, heat));
  Outcome o;
  o.pre = run("qelpre/qelpre", "pre.txt");
  if (o.pre != 0) {
    o.listing = read_file("pre.txt");
    return o;
  }
  o.sim = run("qelsim/qelsim", "sim.txt");
  o.listing = read_file("sim.txt");
  if (!fs::exists("fort.48")) return o;
  // Each row of a zone: crank angle, reactor, mass share, T, ...
  std::istringstream in(read_file("fort.48"));
  std::vector<std::vector<double>> rows;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("ZONE", 0) == 0) {
      rows.emplace_back();
      continue;
    }
    if (rows.empty()) continue;
    for (double x : qelkin::testing::fortran_numbers(l)) rows.back().push_back(x);
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].size() < 4) continue;
    o.peak = std::max(o.peak, rows[k][3]);
    if (k > 0 && std::isnan(o.ignition) && rows[k - 1].size() >= 4 && rows[k - 1][3] < 1500.0 &&
        rows[k][3] >= 1500.0) {
      const double a0 = rows[k - 1][0], t0 = rows[k - 1][3];
      o.ignition = a0 + (1500.0 - t0) * (rows[k][0] - a0) / (rows[k][3] - t0);
    }
  }
  return o;
}

// ---- Under-resolved runs of the engine ------------------------------------------

// The firing engine's charge made leaner and colder, close to its ignition
// limit: converged (RTOL 1e-8) it ignites at 16.83 degrees after top dead
// centre (an independent chemistry library with the same mechanism and data
// gives 16.77); DASSL at the default RTOL 1e-3 misses the ignition (peak
// 1066 K).  The firing example itself converges to 2.00 degrees before top
// dead centre; at RTOL 1e-2 it ignites 1.5 degrees late.
struct EngineCase {
  const char* name;
  std::vector<std::string> conditions;
  double converged;  // ignition of the converged run (degrees)
  double within;     // what the run may miss it by without a warning (degrees)
  bool converges;    // a tolerance that needs no warning
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> limit_charge(const char* rtol) {
  return {line("NT", "-1."), line("T", "381."), line("H2", "0.872"), line("RTOL", rtol)};
}

class UnderResolvedEngine : public ::testing::TestWithParam<EngineCase> {};

TEST_P(UnderResolvedEngine, LandsOnTheConvergedIgnitionOrWarnsNamingRtol) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const EngineCase& c = GetParam();
  const Outcome o = run_case("h2-air-engine-firing", "", c.conditions);
  ASSERT_EQ(o.pre, 0) << o.listing;
  ASSERT_EQ(o.sim, 0) << o.listing;
  ASSERT_NE(o.listing.find(kSuccess), std::string::npos) << o.listing;
  const std::size_t warned = o.listing.find(kUnderResolved);
  const bool lands = std::abs(o.ignition - c.converged) <= c.within;
  EXPECT_TRUE(lands || warned != std::string::npos)
      << "ignition at " << o.ignition << " degrees (peak " << o.peak << " K), converged " << c.converged
      << ", and no warning";
  if (warned != std::string::npos) {
    // The warning names the tolerance that was used and the remedy.
    const std::string rest = o.listing.substr(warned > 200 ? warned - 200 : 0, 400);
    EXPECT_NE(rest.find("(RTOL"), std::string::npos) << rest;
    EXPECT_NE(rest.find("RUN IT AGAIN WITH RTOL 1E-6 OR BELOW"), std::string::npos) << rest;
  }
  if (c.converges) {
    EXPECT_NEAR(o.ignition, c.converged, 0.1);
    EXPECT_EQ(warned, std::string::npos) << o.listing;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnderResolvedEngine,
    ::testing::Values(EngineCase{"limit_default_rtol", limit_charge("1.0E-3"), 16.83, 1.0, false},
                      EngineCase{"limit_rtol_1e_6", limit_charge("1.0E-6"), 16.83, 1.0, true},
                      EngineCase{"example_rtol_1e_2", {line("NT", "-1."), line("RTOL", "1.0E-2")}, -2.00, 0.5, false},
                      EngineCase{"example_rtol_1e_6", {line("NT", "-1."), line("RTOL", "1.0E-6")}, -2.00, 0.5, true}),
    [](const ::testing::TestParamInfo<EngineCase>& i) { return std::string(i.param.name); });

// ---- A zone at the switch temperature -------------------------------------------

// The two-zone example starts its first zone at 1000 K, where the polynomial
// sets of every species switch, and so does the single zone of the wall
// example (here without heat through the wall); with equilibrium-constant
// reverse rates at RTOL 1e-9 they run to the end, as they do from 999.9 K.
TEST(ZoneAtTheSwitchTemperature, RunsWithRevSimAtATightTolerance) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  struct Case {
    const char *example, *options;
    std::vector<std::string> heat;
  };
  const std::vector<std::string> tight = {line("RTOL", "1.0E-9"), line("ATOL", "1.0E-14")};
  for (const Case& c : {Case{"h2-air-multizone", "MOLE     /MULZ    2/REVS     /", {}},
                        Case{"h2-air-wall", "TIGN   99/MOLE     /WALL     /REVS     /", {line("CHT1", "0.")}}}) {
    SCOPED_TRACE(c.example);
    const Outcome o = run_case(c.example, c.options, tight, c.heat);
    ASSERT_EQ(o.pre, 0) << o.listing;
    EXPECT_EQ(o.sim, 0) << o.listing;
    EXPECT_NE(o.listing.find(kSuccess), std::string::npos) << o.listing;
    EXPECT_EQ(o.listing.find("FAILED"), std::string::npos) << o.listing;
  }
}

}  // namespace
