// Multi-zone, wall heat-transfer and engine models, the detonation tube and
// the exothermic centre, run on the hydrogen-air header: agreement with the
// single zone, energy bookkeeping of the wall loss, the crank drive against
// the slider-crank formula, an isentropic compression, the tube and the
// centre running to their ends, the layouts of their files and the refusals
// of bad input.

#include "qelsim/reactor/centre.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/wall.h"
#include "qelsim/output/mulout.h"
#include "qelsim/timeloop/timeloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/output.h"
#include "qelsim/program.h"
#include "support/capture.h"
#include "support/fortran_numbers.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
constexpr int ns = 10;
constexpr double rgas = 8.3143;
constexpr int n2 = 9;  // species number of N2 in the header fixture

std::string e11(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%11.4E", x);
  return b;
}

// A value record: label of 12 columns, then five values per line.
std::string values(const std::string& label, const std::vector<double>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 0) s += label;
    s += e11(v[i]) + " ";
    if (i % 5 == 4 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

std::vector<double> normalised(std::vector<double> x) {
  double s = 0;
  for (double v : x) s += v;
  for (double& v : x) v /= s;
  return x;
}

// Zone records of a data set.
std::string zone_records(const std::vector<double>& tz, const std::vector<std::vector<double>>& xz,
                         const std::vector<double>& vf) {
  std::string s = " MULTIZONE\n";
  for (std::size_t l = 0; l < tz.size(); ++l) {
    char b[32];
    std::snprintf(b, sizeof b, " REACTOR%2zu:\n", l + 1);
    s += b;
    s += " T(K)     : " + e11(tz[l]) + "\n";
    s += values(" XU         ", xz[l]);
  }
  return s + values(" V(%)       ", vf);
}

std::string wall_record(double ts, double sv, double c1, double c2) {
  return " TS,SV,CH   " + e11(ts) + " " + e11(sv) + " " + e11(c1) + " " + e11(c2) + " \n";
}

struct Engine {
  double speed = 2000, cabeg = -180, caend = 0, disp = 3.141592654 / 4 * 0.086 * 0.086 * 0.086, comrat = 10, rod = 0.15,
         bore = 0.086, stroke = 0.086;
};

std::string engine_records(const Engine& e) {
  char b[200];
  std::string s = " ENGINE\n";
  std::snprintf(b, sizeof b, " NFUEL,SPEED,CABEG,CAEND        %3d %s %s %s \n", 0, e11(e.speed).c_str(),
                e11(e.cabeg).c_str(), e11(e.caend).c_str());
  s += b;
  s += " DISP,COMRAT,ROD,BORE   " + e11(e.disp) + " " + e11(e.comrat) + " " + e11(e.rod) + " " + e11(e.bore) + " \n";
  s += " STROKE,LAMBDA,RON      " + e11(e.stroke) + " " + e11(0) + " " + e11(0) + " " + e11(0) + " \n";
  return s;
}

std::vector<double> pure_n2() {
  std::vector<double> x(ns, 0.0);
  x[n2 - 1] = 1.0;
  return x;
}

// One output point of the multi-zone point store: per zone the six summary
// values (t, T, p in bar, c, V, h) and the zone vector.
struct ZonePoint {
  std::vector<std::vector<double>> head, vec;
};

std::vector<ZonePoint> read_zone_points(int nzone, int neqr) {
  std::vector<ZonePoint> pts;
  std::istringstream in(qelkin::testing::read_file("fort.8"));
  std::string line;
  auto read_n = [&](int n) {
    std::vector<double> v;
    while (static_cast<int>(v.size()) < n && std::getline(in, line)) {
      for (double x : qelkin::testing::fortran_numbers(line)) v.push_back(x);
    }
    return v;
  };
  while (std::getline(in, line)) {
    if (line.rfind(">TIM", 0) != 0) continue;
    ZonePoint p;
    for (int l = 0; l < nzone; ++l) {
      p.head.push_back(read_n(6));
      p.vec.push_back(read_n(neqr));
    }
    pts.push_back(p);
  }
  return pts;
}

// Rows of the first '%' block of fort.29 (or of fort.39).
std::vector<std::vector<double>> percent_rows(const std::string& file) {
  std::vector<std::vector<double>> rows;
  bool in = false;
  for (const auto& l : qt::lines_of(qelkin::testing::read_file(file))) {
    if (l.rfind("%<", 0) == 0) break;
    if (l.rfind("%", 0) == 0) {
      in = true;
      continue;
    }
    if (!in || l.find_first_not_of(' ') == std::string::npos) continue;
    std::istringstream s(l);
    std::vector<double> r;
    double x;
    while (s >> x) r.push_back(x);
    rows.push_back(r);
  }
  return rows;
}

class Models : public qt::EngineTest {
 protected:
  void SetUp() override {
    qt::EngineTest::SetUp();
    close_model_units();
  }
  void TearDown() override {
    close_model_units();
    qt::EngineTest::TearDown();
  }
  static void close_model_units() {
    for (int u : {32, 37, 38, 39, 48, 49, 60, 61}) {
      if (fio::is_open(u)) fio::close(u);
    }
  }
  void write_problem(const std::vector<std::pair<int, int>>& opts, const std::string& data_sets) {
    qelkin::testing::write_file("fort.3", qt::header_with(opts) + data_sets);
  }
  static std::string conditions(const std::vector<double>& x, double t0, double tend, double nt, double p0 = 1.0e5,
                                double rtol = 1e-6) {
    return qt::data_set({{p0, 0}}, {{1.0, 0}}, {{t0, 0}}, x, 0, tend, nt, 1e-12, rtol, 1e-11);
  }
};

// ---- Multi-zone model ------------------------------------------------------------

TEST_F(Models, IdenticalZonesWithoutHeatExchangeReproduceTheSingleZone) {
  const auto x = normalised(qt::h2_air());
  const double t0 = 1100.0, tend = 3e-4;
  // Single zone at constant volume.
  write_problem({{1, 1}}, conditions(x, t0, tend, 30));
  ASSERT_EQ(qt::run_engine("single.txt"), 0);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  ASSERT_FALSE(blocks.empty());
  const auto& last = blocks.back();
  double ctot = 0;
  for (int i = 0; i < ns; ++i) ctot += last.y[static_cast<std::size_t>(i)];
  const double t_single = last.y[ns];
  const double p_single = ctot * rgas * t_single;
  const double xh2o_single = last.y[5] / ctot;
  qt::reset_units();

  // Two identical zones sharing the same constant total volume, with DASSL
  // (banded iteration matrix) and with LIMEX (block-tridiagonal storage).
  for (const int extrap : {0, 1}) {
    SCOPED_TRACE(extrap == 0 ? "DASSL" : "LIMEX");
    qt::reset_units();
    write_problem({{32, 2}, {20, extrap}}, conditions(x, t0, tend, 30) + zone_records({t0, t0}, {x, x}, {0.5, 0.5}));
    ASSERT_EQ(qt::run_engine("multi.txt"), 0) << qelkin::testing::read_file("multi.txt");
    const int neqr = ns + 5;
    const auto pts = read_zone_points(2, neqr);
    ASSERT_GT(pts.size(), 10u);
    const auto& p = pts.back();
    EXPECT_NEAR(p.head[0][0], tend, 1e-9);
    for (int l = 0; l < 2; ++l) {
      EXPECT_NEAR(p.head[l][1], t_single, 2e-4 * t_single) << "zone " << l + 1;
      EXPECT_NEAR(p.head[l][2] * 1e5, p_single, 2e-4 * p_single);
      // Zone volume stays half of the total; the mass fraction of water agrees.
      EXPECT_NEAR(p.vec[l][ns + 1], 0.5, 1e-5);
      double sw = 0, wh2o = p.vec[l][5];
      for (int i = 0; i < ns; ++i) sw += p.vec[l][static_cast<std::size_t>(i)] / diviva::bxmol.xmol[i];
      const double xh2o = wh2o / diviva::bxmol.xmol[5] / sw;
      EXPECT_NEAR(xh2o, xh2o_single, 1e-3 * xh2o_single);
    }
    // Both zones identical along the way.
    for (const auto& q : pts) EXPECT_NEAR(q.head[0][1], q.head[1][1], 1e-6 * q.head[0][1]);
  }
  EXPECT_GT(t_single, 2500.0);
}

// Zone records carry five significant digits: three equal zones are written
// as 3.3333E-01 each, shares of 1 : 10 as 8.3333E-02 and 9.1667E-01, sums
// of 0.99999 and 1.000003.  At a tight tolerance the run must start all the
// same, fill the whole volume, keep the masses in the ratio given and the
// energy of the closed vessel; identical zones end as the single zone does.
struct ZoneStart {
  const char* what;
  std::vector<double> masses, temps;  // mass shares (any scale) and temperatures
  bool inert;                         // nitrogen instead of hydrogen-air
};
void PrintTo(const ZoneStart& z, std::ostream* os) { *os << z.what; }

class FiveDigitZones : public Models, public ::testing::WithParamInterface<std::tuple<ZoneStart, int>> {};

TEST_P(FiveDigitZones, StartConsistentlyAtATightTolerance) {
  const auto& [z, extrap] = GetParam();
  const auto x = z.inert ? pure_n2() : normalised(qt::h2_air());
  const std::size_t nz = z.masses.size();
  // Equal pressure and composition: the volume of a zone goes with m T.
  std::vector<double> vf(nz);
  double sum = 0;
  for (std::size_t l = 0; l < nz; ++l) sum += vf[l] = z.masses[l] * z.temps[l];
  for (double& v : vf) v /= sum;
  // The tolerances of the report: RTOL 1e-8, ATOL at its default 1e-10.
  // DASSL runs through the ignition; LIMEX, whose extrapolation still fails
  // on the zone equations later in the run at this tolerance, over the
  // start, where the inconsistent fractions stopped both at t = 0.
  const double tend = extrap == 0 ? 1e-3 : 1e-5, rtol = 1e-8, atol = 1e-10;
  write_problem({{1, 1}, {32, static_cast<int>(nz)}, {20, extrap}},
                qt::data_set({{1.0e5, 0}}, {{1.0, 0}}, {{z.temps[0], 0}}, x, 0, tend, 10, atol, rtol) +
                    zone_records(z.temps, std::vector<std::vector<double>>(nz, x), vf));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(static_cast<int>(nz), ns + 5);
  // Output points at the steps that pass the output times (DASSL steps far
  // through the inert gas).
  ASSERT_GE(pts.size(), 2u);
  EXPECT_NEAR(pts.back().head[0][0], tend, 1e-12);
  auto mass = [&](const ZonePoint& p, std::size_t l) { return p.vec[l][ns + 1] * p.vec[l][ns + 2]; };
  double mtot0 = 0, scale = 0;
  for (std::size_t l = 0; l < nz; ++l) {
    mtot0 += mass(pts.front(), l);
    scale += mass(pts.front(), l) * std::abs(pts.front().vec[l][ns]);
  }
  double mshare = 0;
  for (double m : z.masses) mshare += m;
  auto energy = [&](const ZonePoint& p) {
    double u = 0;
    for (std::size_t l = 0; l < nz; ++l) u += mass(p, l) * p.vec[l][ns];
    return u;
  };
  for (const auto& p : pts) {
    SCOPED_TRACE(p.head[0][0]);
    // The zones fill the vessel of 1 m^3 at every output time.
    double vtot = 0;
    for (std::size_t l = 0; l < nz; ++l) vtot += p.vec[l][ns + 1];
    EXPECT_NEAR(vtot, 1.0, 3e-6);
    // Masses in the ratio given, energy of the closed adiabatic vessel kept.
    for (std::size_t l = 0; l < nz; ++l) EXPECT_NEAR(mass(p, l) / mtot0, z.masses[l] / mshare, 2e-4);
    EXPECT_NEAR(energy(p), energy(pts.front()), 3e-5 * scale);
  }
  if (!z.inert && extrap == 0) {
    EXPECT_GT(pts.back().head[nz - 1][1], 2500.0);  // ignited
  }
}

// Three equal zones end as one zone of the same gas at constant volume.
TEST_F(Models, ThreeEqualZonesOfFiveDigitsEndAsOneZone) {
  const auto x = normalised(qt::h2_air());
  const double t0 = 1000.0, tend = 1e-3, rtol = 1e-8;
  write_problem({{1, 1}}, conditions(x, t0, tend, 10, 1.0e5, rtol));
  ASSERT_EQ(qt::run_engine("single.txt"), 0);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  ASSERT_FALSE(blocks.empty());
  const double t_single = blocks.back().y[ns];
  for (const int extrap : {0, 1}) {
    SCOPED_TRACE(extrap == 0 ? "DASSL" : "LIMEX");
    qt::reset_units();
    write_problem({{1, 1}, {32, 3}, {20, extrap}},
                  conditions(x, t0, tend, 10, 1.0e5, rtol) +
                      zone_records({t0, t0, t0}, {x, x, x}, {1.0 / 3, 1.0 / 3, 1.0 / 3}));
    ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
    const auto pts = read_zone_points(3, ns + 5);
    ASSERT_FALSE(pts.empty());
    // With DASSL the identical zones drift apart by a few tenths of a kelvin
    // during the ignition even at this tolerance (its difference Jacobian
    // treats them differently), LIMEX keeps them together.
    const double tol = extrap == 0 ? 3e-4 : 1e-5;
    for (int l = 0; l < 3; ++l) EXPECT_NEAR(pts.back().head[l][1], t_single, tol * t_single) << "zone " << l + 1;
  }
  EXPECT_GT(t_single, 2500.0);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, FiveDigitZones,
    ::testing::Combine(::testing::Values(ZoneStart{"equal thirds", {1, 1, 1}, {1000, 1000, 1000}, false},
                                         ZoneStart{"masses 1 to 10", {1, 10}, {1000, 1100}, false},
                                         ZoneStart{"masses 1 to 2 to 10", {1, 2, 10}, {1000, 1050, 1100}, false},
                                         ZoneStart{"nitrogen 1 to 2 to 10", {1, 2, 10}, {1000, 1050, 1100}, true}),
                       ::testing::Values(0, 1)),
    [](const ::testing::TestParamInfo<std::tuple<ZoneStart, int>>& i) {
      std::string n = std::get<0>(i.param).what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n + (std::get<1>(i.param) == 0 ? "_DASSL" : "_LIMEX");
    });

// Time at which the hottest zone first reaches tcross, linear between points.
double crossing(const std::vector<ZonePoint>& pts, double tcross) {
  auto hottest = [](const ZonePoint& p) {
    double t = 0;
    for (const auto& h : p.head) t = std::max(t, h[1]);
    return t;
  };
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const double a = hottest(pts[k - 1]), b = hottest(pts[k]);
    if (a < tcross && b >= tcross) {
      const double ta = pts[k - 1].head[0][0], tb = pts[k].head[0][0];
      return ta + (tcross - a) * (tb - ta) / (b - a);
    }
  }
  return -1.0;
}

