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

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/problem/third_bodies.h"
#include "qelpre/steps.h"

namespace qelpre {

class MechanismWalk;  // qelpre/input/mechwalk.h

// Number of third-body symbols ("M", "M'", ..., "M(12)").
inline constexpr int kThirdBodySymbols = static_cast<int>(diviva::kThirdBodyNames.size());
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
  std::vector<int> irever;      // pair code per reaction (diviva/problem/pairs.h: 1 single, 2/3 a reversible
                                // reaction and its reverse made here, 4/5 a pair of one-way reactions written in
                                // the mechanism; negative when flagged for sensitivity analysis)
  std::vector<int> isens;       // sensitivity flag per reaction
  std::vector<int> nrvec;       // pointer triples
  std::vector<int> g, h;        // educt and product matrices, nr * (ns + nm), leading dimension nr
  int nr = 0;                   // number of reactions (generated reverses included)
  int nm = 0;                   // third bodies in use (2..27)
  int ninert = 0;               // inert species
  bool falloff = false;         // a reversible fall-off reaction exists
  // The line of the text of each reaction that holds its A, b and E
  // ("fort.4, line 8"; a generated reverse has its forward's), for the
  // messages of the later checks.
  std::vector<std::string> where;
};

// Mechanism step: fills M.
//   icin      mechanism kind, 0 gas phase (heading "MECH"); 1 (surface) is
//             refused with a message
//   ns, ns2   species count (ns2 is the second count of the surface mode)
//   nsymb     species names; on return positions ns+1..ns+27 hold the
//             third-body symbols
//   text      the mechanism text walked into memory (the copy on NUMECH)
//   lunit, punit   listing (6), problem file (3)
//   thermo    NASA data of the species (for the reverse fits)
//   goon      go-on flag (false after an error, message written)
//   test, nomech, tso, revsim   run flags (0 or 1)
//   places    where each species is written (gensym's), to name the line
//             of a species that a message is about; nullptr: not named
void genmec(int icin, int ns, int ns2, std::string* nsymb, MechanismWalk& text, int lunit, int punit, const Thermo& thermo,
            Mechanism& m, bool& goon, int test, int nomech, int tso, int revsim,
            const SpeciesPlace* places = nullptr);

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
//   where     the line of each reaction (Mechanism::where); nullptr: none
bool elebal(int ns, int nr, int ne, const std::string* nsymb, const std::string* syme, const int* ncompe, int ldc,
            const int* ireac, const int* g, const int* h, const int* irever, int lunit,
            const std::vector<std::string>* where = nullptr);

// Third-body step: efficiencies of every third body in use for every
// species, from the "COLL" block of the mechanism text (or of the
// configuration `config` when the mechanism has none).
//   mech      the mechanism as genmec left it: the nr reactions, the nm third
//             bodies in use, the educt matrix g (leading dimension nr) and
//             the fall-off flag
//   eff       EFF(27, ns): efficiency of species k in third body j is
//             eff[(j-1) + 27*(k-1)]
void gencef(const Mechanism& mech, int ns, const std::string* nsymb, MechanismWalk& text, ConfigWalk& config,
            int lunit, int punit, double* eff, bool& goon, int test, int tso);

// After refused lines of the mechanism text (`named` of them named so far):
// the lines of the COLL block of the mechanism text (the third-body symbols
// are symbols[0..nm-1]) and of its COMP block,
// each checked as its step checks it and each refused line named with its
// message, until mech::kMostRefusedLines are named in all.  Return the lines
// named in all.
int more_refused_efficiency_lines(MechanismWalk& text, int lunit, const std::string* symbols, int nm, int named);
int more_refused_complex_lines(MechanismWalk& text, int lunit, int named);

// The complex (global) reactions as the complex-reaction step reads them:
// room for mncre reactions of six species slots each (three educts, three
// products), and the number read.
struct ComplexReactions {
  ComplexReactions() = default;
  // Room for mncre reactions, all 0.
  explicit ComplexReactions(int mncre)
      : mncre(mncre),
        abr(static_cast<std::size_t>(mncre)),
        tbr(static_cast<std::size_t>(mncre)),
        ebr(static_cast<std::size_t>(mncre)),
        ord(6 * static_cast<std::size_t>(mncre)),
        stobr(6 * static_cast<std::size_t>(mncre)),
        nums(6 * static_cast<std::size_t>(mncre)) {}

  int mncre = 0;                     // capacity
  std::vector<double> abr, tbr, ebr;  // rate values per reaction
  std::vector<double> ord;           // reaction orders ORD(mncre, 6)
  std::vector<double> stobr;         // stoichiometric coefficients STOBR(mncre, 6)
  std::vector<int> nums;             // species numbers NUMS(mncre, 6)
  int nbrut = 0;                     // number of complex reactions
};

// Complex-reaction step: the "COMP" block of the mechanism text into cre.
//   icheck    0: a reaction without educt coefficient is an error
void gencre(int ns, int nr, const std::string* nsymb, MechanismWalk& text, int lunit, int punit, int icheck,
            ComplexReactions& cre, bool& goon);

// Checks option Complx against the number of complex reactions: a positive
// option without reactions, or option 0 with reactions, writes the four
// error lines and returns false; a negative option always passes.
bool check_complex_option(int lunit, int complx, int nbrut);

// ---- Routines used by the mechanism step (exposed for the tests) ----------

// Rate parameters of one reaction: the modified Arrhenius law A T^b
// exp(-E/(R T)) with A (cm, mol, s), the temperature exponent b and E
// (J/mol), the three extra values of the VT and special forms, and the type
// code (0 Arrhenius, 1 VT relaxation, 2 fall-off, negative for a generated
// reverse).
struct RateLaw {
  double a = 0.0, b = 0.0, e = 0.0;
  std::array<double, 3> ext{};
  int iarrh = 0;
};

// One reaction as the reaction reader gives it.
struct Reaction {
  std::array<int, 12> rec{};     // reaction record: species (or third body ns + s) per position
  RateLaw rate;
  std::array<double, 8> fall{};  // fall-off values
  int istick = 0;                // sticking index
  int ivtsp = 0;                 // VT-species index
  int isens = 0;                 // flagged for sensitivity analysis
  bool irev = false;             // reversible: a reverse reaction is generated
  std::string at;                // the line that holds A, b and E ("fort.4, line 8")
};

// Reads one reaction (or the end of the mechanism) from the mechanism text,
// from its reading position on, into r.  On return exactly one holds: iend true (no reaction), goon false
// (error reported), or a reaction was stored.
void inimin(int ns, int ns2, int nthird, const std::string* nsymb, MechanismWalk& text, int lunit, Reaction& r, bool& goon,
            int test, int tso, bool& iend, int icin);

// Sorts positions 1-3 and 4-6 (1-6 and 7-12 for kind 1) of a reaction record
// into descending order.
void istdec(const int* irec, int* isort, int icin);

// Parameters `reverse` of the reverse reaction of a reversible reaction
// (sorted record isort, rate law `forward`) by a two-point fit of forward
// rate over equilibrium constant (or a copy for the VT form).
void inimrp(int ns, int lunit, const RateLaw& forward, const Thermo& thermo, const int* isort, RateLaw& reverse,
            bool& goon, int test, int tso, int icin);

// Writes the listing line(s) of reaction n (record irec, fall-off values
// fall).
void mximan(const std::string* nsymb, const int* irec, int lunit, int n, const RateLaw& rate, const double* fall,
            bool& goon, int test, int tso, int nomech, int icin);

// Machine precision by halving.
double mxirpr();

}  // namespace qelpre
