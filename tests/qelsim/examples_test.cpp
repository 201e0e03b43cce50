// The example folders a user can open, one per model: each runs through the
// built preprocessor and engine, ends with the success banner and gives a
// result that makes physical sense for its model.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/folders.h"
#include "support/fortran_numbers.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = qelkin::testing::binary_dir();
const std::string kSuccess = "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL";

int run(const std::string& program, const std::string& listing) {
  const int rc = std::system((kBin + "/" + program + " > " + listing + " 2>&1 < /dev/null").c_str());
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

// Time, temperature and the sixth column (specific enthalpy in the
// multi-zone table) of the rows of the first block of fort.29.
struct Row {
  double t = 0, temp = 0, h = 0;
};

std::vector<Row> first_block(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  std::string line;
  bool started = false;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const char c = line[first];
    if (c == '<' || line.compare(first, 2, "%<") == 0) {
      if (started) break;
      continue;
    }
    if (c == '%' || c == '>') continue;  // titles and block heads
    std::istringstream values(line);
    Row r;
    double skip = 0;
    if (!(values >> r.t >> r.temp)) continue;  // a line of column titles
    values >> skip >> skip >> skip >> r.h;
    rows.push_back(r);
    started = true;
  }
  return rows;
}

double max_temperature(const std::vector<Row>& rows) {
  double m = 0;
  for (const Row& r : rows) m = std::max(m, r.temp);
  return m;
}

// Value of a keyword line of the engine block of fort.2 (keyword in columns
// 1-17, value in columns 19-32).
double engine_value(const std::string& config, const std::string& key) {
  std::istringstream in(config);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) == 0 && line.size() > 18) return std::stod(line.substr(18, 14));
  }
  ADD_FAILURE() << "no " << key << " line";
  return 0.0;
}

// The engine of the example is one cylinder: its displacement is the swept
// volume of bore and stroke, pi/4 B^2 S, so the volume at bottom dead centre
// (where the computation starts) is the compression ratio times the
// clearance volume DISP / (ratio - 1) (slider crank).
void cylinder_is_consistent() {
  const std::string config = read_file("fort.2");
  const double disp = engine_value(config, "DISPLACEMENT"), ratio = engine_value(config, "COMPRESSION-RATIO");
  const double bore = engine_value(config, "BORE"), stroke = engine_value(config, "STROKE");
  const double swept = 3.14159265358979 / 4 * bore * bore * stroke;
  EXPECT_NEAR(disp, swept, 1e-4 * swept);
  EXPECT_EQ(engine_value(config, "COMPUTATION-START"), -180.0);
  // First zone record of the point store: t, T, p, c, V, h.
  std::istringstream store(read_file("fort.8"));
  std::string line;
  std::getline(store, line);
  ASSERT_EQ(line.rfind(">TIM", 0), 0u) << line;
  std::getline(store, line);
  std::istringstream first(line);
  double t = 0, temp = 0, p = 0, c = 0, v = 0;
  first >> t >> temp >> p >> c >> v;
  EXPECT_NEAR(v / (disp / (ratio - 1.0)), ratio, 1e-4 * ratio);
}

struct Example {
  const char* folder;
  // Checks the rows of the result table and the engine's listing.
  std::function<void(const std::vector<Row>&, const std::string&)> plausible;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.folder; }

