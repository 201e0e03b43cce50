// Small vector routines.

#include "diviva/linalg/vecops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Indmax, FirstExtremeAndStrides) {
  const double up[] = {1, 3, 3};
  const double down[] = {2, 1, 1};
  EXPECT_EQ(diviva::indmax(3, up, 1), 2);
  EXPECT_EQ(diviva::indmin(3, down, 1), 2);
  EXPECT_EQ(diviva::indmax(0, up, 1), 0);
  EXPECT_EQ(diviva::indmin(0, up, 1), 0);
  EXPECT_EQ(diviva::indmax(1, up, 1), 1);
  EXPECT_EQ(diviva::indmin(1, up, 1), 1);
  const double strided[] = {5, 9, 7};
  EXPECT_EQ(diviva::indmax(2, strided, 2), 2);
  EXPECT_EQ(diviva::indmin(2, strided, 2), 1);
  EXPECT_EQ(diviva::dvamax(3, up, 1), 3.0);
  EXPECT_EQ(diviva::dvamin(3, down, 1), 1.0);
  EXPECT_EQ(diviva::dvamax(2, strided, 2), 7.0);
  const float s[] = {-1.5f, 2.5f, -3.5f};
  EXPECT_EQ(diviva::vamax(3, s, 1), 2.5f);
  EXPECT_EQ(diviva::vamin(3, s, 1), -3.5f);
}

TEST(Icopy, IncrementsIncludingNegative) {
  const int a[] = {1, 2, 3};
  int b[] = {0, 0, 0};
  diviva::icopy(3, a, -1, b, 1);
  EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{3, 2, 1}));
  int c[] = {0, 0, 0, 0, 0, 0};
  diviva::icopy(3, a, 1, c, 2);
  EXPECT_EQ(std::vector<int>(c, c + 6), (std::vector<int>{1, 0, 2, 0, 3, 0}));
  // Unit strides over a length that is not a multiple of seven.
  std::vector<int> src(17), dst(17, -1);
  for (int i = 0; i < 17; ++i) src[static_cast<std::size_t>(i)] = i * i;
  diviva::icopy(17, src.data(), 1, dst.data(), 1);
  EXPECT_EQ(dst, src);
  diviva::icopy(0, a, 1, b, 1);
  EXPECT_EQ(b[0], 3);
}

TEST(Idcopy, ConvertsThroughSinglePrecision) {
  const int a[] = {3, (1 << 24) + 1, -7};
  double d[3] = {0, 0, 0};
  diviva::idcopy(3, a, 1, d, 1);
  EXPECT_EQ(d[0], 3.0);
  EXPECT_EQ(d[1], 16777216.0);  // 2^24 + 1 is not a single-precision number
  EXPECT_EQ(d[2], -7.0);
}

TEST(Difno, SquaredDistance) {
  const double x[] = {1, 2}, y[] = {4, 6};
  EXPECT_EQ(diviva::difno(2, x, 1, y, 1), 25.0);
  EXPECT_EQ(diviva::difno(0, x, 1, y, 1), 0.0);
  EXPECT_EQ(diviva::difno(2, x, -1, y, 1), 29.0);  // (2-4)^2 + (1-6)^2
}

TEST(Sprodi, InnerProductFillAndNorms) {
  const double x[] = {3, 4}, w[] = {1, 2};
  EXPECT_EQ(diviva::sprodi(2, x, x), 25.0);
  EXPECT_EQ(diviva::sprodi(0, x, x), 0.0);
  EXPECT_DOUBLE_EQ(diviva::ovnorm(2, x), std::sqrt(12.5));
  EXPECT_DOUBLE_EQ(diviva::wvnorm(2, x, w), std::sqrt((9.0 + 4.0) / 2.0));
  std::vector<double> v(9, 0.0);
  diviva::vfill(9, v.data(), 2.5);
  EXPECT_EQ(v, std::vector<double>(9, 2.5));
}

}  // namespace
