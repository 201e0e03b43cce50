#pragma once
// The ILDM point solver: the point equations (control rows C x = c, fast
// rows Z f(x) = 0 with Z the left fast invariant subspace of the source-term
// Jacobian, optional auxiliary rows), their hand-over to NLEQ1 as a full
// Newton step, the homotopy continuation of a point in tau, the entry that
// maps continuation codes to point result codes, and the adapters of the
// same equations for other solvers (crossing point, ALCON1, EULEX, PITCON).
//
// The solver keeps its state in module `egvsc` (one point at a time, not
// reentrant).  Matrices are column-major; indices in comments count from 1.

#include <array>

#include "diviva/ildm/ildm.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

// Capacities of the point solver.
inline constexpr int mxnpoi = diviva::kMaxManifoldStates;  // state components
inline constexpr int mncv = diviva::kMaxManifoldControls;  // controlled variables

// Shared state of the point solver.  The path derivative dx/dtau lives in
// diviva::egvsc.dfdtau (shared with the analytic ALCON1 Jacobian `alcjac`);
// `dfdtau()` returns it, sized to mxnpoi.
// Written by the point solver (manpoi, egvcon); read by the equations of the
// point solver (egvcon, crossp).
struct Egvsc {
  std::array<double, mxnpoi * mxnpoi> crow{};  // C (NC x N, ld NC)
  std::array<double, mncv> cstart{};           // C x of the start state
  std::array<double, mncv> cvcom{};            // values aimed at (current predicted values on the path)
  std::array<double, mncv> delcvt{};           // cvcom - cstart as set up for the point
  std::array<double, mxnpoi * mxnpoi> xtcol{};  // right basis VR (columns, slow first)
  std::array<double, mxnpoi * mxnpoi> xtrow{};  // left basis VL = VR^-1 (rows)
  std::array<double, mxnpoi * mxnpoi> ercol{};  // given basis T (columns)
  std::array<double, mxnpoi * mxnpoi> errow{};  // its inverse (rows)
  std::array<double, mxnpoi * mxnpoi> cotm{};   // frozen left basis (NLMILD != 0)
  std::array<double, mxnpoi> lamr{}, lami{};    // eigenvalues of the last analysis
  double evrs = 0, evis = 0;                    // lamr(NC), lami(NC)
  double evrf = 0, evif = 0;                    // lamr(NC+1), lami(NC+1)
  int nct = 0, nzevt = 0, ndimt = 0;
  int igeni = 0, nmaild = 0, nlmild = 0, noildm = 0;
  int lnf = 0;        // fast rows of the last set-up
  double betold = 0;  // length of the EULEX predictor direction (when > 1e-8)
  int itarg = 0;      // constraint of the target search
  double vtarg = 0;   // its target value
  double* dfdtau();
};
extern Egvsc egvsc;

// Counters of the point solver (for benchmarks): points solved by manpoi and
// evaluations of the point equations.
// Written by manpoi; read by the benchmarks.
struct Manstats {
  long long points = 0;
  long long residuals = 0;
};
extern Manstats manstats;

// Source term handed to the eigen-analysis and the equations: masres and
// masjac of the engine.  Tests of the solver may install a model source.
// Set once (masres/masjac; tests install their own); read by every routine
// that evaluates the source term (egvcon, fastra, inertm, manpoi, mansen, newgen, simman).
struct Mansrc {
  diviva::SourceRhs rhs;
  diviva::SourceJac jac;
};
extern Mansrc mansrc;

// ---- The point problem -------------------------------------------------------------

// How a point is solved: the generator's switches.
struct PointOptions {
  int igeni = 0;   // auxiliary rows: 0 none, 1 N-NC rows, 2 one row (bigeni)
  int job = 0;     // > 0 final domain check; > 1 also domain handling on the path and two corrector attempts
  int nmaild = 0;  // Jacobian and ordering choice of the eigen-analysis (option JacUsed)
  int nlmild = 0;  // != 0: the frozen left basis replaces the analysed one (option LocJac--)
  int noildm = 0;  // form of the fast rows: 0 Z f, 1 Z J f (option OrdILDM)
};

