// Zone data sets that their integrator gives up at a loose ATOL: the
// listing says what failed and what helps, measured, and what it names does
// help.  The two-zone example at RTOL and ATOL 1e-3 ends with DASSL's code
// -6; a lean GRI-Mech 3.0 methane-air charge (CH4:O2:N2 = 0.7:2:7.52) in
// the engine of examples/h2-air-engine-firing at 462.16 K, 0.005 K above
// its ignition limit, at RTOL 3e-4 and ATOL 1e-3 tries zone states that no
// temperature fits (eleven lines " IEX           1") and ends with -10,
// CORRECTOR COULD NOT CONVERGE BECAUSE IRES WAS EQUAL TO MINUS ONE.  The
// listing must name the ATOL at which the data set reaches its end, and the
// data set run by itself at that ATOL must reach it, as the success of the
// program says; where the integrator gave up on such states, the line
// after the failure names them, with the zone and the time.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::item_line;
using qelkin::testing::read_file;

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

const fs::path kExamples = fs::path(qelkin::testing::source_dir()) / "examples";

struct LooseCase {
  std::string name;
  std::string data;  // the example folder of fort.4 and fort.9
  // fort.2 at RTOL and ATOL
  std::function<std::string(const std::string& rtol, const std::string& atol)> fort2;
  std::string rtol, atol;
  std::string gave_up;  // the line after the failure ("": none)
};

std::string two_zones(const std::string& rtol, const std::string& atol) {
  return qelkin::testing::edited_configuration(read_file(kExamples / "h2-air-multizone" / "fort.2"), "",
                                               {item_line("RTOL", rtol), item_line("ATOL", atol)});
}

// The species of examples/gri30-methane in the engine of the firing example.
std::string lean_gri_engine(const std::string& rtol, const std::string& atol) {
  const std::string engine = read_file(kExamples / "h2-air-engine-firing" / "fort.2");
  const std::size_t at = engine.find("ENGINESIMULATION");
  return qelkin::testing::edited_configuration(
             read_file(kExamples / "gri30-methane" / "fort.2"), "MOLE     /ENGI    1/",
             {item_line("TEND", "2.0E-2"), item_line("NT", "20."), item_line("T", "462.1600"),
              item_line("CH4", "0.7"), item_line("O2", "2.0"), item_line("N2", "7.52"), item_line("RTOL", rtol),
              item_line("ATOL", atol)}) +
         engine.substr(at, engine.find("\nEND", at) + 5 - at);
}

// The case by its name, in the list of tests and their failures.
void PrintTo(const LooseCase& c, std::ostream* os) { *os << c.name; }

qelkin::testing::ProgramsRun run_case(const LooseCase& c, const std::string& atol) {
  qelkin::testing::WorkDir wd;
  fs::copy_file(kExamples / c.data / "fort.4", "fort.4");
  fs::copy_file(kExamples / c.data / "fort.9", "fort.9");
  qelkin::testing::write_file("fort.2", c.fort2(c.rtol, atol));
  qelkin::testing::ProgramsRun r;
  r.pre = qelkin::testing::run_program("qelpre/qelpre", "pre.txt");
  r.sim = r.pre == 0 ? qelkin::testing::run_program("qelsim/qelsim", "sim.txt") : -1;
  r.listing = read_file(r.pre == 0 ? "sim.txt" : "pre.txt");
  return r;
}

class ZoneLooseAtol : public ::testing::TestWithParam<LooseCase> {};

TEST_P(ZoneLooseAtol, TheFailureNamesWhatFailedAndTheAtolThatReachesTheEnd) {
  if (!fs::exists(qelkin::testing::binary_dir() + "/qelsim/qelsim")) GTEST_SKIP() << "programs not built";
  const LooseCase& c = GetParam();
  const qelkin::testing::ProgramsRun failed = run_case(c, c.atol);
  ASSERT_EQ(failed.pre, 0) << failed.listing;
  std::smatch failure;
  ASSERT_TRUE(std::regex_search(failed.listing, failure,
                                std::regex("      ERROR - MULTI-ZONE INTEGRATION FAILED AT T = [0-9.E+-]+ S \\(CODE +"
                                           "-?[0-9]+\\)\n")))
      << "the case no longer fails\n"
      << failed.listing;
  EXPECT_NE(failed.sim, 0);
  const std::string after = failure.suffix().str();
  if (c.gave_up.empty()) {
    EXPECT_FALSE(has(failed.listing, "GAVE UP ON TRIAL STATES")) << failed.listing;
  } else {
    EXPECT_EQ(after.rfind(c.gave_up, 0), 0u) << failed.listing;
  }
  std::smatch advice;
  const std::regex line("\n        THE DATA SET RUN AGAIN AT ATOL ([0-9.E+-]+) \\(RTOL [0-9.E+-]+\\) "
                        "REACHES ITS END: WRITE ATOL = ([0-9.E+-]+) IN THE CONDITIONS BLOCK\n");
  const std::string from_failure = "\n" + after;
  ASSERT_TRUE(std::regex_search(from_failure, advice, line)) << failed.listing;
  EXPECT_EQ(advice[1], advice[2]);
  // The advice followed: the data set reaches its end at that ATOL.
  const qelkin::testing::ProgramsRun followed = run_case(c, advice[2].str());
  ASSERT_EQ(followed.pre, 0) << followed.listing;
  EXPECT_EQ(followed.sim, 0) << followed.listing;
  EXPECT_FALSE(has(followed.listing, "INTEGRATION FAILED")) << followed.listing;
  EXPECT_TRUE(has(followed.listing, qelkin::testing::kSuccessBanner)) << followed.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneLooseAtol,
    ::testing::Values(LooseCase{"two_zones_dassl_code_6", "h2-air-multizone", two_zones, "1.0E-3", "1.0E-3", ""},
                      LooseCase{"lean_gri_engine_dassl_code_10", "gri30-methane", lean_gri_engine, "3.0E-4", "1.0E-3",
                                "        THE INTEGRATOR GAVE UP ON TRIAL STATES OF ZONE  1 THAT COULD NOT BE TURNED "
                                "INTO A TEMPERATURE\n        (THE LINES IEX ABOVE), THE LAST AT T = "}),
    [](const ::testing::TestParamInfo<LooseCase>& info) { return info.param.name; });

}  // namespace
