// Source-term Jacobian and invariant-subspace basis on linear source terms
// with known eigenvectors; the fast-block eigenvalues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "ildm/matrix_util.h"
#include "support/capture.h"

using namespace ildmtest;

namespace {

// Linear source term F(y) = A y (+ y_1^2 e_N when `quadratic` is set).
struct Source {
  int n = 0;
  Mat a;
  bool quadratic = false;
  int fail_at_call = -1;  // the call number that reports a failure
  int calls = 0;
  std::vector<std::vector<double>> seen;  // every state handed in
};
Source src;

void rhs(int n, double /*t*/, const double* y, double* f, double* /*rpar*/, int* /*ipar*/, int& ierr) {
  ierr = 0;
  src.seen.emplace_back(y, y + n);
  if (src.calls++ == src.fail_at_call) {
    ierr = 3;
    return;
  }
  for (int i = 0; i < n; ++i) {
    f[i] = 0.0;
    for (int j = 0; j < n; ++j) f[i] += at(src.a, n, i, j) * y[j];
  }
  if (src.quadratic) f[n - 1] += y[0] * y[0];
}

void jac(int n, double /*t*/, const double* y, double* /*f*/, double* dfdy, double* /*rpar*/, int* /*ipar*/,
         int& ierr) {
  ierr = 0;
  std::copy(src.a.begin(), src.a.end(), dfdy);
  if (src.quadratic) dfdy[(n - 1) + 0 * n] += 2.0 * y[0];
}

void failing_jac(int, double, const double*, double*, double*, double*, int*, int& ierr) { ierr = 4; }

// Two conserved directions (zero eigenvalues), one slow and two fast modes.
void set_source() {
  int n = 0;
  const Mat d = block_diagonal({{0, 0}, {-1, 0}, {0, 0}, {-100, 0}, {-10, 0}}, n);
  src = Source{};
  src.n = n;
  src.a = similar(d, n);
}

struct Basis {
  int n;
  int mdim;
  int ierbas = -99;
  Mat told, toldi, vr, vl, tnew, tnewi, dfdy, smat;
  std::vector<double> wr, wi, y;
  explicit Basis(int n_) : n(n_) {
    const auto nn = static_cast<std::size_t>(n) * n;
    told = basis(n);
    for (double& v : told) v *= 0.5;
    toldi = inverse(told, n);
    vr = vl = tnew = tnewi = dfdy = smat = Mat(nn, -7.0);
    wr = wi = std::vector<double>(n, -7.0);
    y = {0.8, 5.0, -0.25, 1.5, 2.0};
    y.resize(n, 0.5);
  }
  void run(int job, int iaj, int mdim_in, double rdim, int nzev, diviva::SourceJac j = jac) {
    mdim = mdim_in;
    diviva::egvbas(job, iaj, mdim, rdim, nzev, n, rhs, j, 0.0, y.data(), told.data(), toldi.data(), vr.data(),
                   vl.data(), wr.data(), wi.data(), tnew.data(), tnewi.data(), dfdy.data(), smat.data(), nullptr,
                   nullptr, 0, 6, ierbas);
  }
};

}  // namespace

TEST(Egvbas, SlowSubspaceOfALinearSourceTerm) {
  for (int iaj : {0, 1}) {
    set_source();
    Basis b(src.n);
    const std::vector<double> y0 = b.y;
    b.run(1, iaj, 0, -5.0, 2);
    ASSERT_EQ(b.ierbas, 0) << iaj;
    const int n = b.n;
    const double tol = iaj == 0 ? 1e-10 : 1e-5;
    EXPECT_EQ(b.mdim, 3) << iaj;
    const std::vector<double> wr = {0, 0, -1, -10, -100};
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b.wr[i], wr[i], tol * 100) << iaj << " " << i;
    EXPECT_LT(max_abs_diff(b.dfdy, src.a), tol * 100);
    EXPECT_LT(max_abs_diff(mul(b.tnew, b.tnewi, n), eye(n)), 1e-10);
    EXPECT_LT(max_abs_diff(mul(b.vl, b.vr, n), eye(n)), 1e-10);
    // A maps the slow columns into their own span: the fast rows of the
    // inverse annihilate A Z_slow, and the slow columns lie in the span of
    // the known eigenvectors of 0, 0 and -1.
    const Mat az = mul(src.a, b.vr, n);
    const Mat proj = mul(b.vl, az, n);
    const Mat coords = mul(inverse(basis(n), n), b.vr, n);
    for (int j = 0; j < b.mdim; ++j) {
      for (int i = b.mdim; i < n; ++i) EXPECT_NEAR(at(proj, n, i, j), 0.0, tol * 100);
      for (int i : {3, 4}) EXPECT_NEAR(at(coords, n, i, j), 0.0, tol * 10);
    }
    // The Schur vectors span the same slow subspace.
    const Mat tproj = mul(b.tnewi, mul(src.a, b.tnew, n), n);
    for (int j = 0; j < b.mdim; ++j)
      for (int i = b.mdim; i < n; ++i) EXPECT_NEAR(at(tproj, n, i, j), 0.0, tol * 100);
    EXPECT_EQ(std::memcmp(b.y.data(), y0.data(), sizeof(double) * n), 0);
  }
}

