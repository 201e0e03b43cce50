// Trial states in every model: an integrator evaluates the equations at
// states it may yet reject, and an equilibrium constant that comes out 0
// at such a state refuses that evaluation (the integrator retries its step
// shorter) instead of ending the run.  Each model is set up by a short run
// of the built preprocessor and of the engine (option RevSim, the reverse
// rates from the equilibrium constant), and its right-hand side is then
// called directly at a state cold enough that a constant comes out 0.
//
// The zone and tube models find their temperature from the enthalpy and
// never go below about 20 K, where every equilibrium constant of the
// hydrogen-air mechanism is still positive (the smallest, of
// H + O2 = O + OH, is near e^-416).  Their mechanism gets one more reaction,
// written in its endothermic direction as GRI-Mech 3.0 writes
// O2 + CH2O = HO2 + HCO: H2O + H2O = H + OH + H2O, with a rate too small to
// matter (ln Kc = -dG/RT is near -2000 at 30 K, where exp gives 0).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/kc_floor.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/trial.h"
#include "support/folders.h"
#include "support/fortran_numbers.h"
#include "support/programs.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace fs = std::filesystem;
namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

const fs::path kExamples = fs::path(qelkin::testing::source_dir()) / "examples";
constexpr int ns = 10;  // H2 H O O2 OH H2O HO2 H2O2 N2 AR
constexpr double kCold = 30.0;  // K: a zone or tube state that converts, with a constant of 0

bool built() { return fs::exists(qelkin::testing::binary_dir() + "/qelpre/qelpre"); }

// The run's end through the equilibrium constant's handler: counted here.
int ends = 0;
void count_end() { ++ends; }

