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
};

// ---- Stage entry -----------------------------------------------------------

// The ILDM table generator of one data set.  SMF (NHPW) is the state of the
// grid origin; NSYMB the state names (the first NHPW name the state group).
// IERR receives the failure count of the direction fit.
void newgen(int nca, int nhpw, int nc, int ndim, double* smf, const double* smf0, double* rpar, int* ipar, int lrw,
            double* rwork, int liw, int* iwork, int& ierr, const std::string* nsymb);

// ---- Grid origin -------------------------------------------------------------

// Solves vertex IVX of the table from its stored state (PROP, NPROP x .);
// TAUCO (NC x N, ld NC) receives the working parametrisation.  INFO = 0 also
// builds A (N x N), the frozen left basis of the later point solves.  The
// mixing point is returned in RW(1..N).
void calipm(int info, int ivx, int ndim, int nvert, int nprop, double* prop, int* iret, int n, int nc, int nzev,
            int mixfra, int lrv, double* rv, const double* pmat, double* tauco, const double* t, const double* tinv,
            double* a, int liw, int* iw, int lrw, double* rw, int* ipar, double* rpar, int nfiout);

// ---- Cells -------------------------------------------------------------------

// Creates the cell with origin IYC (vertex list IVC out) and evaluates it.
// ICF = 1 when the cell exists, 0 when it was not created.  V (N x NC) and
// PMAT (NC x N) may be refitted by a local update.
void gencel(int icel, int infog, int& icf, int ndim, int n2dim, const int* iyc, int* ivc, int mvert, int& nvert,
            int* icord, int* iret, const int* iunit, const int* ipair, int nprop, double* prop, double* v,
            double* pmat, int mixfra, int infod, int n, int nzev, int nc, const double* b, const double* tinv,
            const double* t, int nrv, double* rv, double* rpar, int* ipar, int lrw, double* rwork, int liw,
            int* iwork, int nfiout, int& ierr);

// Recomputes the failed vertices of an existing cell (INFOG = option
// UpdVert-; 2 also retries boundary vertices inside the domain).
void updcel(int icel, int infog, int& icf, int ndim, int n2dim, const int* iyc, int* ivc, int& nvert, int* icord,
            int* iret, const int* iunit, const int* ipair, int nprop, double* prop, double* v, double* pmat,
            int mixfra, int infod, int n, int nzev, int nc, const double* b, const double* tinv, const double* t,
            int nrv, double* rv, double* rpar, int* ipar, int lrw, double* rwork, int liw, int* iwork, int nfiout,
            int& ierr);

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

// Computes every vertex of the cell with code 10 or 11.  NONEW = the number
// of corners that were new (code 10) on entry.
void calcel(int icel, int ndim, int n2dim, int nprop, double* prop, const int* ivc, int* iret, const int* icord,
            const int* iunit, const int* ipair, const int* iyc, double* v, double* pmat, int mixfra, int infod, int n,
            int nzev, int nc, const double* b, const double* tinv, const double* t, int nrv, double* rv,
            double* rpar, int* ipar, int lrw, double* rwork, int liw, int* iwork, int& ierr, int& nonew, int mvert,
            int nvert);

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
