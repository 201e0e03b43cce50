#pragma once
// What a number is, as it stands in the text of an input: the one grammar
// that every reader of a fixed-column input asks (the configuration, the
// mechanism, the thermodynamic and transport data, the engine model's
// files).  The readers keep their columns and their edit descriptors; what
// the characters of a field must be to count as a number is said here
// only.
//
// A number is an optional sign, digits with at most one decimal point (one
// digit at least), and an optional exponent: a letter E, D or Q (either
// case) and/or a sign, then one digit or more.  Blanks inside the field are
// left out, as the edits leave them out.  So "7.400E+", "7.4E", "7.4E-"
// (the exponent's digits left out), "-" and "+" (a sign alone) and "."
// are no numbers, although an edit of the record layer reads each of them
// as a value.

#include <optional>
#include <string>
#include <string_view>

namespace diviva::numtext {

// A number as written in a field.
struct Number {
  std::string text;      // as written, from its first non-blank to its last
  std::string sign;      // "-" or "" (a plus sign too)
  std::string digits;    // the digits of the mantissa
  int point = -1;        // place of the decimal point among the digits (-1: none)
  std::string exponent;  // as written, letter included, blanks left out (empty: none)
  std::size_t mantissa_end = 0;  // in text: one past the mantissa's last digit
  bool nonzero = false;  // a digit of the mantissa is not 0
  bool whole = false;    // the text is one number throughout (exponent: a letter E, D or Q
                         // and/or a sign, then digits)
};

// The field's text taken apart as far as it goes (blanks inside are left
// out, as the edits do).
Number scan(std::string_view field);
// The number of the field: nothing unless the whole text is one number with
// digits.
std::optional<Number> parse(std::string_view field);

// Whether the field holds a word of a value that is not finite: an
// optional sign, then INF, INFINITY, NAN or NAN(...) in any case.  The
// edits read these as infinite or undefined values; they belong to the
// grammar so that every reader refuses them as it refuses any value that is
// not finite (a number too large for the number type among them), with its
// own message.
bool non_finite_word(std::string_view field);

// Whether the field holds a number, a word of a value that is not finite,
// or nothing but blanks: what a number field may hold.
bool number_or_blank(std::string_view field);

// Why the text of a field that is not blank is no number, when it is one
// of the spellings an edit would read as a value, as a message says it
// after "... is no number: ": "a sign alone: write the number after it,
// or 0", "its exponent has no digits: write them after E+, or leave the
// exponent out"; empty for a number and for any other text (the reader
// says what it says of text that is no number).
std::string why_not(std::string_view field);

// A word that begins as a number does: a digit, or a sign or a point
// before one ("-0.5", ".5", "3E"), however it goes on.
bool begins_number(std::string_view word);

}  // namespace diviva::numtext
