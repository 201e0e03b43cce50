// The wall, zone and engine blocks of a configuration with several
// conditions blocks: each data set gets its own, in the layout the front end
// writes (HEATTRANS right after its CONDITIONS block) and in the layouts a
// person writes by hand; counts that leave a block or a data set without its
// partner are refused; wall values that no wall can have are refused with
// the block, the line and the value.  Runs of the built preprocessor.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

using Lines = std::vector<std::string>;

// Oxygen, nitrogen and water, no reactions; the blocks after the species
// block as given.
void write_inputs(const std::string& options, const Lines& blocks) {
  std::string t = "OPTIONS\n" + options + "\nEND\nSPECIES\nO2      ,N2      ,H2O     ,\nEND\n";
  for (const auto& l : blocks) t += l + "\n";
  write_file("fort.2", t);
  write_file("fort.4", empty_mechanism());
  write_file("fort.9", thermo_text({o2(), n2(), h2o()}));
}

Lines conditions(const std::string& temperature) {
  return {"CONDITIONS",          "TEND    =    2.0E-3 ", "NT      =       10. ", "T       =" + temperature + " ",
          "P       =   1.01325 ", "V       =       1.0 ", "O2      =      0.21 ", "N2      =      0.79 ",
          "END"};
}
const Lines kFirst = conditions("     1000."), kSecond = conditions("     1200.");

Lines heattrans(const std::string& cht1) {
  return {"HEATTRANS", "S/V     =    2.0E+2 ", "TSURR   =      300. ", "CHT1    =" + cht1 + " ", "END"};
}
const Lines kCooled = heattrans("    1.0E+5"), kAdiabatic = heattrans("        0.");

// The records of a label, up to the end of their short fields (the values
// carried in full after them are checked in program_test.cpp).
Lines lines_starting(const std::string& text, const std::string& label) {
  Lines out;
  for (const auto& l : lines_of(text)) {
    if (l.rfind(label, 0) != 0) continue;
    std::string shortened = l;
    for (const auto& [record, cut] : {std::pair<const char*, std::size_t>{" P(PA) ", 43}, {" V(REL.)", 43},
                                       {" T(K)    :", 43}, {" TB,TE,NT", 72}, {" AT,RT,ST", 72}, {" TS,SV,CH", 72}}) {
      if (l.rfind(record, 0) == 0 && l.size() > cut) {
        shortened = l.substr(0, cut);
        shortened.erase(shortened.find_last_not_of(' ') + 1);
      }
    }
    out.push_back(shortened);
  }
  return out;
}

class DataSetBlocks : public qelkin::testing::InWorkDir {};

// Two data sets at 1000 and 1200 K with walls of their own (CHT1 1E+5 and
// 0): the same problem file whichever way the four blocks are laid out.
// Before, every data set took the first HEATTRANS block of the file (CHT1
// 1E+5 twice), or a layout was refused ("would be read again") or lost its
// second data set.
TEST_F(DataSetBlocks, EachDataSetGetsItsOwnWallBlockInEveryLayout) {
  struct Layout {
    const char* what;
    Lines blocks;
  };
  const Layout layouts[] = {
      {"each conditions block followed by its wall block", join({kFirst, kCooled, kSecond, kAdiabatic})},
      {"each wall block before its conditions block", join({kCooled, kFirst, kAdiabatic, kSecond})},
      {"the conditions blocks first", join({kFirst, kSecond, kCooled, kAdiabatic})},
      {"the wall blocks first", join({kCooled, kAdiabatic, kFirst, kSecond})},
  };
  std::string reference;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    qelkin::testing::WorkDir wd;
    write_inputs("TSO      /WALL     /", l.blocks);
    ProgramRun r = run_qelpre();
    ASSERT_EQ(r.status, 0) << r.listing;
    const std::string fort3 = read_file("fort.3");
    EXPECT_EQ(lines_starting(fort3, " T(K)"), (Lines{" T(K)    :  1.000E+03   AT TIME = 0.000E+00",
                                                    " T(K)    :  1.200E+03   AT TIME = 0.000E+00"}));
    EXPECT_EQ(lines_starting(fort3, " TS,SV,CH"), (Lines{" TS,SV,CH    3.0000E+02  2.0000E+02  1.0000E+05  0.0000E+00",
                                                        " TS,SV,CH    3.0000E+02  2.0000E+02  0.0000E+00  0.0000E+00"}));
    EXPECT_EQ(lines_starting(fort3, " ALPHA"), (Lines{" ALPHA       1.0000E+05  0.0000E+00",
                                                     " ALPHA       0.0000E+00  0.0000E+00"}));
    EXPECT_TRUE(contains(r.listing, "        Constant in Newtons law     = 0.100E+06 J/K*s?\n"));
    EXPECT_TRUE(contains(r.listing, "        Constant in Newtons law     = 0.000E+00 J/K*s?\n"));
    if (reference.empty()) reference = fort3;
    EXPECT_EQ(fort3, reference);
  }
}

