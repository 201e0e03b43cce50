// Rate blocks of the rates file and the analysis of the chemical flows: a
// small mechanism whose contributions were worked out by hand (expected
// listing written with the same edit descriptors by a separate program,
// flow/small_listing.f90), truncated files, work-space limits, the rate
// modes, and an engine run in which the integrated rates reproduce the
// change of every species.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/stages.h"
#include "support/capture.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

using qelsim::testing::rstrip_lines;

std::string fixture(const char* name) { return read_file(qelkin::testing::test_dir() + "/output/flow/" + name); }

class FlowAnalysis : public qt::EngineTest {
 protected:
  std::vector<int> iw = std::vector<int>(1000, 0);
  std::vector<double> rw = std::vector<double>(1000, 0.0);
  std::string analyse(const std::string& fort10) {
    write_file("fort.10", fort10);
    qt::with_listing("listing.txt", [&] { qelsim::qelmec(1000, iw.data(), 2000, rw.data(), 10, 6); });
    return read_file("listing.txt");
  }
};

TEST_F(FlowAnalysis, SmallMechanismAgainstHandComputedContributions) {
  // A + B -> C and its reverse (rates 4 and 3), C + M -> 2 B + M (rate 0.5),
  // D untouched; then a block of zero integrated rates.
  EXPECT_EQ(rstrip_lines(analyse(fixture("small.fort10"))), rstrip_lines(fixture("small.listing")));
  EXPECT_EQ(diviva::bnreac.nr, 3);
  EXPECT_EQ(diviva::bnreac.nm, 1);
  EXPECT_EQ(diviva::bnreac.ng, 8);
}

TEST_F(FlowAnalysis, FileWithoutBlocksListsTheMechanismOnly) {
  std::string f = fixture("small.fort10");
  f.resize(f.find(">DATA  ") + 8);
  const auto out = analyse(f);
  EXPECT_NE(out.find("Reaction Mechanism:"), std::string::npos);
  EXPECT_EQ(out.find("of Formation and"), std::string::npos);
  EXPECT_EQ(out.find("ERROR"), std::string::npos);
}

TEST_F(FlowAnalysis, TruncatedFileEndsTheAnalysisWithAMessage) {
  const std::string f = fixture("small.fort10");
  // Inside the values of a block.
  const auto cut = f.find("  4.00000E+00");
  auto out = analyse(f.substr(0, cut));
  EXPECT_NE(out.find("ERROR - RATES FILE fort.10 ENDS INSIDE A RATE BLOCK"), std::string::npos);
  EXPECT_EQ(out.find("Relative Rates"), std::string::npos);
  // Inside the header.
  out = analyse(f.substr(0, f.find(">MATRIX") + 20));
  EXPECT_NE(out.find("ERROR - RATES FILE fort.10 ENDS INSIDE THE REACTION SLOTS"), std::string::npos);
}

TEST_F(FlowAnalysis, PairOfEqualRatesAndBoundsOfThePartialEquilibrium) {
  // Ratios 1, 0.5 and 2 are reported, 2.01 is not.
  for (auto [r2, shown] : std::vector<std::pair<const char*, const char*>>{
           {"4.00000E+00", "(r'/r=1.000)"}, {"2.00000E+00", "(r'/r=0.500)"}, {"8.00000E+00", "(r'/r=2.000)"},
           {"8.04000E+00", nullptr}}) {
    std::string f = fixture("small.fort10");
    const auto p = f.find("  4.00000E+00  3.00000E+00");
    f.replace(p, 26, std::string("  4.00000E+00  ") + r2);
    const auto out = analyse(f);
    if (shown != nullptr) {
      EXPECT_NE(out.find(std::string("Reactions    1 -   -2  are in partial equilibrium ") + shown), std::string::npos)
          << r2;
    } else {
      EXPECT_EQ(out.find("partial equilibrium"), std::string::npos) << r2;
    }
  }
}

