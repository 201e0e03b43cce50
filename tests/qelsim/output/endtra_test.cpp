// End-of-trajectory output from the point store: the tables and printer
// plots of the local sensitivities (normalised for reactions, plain for
// initial values), the "too low concentration" rule, the windows that a run
// with global sensitivities does not store, and the trajectory file fort.21.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/output.h"
#include "qelsim/output/stages.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;

// No display while the object lives: screen plots go to the plotting
// library's PostScript file.
class WithoutDisplay {
 public:
  WithoutDisplay() {
    if (const char* d = std::getenv("DISPLAY")) old_ = d;
    unsetenv("DISPLAY");
  }
  ~WithoutDisplay() {
    if (!old_.empty()) setenv("DISPLAY", old_.c_str(), 1);
  }
  WithoutDisplay(const WithoutDisplay&) = delete;
  WithoutDisplay& operator=(const WithoutDisplay&) = delete;

 private:
  std::string old_;
};

// Two species A, B and the temperature; parameter 1 multiplies reaction 7,
// parameter 2 is the initial value of A.
class SensitivityWindows : public qt::EngineTest {
 protected:
  const std::string names[3] = {"A       ", "B       ", " T (K)  "};
  double time[2] = {0.0, 1e-3};
  double state[6] = {1.0, 2.0, 0.5, 0.25, 1000.0, 1500.0};  // Y(point, component)
  double smax[3] = {2.0, 0.5, 1500.0};
  int saved_nr_ = 0;

  void SetUp() override {
    qt::EngineTest::SetUp();
    // No mechanism: a test run before in the same process may have left
    // one in the store, and the tables would then name reaction 7.
    saved_nr_ = diviva::bnreac.nr;
    diviva::bnreac.nr = 0;
    auto& s = qelsim::bsens;
    s.words.fill(0);
    s.word(2) = 2;
    s.word(3) = 1;
    s.word(4) = 1;
    s.word(6) = 1;
    s.word(7) = 2;
    s.word(8) = 7;
    s.word(9) = 1;
    auto& o = qelsim::bout;
    o.kinte = 0;
    o.ktabl = 1;
    o.kfino = 0;
    o.klsen = 1;
    o.kgsen = 0;
    o.kmole = 0;
    o.kmass = 0;
    o.nspe = 2;
    o.ispe[0] = 1;
    o.ispe[1] = 3;
    qelsim::boptl.itemp = 0;
    // Point store: state, d/d(parameter 1), d/d(parameter 2) per point.
    const double p1[9] = {1.0, 0.5, 1000.0, 0.2, -0.1, 30.0, 1.0, 0.0, 5.0};
    const double p2[9] = {2.0, 0.25, 1500.0, 0.4, -0.2, 150.0, 0.5, 0.1, -3.0};
    qt::with_listing("points.txt", [&] {
      qelsim::horou1(1, 2, names, time[0], 6, 8, p1, 3);
      qelsim::horou1(2, 2, names, time[1], 6, 8, p2, 3);
    });
  }
  void TearDown() override {
    diviva::bnreac.nr = saved_nr_;
    qelsim::bsens.words.fill(0);
    qelsim::bout = qelsim::Bout{};
    qt::EngineTest::TearDown();
  }
  std::string tables() {
    qt::with_listing("listing.txt",
                     [&] { qelsim::horou2_tables(1, 2, 3, names, 8, 6, 0, 2, time, state, smax); });
    return read_file("listing.txt");
  }
};

TEST_F(SensitivityWindows, NormalisedForReactionsPlainForInitialValues) {
  const auto l = qt::lines_of(tables());
  auto at = [&](const std::string& s) {
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].find(s) != std::string::npos) return i;
    }
    ADD_FAILURE() << "missing: " << s;
    return l.size();
  };
  // State table under its heading.
  const auto h = at("---" " Concentrations (mol/m**3)  " "---");
  EXPECT_EQ(l[h], "                     --- Concentrations (mol/m**3)  ---");
  EXPECT_EQ(l[h + 2], "    t(s)   | A        |  T (K)   |");
  EXPECT_EQ(l[h + 5], "  1.000E-03| 2.000E+00| 1.500E+03|");
  // Reaction parameter: divided by the largest values 2 and 1500.
  const auto r = at("Normalized Local Sensitivities with Respect to Reaction   7 ---");
  EXPECT_EQ(l[r], "0     --- Normalized Local Sensitivities with Respect to Reaction   7 ---");
  EXPECT_EQ(l[r + 4], "  0.000E+00| 1.000E-01| 2.000E-02|");
  EXPECT_EQ(l[r + 5], "  1.000E-03| 2.000E-01| 1.000E-01|");
  // Initial value of A: as stored.
  const auto v = at("Local Sensitivities with Respect to Initial Value of A        ---");
  EXPECT_EQ(l[v + 4], "  0.000E+00| 1.000E+00| 5.000E+00|");
  EXPECT_EQ(l[v + 5], "  1.000E-03| 5.000E-01|-3.000E+00|");
  EXPECT_LT(r, v);
  // The read-back leaves its trace of three integers per window.
  EXPECT_NE(read_file("listing.txt").find("           9           4           6"), std::string::npos);
}