TEST_F(Models, ZoneStartingAtTheSwitchTemperatureRunsWithBothIntegratorsAlike) {
  // Hydrogen-air at 1000 K, the switch temperature of the polynomial data,
  // around which the temperature of the zone hovers during the induction:
  // LIMEX and DASSL run to the end at loose and tight tolerances and agree
  // on the ignition time and the end temperature to 1e-3.
  const auto x = normalised(qt::h2_air());
  const double t0 = 1000.0, tend = 1e-3;
  double tign_ref = 0, tend_ref = 0;
  for (const double rtol : {1e-8, 1e-4}) {
    for (const int extrap : {1, 0}) {
      SCOPED_TRACE((extrap == 0 ? "DASSL at " : "LIMEX at ") + std::to_string(rtol));
      qt::reset_units();
      close_model_units();
      write_problem({{32, 1}, {20, extrap}}, conditions(x, t0, tend, -1, 1.0e5, rtol) + zone_records({t0}, {x}, {1.0}));
      ASSERT_EQ(qt::run_engine(), 0);
      ASSERT_EQ(qelkin::testing::read_file("listing.txt").find("FAILED"), std::string::npos);
      const auto pts = read_zone_points(1, ns + 5);
      ASSERT_GT(pts.size(), 10u);
      EXPECT_NEAR(pts.back().head[0][0], tend, 1e-9);
      const double tign = crossing(pts, t0 + 400.0), tlast = pts.back().head[0][1];
      ASSERT_GT(tign, 0.0);
      if (tign_ref == 0) {
        tign_ref = tign;
        tend_ref = tlast;
        EXPECT_GT(tlast, 2500.0);
      }
      EXPECT_NEAR(tign, tign_ref, 1e-3 * tign_ref);
      EXPECT_NEAR(tlast, tend_ref, 1e-3 * tend_ref);
    }
  }
}

TEST_F(Models, FourIdenticalZonesStayIdenticalWithDasslAtALooseTolerance) {
  const auto x = normalised(qt::h2_air());
  const double t0 = 1000.0;
  write_problem({{32, 4}}, conditions(x, t0, 1e-3, -1, 1.0e5, 1e-4) +
                               zone_records({t0, t0, t0, t0}, {x, x, x, x}, {0.25, 0.25, 0.25, 0.25}));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto pts = read_zone_points(4, ns + 5);
  ASSERT_GT(pts.size(), 10u);
  EXPECT_GT(pts.back().head[0][1], 2500.0);
  // Equal to rounding, even through the ignition (the order of the zone sums
  // and the banded difference Jacobian leave differences of that size).
  for (const auto& p : pts) {
    for (int l = 1; l < 4; ++l) EXPECT_NEAR(p.head[l][1], p.head[0][1], 1e-5 * p.head[0][1]) << p.head[0][0];
  }
}

TEST_F(Models, TenZonesRunWithDasslAtTheTightestTolerances) {
  // RTOL 1e-10 with ATOL 1e-18, the tolerances of a reference run: the zones'
  // absolute tolerances (RTOL times the scales, 1e-28) are bounded below, so
  // the corrector is not asked for mass fractions far below rounding.  The
  // ten zones end hot and fill the vessel.
  const auto x = normalised(qt::h2_air());
  std::vector<double> temps, vf(10, 0.1);
  for (int l = 0; l < 10; ++l) temps.push_back(1000.0 * (0.98 + 0.04 * l / 9.0));
  write_problem({{32, 10}}, qt::data_set({{1.0e5, 0}}, {{1.0, 0}}, {{temps[0], 0}}, x, 0, 1e-3, 10, 1e-18, 1e-10) +
                                zone_records(temps, std::vector<std::vector<double>>(10, x), vf));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(10, ns + 5);
  ASSERT_FALSE(pts.empty());
  EXPECT_NEAR(pts.back().head[0][0], 1e-3, 1e-12);
  double vtot = 0;
  for (int l = 0; l < 10; ++l) {
    EXPECT_GT(pts.back().head[l][1], 2500.0) << "zone " << l + 1;
    vtot += pts.back().vec[l][ns + 1];
  }
  EXPECT_NEAR(vtot, 1.0, 1e-6);
}

TEST_F(Models, ZonesAtDifferentTemperaturesShareOnePressureAndTheVolume) {
  // Three zones of inert gas at different temperatures, no heat exchange:
  // equal pressure, volumes summing to the total, nothing changes (LIMEX
  // with block-tridiagonal storage, then DASSL with a banded matrix, whose
  // result table is checked).
  const auto x = pure_n2();
  for (const int extrap : {1, 0}) {
    SCOPED_TRACE(extrap == 0 ? "DASSL" : "LIMEX");
    qt::reset_units();
    write_problem({{32, 3}, {17, 2}, {20, extrap}},
                  conditions(x, 800.0, 1e-3, 5) + zone_records({600.0, 1200.0, 900.0}, {x, x, x}, {0.25, 0.5, 0.25}));
    ASSERT_EQ(qt::run_engine(), 0);
    const auto pts = read_zone_points(3, ns + 5);
    ASSERT_GE(pts.size(), 2u);
    for (const auto& p : pts) {
      EXPECT_NEAR(p.head[0][2], p.head[1][2], 1e-5);
      EXPECT_NEAR(p.head[1][2], p.head[2][2], 1e-5);
      EXPECT_NEAR(p.head[0][4] + p.head[1][4] + p.head[2][4], 1.0, 2e-5);
      EXPECT_NEAR(p.head[0][1], 600.0, 1e-2);
      EXPECT_NEAR(p.head[1][1], 1200.0, 1e-2);
      EXPECT_NEAR(p.head[2][1], 900.0, 1e-2);
    }
    // Result table: mass-weighted mean temperature between the extremes,
    // mass fractions of the averages summing to one (N2 column).
    const auto rows = percent_rows("fort.29");
    ASSERT_EQ(rows.size(), pts.size());
    EXPECT_GT(rows[0][1], 600.0);
    EXPECT_LT(rows[0][1], 1200.0);
    EXPECT_NEAR(rows.back()[6 + n2 - 1], 1.0, 1e-2);
  }
}

// LIMEX at the default RTOL satisfies the algebraic equations of the zones
// only to its tolerance, and the correction after each step kept the
// mismatch between the energy and (p, rho): the output points of two
// igniting hydrogen-air zones broke p = c R T by up to 0.14 %.  Now every
// point holds it to the six digits of the point store (c = rho / M, T from
// the zone's energy).
TEST_F(Models, LimexOutputPointsKeepTheEquationOfState) {
  const auto x = normalised(qt::h2_air());
  write_problem({{32, 2}, {17, 1}, {20, 1}},
                conditions(x, 1000.0, 1e-3, -1, 1.0e5, 1e-3) + zone_records({1000.0, 1100.0}, {x, x}, {0.5, 0.5}));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(2, ns + 5);
  ASSERT_GE(pts.size(), 20u);
  double hottest = 0.0;
  for (const auto& p : pts) {
    for (int l = 0; l < 2; ++l) {
      const double t = p.head[l][1], pbar = p.head[l][2], c = p.head[l][3];
      EXPECT_NEAR(pbar * 1e5 / (c * rgas * t), 1.0, 2e-5) << "zone " << l + 1 << ", t = " << p.head[0][0];
      hottest = std::max(hottest, t);
    }
  }
  EXPECT_GT(hottest, 2000.0);  // both zones burnt
}

TEST_F(Models, MoleFractionsOfZonesAndAveragesSumToOne) {
  const auto x = normalised(qt::h2_air());
  const auto y = normalised({1.0, 0, 0, 1.0, 0, 0, 0, 0, 3.76, 0});
  write_problem({{32, 2}, {17, 1}},
                conditions(x, 1100.0, 2e-4, 4) + zone_records({1100.0, 1000.0}, {x, y}, {0.5, 0.5}));
  ASSERT_EQ(qt::run_engine(), 0);
  auto sum_rows = [](const std::string& file, std::size_t first) {
    std::vector<double> sums;
    for (const auto& l : qt::lines_of(qelkin::testing::read_file(file))) {
      if (l.empty() || l[0] != ' ' || l.find("E") == std::string::npos) continue;
      std::istringstream s(l);
      std::vector<double> r;
      double v;
      while (s >> v) r.push_back(v);
      if (r.size() < first + ns) continue;
      double sum = 0;
      for (std::size_t i = first; i < first + ns; ++i) sum += r[i];
      sums.push_back(sum);
    }
    return sums;
  };
  // fort.29 rows: six leading columns, then the species (one line each here).
  const auto s29 = sum_rows("fort.29", 6);
  ASSERT_EQ(s29.size(), 5u);
  for (double v : s29) EXPECT_NEAR(v, 1.0, 5e-3);
  // The zone files hold a row of 18 values over three lines; join them.
  const auto z = qt::lines_of(qelkin::testing::read_file("fort.49"));
  std::vector<double> vals;
  for (const auto& l : z) {
    if (l.rfind("   ", 0) != 0) continue;
    std::istringstream s(l);
    double v;
    while (s >> v) vals.push_back(v);
  }
  ASSERT_EQ(vals.size() % 18, 0u);
  ASSERT_EQ(vals.size() / 18, 10u);
  for (std::size_t r = 0; r < vals.size() / 18; ++r) {
    double sum = 0;
    for (std::size_t i = 8; i < 18; ++i) sum += vals[r * 18 + i];
    EXPECT_NEAR(sum, 1.0, 5e-3) << "row " << r;
  }
}

TEST_F(Models, WallLossEqualsTheIntegratedHeatFlow) {
  // One zone of nitrogen at constant volume cooled by Newton's law towards
  // surroundings at 300 K: du/dt = -(a + b)(T - Ts).
  const double a = 200.0, b = 300.0, ts = 300.0;
  // Every accepted step is an output point, for the quadrature below.
  write_problem({{4, 1}}, conditions(pure_n2(), 1000.0, 1.0, -1, 1.0e5, 1e-8) + wall_record(ts, 0.0, a, b) +
                              values(" ALPHA      ", {a, b}));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(1, ns + 5);
  ASSERT_GT(pts.size(), 20u);
  const int iu = ns;
  double integral = 0;
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const double dt = pts[k].head[0][0] - pts[k - 1].head[0][0];
    integral += 0.5 * dt * ((pts[k].head[0][1] - ts) + (pts[k - 1].head[0][1] - ts));
  }
  const double du = pts.back().vec[0][iu] - pts.front().vec[0][iu];
  EXPECT_LT(du, 0.0);
  EXPECT_NEAR(du, -(a + b) * integral, 2e-3 * std::abs(du));
  // The gas cooled noticeably but not below the surroundings.
  EXPECT_LT(pts.back().head[0][1], 800.0);
  EXPECT_GT(pts.back().head[0][1], ts);
}

