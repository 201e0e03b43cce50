// Numbers of the mechanism text in their fixed columns: every line kind
// (reaction line, second line of the two-line form, "$", both "#", "@" and
// efficiency lines) reads a number as written or refuses the line with the
// columns, what was written and how the fields would have read it.  Fields
// 6-10 of the two-line form of a gas-phase reaction must be blank.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "mechanism_support.h"

namespace {

using namespace mechtest;

const std::vector<std::string> kSpecies = {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "N2", "AR"};
constexpr int kH2O = 6;  // index of H2O in kSpecies

// A line of texts placed at their first columns (1-based), blanks between.
std::string cols(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string l;
  for (const auto& [col, t] : parts) {
    if (l.size() < static_cast<std::size_t>(col - 1)) l.resize(static_cast<std::size_t>(col - 1), ' ');
    l.replace(static_cast<std::size_t>(col - 1), t.size(), t);
  }
  return l;
}

// O + H2 = H + OH in columns 1-35, numbers placed by column.
std::string reaction(std::initializer_list<std::pair<int, std::string>> numbers) {
  std::string l = cols(numbers);
  const std::string names = "O       +H2      =H       +OH      ";
  if (l.size() < names.size()) l.resize(names.size(), ' ');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != ' ') l[i] = names[i];
  }
  return l;
}

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The line kinds and the lines around the line under test.
enum class Kind { kReaction, kSecondOfTwo, kVt, kFallOff1, kFallOff2, kSpecial, kEfficiency };

// The values a line gives as the reader stores them: E, the third value of
// the "$" line and the third fall-off value in J/mol (written in kJ/mol),
// the "@" values as written.
enum class Value { kA, kB, kE, kExt1, kExt2, kExt3, kFall1, kFall2, kFall3, kFall7, kEffAr, kEffH2O };

struct Read {
  bool goon = false;
  std::string listing;
  std::vector<double> values;  // indexed by Value
};

double& at(std::vector<double>& v, Value k) { return v[static_cast<std::size_t>(k)]; }

Read read_through_parser(const std::vector<std::string>& lines) {
  Species sp(kSpecies);
  for (int s = 1; s <= qelpre::kThirdBodySymbols; ++s)
    sp.names[static_cast<std::size_t>(sp.ns + s - 1)] = qelpre::third_body_symbol(s);
  write_file("fort.11", text(lines));
  std::remove("fort.16");
  qelpre::Reaction r;
  Read out;
  bool iend = false;
  qelpre::inimin(sp.ns, sp.ns, qelpre::kThirdBodySymbols, sp.names.data(), kMech, kList, r, out.goon, 0, 0, iend, 0);
  fortio::close(kMech);
  fortio::close(kList);
  out.listing = read_file("fort.16");
  out.values.assign(12, 0.0);
  at(out.values, Value::kA) = r.rate.a;
  at(out.values, Value::kB) = r.rate.b;
  at(out.values, Value::kE) = r.rate.e;
  at(out.values, Value::kExt1) = r.rate.ext[0];
  at(out.values, Value::kExt2) = r.rate.ext[1];
  at(out.values, Value::kExt3) = r.rate.ext[2];
  at(out.values, Value::kFall1) = r.fall[0];
  at(out.values, Value::kFall2) = r.fall[1];
  at(out.values, Value::kFall3) = r.fall[2];
  at(out.values, Value::kFall7) = r.fall[6];
  return out;
}

// The mechanism step and the third-body step on a mechanism whose block
// gives M' the efficiencies of `values` for AR, H2 and H2O.
Read read_efficiencies(const std::string& values) {
  Species sp(kSpecies);
  MechRun m = run_genmec(sp, {"MECH", rline({"H", "O2", "M'", "HO2", "M'"}, "++>+", "1.0", "0.0", "0.0"), "END",
                              "COLL", "M'       AR       H2       H2O", values, "END"});
  EXPECT_TRUE(m.goon) << m.listing;
  write_file("fort.10", "");
  Read out;
  std::vector<double> eff(static_cast<std::size_t>(qelpre::kThirdBodySymbols * sp.ns), -1.0);
  fortio::open(kProb, "fort.3", fortio::OpenStatus::old, fortio::Position::append);
  std::remove("fort.17");
  qelpre::gencef(m.mech, sp.ns, m.names.data(), kMech, kConf, 17, kProb, eff.data(), out.goon, 0, 0);
  for (int u : {kProb, kMech, kConf, 17}) fortio::close(u);
  out.listing = read_file("fort.17");
  out.values.assign(12, 0.0);
  // Slot 2 (M') of species k.
  auto eff_of = [&](int k) { return eff[static_cast<std::size_t>(1 + qelpre::kThirdBodySymbols * (k - 1))]; };
  at(out.values, Value::kEffAr) = eff_of(9);
  at(out.values, Value::kEffH2O) = eff_of(kH2O);
  return out;
}

