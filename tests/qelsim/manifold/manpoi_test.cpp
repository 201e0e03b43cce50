// ILDM point solver on a linear source term f(x) = A (x - xeq) with
// A = V diag(0, -1, -100, -1000) V^-1: its ILDM of dimension 2 is exactly the
// affine plane xeq + span(v1, v2) (the slow eigenvectors), so every solved
// point can be checked against the closed form.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/linalg/linpack.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"
#include "eigen_source.h"
#include "linear_source.h"
#include "tests/qelsim/qelsim_support.h"
#include "support/capture.h"

namespace {

namespace qs = qelsim;
using Vec = std::vector<double>;

constexpr int n = 4;
constexpr std::array<double, n> lam = {0.0, -1.0, -100.0, -1000.0};

// The linear test source with its column-major V and inverse.
struct Model : qelsim::testing::EigenSource {
  // The fixed point of the source: f(xeq) = 0, so it is the base point of the slow plane that
  // exact_point() builds on.
  Vec xeq = {1.0, 2.0, 0.5, -1.0};
  Model() : EigenSource(n, {{1.0, 0.3, 0.2, 0.1}, {0.2, 1.0, -0.3, 0.4}, {0.1, -0.2, 1.0, 0.3}, {0.3, 0.1, 0.2, 1.0}}, Vec(lam.begin(), lam.end())) {}
  // Component k of the left basis applied to y.
  double left(int k, const double* y) const {
    // vi is column-major, so stepping by n walks along row k of V^-1. The result is the
    // coefficient of eigenvector k in y. Applied to f it equals lam[k] times the same coefficient
    // of x - xeq, which is why left(2, f) = left(3, f) = 0 characterises the slow plane.
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += vi[k + j * n] * y[j];
    return s;
  }
};
Model model;

// Controlled variables: the conserved quantity (left eigenvector of the zero
// eigenvalue) and the first component.
Vec pmat() {
  // The matrix has 2 rows and n columns, stored by columns. Row 0 is a left eigenvector for
  // eigenvalue 0, so its product with f vanishes and a trajectory cannot change that control. Row
  // 1 picks out x(1).
  Vec c(2 * n);
  for (int j = 0; j < n; ++j) {
    c[0 + 2 * j] = model.vi[0 + j * n];
    c[1 + 2 * j] = j == 0 ? 1.0 : 0.0;
  }
  return c;
}

// The exact ILDM point with C x = cv.
Vec exact_point(const Vec& c, const Vec& cv) {
  // C (xeq + Vs a) = cv, Vs = columns 1, 2 of V.
  double m[4], r[2];
  // Each pass fills one row of the 2 x 2 system m a = r, where r is the distance from C xeq to the
  // requested controls and m = C Vs is stored by columns.
  for (int i = 0; i < 2; ++i) {
    double cx = 0.0;
    for (int j = 0; j < n; ++j) cx += c[i + 2 * j] * model.xeq[j];
    r[i] = cv[i] - cx;
    for (int k = 0; k < 2; ++k) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += c[i + 2 * j] * model.v[j + k * n];
      m[i + 2 * k] = s;
    }
  }
  // Cramer's rule, which needs det to be non-zero. With pmat() the first row of m is (1, 0), so
  // det is just the first component of v2.
  const double det = m[0] * m[3] - m[2] * m[1];
  const double a0 = (r[0] * m[3] - m[2] * r[1]) / det;
  const double a1 = (m[0] * r[1] - m[1] * r[0]) / det;
  Vec x(n);
  for (int j = 0; j < n; ++j) x[j] = model.xeq[j] + a0 * model.v[j] + a1 * model.v[j + n];
  return x;
}

Vec identity() {
  Vec e(n * n, 0.0);
  for (int i = 0; i < n; ++i) e[i + i * n] = 1.0;
  return e;
}

struct Solve {
  // x starts empty and has to be assigned before values() is used. cvout has two entries by
  // default and must be resized when there are more controlled variables.
  Vec x, f = Vec(n), cvout = Vec(2), rv = Vec(15), wr = Vec(n), wi = Vec(n), vl = Vec(n * n), vr = Vec(n * n);
  int ires = -99;
  // Where manpoi puts the point aimed at CV.
  qs::PointValues values(const Vec& cv) {
    // The pointers refer to this object's vectors and to the caller's cv, so both must stay alive
    // and keep their sizes during the call.
    return {.x = x.data(),
            .f = f.data(),
            .cv = cv.data(),
            .cvout = cvout.data(),
            .lrv = 15,
            .rv = rv.data(),
            .eig = {.wr = wr.data(), .wi = wi.data(), .vl = vl.data(), .vr = vr.data()}};
  }
};

