// The record layer against a Fortran runtime: the stored case tables (whose
// expected outputs were produced once with gfortran, see regen.sh) and, when
// gfortran is installed, random cases checked at test time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "support/folders.h"
#include "support/workdir.h"
#include "twin.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  std::string text;
  std::string output;
};

std::vector<std::string> case_lines(const std::string& cases) {
  std::vector<std::string> r;
  std::istringstream in(cases);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    r.push_back(line);
  }
  return r;
}

// Splits driver output into the blocks ended by "%%".
std::vector<std::string> blocks(const std::string& out) {
  std::vector<std::string> r;
  std::istringstream in(out);
  std::string line, cur;
  while (std::getline(in, line)) {
    if (line == "%%") {
      r.push_back(cur);
      cur.clear();
    } else {
      cur += line + "\n";
    }
  }
  return r;
}

std::string run_driver(const std::string& cases) {
  std::istringstream in(cases);
  std::ostringstream out;
  fortio_driver::run_cases(in, out);
  return out.str();
}

// Compares case by case and reports every difference with its case line.
void expect_same(const std::string& cases, const std::string& expected, const std::string& got, const std::string& what) {
  auto lines = case_lines(cases);
  auto want = blocks(expected);
  auto have = blocks(got);
  ASSERT_EQ(want.size(), lines.size()) << what << ": expected output does not match the case count";
  ASSERT_EQ(have.size(), lines.size()) << what;
  int bad = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (want[i] != have[i]) {
      if (++bad <= 20) {
        ADD_FAILURE() << what << " case " << i + 1 << ": " << lines[i] << "\n--- gfortran:\n"
                      << want[i] << "--- record layer:\n"
                      << have[i];
      }
    }
  }
  EXPECT_EQ(bad, 0) << what << ": " << bad << " of " << lines.size() << " cases differ";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CaseTable : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseTable, MatchesTheFortranRuntime) {
  fs::path dir = fs::path(qelkin::testing::test_dir()) / "cases";
  std::string cases = slurp(dir / (GetParam() + ".cases"));
  std::string expected = slurp(dir / (GetParam() + ".expected"));
  ASSERT_FALSE(cases.empty());
  expect_same(cases, expected, run_driver(cases), GetParam());
}

// edges: hand-picked edge cases of every descriptor, input rule and the
// list-directed forms; formats: every edit-descriptor string of the programs'
// listings and files, with items of typical and extreme size; fastpaths: the
// E and D fields the layer writes straight into the record (rounding ties,
// powers of ten, zeros, extreme exponents, asterisks, scale factors, widths
// around eight, fields after position edits and over text already written).
INSTANTIATE_TEST_SUITE_P(Tables, CaseTable, ::testing::Values("edges", "formats", "fastpaths"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(CaseTable, DriverReportsErrorsAndEndOfFileAndGoesOn) {
  std::string out = run_driver("W\t(Q5)\ti:1\nR\t(I3)\ti\tabc\nR\t(I3/I3)\tii\t1\nW\t(I3)\ti:7\nX\tjunk\n");
  EXPECT_EQ(out, "ERR\n%%\nERR\n%%\nEOF\n%%\n  7\n%%\nERR\n%%\n");
}

bool have_gfortran() { return std::system("gfortran --version > /dev/null 2>&1") == 0; }

// Runs the cases through gfortran; returns false when it cannot be built.
bool run_twin(const std::string& cases, std::string& output) {
  qelkin::testing::WorkDir wd;
  {
    std::ofstream f("twin.f90");
    f << fortio_twin::generate(cases);
  }
  if (std::system("gfortran -ffree-line-length-none -fno-range-check twin.f90 -o twin > build.log 2>&1") != 0) {
    output = slurp("build.log");
    return false;
  }
  if (std::system("./twin > twin.out 2> twin.err") != 0) {
    output = slurp("twin.err");
    return false;
  }
  output = fortio_twin::fix_output(slurp("twin.out"));
  return true;
}

TEST(RandomCases, MatchTheFortranRuntime) {
  if (!have_gfortran()) GTEST_SKIP() << "gfortran is not installed";
  // A fixed seed keeps every run reproducible; QELKIN_FORTIO_SEED picks
  // another one, and QELKIN_FORTIO_SEED=clock a new one each run.
  std::uint64_t seed = 20261214;
  if (const char* s = std::getenv("QELKIN_FORTIO_SEED")) {
    seed = std::string(s) == "clock"
               ? static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
               : std::strtoull(s, nullptr, 10);
  }
  int count = 500;
  if (const char* s = std::getenv("QELKIN_FORTIO_CASES")) count = std::atoi(s);
  std::string cases = fortio_twin::RandomCases(seed).cases(count);
  std::string expected;
  ASSERT_TRUE(run_twin(cases, expected)) << expected;
  SCOPED_TRACE("random cases of seed " + std::to_string(seed) + " (rerun with QELKIN_FORTIO_SEED=" +
               std::to_string(seed) + ")");
  expect_same(cases, expected, run_driver(cases), "random");
}

}  // namespace
