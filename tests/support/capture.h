#pragma once
// What a piece of code writes to standard output (the listing, unit 6).
// Unit 6 is flushed before and after, so that earlier lines stay out of the
// capture and the code's own buffered lines land in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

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

// TEXT as a death-test pattern that matches exactly that text.
inline std::string regex_literal(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// For death tests whose code writes its listing to FILE: body runs, and when
// the process ends the file is copied to standard error, so that the pattern
// can name the listing message the code ends with (the file stays for the
// checks after the death test).
inline void file_on_stderr_at_exit(const std::string& file, const std::function<void()>& body) {
  static std::string path;
  path = file;
  std::atexit([] {
    std::ifstream in(path, std::ios::binary);
    std::cerr << in.rdbuf() << std::flush;
  });
  body();
}

}  // namespace qelkin::testing
