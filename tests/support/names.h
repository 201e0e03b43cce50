#pragma once
// Readable names for parameterised tests. GoogleTest allows only letters,
// digits and '_' in a test name, so a case's description such as
// "ends after the counts" becomes "ends_after_the_counts".

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace qelkin::testing {

// Letters and digits kept, every run of other characters one '_'.
inline std::string test_name(std::string_view text) {
  std::string name;
  bool gap = false;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    name += c;
    gap = false;
  }
  return name.empty() ? std::string("unnamed") : name;
}

// Name generator for INSTANTIATE_TEST_SUITE_P: the case's `what` or `name`.
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    if constexpr (requires { info.param.what; })
      return test_name(info.param.what);
    else
      return test_name(info.param.name);
  }
};

}  // namespace qelkin::testing
