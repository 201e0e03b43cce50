// The engine on problem files whose values are written otherwise than the
// preprocessor writes them: a number without its exponent, a short field
// re-spelt with its own value, empty lines after the last data set run as
// the file the preprocessor writes; a value after the last of a record, in
// every kind of record of the example problem files, is refused with the
// record, its line and its columns.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
namespace fio = diviva::fortio;
namespace fort3 = diviva::fort3;
using qelkin::testing::read_file;
using qelkin::testing::run_program;
using qelkin::testing::write_file;

std::string seed(const std::string& name) {
  return read_file(qelkin::testing::source_dir() + "/tests/fuzz/corpus/qelsim_problem/" + name);
}

// What a run leaves: its status, its listing without the lines of dates and
// times, and its result table.
struct EngineRun {
  int status = -1;
  std::string listing, table;
  std::string whole;  // the listing as it stands
};

EngineRun run_engine(const std::string& problem) {
  qelkin::testing::WorkDir wd;
  write_file("fort.3", problem);
  EngineRun r;
  r.status = run_program("qelsim/qelsim", "listing.txt");
  r.whole = read_file("listing.txt");
  std::istringstream in(r.whole);
  const std::regex clock(R"(CPU|TIME|[0-9]{2}:[0-9]{2}:[0-9]{2}|DATE|[Ss]econds)");
  for (std::string l; std::getline(in, l);) {
    if (!std::regex_search(l, clock)) r.listing += l + "\n";
  }
  if (fs::exists("fort.29")) r.table = read_file("fort.29");
  return r;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

struct Spelling {
  const char* what;
  const char* file;
  const char* written;  // as the preprocessor writes it
  const char* spelt;    // the same value, otherwise
};

std::ostream& operator<<(std::ostream& os, const Spelling& s) { return os << s.what; }

class ValuesSpeltOtherwise : public ::testing::TestWithParam<Spelling> {};

// A number without its exponent in a 1PE field was read as a tenth of
// itself: zone 2 at 1200.0 K ran at 120 K, a mole fraction of 0.2958...
// ignited late, a reaction's E of 4468.5 was taken as 446.85.  Each is now
// read as written: the run is the run of the file as the preprocessor
// writes it.
TEST_P(ValuesSpeltOtherwise, RunAsTheFileThePreprocessorWrites) {
  const Spelling& s = GetParam();
  const std::string problem = seed(s.file);
  const EngineRun base = run_engine(problem);
  ASSERT_EQ(base.status, 0) << base.listing;
  const EngineRun spelt = run_engine(replaced(problem, s.written, s.spelt));
  EXPECT_EQ(spelt.status, 0) << spelt.listing;
  EXPECT_EQ(spelt.listing, base.listing);
  EXPECT_EQ(spelt.table, base.table);
}

const Spelling kSpellings[] = {
    {"ZoneTemperatureWithoutExponent", "seed-multizone", " T(K)     :  1.1000E+03", " T(K)     :     1100.0"},
    {"MoleFractionWithoutExponent", "seed-h2-air", " XU          2.9585798816568E-01", " XU             0.29585798816568"},
    {"ActivationEnergyWithoutExponent", "seed-h2-air",
     "     7     3     0     2     1     0    4.4800E+07  0.0000E+00  4.4685E+03",
     "     7     3     0     2     1     0    4.4800E+07  0.0000E+00      4468.5"},
    {"PointWithoutExponent", "seed-h2-air", " T(K)    :  1.000E+03", " T(K)    :      1000."},
    {"EngineSpeedWithoutExponent", "seed-engine-firing", "          0  2.0000E+03", "          0      2000.0"},
    {"EngineBoreWithoutExponent", "seed-engine-firing", "1.4000E-01  8.0000E-02", "1.4000E-01       0.08"},
};

INSTANTIATE_TEST_SUITE_P(Spellings, ValuesSpeltOtherwise, ::testing::ValuesIn(kSpellings),
                         [](const ::testing::TestParamInfo<Spelling>& p) { return std::string(p.param.what); });

// The hydrogen-air problem file with the full values after the short
// fields of its temperature point, as the preprocessor writes them.
// `short_point` stands in the nine columns of the short temperature field.
std::string with_full_values(const std::string& short_point) {
  const std::string full = fio::write_string(fort3::kTemperaturePoint.format, {1000.0, 0.0, 1000.0, 0.0});
  return replaced(seed("seed-h2-air"), " T(K)    :  1.000E+03   AT TIME = 0.000E+00",
                  replaced(full, " T(K)    :  1.000E+03", " T(K)    :  " + short_point));
}

// A short field re-spelt with its own value was refused ("THE FULL VALUE
// ... DOES NOT ROUND TO ITS SHORT FIELD"): the values are compared, not
// their texts.  A short field of another value is still refused, naming
// the record, its line and columns.
TEST(CarriedValues, AShortFieldReSpeltWithItsOwnValueIsRead) {
  const EngineRun base = run_engine(with_full_values("1.000E+03"));
  ASSERT_EQ(base.status, 0) << base.listing;
  for (const char* spelt : {"10.00E+02", "1.000e+03", "    1000.", " 1.0E+003"}) {
    SCOPED_TRACE(spelt);
    const EngineRun r = run_engine(with_full_values(spelt));
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(r.listing, base.listing);
  }
  const EngineRun other = run_engine(with_full_values("1.001E+03"));
  EXPECT_EQ(other.status, 1);
  EXPECT_TRUE(contains(other.listing, "DOES NOT ROUND TO ITS SHORT FIELD 1.001E+03")) << other.listing;
  EXPECT_TRUE(contains(other.listing, "(RECORD T(K) (TEMPERATURE POINT), LINE")) << other.listing;
  EXPECT_TRUE(contains(other.listing, "COLUMNS  13-  21)")) << other.listing;
}

// One empty line (or several, or one of blanks) after the last record ran
// the whole data set and then ended with ABNORMAL END and exit 1: it ends
// the file as its end does.  An empty line with a data set after it is
// refused, naming its line.
TEST(FileEnd, EmptyLinesAfterTheLastDataSetEndTheFile) {
  const std::string problem = seed("seed-h2-air");
  const EngineRun base = run_engine(problem);
  ASSERT_EQ(base.status, 0) << base.listing;
  for (const char* tail : {"\n", "\n\n\n", "   \n", "\n  \n"}) {
    const EngineRun r = run_engine(problem + tail);
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(r.listing, base.listing);
  }
  // Two data sets with an empty line between them.
  const std::size_t data_set = problem.find("(NPRESS,NVOL,NTEMP)");
  const std::size_t from = problem.rfind('\n', data_set) + 1;
  int lines = 0;
  for (char c : problem) lines += c == '\n' ? 1 : 0;
  const EngineRun between = run_engine(problem + "\n" + problem.substr(from));
  EXPECT_EQ(between.status, 1);
  EXPECT_TRUE(contains(between.listing, "ERROR - FILE fort.3, LINE" + std::string(8 - std::to_string(lines + 1).size(), ' ') +
                                            std::to_string(lines + 1) + " IS EMPTY"))
      << between.listing;
}

// A value after the last of a record (a field the writer passes and the
// reader does not take), in the first line of every kind of line of the
// example problem files: the run is refused, naming the record, the line
// and what stood there.  Before, the value was dropped without a word in
// most kinds, and the zone, engine and manifold readers said only "CANNOT
// READ FROM FORT.3, CHECK IT".
TEST(EveryRecordKind, AValueAfterItsLastIsRefusedNamingTheRecordAndItsLine) {
  int runs = 0;
  for (const char* file : {"seed-h2-air-transport", "seed-multizone", "seed-engine-firing", "seed-wall",
                           "seed-ildm-1d"}) {
    const std::string problem = seed(file);
    std::istringstream in(problem);
    std::set<std::string> kinds;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      ++n;
      // The kind of a line: its first eight columns with the digits and
      // signs of numbers run together.
      std::string kind = std::regex_replace(line.substr(0, 7), std::regex("[-+0-9.E ]+"), "#");
      if (!kinds.insert(kind).second) continue;
      std::string spoilt;
      std::istringstream again(problem);
      int m = 0;
      for (std::string l; std::getline(again, l);) {
        if (++m == n) l += "  7.7700E+00";
        spoilt += l + "\n";
      }
      SCOPED_TRACE(std::string(file) + " line " + std::to_string(n) + ": " + line);
      const EngineRun r = run_engine(spoilt);
      ++runs;
      EXPECT_EQ(r.status, 1) << r.whole;
      EXPECT_TRUE(contains(r.whole, "RECORD ")) << r.whole;
      EXPECT_TRUE(contains(r.whole, "line = " + std::to_string(n) + ")")) << r.whole;
      EXPECT_TRUE(contains(r.whole, "' in column")) << r.whole;
    }
  }
  EXPECT_GT(runs, 40);
}

