#pragma once
// Runs a test inside a fresh, empty working directory, since the batch
// programs and the record layer address their files relative to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qelkin::testing {

class WorkDir {
 public:
  // `in_memory`: in a file system held in memory (/dev/shm) where the
  // machine has one, for tests that write and read back thousands of small
  // files: on a disk's file system a file cut to nothing or removed may
  // first have its blocks written out, at milliseconds each.
  explicit WorkDir(bool in_memory = false) {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device rd;
    std::error_code ec;
    const fs::path base = in_memory && fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir_ = base / ("qelkin-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // The child of a death test in the "threadsafe" style runs the test
    // again from its start and ends inside it, where no destructor runs:
    // its folder goes at the child's exit.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
      static std::vector<std::filesystem::path> child_dirs;
      if (child_dirs.empty()) {
        std::atexit([] {
          std::error_code ignored;
          for (const std::filesystem::path& d : child_dirs) std::filesystem::remove_all(d, ignored);
        });
      }
      child_dirs.push_back(dir_);
    }
  }
  ~WorkDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(dir_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Fixture base: every test gets its own working directory.
class InWorkDir : public ::testing::Test {
 protected:
  WorkDir work_;
};

// The same in memory (WorkDir(true)).
class InMemoryWorkDir : public ::testing::Test {
 protected:
  WorkDir work_{true};
};

}  // namespace qelkin::testing
