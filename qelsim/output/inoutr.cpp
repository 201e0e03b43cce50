// State blocks: the complete single-zone state at one instant as text
// (">DATA", the time, the state, its derivative, "<").

#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/output/output.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

void outrst(int neq, double t, int unit, const double* y, const double* yp) {
  fio::write(unit, "('>DATA',75X)");
  fio::write(unit, "('> TIME (S) ',1PE10.3,4X,1PE25.18)", {t, t});
  fio::write(unit, "(5(1PE15.8,1X))", {std::span<const double>(y, static_cast<std::size_t>(neq))});
  fio::write(unit, "(5(1PE15.8,1X))", {std::span<const double>(yp, static_cast<std::size_t>(neq))});
  fio::write(unit, "('<    ',75X)");
}

void inprst(int neq, double& t, int unit, double* y, double* yp, int& ierr) {
  ierr = 0;
  std::string tag(4, ' ');
  if (fio::read(unit, "(A4)", {tag}) != IoStat::ok) {
    ierr = 1;
    return;
  }
  if (tag != ">DAT") {
    ierr = 2;
    return;
  }
  const auto n = static_cast<std::size_t>(neq);
  if (fio::read(unit, "(25X,1PE25.18)", {t}) != IoStat::ok ||
      fio::read(unit, "(5(1PE15.8,1X))", {std::span<double>(y, n)}) != IoStat::ok ||
      fio::read(unit, "(5(1PE15.8,1X))", {std::span<double>(yp, n)}) != IoStat::ok) {
    ierr = 1;
    return;
  }
  std::string last(1, ' ');
  if (fio::read(unit, "(A1)", {last}) != IoStat::ok) {
    ierr = 1;
    return;
  }
  if (last != "<") ierr = 3;
}

}  // namespace qelsim
