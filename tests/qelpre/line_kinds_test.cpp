// Every line kind of the configuration is the format string that reads it:
// its fields, their columns in messages, and the values it hands its
// reader after the check.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/namecols.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

using qelpre::FieldUse;
namespace kinds = qelpre::kinds;

struct KindCase {
  const char* what;
  const qelpre::LineKind& kind;
  const char* format;  // as the reader of the line kind is described
  const char* role;
  const char* columns;
  const char* fields;  // the fields as the number rule names them
};

TEST(LineKinds, AreTheFormatStringsOfTheirReaders) {
  const KindCase cases[] = {
      {"CONDITIONS", kinds::conditions(), "(A8,1X,E10.2,14X,E10.2)", "TIME", "columns 34-43",
       "VALUE IN COLUMNS 10-19, TIME IN 34-43"},
      {"HEATTRANS, MULTIZONE", kinds::item(), "(A8,1X,E10.2)", "VALUE", "columns 10-19", "VALUE IN COLUMNS 10-19"},
      {"Tabu, FUEL, MIXP, CHAR", kinds::item_pair(), "(2A4,1X,E10.2,14X,E10.2)", "NAME 2", "columns 5-8",
       "VALUE IN COLUMNS 10-19, TIME IN 34-43"},
      {"ENGINESIMULATION", kinds::engine(), "(A17,1X,1PE14.6)", "VALUE", "columns 19-32", "VALUE IN COLUMNS 19-32"},
      {"REACTOR", kinds::zone_number(), "(A8,1X,I3)", "ZONE", "columns 10-12", "ZONE IN COLUMNS 10-12"},
      {"OPTIONS", kinds::options(), "(7(A6,I3,1X))", "VALUE 7", "columns 67-69",
       "VALUES IN COLUMNS 7-9, 17-19, 27-29, 37-39, 47-49, 57-59, 67-69"},
      {"SPECIES, QUAS, ZERO", kinds::species_list(), "(7(A8,A1))", "NAME 7", "columns 55-62", ""},
      {"PART", kinds::reaction_terms(), "(6(I2,1X,A8,A1))", "NAME 2", "columns 16-23",
       "COEFFICIENTS IN COLUMNS 1-2, 13-14, 25-26, 37-38, 49-50, 61-62"},
      {"Parametrization, Limiting values", kinds::vector(), "(A4,F7.1,1X,A8,2(F7.3,1X,A8),2(1X,E9.2))", "NAME 2",
       "columns 29-36", "COEFFICIENTS IN COLUMNS 5-11, 21-27, 37-43, VALUES IN 54-62, 64-72"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.kind.format(), c.format);
    EXPECT_EQ(c.kind.columns_of(c.role), c.columns);
    EXPECT_EQ(c.kind.fields_text(), c.fields);
  }
}

// The columns beside the names of a vector line that no edit reads, counted
// by hand from "(A4,F7.1,1X,A8,2(F7.3,1X,A8),2(1X,E9.2))": the blanks before
// the three names and the one after the last.
TEST(LineKinds, TheColumnsBesideTheNamesComeFromTheFormat) {
  EXPECT_EQ(kinds::vector().beside_names(), (std::vector<int>{12, 28, 44, 53}));
  EXPECT_TRUE(kinds::item().beside_names().empty());
}

