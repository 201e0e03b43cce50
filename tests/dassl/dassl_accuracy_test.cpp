// Accuracy of DASSL against closed-form solutions over the tolerances
// 1e-3 .. 1e-11, one step per call as the engine integrates (initial step
// 1e-11 s, the engine's default): a stiff linear system (eigenvalues -1,
// -100, -1e4), a stiff relaxation towards cos t and a DAE with an algebraic
// row.  (An initial step that fails the error test several times is not
// given here: the first step's error constant then still counts the failed
// step as the previous one, and the accepted first step may carry some ten
// times the tolerance.)

#include <algorithm>
#include <cmath>
#include <vector>

#include "dassl_fixture.h"
#include "support/closed_forms.h"

namespace {

namespace closed = qelkin::testing::closed;
using dassl_test::DasslRun;
namespace dassl = diviva::dassl;

const closed::LinearSystem kStiff{{-1.0, -100.0, -1.0e4}};
const closed::ForcedDecay kForced{1.0e4};

void stiff_res(double, const double* y, const double* yp, double* delta, int&, double*, int*) {
  kStiff.rhs(y, delta);
  for (int i = 0; i < 3; ++i) delta[i] = yp[i] - delta[i];
}

void forced_res(double t, const double* y, const double* yp, double* delta, int&, double*, int*) {
  delta[0] = yp[0] - kForced.rhs(t, y[0]);
}

void algebraic_res(double t, const double* y, const double* yp, double* delta, int&, double*, int*) {
  delta[0] = yp[0] - closed::AlgebraicRow::rhs1(y);
  delta[1] = closed::AlgebraicRow::constraint(t, y);
}

struct Case {
  const char* name;
  int n;
  diviva::DasslRes res;
  void (*exact)(double t, double* y);
  void (*exact_derivative)(double t, double* yp);
};

const Case kCases[] = {
    {"stiff linear", 3, stiff_res, [](double t, double* y) { kStiff.exact(t, y); },
     [](double t, double* yp) {
       double y[3];
       kStiff.exact(t, y);
       kStiff.rhs(y, yp);
     }},
    {"forced decay", 1, forced_res, [](double t, double* y) { y[0] = kForced.exact(t); },
     [](double t, double* yp) { yp[0] = kForced.rhs(t, kForced.exact(t)); }},
    {"algebraic row", 2, algebraic_res, closed::AlgebraicRow::exact,
     [](double t, double* yp) {
       double y[2];
       closed::AlgebraicRow::exact(t, y);
       yp[0] = closed::AlgebraicRow::rhs1(y);
       yp[1] = std::cos(t);
     }},
};

TEST(DasslAccuracy, GlobalErrorFollowsTheTolerance) {
  for (const Case& c : kCases) {
    for (double rtol : closed::kTolerances) {
      DasslRun r(c.n);
      c.exact(0.0, r.y.data());
      c.exact_derivative(0.0, r.yp.data());
      r.info[dassl::kInfoStepwise] = 1;
      r.info[dassl::kInfoInitialStep] = 1;
      r.rwork[dassl::kRworkStep] = 1e-11;
      r.rtol = {rtol};
      r.atol = {rtol};
      std::vector<double> ye(c.n);
      double err = 0.0;
      for (int calls = 0; calls < 20000 && r.t < 2.0; ++calls) {
        r.call(c.res, 2.0);
        if (r.idid < 0) break;
        c.exact(r.t, ye.data());
        err = std::max(err, closed::scaled_error(c.n, r.y.data(), ye.data()));
      }
      EXPECT_GT(r.idid, 0) << c.name << " RTOL=" << rtol;
      EXPECT_LE(err, 20.0 * rtol) << c.name << " RTOL=" << rtol;
    }
  }
}

}  // namespace
