// Mechanism step: reaction lines and their continuation forms, generated
// reverse reactions, pair codes, third bodies, inert species, unit
// conversion, the problem-file records and the listing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mechanism_support.h"
#include "support/capture.h"
#include "support/folders.h"

namespace {

using namespace mechtest;

// The order is part of the tests: expected reaction records hold one-based positions in this list,
// and the golden files are compared with runs on it. N2 and AR stand last because the mechanism
// step warns about an inert species that comes before a reacting one.
const std::vector<std::string> kSpecies = {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "N2", "AR"};
// Indices: H2 1, O2 2, H 3, O 4, OH 5, H2O 6, HO2 7, N2 8, AR 9; M 10, M' 11.

std::string golden(const std::string& name) { return read_file(qelkin::testing::test_dir() + "/mechanism/" + name); }

std::vector<std::string> golden_lines(const std::string& name) { return lines_of(golden(name)); }

// Continuation line with "@" in column 1. The parser test reads it under a one-way reaction, and
// the death test puts the same line under a reversible one, where it stops the run.
const std::string kSpecial = "@       1.000E16   -0.50       12.50";

// ---- One reaction through the parser ----------------------------------------

struct Parsed {
  // goon starts false, so a test that expects true proves that the parser set it, and did not just
  // leave it alone.
  bool goon = false, irev = false, iend = false;
  // Start values that no expected result uses. parse() copies them into the Reaction before the
  // call, so a field the parser forgets to set shows up as -99 or -1 and does not pass as a
  // plausible zero.
  int iarrh = -99, istick = -1, ivtsp = -1, isens = -1;
  double a = 0, b = 0, e = 0;
  std::array<double, 3> ext{};
  std::array<double, 8> fall{};
  std::array<int, 12> rec{};
  std::string listing;
};

// Writes `lines` to fort.11 and parses one reaction from its start.
Parsed parse(const std::vector<std::string>& lines, const std::vector<std::string>& species = kSpecies) {
  Species sp(species);
  // Third-body symbols follow the species in the same name table, so a symbol's code is the
  // species count plus its number. With nine species, symbol 1 lands in element 9 and gets the
  // one-based code 10, the value expected for M in the records.
  for (int s = 1; s <= qelpre::kThirdBodySymbols; ++s)
    sp.names[static_cast<std::size_t>(sp.ns + s - 1)] = qelpre::third_body_symbol(s);
  // Several tests call parse() more than once in one folder. Rewriting the input and removing the
  // old listing keeps the messages of an earlier call out of the next comparison.
  write_file("fort.11", text(lines));
  std::remove("fort.16");
  Parsed p;
  qelpre::Reaction r;
  r.rate.iarrh = p.iarrh;
  r.istick = p.istick;
  r.ivtsp = p.ivtsp;
  r.isens = p.isens;
  // From here on the name text means this walk and hides the helper text() used above to build the
  // file, so the file has to be written before this declaration.
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::inimin(sp.ns, sp.ns, qelpre::kThirdBodySymbols, sp.names.data(), text, kList, r, p.goon, 0, 0, p.iend, 0);
  p.a = r.rate.a;
  p.b = r.rate.b;
  p.e = r.rate.e;
  p.ext = r.rate.ext;
  p.iarrh = r.rate.iarrh;
  p.istick = r.istick;
  p.ivtsp = r.ivtsp;
  p.rec = r.rec;
  p.fall = r.fall;
  p.irev = r.irev;
  p.isens = r.isens;
  // Both units are closed before the listing is read back, and before a later call writes the same
  // file names again.
  fortio::close(kMech);
  fortio::close(kList);
  p.listing = read_file("fort.16");
  return p;
}

// parse() names fort.11 and fort.16 without a path, so they land in the current folder. The base
// class has to provide one where they can be overwritten.
class ReactionLine : public qelkin::testing::InWorkDir {};

TEST_F(ReactionLine, ReversibleArrheniusLine) {
  // The separator string gives the characters between the species fields in order: "+=+" makes H +
  // O2 = OH + O. The "=" asks for a reverse reaction, where ">" makes the reaction one-way.
  Parsed p = parse({rline({"H", "O2", "OH", "O", ""}, "+=+", "2.000E14", "0.0", "70.3"), "END"});
  ASSERT_TRUE(p.goon);
  EXPECT_FALSE(p.iend);
  EXPECT_TRUE(p.irev);
  EXPECT_EQ(p.iarrh, 0);
  EXPECT_EQ(p.isens, 0);
  // Elements 0-2 hold the educts and 3-5 the products, in the order written, with 0 for an empty
  // place. H + O2 = OH + O becomes 3, 2, 0 and 5, 4, 0.
  EXPECT_EQ((std::array<int, 6>{p.rec[0], p.rec[1], p.rec[2], p.rec[3], p.rec[4], p.rec[5]}),
            (std::array<int, 6>{3, 2, 0, 5, 4, 0}));
  EXPECT_DOUBLE_EQ(p.a, 2.0e14);
  EXPECT_NEAR(p.e, 70300.0, 1e-8);  // kJ/mol to J/mol
}

TEST_F(ReactionLine, OneWayWithThirdBodyOnBothSidesAndCaseInsensitiveNames) {
  Parsed p = parse({rline({"h2", "m", "H", "H", "M"}, "+>++", "1.0E14", "0.0", "400.0"), "END"});
  ASSERT_TRUE(p.goon);
  EXPECT_FALSE(p.irev);
  // Lower-case "h2" and "m" give codes 1 and 10 just as upper case would. The third body is stored
  // on both sides like a species, which the balance check of the mechanism step relies on.
  EXPECT_EQ((std::array<int, 6>{p.rec[0], p.rec[1], p.rec[2], p.rec[3], p.rec[4], p.rec[5]}),
            (std::array<int, 6>{1, 10, 0, 3, 3, 10}));
}

TEST_F(ReactionLine, SensitivityMarkerInColumn45) {
  // The marker is the fifth separator, after the fifth species field. The fourth is blank here
  // because the reaction has two products, but it still has to be written so that the star reaches
  // column 45.
  Parsed p = parse({rline({"H", "O2", "OH", "O", ""}, "+=+ *", "2.000E14", "0.0", "70.3"), "END"});
  ASSERT_TRUE(p.goon);
  EXPECT_EQ(p.isens, 1);
}

TEST_F(ReactionLine, VtContinuation) {
  // The species name follows the "$" from column 2, and padding to 45 puts the three numbers in
  // columns 46-72, the same columns that hold A, b and E on a reaction line.
  std::string vt = pad("$N2", 45) + "    1.5E02    2.0       3.5";
  Parsed p = parse({rline({"O2", "N2", "O2", "N2", ""}, "+=+", "1.0E10", "0.5", "10.0"), vt, "END"});
  ASSERT_TRUE(p.goon) << p.listing;
  EXPECT_EQ(p.iarrh, 1);
  EXPECT_EQ(p.ivtsp, 8);
  EXPECT_DOUBLE_EQ(p.ext[0], 150.0);
  EXPECT_DOUBLE_EQ(p.ext[1], 2.0);
  // The third value is scaled from kJ/mol to J/mol like E, 3.5 becoming 3500, while the first two
  // are kept as read.
  EXPECT_NEAR(p.ext[2], 3500.0, 1e-9);
}

TEST_F(ReactionLine, VtSpeciesNameIsComparedExactly) {
  std::string vt = pad("$h2", 45) + "    1.5E02    2.0       3.5";
  // The reaction line itself would accept "h2" for H2, but the "$" line does not ignore case. The
  // failure therefore comes from the continuation line alone.
  Parsed p = parse({rline({"O2", "H2", "O2", "H2", ""}, "+>+", "1.0E10", "0.5", "10.0"), vt, "END"});
  EXPECT_FALSE(p.goon);
  EXPECT_TRUE(contains(p.listing, "Error in input of non-arrhenius rate coefficients"));
  EXPECT_TRUE(contains(p.listing, std::string(79, '=')));
}

// The species of a "$" line that is none of the list is named with its
// line and columns: written one column right of column 2, or left blank.
TEST_F(ReactionLine, VtSpeciesThatIsNoneOfTheListIsNamedWithItsColumns) {
  struct Case {
    const char* mark_and_name;
    const char* why;
  };
  for (const Case& c : std::vector<Case>{
           {"$ N2", "\" N2\" (COLUMNS 2-9) IS NO SPECIES OF THE SPECIES BLOCK: WRITE THE NAME AS IT STANDS THERE, CASE "
                    "INCLUDED, FROM THE FIRST OF THESE COLUMNS"},
           {"$", "THE SPECIES (COLUMNS 2-9) IS BLANK: A $ LINE NAMES THE SPECIES OF ITS RELAXATION"}}) {
    const std::string vt = pad(c.mark_and_name, 45) + "    1.5E02    2.0       3.5";
    Parsed p = parse({rline({"O2", "N2", "O2", "N2", ""}, "+=+", "1.0E10", "0.5", "10.0"), vt, "END"});
    EXPECT_FALSE(p.goon) << c.mark_and_name;
    EXPECT_TRUE(contains(p.listing, std::string("Error in input of non-arrhenius rate coefficients\n      fort.11, line 2: ") +
                                        c.why + "\n"))
        << p.listing;
  }
}

TEST_F(ReactionLine, FallOffContinuation) {
  std::string f1 = kFall1;
  std::string f2 = kFall2;
  Parsed p = parse({rline({"H", "O2", "M", "HO2", "M"}, "++=+", "4.5E13", "0.0", "0.0"), f1, f2, "END"});
  ASSERT_TRUE(p.goon) << p.listing;
  EXPECT_EQ(p.iarrh, 2);
  // The first "#" line fills elements 0-2 and the second fills 3-7. Element 2 is an energy in
  // J/mol, which the listing prints divided by 1000 as 12.5, so a change of unit here would also
  // change the listing.
  EXPECT_DOUBLE_EQ(p.fall[0], 1.0e16);
  EXPECT_DOUBLE_EQ(p.fall[1], -0.5);
  EXPECT_NEAR(p.fall[2], 12500.0, 1e-9);
  EXPECT_DOUBLE_EQ(p.fall[3], 0.2);
  EXPECT_DOUBLE_EQ(p.fall[4], 300.0);
  EXPECT_DOUBLE_EQ(p.fall[5], 4000.0);
  EXPECT_DOUBLE_EQ(p.fall[6], 50000.0);
  EXPECT_DOUBLE_EQ(p.fall[7], 0.75);
}

TEST_F(ReactionLine, SpecialFormContinuationTakesValuesAsRead) {
  std::string sp = kSpecial;
  Parsed p = parse({rline({"H", "O2", "HO2", "", ""}, "+>", "4.5E13", "0.0", "0.0"), sp, "END"});
  ASSERT_TRUE(p.goon);
  EXPECT_EQ(p.iarrh, 4);
  EXPECT_DOUBLE_EQ(p.ext[0], 1.0e16);
  EXPECT_DOUBLE_EQ(p.ext[1], -0.5);
  // Nothing is scaled in this form: 12.5 stays 12.5, where the third value of a "$" line would be
  // multiplied by 1000.
  EXPECT_DOUBLE_EQ(p.ext[2], 12.5);
}

// After STIC the line gives A only (b and E written there are refused,
// tests/qelpre/read_as_written_test.cpp).
TEST_F(ReactionLine, StickingForm) {
  Parsed p = parse({"STIC", rline({"O2", "O", "O", "", ""}, ">+", "0.1", "", ""), "END"});
  ASSERT_TRUE(p.goon);
  // The coefficient s = 0.1 is stored as s / (1 - s/2) = 0.1 / 0.95, about 0.1053. The exponent
  // 0.5 is supplied by the parser, because the line leaves b blank.
  EXPECT_DOUBLE_EQ(p.a, 0.1 / 0.95);
  EXPECT_DOUBLE_EQ(p.b, 0.5);
  EXPECT_DOUBLE_EQ(p.e, 0.0);
  // The sticking species is recorded by its index: O2, the single educct of this reaction, is
  // number 2.
  EXPECT_EQ(p.istick, 2);
}

TEST_F(ReactionLine, TwoLineForm) {
  std::string l1 = rline({"H", "O2", "OH", "O", ""}, "+=+", "", "", "");
  // The second line has its star in column 45 and its numbers in columns 46-72. substr(45) drops
  // the first 45 characters of an otherwise empty reaction line, so the numbers keep their columns
  // behind the new prefix.
  std::string l2 = pad("", 44) + "*" + rline({"", "", "", "", ""}, "", "3.0E13", "1.0", "2.0").substr(45);
  Parsed p = parse({"MAXI", l1, l2, "END"});
  ASSERT_TRUE(p.goon) << p.listing;
  EXPECT_TRUE(p.irev);
  EXPECT_EQ(p.isens, 1);  // separator 10 marks it
  EXPECT_DOUBLE_EQ(p.a, 3.0e13);
  EXPECT_DOUBLE_EQ(p.b, 1.0);
  EXPECT_NEAR(p.e, 2000.0, 1e-9);
  EXPECT_EQ(p.rec[0], 3);
  EXPECT_EQ(p.rec[3], 5);
}

TEST_F(ReactionLine, KeywordLines) {
  // Echoed comment, skipped dashes, then the reaction.
  Parsed p = parse({"**** a comment", "---- skipped", rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0", "0.0", "0.0"),
                    "END"});
  ASSERT_TRUE(p.goon);
  EXPECT_FALSE(p.iend);
  // The whole listing is compared, so this also proves that the dashed line leaves no trace. The
  // starred line is echoed behind eight blanks, at a width of 45 columns.
  EXPECT_EQ(lines_of(p.listing), (std::vector<std::string>{std::string(8, ' ') + pad("**** a comment", 45)}));

  // At an end line both flags are true: iend says that there is no reaction to store, goon that
  // nothing went wrong. The 000 line is echoed to the listing, while END below is silent.
  Parsed q = parse({"000 end of the mechanism"});
  EXPECT_TRUE(q.iend);
  EXPECT_TRUE(q.goon);
  EXPECT_TRUE(contains(q.listing, "        000 end of the mechanism"));

  Parsed r = parse({"END"});
  EXPECT_TRUE(r.iend);
  EXPECT_EQ(r.listing, "");
}

// The end line is a heading of the mechanism text, and case is ignored as in
// its other headings (MECH, COLL, COMP): "End" ends the mechanism, where it
// was a reaction of the unknown species "End".
TEST_F(ReactionLine, MixedCaseEndEndsTheMechanism) {
  for (const char* end : {"End", "end", "eND"}) {
    Parsed p = parse({end});
    EXPECT_TRUE(p.iend) << end;
    EXPECT_TRUE(p.goon) << end;
    EXPECT_EQ(p.listing, "") << end;
  }
}

struct BrokenCase {
  // One faulty text for parse(). The message is a part of the listing that must appear, not the
  // whole of it.
  const char* title;
  std::vector<std::string> lines;
  const char* message;
  // Tells whether the report is set off by a line of 79 "=" signs. It is checked in both
  // directions, so a frame that appears where none is expected fails as well.
  bool framed;
};

TEST_F(ReactionLine, BrokenReactionsReportTheirMessage) {
  const std::vector<BrokenCase> cases = {
      {"blank line", {"", "END"}, "NO EDUCTS IN THE FOLLOWING REACTION:", true},
      {"four educts",
       {rline({"H", "H", "O", "O", "OH"}, "+++>", "1.0", "0.0", "0.0"), "END"},
       "MORE THAN 3 EDUCTS IN THE FOLLOWING REACTION:",
       true},
      {"no product", {rline({"H", "O2", "", "", ""}, "+", "1.0", "0.0", "0.0"), "END"},
       "NO PRODUCTS IN THE FOLLOWING REACTION:", true},
      {"four products",
       {rline({"H", "O", "O", "OH", "OH"}, ">+++", "1.0", "0.0", "0.0"), "END"},
       "MORE THAN 3 PRODUCTS IN THE FOLLOWING REACTION:",
       true},
      {"unknown species",
       {rline({"H", "XYZ", "OH", "", ""}, "+=", "1.0", "0.0", "0.0"), "END"},
       "UNKNOWN SPECIES -XYZ     -IN THE FOLLOWING REACTION",
       true},
      {"A, b and E on the first line of the two-line form",
       {"MAXI", rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0E13", "0.0", "0.0"),
        rline({"", "", "", "", ""}, "", "1.0E13", "0.0", "0.0"), "END"},
       "0     ERROR - fort.11, line 2: COLUMNS 46-72 OF THE FIRST LINE OF A TWO-LINE REACTION (MAXI) HOLD "
       "\"1.0E13    0.0       0.0\", WHICH IS NOT READ\n"
       "      THE FIRST LINE HOLDS THE SPECIES (FIELDS 1-5); A, B AND E STAND IN COLUMNS 46-72 OF THE SECOND LINE\n",
       false},
      {"fall-off lines under a reaction without a third body",
       {rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"), kFall1, kFall2, "END"},
       "0     ERROR - fort.11, line 2: FALL-OFF LINES (#) FOLLOW A REACTION WITHOUT A THIRD BODY AMONG ITS EDUCTS\n"
       "      THE FALL-OFF FORM GIVES THE RATE BY THE CONCENTRATION OF A THIRD BODY: WRITE ITS SYMBOL (M, ...) AMONG "
       "THE EDUCTS AND THE PRODUCTS, OR LEAVE THE # LINES OUT\n",
       true},
      {"fall-off lines under a reaction with a third body among its products only",
       {rline({"H", "O2", "HO2", "M", ""}, "+>+", "4.5E13", "0.0", "0.0"), kFall1, kFall2, "END"},
       "FALL-OFF LINES (#) FOLLOW A REACTION WITHOUT A THIRD BODY AMONG ITS EDUCTS", true},
      {"letters in the number columns",
       {rline({"H", "O2", "OH", "O", ""}, "+=+", "abc", "0.0", "0.0"), "END"},
       "ERROR - INCORRECT INPUT OF REACTION",
       true},
      {"second fall-off line missing its mark",
       {rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"), kFall1, "END"},
       "Error in input of falloff rate coefficients",
       true},
      {"bad number on a VT line",
       {rline({"O2", "N2", "O2", "N2", ""}, "+=+", "1.0E10", "0.5", "10.0"), pad("$N2", 45) + "   x.5E02", "END"},
       "ERROR - fort.11, line 2: INCORRECT NUMBER IN THE MECHANISM BLOCK",
       true},
      {"bad number on a fall-off line",
       {rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"), "#      1.0#0E16", "#", "END"},
       "ERROR - fort.11, line 2: INCORRECT NUMBER IN THE MECHANISM BLOCK",
       true},
      {"end of text after the first fall-off line",
       {rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"), kFall1},
       "END OF FILE IN THE MECHANISM BLOCK: SECOND FALL-OFF LINE (#) MISSING\n"
       "      fort.11, line 2 IS THE LAST LINE OF THE TEXT\n",
       true},
      {"end of text without an end line", {"****"},
       "ERROR - END OF THE MECHANISM TEXT WITHOUT AN END LINE (END OR 000)\n"
       "      fort.11, line 1 IS THE LAST LINE OF THE TEXT\n",
       false},
      {"end of text inside the two-line form", {"MAXI", rline({"H", "O2", "OH", "O", ""}, "+=+", "", "", "")},
       "END OF FILE IN THE MECHANISM BLOCK: SECOND LINE OF A TWO-LINE REACTION (MAXI) MISSING\n"
       "      fort.11, line 2 IS THE LAST LINE OF THE TEXT\n",
       false},
  };
  for (const BrokenCase& c : cases) {
    Parsed p = parse(c.lines);
    EXPECT_FALSE(p.goon) << c.title;
    // iend has to stay false even where the text runs out, so that a cut-off mechanism cannot be
    // taken for one that ended properly.
    EXPECT_FALSE(p.iend) << c.title;
    EXPECT_TRUE(contains(p.listing, c.message)) << c.title << "\n" << p.listing;
    EXPECT_EQ(contains(p.listing, std::string(79, '=')), c.framed) << c.title << "\n" << p.listing;
  }
}

TEST(ReactionLineDeath, ReversibleSpecialFormStopsTheRun) {
  // In this style the child process runs the test again from its start instead of continuing from
  // a fork, so the working folder is set up in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qelkin::testing::WorkDir wd;
  // EXPECT_EXIT compares its pattern with stderr, but the message goes to the listing. The helper
  // is there to bring fort.16 to stderr when the process exits. The exit code must be non-zero, so
  // a normal return or a signal does not pass.
  EXPECT_EXIT(
      qelkin::testing::file_on_stderr_at_exit(
          "fort.16",
          [&] {
            parse({rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"), kSpecial, "END"});
          }),
      [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) != 0; }, "REVERSE REACTION NOT ALLOWED FOR IARRH=4");
}

// ---- Reaction record sort --------------------------------------------------

TEST(ReactionRecord, SortsEachHalfDescending) {
  // Educts 3, 11, 2 become 11, 3, 2 and products 0, 7, 11 become 11, 7, 0. The halves are never
  // mixed, third bodies come first because their codes are above those of the species, and empty
  // places move to the end.
  const int rec[12] = {3, 11, 2, 0, 7, 11, 0, 0, 0, 0, 0, 0};
  int out[12];
  qelpre::istdec(rec, out, 0);
  EXPECT_EQ((std::vector<int>(out, out + 6)), (std::vector<int>{11, 3, 2, 11, 7, 0}));
  // Only a range is checked: above zero and below 1e-15, where the rounding unit of a double,
  // about 2.2e-16, lies.
  EXPECT_GT(qelpre::mxirpr(), 0.0);
  EXPECT_LT(qelpre::mxirpr(), 1e-15);
}

// ---- The whole mechanism step ------------------------------------------------

class Mechanism : public qelkin::testing::InWorkDir {};

// The mechanism step reads the walk it is given: the text written over on
// disk after the walk changes neither the reactions read nor the lines the
// messages name.
TEST_F(Mechanism, ReadsItsLinesFromTheWalkNotFromTheFileAgain) {
  const Species sp(kSpecies);
  write_file("fort.11", text({"MECH", rline({"H", "O2", "OH", "O", ""}, "+>+", "1.0E13", "0.0", "0.0"),
                              rline({"H", "XYZ", "OH", "", ""}, "+>", "1.0", "0.0", "0.0"), "END"}));
  // The walk is taken while the faulty text is on disk. The unit is then closed, and the file
  // replaced by a valid mechanism without reactions.
  qelpre::MechanismWalk walk = qelpre::MechanismWalk::of_unit(kMech);
  fortio::close(kMech);
  write_file("fort.11", text({"MECH", "END"}));
  std::vector<std::string> names = sp.names;
  // The qualifier is needed because the fixture of these tests is also called Mechanism.
  qelpre::Mechanism m(200, 2000, sp.ns);
  bool goon = true;
  qelpre::genmec(0, sp.ns, sp.ns, names.data(), walk, kList, kProb, sp.thermo(), m, goon, 0, 0, 0, 0);
  fortio::close(kProb);
  fortio::close(kList);
  // Reading the file again would find just MECH and END and succeed, so this failure shows that
  // the walk was used.
  EXPECT_FALSE(goon);
  const std::string listing = read_file("fort.16");
  EXPECT_TRUE(contains(listing, "UNKNOWN SPECIES -XYZ     -IN THE FOLLOWING REACTION")) << listing;
  EXPECT_TRUE(contains(listing, "fort.11, line 3: the reaction above")) << listing;
}

TEST_F(Mechanism, RevSimMechanismWritesTheExpectedRecordsAndListing) {
  std::vector<std::string> mech = lines_of(golden("revsim.mech"));
  // In the settings, the second value suppresses the reaction lines, the third selects the
  // 79-column layout over the 132-column one, and the fourth turns RevSim on.
  MechRun r = run_genmec(Species(kSpecies), mech, {0, 0, 0, 1});
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_EQ(r.nr, 9);
  EXPECT_EQ(r.nm, 2);
  EXPECT_EQ(r.ninert, 2);
  EXPECT_FALSE(r.falloff);
  EXPECT_EQ(lines_of(r.fort3), golden_lines("revsim.fort3"));
  EXPECT_EQ(lines_of(r.listing), golden_lines("revsim.list132"));

  MechRun s = run_genmec(Species(kSpecies), mech, {0, 0, 1, 1});
  ASSERT_TRUE(s.goon);
  EXPECT_EQ(lines_of(s.listing), golden_lines("revsim.list79"));
  // The layout may change the listing but not the records: the problem file must be the same text
  // in both runs.
  EXPECT_EQ(s.fort3, r.fort3);
}

TEST_F(Mechanism, TsoWithNoMechSuppressesTheReactionLines) {
  MechRun r = run_genmec(Species(kSpecies), lines_of(golden("revsim.mech")), {0, 1, 1, 1});
  ASSERT_TRUE(r.goon);
  const std::vector<std::string> l = lines_of(r.listing);
  // Guards the fixed indices below, which would read past the end of a shorter listing.
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[1], "        MECHANISM                               ");
  EXPECT_EQ(l[2], "        (Output suppressed, if -TSO -)");
  EXPECT_FALSE(contains(r.listing, "Pairs of forward"));
  // Suppression covers the reaction lines and the list of pairs, but the inert species are still
  // reported.
  EXPECT_TRUE(contains(r.listing, "INERT SPECIES : N2       AR"));
}

TEST_F(Mechanism, UnitConversionUsesTheSinglePrecisionFactor) {
  MechRun r = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+>+", "1.0E13", "0.0", "0.0"),
                                             rline({"H", "O2", "M", "HO2", "M"}, "++>+", "1.0E13", "0.0", "0.0"),
                                             rline({"HO2", "OH", "O2", "", ""}, ">+", "1.0E13", "0.0", "0.0"), "END"});
  ASSERT_TRUE(r.goon) << r.listing;
  const float f = 1.0e-6f;
  // The factor is applied once for each educt beyond the first: once for H + O2, twice for H + O2
  // + M, not at all for HO2 alone. The comparison is exact, so a double 1e-6 in its place would
  // fail.
  EXPECT_EQ(r.a[0], 1.0e13 * static_cast<double>(f));
  EXPECT_NEAR(r.a[0] / 1.0e7, 0.99999999747, 1e-11);
  // The square is formed in single precision and widened afterwards. Widening each factor first
  // could change the last digits and break the exact comparison.
  EXPECT_EQ(r.a[1], 1.0e13 * static_cast<double>(f * f));  // M counts as an educt
  EXPECT_EQ(r.a[2], 1.0e13);                                 // unimolecular: unchanged
  EXPECT_EQ(r.nm, 2);                                        // only "M": still 2
}

TEST_F(Mechanism, PairsDuplicatesAndExplicitReverse) {
  MechRun r = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+=+ *", "1.0E13", "0.0", "0.0"),
                                             rline({"OH", "O", "H", "O2", ""}, "+>+", "1.0E13", "0.0", "0.0"),
                                             rline({"O", "H2", "OH", "H", ""}, "+>+", "1.0E13", "0.0", "0.0"),
                                             rline({"O", "H2", "OH", "H", ""}, "+>+", "1.0E13", "0.0", "0.0"), "END"},
                         {0, 0, 0, 1});
  ASSERT_TRUE(r.goon) << r.listing;
  // Four written reactions give five: the reversible one takes numbers 1 and 2, its reverse
  // following it directly, and the others become 3, 4 and 5. All numbers in the warnings and codes
  // below count this way.
  ASSERT_EQ(r.nr, 5);
  // The explicit reverse equals the generated one; the repeated reaction
  // equals its predecessor.  Both are kept.
  EXPECT_TRUE(contains(r.listing, "0       WARNING:    REACTION   3 IS EQUAL TO REACTION   2"));
  EXPECT_TRUE(contains(r.listing, "0       WARNING:    REACTION   5 IS EQUAL TO REACTION   4"));
  // 1/2 the generated pair (flagged), the rest singles.
  EXPECT_EQ((std::vector<int>(r.irever.begin(), r.irever.begin() + 5)), (std::vector<int>{-2, -3, 1, 1, 1}));
  EXPECT_EQ(r.isens[1], 1);  // the generated reverse carries the flag
}

// A reaction repeated many times: the first hundred pairs are listed, the
// rest counted in one line (20 copies make 190 pairs).
TEST_F(Mechanism, DuplicateWarningsAreCappedWithACountOfTheRest) {
  std::vector<std::string> lines = {"MECH"};
  // The copies are one-way, so no reverses are generated and the reaction count stays at 20.
  for (int i = 0; i < 20; ++i) lines.push_back(rline({"O", "H2", "OH", "H", ""}, "+>+", "1.0E13", "0.0", "0.0"));
  lines.push_back("END");
  MechRun r = run_genmec(Species(kSpecies), lines);
  ASSERT_TRUE(r.goon) << r.listing;
  ASSERT_EQ(r.nr, 20);
  std::size_t warnings = 0;
  // Counts the listed pairs by a phrase the closing summary does not contain, as that line says
  // "EQUAL REACTIONS NOT LISTED".
  for (std::size_t at = r.listing.find("IS EQUAL TO REACTION"); at != std::string::npos;
       at = r.listing.find("IS EQUAL TO REACTION", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 100u);
  // Pairs in order (2,1), (3,1), (3,2), ...: 91 up to reaction 14, so the
  // hundredth is (15,9).
  EXPECT_TRUE(contains(r.listing, "0       WARNING:    REACTION  15 IS EQUAL TO REACTION   9\n"));
  EXPECT_FALSE(contains(r.listing, "REACTION  15 IS EQUAL TO REACTION  10"));
  EXPECT_TRUE(contains(r.listing, "0       WARNING:            90 FURTHER PAIRS OF EQUAL REACTIONS NOT LISTED\n"))
      << r.listing;
}

TEST_F(Mechanism, RepeatedReversibleReactionGivesTwoPairsNotAChain) {
  const std::string r1 = rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0E13", "0.0", "0.0");
  MechRun r = run_genmec(Species(kSpecies), {"MECH", r1, r1, "END"}, {0, 0, 0, 1});
  ASSERT_TRUE(r.goon);
  ASSERT_EQ(r.nr, 4);
  // The four reactions are forward, reverse, forward, reverse. Number 2 is also the reverse of
  // number 3, so a search that used a reaction twice would link 1-2-3-4; each one may belong to
  // one pair only.
  EXPECT_EQ((std::vector<int>(r.irever.begin(), r.irever.begin() + 4)), (std::vector<int>{2, 3, 2, 3}));
  EXPECT_TRUE(contains(r.listing, "      (   1,   2)   (   3,   4)   \n") ||
              contains(r.listing, "      (   1,   2)   (   3,   4)\n"))
      << r.listing;
}

// A pair of one-way reactions written in the mechanism is a pair (listed
// with the pairs) with codes of its own, 4 and 5, so that the engine does not
// take its reverse for one the preprocessor fitted; a reversible reaction
// and the reverse made for it keep 2 and 3.
TEST_F(Mechanism, ExplicitOneWayPairIsMarkedAsAWrittenPair) {
  // The second line writes its species in another order than the first, O + OH to O2 + H, so the
  // pair is found only if the order within a side does not count.
  MechRun r = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+>+", "1.0E13", "0.0", "0.0"),
                                             rline({"O", "OH", "O2", "H", ""}, "+>+", "1.0E13", "0.0", "0.0"),
                                             rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0E13", "0.0", "0.0"), "END"});
  ASSERT_TRUE(r.goon);
  EXPECT_EQ((std::vector<int>(r.irever.begin(), r.irever.begin() + 4)), (std::vector<int>{4, 5, 2, 3}));
  EXPECT_TRUE(contains(r.listing, "      (   1,   2)   (   3,   4)   \n") ||
              contains(r.listing, "      (   1,   2)   (   3,   4)\n"))
      << r.listing;
}

TEST_F(Mechanism, FallOffFlagAndReverseCodes) {
  const std::string f1 = kFall1;
  const std::string f2 = kFall2;
  const std::string vt = pad("$N2", 45) + "    1.5E02    2.0       3.5";
  // One-way fall-off: no flag.
  MechRun a = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "M", "HO2", "M"}, "++>+", "4.5E13", "0.0", "0.0"),
                                             f1, f2, "END"});
  ASSERT_TRUE(a.goon) << a.listing;
  // The flag stands for fall-off reactions that need a reverse, so a one-way reaction with "#"
  // lines leaves it unset.
  EXPECT_FALSE(a.falloff);
  // Reversible fall-off: flag, reverse -2 with zero parameters, without RevSim.
  MechRun b = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "M", "HO2", "M"}, "++=+", "4.5E13", "0.0", "0.0"),
                                             f1, f2, rline({"O2", "N2", "O2", "N2", ""}, "+=+", "1.0E10", "0.5", "10.0"),
                                             vt, "END"});
  ASSERT_TRUE(b.goon) << b.listing;
  EXPECT_TRUE(b.falloff);
  // The two reversible reactions take two numbers each: fall-off 1 and its reverse 2, VT 3 and its
  // reverse 4. A reverse that is not fitted carries the negative of its forward code.
  ASSERT_EQ(b.nr, 4);
  EXPECT_EQ(b.iarrh[0], 2);
  EXPECT_EQ(b.iarrh[1], -2);
  EXPECT_EQ(b.a[1], 0.0);
  // Fall-off values are stored eight to a reaction, so element 8 is the first value of reaction 2.
  EXPECT_EQ(b.fall[8], 0.0);  // reverse keeps zero fall-off values
  EXPECT_DOUBLE_EQ(b.fall[0], 1.0e16);  // fall-off values travel as read
  // The VT-form reverse is a copy with type code -1 and the VT species.
  EXPECT_EQ(b.iarrh[2], 1);
  EXPECT_EQ(b.iarrh[3], -1);
  EXPECT_EQ(b.ivtsp[3], 8);
  EXPECT_EQ(b.b[3], 0.5);
  // Extra values are stored three to a reaction: reaction 4 starts at element 3 * 3 = 9, and its
  // first value is a copy of the 150 read for reaction 3.
  EXPECT_EQ(b.ext[9 + 0], 150.0);
}

