// Every refusal names the file and the line a user mends, and what to
// write there: refusals of a mixture that sums to nothing, of a zone line,
// of an option combination, of a table range and of a third body that the
// COLL block does not give.  Runs of the built preprocessor on the
// examples, each spoilt in one line; the message must stand in the
// listing with its line, and the run ends with the banner and status 1.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"

namespace qelpretest {
namespace {

struct Spoilt {
  const char* what;
  const char* folder;  // below the source tree
  const char* fort2;   // the configuration of the folder used as fort.2
  const char* file;    // the file spoilt
  std::string from, to;
  std::vector<std::string> said;  // lines of the listing, in this order
};

void PrintTo(const Spoilt& s, std::ostream* os) { *os << s.what; }

// The folder's inputs; fort.4 and fort.9 of the hydrogen-air example where
// the folder has none.
void write_inputs(const Spoilt& s) {
  const auto src = std::filesystem::path(qelkin::testing::source_dir());
  const auto dir = src / s.folder;
  std::filesystem::copy_file(dir / s.fort2, "fort.2", std::filesystem::copy_options::overwrite_existing);
  for (const char* f : {"fort.4", "fort.9"}) {
    const auto own = dir / f;
    std::filesystem::copy_file(std::filesystem::exists(own) ? own : src / "examples/h2-air" / f, f,
                               std::filesystem::copy_options::overwrite_existing);
  }
  edit(s.file, s.from, s.to);
}

class RefusalsNameTheirLine : public ::testing::TestWithParam<Spoilt> {};

TEST_P(RefusalsNameTheirLine, TheMessageNamesTheFileTheLineAndWhatToWrite) {
  const Spoilt& s = GetParam();
  qelkin::testing::WorkDir wd;
  write_inputs(s);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  std::size_t at = 0;
  for (const std::string& line : s.said) {
    const std::size_t found = r.listing.find(line, at);
    ASSERT_NE(found, std::string::npos) << "not found after the lines before it: " << line << "\n" << r.listing;
    at = found + line.size();
  }
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

const char* const kH2 = "examples/h2-air";

std::string repeated(const std::string& line, int n) {
  std::string t;
  for (int k = 0; k < n; ++k) t += line;
  return t;
}
const char* const kZones = "examples/h2-air-multizone";

// Lines of the SPECIES block naming X1 ... Xn, seven a line.
std::string species_lines(int n) {
  std::string t;
  for (int k = 1; k <= n; ++k) {
    t += ("X" + std::to_string(k) + "        ").substr(0, 8) + ",";
    if (k % 7 == 0 || k == n) t += "\n";
  }
  return t;
}
const char* const kSpeciesEnd = "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusalsNameTheirLine,
    ::testing::Values(
        // Every species of the mixture 0: the sum cannot be normalised.
        Spoilt{"mixture of nothing", kH2, "fort.2", "fort.2",
               "H2      =       2.0 \nO2      =       1.0 \nN2      =      3.76 ",
               "H2      =       0.0 \nO2      =       0.0 \nN2      =       0.0 ",
               {"ERROR - Mole fractions of the initial mixture sum to  0.000E+00\n",
                "      CONDITIONS block of line 17 of fort.2: give the amounts of the species of the mixture, each at "
                "least 0 and their sum above 0 (H2      =        2.)\n",
                "ERROR - Wrong operation of HOICON"}},
        // The same in a composition block of the manifold set-up.
        Spoilt{"composition of nothing", "examples/h2-air-ildm", "fort.2.1d", "fort.2",
               "MIXP\nP       =   1.01325\nT       =     1000.\nH2      =        2.\nO2      =        1.\n"
               "N2      =      3.76",
               "MIXP\nP       =   1.01325\nT       =     1000.\nH2      =        0.\nO2      =        0.\n"
               "N2      =        0.",
               {"ERROR - Mole fractions of the composition sum to  0.000E+00\n",
                "      MIXP block of line 37 of fort.2: give the amounts of the species of the mixture",
                "ERROR - Wrong operation of CHICON"}},
        // A zone whose own species lines give it no gas.
        Spoilt{"zone of nothing", kZones, "fort.2", "fort.2", "T       =     1100.\n",
               "T       =     1100.\nH2      =        0.\n",
               {"ERROR - MOLE FRACTIONS OF REACTOR  2 SUM TO ZERO\n",
                "      MULTIZONE block, line 29 of fort.2: the species lines of reactor  2 from this line on: give the "
                "amounts of its species"}},
        Spoilt{"zone number beyond every zone", kZones, "fort.2", "fort.2", "REACTOR   2", "REACTOR  99",
               {"ERROR - REACTOR NUMBER   99 OUT OF RANGE 1 TO  50\n",
                "      MULTIZONE block, line 26 of fort.2: \"REACTOR  99\"\n",
                "      write the number of the zone, 1 to the count of option Mulzon, in columns 10-12\n"}},
        Spoilt{"LAMBDA without the engine", kZones, "fort.2", "fort.2", "V%      =      0.5 ",
               "LAMBDA  =      1.0 ",
               {"ERROR - ENGINE OPTION GREATER/EQUAL 2 NEEDED !!!\n",
                "      MULTIZONE block, line 27 of fort.2: \"LAMBDA  =      1.0\"\n", "give option Engine 2 or more"}},
        // Times and counts: the lines of the values, which show their exponent letter.
        Spoilt{"end time before the start time", kH2, "fort.2", "fort.2", "TSTA    =        0. ",
               "TSTA    =       1.0",
               {"ERROR - TEND = 1.000E-03 s is not after TSTA = 1.000E+00 s: nothing to integrate\n",
                "      CONDITIONS block, line 18 of fort.2: \"TSTA    =       1.0\"\n",
                "      CONDITIONS block, line 19 of fort.2: \"TEND    =    1.0E-3\"\n",
                "      write TEND later than TSTA (TSTA is 0 when it is not given), in columns 10-19\n"}},
        Spoilt{"end time beyond every run", kH2, "fort.2", "fort.2", "TEND    =    1.0E-3 ", "TEND    =    1.E300 ",
               {"ERROR - TSTA = 0.000E+00 s, TEND = 1.000E+300 s: times beyond  1.0E+10 s cannot be integrated\n",
                "      CONDITIONS block, line 19 of fort.2: \"TEND    =    1.E300\"\n"}},
        Spoilt{"output times beyond every run", kH2, "fort.2", "fort.2", "NT      =      100. ",
               "NT      =     1.E10 ",
               {"ERROR - NT = 1.000E+10: more than  1.0E+06 output times\n",
                "      CONDITIONS block, line 20 of fort.2: \"NT      =     1.E10\"\n"}},
        Spoilt{"no conditions block", kH2, "fort.2", "fort.2",
               "CONDITIONS\n"
               "TSTA    =        0. \n"
               "TEND    =    1.0E-3 \n"
               "NT      =      100. \n"
               "T       =     1000. \n"
               "P       =   1.01325 \n"
               "V       =       1.0 \n"
               "H2      =       2.0 \n"
               "O2      =       1.0 \n"
               "N2      =      3.76 \n"
               "END\n",
               "",
               {"ERROR - No reaction conditions specified\n",
                "      fort.2 holds no CONDITIONS block: write one (CONDITIONS, a line for each item, END) after the "
                "SPECIES block\n"}},
        Spoilt{"zone without volume", kZones, "fort.2", "fort.2", "V%      =      0.5 ", "V%      =      0.0 ",
               {"ERROR - MULTIZONE block: reactor  2 gets the volume share  0.000E+00,\n",
                "      MULTIZONE block, V% lines 27 (0.000E+00) of fort.2: give every zone a share above 0, and leave "
                "room for the zones without a share (V%; shares are fractions of the whole that sum to 1: 0.5 for half, not 50.)\n"}},
        // Option combinations: the line and columns of every option taking part.
        Spoilt{"two kinds of rate sensitivities", kH2, "fort.2", "fort.2", "TIGN   99/MOLE     /",
               "TIGN   99/MOLE     /LSEN    1/GSEN    1/",
               {"ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE\n", "      OPTIONS block, line 11 of fort.2: \"",
                "      the value in columns 27-29 makes the combination named above: give LSens. or GSens., not both\n",
                "      the value in columns 37-39 makes the combination named above: give LSens. or GSens., not both\n",
                "+++ Error in GENOPT +++"}},
        Spoilt{"centre with the detonation", kH2, "fort.2", "fort.2", "TIGN   99/MOLE     /",
               "TIGN   99/CENT    1/TPRO    2/",
               {"ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH THE\n",
                "      OPTIONS block, line 11 of fort.2: \"TIGN   99/CENT    1/TPRO    2/",
                "      the value in columns 17-19 makes the combination named above: give the option of one model only\n",
                "      the value in columns 27-29 makes the combination named above"}},
        Spoilt{"sensitivities with zones", kZones, "fort.2", "fort.2", "MOLE     /MULZ    2/",
               "MOLE     /MULZ    2/ISEN    1/",
               {"ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE\n      SINGLE-ZONE MODEL (NOT THE",
                "      OPTIONS block, line 8 of fort.2: \"MOLE     /MULZ    2/ISEN    1/\"\n",
                "      the value in columns 27-29 makes the combination named above: leave out the sensitivities or "
                "the zone model\n",
                "      the value in columns 17-19 makes the combination named above"}},
        // A table range the reactor of the run does not prescribe.
        Spoilt{"density range at a prescribed pressure", "examples/h2-air-tgilm", "fort.2", "fort.2",
               "P       =       1.0                    20.0", "RHO     =       0.1                     2.0",
               {"ERROR - A density range needs a prescribed volume (option VProfile)\n",
                "      Tabu block, line 31 of fort.2: \"RHO     =       0.1                     2.0\": write a "
                "pressure range (a P line) in its place, or give option VProfile\n",
                "ERROR - Wrong operation of TABCON"}},
        // A line of the partial equilibria that its format cannot read.
        Spoilt{"letter for a coefficient", "examples/h2-air-ildm", "fort.2.1d", "fort.2", "PART\nEND",
               "PART\n a H2      = 2 H       \nEND",
               {"ERROR - INCORRECT INPUT OF REACTION \n", "      PART block, line 45 of fort.2: \" a H2      = 2 H\"\n",
                "      the line cannot be read with (6(I2,1X,A8,A1)): write each coefficient as a whole number in its "
                "columns (COEFFICIENTS IN COLUMNS 1-2, 13-14, 25-26, 37-38, 49-50, 61-62)\n"}},
        // More reactions than qelsim runs (2799 reversible lines make 5598
        // reactions, the 2800th would make 5600 of the 5599): the line of
        // the first one beyond them, line 5 + 2800.
        Spoilt{"more reactions than the store holds", kH2, "fort.2", "fort.4", "MECHANISM\n",
               "MECHANISM\n" + repeated("O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918\n",
                                         2800),
               {"ERROR - MORE THAN  5599 REACTIONS (GENERATED REVERSE REACTIONS INCLUDED)\n",
                "      fort.4, line 2805: the reaction beyond them (a reversible reaction counts twice): write fewer "
                "reactions, or > for = where the reverse is not needed\n"}},
        // More species than the points of the ILDM table hold (98 beside the
        // enthalpy and the pressure): 89 more make 99.  Before, the engine
        // stopped at the first point with the point solver's limits alone.
        Spoilt{"more species than the manifold points hold", "examples/h2-air-ildm", "fort.2.1d", "fort.2",
               kSpeciesEnd, kSpeciesEnd + species_lines(89),
               {"ERROR - Option ILDM 1 solves manifold points of 101 state components (the 99 species, the enthalpy "
                "and the pressure);\n      the point solver holds at most 100, that is 98 species\n",
                "      OPTIONS block, line 10 of fort.2: \"STAT     /ILDM     /MANP    1/TSO      /\"\n"
                "      the value in columns 17-19 asks for the table: leave out species, or run the table without "
                "this option\n"
                "      SPECIES block, line 27 of fort.2, columns 37-44: \"X89\"\n"
                "      the species above is species no.  99 of the SPECIES block, the first beyond them: write at "
                "most 98 species for the table\n"}},
        // More species than the rows of the trajectory-generated manifold
        // hold (13 beside the enthalpy and the pressure): 4 more make 14.
        // Before, the engine stopped after the integration ("simman: the
        // property row holds states of at most 15 words").
        Spoilt{"more species than the trajectory manifold holds", "examples/h2-air-tgilm", "fort.2", "fort.2",
               "O       ,HO2     ,H2O2    ,        ,        ,        ,        ,\n",
               "O       ,HO2     ,H2O2    ,        ,        ,        ,        ,\n" + species_lines(4),
               {"ERROR - Option TGILM 1 tabulates states of 16 words (the 14 species, the enthalpy and the "
                "pressure);\n      the rows of its table hold states of at most 15 words, that is 13 species\n",
                "      OPTIONS block, line 11 of fort.2: \"STAT     /TSO      /ILDM     /TGIL     /\"\n"
                "      the value in columns 37-39 asks for the table: leave out species, or run the table without "
                "this option\n"
                "      SPECIES block, line 16 of fort.2, columns 28-35: \"X4\"\n"
                "      the species above is species no.  14 of the SPECIES block, the first beyond them: write at "
                "most 13 species for the table\n"}},
        // More species than the rows of the table sensitivities hold: 35
        // species make rows of at least 201 words (a coordinate, 4 words a
        // state component of 37 and 15 more, then the 37 of the state).
        // Before, the engine stopped after the integration at the first
        // vertex ("ERROR in mansen: dimensions of array PROPS are exceeded").
        Spoilt{"more species than the table sensitivities hold", "examples/h2-air-ildm", "fort.2.1d", "fort.2",
               "STAT     /ILDM     /MANP    1/TSO      /\nEND\nSPECIES\n"
               "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
               "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n",
               "STAT     /ILDM     /MANS    1/LSEN     /TSO      /\nEND\nSPECIES\n"
               "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
               "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n" +
                   species_lines(25),
               {"ERROR - Option Mansens 1 computes the sensitivities of a table of 35 species, whose vertices hold at "
                "least 201 words\n      (a coordinate, 4 words a state component and 15 more, then the state of the "
                "species, the enthalpy and the pressure);\n      the sensitivities hold rows of at most 200 words, "
                "that is 34 species\n",
                "      OPTIONS block, line 10 of fort.2: \"STAT     /ILDM     /MANS    1/LSEN     /TSO      /\"\n"
                "      the value in columns 27-29 asks for the sensitivities of the table: leave out species, or leave "
                "out the option\n"
                "      SPECIES block, line 18 of fort.2, columns 28-35: \"X25\"\n"
                "      the species above is species no.  35 of the SPECIES block, the first beyond them: write at "
                "most 34 species for the table sensitivities\n"}},
        // More controlled quantities than the manifold points hold (10): the
        // enthalpy, the pressure, the 4 elements and 5 vectors.  Before,
        // the engine stopped at the first point ("NC > MNCV in EGVSOL").
        Spoilt{"more vectors than the manifold points hold", "examples/h2-air-ildm", "fort.2.1d", "fort.2",
               "        1.0 H2O                                       5.00E-01  1.00E+00\n",
               "        1.0 H2O                                       5.00E-01  1.00E+00\n"
               "        1.0 H2                                        5.00E-01  1.00E+00\n"
               "        1.0 O2                                        5.00E-01  1.00E+00\n"
               "        1.0 OH                                        5.00E-01  1.00E+00\n"
               "        1.0 H                                         5.00E-01  1.00E+00\n",
               {"ERROR - Option ILDM 1 controls the manifold points by 11 quantities (the enthalpy, the pressure, the "
                "4 elements and the 5 vectors of the Parametrization block);\n      the point solver holds at most "
                "10, that is 4 vectors with these elements\n",
                "      OPTIONS block, line 10 of fort.2: \"STAT     /ILDM     /MANP    1/TSO      /\"\n"
                "      the value in columns 17-19 asks for the table: give fewer vectors, or run the table without "
                "this option\n"
                "      Parametrization block, line 21 of fort.2: \"        1.0 H                                         "
                "5.00E-01  1.00E+00\"\n"
                "      vector no.  5, the first beyond them: write at most 4 vectors in the Parametrization block\n"}},
        // A third body that the mechanism names and the COLL block leaves out.
        Spoilt{"third body not in COLL", "tests/qelpre/mutations/mechanism-forms", "fort.2", "fort.2",
               "M''''    AR       H2       H2O\n            0.630    0.000    0.000\n", "",
               {"ERROR: M''''    referenced in mechanism, but not defined\n",
                "      fort.4, line 19: the reaction names the third body M'''', which no line of the COLL block "
                "gives: write its name and, on the line after it, its efficiencies in the COLL block, or M in the "
                "reaction\n"}}),
    [](const ::testing::TestParamInfo<Spoilt>& info) {
      std::string n;
      for (const char* p = info.param.what; *p != '\0'; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// fort.9 of the hydrogen-air inputs with the record of AR copied once per
// name (columns 1-8), its element field (columns 25-26) set to ELEMENT where
// one is given; the copies follow AR's record.
void thermo_with_copies_of_ar(const std::vector<std::pair<std::string, std::string>>& names) {
  std::vector<std::string> thermo = lines_of(read_file("fort.9"));
  std::size_t ar = 0;
  while (ar < thermo.size() && thermo[ar].rfind("AR      GRI", 0) != 0) ++ar;
  ASSERT_LE(ar + 4, thermo.size());
  std::vector<std::string> added;
  for (const auto& [name, element] : names) {
    std::string first = thermo[ar];
    first.replace(0, 8, (name + "        ").substr(0, 8));
    if (!element.empty()) first.replace(24, 2, element);
    added.push_back(first);
    for (std::size_t k = 1; k < 4; ++k) added.push_back(thermo[ar + k]);
  }
  thermo.insert(thermo.begin() + static_cast<std::ptrdiff_t>(ar + 4), added.begin(), added.end());
  std::string text9;
  for (const std::string& l : thermo) text9 += l + "\n";
  write_file("fort.9", text9);
}

// More elements than the engine holds: five species of other elements (the
// record of AR under their names) make nine.  Before, the preprocessor
// took them and the engine refused the problem file with its frame alone.
TEST(ElementCount, MoreElementsThanTheEngineHoldsAreRefusedWithThem) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  ASSERT_NO_FATAL_FAILURE(
      thermo_with_copies_of_ar({{"HE", "HE"}, {"NE", "NE"}, {"KR", "KR"}, {"XE", "XE"}, {"F", "F "}}));
  edit("fort.2", "H2O2    ,N2      ,AR      ,",
       "H2O2    ,N2      ,AR      ,HE      ,NE      ,KR      ,XE      ,\nF       ,");
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(contains(r.listing,
                       "0ERROR: number of elements ( 9) > NEMAX ( 8)\n"
                       "      the species of the SPECIES block hold the elements H O N HE NE AR KR XE F (their records "
                       "in the thermodynamic data): a run takes at most  8; leave out the species of the others\n"))
      << r.listing;
  // Its line: the species that brings the ninth element (F, the fifteenth
  // species) and the slot of its record in fort.9.
  const std::vector<std::string> thermo = lines_of(read_file("fort.9"));
  std::size_t f = 0;
  while (f < thermo.size() && thermo[f].rfind("F       GRI", 0) != 0) ++f;
  ASSERT_LT(f, thermo.size());
  EXPECT_TRUE(contains(r.listing, "\n      SPECIES block, line 16 of fort.2, columns 1-8: \"F\"\n"
                                  "      the species no.  15 of the SPECIES block brings element 9, F: element slot 1 of "
                                  "its record beginning in fort.9, line " +
                                      std::to_string(f + 1) + " (columns 25-26)\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

// More inert species than a run takes: 41 species of the record of AR
// under other names, which no reaction names (N2 and AR are collision
// partners of the mechanism).  Before, the refusal named the count alone;
// the line and columns of the 41st inert species (X41, the sixth name of
// the sixth line added) follow it.
TEST(InertSpecies, MoreThanARunTakesAreRefusedAtTheLineOfTheFirstBeyondThem) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  std::vector<std::pair<std::string, std::string>> names;
  std::string species;
  for (int k = 1; k <= 41; ++k) {
    const std::string name = "X" + std::to_string(k);
    names.emplace_back(name, "");
    species += (name + "        ").substr(0, 8) + ",";
    if (k % 7 == 0 || k == 41) species += "\n";
  }
  ASSERT_NO_FATAL_FAILURE(thermo_with_copies_of_ar(names));
  edit("fort.2", "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n",
       "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n" + species);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(contains(r.listing,
                       "1     ERROR -    41 INERT SPECIES, AT MOST  40 ARE ALLOWED\n"
                       "      SPECIES block, line 21 of fort.2, columns 46-53: \"X41\"\n"
                       "      the species above is inert species no.  41 (in the order of the SPECIES block): an inert "
                       "species stands in no reaction of the mechanism, and a run takes at most 40 of them; leave out "
                       "of the SPECIES block the inert species the run does not need\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

// More sensitivity parameters than the table sensitivities hold (99): the
// hydrogen-air mechanism written twice has 58 reactions, 116 with their
// reverses, all of them parameters of GSens.  Before, the preprocessor
// accepted it and the engine stopped after the integration of the data set,
// at the first vertex of the table ("ERROR in mansen: dimensions of array
// PROPS are exceeded").
TEST(TableSensitivities, MoreParametersThanTheyHoldAreRefusedAtTheOptionsAndTheReaction) {
  qelkin::testing::WorkDir wd;
  write_inputs(Spoilt{"", "examples/h2-air-ildm", "fort.2.1d", "fort.2", "STAT     /ILDM     /MANP    1/TSO      /",
                      "STAT     /ILDM     /MANS    1/GSEN     /TSO      /", {}});
  const std::string mech = qelkin::testing::read_file("fort.4");
  const std::size_t from = mech.find("MECHANISM\n") + 10, to = mech.find("END\nCOLL");
  ASSERT_LT(from, to);
  edit("fort.4", "END\nCOLL", mech.substr(from, to - from) + "END\nCOLL");
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  const std::string said =
      "ERROR - Option Mansens 1 with GSens. 1 computes the sensitivities of the stored table with respect to 116 "
      "parameters,\n      the 116 reactions of the mechanism (generated reverses counted); they hold at most 99 "
      "parameters\n"
      "      OPTIONS block, line 10 of fort.2: \"STAT     /ILDM     /MANS    1/GSEN     /TSO      /\"\n"
      "      the value in columns 27-29 asks for the sensitivities of the table: leave it out, or ask for fewer "
      "parameters below\n"
      "      OPTIONS block, line 10 of fort.2: \"STAT     /ILDM     /MANS    1/GSEN     /TSO      /\"\n"
      "      the value in columns 37-39 takes every reaction: write LSens. 1 instead and mark at most 99 reactions "
      "with * in fort.4 (a reversible reaction counts twice)\n"
      // Reaction 100 is the reverse of the 50th written, the 21st of the
      // second copy: 5 lines of heading, 31 of the first copy, 21 reactions
      // and 2 comment lines of the second.
      "      fort.4, line 57: reaction no.100 of the mechanism (generated reverses counted), the first beyond them\n";
  EXPECT_NE(r.listing.find(said), std::string::npos) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

}  // namespace
}  // namespace qelpretest
