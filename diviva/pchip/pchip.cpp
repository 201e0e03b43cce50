// Monotone piecewise cubic Hermite interpolation (Fritsch-Carlson with the
// Brodlie weighting, shape-preserving end conditions and the switch-point
// treatment), with evaluation and integration.

#include "diviva/pchip/pchip.h"

#include <algorithm>
#include <cmath>

namespace diviva {
namespace {

constexpr double kThree = 3.0;
constexpr double kFudge = 4.0;       // weight of the three-point average at extrema
constexpr double kThird = 0.33333;   // slightly below 1/3
constexpr double kSmall = 1e-10;     // |NU| below this counts as zero

// Strided 1-based access to F and D.
struct Strided {
  const double* p;
  int inc;
  double operator()(int i) const { return p[static_cast<long>(i - 1) * inc]; }
};
struct StridedMut {
  double* p;
  int inc;
  double& operator()(int i) const { return p[static_cast<long>(i - 1) * inc]; }
};

// Checks shared by the routines that take the data: N, INCFD, monotone X.
int check_data(int n, const double* x, int incfd) {
  if (n < 2) return -1;
  if (incfd < 1) return -2;
  for (int i = 1; i < n; ++i)
    if (x[i] <= x[i - 1]) return -3;
  return 0;
}

// Non-centred three-point derivative at an end of the data from the slopes
// DEL1, DEL2 of the two intervals there, weighted W1, W2, kept shape
// preserving: zero where its sign is not that of EDGE, the slope of the end
// interval, and at most three times EDGE where the slopes change sign.
double end_derivative(double w1, double w2, double del1, double del2, double edge) {
  double d = w1 * del1 + w2 * del2;
  if (dpchst(d, edge) <= 0.0) return 0.0;
  if (dpchst(del1, del2) < 0.0) {
    const double dmax = kThree * edge;
    if (std::fabs(d) > std::fabs(dmax)) d = dmax;
  }
  return d;
}

// The same at the first point (H1 the first interval) and at the last (H2
// the last interval).
double first_derivative(double h1, double h2, double del1, double del2) {
  const double hsum = h1 + h2;
  return end_derivative((h1 + hsum) / hsum, -h1 / hsum, del1, del2, del1);
}
double last_derivative(double h1, double h2, double del1, double del2) {
  const double hsum = h1 + h2;
  return end_derivative(-h2 / hsum, (h2 + hsum) / hsum, del1, del2, del2);
}

// Brodlie's weighted harmonic mean of the slopes DEL1, DEL2 (of one sign)
// of the intervals H1, H2 on either side of an interior point.
double brodlie_mean(double h1, double h2, double del1, double del2) {
  const double hsum = h1 + h2;
  const double hsumt3 = 3.0 * hsum;
  const double w1 = (hsum + h1) / hsumt3;
  const double w2 = (hsum + h2) / hsumt3;
  const double dmax = std::max(std::fabs(del1), std::fabs(del2));
  const double dmin = std::min(std::fabs(del1), std::fabs(del2));
  return dmin / (w1 * (del1 / dmax) + w2 * (del2 / dmax));
}

}  // namespace

double dpchst(double arg1, double arg2) {
  if (arg1 == 0.0 || arg2 == 0.0) return 0.0;
  return std::copysign(1.0, arg1) * std::copysign(1.0, arg2);
}

double dpchsd(double s1, double s2, double h1, double h2) {
  const double rho1 = h1 / (h1 + h2);
  const double rho2 = h2 / (h1 + h2);
  return rho2 * s1 + rho1 * s2;
}

double dpchdf(int k, const double* x, double* s, int& ierr) {
  if (k < 3) {
    ierr = -1;
    return 0.0;
  }
  // Divided differences of increasing order, in place (s holds the K-1
  // first differences on entry).
  for (int j = 2; j <= k - 1; ++j)
    for (int i = 1; i <= k - j; ++i) s[i - 1] = (s[i] - s[i - 1]) / (x[i + j - 1] - x[i - 1]);
  // Derivative at X(K) of the Newton form.
  double value = s[0];
  for (int i = 2; i <= k - 1; ++i) value = s[i - 1] + value * (x[k - 1] - x[i - 1]);
  ierr = 0;
  return value;
}

void dpchci(int n, const double* h, const double* slope, double* dp, int incfd) {
  StridedMut d{dp, incfd};
  const int nless1 = n - 1;
  double del1 = slope[0];
  if (nless1 <= 1) {  // two points: the straight line
    d(1) = del1;
    d(n) = del1;
    return;
  }
  double del2 = slope[1];
  // Non-centred three-point formula at the start, kept shape preserving.
  d(1) = first_derivative(h[0], h[1], del1, del2);
  // Interior points: Brodlie's weighted harmonic mean where the data are
  // strictly monotone, zero otherwise.
  for (int i = 2; i <= nless1; ++i) {
    if (i > 2) {
      del1 = del2;
      del2 = slope[i - 1];
    }
    d(i) = dpchst(del1, del2) > 0.0 ? brodlie_mean(h[i - 2], h[i - 1], del1, del2) : 0.0;
  }
  // The same three-point formula at the end.
  d(n) = last_derivative(h[n - 3], h[n - 2], del1, del2);
}

void dpchsw(double dfmax, int iextrm, double& d1, double& d2, double h, double slope, int& ierr) {
  ierr = 0;
  if (d1 == 0.0) {
    // D1 = 0: the extremum position follows from D2 alone.
    if (d2 == 0.0) {
      ierr = -1;
      return;
    }
    const double rho = slope / d2;
    if (rho >= kThird) return;  // extremum outside the interval
    const double that = (2.0 * (3.0 * rho - 1.0)) / (3.0 * (2.0 * rho - 1.0));
    double phi = that * that * ((3.0 * rho - 1.0) / 3.0);
    if (iextrm != 1) phi -= rho;
    const double hphi = h * std::fabs(phi);
    if (hphi * std::fabs(d2) > dfmax) d2 = std::copysign(dfmax / hphi, d2);
    return;
  }
  const double rho = slope / d1;
  const double lambda = -d2 / d1;
  double that, nu, cp;
  if (d2 == 0.0) {
    if (rho >= kThird) return;
    cp = 2.0 - 3.0 * rho;
    nu = 1.0 - 2.0 * rho;
    that = 1.0 / (3.0 * nu);
  } else {
    if (lambda <= 0.0) {
      ierr = -1;
      return;
    }
    // D1 and D2 non-zero with opposite signs.
    nu = 1.0 - lambda - 2.0 * rho;
    const double sigma = 1.0 - rho;
    cp = nu + sigma;
    if (std::fabs(nu) > kSmall) {
      const double radcal = (nu - (2.0 * rho + 1.0)) * nu + sigma * sigma;
      if (radcal < 0.0) {
        ierr = -2;
        return;
      }
      that = (cp - std::sqrt(radcal)) / (3.0 * nu);
    } else {
      that = 1.0 / (2.0 * sigma);
    }
  }
  double phi = that * ((nu * that - cp) * that + 1.0);
  if (iextrm != 1) phi -= rho;
  const double hphi = h * std::fabs(phi);
  if (hphi * std::fabs(d1) > dfmax) {
    d1 = std::copysign(dfmax / hphi, d1);
    d2 = -lambda * d1;
  }
}

void dpchcs(double sw, int n, const double* h, const double* slope, double* dp, int incfd, int& ierr) {
  StridedMut d{dp, incfd};
  auto H = [&](int i) { return h[i - 1]; };
  auto S = [&](int i) { return slope[i - 1]; };
  ierr = 0;
  const int nless1 = n - 1;
  for (int i = 2; i <= nless1; ++i) {
    int k;
    const double st = dpchst(S(i - 1), S(i));
    if (st > 0.0) continue;
    if (st < 0.0) {
      // The slopes change sign at X(i); leave an up-down-up pattern alone.
      if (i > 2 && dpchst(S(i - 2), S(i)) > 0.0) continue;
      if (i < nless1 && dpchst(S(i + 1), S(i - 1)) > 0.0) continue;
      d(i) = dpchsd(S(i - 1), S(i), H(i - 1), H(i));
      const double sd = dpchst(d(i), S(i - 1));
      if (sd == 0.0) continue;
      k = sd < 0.0 ? i - 1 : i;  // interval holding the extremum
    } else {
      // One of the slopes is zero: look for a flat-topped peak on (X(i), X(i+1)).
      if (i == nless1) continue;
      if (dpchst(S(i - 1), S(i + 1)) >= 0.0) continue;
      k = i;
    }
    // Move D(k), D(k+1) towards the three-point averages.
    double wtave[2] = {0.0, 0.0};
    if (k > 1) wtave[0] = dpchsd(S(k - 1), S(k), H(k - 1), H(k));
    if (k < nless1) wtave[1] = dpchsd(S(k), S(k + 1), H(k), H(k + 1));
    double slmax = std::fabs(S(k));
    if (k > 1) slmax = std::max(slmax, std::fabs(S(k - 1)));
    if (k < nless1) slmax = std::max(slmax, std::fabs(S(k + 1)));
    double del[3] = {0.0, 0.0, 0.0};
    if (k > 1) del[0] = S(k - 1) / slmax;
    del[1] = S(k) / slmax;
    if (k < nless1) del[2] = S(k + 1) / slmax;
    if (k > 1 && k < nless1) {
      double fact = kFudge * std::fabs(del[2] * (del[0] - del[1]) * (wtave[1] / slmax));
      d(k) += std::min(fact, 1.0) * (wtave[0] - d(k));
      fact = kFudge * std::fabs(del[0] * (del[2] - del[1]) * (wtave[0] / slmax));
      d(k + 1) += std::min(fact, 1.0) * (wtave[1] - d(k + 1));
    } else {
      // Extremum in the first or last interval.
      const double fact = kFudge * std::fabs(del[1]);
      d(i) = std::min(fact, 1.0) * wtave[i - k];
    }
    // Limit the excursion of the cubic from the data.
    if (sw <= 0.0) continue;
    double dfloc = H(k) * std::fabs(S(k));
    if (k > 1) dfloc = std::max(dfloc, H(k - 1) * std::fabs(S(k - 1)));
    if (k < nless1) dfloc = std::max(dfloc, H(k + 1) * std::fabs(S(k + 1)));
    const double dfmx = sw * dfloc;
    const int indx = i - k + 1;
    dpchsw(dfmx, indx, d(k), d(k + 1), H(k), S(k), ierr);
    if (ierr != 0) return;
  }
}

void dpchce(const int* ic, const double* vc, int n, const double* x, const double* h, const double* slope,
            double* dp, int incfd, int& ierr) {
  StridedMut d{dp, incfd};
  auto H = [&](int i) { return h[i - 1]; };
  auto S = [&](int i) { return slope[i - 1]; };
  int ibeg = ic[0];
  int iend = ic[1];
  ierr = 0;
  if (std::abs(ibeg) > n) ibeg = 0;
  if (std::abs(iend) > n) iend = 0;

  // Makes a boundary derivative agree with the monotonicity of its slope.
  auto make_monotone = [&](double& dv, double s, int warn) {
    if (s == 0.0) {
      if (dv != 0.0) {
        dv = 0.0;
        ierr += warn;
      }
    } else if (dpchst(dv, s) < 0.0) {
      dv = 0.0;
      ierr += warn;
    } else if (std::fabs(dv) > kThree * std::fabs(s)) {
      dv = kThree * s;
      ierr += warn;
    }
  };

  double xtemp[4], stemp[3];
  if (ibeg != 0) {
    const int k = std::abs(ibeg);
    if (k == 1) {
      d(1) = vc[0];
    } else if (k == 2) {
      d(1) = 0.5 * ((kThree * S(1) - d(2)) - 0.5 * vc[0] * H(1));
    } else if (k < 5) {
      // Polynomial through the first K points, taken in reverse order so
      // that the derivative is formed at X(1).
      for (int j = 1; j <= k; ++j) {
        const int index = k - j + 1;
        xtemp[j - 1] = x[index - 1];
        if (j < k) stemp[j - 1] = S(index - 1);
      }
      int ierf = 0;
      d(1) = dpchdf(k, xtemp, stemp, ierf);
      if (ierf != 0) {
        ierr = -1;
        return;
      }
    } else {  // not-a-knot
      d(1) = (kThree * (H(1) * S(2) + H(2) * S(1)) - 2.0 * (H(1) + H(2)) * d(2) - H(1) * d(3)) / H(2);
    }
    if (ibeg < 0) make_monotone(d(1), S(1), 1);
  }
  if (iend != 0) {
    const int k = std::abs(iend);
    if (k == 1) {
      d(n) = vc[1];
    } else if (k == 2) {
      d(n) = 0.5 * ((kThree * S(n - 1) - d(n - 1)) + 0.5 * vc[1] * H(n - 1));
    } else if (k < 5) {
      for (int j = 1; j <= k; ++j) {
        const int index = n - k + j;
        xtemp[j - 1] = x[index - 1];
        if (j < k) stemp[j - 1] = S(index);
      }
      int ierf = 0;
      d(n) = dpchdf(k, xtemp, stemp, ierf);
      if (ierf != 0) {
        ierr = -1;
        return;
      }
    } else {
      d(n) = (kThree * (H(n - 1) * S(n - 2) + H(n - 2) * S(n - 1)) - 2.0 * (H(n - 1) + H(n - 2)) * d(n - 1) -
              H(n - 1) * d(n - 2)) /
             H(n - 2);
    }
    if (iend < 0) make_monotone(d(n), S(n - 1), 2);
  }
}

void dpchic(const int* ic, const double* vc, double sw, int n, const double* x, const double* f, double* d,
            int incfd, double* wk, int nwk, int& ierr) {
  ierr = check_data(n, x, incfd);
  if (ierr != 0) return;
  const int ibeg = ic[0];
  const int iend = ic[1];
  if (std::abs(ibeg) > 5) ierr = -4;
  if (std::abs(iend) > 5) ierr = (ierr == -4) ? -6 : -5;
  if (ierr < 0) return;
  const int nless1 = n - 1;
  if (nwk < 2 * nless1) {
    ierr = -7;
    return;
  }
  Strided F{f, incfd};
  double* h = wk;
  double* slope = wk + nless1;
  for (int i = 1; i <= nless1; ++i) {
    h[i - 1] = x[i] - x[i - 1];
    slope[i - 1] = (F(i + 1) - F(i)) / h[i - 1];
  }
  StridedMut D{d, incfd};
  if (nless1 <= 1) {
    D(1) = slope[0];
    D(n) = slope[0];
  } else {
    dpchci(n, h, slope, d, incfd);
    if (sw != 0.0) {
      int iercs = 0;
      dpchcs(sw, n, h, slope, d, incfd, iercs);
      if (iercs != 0) {
        ierr = -8;
        return;
      }
    }
  }
  if (ibeg == 0 && iend == 0) return;
  int ierce = 0;
  dpchce(ic, vc, n, x, h, slope, d, incfd, ierce);
  if (ierce < 0) {
    ierr = -9;
    return;
  }
  ierr = ierce;
}

void dpchim(int n, const double* x, const double* f, double* dp, int incfd, int& ierr) {
  ierr = check_data(n, x, incfd);
  if (ierr != 0) return;
  Strided F{f, incfd};
  StridedMut d{dp, incfd};
  const int nless1 = n - 1;
  double h1 = x[1] - x[0];
  double del1 = (F(2) - F(1)) / h1;
  double dsave = del1;
  if (nless1 <= 1) {
    d(1) = del1;
    d(n) = del1;
    return;
  }
  double h2 = x[2] - x[1];
  double del2 = (F(3) - F(2)) / h2;
  d(1) = first_derivative(h1, h2, del1, del2);
  for (int i = 2; i <= nless1; ++i) {
    if (i > 2) {
      h1 = h2;
      h2 = x[i] - x[i - 1];
      del1 = del2;
      del2 = (F(i + 1) - F(i)) / h2;
    }
    d(i) = 0.0;
    const double st = dpchst(del1, del2);
    if (st < 0.0) {
      ierr += 1;
      dsave = del2;
      continue;
    }
    if (st == 0.0) {
      // Count a change of direction across a flat piece.
      if (del2 == 0.0) continue;
      if (dpchst(dsave, del2) < 0.0) ierr += 1;
      dsave = del2;
      continue;
    }
    d(i) = brodlie_mean(h1, h2, del1, del2);
  }
  d(n) = last_derivative(h1, h2, del1, del2);
}

void dchfev(double x1, double x2, double f1, double f2, double d1, double d2, int ne, const double* xe, double* fe,
            int* next, int& ierr) {
  if (ne < 1) {
    ierr = -1;
    return;
  }
  const double h = x2 - x1;
  if (h == 0.0) {
    ierr = -2;
    return;
  }
  ierr = 0;
  next[0] = 0;
  next[1] = 0;
  const double xmi = std::min(0.0, h);
  const double xma = std::max(0.0, h);
  const double delta = (f2 - f1) / h;
  const double del1 = (d1 - delta) / h;
  const double del2 = (d2 - delta) / h;
  const double c2 = -(del1 + del1 + del2);
  const double c3 = (del1 + del2) / h;
  for (int i = 0; i < ne; ++i) {
    const double x = xe[i] - x1;
    fe[i] = f1 + x * (d1 + x * (c2 + x * c3));
    if (x < xmi) ++next[0];
    if (x > xma) ++next[1];
  }
}

void dpchfe(int n, const double* x, const double* f, const double* d, int incfd, bool& skip, int ne,
            const double* xe, double* fe, int& ierr) {
  if (!skip) {
    ierr = check_data(n, x, incfd);
    if (ierr != 0) return;
    skip = true;
  }
  if (ne < 1) {
    ierr = -4;
    return;
  }
  ierr = 0;
  Strided F{f, incfd};
  Strided D{d, incfd};
  auto X = [&](int i) { return x[i - 1]; };
  auto XE = [&](int j) { return xe[j - 1]; };

  // Walk the intervals X(ir-1) <= x < X(ir) from the left, handing each the
  // run of evaluation points that falls below X(ir).
  int jfirst = 1;
  for (int ir = 2; ir <= n; ++ir) {
    if (jfirst > ne) return;
    int j = jfirst;
    while (j <= ne && XE(j) < X(ir)) ++j;
    if (j <= ne && ir == n) j = ne + 1;  // the last interval takes the rest
    const int nj = j - jfirst;
    if (nj == 0) continue;
    int next[2];
    int ierc = 0;
    dchfev(X(ir - 1), X(ir), F(ir - 1), F(ir), D(ir - 1), D(ir), nj, &xe[jfirst - 1], &fe[jfirst - 1], next,
           ierc);
    if (ierc < 0) {
      ierr = -5;
      return;
    }
    if (next[1] != 0) {
      if (ir < n) {  // points right of the interval can only come from the last one
        ierr = -5;
        return;
      }
      ierr += next[1];
    }
    if (next[0] != 0) {
      if (ir <= 2) {
        ierr += next[0];
      } else {
        // The points are not in increasing order: back up to the interval
        // of the first point left of X(ir-1) and go on from there.
        int i = jfirst;
        while (i <= j - 1 && !(XE(i) < X(ir - 1))) ++i;
        if (i > j - 1) {
          ierr = -5;
          return;
        }
        j = i;
        int m = 1;
        while (m <= ir - 1 && !(XE(j) < X(m))) ++m;
        ir = std::max(1, m - 1);  // incremented by the loop
      }
    }
    jfirst = j;
  }
}

double dchfiv(double x1, double x2, double f1, double f2, double d1, double d2, double a, double b, int& ierr) {
  if (x1 == x2) {
    ierr = -1;
    return 0.0;
  }
  ierr = 0;
  const double h = x2 - x1;
  const double ta1 = (a - x1) / h, ta2 = (x2 - a) / h;
  const double tb1 = (b - x1) / h, tb2 = (x2 - b) / h;
  const double ua1 = ta1 * ta1 * ta1, ua2 = ta2 * ta2 * ta2;
  const double ub1 = tb1 * tb1 * tb1, ub2 = tb2 * tb2 * tb2;
  const double phia1 = ua1 * (2.0 - ta1), psia1 = ua1 * (3.0 * ta1 - 4.0);
  const double phia2 = ua2 * (2.0 - ta2), psia2 = -ua2 * (3.0 * ta2 - 4.0);
  const double phib1 = ub1 * (2.0 - tb1), psib1 = ub1 * (3.0 * tb1 - 4.0);
  const double phib2 = ub2 * (2.0 - tb2), psib2 = -ub2 * (3.0 * tb2 - 4.0);
  const double fterm = f1 * (phia2 - phib2) + f2 * (phib1 - phia1);
  const double dterm = (d1 * (psia2 - psib2) + d2 * (psib1 - psia1)) * (h / 6.0);
  return 0.5 * h * (fterm + dterm);
}

double dpchid(int n, const double* x, const double* f, const double* d, int incfd, bool& skip, int ia, int ib,
              int& ierr) {
  if (!skip) {
    ierr = check_data(n, x, incfd);
    if (ierr != 0) return 0.0;
    skip = true;
  }
  if (ia < 1 || ia > n || ib < 1 || ib > n) {
    ierr = -4;
    return 0.0;
  }
  ierr = 0;
  if (ia == ib) return 0.0;
  Strided F{f, incfd};
  Strided D{d, incfd};
  const int low = std::min(ia, ib);
  const int iup = std::max(ia, ib) - 1;
  double sum = 0.0;
  for (int i = low; i <= iup; ++i) {
    const double h = x[i] - x[i - 1];
    sum += h * ((F(i) + F(i + 1)) + (D(i) - D(i + 1)) * (h / 6.0));
  }
  const double value = 0.5 * sum;
  return ia > ib ? -value : value;
}

double dpchia(int n, const double* x, const double* f, const double* d, int incfd, bool& skip, double a, double b,
              int& ierr) {
  if (!skip) {
    ierr = check_data(n, x, incfd);
    if (ierr != 0) return 0.0;
    skip = true;
  }
  ierr = 0;
  Strided F{f, incfd};
  Strided D{d, incfd};
  auto X = [&](int i) { return x[i - 1]; };
  if (a < X(1) || a > X(n)) ierr += 1;
  if (b < X(1) || b > X(n)) ierr += 2;
  double value = 0.0;
  if (a == b) return value;
  const double xa = std::min(a, b);
  const double xb = std::max(a, b);
  int ierd = 0;
  auto cubic = [&](int il, int ir, double lo, double hi) {
    return dchfiv(X(il), X(ir), F(il), F(ir), D(il), D(ir), lo, hi, ierd);
  };
  if (xb <= X(2)) {
    value = cubic(1, 2, a, b);  // wholly in (or left of) the first interval
    if (ierd < 0) ierr = -4;
    return value;
  }
  if (xa >= X(n - 1)) {
    value = cubic(n - 1, n, a, b);  // wholly in (or right of) the last interval
    if (ierd < 0) ierr = -4;
    return value;
  }
  // X(ia-1) < xa <= X(ia) <= X(ib) <= xb < X(ib+1)
  int ia = 1;
  for (int i = 1; i <= n - 1; ++i)
    if (xa > X(i)) ia = i + 1;
  int ib = n;
  for (int i = n; i >= ia; --i)
    if (xb < X(i)) ib = i - 1;
  if (ib < ia) {
    value = cubic(ib, ia, a, b);
    if (ierd < 0) ierr = -4;
    return value;
  }
  if (ib > ia) {
    value = dpchid(n, x, f, d, incfd, skip, ia, ib, ierd);
    if (ierd < 0) {
      ierr = -5;
      return value;
    }
  }
  if (xa < X(ia)) {
    const int il = std::max(1, ia - 1);
    value += cubic(il, il + 1, xa, X(ia));
    if (ierd < 0) {
      ierr = -4;
      return value;
    }
  }
  if (xb > X(ib)) {
    const int ir = std::min(ib + 1, n);
    value += cubic(ir - 1, ir, X(ib), xb);
    if (ierd < 0) {
      ierr = -4;
      return value;
    }
  }
  return a > b ? -value : value;
}

}  // namespace diviva