TEST_F(Mechanism, RevSimMakesArrheniusCodeThreeAndKeepsTheListingBeforeTheChange) {
  MechRun r = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0E13", "0.0", "0.0"),
                                             "END"},
                         {0, 0, 1, 1});
  ASSERT_TRUE(r.goon);
  EXPECT_EQ(r.iarrh[0], 3);
  EXPECT_EQ(r.iarrh[1], -3);
  // The listing shows the plain Arrhenius form with A as written, 1.00E+13, although the stored
  // type code has become 3 by the end of the run.
  EXPECT_TRUE(contains(r.listing, "    1   H       + O2      ->OH      + O                  1.00E+13  0.00   0.0"));
  EXPECT_TRUE(contains(r.listing, "     CALC. OF REV. REACTION IN KORVEN       0.000E+00   0.000E+00   0.000E+00"));
}

TEST_F(Mechanism, FittedReverseIsListedAsArrheniusLine) {
  MechRun r = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+=+", "2.0E14", "0.0", "70.3"),
                                             "END"});
  ASSERT_TRUE(r.goon) << r.listing;
  // Without RevSim the fitted reverse is an ordinary Arrhenius reaction, so its code is 0 and not
  // a negative one.
  EXPECT_EQ(r.iarrh[1], 0);
  EXPECT_GT(r.a[1], 0.0);
  const std::vector<std::string> l = lines_of(r.listing);
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[3].substr(0, 18), "    2         :   ");
  EXPECT_EQ(l[3].size(), 126u);  // one line with A, b, E
  // The fitted A is converted with the educt count of the reverse reaction.
  Species sp(kSpecies);
  const int srt[12] = {3, 2, 0, 5, 4, 0, 0, 0, 0, 0, 0, 0};
  // The fit is repeated here with A before unit conversion, and with E taken from the run so that
  // both fits start from the same double. That is what makes the exact comparisons below possible.
  const qelpre::RateLaw forward{.a = 2.0e14, .b = 0.0, .e = r.e[0], .ext = {}, .iarrh = 0};
  qelpre::RateLaw reverse{.iarrh = -1};
  bool ok = true;
  qelpre::inimrp(sp.ns, kList, forward, sp.thermo(), srt, reverse, ok, 0, 0, 0);
  // The reverse OH + O has two educts, so the factor goes in once. It is applied after the fit, on
  // the A the fit returns.
  EXPECT_EQ(r.a[1], reverse.a * static_cast<double>(1.0e-6f));
  EXPECT_EQ(r.e[1], reverse.e);
}

