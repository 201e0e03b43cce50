// The data files in whole runs of the built preprocessor: the thermodynamic
// data fort.9 (its first lines, the names of its records, a record that
// cannot be read) and the engine's exhaust file fort.32 and zone-fraction file
// fort.33.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine_support.h"
#include "qelpre_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

class DataFiles : public qelkin::testing::InWorkDir {};

// The lines put together again, each ended by a newline.
std::string joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

// Replaces line `n` (from 1) of `file` by `line`.
void replace_line(const char* file, int n, const std::string& line) {
  auto lines = lines_of(read_file(file));
  ASSERT_LT(static_cast<std::size_t>(n - 1), lines.size());
  lines[static_cast<std::size_t>(n - 1)] = line;
  write_file(file, joined(lines));
}

// Inserts `line` before line `n` (from 1) of `file`; n past the last line
// appends it.
void insert_line(const char* file, int n, const std::string& line) {
  auto lines = lines_of(read_file(file));
  ASSERT_LE(static_cast<std::size_t>(n - 1), lines.size());
  lines.insert(lines.begin() + (n - 1), line);
  write_file(file, joined(lines));
}

// Removes line `n` (from 1) of `file`.
void remove_line(const char* file, int n) {
  auto lines = lines_of(read_file(file));
  ASSERT_LT(static_cast<std::size_t>(n - 1), lines.size());
  lines.erase(lines.begin() + (n - 1));
  write_file(file, joined(lines));
}

// ---- The order of the lines of fort.4 and fort.9 ------------------------------------

// The example's files with one line added, changed or spoilt: each is read
// as written (the problem file of the example), or refused with a message
// naming the file and the line, written here by hand.
struct TextCase {
  const char* what;
  std::function<void()> spoil;
  std::string message;  // the end of the listing before the banner; "" when read as written
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class TextOrder : public DataFiles, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextOrder, IsReadAsWrittenOrRefusedNamingTheLine) {
  const TextCase& c = GetParam();
  h2_air_inputs();
  const ProgramRun example = run_qelpre();
  ASSERT_EQ(example.status, 0) << example.listing;
  const std::string fort3 = read_file("fort.3");
  c.spoil();
  const ProgramRun r = run_qelpre();
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(read_file("fort.3"), fort3);
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, c.message + kBanner)) << r.listing;
}

