// Exothermic centre: a hot spot that reacts like a homogeneous mixture and,
// once its pressure exceeds the initial pressure, expands into its
// surroundings at the speed of a simple expansion wave.  Its source terms,
// the record of its state per output point and the two summary files.

#include <algorithm>
#include <cmath>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/reactor/centre.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

Bexcal bexcal;
Bexout bexout;

void excini(int neq, int ns, double t, int /*unit*/, const Binit& init, const double* c, double ctot, double cp,
            double sh, double somega, double /*v*/, double temp, const double* omega, double* f) {
  const double v0 = init.v0, p0 = init.p0;
  const int n = spopt1.icent;
  const double p = ctot * rgas * temp;
  const double gamma = cp / (cp - rgas);
  const double alpha = (gamma - 1.0) / (2.0 * gamma);
  // Writes the global centre state `bexcal` (and its accepted step when the
  // evaluation closes one).
  auto& e = bexcal;
  auto& a = e.acc;
  double rho = 0.0;
  for (int i = 0; i < ns; ++i) rho += c[i] * molar_mass(i + 1);
  const bool start = e.restart || (t < 1e-15 && !(e.rho0 > 0.0));
  if (start) {
    e.tlast = 1e-99;
    a = {};
    a.t = t;
    e.r0 = v0;
    e.rho0 = rho;
  }
  const double xm = rho / ctot;
  const double sound = std::sqrt(gamma * rgas * temp / xm);
  if (start) e.a0 = sound;
  // Velocity of the expansion wave driven by the pressure ratio (negative,
  // a compression, while the pressure is below the initial one).
  const double u = 2.0 * sound / (gamma - 1.0) * (std::pow(p / p0, alpha) - 1.0);
  // The centre keeps its mass, so its volume (R^n) goes with 1/rho: the
  // radius is a function of the integrated state and shares its error
  // control, whichever integrator and however many evaluations.
  e.rc = e.r0 * std::pow(e.rho0 / rho, 1.0 / n);
  // Relative volume change of the centre (planar, cylindrical, spherical).
  const double erel = e.rc > 0.0 ? n * u / e.rc : 0.0;
  for (int i = 0; i < ns; ++i) f[i] = omega[i] - c[i] * erel;
  const double h1 = (rgas * temp * somega - sh) / ctot;
  const double h2 = erel * rgas * temp;
  f[neq - 1] = (h1 - h2) / (cp - rgas);
  // The chemical rise and the expansion cooling move from the last accepted
  // step to t by the trapezoidal rule.
  const double dt = start ? 0.0 : t - a.t;
  e.qdot = std::max(0.0, h1 / (cp - rgas));
  const double dw = h2 / (cp - rgas);
  if (start) {
    a.dq = e.qdot;
    a.dw = dw;
  }
  e.q = a.q + 0.5 * dt * (a.dq + e.qdot);
  e.w = std::max(0.0, a.w + 0.5 * dt * (a.dw + dw));
  if (e.accepting) a = {t, e.q, e.w, e.qdot, dw};
}

namespace {

// Specific internal energy (J/kg), pressure (Pa) and specific volume
// (m^3/kg) of the centre's gas in state y (concentrations, temperature).
void centre_energy(int ns, const double* y, double& u, double& p, double& v, double& cv) {
  static std::vector<double> cp, h;
  cp.resize(static_cast<std::size_t>(ns));
  h.resize(static_cast<std::size_t>(ns));
  const double temp = std::max(y[ns], 10.0);
  double ctot = 0.0, rho = 0.0, sumh = 0.0, cpmix = 0.0;
  for (int i = 0; i < ns; ++i) {
    ctot += y[i];
    rho += y[i] * molar_mass(i + 1);
  }
  species_thermo(ns, y, temp, cp.data(), cpmix, h.data());
  for (int i = 0; i < ns; ++i) sumh += y[i] * h[static_cast<std::size_t>(i)];
  p = ctot * rgas * temp;
  v = 1.0 / rho;
  u = (sumh - p) / rho;
  cv = (cpmix - ctot * rgas) / rho;
}

}  // namespace

bool excstp(int neq, double t, const double* y, double* rpar, int* ipar, bool first) {
  static std::vector<double> f;
  f.resize(static_cast<std::size_t>(neq));
  int n = neq;
  bexcal.accepting = true;
  bexcal.restart = first;
  hordes(n, t, y, f.data(), rpar, ipar);
  bexcal.accepting = false;
  bexcal.restart = false;
  // The gas of the centre is closed and adiabatic: u + work stays u0.
  auto& b = bexcal.bal;
  const int ns = neq - 1;
  double u = 0.0, p = 0.0, v = 0.0, cv = 0.0;
  centre_energy(ns, y, u, p, v, cv);
  if (first) {
    const double rtol = b.rtol;
    b = {};
    b.u0 = u;
    b.p = p;
    b.v = v;
    b.rtol = rtol;
    return true;
  }
  b.work += 0.5 * (p + b.p) * (v - b.v);
  b.p = p;
  b.v = v;
  // Scale: the largest change of the internal energy so far, at least the
  // thermal energy cv T of the gas (the integrators hold T to RTOL of itself).
  b.scale = std::max(b.scale, std::max(std::abs(u - b.u0), cv * y[ns]));
  b.error = std::abs(u - b.u0 + b.work) / b.scale;
  return b.error <= std::max(10.0 * b.rtol, 1e-3);
}

