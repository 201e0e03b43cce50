// Every number of the configuration is read as written or refused: a number
// without a decimal point in a field with implied decimals, a number without
// an exponent in the engine block's 1P field, a number that runs past its
// columns or stands beside a blank field.  The message names the block, the
// line of fort.2 (not of its comment-free copy), the columns and both
// readings.  Forms that are read as written stay accepted.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;
using qelpre::FieldUse;
using qelpre::LineLayout;

// ---- The check on one line ------------------------------------------------------

// The layouts of the blocks, as their readers read them: item lines (name
// 1-8, E10.2 in 10-19 and 34-43), the engine block (keyword 1-17, 1PE14.6
// in 19-32), the zone number of a REACTOR line (I3 in 10-12) and a manifold
// vector line whose first coefficient only has a name.
enum class Kind { item, single, point, engine, zone, vector };

// Turns the short test kind into the layout that misread_number checks a line against. The item,
// single and point kinds share the item_line builder and differ just in its second argument, the
// use made of columns 34-43, so a case with the wrong kind tests another rule, not another line
// format.
LineLayout layout_of(Kind k) {
  switch (k) {
    // With the second field unused, text there such as "! 79 per cent" is accepted beside a value
    // in 10-19. A number there is still refused when columns 10-19 are blank: 0.21 in columns
    // 34-37 is reported as standing outside the field.
    case Kind::item: return qelpre::item_line(true, FieldUse::unused);
    case Kind::single: return qelpre::item_line(true);
    // Here columns 34-43 are a number of their own under the same two implied decimals, so a lone
    // 1 in column 43 is refused as 0.01, and 1.0E-3 written in columns 26-31 is refused because
    // the field itself is blank.
    case Kind::point: return qelpre::item_line(true, FieldUse::value);
    case Kind::engine: return qelpre::engine_line(true);
    case Kind::zone: return qelpre::zone_number_line();
    case Kind::vector:
      // One use for each number field, from left to right. The cases below meet the first at
      // columns 5-11 and the last two at 54-62 and 64-72; the two unused ones are the coefficients
      // that carry no name.
      return qelpre::vector_line({FieldUse::value, FieldUse::unused, FieldUse::unused, FieldUse::value, FieldUse::value});
  }
  // Reached just for a value that is none of the enumerators; it keeps a return on every path
  // after the switch.
  return {};
}

