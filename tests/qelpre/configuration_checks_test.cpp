// Checks of a configuration as a whole, through runs of the built
// preprocessor: a species given twice, the temperature of the surroundings
// of a wall that heat crosses, a nominal displacement, zone blocks without
// the zone option, the zone limit and sensitivities with a zone model.

#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

using Lines = std::vector<std::string>;

// The configuration of EngineInputs has its lines at fixed places: the
// conditions block from line 7, its pushed lines (here O2 and N2) at lines
// 13 and 14, its END at line 15, the blocks after it from line 16.
EngineInputs air(const std::string& options, const Lines& blocks) {
  EngineInputs in;
  in.options = "TSO      /" + options;
  in.conditions.push_back("O2      =      0.21 ");
  in.conditions.push_back("N2      =      0.79 ");
  in.blocks = blocks;
  return in;
}

Lines conditions_block(const std::string& temperature, const Lines& species) {
  Lines b = {"CONDITIONS", "TEND    =    2.0E-3 ", "NT      =       10. ", "T       =" + temperature + " ",
             "P       =   1.01325 ", "V       =       1.0 "};
  b.insert(b.end(), species.begin(), species.end());
  b.push_back("END");
  return b;
}

// A case that the preprocessor refuses: the listing ends with the message
// and the banner, the exit status is 1.
struct Refusal {
  const char* what;
  EngineInputs inputs;
  std::string message;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

// A case that the preprocessor accepts; `listed` is a text the listing must
// hold ("" for none), `record` a line fort.3 must hold ("" for none).
struct Acceptance {
  const char* what;
  EngineInputs inputs;
  std::string listed;
  std::string record;
};
void PrintTo(const Acceptance& c, std::ostream* os) { *os << c.what; }

class ConfigurationRefused : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<Refusal> {};
class ConfigurationAccepted : public qelkin::testing::InWorkDir,
                              public ::testing::WithParamInterface<Acceptance> {};

TEST_P(ConfigurationRefused, WithItsMessageTheBannerAndExitStatus1) {
  const Refusal& c = GetParam();
  c.inputs.write();
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

TEST_P(ConfigurationAccepted, AndWritesItsDataSets) {
  const Acceptance& c = GetParam();
  c.inputs.write();
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  if (!c.listed.empty()) { EXPECT_TRUE(contains(r.listing, c.listed)) << r.listing; }
  if (!c.record.empty()) { EXPECT_TRUE(contains(read_file("fort.3"), "\n" + c.record)) << read_file("fort.3"); }
}

// ---- A species given twice ---------------------------------------------------------
// The last value used to win without a word (O2 0.21, then 0.5: a mixture
// of another oxygen content).  The message names the lines of fort.2,
// counting its comment lines.

std::vector<Refusal> species_given_twice() {
  EngineInputs twice_in_conditions;
  twice_in_conditions.conditions = {"TEND    =    1.0E-3 ", "NT      =       10. ", "T       =      400. ",
                                    "P       =        1. ", "V       =       1.0 ", "O2      =      0.21 ",
                                    "**** the oxygen once more", "N2      =      0.79 ", "O2      =       0.5 "};
  EngineInputs any_case = twice_in_conditions;
  any_case.conditions.back() = "o2      =       0.5 ";
  return {
      {"in the conditions block", twice_in_conditions,
       "1     ERROR - CONDITIONS block: O2 is given twice, in lines    13 and    16 of fort.2\n"},
      {"in the conditions block in another case", any_case,
       "1     ERROR - CONDITIONS block: O2 is given twice, in lines    13 and    16 of fort.2\n"},
      {"in one zone", air("MULZ    2/", {"MULTIZONE", "REACTOR   2", "N2      =      0.79", "O2      =      0.21",
                                         "N2      =       0.5", "END"}),
       "1     ERROR - MULTIZONE block, reactor  2: N2 is given twice, in lines    18 and    20 of fort.2\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(SpeciesGivenTwice, ConfigurationRefused, ::testing::ValuesIn(species_given_twice()),
                         qelkin::testing::CaseName());

std::vector<Acceptance> species_once_each() {
  return {
      {"the same species in two zones",
       air("MULZ    2/", {"MULTIZONE", "REACTOR   1", "O2      =      0.21", "N2      =      0.79", "REACTOR   2",
                         "O2      =      0.10", "N2      =      0.90", "END"}),
       "", ""},
      {"the same species in two conditions blocks",
       air("", conditions_block("      500.", {"O2      =       0.5 ", "N2      =       0.5 "})), "", ""},
  };
}

INSTANTIATE_TEST_SUITE_P(SpeciesOnceEach, ConfigurationAccepted, ::testing::ValuesIn(species_once_each()),
                         qelkin::testing::CaseName());

// ---- Temperature of the surroundings ----------------------------------------------------
// Without a TSURR line the surroundings were at 0 K while heat crossed the
// wall; where no heat crosses it, any TSURR (0 as well) serves.

const std::string kNoTsurr =
    "has no TSURR line, but heat crosses the wall\n      (option Wall 1, coefficients towards the wall";

std::vector<Refusal> surroundings_refused() {
  return {
      {"one zone with a coefficient towards the wall",
       air("WALL    1/", {"HEATTRANS", "CHT1    =    1.0E+5 ", "END"}),
       "      ERROR - HEATTRANS block at line    16 of fort.2 " + kNoTsurr + "  1.000E+05 and  0.000E+00): "
       "give the temperature of the surroundings in K\n"},
      // With one zone CHT2 couples its other side to the wall.
      {"one zone with the second coefficient", air("WALL    1/", {"HEATTRANS", "CHT2    =    2.0E+3 ", "END"}),
       "      ERROR - HEATTRANS block at line    16 of fort.2 " + kNoTsurr + "  0.000E+00 and  2.000E+03): "
       "give the temperature of the surroundings in K\n"},
      // The CHT line of the last zone is its coefficient towards the wall.
      {"three zones, the last one towards the wall",
       air("WALL    1/MULZ    3/", {"HEATTRANS", "CHT2    =    2.0E+3 ", "END", "MULTIZONE", "REACTOR   3",
                                   "CHT     =       50.", "END"}),
       "      ERROR - HEATTRANS block at line    16 of fort.2 " + kNoTsurr + "  0.000E+00 and  5.000E+01): "
       "give the temperature of the surroundings in K\n"},
      {"engine wall correlation", air("WALL    2/ENGI    1/", join({{"HEATTRANS", "END"}, engine_block(1)})),
       "      ERROR - HEATTRANS block at line    16 of fort.2 has no TSURR line, but heat crosses the wall\n"
       "      (option Wall 2 with option Engine): give the temperature of the surroundings in K\n"},
      {"engine wall correlation with S/V",
       air("WALL    4/ENGI    1/", join({{"HEATTRANS", "S/V     =      200.", "END"}, engine_block(1)})),
       "      (option Wall 4 with option Engine): give the temperature of the surroundings in K\n"},
      {"surroundings at zero kelvin",
       air("WALL    1/", {"HEATTRANS", "TSURR   =        0.", "CHT1    =    1.0E+5 ", "END"}),
       "      ERROR - HEATTRANS block, line 17 of fort.2: \"TSURR   =        0.\": the temperature of the surroundings must be "
       "positive (absolute) (read 0.000E+00 K in columns 10-19)\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Surroundings, ConfigurationRefused, ::testing::ValuesIn(surroundings_refused()),
                         qelkin::testing::CaseName());

std::vector<Acceptance> surroundings_accepted() {
  return {
      {"no coefficients and surroundings at zero kelvin",
       air("WALL    1/", {"HEATTRANS", "TSURR   =        0.", "CHT1    =        0.", "CHT2    =        0.", "END"}),
       "", " TS,SV,CH    0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00"},
      {"no coefficients and no TSURR line", air("WALL    1/", {"HEATTRANS", "S/V     =      200.", "END"}), "",
       " TS,SV,CH    0.0000E+00  2.0000E+02  0.0000E+00  0.0000E+00"},
      {"no coefficients and surroundings below zero",
       air("WALL    1/", {"HEATTRANS", "TSURR   =     -300.", "END"}), "",
       " TS,SV,CH   -3.0000E+02  0.0000E+00  0.0000E+00  0.0000E+00"},
      // CHT2 couples the zones with each other only.
      {"three zones coupled with each other only",
       air("WALL    1/MULZ    3/", {"HEATTRANS", "CHT2    =    2.0E+3 ", "END", "MULTIZONE", "END"}), "",
       " ALPHA       0.0000E+00  2.0000E+03  2.0000E+03  0.0000E+00"},
      {"engine wall correlation without the engine", air("WALL    2/", {"HEATTRANS", "CHT1    =    1.0E+5 ", "END"}),
       "", ""},
      {"engine wall correlation on the S/V given, which is 0",
       air("WALL    4/ENGI    1/", join({{"HEATTRANS", "END"}, engine_block(1)})), "", ""},
      {"surroundings given", air("WALL    1/", {"HEATTRANS", "TSURR   =      300.", "CHT1    =    1.0E+5 ", "END"}),
       "", " TS,SV,CH    3.0000E+02  0.0000E+00  1.0000E+05  0.0000E+00"},
  };
}

INSTANTIATE_TEST_SUITE_P(Surroundings, ConfigurationAccepted, ::testing::ValuesIn(surroundings_accepted()),
                         qelkin::testing::CaseName());

// ---- A nominal displacement ----------------------------------------------------------
// Data sheets give the displacement rounded: 4.5E-04 m^3 for bore 8.0E-02 m
// and stroke 9.0E-02 m, whose swept volume is pi/4 B^2 S = 4.5239E-04 m^3.
// Up to 3 per cent off, the listing names the swept volume (which the
// piston sweeps) and the compression ratio the run has (the displacement
// gives the clearance volume DISP / (CR - 1)); beyond, the block is refused.

const double kBore = 8.0e-2, kStroke = 9.0e-2, kRatio = 10.0;
const double kSwept = std::numbers::pi / 4.0 * kBore * kBore * kStroke;  // 4.52389E-04 m^3

std::string e11_4(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%11.4E", v);
  return t;
}

EngineInputs engine_with(const std::string& displacement) {
  Lines b = engine_block(1);
  for (auto& l : b) {
    if (l.rfind("DISPLACEMENT", 0) == 0) l = engine_line("DISPLACEMENT", displacement);
    if (l.rfind("BORE", 0) == 0) l = engine_line("BORE", "8.000E-02");
    if (l.rfind("STROKE", 0) == 0) l = engine_line("STROKE", "9.000E-02");
  }
  return air("ENGI    1/", b);
}

// The warning for a displacement d: the difference in per cent with two
// decimals, the clearance volume and the compression ratio of the run.
std::string nominal_warning(const std::string& written, double d, const std::string& percent) {
  const double clearance = d / (kRatio - 1.0);
  return "0     WARNING - ENGINESIMULATION block, line 18 of fort.2: \"" + engine_line("DISPLACEMENT", written) +
         "\": the displacement" + e11_4(d) + " m^3 differs\n      from the swept volume pi/4 BORE**2 STROKE =" +
         e11_4(kSwept) + " m^3 by" + percent + " %; the piston sweeps" + e11_4(kSwept) +
         " m^3\n      and the displacement gives the clearance volume DISPLACEMENT/(COMPRESSION-RATIO - 1) =" +
         e11_4(clearance) + " m^3:\n      the run has the compression ratio" + e11_4(1.0 + kSwept / clearance) + " (" +
         e11_4(kRatio) + " given)\n";
}

TEST(NominalDisplacement, TheHandComputedSweptVolume) {
  EXPECT_EQ(e11_4(kSwept), " 4.5239E-04");
  // (4.5E-04 - 4.52389E-04) / 4.52389E-04
  EXPECT_NEAR(100.0 * (4.5e-4 - kSwept) / kSwept, -0.528, 1e-3);
}

std::vector<Acceptance> nominal_displacements() {
  return {
      {"half a per cent below", engine_with("4.500E-04"), nominal_warning("4.500E-04", 4.5e-4, " -0.53"),
       " DISP,COMRAT,ROD,BORE    4.5000E-04  1.0000E+01  1.4000E-01  8.0000E-02"},
      {"three per cent below", engine_with("4.390E-04"), nominal_warning("4.390E-04", 4.39e-4, " -2.96"), ""},
      {"two per cent above", engine_with("4.610E-04"), nominal_warning("4.610E-04", 4.61e-4, "  1.90"), ""},
  };
}

INSTANTIATE_TEST_SUITE_P(NominalDisplacement, ConfigurationAccepted, ::testing::ValuesIn(nominal_displacements()),
                         qelkin::testing::CaseName());

// The swept volume as written (within the rounding of the numbers) gives
// no warning.
TEST(NominalDisplacement, TheSweptVolumeItselfIsNotNamed) {
  qelkin::testing::WorkDir wd;
  engine_with("4.5239E-04").write();
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_FALSE(contains(r.listing, "WARNING - ENGINESIMULATION block, line \"DISPLACEMENT")) << r.listing;
}

std::vector<Refusal> displacements_refused() {
  // The value as read, every digit written in view (5.4239E-04, not 5.424E-04).
  auto refused = [](const char* what, const std::string& written, const std::string& read) {
    return Refusal{what, engine_with(written),
                   "      ERROR - ENGINESIMULATION block, line 18 of fort.2: \"" + engine_line("DISPLACEMENT", written) +
                       "\": the displacement differs from the swept volume pi/4 BORE**2 STROKE =" + e11_4(kSwept) +
                       " m^3 by more than 3.0 % (read " + read + " m^3 in columns 19-32)\n"};
  };
  return {
      refused("four per cent above", "4.700E-04", "4.700E-04"),
      refused("a digit slipped", "5.4239E-04", "5.4239E-04"),
      refused("in litres", "4.5239E-01", "4.5239E-01"),
  };
}

INSTANTIATE_TEST_SUITE_P(Displacement, ConfigurationRefused, ::testing::ValuesIn(displacements_refused()),
                         qelkin::testing::CaseName());

// ---- Zone blocks without the zone option ------------------------------------------------
// Option Wall without Mulzon reads no MULTIZONE block.  With four data sets
// and MULTIZONE blocks after the second and the third, the conditions step
// read the heading of a zone block for the third and fourth data sets from
// beyond the end of the list of headings (the sanitizer build stops there).
// Such blocks were then passed over, every data set with its one zone where
// the blocks asked for other zone temperatures; they are refused before
// any data set is written, naming the first of them.
TEST(ZoneBlocksWithoutTheZoneOption, AreRefusedBeforeAnyDataSet) {
  qelkin::testing::WorkDir wd;
  const Lines zone = {"MULTIZONE", "REACTOR   1", "T       =      900.", "END"};
  const Lines heat = {"HEATTRANS", "TSURR   =      300.", "CHT1    =    1.0E+5 ", "END"};
  EngineInputs in = air("WALL    1/", join({heat, conditions_block("      500.", {"O2      =       0.5 "}), zone,
                                            conditions_block("      600.", {"O2      =       0.6 "}), zone,
                                            conditions_block("      700.", {"O2      =       0.7 "})}));
  in.write();
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, "1     ERROR - MULTIZONE block at line    28 of fort.2 is not read without option "
                                  "Mulzon: the run would have one zone\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), "(NPRESS,NVOL,NTEMP)"));
  EXPECT_FALSE(contains(read_file("stderr.txt"), "AddressSanitizer")) << read_file("stderr.txt");
}

// ---- Zone limit ----------------------------------------------------------------------
// The engine's zone model holds 50 zones; more were accepted here (up to
// 70) and refused by the engine only.

std::vector<Refusal> zones_beyond_the_limit() {
  return {
      {"fifty-one zones", air("MULZ   51/", {"MULTIZONE", "END"}),
       "      ERROR - More than  50 zones requested (option Mulzon  51)\n"},
      {"a reactor number beyond fifty", air("MULZ   50/", {"MULTIZONE", "REACTOR  51", "END"}),
       "      ERROR - REACTOR NUMBER   51 OUT OF RANGE 1 TO  50\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Zones, ConfigurationRefused, ::testing::ValuesIn(zones_beyond_the_limit()),
                         qelkin::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Zones, ConfigurationAccepted,
    ::testing::Values(Acceptance{"fifty zones", air("MULZ   50/", {"MULTIZONE", "REACTOR  50", "T       =      900.", "END"}),
                                 "        DATA FOR REACTOR50\n", ""}),
    qelkin::testing::CaseName());

// ---- Sensitivities with a zone model --------------------------------------------------
// The engine computes sensitivities for the single zone only and refused
// them after the whole preprocessing.

std::string sensitivities_refused_message() {
  return "1     ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE\n"
         "      SINGLE-ZONE MODEL (NOT THE MULTI-ZONE, WALL OR ENGINE MODELS)\n";
}

std::vector<Refusal> sensitivities_with_zones() {
  return {
      {"initial-value sensitivities with zones", air("ISEN    2/MULZ    2/", {"MULTIZONE", "END"}),
       sensitivities_refused_message()},
      {"global sensitivities with a wall",
       air("GSEN     /WALL     /", {"HEATTRANS", "TSURR   =      300.", "END"}),
       sensitivities_refused_message()},
      {"local sensitivities with the engine", air("LSEN     /ENGI    1/", engine_block(1)),
       sensitivities_refused_message()},
      {"two kinds with two zone options",
       air("ISEN     /GSEN     /MULZ    2/WALL     /",
           {"HEATTRANS", "TSURR   =      300.", "END", "MULTIZONE", "END"}),
       sensitivities_refused_message()},
  };
}

INSTANTIATE_TEST_SUITE_P(Sensitivities, ConfigurationRefused, ::testing::ValuesIn(sensitivities_with_zones()),
                         qelkin::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(Sensitivities, ConfigurationAccepted,
                         ::testing::Values(Acceptance{"single zone", air("ISEN     /GSEN     /", {}), "", ""}),
                         qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest

namespace qelpretest {
namespace {

// ---- What the engine would refuse after the whole preprocessing -----------------------
// A zone's volume share below the least the engine keeps (1e-6 of the
// total), and an engine window that closes in the five digits of the
// problem file: qelpre passed both, and the engine then refused the share
// or stopped on an end time equal to the start that no line wrote.

EngineInputs engine_window(const std::string& start, const std::string& end) {
  Lines b = engine_block(1);
  for (auto& l : b) {
    if (l.rfind("COMPUTATION-START", 0) == 0) l = engine_line("COMPUTATION-START", start);
    if (l.rfind("COMPUTATION-END", 0) == 0) l = engine_line("COMPUTATION-END", end);
  }
  return air("ENGI    1/", b);
}

// The refusals: the line as written, the value as read.
std::string share_refused(const std::string& written, const std::string& read) {
  return "      ERROR - MULTIZONE block, line 18 of fort.2: \"V%      =   " + written +
         "\": the volume share of a reactor lies between 1.0E-06 and 1 of the total volume (0 gives the reactor the "
         "rest of the volume) (read " + read + " in columns 10-19)\n";
}

// The start and the end as the problem file holds them (1PE11.4, by hand)
// and the least end it keeps apart from the start (a unit of the fifth
// digit of the start further).
std::string window_refused(const std::string& written, const std::string& start, const std::string& end,
                           const std::string& least) {
  return "      ERROR - ENGINESIMULATION block, line 25 of fort.2: \"" + engine_line("COMPUTATION-END", written) +
         "\": the problem file holds the angles with five digits, COMPUTATION-START as " + start +
         " and COMPUTATION-END as " + end + " degrees: the window closes there; write an end at least " + least +
         " degrees (read " + written + " degrees in columns 19-32)\n";
}

std::vector<Refusal> beyond_what_the_engine_runs() {
  return {
      {"volume share 1e-30", air("MULZ    2/", {"MULTIZONE", "REACTOR   1", "V%      =   1.0E-30", "END"}),
       share_refused("1.0E-30", "1.000E-30")},
      {"volume share 9.9e-7", air("MULZ    2/", {"MULTIZONE", "REACTOR   2", "V%      =   9.9E-07", "END"}),
       share_refused("9.9E-07", "9.900E-07")},
      {"window closed in five digits", engine_window("-1.8E+02", "-1.79999E+02"),
       window_refused("-1.79999E+02", "-1.8000E+02", "-1.8000E+02", "-1.7998E+02")},
      {"window closed after top dead centre", engine_window("6.0E+01", "6.000049E+01"),
       window_refused("6.000049E+01", " 6.0000E+01", " 6.0000E+01", " 6.0006E+01")},
  };
}

INSTANTIATE_TEST_SUITE_P(BeyondTheEngine, ConfigurationRefused, ::testing::ValuesIn(beyond_what_the_engine_runs()),
                         qelkin::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    BeyondTheEngine, ConfigurationAccepted,
    ::testing::Values(
        Acceptance{"volume share 1e-6", air("MULZ    2/", {"MULTIZONE", "REACTOR   2", "V%      =   1.0E-06", "END"}),
                   "", " V(%)        1.0000E+00  1.0000E-06"},
        Acceptance{"window of one unit in the fifth digit", engine_window("-1.8E+02", "-1.7998E+02"), "",
                   " NFUEL,SPEED,CABEG,CAEND"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest

namespace qelpretest {
namespace {

// ---- The mixing point's elements in every ILDM data set -------------------------------
// The one-dimensional hydrogen-air table (examples/h2-air-ildm): its MIXP
// block holds nitrogen (N2 3.76).  A data set whose mixture has argon in
// place of the nitrogen passed, and the engine failed after the whole
// integration; it is refused at its CONDITIONS block, naming the element
// and the MIXP block.  The example itself passes.
struct MixingElementCase {
  const char* what;
  const char* from;  // a line of the CONDITIONS block of the example
  const char* to;    // what it becomes
  std::string message;  // "" for a run that passes
};
void PrintTo(const MixingElementCase& c, std::ostream* os) { *os << c.what; }

class MixingPointElements : public qelkin::testing::InWorkDir,
                            public ::testing::WithParamInterface<MixingElementCase> {};

TEST_P(MixingPointElements, AreInEveryDataSetsMixture) {
  const MixingElementCase& c = GetParam();
  const std::string ex = qelkin::testing::source_dir() + "/examples/";
  std::string cfg = read_file(ex + "h2-air-ildm/fort.2.1d");
  const std::size_t conditions = cfg.find("\nCONDITIONS\n");
  ASSERT_NE(conditions, std::string::npos);
  const std::size_t at = cfg.find(c.from, conditions);
  ASSERT_NE(at, std::string::npos);
  cfg.replace(at, std::string(c.from).size(), c.to);
  write_file("fort.2", cfg);
  write_file("fort.4", read_file(ex + "h2-air/fort.4"));
  write_file("fort.9", read_file(ex + "h2-air/fort.9"));
  const ProgramRun r = run_qelpre();
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixingPointElements,
    ::testing::Values(
        MixingElementCase{"the example", "N2      =      3.76", "N2      =      3.76", ""},
        MixingElementCase{"argon for the nitrogen", "N2      =      3.76", "AR      =      3.76",
                          "1     ERROR - CONDITIONS block, line 46 of fort.2: its mixture holds no N, an element of the "
                          "mixing point\n      (the MIXP block ending in line 43 of fort.2), whose table option ILDM "
                          "analyses the data set against:\n      give the data set a species of N, or leave it out of "
                          "the MIXP block\n"},
        MixingElementCase{"a trace of nitrogen", "N2      =      3.76", "N2      =    1.0E-6", ""}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest

namespace qelpretest {
namespace {

// ---- The elements of the trajectory-generated manifold --------------------------------
// TGILM builds the region of realizable compositions from the first NE + 2
// species (examples/h2-air-tgilm: 4 elements, the first 6 species N2, AR,
// H2, O2, H2O, OH).  With argon (inert, and not in the mixture) moved
// behind them the engine ended in the manifold stage with "unitv called
// with zero vector"; qelpre refuses it at the option and names the species.
struct SpeciesOrderCase {
  const char* what;
  const char* species;  // the two lines of the SPECIES block
  std::string message;  // "" for a run that passes
};
void PrintTo(const SpeciesOrderCase& c, std::ostream* os) { *os << c.what; }

class TrajectoryManifoldElements : public qelkin::testing::InWorkDir,
                                   public ::testing::WithParamInterface<SpeciesOrderCase> {};

TEST_P(TrajectoryManifoldElements, AreHeldByTheFirstSpecies) {
  const SpeciesOrderCase& c = GetParam();
  const std::string ex = qelkin::testing::source_dir() + "/examples/h2-air-tgilm/";
  std::string cfg = read_file(ex + "fort.2");
  const std::string species =
      "N2      ,AR      ,H2      *O2      *H2O     *OH      *H       ,\nO       ,HO2     ,H2O2    ,";
  const std::size_t at = cfg.find(species);
  ASSERT_NE(at, std::string::npos);
  cfg.replace(at, species.size(), c.species);
  write_file("fort.2", cfg);
  write_file("fort.4", read_file(ex + "fort.4"));
  // With the record of CO (GRI-Mech 3.0, as in examples/gri30-methane),
  // which no species of the example reads.
  const std::string gri = read_file(qelkin::testing::source_dir() + "/examples/gri30-methane/fort.9");
  std::size_t co = gri.find("\nCO      GRI-Mech");
  ASSERT_NE(co, std::string::npos);
  std::size_t end = co + 1;
  for (int line = 0; line < 4; ++line) end = gri.find('\n', end) + 1;
  write_file("fort.9", read_file(ex + "fort.9") + gri.substr(co + 1, end - co - 1));
  const ProgramRun r = run_qelpre();
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
}

std::string not_held(const std::string& element, const std::string& place, int number) {
  return "1     ERROR - Option TGILM 1 builds the region of realizable compositions from the first 6 species of the "
         "SPECIES block\n      (as many as the 4 elements and two more), and none of them holds " + element +
         ": the basis of the region would have a zero column\n"
         "      OPTIONS block, line 11 of fort.2: \"STAT     /TSO      /ILDM     /TGIL     /\"\n"
         "      the value in columns 37-39 asks for the table: put a species of the element among the first species, "
         "or run the table without this option\n" + place + "\n      the species above is species no.   " +
         std::to_string(number) + " of the SPECIES block, the first that holds " + element +
         ": write it among the first 6 species\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrajectoryManifoldElements,
    ::testing::Values(
        SpeciesOrderCase{"the example",
                         "N2      ,AR      ,H2      *O2      *H2O     *OH      *H       ,\nO       ,HO2     ,H2O2    ,",
                         ""},
        SpeciesOrderCase{"argon eighth",
                         "N2      ,H2      *O2      *H2O     *OH      *H       ,O       ,\nAR      ,HO2     ,H2O2    ,",
                         not_held("AR", "      SPECIES block, line 15 of fort.2, columns 1-8: \"AR\"", 8)},
        SpeciesOrderCase{"nitrogen seventh",
                         "AR      ,H2      *O2      *H2O     *OH      *H       ,N2      ,\nO       ,HO2     ,H2O2    ,",
                         not_held("N", "      SPECIES block, line 14 of fort.2, columns 55-62: \"N2\"", 7)},
        SpeciesOrderCase{"hydrogen from the water",
                         "N2      ,AR      ,O2      *H2O     *OH      *O       ,H2      *\nH       ,HO2     ,H2O2    ,",
                         ""},
        // The region's corners are solved for exactly four elements: with
        // CO added (carbon, a fifth) the engine ended with the abnormal-end
        // banner alone, "vert: coded for ne=4, not ne=5" on standard error.
        SpeciesOrderCase{"a fifth element",
                         "N2      ,AR      ,H2      *O2      *H2O     *OH      *H       ,\nO       ,HO2     ,H2O2    ,"
                         "CO      ,",
                         "1     ERROR - Option TGILM 1 builds the region of realizable compositions of exactly 4 "
                         "elements;\n      the species of the SPECIES block hold 5 (H C O N AR)\n"
                         "      OPTIONS block, line 11 of fort.2: \"STAT     /TSO      /ILDM     /TGIL     /\"\n"
                         "      the value in columns 37-39 asks for the table: give it species of exactly 4 elements, "
                         "or run the table without this option\n"
                         "      SPECIES block, line 15 of fort.2, columns 28-35: \"CO\"\n"
                         "      the species above is species no.  11 of the SPECIES block, the first that holds C, "
                         "element 5: leave out the species of that element\n"},
        SpeciesOrderCase{"CO among the first six",
                         "N2      ,AR      ,H2      *O2      *H2O     *CO      *H       ,\nO       ,HO2     ,H2O2    ,"
                         "OH      ,",
                         "1     ERROR - Option TGILM 1 builds the region of realizable compositions of exactly 4 "
                         "elements;\n      the species of the SPECIES block hold 5 (H C O N AR)\n"},
        SpeciesOrderCase{"three elements",
                         "N2      ,H2      *O2      *H2O     *OH      *H       ,O       ,\nHO2     ,H2O2    ,",
                         "1     ERROR - Option TGILM 1 builds the region of realizable compositions of exactly 4 "
                         "elements;\n      the species of the SPECIES block hold 3 (H O N)\n"
                         "      OPTIONS block, line 11 of fort.2: \"STAT     /TSO      /ILDM     /TGIL     /\"\n"
                         "      the value in columns 37-39 asks for the table: give it species of exactly 4 elements, "
                         "or run the table without this option\n      ***"},
        // The corners are solved from the first NE + 2 species.
        SpeciesOrderCase{"five species",
                         "N2      ,AR      ,H2      *O2      *H2O     *\n        ,        ,        ,",
                         "1     ERROR - Option TGILM 1 builds the region of realizable compositions from the first 6 "
                         "species of the SPECIES block\n      (as many as the 4 elements and two more), and the block "
                         "holds 5\n      OPTIONS block, line 11 of fort.2: \"STAT     /TSO      /ILDM     /TGIL     /\"\n"
                         "      the value in columns 37-39 asks for the table: write at least 6 species, or run the "
                         "table without this option\n"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