TEST_F(Models, ZonesOfUnequalMassExchangeHeatAndKeepTheEnergy) {
  // Two zones of nitrogen, hot and cold, with masses 1 : 2, in a rigid vessel
  // whose wall passes no heat: the total internal energy stays while the
  // temperatures draw together.
  const auto x = pure_n2();
  const double th = 1500.0, tc = 600.0;
  // Equal pressure: mass is proportional to V / T.
  const double vh = 1.0 / (1.0 + 2.0 * tc / th);
  const double a = 3.0e4;
  write_problem({{32, 2}, {4, 1}}, conditions(x, th, 2e-2, 10, 1.0e5, 1e-8) + wall_record(300.0, 0.0, 0.0, 0.0) +
                                       zone_records({th, tc}, {x, x}, {vh, 1.0 - vh}) +
                                       values(" ALPHA      ", {0.0, a, 0.0}));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const int neqr = ns + 5;
  const auto pts = read_zone_points(2, neqr);
  ASSERT_GT(pts.size(), 5u);
  auto mass = [&](const ZonePoint& p, int l) { return p.vec[l][ns + 1] * p.vec[l][ns + 2]; };
  auto energy = [&](const ZonePoint& p) { return mass(p, 0) * p.vec[0][ns] + mass(p, 1) * p.vec[1][ns]; };
  const auto& first = pts.front();
  EXPECT_NEAR(mass(first, 1) / mass(first, 0), 2.0, 1e-3);
  // The heat that went from the hot zone to the cold one, for the scale.
  const auto& last = pts.back();
  const double moved = mass(first, 0) * (first.vec[0][ns] - last.vec[0][ns]);
  EXPECT_GT(moved, 0.0);
  EXPECT_LT(last.head[0][1] - last.head[1][1], 0.5 * (th - tc));
  for (const auto& p : pts) EXPECT_NEAR(energy(p), energy(first), 1e-4 * moved) << p.head[0][0];
}

TEST_F(Models, OptionWallWithZeroCoefficientsChangesNothing) {
  write_problem({{4, 1}},
                conditions(pure_n2(), 900.0, 1e-2, 4) + wall_record(300, 0, 0, 0) + values(" ALPHA      ", {0.0, 0.0}));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto pts = read_zone_points(1, ns + 5);
  ASSERT_GE(pts.size(), 2u);
  EXPECT_NEAR(pts.back().head[0][1], 900.0, 1e-3);
  EXPECT_NEAR(pts.back().vec[0][ns], pts.front().vec[0][ns], 1e-6 * std::abs(pts.front().vec[0][ns]) + 1.0);
}

// ---- Engine ----------------------------------------------------------------------

TEST(EngineGeometry, VolumeFollowsTheSliderCrank) {
  auto& e = qelsim::engda1;
  e.speed = 1500;
  e.cabeg = -180;
  e.caend = 180;
  e.bore = 0.09;
  e.stroke = 0.1;
  e.rod = 0.16;
  e.comrat = 11;
  const double pi = 3.141592654;
  e.disp = pi / 4 * e.bore * e.bore * e.stroke;
  const double r = e.stroke / 2, area = pi / 4 * e.bore * e.bore, vc = e.disp / (e.comrat - 1);
  for (double t : {0.0, 0.004, 0.01, 0.017, 0.02, 0.031, 0.04}) {
    const double th = (6 * e.speed * t + e.cabeg) * pi / 180;
    const double x = r * (1 - std::cos(th)) + e.rod - std::sqrt(e.rod * e.rod - r * r * std::sin(th) * std::sin(th));
    double v = 0, dvdt = 0;
    qelsim::calvol(6, t, v, dvdt);
    EXPECT_NEAR(v, vc + area * x, 1e-12) << "t = " << t;
    // The derivative against a central difference of the volume.
    const double d = 1e-7;
    double vp = 0, vm = 0, dd = 0;
    qelsim::calvol(6, t + d, vp, dd);
    qelsim::calvol(6, t - d, vm, dd);
    EXPECT_NEAR(dvdt, (vp - vm) / (2 * d), 1e-6 * std::abs(dvdt) + 1e-9) << "t = " << t;
  }
  // Bottom and top dead centre: the compression ratio.
  double vb = 0, vt = 0, d = 0;
  qelsim::calvol(6, 0.0, vb, d);
  EXPECT_NEAR(d, 0.0, 1e-9);
  qelsim::calvol(6, 180.0 / (6 * e.speed), vt, d);
  EXPECT_NEAR(vt, vc, 1e-15);
  EXPECT_NEAR(vb / vt, e.comrat, 1e-9);
}

TEST_F(Models, CompressionWithoutChemistryIsIsentropic) {
  // Nitrogen compressed from bottom to top dead centre: s(T) - s(T0) =
  // R ln(p/p0) per mole, and p V^gamma nearly constant.
  Engine e;
  const double t0 = 350.0;
  write_problem({{5, 1}, {17, 2}}, conditions(pure_n2(), t0, 1.0, 20, 1.0e5, 1e-7) + engine_records(e));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(1, ns + 5);
  ASSERT_GE(pts.size(), 5u);
  const double tend = (e.caend - e.cabeg) / (6 * e.speed);
  EXPECT_NEAR(pts.back().head[0][0], tend, 1e-9);
  auto entropy = [](double t) {
    double h = 0, s = 0;
    diviva::calhsi(ns, n2, t, diviva::bhcp.hlhh, diviva::bhcp.hinf, h, s, 6);
    return s;
  };
  const double p0 = pts.front().head[0][2], v0 = pts.front().head[0][4];
  for (const auto& p : pts) {
    const double t = p.head[0][1], pr = p.head[0][2];
    EXPECT_NEAR(entropy(t) - entropy(t0), rgas * std::log(pr / p0), 2e-3 * rgas * std::log(pr / p0) + 2e-3) << t;
  }
  const double t1 = pts.back().head[0][1], p1 = pts.back().head[0][2], v1 = pts.back().head[0][4];
  EXPECT_NEAR(v0 / v1, e.comrat, 1e-4 * e.comrat);
  EXPECT_GT(t1, 2.2 * t0);
  const double gamma = 1.38;
  EXPECT_NEAR(p1 * std::pow(v1, gamma) / (p0 * std::pow(v0, gamma)), 1.0, 0.05);
  // Crank angles of the engine table run from the start to the end angle.
  const auto t39 = qt::lines_of(qelkin::testing::read_file("fort.39"));
  ASSERT_GT(t39.size(), 4u);
  char head[64];
  std::snprintf(head, sizeof head, "%%DATA%5zu      Mass fractions        ", pts.size());
  EXPECT_EQ(t39[0], head);
  EXPECT_EQ(t39[1], "");
  EXPECT_EQ(t39[2].substr(0, 45), "%   t(CA)       T(K)        c        P(BAR)  ");
  EXPECT_EQ(t39.back(), "%<    ");
  const auto t38 = qt::lines_of(qelkin::testing::read_file("fort.38"));
  ASSERT_GT(t38.size(), 6u);
  EXPECT_EQ(t38[0], "TITLE= \"Output from MULZON -Average Values-      Mass fractions        \"");
  EXPECT_EQ(t38[2], "\" t(CA)  \",\"  T(K)  \",\"   c    \",\" P(BAR) \",\" V(m^3) \",\"h(J/kg) \",\"H2      \",");
  const auto t49 = qt::lines_of(qelkin::testing::read_file("fort.49"));
  ASSERT_GT(t49.size(), 4u);
  EXPECT_EQ(t49[0], "TITLE= \"Output from MULZON -Reactorwise-      Mass fractions        \"");
  const auto rows = percent_rows("fort.39");
  ASSERT_EQ(rows.size(), pts.size());
  EXPECT_NEAR(rows.front()[0], -180.0, 1e-6);
  EXPECT_NEAR(rows.back()[0], 0.0, 0.5);
  // The exhaust file of the next cycle holds the final state.
  const auto ex = qt::lines_of(qelkin::testing::read_file("fort.32"));
  ASSERT_EQ(ex.size(), 6u);
  EXPECT_EQ(ex[0], ">Exhaust                     Mass fractions        ");
  EXPECT_EQ(ex[4], "N2      :  1.000000E+00");
  EXPECT_EQ(ex[5], "<    ");
  EXPECT_NEAR(std::stod(ex[1].substr(9, 14)), t1, 0.5);
  EXPECT_NEAR(std::stod(ex[2].substr(9, 14)), p1, 1e-3 * p1);
}

// Argon compressed by the crank drive and expanded again, integrated
// tightly: cp is constant, so the charge follows the isentrope
// T = T0 (V0/V)^(R/cv) with the slider-crank volume.  The heat capacity is
// the one the problem file carries (2.5 R written with five digits,
// 20.786 J/(mol K)); with 2.5 R itself, cv is 2.0E-5 smaller and T at top
// dead centre 3.7E-5 higher.  The printed values carry six digits.
class ArgonCompression : public Models, public ::testing::WithParamInterface<int> {};

TEST_P(ArgonCompression, FollowsTheIsentropeOfTheProblemFileData) {
  // cp of argon as the header's thermodynamic records hold it, both ranges.
  const std::string header = qt::header_fixture();
  const auto rec = header.find(" HL,HH(AR      )");
  ASSERT_NE(rec, std::string::npos);
  const auto nums = qelkin::testing::fortran_numbers(header.substr(rec + 16, 200));
  ASSERT_GE(nums.size(), 8u);
  const double cp = nums[0];
  ASSERT_EQ(nums[7], cp);
  ASSERT_NEAR(cp, 2.5 * rgas, 1e-3);
  const double kappa = rgas / (cp - rgas);

  Engine e;
  e.comrat = 16;
  e.caend = 60;
  std::vector<double> x(ns, 0.0);
  x[ns - 1] = 1.0;  // AR
  const double t0 = 300.0, p0 = 1.0e5;
  write_problem({{5, 1}, {17, 2}, {20, GetParam()}},
                qt::data_set({{p0, 0}}, {{1.0, 0}}, {{t0, 0}}, x, 0, 1.0, 240, 1e-14, 1e-9) + engine_records(e));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  EXPECT_EQ(qelkin::testing::read_file("listing.txt").find("FAILED"), std::string::npos);
  const auto pts = read_zone_points(1, ns + 5);
  ASSERT_GE(pts.size(), 20u);

  // The cylinder volume from the engine values as the records carry them.
  const double pi = 3.141592654, disp = std::stod(e11(e.disp)), r = e.stroke / 2;
  const double vc = disp / (e.comrat - 1), area = pi / 4 * e.bore * e.bore;
  auto volume = [&](double t) {
    const double th = (e.cabeg + 6 * e.speed * t) * pi / 180;
    return vc + area * (r * (1 - std::cos(th)) + e.rod - std::sqrt(e.rod * e.rod - r * r * std::sin(th) * std::sin(th)));
  };
  const double v0 = volume(0.0);
  auto check = [&](const ZonePoint& p, const char* where) {
    const double t = p.head[0][0], temp = p.head[0][1], pres = p.head[0][2] * 1e5;
    const double ratio = v0 / volume(t);
    EXPECT_NEAR(temp / (t0 * std::pow(ratio, kappa)), 1.0, 5e-6) << where << ", t = " << t;
    EXPECT_NEAR(pres / (p0 * std::pow(ratio, 1.0 + kappa)), 1.0, 5e-6) << where << ", t = " << t;
  };
  EXPECT_EQ(pts.front().head[0][1], t0);
  // Top dead centre: the hottest point, within a step of the angle 0.
  const auto top = std::max_element(pts.begin(), pts.end(), [](const ZonePoint& a, const ZonePoint& b) {
    return a.head[0][1] < b.head[0][1];
  });
  EXPECT_NEAR(e.cabeg + 6 * e.speed * top->head[0][0], 0.0, 0.5);
  EXPECT_GT(top->head[0][1], 1900.0);
  check(*top, "top dead centre");
  const double tend = (e.caend - e.cabeg) / (6 * e.speed);
  EXPECT_NEAR(pts.back().head[0][0], tend, 1e-9);
  check(pts.back(), "end");
}

INSTANTIATE_TEST_SUITE_P(Integrators, ArgonCompression, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 1 ? "Limex" : "Dassl"; });

