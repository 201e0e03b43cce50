// Whole single-zone runs of the engine on the hydrogen-air header: conserved
// quantities along the trajectory, agreement of the three integrators, a
// prescribed temperature profile, and the files and banners of a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/timeloop/timeloop.h"
#include "support/capture.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
constexpr int ns = 10;
constexpr double rgas = 8.3143;

struct Mixture {
  double rho = 0;   // kg/m3
  double h = 0;     // J/kg
  double u = 0;     // J/kg
  std::vector<double> elem;  // element mass fractions
};

Mixture properties(const std::vector<double>& c, double t) {
  std::vector<double> cp(ns), h(ns);
  double cpmix = 0;
  int nout = 0;
  diviva::calhcp(ns, c.data(), t, diviva::bhcp.hlhh, diviva::bhcp.hinf, cp.data(), cpmix, h.data(), nout);
  Mixture m;
  double hden = 0, ctot = 0;
  m.elem.assign(4, 0.0);
  for (int i = 0; i < ns; ++i) {
    const double w = diviva::bxmol.xmol[i];
    m.rho += c[static_cast<std::size_t>(i)] * w;
    hden += c[static_cast<std::size_t>(i)] * h[static_cast<std::size_t>(i)];
    ctot += c[static_cast<std::size_t>(i)];
    for (int j = 0; j < 4; ++j) m.elem[static_cast<std::size_t>(j)] += c[static_cast<std::size_t>(i)] * w * diviva::bxmol.xe[i + ns * j];
  }
  m.h = hden / m.rho;
  m.u = (hden - rgas * t * ctot) / m.rho;
  for (auto& e : m.elem) e /= m.rho;
  return m;
}

struct Row {
  double t, temp;
};

// Time and temperature columns of the first block of fort.29.
std::vector<Row> temperature_history() {
  std::vector<Row> rows;
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.29"));
  for (std::size_t i = 3; i < l.size() && l[i].rfind("<", 0) != 0; ++i) {
    std::istringstream s(l[i]);
    Row r{};
    s >> r.t >> r.temp;
    rows.push_back(r);
  }
  return rows;
}

// Time at which the temperature first exceeds `level` (linear between rows).
double crossing(const std::vector<Row>& rows, double level) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].temp >= level && rows[i - 1].temp < level) {
      const double f = (level - rows[i - 1].temp) / (rows[i].temp - rows[i - 1].temp);
      return rows[i - 1].t + f * (rows[i].t - rows[i - 1].t);
    }
  }
  return -1.0;
}

class Simulation : public qt::EngineTest {
 protected:
  void write_problem(const std::vector<std::pair<int, int>>& opts, const std::string& data_sets) {
    qelkin::testing::write_file("fort.3", qt::header_with(opts) + data_sets);
  }
  std::string ignition_case(double tend = 1e-3, double nt = 50, double rtol = 1e-6, double t0 = 1000.0) {
    return qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{t0, 0}}, qt::h2_air(), 0, tend, nt, 1e-12, rtol, 1e-11);
  }
};

// The conservation runs start above 1000 K, the switch temperature of the
// NASA fits, whose two ranges do not join exactly in the rounded data.
TEST_F(Simulation, ConstantPressureKeepsEnthalpyAndElements) {
  write_problem({}, ignition_case(4e-4, 50, 1e-6, 1050.0));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  ASSERT_GT(blocks.size(), 40u);
  const auto c0 = std::vector<double>(blocks[0].y.begin(), blocks[0].y.begin() + ns);
  const Mixture m0 = properties(c0, blocks[0].y[ns]);
  double tmax = 0;
  for (const auto& b : blocks) {
    const std::vector<double> c(b.y.begin(), b.y.begin() + ns);
    const double t = b.y[ns];
    tmax = std::max(tmax, t);
    const Mixture m = properties(c, t);
    // cp of the mixture is about 1.5 kJ/(kg K): 1e-4 of cp*T is ~0.5 J/kg... use 2 J/kg.
    EXPECT_NEAR(m.h, m0.h, 20.0) << "t = " << b.t << " T = " << t;
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.elem[static_cast<std::size_t>(j)], m0.elem[static_cast<std::size_t>(j)], 1e-6) << "t = " << b.t;
    // Ideal gas at the prescribed pressure.
    double ctot = 0;
    for (double x : c) ctot += x;
    EXPECT_NEAR(ctot * rgas * t, 1.013e5, 1.013e5 * 1e-5) << "t = " << b.t;
  }
  EXPECT_GT(tmax, 2500.0);  // the mixture ignited
}

