// The preprocessor run as a program on a hydrogen-air case: a sound
// mechanism passes, and a catalogue of broken mechanisms ends each with its
// message, the abnormal-end banner and a non-zero exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mechanism_support.h"
#include "qelpre_support.h"
#include "support/folders.h"

namespace {

using mechtest::cline;
using mechtest::contains;
using mechtest::lines_of;
using mechtest::read_file;
using mechtest::rline;
using mechtest::text;
using mechtest::write_file;

// Returns the whole text of one input file from the mechanism folder of the test data. The default
// argument of run() calls it too, so h2air.conf is read anew for each run that names no
// configuration.
std::string fixture(const std::string& name) {
  return read_file(qelkin::testing::test_dir() + "/mechanism/" + name);
}

// Each test works on a copy of mech_, alters that copy and hands it to run(), which starts the
// real program on it. Indices come from find(), which searches mech_ alone, so they hold in a copy
// only as far as no line above them has been inserted or removed.
class MechanismProgram : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so mech_ stays empty and the test body does not run
    // when the executable is absent.
    if (!std::filesystem::exists(qelkin::testing::binary_dir() + "/qelpre/qelpre"))
      GTEST_SKIP() << "qelpre has not been built";
    mech_ = lines_of(fixture("h2air.mech"));
  }
  // Writes the three inputs under their Fortran unit names before the start: configuration in
  // fort.2, thermodynamic data in fort.9, mechanism in fort.4. They are written afresh on each
  // call, so a second run in the same test keeps nothing of the first one's input.
  qelpretest::ProgramRun run(const std::vector<std::string>& mech, const std::string& conf = fixture("h2air.conf")) {
    write_file("fort.2", conf);
    write_file("fort.9", fixture("h2air.thermo"));
    write_file("fort.4", text(mech));
    return qelpretest::run_qelpre();
  }
  // Index of the first line that begins with `head`.
  std::size_t find(const std::string& head) const {
    // Compares only the start of a line, so "MECHANISM" also matches a heading with text behind
    // it. Without a match the failure is recorded but the test goes on with index 0.
    for (std::size_t i = 0; i < mech_.size(); ++i) {
      if (mech_[i].compare(0, head.size(), head) == 0) return i;
    }
    ADD_FAILURE() << "no line " << head;
    return 0;
  }
  std::vector<std::string> mech_;
};

TEST_F(MechanismProgram, SoundMechanismPasses) {
  qelpretest::ProgramRun r = run(mech_);
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_FALSE(contains(r.listing, "Anormal End"));
  const std::string f3 = read_file("fort.3");
  // The counts belong to h2air.mech: adding a reaction or a third body to that file changes this
  // text and the pairs checked below.
  EXPECT_TRUE(contains(f3, "\n   58 ELEMENTARY REACTIONS\n    6 THIRD BODIES \n")) << f3;
  EXPECT_TRUE(contains(f3, "\n    0 INERT SPECIES :   \n EFF.M   "));
  EXPECT_TRUE(contains(f3, "\n EFF.M'''   "));  // slot 6, first four characters
  EXPECT_TRUE(contains(f3, "\n    0 COMPLEX REACTIONS\n SPEC. Flags"));
  // The repeated reversible reactions form pairs of their own.
  EXPECT_TRUE(contains(r.listing, "(  47,  48)   (  49,  50)\n      (  51,  52)   (  53,  54)   (  55,  56)   (  57,  58)"))
      << r.listing;
}

// A sound complex reaction, 2 H2 + O2 to 2 H2O. The three terms of a line fill columns 1-57 (19
// each), so the ten characters of the tail start at column 58: A in 58-67 here, and in kOk2 TC in
// 58-62 and E in 63-67.
const std::string kOk1 = cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "1."}}, "  1.000E10");
const std::string kOk2 = cline({{" ", "2.0", "H2O", "0."}}, "  0.0 10.0");