// Gas compressed by the crank drive at the default tolerances (DASSL or
// LIMEX, RTOL 1e-3, ATOL 1e-10): every zone keeps the mass its initial state
// gives, p0 V_l / (R T_l / W), at every output point and in the exhaust file.
// Density and volume are integrated as two values; without a correction the
// charge gained 0.8 % (argon) and 0.4 % (nitrogen) of its mass by 60 degrees
// after top dead centre.
struct MassCase {
  const char* name;
  int species;             // the charge, a pure gas of the header fixture
  std::vector<double> tz;  // zone temperatures at the start (K), equal volumes
  int extrap;              // option Extrap.: 2 DASSL, 1 LIMEX
  double alpha;            // heat-transfer coefficient between neighbouring zones
};

void PrintTo(const MassCase& c, std::ostream* os) { *os << c.name; }

class ChargeMass : public Models, public ::testing::WithParamInterface<MassCase> {};

TEST_P(ChargeMass, EveryZoneKeepsTheMassOfItsInitialState) {
  const MassCase& c = GetParam();
  Engine e;
  e.comrat = 16;
  e.caend = 60;
  std::vector<double> x(ns, 0.0);
  x[static_cast<std::size_t>(c.species - 1)] = 1.0;
  const int nzone = static_cast<int>(c.tz.size());
  const auto nz = static_cast<std::size_t>(nzone);
  const double p0 = 1.0e5;
  std::vector<std::pair<int, int>> opts = {{5, 1}, {17, 2}, {20, c.extrap}};
  std::string zones;
  if (nzone > 1) {
    opts.push_back({32, nzone});
    opts.push_back({4, 1});
    zones = wall_record(400.0, 0.0, 0.0, 0.0) +
            zone_records(c.tz, std::vector<std::vector<double>>(nz, x), std::vector<double>(nz, 1.0 / nzone));
    std::vector<double> alpha(nz + 1, c.alpha);
    alpha.front() = alpha.back() = 0.0;
    zones += values(" ALPHA      ", alpha);
  }
  write_problem(opts, qt::data_set({{p0, 0}}, {{1.0, 0}}, {{c.tz[0], 0}}, x, 0, 1.0, 20, 1e-10, 1e-3, 1e-11) + zones +
                          engine_records(e));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_EQ(listing.find("FAILED"), std::string::npos);
  EXPECT_EQ(listing.find("CHANGED ITS MASS"), std::string::npos);

  // The hand-computed masses: the cylinder at bottom dead centre, shared in
  // equal volumes, of the ideal gas of the molar mass the problem file holds.
  const double w = c.species == ns ? 39.948e-3 : 28.0134e-3;
  const double pi = 3.141592654, disp = std::stod(e11(e.disp));
  const double v0 = disp / (e.comrat - 1) + pi / 4 * e.bore * e.bore * e.stroke;
  std::vector<double> mass(nz);
  double total = 0.0;
  for (std::size_t l = 0; l < nz; ++l) {
    mass[l] = p0 * (v0 / nzone) * w / (rgas * c.tz[l]);
    total += mass[l];
  }
  const auto pts = read_zone_points(nzone, ns + 5);
  ASSERT_GE(pts.size(), 15u);
  const double tend = (e.caend - e.cabeg) / (6 * e.speed);
  EXPECT_NEAR(pts.back().head[0][0], tend, 1e-9);
  double hottest = 0.0;
  for (const auto& p : pts) {
    for (std::size_t l = 0; l < nz; ++l) {
      // rho V of the point store, each of six digits.
      EXPECT_NEAR(p.vec[l][ns + 1] * p.vec[l][ns + 2] / mass[l], 1.0, 2e-5)
          << "zone " << l + 1 << ", t = " << p.head[0][0];
      hottest = std::max(hottest, p.head[l][1]);
    }
  }
  EXPECT_GT(hottest, 2.2 * c.tz[0]);  // the charge was compressed
  // The mass handed to the next cycle (a sum of the point store's values).
  const auto ex = qt::lines_of(qelkin::testing::read_file("fort.32"));
  ASSERT_GE(ex.size(), 4u);
  ASSERT_EQ(ex[3].substr(0, 9), "m(egr)  :");
  EXPECT_NEAR(std::stod(ex[3].substr(9, 14)) / total, 1.0, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(
    DefaultTolerance, ChargeMass,
    ::testing::Values(MassCase{"ArgonDassl", ns, {300.0}, 2, 0.0}, MassCase{"ArgonLimex", ns, {300.0}, 1, 0.0},
                      MassCase{"NitrogenDassl", n2, {400.0}, 2, 0.0},
                      MassCase{"TwoNitrogenZonesExchangingHeatDassl", n2, {400.0, 700.0}, 2, 3.0e3},
                      MassCase{"ThreeArgonZonesDassl", ns, {350.0, 300.0, 500.0}, 2, 0.0}),
    [](const ::testing::TestParamInfo<MassCase>& i) { return std::string(i.param.name); });

// The correction itself, on a state of argon whose density (and so mass) is
// 1 % high, as the integrator could leave it: the zone is put back on its mass
// at the total volume, along its adiabat (T rho^(-R/cv) kept, cv constant for
// argon), with its composition unchanged; a zone already on its mass stays.
TEST_F(Models, ZoneStateIsMovedOntoItsMassAlongItsAdiabat) {
  Engine e;
  e.comrat = 16;
  std::vector<double> x(ns, 0.0);
  x[ns - 1] = 1.0;
  write_problem({{5, 1}, {17, 2}}, qt::data_set({{1.0e5, 0}}, {{1.0, 0}}, {{300.0, 0}}, x, 0, 1.0, 4) +
                                      engine_records(e));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(1, ns + 5);
  ASSERT_GE(pts.size(), 3u);
  const auto& p = pts[pts.size() / 2];
  const double t = p.head[0][0];
  std::vector<double> s = p.vec[0];
  // The printed state made consistent at its six digits: V the cylinder's,
  // p from rho and T, u the energy of T.
  double vtot = 0.0, dvdt = 0.0;
  qelsim::calvol(6, t, vtot, dvdt);
  const double w = 39.948e-3, temp = p.head[0][1];
  const int iu = ns, iv = ns + 1, irho = ns + 2, ig = ns + 3, ip = ns + 4;
  s[iv] = vtot;
  s[ip] = s[irho] * rgas * temp / w;
  s[ig] = s[ip] * vtot;
  std::vector<double> cps(ns), hs(ns);
  qelsim::zone_species_thermo(ns, temp, cps.data(), hs.data());
  s[iu] = (hs[ns - 1] - rgas * temp) / w;
  const double mass = s[irho] * vtot;
  // Unchanged where it is already right.
  std::vector<double> same = s;
  ASSERT_TRUE(qelsim::keep_zone_masses(t, same.data(), &mass));
  for (int i = 0; i < ns + 5; ++i) EXPECT_NEAR(same[i], s[i], 1e-9 * std::abs(s[i]) + 1e-12) << i;
  // 1 % too dense, with the compression work of that density in u.
  const double cv = 20.786 - rgas;  // J/(mol K), the header's cp less R
  std::vector<double> d = s;
  d[irho] *= 1.01;
  const double t1 = temp * std::pow(1.01, rgas / cv);
  d[iu] += cv * (t1 - temp) / w;
  d[ip] = d[irho] * rgas * t1 / w;
  d[ig] = d[ip] * vtot;
  ASSERT_TRUE(qelsim::keep_zone_masses(t, d.data(), &mass));
  EXPECT_NEAR(d[irho] * d[iv] / mass, 1.0, 1e-12);
  EXPECT_NEAR(d[iv], vtot, 1e-12 * vtot);
  EXPECT_NEAR(d[iu], s[iu], 1e-6 * std::abs(cv * temp / w));
  EXPECT_NEAR(d[ip] / s[ip], 1.0, 1e-7);
  EXPECT_NEAR(d[ig] / s[ig], 1.0, 1e-7);
  EXPECT_EQ(d[ns - 1], 1.0);
  // An energy 1e-3 of cv T above that of (p, rho), as LIMEX leaves a state
  // whose algebraic equations hold only to its tolerance: the zone goes on
  // from the temperature of its energy (u + p/rho, as the zone equations
  // see it), and u, p and rho end at one temperature.  The correction kept
  // the mismatch, and output rows broke p = rho R T / M by up to 0.14 %.
  std::vector<double> m = s;
  const double du = 1e-3 * cv * temp / w;
  m[iu] += du;
  ASSERT_TRUE(qelsim::keep_zone_masses(t, m.data(), &mass));
  double tm = temp, ctot = 0.0, rho = 0.0;
  std::vector<double> c(ns);
  ASSERT_TRUE(qelsim::state_from_enthalpy(ns, m[iu] + m[ip] / m[irho], m[irho], false, m.data(), tm, ctot, c.data(),
                                          rho));
  EXPECT_NEAR(m[ip] / (m[irho] * rgas * tm / w), 1.0, 1e-13);
  EXPECT_NEAR(m[irho] * m[iv] / mass, 1.0, 1e-12);
  EXPECT_NEAR(m[iv], vtot, 1e-12 * vtot);
  // The temperature of the energy at (p, rho), T_h = T + du M / cp (argon's
  // cp is constant), then along the adiabat T V^(R/cv) back to the total
  // volume, which the zone at T_h and p filled T_h / T times over.
  const double th = temp + du * w / 20.786;
  EXPECT_NEAR(tm, th * std::pow(th / temp, rgas / cv), 1e-9 * temp);
}

// A zone whose mass still changed is named in the listing, with the change
// and the remedy.
TEST(ZoneMass, WarningSaysByHowMuchAndWhatToDo) {
  const std::string text = qelkin::testing::capture([] { qelsim::warn_zone_mass(6, 2, 0.0123, 1e-3); });
  EXPECT_EQ(text,
            "      WARNING - ZONE  2 OF THE MULTI-ZONE MODEL CHANGED ITS MASS BY   +1.23 %\n"
            "        (RTOL 1.00E-03): RESULTS AND fort.32 CARRY THIS ERROR; RUN IT AGAIN WITH RTOL 1E-6 OR BELOW\n");
}

// Air compressed in two equal zones that lose heat by an engine correlation.
class EngineWallZones : public Models, public ::testing::WithParamInterface<int> {
 protected:
  // Runs the engine of the test with nzone equal zones of air and returns
  // the point store.
  std::vector<ZonePoint> run(int nzone) {
    std::vector<double> x(ns, 0.0);
    x[3] = 0.21;  // O2
    x[n2 - 1] = 0.79;
    const auto nz = static_cast<std::size_t>(nzone);
    std::vector<std::pair<int, int>> opts = {{5, 1}, {4, GetParam()}, {17, 2}};
    std::string zones;
    if (nzone > 1) {
      opts.push_back({32, nzone});
      zones = zone_records(std::vector<double>(nz, 400.0), std::vector<std::vector<double>>(nz, x),
                           std::vector<double>(nz, 1.0 / nzone));
    }
    // RTOL 1e-6: with Wall 4, two zones take DASSL some 300 times longer at
    // 1e-7 and below, and the comparisons below need no more.
    write_problem(opts, conditions(x, 400.0, 1.0, 20, 1.013e5, 1e-6) + wall_record(400.0, 200.0, 0.0, 0.0) + zones +
                            values(" ALPHA      ", std::vector<double>(nz + 1, 0.0)) + engine_records(engine));
    close_model_units();
    EXPECT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
    return read_zone_points(nzone, ns + 5);
  }
  Engine engine = [] {
    Engine e;
    e.comrat = 16;
    e.caend = 60;
    return e;
  }();
};

// The correlations of Wall 3 to 5 take the zone's pressure and temperature:
// zones that do not part end where one zone holding the whole charge ends.
// (Wall 2 takes the zone's volume as well, so its coefficient depends on how
// the charge is divided; its zones only stay equal to each other.)
TEST_P(EngineWallZones, EqualZonesEndAsOneZone) {
  const auto one = run(1);
  const auto two = run(2);
  const double tend = (engine.caend - engine.cabeg) / (6 * engine.speed);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  EXPECT_NEAR(one.back().head[0][0], tend, 1e-9);
  EXPECT_NEAR(two.back().head[0][0], tend, 1e-9);
  // The heat loss is felt: the charge ends below the adiabatic expansion
  // (596 K for this engine).
  const double t1 = one.back().head[0][1];
  EXPECT_LT(t1, 590.0);
  for (int l = 0; l < 2; ++l) {
    EXPECT_NEAR(two.back().head[l][1], two.back().head[0][1], 1e-6 * t1) << "zone " << l + 1;
    if (GetParam() == 2) continue;
    EXPECT_NEAR(two.back().head[l][1], t1, 1e-5 * t1) << "zone " << l + 1;
    EXPECT_NEAR(two.back().head[l][2], one.back().head[0][2], 1e-4 * one.back().head[0][2]) << "zone " << l + 1;
  }
}

// A Newton iterate of DASSL can hold a negative zone pressure or volume.
// The correlations raise them to fractional powers, which have no value
// there: such an evaluation must send the integrator back to a shorter step
// (as a state that cannot be converted does), not a NaN into the state, which
// DASSL's error test lets pass.
TEST_P(EngineWallZones, NegativePressureOfAnIterateAsksForAShorterStep) {
  const auto one = run(1);
  ASSERT_FALSE(one.empty());
  const int neqr = ns + 5;
  std::vector<double> y = one.back().vec[0];
  ASSERT_EQ(y.size(), static_cast<std::size_t>(neqr));
  // The state is a sound one: the residual has a value.
  const double t = one.back().head[0][0];
  std::vector<double> yp(y.size(), 0.0), delta(y.size(), 0.0), f(y.size(), 0.0);
  auto& bp = qelsim::bparm;
  int ires = 0;
  qelsim::mulres(t, y.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
  EXPECT_EQ(ires, 0);
  for (double d : delta) EXPECT_TRUE(std::isfinite(d));
  // The pressure slightly negative, as in a wild iterate (the state still
  // converts to a temperature).
  y[static_cast<std::size_t>(ns + 4)] = -1.0e3;
  qelsim::mulres(t, y.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
  EXPECT_EQ(ires, diviva::dassl::kIresRetry);
  int ifcn = 0;
  std::vector<double> b(2);
  std::vector<int> ir(2), ic(2);
  qelsim::mulrig(static_cast<int>(y.size()), 2, t, y.data(), f.data(), b.data(), ir.data(), ic.data(), bp.rpar.data(),
                 bp.ipar.data(), ifcn, nullptr);
  EXPECT_EQ(ifcn, diviva::limex::kRightFailed);
}

INSTANTIATE_TEST_SUITE_P(Correlations, EngineWallZones, ::testing::Values(2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return "Wall" + std::to_string(i.param); });

// ---- Detonation tube and exothermic centre ----------------------------------------

TEST_F(Models, DetonationOfHydrogenAirRunsToTheEndOfTheTube) {
  const auto x = normalised(qt::h2_air());
  write_problem({{2, 2}}, conditions(x, 300.0, 2e-3, 20, 1.0e5, 1e-5));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("GAMMA0 ="), std::string::npos);
  EXPECT_NE(listing.find("UU,VV"), std::string::npos);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 4);
  ASSERT_GT(blocks.size(), 5u);
  // Mass flux constant, mass fractions summing to one, the gas burnt.
  const double m0 = blocks.front().y[ns + 1];
  double wsum0 = 0;
  for (int i = 0; i < ns; ++i) wsum0 += blocks.front().y[static_cast<std::size_t>(i)];
  EXPECT_NEAR(wsum0, 1.0, 1e-9);
  for (const auto& b : blocks) {
    EXPECT_NEAR(b.y[ns + 1], m0, 1e-6 * m0);
    double ws = 0;
    for (int i = 0; i < ns; ++i) ws += b.y[static_cast<std::size_t>(i)];
    EXPECT_NEAR(ws, 1.0, 1e-4);
  }
  const double wh2o = blocks.back().y[5];
  EXPECT_GT(wh2o, 0.15);
  // Post-shock pressure well above the initial bar.
  EXPECT_GT(blocks.front().y[ns], 15e5);
  double t = 0, c = 0, pbar = 0;
  qelsim::detonation_point(ns, blocks.back().y.data(), t, c, pbar);
  EXPECT_GT(t, 2200.0);
  EXPECT_LT(t, 4000.0);
}

TEST_F(Models, DetonationListsWhatItsHeadingsSay) {
  // The tables of the tube hold concentrations (default) or mole fractions
  // of the species, and the components after them carry their own names;
  // the listed post-shock state is the one integrated.
  const auto x = normalised(qt::h2_air());
  for (const int mole : {0, 1}) {
    SCOPED_TRACE(mole == 1 ? "mole fractions" : "concentrations");
    qt::reset_units();
    write_problem({{2, 2}, {17, mole}, {15, 2}}, conditions(x, 300.0, 5e-4, 5, 1.0e5, 1e-5));
    ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
    const auto lines = qt::lines_of(qelkin::testing::read_file("fort.29"));
    ASSERT_GT(lines.size(), 4u);
    // The first column holds the distance behind the shock in metres.
    EXPECT_EQ(lines[2].substr(0, 37), "           x(m)              T(K)    ") << lines[2];
    const auto plot = qt::lines_of(qelkin::testing::read_file("fort.28"));
    ASSERT_GT(plot.size(), 1u);
    EXPECT_EQ(plot[1].substr(0, 22), "\"  x(m)  \",\"  T(K)  \",") << plot[1];
    const auto table = qelkin::testing::read_file("listing.txt");
    EXPECT_EQ(table.find("t(s)"), std::string::npos);
    EXPECT_NE(table.find("x(m)"), std::string::npos);
    EXPECT_NE(lines[2].find(" P (PA) "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("RHO*V   "), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].find(" T (K)  "), std::string::npos) << lines[2];
    const auto blocks = qt::read_state_blocks("fort.18", ns + 4);
    ASSERT_FALSE(blocks.empty());
    std::size_t row = 0;
    for (std::size_t k = 3; k + 1 < lines.size(); ++k, ++row) {
      std::istringstream in(lines[k]);
      std::vector<double> v;
      double d;
      while (in >> d) v.push_back(d);
      ASSERT_EQ(v.size(), 4u + ns + 4u) << lines[k];
      // Columns: t, T, conc., P(BAR), the species, then p, rho v, ...
      double sum = 0;
      for (int i = 0; i < ns; ++i) sum += v[4 + static_cast<std::size_t>(i)];
      EXPECT_NEAR(sum, mole == 1 ? 1.0 : v[2], 1e-5 * (mole == 1 ? 1.0 : v[2]));
      EXPECT_NEAR(v[4 + ns], 1e5 * v[3], 1e-5 * v[4 + ns]);  // the pressure twice, in Pa and bar
      EXPECT_GT(v[1], 1000.0);
      EXPECT_LT(v[1], 4000.0);
    }
    EXPECT_GT(row, 3u);
    // The post-shock line shows the pressure the integration starts from.
    const auto listing = qelkin::testing::read_file("listing.txt");
    const auto at = listing.find("rho,p,vau,t,h");
    ASSERT_NE(at, std::string::npos);
    std::istringstream post(listing.substr(at + 13, listing.find('\n', at) - at - 13));
    double rho = 0, p = 0, v = 0, t = 0, h = 0;
    post >> rho >> p >> v >> t >> h;
    EXPECT_NEAR(p, blocks.front().y[ns], 1e-8 * p);
    EXPECT_NEAR(rho * v, blocks.front().y[ns + 1], 1e-8 * rho * v);
    double t0 = 0, c0 = 0, pb = 0;
    qelsim::detonation_point(ns, blocks.front().y.data(), t0, c0, pb);
    EXPECT_NEAR(t, t0, 1e-6 * t0);
  }
}

TEST_F(Models, DetonationSlowerThanSoundIsNamedAsTheCause) {
  // Hydrogen at 1000 K: its speed of sound, sqrt(gamma R T / M) with gamma
  // about 1.39 and M = 2.016 g/mol, is about 2.39 km/s, above the shock speed
  // of the tube (2000.95 m/s).  There is no shock; the listing says why the
  // data set fails.
  std::vector<double> x(ns, 0.0);
  x[0] = 1.0;
  write_problem({{2, 2}}, conditions(x, 1000.0, 3e-4, 10, 1.0e5, 1e-5));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - DETONATION: THE SHOCK SPEED");
  const auto listing = qelkin::testing::read_file("listing.txt");
  const auto at = listing.find("      ERROR - DETONATION: THE SHOCK SPEED 2.00095E+03 M/S IS NOT ABOVE THE SPEED OF "
                               "SOUND");
  ASSERT_NE(at, std::string::npos) << listing.substr(0, 3000);
  const std::string sound = "SPEED OF SOUND";
  const double a0 = std::stod(listing.substr(listing.find(sound, at) + sound.size(), 12));
  EXPECT_GT(a0, 2300.0);
  EXPECT_LT(a0, 2500.0);
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
}

// A mixture whose speed of sound stays below the shock speed gets no such line.
TEST_F(Models, DetonationFasterThanSoundHasNoSpeedOfSoundMessage) {
  const auto x = normalised(qt::h2_air());
  write_problem({{2, 2}}, conditions(x, 300.0, 2e-5, 2, 1.0e5, 1e-5));
  ASSERT_EQ(qt::run_engine(), 0);
  EXPECT_EQ(qelkin::testing::read_file("listing.txt").find("NOT ABOVE THE SPEED OF SOUND"), std::string::npos);
}

TEST_F(Models, DetonationWhoseFlowComesToRestFails) {
  // Argon does not react: friction and wall heat loss bring the flow behind
  // the shock to rest within about a metre of the ten asked for.
  std::vector<double> x(ns, 0.0);
  x[ns - 1] = 1.0;
  write_problem({{2, 2}}, conditions(x, 300.0, 10.0, 10, 1.0e5, 1e-5));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - DETONATION: THE FLOW CAME TO REST AT X =");
  const auto listing = qelkin::testing::read_file("listing.txt");
  const auto at = listing.find("      ERROR - DETONATION: THE FLOW CAME TO REST AT X =");
  ASSERT_NE(at, std::string::npos) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);
  const double xstop = std::stod(listing.substr(at + 54, 12));
  EXPECT_GT(xstop, 0.0);
  EXPECT_LT(xstop, 10.0);
  // The failure of the data set is placed at the same distance, in m (it
  // said "AT T = ... S").
  EXPECT_NE(listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1 AT X =" + listing.substr(at + 54, 12) +
                         " M (CODE  -97)"),
            std::string::npos)
      << listing.substr(at, 600);
  EXPECT_EQ(listing.find("INTEGRATION FAILED IN DATA SET NO.   1 AT T ="), std::string::npos);
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
}

