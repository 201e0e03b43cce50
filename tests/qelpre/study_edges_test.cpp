// The preprocessor on the inputs a chemist really brings at the edges of a
// study: mechanisms with typing errors, odd rate and fall-off data, odd
// thermodynamic data and mixtures.  Input that would let the engine run a
// meaningless problem to a "successful" end is refused with a message that
// names the reaction, species or line, the "Anormal End" banner and a
// non-zero exit status; input that is legal but doubtful draws a warning in
// the listing and the run goes on.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "qelpre_support.h"
#include "support/folders.h"

namespace {

using namespace qelpretest;

// Same-length replacement, so that every column stays where it was.
void edit_columns(const char* file, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size()) << from;
  edit(file, from, to);
}

// Gives the mechanism heading line the text `heading`.
void set_heading(const std::string& heading) { edit("fort.4", "MECHANISM\n", heading + "\n"); }

class StudyEdges : public qelkin::testing::InWorkDir {};

TEST_F(StudyEdges, MeaninglessInputEndsWithANamedMessageAndTheBanner) {
  expect_refused({
      // The option and species lines hold seven items each (70 and 63
      // columns); an eighth one written after them was not read, and the
      // run went on without the option (Output 4 here: a quiet listing).
      {"an eighth option item on a line",
       [] {
         edit("fort.2", "TIGN   99/MOLE     /         /         /         /         /         /\n",
              "TIGN   99/MOLE     /         /         /         /         /         /OUTP    4/\n");
       },
       "1     ERROR - Option line \"TIGN   99/MOLE     /         /         /         /         /         /OUTP    "
       "4/\" holds text in columns 71-80, beyond the seven items of a line; it is not read\n"},
      // "TIGN    99/": the value one column too far right, its last digit
      // in the separator column, which is not read: TIgnit. was 9, the
      // ninth species (N2) watched instead of the temperature.
      {"an option value one column too far right",
       [] { edit("fort.2", "TIGN   99/MOLE     /", "TIGN    99MOLE     /"); },
       "1     ERROR - Option line \"TIGN    99MOLE     /         /         /         /         /         /\": the "
       "digit in column 10 lies outside the value columns 7-9 of its item\n"},
      {"an eighth species name on a line",
       [] {
         edit("fort.2", "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n",
              "H2O2    ,N2      ,        ,        ,        ,        ,        ,AR      ,\n");
       },
       "1     ERROR - In species input: line \"H2O2    ,N2      ,        ,        ,        ,        ,        ,AR      "
       ",\" holds text in columns 64-80, beyond the seven names of a line; it is not read\n"},
      // A decimal comma: the comma ends the field, and a Fortran runtime
      // reads "1,01325" as the digit 1 with two implied decimals (gfortran:
      // 1.0E-02), so the run went on at 0.01 bar with a warning about the
      // missing decimal point.
      {"decimal comma", [] { edit_columns("fort.2", "P       =   1.01325 ", "P       =   1,01325 "); },
       "1     ERROR - CONDITIONS block, line 22 of fort.2: \"P       =   1,01325\"\n      1,01325 in columns 10-19 "
       "has a decimal comma: the comma ends the number, the decimal mark is a point (read as 0.01)\n"
       "      ERROR - Wrong operation of HOICON\n"},
      // The numbers of a reaction line one column too far right: the blanks
      // inside a field are passed over, so A = 3.870E+04 and b = 2.7 were
      // read as 3.87 and 42.7 (" 3.870E+0" and "4 2.700") without an error.
      {"reaction numbers one column too far right",
       [] {
         edit("fort.4", "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918",
              "O       +H2      =H       +OH                  3.870E+04 2.7000   26.1918");
       },
       "0     ERROR - fort.4, line 8: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 56 (A IN COLUMNS 46-55, "
       "B IN 56-62, E IN 63-72)\n      LINE: O       +H2      =H       +OH                  3.870E+04 2.7000   26.1918\n      WRITTEN: "
       "\"3.870E+04\" IN COLUMNS 48-56; READ: A = 3.870E+00 FROM COLUMNS 46-55, B = 4.270E+01 FROM COLUMNS 56-62\n"
       " ===============================================================================\n O       +H2      =H "
       "      +OH                 0.387E+01   42.7      26.2\n"},
      // The lattice step of an ILDM table coordinate one column too far
      // right (columns 55-63): its field ends before the exponent's last
      // digit, so -5.00E-01 was read as -5.00 and the table grew in steps of
      // 5 mol/kg of H2O instead of 0.5.
      {"a table step one column too far right",
       [] {
         std::filesystem::copy_file(std::filesystem::path(qelkin::testing::source_dir()) / "examples/h2-air-ildm/fort.2.1d",
                                    "fort.2", std::filesystem::copy_options::overwrite_existing);
         edit("fort.2", "        1.0 H2O                                       5.00E-01  1.00E+00\n",
              "        1.0 H2O                                       -5.00E-01  1.00E+00\n");
       },
       "0     ERROR - Parametrization block, line 17 of fort.2: \"        1.0 H2O                                       "
       "-5.00E-01  1.00E+00\"\n      -5.00E-01 in columns 55-63 runs past its field, columns 54-62, and is read as "
       "-5.00E-0\n\n +++++ Error in GENPVE +++++\n"},
      // A time written from column 33 on: the columns between value and
      // time are not read, so "1.0E-3" became ".0E-3", a profile point at
      // time 0 instead of 1 ms (the time is shown as read).
      {"a time that begins before its columns",
       [] { edit("fort.2", "T       =     1000. \n", "T       =     1000.             1.0E-3\n"); },
       "1     ERROR - CONDITIONS block, line 21 of fort.2: \"T       =     1000.             1.0E-3\"\n"
       "      1.0E-3 in columns 33-38 runs past its field, columns 34-43, and is read as 0.0E-3\n"},
      // O + H2 = H + H loses the oxygen atom: 1 O among the educts, none
      // among the products (hand count).
      {"reaction that loses an atom",
       [] {
         edit_columns("fort.4", "O       +H2      =H       +OH      ", "O       +H2      =H       +H       ");
       },
       "ERROR - ELEMENTS NOT BALANCED IN REACTION     5 : O + H2 -> H + H   (ATOMS OF EDUCTS -> PRODUCTS:  O  1 ->  0)"},
      // H + HO2 = O2 + H2O (line 17, reaction 33 after 16 reversible lines):
      // 2 H on both sides, 2 O against 3 O.
      {"reaction with a wrong product",
       [] {
         edit_columns("fort.4", "H       +HO2     =O2      +H2      ", "H       +HO2     =O2      +H2O     ");
       },
       "ERROR - ELEMENTS NOT BALANCED IN REACTION    33 : H + HO2 -> O2 + H2O   (ATOMS OF EDUCTS -> PRODUCTS:  O  2 ->  3)"},
      // A negative amount would reach the engine as a negative
      // concentration (the sum stays positive, so normalising keeps it).
      {"negative mole fraction", [] { edit_columns("fort.2", "O2      =       1.0 ", "O2      =      -0.1 "); },
       "ERROR - CONDITIONS block, line 25 of fort.2: \"O2      =      -0.1\": a mole fraction cannot be negative (read -1.000E-01 in columns 10-19)"},
      // A = 1E-300 with E = 400 kJ/mol: the forward rate underflows to 0 at
      // the lower end of the fit window (1E-300 exp(-400000/(8.3143 580))
      // is about 1E-336), so no Arrhenius expression goes through the two
      // points; the problem file got "Infinity" for A and E of the reverse.
      {"reverse reaction of a vanishing forward rate",
       [] {
         edit_columns("fort.4", "OH      +H2O2    =HO2     +H2O                1.700E+18 0.0000  123.0514",
              "OH      +H2O2    =HO2     +H2O                1.00E-300 0.0000  400.0000");
       },
       "ERROR - REVERSE REACTION    52 OF REACTION    51 CANNOT BE FITTED: THE FORWARD RATE OVER THE EQUILIBRIUM "
       "CONSTANT IS 0 OR BEYOND THE RANGE OF NUMBERS\n      IN THE FIT WINDOW (A = 1.000E-300 CM,MOL,S   E = 4.000E+02 "
       "KJ/MOL)\n      fort.4, line 33: the reaction;"},
      // The same from a slipped exponent in the thermodynamic data (a6 of
      // H2O2's low range E+07 for E+04): the equilibrium constant of
      // HO2 + HO2 = O2 + H2O2 overflows in the fit window, with A and E
      // right.  The last line named A and E alone.
      {"reverse reaction of a slipped thermodynamic record",
       [] { edit_columns("fort.9", "-1.77025821E+04", "-1.77025821E+07"); },
       "ERROR - REVERSE REACTION    54 OF REACTION    53 CANNOT BE FITTED: THE FORWARD RATE OVER THE EQUILIBRIUM "
       "CONSTANT IS 0 OR BEYOND THE RANGE OF NUMBERS\n      IN THE FIT WINDOW (A = 1.300E+11 CM,MOL,S   E = -6.8199E+00 "
       "KJ/MOL)\n      fort.4, line 34: the reaction; check A and E (A in cm, mol, s; E in kJ/mol) and the fort.9 "
       "records of its species, where a slipped exponent (E+01 for E-01) makes the equilibrium constant 0 or infinite; "
       "with both right, write > for = and the reverse as a reaction of its own\n"},
      // Fall-off data without broadening (the zeros a user writes for the
      // Lindemann form): every term of Fcent is left out, the rate routine
      // floors Fcent at 1E-15, and H2O2 formation at 1000 K and 1 atm
      // (reduced pressure 0.023, M = 1) came out at 3E-13 of its rate with
      // the published broadening (F = 2.1E-13 instead of 0.70, hand value).
      {"fall-off without broadening",
       [] {
         edit_columns("fort.4", "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00",
              "#      0.000E+00   0.000E+00   0.000E+00   0.000E+00    0.00");
       },
       "1     Error in input of falloff rate coefficients\n      T***, T* AND T** (COLUMNS 7-40) AND ALPHA "
       "(COLUMNS 43-52) GIVE A BROADENING FACTOR OF 0 AT EVERY TEMPERATURE\n      AND NO FIXED FACTOR IS GIVEN "
       "(COLUMNS 55-60); THE LINDEMANN FORM HAS THE FIXED FACTOR 1.0\n ====="},
      // alpha = 1 weights the T*** term by 1 - alpha = 0; T* and T** are 0.
      {"fall-off whose only term has the weight 0",
       [] {
         edit_columns("fort.4", "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00",
              "#      9.400E+01   0.000E+00   0.000E+00   1.000E+00    0.00");
       },
       "GIVE A BROADENING FACTOR OF 0 AT EVERY TEMPERATURE"},
      // A heading carrying the units keyword of another mechanism format:
      // the E column was read as kJ/mol all the same (a factor 4184 off).
      {"units keyword on the mechanism heading",
       [] { set_heading("MECHANISM   KCAL/MOLE"); },
       "ERROR - UNITS KEYWORD KCAL/MOLE ON THE MECHANISM HEADING: THE REACTION LINES ARE READ WITH A IN CM, MOL, S AND "
       "E IN KJ/MOL\n      MECHANISM   KCAL/MOLE"},
      // The keyword's place in fort.4 follows the heading.
      {"units keyword CAL/MOLE, with its line and columns",
       [] { set_heading("MECHANISM   CAL/MOLE"); },
       "\n      fort.4, line 5, columns 13-20: convert A and E of the reactions from the units it names to cm, mol, s "
       "and kJ/mol, and leave out the keyword\n"},
      {"units keyword after the system's own units",
       [] { set_heading("mechanism moles molecules"); },
       "ERROR - UNITS KEYWORD molecules ON THE MECHANISM HEADING"},
      {"units keyword after the system's own units, with its line and columns",
       [] { set_heading("mechanism moles molecules"); },
       "\n      fort.4, line 5, columns 17-25: convert A and E"},
      // A species listed twice would be two species of one name.
      {"species listed twice",
       [] { edit_columns("fort.2", "H2O2    ,N2      ,AR      ,        ,", "H2O2    ,N2      ,AR      ,OH      ,"); },
       "1     ERROR - In species input: OH is listed twice, as species no.    5 in line    14 and as species no.   "
       "11 in line    15 of fort.2\n"},
      // A data file cut short inside the record of HO2 (line 25 of the copy
      // after six whole records of four lines).
      {"thermodynamic data cut short",
       [] {
         std::string t = read_file("fort.9");
         t.resize(t.find("HO2     GRI") + 200);
         write_file("fort.9", t);
       },
       // The record is named first, by its line of fort.9 (two comment
       // lines stand before the first record); the species without a
       // record follow.
       "0     ERROR - Thermodynamic data: the record of fort.9 beginning in line 27 cannot be read, and the reading "
       "stops there:\n"
       "      the file ends within it, after 3 of its 4 lines\n"
       "      Line: HO2     GRI-Mech 3.0    H   1O   2               200.000  3500.000 1000.00\n"
       "      Records not read for that reason: HO2 (line 27)\n"
       "1     ERROR - Species H2O2     not found in thermochemical database\n"
       "      SPECIES block, line 15 of fort.2, columns 1-8: \"H2O2\"\n"
       "      no record of fort.9 names it in columns 1-8: write the name as the record of the species spells it, "
       "or add its record to fort.9\n"
       "1     ERROR - Species N2       not found in thermochemical database\n"
       "      SPECIES block, line 15 of fort.2, columns 10-17: \"N2\"\n"
       "      no record of fort.9 names it in columns 1-8: write the name as the record of the species spells it, "
       "or add its record to fort.9\n"
       "1     ERROR - Species AR       not found in thermochemical database\n"
       "      SPECIES block, line 15 of fort.2, columns 19-26: \"AR\"\n"},
      // The Troe numbers in the order of another format (alpha first): the
      // weight alpha became 5182 and Fcent 213 at 300 K (hand value of
      // (1 - a) exp(-T/0.7346) + a exp(-T/94) + exp(-1756/T)), a broadening
      // factor far above 1.
      {"fall-off values in another order",
       [] {
         edit_columns("fort.4", "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00",
              "#      7.346E-01   9.400E+01   1.756E+03   5.182E+03    0.00");
       },
       "1     Error in input of falloff rate coefficients\n      ALPHA (COLUMNS 43-52) =  5.182E+03 IS NO WEIGHT OF "
       "THE BROADENING TERMS; THE ORDER OF THE LINE IS T***, T*, T**, ALPHA, FIXED FACTOR\n ====="},
  });
}