// Without reaction pointers the triple write still makes its (empty)
// record: the engine's reader consumes one record there.
TEST_F(Mechanism, EmptyMechanism) {
  MechRun r = run_genmec(Species({"H2", "O2"}), {"MECH", "END"});
  ASSERT_TRUE(r.goon);
  EXPECT_EQ(r.nr, 0);
  // The number of third bodies does not fall below 2, even when no reaction uses one.
  EXPECT_EQ(r.nm, 2);
  EXPECT_EQ(r.ninert, 2);
  EXPECT_EQ(lines_of(r.fort3), (std::vector<std::string>{"    0 ELEMENTARY REACTIONS", "    2 THIRD BODIES ",
                                                         "    0 REACTION POINTERS   ", "", " IREVER",
                                                         "    2 INERT SPECIES :   "}));
  EXPECT_TRUE(contains(r.listing, "        INERT SPECIES : H2       O2"));
}

TEST_F(Mechanism, CatalystGetsNoPointerButIsNotInert) {
  // N2 stands once on each side, so its net change is zero. This list has its own numbering: H2 1,
  // O2 2, H 3, N2 4.
  MechRun r = run_genmec(Species({"H2", "O2", "H", "N2"}),
                         {"MECH", rline({"H2", "N2", "H", "H", "N2"}, "+>++", "1.0E13", "0.0", "0.0"), "END"});
  ASSERT_TRUE(r.goon);
  EXPECT_EQ(r.ninert, 1);  // O2 only
  EXPECT_EQ(r.inert[3], 0);
  // O2 is number 2 and takes part in nothing, but H and N2 come after it, which is what the
  // warning is about.
  EXPECT_TRUE(contains(r.listing, " WARNING: INERT SPECIES O2       NOT AT END OF LIST"));
  // Each pointer is a triple of species, reaction and net change: H2 loses one (1, 1, -1) and H
  // gains two (3, 1, 2). N2 would have a change of 0 and gets no triple.
  EXPECT_TRUE(contains(r.fort3, "    2 REACTION POINTERS   \n      1    1   -1      3    1    2\n"));
}

