#include "diviva/newton/nleq1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "support/capture.h"
#include "support/folders.h"
#include "support/workdir.h"

using namespace diviva;
using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;

namespace {

// A run of nleq1 with work arrays sized for N, dense or band, with all
// listings sent to fort.20.
struct Problem {
  int n;
  std::vector<double> x, xscal;
  double rtol = 1e-10;
  std::vector<int> iopt = std::vector<int>(50, 0);
  std::vector<int> iwk;
  std::vector<double> rwk;
  std::vector<double> rpar = std::vector<double>(10, 0.0);
  std::vector<int> ipar = std::vector<int>(10, 0);
  int ierr = 0;

  explicit Problem(std::vector<double> x0) : n(static_cast<int>(x0.size())), x(std::move(x0)), xscal(n, 0.0) {
    iwk.assign(100 + n, 0);
    rwk.assign(100 + n * (3 * n + 40), 0.0);
    for (int u : {12, 14, 16, 20}) iopt[u - 1] = 20;
  }
  void run(Nleq1Fcn fcn, Nleq1Jac jac = nullptr) {
    nleq1(n, fcn, jac, x.data(), xscal.data(), rtol, iopt.data(), ierr, static_cast<int>(iwk.size()), iwk.data(),
          static_cast<int>(rwk.size()), rwk.data(), rpar.data(), ipar.data());
  }
  int& opt(int i) { return iopt[i - 1]; }
  int& iw(int i) { return iwk[i - 1]; }
  double& rw(int i) { return rwk[i - 1]; }
};

std::string listing() {
  fortio::flush_all();
  return read_file("fort.20");
}

// Rosenbrock's function in residual form: 10 (x2 - x1^2) = 0, 1 - x1 = 0.
void rosenbrock(int, const double* x, double* f, double*, int* ipar, int& ifail) {
  f[0] = 10.0 * (x[1] - x[0] * x[0]);
  f[1] = 1.0 - x[0];
  ifail = 0;
  ++ipar[0];
}
void rosenbrock_jac(int, int ld, const double* x, double* a, double*, int*, int& ifail) {
  a[0] = -20.0 * x[0];
  a[1] = -1.0;
  a[ld] = 10.0;
  a[ld + 1] = 0.0;
  ifail = 0;
}

// Powell's badly scaled function.
void powell(int, const double* x, double* f, double*, int*, int& ifail) {
  f[0] = 1.0e4 * x[0] * x[1] - 1.0;
  f[1] = std::exp(-x[0]) + std::exp(-x[1]) - 1.0001;
  ifail = 0;
}

// Broyden's tridiagonal function: a banded system with ML = MU = 1.
void broyden(int n, const double* x, double* f, double*, int*, int& ifail) {
  for (int i = 0; i < n; ++i) {
    const double xm = i > 0 ? x[i - 1] : 0.0;
    const double xp = i + 1 < n ? x[i + 1] : 0.0;
    f[i] = (3.0 - 2.0 * x[i]) * x[i] - xm - 2.0 * xp + 1.0;
  }
  ifail = 0;
}
void broyden_band_jac(int n, int ld, const double* x, double* a, double* rpar, int*, int& ifail) {
  // Compact band form with ML = MU = 1: dF_i/dx_j at row MU+1+i-j of column j.
  const int mu = static_cast<int>(rpar[0]);
  for (int j = 0; j < n; ++j) {
    for (int r = 0; r < ld; ++r) a[r + ld * j] = 0.0;
    a[mu + ld * j] = 3.0 - 4.0 * x[j];
    if (j > 0) a[mu - 1 + ld * j] = -2.0;    // dF_{j-1}/dx_j
    if (j + 1 < n) a[mu + 1 + ld * j] = -1.0;  // dF_{j+1}/dx_j
  }
  ifail = 0;
}

// A small equilibrium: 2 H <-> H2 with K = [H2]/[H]^2 and hydrogen balance,
// in logarithmic unknowns.  K = 100, total hydrogen 1: [H] = (sqrt(801)-1)/400.
void equilibrium(int, const double* x, double* f, double*, int*, int& ifail) {
  const double h = std::exp(x[0]), h2 = std::exp(x[1]);
  f[0] = x[1] - 2.0 * x[0] - std::log(100.0);
  f[1] = h + 2.0 * h2 - 1.0;
  ifail = 0;
}

double max_residual(Nleq1Fcn fcn, const std::vector<double>& x) {
  std::vector<double> f(x.size());
  double rp[10] = {};
  int ip[10] = {};
  int ifail = 0;
  fcn(static_cast<int>(x.size()), x.data(), f.data(), rp, ip, ifail);
  double m = 0.0;
  for (double v : f) m = std::max(m, std::fabs(v));
  return m;
}

// Listing units are closed after each test so that the next one starts on
// fresh files in its own directory.
class Nleq1 : public InWorkDir {
 protected:
  ~Nleq1() override {
    fortio::close(20);
    fortio::close(21);
  }
};

}  // namespace

