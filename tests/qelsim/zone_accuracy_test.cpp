// The zone models' integration error, run through the built preprocessor and
// engine on the example folders: an engine or wall run at a loose tolerance
// lands where the converged run lands or says in its listing that its answer
// check at a tighter tolerance disagrees, naming RTOL; a right run says that
// the check agrees and warns of nothing; and a zone that starts at the
// switch temperature of the polynomial data runs with equilibrium-constant
// reverse rates at a tight tolerance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fortran_numbers.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = QELKIN_BINARY_DIR;
const std::string& kSuccess = qelkin::testing::kSuccessBanner;
const fs::path kExamples = fs::path(QELKIN_SOURCE_DIR) / "examples";
// The warning of the mass errors that an earlier version gave (it warned on
// right runs and was silent on wrong ones).
const std::string kUnderResolved = "THE RUN IS UNDER-RESOLVED";
const std::string kNotConverged = "WARNING - ANSWER CHECK: THIS RUN (RTOL";
const std::string kAgrees = "AGREES WITH IT WITHIN THE BOUNDS";

using qelkin::testing::run_program;

// A keyword line of the CONDITIONS block as qelpre reads it.
std::string line(const char* key, const char* value) { return qelkin::testing::item_line(key, value); }

struct Outcome : qelkin::testing::ProgramsRun {
  // Crank angle (degrees; time in s without the engine) where the hottest
  // zone first passes 1500 K, from the rows of fort.48 (an output at every
  // step); NAN without one.
  double ignition = NAN;
  double peak = 0.0;  // highest zone temperature (K)
};

Outcome run_case(const std::string& example, const std::string& options, const std::vector<std::string>& conditions,
                 const std::vector<std::string>& heat = {}) {
  qelkin::testing::WorkDir wd;
  const std::string fort2 = read_file(kExamples / example / "fort.2");
  Outcome o{qelkin::testing::run_programs(kExamples / example,
                                          qelkin::testing::edited_configuration(fort2, options, conditions, heat))};
  if (o.pre != 0 || !fs::exists("fort.48")) return o;
  // A block per output point with a row per zone (over several lines):
  // crank angle (time without the engine), reactor, mass share, T, ...; as
  // many values as the header names variables in double quotes.
  std::istringstream in(read_file("fort.48"));
  std::vector<std::pair<double, double>> hottest;  // per point: (angle or time, T of the hottest zone)
  std::size_t nvar = 0;
  std::vector<double> block;
  auto close_block = [&]() {
    for (std::size_t r = 0; nvar >= 4 && r + nvar <= block.size(); r += nvar) {
      if (r == 0) hottest.emplace_back(block[0], block[3]);
      hottest.back().second = std::max(hottest.back().second, block[r + 3]);
    }
    block.clear();
  };
  bool in_block = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("ZONE", 0) == 0) {
      close_block();
      in_block = true;
      continue;
    }
    if (!in_block) {
      nvar += static_cast<std::size_t>(std::count(l.begin(), l.end(), '"')) / 2;
      if (l.rfind("TITLE", 0) == 0) nvar -= 1;
      continue;
    }
    for (double x : qelkin::testing::fortran_numbers(l)) block.push_back(x);
  }
  close_block();
  for (std::size_t k = 0; k < hottest.size(); ++k) {
    o.peak = std::max(o.peak, hottest[k].second);
    if (k > 0 && std::isnan(o.ignition) && hottest[k - 1].second < 1500.0 && hottest[k].second >= 1500.0) {
      const auto [a0, t0] = hottest[k - 1];
      o.ignition = a0 + (1500.0 - t0) * (hottest[k].first - a0) / (hottest[k].second - t0);
    }
  }
  return o;
}

// ---- The answer check of the zone models -----------------------------------------

