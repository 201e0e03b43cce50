#pragma once
// Integration of the fast subsystem of the chemical source term: the state
// moves only along the fast invariant subspace of the source-term Jacobian,
// the slow part of the source term removed, so that it relaxes onto the slow
// manifold with its slow coordinates fixed.
//
// Matrices are N x N, column-major with leading dimension N.

#include <vector>

namespace qelsim {

// Fixed basis used for every state when the option LocJac-- is set.
// Written by intfas, read by fasres.
struct Bhel {
  std::vector<double> basfix;
};
extern Bhel bhel;

// Given basis TOLD and its inverse TOLDI handed to the basis routine.
// Written by intfas, read by fasres.
struct Bscrs {
  std::vector<double> toldi, told;
};
extern Bscrs bscrs;

// Integrates the fast subsystem from time 0 to TEND with LIMEX; Y is the
// start state on entry and the final state on return.  A5 is not read.
// TEND <= 0 returns Y unchanged.  A failure of the integrator writes " IJOB",
// its code and " STOP forced" on MSGFIL and ends the run (non-zero status).
void intfas(int n, double* y, double tend, int msgfil, double a5, double* rpar, int* ipar, const double* basfix,
            const double* toldi, const double* told);

// LIMEX mass matrix: the identity in coordinate form.
void faslef(int n, double* b, int* ir, int* ic);
// LIMEX right-hand side: fasres; a failed evaluation sets IFCN = 9.
void fasrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* iwu);
// F = the fast part of the source term at Y, with NZEV = IPAR(7) and
// NC = IPAR(11); IERR = 9 when it cannot be formed, else 0.
void fasres(int n, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr);
// The bases (N x N each) that the fast subsystem may be projected with in
// place of those of the source-term Jacobian: a given basis TOLD with its
// inverse TOLDI, and the fixed basis BASFIX of the option LocJac--.
struct FastBases {
  const double* toldi = nullptr;
  const double* told = nullptr;
  const double* basfix = nullptr;
};

// F = VR(:, NC+1..N) VL(NC+1..N, :) f(Y), the bases of the source-term
// Jacobian at Y (or the fixed basis BASFIX with LocJac--, or the given basis
// TOLD, TOLDI when NC = NZEV, all of BASES).  IEREXD: 0, 1 the basis failed,
// 2 the source term failed, 3 BASFIX is singular (F then unset).  IERR is not
// used; WR, WI (N) receive the eigenvalues.
void fasdes(int n, int nc, int nzev, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr,
            double* wr, double* wi, const FastBases& bases, int msgfil, int& ierexd);

}  // namespace qelsim
