// Every value of the data files and of the mechanism is read as written or
// refused, on every line kind where the slip can stand; what is read as
// written is never refused.  Whole runs of qelpre on the examples' inputs
// with one line changed:
// - a blank inside a number of fort.9 (coefficient lines, temperatures) or
//   fort.1 was read as the number without it when the next field began
//   with a blank or the number stood in the last field of its line;
// - a number after the last field of a fort.9 line (a fifth coefficient on
//   the fourth line of a record) was dropped;
// - a name of a COLL block that no species has was only warned about, and
//   its efficiency dropped (the species meant kept the default);
// - after STIC, b and E written on the reaction line were dropped; any
//   character in a separator column was read as "+"; a separator typed into
//   the species columns, or the LSens mark one column left, was named as an
//   unknown species;
// - a remark right after the last number of a fort.9 line was refused;
// - a decimal comma in the record of a species the run does not use
//   stopped the run, though the value feeds no result.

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

// The inputs of an example, or of a fixture of tests/qelpre/mutations,
// with the hydrogen mechanism and data where it brings none.
void inputs(const std::string& folder) {
  const fs::path src = fs::path(qelkin::testing::source_dir());
  fs::path dir = src / "examples" / folder;
  if (!fs::exists(dir)) dir = src / "tests/qelpre/mutations" / folder;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("fort.", 0) == 0)
      fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  for (const char* f : {"fort.4", "fort.9"})
    if (!fs::exists(f)) fs::copy_file(src / "examples/h2-air" / f, f);
}

// One change of an input: line `line` (from 1) of `file` replaced by
// `text` (which may hold several lines); line 0: `text` appended.  With
// `through`, lines `line` to `through` are taken out (and `text` put in
// their place when it is not empty).
struct Change {
  const char* file;
  std::size_t line;
  std::string text;
  std::size_t through = 0;
};

void apply(const Change& c) {
  std::vector<std::string> lines = lines_of(read_file(c.file));
  if (c.line == 0) {
    lines.push_back(c.text);
  } else if (c.through >= c.line) {
    ASSERT_LE(c.through, lines.size()) << c.file;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(c.line - 1), lines.begin() + static_cast<std::ptrdiff_t>(c.through));
    if (!c.text.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(c.line - 1), c.text);
  } else {
    ASSERT_LE(c.line, lines.size()) << c.file;
    lines[c.line - 1] = c.text;
  }
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  write_file(c.file, t);
}

struct Outcome {
  int status = -1;
  std::string listing, problem;
};

Outcome run(const std::string& folder, const std::vector<Change>& changes) {
  qelkin::testing::WorkDir wd;
  inputs(folder);
  for (const Change& c : changes) apply(c);
  const ProgramRun r = run_qelpre();
  return {r.status, r.listing, read_file("fort.3")};
}

// ---- Refused, naming the line, its columns and what was written -------------

struct Refused {
  const char* what;
  const char* folder;
  Change change;
  std::vector<std::string> said;  // texts of the message, each found in the listing
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.what; }

class SlipRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(SlipRefused, EndsTheRunNamingTheLine) {
  const Refused& c = GetParam();
  const Outcome o = run(c.folder, {c.change});
  EXPECT_EQ(o.status, 1) << o.listing;
  for (const std::string& s : c.said) EXPECT_TRUE(contains(o.listing, s)) << s << "\n" << o.listing;
  EXPECT_TRUE(ends_with(o.listing, kBanner)) << o.listing;
}

