#pragma once
// The modes of the table generator that work on states or tables that
// already exist: the analysis of the points of the computed trajectory, the
// write-out of a start table, the hand-over of a stored grid to the manifold
// relaxation and the hierarchy analysis.  Each ends the generator's stage.

#include <functional>
#include <string>

namespace qelsim {

// The generator's table and working data as the modes see them (arrays in
// the layouts of the in-memory table; matrices column-major).
struct TableModeData {
  int nca = 0;                       // data set
  int n = 0, nc = 0, nzev = 0;       // state length, controlled variables, conserved directions
  int ndim = 0, n2dim = 0;           // table dimension, corners per cell
  int nprop = 0;                     // words of a property row (leading dimension of prop)
  int nvert = 0, ncell = 0;          // vertices, cells
  int nspec = 0, nreac = 0, mix = 0;
  int nspeclow = 0;                  // species of the lower-dimensional system of the start table
  int mvert = 5000;                  // vertex capacity of prop, iret, icord
  int iscvar = 0, itrm = 0;
  double* prop = nullptr;
  int* iret = nullptr;
  int* icord = nullptr;
  int* iy = nullptr;
  int* ivert = nullptr;
  std::string* symprp = nullptr;
  double* cmat = nullptr;            // NC x N, ld NC
  const double* tinv = nullptr;      // N x N
  const double* t = nullptr;         // N x N
  double* rv = nullptr;              // 15 words
  double* rpar = nullptr;
  int* ipar = nullptr;
  int lrw = 0, liw = 0;
  double* rwork = nullptr;
  int* iwork = nullptr;
  int* ierr = nullptr;
};

// Signature of the manifold relaxation that a stored grid is handed to.
using RelaxationStage = void (*)(int iscvar, int ndim, int n, int nc, double* cmat, int n15, int nprop, double* prop,
                                 int nvert, int ncell, int* icord, int* iret, int* iy, int* ivert, int n2dim,
                                 std::string* symprp, const double* rv, double* rpar, int* ipar, int lrw,
                                 double* rwork, int liw, int* iwork, int ndinv, int mix);

// Negative generator mode: every point of the trajectory file fort.21 is
// analysed as a full-dimension manifold point into vertex k of the table
// (at most mvert points); the points go to the Tecplot file fort.33 (header
// for the first data set).  No table file is written.
void analyse_trajectory_points(TableModeData& d);

// Generator mode 99: the start table that was read is written as the
// Tecplot file fort.111 and the table file fort.94.
void write_start_table(TableModeData& d);

// Option INMAN 1: the table, or with ResFile > 1 the grid of fort.77, is
// handed to the relaxation.  PLOT draws the table when option Plots is set.
// Without transport data, or with a grid file for NDIM > 2, the run ends.
void hand_over_to_relaxation(TableModeData& d, RelaxationStage relax, const std::function<void()>& plot);

// Option Fuel with ILDM 3: the hierarchy analysis of the table, then the
// Tecplot file fort.1001 and the table file fort.94.
void run_hierarchy_mode(TableModeData& d);

}  // namespace qelsim