// A number written out of its field, where a digit stands in a column that
// the record's format skips, was read as another number and the run went
// on: O2 of a zone moved one column right was read as 1.479 for 0.1479, an
// E of 496,400 moved two columns left as 96,400 (no ignition), CABEG
// written with three exponent digits as -1.8 (a peak of 401 K with the
// success banner).  A fourth value of TB,TE,NT in the columns its T edit
// skips, and a fourth value of STROKE,LAMBDA,RON (a field that carries no
// value), were dropped; a NaN in XU was refused quoting the next line.
// Each is now refused, naming the record, the line and the columns.
struct OutOfPlace {
  const char* what;
  const char* file;
  const char* written;
  const char* spelt;
  const char* record;
  int line;
  const char* columns;
};

std::ostream& operator<<(std::ostream& os, const OutOfPlace& s) { return os << s.what; }

class ValuesOutOfPlace : public ::testing::TestWithParam<OutOfPlace> {};

TEST_P(ValuesOutOfPlace, AreRefusedNamingTheRecordLineAndColumns) {
  const OutOfPlace& s = GetParam();
  std::string problem = seed(s.file);
  if (std::string(s.written) == "TIMES") {
    // the record with its full values, as the preprocessor writes it
    // today, and a fourth value in the columns its T edit skips
    const std::string full = fio::write_string(fort3::kTimes.format, {0.0, 1e-3, 1e2, 0.0, 1e-3, 1e2});
    std::string spoilt = full;
    spoilt.replace(49, 10, "4.0000E+00");
    problem = replaced(problem, " TB,TE,NT    0.0000E+00  1.0000E-03  1.0000E+02\n", spoilt + "\n");
  } else {
    problem = replaced(problem, s.written, s.spelt);
  }
  const EngineRun r = run_engine(problem);
  EXPECT_EQ(r.status, 1) << r.whole;
  EXPECT_FALSE(contains(r.whole, "SUCCESSFUL")) << r.whole;
  for (const std::string part : {"RECORD " + std::string(s.record) + ":", "line = " + std::to_string(s.line) + ")",
                                 std::string(s.columns)})
    EXPECT_TRUE(contains(r.whole, part)) << part << " in\n" << r.whole;
}

