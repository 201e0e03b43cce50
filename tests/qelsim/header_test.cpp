// Problem-header reader: options mapped to the engine's switches, the species,
// thermodynamic and mechanism records of a header written by the
// preprocessor, the rates-file header and the refusals of the reader.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold_stages.h"
#include "qelsim_support.h"
#include "support/capture.h"
#include "support/names.h"

namespace {

using qelsim::boptl;
using qelsim::bout;
namespace qt = qelsim::testing;

// The option vector of a problem header with the given (option number, value)
// pairs, every other option 0.
std::array<int, 40> option_vector(const std::vector<std::pair<int, int>>& opts) {
  // Value-initialisation sets all 40 entries to 0, so a case lists just the options it changes.
  // Options are numbered from 1 and stored from 0: the pair {36, 1} sets nopt[35]. Option numbers
  // have to lie in 1 to 40, and a number given twice keeps its last value.
  std::array<int, 40> nopt{};
  for (auto [k, v] : opts) nopt[static_cast<std::size_t>(k - 1)] = v;
  return nopt;
}

// The rows below fill this by position, so a new field has to go in at the same place in each row.
// The row for VProfile with TProfile reads ipres 0, ivol 1, itemp 1, ideton 0, ieq 6, multiz 0,
// tso 0.
struct ModelCase {
  const char* what;
  std::vector<std::pair<int, int>> opts;
  int ipres, ivol, itemp, ideton, ieq, multiz, tso;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's text where
// it would otherwise dump the bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.what; }

class ModelSwitches : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelSwitches, FromOptions) {
  const auto& c = GetParam();
  auto nopt = option_vector(c.opts);
  // Neither start value is expected by a row, so a switch that derive_model_switches leaves
  // unwritten fails the comparison instead of passing by chance.
  int tso = -1, multiz = -7;
  qelsim::derive_model_switches(nopt.data(), tso, multiz);
  EXPECT_EQ(boptl.ipres, c.ipres) << c.what;
  EXPECT_EQ(boptl.ivol, c.ivol) << c.what;
  EXPECT_EQ(boptl.itemp, c.itemp) << c.what;
  EXPECT_EQ(boptl.ideton, c.ideton) << c.what;
  // equation_type() takes no argument and is asked after the switches are derived. In each row the
  // expected value is 1 + ivol + 4 * itemp: 1 for the defaults, 2 with a prescribed volume, 5 with
  // a temperature profile, 6 with both.
  EXPECT_EQ(qelsim::equation_type(), c.ieq) << c.what;
  EXPECT_EQ(multiz, c.multiz) << c.what;
  EXPECT_EQ(tso, c.tso) << c.what;
}

// The multiz column depends on two options together. Mulzon -1 stays -1 when it stands alone but
// becomes 1 with Engine, and Wall without Mulzon gives 1 too, while an explicit 4 is kept.
// TProfile 2 sets ideton and leaves itemp at 0, so its equation type stays 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelSwitches,
    ::testing::Values(
        ModelCase{"defaults: pressure prescribed, energy equation", {}, 1, 0, 0, 0, 1, 0, 0},
        ModelCase{"VProfile", {{1, 1}}, 0, 1, 0, 0, 2, 0, 0},
        ModelCase{"TProfile", {{2, 1}}, 1, 0, 1, 0, 5, 0, 0},
        ModelCase{"VProfile and TProfile", {{1, 1}, {2, 1}}, 0, 1, 1, 0, 6, 0, 0},
        ModelCase{"TProfile 2: detonation, no temperature profile", {{2, 2}}, 1, 0, 0, 1, 1, 0, 0},
        ModelCase{"Center forces a prescribed volume", {{36, 1}}, 0, 1, 0, 0, 2, 0, 0},
        ModelCase{"Center with TProfile", {{36, 2}, {2, 1}}, 0, 1, 1, 0, 6, 0, 0},
        ModelCase{"Wall without Mulzon: one zone", {{4, 1}}, 1, 0, 0, 0, 1, 1, 0},
        ModelCase{"Wall with Mulzon 4", {{4, 1}, {32, 4}}, 1, 0, 0, 0, 1, 4, 0},
        ModelCase{"Mulzon -1 alone: single zone", {{32, -1}}, 1, 0, 0, 0, 1, -1, 0},
        ModelCase{"Engine with Mulzon -1: one zone", {{5, 1}, {32, -1}}, 1, 0, 0, 0, 1, 1, 0},
        ModelCase{"TSO 1: narrow listing", {{40, 1}}, 1, 0, 0, 0, 1, 0, 1},
        ModelCase{"TSO 2 is not narrow", {{40, 2}}, 1, 0, 0, 0, 1, 0, 0}),
    qelkin::testing::CaseName());