// The solver takes its source term, domain limits and mixing data from globals. The fixture
// installs the linear source with no limits and restores the globals it changed. The shared egvsc
// is not restored, so tests calling lower-level routines fill it themselves or run a solve first.
class PointSolver : public qelsim::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = qs::mansrc;
    saved_mix_ = qs::bmix;
    qs::mansrc = {qs::testing::linear_rhs, qs::testing::linear_jac};
    qs::testing::LinearSource::use(model.a, model.xeq);
    // With no active limits the domain is unrestricted; tests that need a boundary call
    // constraint() afterwards.
    qs::blimit.nlim = 0;
    qs::bmix.omega = 0.0;
  }
  void TearDown() override {
    qs::mansrc = saved_;
    qs::bmix = saved_mix_;
    // constraint() activates one limit, which would otherwise carry over into the next test.
    qs::blimit.nlim = 0;
    EngineTest::TearDown();
  }
  // Solves one point from x0 with the given job, switches and predictor.
  Solve solve(const Vec& x0, const Vec& cv, int job, Vec dx = Vec(n, 0.0), int nc = 2, int igeni = 0,
              int ndim = 1, int nmaild = 0, int noildm = 0) {
    // The four transformation matrices are all the identity here, so results are in plain state
    // coordinates. Each call replaces listing_, so a test has to check the listing before solving
    // again.
    Solve s;
    s.x = x0;
    // Full dimension (nc = n) needs n parametrisation rows, which the two-row pmat() cannot
    // supply.
    const Vec c = nc == n ? identity() : pmat();
    const Vec t = identity();
    s.cvout.assign(nc, 0.0);
    const qs::PointProblem pb{
        .n = n,
        .nc = nc,
        .nzev = 1,
        .ndim = ndim,
        .pmat = c.data(),
        .tinv = t.data(),
        .t = t.data(),
        .cotm = t.data(),
        .opt = {.igeni = igeni, .job = job, .nmaild = nmaild, .nlmild = 0, .noildm = noildm}};
    qelsim::testing::with_listing("point.txt",
                                  [&] { qs::manpoi(3, pb, s.values(cv), dx.data(), 0.0, s.ires, work()); });
    listing_ = qelkin::testing::read_file("point.txt");
    return s;
  }
  // Sets one domain constraint a.x >= b (target value b).
  void constraint(const Vec& a, double b) {
    // The domain becomes the half-space a.x >= b. For example a = (-1, 0, 0, 0) and b = -2.6
    // admits x(1) = 2 because -2 >= -2.6, and excludes x(1) = 3.
    qs::blimit.nlim = 1;
    for (int j = 0; j < n; ++j) qs::blimit.alim[j] = a[j];
    qs::blimit.b(1, 1) = b;
    qs::blimit.b(2, 1) = b;
  }
  // These lengths must agree with liw and lrw in work(), which passes the sizes as separate
  // numbers.
  std::vector<int> iwk_ = std::vector<int>(100);
  Vec rwk_ = Vec(2000);
  double rpar_[1] = {0};
  int ipar_[20] = {};
  qs::SolverArrays work() {
    return {.liw = 100, .iw = iwk_.data(), .lrw = 2000, .rw = rwk_.data(), .rpar = rpar_, .ipar = ipar_};
  }
  std::string listing_;
  qs::Mansrc saved_{};
  qs::Bmix saved_mix_{};
};

// x(1) = 2 is the value that the targets and limits in the tests are chosen around.
Vec start() { return {2.0, 1.0, 1.0, 0.0}; }

// The stride of 2 assumes a two-row matrix such as pmat(); the n x n identity cannot be used here.
double cx(const Vec& c, int i, const Vec& x) {
  double s = 0.0;
  for (int j = 0; j < n; ++j) s += c[i + 2 * j] * x[j];
  return s;
}

TEST_F(PointSolver, ContinuationFromEulexPredictorReachesTheSlowPlane) {
  const Vec x0 = start();
  const Vec c = pmat();
  // The conserved control keeps its starting value, so the path changes x(1) alone, from 2 to 3.
  const Vec cv = {cx(c, 0, x0), 3.0};
  // The default zero dx gives no secant direction, so the solver has to find its own predictor;
  // the listing check below confirms that it was EULEX.
  const Solve s = solve(x0, cv, 0);
  ASSERT_EQ(s.ires, 0) << listing_;
  const Vec xe = exact_point(c, cv);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(s.x[j], xe[j], 1e-7) << j;
  // Point equations: no fast component of the source term, controls met.
  EXPECT_NEAR(model.left(2, s.f.data()), 0.0, 1e-6);
  // The bound is ten times looser than for component 2 because f multiplies the error by the
  // eigenvalue: 1e-5 / 1000 and 1e-6 / 100 both allow 1e-8 in the state.
  EXPECT_NEAR(model.left(3, s.f.data()), 0.0, 1e-5);
  EXPECT_NEAR(cx(c, 0, s.x), cv[0], 1e-9);
  EXPECT_NEAR(cx(c, 1, s.x), cv[1], 1e-9);
  // Eigenvalues in the solver's order and the result vector.
  EXPECT_NEAR(s.wr[0], 0.0, 1e-8);
  EXPECT_NEAR(s.wr[1], -1.0, 1e-8);
  EXPECT_NEAR(s.wr[2], -100.0, 1e-6);
  EXPECT_NEAR(s.wr[3], -1000.0, 1e-5);
  EXPECT_EQ(s.rv[0], 0.0);
  EXPECT_EQ(s.rv[1], 0.0);
  EXPECT_NEAR(s.rv[3], -1.0, 1e-8);
  EXPECT_NEAR(s.rv[5], -100.0, 1e-6);
  // The value agrees with a relative gap between slow and fast eigenvalues: 1 - 1/100 = 0.99.
  EXPECT_NEAR(s.rv[7], 0.99, 1e-8);
  EXPECT_NEAR(s.rv[8], 0.0, 1e-12);
  // Four states less two controlled variables leave two equations for the fast subspace.
  EXPECT_EQ(s.rv[9], 2.0);  // fast rows
  // Source term of the controlled variables.
  EXPECT_NEAR(s.cvout[0], 0.0, 1e-8);
  // The second row of C selects x(1), so its source is f[0] itself.
  EXPECT_NEAR(s.cvout[1], s.f[0], 1e-12);
  EXPECT_NE(listing_.find("EULEX as predictor"), std::string::npos);
  EXPECT_NE(listing_.find("   Analysis completed with flag  0"), std::string::npos);
}

