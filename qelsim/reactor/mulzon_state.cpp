// Conversion of (specific enthalpy, pressure or density, mass fractions) into
// temperature and concentrations for the zone and tube models.

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "diviva/util/lru_index.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/reactor/mulzon.h"

namespace qelsim {

namespace {

struct StateWork {
  std::vector<double> x;
  void size_to(int ns) {
    if (static_cast<int>(x.size()) >= ns) return;
    x.assign(static_cast<std::size_t>(ns), 0.0);
  }
};
StateWork sw;

// Heat capacities and enthalpies of zone_species_thermo at the temperatures
// met recently: the temperature search of a state starts from the last
// temperature of the same zone, and the zones of a multi-zone reactor take
// turns, so each zone's temperature is kept until its next state.
struct ZoneThermoCache {
  diviva::LruIndex index{8, 128};
  std::vector<double> values;  // per slot: cp(NS), then h(NS)
  int ns = -1;
  std::uint64_t version = 0;
  // cp of the NS species at T, followed by their h.
  const double* at(int n, double t) {
    if (n != ns || version != species_data_version()) {
      index.clear();
      ns = n;
      version = species_data_version();
    }
    const diviva::LruIndex::Found f = index.find(std::bit_cast<std::uint64_t>(t));
    const std::size_t first = static_cast<std::size_t>(f.slot) * 2 * static_cast<std::size_t>(n);
    if (values.size() < first + 2 * static_cast<std::size_t>(n)) values.resize(first + 2 * static_cast<std::size_t>(n));
    double* v = values.data() + first;
    if (!f.known) zone_species_thermo(n, t, v, v + n);
    return v;
  }
};
ZoneThermoCache zone_thermo;

// Enthalpy (J/mol) and heat capacity (J/(mol K)) of one coefficient set.
void nasa_set(const double* a, double t, double& h, double& cp) {
  h = ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
  cp = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
}

}  // namespace

void zone_species_thermo(int ns, double t, double* cp, double* h) {
  const double* coef = diviva::bhcp.hlhh;
  for (int i = 0; i < ns; ++i) {
    const double tmid = diviva::bhcp.hinf[3 * i + 1];
    const double* lo = coef + 7 * static_cast<std::ptrdiff_t>(i);
    const double* hi = coef + 7 * (static_cast<std::ptrdiff_t>(ns) + i);
    double ds = 0.0;
    const double s = diviva::switch_blend_weight(t, tmid, kSwitchBlendHalfWidth, ds);
    if (s == 0.0) {
      nasa_set(lo, t, h[i], cp[i]);
    } else if (s == 1.0) {
      nasa_set(hi, t, h[i], cp[i]);
    } else {
      double hl = 0.0, cl = 0.0, hh = 0.0, ch = 0.0;
      nasa_set(lo, t, hl, cl);
      nasa_set(hi, t, hh, ch);
      h[i] = (1.0 - s) * hl + s * hh;
      cp[i] = (1.0 - s) * cl + s * ch + ds * (hh - hl);
    }
  }
}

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
  // Residual of the molar enthalpy and the mixture's heat capacity at T;
  // hsize, the size of the sum's terms, sets how small the residual can get.
  double hsize = 0.0;
  auto resid = [&](double tt, double& cpm) {
    const double* cp = zone_thermo.at(ns, tt);
    const double* hs = cp + ns;
    const double* x = sw.x.data();
    double hh = 0.0;
    cpm = 0.0;
    hsize = std::fabs(hmol);
    for (int i = 0; i < ns; ++i) {
      const double xh = x[i] * hs[i];
      hh += xh;
      hsize += std::fabs(xh);
      cpm += x[i] * cp[i];
    }
    return hh - hmol;
  };
  // Newton's method from the given temperature, safeguarded by bisection in
  // a bracket. The bracket starts as the range where the polynomial data are
  // meaningful; its ends are checked (and widened step by step when the state
  // lies outside it) only when an iterate would leave it, so a good starting
  // temperature costs only the Newton iterations.
  double lo = 200.0, hi = 5000.0, cpm = 0.0;
  bool lo_checked = false, hi_checked = false;
  auto check_lo = [&] {
    double c = 0.0;
    while (!(resid(lo, c) <= 0.0) && lo > 20.0) lo *= 0.5;
    lo_checked = resid(lo, c) <= 0.0;
    return lo_checked;
  };
  auto check_hi = [&] {
    double c = 0.0;
    while (!(resid(hi, c) >= 0.0) && hi < 20000.0) hi *= 1.5;
    hi_checked = resid(hi, c) >= 0.0;
    return hi_checked;
  };
  double tt = (t >= lo && t <= hi && std::isfinite(t)) ? t : 1500.0;
  bool done = false;
  for (int it = 0; it < 200 && !done; ++it) {
    const double f = resid(tt, cpm);
    // A residual at the level of rounding of the enthalpy sum: further steps
    // would only follow the rounding noise.
    if (std::fabs(f) <= 4.0 * std::numeric_limits<double>::epsilon() * hsize) break;
    if (f < 0.0) {
      lo = tt;
      lo_checked = true;
    } else {
      hi = tt;
      hi_checked = true;
    }
    double tn = cpm > 0.0 ? tt - f / cpm : (f < 0.0 ? hi : lo);
    if (!(tn > lo) && !lo_checked && !check_lo()) return false;
    if (!(tn < hi) && !hi_checked && !check_hi()) return false;
    if (!(tn > lo && tn < hi)) tn = 0.5 * (lo + hi);
    done = std::fabs(tn - tt) < 1e-14 * tn || (lo_checked && hi_checked && hi - lo < 1e-14 * tt);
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
