// Slips in fort.2 that a new user makes, run through the built
// preprocessor on the examples, each with one line replaced: what is read
// is what was written, or the run is refused naming the line and what to
// do.  A fault of a kind is tried in every block where it can stand.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

struct Slip {
  const char* what;
  const char* example;  // fort.2 of examples/, run with the fort.4 and fort.9 of examples/h2-air
  const char* line;     // the first line of it that begins with this text ...
  const char* written;  // ... written as this instead
  const char* expect;   // accepted: a text of fort.3; refused: a text of the listing
  bool refused;
};

void PrintTo(const Slip& s, std::ostream* os) { *os << s.what << ": \"" << s.written << "\""; }

std::vector<Slip> slips() {
  return {
      // A remark on a P, T or V line: its numbers are no time of the point,
      // and a "!" remark is no number at all.
      {"a remark's number is no time", "h2-air/fort.2", "T       =", "T       =     1000.      ! at t=   1.0E-3",
       " T(K)    :  1.000E+03   AT TIME = 0.000E+00", false},
      {"a remark's last number is no time", "h2-air/fort.2", "T       =", "T       =     1000. ! room is      300.",
       " T(K)    :  1.000E+03   AT TIME = 0.000E+00", false},
      {"a remark with a number on a T line", "h2-air/fort.2", "T       =",
       "T       =     1000. ! initial temperature 1000 K", " T(K)    :  1.000E+03   AT TIME = 0.000E+00", false},
      {"a remark with a number on a P line", "h2-air/fort.2", "P       =",
       "P       =   1.01325 ! one atmosphere, 1.01325 bar", " P(PA)   :  1.013E+05   AT TIME = 0.000E+00", false},
      // Digits past a field that leave the value as written.
      {"zeros past the value field", "h2-air/fort.2", "T       =", "T       =  1000.00000",
       " T(K)    :  1.000E+03   AT TIME = 0.000E+00", false},
      {"a digit past the field that changes the value", "h2-air/fort.2", "T       =", "T       =  1000.00001",
       "1000.00001 in columns 12-21 runs past its field, columns 10-19, and is read as 1000.000", true},
      // A key without its value is refused in every block, not read as 0.
      {"CONDITIONS key without value", "h2-air/fort.2", "NT      =", "NT      =",
       "1     ERROR - CONDITIONS block, line 20 of fort.2: \"NT      =\"\n      columns 10-19 are blank: the value of "
       "NT is missing (a key without its value is not read as 0); write the value there",
       true},
      {"CONDITIONS species without value", "h2-air/fort.2", "N2      =", "N2      =",
       "CONDITIONS block, line 26 of fort.2: \"N2      =\"\n      columns 10-19 are blank: the value of N2 is missing",
       true},
      {"CONDITIONS species alone", "h2-air/fort.2", "N2      =", "N2",
       "CONDITIONS block, line 26 of fort.2: \"N2\"\n      columns 10-19 are blank: the value of N2 is missing", true},
      {"HEATTRANS key without value", "h2-air-wall/fort.2", "CHT1", "CHT1    =",
       "      ERROR - HEATTRANS block, line 29 of fort.2: \"CHT1    =\"\n      columns 10-19 are blank: the value of CHT1 "
       "is missing",
       true},
      // The keys the message lists are those of the block table.
      {"HEATTRANS key unknown", "h2-air-wall/fort.2", "CHT1", "CHT3    =    1.0E+5",
       "      ERROR - WRONG SYMBOL IN HEAT TRANSFER CONDITIONS\n      HEATTRANS block, line 29 of fort.2: \"CHT3    =    "
       "1.0E+5\"\n      (the keys of the block are S/V, TSURR, CHT1 and CHT2, each in columns 1-8)\n",
       true},
      {"zone key without value", "h2-air-multizone/fort.2", "T       =     1100.", "T       =",
       "      ERROR - MULTIZONE block, line 28 of fort.2: \"T       =\"\n      columns 10-19 are blank: the value of T is "
       "missing",
       true},
      {"engine key without value", "h2-air-engine-motored/fort.2", "ENGINE-SPEED", "ENGINE-SPEED",
       "      ERROR - ENGINESIMULATION block, line 32 of fort.2: \"ENGINE-SPEED\"\n      columns 19-32 are blank: the "
       "value of ENGINE-SPEED is missing",
       true},
      {"Tabu range without its upper bound", "h2-air-tgilm/fort.2", "P       =", "P       =       1.0",
       "1     ERROR - Tabu block, line 31 of fort.2: \"P       =       1.0\"\n      columns 34-43 are blank: the value of "
       "P is missing",
       true},
      {"FUEL key without value", "h2-air-tgilm/fort.2", "T       =     1000.", "T       =",
       "1     ERROR - FUEL block, line 35 of fort.2: \"T       =\"\n      columns 10-19 are blank: the value of T is "
       "missing",
       true},
      {"MIXP species without value", "h2-air-tgilm/fort.2", "O2      =        1.", "O2      =",
       "1     ERROR - MIXP block, line 45 of fort.2: \"O2      =\"\n      columns 10-19 are blank: the value of O2 is "
       "missing",
       true},
      // NT counts output steps.
      {"NT a fraction", "h2-air/fort.2", "NT      =", "NT      =      10.5",
       "1     ERROR - CONDITIONS block, line 20 of fort.2: \"NT      =      10.5\"\n      NT =  1.050E+01 is no whole "
       "number of output steps",
       true},
      {"NT a small fraction", "h2-air/fort.2", "NT      =", "NT      =    1.0E-3", "NT =  1.000E-03 is no whole number", true},
      // An option value a column off, or with a blank inside.
      {"an option value a column left", "h2-air/fort.2", "TIGN", "TIGN  99/MOLE     /",
       "1     ERROR - OPTIONS block, line 11 of fort.2: \"TIGN  99/MOLE     /\"\n      columns 7-9 hold \"99/\", which is "
       "not a whole number",
       true},
      {"an option value two columns left", "h2-air/fort.2", "TIGN", "TIGN 99/ MOLE     /",
       "the digit in column 6 lies outside the value columns 7-9 of its item", true},
      {"a blank inside an option value", "h2-air/fort.2", "TIGN", "TIGN   99/MULZ  1 2/",
       "the value \"1 2\" in columns 17-19 has a blank inside and would be read as 12: write it without blanks", true},
      {"a blank inside the mole option", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE  1 1/",
       "the value \"1 1\" in columns 17-19 has a blank inside and would be read as 11", true},
      // Species names in any case, in every block that takes them.
      {"a lower-case species in FUEL", "h2-air-tgilm/fort.2", "H2      =       2.0", "h2      =       2.0", "",
       false},
      {"a lower-case species in MIXP", "h2-air-tgilm/fort.2", "O2      =        1.", "o2      =        1.", "",
       false},
      // Card numbers in columns 73-80 of every item line.
      {"a card number on an engine line", "h2-air-engine-motored/fort.2", "ENGINE-SPEED",
       "ENGINE-SPEED       2.0E+03                                              00000032", "", false},
      {"a card number on a REACTOR line", "h2-air-multizone/fort.2", "REACTOR",
       "REACTOR   2                                                             00000026", "", false},
      // A mass share is used whichever zone gives it (zone 2 of two at
      // 1100 K, zone 1 at 1000 K, one mixture: V2 = 0.9 * 1100 / (0.1 * 1000
      // + 0.9 * 1100)); mass and volume shares together are refused.
      {"a mass share of zone 2 only", "h2-air-multizone/fort.2", "V%", "M%      =      0.9",
       " V(%)        9.1743E-02  9.0826E-01", false},
      {"mass and volume shares together", "h2-air-multizone/fort.2", "REACTOR",
       "REACTOR   1\nM%      =      0.3\nREACTOR   2",
       "      ERROR - MULTIZONE block: mass shares (M%, line 27 of fort.2) and volume shares (V%, line 29) together",
       true},
      // Names a column off and keys left out, named with their lines.
      {"a key in column 2", "h2-air/fort.2", "T       =", " T      =     1000.",
       "1     ERROR - Wrong symbol in reaction conditions :  T      ...\n      CONDITIONS block, line 21 of fort.2: \" T "
       "     =     1000.\"\n      the name in columns 1-8 is no key of the block",
       true},
      {"a species line one column left", "h2-air/fort.2", "H2      *O2",
       "H2     *O2      *H       ,O       ,OH      *H2O     *HO2     ,",
       "1     ERROR - SPECIES block, line 14 of fort.2: \"H2     *O2      *H       ,O       ,OH      *H2O     *HO2     "
       ",\"\n      column 9 (\"O\") is no part of a name or flag: names stand in columns 1-8, 10-17, 19-26 ...",
       true},
      {"TEND left out", "h2-air/fort.2", "TEND", "",
       "1     ERROR - Data on reaction conditions incomplete\n      CONDITIONS block of line 17 of fort.2: TEND is not "
       "given",
       true},
      // Text after an END item of an option line, on its line or on the
      // lines up to the END line, would be dropped: refused.
      {"an option after an END item", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /END      /GSEN     /",
       "1     ERROR - OPTIONS block, line 11 of fort.2: \"TIGN   99/MOLE     /END      /GSEN     /\"\n      the END "
       "item in columns 21-30 ends the block: \"GSEN     /\" in columns 31-40 after it is not read",
       true},
      {"an option line after an END item", "h2-air/fort.2", "TIGN", "TIGN   99/END      /\nMOLE     /",
       "1     ERROR - OPTIONS block, line 12 of fort.2: \"MOLE     /\"\n      the END item in line 11 ends the block: "
       "this line is not read",
       true},
      {"an END item and the END line", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /END      /",
       " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1 99  0  0", false},
      // Both values of a vector line are used: a blank one is refused in
      // every vector block, not read as 0.
      {"Parametrization without its second value", "h2-air-tgilm/fort.2", "        1.0 H2O      -1.000 H2",
       "        1.0 H2O      -1.000 H2                        0.00E+00",
       "ERROR - Parametrization block, line 18 of fort.2: \"        1.0 H2O      -1.000 H2                        "
       "0.00E+00\"\n      columns 64-72 are blank: the second value of the vector is missing (a blank field is not read "
       "as 0); write the value there",
       true},
      {"Parametrization without values", "h2-air-tgilm/fort.2", "        1.0 H2O      -1.000 H2",
       "        1.0 H2O      -1.000 H2",
       "ERROR - Parametrization block, line 18 of fort.2: \"        1.0 H2O      -1.000 H2\"\n      columns 54-62 are "
       "blank: the first value of the vector is missing",
       true},
      // TGILM spans its table by two Parametrization vectors: with one the
      // engine ended with "wrong numbers for table setup"; three run.
      {"TGILM with one Parametrization vector", "h2-air-tgilm/fort.2", "            OH          0.5 H", "",
       "1     ERROR - Option TGILM 1 spans its table by the first 2 vectors of the Parametrization block;\n      the "
       "block of line 17 of fort.2 gives 1\n      OPTIONS block, line 11 of fort.2: \"STAT     /TSO      /ILDM     "
       "/TGIL     /\"\n      the value in columns 37-39 asks for the table: give the Parametrization block 2 "
       "vectors at least, or run the table without this option\n",
       true},
      {"TGILM with three Parametrization vectors", "h2-air-tgilm/fort.2", "            OH          0.5 H",
       "            OH          0.5 H          0.25 O          -1.5E-3   2.5E+01\n"
       "        1.0 HO2                                       0.00E+00  1.00E+00",
       "  7 controlling vectors", false},
      {"Limiting values without the second value", "h2-air-tgilm/fort.2", "         2. H2O",
       "         2. H2O                                             0.",
       "ERROR - Limiting values block, line 22 of fort.2: \"         2. H2O                                             "
       "0.\"\n      columns 64-72 are blank: the second value of the vector is missing",
       true},
      {"Update Limits without the first value", "h2-air-tgilm/fort.2", "            o2",
       "            o2                                                   9.99E+9",
       "ERROR - Update Limits block, line 26 of fort.2: \"            o2                                                 "
       "  9.99E+9\"\n      columns 54-62 are blank: the first value of the vector is missing",
       true},
      // A name twice in a list of the reduced mechanism would stand twice
      // in the problem file's list: refused with the sentence of every
      // block; a name that is no species is named with its line.
      {"a QUAS species twice on a line", "h2-air-tgilm/fort.2", "HO2     ,H2O2", "HO2     ,HO2     ,",
       "1     ERROR - QUAS block: HO2 is given twice, in line    49 of fort.2, columns 1-8 and columns 10-17: give it "
       "once",
       true},
      {"a QUAS species twice in two lines", "h2-air-tgilm/fort.2", "HO2     ,H2O2", "HO2     ,H2O2    ,\nH2O2    ,",
       "1     ERROR - QUAS block: H2O2 is given twice, in lines    49 and    50 of fort.2", true},
      {"a ZERO species twice", "h2-air-tgilm/fort.2", "ZERO", "ZERO\nO       ,O       ,",
       "1     ERROR - ZERO block: O is given twice, in line    52 of fort.2, columns 1-8 and columns 10-17: give it "
       "once",
       true},
      {"the temperature twice in QUAS", "h2-air-tgilm/fort.2", "HO2     ,H2O2", "HO2     ,T       ,T       ,",
       "1     ERROR - QUAS block: T is given twice, in line    49 of fort.2, columns 10-17 and columns 19-26: give it "
       "once",
       true},
      {"a QUAS name that is no species", "h2-air-tgilm/fort.2", "HO2     ,H2O2", "ho2     ,H2O2    ,",
       "0     ERROR - Unidentified species: ho2     \n      QUAS block, line 49 of fort.2: \"ho2     ,H2O2    ,\"\n      "
       "ho2 is no species of the SPECIES block",
       true},
      {"a PART name that is no species", "h2-air-tgilm/fort.2", " 1 H       +", " 1 h       + 1 O2      = 1 O       + 1 OH",
       "0     UNKNOWN SPECIES -h       -IN THE FOLLOWING REACTION\n      PART block, line 55 of fort.2: \" 1 h       + 1 "
       "O2      = 1 O       + 1 OH\"\n      h is no species of the SPECIES block",
       true},
      // Tolerances and an initial step the integrators refuse (the data
      // set ended in qelsim with an error code and no cause).
      {"a negative relative tolerance", "h2-air/fort.2", "NT      =", "NT      =      100.\nRTOL    =   -1.0E-3",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"RTOL    =   -1.0E-3\": the relative tolerance cannot be negative (read -1.000E-03 in columns 10-19)", true},
      {"a relative tolerance of 1", "h2-air/fort.2", "NT      =", "NT      =      100.\nRTOL    =        1.",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"RTOL    =        1.\": the relative tolerance must be below 1: no digit of the result would be controlled (read 1.000E+00 in columns 10-19)", true},
      {"a negative absolute tolerance", "h2-air/fort.2", "NT      =", "NT      =      100.\nATOL    =  -1.0E-10",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"ATOL    =  -1.0E-10\": the absolute tolerance cannot be negative (read -1.000E-10 in columns 10-19)", true},
      {"a negative sensitivity tolerance", "h2-air/fort.2", "NT      =", "NT      =      100.\nATOS    =   -1.0E-9",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"ATOS    =   -1.0E-9\": the absolute tolerance of the sensitivities cannot be negative (read -1.000E-09 in columns 10-19)", true},
      {"a negative relative sensitivity tolerance", "h2-air/fort.2", "NT      =", "NT      =      100.\nRTOS    =   -1.0E-3",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"RTOS    =   -1.0E-3\": the relative tolerance of the sensitivities cannot be negative (read -1.000E-03 in columns 10-19)", true},
      {"an initial step of 0", "h2-air/fort.2", "NT      =", "NT      =      100.\nSTEP    =        0.",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"STEP    =        0.\": the initial step size must be positive (read 0.000E+00 s in columns 10-19)", true},
      {"a negative initial step", "h2-air/fort.2", "NT      =", "NT      =      100.\nSTEP    =  -1.0E-11",
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"STEP    =  -1.0E-11\": the initial step size must be positive (read -1.000E-11 s in columns 10-19)", true},
      {"both tolerances 0", "h2-air/fort.2", "NT      =", "NT      =      100.\nATOL    =        0.\nRTOL    =        0.",
       "1     ERROR - CONDITIONS block, line 22 of fort.2: \"RTOL    =        0.\": the absolute and the relative tolerance cannot "
       "both be 0 (read 0.000E+00 in columns 10-19)",
       true},
      {"a relative tolerance of 0", "h2-air/fort.2", "NT      =", "NT      =      100.\nRTOL    =        0.",
       " AT,RT,ST    1.0000E-10  0.0000E+00", false},
      {"NT 0", "h2-air/fort.2", "NT      =", "NT      =        0.",
       "1     ERROR - CONDITIONS block, line 20 of fort.2: \"NT      =        0.\"\n      NT = 0 asks for no output",
       true},
      // A stream, mixing point or additional point the gas cannot have is
      // refused at its line, as a CONDITIONS block is.
      {"a negative amount in FUEL", "h2-air-tgilm/fort.2", "H2      =       2.0", "H2      =      -2.0",
       "1     ERROR - FUEL block, line 36 of fort.2: \"H2      =      -2.0\": a mole fraction cannot be negative (read -2.000E+00 in columns 10-19)",
       true},
      {"a FUEL pressure of 0", "h2-air-tgilm/fort.2", "P       =   1.01325", "P       =        0.",
       "1     ERROR - FUEL block, line 34 of fort.2: \"P       =        0.\": the pressure must be positive (read 0.000E+00 bar in columns 10-19)",
       true},
      // A table of option ILDM without a coordinate: the engine stopped at
      // its first cell with "No Tecplot output for ndim>3" and the banner.
      {"an empty Parametrization block in a table run", "h2-air-ildm/fort.2.1d",
       "        1.0 H2O                                       5.00E-01", "",
       "1     ERROR - Parametrization block of line 16 of fort.2 gives no vector, and no Tabu block a mixture "
       "fraction (CHI, XI):\n      the table of option ILDM would have no coordinate: give each coordinate of the "
       "table as a vector line of the Parametrization block\n",
       true},
      {"a Tabu pressure range from 1E-300 bar", "h2-air-tgilm/fort.2", "P       =       1.0",
       "P       =  1.0E-300                    20.0",
       "1     ERROR - Tabu block, line 31 of fort.2: \"P       =  1.0E-300                    20.0\"\n      the "
       "pressure must be at least 1.000E-100 bar: the rates of a thinner gas cannot be computed (read 1.000E-300 in "
       "columns 10-19)",
       true},
      // A stream without its state: the block by the line of its heading,
      // and what to write.
      {"a FUEL block without P", "h2-air-ildm/fort.2.1d", "P       =   1.01325", "",
       "1     ERROR - Initial P or V not specified\n      FUEL block of line 30 of fort.2: give the pressure (a P "
       "line, bar) or the density (a RHO line, kg/m^3)\n      ERROR - Wrong operation of CHICON\n",
       true},
      {"a MIXP block without T or H(T0)", "h2-air-tgilm/fort.2", "H(T0)   =        0.", "",
       "1     ERROR - Neither initial T nor initial enthalpy \n1             specified for adiabatic reactor        \n"
       "      MIXP block of line 40 of fort.2: give the temperature (a T line, K) or the specific enthalpy (an H(T0) "
       "line, J/kg)\n      ERROR - Wrong operation of CHICON\n",
       true},
      // Within the ranges every mixture starts from (as in CONDITIONS).
      {"a FUEL pressure of 1E-300 bar", "h2-air-tgilm/fort.2", "P       =   1.01325", "P       =  1.0E-300",
       "1     ERROR - FUEL block, line 34 of fort.2: \"P       =  1.0E-300\": the pressure must be at least 1.000E-100 bar: the "
       "rates of a thinner gas cannot be computed (read 1.000E-300 bar in columns 10-19)",
       true},
      {"a FUEL temperature below 0 K", "h2-air-tgilm/fort.2", "T       =     1000.", "T       =     -300.",
       "1     ERROR - Temperature of the composition not positive: -3.000E+02 K\n      FUEL block, line 35 of fort.2: "
       "\"T       =     -300.\": write the temperature in K, above 0, in columns 10-19",
       true},
      {"a FUEL temperature of 1E+5 K", "h2-air-tgilm/fort.2", "T       =     1000.", "T       =    1.0E+5",
       "1     ERROR - FUEL block, line 35 of fort.2: \"T       =    1.0E+5\": the temperature must lie from 20 K to 10000 K: "
       "beyond, the thermodynamic data cannot be extrapolated (read 1.000E+05 K in columns 10-19)",
       true},
      // The temperature of an enthalpy as well.
      {"a MIXP enthalpy beyond 10000 K", "h2-air-tgilm/fort.2", "H(T0)   =        0.", "H(T0)   =    3.0E+7",
       "1     ERROR - H(T0) =  3.000E+07 J/kg gives the temperature 1.214E+04 K: the temperature must lie from 20 K "
       "to 10000 K: beyond, the thermodynamic data cannot be extrapolated\n      MIXP block of line 40 of fort.2: "
       "give an enthalpy of the mixture within that range, or its temperature\n      ERROR - Wrong operation of "
       "CHICON\n",
       true},
      {"a negative MIXP density", "h2-air-tgilm/fort.2", "RHO", "RHO     =      -1.0",
       "1     ERROR - MIXP block, line 41 of fort.2: \"RHO     =      -1.0\": the density must be positive (read -1.000E+00 kg/m^3 in columns 10-19)",
       true},
      {"a negative amount in MIXP", "h2-air-tgilm/fort.2", "O2      =        1.", "O2      =       -1.",
       "1     ERROR - MIXP block, line 45 of fort.2: \"O2      =       -1.\": a mole fraction cannot be negative", true},
      {"a FUEL species twice", "h2-air-tgilm/fort.2", "H2      =       2.0", "H2      =       2.0\nh2      =       2.0",
       "1     ERROR - Species h2       multiply defined\n1     ERROR - FUEL block: H2 is given twice, in lines    36 "
       "and    37 of fort.2",
       true},
      // A Tabu range runs from its lower to its upper value; a pressure
      // range lies above 0.
      {"a Tabu range turned round", "h2-air-tgilm/fort.2", "P       =       1.0",
       "P       =      20.0                     1.0",
       "1     ERROR - Tabu block, line 31 of fort.2: \"P       =      20.0                     1.0\"\n      the range "
       "runs from its lower value in columns 10-19 to its upper value in 34-43 (read 2.000E+01 and 1.000E+00): write "
       "the lower value first",
       true},
      {"a Tabu enthalpy range turned round", "h2-air-tgilm/fort.2", "H(T0)", "H(T0)   =    3.0E+6                 -2.0E+6",
       "the range runs from its lower value in columns 10-19 to its upper value in 34-43 (read 3.000E+06 and -2.000E+06)",
       true},
      {"a Tabu pressure range from 0", "h2-air-tgilm/fort.2", "P       =       1.0",
       "P       =        0.                    20.0",
       "1     ERROR - Tabu block, line 31 of fort.2: \"P       =        0.                    20.0\"\n      the pressure "
       "range must lie above 0 (read 0.000E+00 in columns 10-19)",
       true},
      // An option value that names no model of the option: it ran as none
      // of them.
      {"TProfile 3", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /TPRO    3/",
       "1     ERROR - Option TProfile   3 is no value of the option (1 prescribed temperature, 2 detonation model)",
       true},
      {"VProfile -1", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /VPRO   -1/",
       "1     ERROR - Option VProfile  -1 is no value of the option (1 prescribed volume)", true},
      {"Engine -1", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /ENGI   -1/",
       "1     ERROR - Option Engine  -1 is no value of the option (1 engine, 2 with the fresh charge of LAMBDA, FUEL "
       "and RON, 3 with retained exhaust gas)",
       true},
      {"Engine 4", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /ENGI    4/", "1     ERROR - Option Engine   4 is no value",
       true},
      {"ISens 3", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /ISEN    3/",
       "1     ERROR - Option ISens.   3 is no value of the option (1 selected species and temperature, 2 every "
       "variable)",
       true},
      {"Mole 3", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE    3/",
       "1     ERROR - Option Mole   3 is no value of the option (1 mole fractions, 2 mass fractions)", true},
      {"Mulzon -1", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /MULZ   -1/",
       "1     ERROR - Option Mulzon  -1 is no value of the option (a number of zones)", true},
      {"TIgnit. -1", "h2-air/fort.2", "TIGN", "TIGN   -1/MOLE     /",
       "1     ERROR - Option TIgnit.  -1 is no value of the option (a species number, or more than the species for "
       "the temperature)",
       true},
      // Values beyond the ones an option gives a meaning to: each ran as
      // another value of the option, or as the option left out, without a word.
      {"LSens. 3", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /LSEN    3/",
       "1     ERROR - Option LSens.   3 is no value of the option (1 sensitivities to the marked reactions, 2 with "
       "tables of every variable)",
       true},
      {"GSens. 5", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /GSEN    5/", "1     ERROR - Option GSens.   5 is no value",
       true},
      {"ManPar 5", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /MANP    5/", "1     ERROR - Option ManPar   5 is no value",
       true},
      {"LaLoop 9", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /LALO    9/", "1     ERROR - Option LaLoop   9 is no value",
       true},
      {"JacUsed 4", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /JACU    4/", "1     ERROR - Option JacUsed   4 is no value",
       true},
      {"RevSim 4", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /REVS    4/",
       "1     ERROR - Option RevSim--   4 is no value of the option (1 reverse rates from the equilibrium constant)", true},
      {"STOMech 5", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /STOM    5/", "1     ERROR - Option STOMech   5 is no value of the option (flow analysis of 1 integrated rates at the end, 2 "
       "integrated rates at every output time, 3 rates and integrated rates at the end, 4 both at every output time)",
       true},
      {"Output 9", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /OUTP    9/",
       "1     ERROR - Option Output   9 is no value of the option (1 to 4 print levels)", true},
      {"OrdILDM 2", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /ORDI    2/", "1     ERROR - Option OrdILDM   2 is no value",
       true},
      {"ILDM 5", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /ILDM    5/", "1     ERROR - Option ILDM   5 is no value",
       true},
      {"TSO 2", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /TSO     2/", "1     ERROR - Option TSO   2 is no value",
       true},
      // A coordinate of the table given twice (in any order of its terms).
      {"a Parametrization vector twice", "h2-air-tgilm/fort.2", "        1.0 H2O      -1.000 H2",
       "        1.0 H2O      -1.000 H2                        0.00E+00  1.00E+00\n     -1.000 H2          1.0 H2O     "
       "                  0.00E+00  2.00E+00",
       "0     ERROR - Parametrization block, line 19 of fort.2: \"     -1.000 H2          1.0 H2O                       "
       "0.00E+00  2.00E+00\"\n      its vector is the vector of line 18: two coordinates of the table would be one; "
       "give each once",
       true},
      // A name off column 1 or no key, named with its line in every item
      // block (CONDITIONS above).
      {"a Tabu key in column 2", "h2-air-tgilm/fort.2", "P       =       1.0",
       " P      =       1.0                    20.0",
       "1     ERROR - Wrong symbol in reaction conditions :  P      ...\n      Tabu block, line 31 of fort.2: \" P      "
       "=       1.0                    20.0\"\n      the name in columns 1-8 is no key of the block (H(T0), P, RHO, "
       "CHI, XI, each from column 1)",
       true},
      {"a MIXP key in column 2", "h2-air-tgilm/fort.2", "PHI", " PHI    =      0.25",
       "1     ERROR - Wrong symbol in reaction conditions :  PHI    ...\n      MIXP block, line 43 of fort.2: \" PHI    "
       "=      0.25\"\n      the name in columns 1-8 is no key of the block and no species of the run",
       true},
      {"a FUEL species that is no species of the run", "h2-air-tgilm/fort.2", "H2      =       2.0", "CO      =       2.0",
       "1     ERROR - Wrong symbol in reaction conditions : CO      ...\n      FUEL block, line 36 of fort.2: \"CO      "
       "=       2.0\"",
       true},
      // The items after a value written off its columns are shifted too:
      // the line is named once, not as six unknown options.
      {"an option value a column right, items after it", "h2-air/fort.2", "TIGN",
       "TIGN    99/MOLE     /         /",
       "1     ERROR - Option line \"TIGN    99/MOLE     /         /\": the digit in column 10 lies outside the value "
       "columns 7-9 of its item\n      OPTIONS block, line 11 of fort.2: the item in columns 1-10 holds its name in "
       "columns 1-6 and its value in 7-9: write \"TIGN   99/\"\n   Options : \n\n"
       "      *******************************Anormal End",
       true},
      // The front end writes empty item slots after an END item: they
      // carry nothing, and the options before END are read.
      {"the front end's empty slots after END", "h2-air/fort.2", "TIGN",
       "TIGN   99/MOLE     /END      /         /         /",
       " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1 99  0  0", false},
      {"seven slots, the last ones empty after END", "h2-air/fort.2", "TIGN",
       "TIGN   99/END      /         /         /         /         /         /",
       " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0 99  0  0", false},
      // An item without a name holds nothing: a value, a name begun off its
      // first column or a digit in its separator column would be dropped.
      {"a value in an item without a name", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /        7/",
       "1     ERROR - OPTIONS block, line 11 of fort.2: \"TIGN   99/MOLE     /        7/\"\n      the item in columns "
       "21-30 holds \"7\" in column 29 without an option name in columns 21-26, which is not read: an option name "
       "begins in the first column of its item; write the option's name there, or leave the item blank",
       true},
      {"a digit in the separator column of an item without a name", "h2-air/fort.2", "TIGN",
       "TIGN   99/MOLE     /         /         /         /         /         7",
       "the item in columns 61-70 holds \"7\" in column 70 without an option name in columns 61-66, which is not read",
       true},
      {"an option name four columns into its item", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /    GSEN 1/",
       "the item in columns 21-30 holds \"GSEN 1\" in columns 25-30 without an option name in columns 21-26, which "
       "is not read",
       true},
      {"a letter in an empty slot's separator after END", "h2-air/fort.2", "TIGN",
       "TIGN   99/MOLE     /END      /         x",
       "the END item in columns 21-30 ends the block: \"x\" in column 40 after it is not read", true},
      {"a value in a slot after END", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /END      /         /      1  /",
       "the END item in columns 21-30 ends the block: \"1  /\" in columns 47-50 after it is not read", true},
      {"text past the seventh slot after END", "h2-air/fort.2", "TIGN",
       "TIGN   99/END      /         /         /         /         /         /  GSEN",
       "1     ERROR - OPTIONS block, line 11 of fort.2: \"TIGN   99/END      /         /         /         /         / "
       "        /  GSEN\"\n      the END item in columns 11-20 ends the block: \"GSEN\" in columns 73-76 after it is "
       "not read; write its options before the END item\n   Options : ",
       true},
      // Option slips named with their line and what to write.
      {"an option value two columns left, the line named", "h2-air/fort.2", "TIGN", "TIGN 99/  ",
       "1     ERROR - Option line \"TIGN 99/\": the digit in column 6 lies outside the value columns 7-9 of its item\n"
       "      OPTIONS block, line 11 of fort.2: the item in columns 1-10 holds its name in columns 1-6 and its value "
       "in 7-9: write \"TIGN   99/\"",
       true},
      // The advice is a line that the next check takes: STAT -1 is no value
      // of the option, and "STAT   -1/" would be refused by its range.
      {"a negative option value left of its columns", "h2-air/fort.2", "TIGN", "TIGN   99/STAT -1  /",
       "1     ERROR - Option line \"TIGN   99/STAT -1  /\": the sign in column 16 lies outside the value columns 17-19 "
       "of its item\n      OPTIONS block, line 11 of fort.2: the item in columns 11-20 holds its name in columns 11-16 "
       "and its value in 17-19; the value -1 is no value of option State (1 manifold set-up): write one of those "
       "values there",
       true},
      {"a negative option value left of its columns that the option takes", "h2-air/fort.2", "TIGN",
       "TIGN   99/EXTR -1  /",
       "its value in 17-19: write \"EXTR   -1/\"",
       true},
      {"a value that no value of its option is, the line named", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE    5/",
       "1     ERROR - Option Mole   5 is no value of the option (1 mole fractions, 2 mass fractions)\n      OPTIONS "
       "block, line 11 of fort.2: \"TIGN   99/MOLE    5/\"\n      the value in columns 17-19 is no value of the "
       "option: write one of the values named above there",
       true},
      {"a Center value, the line named", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /CENT    4/",
       "(1 planar, 2 cylindrical, 3 spherical)\n      OPTIONS block, line 11 of fort.2: \"TIGN   99/MOLE     /CENT    "
       "4/\"\n      the value in columns 27-29 is no value of the option",
       true},
      {"a Wall value, the line named", "h2-air/fort.2", "TIGN", "TIGN   99/MOLE     /WALL    7/",
       "6 reserved)\n      OPTIONS block, line 11 of fort.2: \"TIGN   99/MOLE     /WALL    7/\"\n      the value in "
       "columns 27-29 is no value of the option",
       true},
      {"SPECIES before OPTIONS", "h2-air/fort.2", "OPTIONS", "SPECIES\nH2      ,\nEND\nOPTIONS",
       "1     ERROR - Wrong heading of options : SPECIES ...\n      line 10 of fort.2: \"SPECIES\"\n      the "
       "configuration begins with its OPTIONS block (only comment lines and COMMENT lines before it): write OPTIONS, "
       "the option lines and END before this line\n +++ Error in GENOPT +++\n",
       true},
      {"an option name in column 2", "h2-air/fort.2", "TIGN", " TIGN  99/MOLE     /",
       "1     ERROR - Option  TIGN  99 is incorrect\n      OPTIONS block, line 11 of fort.2: \" TIGN  99/MOLE     /\"\n"
       "      the name in columns 1-6 is no option: an option name begins in the first column of its item (columns 1, "
       "11, 21, ...)",
       true},
      // Words where a number is read are no number with a blank inside.
      {"a COMMENT line inside CONDITIONS", "h2-air/fort.2", "N2      =", "N2      =      3.76\nCOMMENT  a remark",
       "1     ERROR - CONDITIONS block, line 27 of fort.2: \"COMMENT  a remark\"\n      a remark in columns 10-17 is no "
       "number: columns 10-19 hold \"a remark\", where a number is read: a comment line begins with **** or ----, a "
       "remark with ! after the last number",
       true},
      {"a species list line inside FUEL", "h2-air-tgilm/fort.2", "H2      =       2.0", "H2      *O2      *H       ,",
       "1     ERROR - FUEL block, line 36 of fort.2: \"H2      *O2      *H       ,\"\n      *O2      *H in columns "
       "9-19 is no number",
       true},
  };
}

// The lines of fort.2 of examples/`example`, with the fort.4 and fort.9 of
// examples/h2-air copied into the working folder.
std::vector<std::string> example_with_hydrogen_air_data(const char* example) {
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples";
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(ex / "h2-air" / f, f);
  return lines_of(read_file((ex / example).string()));
}

class Fort2Slip : public ::testing::TestWithParam<Slip> {};

TEST_P(Fort2Slip, IsReadAsWrittenOrRefusedWithItsLine) {
  const Slip& c = GetParam();
  qelkin::testing::WorkDir wd;
  std::string t;
  bool replaced = false;
  for (const std::string& l : example_with_hydrogen_air_data(c.example)) {
    if (!replaced && l.rfind(c.line, 0) == 0) {
      replaced = true;
      if (*c.written != '\0') t += std::string(c.written) + "\n";
      continue;
    }
    t += l + "\n";
  }
  ASSERT_TRUE(replaced) << c.line;
  write_file("fort.2", t);
  const ProgramRun r = run_qelpre();
  if (!c.refused) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_TRUE(contains(read_file("fort.3"), c.expect)) << read_file("fort.3");
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.expect)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, Fort2Slip, ::testing::ValuesIn(slips()), qelkin::testing::CaseName());

