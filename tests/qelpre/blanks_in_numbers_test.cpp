// A number is written without blanks inside it.  The edits pass over a
// blank inside a field and never look at the columns between fields, so a
// number with a blank between its characters, or with its minus sign or its
// last digits standing apart outside the field, is read as another value:
// "1.00 E-03" with its last digit past the field as 1.0, "- 1.000" with the
// sign left of the field as +1.000, "96.859 6" with the last digit in the
// card columns as 96.859.  Every such line is refused with its columns,
// what was written and how it would be read, in the fort.2 blocks (engine
// block and manifold vector lines included) and on the lines of the
// mechanism; the lines as the examples write them stay accepted.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/numcols.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;
using qelpre::FieldUse;

// ---- fort.2: the check of one line ----------------------------------------------

// The engine block (keyword 1-17, 1PE14.6 in 19-32), a manifold vector
// line (coefficients in 5-11, 21-27, 37-43, values in 54-62 and 64-72) and
// the item lines (name 1-8, E10.2 in 10-19), as their readers read them.
enum class Block { engine, vector, item };

qelpre::LineLayout layout_of(Block b) {
  switch (b) {
    case Block::engine: return qelpre::engine_line(true);
    case Block::vector:
      return qelpre::vector_line({FieldUse::value, FieldUse::unused, FieldUse::unused, FieldUse::value, FieldUse::value});
    case Block::item: return qelpre::item_line(true, FieldUse::unused);
  }
  return {};
}

struct ConfigCase {
  const char* what;
  Block block;
  std::string line;
  std::string fault;  // the sentence, by hand; empty: read as written
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.what << ": \"" << c.line << "\""; }