struct OutputCase {
  const char* what;
  std::vector<std::pair<int, int>> opts;
  // An input of the case, not an expected value: the test writes it to boptl before the call. The
  // fields after it are what the call has to produce.
  int itemp;  // temperature profile (for TIgnit.)
  int kigni, iint, imode, itheta, inman, kmole, kmass, klogp;
  double fuelfl;
};
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.what; }

class OutputSwitches : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputSwitches, FromOptions) {
  const auto& c = GetParam();
  auto nopt = option_vector(c.opts);
  // derive_model_switches is not run here, so the profile switch is set by hand. It decides
  // TIgnit. 999: with 10 species and no profile kigni is 11, the temperature's place after the
  // species; with a profile it is 10, the last species.
  boptl.itemp = c.itemp;
  qelsim::derive_output_switches(nopt.data(), 10);
  EXPECT_EQ(bout.kigni, c.kigni) << c.what;
  EXPECT_EQ(qelsim::binfo.iint, c.iint) << c.what;
  EXPECT_EQ(qelsim::ildmop.imode, c.imode) << c.what;
  EXPECT_EQ(qelsim::ildmop.itheta, c.itheta) << c.what;
  EXPECT_EQ(qelsim::ildmop.inman, c.inman) << c.what;
  EXPECT_EQ(bout.kmole, c.kmole) << c.what;
  EXPECT_EQ(bout.kmass, c.kmass) << c.what;
  EXPECT_EQ(bout.klogp, c.klogp) << c.what;
  // Exact comparison is enough, as the rows expect just 0.0 and 1.0, which a double holds without
  // rounding.
  EXPECT_EQ(qelsim::ildmop.fuelfl, c.fuelfl) << c.what;
}

// Several switches are not the option's own value. ILDM 2 and 3 give imode 1 and 2, while -4 and
// 99 pass through unchanged; Extrap. 2 gives iint 0, as the default does; an unset Theta gives
// itheta 1. Mole 1 sets kmole, but Mole 2 and State 1 both set kmass.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSwitches,
    ::testing::Values(OutputCase{"defaults", {}, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"TIgnit. 999 without profile: the temperature", {{18, 999}}, 0, 11, 0, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"TIgnit. 999 with profile: the last species", {{18, 999}}, 1, 10, 0, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"TIgnit. 4", {{18, 4}}, 0, 4, 0, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"Extrap. -1: EULEX", {{20, -1}}, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"Extrap. 1: LIMEX", {{20, 1}}, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"Extrap. 2: DASSL", {{20, 2}}, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"ILDM 2", {{13, 2}}, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"ILDM 3 with Fuel and INMAN", {{13, 3}, {23, 1}, {24, 1}}, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1.0},
                      OutputCase{"ILDM -4, INMAN -2", {{13, -4}, {24, -2}}, 0, 0, 0, -4, 1, -2, 0, 0, 0, 0.0},
                      OutputCase{"ILDM 99", {{13, 99}}, 0, 0, 0, 99, 1, 0, 0, 0, 0, 0.0},
                      OutputCase{"Theta 2", {{25, 2}}, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.0},
                      OutputCase{"Mole 1", {{17, 1}}, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0.0},
                      OutputCase{"Mole 2", {{17, 2}}, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0.0},
                      OutputCase{"State sets mass fractions", {{7, 1}}, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0.0},
                      OutputCase{"LogaPlot", {{19, 1}}, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0.0}),
    qelkin::testing::CaseName());

// The manifold stage a data set enters after its integration, chosen from the
// options once: TGILM first, then Mansens 1 (table sensitivities with GSens.
// or LSens., else none), else the generator's modes in the order negative
// ILDM, ILDM 99, relaxation (ILDM 3 with INMAN 1), hierarchy analysis (ILDM 3
// with Fuel 1), table generation.
struct StageCase {
  const char* what;
  std::vector<std::pair<int, int>> opts;
  qelsim::ManifoldStage stage;
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.what; }

