// Multi-zone block: zone defaults, shares, compositions, heat-transfer
// coefficients, fresh charges and exhaust gas per zone, the zone records of
// the problem file, the zone listing and the error catalogue, through runs of
// the built preprocessor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

class Mulzone : public qelkin::testing::InWorkDir {
 protected:
  // Air at 400 K, option Mulzon with `zones` zones and the given MULTIZON
  // lines after the conditions block.
  ProgramRun run(int zones, const std::vector<std::string>& lines, const std::string& more_options = "",
                 const std::vector<std::string>& more_blocks = {}, const std::string& input = "") {
    EngineInputs in;
    char opt[16];
    std::snprintf(opt, sizeof opt, "MULZ  %3d/", zones);
    in.options = "TSO      /" + std::string(opt) + more_options;
    in.conditions.push_back("O2      =      0.21 ");
    in.conditions.push_back("N2      =      0.79 ");
    in.blocks = {"MULTIZONE"};
    for (const auto& l : lines) in.blocks.push_back(l);
    in.blocks.push_back("END");
    for (const auto& l : more_blocks) in.blocks.push_back(l);
    in.write();
    return run_qelpre_with_input(input);
  }
  // Zone records: the lines of fort.3 from "MULTIZONE" on.
  std::vector<std::string> zone_records() {
    auto l = lines_of(read_file("fort.3"));
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i] == " MULTIZONE") return {l.begin() + static_cast<std::ptrdiff_t>(i), l.end()};
    return {};
  }
};

// Values of a zone-record line from column 13 (12 columns each).
std::vector<double> values(const std::string& line) {
  std::vector<double> v;
  for (std::size_t p = 12; p + 11 <= line.size(); p += 12) v.push_back(std::stod(line.substr(p, 11)));
  return v;
}

TEST_F(Mulzone, ThreeZonesOneVolumeShare) {
  ProgramRun r = run(3, {"REACTOR   2", "V%      =      0.5 ", "T       =      800."});
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(zone_records(), (std::vector<std::string>{
                                " MULTIZONE",
                                " REACTOR 1:",
                                " T(K)     :  4.0000E+02",
                                " XU          2.1000E-01  7.9000E-01  0.0000E+00  0.0000E+00  0.0000E+00",
                                " REACTOR 2:",
                                " T(K)     :  8.0000E+02",
                                " XU          2.1000E-01  7.9000E-01  0.0000E+00  0.0000E+00  0.0000E+00",
                                " REACTOR 3:",
                                " T(K)     :  4.0000E+02",
                                " XU          2.1000E-01  7.9000E-01  0.0000E+00  0.0000E+00  0.0000E+00",
                                " V(%)        2.5000E-01  5.0000E-01  2.5000E-01"}));
}

TEST_F(Mulzone, ZoneListing) {
  ProgramRun r = run(2, {"REACTOR   1", "V%      =      0.4 ", "REACTOR   2", "O2      =        1. "});
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(contains(r.listing,
                       " ******************   Output of Data for Calculation No.  1   ******************\n"
                       "\n"
                       "        DATA FOR ALL REACTORS\n"
                       "        P : 1.000E+00 bar      at t = 0.000E+00 s\n"
                       "        V : 1.000E+00 (-)      at t = 0.000E+00 s\n"
                       "        ****************************************************************\n"
                       "        DATA FOR REACTOR 1\n"
                       "\n"
                       "        GAS COMPOSITION (MOLE FRACTIONS)\n"
                       "        O2      : 2.10E-01   N2      : 7.90E-01\n"
                       "\n"
                       "        VALUES OF T(K) AND V(frac.) \n"
                       "        V : 4.000E-01 (-)\n"
                       "        T : 4.000E+02 K\n"
                       "\n"
                       "        ****************************************************************\n"
                       "        DATA FOR REACTOR 2\n"
                       "\n"
                       "        GAS COMPOSITION (MOLE FRACTIONS)\n"
                       "        O2      : 1.00E+00\n"
                       "\n"
                       "        VALUES OF T(K) AND V(frac.) \n"
                       "        V : 6.000E-01 (-)\n"
                       "        T : 4.000E+02 K\n"
                       "\n"
                       "        END DATA FOR REACTORS\n"
                       "        ****************************************************************\n"
                       "\n"
                       "        Number of time steps        =        10\n"))
      << r.listing;
}

struct ShareCase {
  const char* what;
  int zones;
  std::vector<std::string> lines;
  std::vector<double> vz;
  std::vector<std::vector<double>> xz;  // empty: air in every zone
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.what; }

