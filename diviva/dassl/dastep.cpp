// DASSL numerical core: the fixed-leading-coefficient BDF step with its
// modified Newton corrector, error test and order/step selection; consistent
// initial derivatives; the iteration matrix by difference quotients (dense or
// banded) or from the analytic routine; interpolation, weights and norms.

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "diviva/dassl/dassl_step.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "diviva/util/cpu.h"

namespace diviva {

namespace {

constexpr int kMaxIt = 4;        // corrector iterations per step
constexpr double kXrate = 0.25;  // tolerated change of CJ against the matrix's CJ

// Matrix types in IWM(4).
constexpr int kDenseUser = 1;
constexpr int kDenseDiff = 2;
constexpr int kBandUser = 4;
constexpr int kBandDiff = 5;

double sign_of(double a, double b) { return b >= 0.0 ? std::abs(a) : -std::abs(a); }

// Convergence test of the corrector after its iteration M (0 the first),
// whose change has the weighted norm DELNRM: converged when the change is at
// the rounding level of the predicted values (norm YNORM) or when the
// estimated remaining error S*DELNRM is small; diverged when the rate of
// convergence since the first iteration (OLDNRM) exceeds 0.9.
enum class Corrector { converged, diverged, go_on };
inline Corrector corrector_test(double delnrm, double ynorm, double uround, int m, double& oldnrm, double& s) {
  if (delnrm <= 100.0 * uround * ynorm) return Corrector::converged;
  if (m == 0) {
    oldnrm = delnrm;
  } else {
    const double rate = std::pow(delnrm / oldnrm, 1.0 / m);
    if (rate > 0.9) return Corrector::diverged;
    s = rate / (1.0 - rate);
  }
  return s * delnrm <= 0.33 ? Corrector::converged : Corrector::go_on;
}

}  // namespace

double d1mach(int /*idum*/) {
  volatile double u = 1.0;
  for (;;) {
    const double next = u / 2.0;
    volatile double comp = 1.0 + next;
    if (comp == 1.0) break;
    u = next;
  }
  // u is now the smallest power of two with 1 + u != 1
  return u;
}

namespace {

// R(i) = V(i)/WT(i); returns the largest |R(i)| (a NaN is passed over).
double scaled_and_largest_plain(int n, const double* v, const double* wt, double* r) {
  double vmax = 0.0;
  for (int i = 0; i < n; ++i) {
    r[i] = v[i] / wt[i];
    vmax = std::max(vmax, std::abs(r[i]));
  }
  return vmax;
}

// The same four components per instruction: the quotients are those of the
// plain loop, and the largest magnitude is the same number in any order
// (vmaxpd keeps its second operand where the other is a NaN).
__attribute__((target("avx2"))) double scaled_and_largest_avx2(int n, const double* v, const double* wt, double* r) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d vm = _mm256_setzero_pd();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d q = _mm256_div_pd(_mm256_loadu_pd(v + i), _mm256_loadu_pd(wt + i));
    _mm256_storeu_pd(r + i, q);
    vm = _mm256_max_pd(_mm256_andnot_pd(sign, q), vm);
  }
  alignas(32) double lane[4];
  _mm256_store_pd(lane, vm);
  const double tail = scaled_and_largest_plain(n - i, v + i, wt + i, r + i);
  return std::max(std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3])), tail);
}

}  // namespace

double vnorm(int n, const double* v, const double* wt, const double* /*rpar*/, const int* /*ipar*/) {
  if (n <= 0) return 0.0;
  thread_local std::vector<double> scaled;
  if (scaled.size() < static_cast<std::size_t>(n)) scaled.resize(static_cast<std::size_t>(n));
  double* r = scaled.data();
  const double vmax = vector_build() >= VectorBuild::avx2 ? scaled_and_largest_avx2(n, v, wt, r)
                                                          : scaled_and_largest_plain(n, v, wt, r);
  if (vmax <= 0.0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double q = r[i] / vmax;
    sum += q * q;
  }
  return vmax * std::sqrt(sum / n);
}