// Adding a field to a kind shared by several readers (docs/development.md,
// "Adding a field"): each reader states the fields it reads, and a reader
// that was written before the field was added refuses a number written
// there rather than reading the line without it; the reader that states
// the new field reads it.
TEST(LineKinds, AFieldAddedToASharedKindIsRefusedByTheReadersThatDoNotStateIt) {
  const qelpre::LineKind three("(A8,1X,E10.2,4X,E10.2)", {"NAME", "VALUE", "ERROR"}, 73);
  ASSERT_EQ(three.number_fields(), 2);
  const std::string line = "S/V     =    2.0E+2    5.0E+1";
  // The HEATTRANS and MULTIZONE readers state the value alone.
  const auto fault = qelpre::misread_number(line, three.layout({FieldUse::value}));
  ASSERT_TRUE(fault.has_value()) << "5.0E+1 in columns 24-29 would be dropped";
  EXPECT_NE(fault->find("5.0E+1 in columns 24-29"), std::string::npos) << *fault;
  // Stated, it is read.
  EXPECT_FALSE(qelpre::misread_number(line, three.layout({FieldUse::value, FieldUse::value})).has_value());
  qelpre::LineValues v;
  ASSERT_TRUE(three.values(line, v));
  EXPECT_DOUBLE_EQ(v.number("ERROR"), 50.0);
}

// The reader's values come from the kind, read from the line as checked: a
// remark is left out, a misread number is refused with the line.
// The name fields of the species lists (QUAS, ZERO) and of the reaction
// vectors (PART), taken from their kinds: the columns the name rule checks
// and the messages name are those the readers read the names from.
TEST(LineKinds, GiveTheNameFieldsOfTheLists) {
  struct NameCase {
    const char* what;
    const qelpre::LineKind& kind;
    int first, width, step, count;
    const char* three;  // the first three name fields as a message lists them
  };
  const NameCase cases[] = {
      {"QUAS, ZERO", kinds::species_list(), 1, 8, 9, 7, "1-8, 10-17, 19-26"},
      {"PART", kinds::reaction_terms(), 4, 8, 12, 6, "4-11, 16-23, 28-35"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const qelpre::names::NameLayout l = c.kind.name_fields(",/");
    EXPECT_EQ(l.first, c.first);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.step, c.step);
    EXPECT_EQ(l.count, c.count);
    EXPECT_EQ(l.marks, ",/");
    EXPECT_EQ(c.kind.name_columns(3), c.three);
  }
  // The lists of the name rule describe the same columns.
  for (const auto& [kind, list] : {std::pair{&kinds::species_list, &qelpre::names::species_list},
                                   std::pair{&kinds::species_list, &qelpre::names::species_block},
                                   std::pair{&kinds::reaction_terms, &qelpre::names::reaction_terms}}) {
    const qelpre::names::NameLayout l = kind().name_fields(list().marks);
    EXPECT_EQ(l.first, list().first);
    EXPECT_EQ(l.width, list().width);
    EXPECT_EQ(l.step, list().step);
    EXPECT_EQ(l.count, list().count);
  }
}