TEST_F(PointSolver, SecantPredictorAndDirectSolveAgree) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0) + 0.2, 2.5};
  // A non-zero dx serves as the secant predictor, so EULEX must not appear in the listing.
  const Solve path = solve(x0, cv, 0, Vec{0.1, -0.2, 0.05, 0.1});
  ASSERT_EQ(path.ires, 0) << listing_;
  EXPECT_EQ(listing_.find("EULEX as predictor"), std::string::npos);
  // Direct solve: a start off the plane by fast directions that leave C x
  // unchanged, so C x0 = cv and only the corrector runs at tau = 1.
  Vec off = path.x;
  // The weights cancel the first component: v3(1) v4(1) - v4(1) v3(1) = 0. The conserved control
  // is unchanged too, since its left vector is orthogonal to v3 and v4.
  for (int j = 0; j < n; ++j) off[j] += 0.3 * (model.v[j + 2 * n] * model.v[3 * n] - model.v[j + 3 * n] * model.v[2 * n]);
  ASSERT_NEAR(cx(c, 0, off), cv[0], 1e-12);
  ASSERT_NEAR(cx(c, 1, off), cv[1], 1e-12);
  // Without a real displacement the second solve would begin at its own answer and the comparison
  // would prove nothing.
  ASSERT_GT(std::abs(model.left(2, off.data()) - model.left(2, path.x.data())), 1e-3);
  const Solve direct = solve(off, cv, 0);
  ASSERT_EQ(direct.ires, 0) << listing_;
  EXPECT_EQ(listing_.find("EULEX as predictor"), std::string::npos);
  const Vec xe = exact_point(c, cv);
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(path.x[j], xe[j], 1e-7);
    EXPECT_NEAR(direct.x[j], path.x[j], 1e-9);
  }
}

TEST_F(PointSolver, AlconContinuationReachesTheSamePoint) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  // This gives the reference point and also leaves egvsc filled with the equation data, since
  // egvcoa below gets no parametrisation among its arguments.
  const Solve ref = solve(x0, cv, 0);
  ASSERT_EQ(ref.ires, 0);
  // Module set up as the point solver does it, then ALCON1 on the same path.
  Vec x = x0;
  for (int i = 0; i < 2; ++i) {
    // The controls follow cstart + tau * delcvt, so tau = 0 is the start and tau = 1 the target.
    // For x(1) this is 2 + tau.
    qs::egvsc.cstart[i] = cx(c, i, x0);
    qs::egvsc.cvcom[i] = cv[i];
    qs::egvsc.delcvt[i] = cv[i] - qs::egvsc.cstart[i];
  }
  std::vector<int> iw(200);
  Vec rw(4000);
  int ineg = 0, ierr = -1;
  qelsim::testing::with_listing("alcon.txt", [&] {
    qs::egvcoa(0, n, 0, x.data(), 200, iw.data(), 4000, rw.data(), rpar_, ipar_, 0, 6, ineg, ierr);
  });
  ASSERT_EQ(ierr, 0) << qelkin::testing::read_file("alcon.txt");
  for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], ref.x[j], 1e-5) << j;
}

TEST_F(PointSolver, FullDimensionModeAnalysesTheStateOnly) {
  const Vec x0 = start();
  const Vec cv(n, 0.0);
  // With as many controls as states there is nothing left to solve for. The zero cv is therefore
  // not a target, and x must come back unchanged.
  const Solve s = solve(x0, cv, 3, Vec(n, 0.0), n);
  EXPECT_EQ(s.ires, 0);
  EXPECT_EQ(s.x, x0);
  // Entry 0 is left out of this check on purpose of scope: the test makes no statement about it.
  for (int k = 1; k < 10; ++k) EXPECT_EQ(s.rv[k], 0.0) << k;
  EXPECT_NEAR(s.wr[1], -1.0, 1e-8);
  EXPECT_NEAR(s.wr[3], -1000.0, 1e-5);
  EXPECT_EQ(listing_.find("Analysis completed"), std::string::npos);
  Vec f(n);
  int ierr = 0;
  qs::testing::linear_rhs(n, 0, x0.data(), f.data(), nullptr, nullptr, ierr);
  for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(s.f[j], f[j]);
  for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(s.cvout[j], f[j]);  // identity parametrisation
}

