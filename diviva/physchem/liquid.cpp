// Properties of liquid species and liquid mixtures from corresponding-states
// correlations and per-species fits: density, viscosity, heat of
// vaporisation, thermal conductivity, heat capacity, vapour pressure and
// mixture diffusion coefficients.
//
// PROPS(24, NS) holds one column per species:
//   1 kind code            2 V* (k >= 10: density intercept)  3 omega_SRK (k >= 10: density slope)
//   4 acentric factor      5 Pc in bar      6 Tc in K         7 normal boiling temperature
//   8-11 vapour pressure A..D     12-15 ideal-gas heat capacity A..D
//   16-19 conductivity A*, alpha, beta, gamma (water: a, b, c)
//   20 Vc   21 dipole moment   22 association factor   23, 24 heat-of-vaporisation H0 and exponent

#include <cmath>
#include <vector>

#include "diviva/physchem/physchem.h"

namespace diviva {

namespace {

constexpr double kRLiquid = 8.31433;
constexpr int kFields = 24;

// Field f (1-based) of species i (1-based).
inline double field(const double* props, int i, int f) { return props[kFields * (i - 1) + (f - 1)]; }
inline int kind(const double* props, int i) { return static_cast<int>(field(props, i, 1) + 0.5); }

// Mole fractions x_i = W_i * Mbar / XMOL(i).
std::vector<double> mole_fractions(int ns, const double* w, const double* xmol) {
  double xmolm = 0.0;
  calxmo(ns, w, xmol, xmolm);
  std::vector<double> x(static_cast<std::size_t>(ns));
  for (int i = 0; i < ns; ++i) x[i] = w[i] * xmolm / xmol[i];
  return x;
}

}  // namespace

double dspepa(int i, int /*ns*/, const double* xmol, double t, double pv, double p, const double* props) {
  const int k = kind(props, i);
  if (k >= 10) return field(props, i, 3) * t + field(props, i, 2);
  const double vstar = field(props, i, 2);
  const double wsrk = field(props, i, 3);
  const double pc = field(props, i, 5);
  const double tc = field(props, i, 6);
  const double tr = t / tc;
  const double tau = 1.0 - tr;
  const double t13 = std::pow(tau, 1.0 / 3.0);
  const double t23 = std::pow(tau, 2.0 / 3.0);
  const double t43 = std::pow(tau, 4.0 / 3.0);
  const double vr0 = 1.0 - 1.52816 * t13 + 1.43907 * t23 - 0.81446 * tau + 0.190454 * t43;
  const double vrd = (-0.296123 + 0.386914 * tr - 0.0427258 * tr * tr - 0.0480645 * tr * tr * tr) / (tr - 1.00001);
  const double vs = vstar * vr0 * (1.0 - wsrk * vrd);
  const double c = 0.0861488 + 0.0344483 * wsrk;
  const double e = std::exp(4.79594 + 0.250047 * wsrk + 1.14188 * wsrk * wsrk);
  const double beta = pc * 1e5 * (-1.0 - 9.070217 * t13 + 62.45326 * t23 - 135.1102 * tau + e * t43);
  const double v = vs * (1.0 - c * std::log((beta + p) / (beta + pv)));
  return 1000.0 * xmol[i - 1] / v;
}

void deltho(int ns, const double* xmol, double t, const double* w, const double* pvap, double p, const double* props,
            double* rhoi, double& rho) {
  for (int i = 0; i < ns; ++i) rhoi[i] = 0.0;
  double sum = 0.0;
  for (int i = 1; i <= ns; ++i) {
    rhoi[i - 1] = dspepa(i, ns, xmol, t, pvap[i - 1], p, props);
    sum += w[i - 1] / rhoi[i - 1];
  }
  rho = 1.0 / sum;
}

void calvispa(int ns, const double* xmol, const double* rhoi, double t, const double* props, double* visl) {
  static constexpr double ka[10] = {17.45, -0.0009611, 51.043, -0.6059, 21.382, 4.668, 3.762, 1.004, -0.07774, 0.3175};
  static constexpr double kb[10] = {34.063, 0.007235, 169.46, 71.174, -2.11, -39.941, 56.623, 3.14, -3.584, 1.16};
  for (int i = 1; i <= ns; ++i) {
    const int k = kind(props, i);
    if (k == 4) {
      visl[i - 1] = std::exp(4209.0 / t - 24.71 + 0.04527 * t - 3.376e-5 * t * t);
      continue;
    }
    const double omega = field(props, i, 4);
    const double pc = field(props, i, 5);
    const double tc = field(props, i, 6);
    const double tr = t / tc;
    const double m = xmol[i - 1] * 1e3;
    if (tr >= 0.75) {
      const double e0 = (2.648 - 3.725 * tr + 1.309 * tr * tr) * 1e-3;
      const double e1 = (7.425 - 13.39 * tr + 5.933 * tr * tr) * 1e-3;
      const double xi = 0.176 * std::pow(tc / (m * m * m * std::pow(pc, 4)), 1.0 / 6.0);
      visl[i - 1] = (e0 + omega * e1) / xi;
      continue;
    }
    const double vc = field(props, i, 20);
    const double dipole = field(props, i, 21);
    const double kappa = field(props, i, 22);
    const double ts = 1.2593 * tr;
    const double omv = 1.16145 * std::pow(ts, -0.14874) + 0.52487 * std::exp(-0.7732 * ts) +
                       2.16178 * std::exp(-2.43787 * ts);
    const double mur = 131.3 * dipole / std::sqrt(vc * tc);
    const double fc = 1.0 - 0.2756 * omega + 0.059035 * std::pow(mur, 4) + kappa;
    double en[10];
    for (int j = 0; j < 10; ++j) en[j] = ka[j] + kb[j] * omega;
    const double y = rhoi[i - 1] * 1e-6 / xmol[i - 1] * vc / 6.0;
    const double g1 = (1.0 - 0.5 * y) / std::pow(1.0 - y, 3);
    const double g2 = (en[0] * (1.0 - std::exp(-en[3] * y)) / y + en[1] * g1 * std::exp(en[4] * y) + en[2] * g1) /
                      (en[0] * en[3] + en[1] + en[2]);
    const double etass = en[6] * y * y * g2 * std::exp(en[7] + en[8] / ts + en[9] / (ts * ts));
    const double etas = std::sqrt(ts) / omv * fc * (1.0 / g2 + en[5] * y) + etass;
    visl[i - 1] = etas * 36.344 * std::sqrt(m * tc) / std::pow(vc, 2.0 / 3.0) * 1e-4;
  }
}

void hivapa(int ns, const double* xmol, double t, const double* props, double* hvap) {
  for (int i = 0; i < ns; ++i) hvap[i] = 0.0;
  for (int i = 1; i <= ns; ++i) {
    const int k = kind(props, i);
    const double tc = field(props, i, 6);
    double tr = t / tc;
    if (tr > 1.0) tr = 0.99;
    double h = 0.0;
    if (k < 10) {
      const double pc = field(props, i, 5);
      const double tb = field(props, i, 7);
      const double tbr = tb / tc;
      const double dhb = 9.08756269 * tc * tbr * (std::log(pc) - 1.013) / (0.93 - tbr);
      const double n = std::pow(0.00264 * dhb / (kRLiquid * tb) + 0.8794, 10);
      h = dhb * std::pow((1.0 - tr) / (1.0 - tbr), n);
    } else {
      h = field(props, i, 23) * std::pow(1.0 - tr, field(props, i, 24));
    }
    hvap[i - 1] = -h / xmol[i - 1];
  }
}

void theconpa(int ns, const double* xmol, const double* w, const double* rhoi, double t, double p,
              const double* props, double& xlaml) {
  std::vector<double> lam(static_cast<std::size_t>(ns));
  for (int i = 1; i <= ns; ++i) {
    const int k = kind(props, i);
    if (k == 4) {
      lam[i - 1] = field(props, i, 16) + field(props, i, 17) * t + field(props, i, 18) * t * t;
      continue;
    }
    const double pc = field(props, i, 5);
    const double tc = field(props, i, 6);
    const double tb = field(props, i, 7);
    const double m = xmol[i - 1] * 1e3;
    const double astar = field(props, i, 16);
    const double alpha = field(props, i, 17);
    const double beta = field(props, i, 18);
    const double gam = field(props, i, 19);
    const double a = astar * std::pow(tb, alpha) / (std::pow(tc, gam) * std::pow(m, beta));
    double f = 0.0;
    if (k == 1 || k == 5) {
      f = 0.0673 / std::pow(m, 0.84);
    } else if (k == 3) {
      f = 102.5 / std::pow(m, 2.4);
    }
    const double tr = t / tc;
    lam[i - 1] = (a + f * p / (pc * 1e5)) * std::pow(1.0 - tr, 0.38) / std::pow(tr, 1.0 / 6.0);
  }
  const std::vector<double> x = mole_fractions(ns, w, xmol);
  double vsum = 0.0;
  for (int i = 0; i < ns; ++i) vsum += x[i] * xmol[i] / rhoi[i];
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) {
    const double phii = x[i] * xmol[i] / rhoi[i] / vsum;
    for (int j = 0; j < ns; ++j) {
      const double phij = x[j] * xmol[j] / rhoi[j] / vsum;
      sum += phii * phij * 2.0 / (1.0 / lam[i] + 1.0 / lam[j]);
    }
  }
  xlaml = sum;
}

