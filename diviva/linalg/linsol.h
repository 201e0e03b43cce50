#pragma once
// Structured-matrix descriptor, linear-solver dispatch and matrix norms.
//
// The descriptor IMAT is an array of 10 integers (1-based words as below):
//   word 1  storage type: 0 dense, 1 band, 2 block tridiagonal,
//           3 five-point 2-D block, 4 nine-point 2-D block, 5 cyclic block tridiagonal
//   word 2  order N of the system
//   word 3  first size:  N (0) | ML lower bandwidth (1) | ND0 block size (2..5)
//   word 4  second size: N (0) | MU upper bandwidth (1) | ND1 number of blocks /
//                        blocks per line (2..5)
//   word 5  third size:  N (0) | MBH = 2*ML+MU+1 (1) | N (2, 5) | ND2 lines (3, 4)
//   word 6  MBJ = ML+MU+1 (type 1 only)
//   word 7  length of the Jacobian array
//   word 8  length of the iteration-matrix array
//   word 9  IJPRE: 0 direct block solver, other: preconditioned iterative solve (types 4, 5)
//   word 10 NDP: length of the preconditioner kept at the head of RW (written by linsol)
//
// Storage (column-major doubles):
//   type 0  A(N, N)
//   type 1  Jacobian in compact band form JAC(MBJ, N), entry (i,k) at JAC(MU+1+i-k, k);
//           iteration matrix in LINPACK band form ABD(MBH, N), entry (i,k) at
//           ABD(ML+MU+1+i-k, k), rows 1..ML fill-in space
//   type 2  BT(ND0, ND0, ND1, 3): for block row b, plane 1 the left block (column b-1),
//           plane 2 the diagonal block, plane 3 the right block (column b+1).  The right
//           block of the last block row is scratch of the factorisation.
//
// Header-only access to the descriptor words for callers that fill it.

namespace diviva {

// Descriptor words (1-based positions, for imat[word - 1]).
inline constexpr int imat_type = 1;
inline constexpr int imat_order = 2;
inline constexpr int imat_size1 = 3;
inline constexpr int imat_size2 = 4;
inline constexpr int imat_size3 = 5;
inline constexpr int imat_mbj = 6;
inline constexpr int imat_jac_length = 7;
inline constexpr int imat_itmat_length = 8;
inline constexpr int imat_ijpre = 9;
inline constexpr int imat_ndp = 10;
inline constexpr int imat_words = 10;

// Storage types (descriptor word imat_type).
enum StorageType : int {
  kStorageDense = 0,
  kStorageBand = 1,
  kStorageBlockTridiagonal = 2,
  kStorageFivePoint = 3,  // five-point two-dimensional block
  kStorageNinePoint = 4,  // nine-point two-dimensional block
  kStorageCyclic = 5      // cyclic block tridiagonal
};

// Factors (mode other than 1 and 2) and solves, or solves with the kept factors
// (mode 1 or 2), the system A x = b of storage type IMAT(1); x overwrites b.
//   atol, rtol, maxit, x, w, lrw, rw, la: used by the solvers of types 3 to 5
//   liw, iw: not used
//   ipvt: pivot indices of types 0 and 1 (N integers)
//   ifail: 0 success; type 0: 1 on a zero pivot; type 1: k when U(k,k) = 0;
//          type 2: the block row whose pivot block cannot be inverted;
//          types 3-5: the codes of their solvers (zero or negative = success);
//          a type outside 0..5: IMAT(1).
void linsol(int mode, int* imat, int n, double atol, double rtol, int& maxit, double* x, double* w, int lrw,
            double* rw, int liw, int* iw, int* ipvt, int& la, double* a, double* b, int& ifail);

// The branches of linsol for the storage types 3, 4 and 5 (same arguments as
// linsol without liw and iw):
//   type 3  five-point lines A | B | C: line relaxation (dpitsl), maxit as given;
//           part B starts after ND0^2*ND1*ND2M words (ND2M = ND2-1, or 1 for one line)
//   type 4  nine packed block diagonals: IJPRE = 0 the incomplete-factorisation
//           iteration nlusl (maxit := 50 factoring, 100 solving), otherwise the
//           preconditioner dnprei (kept in rw(1..NDP), NDP in IMAT(10)) and the
//           secant solver; needs ND1 >= 2 and ND2 >= 2 (ifail 9 otherwise)
//   type 5  cyclic: IJPRE = 0 the corner-block iteration dcitsl (maxit := 500; mode 2
//           starts from the iterate in x), otherwise dtprei and the secant solver
//           (la := 6*ND0^2 + NDT); needs ND1 >= 2 (ifail 9 otherwise)
// ifail: 0 or -(iterations) on success; 1 singular factorisation, 2 no convergence
// or divergence, 9 grid too small; secant solver: 1 step limit, 2 divergence,
// 3 oscillating step length, 4 no restart possible, 10 work space too small
// (b is then not written).
void linsol_structured(int mode, int* imat, int n, double atol, double rtol, int& maxit, double* x, double* w,
                       int lrw, double* rw, int* ipvt, int& la, double* a, double* b, int& ifail);

// Norm of the Jacobian A of storage type IMAT(1) (0, 1 or 2; band in compact form):
// kind 2 largest absolute entry, kind 3 largest absolute row sum, otherwise Frobenius.
// ierr = 0, or IMAT(1) for another type (anorm = 0 then).  la is not used.
void matnor(int kind, const int* imat, int n, int la, const double* a, double& anorm, int& ierr);
// Dense NR x NC matrix, leading dimension NR.
void ddnorm(int nr, int nc, const double* a, double& anorm, int kind);
// Compact band matrix with MB = ML+MU+1 rows.
void dbnorm(int n, int mb, int ml, int mu, const double* a, double& anorm, int kind);
// Block-tridiagonal BT(ND0, ND0, ND1, 3).
void dtnorm(int nd1, int nd0, const double* a, double& anorm, int kind);

// Debug dump of a linear system: with job = 1 writes IMAT, (N, LA), (ATOL, RTOL,
// MAXIT, LA), A, X, W and B as seven list-directed records to unit nfierr.
// Any other job writes nothing.  ipvt is not used.
void errlin(int job, int nfierr, const int* imat, int n, double atol, double rtol, int maxit, const double* x,
            const double* w, const int* ipvt, int la, const double* a, const double* b);

}  // namespace diviva
