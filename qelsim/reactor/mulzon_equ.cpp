// Multi-zone equations B(y) y' = F(t, y): every zone is an ideal-gas reactor
// of constant mass; the zones share one pressure and fill the total volume
// together; heat flows between neighbouring zones and to the wall.  The
// residual for DASSL and the right-hand side with its mass matrix for LIMEX.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"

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

// Work storage kept between evaluations.
struct MulWork {
  std::vector<double> z, dz, s, c, rates, tz, xm, zm;
  std::vector<ZoneState> zone;  // per zone 1..NZONE
  bool failed = false;  // a zone state could not be converted in the last evaluation
  void size_to(int ns, int nzone) {
    if (static_cast<int>(z.size()) < ns + 2) {
      z.assign(static_cast<std::size_t>(ns) + 2, 0.0);
      dz.assign(static_cast<std::size_t>(ns) + 2, 0.0);
      s.assign(static_cast<std::size_t>(ns) + 2, 0.0);
      c.assign(static_cast<std::size_t>(ns) + static_cast<std::size_t>(diviva::bnreac.nm) + 8, 0.0);
      rates.assign(mnreac, 0.0);
    }
    if (static_cast<int>(tz.size()) < nzone + 2) {
      tz.assign(static_cast<std::size_t>(nzone) + 2, 300.0);
      xm.assign(static_cast<std::size_t>(nzone) + 2, 0.029);
      zm.assign(static_cast<std::size_t>(nzone) + 2, 0.0);
      zone.resize(static_cast<std::size_t>(nzone) + 1);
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

// mulore for zone l's conversion kept in `last` (none: nullptr).
void zone_rates(ZoneState* last, int& nspec, const double* z, double* dz, double& xm, double& temp, double* rpar,
                int* ipar, int& ierr, int nfile6) {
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
  species_rates(ns, ctot, mw.c.data(), temp, rpar, dz + 2, mnreac, mw.rates.data());
  for (int i = 1; i <= ns; ++i) dz[1 + i] = molar_mass(i) * dz[1 + i] / rho;
  dz[0] = 0.0;
  dz[1] = 0.0;
}

[[noreturn]] void count_mismatch(const char* what, int got, int want) {
  fio::write(iun6, "(' ',5X,'ERROR - ',A,': ',I8,' MASS-MATRIX ENTRIES INSTEAD OF ',I8)", {what, got, want});
  abnormal_end();
}

}  // namespace

void mulore(int& nspec, int /*neqr*/, double /*t*/, const double* z, double* dz, double& xm, double& temp, double* rpar,
            int* ipar, int& ierr, int nfile6) {
  zone_rates(nullptr, nspec, z, dz, xm, temp, rpar, ipar, ierr, nfile6);
}

void muldes(int neqr, int nzone, int nspec, double t, const double* y, double* f, double* rpar, int* ipar) {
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
    zone_rates(&mw.zone[static_cast<std::size_t>(l)], ns, mw.z.data(), mw.dz.data(), xm, temp, rpar, ipar, ierr, iun6);
    if (ierr != 0) mw.failed = true;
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
    for (int l = 1; l <= nzone; ++l) {
      double q = 0.0;
      double sv = bsurr.svrat;
      calqch(boptl.iwall, spopt1.iengin, t, q, tz.data(), sv, Y(L.ip, l), Y(L.iv, l), l, nzone,
             mulint.alphas.data(), Y(L.irho, l), mw.zm.data());
      bsurr.svrat = sv;  // writes the global surroundings block (surface-to-volume ratio)
      F(L.iu, l) += q;
    }
  }
}

void mulres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar) {
  const int neqr = locsm.neqr, nzone = locsm.nzone;
  muldes(neqr, nzone, ipar[kNspec], t, y, delta, rpar, ipar);
  // A zone state that cannot be converted makes the integrator reject the step.
  if (mw.failed) {
    ires = dassl::kIresRetry;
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
  muldes(neqr, nzone, ipar[kNspec], t, y, f, rpar, ipar);
  if (mw.failed) ifcn = limex::kRightFailed;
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