TEST_F(PointSolver, AuxiliaryRowsTieThePointToTheDirections) {
  // IGENI = 1: no fast rows; x - xm lies in the span of the two directions.
  const Vec x0 = start();
  const Vec c = pmat();
  for (int j = 0; j < n; ++j) {
    // This gives xm = (0, 0.5, 1, 1.5), d1 = (0, 1, 0, 0) and d2 = (0.5, 0.5, 0.5, 1). Successive
    // directions in vdi are mxhpw entries apart, not n.
    qs::bmix.xmixp[j] = 0.5 * j;
    qs::bmix.vdi[j] = j == 1 ? 1.0 : 0.0;
    qs::bmix.vdi[qs::mxhpw + j] = j == 3 ? 1.0 : 0.5;
  }
  const Vec cv = {cx(c, 0, x0) + 0.1, 2.2};
  const Solve s = solve(x0, cv, 0, Vec{0.1, 0.1, 0.1, 0.1}, 2, 1, 2);
  ASSERT_EQ(s.ires, 0) << listing_;
  EXPECT_EQ(s.rv[9], 0.0);  // no fast rows
  EXPECT_NEAR(cx(c, 0, s.x), cv[0], 1e-9);
  EXPECT_NEAR(cx(c, 1, s.x), cv[1], 1e-9);
  // x - xm = b1 d1 + b2 d2: components 1 and 3 fix b2 and then the rest.
  const double b2 = s.x[3] - qs::bmix.xmixp[3];
  // d1 is zero in components 0, 2 and 3, so b2 alone must explain those three. Component 1 also
  // contains b1, which is free, and so gives nothing to check.
  EXPECT_NEAR(s.x[0] - qs::bmix.xmixp[0], 0.5 * b2, 1e-8);
  EXPECT_NEAR(s.x[2] - qs::bmix.xmixp[2], 0.5 * b2, 1e-8);
}

TEST_F(PointSolver, PathCrossingAConstraintEndsOnIt) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  // x(1) <= 2.6, i.e. -x(1) >= -2.6: the path from x(1) = 2 to 3 crosses it.
  constraint({-1.0, 0.0, 0.0, 0.0}, -2.6);
  const Solve s = solve(x0, cv, 3, Vec{0.5, 0.1, 0.1, 0.1});
  // A negative flag reports a domain result, in contrast to the positive flags of the failure
  // tests. The returned state is the boundary point: x(1) = 2 + tau reaches 2.6 at tau = 0.6.
  EXPECT_EQ(s.ires, -1) << listing_;
  EXPECT_EQ(s.rv[1], 1.0);
  EXPECT_EQ(s.rv[9], -1.0);
  EXPECT_NEAR(s.x[0], 2.6, 1e-6);
  // The target point lies on the manifold of its tau.
  EXPECT_NEAR(model.left(2, s.f.data()), 0.0, 1e-6);
  EXPECT_NEAR(model.left(3, s.f.data()), 0.0, 1e-5);
  EXPECT_NEAR(cx(c, 0, s.x), cv[0], 1e-8);
}

TEST_F(PointSolver, FinalDomainCheckOnlyWithJobOne) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  constraint({-1.0, 0.0, 0.0, 0.0}, -2.6);
  // Job 1 runs through to the target and tests the domain there, so it returns x(1) = 3 with flag
  // -1. Job 0 accepts the same point with flag 0.
  const Solve one = solve(x0, cv, 1, Vec{0.5, 0.1, 0.1, 0.1});
  EXPECT_EQ(one.ires, -1);
  EXPECT_EQ(one.rv[9], -1.0);
  EXPECT_NEAR(one.x[0], 3.0, 1e-9);  // the point itself, outside
  const Solve zero = solve(x0, cv, 0, Vec{0.5, 0.1, 0.1, 0.1});
  EXPECT_EQ(zero.ires, 0);
  EXPECT_EQ(zero.rv[9], 2.0);
}

TEST_F(PointSolver, StartOutsideTheDomain) {
  const Vec x0 = start();
  const Vec c = pmat();
  // The target x(1) = 1.5 is inside the limit of 1.8, but the start at 2 is not. The solve is
  // refused because of the start, and x0 stays as it was.
  const Vec cv = {cx(c, 0, x0), 1.5};
  constraint({-1.0, 0.0, 0.0, 0.0}, -1.8);  // x0(1) = 2 violates it
  const Solve s = solve(x0, cv, 3, Vec{0.5, 0.1, 0.1, 0.1});
  EXPECT_EQ(s.ires, -3);
  EXPECT_EQ(s.rv[1], 10.0);
  EXPECT_EQ(s.rv[9], -1.0);
  EXPECT_EQ(s.x, x0);
  EXPECT_NE(listing_.find("WHY DID THIS HAPPEN? Nr.1"), std::string::npos);
  EXPECT_NE(listing_.find("WHY DID THIS HAPPEN? Nr.2"), std::string::npos);
}

