// Transport properties from power-law fits (exp(a1 + a2 ln T) = e^a1 T^a2):
// mixing-rule limits, binary and mixture-averaged diffusion, thermal
// diffusion, the flux matrices and their conservation properties, and the
// fatal input checks of the assembler.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "diviva/physchem/physchem.h"

namespace {

using diviva::Brspec;
using diviva::caldif;
using diviva::caldth;
using diviva::callam;
using diviva::calthd;
using diviva::calvis;
using diviva::difma;
using diviva::MixtureState;
using diviva::tradif;
using diviva::TransportCoefficients;

// A transport store laid out as the species reader lays it out, with fits
// exp(a1 + a2 L): the coefficients a3, a4 carry a small curvature only where
// a test asks for it.
struct Store {
  int ns;
  std::vector<double> rspec;
  int ip[10] = {};  // ip[1..9]

  explicit Store(int n) : ns(n), rspec(static_cast<std::size_t>(34 * n + 4 * n * n), 0.0) {
    ip[1] = 1;
    ip[2] = n + 1;
    ip[3] = 2 * n + 1;
    ip[4] = 16 * n + 1;
    ip[5] = 19 * n + 1;
    ip[6] = 23 * n + 1;
    ip[7] = 27 * n + 1;
    ip[8] = 31 * n + 1;
    ip[9] = 34 * n + 1;
  }
  double& at(int pointer, int offset) { return rspec[static_cast<std::size_t>(ip[pointer] - 1 + offset)]; }
  // Power law v = c * T^e for the species fit region `pointer` (5 or 6).
  void species_fit(int pointer, int i, double c, double e) {
    at(pointer, 4 * (i - 1)) = std::log(c);
    at(pointer, 4 * (i - 1) + 1) = e;
  }
  // Binary fit D_ij * P = c * T^e, stored at (i, j) and (j, i).
  void pair_fit(int i, int j, double c, double e) {
    for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
      at(9, 4 * (a - 1) + 4 * ns * (b - 1)) = std::log(c);
      at(9, 4 * (a - 1) + 4 * ns * (b - 1) + 1) = e;
    }
  }
  const double* region(int pointer) const { return rspec.data() + ip[pointer] - 1; }
};

// Three species of hydrogen-, oxygen- and nitrogen-like data.
struct Mixture : ::testing::Test {
  static constexpr int n = 3;
  Store s{n};
  std::vector<double> xmol = {0.002, 0.032, 0.028};
  std::vector<double> eps = {38.0, 107.4, 97.53};
  Mixture() {
    s.species_fit(5, 1, 2.0e-7, 0.70);  // viscosity
    s.species_fit(5, 2, 5.0e-7, 0.68);
    s.species_fit(5, 3, 4.5e-7, 0.66);
    s.species_fit(6, 1, 3.0e-3, 0.80);  // conductivity
    s.species_fit(6, 2, 2.5e-4, 0.85);
    s.species_fit(6, 3, 2.4e-4, 0.84);
    s.pair_fit(1, 1, 1.2e-4, 1.70);  // D_ij P
    s.pair_fit(1, 2, 1.1e-4, 1.72);
    s.pair_fit(1, 3, 1.0e-4, 1.71);
    s.pair_fit(2, 2, 2.0e-5, 1.75);
    s.pair_fit(2, 3, 1.9e-5, 1.74);
    s.pair_fit(3, 3, 1.8e-5, 1.73);
    for (int i = 0; i < n; ++i) s.at(1, i) = eps[i];
  }
  // Mole fractions and mean molar mass from mass fractions.
  void moles(const std::vector<double>& w, std::vector<double>& x, double& xmolm) const {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += w[i] / xmol[i];
    xmolm = 1.0 / sum;
    x.resize(n);
    for (int i = 0; i < n; ++i) x[i] = w[i] * xmolm / xmol[i];
  }
};

double power(double c, double e, double t) { return c * std::pow(t, e); }