void wtset(int n, int iwt, const double* rtol, const double* atol, const double* v, double* wt,
           const double* /*rpar*/, const int* /*ipar*/) {
  for (int i = 0; i < n; ++i) {
    const double rt = iwt != 0 ? rtol[i] : rtol[0];
    const double at = iwt != 0 ? atol[i] : atol[0];
    wt[i] = rt * std::abs(v[i]) + at;
  }
}

void intrp(double x, double xout, double* yout, double* ypout, int n, int kold, const double* phi, const double* psi) {
  Array2<const double> ph(phi, n, kold + 1);
  Array1<const double> ps(psi, 6);
  const double temp1 = xout - x;
  for (int i = 1; i <= n; ++i) {
    yout[i - 1] = ph(i, 1);
    ypout[i - 1] = 0.0;
  }
  double c = 1.0;
  double d = 0.0;
  double gamma = temp1 / ps(1);
  for (int j = 2; j <= kold + 1; ++j) {
    d = d * gamma + c / ps(j - 1);
    c = c * gamma;
    gamma = (temp1 + ps(j - 1)) / ps(j);
    for (int i = 1; i <= n; ++i) {
      yout[i - 1] += c * ph(i, j);
      ypout[i - 1] += d * ph(i, j);
    }
  }
}

namespace {

// Extents of the nonzero entries of the last band factorisation of njac (a
// banded iteration matrix is solved with many times, and its band holds
// many zeros where the equations are coupled loosely).
struct BandExtents {
  const double* pd = nullptr;  // the factors they belong to; null: none
  int neq = 0, ml = 0, mu = 0;
  std::vector<int> nl, nu;
} band_extents;

// Row scaling of the iteration matrix (INFO(12) = 1).  Partial pivoting
// picks its pivots by size, so the rounding of the factors is measured
// against the largest rows.  In a differential-algebraic system the rows of
// y' carry CJ = 1/H times their values' scale, the algebraic rows only their
// own: at tight tolerances H falls to 1e-17 s in the zone models, and the
// algebraic rows were lost in the rounding of rows 1e23 times larger (the
// corrector then failed to converge).  Each row is therefore divided by a
// power of two near its largest entry, which is exact, before the
// factorisation, and each right-hand side gets the same factors.
void scale_rows(double* pd, int neq, bool band, int ml, int mu, double* rows) {
  const int lda = band ? 2 * ml + mu + 1 : neq;
  auto at = [&](int i, int j) -> double& {  // row i, column j, from 1
    const int r = band ? i - j + ml + mu : i - 1;
    return pd[r + static_cast<std::ptrdiff_t>(j - 1) * lda];
  };
  for (int i = 1; i <= neq; ++i) {
    const int j1 = band ? std::max(1, i - ml) : 1;
    const int j2 = band ? std::min(neq, i + mu) : neq;
    double big = 0.0;
    for (int j = j1; j <= j2; ++j) big = std::max(big, std::abs(at(i, j)));
    const double f = big > 0.0 && std::isfinite(big) ? std::ldexp(1.0, -std::ilogb(big)) : 1.0;
    rows[i - 1] = f;
    for (int j = j1; j <= j2; ++j) at(i, j) *= f;
  }
}

// The row factors of the matrix in WM applied to NRHS right-hand sides.
void scale_rhs(int neq, int nrhs, double* delta, const double* wm) {
  if (nwm001.lrows <= 0) return;
  const double* rows = wm + (nwm001.lrows - 1);
  for (int j = 0; j < nrhs; ++j)
    for (int i = 0; i < neq; ++i) delta[static_cast<std::ptrdiff_t>(j) * neq + i] *= rows[i];
}

}  // namespace

