// Conversion of (specific enthalpy, pressure or density, mass fractions) into
// temperature and concentrations for the zone and tube models.

#include <cmath>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/reactor/mulzon.h"

namespace qelsim {

namespace {

struct StateWork {
  std::vector<double> x, cp, h;
  void size_to(int ns) {
    if (static_cast<int>(x.size()) >= ns) return;
    x.assign(static_cast<std::size_t>(ns), 0.0);
    cp.assign(static_cast<std::size_t>(ns), 0.0);
    h.assign(static_cast<std::size_t>(ns), 0.0);
  }
};
StateWork sw;

}  // namespace

bool state_from_enthalpy(int ns, double h, double second, bool pressure_given, const double* w, double& t, double& ctot,
                         double* c, double& rho) {
  sw.size_to(ns);
  if (!std::isfinite(h) || !std::isfinite(second) || !(second > 0.0)) return false;
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += w[i] / molar_mass(i + 1);
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  const double xm = 1.0 / sum;
  for (int i = 0; i < ns; ++i) sw.x[static_cast<std::size_t>(i)] = xm * w[i] / molar_mass(i + 1);
  const double hmol = xm * h;
  // Residual of the molar enthalpy and the mixture's heat capacity at T.
  auto resid = [&](double tt, double& cpm) {
    species_thermo(ns, sw.x.data(), tt, sw.cp.data(), cpm, sw.h.data());
    double hh = 0.0;
    for (int i = 0; i < ns; ++i) hh += sw.x[static_cast<std::size_t>(i)] * sw.h[static_cast<std::size_t>(i)];
    return hh - hmol;
  };
  // Bracket within the range where the polynomial data are meaningful,
  // widened step by step only when the state lies outside it.
  double lo = 200.0, hi = 5000.0, cpm = 0.0;
  while (!(resid(lo, cpm) <= 0.0) && lo > 20.0) lo *= 0.5;
  while (!(resid(hi, cpm) >= 0.0) && hi < 20000.0) hi *= 1.5;
  if (!(resid(lo, cpm) <= 0.0) || !(resid(hi, cpm) >= 0.0)) return false;
  double tt = (t >= lo && t <= hi && std::isfinite(t)) ? t : 1500.0;
  bool done = false;
  for (int it = 0; it < 200 && !done; ++it) {
    const double f = resid(tt, cpm);
    if (f == 0.0) break;
    if (f < 0.0) {
      lo = tt;
    } else {
      hi = tt;
    }
    double tn = cpm > 0.0 ? tt - f / cpm : 0.5 * (lo + hi);
    if (!(tn > lo && tn < hi)) tn = 0.5 * (lo + hi);
    done = std::fabs(tn - tt) < 1e-14 * tn || hi - lo < 1e-14 * tt;
    tt = tn;
  }
  t = tt;
  if (pressure_given) {
    ctot = second / (rgas * t);
    rho = ctot * xm;
  } else {
    rho = second;
    ctot = rho / xm;
  }
  for (int i = 0; i < ns; ++i) c[i] = sw.x[static_cast<std::size_t>(i)] * ctot;
  return true;
}

}  // namespace qelsim