TEST_F(Mixture, MixingRuleGivesThePureSpeciesValueAndTheHandValueOfABinaryMixture) {
  const double t = 1200.0;
  int ierr = 7;
  for (int k = 0; k < n; ++k) {
    std::vector<double> x(n, 0.0);
    x[k] = 1.0;
    double visc = 0, lam = 0;
    calvis(n, nullptr, x.data(), t, s.region(5), visc, ierr);
    EXPECT_EQ(ierr, 0);
    ierr = 7;
    callam(n, nullptr, x.data(), t, nullptr, nullptr, nullptr, s.region(6), nullptr, nullptr, nullptr, lam, ierr);
    EXPECT_EQ(ierr, 0);
    const double cv[] = {2.0e-7, 5.0e-7, 4.5e-7}, ev[] = {0.70, 0.68, 0.66};
    const double cl[] = {3.0e-3, 2.5e-4, 2.4e-4}, el[] = {0.80, 0.85, 0.84};
    EXPECT_NEAR(visc, power(cv[k], ev[k], t), 1e-12 * visc);
    EXPECT_NEAR(lam, power(cl[k], el[k], t), 1e-12 * lam);
  }
  // Equimolar mixture of species 1 and 2.
  std::vector<double> x = {0.5, 0.5, 0.0};
  double visc = 0;
  calvis(n, nullptr, x.data(), t, s.region(5), visc, ierr);
  const double e1 = power(2.0e-7, 0.70, t), e2 = power(5.0e-7, 0.68, t);
  EXPECT_NEAR(visc, 0.5 * (0.5 * e1 + 0.5 * e2 + 1.0 / (0.5 / e1 + 0.5 / e2)), 1e-12 * visc);
  // Nothing present: zero, not a division by zero.
  std::vector<double> none(n, 0.0);
  calvis(n, nullptr, none.data(), t, s.region(5), visc, ierr);
  EXPECT_EQ(visc, 0.0);
}

TEST_F(Mixture, FitsAreEvaluatedAtTheirLowerTemperatureBounds) {
  std::vector<double> x = {1.0, 0.0, 0.0};
  double visc = 0, lam = 0;
  int ierr = 0;
  calvis(n, nullptr, x.data(), 50.0, s.region(5), visc, ierr);
  callam(n, nullptr, x.data(), 50.0, nullptr, nullptr, nullptr, s.region(6), nullptr, nullptr, nullptr, lam, ierr);
  EXPECT_NEAR(visc, power(2.0e-7, 0.70, 50.0), 1e-12 * visc);
  EXPECT_NEAR(lam, power(3.0e-3, 0.80, 100.0), 1e-12 * lam);
  calvis(n, nullptr, x.data(), 5.0, s.region(5), visc, ierr);
  EXPECT_NEAR(visc, power(2.0e-7, 0.70, 10.0), 1e-12 * visc);
  // Curvature terms enter as a3 L^2 + a4 L^3.
  Store c(1);
  c.at(5, 0) = 0.1;
  c.at(5, 1) = 0.2;
  c.at(5, 2) = -0.03;
  c.at(5, 3) = 0.004;
  const double l = std::log(300.0);
  calvis(1, nullptr, x.data(), 300.0, c.region(5), visc, ierr);
  EXPECT_NEAR(visc, std::exp(0.1 + 0.2 * l - 0.03 * l * l + 0.004 * l * l * l), 1e-13 * visc);
}

TEST_F(Mixture, BinaryCoefficientsAreSymmetricAndMixtureValuesFollowTheHandFormulas) {
  const double t = 900.0, p = 2.0e5;
  std::vector<double> w = {0.05, 0.20, 0.75}, x;
  double xmolm = 0;
  moles(w, x, xmolm);
  std::vector<double> dmix(n), dbin(n * n);
  int ierr = 3;
  caldif(n, w.data(), x.data(), t, p, s.region(9), dmix.data(), dbin.data(), ierr);
  EXPECT_EQ(ierr, 0);
  const auto d = [&](int i, int j) { return dbin[(i - 1) + n * (j - 1)]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) EXPECT_EQ(d(i, j), d(j, i));
  EXPECT_NEAR(d(1, 2), power(1.1e-4, 1.72, t) / p, 1e-12 * d(1, 2));
  EXPECT_NEAR(d(3, 3), power(1.8e-5, 1.73, t) / p, 1e-12 * d(3, 3));
  // (1 - W_i) / sum_{j != i} X_j / D_ji.
  const double d1 = (1 - w[0]) / (x[1] / d(2, 1) + x[2] / d(3, 1));
  const double d3 = (1 - w[2]) / (x[0] / d(1, 3) + x[1] / d(2, 3));
  EXPECT_NEAR(dmix[0], d1, 1e-13 * d1);
  EXPECT_NEAR(dmix[2], d3, 1e-13 * d3);
  // A trace species in a binary mixture diffuses with the binary coefficient.
  std::vector<double> wt = {0.0, 0.3, 0.7};
  moles(wt, x, xmolm);
  caldif(n, wt.data(), x.data(), t, p, s.region(9), dmix.data(), dbin.data(), ierr);
  const double trace = 1.0 / (x[1] / d(2, 1) + x[2] / d(3, 1));
  EXPECT_NEAR(dmix[0], trace, 1e-13 * trace);
}

