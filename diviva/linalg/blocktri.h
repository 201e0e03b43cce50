#pragma once
// Block-tridiagonal LU (no interchanges between blocks, pivot blocks inverted
// explicitly) and small dense block kernels.
//
// BT(ND0, ND0, NB, 3): block row k holds in plane 1 the left block L_k (block
// column k-1), in plane 2 the diagonal block D_k, in plane 3 the right block R_k
// (block column k+1).  After dgtfa plane 2 block k holds Delta_k^-1 with
// Delta_1 = D_1, Delta_k = D_k - L_k R'_{k-1}, and plane 3 block k (k < NB) holds
// R'_k = Delta_k^-1 R_k; R_NB is scratch and holds no data afterwards.
//
// Block products share one sign switch job: < 0 subtracts the product from the
// result, 0 overwrites the result, > 0 adds it.

namespace diviva {

// Factors BT in place (NB >= 2).  ifail = 0, or the block row whose pivot block
// cannot be inverted.
void dgtfa(int nb, int nd0, double* bt, int& ifail);
// Solves with the dgtfa factors; the solution overwrites b.  Uses R_NB as scratch.
void dgtsl(int nb, int nd0, double* bt, double* b);
// A := A^-1 in place by Gauss-Jordan without interchanges (a zero pivot is repaired by
// adding the first later row with a nonzero entry); w: N x N work.  ifail = 1 on failure.
void dgqinv(int n, double* a, double* w, int& ifail);
// T := A x (N x N times N); y := y - T / T / y + T for job < 0 / = 0 / > 0.  y may be x.
void dgqmmv(int n, const double* a, const double* x, double* y, int job);
// The same with A^T x, accumulated element by element (y must not overlap x).
void dtqmmv(int n, const double* a, const double* x, double* y, int job);
// T := A B; C := C - T / T / C + T.  C may be A or B.
void dgqmmm(int n, const double* a, const double* b, double* c, int job);
// B := A (N*N words).
void dgqmeq(int n, const double* a, double* b);
// Transposes the leading N x N part of A (leading dimension lda) in place.
// lda < n is a misuse: it ends the program.
void qmatpo(int n, double* a, int lda);
// y := BT^T x (job = 0), y + BT^T x (job > 0), y - BT^T x (job < 0).  With nb < 3
// nothing is computed and job is set to -1.
void dttmul(int nd0, int nb, const double* bt, const double* x, double* y, int& job);

// Preconditioners of the secant solver for matrices of NB blocks of ND0 (the
// selector IJPRE, descriptor word 9); the cyclic and the nine-point storage
// share the first four, the nine-point storage adds the incomplete factors.
enum BlockPreconditioner : int {
  kPrecIdentity = 1,          // none (store of one word)
  kPrecRowSums = 2,           // absolute row sums (N words)
  kPrecDiagonalBlocks = 3,    // diagonal blocks LU-factored (ND0^2*NB words, ND0 pivots per block)
  kPrecBlockTridiagonal = 4,  // three block diagonals factored by dgtfa (3*ND0^2*NB words)
  kPrecIncomplete = 5         // incomplete factors (nine-point storage only)
};
// ndp := the store length of the selectors kPrecIdentity..kPrecBlockTridiagonal
// (0 for another selector); false with ifail = -8 for another selector or when
// the store does not fit into lrw words.
bool block_prec_size(int ijpre, int nd0, int nb, int n, int lrw, int& ndp, int& ifail);
// Completes the store rwp of those selectors: row sums (already in rwp)
// checked for zeros; the NB contiguous diagonal blocks from `diag` copied and
// factored; the 3*NB-1 blocks from `tri` on (BT(ND0, ND0, NB, 3) without its
// first block) factored after a zero first block.  ifail: 0, or -4 for a zero
// row sum or a singular block or factor.
void block_prec_factor(int ijpre, int nd0, int nb, int n, const double* diag, const double* tri, double* rwp, int* ipvt,
                       int& ifail);
// z := M^-1 r with such a store; false (and z := r) for another selector.
bool block_prec_apply(int ijpre, int nd0, int nb, int n, double* rwp, const int* ipvt, const double* r, double* z);

}  // namespace diviva
