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
#include "qelsim/program.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/inertm.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/xxxin.h"
#include "qelsim/manifold_stages.h"
#include "diviva/physchem/physchem.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

// Runs the table modes that start from data already at hand. Trajectory states are copied into
// table columns and evaluated there by calevi, a filled table is written to files, and a stored
// grid can replace the table before a relaxation function works on it. The shared state is
// GeneratorTable, whose property rows are located through blocor, so nsetup must have set the
// layout before a mode runs. A change of the vertex count is written back to g.nvert for the
// output and relaxation steps that follow.
constexpr int kLrv = 15;  // words of the point result vector

// Vertex k counts from 1, so with nprop = 40 vertex 3 begins at word 80. The widening to ptrdiff_t
// comes before the product, which keeps large tables from overflowing int.
double* column(GeneratorTable& g, int k) { return g.prop.data() + static_cast<std::ptrdiff_t>(g.nprop) * (k - 1); }

// Vertices the table's arrays hold.
int vertex_room(const GeneratorTable& g) {
  // The smallest array limits the room: 4000 property words at nprop 40 hold 100 vertices, 180
  // coordinates at ndim 2 hold 90, so the result is at most 90. A zero nprop or ndim gives room 0
  // instead of a division by zero.
  const std::size_t byprop = g.nprop > 0 ? g.prop.size() / static_cast<std::size_t>(g.nprop) : 0;
  const std::size_t bycord = g.ndim > 0 ? g.icord.size() / static_cast<std::size_t>(g.ndim) : 0;
  return static_cast<int>(std::min({byprop, bycord, g.iret.size()}));
}

void write_table_files(GeneratorTable& g, int tecplot_unit) {
  xtpout(tecplot_unit, g.nprop, g.symprp.data(), g.nvert, g.nprop, g.prop.data(), g.icord.data(), g.ndim, g.n2dim,
         g.ncell, g.ivert.data());
  fio::flush(tecplot_unit);
  int nprop = g.nprop, ncell1 = g.ncell, ncell2 = g.ncell, nvert = g.nvert, ndim = g.ndim, nspec = g.nspec;
  int nreac = diviva::bnreac.nr, mix = 1;
  iogpar(1, iun94, nprop, ncell1, ncell2, nvert, ndim, g.n2dim, nspec, nreac, g.iy.data(), g.ivert.data(),
         g.icord.data(), g.iret.data(), g.prop.data(), g.symprp.data(), g.cmat.data(), mix, g.nc);
  fio::flush(iun94);
}

}  // namespace

void run_trajectory_analysis(GeneratorTable& g) {
  fio::rewind(iun21);
  std::vector<double> state(static_cast<std::size_t>(g.n));
  const int room = vertex_room(g);
  const int ilstat = blocor.ilstat;
  int k = 1;
  for (;; ++k) {
    double time = 0.0;
    const IoStat st = fio::read(iun21, "(8(1PE14.7,1X))", {time, std::span<double>(state)});
    if (st == IoStat::end) break;
    if (st == IoStat::error) {
      fio::write(iun6, "*", {" trajectory analysis: unreadable point in fort.21, point", k});
      abnormal_end();
    }
    // The table holds at most mvert vertices: the later points are left out.
    if (k > room) {
      // The test follows the read, so a file with exactly room points ends through IoStat::end and
      // does not print this message.
      fio::write(iun6, "*", {" trajectory analysis: only the first", room, " points of fort.21 are analysed"});
      break;
    }
    // calevi receives no state argument, so the state must stand in vertex k before the call.
    // ilstat counts from 1, hence the offset ilstat - 1.
    std::copy(state.begin(), state.end(), column(g, k) + (ilstat - 1));
    calevi(g, k);
  }
  // On both exits k is one past the last stored point; an empty file leaves k = 1 and nvert = 0.
  g.nvert = k - 1;
  ttpout(g.nca, iun33, g.nprop, g.symprp.data(), g.nvert, g.nprop, g.prop.data(), g.ndim);
  fio::flush(iun33);
}