TEST_F(SensitivityWindows, ComponentThatNeverRoseIsNotNormalised) {
  smax[0] = 0.0;
  const auto out = tables();
  EXPECT_NE(out.find("      --- Species A        too low concentration, not good for Normalized Local Sensitivities "
                     " ---"),
            std::string::npos);
  EXPECT_NE(out.find("  1.000E-03| 0.000E+00| 1.000E-01|"), std::string::npos);
}

TEST_F(SensitivityWindows, PrinterPlotsOfTheSensitivities) {
  qelsim::bout.ktabl = 0;
  qelsim::bout.kfino = 1;
  const WithoutDisplay no_display;
  const auto out = tables();
  // The state plot goes to the plotting library (without a display, its
  // PostScript file); the sensitivity plots are printer plots by their nature.
  EXPECT_NE(out.find("lines written to Postscript file 'Postscript_9'"), std::string::npos);
  int pairs = 0;
  for (auto p = out.find("  A       "); p != std::string::npos; p = out.find("  A       ", p + 1)) ++pairs;
  EXPECT_EQ(pairs, 2);  // reaction parameter, initial value
  EXPECT_EQ(out.find("| A        |"), std::string::npos);  // no tables
}

TEST_F(SensitivityWindows, GlobalSensitivityRunsStoreTheStateOnly) {
  qelsim::bout.klsen = 0;
  qelsim::bout.kgsen = 1;
  const auto out = tables();
  EXPECT_NE(out.find("Sensitivities of parameter    2 are not in the point store"), std::string::npos);
  EXPECT_EQ(out.find("Initial Value of"), std::string::npos);
}

// ---- Trajectory file ----------------------------------------------------------------------

class TrajectoryFile : public qt::EngineTest {
 protected:
  void SetUp() override {
    qt::EngineTest::SetUp();
    saved_.assign(diviva::bsspv.sspv, diviva::bsspv.sspv + 60);
    // Two species with constant cp (29.1 and 20.8 J/(mol K)) and h = cp T.
    double* v = diviva::bsspv.sspv;
    std::fill(v, v + 60, 0.0);
    v[0] = 0.028;
    v[1] = 0.004;
    const double cp[2] = {29.1, 20.8};
    for (int i = 0; i < 2; ++i) {
      v[2 + 7 * i] = cp[i];        // low-range a1
      v[2 + 7 * (2 + i)] = cp[i];  // high-range a1
      v[30 + 3 * i] = 200.0;  // limits behind the 14 NS coefficients
      v[31 + 3 * i] = 1000.0;
      v[32 + 3 * i] = 6000.0;
    }
  }
  void TearDown() override {
    std::copy(saved_.begin(), saved_.end(), diviva::bsspv.sspv);
    qt::EngineTest::TearDown();
  }

 private:
  std::vector<double> saved_;
};

