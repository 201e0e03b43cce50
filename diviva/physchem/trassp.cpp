// Conversion between the engine's state vectors (enthalpy or temperature,
// pressure or density, specific moles or mass fractions) and the
// concentration description, with the derivatives of mole fractions,
// temperature and pressure with respect to the state vector.

#include <algorithm>
#include <cmath>
#include <span>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"

namespace diviva {

namespace {

// Maps a state vector s to temperature, pressure, density, enthalpy and concentrations for a
// positive mode, and back for a negative one. trassp and orassp check the mode, unpack the two
// leading values of s, let xcihpw convert the composition behind them, and pack the result for
// backward modes. When enthalpy is given, xcihpw gets the temperature from calt. The derivatives
// in trassp use quantities from the conversion, so they have to follow it.
constexpr int kItmax = 60;
constexpr double kTguess = 1700.0;
constexpr double kRtol = 1e-7;
constexpr double kFailedTemperature = 0.1;

bool mass_fraction_mode(int m) { return m == 3 || m == 4 || m == 7 || m == 8; }

// The two leading values of the state vector S of a forward MODE (1..8):
// enthalpy (1-4) or temperature (5-8), then pressure (odd) or density (even).
void take_state(int mode, const double* s, double& t, double& h, double& p, double& rho) {
  if (mode <= 4)
    h = s[0];
  else
    t = s[0];
  if (mode % 2 == 1)
    p = s[1];
  else
    rho = s[1];
}

// The same written into S for a backward MODE; false for a mode that has no
// such state (-7, -8, and every forward one).
bool put_state(int mode, double* s, double t, double h, double p, double rho) {
  switch (mode) {
    case -1:
    case -3:
      s[0] = h;
      s[1] = p;
      return true;
    case -2:
    case -4:
      s[0] = h;
      s[1] = rho;
      return true;
    case -5:
      s[0] = t;
      s[1] = p;
      return true;
    case -6:
      s[0] = t;
      s[1] = rho;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Newton iteration for the temperature at which the mixture enthalpy equals hmol, with cp as the
// slope. It starts from kTguess and ignores the incoming t. x holds mole fractions and hmol is per
// mole. On success hi, cpi and cp belong to the last trial temperature, which differs from t by
// less than the tolerance. Running out of iterations gives ierr = 1, a species outside its
// temperature range gives 2, and both return kTguess.
void calt(int ns, double hmol, const double* x, const double* hcoef, const double* tlim, double* hi, double* cpi,
          double& cp, double& t, int nfile6, int& ierr) {
  ierr = 0;
  double told = kTguess;
  for (int it = 0;; ++it) {
    calhcp(ns, x, told, hcoef, tlim, cpi, cp, hi, ierr);
    double hact = 0.0;
    for (int i = 0; i < ns; ++i) hact += hi[i] * x[i];
    if (ierr > 0) {
      fortio::write(nfile6, "(' ',' Calculation of enthalpies failed in CALT, TOLD=',1PE9.2,/,'  wi=',5(1PE9.2,2x))",
                    {told, std::span<const double>(x, ns)});
      ierr = 2;
      t = kTguess;
      return;
    }
    const double corr = (hmol - hact) / cp;
    const double tnew = told + corr;
    // The tolerance is relative: at 1700 K it is 1.7e-4 K. A negative tnew can never pass.
    if (std::fabs(corr) < kRtol * tnew) {
      t = tnew;
      return;
    }
    if (it + 1 > kItmax) break;
    told = tnew;
  }
  fortio::write(nfile6, "(' ',' Newton iteration did not converge in CALT',/,'  wi=',5(1PE9.2,2x))",
                {std::span<const double>(x, ns)});
  ierr = 1;
  t = kTguess;
}

// Cuts rwork into five tables without copying, so it has to hold 20 * ns values: hcoef takes 14
// per species and tlim 3. The first three tables are inputs; hi and cpi are overwritten by the
// conversions.
SpeciesProperties species_properties(int ns, double* rwork) {
  return {.xmol = rwork, .hcoef = rwork + ns, .tlim = rwork + 15 * ns, .hi = rwork + 18 * ns, .cpi = rwork + 19 * ns};
}

void xcihpw(int mode, int ns, double& t, double& ctot, double* c, double& rho, double& h, double& p, double* phi,
            const SpeciesProperties& prop, double& cp, int& ierr) {
  const double *xmol = prop.xmol, *hcoef = prop.hcoef, *tlim = prop.tlim;
  double *hi = prop.hi, *cpi = prop.cpi;
  if (mode == 0) return;
  if (mode > 8) {
    ierr = 9;
    return;
  }
  if (mode > 0) {
    const bool mass = mass_fraction_mode(mode);
    const bool h_given = mode <= 4;
    const bool p_given = mode % 2 == 1;
    double xmolm = 0.0;
    if (mass) {
      double sum = 0.0;
      // Mass fractions 0.5 and 0.5 with molar masses 0.002 and 0.032 give sum = 265.625, so xmolm
      // is about 0.00376 and the mole fractions are about 0.941 and 0.059.
      for (int i = 0; i < ns; ++i) sum += phi[i] / xmol[i];
      xmolm = 1.0 / sum;
      for (int i = 0; i < ns; ++i) c[i] = xmolm * phi[i] / xmol[i];
    } else {
      double sum = 0.0;
      for (int i = 0; i < ns; ++i) sum += phi[i];
      xmolm = 1.0 / sum;
      for (int i = 0; i < ns; ++i) c[i] = xmolm * phi[i];
    }
    int count = 0;
    if (h_given) {
      const double hmol = xmolm * h;
      calt(ns, hmol, c, hcoef, tlim, hi, cpi, cp, t, 6, count);
      if (count >= 1) {
        calt(ns, hmol, c, hcoef, tlim, hi, cpi, cp, t, 6, count);
        if (count >= 1) t = kFailedTemperature;
      }
    } else {
      calhcp(ns, c, t, hcoef, tlim, cpi, cp, hi, count);
      double hmol = 0.0;
      for (int i = 0; i < ns; ++i) hmol += c[i] * hi[i];
      h = hmol / xmolm;
    }
    if (p_given) {
      ctot = p / (t * kGasConstant);
      rho = ctot * xmolm;
    } else {
      ctot = rho / xmolm;
      p = ctot * kGasConstant * t;
    }
    // Until here c holds mole fractions, which calt and calhcp need as weights; only now does it
    // become concentrations.
    for (int i = 0; i < ns; ++i) c[i] = c[i] * ctot;
    ierr = count != 0 ? 1 : 0;
    return;
  }

  // Backward: concentrations and temperature to the state vector.
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += c[i];
  ctot = sum;
  p = ctot * kGasConstant * t;
  double cpden = 0.0;
  int count = 0;
  calhcp(ns, c, t, hcoef, tlim, cpi, cpden, hi, count);
  double hden = 0.0;
  for (int i = 0; i < ns; ++i) hden += c[i] * hi[i];
  // Species out of range stop the conversion here, unlike in the forward case with given
  // temperature. ctot, p and hi are set by now, but rho, h, cp and phi keep their entry values.
  if (count >= 1) {
    ierr = 1;
    return;
  }
  double r = 0.0;
  for (int i = 0; i < ns; ++i) r += c[i] * xmol[i];
  rho = r;
  const int m = -mode;
  if (m == 1 || m == 2 || m == 5 || m == 6) {
    for (int i = 0; i < ns; ++i) phi[i] = c[i] / rho;
  } else if (m == 3 || m == 4 || m == 7 || m == 8) {
    for (int i = 0; i < ns; ++i) phi[i] = xmol[i] * c[i] / rho;
  } else {
    ierr = 9;
    return;
  }
  h = hden / rho;
  cp = cpden / rho;
}

void trassp(int mode, int ncol, double* s, int ns, double& t, double& ctot, double* c, double& rho, double& h,
            double& p, double* rwork, int& ierr, int ijac, double* dcds, int ldj, double* dtds, double* dpds) {
  ierr = 0;
  if (mode == 0 || mode > 8 || mode < -8 || (ijac != 0 && (ncol < ns + 2 || ldj < ns))) {
    // Nothing is converted (an invalid mode, or derivative arrays too small
    // for NS+2 columns); inputs and outputs stay as they were.
    ierr = 9;
    return;
  }
  const SpeciesProperties prop = species_properties(ns, rwork);
  const double* xmol = prop.xmol;
  double* hi = prop.hi;
  bool fopt = false;
  if (mode > 0) {
    take_state(mode, s, t, h, p, rho);
    fopt = true;
  }
  double cp = 0.0;
  xcihpw(mode, ns, t, ctot, c, rho, h, p, s + 2, prop, cp, ierr);
  const double xmolm = rho / ctot;
  // Forward modes return cp per mole, while derivatives with respect to a specific enthalpy need
  // it per mass. The value is read only for modes 1 to 4.
  cp = cp / xmolm;

  if (ijac != 0) {
    for (int j = 0; j < ncol; ++j) std::fill(dcds + static_cast<std::ptrdiff_t>(j) * ldj, dcds + static_cast<std::ptrdiff_t>(j) * ldj + ldj, 0.0);
    const bool mass = mass_fraction_mode(mode);
    // dX_i/dphi_j = M (delta_ij - X_i), divided by xmol[j] for mass fractions. With phi = (30,
    // 10), M is 0.025 and the first mole fraction 0.75, so the first row gets 0.00625 and
    // -0.01875.
    for (int i = 0; i < ns; ++i) {
      const double xi = c[i] / ctot;
      for (int j = 0; j < ns; ++j) {
        double& d = dcds[i + static_cast<std::ptrdiff_t>(2 + j) * ldj];
        d = mass ? -xi * xmolm / xmol[j] : -xi * xmolm;
      }
      double& dd = dcds[i + static_cast<std::ptrdiff_t>(2 + i) * ldj];
      dd += mass ? xmolm / xmol[i] : xmolm;
    }
    if (mode >= 1 && mode <= 4) {
      // T follows from h and the composition: sum_i phi_i h_i(T) = h.
      dtds[0] = 1.0 / cp;
      dtds[1] = 0.0;
      for (int i = 0; i < ns; ++i) dtds[2 + i] = mass ? -hi[i] / (xmol[i] * cp) : -hi[i] / cp;
      if (mode == 1 || mode == 3) {
        dpds[0] = 0.0;
        dpds[1] = 1.0;
        for (int i = 0; i < ns; ++i) dpds[2 + i] = 0.0;
      } else {
        // p = rho R T / M with T = T(h, composition).
        dpds[0] = p / (t * cp);
        dpds[1] = p / rho;
        for (int i = 0; i < ns; ++i) {
          // rho / ctot is M, and p M equals rho R T, the direct effect of more moles at fixed
          // density. The second term is the effect through the temperature.
          const double dp = p * (rho / ctot - hi[i] / (t * cp));
          dpds[2 + i] = mass ? dp / xmol[i] : dp;
        }
      }
    } else if (mode >= 5 && mode <= 8) {
      std::fill(dtds, dtds + ncol, 0.0);
      std::fill(dpds, dpds + ncol, 0.0);
      dtds[0] = 1.0;
      if (mode == 5 || mode == 7) {
        dpds[1] = 1.0;
      } else {
        dpds[0] = p / t;
        dpds[1] = p / rho;
        for (int i = 0; i < ns; ++i) dpds[2 + i] = mode == 6 ? p * rho / ctot : p * rho / (xmol[i] * ctot);
      }
    }
  }

  // Modes -7 and -8 are refused only here: the composition part of s may already be rewritten, but
  // its two leading values are not, and ierr becomes 9.
  if (put_state(mode, s, t, h, p, rho)) fopt = true;
  if (!fopt) ierr = 9;
}

void orassp(int mode, int /*ncol*/, double* s, int ns, double& t, double& ctot, double* c, double& rho, double& h,
            double& p, double* rwork, int& ierr) {
  ierr = 0;
  // Fewer backward modes are accepted than in trassp. For -5 to -8 the 9 replaces whatever code
  // xcihpw returned, and s[0] and s[1] stay as they were.
  if (mode == 0 || mode > 8 || mode < -4) {
    if (mode >= -8 && mode < -4) {
      // Converted as far as the backward conversion goes, then refused.
      double cp = 0.0;
      xcihpw(mode, ns, t, ctot, c, rho, h, p, s + 2, species_properties(ns, rwork), cp, ierr);
    }
    ierr = 9;
    return;
  }
  if (mode > 0) take_state(mode, s, t, h, p, rho);
  double cp = 0.0;
  xcihpw(mode, ns, t, ctot, c, rho, h, p, s + 2, species_properties(ns, rwork), cp, ierr);
  put_state(mode, s, t, h, p, rho);  // modes -1 .. -4 (the others are refused above)
}

}  // namespace diviva
