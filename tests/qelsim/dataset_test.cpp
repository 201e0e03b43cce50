// Data-set reader: profiles of pressure, volume and temperature, the initial
// state from the renormalised composition, the end of the problem file and
// the refusal of incomplete or unusable data sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim_support.h"
#include "support/capture.h"
#include "support/names.h"

namespace {

namespace qt = qelsim::testing;
using qelsim::bpoi;

// Each test writes fort.3 and then drives two engine calls in a fixed order. read_header has
// horin1 take in the header, and each read_data_set has horin2 take in the next data set from
// where the last read stopped. The species count from the header goes into the second call, so it
// is 0 and useless until the header has been read. Results are checked in the fixture's arrays and
// in the engine's globals bpoi, binit and btime. Refusals end the process, so those tests run the
// data-set read in a child process and then search the listing it left in dataset.txt.
class DataSetReader : public qt::EngineTest {
 protected:
  void read_header(const std::vector<std::pair<int, int>>& opts = {}) {
    qt::with_listing("header.txt", [&] {
      // The header holds pointers into the fixture's arrays and into bparm, so those must outlive
      // the call. Names are passed from the third entry on, and horin2 below must get the same
      // offset or the two calls would disagree about which name belongs to which species.
      qelsim::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qelsim::bparm.ipar.data(), .nopt = nopt_.data()};
      qelsim::horin1(header);
      // The header object dies with the lambda, so the two counts horin2 needs are copied out
      // here.
      nspec_ = header.nspec;
      multiz_ = header.multiz;
    });
    (void)opts;
  }
  // Returns the finish flag of horin2: false after a data set has been read, true when the file
  // holds no further one. A refused data set does not return at all, because the process exits
  // with code 1.
  bool read_data_set() {
    bool finish = false;
    qt::with_listing("dataset.txt", [&] {
      bool goon = true;
      // Starts at a value that no check accepts, so the comparison with 0 below shows that horin2
      // set it.
      double time = -1.0;
      qelsim::horin2(4, nspec_, names_.data() + 2, 3, 6, nopt_.data(), goon, finish, time, 11, s_.data(),
                     cint_.data(), multiz_);
      // At the end of the file there is no data set to start, so the time is checked only after a
      // successful read. It is 0 even where TB is not, as in the first test with TB = 1e-5.
      if (!finish) {
        EXPECT_EQ(time, 0.0);
      }
    });
    return finish;
  }
  int nspec_ = 0, multiz_ = 0;
  // Each name is eight blanks wide before the header is read.
  std::vector<std::string> names_ = std::vector<std::string>(qelsim::mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt_{};
  // Initial state in the order the tests index it: with ten species, concentrations in mol/m^3 at
  // 0 to 9 and the temperature at 10.
  std::array<double, 20> s_{};
  // Integration control as handed back by horin2; the first test checks the first nine entries.
  std::array<double, 10> cint_{};
};

// Follows one data set from text to engine state. After the profiles and mole fractions, the
// arguments of data_set are TB, TE, NT, ATOL, RTOL and the first step.
TEST_F(DataSetReader, ProfilesCompositionAndControls) {
  qelkin::testing::write_file(
      "fort.3", qt::header_fixture() +
                    qt::data_set({{2.0e5, 1e-4}, {3.0e5, 2e-4}}, {{1.0, 0.0}},
                                 {{1000.0, 0.0}, {1100.0, 1e-3}, {1200.0, 2e-3}}, {1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
                                 1e-5, 2e-3, -50.0, 1e-13, 1e-7, 1e-12));
  read_header();
  EXPECT_FALSE(read_data_set());
  // The first index is the variable, 1 for pressure, 2 for volume and 3 for temperature; points
  // count from 1 as well. The three profiles have different lengths here, so mixed-up counts would
  // show.
  EXPECT_EQ(bpoi.np(1), 2);
  EXPECT_EQ(bpoi.np(2), 1);
  EXPECT_EQ(bpoi.np(3), 3);
  EXPECT_DOUBLE_EQ(bpoi.val(1, 2), 3.0e5);
  EXPECT_DOUBLE_EQ(bpoi.tim(1, 2), 2e-4);
  EXPECT_DOUBLE_EQ(bpoi.val(3, 3), 1200.0);
  EXPECT_DOUBLE_EQ(bpoi.tim(3, 2), 1e-3);
  // Initial values: the first points (the pressure profile starts after 0).
  EXPECT_DOUBLE_EQ(qelsim::binit.p0, 2.0e5);
  EXPECT_DOUBLE_EQ(qelsim::binit.t0, 1000.0);
  EXPECT_DOUBLE_EQ(qelsim::binit.v0, 1.0);
  // Mole fractions summing to 2 are renormalised: half the total each.
  const double ctot = 2.0e5 / (8.3143 * 1000.0);
  // The total is p/(R T) = 2.0e5 / 8314.3 = 24.055 mol/m^3, so each of the two species gets 12.03.
  // The tolerance is relative to the total and so tight that R must be the engine's 8.3143; a
  // modern value of the gas constant would fail.
  EXPECT_NEAR(s_[0], 0.5 * ctot, 1e-12 * ctot);
  EXPECT_NEAR(s_[3], 0.5 * ctot, 1e-12 * ctot);
  EXPECT_EQ(s_[1], 0.0);
  EXPECT_DOUBLE_EQ(s_[10], 1000.0);  // temperature behind the species
  // Integration control: TBEG, TEND, TBEG, NT, ATOL, RTOL, ATOLS, RTOLS, STEP.
  const std::array<double, 9> expect{1e-5, 2e-3, 1e-5, -50.0, 1e-13, 1e-7, 1e-9, 2e-3, 1e-12};
  // Entry 2 repeats TB. Entries 6 and 7, the sensitivity tolerances 1e-9 and 2e-3, are not
  // arguments of this test but what data_set writes by itself.
  for (std::size_t i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(cint_[i], expect[i]) << i;
  // The profile is evaluated at any time.
  double v = 0, d = 0;
  // The time 1.5e-4 lies midway between the pressure points at 1e-4 and 2e-4, so linear
  // interpolation gives 2.5e5 Pa. The derivative is the slope of that segment, 1e5 Pa in 1e-4 s or
  // 1e9 Pa/s.
  qelsim::horvar(6, 1, 1.5e-4, v, d);
  EXPECT_DOUBLE_EQ(v, 2.5e5);
  EXPECT_DOUBLE_EQ(d, 1e5 / 1e-4);
  // The end of the problem file ends the data sets without a message.
  EXPECT_TRUE(read_data_set());
  // An empty listing separates the normal end, met before a counts record, from a file that stops
  // inside a data set, which is refused as incomplete.
  EXPECT_EQ(qelkin::testing::read_file("dataset.txt"), "");
}

TEST_F(DataSetReader, ElevenSpeciesLikeCountsFromContinuationRecords) {
  // Ten species: two mole-fraction records of five, the second from column 1.
  qelkin::testing::write_file("fort.3", qt::header_fixture() +
                                            qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{800.0, 0}},
                                                         {0, 0, 0, 0, 0, 0, 0, 0, 0.25, 0.75}, 0, 1e-3, 10));
  read_header();
  EXPECT_FALSE(read_data_set());
  const double ctot = 1e5 / (8.3143 * 800.0);
  // Only the last two of the ten fractions are nonzero, and both stand in the second record, so a
  // wrong starting column would shift or lose them. They sum to 1, so the total of 15.034 mol/m^3
  // splits into 3.759 and 11.276.
  EXPECT_NEAR(s_[8], 0.25 * ctot, 1e-12 * ctot);
  EXPECT_NEAR(s_[9], 0.75 * ctot, 1e-12 * ctot);
}

// Records that carry their values in full after the short fields (texts as
// gfortran writes them with the preprocessor's formats): the values used
// are the decimal values given, not the four or five digits of the short
// fields (1104.6 K ran as 1105 K, 1.01325 bar as 1.013 bar, and the times
// 1.0001E-3 and 1.0004E-3 s both as 1.000E-3 s).
const std::string kCarried =
    "    1    1    2 (NPRESS,NVOL,NTEMP)\n"
    " P(PA)   :  1.013E+05   AT TIME = 0.000E+00    1.0132500000000000E+05   0.0000000000000000E+00\n"
    " V(REL.) :  1.000E+00   AT TIME = 0.000E+00    1.0000000000000000E+00   0.0000000000000000E+00\n"
    " T(K)    :  1.105E+03   AT TIME = 1.000E-03    1.1045999999999999E+03   1.0001000000000001E-03\n"
    " T(K)    :  1.200E+03   AT TIME = 1.000E-03    1.2000000000000000E+03   1.0004000000000000E-03\n"
    " XU          2.0000000000000E-01  0.0000000000000E+00  0.0000000000000E+00  2.0000000000000E-01  "
    "0.0000000000000E+00\n"
    " 0.0000000000000E+00  0.0000000000000E+00  0.0000000000000E+00  6.0000000000000E-01  0.0000000000000E+00\n"
    " TB,TE,NT    0.0000E+00  1.2346E-03  1.0000E+02                            0.0000000000000000E+00   "
    "1.2345600000000000E-03   1.0000000000000000E+02\n"
    " AT,RT,ST    1.0000E-12  1.2346E-06  1.0000E-11  1.0000E-09  2.0000E-03    9.9999999999999998E-13   "
    "1.2345669999999999E-06   9.9999999999999994E-12   1.0000000000000001E-09   2.0000000000000000E-03\n";

TEST_F(DataSetReader, ValuesCarriedInFullAreTheValuesGiven) {
  qelkin::testing::write_file("fort.3", qt::header_fixture() + kCarried);
  read_header();
  EXPECT_FALSE(read_data_set());
  // Exact comparison is intended here: 17 significant digits identify a double, so
  // 1.1045999999999999E+03 reads back as the very number written 1104.6 in the source.
  EXPECT_EQ(bpoi.val(1, 1), 1.01325e5);
  EXPECT_EQ(bpoi.val(3, 1), 1104.6);
  // Both temperature points show 1.000E-03 in the short field; only the full values keep their
  // times apart.
  EXPECT_EQ(bpoi.tim(3, 1), 1.0001e-3);
  EXPECT_EQ(bpoi.tim(3, 2), 1.0004e-3);
  EXPECT_EQ(qelsim::binit.p0, 1.01325e5);
  EXPECT_EQ(qelsim::btime.tend, 1.23456e-3);
  EXPECT_EQ(qelsim::btime.rtol, 1.234567e-6);
  EXPECT_EQ(qelsim::btime.atol, 1e-12);
  EXPECT_EQ(qelsim::btime.nt, 100.0);
}

TEST_F(DataSetReader, ShortFieldsAloneAreReadAsBefore) {
  // A problem file written before the values were carried in full: the
  // short fields, as they stand.
  std::string old;
  // Derives the older text from kCarried by cutting off the full values, so both tests read the
  // same data set and differ only in which fields are there.
  for (const auto& l : qt::lines_of(kCarried)) {
    const bool point = l.compare(0, 5, " P(PA") == 0 || l.compare(0, 5, " V(RE") == 0 || l.compare(0, 5, " T(K)") == 0;
    const bool control = l.compare(0, 9, " TB,TE,NT") == 0 || l.compare(0, 9, " AT,RT,ST") == 0;
    // The short time of a profile record ends in column 43. In a control record, column 72 lies
    // behind the fifth short field and before the first full value. The counts and mole-fraction
    // records carry no second set of values and pass unchanged; the newline is put back on each
    // line.
    old += (point ? l.substr(0, 43) : control ? l.substr(0, 72) : l) + "\n";
  }
  qelkin::testing::write_file("fort.3", qt::header_fixture() + old);
  read_header();
  EXPECT_FALSE(read_data_set());
  EXPECT_EQ(bpoi.val(1, 1), 1.013e5);
  // The rounded numbers are now the data: 1105 K instead of 1104.6 K. Both temperature points then
  // fall on the same time, 1.0e-3 s, and the data set is still accepted.
  EXPECT_EQ(bpoi.val(3, 1), 1105.0);
  EXPECT_EQ(bpoi.tim(3, 1), 1.0e-3);
  EXPECT_EQ(bpoi.tim(3, 2), 1.0e-3);
  EXPECT_EQ(qelsim::btime.tend, 1.2346e-3);
  EXPECT_EQ(qelsim::btime.rtol, 1.2346e-6);
}

// One data set that must be refused, with text that must turn up in the refusal.
struct BadDataSet {
  const char* what;
  std::string text;
  // Matched literally, line breaks included, and may be just a part of the message.
  const char* expected;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const BadDataSet& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time, beside the one the reader fixture already has.
class DataSetFatal : public DataSetReader, public ::testing::WithParamInterface<BadDataSet> {};

TEST_P(DataSetFatal, RefusedWithMessage) {
  const auto& c = GetParam();
  qelkin::testing::write_file("fort.3", qt::header_fixture() + c.text);
  // The header is read in the parent and must be accepted; only the data set is expected to end
  // the process.
  read_header();
  // The statement runs in a child process, and EXPECT_EXIT can match only its stderr. The engine
  // writes to the listing instead, so the helper puts that file on stderr at exit. The expected
  // text is turned into a literal pattern, since it holds characters such as dots and plus signs
  // that a regular expression would interpret.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("dataset.txt", [&] { read_data_set(); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.expected));
  // The child's listing stays on disk, so the parent can also check the error banner and the
  // abnormal-end line, which the pattern above does not cover.
  const auto text = qelkin::testing::read_file("dataset.txt");
  EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
  EXPECT_NE(text.find(" ++++++      ERROR IN HORIN2      ++++++   \n"), std::string::npos) << c.what;
  EXPECT_NE(text.find(" ABNORMAL END "), std::string::npos) << c.what;
}

// Ten fractions that sum to 1, so a case built on them passes the composition check and is refused
// for the one value it spoils.
const std::vector<double> air{0, 0, 0, 0.21, 0, 0, 0, 0, 0.79, 0};

// Some cases also fix the order of checks. The 121-point text stops after its counts, so the limit
// must be tested before points are read, or the message would be the one for incomplete data. The
// first case has no volume points either, yet is reported as incomplete because the pressure point
// is read first. In the messages a minus sign takes the column of the leading blank, hence "TE
// =-1.0000E-03".
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetFatal,
    ::testing::Values(
        BadDataSet{"ends after the counts", "    1    0    1 (NPRESS,NVOL,NTEMP)\n",
                   "      ERROR - INPUT DATA INCOMPLETE"},
        BadDataSet{"ends inside the mole fractions",
                   "    1    1    1 (NPRESS,NVOL,NTEMP)\n P(PA)   :  1.000E+05   AT TIME = 0.000E+00\n"
                   " V(REL.) :  1.000E+00   AT TIME = 0.000E+00\n T(K)    :  1.000E+03   AT TIME = 0.000E+00\n"
                   " XU          1.0000000000000E+00\n",
                   "      ERROR - INPUT DATA INCOMPLETE"},
        BadDataSet{"121 pressure points", "  121    0    1 (NPRESS,NVOL,NTEMP)\n",
                   "      ERROR - MORE THAN 120 POINTS FOR VARIABLE NO.1 DEFINED\n      CHECK COMMON BLOCK BPOI"},
        BadDataSet{"no volume point", qt::data_set({{1e5, 0}}, {}, {{1000.0, 0}}, air, 0, 1e-3, 10),
                   "      ERROR - NO POINTS DEFINED FOR VARIABLE NO.2"},
        BadDataSet{"no mole fraction", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}},
                                                    std::vector<double>(10, 0.0), 0, 1e-3, 10),
                   "ERROR - SUM OF THE INITIAL MOLE FRACTIONS NOT POSITIVE"},
        BadDataSet{"zero start temperature", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{0.0, 0}}, air, 0, 1e-3, 10),
                   "ERROR - INITIAL TEMPERATURE NOT POSITIVE"},
        BadDataSet{"NT = 0", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0, 1e-3, 0.0),
                   "ERROR - NUMBER OF OUTPUT TIMES NT = 0"},
        BadDataSet{"negative end time", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0, -1e-3, 10),
                   "ERROR - END TIME TE =-1.0000E-03 S BEFORE THE START TIME TB = 0.0000E+00 S"},
        BadDataSet{"end time zero", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0, 0.0, 10),
                   "ERROR - END TIME TE = 0.0000E+00 S EQUAL TO THE START TIME TB: NOTHING TO INTEGRATE"},
        BadDataSet{"start time beyond the end", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 2e-3, 1e-3, 10),
                   "ERROR - END TIME TE = 1.0000E-03 S BEFORE THE START TIME TB = 2.0000E-03 S"},
        BadDataSet{"relative tolerance of 1000",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 1e3),
                   "ERROR - RELATIVE TOLERANCE RTOL = 1.0000E+03 NOT BELOW 1: NO DIGIT OF THE RESULT WOULD BE "
                   "CONTROLLED"},
        // A short field edited by hand while its full value stayed: which
        // one was meant cannot be told.
        BadDataSet{"short field and full value disagree",
                   [] {
                     std::string t = kCarried;
                     // Changes the short temperature from 1105 to 1205 K and leaves the full
                     // 1104.6 K alone. That value rounds to 1.105E+03, so the two fields
                     // contradict each other.
                     t.replace(t.find("1.105E+03"), 9, "1.205E+03");
                     return t;
                   }(),
                   "ERROR - RECORD OF THE PROBLEM FILE: THE FULL VALUE   1.1045999999999999E+03 OF FIELD 1 DOES NOT "
                   "ROUND TO ITS SHORT FIELD 1.205E+03"},
        BadDataSet{"relative tolerance of 1",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 1.0),
                   "ERROR - RELATIVE TOLERANCE RTOL = 1.0000E+00 NOT BELOW 1"},
        // Tolerances and a first step the integrators refuse at their first
        // call (the data set ended with error code -33 and no cause).
        BadDataSet{"negative absolute tolerance",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, -1e-12, 1e-6),
                   "ERROR - TOLERANCES ATOL =-1.0000E-12, RTOL = 1.0000E-06: NEITHER MAY BE NEGATIVE NOR BOTH 0"},
        // ATOL 0 leaves a species absent at the start the error weight 0
        // (the data set ended with DASSL's code -33 or LIMEX's -10).
        BadDataSet{"absolute tolerance 0",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 0.0, 1e-6),
                   "ERROR - ABSOLUTE TOLERANCE ATOL = 0: A SPECIES ABSENT AT THE START GETS THE ERROR WEIGHT 0, WHICH "
                   "THE INTEGRATORS REFUSE (DASSL CODE -33, LIMEX CODE -10)"},
        BadDataSet{"negative relative tolerance",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, -1e-6),
                   "ERROR - TOLERANCES ATOL = 1.0000E-12, RTOL =-1.0000E-06: NEITHER MAY BE NEGATIVE NOR BOTH 0"},
        BadDataSet{"both tolerances 0",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 0.0, 0.0),
                   "ERROR - TOLERANCES ATOL = 0.0000E+00, RTOL = 0.0000E+00: NEITHER MAY BE NEGATIVE NOR BOTH 0"},
        BadDataSet{"negative sensitivity tolerance",
                   [] {
                     std::string t = qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10);
                     // The sensitivity tolerance is no argument used in these calls, so it is
                     // edited in the finished text. The minus sign replaces the leading blank and
                     // the length stays at 11, which keeps the later fields in their columns.
                     t.replace(t.find(" 1.0000E-09"), 11, "-1.0000E-09");
                     return t;
                   }(),
                   "ERROR - TOLERANCES OF THE SENSITIVITIES ATOS =-1.0000E-09, RTOS = 2.0000E-03: NEITHER MAY BE "
                   "NEGATIVE"},
        BadDataSet{"initial step 0",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 1e-6, 0.0),
                   "ERROR - INITIAL STEP SIZE ST = 0.0000E+00 S NOT POSITIVE"},
        BadDataSet{"negative initial step",
                   qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 1e-6, -1e-11),
                   "ERROR - INITIAL STEP SIZE ST =-1.0000E-11 S NOT POSITIVE"}),
    qelkin::testing::CaseName());