// The name fields of every list of names are made from the format its
// reader reads the line with: the columns typed here are those the formats
// "(7(A8,A1))" (SPECIES, QUAS, ZERO), "(16(A8,1X))" inside the 80 columns
// of a line (COLL) and "(6(I2,1X,A8,A1))" (PART) read names from.
TEST(LineKinds, NameListsAreMadeFromTheFormatsOfTheirReaders) {
  using qelpre::names::NameLayout;
  struct ListCase {
    const char* what;
    const NameLayout& list;
    std::string_view format;  // the format the reader reads the line with
    int first, width, step, count;
    const char* marks;
  };
  const ListCase cases[] = {
      {"QUAS, ZERO", qelpre::names::species_list(), kinds::species_list().format(), 1, 8, 9, 7, ",/"},
      {"SPECIES", qelpre::names::species_block(), kinds::species_list().format(), 1, 8, 9, 7, "*+>$,/"},
      {"COLL", qelpre::names::third_bodies(), qelpre::mech::kThirdBodiesFormat, 1, 8, 9, 9, ",/"},
      {"PART", qelpre::names::reaction_terms(), kinds::reaction_terms().format(), 4, 8, 12, 6, ",/+=>"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.list.first, c.first);
    EXPECT_EQ(c.list.width, c.width);
    EXPECT_EQ(c.list.step, c.step);
    EXPECT_EQ(c.list.count, c.count);
    EXPECT_EQ(c.list.marks, c.marks);
    // Every name field the rule looks at is a field of the format, in the
    // columns the format reads it from.
    const std::vector<diviva::fortio::FieldPlace> places = diviva::fortio::field_places(c.format);
    for (int k = 0; k < c.list.count; ++k) {
      const int first = c.list.first + k * c.list.step, last = first + c.list.width - 1;
      bool read = false;
      for (const diviva::fortio::FieldPlace& p : places) read = read || (p.first == first && p.last == last);
      EXPECT_TRUE(read) << "name field " << k + 1 << ", columns " << first << "-" << last;
    }
  }
  EXPECT_EQ(qelpre::mech::kThirdBodiesFormat, "(16(A8,1X))");
  // Another format gives other fields: the layout follows the format.
  const NameLayout other = qelpre::names::name_fields_of("(12(A6,2X))", "(A80)", ",");
  EXPECT_EQ(other.first, 1);
  EXPECT_EQ(other.width, 6);
  EXPECT_EQ(other.step, 8);
  EXPECT_EQ(other.count, 10);  // columns 1-6, ..., 73-78; the eleventh (81-86) lies beyond the line
  const NameLayout shifted = qelpre::names::name_fields_of("(2X,5(A10,1X))", "(A40)", ",");
  EXPECT_EQ(shifted.first, 3);
  EXPECT_EQ(shifted.width, 10);
  EXPECT_EQ(shifted.step, 11);
  EXPECT_EQ(shifted.count, 3);  // columns 3-12, 14-23, 25-34 inside 40 columns
}

// The name rule of the lines of third bodies (COLL) looks at the columns
// the format of those lines reads: its name fields inside the 80 columns.
TEST(LineKinds, ThirdBodyNamesStandWhereTheirFormatReadsThem) {
  const std::vector<diviva::fortio::FieldPlace> places = diviva::fortio::field_places(qelpre::mech::kThirdBodiesFormat);
  ASSERT_GE(places.size(), 2u);
  int inside = 0;
  for (const diviva::fortio::FieldPlace& p : places) inside += p.last <= 80 ? 1 : 0;
  const qelpre::names::NameLayout& l = qelpre::names::third_bodies();
  EXPECT_EQ(l.first, places[0].first);
  EXPECT_EQ(l.width, places[0].last - places[0].first + 1);
  EXPECT_EQ(l.step, places[1].first - places[0].first);
  EXPECT_EQ(l.count, inside);
  // The same step between every two name fields, as the rule assumes.
  for (std::size_t k = 1; k < static_cast<std::size_t>(inside); ++k) {
    EXPECT_EQ(places[k].first - places[k - 1].first, l.step) << "field " << k + 1;
    EXPECT_EQ(places[k].last - places[k].first + 1, l.width) << "field " << k + 1;
  }
}

// A CONDITIONS block written to fort.10 and walked as its reader walks it,
// in a working directory of its own: `line` holds the record last read.
struct ConditionsWalk {
  qelkin::testing::WorkDir wd;
  qelpre::ConfigWalk config;
  std::string line = std::string(80, ' ');
  ~ConditionsWalk() { diviva::fortio::close(10); }
  // Reads the next record into `line`.
  diviva::fortio::IoStat next() { return qelpre::read_rec(config, "(A80)", {line}); }
};

// Writes `lines` to fort.10 and walks it from its top past the heading to
// the first line of the block.
void walk_to_first_line(ConditionsWalk& w, std::initializer_list<std::string> lines) {
  write_file("fort.10", text(lines));
  w.config = qelpre::ConfigWalk::of_file(10);
  qelpre::config_rewind(w.config);
  ASSERT_EQ(w.next(), diviva::fortio::IoStat::ok);
  ASSERT_EQ(w.next(), diviva::fortio::IoStat::ok);
}

