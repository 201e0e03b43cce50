// Fixed-column lines that the formats read correctly are taken as they are
// read: numbers that fill their field up to its boundary, numbers written
// from the first column of their field after a blank or with their sign,
// and card numbers in columns 73-80, which no format reads.  A number that
// begins left of its field's first column, or is pushed over its last one,
// or that begins with a digit right after a number that fills the field
// before it, is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "qelpre_support.h"
#include "support/folders.h"

namespace {

namespace fs = std::filesystem;
using namespace qelpretest;

class FixedColumns : public qelkin::testing::InWorkDir {};

// The reaction O + H2 = H + OH of the hydrogen-air example: separators and
// names in columns 1-45, A = 3.870E+04 in 47-55 (field 46-55), b = 2.7000
// in 57-62 (field 56-62), E = 26.1918 in 66-72 (field 63-72).
const std::string kNames = "O       +H2      =H       +OH      " + std::string(10, ' ');  // columns 1-45
const std::string kLine = kNames + " 3.870E+04 2.7000   26.1918";

// Problem file of an example folder's inputs after `change` (empty when
// qelpre fails); `config` replaces fort.2 by another file of the folder.
std::string problem_file_of(const std::string& example, const std::function<void()>& change,
                            const std::string& config = "fort.2") {
  qelkin::testing::WorkDir wd;
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples" / example;
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(ex / f, f);
  fs::copy_file(ex / config, "fort.2");
  change();
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  return r.status == 0 ? read_file("fort.3") : std::string();
}

TEST_F(FixedColumns, NumbersThatTheFormatReadsInTheirFieldsAreTaken) {
  ASSERT_EQ(kNames.size(), 45u);
  ASSERT_EQ(kLine.size(), 72u);
  const std::string reference = problem_file_of("h2-air", [] {});
  ASSERT_FALSE(reference.empty());
  struct Case {
    const char* what;
    std::string line;  // columns 1-80 of the reaction line
  };
  const Case cases[] = {
      {"card number in columns 73-80", kLine + "00000012"},
      // E filling 63-72 after b, which ends in 61.
      {"E filling its field", kNames + " 3.870E+04 2.700 26.1918000"},
      // b from column 56 on with its sign, after A that fills its field.
      {"b with its sign from the first column of its field", kNames + " 3.870E+04+2.700    26.1918"},
      // E from column 63 on, columns 70-72 blank, after b in 57-61.
      {"E from the first column of its field", kNames + " 3.870E+04 2.700 26.1918   "},
      // Every field full: the signs of b and E mark the edges.
      {"every field full, b and E with their signs", kNames + " 3.870E+04+2.7000" + "+26.191800" + "12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.line.size(), 80u);
    EXPECT_EQ(problem_file_of("h2-air", [&] { edit("fort.4", kLine, c.line); }), reference);
  }
}

TEST_F(FixedColumns, CardNumbersOnEveryLineOfTheMechanism) {
  const std::string reference = problem_file_of("h2-air", [] {});
  ASSERT_FALSE(reference.empty());
  // Columns 73-80 of every line from the heading to the end line, the two
  // fall-off lines included, hold a sequence number.
  const std::string numbered = problem_file_of("h2-air", [] {
    std::string out;
    bool inside = false;
    int card = 0;
    for (std::string l : lines_of(read_file("fort.4"))) {
      if (l == "MECHANISM") inside = true;
      if (inside) {
        l.resize(72, ' ');
        const std::string n = std::to_string(++card * 10);
        l += std::string(8 - n.size(), '0') + n;
      }
      if (l.substr(0, 4) == "END ") inside = false;
      out += l + "\n";
    }
    write_file("fort.4", out);
  });
  EXPECT_EQ(numbered, reference);
}

TEST_F(FixedColumns, CardNumbersAfterTheVectorLinesOfTheConfiguration) {
  // Parametrization: coefficient 1.0 of H2O, values 5.00E-01 in columns
  // 54-62 and 1.00E+00 in 64-72; the limit lines likewise.
  const std::string reference = problem_file_of("h2-air-sensitivities", [] {});
  ASSERT_FALSE(reference.empty());
  const std::string numbered = problem_file_of("h2-air-sensitivities", [] {
    for (const std::string l : {"        1.0 H2O                                       5.00E-01  1.00E+00",
                                "        1.0 H2                                        1.00E-03  1.00E-03",
                                "        1.0 H2O                                       0.00E+00  0.00E+00"}) {
      ASSERT_EQ(l.size(), 72u);
      edit("fort.2", l + "\n", l + "00000100\n");
    }
  });
  EXPECT_EQ(numbered, reference);
}

TEST_F(FixedColumns, NumbersOutsideTheirFieldsAreStillRefused) {
  const char* const touch56 =
      "0     ERROR - fort.4, line 8: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 56 (A IN COLUMNS "
      "46-55, B IN 56-62, E IN 63-72)";
  expect_refused({
      // A digit of b right after A, which fills its field: "3.870E+042.7000"
      // is A = 3.870E+04 and b = 2.7, or A = 3.870E+0 moved one column right
      // and b = 42.7 (as "1.810E+0100.0000" for 1.810E+10 and 0.0 was read
      // as 18.1 and 0): where one ends cannot be told, whether b fills its
      // field or not, and whatever A ends with.
      {"b filling its field right after A", [&] { edit("fort.4", kLine, kNames + " 3.870E+042.70000   26.1918"); },
       touch56},
      {"b from the first column of its field right after A",
       [&] { edit("fort.4", kLine, kNames + " 3.870E+042.7000    26.1918"); }, touch56},
      {"E right after b, which fills its field",
       [&] { edit("fort.4", kLine, kNames + " 3.870E+04 2.7000" + "26.1918000"); },
       "0     ERROR - fort.4, line 8: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 63"},
      // b = 2.7000 from column 55, inside A's field, after A = 3.87E+04 in
      // 47-54: the format reads A = 3.87E+042 and b = .7000.
      {"b begun one column left of its field",
       [&] { edit("fort.4", kLine, kNames + " 3.87E+042.7000     26.1918"); },
       "0     ERROR - fort.4, line 8: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN "
       "63-72)"},
      // b = 2.70 in 57-60, E = 26.1918 from column 62: b's field holds
      // " 2.70 2" (read 2.702) and E's "6.1918".
      {"E begun one column left of its field",
       [&] { edit("fort.4", kLine, kNames + " 3.870E+04 2.70 26.1918    "); },
       "0     ERROR - fort.4, line 8: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 63"},
      // A = 1.000E+13 in 48-56 with b blank: "  1.000E+1" and "3" were
      // read as A = 10 and b = 3.
      {"A pushed over its last column with b blank",
       [&] {
         const std::string names = "O       +HO2     =OH      +O2      " + std::string(10, ' ');
         edit("fort.4", names + " 2.000E+13 0.0000    0.0000", names + "  2.000E+13          0.0000");
       },
       "0     ERROR - fort.4, line 9: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 56"},
      // A from column 45, the separator column before its field: the
      // format reads ".870E+04".
      {"A begun in the separator column", [&] { edit("fort.4", kLine, kNames.substr(0, 44) + "3.870E+04  2.7000   26.1918"); },
       "0     ERROR - fort.4, line 8: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 46"},
      // The sign of b in A's last column: "1.200E+17-" is no number, and
      // the format cannot read the line; the columns name the cause.
      {"a sign left of its field",
       [&] {
         edit("fort.4", "O       +O       +M'      =O2      +M'        1.200E+17-1.0000    0.0000",
              "O       +O       +M'      =O2      +M'       1.200E+17-1.0000     0.0000");
       },
       "0     ERROR - fort.4, line 6: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN "
       "63-72)\n      LINE: O       +O       +M'      =O2      +M'       1.200E+17-1.0000     0.0000\n      WRITTEN: "
       "\"1.200E+17-1.0000\" IN COLUMNS 46-61; READ: A = UNREADABLE FROM COLUMNS 46-55, B = 1.000E+00 FROM COLUMNS "
       "56-62\n"},
      // b = 2.7000 ending in 62 and E = 26.1918 from 63: the same text as
      // b = 2.70 moved right onto E = 0026.1918 or b = 2.7 onto E = 26.1918
      // (where one number ends cannot be told), so two numbers that touch
      // without an exponent or a sign at the boundary are refused.
      {"E right after b",
       [&] { edit("fort.4", kLine, kNames + " 3.870E+04 2.700026.1918000"); },
       "0     ERROR - fort.4, line 8: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 63 (A IN COLUMNS 46-55, B IN 56-62, E "
       "IN 63-72)"},
      {"E from the first column of its field right after b",
       [&] { edit("fort.4", kLine, kNames + " 3.870E+04 2.700026.1918   "); },
       "0     ERROR - fort.4, line 8: TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN 63"},
  });
}

}  // namespace