double excbal() { return bexcal.bal.error; }

bool excres(double tspan, double rtol) {
  bexcal.bal.rtol = rtol;
  return bexcal.r0 >= 1e-12 * bexcal.a0 * tspan;
}

void exccal(double t, int n) {
  if (n >= 1 && n <= mnexpt) {
    const auto j = static_cast<std::size_t>(n - 1);
    bexout.rad[j] = bexcal.rc;
    bexout.qdot[j] = bexcal.qdot;
    bexout.q[j] = bexcal.q;
    bexout.w[j] = bexcal.w;
  }
  bexcal.tlast = t;
}

void excout(int /*unit*/, int npts, const double* temp, const double* pres, const double* time) {
  // Only the recorded points of the history take part.
  const int np = std::min(npts, mnexpt);
  double pmax = 0.0, qdmax = 0.0, tmax = 0.0, qmax = 0.0;
  for (int i = 0; i < np; ++i) {
    const auto j = static_cast<std::size_t>(i);
    pmax = std::max(pmax, pres[i]);
    if (bexout.qdot[j] > qdmax) {
      qdmax = bexout.qdot[j];
      tmax = time[i] - time[0];
    }
    qmax = std::max(qmax, bexout.q[j]);
  }
  // Induction time: the last point before the maximum power whose heating
  // rate is still at most 5 % of the maximum (0 when there is none).
  const double frac = static_cast<double>(0.05f);
  double ti = 0.0;
  for (int i = 0; i < np; ++i) {
    if (time[i] < time[0] + tmax && bexout.qdot[static_cast<std::size_t>(i)] <= frac * qdmax) ti = time[i] - time[0];
  }
  const double te = tmax - ti;
  const double pratio = np > 0 ? pmax / pres[0] : 0.0;

  if (fio::is_open(iun60)) fio::close(iun60);
  fio::open(iun60, "Extcenter.dat", fio::OpenStatus::unknown, fio::Position::rewind);
  fio::rewind(iun60);
  fio::write(iun60, "('<',5X,'SIMULATION OF AN EXOTHERMIC CENTER AND ITS',' DYNAMIC BEHAVIOUR')");
  fio::write(iun60, "*");
  fio::write(iun60, "(1(1X,A28,1PE10.3))", {"INDUCTOIN DELAY TIME TI [s]:", ti});
  fio::write(iun60, "(1(1X,A28,1PE10.3))", {"EXCITATION TIME TE [s]:     ", te});
  fio::write(iun60, "*");
  fio::write(iun60, "(1(1X,A28,1PE10.3))", {"MAX. CHEMICAL POWER [K/s]:  ", qdmax});
  fio::write(iun60, "(1(1X,A28,1PE10.3))", {"MAX PRESSURE RATIO [-]:     ", pratio});
  fio::write(iun60, "*");
  fio::write(iun60,
             "(1X,'   t(s)   ',2X,' Rcen (m) ',2X,'Pcen (bar)',2X,' Tcen (K) ',2X,' Qdot (ex)',2X,'  Q (ex)  ',2X,"
             "'   pdV    ')");
  for (int i = 0; i < np; ++i) {
    const auto j = static_cast<std::size_t>(i);
    fio::write(
        iun60, "(1X,1PE10.4,2X,1PE10.4,2X,1PE10.4,2X,1PE10.4,2X,1PE10.4,2X,1PE10.4,2X,1PE10.4)",
        {time[i], bexout.rad[j], pres[i], temp[i], bexout.qdot[j] / qdmax, bexout.q[j] / qmax, bexout.w[j] / qmax});
  }
  fio::close(iun60);

  if (fio::is_open(iun61)) fio::close(iun61);
  fio::open(iun61, "Extinit.dat", fio::OpenStatus::unknown, fio::Position::rewind);
  fio::rewind(iun61);
  fio::write(iun61,
             "(1X,' Rcen (m) ',2X,'Pcen (bar)',2X,' Tcen (K) ',2X,'  Q (ex)  ',2X,' Tign (s) ',2X,'ex TIME(s)',2X,"
             "'   ???    ')");
  fio::write(iun61, "(1X,7(1PE10.3,2X))",
             {np > 0 ? bexout.rad[0] : 0.0, np > 0 ? pres[0] : 0.0, np > 0 ? temp[0] : 0.0, ti, te, qdmax, pratio});
  fio::close(iun61);
}

}  // namespace qelsim
