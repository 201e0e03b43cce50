#pragma once
// Calls the rate routine on a test mechanism and keeps every output.

#include <vector>

#include "diviva/physchem/physchem.h"
#include "h2o2_data.h"

namespace physchem_test {

struct RateResult {
  std::vector<double> c, r, w, drdc, drdt, dwdc, dwdt;
  int ierr = -1;
};

inline RateResult run_mechja(const Mechanism& m, const Thermo& th, int ijac, double t, const std::vector<double>& conc,
                             double ctot, std::vector<int> icor = {}, std::vector<double> fcor = {},
                             int nrmax = 5599) {
  RateResult out;
  const int ns = m.ns, nr = m.nr();
  out.c = conc;
  out.c.resize(ns + m.nm + 1, -99.0);
  out.r.assign(nr, 0.0);
  out.w.assign(ns, 0.0);
  out.drdc.assign(nr * ns, -1.0);
  out.drdt.assign(nr, -1.0);
  out.dwdc.assign(ns * ns, -1.0);
  out.dwdt.assign(ns, -1.0);
  const double tab = 0.0;
  const int ldw = ijac > 0 ? ns : 1, ldr = ijac > 0 ? nr : 1;
  diviva::mechja(ijac, ns, nr, m.nm, m.ng(), 20, m.iedu.data(), m.isto.data(), m.a.data(), m.b.data(), m.e.data(),
                 m.x1.data(), m.x2.data(), m.x3.data(), m.itype.data(), m.eff.empty() ? nullptr : m.eff.data(), &tab,
                 ctot, out.c.data(), t, out.w.data(), static_cast<int>(icor.size()), icor.data(), fcor.data(), nrmax,
                 out.r.data(), 0, 6, out.ierr, m.f[0].data(), m.f[1].data(), m.f[2].data(), m.f[3].data(),
                 m.f[4].data(), m.f[5].data(), m.f[6].data(), m.f[7].data(), th.hcoef.data(), th.tlim.data(), ldw,
                 ldr, out.drdc.data(), out.drdt.data(), out.dwdc.data(), out.dwdt.data());
  return out;
}

inline std::vector<double> h2o2_concentrations(double t, double p, double& ctot) {
  const double x[8] = {0.2, 0.1, 0.01, 0.005, 0.01, 0.1, 0.001, 0.574};
  ctot = p / (kR * t);
  std::vector<double> c(8);
  for (int i = 0; i < 8; ++i) c[i] = x[i] * ctot;
  return c;
}

}  // namespace physchem_test