TEST_F(Mixture, NearlyPureAndSingleSpeciesUseTheBinaryCoefficientsAlone) {
  const double t = 600.0, p = 1.0e5;
  std::vector<double> w = {0.99995, 0.00005, 0.0}, x;
  double xmolm = 0;
  moles(w, x, xmolm);
  std::vector<double> dmix(n), dbin(n * n);
  int ierr = 0;
  caldif(n, w.data(), x.data(), t, p, s.region(9), dmix.data(), dbin.data(), ierr);
  const double d21 = power(1.1e-4, 1.72, t) / p, d31 = power(1.0e-4, 1.71, t) / p;
  EXPECT_NEAR(dmix[0], 1.0 / (1.0 / d21 + 1.0 / d31), 1e-13 * dmix[0]);
  // Just below the threshold the weighted formula applies.
  std::vector<double> w2 = {0.9998, 0.0002, 0.0};
  moles(w2, x, xmolm);
  caldif(n, w2.data(), x.data(), t, p, s.region(9), dmix.data(), dbin.data(), ierr);
  EXPECT_NEAR(dmix[0], (1 - w2[0]) / (x[1] / d21), 1e-12 * dmix[0]);
  // A mixture of one species: its self-diffusion coefficient, finite.
  Store one(1);
  one.pair_fit(1, 1, 1.2e-4, 1.70);
  double dm = 0, db = 0, w1 = 1.0, x1 = 1.0;
  caldif(1, &w1, &x1, t, p, one.region(9), &dm, &db, ierr);
  EXPECT_NEAR(dm, power(1.2e-4, 1.70, t) / p, 1e-13 * dm);
  // Only one species present among several: no division by a zero sum.
  std::vector<double> wz = {0.5, 0.0, 0.0}, xz = {0.0, 0.0, 0.0};
  caldif(n, wz.data(), xz.data(), t, p, s.region(9), dmix.data(), dbin.data(), ierr);
  for (double v : dmix) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Mixture, ThermalDiffusionFactorTableAndCutOff) {
  // Two species whose reduced temperature is chosen per case.
  struct Case {
    double tstar, k;
  };
  const Case cases[] = {{0.9, 0.0}, {1.0, 0.0}, {1.0 + 1e-9, 0.015}, {1.3, 0.105}, {1.7, 0.225},
                        {2.0, 0.2814}, {2.5, 0.3754}, {3.0, 0.4235}, {4.0, 0.5205}, {5.0, 0.5464},
                        {6.5, 0.586}, {7.0, 0.6}};
  const std::vector<double> m = {0.004, 0.040}, e = {100.0, 100.0}, w = {0.2, 0.8};
  std::vector<double> x(2);
  const double xm = 1.0 / (w[0] / m[0] + w[1] / m[1]);
  for (int i = 0; i < 2; ++i) x[i] = w[i] * xm / m[i];
  for (const Case& c : cases) {
    std::vector<double> chi(2);
    int ierr = 5;
    calthd(2, 100.0 * c.tstar, 0.0, e.data(), m.data(), w.data(), x.data(), 1e10, chi.data(), ierr);
    EXPECT_EQ(ierr, 0);
    const double theta1 = 0.5 * (m[0] - m[1]) * c.k * x[0] * x[1] / (m[0] + m[1]);
    EXPECT_NEAR(chi[0], theta1 * (1 - w[0]) / (1 - x[0]), 1e-7 * std::abs(theta1) + 1e-300) << c.tstar;
    // The light species moves towards the hot side: negative ratio.
    if (c.k > 0) {
      EXPECT_LT(chi[0], 0.0);
    }
  }
  // Molar-mass cut-off: 0.015 kg/mol still has a ratio, 0.016 none.
  const std::vector<double> m2 = {0.015, 0.016, 0.030}, e2 = {100.0, 100.0, 100.0}, w2 = {0.3, 0.3, 0.4};
  std::vector<double> x2(3), chi2(3);
  const double xm2 = 1.0 / (w2[0] / m2[0] + w2[1] / m2[1] + w2[2] / m2[2]);
  for (int i = 0; i < 3; ++i) x2[i] = w2[i] * xm2 / m2[i];
  int ierr = 0;
  calthd(3, 300.0, xm2, e2.data(), m2.data(), w2.data(), x2.data(), 0.015, chi2.data(), ierr);
  EXPECT_NE(chi2[0], 0.0);
  EXPECT_EQ(chi2[1], 0.0);
  EXPECT_EQ(chi2[2], 0.0);
  // A pure species has no thermal-diffusion ratio.
  const double one = 1.0;
  double chi1 = 9.0;
  calthd(1, 300.0, 0.0, e2.data(), m2.data(), &one, &one, 1e10, &chi1, ierr);
  EXPECT_EQ(chi1, 0.0);
}

