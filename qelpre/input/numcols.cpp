// Numbers of the fixed-column lines of the mechanism text stay inside their
// fields (see numcols.h).

#include "qelpre/input/numcols.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/number_text.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/written.h"

namespace qelpre::mech {

namespace {

namespace fortio = diviva::fortio;
using K = Stretch::Kind;

// The stretches of a line kind, from the format string that reads it.
// `roles` names each data edit of the format in order: the value's name
// for a number, "" for a name or mark read as text (or any field whose
// columns the line's own checks look at, such as the atom counts of an
// element slot: its boundaries are then not looked at), "-" for a
// one-column mark that holds no number (a blank separator), "+" for a sign
// column.
// Columns no edit reads are not read; from column `card` (0: none) up to
// 80 they are card columns.  Edits beyond column 80 are left out.
struct Described {
  std::vector<std::string> names, edits;  // storage of the stretches' views
  std::vector<Stretch> stretches;
  std::string fields;  // the number fields as the messages name them
};

// A role without the number that tells fields of one kind apart
// ("COEFFICIENT 2": COEFFICIENT).
std::string_view kind_of_role(std::string_view role) {
  const auto sp = role.rfind(' ');
  if (sp != std::string_view::npos && sp + 1 < role.size() &&
      role.find_first_not_of("0123456789", sp + 1) == std::string_view::npos)
    return role.substr(0, sp);
  return role;
}

// The number fields as the messages name them: each kind of field with its
// columns, the fields of one kind together in the order of the first of
// them ("COEFFICIENTS IN COLUMNS 2-5, 21-24, 40-43, ORDERS IN 16-18, 35-37,
// 54-56, A IN 58-67").
std::string fields_text_of(const std::vector<Stretch>& stretches) {
  std::vector<std::string_view> kinds;
  std::vector<std::vector<const Stretch*>> members;
  for (const Stretch& s : stretches) {
    if (s.kind != Stretch::kNumber) continue;
    const std::string_view k = kind_of_role(s.name);
    std::size_t i = 0;
    while (i < kinds.size() && kinds[i] != k) ++i;
    if (i == kinds.size()) {
      kinds.push_back(k);
      members.emplace_back();
    }
    members[i].push_back(&s);
  }
  std::string t;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::string name(kinds[i]);
    if (members[i].size() > 1) {
      if (name.ends_with('Y'))
        name.replace(name.size() - 1, 1, "IES");
      else
        name += 'S';
    }
    t += t.empty() ? name + " IN COLUMNS " : ", " + name + " IN ";
    for (std::size_t j = 0; j < members[i].size(); ++j) {
      if (j > 0) t += ", ";
      t += std::to_string(members[i][j]->first) + "-" + std::to_string(members[i][j]->last);
    }
  }
  return t;
}

const Described& described(std::string_view format, std::initializer_list<std::string_view> roles, int card) {
  // The layouts view their stretches for as long as the program runs; a
  // deque keeps every element where it was made.
  static std::deque<Described> store;
  Described* const d = &store.emplace_back();
  const std::vector<layout::Field> fields = layout::fields_of(format);
  d->names.reserve(fields.size());
  d->edits.reserve(fields.size());
  const int end = card > 0 ? card - 1 : 80;
  auto add = [&](K kind, int first, int last, std::string_view name = {}, std::string_view edit = {}) {
    if (first > last) return;
    if (kind == K::kText && !d->stretches.empty() && d->stretches.back().kind == K::kText &&
        d->stretches.back().last == first - 1) {
      d->stretches.back().last = last;  // one text stretch
      return;
    }
    d->stretches.push_back({kind, first, last, name, edit});
  };
  int col = 1;
  std::size_t k = 0;
  for (const std::string_view role : roles) {
    if (k >= fields.size() || fields[k].last > end) break;
    const layout::Field& f = fields[k++];
    add(K::kUnread, col, f.first - 1);
    const char letter = f.edit[f.edit.find_first_not_of("0123456789P")];
    if (letter == 'A' || role.empty()) {
      add(role == "+" ? K::kSign : role == "-" ? K::kUnread : K::kText, f.first, f.last);
    } else {
      d->names.emplace_back(role);
      d->edits.emplace_back(f.edit);
      add(K::kNumber, f.first, f.last, d->names.back(), d->edits.back());
    }
    col = f.last + 1;
  }
  add(K::kUnread, col, end);
  if (card > 0) add(K::kCard, card, 80);
  d->fields = fields_text_of(d->stretches);
  return *d;
}


// What the pieces on either side of an edge are, as parts of a number, is
// the grammar's (diviva/util/number_text.h); these say what the pieces
// make of the edge between them.
using diviva::numtext::digit;
using diviva::numtext::ends_in_exponent;
using diviva::numtext::ends_open;
using diviva::numtext::exponent_at_end;
using diviva::numtext::exponent_letter;
using diviva::numtext::number_char;
using diviva::numtext::sign;

// True when `t` (no blanks) is one number as the grammar spells it, of
// whatever magnitude (a magnitude the program does not hold is the
// reader's to refuse, with the field).
bool whole_number(std::string_view t) { return diviva::numtext::scan(t).whole; }

// An exponent of one digit after its letter, without a sign ("3.5E3"): no
// edit writes one (a written exponent has a sign and two digits), a hand
// does, and it ends where it ends unless what follows carries it on.
bool ends_in_unsigned_short_exponent(std::string_view l) {
  const auto e = exponent_at_end(l);
  return ends_in_exponent(l, 1) && e.letter;
}

// The boundary cuts an exponent: the left piece ends in an exponent of
// other than two digits and a digit or point follows ("E+1" | "3", "E+042" |
// ".7000" from a b begun one column left of its field).
// An unsigned exponent of one digit ends at the edge when a number of its
// own follows and the two together are no number ("3.5E3" | "1000.00":
// 3500 and 1000, each read as written).
bool cuts_exponent(std::string_view l, std::string_view r) {
  const auto e = exponent_at_end(l);
  if (e.at == std::string_view::npos || e.after == 2 || !(digit(r[0]) || r[0] == '.')) return false;
  if (ends_in_unsigned_short_exponent(l) && whole_number(r)) return whole_number(std::string(l) + std::string(r));
  return true;
}

// Zeros after a number with a point and without an exponent: they read the
// same on either side of the boundary ("2.7000" | "0").
bool zeros_after_plain(std::string_view l, std::string_view r) {
  const bool zeros = r.find_first_not_of('0') == std::string_view::npos;
  const bool plain = l.find('.') != std::string_view::npos && exponent_at_end(l).at == std::string_view::npos;
  return zeros && plain;
}

// The right piece carries on the digits of the left one: the two together
// are one number.
bool carries_on(std::string_view l, std::string_view r) {
  if (!(digit(r[0]) || r[0] == '.')) return false;
  if (!whole_number(std::string(l) + std::string(r))) return false;
  return !zeros_after_plain(l, r);
}

// The opening of a message after "ERROR - ": "fort.4, line 8: ", or nothing.
std::string opening(std::string_view where) {
  return where.empty() ? std::string() : std::string(where) + ": ";
}

// Columns in the capitals of the mechanism's messages: "COLUMNS 56-62".
std::string columns(int a, int b) {
  std::string r = written::columns(a, b);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// How the stretch reads the characters of `line`.
std::string reading(std::string_view line, const Stretch& s, int piece_first, int piece_last) {
  if (s.kind != K::kNumber) return columns(piece_first, piece_last).append(" NOT READ");
  const std::string text = fortio::padded(line.substr(std::min<std::size_t>(line.size(), s.first - 1)),
                                          static_cast<std::size_t>(s.last - s.first + 1));
  std::string shown = "UNREADABLE";
  const auto edit = written::edit(s.edit);
  if (const auto v = edit ? written::edit_value(text, *edit) : std::nullopt) {
    shown = fortio::write_string("(1PE10.3)", {*v});
    shown.erase(0, shown.find_first_not_of(' '));
  }
  std::string r(s.name);
  r.append(" = ").append(shown).append(" FROM ").append(columns(s.first, s.last));
  return r;
}

// A number cut at a field boundary with a blank beside the boundary, which
// the fields read as two other numbers, or a digit where nothing is read:
//  - the number of the left field ends in an exponent of one digit, an
//    exponent letter or a sign, a blank follows up to the boundary, and the
//    right field begins with a digit or a point ("9.000E+1" | "2": A 90 and
//    b 20, where 9.000E+12 was written), or the right field's first piece,
//    in its first column, has another piece after it ("-0.670" | "7  71.2995":
//    E 771.2995);
//  - the number of the left field reaches the boundary with an exponent of
//    three digits or more, a blank follows, and the number of the right
//    field begins with its point ("3.870E+042" | " .7000": the head of b
//    moved onto A);
//  - a digit, a point or a minus sign in the last column before a number
//    field, a blank in the field's first column ("3" | " .870E+04": A read
//    as 8.7E+03; "-" | " 0.370": b read as +0.37);
//  - a digit in the first column after a number field that no edit reads,
//    a blank before it ("0." | "5" of an order, "1.000E+1" | "6" on an
//    "@" line);
//  (on a line where every digit in columns not read is refused, the last
//  two are left to that check, which names the number they belong to);
//  - a digit in a one-column gap after a blank number field;
//  - a digit in column 73 after a number field with a blank in column 72,
//    unless columns 73-80 are a card number, all eight written ("-6.819" |
//    "9").
// Nothing when the boundary is not one of these (column 0).
NumberAcross apart_at_boundary(std::string_view line, const Stretch& L, const Stretch& R, bool digits_unread) {
  auto at = [&](int col) { return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[col - 1] : ' '; };
  const int cut = L.last;
  // The last piece of the left stretch and the first of the right one.
  int end = cut;
  while (end >= L.first && at(end) == ' ') --end;
  int begin = cut + 1;
  while (begin <= R.last && at(begin) == ' ') ++begin;
  const bool left_piece = end >= L.first;
  const bool right_piece = begin <= R.last;
  int left = end;
  while (left > L.first && at(left - 1) != ' ') --left;
  int right = begin;
  while (right < R.last && at(right + 1) != ' ') ++right;
  std::string l;
  for (int c = left; left_piece && c <= end; ++c) l += at(c);
  const char first = at(cut + 1);
  bool across = false;
  if (L.kind == K::kNumber && R.kind == K::kNumber && at(cut) == ' ' && left_piece &&
      (digit(first) || first == '.')) {
    // The field's first piece and a later one are read as one number.
    int next = right + 1;
    while (next <= R.last && at(next) == ' ') ++next;
    // An exponent of one digit is cut (a sign before it, "9.000E+1" | "2",
    // or the piece after the blanks carries it on); an unsigned one before
    // a number of its own ends there ("3.5E3" | "1000.00" reads 3500 and
    // 1000, as written).
    std::string r;
    for (int c = begin; c <= right; ++c) r += at(c);
    across = (ends_in_exponent(l, 1) && (!ends_in_unsigned_short_exponent(l) || whole_number(l + r))) ||
             exponent_letter(l.back()) || sign(l.back()) || next <= R.last;
  } else if (L.kind == K::kNumber && R.kind == K::kNumber && first == ' ' && left_piece && end == cut &&
             right_piece && at(begin) == '.') {
    const auto e = exponent_at_end(l);
    across = e.at != std::string_view::npos && e.after >= 3 && e.digits;
  } else if (L.kind == K::kUnread && R.kind == K::kNumber && first == ' ' &&
             (at(cut) == '-' || (!digits_unread && (digit(at(cut)) || at(cut) == '.')))) {
    across = at(cut) != '-' || right_piece;
  } else if (!digits_unread && L.kind == K::kNumber && R.kind == K::kUnread && left_piece && at(cut) == ' ' &&
             digit(first)) {
    across = true;
  } else if (!digits_unread && L.kind == K::kNumber && R.kind == K::kUnread && R.first == R.last && !left_piece &&
             digit(first)) {
    // A digit in the one column between a blank number field and the next
    // field, where nothing is read (a slot of a complex reaction that
    // holds no species).
    across = true;
  } else if (L.kind == K::kNumber && R.kind == K::kCard && left_piece && at(cut) == ' ' && digit(first)) {
    int written = 0;
    for (int c = R.first; c <= R.last; ++c) written += at(c) != ' ' ? 1 : 0;
    across = written < R.last - R.first + 1;
  }
  if (!across) return {};
  NumberAcross out;
  out.column = cut + 1;
  out.first = left_piece ? left : cut + 1;
  out.last = right_piece ? right : cut;
  if (!left_piece || !right_piece) {
    // One piece only: the columns of that piece.
    out.first = left_piece ? left : begin;
    out.last = right_piece ? right : end;
  }
  const int shown_last = std::min<int>(out.last, static_cast<int>(line.size()));
  out.written = line.substr(static_cast<std::size_t>(out.first - 1), static_cast<std::size_t>(shown_last - out.first + 1));
  out.reading = reading(line, L, out.first, cut) + ", " + reading(line, R, cut + 1, out.last);
  return out;
}

}  // namespace

LineLayout layout_of(std::string_view format, std::initializer_list<std::string_view> roles, int card,
                     bool digits_unread, int remark_from) {
  const Described& d = described(format, roles, card);
  return {d.fields, d.stretches, digits_unread, remark_from, format};
}

std::string edit_columns(std::string_view format, std::size_t k, std::size_t count) {
  const std::vector<fortio::FieldPlace> places = fortio::field_places(format);
  std::string t;
  for (std::size_t j = k; j < k + count && j < places.size(); ++j)
    t += (j > k ? ", " : "") + std::to_string(places[j].first) + "-" + std::to_string(places[j].last);
  return t;
}

std::string edit_span(std::string_view format, std::size_t a, std::size_t b) {
  const std::vector<fortio::FieldPlace> places = fortio::field_places(format);
  return std::to_string(places.at(a).first) + "-" + std::to_string(places.at(b).last);
}

// The layouts of the mechanism lines: the formats that read them, and the
// names of their fields in the messages, made from those formats.
// Which numbers must be written: A, b and E of a reaction line (a blank A
// gives a reaction with no rate), X1 and X2 of a "$" line, A, b and E of
// the high-pressure limit on the first "#" line, X1 of an "@" line, and A,
// TC and E of a complex reaction.  Left blank on purpose, and read as 0:
// the third number of a "$" line and the last two of an "@" line (read,
// not used), and the broadening values of the second "#" line (a term left
// out, no fixed factor).  After STIC the reaction line gives A only: b and
// E are set by the sticking form.
const LineLayout kReactionLine = with_written(
    layout_of(kReactionFormat, {"", "", "", "", "", "", "", "", "", "-", "A", "B", "E"}, 73, false, 73), {"A", "B", "E"});
const LineLayout kStickingLine = with_written(kReactionLine, {"A"});
const LineLayout kVtLine = with_written(layout_of(kVtFormat, {"", "", "A", "B", "E"}, 73, false, 73), {"A", "B"});
const LineLayout kFallOffLine1 =
    with_written(layout_of(kFallOffFormat1, {"", "A", "B", "E"}, 73, true, 37), {"A", "B", "E"});
const LineLayout kFallOffLine2 =
    layout_of(kFallOffFormat2, {"", "T***", "T*", "T**", "ALPHA", "FIXED FACTOR"}, 73, true, 61);
const LineLayout kSpecialLine = with_digits_between(
    with_written(layout_of(kSpecialFormat, {"", "VALUE 1", "VALUE 2", "VALUE 3"}, 73, false, 37), {"VALUE 1"}));
const LineLayout kEfficiencyLine =
    layout_of(kEfficiencyFormat,
              {"EFFICIENCY 1", "EFFICIENCY 2", "EFFICIENCY 3", "EFFICIENCY 4", "EFFICIENCY 5", "EFFICIENCY 6",
               "EFFICIENCY 7", "EFFICIENCY 8"},
              0, false, 81);

const LineLayout kComplexLine1 = with_digits_between(with_written(
    layout_of(kComplexFormat1,
              {"+", "COEFFICIENT 1", "", "ORDER 1", "+", "COEFFICIENT 2", "", "ORDER 2", "+", "COEFFICIENT 3", "",
               "ORDER 3", "A"},
              0, false, 81),
    {"A"}));
const LineLayout kComplexLine2 = with_digits_between(with_written(
    layout_of(kComplexFormat2,
              {"+", "COEFFICIENT 4", "", "ORDER 4", "+", "COEFFICIENT 5", "", "ORDER 5", "+", "COEFFICIENT 6", "",
               "ORDER 6", "TC", "E"},
              0, false, 81),
    {"TC", "E"}));

LineLayout with_written(LineLayout layout, std::initializer_list<std::string_view> names) {
  layout.written.assign(names.begin(), names.end());
  return layout;
}

LineLayout with_digits_between(LineLayout layout) {
  layout.digits_between = true;
  return layout;
}

LineLayout from_format(std::string_view fields, std::string_view format, std::initializer_list<std::string_view> roles,
                       int card, bool digits_unread, int remark_from) {
  return {fields, described(format, roles, card).stretches, digits_unread, remark_from, format};
}

std::string as_read(std::string_view line, const LineLayout& layout) {
  std::vector<layout::Columns> fields;
  for (const Stretch& s : layout.stretches)
    if (s.kind == K::kNumber) fields.push_back({s.first, s.last, true});
  return layout::without_remark(line, layout::remark_column(line, fields, layout.remark_from));
}

NumberAcross number_across(std::string_view line, const LineLayout& layout) {
  auto at = [&](int col) { return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[col - 1] : ' '; };
  // Non-blank runs of a stretch.
  auto runs = [&](const Stretch& s) {
    int n = 0;
    for (int c = s.first; c <= s.last; ++c)
      if (at(c) != ' ' && (c == s.first || at(c - 1) == ' ')) ++n;
    return n;
  };
  const auto& st = layout.stretches;
  for (std::size_t k = 0; k + 1 < st.size(); ++k) {
    const Stretch& L = st[k];
    const Stretch& R = st[k + 1];
    const int cut = L.last;  // last column left of the boundary
    // A digit or a point in a sign column before a number field: a number
    // written across it, whether its field is blank or not.
    if (L.kind == K::kSign && R.kind == K::kNumber && (digit(at(cut)) || at(cut) == '.')) {
      int right = cut;
      while (right < R.last && at(right + 1) != ' ') ++right;
      NumberAcross out;
      out.column = cut + 1;
      out.first = cut;
      out.last = right;
      const int end = std::min<int>(right, static_cast<int>(line.size()));
      out.written = line.substr(static_cast<std::size_t>(cut - 1), static_cast<std::size_t>(end - cut + 1));
      out.reading = columns(cut, cut).append(" READ AS A SIGN, ") + reading(line, R, cut + 1, right);
      return out;
    }
    if (const NumberAcross out = apart_at_boundary(line, L, R, layout.digits_unread); out.column != 0) return out;
    if (at(cut) == ' ' || at(cut + 1) == ' ') continue;
    if (L.kind == K::kText || R.kind == K::kText || L.kind == K::kSign || R.kind == K::kSign) continue;
    if (L.kind != K::kNumber && R.kind != K::kNumber) continue;
    int left = cut;
    while (left > L.first && at(left - 1) != ' ') --left;
    int right = cut + 1;
    while (right < R.last && at(right + 1) != ' ') ++right;
    std::string l, r;
    for (int c = left; c <= cut; ++c) l += at(c);
    for (int c = cut + 1; c <= right; ++c) r += at(c);
    bool across = false;
    bool touching = false;
    if (L.kind == K::kNumber && R.kind == K::kNumber) {
      across = !whole_number(l) || !whole_number(r) || runs(L) > 1 || runs(R) > 1 || cuts_exponent(l, r) ||
               carries_on(l, r);
      // Two whole numbers that touch: where one ends cannot be told, unless
      // the right one begins with its sign (the grammar's rule).
      if (!across && diviva::numtext::touching(at(cut), at(cut + 1))) across = touching = true;
    } else if (L.kind == K::kNumber && R.kind == K::kUnread) {
      // The number runs on into columns that are not read.
      across = ends_open(l) || number_char(r[0]);
    } else if (L.kind == K::kNumber && R.kind == K::kCard) {
      // A card number may follow a number that reaches the field's last
      // column; a number cut there or carried on with a point or an
      // exponent may not.
      std::size_t n = 0;
      while (n < r.size() && number_char(r[n])) ++n;
      // A digit in column 73 after a number that does not fill its field
      // is the number shifted right, unless it opens a whole card number
      // (columns 73-80 all written).
      const bool shifted = digit(r[0]) && left > L.first && r.size() < static_cast<std::size_t>(R.last - R.first + 1);
      across = ends_open(l) || cuts_exponent(l, r) || (n > 0 && !digit(r[0]) && whole_number(l + r.substr(0, n))) ||
               shifted;
    } else if (L.kind != K::kNumber && R.kind == K::kNumber) {
      // The beginning of a number left of its field; a plus sign alone
      // does not change the value.
      std::size_t n = l.size();
      while (n > 0 && number_char(l[n - 1])) --n;
      const std::string tail = l.substr(n);
      across = !tail.empty() && tail != "+";
    }
    if (!across) continue;
    NumberAcross out;
    out.column = cut + 1;
    out.first = left;
    out.last = right;
    out.touching = touching;
    out.written = line.substr(static_cast<std::size_t>(left - 1),
                              static_cast<std::size_t>(std::min<int>(right, static_cast<int>(line.size())) - left + 1));
    out.reading = reading(line, L, left, cut) + ", " + reading(line, R, cut + 1, right);
    return out;
  }
  if (!layout.digits_unread && !layout.digits_between) return {};
  // A digit in columns that are not read, with the number of the field
  // before them when one blank at most stands between (digits_between:
  // only in columns with a field after them).
  for (std::size_t k = 0; k < st.size(); ++k) {
    const Stretch& U = st[k];
    if (U.kind != K::kUnread) continue;
    if (!layout.digits_unread) {
      bool field_after = false;
      for (std::size_t j = k + 1; j < st.size(); ++j)
        field_after = field_after || st[j].kind == K::kNumber || st[j].kind == K::kText || st[j].kind == K::kSign;
      if (!field_after) continue;
    }
    for (int c = U.first; c <= U.last; ++c) {
      if (!digit(at(c))) continue;
      int first = c, last = c;
      while (first > U.first && at(first - 1) != ' ') --first;
      while (last < U.last && at(last + 1) != ' ') ++last;
      NumberAcross out;
      out.column = c;
      out.reading = columns(first, last).append(" NOT READ");
      if (k > 0 && st[k - 1].kind == K::kNumber) {
        const Stretch& L = st[k - 1];
        int before = first - 1;
        while (before >= U.first && at(before) == ' ') --before;
        if (before < U.first && first - U.first <= 1 && at(L.last) != ' ') {
          first = L.last;
          while (first > L.first && at(first - 1) != ' ') --first;
        }
        out.reading = reading(line, L, first, L.last) + ", " + out.reading;
      }
      out.first = first;
      out.last = last;
      out.written = line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
      return out;
    }
  }
  return {};
}

bool numbers_in_their_fields(int lunit, std::string_view as_written, const LineLayout& layout, std::string_view where) {
  const std::string seen = as_read(as_written, layout);
  const std::string_view line = seen;
  const NumberAcross n = number_across(line, layout);
  if (n.column == 0) return numbers_without_blanks(lunit, as_written, layout, where);
  const std::string at = opening(where);
  const std::size_t end = as_written.find_last_not_of(' ');
  const std::string_view shown = end == std::string_view::npos ? std::string_view() : as_written.substr(0, end + 1);
  if (n.touching) {
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,'TWO NUMBERS TOUCH AT THE EDGE OF THEIR FIELDS BEFORE COLUMN ',A,' (',A,')')",
                  {at, std::to_string(n.column), layout.fields});
  } else {
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,'A NUMBER RUNS OVER THE COLUMNS OF ITS FIELD INTO COLUMN ',A,' (',A,')')",
                  {at, std::to_string(n.column), layout.fields});
  }
  fortio::write(lunit, "(6X,'LINE: ',A)", {shown});
  fortio::write(lunit, "(6X,'WRITTEN: \"',A,'\" IN ',A,'; READ: ',A)",
                {n.written, columns(n.first, n.last), n.reading});
  if (n.touching) {
    fortio::write(lunit, "(6X,'WHERE ONE NUMBER ENDS AND THE NEXT BEGINS CANNOT BE TOLD FROM THE LINE: ',"
                         "'LEAVE A BLANK COLUMN BETWEEN THEM')");
  }
  return false;
}