// The line under test in its place.
Read read_line(Kind kind, const std::string& line) {
  const std::string falloff = rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0");
  switch (kind) {
    case Kind::kReaction:
      return read_through_parser({line, "END"});
    case Kind::kSecondOfTwo:
      return read_through_parser({"MAXI", reaction({}), line, "END"});
    case Kind::kVt:
      return read_through_parser({rline({"O2", "N2", "O2", "N2", ""}, "+=+", "1.0E10", "0.5", "10.0"), line, "END"});
    case Kind::kFallOff1:
      return read_through_parser({falloff, line, kFall2, "END"});
    case Kind::kFallOff2:
      return read_through_parser({falloff, kFall1, line, "END"});
    case Kind::kSpecial:
      return read_through_parser({rline({"H", "O2", "HO2", "", ""}, "+>", "4.5E13", "0.0", "0.0"), line, "END"});
    case Kind::kEfficiency:
      return read_efficiencies(line);
  }
  return {};
}

struct ColumnCase {
  const char* what;
  Kind kind;
  std::string line;
  std::vector<std::pair<Value, double>> accepted;  // the values as written (empty: refused)
  const char* into = nullptr;                      // refused: the first message line from "INTO COLUMN"
  const char* written = nullptr;                   // refused: what was written and how it is read
};

const std::string kA = "3.870E+04";  // A, b, E of the hydrogen-air example's O + H2 = H + OH
const std::string kB = "2.7000";
const std::string kE = "26.1918";

