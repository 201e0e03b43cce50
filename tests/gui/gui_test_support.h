// Shared pieces of the front-end tests: a headless application, the
// translation table, and a capture of the log lines written meanwhile.
#pragma once

#include <QApplication>
#include <QDir>
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/core/log.h"
#include "gui/core/translation.h"

namespace qelgui_test {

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

// Answers the modal message boxes that open while it lives: each box's text
// and informative text are kept, then the button that choose() names is
// clicked (the box is closed when it has no such button).
class BoxAnswerer {
 public:
  std::function<QMessageBox::StandardButton(const QMessageBox&)> choose = [](const QMessageBox&) {
    return QMessageBox::NoButton;
  };
  QStringList texts, details;

  BoxAnswerer() {
    timer_.callOnTimeout([this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts << box->text();
      details << box->informativeText();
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

inline QByteArray readAll(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

#ifdef QELKIN_BINARY_DIR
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
  qelpre.start(QStringLiteral(QELKIN_BINARY_DIR "/qelpre/qelpre"), {});
  run.started = qelpre.waitForStarted();
  if (!run.started || !qelpre.waitForFinished(120000)) return run;
  run.normalExit = qelpre.exitStatus() == QProcess::NormalExit;
  run.exitCode = qelpre.exitCode();
  run.listing = QString::fromLatin1(qelpre.readAllStandardOutput());
  run.fort3 = QString::fromLatin1(readAll(QDir(dir).filePath(QStringLiteral("fort.3"))));
  return run;
}
#endif

}  // namespace qelgui_test

#define QELGUI_TEST_MAIN(TestClass)                                                      \
  int main(int argc, char** argv) {                                                      \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    QApplication app(argc, argv);                                                        \
    qelgui::gLog.consoleOutput(false);                                                   \
    qelgui::translator.load(QStringLiteral(":/translate.xml"));                          \
    TestClass test;                                                                      \
    return QTest::qExec(&test, argc, argv);                                              \
  }
