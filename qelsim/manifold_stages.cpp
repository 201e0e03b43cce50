// The manifold stages that the main program calls after a data set: the
// table generator, the trajectory-generated manifold and the table
// sensitivities.  (The stored-table modes of the generator are in
// manifold/tabmodes.cpp.)

#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/mansen.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/simman.h"
#include "qelsim/manifold_stages.h"

namespace qelsim {

void run_generator_stage(ManifoldCall& c) {
  int ierr = 0;
  newgen(c.nca, c.nhpw, c.nc, c.ndim, c.smf, c.smf0, c.rpar, c.ipar, c.lrw, c.rwork, c.liw, c.iwork, ierr, c.nsymb);
}

void run_trajectory_manifold(ManifoldCall& c) {
  // The work space is sized to the stage; the stage ends the program when
  // its dialogue ends and returns only when the work space is too small.
  int lrw = 0, liw = 0;
  simman_work_sizes(c.nhpw, c.ipar[kNe], c.ipar[kNspec], bchis.mixfra, lrw, liw);
  std::vector<double> rw(static_cast<std::size_t>(lrw)), rv(16);
  std::vector<int> iw(static_cast<std::size_t>(liw));
  simman(0, c, bicmat.cmat.data(), lrw, rw.data(), liw, iw.data(), 6, 15, rv.data());
}

void run_table_sensitivities(ManifoldCall& c) {
  std::vector<std::string> symprp(mnprop, std::string(8, ' '));
  int nc = c.nc;
  mansen(c.ndim, nc, c.nzev, c.nhpw, symprp.data(), 6, c.rpar, c.ipar, c.nsymb);
}

}  // namespace qelsim
