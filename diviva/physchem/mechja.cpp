// Reaction rates, species production rates and their derivatives with
// respect to the concentrations and the temperature.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/physchem/rate_detail.h"

namespace diviva {

namespace {

// Work space kept between calls so that the rate routine allocates only
// when a larger mechanism arrives.
struct RateWork {
  std::vector<double> k;      // rate coefficients
  std::vector<double> dk;     // their temperature derivatives
  std::vector<double> hs;     // species h and s (pairs) for equilibrium constants
  std::vector<char> paired;   // reaction i is followed by its reverse
  void reserve(int nr, int ns) {
    if (static_cast<int>(k.size()) < nr) {
      k.resize(nr);
      dk.resize(nr);
      paired.resize(nr);
    }
    if (static_cast<int>(hs.size()) < 2 * ns) hs.resize(2 * ns);
  }
};

RateWork& rate_work() {
  static RateWork w;
  return w;
}

void fatal_line(int iunit, std::string_view text) {
  fortio::write(iunit, "(3X,6('+'),6X,A39,6X,6('+'))", {text});
}

}  // namespace

namespace detail {

[[noreturn]] void fatal_no_third_body(int iunit, std::string_view routine_text) {
  fortio::write(iunit, "*", {" "});
  fatal_line(iunit, routine_text);
  fatal_line(iunit, "NO ENHANCED THIRD BODY EFFICIENCY FOUND");
  fortio::stop(1);
}

void species_h_s(int ns, double t, const double* hcoef, const double* tlim, double* hs) {
  const double lt = std::log(t);
  for (int i = 1; i <= ns; ++i) {
    const double tmid = tlim[3 * (i - 1) + 1];
    const double* a = hcoef + 7 * ((t <= tmid ? i : ns + i) - 1);
    hs[2 * (i - 1)] = ((((a[4] * t / 5.0 + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
    hs[2 * (i - 1) + 1] = ((((a[4] * t / 4.0 + a[3] / 3.0) * t + a[2] / 2.0) * t + a[1]) * t) + a[0] * lt + a[6];
  }
}

}  // namespace detail

namespace {

// Equilibrium constant of the pair (reactant slots of i, reactant slots of i+1),
// summed in the order of revrea.
void pair_kc(int ns, const int* fwd, const int* rev, const double* hs, double t, int iunit, double& kc,
             double& dkc, int reaction) {
  double dh = 0.0, ds = 0.0;
  int dn = 0;
  for (int j = 0; j < 3; ++j) {
    const int s = fwd[j];
    if (s < 1 || s > ns) continue;
    dh -= hs[2 * (s - 1)];
    ds -= hs[2 * (s - 1) + 1];
    dn -= 1;
  }
  for (int j = 0; j < 3; ++j) {
    const int s = rev[j];
    if (s < 1 || s > ns) continue;
    dh += hs[2 * (s - 1)];
    ds += hs[2 * (s - 1) + 1];
    dn += 1;
  }
  detail::equilibrium_constant(dh, ds, dn, t, iunit, kc, dkc, reaction);
}

}  // namespace

namespace detail {

void extend_concentrations(int ns, int nm, const double* eff, double ctot, double* c) {
  c[ns] = ctot;
  for (int i = 2; i <= nm; ++i) {
    double sum = 0.0;
    for (int l = 0; l < ns; ++l) sum += c[l] * eff[(i - 1) + l * nm];
    c[ns + i - 1] = sum;
  }
  c[ns + nm] = 1.0;
}

void apply_multipliers(int ncor, const int* icor, const double* fcor, double* r) {
  for (int j = 0; j < ncor; ++j) r[icor[j] - 1] = r[icor[j] - 1] * fcor[j];
}

}  // namespace detail

using detail::apply_multipliers;
using detail::extend_concentrations;
using detail::fatal_no_third_body;
using detail::pairs_with_reverse;
using detail::species_h_s;

MechanismArrays mechanism_arrays(int ns, const Bnreac& bn, const Bireac& bi, const Brreac& br, const Bhcp& bh) {
  const int* ir = bi.ireac;
  const double* rr = br.rreac;
  return {.ns = ns,
          .nr = bn.nr,
          .nm = bn.nm,
          .ng = bn.ng,
          .iedu = ir + bi.ipedu - 1,
          .isto = ir + bi.ipsto - 1,
          .a = rr + br.ipa - 1,
          .b = rr + br.ipb - 1,
          .e = rr + br.ipe - 1,
          .x1 = rr + br.ipx1 - 1,
          .x2 = rr + br.ipx2 - 1,
          .x3 = rr + br.ipx3 - 1,
          .itype = ir + bi.iptyp - 1,
          .eff = rr + br.ipeff - 1,
          .f1 = rr + br.ipf1 - 1,
          .f2 = rr + br.ipf2 - 1,
          .f3 = rr + br.ipf3 - 1,
          .f4 = rr + br.ipf4 - 1,
          .f5 = rr + br.ipf5 - 1,
          .f6 = rr + br.ipf6 - 1,
          .f7 = rr + br.ipf7 - 1,
          .f8 = rr + br.ipf8 - 1,
          .hcoef = bh.hlhh,
          .tlim = bh.hinf};
}

void mechja(int ijac, const MechanismArrays& mech, double ctot, double* c, double t, double* w, int ncor,
            const int* icor, const double* fcor, int nrmax, double* r, int iunit, int& ierr,
            const RateDerivatives& deriv) {
  // The loops below read the arrays through locals (no copies).
  const int ns = mech.ns, nr = mech.nr, nm = mech.nm, ng = mech.ng;
  const int *iedu = mech.iedu, *isto = mech.isto, *itype = mech.itype;
  const double *a = mech.a, *b = mech.b, *e = mech.e, *x1 = mech.x1, *x2 = mech.x2, *x3 = mech.x3;
  const double *eff = mech.eff, *hcoef = mech.hcoef, *tlim = mech.tlim;
  const double *f1 = mech.f1, *f2 = mech.f2, *f3 = mech.f3, *f4 = mech.f4, *f5 = mech.f5, *f6 = mech.f6, *f7 = mech.f7,
               *f8 = mech.f8;
  const int ldw = deriv.ldw, ldr = deriv.ldr;
  double *drdc = deriv.drdc, *drdt = deriv.drdt, *dwdc = deriv.dwdc, *dwdt = deriv.dwdt;
  if (nr > nrmax) {
    ierr = 1;
    fatal_line(iunit, "  ERROR IN -MECHJA-   ");
    fatal_line(iunit, "  ERROR IN -MECHJA-   ");
    fortio::stop(1);
  }
  const bool jacobian = ijac > 0;
  const int idum = ns + nm + 1;
  extend_concentrations(ns, nm, eff, ctot, c);

  if (jacobian) {
    if (itype[nr] == 1) {
      fatal_line(iunit, "          ERROR IN -MECHJA-            ");
      fatal_line(iunit, " Jacobian cannot be calculated         ");
      fortio::stop(1);
    }
    std::fill(drdt, drdt + nr, 0.0);
    for (int l = 0; l < ns; ++l) std::fill(drdc + static_cast<std::ptrdiff_t>(l) * ldr, drdc + static_cast<std::ptrdiff_t>(l) * ldr + nr, 0.0);
  }

  RateWork& wk = rate_work();
  wk.reserve(nr, ns);
  double* k = wk.k.data();
  double* dk = wk.dk.data();

  // Pair flags and the coefficients of the closed forms.
  bool any_pair = false;
  const double rt = kGasConstant * t;
  for (int i = 0; i < nr; ++i) {
    const int code = itype[i];
    const bool pr = pairs_with_reverse(code) && i + 1 < nr && itype[i + 1] < 0;
    wk.paired[i] = pr;
    any_pair = any_pair || pr;
    if (code == 0 || code == 3) {
      const double h = -e[i] / rt;
      const double tb = (b[i] == 0.0) ? 1.0 : std::pow(t, b[i]);
      k[i] = a[i] * tb * std::exp(std::max(h, detail::kExpFloor));
      if (jacobian) dk[i] = (h < detail::kExpFloor ? b[i] / t : b[i] / t + e[i] / (rt * t)) * k[i];
    } else if (code == 1) {
      vtreac(code, a[i], b[i], e[i], x1[i], x2[i], x3[i], t, k[i]);
      if (jacobian) dk[i] = detail::vt_derivative(a[i], b[i], e[i], x1[i], x2[i], t);
    } else if (code == 4) {
      hnyreac(code, a[i], b[i], e[i], x1[i], x2[i], x3[i], t, k[i]);
      if (jacobian) dk[i] = (b[i] / t + e[i] / (rt * t)) * k[i];
    }
  }
  double* hs = wk.hs.data();
  if (any_pair) species_h_s(ns, t, hcoef, tlim, hs);

  bool pending = false;
  double pend_k = 0.0, pend_dk = 0.0, pend_dkm = 0.0, pend_kd = 0.0;
  bool pend_fo = false;

  for (int i = 0; i < nr; ++i) {
    const int* sl = iedu + 3 * i;
    const int s1 = sl[0], s2 = sl[1], s3 = sl[2];
    double dkm = 0.0;
    double kd = 0.0;  // coefficient used in the concentration derivatives
    bool fo = false;  // fall-off treatment (or the reverse of one)
    if (pending) {
      k[i] = pend_k;
      if (jacobian) {
        dk[i] = pend_dk;
        dkm = pend_dkm;
      }
      kd = pend_kd;
      fo = pend_fo;
      pending = false;
    } else {
      const int code = itype[i];
      if (code == 0 || code == 1 || code == 3 || code == 4) {
        kd = k[i];
      } else {
        int slot = 0;
        for (int j = 0; j < 3; ++j) {
          if (sl[j] > ns && sl[j] <= ns + nm) {
            slot = sl[j];
            break;
          }
        }
        if (slot == 0) fatal_no_third_body(iunit, "          ERROR IN -MECHJA-            ");
        const int iord = (s1 != idum) + (s2 != idum) + (s3 != idum);
        const double cm = c[slot - 1];
        double kinf = 0.0, pcor = 0.0, dkinft = 0.0, dkinfm = 0.0, dpcort = 0.0, dpcorm = 0.0;
        falloff(ijac, a[i], b[i], e[i], f1[i], f2[i], f3[i], f4[i], f5[i], f6[i], f7[i], f8[i], cm, t, kinf, pcor,
                iord, dkinft, dkinfm, dpcort, dpcorm);
        k[i] = kinf * pcor;
        kd = k[i];
        fo = true;
        if (jacobian) {
          dk[i] = dkinft * pcor + kinf * dpcort;
          dkm = dkinfm * pcor + kinf * dpcorm;
          // At [M] = 0 the rate vanishes and its slope in [M] is the limit
          // of the coefficient for [M] -> 0+.
          if (cm == 0.0) kd = detail::falloff_low_limit(a[i], b[i], e[i], f4[i], f5[i], f6[i], f7[i], f8[i], t);
        }
      }
      if (wk.paired[i]) {
        double kc = 0.0, dkc = 0.0;
        pair_kc(ns, sl, iedu + 3 * (i + 1), hs, t, iunit, kc, dkc, i + 1);
        pending = true;
        pend_k = k[i] / kc;
        pend_kd = kd / kc;
        pend_fo = fo;
        if (jacobian) {
          pend_dk = (dk[i] - (k[i] / kc) * dkc) / kc;
          pend_dkm = fo ? dkm / kc : 0.0;
        }
      }
    }

    const double c1 = c[s1 - 1], c2 = c[s2 - 1], c3 = c[s3 - 1];
    const double prod = c1 * c2 * c3;
    r[i] = k[i] * prod;
    if (!jacobian) continue;
    drdt[i] = dk[i] * prod;
    const double cc[3] = {c2 * c3, c1 * c3, c1 * c2};
    for (int jj = 0; jj < 3; ++jj) {
      const int s = sl[jj];
      if (s <= ns) {
        drdc[(i) + static_cast<std::ptrdiff_t>(s - 1) * ldr] += kd * cc[jj];
      } else if (s <= ns + nm) {
        const int m = s - ns;
        const double f = kd * cc[jj];
        const double g = dkm * prod;
        for (int l = 0; l < ns; ++l) {
          const double ef = eff[(m - 1) + l * nm];
          double& d = drdc[i + static_cast<std::ptrdiff_t>(l) * ldr];
          d += f * ef;
          if (fo) d += g * ef;
        }
      }
    }
  }

  apply_multipliers(ncor, icor, fcor, r);

  std::fill(w, w + ns, 0.0);
  for (int g = 0; g < ng; ++g) {
    const int* tr = isto + 3 * g;
    w[tr[0] - 1] += static_cast<double>(tr[2]) * r[tr[1] - 1];
  }
  if (jacobian) {
    std::fill(dwdt, dwdt + ns, 0.0);
    for (int g = 0; g < ng; ++g) {
      const int* tr = isto + 3 * g;
      dwdt[tr[0] - 1] += static_cast<double>(tr[2]) * drdt[tr[1] - 1];
    }
    // Rows of DRDC without a third body hold at most three nonzero columns
    // (the species among the reactant slots); only those are visited.
    // Every element still receives its contributions in triple order.
    for (int l = 0; l < ns; ++l) std::fill(dwdc + static_cast<std::ptrdiff_t>(l) * ldw, dwdc + static_cast<std::ptrdiff_t>(l) * ldw + ns, 0.0);
    for (int g = 0; g < ng; ++g) {
      const int* tr = isto + 3 * g;
      const int s = tr[0] - 1, rr = tr[1] - 1;
      const double nu = static_cast<double>(tr[2]);
      const int* sl = iedu + 3 * rr;
      const bool dense = (sl[0] > ns && sl[0] <= ns + nm) || (sl[1] > ns && sl[1] <= ns + nm) ||
                         (sl[2] > ns && sl[2] <= ns + nm);
      if (dense) {
        for (int l = 0; l < ns; ++l)
          dwdc[s + static_cast<std::ptrdiff_t>(l) * ldw] += nu * drdc[rr + static_cast<std::ptrdiff_t>(l) * ldr];
      } else {
        for (int j = 0; j < 3; ++j) {
          const int col = sl[j];
          if (col > ns || (j > 0 && col == sl[0]) || (j > 1 && col == sl[1])) continue;
          dwdc[s + static_cast<std::ptrdiff_t>(col - 1) * ldw] += nu * drdc[rr + static_cast<std::ptrdiff_t>(col - 1) * ldr];
        }
      }
    }
  }
  ierr = 0;
}

void calmec(const MechanismArrays& mech, double ctot, double* c, double t, double* w, int ncor, const int* icor,
            const double* fcor, int nrmax, double* r, int iunit, int& ierr) {
  const int ns = mech.ns, nr = mech.nr, nm = mech.nm, ng = mech.ng;
  const int *iedu = mech.iedu, *isto = mech.isto, *itype = mech.itype;
  const double *a = mech.a, *b = mech.b, *e = mech.e, *x1 = mech.x1, *x2 = mech.x2, *x3 = mech.x3;
  const double *eff = mech.eff, *hcoef = mech.hcoef, *tlim = mech.tlim;
  const double *f1 = mech.f1, *f2 = mech.f2, *f3 = mech.f3, *f4 = mech.f4, *f5 = mech.f5, *f6 = mech.f6, *f7 = mech.f7,
               *f8 = mech.f8;
  if (nr > nrmax) {
    ierr = 1;
    fatal_line(iunit, "  ERROR IN -CALMEC-   ");
    fatal_line(iunit, "  ERROR IN -CALMEC-   ");
    fortio::stop(1);
  }
  extend_concentrations(ns, nm, eff, ctot, c);
  const int idum = ns + nm + 1;
  const double rt = kGasConstant * t;
  int i = 0;
  while (i < nr) {
    const int* sl = iedu + 3 * i;
    const int code = itype[i];
    const bool paired = pairs_with_reverse(code) && i + 1 < nr && itype[i + 1] < 0;
    double k = 0.0, kinf = 0.0, pcor = 1.0;
    if (code == 0 || code == 3) {
      k = a[i] * std::pow(t, b[i]) * std::exp(std::max(-e[i] / rt, detail::kExpFloor));
    } else if (code == 1) {
      vtreac(code, a[i], b[i], e[i], x1[i], x2[i], x3[i], t, k);
    } else if (code == 4) {
      hnyreac(code, a[i], b[i], e[i], x1[i], x2[i], x3[i], t, k);
    } else {
      int slot = 0;
      for (int j = 0; j < 3; ++j) {
        if (sl[j] > ns) {
          slot = sl[j];
          break;
        }
      }
      if (slot == 0) fatal_no_third_body(iunit, "          ERROR IN -CALMEC-            ");
      const int iord = (sl[0] != idum) + (sl[1] != idum) + (sl[2] != idum);
      double d1 = 0.0, d2 = 0.0, d3 = 0.0, d4 = 0.0;
      falloff(0, a[i], b[i], e[i], f1[i], f2[i], f3[i], f4[i], f5[i], f6[i], f7[i], f8[i], c[slot - 1], t, kinf,
              pcor, iord, d1, d2, d3, d4);
      k = kinf * pcor;
    }
    r[i] = k * c[sl[0] - 1] * c[sl[1] - 1] * c[sl[2] - 1];
    if (paired) {
      const int* rs = iedu + 3 * (i + 1);
      double kc = 0.0, dkc = 0.0;
      const int islot[6] = {sl[0], sl[1], sl[2], rs[0], rs[1], rs[2]};
      revrea(ns, nr, i + 1, iunit, hcoef, tlim, islot, t, kc, dkc);
      const double kr = (code == 2) ? kinf / kc * pcor : k / kc;
      r[i + 1] = kr * c[rs[0] - 1] * c[rs[1] - 1] * c[rs[2] - 1];
      i += 2;
    } else {
      i += 1;
    }
  }
  apply_multipliers(ncor, icor, fcor, r);
  std::fill(w, w + ns, 0.0);
  for (int g = 0; g < ng; ++g) {
    const int* tr = isto + 3 * g;
    w[tr[0] - 1] += static_cast<double>(tr[2]) * r[tr[1] - 1];
  }
  ierr = 0;
}

}  // namespace diviva
