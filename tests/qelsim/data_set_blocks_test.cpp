// Several data sets in one run, each with a wall or an engine of its own,
// through the built preprocessor and engine: a data set run as the second of
// two gives what it gives alone, and that is what the physics says (the
// adiabatic flame temperature reached without a wall; the isentrope of the
// data set's own compression ratio).  Before, every data set took the first
// HEATTRANS and the first engine block of the configuration.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/folders.h"
#include "support/fortran_numbers.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

const std::string kBin = qelkin::testing::binary_dir();
const std::string kSuccess = "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL";

int run(const std::string& program, const std::string& listing) {
  const int rc = std::system((kBin + "/" + program + " > " + listing + " 2>&1 < /dev/null").c_str());
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

bool built() { return fs::exists(kBin + "/qelpre/qelpre") && fs::exists(kBin + "/qelsim/qelsim"); }

// Runs both programs on the configuration `config` with the given fort.4 and
// fort.9 in a working directory of its own, and hands the files asked for
// back (in the order of `files`).
std::vector<std::string> run_both(const std::string& config, const std::string& mechanism, const std::string& thermo,
                                  const std::vector<std::string>& files) {
  qelkin::testing::WorkDir wd;
  write_file("fort.2", config);
  write_file("fort.4", mechanism);
  write_file("fort.9", thermo);
  EXPECT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  EXPECT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
  EXPECT_NE(read_file("sim.txt").find(kSuccess), std::string::npos) << read_file("sim.txt");
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(fs::exists(f) ? read_file(f) : std::string());
  return out;
}

// The blocks of a result table, each from its "%>" heading to its "%<" line.
std::vector<std::string> result_blocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("%>", 0) == 0) blocks.emplace_back();
    if (!blocks.empty()) blocks.back() += line + "\n";
  }
  return blocks;
}

// Temperature of the last output point of the point store fort.8 (the
// zone summary after each ">TIM" line: t, T, p, c, V, h).
double last_temperature(const std::string& store) {
  std::istringstream in(store);
  double temp = 0.0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(">TIM", 0) != 0) continue;
    std::getline(in, line);
    const auto v = qelkin::testing::fortran_numbers(line);
    if (v.size() >= 2) temp = v[1];
  }
  return temp;
}

// Temperature (second column) of the last row of a result-table block.
double last_row_temperature(const std::string& block) {
  std::istringstream in(block);
  double temp = 0.0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("%", 0) == 0) continue;
    const auto v = qelkin::testing::fortran_numbers(line);
    if (v.size() >= 2) temp = v[1];
  }
  return temp;
}

std::string lines(const std::vector<std::string>& l) {
  std::string t;
  for (const auto& s : l) t += s + "\n";
  return t;
}

// ---- Walls -----------------------------------------------------------------------------

// Hydrogen-air of the example at 1000 K in a closed vessel, one zone.
std::string hydrogen_air(const std::string& options, const std::vector<std::string>& data_sets) {
  std::string t = "OPTIONS\n" + options +
                  "\nEND\nSPECIES\nH2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
                  "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\nEND\n";
  for (const auto& d : data_sets) t += d;
  return t;
}
const std::string kConditions = lines({"CONDITIONS", "TSTA    =        0. ", "TEND    =    2.0E-3 ",
                                       "NT      =       20. ", "T       =     1000. ", "P       =   1.01325 ",
                                       "V       =       1.0 ", "H2      =       2.0 ", "O2      =       1.0 ",
                                       "N2      =      3.76 ", "END"});
std::string wall(const std::string& cht1) {
  return lines({"HEATTRANS", "S/V     =    2.0E+2 ", "TSURR   =      300. ", "CHT1    =" + cht1 + " ", "END"});
}
const std::string kZones = lines({"MULTIZONE", "END"});

