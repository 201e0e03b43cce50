// An item that a block takes once, written twice with two values: the run
// is refused with both lines of fort.2, since one of the two values would be
// left unused.  The control keys, the initial enthalpy and the element
// fractions of CONDITIONS, the ranges of Tabu, the state items of FUEL, MIXP
// and CHAR (and a species given twice there, also when the first value is 0).
// Profile points of CONDITIONS stay repeatable.  Runs of the built
// preprocessor on the examples, each with one line added.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

struct Repeat {
  const char* what;
  const char* example;  // fort.2 of examples/, with the fort.4 and fort.9 of examples/h2-air
  const char* block;    // the heading of the block ...
  const char* line;     // ... and a line of it, after which ...
  const char* added;    // ... these lines are added
  const char* message;  // the first line of the refusal ("": accepted)
};

std::vector<Repeat> repeats() {
  return {
      {"TEND twice", "h2-air-wall/fort.2", "CONDITIONS", "TEND    =    2.0E-3", "TEND    =    2.1E-3",
       "1     ERROR - CONDITIONS block: TEND is given twice, in lines    17 and    18 of fort.2"},
      {"NT twice", "h2-air/fort.2", "CONDITIONS", "NT      =      100.", "NT      =      200.",
       "1     ERROR - CONDITIONS block: NT is given twice, in lines    20 and    21 of fort.2"},
      {"TSTA twice with one value", "h2-air/fort.2", "CONDITIONS", "TSTA    =        0.", "TSTA    =        0.",
       "1     ERROR - CONDITIONS block: TSTA is given twice, in lines    18 and    19 of fort.2"},
      {"RTOL twice", "h2-air/fort.2", "CONDITIONS", "NT      =      100.", "RTOL    =    1.0E-4\nRTOL    =    1.0E-5",
       "1     ERROR - CONDITIONS block: RTOL is given twice, in lines    21 and    22 of fort.2"},
      {"a second pressure point makes a profile", "h2-air/fort.2", "CONDITIONS", "P       =   1.01325",
       "P       =     2.026                  1.0E-3", ""},
      {"Tabu P twice", "h2-air-tgilm/fort.2", "Tabulation", "P       =       1.0                    20.0",
       "P       =       1.1                    20.0",
       "1     ERROR - Tabu block: P is given twice, in lines    31 and    32 of fort.2"},
      {"Tabu H(T0 twice", "h2-air-tgilm/fort.2", "Tabulation", "H(T0)   =   -2.0E+6                  3.0E+6",
       "H(T0)   =   -2.1E+6                  3.0E+6",
       "1     ERROR - Tabu block: H(T0 is given twice, in lines    30 and    31 of fort.2"},
      {"FUEL T twice", "h2-air-ildm/fort.2.1d", "FUEL", "T       =     1000.", "T       =     1100.",
       "1     ERROR - FUEL block: T is given twice, in lines    32 and    33 of fort.2"},
      {"MIXP PHI twice", "h2-air-tgilm/fort.2", "MIXP", "PHI     =      0.25", "PHI     =      0.35",
       "1     ERROR - MIXP block: PHI is given twice, in lines    43 and    44 of fort.2"},
      {"MIXP P twice", "h2-air-ildm/fort.2.1d", "MIXP", "P       =   1.01325", "P       =   1.01326",
       "1     ERROR - MIXP block: P is given twice, in lines    38 and    39 of fort.2"},
      // Every keyed block gives the same sentence with both lines: the wall
      // block and the items of one zone (each key, and a species).
      {"HEATTRANS S/V twice", "h2-air-wall/fort.2", "HEATTRANS", "S/V", "S/V     =    3.0E+2",
       "1     ERROR - HEATTRANS block: S/V is given twice, in lines    27 and    28 of fort.2"},
      {"HEATTRANS TSURR twice", "h2-air-wall/fort.2", "HEATTRANS", "TSURR", "TSURR   =      310.",
       "1     ERROR - HEATTRANS block: TSURR is given twice, in lines    28 and    29 of fort.2"},
      {"HEATTRANS CHT1 twice", "h2-air-wall/fort.2", "HEATTRANS", "CHT1", "CHT1    =    2.0E+5",
       "1     ERROR - HEATTRANS block: CHT1 is given twice, in lines    29 and    30 of fort.2"},
      {"HEATTRANS CHT2 twice", "h2-air-wall/fort.2", "HEATTRANS", "CHT1", "CHT2    =    1.0E+1\nCHT2    =    2.0E+1",
       "1     ERROR - HEATTRANS block: CHT2 is given twice, in lines    30 and    31 of fort.2"},
      {"zone V% twice", "h2-air-multizone/fort.2", "MULTIZONE", "V%", "V%      =      0.4",
       "1     ERROR - MULTIZONE block, reactor  2: V% is given twice, in lines    27 and    28 of fort.2"},
      {"zone T twice", "h2-air-multizone/fort.2", "MULTIZONE", "T ", "T       =     1200.",
       "1     ERROR - MULTIZONE block, reactor  2: T is given twice, in lines    28 and    29 of fort.2"},
      {"zone M% twice", "h2-air-multizone/fort.2", "MULTIZONE", "T ", "M%      =      0.5\nM%      =      0.5",
       "1     ERROR - MULTIZONE block, reactor  2: M% is given twice, in lines    29 and    30 of fort.2"},
      {"zone species twice", "h2-air-multizone/fort.2", "MULTIZONE", "T ", "H2      =       1.0\nH2      =       2.0",
       "1     ERROR - MULTIZONE block, reactor  2: H2 is given twice, in lines    29 and    30 of fort.2"},
      {"MIXP species twice, the first 0", "h2-air-tgilm/fort.2", "MIXP", "N2      =      3.76",
       "AR      =        0.\nAR      =       1.0", "1     ERROR - Species AR       multiply defined"},
  };
}

void PrintTo(const Repeat& c, std::ostream* os) { *os << c.what; }

class RepeatedItem : public ::testing::TestWithParam<Repeat> {};

TEST_P(RepeatedItem, IsRefusedWithBothLines) {
  const Repeat& c = GetParam();
  qelkin::testing::WorkDir wd;
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples";
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(ex / "h2-air" / f, f);
  std::vector<std::string> lines = lines_of(read_file((ex / c.example).string()));
  auto at = std::find(lines.begin(), lines.end(), std::string(c.block));
  ASSERT_NE(at, lines.end()) << c.block;
  at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.rfind(c.line, 0) == 0; });
  ASSERT_NE(at, lines.end()) << c.line;
  lines.insert(at + 1, c.added);
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  write_file("fort.2", t);
  ProgramRun r = run_qelpre();
  if (*c.message == '\0') {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, std::string(c.message) + "\n")) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedItem, ::testing::ValuesIn(repeats()), qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
