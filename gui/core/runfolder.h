// The folder in which a run's files are written and the batch programs run:
// one of this user's own, made new for each instance of the program (mode
// 0700, a name no other instance gets), and emptied and removed only by the
// instance that made it.
#pragma once

#include <QString>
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

 private:
  // Whether the folder at the path is still the one made here.
  bool stillOurs() const;
  QString folder;
  QString why;
  dev_t device = 0;
  ino_t inode = 0;
};

}  // namespace qelgui
