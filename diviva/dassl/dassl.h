#pragma once
// DASSL: variable-order, variable-step BDF integrator for implicit
// differential-algebraic systems G(t, y, y') = 0 of index one, extended by
// first-order parametric sensitivities s_j = dy/dp_j (staggered direct
// method; the parameters are RPAR(1..NPAR)).
//
// Arrays are passed as pointers to their first element and indexed from 1
// inside, as in the classic interface:
//   Y(NEQT), YPRIME(NEQT): the state y(1..NEQ), then NPAR sensitivity
//     vectors, s_j in Y(j*NEQ+1 .. (j+1)*NEQ);  NEQT = NEQ*(NPAR+1) when
//     ISENS(1) != 0, NEQ otherwise.
//   INFO(12), ISENS(6), RWORK(LRW), IWORK(LIW), SWORK(LSW), ISWORK(LISW).
// INFO(12) = 1 (beyond the classic eleven words) scales the rows of the
// iteration matrix before it is factored, for differential-algebraic systems
// whose algebraic rows have scales other than CJ times those of the
// differential rows; RWORK then needs NEQ more words for the row factors.
// The caller reads RWORK(3) (next step), RWORK(7) (last step), IWORK(14)
// (error-test failures) and IWORK(15) (convergence failures).
//
// One integration at a time: the integrator keeps state between calls in the
// work arrays and in the global blocks `bsena` and `nwm001`.

#include "diviva/util/parameter_step.h"

