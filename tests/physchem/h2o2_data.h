#pragma once
// Test data: NASA polynomials of eight hydrogen-oxygen species (GRI-Mech 3.0
// thermodynamic data) and a small hydrogen-oxygen mechanism laid out as the
// mechanism store holds it (slots, codes, parameters, efficiencies, triples).

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace physchem_test {

inline constexpr double kR = 8.3143;

struct SpeciesData {
  const char* name;
  std::array<double, 7> low;   // a1..a7 of the low range (dimensionless)
  std::array<double, 7> high;  // a1..a7 of the high range
  std::array<double, 3> lim;   // Tlow, Tmid, Thigh
  double xmol;                 // kg/mol
};

// Species order: 1 H2, 2 O2, 3 H, 4 O, 5 OH, 6 H2O, 7 HO2, 8 N2.
inline const std::vector<SpeciesData>& h2o2_species() {
  static const std::vector<SpeciesData> s = {
      {"H2", {2.34433112e+00, 7.98052075e-03, -1.94781510e-05, 2.01572094e-08, -7.37611761e-12, -9.17935173e+02, 6.83010238e-01}, {3.33727920e+00, -4.94024731e-05, 4.99456778e-07, -1.79566394e-10, 2.00255376e-14, -9.50158922e+02, -3.20502331e+00}, {200, 1000, 3500}, 2.0158e-3},
      {"O2", {3.78245636e+00, -2.99673416e-03, 9.84730201e-06, -9.68129509e-09, 3.24372837e-12, -1.06394356e+03, 3.65767573e+00}, {3.28253784e+00, 1.48308754e-03, -7.57966669e-07, 2.09470555e-10, -2.16717794e-14, -1.08845772e+03, 5.45323129e+00}, {200, 1000, 3500}, 31.9988e-3},
      {"H", {2.50000000e+00, 7.05332819e-13, -1.99591964e-15, 2.30081632e-18, -9.27732332e-22, 2.54736599e+04, -4.46682853e-01}, {2.50000001e+00, -2.30842973e-11, 1.61561948e-14, -4.73515235e-18, 4.98197357e-22, 2.54736599e+04, -4.46682914e-01}, {200, 1000, 3500}, 1.0079e-3},
      {"O", {3.16826710e+00, -3.27931884e-03, 6.64306396e-06, -6.12806624e-09, 2.11265971e-12, 2.91222592e+04, 2.05193346e+00}, {2.56942078e+00, -8.59741137e-05, 4.19484589e-08, -1.00177799e-11, 1.22833691e-15, 2.92175791e+04, 4.78433864e+00}, {200, 1000, 3500}, 15.9994e-3},
      {"OH", {3.99201543e+00, -2.40131752e-03, 4.61793841e-06, -3.88113333e-09, 1.36411470e-12, 3.61508056e+03, -1.03925458e-01}, {3.09288767e+00, 5.48429716e-04, 1.26505228e-07, -8.79461556e-11, 1.17412376e-14, 3.85865700e+03, 4.47669610e+00}, {200, 1000, 3500}, 17.0073e-3},
      {"H2O", {4.19864056e+00, -2.03643410e-03, 6.52040211e-06, -5.48797062e-09, 1.77197817e-12, -3.02937267e+04, -8.49032208e-01}, {3.03399249e+00, 2.17691804e-03, -1.64072518e-07, -9.70419870e-11, 1.68200992e-14, -3.00042971e+04, 4.96677010e+00}, {200, 1000, 3500}, 18.0152e-3},
      {"HO2", {4.30179801e+00, -4.74912051e-03, 2.11582891e-05, -2.42763894e-08, 9.29225124e-12, 2.94808040e+02, 3.71666245e+00}, {4.01721090e+00, 2.23982013e-03, -6.33658150e-07, 1.14246370e-10, -1.07908535e-14, 1.11856713e+02, 3.78510215e+00}, {200, 1000, 3500}, 33.0067e-3},
      {"N2", {3.29867700e+00, 1.40824040e-03, -3.96322200e-06, 5.64151500e-09, -2.44485400e-12, -1.02089990e+03, 3.95037200e+00}, {2.92664000e+00, 1.48797680e-03, -5.68476000e-07, 1.00970380e-10, -6.75335100e-15, -9.22797700e+02, 5.98052800e+00}, {300, 1000, 5000}, 28.0134e-3},
  };
  return s;
}

// HCOEF(7, 2*NS) (times R) and TLIM(3, NS) as the engine lays them out.
struct Thermo {
  int ns = 0;
  std::vector<double> hcoef;
  std::vector<double> tlim;
  std::vector<double> xmol;
  // Species property vector: XMOL, HCOEF, TLIM, then room for HI and CPI.
  std::vector<double> sspv() const {
    std::vector<double> v;
    v.insert(v.end(), xmol.begin(), xmol.end());
    v.insert(v.end(), hcoef.begin(), hcoef.end());
    v.insert(v.end(), tlim.begin(), tlim.end());
    v.resize(20 * ns, 0.0);
    return v;
  }
};

inline Thermo make_thermo(const std::vector<SpeciesData>& sp) {
  Thermo t;
  t.ns = static_cast<int>(sp.size());
  t.hcoef.assign(14 * t.ns, 0.0);
  for (int i = 0; i < t.ns; ++i) {
    for (int k = 0; k < 7; ++k) {
      t.hcoef[7 * i + k] = sp[i].low[k] * kR;
      t.hcoef[7 * (t.ns + i) + k] = sp[i].high[k] * kR;
    }
    for (int k = 0; k < 3; ++k) t.tlim.push_back(sp[i].lim[k]);
    t.xmol.push_back(sp[i].xmol);
  }
  return t;
}

// Textbook evaluation of h (J/mol) and s (J/(mol K)) from the raw coefficients.
inline void textbook_h_s(const SpeciesData& sp, double t, double& h, double& s) {
  const auto& a = (t <= sp.lim[1]) ? sp.low : sp.high;
  h = kR * (a[0] * t + a[1] * t * t / 2 + a[2] * t * t * t / 3 + a[3] * t * t * t * t / 4 +
            a[4] * t * t * t * t * t / 5 + a[5]);
  s = kR * (a[0] * std::log(t) + a[1] * t + a[2] * t * t / 2 + a[3] * t * t * t / 3 + a[4] * t * t * t * t / 4 + a[6]);
}

// A mechanism in store layout.  Slots use 0 for empty until finish() puts
// in the dummy index; triples come from the slots.
struct Mechanism {
  int ns = 0;
  int nm = 0;
  std::vector<int> iedu, iprod, itype;
  std::vector<double> a, b, e, x1, x2, x3;
  std::array<std::vector<double>, 8> f;
  std::vector<double> eff;  // EFF(NM, NS)
  std::vector<int> isto;
  int nr() const { return static_cast<int>(a.size()); }
  int ng() const { return static_cast<int>(isto.size() / 3); }

  void add(std::array<int, 3> ed, std::array<int, 3> pr, int code, double aa, double bb, double ee,
           std::array<double, 3> x = {0, 0, 0}, std::array<double, 8> ff = {0, 0, 0, 0, 0, 0, 0, 0}) {
    for (int j = 0; j < 3; ++j) {
      iedu.push_back(ed[j]);
      iprod.push_back(pr[j]);
    }
    itype.push_back(code);
    a.push_back(aa);
    b.push_back(bb);
    e.push_back(ee);
    x1.push_back(x[0]);
    x2.push_back(x[1]);
    x3.push_back(x[2]);
    for (int j = 0; j < 8; ++j) f[j].push_back(ff[j]);
  }
  // Triples, sentinel and dummy slots, as the reader and set-up leave them.
  void finish() {
    const int n = nr();
    isto.clear();
    for (int i = 1; i <= ns; ++i) {
      for (int m = 0; m < n; ++m) {
        int net = 0;
        for (int j = 0; j < 3; ++j) {
          net -= iedu[3 * m + j] == i;
          net += iprod[3 * m + j] == i;
        }
        if (net != 0) {
          isto.push_back(i);
          isto.push_back(m + 1);
          isto.push_back(net);
        }
      }
    }
    int sentinel = 0;
    for (int c : itype)
      if (c == 1 || c == 2) {
        sentinel = c;
        break;
      }
    itype.push_back(sentinel);
    for (auto& s : iedu)
      if (s == 0) s = ns + nm + 1;
    for (auto& s : iprod)
      if (s == 0) s = ns + nm + 1;
  }
};

// Hydrogen-oxygen test mechanism.  Species indices as in h2o2_species();
// third body 1 ("M", slot 9) uses CTOT, third body 2 ("M'", slot 10) its
// efficiencies.
inline Mechanism h2o2_mechanism() {
  Mechanism m;
  m.ns = 8;
  m.nm = 2;
  const int H2 = 1, O2 = 2, H = 3, O = 4, OH = 5, H2O = 6, HO2 = 7, M = 9, Mp = 10;
  // 1-2: H + O2 = OH + O, reverse through the equilibrium constant.
  m.add({H, O2, 0}, {OH, O, 0}, 3, 3.52e10, -0.7, 71.4e3);
  m.add({OH, O, 0}, {H, O2, 0}, -3, 123.0, 1.0, 1.0e3);  // own parameters are not used
  // 3: O + H2 -> OH + H.
  m.add({O, H2, 0}, {OH, H, 0}, 0, 5.08e-2, 2.67, 26.3e3);
  // 4: H + H + M -> H2 + M.
  m.add({H, H, M}, {H2, M, 0}, 0, 1.0e6, -1.0, 0.0);
  // 5-6: H + O2 (+M') = HO2 (+M'), Troe fall-off with its reverse.
  m.add({H, O2, Mp}, {HO2, Mp, 0}, 2, 6.366e8, -1.72, 2.2e3, {0, 0, 0},
        {4.65e12, 0.44, 0.0, 100.0, 1000.0, 5000.0, 0.5, 0.0});
  m.add({HO2, Mp, 0}, {H, O2, Mp}, -2, 0, 0, 0);
  // 7-8: HO2 + H = H2 + O2 in the VT form with its reverse.
  m.add({HO2, H, 0}, {H2, O2, 0}, 1, 1.0e3, 0.0, 5.0, {-1000.0, 10.0, 0.0});
  m.add({H2, O2, 0}, {HO2, H, 0}, -1, 0, 0, 0);
  // 9: OH + H2 -> H2O + H in the special form.
  m.add({OH, H2, 0}, {H2O, H, 0}, 4, 2.16e2, 1.51, 14.35e3, {1.5, 0, 0});
  // 10: OH + OH -> H2O + O (the same species in two slots).
  m.add({OH, OH, 0}, {H2O, O, 0}, 0, 35.7e-6, 2.4, -8.83e3);
  // 11: HO2 -> H + O2 (one occupied slot).
  m.add({HO2, 0, 0}, {H, O2, 0}, 0, 1.0e3, 0.5, 150.0e3);
  m.eff.assign(m.nm * m.ns, 0.0);
  const double mp[8] = {2.5, 0.8, 1.0, 1.0, 1.0, 12.0, 1.0, 1.0};
  for (int l = 0; l < m.ns; ++l) {
    m.eff[0 + l * m.nm] = 1.0;
    m.eff[1 + l * m.nm] = mp[l];
  }
  m.finish();
  return m;
}

}  // namespace physchem_test
