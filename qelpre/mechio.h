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

// Formatted write of an item list built at run time (at most 64 items).
namespace detail {
template <std::size_t... I>
void write_seq(int unit, std::string_view format, const std::vector<fortio::OutArg>& v, std::index_sequence<I...>) {
  fortio::write(unit, format, {v[I]...});
}
template <std::size_t N>
void write_fixed(int unit, std::string_view format, const std::vector<fortio::OutArg>& v) {
  write_seq(unit, format, v, std::make_index_sequence<N>{});
}
template <std::size_t... N>
constexpr auto write_table(std::index_sequence<N...>) {
  return std::array{&write_fixed<N>...};
}
}  // namespace detail

inline constexpr std::size_t kMaxListItems = 64;

inline void write_list(int unit, std::string_view format, const std::vector<fortio::OutArg>& items) {
  static constexpr auto table = detail::write_table(std::make_index_sequence<kMaxListItems + 1>{});
  table[std::min(items.size(), kMaxListItems)](unit, format, items);
}

}  // namespace qelpre::mech
