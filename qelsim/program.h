#pragma once
// Entry points of the engine's main program and its problem-file readers.

#include <string>

namespace qelsim {

// Fixed unit numbers of the engine.
inline constexpr int iun3 = 3;    // problem file fort.3
inline constexpr int iun6 = 6;    // listing
inline constexpr int iun8 = 8;    // point store fort.8
inline constexpr int iun10 = 10;  // rates file fort.10
inline constexpr int iun18 = 18;  // state blocks fort.18
inline constexpr int iun21 = 21;  // trajectory file fort.21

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

// The engine main program: banner, header, limit checks, data-set loop and
// the final banner.  Returns 0 after the success banner; every fatal error
// ends the process from inside (non-zero status).
int qelsim_main();

// What the end of a run needs to know: the data sets whose integration
// failed so far and the listing width (TSO).  Kept by the main program.
struct RunSummary {
  int nfailed = 0;
  int tso = 0;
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

// Problem header reader.
void horin1(int& nspec, std::string* nsymb, int unit3, int unit10, int unit6, int* ipar, int& tso, bool& goon,
            int liw, int* iwork, int lrw, double* rwork, int* nopt, int lrpar, double* rpar, int& multiz);

// Data-set reader: one data set per call; finish = true at the end of fort.3.
void horin2(int ne, int nspec, const std::string* nsymb, int unit3, int unit6, const int* nopt, bool& goon,
            bool& finish, double& time, int neq, double* s, double* cint, int multiz);

}  // namespace qelsim
