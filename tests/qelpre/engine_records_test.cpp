// The records of fort.32 and fort.33: their line kinds, made from the
// formats the readers read with, the kind of every record of a walked file,
// and the refusals whose columns and edits come from the kinds (each text
// typed here by hand from the format string).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qelpre/engine.h"
#include "qelpre/input/engine_records.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre_support.h"
#include "support/folders.h"

namespace {

using qelpre::EngineRecord;

// The kinds as the formats give them: (A8,1X,1PE14.6) places the label in
// columns 1-8 and the value in 10-23; (I4) the count in 1-4; (1X,1PE12.4)
// the share in 2-13.
TEST(EngineLineKinds, AreMadeFromTheFormatsTheRecordsAreReadWith) {
  struct Case {
    const qelpre::LineKind& kind;
    std::string_view format;
    std::vector<std::string> roles;
    std::vector<std::pair<int, int>> columns;
    std::vector<std::string> edits;
    std::string fields;
  };
  const Case cases[] = {
      {qelpre::kinds::exhaust(), "(A8,1X,1PE14.6)", {"LABEL", "VALUE"}, {{1, 8}, {10, 23}}, {"A8", "1PE14.6"},
       "VALUE IN COLUMNS 10-23"},
      {qelpre::kinds::zone_count(), "(I4)", {"ZONE COUNT"}, {{1, 4}}, {"I4"}, "ZONE COUNT IN COLUMNS 1-4"},
      {qelpre::kinds::zone_share(), "(1X,1PE12.4)", {"SHARE"}, {{2, 13}}, {"1PE12.4"}, "SHARE IN COLUMNS 2-13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format));
    EXPECT_EQ(c.kind.format(), c.format);
    EXPECT_EQ(c.kind.roles(), c.roles);
    ASSERT_EQ(c.kind.places().size(), c.columns.size());
    for (std::size_t k = 0; k < c.columns.size(); ++k) {
      EXPECT_EQ(c.kind.places()[k].first, c.columns[k].first);
      EXPECT_EQ(c.kind.places()[k].last, c.columns[k].second);
      EXPECT_EQ(c.kind.places()[k].edit, c.edits[k]);
    }
    EXPECT_EQ(c.kind.fields_text(), c.fields);
    EXPECT_EQ(c.kind.card(), 0);
  }
  // The readers' formats are the kinds' formats, and the layouts the checks
  // (and the test helper that prints the kinds) use are the kinds' own.
  EXPECT_EQ(qelpre::kinds::exhaust().format(), qelpre::kExhaustRecordFormat);
  EXPECT_EQ(qelpre::kinds::zone_count().format(), qelpre::kZoneCountFormat);
  EXPECT_EQ(qelpre::kinds::zone_share().format(), qelpre::kZoneShareFormat);
  EXPECT_EQ(qelpre::exhaust_record().columns, qelpre::kinds::exhaust().layout({qelpre::FieldUse::value}).columns);
  EXPECT_EQ(qelpre::zone_count_record().columns, qelpre::kinds::zone_count().layout({qelpre::FieldUse::value}).columns);
  EXPECT_EQ(qelpre::zone_share_record().columns, qelpre::kinds::zone_share().layout({qelpre::FieldUse::value}).columns);
  EXPECT_EQ(qelpre::zone_count_record().columns->fields, "ZONE COUNT IN COLUMNS 1-4");
}

TEST(EngineLineKinds, HandTheReaderTheValuesTheyChecked) {
  qelpre::LineValues v;
  ASSERT_TRUE(qelpre::kinds::exhaust().values("T(egr)  :  1.669328E+03 [K]", v));
  EXPECT_EQ(v.text("LABEL"), "T(egr)  ");
  EXPECT_EQ(v.number("VALUE"), 1669.328);
  ASSERT_TRUE(qelpre::kinds::zone_count().values("  12", v));
  EXPECT_EQ(v.number("ZONE COUNT"), 12.0);
  ASSERT_TRUE(qelpre::kinds::zone_share().values(" 5.0000E-02", v));
  EXPECT_EQ(v.number("SHARE"), 0.05);
  // The count as the first line of fort.33 gives it, its remark left out.
  EXPECT_EQ(qelpre::zone_count_of("   2 ! zones"), 2);
  EXPECT_EQ(qelpre::zone_count_of("zones"), 0);
}

// The refusals whose columns and edits the kinds give, whole.
TEST(EngineMessages, TakeTheirColumnsAndEditsFromTheKinds) {
  EXPECT_EQ(qelpre::exhaust_value_unread(),
            "columns 10-23 (1PE14.6) hold no number: the label stands in columns 1-8, the value in 10-23");
  EXPECT_EQ(qelpre::zone_share_unread(2), "columns 2-13 (1PE12.4) hold no number, where the share of zone 2 stands");
}

qelpre::TextWalk text_walk(const std::string& file, const std::vector<std::string>& lines) {
  qelpre::TextWalk w;
  w.file = file;
  for (const std::string& l : lines) w.records.push_back({l, w.size() + 1});
  return w;
}

std::vector<std::string> names_of(const std::vector<EngineRecord>& records) {
  std::vector<std::string> out;
  for (EngineRecord r : records) out.emplace_back(qelpre::name_of(r));
  return out;
}

TEST(EngineRecords, EachRecordOfFort32HasItsKind) {
  const auto walk = text_walk("fort.32", {">Exhaust                     Mass fractions", "T(egr)  :  1.669328E+03 [K]",
                                        "", "N2      :  7.558968E-01", ">Exhaust", "<    ", "N2      :  1.0E-01", "",
                                        "<"});
  EXPECT_EQ(names_of(qelpre::exhaust_records(walk)),
            (std::vector<std::string>{"header", "exhaust", "blank", "exhaust", "header", "end", "after_end",
                                      "after_end", "after_end"}));
  // The label columns 1-8 decide: a label that only begins as the header or
  // the end record does is a record of its own (refused by the reader as no
  // label of the file); what follows the header's columns is not read.
  EXPECT_EQ(names_of(qelpre::exhaust_records(text_walk("fort.32", {">Exhaus", "<x", " <", ">Exhaust2"}))),
            (std::vector<std::string>{"exhaust", "exhaust", "exhaust", "header"}));
  EXPECT_TRUE(qelpre::exhaust_records(text_walk("fort.32", {})).empty());
}

TEST(EngineRecords, EachRecordOfFort33HasItsKind) {
  EXPECT_EQ(names_of(qelpre::fraction_records(text_walk("fort.33", {"   2 ! zones", " 0.0E+00", "", " 5.0E-02", ""}))),
            (std::vector<std::string>{"zone_count", "zone_share", "zone_share", "after_shares", "after_shares"}));
  // A count that cannot be read announces no share.
  EXPECT_EQ(names_of(qelpre::fraction_records(text_walk("fort.33", {"zones", " 0.0E+00"}))),
            (std::vector<std::string>{"zone_count", "after_shares"}));
  EXPECT_EQ(names_of(qelpre::fraction_records(text_walk("fort.33", {"  -1", " 0.0E+00"}))),
            (std::vector<std::string>{"zone_count", "after_shares"}));
  // Fewer lines than the count announces.
  EXPECT_EQ(names_of(qelpre::fraction_records(text_walk("fort.33", {"   3", " 0.0E+00"}))),
            (std::vector<std::string>{"zone_count", "zone_share"}));
}

TEST(EngineRecords, NameTheLineKindThatReadsThem) {
  EXPECT_EQ(qelpre::kind_reading(EngineRecord::exhaust), &qelpre::kinds::exhaust());
  EXPECT_EQ(qelpre::kind_reading(EngineRecord::zone_count), &qelpre::kinds::zone_count());
  EXPECT_EQ(qelpre::kind_reading(EngineRecord::zone_share), &qelpre::kinds::zone_share());
  for (EngineRecord r : {EngineRecord::header, EngineRecord::blank, EngineRecord::end, EngineRecord::after_end,
                         EngineRecord::after_shares})
    EXPECT_EQ(qelpre::kind_reading(r), nullptr) << qelpre::name_of(r);
}

// The helper of the mutation check (tests/qelpre_kinds lines) prints the
// kind of every record of a file as the readers take it, in the lines of
// the file.
class EngineRecordsHelper : public qelkin::testing::InWorkDir {};

TEST_F(EngineRecordsHelper, PrintsTheKindOfEveryRecord) {
  const std::string exe = qelkin::testing::binary_dir() + "/tests/qelpre_kinds lines";
  qelpretest::write_file("e.txt", ">Exhaust\nT(egr)  :  1.5E+03\n\n<\n  \nT(egr)  :  1.5E+03\n");
  qelpretest::write_file("f.txt", "   1\n 5.0E-02\n 1.0E-01\n");
  ASSERT_EQ(std::system((exe + " fort.32 e.txt > k32.txt && " + exe + " fort.33 f.txt > k33.txt").c_str()), 0);
  EXPECT_EQ(qelpretest::read_file("k32.txt"),
            "1\t-\theading\t-\n2\t-\titem\texhaust\n3\t-\tblank\t-\n4\t-\tend\t-\n5\t-\tblank\t-\n"
            "6\t-\tstray\t-\n");
  EXPECT_EQ(qelpretest::read_file("k33.txt"), "1\t-\titem\tzone_count\n2\t-\titem\tzone_share\n3\t-\tstray\t-\n");
}

}  // namespace