const std::vector<Example> kExamples = {
    {"h2-air-wall",
     [](const std::vector<Row>& rows, const std::string&) {
       // Ignites, then loses heat through the wall at constant volume.
       const double peak = max_temperature(rows);
       EXPECT_GT(peak, 2500.0);
       EXPECT_LT(rows.back().temp, peak - 50.0);
       double hmax = 0;
       for (const Row& r : rows) hmax = std::max(hmax, r.h);
       EXPECT_LT(rows.back().h, 0.9 * hmax);
     }},
    {"h2-air-multizone",
     [](const std::vector<Row>& rows, const std::string&) {
       EXPECT_GT(rows.front().temp, 1000.0);  // average of the two zones
       EXPECT_LT(rows.front().temp, 1100.0);
       EXPECT_GT(rows.back().temp, 2500.0);
     }},
    {"h2-air-engine-motored",
     [](const std::vector<Row>& rows, const std::string&) {
       cylinder_is_consistent();
       // Compression with ratio 16 from 400 K: below the isentropic
       // 400 K * 16^0.4 = 1213 K (wall losses, falling cp/cv), well above the start.
       const double peak = max_temperature(rows);
       EXPECT_GT(peak, 900.0);
       EXPECT_LT(peak, 1213.0);
       EXPECT_LT(rows.back().temp, peak);
     }},
    {"h2-air-engine-firing",
     [](const std::vector<Row>& rows, const std::string&) {
       cylinder_is_consistent();
       EXPECT_GT(max_temperature(rows), 2000.0);
     }},
    {"h2-air-detonation",
     [](const std::vector<Row>& rows, const std::string&) {
       // Starts from the shocked state and burns behind the shock.
       EXPECT_GT(rows.front().temp, 1200.0);
       EXPECT_GT(rows.back().temp, rows.front().temp + 500.0);
     }},
    {"h2-air-centre",
     [](const std::vector<Row>& rows, const std::string&) {
       EXPECT_GT(max_temperature(rows), 2500.0);
       EXPECT_TRUE(fs::exists("Extcenter.dat"));
     }},
    {"h2-air-gsens",
     [](const std::vector<Row>& rows, const std::string& listing) {
       EXPECT_GT(rows.back().temp, 2500.0);
       // The chain-branching step H + O2 -> OH + O speeds up the consumption
       // of hydrogen: its sensitivity for H2 is negative.
       const auto head = listing.find("Sensitivity analysis with respect to H2");
       ASSERT_NE(head, std::string::npos) << listing;
       const auto line = listing.find("H       +O2                 -> OH      +O", head);
       ASSERT_NE(line, std::string::npos);
       EXPECT_EQ(listing.compare(listing.find("S =", line), 5, "S = -"), 0);
     }},
    {"h2-air-flows",
     [](const std::vector<Row>& rows, const std::string& listing) {
       EXPECT_GT(rows.back().temp, 2500.0);
       EXPECT_NE(listing.find("Analysis of the Chemical Flows"), std::string::npos);
     }},
};

class Examples : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<Example> {};

TEST_P(Examples, RunThroughBothProgramsWithPlausibleResults) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples" / GetParam().folder;
  for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(folder / f, f);

  ASSERT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  ASSERT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
  const std::string listing = read_file("sim.txt");
  EXPECT_NE(listing.find(kSuccess), std::string::npos) << listing;
  const std::vector<Row> rows = first_block(read_file("fort.29"));
  ASSERT_GE(rows.size(), 3u);
  GetParam().plausible(rows, listing);
}

// Runs qelpre and then qelsim in the working directory (listings in pre.txt
// and sim.txt); both must end with success.
void run_both_programs() {
  ASSERT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  ASSERT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
  ASSERT_NE(read_file("sim.txt").find(kSuccess), std::string::npos) << read_file("sim.txt");
}

// A mechanism without reactions (an inert mixture) passes both programs:
// the problem file holds the empty record of the reaction pointers that the
// engine's reader consumes, and the adiabatic mixture keeps its
// temperature.
TEST(InertMixture, AMechanismWithoutReactionsKeepsTheTemperature) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
  for (const char* f : {"fort.2", "fort.9"}) fs::copy_file(folder / f, f);
  qelkin::testing::write_file("fort.4", "MECHANISM\nEND\nCOLL\nEND\n");
  ASSERT_NO_FATAL_FAILURE(run_both_programs());
  const std::vector<Row> rows = first_block(read_file("fort.29"));
  ASSERT_GE(rows.size(), 3u);
  for (const Row& r : rows) EXPECT_EQ(r.temp, 1000.0) << r.t;
}

// Hydrogen-air at 1e-6 bar does not ignite within 1 ms (the temperature
// stays at 1000 K: every reaction rate is a million or more times slower
// than at 1 bar, where ignition takes 0.3 ms).  The tangent of the
// temperature's integration noise gave an ignition delay of 3.3e-7 s, in
// the listing and in fort.77 alike.
TEST(IgnitionAtLowPressure, AMixtureThatDoesNotIgniteGetsNoIgnitionDelay) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / f, f);
  std::string config = read_file(folder / "fort.2");
  const std::string p = "P       =   1.01325 ";
  ASSERT_NE(config.find(p), std::string::npos);
  config.replace(config.find(p), p.size(), "P       =    1.0E-6 ");
  qelkin::testing::write_file("fort.2", config);
  ASSERT_NO_FATAL_FAILURE(run_both_programs());
  const std::string listing = read_file("sim.txt");
  const std::vector<Row> rows = first_block(read_file("fort.29"));
  ASSERT_GE(rows.size(), 3u);
  for (const Row& r : rows) EXPECT_NEAR(r.temp, 1000.0, 1e-3) << r.t;
  EXPECT_EQ(listing.find("t(ign) ="), std::string::npos) << listing;
  EXPECT_NE(listing.find(" T (K)   profile not good for t(ign) determination  ==> increase t(end)"), std::string::npos);
  EXPECT_FALSE(fs::exists("fort.777"));
}

