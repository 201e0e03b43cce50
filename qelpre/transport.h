#pragma once
// Transport step of the preprocessor: molecular parameters of the species
// from the transport database fort.1, temperature fits of the pure-species
// viscosity and conductivities and of the binary diffusion coefficients, and
// the transport block of the problem file.  Two-dimensional arrays are
// column-major: XLAM/XLMO/ETA(4, NS), DJK(4, NS, NS); `thermo` is the NASA
// data of the species (Thermo, steps.h).

#include <string>
#include <vector>

#include "qelpre/steps.h"

namespace qelpre {

struct Run;

// Whole transport step for the species of the run (names, molar masses in
// kg/mol, NASA data, flags test, tso, newmol).  Partitions rw (22 NS + 4
// NS^2 words), iw (NS words) and lw (NS flags); any failure writes its
// message and the GENSPD banner and ends the program.  tlow/thigh the fit
// range in K; ppoi is handed on and not used.
void genspd(const Run& run, int nudb, int nfile3, int nfile6, const double* ppoi, double tlow, double thigh,
            bool& lgoon, int lrw, double* rw, int liw, int* iw, int llw, bool* lw);

// The molecular parameters of the species as the transport database gives
// them, species i at index i - 1.  A view: the arrays belong to the caller
// (the transport step's work arrays).
struct MolecularParameters {
  int* nlinm = nullptr;     // geometry index: 0 atom, 1 linear, 2 nonlinear molecule
  double* xmolg = nullptr;  // molar mass from the database, g/mol (listing only)
  double* sig = nullptr;    // collision diameter sigma, Angstrom
  double* eps = nullptr;    // well depth epsilon/k, K
  double* di1 = nullptr;    // dipole moment, Debye
  double* di2 = nullptr;    // polarizability, cubic Angstrom
  double* di3 = nullptr;    // rotational relaxation collision number at 298 K
  double* tlimi = nullptr;  // tlimi, al, bl, zrinf: set to 0 by the reader, not used by the fits
  double* al = nullptr;
  double* bl = nullptr;
  double* zrinf = nullptr;
  bool* found = nullptr;    // the species has a database line
};

// The temperature fits of the transport properties, four coefficients of
// ln(value) as a cubic in ln(T) each: XLAM/XLMO/ETA(4, NS) conductivity, its
// translational part and viscosity of every species, DJK(4, NS, NS) the
// binary diffusion coefficients of every pair (k <= j).  A view into the
// caller's arrays.
struct TransportFits {
  double* xlam = nullptr;
  double* xlmo = nullptr;
  double* eta = nullptr;
  double* djk = nullptr;
};

// Reads the database lines "(A8,I2,6F10.3)" of the species of the run into mp:
// the database on unit `nudb` is walked once into memory (walk_text), and
// every line is read from the walk with its kind (data::transport_line_kinds).
void genspe(int ns, int nudb, int nfile6, const std::string* nsymb, const MolecularParameters& mp, bool& lgoon,
            int test, int newmol);
// The same from a walk of unit `nudb` made before (the unit is only named in
// the notes): no file is read.
void genspe(int ns, const TextWalk& walk, int nudb, int nfile6, const std::string* nsymb,
            const MolecularParameters& mp, bool& lgoon, int test, int newmol);

// Fits and transport records of the problem file for the species of the run
// (names, molar masses, NASA data, flags test, tso, newmol).
void gentra(const Run& run, double tlow, double thigh, const double* ppoi, int nfile6, int nfile3,
            const MolecularParameters& mp, TransportFits& fits, bool& lgoon);

// Conductivity, translational conductivity and viscosity fits of every
// species into fits.xlam, fits.xlmo, fits.eta (xmolg: the molar masses of
// the fits in g/mol).
void genlam(int ns, int ntu, int nto, const Thermo& thermo, const double* xmolg, const MolecularParameters& mp,
            const std::string* nsymb, int nfile6, TransportFits& fits, bool& lgoon, int test, int tso, int newmol);

// Binary diffusion fits of every species pair (k <= j; xmolg: the molar
// masses of the fits in g/mol).
void gendif(int ns, const MolecularParameters& mp, const double* xmolg, const std::string* nsymb, int ntu, int nto,
            int nfile6, double* djk, bool& lgoon, int test, int tso, int newmol);

// Least-squares fit of ln v as a polynomial of degree n - 1 in ln t.
// a(m, n), w1(m), w2(m) are work; errmax is the largest relative deviation,
// imax its point (1-based).
void logfit(int m, int n, const double* t, const double* v, double* vfit, double* coef, double& errmax, int& imax,
            int nfile6, double* a, double* w1, double* w2, bool& ok, int test);

// Least squares A x = y by the normal equations and a packed Cholesky
// factorisation (at most ncap unknowns).
void iniagl(const double* a, const double* y, int m, int n, double thresh, double* x, bool& ok, int ncap,
            int nfile6);

// Reduced collision integral of the Stockmayer potential: kind 1 gives
// Omega(1,1)*, kind 2 Omega(2,2)*.  ok false (message written) outside the
// table.
double mxiome(int kind, double tstar, double dstar, int nfile6, bool& ok);

// One grid point of the collision-integral table behind mxiome.
struct CollisionCell {
  double tstar, dstar, omega11, omega22;
};

// The whole table, reduced temperature by reduced temperature and within each
// by increasing reduced dipole moment.
std::vector<CollisionCell> collision_table();

// Blended three-point interpolation.
void mxiint(double x, const double* xs, const double* ys, double& result);

// Ratio F(298)/F(T) of Parker's function for the rotational collision number.
void mxipar(double t, double epsk, double& ratio);

}  // namespace qelpre