const std::string kReaction = "H       +O2      =O       +OH                 1.000E+14 0.0000    0.0000";
// Reaction line 8 of the example's fort.4, O + H2 = H + OH.
const std::string kLine8 = "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918";
const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextOrder,
    ::testing::Values(
        // The mechanism ends in line 37, the COLL block in line 50: a
        // reaction after them was dropped.
        TextCase{"fort.4 reaction after the COLL block", [] { insert_line("fort.4", 51, kReaction); },
                 "0     ERROR - fort.4, line 51: a line after the end of the mechanism (line 37) that no block reads\n"
                 "      reactions stand before the end of the mechanism; after it come only the blocks COLL and COMP\n"
                 "      Line: " + kReaction + "\n \n"},
        // 000 ends the mechanism as END does: the six reactions after it
        // were dropped.
        TextCase{"fort.4 reactions after 000", [] { insert_line("fort.4", 31, "000"); },
                 "0     ERROR - fort.4, line 32: a line after the end of the mechanism (line 31) that no block reads\n"
                 "      reactions stand before the end of the mechanism; after it come only the blocks COLL and COMP\n"
                 "      Line: OH      +HO2     =O2      +H2O                1.450E+13 0.0000   -2.0920\n \n"},
        // The COLL heading was read as a reaction: "UNKNOWN SPECIES -COLL-".
        TextCase{"fort.4 END of the mechanism left out", [] { remove_line("fort.4", 37); },
                 "0     ERROR - MECHANISM block, line 37 of fort.4: \"COLL\"\n"
                 "      this heading stands inside the MECHANISM block of line 5: that block has no END line\n"
                 "      write END (or 000) in columns 1-3 after the last reaction\n \n"},
        // The COMP heading was read as a line of third bodies.
        TextCase{"fort.4 END of the COLL block left out",
                 [] {
                   replace_line("fort.4", 50, "COMP");
                   insert_line("fort.4", 51, "  0");
                 },
                 "0     ERROR - COLL block, line 50 of fort.4: \"COMP\"\n"
                 "      this heading stands inside the COLL block of line 38: that block has no END line\n"
                 "      write END in columns 1-3 after the last line of efficiencies\n \n"},
        // END and 000 are headings: case is ignored, as in MECH, COLL and
        // COMP.  "end" was a reaction line of an unknown species.
        TextCase{"fort.4 end of the mechanism in lower case", [] { replace_line("fort.4", 37, "end"); }, ""},
        TextCase{"fort.4 End of the mechanism in mixed case", [] { replace_line("fort.4", 37, "End"); }, ""},
        TextCase{"fort.4 end of the COLL block in lower case", [] { replace_line("fort.4", 50, "end"); }, ""},
        // A blank efficiency was read as 0.0 for H2O.
        TextCase{"fort.4 blank efficiency under a name",
                 [] { replace_line("fort.4", 41, "            0.830    2.400"); },
                 "0     ERROR - fort.4, line 41: COLUMNS 28-35 ARE BLANK AND READ AS 0, WHILE H2O STANDS ABOVE THEM IN "
                 "LINE 40\n"
                 "      LINE:             0.830    2.400\n"
                 "      EACH NAME OF THE LINE ABOVE HAS ITS EFFICIENCY IN ITS OWN COLUMNS, ONE UNDER THE OTHER\n \n"},
        // A fourth efficiency with no name above it was dropped.
        TextCase{"fort.4 efficiency without a name above it",
                 [] { replace_line("fort.4", 49, "            0.380    0.730    3.650    1.000"); },
                 "0     ERROR - fort.4, line 49: 1.000 IN COLUMNS 37-44 HAS NO NAME ABOVE IT IN LINE 48 AND IS NOT READ\n"
                 "      LINE:             0.380    0.730    3.650    1.000\n"
                 "      EACH NAME OF THE LINE ABOVE HAS ITS EFFICIENCY IN ITS OWN COLUMNS, ONE UNDER THE OTHER\n \n"},
        // The COLL block of fort.2 is read by the same reader.
        TextCase{"fort.2 COLL block with a blank efficiency under a name",
                 [] {
                   auto lines = lines_of(read_file("fort.4"));
                   std::string coll;
                   for (std::size_t k = 37; k < 50; ++k) coll += lines[k] + "\n";
                   coll.replace(coll.find("   15.400"), 9, "");
                   for (int k = 0; k < 13; ++k) remove_line("fort.4", 38);
                   write_file("fort.2", read_file("fort.2") + coll);
                 },
                 "0     ERROR - fort.2, line 31: COLUMNS 28-35 ARE BLANK AND READ AS 0, WHILE H2O STANDS ABOVE THEM IN "
                 "LINE 30\n"
                 "      LINE:             0.830    2.400\n"
                 "      EACH NAME OF THE LINE ABOVE HAS ITS EFFICIENCY IN ITS OWN COLUMNS, ONE UNDER THE OTHER\n \n"},
        // The lines of fort.2's COLL block come from the walk of the
        // configuration: with comment lines before the block (left out of
        // the comment-free copy) the message names the lines of fort.2.
        TextCase{"fort.2 COLL block after comment lines, with a species twice in a line",
                 [] {
                   auto lines = lines_of(read_file("fort.4"));
                   std::string coll = "---- efficiencies of the third bodies\n**** (moved from the mechanism)\n";
                   for (std::size_t k = 37; k < 50; ++k) coll += lines[k] + "\n";
                   coll.replace(coll.find("H2O", coll.find("M'''''")), 3, "AR ");
                   for (int k = 0; k < 13; ++k) remove_line("fort.4", 38);
                   write_file("fort.2", read_file("fort.2") + coll);
                 },
                 "0     ERROR - fort.2, line 40: SPECIES AR STANDS TWICE IN ONE LINE OF THIRD BODIES (COLUMNS 10-17 AND "
                 "28-35)\n"
                 "      EACH SPECIES TAKES ONE EFFICIENCY; LINE: M'''''   AR       H2       AR\n \n"},
        // OH one column left was read as H, with the flag O, and then named
        // by the mechanism: "UNKNOWN SPECIES -OH-".
        TextCase{"fort.2 SPECIES name one column left",
                 [] { replace_line("fort.2", 14, "H2      *O2      *H       ,O       OH       *H2O     *HO2     ,"); },
                 "1     ERROR - SPECIES block, line 14 of fort.2: \"H2      *O2      *H       ,O       OH       *H2O     "
                 "*HO2     ,\"\n"
                 "      column 36 (\"O\") is no part of a name or flag: names stand in columns 1-8, 10-17, 19-26 ..., "
                 "a flag (*, +, > or $) in the column after each; a name moved off its columns is read as another "
                 "name\n"},
        // The x was taken as no flag.
        TextCase{"fort.2 SPECIES letter in a flag column",
                 [] { replace_line("fort.2", 15, "H2O2    xN2      ,AR      ,"); },
                 "1     ERROR - SPECIES block, line 15 of fort.2: \"H2O2    xN2      ,AR      ,\"\n"
                 "      column 9 (\"x\") is no part of a name or flag: names stand in columns 1-8, 10-17, 19-26 ..., "
                 "a flag (*, +, > or $) in the column after each; a name moved off its columns is read as another "
                 "name\n"},
        // The reaction was shown framed, without its line.
        TextCase{"fort.4 unknown species in a reaction",
                 [] { replace_line("fort.4", 8, "O       +CH4     =H       +OH                 3.870E+04 2.7000   26.1918"); },
                 "0     UNKNOWN SPECIES -CH4     -IN THE FOLLOWING REACTION\n"
                 " ===============================================================================\n"
                 " O       +CH4     =H       +OH                 0.387E+05    2.7      26.2\n"
                 "===============================================================================\n"
                 "      fort.4, line 8: the reaction above\n \n"},
        // "wrong symbol of third body" named neither the file nor the line.
        TextCase{"fort.4 a COLL line of a third body the mechanism does not use",
                 [] { replace_line("fort.4", 48, "M(12)    AR       H2       H2O"); },
                 "1     ERROR: wrong symbol of third body : M(12)   \n"
                 "      fort.4, line 48: M(12)    AR       H2       H2O\n"
                 "      a line of third bodies begins with one of M', M'', M''', M'''', M''''' (up to the highest "
                 "symbol the mechanism uses; M takes no line)\n \n"},
        // Read as no complex reaction: the two lines after it were then
        // "a line after the end of the mechanism".
        TextCase{"fort.4 COMP count one column right",
                 [] { write_file("fort.4", read_file("fort.4") + "COMP\n   1\n"); },
                 "0     ERROR - fort.4, line 52: the count of the COMP block of line 51 is not read as written\n"
                 "      \"1\" STANDS FROM COLUMN 4, WHERE NOTHING IS READ: THE NUMBER OF COMPLEX REACTIONS STANDS IN "
                 "COLUMNS 1-3 (I3), RIGHT-ALIGNED\n"
                 "      Line:    1\n \n"},
        TextCase{"fort.4 second MECHANISM block",
                 [] {
                   insert_line("fort.4", 51, "MECHANISM");
                   insert_line("fort.4", 52, kReaction);
                   insert_line("fort.4", 53, "END");
                 },
                 "0     ERROR - fort.4, line 51: a second mechanism heading\n"
                 "      the mechanism is read from its heading in line 5 to its end in line 37; a mechanism has one "
                 "heading, and all its reactions stand before its end\n"
                 "      Line: MECHANISM\n \n"},
        TextCase{"fort.4 second COLL block",
                 [] {
                   insert_line("fort.4", 51, "COLL");
                   insert_line("fort.4", 52, "END");
                 },
                 "0     ERROR - fort.4, line 51: a second COLL block\n"
                 "      the block of line 38 is the one read; a mechanism text holds it once\n"
                 "      Line: COLL\n \n"},
        // Before, "Wrong symbol"-like messages without a line, or a
        // reaction without educts.
        TextCase{"fort.4 blank line among the reactions", [] { insert_line("fort.4", 11, ""); },
                 "0     ERROR - fort.4, line 11 is blank, inside the mechanism (from its heading in line 5): a blank "
                 "line is no reaction\n"
                 "      write a reaction there, or leave the line out\n"
                 "      Line: \n \n"},
        // The line was listed with A = 0.
        TextCase{"fort.4 tab in a reaction line",
                 [] { replace_line("fort.4", 8, "O       +H2      =H       +OH\t\t\t3.870E+04 2.7000   26.1918"); },
                 "0     ERROR - fort.4, line 8, column 30 holds a tab\n"
                 "      the columns of a mechanism line count a tab as one character, not as the blanks an editor "
                 "shows for it: write blanks\n"
                 "      Line: O       +H2      =H       +OH\t\t\t3.870E+04 2.7000   26.1918\n \n"},
        TextCase{"fort.4 NUL in a name of a reaction",
                 [] { replace_line("fort.4", 8, "O       +H2" + kNul + kLine8.substr(12)); },
                 "0     ERROR - fort.4, line 8, column 12 holds the byte 00 (hexadecimal), which is no part of a name\n"
                 "      names are written in letters, digits and marks of ASCII, each in its own columns\n"
                 "      Line: O       +H2" + kNul + kLine8.substr(12) + "\n \n"},
        // The efficiency of H2O was dropped with "H2O... not found in
        // species list".
        TextCase{"fort.4 UTF-8 character in a COLL name",
                 [] { replace_line("fort.4", 48, "M'''''   AR       H2       H2O\xC3\xA9"); },
                 "0     ERROR - fort.4, line 48, COLUMN  31 OF A LINE OF THIRD BODIES HOLDS THE BYTE C3 (HEXADECIMAL), "
                 "WHICH IS NO PART OF A NAME\n"
                 "      LINE: M'''''   AR       H2       H2O\xC3\xA9\n \n"},
        TextCase{"fort.4 NUL in a COLL name", [] { replace_line("fort.4", 48, "M'''''   AR       H2       H2O" + kNul); },
                 "0     ERROR - fort.4, line 48, COLUMN  31 OF A LINE OF THIRD BODIES HOLDS THE BYTE 00 (HEXADECIMAL), "
                 "WHICH IS NO PART OF A NAME\n"
                 "      LINE: M'''''   AR       H2       H2O" + kNul + "\n \n"},
        // AR took the later of its two efficiencies.
        TextCase{"fort.4 species twice in one COLL line",
                 [] { replace_line("fort.4", 48, "M'''''   AR       H2       AR"); },
                 "0     ERROR - fort.4, line 48: SPECIES AR STANDS TWICE IN ONE LINE OF THIRD BODIES (COLUMNS 10-17 AND "
                 "28-35)\n"
                 "      EACH SPECIES TAKES ONE EFFICIENCY; LINE: M'''''   AR       H2       AR\n \n"},
        // M' took the efficiencies of its later line.
        TextCase{"fort.4 a third body twice in the COLL block",
                 [] { replace_line("fort.4", 44, "M'       AR       H2O      N2       O2"); },
                 "0     ERROR - fort.4, line 44: THIRD BODY M' STANDS TWICE IN THE COLL BLOCK (LINES 40 AND 44)\n"
                 "      EACH THIRD BODY TAKES ONE LINE OF NAMES AND ONE OF EFFICIENCIES\n \n"},
        // The block of fort.2 was left unread without a word.
        TextCase{"a COLL block in fort.2 besides the one of fort.4",
                 [] {
                   write_file("fort.2", read_file("fort.2") + "COLL\nM'       AR       H2       H2O\n"
                                                              "            0.830    2.400   15.400\nEND\n");
                 },
                 "0     ERROR - fort.2, line 28: a second COLL block\n"
                 "      the block of fort.4, line 38 is the one read; the efficiencies stand in one of the two files\n \n"},
        TextCase{"fort.4 blank line inside the COLL block", [] { insert_line("fort.4", 49, ""); },
                 "0     ERROR - fort.4, line 49 IS BLANK, INSIDE THE COLLISION EFFICIENCIES (COLL): A LINE OF "
                 "EFFICIENCIES STANDS THERE\n"
                 "      A BLANK LINE WOULD BE READ AS ONE OF NO NAMES OR OF EFFICIENCIES 0\n \n"},
        TextCase{"fort.4 blank lines between and after the blocks",
                 [] {
                   insert_line("fort.4", 38, "");
                   insert_line("fort.4", 52, "");
                 },
                 ""},
        // With H2O last the record's real fourth line was dropped and the
        // blank line read as coefficients 0: the mixture no longer ignited,
        // with success.  Here AR is last.
        TextCase{"fort.9 blank line inside the last record", [] { insert_line("fort.9", 42, ""); },
                 "0     ERROR - Thermodynamic data: fort.9, line 42 is blank, as line 4 of the record of AR beginning in "
                 "line 39;\n"
                 "      a record is four lines, without blank lines inside it or between records (a blank line would "
                 "be read\n"
                 "      as numbers 0, and every line after it as the line before)\n"},
        TextCase{"fort.9 blank line between records", [] { insert_line("fort.9", 7, ""); },
                 "0     ERROR - Thermodynamic data: fort.9, line 7 is blank, where a record begins;\n"
                 "      a record is four lines, without blank lines inside it or between records (a blank line would "
                 "be read\n"
                 "      as numbers 0, and every line after it as the line before)\n"},
        TextCase{"fort.9 text after the last record", [] { insert_line("fort.9", 43, "END"); },
                 "0     ERROR - Thermodynamic data: the record of fort.9 beginning in line 43 cannot be read, and the "
                 "reading stops there:\n"
                 "      the file ends within it, after 1 of its 4 lines\n"
                 "      Line: END\n"},
        TextCase{"fort.9 NUL in a name",
                 [] {
                   replace_line("fort.9", 15,
                                "O2" + kNul + "     GRI-Mech 3.0    O   2                    200.000  3500.000 1000.00");
                 },
                 "0     ERROR - Thermodynamic data: fort.9, line 15, column 3 holds the byte 00 (hexadecimal), which is "
                 "no part of a name;\n"
                 "      columns 1-8 name the species, in letters, digits and marks of ASCII\n"
                 "      Line: O2" + kNul + "     GRI-Mech 3.0    O   2                    200.000  3500.000 1000.00\n"},
        TextCase{"fort.9 blank lines after the last record",
                 [] {
                   insert_line("fort.9", 43, "");
                   insert_line("fort.9", 44, "");
                 },
                 ""}),
    qelkin::testing::CaseName());