// Hydrogen-air from 3000 K at 1000 bar burns to about 4200 K, beyond the
// 3500 K up to which fort.9 gives the polynomials of hydrogen and the
// radicals: the listing says so, with the highest temperature of the data
// set (of any zone in the multi-zone model, whose table shows the zones'
// mean).  From 1000 K at 1 atm (2700 K at the end) it says nothing.
struct HotCase {
  const char* example;
  std::vector<std::pair<std::string, std::string>> edits;  // text of fort.2 replaced
  bool hot;
};

TEST(HotMixture, ATemperatureBeyondTheThermodynamicDataIsWarnedAbout) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  const fs::path examples = fs::path(qelkin::testing::source_dir()) / "examples";
  // The upper limit of hydrogen's polynomials: the second number behind
  // column 45 of its first line (lower limit, upper limit, switch).
  const std::string thermo = read_file(examples / "h2-air" / "fort.9");
  const std::size_t h2 = thermo.find("\nH2 ");
  ASSERT_NE(h2, std::string::npos);
  std::istringstream limits(thermo.substr(h2 + 1 + 45, 30));
  double lower = 0, upper = 0;
  ASSERT_TRUE(limits >> lower >> upper);
  ASSERT_EQ(upper, 3500.0);
  const std::pair<std::string, std::string> hot_start{"T       =     1000. ", "T       =     3000. "},
      high_pressure{"P       =   1.01325 ", "P       =     1000. "};
  const HotCase cases[] = {{"h2-air", {hot_start, high_pressure}, true},
                           {"h2-air", {}, false},
                           {"h2-air-multizone", {hot_start, high_pressure, {"T       =     1100.", "T       =     3100."}},
                            true},
                           {"h2-air-multizone", {}, false}};
  for (const HotCase& c : cases) {
    SCOPED_TRACE(std::string(c.example) + (c.hot ? " hot" : ""));
    qelkin::testing::WorkDir wd;
    const fs::path folder = examples / c.example;
    for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / f, f);
    std::string config = read_file(folder / "fort.2");
    for (const auto& [from, to] : c.edits) {
      ASSERT_NE(config.find(from), std::string::npos) << from;
      config.replace(config.find(from), from.size(), to);
    }
    qelkin::testing::write_file("fort.2", config);
    ASSERT_NO_FATAL_FAILURE(run_both_programs());
    const std::string listing = read_file("sim.txt");
    const double tmax = max_temperature(first_block(read_file("fort.29")));
    EXPECT_EQ(tmax > upper, c.hot) << tmax;
    const std::string warning = "WARNING - THE DATA SET REACHED T = ";
    const std::size_t w = listing.find(warning);
    EXPECT_EQ(w != std::string::npos, c.hot) << listing;
    if (c.hot && w != std::string::npos) {
      // The table keeps six digits of a single zone's temperature, two of
      // the zones' mean, which no zone's highest value falls below.
      const double warned = std::stod(listing.substr(w + warning.size(), 8));
      if (std::string(c.example) == "h2-air") {
        EXPECT_NEAR(warned, tmax, 0.1);
      } else {
        EXPECT_GE(warned, 0.995 * tmax);
      }
      EXPECT_NE(listing.find("(FIRST H2      :   200.0 K TO  3500.0 K); THEIR POLYNOMIALS WERE EXTRAPOLATED"),
                std::string::npos)
          << listing;
    }
  }
}

// With Wall 1 the heat flow is Newton's law with the coefficient CHT1; the
// surface-to-volume ratio of the HEATTRANS block is not part of it, so the
// wall example gives the same result table whatever S/V it lists.
TEST(WallExample, SurfaceToVolumeRatioHasNoEffectWithWallOne) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air-wall";
  const std::string config = read_file(folder / "fort.2");
  const std::string sv = "S/V     =    2.0E+2 ";
  ASSERT_NE(config.find(sv), std::string::npos);
  std::vector<std::string> tables;
  for (const char* value : {"    2.0E+2 ", "    2.0E+3 ", "        0. "}) {
    qelkin::testing::WorkDir wd;
    std::string c = config;
    c.replace(c.find(sv), sv.size(), "S/V     =" + std::string(value));
    qelkin::testing::write_file("fort.2", c);
    for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / f, f);
    ASSERT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
    ASSERT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
    tables.push_back(read_file("fort.29"));
  }
  ASSERT_GT(tables[0].size(), 100u);
  EXPECT_EQ(tables[1], tables[0]);
  EXPECT_EQ(tables[2], tables[0]);
}

