#pragma once
// Shared set-up of the mechanism tests: a small species list with NASA data,
// fixed-column reaction lines, and a driver that runs the mechanism step in
// the test's working directory with the listing on unit 16 (fort.16).

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/genmec.h"
#include "qelpre/input/mechwalk.h"
#include "support/workdir.h"

namespace mechtest {

namespace fortio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

inline constexpr int kList = 16;   // listing unit of the tests
inline constexpr int kMech = 11;   // mechanism copy
inline constexpr int kConf = 10;   // configuration copy
inline constexpr int kProb = 3;    // problem file

struct Nasa {
  const char* name;
  double tlow, thigh, tswitch;
  std::array<double, 7> low, high;
};

// NASA polynomials of a few species (published GRI-Mech 3.0 data).
inline const std::vector<Nasa>& nasa_table() {
  static const std::vector<Nasa> t = {
      {"H", 200, 3500, 1000,
       {2.5, 7.05332819e-13, -1.99591964e-15, 2.30081632e-18, -9.27732332e-22, 25473.6599, -0.446682853},
       {2.50000001, -2.30842973e-11, 1.61561948e-14, -4.73515235e-18, 4.98197357e-22, 25473.6599, -0.446682914}},
      {"O", 200, 3500, 1000,
       {3.1682671, -0.00327931884, 6.64306396e-06, -6.12806624e-09, 2.11265971e-12, 29122.2592, 2.05193346},
       {2.56942078, -8.59741137e-05, 4.19484589e-08, -1.00177799e-11, 1.22833691e-15, 29217.5791, 4.78433864}},
      {"O2", 200, 3500, 1000,
       {3.78245636, -0.00299673416, 9.84730201e-06, -9.68129509e-09, 3.24372837e-12, -1063.94356, 3.65767573},
       {3.28253784, 0.00148308754, -7.57966669e-07, 2.09470555e-10, -2.16717794e-14, -1088.45772, 5.45323129}},
      {"OH", 200, 3500, 1000,
       {3.99201543, -0.00240131752, 4.61793841e-06, -3.88113333e-09, 1.3641147e-12, 3615.08056, -0.103925458},
       {3.09288767, 0.000548429716, 1.26505228e-07, -8.79461556e-11, 1.17412376e-14, 3858.657, 4.4766961}},
      {"H2", 200, 3500, 1000,
       {2.34433112, 0.00798052075, -1.9478151e-05, 2.01572094e-08, -7.37611761e-12, -917.935173, 0.683010238},
       {3.3372792, -4.94024731e-05, 4.99456778e-07, -1.79566394e-10, 2.00255376e-14, -950.158922, -3.20502331}},
      {"H2O", 200, 3500, 1000,
       {4.19864056, -0.0020364341, 6.52040211e-06, -5.48797062e-09, 1.77197817e-12, -30293.7267, -0.849032208},
       {3.03399249, 0.00217691804, -1.64072518e-07, -9.7041987e-11, 1.68200992e-14, -30004.2971, 4.9667701}},
      {"HO2", 200, 3500, 1000,
       {4.30179801, -0.00474912051, 2.11582891e-05, -2.42763894e-08, 9.29225124e-12, 294.80804, 3.71666245},
       {4.0172109, 0.00223982013, -6.3365815e-07, 1.1424637e-10, -1.07908535e-14, 111.856713, 3.78510215}},
      {"N2", 300, 5000, 1000,
       {3.298677, 0.0014082404, -3.963222e-06, 5.641515e-09, -2.444854e-12, -1020.8999, 3.950372},
       {2.92664, 0.0014879768, -5.68476e-07, 1.0097038e-10, -6.753351e-15, -922.7977, 5.980528}},
      {"AR", 300, 5000, 1000, {2.5, 0.0, 0.0, 0.0, 0.0, -745.375, 4.366}, {2.5, 0.0, 0.0, 0.0, 0.0, -745.375, 4.366}},
  };
  return t;
}

inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Species list with names, room for the third-body symbols, and the NASA
// arrays (coefficients times the gas constant, limits as the thermodynamic
// step stores them).
struct Species {
  int ns = 0;
  std::vector<std::string> names;
  std::vector<double> hcpl, hcph, hinf;