// Sets up the model of an example folder with option RevSim and the extra
// reaction: the preprocessor, then the engine in this process up to TEND.
class ModelTrialStates : public qt::EngineTest {
 protected:
  void TearDown() override {
    diviva::set_kc_floor_handler(nullptr);
    qt::EngineTest::TearDown();
  }
  // True when the engine ran; edit: changes of the example's fort.2.
  bool set_up(const char* example, const std::string& tend, const std::vector<std::pair<std::string, std::string>>& edit = {}) {
    const fs::path folder = kExamples / example;
    fs::copy_file(folder / "fort.9", "fort.9");
    std::string mech = read_file(folder / "fort.4");
    const auto end = mech.find("\nEND");
    mech.insert(end + 1, "H2O     +H2O     =H       +OH      +H2O       1.000E+00 0.0000    0.0000\n");
    write_file("fort.4", mech);
    std::string conf = read_file(folder / "fort.2");
    // Option RevSim on the option line; the data set up to TEND.
    const auto opt = conf.find("\nOPTIONS\n") + 9;
    conf.insert(opt, "REVS     /");
    const auto t = conf.find("TEND    =");
    conf.replace(t, conf.find('\n', t) - t, qelkin::testing::item_line("TEND", tend));
    for (const auto& [from, to] : edit) {
      const auto at = conf.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) conf.replace(at, from.size(), to);
    }
    write_file("fort.2", conf);
    const int pre = qelkin::testing::run_program("qelpre/qelpre", "pre.txt");
    EXPECT_EQ(pre, 0) << read_file("pre.txt");
    if (pre != 0) return false;
    const int rc = qt::run_engine();
    const std::string listing = read_file("listing.txt");
    EXPECT_EQ(rc, 0) << listing;
    EXPECT_NE(listing.find(qelkin::testing::kSuccessBanner), std::string::npos) << listing;
    // From here on an end of the run is only counted.
    ends = 0;
    diviva::set_kc_floor_handler(&count_end);
    return rc == 0;
  }
  // Mass-specific enthalpy (J/kg) of mass fractions w at temperature t.
  static double enthalpy(const std::vector<double>& w, double t) {
    std::vector<double> cp(ns), h(ns);
    qelsim::zone_species_thermo(ns, t, cp.data(), h.data());
    double sum = 0.0;
    for (int i = 0; i < ns; ++i) sum += w[static_cast<std::size_t>(i)] * h[static_cast<std::size_t>(i)] / qelsim::molar_mass(i + 1);
    return sum;
  }
  // The zone vector of the last output point of the zone models (fort.8).
  static std::vector<double> last_zone_state() {
    const int neqr = qelsim::locsm.neqr, nzone = qelsim::locsm.nzone;
    std::istringstream in(read_file("fort.8"));
    std::vector<double> y;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(">TIM", 0) != 0) continue;
      y.clear();
      for (int l = 0; l < nzone; ++l) {
        std::vector<double> v;
        while (static_cast<int>(v.size()) < 6 + neqr && std::getline(in, line)) {
          for (double x : qelkin::testing::fortran_numbers(line)) v.push_back(x);
        }
        y.insert(y.end(), v.begin() + 6, v.end());
      }
    }
    return y;
  }
  // The zone state y with zone 1 at kCold: its energy u set so that
  // u + p/rho is the enthalpy of its mass fractions at kCold.
  static std::vector<double> cold_zone(std::vector<double> y) {
    const auto& L = qelsim::locsm;
    const std::vector<double> w(y.begin() + L.ioff, y.begin() + L.ioff + ns);
    const double p = y[static_cast<std::size_t>(L.ip - 1)], rho = y[static_cast<std::size_t>(L.irho - 1)];
    y[static_cast<std::size_t>(L.iu - 1)] = enthalpy(w, kCold) - p / rho;
    return y;
  }
  // The zone models' LIMEX right-hand side and DASSL residual refuse the
  // cold state, without an end of the run, and take the accepted one.
  void expect_zone_refusal() {
    const std::vector<double> y = last_zone_state();
    const auto n = static_cast<std::size_t>(qelsim::locsm.neqr * qelsim::locsm.nzone);
    ASSERT_EQ(y.size(), n);
    const std::vector<double> cold = cold_zone(y);
    auto& bp = qelsim::bparm;
    const double t = 1e-7;
    std::vector<double> f(n), yp(n, 0.0), delta(n), b(2 * n);
    std::vector<int> ir(2 * n), ic(2 * n);
    const int nzv = 2 * qelsim::locsm.nzone;
    // The cold zone converts: the refusal is the equilibrium constant's.
    {
      const auto& L = qelsim::locsm;
      std::vector<double> c(ns + 8);
      double temp = 300.0, ctot = 0.0, rho = 0.0;
      const double h = cold[static_cast<std::size_t>(L.iu - 1)] +
                       cold[static_cast<std::size_t>(L.ip - 1)] / cold[static_cast<std::size_t>(L.irho - 1)];
      ASSERT_TRUE(qelsim::state_from_enthalpy(ns, h, cold[static_cast<std::size_t>(L.irho - 1)], false,
                                              cold.data() + L.ioff, temp, ctot, c.data(), rho));
      EXPECT_NEAR(temp, kCold, 0.5);
    }
    const long long before = diviva::kc_trial_underflows();
    int ifcn = 0;
    qelsim::mulrig(static_cast<int>(n), nzv, t, cold.data(), f.data(), b.data(), ir.data(), ic.data(), bp.rpar.data(),
                   bp.ipar.data(), ifcn, nullptr);
    EXPECT_EQ(ifcn, diviva::limex::kRightFailed);
    int ires = 0;
    qelsim::mulres(t, cold.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
    EXPECT_EQ(ires, diviva::dassl::kIresRetry);
    EXPECT_GT(diviva::kc_trial_underflows(), before);
    EXPECT_EQ(ends, 0) << "an evaluation at a trial state ended the run";
    // The run goes on from the accepted state.
    ifcn = 0;
    qelsim::mulrig(static_cast<int>(n), nzv, t, y.data(), f.data(), b.data(), ir.data(), ic.data(), bp.rpar.data(),
                   bp.ipar.data(), ifcn, nullptr);
    EXPECT_EQ(ifcn, 0);
    for (double v : f) EXPECT_TRUE(std::isfinite(v));
    ires = 0;
    qelsim::mulres(t, y.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
    EXPECT_EQ(ires, 0);
    EXPECT_EQ(ends, 0);
  }
  // The single-zone adapters of the three integrators refuse a state at
  // the 10 K floor (H + O2 = O + OH: ln Kc near -833), and take the
  // accepted state.
  void expect_single_zone_refusal() {
    const auto blocks = qt::read_state_blocks("fort.18", ns + 1);
    ASSERT_FALSE(blocks.empty());
    const std::vector<double> y = blocks.back().y;
    std::vector<double> cold = y;
    cold[ns] = 5.0;
    auto& bp = qelsim::bparm;
    const double t = blocks.back().t;
    std::vector<double> f(ns + 1), yp(ns + 1, 0.0), delta(ns + 1);
    int ifcn = 0, ires = 0, ifail = 0;
    qelsim::horrig(ns + 1, 0, t, cold.data(), f.data(), nullptr, nullptr, nullptr, bp.rpar.data(), bp.ipar.data(), ifcn,
                   nullptr);
    qelsim::horres(t, cold.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
    qelsim::horeul(ns + 1, t, cold.data(), f.data(), bp.rpar.data(), bp.ipar.data(), ifail);
    EXPECT_EQ(ifcn, diviva::limex::kRightFailed);
    EXPECT_EQ(ires, diviva::dassl::kIresRetry);
    EXPECT_EQ(ifail, qelsim::kEulexRefused);
    EXPECT_EQ(ends, 0) << "an evaluation at a trial state ended the run";
    ifcn = ires = ifail = 0;
    qelsim::horrig(ns + 1, 0, t, y.data(), f.data(), nullptr, nullptr, nullptr, bp.rpar.data(), bp.ipar.data(), ifcn,
                   nullptr);
    qelsim::horres(t, y.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
    qelsim::horeul(ns + 1, t, y.data(), f.data(), bp.rpar.data(), bp.ipar.data(), ifail);
    EXPECT_EQ(ifcn, 0);
    EXPECT_EQ(ires, 0);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(ends, 0);
  }
};

TEST_F(ModelTrialStates, SingleZoneRefusesTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  ASSERT_TRUE(set_up("h2-air", "1.0E-5"));
  expect_single_zone_refusal();
}

TEST_F(ModelTrialStates, ExothermicCentreRefusesTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  ASSERT_TRUE(set_up("h2-air-centre", "1.0E-5"));
  ASSERT_GT(qelsim::spopt1.icent, 0);
  expect_single_zone_refusal();
}

TEST_F(ModelTrialStates, ZonesRefuseTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  ASSERT_TRUE(set_up("h2-air-multizone", "1.0E-5"));
  ASSERT_EQ(qelsim::locsm.nzone, 2);
  expect_zone_refusal();
}

TEST_F(ModelTrialStates, WallRefusesTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  ASSERT_TRUE(set_up("h2-air-wall", "1.0E-5"));
  ASSERT_GT(qelsim::boptl.iwall, 0);
  expect_zone_refusal();
}

TEST_F(ModelTrialStates, EngineRefusesTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  // Five degrees of the compression stroke.
  ASSERT_TRUE(set_up("h2-air-engine-motored", "2.0E-2", {{"COMPUTATION-END    6.0E+01", "COMPUTATION-END   -1.75E+02"}}));
  ASSERT_GT(qelsim::spopt1.iengin, 0);
  expect_zone_refusal();
}

// The tube's state: mass fractions, pressure, mass flux, momentum flux and
// total enthalpy; at kCold with the mass fractions of the run's start.
TEST_F(ModelTrialStates, DetonationRefusesTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  ASSERT_TRUE(set_up("h2-air-detonation", "1.0E-5"));
  const auto& L = qelsim::locs0d;
  ASSERT_EQ(L.ienth, ns + 4);
  std::vector<double> w(ns, 0.0);
  const double mol[ns] = {2.0, 0, 0, 1.0, 0, 0, 0, 0, 3.76, 0};
  double mass = 0.0;
  for (int i = 0; i < ns; ++i) mass += mol[i] * qelsim::molar_mass(i + 1);
  for (int i = 0; i < ns; ++i) w[static_cast<std::size_t>(i)] = mol[i] * qelsim::molar_mass(i + 1) / mass;
  const double p = 1.0e5, m = 100.0, v = 1000.0;
  std::vector<double> y(w);
  y.resize(ns + 4);
  y[static_cast<std::size_t>(L.ip - 1)] = p;
  y[static_cast<std::size_t>(L.imf - 1)] = m;
  y[static_cast<std::size_t>(L.imom - 1)] = p + m * v;
  y[static_cast<std::size_t>(L.ienth - 1)] = enthalpy(w, kCold) + 0.5 * v * v;
  auto& bp = qelsim::bparm;
  std::vector<double> f(ns + 4), yp(ns + 4, 0.0), delta(ns + 4);
  int ierr = 0;
  // The conversion takes the state: the refusal is the equilibrium constant's.
  {
    const diviva::KcTrial quiet;
    qelsim::detdes(ns + 4, ns, 0.0, y.data(), f.data(), bp.rpar.data(), bp.ipar.data(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(quiet.underflowed());
  }
  int ifcn = 0, ires = 0;
  qelsim::detrig(ns + 4, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, bp.rpar.data(), bp.ipar.data(), ifcn,
                 nullptr);
  qelsim::detres(0.0, y.data(), yp.data(), delta.data(), ires, bp.rpar.data(), bp.ipar.data());
  EXPECT_EQ(ifcn, diviva::limex::kRightFailed);
  EXPECT_EQ(ires, diviva::dassl::kIresRetry);
  EXPECT_EQ(ends, 0) << "an evaluation at a trial state ended the run";
}

// The manifold stages' source term, which LIMEX integrates along the
// trajectories (temperature and density given, IEQ 6).  Its conversion
// takes no temperature below the range of the thermodynamic data (300 K
// here), where no equilibrium constant of the mechanism comes out 0: its
// trial state is one whose conversion fails, at kCold.  The evaluation was
// dropped silently, and LIMEX went on with F as it stood before the call.
TEST_F(ModelTrialStates, ManifoldSourceTermRefusesTheEvaluationNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre has not been built";
  ASSERT_TRUE(set_up("h2-air", "1.0E-5"));
  auto& bp = qelsim::bparm;
  const int saved = bp.ipar[qelsim::kIeq];
  bp.ipar[qelsim::kIeq] = qelsim::kVolumeTemp;
  const double mol[ns] = {2.0, 0, 0, 1.0, 0, 0, 0, 0, 3.76, 0};
  double mass = 0.0;
  for (int i = 0; i < ns; ++i) mass += mol[i] * qelsim::molar_mass(i + 1);
  std::vector<double> y = {kCold, 1.0};
  for (int i = 0; i < ns; ++i) y.push_back(mol[i] / mass);  // mol/kg
  std::vector<double> f(ns + 2);
  int ifcn = 0;
  int ierr = 0;
  // The conversion names its failure on the listing.
  qt::with_listing("cold.txt", [&] {
    qelsim::masres(ns + 2, 0.0, y.data(), f.data(), bp.rpar.data(), bp.ipar.data(), ierr);
    qelsim::masrig(ns + 2, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, bp.rpar.data(), bp.ipar.data(), ifcn,
                   nullptr);
  });
  EXPECT_NE(read_file("cold.txt").find(" IEX"), std::string::npos);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(ifcn, diviva::limex::kRightFailed);
  EXPECT_EQ(ends, 0) << "an evaluation at a trial state ended the run";
  // At 1000 K the same composition is evaluated.
  y[0] = 1000.0;
  ifcn = 0;
  qelsim::masrig(ns + 2, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, bp.rpar.data(), bp.ipar.data(), ifcn,
                 nullptr);
  EXPECT_EQ(ifcn, 0);
  for (double v : f) EXPECT_TRUE(std::isfinite(v));
  bp.ipar[qelsim::kIeq] = saved;
}

}  // namespace