void solve(int neq, double* delta, const double* wm, const int* iwm) {
  Array1<const int> iw(iwm, nwm001.lipvt + neq - 1);
  const int mtype = iw(nwm001.lmtype);
  const int* ipvt = iwm + (nwm001.lipvt - 1);
  const double* pd = wm + (nwm001.npd - 1);
  scale_rhs(neq, 1, delta, wm);
  if (mtype == kBandUser || mtype == kBandDiff) {
    const int ml = iw(nwm001.lml);
    const int mu = iw(nwm001.lmu);
    const BandExtents& e = band_extents;
    if (e.pd == pd && e.neq == neq && e.ml == ml && e.mu == mu) {
      dgbsl(pd, 2 * ml + mu + 1, neq, ml, mu, ipvt, delta, e.nl.data(), e.nu.data());
    } else {
      dgbsl(pd, 2 * ml + mu + 1, neq, ml, mu, ipvt, delta, 0);
    }
  } else {
    dgesl(pd, neq, neq, ipvt, delta, 0);
  }
}

void solve_many(int neq, int nrhs, double* delta, const double* wm, const int* iwm) {
  const int mtype = iwm[nwm001.lmtype - 1];
  if (mtype == kBandUser || mtype == kBandDiff) {
    for (int j = 0; j < nrhs; ++j) solve(neq, delta + static_cast<std::ptrdiff_t>(j) * neq, wm, iwm);
    return;
  }
  scale_rhs(neq, nrhs, delta, wm);
  dgesl_many(wm + (nwm001.npd - 1), neq, neq, iwm + (nwm001.lipvt - 1), delta, neq, nrhs);
}

