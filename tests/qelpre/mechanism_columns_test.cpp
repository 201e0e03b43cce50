// Numbers of the mechanism text in their fixed columns: every line kind
// (reaction line, second line of the two-line form, "$", both "#", "@" and
// efficiency lines) reads a number as written or refuses the line with the
// columns, what was written and how the fields would have read it.  A
// non-zero number without a decimal point is refused in every field with
// implied decimals, there, in the COMP block and in the coefficients of the
// thermodynamic data.  Fields 6-10 of the two-line form of a gas-phase
// reaction must be blank.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "mechanism_support.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace {

using namespace mechtest;

// The order is part of the tests: read_efficiencies picks AR, H2 and H2O by their places 9, 1 and
// 6 in this list. A species put in front of one of them shifts these places, and the efficiency of
// another species would be compared.
const std::vector<std::string> kSpecies = {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "N2", "AR"};
// Counted from 1, as eff_of in read_efficiencies expects, which takes 1 off again.
constexpr int kH2O = 6;  // index of H2O in kSpecies

// A line of texts placed at their first columns (1-based), blanks between.
std::string cols(std::initializer_list<std::pair<int, std::string>> parts) {
  // Parts are laid down in the order given, and a later part overwrites an earlier one where they
  // overlap. The line ends with its last text and gets no trailing blanks, so a case can also test
  // a line that stops short of column 80.
  std::string l;
  for (const auto& [col, t] : parts) {
    // std::string::replace throws when its start lies beyond the end of the string, so the gap is
    // filled with blanks first. For cols({{1, "#"}, {8, "7.400E+13"}}) the line is "#", grows to
    // seven characters and then takes the number from column 8. Columns below 1 are not allowed:
    // col - 1 would wrap around to a huge size.
    if (l.size() < static_cast<std::size_t>(col - 1)) l.resize(static_cast<std::size_t>(col - 1), ' ');
    // The count is cut off at the end of the string, so the same call overwrites columns that
    // exist and appends the rest.
    l.replace(static_cast<std::size_t>(col - 1), t.size(), t);
  }
  return l;
}

// O + H2 = H + OH in columns 1-35, numbers placed by column.
std::string reaction(std::initializer_list<std::pair<int, std::string>> numbers) {
  // The numbers go down first and the names are laid over them. The cases place numbers from
  // column 45 on, ten columns past the last name field, so the two do not meet.
  std::string l = cols(numbers);
  const std::string names = "O       +H2      =H       +OH      ";
  // With no numbers at all the line is just its 35 columns of names; read_line uses reaction({})
  // in this way as the first line of the two-line form.
  if (l.size() < names.size()) l.resize(names.size(), ' ');
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Blanks of the name pattern are skipped so that they do not wipe out a text already placed in
    // those columns.
    if (names[i] != ' ') l[i] = names[i];
  }
  return l;
}

std::string rtrim(std::string s) {
  // For a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
  // is erased and an empty string results. The listing echoes a line without its trailing blanks,
  // which is why the expected echo passes through here.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The line kinds and the lines around the line under test.
// The lines of a reaction of the COMP block (kComplex1, kComplex2) and the
// three coefficient lines of a record of the thermodynamic data (kThermo2-4).
enum class Kind {
  // The kind selects in read_line which text surrounds the line under test and which step reads
  // it, and in opening() at which line of that text the message must point. A new kind needs an
  // entry in both, unless its messages do not begin with file and line, as those of the
  // thermodynamic records.
  kReaction,
  kSecondOfTwo,
  kVt,
  kFallOff1,
  kFallOff2,
  kSpecial,
  kEfficiency,
  kComplex1,
  kComplex2,
  kThermo2,
  kThermo3,
  kThermo4,
};

// The values a line gives as the reader stores them: E, the third value of
// the "$" line and the third fall-off value in J/mol (written in kJ/mol),
// the "@" values as written; the rate of a complex reaction whose orders
// add up to 1 (A as written, E in J/mol); the coefficients of a
// thermodynamic record as written (without the gas constant).
enum class Value {
  // Most of these may stand in any order, because the readers name them one by one. kHigh1 to
  // kHigh7 and kLow1 to kLow7 must stay consecutive, since read_thermo_record reaches them by
  // adding 0 to 6 to the first, and kCount must stay last, since it is the length of Read::values.
  kA, kB, kE, kExt1, kExt2, kExt3, kFall1, kFall2, kFall3, kFall7, kEffAr, kEffH2O,
  kFall4, kFall5, kFall6, kFall8, kEffH2,
  kSto1, kSto2, kSto3, kSto4, kSto5, kSto6, kOrd1, kOrd2, kOrd3, kOrd4, kAbr, kTbr, kEbr,
  kHigh1, kHigh2, kHigh3, kHigh4, kHigh5, kHigh6, kHigh7, kLow1, kLow2, kLow3, kLow4, kLow5, kLow6, kLow7,
  kCount
};
constexpr std::size_t kValues = static_cast<std::size_t>(Value::kCount);

// What a reader gives back, the same for every line kind, so that the tests need not know which
// step of the program read the line.
struct Read {
  // The step under test receives this flag by reference: true means that the lines were accepted,
  // false that they were refused. It starts false, so a step that did not set it counts as a
  // refusal.
  bool goon = false;
  std::string listing;
  // Holds kValues numbers after any of the readers. Entries the reader does not fill are 0, so a
  // case should name only values that its own line kind delivers. It is empty only in the default
  // Read at the end of read_line.
  std::vector<double> values;  // indexed by Value
};

// Returns a reference, so the readers store through it and the tests read through it. The index is
// not checked: the vector must already have been sized to kValues.
double& at(std::vector<double>& v, Value k) { return v[static_cast<std::size_t>(k)]; }

// Runs inimin on a mechanism text that begins at its first line, and collects the flag, the
// listing and the numbers of the one reaction it filled in. It serves reaction lines and the "$",
// "#" and "@" lines that follow them. The lines must include the closing END.
Read read_through_parser(const std::vector<std::string>& lines) {
  // The parser finds third bodies by name as well, so their symbols are put behind the species:
  // with the nine species here, symbol 1 goes to index 9, the tenth place. inimin is told the two
  // lengths separately, as sp.ns and kThirdBodySymbols.
  Species sp(kSpecies);
  for (int s = 1; s <= qelpre::kThirdBodySymbols; ++s)
    sp.names[static_cast<std::size_t>(sp.ns + s - 1)] = qelpre::third_body_symbol(s);
  // Has to come before the walk below is declared: from there on the name `text` means that walk
  // and no longer the function that joins lines.
  write_file("fort.11", text(lines));
  // All the cases of a test run in one directory. A listing left by the case before could hold the
  // very message the next case looks for, and the check would pass on old output.
  std::remove("fort.16");
  qelpre::Reaction r;
  Read out;
  bool iend = false;
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::inimin(sp.ns, sp.ns, qelpre::kThirdBodySymbols, sp.names.data(), text, kList, r, out.goon, 0, 0, iend, 0);
  // Both units are closed before the listing is read back, so that what was written to it is in
  // the file, and before the next case writes its own fort.11.
  fortio::close(kMech);
  fortio::close(kList);
  out.listing = read_file("fort.16");
  out.values.assign(kValues, 0.0);
  at(out.values, Value::kA) = r.rate.a;
  at(out.values, Value::kB) = r.rate.b;
  at(out.values, Value::kE) = r.rate.e;
  // The three ext values have two sources. After a "$" line they are its A, b and E, with E turned
  // from kJ/mol into J/mol: 26.1918 is stored as 26191.8. After an "@" line they are its three
  // values unchanged: 12.50 stays 12.5.
  at(out.values, Value::kExt1) = r.rate.ext[0];
  at(out.values, Value::kExt2) = r.rate.ext[1];
  at(out.values, Value::kExt3) = r.rate.ext[2];
  // fall[0] to fall[2] come from the first "#" line (A, b and E, with E in J/mol), fall[3] to
  // fall[7] from the second one: T***, T*, T**, alpha and the fixed factor. Alpha is therefore
  // fall[6], or kFall7, as the enumerators count from 1.
  at(out.values, Value::kFall1) = r.fall[0];
  at(out.values, Value::kFall2) = r.fall[1];
  at(out.values, Value::kFall3) = r.fall[2];
  at(out.values, Value::kFall7) = r.fall[6];
  at(out.values, Value::kFall4) = r.fall[3];
  at(out.values, Value::kFall5) = r.fall[4];
  at(out.values, Value::kFall6) = r.fall[5];
  at(out.values, Value::kFall8) = r.fall[7];
  return out;
}

// The mechanism step and the third-body step on a mechanism whose block
// gives M' the efficiencies of `values` for AR, H2 and H2O.
Read read_efficiencies(const std::string& values, const std::string& names = "M'       AR       H2       H2O") {
  Species sp(kSpecies);
  MechRun m = run_genmec(sp, {"MECH", rline({"H", "O2", "M'", "HO2", "M'"}, "++>+", "1.0", "0.0", "0.0"), "END",
                              "COLL", names, values, "END"});
  // The mechanism part must be accepted. Otherwise a refusal seen later could come from the
  // reaction and not from the lines under test.
  EXPECT_TRUE(m.goon) << m.listing;
  // The third-body step also takes a walk through the configuration; an empty file gives it
  // nothing to find there.
  write_file("fort.10", "");
  Read out;
  // One number for each pair of third-body symbol and species. The start value -1 shows up in the
  // comparisons if the step leaves a requested entry alone, which a 0 would not do where 0 is the
  // expected efficiency.
  std::vector<double> eff(static_cast<std::size_t>(qelpre::kThirdBodySymbols * sp.ns), -1.0);
  // Opened as an existing file and at its end, so the output of gencef goes behind the records
  // already in fort.3 and does not replace them.
  fortio::open(kProb, "fort.3", fortio::OpenStatus::old, fortio::Position::append);
  // The third-body step lists on unit 17, apart from the listing of the mechanism step, so
  // Read::listing holds the messages of gencef and none of run_genmec.
  std::remove("fort.17");
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::ConfigWalk conf = qelpre::ConfigWalk::of_file(kConf);
  qelpre::gencef(m.mech, sp.ns, m.names.data(), text, conf, 17, kProb, eff.data(), out.goon, 0, 0);
  // All four units are closed before fort.17 is read and before the next case writes files of the
  // same names.
  for (int u : {kProb, kMech, kConf, 17}) fortio::close(u);
  out.listing = read_file("fort.17");
  out.values.assign(kValues, 0.0);
  // Slot 2 (M') of species k.
  auto eff_of = [&](int k) { return eff[static_cast<std::size_t>(1 + qelpre::kThirdBodySymbols * (k - 1))]; };
  // The symbol runs fastest in eff: for species k the entries of all the symbols stand together,
  // and M' is the second of them. H2O with k = 6 is thus at 1 + 5 * kThirdBodySymbols, and H2 with
  // k = 1 at index 1.
  at(out.values, Value::kEffAr) = eff_of(9);
  at(out.values, Value::kEffH2O) = eff_of(kH2O);
  at(out.values, Value::kEffH2) = eff_of(1);
  return out;
}

// The complex-reaction step on a COMP block of one reaction.
Read read_complex(const std::string& first, const std::string& second) {
  Species sp(kSpecies);
  write_file("fort.11", text({"MECH", "END", "COMP", "  1", first, second}));
  std::remove("fort.16");
  // Removed together with the listing, so that neither file carries anything over from the case
  // before.
  std::remove("fort.3");
  // Room for 20 reactions, though one is read. The same 20 is the distance between two slots of a
  // reaction in stobr and ord, and slot() below has to change with it: coefficient 4 of reaction 1
  // is at 20 * 3 = 60.
  qelpre::ComplexReactions cre(20);
  Read out;
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::gencre(sp.ns, 3, sp.names.data(), text, kList, kProb, 0, cre, out.goon);
  for (int u : {kProb, kMech, kList}) fortio::close(u);
  out.listing = read_file("fort.16");
  out.values.assign(kValues, 0.0);
  // Slot k of reaction 1: STOBR(1, k), ORD(1, k).
  auto slot = [&](const std::vector<double>& v, int k) { return v[static_cast<std::size_t>(20 * (k - 1))]; };
  // Slots 1-3 are the groups of the first line and slots 4-6 those of the second. In kCre1 and
  // kCre2 that makes H2 slot 1 with coefficient 2, O2 slot 2 with 1, and H2O slot 4 with 2.
  const Value sto[6] = {Value::kSto1, Value::kSto2, Value::kSto3, Value::kSto4, Value::kSto5, Value::kSto6};
  for (int k = 1; k <= 6; ++k) at(out.values, sto[k - 1]) = slot(cre.stobr, k);
  // Orders are taken from the first four slots, the ones that cases compare.
  const Value ord[4] = {Value::kOrd1, Value::kOrd2, Value::kOrd3, Value::kOrd4};
  for (int k = 1; k <= 4; ++k) at(out.values, ord[k - 1]) = slot(cre.ord, k);
  // The rate comes back as three numbers: A, the temperature exponent TC and E. E is written in
  // kJ/mol and stored in J/mol, so 125.5 gives 125500.
  at(out.values, Value::kAbr) = cre.abr[0];
  at(out.values, Value::kTbr) = cre.tbr[0];
  at(out.values, Value::kEbr) = cre.ebr[0];
  return out;
}

// The thermodynamic step on one record of species N2.
Read read_thermo_record(const std::vector<std::string>& record) {
  // The record is the whole file, so line k of the record is also line k of fort.12, and the
  // messages can be compared with their line number.
  write_file("fort.12", text(record));
  std::remove("fort.16");
  const std::string names[1] = {"N2      "};
  // Passed as 0 for the one species. All the arrays here have room for exactly this species: seven
  // coefficients for each temperature range and four element entries.
  int ncheck[1] = {0};
  double hcpl[7] = {}, hcph[7] = {}, hinf[3] = {};
  std::string sele[4];
  int nele[4] = {};
  Read out;
  qelpre::genthe(1, 12, kList, names, 0, ncheck, hcpl, hcph, hinf, sele, nele, out.goon);
  for (int u : {12, kList}) fortio::close(u);
  out.listing = read_file("fort.16");
  out.values.assign(kValues, 0.0);
  for (int k = 0; k < 7; ++k) {
    out.values[static_cast<std::size_t>(Value::kHigh1) + static_cast<std::size_t>(k)] = hcph[k] / qelpre::RGAS;
    out.values[static_cast<std::size_t>(Value::kLow1) + static_cast<std::size_t>(k)] = hcpl[k] / qelpre::RGAS;
  }
  return out;
}

// GRI-Mech 3.0's record of N2 in the columns of the data file.
const std::vector<std::string> kN2Record = {
    "N2      GRI-Mech 3.0    N   2                    300.000  5000.000 1000.00",
    " 0.02926640E+02 0.14879768E-02-0.05684760E-05 0.10097038E-09-0.06753351E-13",
    "-0.09227977E+04 0.05980528E+02 0.03298677E+02 0.14082404E-02-0.03963222E-04",
    " 0.05641515E-07-0.02444854E-10-0.10208999E+04 0.03950372E+02",
};

// The lines of a complex reaction 2 H2 + O2 -> 2 H2O with the orders 1 and
// 0 and the rate 1.5E13 T**0.5 exp(-125.5 kJ/mol / RT).
const std::string kCre1 = cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "0."}}, "  1.500E13");
// The last argument fills columns 58-67. " 0.5 125.5" therefore puts 0.5 in the TC field 58-62,
// with a blank in column 62, and 125.5 in the E field 63-67. Without that blank the two numbers
// would touch.
const std::string kCre2 = cline({{" ", "2.0", "H2O", "0."}}, " 0.5 125.5");

