// Engine block, fresh charge, exhaust-gas file and mixing, zone fractions:
// the routines called directly, and runs of the built preprocessor for the
// records, the listing and the error catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine_support.h"
#include "qelpre/engine.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "support/capture.h"
#include "support/names.h"

namespace qelpretest {
namespace {

const std::string kPlus15 = std::string(15, '+');
const std::string kPlus13 = std::string(13, '+');
const std::string kPlus7 = std::string(7, '+');

// Species O2, N2, IC8H18, NC7H16, H2O with their data and molar masses.
class EngineUnit : public ReaderTest {
 protected:
  void SetUp() override {
    write_file("fort.12", thermo_text({o2(), n2(), ic8h18(), nc7h16(), h2o()}));
    auto& r = *run_;
    r.ns = 5;
    const char* names[5] = {"O2      ", "N2      ", "IC8H18  ", "NC7H16  ", "H2O     "};
    for (int i = 0; i < 5; ++i) r.nsymb[i] = names[i];
    bool ok = false;
    qelpre::genthe(5, 12, kList, r.nsymb.data(), 0, r.ncheck.data(), r.hcpl.data(), r.hcph.data(), r.hinf.data(),
                   r.sele.data(), r.nele.data(), ok);
    ASSERT_TRUE(ok);
    qelpre::elecom(5, r.sele.data(), r.nele.data(), qelpre::NEMAX, r.ne, r.syme.data(), r.ncompe.data(),
                   r.xe.data(), r.xmol.data(), r.emol.data(), kList, ok);
    ASSERT_TRUE(ok);
  }
  void TearDown() override {
    fortio::close(32);
    fortio::close(33);
    ReaderTest::TearDown();
  }
  // Specific enthalpy (J/kg) of a mixture of mole fractions x at t.
  double enthalpy(const std::vector<double>& x, double t) {
    auto& r = *run_;
    double h = 0.0, w = 0.0;
    for (int i = 1; i <= r.ns; ++i) {
      double hi = 0.0;
      qelpre::calhi(i, t, r.thermo(), hi, kList);
      h += x[i - 1] * hi;
      w += x[i - 1] * r.xmol[i - 1];
    }
    return h / w;
  }
  std::unique_ptr<qelpre::Run> run_ = std::make_unique<qelpre::Run>();
};

// ---- Fresh charge -------------------------------------------------------------------

struct ChargeCase {
  double ron, lambda;
  double o2, n2, oct, hep;
};

TEST_F(EngineUnit, FreshChargeFromOctaneNumberAndAirRatio) {
  // Molar masses of the reference fuels as the cases are stated for.
  std::vector<double> w = {0.031999, 0.028013, 0.114232, 0.100205, 0.018015};
  const ChargeCase cases[] = {
      {90.0, 1.0, 0.208535, 0.774560, 0.015053, 0.001852},
      {90.0, 2.0, 0.210313, 0.781162, 0.007591, 0.000934},
      {0.0, 1.0, 0.208108, 0.772973, 0.0, 0.018919},
      {100.0, 1.0, -1.0, -1.0, 0.016687, 0.0},
      {100.5, 1.0, -1.0, -1.0, 0.016687, 0.0},
  };
  for (const auto& c : cases) {
    std::vector<double> x(5, 0.7);  // whatever the block gave is replaced
    qelpre::compo(1, c.lambda, c.ron, x.data(), 5, run_->nsymb.data(), w.data(), kList);
    SCOPED_TRACE(c.ron);
    if (c.o2 >= 0) {
      EXPECT_NEAR(x[0], c.o2, 1e-6);
    }
    if (c.n2 >= 0) {
      EXPECT_NEAR(x[1], c.n2, 1e-6);
    }
    EXPECT_NEAR(x[2], c.oct, 1e-6);
    EXPECT_NEAR(x[3], c.hep, 1e-6);
    EXPECT_EQ(x[4], 0.0);
    EXPECT_NEAR(x[0] + x[1] + x[2] + x[3], 1.0, 1e-12);
    // Air of 21 parts oxygen to 78 parts nitrogen.
    EXPECT_NEAR(x[1] / x[0], 78.0 / 21.0, 1e-6);
  }
}

TEST_F(EngineUnit, PureHeptaneNeedsNoIsoOctane) {
  std::vector<std::string> names = {"O2      ", "N2      ", "NC7H16  "};
  std::vector<double> w = {0.031999, 0.028013, 0.100205}, x(3);
  qelpre::compo(1, 1.0, 0.0, x.data(), 3, names.data(), w.data(), kList);
  EXPECT_NEAR(x[2], 0.018919, 1e-6);
  int kf[4];
  qelpre::gespnu(1, 3, names.data(), kf);
  EXPECT_EQ(kf[0], 1);
  EXPECT_EQ(kf[1], 2);
  EXPECT_EQ(kf[2], 0);
  EXPECT_EQ(kf[3], 3);
  // Exact, case-sensitive names; fuel codes other than 1 find nothing.
  names[2] = "nc7h16  ";
  qelpre::gespnu(1, 3, names.data(), kf);
  EXPECT_EQ(kf[3], 0);
  qelpre::gespnu(2, 3, names.data(), kf);
  EXPECT_EQ(kf[0], 0);
}

// ---- Engine block values --------------------------------------------------------

TEST_F(EngineUnit, EngineBlockValuesAndKeywords) {
  std::vector<std::string> b = {"CONDITIONS", "END", "ENGINESIMULATION",
                                engine_line("ENGINE-SPEED", "2.0E+03"),
                                engine_line("displacement", "2.0E-04"),
                                engine_line("bore", "5.1774E-02"),  // swept volume 2.0E-04 with the last stroke
                                engine_line("FOUR-STROKE", "7."),
                                engine_line("STROKE", "9.5E-02"),
                                engine_line("COMPRESSION-RATIO", "1.0E+01"),
                                engine_line("CONNECTING-ROD", "1.4E-01"),
                                engine_line("computation-start", "-9.0E+01"),
                                engine_line("COMPUTATION-END", "3.0E+01"),
                                "END"};
  std::string cfg;
  for (auto& l : b) cfg += l + "\n";
  write_file("fort.10", cfg);
  std::array<int, 40> nopt{};
  diviva::opt::value(nopt.data(), diviva::opt::kEngine) = 1;
  std::vector<double> t = {400.0}, x = {0.2, 0.8, 0, 0, 0};
  qelpre::ExhaustGas egr(5);
  egr.yegr.assign(5, 9.0);
  egr.negr = 7;
  egr.tegr = egr.pegr = egr.egrm = 1;
  auto& r = *run_;
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  qelpre::engcon(config, kList, nopt.data(), r.nsymb.data(), 5, r.xmol.data(), t.data(), x.data(), egr, r.thermo());
  const auto& e = qelpre::engdat;
  EXPECT_EQ(e.speed, 2000.0);
  EXPECT_EQ(e.disp, 2.0e-4);
  EXPECT_EQ(e.bore, 5.1774e-2);
  EXPECT_EQ(e.stroke, 9.5e-2);
  EXPECT_EQ(e.cabeg, -90.0);
  EXPECT_EQ(e.caend, 30.0);
  // Keywords of the higher modes (refused in mode 1) are 0.
  EXPECT_EQ(e.nfuel, 0);
  EXPECT_EQ(e.lambda, 0.0);
  EXPECT_EQ(e.ron, 0.0);
  // Mode 1 keeps the composition and temperature; the exhaust data are cleared.
  EXPECT_EQ(x[0], 0.2);
  EXPECT_EQ(t[0], 400.0);
  EXPECT_EQ(egr.negr, 0);
  EXPECT_EQ(egr.yegr[3], 0.0);
  EXPECT_EQ(egr.tegr + egr.pegr + egr.egrm, 0.0);
}

// ---- Exhaust file, mixing, zone fractions ------------------------------------------

// fort.32 in the layout the engine writes.  The files below hold a record
// for every species of the run (the fuels at 0): their mass fractions sum
// to 0.9, which the engine never writes (it scales them to sum 1 and leaves
// out only a species of 1.0E-15 or below), so a species left out of them
// would be a record missing.
std::string exhaust_file(const std::vector<std::pair<std::string, std::string>>& species) {
  std::string t = ">Exhaust" + std::string(15, ' ') + "      Mass fractions        \n";
  t += "T(egr)  :  1.500000E+03 [K]  \n";
  t += "p(egr)  :  3.250000E+00 [bar]\n";
  t += "m(egr)  :  4.000000E-05 [kg] \n";
  for (const auto& [n, v] : species) t += n + ":" + v + "\n";
  return t + "<" + std::string(80, ' ') + "\n";
}

TEST_F(EngineUnit, ExhaustFileReadBack) {
  write_file("fort.32", exhaust_file({{"N2      ", "  7.000000E-01"}, {"H2O     ", "  1.000000E-01"},
                                      {"O2      ", "  1.000000E-01"}, {"IC8H18  ", "  0.000000E+00"},
                                      {"NC7H16  ", "  0.000000E+00"}}));
  std::vector<double> y(5, 3.0);
  double tegr = 0, pegr = 0, egrm = 0;
  int negr = 0;
  qelpre::redegr(5, run_->nsymb.data(), tegr, pegr, egrm, y.data(), negr, kList);
  EXPECT_EQ(negr, 0);
  EXPECT_EQ(tegr, 1500.0);
  EXPECT_EQ(pegr, 3.25);
  EXPECT_EQ(egrm, 4.0e-5);
  EXPECT_NEAR(y[0], 0.1 / 0.9, 1e-15);
  EXPECT_NEAR(y[1], 0.7 / 0.9, 1e-15);
  EXPECT_EQ(y[2], 0.0);
  EXPECT_NEAR(y[4], 0.1 / 0.9, 1e-15);
  // A second call reads the file from its start again.
  qelpre::redegr(5, run_->nsymb.data(), tegr, pegr, egrm, y.data(), negr, kList);
  EXPECT_NEAR(y[1], 0.7 / 0.9, 1e-15);
}

// fort.32 is walked once into memory and read from the walk: the file on
// disk changed or gone after the walk changes neither the values read nor
// the line a message names.
TEST_F(EngineUnit, ExhaustFileIsReadFromItsWalk) {
  write_file("fort.32", exhaust_file({{"N2      ", "  7.000000E-01"}, {"H2O     ", "  1.000000E-01"},
                                      {"O2      ", "  1.000000E-01"}, {"IC8H18  ", "  0.000000E+00"},
                                      {"NC7H16  ", "  0.000000E+00"}}));
  ASSERT_EQ(fortio::open(32, "fort.32", fortio::OpenStatus::old), fortio::IoStat::ok);
  const qelpre::TextWalk walk = qelpre::walk_text(32);
  fortio::close(32);
  std::remove("fort.32");
  std::vector<double> y(5, 3.0);
  double tegr = 0, pegr = 0, egrm = 0;
  qelpre::redegr_walked(walk, 5, run_->nsymb.data(), tegr, pegr, egrm, y.data(), kList);
  EXPECT_EQ(tegr, 1500.0);
  EXPECT_EQ(pegr, 3.25);
  EXPECT_EQ(egrm, 4.0e-5);
  EXPECT_NEAR(y[1], 0.7 / 0.9, 1e-15);
  EXPECT_NEAR(y[4], 0.1 / 0.9, 1e-15);
  EXPECT_FALSE(fortio::is_open(32));
}

TEST_F(EngineUnit, ExhaustMessagesNameTheLineOfTheWalk) {
  // Line 5 holds a species the run does not have.
  const std::string walked = exhaust_file({{"CO2     ", "  1.000000E-02"}, {"N2      ", "  7.000000E-01"}});
  write_file("fort.32", walked);
  ASSERT_EQ(fortio::open(32, "fort.32", fortio::OpenStatus::old), fortio::IoStat::ok);
  const qelpre::TextWalk walk = qelpre::walk_text(32);
  fortio::close(32);
  // On disk the same record now stands two lines further down.
  write_file("fort.32", "\n\n" + walked);
  std::vector<double> y(5, 0.0);
  double tegr = 0, pegr = 0, egrm = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                qelpre::redegr_walked(walk, 5, run_->nsymb.data(), tegr, pegr, egrm, y.data(), 6);
              }),
              ::testing::ExitedWithCode(1), "ERROR - Exhaust file fort\\.32, line 5: \"CO2     :  1\\.000000E-02\"");
}