TEST_F(Simulation, ConstantVolumeKeepsInternalEnergyAndElements) {
  write_problem({{1, 1}}, ignition_case(4e-4, 50, 1e-6, 1050.0));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  ASSERT_GT(blocks.size(), 40u);
  const Mixture m0 = properties(std::vector<double>(blocks[0].y.begin(), blocks[0].y.begin() + ns), blocks[0].y[ns]);
  double tmax = 0;
  for (const auto& b : blocks) {
    const double t = b.y[ns];
    tmax = std::max(tmax, t);
    const Mixture m = properties(std::vector<double>(b.y.begin(), b.y.begin() + ns), t);
    EXPECT_NEAR(m.u, m0.u, 20.0) << "t = " << b.t;
    EXPECT_NEAR(m.rho, m0.rho, 1e-6 * m0.rho) << "t = " << b.t;
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.elem[static_cast<std::size_t>(j)], m0.elem[static_cast<std::size_t>(j)], 1e-6);
  }
  EXPECT_GT(tmax, 2500.0);
}

TEST_F(Simulation, InitialDerivativeIsTheRightHandSide) {
  // The derivative handed to the integrator at the start is f itself: H atoms
  // appear and the endothermic initiation cools the gas.
  write_problem({}, ignition_case(1e-4, 2));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_GT(blocks[0].yp[1], 0.0);
  EXPECT_LT(blocks[0].yp[ns], 0.0);
  std::vector<double> f(ns + 1);
  int n = 0;
  qelsim::hordes(n, 0.0, blocks[0].y.data(), f.data(), qelsim::bparm.rpar.data(), qelsim::bparm.ipar.data());
  ASSERT_EQ(n, ns + 1);
  for (int i = 0; i <= ns; ++i) EXPECT_NEAR(blocks[0].yp[static_cast<std::size_t>(i)], f[static_cast<std::size_t>(i)], 1e-7 * std::abs(f[static_cast<std::size_t>(i)]) + 1e-300) << i;
}

// DASSL's sensitivity right-hand sides evaluate the residual at one state
// with one parameter after the other perturbed; a repeated evaluation must be
// the fresh one: the same where nothing the equations read has changed, new
// where the state, the time or a rate factor has.
TEST_F(Simulation, RepeatedResidualIsTheFreshOne) {
  write_problem({}, ignition_case(1e-4, 2));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  ASSERT_GE(blocks.size(), 2u);
  std::vector<double> y = blocks[1].y, yp = blocks[1].yp;
  y.resize(ns + 1);
  yp.resize(ns + 1);
  double* rpar = qelsim::bparm.rpar.data();
  int* ipar = qelsim::bparm.ipar.data();
  const qelsim::Bsens saved = qelsim::bsens;
  const double t = blocks[1].t;
  // yp - f with f from the equations themselves.
  auto fresh = [&](double tt, const std::vector<double>& yy) {
    std::vector<double> f(ns + 1);
    int n = 0;
    qelsim::hordes(n, tt, yy.data(), f.data(), rpar, ipar);
    for (int i = 0; i <= ns; ++i) f[static_cast<std::size_t>(i)] = yp[static_cast<std::size_t>(i)] - f[static_cast<std::size_t>(i)];
    return f;
  };
  auto residual = [&](double tt, const std::vector<double>& yy) {
    std::vector<double> d(ns + 1);
    int ires = 0;
    qelsim::horres(tt, yy.data(), yp.data(), d.data(), ires, rpar, ipar);
    return d;
  };
  const std::vector<double> base = fresh(t, y);
  EXPECT_EQ(residual(t, y), base);
  // A parameter the equations do not read (no reaction factors): the same.
  rpar[0] += 0.5;
  EXPECT_EQ(residual(t, y), base);
  rpar[0] -= 0.5;
  // Another state, another time.
  std::vector<double> y2 = y;
  y2[3] *= 1.0 + 1e-6;
  const std::vector<double> moved = fresh(t, y2);
  EXPECT_NE(moved, base);
  EXPECT_EQ(residual(t, y), base);
  EXPECT_EQ(residual(t, y2), moved);
  EXPECT_EQ(residual(t, y), base);
  // A direct evaluation elsewhere in between: still the fresh residual.
  (void)fresh(t, y2);
  EXPECT_EQ(residual(t, y), base);
  // The rate factor of reaction 1 as parameter 1: doubling it changes the residual.
  qelsim::bsens.word(3) = 1;  // nrsen
  qelsim::bsens.word(6) = 1;  // iprsen
  *qelsim::bsens.ipsen_list(1) = 1;
  const double keep = rpar[0];
  rpar[0] = 2.0;
  const std::vector<double> two = fresh(t, y);
  rpar[0] = 1.0;
  const std::vector<double> one = fresh(t, y);
  EXPECT_NE(two, one);
  EXPECT_EQ(residual(t, y), one);
  rpar[0] = 2.0;
  EXPECT_EQ(residual(t, y), two);
  rpar[0] = 1.0;
  EXPECT_EQ(residual(t, y), one);
  // A later time at the same state.
  const std::vector<double> later = fresh(t * 1.5 + 1e-6, y);
  EXPECT_EQ(residual(t, y), one);
  EXPECT_EQ(residual(t * 1.5 + 1e-6, y), later);
  rpar[0] = keep;
  qelsim::bsens = saved;
  // With the rate store on, a repeated evaluation writes the elementary rates
  // and their time into `brates`.
  (void)residual(t, y);
  std::fill(qelsim::brates.rates.begin(), qelsim::brates.rates.end(), -1.0);
  qelsim::brates.time = -1.0;
  qelsim::bicres.istore = 1;
  EXPECT_EQ(residual(t, y), base);
  qelsim::bicres.istore = 0;
  EXPECT_EQ(qelsim::brates.time, t);
  EXPECT_NE(qelsim::brates.rates[0], -1.0);
}

