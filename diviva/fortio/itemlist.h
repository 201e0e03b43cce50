#pragma once
// Formatted write of an item list built at run time: fortio::write takes its
// items as a braced list, whose length is fixed where the call is written.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "diviva/fortio/fortio.h"

namespace diviva::fortio {

// Longest item list write_list writes.
inline constexpr std::size_t kMaxListItems = 64;

namespace detail {
template <std::size_t... I>
void write_seq(int unit, std::string_view format, [[maybe_unused]] std::span<const OutArg> v,
               std::index_sequence<I...>) {
  write(unit, format, {v[I]...});
}
template <std::size_t N>
void write_fixed(int unit, std::string_view format, std::span<const OutArg> v) {
  write_seq(unit, format, v, std::make_index_sequence<N>{});
}
template <std::size_t... N>
constexpr auto write_table(std::index_sequence<N...>) {
  return std::array{&write_fixed<N>...};
}
}  // namespace detail

// write(unit, format, {items...}) for the first kMaxListItems items.  Text
// items refer to their strings, which must live until the call returns.
inline void write_list(int unit, std::string_view format, std::span<const OutArg> items) {
  static constexpr auto table = detail::write_table(std::make_index_sequence<kMaxListItems + 1>{});
  table[std::min(items.size(), kMaxListItems)](unit, format, items);
}

}  // namespace diviva::fortio
