#pragma once
// Numbers of the data files fort.9 (the first line of a thermodynamic record)
// and fort.1 (the line of a species in the transport database) stay in their
// fields.  The edits pass over the blanks inside a field and never look at
// the columns between fields, so a number written a column or more off its
// place is read as another value without an error: a dipole moment "1.844"
// one column right leaves "1.84" in its field and makes "4" and the
// polarisability "0.000" one number, 40; a geometry index "1" three columns
// right stands in the molar-mass field beside "31.999", which is read as
// 131.999, and the blank index makes the molecule an atom.

#include <optional>
#include <string>
#include <string_view>

#include "qelpre/numcols.h"

namespace qelpre::data {

// The line kinds of the data files, each taken from the format string that
// reads it (mech::from_format); the readers read with these formats.
//
// A record of fort.9: the first line (the name in columns 1-8, columns
// 9-24 not read, four element slots of a symbol and an atom count, the
// lower, upper and switch temperatures), then three lines of coefficients.
inline constexpr std::string_view kThermoRecordFormat =
    "(A8,16X,4(A2,I3),2X,2E10.0,E8.0/,5E15.8,/,5E15.8,/,4E15.8)";
// The first line: the first record of kThermoRecordFormat.  The element
// slots are text here: their own check looks at their columns.
extern const mech::LineLayout kThermoFirstLine;
// The coefficient lines: five E15.8 fields on the second and third lines
// (columns 76-80 a card number, the record's line number in column 80),
// four on the fourth (columns 61-80).
inline constexpr std::string_view kThermoFiveCoefficients = "(5E15.8)";
inline constexpr std::string_view kThermoFourCoefficients = "(4E15.8)";
extern const mech::LineLayout kThermoFiveCoefficientsLine;
extern const mech::LineLayout kThermoFourCoefficientsLine;
// The line of a species in the transport database fort.1: the name, the
// geometry index, the molar mass and five parameters; columns 71-80 are
// not read.
inline constexpr std::string_view kTransportFormat = "(A8,I2,6F10.3)";
extern const mech::LineLayout kTransportLine;

// A number of a line that does not stand alone in its field: what it does,
// what was written where, and how the fields read it.
struct Misplaced {
  std::string fault;    // "runs over the edge of its field into column 51"
  std::string written;  // "1.844"; two numbers in one field: "1 31.999"
  int first = 0, last = 0;
  std::string reading;  // "dipole moment 1.84 (columns 41-50) and polarisability 40 (columns 51-60)"
};

// The first number of `line` that is not read as written, as the layout's
// fields read it (the names of its number stretches say what each field
// holds, in lower case): a number across the boundary of its field, by the
// one number rule of every fixed-column line (mech::number_across: two
// numbers touching at a boundary are refused unless the line marks it),
// then two numbers in one field (the edit reads them as one, the blanks
// between left out).  A number that runs on into columns that are not read
// with digits that do not change it ("1000.000" in a field that ends after
// "1000.00") is read as written.  The remark (mech::as_read) is left out.
// With `strays`, also a number in columns that are not read while the
// number field before them is blank (a number moved out of its field).
std::optional<Misplaced> misplaced_number(std::string_view line, const mech::LineLayout& layout, bool strays);

// The value of a number field of `line` as its edit reads it, shortest
// form ("40", "131.999"); "unreadable" when it does not read.
std::string value_read(std::string_view line, const mech::Stretch& field);

}  // namespace qelpre::data