TEST_F(Mixture, ThermalDiffusionRatiosOfAMixtureBalance) {
  // sum_i theta_i = 0, theta_i recovered as CHI_i (1 - X_i) / (1 - W_i).
  std::vector<double> w = {0.02, 0.23, 0.75}, x, chi(n);
  double xmolm = 0;
  moles(w, x, xmolm);
  int ierr = 0;
  calthd(n, 1500.0, xmolm, eps.data(), xmol.data(), w.data(), x.data(), 1e10, chi.data(), ierr);
  double sum = 0, scale = 0;
  for (int i = 0; i < n; ++i) {
    const double th = chi[i] * (1 - x[i]) / (1 - w[i]);
    sum += th;
    scale += std::abs(th);
  }
  EXPECT_GT(scale, 0.0);
  EXPECT_NEAR(sum, 0.0, 1e-14 * scale);
  // The variant: unhalved sum times F V(i) XMOL(i) / 2, the same correction,
  // and the raw value for a pure species.
  std::vector<double> v = {2.0, 3.0, 4.0}, dth(n);
  caldth(n, 1500.0, 0.5, 0.0, v.data(), eps.data(), xmol.data(), w.data(), x.data(), 1e10, dth.data(), ierr);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(dth[i], chi[i] * 0.5 * v[i] * xmol[i], 1e-14 * std::abs(dth[i]) + 1e-300);
  const double one = 1.0;
  double d1 = 0;
  caldth(1, 1500.0, 2.0, 0.0, v.data(), eps.data(), xmol.data(), &one, &one, 1e10, &d1, ierr);
  EXPECT_EQ(d1, 0.0);  // a lone species has no partner, so the sum is zero
}

// One assembler call with its outputs.
struct Assembled {
  double xlam = 0, visc = 0, qt = 0, qp = 1;
  std::vector<double> ddf, dt, dp, dq, rw;
  int ierr = 9;
};

struct Assembler : Mixture {
  double p = 1.5e5, t = 1100.0, rho = 0.4, cp = 1400.0;
  std::vector<double> w = {0.03, 0.22, 0.75}, x, hi = {2.1e6, 4.0e5, 3.5e5};
  double xmolm = 0;
  Assembler() { moles(w, x, xmolm); }
  Assembled run(int info, int lrw = 3 * n) {
    Assembled a;
    a.ddf.assign(n * n, 0.0);
    a.dt.assign(n, 7.0);
    a.dp.assign(n, 7.0);
    a.dq.assign(n, 0.0);
    a.rw.assign(static_cast<std::size_t>(lrw), 0.0);
    // The fits in a transport store of the engine's layout.
    auto fits = std::make_unique<Brspec>();
    std::copy(s.rspec.begin(), s.rspec.end(), fits->rspec);
    fits->lrspec = static_cast<int>(s.rspec.size());
    int* const ip[9] = {&fits->ipsp1, &fits->ipsp2, &fits->ipsp3, &fits->ipsp4, &fits->ipsp5,
                        &fits->ipsp6, &fits->ipsp7, &fits->ipsp8, &fits->ipsp9};
    for (int k = 0; k < 9; ++k) *ip[k] = s.ip[k + 1];
    const MixtureState state{
        .p = p, .t = t, .rho = rho, .w = w.data(), .x = x.data(), .xmolm = xmolm, .cp = cp, .hi = hi.data()};
    TransportCoefficients tc{.xlam = a.xlam,
                             .visc = a.visc,
                             .ddf = a.ddf.data(),
                             .dt = a.dt.data(),
                             .dp = a.dp.data(),
                             .dq = a.dq.data(),
                             .qt = a.qt,
                             .qp = a.qp};
    difma(info, n, state, tc, lrw, a.rw.data(), a.ierr, xmol.data(), *fits);
    a.xlam = tc.xlam;
    a.visc = tc.visc;
    a.qt = tc.qt;
    a.qp = tc.qp;
    return a;
  }
  double ddf(const Assembled& a, int i, int k) const { return a.ddf[(i - 1) + n * (k - 1)]; }
};

