// The mass of every zone, kept at each accepted step.
//
// The zone equations hold the mass only through d(rho V)/dt = 0, with the
// density and the volume integrated as two values: nothing makes the
// integrator's rho V stay what it was.  At RTOL 1e-3 a compression in the
// crank drive gained up to 5 % of its mass.  After every accepted step the
// state is therefore moved back onto the zone masses of the start:
// - every zone keeps its composition (no mass crosses a zone border, so the
//   mass fractions are what reaction made of them);
// - every zone keeps its entropy: the density error came with the work
//   p/rho^2 d(rho) that the energy equation adds for it, so the correction
//   moves the zone along the same adiabat, du = -p d(1/rho), and takes that
//   work back with the density; it starts from the temperature of the
//   zone's energy, and ends with the energy, the pressure and the density
//   of one temperature (the equation of state holds to rounding);
// - the zones share one pressure and fill the total volume, as the
//   algebraic equations ask (the volume split, the density, the pressure and
//   the running sums G follow from them).

#include <cmath>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

struct MassWork {
  std::vector<double> cp, h, x, c;
  std::vector<double> xm, t0, p0, cp0, e0, t, v;
  void size_to(int ns, int nzone) {
    cp.resize(static_cast<std::size_t>(ns));
    h.resize(static_cast<std::size_t>(ns));
    c.resize(static_cast<std::size_t>(ns));
    x.resize(static_cast<std::size_t>(ns) * static_cast<std::size_t>(nzone));
    for (auto* a : {&xm, &t0, &p0, &cp0, &e0, &t, &v}) a->resize(static_cast<std::size_t>(nzone));
  }
};
MassWork mass_work;

// Molar heat capacity cp (J/(mol K)) and specific internal energy e (J/kg)
// of a mixture of mole fractions x and molar mass xm at temperature t.
void mixture(int ns, const double* x, double xm, double t, double& cp, double& e) {
  MassWork& w = mass_work;
  zone_species_thermo(ns, t, w.cp.data(), w.h.data());
  double c = 0.0, hm = 0.0;
  for (int i = 0; i < ns; ++i) {
    c += x[i] * w.cp[static_cast<std::size_t>(i)];
    hm += x[i] * w.h[static_cast<std::size_t>(i)];
  }
  cp = c;
  e = (hm - rgas * t) / xm;
}

}  // namespace

double zone_mass(const double* s, int neqr, int l) {
  const double* z = s + static_cast<std::ptrdiff_t>(l - 1) * neqr;
  return z[locsm.irho - 1] * z[locsm.iv - 1];
}

