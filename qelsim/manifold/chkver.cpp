// Removes from a finished table the vertices whose table coordinates agree
// exactly, in some coordinate, with those of a lattice neighbour.

#include <cstddef>
#include <vector>

#include "qelsim/manifold/dircel.h"

namespace qelsim {

void chkver(int nvertc, int& nvert, int& ncell, int ndim, int n2dim, int nc, int n, const double* pmat, int nprop,
            int* iy, int* icord, int* ivert, int* iret, double* prop) {
  auto sz = [](int i) { return static_cast<std::size_t>(i); };
  if (ndim < 1 || ndim > nc || n < 1) return;
  const int ista = blocor.ilstat;
  // Table coordinates of vertex v: the last NDIM rows of PMAT times its state.
  auto theta = [&](int v, std::vector<double>& th) {
    const double* y = prop + sz(ista - 1) + sz(nprop) * sz(v - 1);
    for (int k = 0; k < ndim; ++k) {
      const int row = nc - ndim + k;
      double s = 0;
      for (int l = 0; l < n; ++l) s += pmat[sz(row) + sz(nc) * sz(l)] * y[l];
      th[sz(k)] = s;
    }
  };
  auto in_some_cell = [&](int v) {
    for (int c = 0; c < ncell; ++c)
      for (int k = 0; k < n2dim; ++k)
        if (ivert[sz(k) + sz(n2dim) * sz(c)] == v) return true;
    return false;
  };
  std::vector<int> neigh(2 * sz(ndim));
  std::vector<double> th(sz(ndim)), tn(sz(ndim));
  bool again = true;
  while (again) {
    again = false;
    for (int iv = nvertc + 1; iv <= nvert; ++iv) {
      int ierr = 0;
      chknei(iv, nvert, ndim, icord, neigh.data(), ierr, iret, 0);
      bool coincide = false;
      theta(iv, th);
      for (int e = 0; e < 2 * ndim && !coincide; ++e) {
        const int nb = neigh[sz(e)];
        if (nb <= 0 || nb > nvert) continue;
        theta(nb, tn);
        for (int k = 0; k < ndim; ++k)
          if (th[sz(k)] - tn[sz(k)] == 0.0) coincide = true;
      }
      // A vertex that no cell holds cannot be removed through its cells; it
      // stays, so that the scan does not repeat without end.
      if (!coincide || !in_some_cell(iv)) continue;
      const int nvbefore = nvert, ncbefore = ncell;
      delpoi(iv, ndim, n2dim, nvert, nprop, 5000, ncell, iy, icord, iret, ivert, prop);
      if (nvert != nvbefore || ncell != ncbefore) {
        again = true;
        break;
      }
    }
  }
}

}  // namespace qelsim