// The case of the report: option Mulzon 1 with the wall, each conditions
// block followed by its HEATTRANS and an empty MULTIZONE block.
TEST_F(DataSetBlocks, ZonesAndWallsOfTheirOwn) {
  const Lines zones = {"MULTIZONE", "END"};
  write_inputs("TSO      /MULZ    1/WALL     /", join({kFirst, kCooled, zones, kSecond, kAdiabatic, zones}));
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string fort3 = read_file("fort.3");
  EXPECT_EQ(lines_starting(fort3, " ALPHA"), (Lines{" ALPHA       1.0000E+05  0.0000E+00",
                                                   " ALPHA       0.0000E+00  0.0000E+00"}));
  EXPECT_EQ(lines_starting(fort3, " T(K)     :"), (Lines{" T(K)     :  1.0000E+03", " T(K)     :  1.2000E+03"}));
}

// Two engines, compression ratio 16 and 10: the listing and the ENGINE
// records of each data set show its own (16 twice before).
TEST_F(DataSetBlocks, EachDataSetGetsItsOwnEngineBlock) {
  auto engine = [](const std::string& ratio) {
    Lines b = engine_block(1);
    for (auto& l : b)
      if (l.rfind("COMPRESSION-RATIO", 0) == 0) l = engine_line("COMPRESSION-RATIO", ratio);
    return b;
  };
  const Lines e16 = engine("1.6E+01"), e10 = engine("1.0E+01");
  for (const Lines& blocks : {join({kFirst, e16, kSecond, e10}), join({e16, e10, kFirst, kSecond})}) {
    qelkin::testing::WorkDir wd;
    write_inputs("TSO      /ENGI    1/", blocks);
    ProgramRun r = run_qelpre();
    ASSERT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(lines_starting(read_file("fort.3"), " DISP,COMRAT"),
              (Lines{" DISP,COMRAT,ROD,BORE    4.5239E-04  1.6000E+01  1.4000E-01  8.0000E-02",
                     " DISP,COMRAT,ROD,BORE    4.5239E-04  1.0000E+01  1.4000E-01  8.0000E-02"}));
    EXPECT_EQ(lines_starting(r.listing, "        Compression-ratio"),
              (Lines{"        Compression-ratio       = 1.600E+01 (-) ",
                     "        Compression-ratio       = 1.000E+01 (-) "}));
  }
}

// More than one block of a kind, but not one per conditions block: which
// block goes with which data set cannot be told, so the run is refused
// before the first data set is written (a block is never dropped).
TEST_F(DataSetBlocks, CountsThatLeaveABlockWithoutItsDataSetAreRefused) {
  struct Case {
    const char* what;
    std::string options;
    Lines blocks;
    std::string message;
  };
  const Case cases[] = {
      {"two wall blocks for one data set", "TSO      /WALL     /", join({kFirst, kCooled, kAdiabatic}),
       "1     ERROR -    2 HEATTRANS blocks for   1 CONDITIONS blocks: a data set takes the HEATTRANS block\n"
       "      of its own number (the n-th block for the n-th CONDITIONS block) or the only one there is\n"
       "      Headings in fort.2: HEATTRANS at lines    16    21\n"
       "      Headings in fort.2: CONDITIONS at lines     7\n"},
      {"two engine blocks for three data sets", "TSO      /ENGI    1/",
       join({kFirst, engine_block(1), kSecond, engine_block(1), kFirst}),
       "1     ERROR -    2 ENGINESIMULATION blocks for   3 CONDITIONS blocks: a data set takes the "
       "ENGINESIMULATION block\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    write_inputs(c.options, c.blocks);
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, "      ERROR - Wrong operation of HOICON\n \n0" + std::string(79, '*') + "\n" +
                                         kBanner))
        << r.listing;
    EXPECT_TRUE(ends_with(read_file("fort.3"), " SPEC. Flags     0  0  0\n"));
  }
}

