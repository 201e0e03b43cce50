// Prescribed profiles (value and slope at any time) and the running extrema
// and print lists of the single-zone output.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/reactor/reactor.h"
#include "support/capture.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

using qelsim::bpoi;

// Loads profile k into the shared block bpoi, which horvar then reads by the same k. Each pair is
// value first, time second, and both k and the point index count from 1. Only np(k) and the first
// np(k) points are written, so a shorter profile leaves the older entries behind them in place.
void set_profile(int k, const std::vector<std::pair<double, double>>& pts) {
  bpoi.np(k) = static_cast<int>(pts.size());
  for (std::size_t j = 0; j < pts.size(); ++j) {
    bpoi.val(k, static_cast<int>(j) + 1) = pts[j].first;
    bpoi.tim(k, static_cast<int>(j) + 1) = pts[j].second;
  }
}

struct ProfileCase {
  const char* what;
  double t;
  double val;
  double der;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case text instead of
// the raw bytes of the struct.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.what; }

class TemperatureProfile : public ::testing::TestWithParam<ProfileCase> {};

// Temperature points (1000 K, 0 s), (1500 K, 1e-3 s), (1500 K, 2e-3 s), (1200 K, 3e-3 s).
TEST_P(TemperatureProfile, ValueAndSlope) {
  set_profile(3, {{1000.0, 0.0}, {1500.0, 1e-3}, {1500.0, 2e-3}, {1200.0, 3e-3}});
  const auto& c = GetParam();
  // No case expects -1 for either output, so a call that leaves one of them unset fails.
  double v = -1, d = -1;
  qelsim::horvar(6, 3, c.t, v, d);
  EXPECT_NEAR(v, c.val, 1e-9 * std::abs(c.val)) << c.what;
  // The added 1.0 keeps the tolerance at 1e-6 where the expected slope is zero; for 5e5 K/s it is
  // about 0.5.
  EXPECT_NEAR(d, c.der, 1e-6 * (std::abs(c.der) + 1.0)) << c.what;
}

// The first segment rises 500 K in 1e-3 s, a slope of 5e5, so 5e-4 s gives 1000 + 250 = 1250 K.
// The last falls 300 K in 1e-3 s, so 2.5e-3 s gives 1500 - 150 = 1350 K. Outside the points the
// end value holds with slope zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemperatureProfile,
    ::testing::Values(ProfileCase{"before the first point", -1.0, 1000.0, 0.0},
                      ProfileCase{"at the first point", 0.0, 1000.0, 0.0},
                      ProfileCase{"just after the first point", 1e-9, 1000.0 + 5e5 * 1e-9, 5e5},
                      ProfileCase{"middle of the first segment", 5e-4, 1250.0, 5e5},
                      ProfileCase{"at an inner point: value there, slope of the next segment", 1e-3, 1500.0, 0.0},
                      ProfileCase{"at the inner point before a falling segment", 2e-3, 1500.0, -3e5},
                      ProfileCase{"inside the falling segment", 2.5e-3, 1350.0, -3e5},
                      ProfileCase{"at the last point", 3e-3, 1200.0, 0.0},
                      ProfileCase{"after the last point", 1.0, 1200.0, 0.0}),
    qelkin::testing::CaseName());

// One point spans no segment, so there is no time difference to divide by; value and slope must
// come out exact.
TEST(Profiles, SinglePointIsConstantAtEveryTime) {
  set_profile(1, {{2.0e5, 5e-4}});
  for (double t : {-1.0, 0.0, 5e-4, 1.0}) {
    double v = 0, d = 1;
    qelsim::horvar(6, 1, t, v, d);
    EXPECT_EQ(v, 2.0e5);
    EXPECT_EQ(d, 0.0);
  }
}

class ProfilesInWorkDir : public qelkin::testing::InWorkDir {};

