// The wall, zone and engine blocks read as written, through runs of the built
// preprocessor: every keyword of an engine block given once and every one
// its mode reads given; every block ended by its END line before the next
// heading; every zone of a zone block given once and within the count of
// option Mulzon; every such block read by an option; only profiles that the
// model follows; and option pairs the engine refuses.  Each case of the
// tables was accepted before and ended in a run with other values than the
// ones written (or failed far from the cause in the engine).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

using Lines = std::vector<std::string>;

// Air at 400 K.  The configuration has its lines at fixed places: options at
// line 2, the conditions block from line 7 with its pushed lines from line
// 13 (here `more`, then O2 and N2), the blocks after it.
EngineInputs air(const std::string& options, const Lines& blocks, const Lines& more = {}) {
  EngineInputs in;
  in.options = "TSO      /" + options;
  for (const auto& l : more) in.conditions.push_back(l);
  in.conditions.push_back("O2      =      0.21 ");
  in.conditions.push_back("N2      =      0.79 ");
  in.blocks = blocks;
  return in;
}

// The engine block of the mode without the lines of `key`, with `extra`
// before its END line.
Lines engine(int mode, const std::string& key, const Lines& extra = {}) {
  Lines b = engine_block(mode);
  if (!key.empty()) std::erase_if(b, [&](const std::string& l) { return l.rfind(key, 0) == 0; });
  b.insert(b.end() - 1, extra.begin(), extra.end());
  return b;
}

// A point line: value in columns 10-19, time in columns 34-43.
std::string point(const std::string& name, const std::string& value, const std::string& time) {
  std::string l = name;
  l.resize(8, ' ');
  l += "=" + std::string(10 - value.size(), ' ') + value + std::string(14, ' ') + std::string(10 - time.size(), ' ') +
       time;
  return l;
}