class MulzoneShares : public Mulzone, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(MulzoneShares, VolumeSharesAndCompositions) {
  const ShareCase& c = GetParam();
  ProgramRun r = run(c.zones, c.lines);
  ASSERT_EQ(r.status, 0) << r.listing;
  auto z = zone_records();
  ASSERT_EQ(z.size(), 2u + 3u * c.zones);
  auto vz = values(z.back());
  ASSERT_EQ(vz.size(), c.vz.size());
  double sum = 0.0;
  for (std::size_t i = 0; i < vz.size(); ++i) {
    EXPECT_NEAR(vz[i], c.vz[i], 5e-5) << i;
    sum += vz[i];
  }
  EXPECT_NEAR(sum, 1.0, 2e-4);
  for (std::size_t l = 0; l < c.xz.size(); ++l) {
    auto x = values(z[3 + 3 * l]);
    ASSERT_EQ(x.size(), c.xz[l].size());
    for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.xz[l][j], 5e-5) << l << " " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulzoneShares,
    ::testing::Values(
        // Zones without a share divide the rest equally.
        ShareCase{"one share of three", 3, {"REACTOR   2", "V%      =      0.5 "}, {0.25, 0.5, 0.25}, {}},
        // Mass shares at equal pressure and composition: volume in proportion to T times mass.
        ShareCase{"mass shares of two zones of three",
                  3,
                  {"REACTOR   1", "M%      =      0.2 ", "REACTOR   2", "M%      =      0.3 ", "T       =      800."},
                  {80.0 / 520.0, 240.0 / 520.0, 200.0 / 520.0},
                  {}},
        // Zones without M% share the rest of the mass (0.25 each), not the
        // rest of the volume: at equal pressure and molar mass the volumes
        // go with mass times temperature, 500 : 275 : 300 (by hand).
        ShareCase{"rest of the mass shared at different temperatures",
                  3,
                  {"REACTOR   1", "M%      =      0.5 ", "T       =     1000.", "REACTOR   2",
                   "T       =     1100.", "REACTOR   3", "T       =     1200."},
                  {500.0 / 1075.0, 275.0 / 1075.0, 300.0 / 1075.0},
                  {}},
        // The same mass shares written in every zone give the same volumes.
        ShareCase{"mass shares written in every zone",
                  3,
                  {"REACTOR   1", "M%      =      0.5 ", "T       =     1000.", "REACTOR   2",
                   "M%      =     0.25 ", "T       =     1100.", "REACTOR   3", "M%      =     0.25 ",
                   "T       =     1200."},
                  {500.0 / 1075.0, 275.0 / 1075.0, 300.0 / 1075.0},
                  {}},
        // A mass share of zone 2 alone is used: zones 1 and 3 share the rest
        // of the mass, and with one temperature and one mixture in every
        // zone the volume shares are the mass shares.
        ShareCase{"mass share of zone 2 only", 3, {"REACTOR   2", "M%      =      0.3 "}, {0.35, 0.3, 0.35}, {}},
        // A species line clears the default composition of its zone.
        ShareCase{"species lines of a zone",
                  3,
                  {"REACTOR   1", "O2      =        1. ", "REACTOR   3", "N2      =        3. ", "H2O     =        1. "},
                  {1.0 / 3, 1.0 / 3, 1.0 / 3},
                  {{1, 0, 0, 0, 0}, {0.21, 0.79, 0, 0, 0}, {0, 0.75, 0, 0, 0.25}}},
        // A remainder goes to the last zone without a share.
        ShareCase{"zero share takes the rest",
                  2,
                  {"REACTOR   1", "V%      =      0.3 ", "REACTOR   2", "V%      =       0. "},
                  {0.3, 0.7},
                  {}},
        // Reactor number 0 is zone 1.
        ShareCase{"reactor number 0", 2, {"REACTOR   0", "V%      =      0.3 "}, {0.3, 0.7}, {}}),
    qelkin::testing::CaseName());

TEST_F(Mulzone, MassSharesUseTheZoneMolarMasses) {
  // Zone 1 water vapour, zone 2 air, equal temperatures and masses.
  ProgramRun r = run(2, {"REACTOR   1", "M%      =      0.5 ", "H2O     =        1. "});
  ASSERT_EQ(r.status, 0) << r.listing;
  auto vz = values(zone_records().back());
  ASSERT_EQ(vz.size(), 2u);
  // Volume in proportion to moles: 1/M.
  const double mw = 18.01534, ma = 0.21 * 31.9988 + 0.79 * 28.0134;
  EXPECT_NEAR(vz[0], (1 / mw) / (1 / mw + 1 / ma), 2e-4);
}

TEST_F(Mulzone, HeatTransferCoefficients) {
  const std::vector<std::string> heat = {"HEATTRANS", "TSURR   =      300.", "CHT1    =       10.",
                                         "CHT2    =       20.", "END"};
  const std::vector<std::string> zones = {"REACTOR   1", "CHT     =        5."};
  // Wall 1: the CHT line of zone 1 sets the coefficient towards zone 2.
  ProgramRun r = run(3, zones, "WALL    1/", heat);
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(zone_records().back(), " ALPHA       1.0000E+01  5.0000E+00  2.0000E+01  1.0000E+01");
  EXPECT_TRUE(contains(r.listing, "        HEAT TRANSFER COEFFICIENT \n"
                                  "        Constant in Newtons law between Zone  0 and  1 = 0.100E+02\n"));
  EXPECT_TRUE(contains(r.listing, "        Constant in Newtons law between Zone  1 and  2 = 0.500E+01\n"));
  // Wall 2: the CHT line is ignored.
  r = run(3, zones, "WALL    2/", heat);
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(zone_records().back(), " ALPHA       1.0000E+01  2.0000E+01  2.0000E+01  1.0000E+01");
}

