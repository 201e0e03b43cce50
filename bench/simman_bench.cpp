// Trajectory-generated manifold: the detailed trajectories that fill one
// boundary row of the property grid (eleven boundary points of a square
// realizable region, each integrated to equilibrium and resampled by arc
// length), and one evaluation of the reduced model from the grid.
//
// The source is linear (slow eigenvalue -1, fast -1000), so the timing shows
// the cost of the integration and the resampling, not of the chemistry.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/simman.h"

namespace {

constexpr int kN = 8, kNprop = 80, kNt = 11, kNomax = 500;

void square_source(int, double, const double* y, double* f, double*, int*, int& ierr) {
  const double du = y[6] - 0.5, dw = y[7] - 0.5;
  const double s = -(du + dw) / 2, q = -1000.0 * (du - dw) / 2;
  f[0] = f[1] = 0.0;
  f[2] = f[3] = -(s + q);
  f[4] = f[5] = -(s - q);
  f[6] = s + q;
  f[7] = s - q;
  ierr = 0;
}

// Boundary point m of the square (u, w), counter-clockwise from (0, 0).
std::array<double, 2> boundary(int m) {
  const double a = 4.0 * (m - 1) / (kNt - 1);
  const int side = static_cast<int>(a) % 4;
  const double r = a - std::floor(a);
  switch (side) {
    case 0: return {r, 0.0};
    case 1: return {1.0, r};
    case 2: return {1.0 - r, 1.0};
    default: return {0.0, 1.0 - r};
  }
}

struct Grid {
  std::vector<double> prop = std::vector<double>(static_cast<std::size_t>(kNprop) * kNt * kNt, 0.0);
  std::vector<double> tsto = std::vector<double>(kNomax), asto = tsto, psto = std::vector<double>(kN * kNomax),
                      rsto = psto, rw = std::vector<double>(200000), rpar = std::vector<double>(4);
  std::vector<int> iw = std::vector<int>(2000), ipar = std::vector<int>(40);
};

void fill_row(Grid& g) {
  std::array<double, kN> y0{}, y{}, yp{};
  int nout = 0;
  for (int m = 1; m <= kNt; ++m) {
    const auto [u, w] = boundary(m);
    y0 = {1000, 1e5, 1 - u, 1 - u, 1 - w, 1 - w, u, w};
    qelsim::rxnpro(3, kNt, kN, 1e10, y0.data(), y.data(), yp.data(), g.rpar.data(), g.ipar.data(), 2000,
                   g.iw.data(), 200000, g.rw.data(), 6, kNomax, nout, g.tsto.data(), g.asto.data(), g.psto.data(),
                   g.rsto.data(), kNprop, 1, kNt, g.prop.data() + static_cast<std::ptrdiff_t>(kNprop) * (m - 1), 0,
                   0);
  }
}

struct SourceGuard {
  qelsim::Mansrc saved = qelsim::mansrc;
  SourceGuard() { qelsim::mansrc.rhs = square_source; }
  ~SourceGuard() { qelsim::mansrc = saved; }
};

void BM_GridRowOfTrajectories(benchmark::State& state) {
  SourceGuard guard;
  qelsim::bmix.omega = 1e-7;
  Grid g;
  for (auto _ : state) {
    fill_row(g);
    benchmark::DoNotOptimize(g.prop.data());
  }
}
BENCHMARK(BM_GridRowOfTrajectories)->Unit(benchmark::kMillisecond);

void BM_ReducedModel(benchmark::State& state) {
  SourceGuard guard;
  qelsim::bmix.omega = 0.0;
  Grid g;
  fill_row(g);
  qelsim::bnue.nhpw = kN;
  qelsim::btnu = {1, kNt, kNt, kNprop};
  std::array<double, 3> y = {0.0, 0.37, 0.42}, f{};
  int ifcn = 0;
  for (auto _ : state) {
    qelsim::simrig(3, 0, 0.0, y.data(), f.data(), nullptr, nullptr, nullptr, g.prop.data(), g.ipar.data(), ifcn,
                   nullptr);
    benchmark::DoNotOptimize(f.data());
  }
}
BENCHMARK(BM_ReducedModel);

}  // namespace
