// Lattice neighbours of a table vertex and the differences of vertex
// properties per lattice step.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/util/blas.h"
#include "diviva/util/array.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;

// Finds the vertices one lattice step away from vertex IV and turns them into derivatives of the
// vertex properties. chknei fills NEIGH (2 x NDIM) with the lower neighbour in row 1 and the upper
// one in row 2, 0 where there is none; calgra takes that array and writes one column of GRAD per
// direction. A direction may lack one neighbour, as at the edge of a table, but not both: calgra
// then ends the run.
void chknei(int iv, int nvert, int ndim, const int* icord, int* neigh, int& ierr, const int* iret, int imes) {
  Array2<const int> c(icord, ndim, std::max(nvert, 1));
  Array2<int> nb(neigh, 2, ndim);
  for (int k = 1; k <= ndim; ++k) nb(1, k) = nb(2, k) = 0;
  int ifou = 0;
  for (int j = 1; j <= nvert && ifou < 2 * ndim; ++j) {
    int idcord = 0;
    for (int k = 1; k <= ndim; ++k) idcord += std::abs(c(k, j) - c(k, iv));
    // A sum of 1 means that one coordinate differs by one step and the others agree; IV itself
    // gives 0, a diagonal vertex 2.
    if (idcord != 1) continue;
    for (int k = 1; k <= ndim; ++k) {
      const int d = c(k, j) - c(k, iv);
      if (d == -1) {
        nb(1, k) = j;
        break;
      }
      if (d == 1) {
        nb(2, k) = j;
        break;
      }
    }
    ++ifou;
  }
  ierr = ifou == 2 * ndim ? 0 : -1;
  if (imes != 1 || ndim < 2) return;
  std::vector<int> cnt(static_cast<std::size_t>(ndim + 1), 0);
  for (int k = 2; k <= ndim; ++k) {
    for (int s = 1; s <= 2; ++s) {
      if (nb(s, k) != 0 && iret[nb(s, k) - 1] == -66) ++cnt[static_cast<std::size_t>(k)];
    }
  }
  std::vector<int> want(static_cast<std::size_t>(ndim));
  for (int k = 2; k <= ndim; ++k) {
    const int ck = cnt[static_cast<std::size_t>(k)];
    // A direction qualifies when both neighbours carry code -66, or when one does and IV does too.
    // Each neighbour present is then swapped for the vertex one step up in coordinate 1, e.g.
    // (3,7) for (4,7).
    if (!(ck == 2 || (ck == 1 && iret[iv - 1] == -66))) continue;
    for (int s = 1; s <= 2; ++s) {
      if (nb(s, k) == 0) continue;
      for (int i = 1; i <= ndim; ++i) want[static_cast<std::size_t>(i - 1)] = c(i, nb(s, k));
      want[0] += 1;
      int hit = 0;
      for (int j = 1; j <= nvert && hit == 0; ++j) {
        bool eq = true;
        for (int i = 1; i <= ndim; ++i) {
          if (c(i, j) != want[static_cast<std::size_t>(i - 1)]) {
            eq = false;
            break;
          }
        }
        if (eq) hit = j;
      }
      // Without such a vertex the slot becomes 0; IERR still reflects the count before the swap.
      nb(s, k) = hit;
    }
  }
}

void calgra(int n, int ndim, int ldp, const double* p, int iv, double* grad, const int* neigh, const double* dx,
            int& /*ierr*/) {
  namespace blas = diviva::blas;
  auto col = [&](int v) { return p + static_cast<std::ptrdiff_t>(v - 1) * ldp; };
  for (int k = 1; k <= ndim; ++k) {
    const int ilef = neigh[2 * (k - 1)];
    const int irig = neigh[2 * (k - 1) + 1];
    double* g = grad + static_cast<std::ptrdiff_t>(k - 1) * n;
    if (ilef == 0 && irig == 0) {
      fio::write(iun6, "*", {" Fatal error, no neighbours in dir.", k});
      abnormal_end();
    }
    if (dx[k - 1] == 0.0) {
      fio::write(iun6, "*", {" Fatal error, zero step length in dir.", k});
      abnormal_end();
    }
    const double fac1 = 1.0 / dx[k - 1];
    const double fac2 = 1.0 / (2.0 * dx[k - 1]);
    // Two neighbours lie two steps apart, hence fac2: values 3 and 7 with dx = 1 give (7 - 3) / 2
    // = 2. With one neighbour, IV takes the other side and fac1 applies.
    if (ilef != 0 && irig != 0) {
      blas::dcopy(n, col(irig), 1, g, 1);
      blas::daxpy(n, -1.0, col(ilef), 1, g, 1);
      blas::dscal(n, fac2, g, 1);
    } else if (ilef != 0) {
      blas::dcopy(n, col(iv), 1, g, 1);
      blas::daxpy(n, -1.0, col(ilef), 1, g, 1);
      blas::dscal(n, fac1, g, 1);
    } else {
      blas::dcopy(n, col(irig), 1, g, 1);
      blas::daxpy(n, -1.0, col(iv), 1, g, 1);
      blas::dscal(n, fac1, g, 1);
    }
  }
}

}  // namespace qelsim
