#pragma once
// Values read from a file that cannot be meant and are refused where they
// are read: NASA heat-capacity fits whose numbers are not finite or whose
// heat capacity is negative or absurdly large somewhere in their range, and
// end times or output counts no run of gas-phase chemistry can mean.

#include <string>

namespace diviva {

// Largest |time| in seconds a data set may name (about 300 years: beyond any
// chemical time scale, and small enough that the integrators' step sizes
// stay far above the round-off of the time itself).
inline constexpr double kMaxTime = 1.0e10;
// Largest number of output times |NT| of a data set.
inline constexpr double kMaxOutputTimes = 1.0e6;

// Largest Cp/R any species of a gas-phase mechanism can have (the largest
// molecules of combustion mechanisms stay below a few hundred).
inline constexpr double kMaxCpOverR = 1.0e4;

// Checks the low-range fit `low` on [tmin, tswitch] and the high-range fit
// `high` on [tswitch, tmax] (seven coefficients each, Cp = a1 + a2 T + ...
// + a5 T^4 in units of `r`, i.e. r = 1 for Cp/R fits, r = R for fits
// multiplied by the gas constant).  Returns an empty text when the fit is
// sound, else what is wrong, e.g. "NEGATIVE HEAT CAPACITY CP/R = -1.2E+00
// AT T = 300 K".
std::string nasa_fit_fault(const double* low, const double* high, double tmin, double tswitch, double tmax,
                           double r);

}  // namespace diviva