  explicit Species(const std::vector<std::string>& list) {
    ns = static_cast<int>(list.size());
    names.assign(static_cast<std::size_t>(ns + qelpre::kThirdBodySymbols), std::string(8, ' '));
    hcpl.assign(static_cast<std::size_t>(7 * std::max(ns, 1)), 0.0);
    hcph = hcpl;
    hinf.assign(static_cast<std::size_t>(3 * std::max(ns, 1)), 0.0);
    for (int i = 0; i < ns; ++i) {
      names[static_cast<std::size_t>(i)] = pad(list[static_cast<std::size_t>(i)], 8);
      for (const Nasa& n : nasa_table()) {
        if (list[static_cast<std::size_t>(i)] != n.name) continue;
        for (int k = 0; k < 7; ++k) {
          hcpl[static_cast<std::size_t>(7 * i + k)] = 8.3143 * n.low[static_cast<std::size_t>(k)];
          hcph[static_cast<std::size_t>(7 * i + k)] = 8.3143 * n.high[static_cast<std::size_t>(k)];
        }
        hinf[static_cast<std::size_t>(3 * i)] = n.tlow - 20.0;
        hinf[static_cast<std::size_t>(3 * i + 1)] = n.tswitch;
        hinf[static_cast<std::size_t>(3 * i + 2)] = n.thigh;
      }
    }
  }
  qelpre::Thermo thermo() const { return {hcpl.data(), hcph.data(), hinf.data()}; }
};

// A reaction line in its fixed columns: five 8-column fields each followed by
// its separator, then A (46-55), b (56-62) and E (63-72) right-justified.
inline std::string rline(const std::array<const char*, 5>& f, std::string seps, const char* a, const char* b,
                         const char* e) {
  seps = pad(seps, 5);
  std::string l;
  for (int k = 0; k < 5; ++k) {
    l += pad(f[static_cast<std::size_t>(k)], 8);
    l += seps[static_cast<std::size_t>(k)];
  }
  auto right = [](const char* s, std::size_t w) {
    std::string t(s);
    return std::string(w > t.size() ? w - t.size() : 0, ' ') + t;
  };
  l += right(a, 10) + right(b, 7) + right(e, 10);
  return l;
}

// Continuation lines in their columns: mark, 5 blanks, E10.3 (7-16), 2 blanks,
// F6.2 (19-24), 2 blanks, F10.2 (27-36); the second fall-off line has four
// E10.3 fields (7-16, 19-28, 31-40, 43-52) and F6.2 (55-60).
inline const std::string kFall1 = "#       1.000E16   -0.50       12.50";
inline const std::string kFall2 = "#       2.000E-1     3.000E2     4.000E3     5.000E4    0.75";

// One line of a complex reaction: three 19-column groups (sign, coefficient
// F4.1, blank, name, blank, order F3.0, blank), then the rate columns.
inline std::string cline(const std::vector<std::array<const char*, 4>>& groups, const std::string& tail) {
  std::string l;
  for (std::size_t g = 0; g < 3; ++g) {
    if (g < groups.size()) {
      const auto& x = groups[g];
      l += pad(x[0], 1) + std::string(4 - std::string(x[1]).size(), ' ') + x[1] + " " + pad(x[2], 8) + " " +
           std::string(3 - std::string(x[3]).size(), ' ') + x[3] + " ";
    } else {
      l += std::string(19, ' ');
    }
  }
  return l + tail;
}

inline std::string text(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

// Lines of a file without their line ends.
inline std::vector<std::string> lines_of(const std::string& t) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t q = t.find('\n', p);
    if (q == std::string::npos) q = t.size();
    out.push_back(t.substr(p, q - p));
    p = q + 1;
  }
  return out;
}

inline bool contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

struct Flags {
  int test = 0, nomech = 0, tso = 0, revsim = 0;
};

// Result of one run of the mechanism step.
struct MechRun {
  bool goon = false;
  bool falloff = false;
  int nr = 0, nm = 0, ninert = 0;
  std::vector<int> ireac, ireacs, iarrh, istick, ivtsp, irever, isens, inert, nrvec;
  std::vector<double> a, b, e, ext, fall;
  std::vector<int> g, h;
  std::string listing, fort3;
  std::vector<std::string> names;
  qelpre::Mechanism mech;  // the whole record, for the steps that follow

  int srt(int k, int n) const { return ireacs[static_cast<std::size_t>(12 * (n - 1) + k - 1)]; }
  int rec(int k, int n) const { return ireac[static_cast<std::size_t>(12 * (n - 1) + k - 1)]; }
};

// Runs the mechanism step on `mech` (written to fort.11) in the current
// directory.  Units 3, 11 and 16 are closed afterwards.
inline MechRun run_genmec(const Species& sp, const std::vector<std::string>& mech, Flags fl = {}, int nrmax = 200,
                          int nrimax = 2000) {
  write_file("fort.11", text(mech));
  MechRun r;
  r.names = sp.names;
  qelpre::Mechanism m(nrmax, nrimax, std::max(sp.ns, 1));
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::genmec(0, sp.ns, sp.ns, r.names.data(), text, kList, kProb, sp.thermo(), m, r.goon, fl.test, fl.nomech,
                 fl.tso, fl.revsim);
  r.ireac = m.ireac;
  r.ireacs = m.ireacs;
  r.iarrh = m.iarrh;
  r.istick = m.istick;
  r.ivtsp = m.ivtsp;
  r.irever = m.irever;
  r.isens = m.isens;
  r.inert = m.inert;
  r.nrvec = m.nrvec;
  r.a = m.a;
  r.b = m.b;
  r.e = m.e;
  r.ext = m.ext;
  r.fall = m.fall;
  r.g = m.g;
  r.h = m.h;
  r.nr = m.nr;
  r.nm = m.nm;
  r.ninert = m.ninert;
  r.falloff = m.falloff;
  r.mech = std::move(m);
  fortio::close(kProb);
  fortio::close(kMech);
  fortio::close(kList);
  r.listing = read_file("fort.16");
  r.fort3 = read_file("fort.3");
  return r;
}

}  // namespace mechtest
