// A configuration with many refused number lines: after the first, one run
// names each later line that its reader would refuse whatever its key, up
// to mech::kMostRefusedLines, each with the message its reader writes for
// it when it stands alone, and ends once after them.  Runs of the built
// preprocessor on the hydrogen-air example with a wall, given twice (two
// data sets).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/refused_config.h"
#include "qelpre/input/walk.h"
#include "qelpre_support.h"
#include "support/folders.h"

namespace qelpretest {
namespace {

// The hydrogen-air example with a wall, its two blocks written twice (a
// second data set).  `spoil`: lines replaced in the first (k = 0) or the
// second (k = 1) copy of the blocks.
struct Spoilt {
  int copy;
  std::string from, to;
};
void write_inputs(const std::vector<Spoilt>& spoil) {
  const auto dir = std::filesystem::path(qelkin::testing::source_dir()) / "examples/h2-air-wall";
  for (const char* f : {"fort.4", "fort.9"})
    std::filesystem::copy_file(dir / f, f, std::filesystem::copy_options::overwrite_existing);
  const std::string original = read_file((dir / "fort.2").string());
  const auto at = original.find("CONDITIONS\n");
  ASSERT_NE(at, std::string::npos);
  std::string head = original.substr(0, at);
  std::string sets[2] = {original.substr(at), original.substr(at)};
  for (const Spoilt& s : spoil) {
    const auto where = sets[s.copy].find(s.from);
    ASSERT_NE(where, std::string::npos) << s.from;
    sets[s.copy].replace(where, s.from.size(), s.to);
  }
  write_file("fort.2", head + sets[0] + sets[1]);
}

// The lines of a listing from the first refused line's message to the end.
std::string tail_from_first_error(const std::string& listing) {
  const auto at = listing.find("ERROR - ");
  if (at == std::string::npos) return {};
  return listing.substr(listing.rfind('\n', at) + 1);
}

// The two message lines of the one refused line of a run (its first
// column included).
std::string message_alone(const std::string& listing) {
  const auto lines = lines_of(tail_from_first_error(listing));
  if (lines.size() < 2) return {};
  return lines[0] + "\n" + lines[1] + "\n";
}

class RefusedConfigLines : public qelkin::testing::InWorkDir {};

// Runs `write` with each of `spoilt` alone and with all of them: the run
// with all names them in the order given, each with the message its reader
// writes when it stands alone, then ends as the run with the first alone.
template <typename Spoil, typename Write>
void expect_named_as_alone(const std::vector<Spoil>& spoilt, Write write) {
  std::string expected;
  for (const Spoil& s : spoilt) {
    write(std::vector<Spoil>{s});
    const ProgramRun alone = run_qelpre();
    ASSERT_EQ(alone.status, 1) << alone.listing;
    const std::string m = message_alone(alone.listing);
    ASSERT_NE(m, "") << alone.listing;
    expected += m;
  }
  write(std::vector<Spoil>{spoilt[0]});
  const std::string first_alone = tail_from_first_error(run_qelpre().listing);
  const std::string ending = first_alone.substr(message_alone(first_alone).size());

  write(spoilt);
  const ProgramRun all = run_qelpre();
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(tail_from_first_error(all.listing), expected + ending) << all.listing;
  EXPECT_TRUE(ends_with(all.listing, kBanner));
  EXPECT_EQ(occurrences(all.listing, "Anormal End"), 3);
}

// A temperature point shifted across the edge of its field, a wall value
// with a blank inside it and, in the second data set, a step count across
// the edge and a wall coefficient with a blank inside: one run names the
// four in the order of the text.
TEST_F(RefusedConfigLines, LaterRefusedLinesAreNamedInOneRunInTextOrder) {
  const std::vector<Spoilt> spoilt = {{0, "T       =     1000. ", "T       =       1000."},
                                      {0, "TSURR   =      300. ", "TSURR   =     30 0. "},
                                      {1, "NT      =       20. ", "NT      =        20."},
                                      {1, "CHT1    =    1.0E+5 ", "CHT1    =    1.0 E+5"}};
  expect_named_as_alone(spoilt, [](const std::vector<Spoilt>& s) { write_inputs(s); });
  const std::string l = run_qelpre().listing;
  EXPECT_TRUE(contains(l, "line 19 of fort.2")) << l;
  EXPECT_TRUE(contains(l, "line 45 of fort.2")) << l;
}

// An example's inputs, its fort.2 with each replacement made once.
using Replacement = std::pair<std::string, std::string>;
void write_example(const char* example, const std::vector<Replacement>& spoil) {
  const auto dir = std::filesystem::path(qelkin::testing::source_dir()) / "examples" / example;
  for (const char* f : {"fort.4", "fort.9"})
    std::filesystem::copy_file(dir / f, f, std::filesystem::copy_options::overwrite_existing);
  std::string t = read_file((dir / "fort.2").string());
  for (const auto& [from, to] : spoil) {
    const auto at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
  }
  write_file("fort.2", t);
}

// A refused line of a manifold block: the rest of its block is looked at,
// then the conditions blocks, which the run reads after the manifold
// blocks.  A refused line of the engine block in a run with option Engine.
TEST_F(RefusedConfigLines, ManifoldAndEngineBlocksAreLookedAt) {
  const std::vector<Replacement> manifold = {{"        1.0 H2O", "       1 .0 H2O"},
                                             {"            OH          0.5 H", "            OH          0 5 H"},
                                             {"NT      =       10.", "NT      =      1 0."}};
  expect_named_as_alone(manifold, [](const std::vector<Replacement>& s) { write_example("h2-air-tgilm", s); });
  const std::vector<Replacement> engine = {{"T       =      400. ", "T       =        400."},
                                           {"BORE               8.0E-02", "BORE              8.0 E-02"},
                                           {"STROKE             9.0E-02", "STROKE             9.0E-02 3"}};
  expect_named_as_alone(engine, [](const std::vector<Replacement>& s) { write_example("h2-air-engine-firing", s); });
}

// Without option Wall the HEATTRANS blocks are not read (a warning names
// them): a line of theirs that would be refused is not named after a
// refused conditions line, while the conditions block after it is.
TEST_F(RefusedConfigLines, BlocksThatTheRunDoesNotReadAreNotLookedAt) {
  const std::vector<Spoilt> spoilt = {{0, "T       =     1000. ", "T       =       1000."},
                                      {0, "TSURR   =      300. ", "TSURR   =     30 0. "},
                                      {1, "NT      =       20. ", "NT      =        20."}};
  write_inputs(spoilt);
  edit("fort.2", "WALL     /", "");
  const ProgramRun run = run_qelpre();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.listing, "WARNING - HEATTRANS block at line")) << run.listing;
  EXPECT_TRUE(contains(run.listing, "ERROR - CONDITIONS block, line 19 of fort.2")) << run.listing;
  EXPECT_TRUE(contains(run.listing, "ERROR - CONDITIONS block, line 34 of fort.2")) << run.listing;
  EXPECT_FALSE(contains(run.listing, "TSURR")) << run.listing;
  EXPECT_EQ(occurrences(run.listing, "ERROR - "), 3) << run.listing;  // the two and "Wrong operation of HOICON"
}