// What a manifold point is solved for: the dimensions, the parametrisation
// rows C (the controlled variables are C x), the basis T whose first NZEV
// columns span the conserved directions with its inverse, the frozen left
// basis and the options.  Matrices N x N unless named otherwise.
struct PointProblem {
  int n = 0;                  // state components
  int nc = 0;                 // controlled variables (NC = N: analysis of the given state only)
  int nzev = 0;               // conserved directions
  int ndim = 0;               // table dimension (free controlled variables)
  const double* pmat = nullptr;  // C (NC x N, ld NC)
  const double* tinv = nullptr;  // T^-1
  const double* t = nullptr;     // T
  const double* cotm = nullptr;  // frozen left basis (option LocJac)
  PointOptions opt{};
};

// Eigen-analysis of the source-term Jacobian at a point: the eigenvalues
// (real and imaginary parts, N, slow first) and the left basis VL (rows) and
// right basis VR = VL^-1 (columns) of its invariant subspaces (N x N).
struct EigenAnalysis {
  double* wr = nullptr;
  double* wi = nullptr;
  double* vl = nullptr;
  double* vr = nullptr;
};

// The values of one manifold point, as the point solver returns them and the
// table stores them as a vertex: the state X (N; the start state on entry),
// its source term F (N), the controlled values aimed at CV and the source
// terms of the controlled variables CVOUT (NC each), the diagnostics RV (LRV)
// and the eigen-analysis at X.
struct PointValues {
  double* x = nullptr;
  double* f = nullptr;
  const double* cv = nullptr;
  double* cvout = nullptr;
  int lrv = 0;
  double* rv = nullptr;
  EigenAnalysis eig{};
};

// ---- Point equations --------------------------------------------------------------

// F = A^-1 r(X) at homotopy parameter TAU (the full Newton step of the
// point equations); also refreshes the module's bases, eigenvalues and
// dfdtau = A^-1 dr/dtau.  IFAIL 9 when the set-up failed (F unchanged).
void newres(int n, double tau, const double* x, double* f, double* rpar, int* ipar, int& ifail);
// The equation set-up behind newres for the problem PB at X, with the
// controlled values CVACT aimed at and their derivative DCVDTA in tau: F =
// the Newton step, DFDTAU = dx/dtau, EIG the eigen-analysis at X (VL the
// rows, VR the columns of the bases), NF the number of fast rows.  WK: LIW
// >= 2 N.  IEREXD: 0, 1 eigen-analysis failed, 2 source term failed,
// 3 singular A, 9 singular Gram matrix of the parametrisation directions.
void newdes(const PointProblem& pb, double tau, const double* x, double* f, int& ifail, const EigenAnalysis& eig,
            double* dfdtau, const double* cvact, const double* dcvdta, int& nf, const SolverArrays& wk, int msgfil,
            int& ierexd);
// NLEQ1 residual of the corrector: newres at TAU = 1.
void snlres(int n, const double* x, double* f, double* rpar, int* ipar, int& ifail);
// Its Jacobian: -I.
void snljac(int n, int ldjac, const double* x, double* dfdx, double* rpar, int* ipar, int& ifail);

// ---- Continuation of a point ---------------------------------------------------------

// IERR of egvcon.
enum EgvconResult : int {
  kEgvconReached = 0,                 // tau = 1 reached
  kEgvconTargetFound = 1,             // target point on constraint INEG
  kEgvconTargetOutside = 2,           // corrector crossed, target outside another constraint
  kEgvconCorrectorNoTarget = 3,       // corrector crossed, no target found
  kEgvconPredictorTargetOutside = 5,  // predictor crossed, target outside constraint INEG
  kEgvconCorrectorFailed = 7,         // corrector failed at the smallest step
  kEgvconPredictorNoTarget = 8,       // predictor crossed, no target found
  kEgvconPredictorFailed = 9,         // EULEX predictor failed
  kEgvconStartOutside = 10            // start state outside the domain
};

// The continuation as at the start of the program: its smallest step back
// at 0.0002 (a call with JOB < 2 raises it to 0.1 for the rest of the run).
// Every run of the program begins here, so that a run in a process that ran
// the program before continues as a run of its own would.
void egvcon_program_starts();
// Continues from SMF (tau = 0) to the point of the problem PB at tau = 1
// (PB.opt.job; IDOM != 0 checks the path against the domain), DX the
// predicted step.  IERR: an EgvconResult.
void egvcon(const PointProblem& pb, int idom, double* smf, double* dx, const SolverArrays& wk, int kprint, int nfile6,
            int& ineg, int& ierr);
// Corrector: NLEQ1 from X to XNEW.  IERR 0 converged, 1 with warnings,
// 2 not converged, 3 fatal NLEQ1 error, 9 X outside the domain.
void coregv(int idom, int n, int nc, const double* x, double* xnew, double* xscal, const SolverArrays& wk, int kprint,
            int nfile6, int ieffo, int& ierr);
