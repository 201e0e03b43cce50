#pragma once
// The chemical source term of the manifold stages in conserved state
// variables, its analytic Jacobian, the LIMEX adapters, and the small
// services that hand the manifold code the stored parametrisation data.
//
// State Y (N = NS + 2 values): Y(1) specific enthalpy (IEQ 1, 2) or
// temperature (IEQ 5, 6), Y(2) pressure (IEQ 1, 5) or density (IEQ 2, 6),
// Y(3..) specific mole numbers (mol/kg).  IEQ = IPAR(10), NS = IPAR(3).

#include <array>

namespace qelsim {

// Properties of the last evaluated point: 1 temperature (K), 2 density
// (kg/m3; pressure in Pa when IEQ is 2 or 6), 3 mean molar mass (kg/mol),
// 4 and 5 zero.  Written by every successful masres call.
// Read by the point solver (manpoi).
struct Binfm {
  std::array<double, 5> w{};
  double& tl() { return w[0]; }
  double& rhopl() { return w[1]; }
  double& wmean() { return w[2]; }
};
extern Binfm binfm;

// F = dY/dt at Y (rows 1 and 2 zero), plus omega (xmixp - Y) when the
// relaxation coefficient of bmix is non-zero.  T is not read.  IERR 0, or 1
// when the state cannot be converted (F and binfm then untouched).
void masres(int n, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr);
// DFDY (N x N, leading dimension N) = dF/dY at Y; F is not used.
void masjac(int n, double t, const double* y, double* f, double* dfdy, double* rpar, int* ipar, int& ierr);
// The analytic Jacobian proper (counts of the mechanism store passed in).
void masjai(int ieq, int n, int ns, int nr, int nm, int ng, const double* y, double* f, double* dfdy, double* rpar,
            int* ipar, int& ierr);
// LIMEX mass matrix: the identity in coordinate form.
void maslef(int n, double* b, int* ir, int* ic);
// LIMEX right-hand side: masres; a conversion failure is not passed on.
void masrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* iwu);

// K = the number of linear domain constraints.
void getnum(int& k);
// A(1..N) = coefficient row ITARG of the domain constraints.
void gettar(int n, int itarg, double* a);
// A (N x M, leading dimension N) = the first M direction vectors of bmix,
// V(1..N) = the mixing-point state.
void getvdi(int n, int m, double* a, double* v);

// NLEQ1 Jacobian placeholder for solves with difference Jacobians; ends the
// run with a message if it is ever called.
void jac(int n, int ldjac, const double* x, double* dfdx, double* rpar, int* ipar, int& ifail);

}  // namespace qelsim
