#pragma once
// Manifold set-up of the engine: the global data blocks of the manifold
// parametrisation (conserved and controlled quantities, domain constraints,
// mixing streams and points), their reading from the problem file, the
// in-memory ILDM table layout, the table file, the domain checks, the cell
// lattice bookkeeping and the vertex neighbours of a table.
//
// Matrices are column-major with the leading dimensions given in the
// comments; indices in comments count from 1.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/problem/fort3.h"

namespace qelsim {

struct GeneratorTable;  // the generator's in-memory table (newgen.h)
struct PointValues;     // the values of one solved manifold point (manpoi.h)

// The caller's arrays that a solver of the manifold stages works in: the
// integer and real work space (LIW, LRW words) and the parameter arrays
// RPAR/IPAR that it hands through to the source term.  They travel together
// down to NLEQ1 and the source term.
struct SolverArrays {
  int liw = 0;
  int* iw = nullptr;
  int lrw = 0;
  double* rw = nullptr;
  double* rpar = nullptr;
  int* ipar = nullptr;
};

// ---------------------------------------------------------------------------
// Global data blocks
// ---------------------------------------------------------------------------

inline constexpr int mxhpw = 804;     // room for a manifold state
inline constexpr int lcmat = 16080;   // room of the controlled-quantity matrix (20 x 804)
inline constexpr int lcmati = 8010;   // room of the conserved-quantity matrix
inline constexpr int lalim = 80100;   // room of each domain-constraint matrix
inline constexpr int mndm = diviva::fort3::kMaxControllingVectors;       // controlling vectors a problem file may carry
inline constexpr int mnlit = diviva::fort3::kMaxDomainLimits;      // domain (and user-domain) limits a problem file may carry

// Controlled quantities cmat (NC x NHPW, ld NC) and, directly after it, the
// conserved quantities cmati (NHPW x NCS, ld NHPW).
// Written by the manifold set-up (setmat, through inildm) when the header is read;
// read by conpar and the stage call-up (manifold_stages).
struct Bicmat {
  std::array<double, lcmat> cmat{};
  std::array<double, lcmati> cmati{};
};
extern Bicmat bicmat;

// Scaling values of the controlled variables: ecva(i, k) at ecva[(i-1) + 2(k-1)].
// Written by the manifold set-up (setmat); not read by other routines yet.
struct Becva {
  std::array<double, 2 * 32> ecva{};
  double& at(int i, int k) { return ecva[static_cast<std::size_t>((i - 1) + 2 * (k - 1))]; }
};
extern Becva becva;

// Linear domain constraints a_k . x >= b_k: alim (NLIM x NHPW, ld NLIM),
// blim(1, k) the lower bound, blim(2, k) the target value.
// Written by the manifold set-up (setmat, through inildm); read by evbres and masres.
struct Blimit {
  std::array<double, lalim> alim{};
  std::array<double, 2 * 100> blim{};
  int nlim = 0;
  double& b(int i, int k) { return blim[static_cast<std::size_t>((i - 1) + 2 * (k - 1))]; }
};
extern Blimit blimit;

// User domain constraints, same layout.
// Written by the manifold set-up (setmat, through inildm); read by evbres.
struct Bulimi {
  std::array<double, lalim> aulim{};
  std::array<double, 2 * 100> bulim{};
  int nulim = 0;
  double& b(int i, int k) { return bulim[static_cast<std::size_t>((i - 1) + 2 * (k - 1))]; }
};
extern Bulimi bulimi;

// Mixing streams: echi (10 x 7) element vectors, chi (804 x 7) stream states,
// chirg (6 x 2) coordinate ranges, then mixfra, ivh, ivp.
// Written by the manifold set-up (setmat); read by the main program (NDIM), the
// stage call-up, conpar, getmp, mangen and simman.
struct Bchis {
  std::array<double, 10 * 7> echi{};
  std::array<double, mxhpw * 7> chi{};
  std::array<double, 6 * 2> chirg{};
  int mixfra = 0;
  int ivh = 0;
  int ivp = 0;
  double& e(int i, int j) { return echi[static_cast<std::size_t>((i - 1) + 10 * (j - 1))]; }
  double& c(int i, int j) { return chi[static_cast<std::size_t>((i - 1) + mxhpw * (j - 1))]; }
  double& rg(int i, int j) { return chirg[static_cast<std::size_t>((i - 1) + 6 * (j - 1))]; }
};
extern Bchis bchis;

// Least-squares map of the streams, CVB (MIXFRA+1 x NE+2, ld 10).
// Written by the manifold set-up (setmat); not read by other routines yet.
struct Bcvb {
  std::array<double, 10 * 10> cvb{};
  double& at(int i, int j) { return cvb[static_cast<std::size_t>((i - 1) + 10 * (j - 1))]; }
};
extern Bcvb bcvb;

// Relaxation coefficient, mixing point, additional point and the direction
// vectors vdi (804 x 4) of the parametrisation.
// Written by the manifold set-up (setmat: omega, points), inivdi (directions) and
// simman (omega); read by dircel, getmp and masres.
struct Bmix {
  double omega = 0;
  std::array<double, mxhpw> xmixp{};
  std::array<double, mxhpw> xaddp{};
  std::array<double, mxhpw * 4> vdi{};
};
extern Bmix bmix;

// Written by the manifold set-up (setmat), switched off for a while by newgen
// (the table layout with mixture fractions); read by setmat and getmp.
struct Bimixp {
  int ipmix = 0;  // number of given mixing points (0 = none)
};
extern Bimixp bimixp;

// Reduced-mechanism lists of the problem file: the reactions in partial
// equilibrium, the quasi-steady species and the zero-rate species, stored one
// after the other in `list`, list k starting at start[k-1] (1-based).
// Written by the manifold set-up (setmat); not read by other routines yet.
struct Breduc {
  int npe = 0, nqs = 0, nzc = 0;
  std::array<int, 3> start{};
  std::vector<int> list;
};
extern Breduc breduc;

// Start rows of the groups of a vertex property row.
// Written by the table layout (nsetup, tabrou); read by the table generator and
// every routine that reads or writes table rows (anahiera, celcal, chkver, inertm,
// manpoi, newgen, prepro, tabmodes, xxxin).
struct Blocor {
  int ilcoor = 0, ilstat = 0, ilrate = 0, ilpar = 0, ilp = 0, nlp = 0, ileig = 0;
};
extern Blocor blocor;

// ---------------------------------------------------------------------------
// Manifold set-up matrices (setmat.cpp)
// ---------------------------------------------------------------------------

// The vectors of the set-up records, N words each, in the caller's arrays:
// the element vectors RVE (N x NE), NGVE controlling vectors GVE, NLS
// domain-limit vectors XLIM and NULS user-domain-limit vectors UXLIM.
struct SetupVectors {
  double* rve = nullptr;
  int ngve = 0;
  double* gve = nullptr;
  int nls = 0;
  double* xlim = nullptr;
  int nuls = 0;
  double* uxlim = nullptr;
};

// The matrices the set-up builds, in the caller's arrays (the size of each
// span is its room): the conserved quantities CMATI (NHPW x NCS, ld NHPW),
// the controlled quantities CMAT (NC x NHPW, ld NC) and the constraints of
// the domain ALIM (NLIM x NHPW, ld NLIM) and of the user domain AULIM (NULIM
// x NHPW, ld NULIM).
struct SetupMatrices {
  int nhpw = 0, nc = 0, ncs = 0, nlim = 0, nulim = 0;
  std::span<double> cmat{}, cmati{}, alim{}, aulim{};
};

// Reads the set-up records of the problem file into V (room for mndm
// controlling and mnlit limit vectors).  ecva, blim and bulim point to the
// third column of their blocks.  ierr = 0, 2 on a read error or end of file,
// 3 when a count exceeds mndm or mnlit (message on unit 6).
void genpma(int unit, int n, int ne, SetupVectors& v, double* ecva, int mndm, double* blim, double* bulim, int mnlit,
            int& ierr);

// Builds the conserved, controlled and domain-constraint matrices M from the
// set-up vectors V for N species and NE elements.  A room too small or an
// unknown IEQ is reported on MSGFIL and M is left incomplete.
void setmat(int msgfil, int ieq, SetupMatrices& m, int n, int ne, const SetupVectors& v);

// setmat, then IPAR(2) = NHPW and IPAR(11) = NC.
void inildm(int n, int ieq, SetupMatrices& m, int ne, const SetupVectors& v, int* ipar, int msgfil);

// Orthonormal N x N basis B whose first M columns span the M given vectors.
void orbas(int n, int m, int lda, const double* a, int ldb, double* b, int lrw, double* rw, int liw, int* iw, int iopt,
           int& ierr);
// Transposes the leading N x N block of A in place.
void dtrad(int n, int ld, double* a);
// Matrix products C.B (job != 0) or A.C.B (job = 0); stops the run on an error.
void promat(int job, int n, int m, const double* a, const double* b, const double* c, int ndim, double* res, int liw,
            int* iw, int lrw, double* rw, int msgfil);
// Cyclic row/column permutation of A into B.
void permat(int job, int n, int m, const double* a, double* b);

// The manifold set-up section of the problem header (option State): set-up
// records, matrices, table set-up, streams, mixing and additional points, the
// least-squares map of the streams and the reduced-mechanism lists.  Every
// failure writes a message and ends the run abnormally.
void read_manifold_setup(int unit3, int unit6, int nspec, int ne, int ieq, int* ipar);

// Scaling values of the N table coordinates, the first M reaction coordinates.
void getscv(int n, int m, double* scal);

// ---------------------------------------------------------------------------
// Table layout (tabrou.cpp)
// ---------------------------------------------------------------------------

inline constexpr int mnprop = 4200;  // longest property row
inline constexpr int mcell = 5000;   // cells of a table
inline constexpr int mvert = 5000;   // vertices of a table

void nsetup(int mode, int ndim, int nc, int nhpw, int nzev, int mixfra, int nrv, std::string* symprp, int* ipar,
            int* bichkd, double* scal, int& nprop);
void tabsyg(int ndim, int nhpw, const std::string* names, int nrv, const std::string* rvnames, int nprop,
            std::string* symprp);
// A stored table whose state columns (NHPW names from TABLE_NAMES) are not
// those of the problem (NAMES, in state order) holds other states, and one
// written for another number of reactions (NREAC, from its file) lies on the
// manifold of another mechanism: the message names the first component that
// differs, or both reaction counts, with WHAT ("ILDM TABLE", "RESTART
// TABLE") and the table's file, and the run ends.
void refuse_foreign_table(const char* what, const std::string& file, int nreac, int nhpw,
                          const std::string* table_names, const std::string* names);
// Where a stored table is read into the generator: the restart file of a
// table being grown (fort.94), or the start table of a new one (fort.93).
enum class StoredTableUse { restart, start };
// A stored table holds states of NSPEC species and rates of NREAC reactions
// (its header's counts): one written for another species count than the data
// set's (OWN_NSPEC) or for another number of reactions than the mechanism's
// belongs to another mechanism, and its values would be taken for this one's.
// Returns true when both counts are this data set's; otherwise writes what
// differs (for the restart first " Species number inconsistent for rest.
// ILDM", for the start table " Species number inconsistent for start table"
// when the species differ, then the counts with the file) and returns false:
// the caller ends the run.
bool table_of_this_mechanism(StoredTableUse use, const std::string& file, int nspec, int own_nspec, int nreac);
// Stores the solved point V as vertex IV of the table G (column IV of
// G.prop): the table coordinates (the last NDIM controlled values reached),
// the state, its source term, the diagnostics with the vertex code G.iret(IV)
// as flag, and the eigenvalues.  ICEL is the cell being evaluated.
void stoval(GeneratorTable& g, int iv, const PointValues& v, int icel);
// The 15 names of the point diagnostics.
const std::array<std::string, 15>& diagnostic_names();

// ---------------------------------------------------------------------------
// Table file and domain checks (evbres.cpp)
// ---------------------------------------------------------------------------

// Room of the arrays a caller hands to the table-file reader.
struct TableCapacity {
  int ncell = mcell;         // columns of IY and IVERT
  int nvert = mvert;         // columns of ICORD and PROP, entries of IRET
  int nprop = mnprop;        // rows of PROP and entries of SYMPRP
  int nspec = mxhpw - 2;     // species of a state
  int ncmat = lcmat;         // entries of CMAT
};

// Writes (IOMODE >= 1) or reads (IOMODE < 1) an ILDM table file.  Reading
// checks every count of the file against CAP (the default room of a table
// when null; PROP and SYMPRP then against the caller's NPROP on entry) before
// anything is stored: a file that does not fit ends the run with a message
// naming the file and the count.
void iogpar(int iomode, int unit, int& nprop, int& ncel1, int& ncel2, int& nvert, int& ndim, int n2dim, int& nspec,
            int& nreac, int* iy, int* ivert, int* icord, int* iret, double* prop, std::string* symprp, double* cmat,
            int& mix, int nc, const TableCapacity* cap = nullptr);

// A table whose properties (NPROP rows of leading dimension LDPROP, NVERT
// vertices) or parametrisation (NCMAT values) hold an infinite or NaN value
// is not written: the run ends with a message naming the file, the property
// and the vertex, and the file on UNIT keeps what it held.
void refuse_non_finite_table(int unit, int nprop, int ldprop, int nvert, const double* prop,
                             const std::string* symprp, long long ncmat = 0, const double* cmat = nullptr);

void chkdom(int mode, int n, const double* xold, double* x, int& irch, double& vhit, double& alpha);
void chkudo(int n, const double* x, int& irch);

// ---------------------------------------------------------------------------
// Cell lattice bookkeeping (evbaux.cpp)
// ---------------------------------------------------------------------------

void uniset(int ndim, int n2dim, int* iunit, int* ipair);
void ifnver(int iort, int iv, int ndim, int n2dim, const int* ivc, const int* iret, const int* iunit, int& nnv,
            int* ivnb);
void neicel(int icel, int ndim, int& ncell, int mcell, int* iy, int nfiout, int& info);

// Acceptance mode of a new cell's vertex list (crecel's INFO, the generator's
// INFOG): what the corners that already exist as vertices must be.
enum class CellAcceptance : int {
  all_found_solved = 0,    // every existing corner solved (also when none exists)
  some_found_solved = 1,   // at least one existing corner solved
  all_found_settled = 2,   // every existing corner solved, on the boundary or failed (code <= 0)
  some_found_settled = 3,  // at least one existing corner with code <= 0
  always = 4,
  all_corners_exist = 5,   // no corner is new: the cell only closes a gap
};

// Deletion test of a cell of a finished table (delcel's IIDEL): the cell is
// deleted when
enum class DeletionMode : int {
  over_threshold = -1,            // (any negative) no bad corner, one with property IREC above VREC
  bad_corner = 0,                 // a corner is bad (code below -1)
  boundary_all_outside = 1,       // no bad corner; boundary corners, none passing the domain check
  failed_in_user_domain = 2,      // a bad or boundary corner lies in the user domain
  neighbour_check = 3,            // an unsolved corner fails the neighbour check
  failed_all_in_user_domain = 4,  // a bad or boundary corner, and every corner in the user domain
  all_in_user_domain = 5,         // every corner in the user domain
};

void crecel(int info, int& icr, int ndim, int n2dim, const int* iynew, int* ivc, int mvert, int& nvert, int* icord,
            int* iret, const int* iunit, int nfiout);
// Cell ICEL of the table G (its cells, vertices, codes and properties, with
// the state from row ISTA) is deleted when the test IIDEL says so (property
// IREC compared with VREC); vertices used by no other cell go with it.  The
// last cell and vertex move into the gaps; NCELLN and NVERTN receive the new
// counts (G.ncell and G.nvert are left to the caller).
void delcel(GeneratorTable& g, int iidel, int icel, int ista, int irec, double vrec, int& ncelln, int& nvertn,
            int nfiout);
void delpoi(int idv, int ndim, int n2dim, int& nvert, int nprop, int mcell, int& ncell, int* iy, int* icord,
            int* iret, int* ivert, double* prop);
void ishift(int idel, int* a, int n, int m);
void eshift(int idel, double* a, int n, int m);

// ---------------------------------------------------------------------------
// Vertex neighbours and gradients (prepare.cpp)
// ---------------------------------------------------------------------------

void chknei(int iv, int nvert, int ndim, const int* icord, int* neigh, int& ierr, const int* iret, int imes);
void calgra(int n, int ndim, int ldp, const double* p, int iv, double* grad, const int* neigh, const double* dx,
            int& ierr);

}  // namespace qelsim
