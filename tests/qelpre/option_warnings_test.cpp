// Options that the chosen model accepts and would pass over without a word
// are named in the listing: an ignition delay asked of a zone model, and an
// engine wall correlation without the engine.

#include <gtest/gtest.h>

#include <string>

#include "option_support.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

struct WarningCase {
  const char* name;
  const char* options;
  bool ignition_warning;
  bool wall_warning;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class OptionWarnings : public ReaderTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(OptionWarnings, AreWrittenExactlyWhereTheOptionHasNoEffect) {
  write_file("fort.10", text({"OPTIONS", GetParam().options, "END"}));
  const bool ok = read_options(false).ok;
  EXPECT_TRUE(ok);  // warnings, not refusals
  const std::string l = listing();
  const std::string ignition =
      "0     WARNING - Option TIgnit. gives no ignition delay in the zone models (options Mulzon, Wall, Engine)\n";
  EXPECT_EQ(l.find(ignition) != std::string::npos, GetParam().ignition_warning) << l;
  const bool wall = l.find("is an engine wall correlation: without option Engine no heat crosses the wall") !=
                    std::string::npos;
  EXPECT_EQ(wall, GetParam().wall_warning) << l;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionWarnings,
    ::testing::Values(WarningCase{"ignition_single_zone", "TIGN   99/MOLE     /", false, false},
                      WarningCase{"ignition_multizone", "TIGN   99/MULZ    2/", true, false},
                      WarningCase{"ignition_wall", "TIGN   99/WALL    1/", true, false},
                      WarningCase{"ignition_engine", "TIGN   99/ENGI    1/", true, false},
                      WarningCase{"multizone_wall_1", "MULZ    2/WALL    1/", false, false},
                      WarningCase{"wall_2_alone", "WALL    2/", false, true},
                      WarningCase{"wall_5_multizone", "WALL    5/MULZ    2/", false, true},
                      WarningCase{"wall_3_engine", "WALL    3/ENGI    1/", false, false}),
    [](const ::testing::TestParamInfo<WarningCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qelpretest
