#pragma once
// Preconditioned restarted secant solver for A x = b.
//
// The matrix is never seen: the caller hands over a product routine and a
// preconditioner routine together with the matrix array and the descriptor,
// which are passed through to them unchanged.  Every step applies the
// preconditioner to A times the search direction, corrects the result with
// rank-one (Broyden-type) updates from the earlier steps of the same cycle and
// takes a step of computed length TAU; a cycle restarts from the true residual
// when TAU leaves [1e-8, 100], when GAMMA vanishes or when the history is full.
// Convergence is judged on an error estimate smoothed over the last three steps.
//
// Norms are root-mean-square norms, ||v|| = sqrt(<v,v> / N).
//
// Control vector IOPT (20 integers, iopt[0] = IOPT(1)):
//   IOPT(1)  print control: > 0: unit = IOPT(1) mod 100, level = IOPT(1) div 100;
//            <= 0: level = IOPT(1), unit 0 (standard error) for the work-space
//            messages and the unit of the previous call for the iteration messages
//   IOPT(2)  in: stop mode (3 adds the correction test); out: 1 relative-error test,
//            2 correction test, 0 otherwise
//   IOPT(3)  monitor layout, 0 short, 1 long
//   IOPT(6)  upper bound on the history length (<= 0: none)
//   IOPT(7)  unit of the per-step plot record (<= 0: none)
//   IOPT(9)  out: steps taken;  IOPT(10) out: step index within the current cycle
//
// Positions of the IOPT words above, from 0 (iopt[kSecantStopMode] is IOPT(2)).
enum SecantIopt : int {
  kSecantPrint = 0,       // (1) print control
  kSecantStopMode = 1,    // (2) stop mode in, how convergence was reached out
  kSecantLayout = 2,      // (3) monitor layout
  kSecantMaxHistory = 5,  // (6) upper bound on the history length
  kSecantPlotUnit = 6,    // (7) unit of the plot record
  kSecantSteps = 8,       // (9) steps taken
  kSecantCycleStep = 9    // (10) step index within the current cycle
};
inline constexpr int kSecantIoptWords = 20;

// Result IERR: 0 converged; -1 step limit; -2 divergence; -3 out-of-range step
// length oscillating at restarts; -4 GAMMA = 0 at the first step after a restart;
// -10 work space too small (nothing iterated).

namespace diviva {

// V := A U.  la, a, imat: passed through; isym is passed as 0.
using SecantMatvec = void (*)(int n, const double* u, double* v, int la, const double* a, const int* imat, int isym);
// Z := M^-1 R.  la, a, imat, lp, rwp, np, ipvt: passed through; isym is passed as 0.
// rwp may be used as scratch by the preconditioner.
using SecantPrecon = void (*)(int n, const double* r, double* z, int la, const double* a, const int* imat, int isym,
                              int lp, double* rwp, int np, const int* ipvt);

// The operator the solver applies: the product with A and the
// preconditioner M^-1, with what they are handed unchanged (the matrix array
// A(LA) and its descriptor IMAT; the preconditioner's work RWP(LP), NP and
// the pivots IPVT).
struct SecantOperator {
  SecantMatvec matvec = nullptr;
  SecantPrecon precon = nullptr;
  int la = 0;
  const double* a = nullptr;
  const int* imat = nullptr;
  int lp = 0;
  double* rwp = nullptr;
  int np = 0;
  const int* ipvt = nullptr;
};

// The caller's work space: RW(LRW) and IW(LIW) in, and out the real and
// integer lengths NRW, NIW the solver needs.
struct SecantSpace {
  int lrw = 0;
  double* rw = nullptr;
  int nrw = 0;
  int liw = 0;
  int* iw = nullptr;
  int niw = 0;
};

// Norms of the result (out): ||dx||, ||x|| and the last correction norm.
struct SecantNorms {
  double delnrm = 0.0;
  double solnrm = 0.0;
  double difnrm = 0.0;
};

// The iteration on its partitioned work space: the history P(N, KMAX) of
// search directions with their step lengths TKH and residual norms SIGH
// (KMAX each), the N-vectors Z, AZ, WP, XK (preconditioned residual, its
// product, scratch, iterate), the smoothing window S(L), and what a resumed
// cycle continues from: the steps ITER and the cycle step K (IOPT(9),
// IOPT(10)), SIGMA, the step lengths TAUI1, TAUI2 of the last restarts and
// the solution norm SOLO.
struct SecantWork {
  int kmax;
  double* p;
  double* z;
  double* az;
  double* wp;
  double* xk;
  double* tkh;
  double* sigh;
  int& iter;
  int& k;
  int l;
  double* s;
  double& sigma;
  double& taui1;
  double& taui2;
  double& solo;
};

// Real work space of itkro2 for history length kmax and smoothing window l.
inline constexpr int itkro_real_space(int n, int kmax, int l) { return n * kmax + 4 * n + 2 * kmax + l + 4; }

// Checks and partitions the work space, then iterates.
//   itask 0: start from x0 = M^-1 b, dx = 0; 1: start from x, dx = 0; other: start
//            from x with the given dx (base point x - dx)
//   maxit  in: step limit; out: steps taken
//   eps    in: required relative accuracy; out: achieved estimate
//   xw     weights handed to the inner products (ignored)
//   x      in: start or base point; out: the solution (the last iterate)
//   dx     in/out: the accumulated correction
//   space  work space in, needed lengths out; liw must be >= 1 (iw not used)
//   norms  out: ||dx||, ||x|| and the last correction norm
void itkro2(int itask, int n, int& maxit, double& eps, const double* xw, const SecantOperator& op, double* x,
            double* dx, const double* b, int* iopt, SecantSpace& space, SecantNorms& norms, int& ierr);

// The iteration on the partitioned work space WK.  qcont = 0 starts afresh;
// otherwise iter, k, the history and the window are resumed.
void itkroi(int itask, int n, int& maxit, double& eps, const double* xw, const SecantOperator& op, double* x,
            double* dx, const double* b, int* iopt, int qcont, int& ierr, SecantWork& wk, SecantNorms& norms);

// Smoothing window: stores sigma in s(1..l) (shifting when shift != 0 once full)
// and, from iter >= l-1 on, returns the trapezoidal mean of the window in sigqn.
void itzmid(int l, int iter, double* s, double sigma, double& sigqn, int shift);

// v(i) := v(i) / d(i) for idir != 0, v(i) * d(i) for idir = 0.
void itscal(int n, double* v, const double* d, int idir);

}  // namespace diviva
