// State transformation: conversions in every mode, round trips, failures,
// and every derivative output against central finite differences.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "h2o2_data.h"

namespace {

using namespace physchem_test;

struct Conversion {
  std::vector<double> s, c;
  double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
  int ierr = -1;
  std::vector<double> dcds, dtds, dpds;
};

struct Trassp : ::testing::Test {
  Thermo th = make_thermo(h2o2_species());
  int ns = th.ns;
  std::vector<double> rwork = th.sspv();
  // A reference state: 1500 K, 2 bar, composition below.
  std::vector<double> x = {0.2, 0.1, 0.01, 0.005, 0.01, 0.1, 0.001, 0.574};

  Conversion convert(int mode, std::vector<double> s, int ijac = 0, double t_in = 0, std::vector<double> c = {}) {
    Conversion out;
    out.s = std::move(s);
    out.s.resize(ns + 2);
    out.c = c.empty() ? std::vector<double>(ns, 0.0) : c;
    out.t = t_in;
    const int ncol = ns + 2;
    out.dcds.assign(ns * ncol, -7.0);
    out.dtds.assign(ncol, -7.0);
    out.dpds.assign(ncol, -7.0);
    diviva::trassp(mode, ncol, out.s.data(), ns, out.t, out.ctot, out.c.data(), out.rho, out.h, out.p,
                   rwork.data(), out.ierr, ijac, out.dcds.data(), ns, out.dtds.data(), out.dpds.data());
    return out;
  }
  void tlimit_n2(double thigh) {
    rwork[15 * ns + 3 * 7 + 2] = thigh;
    th.tlim[3 * 7 + 2] = thigh;
  }
  // The state vector of mode m for the reference state, through the backward mode.
  std::vector<double> reference_state(int m) {
    const double t = 1500.0, p = 2e5, ctot = p / (kR * t);
    std::vector<double> c(ns);
    for (int i = 0; i < ns; ++i) c[i] = x[i] * ctot;
    // Same pressure/density and composition kind among the enthalpy modes.
    const int back = -(m <= 4 ? m : m - 4);
    auto r = convert(back, std::vector<double>(ns + 2, 0.0), 0, t, c);
    EXPECT_EQ(r.ierr, 0);
    if (m >= 5) r.s[0] = t;
    return r.s;
  }
};

TEST_F(Trassp, ForwardModesReproduceTheReferenceState) {
  for (int m = 1; m <= 8; ++m) {
    const auto s = reference_state(m);
    const auto r = convert(m, s);
    EXPECT_EQ(r.ierr, 0) << "mode " << m;
    EXPECT_NEAR(r.t, 1500.0, 1e-6) << "mode " << m;
    EXPECT_NEAR(r.p, 2e5, 1e-6) << "mode " << m;
    for (int i = 0; i < ns; ++i) EXPECT_NEAR(r.c[i] / r.ctot, x[i], 1e-12) << "mode " << m;
    EXPECT_NEAR(r.ctot, 2e5 / (kR * 1500.0), 1e-9);
    // Ideal gas and the mean molar mass.
    double xm = 0;
    for (int i = 0; i < ns; ++i) xm += x[i] * th.xmol[i];
    EXPECT_NEAR(r.rho, r.ctot * xm, 1e-12 * r.rho);
  }
}

TEST_F(Trassp, BackwardAfterForwardRoundTrip) {
  for (int m = 1; m <= 6; ++m) {
    const auto s = reference_state(m);
    const auto f = convert(m, s);
    const auto b = convert(-m, std::vector<double>(ns + 2, 0.0), 0, f.t, f.c);
    EXPECT_EQ(b.ierr, 0);
    EXPECT_NEAR(b.s[0], s[0], 1e-6 * std::fabs(s[0]) + 1e-6) << "mode " << m;
    EXPECT_NEAR(b.s[1], s[1], 1e-12 * s[1]) << "mode " << m;
    for (int i = 2; i < ns + 2; ++i) EXPECT_NEAR(b.s[i], s[i], 1e-12 * std::fabs(s[i]) + 1e-15) << "mode " << m;
  }
}

TEST_F(Trassp, PropertyVectorReceivesEnthalpiesAndHeatCapacities) {
  const auto s = reference_state(5);
  convert(5, s);
  std::vector<double> cp(ns), h(ns);
  double cpmix;
  int nout;
  diviva::calhcp(ns, x.data(), 1500.0, th.hcoef.data(), th.tlim.data(), cp.data(), cpmix, h.data(), nout);
  for (int i = 0; i < ns; ++i) {
    EXPECT_EQ(rwork[18 * ns + i], h[i]);
    EXPECT_EQ(rwork[19 * ns + i], cp[i]);
  }
}

TEST_F(Trassp, EveryDerivativeAgreesWithFiniteDifferences) {
  for (int m = 1; m <= 8; ++m) {
    const auto s = reference_state(m);
    const auto r = convert(m, s, 1);
    ASSERT_EQ(r.ierr, 0);
    for (int j = 0; j < ns + 2; ++j) {
      const double d = 1e-6 * std::max(std::fabs(s[j]), j >= 2 ? 1e-3 : 1.0);
      auto sp = s, sm = s;
      sp[j] += d;
      sm[j] -= d;
      const auto a = convert(m, sp), b = convert(m, sm);
      const double dt = (a.t - b.t) / (2 * d), dp = (a.p - b.p) / (2 * d);
      EXPECT_NEAR(r.dtds[j], dt, 1e-5 * std::fabs(dt) + 1e-9 * 1500 / std::fabs(s[j] + 1e-300))
          << "dT/dS(" << j + 1 << ") mode " << m;
      EXPECT_NEAR(r.dpds[j], dp, 1e-5 * std::fabs(dp) + 1e-9 * 2e5 / std::fabs(s[j] + 1e-300))
          << "dP/dS(" << j + 1 << ") mode " << m;
      for (int i = 0; i < ns; ++i) {
        const double dx = (a.c[i] / a.ctot - b.c[i] / b.ctot) / (2 * d);
        EXPECT_NEAR(r.dcds[i + j * ns], dx, 1e-6 * std::fabs(dx) + 1e-9)
            << "dx" << i + 1 << "/dS(" << j + 1 << ") mode " << m;
      }
    }
  }
}

TEST_F(Trassp, TemperatureModeDerivativesAreExact) {
  const auto s = reference_state(5);
  const auto r = convert(5, s, 1);
  for (int j = 0; j < ns + 2; ++j) {
    EXPECT_EQ(r.dtds[j], j == 0 ? 1.0 : 0.0);
    EXPECT_EQ(r.dpds[j], j == 1 ? 1.0 : 0.0);
  }
  const double xmolm = r.rho / r.ctot;
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < ns; ++j)
      EXPECT_NEAR(r.dcds[i + (j + 2) * ns], xmolm * ((i == j) - r.c[i] / r.ctot), 1e-15);
  for (int i = 0; i < ns; ++i) {
    EXPECT_EQ(r.dcds[i], 0.0);
    EXPECT_EQ(r.dcds[i + ns], 0.0);
  }
}

