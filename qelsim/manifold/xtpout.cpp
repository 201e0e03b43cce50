// Tecplot files of a table (finite-element zone) and of trajectory points
// (point zones), and the interactive plots of a table.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/counted.h"
#include "qelsim/program.h"
#include "diviva/grovix/grovix.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// The colon ends the output once the names run out, so the last name has no comma after it. After
// seven names the group starts again on a new line: nine names give a line of seven, ending in a
// comma, and a line of two.
constexpr std::string_view kVariables = "('VARIABLES =',/,7('\"',A8,'\"',:','))";

// Property names are eight-character fields, blank-padded on the right.
void add_names(std::vector<std::string>& names, const std::string* symprp, int nprop) {
  for (int k = 0; k < nprop; ++k) names.push_back(fio::padded(symprp[k], 8));
}

void axis_names(std::vector<std::string>& names, std::string_view fmt, int ndim) {
  // Five letters and a three-digit number fill the eight-character field exactly: k = 1 gives
  // "Tabco  1".
  for (int k = 1; k <= ndim; ++k) names.push_back(fio::write_string(fmt, {k}));
}

}  // namespace

void xtpout(int unit, int nprop, const std::string* symprp, int nvert, int ldprop, const double* prop,
            const int* icord, int ndim, int n2dim, int ncell, const int* ivert) {
  auto sz = [](int i) { return static_cast<std::size_t>(i); };
  if (ndim < 1) {
    fio::write(iun6, "*", {" No Tecplot output for ndim>3 "});
    abnormal_end();
  }
  refuse_non_finite_table(unit, nprop, ldprop, nvert, prop, symprp);
  std::vector<std::string> names;
  axis_names(names, "('Tabco',I3)", ndim);
  add_names(names, symprp, nprop);
  fio::write(unit, kVariables, {names});
  fio::write(unit, cell_zone_format(ndim, nvert, ncell), {nvert, ncell});
  std::vector<float> co(sz(ndim));
  for (int i = 1; i <= nvert; ++i) {
    // The integer lattice indices become real numbers to fit the E format. They stand ahead of the
    // properties, in the order of the variable list; with ndim = 2 and ten properties a point
    // takes twelve values, on lines of seven and five.
    for (int k = 0; k < ndim; ++k) co[sz(k)] = static_cast<float>(icord[sz(k) + sz(ndim) * sz(i - 1)]);
    fio::write(unit, "(7(1PE12.5,1X))",
               {std::span<const float>(co), std::span<const double>(prop + sz(ldprop) * sz(i - 1), sz(nprop))});
  }
  // The corner orders below stop at three dimensions, so a larger table gets its header and points
  // but no cell list.
  if (ndim > 3) {
    fio::write(iun6, "*", {" no tecplot ouput possible -- ndim = ", ndim});
    return;
  }
  // Corner orders that go round each face of the element.
  static constexpr int kLine[4] = {1, 2, 2, 1};
  // The table stores corners row by row, so 3 lies above 1 and 4 above 2. On a lattice three
  // points wide, the first cell holds vertices 1 2 4 5 and is written 1 2 5 4; the stored order
  // would cross the cell diagonally.
  static constexpr int kQuad[4] = {1, 2, 4, 3};
  static constexpr int kBrick[8] = {1, 2, 4, 3, 5, 6, 8, 7};
  // A line cell is written as a four-corner element with both ends repeated: vertices 4 and 5
  // become 4 5 5 4.
  const int* order = ndim == 1 ? kLine : ndim == 2 ? kQuad : kBrick;
  const int ncorner = ndim == 3 ? 8 : 4;
  std::vector<int> e(sz(ncorner));
  for (int i = 1; i <= ncell; ++i) {
    for (int c = 0; c < ncorner; ++c) e[sz(c)] = ivert[sz(order[c] - 1) + sz(n2dim) * sz(i - 1)];
    fio::write(unit, "(10I8)", {e});
  }
}

// Only the call with nca = 1 writes the title and variable list; other calls just append a zone.
// The first data set must therefore come first on the unit.
void ttpout(int nca, int unit, int nprop, const std::string* symprp, int nvert, int ldprop, const double* prop,
            int ndim) {
  auto sz = [](int i) { return static_cast<std::size_t>(i); };
  // A negative value would turn into a huge unsigned size for the vector of zeros below.
  if (ndim < 0) ndim = 0;
  if (nca == 1) {
    fio::write(unit, "('TITLE= \" Results of trajectory calculations \"')");
    std::vector<std::string> names;
    axis_names(names, "('Tabco',I3)", ndim);
    axis_names(names, "('Tabcv',I3)", ndim);
    add_names(names, symprp, nprop);
    fio::write(unit, kVariables, {names});
  }
  fio::write(unit, kZoneLine.format(nvert), {nvert});
  // Trajectory points have no place on the lattice. Zeros fill the Tabco and Tabcv columns, so
  // that each point has as many values as the list has names.
  const std::vector<double> zeros(2 * sz(ndim), 0.0);
  for (int i = 1; i <= nvert; ++i)
    fio::write(unit, "(7(1PE10.3,1X))",
               {zeros, std::span<const double>(prop + sz(ldprop) * sz(i - 1), sz(nprop))});
}

void pltm(int nucall, std::string_view iaplot, std::string_view postsc, const TableView& table, int nplp,
          const std::string* symprp, int ncons, int* kons, int liw, int* iwork, int lrw, float* rwork) {
  const int ndim = table.ndim, ncell = table.ncell, nvert = table.nvert, nprop = table.nprop;
  double* prop = table.prop;
  int* ivert = table.ivert;
  // At least one element is kept, so that the pointers handed to the plot routines have storage
  // behind them even without properties.
  std::vector<double> vmin(static_cast<std::size_t>(std::max(nprop, 1)), 0.0), vmax(vmin.size(), 0.0);
  if (ndim == 2) {
    diviva::gx3dpl(nucall, {.swa = "N", .swi = iaplot, .sws = "N", .swp = postsc, .ltit = 8, .title = " ILDM   "},
                   ncell, nvert, nplp, {.tab = prop, .ldt = nprop, .ioy = 2, .names = symprp}, ivert, 4, kons,
                   vmin.data(), vmax.data());
  } else if (ndim == 1) {
    // The first entry of kons is the column of the x axis and the others are the curves, so ncons
    // = 4 means three curves.
    int nxcor = kons[0];
    int nconst = ncons - 1;
    int nopl = 0;
    diviva::gx2dx(nucall, nopl,
                  {.swa = "N", .swi = iaplot, .sws = "S", .swp = postsc, .ltit = 10, .title = "  ILDM    "}, ncell,
                  nvert, ivert, {.tab = prop, .ldt = nprop, .ioy = 2, .names = symprp}, 8, nxcor, nconst, kons + 1,
                  vmin.data(), vmax.data(), {.liw = liw, .iw = iwork, .lrw = lrw, .rw = rwork});
    kons[0] = nxcor;
  }
}

}  // namespace qelsim
