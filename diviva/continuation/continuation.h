#pragma once
// Continuation codes:
//   - PITCON: traces a solution curve of F(X) = 0 (NVAR unknowns, NVAR-1
//     equations) point by point, with target and limit points;
//   - PITMAN: triangulates a two-dimensional solution manifold of NVAR-2
//     equations in NVAR unknowns inside a domain bounded by hyperplanes;
//   - ALCON1: follows F(x, tau) = 0 (N equations, N+1 unknowns) with
//     Gauss-Newton correction, step control and the search for turning and
//     bifurcation points.
//
// All arrays are passed as pointers to their first element and are indexed
// from 1 in the descriptions (IWORK(1) is iwork[0]).  Tables of the
// triangulation are column-major with the row count as leading dimension.

#include "diviva/util/util.h"  // machin

#include <string_view>
#include <vector>

namespace diviva {

// ============================================================================
// PITCON
// ============================================================================

// FX(NVAR, FPAR, IPAR, X, F, IERROR): F(1..NVAR-1) = residuals at X; a
// nonzero IERROR reports a failure.  F has room for NVAR values.
using PitconFx = void (*)(int nvar, double* fpar, int* ipar, const double* x, double* f, int& ierror);
// DF(NVAR, FPAR, IPAR, X, FPRYM, IERROR): the Jacobian of F at X into the
// solver's storage (dense: rows 1..NVAR-1 of an NVAR x NVAR array; band: the
// band block, then DFL(1..NVAR-1)).  The storage is zeroed before the call.
using PitconDf = void (*)(int nvar, double* fpar, int* ipar, const double* x, double* fprym, int& ierror);
struct PitconProblem;
struct PitconWork;
// Linear-system routine (denslv or banslv) for the augmented Jacobian at XR
// with fixing index IPC; Y holds the right-hand side and gets the solution.
// JOB 0 build, factor and solve; 1 solve with the stored factors; 2 build and
// factor; 3 Jacobian check.
using PitconSlv = void (*)(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc,
                           int job, double* xr, double* y);

// The curve to follow: NVAR unknowns, the user's residual and Jacobian
// routines with their parameter arrays, and the linear-system routine chosen
// for the augmented Jacobian (dense or band).
struct PitconProblem {
  PitconFx fx = nullptr;
  PitconDf df = nullptr;
  double* fpar = nullptr;
  int* ipar = nullptr;
  int nvar = 0;
  PitconSlv slvnam = nullptr;

