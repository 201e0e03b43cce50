// LIMEX: Robertson's kinetics (dense storage) and a diffusion-coupled chain
// of Brusselator cells in dense, band and block-tridiagonal storage.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "diviva/limex/limex.h"

namespace {

void identity_left(int nzc, double* bc, int* irc, int* icc) {
  for (int k = 0; k < nzc; ++k) {
    bc[k] = 1.0;
    irc[k] = icc[k] = k + 1;
  }
}

void robertson(int, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  f[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
  f[1] = 0.04 * y[0] - 1e4 * y[1] * y[2] - 3e7 * y[1] * y[1];
  f[2] = 3e7 * y[1] * y[1];
}

void chain(int n, int, double, const double* y, double* f, double*, int*, int*, double* rpar, int*, int&, int*) {
  const double alpha = rpar[0];
  const int cells = n / 2;
  for (int c = 0; c < cells; ++c) {
    const double u = y[2 * c], v = y[2 * c + 1];
    const double ul = c > 0 ? y[2 * c - 2] : 1.0, ur = c + 1 < cells ? y[2 * c + 2] : 1.0;
    const double vl = c > 0 ? y[2 * c - 1] : 3.0, vr = c + 1 < cells ? y[2 * c + 3] : 3.0;
    f[2 * c] = 1.0 - 4.0 * u + u * u * v + alpha * (ul - 2.0 * u + ur);
    f[2 * c + 1] = 3.0 * u - u * u * v + alpha * (vl - 2.0 * v + vr);
  }
}

// Integrates with the engine's protocol; returns the number of steps.
int integrate(int n, diviva::LimexRight right, std::vector<double>& y, double tend, std::array<int, 20> iopt,
              double rpar0) {
  std::vector<double> yp(n, 0.0), rw(200000), atol{1e-10};
  std::vector<int> iw(20000);
  double t = 0.0, h = 0.0, hmax = 1e10, rpar[1] = {rpar0};
  int ipar[1] = {0};
  for (int icall = 0;; icall = 2) {
    iopt[6] = 0;
    hmax = 1e10;
    diviva::xlimex(n, n, 0, identity_left, right, nullptr, t, y.data(), yp.data(), tend, 1e-6, atol.data(), 0.0, 0.0,
                   hmax, h, iopt.data(), static_cast<int>(rw.size()), rw.data(), static_cast<int>(iw.size()),
                   iw.data(), icall, rpar, ipar);
    if (iopt[6] < 0 || std::abs(tend - t) <= 1e-13 * std::max(1.0, tend)) break;
  }
  return iopt[7];
}

void BM_Robertson(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> y{1.0, 0.0, 0.0};
    std::array<int, 20> iopt{};
    iopt[0] = 1;
    benchmark::DoNotOptimize(integrate(3, robertson, y, 1e5, iopt, 0.0));
  }
}
BENCHMARK(BM_Robertson);

void BM_Chain(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const int cells = 40, n = 2 * cells;
  for (auto _ : state) {
    std::vector<double> y(n);
    for (int c = 0; c < cells; ++c) {
      y[2 * c] = 1.0 + std::sin(c + 1.0);
      y[2 * c + 1] = 3.0;
    }
    std::array<int, 20> iopt{};
    iopt[2] = type;
    if (type == 1) iopt[3] = iopt[4] = 2;
    if (type == 2) {
      iopt[3] = 2;
      iopt[4] = cells;
    }
    benchmark::DoNotOptimize(integrate(n, chain, y, 2.0, iopt, 0.02 * (cells + 1) * (cells + 1)));
  }
}
BENCHMARK(BM_Chain)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
