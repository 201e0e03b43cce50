// Long runs of the hydrogen-air example end in chemical equilibrium.  The
// equilibrium is computed here from the NASA polynomials of the example's
// fort.9 alone (Gibbs minimisation by element potentials), at the end
// temperature of an isothermal run or, adiabatic, at the temperature that
// keeps the initial enthalpy (constant pressure) or internal energy
// (constant volume), and compared with the last row of fort.29.
//
// With option RevSim-- every reverse rate comes from the engine's
// equilibrium constant, so the end state is the equilibrium itself (up to
// the five digits of the polynomials in fort.3 and the integration
// tolerance).  Without it the preprocessor fits each reverse reaction to
// two-point Arrhenius form, exact at 580 K and 2500 K for these
// polynomials: at 2500 K the end state is the equilibrium again, and at
// 2700 K, beyond the fit, it departs by the fit's error (about 0.4 K and
// up to 2 % of the minor species at 1 atm).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/folders.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = qelkin::testing::binary_dir();
constexpr double kR = 8.3143;      // J/(mol K)
constexpr double kPstd = 1.0e5;    // Pa, standard pressure of the polynomials

struct Nasa {
  std::map<std::string, int> atoms;
  double tswitch = 1000.0;
  std::array<double, 7> high{}, low{};
  const std::array<double, 7>& at(double t) const { return t >= tswitch ? high : low; }
  double h_rt(double t) const {
    const auto& a = at(t);
    return a[0] + t * (a[1] / 2 + t * (a[2] / 3 + t * (a[3] / 4 + t * a[4] / 5))) + a[5] / t;
  }
  double s_r(double t) const {
    const auto& a = at(t);
    return a[0] * std::log(t) + t * (a[1] + t * (a[2] / 2 + t * (a[3] / 3 + t * a[4] / 4))) + a[6];
  }
  double g_rt(double t) const { return h_rt(t) - s_r(t); }
};

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// fort.9: four lines per species (name in columns 1-8, four element slots
// from column 25, the switch temperature in columns 67-74, then 14
// coefficients in fields of 15 columns, high range first).
std::map<std::string, Nasa> read_thermo(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("****", 0) != 0 && !trim(l).empty()) lines.push_back(l + std::string(80, ' '));
  std::map<std::string, Nasa> out;
  for (std::size_t i = 0; i + 3 < lines.size(); i += 4) {
    const std::string& head = lines[i];
    Nasa n;
    for (int k = 0; k < 4; ++k) {
      const std::string sym = trim(head.substr(24 + 5 * k, 2));
      const std::string cnt = trim(head.substr(26 + 5 * k, 3));
      if (!sym.empty() && !cnt.empty() && std::stoi(cnt) != 0) n.atoms[sym] += std::stoi(cnt);
    }
    n.tswitch = std::stod(head.substr(66, 8));
    std::vector<double> c;
    for (int j = 1; j <= 3; ++j)
      for (int k = 0; k < 5 && c.size() < 14; ++k) c.push_back(std::stod(lines[i + j].substr(15 * k, 15)));
    std::copy(c.begin(), c.begin() + 7, n.high.begin());
    std::copy(c.begin() + 7, c.end(), n.low.begin());
    out[trim(head.substr(0, 8))] = n;
  }
  return out;
}

