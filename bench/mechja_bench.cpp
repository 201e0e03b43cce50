// Reaction rates and rate Jacobian of a synthetic mechanism of 50 species
// and about 300 reactions (Arrhenius, reversible pairs through the
// equilibrium constant, third bodies, Troe fall-off, VT and special forms).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "diviva/physchem/physchem.h"

namespace {

constexpr double kR = 8.3143;

struct Problem {
  int ns = 50, nm = 3;
  std::vector<int> iedu, itype, isto;
  std::vector<double> a, b, e, x1, x2, x3, eff, hcoef, tlim, c;
  std::array<std::vector<double>, 8> f;
  double t = 1500.0, ctot = 0.0;
  int nr() const { return static_cast<int>(a.size()); }
  int ng() const { return static_cast<int>(isto.size() / 3); }

  void add(std::array<int, 3> ed, std::array<int, 3> pr, int code, double aa, double bb, double ee,
           std::array<double, 3> x = {0, 0, 0}, std::array<double, 8> ff = {}) {
    const int m = nr() + 1;
    for (int s : ed) iedu.push_back(s == 0 ? ns + nm + 1 : s);
    itype.push_back(code);
    a.push_back(aa);
    b.push_back(bb);
    e.push_back(ee);
    x1.push_back(x[0]);
    x2.push_back(x[1]);
    x3.push_back(x[2]);
    for (int j = 0; j < 8; ++j) f[j].push_back(ff[j]);
    products.push_back({ed, pr, m});
  }
  struct Entry {
    std::array<int, 3> ed, pr;
    int m;
  };
  std::vector<Entry> products;