// The engine examples with LIMEX (option Extrap. 1) at tight tolerances
// against DASSL (Extrap. 2) at the same tolerance, from the state store
// fort.8 written at every step (NT = -1): ignition (T through 1500 K) or the
// crank angle of the peak pressure, the end temperature, and for LIMEX the
// conservation of the charge's mass and energy (u + integral of p dV / m; no
// wall heat transfer in these examples).
struct EngineCase {
  const char* folder;
  double rtol;
  bool fired;
};
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.folder << " at " << c.rtol; }

// One output point of the single zone: time, temperature and the zone vector
// (10 species, u, V, rho, G, p).
struct EnginePoint {
  double t = 0, temp = 0, u = 0, v = 0, rho = 0, p = 0;
};

std::vector<EnginePoint> engine_points(const std::string& text) {
  std::vector<EnginePoint> pts;
  std::istringstream in(text);
  std::string line;
  std::vector<double> v;
  auto flush = [&] {
    if (v.size() < 21) return;
    pts.push_back({v[0], v[1], v[16], v[17], v[18], v[20]});
  };
  while (std::getline(in, line)) {
    if (line.rfind(">TIM", 0) == 0) {
      flush();
      v.clear();
      continue;
    }
    for (double x : qelkin::testing::fortran_numbers(line)) v.push_back(x);
  }
  flush();
  return pts;
}

struct EngineRun {
  std::vector<EnginePoint> pts;
  double ignition = 0;  // time of T = 1500 K
  double peak = 0;      // time of the peak pressure (vertex of the parabola through the largest three)
  double pmax = 0;
};

// Runs the example with the integrator option and RTOL given, output at
// every step.
EngineRun run_engine_example(const EngineCase& c, int extrap) {
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples" / c.folder;
  std::string config = read_file(folder / "fort.2");
  const std::string options = "OPTIONS\n", nt = "NT      =       20. \n";
  EXPECT_NE(config.find(options), std::string::npos);
  EXPECT_NE(config.find(nt), std::string::npos);
  char extra[64];
  std::snprintf(extra, sizeof extra, "EXTR    %d/\n", extrap);
  config.insert(config.find(options) + options.size(), extra);
  std::snprintf(extra, sizeof extra, "NT      =       -1. \nRTOL    = %9.1E \n", c.rtol);
  config.replace(config.find(nt), nt.size(), extra);
  qelkin::testing::WorkDir wd;
  qelkin::testing::write_file("fort.2", config);
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / f, f);
  EngineRun r;
  EXPECT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  EXPECT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
  EXPECT_NE(read_file("sim.txt").find(kSuccess), std::string::npos);
  r.pts = engine_points(read_file("fort.8"));
  const auto& pts = r.pts;
  if (pts.size() < 3) return r;
  for (std::size_t i = 1; i < pts.size() && r.ignition == 0; ++i) {
    if (pts[i - 1].temp < 1500.0 && pts[i].temp >= 1500.0)
      r.ignition = pts[i - 1].t + (1500.0 - pts[i - 1].temp) * (pts[i].t - pts[i - 1].t) / (pts[i].temp - pts[i - 1].temp);
  }
  std::size_t k = 1;
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    if (pts[i].p > pts[k].p) k = i;
  const double x0 = pts[k - 1].t, x1 = pts[k].t, x2 = pts[k + 1].t;
  const double y0 = pts[k - 1].p, y1 = pts[k].p, y2 = pts[k + 1].p;
  const double d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1), curv = (d12 - d01) / (x2 - x0);
  r.peak = 0.5 * (x0 + x1) - d01 / (2.0 * curv);
  r.pmax = y1;
  return r;
}

