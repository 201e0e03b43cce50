// A name stays in its columns, by one rule in every list of names: the same
// placement of a name gives the same verdict in a QUAS line and a PART line
// of the configuration and in a line of third bodies of the COLL block of
// the mechanism.  Runs of the built preprocessor on examples/h2-air-tgilm,
// which has all three.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "qelpre/input/linekind.h"
#include "qelpre/input/namecols.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

enum class Verdict {
  kRead,           // read as written
  kBeforeSecond,   // refused at the column before the second name's field
  kAfterFirst,     // refused at the column after the first name's field
};

// Two names of a list: the first in its field (ending in the field's last
// column when `touching`), `after` written in the column after its field,
// the second name from `shift` columns off its field's first column.
struct Placement {
  const char* what;
  bool touching;
  char after;  // ' ': the line's own separator
  int shift;
  Verdict verdict;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.what; }

enum class List { kQuas, kPart, kColl };

// The line kinds: the line of the example that a test line replaces, the
// first column of the two name fields, the names and what stands around
// them.
struct LineKind {
  const char* file;
  const char* block;     // the block heading before the line
  const char* original;
  int first, second;  // first columns of the two name fields
  const char* name1;
  const char* name2;
  std::string head, sep, between, tail;  // before field 1, after it, before field 2, after field 2
};

LineKind kind_of(List l) {
  switch (l) {
    case List::kQuas:
      return {"fort.2", "QUAS\n", "HO2     ,H2O2    ,", 1, 10, "HO2", "O2", "", ",", "", ","};
    case List::kPart:
      return {"fort.2", "PART\n", " 1 H       + 1 O2      = 1 O       + 1 OH", 4, 16, "H", "O2", " 1 ", "+", " 1 ",
              "= 1 O       + 1 OH"};
    case List::kColl:
      return {"fort.4", "TROE\n", "M'       AR       H2       H2O", 1, 10, "M'", "O2", "", " ", "", " H2       H2O"};
  }
  return {};
}

std::string fixed(std::string s, bool right) {
  return right ? std::string(8 - s.size(), ' ') + s : s + std::string(8 - s.size(), ' ');
}

std::string line_of(const LineKind& k, const Placement& p) {
  std::string line = k.head + fixed(k.name1, p.touching) + (p.after == ' ' ? k.sep : std::string(1, p.after)) +
                     k.between + fixed(k.name2, false) + k.tail;
  if (p.shift < 0) {
    // The second name moved left over the columns before its field.
    const std::size_t from = static_cast<std::size_t>(k.second - 1 + p.shift);
    std::string name = k.name2;
    line.replace(from, name.size() + static_cast<std::size_t>(-p.shift), name + std::string(-p.shift, ' '));
  }
  return line;
}

// The message of a refusal at `column`.
std::string refusal(List l, int column) {
  const std::string col = std::to_string(column);
  switch (l) {
    case List::kQuas:
      return "ERROR - QUAS block, line 49 of fort.2: ";
    case List::kPart:
      return "ERROR - PART block, line 55 of fort.2: ";
    case List::kColl:
      return std::string("ERROR - fort.4, line 40: COLUMN") + std::string(4 - col.size(), ' ') + col +
             " OF A LINE OF THIRD BODIES IS NO PART OF A NAME (NAMES IN COLUMNS 1-8, 10-17, 19-26, ...)";
  }
  return {};
}
std::string column_text(List l, int column) {
  switch (l) {
    case List::kQuas:
      return "column " + std::to_string(column) + " is no part of a name (names in columns 1-8, 10-17, 19-26 ...)";
    case List::kPart:
      return "column " + std::to_string(column) + " is no part of a name (names in columns 4-11, 16-23, 28-35 ...)";
    case List::kColl:
      return "LINE OF THIRD BODIES IS NO PART OF A NAME";
  }
  return {};
}

class NameColumns : public ::testing::TestWithParam<Placement> {};

