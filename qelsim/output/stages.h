#pragma once
// Call points of the output stages that follow a single-zone data set or
// plug into its equations: ignition delay, sensitivity listing, rate
// integration with the rates file, chemical-flow analysis, the printed tables
// and plots of the end-of-trajectory output and the trajectory file for the
// manifold stages.

#include <string>

namespace qelsim {

// Ignition delay by the tangent method (mode 0 start, 1 step, 2 report).
// TEMPERATURE (read with MODE 0): the watched component is the temperature,
// which ignites only by rising.
void horide(int mode, const std::string& name, double time, double x, int listing, double& tign, double& tref,
            bool temperature = false);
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
// Printed value tables, plots and sensitivity tables of the end-of-trajectory
// output.
void horou2_tables(int nca, int nspec, int neq, const std::string* names, int unit8, int unit6, int tso, int npt,
                   const double* time, const double* y, const double* smax);
// Trajectory file fort.21 for the manifold stages.
void write_trajectory_file(int nspec, int npt, const double* time, const double* t, const double* ctot,
                           const double* y, int ieq);

}  // namespace qelsim
