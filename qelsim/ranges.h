#pragma once
// The least values a problem file may give the engine for the start of a
// mixture: one rule for the single-zone start and for every zone.

#include <cmath>
#include <cstddef>
#include <span>

#include "diviva/problem/state_ranges.h"

namespace qelsim::ranges {

// A difference quotient about a species at zero steps a little below it,
// so a share of the sum down to -kNegativeShare is left alone; a negative
// amount beyond that would start the run with a negative concentration.
inline constexpr double kNegativeShare = 1.0e-6;

// The single zone's temperature points: the same range as the zones'.
inline constexpr double kLeastTemperature = diviva::state::kLeastTemperature;
inline constexpr double kMostTemperature = diviva::state::kMostTemperature;

// The pressure points (Pa): the least a termolecular rate can be computed
// with.
inline constexpr double kLeastPressure = diviva::state::kLeastPressure;

// The start temperatures of a mixture (K), the single zone's and every
// zone's: one rule with the preprocessor (diviva/problem/state_ranges.h).
// A zone's temperature is found from its energy by a search whose bracket
// reaches down to 12.5 K and up to 25312.5 K, where the polynomials of the
// data are extrapolated far beyond their fits: hydrogen-air zones started
// at 20 K and up to 10000 K run, one at 12000 K failed within 2e-8 s and
// one at 5 K or 1e6 K at the first evaluation.
inline constexpr double kLeastZoneTemperature = diviva::state::kLeastTemperature;
inline constexpr double kMostZoneTemperature = diviva::state::kMostTemperature;

// The volume share of a zone (of the total volume): one rule with the
// preprocessor.
inline constexpr double kLeastVolumeShare = diviva::state::kLeastVolumeShare;

// The first mole fraction of `x` (from 0) that is not finite or lies below
// -kNegativeShare times `sum`; -1 when every one may stand.
inline int first_negative_fraction(std::span<const double> x, double sum) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!std::isfinite(x[i]) || !(x[i] >= -kNegativeShare * sum)) return static_cast<int>(i);
  return -1;
}

}  // namespace qelsim::ranges