class ManifoldStageChoice : public ::testing::TestWithParam<StageCase> {};

TEST_P(ManifoldStageChoice, FromOptions) {
  const auto& c = GetParam();
  auto nopt = option_vector(c.opts);
  // boptl is shared by the tests of this program, so a profile switch left by an earlier case is
  // cleared before the output switches are derived from it.
  boptl.itemp = 0;
  // Derived before the stage is asked for, so that the modes kept in the shared blocks belong to
  // this row and not to the one before.
  qelsim::derive_output_switches(nopt.data(), 10);
  EXPECT_EQ(qelsim::selected_manifold_stage(nopt.data()), c.stage) << c.what;
}

using Stage = qelsim::ManifoldStage;
// The rows that satisfy two conditions at once pin the precedence. ILDM 3 with INMAN 1 and TGILM 1
// would also qualify for relaxation, yet expects trajectory_manifold. ILDM 2 with INMAN 1 and Fuel
// 1 shows that those two options choose a stage only together with ILDM 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManifoldStageChoice,
    ::testing::Values(StageCase{"ILDM 1: new table", {{13, 1}}, Stage::table_generator},
                      StageCase{"ILDM 2: grown from a start table", {{13, 2}}, Stage::table_generator},
                      StageCase{"ILDM 3: start table solved again", {{13, 3}}, Stage::table_generator},
                      StageCase{"ILDM 2 with INMAN 1 and Fuel 1: no stored-table mode", {{13, 2}, {23, 1}, {24, 1}},
                                Stage::table_generator},
                      StageCase{"ILDM -4: trajectory analysis", {{13, -4}}, Stage::trajectory_analysis},
                      StageCase{"ILDM -1 with INMAN -2", {{13, -1}, {24, -2}}, Stage::trajectory_analysis},
                      StageCase{"ILDM 99: start table written out", {{13, 99}, {24, 1}}, Stage::start_table_writeout},
                      StageCase{"ILDM 3 with INMAN 1: relaxation", {{13, 3}, {24, 1}}, Stage::relaxation},
                      StageCase{"ILDM 3 with INMAN 1 and Fuel 1: relaxation first", {{13, 3}, {23, 1}, {24, 1}},
                                Stage::relaxation},
                      StageCase{"ILDM 3 with Fuel 1: hierarchy analysis", {{13, 3}, {23, 1}}, Stage::hierarchy_analysis},
                      StageCase{"TGILM before every generator mode", {{13, 3}, {24, 1}, {28, 1}},
                                Stage::trajectory_manifold},
                      StageCase{"TGILM before Mansens", {{13, 1}, {27, 1}, {10, 1}, {28, 1}}, Stage::trajectory_manifold},
                      StageCase{"Mansens 1 with GSens.", {{13, 1}, {27, 1}, {10, 1}}, Stage::table_sensitivities},
                      StageCase{"Mansens 1 with LSens.", {{13, 1}, {27, 1}, {11, 1}}, Stage::table_sensitivities},
                      StageCase{"Mansens 1 alone: no manifold routine", {{13, 3}, {24, 1}, {27, 1}}, Stage::none},
                      StageCase{"Mansens 2 leaves the generator", {{13, 99}, {27, 2}, {10, 1}},
                                Stage::start_table_writeout}),
    qelkin::testing::CaseName());

class HeaderReader : public qt::HeaderTest {};

