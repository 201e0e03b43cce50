#pragma once
// Runs a test inside a fresh, empty working directory, since the batch
// programs and the record layer address their files relative to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace qelkin::testing {

class WorkDir {
 public:
  WorkDir() {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qelkin-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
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

}  // namespace qelkin::testing
