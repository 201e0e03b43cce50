#pragma once
// Driver and small helpers shared by the LIMEX tests: one integration held in
// plain vectors, advanced with the calling protocol of the engine (ICALL 0,
// then 2; HMAX and the print level reset before every call).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "support/capture.h"

namespace limex_test {

// Work-space sizes as documented for the partition (KM = 7 with IOPT(1) = 1,
// else 5).
struct Sizes {
  long long minrw = 0, miniw = 0;
};

inline Sizes work_sizes(int n, int nzc, int nzv, int nsens, int iopt1, int type, int a4, int a5, int a6 = 1) {
  const long long km = iopt1 == 1 ? 7 : 5;
  const long long nzcd = std::max(nzc, 1), nzvd = std::max(nzv, 1), nsensd = std::max(nsens, 1);
  long long lj = 0, le = 0;
  if (type == 0) {
    lj = le = static_cast<long long>(n) * n;
  } else if (type == 1) {
    lj = static_cast<long long>(a4 + a5 + 1) * n;
    le = static_cast<long long>(2 * a4 + a5 + 1) * n;
  } else if (type == 2) {
    lj = le = 3LL * a4 * a4 * a5;
  } else if (type == 5) {
    lj = le = static_cast<long long>(a4) * a4 * (3LL * a5 + 6);
  } else {
    const long long nd2m = a6 == 1 ? 1 : a6 - 1;
    lj = le = static_cast<long long>(a4) * a4 * ((type == 4 ? 6 : 2) * a5 * nd2m + 3LL * a5 * a6);
  }
  Sizes s;
  s.minrw = le + lj + nzcd + 2 * nzvd + km * n * (nsens + 2) + 2 * km * km + km + 3LL * n * (nsens + 1) + 7LL * n;
  s.miniw = 2LL * n + 3 * km - 1 + 2 * nzcd + 2 * nzvd + nsensd;
  return s;
}

struct Integration {
  int n = 0, nzc = 0, nzv = 0;
  diviva::LimexLeft left = nullptr;
  diviva::LimexRight right = nullptr;
  diviva::LimexJac jac = nullptr;
  double t = 0.0;
  std::vector<double> y, yp;
  double rtol = 1e-6;
  std::vector<double> atol{1e-10};
  double rtols = 1e-5, atols = 1e-8;
  double hmax_each_call = 1e10;
  double hmax = 1e10, h = 0.0;
  std::array<int, 20> iopt{};
  int print = 0;
  std::vector<double> rw;
  std::vector<int> iw;
  std::vector<double> rpar{0.0};
  std::vector<int> ipar{0};
  int calls = 0;
  int continue_code = 2;  // ICALL of the continuation calls
  bool started = false;

  int nsens() const { return iopt[19]; }

  // Sizes the work arrays to the documented minimum plus `extra` words.
  void size_work(int extra = 0) {
    const Sizes s = work_sizes(n, nzc, nzv, nsens(), iopt[0], iopt[2], iopt[3], iopt[4], iopt[5]);
    rw.assign(static_cast<std::size_t>(s.minrw + extra), 0.0);
    iw.assign(static_cast<std::size_t>(s.miniw + extra), 0);
  }

  void call(double tend, int icall) {
    iopt[6] = print;
    hmax = hmax_each_call;
    if (yp.size() < y.size()) yp.resize(y.size(), 0.0);
    diviva::xlimex(n, nzc, nzv, left, right, jac, t, y.data(), yp.data(), tend, rtol, atol.data(), rtols, atols,
                   hmax, h, iopt.data(), static_cast<int>(rw.size()), rw.data(), static_cast<int>(iw.size()),
                   iw.data(), icall, rpar.data(), ipar.data());
    ++calls;
  }

  // Integrates up to tend; returns 0 or the first negative code.
  int integrate(double tend, int max_calls = 20000) {
    if (rw.empty()) size_work(10);
    for (int c = 0; c < max_calls; ++c) {
      call(tend, started ? continue_code : 0);
      started = true;
      if (iopt[6] < 0) return iopt[6];
      if (std::abs(tend - t) <= 1e-13 * std::max(1.0, std::abs(tend))) return 0;
    }
    return 1;  // did not arrive
  }
};

// Captures standard output (the LIMEX listing) around a piece of code.
template <class F>
std::string listing_of(F&& f) {
  return qelkin::testing::capture(f);
}

// LEFT for B = I of order rpar-independent size n (the size comes from NZC).
inline void identity_left(int nzc, double* bc, int* irc, int* icc) {
  for (int k = 0; k < nzc; ++k) {
    bc[k] = 1.0;
    irc[k] = icc[k] = k + 1;
  }
}

}  // namespace limex_test
