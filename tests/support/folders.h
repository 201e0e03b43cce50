#pragma once
// The folders the tests read from and run the programs of: the top of the
// source tree, the top of the build tree and the test program's own folder
// of tests/ (QELKIN_TEST_SUBDIR, relative to the top of the source tree).
//
// They are found when the program runs, not compiled in: an absolute path
// in the compiled text makes a clone in another folder miss the compiler
// cache for every test file.  The build tree is the nearest folder, from the
// program's own folder (/proc/self/exe) upwards, that holds
// qelkin_folders.txt, which the build writes at its top; that file holds
// the top of the source tree.  A program run by hand finds them so too.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace qelkin::testing {

namespace folders_detail {

struct Folders {
  std::string source, binary;
};

inline Folders find_folders() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      std::ifstream in(dir / "qelkin_folders.txt");
      std::string source;
      if (in && std::getline(in, source) && !source.empty()) return {source, dir.string()};
      if (dir == dir.root_path()) break;
    }
  }
  std::fprintf(stderr, "%s: no folder above it holds qelkin_folders.txt (written at the top of the build tree by "
                       "its configuration): run the test programs of a configured build\n",
               ec ? "this test program" : exe.c_str());
  std::abort();
}

inline const Folders& folders() {
  static const Folders f = find_folders();
  return f;
}

}  // namespace folders_detail

// The top of the source tree.
inline const std::string& source_dir() { return folders_detail::folders().source; }
// The top of the build tree.
inline const std::string& binary_dir() { return folders_detail::folders().binary; }
#ifdef QELKIN_TEST_SUBDIR
// The test program's own folder of the tests.
inline const std::string& test_dir() {
  static const std::string dir = source_dir() + "/" QELKIN_TEST_SUBDIR;
  return dir;
}
#endif

}  // namespace qelkin::testing