const OutOfPlace kOutOfPlace[] = {
    {"ZoneO2MovedOneColumnRight", "seed-multizone", " XU          2.9586E-01  1.4793E-01  0.0000E+00",
     " XU          2.9586E-01   1.4793E-01 0.0000E+00", "XU (ZONE MOLE FRACTIONS)", 360, "' in column 36,"},
    {"ActivationEnergyMovedTwoColumnsLeft", "seed-h2-air", "-1.0000E+00  4.9640E+05", "-1.0000E+004.9640E+05",
     "REACTION", 55, "' in column 63,"},
    {"CabegWithThreeExponentDigits", "seed-engine-firing", " -1.8000E+02  6.0000E+01", " -1.8000E+002 6.0000E+01",
     "NFUEL,SPEED,CABEG,CAEND", 358, "' in column 60,"},
    {"FourthTimeInColumnsTheTEditSkips", "seed-h2-air", "TIMES", "", "TB,TE,NT", 355, "' in columns 50-59,"},
    {"FourthValueOfStroke", "seed-engine-firing", "9.0000E-02  0.0000E+00  0.0000E+00  0.0000E+00",
     "9.0000E-02  0.0000E+00  0.0000E+00  7.0000E+00", "STROKE,LAMBDA,RON", 360, "' in columns 61-71, a field that carries no value"},
    {"NaNInMoleFractions", "seed-h2-air", " XU          2.9585798816568E-01", " XU                          NaN",
     "XU (MOLE FRACTIONS)", 353, "' in columns 13-32, where its number field stands: a value that is not finite"},
    // A digit beside an integer of a list, inside its field, gives a value
    // that no item of the record takes: a pair code 73 was run as no role
    // of a pair, a species flag 70 as a flag set.
    {"PairCodeOutOfRange", "seed-h2-air", " IREVER      2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3\n",
     " IREVER      2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 2 3 273 2 3 2 3 2 3\n", "IREVER (PAIR FLAGS)", 333,
     "item 52 holds 73 in columns 55-56, which is no value of it: write a pair code 1 to 5"},
    {"SpeciesFlagOutOfRange", "seed-h2-air", " SPEC. Flags     1  1  0  0", " SPEC. Flags     1  1 70  0",
     "SPEC. FLAGS", 348, "item 3 holds 70 in columns 22-24, which is no value of it: write 1 to 4 for a flagged species (*, +, > or $)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ValuesOutOfPlace, ::testing::ValuesIn(kOutOfPlace),
                         [](const ::testing::TestParamInfo<OutOfPlace>& p) { return std::string(p.param.what); });

}  // namespace