TEST_F(PointSolver, SourceFailingBeyondTheStartStopsTheCorrector) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  qs::testing::LinearSource::fail_above = 2.3;
  // The path needs x(1) = 3, but the source cannot be evaluated that far. The solver must give up
  // and keep a state it had accepted, not the target or a failed trial state.
  const Solve s = solve(x0, cv, 0, Vec{1.0, 0.1, 0.1, 0.1});
  EXPECT_EQ(s.ires, 1) << listing_;
  EXPECT_EQ(s.rv[1], 7.0);
  EXPECT_LE(s.x[0], 2.3);  // last accepted state
  EXPECT_NE(listing_.find("Corrector failed and no further stepsize"), std::string::npos);
}

TEST_F(PointSolver, FailingEulexPredictor) {
  // The failure is set before the solve, and dx is zero, so EULEX is the first stage to meet it.
  // Its flag 5 differs from flag 1 of a failed corrector.
  qs::testing::LinearSource::fail = true;
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  const Solve s = solve(x0, cv, 0);
  EXPECT_EQ(s.ires, 5);
  EXPECT_EQ(s.rv[1], 9.0);
}

TEST_F(PointSolver, AdaptersOfTheEquations) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  // The adapters take no parametrisation or target, so this solve has to come first to leave those
  // data in egvsc.
  const Solve s = solve(x0, cv, 0);
  ASSERT_EQ(s.ires, 0);
  // At the solution the Newton step vanishes for every adapter at tau = 1.
  Vec f(n + 1, 7.0), x(s.x);
  x.push_back(1.0);
  int ifail = -1;
  // eulres works on the n states only, while pitres and crores below take tau as unknown n + 1.
  // The initial 7.0 and -1 make outputs that were not written show up.
  qs::eulres(n, 0.0, s.x.data(), f.data(), rpar_, ipar_, ifail);
  EXPECT_EQ(ifail, 0);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(f[j], 0.0, 1e-8);
  ifail = -1;
  qs::pitres(n + 1, rpar_, ipar_, x.data(), f.data(), ifail);
  EXPECT_EQ(ifail, 0);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(f[j], 0.0, 1e-8);
  // alcjac: [-I | dfdtau] with unit scaling.
  Vec dfy(n * (n + 1), 3.0), yw(n + 1, 1.0);
  int ifc = 0;
  // The residual is already a Newton step, so its derivative in the state is taken as -I. The last
  // column is compared with the tau derivative in egvsc, so the evaluation by pitres has to come
  // before it.
  diviva::alcjac(n, n + 1, nullptr, x.data(), f.data(), yw.data(), dfy.data(), rpar_, ipar_, ifc);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(dfy[i + j * n], i == j ? -1.0 : 0.0);
    EXPECT_EQ(dfy[j + n * n], qs::egvsc.dfdtau()[j]);
  }
  // crores: ln(|slow|^2 / fast^2) = ln(1 / 100^2).
  ifail = -1;
  qs::crores(n + 1, x.data(), f.data(), rpar_, ipar_, ifail);
  EXPECT_EQ(ifail, 0);
  // The value is about -9.21. It would be zero for equal magnitudes, which is the condition that
  // cross() solves for.
  EXPECT_NEAR(f[n], std::log(1.0 / 1e4), 1e-8);
  // pitres clears a failed evaluation.
  qs::testing::LinearSource::fail = true;
  ifail = -1;
  testing::internal::CaptureStdout();
  qs::pitres(n + 1, rpar_, ipar_, x.data(), f.data(), ifail);
  testing::internal::GetCapturedStdout();
  // The source has failed, yet the flag must go from -1 to 0.
  EXPECT_EQ(ifail, 0);
}

struct Variant {
  int nmaild, noildm;
};
// GoogleTest finds this overload through the type's namespace and uses it to show the parameter in
// its output.
void PrintTo(const Variant& v, std::ostream* os) { *os << "NMAILD " << v.nmaild << ", NOILDM " << v.noildm; }
class PointVariants : public PointSolver, public ::testing::WithParamInterface<Variant> {};

// Difference Jacobian and the Z J f form of the fast rows: for a linear
// source both describe the same slow plane.
TEST_P(PointVariants, SameSlowPlane) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0) - 0.1, 2.7};
  // No limit is active, so job 3 has no boundary to stop at and must reach the target itself.
  const Solve s = solve(x0, cv, 3, Vec{0.5, 0.1, 0.1, 0.1}, 2, 0, 1, GetParam().nmaild, GetParam().noildm);
  ASSERT_EQ(s.ires, 0) << listing_;
  const Vec xe = exact_point(c, cv);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(s.x[j], xe[j], 1e-6) << j;
}