// A blank inside a number, on every line kind of fort.9 and fort.1 that
// holds a number field: in a field whose neighbour begins with a blank, in
// the last field of a line, and a sign apart from its digits.
INSTANTIATE_TEST_SUITE_P(
    BlankInsideANumber, SlipRefused,
    ::testing::Values(
        Refused{"fort.9 five coefficients, first field", "h2-air",
                {"fort.9", 4, " 3.33 27920E+00 4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14"},
                {"fort.9, line 4: a coefficient has a blank inside it",
                 "columns 1-15, E15.8): \"3.33 27920E+00\" would be read as 3.332792E+00; write the number without blanks"}},
        Refused{"fort.9 five coefficients, last field", "h2-air",
                {"fort.9", 5, "-9.50158922E+02-3.20502331E+00 2.34433112E+00 7.98052075E-03-1.94 81510E-05"},
                {"fort.9, line 5: a coefficient has a blank inside it",
                 "\"-1.94 81510E-05\" would be read as -1.948151E-05"}},
        Refused{"fort.9 four coefficients, last field", "h2-air",
                {"fort.9", 6, " 2.01572094E-08-7.37611761E-12-9.17935173E+02 6.83 10238E-01"},
                {"fort.9, line 6: a coefficient has a blank inside it", "(line 4 of the record, columns 46-60"}},
        Refused{"fort.9 lower temperature, a sign apart", "h2-air",
                {"fort.9", 3, "H2      GRI-Mech 3.0    H   2                  - 200.000  3500.000 1000.00"},
                {"fort.9, line 3: a temperature has a blank inside it", "\"- 200.000\" in columns 48-56"}},
        Refused{"fort.1 molar mass", "h2-air-relax",
                {"fort.1", 4, "O2       1   31.9 99   107.400     3.458     0.000     1.600     3.800"},
                {"fort.1, line 4", "\"31.9 99\" in columns 14-20"}}),
    qelkin::testing::CaseName());

// A number after the last field of a fort.9 line, in columns no field
// reads.
INSTANTIATE_TEST_SUITE_P(
    NumberAfterTheFields, SlipRefused,
    ::testing::Values(
        Refused{"fort.9 fifth number on the fourth line", "h2-air",
                {"fort.9", 6, " 2.01572094E-08-7.37611761E-12-9.17935173E+02 6.83010238E-01 1.00000000E+00"},
                {"fort.9, line 6: \"1.00000000E+00\" in columns 62-75 is a number that no field reads",
                 "(line 4 of the record holds 4 coefficients, in columns 1-60; it would be dropped)"}},
        Refused{"fort.9 a number in the card columns of a coefficient line", "h2-air",
                {"fort.9", 4, " 3.33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14  1.5"},
                {"fort.9, line 4: \"1.5\" in columns 78-80 is a number that no field reads"}}),
    qelkin::testing::CaseName());

// A name of a COLL block that no species of the run has, in fort.4 and in
// fort.2 (where the mechanism has no block).
INSTANTIATE_TEST_SUITE_P(
    CollNames, SlipRefused,
    ::testing::Values(
        Refused{"fort.4 a misspelt name", "h2-air",
                {"fort.4", 40, "M'       AR       N'       H2O"},
                {"ERROR - fort.4, line 40, columns 19-26: THIRD BODY M' NAMES \"N'\", WHICH IS NO SPECIES OF THE RUN",
                 "ITS EFFICIENCY (2.4) WOULD BE DROPPED"}},
        Refused{"fort.4 a remark in a name field", "h2-air",
                {"fort.4", 40, "M'       AR       H2       !x"},
                {"ERROR - fort.4, line 40, columns 28-35: THIRD BODY M' NAMES \"!x\""}},
        Refused{"fort.4 a ninth name past column 80", "h2-air",
                {"fort.4", 40,
                 "M'       AR       H2       H2O      N2       O2       H        O        OH       HO2"},
                {"ERROR - fort.4, line 40: A LINE OF THIRD BODIES HOLDS \"HO2\" PAST COLUMN 80, WHERE NOTHING IS READ",
                 "UP TO 8 NAMES (COLUMNS 10-17, 19-26, ... 73-80)"}},
        Refused{"fort.4 a ninth efficiency past column 80", "h2-air",
                {"fort.4", 41,
                 "            0.830    2.400   15.400    1.000    1.000    1.000    1.000    1.000    7.000"},
                {"ERROR - fort.4, line 41: A LINE OF EFFICIENCIES HOLDS \"7.000\" PAST COLUMN 80"}},
        Refused{"fort.2 a ninth name past column 80", "mechanism-forms",
                {"fort.2", 24,
                 "M'       AR       H2       H2O      N2       O2       H        O        OH       HO2"},
                {"ERROR - fort.2, line 24: A LINE OF THIRD BODIES HOLDS \"HO2\" PAST COLUMN 80"}},
        Refused{"fort.2 a misspelt name", "mechanism-forms",
                {"fort.2", 24, "M'       AR       N'       H2O"},
                {"ERROR - fort.2, line 24, columns 19-26: THIRD BODY M' NAMES \"N'\""}}),
    qelkin::testing::CaseName());

