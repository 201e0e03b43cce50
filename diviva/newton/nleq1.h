#pragma once
// NLEQ1: damped affine-invariant Newton method for nonlinear systems F(x) = 0
// with an error-oriented convergence criterion, adaptive damping, optional
// rank-1 (Broyden) updates and dense or banded Jacobian storage; plus its
// kernels (scaling, difference Jacobians, factorisation), its print routines,
// a small timing monitor and the machine constants.
//
// Arrays are passed as pointers to their first element and indexed from 1 in
// the descriptions (IOPT(13) is iopt[nleq::kIoptMprmon]).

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
// Positions of the IOPT, IWK and RWK words, from 0 (iopt[kIoptMode] is
// IOPT(2)).
enum Iopt : int {
  kIoptQsucc = 0,           // (1) 1: successive call, continue the iteration
  kIoptMode = 1,            // (2) 1: stepwise mode, return after every step
  kIoptJacgen = 2,          // (3) Jacobian: 1 user routine, 2 differences, 3 differences with feedback
  kIoptMstor = 3,           // (4) Jacobian storage: 0 full, 1 band
  kIoptMl = 5,              // (6) lower bandwidth
  kIoptMu = 6,              // (7) upper bandwidth
  kIoptIscal = 8,           // (9) 1: the scaling vector is XSCAL as given
  kIoptMprerr = 10,         // (11) print level of the error messages
  kIoptLuerr = 11,          // (12) unit of the error messages
  kIoptMprmon = 12,         // (13) print level of the iteration monitor
  kIoptLumon = 13,          // (14) unit of the iteration monitor
  kIoptMprsol = 14,         // (15) print level of the solution
  kIoptLusol = 15,          // (16) unit of the solution
  kIoptMprtim = 18,         // (19) 1: timing monitor
  kIoptLutim = 19,          // (20) unit of the timing monitor
  kIoptNonlin = 30,         // (31) problem type: 1 linear ... 4 extremely nonlinear
  kIoptQrank1 = 31,         // (32) 1: rank-1 (Broyden) updates allowed
  kIoptOrdinary = 32,       // (33) 1: ordinary Newton iteration
  kIoptQsimpl = 33,         // (34) 1: simplified Newton iteration
  kIoptQnscal = 34,         // (35) 1: no automatic rescaling
  kIoptIbdamp = 37,         // (38) bounded damping strategy
  kIoptIormon = 38,         // (39) convergence-order monitor
  kIoptSolutionForm = 45    // (46) form of the solution print
};
inline constexpr int kIoptWords = 50;
enum Iwk : int {
  kIwkNiter = 0,     // (1) iterations
  kIwkNcorr = 2,     // (3) corrector steps
  kIwkNfcn = 3,      // (4) F evaluations
  kIwkNjac = 4,      // (5) Jacobian evaluations
  kIwkNfcnj = 7,     // (8) F evaluations for difference Jacobians
  kIwkNrejr1 = 8,    // (9) rejected rank-1 steps
  kIwkVersion = 11,  // (12) negative: return the version number here
  kIwkNiwkfr = 15,   // (16) first free position of IWK
  kIwkLxw = 16,      // (17) position in RWK of the scaling vector XW
  kIwkLiwka = 17,    // (18) IWK words in use
  kIwkLrwka = 18,    // (19) RWK words in use
  kIwkIfail = 22,    // (23) failure code of FCN, JAC or the linear solver
  kIwkNitmax = 30,   // (31) iteration limit
  kIwkNew = 32,      // (33) rank-1 steps since the last Jacobian
  kIwkNbroy = 35     // (36) rank-1 steps kept at most
};
enum Rwk : int {
  kRwkConv = 16,     // (17) largest scaled correction of the last step
  kRwkSumx = 17,     // (18) natural level of the last step
  kRwkDlevf = 18,    // (19) level of F
  kRwkFcbnd = 19,    // (20) bound of the damping-factor change
  kRwkFcstart = 20,  // (21) start damping factor; the last one out
  kRwkFcmin = 21,    // (22) least damping factor
  kRwkSigma = 22,    // (23) rank-1 decision parameter
  kRwkSigma2 = 23,   // (24) damping-factor decision parameter
  kRwkAjdel = 25,    // (26) relative difference increment of the Jacobian
  kRwkAjmin = 26,    // (27) threshold of the difference increment
  kRwkEtadif = 27,   // (28) target relative change (Jacobian with feedback)
  kRwkEtaini = 28,   // (29) start relative increment (Jacobian with feedback)
  kRwkFckeep = 50,   // (51) - (54): the iteration state between stepwise calls
  kRwkFca = 51,
  kRwkFcpri = 52,
  kRwkDmycor = 53
};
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

// The system F(x) = 0 as the difference Jacobians evaluate it: FCN, the
// number of unknowns N and the user data handed through to FCN.
struct Nleq1System {
  Nleq1Fcn fcn = nullptr;
  int n = 0;
  double* rpar = nullptr;
  int* ipar = nullptr;
};

// The column increments of the difference Jacobians with feedback: the
// relative increments ETA(N) (adapted in place), their bounds, the aimed-at
// relative change ETADIF of F, and CONV, the largest scaled correction of
// the last step (small CONV accepts a column after one adaptation).
struct Nleq1Feedback {
  double* eta = nullptr;
  double etamin = 0.0;
  double etamax = 0.0;
  double etadif = 0.0;
  double conv = 0.0;
};

// Difference Jacobians of F at X (FX = F(X), XW the scaling vector) into
// A(LDA, N); NFCN counts the evaluations, FU (and U, W for band storage with
// lower bandwidth ML) are scratch N-vectors.  Plain increments
// max(|x_k|, AJMIN, XW_k)*AJDEL, or adaptive increments with feedback.
void n1jac(const Nleq1System& sys, int lda, double* x, const double* fx, double* a, const double* xw, double ajdel,
           double ajmin, int& nfcn, double* fu, int& ifail);
void n1jacb(const Nleq1System& sys, int lda, int ml, double* x, const double* fx, double* a, const double* xw,
            double ajdel, double ajmin, int& nfcn, double* fu, double* u, double* w, int& ifail);
void n1jcf(const Nleq1System& sys, int lda, double* x, const double* fx, double* a, const double* xw,
           const Nleq1Feedback& fb, int& nfcn, double* fu, int& ifail);
void n1jcfb(const Nleq1System& sys, int lda, int ml, double* x, const double* fx, double* a, const double* xw,
            const Nleq1Feedback& fb, int& nfcn, double* fu, double* u, double* w, int& ifail);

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