struct Refusal {
  const char* what;
  EngineInputs inputs;
  std::string message;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class BlockRefused : public qelkin::testing::InWorkDir, public ::testing::WithParamInterface<Refusal> {};

// The message and the banner, exit status 1, and no data set in fort.3.
TEST_P(BlockRefused, WithItsMessageAndNoDataSet) {
  const Refusal& c = GetParam();
  c.inputs.write();
  ProgramRun r = run_qelpre_with_input("\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), "(NPRESS,NVOL,NTEMP)")) << read_file("fort.3");
}

// ---- Engine keywords ----------------------------------------------------------------
// The engine block starts at line 16: heading, FOUR-STROKE, DISPLACEMENT
// (18), COMPRESSION-RATIO, CONNECTING-ROD, BORE (21), STROKE, ENGINE-SPEED,
// COMPUTATION-START (24), COMPUTATION-END (25), END.  A repeat used to win
// and to count for a keyword missing: BORE twice without STROKE ran with
// STROKE 0; COMPUTATION-START twice without COMPUTATION-END ran to 0 degrees.

std::vector<Refusal> engine_keywords() {
  return {
      {"a keyword twice for one missing",
       air("ENGI    1/", engine(1, "STROKE", {engine_line("BORE", "9.0E-02")})),
       "1     ERROR - ENGINESIMULATION block: BORE is given twice, in lines    21 and    25 of fort.2\n"},
      {"the start angle twice for the end angle",
       air("ENGI    1/", engine(1, "COMPUTATION-END", {engine_line("COMPUTATION-START", "0.0E+00")})),
       "1     ERROR - ENGINESIMULATION block: COMPUTATION-START is given twice, in lines    24 and    25 of fort.2\n"},
      {"the same value twice", air("ENGI    1/", engine(1, "", {engine_line("ENGINE-SPEED", "2.0E+03")})),
       "1     ERROR - ENGINESIMULATION block: ENGINE-SPEED is given twice, in lines    23 and    26 of fort.2\n"},
      // A keyword of another mode counted for one of the mode's own.
      {"a keyword of mode 2 in place of one of mode 1",
       air("ENGI    1/", engine(1, "STROKE", {engine_line("LAMBDA", "1.0E+00")})),
       "      LAMBDA is not read in engine mode 1 (option Engine 1); it is read from mode 2 on:\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(EngineKeywords, BlockRefused, ::testing::ValuesIn(engine_keywords()),
                         qelkin::testing::CaseName());

// ---- Blocks without their END line -----------------------------------------------------
// Two data sets with an engine block each: the first without its END line
// took in the heading of the second as a keyword and then its values (data
// set 1 ran with the speed of block 2).

std::vector<Refusal> blocks_without_end() {
  const Lines first = {"ENGINESIMULATION",
                       engine_line("DISPLACEMENT", "4.5239E-04"),
                       engine_line("COMPRESSION-RATIO", "1.0E+01"),
                       engine_line("CONNECTING-ROD", "1.4E-01"),
                       engine_line("BORE", "8.0E-02"),
                       engine_line("STROKE", "9.0E-02"),
                       engine_line("ENGINE-SPEED", "1.0E+03"),
                       engine_line("COMPUTATION-START", "-1.8E+02"),
                       engine_line("COMPUTATION-END", "6.0E+01")};
  const Lines second = {"CONDITIONS",          "TEND    =    1.0E-3 ", "NT      =       10. ",
                        "T       =      500. ", "P       =        1. ", "V       =       1.0 ",
                        "O2      =      0.21 ", "N2      =      0.79 ", "END"};
  return {
      // Lines 16-24 the second conditions block, 25-33 the first engine
      // block, 34 the second engine block.
      {"an engine block before the next one", air("ENGI    1/", join({second, first, engine(1, "")})),
       "1     ERROR - ENGINESIMULATION block, line 34 of fort.2: \"ENGINESIMULATION\"\n"
       "      this heading stands inside the ENGINESIMULATION block of line 25: that block has no END line\n"},
      // The heading compared on as many characters as the block table says
      // (16): a letter after them is still the heading of the next block,
      // not a key the block does not know.
      {"an engine block before the next one, its heading run on",
       air("ENGI    1/", join({second, first, [] {
             Lines next = engine(1, "");
             next[0] = "ENGINESIMULATIONS";
             return next;
           }()})),
       "1     ERROR - ENGINESIMULATION block, line 34 of fort.2: \"ENGINESIMULATIONS\"\n"
       "      this heading stands inside the ENGINESIMULATION block of line 25: that block has no END line\n"},
      // Lines 16-24 the first engine block, 25 the second conditions block.
      {"an engine block before a conditions block", air("ENGI    1/", join({first, second, engine(1, "")})),
       "1     ERROR - ENGINESIMULATION block, line 25 of fort.2: \"CONDITIONS\"\n"
       "      this heading stands inside the ENGINESIMULATION block of line 16: that block has no END line\n"},
      {"a zone block before a wall block",
       air("MULZ    2/WALL    1/",
           {"MULTIZONE", "REACTOR   2", "T       =      450.", "HEATTRANS", "TSURR   =      300.", "END"}),
       "1     ERROR - MULTIZONE block, line 19 of fort.2: \"HEATTRANS\"\n"
       "      this heading stands inside the MULTIZONE block of line 16: that block has no END line\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(WithoutEnd, BlockRefused, ::testing::ValuesIn(blocks_without_end()),
                         qelkin::testing::CaseName());

// ---- Zones -----------------------------------------------------------------------------
// The zone block starts at line 16.  A zone given twice mixed the lines of
// its two parts; the lines of a zone beyond option Mulzon were dropped when
// a zone within the count came after it (only the last number was compared).

std::vector<Refusal> zones() {
  return {
      {"a zone twice",
       air("MULZ    2/", {"MULTIZONE", "REACTOR   2", "T       =      900.", "REACTOR   2", "V%      =      0.5 ",
                         "END"}),
       "      ERROR - MULTIZONE block: reactor  2 is given twice, in lines    17 and    19 of fort.2\n"},
      {"zone 1 as 0 and as 1",
       air("MULZ    2/", {"MULTIZONE", "REACTOR   0", "T       =      900.", "REACTOR   1", "END"}),
       "      ERROR - MULTIZONE block: reactor  1 is given twice, in lines    17 and    19 of fort.2\n"},
      {"a zone beyond the count before one within",
       air("MULZ    2/", {"MULTIZONE", "REACTOR   3", "T       =      900.", "REACTOR   2", "T       =      950.",
                         "END"}),
       "      ERROR - TOO MUCH MULZON CONDITIONS SPECIFIED\n"
       "      MULTIZONE block, line 17 of fort.2: reactor  3 lies beyond the  2 zones of option Mulzon\n"},
      {"the last zone beyond the count", air("MULZ    2/", {"MULTIZONE", "REACTOR   3", "T       =      900.", "END"}),
       "      ERROR - TOO MUCH MULZON CONDITIONS SPECIFIED\n"
       "      MULTIZONE block, line 17 of fort.2: reactor  3 lies beyond the  2 zones of option Mulzon\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Zones, BlockRefused, ::testing::ValuesIn(zones()), qelkin::testing::CaseName());

// ---- Blocks that no option reads -------------------------------------------------------
// The run had one zone, or no engine, where the block asked for them.

std::vector<Refusal> blocks_not_read() {
  return {
      {"a zone block without option Mulzon",
       air("", {"MULTIZONE", "REACTOR   1", "T       =      900.", "END"}),
       "1     ERROR - MULTIZONE block at line    16 of fort.2 is not read without option Mulzon: the run would have "
       "one zone\n      (set option Mulzon or remove the block)\n"},
      {"a zone block with option Wall only",
       air("WALL    1/", {"HEATTRANS", "END", "MULTIZONE", "REACTOR   1", "T       =      900.", "END"}),
       "1     ERROR - MULTIZONE block at line    18 of fort.2 is not read without option Mulzon"},
      {"an engine block without option Engine", air("", engine_block(1)),
       "1     ERROR - ENGINESIMULATION block at line    16 of fort.2 is not read without option Engine: the run would "
       "have no engine\n      (set option Engine or remove the block)\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(NotRead, BlockRefused, ::testing::ValuesIn(blocks_not_read()), qelkin::testing::CaseName());

// A wall block without option Wall is named, and the run goes on without
// wall heat transfer: the front end keeps the HEATTRANS block it wrote after
// the conditions block when option Wall is switched off.
TEST(WallBlockWithoutTheWallOption, IsNamedInTheListing) {
  qelkin::testing::WorkDir wd;
  air("", {"HEATTRANS", "S/V     =    2.0E+2 ", "TSURR   =      300. ", "CHT1    =    1.0E+5 ", "END"}).write();
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(contains(r.listing, "0     WARNING - HEATTRANS block at line    16 of fort.2 is not read without option "
                                  "Wall: no heat crosses the wall\n"))
      << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), " TS,SV,CH"));
}

// ---- Profiles the model does not follow ---------------------------------------------------
// The zone models put the zones into the total volume of the V points (the
// engine: of the piston) and take the first P point as the initial
// pressure: with P points 1 -> 2 bar every row stayed at 1 bar.  The
// engine follows no V point either.  The second point is line 13 of fort.2.

const Lines kTwoPressures = {point("P", "2.", "1.0E-3")};
const Lines kTwoVolumes = {point("V", "0.5", "1.0E-3")};

std::string profile_refused(const std::string& line, const std::string& model, const std::string& why) {
  return "1     ERROR - CONDITIONS block, line 13 of fort.2: \"" + line + "\"\n      " + model + " " + why + "\n";
}
const std::string kZonePressure =
    "follows no pressure profile: the first P point is the initial pressure, the V points give the total volume";
const std::string kEnginePressure =
    "follows no pressure profile: the first P point is the initial pressure, the piston gives the volume";

std::vector<Refusal> profiles() {
  const std::string p2 = point("P", "2.", "1.0E-3"), v2 = point("V", "0.5", "1.0E-3");
  return {
      {"pressure profile with zones", air("MULZ    2/", {"MULTIZONE", "END"}, kTwoPressures),
       profile_refused(p2, "the zone model (option Mulzon 2)", kZonePressure)},
      {"pressure profile with a wall", air("WALL    1/", {"HEATTRANS", "END"}, kTwoPressures),
       profile_refused(p2, "the zone model (option Wall 1)", kZonePressure)},
      {"pressure profile with a prescribed volume and zones",
       air("VPRO     /MULZ    2/", {"MULTIZONE", "END"}, kTwoPressures),
       profile_refused(p2, "the zone model (option Mulzon 2)", kZonePressure)},
      {"pressure profile with the engine", air("ENGI    1/", engine_block(1), kTwoPressures),
       profile_refused(p2, "the engine model (option Engine 1)", kEnginePressure)},
      {"volume profile with the engine", air("ENGI    1/MULZ    2/", join({engine_block(1), {"MULTIZONE", "END"}}),
                                             kTwoVolumes),
       profile_refused(v2, "the engine model (option Mulzon 2, Engine 1)",
                       "follows no volume profile: the piston gives the cylinder volume")},
      {"temperature points with a wall", air("WALL    1/", {"HEATTRANS", "END"}, {point("T", "500.", "1.0E-3")}),
       profile_refused(point("T", "500.", "1.0E-3"), "the zone model (option Wall 1)",
                       "follows no temperature profile: the first T point is the initial temperature")},
      // Refused by the engine only, after the whole preprocessing.
      {"temperature profile with zones", air("TPRO     /MULZ    2/", {"MULTIZONE", "END"}),
       "1     ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)\n"
       "      FOLLOW NO TEMPERATURE PROFILE AND HAVE NO DETONATION MODEL (OPTION TPROFILE)\n"},
      {"detonation model with a wall", air("TPRO    2/WALL    1/", {"HEATTRANS", "END"}),
       "1     ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)\n"
       "      FOLLOW NO TEMPERATURE PROFILE AND HAVE NO DETONATION MODEL (OPTION TPROFILE)\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Profiles, BlockRefused, ::testing::ValuesIn(profiles()), qelkin::testing::CaseName());

// A volume profile is what the zones follow, with or without option
// VProfile: both give the same data set.
TEST(VolumeProfileWithZones, IsAcceptedWithOrWithoutOptionVProfile) {
  std::string data_sets[2];
  const char* options[2] = {"MULZ    2/", "VPRO     /MULZ    2/"};
  for (int k = 0; k < 2; ++k) {
    qelkin::testing::WorkDir wd;
    air(options[k], {"MULTIZONE", "REACTOR   2", "T       =      450.", "END"}, kTwoVolumes).write();
    ProgramRun r = run_qelpre();
    ASSERT_EQ(r.status, 0) << r.listing;
    const std::string fort3 = read_file("fort.3");
    data_sets[k] = fort3.substr(fort3.find("(NPRESS,NVOL,NTEMP)"));
    EXPECT_TRUE(contains(fort3, " V(REL.) :  5.000E-01   AT TIME = 1.000E-03")) << fort3;
  }
  EXPECT_EQ(data_sets[0], data_sets[1]);
}

// ---- Options the engine refuses -------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(Options, BlockRefused,
                         ::testing::Values(Refusal{"local and global sensitivities", air("LSEN     /GSEN     /", {}),
                                                   "1     ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE\n"}),
                         qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
