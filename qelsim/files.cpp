// Opening and closing of the engine's units, and the abnormal end that a
// failure reports.

#include "qelsim/files.h"

#include "diviva/fortio/fortio.h"
#include "diviva/util/count_field.h"
#include "diviva/util/util.h"
#include "qelsim/program.h"

namespace qelsim {

namespace fio = diviva::fortio;

RunSummary run_summary;

// Ends the run with the success banner only if no data set failed; otherwise abnormal_end takes
// over and does not return.
void successful_end() {
  if (run_summary.nfailed > 0) {
    fio::write(iun6, "(' ',5X,'NUMBER OF DATA SETS WITH A FAILED INTEGRATION:',A)",
               {diviva::count_field(run_summary.nfailed, 4)});
    abnormal_end();
  }
  // The narrow rule matches the banner line between its stars: 10 + 7 + 45 + 7 + 10 = 79
  // characters.
  const char* const rule = run_summary.tso != 0 ? "(1X,79('*'))" : "(1X,132('*'))";
  fio::write(iun6, rule);
  fio::write(iun6, "(1X,10('*'),7X,A45,7X,10('*'))", {"CONGRATULATION  -  SIMULATION WAS SUCCESSFUL "});
  fio::write(iun6, rule);
  fio::write(iun6, "(1X,' no data received from file',I2)");
  // The message unit iun6 is left out of the list, and flush_all then writes out what is still
  // buffered.
  for (const int u : {iun3, iun8, iun10, iun28, iun29, iun37, iun38, iun39, iun48, iun49}) {
    if (fio::is_open(u)) fio::close(u);
  }
  fio::flush_all();
}

void abnormal_end() {
  // A quiet run (the answer check) that ends the program still shows why.
  fio::discard_none();
  fio::write(iun6, "('0',3(32('+'),' ABNORMAL END ',32('+'),/))");
  fio::stop(1);
}

void open_unit_checked(int mode, int unit, const char* name, int& ierr) {
  // Cleared first, so a code left over from an earlier call is not taken for a failure of this
  // one.
  ierr = 0;
  diviva::opnfil(mode, unit, name, ierr);
}

void open_unit(int mode, int unit, const char* name) {
  int ierr = 0;
  open_unit_checked(mode, unit, name, ierr);
  if (ierr != 0) {
    // A scratch file is reported by its unit alone, without the name and the system's reason given
    // for other files.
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
