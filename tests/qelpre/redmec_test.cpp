// The reduced-mechanism step on small hand-made mechanisms: which reaction a
// partial-equilibrium line selects, the records and their layout, the faults.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qelpre/genmec.h"
#include "qelpre/manifold.h"
#include "qelpre_support.h"
#include "support/capture.h"

namespace qelpretest {
namespace {

// Four species A, B, C, D and five reactions (with one third-body column):
//   1  A + B -> C + D     forward of a pair (2)
//   2  C + D -> A + B     its reverse (3)
//   3  A -> B             no partner (1)
//   4  A + A + M -> C + M forward of a pair, flagged (-2)
//   5  C + M -> A + A + M reverse, flagged (-3)
struct Mechanism {
  // The leading dimension 5 of the tables below is the number of reactions, and their second 5 is
  // the four species plus one column for the third body M, so a change of `ns` or `nr` must change
  // the tables and both index formulas too.
  int ns = 4, nr = 5;
  std::vector<std::string> names = {"A       ", "B       ", "C       ", "D       "};
  // The reaction number runs fastest: species 3 in reaction 2 stands at (2 - 1) + 5 * (3 - 1) =
  // 11. Educts count downwards in `g`, products upwards in `h`.
  std::vector<int> g = std::vector<int>(5 * 5, 0), h = std::vector<int>(5 * 5, 0);
  std::vector<int> irever = {2, 3, 1, -2, -3};
  void educt(int j, int i) { g[(j - 1) + 5 * (i - 1)] -= 1; }
  void product(int j, int i) { h[(j - 1) + 5 * (i - 1)] += 1; }
  // The mechanism step's record of these reactions.
  qelpre::Mechanism record() const {
    qelpre::Mechanism m;
    m.nr = nr;
    m.g = g;
    m.h = h;
    m.irever = irever;
    return m;
  }
  // A species that takes part twice is entered twice: the two calls educt(4, 1) leave -2 in `g`
  // for A + A. Column 5 stands for M, which has no entry in `names`.
  Mechanism() {
    educt(1, 1), educt(1, 2), product(1, 3), product(1, 4);
    educt(2, 3), educt(2, 4), product(2, 1), product(2, 2);
    educt(3, 1), product(3, 2);
    educt(4, 1), educt(4, 1), educt(4, 5), product(4, 3), product(4, 5);
    educt(5, 3), educt(5, 5), product(5, 1), product(5, 1), product(5, 5);
  }
};

// Writes a reaction in the fixed columns of a PART line: each term takes 12 columns, two for the
// coefficient, a blank, eight for the name and one for the separator, so that the second term
// begins in column 13. The last term carries a blank as its separator.
std::string rx(const std::vector<std::tuple<int, std::string, char>>& terms) {
  std::string s;
  for (const auto& [c, n, sep] : terms) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%2d", c);
    std::string nm = n;
    // Pads a short name with blanks to eight columns, without which the separator and every later
    // term would slip to the left.
    nm.resize(8, ' ');
    s += std::string(buf) + " " + nm + sep;
  }
  return s;
}

// Runs the reduction on the mechanism above with a configuration given as text. Results stay in
// the members, while the problem file (unit 3) and the listing (unit 16) are read through the base
// class, which closes the unit before it reads the file.
class ReducedMechanism : public ReaderTest {
 protected:
  Mechanism m;
  // Starts as false, so that a test expecting success passes only if the call sets it.
  bool ok = false;
  int npe = -1, nqs = -1;
  // `kvec` has room for 100 rows, the dimension handed over in `run`, times the four species.
  // `ilist` is filled with -9, which is no species or reaction number, so that an entry never
  // written shows up in a comparison.
  std::vector<int> kvec = std::vector<int>(400, 0), ilist = std::vector<int>(3 * 20, -9);
  void run(const std::string& config) {
    write_file("fort.10", config);
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    // The record is built from `m` at this call, so a test that changes the mechanism must do so
    // before `run`.
    qelpre::redmec(m.ns, m.names.data(), m.record(), walk, 3, kList, kvec.data(), 100, ok, npe, nqs, ilist.data(),
                   static_cast<int>(ilist.size()));
  }
};

// The three lines name reactions 2, 4 and 5, and the forward partners 1, 4 and 4 are expected. The
// flagged pair is found although its lines leave out M, and a pair selected twice is counted
// twice.
TEST_F(ReducedMechanism, EachLineSelectsTheForwardReactionOfItsPair) {
  run(text({"Quasi", "C       ,T       ,", "END", "Zero", "D       ,", "END", "PARTIAL EQUILIBRIUM",
            rx({{1, "C", '+'}, {1, "D", '='}, {1, "A", '+'}, {1, "B", ' '}}),  // reverse written: pair (1, 2)
            rx({{2, "A", '='}, {1, "C", ' '}}),                                   // flagged pair (4, 5)
            rx({{1, "C", '>'}, {1, "A", '+'}, {1, "A", ' '}}),                    // its reverse
            "END"}));
  ASSERT_TRUE(ok);
  EXPECT_EQ(npe, 3);
  EXPECT_EQ(nqs, 2);
  // Quasi-steady species come first (C is 3, and T, which is no species here, gives 0), then the
  // zero species D as 4, then the reactions 1, 4, 4.
  EXPECT_EQ(std::vector<int>(ilist.begin(), ilist.begin() + 6), (std::vector<int>{3, 0, 4, 1, 4, 4}));
  // T keeps its place in the count and in the record as 0, so two quasi-steady species are
  // announced and two numbers follow.
  EXPECT_EQ(problem_file(), "  3 R. IN P.E. :\n  1  4  4\n  2 QSS. SPEC. :\n  3  0\n  1 ZERO SPEC. :\n  4\n");
  EXPECT_EQ(listing(),
            "        List of species that are assumed to be in quasi-steady state:\n"
            "   C          T       \n"
            "        List of species with w=0   :\n"
            "   D       \n");
}

// Pairs of one-way reactions written in the mechanism (codes 4 and 5) are
// pairs here as well: the same selection as above.
TEST_F(ReducedMechanism, WrittenPairsSelectTheirForwardReactionAsOtherPairs) {
  // Only the codes differ from the fixture's: 4 and 5 stand where 2 and 3 stood, and the minus
  // sign still flags the pair with the third body.
  m.irever = {4, 5, 1, -4, -5};
  run(text({"Quasi", "C       ,T       ,", "END", "Zero", "D       ,", "END", "PARTIAL EQUILIBRIUM",
            rx({{1, "C", '+'}, {1, "D", '='}, {1, "A", '+'}, {1, "B", ' '}}),
            rx({{2, "A", '='}, {1, "C", ' '}}),
            rx({{1, "C", '>'}, {1, "A", '+'}, {1, "A", ' '}}),
            "END"}));
  ASSERT_TRUE(ok);
  EXPECT_EQ(npe, 3);
  EXPECT_EQ(problem_file(), "  3 R. IN P.E. :\n  1  4  4\n  2 QSS. SPEC. :\n  3  0\n  1 ZERO SPEC. :\n  4\n");
}

// Both species lists may be absent, and PART alone is enough: the three headings are still
// written, each with the count 0. The listing warns once for each absent list.
TEST_F(ReducedMechanism, EmptyPartBlockWithoutSpeciesLists) {
  run(text({"PART", "END"}));
  ASSERT_TRUE(ok);
  EXPECT_EQ(npe, 0);
  EXPECT_EQ(nqs, 0);
  EXPECT_EQ(problem_file(), "  0 R. IN P.E. :\n  0 QSS. SPEC. :\n  0 ZERO SPEC. :\n");
  EXPECT_EQ(listing(),
            "0  WARNING - No list of controlling species available\n"
            "        List of species that are assumed to be in quasi-steady state:\n"
            "\n"
            "0  WARNING - No list of controlling species available\n");
}

TEST_F(ReducedMechanism, FaultsOfThePartialEquilibriumLines) {
  const std::string banner =
      "\n +++++  ERROR IN REDMEC  +++++ \n +++++  ERROR IN REDMEC  +++++ \n +++++  ERROR IN REDMEC  +++++ \n";
  // `part` is the faulty line, and `message` is the text expected directly before the banner at
  // the end of the listing.
  struct Case {
    const char* what;
    std::string part;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"irreversible reaction", rx({{1, "A", '='}, {1, "B", ' '}}),
       "  Error: Reaction  2, which is assumed to be in partial equilibrium does correspond to an\n"
       "  elementary reaction that is not reversible\n"
       "      PART block, line 7 of fort.10: the reaction is written one way (>) in fort.4: a reaction in partial "
       "equilibrium is reversible (=)\n"},
      {"no counterpart", rx({{1, "A", '='}, {1, "D", ' '}}),
       "  Error: Reaction  2, which is assumed to be in partial equilibrium does not correspond\n"
       "  to any elementary reaction\n"
       "      PART block, line 7 of fort.10: no reaction of the mechanism has these educts and products: write one "
       "of them, as fort.4 writes it\n"},
      // A blank line read as a reaction of no species: it was "reaction 2
      // does not correspond to any elementary reaction", without its line.
      {"blank line", "",
       "1     ERROR - PART block, line 7 of fort.10: \"\"\n      the line is blank, and gives no reaction: write on "
       "it the reaction in partial equilibrium, as a reaction of the mechanism reads, or remove the line\n"},
      {"third body is no species", rx({{1, "A", '+'}, {1, "A", '+'}, {1, "M", '='}, {1, "C", ' '}}),
       "0     UNKNOWN SPECIES -M       -IN THE FOLLOWING REACTION\n      PART block, line 7 of fort.10: \" 1 A       + "
       "1 A       + 1 M       = 1 C\"\n      M is no species of the SPECIES block: a name is written as there, in the "
       "same case, in its own columns\n"},
  };
  for (const auto& c : cases) {
    run(text({"QUAS", "END", "ZERO", "END", "PART", rx({{2, "A", '='}, {1, "C", ' '}}), c.part, "END"}));
    EXPECT_FALSE(ok) << c.what;
    // Nothing reaches the problem file.
    EXPECT_EQ(problem_file(), "") << c.what;
    // Kept in a variable because the text is needed twice, for the check and for the failure
    // output.
    const std::string l = listing();
    EXPECT_TRUE(ends_with(l, c.message + banner)) << c.what << "\n" << l;
    // All cases share one test and one directory, and TearDown closes the units only after the
    // last of them. Units 3 and 16 were closed by the two readers above; unit 10 has to be closed
    // here before the next case rewrites its file.
    fortio::close(10);
  }
}

