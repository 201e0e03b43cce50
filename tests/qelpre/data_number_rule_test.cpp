// The data files fort.9, fort.1, fort.32 and fort.33 are read by the number
// rule of fort.2: a comma ends no field, and a number that runs past its
// field is refused with its line and columns, on every line kind of every
// data file that holds a number field.  Beside the rule: fort.1 reads card
// numbers in columns 73-80 as fort.2 does, a tab in fort.33 is read as the
// blank it stands for, and a line of any input near the longest record the
// record layer reads is refused with a message, not a runtime error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"
#include "support/workdir.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

// The inputs of an example (the hydrogen mechanism and data where it
// brings none), or of the fixture of the engine's exhaust files.
void inputs(const std::string& folder) {
  const fs::path src = fs::path(qelkin::testing::source_dir());
  const fs::path dir = folder == "engine-egr" ? src / "tests/qelpre/mutations/engine-egr" : src / "examples" / folder;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("fort.", 0) == 0)
      fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  for (const char* f : {"fort.4", "fort.9"})
    if (!fs::exists(f)) fs::copy_file(src / "examples/h2-air" / f, f);
}

// Line `n` (from 1) of `file` replaced by `text`.
void replace_line(const std::string& file, std::size_t n, const std::string& text) {
  std::vector<std::string> lines = lines_of(read_file(file));
  ASSERT_LE(n, lines.size());
  lines[n - 1] = text;
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  write_file(file, t);
}

// A line of a data file spoilt; the run must end naming the file, the line
// and what the rule says of the number.
struct Spoilt {
  const char* what;
  const char* folder;
  const char* file;
  std::size_t line;
  const char* text;
  const char* where;    // "fort.9, line 3"
  const char* message;  // the sentence of the rule (or the reader's own)
};

void PrintTo(const Spoilt& c, std::ostream* os) { *os << c.what; }

class DataNumberRule : public ::testing::TestWithParam<Spoilt> {};

