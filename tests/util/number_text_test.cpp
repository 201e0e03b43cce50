// What a number is, as it stands in a field of an input: a table of texts,
// each a number or none, with what a message says of the spellings that an
// edit would read as a value although they are none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diviva/util/number_text.h"

namespace {

namespace numtext = diviva::numtext;

struct Text {
  const char* text;
  bool number;     // a number or blanks: what a number field may hold
  const char* why; // numtext::why_not
};

TEST(NumberText, EveryTextIsANumberOrNone) {
  const std::vector<Text> table = {
      // Numbers, however written.
      {"3.870E+04", true, ""},
      {"  3.870E+04 ", true, ""},
      {"-0.86", true, ""},
      {"+1.5", true, ""},
      {".5", true, ""},
      {"5.", true, ""},
      {"20000000", true, ""},
      {"1.5D+03", true, ""},
      {"1.5e3", true, ""},
      {"1.5Q3", true, ""},
      {"1.5+3", true, ""},   // an exponent of a sign and digits
      {"2.5-1", true, ""},
      {"1.00 E-03", true, ""},  // blanks inside are left out, as the edits leave them
      {"", true, ""},
      {"          ", true, ""},
      // The words of a value that is not finite: numbers that every reader refuses itself.
      {"Inf", true, ""},
      {"-Infinity", true, ""},
      {"NaN", true, ""},
      {"nan(0x1)", true, ""},
      // The digits of the exponent left out.
      {"7.400E+", false, "its exponent has no digits: write them after E+, or leave the exponent out"},
      {"7.4E", false, "its exponent has no digits: write them after E, or leave the exponent out"},
      {"7.4E-", false, "its exponent has no digits: write them after E-, or leave the exponent out"},
      {"7.4D+", false, "its exponent has no digits: write them after D+, or leave the exponent out"},
      {"7.4-", false, "its exponent has no digits: write them after -, or leave the exponent out"},
      {" 7.400E+   ", false, "its exponent has no digits: write them after E+, or leave the exponent out"},
      // A sign alone.
      {"-", false, "a sign alone: write the number after it, or 0"},
      {"   +  ", false, "a sign alone: write the number after it, or 0"},
      // Other text that is no number: the readers say what they say of it.
      {".", false, ""},
      {"E5", false, ""},
      {"1.2.3", false, ""},
      {"1,5", false, ""},
      {"1.0!325", false, ""},
      {"--1", false, ""},
      {"1E+5X", false, ""},
      {"Info", false, ""},
  };
  for (const Text& t : table) {
    SCOPED_TRACE(std::string("\"") + t.text + "\"");
    EXPECT_EQ(numtext::number_or_blank(t.text), t.number);
    EXPECT_EQ(numtext::why_not(t.text), t.why);
  }
}

TEST(NumberText, ANumberIsTakenApart) {
  const auto n = numtext::parse(" -1.50E+03 ");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->text, "-1.50E+03");
  EXPECT_EQ(n->sign, "-");
  EXPECT_EQ(n->digits, "150");
  EXPECT_EQ(n->point, 1);
  EXPECT_EQ(n->exponent, "E+03");
  EXPECT_TRUE(n->nonzero);
  EXPECT_FALSE(numtext::parse("7.400E+").has_value());
  EXPECT_FALSE(numtext::parse("Inf").has_value());  // a word, no digits
  EXPECT_TRUE(numtext::non_finite_word(" -INF "));
  EXPECT_FALSE(numtext::non_finite_word("1E999"));  // a number, too large for the type: the readers judge it
}

TEST(NumberText, AWordBeginsAsANumber) {
  for (const char* w : {"1", "-0.5", ".5", "+.5", "3E", "7.400E+"}) EXPECT_TRUE(numtext::begins_number(w)) << w;
  for (const char* w : {"", "-", "+", ".", "E5", "N2", "!1"}) EXPECT_FALSE(numtext::begins_number(w)) << w;
}

}  // namespace
