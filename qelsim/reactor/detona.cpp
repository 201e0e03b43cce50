// Detonation tube: steady one-dimensional reacting flow behind a shock in the
// shock's frame, with wall friction and wall heat transfer; the ideal-gas law
// is the algebraic row of the system.  The independent variable is the
// distance behind the shock.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace limex = diviva::limex;
namespace dassl = diviva::dassl;

Bdeton bdeton;
Locs0d locs0d;

namespace {

// Work storage kept between evaluations.
struct DetWork {
  std::vector<double> s, c, cp, h, rates;
  // Start temperature of the next conversion of the flow state: the last
  // one found, from 1500 K at the start of every data set (a data set must
  // not depend on the one before it).
  double tlast = 1500.0;
  void size_to(int ns) {
    if (static_cast<int>(s.size()) >= ns + 2) return;
    s.assign(static_cast<std::size_t>(ns) + 2, 0.0);
    // Room for the third-body concentrations behind the species.
    c.assign(static_cast<std::size_t>(ns) + static_cast<std::size_t>(diviva::bnreac.nm) + 8, 0.0);
    cp.assign(static_cast<std::size_t>(ns), 0.0);
    h.assign(static_cast<std::size_t>(ns), 0.0);
    rates.assign(mnreac, 0.0);
  }
};
DetWork dw;

// Thermodynamic state of (h, p, mass fractions): temperature, total and
// species concentrations, density; false when it cannot be converted.
bool convert(int ns, double h, double p, const double* w, double& t, double& ctot, double& rhos) {
  dw.size_to(ns);
  if (!(t > 0.0)) t = 1500.0;
  return state_from_enthalpy(ns, h, p, true, w, t, ctot, dw.c.data(), rhos);
}

[[noreturn]] void fail_start() {
  fio::write(iun6, "*", {" Error in HORIVA"});
  abnormal_end();
}

}  // namespace

void detonation_start(int nspec, double* s, double* f, int unit6) {
  const int ns = nspec;
  dw.size_to(ns);
  dw.tlast = 1500.0;
  bdeton.us = 2000.95;
  locs0d.ispec = 1;
  locs0d.ioff = 0;
  locs0d.ip = ns + 1;
  locs0d.imf = ns + 2;
  locs0d.imom = ns + 3;
  locs0d.ienth = ns + 4;
  const double t0 = s[ns];
  std::copy(s, s + ns, f);
  // Heat capacities and enthalpies at the initial temperature.
  double cpden = 0.0;
  species_thermo(ns, f, t0, dw.cp.data(), cpden, dw.h.data());
  double hden = 0.0;
  for (int i = 0; i < ns; ++i) hden += f[i] * dw.h[static_cast<std::size_t>(i)];
  if (!std::isfinite(hden) || !(cpden > 0.0)) fail_start();
  // Mass fractions and the state of the unshocked gas.
  double c0 = 0.0;
  for (int i = 0; i < ns; ++i) c0 += f[i];
  double rho0 = 0.0, hmix = 0.0, p0 = 0.0;
  int ierr = 0;
  mass_fractions(ns, t0, c0, f, dw.s.data(), rho0, hmix, p0, ierr);
  if (ierr > 0 || !(rho0 > 0.0) || !(p0 > 0.0)) fail_start();
  for (int i = 0; i < ns; ++i) s[i] = dw.s[static_cast<std::size_t>(i) + 2];

  const double w = rho0 / c0;
  const double h0 = hden / rho0;
  const double cp0 = cpden / c0;
  const double cv0 = cp0 - rgas;
  const double gamma = cp0 / cv0;
  const double a0 = std::sqrt(gamma * p0 / rho0);
  const double us = bdeton.us;
  const double mach = us / a0;
  fio::write(unit6, "*", {" GAMMA0 = ", gamma});
  fio::write(unit6, "*", {" SOUND0 = ", a0});
  // A front that does not outrun sound is no shock: the relations below then
  // give an expansion, a gas faster than the front and a negative Reynolds
  // number, and the integration fails at the front with no word of the cause.
  if (!(mach > 1.0)) {
    fio::write(unit6,
               "(' ',5X,'ERROR - DETONATION: THE SHOCK SPEED',1PE12.5,' M/S IS NOT ABOVE THE SPEED OF SOUND',"
               "1PE12.5,' M/S OF THE GAS AHEAD OF IT')",
               {us, a0});
  }

  // Normal-shock state.
  const double m2 = mach * mach;
  const double p = (2.0 * gamma * m2 / (gamma + 1.0) - (gamma - 1.0) / (gamma + 1.0)) * p0;
  const double rho = (gamma + 1.0) * rho0 * m2 / ((gamma - 1.0) * m2 + 2.0);
  const double v = rho0 * us / rho;
  const double t = p * w / (rho * rgas);
  const double h = us * us / 2.0 + h0 - v * v / 2.0;
  const double mflux = rho * v;
  const double mom = rho * v * v + p;
  const double htot = v * v / 2.0 + h;
  s[ns + 1] = mflux;
  s[ns + 2] = mom;
  s[ns + 3] = htot;

  // The relations above hold for the frozen heat capacity of the unshocked
  // gas; with the real enthalpy the ideal-gas row would not be satisfied at
  // the start.  The pressure is corrected at fixed fluxes of mass, momentum
  // and enthalpy (secant iteration), so that the integration starts from a
  // consistent state.
  double tt = t;
  auto gas_law = [&](double pp, double& temp, double& rr, double& vv) {
    vv = (mom - pp) / mflux;
    rr = mflux / vv;
    const double hh = htot - vv * vv / 2.0;
    double c = 0.0, rhos = 0.0;
    temp = tt;
    if (!(vv > 0.0) || !convert(ns, hh, pp, s, temp, c, rhos)) return std::nan("");
    return pp - rgas * rr * temp / (rhos / c);
  };
  double pa = p, pb = 1.01 * p, rr = rho, vv = v;
  double ga = gas_law(pa, tt, rr, vv), gb = gas_law(pb, tt, rr, vv);
  for (int it = 0; it < 60 && std::isfinite(ga) && std::isfinite(gb) && gb != ga; ++it) {
    const double pc = pb - gb * (pb - pa) / (gb - ga);
    pa = pb;
    ga = gb;
    pb = pc;
    gb = gas_law(pb, tt, rr, vv);
    if (std::abs(pb - pa) <= 1e-13 * std::abs(pb)) break;
  }
  if (!std::isfinite(gb) || !(pb > 0.0)) fail_start();
  const double pcons = pb;
  gas_law(pcons, tt, rr, vv);
  s[ns] = pcons;
  // The post-shock state that is integrated.
  fio::write(unit6, "*", {"rho,p,vau,t,h", rr, pcons, vv, tt, htot - vv * vv / 2.0});
  fio::write(unit6, "*", {" ---- ", std::span<const double>(s, static_cast<std::size_t>(ns + 4))});

  // Tube constants at the post-shock state.
  const double eta = 2.67e-6 * std::sqrt(w * tt) / 4.0;
  bdeton.diam = 0.01;
  bdeton.eta = eta;
  bdeton.rey = (us - vv) * rr * bdeton.diam / eta;
  bdeton.tw = tt;
  bdeton.vel = vv;
  fio::write(unit6, "*", {" tudi,rey,eta", bdeton.diam, bdeton.rey, eta});
}

