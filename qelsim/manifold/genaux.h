#pragma once
// Services that the table generator calls around its growth loop:
//  - the starting table read from fort.93 and the automatic parametrisation
//    of the table coordinates from the slow invariant subspace (starou.cpp);
//  - the global quasi-linearisation F(Z) ~ A Z of the source term by random
//    sampling, with its Schur or SVD split (globql.cpp);
//  - the post-processing of a finished table for flow codes into fort.96
//    (table file) and fort.86 (Tecplot) (prepro.cpp).
//
// Matrices are column-major with the leading dimensions given in the
// comments; indices in comments count from 1.  Unusable input writes its
// message and ends the run with a non-zero exit status.

#include <array>
#include <string>

#include "diviva/ildm/ildm.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/masres.h"

namespace qelsim {

struct GeneratorTable;

// ---------------------------------------------------------------------------
// Starting table and automatic parametrisation (starou.cpp)
// ---------------------------------------------------------------------------

// Written by inpdat: the reaction count of the starting table.
// Not read by other routines of the engine.
struct Lowsys {
  int nreac = 0;
};
extern Lowsys lowsys;

// Reads the table of fort.93 and installs it as the start of a new table of
// dimension NDIM (N2DIM = 2**NDIM corners per cell, N state values, NC
// controlled variables, NX further properties matched by name).  ildmop.imode
// 1 embeds a table of dimension NDIM - 1 as the bottom layer (its vertices'
// codes become 0, the codes NVERT+1..2 NVERT become 10); a larger mode takes
// a table of the same dimension over unchanged.  NCELL, NVERT, NSPECLOW and
// the mesh arrays IY (NDIM x cells), IVERT (N2DIM x cells), ICORD (NDIM x
// vertices), IRET and PROP (NPROP x 5000) are outputs; SYMPRP (NPROP) are
// the new table's names.
void inpdat(GeneratorTable& g, int nx);

// PNEW (M x N, ld M) = the parametrisation PMAT with its non-conserved rows
// NZEV+1..M renewed from the slow invariant subspace of the source term at Y
// (TOLDI, then TOLD: the inverse of the basis, then the basis, both N x N,
// as the generator hands TINV and T): IADD 1 keeps rows NZEV+1..M-1
// and adds one new direction, IADD 0 renews all of them; the new rows are
// normalised so that PNEW(free rows) PMAT(free rows)^T = I.  ildmop.manpar > 0
// returns PMAT unchanged.  WK: LIW, LRW >= N, and the parameter arrays of
// the source term RHS and JAC (the engine's manifold source term unless a
// caller hands another one).
void autpar(int iadd, int n, int nzev, const double* y, const double* toldi, const double* told, int m,
            const double* pmat, double* pnew, const SolverArrays& wk, int msgfil, diviva::SourceRhs rhs = masres,
            diviva::SourceJac jac = masjac);

// PNEW ((M - NZEV) x N, ld M - NZEV): rows orthonormal to the fast Schur
// directions TNEW(:, M+1..N), to the conserved rows PM(1..NZEV, :) and, with
// IADD = 1, equal to the kept rows PM(NZEV+1..M-1, :) followed by one new
// orthonormal direction.  NFAST = N - M.  RW: N (N - M + M + 1) reals at least.
void parmat(int iadd, int n, int m, int nzev, int nfast, const double* pm, const double* tnew, double* pnew, int lrw,
            double* rw, int liw, int* iw, int msgfil);

// ---------------------------------------------------------------------------
// Global quasi-linearisation (globql.cpp)
// ---------------------------------------------------------------------------

// Clock values (year, month, day, offset from UTC in minutes, hour, minute,
// second, millisecond) that seed the random sampling.
using DateTimeSource = std::array<int, 8> (*)();
// Replaces the clock (nullptr restores the system clock); returns the old one.
DateTimeSource set_date_time_source(DateTimeSource source);

// Builds A (N x N) with A X_k = F(X_k) for N random samples X_k between the
// first state of fort.21 and a randomly scaled copy of Y, and splits it after
// the first NS directions: JOB 0 ordered Schur form (B = left basis, rows),
// JOB 1 singular value decomposition (B = U^T, ascending singular values).
// Repeats with a fresh seed, after a pause, until the split shows a gap and
// the fast block at Y is stable.  IERR 0 on return; the failures stop the run.
//
// With KEPT the samples are states a table may hold: points on segments
// from Y to a random state of fort.21 after the one with the largest source
// term (the burnt part of an ignition), moved onto the conserved values
// C XMP of the mixing point (C: the NZEV conserved rows, leading dimension
// LDC).  A repetition in the same millisecond of the clock continues the
// random stream instead of seeding it again with the same value.  They then fill only an affine subspace, and A is the least-squares
// fit there (A Xc = the fitted mean, A D = the fitted slopes on the
// orthonormal basis D of the null space of C) that gives zero on the rest of
// the conserved directions, so that C A = 0.
struct KeptInvariants {
  int nzev = 0;
  const double* c = nullptr;
  int ldc = 0;
  const double* xmp = nullptr;
};
void globql(int job, int n, int ns, const double* y, double* a, double* b, double t, double* rpar, int* ipar,
            int& ierr, diviva::SourceRhs rhs = masres, const KeptInvariants* kept = nullptr);

// Selection sort of V(1..N) into ascending order of modulus (JOB 0; other
// JOB: of the signed values), exchanging the columns of M (N x N, ld N) along.
void sort(int job, int n, double* v, double* m);

// ---------------------------------------------------------------------------
// Table post-processing (prepro.cpp)
// ---------------------------------------------------------------------------

// Start columns of the groups of a processed row, written by isetup:
// 1 coordinate rates, 2 state, 3 rates of the table coordinates, 4 point
// diagnostics, 5 parametrisation rows, 6 diffusion matrix, 7 heat-flux
// coefficients, 8 viscosity (and row length), 9 lattice coordinates,
// 10 eigenvalues (0: absent), 11 state rates.
// Read by preprc.
struct Blocpr {
  std::array<int, 11> w{};
  int& word(int i) { return w[static_cast<std::size_t>(i - 1)]; }
  int word(int i) const { return w[static_cast<std::size_t>(i - 1)]; }
};
extern Blocpr blocpr;

// Post-processes the table G of the generator (its rows PROP, names SYMPRP,
// mesh arrays, the parametrisation CMAT and the basis T, TINV) into fort.96
// and fort.86 and hands it to the table plot.  G.ITRM: transport model of
// trapro; G.NSPEC is overwritten with IPAR(3); NRET: the point diagnostics of
// a row.  The failure code of the last point goes to *G.IERR.
void prepro(GeneratorTable& g, int nret);
// Column layout of a processed row: fills blocpr, returns NS = IPAR(3),
// NE = IPAR(6), IEQ = IPAR(10) and the row length NPROPN.
void isetup(int ndim, int n, int nret, int& ns, int& ne, int& ieq, int& npropn, const int* ipar);

// Column names of a processed row; NAMES are the input table's names (its
// groups taken through blocor).  IGN is not read.
void tabsym(int ndim, int ign, int n, const std::string* names, int nret, int npropn, std::string* symprp);

// Fills PROPN (NPROPN x NVERT) vertex by vertex from the table G: state
// equation IEQ, NS species.
void preprc(const GeneratorTable& g, int ieq, int ns, int nret, int npropn, double* propn);

}  // namespace qelsim
