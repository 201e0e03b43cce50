#pragma once
// A number as it stands in a fixed-column field, and what the field's edit
// descriptor makes of it.
//
// Every input of the preprocessor (fort.2, fort.4, fort.9, fort.1) is read
// with Ew.d, Fw.d, 1PEw.d or Iw edits.  A real edit takes a number without a
// decimal point with d implied decimals ("300" in E10.2 is 3.00), and a 1P
// edit divides a number without an exponent by ten.  The checks of the
// readers take the number apart here, read it as its edit does, say how it is
// read and suggest what to write, and name its columns in the same words.

#include <optional>
#include <string>
#include <string_view>

#include "diviva/util/number_text.h"

namespace qelpre::written {

// A number as written in a field, taken apart by the grammar of every
// input (diviva/util/number_text.h): what counts as a number is said there
// only; this file applies the edit descriptors to it.
using Number = diviva::numtext::Number;
using diviva::numtext::parse;
using diviva::numtext::scan;

// An edit descriptor: letter (E, D, F, G or I), width, decimals, 1P scale.
struct Edit {
  char letter = 'E';
  int width = 0;
  int decimals = 0;
  bool scaled = false;
};
// "E10.3", "F7.1", "1PE14.6", "I3"; nothing for anything else.
std::optional<Edit> edit(std::string_view descriptor);
// The format of the edit alone: "(1PE14.6)".
std::string format(const Edit& e);
// A real edit whose d > 0: it reads a number without a point with d
// implied decimals.
bool implied_decimals(const Edit& e);

// What the edit makes of `text` (the field's columns): the value, or nothing
// when it cannot be read or is no number (number_text.h: "7.400E+" and a
// sign alone, which the edit would read as 7.4 and 0).  Not checked for
// being finite.
std::optional<double> read(std::string_view text, const Edit& e);
// What the edit alone makes of `text`, a number or not ("7.400E+ " as 7.4),
// for the messages that say how a line would be read without its check;
// nothing when the edit cannot read it.
std::optional<double> edit_value(std::string_view text, const Edit& e);

// How the edit takes the number: its digits with the point where the edit
// puts it ("300" in E10.2: "3.00"; "2000." in 1PE14.6: "200.0").
std::string reading(const Number& n, const Edit& e);

// The number with a decimal point after its digits and its exponent as
// written ("300" as "300.", "-1E5" as "-1.E5").
std::string with_point(const Number& n);
// The same value in the shortest exponent form with a point ("2000000000"
// as "2.E9"), for a number that leaves no room for a point in its field.
std::string exponent_form(const Number& n);
// The value of the number with its point in the exponent form of C++
// ("2000" as "2.0E+03", "1.5" as "1.5E+00"), for a 1P field.
std::string scientific(const Number& n);

// A number written without a decimal point in a field whose edit descriptor
// has d > 0 decimals (Ew.d, Dw.d, Fw.d, Gw.d, with or without a scale
// factor): the edit takes the last d digits of the mantissa as decimals, with
// an exponent as well as without one, so "20000000" in an E10.3 field is
// read as 2.000E+04 and "1E+05" as 1.000E+02.  A zero, "0" or "-00", reads
// as written.
struct WithoutPoint {
  int first = 0, last = 0;  // columns of what was written (0: the field reads as written)
  int decimals = 0;         // d, the implied decimals
  std::string written;      // "20000000"
  std::string read;         // the value the field reads, in the edit's form: "2.000E+04", "1.5", "0.002"
  std::string meant;        // what was written, with its point: "20000000.", "1.E+05" ("2.E9" for
                            // "2000000000", which leaves no room for a point in E10.3)
};

// Looks at columns `first`-`last` (1-based) of `line`, read with `descriptor`
// ("E10.3", "F7.1", "1PE10.3"): a non-zero number without a decimal point
// there, what was written and how it is read.  Fields that do not read (no
// number, not a real edit) and fields without implied decimals give first 0.
WithoutPoint without_point(std::string_view line, int first, int last, std::string_view descriptor);

// A value in a message, so that the number written can be told from it:
// the exponent form with its letter whatever the exponent ("1.000E+04",
// "9.000E-101") and as many digits as give the value back, four at least
// ("1.00001E+04" for 10000.1, which four digits show as 1.000E+04).
std::string value(double v);

// The text that the edit `descriptor` ("1PE9.2", "0PF6.2", "-3PF7.2",
// "E10.3") writes for `v` in a listing, as wide as its field, when the
// field holds the value.  A value that the field cannot hold is written
// whole, as wide as it needs, a blank before it: an exponent of three
// digits, which an E edit writes without its letter ("1.00+300"), with the
// letter ("1.00E+300"), and a number too wide for an F field, which the
// edit fills with stars, in the exponent form with as many decimals
// ("1.23E+06").  The listing then writes the text with an A edit.
std::string listed(double v, std::string_view descriptor);

// Columns in a message: "column 5", "columns 10-19".
std::string columns(int first, int last);

// A count of fields as a message says it ("seven"; "many" from ten on).
std::string_view count_word(int n);

}  // namespace qelpre::written