TEST_F(EngineUnit, ZoneFractionFileIsReadFromItsWalk) {
  write_file("fort.33", "   3\n 5.0000E-02\n 1.0000E-01\n 2.0000E-01\n");
  ASSERT_EQ(fortio::open(33, "fort.33", fortio::OpenStatus::old), fortio::IoStat::ok);
  const qelpre::TextWalk walk = qelpre::walk_text(33);
  fortio::close(33);
  write_file("fort.33", "   3\n 9.0000E-01\n");
  std::vector<double> frac(5, 9.0);
  qelpre::redmix_walked(walk, 5, 5, 3, frac.data(), kList);
  EXPECT_EQ(frac, (std::vector<double>{0.05, 0.1, 0.2, 0.0, 0.0}));
  // A share that is no number, named by its line of the walk, while the
  // file on disk holds a blank line there.
  write_file("fort.33", "   2\n 5.0000E-02\n 1.0000E-0x\n");
  ASSERT_EQ(fortio::open(33, "fort.33", fortio::OpenStatus::old), fortio::IoStat::ok);
  const qelpre::TextWalk spoilt = qelpre::walk_text(33);
  fortio::close(33);
  write_file("fort.33", "   2\n 5.0000E-02\n\n");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelpre::redmix_walked(spoilt, 5, 5, 2, frac.data(), 6); }),
              ::testing::ExitedWithCode(1),
              "ERROR - Zone-fraction file fort\\.33, line 3: \" 1\\.0000E-0x\"");
}