BlankInside blank_inside(std::string_view line, const LineLayout& layout) {
  auto at = [&](int col) { return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[col - 1] : ' '; };
  auto found = [&](int column, int first, int last, std::string reading) {
    BlankInside out;
    out.column = column;
    out.first = first;
    out.last = last;
    out.written = line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    out.reading = std::move(reading);
    return out;
  };
  const auto& st = layout.stretches;
  for (std::size_t k = 0; k < st.size(); ++k) {
    const Stretch& s = st[k];
    if (s.kind != K::kNumber) continue;
    int f = s.first, l = s.last;
    while (f <= l && at(f) == ' ') ++f;
    while (l >= f && at(l) == ' ') --l;
    if (f > l) continue;
    // A blank between characters of the field's number.
    for (int c = f; c <= l; ++c) {
      if (at(c) == ' ') return found(c, f, l, reading(line, s, f, l));
    }
    // A minus sign or digits standing alone in the columns before the
    // field that are not read, blanks between.
    if (k > 0 && st[k - 1].kind == K::kUnread) {
      const Stretch& U = st[k - 1];
      int p = U.last;
      while (p >= U.first && at(p) == ' ') --p;
      if (p >= U.first) {
        int q = p;
        while (q > 1 && at(q - 1) != ' ') --q;
        std::string piece;
        for (int c = q; c <= p; ++c) piece += at(c);
        const bool digits = piece.find_first_not_of("0123456789.") == std::string::npos;
        if (q >= U.first && (piece == "-" || digits)) {
          return found(p + 1, q, l, columns(q, p).append(" NOT READ, ") + reading(line, s, f, l));
        }
      }
    }
    // Digits standing apart after the field in columns that are not read
    // or in the card columns (but a card number filling them).
    if (k + 1 < st.size() && (st[k + 1].kind == K::kUnread || st[k + 1].kind == K::kCard) && at(s.last) == ' ') {
      const Stretch& U = st[k + 1];
      int p = U.first;
      while (p <= U.last && at(p) == ' ') ++p;
      if (p <= U.last && (digit(at(p)) || at(p) == '.')) {
        int q = p;
        while (q < U.last && at(q + 1) != ' ') ++q;
        const bool card = is_card_number(p, q);
        if (!card) return found(l + 1, f, q, reading(line, s, f, l) + ", " + columns(p, q).append(" NOT READ"));
      }
    }
  }
  return {};
}

