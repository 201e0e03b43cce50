// Zones that exchange heat (option Wall 1, CHT2 > 0), run through the built
// preprocessor and engine at a tight tolerance: they run wherever the zones
// run alone, DASSL and LIMEX agree on them, and two inert zones relax to
// their common temperature at the rate Newton's law between them gives.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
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

std::string item(const char* key, const std::string& value) { return qelkin::testing::item_line(key, value); }

// Two zones of half the volume each at 1 atm, zone 1 at t1 and zone 2 at
// t2, Newton's law between them with cht2 (W/(kg K)) and towards the wall
// (at tsurr) with cht1; the mixture given as CONDITIONS lines.  The
// mechanism and data are those of `example`, and `tail` follows the
// configuration's blocks.
struct TwoZones {
  std::string t1, t2, cht1 = "0.", cht2, rtol = "1.0E-9", atol = "1.0E-14", tend = "1.0E-3", nt = "-1.",
                      tsurr = "300.";
  std::vector<std::string> mixture = {item("H2", "2.0"), item("O2", "1.0"), item("N2", "3.76")};
  std::string title = "two zones exchanging heat";
  std::string options = "MOLE     /MULZ    2/WALL    1/";
  std::string more_options;  // e.g. "REVS     /" or "EXTR    1/"
  std::string example = "h2-air";
  std::string tail;
};

std::string configuration(const TwoZones& z) {
  std::ostringstream o;
  o << "**** " << z.title << "\n"
    << "OPTIONS\n"
    << z.options << z.more_options << "\n"
    << "END\n"
    << "SPECIES\n"
    << "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
    << "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n"
    << "END\n"
    << "CONDITIONS\n"
    << item("TSTA", "0.") << "\n"
    << item("TEND", z.tend) << "\n"
    << item("NT", z.nt) << "\n"
    << item("T", z.t1) << "\n"
    << item("P", "1.01325") << "\n"
    << item("V", "1.0") << "\n";
  for (const std::string& m : z.mixture) o << m << "\n";
  o << item("RTOL", z.rtol) << "\n"
    << item("ATOL", z.atol) << "\n"
    << "END\n"
    << "MULTIZONE\n"
    << "REACTOR   2\n"
    << item("V%", "0.5") << "\n"
    << item("T", z.t2) << "\n"
    << "END\n"
    << "HEATTRANS\n"
    << item("TSURR", z.tsurr) << "\n"
    << item("CHT1", z.cht1) << "\n"
    << item("CHT2", z.cht2) << "\n"
    << "END\n"
    << z.tail;
  return o.str();
}

// One output point of a zone from fort.48: time, temperature, mass share.
struct ZonePoint {
  double t, temp, share;
};

struct Outcome : qelkin::testing::ProgramsRun {
  std::vector<ZonePoint> zone1, zone2;
};

Outcome run_case(const TwoZones& z) {
  qelkin::testing::WorkDir wd;
  Outcome o{qelkin::testing::run_programs(kExamples / z.example, configuration(z))};
  if (o.pre != 0 || !fs::exists("fort.48")) return o;
  // After each ZONE line: per zone, time, reactor, mass share (%), T, ...
  std::istringstream in(read_file("fort.48"));
  std::vector<double> numbers;
  auto flush = [&] {
    // Two zones of 18 values each (the species of the hydrogen set).
    const std::size_t per = numbers.size() / 2;
    if (numbers.size() >= 8 && per >= 4) {
      o.zone1.push_back({numbers[0], numbers[3], numbers[2]});
      o.zone2.push_back({numbers[per], numbers[per + 3], numbers[per + 2]});
    }
    numbers.clear();
  };
  bool points = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("ZONE", 0) == 0) {
      if (points) flush();
      points = true;
      continue;
    }
    if (!points) continue;
    for (double x : qelkin::testing::fortran_numbers(l)) numbers.push_back(x);
  }
  if (points) flush();
  return o;
}

