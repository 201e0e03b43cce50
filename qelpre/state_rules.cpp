// The ranges of a mixture's start temperature and pressure, in the words of
// a refusal.

#include "qelpre/state_rules.h"

#include "diviva/fortio/fortio.h"
#include "diviva/problem/state_ranges.h"

namespace qelpre {

namespace {

// Pa to bar.
constexpr double kPascalPerBar = 1.0e5;

}  // namespace

std::string temperature_rule(double t) {
  if (!(t > 0.0)) return "the temperature must be positive";
  if (t >= diviva::state::kLeastTemperature && t <= diviva::state::kMostTemperature) return {};
  return diviva::fortio::write_string(
      "('the temperature must lie from ',I0,' K to ',I0,' K: beyond, the thermodynamic data ',"
      "'cannot be extrapolated')",
      {static_cast<int>(diviva::state::kLeastTemperature), static_cast<int>(diviva::state::kMostTemperature)});
}

std::string pressure_rule(double p) {
  if (!(p > 0.0)) return "the pressure must be positive";
  // In pascal, as the problem file carries it and the engine checks it.
  if (p * kPascalPerBar >= diviva::state::kLeastPressure) return {};
  return diviva::fortio::write_string(
      "('the pressure must be at least ',1PE10.3E3,' bar: the rates of a thinner gas cannot be computed')",
      {diviva::state::kLeastPressure / kPascalPerBar});
}

}  // namespace qelpre
