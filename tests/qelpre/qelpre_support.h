#pragma once
// Shared set-up of the preprocessor tests: unit-level tests run the readers
// in the test's working directory with the listing on unit 16 (fort.16);
// whole-program tests run the built qelpre executable there.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/options.h"
#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace qelpretest {

namespace fortio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

inline constexpr int kList = 16;  // listing unit of the unit-level tests

// Unit-level fixture: every unit the readers touch is closed at the end, so
// that the next test starts with fresh files in its own directory.
class ReaderTest : public qelkin::testing::InWorkDir {
 protected:
  void TearDown() override {
    for (int u : {1, 2, 3, 4, 9, 10, 11, 12, kList}) fortio::close(u);
  }
  // Closes the listing and returns its text.
  std::string listing() {
    fortio::close(kList);
    return read_file("fort.16");
  }
  std::string problem_file() {
    fortio::close(3);
    return read_file("fort.3");
  }
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The options of a run with `set` options set to 1 (the readers that name
// later refused lines are handed the options of their run).
inline std::array<int, diviva::opt::kCount> options_with(std::initializer_list<diviva::opt::Number> set) {
  std::array<int, diviva::opt::kCount> nopt{};
  for (const diviva::opt::Number k : set) nopt[static_cast<std::size_t>(k - 1)] = 1;
  return nopt;
}
inline std::array<int, diviva::opt::kCount> wall_options() { return options_with({diviva::opt::kWall}); }
inline std::array<int, diviva::opt::kCount> state_options() { return options_with({diviva::opt::kState}); }

// Builds a text of lines.
inline std::string text(std::initializer_list<std::string> lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

struct ProgramRun {
  int status = -1;
  std::string listing;
};

// Runs the qelpre executable in the current directory.
inline ProgramRun run_qelpre() {
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  ProgramRun r;
  r.status = qelkin::testing::spawn_program(exe, "/dev/null", "listing.txt", "stderr.txt");
  r.listing = read_file("listing.txt");
  return r;
}

inline const std::string kBanner =
    "      *******************************Anormal End*******************************\n"
    "      *******************************Anormal End*******************************\n"
    "      *******************************Anormal End*******************************\n";

inline bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// How often `part` stands in `text` (overlapping places counted).
inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A line check's verdict against the sentence written by hand: none where
// `expected` is empty (the line is read as written), else exactly it.
inline void expect_fault(const std::optional<std::string>& fault, const std::string& expected) {
  if (expected.empty()) {
    EXPECT_FALSE(fault.has_value()) << *fault;
  } else {
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(*fault, expected);
  }
}

// Copies the hydrogen-air example into the working directory.
inline void h2_air_inputs() {
  for (const char* f : {"fort.2", "fort.4", "fort.9"}) {
    std::filesystem::copy_file(std::filesystem::path(qelkin::testing::source_dir()) / "examples/h2-air" / f, f,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Replaces the first occurrence of `from` in `file` by `to`.
inline void edit(const char* file, const std::string& from, const std::string& to) {
  std::string t = read_file(file);
  const auto at = t.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  t.replace(at, from.size(), to);
  write_file(file, t);
}

// An input of the hydrogen-air example spoilt so that the run must end with
// `message`, the "Anormal End" banner and exit status 1.
struct RefusedCase {
  const char* what;
  std::function<void()> spoil;
  const char* message;
};

// Runs every case in a working directory of its own.
inline void expect_refused(std::initializer_list<RefusedCase> cases) {
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    h2_air_inputs();
    c.spoil();
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

// Four-line NASA records in the preprocessor's columns.
struct Thermo {
  std::string name;
  std::string elements;  // columns 25-44
  std::string temps;     // columns 45-74
  std::string l2, l3, l4;
};

inline std::string thermo_text(const std::vector<Thermo>& recs) {
  std::string t;
  for (const auto& r : recs) {
    std::string l1 = r.name;
    l1.resize(24, ' ');
    l1 += r.elements;
    l1.resize(44, ' ');
    l1 += r.temps;
    t += l1 + "\n" + r.l2 + "\n" + r.l3 + "\n" + r.l4 + "\n";
  }
  return t;
}

// Published GRI-Mech 3.0 polynomials of a few species.
inline Thermo h2o() {
  return {"H2O", "H   2O   1", "    200.000  3500.000 1000.00",
          " 3.03399249E+00 2.17691804E-03-1.64072518E-07-9.70419870E-11 1.68200992E-14",
          "-3.00042971E+04 4.96677010E+00 4.19864056E+00-2.03643410E-03 6.52040211E-06",
          "-5.48797062E-09 1.77197817E-12-3.02937267E+04-8.49032208E-01"};
}
inline Thermo o2() {
  return {"O2", "O   2", "    200.000  3500.000 1000.00",
          " 3.28253784E+00 1.48308754E-03-7.57966669E-07 2.09470555E-10-2.16717794E-14",
          "-1.08845772E+03 5.45323129E+00 3.78245636E+00-2.99673416E-03 9.84730201E-06",
          "-9.68129509E-09 3.24372837E-12-1.06394356E+03 3.65767573E+00"};
}
inline Thermo n2() {
  return {"N2", "N   2", "    300.000  5000.000 1000.00",
          " 0.02926640E+02 0.14879768E-02-0.05684760E-05 0.10097038E-09-0.06753351E-13",
          "-0.09227977E+04 0.05980528E+02 0.03298677E+02 0.14082404E-02-0.03963222E-04",
          " 0.05641515E-07-0.02444854E-10-0.10208999E+04 0.03950372E+02"};
}
inline Thermo ar() {
  return {"AR", "AR  1", "    300.000  5000.000 1000.00",
          " 0.02500000E+02 0.00000000E+00 0.00000000E+00 0.00000000E+00 0.00000000E+00",
          "-0.07453750E+04 0.04366000E+02 0.02500000E+02 0.00000000E+00 0.00000000E+00",
          " 0.00000000E+00 0.00000000E+00-0.07453750E+04 0.04366000E+02"};
}

// Mechanism without reactions, and the efficiency heading every run needs.
inline std::string empty_mechanism() { return text({"MECHANISM", "END", "COLL", "END"}); }

}  // namespace qelpretest