// The line under test in its place.
Read read_line(Kind kind, const std::string& line) {
  // Puts the line into the smallest text in which its kind can occur, and lets the matching reader
  // run. The lines around it are good ones, so a refusal can be put down to the line under test.
  // This reaction with M carries the two "#" lines; each of the two kinds tests one of them and
  // takes the other from kFall1 or kFall2.
  const std::string falloff = rline({"H", "O2", "M", "HO2", "M"}, "++=+", "4.5E13", "0.0", "0.0");
  switch (kind) {
    case Kind::kReaction:
      return read_through_parser({line, "END"});
    case Kind::kSecondOfTwo:
      // MAXI stands in front of a reaction written on two lines. The first of them holds names and
      // no numbers, so the numbers that come back can only be those of `line`, the third line of
      // the text.
      return read_through_parser({"MAXI", reaction({}), line, "END"});
    case Kind::kVt:
      // The reaction has a rate of its own (1.0E10, 0.5, 10.0). The numbers of the "$" line go to
      // the ext values and leave a, b and e of the reaction alone, so cases of this kind compare
      // kExt1 to kExt3.
      return read_through_parser({rline({"O2", "N2", "O2", "N2", ""}, "+=+", "1.0E10", "0.5", "10.0"), line, "END"});
    case Kind::kFallOff1:
      return read_through_parser({falloff, line, kFall2, "END"});
    case Kind::kFallOff2:
      return read_through_parser({falloff, kFall1, line, "END"});
    case Kind::kSpecial:
      return read_through_parser({rline({"H", "O2", "HO2", "", ""}, "+>", "4.5E13", "0.0", "0.0"), line, "END"});
    case Kind::kEfficiency:
      return read_efficiencies(line);
    case Kind::kComplex1:
      // The partner line is the good one of the pair; both are needed, as a complex reaction takes
      // two lines.
      return read_complex(line, kCre2);
    case Kind::kComplex2:
      return read_complex(kCre1, line);
    case Kind::kThermo2:
    case Kind::kThermo3:
    case Kind::kThermo4: {
      // A copy, so that kN2Record stays whole for the next case.
      std::vector<std::string> record = kN2Record;
      record[static_cast<std::size_t>(kind == Kind::kThermo2 ? 1 : kind == Kind::kThermo3 ? 2 : 3)] = line;
      return read_thermo_record(record);
    }
  }
  // Not reached for any enumerator. It returns goon = false and an empty value vector.
  return {};
}

// "ERROR - fort.11, line n: ": the opening of a message on the line of
// `kind` that read_line checks (the line of the text it writes).
std::string opening(Kind kind) {
  int n = 1;
  switch (kind) {
    case Kind::kReaction: n = 1; break;
    case Kind::kSecondOfTwo: n = 3; break;
    case Kind::kVt:
    case Kind::kFallOff1:
    case Kind::kSpecial: n = 2; break;
    case Kind::kFallOff2: n = 3; break;
    case Kind::kEfficiency: n = 6; break;
    case Kind::kComplex1: n = 5; break;
    case Kind::kComplex2: n = 6; break;
    // The messages on thermodynamic records name species and file in their own way, so the test
    // builds their opening itself.
    default: return "ERROR - ";
  }
  return "ERROR - fort.11, line " + std::to_string(n) + ": ";
}

// One line and its expected outcome. `into` decides between the two: when it is null the line must
// be accepted and `accepted` lists what to compare, otherwise the line must be refused and
// `written` must be set as well, because it is put into a string without a check.
struct ColumnCase {
  // Shown with the line itself when a check fails, which tells the cases of the one test apart.
  const char* what;
  Kind kind;
  std::string line;
  // Need not name every number of the line: a case lists those that its placing of the numbers
  // could disturb.
  std::vector<std::pair<Value, double>> accepted;  // the values as written (empty: refused)
  // Compared as the beginning of the rest of the message line, so it may stop after the column
  // number or go on to the list of fields. One case for each kind of line usually carries the full
  // list.
  const char* into = nullptr;                      // refused: the first message line from "INTO COLUMN"
                                                   // (touching numbers: from "COLUMN")
  const char* written = nullptr;                   // refused: what was written and how it is read
  // Selects the other heading and asks for the additional advice to leave a blank column. The
  // numbers may have been read as meant here; what counts is that the line allows a second
  // reading.
  bool touch = false;                              // refused as two numbers that touch
};

// The lengths are 9, 6 and 7 characters, so from columns 47, 57 and 66 they end in 55, 62 and 72,
// the last columns of the fields of A, b and E. Starting one of them a column further right is
// enough to push its last digit over the edge.
const std::string kA = "3.870E+04";  // A, b, E of the hydrogen-air example's O + H2 = H + OH
const std::string kB = "2.7000";
const std::string kE = "26.1918";