TEST_F(Nleq1, SolvesStandardProblems) {
  Problem p({-1.2, 1.0});
  p.run(rosenbrock);
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.x[0], 1.0, 1e-9);
  EXPECT_NEAR(p.x[1], 1.0, 1e-9);
  EXPECT_GT(p.iw(1), 0);
  EXPECT_EQ(p.iw(4), p.ipar[0] - p.iw(8));  // FCN calls without those for Jacobians
  EXPECT_EQ(p.iw(12), 21112300);

  Problem q({0.0, 1.0});
  q.opt(31) = 4;  // extremely nonlinear
  q.run(powell);
  EXPECT_EQ(q.ierr, 0);
  EXPECT_NEAR(q.x[0], 1.098159e-5, 1e-10);
  EXPECT_NEAR(q.x[1], 9.106146, 1e-5);

  Problem e({0.0, 0.0});
  e.xscal = {1.0, 1.0};
  e.run(equilibrium);
  EXPECT_EQ(e.ierr, 0);
  EXPECT_NEAR(std::exp(e.x[0]), (std::sqrt(801.0) - 1.0) / 400.0, 1e-12);
}

TEST_F(Nleq1, OptionPathsReachTheSameSolution) {
  struct Case {
    const char* name;
    int jacgen, mstor, rank1, ordi, simpl, nonlin;
  } cases[] = {
      {"user Jacobian, band", 1, 1, 0, 0, 0, 0},     {"differences, dense", 2, 0, 0, 0, 0, 0},
      {"differences, band", 2, 1, 0, 0, 0, 0},       {"feedback, dense", 3, 0, 0, 0, 0, 0},
      {"feedback, band", 3, 1, 0, 0, 0, 0},          {"rank-1 updates", 2, 0, 1, 0, 0, 2},
      {"ordinary Newton", 2, 0, 0, 1, 0, 0},         {"simplified Newton", 2, 0, 0, 0, 1, 0},
      {"rank-1, band, mildly nonlinear", 2, 1, 1, 0, 0, 2},
  };
  const int n = 12;
  Problem ref(std::vector<double>(n, -1.0));
  ref.run(broyden);
  ASSERT_EQ(ref.ierr, 0);
  EXPECT_LT(max_residual(broyden, ref.x), 1e-9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Problem p(std::vector<double>(n, -1.0));
    p.rtol = 1e-9;
    p.opt(3) = c.jacgen;
    p.opt(4) = c.mstor;
    if (c.mstor == 1) p.opt(6) = p.opt(7) = 1;
    p.opt(32) = c.rank1;
    p.opt(33) = c.ordi;
    p.opt(34) = c.simpl;
    p.opt(31) = c.nonlin;
    p.rpar[0] = 1;  // MU for the band Jacobian
    p.iw(31) = 200;
    p.run(broyden, broyden_band_jac);
    EXPECT_TRUE(p.ierr == 0 || p.ierr == 5) << p.ierr;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(p.x[i], ref.x[i], 1e-7);
    if (c.mstor == 1 && c.jacgen != 1) {
      // Band differences need ML+MU+1 = 3 (at most 6 with feedback) evaluations per Jacobian.
      EXPECT_LE(p.iw(8), p.iw(5) * (c.jacgen == 3 ? 6 : 3));
    }
  }
}

TEST_F(Nleq1, StepwiseModeReturnsAfterEveryStep) {
  Problem p({-1.2, 1.0});
  p.opt(2) = 1;
  int steps = 0;
  do {
    p.run(rosenbrock);
    ++steps;
    if (p.ierr == -1) {
      EXPECT_EQ(p.opt(1), 1);
      EXPECT_EQ(p.iw(1), steps);
      EXPECT_EQ(p.iw(18), 50);
    }
  } while (p.ierr == -1 && steps < 100);
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.x[0], 1.0, 1e-9);
  EXPECT_GT(steps, 2);
}

