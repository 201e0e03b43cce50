#pragma once
// Helpers of the engine tests: problem files assembled from a header fixture
// (written by the preprocessor for the hydrogen-air case) and hand-written
// data sets, runs of the engine with the listing captured in a file, and the
// state blocks of fort.18 read back.

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace qelsim::testing {

inline std::string header_fixture() {
  return qelkin::testing::read_file(qelkin::testing::test_dir() + "/data/h2air_header.fort3");
}

// The two option records for the given (number, value) settings.
inline std::string option_records(const std::vector<std::pair<int, int>>& set) {
  int v[40] = {};
  for (auto [k, x] : set) v[k - 1] = x;
  std::string out;
  for (int r = 0; r < 2; ++r) {
    char buf[16];
    out += " OPTIONS :  ";
    for (int i = 0; i < 20; ++i) {
      std::snprintf(buf, sizeof buf, "%3d", v[20 * r + i]);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

// The header fixture with other options.
inline std::string header_with(const std::vector<std::pair<int, int>>& set) {
  std::string h = header_fixture();
  const auto pos = h.find('\n', h.find('\n') + 1);
  return option_records(set) + h.substr(pos + 1);
}

struct Point {
  double v, t;
};

// One data set as the preprocessor writes it (without the full values that
// the preprocessor adds after the short fields, as in older problem files).
inline std::string data_set(const std::vector<Point>& p, const std::vector<Point>& v, const std::vector<Point>& t,
                            const std::vector<double>& xu, double tbeg, double tend, double nt, double atol = 1e-12,
                            double rtol = 1e-6, double step = 1e-11) {
  namespace fio = diviva::fortio;
  namespace fort3 = diviva::fort3;
  std::string o;
  auto record = [&](const fort3::Record& r, std::initializer_list<fio::OutArg> items) {
    o += fio::write_string(r.format, items) + "\n";
  };
  record(fort3::kPointCounts, {p.size(), v.size(), t.size()});
  for (auto x : p) record(fort3::kPressurePoint, {x.v, x.t});
  for (auto x : v) record(fort3::kVolumePoint, {x.v, x.t});
  for (auto x : t) record(fort3::kTemperaturePoint, {x.v, x.t});
  record(fort3::kMoleFractions, {std::span<const double>(xu)});
  record(fort3::kTimes, {tbeg, tend, nt});
  record(fort3::kTolerances, {atol, rtol, step, 1e-9, 2e-3});
  return o;
}

// Stoichiometric hydrogen-air in the species order of the fixture
// (H2 H O O2 OH H2O HO2 H2O2 N2 AR).
inline std::vector<double> h2_air() { return {2.0, 0, 0, 1.0, 0, 0, 0, 0, 3.76, 0}; }

// Disconnects the engine's units, so that a test in a fresh working
// directory starts without connections to an earlier test's files, and
// forgets the run an earlier test made in this process (the data set it
// ended in names the next messages).
inline void reset_units() {
  for (int u : {3, 8, 10, 18, 21, 28, 29}) {
    if (diviva::fortio::is_open(u)) diviva::fortio::close(u);
  }
  qelsim::run_summary = qelsim::RunSummary{};
}

// Fixture: fresh working directory and disconnected units.
class EngineTest : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override { reset_units(); }
  void TearDown() override { reset_units(); }
};

// Runs `fn` with standard output in `file`.
template <class F>
void with_listing(const std::string& file, F&& fn) {
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, 1);
  ::close(fd);
  fn();
  diviva::fortio::flush_all();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
}

// Reads the problem header of fort.3 (units 3, 10, 6) with the listing in
// header.txt, into the species count, names, options and the engine's blocks.
class HeaderTest : public EngineTest {
 protected:
  void read_header() {
    with_listing("header.txt", [&] {
      qelsim::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qelsim::bparm.ipar.data(), .nopt = nopt_.data()};
      qelsim::horin1(header);
      nspec_ = header.nspec;
      tso_ = header.tso;
      multiz_ = header.multiz;
    });
  }
  int nspec_ = 0, tso_ = 0, multiz_ = 0;
  std::vector<std::string> names_ = std::vector<std::string>(qelsim::mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt_{};
};

// Drops what the standard input stream has read ahead from the file it
// was connected to, and its end-of-file mark: answers an earlier reader left
// unread must not be read as the answers of the next one.
inline void drop_stdin_read_ahead() {
  __fpurge(stdin);
  std::clearerr(stdin);
}

// Connects standard input to `file` (answers to the prompts of a run), with
// nothing left of what it read before.
inline void answers_on_stdin(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  ::dup2(fd, 0);
  ::close(fd);
  drop_stdin_read_ahead();
}

// Runs `fn` with standard input read from `file`.
template <class F>
void with_input(const std::string& file, F&& fn) {
  const int saved = ::dup(0);
  answers_on_stdin(file);
  fn();
  ::dup2(saved, 0);
  ::close(saved);
  drop_stdin_read_ahead();
}

// Runs the engine in this process on the fort.3 of the working directory.
// The run starts with no unit connected, as a new process does: a unit that
// an earlier read in this process left connected (integrate() of the
// sensitivity tests) would hand the engine the text of the file it was
// connected to, not the fort.3 written since.
inline int run_engine(const std::string& listing = "listing.txt") {
  reset_units();
  int rc = -1;
  with_listing(listing, [&] { rc = qelsim_main(); });
  return rc;
}

struct StateBlock {
  double t = 0;
  std::vector<double> y, yp;
};

// Reads the state blocks of fort.18 (state and derivative of n components).
inline std::vector<StateBlock> read_state_blocks(const std::string& file, int n) {
  std::ifstream in(file);
  std::vector<StateBlock> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(">DATA", 0) != 0) continue;
    StateBlock b;
    std::getline(in, line);
    b.t = std::stod(line.substr(25, 25));
    auto read_vec = [&](std::vector<double>& v) {
      while (static_cast<int>(v.size()) < n && std::getline(in, line)) {
        std::istringstream s(line);
        double x;
        while (s >> x) v.push_back(x);
      }
    };
    read_vec(b.y);
    read_vec(b.yp);
    out.push_back(b);
  }
  return out;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  std::string l;
  while (std::getline(s, l)) v.push_back(l);
  return v;
}

// The text with the trailing blanks of every line removed (listings are
// compared line by line without the blanks that fixed-width records leave).
inline std::string rstrip_lines(const std::string& text) {
  std::string out;
  for (auto l : lines_of(text)) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\n";
  }
  return out;
}

}  // namespace qelsim::testing
