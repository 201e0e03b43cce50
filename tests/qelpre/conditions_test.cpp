// The conditions step called directly: the paths that need option State
// (initial enthalpy, element lines) and the block checks.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "qelpre/conditions.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre_support.h"
#include "support/capture.h"
#include "support/names.h"

namespace qelpretest {
namespace {

// Runs hoicon on a hand-written configuration with no run of the whole program. SetUp fills a Run
// with air, the helper hoicon() writes the text to fort.10 and calls the step, and the tests then
// read the listing and the problem file on unit 3. The Run, the listing and the open units last
// for a whole test, so a test that calls hoicon() more than once has to close or reopen units
// itself.
class Conditions : public ReaderTest {
 protected:
  void SetUp() override {
    // Air: N2 and O2 with their data, elements and molar masses.
    write_file("fort.12", thermo_text({n2(), o2()}));
    // The names must stand in nsymb, padded to eight characters, before genthe looks up their data
    // in fort.12.
    run_->ns = 2;
    run_->nsymb[0] = "N2      ";
    run_->nsymb[1] = "O2      ";
    bool ok = false;
    qelpre::genthe(2, 12, kList, run_->nsymb.data(), 0, run_->ncheck.data(), run_->hcpl.data(), run_->hcph.data(),
                   run_->hinf.data(), run_->sele.data(), run_->nele.data(), ok);
    ASSERT_TRUE(ok);
    // Works on the sele and nele that genthe has just filled, so it must come second. The molar
    // masses it leaves in xmol are what air_enthalpy divides by.
    qelpre::elecom(2, run_->sele.data(), run_->nele.data(), qelpre::NEMAX, run_->ne, run_->syme.data(),
                   run_->ncompe.data(), run_->xe.data(), run_->xmol.data(), run_->emol.data(), kList, ok);
    ASSERT_TRUE(ok);
    // What genthe and elecom listed is dropped here, because several tests compare the whole
    // listing with the messages of hoicon alone.
    fortio::close(kList);
    std::remove("fort.16");
  }

  // Runs the conditions step on a configuration text.
  bool hoicon(const std::string& config, bool elemen, int tprofile = 0) {
    write_file("fort.10", config);
    auto& r = *run_;
    // Options are cleared on each call, so nothing set by an earlier call in the same test carries
    // over.
    r.nopt = {};
    diviva::opt::value(r.nopt.data(), diviva::opt::kState) = elemen ? 1 : 0;
    diviva::opt::value(r.nopt.data(), diviva::opt::kTProfile) = tprofile;
    // Option State is held twice, in nopt and in elemen; the two are set together so that they
    // agree.
    r.elemen = elemen ? 1 : 0;
    const auto ns = static_cast<std::size_t>(r.ns);
    // The point arrays have 50 places to match npomax below; a larger npomax needs larger arrays.
    std::vector<double> value(9), xu(ns), tu(50), p(50), psi(50), vu(50), tim(150), xprint(ns), elfr(20);
    std::vector<std::string> nprint(ns);
    qelpre::ConditionsData data{.value = value.data(),
                                .xu = xu.data(),
                                .tu = tu.data(),
                                .p = p.data(),
                                .psi = psi.data(),
                                .vu = vu.data(),
                                .tim = tim.data(),
                                .npomax = 50,
                                .elfr = elfr.data()};
    bool ok = false;
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    qelpre::hoicon(r, walk, kList, 3, data, xprint.data(), nprint.data(), 70, ok);
    return ok;
  }

  // Specific enthalpy of air (0.79 N2, 0.21 O2) at temperature t, J/kg.
  double air_enthalpy(double t) {
    // Mole-weighted sum of the two enthalpies over the mean molar mass. calhi counts species from
    // 1 while xmol is indexed from 0, and the weights must stay those of kBase.
    auto& r = *run_;
    double hn = 0, ho = 0;
    qelpre::calhi(1, t, r.thermo(), hn, kList);
    qelpre::calhi(2, t, r.thermo(), ho, kList);
    return (0.79 * hn + 0.21 * ho) / (0.79 * r.xmol[0] + 0.21 * r.xmol[1]);
  }

