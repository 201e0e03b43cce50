// Structure picture and value print of a dense matrix.

#include "diviva/linalg/matprint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace {

class Struma : public qelkin::testing::InWorkDir {
 protected:
  static constexpr int unit = 41;
  std::string written() {
    diviva::fortio::close(unit);
    return std::filesystem::exists("fort.41") ? qelkin::testing::read_file("fort.41") : std::string();
  }
};

// Column-major with leading dimension lda, from rows given as lists.
std::vector<double> by_columns(const std::vector<std::vector<double>>& rows, int lda) {
  const std::size_t nc = rows.front().size();
  std::vector<double> a(static_cast<std::size_t>(lda) * nc, 12345.0);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < nc; ++j) a[i + j * static_cast<std::size_t>(lda)] = rows[i][j];
  return a;
}

TEST_F(Struma, PicturesAndValuesAgainstTheExpectedText) {
  // Absolute thresholds (TOL < 0): above 1 "X", above 1e-5 "+", above 1e-10 ".".
  // Row 4 of the array lies outside the shown rows.
  const auto abs_case = by_columns({{2, 0.5, 1e-7, 0, -3}, {1, 1e-5, 1e-10, 2e-10, -1.5}, {0, 0, 0, 0, 0}}, 4);
  diviva::struma(1, 4, 3, 5, abs_case.data(), -1.0, unit);
  // Relative thresholds: 0.1 times the largest entry 10.
  const auto rel_case = by_columns({{10, 0.5, 1e-6}, {-2, 1e-11, 0}}, 2);
  diviva::struma(1, 2, 2, 3, rel_case.data(), 0.1, unit);
  // A zero matrix: every threshold is zero and every entry blank.
  const std::vector<double> zero(4, 0.0);
  diviva::struma(1, 2, 2, 2, zero.data(), 0.5, unit);
  // Values.
  const auto values = by_columns({{1, -2.4, 360}, {0, 1e-12, -0.04}}, 2);
  diviva::struma(2, 2, 2, 3, values.data(), 0.0, unit);
  EXPECT_EQ(written(), qelkin::testing::read_file(qelkin::testing::test_dir() + "/matprint/struma.txt"));
}

TEST_F(Struma, TooWideOrUnknownModePrintsNothing) {
  const std::vector<double> a(79, 1.0);
  diviva::struma(1, 1, 1, 79, a.data(), 0.0, unit);
  diviva::struma(2, 1, 1, 18, a.data(), 0.0, unit);
  diviva::struma(3, 1, 1, 5, a.data(), 0.0, unit);
  diviva::struma(0, 1, 1, 5, a.data(), 0.0, unit);
  EXPECT_EQ(written(), "");
}

TEST_F(Struma, WidestShownForms) {
  const std::vector<double> a(78, 1.0);
  diviva::struma(1, 1, 1, 78, a.data(), 0.0, unit);  // 81 characters: the record layout wraps the last one
  diviva::struma(2, 1, 1, 17, a.data(), 0.0, unit);
  const std::string x = written();
  const std::string frame = " ." + std::string(78, '_');
  const std::string row = " |" + std::string(78, 'X');  // TOL 0: every nonzero entry
  const std::string bottom = " ." + std::string(78, '-');
  std::string values = " ";
  for (int j = 0; j < 17; ++j) values += " 1.E+00";
  EXPECT_EQ(x, frame + "\n.\n" + row + "\n|\n" + bottom + "\n.\n" + values + "\n");
}

}  // namespace