NumberAfter number_after_fields(std::string_view line, const LineLayout& layout) {
  auto at = [&](int col) { return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[col - 1] : ' '; };
  const auto& st = layout.stretches;
  std::size_t last = st.size();  // the last number field
  for (std::size_t k = 0; k < st.size(); ++k)
    if (st[k].kind == K::kNumber) last = k;
  if (last == st.size()) return {};
  for (std::size_t k = last + 1; k < st.size(); ++k) {
    const Stretch& U = st[k];
    if (U.kind != K::kUnread && U.kind != K::kCard) continue;
    for (int c = U.first; c <= U.last; ++c) {
      // A word that begins after a blank column: what touches the field
      // before it is judged at the boundary (number_across).
      if (at(c) == ' ' || at(c - 1) != ' ') continue;
      int q = c;
      while (q < 80 && at(q + 1) != ' ') ++q;
      const char f = at(c), g = at(c + 1);
      const bool number = digit(f) || ((f == '.' || sign(f)) && (digit(g) || g == '.'));
      if (!number) return {};  // a remark (or text the other checks name)
      if (U.kind == K::kCard && is_card_number(c, q, U.first)) return {};  // a card number
      NumberAfter out;
      out.first = c;
      out.last = q;
      out.from = U.first;
      out.to = U.last;
      out.card = U.kind == K::kCard;
      out.written = std::string(line.substr(static_cast<std::size_t>(c - 1),
                                            static_cast<std::size_t>(std::min<int>(q, static_cast<int>(line.size())) - c + 1)));
      const Stretch& L = st[last];
      int lf = L.first, ll = L.last;
      while (lf <= ll && at(lf) == ' ') ++lf;
      while (ll >= lf && at(ll) == ' ') --ll;
      out.reading = (lf <= ll ? reading(line, L, lf, ll) + ", " : std::string()) + columns(c, q).append(" NOT READ");
      return out;
    }
  }
  return {};
}

