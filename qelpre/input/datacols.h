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

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/written.h"
#include "qelpre/input/numcols.h"

namespace qelpre::data {

// The layouts of the lines of the data files, each taken from the format
// string that reads it (mech::from_format): the number rule walks them.  The
// readers read through the line kinds made from the same formats (DataLine,
// below).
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
// geometry index, the molar mass and five parameters; columns 71-72 are
// not read, columns 73-80 hold card numbers.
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

// ---- The line kinds of the data files -----------------------------------------

// `record`, a record of a walked data file, as a line is read
// (keywords::kLine): its columns up to keywords::last_column(), blanks
// where it is shorter (what an A edit of that width reads, without a
// formatted read per line).
void as_line(std::string_view record, std::string& line);

// The records of a format string, in order, each as a format of its own
// (the slashes between them and the commas beside them taken out):
// kThermoRecordFormat gives "(A8,16X,4(A2,I3),2X,2E10.0,E8.0)", "(5E15.8)",
// "(5E15.8)" and "(4E15.8)".
std::vector<std::string> record_formats(std::string_view format);

// One kind of line of a data file, made from the format string its reader
// reads it with.  Its fields have roles, as the kinds of the configuration
// (LineKind); it checks a line (`misplaced`: the number rule, as `layout`
// describes the line for it) and hands the reader the values of the line,
// read with the same format (`values`).  Message columns and edits are
// taken from its fields (`place`, `columns`).  The readers of fort.9 and
// fort.1 hold no format of their own: they read every line with its kind.
class DataLine {
 public:
  // `name`: the name of the kind (the helper tests/qelpre_kinds prints the
  // same names); `format`, `roles` and `card` as for LineKind; `layout`:
  // the description of the same line that the number rule walks (made from
  // the same format); `finite_only`: a value that reads as infinite or not
  // a number does not read (as on a unit that refuses them).
  DataLine(std::string_view name, std::string_view format, std::initializer_list<std::string_view> roles, int card,
           const mech::LineLayout& layout, bool finite_only = false);
  DataLine(const DataLine&) = delete;
  DataLine& operator=(const DataLine&) = delete;

  std::string_view name() const { return name_; }
  std::string_view format() const { return kind_.format(); }
  const LineKind& kind() const { return kind_; }
  const mech::LineLayout& layout() const { return layout_; }

  // The place of the field of role `role` (its columns and its edit).
  const diviva::fortio::FieldPlace& place(std::string_view role) const;
  // The columns of `count` fields from the field of role `role`, as the
  // messages list them ("47-56"; "21-30, 31-40").
  std::string columns(std::string_view role, std::size_t count = 1) const;

  // The first number of `line` not read as written (misplaced_number with
  // the kind's layout).
  std::optional<Misplaced> misplaced(std::string_view line, bool strays) const;
  // A number of `line` (as written, past column 80 as well) that runs past
  // its field with another value than the field reads, or a number field
  // that holds a decimal comma or no number: the sentence of the number
  // rule of every fixed-column file (number_read_whole of fields.h, as
  // fort.2 says it), nothing when every number is read whole.
  std::optional<std::string> misread(std::string_view line) const;

  // The element slots of a line of the kind (its fields "SYMBOL k" and
  // "ATOMS k"; the first line of a fort.9 record): the first slot that is
  // not read as written (below), nothing when every slot is.
  struct SlotFault {
    enum Kind {
      blank_inside,   // a blank inside the count ("1 1" is read as 11 atoms)
      off_its_place,  // a symbol not from the first of its columns, or a digit in them
      half,           // a count without a symbol, or a symbol without a count
    } kind = half;
    int slot = 0;                               // from 1
    diviva::fortio::FieldPlace symbol, atoms;  // the places of the slot's fields
    std::string symbol_text, atoms_text;        // their columns as written
    std::string read_count;                     // the count as its edit reads it ("11")
    int written_first = 0, written_last = 0;    // blank_inside: the columns of the count as written
  };
  std::optional<SlotFault> slot_fault(std::string_view line) const;