  // googletest builds a new fixture for each test, so each test starts from a new Run.
  std::unique_ptr<qelpre::Run> run_ = std::make_unique<qelpre::Run>();
};

const std::string kBase = "TEND    =    1.0E-3 \nNT      =       10. \nP       =        1. \nV       =       1.0 \n"
                          "N2      =      0.79 \nO2      =      0.21 \n";

TEST_F(Conditions, InitialEnthalpyGivesTheTemperature) {
  char h[32];
  // The key and "=" take nine columns and the number exactly ten, which puts the value in columns
  // 10-19.
  std::snprintf(h, sizeof h, "H(T0)   =%10.4E", air_enthalpy(1200.0));
  ASSERT_TRUE(hoicon("CONDITIONS\n" + kBase + h + "\nEND\n", true)) << listing();
  auto l = lines_of(problem_file());
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "    1    1    1 (NPRESS,NVOL,NTEMP)");
  // The short field, then the temperature found in full: the enthalpy was
  // given to five digits, so it lies within 1E-4 relative of 1200 K.
  EXPECT_EQ(l[3].substr(0, 43), " T(K)    :  1.200E+03   AT TIME = 0.000E+00");
  // The time starts at -1 so that a read that leaves it untouched fails the check for 0. 44X skips
  // the 43 columns of the short field compared above and the one after it.
  double t = 0.0, time = -1.0;
  ASSERT_EQ(fortio::read_string(l[3], "(44X,2(1X,E24.16))", {t, time}), fortio::IoStat::ok) << l[3];
  EXPECT_NEAR(t, 1200.0, 0.12);
  EXPECT_EQ(time, 0.0);
}

// The second symbol is written in lower case and is still echoed as O: case does not matter in an
// element line.
TEST_F(Conditions, ElementLines) {
  // Both elements given: accepted, each echoed on the listing.
  ASSERT_TRUE(hoicon("CONDITIONS\n" + kBase + "T       =     1000. \nELE.N   =       0.7 \nELE.o   =       0.3 \nEND\n",
                     true));
  const std::string list = listing();
  EXPECT_TRUE(contains(list, " 0.69999999999999996      N \n")) << list;
  EXPECT_TRUE(contains(list, " 0.29999999999999999      O \n")) << list;
  fortio::close(3);
  fortio::close(10);
  // One of two: inconsistent.
  EXPECT_FALSE(hoicon("CONDITIONS\n" + kBase + "T       =     1000. \nELE.N   =       0.7 \nEND\n", true));
  // Only the end is compared, since the listing still holds the echoes of the accepted run.
  EXPECT_TRUE(ends_with(listing(), "1 ERROR - Inconsistency in specified atom composition\n"
                                   "      CONDITIONS block of line 1 of fort.10: the block gives the fractions of  1 of "
                                   "the  2 elements of the run: give an ELE. line for every element, or none\n"
                                   "      ERROR - Wrong operation of HOICON\n"));
}

struct BlockError {
  const char* what;
  std::string extra;  // item lines added to the base block
  bool elemen;
  int tprofile;
  // The whole listing expected before the closing HOICON line, which the test adds itself.
  const char* message;
};

void PrintTo(const BlockError& e, std::ostream* os) { *os << e.what; }

// Derives from the fixture above, so every case gets the air set-up as well as its parameter.
class ConditionErrors : public Conditions, public ::testing::WithParamInterface<BlockError> {};

TEST_P(ConditionErrors, Rejected) {
  const BlockError& e = GetParam();
  EXPECT_FALSE(hoicon("CONDITIONS\n" + kBase + e.extra + "END\n", e.elemen, e.tprofile));
  // Equality rather than a search: a second message, or an echo before the refusal, fails the
  // case.
  EXPECT_EQ(listing(), std::string(e.message) + "      ERROR - Wrong operation of HOICON\n");
  // A refused block must leave no part of a data set behind.
  EXPECT_EQ(problem_file(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionErrors,
    ::testing::Values(
        BlockError{"temperature and enthalpy", "T       =     1000. \nH(T0)   =    1.0E+6 \n", true, 0,
                   "1     ERROR - Initial T and initial enthalpy \n1             specified for adiabatic reactor        \n"
                   "      CONDITIONS block of line 1 of fort.10: give the T lines or H(T0), not both\n"},
        BlockError{"enthalpy without State", "H(T0)   =    1.0E+6 \n", false, 0,
                   "1     ERROR - Initial ENTHALPY only valid together \n1             with option ELEM                       \n"
                   "      CONDITIONS block of line 1 of fort.10: H(T0) needs option State\n"},
        BlockError{"no temperature with TProfile", "", false, 1, "1     ERROR - No initial T specified with option TPRO\n      CONDITIONS block of line 1 of fort.10: give the initial "
                   "temperature (a T line): option TProfile 1 follows the T points\n"},
        // More species lines than species give one species twice (the
        // copy alone is read here: its record numbers).
        BlockError{"more species lines than species", "T       =     1000. \nN2      =       0.7 \n", false, 0,
                   "1     ERROR - CONDITIONS block: N2 is given twice, in lines     6 and     9 of fort.10\n"},
        BlockError{"element lines without State", "T       =     1000. \nELE.N   =       0.7 \n", false, 0,
                   "1     ERROR - Wrong symbol in reaction conditions : ELE.N   ...\n      CONDITIONS block, line 9 of "
                   "fort.10: \"ELE.N   =       0.7\"\n      the name in columns 1-8 is no key of the block, no species "
                   "and no element line of the run (a key or a species name begins in column 1)\n"},
        BlockError{"volume times out of order",
                   "T       =     1000. \nV       =       1.0              1.0E-3\nV       =       1.0              1.0E-4\n",
                   false, 0,
                   "      ERROR - Values of volume out of order\n      CONDITIONS block of line 1 of fort.10: the times of the volume "
                   "points (columns 34-43) must increase from line to line\n"}),
    qelkin::testing::CaseName());

TEST_F(Conditions, NoConditionsBlock) {
  EXPECT_FALSE(hoicon("OPTIONS\nEND\n", false));
  EXPECT_EQ(listing(), "      ERROR - No reaction conditions specified\n"
                       "      fort.10 holds no CONDITIONS block: write one (CONDITIONS, a line for each item, END) after "
                       "the SPECIES block\n"
                       "      ERROR - Wrong operation of HOICON\n");
}

// Three letters decide: ENDO closes the block although it looks like a key. FOO after it would be
// refused as an unknown name if the block were still open.
TEST_F(Conditions, NameBeginningWithEndClosesTheBlock) {
  ASSERT_TRUE(hoicon("CONDITIONS\n" + kBase + "T       =     1000. \nENDO    =        1. \nFOO     =        1. \n",
                     false));
  EXPECT_EQ(lines_of(problem_file()).size(), 7u);
}

TEST_F(Conditions, MoleFractionRecordsFivePerLine) {
  // The counts lie around the record length of five: 1 and 5 species fit one record, 6 need two
  // and 11 need three, which is (ns + 4) / 5 in whole numbers.
  for (int ns : {1, 5, 6, 11}) {
    auto& r = *run_;
    r.ns = ns;
    for (int i = 0; i < ns; ++i) r.nsymb[i] = qelpre::fixlen("S" + std::to_string(i + 1), 8);
    // Empties the problem file of the previous count; otherwise the fixed line positions below
    // could meet old records.
    fortio::open(3, {}, fortio::OpenStatus::replace);
    ASSERT_TRUE(hoicon("CONDITIONS\nTEND    =    1.0E-3 \nNT      =       10. \nP       =        1. \n"
                       "V       =       1.0 \nT       =     1000. \nS1      =        1. \nEND\n",
                       false));
    auto l = lines_of(problem_file());
    fortio::close(10);
    std::size_t xu = 0;
    while (4 + xu < l.size() && l[4 + xu].rfind(" TB,TE,NT", 0) != 0) ++xu;
    EXPECT_EQ(xu, static_cast<std::size_t>((ns + 4) / 5)) << ns;
    EXPECT_EQ(l[4].substr(0, 32), " XU          1.0000000000000E+00");
    // The second record begins with the sixth species. Only S1 has a line in the block, so that
    // fraction is zero.
    if (ns > 5) {
      EXPECT_EQ(l[5].substr(0, 20), " 0.0000000000000E+00");
    }
  }
}

// A block ends at a line beginning END; nothing after END is read (words
// there, as in END OF CONDITIONS, are no numbers of the block).
TEST_F(Conditions, NothingAfterEndIsRead) {
  ASSERT_TRUE(hoicon("CONDITIONS\n" + kBase + "T       =     1000. \nEND\n", false));
  const std::string plain = problem_file();
  ASSERT_FALSE(plain.empty());
  // Words after END, with or without wide spacing, and a lower-case end must all give the same
  // problem file as the plain END.
  for (const char* end : {"END      not a number", "END OF CONDITIONS", "end of the conditions"}) {
    SCOPED_TRACE(end);
    fortio::close(10);
    fortio::open(3, {}, fortio::OpenStatus::replace);
    ASSERT_TRUE(hoicon("CONDITIONS\n" + kBase + "T       =     1000. \n" + end + "\n", false));
    EXPECT_EQ(problem_file(), plain);
  }
}

TEST_F(Conditions, EndOfFileInsideTheBlockEndsTheRun) {
  write_file("fort.10", "CONDITIONS\n" + kBase);
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { hoicon("CONDITIONS\n" + kBase, false); }),
              ::testing::ExitedWithCode(1),
              "ERROR - The CONDITIONS block of line 1 of fort.10 has no END line: the file ends after line 7");
}

// Half a unit of the last digit written, by hand: the field's digits after
// the point (or the implied decimals), its exponent, and with a 1P edit
// descriptor the division by 10 of a number without exponent.
TEST(RoundingOfWritten, HalfAUnitOfTheLastDigit) {
  struct Case {
    const char* field;
    // Decimals assumed when the field has no point: "1000" with 2 has a last digit worth 1E-2, so
    // half is 0.5E-2.
    int implied;
    // True for a 1P descriptor. "2000" with 6 implied decimals gives 1E-6, divided by 10 is 1E-7,
    // half 0.5E-7; "4.5239E-04" has an exponent and is not divided: four decimals and E-04 give
    // 1E-8, half 0.5E-8.
    bool scaled;
    double half;
  };
  // The exponent may also be written with D or with a sign alone: "1.0-3" has one decimal and
  // exponent -3, so half of 1E-4. A blank field or one without a number gives 0.
  const Case cases[] = {
      {"4.5239E-04    ", 6, true, 0.5e-8},  {"   8.0E-02    ", 6, true, 0.5e-3},
      {"     0.0045239", 6, true, 0.5e-8},  {"          2000", 6, true, 0.5e-7},
      {" 0.3333333", 2, false, 0.5e-7},     {"      0.33", 2, false, 0.5e-2},
      {"      1000", 2, false, 0.5e-2},     {"    2.0E+2", 2, false, 0.5e1},
      {"   1.0-3  ", 2, false, 0.5e-4},     {"  -1.25D+1", 2, false, 0.5e-1},
      {"          ", 2, false, 0.0},        {"       abc", 2, false, 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(qelpre::rounding_of_written(c.field, c.implied, c.scaled), c.half) << c.field;
}

}  // namespace
}  // namespace qelpretest