// Tolerances of 0 that the integrators of the options cannot take, in a
// problem file that qelpre did not write (qelpre refuses them at their
// line): RTOL 0 with LIMEX (code -10 at the first step), ATOS 0 with
// sensitivities (DASSL code -33).  RTOL 0 with DASSL in one zone is taken.
TEST_F(DataSetReader, ZeroTolerancesTheIntegratorsCannotTakeAreRefused) {
  // Unlike the suites above, these cases need options in the header, and one of them must be
  // accepted.
  struct Case {
    const char* what;
    // Passed to header_with: {20, 1} where the case speaks of LIMEX, {9, 1} for the sensitivities,
    // and none for the plain DASSL run.
    std::vector<std::pair<int, int>> options;
    std::string text;
    const char* expected;  // "" for a data set that is taken
  };
  // The first two cases have the same data set and differ only in the options, which shows that a
  // relative tolerance of 0 is refused because of the integrator and not for itself.
  const Case cases[] = {
      {"RTOL 0 with LIMEX", {{20, 1}},
       qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 0.0),
       "ERROR - RELATIVE TOLERANCE RTOL = 0 LEAVES THE ERROR TEST TO ATOL ALONE, WHICH ONLY DASSL IN THE SINGLE-ZONE "
       "MODELS TAKES (NOT LIMEX, EULEX, THE ZONE OR THE DETONATION MODEL)"},
      {"RTOL 0 with DASSL", {}, qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 0.0),
       ""},
      {"ATOS 0 with initial-value sensitivities", {{9, 1}},
       [] {
         std::string t = qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10);
         // Same length again, so the columns behind the edited field do not move.
         t.replace(t.find(" 1.0000E-09"), 11, " 0.0000E+00");
         return t;
       }(),
       "ERROR - ABSOLUTE TOLERANCE OF THE SENSITIVITIES ATOS = 0: THE SENSITIVITIES START AT 0 AND GET THE ERROR "
       "WEIGHT 0, WHICH THE INTEGRATORS REFUSE (DASSL CODE -33, LIMEX CODE -10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one test body, and the reader keeps its place in fort.3 from call to call.
    // The units are reset before the file is rewritten so that each case starts at its own header.
    qt::reset_units();
    qelkin::testing::write_file("fort.3", qt::header_with(c.options) + c.text);
    read_header();
    // An accepted data set is read in the test process itself, since there is no exit to catch and
    // no message to look for.
    if (*c.expected == '\0') {
      EXPECT_FALSE(read_data_set());
      continue;
    }
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("dataset.txt", [&] { read_data_set(); }),
                ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.expected));
    const auto text = qelkin::testing::read_file("dataset.txt");
    // The record must follow directly on the next line, so the expected text has to run to the end
    // of the message here, not just contain its beginning.
    EXPECT_NE(text.find(std::string(c.expected) + "\n      (RECORD AT,RT,ST"), std::string::npos) << text;
  }
}