TEST_F(Nleq1, InputErrors) {
  struct Case {
    const char* name;
    int n;
    double rtol, xscal1;
    int opt_pos, opt_val;
    int want;
  } cases[] = {
      {"N = 0", 0, 1e-6, 0.0, 0, 0, 20},
      {"RTOL = 0", 2, 0.0, 0.0, 0, 0, 21},
      {"both", 0, 0.0, 0.0, 0, 0, 21},
      {"negative XSCAL", 2, 1e-6, -1.0, 0, 0, 22},
      {"bandwidth with dense storage", 2, 1e-6, 0.0, 7, 1, 30},
      {"print level too high", 2, 1e-6, 0.0, 13, 7, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Problem p({1.0, 2.0});
    p.n = c.n;
    p.rtol = c.rtol;
    p.xscal[0] = c.xscal1;
    p.opt(11) = 1;
    if (c.opt_pos) p.opt(c.opt_pos) = c.opt_val;
    p.run(rosenbrock);
    EXPECT_EQ(p.ierr, c.want);
  }
  // Options from position 31 on are never reported.
  Problem p({-1.2, 1.0});
  p.opt(45) = 12345;
  p.run(rosenbrock);
  EXPECT_EQ(p.ierr, 0);
}

TEST_F(Nleq1, ToleranceAndScalingDefaults) {
  Problem p({-1.2, 1.0});
  p.opt(11) = 2;
  p.rtol = 1.0;
  p.run(rosenbrock);
  EXPECT_DOUBLE_EQ(p.rtol, 0.1);
  Problem q({-1.2, 1.0});
  q.opt(11) = 2;
  q.rtol = 1e-20;
  q.run(rosenbrock);
  EXPECT_DOUBLE_EQ(q.rtol, 10.0 * std::ldexp(1.0, -52) * 2);
  EXPECT_EQ(q.ierr, 0);
  const std::string text = listing();
  EXPECT_NE(text.find("\n Warning: User prescribed RTOL decreased to reasonable largest value RTOL =    0.10D+00"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Warning: User prescribed RTOL increased to reasonable smallest value RTOL ="),
            std::string::npos);

  // XSCAL(i) = 0 becomes RTOL (NONLIN 3) or 1 (NONLIN 1, 2); checked via n1pchk.
  for (auto [nonlin, want] : {std::pair{3, 1e-6}, std::pair{2, 1.0}, std::pair{1, 1.0}}) {
    std::vector<int> iopt(50, 0);
    for (int u : {12, 14, 16, 20}) iopt[u - 1] = 6;
    iopt[30] = nonlin;
    std::vector<double> x{1.0}, xs{0.0};
    double rtol = 1e-6;
    int ierr = 0;
    n1pchk(1, x.data(), xs.data(), rtol, iopt.data(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_DOUBLE_EQ(xs[0], want);
  }
}

TEST_F(Nleq1, WorkSpaceChecksAndVersionQuery) {
  Problem v({1.0, 2.0});
  v.iw(12) = -1;
  v.rwk.assign(v.rwk.size(), 7.0);
  v.run(rosenbrock);
  EXPECT_EQ(v.ierr, 0);
  EXPECT_EQ(v.iw(12), 21112300);
  EXPECT_EQ(v.x[0], 1.0);
  EXPECT_EQ(v.rw(21), 7.0);

  Problem p({-1.2, 1.0});
  const int nrw = 60 + 2 * (2 + 0 + 12);
  p.opt(11) = 1;
  p.run(rosenbrock);  // sizes the layout
  Problem q({-1.2, 1.0});
  q.opt(11) = 1;
  nleq1(2, rosenbrock, nullptr, q.x.data(), q.xscal.data(), q.rtol, q.iopt.data(), q.ierr, 50, q.iwk.data(),
        nrw - 1, q.rwk.data(), q.rpar.data(), q.ipar.data());
  EXPECT_EQ(q.ierr, 10);
  // Exactly NRW reals and 50 integers are accepted; the pivots then do not fit.
  Problem r({-1.2, 1.0});
  r.opt(11) = 1;
  nleq1(2, rosenbrock, nullptr, r.x.data(), r.xscal.data(), r.rtol, r.iopt.data(), r.ierr, 50, r.iwk.data(), nrw,
        r.rwk.data(), r.rpar.data(), r.ipar.data());
  EXPECT_EQ(r.ierr, 80);
  EXPECT_EQ(r.iw(23), 10);
  const std::string text = listing();
  EXPECT_NE(text.find(" ********************Workspace Error********************"), std::string::npos) << text;
  EXPECT_NE(text.find(" Error    10 signalled by linear solver N1FACT"), std::string::npos);
}

namespace {
int failure_mode = 0;
int calls = 0;
void failing(int n, const double* x, double* f, double* rp, int* ip, int& ifail) {
  rosenbrock(n, x, f, rp, ip, ifail);
  ++calls;
  // The first trial of the first step fails in the chosen way.
  if (calls == 2 && ip[1] == 0) {
    if (failure_mode == 1) ifail = 2, f[0] = 0.3;
    if (failure_mode == 2) ifail = 2, f[0] = 1.0;
    if (failure_mode == 3) ifail = -5;
    if (failure_mode == 4) ifail = 1;
  }
}
// Counts evaluations outside the difference Jacobians by IFAIL on entry.
void failing_counted(int n, const double* x, double* f, double* rp, int* ip, int& ifail) {
  const int preset = ifail;
  if (preset == 1) {  // inside a difference Jacobian
    rosenbrock(n, x, f, rp, ip, ifail);
    return;
  }
  failing(n, x, f, rp, ip, ifail);
}
void jac_without_ifail(int, int ld, const double* x, double* a, double*, int*, int&) {
  a[0] = -20.0 * x[0];
  a[1] = -1.0;
  a[ld] = 10.0;
  a[ld + 1] = 0.0;
}
void singular_fcn(int, const double* x, double* f, double*, int*, int& ifail) {
  f[0] = x[0] + x[1] - 1.0;
  f[1] = 2.0 * x[0] + 2.0 * x[1] - 3.0;
  ifail = 0;
}
}  // namespace

TEST_F(Nleq1, UserRoutineFailures) {
  struct Case {
    int mode, ordi, want;
  } cases[] = {{1, 0, 0}, {2, 0, 82}, {3, 0, 82}, {4, 0, 0}, {4, 1, 82}};
  for (auto c : cases) {
    SCOPED_TRACE(c.mode);
    failure_mode = c.mode;
    calls = 0;
    Problem p({-1.2, 1.0});
    p.opt(33) = c.ordi;
    p.opt(11) = 1;
    p.opt(31) = 2;
    p.opt(3) = 1;
    p.run(failing_counted, rosenbrock_jac);
    EXPECT_EQ(p.ierr, c.want);
    if (c.want == 82) {
      EXPECT_EQ(p.iw(23), c.mode == 3 ? -5 : (c.mode == 4 ? 1 : 2));
    }
  }
  failure_mode = 1;
  calls = 0;
  Problem reduced({-1.2, 1.0});
  reduced.opt(13) = 2;
  reduced.opt(31) = 2;
  reduced.opt(3) = 1;
  reduced.run(failing_counted, rosenbrock_jac);
  EXPECT_EQ(reduced.ierr, 0);
  EXPECT_NE(listing().find("         0 FCN could not be evaluated          1.00000     0"), std::string::npos)
      << listing();

  Problem j({-1.2, 1.0});
  j.opt(3) = 1;
  j.opt(11) = 1;
  j.run(rosenbrock, jac_without_ifail);
  EXPECT_EQ(j.ierr, 83);
  EXPECT_EQ(j.iw(23), -1);
  EXPECT_NE(listing().find(" Try to find a better initial guess for the solution"), std::string::npos);

  Problem s({0.0, 0.0});
  s.opt(11) = 1;
  s.run(singular_fcn);
  EXPECT_EQ(s.ierr, 1);
}

TEST_F(Nleq1, LinearProblemTakesOneStep) {
  Problem p({0.0, 0.0});
  p.opt(31) = 1;
  p.run(+[](int, const double* x, double* f, double*, int* ip, int& ifail) {
    f[0] = 2.0 * x[0] + x[1] - 3.0;
    f[1] = x[0] - x[1];
    ++ip[0];
    ifail = 0;
  });
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.x[0], 1.0, 1e-8);
  EXPECT_NEAR(p.x[1], 1.0, 1e-8);
  EXPECT_EQ(p.iw(4), 1);  // only the start value was evaluated
}

namespace {
int jac_fail_after = 0;
void fails_in_jacobian(int n, const double* x, double* f, double* rp, int* ip, int& ifail) {
  const int preset = ifail;
  rosenbrock(n, x, f, rp, ip, ifail);
  if (preset == 1 && --jac_fail_after == 0) ifail = 7;
}
}  // namespace

TEST_F(Nleq1, FailedDifferenceJacobianLeavesTheIterateIntact) {
  std::vector<double> x{0.5, 2.0}, fx(2), a(4), fu(2), xw{1.0, 1.0};
  double rp[10] = {};
  int ip[10] = {};
  int ifail = 0, nfcn = 0;
  jac_fail_after = 2;
  rosenbrock(2, x.data(), fx.data(), rp, ip, ifail);
  n1jac({.fcn = fails_in_jacobian, .n = 2, .rpar = rp, .ipar = ip}, 2, x.data(), fx.data(), a.data(), xw.data(), 1e-7,
        0.0, nfcn, fu.data(), ifail);
  EXPECT_EQ(ifail, 7);
  EXPECT_EQ(nfcn, 2);
  EXPECT_EQ(x[0], 0.5);
  EXPECT_EQ(x[1], 2.0);
  // The dense run ends with IERR 82 and the start value.
  jac_fail_after = 1;
  Problem p({0.5, 2.0});
  p.run(fails_in_jacobian);
  EXPECT_EQ(p.ierr, 82);
  EXPECT_EQ(p.x[0], 0.5);
  EXPECT_EQ(p.x[1], 2.0);
}

TEST(Nleq1Kernels, DifferenceJacobians) {
  // A linear map gives its matrix; the increment for X(k) = 0 with AJMIN = 0
  // and XW = 1 is AJDEL, positive.
  static double seen_x0 = 0.0;
  auto linear = +[](int, const double* x, double* f, double*, int*, int& ifail) {
    if (ifail == 1 && x[1] == 1.5) seen_x0 = x[0];
    f[0] = 3.0 * x[0] + x[1];
    f[1] = x[0] - 2.0 * x[1];
    ifail = 0;
  };
  std::vector<double> x{0.0, 1.5}, fx(2), a(4), fu(2), xw{1.0, 1.0};
  double rp[10] = {};
  int ip[10] = {};
  int ifail = 0, nfcn = 0;
  linear(2, x.data(), fx.data(), rp, ip, ifail);
  n1jac({.fcn = linear, .n = 2, .rpar = rp, .ipar = ip}, 2, x.data(), fx.data(), a.data(), xw.data(), 1e-8, 0.0, nfcn,
        fu.data(), ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(nfcn, 2);
  EXPECT_DOUBLE_EQ(seen_x0, 1e-8);
  const double want[4] = {3.0, 1.0, 1.0, -2.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], want[i], 1e-6);

  // A band problem with ML = MU = 0 needs one evaluation and fills the diagonal row only.
  auto diag = +[](int n, const double* x, double* f, double*, int*, int& ifail) {
    for (int i = 0; i < n; ++i) f[i] = x[i] * x[i] * (i + 1);
    ifail = 0;
  };
  const int n = 5;
  std::vector<double> xb(n, 2.0), fb(n), ab(n, -9.0), fub(n), ub(n), wb(n), xwb(n, 1.0);
  diag(n, xb.data(), fb.data(), rp, ip, ifail);
  nfcn = 0;
  n1jacb({.fcn = diag, .n = n, .rpar = rp, .ipar = ip}, 1, 0, xb.data(), fb.data(), ab.data(), xwb.data(), 1e-8, 0.0,
         nfcn, fub.data(), ub.data(), wb.data(), ifail);
  EXPECT_EQ(nfcn, 1);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(ab[i], 4.0 * (i + 1), 1e-5);

  // Feedback: with CONV >= 0.1 and a column whose relative change stays tiny,
  // the column is evaluated twice.
  auto flat = +[](int, const double* x, double* f, double*, int*, int& ifail) {
    f[0] = 1.0 + 1e-3 * x[0];
    ifail = 0;
  };
  std::vector<double> x1{1.0}, f1(1), a1(1), fu1(1), eta{1e-9}, xw1{1.0};
  flat(1, x1.data(), f1.data(), rp, ip, ifail);
  nfcn = 0;
  n1jcf({.fcn = flat, .n = 1, .rpar = rp, .ipar = ip}, 1, x1.data(), f1.data(), a1.data(), xw1.data(),
        {.eta = eta.data(), .etamin = 1e-10, .etamax = 1e-4, .etadif = 1e-6, .conv = 0.5}, nfcn, fu1.data(), ifail);
  EXPECT_EQ(nfcn, 2);
  EXPECT_GT(eta[0], 1e-9);
}

TEST(Nleq1Kernels, RowScalingAndFactorisation) {
  // A zero row keeps FW = 1 and makes the factorisation report a singular matrix.
  std::vector<double> a{2.0, 0.0, 4.0, 0.0}, fw(2);
  n1scrf(2, 2, a.data(), fw.data());
  EXPECT_DOUBLE_EQ(fw[0], 0.25);
  EXPECT_DOUBLE_EQ(fw[1], 1.0);
  EXPECT_DOUBLE_EQ(a[2], 1.0);
  std::vector<int> iopt(50, 0), ipvt(2);
  int ifail = 0, laiwk = 0, larwk = 0;
  n1fact(2, 2, 0, 0, a.data(), iopt.data(), ifail, 2, ipvt.data(), laiwk, 0, nullptr, larwk);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(laiwk, 2);
  double z[2] = {3.0, 4.0}, xw[2] = {1.0, 2.0};
  EXPECT_DOUBLE_EQ(wnorm(2, z, xw), std::sqrt((9.0 + 4.0) / 2.0));
  std::vector<double> xs(3);
  std::vector<double> xv{-3.0, 0.0, 1e-3};
  smset(3, 0.0, 0.01, xv.data(), xs.data());
  EXPECT_EQ(xs, (std::vector<double>{3.0, 0.01, 0.01}));
}

TEST_F(Nleq1, MachineConstantsAndMonitorErrors) {
  EXPECT_EQ(x1mach(3), std::ldexp(1.0, -52));
  EXPECT_EQ(x1mach(1), std::ldexp(1.0, -1022));
  EXPECT_EQ(x1mach(6), 4.94e-32);
  EXPECT_EQ(y1mach(5), x1mach(5));
  EXPECT_EXIT(x1mach(7), ::testing::ExitedWithCode(1), "I out of bounds in X1mach!");
  EXPECT_EXIT(y1mach(0), ::testing::ExitedWithCode(1), "I out of range in Y1mach!");
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("fort.20",
                                                      [&] {
                                                        monini("T", 20);
                                                        mondef(21, "x");
                                                      }),
              ::testing::ExitedWithCode(1), "error in subroutine mondef");
  EXPECT_NE(read_file("fort.20").find(" error in subroutine mondef\n   indx gt   20\n   indx=  21"), std::string::npos);
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("fort.21",
                                                      [&] {
                                                        monini("T", 21);
                                                        mondef(1, "x");
                                                        monoff(1);
                                                      }),
              ::testing::ExitedWithCode(1), "measurement has never been activated for    indx=   1");
  EXPECT_NE(read_file("fort.21").find("   measurement has never been activated for    indx=   1"), std::string::npos);
  int a = 0, a1 = 0;
  i1mcry(a, a1, 1, 2, 3);
  EXPECT_EQ(a1, 16777218);
  EXPECT_EQ(a, 2 * 16777216 + 3);
}

TEST_F(Nleq1, MonitorSolutionDataAndTimingTableListing) {
  // Print level 2 for the monitor and the solution data, timing monitor on,
  // every listing on one unit: the framed iteration lines, the data blocks,
  // the time table (all times 0) and the statistics.
  Problem p({-1.2, 1.0});
  p.rtol = 1e-8;
  p.opt(11) = 3;
  p.opt(13) = 2;
  p.opt(15) = 2;
  p.opt(19) = 1;
  p.iwk.assign(200, 0);
  p.rwk.assign(500, 0.0);
  p.run(rosenbrock);
  ASSERT_EQ(p.ierr, 0);
  EXPECT_EQ(listing(), read_file(qelkin::testing::test_dir() + "/rosenbrock_monitor.txt"));
}
