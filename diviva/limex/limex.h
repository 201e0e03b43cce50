#pragma once
// LIMEX: extrapolation integrator based on the linearly implicit Euler method
// for linearly implicit systems  B(t,y)·y' = f(t,y)  (ODEs and index-one DAEs),
// with
//   - B in coordinate form: NZC constant entries (from LEFT, once per
//     integration) and NZV state-dependent entries (from RIGHT, with f);
//   - Jacobian and iteration matrix in a structured storage type
//     (0 dense, 1 band, 2 block tridiagonal, 3 five-point and 4 nine-point
//     two-dimensional block, 5 cyclic block tridiagonal);
//   - a simplified stage iteration when B depends on the state;
//   - first-order sensitivities with respect to RPAR(1..NSENS);
//   - one accepted step per call (ICALL 0/1 starts, ICALL 2 continues).
//
// All arrays are passed as pointers to their first element and are indexed
// from 1 in the descriptions below (Y(1) is y[0]).

#include <vector>

#include "diviva/limex/limstruct.h"  // grid of the two-dimensional types
#include "diviva/linalg/linsol.h"  // storage types
#include "diviva/util/parameter_step.h"

namespace diviva {

// ---- User routines ----------------------------------------------------------

// LEFT(NZC, BC, IRC, ICC): store the NZC constant entries of B as values
// BC(k) at row IRC(k), column ICC(k).  Called once per integration start,
// only when NZC != 0.
using LimexLeft = void (*)(int nzc, double* bc, int* irc, int* icc);

// RIGHT(N, NZV, T, Y, F, BV, IRV, ICV, RPAR, IPAR, IFCN, IWU): store f(t,y) in
// F(1..N) and the NZV state-dependent entries of B(t,y) as BV(k) at row IRV(k),
// column ICV(k).  IFCN is 0 in ordinary evaluations and 1 during difference
// Jacobians; set IFCN = 9 when f cannot be evaluated at this point.  IWU holds
// N perturbation flags (1 = component perturbed in this evaluation); it may be
// ignored.
using LimexRight = void (*)(int n, int nzv, double t, const double* y, double* f, double* bv, int* irv,
                            int* icv, double* rpar, int* ipar, int& ifcn, int* iwu);

// JAC(N, LDJAC, T, Y, AJAC, RPAR, IPAR, IFCN, IWU): analytic Jacobian
// d(f - Bv·y')/dy into AJAC with leading dimension LDJAC (N for dense,
// ML+MU+1 for band storage: entry (i,k) at AJAC(MU+1+i-k, k)).
using LimexJac = void (*)(int n, int ldjac, double t, const double* y, double* ajac, double* rpar, int* ipar,
                          int& ifcn, int* iwu);

// ---- Entry ----------------------------------------------------------------------

// IOPT(1..20):
//   1  1: up to 7 columns, failed decompositions not counted, no consistency
//      check; other: up to 5 columns (0 also counts failed decompositions)
//   2  1: analytic Jacobian through JAC (storage types 0 and 1 only)
//   3  storage type (0 dense, 1 band, 2 block tridiagonal, 3 five-point 2-D,
//      4 nine-point 2-D, 5 cyclic block tridiagonal)
//   4-6 band: ML, MU; block tridiagonal and cyclic: ND0 (block size), ND1
//      (blocks); two-dimensional: ND0, ND1 (points per line), ND2 (lines).
//      Component c of block b is Y((b-1)·ND0 + c); block b = i + (j-1)·ND1 is
//      point i of line j.  Needed: N = ND0·ND1 (·ND2), ND1 >= 2 (>= 4 for the
//      cyclic type), ND2 >= 1 (>= 2 for the nine-point type)
//   7  print level in; error code (negative) out
//   8  steps  9 f-evaluations  10 decompositions  11 solutions
//   12 f-evaluations for Jacobians  13 KMH  14 JMH  15 KOH  16 JOH
//   17 1 if the last step judged the Jacobian reusable (written at TEND)
//   18 1: f or B depend on t explicitly (a prescribed motion).  At the start
//      of every step the time derivative d(f - Bv·YP)/dt is formed by a
//      difference quotient and enters every stage as the time column of the
//      Jacobian (the method applied to the system with t as a state); the
//      state only, not the sensitivities.  Needs N more words of RW; the
//      evaluation is counted with those of the Jacobian (IOPT(12)).
//      Other values: the stages see t only through f (the published method)
//   19 0: ATOL is one value; else ATOL(1..N)
//   20 NSENS, number of sensitivity parameters RPAR(1..NSENS)
// Y holds (NSENS+1)·N values: the state, then one sensitivity block per
// parameter; YP(1..N) is the state derivative.  LRW/LIW equal to the minimal
// work space (listed at IOPT(7) > 0) are enough.  Error codes in IOPT(7):
//   -1 too many step reductions   -2 too many steps   -3 step size too small
//   -4 singular matrix pencil     -6/-7 not solvable (inconsistent data)
//   -8 work space too small       -9 no left-hand matrix
//   -10 input refused: storage type outside 0..5, sizes, analytic Jacobian
//       for block storage, tolerances that are not positive, sensitivities
//       with a state-dependent B, entries of B outside the storage structure
//       (for the cyclic type also in its corner blocks; for the five-point type
//       only the same point of the neighbouring lines), a continuation call
//       without a start
//   -11 sensitivities with storage type above 1, or RIGHT failed at the step
//       start or in the Jacobian   -12 RIGHT failed inside a step (retried)
namespace limex {

// Positions of the IOPT words above, from 0 (iopt[kIoptPrintOrError] is IOPT(7)).
enum Iopt : int {
  kIoptColumns = 0,         // (1) column limit and consistency check
  kIoptAnalyticJac = 1,     // (2)
  kIoptStorage = 2,         // (3) storage type, see Storage
  kIoptNd0 = 3,             // (4) ML, or ND0 (block size)
  kIoptNd1 = 4,             // (5) MU, or ND1 (blocks)
  kIoptNd2 = 5,             // (6)
  kIoptPrintOrError = 6,    // (7) print level in; on return the same, or the error code (negative)
  kIoptSteps = 7,           // (8) steps
  kIoptFcn = 8,             // (9) f-evaluations
  kIoptDecompositions = 9,  // (10) decompositions
  kIoptSolutions = 10,      // (11) solutions
  kIoptJacFcn = 11,         // (12) f-evaluations for Jacobians
  kIoptKmh = 12,            // (13) KMH, the largest order
  kIoptJmh = 13,            // (14) JMH = KMH+1, most columns per step
  kIoptKoh = 14,            // (15) KOH, the order aimed at for the next step
  kIoptJoh = 15,            // (16) JOH = KOH+1
  kIoptJacobianGood = 16,   // (17) 1: the last step judged the Jacobian reusable
  kIoptTimeDerivative = 17, // (18) 1: time derivative of f in every stage
  kIoptAtolVector = 18,     // (19)
  kIoptNsens = 19           // (20) sensitivity parameters
};
inline constexpr int kIoptWords = 20;
enum Storage : int {
  kDense = kStorageDense,
  kBand = kStorageBand,
  kBlockTridiagonal = kStorageBlockTridiagonal,
  kFivePoint = kStorageFivePoint,
  kNinePoint = kStorageNinePoint,
  kCyclic = kStorageCyclic
};
// IOPT(7) on entry: the print level that lists the integrator's progress.
inline constexpr int kMonitor = 4;
// IFCN set by RIGHT: f cannot be evaluated at this point.
inline constexpr int kRightFailed = 9;
// IOPT(7) on return: the integration took more than NSTMAX steps.
inline constexpr int kTooManySteps = -2;

}  // namespace limex

// ---- Data blocks of one integration ------------------------------------------------
// Written and read by the integrator alone (limex.cpp), one set per
// integration (LimexIntegration below).

// Output unit of the LIMEX messages.
struct Unit {
  int luout = 6;
};

// Limits: steps of one integration, step reductions in one call, failed
// decompositions tolerated in one call.
struct Param {
  int nstmax = 4000;
  int jrmax = 20;
  int maxsing = 5;
};

// Count of linear-system solutions for the state.
struct Itera {
  int nsol = 0;
};

// Partition of the work arrays and the structured-matrix descriptor of the
// integration in progress.
struct Limloc {
  int km = 0;       // largest number of columns
  int km1 = 0;      // km - 1
  int nzvd = 1;     // max(NZV, 1)
  int nzcd = 1;     // max(NZC, 1)
  int nsens = 0;
  int nsensd = 1;   // max(NSENS, 1)
  int ny = 0;       // (NSENS+1)·N
  int le = 0;       // length of the iteration matrix
  int lj = 0;       // length of the Jacobian
  int iws[11] = {};  // start indices of the IW sub-arrays, then the first free index
  int rws[21] = {};  // start indices of the RW sub-arrays, then the first free index
  int ltd = 0;       // words of the time derivative behind them (N with IOPT(18) = 1, else 0)
  int imat[imat_words] = {};  // structured-matrix descriptor
  bool started = false;  // a start call set up the partition
};

namespace limex {

// State of the step routine carried from one call to the next.
struct StepState {
  int jgood = 0;       // 1: the last step judged the Jacobian reusable
  double hr = 0.0;     // step size before the last one was shortened to TEND
  int ko = 0, jo = 0, k = 0;  // order aimed at, its column, order of the last step
  double fco = 1.0, omjo = 0.0;  // step-size factor and work per unit step of the order aimed at
  double tet0 = 1.0, tet1 = 0.0;  // first and second Newton correction (contraction estimate)
  int ldir = 0;        // 1: later stages solved directly in this attempt
  double diffb = 0.0;  // change of the state-dependent entries of B over the column
  int iest = 0;        // 1: the stage iteration estimates its contraction
  int itopt = 4;       // iterations of the stage iteration aimed at
  double costj = 0.0;  // cost of a Jacobian in evaluations of f
  int konvqs = 0;      // sensitivity parameters converged in this step
};

}  // namespace limex

// Everything one LIMEX integration carries from call to call beside the
// caller's work arrays: the partition and descriptor, the step state and the
// counters.  Two integrations in progress at the same time need an object
// each; the classic entry below uses one object shared by all its callers.
struct LimexIntegration {
  // The parameters in which f is affine (set by the caller before the start
  // of the integration): their derivatives df/dp are differences over the
  // parameter's whole value, those of the others over a small fraction of it.
  ParameterSteps parameters{};
  Unit unit;
  Param param;
  Itera itera;
  Limloc limloc;
  limex::StepState step;
  std::vector<double> corrections;  // last corrections of the tableau rows in one column
};

// The integrator's entry: one accepted step per call, on the integration RUN.
void xlimex(LimexIntegration& run, int n, int nzc, int nzv, LimexLeft left, LimexRight right, LimexJac jac,
            double& t, double* y, double* yp, double tend, double rtol, const double* atol, double rtols,
            double atols, double& hmax, double& h, int* iopt, int lrw, double* rw, int liw, int* iw, int icall,
            double* rpar, int* ipar);
// The same on the one integration of the callers that run one at a time.
void xlimex(int n, int nzc, int nzv, LimexLeft left, LimexRight right, LimexJac jac, double& t, double* y,
            double* yp, double tend, double rtol, const double* atol, double rtols, double atols, double& hmax,
            double& h, int* iopt, int lrw, double* rw, int liw, int* iw, int icall, double* rpar, int* ipar);

// ---- Building blocks shared with the structured Newton solver -------------------

namespace limex {

// The user's system as the residual, Jacobian and sensitivity routines
// evaluate it: its size, RIGHT (and JAC) with the user's data, the state
// derivative YP that the residual multiplies by Bv, the rows and columns of
// the state-dependent entries of B that RIGHT writes, and the words RIGHT
// reads and writes in every call.  The values of those entries go to an
// array each caller names (BV at the step start, BV1 elsewhere).
struct System {
  int n;              // N
  int nzv;            // NZV, state-dependent entries of B
  int nzvd;           // max(NZV, 1), the declared length of their lists
  LimexRight right;   // RIGHT
  LimexJac jac;       // JAC (analytic Jacobian), or null
  const double* yp;   // YP(1..N)
  int* irv;           // IRV(1..NZVD), rows of the entries
  int* icv;           // ICV(1..NZVD), columns of the entries
  double* rpar;       // the user's parameters, passed through
  int* ipar;
  int& ifcn;          // IFCN, passed to RIGHT and JAC (9 back: RIGHT failed)
  int* iwu;           // IWU(1..N), perturbation flags for RIGHT
  ParameterSteps parameters{};  // the caller's increments of the parameter differences