TEST_P(DataNumberRule, RefusesTheNumberAtItsLineAndColumns) {
  const Spoilt& c = GetParam();
  qelkin::testing::WorkDir wd;
  inputs(c.folder);
  replace_line(c.file, c.line, c.text);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(contains(r.listing, c.where)) << r.listing;
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

// A decimal comma in every number field kind of the data files.  Before,
// fort.9 and fort.1 read a comma as the end of the field: ",00.000" ran with
// a lower limit of 0 K, "3,00.000" and "1,00.00" gave false upper limits and
// switch temperatures, "107,400" a collision integral out of its table.
INSTANTIATE_TEST_SUITE_P(
    Commas, DataNumberRule,
    ::testing::Values(
        Spoilt{"fort.9 lower temperature limit", "h2-air", "fort.9", 3,
               "H2      GRI-Mech 3.0    H   2                    ,00.000  3500.000 1000.00", "fort.9, line 3: ",
               ",00.000 in columns 47-56 has a decimal comma"},
        Spoilt{"fort.9 upper temperature limit", "h2-air", "fort.9", 3,
               "H2      GRI-Mech 3.0    H   2                    200.000  3,00.000 1000.00", "fort.9, line 3: ",
               "3,00.000 in columns 57-66 has a decimal comma"},
        Spoilt{"fort.9 switch temperature", "h2-air", "fort.9", 3,
               "H2      GRI-Mech 3.0    H   2                    200.000  3500.000 1,00.00", "fort.9, line 3: ",
               "1,00.00 in columns 67-74 has a decimal comma"},
        Spoilt{"fort.9 line of five coefficients", "h2-air", "fort.9", 4,
               " 3,33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14", "fort.9, line 4: ",
               "3,33727920E+00 in columns 1-15 has a decimal comma"},
        Spoilt{"fort.9 line of four coefficients", "h2-air", "fort.9", 6,
               " 2.01572094E-08-7.37611761E-12-9.17935173E+02 6,83010238E-01", "fort.9, line 6: ",
               "6,83010238E-01 in columns 46-60 has a decimal comma"},
        Spoilt{"fort.1 line of a species", "h2-air-relax", "fort.1", 4,
               "O2       1    31.999   107,400     3.458     0.000     1.600     3.800",
               "Transport database fort.1, line 4 (species O2)", "107,400 in columns 21-30 has a decimal comma"},
        Spoilt{"fort.32 record", "engine-egr", "fort.32", 2, "T(egr)  :  1,669328E+03 [K]", "fort.32, line 2",
               "1,669328E+03 in columns 10-23 has a decimal comma"},
        Spoilt{"fort.33 zone count", "engine-egr", "fort.33", 1, "  2,", "fort.33, line 1", "has a decimal comma"},
        Spoilt{"fort.33 share", "engine-egr", "fort.33", 2, " 5,0000E-02", "fort.33, line 2",
               "5,0000E-02 in columns 2-13 has a decimal comma"}),
    qelkin::testing::CaseName());

// A number past its field on every line kind of the data files.  Before,
// "0.0000000000000200255376" from column 61 of a fort.9 line was read as 0
// and "-1.94781510E-005" one column past column 75 with the exponent E-00.
INSTANTIATE_TEST_SUITE_P(
    PastTheField, DataNumberRule,
    ::testing::Values(
        Spoilt{"fort.9 switch temperature", "h2-air", "fort.9", 3,
               "H2      GRI-Mech 3.0    H   2                    200.000  3500.000 1000.0015", "fort.9, line 3: ",
               "runs over the edge of its field into column 75"},
        Spoilt{"fort.9 line of five coefficients, a number to column 80", "h2-air", "fort.9", 4,
               " 3.33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 0.0000000000000200255376",
               "fort.9, line 4: ",
               "0.00000000000002002 in columns 62-80 runs past its field, columns 61-75, and is read as 0.000000000000"},
        Spoilt{"fort.9 line of five coefficients, an exponent of three digits", "h2-air", "fort.9", 5,
               "-9.50158922E+02-3.20502331E+00 2.34433112E+00 7.98052075E-03-1.94781510E-005", "fort.9, line 5: ",
               "-1.94781510E-005 in columns 61-76 runs past its field, columns 61-75, and is read as -1.94781510E-00"},
        Spoilt{"fort.9 line of four coefficients", "h2-air", "fort.9", 6,
               " 2.01572094E-08-7.37611761E-12-9.17935173E+02 6.83010238E-001", "fort.9, line 6: ",
               "a coefficient runs over the edge of its field"},
        Spoilt{"fort.1 line of a species", "h2-air-relax", "fort.1", 4,
               "O2       1    31.999   107.400     3.458     0.000     1.600     3.80001",
               "Transport database fort.1, line 4 (species O2)", "runs over the edge of its field into column 71"},
        Spoilt{"fort.32 record", "engine-egr", "fort.32", 2, "T(egr)  :  1.669328E+034 [K]", "fort.32, line 2",
               "1.669328E+034 in columns 12-24 runs past its field, columns 10-23"},
        Spoilt{"fort.33 share", "engine-egr", "fort.33", 2, "   5.0000E-021", "fort.33, line 2",
               "5.0000E-021 in columns 4-14 runs past its field, columns 2-13"}),
    qelkin::testing::CaseName());

// A number in the card columns of fort.1 that is no card number (one that
// does not fill columns 73-80) is a value that no field reads, refused as on
// the lines of fort.2.  Before, "7.5" in columns 73-75 was passed over
// without a word, and "4" in column 80 was taken for a card number, which
// fort.2 refuses.
INSTANTIATE_TEST_SUITE_P(
    InTheCardColumns, DataNumberRule,
    ::testing::Values(
        Spoilt{"fort.1 number from column 73", "h2-air-relax", "fort.1", 4,
               "O2       1    31.999   107.400     3.458     0.000     1.600     3.800  7.5",
               "Transport database fort.1, line 4 (species O2)",
               "a number stands in the card columns 73-80, which are not read, and is no card number (a card number "
               "fills all of them)\n      Line: O2       1    31.999   107.400     3.458     0.000     1.600     "
               "3.800  7.5\n      Written: \"7.5\" in columns 73-75; read as columns 73-75 not read"},
        Spoilt{"fort.1 number ending in column 79", "h2-air-relax", "fort.1", 4,
               "O2       1    31.999   107.400     3.458     0.000     1.600     3.800       12",
               "Transport database fort.1, line 4 (species O2)", "Written: \"12\" in columns 78-79"},
        Spoilt{"fort.1 number in column 80", "h2-air-relax", "fort.1", 4,
               "O2       1    31.999   107.400     3.458     0.000     1.600     3.800         4",
               "Transport database fort.1, line 4 (species O2)",
               "a number stands in the card columns 73-80, which are not read, and is no card number (a card number "
               "fills all of them)\n      Line: O2       1    31.999   107.400     3.458     0.000     1.600     "
               "3.800         4\n      Written: \"4\" in column 80; read as column 80 not read"}),
    qelkin::testing::CaseName());

// The problem file of a run whose inputs `change` alters after they are
// copied, and its exit status.
struct Outcome {
  int status = -1;
  std::string problem;
};
template <class Change>
Outcome run_with(const std::string& folder, Change change) {
  qelkin::testing::WorkDir wd;
  inputs(folder);
  change();
  const ProgramRun r = run_qelpre();
  return {r.status, read_file("fort.3")};
}

// Every line of `file` passed through `f`.
template <class F>
void each_line(const std::string& file, F f) {
  std::string t;
  for (std::string l : lines_of(read_file(file))) t += f(l) + "\n";
  write_file(file, t);
}

// Card numbers in columns 73-80 of fort.1 are read as card numbers, as on
// the lines of fort.2 and fort.4: all eight columns written.  The problem
// file is that of the database without them.  Before, each was refused as a
// number outside the fields.  (A single digit in column 80 was read as a
// card number here too, which fort.2 and fort.4 refuse as a value no field
// reads: it is refused above, by the one card-number rule.)
struct Card {
  const char* what;
  const char* card;
};
void PrintTo(const Card& c, std::ostream* os) { *os << c.what; }
class TransportCardNumbers : public ::testing::TestWithParam<Card> {};

TEST_P(TransportCardNumbers, AreReadAsOnTheLinesOfFort2) {
  const Outcome plain = run_with("h2-air-relax", [] {});
  ASSERT_EQ(plain.status, 0);
  const Outcome carded = run_with("h2-air-relax", [&] {
    each_line("fort.1", [&](std::string l) {
      l.resize(72, ' ');
      return l + GetParam().card;
    });
  });
  EXPECT_EQ(carded.status, 0);
  EXPECT_EQ(carded.problem, plain.problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransportCardNumbers,
                         ::testing::Values(Card{"digits", "00000004"}, Card{"letters and digits", "TRAN0004"}),
                         qelkin::testing::CaseName());

// A tab in place of the leading blank of a fort.33 share (or of a blank of
// a fort.32 record) is read as that blank, as in every input: the problem
// file is that of the file with the blank.  Before, a fort.33 line that
// began with a tab was refused as text.
TEST(EngineFileTabs, ATabForOneBlankIsReadAsThatBlank) {
  const Outcome plain = run_with("engine-egr", [] {});
  ASSERT_EQ(plain.status, 0);
  const Outcome tabbed = run_with("engine-egr", [] {
    each_line("fort.33", [](std::string l) { return l[0] == ' ' && l[1] != ' ' ? "\t" + l.substr(1) : l; });
    each_line("fort.32", [](std::string l) { return l.size() > 10 && l[9] == ' ' ? l.substr(0, 9) + "\t" + l.substr(10) : l; });
  });
  EXPECT_EQ(tabbed.status, 0);
  EXPECT_EQ(tabbed.problem, plain.problem);
}

// A line of 1,048,560 to 1,048,576 characters, just within the longest
// record the record layer reads, in every input whose lines the long-line
// rule covers: the run ends with a message and the banner (exit 1), never
// with a runtime error.  Before, such a line in fort.32 or fort.33 ended
// qelpre with "Fortran runtime error: End of record" (exit 2).
struct LongLine {
  const char* what;
  const char* folder;
  const char* file;
  const char* before;  // the long line goes before the first line holding this
  std::size_t length;
};
void PrintTo(const LongLine& c, std::ostream* os) { *os << c.what; }
class LongLinesAtTheLimit : public ::testing::TestWithParam<LongLine> {};

TEST_P(LongLinesAtTheLimit, AreRefusedWithAMessage) {
  const LongLine& c = GetParam();
  qelkin::testing::WorkDir wd;
  inputs(c.folder);
  std::string text = read_file(c.file);
  const std::size_t at = text.find(c.before);
  ASSERT_NE(at, std::string::npos);
  text.insert(at, std::string(c.length, 'X') + "\n");
  write_file(c.file, text);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing.substr(0, 2000);
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing.substr(r.listing.size() > 2000 ? r.listing.size() - 2000 : 0);
  EXPECT_FALSE(contains(read_file("stderr.txt"), "runtime error"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongLinesAtTheLimit,
    ::testing::Values(LongLine{"fort.32 of 1048560", "engine-egr", "fort.32", "H2      :", 1048560},
                      LongLine{"fort.32 of 1048576", "engine-egr", "fort.32", "H2      :", 1048576},
                      LongLine{"fort.33 of 1048560", "engine-egr", "fort.33", " 2.0000E-01", 1048560},
                      LongLine{"fort.33 of 1048576", "engine-egr", "fort.33", " 2.0000E-01", 1048576},
                      LongLine{"fort.9 of 1048576", "h2-air", "fort.9", "H2O2", 1048576},
                      LongLine{"fort.1 of 1048576", "h2-air-relax", "fort.1", "O2  ", 1048576},
                      LongLine{"fort.4 of 1048576", "h2-air", "fort.4", "H2O2", 1048576},
                      LongLine{"fort.2 of 1048576", "h2-air", "fort.2", "CONDITIONS", 1048576}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
