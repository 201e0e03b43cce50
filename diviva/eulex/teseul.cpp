// Test driver of EULEX: integrates a small problem with a known solution
// backwards from 0 to -20 with the integration monitor on and lists the end
// point.

#include <cmath>

#include "diviva/eulex/eulex.h"
#include "diviva/fortio/fortio.h"

namespace diviva {

void fcn(int /*n*/, double t, const double* y, double* dy) {
  dy[0] = -y[1];
  dy[1] = -std::sqrt(y[1] * y[1] + 1.0) / (t + 25.0);
}

namespace {

void fcn_adapter(int n, double t, const double* y, double* dy, double* /*rpar*/, int* /*ipar*/, int& /*ifail*/) {
  fcn(n, t, y, dy);
}

}  // namespace

void teseul() {
  double t = 0.0;
  double y[2] = {0.0, 0.0};
  const int n = 2;
  const double tend = -20.0;
  double tol = 1e-5;
  double h = 1e-5;
  double hmax = -20.0;
  int kflag = 1;
  const int icall = 0;
  double rpar[1] = {0.0};
  int ipar[1] = {0};
  eulex(n, fcn_adapter, t, y, tend, tol, hmax, h, kflag, icall, rpar, ipar);
  fortio::write(6, "('  SOLUTION AT T=  ',E25.16,/,10X,4E25.16)", {t, y[0], y[1]});
}

}  // namespace diviva
