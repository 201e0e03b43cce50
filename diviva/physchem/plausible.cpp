// Plausibility of values read from files: NASA heat-capacity fits.

#include "diviva/physchem/plausible.h"

#include <algorithm>
#include <cmath>

#include "diviva/fortio/fortio.h"

namespace diviva {

namespace {

double cp_over_r(const double* a, double t, double r) { return ((((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0]) / r; }

std::string describe(const char* what, double cpr, double t) {
  return fortio::write_string("(A,' CP/R = ',1PE10.3,' AT T = ',0PF8.1,' K')", {what, cpr, t});
}

// The first fault of one range, sampled at its ends and at points between.
std::string range_fault(const double* a, double t0, double t1, double r) {
  constexpr int kPoints = 24;
  for (int k = 0; k <= kPoints; ++k) {
    const double t = t0 + (t1 - t0) * k / kPoints;
    const double cpr = cp_over_r(a, t, r);
    if (!std::isfinite(cpr)) return describe("NON-FINITE HEAT CAPACITY", cpr, t);
    if (cpr < 0.0) return describe("NEGATIVE HEAT CAPACITY", cpr, t);
    if (cpr > kMaxCpOverR) return describe("ABSURD HEAT CAPACITY", cpr, t);
    if (t1 <= t0) break;
  }
  return {};
}

}  // namespace

std::string nasa_fit_fault(const double* low, const double* high, double tmin, double tswitch, double tmax,
                           double r) {
  for (int k = 0; k < 7; ++k) {
    if (!std::isfinite(low[k]) || !std::isfinite(high[k])) return "NON-FINITE COEFFICIENT";
  }
  if (!std::isfinite(tmin) || !std::isfinite(tswitch) || !std::isfinite(tmax)) return "NON-FINITE TEMPERATURE LIMIT";
  // Temperatures below 1 K are not part of any range a fit is made for.
  const double lo = std::max(tmin, 1.0);
  std::string f = range_fault(low, lo, std::max(lo, tswitch), r);
  if (f.empty()) f = range_fault(high, std::max(lo, tswitch), std::max({lo, tswitch, tmax}), r);
  return f;
}

}  // namespace diviva
