// Integration of the fast subsystem on a linear source term
// f = A (x - xeq), A = V diag(0, -1, -100, -1000) V^-1, with two slow
// directions (NC = 2, one conserved): the fast part of f is
// V_f diag(-100, -1000) b_f with b = V^-1 (x - xeq), so the slow coordinates
// b1, b2 stay fixed and the fast ones decay to 0 (the state ends on the slow
// plane xeq + span(v1, v2)).

#include "qelsim/manifold/fastra.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "eigen_source.h"
#include "linear_source.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "support/capture.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
using Vec = std::vector<double>;

constexpr int n = 4;
constexpr std::array<double, n> lam = {0.0, -1.0, -100.0, -1000.0};
const Vec xeq = {1.0, 2.0, 0.5, -1.0};

struct Model : qs::testing::EigenSource {
  Model()
      : EigenSource(n, {{1.0, 0.3, 0.2, 0.1}, {0.2, 1.0, -0.3, 0.4}, {0.1, -0.2, 1.0, 0.3}, {0.3, 0.1, 0.2, 1.0}},
                    {lam.begin(), lam.end()}) {}
  Vec coords(const Vec& x) const {
    Vec d(n);
    for (int j = 0; j < n; ++j) d[j] = x[j] - xeq[j];
    return EigenSource::coords(d.data());
  }
  Vec state(const Vec& b) const {
    Vec x = displacement(b);
    for (int j = 0; j < n; ++j) x[j] += xeq[j];
    return x;
  }
};
Model model;

Vec identity() {
  Vec e(n * n, 0.0);
  for (int i = 0; i < n; ++i) e[i + i * n] = 1.0;
  return e;
}

class FastSubsystem : public qs::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_src_ = qs::mansrc;
    saved_pa_ = qs::ildmpa;
    saved_mix_ = qs::bmix.omega;
    qs::mansrc = {qs::testing::linear_rhs, qs::testing::linear_jac};
    qs::testing::LinearSource::use(model.a, xeq);
    qs::ildmpa = {};
    qs::bmix.omega = 0.0;
    ipar_[6] = 1;   // conserved directions
    ipar_[10] = 2;  // slow directions
  }
  void TearDown() override {
    qs::mansrc = saved_src_;
    qs::ildmpa = saved_pa_;
    qs::bmix.omega = saved_mix_;
    EngineTest::TearDown();
  }
  Vec integrate(Vec x, double tend, const Vec& basfix = identity()) {
    const Vec e = identity();
    qs::testing::with_listing("fast.txt", [&] {
      qs::intfas(n, x.data(), tend, 6, 0.0, rpar_, ipar_, basfix.data(), e.data(), e.data());
    });
    return x;
  }
  // The fast part of the source term at x.
  Vec fast_part(const Vec& x) {
    Vec f(n), wr(n), wi(n);
    int ierr = 0, ierexd = -1;
    const Vec e = identity();
    qs::testing::with_listing("fasdes.txt", [&] {
      const Vec fixed = identity();
      qs::fasdes(n, ipar_[10], ipar_[6], 0.0, x.data(), f.data(), rpar_, ipar_, ierr, wr.data(), wi.data(),
                 {.toldi = e.data(), .told = e.data(), .basfix = fixed.data()}, 6, ierexd);
    });
    EXPECT_EQ(ierexd, 0);
    return f;
  }
  double rpar_[4] = {};
  int ipar_[40] = {};
  qs::Mansrc saved_src_{};
  qs::Ildmpa saved_pa_{};
  double saved_mix_ = 0.0;
};

TEST_F(FastSubsystem, FastPartIsTheFastEigencomponentOfTheSource) {
  const Vec b = {0.5, 0.3, 0.2, -0.1};
  const Vec f = fast_part(model.state(b));
  // V_f diag(-100, -1000) b_f.
  const Vec expect = [&] {
    Vec e(n, 0.0);
    for (int j = 0; j < n; ++j) e[j] = model.v[j + 2 * n] * lam[2] * b[2] + model.v[j + 3 * n] * lam[3] * b[3];
    return e;
  }();
  for (int j = 0; j < n; ++j) EXPECT_NEAR(f[j], expect[j], 1e-9 * 200.0) << j;
}

TEST_F(FastSubsystem, StateOnTheSlowPlaneStaysThere) {
  const Vec x0 = model.state({0.5, 0.3, 0.0, 0.0});
  for (double fj : fast_part(x0)) EXPECT_NEAR(fj, 0.0, 1e-12);
  const Vec x = integrate(x0, 1.0);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], x0[j], 1e-12) << j;
}

