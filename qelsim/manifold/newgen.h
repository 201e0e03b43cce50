#pragma once
// The ILDM table generator: the stage entry `newgen`, the solve of the grid
// origin (calipm), the creation, repair and evaluation of the cells of the
// table (gencel, updcel, calcel), and the parametrisation services of the
// manifold stages (inierv, conpar, getpac).
//
// Matrices are column-major with the leading dimensions named in the
// comments; indices in comments count from 1.  Fatal conditions write their
// message and end the run with a non-zero status.

#include <string>
#include <vector>

#include "qelsim/manifold/manifold.h"

namespace qelsim {

// Starting-vertex choice of the cell evaluation: 0 the default, otherwise the
// neighbour best aligned with the direction to its mixing point.
// Written by newgen; read by celcal.
struct Bigeni {
  int igeni = 0;
};
extern Bigeni bigeni;

// Check switch of the point solver (word 1 set to 2 by the table layout).
// Written by the table layout (nsetup); read by newgen and celcal.
struct Bichkd {
  int ichkd[1] = {0};
};
extern Bichkd bichkd;

// Capacity of the table the generator keeps in memory.
inline constexpr int ngrows = 5000;  // cells and vertices

// The in-memory table and working data of the generator while it runs; the
// stored-table modes receive it whole.
struct GeneratorTable {
  int nca = 0, mode = 0;  // data set; generator mode (ildmop word 2)
  int n = 0, nc = 0, ndim = 0, n2dim = 0, nzev = 0, mixfra = 0, nspec = 0, nprop = 0, iscvar = 0, itrm = 0;
  int ncell = 0, nvert = 0, nverto = 0, nspeclow = 0;
  std::vector<int> iy, ivert, icord, iret, iunit, ipair, kons;
  std::vector<double> prop, cmat, t, tinv, b, scal, pmat, v, rv;
  std::vector<std::string> symprp;
  double* rpar = nullptr;
  int* ipar = nullptr;
  int lrw = 0, liw = 0;
  double* rwork = nullptr;
  int* iwork = nullptr;
  int* ierr = nullptr;
  // The work arrays and the source term's parameters the solvers run with.
  SolverArrays solver_arrays() const {
    return {.liw = liw, .iw = iwork, .lrw = lrw, .rw = rwork, .rpar = rpar, .ipar = ipar};
  }
};

// ---- Stage entry -----------------------------------------------------------

// The ILDM table generator of one data set.  SMF (NHPW) is the state of the
// grid origin; NSYMB the state names (the first NHPW name the state group).
// IERR receives the failure count of the direction fit.
void newgen(int nca, int nhpw, int nc, int ndim, double* smf, const double* smf0, double* rpar, int* ipar, int lrw,
            double* rwork, int liw, int* iwork, int& ierr, const std::string* nsymb);

// Option LaLoop: how the growth of a table goes on after its first cells, and
// how a finished table is cleaned.  Negative values skip the growth sweeps of
// a table of at most two cells and clean the table after its closing sweep.
enum LaLoop : int {
  kLaLoopGrow = 0,          // growth sweeps until no cell is added
  kLaLoopCloseFirst = 1,    // the first sweep already closes the table over all cells
  kLaLoopSkipFailed = 2,    // sweeps over all cells that skip cells with a failed vertex
  kLaLoopContinue = 3,      // continue with the completed solution over all cells
  kLaLoopVertexCheck = -1,  // the vertex check (chkver)
  // -2 to -8: deletion passes (delcel) with the mode named; below -8 as -2.
  kLaLoopDeleteBoundaryOutside = -2,
  kLaLoopDeleteOverThreshold = -3,
  kLaLoopDeleteFailedInUserDomain = -4,
  kLaLoopDeleteNeighbourCheck = -5,
  kLaLoopDeleteFailedAllInUserDomain = -6,
  kLaLoopDeleteAllInUserDomain = -7,
  kLaLoopDeleteBadCorner = -8
};

// ---- Grid origin -------------------------------------------------------------

// Solves vertex IVX of the table G from its stored state; TAUCO (NC x N, ld
// NC) receives the working parametrisation, fitted from the stored one (CMAT).
// INFO = 0 also builds B (N x N), the frozen left basis of the later point
// solves.  The mixing point is returned in RWORK(1..N).
void calipm(GeneratorTable& g, int info, int ivx, double* tauco, int nfiout);

// ---- Cells -------------------------------------------------------------------

// Option UpdVert-: the corners that the repair of a cell recomputes.
enum UpdVert : int {
  kUpdVertFailed = 1,       // failed corners (codes other than 0 and -1)
  kUpdVertWithBoundary = 2  // also boundary corners (-1) now inside the domain
};

// Creates cell ICEL of G with origin IY(:, ICEL) (vertex list IVERT(:, ICEL)
// out) and evaluates it; INFOD is the direction mode of the local update.
// ICF = 1 when the cell exists, 0 when it was not created.  V and PMAT may be
// refitted by a local update.
void gencel(GeneratorTable& g, int icel, CellAcceptance infog, int& icf, int infod, int nfiout);

// Recomputes the failed vertices of an existing cell (INFOG = option
// UpdVert-).
void updcel(GeneratorTable& g, int icel, int infog, int infod, int nfiout);

// ---- Physical states -----------------------------------------------------------

// Names of the state components (enthalpy, pressure, species), for the listing
// of vertices turned away as unphysical.  Set by the generator.
struct Bvnam {
  std::vector<std::string> names;
};
extern Bvnam bvnam;

// Largest negative specific mole number (mol/kg) taken as round-off of a
// solved state.
inline constexpr double kNegativeMoleTolerance = 1e-9;

// Why a solved state of the chemical source term cannot be a table vertex:
// a specific mole number below -kNegativeMoleTolerance, or a temperature
// outside the range that the thermodynamic data of every species cover.  The
// text names the (most negative) species or the temperature; it is empty for
// a physical state and for states of a model source installed in mansrc.
std::string unphysical_state(int n, const double* x, double temperature);

// Computes every vertex of cell ICEL with code 10 or 11.  NONEW = the number
// of corners that were new (code 10) on entry.
void calcel(GeneratorTable& g, int icel, int infod, int& nonew);

// ---- Parametrisation services ------------------------------------------------

// T (N x N) = an orthonormal basis whose first M columns span the M stored
// conserved directions; TINV = T^-1.
void inierv(int n, int m, double* tinv, double* t);

// PMAT (M x N, ld M) = the stored parametrisation, with the NMIX mixing
// directions split off as the last of the first NZEV coordinates.
void conpar(int n, int nzev, int nmix, int m, double* pmat, int msgfil);

// V (NZEV x NMIX, ld NZEV) = the first NZEV rows of P0 (M x N, ld M) applied
// to the stream differences chi(., i+1) - chi(., 1).
void getpac(int m, int nzev, int n, int nmix, const double* p0, double* v);

}  // namespace qelsim
