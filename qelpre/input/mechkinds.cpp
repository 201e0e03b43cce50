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

// The first record of the format of the two-line form: its species fields
// and separators ("(5(A8,A1))"); the second record is the reaction format.
std::string_view first_record_of_two_line_form() {
  // Cuts the two-line format at its first ",/" and closes the parenthesis again, which leaves
  // "(5(A8,A1))". The format must contain ",/": without it the whole format would be kept and get
  // one parenthesis too many. The string is static because the function returns a view into it.
  static const std::string f = [] {
    const std::string_view two = kTwoLineFormat;
    const std::size_t slash = two.find(",/");
    return std::string(two.substr(0, slash)) + ")";
  }();
  return f;
}

// The long block names, handed to each kind beside its short one; for the mechanism the two are
// the same word.
constexpr std::string_view kMechanism = "MECHANISM";
constexpr std::string_view kColl = "COLLISION EFFICIENCIES (COLL)";
constexpr std::string_view kComp = "COMPLEX REACTIONS (COMP)";

// One role for each field of "(5(A8,A1))", in field order; the one-character field after NAME 5 is
// called SENSITIVITY MARK, not a fifth separator. The list is filled at run time, so a kind built
// from it must not be asked for while another source file initialises its globals.
const std::vector<std::string_view> kReactionNames = {"NAME 1", "SEPARATOR 1", "NAME 2", "SEPARATOR 2",
                                                      "NAME 3", "SEPARATOR 3", "NAME 4", "SEPARATOR 4",
                                                      "NAME 5", "SENSITIVITY MARK"};

// Takes the list by value, so the shared role names stay as they are and the longer copy is
// returned: ten names and A, B, E make thirteen roles.
std::vector<std::string_view> with(std::vector<std::string_view> a, std::initializer_list<std::string_view> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The kind is built on the first call and every later call returns the same object, so references
// and pointers to it stay good.
const LineKind& reaction() {
  static const LineKind k("reaction", "MECHANISM", kMechanism, kReactionLine, with(kReactionNames, {"A", "B", "E"}));
  return k;
}
const LineKind& sticking() {
  static const LineKind k("sticking", "MECHANISM", kMechanism, kStickingLine, with(kReactionNames, {"A", "B", "E"}));
  return k;
}
const LineKind& two_line_first() {
  // Ten entries, one for each field of the record. The layout is declared before the kind, so it
  // is built first and destroyed last.
  static const LineLayout layout =
      layout_of(first_record_of_two_line_form(), {"", "", "", "", "", "", "", "", "", "-"}, 0, false, 81);
  // No A, B or E here: they stand on the second line of the form, which is read with reaction().
  static const LineKind k("two_line_first", "MECHANISM", kMechanism, layout, kReactionNames);
  return k;
}
const LineKind& vt() {
  // X1, X2 and the third number stand in the columns of A, b and E of the
  // reaction line, and the messages name them so.
  static const LineKind k("vt", "MECHANISM", kMechanism, kVtLine, {"MARK", "NAME", "A", "B", "E"});
  return k;
}
const LineKind& fall_off_1() {
  static const LineKind k("fall_off_1", "MECHANISM", kMechanism, kFallOffLine1, {"MARK", "A", "B", "E"});
  return k;
}
// Both fall-off lines begin with "#", so the mark cannot tell them apart; the caller chooses by
// their order.
const LineKind& fall_off_2() {
  static const LineKind k("fall_off_2", "MECHANISM", kMechanism, kFallOffLine2,
                              {"MARK", "T***", "T*", "T**", "ALPHA", "FIXED FACTOR"});
  return k;
}
const LineKind& special() {
  static const LineKind k("special", "MECHANISM", kMechanism, kSpecialLine, {"MARK", "VALUE 1", "VALUE 2", "VALUE 3"});
  return k;
}
const LineKind& third_bodies() {
  // Sixteen entries, to match SYMBOL and the fifteen names below.
  static const LineLayout layout = layout_of(
      kThirdBodiesFormat, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}, 0, false, 81);
  static const LineKind k("third_bodies", "COLL", kColl, layout,
                              {"SYMBOL", "NAME 1", "NAME 2", "NAME 3", "NAME 4", "NAME 5", "NAME 6", "NAME 7",
                               "NAME 8", "NAME 9", "NAME 10", "NAME 11", "NAME 12", "NAME 13", "NAME 14", "NAME 15"});
  return k;
}
const LineKind& efficiencies() {
  static const LineKind k("efficiencies", "COLL", kColl, kEfficiencyLine,
                              {"EFFICIENCY 1", "EFFICIENCY 2", "EFFICIENCY 3", "EFFICIENCY 4", "EFFICIENCY 5",
                               "EFFICIENCY 6", "EFFICIENCY 7", "EFFICIENCY 8", "EFFICIENCY 9", "EFFICIENCY 10",
                               "EFFICIENCY 11", "EFFICIENCY 12", "EFFICIENCY 13", "EFFICIENCY 14", "EFFICIENCY 15"});
  return k;
}
const LineKind& complex_count() {
  static const LineLayout layout = layout_of(kComplexCountFormat, {"COUNT"}, 0, false, 81);
  static const LineKind k("complex_count", "COMP", kComp, layout, {"COUNT"});
  return k;
}
const LineKind& complex_1() {
  static const LineKind k("complex_1", "COMP", kComp, kComplexLine1,
                              {"SIGN 1", "COEFFICIENT 1", "NAME 1", "ORDER 1", "SIGN 2", "COEFFICIENT 2", "NAME 2",
                               "ORDER 2", "SIGN 3", "COEFFICIENT 3", "NAME 3", "ORDER 3", "A"});
  return k;
}
// The group numbers run on from the first line. The order check relies on this when it builds a
// role as 3 * half + g: the second group of this line is 3 * 1 + 2, "NAME 5".
const LineKind& complex_2() {
  static const LineKind k("complex_2", "COMP", kComp, kComplexLine2,
                              {"SIGN 4", "COEFFICIENT 4", "NAME 4", "ORDER 4", "SIGN 5", "COEFFICIENT 5", "NAME 5",
                               "ORDER 5", "SIGN 6", "COEFFICIENT 6", "NAME 6", "ORDER 6", "TC", "E"});
  return k;
}

