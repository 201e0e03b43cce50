// Where the log of a running front end goes: "log.txt" in the program's
// folder. The first front end to start while no other one runs keeps the
// log of the one before as "log.previous.txt" (it may tell why that one
// ended) and begins a new log.txt; a front end started while another one
// runs appends to the same log.txt, so that neither empties the other's log
// nor writes into a log begun after its own. Every line of the log carries
// the process number of the front end that wrote it.
#pragma once

#include <QString>
#include <memory>

namespace qelgui {

// A shared lock on "log.txt.lock", held by every running front end for as
// long as it runs (dropped by the system when the process ends, also by
// SIGKILL): the log is begun anew only by a front end that finds nobody
// holding it.
class LogUsersLock {
 public:
  explicit LogUsersLock(int fd) : fd(fd) {}
  ~LogUsersLock();
  LogUsersLock(const LogUsersLock&) = delete;
  LogUsersLock& operator=(const LogUsersLock&) = delete;

 private:
  int fd = -1;
};

struct LogFileChoice {
  QString file;            // the log file
  QString previous;        // the earlier log kept, empty when there was none
  bool shared = false;     // another running front end writes to it as well
  std::unique_ptr<LogUsersLock> lock;  // held while this front end runs
};

LogFileChoice chooseLogFile(const QString& folder);

// The first lines a front end writes into its log: that it started, its
// process number, and whether the log is shared with another front end.
void logStart(bool shared);

}  // namespace qelgui
