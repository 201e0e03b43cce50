// Accuracy of LIMEX against closed-form solutions over the tolerances
// 1e-3 .. 1e-11, with the engine's calling protocol: a stiff linear system
// (eigenvalues -1, -100, -1e4) and a DAE with an algebraic row, the latter
// with and without the time column of option 18.  Without the time column
// the forcing sin t enters the stages only at their start, so from y = 0 the
// first step is given (1e-6, as the engine gives its initial step): with the
// step estimated from the Jacobian the algebraic component's relative error
// estimate is 1/2 for every step size until the solution falls below ATOL,
// and below RTOL = 1e-9 twenty reductions do not get there.

#include <cmath>
#include <vector>

#include "limex_support.h"
#include "support/closed_forms.h"

namespace {

namespace closed = qelkin::testing::closed;
using limex_test::Integration;

const closed::LinearSystem kStiff{{-1.0, -100.0, -1.0e4}};

void stiff_right(int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  kStiff.rhs(y, f);
}

// B = diag(1, 0): one constant entry.
void algebraic_left(int, double* bc, int* irc, int* icc) {
  bc[0] = 1.0;
  irc[0] = icc[0] = 1;
}

void algebraic_right(int, int, double t, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  f[0] = closed::AlgebraicRow::rhs1(y);
  f[1] = closed::AlgebraicRow::constraint(t, y);
}

struct Case {
  const char* name;
  int n, nzc;
  diviva::LimexLeft left;
  diviva::LimexRight right;
  void (*exact)(double t, double* y);
  int time_column;  // IOPT(18)
  double h0;        // initial step, 0: estimated by LIMEX
};

const Case kCases[] = {
    {"stiff linear", 3, 3, limex_test::identity_left, stiff_right, [](double t, double* y) { kStiff.exact(t, y); }, 0, 0.0},
    {"algebraic row", 2, 1, algebraic_left, algebraic_right, closed::AlgebraicRow::exact, 0, 1e-6},
    {"algebraic row, time column", 2, 1, algebraic_left, algebraic_right, closed::AlgebraicRow::exact, 1, 0.0},
};

TEST(LimexAccuracy, GlobalErrorFollowsTheTolerance) {
  for (const Case& c : kCases) {
    for (double rtol : closed::kTolerances) {
      Integration r;
      r.n = c.n;
      r.nzc = c.nzc;
      r.left = c.left;
      r.right = c.right;
      r.y.resize(c.n);
      c.exact(0.0, r.y.data());
      r.rtol = rtol;
      r.atol = {rtol};
      r.iopt[0] = 1;
      r.iopt[17] = c.time_column;
      r.h = c.h0;
      r.size_work(c.n + 10);
      std::vector<double> ye(c.n);
      double err = 0.0;
      int code = 1;
      for (int calls = 0; calls < 4000; ++calls) {
        r.call(2.0, r.started ? 2 : 0);
        r.started = true;
        if (r.iopt[6] < 0) break;
        c.exact(r.t, ye.data());
        err = std::max(err, closed::scaled_error(c.n, r.y.data(), ye.data()));
        if (r.t == 2.0) {
          code = 0;
          break;
        }
      }
      EXPECT_EQ(code, 0) << c.name << " RTOL=" << rtol << " code " << r.iopt[6];
      EXPECT_LE(err, 10.0 * rtol) << c.name << " RTOL=" << rtol;
    }
  }
}

}  // namespace