// A refused value names its record and the line of the problem file it
// stands on.  The data sets hold one point of each profile, ten mole
// fractions (two lines), then the times and the tolerances: lines 1 to 8
// after the header.
struct RefusedAtLine {
  // Names the case in the output; it takes no part in the checks.
  const char* what;
  std::string text;
  // Has to reach the end of the message's last line, because the test looks for it followed at
  // once by a newline and the location line.
  const char* message;
  // Label of the record as the location line prints it.
  const char* record;
  // Counted from 1 at the counts record. Mole fractions are reported at 5, the first of their two
  // lines, even though the sum needs both.
  int line_in_set;
};
void PrintTo(const RefusedAtLine& c, std::ostream* os) { *os << c.what; }

class DataSetRefusalNamesItsLine : public DataSetReader, public ::testing::WithParamInterface<RefusedAtLine> {};

TEST_P(DataSetRefusalNamesItsLine, TheRecordAndItsLineFollowTheMessage) {
  const auto& c = GetParam();
  const std::string header = qt::header_fixture();
  const auto header_lines = static_cast<int>(std::count(header.begin(), header.end(), '\n'));
  qelkin::testing::write_file("fort.3", header + c.text);
  read_header();
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("dataset.txt", [&] { read_data_set(); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.message));
  // Built with a Fortran format so that the spacing agrees with the engine's: six blanks in front,
  // and the line number right-aligned in eight columns.
  const std::string where = diviva::fortio::write_string("(6X,'(RECORD ',A,', LINE',I8,' OF FILE fort.3)')",
                                                         {std::string(c.record), header_lines + c.line_in_set});
  const auto text = qelkin::testing::read_file("dataset.txt");
  // Looks for message and location as one piece, so a line printed between them, or a location
  // without its message, fails.
  EXPECT_NE(text.find(std::string(c.message) + "\n" + where + "\n"), std::string::npos) << where << "\n" << text;
}