// The reaction lines: b and E after STIC, a separator that is none, a
// separator in the species columns, the LSens mark one column left; on the
// one-line and the two-line form.
INSTANTIATE_TEST_SUITE_P(
    ReactionLines, SlipRefused,
    ::testing::Values(
        Refused{"E after STIC", "h2-air",
                {"fort.4", 8,
                 "STIC\nO       +H2      =H       +OH                 3.870E-01 0.5000    1.0000"},
                {"ERROR - fort.4, line 9: COLUMNS 63-72 (E) HOLD \"1.0000\" AFTER A STIC LINE"}},
        Refused{"b after STIC", "h2-air",
                {"fort.4", 8, "STIC\nO       +H2      =H       +OH                 3.870E-01 2.7000"},
                {"ERROR - fort.4, line 9: COLUMNS 56-62 (B) HOLD \"2.7000\" AFTER A STIC LINE, WHERE B IS SET TO 0.5"}},
        Refused{"a colon for a separator", "h2-air",
                {"fort.4", 8, "O       +H2      :H       +OH                 3.870E+04 2.7000   26.1918"},
                {"ERROR - fort.4, line 8: COLUMN 18 (SEPARATOR 2) HOLDS \":\""}},
        Refused{"a separator in the two-line form", "mechanism-forms",
                {"fort.4", 9, "O       -H2      =H       +OH      "},
                {"ERROR - fort.4, line 9: COLUMN 9 (SEPARATOR 1) HOLDS \"-\""}},
        Refused{">= over a separator and a name", "h2-air",
                {"fort.4", 8, "O       +H2      >=H      +OH                 3.870E+04 2.7000   26.1918"},
                {"ERROR - fort.4, line 8: SPECIES FIELD 3 (COLUMNS 19-26) BEGINS WITH \"=\" IN COLUMN 19, A SEPARATOR",
                 "(COLUMN 18)"}},
        Refused{"the LSens mark in column 44", "h2-air",
                {"fort.4", 8, "O       +H2      =H       +OH              *  3.870E+04 2.7000   26.1918"},
                {"ERROR - fort.4, line 8: COLUMN 44 HOLDS \"*\", THE LAST OF SPECIES FIELD 5 (COLUMNS 37-44)",
                 "THE MARK OF OPTION LSENS BELONGS IN COLUMN 45"}}),
    qelkin::testing::CaseName());

// Two numbers of fields side by side that touch, a digit of the second
// right after a number that fills the first: where one ends cannot be
// told.  Before, an exponent typed with three digits over the blank before
// the next number was read as two other numbers (HO2's a6 and a7 as 1.12
// and 23.8 for 111.9 and 3.79, which gave an ignition four times too early;
// A of 1.810E+10 as 18.1), with success.
INSTANTIATE_TEST_SUITE_P(
    NumbersThatTouch, SlipRefused,
    ::testing::Values(
        Refused{"fort.9 HO2, a6 and a7", "h2-air",
                {"fort.9", 29, " 1.11856713E+0023.78510215E+00 4.30179801E+00-4.74912051E-03 2.11582891E-05"},
                {"fort.9, line 29", "columns 1-15 and 16-30"}},
        Refused{"fort.9 O, a6 and a7", "h2-air",
                {"fort.9", 13, " 2.92175791E+0044.78433864E+00 3.16826710E+00-3.27931884E-03 6.64306396E-06"},
                {"fort.9, line 13", "columns 1-15 and 16-30"}},
        Refused{"fort.4 A and b", "gri30-methane",
                {"fort.4", 363, "O2      +CH2CHO  >OH      +CO      +CH2O      1.810E+0100.0000    0.0000"},
                {"ERROR - fort.4, line 363: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 56"}},
        Refused{"fort.1 molar mass and well depth", "h2-air-relax",
                {"fort.1", 4, "O2       1  31.99900107.400       3.458     0.000     1.600     3.800"},
                {"fort.1, line 4", "columns 11-20"}}),
    qelkin::testing::CaseName());