// A line that has to be refused, with the sentence expected for it. The sentence is compared
// whole, so a change of wording, of a column number or of the suggested form in misread_number has
// to be followed in the table below.
struct Refused {
  const char* what;
  Kind kind;
  std::string line;
  std::string fault;  // the whole sentence, by hand
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refused.
// Without it a failing case would be printed as raw bytes instead of as the line it is about.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.what << ": \"" << c.line << "\""; }

// Holds no state. It ties the suite to the parameter type, which is why the whole runs further
// down, with other parameters, have a fixture of their own.
class MisreadNumber : public ::testing::TestWithParam<Refused> {};

TEST_P(MisreadNumber, NamesTheColumnsAndBothReadings) {
  const Refused& c = GetParam();
  const auto fault = qelpre::misread_number(c.line, layout_of(c.kind));
  // Has to be an ASSERT: the next line dereferences the optional, which is undefined when no fault
  // was found.
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(*fault, c.fault);
}

// Worked readings. E10.2 puts two decimals into digits without a point: 1000 gives 10.00. With
// 1PE14.6 a number without an exponent is also divided by 10: 2000. gives 200.0, and 2000 gives
// 2000 / 10^6 / 10 = 0.0002. An exponent switches that division off but not the six implied
// decimals, so 2E3 gives 0.000002E3. A number past its field is cut at the edge: 1.1000E+003 in
// columns 11-21 keeps its first nine characters, 1.1000E+0. 3000000000 fills all ten columns,
// leaving no room for a point, hence the advice 3.E9.
INSTANTIATE_TEST_SUITE_P(
    Cases, MisreadNumber,
    ::testing::Values(
        Refused{"a temperature without its point", Kind::item, "T       =      1000",
                "1000 in columns 10-19 is read as 10.00: write 1000."},
        Refused{"a surrounding of 300 K", Kind::single, "TSURR   =       300",
                "300 in columns 10-19 is read as 3.00: write 300."},
        Refused{"NT 100", Kind::item, "NT      =       100", "100 in columns 10-19 is read as 1.00: write 100."},
        Refused{"a number that fills its field", Kind::item, "P       =3000000000",
                "3000000000 in columns 10-19 is read as 30000000.00: write 3.E9"},
        Refused{"one digit", Kind::item, "O2      =         5", "5 in columns 10-19 is read as 0.05: write 5."},
        Refused{"a negative one", Kind::item, "T       =        -5", "-5 in columns 10-19 is read as -0.05: write -5."},
        Refused{"an exponent without a point", Kind::item, "TEND    =       3E2",
                "3E2 in columns 10-19 is read as 0.03E2: write 3.E2"},
        Refused{"the time of a point", Kind::point, "P       =       1.0              1",
                "1 in columns 34-43 is read as 0.01: write 1."},
        Refused{"a decimal comma", Kind::item, "P       =   1,01325",
                "1,01325 in columns 10-19 has a decimal comma: the comma ends the number, the decimal mark is a "
                "point (read as 0.01)"},
        Refused{"an infinite value", Kind::item, "T       =       Inf",
                "columns 10-19 hold \"Inf\", which is not a finite number"},
        Refused{"an amount in columns 20-25", Kind::item, "O2      =             0.21",
                "columns 10-19 are blank and read as 0, while 0.21 stands in columns 23-26, outside the field"},
        Refused{"a value in the time columns of an item", Kind::item, "O2      =                        0.21",
                "columns 10-19 are blank and read as 0, while 0.21 stands in columns 34-37, outside the field"},
        Refused{"a time between the fields", Kind::point, "P       =       1.0      1.0E-3",
                "columns 34-43 are blank and read as 0, while 1.0E-3 stands in columns 26-31, outside the field"},
        Refused{"a value one column right", Kind::single, "CHT1    =     100000.",
                "100000. in columns 15-21 runs past its field, columns 10-19, and is read as 100.00"},
        Refused{"an exponent past column 19", Kind::item, "T       = 1.1000E+003",
                "1.1000E+003 in columns 11-21 runs past its field, columns 10-19, and is read as 1.1000E+0"},
        Refused{"a value from column 9", Kind::item, "O2      1.0",
                "1.0 in columns 9-11 runs past its field, columns 10-19, and is read as 0.0"},
        Refused{"an engine value past column 32", Kind::engine, "ENGINE-SPEED       2.00000000E+03",
                "2.00000000E+03 in columns 20-33 runs past its field, columns 19-32, and is read as 2.00000000E+0"},
        Refused{"an engine value from column 18", Kind::engine, "COMPUTATION-START-1.8E+02",
                "-1.8E+02 in columns 18-25 runs past its field, columns 19-32, and is read as 1.8E+02"},
        Refused{"an engine value without exponent", Kind::engine, "ENGINE-SPEED       2000.",
                "2000. in columns 19-32 is read as 200.0 (a number without an exponent is divided by 10 here): "
                "write 2.0E+03"},
        Refused{"a rod of 0.14 m", Kind::engine, "CONNECTING-ROD     0.14",
                "0.14 in columns 19-32 is read as 0.014 (a number without an exponent is divided by 10 here): "
                "write 1.4E-01"},
        Refused{"an engine value with neither", Kind::engine, "ENGINE-SPEED       2000",
                "2000 in columns 19-32 is read as 0.0002000 (a number without an exponent is divided by 10 here): "
                "write 2.0E+03"},
        Refused{"an engine value without point", Kind::engine, "ENGINE-SPEED       2E3",
                "2E3 in columns 19-32 is read as 0.000002E3: write 2.E3"},
        // A decimal comma past the field, which the field does not read.
        Refused{"a decimal comma past the field", Kind::single, "TSURR   =       1.5,5",
                "1.5,5 in columns 17-21 runs past its field, columns 10-19, and is read as 1.5"},
        // Two signs: the field reads the second, the first is not read.
        Refused{"a minus sign before a plus sign", Kind::engine, "ENGINE-SPEED     -+2.0E+03",
                "-+2.0E+03 in columns 18-26 runs past its field, columns 19-32, and is read as 2.0E+03"},
        Refused{"a point a blank before the field", Kind::point, "P       =   1.01325             . 21",
                ". in column 33 stands outside the fields, apart from the number of columns 34-43, which are read "
                "as 0.21: write the number without blanks, whole in its field"},
        Refused{"a zone number in column 13", Kind::zone, "REACTOR     2",
                "columns 10-12 are blank and read as 0, while 2 stands in column 13, outside the field"},
        Refused{"a zone number past column 12", Kind::zone, "REACTOR    10",
                "10 in columns 12-13 runs past its field, columns 10-12, and is read as 1"},
        Refused{"a zone number with a point", Kind::zone, "REACTOR   2.",
                "columns 10-12 hold \"2.\", which is not a whole number"},
        Refused{"a coefficient without its point", Kind::vector,
                "         10 OH                                        2.00E-01  1.00E+00",
                "10 in columns 5-11 is read as 1.0: write 10."},
        Refused{"the last value one column right, into column 73", Kind::vector,
                "        1.0 H2                                        1.00E-03   1.00E-03",
                "1.00E-03 in columns 66-73 runs past its field, columns 64-72, and is read as 1.00E-0"},
        Refused{"a step one column right", Kind::vector,
                "        1.0 H2O                                       -5.00E-01  1.00E+00",
                "-5.00E-01 in columns 55-63 runs past its field, columns 54-62, and is read as -5.00E-0"}),
    qelkin::testing::CaseName());

// The reading a message shows is the one the edit descriptor gives: the
// record layer reads the written text in the field to the same number.
TEST(MisreadNumber, TheReadingShownIsTheFieldsReading) {
  // The edit descriptor and the kind have to describe the same field, E10.2 with item and 1PE14.6
  // with engine; otherwise the check and the record layer would be compared under different rules.
  struct Case {
    std::string field;
    const char* edit;
    Kind kind;
  };
  // Each text lacks its point, its exponent or both, so each is refused and yields a message to
  // take apart. The negative ones show that the sign survives in the reading and in the suggested
  // form.
  const Case cases[] = {{"1000", "(E10.2)", Kind::item},    {"5", "(E10.2)", Kind::item},
                        {"3E2", "(E10.2)", Kind::item},     {"-1100", "(E10.2)", Kind::item},
                        {"2000.", "(1PE14.6)", Kind::engine}, {"0.14", "(1PE14.6)", Kind::engine},
                        {"2000", "(1PE14.6)", Kind::engine},  {"-180", "(1PE14.6)", Kind::engine},
                        {"2E3", "(1PE14.6)", Kind::engine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The text is right-justified so that it ends in the last column of its field: 18 characters
    // and a width of 14 give columns 19-32, 9 characters and a width of 10 give columns 10-19. A
    // text longer than the width would make the unsigned subtraction wrap round, so new cases must
    // fit their field.
    const std::string line = c.kind == Kind::engine ? "ENGINE-SPEED      " + std::string(14 - c.field.size(), ' ') + c.field
                                                    : "T       =" + std::string(10 - c.field.size(), ' ') + c.field;
    const auto fault = qelpre::misread_number(line, layout_of(c.kind));
    ASSERT_TRUE(fault.has_value());
    // 11 is the length of "is read as ", so this is the position of the first character of the
    // reading. It relies on the wording of the message; a message of another form, such as that
    // for Inf, has no such part.
    const auto from = fault->find("is read as ") + 11;
    // The reading ends at a colon in the item messages ("10.00: write 1000.") and at a blank in
    // engine messages that go on with the remark in brackets ("200.0 (a number ..."), so both
    // characters end it.
    std::string shown = fault->substr(from, fault->find_first_of(" :", from) - from);
    for (char& ch : shown)
      if (ch == 'E') ch = 'e';
    double read = 0.0;
    // The record layer gets the bare text, shorter than the width of the descriptor, and its value
    // is the independent measure: nothing from misread_number goes into it.
    ASSERT_EQ(diviva::fortio::read_string(c.field, c.edit, {read}), diviva::fortio::IoStat::ok);
    // Compares values and not texts, because the message keeps the exponent as written: 3E2 is
    // shown as 0.03E2, and both sides come to 3.
    EXPECT_DOUBLE_EQ(std::strtod(shown.c_str(), nullptr), read) << *fault;
    // And the form the message asks for is read as written.
    const std::string asked = fault->substr(fault->rfind("write ") + 6);
    double again = 0.0;
    ASSERT_EQ(diviva::fortio::read_string(asked, c.edit, {again}), diviva::fortio::IoStat::ok);
    std::string written = c.field;
    // Here strtod reads the original text as an ordinary number, which is what the user meant by
    // it. For 2000 the suggestion 2.0E+03 is read by 1PE14.6 as 2000 again; advice that the field
    // would scale once more fails here.
    EXPECT_DOUBLE_EQ(again, std::strtod(written.c_str(), nullptr)) << asked;
  }
}

// Carries no expected text, since an accepted line is one for which misread_number returns an
// empty optional.
struct Accepted {
  Kind kind;
  std::string line;
};

// Forms that are read as written, and a zero however it is written.
TEST(MisreadNumber, NumbersReadAsWrittenAreAccepted) {
  // Name in columns 1-8, "=" in 9, the value right-justified in 10-19.
  auto item = [](std::string name, const std::string& value) {
    // Pads a short name so that "=" lands in column 9; a name of more than 8 characters would be
    // cut.
    name.resize(8, ' ');
    // The value may have at most 10 characters, or the count of blanks wraps round. Lines with a
    // value elsewhere in the field, or with another character in column 9, are written out in full
    // below.
    return name + "=" + std::string(10 - value.size(), ' ') + value;
  };
  // Zeros pass without a point because implied decimals leave them zero. A blank field passes as
  // long as no number stands beside it, as in the bare REACTOR line. In the vector lines the
  // digits from column 73 on are a card number: 1.00E+0000000010 is 1.00E+00 ending in column 72,
  // followed by 00000010, and must not be taken for a number that runs past its field.
  const Accepted cases[] = {
      {Kind::item, item("T", "1000.")},
      {Kind::item, "T       =1000."},
      {Kind::item, item("T", "1.0E3")},
      {Kind::item, item("ATOL", "1.E-12")},
      {Kind::item, item("O2", ".21")},
      {Kind::item, item("O2", "-.21")},
      {Kind::item, item("TEND", "2.0+03")},
      {Kind::item, item("TEND", "1.5D-3")},
      {Kind::item, item("TSTA", "0")},
      {Kind::item, item("TSTA", "-0")},
      {Kind::item, item("TSTA", "0E5")},
      {Kind::item, item("N2", "3.76") + "           "},
      {Kind::item, item("N2", "3.76") + "                            ! 79 per cent"},
      {Kind::item, "N2      = 3.76"},
      {Kind::item, item("N2", "3.76") + "  (mole)"},
      {Kind::item, "T       =     1000.  ! initial temperature"},  // the remark runs over the time columns
      {Kind::item, "O2      =                 "},
      {Kind::single, item("CHT1", "1.0E+5") + "      remark 2"},
      {Kind::point, item("P", "25.0") + "              1.0E-3"},
      {Kind::point, item("P", "20.0") + "                    0."},
      {Kind::point, item("P", "1.0")},
      {Kind::engine, "ENGINE-SPEED       2.0E+03"},
      {Kind::engine, "COMPUTATION-START -1.8E+02"},
      {Kind::engine, "ENGINE-SPEED      +2.0E+03"},
      {Kind::engine, "ENGINE-SPEED     +2.0E+03"},  // the plus sign left of the field: +2.0E+03 is 2.0E+03
      {Kind::item, "T       +1000."},
      {Kind::zone, "REACTOR +2"},
      {Kind::engine, "DISPLACEMENT      4.5239E-04"},
      {Kind::engine, "EGR-RETAINMENT     0"},
      {Kind::engine, "EGR-RETAINMENT     0."},
      {Kind::engine, "ENGINE-SPEED      2.00000000E+03"},
      {Kind::zone, "REACTOR   2"},
      {Kind::zone, "REACTOR    2"},
      {Kind::zone, "REACTOR"},
      {Kind::zone, "REACTOR  10"},
      {Kind::vector, "        1.0 H2O                                       5.00E-01  1.00E+0000000010"},
      {Kind::vector, "        1.0 H2O                                       5.00E-01 1.000E+0012"},  // a full field, then a card number
      {Kind::vector, "            o2                                           1.E-5   9.99E+9"},
      {Kind::vector, "          0 N2                                        1.00E-03  1.00E-03"},
  };
  for (const Accepted& c : cases) {
    const auto fault = qelpre::misread_number(c.line, layout_of(c.kind));
    // An EXPECT, so that one refused form does not hide the others; the fault text is added to
    // show why the line was refused.
    EXPECT_FALSE(fault.has_value()) << c.line << ": " << fault.value_or("");
  }
}

// ---- Whole runs: block, line of fort.2, columns ----------------------------------------

// The inputs of an example folder (fort.2 may be another file of it; the
// mechanism and thermodynamic data of the hydrogen-air example serve all).
void example_inputs(const std::string& folder, const std::string& config = "fort.2") {
  // The targets below are relative names, so the caller has to create its WorkDir before calling
  // this.
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples";
  // Whatever the configuration is called in the example folder, it becomes fort.2, the name used
  // by the edits and the messages. Without overwrite_existing, copy_file throws when the target is
  // already there.
  fs::copy_file(ex / folder / config, "fort.2", fs::copy_options::overwrite_existing);
  for (const char* f : {"fort.4", "fort.9"})
    fs::copy_file(ex / "h2-air" / f, f, fs::copy_options::overwrite_existing);
}

// A valid example and one edit that spoils it. The folder and config pick the input, from and to
// are the edit, and message is searched for in the listing, so it may be a part of it or run over
// several lines.
struct RunRefused {
  const char* what;
  const char* folder;
  const char* config;
  std::string from, to;  // the edit of fort.2
  std::string message;   // part of the listing
};

// Prints the title alone, because the edit and the message may hold line breaks.
void PrintTo(const RunRefused& c, std::ostream* os) { *os << c.what; }

class RefusedRun : public ::testing::TestWithParam<RunRefused> {};

// Checks the path that the single-line tests leave out: the fault has to come through the block's
// reader into the listing, with the block name and the line number of the file as the user wrote
// it, and end the run with status 1.
TEST_P(RefusedRun, NamesTheBlockAndTheLineOfFort2) {
  const RunRefused& c = GetParam();
  // Each case gets a work directory of its own, made before the inputs are copied and kept until
  // the listing has been checked.
  qelkin::testing::WorkDir wd;
  example_inputs(c.folder, c.config);
  edit("fort.2", c.from, c.to);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
  // The listing has to end with the banner, so output printed after it, as by a run that went on
  // past the error, fails the case.
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  // Never the copy, which the user did not write.
  EXPECT_FALSE(contains(r.listing, "fort.10")) << r.listing;
}

// Line numbers by hand from the example files (their comment lines count).
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRun,
    ::testing::Values(
        RunRefused{"temperature without point", "h2-air", "fort.2", "T       =     1000. ", "T       =      1000 ",
                   "1     ERROR - CONDITIONS block, line 21 of fort.2: \"T       =      1000\"\n"
                   "      1000 in columns 10-19 is read as 10.00: write 1000.\n"
                   "      ERROR - Wrong operation of HOICON\n"},
        RunRefused{"oxygen in columns 20-25", "h2-air", "fort.2", "O2      =       1.0 ",
                   "O2      =             1.0",
                   "1     ERROR - CONDITIONS block, line 25 of fort.2: \"O2      =             1.0\"\n"
                   "      columns 10-19 are blank and read as 0, while 1.0 stands in columns 23-25, outside the field\n"},
        RunRefused{"surroundings at 300 written without point", "h2-air-wall", "fort.2", "TSURR   =      300. ",
                   "TSURR   =       300 ",
                   "      ERROR - HEATTRANS block, line 28 of fort.2: \"TSURR   =       300\"\n"
                   "      300 in columns 10-19 is read as 3.00: write 300.\n"},
        RunRefused{"CHT1 one column right", "h2-air-wall", "fort.2", "CHT1    =    1.0E+5 ", "CHT1    =     100000.",
                   "      ERROR - HEATTRANS block, line 29 of fort.2: \"CHT1    =     100000.\"\n"
                   "      100000. in columns 15-21 runs past its field, columns 10-19, and is read as 100.00\n"},
        RunRefused{"zone at 1100 without point", "h2-air-multizone", "fort.2", "T       =     1100.",
                   "T       =      1100",
                   "      ERROR - MULTIZONE block, line 28 of fort.2: \"T       =      1100\"\n"
                   "      1100 in columns 10-19 is read as 11.00: write 1100.\n"},
        RunRefused{"zone temperature past column 19", "h2-air-multizone", "fort.2", "T       =     1100.",
                   "T       = 1.1000E+003",
                   "      ERROR - MULTIZONE block, line 28 of fort.2: \"T       = 1.1000E+003\"\n"
                   "      1.1000E+003 in columns 11-21 runs past its field, columns 10-19, and is read as 1.1000E+0\n"},
        RunRefused{"zone number in column 13", "h2-air-multizone", "fort.2", "REACTOR   2", "REACTOR     2",
                   "      ERROR - MULTIZONE block, line 26 of fort.2: \"REACTOR     2\"\n"
                   "      columns 10-12 are blank and read as 0, while 2 stands in column 13, outside the field\n"},
        RunRefused{"engine speed without exponent", "h2-air-engine-firing", "fort.2", "ENGINE-SPEED       2.0E+03",
                   "ENGINE-SPEED       2000.",
                   "      ERROR - ENGINESIMULATION block, line 32 of fort.2: \"ENGINE-SPEED       2000.\"\n"
                   "      2000. in columns 19-32 is read as 200.0 (a number without an exponent is divided by 10 here): "
                   "write 2.0E+03\n"},
        RunRefused{"displacement without exponent", "h2-air-engine-firing", "fort.2",
                   "DISPLACEMENT      4.5239E-04", "DISPLACEMENT      0.0045239",
                   "      0.0045239 in columns 19-32 is read as 0.00045239 (a number without an exponent is divided by "
                   "10 here): write 4.5239E-03\n"},
        RunRefused{"engine speed past column 32", "h2-air-engine-firing", "fort.2", "ENGINE-SPEED       2.0E+03",
                   "ENGINE-SPEED       2.00000000E+03",
                   "      2.00000000E+03 in columns 20-33 runs past its field, columns 19-32, and is read as "
                   "2.00000000E+0\n"},
        RunRefused{"a stream amount without point", "h2-air-ildm", "fort.2.2d",
                   "O2      =        1.\nN2      =      3.76\nEND\nMIXP", "O2      =         1\nN2      =      3.76\nEND\nMIXP",
                   "1     ERROR - FUEL block, line 36 of fort.2: \"O2      =         1\"\n"
                   "      1 in columns 10-19 is read as 0.01: write 1.\n      ERROR - Wrong operation of CHICON\n"},
        RunRefused{"a coefficient without point", "h2-air-ildm", "fort.2.2d",
                   "        1.0 OH                                        2.00E-01",
                   "         10 OH                                        2.00E-01",
                   "0     ERROR - Parametrization block, line 19 of fort.2: \"         10 OH      "},
        // The messages of a block that has no END line or holds a remark in
        // columns that are read: no longer about the copy fort.10.
        RunRefused{"no END after the conditions", "h2-air", "fort.2", "N2      =      3.76 \nEND\n",
                   "N2      =      3.76 \n",
                   "0     ERROR - The CONDITIONS block of line 17 of fort.2 has no END line: the file ends after line "
                   "26\n"},
        RunRefused{"no END after the wall block", "h2-air-wall", "fort.2", "CHT1    =    1.0E+5 \nEND",
                   "CHT1    =    1.0E+5 ",
                   "0     ERROR - The HEATTRANS block of line 26 of fort.2 has no END line: the file ends after line "
                   "29\n"},
        RunRefused{"no END before the next block", "h2-air-wall", "fort.2", "CHT1    =    1.0E+5 \nEND",
                   "CHT1    =    1.0E+5 \nCONDITIONS",
                   "1     ERROR - HEATTRANS block, line 30 of fort.2: \"CONDITIONS\"\n"
                   "      this heading stands inside the HEATTRANS block of line 26: that block has no END line\n"},
        RunRefused{"no END after the engine block", "h2-air-engine-firing", "fort.2",
                   "COMPUTATION-END    6.0E+01\nEND", "COMPUTATION-END    6.0E+01",
                   "0     ERROR - The ENGINESIMULATION block of line 25 of fort.2 has no END line: the file ends after "
                   "line 34\n"},
        RunRefused{"an option value that is not a number", "h2-air", "fort.2", "TIGN   99/", "TIGN    x/",
                   "1     ERROR - OPTIONS block, line 11 of fort.2: \"TIGN    x/MOLE     /         /         /   "
                   "      /         /         /\"\n      columns 7-9 hold \"  x\", which is not a whole number: an "
                   "option value is a whole number in its columns\n"}),
    qelkin::testing::CaseName());

// The examples' forms still pass: a whole run of each kind of block with
// every value written with its point (and, in the engine block, its
// exponent), zeros written 0, FOUR-STROKE as it stands.
TEST(NumberFieldsInRuns, ValidFormsStillPass) {
  // There is no message to compare: a case passes when the edited configuration runs with status
  // 0.
  struct Case {
    const char* folder;
    const char* config;
    std::string from, to;
  };
  // The edits change the form and not the meaning: a zero without its point, remarks and a time of
  // zero after a value, the zone number moved from column 11 to 10 inside its field 10-12.
  // FOUR-STROKE must pass with a plain 1, though ENGINE-SPEED with a plain 2000 is refused. The
  // last case replaces a text by itself and so runs fort.2.2d as it stands.
  const Case cases[] = {
      {"h2-air", "fort.2", "TSTA    =        0. ", "TSTA    =         0 "},
      {"h2-air", "fort.2", "T       =     1000. ", "T       =     1000.                         ! initial"},
      {"h2-air", "fort.2", "N2      =      3.76 ", "N2      =      3.76                         ! 79 per cent"},
      {"h2-air", "fort.2", "P       =   1.01325 ", "P       =   1.01325                  0."},
      {"h2-air-engine-firing", "fort.2", "FOUR-STROKE             1.", "FOUR-STROKE             1"},
      {"h2-air-multizone", "fort.2", "REACTOR   2", "REACTOR  2"},
      {"h2-air-ildm", "fort.2.2d", "N2      =      3.76\nEND\nMIXP", "N2      =      3.76\nEND\nMIXP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    qelkin::testing::WorkDir wd;
    example_inputs(c.folder, c.config);
    edit("fort.2", c.from, c.to);
    const ProgramRun r = run_qelpre();
    // The listing is shown on failure, since it holds the message of the refusal that should not
    // have happened.
    EXPECT_EQ(r.status, 0) << r.listing;
  }
}

// A plus sign in the column before a field, touching its number, is read as
// written: the run gives the problem file of the line without it.
TEST(NumberFieldsInRuns, APlusSignBeforeTheFieldGivesTheSameProblemFile) {
  // Lives outside the loop because each pass has its own work directory: it carries the problem
  // file of the first pass over to the second.
  std::string written;
  // The order matters: the pass without the plus sign has to come first, as it supplies the text
  // that the other is compared with.
  for (const bool plus : {false, true}) {
    qelkin::testing::WorkDir wd;
    example_inputs("h2-air");
    // The plus sign takes the place of "=" in column 9 and the digits start in column 10, so the
    // field itself holds 1000. with its point. Both texts are 20 characters long, which leaves the
    // rest of the line in its columns.
    if (plus) edit("fort.2", "T       =     1000. ", "T       +1000.      ");
    const ProgramRun r = run_qelpre();
    // Stops the test at a failed run, which would leave no valid problem file to compare.
    ASSERT_EQ(r.status, 0) << r.listing;
    const std::string fort3 = qelkin::testing::read_file("fort.3");
    // Two empty files would be equal and let the comparison pass without having compared anything.
    ASSERT_FALSE(fort3.empty());
    if (!plus) written = fort3;
    else EXPECT_EQ(fort3, written);
  }
}

}  // namespace
}  // namespace qelpretest