INSTANTIATE_TEST_SUITE_P(Switches, PointVariants,
                         ::testing::Values(Variant{0, 0}, Variant{0, 1}, Variant{2, 0}, Variant{2, 1}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // PrintTo text with its spaces and comma cannot be used. An example is
                           // Nmaild2Noildm1.
                           return "Nmaild" + std::to_string(info.param.nmaild) + "Noildm" + std::to_string(info.param.noildm);
                         });

TEST_F(PointSolver, PredictorCrossingFindsTheTargetPoint) {
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  constraint({-1.0, 0.0, 0.0, 0.0}, -2.6);
  // A long secant: every predicted step leaves the domain.
  const Solve s = solve(x0, cv, 3, Vec{4.0, 0.1, 0.1, 0.1});
  EXPECT_EQ(s.ires, -1) << listing_;
  EXPECT_EQ(s.rv[1], 1.0);
  EXPECT_NEAR(s.x[0], 2.6, 1e-6);
  // The flag and end point match those of the short secant, so this message is what shows that the
  // predictor branch was taken.
  EXPECT_NE(listing_.find("predictor stepsize termination, last chance"), std::string::npos);
  EXPECT_NEAR(model.left(2, s.f.data()), 0.0, 1e-6);
}

TEST_F(PointSolver, TrajectoryStateAnalysedIntoItsColumn) {
  // Vertex column layout: 1 coordinate, 4 state, 4 rates, 15 diagnostics, 8 eigenvalues.
  qs::blocor = {1, 2, 6, 10, 25, 0, 25};
  const int nprop = 32, m = 2;
  qs::GeneratorTable g;
  g.n = n;
  g.nc = m;
  g.ndim = 1;
  g.nzev = 1;
  g.nprop = nprop;
  // Three vertex columns are filled with a marker so that a write outside the column of vertex 2
  // can be detected.
  g.prop.assign(3 * nprop, -7.0);
  const Vec x0 = start();
  for (int j = 0; j < n; ++j) g.prop[nprop + 1 + j] = x0[j];
  g.iret.assign(3, 99);
  g.rv.assign(15, 0.0);
  g.cmat = pmat();
  g.t = g.tinv = identity();
  g.rpar = rpar_;
  g.ipar = ipar_;
  g.liw = 100;
  g.iwork = iwk_.data();
  g.lrw = 2000;
  g.rwork = rwk_.data();
  // Vertices count from 1, so vertex 2 owns entries 32 to 63 of prop and iret[1].
  qelsim::testing::with_listing("calevi.txt", [&] { qs::calevi(g, 2); });
  const Vec& prop = g.prop;
  const std::vector<int>& iret = g.iret;
  EXPECT_EQ(iret[1], 0);
  EXPECT_EQ(iret[0], 99);
  Vec f(n);
  int ierr = 0;
  qs::testing::linear_rhs(n, 0, x0.data(), f.data(), nullptr, nullptr, ierr);
  const double* col = prop.data() + nprop;
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(col[1 + j], x0[j]);
    EXPECT_DOUBLE_EQ(col[5 + j], f[j]);
  }
  EXPECT_DOUBLE_EQ(col[0], f[0]);  // source of the last controlled variable
  // The real parts fill indices 24 to 27 in the solver's order, so offsets 1 and 3 hold -1 and
  // -1000.
  EXPECT_NEAR(col[24 + 1], -1.0, 1e-8);
  EXPECT_NEAR(col[24 + 3], -1000.0, 1e-5);
  EXPECT_EQ(prop[0], -7.0);  // other columns untouched
  EXPECT_EQ(prop[2 * nprop], -7.0);
}

TEST_F(PointSolver, PlaceholderJacobiansEndTheRun) {
  int ifail = 0;
  // An exit test runs the statement in a child process and matches its stderr, so messages written
  // to stdout have to be redirected there.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { qs::dumjac(1, 1, 0.0, nullptr, nullptr, nullptr, nullptr, ifail, nullptr); }),
              ::testing::ExitedWithCode(1), "Error in -DUMJAC-");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qs::jac(1, 1, nullptr, nullptr, nullptr, nullptr, ifail); }),
              ::testing::ExitedWithCode(1), "Error in -JAC-");
}

TEST_F(PointSolver, SingularEquationsAreReportedAsFailedCorrector) {
  // Two equal controlled variables: the control rows are dependent.
  const Vec x0 = start();
  Vec c = pmat();
  for (int j = 0; j < n; ++j) c[1 + 2 * j] = c[0 + 2 * j];
  // The two targets differ by 0.5 although their rows are equal, so no state can satisfy both.
  Vec cv = {cx(c, 0, x0), cx(c, 1, x0) + 0.5};
  Solve s;
  s.x = x0;
  const Vec t = identity();
  // A non-zero secant avoids the EULEX predictor, so the singular matrix is met by the corrector.
  Vec dx(n, 0.1);
  qelsim::testing::with_listing("singular.txt", [&] {
    const qs::PointProblem pb{
        .n = n, .nc = 2, .nzev = 1, .ndim = 1, .pmat = c.data(), .tinv = t.data(), .t = t.data(), .cotm = t.data()};
    qs::manpoi(3, pb, s.values(cv), dx.data(), 0.0, s.ires, work());
  });
  const std::string out = qelkin::testing::read_file("singular.txt");
  EXPECT_EQ(s.ires, 1);
  EXPECT_EQ(s.rv[1], 7.0);
  // No step was accepted, so the start must survive unchanged.
  EXPECT_EQ(s.x, x0);
  EXPECT_NE(out.find(" decomposition of C Z_f failed in NEWDES"), std::string::npos) << out;
  EXPECT_NE(out.find(" CRRRRR"), std::string::npos);
}

