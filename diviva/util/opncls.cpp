// Opening and closing of unit-addressed files.

#include "diviva/fortio/fortio.h"
#include "diviva/util/util.h"

namespace diviva {

void opnfil(int mode, int iunit, std::string_view fname, int& ierr) {
  ierr = 0;
  fortio::IoStat st = fortio::IoStat::ok;
  switch (mode) {
    case 0:
      st = fortio::open(iunit, fname, fortio::OpenStatus::unknown);
      break;
    case 1:
      st = fortio::open(iunit, fname, fortio::OpenStatus::old);
      break;
    case -1:
      st = fortio::open(iunit, {}, fortio::OpenStatus::scratch);
      break;
    default:
      ierr = 1;
      return;
  }
  if (st != fortio::IoStat::ok) ierr = 1;
}

void clsfil(int iunit) { fortio::close(iunit); }

}  // namespace diviva