TEST_F(Assembler, DiffusionMatrixConservesMassAndMatchesTheMixtureCoefficients) {
  for (int info : {0, 1, 2, 3, 4}) {
    const Assembled a = run(info);
    EXPECT_EQ(a.ierr, 0);
    for (int k = 1; k <= n; ++k) {
      double col = 0, mag = 0;
      for (int i = 1; i <= n; ++i) {
        col += ddf(a, i, k);
        mag += std::abs(ddf(a, i, k));
      }
      EXPECT_NEAR(col, 0.0, 1e-14 * mag) << "INFO " << info << " column " << k;
    }
    double dtsum = 0, dtmag = 0;
    for (double v : a.dt) {
      dtsum += v;
      dtmag += std::abs(v);
    }
    EXPECT_NEAR(dtsum, 0.0, 1e-14 * dtmag + 1e-300);
    for (double v : a.dp) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(a.qp, 0.0);
  }
  // Mixture-averaged: DDF(i,k) = -RHO (delta_ik - W_i) D_k XMOL(k)/XMOLM.
  const Assembled a = run(2);
  std::vector<double> dmix(n), dbin(n * n);
  int ierr = 0;
  caldif(n, w.data(), x.data(), t, p, s.region(9), dmix.data(), dbin.data(), ierr);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) {
      const double expect = -rho * ((i == k ? 1.0 : 0.0) - w[i - 1]) * dmix[k - 1] * xmol[k - 1] / xmolm;
      EXPECT_NEAR(ddf(a, i, k), expect, 1e-14 * std::abs(expect));
    }
  EXPECT_GT(a.visc, 0.0);
  EXPECT_GT(a.xlam, 0.0);
  for (double v : a.dt) EXPECT_EQ(v, 0.0);
  // Common coefficient sum X_k D_k (INFO 3) and unit Lewis number (INFO 4):
  // D_k = DDF(i,k) / (RHO W_i) * XMOLM / XMOL(k) for i != k.
  const double common = x[0] * dmix[0] + x[1] * dmix[1] + x[2] * dmix[2];
  const Assembled a3 = run(3), a4 = run(4);
  for (int k = 1; k <= n; ++k) {
    const int i = k == 1 ? 2 : 1;
    const double d3 = ddf(a3, i, k) / (rho * w[i - 1]) * xmolm / xmol[k - 1];
    const double d4 = ddf(a4, i, k) / (rho * w[i - 1]) * xmolm / xmol[k - 1];
    EXPECT_NEAR(d3, common, 1e-13 * common);
    EXPECT_NEAR(d4, a4.xlam / (rho * cp), 1e-13 * d4);
  }
}

TEST_F(Assembler, ThermalDiffusionVectorFollowsTheRatios) {
  // INFO 1: DT = DDF CHI / T with the ratios of all species; INFO 0 keeps
  // only the light species' ratio (here species 1).
  for (int info : {0, 1}) {
    const Assembled a = run(info);
    std::vector<double> chi(n);
    int ierr = 0;
    calthd(n, t, xmolm, eps.data(), xmol.data(), w.data(), x.data(), info == 0 ? 0.015 : 1e10, chi.data(), ierr);
    for (int i = 1; i <= n; ++i) {
      double expect = 0;
      for (int k = 1; k <= n; ++k) expect += ddf(a, i, k) * chi[k - 1] / t;
      EXPECT_NEAR(a.dt[i - 1], expect, 1e-13 * std::abs(expect) + 1e-300);
    }
    if (info == 0) {
      EXPECT_EQ(chi[1], 0.0);
      EXPECT_EQ(chi[2], 0.0);
      EXPECT_NE(chi[0], 0.0);
    }
  }
}