class BlankInConfigurationNumber : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(BlankInConfigurationNumber, RefusedWithWhatWasWrittenAndHowItIsRead) {
  const ConfigCase& c = GetParam();
  expect_fault(qelpre::misread_number(c.line, layout_of(c.block)), c.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankInConfigurationNumber,
    ::testing::Values(
        // -180 written with its sign in column 18, between keyword and field:
        // the field reads +180.
        ConfigCase{"an engine start with its sign in column 18", Block::engine, "COMPUTATION-START- 1.8E+02",
                   "- in column 18 stands apart from 1.8E+02 in columns 20-26, which columns 19-32 read as 1.8E+02, "
                   "without the sign: write the sign next to its number, in the field"},
        // The last digit of the exponent in column 33: the field reads -1.8E+0.
        ConfigCase{"an engine start with its exponent apart", Block::engine, "COMPUTATION-START       -1.8 E+02",
                   "-1.8 E+02 in columns 25-33 has a blank inside a number: columns 19-32 read \"-1.8 E+0\" as "
                   "-1.8E+0: write the number without blanks, whole in its field"},
        ConfigCase{"an engine start with a blank after its sign", Block::engine, "COMPUTATION-START - 1.8E+02",
                   "- 1.8E+02 in columns 19-27 has a blank inside a number: columns 19-32 read \"- 1.8E+02\" as "
                   "-1.8E+02: write the number without blanks, whole in its field"},
        // 1.00E-03 with "E-03" one column right: the field reads 1.00E-0.
        ConfigCase{"a manifold value with its exponent apart", Block::vector,
                   "        1.0 O2                                        1.00 E-03 1.00E-03",
                   "1.00 E-03 in columns 55-63 has a blank inside a number: columns 54-62 read \"1.00 E-0\" as "
                   "1.00E-0: write the number without blanks, whole in its field"},
        ConfigCase{"a manifold coefficient with its sign apart", Block::vector,
                   "      - 1.0 O2                                        1.00E-03  1.00E-03",
                   "- 1.0 in columns 7-11 has a blank inside a number: columns 5-11 read \"- 1.0\" as -1.0: write "
                   "the number without blanks, whole in its field"},
        ConfigCase{"a temperature with a blank among its digits", Block::item, "T       =    1 000.",
                   "1 000. in columns 14-19 has a blank inside a number: columns 10-19 read \"1 000.\" as 1000.: "
                   "write the number without blanks, whole in its field"},
        ConfigCase{"a temperature with its sign in column 9", Block::item, "T       -     1000.",
                   "- in column 9 stands apart from 1000. in columns 15-19, which columns 10-19 read as 1000., "
                   "without the sign: write the sign next to its number, in the field"},
        // Read as written.
        ConfigCase{"the engine start as the example writes it", Block::engine, "COMPUTATION-START -1.8E+02", ""},
        ConfigCase{"the manifold line as the example writes it", Block::vector,
                   "        1.0 O2                                        1.00E-03  1.00E-03", ""},
        ConfigCase{"a remark beginning with a dash", Block::item, "T       =     1000.  - see below", ""}),
    qelkin::testing::CaseName());

// ---- fort.4: the check of one line ------------------------------------------------

enum class Line { reaction, fall_off, efficiency, complex1 };

const qelpre::mech::LineLayout& mech_layout(Line l) {
  switch (l) {
    case Line::reaction: return qelpre::mech::kReactionLine;
    case Line::fall_off: return qelpre::mech::kFallOffLine1;
    case Line::efficiency: return qelpre::mech::kEfficiencyLine;
    case Line::complex1: return qelpre::mech::kComplexLine1;
  }
  return qelpre::mech::kReactionLine;
}

struct MechCase {
  const char* what;
  Line kind;
  std::string line;
  int column;  // 0: read as written
  std::string written, reading;
};

void PrintTo(const MechCase& c, std::ostream* os) { *os << c.what << ": \"" << c.line << "\""; }

class BlankInMechanismNumber : public ::testing::TestWithParam<MechCase> {};

TEST_P(BlankInMechanismNumber, RefusedWithItsColumnsOrReadAsWritten) {
  const MechCase& c = GetParam();
  const qelpre::mech::BlankInside n = qelpre::mech::blank_inside(c.line, mech_layout(c.kind));
  EXPECT_EQ(n.column, c.column);
  if (c.column == 0) return;
  EXPECT_EQ(n.written, c.written);
  EXPECT_EQ(n.reading, c.reading);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankInMechanismNumber,
    ::testing::Values(
        // b = -1.000 with its sign in column 18: B reads +1.000.
        MechCase{"a fall-off b with its sign apart", Line::fall_off, "#      1.000E+17 - 1.000      0.0000", 19,
                 "- 1.000", "COLUMN 18 NOT READ, B = 1.000E+00 FROM COLUMNS 19-24"},
        // E = 96.8596 with its last digit in column 73: E reads 96.859.
        MechCase{"an E with its last digit in the card columns", Line::reaction,
                 "N2O     +O       =NO      +NO                 2.900E+13 0.0000   96.859 6", 72, "96.859 6",
                 "E = 9.686E+01 FROM COLUMNS 63-72, COLUMN 73 NOT READ"},
        // b = -13.545 with its last digit in E's first column: E reads 547.5177.
        MechCase{"a digit of b apart in E's field", Line::reaction,
                 "H       +C3H7    +M''     =C3H8    +M''       4.420E+61-13.54 5  47.5177", 64, "5  47.5177",
                 "E = 5.475E+02 FROM COLUMNS 63-72"},
        // A = 3.870E+04 with a blank after its first digit: the exponent's
        // last digit falls into b's first column, blank in the example.
        MechCase{"an A with a blank after its first digit", Line::reaction,
                 "O       +H2      =H       +OH                 3 .870E+042.7000   26.1918", 48, "3 .870E+0",
                 "A = 3.870E+00 FROM COLUMNS 46-55"},
        MechCase{"an efficiency with its last digit apart", Line::efficiency, "         2.000    1.00 0    6.000", 23,
                 "1.00 0", "EFFICIENCY 2 = 1.000E+00 FROM COLUMNS 19-26"},
        MechCase{"an efficiency with a blank before its last digit", Line::efficiency,
                 "         2.00 0   1.000    6.000", 14, "2.00 0", "EFFICIENCY 1 = 2.000E+00 FROM COLUMNS 10-17"},
        MechCase{"an efficiency with its last digit in the column between", Line::efficiency,
                 "           2.000 0           6.000", 17, "2.000 0",
                 "EFFICIENCY 1 = 2.000E+00 FROM COLUMNS 10-17, COLUMN 18 NOT READ"},
        MechCase{"an order with its first digit apart", Line::complex1, "+ 1.0 H2      1 .0", 16, "1 .0",
                 "COLUMN 15 NOT READ, ORDER 1 = 0.000E+00 FROM COLUMNS 16-18"},
        // Read as written.
        MechCase{"the reaction line as the example writes it", Line::reaction,
                 "N2O     +O       =NO      +NO                 2.900E+13 0.0000   96.8596", 0, "", ""},
        MechCase{"a reaction line with a card number", Line::reaction,
                 "N2O     +O       =NO      +NO                 2.900E+13 0.0000   96.8596 00000012", 0, "", ""},
        MechCase{"the fall-off line as the example writes it", Line::fall_off, "#      7.400E+13  -0.370      0.0000",
                 0, "", ""},
        MechCase{"an efficiency line as the example writes it", Line::efficiency,
                 "         2.000    1.000    6.000", 0, "", ""}),
    qelkin::testing::CaseName());

// ---- Whole runs ------------------------------------------------------------------

// The inputs of an example folder, fort.4 and fort.9 of the hydrogen-air
// example where the folder has none.
void inputs_of(const std::string& folder, const std::string& config) {
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples";
  fs::copy_file(ex / folder / config, "fort.2", fs::copy_options::overwrite_existing);
  for (const char* f : {"fort.4", "fort.9"}) {
    const fs::path own = ex / folder / f;
    fs::copy_file(fs::exists(own) ? own : ex / "h2-air" / f, f, fs::copy_options::overwrite_existing);
  }
}

struct RunCase {
  const char* what;
  const char* folder;
  const char* config;
  const char* file;      // the file edited
  std::string from, to;  // the edit
  std::string message;   // part of the listing
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class BlankInNumberInRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(BlankInNumberInRuns, RefusedWithTheLine) {
  const RunCase& c = GetParam();
  qelkin::testing::WorkDir wd;
  inputs_of(c.folder, c.config);
  edit(c.file, c.from, c.to);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
}

// Line numbers by hand from the example files.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankInNumberInRuns,
    ::testing::Values(
        RunCase{"an engine start with its sign in column 18", "h2-air-engine-motored", "fort.2", "fort.2",
                "COMPUTATION-START -1.8E+02", "COMPUTATION-START- 1.8E+02",
                "ERROR - ENGINESIMULATION block, line 33 of fort.2: \"COMPUTATION-START- 1.8E+02\"\n"
                "      - in column 18 stands apart from 1.8E+02 in columns 20-26"},
        RunCase{"a manifold value with its exponent apart", "h2-air-ildm", "fort.2.2d", "fort.2",
                "        1.0 O2                                        1.00E-03  1.00E-03",
                "        1.0 O2                                        1.00 E-03 1.00E-03",
                "ERROR - Limiting values block, line 23 of fort.2: "
                "\"        1.0 O2                                        1.00 E-03 1.00E-03\"\n"
                "      1.00 E-03 in columns 55-63 has a blank inside a number"},
        // Before: "first characters (   +) neither blank nor end", without the line.
        RunCase{"a plus sign in column 4 of a vector line", "h2-air-ildm", "fort.2.2d", "fort.2",
                "        1.0 O2                                        1.00E-03  1.00E-03",
                "   +    1.0 O2                                        1.00E-03  1.00E-03",
                "0 first characters (   +) neither blank nor end\n"
                "      ERROR - Limiting values block, line 23 of fort.2: "
                "\"   +    1.0 O2                                        1.00E-03  1.00E-03\"\n"
                "      columns 1-4 hold \"   +\", which no field reads: a vector line leaves them blank (its first "
                "coefficient stands in columns 5-11), or ends the block with END\n"},
        RunCase{"a fall-off b with its sign apart", "h2-air", "fort.2", "fort.4",
                "#      7.400E+13  -0.370      0.0000", "#      7.400E+13 - 0.370      0.0000",
                "ERROR - fort.4, line 28: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 19 (A IN COLUMNS 7-16, "
                "B IN 19-24, E IN "
                "27-36)\n"
                "      LINE: #      7.400E+13 - 0.370      0.0000\n"
                "      WRITTEN: \"- 0.370\" IN COLUMNS 18-24; READ: COLUMN 18 NOT READ, B = 3.700E-01 FROM COLUMNS "
                "19-24\n"},
        RunCase{"an E with its last digit in column 73", "h2-air", "fort.2", "fort.4",
                "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918",
                "O       +H2      =H       +OH                 3.870E+04 2.7000   26.191 8",
                "ERROR - fort.4, line 8: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 73 (A IN COLUMNS 46-55, "
                "B IN 56-62, E IN "
                "63-72)\n"
                "      LINE: O       +H2      =H       +OH                 3.870E+04 2.7000   26.191 8\n"
                "      WRITTEN: \"26.191 8\" IN COLUMNS 66-73; READ: E = 2.619E+01 FROM COLUMNS 63-72, COLUMN 73 NOT "
                "READ\n"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
