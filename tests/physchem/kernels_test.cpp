// Kernels of the rate evaluation: the vector exponential, the log form of
// the Arrhenius coefficient and the Troe correction as the rates use it,
// each against the plain formula.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "diviva/physchem/fastexp.h"
#include "diviva/physchem/mechview.h"
#include "diviva/physchem/physchem.h"
#include "diviva/physchem/rate_detail.h"
#include "diviva/util/cpu.h"

namespace {

// Distance of a from b in units in the last place of b.
double ulps(double a, double b) { return std::abs(a - b) / (std::nextafter(std::abs(b), INFINITY) - std::abs(b)); }

TEST(ExpKernel, WithinTwoUlpsOfStdExpOverItsRange) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> wide(-708.0, 709.0), narrow(-2.0, 2.0);
  std::vector<double> x;
  for (int i = 0; i < 200000; ++i) x.push_back(i % 2 ? wide(gen) : narrow(gen));
  for (const double v : {0.0, -0.0, 1e-300, -1e-17, 0.5 * std::log(2.0), -0.5 * std::log(2.0), -708.0, 709.0, -170.0})
    x.push_back(v);
  std::vector<double> y(x.size());
  diviva::exp_all(x.data(), y.data(), static_cast<int>(x.size()));
  double worst = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    worst = std::max(worst, ulps(y[i], std::exp(x[i])));
    ASSERT_EQ(diviva::exp_kernel(x[i]) == y[i] || ulps(diviva::exp_kernel(x[i]), y[i]) <= 2.0, true) << x[i];
  }
  EXPECT_LE(worst, 2.0);
  EXPECT_EQ(diviva::exp_kernel(0.0), 1.0);
}

// Random bit patterns cover every binade of the positive doubles (normal
// and subnormal), plus values near 1 where ln x is small, powers of two and
// the ends of the reduction interval; the vector loop and the kernel agree.
TEST(LogKernel, WithinTwoUlpsOfStdLogOverAllPositiveDoubles) {
  std::mt19937_64 gen(11);
  std::uniform_int_distribution<std::uint64_t> pattern(1, 0x7fefffffffffffffULL);
  std::uniform_real_distribution<double> near_one(0.5, 2.0), tiny_step(-1e-6, 1e-6);
  std::vector<double> x;
  for (int i = 0; i < 300000; ++i) {
    if (i % 3 == 0) x.push_back(std::bit_cast<double>(pattern(gen)));
    if (i % 3 == 1) x.push_back(near_one(gen));
    if (i % 3 == 2) x.push_back(1.0 + tiny_step(gen));
  }
  for (int e = -1074; e <= 1023; ++e) x.push_back(std::ldexp(1.0, e));
  for (const double v : {1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), std::sqrt(0.5), std::sqrt(2.0),
                         std::nextafter(std::sqrt(0.5), 0.0), std::nextafter(std::sqrt(2.0), 2.0),
                         std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::max(), 1e-300, 2.718281828459045, 10.0, 1e6})
    x.push_back(v);
  std::vector<double> y(x.size());
  diviva::log_all(x.data(), y.data(), static_cast<int>(x.size()));
  double worst = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double want = std::log(x[i]);
    const double err = want == 0.0 ? std::abs(y[i]) : ulps(y[i], want);
    worst = std::max(worst, err);
    ASSERT_LE(err, 2.0) << x[i];
    ASSERT_LE(ulps(diviva::log_kernel(x[i]), y[i]), 2.0) << x[i];
  }
  EXPECT_LE(worst, 2.0);
  EXPECT_EQ(diviva::log_kernel(1.0), 0.0);
}

