#pragma once
// What a piece of code writes to standard output (the listing, unit 6).
// Unit 6 is flushed before and after, so that earlier lines stay out of the
// capture and the code's own buffered lines land in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "diviva/fortio/fortio.h"

namespace qelkin::testing {

inline std::string capture(const std::function<void()>& body) {
  diviva::fortio::flush(6);
  ::testing::internal::CaptureStdout();
  body();
  diviva::fortio::flush(6);
  return ::testing::internal::GetCapturedStdout();
}

// For death tests, whose pattern looks at standard error only: runs body
// with standard output sent to standard error, so that the pattern can name
// the listing message the code ends with.
inline void stdout_on_stderr(const std::function<void()>& body) {
  diviva::fortio::flush(6);
  std::fflush(stdout);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  body();
}

}  // namespace qelkin::testing
