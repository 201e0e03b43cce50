#pragma once
// Manifold built from reaction trajectories: start states on the boundary of
// the realizable composition region, one detailed trajectory from each of
// them to equilibrium, resampled at equal steps of its normalised arc length
// into a property grid over (mixture fraction, boundary position, progress),
// and a dialogue that compares a detailed trajectory with the reduced model
// the grid defines.
//
// Property row of the grid (NPROP = 80 words):
//   1..NHPW               state
//   NHPW+1..2 NHPW        its time derivative
//   2 NHPW+1              time along the trajectory
//   2 NHPW+2              rate of the normalised arc length, ds/dt
//   2 NHPW+3..3 NHPW+2    dual row of the mixture-fraction direction
//   3 NHPW+3..4 NHPW+2    dual row of the boundary direction
//   4 NHPW+3..5 NHPW+2    dual row of the progress direction
// PROP is NPROP x NT1 x NT2 x NT3, word index fastest.
//
// Indices in comments count from 1.  Failures write their message and end
// the run with a non-zero status; `simman` itself returns only when the work
// space is too small or the state is longer than a property row allows.

#include <array>
#include <string>

#include "qelsim/manifold_stages.h"

namespace qelsim {

// State length of the grid (written by simman, read by simipo and simrig).
struct Bnue {
  int nhpw = 0;
};
extern Bnue bnue;

// Grid sizes (written by simman, read by simrig).
struct Btnu {
  int nt1 = 0, nt2 = 0, nt3 = 0, nprop = 0;
};
extern Btnu btnu;

// One pass of the dialogue on standard input: omega, then the grid
// coordinates c(1..3) of the start point and cm(1..3) of the mixing point.
// False when omega < 0 (the end of the dialogue).  An answer that is
// missing, unreadable, NaN or beyond 1e10 in size (omega: 0..1e10) ends the
// run with a message.
bool ask_trajectory(double& omega, std::array<double, 3>& c, std::array<double, 3>& cm);

// Driver: partitions RW (LRW) and IW (LIW) and runs simma1 on the data set C
// handed to the manifold stage, of which NC, NHPW, SMF and SMFP (scratch
// states of NHPW words), NSYMB (the names of the NHPW state components), RPAR
// and IPAR are read (its own work arrays are not).  CMAT (NC x NHPW, ld NC)
// is the parametrisation matrix.  LRV and RV are not used.
void simman(int irest, const ManifoldCall& c, const double* cmat, int lrw, double* rw, int liw, int* iw, int msgfil,
            int lrv, double* rv);

// Real and integer work simman needs for a state of NHPW words, NE elements
// and NS species (room for the integrator and the interpolation included).
void simman_work_sizes(int nhpw, int ne, int ns, int mixfra, int& lrw, int& liw);

// The pieces simman carves out of its work arrays for the stage, and the
// rest of RW and IW, left to the integrator.  Sizes for NHPW state words, NE
// elements, NS species, NMM = NE + 2, NVM polytope vertices, NOMAX stored
// trajectory points and the grid sizes of btnu.
struct SimmanWork {
  double* tabvar = nullptr;  // NE + 2: element vector of the boundary states
  int* ih = nullptr;         // NVM: polytope vertices in hull order
  // Work of the boundary states (mangen): XI (NE), EV (NE x NS), DC (NMM x
  // NMM), XV (NS x NVM), X, Y (NVM each), PSIM (NHPW), PHIG (NS x NT2), and
  // the start states PSIG (NHPW x NT1 x NT2).
  double *xi = nullptr, *ev = nullptr, *dc = nullptr, *xv = nullptr, *x = nullptr, *y = nullptr;
  double *psim = nullptr, *phig = nullptr, *psig = nullptr;
  // One stored trajectory: times TSTO, arc lengths ASTO (NOMAX), states PSTO
  // and rates RSTO (NHPW x NOMAX).
  double *tsto = nullptr, *asto = nullptr, *psto = nullptr, *rsto = nullptr;
  double* prop = nullptr;   // the property grid (NPROP x NT1 x NT2 x NT3)
  double *grad = nullptr, *colma = nullptr, *rowma = nullptr;  // NHPW x NHPW each
  double* propi = nullptr;  // NPROP: one interpolated property row
  int leftrw = 0;           // words of RW left to the integrator
  double* rw = nullptr;
  int leftiw = 0;           // words of IW left to the integrator
  int* iw = nullptr;
};

// The stage proper on the partitioned arrays W, for the data set C (as for
// simman), with IEQ the state mode, NE elements, NS species, NMM = NE + 2 and
// the grid sizes GRID.
void simma1(int irest, int ieq, int nmm, int ne, int ns, const ManifoldCall& c, const double* cmat, int msgfil,
            const Btnu& grid, int nvm, int nomax, const SimmanWork& w);

// Detailed trajectory of the full state (N words) from Y0 to TEND with the
// manifold source term.  JOB 1 integrates only; JOB 2 also stores the
// trajectory (NOUT points); JOB 3 stores it and resamples it at M equal
// steps of the normalised arc length into PROP (the row of point j lies
// (j-1) NPROP NT1 NT2 words after PROP).  Y: final state, YP: last time
// derivative.  IPR > 0 prints the trajectory.
void rxnpro(int job, int m, int n, double tend, const double* y0, double* y, double* yp, double* rpar, int* ipar,
            int liw, int* iw, int lrw, double* rw, int nmm, int nomax, int& nout, double* tsto, double* asto,
            double* psto, double* rsto, int nprop, int nt1, int nt2, double* prop, int ipr, int msgfil);

// Reduced trajectory of the N = 3 grid coordinates from Y0 to TEND; JOB > 1
// stores it in TSTO and PSTO/RSTO (leading dimension LD).  A store that runs
// full ends the trajectory at NOMAX points.  NT3 and IPR are not used.
void rxnsim(int job, int n, int nt3, int nhpw, double tend, const double* y0, double* y, double* yp, int liw, int* iw,
            int lrw, double* rw, int* ipar, double* prop, int nomax, int& nout, double* tsto, int ld, double* psto,
            double* rsto, int ipr, int msgfil);

// Right-hand side of the detailed trajectories (LIMEX): the source term of
// mansrc, each evaluation a trial (qelsim/trial.h).
void trarig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* iwu);
// Right-hand side of the reduced model; RPAR is the property grid.
void simrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* iwu);
// Identity mass matrix in coordinate form.
void smmlef(int n, double* b, int* ir, int* ic);

// The property row PROPI at grid coordinates C(1..3): words 1..2 NHPW+2
// interpolated (trilinear, bilinear when N1 = 1, linear extrapolation outside
// [0, 1]), the dual rows copied from the lower cell corner.  JOB is 3.
void simipo(int job, int n1, int n2, int n3, const double* c, int nprop, const double* prop, double* propi);

// Grid coordinates of a reduced point: the progress coordinate reflected at
// its end, the boundary coordinate wrapped onto [0, 1] (a negative whole
// value giving 1).
void reduced_to_grid(const double* y, double* yh);

// Difference quotients: (FP - F0)/HP, (F1 - F0)/H and the weighted centred
// quotient (HP (F0 - FM)/HM + HM (FP - F0)/HP)/(HM + HP).
double dermon(double fm, double f0, double fp, double hm, double hp);
double dfdx(double f0, double f1, double h);
double dfdxpa(double fm, double f0, double fp, double hm, double hp);

}  // namespace qelsim