// One refused mechanism: mech is the full text for fort.4, message a piece that the listing must
// contain, and title only marks the case in a failure.
struct Broken {
  const char* title;
  std::vector<std::string> mech;
  const char* message;
};

TEST_F(MechanismProgram, BrokenMechanismsEndWithMessageBannerAndFailureStatus) {
  const std::size_t first = find("MECHANISM") + 1;  // first reaction line
  const std::size_t falloff = find("#");            // first fall-off line
  const std::size_t coll_end = mech_.size() - 1;    // END of the COLL block
  // Replaces one line in a fresh copy, so mech_ stays sound for the other cases and the line count
  // does not change.
  auto with = [&](std::size_t i, const std::string& line) {
    std::vector<std::string> m = mech_;
    m[i] = line;
    return m;
  };
  auto without_coll = [&] {
    std::vector<std::string> m(mech_.begin(), mech_.begin() + static_cast<std::ptrdiff_t>(find("COLL")));
    return m;
  };
  // Keeps the heading and six lines after it, then stops, so the mechanism block has no END line.
  std::vector<std::string> truncated(mech_.begin(), mech_.begin() + static_cast<std::ptrdiff_t>(first + 6));
  std::vector<std::string> coll_open(mech_.begin(), mech_.begin() + static_cast<std::ptrdiff_t>(coll_end));
  std::string bad_a = mech_[first];
  // Index 47 is column 48, inside the field of A (46-55), so the number is spoilt without touching
  // a neighbouring field.
  bad_a.replace(47, 3, "x.2");
  std::string bad_fall = mech_[falloff];
  // Index 8 is column 9, inside the field of A of a fall-off line (7-16).
  bad_fall.replace(8, 3, "7?4");
  std::vector<std::string> comp = without_coll();
  comp.insert(comp.end(), mech_.begin() + static_cast<std::ptrdiff_t>(find("COLL")), mech_.end());
  comp.push_back("COMP");
  comp.push_back("  1");
  comp.push_back(cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "CH4", "1."}}, "  1.000E10"));
  comp.push_back(cline({{" ", "2.0", "H2O", "0."}}, "  0.0 10.0"));

  // A cut after the sign of its exponent, the exponent's digits in b's field.
  std::string cut_a = mech_[first];
  // The 17 characters cover columns 46-62, the fields of A and B together. With three leading
  // blanks "1.200E+" ends in column 55 and "17" falls into 56-57, where B would take it as its own
  // number.
  cut_a.replace(45, 17, "   1.200E+17     ");
  // A complex reaction whose A stands one column right: 1.000E1 in its field.
  std::vector<std::string> comp_shifted = comp;
  comp_shifted[comp_shifted.size() - 2] = cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "CH4", "1."}}, "   1.000E10");

  // Two lines are inserted, not replaced: the @ line belongs to the reaction directly above it, so
  // the pair must stay together.
  std::vector<std::string> reversible_special = mech_;
  reversible_special.insert(reversible_special.begin() + static_cast<std::ptrdiff_t>(first),
                            {rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"),
                             "@       1.000E16   -0.50       12.50"});

  const std::vector<Broken> cases = {
      {"truncated file", truncated, "ERROR - END OF THE MECHANISM TEXT WITHOUT AN END LINE (END OR 000)"},
      {"bad number", with(first, bad_a), "ERROR - INCORRECT INPUT OF REACTION"},
      {"A cut after the sign of its exponent", with(first, cut_a),
       "ERROR - fort.4, line 6: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 56 (A IN COLUMNS 46-55, B IN "
       "56-62, E IN 63-72)"},
      {"complex reaction with A one column right", comp_shifted,
       "ERROR - fort.4, line 53: A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN 68"},
      {"bad fall-off number", with(falloff, bad_fall), "ERROR - fort.4, line 28: INCORRECT NUMBER IN THE MECHANISM BLOCK, LINE:"},
      {"unknown species", with(first, rline({"O", "O", "CH4", "O2", "CH4"}, "++=+", "1.2E17", "-1.0", "0.0")),
       "UNKNOWN SPECIES -CH4     -IN THE FOLLOWING REACTION"},
      {"four educts", with(first, rline({"O", "O", "H", "H", "O2"}, "+++=", "1.2E17", "-1.0", "0.0")),
       "MORE THAN 3 EDUCTS IN THE FOLLOWING REACTION:"},
      {"four products", with(first, rline({"O2", "O", "O", "H", "H"}, "=+++", "1.2E17", "-1.0", "0.0")),
       "MORE THAN 3 PRODUCTS IN THE FOLLOWING REACTION:"},
      {"unbalanced third body", with(first, rline({"O", "O", "M'", "O2", ""}, "++=", "1.2E17", "-1.0", "0.0")),
       "THIRD BODIES NOT BALANCED IN REACTION  1"},
      {"no heading", std::vector<std::string>(mech_.begin() + static_cast<std::ptrdiff_t>(first), mech_.end()),
       " no mechanism available (string \"MECH\" not found)"},
      {"efficiency block without end", coll_open,
       "ERROR - END OF FILE IN THE COLLISION EFFICIENCIES (COLL) BLOCK: END LINE MISSING"},
      {"no efficiency block", without_coll(), "ERROR: heading for collision efficiencies missing"},
      {"complex reaction with an unknown species", comp, "ERROR: Wrong entry in complex reaction no. 1"},
      {"reversible special form", reversible_special, " REVERSE REACTION NOT ALLOWED FOR IARRH=4"},
  };
  for (const Broken& c : cases) {
    // All cases share one work folder; without this a problem file of an earlier run would still
    // lie there when the next one starts.
    std::filesystem::remove("fort.3");
    qelpretest::ProgramRun r = run(c.mech);
    EXPECT_NE(r.status, 0) << c.title;
    EXPECT_TRUE(contains(r.listing, c.message)) << c.title << "\n" << r.listing;
    // The banner has to be the last thing in the listing, which shows that the program ended
    // through its abnormal end and wrote nothing after it.
    EXPECT_TRUE(qelpretest::ends_with(r.listing, qelpretest::kBanner)) << c.title << "\n" << r.listing;
  }
}

