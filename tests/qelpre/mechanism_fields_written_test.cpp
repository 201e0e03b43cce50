// Every number of a mechanism line is read as written or refused:
//  - a number after the last field, in columns no field reads, is refused:
//    a short number in the card columns 73-80 ("26.1918   3.0", which is
//    no card number: one fills all eight columns, and no remark begins
//    with a number), or one after the fields of an "@" line or a line of
//    the COMP block (columns 68-80);
//  - a blank field that would be read as 0 is refused where the line has no
//    default for it: A, b and E of a reaction line (the two-line form too),
//    X1 and X2 of a "$" line, the high-pressure limit of the first "#"
//    line, X1 of an "@" line, A, TC and E of a complex reaction and the
//    orders of its educts.
// The fields left blank on purpose stay read as 0: b and E after STIC (the
// sticking form sets them), the third number of a "$" line and the last two
// of an "@" line (read, not used), the broadening values of the second
// "#" line (a term left out, no fixed factor), and the orders of the
// products of a complex reaction (not used by the rate).  The lines of the COLL block
// have no columns after their fields (efficiency 8 stands in 73-80), and a
// blank efficiency under a name is refused by the block's own check.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

// The mechanism of every line form (tests/qelpre/mutations/mechanism-forms:
// MAXI, "#", "$", "@" and COMP lines), with the thermodynamic data of the
// hydrogen-air example.
void forms_inputs() {
  const fs::path src(qelkin::testing::source_dir());
  for (const char* f : {"fort.2", "fort.4"})
    fs::copy_file(src / "tests/qelpre/mutations/mechanism-forms" / f, f, fs::copy_options::overwrite_existing);
  fs::copy_file(src / "examples/h2-air/fort.9", "fort.9", fs::copy_options::overwrite_existing);
}

