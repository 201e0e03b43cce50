#include "gui/core/runfolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/log.h"

namespace qelgui {

RunFolder::RunFolder(const QString& prefix, const QString& base) {
  const QString parent = base.isEmpty() ? QDir::tempPath() : base;
  QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("-XXXXXX")));
  // mkdtemp makes a new folder under a name that did not exist, with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) {
    QString reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) reason[0] = reason[0].toLower();  // it follows a colon
    why = QStringLiteral("no folder can be made in \"%1\": %2").arg(parent, reason);
    return;
  }
  const QString made = QFile::decodeName(pattern);
  why = refusal(made);
  struct stat st {};
  if (!why.isEmpty() || ::lstat(pattern.constData(), &st) != 0) {
    if (why.isEmpty()) why = QStringLiteral("The folder \"%1\" vanished.").arg(made);
    return;
  }
  device = st.st_dev;
  inode = st.st_ino;
  folder = made;
  // The lock tells later instances that this one still runs. It is not
  // handed to the programs the runs start. The file is locked under another
  // name first and then renamed to its own: a later instance that looks at
  // the folder in between finds no lock file and leaves the folder alone,
  // where an unlocked file under the lock's name would tell it that the
  // folder was abandoned.
  const QByteArray lockName = QFile::encodeName(QDir(made).filePath(QLatin1String(kLockName)));
  const QByteArray making = lockName + ".new";
  lockFd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFd >= 0 && (::flock(lockFd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), lockName.constData()) != 0)) {
    ::close(lockFd);
    ::unlink(making.constData());
    lockFd = -1;
  }
  if (lockFd >= 0) {
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::write(lockFd, pid.constData(), static_cast<size_t>(pid.size())) < 0) {
      // The number is for a person looking into the folder; the lock is what counts.
    }
  }
}

FileLock::FileLock(const QString& file) {
  const QByteArray name = QFile::encodeName(file);
  fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    fd = -1;
  }
}

FileLock::~FileLock() {
  if (fd >= 0) ::close(fd);
}

QString RunFolder::refusal(const QString& dir) {
  struct stat st {};
  if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
    return QStringLiteral("\"%1\": %2.").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
  if (S_ISLNK(st.st_mode)) return QStringLiteral("\"%1\" is a symbolic link.").arg(dir);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("\"%1\" is not a folder.").arg(dir);
  if (st.st_uid != ::geteuid()) return QStringLiteral("\"%1\" belongs to another user.").arg(dir);
  if ((st.st_mode & 077) != 0) return QStringLiteral("\"%1\" is open to other users.").arg(dir);
  return QString();
}

bool RunFolder::stillOurs() const {
  struct stat st {};
  if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode && st.st_uid == ::geteuid();
}

namespace {

// Empties the folder open as fd, subfolders included; links are removed,
// never followed. The first failure's reason goes to why.
void emptyFolder(int fd, int depth, QString& why) {
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    if (why.isEmpty()) why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const int sub = depth < 64 ? ::openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW) : -1;
      if (sub >= 0) emptyFolder(sub, depth + 1, why);
      if (::unlinkat(fd, e->d_name, AT_REMOVEDIR) != 0 && why.isEmpty())
        why = QStringLiteral("\"%1\": %2").arg(QFile::decodeName(e->d_name), QString::fromLocal8Bit(std::strerror(errno)));
    } else if (::unlinkat(fd, e->d_name, 0) != 0 && why.isEmpty()) {
      why = QStringLiteral("\"%1\": %2").arg(QFile::decodeName(e->d_name), QString::fromLocal8Bit(std::strerror(errno)));
    }
  }
  ::closedir(d);
}

}  // namespace

QStringList RunFolder::removeAbandoned(const QString& prefix, const QString& base) {
  QStringList removed;
  const QString parent = base.isEmpty() ? QDir::tempPath() : base;
  const QByteArray parentName = QFile::encodeName(parent);
  const int parentFd = ::open(parentName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return removed;
  DIR* d = ::fdopendir(parentFd);
  if (d == nullptr) {
    ::close(parentFd);
    return removed;
  }
  const QByteArray start = QFile::encodeName(prefix) + '-';
  QList<QByteArray> names;
  while (const dirent* e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    if (n.size() == start.size() + 6 && n.startsWith(start)) names << n;
  }
  for (const QByteArray& n : std::as_const(names)) {
    struct stat st {};
    // A link, another user's folder or anything but a folder is not touched.
    if (::fstatat(parentFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const int dirFd = ::openat(parentFd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) continue;
    struct stat opened {};
    if (::fstat(dirFd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
        opened.st_uid != ::geteuid()) {
      ::close(dirFd);
      continue;
    }
    const int lock = ::openat(dirFd, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat lockSt {};
    if (lock < 0 || ::fstat(lock, &lockSt) != 0 || !S_ISREG(lockSt.st_mode) ||
        ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      // No lock file, or its instance still runs.
      if (lock >= 0) ::close(lock);
      ::close(dirFd);
      continue;
    }
    // Held now by this instance, the folder is emptied and removed.
    QString why;
    emptyFolder(dirFd, 0, why);  // closes dirFd
    ::close(lock);
    const QString full = QDir(parent).filePath(QFile::decodeName(n));
    if (::unlinkat(parentFd, n.constData(), AT_REMOVEDIR) == 0) {
      removed << full;
    } else {
      if (why.isEmpty()) why = QString::fromLocal8Bit(std::strerror(errno));
      logWarning({"RunFolder. The folder", full, "of a front end that no longer runs could not be removed:", why});
    }
  }
  ::closedir(d);
  return removed;
}

RunFolder::~RunFolder() {
  if (folder.isEmpty()) return;
  if (!stillOurs()) {
    if (lockFd >= 0) ::close(lockFd);
    logWarning({"RunFolder. The folder", folder, "is no longer the one made by this program; it is left alone."});
    return;
  }
  // Everything in it goes, folders the programs made included.
  const QByteArray dirName = QFile::encodeName(folder);
  const int fd = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  QString why;
  if (fd >= 0)
    emptyFolder(fd, 0, why);
  else
    why = QString::fromLocal8Bit(std::strerror(errno));
  if (lockFd >= 0) ::close(lockFd);
  if (::rmdir(dirName.constData()) != 0) {
    if (why.isEmpty()) why = QString::fromLocal8Bit(std::strerror(errno));
    logWarning({"RunFolder. The temporary project folder", folder, "could not be removed:", why});
    std::fprintf(stderr, "qelgui: the temporary project folder \"%s\" could not be removed: %s\n",
                 dirName.constData(), why.toLocal8Bit().constData());
  }
}

}  // namespace qelgui
