#pragma once
// Steps of option State: the manifold set-up (controlling vectors, domain and
// user limits), the table set-up (conserved-quantity ranges and the states of
// the mixing streams, the mixing point and the additional point) and the
// reduced mechanism (reactions in partial equilibrium, quasi-steady and zero
// species), with the configuration readers they use.  Each step appends its
// records to the problem file.
//
// Array conventions (one-based in the descriptions, pointers to element 1):
//   species vectors are columns of NS values: VEC(ns, ncolumns);
//   pairs of values belong to the columns: PAIR(2, ncolumns);
//   NCOMPE has the leading dimension NSMAX of the run's arrays (qelpre.h);
//   `thermo` is the NASA data of the species (Thermo, steps.h);
//   `run` gives the species and elements: NS, NE, names, composition NCOMPE,
//   molar masses XMOL and EMOL and the NASA data (qelpre.h).
// Arguments that these steps would only pass along unread are left out; the
// others keep their order.  Errors inside a configuration block end the run
// with the step's message and the "Anormal End" banner (non-zero exit).

#include <string>
#include <string_view>
#include <vector>

#include "qelpre/input/fields.h"
#include "qelpre/steps.h"

namespace qelpre {

struct Run;
struct Mechanism;

// Words of the work matrix for the reaction vectors of the reduced mechanism.
inline constexpr int LRVEC = 4000000;

// The table generator of option ILDM (1 a new table, 2 a start table grown;
// without TGILM and Mansens 1) solves manifold points of NS + 2 state
// components, which its point solver holds up to diviva::kMaxManifoldStates.
// False, with the message, when the species of the SPECIES block (`places`,
// gensym's) are more: the line of the option and of the first species
// beyond them.  The same for the trajectory-generated manifold (options
// ILDM and TGILM), whose table rows hold states of
// diviva::kMaxTrajectoryStates words (NS + 2).
bool manifold_points_fit(const Run& run, const std::vector<SpeciesPlace>& places, int nfile6);

// With options ILDM and TGILM, the region of realizable compositions is
// built from the first NE + 2 species of the SPECIES block (NE elements):
// each element must be held by one of them, or the projection basis of the
// region has a zero column.  False, with the message naming the option
// line and the first species that holds the element, otherwise.
bool trajectory_manifold_holds_the_elements(const Run& run, const std::vector<SpeciesPlace>& places, int nfile6);
// Whether the options run the table generator that solves manifold points
// (option ILDM 1 or 2, without TGILM and Mansens 1).  manpar refuses more
// controlled quantities (the enthalpy, the pressure, the elements and the
// Parametrization vectors) than diviva::kMaxManifoldControls.
bool table_generator(const int* nopt);

// ---- Species lists and reaction vectors (convec.cpp) ---------------------------

// Species list under one of the nh four-character headings: ncs entries in
// ics, each a species number (1..ns) or 0 for the temperature "T".  The
// configuration unit is rewound first and left after the END line.  No
// heading: a warning and ncs = 0.  An unknown name, more than ncsmax entries
// or an end of file inside the list end the run.
void hoicsp(int nh, const std::string* heads, ConfigWalk& config, int nfile6, int ns, const std::string* nsymb, int ncsmax,
            int& ncs, int* ics);

// Reaction vectors under one of the nh headings: column k of KVEC(ns, mxvec)
// gets reaction k (educts negative, products positive).  numv is the number
// of reactions read.  ok is false after an error (message written): no
// heading, a line that cannot be read, an unknown species, or more than
// mxvec reactions, or a line that gives no reaction (a blank line, or terms
// that cancel), named with its line.  With `lines`, the line of fort.2 of
// every reaction.
void genrev(int nh, const std::string* heads, int ns, const std::string* nsymb, ConfigWalk& config, int nfile6, int* kvec,
            int& numv, bool& ok, int mxvec, std::vector<SourceLine>* lines = nullptr);

// The names of the QUAS and ZERO lists and the terms of the PART block stand
// in the name fields of their kinds of line (kinds::species_list,
// kinds::reaction_terms) throughout the configuration: a name moved off its
// columns, a byte that is no character of a name and text after the last
// name of a line are refused with the block, the line and the column
// (false); the configuration is read again from its top.
bool names_stay_in_their_columns(ConfigWalk& config, int nfile6);

// One reaction line into kv(1..ns), or finish = true at the END line.  A
// coefficient in a term without a species name is refused with its line.
void inrvec(int ns, const std::string* nsymb, ConfigWalk& config, int nfile6, int* kv, bool& ok, bool& finish);

// Prints the reaction vector kv(1..ns) as an equation of at most three
// educts and three products after the four-character label.
void prrvec(std::string_view label, int ns, const int* kv, const std::string* nsymb, int nfile6, bool& ok);

// c = the n-th character of " 123456789" (n = 0..9), "*" otherwise.
void numsym(int n, std::string& c);

// ---- Reduced mechanism (redmec.cpp) ---------------------------------------------

// Reads the QUAS, ZERO and PART blocks and writes the reduced-mechanism
// records.
//   mech      the mechanism as the mechanism step left it: the nr
//             reactions, the educt and product matrices g, h (G(reaction,
//             species), leading dimension nr) and the pair code irever per
//             reaction (1 single, 2/3 or 4/5 forward/reverse of a pair; the
//             sign is ignored)
//   kvec      work matrix KVEC(ns, mxvec) for the reaction vectors
//   ilist     index list of room nlimax: the nqs quasi-steady species, the
//             zero species, then the npe reaction numbers
// ok is false after an error (message written, no record written).
void redmec(int ns, const std::string* nsymb, const Mechanism& mech, ConfigWalk& config, int nfile3, int nfile6, int* kvec,
            int mxvec, bool& ok, int& npe, int& nqs, int* ilist, int nlimax);

// ---- Manifold set-up (manpar.cpp) --------------------------------------------------

// Element vectors (from the composition of the run's species), the
// Parametrization, Limiting values and Update Limits blocks (read forward
// from the current position of the configuration unit) and their records.
//   cv, cvp   controlling vectors CV(ns, ncvmax) and their pairs CVP(2, ncvmax)
//   xli, xlip domain limits XLI(ns, nlimax) and pairs XLIP(2, nlimax)
// More controlling vectors than ncvmax end the run; ok is true on return.
// What the table set-up checks of the Parametrization block: the number of
// its vectors (the coordinates of the table besides the mixture fractions)
// and the record of its heading in the configuration copy.
struct Parametrization {
  int vectors = 0;
  int heading_record = 0;
};

void manpar(const Run& run, int ncvmax, ConfigWalk& config, int nfile3, int nfile6, double* cv, double* cvp, int nlimax,
            double* xli, double* xlip, bool& ok, Parametrization* parametrization = nullptr);

// One block of species vectors: finds the next line (from the current
// position) that begins with one of the nh headings of length lhead and reads
// its vector lines into VEC(ns, nvmax) and PAIR(2, nvmax); nv is their number.
// No heading before the end of the file: a message and nv = 0.  Errors end
// the run.
void genpve(int nvmax, int nh, const std::string* heads, int lhead, int ns, const std::string* nsymb, ConfigWalk& config,
            int nfile6, const int* nopt, int& nv, double* vec, double* pair);

// ---- Table set-up (tabpar.cpp) -------------------------------------------------------

// States of mixtures (mixing streams, mixing point, additional point, a
// mixture of two streams) in the caller's arrays: room for ncap states.
// State k (1-based) is temperature t[k-1] (K), specific enthalpy h[k-1]
// (J/kg), pressure p[k-1] (Pa), density r[k-1] (kg/m**3) and the PHI value
// phi[k-1], with column k of the species specific mole numbers SP(ns, ncap)
// (mol/kg) and mole fractions X(ns, ncap) and of the same for the elements
// ESP(ne, ncap), EX(ne, ncap) (leading dimensions at least 1).  A routine
// leaves the arrays it does not use alone, and they may be null.
struct MixtureStates {
  int ncap = 0;
  double* t = nullptr;
  double* h = nullptr;
  double* p = nullptr;
  double* r = nullptr;
  double* phi = nullptr;
  double* sp = nullptr;
  double* x = nullptr;
  double* esp = nullptr;
  double* ex = nullptr;
};

// Ranges of the Tabu block: enthalpy (J/kg), pressure (Pa, ieq 1) or density
// (ieq 2), first and second mixture fraction, two values each, with their
// flags.  No block: a message, everything 0.  Errors end the run.
void tabcon(ConfigWalk& config, int nfile6, const int* nopt, int ieq, double* hrange, double* prange, double* crange, double* xrange, int& ivh,
            int& ivp, int& imix, int& imiy);

// Table set-up records: the ranges, the mixing streams (FUEL blocks), the
// mixing point (MIXP) and the additional point (CHAR), completed into
// `states` (every array used) in that order.  ok is false (message written,
// no table record) when fewer FUEL blocks than mixing streams are present or
// the states do not fit states.ncap.  With `parametrization` (as manpar
// read it), a run whose option ILDM grows a table needs a coordinate: a
// Parametrization vector or a mixture fraction; none ends the run.
// With `mixing`, the element mole fractions of the mixing point (MIXP) and
// the line that ends its block are kept there (no elements without one).
struct MixingPoint {
  std::vector<double> elements;  // element mole fractions, element order
  SourceLine end;                // the END line of the MIXP block
};
void tabpar(const Run& run, const MixtureStates& states, ConfigWalk& config, int nfile3, int nfile6, bool& ok, int ieq,
            const Parametrization* parametrization = nullptr, MixingPoint* mixing = nullptr);

// ---- Stream compositions (chicon.cpp) ------------------------------------------------

// Reads the next block with the four-character keyword (FUEL, MIXP, CHAR)
// from the current position and completes the state: mole fractions x and
// specific mole numbers sp (mol/kg) of the species, the same ex, esp of the
// elements, temperature t (K) or specific enthalpy h (J/kg), pressure p (Pa)
// or density r (kg/m**3), and the PHI value.  ok is false only when no such
// block follows (warning written); errors in the block end the run.
void chicon(std::string_view key, const Run& run, ConfigWalk& config, int nfile6, double& t, double& h, double& p, double& r,
            double& phi, double* sp, double* x, double* esp, double* ex, bool& ok);

// Lists a completed state; value is shown as the mixture fraction.
void pricom(int ns, int ne, const std::string* nsymb, const std::string* syme, int nfile6, double value, double t,
            double h, double p, double r, const double* sp, const double* x, const double* esp, const double* ex);

// State of the mixture of two streams at the mixture fraction z: states 1
// and 2 of `streams` (h, p, r, sp and esp read); `mixture` (state 1: t, h,
// p, r, sp, x, esp, ex written) interpolates them linearly.  With nrv > 0
// reaction vectors KVEC(ns, nrv) the converted state (state 1 of
// `converted`: t, sp, x, esp, ex written) applies each vector in turn as far
// as no consumed species falls below 0 and no produced species exceeds its
// pure-species value.
void zhicom(const Run& run, double z, const MixtureStates& streams, const MixtureStates& mixture, int nrv,
            const int* kvec, const MixtureStates& converted, int nfile6);

}  // namespace qelpre
