// Opening and closing of the engine's units, and the abnormal end that a
// failure reports.

#include "qelsim/files.h"

#include "diviva/fortio/fortio.h"
#include "diviva/util/util.h"
#include "qelsim/program.h"

namespace qelsim {

namespace fio = diviva::fortio;

void abnormal_end() {
  fio::write(iun6, "('0',3(32('+'),' ABNORMAL END ',32('+'),/))");
  fio::stop(1);
}

void open_unit_checked(int mode, int unit, const char* name, int& ierr) {
  ierr = 0;
  diviva::opnfil(mode, unit, name, ierr);
}

void open_unit(int mode, int unit, const char* name) {
  int ierr = 0;
  open_unit_checked(mode, unit, name, ierr);
  if (ierr != 0) {
    if (mode == -1) {
      fio::write(iun6, "(' ',5X,'ERROR - SCRATCH FILE FOR UNIT',I3,' CANNOT BE OPENED')", {unit});
    } else {
      fio::write(iun6, "(' ',5X,'ERROR - FILE ',A,' CANNOT BE OPENED ON UNIT',I3,/,6X,A)",
                 {name, unit, fio::last_error()});
    }
    abnormal_end();
  }
}

void close_unit(int unit) { diviva::clsfil(unit); }

void report_write_failure(const fio::WriteFailure& f) {
  fio::write(iun6, "(' ',5X,'ERROR - FILE ',A,' CANNOT BE WRITTEN: ',A)", {f.file, f.reason});
  abnormal_end();
}

}  // namespace qelsim