  // The number fields of a line of the kind that are not read as written
  // (the coefficient lines of fort.9), in the order of the fields: a number
  // across the edge of its field (the number rule; the field left of the
  // boundary), a field left blank (read as 0), a number without a decimal
  // point read with implied decimals.
  //
  // Two more faults of the number rule are named here, after those of the
  // fields: a blank inside the number of a field ("3.28 53784E+00" is read
  // as 3.2853784: kind blank_inside, `written` the number as written and
  // `read` its value as the edit reads it), and a number after the last
  // field, in columns that no field reads (a fifth coefficient in columns
  // 61-75 of the fourth line of a record would be dropped: kind outside,
  // `first`-`last` its columns).  Digits alone that end in column 80 are the
  // record's line number; a remark (from "!", or a word that is no number)
  // is not looked at.
  struct FieldFault {
    enum Kind { across, left_out, without_point, blank_inside, outside } kind = across;
    int first = 0, last = 0;  // the field's columns (outside: the number's)
    std::string name;         // its name in messages ("molar mass")
    std::string edit;         // its edit ("E15.8")
    written::WithoutPoint point;  // without_point: what was written and how it is read
    std::string written, read;    // blank_inside, outside: the number as written; blank_inside: its value as read
  };
  std::vector<FieldFault> field_faults(std::string_view line) const;
  // The real number fields of a line of the kind that hold a number without
  // a decimal point, read with implied decimals (kind without_point), in the
  // order of the fields (the lines of fort.1: a blank field there is 0).
  std::vector<FieldFault> without_points(std::string_view line) const;
  // The first column of the name field ("NAME") of `line` that holds a byte
  // no name holds (a control character, a byte of a character beyond
  // ASCII); 0 when there is none.
  int name_byte(std::string_view line) const;
  // The values of `line`, a record of the data file as walked, read with
  // the kind's format from its columns as they stand (LineKind::values: a
  // comma ends no field, so "107,400" is no number and ",00.000" no
  // temperature); false when the format cannot read it.
  bool values(std::string_view line, LineValues& values) const;

 private:
  std::string name_;
  LineKind kind_;
  const mech::LineLayout& layout_;
  bool finite_only_ = false;
};

// A value of a line, read as written, that no line of its kind can mean:
// the first column of its field, and why, in the words of the messages
// ("the lower temperature limit 3000 K is not below the upper limit 300
// K: ...").  The readers write the reason into their own message, with the
// file and the line.
struct ValueFault {
  int first = 0, last = 0;  // the field's columns
  std::string why;
};

// The temperatures of the first line of a fort.9 record (kind thermo_first,
// read into `v`): each limit written (a blank field would be read as 0 K),
// the lower limit below the upper, and the switch temperature (1000 K for a
// blank field or 0) within the range from the lower limit to the upper.
// The first fault, nothing when there is none.
std::optional<ValueFault> thermo_temperature_fault(const LineValues& v);

// The values of the line of a species in fort.1 (kind transport, read into
// `v`), field by field: a field left blank (read as 0; no field of the line
// has a default), a geometry index other than 0 (atom), 1 (linear) or 2
// (nonlinear), a well depth or a collision diameter not above 0 (the
// collision integrals divide by them).  Every fault, in the order of the
// fields.
std::vector<ValueFault> transport_value_faults(const LineValues& v);

// The shortest digits that give `v` back ("3000", "0.5", "1.5E+20").
std::string shortest(double v);

// The kinds (each made when first asked for):
// - the first line of a fort.9 record, the first record of
//   kThermoRecordFormat: "NAME", then "SYMBOL 1", "ATOMS 1" ... "SYMBOL 4",
//   "ATOMS 4", then "LOWER", "UPPER" and "SWITCH" (the temperatures);
// - its second and third lines, "COEFFICIENT 1" ... "COEFFICIENT 5", and its
//   fourth, "COEFFICIENT 1" ... "COEFFICIENT 4" (the records after the first
//   of kThermoRecordFormat);
// - the line of a species in fort.1 (kTransportFormat): "NAME", "GEOMETRY",
//   "MOLAR MASS", "WELL DEPTH", "DIAMETER", "DIPOLE", "POLARISABILITY",
//   "ROTATION"; card numbers in columns 73-80, as on the lines of fort.2.
const DataLine& thermo_first();
const DataLine& thermo_five();
const DataLine& thermo_four();
const DataLine& transport();
// The kind of that name ("thermo_first", ...), nullptr for no kind.
const DataLine* data_line_named(std::string_view name);

// Which kind reads each record of a walked fort.9 (its comment-free copy):
// per record, in order, the name of its kind ("thermo_first", "thermo_five",
// "thermo_four"), or "" for a line that no kind reads.  The records stand
// four lines each from the first line; a blank line among them is read by
// no kind (the reader refuses it), nor are the blank lines after the last
// line that holds something (they belong to no record).  The reader of
// fort.9 reads each line with the kind named here.  A record one or more
// lines short (thermo_record_starts) is read as far as it goes, and the
// next record from its own first line.
std::vector<std::string> thermo_line_kinds(const TextWalk& walk);

// The line (from 0) where each record of the thermodynamic data begins, up
// to the last line that holds something.  A record stands four lines from
// its first; but where the record's first line and one of its next three
// lines both begin a record, the record is short, and the next begins
// there.  A line begins a record when its column 80 holds 1 (the line
// numbers 1-4 in column 80), or, without a number there, when it begins in
// column 1 with a letter (a species name; a line of coefficients begins
// with a blank, a sign or a digit).
std::vector<std::size_t> thermo_record_starts(const TextWalk& walk);
// The same for a walked fort.1: every line is the line of a species
// ("transport").
std::vector<std::string> transport_line_kinds(const TextWalk& walk);

}  // namespace qelpre::data