// ---- fort.9 ----------------------------------------------------------------------

// The temperatures of N2 (line 35 of the example's fort.9) moved three
// columns left: "5000.000" begins in column 56, the lower limit's field
// reads 300.0005 and the upper limit's 0.0001 K.
TEST_F(DataFiles, TemperaturesMovedAcrossTheirFieldsAreRefusedNamingTheLineOfFort9) {
  h2_air_inputs();
  const std::string shifted = "N2      GRI-Mech 3.0    N   2                 300.000  5000.000 1000.00";
  ASSERT_EQ(lines_of(read_file("fort.9"))[34], "N2      GRI-Mech 3.0    N   2                    300.000  5000.000 1000.00");
  replace_line("fort.9", 35, shifted);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing,
                        "0     ERROR - Thermodynamic data of species N2       in fort.9, line 35: a temperature runs over "
                        "the edge of its field into column 57\n"
                        "      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)\n"
                        "      Line: " + shifted + "\n"
                        "      Written: \"5000.000\" in columns 56-63; read as lower temperature limit 300.0005 (columns "
                        "47-56) and upper temperature limit 0.0001 (columns 57-66)\n" + kBanner))
      << r.listing;
}

// Digits after a blank beside the switch temperature, past its field
// ("1000.00 0" up to column 76): before, read as 1000.00 without a word; a
// blank inside a number is refused everywhere.  (The record's line number
// in column 80 of a CHEMKIN file stays read as written.)
TEST_F(DataFiles, ATemperatureWithABlankInsideItPastItsFieldIsRefusedInFort9) {
  h2_air_inputs();
  const std::string spoilt = "N2      GRI-Mech 3.0    N   2                    300.000  5000.000 1000.00 0";
  replace_line("fort.9", 35, spoilt);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing,
                        "0     ERROR - Thermodynamic data of species N2       in fort.9, line 35: a temperature stands "
                        "apart from the number of its field, a blank between, in columns that are not read\n"
                        "      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)\n"
                        "      Line: " + spoilt + "\n"
                        "      Written: \"1000.00 0\" in columns 68-76; read as switch temperature 1000 (columns "
                        "67-74) and column 76 not read\n" + kBanner))
      << r.listing;
}

