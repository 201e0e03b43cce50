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

constexpr const char* kTooSmall =
    "its magnitude is below 2.2E-308, the smallest the program holds (it would be read as 0 or lose digits): write 0, "
    "or a number of 2.2E-308 or more";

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
      // A magnitude a double holds, zero written as zero, and one it does not
      // hold: below the smallest normal number (read as 0, or with digits
      // lost) is no number; beyond the largest it is a value that is not
      // finite, which every reader refuses itself.
      {"2.2250738585072014E-308", true, ""},
      {"1.0E-307", true, ""},
      {"0.1E-306", true, ""},
      {"1.7976931348623157E+308", true, ""},
      {"0.0", true, ""},
      {"-0.0E+00", true, ""},
      {"0.0E-400", true, ""},
      {"1.0E+400", true, ""},
      {"1.0E-400", false, kTooSmall},
      {"1.0E-310", false, kTooSmall},
      {"-4.9E-324", false, kTooSmall},
      {"2.2E-308", false, kTooSmall},
      {"1000.0E-311", false, kTooSmall},
      {"0.0001-305", false, kTooSmall},
      {"1.0E-99999999999", false, kTooSmall},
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

// The pieces on either side of a field's edge, as parts of a number.
TEST(NumberText, PiecesOfANumber) {
  struct Piece {
    const char* text;
    bool open;          // ends in a point, an exponent letter or a sign
    std::size_t at;     // where its exponent begins (npos: none)
    bool letter;        // there a letter, not a sign
    std::size_t after;  // characters after it
    bool digits;        // all of them digits
  };
  constexpr std::size_t kNone = std::string::npos;
  const std::vector<Piece> table = {
      {"1.880E+38", false, 6, false, 2, true}, {"3.5E3", false, 3, true, 1, true},
      {"2.5-1", false, 3, false, 1, true},     {"9.000E+1", false, 6, false, 1, true},
      {"1.5Q3", false, 3, true, 1, true},      {"3.870E+042", false, 6, false, 3, true},
      {"1.5", false, kNone, false, 0, false},  {"-1.5", false, kNone, false, 0, false},
      {"-0.", true, kNone, false, 0, false},   {"7.4E", true, 3, true, 0, false},
      {"7.400E+", true, 6, false, 0, false},   {"-", true, kNone, false, 0, false},
      {"1.5E+3X", false, 4, false, 2, false},
  };
  for (const Piece& p : table) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(numtext::ends_open(p.text), p.open);
    const numtext::ExponentAtEnd e = numtext::exponent_at_end(p.text);
    EXPECT_EQ(e.at, p.at);
    if (p.at == kNone) continue;
    EXPECT_EQ(e.letter, p.letter);
    EXPECT_EQ(e.after, p.after);
    EXPECT_EQ(e.digits, p.digits);
    EXPECT_EQ(numtext::ends_in_exponent(p.text, p.after), p.digits);
  }
  EXPECT_TRUE(numtext::number_chars_only(" -1.5E+03 "));
  EXPECT_FALSE(numtext::number_chars_only("1,5"));
  EXPECT_FALSE(numtext::number_chars_only("N2"));
  for (const char c : {'E', 'e', 'D', 'd', 'Q', 'q'}) EXPECT_TRUE(numtext::exponent_letter(c)) << c;
  for (const char c : {'F', '+', '\0', ' '}) EXPECT_FALSE(numtext::exponent_letter(c)) << c;
}

// A whole number as an integer field holds it, and the power of ten of an
// exponent.
TEST(NumberText, WholeNumbersAndExponents) {
  for (const char* t : {"7", " -12 ", "+0", "0012"}) EXPECT_TRUE(numtext::integer(t)) << t;
  for (const char* t : {"", "  ", "-", "1.", "1E2", "1 2", "12a"}) EXPECT_FALSE(numtext::integer(t)) << t;
  const struct {
    const char* text;
    long power;
  } exponents[] = {{"1.5E-3", -3}, {"2.5+12", 12}, {"1.5", 0}, {"1D+300", 300}, {"4q7", 7}, {"-2.E-05", -5}};
  for (const auto& x : exponents) {
    const auto n = numtext::parse(x.text);
    ASSERT_TRUE(n.has_value()) << x.text;
    EXPECT_EQ(numtext::exponent_of(*n), x.power) << x.text;
  }
}

}  // namespace

namespace {

// Two numbers of fields side by side touch where a digit or a point begins
// the second right after the last column of the first: where one ends
// cannot be told.  A sign or a blank marks the edge.
TEST(NumberText, NumbersThatTouch) {
  struct Edge {
    char left_last, right_first;
    bool touching;
  };
  const std::vector<Edge> table = {
      {'1', '0', true},   // "1.810E+01" | "00.0000" and "1.810E+010" | "0.0000"
      {'0', '2', true},   // " 1.11856713E+00" | "23.78510215E+00"
      {'5', '.', true},   // "2.5" | ".5"
      {'.', '5', true},
      {'E', '1', true},   // the exponent cut: refused either way
      {'8', '-', false},  // "1.880E+38" | "-6.3600"
      {'8', '+', false},
      {' ', '5', false},  // the first number ends before its last column
      {'5', ' ', false},  // the second begins after its first column
      {' ', ' ', false},
  };
  for (const Edge& e : table) {
    SCOPED_TRACE(std::string("'") + e.left_last + "' | '" + e.right_first + "'");
    EXPECT_EQ(numtext::touching(e.left_last, e.right_first), e.touching);
  }
}

}  // namespace