TEST_F(FlowAnalysis, NarrowListingShowsTenSpeciesPerBlock) {
  // Twelve species, option TSO: two blocks of 10 and 2 columns.
  std::ostringstream o;
  o << "              0  0  0  0  0  0  0  0  0  0  0  1  0  0  0  0  0  0  0  0\n"
    << "              0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1\n"
    << " NS=    12 NR=    1 NG=    2 NM=    0\n";
  for (int i = 1; i <= 12; ++i) o << " S" << (i < 10 ? "0" : "") << i << "     \n";
  o << " IRUECK 0\n>MATRIX\n    1   13   13    2   13   13\n>NRVEC \n    1    1   -1\n    2    1    1\n>DATA  \n"
    << "           Rates(mol/m**3*s) at Time = 0.1000E-02\n  1.00000E+00\n";
  const auto out = analyse(o.str());
  EXPECT_NE(out.find("                        |S01 |S02 |S03 |S04 |S05 |S06 |S07 |S08 |S09 |S10 |\n"),
            std::string::npos);
  EXPECT_NE(out.find("                        |S11 |S12 |\n"), std::string::npos);
  EXPECT_NE(out.find("     Reaction    1      |****| 100|****|"), std::string::npos);
}

TEST_F(FlowAnalysis, WorkSpaceBeyondTheEngineCapacitiesEndsTheRun) {
  // The needs follow from the counts alone: 2000 species and 50000 reactions
  // need 2 * 2000 * 50000 + ... single-precision words (more than the I8
  // field shows) and 8 * (2000 + 1) characters of names.
  write_file("fort.10",
             "              0  0  0  0  0  0  0  0  0  0  0  1  0  0  0  0  0  0  0  0\n"
             "              0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n"
             " NS=  2000 NR=50000 NG=    0 NM=    0\n");
  EXPECT_EXIT(
      qelkin::testing::file_on_stderr_at_exit(
          "listing.txt",
          [&] { qt::with_listing("listing.txt", [&] { qelsim::qelmec(5, iw.data(), 10, rw.data(), 10, 6); }); }),
      ::testing::ExitedWithCode(1), "NEEDED CHARACTER WORK SPACE \\(   16008\\) EXCEEDS GIVEN SPACE \\(    6440\\)");
  const auto out = read_file("listing.txt");
  EXPECT_NE(out.find("  NEEDED REAL WORK SPACE (********) EXCEEDS GIVEN SPACE (********)"), std::string::npos);
  EXPECT_EQ(out.find("NEEDED INTEGER WORK SPACE"), std::string::npos);
  EXPECT_NE(out.find("  NEEDED CHARACTER WORK SPACE (   16008) EXCEEDS GIVEN SPACE (    6440)"), std::string::npos);
  EXPECT_NE(out.find(" +++++++++++ ABNORMAL END +++++++++++"), std::string::npos);
}

TEST_F(FlowAnalysis, EngineWorkArraysSizedToTheIntegrationAreEnough) {
  // The engine hands over work arrays sized to the integration, far below
  // its nominal capacities; the analysis still runs.
  write_file("fort.10", fixture("small.fort10"));
  qt::with_listing("listing.txt", [&] { qelsim::qelmec(1, iw.data(), 2, rw.data(), 10, 6); });
  const auto out = read_file("listing.txt");
  EXPECT_EQ(out.find("NEEDED"), std::string::npos);
  EXPECT_NE(out.find("are in partial equilibrium"), std::string::npos);
}

// ---- Rate modes of the rates file -------------------------------------------------

class RateBlocks : public qt::EngineTest {};

TEST_F(RateBlocks, ModesWriteTheirBlocksAtOutputTimesAndAtTheEnd) {
  qelsim::brates.time = 2.5e-4;
  for (int i = 0; i < 7; ++i) {
    qelsim::brates.rates[static_cast<std::size_t>(i)] = i + 1.0;
    qelsim::brates.rint[static_cast<std::size_t>(i)] = -(i + 1.0) * 1e-3;
  }
  for (int mode = 0; mode <= 4; ++mode) {
    for (int last : {0, 1}) qelsim::horour(7, mode, last, 40 + mode);
    fio::close(40 + mode);
  }
  const std::string rates =
      "           Rates(mol/m**3*s) at Time = 0.2500E-03\n"
      "  1.00000E+00  2.00000E+00  3.00000E+00  4.00000E+00  5.00000E+00  6.00000E+00\n"
      "  7.00000E+00\n";
  const std::string integ =
      "Integrated Rates(mol/m**3)   at Time = 0.2500E-03\n"
      " -1.00000E-03 -2.00000E-03 -3.00000E-03 -4.00000E-03 -5.00000E-03 -6.00000E-03\n"
      " -7.00000E-03\n";
  EXPECT_EQ(read_file("fort.40"), "");
  EXPECT_EQ(read_file("fort.41"), integ);
  EXPECT_EQ(read_file("fort.42"), integ + integ);
  EXPECT_EQ(read_file("fort.43"), rates + integ);
  EXPECT_EQ(read_file("fort.44"), rates + integ + rates + integ);
}

