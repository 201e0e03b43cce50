// What a start of the front end does with what earlier front ends left: the
// log of the one before is kept, a front end that runs beside another one
// appends to the shared log, and the run folders of front ends that no
// longer run (killed, or their machine lost power) are removed, those of
// running ones, of other users, and links are not.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/log.h"
#include "gui/core/logfile.h"
#include "gui/core/runfolder.h"
#include "gui/core/translation.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;

namespace {

bool writeFile(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(bytes) == bytes.size();
}

// A folder as a front end makes it, with its lock file.
QString runFolderLike(const QString& base, const char* name) {
  const QString dir = QDir(base).filePath(QLatin1String(name));
  if (!QDir().mkdir(dir) || ::chmod(QFile::encodeName(dir).constData(), 0700) != 0) return QString();
  if (!writeFile(QDir(dir).filePath(QLatin1String(RunFolder::kLockName)), "1\n")) return QString();
  if (!writeFile(QDir(dir).filePath(QStringLiteral("fort.29")), QByteArray(1000, 'x'))) return QString();
  QDir().mkdir(QDir(dir).filePath(QStringLiteral("sub")));
  writeFile(QDir(dir).filePath(QStringLiteral("sub/fort.18")), "y");
  return dir;
}

// Another process (flock) takes the lock of `file` and keeps it until it is
// killed; true once the lock is taken (flock's start is not enough: it may
// not have reached the lock yet on a busy machine).
bool holdLock(QProcess& holder, const QString& file) {
  holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), file, QStringLiteral("sh"), QStringLiteral("-c"),
                                         QStringLiteral("echo locked; exec sleep 60")});
  if (!holder.waitForStarted(qelgui_test::kWaitMs)) return false;
  QElapsedTimer waited;
  waited.start();
  QByteArray said;
  while (!said.contains("locked\n") && holder.state() == QProcess::Running && waited.elapsed() < qelgui_test::kWaitMs) {
    holder.waitForReadyRead(100);
    said += holder.readAllStandardOutput();
  }
  return said.contains("locked\n");
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void theLogOfTheFrontEndBeforeIsKept() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(writeFile(log, "the front end before was killed here\n"));
    LogFileChoice first = chooseLogFile(dir.path());
    QCOMPARE(first.file, log);
    QVERIFY(!first.shared);
    QCOMPARE(first.previous, dir.filePath(QStringLiteral("log.previous.txt")));
    QCOMPARE(qelgui_test::readAll(first.previous), QByteArray("the front end before was killed here\n"));
    QVERIFY(!QFile::exists(log));
    QVERIFY(writeFile(log, "first front end\n"));

    // A second front end while the first runs: the first one's log stays.
    LogFileChoice second = chooseLogFile(dir.path());
    QCOMPARE(second.file, log);
    QVERIFY(second.shared);
    QVERIFY(second.previous.isEmpty());
    QCOMPARE(qelgui_test::readAll(log), QByteArray("first front end\n"));
    QCOMPARE(qelgui_test::readAll(first.previous), QByteArray("the front end before was killed here\n"));

    // Once the first has ended, the next start keeps its log as the previous one.
    second.lock.reset();
    first.lock.reset();
    LogFileChoice third = chooseLogFile(dir.path());
    QVERIFY(!third.shared);
    QCOMPARE(qelgui_test::readAll(third.previous), QByteArray("first front end\n"));
  }

  // A front end that starts while another one still runs begins no new log:
  // the lines the running one writes later stay in the log it began with,
  // beside the new one's, and every line names the process that wrote it.
  void aFrontEndStartedWhileAnotherRunsSharesItsLog() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    LogFileChoice first = chooseLogFile(dir.path());
    QVERIFY(!first.shared);
    QVERIFY(writeFile(log, "first front end\n"));
    LogFileChoice second = chooseLogFile(dir.path());
    QVERIFY(second.shared);
    // The first ends; the second runs on when a third one starts.
    first.lock.reset();
    LogFileChoice third = chooseLogFile(dir.path());
    QVERIFY(third.shared);
    QVERIFY(third.previous.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("log.previous.txt"))));
    QCOMPARE(qelgui_test::readAll(log), QByteArray("first front end\n"));
    // Once none runs, the next start begins a new log and keeps the old one.
    second.lock.reset();
    third.lock.reset();
    LogFileChoice fourth = chooseLogFile(dir.path());
    QVERIFY(!fourth.shared);
    QCOMPARE(qelgui_test::readAll(fourth.previous), QByteArray("first front end\n"));
  }

  void everyLogLineNamesItsProcess() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    Log log(file);
    log.consoleOutput(false);
    log.addWarning(QStringLiteral("a line\n"));
    const QList<QByteArray> lines = qelgui_test::readAll(file).split('\n');
    QCOMPARE(lines.size(), 3);  // separator, the line, nothing after the last CR LF
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    QVERIFY2(lines[1].endsWith(" " + pid + " WRN\ta line\r"), lines[1].constData());
  }

  // The log of a front end begins with the program's name as the window
  // title and the dialogs give it.
  void theLogNamesTheProgramAsItsTitleDoes() {
    qelgui_test::LogCapture log;
    logStart(false);
    const QStringList lines = log.lines(1);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines[0], QStringLiteral("Qelkin GUI started "));
    QVERIFY(!lines.join(QLatin1Char(' ')).contains(QLatin1String("Vorta")));
    // So do the project dialogs.
    QCOMPARE(tr_(QStringLiteral("PRJ_FILTER")).arg(QStringLiteral("qelkin")),
             QStringLiteral("Qelkin Project (*.qelkin)"));
  }

  void runFoldersOfFrontEndsThatNoLongerRunAreRemoved() {
    QTemporaryDir base;
    qelgui_test::LogCapture log;
    // A front end killed with SIGKILL: its lock went with it.
    const QString killed = runFolderLike(base.path(), "RIDIRUD-kkkkkk");
    QVERIFY(!killed.isEmpty());
    QProcess holder;
    QVERIFY(holdLock(holder, QDir(killed).filePath(QLatin1String(RunFolder::kLockName))));
    // A front end that runs: its own folder, and one held by another process.
    RunFolder running(QStringLiteral("RIDIRUD"), base.path());
    QVERIFY(!running.path().isEmpty());
    QVERIFY(QFile::exists(QDir(running.path()).filePath(QLatin1String(RunFolder::kLockName))));
    // The lock file was locked before it took its name: nothing of its
    // making is left.
    QCOMPARE(QDir(running.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(RunFolder::kLockName)});
    const QString held = runFolderLike(base.path(), "RIDIRUD-hhhhhh");
    QProcess other;
    QVERIFY(holdLock(other, QDir(held).filePath(QLatin1String(RunFolder::kLockName))));
    // A folder without a lock file (being made right now, or of an older
    // version), a link to a dead folder elsewhere, and other names.
    const QString noLock = QDir(base.path()).filePath(QStringLiteral("RIDIRUD-nnnnnn"));
    QVERIFY(QDir().mkdir(noLock));
    QTemporaryDir elsewhere;
    const QString target = runFolderLike(elsewhere.path(), "RIDIRUD-tttttt");
    const QString link = QDir(base.path()).filePath(QStringLiteral("RIDIRUD-llllll"));
    QVERIFY(QFile::link(target, link));
    const QString otherName = runFolderLike(base.path(), "RIDIRUD-toolong1");
    const QString dead = runFolderLike(base.path(), "RIDIRUD-dddddd");

    // The holder of the first folder is killed as a front end would be.
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(qelgui_test::kWaitMs));

    const QStringList removed = RunFolder::removeAbandoned(QStringLiteral("RIDIRUD"), base.path());
    QCOMPARE(QSet<QString>(removed.cbegin(), removed.cend()), (QSet<QString>{killed, dead}));
    QVERIFY(!QFileInfo::exists(killed));
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo(running.path()).isDir());
    QVERIFY(QFileInfo(held).isDir());
    QVERIFY(QFileInfo(noLock).isDir());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(QDir(target).filePath(QStringLiteral("fort.29"))));
    QVERIFY(QFileInfo(otherName).isDir());

    other.kill();
    QVERIFY(other.waitForFinished(qelgui_test::kWaitMs));
    QVERIFY(RunFolder::removeAbandoned(QStringLiteral("RIDIRUD"), base.path()).contains(held));
  }

  // Another user's folder is never touched (only root can make one here).
  void anotherUsersFolderIsLeftAlone() {
    if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
    QTemporaryDir base;
    const QString foreign = runFolderLike(base.path(), "RIDIRUD-ffffff");
    QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
    QVERIFY(RunFolder::removeAbandoned(QStringLiteral("RIDIRUD"), base.path()).isEmpty());
    QVERIFY(QFileInfo(foreign).isDir());
  }
};

QELGUI_TEST_MAIN(StartupTest)
#include "startup_qtest.moc"
