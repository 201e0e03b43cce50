// Shared pieces of the front-end tests: a headless application with folders
// of its own, the translation table, answers to the modal windows, bounded
// waits, and a capture of the log lines written meanwhile.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "gui/core/log.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/scheme.h"
#include "gui/core/translation.h"
#include "tests/support/folders.h"

namespace qelgui_test {

// The bound of every wait in these tests for something that takes no time of
// its own (a window shown, a focus, a box answered, a file polled): long
// enough for a machine whose cores are all busy, so that only a lost answer
// fails, and short enough that it fails instead of hanging. The QTRY_ macros
// without a timeout use it (redefined below).
inline constexpr int kWaitMs = 30000;

}  // namespace qelgui_test

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, qelgui_test::kWaitMs)
#define QTRY_VERIFY2(expr, messageExpression) \
  QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, qelgui_test::kWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, qelgui_test::kWaitMs)

namespace qelgui_test {

// The project in folder `dir` reads the result table `text` as the engine
// left it there.
inline void loadResultTable(qelgui::Project& p, const QString& dir, const QByteArray& text) {
  QVERIFY(p.setPath(dir));
  QFile f(QDir(dir).filePath(QStringLiteral("fort.29")));
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
  f.close();
  QMetaObject::invokeMethod(&p, "readOutput");
}

// Routes the platform messages into the program's log while it lives (the
// test framework installs its own handler around every test function).
class LogCapture {
 public:
  LogCapture() {
    qelgui::resetLastLogMessage();
    qelgui::gLog.flush();
    start_ = static_cast<int>(qelgui::gLog.getMessages().size());
    old_ = qInstallMessageHandler(qelgui::logOutput);
  }
  ~LogCapture() { qInstallMessageHandler(old_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Texts of the lines of one level (1 INF, 2 WRN, 3 ERR; 0 all) since the start.
  QStringList lines(int type = 0) const {
    QStringList out;
    const auto& all = qelgui::gLog.getMessages();
    for (int i = start_; i < all.size(); ++i)
      if (type == 0 || all[i].type == type) out << all[i].text;
    return out;
  }

 private:
  int start_ = 0;
  QtMessageHandler old_ = nullptr;
};

// Writes `bytes` as the whole of `file`; false when it cannot.
inline bool writeAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes an executable shell script (a stand-in for a program the front end
// runs); its path, or an empty text when it cannot be written.
inline QString writeScript(const QString& file, const QByteArray& body) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return file;
}

// The project's Config text (the configuration file as it will be written).
inline QString config(qelgui::Project& p) { return *p.pointerToExtra(QStringLiteral("CUSTOM_INP")); }

// The project answers its question before it replaces a Config text edited
// by hand with `answer`, and counts the questions in `asked`.
inline void countOverwriteQuestions(qelgui::Project& p, int& asked, bool answer) {
  p.setOverwriteCheck([&asked, answer] {
    ++asked;
    return answer;
  });
}

// A project of nitrogen alone: TEND, NT, T, P and N2 all 1, and an empty
// Config text.
inline bool nitrogenProject(qelgui::Project& p) {
  if (!p.addSpecies(QStringLiteral("N2"))) return false;
  qelgui::SchemeNode* g = p.addGroup(QStringLiteral("Start"));
  for (const char* n : {"TEND", "NT", "BC_T", "BC_P", "BC_N2"})
    p.addOption(p.getOption(QLatin1String(n)), g)->value = QStringLiteral("1");
  p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
  return true;
}

// The project of window `w` named `name`, of nitrogen alone
// (nitrogenProject) with a result table, its files made and shown in the
// window, ready to run.
template <class Window>
bool nitrogenProjectIn(Window& w, const QString& name) {
  qelgui::Project* p = w.getProject();
  p->setName(name);
  if (!nitrogenProject(*p)) return false;
  p->addExtra(QStringLiteral("OUTPUT_DATA"), QString());
  p->generateFiles();
  w.updateProject();
  return true;
}

// The project runs `pre` as its preprocessor and `sim` as its engine, whose
// listing says it succeeded with `simSuccess` (none: an empty text); both
// fail with "ABNORMAL END". False when they do not stand first and second.
inline bool usePrograms(qelgui::Project& p, const QString& pre, const QString& sim,
                        const QString& simSuccess = QString()) {
  p.clearExecutors();
  return p.addExecutor(QStringLiteral("QelPre"), pre, QStringLiteral("ABNORMAL END"), QString()) == 0 &&
         p.addExecutor(QStringLiteral("QelSim"), sim, QStringLiteral("ABNORMAL END"), simSuccess) == 1;
}

// The project runs stand-ins of its programs, shell scripts pre.sh and
// sim.sh in `dir` of the bodies `pre` and `sim` (as usePrograms). False when
// a script cannot be written.
inline bool useStandIns(qelgui::Project& p, const QString& dir, const QByteArray& pre, const QByteArray& sim,
                        const QString& simSuccess = QString()) {
  const QString preScript = writeScript(QDir(dir).filePath(QStringLiteral("pre.sh")), pre);
  const QString simScript = writeScript(QDir(dir).filePath(QStringLiteral("sim.sh")), sim);
  return !preScript.isEmpty() && !simScript.isEmpty() && usePrograms(p, preScript, simScript, simSuccess);
}

// Answers the modal message boxes that open while it lives: each box's text
// and informative text are kept, then the button that choose() names is
// clicked (the box is closed when it has no such button).
class BoxAnswerer {
 public:
  std::function<QMessageBox::StandardButton(const QMessageBox&)> choose = [](const QMessageBox&) {
    return QMessageBox::NoButton;
  };
  QStringList texts, details;
  QList<QMessageBox::Icon> icons;
  QList<QWidget*> parents;  // each box's parent window (compare only: it may be gone)

  BoxAnswerer() {
    timer_.callOnTimeout([this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts << box->text();
      details << box->informativeText();
      icons << box->icon();
      parents << (box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr);
      QAbstractButton* b = box->button(choose(*box));
      if (b != nullptr)
        b->click();
      else
        box->close();
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

// Answers each modal window of type Dialog (a file or input dialog, a box)
// that opens while it lives, once, with `answer`; answered() counts them. It
// looks for one every 10 ms, so it neither misses a window that opens later
// than expected nor acts before the window is open, as a zero timer may.
// An answer that accepts or rejects a dialog whose accept may open another
// window (an overwrite question) should do so queued, as chooseFile() does:
// this timer does not fire again until its answer returns.
template <class Dialog>
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(Dialog&)> answer) : answer_(std::move(answer)) {
    timer_.callOnTimeout([this] {
      auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (d != last_) last_ = nullptr;
      if (d == nullptr || last_ != nullptr) return;
      last_ = d;
      ++answered_;
      answer_(*d);
    });
    timer_.start(10);
  }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;
  int answered() const { return answered_; }

 private:
  std::function<void(Dialog&)> answer_;
  QPointer<QWidget> last_;
  int answered_ = 0;
  QTimer timer_;
};

// Chooses the file `path` (absolute) in a file dialog and accepts it, queued.
// QFileDialog::selectFile() leaves the name field as it is while the field
// has the focus, which it gets when the dialog's window becomes active (at
// a time that depends on the load of the machine), and a file selected in
// the list goes before the name typed: so the list's selection is cleared
// and the name is set into the field.
inline void chooseFile(QFileDialog& d, const QString& path) {
  auto* list = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (list != nullptr && list->selectionModel() != nullptr) list->selectionModel()->clear();
  if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    name->setText(path);
  else
    d.selectFile(path);
  QMetaObject::invokeMethod(&d, "accept", Qt::QueuedConnection);
}

// A modal window that nobody answers holds a test in its event loop until
// the test program is killed. The one test programs make (QELGUI_TEST_MAIN)
// closes a modal window left open for kWaitMs and fails the test function
// that was running, naming the window.
class UnansweredModalGuard {
 public:
  UnansweredModalGuard() {
    timer_.callOnTimeout([this] {
      QWidget* m = QApplication::activeModalWidget();
      if (m != open_) {
        open_ = m;
        since_.start();
        return;
      }
      if (m == nullptr || since_.elapsed() < kWaitMs) return;
      QString what = m->windowTitle();
      if (auto* box = qobject_cast<QMessageBox*>(m)) what = box->text() + QLatin1Char(' ') + box->informativeText();
      if (QTest::currentTestFunction() != nullptr)
        QTest::qFail(qPrintable(QStringLiteral("Nobody answered the modal window \"%1\" (%2) in %3 ms")
                                    .arg(what, QString::fromLatin1(m->metaObject()->className()))
                                    .arg(kWaitMs)),
                     __FILE__, __LINE__);
      since_.start();
      if (auto* d = qobject_cast<QDialog*>(m))
        d->done(QDialog::Rejected);
      else
        m->close();
    });
    timer_.start(100);
  }
  UnansweredModalGuard(const UnansweredModalGuard&) = delete;
  UnansweredModalGuard& operator=(const UnansweredModalGuard&) = delete;

 private:
  QTimer timer_;
  QPointer<QWidget> open_;
  QElapsedTimer since_;
};

// Folders of the test program's own, made before its application object:
// HOME, the XDG folders (QSettings without a file name writes into
// XDG_CONFIG_HOME) and TMPDIR (temporary and run folders) point into one
// new folder, removed with everything in it when the program ends. So no two
// test programs that run at once, nor the user's own front end, share a
// settings file or a temporary folder. (settings.ini, schemes.dat and log.txt
// beside the program are the program's own: each test program is built into
// a folder of its own.)
class PrivateFolders {
 public:
  PrivateFolders() {
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty() || !QFileInfo(QFile::decodeName(base)).isDir()) base = "/tmp";
    QByteArray pattern = base + "/qelgui-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;  // the shared folders, then
    root_ = QFile::decodeName(pattern);
    const char* const vars[][2] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "config"},
                                   {"XDG_CACHE_HOME", "cache"}, {"XDG_DATA_HOME", "data"},
                                   {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"},
                                   {"TMPDIR", "tmp"}};
    for (const auto& v : vars) {
      const QString folder = QDir(root_).filePath(QLatin1String(v[1]));
      QDir().mkpath(folder);
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      qputenv(v[0], QFile::encodeName(folder));
    }
  }
  ~PrivateFolders() {
    if (!root_.isEmpty()) QDir(root_).removeRecursively();
  }
  PrivateFolders(const PrivateFolders&) = delete;
  PrivateFolders& operator=(const PrivateFolders&) = delete;

 private:
  QString root_;
};

// Start of a front-end test program: its temporary folders go into `dir`,
// the settings carry the front end's name and the programs of the build are
// the ones a run starts.
inline void startFrontEndTests(const QString& dir) {
  qputenv("TMPDIR", QFile::encodeName(dir));
  QCoreApplication::setApplicationName(QStringLiteral("Qelkin GUI"));
  qelgui::Options::setExecutorFolder(QString::fromStdString(qelkin::testing::binary_dir() + "/gui"));
}

// While it lives, this thread's file permissions bind it as they bind an
// ordinary user: a root that runs the tests loses its right to write into
// any folder (the effective capabilities that override permission bits are
// dropped, and given back at the end). Without those rights it does nothing.
class PermissionsBind {
 public:
  PermissionsBind() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, old_) != 0) return;
    __user_cap_data_struct now[2] = {old_[0], old_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      now[cap / 32].effective &= ~(1u << (cap % 32));
    ok_ = syscall(SYS_capset, &header_, now) == 0;
  }
  ~PermissionsBind() {
    if (ok_) syscall(SYS_capset, &header_, old_);
  }
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;
  bool ok() const { return ok_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct old_[2]{};
  bool ok_ = false;
};

// A small file system of `kib` KiB mounted on an empty folder while it lives
// (where the tests may mount one: else mounted() is false).
class SmallFileSystem {
 public:
  SmallFileSystem(const QString& folder, int kib) : folder_(QFile::encodeName(folder)) {
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

  // Fills what is left of it with a file `name`; true when the disk is full.
  bool fill(const QString& name) const {
    QFile f(QDir(QFile::decodeName(folder_)).filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size() && f.flush()) {
    }
    return f.error() != QFileDevice::NoError;
  }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

inline QByteArray readAll(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

// A schemes file beside the program, which the main window needs: made with
// one empty scheme when there is none. True when it was made here.
inline bool ensureSchemesFile(qelgui::Options* opts) {
  const QString schemes = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
  if (QFileInfo::exists(schemes)) return false;
  qelgui::Scheme s(opts);
  s.setName(QStringLiteral("Empty"));
  return s.save(schemes);
}

// The set-up of a front-end test class that builds schemes and projects:
// the front end started in a temporary folder of the session's own (its
// files: file()), the option tree loaded and a schemes file beside the
// program; a schemes file made here is removed again by end(), the folder
// with the session. False when the folder could not be made or the option
// tree not loaded.
class FrontEndSession {
 public:
  bool start() {
    if (!folder_.isValid()) return false;
    startFrontEndTests(folder_.path());
    opts_ = std::make_unique<qelgui::Options>();
    if (!opts_->loadOptions(QStringLiteral(":/optstruct.xml"))) return false;
    madeSchemes_ = ensureSchemesFile(opts_.get());
    return true;
  }
  void end() {
    if (madeSchemes_)
      QFile::remove(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat")));
    madeSchemes_ = false;
    opts_.reset();
  }
  qelgui::Options* options() const { return opts_.get(); }
  // The file `name` in the session's folder.
  QString file(const QString& name) const { return QDir(folder_.path()).filePath(name); }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<qelgui::Options> opts_;
  bool madeSchemes_ = false;
};

inline QString h2AirExample(const char* name) {
  return QString::fromLatin1(readAll(QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air/") + QLatin1String(name)));
}

// An option node of value under g (enabled, as the user's are).
inline qelgui::SchemeNode* addOptionNode(qelgui::Scheme& s, qelgui::SchemeNode* g, const char* name,
                                         const char* value) {
  qelgui::SchemeNode* n = s.addOption(s.getOption(QLatin1String(name)), g);
  if (n == nullptr) return nullptr;
  n->value = QLatin1String(value);
  n->enabled = true;
  return n;
}

// The node of option `name` anywhere in a project's tree (null if none).
inline qelgui::SchemeNode* nodeOf(qelgui::Project& p, const char* name) {
  std::function<qelgui::SchemeNode*(const QVector<qelgui::SchemeNode*>&)> find =
      [&](const QVector<qelgui::SchemeNode*>& list) -> qelgui::SchemeNode* {
    for (qelgui::SchemeNode* n : list) {
      if (n->option != nullptr && n->option->name == QLatin1String(name)) return n;
      if (qelgui::SchemeNode* below = find(n->children)) return below;
    }
    return nullptr;
  };
  return find(p.getNodes());
}

// One group "All" of options and conditions of a methane mixture.
inline void methaneScheme(qelgui::Scheme& s) {
  s.setName(QStringLiteral("small"), QStringLiteral("Small test scheme"));
  for (const char* sp : {"CH4", "N2", "O2"}) QVERIFY(s.addSpecies(QLatin1String(sp)));
  qelgui::SchemeNode* g = s.addGroup(QStringLiteral("All"));
  const char* const values[][2] = {{"TIGN", "8"},   {"TSTA", "0"},   {"TEND", "1.00E+04"}, {"NT", "20"},
                                   {"BC_T", "1000"}, {"BC_P", "1.0"}, {"BC_CH4", "0.1"},    {"BC_O2", "0.2"},
                                   {"BC_N2", "0.7"}};
  for (const auto& v : values) QVERIFY2(addOptionNode(s, g, v[0], v[1]) != nullptr, v[0]);
}

// The hydrogen-air ignition of the examples folder: its species, a group
// "Ignition" of its options and conditions, its mechanism and thermodynamic
// data. False when a part could not be added.
inline bool addH2AirIgnition(qelgui::Scheme& s) {
  for (const char* sp : {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "H2O2", "N2", "AR"})
    if (!s.addSpecies(QLatin1String(sp))) return false;
  qelgui::SchemeNode* g = s.addGroup(QStringLiteral("Ignition"));
  const char* const values[][2] = {{"TIGN", "99"},    {"MOLE", "on"},      {"TSTA", "0"},  {"TEND", "1.0E-3"},
                                   {"NT", "100"},     {"BC_T", "1000"},    {"BC_P", "1.01325"}, {"BC_V", "1.0"},
                                   {"BC_H2", "2.0"},  {"BC_O2", "1.0"},    {"BC_N2", "3.76"}};
  for (const auto& v : values)
    if (addOptionNode(s, g, v[0], v[1]) == nullptr) return false;
  return s.setExtra(QStringLiteral("MECHANISM"), h2AirExample("fort.4")) &&
         s.setExtra(QStringLiteral("THERM"), h2AirExample("fort.9"));
}

// The built preprocessor run in DIR on the file texts of a scheme or project.
struct QelpreRun {
  bool started = false;
  bool normalExit = false;
  int exitCode = -1;
  QString listing;
  QString fort3;
};

template <class WithExtras>
QelpreRun runQelpre(const WithExtras& project, const QString& dir) {
  QelpreRun run;
  for (const auto& e : project.getExtras()) {
    if (e.fileName.isEmpty()) continue;
    QFile f(QDir(dir).filePath(e.fileName));
    if (!f.open(QIODevice::WriteOnly)) return run;
    f.write(e.text.toUtf8());
  }
  QProcess qelpre;
  qelpre.setWorkingDirectory(dir);
  qelpre.setStandardInputFile(QProcess::nullDevice());
  qelpre.start(QString::fromStdString(qelkin::testing::binary_dir() + "/qelpre/qelpre"), {});
  run.started = qelpre.waitForStarted();
  if (!run.started || !qelpre.waitForFinished(120000)) return run;
  run.normalExit = qelpre.exitStatus() == QProcess::NormalExit;
  run.exitCode = qelpre.exitCode();
  run.listing = QString::fromLatin1(qelpre.readAllStandardOutput());
  run.fort3 = QString::fromLatin1(readAll(QDir(dir).filePath(QStringLiteral("fort.3"))));
  return run;
}

}  // namespace qelgui_test

// The programs of the build are the ones a run starts, wherever the test
// program is.
#define QELGUI_TEST_EXECUTORS() qelgui::Options::setExecutorFolder(QString::fromStdString(qelkin::testing::binary_dir() + "/gui"))

#define QELGUI_TEST_MAIN(TestClass)                                                      \
  int main(int argc, char** argv) {                                                      \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    qelgui_test::PrivateFolders folders;                                                 \
    QApplication app(argc, argv);                                                        \
    qelgui::gLog.consoleOutput(false);                                                   \
    qelgui::translator.load(QStringLiteral(":/translate.xml"));                          \
    QELGUI_TEST_EXECUTORS();                                                             \
    qelgui_test::UnansweredModalGuard guard;                                             \
    TestClass test;                                                                      \
    return QTest::qExec(&test, argc, argv);                                              \
  }
