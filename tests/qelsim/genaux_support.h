#pragma once
// Standard input from a file for the tests of the routines that pause for
// an answer or ask for plot variables.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qelsim::testing {

// Runs `fn` with standard input read from `file`.
template <class F>
void with_stdin(const std::string& file, F&& fn) {
  const int saved = ::dup(0);
  const int fd = ::open(file.c_str(), O_RDONLY);
  ::dup2(fd, 0);
  ::close(fd);
  std::clearerr(stdin);
  fn();
  ::dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
}

}  // namespace qelsim::testing