TEST(Egvbas, JobZeroChangesOnlyTheJacobian) {
  set_source();
  Basis b(src.n);
  const Basis before = b;
  b.run(0, 0, 3, -5.0, 2);
  EXPECT_EQ(b.ierbas, 0);
  EXPECT_EQ(b.mdim, 3);
  EXPECT_EQ(b.dfdy, src.a);
  EXPECT_EQ(b.smat, before.smat);
  EXPECT_EQ(b.tnew, before.tnew);
  EXPECT_EQ(b.vr, before.vr);
  EXPECT_EQ(b.wr, before.wr);
}

TEST(Egvbas, MdimEqualToConservedCountKeepsTheGivenBasis) {
  for (int job : {1, -1, 2}) {
    set_source();
    Basis b(src.n);
    b.run(job, 0, 2, -5.0, 2);
    ASSERT_EQ(b.ierbas, 0);
    const int n = b.n;
    EXPECT_EQ(b.tnew, b.told);
    EXPECT_EQ(b.vr, b.told);
    EXPECT_EQ(b.vl, b.toldi);
    EXPECT_LT(max_abs_diff(b.tnewi, b.toldi), 1e-12);
    EXPECT_LT(max_abs_diff(b.smat, mul(b.toldi, mul(src.a, b.told, n), n)), 1e-12);
    EXPECT_EQ(b.wr, std::vector<double>(n, -7.0));
  }
}

TEST(Egvbas, EigenvectorBasisAndOtherOrders) {
  set_source();
  Basis b(src.n);
  const int n = b.n;
  b.run(-2, 0, 0, -5.0, 2);
  ASSERT_EQ(b.ierbas, 0);
  EXPECT_EQ(b.tnew, b.vr);
  const Mat av = mul(src.a, b.vr, n);
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) EXPECT_NEAR(at(av, n, i, k), b.wr[k] * at(b.vr, n, i, k), 1e-9);

  // Zero eigenvalues last.
  b.run(5, 0, 0, -5.0, 2);
  ASSERT_EQ(b.ierbas, 0);
  const std::vector<double> last = {-1, -10, -100, 0, 0};
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b.wr[i], last[i], 1e-9) << i;

  // DF DF^T: symmetric, real eigenvalues, smallest first.
  b.run(4, 0, 1, 0.0, 2);
  ASSERT_EQ(b.ierbas, 0);
  for (int i = 0; i + 1 < n; ++i) EXPECT_LE(b.wr[i], b.wr[i + 1] + 1e-9);
  EXPECT_NEAR(b.wr[0], 0.0, 1e-9);
  EXPECT_NEAR(b.wr[1], 0.0, 1e-9);
  for (double w : b.wi) EXPECT_EQ(w, 0.0);
}

TEST(Egvbas, PrintLevelTwoComputesConditionNumbers) {
  // Work sized for the condition numbers: no stop.
  set_source();
  Basis b(src.n);
  int mdim = 0;
  diviva::egvbas(1, 0, mdim, -5.0, 2, b.n, rhs, jac, 0.0, b.y.data(), b.told.data(), b.toldi.data(), b.vr.data(),
                 b.vl.data(), b.wr.data(), b.wi.data(), b.tnew.data(), b.tnewi.data(), b.dfdy.data(), b.smat.data(),
                 nullptr, nullptr, 2, 6, b.ierbas);
  EXPECT_EQ(b.ierbas, 0);
  EXPECT_EQ(mdim, 3);
}