// The special form (@ line) has no reverse reaction: a reversible one is
// refused with the line of fort.4, the remedy and the reaction; written
// one-way it passes with its type code and values in the problem file.
TEST_F(MechanismProgram, SpecialFormMustBeOneWay) {
  const std::size_t first = find("MECHANISM") + 1;
  std::vector<std::string> m = mech_;
  m.insert(m.begin() + static_cast<std::ptrdiff_t>(first),
           {rline({"H", "O2", "HO2", "", ""}, "+=", "4.5E13", "0.0", "0.0"), "@      2.000E+00"});
  qelpretest::ProgramRun r = run(m);
  EXPECT_NE(r.status, 0);
  const std::string line = std::to_string(first + 2);  // the @ line, counted from 1
  EXPECT_TRUE(contains(r.listing,
                       " REVERSE REACTION NOT ALLOWED FOR IARRH=4\n"
                       "0     ERROR - MECHANISM block, line " + line +
                           " of fort.4: \"@      2.000E+00\" follows a reversible reaction (= between its sides)\n"
                           "      THE SPECIAL FORM (@ LINE) GIVES A ONE-WAY RATE: WRITE > IN PLACE OF =, AND THE "
                           "REVERSE REACTION, IF WANTED, AS A REACTION OF ITS OWN\n"
                           " ===="))
      << r.listing;
  EXPECT_TRUE(contains(r.listing, "\n H       +O2      =HO2     ")) << r.listing;  // the reaction, framed
  EXPECT_TRUE(qelpretest::ends_with(r.listing, qelpretest::kBanner)) << r.listing;

  // Only the separator differs from the refused reaction; the @ line below it stays, and its blank
  // second and third values are read as 0.
  m[first] = rline({"H", "O2", "HO2", "", ""}, "+>", "4.5E13", "0.0", "0.0");
  qelpretest::ProgramRun ok = run(m);
  EXPECT_EQ(ok.status, 0) << ok.listing;
  // Type code 4 and the three values of the @ line, after A (SI), b and E.
  EXPECT_TRUE(contains(read_file("fort.3"), "\n     4                                   2.000E+00   0.000E+00   0.000E+00\n"))
      << read_file("fort.3");
}

