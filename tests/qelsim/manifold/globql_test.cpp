// Global quasi-linearisation on linear source terms F(Y) = L Y of known
// eigen-structure: the fitted model is L itself, the Schur split separates
// the known slow and fast eigenvectors, the SVD split returns the known
// singular vectors; a fixed clock makes the sampling reproducible.  Also the
// pauses, the domain check of the samples, the ordering routine and the
// ends of the run.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "linear_source.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;
using Vec = std::vector<double>;

// Runs qs::globql on a four-component linear source whose matrix each test chooses, then checks
// the returned matrices, the listing or the message with which the run ends. The fixture prepares
// what globql takes from outside its arguments: the clock, the domain constraints, the trajectory
// on unit 21 and the answers on standard input. A test sets LinearSource::l first and then calls
// run, which captures the listing in out.txt. Cases that end the process run in a child, and the
// parent reads the listing file afterwards. The ordering routine sort is tested by itself at the
// end.
constexpr int n = 4;

std::array<int, 8> fixed_clock() { return {2026, 12, 14, 60, 10, 7, 33, 250}; }

// Eigenvectors e1, e2, (1, 0, 1, 0), (0, 1, 1, 1) as columns.
const Vec kV = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};

class Globql : public qt::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_limits_ = qs::blimit;
    // With no constraints there is nothing for a sample to violate; tests that need rejections set
    // nlim themselves.
    qs::blimit.nlim = 0;
    // The call hands back the previous clock, which TearDown needs in order to reinstate it.
    old_clock_ = qs::set_date_time_source(fixed_clock);
    qt::LinearSource::use({});
    // A unit 21 still connected from earlier work is closed, so the writes below do not continue
    // in that file.
    if (fio::is_open(21)) fio::close(21);
    // The trajectory file as the engine leaves it: written, still connected.
    const std::vector<double> first = {0.0, 2.0, 1.0, 0.5, 3.0}, second = {1e-3, 9.0, 9.0, 9.0, 9.0};
    // A record holds a leading value and then the n state components, here 2, 1, 0.5 and 3.
    fio::write(21, "(8(1PE14.7,1X))", {first});
    fio::write(21, "(8(1PE14.7,1X))", {second});
    // One answer is enough for a run that pauses once; tests with more pauses or a bad answer
    // overwrite this file.
    write_file("answers.txt", "1\n");
  }
  void TearDown() override {
    if (fio::is_open(21)) fio::close(21);
    qs::set_date_time_source(old_clock_);
    qs::blimit = saved_limits_;
    EngineTest::TearDown();
  }
  // Runs globql with the answers file on standard input, listing in out.txt.
  void run(int job, int ns, Vec& a, Vec& b, int& ierr) {
    // Results are cleared on each run, so nothing from an earlier call can satisfy a check.
    a.assign(n * n, 0.0);
    b.assign(n * n, 0.0);
    qt::with_input("answers.txt", [&] {
      qt::with_listing("out.txt", [&] {
        qs::globql(job, n, ns, y_.data(), a.data(), b.data(), 0.0, nullptr, nullptr, ierr, qt::linear_rhs);
      });
    });
  }
  // For runs expected to end the process: the matrices are dropped, because the child has no way
  // to return them.
  void run_to_end(int job, int ns) {
    Vec a, b;
    int ierr = 0;
    run(job, ns, a, b, ierr);
  }
  Vec y_ = {1.0, 2.0, 3.0, 4.0};
  qs::Blimit saved_limits_;
  qs::DateTimeSource old_clock_ = nullptr;
};

int count(const std::string& s, const std::string& what) {
  int k = 0;
  // The search resumes one character after each hit, so overlapping occurrences would be counted
  // too.
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++k;
  return k;
}

TEST_F(Globql, SvdSplitRecoversTheLinearSourceAndItsSingularVectors) {
  // Symmetric L with orthonormal eigenvectors q_i: singular values |lambda|.
  const double r = 1.0 / std::sqrt(2.0);
  const Vec q = {r, r, 0, 0, r, -r, 0, 0, 0, 0, r, r, 0, 0, r, -r};
  // The eigenvalues run from fast to slow here, while the rows of B come slowest first; that is
  // why the order table below is reversed.
  qt::LinearSource::l = qt::with_eigen(q, {-1000.0, -100.0, -1.0, 0.0});
  Vec a, b;
  int ierr = -1;
  run(1, 2, a, b, ierr);
  EXPECT_EQ(ierr, 0);
  // The tolerance is relative to the largest eigenvalue modulus: 1e-9 * 1000 = 1e-6.
  for (int k = 0; k < n * n; ++k) EXPECT_NEAR(a[k], qt::LinearSource::l[k], 1e-9 * 1000.0) << k;
  // Rows of B: the singular vectors in ascending order, lambda 0, -1, -100, -1000.
  const int order[n] = {3, 2, 1, 0};
  for (int i = 0; i < n; ++i) {
    double dot = 0.0;
    for (int j = 0; j < n; ++j) dot += b[i + n * j] * q[j + n * order[i]];
    // A singular vector is fixed only up to its sign, so the modulus of the product is compared
    // with 1.
    EXPECT_NEAR(std::abs(dot), 1.0, 1e-9) << "row " << i + 1;
  }
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find(" 2026   12   14   60   10    7   33  250\n"), std::string::npos);
  // 290 equals the sum of the last three clock values, 7 + 33 + 250.
  EXPECT_NE(out.find("SET VALUE=         290"), std::string::npos);
  // Headings are compared letter by letter, so their spelling here must stay as the listing prints
  // it.
  EXPECT_NE(out.find("*****SVD DECOMPOSITOIN*****"), std::string::npos);
  EXPECT_NE(out.find("**SORTING CHECK**"), std::string::npos);
  EXPECT_EQ(count(out, "Singular Value - |S("), 4);
  // This heading appears when the requested split has no gap. Here ns = 2 separates 1 from 100, so
  // it must be absent.
  EXPECT_EQ(count(out, "**HIERARCHY CHECK**"), 0);
}

