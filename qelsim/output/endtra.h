#pragma once
// Output at the end of a single-zone data set: value tables, printer plots
// and the plot dispatch, the ignition-delay watch, the sensitivity overview
// with its bar graphs, the rate blocks of the rates file and the analysis of
// the chemical flows.  The entry points that the time loop and the reactor
// equations call (horide, horogs, updinr, horour, qelmec, ...) are declared
// in qelsim/output/stages.h; this header adds the routines they are built
// from, for the tests and for later stages.

#include <string>
#include <string_view>

#include "diviva/grovix/grovix.h"

namespace qelsim {

// ---- Value tables -------------------------------------------------------------

// Prints the columns ISPO(1..NSO) of Y(NPT, *) against X, 6 columns per block
// with NARROW, else 10.
void horoul(int nso, const int* ispo, int unit, int narrow, int npt, const double* x, const std::string& xname,
            double xsca, const double* y, const std::string* names, double ysca);

// Interactive plots of a finished data set: reads the state window of the
// point store (species as mole fractions) and asks on standard input for the
// x axis, the curves, the listing width and the plot unit, until "END".
// TIME, T, CTOT, P (NPT each) and Y (NPT x NEQ) are work space.
void horiou(int nspec, int ndim, int neq, const std::string* names, int unit8, int npt, double* time, double* t,
            double* ctot, double* p, double* y);

// ---- Printer plots and plot dispatch ----------------------------------------------

// The axes and data of a plot: NX points x(i) = X(i) (IOX = 1) or
// X(1 + (i-1) LDX) (IOX = 2), and NVAR variables y(point, var) =
// Y(point, var) (IOY = 1) or Y(var, point) (IOY = 2) with leading dimension
// LDY; XNAME and YNAMES(NVAR) name them, XSCA and YSCA multiply the axis
// labels.  The ranges XMIN..XMAX and YMIN/YMAX(NVAR) are the caller's with
// KEEP != 0, else they are found from the points (the screen plot hands
// them back).
struct PlotAxes {
  int nx = 0;
  const double* x = nullptr;
  int ldx = 1;
  int iox = 1;
  double xmin = 0.0;
  double xmax = 0.0;
  std::string_view xname;
  double xsca = 1.0;
  int nvar = 0;
  const double* y = nullptr;
  int ldy = 1;
  int ioy = 1;
  int keep = 0;
  double* ymin = nullptr;
  double* ymax = nullptr;
  const std::string* ynames = nullptr;
  double ysca = 1.0;
};

// Plot dispatch: the curves ISPO(1..NSO) of AXES as printer plots on unit
// NFILE > 0; NFILE = 0 a screen window of the plotting library (gx2dpl;
// without a display its PostScript file), NFILE = -1 a PostScript file.
// NUCALL is increased by 1 after the call; NOPL is the window number of the
// first call of a series.
void plotou(int& nucall, int nopl, int nso, const int* ispo, int nfile, int logp, int narrow, std::string_view opt,
            int nzhd, const std::string& header, PlotAxes& axes);

// One printer plot (21 lines by 51 columns) of curve JP1 of AXES and, with
// |NDRA| = 2, JP2; a negative JP gives that curve a logarithmic axis.
void pltsim(int ndra, int jp1, int jp2, int unit, const PlotAxes& axes);

// Nine-character axis label of X ("s1.23E+04"), mantissa and exponent: the
// plotting library's tick-label routine, which the library's axes call.
using diviva::numana;

// ---- Ignition delay ---------------------------------------------------------------

// State of the ignition watch of the current data set.
struct Bideti {
  double tmint = 0.0;   // time of the steepest fall
  double tmaxt = 0.0;   // time of the steepest rise
  double smin = 1e30;   // most negative slope
  double smax = -1e30;  // largest positive slope
  double tneg = -1.0;   // ignition time from the steepest fall
  double tpos = -1.0;   // ignition time from the steepest rise
  double tprev = 0.0;
  double xprev = 0.0;
  double x0 = 0.0;
  double tfirst = 0.0;
  int count = 0;
  double xlo = 0.0, xhi = 0.0;  // smallest and largest value seen
  double hneg = 0.0, hpos = 0.0;  // lengths of the steps of the steepest fall and rise
  bool rises_only = false;  // the watched component is the temperature: only a rise is an ignition
  bool cooled = false;      // ... and it has not risen above its start by more than it fell
};
extern Bideti bideti;

// ---- Sensitivity listing --------------------------------------------------------------

// Bar of 41 characters for the ratio S/SCALE (axis "I" at position 21).
void defbar(double s, double scale, std::string& bar);
// Reaction as 60 characters of text from its reactant and product slots.
void defrea(int nspec, int nthird, const std::string* names, const int* reac, const int* prod, int length,
            std::string& text);
// Reaction n of the mechanism store as defrea writes it, its blanks closed
// up (" H + O2 -> O + OH"); NAMES are the species names.  Empty for a
// number that the store does not hold.
std::string reaction_text(int nspec, const std::string* names, int n);

// ---- Chemical-flow analysis ---------------------------------------------------------------

// Reaction line of the flow analysis: number and the six slots as names.
void mximan(int unit, int j, const int* slots, const std::string* names, int nnames);

}  // namespace qelsim
