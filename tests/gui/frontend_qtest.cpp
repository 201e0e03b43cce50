// The front end as a person uses it: hand-edited configuration texts that
// survive a reopen, the value being typed taken by Save, Run and Quit, the
// progress of the run that runs, the engine's console while it runs, the end
// of a run the user stopped, the end of the program by a signal, and the
// graph's tool menu.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <csignal>
#include <memory>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/runfolder.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/widgets/graph2d.h"
#include "gui/widgets/optiontree.h"
#include "gui/window/endsignals.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;
using qelgui_test::BoxAnswerer;
using qelgui_test::LogCapture;

namespace {

constexpr int kRunTimeoutMs = 120000;

using qelgui_test::config;

// Replaces `from` by `to` in the project's Config text as a hand edit; the
// new text, or an empty one when `from` is not there or the text is refused.
QString editConfigByHand(Project& p, const QString& from, const QString& to) {
  QString text = config(p);
  if (!text.contains(from)) return QString();
  text.replace(from, to);
  return p.setExtra(QStringLiteral("CUSTOM_INP"), text) ? text : QString();
}

// A stand-in for a program of a run that runs until the test lets it end.
QString waitingProgram(const QString& dir, const QByteArray& before = QByteArray()) {
  return qelgui_test::writeScript(QDir(dir).filePath(QStringLiteral("wait.sh")),
                                  before + "while [ ! -e done ]; do sleep 0.02; done\n");
}

}  // namespace

class FrontEndTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  Options* opts = nullptr;

  static void set(Scheme& s, SchemeNode* g, const char* name, const char* value) {
    QVERIFY2(qelgui_test::addOptionNode(s, g, name, value) != nullptr, name);
  }

  // The hydrogen-air ignition of the examples folder as a scheme.
  void h2Air(Scheme& s) {
    s.setName(QStringLiteral("h2-air"), QStringLiteral("Hydrogen-air ignition"));
    QVERIFY(qelgui_test::addH2AirIgnition(s));
  }

  static OptionField* field(QWidget* window, const char* name) {
    for (OptionField* f : window->findChildren<OptionField*>())
      if (f->option() != nullptr && f->option()->name == QLatin1String(name)) return f;
    return nullptr;
  }

  // A window holding the hydrogen-air project, saved to file, on its Options page.
  void openWindow(MainWindow& w, const QString& file) {
    Scheme s(w.getOptions());
    h2Air(s);
    w.getProject()->newProject(&s);
    w.updateProject();
    QVERIFY(w.getProject()->save(file));
    QVERIFY(w.getProject()->isSaved());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w, qelgui_test::kWaitMs));
  }

  // Types text into the field as a person would, without Return.
  static void typeInto(OptionField* f, const QString& text) {
    // The groups of the tree opened, as the user opens them.
    for (QWidget* w = f; w != nullptr; w = w->parentWidget())
      if (auto* tree = qobject_cast<QTreeWidget*>(w)) tree->expandAll();
    QTRY_VERIFY(f->isVisible());
    f->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f->hasFocus());
    f->selectAll();
    QTest::keyClicks(f, text);
  }

  // Shows the Options page with TEND and NT in view and the focus in TEND.
  void showOutputFields(Settings& page, OptionField*& tend, OptionField*& nt) {
    page.resize(600, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page, qelgui_test::kWaitMs));
    tend = field(&page, "TEND");
    nt = field(&page, "NT");
    QVERIFY(tend != nullptr && nt != nullptr);
    page.optionTree()->expandAll();
    QTRY_VERIFY(tend->isVisible() && nt->isVisible());
    tend->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(tend->hasFocus());
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp.isValid());
    qelgui_test::startFrontEndTests(tmp.path());
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
    // The window needs a schemes file beside the program; one made here stays.
    qelgui_test::ensureSchemesFile(opts);
  }
  void cleanupTestCase() { delete opts; }

  // 1. A configuration text edited by hand comes back as saved; the next
  // option change asks before it replaces the blocks.
  void reopenedProjectKeepsTheConfigTextEditedByHand() {
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("edited.qelkin"));
    QString edited;
    {
      Scheme s(opts);
      h2Air(s);
      Project p(opts);
      p.newProject(&s);
      edited = config(p);
      QVERIFY(edited.contains(QStringLiteral("TEND    =    1.0E-3 \n")));
      edited.replace(QStringLiteral("TEND    =    1.0E-3 \n"), QStringLiteral("TEND    =    1.0E-1 \n"));
      edited.replace(QStringLiteral("T       =     1000. \n"), QStringLiteral("T       =     1400. \n"));
      QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), edited));
      QVERIFY(p.configEditedByHand());
      QVERIFY(p.save(file));
    }
    Project q(opts);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(q, asked, false);
    QVERIFY(q.load(file));
    QCOMPARE(config(q), edited);
    QVERIFY(q.configEditedByHand());
    QVERIFY(q.isSaved());
    emit q.optionsChanged();
    QCOMPARE(asked, 1);
    QCOMPARE(config(q), edited);

    // A text that the options wrote is still rewritten without a question.
    Scheme plain(opts);
    h2Air(plain);
    Project generated(opts);
    generated.newProject(&plain);
    const QString file2 = QDir(tmp.path()).filePath(QStringLiteral("generated.qelkin"));
    QVERIFY(generated.save(file2));
    Project r(opts);
    qelgui_test::countOverwriteQuestions(r, asked, false);
    QVERIFY(r.load(file2));
    QVERIFY(!r.configEditedByHand());
    r.getNodes()[0]->children[5]->value = QStringLiteral("1100");  // BC_T
    emit r.optionsChanged();
    QCOMPARE(asked, 1);
    QVERIFY(config(r).contains(QStringLiteral("T       =     1100. \n")));
  }

  // 2. Save, Run and Quit take the value being typed.
  void saveRunAndQuitTakeTheValueBeingTyped() {
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("typed.qelkin"));
    auto w = std::make_unique<MainWindow>();
    openWindow(*w, file);
    Project* p = w->getProject();
    OptionField* t = field(w.get(), "BC_T");
    QVERIFY(t != nullptr);

    // Ctrl+S while 1250 is being typed saves 1250.
    typeInto(t, QStringLiteral("1250"));
    QTest::keyClick(t, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(p->getValueForOption(QStringLiteral("BC_T")), QStringLiteral("1250"));
    QVERIFY(p->isSaved());
    {
      Project back(opts);
      QVERIFY(back.load(file));
      QCOMPARE(back.getValueForOption(QStringLiteral("BC_T")), QStringLiteral("1250"));
      QVERIFY(config(back).contains(QStringLiteral("T       =     1250. \n")));
    }

    // Run (Ctrl+R) takes 1300: the configuration written for the run holds it.
    p->clearExecutors();
    QTemporaryDir stand;
    QCOMPARE(p->addExecutor(QStringLiteral("QelSim"), waitingProgram(stand.path()), QStringLiteral("ABNORMAL END"),
                            QString()),
             0);
    typeInto(t, QStringLiteral("1300"));
    QTest::keyClick(t, Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(p->getStatus(), int(Project::Running), kRunTimeoutMs);
    QCOMPARE(p->getValueForOption(QStringLiteral("BC_T")), QStringLiteral("1300"));
    QVERIFY(QString::fromLatin1(qelgui_test::readAll(QDir(p->getPath()).filePath(QStringLiteral("fort.2"))))
                .contains(QStringLiteral("T       =     1300. \n")));
    p->stopAndFinish();
    QVERIFY(!p->isRunning());

    // Quit (Ctrl+Q) while 1350 is typed: the project is modified, so it asks.
    QVERIFY(p->save(file));
    typeInto(t, QStringLiteral("1350"));
    {
      BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
      QVERIFY(!w->close());
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("The project has been modified.")});
    }
    QCOMPARE(p->getValueForOption(QStringLiteral("BC_T")), QStringLiteral("1350"));
    QVERIFY(w->isVisible());
  }

  // 3. A refused value in a field keeps the run from starting and is named.
  void runRefusesToStartWhileAFieldHoldsARefusedValue() {
    const QString file = QDir(tmp.path()).filePath(QStringLiteral("refused.qelkin"));
    MainWindow w;
    openWindow(w, file);
    Project* p = w.getProject();
    OptionField* t = field(&w, "BC_T");
    QVERIFY(t != nullptr);
    typeInto(t, QStringLiteral("abc"));
    QTest::keyClick(t, Qt::Key_Return);
    QVERIFY(!t->refusal().isEmpty());
    QCOMPARE(p->getValueForOption(QStringLiteral("BC_T")), QStringLiteral("1000"));
    QSignalSpy started(p, &Project::simulationStarted);
    {
      BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      w.getRunAction()->trigger();
      QCOMPARE(boxes.texts.size(), 1);
      QVERIFY(boxes.texts[0].contains(QStringLiteral("The simulation does not start.")));
      // The field named as its row reads, not by its key "BC_T".
      QVERIFY2(boxes.details[0].startsWith(QStringLiteral("Temperature T [K]: \"abc\" is not a number")),
               qPrintable(boxes.details[0]));
    }
    QCOMPARE(started.count(), 0);
    QVERIFY(!p->isRunning());
    // Save is refused the same way, and the file keeps the stored value.
    {
      BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      p->setUnsaved();
      w.getSaveButton()->click();
      QCOMPARE(boxes.texts.size(), 1);
      QVERIFY(boxes.texts[0].contains(QStringLiteral("The project is not saved.")));
    }
    QVERIFY(!p->isSaved());
  }

  // 4. The progress follows the end times of the problem file written for
  // the run, over all its data sets, not the Options page's end time.
  void progressFollowsTheDataSetsOfTheProblemFile() {
    QTemporaryDir dir;
    Scheme s(opts);
    h2Air(s);  // end time 1.0E-3 s on the Options page
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.setPath(dir.path()));
    p.clearExecutors();
    // The preprocessor's stand-in writes a problem file of two data sets
    // ending at 0.1 s and 0.3 s.
    const QString pre = qelgui_test::writeScript(
        dir.filePath(QStringLiteral("pre.sh")),
        "printf ' TB,TE,NT    0.0000E+00  1.0000E-01  1.0000E+02\\n' > fort.3\n"
        "printf ' TB,TE,NT    0.0000E+00  3.0000E-01  1.0000E+02\\n' >> fort.3\n");
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), pre, QStringLiteral("ABNORMAL END"), QString()), 0);
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), waitingProgram(dir.path()), QStringLiteral("ABNORMAL END"),
                           QString()),
             1);
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getCurrentExecutor(), 1, kRunTimeoutMs);
    QCOMPARE(p.getDataSetEnds(), (QVector<float>{0.1f, 0.3f}));

    QFile table(dir.filePath(QStringLiteral("fort.29")));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    auto write = [&table](const QByteArray& text) {
      table.write(text);
      table.flush();
    };
    const QByteArray titles = "           t(s)              T(K)\n";
    write(">DATA    1      Mole fractions        \n\n" + titles + "  0.000000000E+000  0.100000000E+004\n" +
          "  0.500000000E-001  0.100000000E+004\n");
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(p.progressPromille() - 125) <= 1, kRunTimeoutMs);  // 0.05 of 0.4 s
    write("  0.100000000E+000  0.100000000E+004\n<    \n>DATA    2      Mole fractions        \n\n" + titles +
          "  0.000000000E+000  0.100000000E+004\n  0.150000000E+000  0.100000000E+004\n");
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(p.progressPromille() - 625) <= 1, kRunTimeoutMs);  // (0.1 + 0.15) of 0.4 s
    table.close();
    QFile done(dir.filePath(QStringLiteral("done")));
    QVERIFY(done.open(QIODevice::WriteOnly));
    done.close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
  }

  // 5. The engine's listing reaches its tab while the engine's step of the
  // run goes on, and a stopped run keeps what was written.  The real engine
  // writes the listing; the step then waits for the test, so the check runs
  // while the step is still running however fast the engine is.
  void engineConsoleIsLiveAndKeptAfterStop() {
    QTemporaryDir dir;
    Scheme s(opts);
    h2Air(s);
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.setPath(dir.path()));
    const QVector<PrjProg> programs = p.getExecutors();
    QCOMPARE(programs.size(), 2);
    p.clearExecutors();
    QCOMPARE(p.addExecutor(programs[0].name, programs[0].path, programs[0].failure, programs[0].success,
                           programs[0].moreFailures),
             0);
    const QByteArray quoted = "'" + QFile::encodeName(programs[1].path).replace("'", "'\\''") + "'";
    QCOMPARE(p.addExecutor(programs[1].name, waitingProgram(dir.path(), quoted + "\n"), programs[1].failure,
                           programs[1].success, programs[1].moreFailures),
             1);
    Simulator page(&p);
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(p.getCurrentExecutor() == 1 && p.getStatus() == Project::Running, kRunTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        page.consoles()[1]->toPlainText().contains(QStringLiteral("SIMULATION WAS SUCCESSFUL")), kRunTimeoutMs);
    QVERIFY(p.getStatus() == Project::Running && p.getCurrentExecutor() == 1);  // still running
    const QString seen = page.consoles()[1]->toPlainText();
    p.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!p.isRunning(), kRunTimeoutMs);
    QVERIFY(page.consoles()[1]->toPlainText().startsWith(seen));
    QVERIFY(p.getExecutors()[1].output.startsWith(seen));
  }

  // 6. One question per edit of a field, whatever happens to the focus.
  void askedOncePerEdit() {
    Scheme s(opts);
    h2Air(s);
    Project p(opts);
    p.newProject(&s);
    const QString text =
        editConfigByHand(p, QStringLiteral("TEND    =    1.0E-3 \n"), QStringLiteral("TEND    =    1.0E-1 \n"));
    QVERIFY(!text.isEmpty());
    QWidget window;
    auto* page = new Settings(&p, &window);
    auto* other = new QLineEdit(&window);
    auto* box = new QVBoxLayout(&window);
    box->addWidget(page);
    box->addWidget(other);
    window.resize(600, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, qelgui_test::kWaitMs));
    int asked = 0;
    p.setOverwriteCheck([&asked, &window] {
      ++asked;
      // A real question: the box takes the focus from the field.
      return QMessageBox::question(&window, QStringLiteral("test"), QStringLiteral("Replace?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    });
    BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::No; };
    OptionField* t = field(&window, "BC_T");
    QVERIFY(t != nullptr);
    typeInto(t, QStringLiteral("1250"));
    QTest::keyClick(t, Qt::Key_Return);
    QTRY_COMPARE(asked, 1);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, qelgui_test::kWaitMs));
    other->setFocus(Qt::MouseFocusReason);  // the next click elsewhere
    QTRY_VERIFY(other->hasFocus());
    QTest::qWait(50);
    QCOMPARE(asked, 1);
    QCOMPARE(p.getValueForOption(QStringLiteral("BC_T")), QStringLiteral("1250"));
    QCOMPARE(config(p), text);
  }

  // 7. SIGTERM during a run ends the child and the program as a close does;
  // the run folder goes, a folder inside it included.
  void endSignalEndsTheRunAndCleansTheFolder() {
    auto w = std::make_unique<MainWindow>();
    EndSignals ends;
    QVERIFY(ends.isWatching());
    connect(&ends, &EndSignals::received, w.get(), &MainWindow::endOnSignal);
    Scheme s(w->getOptions());
    h2Air(s);
    Project* p = w->getProject();
    p->newProject(&s);
    w->updateProject();
    const QString folder = w->temporaryProjectFolder();
    QVERIFY(QDir(folder).mkpath(QStringLiteral("made/by/a/run")));
    p->clearExecutors();
    const QString stand = waitingProgram(folder, "echo $$ > child.pid\n");
    QCOMPARE(p->addExecutor(QStringLiteral("QelSim"), stand, QStringLiteral("ABNORMAL END"), QString()), 0);
    p->start();
    QTRY_COMPARE_WITH_TIMEOUT(p->getStatus(), int(Project::Running), kRunTimeoutMs);
    QTRY_VERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("child.pid"))));
    const pid_t child = qelgui_test::readAll(QDir(folder).filePath(QStringLiteral("child.pid"))).trimmed().toInt();
    QVERIFY(child > 0);
    QCOMPARE(::kill(child, 0), 0);
    QSignalSpy endRequested(w.get(), &MainWindow::endRequested);
    std::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!p->isRunning(), kRunTimeoutMs);
    QTRY_COMPARE(endRequested.count(), 1);
    QCOMPARE(endRequested[0][0].toInt(), 128 + SIGTERM);
    QVERIFY(::kill(child, 0) != 0);
    QVERIFY(w->close());  // no questions on the way out
    w.reset();
    QVERIFY(!QFileInfo::exists(folder));
  }

  // 7. A run folder holding folders is removed whole on a normal end.
  void runFolderWithSubfoldersIsRemoved() {
    QString path;
    {
      RunFolder folder(QStringLiteral("test"), tmp.path());
      path = folder.path();
      QVERIFY(QDir(path).mkpath(QStringLiteral("a/b")));
      QFile f(QDir(path).filePath(QStringLiteral("a/b/fort.93")));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.close();
      QVERIFY(QFile::link(tmp.path(), QDir(path).filePath(QStringLiteral("a/link"))));
    }
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(tmp.path()));  // a link is removed, never followed
  }

  // 8. A folder that cannot be written is named.
  void unwritableProgramFolderIsNamed() {
    QVERIFY(MainWindow::unkeptSettingsReason(tmp.path()).isEmpty());
    QVERIFY(MainWindow::unkeptSettingsReason(QStringLiteral("/proc")).contains(QStringLiteral("\"/proc\"")));
    QVERIFY(!MainWindow::unkeptSettingsReason(QDir(tmp.path()).filePath(QStringLiteral("missing"))).isEmpty());
  }

  // 9. Tab goes from one option editor to the next.
  void tabMovesBetweenOptionFields() {
    Scheme s(opts);
    h2Air(s);
    Project p(opts);
    p.newProject(&s);
    Settings page(&p);
    OptionField* tend = nullptr;
    OptionField* nt = nullptr;
    showOutputFields(page, tend, nt);
    if (QTest::currentTestFailed()) return;
    QTest::keyClick(tend, Qt::Key_Tab);
    QTRY_VERIFY(nt->hasFocus());
    QTest::keyClicks(nt, QStringLiteral("50"));  // Tab selects the text: it is replaced
    QTest::keyClick(nt, Qt::Key_Tab);
    QCOMPARE(p.getValueForOption(QStringLiteral("NT")), QStringLiteral("50"));
  }

  // 9. A question raised by a Tab (an option change would replace a block
  // edited by hand) leaves the next field's text selected, as Tab does:
  // typed digits replace it instead of being appended.
  void tabInterruptedByTheHandEditQuestionSelectsTheNextField() {
    Scheme s(opts);
    h2Air(s);
    Project p(opts);
    p.newProject(&s);
    const QString edited =
        editConfigByHand(p, QStringLiteral("T       =     1000. \n"), QStringLiteral("T       =     1400. \n"));
    QVERIFY(!edited.isEmpty());
    QVERIFY(p.configEditedByHand());
    Settings page(&p);
    int asked = 0;
    BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::No; };
    p.setOverwriteCheck([&asked, &page] {
      ++asked;
      return QMessageBox::question(&page, QStringLiteral("Qelkin"), QStringLiteral("Replace?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    });
    OptionField* tend = nullptr;
    OptionField* nt = nullptr;
    showOutputFields(page, tend, nt);
    if (QTest::currentTestFailed()) return;
    typeInto(tend, QStringLiteral("100."));
    QTest::keyClick(tend, Qt::Key_Tab);
    QCOMPARE(asked, 1);
    // Tab made NT the page's focus field; the window comes back active once
    // the question closes (the window manager's part where there is one).
    QCOMPARE(page.focusWidget(), nt);
    if (QApplication::activeWindow() != &page) page.activateWindow();
    QTRY_VERIFY(nt->hasFocus());
    QTRY_COMPARE(nt->selectedText(), nt->text());
    QTest::keyClicks(nt, QStringLiteral("200"));
    QCOMPARE(nt->text(), QStringLiteral("200"));
    QCOMPARE(config(p), edited);  // No kept the text as typed
  }

  // 9. A stop the user asked for is no crash, and the page says it stopped.
  void stoppedRunIsToldAsStopped() {
    QTemporaryDir dir;
    Scheme s(opts);
    h2Air(s);
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.setPath(dir.path()));
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"),
                           waitingProgram(dir.path(), "printf '>DATA    1\\n\\n           t(s)\\n"
                                                      "  0.000000000E+000\\n  0.500000000E-003\\n' > fort.29\n"),
                           QStringLiteral("ABNORMAL END"), QString()),
             0);
    Simulator page(&p);
    LogCapture log;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(p.progressPromille() == 500, kRunTimeoutMs);
    QSignalSpy shown(&page, &Simulator::resultShown);
    p.stopAndFinish();
    QVERIFY(!p.isRunning());
    QVERIFY(p.wasStopped());
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("crashed")), qPrintable(line));
    QCOMPARE(page.progressBar()->value(), 500);
    QCOMPARE(page.timeLabel()->text(),
             QStringLiteral("Simulation stopped by the user at 0.0005 s; the results so far are kept."));
    QCOMPARE(shown.count(), 0);
  }

  // 9. A profile chosen for a run is announced as one that cannot take
  // effect (the engine never reads the state-block file it goes to).
  void profileIsAnnouncedAsWithoutEffect() {
    QTemporaryDir dir;
    Scheme s(opts);
    h2Air(s);
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.setExtra(QStringLiteral("OUTPUT_DATA"),
                       QStringLiteral(">DATA    1\n\n           t(s)\n  0.100000000E-003\n<    \n")));
    p.addExtra(QStringLiteral("COMPUT_DATA"),
               QStringLiteral(">DATA\n> TIME (S)  1.000E-04    1.000000000000000000E-04\n 1.0\n<    \n"));
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    QVERIFY(p.save(file));
    QVERIFY(p.load(file));
    QVERIFY(p.setPath(dir.path()));
    QCOMPARE(p.addProfile(QStringLiteral("ignited"), 0), 0);
    QVERIFY(p.selectProfile(0));
    BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    QVERIFY(!Simulator::mayStart(&p, nullptr));
    QCOMPARE(boxes.texts, QStringList{Simulator::profileNotice(QStringLiteral("ignited"))});
    QVERIFY(boxes.texts[0].contains(QStringLiteral("cannot take effect")));
    QVERIFY(p.selectProfile(-1) || p.getSelectedProfile() < 0);
    QVERIFY(Simulator::mayStart(&p, nullptr));
    QCOMPARE(boxes.texts.size(), 1);
  }

  // 10. The tool menu marks the item of the tool in use; a scaling with one
  // factor 1 changes nothing.
  void graphToolMenuAndScaling() {
    QCOMPARE(Graph2d::menuItemOfTool(1), 1);  // zoom selection
    QCOMPARE(Graph2d::menuItemOfTool(3), 2);  // moving
    QCOMPARE(Graph2d::menuItemOfTool(2), 3);  // scaling

    QVector<float> x{0, 1, 2, 3}, y{0, 1, 4, 9};
    Graph2d g;
    g.addDataPair(&x, &y, QStringLiteral("y"), 1.0f, 1.0f, QPen(Qt::black));
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g, qelgui_test::kWaitMs));
    // The menu drawn with moving as the tool backs the second icon.
    g.action(2)->trigger();
    QCOMPARE(g.tool(), 3);
    QTest::mouseMove(&g, QPoint(200, 150));
    QTest::mouseMove(&g, QPoint(300, 20));
    QTRY_COMPARE(g.mouseMode(), 4);
    const QImage shot = g.grab().toImage();
    auto backed = [&shot](int item) {  // above the icon, inside its backing
      const QColor c = shot.pixelColor(10 + 40 * (item - 1) + 16, 8);
      return c != shot.pixelColor(200, 8);
    };
    QVERIFY(backed(2));
    QVERIFY(!backed(3));
    QVERIFY(!backed(1));

    g.grab();  // a drawing sets the drawn range
    const G2dRange before = g.viewRange();
    g._scale(2.0f, 1.0f);
    QCOMPARE(g.viewRange().xmin, before.xmin);
    QCOMPARE(g.viewRange().xmax, before.xmax);
    g._scale(1.0f, 2.0f);
    QCOMPARE(g.viewRange().ymin, before.ymin);
    QCOMPARE(g.viewRange().ymax, before.ymax);
    g._scale(2.0f, 2.0f);
    QVERIFY(g.viewRange().xmax != before.xmax);
  }
};

QELGUI_TEST_MAIN(FrontEndTest)
#include "frontend_qtest.moc"