TEST(Egvbas, JacobianFailures) {
  set_source();
  Basis b(src.n);
  b.run(1, 0, 0, -5.0, 2, failing_jac);
  EXPECT_EQ(b.ierbas, 1);
  EXPECT_EQ(b.wr, std::vector<double>(b.n, -7.0));

  // A right-hand side failing in the third column: two columns filled.
  set_source();
  src.fail_at_call = 3;
  Basis c(src.n);
  diviva::fortio::flush_all();
  testing::internal::CaptureStdout();
  c.run(1, 1, 0, -5.0, 2);
  diviva::fortio::flush_all();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            " Error detected in RHS evaluation called by QELJAC \n"
            "  Computation of Jacobian failed, IERR =  2\n");
  EXPECT_EQ(c.ierbas, 1);
  const int n = c.n;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < n; ++i) EXPECT_NEAR(at(c.dfdy, n, i, j), at(src.a, n, i, j), 1e-5);
  for (int i = 0; i < n; ++i) EXPECT_EQ(at(c.dfdy, n, i, 2), -7.0);
}

TEST(Egvbas, SingularNewBasisIsReported) {
  // With MDIM = NZEV the given basis is the new one; a singular one gives code 8.
  set_source();
  Basis b(src.n);
  for (int i = 0; i < b.n; ++i) at(b.told, b.n, i, 1) = at(b.told, b.n, i, 0);
  diviva::fortio::flush_all();
  testing::internal::CaptureStdout();
  b.run(1, 0, 2, -5.0, 2);
  diviva::fortio::flush_all();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Update of transformation matrix failed, IERUPD =  2\n");
  EXPECT_EQ(b.ierbas, 8);
}

