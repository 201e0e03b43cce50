#pragma once
// Call points of the manifold stages that follow a data set, and the choice
// of the stage (`selected_manifold_stage`, in run_options.cpp).  The output
// stages are declared in qelsim/output/stages.h, the models in
// qelsim/reactor/.

#include <string>

#include "qelsim/blocks.h"

namespace qelsim {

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
// The part of that choice made by the generator's run options (ildmop): one
// of the first five stages.  The table generator enters the stage it names.
inline ManifoldStage generator_stage() {
  if (ildmop.imode < 0) return ManifoldStage::trajectory_analysis;
  if (ildmop.imode == kWriteStartTable) return ManifoldStage::start_table_writeout;
  if (ildmop.inman == kInmanRelaxation) return ManifoldStage::relaxation;
  if (ildmop.fuelfl == kFuelHierarchy) return ManifoldStage::hierarchy_analysis;
  return ManifoldStage::table_generator;
}

// Entry points of the stored-table modes of the generator: they receive the
// generator's table after its set-up (and the start-table read).
struct GeneratorTable;
void run_trajectory_analysis(GeneratorTable& g);
void run_start_table_writeout(GeneratorTable& g);
void run_relaxation(GeneratorTable& g);
void run_hierarchy_analysis(GeneratorTable& g);

// What the main program hands to the manifold stage of a data set.
struct ManifoldCall {
  int nca = 0, ndim = 0, nc = 0, nzev = 0, nhpw = 0;
  double* smf = nullptr;         // final state of the data set in manifold variables
  const double* smf0 = nullptr;  // state of the data set at its start
  double* smfp = nullptr;        // scratch state
  std::string* nsymb = nullptr;
  double* rpar = nullptr;
  int* ipar = nullptr;
  int lrw = 0, liw = 0;
  double* rwork = nullptr;
  int* iwork = nullptr;
};
// The table generator and its stored-table modes (`newgen`, the first five
// stages).
void run_generator_stage(ManifoldCall& c);
// Trajectory-generated manifold (option TGILM).
void run_trajectory_manifold(ManifoldCall& c);
// Table sensitivities (option Mansens 1 with GSens. or LSens.).
void run_table_sensitivities(ManifoldCall& c);

}  // namespace qelsim