void run_start_table_writeout(GeneratorTable& g) { write_table_files(g, 111); }

void hand_over_to_relaxation(GeneratorTable& g, RelaxationStage relax, const std::function<void()>& plot) {
  const bool plots = bout.kfino != 0;
  if (plots) plot();
  const int ndinv = g.n - g.ndim;
  if (bout.kresf > 1) {
    if (g.ndim > 2) {
      fio::write(iun6, "*", {" NDIM > 2 for XXXIN"});
      abnormal_end();
    }
    int infoxx = 0;
    if (bout.kresf > 2) {
      // Vertex codes from the table's flag column.
      std::vector<int> irett(static_cast<std::size_t>(std::max(g.nvert, 0)));
      for (int j = 1; j <= g.nvert; ++j) {
        // A code is a whole number of the table's integer fields (eight columns).
        const double flag = column(g, j)[blocor.ilpar - 1];
        // The negated comparison also refuses NaN, and the bound makes the later cast to int well
        // defined. A flag of 2.5 fails the whole-number test.
        if (!(std::abs(flag) <= 9999999.0) || flag != std::nearbyint(flag)) {
          fio::write(iun6,
                     "(' ',5X,'ERROR - TABLE OF THE RELAXATION, VERTEX',I6,': FLAG',1PE12.4,' IS NO VERTEX CODE')",
                     {j, flag});
          abnormal_end();
        }
        irett[static_cast<std::size_t>(j - 1)] = static_cast<int>(flag);
      }
      std::copy(irett.begin(), irett.end(), g.iret.begin());
      fio::write(iun6, "*", {irett});
      infoxx = 1;
    }
    int nspec = g.n - 2;
    const int ncell_room = static_cast<int>(std::min(g.iy.size() / static_cast<std::size_t>(g.ndim),
                                                     g.ivert.size() / static_cast<std::size_t>(g.n2dim)));
    // The view points into g's arrays but carries its own counts, so nvert and ncell have to be
    // copied back after xxxin.
    TableView grid = view_of(g);
    xxxin(infoxx, 77, g.n, nspec, vertex_room(g), std::min(ncell_room, mcell), grid,
          g.symprp.data() + (blocor.ilstat - 1), g.ipar[kIeq], g.itrm);
    g.nvert = grid.nvert;
    g.ncell = grid.ncell;
    if (plots) {
      fio::write(iun6, "*",
                 {"ITRRRRRRR", std::span<const int>(g.iret.data(), static_cast<std::size_t>(std::max(g.nvert, 0)))});
      plot();
    }
  }
  fio::write(iun6, "*", {"LLLLLLLLLLL", g.nvert});
  if (ildmop.itrans == 0) {
    fio::write(iun6, "*", {" no transport properties available for INERTM"});
    abnormal_end();
  }
  relax(g, ndinv, 1);
  if (plots) plot();
}

void run_hierarchy_analysis(GeneratorTable& g) {
  // The two parts add up to n: with n = 12 and nspeclow = 3, neql is 5 and nequ is 7.
  const int neql = g.nspeclow + 2;
  const int nequ = g.n - neql;
  int ierr = 0;
  anahiera(g, ierr, neql, nequ);
  if (g.ierr != nullptr) *g.ierr = ierr;
  write_table_files(g, 1001);
}

void run_relaxation(GeneratorTable& g) {
  std::vector<float> plot_work;
  auto plot = [&] {
    if (bout.kfino == 0) return;
    if (plot_work.empty()) plot_work.assign(200000, 0.0f);
    // view_of(g) is built anew at each plot, so a grid read in between is drawn with its own
    // counts. The work store is allocated at the first plot and reused.
    pltm(0, "I", "N", view_of(g), g.ndim + 2 * g.n + 15, g.symprp.data(), 3, g.kons.data(), g.liw, g.iwork,
         static_cast<int>(plot_work.size()), plot_work.data());
  };
  hand_over_to_relaxation(g, inertm, plot);
}

}  // namespace qelsim
