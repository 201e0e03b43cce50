#pragma once
// Small helpers shared by the mechanism, third-body and complex-reaction
// steps: reading whole records of the comment-free copies, name comparison
// and the messages for damaged input inside a block.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "diviva/fortio/itemlist.h"
#include "diviva/util/util.h"

namespace qelpre::mech {

namespace fortio = diviva::fortio;

// Reads one record of `unit` as an 80-column line (shorter lines padded).
inline fortio::IoStat read_card(int unit, std::string& line) {
  line.assign(80, ' ');
  return fortio::read(unit, "(A80)", {line});
}

// Case-insensitive comparison of the first n characters; texts shorter than
// n count as blank padded.
inline bool same(int n, std::string_view a, std::string_view b) { return diviva::equsym(n, a, b); }

// The first n characters of a text, blank padded.
inline std::string field(std::string_view s, std::size_t from, std::size_t n) {
  std::string r = from < s.size() ? std::string(s.substr(from, n)) : std::string();
  r.resize(n, ' ');
  return r;
}

inline bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Message for an end of file inside a block: what was expected and where.
inline void end_of_block(int lunit, std::string_view block, std::string_view what) {
  fortio::write(lunit, "('0',5X,'ERROR - END OF FILE IN THE ',A,' BLOCK: ',A,' MISSING')", {block, what});
}

// Message for a line of a block whose numbers cannot be read.
inline void bad_line(int lunit, std::string_view block, std::string_view line) {
  fortio::write(lunit, "('0',5X,'ERROR - INCORRECT NUMBER IN THE ',A,' BLOCK, LINE:',/,1X,A)", {block, line});
}

// Formatted write of an item list built at run time.
using fortio::write_list;

}  // namespace qelpre::mech
