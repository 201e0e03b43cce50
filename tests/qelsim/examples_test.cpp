// The example folders a user can open, one per model: each runs through the
// built preprocessor and engine, ends with the success banner and gives a
// result that makes physical sense for its model.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = QELKIN_BINARY_DIR;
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
  const fs::path folder = fs::path(QELKIN_SOURCE_DIR) / "examples" / GetParam().folder;
  for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(folder / f, f);

  ASSERT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  ASSERT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
  const std::string listing = read_file("sim.txt");
  EXPECT_NE(listing.find(kSuccess), std::string::npos) << listing;
  const std::vector<Row> rows = first_block(read_file("fort.29"));
  ASSERT_GE(rows.size(), 3u);
  GetParam().plausible(rows, listing);
}

// With Wall 1 the heat flow is Newton's law with the coefficient CHT1; the
// surface-to-volume ratio of the HEATTRANS block is not part of it, so the
// wall example gives the same result table whatever S/V it lists.
TEST(WallExample, SurfaceToVolumeRatioHasNoEffectWithWallOne) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  const fs::path folder = fs::path(QELKIN_SOURCE_DIR) / "examples" / "h2-air-wall";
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

INSTANTIATE_TEST_SUITE_P(Folders, Examples, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& i) {
                           std::string n = i.param.folder;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