// The loops come in builds for the baseline, AVX2 and AVX-512; each element
// goes through the same operations, so every build this processor runs gives
// the bits of the baseline (lengths that leave every tail of a vector).
TEST(ExpLogLoops, EveryBuildGivesTheSameBits) {
  using diviva::VectorBuild;
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> arg(-720.0, 720.0), pos(-300.0, 300.0);
  const VectorBuild widest = diviva::vector_build();
  for (int n = 1; n <= 37; n += 3) {
    std::vector<double> x(static_cast<std::size_t>(n)), p(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = arg(gen);
      p[i] = std::pow(10.0, pos(gen));
    }
    std::vector<double> e0, l0;
    for (const VectorBuild b : {VectorBuild::baseline, VectorBuild::avx2, VectorBuild::avx512}) {
      if (b > widest) continue;
      diviva::detail::vector_build_limit() = b;
      std::vector<double> e(x.size()), l(x.size());
      diviva::exp_all(x.data(), e.data(), n);
      diviva::log_all(p.data(), l.data(), n);
      if (b == VectorBuild::baseline) {
        e0 = e;
        l0 = l;
        continue;
      }
      for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(e[i]), std::bit_cast<std::uint64_t>(e0[i])) << "exp " << x[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(l[i]), std::bit_cast<std::uint64_t>(l0[i])) << "log " << p[i];
      }
    }
    diviva::detail::vector_build_limit() = VectorBuild::avx512;
  }
}

TEST(LogKernel, SpecialArguments) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double x[] = {0.0, -0.0, inf, -inf, -1.0, -1e-310, std::numeric_limits<double>::quiet_NaN()};
  double y[std::size(x)];
  diviva::log_all(x, y, static_cast<int>(std::size(x)));
  for (std::size_t i = 0; i < std::size(x); ++i) {
    const double want = std::log(x[i]);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(y[i])) << x[i];
      EXPECT_TRUE(std::isnan(diviva::log_kernel(x[i]))) << x[i];
    } else {
      EXPECT_EQ(y[i], want) << x[i];
      EXPECT_EQ(diviva::log_kernel(x[i]), want) << x[i];
    }
  }
}

// A T^B exp(-E/(R T)) (with the floor of the exponent) against the log form
// exp(ln A + B ln T - E/(R T)) that the rates use.
TEST(ArrheniusLogForm, WithinAFewUlpsOfTheDirectFormOverTemperatures) {
  const struct {
    double a, b, e;
  } terms[] = {{3.87e4, 2.7, 2.6192e7}, {1.2e17, -1.0, 0.0}, {5.0e13, 0.0, 3.0e8}, {2.0e12, 0.5, -7.5e6},
               {1.0e18, -2.44, 1.0e5}, {6.6e2, 1.62, 4.536e7}};
  double worst = 0.0;
  for (double t = 250.0; t <= 4000.0; t *= 1.013) {
    for (const auto& k : terms) {
      const double direct =
          k.a * std::pow(t, k.b) * std::exp(std::max(-k.e / (diviva::kGasConstant * t), diviva::detail::kExpFloor));
      const double x = std::log(k.a) + k.b * std::log(t) +
                       std::max(-k.e / (diviva::kGasConstant * t), diviva::detail::kExpFloor);
      // The argument's own rounding, |x| eps, becomes the relative error of
      // k (the direct form rounds its power and exponential as well): measured
      // in units of eps (1 + |x|).
      const double err = std::abs(diviva::exp_kernel(x) - direct) / std::abs(direct);
      worst = std::max(worst, err / (std::numeric_limits<double>::epsilon() * (1.0 + std::abs(x))));
    }
  }
  EXPECT_LE(worst, 16.0);
}