class EngineExamplesWithLimex : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineExamplesWithLimex, AgreeWithDasslAndKeepMassAndEnergy) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  const EngineCase& c = GetParam();
  const EngineRun dassl = run_engine_example(c, 2);
  const EngineRun limex = run_engine_example(c, 1);
  ASSERT_GE(dassl.pts.size(), 3u);
  ASSERT_GE(limex.pts.size(), 3u);
  // Both reach the end of the crank-angle window (60 degrees after top dead centre).
  EXPECT_NEAR(limex.pts.back().t, 0.02, 1e-12);
  EXPECT_NEAR(dassl.pts.back().t, 0.02, 1e-12);
  EXPECT_NEAR(limex.pts.back().temp, dassl.pts.back().temp, 1e-3 * dassl.pts.back().temp);
  if (c.fired) {
    ASSERT_GT(dassl.ignition, 0.0);
    EXPECT_NEAR(limex.ignition, dassl.ignition, 1e-3 * dassl.ignition);
  } else {
    EXPECT_EQ(limex.ignition, 0.0);
    // Without heat release and wall losses the pressure peaks at top dead
    // centre, 0.015 s after bottom dead centre at 2000 1/min.
    EXPECT_NEAR(limex.peak, 0.015, 1e-3 * 0.015);
    EXPECT_NEAR(limex.peak, dassl.peak, 1e-3 * dassl.peak);
  }
  EXPECT_NEAR(limex.pmax, dassl.pmax, 1e-3 * dassl.pmax);
  // Mass and energy of the closed cylinder (six printed digits per value).
  const auto& pts = limex.pts;
  const double m0 = pts.front().rho * pts.front().v;
  double work = 0, swept = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    SCOPED_TRACE(pts[i].t);
    EXPECT_NEAR(pts[i].rho * pts[i].v / m0, 1.0, 3e-5);
    const double dw = 0.5 * (pts[i].p + pts[i - 1].p) * (pts[i].v - pts[i - 1].v);
    work += dw;
    swept += std::abs(dw);
  }
  EXPECT_NEAR(pts.back().u + work / m0, pts.front().u, 1e-4 * swept / m0);
}
// The configuration of an example folder with the integrator option Extrap.
// and, in its conditions block, an RTOL line; several data sets repeat the
// conditions block with the blocks that follow it (each data set takes the
// zone, wall or engine block of its own number).
std::string example_config(const std::string& folder, int extrap, const std::vector<std::string>& rtols) {
  const std::string config = read_file(fs::path(qelkin::testing::source_dir()) / "examples" / folder / "fort.2");
  const std::string options = "OPTIONS\n", cond = "CONDITIONS\n", end = "END\n";
  const std::size_t c0 = config.find(cond), c1 = config.find(end, c0) + end.size();
  EXPECT_NE(c0, std::string::npos);
  std::string head = config.substr(0, c0), conditions;
  const std::string value = std::to_string(extrap);  // right-aligned in columns 5-9
  head.insert(head.find(options) + options.size(), "EXTR" + std::string(5 - value.size(), ' ') + value + "/\n");
  for (const std::string& rtol : rtols) {
    std::string block = config.substr(c0, c1 - c0);
    if (!rtol.empty()) block.insert(block.size() - end.size(), "RTOL    = " + rtol + " \n");
    conditions += block + config.substr(c1);
  }
  return head + conditions;
}

// Writes the configuration and the example's data files and runs both
// programs; the engine's exit status is returned, the listing is sim.txt.
int run_config(const std::string& folder, const std::string& config) {
  qelkin::testing::write_file("fort.2", config);
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(fs::path(qelkin::testing::source_dir()) / "examples" / folder / f, f);
  EXPECT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  return run("qelsim/qelsim", "sim.txt");
}

// The blocks of fort.29, each from its heading line to its closing line.
std::vector<std::string> result_blocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(">", 0) == 0 || line.rfind("%>", 0) == 0) blocks.emplace_back();
    if (!blocks.empty()) blocks.back() += line + "\n";
  }
  return blocks;
}