TEST_F(Models, ExothermicCentreIgnitesAndWritesItsSummary) {
  const auto x = normalised(qt::h2_air());
  write_problem({{36, 3}}, conditions(x, 1100.0, 3e-4, 60));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto c = qt::lines_of(qelkin::testing::read_file("Extcenter.dat"));
  ASSERT_GT(c.size(), 10u);
  EXPECT_EQ(c[0], "<     SIMULATION OF AN EXOTHERMIC CENTER AND ITS DYNAMIC BEHAVIOUR");
  // Headings as a Fortran runtime lays them out (checked with gfortran).
  EXPECT_EQ(c[8], "    t(s)      Rcen (m)   Pcen (bar)   Tcen (K)    Qdot (ex)    Q (ex)       pdV    ");
  EXPECT_GT(c.size(), 9u + 10u);
  const double ti = std::stod(c[2].substr(29)), te = std::stod(c[3].substr(29));
  EXPECT_GT(ti, 0.0);
  EXPECT_LT(ti, 3e-4);
  EXPECT_GE(te, 0.0);
  const double pratio = std::stod(c[6].substr(29));
  EXPECT_GT(pratio, 1.0);
  const auto i = qt::lines_of(qelkin::testing::read_file("Extinit.dat"));
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[0], "  Rcen (m)   Pcen (bar)   Tcen (K)     Q (ex)     Tign (s)   ex TIME(s)     ???    ");
  // The centre grew once its pressure rose above the start; the scaled
  // heating rate reaches 1 at its maximum.
  const int npts = static_cast<int>(c.size()) - 9;
  EXPECT_GT(qelsim::bexout.rad[static_cast<std::size_t>(npts - 1)], qelsim::bexout.rad[0]);
  double qmax = 0;
  for (std::size_t k = 9; k < c.size(); ++k) qmax = std::max(qmax, std::stod(c[k].substr(49, 11)));
  EXPECT_NEAR(qmax, 1.0, 1e-4);
}

