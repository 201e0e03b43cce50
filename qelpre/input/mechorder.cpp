// The order of the mechanism text.

#include "qelpre/input/mechorder.h"

#include <array>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/input/namecols.h"
#include "qelpre/input/written.h"

namespace qelpre {

namespace {
namespace fortio = diviva::fortio;

ComplexBlock read_complex_block(const MechanismWalk& text) {
  ComplexBlock b;
  const std::vector<std::string>& lines = text.lines();
  std::size_t n = 0;
  while (n < lines.size() && mech::mechanism_heading(lines[n]) != "COMP") ++n;
  if (n == lines.size()) return b;
  b.heading = static_cast<int>(n) + 1;
  if (n + 1 == lines.size()) return b;
  b.count_record = static_cast<int>(n) + 2;
  const std::string& l = lines[n + 1];
  // The order check reads the count, the one field of its kind.
  static constexpr std::array<std::string_view, 1> kCountFields = {"COUNT"};
  b.fault = mech::complex_count().unstated_fault(l, kCountFields);
  if (b.fault.empty()) b.fault = mech::complex_count_fault(l);
  LineValues v;
  b.read = mech::complex_count().values(l, v, kCountFields);
  if (b.read) {
    b.count = v.whole("COUNT");
  } else {
    b.unreadable = mech::complex_count().unreadable(l);
  }
  return b;
}

// The mechanism text as its readers take it: lines before the heading (a
// title, copied to the listing), the heading, the reactions up to END (or
// 000), then the efficiency block (COLL ... END) and the complex reactions
// (COMP, their count, two lines each), each at most once.  A line that none
// of them reads would be dropped without a word (a reaction after the end,
// or in a second mechanism block), a blank line among the reactions is no
// reaction, and a tab or a byte that is no character of a name makes the
// line another one than the one shown: each is refused here, naming the
// line, before a reaction is read.
class MechanismOrder {
 public:
  // `lunit` < 0: nothing is written (the order of a text described for a
  // test helper, mechanism_order).
  MechanismOrder(const MechanismWalk& text, int lunit) : text_(text), lunit_(lunit), lines_(text.lines()) {
    places_.assign(lines_.size(), {"-", "title"});
  }

  bool in_order() {
    std::size_t heading = 0;
    while (heading < lines_.size() && heading_of(lines_[heading]) != "MECH") ++heading;
    if (heading == lines_.size()) return true;  // the reader names the missing heading
    // Blocks written before the heading are read as well.
    std::size_t coll = kNone, comp = kNone;
    for (std::size_t n = 0; n < heading; ++n) {
      if (coll == kNone && heading_of(lines_[n]) == "COLL") coll = n;
      if (comp == kNone && heading_of(lines_[n]) == "COMP") comp = n;
    }
    // The reactions.
    place(heading, "MECHANISM", "heading");
    std::size_t end = heading + 1;
    for (; end < lines_.size(); ++end) {
      const std::string& l = lines_[end];
      if (mech::ends_mechanism(l)) break;
      if (!heading_of(l).empty()) return inside(end, "MECHANISM", heading);
      if (mech::blank(l)) {
        place(end, "MECHANISM", "blank");
        refuse(end, "is blank, inside the mechanism (from its heading in line " + line_of(heading) +
                        "): a blank line is no reaction",
               "write a reaction there, or leave the line out");
        return false;
      }
      place(end, "MECHANISM", "item");
      if (const std::size_t t = l.find('\t'); t != std::string::npos && t < 72) {
        refuse(end, ", column " + std::to_string(t + 1) + " holds a tab",
               "the columns of a mechanism line count a tab as one character, not as the blanks an editor "
               "shows for it: write blanks");
        return false;
      }
      // Names and separators stand in columns 1-44 of a reaction line, the
      // species of a "$" line in columns 2-9.
      const mech::Continuation c = mech::continuation_of(l);
      const bool numbers_only = c == mech::Continuation::fall_off || c == mech::Continuation::special ||
                                mech::marks_sticking(l) || mech::opens_two_line_form(l);
      const bool vt = c == mech::Continuation::vt;
      if (!numbers_only && !printable(end, vt ? 2 : 1, vt ? 9 : 44)) return false;
    }
    if (end == lines_.size()) return true;  // the reader names the end of the file
    place(end, "MECHANISM", "end");
    // The blocks after the mechanism.
    for (std::size_t n = end + 1; n < lines_.size();) {
      const std::string& l = lines_[n];
      if (mech::blank(l)) {
        place(n, "-", "blank");
        ++n;
        continue;
      }
      if (heading_of(l) == "COLL") {
        if (coll != kNone) return twice(n, "COLL", coll);
        coll = n;
        place(n, "COLL", "heading");
        for (++n; n < lines_.size() && !mech::ends_efficiencies(lines_[n]); ++n) {
          if (!heading_of(lines_[n]).empty()) return inside(n, "COLL", coll);
          place(n, "COLL", "item");
        }
        if (n == lines_.size()) return true;  // the efficiency step names the end of the file
        place(n, "COLL", "end");
        ++n;
        continue;
      }
      if (heading_of(l) == "COMP") {
        if (comp != kNone) return twice(n, "COMP", comp);
        comp = n;
        place(n, "COMP", "heading");
        // The first COMP heading of the text (one before the mechanism's
        // heading was refused above as a second block).
        const ComplexBlock& block = complex_block(text_);
        if (n + 1 < lines_.size()) {
          place(n + 1, "COMP", "item");
          if (!block.fault.empty()) {
            refuse(n + 1, ": the count of the COMP block of line " + line_of(n) + " is not read as written",
                   block.fault);
            return false;
          }
        }
        if (block.count_record == 0 || !block.read || block.count < 0)
          return true;  // the complex-reaction step names the line
        const int count = block.count;
        for (std::size_t k = n + 2; k < n + 2 + 2 * static_cast<std::size_t>(count) && k < lines_.size(); ++k) {
          place(k, "COMP", "item");
          // The species names of the line, in the columns its kind reads.
          const int half = static_cast<int>((k - n - 2) % 2);
          const LineKind& kind = half == 0 ? mech::complex_1() : mech::complex_2();
          for (int g = 1; g <= 3; ++g) {
            const diviva::fortio::FieldPlace& name = kind.place("NAME " + std::to_string(3 * half + g));
            if (!printable(k, name.first, name.last)) return false;
          }
        }
        n += 2 + 2 * static_cast<std::size_t>(count);
        continue;
      }
      place(n, "-", "stray");
      if (heading_of(l) == "MECH") {
        refuse(n, ": a second mechanism heading",
               "the mechanism is read from its heading in line " + line_of(heading) + " to its end in line " +
                   line_of(end) + "; a mechanism has one heading, and all its reactions stand before its end");
        return false;
      }
      refuse(n, ": a line after the end of the mechanism (line " + line_of(end) + ") that no block reads",
             "reactions stand before the end of the mechanism; after it come only the blocks COLL and COMP");
      return false;
    }
    return true;
  }

