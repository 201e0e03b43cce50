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

}  // namespace diviva