TEST_F(Models, ExothermicCentreConvergesWithTheToleranceBelowTheAdiabaticMaximum) {
  // A spherical centre of 1 mm: the end state and the radius settle as the
  // tolerance shrinks, and the centre never gets hotter than the same gas
  // burning in a closed vessel (it can only lose energy by expanding).
  const auto x = normalised(qt::h2_air());
  const double t0 = 1100.0, tend = 3e-4;
  auto run = [&](const std::vector<std::pair<int, int>>& opts, double rtol, double& tmax, double& rend) {
    qt::reset_units();
    close_model_units();
    write_problem(opts, qt::data_set({{1.0e5, 0}}, {{1e-3, 0}}, {{t0, 0}}, x, 0, tend, 10, 1e-12, rtol, 1e-11));
    ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
    const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
    ASSERT_GT(blocks.size(), 5u);
    tmax = 0;
    for (const auto& b : blocks) tmax = std::max(tmax, b.y[ns]);
    rend = qelsim::bexcal.rc;
  };
  double tvessel = 0, r = 0;
  run({{1, 1}}, 1e-7, tvessel, r);
  EXPECT_GT(tvessel, 2800.0);
  const double rtols[] = {1e-3, 1e-5, 1e-7};
  double tm[3] = {}, rc[3] = {};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(rtols[k]);
    run({{36, 3}}, rtols[k], tm[k], rc[k]);
    EXPECT_LT(tm[k], tvessel);
    EXPECT_GT(tm[k], 2000.0);  // it burnt
    EXPECT_GT(rc[k], 1.1e-3);  // and grew
  }
  EXPECT_NEAR(tm[1], tm[2], 1e-3 * tm[2]);
  EXPECT_NEAR(rc[1], rc[2], 1e-3 * rc[2]);
  EXPECT_NEAR(tm[0], tm[2], 1e-2 * tm[2]);
  EXPECT_NEAR(rc[0], rc[2], 1e-2 * rc[2]);
}

TEST_F(Models, ExothermicCentreRadiusIsTheSameWithBothIntegrators) {
  // A planar centre of 1 cm: its final radius with DASSL and with LIMEX at
  // RTOL 1e-4 agrees to the tolerance (it comes out of the integration).
  const auto x = normalised(qt::h2_air());
  double rc[2] = {};
  for (const int extrap : {0, 1}) {
    qt::reset_units();
    close_model_units();
    write_problem({{36, 1}, {20, extrap}},
                  qt::data_set({{1.0e5, 0}}, {{1e-2, 0}}, {{1100.0, 0}}, x, 0, 3e-4, 10, 1e-12, 1e-4, 1e-11));
    ASSERT_EQ(qt::run_engine(), 0);
    ASSERT_EQ(qelkin::testing::read_file("listing.txt").find("FAILED"), std::string::npos);
    rc[extrap] = qelsim::bexcal.rc;
  }
  EXPECT_GT(rc[0], 1.5e-2);
  EXPECT_NEAR(rc[1], rc[0], 1e-3 * rc[0]);
}

TEST_F(Models, TinyExothermicCentreKeepsTheEnthalpyOfItsGasOrFails) {
  // A spherical centre of 1e-8 m expands as fast as it heats, so it burns at
  // the initial pressure and keeps the enthalpy of its gas.  Every run either
  // does that within the tolerance or ends as a failure that names the
  // energy balance.
  const auto x = normalised(qt::h2_air());
  auto enthalpy = [](const std::vector<double>& y) {  // J/kg of concentrations and T
    std::vector<double> cp(ns), h(ns);
    double cpmix = 0, sum = 0, rho = 0;
    int nout = 0;
    diviva::calhcp(ns, y.data(), y[ns], diviva::bhcp.hlhh, diviva::bhcp.hinf, cp.data(), cpmix, h.data(), nout);
    for (int i = 0; i < ns; ++i) {
      sum += y[static_cast<std::size_t>(i)] * h[static_cast<std::size_t>(i)];
      rho += y[static_cast<std::size_t>(i)] * diviva::bxmol.xmol[i];
    }
    return sum / rho;
  };
  // One run in this process fills the stores of the thermodynamic data.
  write_problem({{36, 3}}, qt::data_set({{1.0e5, 0}}, {{1e-8, 0}}, {{1100.0, 0}}, x, 0, 1e-6, 1, 1e-12, 1e-6, 1e-11));
  ASSERT_EQ(qt::run_engine(), 0);
  int right = 0;
  for (const int extrap : {0, 1}) {
    for (const double rtol : {1e-3, 1e-4, 1e-6}) {
      SCOPED_TRACE((extrap == 0 ? "DASSL at " : "LIMEX at ") + std::to_string(rtol));
      qt::reset_units();
      close_model_units();
      write_problem({{36, 3}, {20, extrap}},
                    qt::data_set({{1.0e5, 0}}, {{1e-8, 0}}, {{1100.0, 0}}, x, 0, 3e-4, 10, 1e-12, rtol, 1e-11));
      // A failed run ends the program: each run goes in a child process.
      EXPECT_EXIT(
          {
            qt::run_engine();
            std::exit(0);
          },
          [](int) { return true; }, "");
      const std::string listing = qelkin::testing::read_file("listing.txt");
      if (listing.find("FAILED") != std::string::npos) {
        EXPECT_NE(listing.find("ERROR - ENERGY BALANCE OF THE EXOTHERMIC CENTRE OFF BY"), std::string::npos);
        continue;
      }
      const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
      ASSERT_GT(blocks.size(), 5u);
      const auto& first = blocks.front().y;
      const auto& last = blocks.back().y;
      ASSERT_GT(last[ns], 2000.0);  // it burnt
      // The heat released, as the enthalpy the burnt gas would have at the
      // start temperature: the scale of the balance.
      auto cold = last;
      cold[ns] = first[ns];
      const double released = enthalpy(last) - enthalpy(cold);
      EXPECT_NEAR(enthalpy(last), enthalpy(first), std::max(10 * rtol, 1e-3) * released);
      ++right;
    }
  }
  EXPECT_GE(right, 3);  // DASSL at least
}

TEST_F(Models, ExothermicCentreTooSmallToResolveIsRefused) {
  const auto x = normalised(qt::h2_air());
  write_problem({{36, 3}}, qt::data_set({{1.0e5, 0}}, {{1e-30, 0}}, {{1100.0, 0}}, x, 0, 3e-4, 10, 1e-12, 1e-6, 1e-11));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - EXOTHERMIC CENTRE OF RADIUS 1.000E-30 M IS TOO SMALL");
  const std::string listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1"), std::string::npos);
}

TEST(ZoneThermo, EnthalpyIsSmoothAndIncreasingAcrossTheSwitchTemperature) {
  // Two coefficient sets for one species that differ at the switch
  // temperature 1000 K: outside 1000 +- 1 K the sets themselves, inside a
  // blend whose enthalpy rises with T and whose heat capacity is dh/dT.
  const double lo[7] = {29.0, 1e-3, 0, 0, 0, -9000.0, 0}, hi[7] = {28.9, 1.1e-3, 0, 0, 0, -8950.005, 0};
  auto& b = diviva::bhcp;
  std::vector<double> keep(b.hlhh, b.hlhh + 14), keepi(b.hinf, b.hinf + 3);
  std::copy(lo, lo + 7, b.hlhh);
  std::copy(hi, hi + 7, b.hlhh + 7);
  b.hinf[0] = 300;
  b.hinf[1] = 1000;
  b.hinf[2] = 5000;
  auto set = [](const double* a, double t) {
    return ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
  };
  double cp = 0, h = 0;
  qelsim::zone_species_thermo(1, 998.9, &cp, &h);
  EXPECT_DOUBLE_EQ(h, set(lo, 998.9));
  qelsim::zone_species_thermo(1, 1001.1, &cp, &h);
  EXPECT_DOUBLE_EQ(h, set(hi, 1001.1));
  double hprev = -1e300;
  for (double t = 998.5; t <= 1001.5; t += 0.01) {
    qelsim::zone_species_thermo(1, t, &cp, &h);
    EXPECT_GT(h, hprev) << t;
    hprev = h;
    double cm = 0, hm = 0, cpp = 0, hp = 0;
    qelsim::zone_species_thermo(1, t - 1e-5, &cm, &hm);
    qelsim::zone_species_thermo(1, t + 1e-5, &cpp, &hp);
    EXPECT_NEAR(cp, (hp - hm) / 2e-5, 1e-4 * cp) << t;
  }
  std::copy(keep.begin(), keep.end(), b.hlhh);
  std::copy(keepi.begin(), keepi.end(), b.hinf);
}

TEST(ZoneThermo, TemperatureOfAnEnthalpyIsFoundFromAnyStart) {
  // One species with cp = 29 + 2e-3 T J/(mol K) below 1000 K and a set that
  // meets it there: h(T) in closed form, inverted from starting temperatures
  // near and far, inside and outside the range of the data.
  const double lo[7] = {29.0, 2e-3, 0, 0, 0, -9000.0, 0}, hi[7] = {31.0, 0.0, 0, 0, 0, -10000.0, 0};
  auto& b = diviva::bhcp;
  std::vector<double> keep(b.hlhh, b.hlhh + 14), keepi(b.hinf, b.hinf + 3);
  const double keepm = diviva::bxmol.xmol[0];
  std::copy(lo, lo + 7, b.hlhh);
  std::copy(hi, hi + 7, b.hlhh + 7);
  b.hinf[0] = 300;
  b.hinf[1] = 1000;
  b.hinf[2] = 5000;
  const double mw = 0.028;
  diviva::bxmol.xmol[0] = mw;
  auto hmol = [&](double t) { return t < 999.0 ? -9000.0 + (29.0 + 1e-3 * t) * t : -10000.0 + 31.0 * t; };
  const double w[1] = {1.0};
  for (double target : {120.0, 250.0, 998.0, 1500.0, 2900.0, 4999.0, 6500.0}) {
    for (double start : {target, target * (1 + 1e-9), 300.0, 1500.0, 4000.0, 0.0, std::nan("")}) {
      double t = start, ctot = 0, rho = 0;
      double c[1] = {0};
      ASSERT_TRUE(qelsim::state_from_enthalpy(1, hmol(target) / mw, 1.2, false, w, t, ctot, c, rho))
          << target << " from " << start;
      EXPECT_NEAR(t, target, 1e-11 * target) << "from " << start;
      EXPECT_DOUBLE_EQ(ctot, 1.2 / mw);
    }
  }
  // An enthalpy below that of the gas at 20 K has no temperature.
  double t = 300, ctot = 0, rho = 0, c[1] = {0};
  EXPECT_FALSE(qelsim::state_from_enthalpy(1, hmol(5.0) / mw, 1.2, false, w, t, ctot, c, rho));
  diviva::bxmol.xmol[0] = keepm;
  std::copy(keep.begin(), keep.end(), b.hlhh);
  std::copy(keepi.begin(), keepi.end(), b.hinf);
}

// ---- Pieces of the zone model ------------------------------------------------------

TEST(HeatExchange, NewtonsLawBetweenNeighboursAndTheWall) {
  double sv = 10.0, q = 0.0;
  const double m1[] = {0.0, 1.0, 0.0}, m3[] = {0.0, 1.0, 1.0, 1.0, 0.0};
  // One zone: both coefficients couple it to the surroundings.
  const double tz1[] = {300.0, 900.0, 300.0};
  const double a1[] = {2.0, 3.0};
  qelsim::calqch(1, 0, 0.1, q, tz1, sv, 1e5, 1.0, 1, 1, a1, 1.0, m1);
  EXPECT_DOUBLE_EQ(q, -(2.0 + 3.0) * (900.0 - 300.0));
  // Three zones at the temperature of the surroundings: no heat flows.
  const double tz3[] = {500.0, 500.0, 500.0, 500.0, 500.0};
  const double a3[] = {1.0, 2.0, 3.0, 4.0};
  for (int l = 1; l <= 3; ++l) {
    qelsim::calqch(1, 0, 0.1, q, tz3, sv, 1e5, 1.0, l, 3, a3, 1.0, m3);
    EXPECT_EQ(q, 0.0);
  }
  // The middle zone exchanges with both neighbours; the sum over zones of
  // equal mass is the loss to the wall alone.
  const double tzm[] = {300.0, 400.0, 700.0, 500.0, 300.0};
  double sum = 0.0;
  for (int l = 1; l <= 3; ++l) {
    qelsim::calqch(1, 0, 0.1, q, tzm, sv, 1e5, 1.0, l, 3, a3, 1.0, m3);
    if (l == 2) {
      EXPECT_DOUBLE_EQ(q, -2.0 * (700.0 - 400.0) - 3.0 * (700.0 - 500.0));
    }
    sum += q;
  }
  EXPECT_DOUBLE_EQ(sum, -1.0 * (400.0 - 300.0) - 4.0 * (500.0 - 300.0));
  // Zones of unequal mass: what the zones exchange cancels in the energy
  // sum, which loses only what the outer zones give to the wall (per
  // kilogram of each).
  const double mu[] = {0.0, 1.0, 3.0, 0.5, 0.0};
  double energy = 0.0;
  for (int l = 1; l <= 3; ++l) {
    qelsim::calqch(1, 0, 0.1, q, tzm, sv, 1e5, 1.0, l, 3, a3, 1.0, mu);
    energy += mu[l] * q;
  }
  EXPECT_NEAR(energy, -1.0 * 1.0 * (400.0 - 300.0) - 4.0 * 0.5 * (500.0 - 300.0), 1e-12);
  // Engine correlations without the engine model: no heat transfer.
  for (int iw : {2, 3, 4, 5}) {
    qelsim::calqch(iw, 0, 0.1, q, tz1, sv, 1e5, 1.0, 1, 1, a1, 1.0, m1);
    EXPECT_EQ(q, 0.0) << iw;
  }
}

