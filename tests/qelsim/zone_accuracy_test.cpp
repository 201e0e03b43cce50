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

#include "support/folders.h"
#include "support/fortran_numbers.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = qelkin::testing::binary_dir();
const std::string& kSuccess = qelkin::testing::kSuccessBanner;
const fs::path kExamples = fs::path(qelkin::testing::source_dir()) / "examples";
// The warning of the mass errors that an earlier version gave (it warned on
// right runs and was silent on wrong ones).
const std::string kUnderResolved = "THE RUN IS UNDER-RESOLVED";
const std::string kNotConverged = "WARNING - ANSWER CHECK: THIS RUN (RTOL";
const std::string kAgrees = "AGREES WITH IT WITHIN THE BOUNDS";

using qelkin::testing::run_program;

// A keyword line of the CONDITIONS block as qelpre reads it.
std::string line(const char* key, const char* value) { return qelkin::testing::item_line(key, value); }

// What a zone did, from its rows in fort.48 (an output at every step).
struct ZoneRows {
  // Crank angle (degrees; time in s without the engine) where the zone
  // first passes its ignition temperature, 1500 K or 400 K above its start
  // when that is higher, read on the straight line between two rows; NAN
  // without one.
  double ignition = NAN;
  double end_t = 0.0;  // K
  double peak = 0.0;   // highest temperature (K)
};

struct Outcome : qelkin::testing::ProgramsRun {
  double ignition = NAN;  // where the hottest zone first passes 1500 K
  double peak = 0.0;      // highest zone temperature (K)
  double peak_p = 0.0;    // highest pressure of the rows (bar)
  std::vector<ZoneRows> zones;
};

// The edits of a case to its example's fort.2: whole lines of text
// replaced (the MULTIZONE block has no keyed edit of its own).
using Replacements = std::vector<std::pair<std::string, std::string>>;

