#pragma once
// The kinds of line of the input texts, each one object made from the
// format string that reads it: the lines of the configuration (fort.2), of
// the engine model's files (fort.32, fort.33) and of the mechanism text
// (fort.4, mechkinds.h) are all kinds of this one class.
//
// A line kind takes its fields from its format (the record layer places
// them, diviva::fortio::field_places), with the role of each field, the
// columns where a card number stands and where a remark may begin.  It
// checks a line (the number rule, the remark rule, the names in their
// columns: misread_in of fields.h; on the lines of the mechanism the
// messages of numcols.h) and hands the reader the values it checked, read
// with that same format from the line as checked (its remark blanked).  A
// reader holds no format and no column text of its own: it asks its kind
// for the values by their roles, and the naming of later refused lines
// (refused_config.h, mech::more_refused_lines of mechrefused.h) asks the same kinds.
//
// Every reader states the fields it reads: the configuration's readers the
// uses of the number fields (layout), the mechanism's readers the roles of
// the fields (read, only_stated).  A field that the reader does not state
// (a field added to the kind after the reader was written) is refused when
// anything is written there, naming the file, the line, the columns and
// what stands there: it is never dropped without a word.
//
// Adding a field to a kind of line is a change of its format string and
// its roles here (or in mechkinds.cpp), and of the readers that read it.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/namecols.h"
#include "qelpre/input/numcols.h"

namespace qelpre {

class ConfigWalk;  // walk.h

// The values of a line as its kind read them: one per field of its
// format, in order.
class LineValues {
 public:
  // The text of the name field of role `role` (an A edit), as read.
  const std::string& text(std::string_view role) const;
  // The number of the number field of role `role`.
  double number(std::string_view role) const;
  // The whole number of the I field of role `role`, as read.
  int whole(std::string_view role) const;
  // Whether the field of role `role` holds nothing but blanks.
  bool blank(std::string_view role) const;
  // The values of field `field` (from 0, in the order of the kind's roles;
  // LineKind::field gives it for a role): for a reader that takes the
  // fields of many lines of one kind, looking their roles up once.
  double number_at(std::size_t field) const { return reals_[field]; }
  const std::string& text_at(std::size_t field) const { return texts_[field]; }
  int whole_at(std::size_t field) const { return wholes_[field]; }

 private:
  friend class LineKind;
  const class LineKind* kind_ = nullptr;
  std::vector<std::string> texts_;
  std::vector<double> reals_;
  std::vector<int> wholes_;
  std::vector<bool> blanks_;
  // The fields the reader stated (LineKind::read); empty: every field.
  std::vector<bool> stated_;
  std::size_t at(std::string_view role) const;
};

class LineKind {
 public:
  // `format`: the format string the line is read with; `roles`: the role of
  // each of its data edits in order ("NAME" for a name or key read as text,
  // "VALUE", "TIME", ...: a number field's name in messages; a trailing
  // " 1", " 2" numbers fields of one kind); `card`: the first column of the
  // card numbers (0: none); `names_kept`: a letter or a digit in a column
  // that no edit reads right before or after a name field is a name moved
  // out of its columns (the columns are taken from the format).
  LineKind(std::string_view format, std::initializer_list<std::string_view> roles, int card,
           bool names_kept = false);
  // The same under a name (the kinds of the configuration and of the
  // engine model's files: "conditions", "exhaust", ...).
  LineKind(std::string_view name, std::string_view format, std::initializer_list<std::string_view> roles, int card,
           bool names_kept = false);
  // A kind of the mechanism text (fort.4): `name` as the description of its
  // lines names it (linemap.h); `section` the block of the text whose lines
  // it reads, as that description names it ("MECHANISM", "COLL", "COMP");
  // `block` the same block as the messages name it; `columns` the layout
  // made from the format that reads the line (its format is the kind's; it
  // says which numbers must be written and where a remark may begin);
  // `roles` the role of every data edit of that format, in order.
  LineKind(std::string_view name, std::string_view section, std::string_view block,
           const mech::LineLayout& columns, std::vector<std::string_view> roles);
  // Its name; empty for a kind made without one.
  std::string_view name() const { return name_; }
  // Of a kind of the mechanism text: its block as the description of the
  // lines and as the messages name it (empty for the other kinds, whose
  // reader names the block).
  std::string_view section() const { return section_; }
  std::string_view block() const { return block_; }
  // Those columns (empty without names_kept).
  const std::vector<int>& beside_names() const { return beside_names_; }
  LineKind(const LineKind&) = delete;
  LineKind& operator=(const LineKind&) = delete;

