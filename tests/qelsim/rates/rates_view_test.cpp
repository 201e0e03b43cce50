// The mechanism view against the reference rate routine mechja on the
// hydrogen-air subset and on GRI-Mech 3.0: the same rates and production
// rates bit for bit, at new temperatures, at a repeated temperature with the
// concentrations varied one at a time (as the columns of a difference
// Jacobian), with multipliers and with a vanishing third body; the view's
// Jacobian path against mechja (IJAC = 1) on the store; the species heat
// capacities and enthalpies against calhcp.  A short
// methane-air run against the fort.29 that commit 38181a9 wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/physchem/mechview.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/cpu.h"
#include "qelsim/chemlink.h"
#include "qelsim_support.h"
#include "support/folders.h"
#include "support/programs.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// Makes fort.3 from an example's configuration with the given condition
// lines replaced or added.
// OPTION (ten columns) takes the first free slot of the option line, or
// goes behind its last item.
void make_problem(const std::string& example, const std::vector<std::pair<std::string, std::string>>& set,
                  const std::string& option = "") {
  const std::string ex = qelkin::testing::source_dir() + "/examples/" + example + "/";
  std::string cfg = read_file(ex + "fort.2");
  if (!option.empty()) {
    const std::string heading = "OPTIONS\n";
    const auto line = cfg.find(heading) + heading.size();
    const auto end = cfg.find('\n', line);
    ASSERT_NE(end, std::string::npos);
    const auto free = cfg.substr(line, end - line).find("         /");
    if (free != std::string::npos) {
      cfg.replace(line + free, 10, option);
    } else {
      cfg.insert(end, option);
    }
  }
  for (const auto& [key, value] : set) {
    char line[64];
    std::snprintf(line, sizeof line, "%-8s=%10s \n", key.c_str(), value.c_str());
    std::string pattern = "\n";
    pattern.append(key).append(" *=[^\n]*\n");
    std::string replacement = "\n";
    replacement.append(line);
    const std::regex re(pattern);
    if (std::regex_search(cfg, re)) {
      cfg = std::regex_replace(cfg, re, replacement);
    } else {
      const auto end = cfg.find("END\n", cfg.find("CONDITIONS\n"));
      cfg.insert(end, line);
    }
  }
  write_file("fort.2", cfg);
  write_file("fort.4", read_file(ex + "fort.4"));
  write_file("fort.9", read_file(ex + "fort.9"));
  ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The engine's mechanism store as the rate routines read it.
diviva::MechanismArrays engine_mechanism(int ns) {
  return diviva::mechanism_arrays(ns, diviva::bnreac, diviva::bireac, diviva::brreac, diviva::bhcp);
}

// mechja (IJAC = 0) on the engine's mechanism store.
void reference_rates(int ns, double ctot, std::vector<double> c, double t, int ncor, const int* icor,
                     const double* fcor, std::vector<double>& r, std::vector<double>& w) {
  double dummy[1] = {0.0};
  int ierr = 0;
  const int nr = diviva::bnreac.nr;
  r.assign(static_cast<std::size_t>(nr), 0.0);
  w.assign(static_cast<std::size_t>(ns), 0.0);
  diviva::mechja(0, engine_mechanism(ns), ctot, c.data(), t, w.data(), ncor, icor, fcor, nr, r.data(), 6, ierr,
                 {.drdc = dummy, .drdt = dummy, .dwdc = dummy, .dwdt = dummy});
  ASSERT_EQ(ierr, 0);
}

// Rates and derivatives of mechja (IJAC = 1) on the engine's store.
struct Derivatives {
  std::vector<double> r, w, drdc, drdt, dwdc, dwdt;
  void size(int ns, int nr) {
    const auto n = static_cast<std::size_t>(ns), m = static_cast<std::size_t>(nr);
    r.assign(m, -1.0);
    w.assign(n, -1.0);
    drdc.assign(m * n, -1.0);
    drdt.assign(m, -1.0);
    dwdc.assign(n * n, -1.0);
    dwdt.assign(n, -1.0);
  }
};

void reference_jacobian(int ns, double ctot, std::vector<double> c, double t, int ncor, const int* icor,
                        const double* fcor, Derivatives& d) {
  int ierr = 0;
  const int nr = diviva::bnreac.nr;
  d.size(ns, nr);
  diviva::mechja(1, engine_mechanism(ns), ctot, c.data(), t, d.w.data(), ncor, icor, fcor, nr, d.r.data(), 6, ierr,
                 {.ldw = ns,
                  .ldr = nr,
                  .drdc = d.drdc.data(),
                  .drdt = d.drdt.data(),
                  .dwdc = d.dwdc.data(),
                  .dwdt = d.dwdt.data()});
  ASSERT_EQ(ierr, 0);
}

struct Mismatch {
  int count = 0;
  std::string first;
};

// Rates R and production rates W against the reference values: each rate
// within 1e-11 of its own size (the coefficients are formed in log form, the
// equilibrium constants from arguments of some hundreds), each production
// rate within 1e-11 of its size plus 1e-12 of the largest rate (a sum of
// rates that nearly cancel keeps the rounding of its terms).
void check_rounding(const std::string& what, double t, const std::vector<double>& r, const std::vector<double>& w,
                    const std::vector<double>& r_ref, const std::vector<double>& w_ref, Mismatch& m) {
  double rmax = 0.0;
  for (const double x : r_ref) rmax = std::max(rmax, std::abs(x));
  auto check = [&](const char* name, const std::vector<double>& a, const std::vector<double>& b, double floor) {
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (!(std::abs(a[i] - b[i]) <= 1e-11 * std::abs(b[i]) + floor) && m.count++ == 0) {
        std::ostringstream o;
        o << what << name << "(" << i + 1 << ") at T = " << t << ": " << a[i] << " vs " << b[i];
        m.first = o.str();
      }
    }
  };
  check("R", r, r_ref, 0.0);
  check("W", w, w_ref, 1e-12 * rmax);
}