// Solves a small dense system by Gaussian elimination with pivoting.
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(b[c], b[p]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (std::size_t r = n; r-- > 0;) {
    double s = b[r];
    for (std::size_t k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return x;
}

struct Mixture {
  std::vector<std::string> species;
  std::vector<std::string> elements;
  std::vector<std::vector<double>> atoms;  // atoms[element][species]
  std::map<std::string, Nasa> thermo;
};

// Equilibrium amounts (mol) at temperature t in volume vol (m^3) for the
// element amounts b: n_j = vol P0/(R t) exp(-g_j/(R t) + sum_k lambda_k
// a_kj), the element potentials lambda minimising the convex function
// sum_j n_j - lambda.b by damped Newton steps.
std::vector<double> equilibrium_tv(const Mixture& m, const std::vector<double>& b, double t, double vol) {
  const std::size_t ns = m.species.size(), ne = m.elements.size();
  std::vector<double> base(ns);
  for (std::size_t j = 0; j < ns; ++j)
    base[j] = std::log(vol * kPstd / (kR * t)) - m.thermo.at(m.species[j]).g_rt(t);
  std::vector<double> lambda(ne, 0.0);
  auto amounts = [&](const std::vector<double>& l) {
    std::vector<double> n(ns);
    for (std::size_t j = 0; j < ns; ++j) {
      double e = base[j];
      for (std::size_t k = 0; k < ne; ++k) e += l[k] * m.atoms[k][j];
      n[j] = std::exp(std::min(e, 700.0));
    }
    return n;
  };
  auto dual = [&](const std::vector<double>& l) {
    double f = 0;
    for (double v : amounts(l)) f += v;
    for (std::size_t k = 0; k < ne; ++k) f -= l[k] * b[k];
    return f;
  };
  for (int it = 0; it < 400; ++it) {
    const auto n = amounts(lambda);
    std::vector<double> g(ne);
    double worst = 0;
    for (std::size_t k = 0; k < ne; ++k) {
      for (std::size_t j = 0; j < ns; ++j) g[k] += m.atoms[k][j] * n[j];
      g[k] -= b[k];
      worst = std::max(worst, std::abs(g[k]) / b[k]);
    }
    if (worst < 1e-13) return n;
    std::vector<std::vector<double>> h(ne, std::vector<double>(ne, 0.0));
    for (std::size_t k = 0; k < ne; ++k)
      for (std::size_t l = 0; l < ne; ++l)
        for (std::size_t j = 0; j < ns; ++j) h[k][l] += m.atoms[k][j] * m.atoms[l][j] * n[j];
    for (double& v : g) v = -v;
    const auto d = solve(h, g);
    const double f0 = dual(lambda);
    std::vector<double> trial(ne);
    for (double step = 1.0; step > 1e-12; step /= 2) {
      for (std::size_t k = 0; k < ne; ++k) trial[k] = lambda[k] + step * d[k];
      if (dual(trial) <= f0 + 1e-14 * std::abs(f0)) break;
    }
    lambda = trial;
  }
  ADD_FAILURE() << "element potentials did not converge at " << t << " K";
  return amounts(lambda);
}

double sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// At pressure p: the volume follows the amounts until both agree.
std::vector<double> equilibrium_tp(const Mixture& m, const std::vector<double>& b, double t, double p) {
  double ntot = sum(b);
  std::vector<double> n;
  for (int it = 0; it < 200; ++it) {
    n = equilibrium_tv(m, b, t, ntot * kR * t / p);
    const double next = sum(n);
    if (std::abs(next - ntot) < 1e-13 * ntot) break;
    ntot = next;
  }
  return n;
}

double enthalpy(const Mixture& m, const std::vector<double>& n, double t) {
  double h = 0;
  for (std::size_t j = 0; j < n.size(); ++j) h += n[j] * m.thermo.at(m.species[j]).h_rt(t) * kR * t;
  return h;
}

// One row of fort.29 with option Mole: time, temperature (K), total
// concentration (mol/m^3), pressure (bar), mole fractions.
struct Row {
  double t = 0, temp = 0, ctot = 0, pbar = 0;
  std::map<std::string, double> x;
};

std::vector<Row> table(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> titles;
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (trim(line).empty() || line[0] == '>' || line[0] == '<') continue;
    if (titles.empty()) {
      for (std::size_t p = 1; p < line.size(); p += 18) titles.push_back(trim(line.substr(p, 18)));
      continue;
    }
    std::istringstream v(line);
    Row r;
    v >> r.t >> r.temp >> r.ctot >> r.pbar;
    for (std::size_t k = 4; k < titles.size(); ++k) v >> r.x[titles[k]];
    rows.push_back(r);
  }
  return rows;
}

int run(const std::string& program, const std::string& listing) {
  const int rc = std::system((kBin + "/" + program + " > " + listing + " 2>&1 < /dev/null").c_str());
  return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
}

void replace_line(std::string& text, const std::string& start, const std::string& line) {
  const auto p = text.find("\n" + start);
  ASSERT_NE(p, std::string::npos) << start;
  text.replace(p + 1, text.find('\n', p + 1) - p - 1, line);
}

struct Case {
  const char* name;
  const char* options;  // the options line of fort.2
  const char* temperature;
  const char* pressure;
  bool constant_volume, isothermal;
  double dt;  // allowed |T(run) - T(equilibrium)|, K
  double dx;  // allowed relative difference of every mole fraction above 1e-7
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Equilibrium : public ::testing::TestWithParam<Case> {};

TEST_P(Equilibrium, EndStateOfALongRunIsTheEquilibriumOfTheThermodynamicData) {
  if (!fs::exists(kBin + "/qelpre/qelpre") || !fs::exists(kBin + "/qelsim/qelsim"))
    GTEST_SKIP() << "qelpre and qelsim have not been built";
  const Case& c = GetParam();
  qelkin::testing::WorkDir wd;
  const fs::path folder = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(folder / f, f);
  std::string config = read_file(folder / "fort.2");
  ASSERT_NO_FATAL_FAILURE(replace_line(config, "TIGN", c.options));
  ASSERT_NO_FATAL_FAILURE(replace_line(config, "TEND", "TEND    =       10. "));
  ASSERT_NO_FATAL_FAILURE(replace_line(config, "NT ", "NT      =       20. "));
  ASSERT_NO_FATAL_FAILURE(replace_line(config, "T  ", std::string("T       =") + c.temperature + " "));
  ASSERT_NO_FATAL_FAILURE(replace_line(config, "P  ", std::string("P       =") + c.pressure + " \nRTOL    =    1.0E-6 "));
  qelkin::testing::write_file("fort.2", config);
  ASSERT_EQ(run("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  ASSERT_EQ(run("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");

  Mixture m;
  m.thermo = read_thermo(read_file("fort.9"));
  const auto rows = table(read_file("fort.29"));
  ASSERT_GE(rows.size(), 3u);
  const Row& first = rows.front();
  const Row& last = rows.back();
  ASSERT_NEAR(last.t, 10.0, 1e-9);
  // Element amounts of 1 m^3 of the initial gas; species of elements that
  // the mixture does not hold take no part.
  std::map<std::string, double> elements;
  for (const auto& [s, x] : first.x)
    if (m.thermo.count(s))
      for (const auto& [e, a] : m.thermo.at(s).atoms) elements[e] += a * x * first.ctot;
  for (const auto& [e, b] : elements)
    if (b > 0) m.elements.push_back(e);
  for (const auto& [s, x] : first.x) {
    if (!m.thermo.count(s)) continue;
    bool present = true;
    for (const auto& [e, a] : m.thermo.at(s).atoms) present = present && elements[e] > 0;
    if (present) m.species.push_back(s);
  }
  std::vector<double> b, n0;
  for (const auto& e : m.elements) {
    b.push_back(elements[e]);
    m.atoms.emplace_back();
    for (const auto& s : m.species) m.atoms.back().push_back(m.thermo.at(s).atoms.count(e) ? m.thermo.at(s).atoms.at(e) : 0);
  }
  for (const auto& s : m.species) n0.push_back(first.x.at(s) * first.ctot);

  const double p0 = first.pbar * 1e5;
  auto state = [&](double t) { return c.constant_volume ? equilibrium_tv(m, b, t, 1.0) : equilibrium_tp(m, b, t, p0); };
  double teq = last.temp;
  if (!c.isothermal) {
    // The temperature at which the equilibrium keeps the initial enthalpy
    // (internal energy at constant volume).
    const double h0 = enthalpy(m, n0, first.temp), u0 = h0 - sum(n0) * kR * first.temp;
    double lo = 1000.0, hi = 4000.0;
    while (hi - lo > 1e-6) {
      teq = 0.5 * (lo + hi);
      const auto n = state(teq);
      const double e = c.constant_volume ? enthalpy(m, n, teq) - sum(n) * kR * teq - u0 : enthalpy(m, n, teq) - h0;
      (e > 0 ? hi : lo) = teq;
    }
  }
  const auto neq = state(teq);
  EXPECT_NEAR(last.temp, teq, c.dt);
  const double ntot = sum(neq);
  for (std::size_t j = 0; j < m.species.size(); ++j) {
    const double xeq = neq[j] / ntot, xrun = last.x.at(m.species[j]);
    if (xeq > 1e-7) {
      EXPECT_NEAR(xrun / xeq, 1.0, c.dx) << m.species[j] << " " << xrun << " " << xeq;
    }
  }
  if (c.constant_volume) {
    EXPECT_NEAR(last.pbar * 1e5 / (ntot * kR * teq), 1.0, c.dx);
  }
}

INSTANTIATE_TEST_SUITE_P(
    HydrogenAir, Equilibrium,
    ::testing::Values(
        // Reverse rates from the equilibrium constant: the equilibrium.
        Case{"AdiabaticConstantPressureExact", "MOLE     /REVS    1/", "    1000.", "   1.01325", false, false, 0.05, 1e-3},
        Case{"AdiabaticConstantPressureExactAt100Bar", "MOLE     /REVS    1/", "    1000.", "      100.", false, false,
             0.05, 1e-3},
        Case{"AdiabaticConstantVolumeExact", "MOLE     /REVS    1/VPRO    1/", "    1000.", "   1.01325", true, false,
             0.05, 1e-3},
        Case{"AdiabaticConstantVolumeExactAt100Bar", "MOLE     /REVS    1/VPRO    1/", "    1000.", "      100.", true,
             false, 0.05, 1e-3},
        Case{"IsothermalConstantVolumeExactAt2900K", "MOLE     /REVS    1/TPRO    1/VPRO    1/", "    2900.",
             "   1.01325", true, true, 0.0, 1e-3},
        // Fitted reverse rates: exact at 2500 K, the fit's error at 2700 K.
        Case{"IsothermalFittedAt2500K", "MOLE     /TPRO    1/", "    2500.", "   1.01325", false, true, 0.0, 1e-3},
        Case{"AdiabaticConstantPressureFitted", "MOLE     /", "    1000.", "   1.01325", false, false, 1.0, 0.03}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
