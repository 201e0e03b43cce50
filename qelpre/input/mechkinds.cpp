// The kinds of line of the mechanism text.

#include "qelpre/input/mechkinds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "qelpre/input/mechio.h"
#include "qelpre/input/written.h"

namespace qelpre::mech {

namespace {

namespace fortio = diviva::fortio;

// The letter of an edit ("1PE14.6": E).
char letter_of(std::string_view edit) { return edit[edit.find_first_not_of("0123456789P")]; }

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The first record of the format of the two-line form: its species fields
// and separators ("(5(A8,A1))"); the second record is the reaction format.
std::string_view first_record_of_two_line_form() {
  static const std::string f = [] {
    const std::string_view two = kTwoLineFormat;
    const std::size_t slash = two.find(",/");
    return std::string(two.substr(0, slash)) + ")";
  }();
  return f;
}

}  // namespace

MechLineKind::MechLineKind(std::string_view name, std::string_view section, std::string_view block,
                           const LineLayout& layout, std::vector<std::string_view> roles)
    : name_(name), section_(section), block_(block), layout_(layout), places_(fortio::field_places(layout.format)) {
  for (const std::string_view r : roles) roles_.emplace_back(r);
  if (roles_.size() != places_.size()) {
    std::fprintf(stderr, "qelpre: the mechanism line kind %s has %zu roles for %zu fields\n", name_.c_str(),
                 roles_.size(), places_.size());
    std::abort();
  }
}

std::size_t MechLineKind::field(std::string_view role) const {
  for (std::size_t k = 0; k < roles_.size(); ++k)
    if (roles_[k] == role) return k;
  std::fprintf(stderr, "qelpre: the mechanism line kind %s has no field %.*s\n", name_.c_str(),
               static_cast<int>(role.size()), role.data());
  std::abort();
}

std::string MechLineKind::columns_of(std::string_view role) const {
  const fortio::FieldPlace& p = place(role);
  return std::to_string(p.first) + "-" + std::to_string(p.last);
}

std::string MechLineKind::written_in(std::string_view line, std::string_view role) const {
  const fortio::FieldPlace& p = place(role);
  return mech::field(line, static_cast<std::size_t>(p.first - 1), static_cast<std::size_t>(p.last - p.first + 1));
}

bool MechLineKind::values(std::string_view line, MechValues& v) const {
  v = MechValues{};
  v.kind_ = this;
  const std::size_t n = places_.size();
  v.texts_.assign(n, std::string());
  v.reals_.assign(n, 0.0);
  v.wholes_.assign(n, 0);
  std::vector<fortio::InArg> items;
  items.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const fortio::FieldPlace& p = places_[k];
    const char letter = letter_of(p.edit);
    if (letter == 'A') {
      v.texts_[k].assign(static_cast<std::size_t>(p.last - p.first + 1), ' ');
      items.emplace_back(v.texts_[k]);
    } else if (letter == 'I') {
      items.emplace_back(v.wholes_[k]);
    } else {
      items.emplace_back(v.reals_[k]);
    }
  }
  if (fortio::read_string_items(line, format(), items) != fortio::IoStat::ok) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (letter_of(places_[k].edit) == 'I') v.reals_[k] = v.wholes_[k];
  return true;
}

std::string MechLineKind::unreadable(std::string_view line) const {
  for (std::size_t k = 0; k < places_.size(); ++k) {
    const fortio::FieldPlace& p = places_[k];
    if (letter_of(p.edit) == 'A') continue;
    const std::string text = mech::field(line, static_cast<std::size_t>(p.first - 1), static_cast<std::size_t>(p.last - p.first + 1));
    double x = 0.0;
    int i = 0;
    const fortio::IoStat st = letter_of(p.edit) == 'I' ? fortio::read_string(text, "(" + p.edit + ")", {i})
                                                      : fortio::read_string(text, "(" + p.edit + ")", {x});
    if (st == fortio::IoStat::ok) continue;
    const std::string shown = trimmed(text);
    const std::string what = "\"" + shown + "\" in columns " + std::to_string(p.first) + "-" + std::to_string(p.last) +
                             " (" + roles_[k] + ") is no number";
    const std::size_t first = text.find_first_not_of(' ');
    const char c = text[first];
    const int col = p.first + static_cast<int>(first);
    // A mark one column right of its own column, into the number's field
    // ("*" for option LSens in column 46 instead of 45).
    if (first == 0 && k > 0 && letter_of(places_[k - 1].edit) == 'A' && places_[k - 1].first == places_[k - 1].last &&
        places_[k - 1].last == p.first - 1 && col - 2 < static_cast<int>(line.size()) &&
        line[static_cast<std::size_t>(col - 2)] == ' ' && std::string_view("+-.0123456789").find(c) == std::string_view::npos) {
      return what + ": \"" + std::string(1, c) + "\" in column " + std::to_string(col) + " belongs in column " +
             std::to_string(col - 1) + " (" + roles_[k - 1] + "), one column left";
    }
    if (c == '!')
      return what + ": a remark is not read on this line; write it on a line of its own that begins with " +
             std::string(keywords::kCommentStars) + ", or leave it out";
    if (shown.find(',') != std::string::npos)
      return what + ": a number holds no comma (the decimal mark is a point, and a comma ends no field)";
    return what + ": write the number alone in its columns";
  }
  return {};
}

