// The grid origin of an ILDM table is the final state of the data set,
// moved onto the enthalpy, pressure and elements of the mixing point.  A
// data set that lacks an element of the mixing point (or holds one it
// lacks) cannot be moved so: qelpre refuses it at its CONDITIONS block;
// on a problem file qelpre did not make (the data set's mixture edited)
// the run ends at the origin, and the listing says which element and what
// to write.  Different amounts of the same elements are reached, and
// nothing is said.  Whole runs of the built programs on
// examples/h2-air-ildm (fort.2.1d).

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "support/folders.h"
#include "support/names.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

struct OriginCase {
  const char* what;
  const char* block;     // the block whose line is changed
  const char* line;      // the line of that block that begins so ...
  const char* written;   // ... written as this ("" leaves it out)
  const char* expected;  // the cause in the listing ("" none, and the run succeeds)
  const char* refused;   // qelpre's refusal of the changed configuration
  // The value in the problem file of the unchanged example that is written
  // 0 for the engine's own check ("" none) ...
  const char* zeroed = "";
  // ... the first after this text: the data set's initial mole fractions
  // (record XU), or the mixing point's state (its species in mol/kg).
  const char* zeroed_after = "\n XU ";
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.what; }

std::string changed(const OriginCase& c) {
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air-ildm" / "fort.2.1d";
  std::istringstream in(read_file(ex.string()));
  std::ostringstream out;
  bool inside = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(c.block, 0) == 0) inside = true;
    if (inside && l.rfind("END", 0) == 0) inside = false;
    if (inside && l.rfind(c.line, 0) == 0) {
      if (*c.written != '\0') out << c.written << "\n";
      continue;
    }
    out << l << "\n";
  }
  return out.str();
}

class IldmOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(IldmOrigin, AMissingElementIsNamed) {
  const OriginCase& c = GetParam();
  qelkin::testing::WorkDir wd;
  const fs::path h2_air = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
  qelkin::testing::ProgramsRun r = qelkin::testing::run_programs(h2_air, changed(c));
  if (*c.expected == '\0') {
    ASSERT_EQ(r.pre, 0) << r.listing;
    EXPECT_EQ(r.sim, 0) << r.listing;
    EXPECT_FALSE(r.listing.find("The final state of the data set") != std::string::npos) << r.listing;
    return;
  }
  EXPECT_EQ(r.pre, 1);
  EXPECT_NE(r.listing.find(c.refused), std::string::npos) << r.listing;
  if (*c.zeroed == '\0') return;
  // The engine on the example's problem file with the species taken out of
  // the data set's mixture (record XU) or of the mixing point.
  for (const char* f : {"fort.4", "fort.9"}) fs::remove(f);
  r = qelkin::testing::run_programs(h2_air, changed(OriginCase{"example", "CONDITIONS", "N2 ", "N2      =      3.76", "", ""}));
  ASSERT_EQ(r.pre, 0) << r.listing;
  std::string problem = read_file("fort.3");
  const std::size_t record = problem.find(c.zeroed_after);
  ASSERT_NE(record, std::string::npos) << c.zeroed_after;
  const std::size_t at = problem.find(c.zeroed, record);
  ASSERT_NE(at, std::string::npos) << c.zeroed;
  // 0 in the value's own width: every digit 0, the exponent +00.
  std::string zero = c.zeroed;
  for (char& ch : zero)
    if (ch >= '1' && ch <= '9') ch = '0';
  zero.replace(zero.find('E'), 2, "E+");
  problem.replace(at, zero.size(), zero);
  qelkin::testing::write_file("fort.3", problem);
  r.sim = qelkin::testing::run_program("qelsim/qelsim", "sim.txt");
  r.listing = read_file("sim.txt");
  EXPECT_EQ(r.sim, 1);
  EXPECT_NE(r.listing.find(std::string(" CALIPM failed to compute values for origin \n") + c.expected +
                           " The table keeps the elements of the mixing point and cannot begin where one is missing "
                           "or added:\n give the mixture of the CONDITIONS block of fort.2 the elements of the MIXP "
                           "block (or of the FUEL streams)\n +++++ Error in CALIPM ++++\n"),
            std::string::npos)
      << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IldmOrigin,
    ::testing::Values(
        // By hand: 2 H2 + O2 + 3.76 N2 weigh 0.141369 kg and hold 7.52 mol
        // of N (53.20 mol/kg) and 4 mol of H (28.30 mol/kg).
        OriginCase{"data set without N2", "CONDITIONS", "N2 ", "",
                   " The final state of the data set, where the table begins, holds no N, which the mixing point "
                   "holds ( 5.320E+01 mol/kg)\n",
                   "1     ERROR - CONDITIONS block, line 46 of fort.2: its mixture holds no N, an element of the "
                   "mixing point\n      (the MIXP block ending in line 43 of fort.2)",
                   " 5.5621301775148E-01"},
        OriginCase{"data set without H2", "CONDITIONS", "H2 ", "",
                   " The final state of the data set, where the table begins, holds no H, which the mixing point "
                   "holds ( 2.830E+01 mol/kg)\n",
                   "1     ERROR - CONDITIONS block, line 46 of fort.2: its mixture holds no H, an element of the "
                   "mixing point\n",
                   " 2.9585798816568E-01"},
        OriginCase{"mixing point without H2", "MIXP", "H2 ", "",
                   " The final state of the data set, where the table begins, holds H ( 2.830E+01 mol/kg), which the "
                   "mixing point lacks\n",
                   "1     ERROR - CONDITIONS block, line 45 of fort.2: its mixture holds H, an element that the mixing "
                   "point lacks\n      (the MIXP block ending in line 42 of fort.2), whose table option ILDM analyses "
                   "the data set against:\n      give the MIXP block a species of H, or leave it out of the data set\n",
                   // H2 of the mixing point: 2 mol in 0.141369 kg
                   " 1.414819544E+01", "Mixing points"},
        OriginCase{"data set with less N2", "CONDITIONS", "N2 ", "N2      =      3.00", "", ""}),
    qelkin::testing::CaseName());

}  // namespace