// A zone value that the field of its zone record (1PE11.4, five significant
// digits) cannot carry is named in the listing with the value carried; a
// value that fits gives no such line.
TEST_F(Mulzone, ValuesTheZoneRecordsCutAreNamedInTheListing) {
  const std::vector<std::string> heat = {"HEATTRANS", "TSURR   =      300.", "CHT1    =       10.",
                                         "CHT2    =       20.", "END"};
  // 1104.63 K to five digits: 1104.6 K; 12345.67 to five digits: 12346.
  ProgramRun r = run(2, {"REACTOR   2", "T       =   1104.63", "REACTOR   1", "CHT     = 12345.67 "}, "WALL    1/", heat);
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(zone_records()[5], " T(K)     :  1.1046E+03");
  EXPECT_TRUE(contains(r.listing, "0     WARNING - MULTIZONE block, reactor  2: T = 1104.63 K is carried as "
                                  "1.1046E+03 K in the problem file, the value used\n"))
      << r.listing;
  EXPECT_TRUE(contains(r.listing, "0     WARNING - MULTIZONE block, reactor  1: constant in Newtons law between "
                                  "zone  1 and  2 = 12345.67 is carried as 1.2346E+04 in the problem file, the value used\n"))
      << r.listing;
  EXPECT_FALSE(contains(r.listing, "reactor  1: T =")) << r.listing;
  EXPECT_FALSE(contains(r.listing, "zone  0 and  1 =")) << r.listing;

  r = run(2, {"REACTOR   2", "T       =     1100."});
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(zone_records()[5], " T(K)     :  1.1000E+03");
  EXPECT_FALSE(contains(r.listing, "WARNING - MULTIZONE")) << r.listing;
}

// Two conditions blocks, each followed by its own MULTIZONE block: two data
// sets with the zones of their own block (with the wall option the
// HEATTRANS block stands right after the first conditions block, where the
// front end writes it).
TEST_F(Mulzone, EachConditionsBlockReadsTheZoneBlockAfterIt) {
  for (const bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "with HEATTRANS" : "without wall");
    EngineInputs in;
    in.options = wall ? "TSO      /MULZ    2/WALL    1/" : "TSO      /MULZ    2/";
    in.conditions.push_back("O2      =      0.21 ");
    in.conditions.push_back("N2      =      0.79 ");
    if (wall) in.blocks = {"HEATTRANS", "TSURR   =      300.", "CHT1    =       10.", "END"};
    for (const char* l : {"MULTIZONE", "REACTOR   2", "T       =      600.", "END", "CONDITIONS",
                          "TEND    =    2.0E-3 ", "NT      =        5. ", "T       =      500. ",
                          "P       =        2. ", "V       =       1.0 ", "O2      =      0.21 ",
                          "N2      =      0.79 ", "END", "MULTIZONE", "REACTOR   2", "T       =      700.",
                          "V%      =      0.4 ", "END"})
      in.blocks.push_back(l);
    in.write();
    ProgramRun r = run_qelpre();
    ASSERT_EQ(r.status, 0) << r.listing;
    std::vector<std::string> temps, shares;
    for (const auto& l : lines_of(read_file("fort.3"))) {
      if (l.rfind(" T(K)     :", 0) == 0) temps.push_back(l);
      if (l.rfind(" V(%)", 0) == 0) shares.push_back(l);
    }
    EXPECT_EQ(temps, (std::vector<std::string>{" T(K)     :  4.0000E+02", " T(K)     :  6.0000E+02",
                                                " T(K)     :  5.0000E+02", " T(K)     :  7.0000E+02"}));
    EXPECT_EQ(shares, (std::vector<std::string>{" V(%)        5.0000E-01  5.0000E-01",
                                                 " V(%)        6.0000E-01  4.0000E-01"}));
    EXPECT_TRUE(contains(r.listing, "Output of Data for Calculation No.  2"));
  }
}

// A single zone block serves every data set; with more than one, the n-th
// goes with the n-th conditions block, and a count that leaves a data set or
// a zone block without its partner is refused before the first data set.
TEST_F(Mulzone, ASingleZoneBlockServesEveryDataSetOtherCountsAreRefused) {
  const std::vector<std::string> second = {"CONDITIONS",          "TEND    =    2.0E-3 ", "NT      =        5. ",
                                           "T       =      500. ", "P       =        2. ", "V       =       1.0 ",
                                           "N2      =        1. ", "END"};
  ProgramRun r = run(2, {"REACTOR   2", "T       =      600."}, "", second);
  ASSERT_EQ(r.status, 0) << r.listing;
  std::vector<std::string> temps;
  for (const auto& l : lines_of(read_file("fort.3")))
    if (l.rfind(" T(K)     :", 0) == 0) temps.push_back(l);
  EXPECT_EQ(temps, (std::vector<std::string>{" T(K)     :  4.0000E+02", " T(K)     :  6.0000E+02",
                                              " T(K)     :  5.0000E+02", " T(K)     :  6.0000E+02"}));

  std::vector<std::string> more = second;
  for (const char* l : {"MULTIZONE", "REACTOR   1", "T       =      700.", "END"}) more.push_back(l);
  more.insert(more.end(), second.begin(), second.end());
  r = run(2, {"REACTOR   2", "T       =      600."}, "", more);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, "1     ERROR -    2 MULTIZONE blocks for   3 CONDITIONS blocks: a data set takes the "
                                  "MULTIZONE block\n"
                                  "      of its own number (the n-th block for the n-th CONDITIONS block) or the only "
                                  "one there is\n"
                                  "      Headings in fort.2: MULTIZONE at lines    16    28\n"
                                  "      Headings in fort.2: CONDITIONS at lines     7    20    32\n"))
      << r.listing;
  // Refused before any data set is written.
  EXPECT_TRUE(ends_with(read_file("fort.3"), " SPEC. Flags     0  0  0  0  0\n"));
}