void detdes(int /*neq*/, int ns, double /*t*/, const double* y, double* f, double* rpar, int* /*ipar*/, int& ierr) {
  ierr = 0;
  dw.size_to(ns);
  const double p = y[locs0d.ip - 1];
  const double m = y[locs0d.imf - 1];
  const double v = (y[locs0d.imom - 1] - p) / m;
  // Writes the global `bdeton`: velocity here, wall stress and heat flux and
  // the sonic-point diagnostics below.
  bdeton.vel = v;
  const double rho = m / v;
  const double h = y[locs0d.ienth - 1] - v * v / 2.0;

  if (boptl.itemp != 0) {
    fio::write(iun6, "('0',2X)");
    model_abnormal_end(iun6);
  }

  // Thermodynamic state of the flow.
  const double* w = y + locs0d.ispec - 1 + locs0d.ioff;
  double temp = dw.tlast, c = 0.0, rhos = 0.0;
  if (!std::isfinite(p) || !std::isfinite(m) || !std::isfinite(h) || m == 0.0 || v == 0.0 ||
      !convert(ns, h, p, w, temp, c, rhos)) {
    ierr = 1;
    return;
  }
  dw.tlast = temp;
  double cmix = 0.0;
  species_thermo(ns, dw.c.data(), temp, dw.cp.data(), cmix, dw.h.data());
  const double cpmass = cmix / rho;
  const double cpm = cmix / c;

  // Species rows: dw_i/dx = omega_i W_i / (rho v).
  species_rates(ns, c, dw.c.data(), temp, rpar, f, mnreac, dw.rates.data());
  for (int i = 0; i < ns; ++i) f[i] = f[i] * molar_mass(i + 1) / m;

  // Ideal-gas law between the flow density and the thermodynamic state.
  const double xm = rhos / c;
  f[locs0d.ip - 1] = p - rgas * rho * temp / xm;

  // Wall friction and heat transfer (Blasius friction factor).
  const double fric = 0.3164 / std::pow(bdeton.rey, 0.25);
  const double du = bdeton.us - v;
  bdeton.tauw = fric * rho * du * du / 2.0;
  bdeton.qw = fric * rho * du * (cpmass * (temp - bdeton.tw) + du * du / 2.0);
  const double d = bdeton.diam;
  f[locs0d.imf - 1] = 0.0;
  f[locs0d.imom - 1] = 4.0 * bdeton.tauw / d;
  f[locs0d.ienth - 1] = 4.0 * (bdeton.tauw * bdeton.us - bdeton.qw) / (d * m);

  // Diagnostics of the flow (sonic point watch); they do not enter F.
  const double cvm = cpm - rgas;
  const double gamma = cpm / cvm;
  bdeton.sound = std::sqrt(gamma * p / rho);
  double sigma = 0.0;
  for (int i = 0; i < ns; ++i) {
    sigma += rho / (c * molar_mass(i + 1)) * f[i] * (dw.h[static_cast<std::size_t>(i)] / (cpm * temp) - 1.0);
  }
  const double u1 = 4.0 * bdeton.tauw * v / (rho * d);
  const double u2 = 4.0 * (gamma - 1.0) * (bdeton.qw - bdeton.tauw / du) / (rho * d);
  const double u3 = gamma * p * v * sigma / rho;
  bdeton.uu = u1 + u2 + u3;
  bdeton.vv = v * v - bdeton.sound * bdeton.sound;
}