// Point of the path on constraint egvsc.itarg (value egvsc.vtarg): N1 = N+1
// unknowns (state, tau).  IERR = the NLEQ1 code of the last attempt.
void target(int n1, double* smftar, double* rpar, int* ipar, int nfile6, int& ierr);
void tarres(int n1, const double* x, double* f, double* rpar, int* ipar, int& ifail);
void tarjac(int n1, int ldjac, const double* x, double* dfdx, double* rpar, int* ipar, int& ifail);
// EULEX right-hand side of the path equation dy/dtau.
void patres(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail);
// Its set-up: DY = the path direction at Y for NC controlled variables,
// WR/WI the eigenvalues at Y.  WK: LRW >= NC NC, LIW >= NC, and the
// parameter arrays of the source term.
void patdes(int n, double t, const double* y, double* dy, int& ifail, int nc, double* wr, double* wi,
            const SolverArrays& wk, int nfile6, int& ierr);

// ---- Point-solver entry --------------------------------------------------------------

// IRES of the point solver (manpoi, egvsol) for a manifold point.
enum PointResult : int {
  kPointFound = 0,
  kPointOnConstraint = -1,     // on or beyond a domain constraint
  kPointCorrectorFailed = 1,   // corrector or target search failed
  kPointPredictorFailed = 5,   // predictor failed or no target
  kPointStartOutside = -3      // start state outside the domain
};

// One manifold point (NC < N) or the analysis of the given state (NC = N).
// IRES: 0 found; -1 on / beyond a domain constraint; 1 corrector or target
// search failed; 5 predictor failed or no target; -3 start state outside
// the domain (full-dimension mode: the eigen-analysis code).  RV (LRV = 15):
// 1 IRES, 2 continuation code, 4/5 last slow and 6/7 first fast eigenvalue,
// 8 relative gap, 9 slow-growth ratio, 10 -INEG or the fast-row count,
// 11..15 the properties of binfm.  The point of the problem PB is solved
// from the start state V.x (controlled values V.cv aimed at) with DX the
// predictor direction kept between points (0: the EULEX predictor, whose
// direction is scaled to BETOLD when that is > 1e-8); V receives the point,
// its source term and diagnostics and the eigen-analysis (in the
// full-dimension mode V.eig.vl receives the right basis, V.eig.vr the left).
// WK: the corrector's work arrays and the source term's parameters.
void manpoi(int mode, const PointProblem& pb, const PointValues& v, double* dx, double betold, int& ires,
            const SolverArrays& wk);
// Homotopy set-up, continuation and result code of one point of the problem
// PB from X to the controlled values CV.
void egvsol(const PointProblem& pb, double* x, const double* cv, double* dx, const SolverArrays& wk, int& kprint,
            int nfile6, int nfile6b, int& ires, int& ineg, int& ierr);
// Full-dimension analysis of the state of vertex IV of the table G (its
// parametrisation G.cmat, bases G.t and G.tinv), stored back into its column
// of G.prop with the diagnostics G.rv; G.iret(IV) = the result code.
void calevi(GeneratorTable& g, int iv);

// ---- Further solvers of the point equations ----------------------------------------

// Point of the path (state and tau in X(1..N1)) where the last slow and the
// first fast eigenvalue have equal magnitude.  IERR = the NLEQ1 code.
void cross(int n1, double* x, double* rpar, int* ipar, int unused, int& ierr);
void crores(int n1, const double* x, double* f, double* rpar, int* ipar, int& ifail);
// Continuation by ALCON1.  IERR 0 reached tau = 1, 8 ended short of it,
// 9 ALCON1 failed, 10 (kEgvconStartOutside) start state outside the domain.
void egvcoa(int job, int n, int unused, double* x, int liwk, int* iwk, int lrwk, double* rwk, double* rpar,
            int* ipar, int kprint, int nfile6, int& ineg, int& ierr);
void alcres(int n, const double* x, double tau, double* f, double* rpar, int* ipar, int& ifail);
void eulres(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail);
void pitres(int nvar, double* fpar, int* ipar, const double* x, double* f, int& ierr);
// LIMEX Jacobian placeholder for integrations with difference Jacobians;
// ends the run with a message if it is ever called.
void dumjac(int n, int ldjac, double t, const double* y, double* ajac, double* rpar, int* ipar, int& ifcn, int* iwu);

}  // namespace qelsim