// Texts saved on other systems: line ends of carriage return and line feed
// (the carriage return at the end of a record is dropped, as a Fortran
// runtime drops it), blanks after the last character, no line end after
// the last line, remarks after the items of a line, names of the
// thermodynamic data in lower case.  The
// problem file is the one of the clean texts, byte for byte.
TEST_F(StudyEdges, TextsSavedOnOtherSystemsGiveTheSameProblemFile) {
  h2_air_inputs();
  ASSERT_EQ(run_qelpre().status, 0);
  const std::string clean = read_file("fort.3");
  auto each_line = [](const std::string& t, const std::string& end) {
    std::string r;
    for (const std::string& l : lines_of(t)) r += l + end;
    return r;
  };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"CR LF line ends",
       [&] {
         for (const char* f : {"fort.2", "fort.4", "fort.9"}) write_file(f, each_line(read_file(f), "\r\n"));
       }},
      {"trailing blanks",
       [&] {
         for (const char* f : {"fort.2", "fort.4", "fort.9"}) write_file(f, each_line(read_file(f), "   \n"));
       }},
      {"no line end after the last line",
       [&] {
         for (const char* f : {"fort.2", "fort.4", "fort.9"}) {
           std::string t = read_file(f);
           t.pop_back();
           write_file(f, t);
         }
       }},
      {"CR LF and no line end after the last line",
       [&] {
         std::string t = each_line(read_file("fort.2"), "\r\n");
         t.pop_back();
         write_file("fort.2", t);
       }},
      {"remarks after the seven items of the option and species lines",
       [&] {
         edit("fort.2", "MOLE     /         /         /         /         /         /\n",
              "MOLE     /         /         /         /         /         /  ! set\n");
         edit("fort.2", "HO2     ,\n", "HO2     ,  ! radicals\n");
       }},
      {"thermodynamic data in lower case",
       [&] {
         std::string t = read_file("fort.9");
         for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         write_file("fort.9", t);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    c.make();
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(read_file("fort.3"), clean);
    EXPECT_FALSE(contains(r.listing, "WARNING - ")) << r.listing;
  }
}

