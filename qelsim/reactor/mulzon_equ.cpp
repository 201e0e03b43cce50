// Multi-zone equations B(y) y' = F(t, y): every zone is an ideal-gas reactor
// of constant mass; the zones share one pressure and fill the total volume
// together; heat flows between neighbouring zones and to the wall.  The
// residual for DASSL and the right-hand side with its mass matrix for LIMEX.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/kc_floor.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/reactor/wall.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace limex = diviva::limex;
namespace dassl = diviva::dassl;

namespace {

// The last conversion of a zone's state into temperature and
// concentrations.  The columns of a difference Jacobian change a few zones
// at a time; a zone whose state and start temperature are those of its last
// conversion gets that conversion's results again.
struct ZoneState {
  std::vector<double> in;  // h, rho, the mass fractions and the start temperature
  std::vector<double> c;   // concentrations
  double t = 0.0, ctot = 0.0, rho = 0.0;
  bool ok = false;
  std::uint64_t version = 0;  // species_data_version of the conversion
  bool kept = false;
};

// The last production rates of a zone that the mechanism view formed in
// full, with their arguments (bits of T, total and species concentrations).
struct ZoneRates {
  bool kept = false;
  std::uint64_t t = 0, version = 0;
  double ctot = 0.0;
  std::vector<double> c, omega;
};

// The order of the view's evaluations.  The view forms the rates of a call
// again from its last evaluation in full (its base) where only the
// concentrations changed, which rounds differently; a call with another
// temperature than the base's is evaluated in full, and its rates depend on
// (T, ctot, c) alone.  While every call has another temperature than the
// call before it, each is evaluated in full, and a zone whose arguments are
// those of its last rates gets them again without a call, exactly, provided
// the calls the view does see keep the same bases where it matters: a call
// left out is made after all (make_up_left_out) before a call with its
// temperature or with that of the view's actual base.  Once two calls in a row share a
// temperature (or multipliers of sensitivities are in use), every call goes
// to the view.  Outside a trial a floored equilibrium constant ends the run
// at the first call of its temperature, and inside one (qelsim/trial.h) the
// rates of such a call are not kept, so no call left out would have
// written its message or counted its constant.
struct RatesOrder {
  std::uint64_t version = ~0ULL;  // species_data_version the order belongs to
  bool exact = true;              // calls in a row always had other temperatures
  bool any = false;               // a call was made (or left out) since the start
  std::uint64_t prev_t = 0;       // temperature of the call before
  int prev_left_out = 0;          // its zone when it was left out, else 0
  bool any_made = false;
  std::uint64_t made_t = 0;       // temperature of the view's last call
};

// Where a zone's first temperature search of a data set starts (K), and the
// molar mass (kg/mol) a zone has before its first conversion.
constexpr double kStartTemperature = 300.0;
constexpr double kStartMolarMass = 0.029;

// The zone models' view of the mechanism: its equilibrium constants blend
// the two polynomial sets of a species within kSwitchBlendHalfWidth of the
// switch temperature, as zone_species_thermo blends the enthalpies.
ModelMechanismView zone_view{kSwitchBlendHalfWidth};

// Work storage kept between evaluations.
struct MulWork {
  std::vector<double> z, dz, s, c, rates, tz, xm, zm;
  std::vector<ZoneState> zone;  // per zone 1..NZONE
  std::vector<ZoneRates> zone_rates;  // per zone 1..NZONE
  RatesOrder order;
  std::vector<double> made_c, made_omega;  // arguments and results of a call made up
  bool failed = false;  // a zone state could not be converted in the last evaluation
  // The zone whose state last could not be converted (0: none since it was
  // forgotten), and the time of that evaluation.
  int unconverted = 0;
  double unconverted_time = 0.0;
  // Surface-to-volume ratio (1/m) the wall laws take: the data set's at the
  // start of an integration (NaN until the first evaluation takes it),
  // then the chamber's as the engine laws 2 and 3 last computed it.
  double sv = std::numeric_limits<double>::quiet_NaN();
  void size_to(int ns, int nzone) {
    if (static_cast<int>(z.size()) < ns + 2) {
      z.assign(static_cast<std::size_t>(ns) + 2, 0.0);
      dz.assign(static_cast<std::size_t>(ns) + 2, 0.0);
      s.assign(static_cast<std::size_t>(ns) + 2, 0.0);
      c.assign(static_cast<std::size_t>(ns) + static_cast<std::size_t>(diviva::bnreac.nm) + 8, 0.0);
      rates.assign(mnreac, 0.0);
    }
    if (static_cast<int>(tz.size()) < nzone + 2) {
      tz.assign(static_cast<std::size_t>(nzone) + 2, kStartTemperature);
      xm.assign(static_cast<std::size_t>(nzone) + 2, kStartMolarMass);
      zm.assign(static_cast<std::size_t>(nzone) + 2, 0.0);
      zone.resize(static_cast<std::size_t>(nzone) + 1);
      zone_rates.resize(static_cast<std::size_t>(nzone) + 1);
    }
  }
};
MulWork mw;

// state_from_enthalpy for z = (h, rho, w) at constant density, from the
// start temperature t, into mw.c; with the zone's last conversion where it
// has the same arguments (compared bit for bit).
bool zone_state(ZoneState* last, int ns, const double* z, double& t, double& ctot, double& rho) {
  if (last == nullptr) return state_from_enthalpy(ns, z[0], z[1], false, z + 2, t, ctot, mw.c.data(), rho);
  const auto n = static_cast<std::size_t>(ns) + 2;
  const bool same = last->kept && last->version == species_data_version() && last->in.size() == n + 1 &&
                    std::memcmp(last->in.data(), z, n * sizeof(double)) == 0 &&
                    std::memcmp(&last->in[n], &t, sizeof(double)) == 0;
  if (!same) {
    last->in.assign(z, z + n);
    last->in.push_back(t);
    last->c.resize(static_cast<std::size_t>(ns));
    last->t = t;
    last->ok = state_from_enthalpy(ns, z[0], z[1], false, z + 2, last->t, last->ctot, last->c.data(), last->rho);
    last->version = species_data_version();
    last->kept = true;
  }
  if (!last->ok) return false;
  t = last->t;
  ctot = last->ctot;
  rho = last->rho;
  std::copy(last->c.begin(), last->c.end(), mw.c.begin());
  return true;
}

// Makes the view's call of the zone left out just before (see RatesOrder).
void make_up_left_out(int ns, double* rpar) {
  RatesOrder& o = mw.order;
  if (o.prev_left_out == 0) return;
  const ZoneRates& p = mw.zone_rates[static_cast<std::size_t>(o.prev_left_out)];
  mw.made_c.resize(mw.c.size());
  mw.made_omega.resize(static_cast<std::size_t>(ns));
  std::copy(p.c.begin(), p.c.end(), mw.made_c.begin());
  species_rates(zone_view, ns, p.ctot, mw.made_c.data(), std::bit_cast<double>(p.t), rpar, mw.made_omega.data(),
                mw.rates.data());
  o.made_t = p.t;
  o.any_made = true;
  o.prev_left_out = 0;
}

// species_rates at the concentrations in mw.c for zone l (0: none), or the
// zone's last rates where they are the same call (see RatesOrder).
void zone_species_rates(int l, int ns, double ctot, double t, double* rpar, double* omega) {
  RatesOrder& o = mw.order;
  const std::uint64_t version = species_data_version();
  if (o.version != version) {
    o = RatesOrder{};
    o.version = version;
  }
  const std::uint64_t tb = std::bit_cast<std::uint64_t>(t);
  if (bsens.nrsen() > 0 || (o.any && tb == o.prev_t)) {
    if (o.exact) make_up_left_out(ns, rpar);
    o.exact = false;
  }
  ZoneRates* last = l > 0 ? &mw.zone_rates[static_cast<std::size_t>(l)] : nullptr;
  const auto n = static_cast<std::size_t>(ns);
  if (o.exact && o.any && last != nullptr && last->kept && last->version == version && last->t == tb &&
      tb != o.made_t && std::bit_cast<std::uint64_t>(last->ctot) == std::bit_cast<std::uint64_t>(ctot) &&
      std::memcmp(last->c.data(), mw.c.data(), n * sizeof(double)) == 0) {
    std::copy(last->omega.begin(), last->omega.end(), omega);
    o.prev_t = tb;
    o.prev_left_out = l;
    return;
  }
  if (o.exact && o.prev_left_out != 0 && o.any_made && tb == o.made_t) make_up_left_out(ns, rpar);
  // In full for certain: another temperature than the call before, whose
  // evaluation (made or left out) is the view's base.
  const bool full = o.exact && o.any;
  if (last != nullptr && full) {
    last->c.assign(mw.c.data(), mw.c.data() + n);
    last->ctot = ctot;
    last->t = tb;
    last->version = version;
  }
  const long long refusals = diviva::kc_trial_underflows();
  species_rates(zone_view, ns, ctot, mw.c.data(), t, rpar, omega, mw.rates.data());
  // Rates with an equilibrium constant that came out 0 in a trial are not
  // kept: every evaluation that would take them must be refused too, and
  // only the call itself counts the constant.
  const bool floored = diviva::kc_trial_underflows() != refusals;
  if (last != nullptr) {
    last->kept = full && !floored;
    if (last->kept) last->omega.assign(omega, omega + n);
  }
  o.any = true;
  o.prev_t = tb;
  o.prev_left_out = 0;
  o.any_made = true;
  o.made_t = tb;
}

// mulore for zone l (0: none) with its conversion kept in `last` (none: nullptr).
void zone_rates(int l, ZoneState* last, int& nspec, const double* z, double* dz, double& xm, double& temp,
                double* rpar, int* ipar, int& ierr, int nfile6) {
  nspec = ipar[kNspec];
  const int ns = nspec;
  ierr = 0;
  if (boptl.itemp != 0) {
    fio::write(nfile6, "('0',2X)");
    model_abnormal_end(nfile6);
  }
  mw.size_to(ns, locsm.nzone);
  double ctot = 0.0, rho = 0.0;
  double tt = temp;
  if (!zone_state(last, ns, z, tt, ctot, rho)) {
    fio::write(nfile6, "*", {" IEX", 1});
    ierr = 1;
    return;
  }
  temp = tt;
  xm = rho / ctot;
  zone_species_rates(l, ns, ctot, temp, rpar, dz + 2);
  for (int i = 1; i <= ns; ++i) dz[1 + i] = molar_mass(i) * dz[1 + i] / rho;
  dz[0] = 0.0;
  dz[1] = 0.0;
}

[[noreturn]] void count_mismatch(const char* what, int got, int want) {
  fio::write(iun6, "(' ',5X,'ERROR - ',A,': ',I8,' MASS-MATRIX ENTRIES INSTEAD OF ',I8)", {what, got, want});
  abnormal_end();
}

}  // namespace