bool keep_zone_masses(double t, double* s, const double* mass) {
  const Locsm& L = locsm;
  const int ns = L.nspec, nzone = L.nzone, neqr = L.neqr;
  MassWork& w = mass_work;
  w.size_to(ns, nzone);
  double vtot = 0.0, dvdt = 0.0;
  if (spopt1.iengin > 0) {
    calvol(iun6, t, vtot, dvdt);
  } else {
    horvar(iun6, 2, t, vtot, dvdt);
  }
  if (!(vtot > 0.0) || !std::isfinite(vtot)) return false;
  const diviva::Array2<double> Y(s, neqr, nzone);  // Y(word, zone)
  // Each zone's molar mass, temperature (from its equation of state), heat
  // capacity and internal energy where the integrator left it.
  for (int l = 1; l <= nzone; ++l) {
    const auto k = static_cast<std::size_t>(l - 1);
    double sum = 0.0;
    for (int i = 1; i <= ns; ++i) sum += Y(L.ioff + i, l) / molar_mass(i);
    const double rho = Y(L.irho, l), p = Y(L.ip, l);
    if (!(sum > 0.0) || !(rho > 0.0) || !(p > 0.0) || !(mass[k] > 0.0) || !std::isfinite(sum)) return false;
    const double xm = 1.0 / sum;
    double* x = w.x.data() + k * static_cast<std::size_t>(ns);
    for (int i = 1; i <= ns; ++i) x[i - 1] = xm * Y(L.ioff + i, l) / molar_mass(i);
    w.xm[k] = xm;
    w.p0[k] = p;
    // The temperature the zone equations see, that of the enthalpy
    // u + p/rho, searched from the one of the equation of state.  An
    // integrator that satisfies the algebraic equations only to its
    // tolerance (LIMEX) leaves u and (p, rho) apart by that much: at RTOL
    // 1e-3 the output rows broke p = rho R T / M by up to 0.14 %.  The zone
    // goes on along its adiabat from this temperature, and its energy
    // becomes that of the temperature it reaches, so that u, p and rho agree.
    double tt = p * xm / (rho * rgas), ctot = 0.0, rho_out = 0.0;
    if (!state_from_enthalpy(ns, Y(L.iu, l) + p / rho, rho, false, &Y(L.ioff + 1, l), tt, ctot, w.c.data(),
                             rho_out))
      return false;
    w.t0[k] = tt;
    mixture(ns, x, xm, w.t0[k], w.cp0[k], w.e0[k]);
    if (!(w.t0[k] > 0.0) || !(w.cp0[k] > rgas) || !std::isfinite(w.e0[k])) return false;
  }
  // Temperature of zone k on its adiabat at pressure p: the integral of
  // cp/T dT from T0 to T equals R ln(p/p0); cp taken at the geometric mean
  // of the two temperatures, which makes the rule exact to third order in the
  // (small) step along the adiabat.
  auto adiabat = [&](std::size_t k, double p) {
    const double* x = w.x.data() + k * static_cast<std::size_t>(ns);
    const double lp = rgas * std::log(p / w.p0[k]);
    double tt = w.t0[k] * std::exp(lp / w.cp0[k]);
    for (int it = 0; it < 4; ++it) {
      double cp = 0.0, e = 0.0;
      mixture(ns, x, w.xm[k], std::sqrt(w.t0[k] * tt), cp, e);
      tt = w.t0[k] * std::exp(lp / cp);
    }
    return tt;
  };
  // The common pressure at which the zones of their masses fill the total
  // volume: Newton's method on sum V_l(p) = Vtot, with V_l = m_l R T_l / (M_l p),
  // down to the rounding of the sum (where the steps stop getting smaller).
  double p = w.p0[static_cast<std::size_t>(nzone - 1)];
  bool converged = false;
  double last = HUGE_VAL;
  for (int it = 0; it < 30 && !converged; ++it) {
    double f = -vtot, df = 0.0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(nzone); ++k) {
      w.t[k] = adiabat(k, p);
      w.v[k] = mass[k] * rgas * w.t[k] / (w.xm[k] * p);
      f += w.v[k];
      // dV/dp along the adiabat: -V / (gamma p), 1/gamma = 1 - R/cp.
      df -= w.v[k] * (1.0 - rgas / w.cp0[k]) / p;
    }
    if (!std::isfinite(f) || !(df < 0.0)) return false;
    const double dp = -f / df;
    if (!(p + dp > 0.0)) return false;
    p += dp;
    converged = std::fabs(dp) <= 1e-15 * p || (std::fabs(dp) >= last && std::fabs(dp) <= 1e-12 * p);
    last = std::fabs(dp);
    if (converged) {
      for (std::size_t k = 0; k < static_cast<std::size_t>(nzone); ++k) {
        w.t[k] = adiabat(k, p);
        w.v[k] = mass[k] * rgas * w.t[k] / (w.xm[k] * p);
      }
    }
  }
  if (!converged) return false;
  double g = 0.0;
  for (int l = 1; l <= nzone; ++l) {
    const auto k = static_cast<std::size_t>(l - 1);
    double cp = 0.0, e = 0.0;
    mixture(ns, w.x.data() + k * static_cast<std::size_t>(ns), w.xm[k], w.t[k], cp, e);
    Y(L.iu, l) = e;
    Y(L.iv, l) = w.v[k];
    Y(L.irho, l) = mass[k] / w.v[k];
    Y(L.ip, l) = p;
    g += p * w.v[k];
    Y(L.ig, l) = g;
  }
  return true;
}

void warn_zone_mass(int unit, int zone, double change, double rtol) {
  fio::write(unit,
             "(' ',5X,'WARNING - ZONE',I3,' OF THE MULTI-ZONE MODEL CHANGED ITS MASS BY',SP,F8.2,' %',SS,/,"
             "' ',7X,'(RTOL',1PE9.2,'): RESULTS AND fort.32 CARRY THIS ERROR; RUN IT AGAIN WITH RTOL 1E-6 OR BELOW')",
             {zone, 100.0 * change, rtol});
}

}  // namespace qelsim