// Built on the first call and kept for the rest of the run. For every line kind the table has
// numbers that fit, also with full fields, next to the same numbers moved by a column or two. In a
// message, READ gives what the fields would have delivered, so those figures follow from the edit
// of each field.
const std::vector<ColumnCase>& cases() {
  // Two readings traced. "-0.86" in columns 60-64 leaves "-0." in b's field, and E's field starts
  // with "86", which one implied decimal makes 8.6. With all numbers one column right, A's field
  // ends in "E+0" and gives 3.870, while the cut digit 4 opens b's field as "4 2.700"; the blank
  // inside counts for nothing, so b is 42.7. Both look like plausible rates, which is why the
  // edges are checked and not the values.
  static const std::vector<ColumnCase> c = {
      // ---- reaction lines: read as written
      {"numbers in their fields", Kind::kReaction, reaction({{47, kA}, {57, kB}, {66, kE}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"E filling its field after b that leaves column 62 blank", Kind::kReaction,
       reaction({{47, kA}, {57, "2.700"}, {63, "26.1918000"}}), {{Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"b with its sign from the first column of its field after A", Kind::kReaction,
       reaction({{47, kA}, {56, "+2.700"}, {66, kE}}), {{Value::kA, 3.87e4}, {Value::kB, 2.7}}},
      {"E from the first column of its field", Kind::kReaction, reaction({{46, kA}, {56, kB}, {63, kE}}),
       {{Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"card number after E ending in column 72", Kind::kReaction,
       reaction({{47, kA}, {57, kB}, {66, kE}, {73, "00000012"}}), {{Value::kE, 26.1918e3}}},
      {"every field full, with a card number (b and E begin with their signs)", Kind::kReaction,
       reaction({{46, "3.8700E+04"}, {56, "+2.7E+0"}, {63, "+26.191800"}, {73, "12345678"}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"every field full, b and E begin with their signs", Kind::kReaction,
       reaction({{46, "3.8700E+04"}, {56, "+2.7000"}, {63, "-26.191800"}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, -26.1918e3}}},
      {"b begins with its sign after A's exponent (the numbers of GRI-Mech line 188)", Kind::kReaction,
       reaction({{47, "1.880E+38"}, {56, "-6.3600"}, {66, "21.0874"}}),
       {{Value::kA, 1.88e38}, {Value::kB, -6.36}, {Value::kE, 21.0874e3}}},
      {"b ending in a point, E from column 64", Kind::kReaction, reaction({{47, kA}, {61, "2."}, {64, kE}}),
       {{Value::kB, 2.0}, {Value::kE, 26.1918e3}}},
      {"sensitivity mark in column 45 next to A", Kind::kReaction,
       reaction({{45, "*" + kA}, {57, kB}, {66, kE}}), {{Value::kA, 3.87e4}}},
      {"A with two exponent digits up to column 54, b from the first column of its field", Kind::kReaction,
       reaction({{46, kA}, {56, kB}, {66, kE}}), {{Value::kA, 3.87e4}, {Value::kB, 2.7}}},
      {"A with one exponent digit, b from the second column of its field", Kind::kReaction,
       reaction({{48, "3.87E+4"}, {57, kB}, {66, kE}}), {{Value::kA, 3.87e4}, {Value::kB, 2.7}}},
      {"b ending in a point, blanks, E from the first column of its field", Kind::kReaction,
       reaction({{46, kA}, {56, "2."}, {63, kE}}), {{Value::kB, 2.0}, {Value::kE, 26.1918e3}}},
      {"card number after a blank column 72", Kind::kReaction,
       reaction({{47, kA}, {57, kB}, {65, kE}, {73, "00000012"}}), {{Value::kE, 26.1918e3}}},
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
      {"E one column right, its last digit in column 73", Kind::kReaction,
       reaction({{47, kA}, {57, kB}, {67, kE}}), {}, "INTO COLUMN 73",
       "WRITTEN: \"26.1918\" IN COLUMNS 67-73; READ: E = 2.619E+01 FROM COLUMNS 63-72, COLUMN 73 NOT READ"},
      {"E two columns right, two digits in columns 73-74", Kind::kReaction,
       reaction({{47, kA}, {57, kB}, {68, kE}}), {}, "INTO COLUMN 73",
       "WRITTEN: \"26.1918\" IN COLUMNS 68-74; READ: E = 2.619E+01 FROM COLUMNS 63-72, COLUMNS 73-74 NOT READ"},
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
      {"A cut after its exponent letter", Kind::kReaction, reaction({{51, "3.87E"}, {56, "4"}, {66, kE}}), {},
       "INTO COLUMN 56",
       "WRITTEN: \"3.87E4\" IN COLUMNS 51-56; READ: A = UNREADABLE FROM COLUMNS 46-55, B = 4.000E-01 FROM COLUMNS "
       "56-62"},
      {"A cut after the first digit of its exponent, b's field begun with the second (GRI-Mech's CH2(S)+AR)",
       Kind::kReaction, reaction({{47, "9.000E+1"}, {56, "2"}, {58, "0.0000"}, {67, "2.5104"}}), {},
       "INTO COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)",
       "WRITTEN: \"9.000E+1 2\" IN COLUMNS 47-56; READ: A = 9.000E+01 FROM COLUMNS 46-55, B = 2.000E+01 FROM "
       "COLUMNS 56-62"},
      {"A cut after the first digit of its exponent, the second before b", Kind::kReaction,
       reaction({{47, "3.870E+0"}, {56, "42.7000"}, {66, kE}}), {}, "INTO COLUMN 56",
       "WRITTEN: \"3.870E+0 42.7000\" IN COLUMNS 47-62; READ: A = 3.870E+00 FROM COLUMNS 46-55, B = 4.270E+01 FROM "
       "COLUMNS 56-62"},
      {"A cut after the sign of its exponent, a blank before the digits", Kind::kReaction,
       reaction({{48, "3.870E+"}, {56, "04"}, {66, kE}}), {}, "INTO COLUMN 56",
       "WRITTEN: \"3.870E+ 04\" IN COLUMNS 48-57; READ: A = 3.870E+00 FROM COLUMNS 46-55, B = 4.000E-01 FROM "
       "COLUMNS 56-62"},
      {"the head of b moved onto A's exponent", Kind::kReaction, reaction({{46, "3.870E+042"}, {57, ".7000"}, {66, kE}}),
       {}, "INTO COLUMN 56",
       "WRITTEN: \"3.870E+042 .7000\" IN COLUMNS 46-61; READ: A = 3.870E+42 FROM COLUMNS 46-55, B = 7.000E-01 FROM "
       "COLUMNS 56-62"},
      {"the head of A moved into column 45, a blank in column 46", Kind::kReaction,
       reaction({{45, "3"}, {47, ".870E+04"}, {57, kB}, {66, kE}}), {}, "INTO COLUMN 46",
       "WRITTEN: \"3 .870E+04\" IN COLUMNS 45-54; READ: COLUMN 45 NOT READ, A = 8.700E+03 FROM COLUMNS 46-55"},
      {"the last digit of b in E's first column, E further right", Kind::kReaction,
       reaction({{47, "2.650E+16"}, {56, "-0.670"}, {63, "7"}, {66, "71.2995"}}), {}, "INTO COLUMN 63",
       "WRITTEN: \"-0.670 7\" IN COLUMNS 56-63; READ: B = -6.700E-01 FROM COLUMNS 56-62, E = 7.713E+02 FROM COLUMNS "
       "63-72"},
      {"the last digit of E in column 73, a blank in column 72", Kind::kReaction,
       reaction({{47, kA}, {57, kB}, {66, "-6.819"}, {73, "9"}}), {}, "INTO COLUMN 73",
       "WRITTEN: \"-6.819 9\" IN COLUMNS 66-73; READ: E = -6.819E+00 FROM COLUMNS 63-72, COLUMN 73 NOT READ"},
      {"A cut after the sign of its exponent", Kind::kReaction,
       reaction({{49, "3.870E+"}, {56, "04"}, {66, kE}}), {}, "INTO COLUMN 56",
       "WRITTEN: \"3.870E+04\" IN COLUMNS 49-57; READ: A = UNREADABLE FROM COLUMNS 46-55, B = 4.000E-01 FROM "
       "COLUMNS 56-62"},

      // ---- reaction lines: two numbers that touch, the boundary not marked by a sign
      {"b of GRI-Mech line 188 moved right onto E", Kind::kReaction,
       "CH2(S)  +H2O     +M*      =CH3OH   +M*        1.880E+38   -6.360021.0874", {},
       "COLUMN 63 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)",
       "WRITTEN: \"-6.360021.0874\" IN COLUMNS 59-72; READ: B = -6.300E+00 FROM COLUMNS 56-62, E = 6.002E+04 FROM "
       "COLUMNS 63-72",
       true},
      // A ends in an exponent of two digits: "3.870E+042.70000" is A =
      // 3.870E+04 and b = 2.7, or A = 3.870E+0 moved right and b = 42.7.
      {"b from the first column of its field after A", Kind::kReaction, reaction({{47, kA}, {56, kB}, {66, kE}}), {},
       "COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)", "WRITTEN: \"3.870E+042.7000\" IN COLUMNS 47-61; READ: A = 3.870E+04 FROM COLUMNS 46-55, B = 2.700E+00 FROM "
       "COLUMNS 56-62", true},
      {"every field full, b ending in its exponent right after A", Kind::kReaction,
       reaction({{46, "3.8700E+04"}, {56, "2.7E+00"}, {63, "+26.191800"}}), {},
       "COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)", "WRITTEN: \"3.8700E+042.7E+00\" IN COLUMNS 46-62; READ: A = 3.870E+04 FROM COLUMNS 46-55, B = 2.700E+00 FROM "
       "COLUMNS 56-62", true},
      // Zeros of b in the first columns of E: "2.70" and "00", or "2.7000".
      {"zeros of b in the first columns of a blank E", Kind::kReaction, reaction({{46, kA}, {59, "2.7000"}}), {},
       "COLUMN 63 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)", "WRITTEN: \"2.7000\" IN COLUMNS 59-64; READ: B = 2.700E+00 FROM COLUMNS 56-62, E = 0.000E+00 FROM COLUMNS "
       "63-72", true},
      {"b filling its field after A", Kind::kReaction, reaction({{47, kA}, {56, "2.70000"}, {66, kE}}), {},
       "COLUMN 56 (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)",
       "WRITTEN: \"3.870E+042.70000\" IN COLUMNS 47-62; READ: A = 3.870E+04 FROM COLUMNS 46-55, B = 2.700E+00 FROM "
       "COLUMNS 56-62",
       true},
      {"E filling its field after b", Kind::kReaction, reaction({{47, kA}, {57, kB}, {63, "26.1918000"}}), {},
       "COLUMN 63",
       "WRITTEN: \"2.700026.1918000\" IN COLUMNS 57-72; READ: B = 2.700E+00 FROM COLUMNS 56-62, E = 2.619E+01 FROM "
       "COLUMNS 63-72",
       true},
      {"b ending in a point, E from the first column of its field", Kind::kReaction,
       reaction({{47, kA}, {61, "2."}, {63, kE}}), {}, "COLUMN 63",
       "WRITTEN: \"2.26.1918\" IN COLUMNS 61-69; READ: B = 2.000E+00 FROM COLUMNS 56-62, E = 2.619E+01 FROM COLUMNS "
       "63-72",
       true},

      // ---- second line of the two-line form
      {"two-line form: numbers in their fields", Kind::kSecondOfTwo, cols({{47, kA}, {57, kB}, {66, kE}}),
       {{Value::kA, 3.87e4}, {Value::kB, 2.7}, {Value::kE, 26.1918e3}}},
      {"two-line form: b -0.86 two columns right", Kind::kSecondOfTwo, cols({{47, kA}, {60, "-0.86"}}), {},
       "INTO COLUMN 63",
       "WRITTEN: \"-0.86\" IN COLUMNS 60-64; READ: B = -0.000E+00 FROM COLUMNS 56-62, E = 8.600E+00 FROM COLUMNS "
       "63-72"},

      {"two-line form: the head of A in column 45, a blank in column 46", Kind::kSecondOfTwo,
       cols({{45, "3"}, {47, ".870E+04"}, {57, kB}, {66, kE}}), {}, "INTO COLUMN 46",
       "WRITTEN: \"3 .870E+04\" IN COLUMNS 45-54; READ: COLUMN 45 NOT READ, A = 8.700E+03 FROM COLUMNS 46-55"},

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
      {"# line: the minus sign of b in column 18, a blank in column 19", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, {18, "-"}, {20, "0.370"}, {31, "0.0000"}}), {}, "INTO COLUMN 19",
       "WRITTEN: \"- 0.370\" IN COLUMNS 18-24; READ: COLUMN 18 NOT READ, B = 3.700E-01 FROM COLUMNS 19-24"},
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

      {"@ line: value 1 cut after the first digit of its exponent", Kind::kSpecial,
       cols({{1, "@"}, {8, "1.000E+1"}, {17, "6"}, {20, "-0.50"}, {32, "12.50"}}), {},
       "INTO COLUMN 17 (VALUES IN COLUMNS 7-16, 19-24, 27-36)",
       "WRITTEN: \"1.000E+1 6\" IN COLUMNS 8-17; READ: VALUE 1 = 1.000E+01 FROM COLUMNS 7-16, COLUMN 17 NOT READ"},

      // ---- efficiency lines: F8.3 in 10-17, 19-26, 28-35, ...
      {"efficiencies in their fields", Kind::kEfficiency, cols({{13, "0.830"}, {22, "2.400"}, {31, "15.45"}}),
       {{Value::kEffAr, 0.83}, {Value::kEffH2O, 15.45}}},
      {"efficiencies filling their fields", Kind::kEfficiency,
       cols({{10, "0.830000"}, {19, "2.400000"}, {28, "15.45000"}}), {{Value::kEffAr, 0.83}, {Value::kEffH2O, 15.45}}},
      {"efficiency one column right", Kind::kEfficiency, cols({{13, "0.830"}, {22, "2.400"}, {32, "15.45"}}), {},
       "INTO COLUMN 36 (EFFICIENCIES IN COLUMNS 10-17, 19-26, 28-35, 37-44, 46-53, 55-62, 64-71, 73-80)",
       "WRITTEN: \"15.45\" IN COLUMNS 32-36; READ: EFFICIENCY 3 = 1.540E+01 FROM COLUMNS 28-35, COLUMN 36 NOT READ"},
      {"efficiency cut after the first digit of its exponent", Kind::kEfficiency,
       cols({{10, "1.54E+1"}, {18, "5"}, {22, "2.400"}, {31, "15.45"}}), {}, "INTO COLUMN 18",
       "WRITTEN: \"1.54E+1 5\" IN COLUMNS 10-18; READ: EFFICIENCY 1 = 1.540E+01 FROM COLUMNS 10-17, COLUMN 18 NOT "
       "READ"},
      {"efficiency begun in column 9", Kind::kEfficiency, cols({{9, "12.50"}, {22, "2.400"}, {31, "15.45"}}), {},
       "INTO COLUMN 10",
       "WRITTEN: \"12.50\" IN COLUMNS 9-13; READ: COLUMN 9 NOT READ, EFFICIENCY 1 = 2.500E+00 FROM COLUMNS 10-17"},

      // ---- COMP block: groups of sign (1), coefficient (2-5), name (7-14), order (16-18) from columns 1, 20
      //      and 39; A in 58-67 on the first line, TC in 58-62 and E in 63-67 on the second
      {"complex reaction: first line as written", Kind::kComplex1, kCre1,
       {{Value::kSto1, 2.0}, {Value::kSto2, 1.0}, {Value::kOrd1, 1.0}, {Value::kOrd2, 0.0}, {Value::kAbr, 1.5e13}}},
      {"complex reaction: numbers filling their fields", Kind::kComplex1,
       cols({{2, "2.00"}, {7, "H2"}, {16, "1.0"}, {20, "+"}, {21, "1.00"}, {26, "O2"}, {35, "0.0"}, {58, "1.5000E+13"}}),
       {{Value::kSto1, 2.0}, {Value::kSto2, 1.0}, {Value::kOrd1, 1.0}, {Value::kAbr, 1.5e13}}},
      {"complex reaction: A one column right", Kind::kComplex1,
       cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "0."}}, "   1.500E13"), {},
       "INTO COLUMN 68 (COEFFICIENTS IN COLUMNS 2-5, 21-24, 40-43, ORDERS IN 16-18, 35-37, 54-56, A IN 58-67)",
       "WRITTEN: \"1.500E13\" IN COLUMNS 61-68; READ: A = 1.500E+01 FROM COLUMNS 58-67, COLUMN 68 NOT READ"},
      {"complex reaction: A cut after its exponent letter", Kind::kComplex1,
       cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "0."}}, "    1.500E13"), {}, "INTO COLUMN 68",
       "WRITTEN: \"1.500E13\" IN COLUMNS 62-69; READ: A = UNREADABLE FROM COLUMNS 58-67, COLUMNS 68-69 NOT READ"},
      {"complex reaction: coefficient 1 two columns left, into the sign column", Kind::kComplex1,
       cols({{1, "2.0"}, {7, "H2"}, {17, "1."}, {20, "+"}, {22, "1.0"}, {26, "O2"}, {36, "0."}, {60, "1.500E13"}}),
       {}, "INTO COLUMN 2",
       "WRITTEN: \"2.0\" IN COLUMNS 1-3; READ: COLUMN 1 READ AS A SIGN, COEFFICIENT 1 = 0.000E+00 FROM COLUMNS 2-5"},
      {"complex reaction: coefficient 2 two columns left, into the sign column", Kind::kComplex1,
       cols({{3, "2.0"}, {7, "H2"}, {17, "1."}, {20, "1.0"}, {26, "O2"}, {36, "0."}, {60, "1.500E13"}}), {},
       "INTO COLUMN 21",
       "WRITTEN: \"1.0\" IN COLUMNS 20-22; READ: COLUMN 20 READ AS A SIGN, COEFFICIENT 2 = 0.000E+00 FROM COLUMNS "
       "21-24"},
      {"complex reaction: coefficient 1 one column right", Kind::kComplex1,
       cols({{4, "2.5"}, {8, "H2"}, {17, "1."}, {20, "+"}, {22, "1.0"}, {26, "O2"}, {36, "0."}, {60, "1.500E13"}}),
       {}, "INTO COLUMN 6",
       "WRITTEN: \"2.5\" IN COLUMNS 4-6; READ: COEFFICIENT 1 = 2.000E+00 FROM COLUMNS 2-5, COLUMN 6 NOT READ"},
      {"complex reaction: order 2 two columns left", Kind::kComplex1,
       cols({{3, "2.0"}, {7, "H2"}, {17, "1."}, {20, "+"}, {22, "1.0"}, {26, "O2"}, {34, "1.5"}, {60, "1.500E13"}}),
       {}, "INTO COLUMN 35",
       "WRITTEN: \"1.5\" IN COLUMNS 34-36; READ: COLUMN 34 NOT READ, ORDER 2 = 5.000E-01 FROM COLUMNS 35-37"},
      {"complex reaction: order 2 split after its point, the tail in column 38", Kind::kComplex1,
       cols({{3, "2.0"}, {7, "H2"}, {17, "1."}, {20, "+"}, {22, "1.0"}, {26, "O2"}, {35, "0."}, {38, "5"},
             {60, "1.500E13"}}),
       {}, "INTO COLUMN 38",
       "WRITTEN: \"0. 5\" IN COLUMNS 35-38; READ: ORDER 2 = 0.000E+00 FROM COLUMNS 35-37, COLUMN 38 NOT READ"},
      {"complex reaction: A cut after the first digit of its exponent, the second in column 68", Kind::kComplex1,
       cols({{3, "2.0"}, {7, "H2"}, {17, "1."}, {20, "+"}, {22, "1.0"}, {26, "O2"}, {36, "0."}, {59, "1.000E+1"},
             {68, "0"}}),
       {}, "INTO COLUMN 68",
       "WRITTEN: \"1.000E+1 0\" IN COLUMNS 59-68; READ: A = 1.000E+01 FROM COLUMNS 58-67, COLUMN 68 NOT READ"},
      {"complex reaction: second line as written, TC and E apart", Kind::kComplex2, kCre2,
       {{Value::kSto4, 2.0}, {Value::kTbr, 0.5}, {Value::kEbr, 125.5e3}}},
      {"complex reaction: TC and E one column right", Kind::kComplex2,
       cline({{" ", "2.0", "H2O", "0."}}, "   0.5125.5"), {}, "COLUMN 63",
       "WRITTEN: \"0.5125.\" IN COLUMNS 61-67; READ: TC = 0.000E+00 FROM COLUMNS 58-62, E = 5.125E+03 FROM COLUMNS "
       "63-67",
       true},
      {"complex reaction: TC and E touching", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0."}}, "  0.5125.5"), {},
       "COLUMN 63 (COEFFICIENTS IN COLUMNS 2-5, 21-24, 40-43, ORDERS IN 16-18, 35-37, 54-56, TC IN 58-62, E IN "
       "63-67)",
       "WRITTEN: \"0.5125.5\" IN COLUMNS 60-67; READ: TC = 5.000E-01 FROM COLUMNS 58-62, E = 1.255E+02 FROM COLUMNS "
       "63-67",
       true},
      {"complex reaction: TC and E one column left", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0."}}, " 0.5125.5"),
       {}, "COLUMN 63",
       "WRITTEN: \"0.5125.5\" IN COLUMNS 59-66; READ: TC = 5.100E-01 FROM COLUMNS 58-62, E = 2.550E+01 FROM COLUMNS "
       "63-67",
       true},
      {"complex reaction: E one column right", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0."}}, " 0.5  125.5"),
       {}, "INTO COLUMN 68",
       "WRITTEN: \"125.5\" IN COLUMNS 64-68; READ: E = 1.250E+02 FROM COLUMNS 63-67, COLUMN 68 NOT READ"},
      {"complex reaction: coefficient 4 two columns left", Kind::kComplex2,
       cols({{1, "2.0"}, {7, "H2O"}, {17, "0."}, {58, " 0.5 125.5"}}), {}, "INTO COLUMN 2",
       "WRITTEN: \"2.0\" IN COLUMNS 1-3; READ: COLUMN 1 READ AS A SIGN, COEFFICIENT 4 = 0.000E+00 FROM COLUMNS 2-5"},
      // A digit in a column between the fields of a slot that holds no
      // species: no field reads it.
      {"complex reaction: a digit after the blank coefficient 3", Kind::kComplex1,
       cols({{3, "2.0"}, {7, "H2"}, {16, "1."}, {20, "+"}, {22, "1.0"}, {26, "O2"}, {35, "0.5"}, {44, "7"},
             {58, "1.000E+10"}}),
       {}, "INTO COLUMN 44",
       "WRITTEN: \"7\" IN COLUMN 44; READ: COEFFICIENT 3 = 0.000E+00 FROM COLUMNS 40-43, COLUMN 44 NOT READ"},
      {"complex reaction: a digit after the blank coefficient 5", Kind::kComplex2,
       cols({{3, "2.0"}, {7, "H2O"}, {16, "0."}, {25, "7"}, {58, "  0.0 80.0"}}), {}, "INTO COLUMN 25",
       "WRITTEN: \"7\" IN COLUMN 25; READ: COEFFICIENT 5 = 0.000E+00 FROM COLUMNS 21-24, COLUMN 25 NOT READ"},
      {"complex reaction: a digit after the blank order 5", Kind::kComplex2,
       cols({{3, "2.0"}, {7, "H2O"}, {16, "0."}, {38, "7"}, {58, "  0.0 80.0"}}), {}, "INTO COLUMN 38",
       "WRITTEN: \"7\" IN COLUMN 38; READ: ORDER 5 = 0.000E+00 FROM COLUMNS 35-37, COLUMN 38 NOT READ"},
  };
  return c;
}