  // FX and DF at X with the user's parameter arrays.
  void residual(const double* x, double* f, int& ierror) const { fx(nvar, fpar, ipar, x, f, ierror); }
  void jacobian(const double* x, double* fprym, int& ierror) const { df(nvar, fpar, ipar, x, fprym, ierror); }
};

// The work arrays that carry PITCON's options, state and counters between
// calls (words named by PitconIw and PitconRw), with their lengths.
struct PitconWork {
  int* iwork = nullptr;
  int liw = 0;
  double* rwork = nullptr;
  int lrw = 0;
};

// The augmented Jacobian in bordered band storage: the band block
// FPRYM(NBAND, NEQN) of rows 1..NEQN (NEQN = NVAR-1), the last column
// DFL(NVAR) and the row ROWIP(NVAR) of the continuation index.
struct PitconBand {
  int nband = 0;
  int neqn = 0;
  double* fprym = nullptr;
  double* dfl = nullptr;
  double* rowip = nullptr;
};

// IWORK words of PITCON, numbered from 1 as the one-based views iw(k) of the
// PITCON files index them (iwork[k - 1] in zero-based code).
enum PitconIw : int {
  kIwMode = 1,              // in: 0 start, > 0 continue, < 0 Jacobian check; out: kind of point
  kIwIpc = 2,               // continuation index IPC
  kIwSingleIndex = 3,       // 1: largest tangent component only (no second choice)
  kIwNewton = 4,            // Newton variant of the corrector (0, 1, 2)
  kIwTarget = 5,            // IT, target index (0: none)
  kIwLimit = 6,             // LIM, limit index (0: none)
  kIwPrint = 7,             // print level 0..3
  kIwUnit = 8,              // output unit
  kIwJacobian = 9,          // 0 routine DF, 1 forward, 2 central differences
  kIwState = 10,            // 0 nothing, 1 start corrected, 2 step done, 3 tangent at XF
  kIwLastTarget = 11,       // target index of the last target point returned
  kIwJpc = 12,              // JPC, second-best continuation index
  kIwSolverIw = 13,         // first IWORK word of the solver (30)
  kIwLiw = 14,              // copy of LIW
  kIwSolverRw = 15,         // first RWORK word of the solver (4*NVAR + 30)
  kIwLrw = 16,              // copy of LRW
  kIwMaxCorrector = 17,     // maximum corrector iterations
  kIwReductions = 18,       // predictor step reductions in the current step
  kIwDfCalls = 19,          // calls of DF
  kIwFactorisations = 20,   // matrix factorisations
  kIwSolves = 21,           // solutions with a factorised matrix
  kIwFxCalls = 22,          // calls of FX
  kIwRootCalls = 23,        // calls of the root finder
  kIwTargetIter = 24,       // corrector iterations on target points
  kIwCorrectorIter = 25,    // corrector iterations on start and continuation points
  kIwTotalReductions = 26,  // total predictor step reductions
  kIwPoints = 27,           // points computed (all kinds)
  kIwLastIter = 28,         // iterations of the last corrector call
  kIwPivots = 30            // first of the solver's pivot indices
};
// RWORK words of PITCON, numbered from 1 like PitconIw.
enum PitconRw : int {
  kRwAbsTol = 1,           // absolute corrector tolerance
  kRwRelTol = 2,           // relative corrector tolerance
  kRwHmin = 3,             // minimum step
  kRwHmax = 4,             // maximum step
  kRwStep = 5,             // step size (first in, last used out)
  kRwOrientation = 6,      // orientation in; determinant sign after orientation out
  kRwTargetValue = 7,      // target value of component IT
  kRwEpsilon = 8,          // machine precision
  kRwMinAngle = 10,        // smallest angle between tangents
  kRwAngle = 11,           // angle between the last two unit tangents
  kRwArcXc = 12,           // arclength of XC
  kRwArcXf = 13,           // arclength of XF
  kRwArcXr = 14,           // arclength of the point returned in XR
  kRwCorrection = 15,      // size of the last correction (maximum norm)
  kRwCurvature = 16,       // curvature estimate
  kRwDetSign = 17,         // sign of the augmented Jacobian's determinant
  kRwGrowth = 20,          // maximum growth factor of the step
  kRwStepLength = 21,      // length of the last step
  kRwPrevStepLength = 22,  // previous kRwStepLength
  kRwQuality = 23,         // corrector quality factor
  kRwTcIpc = 24,           // TC(IPC) of the latest tangent
  kRwPrevTcIpc = 25,       // component IPC of the previous tangent
  kRwTcLim = 26,           // TC(LIM) of the latest tangent
  kRwPrevTcLim = 27,       // previous kRwTcLim
  kRwLastTarget = 28,      // target value of the last target point returned
  kRwPrevDetSign = 29,     // previous kRwDetSign
  kRwVectors = 30          // XC, XF, TC, WK (NVAR each), then the solver's storage
};

// Flag word of the PITCON driver, set to 1 on every entry.
// Written by pitcon; not read elsewhere.
struct Bxsav {
  int flag = 0;
};
extern Bxsav bxsav;

// One call, one point (starting point, continuation, target or limit point).
void pitcon(PitconDf df, double* fpar, PitconFx fx, int& ierror, int* ipar, int* iwork, int liw, int nvar,
            double* rwork, int lrw, double* xr, PitconSlv slvnam);

// Corrects the starting point (called by pitcon on the first call).
void start(const PitconProblem& problem, const PitconWork& work, int& ierror, int& ipc, int iwrite, int lounit,
           double* tc, double* wk, double* xc, double* xf, double* xr);

// Newton corrector with component IHOLD fixed.  ICRIT: 0 both divergence
// tests, 1 residual test only, 2 none.
void corect(const PitconProblem& problem, const PitconWork& work, int& ierror, int ihold, double& stepx, double* wk,
            double* xr, int icrit);
// Unit tangent at XR (TC(IPC) > 0 before scaling) and determinant sign.
void tangnt(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc, double* tc,
            double* xr);
// Next predictor step.
void setstp(double& htan, int* iwork, int liw, int lrw, double* rwork);
// Corrector quality factor into RWORK(23).
void coqual(double stepx, int* iwork, int liw, double* rwork, int lrw);
// One step of the reverse-communication zero finder.
void root(double& a, double& fa, double& b, double& fb, double& u, double& fu, int& kount, int& iflag, int& ierror,
          double epmach);

// Dense and band linear-system routines (SLVNAM).
void denslv(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc, int job,
            double* xr, double* y);
void banslv(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc, int job,
            double* xr, double* y);
// Difference Jacobians (forward JAC = 1, central JAC = 2, step scaled by EPS)
// added to the dense storage FPRYM(NVAR, NVAR) / the band storage BAND; the
// calls of FX are counted in the work array.
void denjac(const PitconProblem& problem, const PitconWork& work, double eps, double* fprym, int& ierror, int ipc,
            int jac, double* xr, double* fxp, double* fxm);
void banjac(const PitconProblem& problem, const PitconWork& work, const PitconBand& band, double eps, int& ierror,
            int ipc, int jac, double* xr, double* dx, double* fxp, double* fxm);
// Machine precision (2^-52 in IEEE double).
double reps();

// ============================================================================
// Triangulation of two-dimensional manifolds
// ============================================================================

// FCT(NVAR, X, F, UPAR1, UPAR2, IERR): F(1..NVAR-2); IERR preset -7, 0 = success.
using PitmanFct = void (*)(int nvar, const double* x, double* f, double* upar1, int* upar2, int& ierr);
// JAC(NVAR, X, DFX, UPAR1, UPAR2, IERR): rows 1..NVAR-2 of DFX(NVAR, NVAR).
using PitmanJac = void (*)(int nvar, const double* x, double* dfx, double* upar1, int* upar2, int& ierr);
// BND(NVAR, NBND, I, BNORM, XHYP, UPAR1, UPAR2, IERR): normal and point of
// hyperplane I; the domain is (X - XHYP)·BNORM > 0.
using PitmanBnd = void (*)(int nvar, int nbnd, int i, double* bnorm, double* xhyp, double* upar1, int* upar2,
                           int& ierr);

// IPAR and RPAR words of PITMAN, numbered from 1 as the one-based views
// ip(k), rp(k) of pitman.cpp index them.
enum PitmanIpar : int {
  kPmBounds = 1,     // NBND, bounding hyperplanes
  kPmNodeLimit = 2,  // nodes after which the run ends
  kPmLogUnit = 4,    // unit of the log pitlog
  kPmDataUnit = 5,   // unit of the data file pitdat (6: no files)
  kPmNodes = 9,      // out: nodes
  kPmSimplices = 10  // out: simplices
};
inline constexpr int kPmIparWords = 10;
enum PitmanRpar : int {
  kPmEpsilon = 1,  // machine precision
  kPmAbsTol = 2,   // absolute tolerance of the projections
  kPmRelTol = 3,   // relative tolerance
  kPmEdge = 4,     // in: edge length of the triangles; out: grid step used
  kPmMinStep = 5   // smallest predictor step
};
inline constexpr int kPmRparWords = 5;

// 1 while the Jacobian is evaluated at the start point of a triangulation.
// Written and read by pitman.
struct Bicou {
  int bicou = 0;
};
extern Bicou bicou;

// The manifold problem: NVAR unknowns, the user's residual, Jacobian and
// bounding-hyperplane routines and the parameter arrays handed to them.
struct PitmanProblem {
  PitmanFct fct = nullptr;
  PitmanJac jac = nullptr;
  PitmanBnd bnd = nullptr;
  int nvar = 0;
  double* upar1 = nullptr;
  int* upar2 = nullptr;
};

// The triangulation tables: node table NODTAB(MAXNOD, 8) (columns 1..6 the
// simplices around the node, 7 its type, 8 their count), simplex table
// SIMTAB(MAXSIM, 3) and node coordinates XNOD(MAXNOD, NVAR).
struct Triangulation {
  int nvar = 0;
  int maxnod = 0;
  int* nodtab = nullptr;
  int maxsim = 0;
  int* simtab = nullptr;
  double* xnod = nullptr;
};

// QR factors of the transposed Jacobian at one point of the manifold, as
// left by tang: DFX(NVAR, NVAR) (its columns NVAR-1 and NVAR then hold an
// orthonormal basis of the tangent plane), QRAUX(NVAR), pivots JPVT(NVAR).
struct TangentQr {
  double* dfx = nullptr;
  double* qraux = nullptr;
  int* jpvt = nullptr;
};

// Work storage of the point step, carved by pitman from RWORK and IWORK: the
// factors at the centre node and at the point being continued, one bounding
// hyperplane (normal and point) and three vectors of NVAR values.
struct PitmanWork {
  TangentQr centre;
  TangentQr point;
  double* bnorm = nullptr;
  double* xhyp = nullptr;
  double* rwk1 = nullptr;
  double* rwk2 = nullptr;
  double* rwk3 = nullptr;
};

// Triangulates the manifold around X within the tables of TRI (TRI.nvar is
// the problem's NVAR).
void pitman(const PitmanProblem& problem, double* x, int* ipar, double* rpar, const Triangulation& tri, int liw,
            int* iwork, int lrw, double* rwork, int& ierr);
// Jacobian at X and its QR factors into QR; WORK holds NVAR values.
void tang(const PitmanProblem& problem, const double* x, const TangentQr& qr, double* work, int& ierr);
// Chord Newton projection onto the manifold from XC (JOB 0), from
// XC + A(1)*T1 + A(2)*T2 (JOB 1) or from X (JOB 2), with the factors QR.
void hfproj(const PitmanProblem& problem, const double* a, double* x, const double* xc, const TangentQr& qr,
            double* f, double* w, double epmach, double abserr, double relerr, int lutlog, int job, int& idid,
            int& ierr);
// Next node from XC in direction UDIR at distance H (NBND hyperplanes).
void pntnxt(const PitmanProblem& problem, int nbnd, double* xnew, const double* xc, double h, double& hfin,
            const double* udir, bool ocon, int& kred, int& nodtyp, const PitmanWork& work, double* rpar, int lutlog,
            int& ierr);
void chkbnd(const PitmanProblem& problem, int nbnd, const double* x, int& mhyp, double& dism, double* bnorm,
            double* xhyp, int lutlog, int& ierr);
void addsim(int maxnod, int maxsim, int* nodtab, int* simtab, int& nsim, int isimp, int isimf, int np, int ne, int nf,
            int lutlog, int& ierr);

// Table and geometry routines.
void siort(int maxsim, const int* simtab, int s, int k1, int k2, int& nop, int& ierr);
void neighb(int maxnod, const int* nodtab, int maxsim, const int* simtab, int np, int& onear);
double deps();
double ddist2(int n, const double* x, int incx, const double* y, int incy, int job);
void angle(double a, double b, double& r, double& alpha);
void agap(const Triangulation& tri, int np, const double* tbasis, double* avdir, int& nsibeg, int& nedbeg,
          int& nsiend, int& nedend, double& gap, double& angend, int& kor, int lutlog, int& ierr);
void nodequ(const Triangulation& tri, const double* xnew, int& nodpt, int nsibeg, int nsiend, int np, int nedbeg,
            int nedend, int& kept, int lutlog, int& ierr);
void xodequ(const Triangulation& tri, const double* xnew, int& nodpt, int nsibeg, int nsiend, int np, int nedbeg,
            int nedend, int& kept, int lutlog, int& ierr);
// Writes "pitdat" on unit LUTDAT and "pittec" on unit 43.
void datout(int nvar, int maxnod, const int* nodtab, int maxsim, const int* simtab, const double* xnod, int nodpt,
            int nsim, int lutdat);

// ============================================================================
// ALCON1
// ============================================================================

// INFO words of ALCON1, from 0 (info[kAlcResult] is INFO(5)).
enum AlconInfo : int {
  kAlcPrint = 0,       // (1) print level KPRINT
  kAlcMaxSteps = 1,    // (2) maximal number of continuation steps
  kAlcDirection = 2,   // (3) sign of the initial tau direction
  kAlcSpecial = 3,     // (4) special points: 0 none, 1 turning, 2 bifurcation, 3 both
  kAlcResult = 4,      // (5) result code
  kAlcIterLimit = 5,   // (6) iteration limit of the corrector
  kAlcIterations = 6,  // (7) corrector iterations used
  kAlcMode = 7,        // (8) corrector mode: 1 initial point, 2 after a predictor step, 3 final value
  kAlcLastResult = 8,  // (9) result of the last corrector call or special-point search
  kAlcAnalyticJac = 9  // (10) 1: analytic Jacobian alcjac
};
inline constexpr int kAlcInfoWords = 10;

// FCN(N, X, TAU, F, RPAR, IPAR, IFC): residuals at (X, TAU).  IFC is 0 on an
// ordinary call, 1 at a perturbed point; FCN sets IFC = 9 when it cannot
// evaluate.
using AlconFcn = void (*)(int n, const double* x, double tau, double* f, double* rpar, int* ipar, int& ifc);

// Listing units.
// Fixed values; read by alcon1 and its kernels.
struct Aunit {
  int lunit = 6;
  int lunit2 = 0;
};
extern Aunit aunit;
// Step and search settings.
// Fixed values; read by alcon1 and its kernels.
struct Vals {
  double sigma0 = 0.01;
  double thetab = 0.25;
  double rho = 0.1;
  int itmaxs = 20;
  int itmaxc = 10;
};
extern Vals vals;
// Extrapolation and Jacobian-update settings.
// Fixed values; read by alcon1 and its kernels.
struct Meth {
  double fextra = 1.1;
  int iextra = 1;
  int jacupd = 2;
};
extern Meth meth;
// Statistics: function evaluations, step number, decompositions, solves.
// Written by alcon1 and its kernels; read by alcon1 (statistics).
struct Count {
  int nfcn = 0;
  int nstep = 0;
  int ndec = 0;
  int nsol = 0;
};
extern Count count;

// Derivative of the manifold residual with respect to the continuation
// parameter, stored by the manifold code for the analytic Jacobian.
// Written by the manifold point solver of the engine (manpoi, egvcon); read by
// the analytic ALCON1 Jacobian (alcjac).
struct Egvsc {
  std::vector<double> dfdtau;
};
extern Egvsc egvsc;

// The continuation problem: N equations F(x, tau) = 0 in the N+1 unknowns
// (x, tau), the user's residual routine with its parameter arrays, the
// interval [TAUMIN, TAUMAX] of tau to follow and the required accuracy EPS.
struct AlconProblem {
  AlconFcn fcn = nullptr;
  int n = 0;
  double taumin = 0;
  double taumax = 0;
  double eps = 0;
  double* rpar = nullptr;
  int* ipar = nullptr;
};

// Workspace of the corrector and the tangent, carved by alcon1 from RWORK
// and IWORK: the scaling weights YW(N1) and difference increments ETA(N1),
// the scaled Jacobian DFY(N, N1), its decomposition A(N, N1), AH(N1, N1),
// D(N1) with the column pivots IWORK(N1), the tangent V(N1), and the
// vectors of one Gauss-Newton iteration YA, DY, DYQ, W (N1 each) and F, FH,
// U (N each).
struct AlconWork {
  int* iwork = nullptr;
  double* v = nullptr;
  double* d = nullptr;
  double* yw = nullptr;
  double* eta = nullptr;
  double* dfy = nullptr;
  double* a = nullptr;
  double* ah = nullptr;
  double* ya = nullptr;
  double* dy = nullptr;
  double* dyq = nullptr;
  double* w = nullptr;
  double* f = nullptr;
  double* fh = nullptr;
  double* u = nullptr;
};

// Follows the curve from (X, TAU) with the weights XW(N); INFO as AlconInfo.
void alcon1(const AlconProblem& problem, double* x, const double* xw, double& tau, int* info, double* rwork, int lrw,
            int* iwork, int liw);

// Analytic Jacobian of the manifold continuation residual (used with INFO(10) = 1).
void alcjac(int n, int n1, double* scratch, const double* y, const double* f, const double* yw, double* dfy,
            double* rpar, int* ipar, int& ifc);

// Corrector; Y corrected in place.  Mode INFO(8), result INFO(9).
void gnqel(const AlconProblem& problem, const AlconWork& work, int& icgn, double* y, int* info, double& sumy,
           double& sumyq);
// Jacobian at Y into WORK.dfy (F at Y into WORK.f; WORK.fh scratch).
void deriv(const AlconProblem& problem, const AlconWork& work, double* y, int* info);
// Residual and Jacobian at Y and the decomposition of the Jacobian: rank
// IRANK, condition estimate COND and the signed determinant DET of the
// pivoted N x N part.
void tandet(const AlconProblem& problem, const AlconWork& work, int& icgn, double* y, double& cond, double& det,
            int* info, int& irank);
void dethes(int n, int n1, const double* a, double* ah, const double* d, int ic, const int* iwork, double& det);
void deccon(double* a, int nrow, int ncol, int mcon, int m, int n, int& irank, double& cond, double* d, int* pivot,
            int kred, double* ah, double* v);
void solcon(const double* a, int nrow, int ncol, int mcon, int m, int n, double* x, double* b, int irank,
            const double* d, const int* pivot, int kred, const double* ah, double* v);
// Searches for a turning point (TURN) or a bifurcation point (BIFURC)
// between Y and YD with continuation index IPIVA; the point found in YH.
void turn(const AlconProblem& problem, const AlconWork& work, int& icgn, int ipiva, int* info, const double* y,
          double* w1, double* yd, double* yh, const double* dyt, double* dyth, double* w2);
void bifurc(const AlconProblem& problem, const AlconWork& work, int& icgn, int ipiva, int* info, const double* y,
            double* w1, double* yd, double* yh, double detfh, double detfa);

}  // namespace diviva