TEST_F(HeaderReader, SpeciesMechanismAndSizes) {
  // read_header() takes no file name, so the problem file has to stand in the working folder as
  // fort.3 before the call.
  qelkin::testing::write_file("fort.3", qt::header_fixture());
  read_header();
  const int* ipar = qelsim::bparm.ipar.data();
  EXPECT_EQ(nspec_, 10);
  // Names are eight characters, padded with blanks, and the padding is compared too. The ten
  // species occupy names_[2] to names_[11]; temperature, pressure and C follow directly.
  EXPECT_EQ(names_[2], "H2      ");
  EXPECT_EQ(names_[11], "AR      ");
  EXPECT_EQ(names_[12], " T (K)  ");
  EXPECT_EQ(names_[13], " P (BAR)");
  EXPECT_EQ(names_[14], "   C    ");
  EXPECT_EQ(ipar[0], 11);  // NEQ: species and temperature
  EXPECT_EQ(ipar[1], 12);
  EXPECT_EQ(ipar[2], 10);
  EXPECT_EQ(ipar[3], 0);
  EXPECT_EQ(ipar[4], 1);
  EXPECT_EQ(ipar[5], 4);  // H, O, N, AR
  EXPECT_EQ(ipar[6], 6);
  EXPECT_EQ(ipar[8], 58);
  EXPECT_EQ(ipar[9], 1);
  EXPECT_EQ(tso_, 1);
  EXPECT_EQ(nopt_[39], 1);
  // Thermodynamic record group of H2 and of AR.
  EXPECT_DOUBLE_EQ(diviva::bhcp.hlhh[0], 1.9491e1);
  // In hlhh the species index runs fastest: with ten species, 7 * 10 + 0 is the eighth coefficient
  // of the first species. hinf is grouped the other way, three values per species, so 3 * 9 + 2 is
  // the third value of the tenth, AR.
  EXPECT_DOUBLE_EQ(diviva::bhcp.hlhh[7 * 10 + 0], 2.7747e1);  // H2 high range, a1
  EXPECT_DOUBLE_EQ(diviva::bhcp.hinf[3 * 9 + 2], 5.0e3);
  EXPECT_DOUBLE_EQ(diviva::bsspv.sspv[0], 2.0158e-3);  // molar mass first
  // The ten molar masses fill sspv[0] to sspv[9], so the coefficients start at index 10, with the
  // same number as hlhh[0].
  EXPECT_DOUBLE_EQ(diviva::bsspv.sspv[10], 1.9491e1);  // then the coefficients
  // Every species flagged, and the temperature appended.
  EXPECT_EQ(bout.nspe, 11);
  EXPECT_EQ(bout.ispe[0], 1);
  // Component numbers count from 1: entry 10 holds 11, the temperature after the ten species.
  EXPECT_EQ(bout.ispe[10], 11);
  EXPECT_EQ(qelsim::bcre.nbrut, 0);
}

TEST_F(HeaderReader, TemperatureProfileHasNoTemperatureComponent) {
  qelkin::testing::write_file("fort.3", qt::header_with({{2, 1}}));
  read_header();
  // With the temperature prescribed, the unknowns are the ten species alone, and the equation type
  // is 5 as in the TProfile row of ModelSwitches. The flagged components drop from 11 to 10 for
  // the same reason.
  EXPECT_EQ(qelsim::bparm.ipar[0], 10);
  EXPECT_EQ(qelsim::bparm.ipar[9], 5);
  EXPECT_EQ(bout.nspe, 10);
  EXPECT_EQ(tso_, 0);
}

TEST_F(HeaderReader, OutputFourEchoesTheHeaderRecords) {
  qelkin::testing::write_file("fort.3", qt::header_with({{39, 4}}));
  read_header();
  const auto text = qelkin::testing::read_file("header.txt");
  // The line breaks in the pattern tie the two counts together: the species count 10 has to be
  // followed directly by the element count 4, each alone on its line.
  EXPECT_NE(text.find("\n   10\n    4\n"), std::string::npos);
  EXPECT_NE(text.find(" HL  (H2      )  1.9491E+01  6.6352E-02 -1.6195E-04  1.6759E-07\n"), std::string::npos);
  EXPECT_NE(text.find(" HINF(AR      )  2.8000E+02  1.0000E+03  5.0000E+03\n"), std::string::npos);
}

