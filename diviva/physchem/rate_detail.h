#pragma once
// Internal helpers shared by the rate-coefficient forms and the rate
// routines of the chemistry core.

#include <string_view>

namespace diviva::detail {

inline constexpr double kExpFloor = -170.0;
inline constexpr double kTroeN = 1.2699999809265137;     // 1.27 as stored in single precision
inline constexpr double kTroeC0 = 0.4000000059604645;    // 0.4
inline constexpr double kTroeC1 = 0.6700000166893005;    // 0.67
inline constexpr double kTroeD = 0.14000000059604645;    // 0.14
inline constexpr double kTroeSmall = 1e-15;
inline constexpr double kDiffStep = 1e-6;
inline constexpr double kPrScale = 1e6;
inline constexpr double kPrScaleInv = 1e-6;
inline constexpr double kKcPressureFactor = 8.3143e-5;
inline constexpr double kKcFloor = 1.0000000180025095e-35;
inline constexpr double kOneThird = 0.3333333333333333;

// Low- and high-pressure coefficients and log10 of the broadening centre at T.
struct FalloffLimits {
  double k0 = 0.0;
  double kinf = 0.0;
  double lfc = 0.0;
};

// Broadening centre Fcent at T.
double falloff_fcent(double f4, double f5, double f6, double f7, double f8, double t);
FalloffLimits falloff_limits(double a, double b, double e, double f1, double f2, double f3, double f4, double f5,
                             double f6, double f7, double f8, double t);
// The correction PCOR (including 1/[M]) at [M] for given limits.
double falloff_correction(const FalloffLimits& l, double cm, int iord);
// Limit of kinf*pcor for [M] -> 0+ (the low-pressure coefficient times the
// limiting broadening factor).
double falloff_low_limit(double a, double b, double e, double f4, double f5, double f6, double f7, double f8,
                         double t);
// dk/dT of the VT form.
double vt_derivative(double a, double b, double e, double x1, double x2, double t);
// x**n with an integer exponent by repeated multiplication.
double int_power(double x, int n);
// Kc and dKc/dT from the reaction enthalpy, entropy and mole change.
void equilibrium_constant(double dh, double ds, int dn, double t, int iunit, double& kc, double& dkcdt,
                          int reaction = 0);
// The message of an equilibrium constant that came out zero.
void write_kc_floor_message(int iunit, int reaction = 0, double t = 0.0);

// Shared by the rate routines.
// Enthalpy and entropy (pairs) of every species at T, with the arithmetic of calhsi.
void species_h_s(int ns, double t, const double* hcoef, const double* tlim, double* hs);
// C(NS+1) = CTOT, C(NS+i) = sum_l EFF(i,l) C(l) for i >= 2, C(NS+NM+1) = 1.
void extend_concentrations(int ns, int nm, const double* eff, double ctot, double* c);
// R(ICOR(j)) times FCOR(j).
void apply_multipliers(int ncor, const int* icor, const double* fcor, double* r);
// Message block of a fall-off reaction without a third body; ends the program.
[[noreturn]] void fatal_no_third_body(int iunit, std::string_view routine_text);
// A forward reaction followed by its reverse (type codes 1, 2, 3).
inline bool pairs_with_reverse(int code) { return code == 1 || code == 2 || code == 3; }

}  // namespace diviva::detail