// Compares the view with mechja at one state; counts values that differ by
// more than rounding.
void compare_at(diviva::MechanismView& view, int ns, std::vector<double> c, double t, int ncor, const int* icor,
                const double* fcor, Mismatch& m) {
  double ctot = 0.0;
  for (int i = 0; i < ns; ++i) ctot += c[static_cast<std::size_t>(i)];
  std::vector<double> r_ref, w_ref;
  reference_rates(ns, ctot, c, t, ncor, icor, fcor, r_ref, w_ref);
  std::vector<double> r(r_ref.size(), -1.0), w(w_ref.size(), -1.0);
  view.rates(ctot, c.data(), t, w.data(), ncor, icor, fcor, r.data(), 6);
  check_rounding("", t, r, w, r_ref, w_ref, m);
}

// The view's Jacobian path (mechja underneath) against mechja at one state,
// bit for bit, and the plain rates against it to rounding.
void compare_jacobian_at(diviva::MechanismView& view, int ns, std::vector<double> c, double t, int ncor,
                         const int* icor, const double* fcor, Mismatch& m) {
  double ctot = 0.0;
  for (int i = 0; i < ns; ++i) ctot += c[static_cast<std::size_t>(i)];
  Derivatives ref, got;
  reference_jacobian(ns, ctot, c, t, ncor, icor, fcor, ref);
  const int nr = view.reactions();
  got.size(ns, nr);
  view.jacobian(ctot, c.data(), t, got.w.data(), ncor, icor, fcor, got.r.data(),
                {.ldw = ns,
                 .ldr = nr,
                 .drdc = got.drdc.data(),
                 .drdt = got.drdt.data(),
                 .dwdc = got.dwdc.data(),
                 .dwdt = got.dwdt.data()},
                6);
  auto check = [&](const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (bits(a[i]) != bits(b[i]) && m.count++ == 0) {
        std::ostringstream o;
        o << "Jacobian path " << what << "(" << i + 1 << ") at T = " << t << ": " << a[i] << " vs " << b[i];
        m.first = o.str();
      }
    }
  };
  check("R", got.r, ref.r);
  check("W", got.w, ref.w);
  check("DRDC", got.drdc, ref.drdc);
  check("DRDT", got.drdt, ref.drdt);
  check("DWDC", got.dwdc, ref.dwdc);
  check("DWDT", got.dwdt, ref.dwdt);
  // The Jacobian path gives the rates of the plain path.
  std::vector<double> r(static_cast<std::size_t>(nr)), w(static_cast<std::size_t>(ns));
  view.rates(ctot, c.data(), t, w.data(), ncor, icor, fcor, r.data(), 6);
  check_rounding("of rates() ", t, r, w, got.r, got.w, m);
}

