#pragma once
// Internal routines of the DASSL integrator: the BDF step, consistent
// initial derivatives, the iteration matrix and its solve, and the
// sensitivity update.  Arrays are pointers to their first element (1-based
// inside).  Only the integrator's own sources and its tests use this header.

#include "diviva/dassl/dassl.h"
#include "diviva/util/parameter_step.h"

namespace diviva {

// The system being integrated, as every internal routine sees it: the
// residual routine, the state size NEQ, the full size NEQT (state and
// sensitivities), the caller's user data, the nonnegativity option
// (INFO(10)), the caller's rule for the parameter increments of the
// sensitivity right-hand sides and, with sensitivities, the typical sizes of
// the state that bound the increments of the difference Jacobian from below
// (DasslDifferences).
struct DasslProblem {
  DasslRes res = nullptr;
  int neq = 0;
  int neqt = 0;
  double* rpar = nullptr;
  int* ipar = nullptr;
  int nonneg = 0;
  ParameterSteps steps{};
  const double* sizes = nullptr;
};

// The integrator's work arrays inside RWORK, IWORK and SWORK: the weights
// WT(NEQT), the BDF history PHI(NEQT, MAXORD+1), the residual DELTA and the
// accumulated correction E (NEQT each), the iteration matrix and its pivots
// (WM, IWM), and the sensitivity scratch DTEM(NEQ), EMAT and ISWORK.
struct DasslWork {
  double* wt = nullptr;
  double* phi = nullptr;
  double* delta = nullptr;
  double* e = nullptr;
  double* wm = nullptr;
  int* iwm = nullptr;
  double* dtem = nullptr;
  double* emat = nullptr;
  int* iswork = nullptr;
};

// The state of the BDF method carried from step to step (kept in RWORK and
// IWORK between calls): the coefficient vectors ALPHA, BETA, GAMMA, PSI,
// SIGMA (6 each), CJ and the CJ of the current matrix, the last step size
// HOLD, the convergence-rate estimate S, the phase (0 while the order and
// step still grow), the matrix switch JCALC, the order K and the order of the
// last step KOLD, and the number NS of steps taken with constant H and K.
struct DasslMethod {
  double* alpha;
  double* beta;
  double* gamma;
  double* psi;
  double* sigma;
  double& cj;
  double& cjold;
  double& hold;
  double& s;
  int& iphase;
  int& jcalc;
  int& k;
  int& kold;
  int& ns;
};

// One step of the BDF method from X to X+H (H and the order K may change on
// the way).  IDID = 1 on success, -6 .. -11 on failure (X is then the last
// accepted point and Y, YPRIME are interpolated there).  JSTART 0 starts the
// method.
void dastep(const DasslProblem& pb, DasslWork& wk, DasslMethod& md, double& x, double* y, double* yprime, double& h,
            int& jstart, int& idid, double hmin, double uround);

// Consistent YPRIME (and adjusted Y) for the NEQ state components; IDID = 1
// or -12.  H may be reduced.  PHI is scratch with leading dimension NEQ.
void inider(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double& h, int& idid,
            double hmin, double uround);

// Forms PD = dG/dy + CJ*dG/dy' (WK.DELTA holds G at the unperturbed point;
// SCRATCH, NEQ words, takes the perturbed residuals) into WK.WM and factors
// it.  IER: LINPACK info; IRES < 0: RES refused.
void njac(const DasslProblem& pb, const DasslWork& wk, double x, double* y, double* yprime, double cj, double h,
          double* scratch, int& ier, int& ires, double uround);

// DELTA(1..NEQ) = PD^-1 * DELTA with the factors in WM.
void solve(int neq, double* delta, const double* wm, const int* iwm);
// The same for the NRHS columns of DELTA(NEQ, NRHS).
void solve_many(int neq, int nrhs, double* delta, const double* wm, const int* iwm);

// Staggered sensitivity update after the corrector of the state converged
// (WK.DELTA holds the residual at the converged point, WK.WM the factored
// matrix there; the sensitivity parts of WK.E take their corrections): a
// solve with WM, then corrections against the residual of the sensitivity
// equations with dG/dy s_j as a central difference of G along s_j.
void sensit(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double cj, double uround,
            int& ires);

// Right-hand sides of the sensitivity systems into DELTA(., 2..NPAR+1).
// DGDP (NEQ*NPAR words), when given, takes dG/dp alone.
void drhss(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double cj, double uround,
           int& ires, double* dgdp = nullptr);

// DFDP(1..NEQ) = dG/dp_IPARM by a forward difference (DELTA: the base
// residual), over the increment STEPS gives for the parameter, else over
// sqrt(UROUND) times its value.
void dfdpj(double x, const double* y, const double* yprime, int neq, double* dtem, int iparm, const double* delta,
           double* dfdp, double* rpar, int* ipar, double uround, int& ires, DasslRes res,
           const ParameterSteps& steps = {});

// The installed analytic-matrix and dG/dy' routines.
DasslJac dassl_jac();
DasslDfdyp dassl_udfdyp();

}  // namespace diviva
