#pragma once
// The temperatures and pressures a mixture may start from, as every block
// of fort.2 that gives one checks them (CONDITIONS, MULTIZONE, the streams
// of the table set-up): the ranges the engine checks as well
// (diviva/problem/state_ranges.h).

#include <string>

namespace qelpre {

// The rule a start temperature `t` (K) breaks, or empty when it may stand.
std::string temperature_rule(double t);

// The rule a start pressure `p` (bar) breaks, or empty when it may stand.
std::string pressure_rule(double p);

}  // namespace qelpre