// Bytes that a Fortran runtime reads as characters of a line, and that the
// readers then meet as a heading or a name they do not know: carriage
// returns alone as line ends (the whole text is one line) and tabs for
// blanks.  The run is refused as before, and
// a note in front of the reader's message names the cause.
TEST_F(StudyEdges, BytesOfOtherSystemsAreNamedBeforeTheReadersMessage) {
  expect_refused({
      {"carriage returns alone as line ends of the thermodynamic data",
       [] {
         std::string t = read_file("fort.9");
         for (char& c : t)
           if (c == '\n') c = '\r';
         write_file("fort.9", t);
       },
       "0     WARNING - line     1 of fort.9 holds a carriage return inside the line (line ends of another system?);\n"
       "      only a line feed ends a line, and the carriage return is read as a character of the line\n"},
      {"tabs for blanks in a line of the conditions",
       [] { edit("fort.2", "O2      =       1.0 ", "O2\t=\t1.0"); },
       "0     WARNING - line    25 of fort.2 holds a tab character; the fixed columns of the input count it\n"
       "      as one character, not as the blanks it stands for in an editor\n"},
  });
}

// The copy of a text keeps 80 columns.  A line of third-body efficiencies
// with nine names reaches column 89: the ninth name (HO2 with 3.0 here) was
// dropped and HO2 kept the default efficiency, with a note alone.  The note
// stays, and the line of third bodies is refused.
TEST_F(StudyEdges, TextAfterColumnEightyIsWarnedAbout) {
  h2_air_inputs();
  edit("fort.4", "M'       AR       H2       H2O\n            0.830    2.400   15.400\n",
       "M'       AR       H2       H2O      O2       N2       O        H        OH       HO2\n"
       "            0.830    2.400   15.400    1.000    1.000    1.000    1.000    1.000    3.000\n");
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(contains(r.listing, "0     WARNING - line    40 of fort.4 is longer than 80 columns; the text after "
                                  "column 80 is not read:\n      \" HO2\"\n"))
      << r.listing;
  EXPECT_TRUE(contains(r.listing, "ERROR - fort.4, line 40: A LINE OF THIRD BODIES HOLDS \"HO2\" PAST COLUMN 80"))
      << r.listing;
}