// The second line of the O2 record (line 16) one column right: its third
// field, "3-7.57966669E-0", cannot be read.  The listing names that line
// and the record, and O2 as the species whose record it is, not as a
// species missing from the data; the records after it are read.
TEST_F(DataFiles, ARecordThatCannotBeReadIsNamedByItsLineOfFort9) {
  h2_air_inputs();
  const std::string line16 = " 3.28253784E+00 1.48308754E-03-7.57966669E-07 2.09470555E-10-2.16717794E-14";
  ASSERT_EQ(lines_of(read_file("fort.9"))[15], line16);
  replace_line("fort.9", 16, " " + line16);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing,
                        "0     ERROR - Thermodynamic data: the record of fort.9 beginning in line 15 cannot be read, and "
                        "the reading goes on after it:\n"
                        "      fort.9, line 16, columns 31-45 (E15.8): \"3-7.57966669E-0\" is not a number\n"
                        "      Line:  " + line16 + "\n"
                        "      Records not read for that reason: O2 (line 15)\n" + kBanner))
      << r.listing;
  EXPECT_FALSE(contains(r.listing, "not found")) << r.listing;
  EXPECT_FALSE(contains(r.listing, "fort.12")) << r.listing;
}

// A configuration of O2 and one more species, with no reactions.
void two_species(const std::string& second, const std::vector<Thermo>& records) {
  std::string n = second;
  n.resize(8, ' ');
  write_file("fort.2", text({"OPTIONS", "TSO      /", "END", "SPECIES", "O2      ," + n + ",", "END", "CONDITIONS",
                             "TEND    =    1.0E-3 ", "NT      =       10. ", "T       =     1000. ",
                             "P       =   1.01325 ", "V       =       1.0 ", "O2      =        1. ", n + "=        4. ",
                             "END"}));
  write_file("fort.4", empty_mechanism());
  write_file("fort.9", thermo_text(records));
}

// The layout of examples/h2-air/convert_gri.py: the name in columns 1-8 and
// the source from column 9.  A species of 8 characters, NITROGEN, takes the
// record "NITROGENGRI-Mech 3.0", and its problem file is that of the same
// data named N2.
TEST_F(DataFiles, AnEightCharacterNameFollowedByTextServesItsSpecies) {
  Thermo o2g = o2(), n2g = n2();
  o2g.name = "O2      GRI-Mech 3.0";
  n2g.name = "N2      GRI-Mech 3.0";
  two_species("N2", {o2g, n2g});
  const ProgramRun n2_run = run_qelpre();
  ASSERT_EQ(n2_run.status, 0) << n2_run.listing;
  std::string expected = read_file("fort.3");
  for (std::size_t at = expected.find("N2      "); at != std::string::npos; at = expected.find("N2      ", at + 8))
    expected.replace(at, 8, "NITROGEN");

  n2g.name = "NITROGENGRI-Mech 3.0";
  two_species("NITROGEN", {o2g, n2g});
  const ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(read_file("fort.3"), expected);
  EXPECT_TRUE(contains(r.listing, "0     NOTE - Species NITROGEN takes the record of fort.9 beginning in line 5: its "
                                  "name fills columns 1-8,\n"
                                  "      and text follows from column 9 (\"NITROGENGRI-Mech\")\n"))
      << r.listing;
}

// Element slots "4(A2,I3)" from column 25: a symbol or a count written
// across them gives a symbol that is no element.  Before, the run ended
// with "element H1 not found in elements list", naming neither the file
// nor the line.
struct SlotCase {
  const char* what;
  std::string elements;  // columns 25-44 of the first line of NC7H16
  std::string message;   // the refusal, by hand; "" when read as written
};

void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }

class ElementSlots : public DataFiles, public ::testing::WithParamInterface<SlotCase> {};

// fort.9 of O2 and `name`, whose first line is line 5 of the file, first
// with `name` as `written`, then as `changed`: the second run writes the
// first's fort.3 when `message` is empty, and is refused naming the species,
// the line and `message`, and showing the line, when it is not.
void expect_line5_read_or_refused(const std::string& name, const Thermo& written, const Thermo& changed,
                                  const std::string& message) {
  two_species(name, {o2(), written});
  const ProgramRun first = run_qelpre();
  ASSERT_EQ(first.status, 0) << first.listing;
  const std::string fort3 = read_file("fort.3");
  two_species(name, {o2(), changed});
  const ProgramRun r = run_qelpre();
  if (message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(read_file("fort.3"), fort3);
    return;
  }
  EXPECT_EQ(r.status, 1);
  std::string shown = lines_of(read_file("fort.9"))[4];
  shown.erase(shown.find_last_not_of(' ') + 1);
  std::string padded = name;
  padded.resize(8, ' ');
  EXPECT_TRUE(ends_with(r.listing, "0     ERROR - Thermodynamic data of species " + padded + " in fort.9, line 5: " +
                                       message + "\n      Line: " + shown + "\n" + kBanner))
      << r.listing;
}

