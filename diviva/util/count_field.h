#pragma once
// A count of a listing (a data set, a reaction) in the field of an I edit:
// Iw writes a number that needs more than w columns as w stars, so the
// listings hand such counts to an A edit as this text instead.

#include <string>

namespace diviva {

// `n` as the edit Iw writes it when it fits in `width` columns
// (right-justified, blanks before it), else all its digits: the field
// widens rather than print stars, and the layout of a number that fits is
// that of Iw, byte for byte.
inline std::string count_field(long long n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  return digits;
}

}  // namespace diviva
