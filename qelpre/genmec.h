#pragma once
// Mechanism steps of the preprocessor: the reaction mechanism (with its
// generated reverse reactions), the third-body efficiencies and the complex
// (global) reactions, each appending its records to the problem file.
//
// Array conventions (one-based in the descriptions, pointers to element 1):
//   per-reaction arrays have room for `nrmax` reactions;
//   reaction records are 12 integers per reaction (IREAC(12, nrmax));
//   extra rate values are IEXT(3, nrmax), fall-off values FALL(8, nrmax);
//   `thermo` is the NASA data of the species (Thermo, steps.h).
// The species-name array must have room for ns + 27 names: the mechanism
// step stores the 27 third-body symbols behind the species.

#include <string>
#include <string_view>
#include <vector>

#include "qelpre/steps.h"

namespace qelpre {

// Number of third-body symbols ("M", "M'", ..., "M(12)").
inline constexpr int kThirdBodySymbols = 27;
// The third-body symbol of slot s (1..27), 8 characters, blank padded.
const std::string& third_body_symbol(int s);

// The reaction mechanism as the mechanism step reads it: the per-reaction
// vectors, sized for NRMAX reactions (generated reverses included), and what
// the step finds.
struct Mechanism {
  Mechanism() = default;
  // Vectors for NRMAX reactions, NRIMAX pointer triples and NINERT inert
  // flags, all 0.
  Mechanism(int nrmax, int nrimax, int ninert_capacity);

  int nrmax = 0;                // capacity of the per-reaction vectors
  int nrimax = 0;               // capacity of the pointer triples, nrvec(3, nrimax)
  std::vector<int> ireac;       // reaction records as written (for the listing), 12 per reaction
  std::vector<int> ireacs;      // sorted reaction records (descending index in each half)
  std::vector<double> a, b, e;  // pre-exponential factor (m, mol, s), temperature exponent, activation energy (J/mol)
  std::vector<double> ext;      // three extra rate values per reaction (VT and special forms)
  std::vector<int> iarrh;       // type code per reaction
  std::vector<int> istick;      // sticking index
  std::vector<int> ivtsp;       // VT-species index
  std::vector<double> fall;     // eight fall-off values per reaction
  std::vector<int> inert;       // inert flag per species (1 inert)
  std::vector<int> irever;      // pair code per reaction (1 single, 2/3 forward/reverse of a pair, negative when
                                // flagged for sensitivity analysis)
  std::vector<int> isens;       // sensitivity flag per reaction
  std::vector<int> nrvec;       // pointer triples
  std::vector<int> g, h;        // educt and product matrices, nr * (ns + nm), leading dimension nr
  int nr = 0;                   // number of reactions (generated reverses included)
  int nm = 0;                   // third bodies in use (2..27)
  int ninert = 0;               // inert species
  bool falloff = false;         // a reversible fall-off reaction exists
};

// Mechanism step: fills M.
//   icin      mechanism kind, 0 gas phase (heading "MECH"); 1 (surface) is
//             refused with a message
//   ns, ns2   species count (ns2 is the second count of the surface mode)
//   nsymb     species names; on return positions ns+1..ns+27 hold the
//             third-body symbols
//   munit, lunit, punit   mechanism copy (11), listing (6), problem file (3)
//   thermo    NASA data of the species (for the reverse fits)
//   goon      go-on flag (false after an error, message written)
//   test, nomech, tso, revsim   run flags (0 or 1)
void genmec(int icin, int ns, int ns2, std::string* nsymb, int munit, int lunit, int punit, const Thermo& thermo,
            Mechanism& m, bool& goon, int test, int nomech, int tso, int revsim);

// Element balance of every reaction: each element must have as many atoms
// among the educts as among the products (third bodies do not count).  A
// reaction that creates or destroys atoms (a typing error, or a species
// without element composition) would let the engine run a mixture whose
// mass is not conserved.  Lists every unbalanced reaction (a generated
// reverse after its forward reaction only once) and returns false when there
// is one.
//   ncompe    NCOMPE(NSMAX, NEMAX) of the element step, ldc its leading
//             dimension
//   ireac     reaction records as written (for the equation in the message)
//   g, h      educt and product matrices of genmec (leading dimension nr)
bool elebal(int ns, int nr, int ne, const std::string* nsymb, const std::string* syme, const int* ncompe, int ldc,
            const int* ireac, const int* g, const int* h, const int* irever, int lunit);

// Third-body step: efficiencies of every third body in use for every
// species, from the "COLL" block of the mechanism copy (or of the
// configuration copy when the mechanism has none).
//   g         educt matrix of genmec (leading dimension nr)
//   eff       EFF(27, ns): efficiency of species k in third body j is
//             eff[(j-1) + 27*(k-1)]
void gencef(int nr, int nrmax, int ns, int nm, const std::string* nsymb, int munit, int cunit, int lunit,
            int punit, const int* g, double* eff, bool& goon, int test, int tso, bool falloff);

// Complex-reaction step: the "COMP" block of the mechanism copy.
//   icheck    0: a reaction without educt coefficient is an error
//   abr, tbr, ebr   rate values per complex reaction (mncre entries)
//   ord, nums, stobr   ORD(mncre, 6), NUMS(mncre, 6), STOBR(mncre, 6)
//   nbrut     number of complex reactions (returned)
void gencre(int ns, int nr, const std::string* nsymb, int munit, int lunit, int punit, int icheck, double* abr,
            double* tbr, double* ebr, double* ord, int* nums, double* stobr, int mncre, int& nbrut, bool& goon);

// Checks option Complx against the number of complex reactions: a positive
// option without reactions, or option 0 with reactions, writes the four
// error lines and returns false; a negative option always passes.
bool check_complex_option(int lunit, int complx, int nbrut);

// ---- Routines used by the mechanism step (exposed for the tests) ----------

// Reads one reaction (or the end of the mechanism) from the mechanism copy.
// On return exactly one holds: iend true (no reaction), goon false (error
// reported), or a reaction was stored.
void inimin(int ns, int ns2, int nthird, const std::string* nsymb, int munit, int lunit, double& a, double& b,
            double& e, double* ext, int& iarrh, int& istick, int& ivtsp, int* irec, double* fall, bool& goon,
            int test, int tso, bool& irev, int& isens, bool& iend, int icin);

// Sorts positions 1-3 and 4-6 (1-6 and 7-12 for kind 1) of a reaction record
// into descending order.
void istdec(const int* irec, int* isort, int icin);

// Parameters of the reverse reaction of a reversible reaction by a two-point
// fit of forward rate over equilibrium constant (or a copy for the VT form).
void inimrp(int ns, int lunit, double a, double b, double e, const double* ext, int iarrh, const Thermo& thermo,
            const int* isort, double& ar, double& br, double& er, double* extr, int& iarrhr, bool& goon, int test,
            int tso, int icin);

// Writes the listing line(s) of one reaction.
void mximan(const std::string* nsymb, const int* irec, int lunit, int n, double a, double b, double e,
            const double* ext, int iarrh, const double* fall, bool& goon, int test, int tso, int nomech, int icin);

// Machine precision by halving.
double mxirpr();

}  // namespace qelpre
