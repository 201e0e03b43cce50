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
// digits, of a magnitude the program's numbers hold where it is not 0
// (too_small below).
std::optional<Number> parse(std::string_view field);

// The magnitude of a number as its text spells it (scan: the whole text one
// number), against the numbers the program computes with (double): zero
// (every digit 0, however written: "0.0", "-0.00E+00"), held (from the
// smallest normal number, 2.2250738585072014E-308, up to the largest,
// 1.7976931348623157E+308), too small (not 0, but below the smallest normal
// number: "1.0E-400" would be read as 0, "1.0E-310" as a number with digits
// lost) or too large ("1.0E+400": read as infinite).  The readers refuse a
// number too large as a value that is not finite; one too small parse()
// does not take, and why_not() says why.
enum class Magnitude { zero, held, too_small, too_large };
Magnitude magnitude(const Number& n);
// The smallest magnitude held, as the messages write it.
inline constexpr std::string_view kSmallestHeld = "2.2E-308";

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
// exponent out", "its magnitude is below 2.2E-308, the smallest the
// program holds (it would be read as 0 or lose digits): write 0, or a
// number of 2.2E-308 or more"; empty for a number and for any other text
// (the reader says what it says of text that is no number).
std::string why_not(std::string_view field);

// Two number fields side by side, the second right after the first: the
// number of the first reaches the last column of its field (`left_last`,
// the character there, is not blank) and that of the second begins in the
// first column of its field (`right_first`) with a digit or a point.  Where
// one ends and the next begins cannot be told: "1.810E+010" | "0.0000" and
// "1.810E+01" | "00.0000" are the same characters.  A sign that begins the
// second number marks the edge ("1.880E+38" | "-6.3600"), and so does a
// blank on either side of it.  Every reader of fixed columns refuses two
// numbers that touch so.
bool touching(char left_last, char right_first);

// A word that begins as a number does: a digit, or a sign or a point
// before one ("-0.5", ".5", "3E"), however it goes on.
bool begins_number(std::string_view word);

// A whole number as an integer field holds it: an optional sign and one
// digit or more, nothing else (blanks before and after left out).
bool integer(std::string_view field);

// The exponent of a number, as a power of ten ("1.5E-3": -3, "2.5+12":
// 12; 0 without one).  Only for a number that parse() takes.
long exponent_of(const Number& n);

// ---- The characters of a number, and pieces of one -------------------------
//
// The checks of fixed columns look at what stands on either side of the
// edge of a field, and ask here what each piece is as a part of a number:
// the columns are theirs, the characters this grammar's.

// A digit; a sign; a letter that opens an exponent (E, D or Q, either case).
bool digit(char c);
bool sign(char c);
bool exponent_letter(char c);
// A character that can stand in a number: a digit, a point, a sign or an
// exponent letter.
bool number_char(char c);
// Every character of `text` can stand in a number or is a blank.
bool number_chars_only(std::string_view text);
// A piece that cannot end a number: it ends in a point, an exponent letter
// or a sign.
bool ends_open(std::string_view piece);

// Where the exponent of a piece of a number (no blanks inside) begins: its
// last exponent letter or sign after its first character (a sign in front
// is the number's own), and what stands after it ("1.880E+38": at the
// '+', two digits after; "3.5E3": at the 'E', a letter, one digit after;
// "2.5-1": at the '-', one digit after; "1.5": none).
struct ExponentAtEnd {
  std::size_t at = std::string_view::npos;  // npos: the piece holds no exponent
  bool letter = false;                      // at a letter, not a sign
  std::size_t after = 0;                    // the characters after it
  bool digits = false;                      // they are all digits, one at least
};
ExponentAtEnd exponent_at_end(std::string_view piece);
// The piece ends in an exponent of `n` digits ("9.000E+1", "1.5D3" and
// "2.5-1" of one, "1.880E+38" of two).
bool ends_in_exponent(std::string_view piece, std::size_t n);

}  // namespace diviva::numtext