TEST_F(Trassp, InvalidModes) {
  const auto s = reference_state(5);
  for (int mode : {0, 9, -9}) {
    auto r = convert(mode, s, 1, 321.0, std::vector<double>(ns, 4.0));
    EXPECT_EQ(r.ierr, 9);
    EXPECT_EQ(r.t, 321.0);
    EXPECT_EQ(r.s, s);
    EXPECT_EQ(r.c, std::vector<double>(ns, 4.0));
  }
  // -7 fills the mass fractions and still reports 9; S(1), S(2) stay.
  const double t = 1500.0, ctot = 2e5 / (kR * t);
  std::vector<double> c(ns);
  for (int i = 0; i < ns; ++i) c[i] = x[i] * ctot;
  std::vector<double> s0(ns + 2, 0.0);
  s0[0] = 11;
  s0[1] = 22;
  auto r = convert(-7, s0, 0, t, c);
  EXPECT_EQ(r.ierr, 9);
  EXPECT_EQ(r.s[0], 11);
  EXPECT_EQ(r.s[1], 22);
  const auto w = convert(-3, s0, 0, t, c);
  for (int i = 2; i < ns + 2; ++i) EXPECT_EQ(r.s[i], w.s[i]);
}

TEST_F(Trassp, TemperatureOutsideARangeIsReported) {
  // Mode 5 below the lowest range still converts, with code 1.
  auto s = reference_state(5);
  s[0] = 250.0;  // below 300 K of N2
  auto r = convert(5, s);
  EXPECT_EQ(r.ierr, 1);
  EXPECT_NEAR(r.c[7] / r.ctot, x[7], 1e-14);
  // Backward at that temperature: code 1, no density.
  auto b = convert(-5, std::vector<double>(ns + 2, 0.0), 0, 250.0, r.c);
  EXPECT_EQ(b.ierr, 1);
}

