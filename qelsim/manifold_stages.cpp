// The manifold stages that the main program and the table generator call
// instead of growing a table: the trajectory-generated manifold, the table
// sensitivities and the stored-table modes of the generator.

#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/mansen.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/simman.h"
#include "qelsim/manifold/tabmodes.h"
#include "qelsim/stages.h"

namespace qelsim {

namespace {

// The generator's table as the stored-table modes see it.
TableModeData mode_data(GeneratorTable& g) {
  TableModeData d;
  d.nca = g.nca;
  d.n = g.n;
  d.nc = g.nc;
  d.nzev = g.nzev;
  d.ndim = g.ndim;
  d.n2dim = g.n2dim;
  d.nprop = g.nprop;
  d.nvert = g.nvert;
  d.ncell = g.ncell;
  d.nspec = g.nspec;
  d.nreac = diviva::bnreac.nr;
  d.mix = 1;
  d.nspeclow = g.nspeclow;
  d.mvert = g.nprop > 0 ? static_cast<int>(g.prop.size() / static_cast<std::size_t>(g.nprop)) : 0;
  d.mvert = std::min<int>({d.mvert, static_cast<int>(g.iret.size()), ngrows});
  d.iscvar = g.iscvar;
  d.itrm = g.itrm;
  d.prop = g.prop.data();
  d.iret = g.iret.data();
  d.icord = g.icord.data();
  d.iy = g.iy.data();
  d.ivert = g.ivert.data();
  d.symprp = g.symprp.data();
  d.cmat = g.cmat.data();
  d.tinv = g.tinv.data();
  d.t = g.t.data();
  d.rv = g.rv.data();
  d.rpar = g.rpar;
  d.ipar = g.ipar;
  d.lrw = g.lrw;
  d.liw = g.liw;
  d.rwork = g.rwork;
  d.iwork = g.iwork;
  d.ierr = g.ierr;
  return d;
}

}  // namespace

void run_trajectory_analysis(GeneratorTable& g) {
  TableModeData d = mode_data(g);
  analyse_trajectory_points(d);
  g.nvert = d.nvert;
}

void run_start_table_writeout(GeneratorTable& g) {
  TableModeData d = mode_data(g);
  write_start_table(d);
}

void run_hierarchy_analysis(GeneratorTable& g) {
  TableModeData d = mode_data(g);
  run_hierarchy_mode(d);
}

void run_trajectory_manifold(ManifoldCall& c) {
  // The work space is sized to the stage; the stage ends the program when
  // its dialogue ends and returns only when the work space is too small.
  int lrw = 0, liw = 0;
  simman_work_sizes(c.nhpw, c.ipar[5], c.ipar[2], bchis.mixfra, lrw, liw);
  std::vector<double> rw(static_cast<std::size_t>(lrw)), rv(16);
  std::vector<int> iw(static_cast<std::size_t>(liw));
  simman(0, c.nc, c.nhpw, bicmat.cmat.data(), lrw, rw.data(), liw, iw.data(), c.smf, c.smfp, c.nsymb, 6, c.rpar,
         c.ipar, 15, rv.data());
}

void run_table_sensitivities(ManifoldCall& c) {
  std::vector<std::string> symprp(mnprop, std::string(8, ' '));
  int nc = c.nc;
  mansen(c.ndim, nc, c.nzev, c.nhpw, symprp.data(), 6, c.rpar, c.ipar);
}

}  // namespace qelsim