TEST(DataSetBlocks, EachWallDataSetEndsAsItDoesAlone) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
  const std::string mech = read_file(ex / "fort.4"), thermo = read_file(ex / "fort.9");
  const std::string options = "MOLE     /MULZ    1/WALL     /";
  const std::string cooled = kConditions + wall("    1.0E+5") + kZones;
  const std::string adiabatic = kConditions + wall("        0.") + kZones;
  const auto both = run_both(hydrogen_air(options, {cooled, adiabatic}), mech, thermo, {"fort.29", "fort.8"});
  const auto first = run_both(hydrogen_air(options, {cooled}), mech, thermo, {"fort.29"});
  const auto second = run_both(hydrogen_air(options, {adiabatic}), mech, thermo, {"fort.29", "fort.8"});
  const auto no_wall = run_both(hydrogen_air("MOLE     /MULZ    1/", {kConditions + kZones}), mech, thermo,
                                {"fort.29", "fort.8"});
  const auto blocks = result_blocks(both[0]);
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(result_blocks(first[0]).size(), 1u);
  ASSERT_EQ(result_blocks(second[0]).size(), 1u);
  EXPECT_EQ(blocks[0], result_blocks(first[0])[0]);
  EXPECT_EQ(blocks[1], result_blocks(second[0])[0]);
  EXPECT_EQ(both[1], second[1]) << "point store of the last data set";
  // Without a wall loss the gas ends at the adiabatic flame temperature of
  // the closed vessel (about 2910 K), as in a run without option Wall; the
  // cooled one more than 50 K below it (2790 K).
  const double t_adiabatic = last_temperature(second[1]), t_no_wall = last_temperature(no_wall[1]);
  EXPECT_GT(t_no_wall, 2800.0);
  EXPECT_NEAR(t_adiabatic, t_no_wall, 0.01);
  EXPECT_LT(last_row_temperature(blocks[0]), t_no_wall - 50.0);
}

// ---- Engines ---------------------------------------------------------------------------

// Argon (cp = 5/2 R at every temperature) compressed from bottom to top
// dead centre without heat loss: T = T0 r^(2/3) for the compression ratio r
// (the volume ratio of the slider crank when the displacement is the swept
// volume of bore and stroke).
std::string argon_engine(const std::vector<std::string>& ratios) {
  std::string t = "OPTIONS\nMOLE     /ENGI    1/\nEND\nSPECIES\nAR      ,\nEND\n";
  for (const auto& r : ratios) {
    t += lines({"CONDITIONS", "TEND    =    1.0E-3 ", "NT      =       10. ", "RTOL    =    1.0E-8 ",
                "T       =      300. ", "P       =        1. ", "V       =       1.0 ", "AR      =        1. ", "END",
                "ENGINESIMULATION", "DISPLACEMENT      4.5239E-04", "COMPRESSION-RATIO " + r,
                "CONNECTING-ROD     1.4E-01", "BORE               8.0E-02", "STROKE             9.0E-02",
                "ENGINE-SPEED       2.0E+03", "COMPUTATION-START -1.8E+02", "COMPUTATION-END    0.0E+00", "END"});
  }
  return t;
}
const std::string kArgon =
    "AR                      AR  1                   300.000  5000.000 1000.00\n"
    " 0.02500000E+02 0.00000000E+00 0.00000000E+00 0.00000000E+00 0.00000000E+00\n"
    "-0.07453750E+04 0.04366000E+02 0.02500000E+02 0.00000000E+00 0.00000000E+00\n"
    " 0.00000000E+00 0.00000000E+00-0.07453750E+04 0.04366000E+02\n";
const std::string kInert = "MECHANISM\nEND\nCOLL\nEND\n";

TEST(DataSetBlocks, EachEngineDataSetCompressesWithItsOwnRatio) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const auto both = run_both(argon_engine({" 1.6E+01", " 1.0E+01"}), kInert, kArgon, {"fort.29"});
  const auto r16 = run_both(argon_engine({" 1.6E+01"}), kInert, kArgon, {"fort.29", "fort.8"});
  const auto r10 = run_both(argon_engine({" 1.0E+01"}), kInert, kArgon, {"fort.29", "fort.8"});
  const auto blocks = result_blocks(both[0]);
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(result_blocks(r16[0]).size(), 1u);
  ASSERT_EQ(result_blocks(r10[0]).size(), 1u);
  EXPECT_EQ(blocks[0], result_blocks(r16[0])[0]);
  EXPECT_EQ(blocks[1], result_blocks(r10[0])[0]);
  // 1905.0 K and 1392.5 K; the model holds them within 5E-5.
  EXPECT_NEAR(last_temperature(r16[1]), 300.0 * std::pow(16.0, 2.0 / 3.0), 1e-4 * 1905.0);
  EXPECT_NEAR(last_temperature(r10[1]), 300.0 * std::pow(10.0, 2.0 / 3.0), 1e-4 * 1392.5);
}

}  // namespace