// The engine's species heat capacities and enthalpies (kept for the last
// temperature) against calhcp, at new and repeated temperatures with
// changing concentrations.
void compare_thermo(int ns, Mismatch& m) {
  std::vector<double> cp(static_cast<std::size_t>(ns)), h(cp), cp_ref(cp), h_ref(cp);
  std::vector<double> c(static_cast<std::size_t>(ns));
  for (const double t : {900.0, 900.0, 1650.5, 1650.5, 900.0, 3000.0}) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < ns; ++i) c[static_cast<std::size_t>(i)] = 1e-3 * (i + 1) * (1.0 + 0.1 * j) + t * 1e-9;
      double cpmix = 0.0, cpmix_ref = 0.0;
      int nout = 0;
      qelsim::species_thermo(ns, c.data(), t, cp.data(), cpmix, h.data());
      diviva::calhcp(ns, c.data(), t, diviva::bhcp.hlhh, diviva::bhcp.hinf, cp_ref.data(), cpmix_ref, h_ref.data(),
                     nout);
      bool same = bits(cpmix) == bits(cpmix_ref);
      for (std::size_t i = 0; i < cp.size(); ++i) {
        same = same && bits(cp[i]) == bits(cp_ref[i]) && bits(h[i]) == bits(h_ref[i]);
      }
      if (!same && m.count++ == 0) m.first = "species_thermo at T = " + std::to_string(t);
    }
  }
}

class RatesView : public qt::EngineTest {
 protected:
  // Reads the problem header of fort.3 through a whole engine run of a
  // tiny time span; the stores then hold the mechanism.
  void load(const std::string& example) {
    make_problem(example, {{"TEND", "1.0E-9"}, {"NT", "1."}});
    ASSERT_EQ(qt::run_engine(), 0) << read_file("listing.txt");
  }

  void exercise(int ns) {
    diviva::MechanismView& view = qelsim::mechanism_view(ns);
    ASSERT_TRUE(view.built());
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::size_t room = static_cast<std::size_t>(view.extended_size());
    Mismatch m;
    int states = 0;
    for (double t : {300.0, 850.5, 1000.0, 1400.0, 1400.0, 2300.25, 1000.0}) {
      std::vector<double> c(room, 0.0);
      for (int i = 0; i < ns; ++i) c[static_cast<std::size_t>(i)] = std::pow(10.0, -8.0 * u(gen)) * 10.0;
      compare_at(view, ns, c, t, 0, nullptr, nullptr, m);
      ++states;
      // Columns of a difference Jacobian: one concentration at a time, T kept.
      for (int j = 0; j < ns; ++j) {
        std::vector<double> cj = c;
        cj[static_cast<std::size_t>(j)] += 1e-7 * std::max(std::abs(c[static_cast<std::size_t>(j)]), 1e-10);
        compare_at(view, ns, cj, t, 0, nullptr, nullptr, m);
        ++states;
      }
      // The temperature column.
      compare_at(view, ns, c, t * (1.0 + 1e-8), 0, nullptr, nullptr, m);
      ++states;
    }
    // Multipliers on some reactions (sensitivity parameters).
    const int nr = view.reactions();
    std::vector<int> icor = {1, 2, nr};
    std::vector<double> fcor = {1.0000001, 0.5, 2.0};
    std::vector<double> c(room, 0.0);
    for (int i = 0; i < ns; ++i) c[static_cast<std::size_t>(i)] = 1e-3 * (i + 1);
    compare_at(view, ns, c, 1234.5, 3, icor.data(), fcor.data(), m);
    compare_jacobian_at(view, ns, c, 1234.5, 3, icor.data(), fcor.data(), m);
    compare_jacobian_at(view, ns, c, 1234.5, 0, nullptr, nullptr, m);
    compare_jacobian_at(view, ns, c, 2250.0, 0, nullptr, nullptr, m);
    // Nothing but one species: third bodies and products at zero.
    std::vector<double> z(room, 0.0);
    z[0] = 5.0;
    compare_at(view, ns, z, 1500.0, 0, nullptr, nullptr, m);
    compare_jacobian_at(view, ns, z, 1500.0, 0, nullptr, nullptr, m);
    compare_thermo(ns, m);
    EXPECT_EQ(m.count, 0) << m.first;
    EXPECT_GT(states, 7 * ns);
  }
};

