#pragma once
// The kinds of line of the mechanism text (fort.4), each one object made
// from the format string that reads it.
//
// A kind takes its fields from its format (the record layer places them,
// diviva::fortio::field_places) with the role of each ("NAME 1",
// "SEPARATOR 1", "A", "T*", ...), and its layout for the number rule of
// numcols.h from the same format.  It reads a line once with that format,
// checks it (the number rule, the decimal points, finite numbers) and hands
// the reader the values by their roles; a line that the format cannot read
// is refused naming the field, its columns, what is written there and why
// it is no number.  The readers (inimin, gencef, gencre, and the naming of
// later refused lines) hold no format and no column of their own, and the
// description of every line of the text (linemap.h) and the helper
// tests/qelpre_kinds name the kinds by these objects (all()).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/numcols.h"

namespace qelpre::mech {

class MechLineKind;

// The values of a line as its kind read them, one per field of its format.
class MechValues {
 public:
  // The text of the name or mark field of role `role`, as read.
  const std::string& text(std::string_view role) const;
  // The number of the number field of role `role`.
  double number(std::string_view role) const;
  // The whole number of the I field of role `role`.
  int whole(std::string_view role) const;

 private:
  friend class MechLineKind;
  const MechLineKind* kind_ = nullptr;
  std::vector<std::string> texts_;
  std::vector<double> reals_;
  std::vector<int> wholes_;
};

class MechLineKind {
 public:
  // `name`: the kind's name in the description of the lines (linemap.h);
  // `section`: the block of the text whose lines it reads, as that
  // description names it ("MECHANISM", "COLL", "COMP"); `block`: the same
  // block as the messages name it;
  // `layout`: the layout made from the format that reads the line (its
  // format is the kind's); `roles`: the role of every data edit of that
  // format, in order.
  MechLineKind(std::string_view name, std::string_view section, std::string_view block, const LineLayout& layout,
               std::vector<std::string_view> roles);
  MechLineKind(const MechLineKind&) = delete;
  MechLineKind& operator=(const MechLineKind&) = delete;

  std::string_view name() const { return name_; }
  std::string_view section() const { return section_; }
  std::string_view block() const { return block_; }
  std::string_view format() const { return layout_.format; }
  const LineLayout& layout() const { return layout_; }
  const std::vector<diviva::fortio::FieldPlace>& places() const { return places_; }
  const std::vector<std::string>& roles() const { return roles_; }
  // The place of the field of role `role` among the fields (a role that
  // the kind does not have is a fault of the program: it ends the run).
  std::size_t field(std::string_view role) const;
  const diviva::fortio::FieldPlace& place(std::string_view role) const { return places_[field(role)]; }
  // The columns of the field of role `role` ("46-55").
  std::string columns_of(std::string_view role) const;
  // The text in the columns of the field of role `role`, blank padded.
  std::string written_in(std::string_view line, std::string_view role) const;

  // The values of `line` read with the kind's format; false when the
  // format cannot read it.
  bool values(std::string_view line, MechValues& v) const;

  // Why the format cannot read `line`: the first field whose text its edit
  // cannot read, as one sentence ("\"*3.870E+04\" in columns 46-55 (A) is
  // no number: ..."); empty when every field can be read.
  std::string unreadable(std::string_view line) const;

  // The number rule on `line` (numbers_in_their_fields, then
  // numbers_with_points of numcols.h), each refusal written to `lunit`
  // with `where` ("fort.4, line 8"); false when the line is refused.
  bool numbers_hold(int lunit, std::string_view line, std::string_view where) const;

  // The whole reading of a line: its values, read once with the format;
  // refused (the message written to `lunit`, false) when the format cannot
  // read it (a number cut at the edge of its field as the number rule names
  // it, else the field and the cause), when its numbers break the number
  // rule, or when a number is not finite.
  bool read(int lunit, std::string_view line, std::string_view where, MechValues& v) const;

 private:
  std::string name_, section_, block_;
  const LineLayout& layout_;
  std::vector<diviva::fortio::FieldPlace> places_;
  std::vector<std::string> roles_;
};

// The kinds of the mechanism text (each made when first asked for, living
// as long as the program):
// - reaction: a reaction line, and the second line of the two-line form
//   (species fields NAME 1-5 with SEPARATOR 1-5 after each, A, B, E);
// - sticking: the reaction line after STIC (A only is needed);
// - two_line_first: the first line of the two-line form, the first record
//   of its format (the species fields and separators);
// - vt, fall_off_1, fall_off_2, special: the "$", the two "#" and the "@"
//   lines (MARK, then their numbers; the "$" line a NAME, and X1, X2 and
//   its third number as A, B and E, whose columns they take);
// - third_bodies, efficiencies: the two lines of an entry of the COLL
//   block (SYMBOL, NAME 1-15; EFFICIENCY 1-15);
// - complex_count, complex_1, complex_2: the count of the COMP block and
//   the two lines of a complex reaction.
const MechLineKind& reaction();
const MechLineKind& sticking();
const MechLineKind& two_line_first();
const MechLineKind& vt();
const MechLineKind& fall_off_1();
const MechLineKind& fall_off_2();
const MechLineKind& special();
const MechLineKind& third_bodies();
const MechLineKind& efficiencies();
const MechLineKind& complex_count();
const MechLineKind& complex_1();
const MechLineKind& complex_2();
// Why the count line of the COMP block is not read as written: a blank
// inside the count ("1 1" is 11), or text after its three columns (a count
// one column right, "   2", leaves columns 1-3 blank and reads 0).  Empty
// when it is.
std::string complex_count_fault(std::string_view line);

// Every kind of the mechanism text, in the order of the text.
std::span<const MechLineKind* const> all_kinds();

}  // namespace qelpre::mech