TEST_P(ElementSlots, AreReadAsWrittenOrRefusedNamingTheLineOfFort9) {
  const SlotCase& c = GetParam();
  Thermo hep = nc7h16();
  hep.elements = c.elements;
  expect_line5_read_or_refused("NC7H16", nc7h16(), hep,
                               c.message.empty() ? ""
                                                 : c.message +
                                                       "\n      (a symbol stands from the first of its two columns, "
                                                       "its count in the three after them)");
  const std::string line5 = lines_of(read_file("fort.9"))[4];
  EXPECT_EQ(line5.substr(24, 20), c.elements + std::string(20 - c.elements.size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementSlots,
    ::testing::Values(
        // "16" two columns left: the symbol's columns read H1, the count 6.
        SlotCase{"count of H two columns left", "C   7H16",
                 "element slot 2 is read as symbol \"H1\" (columns 30-31) with 6 atoms (columns 32-34)"},
        // C one column right: the symbol's columns read " C".
        SlotCase{"symbol C one column right", " C  7H  16",
                 "element slot 1 is read as symbol \" C\" (columns 25-26) with 7 atoms (columns 27-29)"},
        SlotCase{"count of H one column left", "C   7H 16", ""}),
    qelkin::testing::CaseName());

// ---- fort.32 ---------------------------------------------------------------------

// The exhaust file as the engine writes it, with the line of T(egr) as given.
std::string exhaust(const std::string& t_line) {
  return ">Exhaust" + std::string(15, ' ') + "      Mass fractions        \n" + t_line + "\n" +
         "p(egr)  :  3.250000E+00 [bar]\n"
         "m(egr)  :  4.000000E-05 [kg] \n"
         "N2      :  7.500000E-01\n"
         "H2O     :  2.000000E-01\n"
         "O2      :  5.000000E-02\n"
         "<" + std::string(80, ' ') + "\n";
}

const std::string kWritten = "T(egr)  :  1.500000E+03 [K]  ";

struct ExhaustCase {
  const char* what;
  std::string t_line;   // the T(egr) record
  std::string message;  // the refusal, by hand; "" when the problem file is that of the written layout
};

void PrintTo(const ExhaustCase& c, std::ostream* os) { *os << c.what; }

class ExhaustFile : public DataFiles, public ::testing::WithParamInterface<ExhaustCase> {
 public:
  // A run of engine mode 3 with the exhaust file of `t_line`.  The answer
  // "y" would go on without the exhaust gas, were the question asked: it is
  // asked only when there is no fort.32.
  static ProgramRun run(const std::string& t_line) { return run_file(exhaust(t_line)); }
  static std::string exhaust_text() { return exhaust(kWritten); }
  static ProgramRun run_file(const std::string& file) {
    EngineInputs in;
    in.options = "TSO      /ENGI    3/";
    in.blocks = engine_block(3);
    in.write();
    write_file("fort.32", file);
    return run_qelpre_with_input("y\n");
  }
};

const std::string kExhaustError = std::string(13, '+') + "    ERROR in EXHAUST INPUT FILE (-REDEGR-) !!!      " +
                                  std::string(13, '+') + "\n";

TEST_P(ExhaustFile, ValueIsReadAsWrittenOrRefused) {
  const ExhaustCase& c = GetParam();
  const ProgramRun written = run(kWritten);
  ASSERT_EQ(written.status, 0) << written.listing;
  const std::string fort3 = read_file("fort.3");
  const ProgramRun r = run(c.t_line);
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(read_file("fort.3"), fort3);
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kExhaustError + c.message + kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExhaustFile,
    ::testing::Values(
        // 1.500000E+03 in columns 13-24: the field reads 1.500000E+0, 1.5 K.
        ExhaustCase{"T(egr) one column right", "T(egr)  :   1.500000E+03 [K]",
                    "      ERROR - Exhaust file fort.32, line 2: \"T(egr)  :   1.500000E+03 [K]\"\n"
                    "      1.500000E+03 in columns 13-24 runs past its field, columns 10-23, and is read as "
                    "1.500000E+0\n"},
        // Without an exponent the 1P edit divides by ten: 150.0 K.
        ExhaustCase{"T(egr) without an exponent", "T(egr)  :         1500. [K]",
                    "      ERROR - Exhaust file fort.32, line 2: \"T(egr)  :         1500. [K]\"\n"
                    "      1500. in columns 10-23 is read as 150.0 (a number without an exponent is divided by 10 "
                    "here): write 1.5E+03\n"},
        // Split before its exponent, which runs one column past the field:
        // the field reads 1.500000 E+0, 1.5 K.
        ExhaustCase{"T(egr) split with its exponent one column right", "T(egr)  :  1.500000 E+03[K]",
                    "      ERROR - Exhaust file fort.32, line 2: \"T(egr)  :  1.500000 E+03[K]\"\n"
                    "      1.500000 E+03[K] in columns 12-27 has a blank inside a number: columns 10-23 read "
                    "\"1.500000 E+0\" as 1.500000E+0: write the number without blanks, whole in its field\n"},
        // The later value was used.
        ExhaustCase{"T(egr) written twice", kWritten + "\nT(egr)  :  1.600000E+03 [K]",
                    "      ERROR - Exhaust file fort.32, line 3: \"T(egr)  :  1.600000E+03 [K]\"\n"
                    "      the record T(egr) stands in line 2 as well: each label stands once in the file\n"},
        ExhaustCase{"a species written twice", kWritten + "\nH2O     :  1.000000E-01",
                    "      ERROR - Exhaust file fort.32, line 7: \"H2O     :  2.000000E-01\"\n"
                    "      the record H2O stands in line 3 as well: each label stands once in the file\n"},
        // Reported as "NO EGR INPUT FILE FOUND"; with the answer "y" the run
        // went on without any value of the file.
        ExhaustCase{"T(egr) that is no number", "T(egr)  :  1.5000O0E+03 [K]",
                    "      ERROR - Exhaust file fort.32, line 2: \"T(egr)  :  1.5000O0E+03 [K]\"\n"
                    "      columns 10-23 hold \"1.5000O0E+03\", which is not a number\n"},
        // A remark after the number inside the value's columns: refused
        // before ("columns 10-23 (1PE14.6) hold no number").
        ExhaustCase{"T(egr) with a remark after it in its columns", "T(egr)  :  1.5E+03 ! [K]", ""},
        ExhaustCase{"T(egr) from column 10", "T(egr)  :1.5E+03        [K]", ""},
        ExhaustCase{"T(egr) one column left", "T(egr)  : 1.500000E+03  [K]", ""}),
    qelkin::testing::CaseName());

// A temperature, a pressure or a mass of the exhaust gas lies above 0, a
// mass fraction from 0: another value is refused at its line.  Before, a
// negative temperature of the exhaust gas ran with success.
struct ExhaustValueCase {
  const char* what;
  std::string line, changed;  // a line of the written file, and what it becomes
  std::string message;        // the refusal, by hand; "" when the run goes on
};

void PrintTo(const ExhaustValueCase& c, std::ostream* os) { *os << c.what; }

class ExhaustValues : public DataFiles, public ::testing::WithParamInterface<ExhaustValueCase> {};

TEST_P(ExhaustValues, AreThoseOfAGasOrRefused) {
  const ExhaustValueCase& c = GetParam();
  std::string file = ExhaustFile::exhaust_text();
  ASSERT_NE(file.find(c.line), std::string::npos);
  file.replace(file.find(c.line), c.line.size(), c.changed);
  const ProgramRun r = ExhaustFile::run_file(file);
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kExhaustError + c.message + kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExhaustValues,
    ::testing::Values(
        ExhaustValueCase{"a negative temperature", "T(egr)  :  1.500000E+03", "T(egr)  : -1.669328E+03",
                         "      ERROR - Exhaust file fort.32, line 2: \"T(egr)  : -1.669328E+03 [K]\"\n"
                         "      columns 10-23 hold -1.669328E+03, which T(egr) cannot be: write the temperature of the "
                         "exhaust gas, in K, above 0\n"},
        ExhaustValueCase{"a temperature of 0", "T(egr)  :  1.500000E+03", "T(egr)  :  0.000000E+00",
                         "      ERROR - Exhaust file fort.32, line 2: \"T(egr)  :  0.000000E+00 [K]\"\n"
                         "      columns 10-23 hold 0.000000E+00, which T(egr) cannot be: write the temperature of the "
                         "exhaust gas, in K, above 0\n"},
        ExhaustValueCase{"a negative pressure", "p(egr)  :  3.250000E+00", "p(egr)  : -3.250000E+00",
                         "      ERROR - Exhaust file fort.32, line 3: \"p(egr)  : -3.250000E+00 [bar]\"\n"
                         "      columns 10-23 hold -3.250000E+00, which p(egr) cannot be: write the pressure of the "
                         "exhaust gas above 0\n"},
        ExhaustValueCase{"a mass of 0", "m(egr)  :  4.000000E-05", "m(egr)  :  0.000000E+00",
                         "      ERROR - Exhaust file fort.32, line 4: \"m(egr)  :  0.000000E+00 [kg]\"\n"
                         "      columns 10-23 hold 0.000000E+00, which m(egr) cannot be: write the mass of the exhaust "
                         "gas above 0\n"},
        ExhaustValueCase{"a negative mass fraction", "H2O     :  2.000000E-01", "H2O     : -2.000000E-01",
                         "      ERROR - Exhaust file fort.32, line 6: \"H2O     : -2.000000E-01\"\n"
                         "      columns 10-23 hold -2.000000E-01, which H2O cannot be: write the mass fraction of H2O, 0 "
                         "or above\n"},
        // With a record of every species of the run (the fractions no
        // longer sum to 1, and a species left out would be a record missing).
        ExhaustValueCase{"a mass fraction of 0", "O2      :  5.000000E-02",
                         "O2      :  0.000000E+00\nIC8H18  :  0.000000E+00\nNC7H16  :  0.000000E+00", ""}),
    qelkin::testing::CaseName());

// A file that is there but ends before its end record, or holds nothing,
// went the way of a missing file: with the answer "y" the run used none of
// its values.
TEST_F(DataFiles, AnExhaustFileThatEndsEarlyIsRefusedNamingItsLastLine) {
  std::string cut = ExhaustFile::exhaust_text();
  cut.erase(cut.rfind("<"));
  ProgramRun r = ExhaustFile::run_file(cut);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kExhaustError + "      ERROR - Exhaust file fort.32, line 7: \"O2      :  "
                                                   "5.000000E-02\"\n      the file ends here, without the end record "
                                                   "\"<\" (\"<\" in column 1) after its last value\n" + kBanner))
      << r.listing;
  r = ExhaustFile::run_file("");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kExhaustError + "      ERROR - Exhaust file fort.32, line 1: \"\"\n      the file "
                                                   "is empty; the engine writes it at the end of a run\n" + kBanner))
      << r.listing;
}