// NASA polynomials whose two ranges do not meet at the switch temperature
// run, with a warning that names the species and the jumps: a6 of the high
// range of OH raised by 1E4 moves h/RT at 1000 K by 1E4/1000 = 10 (hand
// value) and leaves cp and s as they were.  The published data of the
// example meet, and draw no warning.
TEST_F(StudyEdges, RangesThatDoNotMeetAreWarnedAbout) {
  h2_air_inputs();
  ProgramRun clean = run_qelpre();
  ASSERT_EQ(clean.status, 0) << clean.listing;
  EXPECT_FALSE(contains(clean.listing, "do not meet")) << clean.listing;

  edit_columns("fort.9", " 3.85865700E+03 4.47669610E+00 3.99201543E+00", " 1.38586570E+04 4.47669610E+00 3.99201543E+00");
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(contains(r.listing,
                       "0     WARNING - Thermodynamic data of species OH      : the two ranges do not meet at  1000.0 K\n"
                       "      (high minus low range: CP/R  6.00E-09, H/RT  1.00E+01, S/R  3.16E-08)\n"))
      << r.listing;
}

// The numbers that reach the problem file, against hand computations with
// the published GRI-Mech 3.0 polynomials of the example (window of the
// reverse fits from the educts' data: 200 - 20 + 400 = 580 K to
// 1000 + 1500 = 2500 K; Kc = exp(-dG/(R T)) / (83.143 T)^dn):
//  - H + O2 = O + OH, 2.65E16 T^-0.6707 exp(-71.2995 kJ/mol / RT) in cm, mol,
//    s: bimolecular, A times 1E-6; its reverse 1.9368E15 (cm) -> 1.9368E9,
//    E = 2.6670 kJ/mol, the same b;
//  - H + O2 + M''' = HO2 + M''', 2.8E18: three educt entries, A times 1E-12;
//    the reverse HO2 + M''' has two, 3.2920E18 -> 3.2920E12, E = 204.12
//    kJ/mol.
TEST_F(StudyEdges, UnitsAndReverseParametersInTheProblemFileAgreeWithHandValues) {
  h2_air_inputs();
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string p = read_file("fort.3");
  EXPECT_TRUE(contains(p, "     3     2     0     5     4     0    2.6500E+10 -6.7070E-01  7.1300E+04\n")) << p;
  EXPECT_TRUE(contains(p, "     5     4     0     3     2     0    1.9368E+09 -6.7070E-01  2.6670E+03\n")) << p;
  EXPECT_TRUE(contains(p, "    14     3     2    14     7     0    2.8000E+06 -8.6000E-01  0.0000E+00\n")) << p;
  EXPECT_TRUE(contains(p, "    14     7     0    14     3     2    3.2920E+12 -8.6000E-01  2.0412E+05\n")) << p;
}