TEST_F(RateBlocks, MechanismBeyondTheRateStoreIsRefused) {
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "listing.txt",
                  [&] { qt::with_listing("listing.txt", [] { qelsim::horour(qelsim::mnreac + 1, 2, 0, 10); }); }),
              ::testing::ExitedWithCode(1), "ERROR -   5600 REACTIONS EXCEED THE 5599 REACTIONS OF THE RATE STORE");
  EXPECT_NE(read_file("listing.txt").find("ERROR -   5600 REACTIONS EXCEED THE 5599 REACTIONS OF THE RATE STORE"),
            std::string::npos);
}

// Engine run at constant volume and a prescribed temperature, where the
// species equations are dc/dt = omega: the change of every species equals
// the stoichiometric sum of the integrated reaction rates.
class RatesRun : public qt::EngineTest {};

TEST_F(RatesRun, IntegratedRatesReproduceTheSpeciesChange) {
  write_file("fort.3", qt::header_with({{1, 1}, {2, 1}, {12, 2}}) +
                           qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{1200.0, 0.0}}, qt::h2_air(), 0.0, 2e-4,
                                        10.0, 1e-14, 1e-8));
  ASSERT_EQ(qt::run_engine(), 0);
  qt::reset_units();
  const auto listing = read_file("listing.txt");
  EXPECT_NE(listing.find("Analysis of the Chemical Flows"), std::string::npos);
  EXPECT_NE(listing.find("Integrated Rates of Formation and Consumption at Time =  2.000E-04 S"), std::string::npos);

  // Stoichiometric triples and the last integrated-rates block of fort.10.
  std::ifstream in("fort.10");
  std::string line;
  int nr = 0, ng = 0, ns = 0;
  std::vector<std::array<int, 3>> triples;
  std::vector<double> integ;
  while (std::getline(in, line)) {
    if (line.rfind(" NS=", 0) == 0) {
      ns = std::stoi(line.substr(5, 5));
      nr = std::stoi(line.substr(14, 5));
      ng = std::stoi(line.substr(23, 5));
    } else if (line.rfind(">NRVEC", 0) == 0) {
      for (int k = 0; k < ng && std::getline(in, line); ++k) {
        triples.push_back({std::stoi(line.substr(0, 5)), std::stoi(line.substr(5, 5)), std::stoi(line.substr(10, 5))});
      }
    } else if (line.rfind("Integrated Rates", 0) == 0) {
      integ.clear();
      while (static_cast<int>(integ.size()) < nr && std::getline(in, line)) {
        std::istringstream s(line);
        for (double x; s >> x;) integ.push_back(x);
      }
    }
  }
  ASSERT_EQ(ns, 10);
  ASSERT_EQ(static_cast<int>(integ.size()), nr);
  std::vector<double> change(static_cast<std::size_t>(ns), 0.0);
  for (auto [k, j, c] : triples) change[static_cast<std::size_t>(k - 1)] += c * integ[static_cast<std::size_t>(j - 1)];

  // First and last rows of the result table (concentrations).
  const auto rows = qt::lines_of(read_file("fort.29"));
  auto values = [](const std::string& l) {
    std::istringstream s(l);
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    return v;
  };
  const auto v0 = values(rows[3]);
  const auto v1 = values(rows[rows.size() - 2]);
  const double h2o = v1[4 + 5] - v0[4 + 5];
  ASSERT_GT(h2o, 1e-3);  // the chemistry has run
  for (int i = 0; i < ns; ++i) {
    const double d = v1[static_cast<std::size_t>(4 + i)] - v0[static_cast<std::size_t>(4 + i)];
    EXPECT_NEAR(change[static_cast<std::size_t>(i)], d, 2e-3 * h2o + 2e-5 * std::abs(v0[static_cast<std::size_t>(4 + i)]))
        << "species " << i + 1;
  }
}

}  // namespace