TEST_F(HeaderReader, RatesFileHeaderWithStoMech) {
  qelkin::testing::write_file("fort.3", qt::header_with({{12, 1}}));
  read_header();
  // Unit 10 is still open in this process, so its buffered records are flushed before the file is
  // read back by name.
  diviva::fortio::flush(10);
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.10"));
  ASSERT_GT(l.size(), 20u);
  // Twenty options stand on a line, so StoMech, option 12, is the twelfth number here; options 21
  // to 40 take the next line, and the counts follow at l[2].
  EXPECT_EQ(l[0], "              0  0  0  0  0  0  0  0  0  0  0  1  0  0  0  0  0  0  0  0");
  EXPECT_EQ(l[2], " NS=    10 NR=   58 NG=  190 NM=    6");
  EXPECT_EQ(l[3], " H2      ");
  EXPECT_EQ(l[12], " AR      ");
  EXPECT_EQ(l[13].substr(0, 7), " IRUECK");
  // Each flag takes two columns after the seven of the label. The 58 reactions need two records,
  // 30 flags and then 28, which is why the matrix heading comes at l[15].
  EXPECT_EQ(l[13].size(), 7u + 60u);  // 30 flags per record
  EXPECT_EQ(l[15], ">MATRIX");
  // O + O + M = O2 + M; the empty product slot holds NS + NM + 1 in the store.
  EXPECT_EQ(l[16], "   12    3    3   12    4   17");
  EXPECT_EQ(l[16 + 58], ">NRVEC ");
  // A triple is species, reaction and net change: species 1, H2, loses one in reaction 5.
  EXPECT_EQ(l[17 + 58], "    1    5   -1");
  EXPECT_EQ(l[17 + 58 + 190], ">DATA  ");
  // The 58 matrix rows and 190 triples, with the 18 other lines, make 266. The >DATA heading at
  // l[265] is therefore the last line: the header ends there.
  EXPECT_EQ(l.size(), 18u + 58u + 190u);
}

// Fatal paths of the header: message, frame or banner, non-zero status.
struct FatalCase {
  const char* what;
  // A function rather than a finished text, so the header is built when the case runs and not
  // while the cases are being registered.
  std::string (*fort3)();
  const char* expected;
};
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.what; }

std::string too_many_species() {
  auto h = qt::header_fixture();
  // The replacement has the same 13 characters as the text it replaces, so the record keeps its
  // columns. 800 is the first count above the limit of 799. If the fixture's wording changes, find
  // returns npos and replace throws.
  return h.replace(h.find("   10 SPECIES"), 13, "  800 SPECIES");
}
std::string nine_elements() {
  auto h = qt::header_fixture();
  return h.replace(h.find("    4  Elements"), 15, "    9  Elements");
}
std::string lsens_and_gsens() { return qt::header_with({{10, 1}, {11, 1}}); }
std::string bad_theta() { return qt::header_with({{25, 3}}); }
std::string state_option() { return qt::header_with({{7, 1}}); }
std::string truncated() {
  auto h = qt::header_fixture();
  // Cuts just before the fits of O2, so the reader meets the end of the file among the
  // thermodynamic records. The marker must stand in the fixture, since substr with npos would
  // return the whole header.
  return h.substr(0, h.find(" HL,HH(O2"));
}
// A physical value of the species section replaced: `from` by `to`.
std::string header_edited(const char* from, const char* to) {
  auto h = qt::header_fixture();
  // Changes the first occurrence only, so `from` has to be long enough to be unique. Keep `to` at
  // the same length, or the fixed columns behind it shift and another refusal may come first.
  return h.replace(h.find(from), std::string(from).size(), to);
}
std::string zero_molar_mass() {
  return header_edited(" XMOL        2.0158000000000E-03", " XMOL        0.0000000000000E+00");
}
std::string negative_molar_mass() {
  // The minus sign takes the place of the leading blank, which keeps the field width. The next
  // number is included to pin down the spot.
  return header_edited(" 1.8015200000000E-02  3.3006700000000E-02", "-1.8015200000000E-02  3.3006700000000E-02");
}
std::string zero_element_mass() {
  return header_edited(" EMOL        1.0079000000000E-03  1.5999400000000E-02",
                       " EMOL        1.0079000000000E-03  0.0000000000000E+00");
}
std::string negative_atoms() {
  return header_edited(" XE          1.0000000000000E+00", " XE         -2.0000000000000E+00");
}
// Sensitivities need DASSL or LIMEX.
std::string isens_option() { return qt::header_with({{9, 2}, {20, -1}}); }

