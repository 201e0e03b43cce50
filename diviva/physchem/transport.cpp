// Molecular transport properties of a gas mixture from the fitted species
// and pair data of the transport store: mixture viscosity and conductivity,
// mixture-averaged diffusion coefficients, thermal-diffusion ratios, and the
// matrices that turn mass-fraction and temperature gradients into species
// mass fluxes and a heat flux.

#include <algorithm>
#include <cmath>

#include "diviva/fortio/fortio.h"
#include "diviva/util/blas.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/util.h"

namespace diviva {

namespace {

// exp(a1 + L (a2 + L (a3 + L a4))) for the four coefficients at c.
inline double fit_value(const double* c, double l) { return std::exp(c[0] + l * (c[1] + l * (c[2] + l * c[3]))); }

// Mixing rule 1/2 (sum X_i v_i + 1 / sum X_i / v_i) with v_i from the fits at L.
double mixture_rule(int n, const double* x, const double* fits, double l) {
  double direct = 0.0;
  double inverse = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = fit_value(fits + 4 * i, l);
    direct += x[i] * v;
    inverse += x[i] / v;
  }
  // Without any species present there is nothing to average.
  if (inverse == 0.0) return 0.5 * direct;
  return 0.5 * (direct + 1.0 / inverse);
}

// Piecewise-linear reduced thermal-diffusion factor of the reduced temperature.
double thermal_factor(double ts) {
  if (ts <= 1.0) return 0.0;
  if (ts <= 1.7) return 0.015 + 0.3 * (ts - 1.0);
  if (ts <= 2.5) return 0.225 + 0.188 * (ts - 1.7);
  if (ts <= 4.0) return 0.375 + 0.097 * (ts - 2.5);
  if (ts <= 6.5) return 0.52 + 0.0264 * (ts - 4.0);
  return 0.6;
}

// Unhalved sum over the partners of species i (0-based) of the
// thermal-diffusion contributions.
double thermal_sum(int n, int i, double t, const double* eps, const double* xmol, const double* x) {
  double theta = 0.0;
  for (int j = 0; j < n; ++j) {
    const double ts = t / std::sqrt(eps[i] * eps[j]);
    theta += (xmol[i] - xmol[j]) * thermal_factor(ts) * x[i] * x[j] / (xmol[i] + xmol[j]);
  }
  return theta;
}

[[noreturn]] void difma_stop() {
  fortio::write(6, "*", {"Error in DIFMA"});
  fortio::stop(1);
}

}  // namespace

void calvis(int n, const double* /*w*/, const double* x, double t, const double* etafit, double& visc, int& ierr) {
  visc = mixture_rule(n, x, etafit, std::log(std::max(t, 10.0)));
  ierr = 0;
}

void callam(int n, const double* /*w*/, const double* x, double t, const double* /*xmol*/, const double* /*sigma*/,
            const double* /*eps*/, const double* xlamfit, const double* /*xlmofit*/, const double* /*di*/,
            double* /*work*/, double& xlam, int& ierr) {
  xlam = mixture_rule(n, x, xlamfit, std::log(std::max(t, 100.0)));
  ierr = 0;
}

void caldif(int n, const double* w, const double* x, double t, double p, const double* dfit, double* dmix,
            double* dbin, int& ierr) {
  const double l = std::log(std::max(t, 10.0));
  const auto bin = [&](int i, int k) -> double& { return dbin[i + static_cast<std::ptrdiff_t>(n) * k]; };
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k <= i; ++k) bin(i, k) = fit_value(dfit + 4 * i + 4 * static_cast<std::ptrdiff_t>(n) * k, l) / p;
    for (int k = 0; k < i; ++k) bin(k, i) = bin(i, k);
  }
  for (int i = 0; i < n; ++i) {
    double weighted = 0.0;
    double plain = 0.0;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      weighted += x[j] / bin(j, i);
      plain += 1.0 / bin(j, i);
    }
    if (n == 1) {
      // A single species diffuses in itself.
      dmix[i] = bin(i, i);
    } else if (w[i] < 0.9999 && weighted > 0.0) {
      dmix[i] = (1.0 - w[i]) / weighted;
    } else {
      // Nearly pure species, or no partner present: binary coefficients alone.
      dmix[i] = 1.0 / plain;
    }
  }
  ierr = 0;
}

void calthd(int n, double t, double /*xmolm*/, const double* eps, const double* xmol, const double* w,
            const double* x, double xtdf, double* chi, int& ierr) {
  for (int i = 0; i < n; ++i) {
    if (xmol[i] > xtdf) {
      chi[i] = 0.0;
      continue;
    }
    const double theta = 0.5 * thermal_sum(n, i, t, eps, xmol, x);
    chi[i] = (std::abs(1.0 - x[i]) < 1e-10) ? 0.0 : theta * (1.0 - w[i]) / (1.0 - x[i]);
  }
  ierr = 0;
}

void caldth(int n, double t, double f, double /*unused*/, const double* v, const double* eps, const double* xmol,
            const double* w, const double* x, double xtdf, double* dth, int& ierr) {
  for (int i = 0; i < n; ++i) {
    if (xmol[i] > xtdf) {
      dth[i] = 0.0;
      continue;
    }
    const double theta = thermal_sum(n, i, t, eps, xmol, x);
    dth[i] = theta * 0.5 * v[i] * f * xmol[i];
    if (std::abs(1.0 - x[i]) >= 1e-10) dth[i] = (1.0 - w[i]) * dth[i] / (1.0 - x[i]);
  }
  ierr = 0;
}

