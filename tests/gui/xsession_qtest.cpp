// The front end on a real X display, as a person uses it: a virtual X
// server (Xvfb, skipped where it is not installed), the main window, a click
// on the bundled scheme, a click into every number field and out again, a
// click on Run, and a graph that shows a curve afterwards.

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "gui/window/mainwindow.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/selector.h"
#include "gui/pages/settings.h"
#include "gui/pages/starter.h"
#include "gui/widgets/graph2d.h"
#include "gui/widgets/optiontree.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

constexpr int kSkipped = 77;
const QString kBuilt = QString::fromStdString(qelkin::testing::binary_dir() + "/gui/schemes.dat");

// A virtual X server on a free display number, ended with the object. The
// server chooses the number itself and tells it (-displayfd): a number
// chosen here could be taken by a server another test program starts at
// the same time, whose socket would then be taken for this one's.
class VirtualDisplay {
 public:
  bool start() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    server = std::make_unique<QProcess>();
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    if (!server->waitForStarted(qelgui_test::kWaitMs)) return false;
    QElapsedTimer waited;
    waited.start();
    QByteArray said;
    while (!said.contains('\n') && server->state() == QProcess::Running && waited.elapsed() < qelgui_test::kWaitMs) {
      server->waitForReadyRead(100);
      said += server->readAllStandardOutput();
    }
    bool number = false;
    const int n = said.trimmed().toInt(&number);
    if (!said.contains('\n') || !number || server->state() != QProcess::Running) {
      stop();
      return false;
    }
    display = QStringLiteral(":%1").arg(n);
    return true;
  }
  void stop() {
    if (!server) return;
    server->terminate();
    if (!server->waitForFinished(3000)) server->kill();
    server->waitForFinished(1000);
    server.reset();
  }
  ~VirtualDisplay() { stop(); }
  QString display;

 private:
  std::unique_ptr<QProcess> server;
};

}  // namespace

class XSessionTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString beside;

 private slots:
  void initTestCase() {
    QVERIFY(tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
    QFile::remove(beside);
    QVERIFY(QFile::copy(kBuilt, beside));
    QCoreApplication::setApplicationName(QStringLiteral("Qelkin GUI"));
    Options::setExecutorFolder(QString::fromStdString(qelkin::testing::binary_dir() + "/gui"));
  }
  void cleanupTestCase() { QFile::remove(beside); }

  void schemeToGraphByClicks() {
    // Whatever box comes up (the end of the run) is answered as a user would.
    QTimer closer;
    closer.callOnTimeout([] {
      if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    closer.start(50);

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, qelgui_test::kWaitMs));
    // No window manager gives the focus: the window takes it.
    w.activateWindow();
    w.raise();
    QTRY_VERIFY(w.isActiveWindow());

    // Home: the bundled scheme.
    auto* home = qobject_cast<Starter*>(w.getSelector()->stack()->widget(0));
    QVERIFY(home != nullptr && home->schemeList()->count() == 1);
    QWidget* entry = home->schemeList()->itemWidget(home->schemeList()->item(0));
    QVERIFY(entry != nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    QTRY_VERIFY(!w.getProject()->getName().isEmpty());
    QCOMPARE(w.getSelector()->stack()->currentIndex(), 1);

    // Options: into every number field and out again.
    auto* page = qobject_cast<Settings*>(w.getSelector()->stack()->currentWidget());
    QVERIFY(page != nullptr);
    QTreeWidget* tree = page->optionTree();
    tree->expandAll();
    const QString before = *w.getProject()->pointerToExtra(QStringLiteral("CUSTOM_INP"));
    int clicked = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      if (auto* f = qobject_cast<OptionField*>(tree->itemWidget(item, 1))) {
        tree->scrollToItem(item);
        QCoreApplication::processEvents();
        const QString text = f->text();
        QTest::mouseClick(f, Qt::LeftButton);
        QVERIFY(f->hasFocus());
        QTest::keyClick(f, Qt::Key_Return);
        QCOMPARE(f->text(), text);
        ++clicked;
      }
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    tree->setFocus();
    QVERIFY(clicked >= 8);
    QCOMPARE(*w.getProject()->pointerToExtra(QStringLiteral("CUSTOM_INP")), before);

    // Run, then the graph.
    QTest::mouseClick(w.getRunButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.getProject()->getStatus() == Project::ResultsAvailable, 60000);
    QVERIFY(w.getProject()->wasSimulationSuccessful());
    auto* graph = w.findChild<Graph2d*>();
    QVERIFY(graph != nullptr);
    QTRY_VERIFY(!graph->curves().isEmpty());
    QVERIFY(graph->curves()[0].y->size() > 10);
    QVERIFY(graph->curves()[0].y->last() > graph->curves()[0].y->first());  // it ignites
  }
};

int main(int argc, char** argv) {
  const QString xcb = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).filePath(QStringLiteral("platforms/libqxcb.so"));
  VirtualDisplay x;
  if (!QFileInfo::exists(xcb) || !x.start()) {
    std::printf("SKIP   : no virtual X display (Xvfb) or no X11 platform plugin\n");
    return kSkipped;
  }
  qputenv("DISPLAY", x.display.toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int rc = 0;
  {
    qelgui_test::PrivateFolders folders;
    QApplication app(argc, argv);
    qelgui::gLog.consoleOutput(false);
    qelgui::translator.load(QStringLiteral(":/translate.xml"));
    QELGUI_TEST_EXECUTORS();
    qelgui_test::UnansweredModalGuard guard;
    XSessionTest test;
    rc = QTest::qExec(&test, argc, argv);
  }
  return rc;
}

#include "xsession_qtest.moc"
