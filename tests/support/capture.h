#pragma once
// What a piece of code writes to standard output (the listing, unit 6).
// Unit 6 is flushed before and after, so that earlier lines stay out of the
// capture and the code's own buffered lines land in it.

#include <gtest/gtest.h>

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

}  // namespace qelkin::testing