struct FieldCase {
  const char* what;
  std::string from, to;  // the edit of fort.4 ("" from: none)
  std::string message;   // part of the listing; "" for a run that succeeds
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

class MechanismFieldWritten : public ::testing::TestWithParam<FieldCase> {};

TEST_P(MechanismFieldWritten, ReadAsWrittenOrRefusedWithTheLine) {
  const FieldCase& c = GetParam();
  qelkin::testing::WorkDir wd;
  forms_inputs();
  if (!c.from.empty()) edit("fort.4", c.from, c.to);
  const ProgramRun r = run_qelpre();
  if (c.message.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
}

const std::string kReaction = "O       +H2O2    =OH      +HO2                9.630E+06 2.0000   16.7360";
const std::string kReactionFields = " (A IN COLUMNS 46-55, B IN 56-62, E IN 63-72)\n";
const std::string kSecondLine = "                                             3.870E+04 2.7000   26.1918";
const std::string kVt = "$N2                                           1.000E+00 0.5000   1.2500";
const std::string kFallOff1 = "#      7.400E+13  -0.370      0.0000";
const std::string kFallOff2 = "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00";
const std::string kSpecial = "@      1.000E+16   -0.50       12.50";
const std::string kComplex1 = "  2.0 H2        1. + 1.0 O2       0.5                     1.000E+10";
const std::string kComplex2 = "  2.0 H2O       0.                                         0.0 80.0";
const std::string kCardRemedy =
    "      A CARD NUMBER FILLS ALL OF COLUMNS 73-80 AND A REMARK BEGINS WITH ! OR A WORD: WRITE THE NUMBER IN ITS "
    "FIELD, OR LEAVE THE COLUMNS BLANK\n";

// Line numbers and columns by hand from the fixture.
INSTANTIATE_TEST_SUITE_P(
    Cases, MechanismFieldWritten,
    ::testing::Values(
        FieldCase{"the forms as written", "", "", ""},
        // ---- a number after the last field ----
        // Before: accepted, the 3.0 dropped.
        FieldCase{"a short number in the card columns of a reaction line", kReaction, kReaction + "   3.0",
                  "ERROR - fort.4, line 12: A NUMBER STANDS IN THE CARD COLUMNS 73-80, WHICH ARE NOT READ" +
                      kReactionFields + "      LINE: " + kReaction + "   3.0\n" +
                      "      WRITTEN: \"3.0\" IN COLUMNS 76-78; READ: E = 1.674E+01 FROM COLUMNS 63-72, COLUMNS 76-78 "
                      "NOT READ\n" +
                      kCardRemedy},
        FieldCase{"a number before a remark in the card columns", kReaction, kReaction + " 3.0 kJ",
                  "ERROR - fort.4, line 12: A NUMBER STANDS IN THE CARD COLUMNS 73-80, WHICH ARE NOT READ"},
        FieldCase{"a short number in the card columns of a two-line reaction", kSecondLine,
                  " " + kSecondLine + "   3.0",
                  "ERROR - fort.4, line 10: A NUMBER STANDS IN THE CARD COLUMNS 73-80, WHICH ARE NOT READ" +
                      kReactionFields},
        FieldCase{"a signed number in the card columns of a $ line", kVt, kVt + "  -3.0",
                  "ERROR - fort.4, line 40: A NUMBER STANDS IN THE CARD COLUMNS 73-80, WHICH ARE NOT READ" +
                      kReactionFields},
        FieldCase{"a short number in the card columns of the first # line", kFallOff1,
                  kFallOff1 + std::string(37, ' ') + "3.0",
                  "ERROR - fort.4, line 30: A NUMBER STANDS IN THE CARD COLUMNS 73-80, WHICH ARE NOT READ (A IN "
                  "COLUMNS 7-16, B IN 19-24, E IN 27-36)\n"},
        FieldCase{"a short number in the card columns of the second # line", kFallOff2,
                  kFallOff2 + std::string(13, ' ') + ".5",
                  "ERROR - fort.4, line 31: A NUMBER STANDS IN THE CARD COLUMNS 73-80, WHICH ARE NOT READ"},
        FieldCase{"a number after the fields of an @ line", kSpecial, kSpecial + "  3.0",
                  "ERROR - fort.4, line 42: A NUMBER STANDS IN COLUMNS 37-72 AFTER THE FIELDS, WHICH ARE NOT READ "
                  "(VALUES IN COLUMNS 7-16, 19-24, 27-36)\n"
                  "      LINE: " +
                      kSpecial + "  3.0\n" +
                      "      WRITTEN: \"3.0\" IN COLUMNS 39-41; READ: VALUE 3 = 1.250E+01 FROM COLUMNS 27-36, COLUMNS "
                      "39-41 NOT READ\n"
                      "      WRITE THE NUMBER IN ITS FIELD, OR LEAVE THE COLUMNS BLANK\n"},
        FieldCase{"a number after A of a complex reaction", kComplex1, kComplex1 + "   3.0",
                  "ERROR - fort.4, line 46: A NUMBER STANDS IN COLUMNS 68-80 AFTER THE FIELDS, WHICH ARE NOT READ"},
        FieldCase{"a number after E of a complex reaction", kComplex2, kComplex2 + "  1.5",
                  "ERROR - fort.4, line 47: A NUMBER STANDS IN COLUMNS 68-80 AFTER THE FIELDS, WHICH ARE NOT READ"},
        // Read as written: a card number, a remark.
        FieldCase{"a card number on a reaction line", kReaction, kReaction + "00000012", ""},
        FieldCase{"a remark in the card columns", kReaction, kReaction + " ! 3.0", ""},
        // ---- a blank field ----
        // Before: run with E = 0.
        FieldCase{"a blank E", kReaction, kReaction.substr(0, 62),
                  "ERROR - fort.4, line 12: E IS LEFT BLANK IN COLUMNS 63-72 AND WOULD BE READ AS 0" + kReactionFields +
                      "      LINE: " + kReaction.substr(0, 62) + "\n" +
                      "      WRITE E IN ITS FIELD (0.0 FOR A VALUE OF 0)\n"},
        FieldCase{"a blank b", kReaction, kReaction.substr(0, 55) + "       " + kReaction.substr(62),
                  "ERROR - fort.4, line 12: B IS LEFT BLANK IN COLUMNS 56-62 AND WOULD BE READ AS 0"},
        // Before: a reaction with no rate.
        FieldCase{"A, b and E all blank", kReaction, kReaction.substr(0, 45),
                  "ERROR - fort.4, line 12: A IS LEFT BLANK IN COLUMNS 46-55 AND WOULD BE READ AS 0"},
        FieldCase{"a blank E of a two-line reaction", kSecondLine, kSecondLine.substr(0, 61),
                  "ERROR - fort.4, line 10: E IS LEFT BLANK IN COLUMNS 63-72 AND WOULD BE READ AS 0"},
        FieldCase{"a blank X2 of a $ line", kVt, kVt.substr(0, 55),
                  "ERROR - fort.4, line 40: B IS LEFT BLANK IN COLUMNS 56-62 AND WOULD BE READ AS 0"},
        FieldCase{"a blank high-pressure A of the first # line", kFallOff1,
                  "#" + std::string(17, ' ') + kFallOff1.substr(18),
                  "ERROR - fort.4, line 30: A IS LEFT BLANK IN COLUMNS 7-16 AND WOULD BE READ AS 0"},
        FieldCase{"a blank high-pressure E of the first # line", kFallOff1, kFallOff1.substr(0, 24),
                  "ERROR - fort.4, line 30: E IS LEFT BLANK IN COLUMNS 27-36 AND WOULD BE READ AS 0"},
        FieldCase{"a blank X1 of an @ line", kSpecial, "@", "ERROR - fort.4, line 42: VALUE 1 IS LEFT BLANK IN COLUMNS 7-16"},
        FieldCase{"a blank A of a complex reaction", kComplex1, kComplex1.substr(0, 57),
                  "ERROR - fort.4, line 46: A IS LEFT BLANK IN COLUMNS 58-67 AND WOULD BE READ AS 0"},
        FieldCase{"a blank TC of a complex reaction", kComplex2, kComplex2.substr(0, 57) + "     80.0",
                  "ERROR - fort.4, line 47: TC IS LEFT BLANK IN COLUMNS 58-62 AND WOULD BE READ AS 0"},
        FieldCase{"a blank E of a complex reaction", kComplex2, kComplex2.substr(0, 62),
                  "ERROR - fort.4, line 47: E IS LEFT BLANK IN COLUMNS 63-67 AND WOULD BE READ AS 0"},
        // Before: H2 left out of the rate (order 0).
        FieldCase{"a blank order of an educt of a complex reaction", "H2        1. +", "H2           +",
                  "ERROR - fort.4, line 46: COLUMNS 16-18 ARE BLANK AND READ AS 0, WHILE H2 STANDS BESIDE THEM\n"
                  "      LINE:   2.0 H2           + 1.0 O2       0.5                     1.000E+10\n"
                  "      AN EDUCT OF A COMPLEX REACTION HAS ITS ORDER IN THE THREE COLUMNS AFTER ITS NAME (0. FOR AN "
                  "ORDER OF 0)\n"},
        // Blank on purpose: read as 0.
        FieldCase{"a blank order of a product of a complex reaction", "H2O       0.", "H2O         ", ""},
        FieldCase{"a blank third number of a $ line", kVt, kVt.substr(0, 62), ""},
        FieldCase{"blank second and third numbers of an @ line", kSpecial, "@      1.000E+16", ""},
        FieldCase{"a blank fixed factor and T** of the second # line", kFallOff2,
                  "#      9.400E+01   1.756E+03               7.346E-01", ""},
        FieldCase{"blank b and E after STIC", "O       +HO2     =OH      +O2                 2.000E+13 0.0000    0.0000",
                  "STIC\nO       +HO2     =OH      +O2                 2.000E-02", ""}),
    qelkin::testing::CaseName());

// The later refused lines are named with the same rule: a blank E two
// reactions after a refused one.
TEST(MechanismFieldWritten, LaterBlankFieldsNamedInTheSameRun) {
  qelkin::testing::WorkDir wd;
  forms_inputs();
  edit("fort.4", kReaction, kReaction.substr(0, 45));
  edit("fort.4", "OH      +H2      =H       +H2O                2.160E+08 1.5100   14.3511",
       "OH      +H2      =H       +H2O                2.160E+08 1.5100   14.3511   3.0");
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, "ERROR - fort.4, line 12: A IS LEFT BLANK")) << r.listing;
  EXPECT_TRUE(contains(r.listing, "ERROR - fort.4, line 28: A NUMBER STANDS IN THE CARD COLUMNS 73-80")) << r.listing;
}

}  // namespace
}  // namespace qelpretest