void njac(const DasslProblem& pb, const DasslWork& wk, double x, double* y, double* yprime, double cj, double h,
          double* scratch, int& ier, int& ires, double uround) {
  const int neq = pb.neq;
  const DasslRes res = pb.res;
  double* const rpar = pb.rpar;
  int* const ipar = pb.ipar;
  const double* const delta = wk.delta;
  const double* const wt = wk.wt;
  double* const e = scratch;
  double* const wm = wk.wm;
  int* const iwm = wk.iwm;
  ier = 0;
  const int mtype = iwm[nwm001.lmtype - 1];
  int* ipvt = iwm + (nwm001.lipvt - 1);
  double* pd = wm + (nwm001.npd - 1);
  const double squr = std::sqrt(uround);

  const double* const sizes = pb.sizes;
  // A component that is zero with a zero derivative, as a species that the
  // first steps have not formed yet, while its residual already holds a
  // large rate: an increment set by its weight (ATOL) alone changes the
  // residual by CJ*DEL, far below the rounding of that rate, and its column
  // of the matrix came out zero (the matrix singular, IDID -8).
  // Hydrogen-air from 8000 K at 1000 bar failed so at the first step: OH at
  // zero with its rate near 1E+12 mol/(m**3 s).  Such a component, where
  // fewer than three digits of CJ*DEL would stand above the rounding of the
  // rate, is moved by SQRT(UROUND) times H times that rate, as DASSL moves
  // every component by SQRT(UROUND) times H times its derivative; every
  // other column keeps its increment.
  auto increment = [&](int i) {  // 0-based component
    double del = squr * std::max({std::abs(y[i]), std::abs(h * yprime[i]), std::abs(wt[i]),
                                  sizes != nullptr ? sizes[i] : 0.0});
    if (y[i] == 0.0 && yprime[i] == 0.0) {
      const double rate = std::abs(delta[i]);
      if (std::abs(cj * del) < 1.0e3 * uround * rate) del = squr * std::abs(h) * rate;
    }
    del = sign_of(del, h * yprime[i]);
    del = (y[i] + del) - y[i];
    return del;
  };

  switch (mtype) {
    case kDenseUser:
    case kDenseDiff: {
      if (mtype == kDenseUser) {
        std::fill(pd, pd + static_cast<std::size_t>(neq) * neq, 0.0);
        dassl_jac()(x, y, yprime, pd, cj, rpar, ipar);
      } else {
        ires = 0;
        Array2<double> a(pd, neq, neq);
        for (int i = 1; i <= neq; ++i) {
          const double del = increment(i - 1);
          const double ysave = y[i - 1];
          const double ypsave = yprime[i - 1];
          y[i - 1] += del;
          yprime[i - 1] += cj * del;
          res(x, y, yprime, e, ires, rpar, ipar);
          if (ires < 0) {
            y[i - 1] = ysave;
            yprime[i - 1] = ypsave;
            return;
          }
          const double delinv = 1.0 / del;
          for (int l = 1; l <= neq; ++l) a(l, i) = (e[l - 1] - delta[l - 1]) * delinv;
          y[i - 1] = ysave;
          yprime[i - 1] = ypsave;
        }
      }
      if (nwm001.lrows > 0) scale_rows(pd, neq, false, 0, 0, wm + (nwm001.lrows - 1));
      dgefa(pd, neq, neq, ipvt, ier);
      return;
    }
    case kBandUser:
    case kBandDiff: {
      const int ml = iwm[nwm001.lml - 1];
      const int mu = iwm[nwm001.lmu - 1];
      const int meband = 2 * ml + mu + 1;
      band_extents.pd = nullptr;  // the band is about to change
      if (mtype == kBandUser) {
        std::fill(pd, pd + static_cast<std::size_t>(meband) * neq, 0.0);
        dassl_jac()(x, y, yprime, pd, cj, rpar, ipar);
      } else {
        ires = 0;
        const int mband = ml + mu + 1;
        const int mba = std::min(mband, neq);
        const int msave = neq / mband + 1;
        double* ysave = wm + (nwm001.lsave - 1);
        double* ypsave = ysave + msave;
        for (int j = 1; j <= mba; ++j) {
          for (int n = j; n <= neq; n += mband) {
            const int k = (n - j) / mband;
            ysave[k] = y[n - 1];
            ypsave[k] = yprime[n - 1];
            const double del = increment(n - 1);
            y[n - 1] += del;
            yprime[n - 1] += cj * del;
          }
          res(x, y, yprime, e, ires, rpar, ipar);
          if (ires < 0) {
            for (int n = j; n <= neq; n += mband) {
              const int k = (n - j) / mband;
              y[n - 1] = ysave[k];
              yprime[n - 1] = ypsave[k];
            }
            return;
          }
          for (int n = j; n <= neq; n += mband) {
            const int k = (n - j) / mband;
            y[n - 1] = ysave[k];
            yprime[n - 1] = ypsave[k];
            const double del = increment(n - 1);
            const double delinv = 1.0 / del;
            const int i1 = std::max(1, n - mu);
            const int i2 = std::min(neq, n + ml);
            const int ii = n * (meband - 1) - ml;
            for (int i = i1; i <= i2; ++i) pd[ii + i - 1] = (e[i - 1] - delta[i - 1]) * delinv;
          }
        }
      }
      if (nwm001.lrows > 0) scale_rows(pd, neq, true, ml, mu, wm + (nwm001.lrows - 1));
      dgbfa(pd, meband, neq, ml, mu, ipvt, ier);
      BandExtents& be = band_extents;
      if (ier == 0) {
        be.nl.resize(static_cast<std::size_t>(neq));
        be.nu.resize(static_cast<std::size_t>(neq));
        dgbext(pd, meband, neq, ml, mu, be.nl.data(), be.nu.data());
        be.pd = pd;
        be.neq = neq;
        be.ml = ml;
        be.mu = mu;
      }
      return;
    }
    default:
      ier = 1;
      return;
  }
}

