// NASA-polynomial thermodynamics: range selection and counting, the layout
// of the coefficient array, and consistency of h, s and cp.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "h2o2_data.h"

namespace {

using physchem_test::kR;

// Provides the hydrogen/oxygen data set with result arrays sized to it and unit weights. Members
// are initialised in the order of declaration, so th must stay ahead of ns, and ns ahead of the
// vectors that use it.
struct ThermoFixture : ::testing::Test {
  physchem_test::Thermo th = physchem_test::make_thermo(physchem_test::h2o2_species());
  int ns = th.ns;
  std::vector<double> cp = std::vector<double>(ns), h = std::vector<double>(ns), w = std::vector<double>(ns, 1.0);
};

TEST_F(ThermoFixture, EnthalpyAndEntropyAgreeWithTextbookPolynomials) {
  const auto& sp = physchem_test::h2o2_species();
  // 999, 1000 and 1000.5 lie close around 1000 K, so both coefficient sets and the change between
  // them can be compared.
  for (double t : {300.0, 999.0, 1000.0, 1000.5, 2500.0}) {
    for (int i = 1; i <= ns; ++i) {
      double hh = 0, ss = 0, he = 0, se = 0;
      diviva::calhsi(ns, i, t, th.hcoef.data(), th.tlim.data(), hh, ss, 6);
      physchem_test::textbook_h_s(sp[i - 1], t, he, se);
      // Enthalpy can pass through zero, where a purely relative bound would shrink to nothing; the
      // absolute 1e-9 covers that.
      EXPECT_NEAR(hh, he, 1e-9 * std::fabs(he) + 1e-9) << sp[i - 1].name << " T=" << t;
      EXPECT_NEAR(ss, se, 1e-11 * std::fabs(se)) << sp[i - 1].name << " T=" << t;
    }
  }
}

TEST_F(ThermoFixture, HeatCapacityIsTheDerivativeOfEnthalpyAndOfEntropyTimesT) {
  int nout = 0;
  double cpmix = 0;
  for (double t : {500.0, 1500.0, 3000.0}) {
    diviva::calhcp(ns, w.data(), t, th.hcoef.data(), th.tlim.data(), cp.data(), cpmix, h.data(), nout);
    // Central difference with a step of 0.1 percent of T, so 1500 K is bracketed by 1498.5 and
    // 1501.5. A step across a switch temperature would mix two polynomials.
    const double d = 1e-3 * t;
    for (int i = 1; i <= ns; ++i) {
      double hp, sp, hm, sm;
      diviva::calhsi(ns, i, t + d, th.hcoef.data(), th.tlim.data(), hp, sp, 6);
      diviva::calhsi(ns, i, t - d, th.hcoef.data(), th.tlim.data(), hm, sm, 6);
      EXPECT_NEAR((hp - hm) / (2 * d), cp[i - 1], 1e-6 * cp[i - 1]);
      // At constant pressure ds/dT = cp / T, so the entropy slope is multiplied by T before
      // comparing.
      EXPECT_NEAR(t * (sp - sm) / (2 * d), cp[i - 1], 1e-5 * cp[i - 1]);
    }
  }
}

TEST_F(ThermoFixture, MixtureHeatCapacityIsTheWeightedSum) {
  // Eight weights that add up to 1, one per species in the order of the data set.
  std::vector<double> x = {0.2, 0.1, 0.01, 0.005, 0.01, 0.1, 0.001, 0.574};
  int nout = 0;
  double cpmix = 0;
  diviva::calhcp(ns, x.data(), 1200.0, th.hcoef.data(), th.tlim.data(), cp.data(), cpmix, h.data(), nout);
  double sum = 0;
  for (int i = 0; i < ns; ++i) sum += x[i] * cp[i];
  EXPECT_DOUBLE_EQ(cpmix, sum);
  EXPECT_EQ(nout, 0);
  // Reference tables at 1200 K: nitrogen 33.71 J/(mol K), water vapour 43.77.
  EXPECT_NEAR(cp[7], 33.71, 0.2);
  EXPECT_NEAR(cp[5], 43.77, 0.2);
}

// Two species with deliberately different low and high sets, so that the
// set in use shows in the result.
struct TwoRange : ::testing::Test {
  int ns = 3;
  // Seven coefficients per column and six columns: the low sets of the three species, then their
  // high sets. Leaving all but the leading coefficient at zero makes cp a constant that identifies
  // the set and species.
  std::vector<double> hcoef = std::vector<double>(7 * 6, 0.0);
  std::vector<double> tlim = {300, 1000, 3000, 300, 1000, 3000, 300, 1000, 3000};
  TwoRange() {
    for (int i = 0; i < ns; ++i) {
      hcoef[7 * i] = 10.0 * (i + 1);             // low: cp = 10 (i+1)
      hcoef[7 * (ns + i)] = 100.0 * (i + 1);     // high: cp = 100 (i+1)
    }
  }
  // The weights are zero because the mixture value is not looked at; callers get cp and the
  // out-of-range count.
  std::vector<double> run(double t, int& nout) {
    std::vector<double> cp(ns), h(ns), w(ns, 0.0);
    double cpmix = 0;
    diviva::calhcp(ns, w.data(), t, hcoef.data(), tlim.data(), cp.data(), cpmix, h.data(), nout);
    return cp;
  }
};

TEST_F(TwoRange, SwitchTemperatureTakesTheLowSetAndIsNotCounted) {
  int nout = -1;
  auto cp = run(1000.0, nout);
  EXPECT_EQ(cp[0], 10.0);
  EXPECT_EQ(nout, 0);
  // Just above the switch temperature the high set takes over, so the low set covers T up to and
  // including 1000.
  cp = run(1000.0000001, nout);
  EXPECT_EQ(cp[0], 100.0);
  // The high set of species 2 is column NS+2 = 5.
  EXPECT_EQ(cp[1], 200.0);
  EXPECT_EQ(nout, 0);
}

TEST_F(TwoRange, RangeCount) {
  struct Case {
    double t;
    int nout;
    double cp1;
  };
  // All three species share the same limits, so the count is 0 or 3. The lower limit 300 is inside
  // the range but the upper limit 3000 already counts as outside. Out of range, the nearer set is
  // still used: 299 K gives 10, 5000 K gives 100.
  for (const Case& c : {Case{300.0, 0, 10.0}, Case{299.0, 3, 10.0}, Case{2999.0, 0, 100.0},
                        Case{3000.0, 3, 100.0}, Case{5000.0, 3, 100.0}}) {
    int nout = -1;
    auto cp = run(c.t, nout);
    EXPECT_EQ(nout, c.nout) << "T=" << c.t;
    EXPECT_EQ(cp[0], c.cp1) << "T=" << c.t;
  }
}

TEST(Thermo, ZeroPolynomialGivesTheConstants) {
  std::vector<double> hcoef(14, 0.0), tlim = {200, 1000, 3000};
  // Coefficient 5 is the enthalpy constant and coefficient 6 the entropy constant. With the others
  // zero nothing is added to them, so exact equality can be asked for.
  hcoef[5] = -1234.5;
  hcoef[6] = 56.25;
  double h = 0, s = 0;
  diviva::calhsi(1, 1, 298.15, hcoef.data(), tlim.data(), h, s, 6);
  EXPECT_EQ(h, -1234.5);
  EXPECT_EQ(s, 56.25);
}

// The species go four at a time where the machine allows it: each h and cp
// is the number of the textbook expression, bit for bit, on either side of
// every species' switch temperature and for counts around the vector width.
TEST(Thermo, EnthalpyAndHeatCapacityAreTheTextbookNumbersBitForBit) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> coef(-5.0, 5.0);
  for (int ns : {1, 2, 3, 4, 5, 7, 8, 9, 53}) {
    std::vector<double> hcoef(14 * static_cast<std::size_t>(ns)), tlim(3 * static_cast<std::size_t>(ns));
    // The factors run 1, 1e-3, 1e-6, 1e-9, 1e-12 over the first five coefficients of a column,
    // offsetting the growth of the powers of T so that every term affects the rounding. The
    // remaining two get 1 and 1e-3.
    for (std::size_t k = 0; k < hcoef.size(); ++k) hcoef[k] = coef(rng) * std::pow(10.0, -3.0 * static_cast<double>(k % 7 % 5));
    for (int i = 0; i < ns; ++i) {
      tlim[3 * static_cast<std::size_t>(i)] = 300.0;
      // Switch temperatures cycle through 900 to 1100 in steps of 50, so neighbouring species need
      // different sets at one T. At 1000 K the first three of each five are at or below T, and the
      // third sits exactly on its switch.
      tlim[3 * static_cast<std::size_t>(i) + 1] = 900.0 + 50.0 * (i % 5);
      tlim[3 * static_cast<std::size_t>(i) + 2] = 5000.0;
    }
    const std::vector<double> w(static_cast<std::size_t>(ns), 0.5);
    // 1000.0000000000001 is the next double above 1000, the smallest step that moves a species
    // with its switch at 1000 to the high set.
    for (double t : {300.0, 950.0, 1000.0, 1000.0000000000001, 1234.5678, 2999.0}) {
      std::vector<double> cp(static_cast<std::size_t>(ns)), h(static_cast<std::size_t>(ns));
      double cpmix = 0.0;
      int nout = 0;
      diviva::calhcp(ns, w.data(), t, hcoef.data(), tlim.data(), cp.data(), cpmix, h.data(), nout);
      for (int i = 0; i < ns; ++i) {
        const std::size_t col = t <= tlim[3 * static_cast<std::size_t>(i) + 1] ? static_cast<std::size_t>(i)
                                                                                  : static_cast<std::size_t>(ns + i);
        const double* a = hcoef.data() + 7 * col;
        // The grouping matters as much as the formula: a[4] * t is divided by 5 after the product,
        // while the other coefficients are divided first. Regrouping can change the last bit and
        // fail the comparison.
        const double href = ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
        const double cpref = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
        // Comparing the bit patterns also tells 0.0 from -0.0, which an ordinary equality would
        // accept.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(h[static_cast<std::size_t>(i)]), std::bit_cast<std::uint64_t>(href))
            << "ns=" << ns << " T=" << t << " species " << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(cp[static_cast<std::size_t>(i)]), std::bit_cast<std::uint64_t>(cpref))
            << "ns=" << ns << " T=" << t << " species " << i;
      }
    }
  }
}

