// Where the log of a running front end goes: "log.txt" in the program's
// folder. The first front end to start keeps the log of the one before as
// "log.previous.txt" (it may tell why that one ended) and begins a new
// log.txt; a front end started while another one runs appends to the same
// log.txt, so that neither empties the other's log.
#pragma once

#include <QString>
#include <memory>

#include "gui/core/runfolder.h"

namespace qelgui {

struct LogFileChoice {
  QString file;            // the log file
  QString previous;        // the earlier log kept, empty when there was none
  bool shared = false;     // another running front end writes to it as well
  std::unique_ptr<FileLock> lock;  // held while this front end runs
};

LogFileChoice chooseLogFile(const QString& folder);

}  // namespace qelgui
