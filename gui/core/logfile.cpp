#include "gui/core/logfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "gui/core/log.h"

namespace qelgui {

LogUsersLock::~LogUsersLock() {
  if (fd >= 0) ::close(fd);
}

LogFileChoice chooseLogFile(const QString& folder) {
  const QDir dir(folder);
  LogFileChoice choice;
  choice.file = dir.filePath(QStringLiteral("log.txt"));
  const QByteArray lockName = QFile::encodeName(dir.filePath(QStringLiteral("log.txt.lock")));
  const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The folder cannot be written: the lines are appended where they can be.
    choice.shared = true;
    return choice;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // No other front end runs: the log of the last one is kept aside and
    // this one begins a new log. Then the lock is shared like the others'.
    if (QFile::exists(choice.file)) {
      const QString previous = dir.filePath(QStringLiteral("log.previous.txt"));
      QFile::remove(previous);
      if (QFile::rename(choice.file, previous))
        choice.previous = previous;
      else
        QFile::remove(choice.file);
    }
    ::flock(fd, LOCK_SH);
    choice.lock = std::make_unique<LogUsersLock>(fd);
    return choice;
  }
  // Another front end runs (or is choosing its log right now): this one
  // appends to its log. A front end that is choosing holds the lock alone
  // for a moment only; one that keeps it alone (an older version) leaves
  // this one appending without the lock.
  choice.shared = true;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      choice.lock = std::make_unique<LogUsersLock>(fd);
      return choice;
    }
    QThread::msleep(50);
  }
  ::close(fd);
  return choice;
}

void logStart(bool shared) {
  logDebug({"Qelkin GUI started"});
  logDebug({"Process", static_cast<qint64>(QCoreApplication::applicationPid()),
            shared ? "appends to the log of another front end that runs." : "writes this log."});
}

}  // namespace qelgui
