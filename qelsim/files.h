#pragma once
// Opening and closing of the engine's units; a failing open is reported.

#include "diviva/fortio/fortio.h"

namespace qelsim {

// Connects `unit` to the named file (mode 0), an existing file (mode 1) or a
// scratch file (mode -1); a failure ends the run with a message.
void open_unit(int mode, int unit, const char* name);
// The same, reporting the failure in ierr instead.
void open_unit_checked(int mode, int unit, const char* name, int& ierr);
void close_unit(int unit);
// The record layer's report of a file that cannot be written (disk full, a
// directory or a read-only file in its place): names the file and the
// reason, then ends with the abnormal-end banner.
[[noreturn]] void report_write_failure(const diviva::fortio::WriteFailure& f);

}  // namespace qelsim