// The textbook Troe form: k = kinf Pr/(1+Pr) F, log10 F = log10 Fcent /
// (1 + ((log10 Pr + c)/(n - d (log10 Pr + c)))^2), c = -0.4 - 0.67
// log10 Fcent, n = 0.75 - 1.27 log10 Fcent, d = 0.14, Pr = k0 [M]/kinf
// (the constants as the program stores them); the coefficient the rates use
// is k/[M] (the third body enters the concentration product).
TEST(TroeForm, AgreesWithTheTextbookFormulaAndTheLowPressureLimit) {
  using diviva::detail::FalloffLimits;
  for (double fcent : {0.2, 0.5, 0.73, 1.0}) {
    for (double cm : {1e-12, 1e-6, 1e-3, 1.0, 1e3}) {
      const double k0 = 2.3e6, kinf = 1.1e3;
      const double lfc = std::log10(fcent);
      const double n = 0.75 - diviva::detail::kTroeN * lfc, c = -diviva::detail::kTroeC1 * lfc - diviva::detail::kTroeC0;
      const double pr = k0 * cm / kinf;
      const double lp = std::log10(pr) + c;
      const double f = std::pow(10.0, lfc / (1.0 + std::pow(lp / (n - diviva::detail::kTroeD * lp), 2)));
      const double textbook = kinf * pr / (1.0 + pr) * f / cm;
      const double got = diviva::MechanismView::troe_coefficient(k0, kinf, k0 / kinf, lfc, n, c, cm);
      EXPECT_NEAR(got, textbook, 1e-13 * textbook) << fcent << " " << cm;
      // And the correction of the chemistry core (PCOR including 1/[M]).
      const FalloffLimits lim{k0, kinf, lfc};
      const double core = kinf * diviva::detail::falloff_correction(lim, cm, 2);
      EXPECT_NEAR(got, core, 1e-13 * core);
    }
  }
  // Without a third body the high-pressure coefficient, as in the core.
  EXPECT_EQ(diviva::MechanismView::troe_coefficient(2.0, 3.0, 1.0, -0.3, 1.1, -0.2, 0.0), 3.0);
}

}  // namespace

namespace {

// H + CH3 (+M) = CH4 (+M) of GRI-Mech 3.0 (a = 0.783, T*** = 74 K, T* = 2941 K,
// T** = 6964 K) at three temperatures and reduced pressures 0.01, 1 and 100:
// log10 Fcent and F/(1 + Pr) worked out by hand to 20 digits (with the
// constants 1.27, 0.4, 0.67, 0.14 as the program stores them).  With
// k0 = kinf = 1 and [M] = Pr the coefficient is F/(1 + Pr).
TEST(TroeForm, HandValuesForAGriReactionAtThreeTemperaturesAndPressures) {
  const struct {
    double t, pr, lfc, want;
  } cases[] = {
      {1000, 0.01, -0.25317096159921187097, 0.84200034288849154996},
      {1000, 1.0, -0.25317096159921187097, 0.28600083263300712597},
      {1000, 100.0, -0.25317096159921187097, 0.0089245762135895876651},
      {1500, 0.01, -0.31893466196503503816, 0.78924248117362779721},
      {1500, 1.0, -0.31893466196503503816, 0.2442185005833599908},
      {1500, 100.0, -0.31893466196503503816, 0.0085611902646955748353},
      {2000, 0.01, -0.36915453087750993444, 0.74617211602203625098},
      {2000, 1.0, -0.36915453087750993444, 0.21643417826991993682},
      {2000, 100.0, -0.36915453087750993444, 0.0082633990764987192546},
  };
  for (const auto& k : cases) {
    const double fcent = (1.0 - 0.783) * std::exp(-k.t / 74.0) + 0.783 * std::exp(-k.t / 2941.0) + std::exp(-6964.0 / k.t);
    EXPECT_NEAR(std::log10(fcent), k.lfc, 1e-15) << k.t;
    const double n = 0.75 - diviva::detail::kTroeN * k.lfc, c = -diviva::detail::kTroeC1 * k.lfc - diviva::detail::kTroeC0;
    const double got = diviva::MechanismView::troe_coefficient(1.0, 1.0, 1.0, k.lfc, n, c, k.pr);
    EXPECT_NEAR(got, k.want, 4e-15 * k.want) << k.t << " " << k.pr;
  }
}

}  // namespace
