#pragma once
// Output of single-zone data sets: state blocks (fort.18), the point store
// (fort.8) with the output-time listing, the end-of-trajectory read-back and
// the result table fort.29 with the trajectory plot file fort.28.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/counted.h"

namespace qelsim {

// Values of the files other programs read (the point store fort.8 and the
// Tecplot files fort.28, 38, 48, 49) are written in E edits with a two-digit
// exponent field, where a magnitude below 1e-99 loses its exponent letter
// (7.499-103) and is misread by every reader but a Fortran one.  Such a value
// (nothing that small means anything there) is written as 0, in the same
// columns.
inline double in_exponent_range(double x) { return x > -1e-99 && x < 1e-99 ? 0.0 : x; }
inline std::vector<double> in_exponent_range(std::vector<double> v) {
  for (double& x : v) x = in_exponent_range(x);
  return v;
}

void outrst(int neq, double t, int unit, const double* y, const double* yp);

// A listing record of the values `head` under `head_format`, whose repeated
// group takes the first four name-value entries; the further entries follow
// four to a line in that group, "(1(3(1X,A8,':',1PE9.2,1X),1X,A8,':',1PE9.2))".
void write_named_values(int unit, std::string_view head_format, std::vector<diviva::fortio::OutArg> head,
                        const std::vector<std::string>& names, const std::vector<double>& values);
void inprst(int neq, double& t, int unit, double* y, double* yp, int& ierr);

void horou1(int npt, int nspec, const std::string* names, double time, int unit6, int unit8, const double* y,
            int neq);
void horio2(int ndim, int ifirst, int ilast, int unit8, int npt, double* time, double* t, double* p, double* ctot,
            double* w);

// The output points of a data set read back from the point store into the
// caller's arrays: NPT times, temperatures, total concentrations and
// pressures, and the states Y(NPT, NEQ).
struct TrajectoryPoints {
  int npt = 0;
  double* time = nullptr;
  double* t = nullptr;
  double* ctot = nullptr;
  double* p = nullptr;
  double* y = nullptr;
};

// End of a single-zone data set: reads the points back into PTS and writes
// the result files, tables and plots; CVEC and SVEC are work space.
void horou2(int nca, int nspec, int ndim, int neq, const std::string* names, int unit8, int unit6, int tso,
            const TrajectoryPoints& pts, double* cvec, double* svec, const double* smax, int* ipar);

void stoplo(int nca, int neq, int npt, const std::string& header, const std::string* titles,
            const std::string* names, const double* t, const double* temp, const double* c3, const double* p,
            const double* y, int unit28, int unit29);

// Result table fort.29.  Heading and third-column title of the species
// quantity that the options ask for.
struct TableQuantity {
  std::string header;  // 28 characters
  std::string third;   // 8 characters
};
TableQuantity result_table_quantity();
// Title of the first column of the tables and plots of a single-zone data
// set: the time, or in the detonation model the distance behind the shock
// that its integration runs over.
std::string independent_variable_title();
// One output point, as read back from the point store, made a row of the
// table: the species of a detonation state (mass fractions) as
// concentrations (y holds the NEQ values of the point) ...
void point_concentrations(int nspec, int neq, double ctot, double* y);
// ... then the species (concentrations) in the quantity of the table, with
// the value of the third column (the total concentration on entry).  cvec
// and svec are work vectors of NSPEC + 2 values.
void point_table_quantities(int nspec, double t, double& third, double* y, double* cvec, double* svec);
// Records of a block: heading, blank and title lines; a row; the closing line.
void write_result_heading(int unit, int npt, const std::string& header, const std::string* titles,
                          const std::string* names, int ncol);
void write_result_row(int unit, const std::vector<double>& row);
void write_result_closing(int unit);
// The closing line of a table of another layout, with its closing format.
void write_result_closing(int unit, const char* fmt_closing);
// The temperatures TEMP(1..N) of a data set (every zone at every output
// point in the zone models) against the range of the species'
// thermodynamic data: beyond it the enthalpies and heat capacities came from
// extrapolated polynomials, which the result tables do not show.  One line
// for the highest temperature above the range, one for the lowest below it,
// each with the number of species concerned and the first of them.
void warn_outside_thermo_range(int unit, int nspec, const std::string* nsymb, int n, const double* temp);
// How the running data set ended, given after its last output point and
// before its tables are closed: a data set that is not COMPLETE failed at
// TIME (the distance with the detonation model), and the closing lines of
// its tables say where they end.
void result_block_outcome(bool complete, double time);
// Output point NPT of the running data set, with the values the point store
// keeps: the row goes to the table at once (the first point begins the
// block).
void result_table_point(int npt, int nspec, int neq, const std::string* names, double time, double t, double p,
                        double ctot, const double* y);
// End of the data set: closes the block begun by result_table_point.  True
// when it holds the data set's NPT rows under this heading; otherwise the
// caller writes the block whole.
bool result_table_close(int npt, const std::string& header);

// The growing block of fort.29 as such, for any layout of its records: the
// heading (a count and the A28 header, see qelsim/counted.h) and the
// closing format.
// result_block_begin closes a block still open and marks where the next
// record begins; the caller then writes the heading (count 0) and the lines
// before the rows, and result_block_started opens the block (a run that
// stops closes it).
void result_block_begin(const CountedRecord& heading, const char* fmt_closing, const std::string& header);
void result_block_started();
// Whether output point NPT is the next row of the open block (a point that
// does not follow the rows written so far has no place in it).
bool result_block_takes(int npt);
// Writes a row with its format.  The rows reach the file, with their count
// in the heading (written again, wider, when the count outgrows the
// heading's usual field, the rows after it moving), at the first row and then once the sync interval has
// passed since they last did (a write per row would cost more than the
// formatting); the end of the block and a run that stops write the rest.
// Between, the file holds what it held at the last sync: whole rows under
// a heading that counts them.
void result_block_row(const char* fmt_row, const std::vector<double>& row);
// The sync interval of the rows (100 ms: half the front end's polling
// interval); zero makes every row reach the file at once.
void result_block_sync_interval(std::chrono::milliseconds interval);
// End of the data set: closes the open block.  True when it is a block of
// this heading with NPT rows under this header; otherwise the caller
// writes the block whole.
bool result_block_close(const CountedRecord& heading, int npt, const std::string& header);

}  // namespace qelsim
