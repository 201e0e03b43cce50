#pragma once
// NLEQ1: damped affine-invariant Newton method for nonlinear systems F(x) = 0
// with an error-oriented convergence criterion, adaptive damping, optional
// rank-1 (Broyden) updates and dense or banded Jacobian storage; plus its
// kernels (scaling, difference Jacobians, factorisation), its print routines,
// a small timing monitor and the machine constants.
//
// Arrays are passed as pointers to their first element and indexed from 1 in
// the descriptions (IOPT(13) is iopt[12]).

#include <string_view>

namespace diviva {

// F(x) into f.  ifail: see nleq1 (0 success, 1 halve the damping factor,
// 2 scale it by f[0], negative failure).
using Nleq1Fcn = void (*)(int n, const double* x, double* f, double* rpar, int* ipar, int& ifail);
// Jacobian into a(ldjac, n): dense a(i,j) = dF_i/dx_j; band: row mu+1+i-j of column j.
// ifail is -1 on entry and must be set to 0 or a positive value on success.
using Nleq1Jac = void (*)(int n, int ldjac, const double* x, double* a, double* rpar, int* ipar, int& ifail);

// Driver.  iopt: 50 options; iwk(liwk), rwk(lrwk): work arrays with fixed input
// and output positions; ierr: result code (-1 after a step in stepwise mode).
void nleq1(int n, Nleq1Fcn fcn, Nleq1Jac jac, double* x, double* xscal, double& rtol, int* iopt, int& ierr, int liwk,
           int* iwk, int lrwk, double* rwk, double* rpar, int* ipar);

namespace nleq {
// Positions of the IOPT, IWK and RWK words the callers set, from 0
// (iopt[kIoptMode] is IOPT(2)).
enum Iopt : int {
  kIoptMode = 1,       // (2) 1: stepwise mode, return after every step
  kIoptJacgen = 2,     // (3) Jacobian: 1 user routine, 2 differences, 3 differences with feedback
  kIoptMprerr = 10,    // (11) print level of the error messages
  kIoptMprmon = 12,    // (13) print level of the iteration monitor
  kIoptOrdinary = 32   // (33) 1: ordinary Newton iteration
};
inline constexpr int kIoptWords = 50;
enum Iwk : int { kIwkNitmax = 30 };            // (31) iteration limit
enum Rwk : int { kRwkFcstart = 20, kRwkFcmin = 21 };  // (21), (22) start and least damping factor
}  // namespace nleq

// Input checks and defaults of nleq1.
void n1pchk(int n, const double* x, double* xscal, double& rtol, int* iopt, int& ierr);

// XSCAL(i) = max(|X(i)|, THRESH); rdum is not read.
void smset(int n, double rdum, double thresh, const double* x, double* xscal);

// ---- Kernels ------------------------------------------------------------------
void n1scal(int n, const double* x, const double* xa, const double* xscal, double* xw, int iscal, bool qinisc,
            const int* iopt, int lrwk, double* rwk);
void n1scrf(int n, int m, double* a, double* fw);
void n1scrb(int n, int lda, int ml, int mu, double* a, double* fw);
void n1fact(int n, int lda, int ml, int mu, double* a, const int* iopt, int& ifail, int liwk, int* iwk, int& laiwk,
            int lrwk, double* rwk, int& larwk);
void n1solv(int n, int lda, int ml, int mu, const double* a, double* b, const int* iopt, int& ifail, int liwk,
            int* iwk, int& laiwk, int lrwk, double* rwk, int& larwk);
void n1lvls(int n, const double* dx1, const double* xw, const double* f, double* dxq, double& conv, double& sumx,
            double& dlevf, int mprmon, bool qdscal);
double wnorm(int n, const double* z, const double* xw);
void n1jac(Nleq1Fcn fcn, int n, int lda, double* x, const double* fx, double* a, const double* xw, double ajdel,
           double ajmin, int& nfcn, double* fu, double* rpar, int* ipar, int& ifail);
void n1jacb(Nleq1Fcn fcn, int n, int lda, int ml, double* x, const double* fx, double* a, const double* xw,
            double ajdel, double ajmin, int& nfcn, double* fu, double* u, double* w, double* rpar, int* ipar,
            int& ifail);
void n1jcf(Nleq1Fcn fcn, int n, int lda, double* x, const double* fx, double* a, const double* xw, double* eta,
           double etamin, double etamax, double etadif, double conv, int& nfcn, double* fu, double* rpar, int* ipar,
           int& ifail);
void n1jcfb(Nleq1Fcn fcn, int n, int lda, int ml, double* x, const double* fx, double* a, const double* xw,
            double* eta, double etamin, double etamax, double etadif, double conv, int& nfcn, double* fu, double* u,
            double* w, double* rpar, int* ipar, int& ifail);

// ---- Print routines -------------------------------------------------------------
void n1prv1(double dlevf, double dlevx, double fc, int niter, int newj, int mprmon, int lumon, bool qmixio);
void n1prv2(double dlevf, double dlevx, double fc, int niter, int mprmon, int lumon, bool qmixio, char cmark);
void n1sout(int n, const double* x, int mode, const int* iopt, const double* rwk, int lrwk, const int* iwk, int liwk,
            int mprint, int luout);

// ---- Timing monitor (one table at a time) ------------------------------------------
void monini(std::string_view text, int iounit);
void mondef(int indx, std::string_view name);
void monsrt();
void monon(int indx);
void monoff(int indx);
void monend();
void montor();
// Processor time: always 0 on this platform.
void secon(float& t);

// ---- Machine constants ----------------------------------------------------------------
// 1 smallest normal, 2 largest, 3 EPMACH = 2^-52, 4 2^-51, 5 log10(2), 6 SMALL = 4.94e-32.
double x1mach(int i);
double y1mach(int i);
void i1mcry(int& a, int& a1, int b, int c, int d);

}  // namespace diviva