// A zone beyond the count of option Mulzon is refused at its REACTOR line,
// naming it (it was named only as the last zone of the block, after a
// pause on standard input, and its lines were dropped).
TEST_F(Mulzone, ZoneBeyondTheCountIsRefused) {
  ProgramRun r = run(2, {"REACTOR   3", "T       =      900."}, "", {}, "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, "      ERROR - TOO MUCH MULZON CONDITIONS SPECIFIED\n"
                                   "      MULTIZONE block, line 17 of fort.2: reactor  3 lies beyond the  2 zones of "
                                   "option Mulzon\n" +
                                       kBanner))
      << r.listing;
  EXPECT_TRUE(ends_with(read_file("fort.3"), " SPEC. Flags     0  0  0  0  0\n"));
}

TEST_F(Mulzone, AirRatioPerZone) {
  std::vector<std::string> blocks = engine_block(2);
  ProgramRun r = run(2, {"REACTOR   2", "LAMBDA  =        2."}, "ENGI    2/", blocks);
  ASSERT_EQ(r.status, 0) << r.listing;
  auto z = zone_records();
  // Zone 1 the engine block's fresh charge (air ratio 1), zone 2 air ratio 2.
  auto x1 = values(z[3]), x2 = values(z[6]);
  EXPECT_NEAR(x1[0], 0.208535, 5e-5);
  EXPECT_NEAR(x1[2], 0.015053, 5e-6);
  EXPECT_NEAR(x2[0], 0.210313, 5e-5);
  EXPECT_NEAR(x2[2], 0.007591, 5e-6);
  EXPECT_TRUE(contains(r.listing, "        DATA FOR REACTOR 2\n\n        LAMBDA  2.00E+00\n"));
  // The engine records follow the zone records.
  EXPECT_EQ(z.back(), " STROKE,LAMBDA,RON       9.0000E-02  1.0000E+00  9.0000E+01  0.0000E+00");
}

// LAMBDA makes a zone's charge from the engine block's fuel and air: a
// species line of the same zone, before it (replaced by the charge without
// a word) or after it, is refused with both lines, and so is a second
// LAMBDA line, with the sentence of every key given twice.
TEST_F(Mulzone, AirRatioTakesNoSpeciesLines) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"REACTOR   2", "O2      =        1.", "LAMBDA  =        2."},
       "      ERROR - MULTIZONE block, reactor  2: LAMBDA in line 19 of fort.2 makes the charge of the zone from the "
       "fuel and air\n      of the engine block, and the species line 18 would be dropped: give the zone LAMBDA or "
       "its species\n"},
      {{"REACTOR   2", "LAMBDA  =        2.", "O2      =        1."},
       "      ERROR - MULTIZONE block, reactor  2: LAMBDA in line 18 of fort.2 makes the charge of the zone from the "
       "fuel and air\n      of the engine block, and the species line 19 would be dropped: give the zone LAMBDA or "
       "its species\n"},
      {{"REACTOR   2", "LAMBDA  =        2.", "LAMBDA  =        3."},
       "1     ERROR - MULTIZONE block, reactor  2: LAMBDA is given twice, in lines    18 and    19 of fort.2\n"},
  };
  for (const Case& c : cases) {
    ProgramRun r = run(2, c.lines, "ENGI    2/", engine_block(2));
    EXPECT_EQ(r.status, 1) << c.lines[1];
    EXPECT_TRUE(ends_with(r.listing, c.message + kBanner)) << r.listing;
  }
}