// Time (s) at which a zone's temperature first reaches `level` (K), by
// linear interpolation between the output points; NAN when it never does.
double time_at(const std::vector<ZonePoint>& z, double level) {
  for (std::size_t k = 1; k < z.size(); ++k) {
    if (z[k - 1].temp < level && z[k].temp >= level)
      return z[k - 1].t + (level - z[k - 1].temp) * (z[k].t - z[k - 1].t) / (z[k].temp - z[k - 1].temp);
  }
  return NAN;
}

// ---- Exchanging zones at a tight tolerance -------------------------------------

// Each case failed at about 1e-13 s with DASSL's "CORRECTOR FAILED TO
// CONVERGE REPEATEDLY" (code -7), while each zone ran alone, and two zones
// without the exchange ran too.  DASSL runs them now, and its ignition of
// each zone (the time it passes 1500 K) agrees with LIMEX's.
struct ExchangeCase {
  const char* name;
  TwoZones zones;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class ExchangingZones : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangingZones, RunAtRtol1e9WithDasslAsWithLimex) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const TwoZones& z = GetParam().zones;
  const Outcome d = run_case(z);
  ASSERT_EQ(d.pre, 0) << d.listing;
  EXPECT_EQ(d.sim, 0) << d.listing;
  ASSERT_NE(d.listing.find(kSuccess), std::string::npos) << d.listing;
  EXPECT_EQ(d.listing.find("FAILED"), std::string::npos) << d.listing;

  TwoZones zl = z;
  zl.more_options += "EXTR    1/";
  const Outcome l = run_case(zl);
  ASSERT_EQ(l.sim, 0) << l.listing;
  for (const auto& [dz, lz, which] :
       {std::tuple{&d.zone1, &l.zone1, "zone 1"}, std::tuple{&d.zone2, &l.zone2, "zone 2"}}) {
    SCOPED_TRACE(which);
    const double td = time_at(*dz, 1500.0), tl = time_at(*lz, 1500.0);
    ASSERT_FALSE(std::isnan(td)) << "DASSL: no ignition";
    ASSERT_FALSE(std::isnan(tl)) << "LIMEX: no ignition";
    // Both at RTOL 1e-9; the points of fort.48 carry four digits.
    EXPECT_NEAR(td / tl, 1.0, 2e-3) << "DASSL " << td << " s, LIMEX " << tl << " s";
    EXPECT_NEAR(dz->back().temp / lz->back().temp, 1.0, 2e-3);
  }
}

TwoZones zones(const char* t1, const char* t2, const char* cht2, const char* more = "", const char* cht1 = "0.") {
  TwoZones z;
  z.t1 = t1;
  z.t2 = t2;
  z.cht2 = cht2;
  z.cht1 = cht1;
  z.more_options = more;
  return z;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangingZones,
    ::testing::Values(ExchangeCase{"cool_and_hot_cht2_1", zones("1000.", "1100.", "1.")},
                      ExchangeCase{"equal_1000_K_wall_and_cht2_1", zones("1000.", "1000.", "1.", "", "1.0E+5")},
                      ExchangeCase{"equal_1200_K_cht2_1e5", zones("1200.", "1200.", "1.0E+5")},
                      ExchangeCase{"cool_and_hot_revsim_cht2_1e3", zones("999.9", "1100.", "1.0E+3", "REVS     /")}),
    [](const ::testing::TestParamInfo<ExchangeCase>& i) { return std::string(i.param.name); });

// ---- Exchanging zones in the engine ----------------------------------------------

