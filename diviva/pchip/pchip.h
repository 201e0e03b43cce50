#pragma once
// Monotone piecewise cubic Hermite interpolation.
//
// A piecewise cubic is given by N strictly increasing break points X, values
// F and derivatives D; F and D are stored with stride INCFD (the value at
// X(i) is f[(i-1)*incfd]).  Every failure and warning is returned through
// IERR only; nothing is printed.

namespace diviva {

// Derivatives of a shape-preserving interpolant with boundary conditions
// IC(2), VC(2) and the monotonicity switch SWITCH.  WK needs 2*(N-1) reals.
void dpchic(const int* ic, const double* vc, double sw, int n, const double* x, const double* f, double* d,
            int incfd, double* wk, int nwk, int& ierr);

// Values FE at the NE points XE; IERR > 0 counts extrapolated points.
void dpchfe(int n, const double* x, const double* f, const double* d, int incfd, bool& skip, int ne,
            const double* xe, double* fe, int& ierr);

// Derivatives of a monotone interpolant without boundary conditions; IERR > 0
// counts the changes of direction of the data.
void dpchim(int n, const double* x, const double* f, double* d, int incfd, int& ierr);

// Integral from A to B (IERR 1/2/3 when A/B/both lie outside the data).
double dpchia(int n, const double* x, const double* f, const double* d, int incfd, bool& skip, double a,
              double b, int& ierr);

// Integral between the data points X(IA) and X(IB).
double dpchid(int n, const double* x, const double* f, const double* d, int incfd, bool& skip, int ia, int ib,
              int& ierr);

// One cubic on [X1, X2] at NE points; NEXT(1)/NEXT(2) count points left/right.
void dchfev(double x1, double x2, double f1, double f2, double d1, double d2, int ne, const double* xe, double* fe,
            int* next, int& ierr);

// Integral of one cubic on [X1, X2] from A to B.
double dchfiv(double x1, double x2, double f1, double f2, double d1, double d2, double a, double b, int& ierr);

// Building blocks of dpchic.
void dpchci(int n, const double* h, const double* slope, double* d, int incfd);
void dpchce(const int* ic, const double* vc, int n, const double* x, const double* h, const double* slope, double* d,
            int incfd, int& ierr);
void dpchcs(double sw, int n, const double* h, const double* slope, double* d, int incfd, int& ierr);
double dpchsd(double s1, double s2, double h1, double h2);
double dpchst(double arg1, double arg2);
void dpchsw(double dfmax, int iextrm, double& d1, double& d2, double h, double slope, int& ierr);
double dpchdf(int k, const double* x, double* s, int& ierr);

}  // namespace diviva