// Two equal data sets of the detonation model in one run give the same
// table: the second starts afresh, with nothing left over from the first
// (the temperature that starts the conversion of the flow state was the
// first data set's last one, and LIMEX took other steps from there).
TEST(DetonationExample, EqualDataSetsGiveEqualTables) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  ASSERT_EQ(run_config("h2-air-detonation", example_config("h2-air-detonation", 1, {"", ""})), 0)
      << read_file("sim.txt");
  EXPECT_NE(read_file("sim.txt").find(kSuccess), std::string::npos);
  const std::vector<std::string> blocks = result_blocks(read_file("fort.29"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_GT(blocks[0].size(), 1000u);
  EXPECT_EQ(blocks[1], blocks[0]);
}

// The same for the two-zone example with each integrator: the second of two
// equal data sets leaves the fort.8 of the data set alone (the zones'
// temperature searches started from where the first data set left them,
// which changed the last bits of the first conversions; with LIMEX the
// ignition carried that into the printed digits).
TEST(MultizoneExample, ASecondEqualDataSetGivesTheFilesOfTheDataSetAlone) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  for (const int extrap : {1, 0}) {
    SCOPED_TRACE(extrap == 1 ? "LIMEX" : "DASSL");
    std::string alone, fort29;
    {
      qelkin::testing::WorkDir wd;
      ASSERT_EQ(run_config("h2-air-multizone", example_config("h2-air-multizone", extrap, {""})), 0)
          << read_file("sim.txt");
      alone = read_file("fort.8");
      fort29 = read_file("fort.29");
    }
    qelkin::testing::WorkDir wd;
    ASSERT_EQ(run_config("h2-air-multizone", example_config("h2-air-multizone", extrap, {"", ""})), 0)
        << read_file("sim.txt");
    EXPECT_NE(read_file("sim.txt").find(kSuccess), std::string::npos);
    EXPECT_TRUE(read_file("fort.8") == alone) << "fort.8 of the second data set";
    const std::vector<std::string> blocks = result_blocks(read_file("fort.29"));
    ASSERT_EQ(blocks.size(), 2 * result_blocks(fort29).size());
    for (std::size_t b = 0; b < blocks.size() / 2; ++b) EXPECT_EQ(blocks[b + blocks.size() / 2], blocks[b]);
  }
}

// A run of more than 999 output points (a row at every step, RTOL 1e-10):
// the point store fort.8 keeps its layout (its count printed asterisks from
// the 1000th point on) and the result table, read back from it, has a row
// for every point, the 1000th at the time of the 1000th point.
TEST(LongRun, PointStoreKeepsItsLayoutBeyond999Points) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  for (const std::string folder : {"h2-air", "h2-air-multizone"}) {
    SCOPED_TRACE(folder);
    qelkin::testing::WorkDir wd;
    std::string config = example_config(folder, 2, {"  1.0E-10"});  // DASSL
    const std::size_t nt = config.find("\nNT      =");
    ASSERT_NE(nt, std::string::npos);
    config.replace(nt + 1, config.find('\n', nt + 1) - nt - 1, "NT      =       -1.\nATOL    =   1.0E-16");
    ASSERT_EQ(run_config(folder, config), 0) << read_file("sim.txt");
    ASSERT_NE(read_file("sim.txt").find(kSuccess), std::string::npos);
    std::istringstream store(read_file("fort.8"));
    std::vector<std::string> points;
    for (std::string line; std::getline(store, line);) {
      if (line.rfind(">TIM", 0) == 0) points.push_back(line);
    }
    ASSERT_GT(points.size(), 1000u);
    for (std::size_t n = 0; n < points.size(); ++n) {
      const std::string count = std::to_string(n + 1);
      const std::string& l = points[n];
      // The count: as written for 1 to 999, in the nine columns after >TIM
      // from 1000 on; the single-zone values from column 15.
      EXPECT_EQ(l.substr(0, 13).find('*'), std::string::npos) << l;
      if (n + 1 <= 999) {
        EXPECT_EQ(l.substr(4, 3), std::string(3 - count.size(), ' ') + count) << l;
      } else {
        EXPECT_EQ(l.substr(4, 9), std::string(9 - count.size(), ' ') + count) << l;
      }
      if (folder == "h2-air") { EXPECT_EQ(l.size(), 65u) << l; }
    }
    const std::vector<Row> rows = first_block(read_file("fort.29"));
    ASSERT_EQ(rows.size(), points.size());
    if (folder == "h2-air") {
      const double t1000 = std::stod(points[999].substr(13, 13));
      EXPECT_NEAR(rows[999].t, t1000, 1e-5 * t1000);
    }
  }
}

// The explicit integrator EULEX on the hydrogen-air example at a loose
// tolerance gives the ignition delay of DASSL (3.03e-4 s): the error weights
// of the concentrations (mol/m3, far below 1) reach down to ATOL/RTOL.  With
// a least weight of 1 the radicals went uncontrolled, the temperature jumped
// by kelvins from step to step after ignition and the delay came out 14 %
// late (22 % at RTOL 1e-3), with the success banner.
TEST(EulexExample, IgnitionDelayAgreesWithDassl) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  auto delay = [](const std::string& option, const std::string& rtol) {
    qelkin::testing::WorkDir wd;
    std::string config = example_config("h2-air", 2, {rtol});
    config.replace(config.find("EXTR    2/"), 10, option);
    EXPECT_EQ(run_config("h2-air", config), 0) << read_file("sim.txt");
    EXPECT_NE(read_file("sim.txt").find(kSuccess), std::string::npos);
    std::istringstream in(read_file("fort.777"));
    std::string heading;
    double t = 0;
    std::getline(in, heading);
    in >> t;
    return t;
  };
  const double dassl = delay("EXTR    2/", "1.0E-6");
  ASSERT_NEAR(dassl, 3.03e-4, 1e-6);
  EXPECT_NEAR(delay("EXTR   -1/", "1.0E-2"), dassl, 0.01 * dassl);
}

