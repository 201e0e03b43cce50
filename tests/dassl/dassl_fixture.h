#pragma once
// Shared set-up for the DASSL tests: a run with its own work arrays, the
// classic call, and capture of the listing on standard output.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "support/capture.h"

namespace dassl_test {

struct DasslRun {
  int neq;
  int npar;
  double t = 0.0;
  std::vector<double> y, yp;
  std::array<int, 15> info{};
  std::array<int, 6> isens{};
  std::vector<double> rtol{1e-6}, atol{1e-8}, srtol{1e-6}, satol{1e-8};
  std::vector<double> rwork, swork;
  std::vector<int> iwork, iswork;
  std::vector<double> rpar;
  std::vector<int> ipar;
  int lrw, liw, lsw, lisw;
  int idid = 0;

  explicit DasslRun(int n, int np = 0, int band_ml = -1, int band_mu = -1) : neq(n), npar(np) {
    const int neqt = n * (np + 1);
    y.assign(neqt, 0.0);
    yp.assign(neqt, 0.0);
    int lenpd = n * n;
    if (band_ml >= 0) {
      lenpd = (2 * band_ml + band_mu + 1) * n + 2 * (n / (band_ml + band_mu + 1) + 1);
      info[5] = 1;
    }
    lrw = 40 + 9 * neqt + lenpd;
    liw = 20 + neqt;
    rwork.assign(lrw, 0.0);
    iwork.assign(liw, 0);
    if (band_ml >= 0) {
      iwork[0] = band_ml;
      iwork[1] = band_mu;
    }
    lsw = n * n + n + 10;
    lisw = 2 * n * n + 2;
    swork.assign(lsw, 0.0);
    iswork.assign(lisw, 0);
    if (np > 0) {
      isens[0] = 1;
      isens[4] = np;
    }
    rpar.assign(std::max(np, 1) + 10, 0.0);
    ipar.assign(10, 0);
  }

  void call(diviva::DasslRes res, double tout, const diviva::DasslDifferences& differences = {}) {
    diviva::udassl(res, neq, t, y.data(), yp.data(), tout, info.data(), isens.data(), rtol.data(), atol.data(),
                   srtol.data(), satol.data(), idid, swork.data(), lsw, iswork.data(), lisw, rwork.data(), lrw,
                   iwork.data(), liw, rpar.data(), ipar.data(), differences);
  }

  // Interval mode to TOUT, repeating on IDID = -1 (2000 steps) is not done.
  void run_to(diviva::DasslRes res, double tout) { call(res, tout); }

  int steps() const { return iwork[10]; }
};

// Standard output of a piece of code (the listing of unit 6).
using qelkin::testing::capture;

}  // namespace dassl_test