// The file as a whole, with a line added or changed: each refusal names the
// line and what is wrong with it.
struct ExhaustTextCase {
  const char* what;
  std::function<std::string(std::string)> spoil;  // the written file to the one run
  std::string message;                            // after the frame of the error, by hand
};

void PrintTo(const ExhaustTextCase& c, std::ostream* os) { *os << c.what; }

class ExhaustText : public DataFiles, public ::testing::WithParamInterface<ExhaustTextCase> {};

TEST_P(ExhaustText, IsRefusedNamingTheLine) {
  const ExhaustTextCase& c = GetParam();
  const ProgramRun r = ExhaustFile::run_file(c.spoil(ExhaustFile::exhaust_text()));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kExhaustError + c.message + kBanner)) << r.listing;
}

// The line `n` (from 1) of `file` replaced by `line`, or `line` inserted
// before it.
std::string with_line(std::string file, int n, const std::string& line, bool insert) {
  auto lines = lines_of(file);
  if (insert) {
    lines.insert(lines.begin() + (n - 1), line);
  } else {
    lines[static_cast<std::size_t>(n - 1)] = line;
  }
  return joined(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExhaustText,
    ::testing::Values(
        // The record after the end record was dropped.
        ExhaustTextCase{"a record after the end record",
                        [](std::string f) { return f + "N2      :  1.000000E-01\n"; },
                        "      ERROR - Exhaust file fort.32, line 9: \"N2      :  1.000000E-01\"\n"
                        "      this line follows the end record \"<\" of line 8, after which nothing is read: every "
                        "record stands before it\n"},
        // N2 took the mass fraction 0.
        ExhaustTextCase{"a species with its value left out",
                        [](std::string f) { return with_line(f, 5, "N2      :", false); },
                        "      ERROR - Exhaust file fort.32, line 5: \"N2      :\"\n"
                        "      columns 10-23 are blank and would be read as 0: write the value of N2 there (1PE14.6)\n"},
        // A remark where the value stands: the value's columns hold no number.
        ExhaustTextCase{"a species with a remark for its value",
                        [](std::string f) { return with_line(f, 5, "N2      :  ! see below", false); },
                        "      ERROR - Exhaust file fort.32, line 5: \"N2      :  ! see below\"\n"
                        "      columns 10-23 (1PE14.6) hold no number: the label stands in columns 1-8, the value "
                        "in 10-23\n"},
        ExhaustTextCase{"a second header",
                        [](std::string f) { return with_line(f, 5, ">Exhaust", true); },
                        "      ERROR - Exhaust file fort.32, line 5: \">Exhaust\"\n"
                        "      the header >Exhaust stands in line 1 as well: the file holds one exhaust gas\n"},
        // Before, the frame only: "UNKNOWN EXHAUST SYMBOL -          - DETEKTED".
        ExhaustTextCase{"a blank line among the records", [](std::string f) { return with_line(f, 5, "", true); },
                        "      ERROR - Exhaust file fort.32, line 5: \"\"\n"
                        "      the line is blank: every line up to the end record \"<\" holds a label in columns 1-8 "
                        "and its value in columns 10-23\n"},
        ExhaustTextCase{"a species that the run does not have",
                        [](std::string f) { return with_line(f, 5, "CO2     :  1.000000E-02", true); },
                        "+++++++++++++    UNKNOWN EXHAUST SYMBOL - CO2      - DETEKTED    +++++++++++++\n"
                        "      ERROR - Exhaust file fort.32, line 5: \"CO2     :  1.000000E-02\"\n"
                        "      columns 1-8 hold no label of the file (>Exhaust, T(egr), p(egr), m(egr), \"<\") and no "
                        "species of the run (compared exactly, case kept): write the species as SPECIES names it\n"}),
    qelkin::testing::CaseName());

// ---- fort.33 ---------------------------------------------------------------------

// Two zones, the second with its share of exhaust gas from fort.33.
const std::string kShares = "   2\n 0.0000E+00\n 5.0000E-02\n";

// fort.2 of air in two zones of the engine, the second with MIXING 2, and
// the exhaust file fort.32.
void write_two_zones() {
  EngineInputs in;
  in.options = "TSO      /MULZ    2/ENGI    3/";
  in.conditions.push_back("O2      =      0.21 ");
  in.conditions.push_back("N2      =      0.79 ");
  in.blocks = {"MULTIZONE", "REACTOR   1", "MIXING  =        2.", "END"};
  for (const auto& l : engine_block(3)) in.blocks.push_back(l);
  in.write();
  write_file("fort.32", exhaust(kWritten));
}

// The preprocessor on those files and `fractions` as fort.33.
ProgramRun run_fractions(const std::string& fractions) {
  write_two_zones();
  write_file("fort.33", fractions);
  return run_qelpre_with_input("");
}

struct FractionCase {
  const char* what;
  std::string file;     // fort.33
  std::string message;  // the refusal, by hand; "" when the problem file is that of kShares
};

void PrintTo(const FractionCase& c, std::ostream* os) { *os << c.what; }

class FractionFile : public DataFiles, public ::testing::WithParamInterface<FractionCase> {};

const std::string kFractionError = std::string(13, '+') + "    ERROR in FRACTION INPUT FILE (-REDMIX-) !!!     " +
                                   std::string(13, '+') + "\n";

TEST_P(FractionFile, ShareIsReadAsWrittenOrRefused) {
  const FractionCase& c = GetParam();
  const ProgramRun written = run_fractions(kShares);
  ASSERT_EQ(written.status, 0) << written.listing;
  const std::string fort3 = read_file("fort.3");
  ASSERT_TRUE(contains(fort3, " T(K)     :  4.0000E+02")) << fort3;  // zone 1 keeps the fresh charge
  const ProgramRun r = run_fractions(c.file);
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(read_file("fort.3"), fort3);
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kFractionError + c.message + kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FractionFile,
    ::testing::Values(
        // A remark where the line kind allows one, even inside the share's
        // columns after its number, and after the count.
        FractionCase{"remarks after the count and a share", "   2 ! zones\n 0.0000E+00\n 5.0000E-02 ! 5 per cent\n", ""},
        // Four implied decimals: 50000 is 5.0000, times 1E-6.
        FractionCase{"share without a point", "   2\n 0.0000E+00\n 50000E-6\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \" 50000E-6\"\n"
                     "      50000E-6 in columns 2-13 is read as 5.0000E-6: write 50000.E-6\n"},
        // Without an exponent the 1P edit divides by ten: 0.005.
        FractionCase{"share without an exponent", "   2\n 0.0000E+00\n 0.05\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \" 0.05\"\n"
                     "      0.05 in columns 2-13 is read as 0.005 (a number without an exponent is divided by 10 "
                     "here): write 5.0E-02\n"},
        // Columns 5-14: the field reads 5.0000E-0, a share of 5.
        FractionCase{"share three columns right", "   2\n 0.0000E+00\n    5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \"    5.0000E-02\"\n"
                     "      5.0000E-02 in columns 5-14 runs past its field, columns 2-13, and is read as 5.0000E-0\n"},
        // Column 1 is skipped: the field reads .0000E-02, no share.
        FractionCase{"share one column left", "   2\n 0.0000E+00\n5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \"5.0000E-02\"\n"
                     "      5.0000E-02 in columns 1-10 runs past its field, columns 2-13, and is read as 0.0000E-02\n"},
        // The count in column 5: the I4 field reads no zones.
        FractionCase{"count one column right", "    2\n 0.0000E+00\n 5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 1: \"    2\"\n"
                     "      columns 1-4 are blank and read as 0, while 2 stands in column 5, outside the field\n"},
        FractionCase{"a share written twice", "   2\n 0.0000E+00\n 5.0000E-02\n 5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 4: \" 5.0000E-02\"\n"
                     "      line 1 announces 2 zones, whose shares stand in lines 2-3: this record is read by no "
                     "zone\n"},
        // The blank line was read as a share of 0 for zone 2.
        FractionCase{"blank line where a share stands", "   2\n 0.0000E+00\n\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \"\"\n"
                     "      the line is blank, where the share of zone 2 stands\n"},
        // A title line was "a number with a blank inside".
        FractionCase{"a title line", "zone shares\n   2\n 0.0000E+00\n 5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 1: \"zone shares\"\n"
                     "      the line holds text, where the zone count (I4, columns 1-4) stands: fort.33 holds the zone "
                     "count in its first line and one share a line after it, and no other text\n"},
        FractionCase{"a remark line between the shares", "   2\n 0.0000E+00\n! zone 2\n 5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \"! zone 2\"\n"
                     "      the line holds text, where the share of zone 2 stands: fort.33 holds the zone count in its "
                     "first line and one share a line after it, and no other text\n"},
        // Before, the frame only.
        FractionCase{"a share left out", "   2\n 0.0000E+00\n",
                     "      ERROR - Zone-fraction file fort.33, line 2: \" 0.0000E+00\"\n"
                     "      the file ends after this line, where the share of zone 2 stands in the next line\n"},
        FractionCase{"a zone count of 0", "   0\n",
                     "      ERROR - Zone-fraction file fort.33, line 1: \"   0\"\n"
                     "      the zone count in columns 1-4 (I4) is blank or 0: write the number of zones of the "
                     "MULTIZONE block\n"},
        FractionCase{"a blank inside the zone count", " 0 2\n 0.0000E+00\n 5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 1: \" 0 2\"\n"
                     "      0 2 in columns 2-4 has a blank inside a number: columns 1-4 read \"0 2\" as 02: write the "
                     "number without blanks, whole in its field\n"},
        // A share lies from 0 to 1: before, a share of 2 ran with success.
        FractionCase{"a share above 1", "   2\n 0.0000E+00\n 2.0000E+00\n",
                     "      ERROR - Zone-fraction file fort.33, line 3: \" 2.0000E+00\"\n"
                     "      columns 2-13 hold 2.0000E+00, which the share of zone 2 cannot be: a share of exhaust gas "
                     "lies from 0 to 1\n"},
        FractionCase{"a negative share", "   2\n -5.0000E-02\n 5.0000E-02\n",
                     "      ERROR - Zone-fraction file fort.33, line 2: \" -5.0000E-02\"\n"
                     "      columns 2-13 hold -5.0000E-02, which the share of zone 1 cannot be: a share of exhaust gas "
                     "lies from 0 to 1\n"},
        FractionCase{"count left and shares shorter", "  2\n 0.0E+00\n 5.E-2\n\n", ""},
        FractionCase{"share from column 2 to 13", "   2\n 0.0000E+00\n 0.500000E-01\n", ""}),
    qelkin::testing::CaseName());

// Three zones announced for a block of two: before, the frame only.
TEST_F(DataFiles, AZoneCountOtherThanTheBlocksIsRefusedNamingTheLine) {
  const ProgramRun r = run_fractions("   3\n 0.0000E+00\n 5.0000E-02\n 5.0000E-02\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, std::string(13, '+') + "      NOT ENOUGH ZONES DEFINED (-REDMIX-) !!!       " +
                                       std::string(13, '+') + "\n"
                                       "      ERROR - Zone-fraction file fort.33, line 1: \"   3\"\n"
                                       "      the file announces 3 zones, the MULTIZONE block has 2: write one share "
                                       "for each zone of the block\n" + kBanner))
      << r.listing;
}

