// Analysis of a table of the lower- and higher-dimensional system: names the
// analysis columns; the analysis itself is not available, so a table with
// vertices ends the run.

#include <array>
#include <string>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/xxxin.h"

namespace qelsim {

namespace fio = diviva::fortio;

void anahiera(GeneratorTable& g, int& ierr, int /*neql*/, int /*nequ*/) {
  const int nvert = g.nvert, nprop = g.nprop;
  static const std::array<std::string, 6> names = {"RatLam  ", "GNorm   ", "HNorm   ",
                                                    "GYNorm  ", "HYNorm  ", "LNorm   "};
  ierr = 0;
  fio::write(iun6, "*", {" START -- analysis of the lower- and higher-dimensional System"});
  const int first = blocor.ilpar + 2;
  if (first < 1 || first + 5 > nprop) {
    fio::write(iun6, "*", {" anahiera: result columns outside the property row, nprop =", nprop});
    abnormal_end();
  }
  for (int k = 0; k < 6; ++k) g.symprp[static_cast<std::size_t>(first - 1 + k)] = names[static_cast<std::size_t>(k)];
  if (nvert >= 1) {
    // State of vertex 1 (its state group); nothing is done with it yet.
    [[maybe_unused]] const double* y = g.prop.data() + (blocor.ilstat - 1);
    fio::write(iun6, "*", {" WHERE SHOULD THAT BE IMPLEMENTED? "});
    abnormal_end();
  }
  fio::write(iun6, "*", {" END of analysis"});
}

}  // namespace qelsim
