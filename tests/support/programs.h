#pragma once
// The built preprocessor and engine run in the working directory on a
// configuration a test writes, with the mechanism and thermodynamic data of
// an example folder.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/folders.h"
#include "support/workdir.h"

namespace qelkin::testing {

inline const std::string kSuccessBanner = "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL";

// Runs the program at `path` without arguments, its standard input read
// from the file `in`, its standard output written to the file `out` and its
// standard error to the file `err` (to `out` when `err` is empty): its exit
// status, -1 when it did not start or did not exit.  The program is started
// directly, not through a shell, which doubled the processes of every run.
inline int spawn_program(const std::string& path, const std::string& in, const std::string& out,
                         const std::string& err = "") {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err.empty()) {
    posix_spawn_file_actions_adddup2(&files, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, path.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the built `program` ("qelpre/qelpre", "qelsim/qelsim") with its
// output in the file `listing`: its exit status, -1 when it did not exit.
inline int run_program(const std::string& program, const std::string& listing) {
  return spawn_program(qelkin::testing::binary_dir() + "/" + program, "/dev/null", listing);
}

// An item line of fort.2: the name in columns 1-8, '=' in column 9, the
// value right-aligned in columns 10-19.
inline std::string item_line(const char* key, const std::string& value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%-8s=%10s ", key, value.c_str());
  return buf;
}

// The configuration `fort2` (an example's) with another option line (when
// not empty), condition lines (each replacing the line of its keyword or
// added to the block) and lines that replace those of their keywords in the
// HEATTRANS block.
inline std::string edited_configuration(const std::string& fort2, const std::string& options,
                                        const std::vector<std::string>& conditions,
                                        const std::vector<std::string>& heat = {}) {
  std::istringstream in(fort2);
  std::ostringstream out;
  bool in_options = false, in_conditions = false, in_heat = false;
  for (std::string l; std::getline(in, l);) {
    if (in_options && !options.empty() && l.rfind("END", 0) != 0) {
      out << options << "\n";
      continue;
    }
    if (in_heat) {
      for (const std::string& c : heat) {
        if (l.compare(0, 8, c, 0, 8) == 0) l = c;
      }
    }
    if (in_conditions) {
      bool replaced = false;
      for (const std::string& c : conditions) replaced = replaced || l.compare(0, 8, c, 0, 8) == 0;
      if (replaced) continue;
      if (l.rfind("END", 0) == 0) {
        for (const std::string& c : conditions) out << c << "\n";
      }
    }
    if (l.rfind("END", 0) == 0) in_options = in_conditions = in_heat = false;
    if (l.rfind("OPTIONS", 0) == 0) in_options = true;
    if (l.rfind("CONDITIONS", 0) == 0) in_conditions = true;
    if (l.rfind("HEATTRANS", 0) == 0) in_heat = true;
    out << l << "\n";
  }
  return out.str();
}

struct ProgramsRun {
  int pre = -1, sim = -1;  // exit statuses; sim -1 when qelpre failed
  std::string listing;     // the engine's, or the preprocessor's when it failed
};

// fort.4 and fort.9 of `folder` and `configuration` as fort.2: qelpre, and
// qelsim after it when it succeeds.
inline ProgramsRun run_programs(const std::filesystem::path& folder, const std::string& configuration) {
  namespace fs = std::filesystem;
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / f, f);
  write_file("fort.2", configuration);
  ProgramsRun r;
  r.pre = run_program("qelpre/qelpre", "pre.txt");
  if (r.pre != 0) {
    r.listing = read_file("pre.txt");
    return r;
  }
  r.sim = run_program("qelsim/qelsim", "sim.txt");
  r.listing = read_file("sim.txt");
  return r;
}

}  // namespace qelkin::testing
