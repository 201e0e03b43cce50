// Whole-program runs with option State: the manifold, table and
// reduced-mechanism records of the hydrogen-air example, and the faults of
// their configuration blocks, each ending with its message, the banner and a
// non-zero exit status.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

const std::string kStateDir = qelkin::testing::test_dir() + "/state/";

// Configuration lines in the columns the readers expect (trailing blanks cut).
std::string rstrip(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
std::string pad(std::string s, std::size_t n, bool right) {
  if (s.size() >= n) return s;
  return right ? std::string(n - s.size(), ' ') + s : s + std::string(n - s.size(), ' ');
}
// A vector line: up to three coefficient-name terms and two values.
std::string vec_line(std::vector<std::pair<std::string, std::string>> terms, const std::string& v1,
                     const std::string& v2) {
  terms.resize(3);
  std::string s = "    ";
  for (const auto& [c, n] : terms) s += pad(c, 7, true) + " " + pad(n, 8, false);
  return rstrip(s + " " + pad(v1, 9, true) + " " + pad(v2, 9, true));
}
// An item line: name, value in columns 10-19, second value in columns 34-43.
std::string item(const std::string& name, const std::string& v, const std::string& t = "") {
  return rstrip(pad(name, 8, false) + "=" + pad(v, 10, true) + std::string(14, ' ') + pad(t, 10, true));
}

std::string base_config() { return read_file(kStateDir + "h2air.conf"); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void write_inputs(const std::string& config) {
  const std::string ex = qelkin::testing::source_dir() + "/examples/h2-air/";
  write_file("fort.2", config);
  write_file("fort.4", read_file(ex + "fort.4"));
  write_file("fort.9", read_file(ex + "fort.9"));
}

std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const auto a = text.find(from);
  if (a == std::string::npos) return {};
  const auto b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

class StateProgram : public qelkin::testing::InWorkDir {};

// The stream states were checked against an independent evaluation of the
// NASA polynomials (enthalpy of H2/N2 and of air at 300 K, the ideal-gas
// density, the temperature of the mixing point whose enthalpy is 0).
TEST_F(StateProgram, HydrogenAirStateRecordsAndListing) {
  write_inputs(base_config());
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  const std::string fort3 = read_file("fort.3");
  // The State records stand between the efficiencies and the complex reactions.
  const std::string state = between(fort3, "ELEMENT COMPOSITION", "    0 COMPLEX REACTIONS");
  EXPECT_EQ(state, read_file(kStateDir + "h2air.state.fort3"));
  EXPECT_TRUE(contains(fort3, " EFF.")) << fort3;
  EXPECT_LT(fort3.rfind(" EFF."), fort3.find("ELEMENT COMPOSITION"));
  EXPECT_TRUE(contains(fort3, "  4\n    0 COMPLEX REACTIONS\n SPEC. Flags"));
  // One data set follows.
  EXPECT_TRUE(contains(fort3, "    1    1    1 (NPRESS,NVOL,NTEMP)\n"));
  const std::string listing =
      between(r.listing, " " + std::string(79, '-') + "\n", "1      No complex reactions defined");
  EXPECT_EQ(listing, read_file(kStateDir + "h2air.state.listing"));
  EXPECT_FALSE(contains(r.listing, "Anormal End"));
}

// The table and reduced-mechanism records read back with the edit
// descriptors of the engine's header reader.
TEST_F(StateProgram, EngineReaderFormatsFindTheirValues) {
  write_inputs(base_config());
  ASSERT_EQ(run_qelpre().status, 0);
  const std::string fort3 = read_file("fort.3");
  write_file("table.txt", between(fort3, "  1\n  1 MIX", "    0 COMPLEX REACTIONS"));
  ASSERT_EQ(fortio::open(40, "table.txt", fortio::OpenStatus::old), fortio::IoStat::ok);
  constexpr int ns = 10, ne = 4;
  int marker = 0, mixfra = -1, ivh = -1, ivp = -1;
  EXPECT_EQ(fortio::read(40, "(20I3)", {marker}), fortio::IoStat::ok);
  EXPECT_EQ(fortio::read(40, "(3(I3,5X))", {mixfra, ivh, ivp}), fortio::IoStat::ok);
  EXPECT_EQ(marker, 1);
  EXPECT_EQ(mixfra, 1);
  EXPECT_EQ(ivh, 1);
  EXPECT_EQ(ivp, 1);
  std::vector<double> chirg(4), hr(2), pr(2);
  EXPECT_EQ(fortio::read(40, "(5(1PE16.9))", {chirg}), fortio::IoStat::ok);
  EXPECT_EQ(fortio::read(40, "(5(1PE16.9))", {hr}), fortio::IoStat::ok);
  EXPECT_EQ(fortio::read(40, "(5(1PE16.9))", {pr}), fortio::IoStat::ok);
  EXPECT_EQ(chirg, (std::vector<double>{0.0, 1.0, 0.0, 0.0}));
  EXPECT_EQ(hr, (std::vector<double>{-1.0e6, 1.0e6}));
  EXPECT_EQ(pr, (std::vector<double>{1.0e5, 1.0e6}));
  for (int j = 1; j <= mixfra + 1; ++j) {
    std::vector<double> chi(ns + 3), echi(ne + 3);
    EXPECT_EQ(fortio::read(40, "(5(1PE16.9))", {chi}), fortio::IoStat::ok);
    EXPECT_EQ(fortio::read(40, "(5(1PE16.9))", {echi}), fortio::IoStat::ok);
    EXPECT_EQ(chi[1], 1.0e5) << j;
    EXPECT_EQ(echi[1], 1.0e5) << j;
  }
  int ipmix = -1, ipadd = -1;
  double omega = -1.0, skipped = -1.0;
  EXPECT_EQ(fortio::read(40, "(I3,20x,1PE10.3)", {ipmix, omega}), fortio::IoStat::ok);
  EXPECT_EQ(ipmix, 1);
  EXPECT_EQ(omega, 0.5);
  std::vector<double> xmixp(ns + 3);
  EXPECT_EQ(fortio::read(40, "(5(1PE16.9))", {xmixp}), fortio::IoStat::ok);
  EXPECT_EQ(xmixp[2], 1.0);  // the density given in the MIXP block
  EXPECT_EQ(fortio::read(40, "(I3,20x,1PE10.3)", {ipadd, skipped}), fortio::IoStat::ok);
  EXPECT_EQ(ipadd, 0);
  // Reduced mechanism: count records, then lists of 15 per record.
  const std::vector<std::vector<int>> lists = {{21, 45}, {7, 8, 0}, {4}};
  for (const auto& want : lists) {
    int n = -1;
    EXPECT_EQ(fortio::read(40, "(I3,13X,15(I3))", {n}), fortio::IoStat::ok);
    ASSERT_EQ(n, static_cast<int>(want.size()));
    std::vector<int> got(want.size());
    EXPECT_EQ(fortio::read(40, "(15I3)", {got}), fortio::IoStat::ok);
    EXPECT_EQ(got, want);
  }
  std::string rest;
  EXPECT_EQ(fortio::read_line(40, rest), fortio::IoStat::end);
  fortio::close(40);
}

// Blocks of the configuration may stand in other places: the reduced
// mechanism, Tabu, MIXP and CHAR blocks are found from the top of the file.
TEST_F(StateProgram, BlocksAfterTheConditionsAndAnAdditionalPoint) {
  std::string conf = base_config();
  const std::string part = between(conf, "QUAS\n", "CONDITIONS\n");
  conf = replaced(conf, part, "");
  conf += part;
  conf += "CHAR\n" + item("P", "2.0") + "\n" + item("T", "1500.") + "\n" + item("PHI", "1.5") + "\n" +
          item("H2O", "1.") + "\nEND\n";
  write_inputs(conf);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  const std::string fort3 = read_file("fort.3");
  EXPECT_TRUE(contains(fort3, "  1 Additional points   1.500E+00\n")) << fort3;
  // H2O alone: 18.0152 g/mol at 2 bar and 1500 K give 0.28890305 kg/m**3
  // and 55.508682 mol/kg.
  const std::string add = between(fort3, "  1 Additional points", "  2 R. IN P.E. :");
  const auto l = lines_of(add);
  ASSERT_EQ(l.size(), 4u) << add;
  EXPECT_EQ(l[1].substr(16, 32), " 2.000000000E+05 2.889030546E-01");
  EXPECT_EQ(l[2].substr(48, 16), " 5.550868156E+01");
  EXPECT_TRUE(contains(r.listing, "******************   Properties of the additional point   ******************\n\n"
                                  "        Values for mixture fraction =3.000\n"));
  // The data set still follows the header.
  EXPECT_TRUE(contains(fort3, "    0 COMPLEX REACTIONS\n SPEC. Flags"));
  EXPECT_TRUE(contains(fort3, "(NPRESS,NVOL,NTEMP)"));
}

struct StateFailure {
  const char* what;
  std::string config;
  std::string message;  // the listing ends with this text and the banner
};
void PrintTo(const StateFailure& f, std::ostream* os) { *os << f.what; }

std::string with(const std::string& from, const std::string& to) { return replaced(base_config(), from, to); }

std::vector<StateFailure> state_failures() {
  const std::string c = base_config();
  const std::string par = between(c, "Parametrization\n", "Limiting values\n");
  const std::string lim = between(c, "Limiting values\n", "Update Limits\n");
  const std::string genpve = "\n +++++ Error in GENPVE +++++\n +++++ Error in GENPVE +++++\n"
                             " +++++ Error in GENPVE +++++\n";
  const std::string chicon = "      ERROR - Wrong operation of CHICON\n";
  const std::string tabcon = "      ERROR - Wrong operation of TABCON\n";
  const std::string hoicsp = "\n  ++++++  Error in HOICSP  ++++++\n  ++++++  Error in HOICSP  ++++++\n"
                             "  ++++++  Error in HOICSP  ++++++\n\n";
  const std::string redmec =
      "\n +++++  ERROR IN REDMEC  +++++ \n +++++  ERROR IN REDMEC  +++++ \n +++++  ERROR IN REDMEC  +++++ \n";
  std::string many_limits = "Limiting values\n";
  for (int k = 0; k < 101; ++k) many_limits += vec_line({{"", "H2"}}, "0.", "1.") + "\n";
  std::string many_vectors = "Parametrization\n";
  // Seventeen different coordinates (one vector twice is refused).
  for (int k = 0; k < 17; ++k) many_vectors += vec_line({{std::to_string(k + 1) + ".", "H2"}}, "0.", "1.") + "\n";
  const std::string fuel1 = between(c, "FUEL\n", "FUEL\nP");
  return {
      {"no Parametrization block", replaced(c, par, ""),
       " No tabulation limits specified \n0 Error in input occured in -gencva-            \n"
       "      ERROR - fort.2 holds no Parametrization block, and the Limiting values block is looked for after it:\n"
       "      write the blocks in the order Parametrization, Limiting values, Update Limits, each after the END line "
       "of the one before\n"
       // The option that asks for the blocks, with its line and columns.
       "      OPTIONS block, line 7 of fort.2: \"STAT     /TSO      /\"\n"
       "      the value in columns 7-9 asks for the Parametrization block\n" +
           genpve},
      {"Limiting values before Parametrization", replaced(replaced(c, par, ""), lim, lim + par),
       "1     ERROR - The Parametrization block of line 16 of fort.2 stands after the Limiting values block of line "
       "13:\n      these blocks are read in the order Parametrization, Limiting values, Update Limits\n"},
      {"vector line not blank in columns 1-4", with(vec_line({{"2.", "H2O"}}, "0.", "1.00E+02"),
                                                    "xx  " + vec_line({{"2.", "H2O"}}, "0.", "1.00E+02").substr(4)),
       "0 first characters (xx  ) neither blank nor end\n"
       "      ERROR - Limiting values block, line 19 of fort.2: \"xx       2. H2O                                      "
       "       0.  1.00E+02\"\n"
       "      columns 1-4 hold \"xx  \", which no field reads: a vector line leaves them blank (its first "
       "coefficient stands in columns 5-11), or ends the block with END\n" + genpve},
      {"unknown species in a vector", with(vec_line({{"2.", "H2O"}}, "0.", "1.00E+02"),
                                           vec_line({{"2.", "CO2"}}, "0.", "1.00E+02")),
       "0 Wrong symbol in list of controling variables: CO2     \n      ERROR - Limiting values block, line 19 of "
       "fort.2: \"         2. CO2                                             0.  1.00E+02\"\n      columns 13-20 hold "
       "\"CO2\", which is no species of the run: write a name of the SPECIES block\n" +
           genpve},
      {"a line of limits without a name", with("END\nUpdate Limits", vec_line({}, "7.", "8.") + "\nEND\nUpdate Limits"),
       "      7. in columns 61-62 is not used on this line: write nothing there\n" + genpve},
      {"end of file inside a vector block", replaced(c, between(c, "END\nLimiting values", "\n**zz"), ""),
       "0 end of file detected during input\n      ERROR - fort.2: the Parametrization block, from line 13, has no "
       "END line: write END on a line of its own after its last vector\n" +
           genpve},
      // The problem file carries as many limits and controlling vectors as
      // the engine reads (98 and 18); before, 99 and 100 limits, or 19
      // and 20 controlling vectors, passed here and the engine refused
      // them with its own limit alone.
      {"too many domain limits", replaced(c, lim, many_limits + "END\n"),
       "0 too many limits specified \n      ERROR - Limiting values block, line 117 of fort.2: vector 99; the block "
       "takes 98 vectors: leave out the others\n" +
           genpve},
      {"too many controlling vectors", replaced(c, par, many_vectors + "END\n"),
       "0 Too many controlling vectors:   4 elements and  17 given, room for  18\n"
       "      Parametrization block, line 28 of fort.2: \"        15. H2                                              "
       "0.        1.\"\n"
       "      vector no. 15, the first beyond them: write at most 14 vectors in the Parametrization block\n\n"
       " +++++ Error in MANPAR +++++\n +++++ Error in MANPAR +++++\n +++++ Error in MANPAR +++++\n"},
      {"pressure range with prescribed volume", with("STAT     /", "STAT     /VPRO     /"),
       "1     ERROR - A pressure range needs a prescribed pressure (no option VProfile)\n"
       "      Tabu block, line 26 of fort.2: \"P       =       1.0                    10.0\": write a density range "
       "(a RHO line) in its place, or leave out option VProfile\n" +
           tabcon},
      {"density range with prescribed pressure", with(item("P", "1.0", "10.0"), item("RHO", "1.0", "10.0")),
       "1     ERROR - A density range needs a prescribed volume (option VProfile)\n"
       "      Tabu block, line 26 of fort.2: \"RHO     =       1.0                    10.0\": write a pressure range "
       "(a P line) in its place, or give option VProfile\n" +
           tabcon},
      {"unknown item in the Tabu block", with(item("P", "1.0", "10.0"), item("PRES", "1.0", "10.0")),
       "1     ERROR - Wrong symbol in reaction conditions : PRES    ...\n      Tabu block, line 26 of fort.2: \"PRES    "
       "=       1.0                    10.0\"\n      the name in columns 1-8 is no key of the block (H(T0), P, RHO, CHI, "
       "XI, each from column 1)\n" +
           tabcon},
      {"second mixing stream missing", replaced(c, between(c, "FUEL\n" + item("P", "1.0") + "\n" + item("T", "300.") + "\nO2", "MIXP\n"), ""),
       "      WARNING - No composition specified\n"
       "1     ERROR - The table needs  2 mixing streams (FUEL blocks),  1 given\n"},
      {"stream without pressure or density", replaced(c, fuel1, replaced(fuel1, item("P", "1.0") + "\n", "")),
       "1     ERROR - Initial P or V not specified\n      FUEL block of line 29 of fort.2: give the pressure (a P line, bar) or the density "
       "(a RHO line, kg/m^3)\n" +
           chicon},
      {"stream without temperature or enthalpy", replaced(c, fuel1, replaced(fuel1, item("T", "300.") + "\n", "")),
       "1     ERROR - Neither initial T nor initial enthalpy \n1             specified for adiabatic reactor        \n"
       "      FUEL block of line 29 of fort.2: give the temperature (a T line, K) or the specific enthalpy (an H(T0) line, "
       "J/kg)\n" +
           chicon},
      {"stream with temperature and enthalpy",
       replaced(c, fuel1, replaced(fuel1, "END", item("H(T0)", "0.") + "\nEND")),
       "1     ERROR - Initial T and initial enthalpy \n1             specified for adiabatic reactor        \n"
       "      FUEL block of line 29 of fort.2: give the T line or the H(T0) line, not both\n" +
           chicon},
      {"stream with pressure and density", replaced(c, fuel1, replaced(fuel1, "END", item("RHO", "1.") + "\nEND")),
       "1     ERROR - Initial density and pressure   \n1             specified at the same time             \n"
       "      FUEL block of line 29 of fort.2: give the P line or the RHO line, not both\n" +
           chicon},
      {"species given twice in a stream", replaced(c, fuel1, replaced(fuel1, "END", item("H2", "2.") + "\nEND")),
       "1     ERROR - Species H2       multiply defined\n1     ERROR - FUEL block: H2 is given twice, in lines    32 "
       "and    34 of fort.2\n" +
           chicon},
      {"stream without species", replaced(c, fuel1, "FUEL\n" + item("P", "1.0") + "\n" + item("T", "300.") + "\nEND\n"),
       "      ERROR - No initial composition specified\n      FUEL block of line 29 of fort.2: give the amount of each species of the mixture, "
       "a line for each (H2      =        2.)\n" +
           chicon},
      {"stream with zero mole fractions", replaced(c, fuel1, replaced(replaced(fuel1, "=        1.", "=        0."),
                                                                      "=        1.", "=        0.")),
       "1     ERROR - Mole fractions of the composition sum to  0.000E+00\n"
       "      FUEL block of line 29 of fort.2: give the amounts of the species of the mixture, each at least 0 and "
       "their sum above 0 (H2      =        2.)\n" +
           chicon},
      {"unknown item in a stream", replaced(c, fuel1, replaced(fuel1, "END", item("CO2", "2.") + "\nEND")),
       "1     ERROR - Wrong symbol in reaction conditions : CO2     ...\n      FUEL block, line 34 of fort.2: \"CO2     "
       "=        2.\"\n      the name in columns 1-8 is no key of the block and no species of the run (a key or a "
       "species name begins in column 1)\n" +
           chicon},
      {"stream with zero temperature", replaced(c, fuel1, replaced(fuel1, item("T", "300."), item("T", "0."))),
       "1     ERROR - Temperature of the composition not positive: 0.000E+00 K\n      FUEL block, line 31 of fort.2: "
       "\"T       =        0.\": write the temperature in K, above 0, in columns 10-19\n" +
           chicon},
      {"no PART block", replaced(c, between(c, "PART\n", "CONDITIONS\n"), ""),
       "1  No input received for reaction vectors, possible headings are:\n  PART  part  Part\n" + redmec},
      {"reaction without elementary counterpart", with(" 1 O       + 1 H2O", " 2 O       + 1 H2O"),
       "  Error: Reaction  2, which is assumed to be in partial equilibrium does not correspond\n"
       "  to any elementary reaction\n      PART block, line 57 of fort.2: no reaction of the mechanism has these "
       "educts and products: write one of them, as fort.4 writes it\n" +
           redmec},
      {"unknown species in a reaction", with(" 1 O       + 1 H2O", " 1 O       + 1 CO2"),
       "0     UNKNOWN SPECIES -CO2     -IN THE FOLLOWING REACTION\n      PART block, line 57 of fort.2: \" 1 O       + "
       "1 CO2     = 1 OH      + 1 OH\"\n      CO2 is no species of the SPECIES block: a name is written as there, in "
       "the same case, in its own columns\n" +
           redmec},
      {"unknown quasi-steady species", with("HO2     ,H2O2", "HO2     ,CO2 "),
       "0     ERROR - Unidentified species: CO2     \n      QUAS block, line 50 of fort.2: \"HO2     ,CO2     ,T       "
       ",\"\n      CO2 is no species of the SPECIES block: a name is written as there, in the same case, in its own "
       "columns\n" +
           hoicsp},
      {"lower-case t in a species list", with("HO2     ,H2O2    ,T", "HO2     ,H2O2    ,t"),
       "0     ERROR - Unidentified species: t       \n      QUAS block, line 50 of fort.2: \"HO2     ,H2O2    ,t       "
       ",\"\n      t is no species of the SPECIES block: the temperature is written T, a species as in the SPECIES "
       "block\n" +
           hoicsp},
  };
}

class StateProgramFailure : public StateProgram, public ::testing::WithParamInterface<StateFailure> {};

TEST_P(StateProgramFailure, MessageBannerAndExitStatus) {
  const StateFailure& f = GetParam();
  write_inputs(f.config);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << f.what;
  EXPECT_TRUE(ends_with(r.listing, f.message + kBanner)) << f.what << "\n" << r.listing;
  // No data set is written after a failed header.
  EXPECT_FALSE(contains(read_file("fort.3"), "(NPRESS,NVOL,NTEMP)"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StateProgramFailure, ::testing::ValuesIn(state_failures()),
                         qelkin::testing::CaseName());

// The end of the file inside a species list of the reduced mechanism.
TEST_F(StateProgram, SpeciesListWithoutEnd) {
  write_inputs(base_config() + "ZERO\nH2      ,\n");
  // A second ZERO heading is refused with both lines.
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(contains(r.listing, "begins a second ZERO block (the first begins in line ")) << r.listing;
  std::string conf = replaced(base_config(), between(base_config(), "ZERO\n", "PART\n"), "");
  write_inputs(conf + "ZERO\nH2      ,\n");
  r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, "0     ERROR - List of controlling species not complete \n\n"
                                   "  ++++++  Error in HOICSP  ++++++\n  ++++++  Error in HOICSP  ++++++\n"
                                   "  ++++++  Error in HOICSP  ++++++\n\n" +
                                       kBanner))
      << r.listing;
}

}  // namespace
}  // namespace qelpretest