TEST_F(EngineUnit, MixingConservesMassAndEnthalpy) {
  auto& r = *run_;
  const std::vector<double> fresh = {0.2, 0.75, 0.04, 0.01, 0.0};
  const std::vector<double> yegr = {0.05, 0.75, 0.0, 0.0, 0.2};
  const double t0 = 400.0, tegr = 1500.0;
  // Exhaust gas as mole fractions.
  std::vector<double> xegr(5);
  double s = 0.0;
  for (int k = 0; k < 5; ++k) s += yegr[k] / r.xmol[k];
  for (int k = 0; k < 5; ++k) xegr[k] = yegr[k] / r.xmol[k] / s;
  for (double egr : {0.0, 0.3, 1.0}) {
    SCOPED_TRACE(egr);
    std::vector<double> x = fresh;
    double t = t0;
    qelpre::mixegr(egr, r.xmol.data(), x.data(), t, 5, r.nsymb.data(), r.thermo(), tegr, yegr.data(), kList);
    double sum = 0.0;
    for (double v : x) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-14);
    // Mass fractions of the mixture are the mass-weighted ones of the parts.
    double wfr = 0.0, wmix = 0.0;
    for (int k = 0; k < 5; ++k) {
      wfr += fresh[k] * r.xmol[k];
      wmix += x[k] * r.xmol[k];
    }
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(x[k] * r.xmol[k] / wmix, (1 - egr) * fresh[k] * r.xmol[k] / wfr + egr * yegr[k], 1e-12);
    }
    // Adiabatic mixing: the specific enthalpies add by mass.
    const double h0 = (1 - egr) * enthalpy(fresh, t0) + egr * enthalpy(xegr, tegr);
    EXPECT_NEAR(enthalpy(x, t), h0, 1e-6 * std::fabs(h0) + 1e-3);
    if (egr == 0.0) {
      EXPECT_NEAR(t, t0, 1e-3);
    }
    if (egr == 1.0) {
      EXPECT_NEAR(t, tegr, 1e-3);
    }
    if (egr == 0.3) {
      EXPECT_GT(t, t0);
      EXPECT_LT(t, tegr);
    }
  }
}

// The engine model's files are read from disk once in a run: the data sets
// after the first take the walk the first one made, even with the files
// gone from disk since.
TEST_F(EngineUnit, TheFilesOfARunAreReadOnceForAllDataSets) {
  write_file("fort.32", exhaust_file({{"N2      ", "  7.000000E-01"}, {"H2O     ", "  1.000000E-01"},
                                      {"O2      ", "  1.000000E-01"}, {"IC8H18  ", "  0.000000E+00"},
                                      {"NC7H16  ", "  0.000000E+00"}}));
  write_file("fort.33", "   2\n 5.0000E-02\n 1.0000E-01\n");
  qelpre::EngineFiles files;
  for (int data_set = 1; data_set <= 2; ++data_set) {
    SCOPED_TRACE(data_set);
    std::vector<double> y(5, 3.0), frac(5, 9.0);
    double tegr = 0, pegr = 0, egrm = 0;
    int negr = 0;
    qelpre::redegr(5, run_->nsymb.data(), tegr, pegr, egrm, y.data(), negr, kList, &files);
    EXPECT_EQ(negr, 0);
    EXPECT_EQ(tegr, 1500.0);
    EXPECT_NEAR(y[1], 0.7 / 0.9, 1e-15);
    qelpre::redmix(5, 5, 2, frac.data(), kList, &files);
    EXPECT_NEAR(frac[0], 0.05, 1e-15);
    EXPECT_NEAR(frac[1], 0.1, 1e-15);
    for (int u : {32, 33}) fortio::close(u);
    for (const char* f : {"fort.32", "fort.33"}) std::filesystem::remove(f);
  }
  EXPECT_EQ(listing(), "");
}

