// Dense, band and block-tridiagonal factor-and-solve through the dispatcher.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "diviva/linalg/denselu.h"
#include "diviva/linalg/linpack.h"
#include "diviva/linalg/linsol.h"
#include "diviva/util/cpu.h"

namespace {

std::vector<double> random_values(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = dist(gen);
  return v;
}

// The vector build of range(1): 1 AVX2, 2 AVX-512 (as far as the processor
// runs it), through the limit the tests use; the widest again afterwards.
struct BuildLimit {
  explicit BuildLimit(std::int64_t build) {
    diviva::detail::vector_build_limit() = build >= 2 ? diviva::VectorBuild::avx512 : diviva::VectorBuild::avx2;
  }
  ~BuildLimit() { diviva::detail::vector_build_limit() = diviva::VectorBuild::avx512; }
  BuildLimit(const BuildLimit&) = delete;
  BuildLimit& operator=(const BuildLimit&) = delete;
};

void BM_DgefaDgesl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BuildLimit limit(state.range(1));
  std::vector<double> a0 = random_values(static_cast<std::size_t>(n) * n, 1u);
  for (int i = 0; i < n; ++i) a0[static_cast<std::size_t>(i) * (n + 1)] += n;
  const std::vector<double> b0 = random_values(static_cast<std::size_t>(n), 2u);
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  for (auto _ : state) {
    std::vector<double> a = a0, b = b0;
    int info = 0;
    diviva::dgefa(a.data(), n, n, ipvt.data(), info);
    diviva::dgesl(a.data(), n, n, ipvt.data(), b.data(), 0);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_DgefaDgesl)->ArgsProduct({{10, 50, 54, 200}, {1, 2}});

// One solve with fixed factors, as DASSL per Newton iteration (order 54).
void BM_Dgesl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const BuildLimit limit(state.range(1));
  std::vector<double> a = random_values(static_cast<std::size_t>(n) * n, 1u);
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i) * (n + 1)] += n;
  const std::vector<double> b0 = random_values(static_cast<std::size_t>(n), 2u);
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  int info = 0;
  diviva::dgefa(a.data(), n, n, ipvt.data(), info);
  std::vector<double> b = b0;
  for (auto _ : state) {
    b = b0;
    diviva::dgesl(a.data(), n, n, ipvt.data(), b.data(), 0);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_Dgesl)->ArgsProduct({{54}, {1, 2}});

// Factor and four solves, as LIMEX does per column (the order of GRI-Mech 3.0
// with temperature is 54), with each build of the kernels (0 baseline, 1
// AVX2, 2 AVX-512).
void BM_DenseLuFactorAndSolves(benchmark::State& state) {
  using diviva::dense_lu::Kernel;
  const int n = static_cast<int>(state.range(0));
  const Kernel kernels[] = {Kernel::baseline, Kernel::avx2_fma, Kernel::avx512};
  const Kernel kernel = kernels[state.range(1)];
  std::vector<double> a0 = random_values(static_cast<std::size_t>(n) * n, 5u);
  for (int i = 0; i < n; ++i) a0[static_cast<std::size_t>(i) * (n + 1)] += 1.0;
  const std::vector<double> b0 = random_values(static_cast<std::size_t>(n), 6u);
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  for (auto _ : state) {
    std::vector<double> a = a0;
    benchmark::DoNotOptimize(diviva::dense_lu::factor(n, a.data(), n, ipvt.data(), kernel));
    for (int s = 0; s < 4; ++s) {
      std::vector<double> b = b0;
      diviva::dense_lu::solve(n, a.data(), n, ipvt.data(), b.data(), kernel);
      benchmark::DoNotOptimize(b.data());
    }
  }
}
BENCHMARK(BM_DenseLuFactorAndSolves)->ArgsProduct({{12, 54}, {0, 1, 2}});

// Band factor and solve with the half bands of the zone models' iteration
// matrices (29), each vector build.
void BM_DgbfaDgbsl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), ml = 29, mu = 29, lda = 2 * ml + mu + 1;
  const BuildLimit limit(state.range(1));
  std::vector<double> abd0 = random_values(static_cast<std::size_t>(lda) * n, 7u);
  for (int j = 0; j < n; ++j) abd0[static_cast<std::size_t>(ml + mu + j * lda)] += 8.0;
  const std::vector<double> b0 = random_values(static_cast<std::size_t>(n), 8u);
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  for (auto _ : state) {
    std::vector<double> abd = abd0, b = b0;
    int info = 0;
    diviva::dgbfa(abd.data(), lda, n, ml, mu, ipvt.data(), info);
    diviva::dgbsl(abd.data(), lda, n, ml, mu, ipvt.data(), b.data(), 0);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_DgbfaDgbsl)->ArgsProduct({{300}, {1, 2}});

void BM_LinsolBlockTridiagonal(benchmark::State& state) {
  const int nd0 = static_cast<int>(state.range(0));
  const int nd1 = static_cast<int>(state.range(1));
  const int n = nd0 * nd1;
  std::vector<double> a0 = random_values(static_cast<std::size_t>(3 * nd0 * nd0 * nd1), 3u);
  for (int k = 0; k < nd1; ++k)
    for (int i = 0; i < nd0; ++i)
      a0[static_cast<std::size_t>(nd0 * nd0 * nd1 + k * nd0 * nd0 + i * (nd0 + 1))] += 4.0;
  const std::vector<double> b0 = random_values(static_cast<std::size_t>(n), 4u);
  int imat[10] = {2, n, nd0, nd1, n, 0, 3 * nd0 * nd0 * nd1, 3 * nd0 * nd0 * nd1, 0, 0};
  std::vector<double> x(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n)), rw(1);
  std::vector<int> ipvt(static_cast<std::size_t>(n));
  for (auto _ : state) {
    std::vector<double> a = a0, b = b0;
    int maxit = 100, la = static_cast<int>(a.size()), ifail = 0, iw = 0;
    diviva::linsol(0, imat, n, 1e-10, 1e-8, maxit, x.data(), w.data(), 1, rw.data(), 1, &iw, ipvt.data(), la,
                   a.data(), b.data(), ifail);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_LinsolBlockTridiagonal)->Args({20, 10})->Args({60, 50});

}  // namespace
