// Equations of the homogeneous single-zone reactor and their adapters to the
// integrators: species balances at prescribed pressure or volume with the
// energy equation, or with a prescribed temperature.
//
// State Y: species concentrations c_i (mol/m^3), then the temperature T (K)
// when the energy equation is solved.  Units SI: p in Pa, V in m^3, t in s,
// production rates omega_i in mol/(m^3 s), molar enthalpies h_i in J/mol.
// The equations with their derivation: qelsim/reactor/README.md.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/kc_floor.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/reactor/centre.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace {

// The work of evaluations outside every integration, and the work in use.
SingleZoneWork own_work;
SingleZoneWork* current_work = &own_work;

// The rate factors of RPAR the equations read (sensitivities of reactions).
std::pair<const double*, int> rate_factors(const double* rpar) {
  const int ncor = bsens.nrsen();
  if (ncor <= 0) return {nullptr, 0};
  return {rpar + (bsens.iprsen() - 1), ncor};
}

// A(0..n) and B(0..n) hold the same bits (one pass without early exit).
bool same_bits(const double* a, const double* b, int n) {
  std::uint64_t diff = 0;
  for (int i = 0; i < n; ++i) diff |= std::bit_cast<std::uint64_t>(a[i]) ^ std::bit_cast<std::uint64_t>(b[i]);
  return diff == 0;
}

// The memo holds the residual at exactly these inputs.
bool memo_holds(const SingleZoneWork::ResidualMemo& memo, int neq, double t, const double* y,
                const double* yprime, const double* fcor, int ncor, const int* ipar) {
  return memo.valid && memo.neq == neq && memo.ieq == ipar[kIeq] && memo.nr == ipar[kNr] &&
         same_bits(&memo.t, &t, 1) && static_cast<int>(memo.fcor.size()) == ncor &&
         same_bits(memo.y.data(), y, neq) && same_bits(memo.yprime.data(), yprime, neq) &&
         same_bits(memo.fcor.data(), fcor, ncor);
}

}  // namespace

SingleZoneWorkScope::SingleZoneWorkScope(SingleZoneWork& work) : previous_(current_work) { current_work = &work; }
SingleZoneWorkScope::~SingleZoneWorkScope() { current_work = previous_; }

void hordes(int& neq, double t, const double* y, double* f, double* rpar, int* ipar) {
  SingleZoneWork& hw = *current_work;
  hw.memo.valid = false;
  neq = ipar[kNeq];
  // Temperature (profile or state).
  double temp = 0.0, dtdt = 0.0;
  if (boptl.itemp == 1) {
    horvar(iun6, 3, t, temp, dtdt);
  } else {
    temp = y[neq - 1];
  }
  double p = 0.0, dpdt = 0.0, v = 0.0, dvdt = 0.0;
  if (boptl.ipres == 1) horvar(iun6, 1, t, p, dpdt);
  if (boptl.ivol == 1) horvar(iun6, 2, t, v, dvdt);
  // The integrators evaluate trial states (Newton iterates, difference-Jacobian
  // perturbations, steps about to be rejected) whose temperature may be near
  // zero or negative; there exp(-E/RT), T^b, the NASA polynomials and the 1/T
  // terms below have no meaning.  The floor keeps those evaluations finite;
  // the state itself keeps its value.
  temp = std::max(temp, 10.0);

  const int ns = boptl.itemp == 1 ? neq : neq - 1;
  double c = 0.0;
  for (int i = 0; i < ns; ++i) {
    hw.c[static_cast<std::size_t>(i)] = y[i];
    c += y[i];
  }
  // The elementary rates are read only when they are stored.
  species_rates(ns, c, hw.c.data(), temp, rpar, hw.omega.data(), mnreac,
                bicres.istore != 0 ? hw.rates.data() : nullptr);
  if (bicres.istore != 0) {
    // Writes the global rate store `brates` (elementary rates, mol/(m^3 s), and their time).
    brates.time = t;
    std::copy(hw.rates.begin(), hw.rates.begin() + ipar[kNr], brates.rates.begin());
  }
  if (boptl.icompl != 0) horwre(ns, c, y, temp, iun6, hw.omega.data());
  // S_omega = sum of omega_i (mol/(m^3 s)): the change of the total
  // concentration by reaction.  cp: molar heat capacity of the mixture
  // (J/(mol K)), from C = sum of c_i cp_i; S_h = sum of omega_i h_i, the heat
  // release term (W/m^3); both not needed with a prescribed temperature.  The
  // sums in one loop, each in the order of the species.
  const double* om = hw.omega.data();
  double sumrat = 0.0;
  if (boptl.itemp == 0) {
    const double* cpi = nullptr;
    const double* hi = nullptr;
    species_thermo_at(ns, y, temp, cpi, hi);
    double cpmix = 0.0, sumh = 0.0;
    for (int i = 0; i < ns; ++i) {
      sumrat += om[i];
      cpmix += cpi[i] * y[i];
      sumh += om[i] * hi[i];
    }
    hw.cpmol = cpmix / c;
    hw.sumh = sumh;
  } else {
    for (int i = 0; i < ns; ++i) sumrat += om[i];
  }
  const double cp = hw.cpmol;
  const double sumh = hw.sumh;

  // Exothermic centre: its own source terms replace the equations below.
  if (spopt1.icent > 0) {
    excini(neq, ns, t, iun6, binit, y, c, cp, sumh, sumrat, v, temp, om, f);
    return;
  }

  // Species: dc_i/dt = omega_i - c_i (dV/dt)/V, reaction plus dilution by
  // expansion; at prescribed pressure (dV/dt)/V follows from the ideal-gas law,
  // S_omega/c + (dT/dt)/T - (dp/dt)/p.
  switch (ipar[kIeq]) {
    case kPressure: {
      // p(t) prescribed; energy: c cp dT/dt = dp/dt - S_h (K/s).  dT/dt
      // substituted into the expansion rate gives (1 - R/cp) on (dp/dt)/p,
      // as c T = p/R.
      const double rr = (1.0 - rgas / cp) * dpdt / p - sumrat / c + sumh / (cp * c * temp);
      for (int i = 0; i < ns; ++i) f[i] = om[i] + rr * y[i];
      f[neq - 1] = (dpdt - sumh) / (c * cp);
      break;
    }
    case kVolume: {
      // V(t) prescribed; energy through the internal energies h_i - R T:
      // c (cp - R) dT/dt = R T S_omega - S_h - c R T (dV/dt)/V (K/s).
      for (int i = 0; i < ns; ++i) f[i] = om[i] - y[i] * dvdt / v;
      f[neq - 1] = ((rgas * temp * sumrat - sumh) / c - rgas * temp * dvdt / v) / (cp - rgas);
      break;
    }
    case kPressureTemp: {
      // p(t) and T(t) prescribed: species equations only, T from its profile.
      const double rr = dpdt / p - sumrat / c - dtdt / temp;
      for (int i = 0; i < ns; ++i) f[i] = om[i] + rr * y[i];
      break;
    }
    case kVolumeTemp: {
      // V(t) and T(t) prescribed: species equations only.
      for (int i = 0; i < ns; ++i) f[i] = om[i] - y[i] * dvdt / v;
      break;
    }
    default:
      break;
  }
}

