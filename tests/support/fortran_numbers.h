#pragma once
// The numbers of a line written with E edit descriptors. 1PE12.5 drops the E
// of a three-digit exponent (7.80729-100), which a C++ stream would read as
// two numbers; the E is put back first.

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace qelkin::testing {

inline std::vector<double> fortran_numbers(std::string line) {
  for (std::size_t k = 1; k + 4 < line.size(); ++k) {
    if ((line[k] == '-' || line[k] == '+') && std::isdigit(static_cast<unsigned char>(line[k - 1])) &&
        std::isdigit(static_cast<unsigned char>(line[k + 3]))) {
      line.insert(k, "E");
      ++k;
    }
  }
  std::vector<double> v;
  std::istringstream s(line);
  double x = 0;
  while (s >> x) v.push_back(x);
  return v;
}

}  // namespace qelkin::testing