// Each test gets one directory for its fort.* files, and its cases run in it one after another.
// The readers above therefore delete old listings and close their units themselves.
class MechanismColumns : public qelkin::testing::InWorkDir {};

// Looks at each line from both sides: an accepted line must give exactly the written numbers, and
// a refused line must be reported with its place, its text and the faulty reading. No case may be
// accepted with other numbers than written.
TEST_F(MechanismColumns, EveryNumberIsReadAsWrittenOrRefusedWithItsColumns) {
  for (const ColumnCase& c : cases()) {
    SCOPED_TRACE(std::string(c.what) + "\n" + c.line);
    // A line of the text has 80 columns. The check catches a case whose text was placed too far
    // right, before its result is taken for that of the program.
    ASSERT_LE(c.line.size(), 80u);
    const Read r = read_line(c.kind, c.line);
    if (c.into == nullptr) {
      // Stops the whole test, since the numbers of a refused line say nothing. The checks after it
      // are EXPECTs, so one wrong value does not hide the others.
      ASSERT_TRUE(r.goon) << r.listing;
      for (const auto& [value, written] : c.accepted) {
        // The tolerance is relative, because conversions such as kJ to J and the gas constant may
        // change the last digits: for 26191.8 it is about 2.6E-8. For a written 0 the tolerance is
        // 0 as well, so the value must be exactly zero.
        EXPECT_NEAR(r.values[static_cast<std::size_t>(value)], written, 1e-12 * std::fabs(written))
            << "value " << static_cast<int>(value);
      }
      continue;
    }
    EXPECT_FALSE(r.goon);
    // The heading tells the two refusals apart: a number that runs over the edge of its field, and
    // two numbers that meet at an edge without a sign or a blank to mark it.
    const std::string heading = opening(c.kind) + (c.touch ? "TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE "
                                                          : "A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD ");
    EXPECT_TRUE(contains(r.listing, heading + c.into)) << r.listing;
    // The line is echoed as it was written but without trailing blanks, and the surrounding line
    // breaks make sure that nothing else stands in that line of the listing.
    EXPECT_TRUE(contains(r.listing, "\n      LINE: " + rtrim(c.line) + "\n")) << r.listing;
    // Unlike `into`, this has to match a complete line of the listing, from its six blanks to its
    // end.
    EXPECT_TRUE(contains(r.listing, std::string("\n      ") + c.written + "\n")) << r.listing;
    // The general message for input that cannot be read must not appear. This matters where a cut
    // leaves a field unreadable, as A = "3.87E" with its 4 in column 56: the columns have to be
    // reported, not just a bad format.
    EXPECT_FALSE(contains(r.listing, "INCORRECT INPUT")) << r.listing;
    if (c.touch) {
      EXPECT_TRUE(contains(r.listing, "\n      WHERE ONE NUMBER ENDS AND THE NEXT BEGINS CANNOT BE TOLD FROM THE LINE: "
                                      "LEAVE A BLANK COLUMN BETWEEN THEM\n"))
          << r.listing;
    }
  }
}