// Wall values that no wall has: the surroundings at or below 0 K, a negative
// coefficient (heat flowing from cold to hot: a 300 K wall heated the gas
// above its adiabatic temperature), a negative surface also with the
// engine's wall correlation.  The message names the block, the line as
// written and the value read.
struct WallRefusal {
  const char* what;
  std::string options;
  Lines blocks;
  std::string message;
};
void PrintTo(const WallRefusal& c, std::ostream* os) { *os << c.what; }

Lines wall_with(const std::string& line) { return {"HEATTRANS", "TSURR   =      300. ", line, "END"}; }

std::vector<WallRefusal> wall_refusals() {
  const std::string wall = "TSO      /WALL     /";
  return {
      {"negative coefficient towards the wall", wall, join({kFirst, wall_with("CHT1    =   -1.0E+5")}),
       "      ERROR - HEATTRANS block, line 18 of fort.2: \"CHT1    =   -1.0E+5\": the heat-transfer constant towards the wall "
       "cannot be negative (read -1.000E+05 in columns 10-19)\n"},
      {"negative coefficient between zones", wall, join({kFirst, wall_with("CHT2    =   -1.0E+3")}),
       "      ERROR - HEATTRANS block, line 18 of fort.2: \"CHT2    =   -1.0E+3\": the heat-transfer constant between zones "
       "cannot be negative (read -1.000E+03 in columns 10-19)\n"},
      {"surroundings below zero kelvin", wall,
       join({kFirst, {"HEATTRANS", "TSURR   =     -300.", "CHT1    =    1.0E+5", "END"}}),
       "      ERROR - HEATTRANS block, line 17 of fort.2: \"TSURR   =     -300.\": the temperature of the surroundings must be "
       "positive (absolute) (read -3.000E+02 K in columns 10-19)\n"},
      {"surroundings at zero kelvin", wall,
       join({kFirst, {"HEATTRANS", "TSURR   =        0.", "CHT1    =    1.0E+5", "END"}}),
       "      ERROR - HEATTRANS block, line 17 of fort.2: \"TSURR   =        0.\": the temperature of the surroundings must be "
       "positive (absolute) (read 0.000E+00 K in columns 10-19)\n"},
      {"negative surface with the engine correlation", "TSO      /WALL    4/ENGI    1/",
       join({kFirst, wall_with("S/V     =     -200."), engine_block(1)}),
       "      ERROR - HEATTRANS block, line 18 of fort.2: \"S/V     =     -200.\": the surface-to-volume ratio cannot be negative "
       "(read -2.000E+02 1/m in columns 10-19)\n"},
      {"wall block of the second data set", wall, join({kFirst, kCooled, kSecond, wall_with("CHT1    =     -10.")}),
       "      ERROR - HEATTRANS block, line 32 of fort.2: \"CHT1    =     -10.\": the heat-transfer constant towards the wall "
       "cannot be negative (read -1.000E+01 in columns 10-19)\n"},
      {"negative coefficient between two zones", "TSO      /MULZ    2/WALL    1/",
       join({kFirst, kCooled, {"MULTIZONE", "REACTOR   1", "CHT     =   -1.0E+3", "END"}}),
       "      ERROR - MULTIZONE block, line 23 of fort.2: \"CHT     =   -1.0E+3\": the heat-transfer constant between zones "
       "cannot be negative (read -1.000E+03 in columns 10-19)\n"},
  };
}

class WallValues : public DataSetBlocks, public ::testing::WithParamInterface<WallRefusal> {};

TEST_P(WallValues, AreRefusedNamingBlockLineAndValue) {
  const WallRefusal& c = GetParam();
  write_inputs(c.options, c.blocks);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, c.message + kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, WallValues, ::testing::ValuesIn(wall_refusals()), qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