// Sixteen is one more than the 15 numbers a record holds, at three columns each, so the last
// number must move to a second record.
TEST_F(ReaderTest, SixteenQuasiSteadySpeciesMakeTwoRecords) {
  std::vector<std::string> names;
  std::string line1, line2, line3;
  for (int i = 1; i <= 16; ++i) {
    char buf[9];
    // Three characters and five blanks fill the eight columns of a name, and the ninth byte of
    // `buf` holds the terminating null. The configuration takes seven names a line, each followed
    // by a comma, so the 16 names spread over lines of 7, 7 and 2.
    std::snprintf(buf, sizeof buf, "S%02d     ", i);
    names.emplace_back(buf);
    (i <= 7 ? line1 : i <= 14 ? line2 : line3) += std::string(buf) + ",";
  }
  write_file("fort.10", text({"QUAS", line1, line2, line3, "END", "PART", "END"}));
  std::vector<int> kvec(16), ilist(48);
  bool ok = false;
  int npe = 0, nqs = 0;
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  // An empty mechanism will do, since the PART block names no reaction. The sizes follow the 16
  // species: 16 * 1 for `kvec` and 3 * 16 for `ilist`.
  qelpre::redmec(16, names.data(), qelpre::Mechanism{}, config, 3, kList, kvec.data(), 1, ok, npe, nqs,
                 ilist.data(), 48);
  ASSERT_TRUE(ok);
  EXPECT_EQ(nqs, 16);
  EXPECT_EQ(problem_file(), "  0 R. IN P.E. :\n 16 QSS. SPEC. :\n"
                            "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\n 16\n  0 ZERO SPEC. :\n");
  // Five names per listing line; the format starts every further group with an empty line.
  const auto l = lines_of(listing());
  // Stops the test before the indexed reads below if the listing is too short.
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[1], "   S01        S02        S03        S04        S05     ");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], "   S06        S07        S08        S09        S10     ");
}