const std::vector<ColumnCase>& cases() {
  static const std::vector<ColumnCase> c = {
      // ---- reaction lines: read as written
      {"numbers in their fields", Kind::kReaction, reaction({{47, kA}, {57, kB}, {66, kE}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"b filling its field after A", Kind::kReaction, reaction({{47, kA}, {56, "2.70000"}, {66, kE}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}}},
      {"E filling its field after b", Kind::kReaction, reaction({{47, kA}, {57, kB}, {63, "26.1918000"}}),
       {{Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"b from the first column of its field", Kind::kReaction, reaction({{47, kA}, {56, kB}, {66, kE}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}}},
      {"E from the first column of its field", Kind::kReaction, reaction({{47, kA}, {57, kB}, {63, kE}}),
       {{Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"card number after E ending in column 72", Kind::kReaction,
       reaction({{47, kA}, {57, kB}, {66, kE}, {73, "00000012"}}), {{Value::kE, 26.1918e3}}},
      {"every field full, with a card number", Kind::kReaction,
       reaction({{46, "3.8700E+04"}, {56, "2.70000"}, {63, "26.1918000"}, {73, "12345678"}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"b ending in a point, E from the first column of its field", Kind::kReaction,
       reaction({{47, kA}, {61, "2."}, {63, kE}}), {{Value::kB, 2.0}, {Value::kE, 26.1918e3}}},
      {"zeros of b in the first columns of a blank E", Kind::kReaction, reaction({{47, kA}, {59, "2.7000"}}),
       {{Value::kB, 2.7}, {Value::kE, 0.0}}},
      {"sensitivity mark in column 45 next to A", Kind::kReaction,
       reaction({{45, "*" + kA}, {57, kB}, {66, kE}}), {{Value::kA, 3.87e4}}},
      {"plus sign of A in column 45", Kind::kReaction, reaction({{45, "+" + kA}, {57, kB}, {66, kE}}),
       {{Value::kA, 3.87e4}}},

      // ---- reaction lines: refused
      {"b -0.86 two columns right", Kind::kReaction, reaction({{47, kA}, {60, "-0.86"}}), {},
       "INTO COLUMN 63 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)",
       "WRITTEN: \"-0.86\" IN COLUMNS 60-64; READ: B = -0.000E+00 FROM COLUMNS 56-62, E = 8.600E+00 FROM COLUMNS "
       "63-72"},
      {"digits of b in E's first column", Kind::kReaction, reaction({{47, kA}, {60, "2.75"}}), {},
       "INTO COLUMN 63", "WRITTEN: \"2.75\" IN COLUMNS 60-63; READ: B = 2.700E+00 FROM COLUMNS 56-62, E = 5.000E-01 "
                         "FROM COLUMNS 63-72"},
      {"E 2.62E+01 in columns 66-73", Kind::kReaction, reaction({{47, kA}, {57, kB}, {66, "2.62E+01"}}), {},
       "INTO COLUMN 73 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)",
       "WRITTEN: \"2.62E+01\" IN COLUMNS 66-73; READ: E = 2.620E+00 FROM COLUMNS 63-72, COLUMN 73 NOT READ"},
      {"E 1.2305E+02 pushed into column 73", Kind::kReaction, reaction({{47, kA}, {57, kB}, {64, "1.2305E+02"}}),
       {}, "INTO COLUMN 73",
       "WRITTEN: \"1.2305E+02\" IN COLUMNS 64-73; READ: E = 1.230E+00 FROM COLUMNS 63-72, COLUMN 73 NOT READ"},
      {"E cut after its point at column 72", Kind::kReaction, reaction({{47, kA}, {57, kB}, {70, kE}}), {},
       "INTO COLUMN 73",
       "WRITTEN: \"26.1918\" IN COLUMNS 70-76; READ: E = 2.600E+01 FROM COLUMNS 63-72, COLUMNS 73-76 NOT READ"},
      {"numbers one column right", Kind::kReaction, reaction({{48, kA}, {58, kB}, {67, kE}}), {},
       "INTO COLUMN 56",
       "WRITTEN: \"3.870E+04\" IN COLUMNS 48-56; READ: A = 3.870E+00 FROM COLUMNS 46-55, B = 4.270E+01 FROM COLUMNS "
       "56-62"},
      {"b begun one column left of its field", Kind::kReaction, reaction({{47, "3.87E+04"}, {55, kB}, {66, kE}}), {},
       "INTO COLUMN 56",
       "WRITTEN: \"3.87E+042.7000\" IN COLUMNS 47-60; READ: A = 3.870E+42 FROM COLUMNS 46-55, B = 7.000E-01 FROM "
       "COLUMNS 56-62"},
      {"exponent of A cut at column 55, b blank", Kind::kReaction, reaction({{48, "2.000E+13"}, {66, kE}}), {},
       "INTO COLUMN 56",
       "WRITTEN: \"2.000E+13\" IN COLUMNS 48-56; READ: A = 2.000E+01 FROM COLUMNS 46-55, B = 3.000E-01 FROM COLUMNS "
       "56-62"},
      {"A begun in column 45", Kind::kReaction, reaction({{45, kA}, {57, kB}, {66, kE}}), {}, "INTO COLUMN 46",
       "WRITTEN: \"3.870E+04\" IN COLUMNS 45-53; READ: COLUMN 45 NOT READ, A = 8.700E+03 FROM COLUMNS 46-55"},
      {"minus sign of A in column 45", Kind::kReaction, reaction({{45, "-" + kA}, {57, kB}, {66, kE}}), {},
       "INTO COLUMN 46",
       "WRITTEN: \"-3.870E+04\" IN COLUMNS 45-54; READ: COLUMN 45 NOT READ, A = 3.870E+04 FROM COLUMNS 46-55"},

      // ---- second line of the two-line form
      {"two-line form: numbers in their fields", Kind::kSecondOfTwo, cols({{47, kA}, {57, kB}, {66, kE}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"two-line form: b -0.86 two columns right", Kind::kSecondOfTwo, cols({{47, kA}, {60, "-0.86"}}), {},
       "INTO COLUMN 63",
       "WRITTEN: \"-0.86\" IN COLUMNS 60-64; READ: B = -0.000E+00 FROM COLUMNS 56-62, E = 8.600E+00 FROM COLUMNS "
       "63-72"},

      // ---- "$" line
      {"$ line: numbers in their fields", Kind::kVt, cols({{1, "$N2"}, {47, kA}, {57, kB}, {66, kE}}),
       {{Value::kExt1, 3.87e4}, {Value::kExt2, 2.7}, {Value::kExt3, 26.1918e3}}},
      {"$ line: card number after E", Kind::kVt, cols({{1, "$N2"}, {47, kA}, {57, kB}, {66, kE}, {73, "00000020"}}),
       {{Value::kExt3, 26.1918e3}}},
      {"$ line: numbers one column right", Kind::kVt, cols({{1, "$N2"}, {48, kA}, {58, kB}, {67, kE}}), {},
       "INTO COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)",
       "WRITTEN: \"3.870E+04\" IN COLUMNS 48-56; READ: A = 3.870E+00 FROM COLUMNS 46-55, B = 4.270E+01 FROM COLUMNS "
       "56-62"},

      // ---- first "#" line: A 7-16, b 19-24, E 27-36
      {"# line: numbers in their fields", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, {19, "-0.370"}, {31, "0.0000"}}),
       {{Value::kFall1, 7.4e13}, {Value::kFall2, -0.37}, {Value::kFall3, 0.0}}},
      {"# line: A filling its field", Kind::kFallOff1,
       cols({{1, "#"}, {7, "7.4000E+13"}, {19, "-0.370"}, {31, "0.0000"}}), {{Value::kFall1, 7.4e13}}},
      {"# line: E filling its field, card number", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, {19, "-0.370"}, {27, "12.5000000"}, {73, "00000030"}}),
       {{Value::kFall3, 12.5e3}}},
      {"# line: A one column right", Kind::kFallOff1,
       cols({{1, "#"}, {9, "7.400E+13"}, {19, "-0.370"}, {31, "0.0000"}}), {},
       "INTO COLUMN 17 (A IN COLUMNS 7-16, B IN 19-24, E IN 27-36)",
       "WRITTEN: \"7.400E+13\" IN COLUMNS 9-17; READ: A = 7.400E+01 FROM COLUMNS 7-16, COLUMN 17 NOT READ"},
      {"# line: b one column left", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, {18, "-0.370"}, {31, "0.0000"}}), {}, "INTO COLUMN 19",
       "WRITTEN: \"-0.370\" IN COLUMNS 18-23; READ: COLUMN 18 NOT READ, B = 3.700E-01 FROM COLUMNS 19-24"},
      {"# line: E past column 36", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, {19, "-0.370"}, {34, "12.5"}}), {}, "INTO COLUMN 37",
       "WRITTEN: \"12.5\" IN COLUMNS 34-37; READ: E = 1.200E+01 FROM COLUMNS 27-36, COLUMN 37 NOT READ"},

      // ---- second "#" line: T*** 7-16, T* 19-28, T** 31-40, alpha 43-52, fixed factor 55-60
      {"second # line: numbers in their fields", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {20, "1.756E+03"}, {32, "5.182E+03"}, {44, "7.346E-01"}, {57, "0.00"}}),
       {{Value::kFall7, 0.7346}}},
      {"second # line: alpha one column right", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {20, "1.756E+03"}, {32, "5.182E+03"}, {45, "7.346E-01"}, {57, "0.00"}}),
       {},
       "INTO COLUMN 53 (T*** IN COLUMNS 7-16, T* IN 19-28, T** IN 31-40, ALPHA IN 43-52, FIXED FACTOR IN 55-60)",
       "WRITTEN: \"7.346E-01\" IN COLUMNS 45-53; READ: ALPHA = 7.346E+00 FROM COLUMNS 43-52, COLUMN 53 NOT READ"},
      {"second # line: T* begun one column left", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {18, "1.756E+03"}, {32, "5.182E+03"}, {44, "7.346E-01"}, {57, "0.00"}}),
       {}, "INTO COLUMN 19",
       "WRITTEN: \"1.756E+03\" IN COLUMNS 18-26; READ: COLUMN 18 NOT READ, T* = 7.560E+02 FROM COLUMNS 19-28"},

      // ---- "@" line: values in 7-16, 19-24, 27-36
      {"@ line: values in their fields", Kind::kSpecial,
       cols({{1, "@"}, {9, "1.000E16"}, {20, "-0.50"}, {32, "12.50"}}),
       {{Value::kExt1, 1e16}, {Value::kExt2, -0.5}, {Value::kExt3, 12.5}}},
      {"@ line: value 2 one column left", Kind::kSpecial,
       cols({{1, "@"}, {9, "1.000E16"}, {18, "-0.50"}, {32, "12.50"}}), {},
       "INTO COLUMN 19 (VALUES IN COLUMNS 7-16, 19-24, 27-36)",
       "WRITTEN: \"-0.50\" IN COLUMNS 18-22; READ: COLUMN 18 NOT READ, VALUE 2 = 5.000E-01 FROM COLUMNS 19-24"},

      // ---- efficiency lines: F8.3 in 10-17, 19-26, 28-35, ...
      {"efficiencies in their fields", Kind::kEfficiency, cols({{13, "0.830"}, {22, "2.400"}, {31, "15.45"}}),
       {{Value::kEffAr, 0.83}, {Value::kEffH2O, 15.45}}},
      {"efficiencies filling their fields", Kind::kEfficiency,
       cols({{10, "0.830000"}, {19, "2.400000"}, {28, "15.45000"}}), {{Value::kEffAr, 0.83}, {Value::kEffH2O, 15.45}}},
      {"efficiency one column right", Kind::kEfficiency, cols({{13, "0.830"}, {22, "2.400"}, {32, "15.45"}}), {},
       "INTO COLUMN 36 (EFFICIENCIES IN COLUMNS 10-17, 19-26, 28-35, 37-44, 46-53, 55-62, 64-71, 73-80)",
       "WRITTEN: \"15.45\" IN COLUMNS 32-36; READ: EFFICIENCY 3 = 1.540E+01 FROM COLUMNS 28-35, COLUMN 36 NOT READ"},
      {"efficiency begun in column 9", Kind::kEfficiency, cols({{9, "12.50"}, {22, "2.400"}, {31, "15.45"}}), {},
       "INTO COLUMN 10",
       "WRITTEN: \"12.50\" IN COLUMNS 9-13; READ: COLUMN 9 NOT READ, EFFICIENCY 1 = 2.500E+00 FROM COLUMNS 10-17"},
  };
  return c;
}