void cpipa(int ns, const double* xmol, double t, const double* props, double* cpl) {
  for (int i = 0; i < ns; ++i) cpl[i] = 0.0;
  for (int i = 1; i <= ns; ++i) {
    const int k = kind(props, i);
    const double cp0 =
        field(props, i, 12) + field(props, i, 13) * t + field(props, i, 14) * t * t + field(props, i, 15) * t * t * t;
    if (k >= 10) {
      cpl[i - 1] = cp0;
      continue;
    }
    const double omega = field(props, i, 4);
    const double tr = t / field(props, i, 6);
    const double cpres =
        kRLiquid * (1.45 + 0.45 / (1.0 - tr) +
                    0.25 * omega * (17.11 + 25.2 * std::pow(1.0 - tr, 1.0 / 3.0) / tr + 1.742 / (1.0 - tr)));
    cpl[i - 1] = (cpres + cp0) / xmol[i - 1];
  }
}

void wpvp(int ns, const double* w, const double* xmol, double t, const double* props, double* pvap, double& pmix) {
  const std::vector<double> x = mole_fractions(ns, w, xmol);
  pmix = 0.0;
  for (int i = 1; i <= ns; ++i) {
    const int k = kind(props, i);
    const double a = field(props, i, 8);
    const double b = field(props, i, 9);
    const double c = field(props, i, 10);
    const double d = field(props, i, 11);
    if (k < 5) {
      const double tc = field(props, i, 6);
      const double tr = (t >= tc) ? 0.95 : t / tc;
      const double tau = 1.0 - tr;
      pvap[i - 1] =
          field(props, i, 5) * std::exp((a * tau + b * std::pow(tau, 1.5) + c * std::pow(tau, 3) + d * std::pow(tau, 6)) / tr) *
          1e5;
    } else {
      pvap[i - 1] = std::exp(a - b / (t + c));
    }
    pmix += x[i - 1] * pvap[i - 1];
  }
}