// The firing engine's charge in two zones (400 K and 420 K) at RTOL 1e-9,
// ATOL 1e-14: with the exchange between them DASSL took 22288 steps
// (CHT2 1e3) where the zones without it take 3841.  Each step is reported in
// the listing with print level 3.
int engine_steps(const char* cht2) {
  TwoZones z;
  z.title = "engine, two zones";
  z.options = "MOLE     /ENGI    1/MULZ    2/WALL    1/OUTP    3/";
  z.example = "h2-air-engine-firing";
  z.tend = "2.0E-2";
  z.nt = "20.";
  z.t1 = "400.";
  z.t2 = "420.";
  z.mixture = {item("H2", "1.0"), item("O2", "1.0"), item("N2", "3.76")};
  z.tsurr = "400.";
  z.cht2 = cht2;
  const std::string example = read_file(kExamples / z.example / "fort.2");
  z.tail = example.substr(example.find("ENGINESIMULATION"));
  const Outcome o = run_case(z);
  if (o.pre != 0) {
    ADD_FAILURE() << o.listing;
    return -1;
  }
  EXPECT_EQ(o.sim, 0) << o.listing;
  EXPECT_NE(o.listing.find(kSuccess), std::string::npos);
  int steps = 0;
  for (std::size_t at = o.listing.find("STEP SIZE H TO BE ATTEMPTED"); at != std::string::npos;
       at = o.listing.find("STEP SIZE H TO BE ATTEMPTED", at + 1))
    ++steps;
  return steps;
}

TEST(ExchangingZonesInTheEngine, TakeAboutTheStepsOfTheZonesWithoutExchange) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const int alone = engine_steps("0.");
  ASSERT_GT(alone, 100);
  for (const char* cht2 : {"1.0E+3", "1.0E+5"}) {
    SCOPED_TRACE(cht2);
    EXPECT_LT(engine_steps(cht2), 1.25 * alone);
  }
}

// ---- Two inert zones relax to their common temperature ---------------------------

// Argon in both zones, 800 K and 1200 K, at constant total volume.  Newton's
// law between the zones (per kg of 2 m1 m2 / (m1 + m2)) gives each zone
// m_k cp dT_k/dt = -+ alpha 2 m1 m2/(m1 + m2) (T1 - T2), and the pressure
// stays constant (an ideal gas of constant cp whose energy is kept), so
//   T2 - T1 = (T2 - T1)(0) exp(-2 alpha t / cp),
// and the mass-weighted mean temperature keeps its value.  cp of argon is
// that of the problem file, 20.786 J/(mol K) over 0.039948 kg/mol.
TEST(InertZones, RelaxToTheCommonTemperatureAtTheRateOfNewtonsLaw) {
  if (!fs::exists(kBin + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  TwoZones z = zones("800.", "1200.", "260.");
  z.mixture = {item("AR", "1.0")};
  z.tend = "4.0";
  const Outcome o = run_case(z);
  ASSERT_EQ(o.pre, 0) << o.listing;
  EXPECT_EQ(o.sim, 0) << o.listing;
  ASSERT_NE(o.listing.find(kSuccess), std::string::npos) << o.listing;
  ASSERT_EQ(o.zone1.size(), o.zone2.size());
  ASSERT_GT(o.zone1.size(), 10u);
  const double cp = 20.786 / 0.039948, rate = 2.0 * 260.0 / cp;
  const double m1 = o.zone1.front().share, m2 = o.zone2.front().share;
  const double mean = (m1 * 800.0 + m2 * 1200.0) / (m1 + m2);
  int checked = 0;
  for (std::size_t k = 0; k < o.zone1.size(); ++k) {
    const double t = o.zone1[k].t, gap = o.zone2[k].temp - o.zone1[k].temp;
    SCOPED_TRACE("t = " + std::to_string(t));
    // fort.48 carries four digits: half a kelvin in each temperature.
    EXPECT_NEAR(gap, 400.0 * std::exp(-rate * t), 1.0);
    EXPECT_NEAR((o.zone1[k].share * o.zone1[k].temp + o.zone2[k].share * o.zone2[k].temp) / (m1 + m2), mean, 1.0);
    checked += gap > 20.0 ? 1 : 0;
  }
  EXPECT_GT(checked, 5);
  EXPECT_LT(o.zone2.back().temp - o.zone1.back().temp, 20.0);
}

}  // namespace
