#pragma once
// Numerical leaves of the manifold stages: ordered real Schur decomposition
// with block-diagonalising basis or eigenvectors (qelevc, ugeevs, xelect),
// source-term Jacobian and invariant-subspace basis (egvbas, qeljac, updbas),
// the linear source approximation (staban), the Forsythe-Malcolm-Moler LU
// with condition estimate (decomp, popsol), L'Ecuyer's combined uniform
// generator (rnu, rnused, rnuget, rnuput) and the local difference stencils
// of the relaxation grid (locgra, locsec, loches).
//
// Conventions: matrices are column-major with an explicit leading dimension,
// indices in the descriptions are 1-based, integers are 32-bit.  Logical
// arrays handed to LAPACK are Fortran LOGICALs, i.e. int (0 false, else true).
#include <string_view>

namespace diviva {

// ---- Fatal errors -----------------------------------------------------------------
// After its message a routine of this library that cannot go on ends the run
// through ildm_fatal_end(): the program's own abnormal end when one is
// installed (the engine's, with its banner), otherwise stop with status 1.
// Null restores the default.
void set_ildm_fatal_end(void (*end)());
[[noreturn]] void ildm_fatal_end();

// ---- Source-term callbacks ----------------------------------------------------
// RHS(N, T, Y, F, RPAR, IPAR, IERR): F = dY/dt at Y.  IERR > 0 means failure.
using SourceRhs = void (*)(int n, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr);
// JAC(N, T, Y, F, DFDY, RPAR, IPAR, IERR): DFDY (N x N, leading dimension N)
// = dF/dY at Y.  IERR > 0 means failure.
using SourceJac = void (*)(int n, double t, const double* y, double* f, double* dfdy, double* rpar, int* ipar,
                           int& ierr);

// The source term as the iterations towards the slow subspace evaluate it:
// f(T, y) from RHS, its Jacobian from JAC or, when IJAC != 0, by forward
// differences of RHS, and the user data handed through to both.
struct SourceTerm {
  SourceRhs rhs = nullptr;
  SourceJac jac = nullptr;
  int ijac = 0;
  double t = 0.0;
  double* rpar = nullptr;
  int* ipar = nullptr;
};

// ---- Ordered real Schur decomposition -------------------------------------------
// Selection rule: fills IWORK(1..N) with the target position of the eigenvalue
// now at position i (0 = no requirement) and sets MDIM when it is 0 on entry.
using SelectRule = void (*)(int& nos, int isort, int& mdim, double rdim, const double* wr, const double* wi, int n,
                            const double* vs, int ldvs, int* iwork, double* rpar, int* ipar);

// Ordered real Schur form A = Z T Z^T.  JOB 0: Schur form and vectors VS;
// 1: plus VR = basis that block-diagonalises A into the leading MDIM block and
// the rest, VL = VR^-1; -1: plus right eigenvectors (columns of VR) and left
// eigenvectors (rows of VL).  DIR = N/D/A, ZEV = N/T/B select the order.
// IERR: print level on entry (1 lists the eigenvalues on MSGFIL, >= 2 asks
// for condition numbers), result on return (0 ok, 1..N QR failure, > N a
// failed reordering swap, < 0 a work-space error of the reordering).
// BWORK: LBWORK Fortran LOGICALs.
void qelevc(int job, int n, double* a, int lda, int& mdim, double rdim, std::string_view dir, std::string_view zev,
            double* wr, double* wi, double* vl, int ldvl, double* vr, int ldvr, double* vs, int ldvs,
            double& srcone, double& srconv, double* rwork, int lrwork, int* iwork, int liwork, int* bwork,
            int lbwork, double* rpar, int* ipar, int msgfil, int& ierr);

// The work arrays of qelevc: RWORK(LRWORK), IWORK(LIWORK) and the Fortran
// LOGICALs BWORK(LBWORK).
struct SchurWork {
  double* rwork = nullptr;
  int lrwork = 0;
  int* iwork = nullptr;
  int liwork = 0;
  int* bwork = nullptr;
  int lbwork = 0;
};

// The ordering asked of the decomposition: the rule SELECT with its code
// ISORT and the user data handed to it, the dimension MDIM of the leading
// block (in/out) and the threshold RDIM.
struct SchurOrder {
  SelectRule select;
  int isort;
  int& mdim;
  double rdim;
  double* rpar;
  int* ipar;
};

// The eigenvalues WR + i*WI (N each) and the matrices VL(LDVL, N),
// VR(LDVR, N) and VS(LDVS, N) that the jobs ask for.
struct SchurVectors {
  double* wr = nullptr;
  double* wi = nullptr;
  double* vl = nullptr;
  int ldvl = 1;
  double* vr = nullptr;
  int ldvr = 1;
  double* vs = nullptr;
  int ldvs = 1;
};

// Balancing and conditioning of a decomposition: ILO, IHI and SCALE(N) of
// the balancing, the 1-norm ABNRM of the balanced matrix, the reciprocal
// condition numbers SRCONE, SRCONV of the leading cluster and of its
// invariant subspace, and RCONDE(N), RCONDV(N) of the eigenvalues and
// eigenvectors.
struct SchurConditioning {
  int ilo = 0;
  int ihi = 0;
  double* scale = nullptr;
  double abnrm = 0.0;
  double srcone = 0.0;
  double srconv = 0.0;
  double* rconde = nullptr;
  double* rcondv = nullptr;
};

// Driver behind qelevc: scaling, balancing, Hessenberg and Schur form,
// reordering by the rule of ORDER, decoupling (JOBVS = I), eigenvectors,
// condition numbers, back-transformation.  WORK.RWORK(1) returns the optimal
// work length (WORK.LBWORK is not read: BWORK needs N words).
void ugeevs(std::string_view balanc, std::string_view jobvl, std::string_view jobvr, std::string_view jobvs,
            std::string_view sense, const SchurOrder& order, int n, double* a, int lda, const SchurVectors& out,
            SchurConditioning& cond, const SchurWork& work, int& info);

// Selection rule of qelevc (ordering codes -4..4).
void xelect(int& nos, int isort, int& mdim, double rdim, const double* wr, const double* wi, int n, const double* vs,
            int ldvs, int* iwork, double* rpar, int* ipar);

// Ordered decomposition (JOB 1, order D, T) of A (overwritten by its Schur
// form) and P (N x N) = VR(:, 1..MDIM) VL(1..MDIM, :), the projector onto
// the slow invariant subspace along the fast one (zero for MDIM = 0).
// IERR: the code of qelevc (message on standard output when non-zero).
// WR, WI, VL, VR (leading dimension N) as for qelevc, which gets WORK.
void egvrou(int n, double* a, int lda, int& mdim, double rdim, double* wr, double* wi, double* vl, double* vr,
            double* p, const SchurWork& work, double* rpar, int* ipar, int& ierr);

// Moves the state Y towards the slow invariant subspace of the Jacobian of
// the source term SRC: y = y - VR_fast T22^-1 VL_fast f(y), at most 20 times,
// until the correction is below 1e-5.  MDIM/RDIM as for qelevc (MDIM returns the last split).  Work:
// LRWORK >= 7 N^2 + 4 N, LIWORK >= 3 N.  IPRINT > 0 writes the monitor on
// MSGFIL.  IERR: 0; -1 work space short; -2 Jacobian failed; -3 source term
// failed; -5 decomposition failed; -6 trailing block singular; -7 more than
// 20 iterations.
void backit(int n, double* y, const SourceTerm& src, int& mdim, double rdim, double* rwork, int lrwork, int* iwork,
            int liwork, int iprint, int msgfil, int& ierr);

// Self-test of the ordered decomposition on a fixed 5 x 5 matrix: writes the
// Schur form, the decoupling basis and its inverse (five values a row) and
// ends the program.
[[noreturn]] void testev();

// ---- Source-term Jacobian and subspace basis -------------------------------------
// IERBAS: 0 success, 1 Jacobian failed, 2 decomposition failed, 8 inversion
// of TNEW failed.  Y is never modified.
void egvbas(int job, int iaj, int& mdim, double rdim, int nzev, int n, SourceRhs rhs, SourceJac jac, double time,
            const double* y, const double* told, const double* toldi, double* vr, double* vl, double* wr, double* wi,
            double* tnew, double* tnewi, double* dfdy, double* smat, double* rpar, int* ipar, int ipri, int msgfil,
            int& ierbas);

// Forward-difference Jacobian.  IOB 0: of RHS at Y; IOB 1: of z -> TI RHS(TM z)
// at z = Y.  F = the value at Y.  Y is perturbed and restored.  IERJAC: 0 ok,
// 1 illegal IOB, 2 RHS failed.
void qeljac(int iob, SourceRhs rhs, int n, double t, double* y, double* f, double* dfdy, const double* ti,
            const double* tm, double* rpar, int* ipar, int msgfil, int& ierjac);

// JOB 0: A = B^-1 (IERR 2 when singular); JOB 1: A = B^T; other JOB: IERR 1.
void updbas(int job, int n, double* a, const double* b, double* work, int* iwork, int& ierr);

// ---- Linear source approximation ---------------------------------------------------
// Eigenvalues of the trailing M x M block of Q J Q^-1 (J the forward-difference
// Jacobian of RHS at Y) after the first NS directions.  Q: row i is the i-th
// left basis vector.  WR, WI: N reals, zero beyond M.  IERR 0 or 4 (the
// eigenvalue routine failed); the other failures stop the run.
// RHS is the source term (the engine hands its manifold source term).
void staban(int job, int n, int ns, int m, const double* q, const double* y, double t, double* wr, double* wi,
            double* rpar, int* ipar, int& ierr, SourceRhs rhs);

// ---- LU with condition estimate ------------------------------------------------------
// A(NDIM, N) factorised in place; COND estimates the 1-norm condition number
// (1e32 for an exactly singular matrix); IPVT(N) = +-1, the permutation sign.
// WORK: N reals.
void decomp(int ndim, int n, double* a, double& cond, int* ipvt, double* work);
// Solves A x = b with the decomp factors; x overwrites B.
void popsol(int ndim, int n, const double* a, double* b, const int* ipvt);

// ---- Uniform random numbers -----------------------------------------------------------
// State of the combined multiplicative congruential generator.
// Written by rnu, rnused and rnuput; read by rnu and rnuget.
struct Rnucmn {
  int s1 = 12345;  // component 1, modulus 2147483563
  int s2 = 67890;  // component 2, modulus 2147483399
};
extern Rnucmn rnucmn;

// X(1..N) = the next N uniform numbers in (0, 1); nothing for N <= 0.
void rnu(double* x, int n);
// Seeds the generator from KS >= 0 (KS = 0 gives the initial state).
void rnused(int ks);
void rnuget(int& i1, int& i2);
void rnuput(int i1, int i2);

// RANLUX subtract-with-borrow generator with luxury levels (state kept
// inside; the first call without rluxgo starts level 3, seed 314159265).
// RVEC(1..LENV) = the next LENV numbers in (0, 1).
void ranlux(double* rvec, int lenv);
// Start: level LUX (0..4, or the block length 24..2000), seed ISEED (<= 0
// the default), then K1 + K2*10^9 numbers skipped.
void rluxgo(int lux, int iseed, int k1, int k2);
// Current level, initial seed and count of numbers generated since the start.
void rluxat(int& lux, int& iseed, int& k1, int& k2);
// The complete state in 25 integers, and its restoration.
void rluxut(int* isdext);
void rluxin(const int* isdext);

// ---- Local differences on the relaxation grid -------------------------------------------
// First differences at vertex L along each of NDIM lattice directions.
// Y(LDY, *) the vertex states; NEIGH(2, NDIM) the left/right neighbours of L
// (0 = none); H(NDIM) the step lengths; G, DA, DB (N x NDIM) central, forward
// and backward differences.  A direction without neighbours stops the run.
void locgra(int n, int ndim, int ldy, const double* y, int l, double* g, double* da, double* db, const int* neigh,
            const double* h, int& ierr, int isw);
// Sum over the directions of the second differences at vertex L (taken from
// the neighbour at an edge).  NEIGH(2, NDIM, *) the whole table.  ISUB(NDIM),
// IFLAG out; the tenth argument is not read.
void locsec(int n, int ndim, int ldy, const double* y, int l, double* s, const int* neigh, const double* h, int* isub,
            const double* unused, int& iflag);
// Second differences H(N, NDIM, NDIM) at vertex L from the first-difference
// matrices G(N, NDIM, *) of L and its neighbours and DA, DB (N x NDIM) of L.
// NEIGH(2, NDIM, *) the whole table.  Y, WORK and IERR are not used.
void loches(int n, int ndim, const double* y, const double* g, const double* da, const double* db, int l, double* h,
            const int* neigh, double* work, int& ierr);

}  // namespace diviva