// A number whose magnitude the program's numbers do not hold: below the
// smallest normal double it was read as 0 (1.0E-400) or with digits lost
// (1.0E-310), without a word.
INSTANTIATE_TEST_SUITE_P(
    MagnitudesNotHeld, SlipRefused,
    ::testing::Values(
        Refused{"fort.9 a coefficient", "h2-air",
                {"fort.9", 13, "       1.0E-400 4.78433864E+00 3.16826710E+00-3.27931884E-03 6.64306396E-06"},
                {"fort.9, line 13, columns 1-15 (E15.8): \"1.0E-400\" is not a number: its magnitude is below "
                 "2.2E-308"}},
        Refused{"fort.4 A", "h2-air",
                {"fort.4", 8, "O       +H2      =H       +OH                  1.0E-310 2.7000   26.1918"},
                {"fort.4, line 8: \"1.0E-310\" in columns 46-55 (A) is no number: its magnitude is below 2.2E-308"}},
        Refused{"fort.1 a parameter", "h2-air-relax",
                {"fort.1", 4, "O2       1    31.999   107.400     3.458  1.0E-400     1.600     3.800"},
                {"fort.1, line 4: columns 41-50 (dipole moment, F10.3) hold \"1.0E-400\", which is not a number: "
                 "its magnitude is below 2.2E-308"}},
        Refused{"fort.2 a start time", "h2-air",
                {"fort.2", 18, "TSTA    =  1.0E-400"},
                {"line 18 of fort.2", "columns 10-19 hold \"1.0E-400\", which is not a number: its magnitude is below "
                                      "2.2E-308"}},
        Refused{"fort.32 a mass fraction", "engine-egr",
                {"fort.32", 7, "H       :  2.3922E-310"},
                {"fort.32, line 7", "columns 10-23 hold \"2.3922E-310\", which is not a number: its magnitude is "
                                    "below 2.2E-308"}}),
    qelkin::testing::CaseName());

// A species record left out of the exhaust file: N2, 75.6 per cent of the
// gas by mass, was taken as 0 and the zone temperature rose from 478.3 K to
// 502.5 K, without a word.
INSTANTIATE_TEST_SUITE_P(
    RecordsLeftOut, SlipRefused,
    ::testing::Values(Refused{"fort.32 without N2", "engine-egr",
                              {"fort.32", 13, "", 13},
                              {"ERROR - Exhaust file fort.32, line 13: \"<\"",
                               "the file holds no record of N2, AR, IC8H18 and NC7H16 (species of the run), and its "
                               "mass fractions sum to 2.441032E-01, not 1"}}),
    qelkin::testing::CaseName());