TEST_F(Assembler, FluxesSumToZeroAndTheHeatFluxCarriesTheSpeciesEnthalpies) {
  const Assembled a = run(1);
  const int ndim = 2;
  // Mass-fraction gradients that sum to zero in every direction, as those of
  // a consistent mixture do; the column sums of DDF make any gradient work.
  const std::vector<double> grady = {10.0, -4.0, -6.0, -1.5, 3.0, 2.0};
  const std::vector<double> gradt = {2.0e4, -7.0e3};
  std::vector<double> flux(n * ndim, 1.0), qflux(ndim, 1.0);
  int ierr = 5;
  tradif(ndim, n, nullptr, a.ddf.data(), a.dt.data(), nullptr, a.dq.data(), a.qt, 0.0, grady.data(), gradt.data(),
         flux.data(), qflux.data(), ierr);
  EXPECT_EQ(ierr, 0);
  for (int d = 0; d < ndim; ++d) {
    double sum = 0, mag = 0, heat = 0;
    for (int i = 0; i < n; ++i) {
      const double f = flux[i + n * d];
      double expect = a.dt[i] * gradt[d];
      for (int k = 0; k < n; ++k) expect += a.ddf[i + n * k] * grady[k + n * d];
      EXPECT_NEAR(f, expect, 1e-13 * std::abs(expect));
      sum += f;
      mag += std::abs(f);
      heat += hi[i] * f;
    }
    EXPECT_GT(mag, 0.0);
    EXPECT_NEAR(sum, 0.0, 1e-13 * mag);
    // q = sum_i h_i j_i - lambda grad T.
    const double q = heat - a.xlam * gradt[d];
    EXPECT_NEAR(qflux[d], q, 1e-12 * std::abs(heat) + 1e-12 * std::abs(q));
  }
  // A zero temperature gradient leaves DDF GRADY and DQ . GRADY.
  const std::vector<double> g1 = {1.0, 2.0, -3.0}, zero = {0.0};
  std::vector<double> f1(n), q1(1);
  tradif(1, n, nullptr, a.ddf.data(), a.dt.data(), nullptr, a.dq.data(), a.qt, 0.0, g1.data(), zero.data(),
         f1.data(), q1.data(), ierr);
  for (int i = 0; i < n; ++i)
    EXPECT_DOUBLE_EQ(f1[i], a.ddf[i] * g1[0] + a.ddf[i + n] * g1[1] + a.ddf[i + 2 * n] * g1[2]);
  EXPECT_DOUBLE_EQ(q1[0], a.dq[0] * g1[0] + a.dq[1] * g1[1] + a.dq[2] * g1[2]);
}

TEST_F(Assembler, HeatFluxCoefficientsAreTheEnthalpyWeightedColumns) {
  const Assembled a = run(0);
  for (int k = 1; k <= n; ++k) {
    double expect = 0;
    for (int i = 1; i <= n; ++i) expect += ddf(a, i, k) * hi[i - 1];
    EXPECT_NEAR(a.dq[k - 1], expect, 1e-13 * std::abs(expect));
  }
  double qt = -a.xlam;
  for (int i = 0; i < n; ++i) qt += hi[i] * a.dt[i];
  EXPECT_NEAR(a.qt, qt, 1e-13 * std::abs(qt));
}

void listing_on_stderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

TEST_F(Assembler, ShortWorkArrayAndUnknownModelEndTheProgram) {
  EXPECT_EQ(run(1, 3 * n).ierr, 0);
  EXPECT_EXIT(
      {
        listing_on_stderr();
        run(1, 3 * n - 1);
      },
      ::testing::ExitedWithCode(1),
      "supplied work array \\(LRW=   8\\) smaller than needed array \\(   9\\)\n Error in DIFMA");
  EXPECT_EXIT(
      {
        listing_on_stderr();
        run(5);
      },
      ::testing::ExitedWithCode(1), "INFO= +5 +not yet available in DIFMAT\n Error in DIFMA");
}

}  // namespace
