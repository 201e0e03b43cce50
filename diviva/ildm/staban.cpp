// Eigenvalues of the fast block of the source-term Jacobian in a given basis.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {
// A pause: one integer from standard input, discarded; end of input goes on.
void pause() {
  int discard = 0;
  (void)fortio::read(fortio::star, "*", {discard});
}

// With beta zero, c is overwritten and needs no initial contents, but it must not overlap a or b.
// The two trailing ones are the lengths of the character arguments, which the Fortran calling
// convention appends.
void gemm(int n, const double* a, const double* b, double* c) {
  const double one = 1.0, zero = 0.0;
  dgemm_("N", "N", &n, &n, &n, &one, a, &n, b, &n, &zero, c, &n, 1, 1);
}
}  // namespace

// Forms Q * J * inverse(Q) from the Jacobian J at (t, y) and takes the eigenvalues of its m by m
// diagonal block behind the first ns rows and columns. ierr is 0 on success, 1 or 5 for bad
// arguments, 2 for the Jacobian, 3 for the inversion and 4 for the eigenvalue routine.
void staban(int job, int n, int ns, int m, const double* q, const double* y, double t, double* wr, double* wi,
            double* rpar, int* ipar, int& ierr, SourceRhs rhs) {
  ierr = 0;
  if (job != 0 && job != 1) {
    ierr = 1;
    fortio::write(6, "*", {"Error - ", ierr, "in option JOB of STABAN,JOB = ", job});
    ildm_fatal_end();
  }
  if (n < 1 || ns < 0 || m < 0 || ns + m > n) {
    ierr = 5;
    fortio::write(6, "*", {"Error - ", ierr, "in block size of STABAN, N, NS, M = ", n, ns, m});
    ildm_fatal_end();
  }
  const auto nn = static_cast<std::size_t>(n);
  // Copies keep the caller's y and q unchanged; q itself is needed again for the left factor after
  // qinv has been inverted in place.
  std::vector<double> ycopy(y, y + nn), f(nn), jac(nn * nn), qinv(q, q + nn * nn), prod(nn * nn), jt(nn * nn);
  std::vector<double> work(nn);
  std::vector<int> ipvt(nn);

  int code = 0;
  qeljac(0, rhs, n, t, ycopy.data(), f.data(), jac.data(), nullptr, nullptr, rpar, ipar, 0, code);
  if (code >= 1) {
    ierr = 2;
    fortio::write(6, "*", {"Error - ", ierr, "in Jac. Matr. Calc. called in STABAN"});
    ildm_fatal_end();
  }
  int info = 0;
  dgeinv(n, qinv.data(), work.data(), ipvt.data(), info);
  if (info != 0) {
    ierr = 3;
    fortio::write(6, "*", {"Error - ", ierr, "in matrix inversion called in STABAN"});
    pause();
    ildm_fatal_end();
  }
  gemm(n, jac.data(), qinv.data(), prod.data());
  gemm(n, q, prod.data(), jt.data());

  const auto mm = static_cast<std::size_t>(m);
  std::vector<double> block(std::max<std::size_t>(mm * mm, 1)), vl(block.size()), vr(block.size()),
      vs(block.size()), bwr(mm + 1), bwi(mm + 1);
  Array2<const double> jp(jt.data(), n, n);
  // With ns = 2 and m = 3, entry (1,1) of the block is jp(3,3) and entry (3,3) is jp(5,5), stored
  // by columns.
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i) block[(i - 1) + mm * (j - 1)] = jp(ns + i, ns + j);

  // Work of the eigenvalue routine sized to what it needs for any order.
  const std::size_t lrw = mm * mm + 40 * mm + 8;
  // For m = 3 this is 9 + 120 + 8 = 137 words.
  std::vector<double> rwork(lrw);
  std::vector<int> iwork(2 * mm + 1), bwork(mm + 1);
  if (m > 0) {
    int mdim = m;
    double s = 0.0, sep = 0.0;
    code = 1;
    qelevc(1, m, block.data(), m, mdim, 0.0, "D", "T", bwr.data(), bwi.data(), vl.data(), m, vr.data(), m,
           vs.data(), m, s, sep, rwork.data(), static_cast<int>(lrw), iwork.data(), static_cast<int>(iwork.size()),
           bwork.data(), m, rpar, ipar, 6, code);
    if (code > 0) {
      ierr = 4;
      fortio::write(6, "*", {" QELEVC returned in STABAN with error:", code});
      pause();
      // On this path wr and wi keep whatever the caller had in them.
      return;
    }
  }
  // Entries beyond m are left at zero, so m = 0 gives n zeros.
  std::fill(wr, wr + n, 0.0);
  std::fill(wi, wi + n, 0.0);
  std::copy(bwr.begin(), bwr.begin() + m, wr);
  std::copy(bwi.begin(), bwi.begin() + m, wi);
}

}  // namespace diviva