struct FracCase {
  const char* what;
  std::string file;
  std::vector<double> expected;
};

TEST_F(EngineUnit, ZoneFractionFile) {
  const FracCase cases[] = {
      {"with exponents", "   3\n 5.0000E-02\n 1.0000E-01\n 2.0000E-01\n", {0.05, 0.1, 0.2}},
      {"other forms", "   3\n 5.E-2\n .10000E+00\n 2.0000000E-1\n", {0.05, 0.1, 0.2}},
      {"count from column 1", "3\n 5.0000E-02\n 1.0000E-01\n 2.0000E-01\n\n", {0.05, 0.1, 0.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fortio::close(33);
    write_file("fort.33", c.file);
    std::vector<double> frac(5, 9.0);
    qelpre::redmix(5, 5, 3, frac.data(), kList);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(frac[i], c.expected[i], 1e-15);
    EXPECT_EQ(frac[3], 0.0);
    EXPECT_EQ(frac[4], 0.0);
  }
}

// ---- Whole runs -----------------------------------------------------------------

class EngineProgram : public qelkin::testing::InWorkDir {};

std::vector<std::string> data_set_tail(const std::string& fort3, std::size_t n) {
  auto l = lines_of(fort3);
  return {l.end() - static_cast<std::ptrdiff_t>(std::min(n, l.size())), l.end()};
}

TEST_F(EngineProgram, ModeOneRecordsAndListing) {
  EngineInputs in;
  in.options = "TSO      /ENGI    1/";
  in.species = "O2      ,N2      ,";
  in.conditions.push_back("O2      =      0.21 ");
  in.conditions.push_back("N2      =      0.79 ");
  in.blocks = engine_block(1);
  in.write();
  write_file("fort.9", thermo_text({o2(), n2()}));
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(data_set_tail(read_file("fort.3"), 7),
            (std::vector<std::string>{
                " XU          2.1000000000000E-01  7.9000000000000E-01",
                " TB,TE,NT    0.0000E+00  1.0000E-03  1.0000E+01                            0.0000000000000000E+00   1.0000000000000000E-03   1.0000000000000000E+01",
                " AT,RT,ST    1.0000E-10  1.0000E-03  1.0000E-11  1.0000E-09  2.0000E-03    1.0000000000000000E-10   1.0000000000000000E-03   9.9999999999999994E-12   1.0000000000000001E-09   2.0000000000000000E-03",
                " ENGINE",
                " NFUEL,SPEED,CABEG,CAEND          0  2.0000E+03 -1.8000E+02  6.0000E+01",
                " DISP,COMRAT,ROD,BORE    4.5239E-04  1.0000E+01  1.4000E-01  8.0000E-02",
                " STROKE,LAMBDA,RON       9.0000E-02  0.0000E+00  0.0000E+00  0.0000E+00"}));
  EXPECT_TRUE(contains(r.listing, "        Initial stepsize            = 0.100E-10 s \n"
                                  "\n"
                                  "        ENGINE PARAMETER\n"
                                  "\n"
                                  "        Engine-speed            = 2.000E+03 min^(-1) \n"
                                  "        Computation Start       =-1.800E+02 CA (deg) \n"
                                  "        Computation End         = 6.000E+01 CA (deg) \n"
                                  "        Displacement            = 4.524E-04 m^(3) \n"
                                  "        Compression-ratio       = 1.000E+01 (-) \n"
                                  "        Connecting-rod          = 1.400E-01  m \n"
                                  "        Bore                    = 8.000E-02  m \n"
                                  "        Stroke                  = 9.000E-02  m \n \n0"))
      << r.listing;
}

// An engine value that the field of the ENGINE records (1PE11.4, five
// significant digits) cannot carry is named in the listing with the value
// carried; the values that fit give no such line.
TEST_F(EngineProgram, ValuesTheEngineRecordsCutAreNamedInTheListing) {
  for (const bool cut : {true, false}) {
    EngineInputs in;
    in.options = "TSO      /ENGI    1/";
    in.species = "O2      ,N2      ,";
    in.conditions.push_back("O2      =      0.21 ");
    in.conditions.push_back("N2      =      0.79 ");
    in.blocks = engine_block(1);
    if (cut) {
      for (auto& l : in.blocks)
        if (l.starts_with("ENGINE-SPEED")) l = engine_line("ENGINE-SPEED", "2.012345E+03");
    }
    in.write();
    write_file("fort.9", thermo_text({o2(), n2()}));
    ProgramRun r = run_qelpre();
    ASSERT_EQ(r.status, 0) << r.listing;
    const auto tail = data_set_tail(read_file("fort.3"), 3);
    if (cut) {
      // 2012.345 to five digits: 2012.3 (the value written with its exponent:
      // the field reads a number without one scaled by the 1P of its format).
      EXPECT_EQ(tail[0], " NFUEL,SPEED,CABEG,CAEND          0  2.0123E+03 -1.8000E+02  6.0000E+01");
      EXPECT_TRUE(contains(r.listing, "0     WARNING - ENGINESIMULATION block: ENGINE-SPEED = 2012.345 is carried as "
                                      "2.0123E+03 in the problem file, the value used\n"))
          << r.listing;
      const auto first = r.listing.find("WARNING - ENGINESIMULATION");
      EXPECT_EQ(r.listing.find("WARNING - ENGINESIMULATION", first + 1), std::string::npos) << r.listing;
    } else {
      EXPECT_FALSE(contains(r.listing, "WARNING - ENGINESIMULATION")) << r.listing;
    }
  }
}

// Eight lines of one keyword used to satisfy the count of mode 1, with the
// other keywords 0; a keyword given twice is refused at its second line.
TEST_F(EngineProgram, AKeywordGivenTwiceIsRefused) {
  EngineInputs in;
  in.options = "TSO      /ENGI    1/";
  in.conditions.push_back("O2      =      0.21 ");
  in.conditions.push_back("N2      =      0.79 ");
  in.blocks = {"EngineSimulation"};
  for (int i = 0; i < 8; ++i) in.blocks.push_back(engine_line("DISPLACEMENT", "5.0E-04"));
  in.blocks.push_back("END");
  in.write();
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, "1     ERROR - ENGINESIMULATION block: DISPLACEMENT is given twice, in lines    17 "
                                   "and    18 of fort.2\n" +
                                       kBanner))
      << r.listing;
}

