#pragma once
// Nine-point two-dimensional block matrices held as nine packed block diagonals.
//
// NB = ND1*ND2 square blocks of order ND0 on a grid of ND1 points per line and
// ND2 lines; block k = i + (j-1)*ND1.  The diagonals follow each other in this
// order (lengths in blocks; NBB = NB-ND1, NBA = NBB-1, NBC = NBB+1):
//   a  column k-ND1-1  NBA  block of row k at run position k-ND1-1
//   b  column k-ND1    NBB  position k-ND1
//   c  column k-ND1+1  NBC  position k-ND1+1
//   o  column k-1      NB   position k (position 1 unused: scratch)
//   p  column k        NB   position k
//   q  column k+1      NB   position k (position NB unused)
//   u  column k+ND1-1  NBC  position k
//   v  column k+ND1    NBB  position k
//   w  column k+ND1+1  NBA  position k
// 6*NBB + 3*NB blocks in all.
//
// Product sign switch (ijo/job): -1 subtracts, 0 overwrites, 1 adds.

namespace diviva {

// y := A x (ijo = 0), y + A x (1), y - A x (-1); any other ijo computes nothing.
void nonmul(int nd0, int nd1, int nb, const double* a, const double* x, double* y, int ijo);
// Product routine of the secant solver: ND0 = IMAT(3), ND1 = IMAT(4), NB = IMAT(4)*IMAT(5).
void nmulti(int n, const double* x, double* y, int la, const double* a, const int* imat, int isym);
// s := absolute row sums over the stored blocks (s cleared first; job not used).
void nonrsu(int nd0, int nd1, int nb, const double* a, double* s, int job);
// s(i) += sum_j |am(i,j)| for a dense nr x nc array (leading dimension nr).
void denrsu(int nr, int nc, const double* am, double* s);

// Incomplete block LU that keeps the nine-diagonal pattern, in place (nq = nd0^2).
// ifail = 0, or the row group 1..9 whose pivot block is singular.
void iccfap(int nd0, int nq, int nd1, int nb, double* a, int& ifail);
// z := M^-1 r with the iccfap factors f (z may be r).  The unused first block of the
// o diagonal is scratch.  info and ifail are not written.
void dginsl(int n, int nd0, int nd1, int nb, double* f, const double* r, double* z, int& info, int& ifail);

// Solves A x = b by the stationary iteration on A = M - R (M the incomplete factors).
// b: right-hand side in, solution out; x, w: work vectors (iterate, new iterate).
// ijgs: the factorisation is done for -2 <= ijgs <= 2 (A is overwritten); x := 0
// unless |ijgs| is 2 or 4.  ifail: -(iterations) on success, 1 singular pivot
// block, 2 step limit exceeded or growth of the change beyond 1000 times the first.
// Writes one line per iteration to unit 6.
void nlusl(int n, int nd0, int nd1, int nb, double* a, double* b, double* x, double* w, double rtol, double atol,
           int maxit, int ijgs, int& ifail);

// Preconditioner store for the secant solver, by selector ijpre:
//   1 identity (ndp 1); 2 absolute row sums (ndp N); 3 diagonal blocks LU-factored
//   (ndp ND0^2*NB, ND0 pivots per block in ipvt); 4 diagonals o, p, q as one
//   block-tridiagonal matrix factored (ndp 3*ND0^2*NB); 5 incomplete factors (ndp la).
// ifail: 0; -4 a singular block or factor, or a zero row sum (selector 2, where that
// row is then left unscaled); -8 too little space (lrw < ndp) or unknown selector.
void dnprei(int ijpre, int nd0, int nd1, int nb, int n, int la, const double* a, int lrw, int& ndp, double* rwp,
            int* ipvt, int& ifail);
// z := M^-1 r with the store of dnprei (la, a, lp not used).  ifail 0, or -8 for an
// unknown selector (z := r then).
void dnprec(int ijpre, int nd0, int nd1, int nb, int n, int la, const double* a, int lp, double* rwp,
            const int* ipvt, const double* r, double* z, int& ifail);
// Preconditioner routine of the secant solver (selector IMAT(9)).
void npreco(int n, const double* r, double* z, int la, const double* a, const int* imat, int isym, int lp,
            double* rwp, int np, const int* ipvt);

}  // namespace diviva
