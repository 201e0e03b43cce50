// Initial-value sensitivities of the hydrogen-air ignition after the
// ignition, against finite differences of whole runs with a perturbed
// initial state: at the default tolerances and at tight ones.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/output/sensfloor.h"
#include "qelsim_support.h"
#include "sensset/sensitivity_runs.h"
#include "support/folders.h"

namespace {

namespace qt = qelsim::testing;
using namespace qelsim::testing::sens;

// Flags H, which starts at zero, and N2 besides the example's H2, O2, OH and
// H2O, and makes fort.3 again: every species present at the start is then a
// parameter, with H.
void flag_h_and_n2() {
  std::string cfg = read_file("fort.2");
  for (const auto& [from, to] : {std::pair{"H2      *O2      *H       ,", "H2      *O2      *H       *"},
                                 std::pair{"N2      ,", "N2      *"}}) {
    const auto at = cfg.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    cfg.replace(at, std::string(from).size(), to);
  }
  write_file("fort.2", cfg);
  std::remove("fort.3");
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
  ASSERT_TRUE(rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << read_file("pre.txt");
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// fort.3 with the initial mole fraction of species k (1 to 5: the first
// record of XU, fields of 21 columns after 12 of name) set to x.
std::string with_fraction(std::vector<std::string> f3, std::size_t ixu, int k, double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%20.13E", x);
  f3[ixu].replace(12 + 21 * static_cast<std::size_t>(k - 1), 20, buf);
  return joined(f3);
}

// fort.3 with the full value of the initial temperature set to t0 (the short
// field keeps 1.000E+03, which t0 rounds to).
std::string with_temperature(std::vector<std::string> f3, double t0) {
  std::size_t it = 0;
  while (f3[it].rfind(" T(K)", 0) != 0) ++it;
  const auto at = f3[it].find("1.0000000000000000E+03");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%22.16E", t0);
  f3[it].replace(at, 22, buf);
  return joined(f3);
}

// The whole-run differences that the sensitivities are checked against, at
// 1 ms (ignition near 0.2 ms): RTOL 1e-10, ATOL 1e-20, no sensitivities.
// H starts at zero, and a mole fraction cannot be negative: a one-sided
// difference of second order, -3 y(0) + 4 y(e) - y(2e) = 2e dy/dx, with
// e = 1e-11 (T(1 ms) moves by 1.4e-3 K; at 1e-10 the response is no longer
// linear to 1 %).  Beside H the other fractions fall by the renormalisation.
// The temperature: central, T0 +- 0.01 K, at the same pressure.
struct Reference {
  int neq = 0;
  std::vector<double> xu;  // initial mole fractions as written
  double eps = 1e-11, dt0 = 0.01;
  std::vector<double> dh, dt;  // differences of the final state over 2 eps of H, 2 dt0 of T0
};

const Reference& reference() {
  static const Reference r = [] {
    Reference ref;
    write_case("TIGN   99/MOLE     /", {}, 1.0e-3, 10, false, Tolerances{"1.0E-10", "1.0E-20", nullptr, nullptr});
    const auto f3 = qt::lines_of(read_file("fort.3"));
    std::size_t ixu = 0;
    while (f3[ixu].rfind(" XU ", 0) != 0) ++ixu;
    std::istringstream in(f3[ixu].substr(12) + " " + f3[ixu + 1]);
    for (double v; in >> v;) ref.xu.push_back(v);
    const int ih = 3;  // species order of the example
    EXPECT_EQ(ref.xu[ih - 1], 0.0);
    const Final y0 = integrate();
    write_file("fort.3", with_fraction(f3, ixu, ih, ref.eps));
    const Final y1 = integrate();
    write_file("fort.3", with_fraction(f3, ixu, ih, 2 * ref.eps));
    const Final y2 = integrate();
    write_file("fort.3", with_temperature(f3, 1000.0 + ref.dt0));
    const Final tu = integrate();
    write_file("fort.3", with_temperature(f3, 1000.0 - ref.dt0));
    const Final td = integrate();
    ref.neq = y0.neq;
    for (int i = 1; i <= ref.neq; ++i) {
      ref.dh.push_back(-3 * y0.y(i) + 4 * y1.y(i) - y2.y(i));
      ref.dt.push_back(tu.y(i) - td.y(i));
    }
    return ref;
  }();
  return r;
}

// The change of the initial state that a whole run's perturbation makes,
// per parameter p of run d: of the initial temperature (by 2 dt0), or of
// the mole fraction of species k (by 2 eps, the others renormalised).
double moved_by(const Reference& ref, const Final& d, int k, bool temperature, int p) {
  double sum = 0;
  for (double x : ref.xu) sum += x;
  const double ctot = 101325.0 / (8.3143 * 1000.0);  // mol/m**3 at the start
  const int c = qelsim::bsens.ipsen(p);
  if (temperature) return c == d.neq ? 2 * ref.dt0 : -ctot * ref.xu[c - 1] / sum / 1000.0 * 2 * ref.dt0;
  if (c == d.neq) return 0.0;
  auto conc = [&](double e) { return ctot * (ref.xu[c - 1] + (c == k ? e : 0.0)) / (sum + e); };
  return 2 * (conc(ref.eps) - conc(0.0));
}

struct IsensCase {
  const char* name;
  Tolerances tol;
};
void PrintTo(const IsensCase& c, std::ostream* os) { *os << c.name; }

class InitialValueSensitivity : public qt::EngineTest, public ::testing::WithParamInterface<IsensCase> {};

// T and OH at 1 ms: their sensitivities to the initial H (a species at zero)
// and to the initial temperature, combined with those of every species
// present as the perturbation moves them, within 5 % of the differences.
TEST_P(InitialValueSensitivity, AfterIgnitionFollowWholeRuns) {
  const Reference& ref = reference();
  ASSERT_EQ(static_cast<int>(ref.dh.size()), 11);
  write_case("TIGN   99/ISEN    1/", {}, 1.0e-3, 10, false, GetParam().tol);
  flag_h_and_n2();
  const Final d = integrate();
  ASSERT_NEAR(d.time, 1.0e-3, 1e-12) << "the run reaches its end";
  ASSERT_EQ(d.neq, ref.neq);
  ASSERT_GT(d.y(d.neq), 2500.0) << "ignited";
  ASSERT_EQ(d.npar, 7) << "H2, O2, H, OH, H2O, N2 and the temperature";

  const int ih = 3, ioh = 5;  // species order of the example
  for (const bool temperature : {false, true}) {
    for (const int i : {d.neq, ioh}) {
      double predicted = 0;
      for (int p = 1; p <= d.npar; ++p) predicted += d.sens(p, i) * moved_by(ref, d, ih, temperature, p);
      const double whole = (temperature ? ref.dt : ref.dh)[static_cast<std::size_t>(i - 1)];
      ASSERT_GT(std::abs(whole), 0.0);
      EXPECT_NEAR(predicted, whole, 0.05 * std::abs(whole))
          << (i == d.neq ? "T" : "OH") << " to the initial " << (temperature ? "temperature" : "H");
    }
  }
}

// The defaults (RTOS 1e-6, ATOS 1e-9), and tolerances at which one ATOS for
// every block ended with the step limit.
INSTANTIATE_TEST_SUITE_P(Tolerances, InitialValueSensitivity,
                         ::testing::Values(IsensCase{"Defaults", {nullptr, nullptr, nullptr, nullptr}},
                                           IsensCase{"Tight", {"1.0E-6", "1.0E-12", "1.0E-7", "1.0E-11"}}),
                         [](const ::testing::TestParamInfo<IsensCase>& i) { return std::string(i.param.name); });

// At the defaults the screen of the error floor flags the sensitivities to
// the initial H (a species at zero) at 1 ms: some 1e-6 of their peak, which
// lies at the ignition.  Whole runs show them right, and so does the check
// by a tighter run: they are not named (before, the screen named each of
// them, "MAY BE OFF BY UP TO" 11 to 80 %).  H2O is left out of the
// comparison: its whole-run difference, some 2e-8 mol/m**3 on 14 mol/m**3,
// is of the order of the RTOL 1e-10 runs' own error (it came out 1.8 % off
// the 541.3 that DASSL gives at RTOL 1e-6 and 1e-8 with RTOS 1e-8).
class InitialValueSensitivityFloor : public qt::EngineTest {};

TEST_F(InitialValueSensitivityFloor, RightValuesAreNotNamed) {
  const Reference& ref = reference();
  write_case("TIGN   99/ISEN    1/TABL    1/", {}, 1.0e-3, 10, false, Tolerances{nullptr, nullptr, nullptr, nullptr});
  flag_h_and_n2();
  const Final d = integrate();
  ASSERT_NEAR(d.time, 1.0e-3, 1e-12) << "the run reaches its end";
  ASSERT_EQ(d.npar, 7) << "H2, O2, H, OH, H2O, N2 and the temperature";
  ASSERT_EQ(qt::run_engine(), 0);
  const std::string listing = read_file("listing.txt");
  // The check was made and measured the flagged values.
  EXPECT_NE(listing.find("SENSITIVITY CHECK -"), std::string::npos) << listing;
  const auto block = listing.find("WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR");
  const int ih = 3;
  const struct {
    int i;
    const char* line;
  } shown[] = {{1, "INITIAL VALUE OF H       , H2      :"},
               {2, "INITIAL VALUE OF H       , O2      :"},
               {3, "INITIAL VALUE OF H       , H       :"},
               {9, "INITIAL VALUE OF H       , N2      :"}};
  for (const auto& v : shown) {
    double predicted = 0;
    for (int p = 1; p <= d.npar; ++p) predicted += d.sens(p, v.i) * moved_by(ref, d, ih, false, p);
    const double whole = ref.dh[static_cast<std::size_t>(v.i - 1)];
    ASSERT_GT(std::abs(whole), 0.0);
    // Right (0.2 to 1.2 % off when measured), and not named.
    EXPECT_LE(std::abs(predicted - whole), 0.025 * std::abs(whole)) << v.line << " " << predicted << " against " << whole;
    const bool named = block != std::string::npos && listing.find(v.line, block) != std::string::npos;
    EXPECT_FALSE(named) << v.line << " is right\n" << listing;
  }
}

}  // namespace
