// Thermodynamic functions of the species from NASA seven-coefficient
// polynomials with two temperature ranges.  The coefficients already carry
// the gas constant, so cp and s come out in J/(mol K) and h in J/mol.

#include <cmath>

#include "diviva/physchem/physchem.h"

namespace diviva {

namespace {

// Column of HCOEF(7, 2*NS) that holds the coefficient set for species i at T
// (T equal to the switch temperature takes the low set).
inline const double* coefficient_set(int ns, int i, double t, const double* hcoef, const double* tlim) {
  const double tmid = tlim[3 * (i - 1) + 1];
  const int col = (t <= tmid) ? i : ns + i;
  return hcoef + 7 * (col - 1);
}

}  // namespace

void calhcp(int ns, const double* w, double t, const double* hcoef, const double* tlim, double* cp, double& cpmix,
            double* h, int& nout) {
  nout = 0;
  for (int i = 1; i <= ns; ++i) {
    const double* lim = tlim + 3 * (i - 1);
    if (t < lim[0] || (t >= lim[1] && t >= lim[2])) ++nout;
    const double* a = coefficient_set(ns, i, t, hcoef, tlim);
    h[i - 1] = ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
    cp[i - 1] = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
  }
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += cp[i] * w[i];
  cpmix = sum;
}

void calhsi(int ns, int i, double t, const double* hcoef, const double* tlim, double& h, double& s,
            int /*nfile6*/) {
  const double* a = coefficient_set(ns, i, t, hcoef, tlim);
  h = ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
  s = ((((a[4] * t / 4.0 + a[3] / 3.0) * t + a[2] / 2.0) * t + a[1]) * t) + a[0] * std::log(t) + a[6];
}

void calxmo(int ns, const double* w, const double* xmol, double& xmolm) {
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += w[i] / xmol[i];
  xmolm = 1.0 / sum;
}

void calxci(int ns, const double* w, double rho, const double* xmol, double xmolm, double& ctot, double* c,
            double* x) {
  ctot = rho / xmolm;
  for (int i = 0; i < ns; ++i) {
    x[i] = w[i] * xmolm / xmol[i];
    c[i] = ctot * x[i];
  }
}

}  // namespace diviva