TEST_F(PointSolver, CorrectorAndTargetJacobians) {
  Vec d(n * n, 5.0);
  int ifail = -1;
  qs::snljac(n, n, nullptr, d.data(), rpar_, ipar_, ifail);
  EXPECT_EQ(ifail, 0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) EXPECT_EQ(d[i + j * n], i == j ? -1.0 : 0.0);
  // Target search: [-I dfdtau; a 0] after an evaluation at the unknowns.
  const Vec x0 = start();
  const Vec c = pmat();
  const Vec cv = {cx(c, 0, x0), 3.0};
  // The solve supplies the equation data in egvsc; the lines after it replace only what the target
  // search needs.
  ASSERT_EQ(solve(x0, cv, 0).ires, 0);
  constraint({-1.0, 0.5, 0.0, 0.0}, -2.6);
  // Selects limit 1 as the boundary to hit, with vtarg as the value that a.x must reach.
  qs::egvsc.itarg = 1;
  qs::egvsc.vtarg = -2.6;
  for (int i = 0; i < 2; ++i) qs::egvsc.cvcom[i] = cv[i];
  Vec u = x0;
  u.push_back(0.5);
  // The leading dimension of 7 exceeds the order of 5, so a routine that mixes up the two would
  // put entries in the wrong places.
  const int n1 = n + 1, ld = n1 + 2;
  Vec dj(ld * n1, 9.0);
  qs::tarjac(n1, ld, u.data(), dj.data(), rpar_, ipar_, ifail);
  EXPECT_EQ(ifail, 0);
  const double* dft = qs::egvsc.dfdtau();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) EXPECT_EQ(dj[i + j * ld], i == j ? -1.0 : 0.0);
    EXPECT_EQ(dj[i + n * ld], dft[i]);
  }
  // The last row is the gradient of the limit, a = (-1, 0.5, 0, 0), with a zero for tau because
  // the limit does not depend on it.
  EXPECT_EQ(dj[n + 0 * ld], -1.0);
  EXPECT_EQ(dj[n + 1 * ld], 0.5);
  EXPECT_EQ(dj[n + n * ld], 0.0);
  // The tau column is the derivative of the residual in tau.
  Vec fp(n1), fm(n1);
  Vec up = u, um = u;
  up[n] += 1e-6;
  um[n] -= 1e-6;
  qs::tarres(n1, up.data(), fp.data(), rpar_, ipar_, ifail);
  qs::tarres(n1, um.data(), fm.data(), rpar_, ipar_, ifail);
  // The central difference spans 2e-6 in tau. The tolerance grows with the derivative, so large
  // entries are compared relatively.
  for (int i = 0; i < n; ++i) EXPECT_NEAR((fp[i] - fm[i]) / 2e-6, dft[i], 1e-6 * (1 + std::abs(dft[i])));
  // The last residual is a.x - vtarg. With x(1) = 2 and x(2) = 1 it is -2 + 0.5 + 2.6 = 1.1, and
  // shifting tau does not alter it.
  EXPECT_NEAR(fp[n], -u[0] + 0.5 * u[1] + 2.6, 1e-12);
}

TEST_F(PointSolver, AlconStartOutsideTheDomain) {
  constraint({-1.0, 0.0, 0.0, 0.0}, -1.8);
  Vec x = start();
  std::vector<int> iw(200);
  Vec rw(4000);
  int ineg = 0, ierr = -1;
  qelsim::testing::with_listing("alcon.txt", [&] {
    qs::egvcoa(1, n, 0, x.data(), 200, iw.data(), 4000, rw.data(), rpar_, ipar_, 0, 6, ineg, ierr);
  });
  // The start is refused before any continuation step: x is unchanged and the listing stays empty.
  EXPECT_EQ(ierr, 10);
  EXPECT_EQ(ineg, 1);
  EXPECT_EQ(x, start());
  EXPECT_EQ(qelkin::testing::read_file("alcon.txt"), "");
}

