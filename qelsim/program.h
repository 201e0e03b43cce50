#pragma once
// Entry points of the engine's main program and its problem-file readers.

#include <string>

#include "qelsim/units.h"

namespace qelsim {

// Nominal capacities of the engine's work arrays; the arrays themselves are
// sized to the problem, these are the limits that the checks report.
inline constexpr int mxneed = 6834804;    // state with sensitivities
inline constexpr int mxlrw = 80200600;    // real work space
inline constexpr int mxliw = 8791750;     // integer work space
inline constexpr int mxnsym = 807;        // state-variable names
// Sensitivity work space of DASSL that both time loops hand on: real words
// (as much as a manifold state, mxhpw; DASSL needs NEQ + 1 with
// sensitivities) and integer words (the index pairs of a sparse dG/dy',
// which the engine never selects: DASSL asks for 2).
inline constexpr int mxlsw = 804;
inline constexpr int mxlisw = 2;

// Refuses, with a message and the abnormal-end banner, every option and
// combination of options in the problem header that this engine cannot run
// (models, analyses and the integrator they need), before the first data
// set (run_options.cpp).
void refuse_unsupported_options(const int* nopt);

// Refuses every option of the problem file `unit3` whose value the option
// table (diviva/problem/options.h, `opt::takes`) does not take, naming the
// OPTIONS record, the line and the columns of the value; called by horin1
// as soon as the record is read, before any switch is derived from it.
void refuse_option_values(const int* nopt, int unit3, int unit6);

// The place of option k (from 1) in the OPTIONS record of the problem file
// `unit3`, written after a message that refuses its value:
// "(RECORD OPTIONS, LINE n OF FILE fort.3, COLUMNS a-b)".
void write_option_place(int unit6, int unit3, int k);

// The engine main program: banner, header, limit checks, data-set loop and
// the final banner.  Returns 0 after the success banner; every fatal error
// ends the process from inside (non-zero status).
int qelsim_main();

// What the end of a run needs to know: the data sets whose integration
// failed so far and the listing width (TSO).  Kept by the main program.
struct RunSummary {
  int nfailed = 0;
  int tso = 0;
  int data_set = 0;  // the data set being computed (0 before the first)
};
extern RunSummary run_summary;

// The end of a run that has computed what it was asked for: the success
// banner, or the abnormal end when a data set's integration failed.  Called
// by the main program after the last data set and by a stage that ends the
// run itself (the trajectory manifold's dialogue), which then stops.
void successful_end();

// Writes the three-line abnormal-end banner and ends the program with a
// non-zero exit status.
[[noreturn]] void abnormal_end();

// Array limits of the run: NPAR sensitivity parameters and NEEDA state
// values with sensitivities; a limit that is exceeded ends the run.
void check_array_limits(int npar, long long needa);

// Switches derived from the option vector (Center forces VProfile in nopt).
void derive_model_switches(int* nopt, int& tso, int& multiz);
void derive_output_switches(const int* nopt, int nspec);
// State-variable choice IEQ from the model switches.
int equation_type();

// The problem header reader's arrays and units, and what it tells its caller.
struct ProblemHeader {
  std::string* nsymb = nullptr;  // out: species names, then " T (K)  ", " P (BAR)", "   C    "
  int* ipar = nullptr;           // out: the size words of the run parameters
  int* nopt = nullptr;           // out: the 40 options
  int unit3 = iun3;              // problem file
  int unit10 = iun10;            // rates file (reaction-flow analysis)
  int unit6 = iun6;              // listing
  int nspec = 0;                 // out: species
  int tso = 0;                   // out: 1 for the 79-column listing
  int multiz = 0;                // out: zones of the zone models (options Mulzon, Wall, Engine)
  bool goon = false;             // out: set true
};
// Problem header reader.
void horin1(ProblemHeader& header);

// Data-set reader: one data set per call; finish = true at the end of fort.3.
void horin2(int ne, int nspec, const std::string* nsymb, int unit3, int unit6, const int* nopt, bool& goon,
            bool& finish, double& time, int neq, double* s, double* cint, int multiz);

}  // namespace qelsim