  // RIGHT at (T, Y): f into F, the values of the state-dependent entries into BV.
  void call_right(double t, const double* y, double* f, double* bv) const {
    right(n, nzv, t, y, f, bv, irv, icv, rpar, ipar, ifcn, iwu);
  }
};

// The point a difference Jacobian is taken at: time, state (perturbed in
// place by the dense and band routines and restored exactly), the residual
// f - Bv·YP there and the scale of each component.
struct JacobianPoint {
  double t;             // T
  double* y;            // Y(1..N)
  const double* fzero;  // FZERO(1..N), the residual at (T, Y)
  const double* scal;   // SCAL(1..N)
};

// Relative increments of the difference quotients and the bounds of their
// adaptation (dense and band types; the block types use ETADIF alone).
struct DifferenceIncrements {
  double etadif;  // ETADIF, fixed increment of the block types
  double* eta;    // ETA(1..N), kept per component between Jacobians
  double epdiff;  // EPDIFF, aimed-at relative change of a column
  double epmin;   // EPMIN, smaller changes get a second evaluation
  double fmin;    // FMIN, largest increment
};

// The left-hand matrix B in coordinate form: the state-dependent entries
// BV(k) at (IRV(k), ICV(k)), k = 1..NZV, and the constant entries BC(k) at
// (IRC(k), ICC(k)), k = 1..NZC; NZVD and NZCD are the declared lengths.
struct LeftMatrix {
  int nzv, nzvd;
  const double* bv;
  const int *irv, *icv;
  int nzc, nzcd;
  const double* bc;
  const int *irc, *icc;
};

}  // namespace limex

// Residual RES = f(t,y) - Bv(t,y)·YP (state-dependent part of B only); F
// receives f, BV the values of the state-dependent entries (their rows and
// columns go to the lists of SYS).  IFCN is passed through.
void reslim(const limex::System& sys, double t, const double* y, double* f, double* res, double* bv);

// Scale vector SCAL(i) = max(|Y(i)|, ATOL(1)) (IVEC = 0) or max(|Y(i)|, ATOL(i)).
void scaset(int n, int ivec, const double* atol, const double* y, double* scal);

// Sensitivity right-hand sides: on entry F(1..N) = f(T,Y); on return block k of
// F (k = 1..NSENS with KONVS(k) = 0) holds (df/dy)·s_k + df/dp_k by forward
// differences.  Dense and band storage (IMAT).  BV receives the B entries of
// the perturbed evaluations.
void rhsvg(const limex::System& sys, const int* imat, int ny, int nsens, int nsensd, double t, double* y, double* f,
           double* w1, double* w2, double* bv, const double* scal, const double* eta, const int* konvs);
// The same for dense storage with explicit loops.
void orhsvg(const limex::System& sys, const int* imat, int ny, int nsens, int nsensd, double t, double* y, double* f,
            double* w1, double* w2, double* bv, const double* scal, const double* eta, const int* konvs);

// Jacobian dispatcher: AJAC := -D^-1·J·D (D = diag(SCAL)) in the storage type
// of IMAT(1) at the point AT; analytic (IANA = 1, types 0 and 1) or by
// differences of the residual, counted in NFCNJ.  W5, W1..W3 are N-vectors of
// work; BV1 receives the B entries of the perturbed evaluations.
void jacob(int iana, const int* imat, const limex::System& sys, const limex::JacobianPoint& at,
           const limex::DifferenceIncrements& inc, double* w5, double* w1, double* w2, double* w3, double* bv1,
           int& nfcnj, int lj, double* ajac);

// Iteration matrix E = G·AJAC + D^-1·B·D in the storage type of IMAT(1).
void itmat(const int* imat, int n, double g, int lj, double* ajac, const double* scal, const limex::LeftMatrix& b,
           int le, double* e);

// Rescaling of a kept Jacobian: entry (i,k) times S(k)/S(i).
void scajac(int idum, const int* imat, int n, const double* s, int lj, double* ajac);

// Per storage type.  The difference routines perturb the state of AT, put f
// and the residual of each perturbed evaluation into FW and FH (the
// block-type routines perturb a copy in YW) and add their evaluations to
// NFCNJ.
void dajac(int n, double t, const double* y, const double* scal, double* ajac, LimexJac jac, double* rpar,
           int* ipar, int& ifcn, int* iwu);
void bajac(int n, int ml, int mu, int mb, double t, const double* y, const double* scal, double* ajac, LimexJac jac,
           double* rpar, int* ipar, int& ifcn, int* iwu);
void dnjac(const limex::System& sys, const limex::JacobianPoint& at, double* fh,
           const limex::DifferenceIncrements& inc, double* ajac, double* bv1, int& nfcnj, double* fw);
void bnjac(const limex::System& sys, int mbj, int mb, int ml, int mu, const limex::JacobianPoint& at,
           const limex::DifferenceIncrements& inc, double* ajac, double* bv1, int& nfcnj, double* fw, double* fh,
           double* u, double* ysav);
void tnjac(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at, double del, double* ajac,
           double* bv1, int& nfcnj, double* yw, double* fh, double* w1, double* fw);
// Two-dimensional types on the grid of the descriptor: AJA, AJB, AJC are the
// starts of the parts A, B, C of the Jacobian (five-point: pnjac, nine-point:
// nnjac, which also marks the perturbed blocks in IWU); 9·ND0 residual
// evaluations.
void pnjac(const limex::System& sys, const limex_detail::Grid& grid, const limex::JacobianPoint& at, double del,
           double* aja, double* ajb, double* ajc, double* bv1, int& nfcnj, double* yw, double* fh, double* fw);
void nnjac(const limex::System& sys, const limex_detail::Grid& grid, const limex::JacobianPoint& at, double del,
           double* aja, double* ajb, double* ajc, double* bv1, int& nfcnj, double* yw, double* fh, double* fw);
// Cyclic block tridiagonal: AJAC the three planes, AJQ the six corner blocks;
// 7·ND0 residual evaluations (ND1 >= 4).
void ctnjac(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at, double del, double* ajac,
            double* ajq, double* bv1, int& nfcnj, double* yw, double* fh, double* w1, double* fw);
void otnjac(const limex::System& sys, int nd0, int nd1, const limex::JacobianPoint& at, double del, double* ajac,
            double* bv1, int& nfcnj, double* yw, double* fh, double* w1, double* fw, double* dq);

void ditmat(int n, double g, const double* ajac, const double* scal, const limex::LeftMatrix& b, double* e);
void bitmat(int n, int ml, int mu, int mb, int mbh, double g, const double* ajac, const double* scal,
            const limex::LeftMatrix& b, double* e);
void titmat(int n, int nd0, int nd1, double g, const double* ajac, const double* scal, const limex::LeftMatrix& b,
            double* e);

// Five-point: E in the A|B|C layout of the Jacobian (parts EA, EB, EC).
void pitmat(int n, int nd0, int nd1, int nd2, int nd2m, double g, const double* aja, const double* ajb,
            const double* ajc, const double* scal, const limex::LeftMatrix& b, double* ea, double* eb, double* ec);
// Nine-point: E as the nine block diagonals of the linear solver; the
// couplings across the ends of a line are cleared in AJAC first.
void xitmat(int n, int nd0, int nd1, int nd2, int nd2m, double g, double* aja, double* ajb, double* ajc,
            const double* scal, const limex::LeftMatrix& b, double* e);
// Nine-point, E in the Jacobian's own A|B|C layout (not used by the integrator).
void nitmat(int n, int nd0, int nd1, int nd2, int nd2m, double g, const double* aja, const double* ajb,
            const double* ajc, const double* scal, const limex::LeftMatrix& b, double* ea, double* eb, double* ec);
// Cyclic: planes into E, corner blocks into EQ.
void citmat(int n, int nd0, int nd1, double g, const double* ajac, const double* ajq, const double* scal,
            const limex::LeftMatrix& b, double* e, double* eq);

void djscal(int n, const double* s, double* ajac);
void bjscal(int n, int mbj, int mb, int ml, int mu, const double* s, double* ajac);
void tjscal(int n, int nd0, int nd1, const double* s, double* ajac);
void pjscal(int n, int nd0, int nd1, int nd2, int nd2m, const double* s, double* aja, double* ajb, double* ajc);
void njscal(int n, int nd0, int nd1, int nd2, int nd2m, const double* s, double* aja, double* ajb, double* ajc);
void cjscal(int n, int nd0, int nd1, const double* s, double* ajac, double* ajq);

}  // namespace diviva
