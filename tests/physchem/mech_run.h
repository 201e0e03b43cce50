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

// The test mechanism as the rate routines read it.
inline diviva::MechanismArrays mechanism_arrays(const Mechanism& m, const Thermo& th) {
  return {.ns = m.ns,
          .nr = m.nr(),
          .nm = m.nm,
          .ng = m.ng(),
          .iedu = m.iedu.data(),
          .isto = m.isto.data(),
          .a = m.a.data(),
          .b = m.b.data(),
          .e = m.e.data(),
          .x1 = m.x1.data(),
          .x2 = m.x2.data(),
          .x3 = m.x3.data(),
          .itype = m.itype.data(),
          .eff = m.eff.empty() ? nullptr : m.eff.data(),
          .f1 = m.f[0].data(),
          .f2 = m.f[1].data(),
          .f3 = m.f[2].data(),
          .f4 = m.f[3].data(),
          .f5 = m.f[4].data(),
          .f6 = m.f[5].data(),
          .f7 = m.f[6].data(),
          .f8 = m.f[7].data(),
          .hcoef = th.hcoef.data(),
          .tlim = th.tlim.data()};
}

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
  const int ldw = ijac > 0 ? ns : 1, ldr = ijac > 0 ? nr : 1;
  diviva::mechja(ijac, mechanism_arrays(m, th), ctot, out.c.data(), t, out.w.data(), static_cast<int>(icor.size()),
                 icor.data(), fcor.data(), nrmax, out.r.data(), 6, out.ierr,
                 {.ldw = ldw,
                  .ldr = ldr,
                  .drdc = out.drdc.data(),
                  .drdt = out.drdt.data(),
                  .dwdc = out.dwdc.data(),
                  .dwdt = out.dwdt.data()});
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