TEST(Qeljac, PerturbationsAndRestoredState) {
  set_source();
  src.quadratic = true;
  const int n = src.n;
  std::vector<double> y = {0.0, 5.0, -0.25, 1e-3, 2.0};
  const std::vector<double> y0 = y;
  std::vector<double> f(n);
  Mat dfdy(static_cast<std::size_t>(n) * n);
  int ierjac = -1;
  diviva::qeljac(0, rhs, n, 0.0, y.data(), f.data(), dfdy.data(), nullptr, nullptr, nullptr, nullptr, 6, ierjac);
  EXPECT_EQ(ierjac, 0);
  EXPECT_EQ(std::memcmp(y.data(), y0.data(), sizeof(double) * n), 0);
  ASSERT_EQ(src.seen.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(src.seen[1][0] - y0[0], 1e-12);
  EXPECT_EQ(src.seen[2][1], 5.0 + 5e-6);
  // A finite-difference check against the analytic Jacobian (away from the
  // tiny perturbation of a zero component, whose rounding dominates).
  y = {0.8, 5.0, -0.25, 1.5, 2.0};
  const std::vector<double> y1 = y;
  diviva::qeljac(0, rhs, n, 0.0, y.data(), f.data(), dfdy.data(), nullptr, nullptr, nullptr, nullptr, 6, ierjac);
  EXPECT_EQ(ierjac, 0);
  Mat exact(dfdy.size());
  int ierr = 0;
  jac(n, 0.0, y.data(), f.data(), exact.data(), nullptr, nullptr, ierr);
  EXPECT_LT(max_abs_diff(dfdy, exact), 1e-6);

  // In basis coordinates: d/dz TI F(TM z) = TI A TM for a linear source.
  src.quadratic = false;
  const Mat tm = basis(n);
  const Mat ti = inverse(tm, n);
  diviva::qeljac(1, rhs, n, 0.0, y.data(), f.data(), dfdy.data(), ti.data(), tm.data(), nullptr, nullptr, 6, ierjac);
  EXPECT_EQ(ierjac, 0);
  EXPECT_LT(max_abs_diff(dfdy, mul(ti, mul(src.a, tm, n), n)), 1e-6);

  for (int iob : {-1, 2}) {
    diviva::qeljac(iob, rhs, n, 0.0, y.data(), f.data(), dfdy.data(), nullptr, nullptr, nullptr, nullptr, 6, ierjac);
    EXPECT_EQ(ierjac, 1);
  }
  // A failure in the middle puts the perturbed component back.
  src.calls = 0;
  src.fail_at_call = 2;
  diviva::qeljac(0, rhs, n, 0.0, y.data(), f.data(), dfdy.data(), nullptr, nullptr, nullptr, nullptr, 6, ierjac);
  EXPECT_EQ(ierjac, 2);
  EXPECT_EQ(y, y1);
}

TEST(Updbas, InverseTransposeAndIllegalJob) {
  const int n = 3;
  const Mat b = basis(n);
  Mat a(9, 0.0);
  std::vector<double> work(n);
  std::vector<int> iwork(n);
  int ierr = -1;
  diviva::updbas(0, n, a.data(), b.data(), work.data(), iwork.data(), ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_LT(max_abs_diff(mul(a, b, n), eye(n)), 1e-13);
  diviva::updbas(1, n, a.data(), b.data(), work.data(), iwork.data(), ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(a, transpose(b, n));
  const Mat keep = a;
  diviva::updbas(7, n, a.data(), b.data(), work.data(), iwork.data(), ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(a, keep);
  const Mat zero(9, 0.0);
  diviva::updbas(0, n, a.data(), zero.data(), work.data(), iwork.data(), ierr);
  EXPECT_EQ(ierr, 2);
}

// ---- Fast-block eigenvalues ---------------------------------------------------------

TEST(Staban, WholeAndTrailingBlocks) {
  set_source();
  const int n = src.n;
  std::vector<double> y(n, 0.3), wr(n, 9.0), wi(n, 9.0);
  int ierr = -1;
  // The whole transformed Jacobian: the eigenvalues of A.
  const Mat q = basis(n);
  diviva::staban(0, n, 0, n, q.data(), y.data(), 0.0, wr.data(), wi.data(), nullptr, nullptr, ierr, rhs);
  EXPECT_EQ(ierr, 0);
  const std::vector<double> all = {0, 0, -1, -10, -100};
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(wr[i], all[i], 1e-4) << i;
    EXPECT_EQ(wi[i], 0.0);
  }
  // Identity basis: the trailing block of J itself; zero beyond M.
  const int m = 2;
  diviva::staban(1, n, n - m, m, eye(n).data(), y.data(), 0.0, wr.data(), wi.data(), nullptr, nullptr, ierr, rhs);
  EXPECT_EQ(ierr, 0);
  const double a = at(src.a, n, 3, 3), b = at(src.a, n, 3, 4), c = at(src.a, n, 4, 3), d = at(src.a, n, 4, 4);
  const double tr = a + d, det = a * d - b * c;
  EXPECT_NEAR(wr[0] + wr[1], tr, 1e-4);
  EXPECT_NEAR(wr[0] * wr[1] - wi[0] * wi[1], det, 1e-3);
  for (int i = m; i < n; ++i) {
    EXPECT_EQ(wr[i], 0.0);
    EXPECT_EQ(wi[i], 0.0);
  }
}

TEST(StabanDeath, IllegalJobAndSingularBasisStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  set_source();
  const int n = src.n;
  std::vector<double> y(n, 0.3), wr(n), wi(n);
  int ierr = 0;
  const Mat q = eye(n);
  for (int job : {-1, 2})
    EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                  diviva::staban(job, n, 0, n, q.data(), y.data(), 0.0, wr.data(), wi.data(), nullptr, nullptr, ierr,
                                 rhs);
                }),
                testing::ExitedWithCode(1), "in option JOB of STABAN");
  const Mat zero(q.size(), 0.0);
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                diviva::staban(0, n, 0, n, zero.data(), y.data(), 0.0, wr.data(), wi.data(), nullptr, nullptr, ierr,
                               rhs);
              }),
              testing::ExitedWithCode(1), "Error -            3 in matrix inversion called in STABAN");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                diviva::staban(0, n, 3, 3, q.data(), y.data(), 0.0, wr.data(), wi.data(), nullptr, nullptr, ierr, rhs);
              }),
              testing::ExitedWithCode(1), "Error -            5 in block size of STABAN");
}