TEST_F(RatesView, HydrogenAirAgreesWithMechjaToRounding) {
  load("h2-air");
  exercise(10);
}

TEST_F(RatesView, GriMechAgreesWithMechjaToRounding) {
  load("gri30-methane");
  exercise(53);
  // GRI-Mech shares exponents and energies between reactions: fewer powers
  // and exponentials per temperature than reactions.
  const auto& view = qelsim::mechanism_view(53);
  EXPECT_LT(view.distinct_exponents() + view.distinct_energies(), 2 * view.reactions());
}

// Equilibrium-constant reverse rates at the switch temperature of the
// polynomial data (1000 K for every species here): taken as they stand, the
// rates jump between 1000 K and the next double above it; blended over
// +-1 K (as the zone models take them) they are continuous there, and
// outside the blend they are the rates of the unblended data bit for bit.
TEST_F(RatesView, BlendedEquilibriumConstantsMakeTheRatesContinuousAtTheSwitch) {
  make_problem("h2-air", {{"TEND", "1.0E-9"}, {"NT", "1."}}, "REVS     /");
  ASSERT_EQ(qt::run_engine(), 0) << read_file("listing.txt");
  constexpr int ns = 10;
  diviva::MechanismView& view = qelsim::mechanism_view(ns);
  ASSERT_TRUE(view.built());
  const std::size_t room = static_cast<std::size_t>(view.extended_size());
  // Radicals and products at levels where the reverse rates count.
  std::vector<double> c0(room, 0.0);
  for (int i = 0; i < ns; ++i) c0[static_cast<std::size_t>(i)] = 1e-2 * (i + 1);
  // The zone models' kind of view: its own, made with the blend.
  qelsim::ModelMechanismView blended(1.0);
  auto rates = [&](double t, double blend) {
    std::vector<double> c = c0, w(static_cast<std::size_t>(ns));
    diviva::MechanismView& v = blend > 0.0 ? blended.view(ns) : view;
    double ctot = 0.0;
    for (int i = 0; i < ns; ++i) ctot += c[static_cast<std::size_t>(i)];
    v.rates(ctot, c.data(), t, w.data(), 0, nullptr, nullptr, nullptr, 6);
    return w;
  };
  EXPECT_EQ(view.switch_blend(), 0.0);
  EXPECT_EQ(blended.view(ns).switch_blend(), 1.0);
  const double below = 1000.0, above = std::nextafter(1000.0, 2000.0);
  auto largest_jump = [&](double blend) {
    const auto a = rates(below, blend), b = rates(above, blend);
    double jump = 0.0, scale = 0.0;
    for (int i = 0; i < ns; ++i) {
      jump = std::max(jump, std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]));
      scale = std::max(scale, std::abs(a[static_cast<std::size_t>(i)]));
    }
    return jump / scale;
  };
  EXPECT_GT(largest_jump(0.0), 1e-9);
  EXPECT_LT(largest_jump(1.0), 1e-12);
  for (const double t : {998.9, 1001.1, 1500.0}) {
    const auto a = rates(t, 0.0), b = rates(t, 1.0);
    for (int i = 0; i < ns; ++i) EXPECT_EQ(bits(a[static_cast<std::size_t>(i)]), bits(b[static_cast<std::size_t>(i)])) << t;
  }
}

// Values of a result file (numbers only) and its text with the numbers taken out.
std::vector<double> numbers(const std::string& text, std::string& rest) {
  static const std::regex num(R"([-+]?\d+\.\d*(?:[EeDd][-+]?\d+)?)");
  std::vector<double> v;
  for (std::sregex_iterator it(text.begin(), text.end(), num), end; it != end; ++it) v.push_back(std::stod(it->str()));
  rest = std::regex_replace(text, num, "#");
  rest.erase(std::remove_if(rest.begin(), rest.end(), [](char ch) { return ch == ' '; }), rest.end());
  return v;
}

