#pragma once
// Small helpers shared by the mechanism, third-body and complex-reaction
// steps: name comparison and the messages for damaged input inside a
// block.  The steps take their lines from the walk of the mechanism text
// (mechwalk.h).

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "diviva/fortio/itemlist.h"
#include "diviva/util/util.h"
#include "qelpre/input/keywords.h"

namespace qelpre::mech {

namespace fortio = diviva::fortio;

// Case-insensitive comparison of the first n characters; texts shorter than
// n count as blank padded.
inline bool same(int n, std::string_view a, std::string_view b) { return diviva::equsym(n, a, b); }

// The first n characters of a text, blank padded.
inline std::string field(std::string_view s, std::size_t from, std::size_t n) {
  std::string r = from < s.size() ? std::string(s.substr(from, n)) : std::string();
  r.resize(n, ' ');
  return r;
}

// The words that end the blocks of the mechanism text: END ends each of
// them; the reactions may end with 000 instead, as older mechanism texts
// have it.  Messages take the words from here.
inline constexpr std::string_view kEndWord = "END";
inline constexpr std::string_view kOtherEndWord = "000";

// Whether `line` begins with `word` followed by a blank (or its end), case
// ignored.
inline bool begins_with_word(std::string_view line, std::string_view word) {
  return same(static_cast<int>(word.size()) + 1, line, std::string(word) + " ");
}

// The end line of the reactions: "END" or "000" in columns 1-3 and a blank
// in column 4, case ignored as in every heading of the mechanism text.
inline bool ends_mechanism(std::string_view line) {
  return begins_with_word(line, kEndWord) || begins_with_word(line, kOtherEndWord);
}

// ---- How a line of the mechanism text is read -------------------------------
//
// The decisions the readers of the mechanism text take on a line before they
// read it, each in one place: the mechanism step (inimin), the efficiency
// step (gencef), the complex-reaction step (gencre) and the order check of
// the text (genmec) call these, and so does the description of every line
// of the text (mechlines.h) that a test helper prints.

// The kind of line that follows a reaction line (or the two lines of the
// two-line form), by its first column: "$" the VT line, "#" the first of the
// two fall-off lines (the next line is the second), "@" the special line;
// any other line is no continuation and is read as the next reaction.
enum class Continuation { none, vt, fall_off, special };
inline Continuation continuation_of(std::string_view line) {
  const char c = line.empty() ? ' ' : line[0];
  return c == '$' ? Continuation::vt : c == '#' ? Continuation::fall_off : c == '@' ? Continuation::special
                                                                                   : Continuation::none;
}

// The words that begin a line of the reactions as the mechanism step
// compares them (as written, case kept, as many columns as the word has):
// "MAXI" opens the two-line form (its two lines follow), "STIC" marks the
// next reaction as a sticking one, and "****" and "----" are comment lines.
inline constexpr std::string_view kTwoLineWord = "MAXI";
inline constexpr std::string_view kStickingWord = "STIC";
inline bool opens_two_line_form(std::string_view key) { return key.substr(0, kTwoLineWord.size()) == kTwoLineWord; }
inline bool marks_sticking(std::string_view key) { return key.substr(0, kStickingWord.size()) == kStickingWord; }
inline bool comment_key(std::string_view key) { return keywords::comment_line(key); }

// The heading of a block of the mechanism text that `line` is ("MECH",
// "COLL" or "COMP", the characters of the word compared, case ignored);
// empty if none.
inline std::string_view mechanism_heading(std::string_view line) {
  for (const std::string_view h : {"MECH", "COLL", "COMP"})
    if (same(static_cast<int>(h.size()), line, h)) return h;
  return {};
}

// The optional line after the COLL heading that sets every efficiency to 1
// first ("TROE"), and the END line of the COLL block (the characters of the
// word compared, case ignored).
inline constexpr std::string_view kTroeWord = "TROE";
inline bool opens_with_troe(std::string_view line) { return same(static_cast<int>(kTroeWord.size()), line, kTroeWord); }
inline bool ends_efficiencies(std::string_view line) { return same(static_cast<int>(kEndWord.size()), line, kEndWord); }

inline bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Message for an end of file inside a block: what was expected, and the
// last line of the text (`last`: "fort.4, line 50").
inline void end_of_block(int lunit, std::string_view block, std::string_view what, std::string_view last) {
  fortio::write(lunit, "('0',5X,'ERROR - END OF FILE IN THE ',A,' BLOCK: ',A,' MISSING',/,6X,A,"
                       "' IS THE LAST LINE OF THE TEXT')",
                {block, what, last});
}

// Message for a line of a block whose numbers cannot be read.
// `where` ("fort.4, line 8"), when given, opens the message.
inline void bad_line(int lunit, std::string_view block, std::string_view line, std::string_view where = {}) {
  fortio::write(lunit, "('0',5X,'ERROR - ',A,'INCORRECT NUMBER IN THE ',A,' BLOCK, LINE:',/,1X,A)",
                {where.empty() ? std::string() : std::string(where) + ": ", block, line});
}

// True when every value is finite; otherwise the message names the value
// and the line of the block it was read from.  The lines of the mechanism
// and of the efficiency block are read into text first and their numbers
// from that text, so the unit's own check of the record layer does not see
// them.
inline bool finite_values(int lunit, std::string_view block, std::string_view line, std::initializer_list<double> v,
                          std::string_view where = {}) {
  for (const double x : v) {
    if (std::isfinite(x)) continue;
    const std::string_view shown = line.substr(0, std::min(line.size(), line.find_last_not_of(' ') + 1));
    fortio::write(lunit, "('0',5X,'ERROR - ',A,'NON-FINITE NUMBER ',A,' IN THE ',A,' BLOCK, LINE:',/,1X,A)",
                  {where.empty() ? std::string() : std::string(where) + ": ",
                   std::isnan(x) ? "NaN" : x > 0 ? "+Infinity" : "-Infinity", block, shown});
    return false;
  }
  return true;
}

// A value of a line of the mechanism that multiplies a rate constant (A of
// a reaction line, the first value of an "@" line, the factor X2 of a "$"
// line, A of a complex reaction) is not negative: a negative one gives a
// negative rate, which the engine cannot integrate (it ends with code -6
// without naming the reaction).  False, with the message (`where`
// "fort.4, line 8", the value's role and columns, the line, and `advice`,
// the second line of the message), for a negative value.
inline bool factor_not_negative(int lunit, std::string_view where, std::string_view role, std::string_view columns,
                                std::string_view line, double value, std::string_view advice) {
  if (!(value < 0.0)) return true;
  fortio::write(lunit, "('0',5X,'ERROR - ',A,': ',A,' IN COLUMNS ',A,' OF THE ',A,' IS',1PE11.3,/,6X,A)",
                {where, role, columns, line, value, advice});
  return false;
}

// Formatted write of an item list built at run time.
using fortio::write_list;

}  // namespace qelpre::mech
