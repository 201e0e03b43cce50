// Thermodynamic functions of the species from NASA seven-coefficient
// polynomials with two temperature ranges.  The coefficients already carry
// the gas constant, so cp and s come out in J/(mol K) and h in J/mol.

#include <immintrin.h>

#include <cmath>

#include "diviva/physchem/physchem.h"
#include "diviva/util/cpu.h"

namespace diviva {

namespace {

// Column of HCOEF(7, 2*NS) that holds the coefficient set for species i at T
// (T equal to the switch temperature takes the low set).
inline const double* coefficient_set(int ns, int i, double t, const double* hcoef, const double* tlim) {
  const double tmid = tlim[3 * (i - 1) + 1];
  const int col = (t <= tmid) ? i : ns + i;
  return hcoef + 7 * (col - 1);
}

// Enthalpy and heat capacity of one species from its coefficient set a.
inline void h_and_cp(const double* a, double t, double& h, double& cp) {
  h = ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
  cp = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
}

// Coefficient K of the sets of four species.
__attribute__((target("avx2"))) inline __m256d coefficient_of(const double* const a[4], int k) {
  return _mm256_set_pd(a[3][k], a[2][k], a[1][k], a[0][k]);
}

// The same four species at a time (the operations of h_and_cp, each rounded
// as there).
__attribute__((target("avx2"))) void h_and_cp_avx2(int ns, double t, const double* hcoef, const double* tlim,
                                                    double* cp, double* h) {
  const __m256d vt = _mm256_set1_pd(t);
  int i = 1;
  for (; i + 3 <= ns; i += 4) {
    const double* const a[4] = {coefficient_set(ns, i, t, hcoef, tlim), coefficient_set(ns, i + 1, t, hcoef, tlim),
                                coefficient_set(ns, i + 2, t, hcoef, tlim), coefficient_set(ns, i + 3, t, hcoef, tlim)};
    const __m256d a0 = coefficient_of(a, 0), a1 = coefficient_of(a, 1), a2 = coefficient_of(a, 2);
    const __m256d a3 = coefficient_of(a, 3), a4 = coefficient_of(a, 4), a5 = coefficient_of(a, 5);
    __m256d v = _mm256_div_pd(_mm256_mul_pd(a4, vt), _mm256_set1_pd(5.0));
    v = _mm256_mul_pd(_mm256_add_pd(v, _mm256_div_pd(a3, _mm256_set1_pd(4.0))), vt);
    v = _mm256_mul_pd(_mm256_add_pd(v, _mm256_div_pd(a2, _mm256_set1_pd(3.0))), vt);
    v = _mm256_mul_pd(_mm256_add_pd(v, _mm256_div_pd(a1, _mm256_set1_pd(2.0))), vt);
    v = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(v, a0), vt), a5);
    _mm256_storeu_pd(h + i - 1, v);
    __m256d c = _mm256_add_pd(_mm256_mul_pd(a4, vt), a3);
    c = _mm256_add_pd(_mm256_mul_pd(c, vt), a2);
    c = _mm256_add_pd(_mm256_mul_pd(c, vt), a1);
    c = _mm256_add_pd(_mm256_mul_pd(c, vt), a0);
    _mm256_storeu_pd(cp + i - 1, c);
  }
  for (; i <= ns; ++i) h_and_cp(coefficient_set(ns, i, t, hcoef, tlim), t, h[i - 1], cp[i - 1]);
}

}  // namespace

void calhcp(int ns, const double* w, double t, const double* hcoef, const double* tlim, double* cp, double& cpmix,
            double* h, int& nout) {
  nout = 0;
  for (int i = 1; i <= ns; ++i) {
    const double* lim = tlim + 3 * (i - 1);
    if (t < lim[0] || (t >= lim[1] && t >= lim[2])) ++nout;
  }
  if (vector_build() >= VectorBuild::avx2) {
    h_and_cp_avx2(ns, t, hcoef, tlim, cp, h);
  } else {
    for (int i = 1; i <= ns; ++i) h_and_cp(coefficient_set(ns, i, t, hcoef, tlim), t, h[i - 1], cp[i - 1]);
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
