// A problem file whose engine geometry cannot turn: the connecting rod
// shorter than the crank radius (half the stroke).  qelpre refuses such a
// rod in fort.2, so the problem file is the example's, edited by hand.  The
// run ends with "ERROR in CALVOL !!!" as before; the lines before it name
// the values, the records and their lines, and what to write.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = qelkin::testing::binary_dir();
const fs::path kExample = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air-engine-firing";

bool built() { return fs::exists(kBin + "/qelpre/qelpre") && fs::exists(kBin + "/qelsim/qelsim"); }

struct ShortRod {
  const char* name;
  const char* rod;  // as written in the record DISP,COMRAT,ROD,BORE
  double metres;
};
void PrintTo(const ShortRod& c, std::ostream* os) { *os << c.name; }

class CrankThatCannotTurn : public ::testing::TestWithParam<ShortRod> {};

TEST_P(CrankThatCannotTurn, NamesTheGeometryItsRecordsAndWhatToWrite) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const ShortRod& c = GetParam();
  qelkin::testing::WorkDir wd;
  for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(kExample / f, f);
  ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  // The example's geometry: rod 0.14 m, stroke 0.09 m, from -180 degrees.
  std::istringstream in(read_file("fort.3"));
  std::string problem, text;
  long long geometry = 0, stroke = 0;
  for (long long n = 1; std::getline(in, text); ++n) {
    if (text.rfind(" DISP,COMRAT,ROD,BORE", 0) == 0) {
      geometry = n;
      const std::size_t at = text.find("1.4000E-01");
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, 10, c.rod);
    }
    if (text.rfind(" STROKE,LAMBDA,RON", 0) == 0) stroke = n;
    problem += text + "\n";
  }
  ASSERT_GT(geometry, 0);
  qelkin::testing::write_file("fort.3", problem);
  EXPECT_NE(qelkin::testing::run_program("qelsim/qelsim", "sim.txt"), 0);
  const std::string listing = read_file("sim.txt");
  const std::size_t calvol = listing.find("+++++++++++  ERROR in CALVOL !!!  +++++++++++");
  ASSERT_NE(calvol, std::string::npos) << listing;
  const std::size_t named = listing.find("ERROR - ENGINE GEOMETRY: THE STROKE  9.0000E-02 M IS MORE THAN TWICE");
  ASSERT_NE(named, std::string::npos) << listing;
  EXPECT_LT(named, calvol);
  const std::string message = listing.substr(named, calvol - named);
  char rod[64];
  std::snprintf(rod, sizeof rod, "CONNECTING-ROD LENGTH ROD  %s M", c.rod);
  EXPECT_NE(message.find(rod), std::string::npos) << message;
  // The rod lies along the cylinder where sin(angle) = 2 rod / stroke:
  // the piston has no place past -180 + asin(2 rod / stroke) degrees.
  const double limit = -180.0 + std::asin(2.0 * c.metres / 0.09) * 180.0 / 3.141592653589793;
  const std::size_t past = message.find("CANNOT TURN PAST");
  ASSERT_NE(past, std::string::npos) << message;
  const double angle = std::stod(message.substr(past + 16, 9));
  EXPECT_GE(angle, limit - 0.01) << message;
  EXPECT_LE(angle, limit + 0.5) << message;
  char records[160];
  std::snprintf(records, sizeof records,
                "(RECORDS DISP,COMRAT,ROD,BORE AND STROKE,LAMBDA,RON, LINES%8lld AND%8lld OF FILE fort.3)", geometry,
                stroke);
  EXPECT_NE(message.find(records), std::string::npos) << message;
  EXPECT_NE(message.find("WRITE A CONNECTING-ROD OF AT LEAST HALF THE STROKE,  4.5000E-02 M, IN THE "
                         "ENGINESIMULATION BLOCK OF fort.2 AND RUN qelpre AGAIN"),
            std::string::npos)
      << message;
}

INSTANTIATE_TEST_SUITE_P(Engine, CrankThatCannotTurn,
                         ::testing::Values(ShortRod{"JustShort", "4.0000E-02", 0.04},
                                           ShortRod{"FarShort", "1.0000E-02", 0.01}),
                         [](const ::testing::TestParamInfo<ShortRod>& i) { return std::string(i.param.name); });

}  // namespace