TEST_F(Simulation, ThreeIntegratorsAgree) {
  std::vector<double> tign, tend;
  for (int extrap : {0, 1, -1}) {
    qt::reset_units();
    // Up to just after the ignition: the explicit integrator needs many small
    // steps in the stiff burnt gas.
    write_problem({{20, extrap}}, ignition_case(1.1e-4, 22, 1e-6, 1100.0));
    ASSERT_EQ(qt::run_engine("listing" + std::to_string(extrap) + ".txt"), 0) << extrap;
    const auto rows = temperature_history();
    ASSERT_GT(rows.size(), 20u) << extrap;
    tign.push_back(crossing(rows, 1500.0));
    tend.push_back(rows.back().temp);
  }
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_NEAR(tign[k], tign[0], 0.01 * tign[0]) << k;
    EXPECT_NEAR(tend[k], tend[0], 0.005 * tend[0]) << k;
  }
  EXPECT_GT(tign[0], 5e-5);
  EXPECT_GT(tend[0], 2000.0);
}

TEST_F(Simulation, PrescribedTemperatureIsFollowed) {
  write_problem({{2, 1}}, qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{900.0, 0}, {1100.0, 1e-3}}, qt::h2_air(), 0,
                                       1e-3, 20, 1e-12, 1e-6));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.29"));
  // Four fixed columns and the ten species, no temperature component.
  EXPECT_EQ(l[2].find("T (K)"), std::string::npos);
  EXPECT_NE(l[2].find("AR      "), std::string::npos);
  const auto rows = temperature_history();
  ASSERT_GE(rows.size(), 21u);
  for (const auto& r : rows) EXPECT_NEAR(r.temp, 900.0 + 2e5 * r.t, 1e-5 * r.temp) << r.t;
  // State blocks hold the species only.
  const auto blocks = qt::read_state_blocks("fort.18", ns);
  EXPECT_EQ(blocks[0].y.size(), static_cast<std::size_t>(ns));
}