// No fort.33 for a zone with MIXING 2: before, the frame only.
TEST_F(DataFiles, AMissingFractionFileIsNamed) {
  write_two_zones();
  std::remove("fort.33");
  const ProgramRun r = run_qelpre_with_input("");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, kFractionError +
                                       "      ERROR - Zone-fraction file fort.33 is missing: a zone with MIXING 2 "
                                       "takes its share of exhaust gas from it (the zone count in columns 1-4, then "
                                       "one share a line)\n" + kBanner))
      << r.listing;
}

// ---- fort.9: numbers read as written ------------------------------------------------

struct RecordCase {
  const char* what;
  std::string elements, temps;  // columns 25-44 and 45-74 of the first line of N2
  std::string message;          // the refusal after the species and line, by hand; "" when read as written
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class FirstLine : public DataFiles, public ::testing::WithParamInterface<RecordCase> {};

// Touching, "5.0E31000.00" is 5000 K and 1000 K, or 50 K and 31000 K:
// where one ends cannot be told, and the line is refused with its columns.
TEST_F(DataFiles, AnUpperLimitTouchingTheSwitchTemperatureIsRefused) {
  Thermo changed = n2();
  changed.elements = "N   2";
  changed.temps = "    300.000      5.0E31000.00";
  two_species("N2", {o2(), changed});
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing,
                       "0     ERROR - Thermodynamic data of species N2       in fort.9, line 5: a temperature runs over "
                       "the edge of its field into column 67\n"
                       "      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)\n"))
      << r.listing;
  EXPECT_TRUE(contains(r.listing, "      Written: \"5.0E31000.00\" in columns 62-73; read as upper temperature limit "
                                  "5000 (columns 57-66) and switch temperature 1000 (columns 67-74)\n"))
      << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