// An engine cycle that fails (LIMEX gives up at RTOL 1e-14 during the
// compression) writes no exhaust file: its last state is the unburnt charge
// at the failure, not the exhaust that the next cycle would recirculate.
// The file of an earlier cycle, which the preprocessor of this cycle has
// already read, is removed when the cycle starts: left in place, the next
// preprocessor run took it for this cycle's exhaust.
// EULEX keeps the largest magnitudes it has seen from call to call, and they
// enter its error weights; a data set took over those of the data set before
// it (the radicals' peaks at ignition), so the second of two equal data sets
// integrated the radicals more loosely and its table differed from the
// first's.  Each data set now starts from no magnitudes, as the first does.
TEST(EulexExample, EqualDataSetsGiveEqualTables) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  ASSERT_EQ(run_config("h2-air", example_config("h2-air", -1, {"1.0E-2", "1.0E-2"})), 0) << read_file("sim.txt");
  EXPECT_NE(read_file("sim.txt").find(kSuccess), std::string::npos);
  const std::vector<std::string> blocks = result_blocks(read_file("fort.29"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_GT(blocks[0].size(), 1000u);
  EXPECT_EQ(blocks[1], blocks[0]);
}

TEST(EngineExample, FailedCycleWritesNoExhaustFile) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  const std::string earlier = ">Exhaust                     Mass fractions        \nT(egr)  :  1.666531E+03 [K]  \n";
  qelkin::testing::write_file("fort.32", earlier);
  EXPECT_NE(run_config("h2-air-engine-firing", example_config("h2-air-engine-firing", 1, {"1.0E-14"})), 0);
  const std::string listing = read_file("sim.txt");
  EXPECT_NE(listing.find("ERROR - MULTI-ZONE INTEGRATION FAILED AT T ="), std::string::npos) << listing;
  EXPECT_NE(listing.find("ERROR - CYCLE NOT COMPUTED TO ITS END: EXHAUST FILE fort.32 NOT WRITTEN"), std::string::npos);
  EXPECT_EQ(listing.find(kSuccess), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status("fort.32")));
  // The crank-angle table of the cycle says where it ends, like fort.29.
  for (const char* table : {"fort.29", "fort.39"}) {
    const std::string text = read_file(table);
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
    EXPECT_EQ(text.compare(last, 31, "%<    INTEGRATION FAILED AT T ="), 0) << table << ": " << text.substr(last);
  }
}

// An exothermic centre whose integration fails (LIMEX gives up at RTOL
// 1e-14 before the centre ignites) has no induction or excitation time: the
// largest heating rate of its history is the last one before the failure.
// No summary is written, and the files of an earlier run, which would pass
// for this one's, are removed; a data set after it writes its own.
TEST(CentreExample, FailedDataSetLeavesNoCentreSummary) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  for (const bool then_ok : {false, true}) {
    qelkin::testing::WorkDir wd;
    for (const char* f : {"Extcenter.dat", "Extinit.dat"}) qelkin::testing::write_file(f, "of an earlier run\n");
    std::vector<std::string> rtols = {"1.0E-14"};
    if (then_ok) rtols.push_back("");
    EXPECT_NE(run_config("h2-air-centre", example_config("h2-air-centre", 1, rtols)), 0);
    const std::string listing = read_file("sim.txt");
    EXPECT_NE(listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ERROR - NO SUMMARY OF THE EXOTHERMIC CENTRE"), std::string::npos);
    if (then_ok) {
      EXPECT_NE(read_file("Extcenter.dat").find("INDUCTOIN DELAY TIME TI [s]:"), std::string::npos);
      EXPECT_NE(read_file("Extinit.dat"), "of an earlier run\n");
    } else {
      EXPECT_FALSE(fs::exists("Extcenter.dat"));
      EXPECT_FALSE(fs::exists("Extinit.dat"));
    }
  }
}