// Sixty refused lines name exactly mech::kMostRefusedLines: the first read
// and the 49 after it in the order of the text.
TEST_F(RefusedConfigLines, NoMoreThanTheMostAreNamed) {
  ASSERT_EQ(qelpre::mech::kMostRefusedLines, 50);
  std::string many;
  for (int k = 0; k < 30; ++k) many += "T       =       1000.\n";
  write_inputs({{0, "T       =     1000. \n", many}, {1, "T       =     1000. \n", many}});
  const ProgramRun run = run_qelpre();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(occurrences(run.listing, "1000. in columns 17-21 runs past its field, columns 10-19, and is read as 1.00"), 50)
      << run.listing;
  // The first block's lines stand in lines 19-48, the second's from line 64
  // (after 5 items, END, a wall block of 5 lines and 4 lines of the second
  // block): the 50th is its 20th, line 83.
  EXPECT_TRUE(contains(run.listing, "line 83 of fort.2")) << run.listing;
  EXPECT_FALSE(contains(run.listing, "line 84 of fort.2")) << run.listing;
  EXPECT_EQ(occurrences(run.listing, "Anormal End"), 3);
}

// Lines that a reader refuses for how its key uses the fields (a number in
// the time columns of a line that has no time, a value without a decimal
// point where this key reads one) are not named after the first refused
// line: with another key the same text is read as written.  Each is
// refused when it is the first.
TEST_F(RefusedConfigLines, LinesRefusedForTheirKeyAloneAreNotNamedLater) {
  const std::vector<Spoilt> keyed = {{1, "H2      =       2.0 ", "H2      =       2.0               5.0"},
                                     {1, "TSURR   =      300. ", "TSURR   =       300"}};
  for (const Spoilt& s : keyed) {
    write_inputs({s});
    const ProgramRun alone = run_qelpre();
    EXPECT_EQ(alone.status, 1) << s.to;
    EXPECT_TRUE(contains(alone.listing, s.to)) << alone.listing;

    write_inputs({{0, "T       =     1000. ", "T       =       1000."},
                  s,
                  {1, "O2      =       1.0 ", "O2      =      1 .0 "}});
    const ProgramRun run = run_qelpre();
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.listing, "line 19 of fort.2")) << run.listing;
    EXPECT_TRUE(contains(run.listing, "\"O2      =      1 .0\"")) << run.listing;
    EXPECT_FALSE(contains(run.listing, s.to)) << run.listing;
  }
}

