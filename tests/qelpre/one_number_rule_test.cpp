// One rule decides whether a number stays in its field, for every kind of
// line: the same text at the same place against the edge of a field gets
// the same verdict on an item line of the configuration, on a record of the
// exhaust file fort.32 and on an "@" line of the mechanism.  A number read
// as written is accepted everywhere, one that would be read as another
// value (cut at the edge, running across it, with a blank inside or a sign
// apart) is refused everywhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/numcols.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace mech = qelpre::mech;

// Which edge of the field the text stands against: `left`, the text begins
// `shift` columns right of the field's first column (-1: in the column
// before it); `right`, the text ends `shift` columns right of the field's
// last column (1: in the column after it).
enum class Edge { left, right };

struct Case {
  const char* what;
  Edge edge;
  int shift;
  std::string text;
  bool refused;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what << ": \"" << c.text << "\""; }

// A line kind, the columns of the field the texts stand against, and a
// line that holds nothing else that matters there.
struct Kind {
  const char* name;
  int first, last;  // the field
  std::string blank;
  bool mechanism;
};

std::string placed(const Kind& k, const Case& c) {
  const int from = c.edge == Edge::left ? k.first + c.shift
                                        : k.last + c.shift - static_cast<int>(c.text.size()) + 1;
  std::string line = k.blank;
  line.resize(80, ' ');
  line.replace(static_cast<std::size_t>(from - 1), c.text.size(), c.text);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

bool refused(const Kind& k, const std::string& line) {
  if (!k.mechanism) {
    const qelpre::LineLayout layout =
        k.first == 10 && k.last == 19 ? qelpre::item_line(true) : qelpre::exhaust_record();
    return qelpre::misread_number(line, layout).has_value();
  }
  // As the reader of the mechanism checks a line: its remark left out, a
  // number across an edge, then a blank inside a number.
  const std::string seen = mech::as_read(line, mech::kSpecialLine);
  if (mech::number_across(seen, mech::kSpecialLine).column != 0 ||
      mech::blank_inside(seen, mech::kSpecialLine).column != 0)
    return true;
  // Then the reader reads its fields: a field its edit cannot read is
  // refused there.
  std::string padded = seen;
  padded.resize(80, ' ');
  for (const diviva::fortio::FieldPlace& p : diviva::fortio::field_places(mech::kSpecialLine.format)) {
    if (p.edit.find_first_of("EFD") != 0) continue;
    double v = 0.0;
    const std::string field = padded.substr(static_cast<std::size_t>(p.first - 1), static_cast<std::size_t>(p.last - p.first + 1));
    if (diviva::fortio::read_string(field, "(" + p.edit + ")", {v}) != diviva::fortio::IoStat::ok) return true;
  }
  return false;
}

// The fields: the value of a HEATTRANS line (E10.2 in 10-19, column 9 and
// columns 20-72 not read), the value of a fort.32 record (1PE14.6 in
// 10-23, column 9 and columns 24-80 not read), and on an "@" line the
// first value (E10.3 in 7-16 after columns 2-6 that are not read) for the
// left edge and the third (F10.2 in 27-36 before columns 37-72 that are
// not read) for the right edge.
std::vector<Kind> kinds(Edge e) {
  return {{"fort.2 HEATTRANS line", 10, 19, "TSURR", false},
          {"fort.32 record", 10, 23, "T(egr)", false},
          e == Edge::left ? Kind{"fort.4 @ line", 7, 16, "@", true} : Kind{"fort.4 @ line", 27, 36, "@", true}};
}

class OneNumberRule : public ::testing::TestWithParam<Case> {};

TEST_P(OneNumberRule, SameVerdictOnEveryLineKind) {
  const Case& c = GetParam();
  for (const Kind& k : kinds(c.edge)) {
    const std::string line = placed(k, c);
    SCOPED_TRACE(std::string(k.name) + ": \"" + line + "\"");
    EXPECT_EQ(refused(k, line), c.refused);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneNumberRule,
    ::testing::Values(
        // Against the first column of the field.
        Case{"a number from the first column", Edge::left, 0, "1.5E+01", false},
        Case{"a number one column right of the first", Edge::left, 1, "1.5E+01", false},
        // A plus sign in the column before the field: the field reads 1.5E+01,
        // which is +1.5E+01.
        Case{"a plus sign in the column before", Edge::left, -1, "+1.5E+01", false},
        Case{"a minus sign in the column before", Edge::left, -1, "-1.5E+01", true},
        Case{"a minus sign apart in the column before", Edge::left, -1, "- 1.5E+01", true},
        Case{"a first digit in the column before", Edge::left, -1, "11.5E+01", true},
        Case{"a first digit apart in the column before", Edge::left, -1, "1 1.5E+01", true},
        Case{"a blank after the point", Edge::left, 0, "1. 5E+01", true},
        // "!" is the 1 of the same key: between digits it is a slip, no
        // remark that would leave "1.0" of "1.0!325" in the field.
        Case{"a ! between two digits", Edge::left, 0, "1.0!325", true},
        Case{"a ! between the point and a digit", Edge::left, 0, "10.!325", true},
        // Against the last column of the field.
        Case{"a number up to the last column", Edge::right, 0, "1.5E+01", false},
        Case{"a number one column left of the last", Edge::right, -1, "1.5E+01", false},
        Case{"the last digit one column past", Edge::right, 1, "1.5E+01", true},
        Case{"an exponent cut after its first digit", Edge::right, 1, "1.5E+13", true},
        Case{"an exponent cut after its letter", Edge::right, 3, "1.5E+01", true},
        Case{"a point in the column after", Edge::right, 1, "150.", true},
        Case{"a digit a blank after the field", Edge::right, 1, "1.5E+01 3", true},
        Case{"an exponent a blank apart", Edge::right, 0, "1.5 E+01", true},
        Case{"an exponent apart across the edge", Edge::right, 2, "1.5 E+01", true}),
    qelkin::testing::CaseName());

// The edge of the card columns: the last value of a manifold vector line
// (E9.2 in 64-72) and E of a reaction line (F10.1 in 63-72), each followed
// by card columns 73-80.  `number` ends in column 72, `card` follows it.
struct CardCase {
  const char* what;
  std::string number, card;
  bool refused;
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.what << ": \"" << c.number << c.card << "\""; }

class OneNumberRuleAtTheCardColumns : public ::testing::TestWithParam<CardCase> {};

TEST_P(OneNumberRuleAtTheCardColumns, SameVerdictOnEveryLineKind) {
  const CardCase& c = GetParam();
  auto with = [&](std::string line) {
    line.resize(80, ' ');
    line.replace(72 - c.number.size(), c.number.size(), c.number);
    line.replace(72, c.card.size(), c.card);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  };
  const std::string vector = with("        1.0 H2O                                       5.00E-01");
  const auto fault = qelpre::misread_number(
      vector, qelpre::vector_line({qelpre::FieldUse::value, qelpre::FieldUse::unused, qelpre::FieldUse::unused,
                                   qelpre::FieldUse::value, qelpre::FieldUse::value}));
  EXPECT_EQ(fault.has_value(), c.refused) << vector << ": " << fault.value_or("");
  // A in columns 46-55, b in 56-62.
  const std::string reaction = with("H2      +O2      =OH      +OH                 1.700E+13    0.0");
  const std::string seen = mech::as_read(reaction, mech::kReactionLine);
  EXPECT_EQ(mech::number_across(seen, mech::kReactionLine).column != 0 ||
                mech::blank_inside(seen, mech::kReactionLine).column != 0,
            c.refused)
      << reaction;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneNumberRuleAtTheCardColumns,
    ::testing::Values(
        CardCase{"a card number of digits", "1.00E+00", "00000010", false},
        CardCase{"a card number of letters and digits", "1.00E+00", "CONDP001", false},
        CardCase{"a number with its exponent cut before a card number", "1.5E+1", "30000010", true},
        CardCase{"the last digit in column 73", "1.5E+1", "3", true},
        CardCase{"an exponent cut after its letter", "1.00E", "+03", true}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