TEST_F(ProfilesInWorkDir, TimeOutsideEveryTestEndsTheRun) {
  set_profile(2, {{1.0, 0.0}, {2.0, 2e-3}, {3.0, 3e-3}});
  // The exit happens in the child process of the death test, which inherits the profile set above.
  // The listing it leaves on disk is read back by the parent afterwards.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("horvar.txt",
                                                      [&] {
                                                        qelsim::testing::with_listing("horvar.txt", [] {
                                                          double v = 0, d = 0;
                                                          // Every ordered comparison with NaN is false, so
                                                          // this time lies neither before, between nor after
                                                          // the points.
                                                          qelsim::horvar(6, 2, std::nan(""), v, d);
                                                        });
                                                      }),
              ::testing::ExitedWithCode(1), "ERROR IN HORVAR");
  const auto text = qelkin::testing::read_file("horvar.txt");
  EXPECT_NE(text.find(" +++++++++  ERROR IN HORVAR  +++++++++++"), std::string::npos);
  EXPECT_NE(text.find(" ABNORMAL END "), std::string::npos);
}

TEST(Extrema, MinimumMaximumAndCopy) {
  std::vector<double> src{1.0, -2.0, 3.0}, lo{0.0, 0.0, 0.0}, hi{0.0, 0.0, 0.0};
  qelsim::updext(-1, 3, src.data(), lo.data());
  qelsim::updext(1, 3, src.data(), hi.data());
  // Element by element against zeros: min(1, 0) = 0, min(-2, 0) = -2, min(3, 0) = 0.
  EXPECT_EQ(lo, (std::vector<double>{0.0, -2.0, 0.0}));
  EXPECT_EQ(hi, (std::vector<double>{1.0, 0.0, 3.0}));
  qelsim::updext(0, 3, src.data(), lo.data());
  EXPECT_EQ(lo, src);
  qelsim::updext(1, 0, src.data(), hi.data());  // nothing for n = 0
  EXPECT_EQ(hi, (std::vector<double>{1.0, 0.0, 3.0}));
}

TEST(Extrema, SelectedRowsOfSensitivityBlocks) {
  // S(3, 2): column j = sensitivity block j; rows 1 and 3 selected.
  std::vector<double> s{1, 2, 3, 4, 5, 6};
  // Row numbers count from 1, and their order here sets the order within each block of the result:
  // 3, 1 from the first column, then 6, 4 from the second.
  const int isel[2] = {3, 1};
  std::vector<double> sx(4, 0.0);
  qelsim::updvar(0, 3, 2, s.data(), 2, isel, sx.data());
  EXPECT_EQ(sx, (std::vector<double>{3, 1, 6, 4}));
  std::vector<double> s2{0, 9, 10, -1, 9, 9};
  qelsim::updvar(1, 3, 2, s2.data(), 2, isel, sx.data());
  // The selected entries of s2 are 10, 0, 9, -1; the maximum with 3, 1, 6, 4 replaces all but the
  // second and fourth.
  EXPECT_EQ(sx, (std::vector<double>{10, 1, 9, 4}));
  qelsim::updvar(-1, 3, 2, s2.data(), 2, isel, sx.data());
  EXPECT_EQ(sx, (std::vector<double>{10, 0, 9, -1}));
  std::vector<double> keep = sx;
  // With no rows selected the stored extrema must stay untouched.
  qelsim::updvar(1, 3, 2, s.data(), 0, isel, sx.data());
  EXPECT_EQ(sx, keep);
}

TEST(PrintList, NoneListOrAll) {
  const int isel[2] = {4, 2};
  int iout[5] = {0, 0, 0, 0, 0};
  int nout = -1;
  qelsim::updspi(0, 2, isel, nout, iout, 5);
  EXPECT_EQ(nout, 0);
  qelsim::updspi(1, 2, isel, nout, iout, 5);
  EXPECT_EQ(nout, 2);
  EXPECT_EQ(iout[0], 4);
  EXPECT_EQ(iout[1], 2);
  // Mode 2 ignores the list and numbers all five entries from 1, overwriting the 4 and 2 left by
  // mode 1.
  qelsim::updspi(2, 2, isel, nout, iout, 5);
  EXPECT_EQ(nout, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(iout[i], i + 1);
}

}  // namespace