TEST_F(Simulation, ResultFilesAndBanners) {
  write_problem({{17, 1}, {40, 1}}, ignition_case(2e-4, 4) + ignition_case(2e-4, 4));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(" ****        PROGRAM QELKIN  (VERSION OF 07/08/1994)                        ****"),
            std::string::npos);
  EXPECT_NE(listing.find("CALCULATION FOR DATA SET NO.   1"), std::string::npos);
  EXPECT_NE(listing.find("CALCULATION FOR DATA SET NO.   2"), std::string::npos);
  EXPECT_EQ(listing.find("CALCULATION FOR DATA SET NO.   3"), std::string::npos);
  EXPECT_NE(listing.find(" **********       CONGRATULATION  -  SIMULATION WAS SUCCESSFUL        **********\n"),
            std::string::npos);
  EXPECT_NE(listing.find("\n  no data received from file"), std::string::npos);
  // TSO is set in the fixture's options: separators are 79 wide.
  EXPECT_NE(listing.find("\n " + std::string(79, '*') + "\n **********       CONGRATULATION"), std::string::npos);

  // fort.29: one block per data set, mole fractions with Mole = 1.
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.29"));
  std::size_t i = 0;
  for (int block = 0; block < 2; ++block) {
    ASSERT_LT(i + 3, l.size());
    EXPECT_EQ(l[i].substr(0, 5), ">DATA");
    const int npt = std::stoi(l[i].substr(5, 5));
    EXPECT_EQ(l[i].substr(10), "      Mole fractions        ");
    EXPECT_EQ(l[i + 1].find_first_not_of(' '), std::string::npos);
    const std::string title = l[i + 2];
    EXPECT_EQ(title.substr(0, 19), std::string(11, ' ') + "t(s)    ");
    EXPECT_EQ(title.substr(1 + 18 * 2, 18), std::string(9, ' ') + "conc.    ");
    EXPECT_EQ(title.substr(1 + 18 * 4, 18), std::string(8, ' ') + "H2        ");
    for (int r = 0; r < npt; ++r) {
      const auto& row = l[i + 3 + static_cast<std::size_t>(r)];
      EXPECT_GE(row.size(), 1u + 18u * 15u - 1u);
      EXPECT_EQ(row[1 + 18 * 4 + 12], 'E');  // E17.9E3: exponent letter in each column
    }
    i += 3 + static_cast<std::size_t>(npt);
    EXPECT_EQ(l[i].substr(0, 1), "<");
    ++i;
  }
  EXPECT_EQ(i, l.size());
  // Mole fractions sum to one in every row.
  std::istringstream s(l[4]);
  double v, sum = 0;
  for (int k = 0; k < 4; ++k) s >> v;
  for (int k = 0; k < ns; ++k) {
    s >> v;
    sum += v;
  }
  EXPECT_NEAR(sum, 1.0, 1e-5);
  // fort.18 holds the blocks of the second data set only (initial point and 4).
  const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
  EXPECT_EQ(blocks.size(), 5u);
}

// A header without a data set (the preprocessor stopped in its conditions
// step) computes nothing: a failure, not the success banner.
TEST_F(Simulation, HeaderWithoutDataSet) {
  write_problem({}, "");
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - PROBLEM FILE fort\\.3 HOLDS NO DATA SET AFTER ITS HEADER");
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_EQ(listing.find("CALCULATION FOR DATA SET"), std::string::npos);
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
}

TEST_F(Simulation, WideListingWithoutTso) {
  // A short data set of air at room temperature.
  write_problem({{40, 0}}, qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{300.0, 0}}, qt::h2_air(), 0, 1e-6, 1));
  // header_with replaces the options: TSO is not set here.
  ASSERT_EQ(qt::run_engine(), 0);
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("\n " + std::string(132, '*') + "\n **********       CONGRATULATION"), std::string::npos);
}

TEST_F(Simulation, IntegratorFailureEndsAbnormally) {
  // Tolerances far below the rounding of double precision make the
  // integration fail.  (A negative step failed it before the ranges of the
  // controls were checked ahead of the integration.)
  write_problem({}, qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{1000.0, 0}}, qt::h2_air(), 0, 1e-3, 10, 1e-30,
                                 1e-30));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - INTEGRATION FAILED IN DATA SET NO\\.   1");
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
}

