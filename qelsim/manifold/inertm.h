#pragma once
// Pseudo-time relaxation of a stored manifold grid under reaction and
// diffusion (INERTM): the driver with its dialogue on standard input, the
// right-hand side of all vertices at once, and the data they share.
//
// Arrays are column-major; indices in comments count from 1.

#include <array>
#include <string>

#include "qelsim/manifold/newgen.h"

namespace qelsim {

inline constexpr int mxvrel = 5000;  // vertices of a relaxation grid

// Grid and dialogue answers of the relaxation.  Written by inertm before
// every right-hand side evaluation, read by resinv.
struct Binva {
  int iswit = 0;    // opening word, set to 0 before every evaluation
  double zeta = 0;  // diffusion mode and constant coefficient (first answer)
  double deltat = 0;  // pseudo-time step
  int nvert = 0, n = 0, ndim = 0;
  std::array<int, mxvrel> iretin{};        // vertex codes as handed in (0 = may move)
  std::array<int, 2 * 2 * mxvrel> neigh{};  // NEIGH(2, NDIM, vertex): left, right neighbour, 0 = none
};
extern Binva binva;

// Thermal diffusivity of every vertex (m2/s) from the start grid, left by the
// last right-hand side evaluation (0 unless ZETA < 0).  Written by desinv,
// read by inertm for the table.
struct Bscad {
  std::array<double, mxvrel> dddv{};
};
extern Bscad bscad;

// An answer of a manifold stage's dialogue on standard input outside lo..hi
// (NaN and the infinities included) ends the run with a message naming the
// routine, the answer, its value and `range`, the accepted range as the user
// reads it.
void check_answer(const char* routine, const char* name, double value, double lo, double hi, const char* range);

// The relaxation's dialogue on standard input: "enter zeta,deltat" and
// "enter NSTMAX".  An answer that is missing, unreadable or outside its
// accepted range (|ZETA| <= 1e10, 0 < DELTAT <= 1e10, 0 <= NSTMAX <= 10**6)
// ends the run with a message.
void ask_zeta_deltat(double& zeta, double& deltat);
int ask_nstmax();

// Relaxes the grid of the generator's table G (NDIM 1 or 2, at most 5000
// vertices) and writes the relaxed table to fort.1002 (with MIX) and its
// Tecplot view to fort.1001.  Asks ZETA, DELTAT and NSTMAX on standard input;
// no readable answer ends the run with a message and the abnormal-end banner.
// Of G are read the grid and table (N, NC, CMAT, NDIM, N2DIM, NPROP, PROP,
// NVERT, NCELL, ICORD, IRET, IY, IVERT, SYMPRP) and RPAR, IPAR; NDINV is not
// read.  PROP (NPROP x NVERT) is rewritten from the state group on; IRET
// returns 0 for vertices with all 2 NDIM lattice neighbours, -1 for the
// others.
void inertm(GeneratorTable& g, int ndinv, int mix);

// Pseudo-time derivative F (N x NVERT) of all vertices of the grid in binva.
// NTOT and TIME are not read.
void resinv(int ntot, double time, const double* y, double* f, double* rpar, int* ipar);

// The right-hand side proper: for every vertex with code 0 inside the user
// domain, F = (I - DELTAT Q J)^-1 (Q FC + R Q TR) with FC the source term, TR
// the diffusion term, Q the projector onto the complement of the upwinded
// tangent space of the grid and R the division of rows 1, 3..N by the
// density; F = 0 for every other vertex.  ZETA < -100: diffusion only;
// |ZETA| < 1e-30: source term only; ZETA < 0: fluxes of the transport model
// along the gradients of the start grid; ZETA > 0: constant coefficient.
// The grid, its vertex codes and neighbours, ZETA and DELTAT are those of
// GRID (the relaxation hands binva); Y and F are N x NVERT.  DDD (NVERT)
// receives the diffusivities of the start grid (ZETA < 0).
void desinv(const Binva& grid, int ieq, int nspec, const double* y, double* f, double* rpar, int* ipar, double* ddd,
            int itrm);

}  // namespace qelsim