// A reader takes only the number fields it stated, as on the lines of
// fort.4: a key without a time states no time, and asking for it is a
// fault of the program, not a 0 it never checked.
TEST(LineKindsDeathTest, AReaderGetsNoValueOfANumberFieldItDidNotState) {
  ConditionsWalk w;
  ASSERT_NO_FATAL_FAILURE(walk_to_first_line(w, {"CONDITIONS", "TEND    =    1.0E-3"}));
  qelpre::LineValues v;
  EXPECT_FALSE(kinds::conditions().read(w.config, "CONDITIONS", w.line, {FieldUse::value}, v));
  EXPECT_EQ(v.text("NAME"), "TEND    ");
  EXPECT_DOUBLE_EQ(v.number("VALUE"), 1.0e-3);
  EXPECT_DEATH((void)v.number("TIME"), "takes the field TIME, which it does not state");
}

TEST(LineKinds, HandTheReaderTheValuesTheyChecked) {
  ConditionsWalk w;
  ASSERT_NO_FATAL_FAILURE(
      walk_to_first_line(w, {"CONDITIONS", "P       =   1.01325      ! one atmosphere", "T       =      300"}));
  qelpre::LineValues v;
  EXPECT_FALSE(kinds::conditions().read(w.config, "CONDITIONS", w.line, {FieldUse::value, FieldUse::value}, v));
  EXPECT_EQ(v.text("NAME"), "P       ");
  EXPECT_DOUBLE_EQ(v.number("VALUE"), 1.01325);
  EXPECT_DOUBLE_EQ(v.number("TIME"), 0.0);
  EXPECT_TRUE(v.blank("TIME"));
  ASSERT_EQ(w.next(), diviva::fortio::IoStat::ok);
  const auto m = kinds::conditions().read(w.config, "CONDITIONS", w.line, {FieldUse::value, FieldUse::value}, v);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->where, "ERROR - CONDITIONS block, line 3 of fort.10: \"T       =      300\"");
}

// The kinds of the configuration are those that the block table names,
// each under the name the kind carries: a kind is added by naming it in
// the table, with no list of kinds beside it, and every block and key reads
// its lines with the kind its entry names.
TEST(LineKinds, AreTheKindsThatTheBlockTableNames) {
  namespace keywords = qelpre::keywords;
  std::set<keywords::KindOf> named_by_table;
  for (const keywords::Block& b : keywords::kBlocks) {
    if (b.kind != nullptr) named_by_table.insert(b.kind);
    for (const keywords::Key& k : b.keys)
      if (k.kind != nullptr) named_by_table.insert(k.kind);
  }
  std::set<keywords::KindOf> listed;
  std::set<std::string_view> names;
  for (const kinds::NamedKind& k : kinds::all()) {
    EXPECT_TRUE(listed.insert(k.kind).second) << k.name;
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_EQ(k.name, k.kind().name());
    EXPECT_FALSE(k.name.empty());
    EXPECT_EQ(&kinds::named(k.name), &k);
    EXPECT_NE(kinds::blocks_of(k.name), "") << k.name;
  }
  EXPECT_EQ(listed, named_by_table);
  for (const keywords::Block& b : keywords::kBlocks) {
    const kinds::NamedKind* read = kinds::reading(b.name, "");
    if (b.kind == nullptr) {
      EXPECT_EQ(read, nullptr) << b.name;
      continue;
    }
    ASSERT_NE(read, nullptr) << b.name;
    EXPECT_EQ(read->kind, b.kind) << b.name;
    for (const keywords::Key& k : b.keys) {
      const kinds::NamedKind* key_read = kinds::reading(b.name, k.word);
      ASSERT_NE(key_read, nullptr) << b.name << " " << k.word;
      EXPECT_EQ(key_read->kind, k.kind != nullptr ? k.kind : b.kind) << b.name << " " << k.word;
    }
  }
}

}  // namespace
}  // namespace qelpretest