void difma(int info, int n, const MixtureState& state, TransportCoefficients& out, int lrw, double* rw, int& ierr,
           const double* xmol, const Brspec& fits) {
  const double p = state.p, t = state.t, rho = state.rho, xmolm = state.xmolm, cp = state.cp;
  const double *w = state.w, *x = state.x, *hi = state.hi;
  double &xlam = out.xlam, &visc = out.visc, &qt = out.qt, &qp = out.qp;
  double *ddf = out.ddf, *dt = out.dt, *dp = out.dp, *dq = out.dq;
  const double* rspec = fits.rspec;
  const int ipsp1 = fits.ipsp1, ipsp2 = fits.ipsp2, ipsp5 = fits.ipsp5, ipsp6 = fits.ipsp6, ipsp7 = fits.ipsp7,
            ipsp8 = fits.ipsp8, ipsp9 = fits.ipsp9;
  // Work layout: mixture diffusion coefficients, a copy of HI, thermal-diffusion ratios.
  const int iddf = 1;
  const int ietadi = n + 1;
  const int ichi = 2 * n + 1;
  const long long needed = 3LL * n;
  if (lrw < needed) {
    fortio::write(6, "(' supplied work array (LRW=',I4,') smaller than needed',' array (',I4,')')", {lrw, needed});
    difma_stop();
  }
  ierr = 0;
  bool soret = false;
  bool eqdif = false;
  bool lewis1 = false;
  double xtdf = 1e10;
  switch (info) {
    case kDifmaSoretLight: soret = true; xtdf = 0.015; break;
    case kDifmaSoretAll: soret = true; break;
    case kDifmaNoSoret: break;
    case kDifmaCommonDiffusion: eqdif = true; break;
    case kDifmaUnitLewis: lewis1 = true; break;
    default:
      fortio::write(6, "*", {"INFO=", info, " not yet available in DIFMAT"});
      difma_stop();
  }
  xlam = 0.0;
  visc = 0.0;
  qt = 0.0;
  qp = 0.0;
  if (n <= 0) return;

  const auto region = [rspec](int start) { return rspec + (start - 1); };  // 1-based start positions
  int jerr = 0;
  callam(n, w, x, t, xmol, region(ipsp2), region(ipsp1), region(ipsp6), region(ipsp7), region(ipsp8), nullptr, xlam,
         jerr);
  calvis(n, w, x, t, region(ipsp5), visc, jerr);

  double* dmix = rw + (iddf - 1);
  if (!lewis1) {
    caldif(n, w, x, t, p, region(ipsp9), dmix, ddf, jerr);
    if (eqdif) {
      const double common = blas::ddot(n, x, 1, dmix, 1);
      for (int i = 0; i < n; ++i) dmix[i] = common;
    }
  } else {
    for (int i = 0; i < n; ++i) dmix[i] = xlam / (rho * cp);
  }
  for (int i = 0; i < n; ++i) dmix[i] = dmix[i] * xmol[i] / xmolm;

  // DDF(i,k) = -RHO (delta_ik - W_i) D'_k.
  diamat(n, dmix, ddf, n);
  blas::dger(n, n, -1.0, w, 1, dmix, 1, ddf, n);
  for (int i = 0; i < n; ++i) blas::dscal(n, -rho, ddf + i, n);

  if (soret) {
    double* chi = rw + (ichi - 1);
    calthd(n, t, xmolm, region(ipsp1), xmol, w, x, xtdf, chi, jerr);
    blas::dgemv('N', n, n, 1.0 / t, ddf, n, chi, 1, 0.0, dt, 1);
  } else {
    std::fill(dt, dt + n, 0.0);
  }
  std::fill(dp, dp + n, 0.0);

  double* hcopy = rw + (ietadi - 1);
  blas::dcopy(n, hi, 1, hcopy, 1);
  blas::dgemv('T', n, n, 1.0, ddf, n, hcopy, 1, 0.0, dq, 1);
  qt = blas::ddot(n, hcopy, 1, dt, 1) - xlam;
  qp = 0.0;
}

void tradif(int ndim, int n, const double* /*s*/, const double* d, const double* dt, const double* /*dp*/,
            const double* dq, double qt, double /*qp*/, const double* grady, const double* gradt, double* flux,
            double* qflux, int& ierr) {
  ierr = 0;
  if (ndim <= 0) return;
  if (n <= 0) {
    for (int j = 0; j < ndim; ++j) qflux[j] = qt * gradt[j];
    return;
  }
  blas::dgemm('N', 'N', n, ndim, n, 1.0, d, n, grady, n, 0.0, flux, n);
  blas::dgemm('N', 'N', n, ndim, 1, 1.0, dt, n, gradt, 1, 1.0, flux, n);
  blas::dgemv('T', n, ndim, 1.0, grady, n, dq, 1, 0.0, qflux, 1);
  blas::daxpy(ndim, qt, gradt, 1, qflux, 1);
}

}  // namespace diviva
