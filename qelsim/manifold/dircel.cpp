// Direction vectors of a table cell and the local parametrisation fitted to
// them: the free rows of the parametrisation matrix become the pseudo-inverse
// of the cell's direction vectors.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/linalg/linpack.h"
#include "qelsim/manifold/dircel.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

std::size_t at(int i, int j, int ld) {  // one-based (i, j) in a column-major matrix
  return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(ld) * static_cast<std::size_t>(j - 1);
}

bool usable(const int* iret, int v, int irmin, int irmax) {
  const int c = iret[v - 1];
  return c >= irmin && c <= irmax;
}

}  // namespace

void dircel(int mode, int irmin, int irmax, const TableView& table, int ista, const int* ivc, const int* ipair, int n,
            double* v, int nfiout, int& nfail) {
  const int ndim = table.ndim, n2dim = table.n2dim, ldy = table.nprop;
  const int* iret = table.iret;
  const int* icord = table.icord;
  const double* y = table.prop == nullptr ? nullptr : table.prop + (ista - 1);
  const int amode = mode < 0 ? -mode : mode;
  nfail = 0;
  if (amode == 2) {
    std::vector<double> s(static_cast<std::size_t>(n));
    const int npair = n2dim / 2;
    for (int k = 1; k <= ndim; ++k) {
      std::fill(s.begin(), s.end(), 0.0);
      int g = 0;
      for (int p = 1; p <= npair; ++p) {
        const int a = ivc[ipair[static_cast<std::size_t>((k - 1) + ndim * (1 + 2 * (p - 1)))] - 1];
        const int b = ivc[ipair[static_cast<std::size_t>((k - 1) + ndim * (2 * (p - 1)))] - 1];
        if (usable(iret, a, irmin, irmax) && usable(iret, b, irmin, irmax)) {
          ++g;
          for (int i = 1; i <= n; ++i) s[static_cast<std::size_t>(i - 1)] += y[at(i, a, ldy)] - y[at(i, b, ldy)];
        }
      }
      if (g > 0) {
        for (int i = 1; i <= n; ++i) v[at(i, k, n)] = s[static_cast<std::size_t>(i - 1)] / g;
      } else {
        ++nfail;
      }
    }
    return;
  }
  if (amode == 1) {
    const int i0 = ivc[0];
    for (int k = 1; k <= ndim; ++k) {
      const int nb = ivc[(1 << (k - 1))];
      if (!usable(iret, nb, irmin, irmax)) {
        nfail = ndim;
        return;
      }
      for (int i = 1; i <= n; ++i) v[at(i, k, n)] = y[at(i, nb, ldy)] - y[at(i, i0, ldy)];
    }
    return;
  }
  if (amode == 99 || amode == 199) {
    const int i0 = ivc[0];
    fio::write(iun6, "*", {"icord zellursprung = ", std::span<const int>(icord + at(1, i0, ndim), ndim)});
    int j = 0;
    for (int c = 1; c <= n2dim; ++c) {
      const int vv = ivc[c - 1];
      if (!usable(iret, vv, irmin, irmax) || vv == i0) {
        fio::write(iun6, "*", {" this is not a suitable vertex = ", vv});
        continue;
      }
      ++j;
      for (int i = 1; i <= n; ++i) v[at(i, j, n)] = y[at(i, vv, ldy)] - y[at(i, i0, ldy)];
    }
    if (j == 0) {
      fio::write(iun6, "*", {" NO SUITABLE VERTEX FOUND "});
      abnormal_end();
    }
    for (int i = 1; i <= n; ++i) v[at(i, j + 1, n)] = y[at(i, i0, ldy)] - bmix.xmixp[static_cast<std::size_t>(i - 1)];
    return;
  }
  fio::write(nfiout, "*", {" INFO =", mode, " not available "});
  fio::write(nfiout, "(3(' Error in DIRCEL ',/))");
  abnormal_end();
}

void updpar(int nc, int nzev, int n, const double* v, double* pmat, int nfiout) {
  const int nncv = nc - nzev;
  if (nncv <= 0) return;
  int info = 0;
  mppsic(n, nncv, v + at(1, nzev + 1, n), n, pmat + nzev, nc, info);
  if (info > 0) {
    fio::write(nfiout, "(' Error during matrix inversion in evbaux, -UPDPAR- ')");
    abnormal_end();
  }
}

void mppsic(int nr, int nk, const double* a, int lda, double* ap, int ldap, int& info) {
  info = 0;
  if (nk > nr) {
    info = -1;
    return;
  }
  if (nr > lda) {
    info = -2;
    return;
  }
  if (nk > ldap) {
    info = -3;
    return;
  }
  if (nk <= 0) return;
  std::vector<double> w(static_cast<std::size_t>(nk) * static_cast<std::size_t>(nk));
  for (int i = 1; i <= nk; ++i)
    for (int j = 1; j <= nk; ++j) {
      double s = 0;
      for (int l = 1; l <= nr; ++l) s += a[at(l, i, lda)] * a[at(l, j, lda)];
      w[at(i, j, nk)] = s;
    }
  std::vector<double> work(static_cast<std::size_t>(nk));
  std::vector<int> ipvt(static_cast<std::size_t>(nk));
  int ierr = 0;
  diviva::dgeinv(nk, w.data(), work.data(), ipvt.data(), ierr);
  if (ierr != 0) {
    info = ierr;
    return;
  }
  for (int i = 1; i <= nk; ++i)
    for (int l = 1; l <= nr; ++l) {
      double s = 0;
      for (int j = 1; j <= nk; ++j) s += w[at(i, j, nk)] * a[at(l, j, lda)];
      ap[at(i, l, ldap)] = s;
    }
}

}  // namespace qelsim