// A data set that fails (LIMEX gives up at RTOL 1e-14) keeps the table of
// its output points in fort.29, but the closing line of its block says that
// and where the integration failed, so that the truncated table cannot pass
// for a result; the block of the next data set, which succeeds, closes as
// usual.
class FailedDataSetTable : public ::testing::TestWithParam<std::string> {};

TEST_P(FailedDataSetTable, ClosingLineSaysWhereTheTableEnds) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  EXPECT_NE(run_config(GetParam(), example_config(GetParam(), 1, {"1.0E-14", ""})), 0);
  const std::string listing = read_file("sim.txt");
  const std::size_t at = listing.find("FAILED");
  ASSERT_NE(at, std::string::npos) << listing;
  // The reached time of the listing's message.
  const std::string reached = listing.substr(listing.find("AT T =", at) + 6, 12);
  const std::vector<std::string> blocks = result_blocks(read_file("fort.29"));
  ASSERT_EQ(blocks.size(), 2u);
  const std::string prefix = GetParam() == "h2-air" ? "<    " : "%<    ";
  auto closing = [](const std::string& b) { return b.substr(b.rfind('\n', b.size() - 2) + 1); };
  EXPECT_EQ(closing(blocks[0]), prefix + "INTEGRATION FAILED AT T =" + reached + " S: THE TABLE ENDS THERE\n");
  EXPECT_EQ(closing(blocks[1]), prefix + "\n");
}

INSTANTIATE_TEST_SUITE_P(Models, FailedDataSetTable, ::testing::Values("h2-air", "h2-air-multizone"),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// The manifold stage builds on the final state of the trajectory.  A data
// set whose integration fails (LIMEX gives up at RTOL 1e-14 long before the
// mixture burns) ends at an unburnt state: the stage is left out, and no
// table is written that would read like the manifold of the mixture.
TEST(IldmExample, FailedDataSetBuildsNoTable) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples";
  std::string config = read_file(folder / "h2-air-ildm" / "fort.2.1d");
  const std::string options = "OPTIONS\n", cond = "CONDITIONS\n", end = "END\n";
  ASSERT_NE(config.find(cond), std::string::npos);
  config.insert(config.find(end, config.find(cond)), "RTOL    =   1.0E-14 \n");
  config.insert(config.find(options) + options.size(), "EXTR    1/\n");
  qelkin::testing::write_file("fort.2", config);
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / "h2-air" / f, f);
  ASSERT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  EXPECT_NE(run("qelsim/qelsim", "sim.txt"), 0);
  const std::string listing = read_file("sim.txt");
  EXPECT_NE(listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ERROR - MANIFOLD STAGE LEFT OUT: THE DATA SET   1 FAILED"), std::string::npos);
  EXPECT_EQ(listing.find("ILDM Routine Called"), std::string::npos);
  EXPECT_FALSE(fs::exists("fort.94"));
  // The point store still ends with the record of the stage.
  EXPECT_NE(read_file("fort.8").find("<\n"), std::string::npos);
}

// The flow analysis at the end of a failed data set covers the integrated
// part only: the failure message comes before it in the listing, so that it
// cannot be read as the analysis of the whole data set.
TEST(FlowsExample, FailedDataSetAnalysisComesAfterTheFailureMessage) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  qelkin::testing::WorkDir wd;
  EXPECT_NE(run_config("h2-air-flows", example_config("h2-air-flows", 1, {"1.0E-14"})), 0);
  const std::string listing = read_file("sim.txt");
  const std::size_t failed = listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1");
  const std::size_t analysis = listing.find("Analysis of the Chemical Flows");
  ASSERT_NE(failed, std::string::npos) << listing;
  ASSERT_NE(analysis, std::string::npos) << listing;
  EXPECT_LT(failed, analysis);
}


INSTANTIATE_TEST_SUITE_P(TightTolerances, EngineExamplesWithLimex,
                         ::testing::Values(EngineCase{"h2-air-engine-motored", 1e-8, false},
                                           EngineCase{"h2-air-engine-firing", 1e-6, true},
                                           EngineCase{"h2-air-engine-firing", 1e-8, true}),
                         [](const ::testing::TestParamInfo<EngineCase>& i) {
                           std::string n = i.param.fired ? "firing" : "motored";
                           return n + (i.param.rtol < 1e-7 ? "_rtol_1e_8" : "_rtol_1e_6");
                         });

INSTANTIATE_TEST_SUITE_P(Folders, Examples, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& i) {
                           std::string n = i.param.folder;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