TEST_F(FastSubsystem, PerturbedStateReturnsWithItsSlowCoordinates) {
  const Vec b0 = {0.5, 0.3, 0.2, -0.1};
  const Vec x = integrate(model.state(b0), 1.0);
  const Vec b = model.coords(x);
  EXPECT_NEAR(b[0], b0[0], 1e-10);
  EXPECT_NEAR(b[1], b0[1], 1e-10);
  EXPECT_NEAR(b[2], 0.0, 1e-7);
  EXPECT_NEAR(b[3], 0.0, 1e-7);
}

TEST_F(FastSubsystem, FastCoordinatesDecayAtTheirRates) {
  // Over t = 0.01 the -100 mode falls to e^-1 of its start; the -1000 mode
  // has died out.  LIMEX works to a relative tolerance of 1e-3.
  const Vec b0 = {0.0, 0.0, 1.0, 1.0};
  const Vec b = model.coords(integrate(model.state(b0), 0.01));
  EXPECT_NEAR(b[2], std::exp(-1.0), 3e-3);
  EXPECT_NEAR(b[3], 0.0, 1e-4);
}

TEST_F(FastSubsystem, NothingToIntegrate) {
  const Vec x0 = model.state({0.5, 0.3, 0.2, -0.1});
  EXPECT_EQ(integrate(x0, 0.0), x0);
  EXPECT_EQ(integrate(x0, -1.0), x0);
  // NC = N: no fast directions, F = 0.
  ipar_[10] = n;
  for (double fj : fast_part(x0)) EXPECT_EQ(fj, 0.0);
}

TEST_F(FastSubsystem, FixedBasisIsUsedForEveryState) {
  // With LocJac-- the left basis is BASFIX (here V^-1, so the result is that
  // of the exact eigenbasis) and the Jacobian is only evaluated.
  qs::ildmpa.locjac = 1;
  const Vec b0 = {0.5, 0.3, 0.2, -0.1};
  const Vec b = model.coords(integrate(model.state(b0), 1.0, model.vi));
  EXPECT_NEAR(b[0], b0[0], 1e-10);
  EXPECT_NEAR(b[1], b0[1], 1e-10);
  EXPECT_NEAR(b[2], 0.0, 1e-7);
  EXPECT_NEAR(b[3], 0.0, 1e-7);
  // With the identity as fixed basis the "fast" part is rows 3, 4 of f.
  Vec f(n), wr(n), wi(n);
  int ierr = 0, ierexd = -1;
  const Vec e = identity();
  const Vec x = model.state(b0);
  qs::testing::with_listing("fasdes.txt", [&] {
    qs::fasdes(n, 2, 1, 0.0, x.data(), f.data(), rpar_, ipar_, ierr, wr.data(), wi.data(),
               {.toldi = e.data(), .told = e.data(), .basfix = e.data()}, 6, ierexd);
  });
  Vec src(n);
  qs::testing::linear_rhs(n, 0.0, x.data(), src.data(), nullptr, nullptr, ierr);
  EXPECT_EQ(ierexd, 0);
  EXPECT_EQ(f[0], 0.0);
  EXPECT_EQ(f[1], 0.0);
  EXPECT_DOUBLE_EQ(f[2], src[2]);
  EXPECT_DOUBLE_EQ(f[3], src[3]);
}

TEST_F(FastSubsystem, FailedBasisIsReportedToTheIntegrator) {
  qs::testing::LinearSource::fail = true;
  Vec f(n, 7.0);
  int ierr = -5;
  qs::bscrs.told = identity();
  qs::bscrs.toldi = identity();
  qs::bhel.basfix = identity();
  qs::testing::with_listing("fasres.txt", [&] { qs::fasres(n, 0.0, model.state({0, 0, 1, 1}).data(), f.data(), rpar_, ipar_, ierr); });
  EXPECT_EQ(ierr, 9);
  EXPECT_NE(qelkin::testing::read_file("fasres.txt").find("EGVBAS returned to NEWDES with error:"), std::string::npos);
  int ifcn = 0;
  qs::testing::with_listing("fasres.txt", [&] {
    qs::fasrig(n, 0, 0.0, model.state({0, 0, 1, 1}).data(), f.data(), nullptr, nullptr, nullptr, rpar_, ipar_, ifcn,
               nullptr);
  });
  EXPECT_EQ(ifcn, 9);
  // The integration then fails and ends the run.
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("fast.txt",
                                                      [&] {
                                                        integrate(model.state({0, 0, 1, 1}), 1.0);
                                                      }),
              ::testing::ExitedWithCode(1), "STOP forced");
  const std::string out = qelkin::testing::read_file("fast.txt");
  EXPECT_NE(out.find("STOP forced"), std::string::npos) << out;
}

}  // namespace
