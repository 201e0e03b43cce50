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

namespace qelsim {

// Capacities of the point solver.
inline constexpr int mxnpoi = 100;  // state components
inline constexpr int mncv = 10;     // controlled variables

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

// ---- Point equations --------------------------------------------------------------

// F = A^-1 r(X) at homotopy parameter TAU (the full Newton step of the
// point equations); also refreshes the module's bases, eigenvalues and
// dfdtau = A^-1 dr/dtau.  IFAIL 9 when the set-up failed (F unchanged).
void newres(int n, double tau, const double* x, double* f, double* rpar, int* ipar, int& ifail);
// The equation set-up behind newres.  IEREXD: 0, 1 eigen-analysis failed,
// 2 source term failed, 3 singular A, 9 singular Gram matrix of the
// parametrisation directions.
void newdes(int n, int nc, int nzev, int ndim, double tau, const double* x, double* f, double* rpar, int* ipar,
            int& ifail, double* wr, double* wi, double* dfdtau, const double* cvact, const double* dcvdta,
            const double* crow, const double* errow, const double* ercol, double* xtrow, double* xtcol,
            const double* cotm, int igeni, int& nf, int nmaild, int nlmild, int noildm, int lrw, double* rw, int liw,
            int* iw, int msgfil, int& ierexd);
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

// Continues from SMF (tau = 0) to the point at tau = 1.  IERR: an
// EgvconResult.
void egvcon(int job, int idom, int n, int nc, int nzev, double* smf, double* dx, const double* c, int liwk, int* iwk,
            int lrwk, double* rwk, double* rpar, int* ipar, int kprint, int nfile6, int& ineg, int& ierr);
// Corrector: NLEQ1 from X to XNEW.  IERR 0 converged, 1 with warnings,
// 2 not converged, 3 fatal NLEQ1 error, 9 X outside the domain.
void coregv(int idom, int n, int nc, const double* x, double* xnew, double* xscal, int liwk, int* iwk, int lrwk,
            double* rwk, double* rpar, int* ipar, int kprint, int nfile6, int ieffo, int& ierr);
// Point of the path on constraint egvsc.itarg (value egvsc.vtarg): N1 = N+1
// unknowns (state, tau).  IERR = the NLEQ1 code of the last attempt.
void target(int n1, double* smftar, double* rpar, int* ipar, int nfile6, int& ierr);
void tarres(int n1, const double* x, double* f, double* rpar, int* ipar, int& ifail);
void tarjac(int n1, int ldjac, const double* x, double* dfdx, double* rpar, int* ipar, int& ifail);
// EULEX right-hand side of the path equation dy/dtau.
void patres(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail);
void patdes(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail, int nc, double* wr,
            double* wi, int lrw, double* rw, int liw, int* iw, int nfile6, int& ierr);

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
// 11..15 the properties of binfm.
void manpoi(int mode, int n, double* x, double* f, int nc, const double* cv, double* cvout, int lrv, double* rv,
            int& ires, int liwk, int* iwk, int lrwk, double* rwk, double* rpar, int* ipar, int nzev, int ndim,
            int igeni, int job, int nmaild, int nlmild, int noildm, double betold, double* dx, const double* pmat,
            const double* tinv, const double* t, const double* cotm, double* wr, double* wi, double* vl, double* vr);
// Homotopy set-up, continuation and result code of one point.
void egvsol(int job, int n, int nc, int nzev, double* x, const double* cv, const double* c, double* dx, int liwk,
            int* iwk, int lrwk, double* rwk, double* rpar, int* ipar, int& kprint, int nfile6, int nfile6b, int& ires,
            int& ineg, int& ierr);
// Full-dimension analysis of the state in column IV of PROP (NPROP x
// vertices), stored back into that column; IRET(IV) = the result code.
void calevi(int iv, int n, int nzev, int ndim, int m, int nprop, double* prop, int* iret, int lrv, double* rv,
            int liwk, int* iwk, int lrwk, double* rwk, int* ipar, double* rpar, const double* pmat, const double* t1,
            const double* t2);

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