TEST_F(PointSolver, InconsistentCountsEndTheRun) {
  // c has room for 11 rows, so the exit is caused by the count and not by a short array.
  const Vec c(11 * n, 0.0), cv(11, 0.0);
  Vec x = start(), dx(n, 0.0);
  int kprint = 0, ires = 0, ineg = 0, ierr = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                const qs::PointProblem pb{.n = n, .nc = 11, .nzev = 1, .pmat = c.data()};
                qs::egvsol(pb, x.data(), cv.data(), dx.data(), work(), kprint, 6, 6, ires, ineg, ierr);
              }),
              ::testing::ExitedWithCode(1), "NC > MNCV in EGVSOL");
  // Fewer controlled variables than conserved directions.
  Vec f(n), cvout(1), rv(15), wr(n), wi(n), vl(n * n), vr(n * n);
  const Vec t = identity();
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                const qs::PointProblem pb{.n = n,
                                          .nc = 1,
                                          .nzev = 2,
                                          .ndim = 1,
                                          .pmat = c.data(),
                                          .tinv = t.data(),
                                          .t = t.data(),
                                          .cotm = t.data()};
                qs::manpoi(3, pb,
                           {.x = x.data(),
                            .f = f.data(),
                            .cv = cv.data(),
                            .cvout = cvout.data(),
                            .lrv = 15,
                            .rv = rv.data(),
                            .eig = {.wr = wr.data(), .wi = wi.data(), .vl = vl.data(), .vr = vr.data()}},
                           dx.data(), 0.0, ires, work());
              }),
              ::testing::ExitedWithCode(1), "fatal error detected");
  // States beyond the solver's capacity are refused before anything is read.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                // The state and matrix pointers are left null, so reading them before the size
                // check would crash instead of giving exit code 1.
                const qs::PointProblem pb{.n = qs::mxnpoi + 1, .nc = 2, .nzev = 1, .ndim = 1};
                qs::manpoi(3, pb, {.lrv = 15}, nullptr, 0.0, ires, {.rpar = rpar_, .ipar = ipar_});
              }),
              ::testing::ExitedWithCode(1), "outside the limits of -MANPOI-");
}

// f = (0, x1 x2, -10 x3): eigenvalues 0, x1 and -10, so the slow eigenvalue
// x1 has the magnitude of the fast one at x1 = 10.
void crossrhs(int, double, const double* y, double* f, double*, int*, int& ierr) {
  ierr = 0;
  f[0] = 0.0;
  // The Jacobian is lower triangular, so its eigenvalues are the diagonal entries 0, x1 and -10.
  // The product puts x2 below the diagonal without affecting them.
  f[1] = y[0] * y[1];
  f[2] = -10.0 * y[2];
}
void crossjac(int, double, const double* y, double*, double* d, double*, int*, int& ierr) {
  ierr = 0;
  for (int k = 0; k < 9; ++k) d[k] = 0.0;
  // Entries are stored as row + 3 * column, so this is the derivative of f(2) with respect to
  // x(1).
  d[1 + 0 * 3] = y[1];
  d[1 + 1 * 3] = y[0];
  d[2 + 2 * 3] = -10.0;
}

TEST_F(PointSolver, CrossingPointOfSlowAndFastEigenvalues) {
  qs::mansrc = {crossrhs, crossjac};
  // cross() is called without a preceding solve, so the counts, switches, bases and path are set
  // here by hand.
  auto& m = qs::egvsc;
  m.nct = 2;
  m.nzevt = 1;
  m.ndimt = 1;
  m.igeni = m.nmaild = m.nlmild = m.noildm = 0;
  std::fill(m.crow.begin(), m.crow.end(), 0.0);
  m.crow[0 + 2 * 0] = 1.0;  // x1
  m.crow[1 + 2 * 1] = 1.0;  // x2
  std::fill(m.ercol.begin(), m.ercol.end(), 0.0);
  std::fill(m.errow.begin(), m.errow.end(), 0.0);
  // Identity bases leave the three states untransformed.
  for (int i = 0; i < 3; ++i) m.ercol[i + 3 * i] = m.errow[i + 3 * i] = 1.0;
  m.cstart[0] = 5.0;
  m.cstart[1] = 0.2;
  m.cvcom[0] = 15.0;
  m.cvcom[1] = 0.2;
  // x1 = 5 + 10 tau on the path: the crossing lies at tau = 0.5.
  Vec x = {8.0, 0.2, 0.1, 0.3};
  int ierr = -1;
  // The four unknowns are three states and tau. The start lies on the control path, since 5 + 10 *
  // 0.3 = 8, but x3 = 0.1 is off the manifold and the magnitudes 8 and 10 still differ.
  qelsim::testing::with_listing("cross.txt", [&] { qs::cross(4, x.data(), rpar_, ipar_, 0, ierr); });
  ASSERT_EQ(ierr, 0) << qelkin::testing::read_file("cross.txt");
  EXPECT_NEAR(x[0], 10.0, 1e-6);
  EXPECT_NEAR(x[1], 0.2, 1e-8);
  // The fast equation -10 x3 = 0 forces this component to zero.
  EXPECT_NEAR(x[2], 0.0, 1e-8);
  EXPECT_NEAR(x[3], 0.5, 1e-7);
  EXPECT_NE(qelkin::testing::read_file("cross.txt").find("ierr in crossing point"), std::string::npos);
}

}  // namespace
