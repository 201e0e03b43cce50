// The later refused lines of the mechanism text (see mechrefused.h).

#include "qelpre/input/mechrefused.h"

#include <string>

#include "qelpre/input/linekind.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/numcols.h"

namespace qelpre::mech {

// `named` comes in as the number of lines already named and goes back raised by those refused
// here.
int more_refused_lines(MechanismWalk& text, int lunit, int named) {
  std::string line;
  bool refused_reaction = true;  // continuation lines of the reaction refused last
  bool second_falloff = false;   // the next "#" line is the second of its pair
  bool sticking = false;         // the next reaction follows STIC
  // A refused line also sets refused_reaction, so the continuation lines after it are passed over.
  auto checked = [&](const std::string& l, const LineKind& kind) {
    if (!kind.numbers_hold(lunit, l, text.where())) {
      ++named;
      refused_reaction = true;
    }
  };
  // The limit is tested first, so no further line is taken from the text once it is reached.
  while (named < kMostRefusedLines && text.next(line)) {
    const Continuation c = continuation_of(line);
    if (c != Continuation::none) {
      // The flag is read before the next statement changes it: "#" lines in a row count as first,
      // second, first.
      const bool second = c == Continuation::fall_off && second_falloff;
      second_falloff = c == Continuation::fall_off && !second_falloff;
      if (refused_reaction) continue;
      checked(line, c == Continuation::vt        ? vt()
                    : c == Continuation::special ? special()
                    : second                     ? fall_off_2()
                                                 : fall_off_1());
      continue;
    }
    refused_reaction = false;
    second_falloff = false;
    const std::string& key = line;
    // A comment line leaves `sticking` set, so STIC still applies to the reaction after it.
    if (comment_key(key)) continue;
    if (marks_sticking(key)) {
      sticking = true;
      continue;
    }
    if (ends_mechanism(key)) break;
    if (opens_two_line_form(key)) {
      std::string first;
      // The species line is passed over unchecked; `line` then holds the second line, which has
      // the numbers.
      if (!text.next(first) || !text.next(line)) break;
    }
    checked(line, sticking ? mech::sticking() : reaction());
    sticking = false;
  }
  return named;
}

}  // namespace qelpre::mech
