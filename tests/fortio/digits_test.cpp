// The significant digits of E and ES fields against the C library's %E
// conversion, which rounds the exact binary value to nearest with ties to
// even as the Fortran runtime does: at every exact tie of the values m 2^j,
// at random values of every magnitude and at subnormal values.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "diviva/fortio/fortio.h"

namespace {

namespace fio = diviva::fortio;

// Significand digits and exponent of a field "d.ddd...E+xxx" (ES) or
// "0.ddd...E+xxx" (E, the exponent one higher).
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool operator==(const Decimal&) const = default;
};

Decimal parse(const std::string& field, int shift) {
  Decimal r;
  const std::size_t e = field.find('E');
  for (std::size_t i = 0; i < e; ++i) {
    if (field[i] >= '0' && field[i] <= '9') r.digits.push_back(field[i]);
  }
  r.exponent = std::atoi(field.c_str() + e + 1) + shift;
  if (shift != 0) r.digits.erase(0, 1);  // the zero before the point
  return r;
}

Decimal c_library(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", digits - 1, x);
  return parse(buf, 0);
}

// ES and E fields of x with `digits` significant digits agree with %E.
void expect_digits(double x, int digits) {
  const Decimal want = c_library(x, digits);
  const std::string es = fio::write_string("(ES40." + std::to_string(digits - 1) + "E3)", {x});
  const std::string e = fio::write_string("(E40." + std::to_string(digits) + "E3)", {x});
  ASSERT_EQ(parse(es, 0), want) << es << " for " << std::bit_cast<std::uint64_t>(x);
  ASSERT_EQ(parse(e, -1), want) << e << " for " << std::bit_cast<std::uint64_t>(x);
}

TEST(Digits, EveryTieOfSmallBinaryFractionsRoundsToEven) {
  // m 2^j (m odd) has an exact decimal form; rounded to one digit less than
  // that form it is a tie.
  for (int j = -24; j <= 24; ++j) {
    for (int m = 1; m < 256; m += 2) {
      const double x = std::ldexp(m, j);
      for (int digits = 1; digits <= 15; ++digits) expect_digits(x, digits);
    }
  }
}

TEST(Digits, RandomValuesOfEveryMagnitude) {
  std::mt19937_64 rng(20261214);
  for (int i = 0; i < 8000; ++i) {
    double x = std::bit_cast<double>(rng() & 0x7FFFFFFFFFFFFFFFULL);
    if (!std::isfinite(x) || x == 0) continue;
    expect_digits(x, 1 + static_cast<int>(rng() % 17));
    expect_digits(x, 10);
  }
}

TEST(Digits, SubnormalValues) {
  for (std::uint64_t bits : {1ULL, 2ULL, 3ULL, 12345ULL, 0x0008000000000000ULL, 0x000FFFFFFFFFFFFFULL,
                             0x0010000000000000ULL}) {
    for (int digits = 1; digits <= 17; ++digits) expect_digits(std::bit_cast<double>(bits), digits);
  }
}

}  // namespace
