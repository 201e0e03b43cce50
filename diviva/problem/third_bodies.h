#pragma once
// The names of the third bodies of a mechanism, by their number: the
// preprocessor gives the k-th third body of fort.4 (M, M', M'', ...) the
// k-th name, writes the first four characters of it after "EFF." in the
// k-th efficiency record of the problem file, and the engine's reader holds
// each efficiency record against the name of its place.

#include <array>
#include <string>
#include <string_view>

namespace diviva {

inline constexpr std::array<std::string_view, 27> kThirdBodyNames = {
    "M",       "M'",       "M''",      "M'''",    "M''''",   "M'''''", "M''''''", "M'''''''", "M*",
    "M**",     "M***",     "M****",    "M*****",  "M******", "M*******", "M(1)",  "M(2)",     "M(3)",
    "M(4)",    "M(5)",     "M(6)",     "M(7)",    "M(8)",    "M(9)",   "M(10)",   "M(11)",    "M(12)"};

// Third body k (from 1) as its efficiency record names it: the first four
// characters of its name, blank-filled; empty beyond the names.
inline std::string third_body_label(int k) {
  if (k < 1 || k > static_cast<int>(kThirdBodyNames.size())) return {};
  std::string s(kThirdBodyNames[static_cast<std::size_t>(k - 1)].substr(0, 4));
  s.resize(4, ' ');
  return s;
}

}  // namespace diviva