TEST_F(Mechanism, HighestThirdBodySlotSetsTheCount) {
  MechRun r = run_genmec(Species(kSpecies),
                         {"MECH", rline({"H", "O2", "M(3)", "HO2", "M(3)"}, "++>+", "1.0", "0.0", "0.0"), "END"});
  ASSERT_TRUE(r.goon);
  // The count is the position of the highest symbol used, not the number of different symbols:
  // M(3) alone gives 18.
  EXPECT_EQ(r.nm, 18);
  // One row per reaction, with a place for each of the 9 species and 18 third bodies.
  EXPECT_EQ(r.g.size(), static_cast<std::size_t>(1 * (9 + 18)));
}

TEST_F(Mechanism, CommentLinesBeforeTheHeadingAreListed) {
  MechRun r = run_genmec(Species(kSpecies), {"first line", "Mech", "END"});
  ASSERT_TRUE(r.goon);
  EXPECT_EQ(lines_of(r.listing)[0], " " + pad("first line", 72));
}

struct MechError {
  const char* title;
  std::vector<std::string> mech;
  const char* message;
  // Room for reactions, generated reverses included.
  int nrmax;
};

TEST_F(Mechanism, BrokenMechanismsStopWithTheirMessage) {
  std::vector<std::string> many = {"MECH"};
  // Six reversible reactions make twelve with their reverses, one more than the limit of 11 given
  // to this case, so the generated reverse of the last line is the one that does not fit.
  for (int i = 0; i < 6; ++i) many.push_back(rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0", "0.0", "0.0"));
  many.push_back("END");
  const std::vector<MechError> cases = {
      {"no heading", {"REACTIONS", "END"}, " no mechanism available (string \"MECH\" not found)", 200},
      {"unbalanced third body",
       {"MECH", rline({"H", "O2", "M", "HO2", ""}, "++>", "1.0", "0.0", "0.0"), "END"},
       "THIRD BODIES NOT BALANCED IN REACTION  1",
       200},
      {"truncated text", {"MECH", rline({"H", "O2", "OH", "O", ""}, "+=+", "1.0", "0.0", "0.0")},
       "ERROR - END OF THE MECHANISM TEXT WITHOUT AN END LINE", 200},
      {"too many reactions", many, "ERROR - MORE THAN    11 REACTIONS", 11},
      {"unknown species", {"MECH", rline({"H", "CH4", "OH", "O", ""}, "+=+", "1.0", "0.0", "0.0"), "END"},
       "UNKNOWN SPECIES -CH4     -IN THE FOLLOWING REACTION", 200},
  };
  for (const MechError& c : cases) {
    MechRun r = run_genmec(Species(kSpecies), c.mech, {0, 0, 0, 1}, c.nrmax);
    EXPECT_FALSE(r.goon) << c.title;
    EXPECT_TRUE(contains(r.listing, c.message)) << c.title << "\n" << r.listing;
    // These faults are found before the reaction count is written, so the problem file must not
    // contain that record.
    EXPECT_FALSE(contains(r.fort3, "ELEMENTARY REACTIONS")) << c.title;
  }
}

TEST_F(Mechanism, MoreInertSpeciesThanTheListHoldsIsAnError) {
  std::vector<std::string> names = {"H", "O2", "OH", "O"};
  // The four species of the reaction are not inert, and the 41 added ones appear in no reaction,
  // which is one more than the limit of 40.
  for (int i = 0; i < 41; ++i) names.push_back("X" + std::to_string(i));
  MechRun r = run_genmec(Species(names), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+>+", "1.0", "0.0", "0.0"),
                                          "END"});
  EXPECT_FALSE(r.goon);
  EXPECT_TRUE(contains(r.listing, "41 INERT SPECIES, AT MOST  40 ARE ALLOWED")) << r.listing;
}