// A number written without a decimal point in a field whose edit has
// implied decimals is read with them ("20000000" in A's E10.3 field as
// 2.000E+04, "15" in E's F10.1 field as 1.5, an efficiency "2" as 0.002, a
// thermodynamic coefficient "3" as 3E-08); so is one with an exponent but
// no point ("1E+05" as 1.000E+02).  Every such field of every line kind
// refuses a non-zero number without a point, with what was written, how it
// is read and what to write; a zero and a number with a point read as
// written, and so do the integers of the orders of a complex reaction (F3.0,
// no decimals).
struct PointCase {
  // Names the case in the output of a failed check.
  const char* what;
  Kind kind;
  std::string line;
  std::vector<std::pair<Value, double>> accepted;  // the values as written (empty: refused)
  // Begins with the number of implied decimals on lines of the mechanism text. For a thermodynamic
  // record it is the second line of the message, with the line of the record and the columns of
  // the coefficient, because there the number of decimals is the same 8 for every field.
  const char* heading = nullptr;                   // refused: the field, its columns and edit
  // Ends with the advice to the user, which must itself fit the field: normally the same number
  // with a point added.
  const char* written = nullptr;                   // refused: what was written, how it is read, what to write
};

// Text right-justified so that it ends in column `last`.
std::pair<int, std::string> ending(int last, const std::string& t) {
  // The first column is last - length + 1, so ending(72, "15") places the text at column 71 and
  // ending(62, "0") at 62. A number without a point is usually written this way, right against the
  // end of its field.
  return {last - static_cast<int>(t.size()) + 1, t};
}

// N2's record with line `k` (2-4) replaced by coefficients of 15 columns.
std::string coefficients(std::initializer_list<std::string> fields) {
  // Each text is set against the right edge of its 15 columns, so the k-th one ends in column 15 *
  // k and five of them make 75. A text of 15 characters gets no blank in front. A longer one is
  // not allowed: 15 - size would wrap around, and the string of blanks could not be built.
  std::string l;
  for (const std::string& f : fields) l += std::string(15 - f.size(), ' ') + f;
  return l;
}