TEST_F(Trassp, EnthalpyIterationFailuresAreReported) {
  // N2's range ends at 1600 K here, so the iteration's start at 1700 K fails.
  tlimit_n2(1600.0);
  const auto s = reference_state(1);
  ::testing::internal::CaptureStdout();
  const auto r = convert(1, s);
  diviva::fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.ierr, 1);
  EXPECT_EQ(r.t, 0.1);
  size_t n = 0;
  for (size_t pos = 0; (pos = out.find("Calculation of enthalpies failed in CALT, TOLD= 1.70E+03", pos)) != std::string::npos; ++pos) ++n;
  EXPECT_EQ(n, 2u) << out;
}

TEST(Calt, NonConvergenceAfterSixtyOneCorrections) {
  // h(T) = a1 T + a3 T^3/3 with a3 < 0 has a maximum below the target, so
  // Newton's method cannot converge.
  std::vector<double> hcoef(14, 0.0), tlim = {-1e300, 1e300, 1e300};
  hcoef[0] = 30.0;
  hcoef[2] = -3e-5;
  const double x = 1.0;
  double hi, cpi, cp, t = 0;
  int ierr = -1;
  ::testing::internal::CaptureStdout();
  diviva::calt(1, 1e7, &x, hcoef.data(), tlim.data(), &hi, &cpi, cp, t, 6, ierr);
  diviva::fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(t, 1700.0);
  EXPECT_NE(out.find("  Newton iteration did not converge in CALT\n  wi= 1.00E+00"), std::string::npos) << out;
}

TEST(Calt, ConvergesForALinearEnthalpy) {
  std::vector<double> hcoef(14, 0.0), tlim = {200, 6000, 6000};
  hcoef[0] = 30.0;
  hcoef[5] = -1000.0;
  const double x = 1.0;
  double hi, cpi, cp, t = 0;
  int ierr = -1;
  diviva::calt(1, 30.0 * 1234.5 - 1000.0, &x, hcoef.data(), tlim.data(), &hi, &cpi, cp, t, 6, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(t, 1234.5, 1e-9);
}

}  // namespace

namespace {

TEST_F(Trassp, DerivativeArraysTooSmallAreRefused) {
  const auto s = reference_state(5);
  std::vector<double> sv = s, c(ns, 3.0), dcds(ns * ns), dtds(ns), dpds(ns);
  double t = 1.0, ctot = 2.0, rho = 3.0, h = 4.0, p = 5.0;
  int ierr = -1;
  diviva::trassp(5, ns, sv.data(), ns, t, ctot, c.data(), rho, h, p, rwork.data(), ierr, 1, dcds.data(), ns,
                 dtds.data(), dpds.data());
  EXPECT_EQ(ierr, 9);
  EXPECT_EQ(t, 1.0);
  EXPECT_EQ(ctot, 2.0);
}

TEST_F(Trassp, ReducedVariantWithoutDerivatives) {
  for (int m : {1, 2, 3, 4, 5, 6, 7, 8}) {
    const auto s = reference_state(m);
    const auto ref = convert(m, s);
    std::vector<double> sv = s, c(ns);
    double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
    int ierr = -1;
    diviva::orassp(m, 0, sv.data(), ns, t, ctot, c.data(), rho, h, p, rwork.data(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(t, ref.t);
    EXPECT_EQ(c, ref.c);
    if (m <= 4) {
      std::vector<double> back(ns + 2, 0.0);
      diviva::orassp(-m, 0, back.data(), ns, t, ctot, c.data(), rho, h, p, rwork.data(), ierr);
      EXPECT_EQ(ierr, 0);
      EXPECT_NEAR(back[1], s[1], 1e-12 * s[1]);
    }
  }
  std::vector<double> back(ns + 2, 0.0), c(ns, 1.0);
  double t = 1500, ctot = 0, rho = 0, h = 0, p = 0;
  int ierr = -1;
  diviva::orassp(-5, 0, back.data(), ns, t, ctot, c.data(), rho, h, p, rwork.data(), ierr);
  EXPECT_EQ(ierr, 9);
}

TEST(NamedRoutines, AnalyticIterationMatrixIsNotAvailable) {
  double y = 0, yp = 0, pd = 0, rpar = 0;
  int ipar = 0;
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);
        diviva::jac(0.0, &y, &yp, &pd, 1.0, &rpar, &ipar);
      },
      ::testing::ExitedWithCode(1), "NO ANALYTIC ITERATION MATRIX AVAILABLE");
  // The sparse dG/dy' hook stores nothing.
  double emat[2] = {7, 7};
  int isw[4] = {5, 5, 5, 5};
  diviva::udfdyp(1, 1, 0.0, &y, &yp, emat, isw, 2, &rpar, &ipar);
  EXPECT_EQ(emat[0], 7);
  EXPECT_EQ(isw[3], 5);
}

}  // namespace