void forget_zone_evaluations() {
  for (ZoneState& z : mw.zone) z.kept = false;
  for (ZoneRates& r : mw.zone_rates) r.kept = false;
  mw.order = RatesOrder{};
  // The temperature searches start again from where the first data set
  // starts them: a search converges to the last bits from where it starts,
  // and ignition carries such differences into the printed digits.
  std::fill(mw.tz.begin(), mw.tz.end(), kStartTemperature);
  std::fill(mw.xm.begin(), mw.xm.end(), kStartMolarMass);
  mw.sv = std::numeric_limits<double>::quiet_NaN();
}

int unconverted_zone(double& time) {
  time = mw.unconverted_time;
  return mw.unconverted;
}

void forget_unconverted_zone() { mw.unconverted = 0; }

void mulore(int& nspec, int /*neqr*/, double /*t*/, const double* z, double* dz, double& xm, double& temp, double* rpar,
            int* ipar, int& ierr, int nfile6) {
  zone_rates(0, nullptr, nspec, z, dz, xm, temp, rpar, ipar, ierr, nfile6);
}

namespace {
long long zone_evaluations = 0;
}  // namespace

long long zone_equation_evaluations() { return zone_evaluations; }

void muldes(int neqr, int nzone, int nspec, double t, const double* y, double* f, double* rpar, int* ipar) {
  ++zone_evaluations;
  mw.size_to(nspec, nzone);
  mw.failed = false;
  // Total volume from the crank drive or the volume profile.
  double vtot = 0.0, dvdt = 0.0;
  if (spopt1.iengin > 0) {
    calvol(iun6, t, vtot, dvdt);
  } else {
    horvar(iun6, 2, t, vtot, dvdt);
  }
  const Locsm& L = locsm;
  const diviva::Array2<const double> Y(y, neqr, nzone);  // Y(word, zone)
  const diviva::Array2<double> F(f, neqr, nzone);
  std::vector<double>& tz = mw.tz;
  for (int l = 1; l <= nzone; ++l) {
    const double u = Y(L.iu, l), v = Y(L.iv, l), rho = Y(L.irho, l), g = Y(L.ig, l), p = Y(L.ip, l);
    mw.z[0] = u + p / rho;
    mw.z[1] = rho;
    for (int i = 1; i <= nspec; ++i) mw.z[static_cast<std::size_t>(1 + i)] = Y(L.ioff + i, l);
    int ns = nspec, ierr = 0;
    double temp = tz[static_cast<std::size_t>(l)];
    double xm = mw.xm[static_cast<std::size_t>(l)];
    zone_rates(l, &mw.zone[static_cast<std::size_t>(l)], ns, mw.z.data(), mw.dz.data(), xm, temp, rpar, ipar, ierr,
               iun6);
    if (ierr != 0) {
      mw.failed = true;
      mw.unconverted = l;
      mw.unconverted_time = t;
    }
    tz[static_cast<std::size_t>(l)] = temp;
    mw.xm[static_cast<std::size_t>(l)] = xm;
    mw.zm[static_cast<std::size_t>(l)] = rho * v;
    const double nrt = (rho / xm) * v * rgas * temp;
    F(L.iv, l) = 0.0;
    F(L.iu, l) = 0.0;
    for (int i = 1; i <= nspec; ++i) F(L.ioff + i, l) = mw.dz[static_cast<std::size_t>(1 + i)];
    F(L.irho, l) = rho - xm * p / (temp * rgas);
    if (l == 1) {
      F(L.ig, l) = g - nrt;
    } else {
      F(L.ig, l) = g - (nrt + Y(L.ig, l - 1));
    }
    if (l < nzone) {
      F(L.ip, l) = Y(L.ip, l + 1) - p;
    } else {
      F(L.ip, l) = g / vtot - p;
    }
  }
  tz[0] = bsurr.tsurr;
  tz[static_cast<std::size_t>(nzone) + 1] = bsurr.tsurr;
  if (boptl.iwall > 0) {
    if (std::isnan(mw.sv)) mw.sv = bsurr.svrat;
    for (int l = 1; l <= nzone; ++l) {
      double q = 0.0;
      calqch(boptl.iwall, spopt1.iengin, t, q, tz.data(), mw.sv, Y(L.ip, l), Y(L.iv, l), l, nzone,
             mulint.alphas.data(), Y(L.irho, l), mw.zm.data());
      // The engine correlations raise the zone's pressure, volume and
      // temperature to fractional powers.  A Newton iterate of the integrator
      // can hold a negative pressure or volume, where they have no value: that
      // evaluation fails like a state that cannot be converted, and the
      // integrator tries a shorter step instead of taking the NaN into the state.
      if (!std::isfinite(q)) mw.failed = true;
      F(L.iu, l) += q;
    }
  }
}

