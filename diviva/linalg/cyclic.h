#pragma once
// Cyclic block-tridiagonal matrices: the planes BT(ND0, ND0, ND1, 3) of a
// block-tridiagonal matrix (NDT = 3*ND0^2*ND1 words) followed by six corner
// blocks Q(ND0, ND0, 6) coupling (block row, block column)
//   Q1 (ND1, 1), Q2 (ND1-1, 1), Q3 (ND1, 2), Q4 (1, ND1-1), Q5 (2, ND1), Q6 (1, ND1).
//
// Product sign switch job: < 0 subtracts, 0 overwrites, > 0 adds.

namespace diviva {

// Corner block J (1..6) in storage order: its block row and block column.
struct CornerBlock {
  int row, col;
};
inline CornerBlock cyclic_corner(int j, int nd1) {
  switch (j) {
    case 1: return {nd1, 1};
    case 2: return {nd1 - 1, 1};
    case 3: return {nd1, 2};
    case 4: return {1, nd1 - 1};
    case 5: return {2, nd1};
    default: return {1, nd1};
  }
}

// Block-tridiagonal product y (+/-)= T x.  Needs nd1 >= 3; otherwise job := -1 and
// nothing is computed.
void trimul(int nd0, int nd1, const double* bt, const double* x, double* y, int& job);
// Block-tridiagonal product for any chain length nd1 >= 1 (same job switch).
void blocktri_product(int nd0, int nd1, const double* bt, const double* x, double* y, int job);
// Product routine of the secant solver: y := A x (planes and corner blocks),
// ND0 = IMAT(3), ND1 = IMAT(4).
void cmulti(int n, const double* x, double* y, int la, const double* a, const int* imat, int isym);
// s := absolute row sums of the existing blocks of the three planes (cleared first).
void trirsu(int nd0, int nd1, const double* bt, double* s, int job);

// Preconditioner store by selector ijpre: 1 identity (ndp 1); 2 absolute row sums
// of the planes (ndp N); 3 diagonal blocks LU-factored (ndp ND0^2*ND1, pivots in
// ipvt); 4 the planes factored block-tridiagonally (ndp 3*ND0^2*ND1).
// ifail: 0; -4 singular block or factor, or a zero row sum (that row is then left
// unscaled); -8 too little space or unknown selector.  ndt is not used.
void dtprei(int ijpre, int nd0, int nd1, int n, int ndt, const double* a, int lrw, int& ndp, double* rwp, int* ipvt,
            int& ifail);
// z := M^-1 r (la, a, lp not used); ifail 0 or -8 for an unknown selector (z := r).
void dtprec(int ijpre, int nd0, int nd1, int n, int la, const double* a, int lp, double* rwp, const int* ipvt,
            const double* r, double* z, int& ifail);
// Preconditioner routine of the secant solver (selector IMAT(9)).
void tpreco(int n, const double* r, double* z, int la, const double* a, const int* imat, int isym, int lp,
            double* rwp, int np, const int* ipvt);

// Solves A x = b by iterating on the splitting into the block-tridiagonal part
// (factored by dgtfa when -2 <= ijgs <= 2) and the corner blocks q.  b: right-hand
// side in, solution out; x: iterate (kept as start when |ijgs| is 2 or 4, else
// zeroed); w: work.  ifail: -(iterations) on success, 1 singular pivot block,
// 2 step limit or growth of the change beyond 1000 times the first.
void dcitsl(int n, int nd0, int nd1, double* bt, const double* q, double* b, double* x, double* w, double rtol,
            double atol, int maxit, int ijgs, int& ifail);

}  // namespace diviva