TEST(HeatExchange, EngineCorrelationCoolsAHotZone) {
  qelkin::testing::WorkDir wd;
  auto& e = qelsim::engda1;
  e = qelsim::Engda1{};
  e.speed = 2000;
  e.cabeg = -180;
  e.bore = 0.086;
  e.stroke = 0.086;
  e.rod = 0.15;
  e.comrat = 10;
  e.disp = 5e-4;
  const double tz[] = {450.0, 1500.0, 450.0};
  const double a[] = {0.0, 0.0};
  const double m[] = {0.0, 7e-4, 0.0};
  for (int iw : {2, 3, 4, 5}) {
    double sv = 50.0, q = 0.0;
    qelsim::calqch(iw, 1, 1e-3, q, tz, sv, 30e5, 1e-4, 1, 1, a, 7.0, m);
    EXPECT_LT(q, 0.0) << iw;
  }
  if (fio::is_open(37)) fio::close(37);
}

TEST(HeatExchange, OptionSixIsRefused) {
  qelkin::testing::WorkDir wd;
  const double tz[] = {300.0, 900.0, 300.0};
  const double a[] = {0.0, 0.0};
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("l.txt",
                                                      [&] {
                                                        qt::with_listing("l.txt", [&] {
                                                          double sv = 1, q = 0;
                                                          const double m[] = {0.0, 1.0, 0.0};
                                                          qelsim::calqch(6, 0, 0.0, q, tz, sv, 1e5, 1.0, 1, 1, a, 1.0,
                                                                         m);
                                                        });
                                                      }),
              ::testing::ExitedWithCode(1), "NOT IMPLEMENTED YET !!!!!");
  EXPECT_NE(qelkin::testing::read_file("l.txt").find("NOT IMPLEMENTED YET !!!!!"), std::string::npos);
}

TEST(ZoneEquations, NamesOfTheComponentsForMessages) {
  const auto saved = qelsim::locsm;
  auto& L = qelsim::locsm;
  L.nspec = 2;
  L.ioff = 0;
  L.iu = 3;
  L.iv = 4;
  L.irho = 5;
  L.ig = 6;
  L.ip = 7;
  const std::string names[] = {"H2      ", "O2      "};
  const std::pair<int, const char*> cases[] = {{1, "ZONE 1 H2      "}, {2, "ZONE 1 O2      "}, {3, "ZONE 1 U (J/KG)"},
                                               {4, "ZONE 1 V (M**3)"}, {5, "ZONE 1 RHO (KG/M**3)"},
                                               {6, "ZONE 1 G (J)"},     {7, "ZONE 1 P (PA)"},
                                               {9, "ZONE 2 O2      "}, {14, "ZONE 2 P (PA)"}};
  for (const auto& [k, expected] : cases) EXPECT_EQ(qelsim::zone_variable(k, 7, names), expected) << k;
  L = saved;
}

TEST(ZoneEquations, MassMatrixEntriesInZoneOrder) {
  auto& L = qelsim::locsm;
  const auto saved = L;
  L.ispec = 1;
  L.ioff = 0;
  L.nspec = 2;
  L.iu = 3;
  L.iv = 4;
  L.irho = 5;
  L.ig = 6;
  L.ip = 7;
  L.neqr = 7;
  L.nzone = 2;
  std::vector<double> b(8);
  std::vector<int> ir(8), ic(8);
  qelsim::mullef(8, b.data(), ir.data(), ic.data());
  EXPECT_EQ(ir, (std::vector<int>{4, 3, 1, 2, 11, 10, 8, 9}));
  EXPECT_EQ(ic, ir);
  for (double x : b) EXPECT_EQ(x, 1.0);
  const std::vector<double> y = {0.5, 0.5, 1e5, 0.25, 2.0, 0.0, 3e5, 0.5, 0.5, 2e5, 0.75, 4.0, 0.0, 3e5};
  std::vector<double> bv(4);
  std::vector<int> irv(4), icv(4);
  qelsim::mulbv(4, 7, 2, y.data(), bv.data(), irv.data(), icv.data());
  EXPECT_EQ(irv, (std::vector<int>{4, 3, 11, 10}));
  EXPECT_EQ(icv, (std::vector<int>{5, 5, 12, 12}));
  EXPECT_DOUBLE_EQ(bv[0], 0.25 / 2.0);
  EXPECT_DOUBLE_EQ(bv[1], -3e5 / 4.0);
  EXPECT_DOUBLE_EQ(bv[2], 0.75 / 4.0);
  EXPECT_DOUBLE_EQ(bv[3], -3e5 / 16.0);
  L = saved;
}

TEST(CentreSummary, InductionAndExcitationTimes) {
  qelkin::testing::WorkDir wd;
  const std::vector<double> qdot = {0.0, 0.01, 0.02, 0.5, 1.0, 1.0, 0.3};
  for (std::size_t j = 0; j < qdot.size(); ++j) {
    qelsim::bexout.rad[j] = 1.0 + 0.1 * static_cast<double>(j);
    qelsim::bexout.qdot[j] = qdot[j];
    qelsim::bexout.q[j] = 100.0 * static_cast<double>(j);
    qelsim::bexout.w[j] = 10.0 * static_cast<double>(j);
  }
  const std::vector<double> time = {1, 2, 3, 4, 5, 6, 7}, temp = {1000, 1001, 1002, 1100, 1500, 2000, 2500},
                            pres = {2, 2, 2, 3, 5, 6, 4};
  qelsim::excout(6, 7, temp.data(), pres.data(), time.data());
  const auto c = qt::lines_of(qelkin::testing::read_file("Extcenter.dat"));
  ASSERT_EQ(c.size(), 16u);
  // Maximum power first reached at the fifth point (t - t1 = 4); the last
  // point before it at no more than 5 % of the maximum is the third (2).
  EXPECT_EQ(c[2], " INDUCTOIN DELAY TIME TI [s]: 2.000E+00");
  EXPECT_EQ(c[3], " EXCITATION TIME TE [s]:      2.000E+00");
  EXPECT_EQ(c[5], " MAX. CHEMICAL POWER [K/s]:   1.000E+00");
  EXPECT_EQ(c[6], " MAX PRESSURE RATIO [-]:      3.000E+00");
  EXPECT_EQ(c[13], " 5.0000E+00  1.4000E+00  5.0000E+00  1.5000E+03  1.0000E+00  6.6667E-01  6.6667E-02");
  const auto i = qt::lines_of(qelkin::testing::read_file("Extinit.dat"));
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[1], "  1.000E+00   2.000E+00   1.000E+03   2.000E+00   2.000E+00   1.000E+00   3.000E+00");
}

TEST_F(Models, FiftyZonesAreAcceptedAndFillTheVolume) {
  const auto x = pure_n2();
  std::vector<double> tz;
  for (int l = 0; l < 50; ++l) tz.push_back(600.0 + 10.0 * l);
  write_problem({{32, 50}, {17, 2}},
                conditions(x, 800.0, 1e-3, 1) +
                    zone_records(tz, std::vector<std::vector<double>>(50, x), std::vector<double>(50, 0.02)));
  ASSERT_EQ(qt::run_engine(), 0) << qelkin::testing::read_file("listing.txt");
  const auto pts = read_zone_points(50, ns + 5);
  ASSERT_EQ(pts.size(), 2u);
  for (const auto& p : pts) {
    double v = 0;
    for (int l = 0; l < 50; ++l) v += p.head[static_cast<std::size_t>(l)][4];
    EXPECT_NEAR(v, 1.0, 1e-4);
    // The running sum of n R T of the last zone is the pressure times the volume.
    EXPECT_NEAR(p.vec[49][ns + 3], p.vec[49][ns + 4] * 1.0, 1e-5 * 1e5);
  }
}

// An empty time window (TEND = TSTA = 0) of the zone model is refused like
// that of the single zone; the run used to end with the success banner and
// no result table.
TEST_F(Models, EmptyTimeWindowIsRefused) {
  const auto x = pure_n2();
  write_problem({{32, 1}}, conditions(x, 800.0, 0.0, 1) + zone_records({800.0}, {x}, {1.0}));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "END TIME TE = 0\\.0000E\\+00 S EQUAL TO THE START TIME TB");
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
  EXPECT_EQ(listing.find("Results at t ="), std::string::npos);
}

TEST_F(Models, ListingShowsTheZonesAtEveryOutputTime) {
  const auto x = normalised(qt::h2_air());
  write_problem({{32, 1}, {39, 2}}, conditions(x, 1100.0, 1e-6, -1000) + zone_records({1100.0}, {x}, {1.0}));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto l = qt::lines_of(qelkin::testing::read_file("listing.txt"));
  std::size_t k = 0;
  while (k < l.size() && l[k].find("Results at t =") == std::string::npos) ++k;
  ASSERT_LT(k + 7, l.size());
  EXPECT_EQ(l[k - 1], " " + std::string(79, '*'));
  EXPECT_EQ(l[k], " Results at t = 0.00E+00 s, overall volume =  1.00E+00, mass fractions used");
  EXPECT_EQ(l[k + 2], " " + std::string(79, '-'));
  EXPECT_EQ(l[k + 3], " Reactor  1");
  EXPECT_EQ(l[k + 4], " P = 1.00E+00 bar, T = 1.10E+03 K, V = 1.00E+00, H = 1.18E+06 J/kg, c = 1.09E+01");
  EXPECT_EQ(l[k + 5], " H2      : 2.85E-02  H       : 0.00E+00  O       : 0.00E+00  O2      : 2.26E-01");
  // All species but the last of the list, four to a line.
  EXPECT_EQ(l[k + 7], " N2      : 7.45E-01");
}