void mulres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar) {
  const int neqr = locsm.neqr, nzone = locsm.nzone;
  TrialEvaluation trial;
  muldes(neqr, nzone, ipar[kNspec], t, y, delta, rpar, ipar);
  // A zone state that cannot be converted, or an equilibrium constant that
  // came out 0, makes the integrator reject the step.
  if (mw.failed) trial.fail();
  if (trial.refused()) {
    trial.tell_dassl(ires);
    return;
  }
  const Locsm& L = locsm;
  const diviva::Array2<double> D(delta, neqr, nzone);  // D(word, zone)
  const diviva::Array2<const double> YP(yprime, neqr, nzone);
  for (int l = 1; l <= nzone; ++l) {
    for (int i = 1; i <= L.nspec; ++i) D(L.ioff + i, l) = YP(L.ioff + i, l) - D(L.ioff + i, l);
    D(L.iu, l) = YP(L.iu, l) - D(L.iu, l);
    D(L.iv, l) = YP(L.iv, l) - D(L.iv, l);
  }
  const int nzz = 2 * nzone;
  static std::vector<double> b;
  static std::vector<int> ir, ic;
  if (static_cast<int>(b.size()) < nzz) {
    b.assign(static_cast<std::size_t>(nzz), 0.0);
    ir.assign(static_cast<std::size_t>(nzz), 0);
    ic.assign(static_cast<std::size_t>(nzz), 0);
  }
  mulbv(nzz, neqr, nzone, y, b.data(), ir.data(), ic.data());
  for (int k = 0; k < nzz; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    delta[ir[kk] - 1] += yprime[ic[kk] - 1] * b[kk];
  }
}

