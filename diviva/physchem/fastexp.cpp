// Vector loops of the exponential and logarithm kernels: built for AVX-512,
// for AVX2 with FMA and for the baseline instruction set, the widest the
// processor runs chosen on each call (all give the same bits).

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

DIVIVA_TARGET_AVX512 void exp_all_avx512(const double* x, double* y, int n) {
#pragma omp simd
  for (int j = 0; j < n; ++j) y[j] = exp_kernel(x[j]);
}

DIVIVA_TARGET_AVX512 void log_all_avx512(const double* x, double* y, int n) {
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

bool vector_avx2() { return vector_build() != VectorBuild::baseline; }

namespace {

// Runs the build of a loop that vector_build() takes.
using Loop = void (*)(const double*, double*, int);
void run_build(Loop avx512, Loop avx2, Loop baseline, const double* x, double* y, int n) {
  switch (vector_build()) {
    case VectorBuild::avx512:
      return avx512(x, y, n);
    case VectorBuild::avx2:
      return avx2(x, y, n);
    case VectorBuild::baseline:
      return baseline(x, y, n);
  }
}

}  // namespace

void exp_all(const double* x, double* y, int n) { run_build(exp_all_avx512, exp_all_avx2, exp_all_base, x, y, n); }

void log_all(const double* x, double* y, int n) { run_build(log_all_avx512, log_all_avx2, log_all_base, x, y, n); }

}  // namespace diviva