TEST_P(NameColumns, SameVerdictInEveryListOfNames) {
  const Placement& p = GetParam();
  for (const List l : {List::kQuas, List::kPart, List::kColl}) {
    const LineKind k = kind_of(l);
    const std::string line = line_of(k, p);
    SCOPED_TRACE(std::string(k.file) + ": \"" + line + "\"");
    qelkin::testing::WorkDir wd;
    const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples/h2-air-tgilm";
    for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(ex / f, f);
    edit(k.file, std::string(k.block) + k.original, k.block + line);
    const ProgramRun r = run_qelpre();
    if (p.verdict == Verdict::kRead) {
      EXPECT_EQ(r.status, 0) << r.listing;
      EXPECT_FALSE(contains(r.listing, "ERROR")) << r.listing;
      continue;
    }
    const int column = p.verdict == Verdict::kBeforeSecond ? k.second - 1 : k.first + 8;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, refusal(l, column))) << r.listing;
    EXPECT_TRUE(contains(r.listing, column_text(l, column))) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, NameColumns,
    ::testing::Values(Placement{"names in their fields", false, ' ', 0, Verdict::kRead},
                      Placement{"a comma after the first name", false, ',', 0, Verdict::kRead},
                      Placement{"a mark after a blank column", false, ';', 0, Verdict::kRead},
                      Placement{"the second name one column left", false, ' ', -1, Verdict::kBeforeSecond},
                      Placement{"the second name two columns left", false, ' ', -2, Verdict::kBeforeSecond},
                      Placement{"a letter in the separator column", false, 'X', 0, Verdict::kAfterFirst},
                      Placement{"a digit in the separator column", false, '2', 0, Verdict::kAfterFirst},
                      Placement{"a mark right after the first name", true, ';', 0, Verdict::kAfterFirst}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest

namespace qelpretest {
namespace {

// The lists of QUAS and ZERO are read seven names a line (columns 1-63), the
// reactions of PART six terms a line (columns 1-72): a name after them would
// be dropped.  Refused, as in the SPECIES block; a remark after a mark is
// not read and is no name.
TEST(NamesBeyondTheLine, AreRefused) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* message;  // "": read as written
  };
  const std::string part = " 1 H       + 1 O2      = 1 O       + 1 OH";
  const Case cases[] = {
      {"an eighth name in QUAS", "QUAS\nHO2     ,H2O2    ,",
       "QUAS\nHO2     ,H2O2    ,        ,        ,        ,        ,        ,OH      ,",
       "1     ERROR - QUAS block, line 49 of fort.2: \"HO2     ,H2O2    ,        ,        ,        ,        ,"
       "        ,OH      ,\"\n      it holds text in columns 64-80, beyond the seven names of a line; it is not "
       "read\n"},
      {"a name after the sixth term of PART", part, part + std::string(72 - part.size(), ' ') + " 1 H2",
       "1     ERROR - PART block, line 55 of fort.2: \" 1 H       + 1 O2      = 1 O       + 1 OH"
       "                                1 H2\"\n"
       "      it holds text in columns 73-80, beyond the six terms of a line; it is not read\n"},
      {"a remark after the seventh name", "QUAS\nHO2     ,H2O2    ,",
       "QUAS\nHO2     ,H2O2    ," + std::string(46, ' ') + "! steady", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples/h2-air-tgilm";
    for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(ex / f, f);
    edit("fort.2", c.from, c.to);
    const ProgramRun r = run_qelpre();
    if (std::string(c.message).empty()) {
      EXPECT_EQ(r.status, 0) << r.listing;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

}  // namespace
}  // namespace qelpretest

namespace qelpretest {
namespace {

// A control character in the column after a name (after a blank column,
// where a mark would be no part of a name) is refused in every list of
// names, naming the column and the byte.
TEST(ForeignBytesAmongNames, AreRefusedInEveryList) {
  struct Case {
    const char* file;
    std::string from, to;
    const char* message;
  };
  const Case cases[] = {
      {"fort.2", "QUAS\nHO2     ,", "QUAS\nHO2     \x01",
       "      column 9 holds the byte 01 (hexadecimal), which is no part of a name\n"},
      {"fort.2", "PART\n 1 H       +", "PART\n 1 H       \x01",
       "      column 12 holds the byte 01 (hexadecimal), which is no part of a name\n"},
      {"fort.4", "TROE\nM'       AR", "TROE\nM'      \x01" "AR",
       "COLUMN   9 OF A LINE OF THIRD BODIES HOLDS THE BYTE 01 (HEXADECIMAL), WHICH IS NO PART OF A NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    qelkin::testing::WorkDir wd;
    const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples/h2-air-tgilm";
    for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(ex / f, f);
    edit(c.file, c.from, c.to);
    const ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

}  // namespace
}  // namespace qelpretest

namespace qelpretest {
namespace {

// The rule itself, on lines placed by hand: the first column next to a name
// field that holds part of a name, and what stands there.
TEST(NameOffItsField, FirstColumnAndWhatWasWritten) {
  const qelpre::names::NameLayout& terms = qelpre::names::reaction_terms();
  const qelpre::names::NameLayout& list = qelpre::names::species_list();
  const qelpre::names::NameLayout& bodies = qelpre::names::third_bodies();
  using qelpre::names::NameLayout;
  struct Case {
    const char* line;
    const NameLayout* layout;
    int column;  // 0: every name in its field
    char written;
  };
  const Case cases[] = {
      {"HO2     ,H2O2    ,T       ", &list, 0, ' '},
      {"HO2    +H2O2", &list, 9, 'H'},          // H2O2 one column left
      {"HO2     +H2O2", &list, 0, ' '},         // a mark after a blank column
      {"     HO2+H2O2", &list, 9, '+'},         // a mark touching a name
      {"HO2     ,H2O2   HO2", &list, 18, 'O'},  // the third name two columns left
      {"HO2     ,H2O2    ,OH      ,N2      ,AR      ,H2      ,O2      X", &list, 63, 'X'},
      {"HO2     ,H2O2    ,OH      ,N2      ,AR      ,H2      ,O2       HX", &list, 0, ' '},  // beyond: not read
      {"M'       AR       H2       H2O      N2       O2       OH       H       X", &bodies, 72, 'X'},
      {"M'       AR       H2       H2O      N2       O2       OH       H        HX", &bodies, 0, ' '},
      {" 1 H       + 1 O2      = 1 O       + 1 OH", &terms, 0, ' '},
      {" 1 H       + 1O2       = 1 O       + 1 OH", &terms, 15, 'O'},
      {" 1-H       + 1 O2", &terms, 0, ' '},       // after the coefficient, no name to touch
      {" 1 H      O+ 1 O2", &terms, 0, ' '},       // "+" after a name is a separator here
      {" 1 H      O; 1 O2", &terms, 12, ';'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const qelpre::names::OffName off = qelpre::names::name_off_its_field(c.line, *c.layout);
    EXPECT_EQ(off.column, c.column);
    if (c.column != 0) { EXPECT_EQ(off.written, c.written); }
  }
}

TEST(NameOffItsField, TwoNamesInAFieldAndForeignBytes) {
  const qelpre::names::TwoNames two = qelpre::names::two_names_in_a_field("M'       AR    H2", qelpre::names::third_bodies());
  EXPECT_EQ(two.first, 10);
  EXPECT_EQ(two.last, 17);
  EXPECT_EQ(two.names, "AR    H2");
  EXPECT_EQ(qelpre::names::two_names_in_a_field("M'        AR     H2", qelpre::names::third_bodies()).first, 0);
  EXPECT_EQ(qelpre::names::foreign_byte("HO2\tH2O2", 1, 80), 4);
  EXPECT_EQ(qelpre::names::foreign_byte("HO2 \xC3\xA9", 1, 80), 5);
  EXPECT_EQ(qelpre::names::foreign_byte("HO2 \xC3\xA9", 1, 4), 0);
  EXPECT_EQ(qelpre::names::foreign_byte("HO2 ~!", 1, 80), 0);
}

}  // namespace
}  // namespace qelpretest