void inider(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double& h, int& idid,
            double hmin, double uround) {
  constexpr int kMaxItIni = 10;
  constexpr int kMjac = 5;
  constexpr double kDamp = 0.75;

  const int neq = pb.neq;
  double* const rpar = pb.rpar;
  int* const ipar = pb.ipar;
  const double* const wt = wk.wt;
  double* const delta = wk.delta;
  double* const e = wk.e;
  Array1<int> iw(wk.iwm, nwm001.lipvt - 1);
  idid = 1;
  int nef = 0, ncf = 0, nsf = 0;
  const double ynorm = vnorm(neq, y, wt, rpar, ipar);
  double* ysave = wk.phi;
  double* ypsave = wk.phi + neq;
  std::copy(y, y + neq, ysave);
  std::copy(yprime, yprime + neq, ypsave);

  for (;;) {  // attempts with step H
    const double cj = 1.0 / h;
    const double xnew = x + h;
    for (int i = 0; i < neq; ++i) y[i] = y[i] + h * yprime[i];
    int jcalc = -1;
    int m = 0;
    bool convgd = true;
    int ires = 0;
    int ier = 0;
    double s = 0.0;
    double oldnrm = 0.0;
    double err = 0.0;
    bool iterated = false;

    for (;;) {  // Newton iteration
      iw(nwm001.lnre) += 1;
      ires = 0;
      pb.res(xnew, y, yprime, delta, ires, rpar, ipar);
      if (ires < 0) {
        convgd = false;
        break;
      }
      if (jcalc == -1) {
        iw(nwm001.lnje) += 1;
        jcalc = 0;
        njac(pb, wk, xnew, y, yprime, cj, h, e, ier, ires, uround);
        s = 1.0e6;
        if (ires < 0 || ier != 0) {
          convgd = false;
          break;
        }
        nsf = 0;
      }
      for (int i = 0; i < neq; ++i) delta[i] *= kDamp;
      solve(neq, delta, wk.wm, wk.iwm);
      for (int i = 0; i < neq; ++i) {
        y[i] -= delta[i];
        yprime[i] -= cj * delta[i];
      }
      const Corrector test = corrector_test(vnorm(neq, delta, wt, rpar, ipar), ynorm, uround, m, oldnrm, s);
      if (test == Corrector::converged) {
        iterated = true;
        break;
      }
      if (test == Corrector::diverged) {
        convgd = false;
        break;
      }
      m = m + 1;
      if (m >= kMaxItIni) {
        convgd = false;
        break;
      }
      if (m % kMjac == 0) jcalc = -1;
    }

    bool error_failed = false;
    if (convgd && iterated) {
      if (pb.nonneg != 0) {
        for (int i = 0; i < neq; ++i) delta[i] = std::min(y[i], 0.0);
        const double delnrm = vnorm(neq, delta, wt, rpar, ipar);
        if (delnrm > 0.33) {
          convgd = false;
        } else {
          for (int i = 0; i < neq; ++i) {
            y[i] -= delta[i];
            yprime[i] -= cj * delta[i];
          }
        }
      }
      if (convgd) {
        for (int i = 0; i < neq; ++i) e[i] = y[i] - ysave[i];
        err = vnorm(neq, e, wt, rpar, ipar);
        if (err <= 1.0) return;
        error_failed = true;
      }
    }

    // Failure of this attempt: restore and reduce H.
    std::copy(ysave, ysave + neq, y);
    std::copy(ypsave, ypsave + neq, yprime);
    if (error_failed) {
      nef += 1;
      double r = 0.9 / (2.0 * err + 0.0001);
      r = std::max(0.1, std::min(0.5, r));
      h = h * r;
      if (std::abs(h) < hmin || nef >= 10) {
        idid = -12;
        return;
      }
    } else if (ier == 0) {
      if (ires <= -2) {
        idid = -12;
        return;
      }
      ncf += 1;
      h = 0.25 * h;
      if (ncf >= 10 || std::abs(h) < hmin) {
        idid = -12;
        return;
      }
    } else {
      nsf += 1;
      h = 0.25 * h;
      if (nsf >= 3 || std::abs(h) < hmin) {
        idid = -12;
        return;
      }
    }
  }
}

namespace {

// The norm of the error test over the NEQT integrated components: the norm
// over all of them, but never less than the norm over the NEQ state
// components alone.  One root mean square over the state and the
// sensitivities lets loosely held sensitivities (large ATOS or RTOS, many
// parameters) dilute the state's share, and the state then leaves its own
// tolerances: hydrogen-air at 1 atm and 1000 K with GSens. and ATOS 1e-6
// ignited 0.61 % early at RTOL 1e-3 (the plain run 0.12 %).  The norm over
// all components keeps the sensitivities held as tightly as before.
double error_norm(int neq, int neqt, const double* v, const double* wt, const double* rpar, const int* ipar) {
  const double all = vnorm(neqt, v, wt, rpar, ipar);
  if (neqt == neq) return all;
  return std::max(all, vnorm(neq, v, wt, rpar, ipar));
}

}  // namespace