namespace diviva {

// Residual routine: DELTA(1..NEQ) = G(t, y, y').  IRES is 0 on entry; set it
// to -1 when G cannot be evaluated here (the step is reduced and retried) or
// to -2 or less to end the integration.  Y and YPRIME are the full arrays
// (state first).  RPAR and IPAR are the caller's user data, passed through.
using DasslRes = void (*)(double t, const double* y, const double* yprime, double* delta, int& ires,
                          double* rpar, int* ipar);

// Analytic iteration matrix (INFO(5) = 1): add dG/dy + CJ*dG/dy' into the
// zeroed PD (dense NEQ x NEQ, or LINPACK band storage with leading dimension
// 2*ML+MU+1).
using DasslJac = void (*)(double x, const double* y, const double* yprime, double* pd, double cj, double* rpar,
                          int* ipar);

// Sparse dG/dy' for sensitivity mode ISENS(2) = 2: store NNZ values in
// EMAT(1..NNZ) and their (row, column) pairs in ISWORK(2k-1), ISWORK(2k).
using DasslDfdyp = void (*)(int neq, int neqt, double x, const double* y, const double* yprime, double* emat,
                            int* iswork, int nnz, double* rpar, int* ipar);

// What the caller knows of its equations that DASSL's difference quotients
// use when it integrates sensitivities:
// - parameters: those in which the residual is affine; their derivatives
//   dG/dp are differences over the parameter's whole value (default: none,
//   sqrt(eps) times the value for every parameter);
// - sizes: NEQ typical magnitudes of the state (or null).  The difference
//   Jacobian moves component i by sqrt(eps) times at least sizes[i].  Its
//   own increment, sqrt(eps) max(|y|, |h y'|, RTOL |y| + ATOL), is some
//   1e-18 for a component near zero held to a small ATOL, and the rounding
//   of the other rows of G divided by it is noise in the Jacobian.  The
//   state's Newton iteration does not mind, but the sensitivities are solved
//   with that matrix: in the burnt gas behind an ignition their stiff
//   components follow -J^-1 dG/dp, which then jumps by the noise from one
//   step to the next whatever the step size, and the error test answers
//   with ever smaller steps.  Runs without sensitivities keep the
//   increments as they are.
struct DasslDifferences {
  ParameterSteps parameters{};
  const double* sizes = nullptr;
};

// The integrator's entry.  Arguments in the classic order; IDID is the
// result code (1, 2, 3 on success, negative on failure, -33 illegal input).
void udassl(DasslRes res, int neq, double& t, double* y, double* yprime, double tout, int* info, const int* isens,
            double* rtol, double* atol, const double* srtol, const double* satol, int& idid, double* swork, int lsw,
            int* iswork, int lisw, double* rwork, int lrw, int* iwork, int liw, double* rpar, int* ipar,
            const DasslDifferences& differences = {});

// After a return with IDID = 1 (a step, no interpolation), the caller may
// move the solution y(1..NEQT) by dy, for example back onto an invariant the
// equations keep but the method does not: the method goes on from the moved
// solution (its history is moved by the same amount).  RWORK is the work
// array of the integration.
void dassl_move_solution(int neqt, const double* dy, double* rwork);

// The weighted root-mean-square norms of the error estimate of the last step
// attempted, over the NEQ state components and over the NEQ*NPAR
// sensitivity components apart (0 without sensitivities): after an error
// test failure (IDID = -6) they tell which of the two failed it.  RWORK is
// the work array of the integration.
struct DasslErrorNorms {
  double state = 0.0;
  double sensitivities = 0.0;
};
DasslErrorNorms dassl_error_norms(int neq, int npar, const double* rwork);

namespace dassl {

// Positions of the INFO, ISENS, RWORK and IWORK words the callers set or
// read, from 0 (info[kInfoStepwise] is INFO(3)).
enum Info : int {
  kInfoStart = 0,        // (1) 0 first call, 1 continuation, -1 after a failure
  kInfoVectorTol = 1,    // (2) 1: RTOL, ATOL are vectors of NEQ entries
  kInfoStepwise = 2,     // (3) 1: return after every internal step
  kInfoTstop = 3,        // (4) 1: do not pass TSTOP = RWORK(1)
  kInfoAnalyticJac = 4,  // (5) 1: iteration matrix from the routine jac
  kInfoBanded = 5,       // (6) 1: banded iteration matrix, bandwidths in IWORK(1), IWORK(2)
  kInfoHmax = 6,         // (7) 1: step size bounded by HMAX = RWORK(2)
  kInfoInitialStep = 7,  // (8) 1: initial step size in RWORK(3)
  kInfoMaxOrder = 8,     // (9) 1: maximal order in IWORK(3)
  kInfoNonnegative = 9,  // (10) 1: keep the state nonnegative
  kInfoConsistent = 10,  // (11) 1: compute consistent initial values
  kInfoScaleRows = 11    // (12) 1: scale the rows of the iteration matrix before factoring it
};
inline constexpr int kInfoWords = 15;
enum Isens : int {
  kIsensOn = 0,         // (1) 1: integrate sensitivities
  kIsensMode = 1,       // (2) form of dG/dy'
  kIsensAlgebraic = 2,  // (3) leading algebraic rows
  kIsensNoEval = 3,     // (4) 1: no residual re-evaluation before the sensitivity solve
  kIsensNpar = 4,       // (5) number of parameters
  kIsensNnz = 5         // (6) nonzeros of dG/dy' in mode 2
};
inline constexpr int kIsensWords = 6;
enum Rwork : int {
  kRworkStep = 2,     // (3) initial step in; the step to be tried next out
  kRworkLastStep = 6  // (7) the step size last used
};
enum Iwork : int {
  kIworkLowerBand = 0,            // (1) ML
  kIworkUpperBand = 1,            // (2) MU
  kIworkErrorTestFailures = 13,   // (14)
  kIworkConvergenceFailures = 14  // (15)
};
// IDID: 1 a step taken short of TOUT, 2 TSTOP reached, 3 TOUT reached
// (by interpolation); negative: failure, -33 illegal input.
enum Idid : int { kIdidStep = 1, kIdidTstop = 2, kIdidTout = 3, kIdidIllegalInput = -33 };
// IRES set by the residual routine.
enum Ires : int {
  kIresRetry = -1,  // G cannot be evaluated here: reduce the step and retry
  kIresStop = -2    // end the integration
};

}  // namespace dassl

// The routines called by name for an analytic iteration matrix and for the
// sparse dG/dy' of sensitivity mode 2.  The engine installs its own; passing
// nullptr restores the defaults.  Default `jac`: writes a message and stops
// the program with a non-zero status (no analytic matrix is available).
// Default `udfdyp`: stores nothing, so EMAT and ISWORK keep what the caller
// put there before the first call.
void set_dassl_jac(DasslJac jac);
void set_dassl_udfdyp(DasslDfdyp udfdyp);

// Sensitivity options as copied from ISENS on every call.
// Written by udassl on every call; read by the sensitivity solve (sensit).
struct Bsena {
  int mode = 0;    // (1) form of dG/dy' = ISENS(2)
  int nalg = 0;    // (2) leading algebraic rows = ISENS(3)
  int noeval = 0;  // (3) ISENS(4): 1 = no residual re-evaluation before the sensitivity solve
  int isens1 = 0;  // (4) ISENS(1)
  int npar = 0;    // (5) number of parameters = ISENS(5)
  int nnz = 0;     // (6) nonzeros of dG/dy' in mode 2 = ISENS(6)
};
extern Bsena bsena;

// Positions inside WM and IWM (IWORK): word 1 the iteration matrix in WM,
// word 2 the save area of a banded difference matrix, words 3-12 the IWORK
// positions of ML, MU, MAXORD, matrix type, step, residual, matrix,
// error-test-failure and convergence-failure counters and the pivot vector.
// Written by udassl at the start of an integration; read by dastep and its
// matrix routines, and by callers that read the counters (the engine's time loop).
struct Nwm001 {
  int lml = 0, lmu = 0, lmxord = 0, lmtype = 0, lnst = 0, lnre = 0, lnje = 0, letf = 0, lctf = 0, lipvt = 0;
  int npd = 1, lsave = 1;
  // With INFO(12) = 1: the position in WM of the NEQ row scales of the
  // iteration matrix (behind the matrix and its save area); 0 without.
  int lrows = 0;
};
extern Nwm001 nwm001;

// Message writer: the text MSG (at most 60 characters printed) on unit 6,
// then NI integer and NR real values.  LEVEL 2 stops the program.
void xerrwv(const char* msg, int nmes, int nerr, int level, int ni, int i1, int i2, int nr, double r1, double r2);

// The last N decimal digits of IVALUE into IFMT[0..N-1], leading zeros.
void s88fmt(int n, int ivalue, char* ifmt);

// Unit round-off found by halving (2^-52 on IEEE doubles); the argument is
// ignored.
double d1mach(int idum);

// Weighted root-mean-square norm of V(1..N) with weights WT.
double vnorm(int n, const double* v, const double* wt, const double* rpar, const int* ipar);

// WT(i) = RTOL_i*|V(i)| + ATOL_i (vectors when IWT != 0, scalars otherwise).
void wtset(int n, int iwt, const double* rtol, const double* atol, const double* v, double* wt, const double* rpar,
           const int* ipar);

// Interpolated solution YOUT and derivative YPOUT at XOUT from the BDF
// history PHI(N, KOLD+1) and step sizes PSI.
void intrp(double x, double xout, double* yout, double* ypout, int n, int kold, const double* phi, const double* psi);

}  // namespace diviva