TEST_F(Mechanism, PointerCapacityIsChecked) {
  // H, O2, OH and O each change by one, so the reaction needs four pointers, while the last
  // argument allows three.
  MechRun r = run_genmec(Species(kSpecies), {"MECH", rline({"H", "O2", "OH", "O", ""}, "+>+", "1.0", "0.0", "0.0"),
                                             "END"},
                         {}, 200, 3);
  EXPECT_FALSE(r.goon);
  EXPECT_TRUE(contains(r.listing, "  NRINS( =   4) >  NRIMAX     \n     ----->  CHECK DIMENSION OF NRVEC  "))
      << r.listing;
  // This check comes later than those of the broken mechanisms: the reaction count is already in
  // the problem file when the run fails. Its presence is therefore no sign of success; goon is.
  EXPECT_TRUE(contains(r.fort3, "    1 ELEMENTARY REACTIONS"));
}

// ---- Listing lines ---------------------------------------------------------------

class Listing : public qelkin::testing::InWorkDir {
 protected:
  // Prints reaction number 12 through mximan and returns the whole listing. The tests compare it
  // in full, so each call has to leave its own lines and nothing from the call before.
  std::string line(const std::array<int, 6>& rec, int tso, int iarrh = 0, double a = 2.0e14, double b = 0.0,
                   double e = 70300.0) {
    Species sp(kSpecies);
    // The same table layout as in parse(), needed here because records such as {3, 2, 10, ...}
    // print the name behind code 10.
    for (int s = 1; s <= qelpre::kThirdBodySymbols; ++s)
      sp.names[static_cast<std::size_t>(sp.ns + s - 1)] = qelpre::third_body_symbol(s);
    int r[12] = {};
    for (int k = 0; k < 6; ++k) r[k] = rec[static_cast<std::size_t>(k)];
    // Energies are given in J/mol, as the parser stores them, so e = 70300 appears as 70.3 on the
    // reaction line.
    const qelpre::RateLaw rate{.a = a, .b = b, .e = e, .ext = {1.0, 2.0, 3000.0}, .iarrh = iarrh};
    const double fall[8] = {1.0e16, -0.5, 12500.0, 0.2, 300.0, 4000.0, 50000.0, 0.75};
    bool ok = false;
    qelpre::mximan(sp.names.data(), r, kList, 12, rate, fall, ok, 0, tso, 0, 0);
    fortio::close(kList);
    return read_file("fort.16");
  }
};