// Runs at a tolerance that does not resolve a charge near its ignition
// limit: the hydrogen-air engine made leaner and colder
// (examples/h2-air-engine-firing with H2 = 0.872), and the wall example
// with the heat loss of its limit (CHT1 1.874e5, ignition delay about 1 ms
// at 1.87e5 and none at 1.874e5).  Each run must land within a degree of
// crank angle (2 % of the ignition time in the vessel) of the converged run
// (RTOL 1e-8 with an output at every step), or say in its listing that the
// check at a tighter RTOL disagrees, naming that RTOL.  The examples
// themselves, and a run at a tolerance that resolves the charge, must say
// that the check agrees, and warn of nothing.
struct CheckCase {
  const char* name;
  const char* example;
  const char* options;  // the option line ("": the example's)
  std::vector<std::string> conditions;
  std::vector<std::string> heat;
  const char* rtol;
  bool right;  // must agree with the check, without a warning
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const char* const kFiring = "MOLE     /ENGI    1/";
const char* const kFiringRevs = "MOLE     /ENGI    1/REVS     /";
const char* const kFiringLimex = "MOLE     /ENGI    1/EXTR    1/";
const char* const kWall = "TIGN   99/MOLE     /WALL     /";

std::vector<std::string> lean(const char* t) { return {line("T", t), line("H2", "0.872")}; }
const std::vector<std::string> kLimitLoss = {line("CHT1", "1.874E+5")};

class AnswerCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AnswerCheck, LandsOnTheConvergedRunOrWarnsNamingRtol) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const CheckCase& c = GetParam();
  const bool engine = std::string(c.example).find("engine") != std::string::npos;
  auto conditions = [&](const char* rtol) {
    std::vector<std::string> v = c.conditions;
    v.push_back(line("NT", "-1."));
    if (rtol != nullptr) v.push_back(line("RTOL", rtol));
    return v;
  };
  const Outcome o = run_case(c.example, c.options, conditions(c.rtol), c.heat);
  const Outcome ref = run_case(c.example, c.options, conditions("1.0E-8"), c.heat);
  for (const Outcome* x : {&o, &ref}) {
    ASSERT_EQ(x->pre, 0) << x->listing;
    ASSERT_EQ(x->sim, 0) << x->listing;
    ASSERT_NE(x->listing.find(kSuccess), std::string::npos) << x->listing;
    ASSERT_GT(x->peak, 0.0) << "no rows in fort.48";
  }
  bool lands = std::isnan(o.ignition) && std::isnan(ref.ignition);
  if (!std::isnan(o.ignition) && !std::isnan(ref.ignition)) {
    lands = engine ? std::abs(o.ignition - ref.ignition) <= 1.0
                   : std::abs(o.ignition - ref.ignition) <= 0.02 * ref.ignition;
  }
  const std::size_t warned = o.listing.find(kNotConverged);
  EXPECT_TRUE(lands || warned != std::string::npos)
      << "ignition at " << o.ignition << " (peak " << o.peak << " K), converged " << ref.ignition << " (peak "
      << ref.peak << " K), and no warning\n"
      << o.listing;
  if (warned != std::string::npos) {
    // The warning names the tolerance of the run and the one that converges.
    const std::string rest = o.listing.substr(warned, 400);
    EXPECT_NE(rest.find("THIS RUN (RTOL"), std::string::npos) << rest;
    EXPECT_NE(rest.find("RUN IT AGAIN WITH RTOL"), std::string::npos) << rest;
  }
  if (c.right) {
    EXPECT_TRUE(lands) << o.ignition << " against " << ref.ignition;
    EXPECT_EQ(o.listing.find("WARNING - ANSWER CHECK"), std::string::npos) << o.listing;
    EXPECT_EQ(o.listing.find(kUnderResolved), std::string::npos) << o.listing;
    EXPECT_NE(o.listing.find(kAgrees), std::string::npos) << o.listing;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerCheck,
    ::testing::Values(
        // Near the ignition limit: misfires, late and spurious ignitions.
        CheckCase{"limit_380_75_rtol_1e_4", "h2-air-engine-firing", kFiring, lean("380.75"), {}, "1.0E-4", false},
        CheckCase{"revs_382_90_rtol_1e_4", "h2-air-engine-firing", kFiringRevs, lean("382.90"), {}, "1.0E-4", false},
        CheckCase{"revs_382_90_rtol_1e_5", "h2-air-engine-firing", kFiringRevs, lean("382.90"), {}, "1.0E-5", false},
        CheckCase{"limit_380_685_rtol_1e_6", "h2-air-engine-firing", kFiring, lean("380.685"), {}, "1.0E-6", false},
        CheckCase{"limex_380_680_rtol_1e_4", "h2-air-engine-firing", kFiringLimex, lean("380.680"), {}, "1.0E-4",
                  false},
        CheckCase{"limit_381_default_rtol", "h2-air-engine-firing", kFiring, lean("381."), {}, nullptr, false},
        CheckCase{"wall_rtol_1e_2", "h2-air-wall", kWall, {}, kLimitLoss, "1.0E-2", false},
        CheckCase{"wall_rtol_3e_3", "h2-air-wall", kWall, {}, kLimitLoss, "3.0E-3", false},
        CheckCase{"wall_default_rtol", "h2-air-wall", kWall, {}, kLimitLoss, nullptr, false},
        CheckCase{"example_rtol_1e_2", "h2-air-engine-firing", kFiring, {}, {}, "1.0E-2", false},
        // Runs that are right.
        CheckCase{"firing_example", "h2-air-engine-firing", "", {}, {}, nullptr, true},
        CheckCase{"firing_example_rtol_1e_4", "h2-air-engine-firing", "", {}, {}, "1.0E-4", true},
        CheckCase{"motored_example", "h2-air-engine-motored", "", {}, {}, nullptr, true},
        CheckCase{"limit_381_rtol_1e_6", "h2-air-engine-firing", kFiring, lean("381."), {}, "1.0E-6", true}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// The check's run is quiet: the engine study with two zones and a wall law
// writes one banner of the integration, one output block per point to the
// listing and to the point store fort.8, one table to each of fort.29 and
// fort.39, one report to fort.37 and the check's lines once.
TEST(AnswerCheck, TheSecondRunWritesNothingButTheCheck) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  qelkin::testing::WorkDir wd;
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(kExamples / "h2-air" / f, f);
  std::string fort2 = read_file(kExamples / "tutorial" / "3-engine" / "fort.2");
  const std::string opts = "MOLE     /ENGI    1/MULZ    2/";
  ASSERT_NE(fort2.find(opts), std::string::npos);
  fort2.replace(fort2.find(opts), opts.size(), opts + "WALL    4/");
  fort2 += "HEATTRANS\nS/V     =    2.0E+2\nTSURR   =      400.\nCHT1    =    1.0E+2\nEND\n";
  qelkin::testing::write_file("fort.2", fort2);
  ASSERT_EQ(run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  ASSERT_EQ(run_program("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
  const std::string listing = read_file("sim.txt");
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(listing, "SUBSYSTEM   INTEGRATION"), 1u);
  const std::size_t points = count(listing, "Results at t =");
  EXPECT_GT(points, 10u);
  EXPECT_EQ(count(read_file("fort.8"), ">TIM"), points);
  EXPECT_EQ(count(read_file("fort.29"), "%>DATA"), 1u);
  EXPECT_EQ(count(read_file("fort.39"), "%DATA"), 1u);
  EXPECT_EQ(count(read_file("fort.37"), "WALL HEAT TRANSFER CALCULATION"), 1u);
  EXPECT_EQ(count(listing, "ANSWER CHECK - THE DATA SET RUN AGAIN"), 1u) << listing;
  EXPECT_NE(listing.find(kSuccess), std::string::npos);
}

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