// Refusals that named neither the file nor the line: each now says where,
// and what to write.
INSTANTIATE_TEST_SUITE_P(
    MessagesNameTheLine, SlipRefused,
    ::testing::Values(
        Refused{"no MECH heading", "h2-air",
                {"fort.4", 5, "REACTIONS"},
                {" no mechanism available (string \"MECH\" not found)\n"
                 "      ERROR - fort.4 holds no line beginning with MECH: write the heading MECHANISM"}},
        Refused{"elements not balanced", "h2-air",
                {"fort.4", 8, "O       +H2      =H       +H                  3.870E+04 2.7000   26.1918"},
                {"ERROR - ELEMENTS NOT BALANCED IN REACTION     5 : O + H2 -> H + H",
                 "\n      fort.4, line 8: the reaction; correct a species or the reaction"}},
        Refused{"no COLL heading", "h2-air",
                {"fort.4", 38, "", 50},
                {"ERROR: heading for collision efficiencies missing \n"
                 "      ERROR - neither fort.4 nor fort.2 holds a line beginning with COLL"}},
        Refused{"a negative low-pressure A on a fall-off line", "h2-air",
                {"fort.4", 28, "#     -7.400E+13  -0.370      0.0000"},
                {"ERROR - fort.4, line 28: THE LOW-PRESSURE A IN COLUMNS 7-16 OF THE FIRST FALL-OFF LINE (#) IS "
                 "-7.400E+13\n      A RATE CONSTANT IS NOT NEGATIVE"}},
        Refused{"a key that begins with FOUR-STROKE", "h2-air-engine-firing",
                {"fort.2", 26, "FOUR-STROKES       1.000000E+00"},
                {"UNKNOWN INPUT DATA  FOUR-STROKES",
                 "ENGINESIMULATION block, line 26 of fort.2: \"FOUR-STROKES       1.000000E+00\""}},
        Refused{"TEND before TSTA", "h2-air",
                {"fort.2", 19, "TEND    =       -1. "},
                {"ERROR - TEND = -1.000E+00 s is not after TSTA = 0.000E+00 s: nothing to integrate\n"
                 "      CONDITIONS block, line 18 of fort.2: \"TSTA    =        0.\"\n"
                 "      CONDITIONS block, line 19 of fort.2: \"TEND    =       -1.\"\n"
                 "      write TEND later than TSTA"}},
        Refused{"a pressure below the range, its exponent of three digits", "h2-air",
                {"fort.2", 22, "P       =  9.0E-101"},
                {"ERROR - CONDITIONS block, line 22 of fort.2: \"P       =  9.0E-101\": the pressure must be at least 1.000E-100 bar",
                 "(read 9.000E-101 bar in columns 10-19)"}},
        Refused{"a negative mole fraction", "h2-air",
                {"fort.2", 24, "H2      =      -2.0 "},
                {"ERROR - CONDITIONS block, line 24 of fort.2: \"H2      =      -2.0\": a mole fraction cannot be "
                 "negative (read -2.000E+00 in columns 10-19)"}},
        Refused{"a temperature past the range by a tenth, every digit shown", "h2-air",
                {"fort.2", 21, "T       =   10000.1 "},
                {"ERROR - CONDITIONS block, line 21 of fort.2: \"T       =   10000.1\": the temperature must lie",
                 "(read 1.00001E+04 K in columns 10-19)"}},
        Refused{"mass shares that do not sum to 1", "h2-air-multizone",
                {"fort.2", 27, "M%      =      0.5 \nREACTOR   1\nM%      =      0.6 "},
                {"ERROR - TOTAL MASS OF REACTORS EXCEEDS 100%\n"
                 "      MULTIZONE block, M% lines 29 (6.000E-01), 27 (5.000E-01) of fort.2: the shares sum to "
                 "1.100E+00; write fractions of the whole that sum to 1"}},
        Refused{"volume shares that do not sum to 1", "h2-air-multizone",
                {"fort.2", 27, "V%      =      0.2 \nREACTOR   1\nV%      =      0.3 "},
                {"ERROR - TOTAL VOLUME OF REACTORS BELOW 100%\n"
                 "      MULTIZONE block, V% lines 29 (3.000E-01), 27 (2.000E-01) of fort.2: the shares sum to "
                 "5.000E-01"}},
        Refused{"a vector of the manifold set-up naming no species", "h2-air-relax",
                {"fort.2", 16, "        1.0 H2X                                       5.00E-01  1.00E+00"},
                {" Wrong symbol in list of controling variables: H2X     \n"
                 "      ERROR - Parametrization block, line 16 of fort.2: \"        1.0 H2X",
                 "\"\n      columns 13-20 hold \"H2X\", which is no species of the run"}},
        Refused{"no Parametrization block", "h2-air-relax",
                {"fort.2", 15, "", 17},
                {" Error in input occured in -gencva-            \n"
                 "      ERROR - fort.2 holds no Parametrization block, and the Limiting values block is looked for "
                 "after it:\n      write the blocks in the order Parametrization, Limiting values, Update Limits"}},
        Refused{"a name off its field in a COLL line", "h2-air",
                {"fort.4", 40, "M'       AR       H2   HO2+"},
                {"ERROR - fort.4, line 40: COLUMN  27 OF A LINE OF THIRD BODIES IS NO PART OF A NAME"}}),
    qelkin::testing::CaseName());

