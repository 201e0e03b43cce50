#pragma once
// Call points of the stages that follow a single-zone data set or plug into
// its equations: ignition delay, sensitivity listing, rate integration with
// the rates file, chemical-flow analysis, global reactions, the printed tables
// and plots of the end-of-trajectory output and the trajectory file for the
// manifold stages.  Models this engine does not carry yet are refused before
// the first data set (`refuse_unavailable_stages`).

#include <string>

namespace qelsim {

// Refuses, with a message and the abnormal-end banner, every option of the
// problem header that needs a stage this engine does not have.
void refuse_unavailable_stages(const int* nopt, int multiz);

// ---- Manifold stages after a data set -----------------------------------------

// The stage that the options of the problem header select for every data
// set with option ILDM (TGILM, Mansens, GSens./LSens., the generator modes).
enum class ManifoldStage {
  table_generator,       // growth or re-solve of a table (ILDM 1, 2, 3)
  trajectory_analysis,   // negative ILDM: analysis of the trajectory points
  start_table_writeout,  // ILDM 99: a start table written out again
  relaxation,            // ILDM 3 with INMAN 1: relaxation of a stored grid
  hierarchy_analysis,    // ILDM 3 with Fuel 1: hierarchy analysis of a table
  trajectory_manifold,   // TGILM: manifold from reaction trajectories
  table_sensitivities,   // Mansens 1 with GSens. or LSens.
  none,                  // Mansens 1 alone: no manifold routine
};
ManifoldStage selected_manifold_stage(const int* nopt);

// Name of a stage this engine does not carry yet (used in its refusal), or
// nullptr when the stage is available.
const char* unavailable_manifold_stage(ManifoldStage stage);

// Entry points of the stages not built into the generator: each is the one
// place where the stage is plugged in.  The stored-table modes receive the
// generator's table after its set-up (and the start-table read).
struct GeneratorTable;
void run_trajectory_analysis(GeneratorTable& g);
void run_start_table_writeout(GeneratorTable& g);
void run_relaxation(GeneratorTable& g);
void run_hierarchy_analysis(GeneratorTable& g);

// What the main program hands to the stages it calls instead of the
// generator.
struct ManifoldCall {
  int nca = 0, ndim = 0, nc = 0, nzev = 0, nhpw = 0;
  double* smf = nullptr;   // final state of the data set in manifold variables
  double* smfp = nullptr;  // scratch state
  std::string* nsymb = nullptr;
  double* rpar = nullptr;
  int* ipar = nullptr;
  int lrw = 0, liw = 0;
  double* rwork = nullptr;
  int* iwork = nullptr;
};
// Trajectory-generated manifold (option TGILM).
void run_trajectory_manifold(ManifoldCall& c);
// Table sensitivities (option Mansens 1 with GSens. or LSens.).
void run_table_sensitivities(ManifoldCall& c);

// Ignition delay by the tangent method (mode 0 start, 1 step, 2 report).
void horide(int mode, const std::string& name, double time, double x, int listing, double& tign, double& tref);
// Sensitivity listing at the end of a data set.
void horogs(int nspec, int nr, int neq, const std::string* names, int listing, int tso, int kgsen, int nspe,
            const int* ispe, int npar, const double* smaxs, const double* smins);
// Reaction-rate integration over the step just taken and the rate block of
// an output time (rates file fort.10).
void updinr(int nr, double time, const double* y, const double* yp, double* delta, int& ires, double* rpar,
            int* ipar);
void horour(int nr, int mode, int last, int unit);
// Chemical-flow analysis from the rates file.
void qelmec(int liw, int* iw, long long lrw, double* rw, int unit10, int unit6);
// Contributions of the global reactions to the production rates.
void horwre(int ns, double ctot, const double* c, double t, int unit, double* omega);
// Printed value tables, plots and sensitivity tables of the end-of-trajectory
// output.
void horou2_tables(int nca, int nspec, int neq, const std::string* names, int unit8, int unit6, int tso, int npt,
                   const double* time, const double* y, const double* smax);
// Trajectory file fort.21 for the manifold stages.
void write_trajectory_file(int nspec, int npt, const double* time, const double* t, const double* ctot,
                           const double* y, int ieq);

}  // namespace qelsim