  std::string_view format() const { return format_; }
  // The fields in the order of the format, with their roles, and the first
  // card column (0: none).
  const std::vector<diviva::fortio::FieldPlace>& places() const { return places_; }
  const std::vector<std::string>& roles() const { return roles_; }
  int card() const { return card_; }
  // The columns of the kind as the number rule of numcols.h takes them.
  const mech::LineLayout& columns() const { return columns_; }
  // The place of the field of role `role`.
  const diviva::fortio::FieldPlace& place(std::string_view role) const { return places_[field(role)]; }
  // Its columns without a word before them ("46-55"), as the messages of
  // the mechanism text name them.
  std::string span_of(std::string_view role) const;
  // The fields as the messages of the number rule name them, made from the
  // description ("VALUE IN COLUMNS 10-19, TIME IN 34-43").
  const std::string& fields_text() const { return fields_text_; }
  // The columns of the field of role `role`, as messages name them
  // ("columns 10-19").
  std::string columns_of(std::string_view role) const;
  // The first column after the last field (where text that no field reads
  // begins).
  int after_fields() const;
  // The name fields of the kind ("NAME 1", "NAME 2", ...: names of one
  // width, one every so many columns) as the rule of every list of names
  // takes them, with the marks that may stand beside a name.
  names::NameLayout name_fields(std::string_view marks) const;
  // The columns of the first `n` name fields as a message lists them
  // ("1-8, 10-17, 19-26").
  std::string name_columns(int n) const;
  // The layout of the kind with the uses of its number fields, in order, as
  // the reader states them: a number field that the reader does not state
  // (a field added to the kind after the reader was written) is
  // FieldUse::blank, and anything written there is refused rather than
  // dropped without a word.
  LineLayout layout(std::vector<FieldUse> uses) const;
  // The number of number fields of the kind.
  int number_fields() const;

  // Checks `line`, the record just read from `config` in block `block`, with
  // the uses of its number fields: the two lines of the message when a
  // number is misread; otherwise nothing, with `line` as read (its remark
  // blanked) and `values` read from it with the kind's format, the number
  // fields that `uses` does not state not handed out (a reader that asks
  // for one is a fault of the program).  A line that the format cannot
  // read ends the run, naming the line.
  std::optional<Misread> read(const ConfigWalk& config, std::string_view block, std::string& line,
                              const std::vector<FieldUse>& uses, LineValues& values) const;

  // The values of `line` read with the kind's format, for a kind whose
  // reader has made its own checks of the line (the option lines); false
  // when the format cannot read it.
  bool values(std::string_view line, LineValues& values) const;
  // The same, handing out only the fields of `stated` (the readers of the
  // mechanism text that look at a line before they know what it is: the
  // reaction line, the line of third bodies, the COMP count; they call
  // only_stated once they do).
  bool values(std::string_view line, LineValues& values, std::span<const std::string_view> stated) const;

  // The text in the columns of the field of role `role`, blanks included.
  std::string written_in(std::string_view line, std::string_view role) const;

  // Whether `line` holds anything but blanks in the field of role `role`.
  bool holds(std::string_view line, std::string_view role) const;

  // A key written without its value: the field of role `role` of `line`,
  // the record just read from `config` in block `block`, is blank.  The two
  // lines of the message (the blank field is not read as 0), nothing when
  // the field holds something.  `what` names the missing value on a line
  // without a key ("the first value of the vector"); empty: the value of
  // the key written before the first number field.
  std::optional<Misread> without_value(const ConfigWalk& config, std::string_view block, std::string_view line,
                                       std::string_view role, std::string_view what = {}) const;

  // The place of the field of role `role` among the fields (fields that
  // the role does not name: none, and a fault of the program).
  std::size_t field(std::string_view role) const;