// Has one refused line for every field with implied decimals, on every line kind, and for each
// kind at least one accepted line with zeros or with points. A reader that checks its first field
// only would be caught by the later rows.
const std::vector<PointCase>& point_cases() {
  // A zero needs no point, as shifting it leaves it zero. The advice adds a point where there is
  // room: "38700" becomes "38700.". "2000000000" fills all ten columns of A, so the advice turns
  // to the shorter "2.E9", and "-120000" in the seven columns of b to "-1.2E5". Efficiencies 4-8
  // have no name above them in the text, yet a number there without a point is refused too.
  static const std::vector<PointCase> c = {
      // ---- reaction line: A 46-55 (E10.3), b 56-62 (F7.1), E 63-72 (F10.1)
      {"reaction: zeros without a point", Kind::kReaction,
       reaction({{47, kA}, ending(62, "0"), ending(72, "-0")}),
       {{Value::kA, 3.87e4}, {Value::kB, 0.0}, {Value::kE, 0.0}}},
      {"reaction: whole numbers with a point", Kind::kReaction,
       reaction({ending(55, "20000000."), ending(62, "2."), ending(72, "15.")}),
       {{Value::kA, 2.0e7}, {Value::kB, 2.0}, {Value::kE, 15.0e3}}},
      {"reaction: A without a point", Kind::kReaction, reaction({ending(55, "20000000"), {57, kB}, {66, kE}}), {},
       "3 IMPLIED DECIMALS (A IN COLUMNS 46-55, E10.3)",
       "WRITTEN: \"20000000\" IN COLUMNS 48-55 IS READ AS A = 2.000E+04: WRITE \"20000000.\""},
      {"reaction: A with an exponent and without a point", Kind::kReaction,
       reaction({ending(55, "1E+05"), {57, kB}, {66, kE}}), {}, "3 IMPLIED DECIMALS (A IN COLUMNS 46-55, E10.3)",
       "WRITTEN: \"1E+05\" IN COLUMNS 51-55 IS READ AS A = 1.000E+02: WRITE \"1.E+05\""},
      {"reaction: A without a point filling its field (the point in an exponent form)", Kind::kReaction,
       reaction({{46, "2000000000"}, {57, kB}, {66, kE}}), {}, "3 IMPLIED DECIMALS (A IN COLUMNS 46-55, E10.3)",
       "WRITTEN: \"2000000000\" IN COLUMNS 46-55 IS READ AS A = 2.000E+06: WRITE \"2.E9\""},
      {"reaction: b without a point filling its field (the point in an exponent form)", Kind::kReaction,
       reaction({{47, kA}, {56, "-120000"}, {66, kE}}), {}, "1 IMPLIED DECIMAL (B IN COLUMNS 56-62, F7.1)",
       "WRITTEN: \"-120000\" IN COLUMNS 56-62 IS READ AS B = -12000.0: WRITE \"-1.2E5\""},
      {"reaction: b without a point", Kind::kReaction, reaction({{47, kA}, ending(62, "-1"), {66, kE}}), {},
       "1 IMPLIED DECIMAL (B IN COLUMNS 56-62, F7.1)",
       "WRITTEN: \"-1\" IN COLUMNS 61-62 IS READ AS B = -0.1: WRITE \"-1.\""},
      {"reaction: E without a point", Kind::kReaction, reaction({{47, kA}, {57, kB}, ending(72, "15")}), {},
       "1 IMPLIED DECIMAL (E IN COLUMNS 63-72, F10.1)",
       "WRITTEN: \"15\" IN COLUMNS 71-72 IS READ AS E = 1.5: WRITE \"15.\""},

      // ---- second line of the two-line form
      {"two-line form: zeros without a point", Kind::kSecondOfTwo, cols({{47, kA}, ending(62, "0"), ending(72, "0")}),
       {{Value::kA, 3.87e4}, {Value::kB, 0.0}, {Value::kE, 0.0}}},
      {"two-line form: A without a point", Kind::kSecondOfTwo, cols({ending(55, "38700"), {57, kB}, {66, kE}}), {},
       "3 IMPLIED DECIMALS (A IN COLUMNS 46-55, E10.3)",
       "WRITTEN: \"38700\" IN COLUMNS 51-55 IS READ AS A = 3.870E+01: WRITE \"38700.\""},
      {"two-line form: b without a point", Kind::kSecondOfTwo, cols({{47, kA}, ending(62, "3"), {66, kE}}), {},
       "1 IMPLIED DECIMAL (B IN COLUMNS 56-62, F7.1)",
       "WRITTEN: \"3\" IN COLUMN 62 IS READ AS B = 0.3: WRITE \"3.\""},
      {"two-line form: E without a point", Kind::kSecondOfTwo, cols({{47, kA}, {57, kB}, ending(72, "26")}), {},
       "1 IMPLIED DECIMAL (E IN COLUMNS 63-72, F10.1)",
       "WRITTEN: \"26\" IN COLUMNS 71-72 IS READ AS E = 2.6: WRITE \"26.\""},

      // ---- "$" line: A 46-55, b 56-62, E 63-72
      {"$ line: zeros without a point", Kind::kVt, cols({{1, "$N2"}, {47, kA}, ending(62, "0"), ending(72, "0")}),
       {{Value::kExt1, 3.87e4}, {Value::kExt2, 0.0}, {Value::kExt3, 0.0}}},
      {"$ line: A without a point", Kind::kVt, cols({{1, "$N2"}, ending(55, "1000"), {57, kB}, {66, kE}}), {},
       "3 IMPLIED DECIMALS (A IN COLUMNS 46-55, E10.3)",
       "WRITTEN: \"1000\" IN COLUMNS 52-55 IS READ AS A = 1.000E+00: WRITE \"1000.\""},
      {"$ line: b without a point", Kind::kVt, cols({{1, "$N2"}, {47, kA}, ending(62, "5"), {66, kE}}), {},
       "1 IMPLIED DECIMAL (B IN COLUMNS 56-62, F7.1)", "WRITTEN: \"5\" IN COLUMN 62 IS READ AS B = 0.5: WRITE \"5.\""},
      {"$ line: E without a point", Kind::kVt, cols({{1, "$N2"}, {47, kA}, {57, kB}, ending(72, "-10")}), {},
       "1 IMPLIED DECIMAL (E IN COLUMNS 63-72, F10.1)",
       "WRITTEN: \"-10\" IN COLUMNS 70-72 IS READ AS E = -1.0: WRITE \"-10.\""},

      // ---- first "#" line: A 7-16 (E10.3), b 19-24 (F6.2), E 27-36 (F10.2)
      {"# line: zeros without a point", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, ending(24, "0"), ending(36, "000")}),
       {{Value::kFall1, 7.4e13}, {Value::kFall2, 0.0}, {Value::kFall3, 0.0}}},
      {"# line: A without a point", Kind::kFallOff1,
       cols({{1, "#"}, ending(16, "74000"), {19, "-0.370"}, {31, "0.0000"}}), {},
       "3 IMPLIED DECIMALS (A IN COLUMNS 7-16, E10.3)",
       "WRITTEN: \"74000\" IN COLUMNS 12-16 IS READ AS A = 7.400E+01: WRITE \"74000.\""},
      {"# line: b without a point", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, ending(24, "-37"), {31, "0.0000"}}), {},
       "2 IMPLIED DECIMALS (B IN COLUMNS 19-24, F6.2)",
       "WRITTEN: \"-37\" IN COLUMNS 22-24 IS READ AS B = -0.37: WRITE \"-37.\""},
      {"# line: E without a point", Kind::kFallOff1,
       cols({{1, "#"}, {8, "7.400E+13"}, {19, "-0.370"}, ending(36, "12")}), {},
       "2 IMPLIED DECIMALS (E IN COLUMNS 27-36, F10.2)",
       "WRITTEN: \"12\" IN COLUMNS 35-36 IS READ AS E = 0.12: WRITE \"12.\""},

      // ---- second "#" line: T*** 7-16, T* 19-28, T** 31-40, alpha 43-52 (E10.3), fixed factor 55-60 (F6.2)
      {"second # line: zero fixed factor without a point", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {20, "1.756E+03"}, {32, "5.182E+03"}, {44, "7.346E-01"}, ending(60, "0")}),
       {{Value::kFall4, 94.0},
        {Value::kFall5, 1756.0},
        {Value::kFall6, 5182.0},
        {Value::kFall7, 0.7346},
        {Value::kFall8, 0.0}}},
      {"second # line: T*** without a point", Kind::kFallOff2,
       cols({{1, "#"}, ending(16, "94"), {20, "1.756E+03"}, {32, "5.182E+03"}, {44, "7.346E-01"}, {57, "0.00"}}), {},
       "3 IMPLIED DECIMALS (T*** IN COLUMNS 7-16, E10.3)",
       "WRITTEN: \"94\" IN COLUMNS 15-16 IS READ AS T*** = 9.400E-02: WRITE \"94.\""},
      {"second # line: T* without a point", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, ending(28, "1756"), {32, "5.182E+03"}, {44, "7.346E-01"}, {57, "0.00"}}), {},
       "3 IMPLIED DECIMALS (T* IN COLUMNS 19-28, E10.3)",
       "WRITTEN: \"1756\" IN COLUMNS 25-28 IS READ AS T* = 1.756E+00: WRITE \"1756.\""},
      {"second # line: T** without a point", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {20, "1.756E+03"}, ending(40, "5182"), {44, "7.346E-01"}, {57, "0.00"}}), {},
       "3 IMPLIED DECIMALS (T** IN COLUMNS 31-40, E10.3)",
       "WRITTEN: \"5182\" IN COLUMNS 37-40 IS READ AS T** = 5.182E+00: WRITE \"5182.\""},
      {"second # line: alpha without a point", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {20, "1.756E+03"}, {32, "5.182E+03"}, ending(52, "1"), {57, "0.00"}}), {},
       "3 IMPLIED DECIMALS (ALPHA IN COLUMNS 43-52, E10.3)",
       "WRITTEN: \"1\" IN COLUMN 52 IS READ AS ALPHA = 1.000E-03: WRITE \"1.\""},
      {"second # line: fixed factor without a point", Kind::kFallOff2,
       cols({{1, "#"}, {8, "9.400E+01"}, {20, "1.756E+03"}, {32, "5.182E+03"}, {44, "7.346E-01"}, ending(60, "1")}),
       {}, "2 IMPLIED DECIMALS (FIXED FACTOR IN COLUMNS 55-60, F6.2)",
       "WRITTEN: \"1\" IN COLUMN 60 IS READ AS FIXED FACTOR = 0.01: WRITE \"1.\""},

      // ---- "@" line: values in 7-16 (E10.3), 19-24 (F6.2), 27-36 (F10.2)
      {"@ line: zero without a point", Kind::kSpecial,
       cols({{1, "@"}, {9, "1.000E16"}, ending(24, "0"), {32, "12.50"}}),
       {{Value::kExt1, 1e16}, {Value::kExt2, 0.0}, {Value::kExt3, 12.5}}},
      {"@ line: value 1 without a point", Kind::kSpecial,
       cols({{1, "@"}, ending(16, "10"), {20, "-0.50"}, {32, "12.50"}}),
       {}, "3 IMPLIED DECIMALS (VALUE 1 IN COLUMNS 7-16, E10.3)",
       "WRITTEN: \"10\" IN COLUMNS 15-16 IS READ AS VALUE 1 = 1.000E-02: WRITE \"10.\""},
      {"@ line: value 2 without a point", Kind::kSpecial,
       cols({{1, "@"}, {9, "1.000E16"}, ending(24, "-5"), {32, "12.50"}}),
       {}, "2 IMPLIED DECIMALS (VALUE 2 IN COLUMNS 19-24, F6.2)",
       "WRITTEN: \"-5\" IN COLUMNS 23-24 IS READ AS VALUE 2 = -0.05: WRITE \"-5.\""},
      {"@ line: value 3 without a point", Kind::kSpecial,
       cols({{1, "@"}, {9, "1.000E16"}, {20, "-0.50"}, ending(36, "1250")}),
       {}, "2 IMPLIED DECIMALS (VALUE 3 IN COLUMNS 27-36, F10.2)",
       "WRITTEN: \"1250\" IN COLUMNS 33-36 IS READ AS VALUE 3 = 12.50: WRITE \"1250.\""},

      // ---- efficiency lines: F8.3 in 10-17, 19-26, 28-35, 37-44, 46-53, 55-62, 64-71, 73-80
      {"efficiencies: zero without a point", Kind::kEfficiency, cols({{13, "0.830"}, ending(26, "0"), {31, "15.45"}}),
       {{Value::kEffAr, 0.83}, {Value::kEffH2, 0.0}, {Value::kEffH2O, 15.45}}},
      {"efficiencies: whole numbers with a point", Kind::kEfficiency,
       cols({ending(17, "1."), ending(26, "2."), ending(35, "6.")}),
       {{Value::kEffAr, 1.0}, {Value::kEffH2, 2.0}, {Value::kEffH2O, 6.0}}},
      {"efficiency 1 without a point", Kind::kEfficiency, cols({ending(17, "2")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 1 IN COLUMNS 10-17, F8.3)",
       "WRITTEN: \"2\" IN COLUMN 17 IS READ AS EFFICIENCY 1 = 0.002: WRITE \"2.\""},
      {"efficiency 2 without a point", Kind::kEfficiency, cols({ending(26, "12")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 2 IN COLUMNS 19-26, F8.3)",
       "WRITTEN: \"12\" IN COLUMNS 25-26 IS READ AS EFFICIENCY 2 = 0.012: WRITE \"12.\""},
      {"efficiency 3 without a point", Kind::kEfficiency, cols({ending(35, "15")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 3 IN COLUMNS 28-35, F8.3)",
       "WRITTEN: \"15\" IN COLUMNS 34-35 IS READ AS EFFICIENCY 3 = 0.015: WRITE \"15.\""},
      {"efficiency 4 without a point", Kind::kEfficiency, cols({ending(44, "3")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 4 IN COLUMNS 37-44, F8.3)",
       "WRITTEN: \"3\" IN COLUMN 44 IS READ AS EFFICIENCY 4 = 0.003: WRITE \"3.\""},
      {"efficiency 5 without a point", Kind::kEfficiency, cols({ending(53, "4")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 5 IN COLUMNS 46-53, F8.3)",
       "WRITTEN: \"4\" IN COLUMN 53 IS READ AS EFFICIENCY 5 = 0.004: WRITE \"4.\""},
      {"efficiency 6 without a point", Kind::kEfficiency, cols({ending(62, "5")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 6 IN COLUMNS 55-62, F8.3)",
       "WRITTEN: \"5\" IN COLUMN 62 IS READ AS EFFICIENCY 6 = 0.005: WRITE \"5.\""},
      {"efficiency 7 without a point", Kind::kEfficiency, cols({ending(71, "6")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 7 IN COLUMNS 64-71, F8.3)",
       "WRITTEN: \"6\" IN COLUMN 71 IS READ AS EFFICIENCY 7 = 0.006: WRITE \"6.\""},
      {"efficiency 8 without a point", Kind::kEfficiency, cols({ending(80, "7")}), {},
       "3 IMPLIED DECIMALS (EFFICIENCY 8 IN COLUMNS 73-80, F8.3)",
       "WRITTEN: \"7\" IN COLUMN 80 IS READ AS EFFICIENCY 8 = 0.007: WRITE \"7.\""},

      // ---- complex reactions, first line: coefficients 2-5, 21-24, 40-43 (F4.1), orders (F3.0), A 58-67 (E10.3)
      {"complex reaction: orders without a point", Kind::kComplex1,
       cline({{" ", "2.0", "H2", "1"}, {"+", "1.0", "O2", "0"}}, "  1.500E13"),
       {{Value::kSto1, 2.0}, {Value::kSto2, 1.0}, {Value::kOrd1, 1.0}, {Value::kOrd2, 0.0}, {Value::kAbr, 1.5e13}}},
      {"complex reaction: coefficient 1 without a point", Kind::kComplex1,
       cline({{" ", "2", "H2", "1."}, {"+", "1.0", "O2", "0."}}, "  1.500E13"), {},
       "1 IMPLIED DECIMAL (COEFFICIENT 1 IN COLUMNS 2-5, F4.1)",
       "WRITTEN: \"2\" IN COLUMN 5 IS READ AS COEFFICIENT 1 = 0.2: WRITE \"2.\""},
      {"complex reaction: coefficient 2 without a point", Kind::kComplex1,
       cline({{" ", "2.0", "H2", "1."}, {"+", "1", "O2", "0."}}, "  1.500E13"), {},
       "1 IMPLIED DECIMAL (COEFFICIENT 2 IN COLUMNS 21-24, F4.1)",
       "WRITTEN: \"1\" IN COLUMN 24 IS READ AS COEFFICIENT 2 = 0.1: WRITE \"1.\""},
      {"complex reaction: coefficient 3 without a point", Kind::kComplex1,
       cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "0."}, {"+", "10", "N2", "0."}}, "  1.500E13"), {},
       "1 IMPLIED DECIMAL (COEFFICIENT 3 IN COLUMNS 40-43, F4.1)",
       "WRITTEN: \"10\" IN COLUMNS 42-43 IS READ AS COEFFICIENT 3 = 1.0: WRITE \"10.\""},
      {"complex reaction: A without a point", Kind::kComplex1,
       cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "0."}}, "      1E13"), {},
       "3 IMPLIED DECIMALS (A IN COLUMNS 58-67, E10.3)",
       "WRITTEN: \"1E13\" IN COLUMNS 64-67 IS READ AS A = 1.000E+10: WRITE \"1.E13\""},

      // ---- complex reactions, second line: coefficients 4-6, TC 58-62 and E 63-67 (F5.1)
      {"complex reaction: second line as written", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0"}}, " 0.5 125.5"),
       {{Value::kSto4, 2.0}, {Value::kOrd4, 0.0}, {Value::kTbr, 0.5}, {Value::kEbr, 125.5e3}}},
      {"complex reaction: coefficient 4 without a point", Kind::kComplex2,
       cline({{" ", "2", "H2O", "0."}}, " 0.5 125.5"), {}, "1 IMPLIED DECIMAL (COEFFICIENT 4 IN COLUMNS 2-5, F4.1)",
       "WRITTEN: \"2\" IN COLUMN 5 IS READ AS COEFFICIENT 4 = 0.2: WRITE \"2.\""},
      {"complex reaction: coefficient 5 without a point", Kind::kComplex2,
       cline({{" ", "2.0", "H2O", "0."}, {"+", "1", "O", "0."}}, " 0.5 125.5"), {},
       "1 IMPLIED DECIMAL (COEFFICIENT 5 IN COLUMNS 21-24, F4.1)",
       "WRITTEN: \"1\" IN COLUMN 24 IS READ AS COEFFICIENT 5 = 0.1: WRITE \"1.\""},
      {"complex reaction: coefficient 6 without a point", Kind::kComplex2,
       cline({{" ", "2.0", "H2O", "0."}, {"+", "1.0", "O", "0."}, {"+", "3", "H", "0."}}, " 0.5 125.5"), {},
       "1 IMPLIED DECIMAL (COEFFICIENT 6 IN COLUMNS 40-43, F4.1)",
       "WRITTEN: \"3\" IN COLUMN 43 IS READ AS COEFFICIENT 6 = 0.3: WRITE \"3.\""},
      {"complex reaction: TC without a point", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0."}}, "   1 125.5"), {},
       "1 IMPLIED DECIMAL (TC IN COLUMNS 58-62, F5.1)",
       "WRITTEN: \"1\" IN COLUMN 61 IS READ AS TC = 0.1: WRITE \"1.\""},
      {"complex reaction: E without a point", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0."}}, "  0.5  125"), {},
       "1 IMPLIED DECIMAL (E IN COLUMNS 63-67, F5.1)",
       "WRITTEN: \"125\" IN COLUMNS 65-67 IS READ AS E = 12.5: WRITE \"125.\""},

      // ---- thermodynamic record of N2: coefficients in E15.8 fields of 15 columns
      {"thermodynamic record as written", Kind::kThermo2, kN2Record[1],
       {{Value::kHigh1, 2.92664},
        {Value::kHigh2, 1.4879768e-3},
        {Value::kHigh3, -5.68476e-7},
        {Value::kHigh4, 1.0097038e-10},
        {Value::kHigh5, -6.753351e-15},
        {Value::kHigh6, -922.7977},
        {Value::kHigh7, 5.980528},
        {Value::kLow1, 3.298677},
        {Value::kLow2, 1.4082404e-3},
        {Value::kLow3, -3.963222e-6},
        {Value::kLow4, 5.641515e-9},
        {Value::kLow5, -2.444854e-12},
        {Value::kLow6, -1020.8999},
        {Value::kLow7, 3.950372}}},
      {"thermodynamic record: zero without a point", Kind::kThermo2,
       coefficients({"0.02926640E+02", "0.14879768E-02", "-0.05684760E-05", "0.10097038E-09", "0"}),
       {{Value::kHigh1, 2.92664}, {Value::kHigh5, 0.0}}},
      {"line 2, coefficient 1", Kind::kThermo2,
       coefficients({"3", "0.14879768E-02", "-0.05684760E-05", "0.10097038E-09", "-0.06753351E-13"}), {},
       "(line 2 of the record, columns 1-15, E15.8)",
       "Written: \"3\" in column 15 is read as 3.00000000E-08: write \"3.\""},
      {"line 2, coefficient 2", Kind::kThermo2,
       coefficients({"0.02926640E+02", "1E-03", "-0.05684760E-05", "0.10097038E-09", "-0.06753351E-13"}), {},
       "(line 2 of the record, columns 16-30, E15.8)",
       "Written: \"1E-03\" in columns 26-30 is read as 1.00000000E-11: write \"1.E-03\""},
      {"line 2, coefficient 3", Kind::kThermo2,
       coefficients({"0.02926640E+02", "0.14879768E-02", "-6E-07", "0.10097038E-09", "-0.06753351E-13"}), {},
       "(line 2 of the record, columns 31-45, E15.8)",
       "Written: \"-6E-07\" in columns 40-45 is read as -6.00000000E-15: write \"-6.E-07\""},
      {"line 2, coefficient 4", Kind::kThermo2,
       coefficients({"0.02926640E+02", "0.14879768E-02", "-0.05684760E-05", "1E-10", "-0.06753351E-13"}), {},
       "(line 2 of the record, columns 46-60, E15.8)",
       "Written: \"1E-10\" in columns 56-60 is read as 1.00000000E-18: write \"1.E-10\""},
      {"line 2, coefficient 5", Kind::kThermo2,
       coefficients({"0.02926640E+02", "0.14879768E-02", "-0.05684760E-05", "0.10097038E-09", "-7E-15"}), {},
       "(line 2 of the record, columns 61-75, E15.8)",
       "Written: \"-7E-15\" in columns 70-75 is read as -7.00000000E-23: write \"-7.E-15\""},
      {"line 3, coefficient 1", Kind::kThermo3,
       coefficients({"-923", "0.05980528E+02", "0.03298677E+02", "0.14082404E-02", "-0.03963222E-04"}), {},
       "(line 3 of the record, columns 1-15, E15.8)",
       "Written: \"-923\" in columns 12-15 is read as -9.23000000E-06: write \"-923.\""},
      {"line 3, coefficient 2", Kind::kThermo3,
       coefficients({"-0.09227977E+04", "6", "0.03298677E+02", "0.14082404E-02", "-0.03963222E-04"}), {},
       "(line 3 of the record, columns 16-30, E15.8)",
       "Written: \"6\" in column 30 is read as 6.00000000E-08: write \"6.\""},
      {"line 3, coefficient 3", Kind::kThermo3,
       coefficients({"-0.09227977E+04", "0.05980528E+02", "3", "0.14082404E-02", "-0.03963222E-04"}), {},
       "(line 3 of the record, columns 31-45, E15.8)",
       "Written: \"3\" in column 45 is read as 3.00000000E-08: write \"3.\""},
      {"line 3, coefficient 4", Kind::kThermo3,
       coefficients({"-0.09227977E+04", "0.05980528E+02", "0.03298677E+02", "14082404E-10", "-0.03963222E-04"}), {},
       "(line 3 of the record, columns 46-60, E15.8)",
       "Written: \"14082404E-10\" in columns 49-60 is read as 1.40824040E-11: write \"14082404.E-10\""},
      {"line 3, coefficient 5", Kind::kThermo3,
       coefficients({"-0.09227977E+04", "0.05980528E+02", "0.03298677E+02", "0.14082404E-02", "-4E-06"}), {},
       "(line 3 of the record, columns 61-75, E15.8)",
       "Written: \"-4E-06\" in columns 70-75 is read as -4.00000000E-14: write \"-4.E-06\""},
      {"line 4, coefficient 1", Kind::kThermo4,
       coefficients({"6E-08", "-0.02444854E-10", "-0.10208999E+04", "0.03950372E+02"}), {},
       "(line 4 of the record, columns 1-15, E15.8)",
       "Written: \"6E-08\" in columns 11-15 is read as 6.00000000E-16: write \"6.E-08\""},
      {"line 4, coefficient 2", Kind::kThermo4,
       coefficients({"0.05641515E-07", "-2E-11", "-0.10208999E+04", "0.03950372E+02"}), {},
       "(line 4 of the record, columns 16-30, E15.8)",
       "Written: \"-2E-11\" in columns 25-30 is read as -2.00000000E-19: write \"-2.E-11\""},
      {"line 4, coefficient 3", Kind::kThermo4,
       coefficients({"0.05641515E-07", "-0.02444854E-10", "-1021", "0.03950372E+02"}), {},
       "(line 4 of the record, columns 31-45, E15.8)",
       "Written: \"-1021\" in columns 41-45 is read as -1.02100000E-05: write \"-1021.\""},
      {"line 4, coefficient 4", Kind::kThermo4,
       coefficients({"0.05641515E-07", "-0.02444854E-10", "-0.10208999E+04", "4"}), {},
       "(line 4 of the record, columns 46-60, E15.8)",
       "Written: \"4\" in column 60 is read as 4.00000000E-08: write \"4.\""},
  };
  return c;
}

