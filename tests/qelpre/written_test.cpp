// A number written in a fixed-column field, taken apart and read as its edit
// reads it: the readings and the suggested forms are worked out by hand from
// the written digits (d implied decimals move the point d places left; a 1P
// edit without an exponent moves it one more).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qelpre/input/written.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace written = qelpre::written;

struct Reading {
  const char* what;
  const char* field;
  const char* edit;
  const char* reading;   // the digits with the point where the edit puts it
  double value;          // what the edit reads, by hand
  const char* to_write;  // with its point
};

void PrintTo(const Reading& c, std::ostream* os) { *os << c.what; }

class WrittenNumber : public ::testing::TestWithParam<Reading> {};

TEST_P(WrittenNumber, IsReadAsItsEditReadsIt) {
  const Reading& c = GetParam();
  const auto n = written::parse(c.field);
  const auto e = written::edit(c.edit);
  ASSERT_TRUE(n.has_value());
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(written::reading(*n, *e), c.reading);
  const auto v = written::read(c.field, *e);
  ASSERT_TRUE(v.has_value());
  EXPECT_DOUBLE_EQ(*v, c.value);
  EXPECT_EQ(written::with_point(*n), c.to_write);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenNumber,
    ::testing::Values(Reading{"300 in E10.2", "       300", "E10.2", "3.00", 3.0, "300."},
                      Reading{"300 with its point in E10.2", "      300.", "E10.2", "300.", 300.0, "300."},
                      Reading{"1100 in E10.2", "      1100", "E10.2", "11.00", 11.0, "1100."},
                      Reading{"-1E5 in E10.3", "     -1E5 ", "E10.3", "-0.001E5", -100.0, "-1.E5"},
                      Reading{"280 in F10.3", "       280", "F10.3", "0.280", 0.28, "280."},
                      Reading{"0 in E10.2", "         0", "E10.2", "0.00", 0.0, "0."},
                      Reading{"2000 with its point in 1PE14.6", "         2000.", "1PE14.6", "200.0", 200.0, "2000."},
                      Reading{"2.0E+03 in 1PE15.6", "        2.0E+03", "1PE15.6", "2.0E+03", 2000.0, "2.0E+03"},
                      Reading{"7 in I3", "  7", "I3", "7", 7.0, "7."}),
    qelkin::testing::CaseName());

TEST(WrittenNumber, NotANumber) {
  EXPECT_FALSE(written::parse("          ").has_value());
  EXPECT_FALSE(written::parse("1.5E").has_value());
  EXPECT_FALSE(written::parse("1.5.2").has_value());
  EXPECT_FALSE(written::parse("abc").has_value());
  EXPECT_FALSE(written::parse("1,5").has_value());
}

TEST(WrittenNumber, ExponentFormForANumberThatFillsItsField) {
  EXPECT_EQ(written::exponent_form(*written::parse("2000000000")), "2.E9");
  EXPECT_EQ(written::exponent_form(*written::parse("-00120E+3")), "-1.2E5");
  EXPECT_EQ(written::exponent_form(*written::parse("15E-2")), "1.5E-1");
}

TEST(WrittenNumber, ScientificFormForAScaledField) {
  EXPECT_EQ(written::scientific(*written::parse("2000")), "2.0E+03");
  EXPECT_EQ(written::scientific(*written::parse("-15")), "-1.5E+01");
}

TEST(WrittenNumber, EditDescriptors) {
  const auto scaled = written::edit("1PE14.6");
  ASSERT_TRUE(scaled.has_value());
  EXPECT_TRUE(scaled->scaled);
  EXPECT_EQ(written::format(*scaled), "(1PE14.6)");
  EXPECT_TRUE(written::implied_decimals(*scaled));
  EXPECT_FALSE(written::implied_decimals(*written::edit("I3")));
  EXPECT_FALSE(written::implied_decimals(*written::edit("F3.0")));
  EXPECT_FALSE(written::edit("A8").has_value());
  EXPECT_FALSE(written::edit("E10").has_value());
}

TEST(WrittenNumber, ColumnsInMessages) {
  EXPECT_EQ(written::columns(5, 5), "column 5");
  EXPECT_EQ(written::columns(10, 19), "columns 10-19");
}

}  // namespace
}  // namespace qelpretest
