// Rate-coefficient forms of single reactions: Troe fall-off, the VT form,
// the special form and the equilibrium constant of a forward/reverse pair.

#include <algorithm>
#include <cmath>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/kc_floor.h"
#include "diviva/physchem/physchem.h"
#include "diviva/physchem/rate_detail.h"

namespace diviva {

namespace detail {

// Turns fitted parameters into rate coefficients and their temperature derivatives. For fall-off,
// the limits and the logarithm of the broadening centre are gathered in one FalloffLimits at a
// given temperature, and falloff_correction applies them at a given cm. The reverse path sums
// species enthalpies and entropies in revrea and hands them to equilibrium_constant. A constant
// that underflows there is reported or merely counted, depending on file-level variables shared
// with the handlers and KcTrial.
double falloff_fcent(double f4, double f5, double f6, double f7, double f8, double t) {
  double fcent = (f4 > kTroeSmall) ? (1.0 - f7) * std::exp(-t / f4) : 0.0;
  if (f5 > kTroeSmall) fcent += f7 * std::exp(-t / f5);
  if (f6 > kTroeSmall) fcent += std::exp(-f6 / t);
  // The floor keeps the logarithm in falloff_limits finite when the terms vanish. A positive f8
  // replaces the sum after the floor, so it reaches log10 as given.
  fcent = std::max(fcent, kTroeSmall);
  if (f8 > 0.0) fcent = f8;
  return fcent;
}

FalloffLimits falloff_limits(double a, double b, double e, double f1, double f2, double f3, double f4, double f5,
                             double f6, double f7, double f8, double t) {
  FalloffLimits l;
  l.k0 = a * std::pow(t, b) * std::exp(std::max(-e / (kGasConstant * t), kExpFloor));
  l.kinf = f1 * std::pow(t, f2) * std::exp(std::max(-f3 / (kGasConstant * t), kExpFloor));
  l.lfc = std::log10(falloff_fcent(f4, f5, f6, f7, f8, t));
  return l;
}

double falloff_correction(const FalloffLimits& l, double cm, int iord) {
  const double n = 0.75 - kTroeN * l.lfc;
  const double c = -kTroeC1 * l.lfc - kTroeC0;
  double pr = l.k0 * cm / l.kinf;
  if (iord == 3) pr = pr * kPrScale;
  // With pr at zero or below the logarithm has no value, and the correction stays at 1. For fcent
  // = 1, lfc is 0 and f is 1, so pr = 1 gives 0.5 / cm when iord is not 3.
  double pcor = 1.0;
  if (pr > 0.0) {
    const double lpc = std::log10(pr) + c;
    const double x = lpc / (n - kTroeD * lpc);
    const double f = std::pow(10.0, l.lfc / (1.0 + x * x));
    pcor = pr / (1.0 + pr) * f / cm;
    if (iord == 3) pcor = pcor * kPrScaleInv;
  }
  return pcor;
}

double falloff_low_limit(double a, double b, double e, double f4, double f5, double f6, double f7, double f8,
                         double t) {
  // k = kinf*pcor tends to k0*F0 as [M] -> 0+, with the broadening factor at
  // log10(Pr) -> -infinity, where x -> -1/0.14.
  const double k0 = a * std::pow(t, b) * std::exp(std::max(-e / (kGasConstant * t), kExpFloor));
  const double lfc = std::log10(falloff_fcent(f4, f5, f6, f7, f8, t));
  // With kTroeD = 0.14, x * x is about 51, so little broadening is left: a centre of 0.5 gives
  // 10^(-0.301 / 52), a factor of about 0.987.
  const double x = -1.0 / kTroeD;
  return k0 * std::pow(10.0, lfc / (1.0 + x * x));
}

// Analytic slope of the k from vtreac: the quotient rule on f g / (f + g) leaves (f^2 dg + g^2 df)
// / (f + g)^2. The expressions for g and f have to stay the same in both functions. A zero sum
// returns 0 instead of dividing 0 by 0.
double vt_derivative(double a, double b, double e, double x1, double x2, double t) {
  const double t13 = std::pow(t, kOneThird);
  const double st = std::sqrt(t);
  const double g = a * std::exp(x1 / t + (e / t13 + b / st));
  const double f = x2 * st;
  const double dg = g * (-x1 / (t * t) - e / (3.0 * t * t13) - b / (2.0 * t * st));
  const double df = f / (2.0 * t);
  const double sum = f + g;
  if (sum == 0.0) return 0.0;
  return (dg * f * f + g * g * df) / (sum * sum);
}

double int_power(double x, int n) {
  double r = 1.0;
  for (int j = 0; j < (n < 0 ? -n : n); ++j) r *= x;
  return n < 0 ? 1.0 / r : r;
}

}  // namespace detail

void falloff(int ijac, double a, double b, double e, double f1, double f2, double f3, double f4, double f5,
             double f6, double f7, double f8, double cm, double t, double& kinf, double& pcor, int iord,
             double& dkinft, double& dkinfm, double& dpcort, double& dpcorm) {
  // The limits and the broadening centre depend on T only, so the step in
  // [M] reuses those of the first evaluation.
  const auto lim = detail::falloff_limits(a, b, e, f1, f2, f3, f4, f5, f6, f7, f8, t);
  kinf = lim.kinf;
  pcor = detail::falloff_correction(lim, cm, iord);
  if (ijac <= 0) return;
  // Forward difference with a step relative to t. Both limits and the broadening move with
  // temperature, so they are evaluated anew while cm is held.
  const double dt = detail::kDiffStep * t;
  const auto limt = detail::falloff_limits(a, b, e, f1, f2, f3, f4, f5, f6, f7, f8, t + dt);
  dkinft = (limt.kinf - kinf) / dt;
  dpcort = (detail::falloff_correction(limt, cm, iord) - pcor) / dt;
  const double dm = detail::kDiffStep * cm;
  if (dm == 0.0) {
    // No third body present: kinf does not depend on [M], and the
    // correction is not differentiated at the isolated value [M] = 0.
    dkinfm = 0.0;
    dpcorm = 0.0;
    return;
  }
  dkinfm = 0.0;  // (kinf - KINF)/step with the same kinf
  dpcorm = (detail::falloff_correction(lim, cm + dm, iord) - pcor) / dm;
}

void vtreac(int /*itype*/, double a, double b, double e, double x1, double x2, double /*x3*/, double t,
            double& k) {
  const double g = a * std::exp(x1 / t + (e / std::pow(t, detail::kOneThird) + b / std::sqrt(t)));
  const double f = x2 * std::sqrt(t);
  k = g * f / (f + g);
}

void hnyreac(int /*itype*/, double a, double b, double e, double x1, double /*x2*/, double /*x3*/, double t,
             double& k) {
  k = std::exp(e / (-kGasConstant * t)) * (x1 * a * std::pow(t, b));
}

void revrea(int ns, int /*nr*/, int i, int iunit, const double* hcoef, const double* tlim, const int* islot,
            double t, double& kc, double& dkcdt) {
  double dh = 0.0, ds = 0.0;
  int dn = 0;
  kc = 0.0;
  for (int j = 0; j < 6; ++j) {
    const int s = islot[j];
    // An empty slot or a number above ns adds nothing, not even to dn. Slots 0 to 2 count as
    // reactants and 3 to 5 as products, so {1, 2, 0, 3, 0, 0} ends with dn = -1.
    if (s < 1 || s > ns) continue;
    double h = 0.0, sv = 0.0;
    calhsi(ns, s, t, hcoef, tlim, h, sv, iunit);
    if (j < 3) {
      dh -= h;
      ds -= sv;
      dn -= 1;
    } else {
      dh += h;
      ds += sv;
      dn += 1;
    }
  }
  detail::equilibrium_constant(dh, ds, dn, t, iunit, kc, dkcdt, i);
}

namespace {

void (*kc_floor_handler)() = nullptr;
void (*kc_floor_describer)(int, int, double) = nullptr;
int kc_trials_open = 0;
long long kc_trial_underflow_count = 0;

}  // namespace

void set_kc_floor_handler(void (*handler)()) { kc_floor_handler = handler; }

void set_kc_floor_describer(void (*describer)(int iunit, int reaction, double t)) {
  kc_floor_describer = describer;
}

long long kc_trial_underflows() { return kc_trial_underflow_count; }

// While such an object lives, underflows are counted and not reported. Counting the open objects
// lets them nest, and start_ keeps the total at the opening.
KcTrial::KcTrial() : start_(kc_trial_underflow_count) { ++kc_trials_open; }
KcTrial::~KcTrial() { --kc_trials_open; }

namespace detail {

void write_kc_floor_message(int iunit, int reaction, double t) {
  if (kc_trials_open > 0) {
    ++kc_trial_underflow_count;
    return;
  }
  if (kc_floor_describer != nullptr && reaction > 0) kc_floor_describer(iunit, reaction, t);
  fortio::write(iunit,
                "('0',5X,'++++++  ERROR IN -REVREA-  ++++++','   INCORRECT',' REVERSE REACT. ARRH. PARAM. ',"
                "'DUE TO BAD THERMODYN.','OR INPUT DATA  ++++++')");
  // The handler comes last; once it returns, equilibrium_constant goes on with the floored value.
  if (kc_floor_handler != nullptr) kc_floor_handler();
}

void equilibrium_constant(double dh, double ds, int dn, double t, int iunit, double& kc, double& dkcdt,
                          int reaction) {
  const double dg = dh - t * ds;
  kc = std::exp(-dg / (t * kGasConstant)) / int_power(kKcPressureFactor * t, dn);
  if (kc == 0.0) {
    write_kc_floor_message(iunit, reaction, t);
    kc = kKcFloor;
  }
  // d ln kc / dT is (dh - dn R T) / (R T^2), where the dn term comes from the power of t in kc. A
  // floored kc enters here too.
  dkcdt = (dh - dn * kGasConstant * t) * kc / (t * t * kGasConstant);
}

}  // namespace detail

}  // namespace diviva