  // Where each record of the copy stands, as in_order found it (the lines
  // it did not reach: "-", "title").
  const std::vector<MechanismPlace>& places() const { return places_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void place(std::size_t n, std::string_view block, std::string_view role) {
    if (n < places_.size()) places_[n] = {block, role};
  }
  std::string line_of(std::size_t n) const { return std::to_string(text_.source(static_cast<int>(n) + 1).line); }
  std::string where(std::size_t n) const {
    const SourceLine s = text_.source(static_cast<int>(n) + 1);
    return s.file + ", line " + std::to_string(s.line);
  }
  // "ERROR - fort.4, line 40<what>", the line, and what to do.
  void refuse(std::size_t n, const std::string& what, const std::string& hint) const {
    if (lunit_ < 0) return;
    std::string shown = lines_[n];
    shown.erase(shown.find_last_not_of(' ') + 1);
    std::string text = where(n) + what;
    if (what.compare(0, 1, ",") != 0 && what.compare(0, 1, ":") != 0) text = where(n) + " " + what;
    fortio::write(lunit_, "('0',5X,'ERROR - ',A,/,6X,A,/,6X,'Line: ',A)", {text, hint, shown});
  }
  // The heading that `l` is, among those of the mechanism text; empty if
  // none.
  static std::string_view heading_of(std::string_view l) { return mech::mechanism_heading(l); }
  // A heading at line n inside the block of line `open`: that block has no
  // END line, and the reader would take the heading for a line of it.
  bool inside(std::size_t n, std::string_view block, std::size_t open) const {
    if (lunit_ < 0) return false;
    const SourceLine at = text_.source(static_cast<int>(n) + 1);
    std::string shown = lines_[n];
    shown.erase(shown.find_last_not_of(' ') + 1);
    // The end line: the keyword from column 1 on.
    const std::string end(mech::kEndWord);
    const std::string end_columns = written::columns(1, static_cast<int>(end.size()));
    fortio::write(lunit_,
                  "('0',5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,"
                  "'this heading stands inside the ',A,' block of line ',I0,': that block has no END line',/,6X,A)",
                  {block, at.line, at.file, shown, block, text_.source(static_cast<int>(open) + 1).line,
                   block == "MECHANISM" ? "write " + end + " (or " + std::string(mech::kOtherEndWord) + ") in " + end_columns + " after the last reaction"
                                        : "write " + end + " in " + end_columns + " after the last line of efficiencies"});
    return false;
  }
  bool twice(std::size_t n, std::string_view block, std::size_t first) const {
    refuse(n, ": a second " + std::string(block) + " block",
           "the block of line " + line_of(first) + " is the one read; a mechanism text holds it once");
    return false;
  }
  // Columns first-last (1-based) of line n hold characters of names only:
  // a control character or a byte of a character beyond ASCII is refused
  // (names::foreign_byte, as on the lines of third bodies).
  bool printable(std::size_t n, int first, int last) const {
    const std::string& l = lines_[n];
    const int c = names::foreign_byte(l, first, last);
    if (c == 0) return true;
    const auto b = static_cast<unsigned char>(l[static_cast<std::size_t>(c - 1)]);
    if (b == '\t') {
      refuse(n, ", column " + std::to_string(c) + " holds a tab",
             "the columns of a mechanism line count a tab as one character, not as the blanks an editor "
             "shows for it: write blanks");
      return false;
    }
    refuse(n,
           fortio::write_string("(', column ',I0,' holds the byte ',Z2.2,' (hexadecimal), which is no part of a "
                                "name')",
                                {c, static_cast<int>(b)}),
           "names are written in letters, digits and marks of ASCII, each in its own columns");
    return false;
  }

  const MechanismWalk& text_;
  int lunit_;
  const std::vector<std::string>& lines_;
  std::vector<MechanismPlace> places_;
};

}  // namespace

const ComplexBlock& complex_block(const MechanismWalk& text) {
  if (!text.complex_block()) text.keep(read_complex_block(text));
  return *text.complex_block();
}

bool mechanism_in_order(const MechanismWalk& text, int lunit) { return MechanismOrder(text, lunit).in_order(); }

std::vector<MechanismPlace> mechanism_order(const MechanismWalk& text, std::vector<std::string>& records) {
  MechanismOrder order(text, -1);
  order.in_order();
  records = order.lines();
  return order.places();
}

}  // namespace qelpre