TEST_P(FirstLine, IsReadAsWrittenOrRefused) {
  const RecordCase& c = GetParam();
  Thermo changed = n2();
  changed.elements = c.elements;
  changed.temps = c.temps;
  expect_line5_read_or_refused("N2", n2(), changed, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLine,
    ::testing::Values(
        // "3.5E3" ends with a one-digit exponent before the switch
        // temperature's field, which begins in its first column: refused as
        // "runs over the edge ... into column 67", though read as 5000 and
        // 1000, as written.
        RecordCase{"upper limit with a one-digit exponent before the switch temperature", "N   2",
                   "    300.000     5.0E3 1000.00", ""},

        // "N 1 1" was read as 11 atoms of nitrogen.
        RecordCase{"a blank inside an atom count", "N 1 1", "    300.000  5000.000 1000.00",
                   "the atom count of element slot 1 has a blank inside a number:\n"
                   "      \"1 1\" in columns 27-29 is read as 11 atoms; write the count without blanks, whole in its "
                   "three columns"},
        // The temperatures are those of a range: the lower limit below the
        // upper, the switch temperature (1000 K for a blank field) within
        // them.  Before, each ran, with warnings that a temperature "exceeds
        // upper limit" at most.
        RecordCase{"lower limit above the upper", "N   2", "   3000.000   300.000 1000.00",
                   "the lower temperature limit 3000 K is not below the upper limit 300 K: write the lower limit in "
                   "columns 47-56, the upper in 57-66"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        RecordCase{"lower limit equal to the upper", "N   2", "   1000.000  1000.000 1000.00",
                   "the lower temperature limit 1000 K is not below the upper limit 1000 K: write the lower limit in "
                   "columns 47-56, the upper in 57-66"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        RecordCase{"switch temperature above the upper limit", "N   2", "    300.000  5000.000 6000.00",
                   "the switch temperature 6000 K lies outside the range of the record, 300 K to 5000 K: write a "
                   "switch temperature within it in columns 67-74"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        RecordCase{"switch temperature below the lower limit", "N   2", "    300.000  5000.000  200.00",
                   "the switch temperature 200 K lies outside the range of the record, 300 K to 5000 K: write a "
                   "switch temperature within it in columns 67-74"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        RecordCase{"blank switch temperature outside the range", "N   2", "   1500.000  5000.000        ",
                   "the switch temperature 1000 K (a blank switch field) lies outside the range of the record, 1500 K "
                   "to 5000 K: write a switch temperature within it in columns 67-74"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        // A blank limit was read as 0 K.
        RecordCase{"lower limit left out", "N   2", "             5000.000 1000.00",
                   "the lower temperature limit is left out: columns 47-56 are blank and would be read as 0 K; write "
                   "it in K"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        RecordCase{"upper limit left out", "N   2", "    300.000           1000.00",
                   "the upper temperature limit is left out: columns 57-66 are blank and would be read as 0 K; write "
                   "it in K"
                   "\n      (lower limit in columns 47-56, upper limit in 57-66, switch temperature in 67-74)"},
        RecordCase{"blank switch temperature within the range", "N   2", "    300.000  5000.000        ", ""},
        RecordCase{"switch temperature 0 within the range", "N   2", "    300.000  5000.000      0.", ""}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
