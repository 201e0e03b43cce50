#pragma once
// Matrices on which the vector builds of the LU kernels are compared bit for
// bit, and the comparison of their results.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "diviva/util/cpu.h"
#include "linalg/helpers.h"

namespace linalg_test {

enum class Structure { random, exact_zeros, singular, equal_magnitudes, not_finite };
inline constexpr Structure kStructures[] = {Structure::random, Structure::exact_zeros, Structure::singular,
                                            Structure::equal_magnitudes, Structure::not_finite};

inline std::string structure_name(Structure s) {
  switch (s) {
    case Structure::random: return "random";
    case Structure::exact_zeros: return "exact zeros";
    case Structure::singular: return "singular";
    case Structure::equal_magnitudes: return "equal magnitudes";
    case Structure::not_finite: return "NaN and infinity";
  }
  return "?";
}

// An n x n matrix of the given structure: random entries in [-1, 1]; a third
// of them exact zeros (whole runs of columns below the diagonal among them,
// so that updates are skipped); a zero column and two equal rows (the
// factorisation meets zero pivots); entries from {-1, -0.5, 0.5, 1} (ties of
// the pivot search); random with a NaN and an infinity.
inline Dense structured_matrix(int n, Structure s, unsigned seed) {
  Dense a = random_matrix(n, n, seed);
  std::mt19937 gen(seed * 31u + 7u);
  std::uniform_int_distribution<int> pick(0, 2);
  switch (s) {
    case Structure::random: break;
    case Structure::exact_zeros:
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
          if (pick(gen) == 0 || (j % 5 == 2 && i > j + 1)) a(i, j) = (i + j) % 2 == 0 ? 0.0 : -0.0;
      break;
    case Structure::singular: {
      const int jz = (n + 1) / 2;
      for (int i = 1; i <= n; ++i) a(i, jz) = 0.0;
      if (n >= 3)
        for (int j = 1; j <= n; ++j) a(n, j) = a(1, j);
      break;
    }
    case Structure::equal_magnitudes: {
      const double values[] = {-1.0, -0.5, 0.5, 1.0};
      std::uniform_int_distribution<int> v(0, 3);
      for (double& x : a.v) x = values[v(gen)];
      break;
    }
    case Structure::not_finite:
      a((n + 2) / 3, (n + 1) / 2) = std::numeric_limits<double>::quiet_NaN();
      a(n, 1) = std::numeric_limits<double>::infinity();
      break;
  }
  return a;
}

// Number of elements whose bits differ (sizes must agree).  A NaN matches
// any NaN: which operand's NaN an operation passes on (the sign of the
// result of 0/0 against that of a NaN it meets) follows the order in which
// the compiler puts the operands of an addition, which no build fixes.
inline int bits_differ(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) return -1;
  int differ = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i]) && std::isnan(y[i])) continue;
    differ += std::bit_cast<std::uint64_t>(x[i]) != std::bit_cast<std::uint64_t>(y[i]) ? 1 : 0;
  }
  return differ;
}

// The vector builds from AVX2 on that this processor runs, widest first.
inline std::vector<diviva::VectorBuild> vector_builds_from_avx2() {
  std::vector<diviva::VectorBuild> builds;
  for (const diviva::VectorBuild b : {diviva::VectorBuild::avx512, diviva::VectorBuild::avx2}) {
    diviva::detail::vector_build_limit() = b;
    if (diviva::vector_build() == b) builds.push_back(b);
  }
  diviva::detail::vector_build_limit() = diviva::VectorBuild::avx512;
  return builds;
}

}  // namespace linalg_test