const Stretch* blank_field(std::string_view line, const LineLayout& layout) {
  // A blank line is no line of numbers: its reader names it (a reaction
  // line without educts).
  if (line.find_first_not_of(' ') == std::string_view::npos) return nullptr;
  for (const Stretch& s : layout.stretches) {
    if (s.kind != K::kNumber) continue;
    if (std::find(layout.written.begin(), layout.written.end(), s.name) == layout.written.end()) continue;
    bool empty = true;
    for (int c = s.first; c <= s.last && empty; ++c)
      empty = static_cast<std::size_t>(c) > line.size() || line[static_cast<std::size_t>(c - 1)] == ' ';
    if (empty) return &s;
  }
  return nullptr;
}

namespace {

// The number after the fields and the blank fields of `line`, each with
// its message.  Part of numbers_in_their_fields, after the blanks inside a
// number.
bool nothing_after_and_nothing_left_out(int lunit, std::string_view line, const LineLayout& layout,
                                        std::string_view where) {
  const std::string seen = as_read(line, layout);
  const std::size_t end = line.find_last_not_of(' ');
  const std::string_view shown = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  if (const NumberAfter n = number_after_fields(seen, layout); n.first != 0) {
    if (n.card) {
      fortio::write(lunit, "('0',5X,'ERROR - ',A,'A NUMBER STANDS IN THE CARD ',A,', WHICH ARE NOT READ (',A,')')",
                    {opening(where), columns(n.from, n.to), layout.fields});
    } else {
      fortio::write(lunit, "('0',5X,'ERROR - ',A,'A NUMBER STANDS IN ',A,' AFTER THE FIELDS, WHICH ARE NOT READ (',A,')')",
                    {opening(where), columns(n.from, n.to), layout.fields});
    }
    fortio::write(lunit, "(6X,'LINE: ',A)", {shown});
    fortio::write(lunit, "(6X,'WRITTEN: \"',A,'\" IN ',A,'; READ: ',A)", {n.written, columns(n.first, n.last), n.reading});
    if (n.card) {
      fortio::write(lunit, "(6X,'A CARD NUMBER FILLS ALL OF ',A,' AND A REMARK BEGINS WITH ! OR A WORD: ',"
                           "'WRITE THE NUMBER IN ITS FIELD, OR LEAVE THE COLUMNS BLANK')",
                    {columns(n.from, n.to)});
    } else {
      fortio::write(lunit, "(6X,'WRITE THE NUMBER IN ITS FIELD, OR LEAVE THE COLUMNS BLANK')");
    }
    return false;
  }
  if (const Stretch* s = blank_field(seen, layout); s != nullptr) {
    fortio::write(lunit, "('0',5X,'ERROR - ',A,A,' IS LEFT BLANK IN ',A,' AND WOULD BE READ AS 0 (',A,')')",
                  {opening(where), s->name, columns(s->first, s->last), layout.fields});
    fortio::write(lunit, "(6X,'LINE: ',A)", {shown});
    fortio::write(lunit, "(6X,'WRITE ',A,' IN ITS FIELD (0.0 FOR A VALUE OF 0)')", {s->name});
    return false;
  }
  return true;
}

}  // namespace

