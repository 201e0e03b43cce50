// LINPACK-style LU, band, QR and SVD routines and the library's own dense LU,
// inverse and pseudo-inverse.

#include "diviva/linalg/linpack.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "diviva/linalg/dense_avx2.h"
#include "diviva/linalg/denselu.h"
#include "diviva/util/blas.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

// Magnitude of a with the sign of b. A zero b, -0 included, counts as positive.
double sign_of(double a, double b) { return b >= 0.0 ? std::abs(a) : -std::abs(a); }

// Brings det = d1 * 10^d2 into 1 <= |d1| < 10.
void normalise_det(double& d1, double& d2) {
  // d1 must not be zero, as multiplying by ten would then never end the first loop; the callers
  // leave their loops on a zero determinant first. Example: (0.05, 0) becomes (0.5, -1), then (5,
  // -2).
  constexpr double ten = 10.0;
  while (std::abs(d1) < 1.0) {
    d1 *= ten;
    d2 -= 1.0;
  }
  while (std::abs(d1) >= ten) {
    d1 /= ten;
    d2 += 1.0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// General dense matrices

void dgefa(double* a_, int lda, int n, int* ipvt_, int& info) {
  if (detail::dense_avx2_available()) {
    detail::dgefa_avx2(a_, lda, n, ipvt_, info);
    return;
  }
  Array2<double> a(a_, lda, n);
  Array1<int> ipvt(ipvt_, n);
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // idamax counts from 1 within the part of the column that starts at row k. For k = 3 a result
    // of 2 is row 4.
    const int l = blas::idamax(n - k + 1, a.at(k, k), 1) + k - 1;
    ipvt(k) = l;
    // A zero pivot is recorded and its step skipped, but the factorisation goes on, so info ends
    // as the last such step. The solves divide by this diagonal entry, so info must be checked
    // before them.
    if (a(l, k) == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(a(l, k), a(k, k));
    // The multipliers are stored with their sign reversed. Updates here and in the solves are
    // therefore additions, and code that reads the lower triangle has to keep to this convention.
    const double t = -1.0 / a(k, k);
    blas::dscal(n - k, t, a.at(k + 1, k), 1);
    for (int j = k + 1; j <= n; ++j) {
      // tj is the pivot row's entry, read before the interchange overwrites it. Rows are exchanged
      // only from column k on; the multipliers of earlier columns stay where they are, which
      // dictates how dgesl applies ipvt.
      const double tj = a(l, j);
      if (l != k) {
        a(l, j) = a(k, j);
        a(k, j) = tj;
      }
      blas::daxpy(n - k, tj, a.at(k + 1, k), 1, a.at(k + 1, j), 1);
    }
  }
  if (n >= 1) {
    // The last step has no interchange, but dgedi and dgeco read ipvt up to n, so the entry must
    // be set.
    ipvt(n) = n;
    if (a(n, n) == 0.0) info = n;
  }
}

void dgesl_many(const double* a, int lda, int n, const int* ipvt, double* b, int ldb, int nrhs) {
  if (detail::dense_avx2_available()) {
    detail::dgesl_many_avx2(a, lda, n, ipvt, b, ldb, nrhs);
    return;
  }
  // The cast makes the column offset a ptrdiff_t product, which does not overflow int for many
  // long columns.
  for (int j = 0; j < nrhs; ++j) dgesl(a, lda, n, ipvt, b + static_cast<std::ptrdiff_t>(j) * ldb, 0);
}

void dgesl(const double* a_, int lda, int n, const int* ipvt_, double* b_, int job) {
  Array2<const double> a(a_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  Array1<double> b(b_, n);
  // The vector kernels cover job = 0 only; the transposed solve runs through the scalar branch on
  // every processor.
  if (job == 0 && detail::dense_avx512_available()) {
    detail::dgesl_avx512(a_, lda, n, ipvt_, b_);
  } else if (job == 0 && detail::dense_avx2_available()) {
    detail::dgesl_avx2(a_, lda, n, ipvt_, b_);
  } else if (job == 0) {
    // L y = b
    for (int k = 1; k <= n - 1; ++k) {
      // The interchange of step k comes immediately before the multipliers of column k are used.
      // Applying all interchanges to b first would be wrong, because the stored multipliers were
      // not moved by later interchanges.
      const int l = ipvt(k);
      const double t = b(l);
      if (l != k) {
        b(l) = b(k);
        b(k) = t;
      }
      blas::daxpy(n - k, t, a.at(k + 1, k), 1, b.at(k + 1), 1);
    }
    // U x = y
    for (int k = n; k >= 1; --k) {
      // Column-oriented back substitution: once b(k) is final, its contribution is removed from
      // the entries above it.
      b(k) /= a(k, k);
      blas::daxpy(k - 1, -b(k), a.at(1, k), 1, b.at(1), 1);
    }
  } else {
    // U^T y = b
    for (int k = 1; k <= n; ++k) {
      const double t = blas::ddot(k - 1, a.at(1, k), 1, b.at(1), 1);
      b(k) = (b(k) - t) / a(k, k);
    }
    // L^T x = y
    for (int k = n - 1; k >= 1; --k) {
      // Reverse of the forward solve: steps run from last to first, and the interchange follows
      // the product with the multipliers instead of preceding it.
      b(k) += blas::ddot(n - k, a.at(k + 1, k), 1, b.at(k + 1), 1);
      const int l = ipvt(k);
      if (l != k) std::swap(b(l), b(k));
    }
  }
}

void dgedi(double* a_, int lda, int n, const int* ipvt_, double* det, double* work_, int job) {
  Array2<double> a(a_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  // The tens digit of job asks for the determinant, the units digit for the inverse: 11 gives
  // both, 1 the inverse alone. The determinant comes first because the inverse overwrites the
  // diagonal it needs.
  if (job / 10 != 0) {
    det[0] = 1.0;
    det[1] = 0.0;
    for (int i = 1; i <= n; ++i) {
      // An interchange flips the sign of the determinant; the rest is the product of the diagonal
      // of U. Leaving at zero also keeps normalise_det from looping endlessly.
      if (ipvt(i) != i) det[0] = -det[0];
      det[0] = a(i, i) * det[0];
      if (det[0] == 0.0) break;
      normalise_det(det[0], det[1]);
    }
  }
  if (job % 10 != 0) {
    Array1<double> work(work_, n);
    // inverse(U)
    for (int k = 1; k <= n; ++k) {
      a(k, k) = 1.0 / a(k, k);
      blas::dscal(k - 1, -a(k, k), a.at(1, k), 1);
      for (int j = k + 1; j <= n; ++j) {
        // t is saved and its place cleared, so that the daxpy of length k, which includes the
        // diagonal entry 1/U(k,k), builds the new a(k,j) from zero.
        const double t = a(k, j);
        a(k, j) = 0.0;
        blas::daxpy(k, t, a.at(1, k), 1, a.at(1, j), 1);
      }
    }
    // inverse(U) * inverse(L)
    for (int k = n - 1; k >= 1; --k) {
      for (int i = k + 1; i <= n; ++i) {
        // The multipliers move to work because their places in column k now take entries of the
        // inverse.
        work(i) = a(i, k);
        a(i, k) = 0.0;
      }
      for (int j = k + 1; j <= n; ++j) blas::daxpy(n, work(j), a.at(1, j), 1, a.at(1, k), 1);
      // The interchanges of rows during the factorisation become interchanges of columns in the
      // inverse, applied from the last step to the first.
      const int l = ipvt(k);
      if (l != k) blas::dswap(n, a.at(1, k), 1, a.at(1, l), 1);
    }
  }
}

void dgeco(double* a_, int lda, int n, int* ipvt_, double& rcond, double* z_) {
  Array2<double> a(a_, lda, n);
  Array1<int> ipvt(ipvt_, n);
  Array1<double> z(z_, n);

  // 1-norm of A
  double anorm = 0.0;
  // Must be computed before dgefa, which overwrites a.
  for (int j = 1; j <= n; ++j) anorm = std::max(anorm, blas::dasum(n, a.at(1, j), 1));

  int info = 0;
  dgefa(a_, lda, n, ipvt_, info);
  if (n < 1) {
    rcond = 0.0;
    return;
  }

  // Solve U^T w = e, choosing the signs of e to make w large.
  double ek = 1.0;
  for (int j = 1; j <= n; ++j) z(j) = 0.0;
  for (int k = 1; k <= n; ++k) {
    // ek takes the sign opposite to z(k), so that the two magnitudes add up in ek - z(k). For z(k)
    // = 0.5 and ek = 1, ek becomes -1 and the difference -1.5.
    if (z(k) != 0.0) ek = sign_of(ek, -z(k));
    // Scales z and ek together so that the division by the pivot gives at most 1 in magnitude. The
    // common factor is harmless, since z is normalised afterwards.
    if (std::abs(ek - z(k)) > std::abs(a(k, k))) {
      const double s = std::abs(a(k, k)) / std::abs(ek - z(k));
      blas::dscal(n, s, z.at(1), 1);
      ek *= s;
    }
    // Both signs of ek are tried: s and sm add up how large the remaining entries become under wk
    // and wkm, and the choice with the larger sum is kept.
    double wk = ek - z(k);
    double wkm = -ek - z(k);
    double s = std::abs(wk);
    double sm = std::abs(wkm);
    if (a(k, k) != 0.0) {
      wk /= a(k, k);
      wkm /= a(k, k);
    } else {
      wk = 1.0;
      wkm = 1.0;
    }
    if (k + 1 <= n) {
      for (int j = k + 1; j <= n; ++j) {
        sm += std::abs(z(j) + wkm * a(k, j));
        z(j) += wk * a(k, j);
        s += std::abs(z(j));
      }
      if (s < sm) {
        // z was already advanced with wk, so changing to wkm needs just the difference added.
        const double t = wkm - wk;
        wk = wkm;
        for (int j = k + 1; j <= n; ++j) z(j) += t * a(k, j);
      }
    }
    z(k) = wk;
  }
  blas::dscal(n, 1.0 / blas::dasum(n, z.at(1), 1), z.at(1), 1);

  // Solve L^T y = w.
  for (int k = n; k >= 1; --k) {
    if (k < n) z(k) += blas::ddot(n - k, a.at(k + 1, k), 1, z.at(k + 1), 1);
    if (std::abs(z(k)) > 1.0) blas::dscal(n, 1.0 / std::abs(z(k)), z.at(1), 1);
    const int l = ipvt(k);
    std::swap(z(l), z(k));
  }
  blas::dscal(n, 1.0 / blas::dasum(n, z.at(1), 1), z.at(1), 1);

  // The scalings before this point cancel in the normalisation. From here on z is the solution for
  // a y of norm 1, and ynorm collects the factors by which it is shrunk.
  double ynorm = 1.0;
  // Solve L v = y.
  for (int k = 1; k <= n; ++k) {
    const int l = ipvt(k);
    const double t = z(l);
    z(l) = z(k);
    z(k) = t;
    if (k < n) blas::daxpy(n - k, t, a.at(k + 1, k), 1, z.at(k + 1), 1);
    if (std::abs(z(k)) > 1.0) {
      const double s = 1.0 / std::abs(z(k));
      blas::dscal(n, s, z.at(1), 1);
      ynorm *= s;
    }
  }
  {
    const double s = 1.0 / blas::dasum(n, z.at(1), 1);
    blas::dscal(n, s, z.at(1), 1);
    ynorm *= s;
  }
  // Solve U z = v.
  for (int k = n; k >= 1; --k) {
    // Keeps the quotient within 1. A zero pivot under a nonzero z(k) gives s = 0, which makes
    // ynorm and so rcond zero; z(k) is then set to 1 to avoid dividing by zero.
    if (std::abs(z(k)) > std::abs(a(k, k))) {
      const double s = std::abs(a(k, k)) / std::abs(z(k));
      blas::dscal(n, s, z.at(1), 1);
      ynorm *= s;
    }
    if (a(k, k) != 0.0) z(k) /= a(k, k);
    if (a(k, k) == 0.0) z(k) = 1.0;
    blas::daxpy(k - 1, -z(k), a.at(1, k), 1, z.at(1), 1);
  }
  {
    const double s = 1.0 / blas::dasum(n, z.at(1), 1);
    blas::dscal(n, s, z.at(1), 1);
    ynorm *= s;
  }
  rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

// ---------------------------------------------------------------------------
// Band matrices

void dgbfa(double* abd_, int lda, int n, int ml, int mu, int* ipvt_, int& info) {
  if (detail::dense_avx512_available()) {
    detail::dgbfa_avx512(abd_, lda, n, ml, mu, ipvt_, info);
    return;
  }
  if (detail::dense_avx2_available()) {
    detail::dgbfa_avx2(abd_, lda, n, ml, mu, ipvt_, info);
    return;
  }
  Array2<double> abd(abd_, lda, n);
  Array1<int> ipvt(ipvt_, n);
  // Storage row of the diagonal: matrix entry (i,j) lies in abd(i - j + m, j). With ml = 1 and mu
  // = 2, m is 4 and entry (3,5) is in row 2. The top ml rows receive the fill-in caused by
  // interchanges.
  const int m = ml + mu + 1;
  info = 0;

  // Zero the fill-in space of the first columns.
  const int j0 = mu + 2;
  const int j1 = std::min(n, m) - 1;
  for (int jz = j0; jz <= j1; ++jz) {
    // Storage row of matrix row 1 in column jz; the places above it belong to no matrix entry.
    const int i0 = m + 1 - jz;
    for (int i = i0; i <= ml; ++i) abd(i, jz) = 0.0;
  }
  int jz = j1;
  int ju = 0;

  for (int k = 1; k <= n - 1; ++k) {
    // Zero the next fill-in column.
    ++jz;
    // When n >= m, jz is k + m - 1, the last column that step k can reach. Clearing it now ensures
    // that fill-in does not start from leftover values.
    if (jz <= n) {
      for (int i = 1; i <= ml; ++i) abd(i, jz) = 0.0;
    }
    const int lm = std::min(ml, n - k);
    // l is a storage row, whereas ipvt gets the matrix row: with m = 4, k = 3 and l = 5 the pivot
    // is in row 4.
    int l = blas::idamax(lm + 1, abd.at(m, k), 1) + m - 1;
    ipvt(k) = l + k - m;
    if (abd(l, k) == 0.0) {
      info = k;
      continue;
    }
    if (l != m) std::swap(abd(l, k), abd(m, k));
    blas::dscal(lm, -1.0 / abd(m, k), abd.at(m + 1, k), 1);

    // Last column that the pivot rows so far extend to. The maximum is needed because a row moved
    // up earlier may have filled in farther right. With mu = 1, ju = 3 and a pivot in row 4, ju
    // becomes 5.
    ju = std::min(std::max(ju, mu + ipvt(k)), n);
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      // One column to the right, the same matrix row lies one storage row higher, so both row
      // positions move up together.
      --l;
      --mm;
      const double t = abd(l, j);
      if (l != mm) {
        abd(l, j) = abd(mm, j);
        abd(mm, j) = t;
      }
      blas::daxpy(lm, t, abd.at(m + 1, k), 1, abd.at(mm + 1, j), 1);
    }
  }
  if (n >= 1) {
    ipvt(n) = n;
    if (abd(m, n) == 0.0) info = n;
  }
}

namespace {

// The forward and back substitution of dgbsl (job = 0); where nl, nu are
// given and the multiplier t of a column is finite, only the entries within
// the column's extents (see dgbext).
void dgbsl_plain(const double* abd_, int lda, int n, int ml, int mu, const int* ipvt_, double* b_, const int* nl,
                 const int* nu) {
  Array2<const double> abd(abd_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  Array1<double> b(b_, n);
  const int m = mu + ml + 1;
  // With ml = 0 there are no multipliers and no interchanges, so b already is the solution of the
  // forward step.
  if (ml != 0) {
    for (int k = 1; k <= n - 1; ++k) {
      int lm = std::min(ml, n - k);
      const int l = ipvt(k);
      const double t = b(l);
      if (l != k) {
        b(l) = b(k);
        b(k) = t;
      }
      // For a finite multiplier the trailing zeros add nothing and are skipped. An infinite or NaN
      // multiplier times zero is NaN, so those columns keep their full length.
      if (nl != nullptr && std::isfinite(t)) lm = nl[k - 1];
      blas::daxpy(lm, t, abd.at(m + 1, k), 1, b.at(k + 1), 1);
    }
  }
  for (int k = n; k >= 1; --k) {
    b(k) /= abd(m, k);
    int lm = std::min(k, m) - 1;
    if (nu != nullptr && std::isfinite(b(k))) lm = nu[k - 1];
    // la is the storage row and lb the matrix row of the first entry used. For m = 4 and k = 6
    // without extents, lm = 3, la = 1 and lb = 3.
    const int la = m - lm;
    const int lb = k - lm;
    blas::daxpy(lm, -b(k), abd.at(la, k), 1, b.at(lb), 1);
  }
}

}  // namespace

void dgbsl(const double* abd_, int lda, int n, int ml, int mu, const int* ipvt_, double* b_, int job) {
  if (job == 0) {
    if (detail::dense_avx512_available()) {
      detail::dgbsl_avx512(abd_, lda, n, ml, mu, ipvt_, b_);
    } else if (detail::dense_avx2_available()) {
      detail::dgbsl_avx2(abd_, lda, n, ml, mu, ipvt_, b_);
    } else {
      dgbsl_plain(abd_, lda, n, ml, mu, ipvt_, b_, nullptr, nullptr);
    }
    return;
  }
  Array2<const double> abd(abd_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  Array1<double> b(b_, n);
  const int m = mu + ml + 1;
  for (int k = 1; k <= n; ++k) {
    const int lm = std::min(k, m) - 1;
    // Transposed solve: U^T is taken from the first row on with dot products over the columns of
    // U, followed below by L^T from the last step back, each with its interchange after the
    // product.
    const int la = m - lm;
    const int lb = k - lm;
    const double t = blas::ddot(lm, abd.at(la, k), 1, b.at(lb), 1);
    b(k) = (b(k) - t) / abd(m, k);
  }
  if (ml != 0) {
    for (int k = n - 1; k >= 1; --k) {
      const int lm = std::min(ml, n - k);
      b(k) += blas::ddot(lm, abd.at(m + 1, k), 1, b.at(k + 1), 1);
      const int l = ipvt(k);
      if (l != k) std::swap(b(l), b(k));
    }
  }
}

void dgbext(const double* abd_, int lda, int n, int ml, int mu, int* nl, int* nu) {
  Array2<const double> abd(abd_, lda, n);
  const int m = mu + ml + 1;
  for (int k = 1; k <= n; ++k) {
    // The extent reaches to the farthest nonzero entry, so zeros in between are counted, and a NaN
    // counts as nonzero. The extents belong to the factors at hand and must be recomputed after a
    // new dgbfa.
    int lm = std::min(ml, n - k);
    while (lm > 0 && abd(m + lm, k) == 0.0) --lm;
    nl[k - 1] = lm;
    int um = std::min(k, m) - 1;
    while (um > 0 && abd(m - um, k) == 0.0) --um;
    nu[k - 1] = um;
  }
}

void dgbsl(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* b, const int* nl,
           const int* nu) {
  // A skipped entry adds t * 0 = +-0 to an entry of b, which leaves it as it
  // is unless it is -0 (then it may become +0) or t is not finite (then it
  // becomes NaN; those columns go the whole length).  A -0 arises in the
  // substitutions only from a -0 of b (a sum is -0 only where both terms
  // are; a quotient x(k) / U(k,k) is final), so with none in b the entries
  // beyond the extents change nothing.
  bool negative_zero = false;
  // The bits are compared because b[i] == 0.0 holds for both signs of zero.
  for (int i = 0; i < n; ++i) negative_zero |= std::bit_cast<unsigned long long>(b[i]) == 0x8000000000000000ULL;
  // Without extents the kernels run over full columns, which gives the same bits as the dgbsl that
  // takes no extents.
  if (negative_zero) {
    nl = nullptr;
    nu = nullptr;
  }
  if (detail::dense_avx512_available()) {
    detail::dgbsl_avx512(abd, lda, n, ml, mu, ipvt, b, nl, nu);
  } else if (detail::dense_avx2_available()) {
    detail::dgbsl_avx2(abd, lda, n, ml, mu, ipvt, b, nl, nu);
  } else {
    dgbsl_plain(abd, lda, n, ml, mu, ipvt, b, nl, nu);
  }
}

void dgbdi(const double* abd_, int lda, int n, int ml, int mu, const int* ipvt_, double* det) {
  Array2<const double> abd(abd_, lda, n);
  Array1<const int> ipvt(ipvt_, n);
  const int m = ml + mu + 1;
  det[0] = 1.0;
  det[1] = 0.0;
  for (int i = 1; i <= n; ++i) {
    // The product over the diagonal, held in storage row m, with a sign change per interchange;
    // zero ends it before normalise_det.
    if (ipvt(i) != i) det[0] = -det[0];
    det[0] = abd(m, i) * det[0];
    if (det[0] == 0.0) break;
    normalise_det(det[0], det[1]);
  }
}

// ---------------------------------------------------------------------------
// QR factorisation

void dqrdc(double* x_, int ldx, int n, int p, double* qraux_, int* jpvt_, double* work_, int job) {
  Array2<double> x(x_, ldx, p);
  Array1<double> qraux(qraux_, p);
  // pl..pu is the range of columns free for pivoting. With job = 0 it stays empty, so no column
  // moves and neither jpvt nor work is touched.
  int pl = 1;
  int pu = 0;
  if (job != 0) {
    Array1<int> jpvt(jpvt_, p);
    // Move the initial columns (jpvt > 0) to the front and the final ones (jpvt < 0) to the back.
    for (int j = 1; j <= p; ++j) {
      const bool swapj = jpvt(j) > 0;
      const bool negj = jpvt(j) < 0;
      // From here jpvt holds column numbers, with a minus sign marking final columns until the
      // second loop. For p = 3 and input (0, 1, -1) the result is (2, 1, 3), with column 2 as the
      // only free position.
      jpvt(j) = negj ? -j : j;
      if (swapj) {
        if (j != pl) blas::dswap(n, x.at(1, pl), 1, x.at(1, j), 1);
        jpvt(j) = jpvt(pl);
        jpvt(pl) = j;
        ++pl;
      }
    }
    pu = p;
    for (int j = p; j >= 1; --j) {
      if (jpvt(j) < 0) {
        jpvt(j) = -jpvt(j);
        if (j != pu) {
          blas::dswap(n, x.at(1, pu), 1, x.at(1, j), 1);
          std::swap(jpvt(pu), jpvt(j));
        }
        --pu;
      }
    }
  }
  // Norms of the free columns.
  if (pu >= pl) {
    Array1<double> work(work_, p);
    for (int j = pl; j <= pu; ++j) {
      // qraux is the running norm of the part of the column still to be reduced; work keeps the
      // norm from the last direct computation, to judge how much accuracy the running one has
      // lost.
      qraux(j) = blas::dnrm2(n, x.at(1, j), 1);
      work(j) = qraux(j);
    }
  }
  // Householder reduction.
  const int lup = std::min(n, p);
  for (int l = 1; l <= lup; ++l) {
    if (pl <= l && l < pu) {
      // Bring the free column of largest reduced norm into the pivot position.
      Array1<double> work(work_, p);
      Array1<int> jpvt(jpvt_, p);
      double maxnrm = 0.0;
      int maxj = l;
      for (int j = l; j <= pu; ++j) {
        if (qraux(j) > maxnrm) {
          maxnrm = qraux(j);
          maxj = j;
        }
      }
      if (maxj != l) {
        blas::dswap(n, x.at(1, l), 1, x.at(1, maxj), 1);
        // Copying one way is enough: qraux(l) is overwritten just below, and work(l) is not read
        // again.
        qraux(maxj) = qraux(l);
        work(maxj) = work(l);
        std::swap(jpvt(maxj), jpvt(l));
      }
    }
    // Zero marks a column without a reflection, which dqrsl then skips. This happens in the last
    // row and for a column that is already zero.
    qraux(l) = 0.0;
    if (l == n) continue;
    double nrmxl = blas::dnrm2(n - l + 1, x.at(l, l), 1);
    if (nrmxl == 0.0) continue;
    // Taking the sign of x(l,l) makes the scaled entry non-negative, so adding 1 gives a value
    // from 1 to 2 without cancellation, which can be divided by.
    if (x(l, l) != 0.0) nrmxl = sign_of(nrmxl, x(l, l));
    blas::dscal(n - l + 1, 1.0 / nrmxl, x.at(l, l), 1);
    x(l, l) = 1.0 + x(l, l);
    // Apply the transformation to the remaining columns, updating the norms.
    for (int j = l + 1; j <= p; ++j) {
      // The reflection vector v has v^T v = 2 v(1), with v(1) in x(l,l), so the reflection reduces
      // to subtracting v (v^T x) / v(1).
      const double t = -blas::ddot(n - l + 1, x.at(l, l), 1, x.at(l, j), 1) / x(l, l);
      blas::daxpy(n - l + 1, t, x.at(l, l), 1, x.at(l, j), 1);
      if (j < pl || j > pu) continue;
      if (qraux(j) == 0.0) continue;
      Array1<double> work(work_, p);
      // Removes the entry of row l from the running norm: with norm 5 and entry 3, the ratio is
      // 0.6, tt0 is 0.64 and the new norm 4.
      const double ratio = std::abs(x(l, j)) / qraux(j);
      const double tt0 = std::max(1.0 - ratio * ratio, 0.0);
      const double q = qraux(j) / work(j);
      const double tt = 1.0 + 0.05 * tt0 * q * q;
      // When the remainder is so small that adding it to 1 has no effect, the downdated norm has
      // lost its digits and is computed afresh.
      if (tt != 1.0) {
        qraux(j) *= std::sqrt(tt0);
      } else {
        qraux(j) = blas::dnrm2(n - l, x.at(l + 1, j), 1);
        work(j) = qraux(j);
      }
    }
    // Save the transformation.
    qraux(l) = x(l, l);
    x(l, l) = -nrmxl;
  }
}

namespace {

// Applies the Householder reflection of column j of a dqrdc factorisation to v(j..n):
// the reflection vector is (qraux(j), x(j+1..n, j)).
void apply_householder(Array2<const double> x, int n, int j, double qj, Array1<double> v) {
  // qj must be nonzero and is passed separately, because the diagonal of x holds R and not the
  // reflection vector.
  const double dot = qj * v(j) + blas::ddot(n - j, x.at(j + 1, j), 1, v.at(j + 1), 1);
  const double t = -dot / qj;
  v(j) += t * qj;
  blas::daxpy(n - j, t, x.at(j + 1, j), 1, v.at(j + 1), 1);
}

}  // namespace

void dqrsl(const double* x_, int ldx, int n, int k, const double* qraux_, const double* y_, double* qy_,
           double* qty_, double* b_, double* rsd_, double* xb_, int job, int& info) {
  Array2<const double> x(x_, ldx, std::max(k, 1));
  Array1<const double> qraux(qraux_, std::max(k, 1));
  info = 0;
  // The decimal digits of job select the results. Solution, residual and fitted values start from
  // Q^T y, so a nonzero digit below the ten-thousands forms qty as well: 110 asks for b and rsd,
  // and needs qty_ as storage.
  const bool cqy = job / 10000 != 0;
  const bool cqty = job % 10000 != 0;
  const bool cb = (job % 1000) / 100 != 0;
  const bool cr = (job % 100) / 10 != 0;
  const bool cxb = job % 10 != 0;
  const int ju = std::min(k, n - 1);

  if (ju == 0) {
    // Special case n = 1 (or k = 0).
    if (cqy) qy_[0] = y_[0];
    if (cqty) qty_[0] = y_[0];
    if (cxb) xb_[0] = y_[0];
    if (cb) {
      if (x(1, 1) == 0.0) {
        info = 1;
      } else {
        b_[0] = y_[0] / x(1, 1);
      }
    }
    if (cr) rsd_[0] = 0.0;
    return;
  }

  if (cqy) blas::dcopy(n, y_, 1, qy_, 1);
  if (cqty) blas::dcopy(n, y_, 1, qty_, 1);
  if (cqy) {
    Array1<double> qy(qy_, n);
    // Q is the product of the reflections in ascending order, so Q y applies the last one first,
    // and Q^T y below applies the first one first.
    for (int j = ju; j >= 1; --j) {
      if (qraux(j) != 0.0) apply_householder(x, n, j, qraux(j), qy);
    }
  }
  if (cqty) {
    Array1<double> qty(qty_, n);
    for (int j = 1; j <= ju; ++j) {
      if (qraux(j) != 0.0) apply_householder(x, n, j, qraux(j), qty);
    }
  }
  // Set up to compute b, rsd and xb.
  if (cb) blas::dcopy(k, qty_, 1, b_, 1);
  if (cxb) blas::dcopy(k, qty_, 1, xb_, 1);
  if (cr && k < n) blas::dcopy(n - k, qty_ + k, 1, rsd_ + k, 1);
  if (cxb) {
    for (int i = k + 1; i <= n; ++i) xb_[i - 1] = 0.0;
  }
  if (cr) {
    for (int i = 1; i <= k; ++i) rsd_[i - 1] = 0.0;
  }
  if (cb) {
    // Back substitution R b = Q^T y.
    Array1<double> b(b_, k);
    for (int j = k; j >= 1; --j) {
      // A zero on the diagonal of R stops the back substitution, leaving b unfinished; rsd and xb
      // do not depend on it and are still formed.
      if (x(j, j) == 0.0) {
        info = j;
        break;
      }
      b(j) /= x(j, j);
      if (j != 1) blas::daxpy(j - 1, -b(j), x.at(1, j), 1, b.at(1), 1);
    }
  }
  if (cr || cxb) {
    for (int j = ju; j >= 1; --j) {
      if (qraux(j) == 0.0) continue;
      if (cr) apply_householder(x, n, j, qraux(j), Array1<double>(rsd_, n));
      if (cxb) apply_householder(x, n, j, qraux(j), Array1<double>(xb_, n));
    }
  }
}

// ---------------------------------------------------------------------------
// Singular value decomposition

void dsvdc(double* x_, int ldx, int n, int p, double* s_, double* e_, double* u_, int ldu, double* v_, int ldv,
           double* work_, int job, int& info) {
  constexpr int maxit = 30;
  Array2<double> x(x_, ldx, p);
  Array1<double> s(s_, std::max(std::min(n + 1, p), 1));
  Array1<double> e(e_, std::max(p, 1));
  Array1<double> work(work_, std::max(n, 1));

  // The tens digit of job selects U: 0 none, 1 all n columns, 2 or more the first min(n, p). A
  // nonzero units digit asks for V.
  const int jobu = (job % 100) / 10;
  int ncu = n;
  if (jobu > 1) ncu = std::min(n, p);
  const bool wantu = jobu != 0;
  const bool wantv = job % 10 != 0;
  Array2<double> u(u_, ldu, wantu ? std::max(ncu, 1) : 1);
  Array2<double> v(v_, ldv, wantv ? std::max(p, 1) : 1);
  info = 0;

  // Reduce X to bidiagonal form, storing the diagonal in s and the super-diagonal in e.
  const int nct = std::min(n - 1, p);
  // Column reflections clear below the diagonal and row reflections clear right of the
  // super-diagonal. Both kinds alternate in one loop, because a row can be reduced only after the
  // column before it.
  const int nrt = std::max(0, std::min(p - 2, n));
  const int lu = std::max(nct, nrt);
  for (int l = 1; l <= lu; ++l) {
    const int lp1 = l + 1;
    if (l <= nct) {
      // Transformation for column l; the diagonal element goes to s(l).
      s(l) = blas::dnrm2(n - l + 1, x.at(l, l), 1);
      if (s(l) != 0.0) {
        if (x(l, l) != 0.0) s(l) = sign_of(s(l), x(l, l));
        blas::dscal(n - l + 1, 1.0 / s(l), x.at(l, l), 1);
        x(l, l) = 1.0 + x(l, l);
      }
      s(l) = -s(l);
    }
    for (int j = lp1; j <= p; ++j) {
      if (l <= nct && s(l) != 0.0) {
        const double t = -blas::ddot(n - l + 1, x.at(l, l), 1, x.at(l, j), 1) / x(l, l);
        blas::daxpy(n - l + 1, t, x.at(l, l), 1, x.at(l, j), 1);
      }
      // Row l of X for the row transformation.
      e(j) = x(l, j);
    }
    if (wantu && l <= nct) {
      for (int i = l; i <= n; ++i) u(i, l) = x(i, l);
    }
    if (l <= nrt) {
      // Transformation for row l; the off-diagonal element goes to e(l).
      e(l) = blas::dnrm2(p - l, e.at(lp1), 1);
      if (e(l) != 0.0) {
        if (e(lp1) != 0.0) e(l) = sign_of(e(l), e(lp1));
        blas::dscal(p - l, 1.0 / e(l), e.at(lp1), 1);
        e(lp1) = 1.0 + e(lp1);
      }
      e(l) = -e(l);
      if (lp1 <= n && e(l) != 0.0) {
        // The row reflection is applied in two passes over columns: work collects X times the
        // vector, then a multiple of work is subtracted from the columns. This keeps memory access
        // along columns.
        for (int i = lp1; i <= n; ++i) work(i) = 0.0;
        for (int j = lp1; j <= p; ++j) blas::daxpy(n - l, e(j), x.at(lp1, j), 1, work.at(lp1), 1);
        for (int j = lp1; j <= p; ++j) blas::daxpy(n - l, -e(j) / e(lp1), work.at(lp1), 1, x.at(lp1, j), 1);
      }
      if (wantv) {
        for (int i = lp1; i <= p; ++i) v(i, l) = e(i);
      }
    }
  }

  // Final bidiagonal matrix of order m.
  int m = std::min(p, n + 1);
  const int nctp1 = nct + 1;
  const int nrtp1 = nrt + 1;
  // Fills in what the reflections did not produce. For n = 3 and p = 5, nct = 2 and m = 4: s(3) is
  // taken from x(3,3), and s(4), which has no row in X, is zero.
  if (nct < p) s(nctp1) = x(nctp1, nctp1);
  if (n < m) s(m) = 0.0;
  if (nrtp1 < m) e(nrtp1) = x(nrtp1, m);
  e(m) = 0.0;

  // Generate U.
  if (wantu) {
    // Columns without a reflection start as unit vectors. The reflections then run from last to
    // first, so that each column still holds its reflection vector when its turn comes.
    for (int j = nctp1; j <= ncu; ++j) {
      for (int i = 1; i <= n; ++i) u(i, j) = 0.0;
      u(j, j) = 1.0;
    }
    for (int l = nct; l >= 1; --l) {
      if (s(l) != 0.0) {
        for (int j = l + 1; j <= ncu; ++j) {
          const double t = -blas::ddot(n - l + 1, u.at(l, l), 1, u.at(l, j), 1) / u(l, l);
          blas::daxpy(n - l + 1, t, u.at(l, l), 1, u.at(l, j), 1);
        }
        // Applying the reflection to its own unit vector gives e(l) - v, hence the change of sign
        // and the added 1.
        blas::dscal(n - l + 1, -1.0, u.at(l, l), 1);
        u(l, l) = 1.0 + u(l, l);
        for (int i = 1; i <= l - 1; ++i) u(i, l) = 0.0;
      } else {
        for (int i = 1; i <= n; ++i) u(i, l) = 0.0;
        u(l, l) = 1.0;
      }
    }
  }

  // Generate V.
  if (wantv) {
    for (int l = p; l >= 1; --l) {
      const int lp1 = l + 1;
      // Column l serves as the reflection vector first and becomes a unit vector afterwards; the
      // reflection touches rows l+1 and below, so that unit vector is already the right column.
      if (l <= nrt && e(l) != 0.0) {
        for (int j = lp1; j <= p; ++j) {
          const double t = -blas::ddot(p - l, v.at(lp1, l), 1, v.at(lp1, j), 1) / v(lp1, l);
          blas::daxpy(p - l, t, v.at(lp1, l), 1, v.at(lp1, j), 1);
        }
      }
      for (int i = 1; i <= p; ++i) v(i, l) = 0.0;
      v(l, l) = 1.0;
    }
  }

  // Main iteration loop for the singular values.
  const int mm = m;
  int iter = 0;
  while (m > 0) {
    // iter counts the QR steps spent on the current value. On failure s(m+1) onwards have
    // converged, while s(1..m) have not.
    if (iter >= maxit) {
      info = m;
      return;
    }
    // Find l: e(l) negligible (l = 0 when none).
    int l = 0;
    for (int ll = 1; ll <= m; ++ll) {
      l = m - ll;
      if (l == 0) break;
      const double test = std::abs(s(l)) + std::abs(s(l + 1));
      const double ztest = test + std::abs(e(l));
      // Negligible means that adding the entry to its neighbours leaves the sum unchanged in
      // double precision, as with 1 + 1e-17. The test thus adapts to the size of the matrix
      // without a tolerance.
      if (ztest == test) {
        e(l) = 0.0;
        break;
      }
    }
    // kase 1: s(m) negligible and l < m-1; 2: s(l) negligible, l < m;
    // 3: e(l) negligible, l < m, QR step; 4: e(m-1) negligible, convergence.
    int kase = 0;
    if (l == m - 1) {
      kase = 4;
    } else {
      int ls = l;
      for (int lls = l + 1; lls <= m + 1; ++lls) {
        ls = m - lls + l + 1;
        if (ls == l) break;
        double test = 0.0;
        // The diagonal entry is weighed against the super-diagonal entries beside it inside the
        // block; at either end of the block there is just one.
        if (ls != m) test += std::abs(e(ls));
        if (ls != l + 1) test += std::abs(e(ls - 1));
        const double ztest = test + std::abs(s(ls));
        if (ztest == test) {
          s(ls) = 0.0;
          break;
        }
      }
      if (ls == l) {
        kase = 3;
      } else if (ls == m) {
        kase = 1;
      } else {
        kase = 2;
        l = ls;
      }
    }
    // l now is the first row of the active block. In kase 2 the negligible entry is therefore
    // s(l-1), one before it.
    ++l;

    switch (kase) {
      case 1: {
        // Deflate negligible s(m).
        double f = e(m - 1);
        // The entry is taken out into f and rotated against the diagonal from the bottom up until
        // it leaves the block. These are rotations of columns, so V follows and U does not.
        e(m - 1) = 0.0;
        for (int k = m - 1; k >= l; --k) {
          double t1 = s(k);
          double cs = 0.0, sn = 0.0;
          blas::drotg(t1, f, cs, sn);
          s(k) = t1;
          if (k != l) {
            f = -sn * e(k - 1);
            e(k - 1) = cs * e(k - 1);
          }
          if (wantv) blas::drot(p, v.at(1, k), 1, v.at(1, m), 1, cs, sn);
        }
        break;
      }
      case 2: {
        // Split at negligible s(l).
        double f = e(l - 1);
        // Here the entry travels downwards along a row, so the rotations act on rows and go into
        // U, paired with column l-1.
        e(l - 1) = 0.0;
        for (int k = l; k <= m; ++k) {
          double t1 = s(k);
          double cs = 0.0, sn = 0.0;
          blas::drotg(t1, f, cs, sn);
          s(k) = t1;
          f = -sn * e(k);
          e(k) = cs * e(k);
          if (wantu) blas::drot(n, u.at(1, k), 1, u.at(1, l - 1), 1, cs, sn);
        }
        break;
      }
      case 3: {
        // One QR step with a shift from the trailing 2 x 2 block.
        const double scale = std::max({std::abs(s(m)), std::abs(s(m - 1)), std::abs(e(m - 1)), std::abs(s(l)),
                                       std::abs(e(l))});
        // Dividing by the largest of the entries involved keeps the squares below from overflowing
        // or underflowing needlessly.
        const double sm = s(m) / scale;
        const double smm1 = s(m - 1) / scale;
        const double emm1 = e(m - 1) / scale;
        const double sl = s(l) / scale;
        const double el = e(l) / scale;
        const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
        const double c = (sm * emm1) * (sm * emm1);
        double shift = 0.0;
        // With b and c both zero the quotient would be 0/0, so the shift stays zero. Otherwise the
        // root takes the sign of b to avoid cancellation in b + shift: b = 0.5 and c = 1 give 1 /
        // (0.5 + 1.118) = 0.618.
        if (b != 0.0 || c != 0.0) {
          shift = std::sqrt(b * b + c);
          if (b < 0.0) shift = -shift;
          shift = c / (b + shift);
        }
        double f = (sl + sm) * (sl - sm) + shift;
        double g = sl * el;
        // Chase zeros.
        for (int k = l; k <= m - 1; ++k) {
          // The first rotation acts on columns k and k+1 (V) and creates an entry below the
          // diagonal; the second acts on the rows (U), removes it and pushes g out to the right,
          // where the next k picks it up.
          double cs = 0.0, sn = 0.0;
          blas::drotg(f, g, cs, sn);
          if (k != l) e(k - 1) = f;
          f = cs * s(k) + sn * e(k);
          e(k) = cs * e(k) - sn * s(k);
          g = sn * s(k + 1);
          s(k + 1) = cs * s(k + 1);
          if (wantv) blas::drot(p, v.at(1, k), 1, v.at(1, k + 1), 1, cs, sn);
          blas::drotg(f, g, cs, sn);
          s(k) = f;
          f = cs * e(k) + sn * s(k + 1);
          s(k + 1) = -sn * e(k) + cs * s(k + 1);
          g = sn * e(k + 1);
          e(k + 1) = cs * e(k + 1);
          // When p exceeds n, m may be n + 1; row n + 1 does not exist in X, so U has nothing to
          // rotate for k = n.
          if (wantu && k < n) blas::drot(n, u.at(1, k), 1, u.at(1, k + 1), 1, cs, sn);
        }
        e(m - 1) = f;
        ++iter;
        break;
      }
      default: {
        // Convergence: make the singular value non-negative and order it.
        if (s(l) < 0.0) {
          // Turning the sign of the column of V along with s(l) keeps the product of the three
          // factors unchanged.
          s(l) = -s(l);
          if (wantv) blas::dscal(p, -1.0, v.at(1, l), 1);
        }
        // The values after l are already in descending order, so the new one is moved down by
        // neighbour swaps until it fits, together with its columns in U and V.
        while (l != mm) {
          if (s(l) >= s(l + 1)) break;
          std::swap(s(l), s(l + 1));
          if (wantv && l < p) blas::dswap(p, v.at(1, l), 1, v.at(1, l + 1), 1);
          if (wantu && l < n) blas::dswap(n, u.at(1, l), 1, u.at(1, l + 1), 1);
          ++l;
        }
        iter = 0;
        --m;
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Dense LU with the solve of one right-hand side (kernels in denselu.cpp)

void lingl(int n, double* a, int* ipvt, double* b, int& ifail) {
  // The leading dimension is n, so a must be stored without gaps. If a is singular, b is left
  // untouched; otherwise a and ipvt hold factors that subst can reuse for further right-hand
  // sides.
  ifail = dense_lu::factor(n, a, n, ipvt) != 0 ? 1 : 0;
  if (ifail == 0) dense_lu::solve(n, a, n, ipvt, b);
}

void subst(int n, const double* a, const int* ipvt, double* b) { dense_lu::solve(n, a, n, ipvt, b); }

// ---------------------------------------------------------------------------
// Inverse and pseudo-inverse

void dgeinv(int n, double* a, double* work, int* ipvt, int& info) {
  // Only fills the argument: job 1 of dgedi does not use det.
  static double det[2];
  dgefa(a, n, n, ipvt, info);
  // On a zero pivot a is left holding the factors, not an inverse, so callers must look at info.
  if (info > 0) return;
  dgedi(a, n, n, ipvt, det, work, 1);
}

void mpinv(int ldx, int n, int p, int /*unused*/, double* x, double* xpinv_, double* s_, double* e, double* u_,
           double* v_, double* work, int& rank, int& info) {
  rank = 0;
  // Job 21 asks for the first min(n, p) columns of U and all of V. Since ldx also serves U, V and
  // the result, it must be at least the larger of n and p. x is destroyed.
  dsvdc(x, ldx, n, p, s_, e, u_, ldx, v_, ldx, work, 21, info);
  if (info != 0) return;

  // 2^-52 formed by halving.
  double eps = 0.5;
  // After 52 halvings of 0.5 the value is 2^-53; the doubling that follows gives 2^-52.
  for (int i = 1; i <= 52; ++i) eps *= 0.5;
  eps *= 2.0;

  const int minnp = std::min(n, p);
  Array1<double> s(s_, std::max(minnp, 1));
  Array2<double> xpinv(xpinv_, ldx, std::max(n, 1));
  Array2<double> u(u_, ldx, std::max(minnp, 1));
  Array2<double> v(v_, ldx, std::max(p, 1));
  // The threshold is relative to the largest singular value, which dsvdc puts first.
  if (minnp >= 1) eps *= s(1);
  for (int j = 1; j <= n; ++j) {
    for (int k = 1; k <= p; ++k) xpinv(k, j) = 0.0;
  }
  rank = 1;
  // Adds v u^T / s for one singular value at a time. As they descend, the first one at or below
  // the threshold ends the sum: (4, 1, 0) stops at 3 and returns rank 2. A zero matrix gives rank
  // 0 and a zero result.
  while (rank <= minnp && s(rank) > eps) {
    for (int j = 1; j <= n; ++j) {
      for (int k = 1; k <= p; ++k) xpinv(k, j) += v(k, rank) * u(j, rank) / s(rank);
    }
    ++rank;
  }
  --rank;
}

}  // namespace diviva
