#pragma once
// Exponential written out for loops the compiler can vectorise: a reduction
// by multiples of ln 2 (the high part of ln 2 has trailing zero bits, so
// k ln2hi is exact) and the Taylor polynomial of degree 13 on |r| <= ln2/2,
// scaled by 2^k built from its bits.  Within 2 units in the last place of
// std::exp for -708 <= x <= 709; arguments outside are taken as the ends of
// that range (callers keep theirs inside).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace diviva {

inline double exp_kernel(double x) {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
  x = std::min(std::max(x, -708.0), 709.0);
  double kd = x * kLog2e + kShift;
  const std::uint64_t ki = std::bit_cast<std::uint64_t>(kd);
  kd -= kShift;
  const double r = (x - kd * kLn2Hi) - kd * kLn2Lo;
  double p = 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  // The low bits of ki hold k; shifted into the exponent field with its bias.
  const double scale = std::bit_cast<double>((ki + 1023u) << 52);
  return p * scale;
}

// y[j] = exp(x[j]) for j < n.
void exp_all(const double* x, double* y, int n);

// Natural logarithm written out for vector loops in the same way: x = m 2^k
// with sqrt(1/2) <= m < sqrt(2) taken from the bits (subnormal x scaled by
// 2^54 first), f = m - 1, s = f/(2 + f) and
// ln(1 + f) = f - (f^2/2 - s (f^2/2 + R(s^2))) with the minimax polynomial
// R(z) = z (L1 + z (L2 + ... + z L7)) of 2 atanh(s)/s - 2 - f^2/2 terms
// (the classic fdlibm coefficients), plus k ln 2 in two parts.  Within 2 units in
// the last place of std::log over all positive doubles; log(0) = -inf,
// log(+inf) = +inf, negative arguments and NaN give NaN.
inline double log_kernel(double x) {
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kL1 = 6.666666666666735130e-01;
  constexpr double kL2 = 3.999999999940941908e-01;
  constexpr double kL3 = 2.857142874366239149e-01;
  constexpr double kL4 = 2.222219843214978396e-01;
  constexpr double kL5 = 1.818357216161805012e-01;
  constexpr double kL6 = 1.531383769920937332e-01;
  constexpr double kL7 = 1.479819860511658591e-01;
  constexpr std::uint64_t kSqrtHalf = 0x3fe6a09e667f3bcdULL;  // bits of sqrt(1/2)
  constexpr std::uint64_t kMantissa = 0x000fffffffffffffULL;
  constexpr std::uint64_t kSign = 0x8000000000000000ULL;
  // 1.5 * 2^52 + 2048: its bits plus an integer j < 2^51 are the bits of it plus j.
  constexpr std::uint64_t kShiftBits = 0x4338000000000000ULL;
  constexpr double kShift = 6755399441055744.0 + 2048.0;
  const bool tiny = x < 0x1p-1022;
  const double xs = tiny ? x * 0x1p54 : x;
  // The exponent field of bits(xs) - bits(sqrt(1/2)) is k (signed); with the
  // sign bit added it is k + 2048, non-negative, read with a logical shift.
  const std::uint64_t d = std::bit_cast<std::uint64_t>(xs) - kSqrtHalf;
  const std::uint64_t kb = ((d + kSign) >> 52) + kShiftBits;
  const double k = (std::bit_cast<double>(kb) - kShift) - (tiny ? 54.0 : 0.0);
  const double m = std::bit_cast<double>((d & kMantissa) + kSqrtHalf);
  const double f = m - 1.0;
  const double hfsq = 0.5 * f * f;
  const double s = f / (2.0 + f);
  const double z = s * s;
  const double w = z * z;
  const double t1 = w * (kL2 + w * (kL4 + w * kL6));
  const double t2 = z * (kL1 + w * (kL3 + w * (kL5 + w * kL7)));
  const double r = t1 + t2;
  const double y = k * kLn2Hi - ((hfsq - (s * (hfsq + r) + k * kLn2Lo)) - f);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Special arguments one select each (combined conditions keep loops
  // around the kernel from vectorising).
  double v = x == kInf ? kInf : y;
  v = x == 0.0 ? -kInf : v;
  v = x < 0.0 ? std::numeric_limits<double>::quiet_NaN() : v;
  return x != x ? x : v;
}

// y[j] = log(x[j]) for j < n.
void log_all(const double* x, double* y, int n);

// True when the vector loops of the rates take a build for AVX2 with FMA or
// wider (vector_build(), chosen at run time).
bool vector_avx2();

}  // namespace diviva
