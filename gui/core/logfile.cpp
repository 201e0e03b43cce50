#include "gui/core/logfile.h"

#include <QDir>
#include <QFile>

namespace qelgui {

LogFileChoice chooseLogFile(const QString& folder) {
  const QDir dir(folder);
  LogFileChoice choice;
  choice.file = dir.filePath(QStringLiteral("log.txt"));
  choice.lock = std::make_unique<FileLock>(dir.filePath(QStringLiteral("log.txt.lock")));
  if (!choice.lock->held()) {
    // Another front end holds the log (or the folder cannot be written):
    // its lines must stay, these are appended.
    choice.shared = true;
    return choice;
  }
  if (QFile::exists(choice.file)) {
    const QString previous = dir.filePath(QStringLiteral("log.previous.txt"));
    QFile::remove(previous);
    if (QFile::rename(choice.file, previous))
      choice.previous = previous;
    else
      QFile::remove(choice.file);
  }
  return choice;
}

}  // namespace qelgui
