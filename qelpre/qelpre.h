#pragma once
// Shared declarations of the preprocessor: the compile-time limits, the
// arrays of one run (owned by the main program and handed to the steps), the
// run flags derived from the option vector, and the single fatal-end routine.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "diviva/problem/options.h"
#include "diviva/util/array.h"
#include "diviva/util/util.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/records.h"
#include "qelpre/input/short_fields.h"
#include "qelpre/input/walk.h"
#include "qelpre/steps.h"

namespace qelpre {

// ---- Compile-time limits ------------------------------------------------------
// NSMAX, NRMAX and NEMAX size the arrays of the steps; a run holds at most
// what qelsim runs, the limits of diviva/physchem/physchem.h (kMaxSpecies,
// kMaxRateReactions, kMaxElements), which program() hands to the steps.
inline constexpr int NSMAX = 2000;     // species
inline constexpr int NRMAX = 15000;    // reactions, generated reverse reactions included
inline constexpr int NEMAX = 20;       // elements
inline constexpr int NCVMAX = diviva::fort3::kMaxControllingVectors;  // controlling vectors of the manifold set-up
inline constexpr int NUMOPT = diviva::opt::kCount;  // options
inline constexpr int NRIMAX = 90000;   // reaction pointer triples
inline constexpr int NCRMAX = 20;      // complex reactions
inline constexpr int NTBMAX = 27;      // third-body symbols stored behind the species names
inline constexpr int LTRRW = 100000;   // transport step: real work words
inline constexpr int LTRIW = 159;      // transport step: integer work words
inline constexpr int LTRLW = 159;      // transport step: logical work words
inline constexpr int NMANCP = diviva::fort3::kMaxDomainLimits;  // vectors of a block of the manifold set-up
inline constexpr int NTABCP = 6;       // capacity handed to the table set-up
inline constexpr int NPOMAX = 50;      // profile points per prescribed variable
inline constexpr int NZOMAX = 50;      // zones (the engine's zone model holds 50)

// Gas constant, J/(mol K).
inline constexpr double RGAS = 8.3143;

// ---- The run's arrays -----------------------------------------------------------
// Everything the steps fill and read, owned by the main program.  Arrays keep
// the fixed capacities above; the accessors give one-based, column-major views
// with the declared leading dimensions (HCPL(7, NSMAX), NCOMPE(NSMAX, NEMAX)...).
struct Run {
  // Species (species list order).  NSYMB has room for the third-body symbols
  // that the mechanism reader stores behind the NS species.
  int ns = 0;
  std::vector<std::string> nsymb = std::vector<std::string>(NSMAX + NTBMAX, std::string(8, ' '));
  std::vector<int> ifsp = std::vector<int>(NSMAX, 0);

  // Thermodynamic data: coefficients times RGAS, temperature limits (lower
  // limit - 20 K, switch temperature, upper limit), element slots, found flags.
  std::vector<double> hcpl = std::vector<double>(7 * NSMAX, 0.0);
  std::vector<double> hcph = std::vector<double>(7 * NSMAX, 0.0);
  std::vector<double> hinf = std::vector<double>(3 * NSMAX, 0.0);
  std::vector<std::string> sele = std::vector<std::string>(4 * NSMAX, std::string(2, ' '));
  std::vector<int> nele = std::vector<int>(4 * NSMAX, 0);
  std::vector<int> ncheck = std::vector<int>(NSMAX, 0);

  // Elements and composition.
  int ne = 0;
  std::vector<std::string> syme = std::vector<std::string>(NEMAX, std::string(2, ' '));
  std::vector<double> emol = std::vector<double>(NEMAX, 0.0);
  std::vector<int> ncompe = std::vector<int>(NSMAX * NEMAX, 0);
  std::vector<double> xe = std::vector<double>(NSMAX * NEMAX, 0.0);
  std::vector<double> xmol = std::vector<double>(NSMAX, 0.0);

  // Options.
  std::array<int, NUMOPT> nopt{};
  std::array<std::string, NUMOPT> ntopt{};
  // Where each option is set in the OPTIONS block (genopt), in option order.
  std::vector<OptionLine> option_lines;

  // Run flags derived from the option vector (see derive_flags).
  int test = 0;    // Output > 3: extended listings
  int tso = 0;     // TSO set: 79-column listing
  int nomech = 0;  // NoMech. set
  int elemen = 0;  // State set
  int ieq = 1;     // 2 when VProfile is positive, else 1
  int troe = 0;    // always 0
  int revsim = 0;  // RevSim-- set
  int newmol = 1;  // always 1

  // The NASA data as the steps read them.
  Thermo thermo() const { return {hcpl.data(), hcph.data(), hinf.data()}; }

  // One-based views.
  diviva::Array1<std::string> NSYMB() { return {nsymb.data(), NSMAX + NTBMAX}; }
  diviva::Array1<int> IFSP() { return {ifsp.data(), NSMAX}; }
  diviva::Array2<double> HCPL() { return {hcpl.data(), 7, NSMAX}; }
  diviva::Array2<double> HCPH() { return {hcph.data(), 7, NSMAX}; }
  diviva::Array2<double> HINF() { return {hinf.data(), 3, NSMAX}; }
  diviva::Array2<std::string> SELE() { return {sele.data(), 4, NSMAX}; }
  diviva::Array2<int> NELE() { return {nele.data(), 4, NSMAX}; }
  diviva::Array1<int> NCHECK() { return {ncheck.data(), NSMAX}; }
  diviva::Array1<std::string> SYME() { return {syme.data(), NEMAX}; }
  diviva::Array1<double> EMOL() { return {emol.data(), NEMAX}; }
  diviva::Array2<int> NCOMPE() { return {ncompe.data(), NSMAX, NEMAX}; }
  diviva::Array2<double> XE() { return {xe.data(), NSMAX, NEMAX}; }
  diviva::Array1<double> XMOL() { return {xmol.data(), NSMAX}; }
  diviva::Array1<int> NOPT() { return {nopt.data(), NUMOPT}; }
  diviva::Array1<std::string> NTOPT() { return {ntopt.data(), NUMOPT}; }

  // Sets test, tso, nomech, elemen, ieq, revsim (troe 0, newmol 1) from nopt.
  void derive_flags();
};

// The line of fort.2 that sets option K (1-based) of RUN, its value's
// columns and what that value SAYS; nothing for an option that no line sets.
void name_option_line(const Run& run, int k, int nfile6, const std::string& says);

// Option numbers: the shared positions of the option vector.
namespace opt = diviva::opt;

// ---- Main program -----------------------------------------------------------------
// The whole run in the working directory; it ends through fortio::stop().
int program();

// Reads an item line of a table or composition block of the configuration
// copy: the two halves of the name (four characters each), the value and the
// second value (blank fields give blanks and zeros).  False at the end of
// the file and for a number that the line's columns would read as another
// value than the one written (`block` names the block in the message, the
// second value is used with `second_used`), with the message written to
// the listing.
bool read_item_line(ConfigWalk& config, int nfile6, const int* nopt, std::string_view block, bool second_used, std::string& n1,
                    std::string& n2, double& v1, double& v2);

// Writes name-value pairs to the listing, `per_line` to a record, with
// `format`, whose values are A edits: each value is written by the edit
// `value_edit` ("1PE9.2"), whole when its field cannot hold it
// (written::listed); with `trailing_empty` a record without entries ends
// the list when the last record is full.
void write_pairs(int nfile6, std::string_view format, const std::vector<std::string>& names,
                 const std::vector<double>& vals, std::string_view value_edit, std::size_t per_line,
                 bool trailing_empty);

}  // namespace qelpre