// Uses the same readers as the test above, but each number stands well inside its field; only the
// missing point is at fault. The lines are therefore reported under another heading, together with
// the corrected number.
TEST_F(MechanismColumns, NumberWithoutAPointIsRefusedWhereItsFieldHasImpliedDecimals) {
  for (const PointCase& c : point_cases()) {
    SCOPED_TRACE(std::string(c.what) + "\n" + c.line);
    ASSERT_LE(c.line.size(), 80u);
    const Read r = read_line(c.kind, c.line);
    // Accepted lines show that the rule does not go too far: zeros, numbers with a point and the
    // whole numbers of the orders pass.
    if (c.heading == nullptr) {
      ASSERT_TRUE(r.goon) << r.listing;
      for (const auto& [value, written] : c.accepted) {
        // The relative tolerance shrinks to 0 for a written 0, so the zeros in this table must be
        // read as exactly 0.
        EXPECT_NEAR(r.values[static_cast<std::size_t>(value)], written, 1e-12 * std::fabs(written))
            << "value " << static_cast<int>(value);
      }
      continue;
    }
    EXPECT_FALSE(r.goon);
    // These three kinds are read by genthe, whose messages have their own wording and mixed case,
    // so the expected text is put together separately.
    const bool thermo = c.kind == Kind::kThermo2 || c.kind == Kind::kThermo3 || c.kind == Kind::kThermo4;
    if (thermo) {
      // The record stands from line 1 of the file: its line k is line k.
      const int line = c.kind == Kind::kThermo2 ? 2 : c.kind == Kind::kThermo3 ? 3 : 4;
      // The name stands in its padded width of eight characters, hence the run of blanks after N2.
      // The count of 8 decimals belongs to the edit E15.8, in which a lone "3" would be read as
      // 3E-08.
      const std::string heading = "0     ERROR - Thermodynamic data of species N2       in fort.12, line " +
                                  std::to_string(line) +
                                  ": a coefficient without a decimal point is read with 8 implied decimals\n      ";
      EXPECT_TRUE(contains(r.listing, heading + c.heading + "\n      Line: " + rtrim(c.line) + "\n")) << r.listing;
    } else {
      // opening() supplies file and line; the heading of the case goes on from "READ WITH " with
      // the number of decimals, the field, its columns and its edit.
      EXPECT_TRUE(contains(r.listing, "0     " + opening(c.kind) + "A NUMBER WITHOUT A DECIMAL POINT IS READ WITH " +
                                          c.heading + "\n      LINE: " + rtrim(c.line) + "\n"))
          << r.listing;
    }
    // Common to both forms: what was written, where, how it would be read and what to write
    // instead, as one complete line of the listing.
    EXPECT_TRUE(contains(r.listing, std::string("\n      ") + c.written + "\n")) << r.listing;
  }
}

// A line that its format cannot read is refused naming the field, its
// columns, what stands there and why it is no number: a comma (which ends
// no field), a mark one column right of its own column, a remark where the
// line reads numbers, on every kind of line of the mechanism text.
TEST_F(MechanismColumns, LineItsFormatCannotReadNamesTheFieldAndTheCause) {
  // The last member has two uses. It holds either the whole expected sentence or just the name of
  // a field; in the second case the field must contain a comma, and the loop below builds the
  // sentence.
  struct Case {
    const char* what;
    Kind kind;
    std::string line;
    const char* why;  // after the line of the text
  };
  // The part that all the sentences on commas have in common. The loop puts the text of the field,
  // its columns and its name in front.
  const char* comma = "is no number: a number holds no comma (the decimal mark is a point, and a comma ends no field)";
  // One comma for every kind of line in the mechanism text, a mark that slipped into the field
  // beside its column, and a remark after the last efficiency. The last two have causes of their
  // own and carry their full sentence.
  const std::vector<Case> cases = {
      {"reaction: comma in A", Kind::kReaction, reaction({{46, "3.870,E+04"}, {57, kB}, {66, kE}}), "A"},
      {"reaction: the mark * one column right", Kind::kReaction, reaction({{46, "*3.87E+04"}, {57, kB}, {66, kE}}),
       "\"*3.87E+04\" in columns 46-55 (A) is no number: \"*\" in column 46 belongs in column 45 (SENSITIVITY MARK), "
       "one column left"},
      {"second line of the two-line form: comma in b", Kind::kSecondOfTwo,
       reaction({{47, kA}, {57, "2,7000"}, {66, kE}}), "B"},
      {"$ line: comma in its first value", Kind::kVt, cols({{1, "$N2"}, {47, "3,87E+04"}, {57, kB}, {66, kE}}), "A"},
      {"first # line: comma in A", Kind::kFallOff1, cols({{1, "#"}, {8, "1,000E16"}, {20, "-0.50"}, {32, "12.50"}}),
       "A"},
      {"second # line: comma in T***", Kind::kFallOff2,
       cols({{1, "#"}, {8, "2,000E-1"}, {22, "3.000E2"}, {34, "4.000E3"}, {46, "5.000E4"}, {57, "0.75"}}), "T***"},
      {"@ line: comma in its first value", Kind::kSpecial, cols({{1, "@"}, {8, "1,0E+01"}}), "VALUE 1"},
      {"efficiency with a comma", Kind::kEfficiency, cols({{13, "0,830"}, {22, "2.400"}, {31, "15.45"}}),
       "EFFICIENCY 1"},
      {"efficiencies with a remark", Kind::kEfficiency,
       cols({{13, "0.830"}, {22, "2.400"}, {31, "15.45"}, {37, "! eff"}}),
       "\"! eff\" in columns 37-44 (EFFICIENCY 4) is no number: a remark is not read on this line; write it on a "
       "line of its own that begins with ****, or leave it out"},
      {"complex reaction: comma in a coefficient", Kind::kComplex1,
       cline({{" ", "2,0", "H2", "1."}, {"+", "1.0", "O2", "0."}}, "  1.500E13"), "COEFFICIENT 1"},
      {"complex reaction: comma in TC", Kind::kComplex2, cline({{" ", "2.0", "H2O", "0."}}, " 0,5 125.5"), "TC"},
  };
  // The columns and the text of the field of a role, by the format the
  // line is described with.
  auto field_of = [](Kind kind, std::string_view role) {
    // The fields that the comma cases name, with their first and last columns counted from 1. A
    // new case that gives a field name instead of a sentence needs its entry here.
    struct Place {
      Kind kind;
      std::string_view role;
      int first, last;
    };
    static const Place places[] = {
        {Kind::kReaction, "A", 46, 55},       {Kind::kSecondOfTwo, "B", 56, 62},
        {Kind::kVt, "A", 46, 55},            {Kind::kFallOff1, "A", 7, 16},
        {Kind::kFallOff2, "T***", 7, 16},     {Kind::kSpecial, "VALUE 1", 7, 16},
        {Kind::kEfficiency, "EFFICIENCY 1", 10, 17}, {Kind::kComplex1, "COEFFICIENT 1", 2, 5},
        {Kind::kComplex2, "TC", 58, 62},
    };
    // Both must agree, as the same name lies elsewhere on another line: A is in columns 46-55 of a
    // reaction line and in 7-16 of a "#" line.
    for (const Place& p : places)
      if (p.kind == kind && p.role == role) return std::pair{p.first, p.last};
    // Column 0 does not exist, so this stands for "not in the table" and is caught by the
    // ASSERT_GT below.
    return std::pair{0, 0};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + "\n" + c.line);
    const Read r = read_line(c.kind, c.line);
    EXPECT_FALSE(r.goon);
    std::string why = c.why;
    // Full sentences quote what stands in the line and so contain a quotation mark, while names of
    // fields contain none.
    if (why.find('"') == std::string::npos) {  // a role: the sentence on a comma in its field
      const auto [first, last] = field_of(c.kind, why);
      ASSERT_GT(first, 0);
      // Cuts the whole field out of the line and trims it on both sides. TC in " 0,5 125.5" is the
      // field " 0,5 " in columns 58-62, quoted as "0,5". The columns in the message remain those
      // of the field, 58-62, and not those of the three characters.
      std::string text = c.line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
      text = text.substr(text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      // For that TC the sentence begins with "0,5" in quotation marks, followed by: in columns
      // 58-62 (TC) is no number.
      why = "\"" + text + "\" in columns " + std::to_string(first) + "-" + std::to_string(last) + " (" + why + ") " +
            comma;
    }
    // The line of the text, and the sentence.
    const std::string at = opening(c.kind).substr(std::string("ERROR - ").size());
    // Reaction lines, in one line or two, are reported under the heading for a whole reaction,
    // with file and line on the next line of the listing. The other kinds have file and line in
    // the heading itself.
    const bool reaction_line = c.kind == Kind::kReaction || c.kind == Kind::kSecondOfTwo;
    if (reaction_line) {
      EXPECT_TRUE(contains(r.listing, "ERROR - INCORRECT INPUT OF REACTION \n      " + at + why + "\n")) << r.listing;
    } else {
      // The heading is compared up to "IN THE ", since what follows is not the same for each kind
      // of line; the sentence with the cause is checked in full after it.
      EXPECT_TRUE(contains(r.listing, "0     " + opening(c.kind) + "INCORRECT NUMBER IN THE ")) << r.listing;
      EXPECT_TRUE(contains(r.listing, "\n      " + why + "\n")) << r.listing;
    }
  }
}

