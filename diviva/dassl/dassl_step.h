#pragma once
// Internal routines of the DASSL integrator: the BDF step, consistent
// initial derivatives, the iteration matrix and its solve, and the
// sensitivity update.  Arrays are pointers to their first element (1-based
// inside).  Only the integrator's own sources and its tests use this header.

#include "diviva/dassl/dassl.h"

namespace diviva {

// One step of the BDF method from X to X+H (H and the order K may change on
// the way).  IDID = 1 on success, -6 .. -11 on failure (X is then the last
// accepted point and Y, YPRIME are interpolated there).
void dastep(double& x, double* y, double* yprime, int neqt, int neq, DasslRes res, double& h, double* wt, int& jstart,
            int& idid, double* rpar, int* ipar, double* phi, double* delta, double* e, double* wm, int* iwm,
            double* alpha, double* beta, double* gamma, double* psi, double* sigma, double& cj, double& cjold,
            double& hold, double& s, double hmin, double uround, int& iphase, int& jcalc, int& k, int& kold, int& ns,
            int nonneg, double* dtem, double* emat, int* iswork);

// Consistent YPRIME (and adjusted Y) for the NEQ state components; IDID = 1
// or -12.  H may be reduced.  PHI is scratch with leading dimension NEQ.
void inider(double x, double* y, double* yprime, int neq, DasslRes res, double& h, double* wt, int& idid,
            double* rpar, int* ipar, double* phi, double* delta, double* e, double* wm, int* iwm, double hmin,
            double uround, int nonneg);

// Forms PD = dG/dy + CJ*dG/dy' (DELTA holds G at the unperturbed point; E
// is scratch for perturbed residuals) and factors it.  IER: LINPACK info;
// IRES < 0: RES refused.
void njac(int neq, double x, double* y, double* yprime, const double* delta, double cj, double h, int& ier,
          const double* wt, double* e, double* wm, int* iwm, DasslRes res, int& ires, double uround, double* rpar,
          int* ipar);

// DELTA(1..NEQ) = PD^-1 * DELTA with the factors in WM.
void solve(int neq, double* delta, const double* wm, const int* iwm);
// The same for the NRHS columns of DELTA(NEQ, NRHS).
void solve_many(int neq, int nrhs, double* delta, const double* wm, const int* iwm);

// Staggered sensitivity update after the corrector of the state converged.
void sensit(double x, double* y, double* yprime, int neq, int neqt, double* e, double* delta, double* dtem,
            const double* wm, double* emat, int* iswork, double* rpar, int* ipar, double cj, const int* iwm,
            double uround, int& ires, DasslRes res);

// Right-hand sides of the sensitivity systems into DELTA(., 2..NPAR+1).
void drhss(double x, double* y, double* yprime, int neq, int neqt, double* e, double* delta, double* dtem,
           const double* wm, double* emat, int* iswork, double* rpar, int* ipar, double cj, const int* iwm,
           double uround, int& ires, DasslRes res);

// DFDP(1..NEQ) = dG/dp_IPARM by a forward difference (DELTA: the base
// residual).
void dfdpj(double x, const double* y, const double* yprime, int neq, double* dtem, int iparm, const double* delta,
           double* dfdp, double* rpar, int* ipar, double uround, int& ires, DasslRes res);

// The installed analytic-matrix and dG/dy' routines.
DasslJac dassl_jac();
DasslDfdyp dassl_udfdyp();

}  // namespace diviva