TEST_F(Simulation, StateThatIsNoLongerANumberEndsAbnormally) {
  // A start at 1e100 bar (with the absolute tolerance 1e-10 scaled by the
  // decade of the pressure, as the preprocessor writes it) overflows the
  // rates: the first step that leaves a component not finite ends the data
  // set, naming the time and the component, instead of running on with NaN
  // to a "successful" end.  (A start at 1e90 K did so before the
  // temperature was held to the range of a mixture's start.)
  write_problem({}, qt::data_set({{1.0e105, 0}}, {{1.0, 0}}, {{1000.0, 0}}, qt::h2_air(), 0, 1e-3, 10, 1e90, 1e-3));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - STATE NOT FINITE AT T =");
  const auto listing = qelkin::testing::read_file("listing.txt");
  const std::string head = "      ERROR - STATE NOT FINITE AT T =";
  const auto at = listing.find(head);
  ASSERT_NE(at, std::string::npos) << listing;
  // " 1.00000E-11 S: H2       =         NaN": a time, a state component.
  const std::string line = listing.substr(at, listing.find('\n', at) - at);
  const auto s = line.find(" S: ");
  ASSERT_NE(s, std::string::npos) << line;
  EXPECT_GT(std::stod(line.substr(head.size(), s - head.size())), 0.0) << line;
  const std::string name = line.substr(s + 4, 8);
  const std::vector<std::string> state = {"H2      ", "H       ", "O       ", "O2      ", "OH      ", "H2O     ",
                                          "HO2     ", "H2O2    ", "N2      ", "AR      ", " T (K)  "};
  EXPECT_NE(std::find(state.begin(), state.end(), name), state.end()) << line;
  EXPECT_NE(listing.find("ERROR - INTEGRATION FAILED IN DATA SET NO.   1"), std::string::npos);
  EXPECT_NE(listing.find(" ABNORMAL END "), std::string::npos);
  EXPECT_EQ(listing.find("CONGRATULATION"), std::string::npos);
}

// The detonation model's independent variable is the distance behind the
// shock: the message gives it in metres, the other models the time.
TEST(StateCheck, TheMessageNamesTheIndependentVariable) {
  const int saved = qelsim::boptl.ideton;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int deton : {0, 1}) {
    qelsim::boptl.ideton = deton;
    const std::string out = qelkin::testing::capture([&] { qelsim::report_nonfinite(2.5e-3, "OH      ", nan); });
    EXPECT_EQ(out, deton != 0 ? "      ERROR - STATE NOT FINITE AT X = 2.50000E-03 M: OH       =         NaN\n"
                              : "      ERROR - STATE NOT FINITE AT T = 2.50000E-03 S: OH       =         NaN\n");
  }
  qelsim::boptl.ideton = saved;
}

TEST(StateCheck, FirstComponentThatIsNotFinite) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> y;
    int expected;
  };
  const Case cases[] = {{{1.0, -2.0, 0.0, 1e308}, 0},
                        {{1.0, nan, inf}, 2},
                        {{-inf, 1.0}, 1},
                        {{0.0, 0.0, 0.0, inf}, 4},
                        {{}, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(qelsim::first_nonfinite(static_cast<int>(c.y.size()), c.y.data()), c.expected);
  }
}