TEST_F(Globql, SchurSplitSeparatesTheKnownSlowAndFastEigenvectors) {
  qt::LinearSource::l = qt::with_eigen(kV, {0.0, -1.0, -100.0, -1000.0});
  Vec a, b;
  int ierr = -1;
  run(0, 2, a, b, ierr);
  EXPECT_EQ(ierr, 0);
  // B is the left basis: its fast rows annihilate the slow eigenvectors and
  // its slow rows the fast ones.
  for (int row = 0; row < n; ++row) {
    for (int col = 0; col < n; ++col) {
      // Only products between a slow row and a fast eigenvector, or the reverse, must vanish.
      // Within a block the Schur basis need not match the eigenvectors, so those products are
      // skipped.
      const bool same_block = (row < 2) == (col < 2);
      if (same_block) continue;
      double dot = 0.0;
      for (int j = 0; j < n; ++j) dot += b[row + n * j] * kV[j + n * col];
      EXPECT_NEAR(dot, 0.0, 1e-8) << "row " << row + 1 << " eigenvector " << col + 1;
    }
  }
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find("*****SHUR DECOMPOSITOIN*****"), std::string::npos);
  EXPECT_NE(out.find(" JJJJJJ"), std::string::npos);
  EXPECT_EQ(count(out, "Abs. Val. |L("), 4);
  EXPECT_NE(out.find("EPSILON := |L(N_s)/L(N_s+1)| = "), std::string::npos);
}

TEST_F(Globql, FixedClockReproducesTheSampling) {
  qt::LinearSource::l = qt::with_eigen(kV, {0.0, -1.0, -100.0, -1000.0});
  Vec a1, b1, a2, b2;
  int ierr = 0;
  run(1, 2, a1, b1, ierr);
  // The second run writes to the same out.txt, so the first listing has to be read before it
  // starts.
  const std::string out1 = read_file("out.txt");
  run(1, 2, a2, b2, ierr);
  // Equal clock values must lead to the same samples and the same arithmetic, so the matrices are
  // compared exactly, without a tolerance.
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
  EXPECT_EQ(out1, read_file("out.txt"));
}

TEST_F(Globql, RejectedSamplesAreDrawnAgain) {
  // x1 >= 1.2 rejects part of the draws (x1 lies between 0 and 2).
  qs::blimit.nlim = 1;
  // Clearing the coefficients first leaves x1 as the only component in the constraint, which then
  // reads 1.0 * x1 >= 1.2.
  qs::blimit.alim.fill(0.0);
  qs::blimit.alim[0] = 1.0;
  qs::blimit.b(1, 1) = 1.2;
  qt::LinearSource::l = qt::with_eigen(kV, {0.0, -1.0, -100.0, -1000.0});
  Vec a, b;
  int ierr = -1;
  run(1, 2, a, b, ierr);
  const std::string out = read_file("out.txt");
  // How many draws fail depends on the random sequence, so the test asks only for at least one
  // rejection.
  EXPECT_GT(count(out, "IN GLOBQL CALL OF CHKDOM, IRCH =            1"), 0);
  for (int k = 0; k < n * n; ++k) EXPECT_NEAR(a[k], qt::LinearSource::l[k], 1e-6) << k;
}

TEST_F(Globql, NoGapRepeatsAfterEveryPauseUntilTheAnswersEnd) {
  // With ns = 2 the moduli on either side of the split are 1 and 2, a ratio of 0.5, against 1/100
  // in the tests that succeed.
  qt::LinearSource::l = qt::with_eigen(kV, {0.0, -1.0, -2.0, -1000.0});
  write_file("answers.txt", "1\n2\n");
  // The expected text is a regular expression here, hence the escaped parentheses; the search in
  // the file below uses the plain text.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt", [&] { run_to_end(0, 2); }),
              ::testing::ExitedWithCode(1),
              "GLOBQL: no answer on standard input \\(end of input or unreadable answer\\)");
  const std::string out = read_file("out.txt");
  // Three repetitions: two answered pauses, the third finds the end of input.
  EXPECT_EQ(count(out, "**HIERARCHY CHECK**"), 3);
  EXPECT_EQ(count(out, "SET VALUE="), 3);
  EXPECT_NE(out.find("Gap - |L(N_s)/L(N_s+1)| = "), std::string::npos);
  EXPECT_NE(out.find(" GLOBQL: no answer on standard input (end of input or unreadable answer)"), std::string::npos);
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos);
}