// The cases cover the counts, volume, temperature, mole-fraction, time and tolerance records. A
// wrong count of the lines before any of these would show as a shifted number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetRefusalNamesItsLine,
    ::testing::Values(
        RefusedAtLine{"no volume point", qt::data_set({{1e5, 0}}, {}, {{1000.0, 0}}, air, 0, 1e-3, 10),
                      "      ERROR - NO POINTS DEFINED FOR VARIABLE NO.2", "NPRESS,NVOL,NTEMP", 1},
        RefusedAtLine{"no mole fraction",
                      qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, std::vector<double>(10, 0.0), 0, 1e-3, 10),
                      "      ERROR - SUM OF THE INITIAL MOLE FRACTIONS NOT POSITIVE:  0.0000E+00",
                      "XU (MOLE FRACTIONS)", 5},
        RefusedAtLine{"end before the start", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 2e-3, 1e-3, 10),
                      "      ERROR - END TIME TE = 1.0000E-03 S BEFORE THE START TIME TB = 2.0000E-03 S", "TB,TE,NT", 7},
        RefusedAtLine{"NT = 0", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0, 1e-3, 0.0),
                      "      ERROR - NUMBER OF OUTPUT TIMES NT = 0 IN THE DATA SET", "TB,TE,NT", 7},
        RefusedAtLine{"relative tolerance of 1",
                      qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 1.0),
                      "      ERROR - RELATIVE TOLERANCE RTOL = 1.0000E+00 NOT BELOW 1: NO DIGIT OF THE RESULT WOULD BE "
                      "CONTROLLED",
                      "AT,RT,ST", 8},
        RefusedAtLine{"initial step 0",
                      qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{1000.0, 0}}, air, 0.0, 1e-3, 10, 1e-12, 1e-6, 0.0),
                      "      ERROR - INITIAL STEP SIZE ST = 0.0000E+00 S NOT POSITIVE", "AT,RT,ST", 8},
        RefusedAtLine{"temperature of 0 K", qt::data_set({{1e5, 0}}, {{1.0, 0}}, {{0.0, 0}}, air, 0, 1e-3, 10),
                      "      ERROR - INITIAL TEMPERATURE NOT POSITIVE:  0.0000E+00 K", "T(K) (TEMPERATURE POINT)", 4},
        RefusedAtLine{"volume of 0", qt::data_set({{1e5, 0}}, {{0.0, 0}}, {{1000.0, 0}}, air, 0, 1e-3, 10),
                      "      ERROR - FILE fort.3, RELATIVE VOLUME V(REL.) OF POINT   1 (AT TIME 0.0000E+00 S) IS  "
                      "0.0000E+00: IT MUST BE POSITIVE",
                      "V(REL.) (VOLUME POINT)", 3}),
    qelkin::testing::CaseName());

}  // namespace
