// Liquid-property set on water and n-heptane data: values against reference
// data where the correlations are known to be good, closed-form limits, the
// clamps of the temperature ranges, and the mixing rules.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diviva/physchem/physchem.h"

namespace {

constexpr double kR = 8.31433;

// Property column of one species, fields 1..24.
std::vector<double> column(std::initializer_list<std::pair<int, double>> fields) {
  std::vector<double> c(24, 0.0);
  for (auto [f, v] : fields) c[static_cast<std::size_t>(f - 1)] = v;
  return c;
}

// Water (kind 4) and n-heptane (kind 1): COSTALD volume and SRK acentric
// factor, critical data, Wagner vapour-pressure coefficients, ideal-gas heat
// capacity in J/(mol K), conductivity coefficients, critical volume in
// cm^3/mol, dipole moment in debye and association factor.
const std::vector<double> kWater = column({{1, 4},        {2, 0.04357},    {3, 0.3852},     {4, 0.344},
                                           {5, 220.64},   {6, 647.1},      {7, 373.15},     {8, -7.76451},
                                           {9, 1.45838},  {10, -2.77580},  {11, -1.23303},  {12, 32.24},
                                           {13, 1.924e-3}, {14, 1.055e-5}, {15, -3.596e-9}, {16, -0.2758},
                                           {17, 4.612e-3}, {18, -5.539e-6}, {20, 55.9},     {21, 1.8},
                                           {22, 0.076}});
const std::vector<double> kHeptane = column({{1, 1},        {2, 0.4304},    {3, 0.3507},     {4, 0.350},
                                             {5, 27.4},     {6, 540.2},     {7, 371.6},      {8, -7.67468},
                                             {9, 1.37068},  {10, -3.53620}, {11, -3.20243},  {12, -5.146},
                                             {13, 0.6762},  {14, -3.651e-4}, {15, 7.658e-8}, {16, 0.0035},
                                             {17, 1.2},     {18, 0.5},      {19, 0.167},     {20, 432.0}});

struct Liquids : ::testing::Test {
  static constexpr int ns = 2;
  std::vector<double> props;
  std::vector<double> xmol = {0.018015, 0.100205};
  Liquids() {
    props = kWater;
    props.insert(props.end(), kHeptane.begin(), kHeptane.end());
  }
  double field(int i, int f) const { return props[static_cast<std::size_t>(24 * (i - 1) + f - 1)]; }
};

TEST_F(Liquids, DensityAgreesWithMeasuredValuesAndRisesWithPressure) {
  // At P = PV the pressure correction vanishes.  (Water lies outside the
  // corresponding-states correlations; n-heptane is a good case.)
  const double heptane = diviva::dspepa(2, ns, xmol.data(), 298.15, 6100.0, 6100.0, props.data());
  EXPECT_NEAR(heptane, 679.5, 0.01 * 679.5);
  const double compressed = diviva::dspepa(2, ns, xmol.data(), 298.15, 6100.0, 5.0e7, props.data());
  EXPECT_GT(compressed, heptane);
  EXPECT_LT(compressed, 1.08 * heptane);
  // A linear density fit for kinds 10 and above, without any correction.
  std::vector<double> lin = column({{1, 12}, {2, 1200.0}, {3, -0.9}});
  EXPECT_DOUBLE_EQ(diviva::dspepa(1, 1, xmol.data(), 300.0, 0.0, 1e7, lin.data()), -0.9 * 300.0 + 1200.0);
  // Mixture density: reciprocal mass-weighted mean.
  std::vector<double> w = {0.3, 0.7}, pv = {3170.0, 6100.0}, rhoi(ns);
  double rho = 0;
  diviva::deltho(ns, xmol.data(), 298.15, w.data(), pv.data(), 1e5, props.data(), rhoi.data(), rho);
  EXPECT_NEAR(1.0 / rho, 0.3 / rhoi[0] + 0.7 / rhoi[1], 1e-15);
}

TEST_F(Liquids, HeatCapacityPerMassAndMolarForFits) {
  std::vector<double> cpl(ns);
  diviva::cpipa(ns, xmol.data(), 298.15, props.data(), cpl.data());
  EXPECT_NEAR(cpl[1], 2240.0, 0.05 * 2240.0);  // n-heptane
  // With a zero acentric factor the residual part is R (1.45 + 0.45 / (1 - Tr)).
  std::vector<double> p0 = column({{1, 2}, {6, 500.0}, {12, 30.0}, {13, 0.01}});
  double cp = 0;
  diviva::cpipa(1, xmol.data(), 250.0, p0.data(), &cp);
  EXPECT_NEAR(cp, (kR * (1.45 + 0.45 / 0.5) + 30.0 + 2.5) / xmol[0], 1e-12 * cp);
  // Kinds 10 and above: the polynomial itself, molar.
  std::vector<double> p10 = column({{1, 10}, {6, 500.0}, {12, 30.0}, {13, 0.01}, {14, 1e-5}, {15, 1e-8}});
  diviva::cpipa(1, xmol.data(), 250.0, p10.data(), &cp);
  EXPECT_DOUBLE_EQ(cp, 30.0 + 0.01 * 250.0 + 1e-5 * 250.0 * 250.0 + 1e-8 * 250.0 * 250.0 * 250.0);
}

TEST_F(Liquids, HeatOfVaporisationAtTheBoilingPointAndItsClamps) {
  std::vector<double> hv(ns), hv2(ns);
  diviva::hivapa(ns, xmol.data(), 373.15, props.data(), hv.data());
  EXPECT_NEAR(hv[0], -40.66e3 / xmol[0], 0.05 * 40.66e3 / xmol[0]);
  diviva::hivapa(ns, xmol.data(), 371.6, props.data(), hv.data());
  EXPECT_NEAR(hv[1], -31.8e3 / xmol[1], 0.05 * 31.8e3 / xmol[1]);
  // Below the boiling point more heat is needed.
  diviva::hivapa(ns, xmol.data(), 300.0, props.data(), hv2.data());
  EXPECT_LT(hv2[1], hv[1]);
  // Above the critical temperature the value at Tr = 0.99 is used.
  diviva::hivapa(ns, xmol.data(), 1.2 * 540.2, props.data(), hv.data());
  diviva::hivapa(ns, xmol.data(), 0.99 * 540.2, props.data(), hv2.data());
  EXPECT_NEAR(hv[1], hv2[1], 1e-12 * std::abs(hv2[1]));
  // Kinds 10 and above: H0 (1 - Tr)^n per mass.
  std::vector<double> p10 = column({{1, 11}, {6, 500.0}, {23, 4.0e4}, {24, 0.38}});
  double h = 0;
  diviva::hivapa(1, xmol.data(), 300.0, p10.data(), &h);
  EXPECT_NEAR(h, -4.0e4 * std::pow(0.4, 0.38) / xmol[0], 1e-12 * std::abs(h));
}

TEST_F(Liquids, VapourPressuresAndRaoultsMixture) {
  std::vector<double> pv(ns), w = {1.0, 0.0};
  double pmix = 0;
  diviva::wpvp(ns, w.data(), xmol.data(), 373.15, props.data(), pv.data(), pmix);
  EXPECT_NEAR(pv[0], 101325.0, 0.01 * 101325.0);
  EXPECT_NEAR(pmix, pv[0], 1e-9 * pv[0]);
  diviva::wpvp(ns, w.data(), xmol.data(), 371.6, props.data(), pv.data(), pmix);
  EXPECT_NEAR(pv[1], 101325.0, 0.02 * 101325.0);
  // Above Tc the Wagner form is evaluated at Tr = 0.95.
  std::vector<double> hot(ns), edge(ns);
  diviva::wpvp(ns, w.data(), xmol.data(), 700.0, props.data(), hot.data(), pmix);
  diviva::wpvp(ns, w.data(), xmol.data(), 0.95 * 647.1, props.data(), edge.data(), pmix);
  EXPECT_NEAR(hot[0], edge[0], 1e-12 * edge[0]);
  // Mole-fraction-weighted mixture value and the Antoine form for kinds 5 and above.
  std::vector<double> anto = kHeptane;
  anto[0] = 5;
  anto[7] = 21.0;
  anto[8] = 3000.0;
  anto[9] = -50.0;
  std::vector<double> p2 = kWater;
  p2.insert(p2.end(), anto.begin(), anto.end());
  std::vector<double> wm = {0.4, 0.6};
  diviva::wpvp(ns, wm.data(), xmol.data(), 350.0, p2.data(), pv.data(), pmix);
  EXPECT_DOUBLE_EQ(pv[1], std::exp(21.0 - 3000.0 / 300.0));
  const double xm = 1.0 / (0.4 / xmol[0] + 0.6 / xmol[1]);
  const double x1 = 0.4 * xm / xmol[0], x2 = 0.6 * xm / xmol[1];
  EXPECT_NEAR(pmix, x1 * pv[0] + x2 * pv[1], 1e-12 * pmix);
}

TEST_F(Liquids, ViscosityOfWaterAndOfTheCorrelations) {
  std::vector<double> rhoi = {997.0, 679.5}, visl(ns);
  diviva::calvispa(ns, xmol.data(), rhoi.data(), 298.15, props.data(), visl.data());
  EXPECT_NEAR(visl[0], 0.890, 0.03 * 0.890);  // mPa s
  EXPECT_GT(visl[1], 0.2);
  EXPECT_LT(visl[1], 0.8);
  // The high-temperature branch (Tr >= 0.75) falls with temperature.
  std::vector<double> hot(ns), hotter(ns);
  diviva::calvispa(ns, xmol.data(), rhoi.data(), 0.76 * 540.2, props.data(), hot.data());
  diviva::calvispa(ns, xmol.data(), rhoi.data(), 0.90 * 540.2, props.data(), hotter.data());
  EXPECT_GT(hot[1], hotter[1]);
  EXPECT_GT(hotter[1], 0.0);
}

TEST_F(Liquids, ConductivityOfPureLiquidsAndTheMixingRule) {
  std::vector<double> rhoi = {997.0, 679.5};
  double lam = 0;
  std::vector<double> w = {1.0, 0.0};
  diviva::theconpa(ns, xmol.data(), w.data(), rhoi.data(), 300.0, 1e5, props.data(), lam);
  EXPECT_NEAR(lam, -0.2758 + 4.612e-3 * 300.0 - 5.539e-6 * 300.0 * 300.0, 1e-12);
  EXPECT_NEAR(lam, 0.61, 0.02);
  w = {0.0, 1.0};
  diviva::theconpa(ns, xmol.data(), w.data(), rhoi.data(), 298.15, 1e5, props.data(), lam);
  const double m = 100.205, tr = 298.15 / 540.2;
  const double pure = (0.0035 * std::pow(371.6, 1.2) / (std::pow(540.2, 0.167) * std::pow(m, 0.5)) +
                       0.0673 / std::pow(m, 0.84) * 1e5 / 27.4e5) *
                      std::pow(1 - tr, 0.38) / std::pow(tr, 1.0 / 6.0);
  EXPECT_NEAR(lam, pure, 1e-12 * pure);
  EXPECT_NEAR(lam, 0.123, 0.15 * 0.123);
  // The mixture lies between the pure values.
  w = {0.5, 0.5};
  double mix = 0;
  diviva::theconpa(ns, xmol.data(), w.data(), rhoi.data(), 298.15, 1e5, props.data(), mix);
  EXPECT_GT(mix, lam);
  EXPECT_LT(mix, 0.61);
}

TEST_F(Liquids, DiffusionCoefficientsFollowVignesInterpolation) {
  std::vector<double> rhoi = {997.0, 679.5}, pv = {3170.0, 6100.0};
  std::vector<double> d_in1(ns), d_in2(ns), d_eq(ns);
  // Solvent 1 pure: species 2 at infinite dilution; and the other way round.
  std::vector<double> w = {1.0, 0.0};
  diviva::xdipa(ns, xmol.data(), w.data(), rhoi.data(), 298.15, pv.data(), 1e5, props.data(), d_in1.data());
  w = {0.0, 1.0};
  diviva::xdipa(ns, xmol.data(), w.data(), rhoi.data(), 298.15, pv.data(), 1e5, props.data(), d_in2.data());
  for (double v : {d_in1[0], d_in1[1], d_in2[0], d_in2[1]}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(v, 1e-10);
    EXPECT_LT(v, 1e-7);
  }
  // A pure solvent's value equals that of its dilute partner.
  EXPECT_NEAR(d_in1[0], d_in1[1], 1e-12 * d_in1[1]);
  EXPECT_NEAR(d_in2[0], d_in2[1], 1e-12 * d_in2[1]);
  // Equimolar binary: both species diffuse with the geometric mean of the
  // two infinite-dilution values.
  const double xm = 0.5 * (xmol[0] + xmol[1]);
  w = {0.5 * xmol[0] / xm, 0.5 * xmol[1] / xm};
  diviva::xdipa(ns, xmol.data(), w.data(), rhoi.data(), 298.15, pv.data(), 1e5, props.data(), d_eq.data());
  const double geo = std::sqrt(d_in1[1] * d_in2[0]);
  EXPECT_NEAR(d_eq[0], geo, 1e-10 * geo);
  EXPECT_NEAR(d_eq[1], geo, 1e-10 * geo);
}

}  // namespace
