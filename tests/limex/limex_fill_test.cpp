// The dense fills of LIMEX on orders that use the vector loops and their
// tails: the iteration matrix G·AJAC + D^-1·B·D, and difference quotients with
// rows whose residual vanishes (they add nothing to the column's mean change).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diviva/limex/limex.h"

namespace {

using namespace diviva;

TEST(LimexFill, DenseIterationMatrixOfSevenComponents) {
  const int n = 7;
  std::vector<double> ajac(n * n), scal(n), e(n * n, -1.0);
  for (int w = 0; w < n * n; ++w) ajac[w] = 0.37 * w - 3.1;
  for (int i = 0; i < n; ++i) scal[i] = 1.0 + 0.5 * i;
  const double bv[2] = {2.0, -0.75}, bc[2] = {1.5, 0.25};
  const int irv[2] = {1, 7}, icv[2] = {1, 3}, irc[2] = {7, 4}, icc[2] = {7, 4};
  const double g = 0.3;
  ditmat(n, g, ajac.data(), scal.data(),
         {.nzv = 2, .nzvd = 2, .bv = bv, .irv = irv, .icv = icv, .nzc = 2, .nzcd = 2, .bc = bc, .irc = irc, .icc = icc},
         e.data());
  std::vector<double> expect(n * n);
  for (int w = 0; w < n * n; ++w) expect[w] = g * ajac[w];
  auto add = [&](int r, int c, double b) { expect[(r - 1) + n * (c - 1)] += scal[c - 1] * b / scal[r - 1]; };
  add(1, 1, 2.0);
  add(7, 3, -0.75);
  add(7, 7, 1.5);
  add(4, 4, 0.25);
  EXPECT_EQ(e, expect);
}

// f_i = 0 for the rows 1-4 and 9, f_i = -i·y_i + 1 for the rows 5-8.
double fill_f(int i, const double* y) { return i >= 4 && i < 8 ? -(i + 1.0) * y[i] + 1.0 : 0.0; }

void fill_right(int n, int, double, const double* y, double* f, double*, int*, int*, double*, int*, int&, int*) {
  for (int i = 0; i < n; ++i) f[i] = fill_f(i, y);
}

TEST(LimexFill, RowsWithoutResidualAddNothingToTheColumnChange) {
  const int n = 9;
  const double eta0 = 5e-7, epdiff = std::sqrt(1e-15), epmin = 1e-10, fmin = 0.01;
  std::vector<double> y(n), yp(n, 0.0), fzero(n), fh(n), fw(n), scal(n), eta(n, eta0), ajac(n * n, 99.0), bv(1);
  for (int i = 0; i < n; ++i) {
    y[i] = 1.0 + 0.1 * i;
    scal[i] = 1.0 + i;
  }
  for (int i = 0; i < n; ++i) fzero[i] = fill_f(i, y.data());
  std::vector<int> irv(1), icv(1), iwu(n, 0);
  double rpar[1];
  int ipar[1], nfcnj = 0, ifcn = 1;
  const limex::System sys{.n = n, .nzv = 0, .nzvd = 1, .right = fill_right, .jac = nullptr, .yp = yp.data(),
                          .irv = irv.data(), .icv = icv.data(), .rpar = rpar, .ipar = ipar, .ifcn = ifcn,
                          .iwu = iwu.data()};
  dnjac(sys, {.t = 0.0, .y = y.data(), .fzero = fzero.data(), .scal = scal.data()}, fh.data(),
        {.etadif = 1e-6, .eta = eta.data(), .epdiff = epdiff, .epmin = epmin, .fmin = fmin}, ajac.data(), bv.data(),
        nfcnj, fw.data());
  EXPECT_EQ(nfcnj, n);  // one evaluation per column
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      const double a = ajac[i + n * k];
      if (i == k && k >= 4 && k < 8)
        EXPECT_NEAR(a, k + 1.0, 1e-6 * (k + 1.0)) << k;  // -J(k,k)·s_k/s_k
      else
        EXPECT_EQ(a, 0.0) << i << "," << k;
    }
    if (k < 4 || k == 8) {
      EXPECT_EQ(eta[k], eta0) << k;  // no change at all: the increment is kept
      continue;
    }
    // The mean change comes from row k alone: sqrt((d/w)^2 / N).
    double u = eta0 * scal[k];
    if (fzero[k] > 0.0) u = -u;
    std::vector<double> yk = y;
    yk[k] += u;
    const double fk = fill_f(k, yk.data()), d = fzero[k] - fk;
    const double w = std::max(std::abs(fk), std::abs(fzero[k]));
    const double sumd = std::sqrt((d / w) * (d / w) / n);
    const double expect = std::max(std::min(std::min(fmin, std::sqrt(epdiff / sumd) * eta0), 1e-6), std::max(epmin, 1e-8));
    EXPECT_DOUBLE_EQ(eta[k], expect) << k;
  }
}

}  // namespace
