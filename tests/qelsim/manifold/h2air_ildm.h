#pragma once
// Checks of hydrogen-air ILDM tables (examples/h2-air-ildm) from outside the
// generator: the element composition counted from the species' atoms, the
// ordered eigen-decomposition of the finite-difference Jacobian of the
// engine's source term, the size of the fast part of the source term, and a
// table read back from a table file.  The engine's source term must be set up
// (a run of the engine in this process).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/masres.h"

namespace qelsim::testing::h2air {

// State: h, p, then H2 O2 H O OH H2O HO2 H2O2 N2 AR (mol/kg).
constexpr int ns = 10, n = ns + 2;
// Conserved directions: enthalpy, pressure and the four elements.
constexpr int nzev = 6;
// Atoms of H, O, N, Ar in each species.
constexpr int atoms[ns][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0},
                              {2, 1, 0, 0}, {1, 2, 0, 0}, {2, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};

inline std::array<double, 4> elements(const double* x) {
  std::array<double, 4> e{};
  for (int i = 0; i < ns; ++i)
    for (int k = 0; k < 4; ++k) e[static_cast<std::size_t>(k)] += atoms[i][k] * x[2 + i];
  return e;
}

// A table of dimension `dim` read from a table file.
struct Table {
  explicit Table(int dim = 1)
      : nd(dim),
        nprop(dim + 4 * n + 15),
        iy(static_cast<std::size_t>(dim) * 5000),
        ivert(static_cast<std::size_t>(1 << dim) * 5000),
        icord(static_cast<std::size_t>(dim) * 5000),
        iret(5000),
        prop(static_cast<std::size_t>(dim + 4 * n + 15) * 5000),
        cmat(static_cast<std::size_t>(nzev + dim) * n),
        names(static_cast<std::size_t>(dim + 4 * n + 15)) {}
  int nd, nprop, ncel1 = 0, ncel2 = 0, nvert = 0, nspec = 0, nreac = 0, mix = 0;
  std::vector<int> iy, ivert, icord, iret;
  std::vector<double> prop, cmat;
  std::vector<std::string> names;
  const double* state(int v) const { return prop.data() + static_cast<std::ptrdiff_t>(v - 1) * nprop + nd; }
  int code(int v) const { return iret[static_cast<std::size_t>(v - 1)]; }
  int coord(int k, int v) const { return icord[static_cast<std::size_t>((k - 1) + nd * (v - 1))]; }
  int corner(int i, int c) const { return ivert[static_cast<std::size_t>((i - 1) + (1 << nd) * (c - 1))]; }
};

inline Table read_table(const std::string& file, int dim) {
  Table t(dim);
  int unit = 94;
  diviva::fortio::open(unit, file);
  qelsim::iogpar(-1, unit, t.nprop, t.ncel1, t.ncel2, t.nvert, t.nd, 1 << dim, t.nspec, t.nreac, t.iy.data(),
                 t.ivert.data(), t.icord.data(), t.iret.data(), t.prop.data(), t.names.data(), t.cmat.data(), t.mix,
                 nzev + dim);
  diviva::fortio::close(unit);
  return t;
}

// Ordered decomposition of the finite-difference Jacobian at x: the first
// `nslow` columns of VR span the slow subspace, rows nslow+1.. of VL the left
// fast one.
struct Split {
  std::vector<double> vl = std::vector<double>(n * n), vr = std::vector<double>(n * n), wr = std::vector<double>(n),
                      wi = std::vector<double>(n), f = std::vector<double>(n);
};

inline Split split_at(const double* x0, int nslow) {
  Split s;
  std::vector<double> x(x0, x0 + n), a(n * n), vs(n * n), rw(2 * n * n + 1000);
  std::vector<int> iw(10 * n), bw(n);
  int ierr = 0;
  diviva::qeljac(0, qelsim::masres, n, 0.0, x.data(), s.f.data(), a.data(), nullptr, nullptr,
                 qelsim::bparm.rpar.data(), qelsim::bparm.ipar.data(), 6, ierr);
  EXPECT_EQ(ierr, 0);
  int mdim = nslow;
  double c1 = 0, c2 = 0;
  ierr = 0;
  diviva::qelevc(1, n, a.data(), n, mdim, 0.0, "D", "T", s.wr.data(), s.wi.data(), s.vl.data(), n, s.vr.data(), n,
                 vs.data(), n, c1, c2, rw.data(), static_cast<int>(rw.size()), iw.data(), static_cast<int>(iw.size()),
                 bw.data(), n, qelsim::bparm.rpar.data(), qelsim::bparm.ipar.data(), 6, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(mdim, nslow);
  return s;
}

// The state step along the fast directions that would remove the fast part
// of the source term at x, d = sum_k VR(:, k) (VL(k, :) f) / lambda_k, in the
// scaled root-mean-square norm of the point solver's Newton iteration
// (scale max(|x_i|, 0.1)); a manifold point has it below the solver's
// relative tolerance 1e-4.
inline double fast_step_rms(const double* x, int nslow) {
  const Split s = split_at(x, nslow);
  std::vector<double> d(n, 0.0);
  for (int r = nslow; r < n; ++r) {
    double c = 0.0;
    for (int j = 0; j < n; ++j) c += s.vl[static_cast<std::size_t>(r + j * n)] * s.f[static_cast<std::size_t>(j)];
    for (int i = 0; i < n; ++i)
      d[static_cast<std::size_t>(i)] += s.vr[static_cast<std::size_t>(i + r * n)] * c / s.wr[static_cast<std::size_t>(r)];
  }
  double rms = 0.0;
  for (int i = 0; i < n; ++i) rms += std::pow(d[static_cast<std::size_t>(i)] / std::max(std::abs(x[i]), 0.1), 2);
  return std::sqrt(rms / n);
}

// Enthalpy, pressure and elements of x equal those of x0.
inline void expect_conserved(const double* x, const double* x0, const std::string& what) {
  EXPECT_NEAR(x[0], x0[0], 1e-9 * std::abs(x0[0])) << "enthalpy, " << what;
  EXPECT_NEAR(x[1], x0[1], 1e-9 * x0[1]) << "pressure, " << what;
  const auto e = elements(x), e0 = elements(x0);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(e[k], e0[k], 1e-9 * (e0[k] + 1.0)) << "element " << k << ", " << what;
}

}  // namespace qelsim::testing::h2air