TEST_F(ReaderTest, NumbersBeyondThreeColumnsAreRefused) {
  // Species number 1000 cannot be written in the three columns of its record.
  std::vector<std::string> names(1000);
  for (int i = 1; i <= 1000; ++i) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "S%04d   ", i);
    names[i - 1] = buf;
  }
  write_file("fort.10", text({"ZERO", "S1000   ,S0999   ,", "END", "PART", "END"}));
  std::vector<int> kvec(1000), ilist(3000);
  // Starts as true here, so that the check for false proves that the call reset it.
  bool ok = true;
  int npe = 0, nqs = 0;
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  qelpre::redmec(1000, names.data(), qelpre::Mechanism{}, config, 3, kList, kvec.data(), 1, ok, npe, nqs,
                 ilist.data(), 3000);
  EXPECT_FALSE(ok);
  // S0999 would fit its three columns, yet nothing at all is written: one number that is too wide
  // refuses the whole output.
  EXPECT_EQ(problem_file(), "");
  EXPECT_TRUE(contains(listing(), "  Error: The number  1000 does not fit the three columns of the reduced-mechanism "
                                  "records\n"));
}

// The limit is the number of species, 4, and five lines exceed it although they all name the same
// reaction. Unlike the faults above, this one ends the process with status 1 instead of returning
// `ok` as false.
TEST_F(ReducedMechanism, MoreReactionsInPartialEquilibriumThanSpeciesEndTheRun) {
  // The fast style forks without starting the test program anew, so the child runs in this test's
  // working directory and leaves its fort.16 there.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string line = rx({{2, "A", '='}, {1, "C", ' '}});
  // EXPECT_EXIT matches its pattern against the child's standard error, whereas the message goes
  // to the listing, hence the wrapper around the call.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("fort.16",
                                                      [&] {
                                                        run(text({"PART", line, line, line, line, line, "END"}));
                                                      }),
              ::testing::ExitedWithCode(1), "Error: More than    4 reactions assumed to be in partial equilibrium");
  // Read directly instead of through `listing()`, because the child wrote the file and the parent
  // has not opened unit 16.
  const std::string l = read_file("fort.16");
  EXPECT_TRUE(ends_with(l, "   --- ERROR ---\n"
                             "  Error: More than    4 reactions assumed to be in partial equilibrium\n"
                             "\n +++++  ERROR IN REDMEC  +++++ \n +++++  ERROR IN REDMEC  +++++ \n"
                             " +++++  ERROR IN REDMEC  +++++ \n"))
      << l;
}

}  // namespace
}  // namespace qelpretest
