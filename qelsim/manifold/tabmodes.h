#pragma once
// The modes of the table generator that work on states or tables that
// already exist: the analysis of the points of the computed trajectory, the
// write-out of a start table, the hand-over of a stored grid to the manifold
// relaxation and the hierarchy analysis.  Each ends the generator's stage.

#include <functional>
#include <string>

#include "qelsim/manifold/newgen.h"

namespace qelsim {

// Signature of the manifold relaxation that a stored grid is handed to.
using RelaxationStage = void (*)(GeneratorTable& g, int ndinv, int mix);

// The generator's table G after its set-up (and the start-table read) is
// what every mode works on.  The modes are the entry points that the
// generator calls (declared in qelsim/manifold_stages.h):
//   run_trajectory_analysis   negative generator mode: every point of the
//       trajectory file fort.21 is analysed as a full-dimension manifold
//       point into vertex k of the table (as many as the table holds); the
//       points go to the Tecplot file fort.33 (header for the first data
//       set).  No table file is written.
//   run_start_table_writeout  generator mode 99: the start table that was
//       read is written as the Tecplot file fort.111 and the table file
//       fort.94.
//   run_hierarchy_analysis    option Fuel with ILDM 3: the hierarchy analysis
//       of the table, then the Tecplot file fort.1001 and the table file
//       fort.94.
//   run_relaxation            option INMAN 1: hand_over_to_relaxation with
//       the relaxation of inertm.cpp and the table plot.

// Option INMAN 1: the table, or with ResFile > 1 the grid of fort.77, is
// handed to the relaxation.  PLOT draws the table when option Plots is set.
// Without transport data, or with a grid file for NDIM > 2, the run ends.
void hand_over_to_relaxation(GeneratorTable& g, RelaxationStage relax, const std::function<void()>& plot);

}  // namespace qelsim