  // ---- The lines of the mechanism text ----
  //
  // The fields a reader of the mechanism text reads, by role (each reader
  // states them once, beside its code).  Every field of the kind that it
  // does not name is refused when anything is written there (only_stated);
  // the values of such a field are not handed out (a reader that asks for
  // one is a fault of the program).
  using Stated = std::span<const std::string_view>;

  // The first field of `line` that `stated` does not name and that holds
  // anything but blanks: its place among the fields; none when there is
  // none.
  std::optional<std::size_t> unstated_in(std::string_view line, Stated stated) const;

  // The same as a sentence ("COLUMNS 63-72 (E) OF THIS LINE OF THE
  // MECHANISM BLOCK HOLD \"26.19\", WHERE NOTHING IS READ"); empty when
  // there is none.
  std::string unstated_fault(std::string_view line, Stated stated) const;

  // Whether `line` holds nothing in a field that `stated` does not name;
  // otherwise the message (the file and line `where`, "fort.4, line 8",
  // the columns and role of the field, what stands there and the line) is
  // written to `lunit`, and false.
  bool only_stated(int lunit, std::string_view line, std::string_view where, Stated stated) const;

  // Why the format cannot read `line`: the first field whose text its edit
  // cannot read, as one sentence ("\"*3.870E+04\" in columns 46-55 (A) is
  // no number: ..."); empty when every field can be read.
  std::string unreadable(std::string_view line) const;

  // The number rule on `line` (numbers_in_their_fields, then
  // numbers_with_points of numcols.h), each refusal written to `lunit`
  // with `where` ("fort.4, line 8"); false when the line is refused.
  bool numbers_hold(int lunit, std::string_view line, std::string_view where) const;

  // The whole reading of a line of the mechanism text: nothing written in
  // a field that the reader does not state (only_stated), then its values,
  // read once with the format, the fields of `stated` handed out; refused
  // (the message written to `lunit`, false) when the format cannot read it
  // (a number cut at the edge of its field as the number rule names it,
  // else the field and the cause), when its numbers break the number rule,
  // or when a number is not finite.
  bool read(int lunit, std::string_view line, std::string_view where, Stated stated, LineValues& values) const;