// The kernels come in builds for several instruction sets (the widest the
// processor runs is taken).  From AVX2 on, a wider build only does more
// lanes at a time and must give the same bits (the baseline sums the
// production rates in another order and may differ in the last bits).  A
// methane-air ignition and the two-zone reactor of the examples, each with
// both integrators, in every such build this processor runs: the result
// files byte for byte.
class VectorBuilds : public qt::EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    diviva::detail::vector_build_limit() = diviva::VectorBuild::avx512;
    qt::EngineTest::TearDown();
  }
};

// Runs the problem in fort.3 in every build from AVX2 up that this
// processor runs and compares the files each run leaves (fort.777, to
// which the engine appends, removed before each run); false when only one
// build runs here.
bool same_files_in_every_build(const std::vector<std::string>& files) {
  using diviva::VectorBuild;
  const VectorBuild widest = diviva::vector_build();
  std::string first_files;
  VectorBuild first = widest;
  int runs = 0;
  for (const VectorBuild b : {VectorBuild::avx512, VectorBuild::avx2}) {
    if (b > widest) continue;
    diviva::detail::vector_build_limit() = b;
    EXPECT_EQ(diviva::vector_build(), b);
    std::remove("fort.777");
    EXPECT_EQ(qt::run_engine(), 0) << read_file("listing.txt");
    std::string text;
    for (const auto& f : files) text += read_file(f);
    if (runs++ == 0) {
      first_files = text;
      first = b;
    } else {
      EXPECT_TRUE(text == first_files) << "build " << static_cast<int>(b) << " differs from build "
                                       << static_cast<int>(first);
    }
  }
  diviva::detail::vector_build_limit() = VectorBuild::avx512;
  return runs >= 2;
}

TEST_P(VectorBuilds, MethaneIgnitionIsTheSameInEveryBuild) {
  make_problem("gri30-methane", {{"TEND", "5.0E-3"}, {"NT", "20."}, {"RTOL", "1.0E-6"}, {"ATOL", "1.0E-12"}},
               GetParam());
  const bool compared = same_files_in_every_build({"fort.29", "fort.8", "fort.777"});
  EXPECT_NE(read_file("fort.777").find("E-003"), std::string::npos) << "no ignition within 5 ms";
  if (!compared) GTEST_SKIP() << "one build of the kernels runs on this processor";
}

// The two-zone reactor of the examples (band matrices) with each integrator.
TEST_P(VectorBuilds, TwoZoneReactorIsTheSameInEveryBuild) {
  make_problem("h2-air-multizone", {}, GetParam());
  ASSERT_NE(read_file("fort.2").find(std::string("MULZ    2/") + GetParam()), std::string::npos);
  if (!same_files_in_every_build({"fort.29", "fort.8", "fort.48", "fort.49"}))
    GTEST_SKIP() << "one build of the kernels runs on this processor";
}

INSTANTIATE_TEST_SUITE_P(Integrators, VectorBuilds, ::testing::Values("EXTR    2/", "EXTR    1/"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Dassl" : "Limex"); });

class StoredRun : public qt::EngineTest {};

TEST_F(StoredRun, ShortMethaneRunAgreesWithCommit38181a9) {
  // Stoichiometric methane-air at 1 atm and 1400 K over the first 0.3 ms
  // (RTOL 1e-6, ATOL 1e-12); every value of fort.29 within a thousandth of
  // the integration tolerance of what 38181a9 wrote.  That run computed at
  // 1.013 bar, the four digits its problem file carried of the 1.01325 bar
  // given; the pressure is given as 1.013 bar here, since the problem file
  // now carries the value given in full.
  make_problem("gri30-methane",
               {{"TEND", "3.0E-4"}, {"NT", "3."}, {"RTOL", "1.0E-6"}, {"ATOL", "1.0E-12"}, {"P", "1.013"}});
  ASSERT_EQ(qt::run_engine(), 0) << read_file("listing.txt");
  std::string rest_new, rest_old;
  const auto now = numbers(read_file("fort.29"), rest_new);
  const auto stored = numbers(read_file(qelkin::testing::test_dir() + "/rates/ch4_1400K_38181a9.fort29"), rest_old);
  ASSERT_EQ(rest_new, rest_old);
  ASSERT_EQ(now.size(), stored.size());
  ASSERT_GT(now.size(), 200u);
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_LE(std::abs(now[i] - stored[i]), 1e-3 * (1e-6 * std::abs(stored[i]) + 1e-12)) << "value " << i + 1;
  }
}

}  // namespace