// The two-line form of a gas-phase reaction has its species in fields 1-5
// (the first line); a species in fields 6-10 (the second line) would be
// dropped from the reaction.
TEST_F(MechanismColumns, SpeciesInTheSecondLineOfAGasPhaseTwoLineReactionIsRefused) {
  // Here `message` is the full text of the refusal, with its line break.
  struct Case {
    const char* what;
    std::string second;
    const char* message;
  };
  // A second line that would be accepted as it stands, with its numbers in their fields and
  // columns 1-44 blank. The cases differ from it by one species name, so the name alone causes the
  // refusal.
  const std::string numbers = cols({{47, kA}, {57, kB}, {66, kE}});
  auto with = [&](int col, const char* name) {
    std::string l = numbers;
    // Replaces as many blanks as the name has letters. Inserting the name would move the numbers
    // to the right and bring in a second fault.
    l.replace(static_cast<std::size_t>(col - 1), std::string(name).size(), name);
    return l;
  };
  // The species fields lie nine columns apart and fields 6-10 are the five of the second line.
  // Field 8 is the third of them and starts in column 1 + 2 * 9 = 19.
  const Case cases[] = {
      {"field 6", with(1, "O"),
       "0     ERROR - SPECIES FIELD  6 OF A TWO-LINE REACTION (COLUMNS  1- 8 OF ITS SECOND LINE) HOLDS O: A GAS-PHASE "
       "REACTION HAS ITS SPECIES IN FIELDS 1-5 (THE FIRST LINE), FIELDS 6-10 ARE NOT READ\n"},
      {"field 8", with(19, "H2O"),
       "0     ERROR - SPECIES FIELD  8 OF A TWO-LINE REACTION (COLUMNS 19-26 OF ITS SECOND LINE) HOLDS H2O: A "
       "GAS-PHASE REACTION HAS ITS SPECIES IN FIELDS 1-5 (THE FIRST LINE), FIELDS 6-10 ARE NOT READ\n"},
  };
  // The first line alone, H + O2 = OH, is one O short on its right side. Accepting the line and
  // passing over field 6 would change the reaction that the user wrote.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // H + O2 = OH on the first line; the O of the products on the second.
    const Read r = read_through_parser({"MAXI", rline({"H", "O2", "OH", "", ""}, "+=", "", "", ""), c.second, "END"});
    // The reaction is refused as a whole; the message must name the field, its columns and the
    // species found there.
    EXPECT_FALSE(r.goon);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    EXPECT_TRUE(contains(r.listing, std::string(79, '='))) << r.listing;
  }
}


// A name of a line of third bodies written across the unread column
// between two name fields is read as another name: refused, naming the
// column; names in their fields are read as written, also with the
// separators of the species list ("," or "/") or a mark after blanks in
// the columns between them.
TEST_F(MechanismColumns, NamesOfThirdBodiesStandInTheirFields) {
  // The same efficiencies in every case, so that the cases differ in their line of names alone.
  // Each value stands in the field below its name: AR 0.83, H2 2.4, H2O 15.4.
  const std::string values = cols({{13, "0.830"}, {22, "2.400"}, {30, "15.400"}});
  struct Case {
    const char* what;
    std::string names;
    const char* message;  // empty: read as written
  };
  // Name fields are eight columns wide with one column between them, so columns 9, 18 and 27 are
  // not read. "2H" from column 18 would lose its 2 and leave H, which is a species of the list
  // too, and the efficiency would silently go to it. Likewise H2O from column 26 would leave O in
  // the field from column 28. In the accepted cases these columns hold a blank, a separator or a
  // lone mark after blanks.
  const Case cases[] = {
      {"names in their fields", "M'       AR       H2       H2O", ""},
      {"names inside their fields, right of their first columns", cols({{1, "M'"}, {12, "AR"}, {22, "H2"}, {30, "H2O"}}),
       ""},
      {"names ending in the last columns of their fields", cols({{1, "M'"}, {16, "AR"}, {25, "H2"}, {33, "H2O"}}), ""},
      {"symbol from column 2", cols({{2, "M'"}, {10, "AR"}, {19, "H2"}, {28, "H2O"}}), ""},
      {"names separated by commas", "M'      ,AR      ,H2      ,H2O", ""},
      {"names separated by slashes", "M'      /AR      /H2      /H2O", ""},
      {"a plus sign after blank columns", "M'       AR      +H2      +H2O", ""},
      {"HO2+ over column 27", "M'       AR       H2   HO2+",
       "0     ERROR - fort.11, line 5: COLUMN  27 OF A LINE OF THIRD BODIES IS NO PART OF A NAME (NAMES IN COLUMNS 1-8, 10-17, "
       "19-26, ...)\n      LINE: M'       AR       H2   HO2+\n      \"+\" THERE WOULD BE LEFT OUT OF A NAME; NAMES "
       "ARE SEPARATED BY BLANKS, \",\" OR \"/\"\n"},
      {"H2 two columns left, its 2 in column 18", "M'       AR      2H        H2O",
       "0     ERROR - fort.11, line 5: COLUMN  18 OF A LINE OF THIRD BODIES IS NO PART OF A NAME (NAMES IN COLUMNS 1-8, 10-17, "
       "19-26, ...)\n      LINE: M'       AR      2H        H2O\n"},
      {"H2 three columns left, into the field of AR", "M'       AR    H2          H2O",
       "0     ERROR - fort.11, line 5: COLUMNS 10-17 OF A LINE OF THIRD BODIES HOLD TWO NAMES (NAMES IN COLUMNS 1-8, 10-17, "
       "19-26, ...)\n      LINE: M'       AR    H2          H2O\n      \"AR    H2\" WOULD BE READ AS ONE NAME; EACH "
       "NAME STANDS IN ITS OWN COLUMNS\n"},
      {"H2O over column 27", "M'       AR       H2     H2O",
       "0     ERROR - fort.11, line 5: COLUMN  27 OF A LINE OF THIRD BODIES IS NO PART OF A NAME (NAMES IN COLUMNS 1-8, 10-17, "
       "19-26, ...)\n      LINE: M'       AR       H2     H2O\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read r = read_efficiencies(values, c.names);
    if (std::string(c.message).empty()) {
      // Acceptance alone would not be enough: the three values must also have reached the right
      // species, which shows that a separator was not taken into a name.
      EXPECT_TRUE(r.goon) << r.listing;
      EXPECT_DOUBLE_EQ(at(r.values, Value::kEffAr), 0.83);
      EXPECT_DOUBLE_EQ(at(r.values, Value::kEffH2), 2.4);
      EXPECT_DOUBLE_EQ(at(r.values, Value::kEffH2O), 15.4);
    } else {
      EXPECT_FALSE(r.goon);
      // The message may end before the listing does; where a case stops after the echoed line, the
      // explanation that follows is not compared.
      EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    }
  }
}


// A coefficient of a thermodynamic record moved by a column runs into the
// next 15 columns, and the two fields read two other numbers: refused,
// naming both fields.  Records whose fields abut with whole numbers (a
// minus sign right after a full exponent) are read as written.
TEST_F(MechanismColumns, ThermodynamicCoefficientCutAtTheEdgeOfItsFieldIsRefused) {
  // A record with one line exchanged, and the pair of fields that the message has to name.
  struct Case {
    const char* what;
    // An index into the record counted from 0, so the message must show this number plus one.
    int line;  // 1-3: second to fourth line of the record
    std::string text;
    const char* fields;  // empty: read as written
  };
  // In the second case coefficient 3 covers columns 31-46. The field 31-45 would read
  // 0.03298677E+0, and the next one would begin with the cut digit and read 20.14082404E-02: two
  // valid numbers, both wrong. In the third case the cut digit lands in column 61, behind the four
  // coefficients of that line, so the message names columns 61-75 as well.
  const Case cases[] = {
      {"fields that abut with whole numbers", 2, kN2Record[2], ""},
      {"coefficient 3 one column right: its exponent cut", 2,
       "-0.09227977E+04 0.05980528E+02  0.03298677E+020.14082404E-02-0.03963222E-04", "columns 31-45 and 46-60"},
      {"the last coefficient one column right: its exponent cut", 3,
       " 0.05641515E-07-0.02444854E-10-0.10208999E+04  0.03950372E+02", "columns 46-60 and 61-75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the good record in every round, so that the line exchanged in one case does not
    // stay for the next.
    std::vector<std::string> record = kN2Record;
    record[static_cast<std::size_t>(c.line)] = c.text;
    const Read r = read_thermo_record(record);
    if (std::string(c.fields).empty()) {
      EXPECT_TRUE(r.goon) << r.listing;
      EXPECT_DOUBLE_EQ(r.values[static_cast<std::size_t>(Value::kHigh6)], -922.7977);
      continue;
    }
    EXPECT_FALSE(r.goon);
    // The line of the record is c.line + 1, because index 0 is the name line. The echo is compared
    // without trimming, as none of these texts ends in a blank.
    EXPECT_TRUE(contains(r.listing, "a coefficient runs over the edge of its field\n      (line " +
                                        std::to_string(c.line + 1) + " of the record, " + c.fields +
                                        ", E15.8 each): it would be read as two other numbers\n      Line: " + c.text))
        << r.listing;
  }
}

}  // namespace