// EngineTest already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second one.
class HeaderFatal : public qt::EngineTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(HeaderFatal, EndsWithMessage) {
  const auto& c = GetParam();
  qelkin::testing::write_file("fort.3", c.fort3());
  // The engine ends its process, so it runs in a child. EXPECT_EXIT matches standard error only,
  // while the message belongs to the listing, hence the wrapper around the run. The message holds
  // parentheses and dots and is turned into a literal pattern.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine("listing.txt"); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.expected));
  // The child shares the working folder, so its listing can still be read here after it has ended.
  const auto text = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
  EXPECT_NE(text.find("++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++"),
            std::string::npos)
      << c.what;
  EXPECT_EQ(text.find("CONGRATULATION"), std::string::npos) << c.what;
}

// The columns expected for Theta follow from the record layout: option 25 is the fifth on the
// second line, values are three columns wide from column 13, and 13 + 3 * 4 = 25 gives columns 25
// to 27. The species count appears twice because one row checks the limit and the record, the
// other the advice printed after them.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFatal,
    ::testing::Values(
        FatalCase{"NSPEC above 799", too_many_species,
                  "      ERROR - NSPEC =  800  >  MNSPE =  799\n      CHECK COMMON BLOCKS BXZSTO,BHCP AND BSH IN HORIN1  \n"
                  "      (RECORD SPECIES COUNT, LINE       3 OF FILE fort.3)\n"},
        // The limit and what to change, after the record.
        FatalCase{"NSPEC above 799 says what runs", too_many_species,
                  "      (RECORD SPECIES COUNT, LINE       3 OF FILE fort.3)\n"
                  "      qelsim runs at most 799 species: write at most 799 species in the SPECIES block of fort.2 and "
                  "make the problem file again with qelpre\n"},
        // Before, nine elements ended with the frame alone, without a word.
        FatalCase{"NE above 8", nine_elements,
                  "      ERROR - FILE fort.3, ELEMENT COUNT NE = 9: 0 TO 8 ELEMENTS ARE HELD\n"
                  "      (RECORD ELEMENT COUNT, LINE       4 OF FILE fort.3)\n"
                  "    ++++++      ERROR IN HORIN1      ++++++   \n    ++++++      ERROR IN HORIN1      ++++++   \n"
                  "    ++++++      ERROR IN HORIN1      ++++++   \n"},
        FatalCase{"LSens. with GSens.", lsens_and_gsens, "1     ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE"},
        // Refused through the option table when the OPTIONS record is read,
        // before the table routines could meet it.
        FatalCase{"Theta 3", bad_theta,
                  "ERROR - OPTION THETA =   3 IS NO VALUE OF THE OPTION\n      (1 FIXED, 2 GENERALISED TABLE "
                  "COORDINATES)\n      (RECORD OPTIONS, LINE       2 OF FILE fort.3, COLUMNS  25-  27)"},
        FatalCase{"State needs the manifold set-up", state_option, "ERROR - OPTION STATE"},
        FatalCase{"header ends early", truncated, "ERROR - PROBLEM FILE ENDS INSIDE THE PROBLEM HEADER"},
        FatalCase{"initial-value sensitivities with EULEX", isens_option, "ERROR - SENSITIVITY ANALYSIS"},
        FatalCase{"molar mass 0", zero_molar_mass,
                  "      ERROR - FILE fort.3, MOLAR MASSES ( XMOL): SPECIES    1 (H2) HAS  0.0000E+00 KG/MOL: A MOLAR "
                  "MASS MUST BE POSITIVE\n    ++++++      ERROR IN HORIN1      ++++++   \n"},
        FatalCase{"negative molar mass", negative_molar_mass,
                  "      ERROR - FILE fort.3, MOLAR MASSES ( XMOL): SPECIES    6 (H2O) HAS -1.8015E-02 KG/MOL: A MOLAR "
                  "MASS MUST BE POSITIVE\n"},
        FatalCase{"element mass 0", zero_element_mass,
                  "      ERROR - FILE fort.3, MOLAR MASSES OF THE ELEMENTS ( EMOL): ELEMENT  2 HAS  0.0000E+00 KG/MOL: A "
                  "MOLAR MASS MUST BE POSITIVE\n"},
        FatalCase{"negative number of atoms", negative_atoms,
                  "      ERROR - FILE fort.3, COMPOSITION ( XE): SPECIES    1 (H2) HAS -2.0000E+00 ATOMS OF ELEMENT  1: A "
                  "NUMBER OF ATOMS CANNOT BE NEGATIVE\n"}),
    qelkin::testing::CaseName());

}  // namespace