TEST_F(Listing, SeventyNineColumnLineIsCompacted) {
  EXPECT_EQ(line({3, 2, 0, 5, 4, 0}, 1), "   12   H       + O2      ->OH      + O                  2.00E+14  0.00  70.3\n");
  // Three educts and three products: the last product does not fit.
  EXPECT_EQ(line({3, 2, 10, 5, 4, 10}, 1), "   12   H       + O2      + M       ->OH      + O        2.00E+14  0.00  70.3\n");
  // Empty educt places close up in this layout: the arrow follows the single educt directly
  // instead of keeping the column it has after two or three.
  EXPECT_EQ(line({7, 0, 0, 5, 0, 0}, 1), "   12   HO2     ->OH                                     2.00E+14  0.00  70.3\n");
}

TEST_F(Listing, HundredThirtyTwoColumnLineKeepsThePositions) {
  // Here the empty third educt keeps its blank columns, so arrows and products line up from one
  // reaction to the next.
  EXPECT_EQ(line({3, 2, 0, 5, 4, 0}, 0), "   12         :   H       +   O2                  ->  OH      +   O                            2.00E+14       0.00       70.30\n");
}

TEST_F(Listing, ContinuationFormsInBothLayouts) {
  // The energy among the fall-off values is converted for the listing, 12500 to 12.5. The other
  // five stand on a line of their own, printed as stored.
  EXPECT_EQ(line({3, 2, 0, 7, 0, 0}, 1, 2),
            "   12   H       + O2      ->HO2                          2.00E+14  0.00  70.3\n"
            "  FALLOFF                                                1.00E+16 -0.50  12.5\n"
            "                                 2.00E-01  3.00E+02  4.00E+03   5.00E+04  0.75\n");
  // The VT line prints its three extra values unconverted, so the third appears as 3.000E+03 and
  // not as 3.0.
  EXPECT_EQ(line({3, 2, 0, 7, 0, 0}, 1, 1),
            "   12   H       + O2      ->HO2                          2.00E+14  0.00  70.3\n"
            "  VT-RELAXATION                               1.000E+00   2.000E+00   3.000E+03\n");
  // Form 4 leaves the rate off the reaction line and prints six values below it, two to a line: A
  // and b, E and the first extra value, then the other two. E is not converted here and reads
  // 7.030E+04.
  EXPECT_EQ(line({3, 2, 0, 7, 0, 0}, 0, 4),
            "   12         :   H       +   O2                  ->  HO2                             \n"
            "                                              2.000E+14   0.000E+00\n"
            "                                              7.030E+04   1.000E+00\n"
            "                                              2.000E+00   3.000E+03\n");
}

}  // namespace