void mulrig(int /*n*/, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* /*iwu*/) {
  const int neqr = locsm.neqr, nzone = locsm.nzone;
  TrialEvaluation trial;
  muldes(neqr, nzone, ipar[kNspec], t, y, f, rpar, ipar);
  if (mw.failed) trial.fail();
  trial.tell_limex(ifcn);
  mulbv(nzv, neqr, nzone, y, b, ir, ic);
}

void mullef(int n, double* b, int* ir, int* ic) {
  const Locsm& L = locsm;
  int k = 0;
  for (int l = 1; l <= L.nzone; ++l) {
    const int o = (l - 1) * L.neqr;
    auto put = [&](int row) {
      if (k < n) {
        b[k] = 1.0;
        ir[k] = o + row;
        ic[k] = o + row;
      }
      ++k;
    };
    put(L.iv);
    put(L.iu);
    for (int i = 1; i <= L.nspec; ++i) put(L.ioff + i);
  }
  if (k != n) count_mismatch("MULLEF", k, n);
}

void mulbv(int nzz, int neqr, int nzone, const double* y, double* b, int* ir, int* ic) {
  const Locsm& L = locsm;
  int k = 0;
  for (int l = 1; l <= nzone; ++l) {
    const int o = (l - 1) * neqr;
    const double v = y[o + L.iv - 1], rho = y[o + L.irho - 1], p = y[o + L.ip - 1];
    if (k + 1 < nzz) {
      b[k] = v / rho;
      ir[k] = o + L.iv;
      ic[k] = o + L.irho;
      b[k + 1] = -p / (rho * rho);
      ir[k + 1] = o + L.iu;
      ic[k + 1] = o + L.irho;
    }
    k += 2;
  }
  if (k != nzz) count_mismatch("MULBV", k, nzz);
}

}  // namespace qelsim