Outcome run_case(const std::string& example, const std::string& options, const std::vector<std::string>& conditions,
                 const std::vector<std::string>& heat = {}, const Replacements& replace = {},
                 const std::string& data = "") {
  qelkin::testing::WorkDir wd;
  std::string fort2 = read_file(kExamples / example / "fort.2");
  for (const auto& [from, to] : replace) {
    const std::size_t at = fort2.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no line \"" << from << "\" in " << example << "/fort.2";
    if (at != std::string::npos) fort2.replace(at, from.size(), to);
  }
  Outcome o;
  static_cast<qelkin::testing::ProgramsRun&>(o) = qelkin::testing::run_programs(
      kExamples / (data.empty() ? example : data), qelkin::testing::edited_configuration(fort2, options, conditions, heat));
  if (o.pre != 0 || !fs::exists("fort.48")) return o;
  // A block per output point with a row per zone (over several lines):
  // crank angle (time without the engine), reactor, mass share, T, c, p, ...;
  // as many values as the header names variables in double quotes.
  std::istringstream in(read_file("fort.48"));
  std::vector<std::vector<std::pair<double, double>>> rows;  // per zone: (angle or time, T)
  std::vector<std::pair<double, double>> hottest;            // per point: (angle or time, T of the hottest zone)
  std::size_t nvar = 0;
  std::vector<double> block;
  auto close_block = [&]() {
    for (std::size_t r = 0; nvar >= 6 && r + nvar <= block.size(); r += nvar) {
      const std::size_t zone = r / nvar;
      if (rows.size() <= zone) rows.resize(zone + 1);
      rows[zone].emplace_back(block[r], block[r + 3]);
      if (r == 0) hottest.emplace_back(block[0], block[3]);
      hottest.back().second = std::max(hottest.back().second, block[r + 3]);
      o.peak_p = std::max(o.peak_p, block[r + 5]);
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
  auto crossing = [](const std::vector<std::pair<double, double>>& r, double level) {
    for (std::size_t k = 1; k < r.size(); ++k) {
      if (r[k - 1].second < level && r[k].second >= level) {
        const auto [a0, t0] = r[k - 1];
        return a0 + (level - t0) * (r[k].first - a0) / (r[k].second - t0);
      }
    }
    return static_cast<double>(NAN);
  };
  for (const auto& [x, t] : hottest) o.peak = std::max(o.peak, t);
  o.ignition = crossing(hottest, 1500.0);
  for (const auto& r : rows) {
    ZoneRows z;
    z.ignition = crossing(r, std::max(1500.0, r.front().second + 400.0));
    z.end_t = r.back().second;
    for (const auto& [x, t] : r) z.peak = std::max(z.peak, t);
    o.zones.push_back(z);
  }
  return o;
}

// The value of THIS RUN in the row of the answer check that starts with
// `what` (NAN: no such row, or NONE).
double check_value(const std::string& listing, const std::string& what) {
  const std::size_t at = listing.find("        " + what);
  if (at == std::string::npos) return NAN;
  const std::string row = listing.substr(at, listing.find('\n', at) - at);
  if (row.size() < 50 || row.substr(36, 14).find("NONE") != std::string::npos) return NAN;
  return std::stod(row.substr(36, 14));
}

// Whether run o lands where the converged run ref lands, within the bounds
// of the answer check: every zone's ignition (and the first) within a
// degree of crank angle, or 2 % of the time from t = 0 without the engine,
// or neither igniting; every zone's end temperature within 2 %.  why says
// where it does not.
bool lands(const Outcome& o, const Outcome& ref, bool engine, std::string& why) {
  auto same_ignition = [&](double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return engine ? std::abs(a - b) <= 1.0 : std::abs(a - b) <= 0.02 * b;
  };
  std::ostringstream w;
  if (!same_ignition(o.ignition, ref.ignition)) w << "ignition at " << o.ignition << ", converged " << ref.ignition << "; ";
  if (o.zones.size() != ref.zones.size()) w << o.zones.size() << " zones, converged " << ref.zones.size() << "; ";
  for (std::size_t l = 0; l < std::min(o.zones.size(), ref.zones.size()); ++l) {
    const ZoneRows &a = o.zones[l], &b = ref.zones[l];
    if (!same_ignition(a.ignition, b.ignition)) {
      w << "zone " << l + 1 << " ignites at " << a.ignition << " (peak " << a.peak << " K), converged " << b.ignition
        << " (peak " << b.peak << " K); ";
    }
    if (std::abs(a.end_t - b.end_t) > 0.02 * b.end_t) {
      w << "zone " << l + 1 << " ends at " << a.end_t << " K, converged " << b.end_t << " K; ";
    }
  }
  why = w.str();
  return why.empty();
}

// ---- The answer check of the zone models -----------------------------------------

// Runs at a tolerance that does not resolve a charge near its ignition
// limit: the hydrogen-air engine made leaner and colder
// (examples/h2-air-engine-firing with H2 = 0.872), the wall example with
// the heat loss of its limit (CHT1 1.874e5, ignition delay about 1 ms at
// 1.87e5 and none at 1.874e5), and the two-zone engine of the tutorial with
// a small cold end-gas zone whose late autoignition is the knock.  Each run
// must land within the bounds of the check on the converged run (RTOL 1e-8
// with an output at every step): every zone's ignition within a degree of
// crank angle (2 % of its time from t = 0 in the vessel), every zone's end
// temperature within 2 %; or say in its listing that the check at a tighter
// RTOL disagrees, naming that RTOL as the next run to try and not as the
// converged answer.  The examples themselves, and runs at a tolerance that
// resolves the charge, must land, say that the check agrees, warn of
// nothing, and give a peak pressure within 2 % of the converged one.
struct CheckCase {
  const char* name;
  const char* example;
  const char* options;  // the option line ("": the example's)
  std::vector<std::string> conditions;
  std::vector<std::string> heat;
  const char* rtol;
  bool right;  // must agree with the check, without a warning
  Replacements replace = {};
  const char* data = "";  // the folder of fort.4 and fort.9 ("": the example's)
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const char* const kFiring = "MOLE     /ENGI    1/";
const char* const kFiringRevs = "MOLE     /ENGI    1/REVS     /";
const char* const kFiringLimex = "MOLE     /ENGI    1/EXTR    1/";
const char* const kWall = "TIGN   99/MOLE     /WALL     /";

std::vector<std::string> lean(const char* t) { return {line("T", t), line("H2", "0.872")}; }
const std::vector<std::string> kLimitLoss = {line("CHT1", "1.874E+5")};
// examples/tutorial/3-engine with its zone 2 made an end gas: V% of the
// volume, colder than the rest at t.
Replacements end_gas(const char* vf, const char* t) {
  return {{"V%      =      0.1\n", line("V%", vf) + "\n"}, {"T       =      450.\n", line("T", t) + "\n"}};
}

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
  const Outcome o = run_case(c.example, c.options, conditions(c.rtol), c.heat, c.replace, c.data);
  const Outcome ref = run_case(c.example, c.options, conditions("1.0E-8"), c.heat, c.replace, c.data);
  for (const Outcome* x : {&o, &ref}) {
    ASSERT_EQ(x->pre, 0) << x->listing;
    ASSERT_EQ(x->sim, 0) << x->listing;
    ASSERT_NE(x->listing.find(kSuccess), std::string::npos) << x->listing;
    ASSERT_GT(x->peak, 0.0) << "no rows in fort.48";
  }
  std::string why;
  const bool landed = lands(o, ref, engine, why);
  const std::size_t warned = o.listing.find(kNotConverged);
  EXPECT_TRUE(landed || warned != std::string::npos) << why << "and no warning\n" << o.listing;
  if (warned != std::string::npos) {
    // The warning names the tolerance of the run and the next one to try,
    // which it does not present as converged (near a limit it may be
    // degrees off itself).
    const std::string rest = o.listing.substr(warned, 600);
    EXPECT_NE(rest.find("THIS RUN (RTOL"), std::string::npos) << rest;
    EXPECT_NE(rest.find("RUN IT AGAIN WITH RTOL"), std::string::npos) << rest;
    EXPECT_NE(rest.find("THE TIGHTER RUN IS THE NEXT ONE TO TRY, NOT THE CONVERGED ANSWER"), std::string::npos)
        << rest;
  }
  if (c.right) {
    EXPECT_TRUE(landed) << why;
    EXPECT_EQ(o.listing.find("WARNING - ANSWER CHECK"), std::string::npos) << o.listing;
    EXPECT_EQ(o.listing.find(kUnderResolved), std::string::npos) << o.listing;
    EXPECT_NE(o.listing.find(kAgrees), std::string::npos) << o.listing;
    // The peak pressure of the check is that of the run, not its largest
    // step value: within the bound of the converged run's largest row (a
    // row at every step, the steps well inside the bound).
    const double peak = check_value(o.listing, "PEAK PRESSURE (BAR)");
    EXPECT_NEAR(peak, ref.peak_p, 0.02 * ref.peak_p) << o.listing;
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
        // The run that the check of RTOL 1e-4 names (1e-6) is itself more
        // than 5 degrees late.
        CheckCase{"limit_380_685_rtol_1e_4", "h2-air-engine-firing", kFiring, lean("380.685"), {}, "1.0E-4", false},
        CheckCase{"limex_380_680_rtol_1e_4", "h2-air-engine-firing", kFiringLimex, lean("380.680"), {}, "1.0E-4",
                  false},
        CheckCase{"limit_381_default_rtol", "h2-air-engine-firing", kFiring, lean("381."), {}, nullptr, false},
        CheckCase{"wall_rtol_1e_2", "h2-air-wall", kWall, {}, kLimitLoss, "1.0E-2", false},
        CheckCase{"wall_rtol_3e_3", "h2-air-wall", kWall, {}, kLimitLoss, "3.0E-3", false},
        CheckCase{"wall_default_rtol", "h2-air-wall", kWall, {}, kLimitLoss, nullptr, false},
        CheckCase{"example_rtol_1e_2", "h2-air-engine-firing", kFiring, {}, {}, "1.0E-2", false},
        // The wall 0.02 K below its limit (it does not ignite, converged) at
        // a loose ATOL: the run ignites at 1.288 ms, and so does the run at
        // RTOL 2e-6 and ATOL 3e-6, at 1.307 ms (75 % of the bound apart).
        CheckCase{"wall_loose_atol", "h2-air-wall", kWall, {line("T", "999.991"), line("ATOL", "3.0E-4")}, kLimitLoss,
                  "2.0E-4", false},
        // A small end gas that misfires at the default RTOL (converged: it
        // autoignites at 21.8 degrees), and one that ignites 4.8 degrees
        // late, while the first ignition and the means agree.
        CheckCase{"end_gas_misfire", "tutorial/3-engine", "", {}, {}, nullptr, false, end_gas("0.02", "307.6"),
                  "h2-air"},
        CheckCase{"end_gas_late", "tutorial/3-engine", "", {}, {}, nullptr, false, end_gas("0.05", "309.4"), "h2-air"},
        // An end gas whose run differs from the check's run by just under a
        // degree (20.00 against 19.00) and from the converged run by 1.02
        // (18.98): the check's run's own error carries it past the bound.
        CheckCase{"end_gas_near_the_bound", "tutorial/3-engine", "", {}, {}, "1.0E-4", false,
                  end_gas("0.15", "314.11"), "h2-air"},
        // Runs that are right.
        CheckCase{"firing_example", "h2-air-engine-firing", "", {}, {}, nullptr, true},
        CheckCase{"firing_example_rtol_1e_4", "h2-air-engine-firing", "", {}, {}, "1.0E-4", true},
        CheckCase{"motored_example", "h2-air-engine-motored", "", {}, {}, nullptr, true},
        // Its rows within 0.1 % of the converged pressure, but steps 5
        // degrees apart across top dead centre: the largest row is 2.5 %
        // below the peak.
        CheckCase{"motored_rtol_5e_3", "h2-air-engine-motored", "", {}, {}, "5.0E-3", true},
        CheckCase{"limit_381_rtol_1e_6", "h2-air-engine-firing", kFiring, lean("381."), {}, "1.0E-6", true},
        CheckCase{"end_gas_rtol_1e_4", "tutorial/3-engine", "", {}, {}, "1.0E-4", true, end_gas("0.05", "309.4"),
                  "h2-air"}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// The bound of an ignition time is a share of the time from the start of
// the integration, t = 0, whatever the first output time TSTA: the verdict
// is that of the run with TSTA 0, and it is right by the converged run
// (TSTA 0, RTOL 1e-8, a row at every step).  The wall near its limit at
// RTOL 3e-3 ignites 2.4 % early; the two-zone example at the default RTOL
// is 0.07 % early.
TEST(AnswerCheck, TheTimeBoundDoesNotDependOnTsta) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  struct Case {
    const char* example;
    const char* options;
    std::vector<std::string> heat;
    const char* rtol;
    const char* tsta;
    const char* tend;
  };
  const std::vector<std::string> near_limit = {line("CHT1", "1.872E+5")};
  for (const Case& c : {Case{"h2-air-wall", kWall, near_limit, "3.0E-3", "1.9E-2", "2.0E-2"},
                        Case{"h2-air-multizone", "", {}, "1.0E-3", "8.5E-5", "1.0E-3"}}) {
    SCOPED_TRACE(c.example);
    auto conditions = [&](const char* rtol, const char* tsta) {
      return std::vector<std::string>{line("NT", "-1."), line("RTOL", rtol), line("TSTA", tsta), line("TEND", c.tend)};
    };
    const Outcome o = run_case(c.example, c.options, conditions(c.rtol, "0."), c.heat);
    const Outcome ref = run_case(c.example, c.options, conditions("1.0E-8", "0."), c.heat);
    const Outcome late = run_case(c.example, c.options, conditions(c.rtol, c.tsta), c.heat);
    for (const Outcome* x : {&o, &ref, &late}) ASSERT_NE(x->listing.find(kSuccess), std::string::npos) << x->listing;
    std::string why;
    const bool right = lands(o, ref, false, why);
    for (const Outcome* x : {&o, &late}) {
      EXPECT_EQ(x->listing.find(kNotConverged) == std::string::npos, right) << why << "\n" << x->listing;
      EXPECT_EQ(x->listing.find(kAgrees) != std::string::npos, right) << why << "\n" << x->listing;
    }
  }
}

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

// The check of a LIMEX run is made at a hundredth of its RTOL whatever
// LIMEX's limit of 4000 steps: the two-zone engine of the tutorial at RTOL
// 1e-6 needs more than those at 1e-8, and the check was made twice, the
// second time at 1e-7 (12 times the run's time).  Its run is DASSL's, and
// its verdict is right by the converged run.
TEST(AnswerCheck, TheCheckOfALimexRunIsMadeAtAHundredthOfItsRtol) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  auto conditions = [](const char* rtol) { return std::vector<std::string>{line("NT", "-1."), line("RTOL", rtol)}; };
  const Outcome o = run_case("tutorial/3-engine", "MOLE     /ENGI    1/MULZ    2/EXTR    1/", conditions("1.0E-6"), {}, {},
                             "h2-air");
  const Outcome ref = run_case("tutorial/3-engine", "", conditions("1.0E-8"), {}, {}, "h2-air");
  for (const Outcome* x : {&o, &ref}) ASSERT_NE(x->listing.find(kSuccess), std::string::npos) << x->listing;
  EXPECT_NE(o.listing.find("ANSWER CHECK - THE DATA SET RUN AGAIN WITH DASSL AT RTOL 1.00E-08, ATOL"), std::string::npos)
      << o.listing;
  std::string why;
  const bool right = lands(o, ref, true, why);
  EXPECT_TRUE(right) << why;
  EXPECT_EQ(o.listing.find(kAgrees) != std::string::npos, right) << why << "\n" << o.listing;
}

// A run at the smallest RTOL the check takes is not checked, and its
// listing says so in words that do not read as a failure of the data set:
// no warning, no verdict, and the run ends as a success.
TEST(AnswerCheck, ARunAtTheSmallestRtolSaysThatTheCheckIsNotMade) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const Outcome o = run_case("tutorial/3-engine", "", {line("RTOL", "1.0E-10")}, {}, {}, "h2-air");
  ASSERT_NE(o.listing.find(kSuccess), std::string::npos) << o.listing;
  EXPECT_NE(o.listing.find("ANSWER CHECK - NOT MADE: RTOL 1.00E-10 IS AT THE SMALLEST RELATIVE TOLERANCE THE CHECK "
                           "TAKES"),
            std::string::npos)
      << o.listing;
  EXPECT_EQ(o.listing.find("ANSWER CHECK - THE DATA SET RUN AGAIN"), std::string::npos) << o.listing;
  EXPECT_EQ(o.listing.find("WARNING - ANSWER CHECK"), std::string::npos) << o.listing;
  EXPECT_EQ(o.listing.find(kAgrees), std::string::npos) << o.listing;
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
