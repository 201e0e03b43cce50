// Modes of the table generator on existing states and tables: analysis of
// the trajectory points, write-out of a start table, hand-over of a stored
// grid to the manifold relaxation, hierarchy analysis.

#include "qelsim/manifold/tabmodes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/engine.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/xxxin.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

constexpr int kLrv = 15;  // words of the point result vector

double* column(TableModeData& d, int k) { return d.prop + static_cast<std::ptrdiff_t>(d.nprop) * (k - 1); }

void write_table_files(TableModeData& d, int tecplot_unit) {
  xtpout(tecplot_unit, d.nprop, d.symprp, d.nvert, d.nprop, d.prop, d.icord, d.ndim, d.n2dim, d.ncell, d.ivert);
  fio::flush(tecplot_unit);
  int nprop = d.nprop, ncell1 = d.ncell, ncell2 = d.ncell, nvert = d.nvert, ndim = d.ndim;
  iogpar(1, 94, nprop, ncell1, ncell2, nvert, ndim, d.n2dim, d.nspec, d.nreac, d.iy, d.ivert, d.icord, d.iret, d.prop,
         d.symprp, d.cmat, d.mix, d.nc);
  fio::flush(94);
}

}  // namespace

void analyse_trajectory_points(TableModeData& d) {
  fio::rewind(iun21);
  std::vector<double> state(static_cast<std::size_t>(d.n));
  const int ilstat = blocor.ilstat;
  int k = 1;
  for (;; ++k) {
    double time = 0.0;
    const IoStat st = fio::read(iun21, "(8(1PE14.7,1X))", {time, std::span<double>(state)});
    if (st == IoStat::end) break;
    if (st == IoStat::error) {
      fio::write(6, "*", {" trajectory analysis: unreadable point in fort.21, point", k});
      abnormal_end();
    }
    // The table holds at most mvert vertices: the later points are left out.
    if (k > d.mvert) {
      fio::write(6, "*", {" trajectory analysis: only the first", d.mvert, " points of fort.21 are analysed"});
      break;
    }
    std::copy(state.begin(), state.end(), column(d, k) + (ilstat - 1));
    calevi(k, d.n, d.nzev, d.ndim, d.nc, d.nprop, d.prop, d.iret, kLrv, d.rv, d.liw, d.iwork, d.lrw, d.rwork, d.ipar,
           d.rpar, d.cmat, d.tinv, d.t);
  }
  d.nvert = k - 1;
  ttpout(d.nca, 33, d.nprop, d.symprp, d.nvert, d.nprop, d.prop, d.ndim);
  fio::flush(33);
}

void write_start_table(TableModeData& d) { write_table_files(d, 111); }

void hand_over_to_relaxation(TableModeData& d, RelaxationStage relax, const std::function<void()>& plot) {
  const bool plots = bout.kfino != 0;
  if (plots) plot();
  const int ndinv = d.n - d.ndim;
  if (bout.kresf > 1) {
    if (d.ndim > 2) {
      fio::write(6, "*", {" NDIM > 2 for XXXIN"});
      fio::stop(1);
    }
    int infoxx = 0;
    if (bout.kresf > 2) {
      // Vertex codes from the table's flag column.
      std::vector<int> irett(static_cast<std::size_t>(std::max(d.nvert, 0)));
      for (int j = 1; j <= d.nvert; ++j)
        irett[static_cast<std::size_t>(j - 1)] = static_cast<int>(std::lround(column(d, j)[blocor.ilpar - 1]));
      std::copy(irett.begin(), irett.end(), d.iret);
      fio::write(6, "*", {irett});
      infoxx = 1;
    }
    int nspec = d.n - 2;
    xxxin(infoxx, 77, d.n, nspec, d.mvert, mcell, d.nprop, d.prop, d.symprp + (blocor.ilstat - 1), d.nvert, d.ncell,
          d.icord, d.iret, d.iy, d.ivert, d.ndim, d.ipar[9], d.itrm);
    if (plots) {
      fio::write(6, "*", {"ITRRRRRRR", std::span<const int>(d.iret, static_cast<std::size_t>(std::max(d.nvert, 0)))});
      plot();
    }
  }
  fio::write(6, "*", {"LLLLLLLLLLL", d.nvert});
  if (ildmop.itrans == 0) {
    fio::write(6, "*", {" no transport properties available for INERTM"});
    fio::stop(1);
  }
  relax(d.iscvar, d.ndim, d.n, d.nc, d.cmat, kLrv, d.nprop, d.prop, d.nvert, d.ncell, d.icord, d.iret, d.iy, d.ivert,
        d.n2dim, d.symprp, d.rv, d.rpar, d.ipar, d.lrw, d.rwork, d.liw, d.iwork, ndinv, d.mix);
  if (plots) plot();
}

void run_hierarchy_mode(TableModeData& d) {
  const int neql = d.nspeclow + 2;
  const int nequ = d.n - neql;
  int ierr = 0;
  anahiera(d.n, d.nc, d.nzev, d.nvert, d.nprop, d.prop, d.rpar, d.ipar, d.lrw, d.rwork, d.liw, d.iwork, ierr, neql,
           nequ, d.symprp);
  if (d.ierr != nullptr) *d.ierr = ierr;
  write_table_files(d, 1001);
}

}  // namespace qelsim