void dastep(const DasslProblem& pb, DasslWork& wk, DasslMethod& md, double& x, double* y, double* yprime, double& h,
            int& jstart, int& idid, double hmin, double uround) {
  const int neq = pb.neq;
  const int neqt = pb.neqt;
  const DasslRes res = pb.res;
  double* const rpar = pb.rpar;
  int* const ipar = pb.ipar;
  const double* const wt = wk.wt;
  double* const delta = wk.delta;
  double* const e = wk.e;
  double& cj = md.cj;
  double& cjold = md.cjold;
  double& hold = md.hold;
  double& s = md.s;
  int& iphase = md.iphase;
  int& jcalc = md.jcalc;
  int& k = md.k;
  int& kold = md.kold;
  int& ns = md.ns;
  Array1<int> iw(wk.iwm, nwm001.lipvt - 1);
  Array1<double> al(md.alpha, 6), be(md.beta, 6), ga(md.gamma, 6), ps(md.psi, 6), si(md.sigma, 6);
  const int maxord = iw(nwm001.lmxord);
  Array2<double> ph(wk.phi, neqt, maxord + 1);

  idid = 1;
  double xold = x;
  int ncf = 0, nsf = 0, nef = 0;

  if (jstart == 0) {
    iw(nwm001.letf) = 0;
    iw(nwm001.lctf) = 0;
    k = 1;
    kold = 0;
    hold = 0.0;
    jstart = 1;
    ps(1) = h;
    cj = 1.0 / h;
    cjold = cj;
    s = 100.0;
    jcalc = -1;
    iphase = 0;
    ns = 0;
  }

  for (;;) {  // attempts of this step
    // Method coefficients.
    const int kp1 = k + 1;
    const int kp2 = k + 2;
    const int km1 = k - 1;
    if (h != hold || k != kold) ns = 0;
    ns = std::min(ns + 1, kold + 2);
    const int nsp1 = ns + 1;
    if (kp1 >= ns) {
      be(1) = 1.0;
      al(1) = 1.0;
      double temp1 = h;
      ga(1) = 0.0;
      si(1) = 1.0;
      for (int i = 2; i <= kp1; ++i) {
        const double temp2 = ps(i - 1);
        ps(i - 1) = temp1;
        be(i) = be(i - 1) * ps(i - 1) / temp2;
        temp1 = temp2 + h;
        al(i) = h / temp1;
        si(i) = (i - 1) * si(i - 1) * al(i);
        ga(i) = ga(i - 1) + al(i - 1) / h;
      }
      ps(kp1) = temp1;
    }
    double alphas = 0.0;
    double alpha0 = 0.0;
    for (int i = 1; i <= k; ++i) {
      alphas -= 1.0 / i;
      alpha0 -= al(i);
    }
    const double cjlast = cj;
    cj = -alphas / h;
    const double ck = std::max(std::abs(al(kp1) + alphas - alpha0), al(kp1));

    const double lo = (1.0 - kXrate) / (1.0 + kXrate);
    const double hi = 1.0 / lo;
    if (cj / cjold < lo || cj / cjold > hi) jcalc = -1;
    if (cj != cjlast) s = 100.0;

    if (kp1 >= nsp1) {
      for (int j = nsp1; j <= kp1; ++j)
        for (int i = 1; i <= neqt; ++i) ph(i, j) = be(j) * ph(i, j);
    }
    x = x + h;

    // Predictor and corrector; may start over with a fresh matrix.
    bool convgd = true;
    int ires = 0;
    int ier = 0;
    for (;;) {
      ires = 0;
      ier = 0;
      for (int i = 1; i <= neqt; ++i) {
        y[i - 1] = ph(i, 1);
        yprime[i - 1] = 0.0;
      }
      for (int j = 2; j <= kp1; ++j)
        for (int i = 1; i <= neqt; ++i) {
          y[i - 1] += ph(i, j);
          yprime[i - 1] += ga(j) * ph(i, j);
        }
      const double pnorm = vnorm(neq, y, wt, rpar, ipar);

      convgd = true;
      int m = 0;
      iw(nwm001.lnre) += 1;
      res(x, y, yprime, delta, ires, rpar, ipar);
      if (ires < 0) {
        convgd = false;
        break;
      }
      if (jcalc == -1) {
        iw(nwm001.lnje) += 1;
        jcalc = 0;
        njac(pb, wk, x, y, yprime, cj, h, e, ier, ires, uround);
        cjold = cj;
        s = 100.0;
        if (ires < 0 || ier != 0) {
          convgd = false;
          break;
        }
        nsf = 0;
      }
      std::fill(e, e + neqt, 0.0);
      s = 100.0;

      bool converged = false;
      double oldnrm = 0.0;
      for (;;) {
        const double temp1 = 2.0 / (1.0 + cj / cjold);
        for (int i = 0; i < neq; ++i) delta[i] *= temp1;
        solve(neq, delta, wk.wm, wk.iwm);
        for (int i = 0; i < neq; ++i) {
          y[i] -= delta[i];
          e[i] -= delta[i];
          yprime[i] -= cj * delta[i];
        }
        const Corrector test = corrector_test(vnorm(neq, delta, wt, rpar, ipar), pnorm, uround, m, oldnrm, s);
        if (test == Corrector::converged) {
          converged = true;
          break;
        }
        if (test == Corrector::diverged) break;
        m = m + 1;
        if (m >= kMaxIt) break;
        iw(nwm001.lnre) += 1;
        ires = 0;
        res(x, y, yprime, delta, ires, rpar, ipar);
        if (ires < 0) break;
      }
      if (converged) break;
      if (ires < 0 || jcalc == 0) {
        convgd = false;
        break;
      }
      jcalc = -1;  // retry the same step with a fresh matrix
    }

    if (convgd && pb.nonneg != 0) {
      for (int i = 0; i < neq; ++i) delta[i] = std::min(y[i], 0.0);
      const double delnrm = vnorm(neq, delta, wt, rpar, ipar);
      if (delnrm > 0.33) {
        convgd = false;
      } else {
        for (int i = 0; i < neq; ++i) e[i] -= delta[i];
      }
    }

    if (convgd && neqt != neq) {
      // Sensitivities: residual at the converged point, matrix at the
      // converged point when the one in WM is from an earlier step.
      iw(nwm001.lnre) += 1;
      ires = 0;
      res(x, y, yprime, delta, ires, rpar, ipar);
      if (ires < 0) convgd = false;
      if (convgd && jcalc != 0) {
        iw(nwm001.lnje) += 1;
        njac(pb, wk, x, y, yprime, cj, h, wk.dtem, ier, ires, uround);
        cjold = cj;
        if (ires < 0 || ier != 0) convgd = false;
      }
      if (convgd) {
        sensit(pb, wk, x, y, yprime, cj, uround, ires);
        if (ires < 0) convgd = false;
      }
    }
    jcalc = 1;

    double est = 0.0, erkm1 = 0.0, terkm1 = 0.0, terk = 0.0;
    int knew = k;
    bool error_failed = false;
    if (convgd) {
      // Local error estimate and the order for the next step.
      const double enorm = error_norm(neq, neqt, e, wt, rpar, ipar);
      const double erk = si(k + 1) * enorm;
      terk = (k + 1) * erk;
      est = erk;
      knew = k;
      if (k != 1) {
        for (int i = 1; i <= neqt; ++i) delta[i - 1] = ph(i, kp1) + e[i - 1];
        erkm1 = si(k) * error_norm(neq, neqt, delta, wt, rpar, ipar);
        terkm1 = k * erkm1;
        if (k <= 2) {
          if (terkm1 <= 0.5 * terk) {
            knew = km1;
            est = erkm1;
          }
        } else {
          for (int i = 1; i <= neqt; ++i) delta[i - 1] += ph(i, k);
          const double erkm2 = si(k - 1) * error_norm(neq, neqt, delta, wt, rpar, ipar);
          const double terkm2 = (k - 1) * erkm2;
          if (std::max(terkm1, terkm2) <= terk) {
            knew = km1;
            est = erkm1;
          }
        }
      }
      const double err = ck * enorm;
      if (err > 1.0) error_failed = true;
    }

    if (convgd && !error_failed) {
      // Step accepted.
      idid = 1;
      iw(nwm001.lnst) += 1;
      const int kdiff = k - kold;
      kold = k;
      hold = h;

      bool to_rule = true;
      if (knew == km1 || k == maxord) iphase = 1;
      if (iphase == 0) {
        k = kp1;
        h = 2.0 * h;
        to_rule = false;
      } else if (knew == km1) {
        k = km1;
        est = erkm1;
      } else if (k != maxord && kp1 < ns && kdiff != 1) {
        for (int i = 1; i <= neqt; ++i) delta[i - 1] = e[i - 1] - ph(i, kp2);
        const double erkp1 = error_norm(neq, neqt, delta, wt, rpar, ipar) / (k + 2);
        const double terkp1 = (k + 2) * erkp1;
        if (k <= 1) {
          if (terkp1 < 0.5 * terk) {
            k = kp1;
            est = erkp1;
          }
        } else if (terkm1 <= std::min(terk, terkp1)) {
          k = km1;
          est = erkm1;
        } else if (terkp1 < terk && k != maxord) {
          k = kp1;
          est = erkp1;
        }
      }
      if (to_rule) {
        const double r = std::pow(2.0 * est + 0.0001, -1.0 / (k + 1));
        if (r >= 2.0) {
          h = 2.0 * h;
        } else if (r <= 1.0) {
          h = h * std::max(0.5, std::min(0.9, r));
        }
      }

      // Update the modified divided differences.
      if (kold != maxord) {
        for (int i = 1; i <= neqt; ++i) ph(i, kp2) = e[i - 1];
      }
      for (int i = 1; i <= neqt; ++i) ph(i, kp1) += e[i - 1];
      for (int j = kp1 - 1; j >= 1; --j)
        for (int i = 1; i <= neqt; ++i) ph(i, j) += ph(i, j + 1);
      return;
    }

    // Failed attempt: restore X, PHI and PSI.
    iphase = 1;
    x = xold;
    if (kp1 >= nsp1) {
      for (int j = nsp1; j <= kp1; ++j)
        for (int i = 1; i <= neqt; ++i) ph(i, j) = ph(i, j) / be(j);
    }
    for (int i = 2; i <= kp1; ++i) ps(i - 1) = ps(i) - h;

    if (!convgd) {
      iw(nwm001.lctf) += 1;
      if (ier != 0) {
        nsf += 1;
        h = 0.25 * h;
        if (nsf >= 3 || std::abs(h) < hmin) idid = -8;
      } else if (ires <= -2) {
        idid = -11;
      } else {
        ncf += 1;
        h = 0.25 * h;
        if (ncf >= 10 || std::abs(h) < hmin) {
          idid = -7;
          if (ires < 0) idid = -10;
          if (nef >= 3) idid = -9;
        }
      }
    } else {
      nef += 1;
      iw(nwm001.letf) += 1;
      if (nef == 1) {
        k = knew;
        double r = 0.9 * std::pow(2.0 * est + 0.0001, -1.0 / (k + 1));
        r = std::max(0.25, std::min(0.9, r));
        h = h * r;
      } else if (nef == 2) {
        k = knew;
        h = 0.25 * h;
      } else {
        k = 1;
        h = 0.25 * h;
      }
      if (std::abs(h) < hmin) idid = -6;
    }

    if (idid < 0) {
      intrp(x, x, y, yprime, neqt, k, wk.phi, md.psi);
      return;
    }
    xold = x;
  }
}

}  // namespace diviva
