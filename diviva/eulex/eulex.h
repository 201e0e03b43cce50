#pragma once
// EULEX: explicit extrapolation integrator for non-stiff systems
// y' = f(t, y).  Each basic step is split into 1, 2, 3, ... explicit Euler
// substeps whose results are extrapolated to zero substep size; order and
// step size follow the work per unit step.
//
// eulex(N, FCN, T, Y, TEND, TOL, HMAX, H, KFLAG, ICALL, RPAR, IPAR)
//   KFLAG in: 0 quiet, 1 or 3 integration monitor, >= 2 solution print.
//   KFLAG out: unchanged on success; -1 N < 1 or no storage for N equations
//   (the working storage is sized to N); -2 too many steps; -3 too many
//   step reductions in one step; -4 step size no longer changes T;
//   IFAIL - 100 when FCN failed.  ICALL = 0: integrate to TEND; != 0:
//   return after one accepted step.  H on return: the proposed next step
//   (0 after a failure).
//
// THABS: the threshold below which a component's error is measured
// absolutely (the least error weight, also the weight of a component that
// starts at zero): 1 for systems scaled to about 1; a caller whose
// components are small (concentrations in mol/m3) passes ATOL/RTOL, so that
// TOL bounds their errors the way its other integrators bound them.
//
// eulrel: the variant with a relaxed Euler substep h/(1+h), 300000 steps per
// call, and the current substep size published in `bhjeul`.

namespace diviva {

// Right-hand side DY(1..N) = f(T, Y).  IFAIL is 0 on entry; any other value
// ends the integration with KFLAG = IFAIL - 100.
using EulexFcn = void (*)(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail);

void eulex(int n, EulexFcn fcn, double& t, double* y, double tend, double& tol, double& hmax, double& h, int& kflag,
           int icall, double* rpar, int* ipar);
void eulex(int n, EulexFcn fcn, double& t, double* y, double tend, double& tol, double& hmax, double& h, int& kflag,
           int icall, double* rpar, int* ipar, double thabs);

void eulrel(int n, EulexFcn fcn, double& t, double* y, double tend, double& tol, double& hmax, double& h,
            int& kflag, int icall, double* rpar, int* ipar);

// The largest magnitudes that eulex keeps from call to call (they enter the
// error weights of every later call) start again from 0, as when the
// program starts.  A caller that integrates an unrelated problem one step
// per call (a new data set) calls it before its first step, so that its
// error weights do not depend on what was integrated before.
void eulex_forget_magnitudes();

// Substep size of the current extrapolation row of `eulrel`.
// Written and read by eulex.
struct Bhjeul {
  double hj = 0.0;
};
extern Bhjeul bhjeul;

// Test problem y1' = -y2, y2' = -sqrt(y2^2 + 1)/(t + 25), and its driver:
// integrates it from 0 to -20 (TOL = H = 1e-5, monitor on) and lists
// "SOLUTION AT T=" with the end point; the driver program ends after it.
void fcn(int n, double t, const double* y, double* dy);
void teseul();

// Helpers shared by both integrators.
// NJ(1..M) = 1, 2, ..., M.
void exseq(int m, int* nj);
// sqrt(sum (DY(i)/YWGT(i))^2 / N).
double exerrn(const double* dy, int n, const double* ywgt);

}  // namespace diviva
