// The models' abnormal end.

#include "diviva/fortio/fortio.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

// Writes a banner three times to the given unit, then ends the run through fio::stop.
void model_abnormal_end(int unit) {
  fio::discard_none();
  // The leading '0' is Fortran carriage control for double spacing.
  for (int i = 0; i < 3; ++i) fio::write(unit, "('0',32('+'),' ABNORMAL END ',32('+'))");
  for (int i = 0; i < 2; ++i) fio::write(unit, "('0',2X)");
  fio::stop(1);
}

}  // namespace qelsim