TEST_F(EngineProgram, ModeTwoReplacesTheComposition) {
  EngineInputs in;
  in.options = "TSO      /ENGI    2/";
  in.conditions.push_back("H2O     =        1. ");  // replaced by the fresh charge
  in.blocks = engine_block(2);
  in.write();
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  auto tail = data_set_tail(read_file("fort.3"), 7);
  EXPECT_EQ(tail[0].substr(0, 26), " XU          2.08535289187");
  EXPECT_TRUE(ends_with(tail[0], "  0.0000000000000E+00"));
  EXPECT_EQ(tail[4], " NFUEL,SPEED,CABEG,CAEND          1  2.0000E+03 -1.8000E+02  6.0000E+01");
  EXPECT_EQ(tail[6], " STROKE,LAMBDA,RON       9.0000E-02  1.0000E+00  9.0000E+01  0.0000E+00");
  EXPECT_TRUE(contains(r.listing, "        Fuel                    =  1     1) iso-octane/n-heptane\n"
                                  "        Lambda                  = 1.000E+00 (-) \n"
                                  "        RON                     = 9.000E+01 (-) \n"));
  EXPECT_FALSE(contains(r.listing, "EGR-RETAINMENT"));
}

TEST_F(EngineProgram, ModeThreeMixesTheExhaustGas) {
  EngineInputs in;
  in.options = "TSO      /ENGI    3/";
  in.blocks = engine_block(3);
  in.write();
  write_file("fort.32", exhaust_file({{"N2      ", "  7.500000E-01"}, {"H2O     ", "  2.000000E-01"},
                                      {"O2      ", "  5.000000E-02"}}));
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string fort3 = read_file("fort.3");
  auto tail = data_set_tail(fort3, 8);
  // The mixture is hotter than the fresh charge and holds water.
  ASSERT_EQ(tail[0].substr(0, 12), " T(K)    :  ");
  const double t = std::stod(tail[0].substr(12, 9));
  EXPECT_GT(t, 500.0);
  EXPECT_LT(t, 1500.0);
  EXPECT_FALSE(ends_with(tail[1], "  0.0000000000000E+00"));
  EXPECT_TRUE(contains(r.listing, "        EGR-RETAINMENT          = 2.000E-01 (-) \n"));
}

struct EngineFailure {
  const char* what;
  std::vector<std::string> block;
  int mode;
  std::string exhaust;  // fort.32 ("" none)
  std::string input;    // standard input
  std::string message;
};

void PrintTo(const EngineFailure& f, std::ostream* os) { *os << f.what; }

std::vector<std::string> without(std::vector<std::string> b, const std::string& key) {
  std::erase_if(b, [&](const std::string& l) { return l.rfind(key, 0) == 0; });
  return b;
}
std::vector<std::string> with_line(std::vector<std::string> b, const std::string& line) {
  b.insert(b.end() - 1, line);
  return b;
}

// The engine block of the mode with one keyword line of another value, and
// the refusal that names the block, that line and the value.
EngineFailure refused_value(int mode, const char* key, const std::string& value, const std::string& rule,
                            const char* what = nullptr) {
  const std::string line = engine_line(key, value);
  const std::vector<std::string> block = with_line(without(engine_block(mode), key), line);
  // The line stands before the END of the block, which follows the 15 lines
  // of the OPTIONS, SPECIES and CONDITIONS blocks in fort.2 (the conditions
  // of MessageBannerAndExitStatus, with O2 and N2).
  const std::size_t at = 15 + block.size() - 1;
  return {what != nullptr ? what : key, block, mode, "", "",
          "      ERROR - ENGINESIMULATION block, line " + std::to_string(at) + " of fort.2: \"" + line + "\": " + rule +
              "\n"};
}

