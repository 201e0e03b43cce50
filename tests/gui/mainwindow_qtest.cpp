// The main window frame: navigator entries, run controls that follow the
// project, the temporary project folder and the progress in the title.

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "gui/window/mainwindow.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/runfolder.h"
#include "gui/core/translation.h"
#include "gui/core/selector.h"
#include "gui/pages/results.h"
#include "gui/pages/simulator.h"
#include "gui/pages/starter.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

// Takes the place of the desktop's file manager.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

class MainWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString schemes;
  bool madeSchemes = false;

 private slots:
  void initTestCase() {
    // Temporary folders of these tests go into a folder of their own.
    QVERIFY(tmp.isValid());
    qelgui_test::startFrontEndTests(tmp.path());
    // The window needs a schemes file beside the program.
    schemes = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    madeSchemes = qelgui_test::ensureSchemesFile(&opts);
    QVERIFY(QFileInfo::exists(schemes));
  }
  void cleanupTestCase() {
    if (madeSchemes) QFile::remove(schemes);
  }

  void frameAndControls() {
    // A folder of the old fixed name, here a link to someone's files, is
    // never touched; each window makes a folder of its own, closed to others.
    const QDir temp(QDir::tempPath());
    QTemporaryDir victim;
    QVERIFY(victim.isValid());
    QFile precious(QDir(victim.path()).filePath(QStringLiteral("fort.29")));
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.close();
    QVERIFY(QFile::link(victim.path(), temp.filePath(QStringLiteral("RIDIRUD"))));

    auto other = std::make_unique<MainWindow>();
    const QString otherFolder = other->temporaryProjectFolder();
    MainWindow w;
    const QString folder = w.temporaryProjectFolder();
    QVERIFY(!folder.isEmpty() && folder != otherFolder);
    QCOMPARE(QFileInfo(folder).absolutePath(), temp.absolutePath());
    QCOMPARE(w.getProject()->getPath(), folder);
    const QFileDevice::Permissions mode = QFileInfo(folder).permissions();
    QCOMPARE(mode & 0x7000, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(int(mode & 0x0077), 0);  // nothing for the group and others
    QVERIFY(RunFolder::refusal(folder).isEmpty());
    QVERIFY(QFileInfo::exists(precious.fileName()));

    // A window ends: its own folder goes with it, files included; nothing else.
    QFile run(QDir(otherFolder).filePath(QStringLiteral("fort.2")));
    QVERIFY(run.open(QIODevice::WriteOnly));
    run.close();
    other.reset();
    QVERIFY(!QFileInfo::exists(otherFolder));
    QVERIFY(QFileInfo::exists(folder));
    QVERIFY(QFileInfo::exists(precious.fileName()));
    QVERIFY(QFile::remove(temp.filePath(QStringLiteral("RIDIRUD"))));

    QListWidget* list = w.getSelector()->list();
    QVector<int> roles;
    for (int i = 0; i < list->count(); ++i) roles << list->item(i)->data(Qt::UserRole).toInt();
    QCOMPARE(roles, (QVector<int>{0, -1, 1, 2, 3, 4, -1, 5}));
    QCOMPARE(list->item(0)->text(), QStringLiteral("Home"));
    QCOMPARE(list->item(7)->text(), QStringLiteral("Terminal"));
    QCOMPARE(w.getSelector()->stack()->currentIndex(), int(MainWindow::HomePage));
    QVERIFY(qobject_cast<Starter*>(w.getSelector()->stack()->widget(0)) != nullptr);
    QCOMPARE(w.getSelector()->addWidget(w.getSelector()->stack()->widget(0), QStringLiteral("again")), -1);
    QCOMPARE(list->count(), 8);

    // No project yet: only the Home page and the file actions.
    QVERIFY(!w.getRunAction()->isEnabled());
    QVERIFY(!w.getExportAction()->isEnabled());
    QVERIFY(!w.getRunButton()->isEnabled());
    QVERIFY(!w.getSaveButton()->isEnabled());
    for (int i : {2, 3, 4, 5, 7}) QCOMPARE(list->item(i)->flags(), Qt::ItemFlags(Qt::ItemIsSelectable));

    QCOMPARE(w.windowTitle(), QStringLiteral("Qelkin GUI"));
    w.getProject()->setName(QStringLiteral("p"));
    w.updateProject();
    QCOMPARE(w.windowTitle(), QStringLiteral("p[*] - Qelkin GUI"));
    QVERIFY(w.getRunAction()->isEnabled());
    QVERIFY(w.getRunButton()->isEnabled());
    for (int i : {2, 3, 4, 5, 7})
      QCOMPARE(list->item(i)->flags(), Qt::ItemFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QCOMPARE(w.getSelector()->stack()->currentIndex(), int(MainWindow::OptionsPage));
    QCOMPARE(list->currentRow(), 2);

    // Without profiles the profile menu says so.
    emit w.getProject()->profilesChanged();
    QCOMPARE(w.getProfileMenu()->actions().size(), 1);
    QCOMPARE(w.getProfileMenu()->actions()[0]->text(), QStringLiteral("No Profiles"));
    QVERIFY(!w.getRunProfileAction()->isEnabled());
  }

  void optionChangeAsksBeforeReplacingTextTypedInTheConfigTab() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProject(*p));
    p->generateFiles();
    QString* text = p->pointerToExtra(QStringLiteral("CUSTOM_INP"));
    QVERIFY(text != nullptr && text->contains(QStringLiteral("OPTIONS\n")));
    const QString generated = *text;
    const QString typed = QString(generated).replace(QStringLiteral("OPTIONS\n"), QStringLiteral("OPTIONS\nMOLE     /\n"));
    *text = typed;

    qelgui_test::BoxAnswerer answers;
    const auto& boxes = answers.texts;
    auto answer = [&answers](QMessageBox::StandardButton b) {
      answers.choose = [b](const QMessageBox&) { return b; };
    };
    answer(QMessageBox::No);
    emit p->optionsChanged();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(*p->pointerToExtra(QStringLiteral("CUSTOM_INP")), typed);
    // The answer holds for this edit: later option changes keep the text
    // without asking again.
    for (int i = 0; i < 3; ++i) emit p->optionsChanged();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(*p->pointerToExtra(QStringLiteral("CUSTOM_INP")), typed);
    // Edited again, the text brings the question back.
    const QString typedAgain = QString(typed).replace(QStringLiteral("MOLE     /\n"), QStringLiteral("MOLE     /\nMASS /\n"));
    *p->pointerToExtra(QStringLiteral("CUSTOM_INP")) = typedAgain;
    answer(QMessageBox::Yes);
    emit p->optionsChanged();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(*p->pointerToExtra(QStringLiteral("CUSTOM_INP")), generated);
    // Written by the options again: a later edit is asked about again.
    *p->pointerToExtra(QStringLiteral("CUSTOM_INP")) = typed;
    answer(QMessageBox::No);
    emit p->optionsChanged();
    QCOMPARE(boxes.size(), 3);
  }

  // A Run with Profile whose notice was cancelled leaves no profile chosen:
  // the plain Run after it shows no profile notice, and runs.
  void plainRunAfterACancelledRunWithProfileAnnouncesNoProfile() {
    MainWindow w;
    Project* p = w.getProject();
    p->setName(QStringLiteral("profiled"));
    QVERIFY(qelgui_test::nitrogenProject(*p));
    p->generateFiles();
    w.updateProject();
    qelgui_test::loadResultTable(*p, p->getPath(),
                                 qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt")));
    QString blocks;
    for (int i = 0; i < 65; ++i) blocks += QStringLiteral(">DATA\n> TIME (S)  1.0E-04   1.0E-04\n 1.0\n<\n");
    p->addExtra(QStringLiteral("COMPUT_DATA"), blocks);
    QCOMPARE(p->addProfile(QStringLiteral("third"), 3), 0);
    QVERIFY(w.getRunProfileAction()->isEnabled());
    // Stand-ins for the programs: both succeed at once.
    const QString ok = qelgui_test::writeScript(QDir(p->getPath()).filePath(QStringLiteral("ok.sh")),
                                                "echo ' CONGRATULATION'\n");
    QVERIFY(qelgui_test::usePrograms(*p, ok, ok, QStringLiteral("CONGRATULATION")));

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    QSignalSpy started(p, &Project::simulationStarted);
    w.getProfileMenu()->actions().value(0)->trigger();
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QLatin1String("The profile \"third\" cannot take effect")),
             qPrintable(boxes.texts[0]));
    QCOMPARE(started.count(), 0);
    QCOMPARE(p->getSelectedProfile(), -1);

    boxes.texts.clear();
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QCOMPARE(started.count(), 1);
    for (const QString& t : std::as_const(boxes.texts))
      QVERIFY2(!t.contains(QLatin1String("profile")), qPrintable(t));
    QTRY_VERIFY_WITH_TIMEOUT(!p->isRunning(), 60000);
  }

  // Closing the window, or choosing another project, while a run goes on:
  // the user is asked first; Cancel keeps the run; stopping it keeps its
  // results in the project, and the question about saving follows.
  void aRunningSimulationIsStoppedOnlyWhenTheUserAgrees() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("running")));
    const QString engine =
        qelgui_test::writeScript(QDir(p->getPath()).filePath(QStringLiteral("engine.sh")),
                                 ("cp '" + qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt' fort.29\nexec sleep 60\n").c_str());
    p->clearExecutors();
    QCOMPARE(p->addExecutor(QStringLiteral("QelSim"), engine, QStringLiteral("ABNORMAL END"), QStringLiteral("SUCCESSFUL")),
             0);
    w.show();
    p->start();
    QTRY_COMPARE_WITH_TIMEOUT(p->getStatus(), int(Project::Running), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p->getOutData().isEmpty(), 60000);

    QMessageBox::StandardButton onRun = QMessageBox::Cancel;
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [&onRun](const QMessageBox& box) {
      return box.text().startsWith(QLatin1String("A simulation")) ? onRun : QMessageBox::Discard;
    };
    QStringList& seen = boxes.texts;

    auto* starter = qobject_cast<Starter*>(w.getSelector()->stack()->widget(0));
    QVERIFY(starter != nullptr);
    QVERIFY(!starter->mayReplaceProject());
    QVERIFY(!w.close());
    QCOMPARE(seen, QStringList({QStringLiteral("A simulation is still running."),
                                QStringLiteral("A simulation is still running.")}));
    QVERIFY(w.isVisible());
    QCOMPARE(p->getStatus(), int(Project::Running));

    seen.clear();
    onRun = QMessageBox::Yes;
    QVERIFY(w.close());
    QCOMPARE(seen, QStringList({QStringLiteral("A simulation is still running."),
                                QStringLiteral("The project has been modified.")}));
    QCOMPARE(p->getStatus(), int(Project::ResultsAvailable));
    QVERIFY(!p->pointerToExtra(QStringLiteral("OUTPUT_DATA"))->isEmpty());
    QVERIFY(!p->getOutData().isEmpty());
  }

  // A window closed without its Graph page ever shown leaves no layout that
  // would hide the graph in the next window.
  void graphPageLayoutSurvivesAWindowThatNeverShowedIt() {
    const QString ini = Starter::settingsFile();
    {
      QSettings settings(ini, QSettings::IniFormat);
      settings.remove(QStringLiteral("MainWindow/GraphSplitter"));
    }
    auto check = [] {
      MainWindow w;
      w.show();
      w.getSelector()->stack()->setCurrentIndex(MainWindow::GraphPage);
      auto* split = qobject_cast<QSplitter*>(w.getSelector()->stack()->currentWidget());
      QVERIFY(split != nullptr);
      QTRY_VERIFY(split->isVisible());
      for (int size : split->sizes()) QVERIFY(size > 0);
      QVERIFY(w.close());
    };
    {
      MainWindow hidden;
      QVERIFY(hidden.close());
    }
    check();
    // A layout stored by an earlier version, with the graph at zero height.
    {
      QSplitter bad(Qt::Vertical);
      bad.addWidget(new QWidget);
      bad.addWidget(new QWidget);
      bad.setSizes({0, 125});
      QSettings settings(ini, QSettings::IniFormat);
      settings.setValue(QStringLiteral("MainWindow/GraphSplitter"), bad.saveState());
    }
    check();
  }

  // Show temporary folder: opened by the desktop (here a stand-in for the
  // file manager); where none can be started a box names the folder.
  void temporaryFolderIsShownOrNamed() {
    MainWindow w;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QMetaObject::invokeMethod(&w, "showTempDir");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(w.temporaryProjectFolder())}));
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(w.temporaryProjectFolder())))
      QSKIP("this desktop opens folders");
    qelgui_test::BoxAnswerer boxes;
    QMetaObject::invokeMethod(&w, "showTempDir");
    QCOMPARE(boxes.details.size(), 1);
    QVERIFY(boxes.details[0].contains(w.temporaryProjectFolder()));
  }

  void runFolderRefusesWhatIsNotItsOwn() {
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QDir b(base.path());
    QVERIFY(b.mkdir(QStringLiteral("open")));
    QVERIFY(QFile::setPermissions(b.filePath(QStringLiteral("open")), QFileDevice::ReadOwner |
                                      QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther));
    QVERIFY(QFile::link(b.filePath(QStringLiteral("open")), b.filePath(QStringLiteral("link"))));
    QVERIFY(RunFolder::refusal(b.filePath(QStringLiteral("link"))).contains(QLatin1String("symbolic link")));
    QVERIFY(RunFolder::refusal(b.filePath(QStringLiteral("open"))).contains(QLatin1String("open to other users")));
    QVERIFY(RunFolder::refusal(b.filePath(QStringLiteral("none"))).contains(QLatin1String("none")));

    // A folder swapped for a link after it was made is left alone, and so
    // are the files the link leads to.
    QString made;
    {
      RunFolder f(QStringLiteral("RIDIRUD"), base.path());
      made = f.path();
      QVERIFY(!made.isEmpty());
      QVERIFY(QFile::remove(QDir(made).filePath(QLatin1String(RunFolder::kLockName))));
      QVERIFY(QDir().rmdir(made));
      QVERIFY(QFile::link(b.filePath(QStringLiteral("open")), made));
      QFile keep(b.filePath(QStringLiteral("open/fort.3")));
      QVERIFY(keep.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFileInfo::exists(b.filePath(QStringLiteral("open/fort.3"))));
    QVERIFY(QFileInfo(made).isSymLink());

    // A base where nothing can be made: the reason, no folder.
    RunFolder none(QStringLiteral("RIDIRUD"), b.filePath(QStringLiteral("missing")));
    QVERIFY(none.path().isEmpty());
    QVERIFY(none.error().contains(QLatin1String("missing")));
  }

  // The run folder replaced by a link to another folder while the window
  // runs: Run leaves it alone (the folder the link leads to keeps its files
  // as they were, none added) and runs in a new folder of its own. So it
  // does when nothing stands in the folder's place, and when it is back.
  void aRunFolderReplacedGivesWayToANewOne() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("linked")));
    QTemporaryDir bin;
    const QString ok = qelgui_test::writeScript(QDir(bin.path()).filePath(QStringLiteral("ok.sh")),
                                                "echo ' CONGRATULATION' > made.txt\necho ' CONGRATULATION'\n");
    QVERIFY(qelgui_test::usePrograms(*p, ok, ok, QStringLiteral("CONGRATULATION")));
    const QString folder = w.temporaryProjectFolder();
    QTemporaryDir other;
    const QDir o(other.path());
    QVERIFY(qelgui_test::writeAll(o.filePath(QStringLiteral("fort.29")), "precious results\n"));
    QVERIFY(qelgui_test::writeAll(o.filePath(QStringLiteral("fort.2")), "precious input\n"));
    QVERIFY(qelgui_test::writeAll(o.filePath(QStringLiteral("fort.777")), "precious delays\n"));
    const QString away = folder + QStringLiteral(".away");
    QVERIFY(QDir().rename(folder, away));
    QVERIFY(QFile::link(other.path(), folder));

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QSignalSpy started(p, &Project::simulationStarted);
    QSignalSpy finished(p, &Project::simulationFinished);
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QCOMPARE(started.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation Successful!"));
    const QString second = w.temporaryProjectFolder();
    QVERIFY(second != folder && !second.isEmpty());
    QCOMPARE(p->getPath(), second);
    QVERIFY(QFileInfo::exists(QDir(second).filePath(QStringLiteral("made.txt"))));
    QVERIFY(RunFolder::refusal(second).isEmpty());  // closed to others, as the first
    QStringList files = o.entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("fort.2"), QStringLiteral("fort.29"), QStringLiteral("fort.777")}));
    QCOMPARE(qelgui_test::readAll(o.filePath(QStringLiteral("fort.29"))), QByteArray("precious results\n"));
    QCOMPARE(qelgui_test::readAll(o.filePath(QStringLiteral("fort.2"))), QByteArray("precious input\n"));
    QCOMPARE(qelgui_test::readAll(o.filePath(QStringLiteral("fort.777"))), QByteArray("precious delays\n"));
    QVERIFY(!QFileInfo::exists(QDir(away).filePath(QStringLiteral("made.txt"))));

    // Nothing in the place of the new one: a third folder.
    const QString away2 = second + QStringLiteral(".away");
    QVERIFY(QDir().rename(second, away2));
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
    QTRY_COMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts[1], QStringLiteral("Simulation Successful!"));
    const QString third = w.temporaryProjectFolder();
    QVERIFY(third != second && third != folder);
    QVERIFY(QFileInfo::exists(QDir(third).filePath(QStringLiteral("made.txt"))));
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir(away).removeRecursively());
    QVERIFY(QDir(away2).removeRecursively());
  }

  // A run folder that is no longer ours and none new to take its place: the
  // refusal says why, with advice, in one sentence style.
  void noNewRunFolderIsToldWithAdvice() {
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    Project p(&opts);
    QTemporaryDir run;
    QVERIFY(p.setPath(run.path()));
    p.setFolderCheck([] { return tr_(QStringLiteral("RUN_FOLDER_GONE")); });
    p.setFolderRenewal([](QString* why) {
      *why = QStringLiteral("no folder can be made in \"/tmp\": no space left on device");
      return QString();
    });
    const QString said = p.renewRunFolderIfLost();
    QCOMPARE(said, QStringLiteral("The run folder \"%1\" is no longer the one this front end made: nothing stands in "
                                  "its place. Nothing in it has been removed or written, and the results of the last "
                                  "run are kept. No new run folder could be made: no folder can be made in \"/tmp\": "
                                  "no space left on device. Make room in the system's temporary folder (or make it "
                                  "writable) and run again.")
                               .arg(run.path()));
    p.setFolderRenewal([&run](QString*) { return run.path() + QStringLiteral("/new"); });
    QCOMPARE(p.renewRunFolderIfLost(), QString());
    QCOMPARE(p.getPath(), run.path() + QStringLiteral("/new"));

    // None could be made at start: Run tries again, and says what to do.
    Project q(&opts);
    QVERIFY(q.getPath().isEmpty());
    q.setFolderRenewal([](QString* why) {
      *why = QStringLiteral("no folder can be made in \"/tmp\": read-only file system");
      return QString();
    });
    QCOMPARE(q.renewRunFolderIfLost(),
             QStringLiteral("No run folder could be made: no folder can be made in \"/tmp\": read-only file system. "
                            "Make room in the system's temporary folder (or make it writable) and run again."));
    q.setFolderRenewal([&run](QString*) { return run.path(); });
    QCOMPARE(q.renewRunFolderIfLost(), QString());
    QCOMPARE(q.getPath(), run.path());
  }

  // What a Qt user expects of the window: menu items that open a dialog end
  // in "...", Ctrl+P is left to Print, Run is not offered while a run goes
  // on (nor a profile cut from the state blocks of the run before), and a
  // note (the data exported) has the information icon and the window as its
  // parent.
  void theWindowKeepsQtConventions() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("conventions")));
    QStringList texts;
    for (QAction* m : w.menuBar()->actions()) {
      if (m->menu() == nullptr) continue;
      for (QAction* a : m->menu()->actions()) {
        texts << a->text();
        QVERIFY2(a->shortcut() != QKeySequence(QKeySequence::Print), qPrintable(a->text()));
      }
    }
    for (const char* t : {"Open Project...", "Save Project As...", "Export Data...", "About QELKIN..."})
      QVERIFY2(texts.contains(QLatin1String(t)), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Save Project")));  // opens no dialog once the project has a file

    QTemporaryDir bin;
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(), "echo ' done'\n",
        "printf '>DATA    1      Mole fractions        \\n\\n           t(s)              T(K)\\n' > fort.29\n"
        "printf '  0.000000000E+000  0.100000000E+004\\n  0.100000000E+001  0.100000000E+004\\n<\\n' >> fort.29\n"
        "while [ ! -e done ]; do sleep 0.02; done\n"
        "echo ' CONGRATULATION'\n",
        QStringLiteral("CONGRATULATION")));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QVERIFY(w.getRunAction()->isEnabled() && w.getRunButton()->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_VERIFY_WITH_TIMEOUT(p->isRunning(), 60000);
    QVERIFY(!w.getRunAction()->isEnabled());
    QVERIFY(!w.getRunButton()->isEnabled());
    QVERIFY(!w.getRunProfileAction()->isEnabled());
    auto* bar = w.findChild<TimeToolBar*>();
    QVERIFY(bar != nullptr);
    QAction* addProfile = nullptr;
    for (QAction* a : bar->findChildren<QAction*>())
      if (a->text() == QStringLiteral("Add Profile...")) addProfile = a;
    QVERIFY(addProfile != nullptr);
    QVERIFY(!addProfile->isEnabled());
    QVERIFY(qelgui_test::writeAll(QDir(p->getPath()).filePath(QStringLiteral("done")), ""));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 60000);
    QVERIFY(!p->isRunning());
    QVERIFY(w.getRunAction()->isEnabled() && w.getRunButton()->isEnabled());
    QVERIFY(addProfile->isEnabled());

    const QString file = QDir(bin.path()).filePath(QStringLiteral("data.tsv"));
    {
      qelgui_test::ModalAnswerer<QFileDialog> dialogs([&file](QFileDialog& d) { qelgui_test::chooseFile(d, file); });
      w.exportData();
      QTRY_COMPARE(boxes.texts.size(), 2);
    }
    QCOMPARE(boxes.texts[1], QStringLiteral("File has been saved"));
    QCOMPARE(boxes.icons[1], QMessageBox::Information);
    QCOMPARE(boxes.parents[1], static_cast<QWidget*>(&w));

    // The question about unsaved changes at closing belongs to the window.
    p->setUnsaved();
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    w.close();
    QTRY_COMPARE(boxes.texts.size(), 3);
    QCOMPARE(boxes.parents[2], static_cast<QWidget*>(&w));
    QCOMPARE(boxes.icons[2], QMessageBox::Warning);
  }

  // The bar, the window title and the Terminal page show the same moment of
  // a scan of two data sets (ending at 0.125 s and 0.375 s), also when the
  // table of the next data set has begun without rows yet.
  void barTitleAndTerminalAgree() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("scan")));
    QTemporaryDir bin;
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(),
        "printf ' TB,TE,NT    0.0000E+00  1.2500E-01  1.0000E+02\\n' > fort.3\n"
        "printf ' TB,TE,NT    0.0000E+00  3.7500E-01  1.0000E+02\\n' >> fort.3\n",
        "while [ ! -e done ]; do sleep 0.02; done\n"));
    auto* terminal = w.findChild<Simulator*>();
    QVERIFY(terminal != nullptr);
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    p->start();
    QTRY_COMPARE_WITH_TIMEOUT(p->getCurrentExecutor(), 1, 60000);
    const QDir run(p->getPath());
    QFile table(run.filePath(QStringLiteral("fort.29")));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    auto write = [&table, p](const QByteArray& text) {
      table.write(text);
      table.flush();
      QMetaObject::invokeMethod(p, "readOutput");
    };
    const QByteArray titles = "           t(s)              T(K)\n";
    auto shown = [&] {
      return QStringList{w.windowTitle(), QString::number(w.getProgressBar()->value()), terminal->timeLabel()->text(),
                         QString::number(terminal->progressBar()->value())};
    };
    const QString name = QCoreApplication::applicationName();
    write(">DATA    1      Mole fractions        \n\n" + titles + "  0.000000000E+000  0.100000000E+004\n" +
          "  0.625000000E-001  0.100000000E+004\n");
    QTRY_COMPARE(shown(), (QStringList{QStringLiteral("scan[*] - %1 (data set 1 of 2, 12.5 %)").arg(name),
                                       QStringLiteral("125"),
                                       QStringLiteral("Results available till: 0.062500 s in data set 1 of 2"),
                                       QStringLiteral("125")}));
    // The first data set ends; the second one's table has begun, without rows.
    write("  0.125000000E+000  0.100000000E+004\n<    \n>DATA    2      Mole fractions        \n\n" + titles);
    QTRY_COMPARE(shown(), (QStringList{QStringLiteral("scan[*] - %1 (data set 1 of 2, 25.0 %)").arg(name),
                                       QStringLiteral("250"),
                                       QStringLiteral("Results available till: 0.125000 s in data set 1 of 2"),
                                       QStringLiteral("250")}));
    write("  0.000000000E+000  0.100000000E+004\n  0.187500000E+000  0.100000000E+004\n");
    QTRY_COMPARE(shown(), (QStringList{QStringLiteral("scan[*] - %1 (data set 2 of 2, 62.5 %)").arg(name),
                                       QStringLiteral("625"),
                                       QStringLiteral("Results available till: 0.187500 s in data set 2 of 2"),
                                       QStringLiteral("625")}));
    table.close();
    QVERIFY(qelgui_test::writeAll(run.filePath(QStringLiteral("done")), ""));
    QTRY_VERIFY_WITH_TIMEOUT(!p->isRunning(), 60000);
    // The box that tells the end of the run comes a turn of the event loop
    // after the run has ended.
    QTRY_VERIFY2(boxes.texts.size() == 1, qPrintable(boxes.texts.join(QLatin1Char('|'))));
    QTest::qWait(50);
    QVERIFY2(boxes.texts.size() == 1, qPrintable(boxes.texts.join(QLatin1Char('|'))));  // and no other
  }

  void missingProgramsAreNamedWithWhereTheyWereLookedFor() {
    QVector<OExecutor> list(2);
    list[0].name = QStringLiteral("QelPre");
    list[0].path = QCoreApplication::applicationFilePath();  // present and executable
    list[1].name = QStringLiteral("QelSim");
    list[1].path = QStringLiteral("/nonexistent/bin/qelsim");
    QCOMPARE(MainWindow::missingPrograms(list),
             QStringLiteral("QelSim is missing: looked for \"qelsim\" (folder \"/nonexistent/bin\"; another folder can "
                            "be set as Executors/Folder in settings.ini)."));
    list.removeLast();
    QVERIFY(MainWindow::missingPrograms(list).isEmpty());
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