// ---- Read as written ---------------------------------------------------------

struct Accepted {
  const char* what;
  const char* folder;
  std::vector<Change> changes;
  const char* said;  // a warning the listing holds; empty: none looked for
};

void PrintTo(const Accepted& c, std::ostream* os) { *os << c.what; }

class WrittenValueKept : public ::testing::TestWithParam<Accepted> {};

TEST_P(WrittenValueKept, GivesTheProblemFileOfTheInputsWithoutTheChange) {
  const Accepted& c = GetParam();
  const Outcome plain = run(c.folder, {});
  ASSERT_EQ(plain.status, 0) << plain.listing;
  const Outcome changed = run(c.folder, c.changes);
  EXPECT_EQ(changed.status, 0) << changed.listing;
  EXPECT_EQ(changed.problem, plain.problem);
  if (*c.said != '\0') EXPECT_TRUE(contains(changed.listing, c.said)) << changed.listing;
}

// A remark right after the last number of a line of fort.9 and fort.1, on
// every line kind; a decimal comma in the record or line of a species the
// run does not use (a warning names it).
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenValueKept,
    ::testing::Values(
        Accepted{"a remark after the switch temperature", "h2-air",
                 {{"fort.9", 3, "H2      GRI-Mech 3.0    H   2                    200.000  3500.000 1000.00!H2"}}, ""},
        Accepted{"a remark after five coefficients", "h2-air",
                 {{"fort.9", 4, " 3.33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14!rem"}}, ""},
        Accepted{"a remark after four coefficients", "h2-air",
                 {{"fort.9", 6, " 2.01572094E-08-7.37611761E-12-9.17935173E+02 6.83010238E-01!x"}}, ""},
        Accepted{"a remark after a transport line", "h2-air-relax",
                 {{"fort.1", 4, "O2       1    31.999   107.400     3.458     0.000     1.600     3.800!O2"}}, ""},
        Accepted{"a remark past column 80 of a line of third bodies", "h2-air",
                 {{"fort.4", 40, "M'       AR       H2       H2O                                                          ! AR, H2, H2O"}},
                 ""},
        Accepted{"a comma in a fort.9 record no species takes", "h2-air",
                 {{"fort.9", 0, "XY      GRI-Mech 3.0    H   2                    200.000  3500.000 1000.00"},
                  {"fort.9", 0, " 3,33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14"},
                  {"fort.9", 0, "-9.50158922E+02-3.20502331E+00 2.34433112E+00 7.98052075E-03-1.94781510E-05"},
                  {"fort.9", 0, " 2.01572094E-08-7.37611761E-12-9.17935173E+02 6.83010238E-01"}},
                 "WARNING - Thermodynamic data: the record of fort.9 beginning in line 43 is not read, and no species "
                 "of the run takes it:\n      fort.9, line 44: 3,33727920E+00 in columns 1-15 has a decimal comma"},
        Accepted{"a comma in a fort.1 line no species takes", "h2-air-relax",
                 {{"fort.1", 0, "XY       1    31.999   107,400     3.458     0.000     1.600     3.800"}},
                 "WARNING - Transport database fort.1, line 11 (species XY) is not read, and no species of the run "
                 "takes it:\n      107,400 in columns 21-30 has a decimal comma"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