std::vector<EngineFailure> engine_failures() {
  const std::string q = std::string(10, '+') + "   WARNING - NO EGR INPUT FILE FOUND !!!   " + kPlus15 + "\n" +
                        std::string(10, '+') + "    using initial composition of QELKIN    " + kPlus15 + "\n" +
                        std::string(10, '+') + "   STANDARD INPUT FILE as EGR gasmixture   " + kPlus15 + "\n" +
                        std::string(10, '+') + std::string(43, ' ') + kPlus15 + "\n" +
                        "         --> PRESS \"y\" AND RETURN TO CONTINUE\n";
  return {
      {"unknown keyword", with_line(engine_block(1), "BORE mm          " + std::string(" 8.0E-02")), 1, "", "",
       kPlus15 + "              ERROR in -ENGCON-               " + kPlus15 + "\n" + kPlus15 +
           "    UNKNOWN INPUT DATA  BORE mm              " + kPlus15 + "\n" +
           "      ENGINESIMULATION block, line 26 of fort.2: \"BORE mm           8.0E-02\"\n      (a key of the "
           "block stands in columns 1-17, as docs/configuration.md lists them)\n"},
      {"missing keyword", without(engine_block(1), "STROKE"), 1, "", "",
       kPlus15 + "      INPUT DATA FOR ENGINE COMPUTATION       " + kPlus15 + "\n" + kPlus15 +
           "         NOT COMPLETE ---  MISSING   1        " + kPlus15 + "\n" + kPlus15 +
           "    " + "     MISSING  -->" + "   " + "STROKE           " + "     " + kPlus15 + "\n" +
           // Where the keys go (the line of the block and the columns).
           "      ENGINESIMULATION block, line 16 of fort.2 (engine mode 1 of option Engine): write a line for each key "
           "named above, the key in columns 1-17 and its value in columns 19-32, before the END line of the block\n"},
      {"no air ratio", without(engine_block(2), "LAMBDA"), 2, "", "",
       kPlus15 + "      INPUT DATA FOR ENGINE COMPUTATION       " + kPlus15 + "\n" + kPlus15 +
           "         NOT COMPLETE ---  MISSING   1        " + kPlus15 + "\n" + kPlus15 + "    " +
           "     MISSING  -->" + "   " + "LAMBDA           " + "     " + kPlus15 + "\n" +
           "      ENGINESIMULATION block, line 16 of fort.2 (engine mode 2 of option Engine): write a line for each key "
           "named above, the key in columns 1-17 and its value in columns 19-32, before the END line of the block\n"},
      {"negative air ratio", with_line(without(engine_block(2), "LAMBDA"), engine_line("LAMBDA", "-1.0E+00")), 2, "",
       "",
       kPlus7 + "       ERROR in SUBROUTINE -COMPO- !!!      " + kPlus7 + "\n" + kPlus7 +
           "   CALC. OF FRESH MIX. COMPOSITION FAILED   " + kPlus7 + "\n" +
           "      ERROR - ENGINESIMULATION block, line 28 of fort.2: \"LAMBDA                  -1.0E+00\": LAMBDA, the "
           "air ratio, is -1.000E+00: write 0 or more (1 for a stoichiometric charge)\n"},
      {"no fuel", without(engine_block(2), "FUEL"), 2, "", "",
       kPlus7 + "       ERROR in SUBROUTINE -COMPO- !!!      " + kPlus7 + "\n" + kPlus7 +
           "    IC8H18-NC7H16 NOT SPECIFIED IN FORT.2   " + kPlus7 + "\n" +
           "      ERROR - ENGINESIMULATION block of line 16 of fort.2: FUEL is not given; write FUEL with the value 1 "
           "(iso-octane/n-heptane)\n"},
      {"octane number above 100", with_line(without(engine_block(2), "RON"), engine_line("RON", "1.005E+02")), 2, "",
       "",
       kPlus15 + "              ERROR in -ENGCON-               " + kPlus15 + "\n" + kPlus15 +
           "    FALSE RON-INPUT  -->   0 <= RON <= 100    " + kPlus15 + "\n"},
      // A cylinder that cannot be: the line as written and the value.
      refused_value(1, "BORE", "-8.0E-02", "the bore must be positive (read -8.000E-02 m in columns 19-32)"),
      refused_value(1, "COMPRESSION-RATIO", "1.0E+00", "the compression ratio must be above 1 (read 1.000E+00 in columns 19-32)"),
      refused_value(1, "ENGINE-SPEED", "0.0E+00", "the engine speed must be positive (read 0.000E+00 1/min in columns 19-32)"),
      // A cylinder over-determined by bore, stroke and displacement must
      // agree with itself: 5.0E-04 is not the swept volume of bore 8.0E-02
      // and stroke 9.0E-02 (4.524E-04, a compression ratio of 14.57 where 16
      // is listed), neither within the rounding of the three numbers nor
      // within the 3 per cent of a nominal displacement.
      refused_value(1, "DISPLACEMENT", "5.0E-04",
                    "the displacement differs from the swept volume pi/4 BORE**2 STROKE = 4.5239E-04 m^3 by more "
                    "than 3.0 % (read 5.000E-04 m^3 in columns 19-32)",
                    "displacement of another cylinder"),
      // 4.7E-04 may mean 4.65E-04 to 4.75E-04, the swept volume of bore and
      // stroke as written 4.44E-04 to 4.61E-04; 4.7E-04 is 3.9 per cent off.
      refused_value(1, "DISPLACEMENT", "4.7E-04",
                    "the displacement differs from the swept volume pi/4 BORE**2 STROKE = 4.5239E-04 m^3 by more "
                    "than 3.0 % (read 4.700E-04 m^3 in columns 19-32)",
                    "displacement just beyond the rounding"),
      // The rod must reach past the crank, half the stroke (the engine
      // stopped in its volume function with no reason given).
      refused_value(1, "CONNECTING-ROD", "4.0E-02",
                    "the connecting rod must be longer than half the stroke, 4.5000E-02 m (read 4.000E-02 m in columns 19-32)",
                    "rod shorter than the crank"),
      refused_value(1, "CONNECTING-ROD", "4.5E-02",
                    "the connecting rod must be longer than half the stroke, 4.5000E-02 m (read 4.500E-02 m in columns 19-32)",
                    "rod as long as the crank"),
      // The run goes from the start to the end angle (the engine stopped on
      // a negative end time after the whole preprocessing).
      refused_value(1, "COMPUTATION-END", "-2.0E+02",
                    "the computation must end after its start, COMPUTATION-START -1.8000E+02 degrees (read -2.000E+02 "
                    "degrees in columns 19-32)",
                    "end angle before the start"),
      refused_value(1, "COMPUTATION-END", "-1.8E+02",
                    "the computation must end after its start, COMPUTATION-START -1.8000E+02 degrees (read -1.800E+02 "
                    "degrees in columns 19-32)",
                    "end angle at the start"),
      // One fuel: a fraction was cut to 1, another number failed in the
      // fresh charge.
      refused_value(2, "FUEL", "1.5E+00",
                    "the fuel must be 1 (iso-octane/n-heptane), the fuel of the engine model (read 1.500E+00 in columns 19-32)",
                    "fuel a fraction"),
      refused_value(2, "FUEL", "2.0E+00",
                    "the fuel must be 1 (iso-octane/n-heptane), the fuel of the engine model (read 2.000E+00 in columns 19-32)",
                    "fuel 2"),
      refused_value(3, "EGR-RETAINMENT", "1.5E+00",
                    "the retained exhaust gas must be a share from 0 to 1 (read 1.500E+00 in columns 19-32)"),
      // Mode 3 names what its block lacks before it makes the fresh charge
      // or asks for a missing exhaust file (it failed on the species of
      // the charge, and with no fort.32 asked first).
      {"mode 3 with the block of mode 1", engine_block(1), 3, "", "",
       kPlus15 + "      INPUT DATA FOR ENGINE COMPUTATION       " + kPlus15 + "\n" + kPlus15 +
           "         NOT COMPLETE ---  MISSING   4        " + kPlus15 + "\n" + kPlus15 + "    " +
           "     MISSING  -->" + "   " + "LAMBDA           " + "     " + kPlus15 + "\n" + kPlus15 + "    " +
           "     MISSING  -->" + "   " + "FUEL             " + "     " + kPlus15 + "\n" + kPlus15 + "    " +
           "     MISSING  -->" + "   " + "RON              " + "     " + kPlus15 + "\n" + kPlus15 + "    " +
           "     MISSING  -->" + "   " + "EGR-RETAINMENT   " + "     " + kPlus15 + "\n" +
           "      ENGINESIMULATION block, line 16 of fort.2 (engine mode 3 of option Engine): write a line for each key "
           "named above, the key in columns 1-17 and its value in columns 19-32, before the END line of the block\n"},
      {"mode 3 without fuel", without(engine_block(3), "FUEL"), 3, exhaust_file({{"N2      ", "  1.000000E+00"}}), "",
       kPlus15 + "      INPUT DATA FOR ENGINE COMPUTATION       " + kPlus15 + "\n" + kPlus15 +
           "         NOT COMPLETE ---  MISSING   1        " + kPlus15 + "\n" + kPlus15 + "    " +
           "     MISSING  -->" + "   " + "FUEL             " + "     " + kPlus15 + "\n" +
           "      ENGINESIMULATION block, line 16 of fort.2 (engine mode 3 of option Engine): write a line for each key "
           "named above, the key in columns 1-17 and its value in columns 19-32, before the END line of the block\n"},
      {"exhaust file missing, no answer", engine_block(3), 3, "", "",
       q + std::string(10, '+') + "       WRONG INPUT - PROGRAM STOPPED       " + std::string(10, '+') + "\n"},
      {"exhaust file missing, answer no", engine_block(3), 3, "", "no\n",
       q + std::string(10, '+') + "          PROGRAM STOPPED BY USER          " + std::string(10, '+') + "\n"},
      {"exhaust file missing, answer x", engine_block(3), 3, "", "\nx\n",
       q + std::string(10, '+') + "       WRONG INPUT - PROGRAM STOPPED       " + std::string(10, '+') + "\n"},
      // An exhaust file without its temperature: the gas was mixed in at
      // 0 K, and the zones began at 378.6 K and 315.0 K for 478.3 K and
      // 703.7 K.  The end record is line 5.
      {"exhaust file without its temperature", engine_block(3), 3,
       [] {
         std::string t = exhaust_file({{"N2      ", "  1.000000E+00"}});
         t.erase(t.find("T(egr)"), t.find("p(egr)") - t.find("T(egr)"));
         return t;
       }(),
       "",
       kPlus13 + "    ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!      " + kPlus13 +
           "\n      ERROR - Exhaust file fort.32, line 5: \"<\"\n"
           "      the file holds no record T(egr), the temperature of the exhaust gas, which the mixing with the fresh "
           "charge takes: write it before this line, T(egr) in columns 1-8 and the temperature in K in columns 10-23 "
           "(1PE14.6)\n"},
      // A species record deleted by hand: N2, 76 per cent of the gas, was
      // taken as 0 and the rest scaled up to 1.  The engine leaves out only
      // a species of 1.0E-15 or below, and what it writes sums to 1 (as the
      // file with N2 alone above, which leaves out O2).  The end record is
      // line 6.
      {"exhaust file without a species record", engine_block(3), 3, exhaust_file({{"O2      ", "  2.400000E-01"}}), "",
       kPlus13 + "    ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!      " + kPlus13 +
           "\n      ERROR - Exhaust file fort.32, line 6: \"<\"\n"
           "      the file holds no record of N2, IC8H18, NC7H16 and H2O (species of the run), and its mass fractions sum "
           "to 2.400000E-01, "
           "not 1: the engine leaves out only a species of mass fraction 1.0E-15 or below, so a record is missing, "
           "and its species would be taken as 0: write each species before this line, the name in columns 1-8 and "
           "its mass fraction in columns 10-23 (1PE14.6)\n"},
      {"unknown exhaust species", engine_block(3), 3, exhaust_file({{"CO2     ", "  1.000000E-01"}}), "",
       kPlus13 + "    ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!      " + kPlus13 + "\n" + kPlus13 +
           "    UNKNOWN EXHAUST SYMBOL - CO2      - DETEKTED    " + kPlus13 + "\n"
           "      ERROR - Exhaust file fort.32, line 5: \"CO2     :  1.000000E-01\"\n"
           "      columns 1-8 hold no label of the file (>Exhaust, T(egr), p(egr), m(egr), \"<\") and no species of "
           "the run (compared exactly, case kept): write the species as SPECIES names it\n"},
  };
}

