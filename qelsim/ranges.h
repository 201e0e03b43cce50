#pragma once
// The least values a problem file may give the engine for the start of a
// mixture: one rule for the single-zone start and for every zone.

#include <cmath>
#include <cstddef>
#include <span>

namespace qelsim::ranges {

// A difference quotient about a species at zero steps a little below it,
// so a share of the sum down to -kNegativeShare is left alone; a negative
// amount beyond that would start the run with a negative concentration.
inline constexpr double kNegativeShare = 1.0e-6;

// No temperature below 1 K lies within the thermodynamic fits.
inline constexpr double kLeastTemperature = 1.0;

// The first mole fraction of `x` (from 0) that is not finite or lies below
// -kNegativeShare times `sum`; -1 when every one may stand.
inline int first_negative_fraction(std::span<const double> x, double sum) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!std::isfinite(x[i]) || !(x[i] >= -kNegativeShare * sum)) return static_cast<int>(i);
  return -1;
}

}  // namespace qelsim::ranges
