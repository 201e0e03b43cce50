#pragma once
// Fixture of the plotting-library tests: a fresh working directory, the
// library back in its start-up state, and fixed PostScript header fields.

#include <gtest/gtest.h>

#include <string>

#include "diviva/fortio/fortio.h"
#include "diviva/grovix/grovix.h"
#include "diviva/grovix/window.h"
#include "support/capture.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace grovix_test {

inline constexpr const char* kLogin = "tester";
inline constexpr const char* kDate = "Sun Jan  3 14:05:09 2027";

class Grovix : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override {
    diviva::grovix_detail::reset_library();
    diviva::grovix_set_header_fields(kLogin, kDate);
  }
  void TearDown() override {
    diviva::fortio::flush(6);
    diviva::grovix_detail::reset_library();
  }


 public:
  // Runs F and returns what it wrote to standard output.
  template <class F>
  static std::string output_of(F f) {
    return qelkin::testing::capture(f);
  }

  static std::string file(const std::string& name) { return qelkin::testing::read_file(name); }
};

inline std::string golden(const std::string& name) {
  return qelkin::testing::read_file(qelkin::testing::test_dir() + "/data/" + name);
}

}  // namespace grovix_test
