// Combinations of options that the engine cannot run: the preprocessor
// refuses each at the line of the OPTIONS block that holds it (before it
// passed ILDM without State and Extrap. -1 with the zones, which the engine
// then refused), and the engine refuses the same option vector with the
// same text; both take them from one table.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "diviva/problem/options.h"
#include "option_support.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/programs.h"

namespace qelpretest {
namespace {

namespace opt = diviva::opt;

struct Combination {
  const char* name;
  const char* options;  // the OPTIONS line of fort.2
  const char* text;     // the first line of the refusal
  const char* item;     // the item whose columns the refusal names
};

void PrintTo(const Combination& c, std::ostream* os) { *os << c.name; }

class RefusedCombinations : public ReaderTest, public ::testing::WithParamInterface<Combination> {};

constexpr const char* kEulex = "ERROR - EXPLICIT INTEGRATOR EULEX (OPTION EXTRAP. = -1) CANNOT ADVANCE";
constexpr const char* kFlows = "ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR";
constexpr const char* kSensZones =
    "ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE\n"
    "      SINGLE-ZONE MODEL (NOT THE MULTI-ZONE, WALL OR ENGINE MODELS)";
constexpr const char* kSensDetonation =
    "ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) IS NOT AVAILABLE\n"
    "      FOR THE DETONATION MODEL (OPTION TPROFILE = 2)";
constexpr const char* kCentreDetonation =
    "ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH THE\n"
    "      DETONATION MODEL (OPTION TPROFILE = 2)";
constexpr const char* kProfileZones =
    "ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)\n"
    "      FOLLOW NO TEMPERATURE PROFILE AND HAVE NO DETONATION MODEL (OPTION TPROFILE)";

TEST_P(RefusedCombinations, AreRefusedByThePreprocessorAtTheirLineAndByTheEngineAlike) {
  const Combination& c = GetParam();
  write_file("fort.10", text({"OPTIONS", c.options, "END"}));
  const auto [nopt, ok] = read_options(true);
  EXPECT_FALSE(ok);
  const std::string l = listing();
  EXPECT_NE(l.find(c.text), std::string::npos) << l;
  EXPECT_NE(l.find(std::string("OPTIONS block, line 2 of ")), std::string::npos) << l;
  EXPECT_NE(l.find(std::string(c.item) + " makes the combination named above"), std::string::npos) << l;

  // The engine, on a problem file with these options, refuses them with the
  // same text.
  const std::string seed =
      read_file(qelkin::testing::source_dir() + "/tests/fuzz/corpus/qelsim_problem/seed-h2-air");
  const std::size_t header = seed.find(" OPTIONS :", 1);
  const std::size_t rest = seed.find('\n', header) + 1;
  const std::string options =
      diviva::fortio::write_string(diviva::fort3::kOptions.format, {std::span<const int>(nopt.data(), 40)});
  write_file("fort.3", options + "\n" + seed.substr(rest));
  const int status = qelkin::testing::run_program("qelsim/qelsim", "engine.txt");
  const std::string engine = read_file("engine.txt");
  EXPECT_EQ(status, 1) << engine;
  EXPECT_NE(engine.find(c.text), std::string::npos) << engine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCombinations,
    ::testing::Values(
        Combination{"IldmWithoutState", "ILDM    1/", "ERROR - THE ILDM MANIFOLD STAGE (OPTION ILDM) NEEDS THE MANIFOLD",
                    "columns 7-9"},
        Combination{"EulexWithZones", "MOLE    1/EXTR   -1/MULZ    2/", kEulex, "columns 17-19"},
        Combination{"EulexWithAWall", "EXTR   -1/WALL    1/", kEulex, "columns 7-9"},
        Combination{"EulexWithTheDetonation", "TPRO    2/EXTR   -1/", kEulex, "columns 17-19"},
        Combination{"CentreWithATemperatureProfile", "CENT    1/TPRO    1/",
                    "ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH A", "columns 7-9"},
        Combination{"FlowsOfTheDetonation", "TPRO    2/STOM    1/", kFlows, "columns 17-19"},
        Combination{"FlowsOfTheZones", "STOM    1/MULZ    2/", kFlows, "columns 7-9"},
        Combination{"SensitivitiesWithEulex", "ISEN    1/EXTR   -1/",
                    "ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE", "columns 17-19"},
        // Refused by hand outside the table before, and run by the engine
        // as if the option were absent (zones) or ended in the detonation's
        // start (sensitivities).
        Combination{"SensitivitiesWithZones", "LSEN    1/MULZ    2/", kSensZones, "columns 7-9"},
        Combination{"SensitivitiesWithAWall", "WALL    1/GSEN    1/", kSensZones, "columns 17-19"},
        Combination{"SensitivitiesWithTheEngine", "ISEN    2/ENGI    1/", kSensZones, "columns 17-19"},
        Combination{"GlobalSensitivitiesOfTheDetonation", "TPRO    2/GSEN    1/", kSensDetonation, "columns 17-19"},
        Combination{"LocalSensitivitiesOfTheDetonation", "LSEN    1/TPRO    2/", kSensDetonation, "columns 7-9"},
        Combination{"InitialSensitivitiesOfTheDetonation", "ISEN    1/TPRO    2/", kSensDetonation, "columns 17-19"},
        Combination{"CentreWithTheDetonation", "CENT    1/TPRO    2/", kCentreDetonation, "columns 17-19"},
        Combination{"TemperatureProfileWithZones", "TPRO    1/MULZ    2/", kProfileZones, "columns 7-9"},
        Combination{"DetonationWithZones", "MULZ    2/TPRO    2/", kProfileZones, "columns 17-19"},
        Combination{"DetonationWithAWall", "TPRO    2/WALL    1/", kProfileZones, "columns 17-19"},
        Combination{"TemperatureProfileWithTheEngine", "ENGI    1/TPRO    1/", kProfileZones, "columns 7-9"}),
    [](const ::testing::TestParamInfo<Combination>& i) { return std::string(i.param.name); });

// Every row of the table has its case above.
TEST(RefusedCombinationTable, EveryRowIsRefusedByACase) {
  std::set<std::string> texts;
  for (const opt::RefusedCombination& c : opt::kRefusedCombinations)
    texts.insert(std::string(c.text) + " / " + std::string(c.more));
  EXPECT_EQ(texts.size(), opt::kRefusedCombinations.size() - 0);
  // The option vectors of the cases, as genopt would make them.
  const std::vector<std::array<std::pair<opt::Number, int>, 2>> cases = {
      {{{opt::kIldm, 1}, {opt::kIldm, 1}}},       {{{opt::kExtrap, -1}, {opt::kMulzon, 2}}},
      {{{opt::kExtrap, -1}, {opt::kWall, 1}}},    {{{opt::kTProfile, 2}, {opt::kExtrap, -1}}},
      {{{opt::kCenter, 1}, {opt::kTProfile, 1}}}, {{{opt::kTProfile, 2}, {opt::kStoMech, 1}}},
      {{{opt::kStoMech, 1}, {opt::kMulzon, 2}}},  {{{opt::kISens, 1}, {opt::kExtrap, -1}}},
      {{{opt::kLSens, 1}, {opt::kMulzon, 2}}},    {{{opt::kGSens, 1}, {opt::kTProfile, 2}}},
      {{{opt::kCenter, 1}, {opt::kTProfile, 2}}}, {{{opt::kTProfile, 1}, {opt::kWall, 1}}},
  };
  std::set<std::size_t> covered;
  for (const auto& pairs : cases) {
    std::array<int, opt::kCount> nopt{};
    for (const auto& [k, v] : pairs) opt::value(nopt.data(), k) = v;
    for (std::size_t r = 0; r < opt::kRefusedCombinations.size(); ++r)
      if (opt::kRefusedCombinations[r].applies(nopt.data())) covered.insert(r);
  }
  EXPECT_EQ(covered.size(), opt::kRefusedCombinations.size());
}

}  // namespace
}  // namespace qelpretest
