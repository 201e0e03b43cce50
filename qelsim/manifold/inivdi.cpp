// Mixing point of a vertex's start state and the direction vectors around it:
// the first from the mixing point to the start state, the others the principal
// axes of the solved lattice neighbourhood orthogonal to the first.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "qelsim/manifold/dircel.h"

extern "C" {
// The three trailing std::size_t arguments are the hidden Fortran lengths of the character
// arguments jobz, range and uplo, which is why the call ends in 1, 1, 1.
void dsyevx_(const char* jobz, const char* range, const char* uplo, const int* n, double* a, const int* lda,
             const double* vl, const double* vu, const int* il, const int* iu, const double* abstol, int* m,
             double* w, double* z, const int* ldz, double* work, const int* lwork, int* iwork, int* ifail, int* info,
             std::size_t, std::size_t, std::size_t);
double dlamch_(const char* cmach, std::size_t);
}

namespace qelsim {

Btauco btauco;

namespace fio = diviva::fortio;

void inivdi(int info, int mixfra, int n, int nzev, int nc, const double* y0, double* xmp, double /*vdin*/,
            const TableView& table, int iref, int iv, int ista, int /*nfiout*/, int& ierr) {
  const int ndim = table.ndim, nvert = table.nvert, nprop = table.nprop;
  const int* icord = table.icord;
  const int* iret = table.iret;
  const double* prop = table.prop;
  auto sz = [](int i) { return static_cast<std::size_t>(i); };
  ierr = 0;
  // With mixfra = 0 the work arrays and the dimension handed to getmp must still be at least 1.
  const int nd = std::max(mixfra, 1);
  if (n < 1 || n > mxhpw || nc < 1 || nc > 10 || mixfra < 0 || nzev - mixfra < 0 || nzev > nc) {
    fio::write(iun6, "*", {" INIVDI: dimensions out of range, N, NC, NZEV, MIXFRA =", n, nc, nzev, mixfra});
    abnormal_end();
  }
  std::vector<double> w5(sz(n) * sz(nd)), w6(sz(nd) * sz(n));
  // The offset skips the first nzev - mixfra entries of tauco, so nzev = 3 with mixfra = 1 starts
  // at the third; the checks above keep it from going negative.
  getmp(0, n, mixfra, nd, w5.data(), w6.data(), btauco.tauco.data() + (nzev - mixfra), nc, y0, xmp);
  if (info == 0) return;

  if (ndim < 1 || ndim > 4) {
    fio::write(iun6, "*", {" INIVDI: table dimension out of range, NDIM =", ndim});
    abnormal_end();
  }
  std::span<const double> y0s(y0, sz(n));
  double* vdi = bmix.vdi.data();
  double v = 0;
  for (int i = 0; i < n; ++i) {
    bmix.xmixp[sz(i)] = xmp[i];
    vdi[i] = y0[i] - xmp[i];
    // v becomes the squared length of the first direction, the divisor of the projection below.
    v += vdi[i] * vdi[i];
  }
  fio::write(iun6, "*", {"llllllll", std::span<const double>(xmp, sz(n)), y0s});
  fio::write(iun6, "*", {" vddddd", std::span<const double>(vdi, sz(n))});
  if (ndim == 1) return;

  int mx = 1;
  // A box of two lattice steps either way holds 5 points per direction, 25 for ndim = 2 and 625
  // for ndim = 4. mx is also the leading dimension of b and z, whatever m turns out to be.
  for (int k = 0; k < ndim; ++k) mx *= 5;
  std::vector<double> dy(sz(n) * sz(mx)), b(sz(mx) * sz(mx)), w(sz(mx)), z(sz(mx) * sz(mx)), work(8 * sz(mx));
  std::vector<int> iwork(5 * sz(mx)), ifail(sz(mx));
  int lastinfo = 0, neig = 0, m = 0;
  auto ic = [&](int j, int i) { return icord[sz(j - 1) + sz(ndim) * sz(i - 1)]; };
  for (int pass = 1; pass <= 2; ++pass) {
    fio::write(iun6, "*", {"icord ", std::span<const int>(icord + sz(ndim) * sz(iref - 1), sz(ndim))});
    m = 0;
    for (int i = 1; i <= nvert; ++i) {
      if (i == iv) continue;
      const int code = iret[i - 1];
      // The first pass takes vertices with code 0; the second, reached when the first fails, also
      // admits negative codes. Positive codes stay out of both.
      if (pass == 1 ? code != 0 : code > 0) continue;
      bool near = true;
      // The box is centred on iref, while the differences below are taken from y0.
      for (int j = 1; j <= ndim && near; ++j) near = std::abs(ic(j, i) - ic(j, iref)) <= 2;
      if (!near) continue;
      if (m == mx) {
        fio::write(iun6, "*", {" INIVDI: more neighbours than room for, limit =", mx});
        abnormal_end();
      }
      fio::write(iun6, "*", {"found", i, "icord ", std::span<const int>(icord + sz(ndim) * sz(i - 1), sz(ndim))});
      const double* yi = prop + sz(ista - 1) + sz(nprop) * sz(i - 1);
      for (int l = 0; l < n; ++l) dy[sz(l) + sz(n) * sz(m)] = yi[l] - y0[l];
      ++m;
    }
    // Fewer neighbours than directions to find counts as a failed pass.
    if (m < ndim - 1) {
      if (pass == 2) {
        fio::write(iun6, "*", {"errrr in evan", lastinfo, neig, m});
        abnormal_end();
      }
      continue;
    }
    for (int k = 0; k < m; ++k) {
      double* d = dy.data() + sz(n) * sz(k);
      double t = 0;
      // If start state and mixing point coincide, v is 0 and the differences stay as they are
      // instead of being divided by zero.
      if (v > 0) {
        for (int l = 0; l < n; ++l) t += vdi[l] * d[l];
        t /= v;
      }
      // Removes the part along the first direction: vdi = (2,0) and d = (3,1) give v = 4, t = 1.5
      // and leave (0,1).
      for (int l = 0; l < n; ++l) d[l] -= t * vdi[l];
    }
    // The m x m matrix of inner products gives the principal axes through its eigenvectors, which
    // weight the neighbour differences.
    for (int a = 0; a < m; ++a)
      for (int c = 0; c < m; ++c) {
        double s = 0;
        for (int l = 0; l < n; ++l) s += dy[sz(l) + sz(n) * sz(a)] * dy[sz(l) + sz(n) * sz(c)];
        b[sz(a) + sz(mx) * sz(c)] = s;
      }
    const double abstol = 2.0 * dlamch_("S", 1);
    const double vl = 0, vu = 0;
    const int il = 0, iu = 0, lwork = 8 * mx;
    dsyevx_("V", "A", "U", &m, b.data(), &mx, &vl, &vu, &il, &iu, &abstol, &neig, w.data(), z.data(), &mx,
            work.data(), &lwork, iwork.data(), ifail.data(), &lastinfo, 1, 1, 1);
    fio::write(iun6, "*",
               {std::span<const int>(ifail.data(), sz(m)), neig, "XLAS", std::span<const double>(w.data(), sz(m))});
    if (lastinfo == 0 && neig == m) {
      for (int j = 2; j <= ndim; ++j) {
        // dsyevx returns eigenvalues in ascending order, so the last ndim - 1 columns belong to
        // the largest. For m = 6 and ndim = 3 these are the zero-based columns 4 and 5; m >= ndim
        // - 1 keeps the index from going negative.
        const double* zc = z.data() + sz(mx) * sz(m - ndim + j - 1);
        double* col = vdi + sz(mxhpw) * sz(j - 1);
        for (int l = 0; l < n; ++l) {
          double s = 0;
          for (int k = 0; k < m; ++k) s += dy[sz(l) + sz(n) * sz(k)] * zc[k];
          col[l] = s;
        }
      }
      return;
    }
    if (pass == 2) {
      fio::write(iun6, "*", {"errrr in evan", lastinfo, neig, m});
      abnormal_end();
    }
  }
}

}  // namespace qelsim