TEST_F(MechanismProgram, ComplexReactionsWithoutTheOptionAreRefused) {
  std::vector<std::string> m = mech_;
  m.push_back("COMP");
  m.push_back("  1");
  m.push_back(kOk1);
  m.push_back(kOk2);
  qelpretest::ProgramRun r = run(m);
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(contains(r.listing, "      *********     COMPLEX REACTIONS ERROR (-QELPRE_MAIN-)")) << r.listing;
  EXPECT_TRUE(qelpretest::ends_with(r.listing, qelpretest::kBanner));
  // Complx -1 lets them pass.
  std::string conf = fixture("h2air.conf");
  // The search text is ten characters long and is replaced by itself plus one more option field.
  // The assertion comes first because replace() with npos would throw.
  const std::size_t at = conf.find("MOLE     /");
  ASSERT_NE(at, std::string::npos);
  conf.replace(at, 10, "MOLE     /Complx -1/");
  qelpretest::ProgramRun s = run(m, conf);
  EXPECT_EQ(s.status, 0) << s.listing;
  EXPECT_TRUE(contains(read_file("fort.3"), "\n    1 COMPLEX REACTIONS\n STOBR       2.000  1.000"));
}

// The COMP block that no option reads is named with its line, and the
// option asked for without a COMP block with the option line: both said
// only "option missing or reactions not defined".
TEST_F(MechanismProgram, ComplexReactionsAndTheirOptionAreNamedWhereTheyStand) {
  std::vector<std::string> m = mech_;
  // The heading is appended behind the last line, so its number is the old size plus 1, taken
  // before the first push_back.
  const int comp_line = static_cast<int>(m.size()) + 1;
  m.push_back("COMP");
  m.push_back("  1");
  m.push_back(kOk1);
  m.push_back(kOk2);
  qelpretest::ProgramRun r = run(m);
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(contains(r.listing, "      fort.4, line " + std::to_string(comp_line) +
                                      ": the COMP block of 1 complex reactions, which only option Complx reads: set "
                                      "option Complx 1 (or -1, without this check), or remove the block\n"))
      << r.listing;

  std::string conf = fixture("h2air.conf");
  const std::size_t at = conf.find("MOLE     /");
  ASSERT_NE(at, std::string::npos);
  // With MOLE at column 1 the new field fills columns 11-20: COMP in 11-14 and its value
  // right-aligned in 17-19, the columns that the message must name.
  conf.replace(at, 10, "MOLE     /COMP    1/");
  qelpretest::ProgramRun s = run(mech_, conf);
  EXPECT_NE(s.status, 0);
  EXPECT_TRUE(contains(s.listing, "      fort.4 holds no COMP block of complex reactions, which option Complx reads: "
                                  "write one after the COLL block (COMP, the number of reactions, the reactions), "
                                  "or leave out the option\n      OPTIONS block, line "))
      << s.listing;
  EXPECT_TRUE(contains(s.listing, "the value in columns 17-19 asks for the complex reactions\n")) << s.listing;
}

// One reaction above the limit of 20, with both lines of each reaction present, so the count is
// the only thing to refuse.
TEST_F(MechanismProgram, TooManyComplexReactionsStopTheRun) {
  std::vector<std::string> m = mech_;
  m.push_back("COMP");
  m.push_back(" 21");
  for (int i = 0; i < 21; ++i) {
    m.push_back(kOk1);
    m.push_back(kOk2);
  }
  qelpretest::ProgramRun r = run(m);
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(contains(r.listing, "Too many complex reactions, NBRUT (")) << r.listing;
  EXPECT_TRUE(qelpretest::ends_with(r.listing, qelpretest::kBanner));
}

}  // namespace
