// Vector loops of the exponential kernel: one built for AVX2 with FMA, one
// for the baseline instruction set, chosen on the first call.

#include "diviva/physchem/fastexp.h"

#include "diviva/util/cpu.h"

namespace diviva {

namespace {

__attribute__((target("avx2,fma"))) void exp_all_avx2(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = exp_kernel(x[j]);
}

__attribute__((target("avx2,fma"))) void log_all_avx2(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = log_kernel(x[j]);
}

void log_all_base(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = log_kernel(x[j]);
}

void exp_all_base(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = exp_kernel(x[j]);
}

}  // namespace

bool vector_avx2() { return cpu_has_avx2_fma(); }

void exp_all(const double* x, double* y, int n) {
  if (vector_avx2()) {
    exp_all_avx2(x, y, n);
  } else {
    exp_all_base(x, y, n);
  }
}

void log_all(const double* x, double* y, int n) {
  if (vector_avx2()) {
    log_all_avx2(x, y, n);
  } else {
    log_all_base(x, y, n);
  }
}

}  // namespace diviva

