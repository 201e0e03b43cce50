#include "gui/core/runfolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/log.h"

namespace qelgui {

RunFolder::RunFolder(const QString& prefix, const QString& base) {
  const QString parent = base.isEmpty() ? QDir::tempPath() : base;
  QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("-XXXXXX")));
  // mkdtemp makes a new folder under a name that did not exist, with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) {
    why = QStringLiteral("Cannot make a folder in \"%1\": %2").arg(parent, QString::fromLocal8Bit(std::strerror(errno)));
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
}

QString RunFolder::refusal(const QString& dir) {
  struct stat st {};
  if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
    return QStringLiteral("\"%1\": %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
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

RunFolder::~RunFolder() {
  if (folder.isEmpty()) return;
  if (!stillOurs()) {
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
  if (::rmdir(dirName.constData()) != 0) {
    if (why.isEmpty()) why = QString::fromLocal8Bit(std::strerror(errno));
    logWarning({"RunFolder. The temporary project folder", folder, "could not be removed:", why});
    std::fprintf(stderr, "qelgui: the temporary project folder \"%s\" could not be removed: %s\n",
                 dirName.constData(), why.toLocal8Bit().constData());
  }
}

}  // namespace qelgui