bool MechLineKind::numbers_hold(int lunit, std::string_view line, std::string_view where) const {
  return numbers_in_their_fields(lunit, line, layout_, where) && numbers_with_points(lunit, line, layout_, where);
}

bool MechLineKind::read(int lunit, std::string_view line, std::string_view where, MechValues& v) const {
  if (!values(line, v)) {
    if (cut_number(lunit, line, layout_, where)) return false;
    bad_line(lunit, block_, line, where);
    if (const std::string why = unreadable(line); !why.empty()) fortio::write(lunit, "(6X,A)", {why});
    return false;
  }
  if (!numbers_hold(lunit, line, where)) return false;
  for (std::size_t k = 0; k < places_.size(); ++k) {
    if (letter_of(places_[k].edit) == 'A') continue;
    if (!finite_values(lunit, block_, line, {v.reals_[k]}, where)) return false;
  }
  return true;
}

const std::string& MechValues::text(std::string_view role) const { return texts_[kind_->field(role)]; }
double MechValues::number(std::string_view role) const { return reals_[kind_->field(role)]; }
int MechValues::whole(std::string_view role) const { return wholes_[kind_->field(role)]; }

namespace {

constexpr std::string_view kMechanism = "MECHANISM";
constexpr std::string_view kColl = "COLLISION EFFICIENCIES (COLL)";
constexpr std::string_view kComp = "COMPLEX REACTIONS (COMP)";

const std::vector<std::string_view> kReactionNames = {"NAME 1", "SEPARATOR 1", "NAME 2", "SEPARATOR 2",
                                                      "NAME 3", "SEPARATOR 3", "NAME 4", "SEPARATOR 4",
                                                      "NAME 5", "SENSITIVITY MARK"};

std::vector<std::string_view> with(std::vector<std::string_view> a, std::initializer_list<std::string_view> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

const MechLineKind& reaction() {
  static const MechLineKind k("reaction", "MECHANISM", kMechanism, kReactionLine, with(kReactionNames, {"A", "B", "E"}));
  return k;
}
const MechLineKind& sticking() {
  static const MechLineKind k("sticking", "MECHANISM", kMechanism, kStickingLine, with(kReactionNames, {"A", "B", "E"}));
  return k;
}
const MechLineKind& two_line_first() {
  static const LineLayout layout =
      layout_of(first_record_of_two_line_form(), {"", "", "", "", "", "", "", "", "", "-"}, 0, false, 81);
  static const MechLineKind k("two_line_first", "MECHANISM", kMechanism, layout, kReactionNames);
  return k;
}
const MechLineKind& vt() {
  // X1, X2 and the third number stand in the columns of A, b and E of the
  // reaction line, and the messages name them so.
  static const MechLineKind k("vt", "MECHANISM", kMechanism, kVtLine, {"MARK", "NAME", "A", "B", "E"});
  return k;
}
const MechLineKind& fall_off_1() {
  static const MechLineKind k("fall_off_1", "MECHANISM", kMechanism, kFallOffLine1, {"MARK", "A", "B", "E"});
  return k;
}
const MechLineKind& fall_off_2() {
  static const MechLineKind k("fall_off_2", "MECHANISM", kMechanism, kFallOffLine2,
                              {"MARK", "T***", "T*", "T**", "ALPHA", "FIXED FACTOR"});
  return k;
}
const MechLineKind& special() {
  static const MechLineKind k("special", "MECHANISM", kMechanism, kSpecialLine, {"MARK", "VALUE 1", "VALUE 2", "VALUE 3"});
  return k;
}
const MechLineKind& third_bodies() {
  static const LineLayout layout = layout_of(
      kThirdBodiesFormat, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}, 0, false, 81);
  static const MechLineKind k("third_bodies", "COLL", kColl, layout,
                              {"SYMBOL", "NAME 1", "NAME 2", "NAME 3", "NAME 4", "NAME 5", "NAME 6", "NAME 7",
                               "NAME 8", "NAME 9", "NAME 10", "NAME 11", "NAME 12", "NAME 13", "NAME 14", "NAME 15"});
  return k;
}
const MechLineKind& efficiencies() {
  static const MechLineKind k("efficiencies", "COLL", kColl, kEfficiencyLine,
                              {"EFFICIENCY 1", "EFFICIENCY 2", "EFFICIENCY 3", "EFFICIENCY 4", "EFFICIENCY 5",
                               "EFFICIENCY 6", "EFFICIENCY 7", "EFFICIENCY 8", "EFFICIENCY 9", "EFFICIENCY 10",
                               "EFFICIENCY 11", "EFFICIENCY 12", "EFFICIENCY 13", "EFFICIENCY 14", "EFFICIENCY 15"});
  return k;
}
const MechLineKind& complex_count() {
  static const LineLayout layout = layout_of(kComplexCountFormat, {"COUNT"}, 0, false, 81);
  static const MechLineKind k("complex_count", "COMP", kComp, layout, {"COUNT"});
  return k;
}
const MechLineKind& complex_1() {
  static const MechLineKind k("complex_1", "COMP", kComp, kComplexLine1,
                              {"SIGN 1", "COEFFICIENT 1", "NAME 1", "ORDER 1", "SIGN 2", "COEFFICIENT 2", "NAME 2",
                               "ORDER 2", "SIGN 3", "COEFFICIENT 3", "NAME 3", "ORDER 3", "A"});
  return k;
}
const MechLineKind& complex_2() {
  static const MechLineKind k("complex_2", "COMP", kComp, kComplexLine2,
                              {"SIGN 4", "COEFFICIENT 4", "NAME 4", "ORDER 4", "SIGN 5", "COEFFICIENT 5", "NAME 5",
                               "ORDER 5", "SIGN 6", "COEFFICIENT 6", "NAME 6", "ORDER 6", "TC", "E"});
  return k;
}

std::span<const MechLineKind* const> all_kinds() {
  static const std::array<const MechLineKind*, 12> kAll = {
      &reaction(), &sticking(), &two_line_first(), &vt(), &fall_off_1(), &fall_off_2(), &special(),
      &third_bodies(), &efficiencies(), &complex_count(), &complex_1(), &complex_2()};
  return kAll;
}

std::string complex_count_fault(std::string_view line) {
  const MechLineKind& kind = complex_count();
  const std::string count_columns = kind.columns_of("COUNT");
  const diviva::fortio::FieldPlace& count_place = kind.place("COUNT");
  const std::string count_edit = count_place.edit;
  const std::string count = kind.written_in(line, "COUNT");
  const std::size_t b = count.find_first_not_of(' '), e = count.find_last_not_of(' ');
  if (b != std::string::npos && count.substr(b, e - b + 1).find(' ') != std::string::npos)
    return "\"" + count.substr(b, e - b + 1) + "\" IN COLUMNS " + count_columns +
           " HAS A BLANK INSIDE A NUMBER: WRITE THE COUNT WITHOUT BLANKS, RIGHT-ALIGNED IN COLUMNS " + count_columns +
           " (" + count_edit + ")";
  const auto last = static_cast<std::size_t>(count_place.last);
  const std::size_t after = line.size() > last ? line.find_first_not_of(' ', last) : std::string_view::npos;
  if (after == std::string_view::npos) return {};
  std::string text(line.substr(after));
  text.erase(text.find_last_not_of(' ') + 1);
  return "\"" + text + "\" STANDS FROM COLUMN " + std::to_string(after + 1) +
         ", WHERE NOTHING IS READ: THE NUMBER OF COMPLEX REACTIONS STANDS IN COLUMNS " + count_columns + " (" +
         count_edit + "), RIGHT-ALIGNED";
}

}  // namespace qelpre::mech