  Problem() {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> sp(1, ns);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int M1 = ns + 1, M2 = ns + 2, M3 = ns + 3;
    // Thermodynamic data: smooth, species-dependent polynomials.
    hcoef.assign(14 * ns, 0.0);
    for (int i = 0; i < ns; ++i) {
      for (int set = 0; set < 2; ++set) {
        double* p = &hcoef[7 * (set * ns + i)];
        p[0] = kR * (3.0 + 0.5 * u(rng));
        p[1] = kR * 1e-3 * u(rng);
        p[2] = -kR * 1e-7 * u(rng);
        p[5] = kR * (-3e4 + 6e4 * u(rng));
        p[6] = kR * (2.0 + 4.0 * u(rng));
      }
      tlim.insert(tlim.end(), {200.0, 1000.0, 3500.0});
    }
    // 100 reversible Arrhenius pairs.
    for (int k = 0; k < 100; ++k) {
      const int s1 = sp(rng), s2 = sp(rng), p1 = sp(rng), p2 = sp(rng);
      add({s1, s2, 0}, {p1, p2, 0}, 3, 1e7 * u(rng), 2.0 * u(rng) - 1.0, 1e5 * u(rng));
      add({p1, p2, 0}, {s1, s2, 0}, -3, 0, 0, 0);
    }
    // 20 reversible fall-off reactions with the third bodies.
    for (int k = 0; k < 20; ++k) {
      const int s1 = sp(rng), s2 = sp(rng), p1 = sp(rng), mb = (k % 2) ? M2 : M3;
      add({s1, s2, mb}, {p1, mb, 0}, 2, 1e9 * u(rng), -1.5, 2e3, {0, 0, 0},
          {1e13 * u(rng), 0.4, 1e3, 100.0, 1500.0, 5000.0, 0.6, 0.0});
      add({p1, mb, 0}, {s1, s2, mb}, -2, 0, 0, 0);
    }
    // 10 reversible VT reactions.
    for (int k = 0; k < 10; ++k) {
      const int s1 = sp(rng), s2 = sp(rng), p1 = sp(rng), p2 = sp(rng);
      add({s1, s2, 0}, {p1, p2, 0}, 1, 1e3, 1.0, 5.0, {-1000.0, 10.0, 0.0});
      add({p1, p2, 0}, {s1, s2, 0}, -1, 0, 0, 0);
    }
    // 40 one-way third-body, unimolecular and special-form reactions.
    for (int k = 0; k < 20; ++k) add({sp(rng), sp(rng), M1}, {sp(rng), M1, 0}, 0, 1e6 * u(rng), -1.0, 0.0);
    for (int k = 0; k < 10; ++k) add({sp(rng), 0, 0}, {sp(rng), sp(rng), 0}, 0, 1e13 * u(rng), 0.0, 2e5 * u(rng));
    for (int k = 0; k < 10; ++k)
      add({sp(rng), sp(rng), 0}, {sp(rng), sp(rng), 0}, 4, 1e4 * u(rng), 1.5, 1e4 * u(rng), {2.0, 0, 0});
    // Sentinel: the first code 1 or 2 (here 2, so derivatives are allowed).
    int sentinel = 0;
    for (int code : itype)
      if (code == 1 || code == 2) {
        sentinel = code;
        break;
      }
    itype.push_back(sentinel);
    // Triples from the net change of every species.
    for (int i = 1; i <= ns; ++i)
      for (const Entry& en : products) {
        int net = 0;
        for (int j = 0; j < 3; ++j) net += (en.pr[j] == i) - (en.ed[j] == i);
        if (net != 0) isto.insert(isto.end(), {i, en.m, net});
      }
    eff.assign(nm * ns, 1.0);
    for (int l = 0; l < ns; ++l) {
      eff[1 + l * nm] = 0.5 + 2.0 * u(rng);
      eff[2 + l * nm] = (l % 3 == 0) ? 0.0 : 1.0 + u(rng);
    }
    ctot = 1e5 / (kR * t);
    c.assign(ns + nm + 1, 0.0);
    for (int i = 0; i < ns; ++i) c[i] = ctot / ns * (0.5 + u(rng));
  }
};

void run(benchmark::State& state, int ijac) {
  Problem p;
  const int ns = p.ns, nr = p.nr();
  std::vector<double> w(ns), r(nr), drdc(static_cast<std::size_t>(nr) * ns), drdt(nr),
      dwdc(static_cast<std::size_t>(ns) * ns), dwdt(ns);
  int ierr = 0;
  const int ldw = ijac > 0 ? ns : 1, ldr = ijac > 0 ? nr : 1;
  const diviva::MechanismArrays mech{.ns = ns,
                                     .nr = nr,
                                     .nm = p.nm,
                                     .ng = p.ng(),
                                     .iedu = p.iedu.data(),
                                     .isto = p.isto.data(),
                                     .a = p.a.data(),
                                     .b = p.b.data(),
                                     .e = p.e.data(),
                                     .x1 = p.x1.data(),
                                     .x2 = p.x2.data(),
                                     .x3 = p.x3.data(),
                                     .itype = p.itype.data(),
                                     .eff = p.eff.data(),
                                     .f1 = p.f[0].data(),
                                     .f2 = p.f[1].data(),
                                     .f3 = p.f[2].data(),
                                     .f4 = p.f[3].data(),
                                     .f5 = p.f[4].data(),
                                     .f6 = p.f[5].data(),
                                     .f7 = p.f[6].data(),
                                     .f8 = p.f[7].data(),
                                     .hcoef = p.hcoef.data(),
                                     .tlim = p.tlim.data()};
  const diviva::RateDerivatives deriv{
      .ldw = ldw, .ldr = ldr, .drdc = drdc.data(), .drdt = drdt.data(), .dwdc = dwdc.data(), .dwdt = dwdt.data()};
  for (auto _ : state) {
    diviva::mechja(ijac, mech, p.ctot, p.c.data(), p.t, w.data(), 0, nullptr, nullptr, diviva::kMaxRateReactions,
                   r.data(), 6, ierr, deriv);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.counters["reactions"] = nr;
  state.counters["triples"] = p.ng();
}

void BM_MechjaRates(benchmark::State& state) { run(state, 0); }
void BM_MechjaRatesAndJacobian(benchmark::State& state) { run(state, 1); }

BENCHMARK(BM_MechjaRates);
BENCHMARK(BM_MechjaRatesAndJacobian);

}  // namespace