// MIXING selects for the whole block: a later zone's other value undid an
// earlier zone's MIXING 2 without a word, and a fraction was cut.
TEST_F(Mulzone, OneMixingSelectorPerBlock) {
  write_file("fort.32", ">Exhaust" + std::string(15, ' ') + "      Mass fractions        \n"
                        "T(egr)  :  1.500000E+03 [K]  \n"
                        "N2      :  7.500000E-01\nH2O     :  2.500000E-01\n<\n");
  write_file("fort.33", "   2\n 0.0000E+00\n 5.0000E-01\n");
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"REACTOR   1", "MIXING  =        2.", "REACTOR   2", "MIXING  =        0."},
       "      ERROR - MULTIZONE block: MIXING  2 in line 18 of fort.2 and MIXING  0 in line 20\n      MIXING selects "
       "for every zone of the block: give one value, or MIXING in one zone only\n"},
      {{"REACTOR   1", "MIXING  =       2.5"},
       "      ERROR - MULTIZONE block, line 18 of fort.2: \"MIXING  =       2.5\": MIXING is a whole number (2: the shares of "
       "fort.33) (read 2.500E+00 in columns 10-19)\n"},
  };
  for (const Case& c : cases) {
    ProgramRun r = run(2, c.lines, "ENGI    3/", engine_block(3));
    EXPECT_EQ(r.status, 1) << c.lines[1];
    EXPECT_TRUE(ends_with(r.listing, c.message + kBanner)) << r.listing;
  }
  // The same value in every zone is one selection.
  ProgramRun r = run(2, {"REACTOR   1", "MIXING  =        2.", "REACTOR   2", "MIXING  =        2."}, "ENGI    3/",
                     engine_block(3));
  EXPECT_EQ(r.status, 0) << r.listing;
}

TEST_F(Mulzone, ExhaustGasSharesFromTheFractionFile) {
  write_file("fort.32", ">Exhaust" + std::string(15, ' ') + "      Mass fractions        \n"
                        "T(egr)  :  1.500000E+03 [K]  \n"
                        "N2      :  7.500000E-01\nH2O     :  2.500000E-01\n<\n");
  write_file("fort.33", "   2\n 0.0000E+00\n 5.0000E-01\n");
  ProgramRun r = run(2, {"REACTOR   1", "MIXING  =        2."}, "ENGI    3/", engine_block(3));
  ASSERT_EQ(r.status, 0) << r.listing;
  auto z = zone_records();
  // Zone 1 keeps the fresh charge at 400 K, zone 2 is half exhaust gas by mass.
  EXPECT_EQ(z[2], " T(K)     :  4.0000E+02");
  EXPECT_GT(values(z[5])[0], 600.0);
  EXPECT_EQ(values(z[3])[4], 0.0);
  EXPECT_GT(values(z[6])[4], 0.1);
  EXPECT_TRUE(contains(r.listing, "        EGRRAT  0.00E+00\n"));
  EXPECT_TRUE(contains(r.listing, "        EGRRAT  5.00E-01\n"));
  // The data set's own composition is the unmixed fresh charge.
  EXPECT_TRUE(contains(read_file("fort.3"), " XU          2.0853528918767E-01"));
  // A fraction file for another zone count.
  write_file("fort.33", "   3\n 0.0000E+00\n 5.0000E-01\n 5.0000E-01\n");
  r = run(2, {"REACTOR   1", "MIXING  =        2."}, "ENGI    3/", engine_block(3));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, std::string(13, '+') + "      NOT ENOUGH ZONES DEFINED (-REDMIX-) !!!       " +
                                       std::string(13, '+') + "\n"
                                       "      ERROR - Zone-fraction file fort.33, line 1: \"   3\"\n"
                                       "      the file announces 3 zones, the MULTIZONE block has 2: write one share "
                                       "for each zone of the block\n" + kBanner))
      << r.listing;
}

TEST_F(Mulzone, MissingExhaustFileLeavesTheZonesUnmixed) {
  ProgramRun r = run(2, {"REACTOR   1", "T       =      500."}, "ENGI    3/", engine_block(3), "y\n");
  ASSERT_EQ(r.status, 0) << r.listing;
  auto z = zone_records();
  EXPECT_EQ(z[2], " T(K)     :  5.0000E+02");
  EXPECT_EQ(z[5], " T(K)     :  4.0000E+02");
  EXPECT_EQ(values(z[6])[4], 0.0);
}

