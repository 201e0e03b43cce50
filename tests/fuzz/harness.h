#pragma once
// Common ground of the fuzz targets: each input runs in a private working
// folder under the system's temporary directory (never the user's folder;
// removed at the end of the process),
// with standard input and output on /dev/null, and the program end
// (fortio::stop) comes back to the target as an exception, so that the
// programs' readers run unchanged in-process.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "diviva/fortio/fortio.h"

namespace qelkin::fuzz {

struct Stopped {
  int status;
};

// Once per process: the private folder, the quiet standard streams and the
// stop hook.
inline void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  static std::string folder = (std::filesystem::temp_directory_path() / "qelkin-fuzz-XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) {
    std::perror("qelkin fuzz: private folder");
    std::abort();
  }
  // The folder goes with the process (a failing input is kept by the
  // fuzzer itself, outside it).
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "r", stdin)) std::abort();
  diviva::fortio::set_stop_hook([](int status) { throw Stopped{status}; });
}

inline void put_file(const char* name, std::string_view text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file of the example the fixed inputs come from ($QELKIN_FUZZ_EXAMPLE).
inline std::string example_file(const char* name) {
  const char* dir = std::getenv("QELKIN_FUZZ_EXAMPLE");
  if (!dir) {
    std::fprintf(stderr, "qelkin fuzz: set QELKIN_FUZZ_EXAMPLE to the folder of the fixed inputs\n");
    std::abort();
  }
  std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qelkin fuzz: %s/%s missing\n", dir, name);
    std::abort();
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs `body`; a program end inside it and the closing of every unit
// afterwards both end in the stop hook.
template <class F>
void run(F&& body) {
  try {
    body();
    diviva::fortio::stop(0);
  } catch (const Stopped&) {
  }
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qelkin::fuzz
