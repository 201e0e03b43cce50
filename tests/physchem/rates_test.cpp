// Rate-coefficient forms and reaction rates of a small hydrogen-oxygen
// mechanism: hand-computed rates, equilibrium constants from the
// thermodynamic data, and derivatives against finite differences.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/kc_floor.h"
#include "diviva/physchem/physchem.h"
#include "h2o2_data.h"
#include "mech_run.h"
#include "support/capture.h"

namespace {

using namespace physchem_test;

double arrhenius(double a, double b, double e, double t) { return a * std::pow(t, b) * std::exp(-e / (kR * t)); }

// Kc (mol/m^3)^dn of reactants -> products at 1 bar from textbook h and s.
double textbook_kc(const std::vector<int>& reac, const std::vector<int>& prod, double t) {
  const auto& sp = h2o2_species();
  double dg = 0;
  int dn = 0;
  for (int i : reac) {
    double h, s;
    textbook_h_s(sp[i - 1], t, h, s);
    dg -= h - t * s;
    dn -= 1;
  }
  for (int i : prod) {
    double h, s;
    textbook_h_s(sp[i - 1], t, h, s);
    dg += h - t * s;
    dn += 1;
  }
  return std::exp(-dg / (kR * t)) * std::pow(1e5 / (kR * t), dn);
}

// ---- Rate-coefficient forms ---------------------------------------------------

TEST(Falloff, BroadeningCentreCases) {
  // With every temperature parameter zero, Fcent = 1e-15; n and c follow.
  double kinf, pcor, d1 = 7, d2 = 7, d3 = 7, d4 = 7;
  const double a = 1e8, b = 0, e = 0, f1 = 1e13, t = 1000, cm = 10;
  diviva::falloff(0, a, b, e, f1, 0, 0, 0, 0, 0, 0, 0, cm, t, kinf, pcor, 3, d1, d2, d3, d4);
  const double pr = a * cm / f1 * 1e6;
  const double lfc = -15.0;
  const double n = 0.75 - 1.2699999809265137 * lfc, c = -0.6700000166893005 * lfc - 0.4000000059604645;
  const double x = (std::log10(pr) + c) / (n - 0.14000000059604645 * (std::log10(pr) + c));
  EXPECT_DOUBLE_EQ(kinf, f1);
  EXPECT_NEAR(pcor, pr / (1 + pr) * std::pow(10.0, lfc / (1 + x * x)) / cm * 1e-6, 1e-12 * pcor);
  // IJAC = 0 leaves the derivative arguments alone.
  EXPECT_EQ(d1, 7);
  EXPECT_EQ(d4, 7);

  // A fixed broadening factor replaces the computed one.
  double p1, p2;
  diviva::falloff(0, a, b, e, f1, 0, 0, 300, 900, 2000, 0.3, 0.6, cm, t, kinf, p1, 2, d1, d2, d3, d4);
  diviva::falloff(0, a, b, e, f1, 0, 0, 0, 0, 0, 0, 0.6, cm, t, kinf, p2, 2, d1, d2, d3, d4);
  EXPECT_EQ(p1, p2);

  // F4 at 1e-16 leaves out the first term (the test is strictly above 1e-15).
  diviva::falloff(0, a, b, e, f1, 0, 0, 1e-16, 0, 0, 0.25, 0, cm, t, kinf, p1, 2, d1, d2, d3, d4);
  diviva::falloff(0, a, b, e, f1, 0, 0, 0, 0, 0, 0.25, 0, cm, t, kinf, p2, 2, d1, d2, d3, d4);
  EXPECT_EQ(p1, p2);
}

TEST(Falloff, OrderThreeScalesTheReducedPressure) {
  // Fcent = 1 (F8 = 1): pcor = Pr/(1+Pr)/M exactly.
  double kinf, pcor, d = 0;
  const double a = 2e8, f1 = 5e12, t = 1200, cm = 3;
  diviva::falloff(0, a, 0, 0, f1, 0, 0, 0, 0, 0, 0, 1.0, cm, t, kinf, pcor, 3, d, d, d, d);
  double pr = a * cm / f1 * 1e6;
  EXPECT_NEAR(pcor, pr / (1 + pr) / cm * 1e-6, 1e-14 * pcor);
  diviva::falloff(0, a, 0, 0, f1, 0, 0, 0, 0, 0, 0, 1.0, cm, t, kinf, pcor, 2, d, d, d, d);
  pr = a * cm / f1;
  EXPECT_NEAR(pcor, pr / (1 + pr) / cm, 1e-14 * pcor);
}

TEST(Falloff, ExponentBoundAndZeroThirdBody) {
  double kinf, pcor, dkt = 0, dkm = -1, dpt = 0, dpm = -1;
  // -E/(R T) far below -170: k0 uses exp(-170); with Fcent = 1, pcor*M = Pr/(1+Pr).
  const double t = 300, e = 1e6, cm = 1;
  diviva::falloff(0, 1e30, 0, e, 1.0, 0, 0, 0, 0, 0, 0, 1.0, cm, t, kinf, pcor, 2, dkt, dkm, dpt, dpm);
  const double pr = 1e30 * std::exp(-170.0);
  EXPECT_NEAR(pcor, pr / (1 + pr), 1e-12 * pcor);
  // [M] = 0: Pr = 0 and PCOR = 1; with derivatives no division by zero.
  diviva::falloff(1, 1e8, 0, 0, 1e13, 0.5, 1e4, 100, 1000, 0, 0.5, 0, 0.0, 1500, kinf, pcor, 3, dkt, dkm, dpt, dpm);
  EXPECT_EQ(pcor, 1.0);
  EXPECT_EQ(dkm, 0.0);
  EXPECT_EQ(dpm, 0.0);
  EXPECT_EQ(dpt, 0.0);
  EXPECT_TRUE(std::isfinite(dkt));
  EXPECT_NEAR(dkt, kinf * (0.5 / 1500 + 1e4 / (kR * 1500 * 1500)), 1e-5 * dkt);
}

TEST(RateForms, VtAndSpecialForms) {
  double k = -1;
  diviva::vtreac(1, 1e3, 2.0, 5.0, -1000.0, 0.0, 0.0, 1500.0, k);
  EXPECT_EQ(k, 0.0);
  diviva::vtreac(1, 1e3, 2.0, 5.0, -1000.0, 10.0, 0.0, 1500.0, k);
  const double g = 1e3 * std::exp(-1000.0 / 1500.0 + 5.0 / std::cbrt(1500.0) + 2.0 / std::sqrt(1500.0));
  const double f = 10.0 * std::sqrt(1500.0);
  EXPECT_NEAR(k, g * f / (f + g), 1e-12 * k);
  diviva::hnyreac(4, 2.0, 1.5, 1e4, 3.0, 0, 0, 1000.0, k);
  EXPECT_NEAR(k, 3.0 * arrhenius(2.0, 1.5, 1e4, 1000.0), 1e-12 * k);
}

TEST(RateForms, EquilibriumConstantSkipsThirdBodies) {
  // H + O2 + M = HO2 + M: dn = -1, so Kc carries the factor (R T / p0).
  const Thermo th = make_thermo(h2o2_species());
  const int islot[6] = {3, 2, 9, 7, 9, 11};
  for (double t : {800.0, 1500.0, 2500.0}) {
    double kc = 0, dkc = 0;
    diviva::revrea(8, 0, 0, 6, th.hcoef.data(), th.tlim.data(), islot, t, kc, dkc);
    EXPECT_NEAR(kc, textbook_kc({3, 2}, {7}, t), 1e-9 * kc) << t;
    double kp, km, d;
    diviva::revrea(8, 0, 0, 6, th.hcoef.data(), th.tlim.data(), islot, t * (1 + 1e-6), kp, d);
    diviva::revrea(8, 0, 0, 6, th.hcoef.data(), th.tlim.data(), islot, t * (1 - 1e-6), km, d);
    EXPECT_NEAR(dkc, (kp - km) / (2e-6 * t), 1e-6 * std::fabs(dkc)) << t;
  }
}

TEST(RateForms, UnderflowingEquilibriumConstantIsFloored) {
  // A made-up product with an enormous enthalpy drives Kc to zero.
  std::vector<double> hcoef(28, 0.0), tlim = {200, 1000, 3000, 200, 1000, 3000};
  hcoef[7 + 5] = 1e9;  // a6 of species 2, low set
  hcoef[21 + 5] = 1e9;
  const int islot[6] = {1, 0, 0, 2, 0, 0};
  double kc = 0, dkc = 0;
  const std::string out =
      qelkin::testing::capture([&] { diviva::revrea(2, 0, 0, 6, hcoef.data(), tlim.data(), islot, 1000.0, kc, dkc); });
  EXPECT_EQ(kc, 1.0000000180025095e-35);
  EXPECT_NE(out.find("++++++  ERROR IN -REVREA-  ++++++   INCORRECT REVERSE REACT. ARRH. PARAM. DUE TO BAD "
                     "THERMODYN.OR INPUT DATA  ++++++"),
            std::string::npos)
      << out;
}

// Inside a trial (a state an integrator may yet reject) the vanishing
// constant is only counted: no message, the floor value, and the trial
// knows; a trial without underflow does not.  Outside, the message again.
TEST(RateForms, UnderflowInsideATrialIsCountedWithoutMessage) {
  std::vector<double> hcoef(28, 0.0), tlim = {200, 1000, 3000, 200, 1000, 3000};
  hcoef[7 + 5] = 1e9;
  hcoef[21 + 5] = 1e9;
  const int vanishing[6] = {1, 0, 0, 2, 0, 0};
  const int finite[6] = {1, 0, 0, 1, 0, 0};
  double kc = 0, dkc = 0;
  const long long before = diviva::kc_trial_underflows();
  std::string out = qelkin::testing::capture([&] {
    const diviva::KcTrial quiet;
    diviva::revrea(2, 0, 0, 6, hcoef.data(), tlim.data(), finite, 1000.0, kc, dkc);
    EXPECT_FALSE(quiet.underflowed());
    diviva::revrea(2, 0, 0, 6, hcoef.data(), tlim.data(), vanishing, 1000.0, kc, dkc);
    EXPECT_TRUE(quiet.underflowed());
  });
  EXPECT_EQ(kc, 1.0000000180025095e-35);
  EXPECT_EQ(out, "");
  EXPECT_EQ(diviva::kc_trial_underflows(), before + 1);
  out = qelkin::testing::capture([&] { diviva::revrea(2, 0, 0, 6, hcoef.data(), tlim.data(), vanishing, 1000.0, kc, dkc); });
  EXPECT_NE(out.find("ERROR IN -REVREA-"), std::string::npos) << out;
  EXPECT_EQ(diviva::kc_trial_underflows(), before + 1);
}

// ---- Reaction rates -----------------------------------------------------------------

struct H2O2 : ::testing::Test {
  Mechanism m = h2o2_mechanism();
  Thermo th = make_thermo(h2o2_species());
  double t = 1500.0, ctot = 0.0;
  std::vector<double> c = h2o2_concentrations(1500.0, 1e5, ctot);
};

TEST_F(H2O2, RatesAgreeWithHandComputedValues) {
  const auto res = run_mechja(m, th, 0, t, c, ctot);
  EXPECT_EQ(res.ierr, 0);
  const double H2 = c[0], O2 = c[1], H = c[2], O = c[3], OH = c[4], HO2 = c[6];
  // Extended concentrations: CTOT, the efficiency-weighted sum, 1.
  double mp = 0;
  for (int l = 0; l < 8; ++l) mp += m.eff[1 + 2 * l] * c[l];
  EXPECT_EQ(res.c[8], ctot);
  EXPECT_NEAR(res.c[9], mp, 1e-14 * mp);
  EXPECT_EQ(res.c[10], 1.0);

  const double k1 = arrhenius(3.52e10, -0.7, 71.4e3, t);
  EXPECT_NEAR(res.r[0], k1 * H * O2, 1e-12 * res.r[0]);
  // Reverse through Kc computed from the thermodynamic data.
  const double kc1 = textbook_kc({3, 2}, {5, 4}, t);
  EXPECT_NEAR(res.r[1], k1 / kc1 * OH * O, 1e-9 * res.r[1]);
  EXPECT_NEAR(res.r[2], arrhenius(5.08e-2, 2.67, 26.3e3, t) * O * H2, 1e-12 * res.r[2]);
  EXPECT_NEAR(res.r[3], arrhenius(1e6, -1, 0, t) * H * H * ctot, 1e-12 * res.r[3]);

  // Troe fall-off written out in its usual form.
  const double k0 = arrhenius(6.366e8, -1.72, 2.2e3, t), kinf = arrhenius(4.65e12, 0.44, 0.0, t);
  const double fcent = 0.5 * std::exp(-t / 100) + 0.5 * std::exp(-t / 1000) + std::exp(-5000 / t);
  const double pr = k0 * mp / (kinf * 1e-6);
  const double cc = -0.4 - 0.67 * std::log10(fcent), nn = 0.75 - 1.27 * std::log10(fcent);
  const double xx = (std::log10(pr) + cc) / (nn - 0.14 * (std::log10(pr) + cc));
  const double kfo = kinf * 1e-6 * pr / (1 + pr) * std::pow(fcent, 1 / (1 + xx * xx));
  EXPECT_NEAR(res.r[4], kfo * H * O2, 1e-6 * res.r[4]);
  // The reverse shares the coefficient k = kfo/[M'] and has [M'] among its reactants.
  EXPECT_NEAR(res.r[5], kfo / textbook_kc({3, 2}, {7}, t) * HO2, 1e-6 * res.r[5]);

  // VT pair.
  const double g = 1e3 * std::exp(-1000 / t + 5 / std::cbrt(t)), f = 10 * std::sqrt(t);
  const double kvt = g * f / (f + g);
  EXPECT_NEAR(res.r[6], kvt * HO2 * H, 1e-12 * res.r[6]);
  EXPECT_NEAR(res.r[7], kvt / textbook_kc({7, 3}, {1, 2}, t) * H2 * O2, 1e-9 * res.r[7]);
  // Special form, two equal reactants, one occupied slot.
  EXPECT_NEAR(res.r[8], 1.5 * arrhenius(2.16e2, 1.51, 14.35e3, t) * OH * H2, 1e-12 * res.r[8]);
  EXPECT_NEAR(res.r[9], arrhenius(35.7e-6, 2.4, -8.83e3, t) * OH * OH, 1e-12 * res.r[9]);
  EXPECT_NEAR(res.r[10], arrhenius(1e3, 0.5, 150e3, t) * HO2, 1e-12 * res.r[10]);

  // Production rates: every species' net stoichiometry.
  const double wh = -res.r[0] + res.r[1] + res.r[2] - 2 * res.r[3] - res.r[4] + res.r[5] - res.r[6] + res.r[7] +
                    res.r[8] + res.r[10];
  EXPECT_NEAR(res.w[2], wh, 1e-12 * std::fabs(res.r[0]));
  // Element conservation: sum of W weighted by H atoms is zero.
  const int hatoms[8] = {2, 0, 1, 0, 1, 2, 1, 0}, oatoms[8] = {0, 2, 0, 1, 1, 1, 2, 0};
  double hs = 0, os = 0, scale = 0;
  for (int i = 0; i < 8; ++i) {
    hs += hatoms[i] * res.w[i];
    os += oatoms[i] * res.w[i];
    scale += std::fabs(res.w[i]);
  }
  EXPECT_NEAR(hs, 0.0, 1e-12 * scale);
  EXPECT_NEAR(os, 0.0, 1e-12 * scale);
}

TEST_F(H2O2, ReversiblePairsBalanceAtEquilibrium) {
  // Concentrations that satisfy Kc of reaction 1: forward and reverse rates cancel.
  const double kc = textbook_kc({3, 2}, {5, 4}, t);
  std::vector<double> ce = c;
  ce[4] = std::sqrt(kc * c[2] * c[1]);  // OH
  ce[3] = ce[4];                        // O
  const auto res = run_mechja(m, th, 0, t, ce, ctot);
  EXPECT_NEAR(res.r[0] - res.r[1], 0.0, 1e-8 * res.r[0]);
}

TEST_F(H2O2, DerivativesAgreeWithFiniteDifferences) {
  const int ns = m.ns, nr = m.nr();
  const auto res = run_mechja(m, th, 1, t, c, ctot);
  ASSERT_EQ(res.ierr, 0);
  // Rates and production rates are the same with and without derivatives.
  const auto plain = run_mechja(m, th, 0, t, c, ctot);
  for (int i = 0; i < nr; ++i) EXPECT_EQ(res.r[i], plain.r[i]);

  // Temperature.
  const double dt = 1e-4 * t;
  const auto rp = run_mechja(m, th, 0, t + dt, c, ctot), rm = run_mechja(m, th, 0, t - dt, c, ctot);
  for (int i = 0; i < nr; ++i) {
    const double fd = (rp.r[i] - rm.r[i]) / (2 * dt);
    EXPECT_NEAR(res.drdt[i], fd, 2e-5 * std::fabs(fd) + 1e-12 * std::fabs(res.r[i])) << "reaction " << i + 1;
  }
  for (int s = 0; s < ns; ++s) {
    const double fd = (rp.w[s] - rm.w[s]) / (2 * dt);
    EXPECT_NEAR(res.dwdt[s], fd, 2e-5 * std::fabs(fd) + 1e-9) << "species " << s + 1;
  }
  // Concentrations (CTOT follows the sum of the concentrations).
  for (int l = 0; l < ns; ++l) {
    const double h = 1e-5 * c[l];
    std::vector<double> cp = c, cm = c;
    cp[l] += h;
    cm[l] -= h;
    const auto p = run_mechja(m, th, 0, t, cp, ctot + h), q = run_mechja(m, th, 0, t, cm, ctot - h);
    for (int i = 0; i < nr; ++i) {
      const double fd = (p.r[i] - q.r[i]) / (2 * h);
      EXPECT_NEAR(res.drdc[i + l * nr], fd, 1e-4 * std::fabs(fd) + 1e-10 * std::fabs(res.r[i]) / c[l])
          << "reaction " << i + 1 << " species " << l + 1;
    }
    double wscale = 0;
    for (int s = 0; s < ns; ++s) wscale += std::fabs(res.w[s]);
    for (int s = 0; s < ns; ++s) {
      const double fd = (p.w[s] - q.w[s]) / (2 * h);
      EXPECT_NEAR(res.dwdc[s + l * ns], fd, 1e-4 * std::fabs(fd) + 1e-9 * wscale / c[l])
          << "species " << s + 1 << " by species " << l + 1;
    }
  }
}

TEST_F(H2O2, SameSpeciesTwiceAndOneOccupiedSlot) {
  const auto res = run_mechja(m, th, 1, t, c, ctot);
  const int nr = m.nr();
  const double k10 = res.r[9] / (c[4] * c[4]);
  EXPECT_NEAR(res.drdc[9 + 4 * nr], 2 * k10 * c[4], 1e-12 * res.drdc[9 + 4 * nr]);
  EXPECT_NEAR(res.drdc[10 + 6 * nr], res.r[10] / c[6], 1e-12 * res.drdc[10 + 6 * nr]);
  EXPECT_EQ(res.drdc[10 + 0 * nr], 0.0);
}

TEST_F(H2O2, RateMultipliersScaleRatesButNotDerivatives) {
  const auto base = run_mechja(m, th, 1, t, c, ctot);
  const auto twice = run_mechja(m, th, 1, t, c, ctot, {3}, {2.0});
  const auto four = run_mechja(m, th, 0, t, c, ctot, {3, 3}, {2.0, 2.0});
  EXPECT_EQ(twice.r[2], 2 * base.r[2]);
  EXPECT_EQ(four.r[2], 4 * base.r[2]);
  EXPECT_EQ(twice.r[0], base.r[0]);
  // O + H2 -> OH + H: the share of reaction 3 in W(O) doubles.
  EXPECT_NEAR(twice.w[3] - base.w[3], -base.r[2], 1e-12 * base.r[2]);
  EXPECT_EQ(twice.drdt, base.drdt);
  EXPECT_EQ(twice.drdc, base.drdc);
  EXPECT_EQ(twice.dwdc, base.dwdc);
}

TEST_F(H2O2, NoDerivativeArgumentsTouchedWithoutJacobian) {
  const auto res = run_mechja(m, th, 0, t, c, ctot);
  for (double v : res.drdc) EXPECT_EQ(v, -1.0);
  for (double v : res.drdt) EXPECT_EQ(v, -1.0);
  for (double v : res.dwdc) EXPECT_EQ(v, -1.0);
  for (double v : res.dwdt) EXPECT_EQ(v, -1.0);
}

TEST_F(H2O2, FalloffWithoutThirdBodyPresentHasAFiniteJacobian) {
  // M' counts only water here; without water [M'] = 0.  With a fixed
  // broadening factor 1 the rate is kinf*Pr/(1+Pr)*[H][O2], whose slope in
  // [H2O] at zero is k0*eff*[H][O2].
  Mechanism f;
  f.ns = 8;
  f.nm = 2;
  f.add({3, 2, 10}, {7, 10, 0}, 2, 6.366e8, -1.72, 2.2e3, {0, 0, 0}, {4.65e12, 0.44, 0, 0, 0, 0, 0, 1.0});
  f.eff.assign(16, 0.0);
  for (int l = 0; l < 8; ++l) f.eff[2 * l] = 1.0;
  f.eff[1 + 2 * 5] = 12.0;
  f.finish();
  std::vector<double> cz = c;
  cz[5] = 0.0;
  const double cs = std::accumulate(cz.begin(), cz.end(), 0.0);
  const auto res = run_mechja(f, th, 1, t, cz, cs);
  EXPECT_EQ(res.r[0], 0.0);
  const double h = 1e-9;
  std::vector<double> cp = cz;
  cp[5] = h;
  const auto p = run_mechja(f, th, 0, t, cp, cs + h);
  const double fd = p.r[0] / h;
  EXPECT_NEAR(res.drdc[5], fd, 1e-6 * fd);
  EXPECT_NEAR(res.drdc[5], 12.0 * arrhenius(6.366e8, -1.72, 2.2e3, t) * cz[2] * cz[1], 1e-9 * fd);
  for (double v : res.drdc) EXPECT_TRUE(std::isfinite(v));
  for (double v : res.drdt) EXPECT_TRUE(std::isfinite(v));
}

TEST(Mechja, NoThirdBodiesLeavesTheDummySlotAtOne) {
  Mechanism m;
  m.ns = 2;
  m.nm = 0;
  m.add({1, 0, 0}, {2, 0, 0}, 0, 10.0, 0, 0);
  m.finish();
  Thermo th = make_thermo({h2o2_species()[0], h2o2_species()[1]});
  const auto res = run_mechja(m, th, 1, 1000.0, {2.0, 3.0}, 5.0);
  EXPECT_EQ(res.c[2], 1.0);
  EXPECT_EQ(res.r[0], 20.0);
  EXPECT_EQ(res.w[0], -20.0);
  EXPECT_EQ(res.w[1], 20.0);
  EXPECT_EQ(res.dwdc[0 + 0 * 2], -10.0);
  EXPECT_EQ(res.dwdc[1 + 0 * 2], 10.0);
}

TEST(Mechja, UnpairedNegativeCodeTakesTheFalloffTreatment) {
  // Code 0 followed by a negative code: no pair; with zero low-pressure
  // parameters Pr = 0, PCOR = 1, so the coefficient is the high-pressure one.
  Mechanism m;
  m.ns = 2;
  m.nm = 2;
  m.add({1, 0, 0}, {2, 0, 0}, 0, 10.0, 0, 0);
  m.add({2, 3, 0}, {1, 3, 0}, -2, 0, 0, 0, {0, 0, 0}, {7.0, 0, 0, 0, 0, 0, 0, 0});
  m.eff.assign(4, 1.0);
  m.finish();
  Thermo th = make_thermo({h2o2_species()[0], h2o2_species()[1]});
  const auto res = run_mechja(m, th, 0, 1000.0, {2.0, 3.0}, 5.0);
  EXPECT_EQ(res.r[1], 7.0 * 3.0 * 5.0);
}

// The listing goes to standard output; in the dying child it is sent to
// standard error so that the death test sees the message lines.
void listing_to_stderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

TEST_F(H2O2, FatalConditionsStopWithTheirMessages) {
  // More reactions than the caller's limit.
  EXPECT_EXIT(
      {
        listing_to_stderr();
        run_mechja(m, th, 0, t, c, ctot, {}, {}, 5);
      },
      ::testing::ExitedWithCode(1), "\\+\\+\\+\\+\\+\\+ +  ERROR IN -MECHJA-   +\\+\\+\\+\\+\\+\\+");
  // A fall-off reaction without a third-body slot.
  Mechanism f;
  f.ns = 8;
  f.nm = 2;
  f.add({3, 2, 0}, {7, 0, 0}, 2, 1, 0, 0, {0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0});
  f.eff.assign(16, 1.0);
  f.finish();
  EXPECT_EXIT(
      {
        listing_to_stderr();
        run_mechja(f, th, 0, t, c, ctot);
      },
      ::testing::ExitedWithCode(1), "NO ENHANCED THIRD BODY EFFICIENCY FOUND");
  // Derivatives for a mechanism whose first code among 1 and 2 is 1; rates alone work.
  Mechanism v;
  v.ns = 8;
  v.nm = 2;
  v.add({7, 3, 0}, {1, 2, 0}, 1, 1e3, 0, 5, {-1000, 10, 0});
  v.add({3, 2, 10}, {7, 10, 0}, 2, 1, 0, 0, {0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0});
  v.eff.assign(16, 1.0);
  v.finish();
  EXPECT_EXIT(
      {
        listing_to_stderr();
        run_mechja(v, th, 1, t, c, ctot);
      },
      ::testing::ExitedWithCode(1), " Jacobian cannot be calculated ");
  EXPECT_EQ(run_mechja(v, th, 0, t, c, ctot).ierr, 0);
}

TEST_F(H2O2, CalmecAgreesWithMechja) {
  const auto ref = run_mechja(m, th, 0, t, c, ctot);
  std::vector<double> cc = c, r(m.nr()), w(m.ns);
  cc.resize(m.ns + m.nm + 1);
  int ierr = -1;
  diviva::calmec(mechanism_arrays(m, th), ctot, cc.data(), t, w.data(), 0, nullptr, nullptr, 5599, r.data(), 6,
                 ierr);
  EXPECT_EQ(ierr, 0);
  for (int i = 0; i < m.nr(); ++i) EXPECT_NEAR(r[i], ref.r[i], 1e-12 * std::fabs(ref.r[i])) << i + 1;
  for (int s = 0; s < m.ns; ++s) EXPECT_NEAR(w[s], ref.w[s], 1e-10 * std::fabs(ref.r[0])) << s + 1;
}

}  // namespace
