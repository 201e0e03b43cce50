#pragma once
// LINPACK-style dense, band, QR and singular-value routines (double
// precision), plus the library's own dense LU with the solve of one right-hand
// side (lingl/subst, kernels in denselu.h), the in-place inverse dgeinv and the
// Moore-Penrose pseudo-inverse mpinv.
//
// Matrices are column-major with a leading dimension; all indices in the
// descriptions are 1-based, as are the pivot indices stored in IPVT/JPVT.
// Result codes follow LINPACK: dgefa/dgbfa report the LAST column whose pivot
// is exactly zero (0 when none); the factorisation always runs to the end.

namespace diviva {

// LU factorisation with partial pivoting of A(LDA, N) in place.
// info = 0, or k > 0 when U(k,k) = 0 (the factors must then not be used to solve).
void dgefa(double* a, int lda, int n, int* ipvt, int& info);
// Solves A x = b (job = 0) or A^T x = b (job != 0) with the dgefa factors; x overwrites b.
void dgesl(const double* a, int lda, int n, const int* ipvt, double* b, int job);
// dgesl (job = 0) on each of the NRHS columns of B(LDB, NRHS): the same results
// as one call per column.
void dgesl_many(const double* a, int lda, int n, const int* ipvt, double* b, int ldb, int nrhs);
// From the dgefa factors: determinant det[0] * 10^det[1] (1 <= |det[0]| < 10 or det[0] = 0)
// when job/10 != 0; the inverse in A when job%10 != 0.  work: N reals.
void dgedi(double* a, int lda, int n, const int* ipvt, double* det, double* work, int job);
// dgefa plus an estimate rcond of the reciprocal condition number; z: N reals (work, null vector).
void dgeco(double* a, int lda, int n, int* ipvt, double& rcond, double* z);

// Band LU with partial pivoting.  ABD(LDA, N), LDA >= 2*ML+MU+1; entry (i,j) of the
// matrix at ABD(ML+MU+1+i-j, j); rows 1..ML are fill-in space.  info as dgefa.
void dgbfa(double* abd, int lda, int n, int ml, int mu, int* ipvt, int& info);
// Band solve with the dgbfa factors; job as dgesl.
void dgbsl(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* b, int job);
// Extents of the nonzero entries of the dgbfa factors, for solving with the
// same factors many times: nl[k-1] multipliers of column k up to its last
// nonzero one (at most min(ML, N-k)), nu[k-1] entries of U above the
// diagonal of column k from its first nonzero one (at most min(k, ML+MU+1)-1).
void dgbext(const double* abd, int lda, int n, int ml, int mu, int* nl, int* nu);
// dgbsl (job = 0) with the extents of dgbext: the zeros beyond them are not
// visited.  The solution is that of dgbsl bit for bit.
void dgbsl(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* b, const int* nl,
           const int* nu);
// Determinant of a band matrix from the dgbfa factors, as in dgedi.
void dgbdi(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* det);

// Householder QR of the N x P matrix X (column pivoting when job != 0, controlled by JPVT
// on entry: > 0 initial, < 0 final, = 0 free column).  qraux: P reals; work: P reals.
void dqrdc(double* x, int ldx, int n, int p, double* qraux, int* jpvt, double* work, int job);
// Applies the dqrdc factors of the first K columns.  job = abcde (decimal digits):
// a != 0 qy = Q y; b,c,d,e != 0 qty = Q^T y; c != 0 least-squares coefficients b;
// d != 0 residual rsd; e != 0 fit xb.  Outputs not requested are not referenced
// (may be null).  info = j > 0 when R(j,j) = 0 stops the coefficients.
// The usual LINPACK storage sharing between y, qty, b, rsd and xb is allowed.
void dqrsl(const double* x, int ldx, int n, int k, const double* qraux, const double* y, double* qy, double* qty,
           double* b, double* rsd, double* xb, int job, int& info);
// Singular value decomposition X = U S V^T of the N x P matrix X (destroyed).
// job = ab: a = 0 no U, 1 all N left vectors, >= 2 the first min(N,P); b != 0 V.
// s: min(N+1,P) reals, e: P reals, work: N reals.  info = index of a singular value
// that did not converge in 30 iterations (0 on success).
void dsvdc(double* x, int ldx, int n, int p, double* s, double* e, double* u, int ldu, double* v, int ldv,
           double* work, int job, int& info);

// Dense LU of A(N, N) with partial pivoting and whole-row interchanges (dense_lu::factor),
// then the solve of A x = b (x overwrites b).  ifail = 1 on an exactly zero pivot (A then
// partly factored, b unchanged), 0 otherwise.
void lingl(int n, double* a, int* ipvt, double* b, int& ifail);
// Solves A x = b with the factors left by lingl.
void subst(int n, const double* a, const int* ipvt, double* b);
// Inverse of A(N, N) in place.  work: N reals, ipvt: N integers.  info > 0 (from dgefa)
// when A is singular; A then holds its LU factors, not the inverse.
void dgeinv(int n, double* a, double* work, int* ipvt, int& info);
// Moore-Penrose pseudo-inverse XPINV (P x N, leading dimension LDX) of the N x P matrix X
// (leading dimension LDX, destroyed).  s, e, u, v, work as for dsvdc (U and V with leading
// dimension LDX).  rank: number of singular values used.  info from dsvdc; XPINV is not
// touched when info != 0.
void mpinv(int ldx, int n, int p, int unused, double* x, double* xpinv, double* s, double* e, double* u, double* v,
           double* work, int& rank, int& info);

}  // namespace diviva
