// Vector loops of the exponential kernel: one built for AVX2 with FMA, one
// for the baseline instruction set, chosen on the first call.

#include "diviva/physchem/fastexp.h"

namespace diviva {

namespace {

__attribute__((target("avx2,fma"))) void exp_all_avx2(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = exp_kernel(x[j]);
}

void exp_all_base(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = exp_kernel(x[j]);
}

}  // namespace

void exp_all(const double* x, double* y, int n) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (avx2) {
    exp_all_avx2(x, y, n);
  } else {
    exp_all_base(x, y, n);
  }
}

}  // namespace diviva