TEST(Thermo, NoSpecies) {
  // The nonzero starting values show that both outputs are set even with no species, and the null
  // arrays must not be read.
  int nout = 7;
  double cpmix = 3;
  diviva::calhcp(0, nullptr, 1000.0, nullptr, nullptr, nullptr, cpmix, nullptr, nout);
  EXPECT_EQ(nout, 0);
  EXPECT_EQ(cpmix, 0.0);
}

TEST(Thermo, MixtureMolarMassAndConcentrations) {
  const double xmol[2] = {0.002, 0.032};
  const double w[2] = {0.5, 0.5};
  double xmolm = 0;
  diviva::calxmo(2, w, xmol, xmolm);
  // The weights are mass fractions, so the molar mass is a harmonic mean: 1 / (250 + 15.625),
  // about 0.003765.
  EXPECT_NEAR(xmolm, 1.0 / (0.5 / 0.002 + 0.5 / 0.032), 1e-15);
  double ctot = 0, c[2], x[2];
  diviva::calxci(2, w, 1.2, xmol, xmolm, ctot, c, x);
  EXPECT_NEAR(ctot, 1.2 / xmolm, 1e-12);
  EXPECT_NEAR(x[0] + x[1], 1.0, 1e-14);
  // Concentrations times molar masses must return the density 1.2 that was passed in.
  EXPECT_NEAR(c[0] * xmol[0] + c[1] * xmol[1], 1.2, 1e-12);
}

TEST(Thermo, WaterFormationGibbsEnergyMatchesReferenceTables) {
  // Standard Gibbs energy of formation of water vapour (JANAF tables):
  // -192.59 kJ/mol at 1000 K and -135.53 kJ/mol at 2000 K.
  auto th = physchem_test::make_thermo(physchem_test::h2o2_species());
  for (auto [t, ref] : {std::pair{1000.0, -192.59e3}, std::pair{2000.0, -135.53e3}}) {
    double g[3];
    // Species 1, 2 and 6 are H2, O2 and H2O. The formation energy is that of H2 + 1/2 O2 -> H2O,
    // hence the factor 0.5 on g[1] below.
    const int idx[3] = {1, 2, 6};
    for (int j = 0; j < 3; ++j) {
      double h, s;
      diviva::calhsi(th.ns, idx[j], t, th.hcoef.data(), th.tlim.data(), h, s, 6);
      g[j] = h - t * s;
    }
    EXPECT_NEAR(g[2] - g[0] - 0.5 * g[1], ref, 0.4e3) << "T=" << t;
  }
}

}  // namespace