// Shares scaled by more than the rounding of seven digits are said in the
// listing, with their sum as the values written make it (three zones of
// 0.3 become a third each, 11 % more; the sum is 9.000E-01, not the
// 8.999999999999999E-01 that adding them in binary gives); shares of seven
// digits are scaled without a word. (They were scaled without a word.)
TEST_F(Mulzone, SharesScaledByMoreThanSevenDigitsAreSaid) {
  struct Case {
    int zones;
    const char* share;
    const char* said;  // null: no warning
  };
  const Case cases[] = {
      {3, "V%      =      0.3 ",
       "      WARNING - MULTIZONE block: the V% shares sum to 9.000E-01, not 1; each is divided by the sum\n"
       "      MULTIZONE block, V% lines 18 (3.000E-01), 20 (3.000E-01), 22 (3.000E-01) of fort.2: they are fractions "
       "of the whole, and these miss 1 by less than the rounding of their last digits; write fractions that sum to 1 "
       "(0.5 for half, not 50.) if they are not meant so\n"},
      {3, "M%      =      0.3 ",
       "      WARNING - MULTIZONE block: the M% shares sum to 9.000E-01, not 1; each is divided by the sum\n"},
      {3, "V%      = 0.3333333", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    std::vector<std::string> lines;
    for (int l = 1; l <= c.zones; ++l) {
      char reactor[32];
      std::snprintf(reactor, sizeof reactor, "REACTOR %3d", l);
      lines.push_back(reactor);
      lines.push_back(c.share);
    }
    ProgramRun r = run(c.zones, lines);
    ASSERT_EQ(r.status, 0) << r.listing;
    if (c.said == nullptr)
      EXPECT_FALSE(contains(r.listing, "shares sum to")) << r.listing;
    else
      EXPECT_TRUE(contains(r.listing, c.said)) << r.listing;
  }
}

// Volume shares that miss the whole by no more than the rounding of the
// numbers written (half a unit of the last digit of each) are scaled to
// fill it: three zones of 0.3333333 (1E-7 short, rounding 1.5E-7), seven of
// 0.1428571 (3E-7 short, rounding 3.5E-7), three of 0.33.  They were refused
// as BELOW 100%.
// The least share, left as the rest of the volume: 0.5 and 0.499999 leave
// 9.999999999E-07 in binary, which the problem file carries as 1.0000E-06,
// the least share the engine keeps (beside 0.499999, carried as
// 5.0000E-01 within the rounding of the sum the engine allows); it is taken.
TEST_F(Mulzone, TheRestAtTheLeastShareIsTaken) {
  ProgramRun r = run(3, {"REACTOR   1", "V%      =      0.5 ", "REACTOR   2", "V%      =  0.499999"});
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto z = zone_records();
  ASSERT_FALSE(z.empty());
  EXPECT_TRUE(contains(z.back(), " V(%)        5.0000E-01  5.0000E-01  1.0000E-06")) << z.back();
}

TEST_F(Mulzone, VolumeSharesWithinTheRoundingOfTheNumbersWrittenFillTheWhole) {
  struct Case {
    int zones;
    const char* share;
  };
  for (const Case c : {Case{3, "V%      = 0.3333333"}, Case{7, "V%      = 0.1428571"}, Case{3, "V%      =      0.33"}}) {
    SCOPED_TRACE(c.share);
    std::vector<std::string> lines;
    for (int l = 1; l <= c.zones; ++l) {
      char reactor[32];
      std::snprintf(reactor, sizeof reactor, "REACTOR %3d", l);
      lines.push_back(reactor);
      lines.push_back(c.share);
    }
    ProgramRun r = run(c.zones, lines);
    ASSERT_EQ(r.status, 0) << r.listing;
    // The share record and its continuation lines end the zone records.
    const auto z = zone_records();
    std::size_t at = 0;
    while (at < z.size() && z[at].rfind(" V(%)", 0) != 0) ++at;
    ASSERT_LT(at, z.size());
    std::vector<double> shares;
    for (std::size_t i = at; i < z.size(); ++i) {
      std::istringstream in(i == at ? z[i].substr(12) : z[i]);
      for (double v; in >> v;) shares.push_back(v);
    }
    ASSERT_EQ(shares.size(), static_cast<std::size_t>(c.zones));
    for (double v : shares) EXPECT_NEAR(v, 1.0 / c.zones, 5e-5);
    const char* listed = c.zones == 3 ? "        V : 3.333E-01 (-)\n" : "        V : 1.429E-01 (-)\n";
    EXPECT_TRUE(contains(r.listing, listed)) << r.listing;
  }
}

struct ZoneFailure {
  const char* what;
  int zones;
  std::vector<std::string> lines;
  std::string message;
};

void PrintTo(const ZoneFailure& f, std::ostream* os) { *os << f.what; }

class MulzoneFailure : public Mulzone, public ::testing::WithParamInterface<ZoneFailure> {};

TEST_P(MulzoneFailure, MessageBannerAndExitStatus) {
  const ZoneFailure& f = GetParam();
  ProgramRun r = run(f.zones, f.lines);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, f.message + kBanner)) << r.listing;
  EXPECT_TRUE(ends_with(read_file("fort.3"), " SPEC. Flags     0  0  0  0  0\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulzoneFailure,
    ::testing::Values(
        ZoneFailure{"second T line", 2, {"REACTOR   1", "T       =      500.", "T       =      600."},
                    "1     ERROR - MULTIZONE block, reactor  1: T is given twice, in lines    18 and    19 of fort.2\n"},
        ZoneFailure{"unknown symbol", 2, {"REACTOR   1", "FOO     =        1."},
                    "      ERROR - WRONG SYMBOL IN MULZON CONDITIONS : FOO     ...\n      MULTIZONE block, line 18 of "
                    "fort.2: \"FOO     =        1.\"\n      (the keys of a zone are REACTOR, V%, M%, T, LAMBDA, CHT, "
                    "MIXING and the species of the run, each from column 1)\n"},
        ZoneFailure{"shares above one", 2,
                    {"REACTOR   1", "V%      =      0.6 ", "REACTOR   2", "V%      =      0.5 "},
                    "      ERROR - TOTAL VOLUME OF REACTORS EXCEEDS 100%\n"
                    "      MULTIZONE block, V% lines 18 (6.000E-01), 20 (5.000E-01) of fort.2: the shares sum to 1.100E+00; write fractions of the whole that sum to 1 (0.5 for half, not 50.)\n"},
        ZoneFailure{"shares below one", 2,
                    {"REACTOR   1", "V%      =      0.3 ", "REACTOR   2", "V%      =      0.3 "},
                    "      ERROR - TOTAL VOLUME OF REACTORS BELOW 100%\n"
                    "      MULTIZONE block, V% lines 18 (3.000E-01), 20 (3.000E-01) of fort.2: the shares sum to 6.000E-01; write fractions of the whole that sum to 1 (0.5 for half, not 50.)\n"},
        // Beyond the rounding of the numbers written, half a unit of the
        // last digit of each: three times 0.334 is 2E-3 too much for a
        // rounding of 1.5E-3, three times 0.3332 4E-4 too little for one of
        // 1.5E-4 (0.6 and 0.5 above: not meant as 0.55 and 0.45).
        ZoneFailure{"shares above one by the whole rounding", 3,
                    {"REACTOR   1", "V%      =     0.334", "REACTOR   2", "V%      =     0.334", "REACTOR   3",
                     "V%      =     0.334"},
                    "      ERROR - TOTAL VOLUME OF REACTORS EXCEEDS 100%\n"
                    "      MULTIZONE block, V% lines 18 (3.340E-01), 20 (3.340E-01), 22 (3.340E-01) of fort.2: the shares sum to 1.002E+00; write fractions of the whole that sum to 1 (0.5 for half, not 50.)\n"},
        ZoneFailure{"shares below one beyond the rounding", 3,
                    {"REACTOR   1", "V%      =    0.3332", "REACTOR   2", "V%      =    0.3332", "REACTOR   3",
                     "V%      =    0.3332"},
                    "      ERROR - TOTAL VOLUME OF REACTORS BELOW 100%\n"
                    "      MULTIZONE block, V% lines 18 (3.332E-01), 20 (3.332E-01), 22 (3.332E-01) of fort.2: the shares sum to 9.996E-01; write fractions of the whole that sum to 1 (0.5 for half, not 50.)\n"},
        // As in the conditions block.
        ZoneFailure{"negative mole fraction", 2, {"REACTOR   2", "O2      =      0.21", "N2      =     -0.01"},
                    "      ERROR - MULTIZONE block, line 19 of fort.2: \"N2      =     -0.01\": a mole fraction cannot be negative "
                    "(read -1.000E-02 in columns 10-19)\n"},
        ZoneFailure{"line before the first reactor", 2, {"T       =      500."},
                    "      ERROR - MULZON CONDITIONS BEFORE THE FIRST REACTOR LINE : T       ...\n      MULTIZONE "
                    "block, line 17 of fort.2: \"T       =      500.\"\n      (a zone's lines follow its REACTOR "
                    "line)\n"},
        ZoneFailure{"reactor number beyond the arrays", 2, {"REACTOR  71"},
                    "      ERROR - REACTOR NUMBER   71 OUT OF RANGE 1 TO  50\n"
                    "      MULTIZONE block, line 17 of fort.2: \"REACTOR  71\"\n"
                    "      write the number of the zone, 1 to the count of option Mulzon, in columns 10-12\n"},
        ZoneFailure{"air ratio without the engine", 2, {"REACTOR   1", "LAMBDA  =        1."},
                    "      ERROR - ENGINE OPTION GREATER/EQUAL 2 NEEDED !!!\n"
                    "      MULTIZONE block, line 18 of fort.2: \"LAMBDA  =        1.\"\n"
                    "      LAMBDA makes the zone's charge from the fuel of the engine block: give option Engine 2 or more, "
                    "or the species of the zone\n"},
        // More species lines than species give one species twice.
        ZoneFailure{"more species lines than species", 2,
                    {"REACTOR   1", "O2      =        1.", "O2      =        1.", "O2      =        1.",
                     "O2      =        1.", "O2      =        1.", "O2      =        1."},
                    "1     ERROR - MULTIZONE block, reactor  1: O2 is given twice, in lines    18 and    19 "
                    "of fort.2\n"},
        ZoneFailure{"zone without composition", 2, {"REACTOR   2", "O2      =        0."},
                    "      ERROR - MOLE FRACTIONS OF REACTOR  2 SUM TO ZERO\n"
                    "      MULTIZONE block, line 18 of fort.2: the species lines of reactor  2 from this line on: give "
                    "the amounts of its species, each at least 0 and their sum above 0 (H2      =        2.)\n"},
        // With the OPTIONS line and the columns of the count.
        ZoneFailure{"more zones than the arrays hold", 71, {},
                    "      ERROR - More than  50 zones requested (option Mulzon  71)\n"
                    "      OPTIONS block, line 2 of fort.2: \"TSO      /MULZ   71/\"\n"
                    "      the value in columns 17-19 asks for the zones: write at most 50 (the zones the engine runs)\n"},
        // A share the engine cannot keep, left to a zone as the rest of the
        // volume (written ones are refused at their line): qelsim refused
        // the zone's 5.0E-07 of the volume.
        ZoneFailure{"the rest of the volume below the least share", 2, {"REACTOR   2", "V%      = 0.9999995"},
                    "      ERROR - MULTIZONE block: reactor  1 gets the volume share  5.000E-07,\n"
                    "              below the least share the engine keeps, 1.0E-06 of the total volume\n"
                    "      MULTIZONE block, V% lines 18 (9.999995E-01) of fort.2: the shares given must leave every zone "
                    "at least 1.0E-06 of the volume (V%; shares are fractions of the whole that sum to 1: 0.5 for half, "
                    "not 50.)\n"},
        // The volume a tiny mass share takes up.
        ZoneFailure{"the volume of a mass share below the least share", 2, {"REACTOR   1", "M%      =    1.0E-9"},
                    "      ERROR - MULTIZONE block: reactor  1 gets the volume share  1.000E-09,\n"
                    "              below the least share the engine keeps, 1.0E-06 of the total volume\n"
                    "      MULTIZONE block, M% lines 18 (1.000E-09) of fort.2: the shares given must leave every zone "
                    "at least 1.0E-06 of the volume (M%; shares are fractions of the whole that sum to 1: 0.5 for half, "
                    "not 50.)\n"},
        // Zones of gas: a temperature and a share of the volume or the mass.
        ZoneFailure{"zone at zero kelvin", 2, {"REACTOR   2", "T       =        0."},
                    "      ERROR - MULTIZONE block, line 18 of fort.2: \"T       =        0.\": the temperature must be positive "
                    "(read 0.000E+00 K in columns 10-19)\n"},
        ZoneFailure{"negative volume share", 2, {"REACTOR   1", "V%      =     -0.2 "},
                    "      ERROR - MULTIZONE block, line 18 of fort.2: \"V%      =     -0.2\": the volume share of a reactor must "
                    "not be negative (read -2.000E-01 in columns 10-19)\n"},
        ZoneFailure{"negative mass share", 2, {"REACTOR   1", "M%      =    -0.01"},
                    "      ERROR - MULTIZONE block, line 18 of fort.2: \"M%      =    -0.01\": the mass share of a reactor must "
                    "not be negative (read -1.000E-02 in columns 10-19)\n"},
        // Mass shares of every zone that miss the whole mass: the volumes
        // would be scaled to the whole without a word.
        ZoneFailure{"mass shares of every zone above one", 2,
                    {"REACTOR   1", "M%      =      0.6 ", "REACTOR   2", "M%      =      0.5 "},
                    "      ERROR - TOTAL MASS OF REACTORS EXCEEDS 100%\n"
                    "      MULTIZONE block, M% lines 18 (6.000E-01), 20 (5.000E-01) of fort.2: the shares sum to 1.100E+00; write fractions of the whole that sum to 1 (0.5 for half, not 50.)\n"},
        ZoneFailure{"mass shares of every zone below one", 2,
                    {"REACTOR   1", "M%      =      0.3 ", "REACTOR   2", "M%      =      0.3 "},
                    "      ERROR - TOTAL MASS OF REACTORS BELOW 100%\n"
                    "      MULTIZONE block, M% lines 18 (3.000E-01), 20 (3.000E-01) of fort.2: the shares sum to 6.000E-01; write fractions of the whole that sum to 1 (0.5 for half, not 50.)\n"},
        // The range of every mixture's start, as the single zone's (the
        // engine refused the zone, the single zone ran).
        ZoneFailure{"zone at 5 K", 2, {"REACTOR   2", "T       =        5."},
                    "      ERROR - MULTIZONE block, line 18 of fort.2: \"T       =        5.\": the temperature must lie from 20 K to "
                    "10000 K: beyond, the thermodynamic data cannot be extrapolated (read 5.000E+00 K in columns 10-19)\n"},
        ZoneFailure{"zero mass share", 2, {"REACTOR   1", "M%      =        0."},
                    "      ERROR - MULTIZONE block: reactor  1 gets the volume share  0.000E+00,\n"
                    "              the shares given leave no volume for it\n"
                    "      MULTIZONE block, M% lines 18 (0.000E+00) of fort.2: give every zone a share above 0, and leave "
                    "room for the zones without a share (M%; shares are fractions of the whole that sum to 1: 0.5 for half, not 50.)\n"},
        ZoneFailure{"shares that leave nothing", 3,
                    {"REACTOR   1", "V%      =      0.5 ", "REACTOR   2", "V%      =      0.5 "},
                    "      ERROR - MULTIZONE block: reactor  3 gets the volume share  0.000E+00,\n"
                    "              the shares given leave no volume for it\n"
                    "      MULTIZONE block, V% lines 18 (5.000E-01), 20 (5.000E-01) of fort.2: give every zone a share "
                    "above 0, and leave room for the zones without a share (V%; shares are fractions of the whole that sum to 1: 0.5 for half, not 50.)\n"},
        ZoneFailure{"shares that leave less than nothing", 3,
                    {"REACTOR   1", "V%      =      0.7 ", "REACTOR   2", "V%      =      0.6 "},
                    "      ERROR - MULTIZONE block: reactor  3 gets the volume share -3.000E-01,\n"
                    "              the shares given leave no volume for it\n"
                    "      MULTIZONE block, V% lines 18 (7.000E-01), 20 (6.000E-01) of fort.2: give every zone a share "
                    "above 0, and leave room for the zones without a share (V%; shares are fractions of the whole that sum to 1: 0.5 for half, not 50.)\n"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
