// Difference stencils on the lattice of a relaxation grid.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/util/array.h"

namespace diviva {

void locgra(int n, int ndim, int ldy, const double* y_, int l, double* g_, double* da_, double* db_,
            const int* neigh_, const double* h_, int& /*ierr*/, int /*isw*/) {
  // Columns are addressed by vertex number; the number of vertices is not
  // known here, so the view is as long as the largest index used.
  Array2<const int> neigh(neigh_, 2, ndim);
  int ncol = l;
  for (int k = 1; k <= ndim; ++k) ncol = std::max({ncol, neigh(1, k), neigh(2, k)});
  Array2<const double> y(y_, ldy, ncol);
  Array2<double> g(g_, n, ndim), da(da_, n, ndim), db(db_, n, ndim);
  Array1<const double> h(h_, ndim);
  for (int k = 1; k <= ndim; ++k) {
    const int lf = neigh(1, k);
    const int rt = neigh(2, k);
    const double hk = h(k);
    if (lf != 0 && rt != 0) {
      for (int i = 1; i <= n; ++i) {
        g(i, k) = (y(i, rt) - y(i, lf)) / (hk + hk);
        da(i, k) = (y(i, rt) - y(i, l)) / hk;
        db(i, k) = (y(i, l) - y(i, lf)) / hk;
      }
    } else if (rt != 0 || lf != 0) {
      for (int i = 1; i <= n; ++i) {
        g(i, k) = rt != 0 ? (y(i, rt) - y(i, l)) / hk : (y(i, l) - y(i, lf)) / hk;
        da(i, k) = g(i, k);
        db(i, k) = g(i, k);
      }
    } else {
      fortio::write(6, "*", {" FATAL ERROR, NO NEIGHBOURS IN DIR.", k});
      ildm_fatal_end();
    }
  }
}

void locsec(int n, int ndim, int ldy, const double* y_, int l, double* s_, const int* neigh_, const double* h_,
            int* isub_, const double* /*unused*/, int& iflag) {
  // The neighbour table is read at L and at the edge neighbours only.
  auto nb = [&](int side, int k, int v) { return neigh_[(side - 1) + 2 * ((k - 1) + ndim * (v - 1))]; };
  auto yv = [&](int i, int v) { return y_[(i - 1) + static_cast<std::ptrdiff_t>(ldy) * (v - 1)]; };
  Array1<double> s(s_, n);
  Array1<int> isub(isub_, ndim);
  Array1<const double> h(h_, ndim);
  std::vector<double> tmp(static_cast<std::size_t>(n));
  iflag = 0;
  for (int i = 1; i <= n; ++i) s(i) = 0.0;
  for (int k = 1; k <= ndim; ++k) {
    const int lf = nb(1, k, l);
    const int rt = nb(2, k, l);
    const double h2 = h(k) * h(k);
    isub(k) = 0;
    int centre = 0, left = 0, right = 0;
    if (lf != 0 && rt != 0) {
      centre = l;
      left = lf;
      right = rt;
    } else if (lf != 0 || rt != 0) {
      const int m = lf != 0 ? lf : rt;
      isub(k) = m;
      iflag = m;
      if (nb(1, k, m) != 0 && nb(2, k, m) != 0) {
        centre = m;
        left = nb(1, k, m);
        right = nb(2, k, m);
      }
    } else {
      iflag = -1;
    }
    if (centre == 0) continue;
    for (int i = 1; i <= n; ++i) tmp[i - 1] = (yv(i, right) + yv(i, left) - 2.0 * yv(i, centre)) / h2;
    for (int i = 1; i <= n; ++i) s(i) += tmp[i - 1];
  }
}

void loches(int n, int ndim, const double* /*y*/, const double* g_, const double* da_, const double* db_, int l,
            double* h_, const int* neigh_, double* /*work*/, int& /*ierr*/) {
  auto nb = [&](int side, int k, int v) { return neigh_[(side - 1) + 2 * ((k - 1) + ndim * (v - 1))]; };
  auto g = [&](int i, int f, int v) {
    return g_[(i - 1) + static_cast<std::ptrdiff_t>(n) * ((f - 1) + static_cast<std::ptrdiff_t>(ndim) * (v - 1))];
  };
  Array2<const double> da(da_, n, ndim), db(db_, n, ndim);
  Array3<double> h(h_, n, ndim, ndim);
  for (int k = 1; k <= ndim; ++k) {
    const int lf = nb(1, k, l);
    const int rt = nb(2, k, l);
    if (lf != 0 && rt != 0) {
      for (int f = 1; f <= ndim; ++f)
        for (int i = 1; i <= n; ++i) h(i, k, f) = (g(i, f, rt) - g(i, f, lf)) * 0.5;
      for (int i = 1; i <= n; ++i) h(i, k, k) = da(i, k) - db(i, k);
    } else if (lf != 0) {
      for (int f = 1; f <= ndim; ++f)
        for (int i = 1; i <= n; ++i) h(i, k, f) = g(i, f, l) - g(i, f, lf);
    } else if (rt != 0) {
      for (int f = 1; f <= ndim; ++f)
        for (int i = 1; i <= n; ++i) h(i, k, f) = g(i, f, rt) - g(i, f, l);
    } else {
      fortio::write(6, "*", {"fatal error in LOCHES"});
      ildm_fatal_end();
    }
  }
}

}  // namespace diviva
