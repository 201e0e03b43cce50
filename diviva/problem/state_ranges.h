#pragma once
// The temperatures and pressures a mixture of a data set may start from:
// every point of the CONDITIONS block, every zone, every stream of the
// table set-up.  The preprocessor refuses a value outside at its line of
// fort.2; the engine refuses it in a problem file it did not make.  One rule
// for the single zone and for the zone models.

namespace diviva::state {

// Temperature, K.  Outside the range of their fits the NASA polynomials are
// extrapolated: hydrogen-air started at 20 K and up to 10000 K runs (the
// zone's temperature search brackets 12.5 K to 25312.5 K), while a single
// zone at 20000 K or 1E+5 K ended with its equilibrium constants at
// Infinity and zones at 5 K, 12000 K or 1E+6 K failed at the first steps.
// Below 20 K or above 10000 K no species' data hold.
inline constexpr double kLeastTemperature = 20.0;
inline constexpr double kMostTemperature = 1.0e4;

// Pressure, Pa.  The engine integrates concentrations p/(R T) in mol/m^3,
// and a termolecular rate is a product of three of them: that product must
// remain a normal number (above 2.2E-308) at the highest temperature, which
// asks for a total concentration above 2.8E-103 mol/m^3, a pressure above
// 2.3E-98 Pa.  The bound is that, rounded up to 1E-100 bar (hydrogen-air at
// 1E-295 bar ended with a state that was no longer finite).
inline constexpr double kLeastPressure = 1.0e-95;

// The volume share of a zone (of the total volume).  The zones' volumes
// enter the common pressure through the running sum G of n R T over the
// zones, whose rounding (1e-16 of the total) must stay below the tolerance
// of the smallest zone even at RTOL 1e-10: a share of 1e-30 vanished in
// it, and one of 0 has no mass to keep.
inline constexpr double kLeastVolumeShare = 1.0e-6;

}  // namespace diviva::state