TEST(TubeEquations, MassMatrixHasTheAlgebraicPressureRow) {
  auto& L = qelsim::locs0d;
  const auto saved = L;
  L.ip = 4;
  std::vector<double> b(7, -1.0);
  std::vector<int> ir(7), ic(7);
  qelsim::detlef(7, b.data(), ir.data(), ic.data());
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ir[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(ic[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(b[static_cast<std::size_t>(i)], i == 3 ? 0.0 : 1.0);
  }
  L = saved;
}

TEST(CentreEquations, RadiusFollowsTheDensityOfTheCentresGas) {
  const double saved[2] = {diviva::bxmol.xmol[0], diviva::bxmol.xmol[1]};
  diviva::bxmol.xmol[0] = 0.028;
  diviva::bxmol.xmol[1] = 0.032;
  const int savedc = qelsim::spopt1.icent;
  qelsim::spopt1.icent = 3;
  const double c[2] = {8.0, 2.0}, omega[2] = {-1.0, 1.0};
  const double ctot = 10.0, temp = 1000.0, cp = 30.0, p = ctot * rgas * temp;
  double f[3] = {};
  auto& e = qelsim::bexcal;
  // An evaluation that closes an accepted step, as the time loop makes it.
  auto accepted = [&](double t, double p0, double sh, const double* cc, bool first) {
    e.accepting = true;
    e.restart = first;
    qelsim::excini(3, 2, t, 6, {.p0 = p0, .v0 = 0.5}, cc, ctot, cp, sh, 0.0, 1.0, temp, omega, f);
    e.accepting = false;
    e.restart = false;
  };
  // Start with the initial pressure above the centre's pressure.
  accepted(0.0, 2.0 * p, 100.0, c, true);
  EXPECT_EQ(e.rc, 0.5);
  // Compression term: F(i) = omega_i - c_i e with e < 0.
  EXPECT_GT(f[0], omega[0]);
  EXPECT_GT(f[1], omega[1]);
  EXPECT_NEAR((f[0] - omega[0]) / c[0], (f[1] - omega[1]) / c[1], 1e-12);
  // Pressure above the start: the gas expands at e = 3 u / R and cools by it.
  const double gamma = cp / (cp - rgas), a = std::sqrt(gamma * rgas * temp / 0.0288);
  const double u = 2.0 * a / (gamma - 1.0) * (std::pow(2.0, (gamma - 1.0) / (2.0 * gamma)) - 1.0);
  qelsim::excini(3, 2, 2e-3, 6, {.p0 = 0.5 * p, .v0 = 0.5}, c, ctot, cp, 0.0, 0.0, 1.0, temp, omega, f);
  EXPECT_NEAR((f[0] - omega[0]) / c[0], -3.0 * u / 0.5, 1e-9 * u);
  EXPECT_LT(f[2], 0.0);
  // The centre keeps its mass: at half the density (a sphere) its radius is
  // 2^(1/3) times the start, whatever the evaluations in between.
  const double half[2] = {4.0, 1.0};
  for (int k = 0; k < 5; ++k)
    qelsim::excini(3, 2, 3e-3, 6, {.p0 = 0.5 * p, .v0 = 0.5}, half, ctot, cp, 0.0, 0.0, 1.0, temp, omega, f);
  EXPECT_NEAR(e.rc, 0.5 * std::cbrt(2.0), 1e-12);
  qelsim::spopt1.icent = 1;
  qelsim::excini(3, 2, 3e-3, 6, {.p0 = 0.5 * p, .v0 = 0.5}, half, ctot, cp, 0.0, 0.0, 1.0, temp, omega, f);
  EXPECT_NEAR(e.rc, 1.0, 1e-12);  // planar: the thickness doubles
  qelsim::spopt1.icent = 3;
  // Heat release (sum of omega_i h_i negative) shows as the heating rate and
  // accumulates into the chemical rise by the trapezoidal rule from the last
  // accepted step.
  accepted(3e-3, 0.5 * p, -3.0e5, c, false);
  const double q = e.q;
  const double qdot = 3.0e5 / ctot / (cp - rgas);
  EXPECT_NEAR(e.qdot, qdot, 1e-9 * qdot);
  qelsim::excini(3, 2, 4e-3, 6, {.p0 = 0.5 * p, .v0 = 0.5}, c, ctot, cp, -3.0e5, 0.0, 1.0, temp, omega, f);
  EXPECT_NEAR(e.q - q, 1e-3 * qdot, 1e-9 * qdot);
  qelsim::spopt1.icent = savedc;
  diviva::bxmol.xmol[0] = saved[0];
  diviva::bxmol.xmol[1] = saved[1];
}

// ---- Layouts of the model files ---------------------------------------------------

TEST_F(Models, WallReportAndExhaustFileLayouts) {
  auto& e = qelsim::engda1;
  e = qelsim::Engda1{};
  e.speed = 2000;
  e.cabeg = -180;
  e.bore = 0.086;
  e.stroke = 0.086;
  e.rod = 0.15;
  e.comrat = 10;
  e.disp = 5e-4;
  double sv = 12.5, vp = 0, k = 0;
  // One block per data set, whatever the number of zones and of evaluations
  // at the start; it names the surface-to-volume ratio the law uses.
  const std::string head =
      " WALL HEAT TRANSFER CALCULATION\n"
      "    VPIST  :  5.7333E+00\n"
      "    CONST  :  2.1235E+02\n";
  const std::string tail = "<<<<                          \n";
  std::filesystem::remove("fort.37");
  // The geometry alone writes nothing, at the start or later.
  qelsim::calwal(4, 6, 0.0, sv, vp, k);
  qelsim::calwal(4, 6, 1e-3, sv, vp, k);
  EXPECT_EQ(sv, 12.5);                    // option 4 keeps the wall record's ratio
  EXPECT_FALSE(std::filesystem::exists("fort.37"));
  // The report of three data sets: Woschni on the gas exchange, on the
  // compression stroke, then Newton's law.
  qelsim::wall_report(4, sv);
  qelsim::wall_report(2, sv);
  qelsim::wall_report(1, sv);
  fio::close(37);
  EXPECT_EQ(qelkin::testing::read_file("fort.37"), head + "    S/V    :  1.2500E+01 1/m, HEATTRANS block\n" + tail +
                                                       head + "    S/V    :  function of time\n" + tail + head +
                                                       "    S/V    :  not used by Wall 1\n" + tail);
  // Option 2 and 3 take the chamber's surface-to-volume ratio after the start.
  qelsim::calwal(3, 6, 1e-3, sv, vp, k);
  EXPECT_NE(sv, 12.5);

  qelsim::bout.kmass = 1;
  std::vector<std::string> names = {"H2      ", "H       ", "O       ", "O2      ", "OH      ",
                                    "H2O     ", "HO2     ", "H2O2    ", "N2      ", "AR      "};
  std::vector<double> y(ns, 0.0);
  y[n2 - 1] = 0.75;
  y[3] = 0.25;
  const double tav = 765.4321, cav = 40.0, mtot = 5e-4, pz = 12.3456;
  qelsim::egrout(names.data(), 1, ns, &tav, &cav, y.data(), &mtot, &pz, 6);
  qelsim::bout.kmass = 0;
  EXPECT_EQ(qelkin::testing::read_file("fort.32"),
            ">Exhaust                     Mass fractions        \n"
            "T(egr)  :  7.654321E+02 [K]  \n"
            "p(egr)  :  1.234560E+01 [bar]\n"
            "m(egr)  :  5.000000E-04 [kg] \n"
            "O2      :  2.500000E-01\n"
            "N2      :  7.500000E-01\n"
            "<    \n");
}

TEST_F(Models, ResultTableOfTheZonesHasItsPercentLayout) {
  const auto x = pure_n2();
  write_problem({{32, 1}, {17, 2}}, conditions(x, 800.0, 1e-3, 1) + zone_records({800.0}, {x}, {1.0}));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.29"));
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "%>DATA    2      Mass fractions        ");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2].substr(0, 78), "%     t(s)       T(K)        c        P(BAR)     V(m^3)    h(J/kg)    H2      ");
  EXPECT_EQ(l[3].substr(0, 23), "  0.00E+000  8.00E+002 ");
  EXPECT_EQ(l.back(), "%<    ");
  const auto p = qt::lines_of(qelkin::testing::read_file("fort.28"));
  ASSERT_GE(p.size(), 5u);
  EXPECT_EQ(p[0], "TITLE= \"Output from MULZON -Average Values-      Mass fractions        \"");
  EXPECT_EQ(p[1], "VARIABLES =");
  EXPECT_EQ(p[2], "\"  t(s)  \",\"  T(K)  \",\"   c    \",\" P(BAR) \",\" V(m^3) \",\"h(J/kg) \",\"H2      \",");
  EXPECT_EQ(p[5], "ZONE I=   2, J=1, F=POINT");
  const auto z = qt::lines_of(qelkin::testing::read_file("fort.49"));
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(z[0], "TITLE= \"Output from MULZON -Reactorwise-      Mass fractions        \"");
}

// The result table while a multi-zone data set runs: with a sync interval
// of zero, after k output points fort.29 holds, for another reader, the
// heading with the count k, the blank and name lines and k rows; at the end
// the block is the one that the end of the data set writes whole from the
// point store.
class GrowingZoneTable : public Models, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    Models::SetUp();
    qelsim::result_block_sync_interval(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    qelsim::result_block_sync_interval(std::chrono::milliseconds(100));
    Models::TearDown();
  }
  // fort.29 as another program sees it now.
  static std::string seen() {
    std::ifstream in("fort.29");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static std::string lines(const std::vector<std::string>& l, std::size_t from, std::size_t n) {
    std::string s;
    for (std::size_t i = from; i < from + n; ++i) s += l[i] + "\n";
    return s;
  }
  // A fresh fort.29 and no connection to the result files.
  static void fresh_result_files() {
    for (int u : {28, 29, 48, 49}) {
      if (fio::is_open(u)) fio::close(u);
    }
    std::remove("fort.29");
  }
  const std::string nsymb[ns] = {"H2", "H", "O", "O2", "OH", "H2O", "HO2", "H2O2", "N2", "AR"};
};

TEST_P(GrowingZoneTable, EveryOutputPointIsARowAtOnceAndTheEndLeavesTheWholeBlock) {
  const auto x = normalised(qt::h2_air());
  write_problem({{32, 2}, {17, GetParam()}},
                conditions(x, 1100.0, 2e-4, 4) + zone_records({1100.0, 1000.0}, {x, x}, {0.5, 0.5}));
  ASSERT_EQ(qt::run_engine(), 0);
  const int nzone = qelsim::locsm.nzone, neqr = qelsim::locsm.neqr;
  ASSERT_EQ(nzone, 2);
  const std::string grown = seen();
  const auto points = read_zone_points(nzone, neqr);
  ASSERT_EQ(points.size(), 5u);

  // The same points written whole at the end, from the point store.
  fresh_result_files();
  qt::with_listing("end.txt", [&] { qelsim::mulou2(ns, neqr, nsymb, 8, 6, 5, nzone, true); });
  EXPECT_EQ(seen(), grown);
  const auto whole = qt::lines_of(grown);
  ASSERT_EQ(whole.size(), 9u);

  // The data set again, point by point: the block of k points.
  auto point = [&](int n) {
    const auto& pt = points[static_cast<std::size_t>(n - 1)];
    std::vector<double> s;
    for (const auto& v : pt.vec) s.insert(s.end(), v.begin(), v.end());
    qelsim::mulou1(n, ns, nsymb, pt.head[0][0], 6, 8, s.data(), neqr, nzone);
  };
  auto block = [&](int k) {
    char count[8];
    std::snprintf(count, sizeof count, "%5d", k);
    return "%>DATA" + std::string(count) + whole[0].substr(11) + "\n" + lines(whole, 1, 2 + static_cast<std::size_t>(k));
  };
  fresh_result_files();
  const int k = 3;
  for (int n = 1; n <= k; ++n) {
    qt::with_listing("points.txt", [&] { point(n); });
    EXPECT_EQ(seen(), block(n)) << "after point " << n;
  }
  qt::with_listing("end.txt", [&] { qelsim::mulou2(ns, neqr, nsymb, 8, 6, k, nzone, true); });
  EXPECT_EQ(seen(), block(k) + whole[8] + "\n");

  // A run that ends in the middle of a data set leaves its block closed.
  struct Stopped {};
  fresh_result_files();
  fio::set_stop_hook([](int) { throw Stopped{}; });
  qt::with_listing("points.txt", [&] {
    try {
      point(1);
      point(2);
      fio::stop(1);
    } catch (const Stopped&) {
    }
  });
  fio::set_stop_hook(nullptr);
  EXPECT_EQ(seen(), block(2) + whole[8] + "\n");
}

INSTANTIATE_TEST_SUITE_P(SpeciesQuantity, GrowingZoneTable, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                           return std::string(info.param == 0 ? "Concentrations"
                                              : info.param == 1 ? "MoleFractions"
                                                                : "MassFractions");
                         });

// ---- Bad input ----------------------------------------------------------------------

struct BadCase {
  const char* what;
  std::vector<std::pair<int, int>> opts;
  std::string tail;
  const char* expected;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class BadModelInput : public Models, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadModelInput, EndsWithMessageAndAbnormalEnd) {
  const auto& c = GetParam();
  const auto x = normalised(qt::h2_air());
  write_problem(c.opts, conditions(x, 1100.0, 1e-4, 2) + c.tail);
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.expected));
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(c.expected), std::string::npos) << c.what << "\n" << listing;
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
}

std::string many_zones(int n) {
  const auto x = normalised(qt::h2_air());
  return zone_records(std::vector<double>(static_cast<std::size_t>(n), 1100.0),
                      std::vector<std::vector<double>>(static_cast<std::size_t>(n), x),
                      std::vector<double>(static_cast<std::size_t>(n), 1.0 / n));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadModelInput,
    ::testing::Values(
        BadCase{"51 zones", {{32, 51}}, many_zones(51), "NUZ =   51 GREATER THAN MNZONE =   50"},
        BadCase{"wrong zone heading", {{32, 1}}, " MULTIPLE\n", "ERROR in -MULIN1-"},
        BadCase{"zone block ends early", {{32, 2}}, many_zones(2).substr(0, 60), "INPUT DATA INCOMPLETE"},
        // Refused with the options now, before the first data set (the
        // table of combinations; TProfile 2 ran as if it were absent).
        BadCase{"zones with a temperature profile",
                {{32, 1}, {2, 1}},
                many_zones(1),
                "ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)"},
        BadCase{"zones with the detonation model",
                {{32, 1}, {2, 2}},
                many_zones(1),
                "ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)"},
        BadCase{
            "engine window of zero length", {{5, 1}}, engine_records({2000, 10, 10}), "TEND EQUAL TBEG  - CHECK IT"},
        BadCase{"engine window backwards",
                {{5, 1}},
                engine_records({2000, 10, -10}),
                "COMP. ENDTIME TEND NEGATIVE - CHECK IT"},
        BadCase{"engine without speed", {{5, 1}}, engine_records({0, -180, 0}), "ENGINE SPEED NOT POSITIVE"},
        BadCase{"engine block cut short", {{5, 1}}, " ENGINE\n", "ERROR - INPUT DATA INCOMPLETE"},
        BadCase{"engine heading missing", {{5, 1}}, " MOTOR\n", "ERROR in -ENGIN1-"}),
    qelkin::testing::CaseName());

}  // namespace