class EngineProgramFailure : public EngineProgram, public ::testing::WithParamInterface<EngineFailure> {};

TEST_P(EngineProgramFailure, MessageBannerAndExitStatus) {
  const EngineFailure& f = GetParam();
  EngineInputs in;
  in.options = "TSO      /ENGI    " + std::to_string(f.mode) + "/";
  in.conditions.push_back("O2      =      0.21 ");
  in.conditions.push_back("N2      =      0.79 ");
  in.blocks = f.block;
  in.write();
  if (!f.exhaust.empty()) write_file("fort.32", f.exhaust);
  ProgramRun r = run_qelpre_with_input(f.input);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, f.message + kBanner)) << r.listing;
  // The failing data set wrote nothing.
  EXPECT_TRUE(ends_with(read_file("fort.3"), " SPEC. Flags     0  0  0  0  0\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineProgramFailure, ::testing::ValuesIn(engine_failures()),
                         qelkin::testing::CaseName());

// The engine reader takes its keys from the block table alone: every key
// that is given once is named missing by its word when a block of engine
// mode 3 leaves it out, and every key of a higher mode than the run's is
// refused as not read in the run's mode.  A key added to the table is
// required and refused by its mode without another list in the reader.
TEST_F(EngineProgram, EveryKeyOfTheBlockTableIsRequiredAndRefusedByItsMode) {
  const std::vector<std::string> full = engine_block(3);
  for (const qelpre::keywords::Key& k : qelpre::keywords::block_named("ENGINESIMULATION").keys) {
    const std::string padded(k.word);
    std::string word = padded;
    word.erase(word.find_last_not_of(' ') + 1);
    const auto line =
        std::find_if(full.begin(), full.end(), [&](const std::string& l) { return l.rfind(padded, 0) == 0; });
    ASSERT_NE(line, full.end()) << word << ": the test's block of mode 3 has no line of this key";
    EngineInputs in;
    in.conditions.push_back("O2      =      0.21 ");
    in.conditions.push_back("N2      =      0.79 ");
    if (k.often == qelpre::keywords::KeyOften::once) {
      in.options = "TSO      /ENGI    3/";
      in.blocks = without(full, padded);
      in.write();
      const ProgramRun r = run_qelpre();
      EXPECT_EQ(r.status, 1) << word;
      EXPECT_TRUE(contains(r.listing, "NOT COMPLETE ---  MISSING   1")) << word << "\n" << r.listing;
      EXPECT_TRUE(contains(r.listing, "     MISSING  -->   " + padded + "     ")) << word << "\n" << r.listing;
    }
    for (int mode = 1; mode < k.engine_mode; ++mode) {
      in.options = "TSO      /ENGI    " + std::to_string(mode) + "/";
      in.blocks = with_line(engine_block(mode), *line);
      in.write();
      const ProgramRun r = run_qelpre();
      EXPECT_EQ(r.status, 1) << word;
      EXPECT_TRUE(contains(r.listing, word + " is not read in engine mode " + std::to_string(mode)))
          << word << "\n" << r.listing;
    }
  }
}

// A displacement that agrees with bore and stroke within the rounding of
// the numbers as written, and a rod just longer than the crank, pass.
TEST_F(EngineProgram, ACylinderThatAgreesWithItselfPasses) {
  const std::pair<const char*, std::string> lines[] = {{"DISPLACEMENT", "4.5E-04"},
                                                       {"DISPLACEMENT", "4.52389E-04"},
                                                       {"CONNECTING-ROD", "4.6E-02"}};
  for (const auto& [key, value] : lines) {
    SCOPED_TRACE(std::string(key) + " " + value);
    qelkin::testing::WorkDir wd;
    EngineInputs in;
    in.options = "TSO      /ENGI    1/";
    in.conditions.push_back("O2      =      0.21 ");
    in.conditions.push_back("N2      =      0.79 ");
    in.blocks = with_line(without(engine_block(1), key), engine_line(key, value));
    in.write();
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 0) << r.listing;
  }
}

TEST_F(EngineProgram, MissingExhaustFileAndYesKeepsTheFreshCharge) {
  EngineInputs in;
  in.options = "TSO      /ENGI    3/";
  in.blocks = engine_block(3);
  in.write();
  ProgramRun r = run_qelpre_with_input("\n  yes\n");
  ASSERT_EQ(r.status, 0) << r.listing;
  auto tail = data_set_tail(read_file("fort.3"), 8);
  EXPECT_EQ(tail[0], " T(K)    :  4.000E+02   AT TIME = 0.000E+00    4.0000000000000000E+02   0.0000000000000000E+00");
  EXPECT_EQ(tail[1].substr(0, 26), " XU          2.08535289187");
  EXPECT_TRUE(contains(r.listing, "--> PRESS \"y\" AND RETURN TO CONTINUE\n"));
}

}  // namespace
}  // namespace qelpretest