struct Refusal {
  const char* what;
  std::vector<std::pair<int, int>> opts;
  const char* expected;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class Refused : public Simulation, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, BeforeTheFirstDataSet) {
  const auto& c = GetParam();
  write_problem(c.opts, ignition_case());
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.expected));
  const auto listing = qelkin::testing::read_file("listing.txt");
  EXPECT_NE(listing.find(c.expected), std::string::npos) << c.what << "\n" << listing;
  EXPECT_NE(listing.find("++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++"),
            std::string::npos);
  EXPECT_EQ(listing.find("CALCULATION FOR DATA SET"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(Refusal{"EULEX with multi-zone", {{32, 2}, {20, -1}}, "EXPLICIT INTEGRATOR EULEX"},
                      Refusal{"EULEX with engine", {{5, 1}, {20, -1}}, "EXPLICIT INTEGRATOR EULEX"},
                      Refusal{"detonation with flow analysis", {{2, 2}, {12, 1}}, "REACTION-FLOW ANALYSIS"},
                      Refusal{"multi-zone with flow analysis", {{32, 2}, {12, 1}}, "THE MULTI-ZONE, WALL AND ENGINE MODELS"},
                      Refusal{"engine with flow analysis", {{5, 1}, {12, 1}}, "THE MULTI-ZONE, WALL AND ENGINE MODELS"},
                      Refusal{"wall with flow analysis", {{4, 1}, {12, 1}}, "THE MULTI-ZONE, WALL AND ENGINE MODELS"},
                      Refusal{"EULEX with detonation", {{2, 2}, {20, -1}}, "EXPLICIT INTEGRATOR EULEX"},
                      // Through the option table, with its text and the place of the value.
                      Refusal{"centre of four dimensions", {{36, 4}},
                              "ERROR - OPTION CENTER =   4 IS NO VALUE OF THE OPTION\n      (1 PLANAR, 2 CYLINDRICAL, "
                              "3 SPHERICAL)\n      (RECORD OPTIONS, LINE       2 OF FILE fort.3, COLUMNS  58-  60)"},
                      Refusal{"centre with temperature profile", {{36, 1}, {2, 1}}, "EXOTHERMIC CENTRE (OPTION CENTER)"},
                      Refusal{"ILDM without State", {{13, 1}}, "THE ILDM MANIFOLD STAGE (OPTION ILDM) NEEDS THE MANIFOLD SET-UP"},
                      // Values that name no model ran as none of them, with success.
                      Refusal{"temperature profile 3", {{2, 3}},
                              "ERROR - OPTION TPROFILE =   3 IS NO VALUE OF THE OPTION\n      (1 PRESCRIBED "
                              "TEMPERATURE, 2 DETONATION MODEL)"},
                      Refusal{"volume profile -1", {{1, -1}}, "ERROR - OPTION VPROFILE =  -1 IS NO VALUE OF THE OPTION"},
                      Refusal{"engine -1", {{5, -1}}, "ERROR - OPTION ENGINE =  -1 IS NO VALUE OF THE OPTION"},
                      Refusal{"initial-value sensitivities 3", {{9, 3}},
                              "ERROR - OPTION ISENS. =   3 IS NO VALUE OF THE OPTION"},
                      Refusal{"negative zone count", {{32, -1}}, "ERROR - OPTION MULZON =  -1 IS NO VALUE OF THE OPTION"},
                      Refusal{"mole option 9", {{17, 9}}, "ERROR - OPTION MOLE =   9 IS NO VALUE OF THE OPTION"},
                      Refusal{"negative ignition species", {{18, -1}},
                              "ERROR - OPTION TIGNIT. =  -1 IS NO VALUE OF THE OPTION"},
                      Refusal{"reverse rates 4", {{34, 4}}, "ERROR - OPTION REVSIM-- =   4 IS NO VALUE OF THE OPTION"},
                      Refusal{"print level 9", {{39, 9}}, "ERROR - OPTION OUTPUT =   9 IS NO VALUE OF THE OPTION"},
                      Refusal{"manifold stage 5", {{13, 5}}, "ERROR - OPTION ILDM =   5 IS NO VALUE OF THE OPTION"}),
    qelkin::testing::CaseName());

TEST(ArrayLimits, SensitivityParameters) {
  qelkin::testing::WorkDir wd;
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "l.txt", [&] { qt::with_listing("l.txt", [] { qelsim::check_array_limits(8501, 100); }); }),
              ::testing::ExitedWithCode(1), "ERROR - NEEDED ARRAY FOR RPAR \\( 8501\\) > SUPPLIED ARRAY\\( 8500\\)");
  EXPECT_NE(qelkin::testing::read_file("l.txt").find("1 ERROR - NEEDED ARRAY FOR RPAR ( 8501) > SUPPLIED ARRAY( 8500)"),
            std::string::npos);
}

TEST(ArrayLimits, StateWithSensitivities) {
  qelkin::testing::WorkDir wd;
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "l.txt", [&] { qt::with_listing("l.txt", [] { qelsim::check_array_limits(8500, 6834805); }); }),
              ::testing::ExitedWithCode(1),
              "ERROR - NEEDED ARRAY FOR INDEP\\. VAR\\. \\(6834805\\) > SUPPLIED ARRAY\\(6834804\\)");
  const auto text = qelkin::testing::read_file("l.txt");
  EXPECT_NE(text.find("1 ERROR - NEEDED ARRAY FOR INDEP. VAR. (6834805) > SUPPLIED ARRAY(6834804)"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" ABNORMAL END "), std::string::npos);
}

TEST(ArrayLimits, WithinLimitsGoesOn) {
  qelsim::check_array_limits(8500, 6834804);
  SUCCEED();
}

}  // namespace
