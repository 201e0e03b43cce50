// qelgui: the front end of the simulator.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdio>

#include "gui/core/log.h"
#include "gui/core/logfile.h"
#include "gui/window/endsignals.h"
#include "gui/window/mainwindow.h"
#include "gui/core/options.h"
#include "gui/core/translation.h"

int main(int argc, char** argv) {
  using namespace qelgui;
  QApplication app(argc, argv);

  const QDir appDir(QCoreApplication::applicationDirPath());
  // The log of the front end that ran before is kept as log.previous.txt;
  // a front end started while another one runs appends to its log.txt.
  const LogFileChoice log = chooseLogFile(appDir.absolutePath());
  qInstallMessageHandler(logOutput);
  gLog.setLogFile(log.file);
  gLog.consoleOutput(false);
  logStart(log.shared);

  QFile css(QStringLiteral(":/styles.css"));
  if (css.open(QIODevice::ReadOnly)) gStyleSheet = QString::fromLatin1(css.readAll());
  translator.load(QStringLiteral(":/translate.xml"));
  errFile = stderr;
  gAppDate = QStringLiteral("15.10.2013");

  QCoreApplication::setOrganizationName(QStringLiteral("ZPT"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("qelkin.invalid"));
  QCoreApplication::setApplicationName(QStringLiteral("Qelkin GUI"));
  QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2").arg(1).arg(QStringLiteral("4")));

  // The batch programs: beside this program unless settings.ini names their folder.
  {
    QSettings settings(appDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const QString folder = settings.value(QStringLiteral("Executors/Folder")).toString().trimmed();
    if (!folder.isEmpty()) Options::setExecutorFolder(folder);
  }

  if (!appDir.exists(QStringLiteral("schemes.dat"))) {
    // No window exists yet to own the box.
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setIcon(QMessageBox::Critical);
    box.setText(tr_(QStringLiteral("SCHEMES_DAT_MISSING")));
    box.setInformativeText(
        tr_(QStringLiteral("SCHEMES_DAT_MISSING_INFO")).replace(QLatin1String("%FILE"), QStringLiteral("schemes.dat")));
    box.exec();
    logDebug({"schemes.dat", "cannot be found. Terminated."});
    return 0;
  }

  auto* window = new MainWindow;
  // Ended from outside, the program cleans up as after a close.
  EndSignals endSignals;
  QObject::connect(&endSignals, &EndSignals::received, window, &MainWindow::endOnSignal);
  QObject::connect(window, &MainWindow::endRequested, &app, &QCoreApplication::exit, Qt::QueuedConnection);
  window->show();
  QTimer::singleShot(0, window, &MainWindow::noticeUnkeptSettings);
  const int result = app.exec();
  if (result == 0) logDebug({"Qelkin GUI terminated normally."});
  delete window;
  return result;
}