void detrig(int /*n*/, int /*nzv*/, double t, const double* y, double* f, double* /*b*/, int* /*ir*/, int* /*ic*/,
            double* rpar, int* ipar, int& ifcn, int* /*iwu*/) {
  TrialEvaluation trial;
  int ierr = 0;
  detdes(ipar[kNeq], ipar[kNspec], t, y, f, rpar, ipar, ierr);
  if (ierr > 0) trial.fail();
  trial.tell_limex(ifcn);
}

void detlef(int n, double* b, int* ir, int* ic) {
  for (int i = 1; i <= n; ++i) {
    ir[i - 1] = i;
    ic[i - 1] = i;
    b[i - 1] = 1.0;
  }
  if (locs0d.ip >= 1 && locs0d.ip <= n) b[locs0d.ip - 1] = 0.0;
}

void detres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar) {
  int ifcn = 0;
  detrig(ipar[kNeq], 0, t, y, delta, nullptr, nullptr, nullptr, rpar, ipar, ifcn, nullptr);
  // A state that cannot be evaluated makes the integrator reject the step.
  if (ifcn == limex::kRightFailed) {
    ires = dassl::kIresRetry;
    return;
  }
  const int ns = ipar[kNspec];
  for (int i = 0; i < ns; ++i) delta[i] = yprime[i] - delta[i];
  for (const int r : {locs0d.imf, locs0d.imom, locs0d.ienth}) delta[r - 1] = yprime[r - 1] - delta[r - 1];
}

double detonation_velocity(const double* y) {
  return (y[locs0d.imom - 1] - y[locs0d.ip - 1]) / y[locs0d.imf - 1];
}

void detonation_concentrations(int nspec, const double* y, double ctot, double* c) {
  const double* w = y + locs0d.ispec - 1 + locs0d.ioff;
  double moles = 0.0;  // mol/kg
  for (int i = 0; i < nspec; ++i) moles += w[i] / molar_mass(i + 1);
  for (int i = 0; i < nspec; ++i) c[i] = moles > 0.0 ? ctot * (w[i] / molar_mass(i + 1)) / moles : 0.0;
}

const std::string* state_names(const std::string* nsymb, int nspec, int neq) {
  if (boptl.ideton == 0) return nsymb;
  static std::vector<std::string> names;
  names.assign(nsymb, nsymb + neq);
  const char* flux[4] = {" P (PA) ", "RHO*V   ", "P+RHO*V2", "H+V*V/2 "};
  for (int k = 0; k < 4 && nspec + k < neq; ++k) names[static_cast<std::size_t>(nspec + k)] = flux[k];
  return names.data();
}

void detonation_point(int nspec, const double* y, double& t, double& ctot, double& pbar) {
  const double p = y[locs0d.ip - 1];
  const double m = y[locs0d.imf - 1];
  const double v = (y[locs0d.imom - 1] - p) / m;
  const double h = y[locs0d.ienth - 1] - v * v / 2.0;
  double rhos = 0.0;
  double tt = t, cc = ctot;
  if (convert(nspec, h, p, y + locs0d.ispec - 1 + locs0d.ioff, tt, cc, rhos)) {
    t = tt;
    ctot = cc;
  }
  pbar = p / 1.0e5;
}

}  // namespace qelsim