// The shared checks at the level of one line: a line is named only when
// every layout its block's reader may use refuses it with the same
// sentence, which is misread_number's under each.
TEST(MisreadWhateverTheKey, NamesOnlyWhatEveryLayoutRefusesAlike) {
  using qelpre::FieldUse;
  using qelpre::item_line;
  const std::vector<qelpre::LineLayout> conditions = {item_line(true, FieldUse::value),
                                                      item_line(true, FieldUse::blank)};
  struct Case {
    std::string line;
    bool named;
  };
  const std::vector<Case> cases = {
      {"T       =       1000.", true},                   // across the edge of the value field
      {"T       =     10 00. ", true},                   // a blank inside
      {"T       =  -  1000. ", true},                    // a sign apart
      {"H2      =       2.0               5.0", false},  // a time where only P, V and T have one
      {"T       =      1000 ", false},                   // hundredths: refused where the value is used
      {"T       =     1000.   ! a remark 3", false},     // read as written
      {"T       =     1000. ", false},
  };
  for (const Case& c : cases) {
    const auto shared = qelpre::misread_whatever_the_key(c.line, conditions);
    EXPECT_EQ(shared.has_value(), c.named) << c.line;
    if (!shared) continue;
    for (const auto& layout : conditions) EXPECT_EQ(qelpre::misread_number(c.line, layout), shared) << c.line;
  }
}

// The later blocks looked at follow the options handed to the naming, call
// by call: a HEATTRANS block is looked at with option Wall and left alone
// without it, on the same walk, in either order.
class LaterLinesOfAWalk : public ReaderTest {};

TEST_F(LaterLinesOfAWalk, FollowTheOptionsHandedOver) {
  write_file("fort.10", text({"CONDITIONS", "T       =     1000. ", "END", "HEATTRANS", "S/V     =     10 0.",
                              "END"}));
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  const struct {
    std::array<int, diviva::opt::kCount> options;
    int named;
  } cases[] = {{wall_options(), 1}, {options_with({}), 0}, {wall_options(), 1}};
  std::string line(80, ' ');
  for (const auto& c : cases) {
    qelpre::config_rewind(config);
    for (int k = 0; k < 2; ++k) qelpre::read_rec(config, "(A80)", {line});
    EXPECT_EQ(qelpre::name_later_refused_lines(config, kList, "CONDITIONS", c.options.data()), c.named);
  }
  EXPECT_EQ(occurrences(listing(), "ERROR - HEATTRANS block, line 5 of fort.10: \"S/V     =     10 0.\"\n"), 2);
}

}  // namespace
}  // namespace qelpretest
