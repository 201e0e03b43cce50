// The main window frame: navigator entries, run controls that follow the
// project, the temporary project folder and the progress in the title.

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include "gui/core/mainwindow.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/selector.h"
#include "gui/pages/starter.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;

class MainWindowTest : public QObject {
  Q_OBJECT

  QString schemes;
  bool madeSchemes = false;

 private slots:
  void initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Qelkin GUI"));
    Options::setExecutorFolder(QStringLiteral(QELKIN_BINARY_DIR "/gui"));
    // The window needs a schemes file beside the program.
    schemes = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
    if (!QFileInfo::exists(schemes)) {
      Options opts;
      QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
      Scheme s(&opts);
      s.setName(QStringLiteral("Empty"));
      QVERIFY(s.save(schemes));
      madeSchemes = true;
    }
  }
  void cleanupTestCase() {
    if (madeSchemes) QFile::remove(schemes);
  }

  void frameAndControls() {
    // A folder left by an earlier start: its files go, its subfolders stay.
    const QDir temp(MainWindow::temporaryProjectFolder());
    QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("sub"))));
    QFile stale(temp.filePath(QStringLiteral("fort.29")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    MainWindow w;
    QVERIFY(!QFileInfo::exists(stale.fileName()));
    QVERIFY(QFileInfo::exists(temp.filePath(QStringLiteral("sub"))));
    QCOMPARE(w.getProject()->getPath(), temp.absolutePath());

    QListWidget* list = w.getSelector()->list();
    QVector<int> roles;
    for (int i = 0; i < list->count(); ++i) roles << list->item(i)->data(Qt::UserRole).toInt();
    QCOMPARE(roles, (QVector<int>{0, -1, 1, 2, 3, 4, -1, 5}));
    QCOMPARE(list->item(0)->text(), QStringLiteral("Home"));
    QCOMPARE(list->item(7)->text(), QStringLiteral("Terminal"));
    QCOMPARE(w.getSelector()->stack()->currentIndex(), 0);
    QVERIFY(qobject_cast<Starter*>(w.getSelector()->stack()->widget(0)) != nullptr);
    QCOMPARE(w.getSelector()->addWidget(w.getSelector()->stack()->widget(0), QStringLiteral("again")), -1);
    QCOMPARE(list->count(), 8);

    // No project yet: only the Home page and the file actions.
    QVERIFY(!w.getRunAction()->isEnabled());
    QVERIFY(!w.getExportAction()->isEnabled());
    QVERIFY(!w.getRunButton()->isEnabled());
    QVERIFY(!w.getSaveButton()->isEnabled());
    for (int i : {2, 3, 4, 5, 7}) QCOMPARE(list->item(i)->flags(), Qt::ItemFlags(Qt::ItemIsSelectable));

    w.getProject()->setName(QStringLiteral("p"));
    w.updateProject();
    QVERIFY(w.getRunAction()->isEnabled());
    QVERIFY(w.getRunButton()->isEnabled());
    for (int i : {2, 3, 4, 5, 7})
      QCOMPARE(list->item(i)->flags(), Qt::ItemFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QCOMPARE(w.getSelector()->stack()->currentIndex(), 1);
    QCOMPARE(list->currentRow(), 2);

    // Without profiles the profile menu says so.
    emit w.getProject()->profilesChanged();
    QCOMPARE(w.getProfileMenu()->actions().size(), 1);
    QCOMPARE(w.getProfileMenu()->actions()[0]->text(), QStringLiteral("No Profiles"));
    QVERIFY(!w.getRunProfileAction()->isEnabled());
  }

  void progressInTheTitle() {
    QCOMPARE(MainWindow::progressTitle(QStringLiteral("Qelkin GUI"), 453), QStringLiteral("Qelkin GUI (45.3 %)"));
    QCOMPARE(MainWindow::progressTitle(QStringLiteral("Qelkin GUI"), -1), QStringLiteral("Qelkin GUI (-0.1 %)"));
  }

  void separatorSize() {
    Selector s;
    s.addWidget(new QWidget, QStringLiteral("Page"));
    s.addSeparator();
    QStyleOptionViewItem option;
    const QModelIndex sep = s.list()->model()->index(1, 0);
    QCOMPARE(s.list()->itemDelegate()->sizeHint(option, sep), QSize(32, 16));
    s.setTabEnabled(0, false);
    QCOMPARE(s.list()->item(0)->flags(), Qt::ItemFlags(Qt::ItemIsSelectable));
  }
};

QELGUI_TEST_MAIN(MainWindowTest)
#include "mainwindow_qtest.moc"
