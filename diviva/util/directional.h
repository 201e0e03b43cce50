#pragma once
// Products J s of a Jacobian with a direction s, as central differences of
// the function along s itself: the sensitivity equations of DASSL and LIMEX
// take them so, not from a difference Jacobian made for the state, whose
// error stays in the sensitivities whatever their tolerances ask.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace diviva {

// Relative increment of the directional differences: the cube root of the
// rounding unit, where the central difference's truncation (the square of
// the increment) and its rounding (the rounding unit over the increment)
// balance.
inline double directional_increment(double uround) { return std::cbrt(uround); }

// Components whose ratio |s_i| / size_i lies within this factor of the
// largest one still left are moved together; the others get an increment
// of their own, so that no component is moved by less than this factor
// times the relative increment of its size (a smaller move is lost in the
// rounding of y_i + sigma * s_i: in Robertson's problem dy1/dk1 of some
// 1e-9 against y1 = 1 came out 10 % off, and the algebraic row with it).
// The last group takes every component left.
inline constexpr double kDirectionalGroupRange = 1.0e-2;
inline constexpr int kDirectionalMostGroups = 12;

// Work vectors of add_directional_product, kept between calls.
struct DirectionalWork {
  std::vector<double> ratio, dv, yt, plus, minus;
  void resize(std::size_t n) {
    ratio.resize(n);
    dv.resize(n);
    yt.resize(n);
    plus.resize(n);
    minus.resize(n);
  }
};

// out += (df/dy) s at y, as central differences of f along s with the
// relative increment `rel`, each component measured against size[i] (> 0;
// a component of size 0 is not moved).  eval(yt, fout) writes f(yt) into
// fout (yt may be used as work) and returns false when f cannot be evaluated there; the sum then
// stops and false is returned.
template <class Eval>
bool add_directional_product(int n, const double* y, const double* s, const double* size, double rel,
                             DirectionalWork& w, double* out, Eval&& eval) {
  w.resize(static_cast<std::size_t>(n));
  double left = 0.0;
  for (int i = 0; i < n; ++i) {
    w.ratio[i] = size[i] > 0.0 ? std::abs(s[i]) / size[i] : 0.0;
    left = std::max(left, w.ratio[i]);
  }
  for (int group = 1; left > 0.0; ++group) {
    // The components of this group: ratio within the group range of the
    // largest left.
    const double q = left;
    const double lowest = group < kDirectionalMostGroups ? kDirectionalGroupRange * q : 0.0;
    const double sigma = rel / q;
    left = 0.0;
    for (int i = 0; i < n; ++i) {
      const bool in = w.ratio[i] > lowest && w.ratio[i] <= q;
      w.dv[i] = in ? sigma * s[i] : 0.0;
      if (!in && w.ratio[i] <= lowest) left = std::max(left, w.ratio[i]);
    }
    for (int i = 0; i < n; ++i) w.yt[i] = y[i] + w.dv[i];
    if (!eval(w.yt.data(), w.plus.data())) return false;
    for (int i = 0; i < n; ++i) w.yt[i] = y[i] - w.dv[i];
    if (!eval(w.yt.data(), w.minus.data())) return false;
    const double half = 0.5 / sigma;
    for (int i = 0; i < n; ++i) out[i] += (w.plus[i] - w.minus[i]) * half;
  }
  return true;
}

// With more directions than the state has components a Jacobian is the
// cheaper way to the same products: column c as a central difference with
// the move rel * size[c], the largest one a directional difference gives
// component c, so that J s formed from it errs to the same order (the
// square of the relative increment) and no move is lost in rounding.  A
// component of size 0 is not moved and its column is left zero.  jac is
// n x n column-major; eval as for add_directional_product.
template <class Eval>
bool central_jacobian(int n, const double* y, const double* size, double rel, DirectionalWork& w,
                      std::vector<double>& jac, Eval&& eval) {
  const auto un = static_cast<std::size_t>(n);
  w.resize(un);
  jac.assign(un * un, 0.0);
  for (int c = 0; c < n; ++c) {
    if (!(size[c] > 0.0)) continue;
    const double h = rel * size[c];
    std::copy(y, y + n, w.yt.begin());
    w.yt[c] = y[c] + h;
    const double up = w.yt[c] - y[c];
    if (!eval(w.yt.data(), w.plus.data())) return false;
    std::copy(y, y + n, w.yt.begin());
    w.yt[c] = y[c] - h;
    const double down = y[c] - w.yt[c];
    if (!eval(w.yt.data(), w.minus.data())) return false;
    const double inv = 1.0 / (up + down);
    double* col = jac.data() + static_cast<std::size_t>(c) * un;
    for (int i = 0; i < n; ++i) col[i] = (w.plus[i] - w.minus[i]) * inv;
  }
  return true;
}

// out += jac s (jac from central_jacobian).
inline void add_jacobian_product(int n, const std::vector<double>& jac, const double* s, double* out) {
  const auto un = static_cast<std::size_t>(n);
  for (int c = 0; c < n; ++c) {
    const double sc = s[c];
    if (sc == 0.0) continue;
    const double* col = jac.data() + static_cast<std::size_t>(c) * un;
    for (int i = 0; i < n; ++i) out[i] += col[i] * sc;
  }
}

}  // namespace diviva