// Tolerances of 0 that the integrators of the options cannot take: each
// passed here, and the engine ended the data set at its first step with a
// code and no cause (ATOL 0: DASSL -33, LIMEX -10; RTOL 0: LIMEX -10, EULEX
// -94, the zone models -2; ATOS 0 with sensitivities: -33).  What they can
// take stays taken.
struct ToleranceCase {
  const char* what;
  const char* example;  // fort.2 of examples/, run with the fort.4 and fort.9 of examples/h2-air
  const char* options;  // its first option line, written as this
  const char* line;     // the line written after its NT line
  const char* refusal;  // the refusal after the line's place; "" for a line that is taken
  int at;               // the line it stands on
};
void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.what; }

class ZeroTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(ZeroTolerance, IsRefusedAtItsLineWhereTheIntegratorsCannotTakeIt) {
  const ToleranceCase& c = GetParam();
  qelkin::testing::WorkDir wd;
  std::string t;
  bool options = false, nt = false;
  for (const std::string& l : example_with_hydrogen_air_data(c.example)) {
    if (!options && t.size() >= 8 && t.compare(t.size() - 8, 8, "OPTIONS\n") == 0) {
      options = true;
      t += std::string(c.options) + "\n";
      continue;
    }
    t += l + "\n";
    if (!nt && l.rfind("NT      =", 0) == 0) {
      nt = true;
      t += std::string(c.line) + "\n";
    }
  }
  ASSERT_TRUE(options && nt);
  write_file("fort.2", t);
  const ProgramRun r = run_qelpre();
  if (*c.refusal == '\0') {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, "1     ERROR - CONDITIONS block, line " + std::to_string(c.at) + " of fort.2: \"" +
                                      c.line + "\": " + c.refusal + " (read 0.000E+00 in columns 10-19)\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

constexpr const char* kAtol0 =
    "an ATOL of 0 leaves every species that is absent (at 0) an error weight of 0, which the integrators refuse at "
    "the first step (DASSL code -33, LIMEX -10): write an absolute tolerance above 0 (the default is 1.0E-10)";
constexpr const char* kRtol0 =
    "an RTOL of 0 leaves the error test to ATOL alone, which DASSL takes in the single-zone models only (LIMEX, "
    "option Extrap. 1, refuses it; EULEX, Extrap. -1, never meets it; the zone and detonation models scale their "
    "absolute tolerances by it): write a relative tolerance above 0 (the default is 1.0E-03)";
constexpr const char* kAtos0 =
    "an ATOS of 0 leaves the sensitivities, which start at 0, an error weight of 0, which the integrators refuse at "
    "the first step (DASSL code -33, LIMEX -10): write an absolute tolerance of the sensitivities above 0 (the "
    "default is 1.0E-09)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroTolerance,
    ::testing::Values(
        ToleranceCase{"ATOL 0 with DASSL", "h2-air/fort.2", "TIGN   99/MOLE     /", "ATOL    =        0.", kAtol0, 21},
        ToleranceCase{"ATOL 0 with LIMEX", "h2-air/fort.2", "TIGN   99/MOLE     /EXTR    1/", "ATOL    =        0.",
                      kAtol0, 21},
        ToleranceCase{"ATOL 0 in the zone model", "h2-air-multizone/fort.2", "MOLE     /MULZ    2/",
                      "ATOL    =        0.", kAtol0, 18},
        ToleranceCase{"RTOL 0 with LIMEX", "h2-air/fort.2", "TIGN   99/MOLE     /EXTR    1/", "RTOL    =        0.",
                      kRtol0, 21},
        ToleranceCase{"RTOL 0 with EULEX", "h2-air/fort.2", "TIGN   99/MOLE     /EXTR   -1/", "RTOL    =        0.",
                      kRtol0, 21},
        ToleranceCase{"RTOL 0 in the zone model", "h2-air-multizone/fort.2", "MOLE     /MULZ    2/",
                      "RTOL    =        0.", kRtol0, 18},
        ToleranceCase{"RTOL 0 with DASSL in one zone", "h2-air/fort.2", "TIGN   99/MOLE     /", "RTOL    =        0.",
                      "", 21},
        ToleranceCase{"ATOS 0 with sensitivities", "h2-air-gsens/fort.2", "MOLE     /GSEN     /",
                      "ATOS    =        0.", kAtos0, 18},
        ToleranceCase{"ATOS 0 without sensitivities", "h2-air/fort.2", "TIGN   99/MOLE     /", "ATOS    =        0.",
                      "", 21},
        ToleranceCase{"RTOS 0 with sensitivities", "h2-air-gsens/fort.2", "MOLE     /GSEN     /",
                      "RTOS    =        0.", "", 18}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