TEST_F(TrajectoryFile, EnthalpyPressureAndSpecificMoleNumbersPerPoint) {
  const double time[2] = {0.0, 2e-3}, t[2] = {1000.0, 1500.0}, ctot[2] = {3.0, 2.0};
  const double y[4] = {1.0, 0.5, 2.0, 1.5};  // Y(point, species)
  qelsim::write_trajectory_file(2, 2, time, t, ctot, y, 1);
  qelsim::write_trajectory_file(2, 2, time, t, ctot, y, 1);  // rewound: one trajectory only
  fio::close(21);
  const auto l = qt::lines_of(read_file("fort.21"));
  ASSERT_EQ(l.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    std::istringstream s(l[static_cast<std::size_t>(p)]);
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 5u);
    const double c1 = y[p], c2 = y[2 + p];
    const double rho = 0.028 * c1 + 0.004 * c2;
    EXPECT_DOUBLE_EQ(v[0], time[p]);
    EXPECT_NEAR(v[1], (29.1 * c1 + 20.8 * c2) * t[p] / rho, 1e-6 * std::abs(v[1]));
    EXPECT_NEAR(v[2], ctot[p] * 8.3143 * t[p], 1e-6 * v[2]);
    EXPECT_NEAR(v[3], c1 / rho, 1e-6 * v[3]);
    EXPECT_NEAR(v[4], c2 / rho, 1e-6 * v[4]);
  }
  EXPECT_EQ(l[0].size(), 5u * 15u - 1u);  // "(8(1PE14.7,1X))", no blank at the end
}

}  // namespace

namespace {

TEST_F(SensitivityWindows, InteractivePlotsUntilEnd) {
  qelkin::testing::write_file("answers.txt",
                              "TIME\nA\nXYZ\nT\n\n0\n6\n"  // time axis: A and the temperature
                              "A\nA\nB\n0\n6\n"            // A axis: A and B
                              "end\n");
  double tt[2], tk[2], ct[2], pp[2], y[6];
  qt::with_input("answers.txt", [&] {
    qt::with_listing("listing.txt", [&] { qelsim::horiou(2, 9, 3, names, 8, 2, tt, tk, ct, pp, y); });
  });
  const auto out = read_file("listing.txt");
  EXPECT_NE(out.find(" ENTER X-AXIS (\"TIME\" OR SPECIES SYMBOL)"), std::string::npos);
  EXPECT_NE(out.find(" ENTER SPECIES TO BE PLOTTED (SYMBOLS), blank to end"), std::string::npos);
  EXPECT_NE(out.find(" ENTER SPECIES TO BE PLOTTED (SYMBOLS)\n"), std::string::npos);
  EXPECT_NE(out.find(" INVALID ENTRY "), std::string::npos);  // XYZ
  // Two side-by-side pairs: (A, T) against time, (A, B) against A.
  int frames = 0;
  for (auto p = out.find(" I+---------+"); p != std::string::npos; p = out.find(" I+---------+", p + 1)) ++frames;
  EXPECT_EQ(frames, 8);
  EXPECT_NE(out.find("   t(s)    0.0E+00"), std::string::npos);
  // Against the mole fraction of A: 1/1.5 to 2/2.25.
  EXPECT_NE(out.find("8.9E-01 A         6.7E-01"), std::string::npos);
  // Mole fractions: A/(A + B) at the second point.
  EXPECT_DOUBLE_EQ(y[1], 2.0 / 2.25);
}

}  // namespace

namespace {

// The hydrogen-air example with tables and plots of the flagged species.
class EndOfRunOutput : public qt::EngineTest {};

TEST_F(EndOfRunOutput, TablesAndPlotsOfTheFlaggedSpeciesAfterTheRun) {
  const WithoutDisplay no_display;  // the narrow listing asks for an interactive window
  qelkin::testing::write_file(
      "fort.3", qt::header_with({{15, 1}, {16, 1}, {17, 1}, {40, 1}}) +
                    qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{1000.0, 0.0}}, qt::h2_air(), 0.0, 1e-3, 10.0));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto out = read_file("listing.txt");
  const auto h = out.find("                     ---      Mole fractions        ---\n");
  ASSERT_NE(h, std::string::npos);
  // Narrow tables: six entries per block, a rule of 77 characters; the
  // fixture flags all ten species, and the temperature follows them.
  EXPECT_NE(out.find("    t(s)   | H2       | H        | O        | O2       | OH       | H2O      |", h),
            std::string::npos);
  EXPECT_NE(out.find("    t(s)   | HO2      | H2O2     | N2       | AR       |  T (K)   |", h), std::string::npos);
  EXPECT_NE(out.find(std::string(1, ' ').append(77, '-'), h), std::string::npos);
  EXPECT_NE(out.find("  1.000E-03|", h), std::string::npos);
  // The plot: without a display, the plotting library's PostScript file.
  EXPECT_NE(out.find("lines written to Postscript file 'Postscript_9'", h), std::string::npos);
  EXPECT_NE(read_file("Postscript_9").find("%%Trailer"), std::string::npos);
  EXPECT_LT(out.find("CONGRATULATION"), std::string::npos);
}

}  // namespace