TEST_F(Globql, UnreadableAnswerEndsTheRun) {
  qt::LinearSource::l = qt::with_eigen(kV, {0.0, -1.0, -100.0, -1000.0});
  // The eigenvalues have a clear gap, so this shows that an ordinary run also waits for an answer;
  // words in place of a number end it just as missing input does.
  write_file("answers.txt", "go on\n");
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt", [&] { run_to_end(0, 2); }),
              ::testing::ExitedWithCode(1),
              "GLOBQL: no answer on standard input \\(end of input or unreadable answer\\)");
  EXPECT_NE(read_file("out.txt").find("ABNORMAL END"), std::string::npos);
}

struct Failure {
  const char* name;
  int job;
  int ns;
  const char* fort21;  // nullptr: no file
  bool rhs_fails;
  // Sets the start state y_ to zero. The case that uses it also supplies a record of zeros, and
  // the matrix inversion then fails.
  bool zero_state;
  bool empty_domain;
  const char* message;
};
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class GlobqlFailure : public Globql, public ::testing::WithParamInterface<Failure> {};

TEST_P(GlobqlFailure, EndsTheRunWithItsMessage) {
  const Failure& f = GetParam();
  qt::LinearSource::l = qt::with_eigen(kV, {0.0, -1.0, -100.0, -1000.0});
  // SetUp has left unit 21 connected; it must be closed before the file beneath it is replaced or
  // removed.
  fio::close(21);
  // A null pointer stands for a missing file, so the fort.21 written by SetUp has to be deleted.
  if (f.fort21 == nullptr)
    std::remove("fort.21");
  else if (*f.fort21 != '\0' || f.zero_state)
    write_file("fort.21", f.fort21);
  else
    write_file("fort.21", "");
  qt::LinearSource::fail = f.rhs_fails;
  if (f.zero_state) y_.assign(n, 0.0);
  if (f.empty_domain) {
    qs::blimit.nlim = 1;
    qs::blimit.alim.fill(0.0);
    qs::blimit.alim[0] = 1.0;
    // The samples of x1 stay between 0 and 2, so this bound refuses all of them and globql has to
    // give up.
    qs::blimit.b(1, 1) = 1e10;
  }
  // The message is turned into a literal pattern, so that characters with a special meaning in
  // regular expressions match as themselves.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt", [&] { run_to_end(f.job, f.ns); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(f.message));
  EXPECT_NE(read_file("out.txt").find(f.message), std::string::npos) << read_file("out.txt").substr(0, 2000);
}

const char* kZero = "  0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00  0.0000000E+00\n";
// The same state that SetUp writes, for cases whose failure must come from something other than
// the trajectory.
const char* kGood = "  0.0000000E+00  2.0000000E+00  1.0000000E+00  5.0000000E-01  3.0000000E+00\n";

// The JOB cases use 2 and -1, the nearest integers outside the two values 0 and 1 with which the
// successful runs are made.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobqlFailure,
    ::testing::Values(Failure{"JobTwo", 2, 2, kGood, false, false, false, " Error in option JOB of GLOBQL, JOB =            2"},
                      Failure{"JobMinusOne", -1, 2, kGood, false, false, false, " Error in option JOB of GLOBQL, JOB =           -1"},
                      Failure{"NoTrajectoryFile", 0, 2, nullptr, false, false, false, " GLOBQL: the trajectory file cannot be opened"},
                      Failure{"EmptyTrajectoryFile", 0, 2, "", false, false, false, " GLOBQL: no state in the first record"},
                      Failure{"SourceFails", 0, 2, kGood, true, false, false, " Error in RHS evaluation called in GLOBGL "},
                      Failure{"SingularSamples", 1, 2, kZero, false, true, false, " Error in matrix inversion called in GLOBQL "},
                      Failure{"EmptyDomain", 1, 2, kGood, false, false, true, " GLOBQL: no sample inside the domain after"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sort, AscendingModuliWithTheColumnsMovedAlong) {
  double v[3] = {3, -1, 2};
  // Column i is filled with the number i, so the result shows where each column went: the moduli
  // 3, 1, 2 put columns 2, 3, 1 in that order.
  double m[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  qs::sort(0, 3, v, m);
  EXPECT_EQ((std::vector<double>(v, v + 3)), (std::vector<double>{-1, 2, 3}));
  EXPECT_EQ((std::vector<double>(m, m + 9)), (std::vector<double>{2, 2, 2, 3, 3, 3, 1, 1, 1}));
  // Equal moduli: the later position is taken first.
  double w[2] = {1, -1};
  double m2[4] = {1, 1, 2, 2};
  qs::sort(0, 2, w, m2);
  // A stable sort would keep 1 in front, so this check and the next one fix the order of ties for
  // the values and the columns alike.
  EXPECT_EQ(w[0], -1);
  EXPECT_EQ(m2[0], 2);
}

}  // namespace