bool numbers_without_blanks(int lunit, std::string_view line, const LineLayout& layout, std::string_view where) {
  const BlankInside n = blank_inside(as_read(line, layout), layout);
  if (n.column == 0) return nothing_after_and_nothing_left_out(lunit, line, layout, where);
  const std::size_t end = line.find_last_not_of(' ');
  const std::string_view shown = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  fortio::write(lunit, "('0',5X,'ERROR - ',A,'A BLANK STANDS INSIDE A NUMBER IN COLUMN ',A,' (',A,')')",
                {opening(where), std::to_string(n.column), layout.fields});
  fortio::write(lunit, "(6X,'LINE: ',A)", {shown});
  fortio::write(lunit, "(6X,'WRITTEN: \"',A,'\" IN ',A,'; READ: ',A)", {n.written, columns(n.first, n.last), n.reading});
  fortio::write(lunit, "(6X,'A NUMBER IS WRITTEN WITHOUT BLANKS, WHOLE IN ITS FIELD')");
  return false;
}

bool cut_number(int lunit, std::string_view line, const LineLayout& layout, std::string_view where) {
  const std::string seen = as_read(line, layout);
  const NumberAcross n = number_across(seen, layout);
  if (n.column == 0) return false;
  if (!diviva::numtext::number_chars_only(n.written)) return false;
  return !numbers_in_their_fields(lunit, line, layout, where);
}

bool numbers_with_points(int lunit, std::string_view line, const LineLayout& layout, std::string_view where) {
  bool ok = true;
  for (const Stretch& s : layout.stretches) {
    if (s.kind != K::kNumber) continue;
    const written::WithoutPoint n = written::without_point(line, s.first, s.last, s.edit);
    if (n.first == 0) continue;
    const std::size_t end = line.find_last_not_of(' ');
    const std::string_view shown = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,'A NUMBER WITHOUT A DECIMAL POINT IS READ WITH ',A,' (',A,' IN ',A,', ',A,')')",
                  {opening(where), std::to_string(n.decimals) + (n.decimals == 1 ? " IMPLIED DECIMAL" : " IMPLIED DECIMALS"), s.name,
                   columns(s.first, s.last), s.edit});
    fortio::write(lunit, "(6X,'LINE: ',A)", {shown});
    fortio::write(lunit, "(6X,'WRITTEN: \"',A,'\" IN ',A,' IS READ AS ',A,' = ',A,': WRITE \"',A,'\"')",
                  {n.written, columns(n.first, n.last), s.name, n.read, n.meant});
    ok = false;
  }
  return ok;
}

}  // namespace qelpre::mech
