// The folder in which a run's files are written and the batch programs run:
// one of this user's own, made new for each instance of the program (mode
// 0700, a name no other instance gets), and emptied and removed by the
// instance that made it, or, when that instance was killed, by a later one:
// the instance holds a lock on a file in the folder for as long as it runs,
// and the system drops the lock when the process ends however it ends.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace qelgui {

class RunFolder {
 public:
  // Makes "<prefix>-XXXXXX" in base (the system's temporary folder when
  // empty). On failure path() is empty and error() says why.
  explicit RunFolder(const QString& prefix, const QString& base = QString());
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const QString& path() const { return folder; }
  const QString& error() const { return why; }

  // Empty when dir is a real folder (not a symbolic link) owned by this user
  // and closed to everyone else; otherwise the reason it is refused.
  static QString refusal(const QString& dir);

  // The lock file in every folder made here.
  static constexpr const char* kLockName = "qelgui.lock";
  // Removes the folders "<prefix>-XXXXXX" in base (the system's temporary
  // folder when empty) whose instance no longer runs: real folders (never a
  // link) of this user holding a lock file that nobody holds. A folder
  // without a lock file is left alone (an instance that is making its
  // folder right now, or one of a version that made none). Returns the
  // folders removed.
  static QStringList removeAbandoned(const QString& prefix, const QString& base = QString());

  // Whether the folder at the path is still the one made here (not removed,
  // renamed away or replaced by a link or another folder).
  bool stillOurs() const;

 private:
  QString folder;
  QString why;
  dev_t device = 0;
  ino_t inode = 0;
  int lockFd = -1;  // the lock held on kLockName while the instance runs
};

// An exclusive lock on a file, held while the object lives and dropped by
// the system when the process ends, also by SIGKILL. The file is made when
// missing; links are not followed.
class FileLock {
 public:
  explicit FileLock(const QString& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // False when another process holds the lock or the file cannot be opened.
  bool held() const { return fd >= 0; }

 private:
  int fd = -1;
};

}  // namespace qelgui