class MechanismColumns : public qelkin::testing::InWorkDir {};

TEST_F(MechanismColumns, EveryNumberIsReadAsWrittenOrRefusedWithItsColumns) {
  for (const ColumnCase& c : cases()) {
    SCOPED_TRACE(std::string(c.what) + "\n" + c.line);
    ASSERT_LE(c.line.size(), 80u);
    const Read r = read_line(c.kind, c.line);
    if (c.into == nullptr) {
      ASSERT_TRUE(r.goon) << r.listing;
      for (const auto& [value, written] : c.accepted) {
        EXPECT_NEAR(r.values[static_cast<std::size_t>(value)], written, 1e-12 * std::fabs(written))
            << "value " << static_cast<int>(value);
      }
      continue;
    }
    EXPECT_FALSE(r.goon);
    EXPECT_TRUE(contains(r.listing, std::string("ERROR - A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD ") + c.into))
        << r.listing;
    EXPECT_TRUE(contains(r.listing, "\n      LINE: " + rtrim(c.line) + "\n")) << r.listing;
    EXPECT_TRUE(contains(r.listing, std::string("\n      ") + c.written + "\n")) << r.listing;
  }
}

// The two-line form of a gas-phase reaction has its species in fields 1-5
// (the first line); a species in fields 6-10 (the second line) would be
// dropped from the reaction.
TEST_F(MechanismColumns, SpeciesInTheSecondLineOfAGasPhaseTwoLineReactionIsRefused) {
  struct Case {
    const char* what;
    std::string second;
    const char* message;
  };
  const std::string numbers = cols({{47, kA}, {57, kB}, {66, kE}});
  auto with = [&](int col, const char* name) {
    std::string l = numbers;
    l.replace(static_cast<std::size_t>(col - 1), std::string(name).size(), name);
    return l;
  };
  const Case cases[] = {
      {"field 6", with(1, "O"),
       "0     ERROR - SPECIES FIELD  6 OF A TWO-LINE REACTION (COLUMNS  1- 8 OF ITS SECOND LINE) HOLDS O: A GAS-PHASE "
       "REACTION HAS ITS SPECIES IN FIELDS 1-5 (THE FIRST LINE), FIELDS 6-10 ARE NOT READ\n"},
      {"field 8", with(19, "H2O"),
       "0     ERROR - SPECIES FIELD  8 OF A TWO-LINE REACTION (COLUMNS 19-26 OF ITS SECOND LINE) HOLDS H2O: A "
       "GAS-PHASE REACTION HAS ITS SPECIES IN FIELDS 1-5 (THE FIRST LINE), FIELDS 6-10 ARE NOT READ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // H + O2 = OH on the first line; the O of the products on the second.
    const Read r = read_through_parser({"MAXI", rline({"H", "O2", "OH", "", ""}, "+=", "", "", ""), c.second, "END"});
    EXPECT_FALSE(r.goon);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    EXPECT_TRUE(contains(r.listing, std::string(79, '='))) << r.listing;
  }
}

}  // namespace