 private:
  std::string name_, section_, block_;
  std::string format_;
  int card_ = 0;
  std::vector<std::string> roles_;
  std::vector<diviva::fortio::FieldPlace> places_;
  std::vector<char> letters_;  // the letter of each field's edit ('A', 'I', 'E', 'F', ...)
  std::vector<int> beside_names_;
  std::string fields_text_;
  mech::LineLayout columns_;
};

// The line kinds of the configuration (each made when first asked for,
// and living as long as the program).
namespace kinds {
// An item line of the CONDITIONS block: a name in columns 1-8 (column 9
// skipped), a value in 10-19 and a time in 34-43; card numbers in 73-80.
const LineKind& conditions();
// An item line of the HEATTRANS and MULTIZONE blocks: a name in 1-8 and a
// value in 10-19; card numbers in 73-80.
const LineKind& item();
// An item line of the table blocks (Tabu, FUEL, MIXP, CHAR): the name read
// as two halves of four characters, a value in 10-19 and a second value in
// 34-43; card numbers in 73-80.
const LineKind& item_pair();
// A line of the ENGINESIMULATION block: keyword in 1-17, value in 19-32
// (1PE14.6); card numbers in 73-80, as on every item line.
const LineKind& engine();
// A REACTOR line of the MULTIZONE block: the zone number in 10-12 (I3);
// card numbers in 73-80.
const LineKind& zone_number();
// A line of the SPECIES block and of the species lists (QUAS, ZERO and
// the controlling species): seven names of eight columns, each with a flag
// or separator column after it.
const LineKind& species_list();
// A line of a reaction vector (PART): six terms of a coefficient in two
// columns (I2), a blank column, a name in eight and a separator.
const LineKind& reaction_terms();
// An option line: seven items of an option name in six columns, a value in
// three (I3) and a separator column.
const LineKind& options();
// A vector line of the Parametrization and Limiting values blocks: the
// coefficients in 5-11, 21-27 and 37-43, the names in 13-20, 29-36 and
// 45-52, the two values in 54-62 and 64-72 (E9.2); card numbers in 73-80.
const LineKind& vector();
// The records of the engine model's files, each made from the format its
// reader reads it with (fields.h):
// - exhaust: a record of the exhaust file fort.32, a label in columns 1-8
//   (the writer's colon in column 9, not read), its value in 10-23
//   (1PE14.6), the writer's unit after it;
// - zone_count: the first record of the zone-fraction file fort.33, the
//   zone count in columns 1-4 (I4);
// - zone_share: a record after it, one zone's share in 2-13 (1PE12.4).
// A test helper prints them beside those of the configuration, under these
// names (exhaust_record and the others of fields.h are their layouts).
const LineKind& exhaust();
const LineKind& zone_count();
const LineKind& zone_share();
// Every line kind of the configuration, by name: the kinds that the block
// table names (keywords::Block::kind and keywords::Key::kind), each once,
// in the order of the table.
struct NamedKind {
  std::string_view name;
  const LineKind& (*kind)();
};
std::span<const NamedKind> all();
// The kind of that name (a name not in all() is a fault of the program:
// it ends with a message on standard error).
const NamedKind& named(std::string_view name);
// The blocks of keywords::kBlocks whose lines, or the lines of one of whose
// keys, kind `name` reads, separated by "|" ("HEATTRANS|MULTIZONE").
std::string blocks_of(std::string_view name);
// The kind that the reader of block `block` (a name of keywords::kBlocks)
// reads item line `line` with: the kind of the line's key when the block
// table gives it one (the REACTOR line of a zone), else the block's;
// nullptr for a block whose lines no kind of the configuration reads
// (COMMENT, COLL).
const NamedKind* reading(std::string_view block, std::string_view line);
}  // namespace kinds

namespace names {

// Species lists of the configuration (QUAS, ZERO): the NAME fields of the
// species-list line kind (kinds::species_list, "(7(A8,A1))": seven names a
// line in columns 1-8, 10-17, ..., 55-62), each with a separator column
// after it.
const NameLayout& species_list();
// The SPECIES block: the same fields, each with its flag column after it
// ("*", "+", ">", "$"; the front end writes "," where there is no flag).
const NameLayout& species_block();
// Terms of a reaction vector (PART): the NAME fields of the reaction-term
// line kind (kinds::reaction_terms, "(6(I2,1X,A8,A1))": a coefficient in
// columns 1-2, a blank column, a name in columns 4-11, a separator in
// column 12; twelve columns a term, six terms a line).
const NameLayout& reaction_terms();

}  // namespace names

// The layouts of the line kinds of the configuration with the uses of
// their number fields:
// - item_line: an item line, "(A8,1X,E10.2)" (kinds::item), its value used
//   unless `used` is false; with `second`, the item line of two values
//   (kinds::item_pair: a second number in columns 34-43 used as it says);
// - engine_line: a line of the ENGINESIMULATION block, its value used
//   unless `used` is false;
// - zone_number_line: a REACTOR line of the MULTIZONE block;
// - vector_line: a vector line of the manifold blocks, each number field
//   used as `uses` says;
// - exhaust_record, zone_count_record, zone_share_record: the records of
//   the engine model's files fort.32 and fort.33 (kExhaustRecordFormat,
//   kZoneCountFormat and kZoneShareFormat of fields.h).
LineLayout item_line(bool used, std::optional<FieldUse> second = std::nullopt);
LineLayout engine_line(bool used);
LineLayout zone_number_line();
LineLayout vector_line(std::vector<FieldUse> uses);
LineLayout exhaust_record();
LineLayout zone_count_record();
LineLayout zone_share_record();

// How the reader of a block reads its lines, for the naming of its later
// refused lines: the layouts it may read a line with (one for each way its
// keys use the fields), the format of its message and whether its lines
// are vector lines (they begin with four blanks).  Made from the block
// table (keywords::kBlocks: the block's line kind, its keys and their
// uses, its message); empty kinds for a block whose later lines are not
// named (no kind, or keys of kinds of their own).
struct BlockReading {
  std::vector<LineLayout> kinds;
  std::string_view message;
  bool vectors = false;
};
const BlockReading& reading_of(std::string_view block);

}  // namespace qelpre