// The first call builds all twelve kinds. A new kind must be entered here and the array size
// raised with it; the span points into the static array.
std::span<const LineKind* const> all_kinds() {
  static const std::array<const LineKind*, 12> kAll = {
      &reaction(), &sticking(), &two_line_first(), &vt(), &fall_off_1(), &fall_off_2(), &special(),
      &third_bodies(), &efficiencies(), &complex_count(), &complex_1(), &complex_2()};
  return kAll;
}

// Returns only the reason; the order check puts the line and its place around it.
std::string complex_count_fault(std::string_view line) {
  const LineKind& kind = complex_count();
  const std::string count_columns = kind.span_of("COUNT");
  const diviva::fortio::FieldPlace& count_place = kind.place("COUNT");
  const std::string count_edit = count_place.edit;
  const std::string count = kind.written_in(line, "COUNT");
  // b and e bound the written part, so blanks around the count are no fault: "1 1" gives 0 and 2
  // and is refused, " 1 " is not. A blank field gives npos and skips the test.
  const std::size_t b = count.find_first_not_of(' '), e = count.find_last_not_of(' ');
  if (b != std::string::npos && count.substr(b, e - b + 1).find(' ') != std::string::npos)
    return "\"" + count.substr(b, e - b + 1) + "\" IN COLUMNS " + count_columns +
           " HAS A BLANK INSIDE A NUMBER: WRITE THE COUNT WITHOUT BLANKS, RIGHT-ALIGNED IN COLUMNS " + count_columns +
           " (" + count_edit + ")";
  // The 1-based last column is also the 0-based index just after the field: for columns 1-3 the
  // search starts at index 3. With "   2" it finds index 3, shown as column 4.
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