void horres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar,
            int* ipar) {
  int neq = ipar[kNeq];
  const auto [fcor, ncor] = rate_factors(rpar);
  SingleZoneWork::ResidualMemo& memo = current_work->memo;
  // With the rate store on, the evaluation itself is wanted: it writes `brates`.
  if (bicres.istore == 0 && memo_holds(memo, neq, t, y, yprime, fcor, ncor, ipar)) {
    std::copy_n(memo.delta.data(), neq, delta);
    return;
  }
  const TrialEvaluation trial;
  hordes(neq, t, y, delta, rpar, ipar);
  if (trial.refused()) {
    trial.tell_dassl(ires);
    return;
  }
  for (int i = 0; i < neq; ++i) delta[i] = yprime[i] - delta[i];
  // The exothermic centre keeps state of its own from one evaluation to the next.
  if (spopt1.icent > 0) return;
  memo.neq = neq;
  memo.ieq = ipar[kIeq];
  memo.nr = ipar[kNr];
  memo.t = t;
  memo.y.assign(y, y + neq);
  memo.yprime.assign(yprime, yprime + neq);
  memo.delta.assign(delta, delta + neq);
  memo.fcor.assign(fcor, fcor + ncor);
  memo.valid = true;
}

void horrig(int /*n*/, int /*nzv*/, double t, const double* y, double* f, double* /*b*/, int* /*ir*/, int* /*ic*/,
            double* rpar, int* ipar, int& ifcn, int* /*iwu*/) {
  int neq = ipar[kNeq];
  const TrialEvaluation trial;
  hordes(neq, t, y, f, rpar, ipar);
  trial.tell_limex(ifcn);
}

void check_accepted_state(long long& underflows, double t, const double* y, double* rpar, int* ipar) {
  if (!kc_refusals_since(underflows)) return;
  // Some evaluation of the step was rejected for an equilibrium constant
  // that came out 0: at the state the integrator accepted, the message
  // ends the run.
  int neq = ipar[kNeq];
  std::vector<double> f(static_cast<std::size_t>(neq));
  hordes(neq, t, y, f.data(), rpar, ipar);
}

void horlef(int n, double* b, int* ir, int* ic) {
  for (int i = 1; i <= n; ++i) {
    ir[i - 1] = i;
    ic[i - 1] = i;
    b[i - 1] = 1.0;
  }
}

void horeul(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail) {
  const TrialEvaluation trial;
  hordes(n, t, y, dy, rpar, ipar);
  trial.tell_eulex(ifail);
}

}  // namespace qelsim