// A species with two records in the data file: the later one is used (as
// before), and when its data differ from the earlier ones the listing says
// so.  A repeated record with the same data draws nothing.
TEST_F(StudyEdges, TwoDifferentRecordsOfASpeciesAreWarnedAbout) {
  h2_air_inputs();
  std::string t = read_file("fort.9");
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const auto at = t.find("OH      GRI");
  std::string oh = t.substr(at, t.find("H2O     GRI") - at);
  t += "\n" + oh;  // the same data again (lines 41-44 of the copy)
  oh.replace(oh.find(" 3.85865700E+03"), 15, " 3.75865700E+03");
  t += oh;  // other data (lines 45-48)
  write_file("fort.9", t);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  // The later record begins in line 45 of the copy, line 47 of fort.9.
  EXPECT_TRUE(contains(r.listing, "0     WARNING - Species OH       has two records of different data in fort.9; the "
                                  "later one, beginning in line 47, is used\n"))
      << r.listing;
  EXPECT_EQ(r.listing.find("two records"), r.listing.rfind("two records")) << r.listing;
}

// An initial temperature outside the range of the thermodynamic data runs
// with the polynomials extrapolated, and the listing says so: at 4500 K the
// eight species with data up to 3500 K (N2 and AR reach 5000 K), at 100 K
// all ten (every range begins at 200 K or 300 K).
TEST_F(StudyEdges, TemperatureOutsideTheDataRangeIsWarnedAbout) {
  struct {
    const char* t;
    const char* warning;
  } cases[] = {
      {"T       =     4500. ",
       "0     WARNING - T =   4500.0 K lies outside the range of the thermodynamic data of    8 species\n"
       "      (first H2      :   200.0 K to  3500.0 K); their polynomials are extrapolated\n"},
      {"T       =      100. ",
       "0     WARNING - T =    100.0 K lies outside the range of the thermodynamic data of   10 species\n"
       "      (first H2      :   200.0 K to  3500.0 K); their polynomials are extrapolated\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    ProgramRun inside = run_qelpre();
    EXPECT_FALSE(contains(inside.listing, "lies outside")) << inside.listing;
    edit_columns("fort.2", "T       =     1000. ", c.t);
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_TRUE(contains(r.listing, c.warning)) << r.listing;
  }
}

// A condition written by hand without a decimal point would be read with
// two implied decimals, as the field's layout says: "1000" is a temperature
// of 10 K.  The run is refused, naming the line, the columns and both
// readings.
TEST_F(StudyEdges, ANumberWithoutADecimalPointIsRefused) {
  h2_air_inputs();
  edit_columns("fort.2", "T       =     1000. ", "T       =      1000 ");
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing;
  EXPECT_TRUE(contains(r.listing, "1     ERROR - CONDITIONS block, line 21 of fort.2: \"T       =      1000\"\n"
                                  "      1000 in columns 10-19 is read as 10.00: write 1000.\n"))
      << r.listing;
}

// Fall-off data that are odd but mean something run: T*** = 0 drops the
// first term as exp(-T/0) would; alpha 0 or 1 weights one term out; the
// fixed factor 1.0 with zero temperatures is the Lindemann form.
TEST_F(StudyEdges, OddButMeaningfulFalloffDataAreAccepted) {
  const char* const lines[] = {
      "#      0.000E+00   1.756E+03   5.182E+03   7.346E-01    0.00",
      "#      9.400E+01   1.756E+03   5.182E+03   0.000E+00    0.00",
      "#      9.400E+01   1.756E+03   5.182E+03   1.000E+00    0.00",
      "#      0.000E+00   0.000E+00   0.000E+00   0.000E+00    1.00",
      "#      0.000E+00   0.000E+00   5.182E+03   0.000E+00    0.00",
  };
  for (const char* l : lines) {
    SCOPED_TRACE(l);
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    edit_columns("fort.4", "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00", l);
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 0) << r.listing;
  }
}

// Units words that agree with the reader's units, and words of a title
// after them, leave the heading as it is.
TEST_F(StudyEdges, AHeadingWithTheSystemsUnitsOrATitleIsAccepted) {
  const char* const headings[] = {"MECHANISM   KJOULES/MOLE MOLES", "MECHANISM   H2/O2 subset, E from cal/mole"};
  for (const char* h : headings) {
    SCOPED_TRACE(h);
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    set_heading(h);
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 0) << r.listing;
  }
}

}  // namespace