void xdipa(int ns, const double* xmol, const double* w, const double* rhoi, double t, const double* pvap, double p,
           const double* props, double* dmix) {
  const std::size_t n = ns > 0 ? static_cast<std::size_t>(ns) : 0;
  std::vector<double> visl(n, 0.0);
  calvispa(ns, xmol, rhoi, t, props, visl.data());

  std::vector<double> vb(n);
  std::vector<double> sigma(n);
  for (int i = 1; i <= ns; ++i) {
    const double tb = field(props, i, 7);
    vb[i - 1] = xmol[i - 1] / dspepa(i, ns, xmol, tb, pvap[i - 1], p, props) * 1e6;
    const double pc = field(props, i, 5);
    const double tc = field(props, i, 6);
    const double tbr = tb / tc;
    const double alphac = 0.9076 * (1.0 + tbr * std::log(pc / 1.013) / (1.0 - tbr));
    sigma[i - 1] = std::pow(1.0 - tbr, 11.0 / 9.0) * (static_cast<double>(0.132f) * alphac - 0.278) *
                   std::pow(pc, 2.0 / 3.0) * std::pow(tc, 1.0 / 3.0);
  }

  // Infinite-dilution coefficients D0(i, j) of solute i in solvent j.
  std::vector<double> d0(n * n, 0.0);
  const auto at = [n](int i, int j) { return static_cast<std::size_t>(i) + n * static_cast<std::size_t>(j); };
  for (int i = 0; i < ns; ++i) {
    const double va = (kind(props, i + 1) == 4) ? 37.4 : vb[i];
    for (int j = 0; j < ns; ++j) {
      if (i == j) continue;
      d0[at(i, j)] = 8.93e-8 * std::pow(vb[j], 0.267) / std::pow(va, 0.433) * t / visl[j] *
                     std::pow(sigma[j] / sigma[i], 0.15) * 1e-4;
    }
  }

  const std::vector<double> x = mole_fractions(ns, w, xmol);
  std::vector<double> d(n * n, 0.0);
  for (int i = 0; i < ns; ++i) {
    for (int j = 0; j < ns; ++j) {
      if (i == j) continue;
      if (x[i] >= 1.0 || x[j] < 0.0) {
        d[at(i, j)] = d0[at(j, i)];
      } else if (x[j] >= 1.0 || x[i] < 0.0) {
        d[at(i, j)] = d0[at(i, j)];
      } else {
        d[at(i, j)] = std::pow(d0[at(i, j)], x[j]) * std::pow(d0[at(j, i)], x[i]);
      }
    }
  }
  for (int i = 0; i < ns; ++i) {
    double weighted = 0.0;
    double plain = 0.0;
    for (int j = 0; j < ns; ++j) {
      if (j == i) continue;
      weighted += x[j] / d[at(j, i)];
      plain += 1.0 / d[at(j, i)];
    }
    if (weighted > 0.0) {
      dmix[i] = (1.0 - x[i]) / weighted;
    } else if (plain > 0.0) {
      // No partner present (a pure species): the dilute partners' coefficients alone.
      dmix[i] = 1.0 / plain;
    } else {
      dmix[i] = 0.0;
    }
  }
}

}  // namespace diviva
