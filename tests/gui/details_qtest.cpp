// The details a person meets in a session: the question about the Config
// text (a new project, a value declined before), the graph's image file,
// the step field, the box of a run whose folder was replaced, the opening of
// a scan, the line a failure names, the mark of unsaved changes, a negative
// amount, the bars' numbers, the note under collapsed groups and the texts
// that a file cut short lacks.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/ctrlgraph2d.h"
#include "gui/pages/results.h"
#include "gui/pages/schemeextras.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/widgets/graph2d.h"
#include "gui/widgets/optiontree.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/page_support.h"

using namespace qelgui;

namespace {

constexpr int kRunTimeoutMs = 120000;

using qelgui_test::config;

using qelgui_test::nodeOf;

}  // namespace

class DetailsTest : public QObject {
  Q_OBJECT

  qelgui_test::FrontEndSession session;
  Options* opts = nullptr;

  static void smallScheme(Scheme& s) { qelgui_test::methaneScheme(s); }

 private slots:
  void initTestCase() {
    QVERIFY(session.start());
    opts = session.options();
  }
  void cleanupTestCase() { session.end(); }

  // A scheme's Config text with two CONDITIONS blocks (a scan) and its
  // SPECIES block in an order of its own.
  static QString scanText() {
    return QStringLiteral(
        "OPTIONS\nTIGN    8/         /         /         /         /         /         /\nEND\n"
        "SPECIES\nCH4     ,O2      ,N2      ,        ,        ,        ,        ,\nEND\n"
        "CONDITIONS\nTSTA    =         0 \nTEND    =  1.00E+04 \nNT      =        20 \nT       =      1000 \n"
        "P       =       1.0 \nCH4     =       0.1 \nO2      =       0.2 \nN2      =       0.7 \nEND\n"
        "CONDITIONS\nTSTA    =         0 \nTEND    =  1.00E+04 \nNT      =        20 \nT       =      1200 \n"
        "P       =       1.0 \nCH4     =       0.1 \nO2      =       0.2 \nN2      =       0.7 \nEND\n");
  }

  // 1. A new project from a scheme whose Config text is a scan asks
  // nothing (nothing has changed yet) and holds the scheme's text as it is;
  // the first change of an option asks.
  void aNewProjectFromAScanAsksNothing() {
    Scheme s(opts);
    smallScheme(s);
    QVERIFY(s.setExtra(QStringLiteral("CUSTOM_INP"), scanText()));
    Project p(opts);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, false);
    p.newProject(&s);
    QCOMPARE(asked, 0);
    QCOMPARE(config(p), scanText());
    QVERIFY(p.isSaved());
    nodeOf(p, "BC_T")->value = QStringLiteral("900");
    QVERIFY2(p.overwriteQuestion().contains(QLatin1String(
                 "The CONDITIONS block of data set 2 stays as typed: change it on the Files page.")),
             qPrintable(p.overwriteQuestion()));
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    QCOMPARE(config(p), scanText());  // No kept it
  }

  // 2. A value declined (P = 10.0 set, its rewrite answered No) is not
  // written later without a question: the line typed by hand that made the
  // text differ deleted, the next change (TEND) asks again, as the page's
  // note says, and No keeps P out of the text.
  void aDeclinedValueIsAskedForAgainAfterAnEdit() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, false);
    const QString generated = config(p);
    const QString rtol = QStringLiteral("RTOL    =    1.0E-6 \n");
    QString typed = generated;
    typed.insert(typed.indexOf(QLatin1String("\nEND\n"), typed.indexOf(QLatin1String("CONDITIONS"))) + 1, rtol);
    QVERIFY(typed.contains(rtol));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), typed));
    nodeOf(p, "BC_P")->value = QStringLiteral("10.0");
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    QCOMPARE(config(p), typed);
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), QString(typed).remove(rtol)));
    QCOMPARE(config(p), generated);
    nodeOf(p, "TEND")->value = QStringLiteral("2.0E-3");
    QVERIFY2(p.overwriteQuestion().startsWith(QLatin1String(
                 "The Config text lacks values of the Options page that an earlier answer No kept out of it.")),
             qPrintable(p.overwriteQuestion()));
    emit p.optionsChanged();
    QCOMPARE(asked, 2);
    QVERIFY2(!config(p).contains(QLatin1String("10.0")), qPrintable(config(p)));
    // No again: no question until the text is edited; then Yes writes both.
    nodeOf(p, "TEND")->value = QStringLiteral("3.0E-3");
    emit p.optionsChanged();
    QCOMPARE(asked, 2);
    // (A comment line begins with "****": a line "* a comment" above the
    // OPTIONS block is a line the preprocessor refuses, which no rewrite
    // touches.)
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), QStringLiteral("**** a comment\n") + config(p)));
    qelgui_test::countOverwriteQuestions(p, asked, true);
    emit p.optionsChanged();
    QCOMPARE(asked, 3);
    QVERIFY2(config(p).contains(QLatin1String("\nP       =      10.0 \n")) &&
                 config(p).contains(QLatin1String("\nTEND    =    3.0E-3 \n")),
             qPrintable(config(p)));
  }

  // 3. An image name without a suffix gets the first suffix of the
  // dialog's filter, and the image is written: "h2-T" as h2-T.png.
  void anImageNameWithoutASuffixGetsTheFilters() {
    const QString filter = QStringLiteral("Images (*.png *.xpm *.jpg *.bmp *.tiff)");
    QCOMPARE(CtrlGraph2d::withImageSuffix(QStringLiteral("/a/h2-T"), filter), QStringLiteral("/a/h2-T.png"));
    QCOMPARE(CtrlGraph2d::withImageSuffix(QStringLiteral("/a/h2.T"), filter), QStringLiteral("/a/h2.T.png"));
    QCOMPARE(CtrlGraph2d::withImageSuffix(QStringLiteral("/a/h2.jpg"), filter), QStringLiteral("/a/h2.jpg"));
    QCOMPARE(CtrlGraph2d::withImageSuffix(QStringLiteral("/a/h2.JPEG"), filter), QStringLiteral("/a/h2.JPEG"));
    QCOMPARE(CtrlGraph2d::withImageSuffix(QStringLiteral("/a/h2.TIFF"), filter), QStringLiteral("/a/h2.TIFF"));

    QTemporaryDir dir;
    Project p(opts);
    qelgui_test::loadResultTable(p, dir.path(),
                                 "           t(s)              T(K)\n"
                                 "  0.000000000E+000  0.100000000E+004\n"
                                 "  0.100000000E+000  0.110000000E+004\n");
    QTRY_COMPARE(p.getOutData().isEmpty() ? 0 : p.getOutData().first().values.size(), 2);
    Graph2d graph;
    CtrlGraph2d panel(&p, &graph);
    panel.updateData();
    QVERIFY(!graph.curves().isEmpty());
    const QString chosen = QDir(dir.path()).filePath(QStringLiteral("h2-T"));
    qelgui_test::ModalAnswerer<QFileDialog> dialogs([&chosen](QFileDialog& d) { qelgui_test::chooseFile(d, chosen); });
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    panel.action(1)->trigger();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0], QStringLiteral("Graph has been successfully saved."));
    QCOMPARE(boxes.icons[0], QMessageBox::Information);  // a note, not a question
    QCOMPARE(boxes.parents[0], panel.window());
    QCOMPARE(boxes.details[0], chosen + QStringLiteral(".png"));
    QImage image(chosen + QStringLiteral(".png"));
    QCOMPARE(image.size(), QSize(800, 450));
  }

  // 4. A step typed beyond the last row is typed out in full and refused
  // with the note, whatever its number of digits: 500 with 65 rows is no
  // step 50.
  void aStepTypedBeyondTheLastRowIsRefusedWhole() {
    QTemporaryDir dir;
    Project p(opts);
    QByteArray table = "           t(s)              T(K)\n";
    for (int i = 0; i < 65; ++i)
      table += QStringLiteral("  %1  0.100000000E+004\n").arg(i * 0.01, 16, 'E', 9).toLatin1();
    qelgui_test::loadResultTable(p, dir.path(), table);
    QTRY_COMPARE(p.getOutData().isEmpty() ? 0 : p.getOutData().first().values.size(), 65);
    Results page(&p);
    page.show();
    TimeToolBar* bar = page.toolBar();
    QLineEdit* step = qelgui_test::stepFieldAt(bar, 3);
    QTest::keyClicks(step, QStringLiteral("500"));
    QCOMPARE(step->text(), QStringLiteral("500"));
    QTest::keyClick(step, Qt::Key_Return);
    QCOMPARE(bar->slider()->value(), 3);
    QCOMPARE(bar->stepRefusal(),
             QStringLiteral("There is no step 500: the steps of these results go from 0 to 64. Step 3 stays chosen."));
    step->selectAll();
    QTest::keyClicks(step, QStringLiteral("64"));
    QTest::keyClick(step, Qt::Key_Return);
    QCOMPARE(bar->slider()->value(), 64);
  }

  // 5. The run folder renamed away during a run (seen missing), then a link
  // put in its place: the box names what stands there at the end, in a
  // sentence of its own, and the Terminal page says that the results of the
  // run were not taken (not that the run failed), the bar too.
  void aRunFolderReplacedIsToldAsItStandsAtTheEnd() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("swapped")));
    QTemporaryDir bin;
    const QByteArray hold = QFile::encodeName(QDir(bin.path()).filePath(QStringLiteral("hold")));
    // The engine writes two rows; while the file "hold" exists, it waits (at
    // most 60 s) for the word "go" in the folder it was started in.
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(), "echo ' done'\n",
        "printf '>DATA    1      Mole fractions        \\n\\n           t(s)              T(K)\\n' > fort.29\n"
        "printf '  0.000000000E+000  0.100000000E+004\\n  0.250000000E+000  0.100000000E+004\\n' >> fort.29\n"
        "i=0; while [ -e '" + hold + "' ] && [ ! -e go ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
        "printf '<\\n' >> fort.29\n"
        "echo ' CONGRATULATION'\n",
        QStringLiteral("CONGRATULATION")));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QSignalSpy finished(p, &Project::simulationFinished);
    // A first run gives results.
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation Successful!"));

    QVERIFY(qelgui_test::writeAll(QFile::decodeName(hold), ""));
    const QString folder = w.temporaryProjectFolder();
    QTemporaryDir other;
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_VERIFY_WITH_TIMEOUT(p->getCurrentExecutor() == 1 && p->isRunning(), kRunTimeoutMs);
    const QString away = folder + QStringLiteral(".away");
    QVERIFY(QDir().rename(folder, away));
    QTRY_VERIFY_WITH_TIMEOUT(!p->runFolderLost().isEmpty(), kRunTimeoutMs);  // seen missing
    QVERIFY(QFile::link(other.path(), folder));
    QVERIFY(qelgui_test::writeAll(QDir(away).filePath(QStringLiteral("go")), ""));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, kRunTimeoutMs);
    QCOMPARE(boxes.texts[1], QStringLiteral("Simulation results incomplete!"));
    QVERIFY2(boxes.details[1].contains(QStringLiteral("was replaced during the run: \"%1\" is a symbolic link. The "
                                                      "programs went on")
                                           .arg(folder)),
             qPrintable(boxes.details[1]));
    auto* terminal = w.findChild<Simulator*>();
    QVERIFY(terminal != nullptr);
    QVERIFY2(terminal->timeLabel()->text().endsWith(
                 QLatin1String("(the results of the run before: those of the last run were not taken, as its run "
                               "folder was replaced)")),
             qPrintable(terminal->timeLabel()->text()));
    QCOMPARE(terminal->progressBar()->text(), QStringLiteral("Results not taken"));
    QCOMPARE(p->getOutData().first().values.size(), 2);  // the first run's

    // Nothing in its place at the end: said so, in words of the front end.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(away, folder));
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("go"))));
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_VERIFY_WITH_TIMEOUT(p->getCurrentExecutor() == 1 && p->isRunning(), kRunTimeoutMs);
    QVERIFY(QDir().rename(folder, away));
    QTRY_VERIFY_WITH_TIMEOUT(!p->runFolderLost().isEmpty(), kRunTimeoutMs);
    QVERIFY(qelgui_test::writeAll(QDir(away).filePath(QStringLiteral("go")), ""));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 3, kRunTimeoutMs);
    QVERIFY2(boxes.details[2].contains(QStringLiteral("was replaced during the run: nothing stands in its place. The "
                                                      "programs went on")),
             qPrintable(boxes.details[2]));
    QVERIFY2(boxes.details[2].contains(QLatin1String("Run again: the next run gets a new run folder.")),
             qPrintable(boxes.details[2]));
    // What the box advises works: the next run goes on in a new folder.
    QVERIFY(QFile::remove(QFile::decodeName(hold)));
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 4, kRunTimeoutMs);
    QCOMPARE(boxes.texts[3], QStringLiteral("Simulation Successful!"));
    QVERIFY(w.temporaryProjectFolder() != folder);
    QCOMPARE(p->getPath(), w.temporaryProjectFolder());
    QCOMPARE(p->getOutData().first().values.size(), 2);
    QVERIFY(p->runFolderLost().isEmpty());
    QVERIFY(QDir().rename(away, folder));
  }

  // 6. A scan project made from a scheme opens without being called edited
  // by hand: the box says it holds data sets.
  void aScanProjectOpensWithoutBeingCalledEdited() {
    const QString file = session.file(QStringLiteral("scan.qelkin"));
    {
      Scheme s(opts);
      smallScheme(s);
      QVERIFY(s.setExtra(QStringLiteral("CUSTOM_INP"), scanText()));
      Project p(opts);
      p.newProject(&s);
      QVERIFY(p.save(file));
    }
    qelgui_test::LogCapture log;
    Project q(opts);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(q, asked, false);
    QVERIFY(q.load(file));
    QCOMPARE(asked, 0);
    QCOMPARE(config(q), scanText());
    const QString said = q.getLoadProblems().join(QLatin1Char('\n'));
    QVERIFY2(!said.contains(QLatin1String("edited by hand")), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("The Config text holds 2 data sets (CONDITIONS blocks)")), qPrintable(said));
  }

  // 7. A failure that names a line of fort.4 (under the error line, after
  // a rule and a copy of the reaction, as the preprocessor writes it) is told
  // as the line of the Mechanism text, with what it holds, and the box's
  // button shows that line on the Files page with the cursor on it.
  void theLineAFailureNamesIsShownInItsText() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("mechanism")));
    QString mechanism;
    for (int i = 1; i <= 12; ++i) mechanism += QStringLiteral("reaction line %1\n").arg(i);
    QVERIFY(p->setExtra(QStringLiteral("MECHANISM"), mechanism));
    QVERIFY(p->setExtra(QStringLiteral("THERM"), QStringLiteral("THERMO\nEND\n")));
    QTemporaryDir bin;
    QVERIFY(qelgui_test::useStandIns(*p, bin.path(),
                                     "echo '0     ERROR - INCORRECT INPUT OF REACTION '\n"
                                     "echo ' ====================================='\n"
                                     "echo ' reaction line 0.000E+00    0.0       0.0'\n"
                                     "echo '====================================='\n"
                                     "echo '      fort.4, line 8: the reaction above'\n"
                                     "echo ' '\n"
                                     "echo ' ABNORMAL END'\n",
                                     "echo ' CONGRATULATION'\n", QStringLiteral("CONGRATULATION")));
    const QStringList said{QStringLiteral("ERROR - INCORRECT INPUT OF REACTION"),
                           QStringLiteral("      fort.4, line 8: the reaction above")};
    const Simulator::TextLine at = Simulator::lineOfCause(p, said);
    QCOMPARE(at.id, QStringLiteral("MECHANISM"));
    QCOMPARE(at.line, 8);
    QCOMPARE(at.text, QStringLiteral("reaction line 8"));
    QCOMPARE(Simulator::lineOfCause(p, {QStringLiteral("O2 is given twice, in lines 3 and 5 of fort.4")}).line, 3);
    QCOMPARE(Simulator::lineOfCause(p, {QStringLiteral("fort.4, line 99: beyond the text")}).line, 0);
    QCOMPARE(Simulator::lineOfCause(p, {QStringLiteral("fort.44, line 8: another file")}).line, 0);

    qelgui_test::BoxAnswerer boxes;
    QStringList buttons;
    boxes.choose = [&buttons](const QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole) {
          buttons << b->text();
          b->click();
          return QMessageBox::NoButton;
        }
      return QMessageBox::Ok;
    };
    w.show();
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation Failed!"));
    QVERIFY2(boxes.details[0].contains(
                 QStringLiteral("\"fort.4, line 8\" is line 8 of the Mechanism text on the Files page: \"reaction line 8\"")),
             qPrintable(boxes.details[0]));
    QCOMPARE(buttons, QStringList{QStringLiteral("Show line 8 of the Mechanism text")});
    auto* files = w.findChild<SchemeExtras*>();
    QVERIFY(files != nullptr);
    QTRY_VERIFY(files->isVisible());
    auto* editor = qobject_cast<QTextEdit*>(files->tabs()->currentWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->toPlainText(), mechanism);
    QCOMPARE(editor->textCursor().blockNumber(), 7);
    // The cursor stands at the start of the line, nothing selected: typing
    // goes into the line and replaces nothing.
    QCOMPARE(editor->textCursor().selectedText(), QString());
    QCOMPARE(files->positionLabel()->text(), QStringLiteral("Line 8, column 1"));
    QTest::keyClicks(editor, QStringLiteral("X"));
    QCOMPARE(editor->document()->findBlockByNumber(7).text(), QStringLiteral("Xreaction line 8"));
    QCOMPARE(editor->document()->findBlockByNumber(8).text(), QStringLiteral("reaction line 9"));
  }

  // The same for a line of the Config text and a record of the
  // thermodynamic data: named as the Files page shows them, with the button,
  // also where words before a comma look like a file name ("CONDITIONS
  // block, line 3 of fort.2").
  void aConfigLineAFailureNamesIsShownInItsText() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("config")));
    QVERIFY(p->setExtra(QStringLiteral("MECHANISM"), QStringLiteral("MECHANISM\nEND\n")));
    QVERIFY(p->setExtra(QStringLiteral("THERM"), QStringLiteral("N2 record\n 1.0 2.0\n 3.0\n")));
    const QStringList config = qelgui_test::config(*p).split(QLatin1Char('\n'));
    QVERIFY(config.size() > 12);
    const QString line12 = config[11];
    const QStringList said{
        QStringLiteral("ERROR - CONDITIONS block, line 12 of fort.2: \"%1\"").arg(line12),
        QStringLiteral("ERROR - Wrong operation of HOICON")};
    const Simulator::TextLine at = Simulator::lineOfCause(p, said);
    QCOMPARE(at.id, QStringLiteral("CUSTOM_INP"));
    QCOMPARE(at.line, 12);
    QCOMPARE(at.cited, QStringLiteral("line 12 of fort.2"));
    const Simulator::TextLine record = Simulator::lineOfCause(
        p, {QStringLiteral("ERROR - Thermodynamic data: the record of fort.9 beginning in line 2 cannot be read")});
    QCOMPARE(record.id, QStringLiteral("THERM"));
    QCOMPARE(record.line, 2);
    QCOMPARE(record.cited, QStringLiteral("fort.9 beginning in line 2"));

    QTemporaryDir bin;
    QVERIFY(qelgui_test::useStandIns(*p, bin.path(),
                                     "echo '1     ERROR - CONDITIONS block, line 12 of fort.2: \"bad\"'\n"
                                     "echo '      ERROR - Wrong operation of HOICON'\n"
                                     "echo ' ABNORMAL END'\n",
                                     "echo ' CONGRATULATION'\n", QStringLiteral("CONGRATULATION")));
    qelgui_test::BoxAnswerer boxes;
    QStringList buttons;
    boxes.choose = [&buttons](const QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole) {
          buttons << b->text();
          b->click();
          return QMessageBox::NoButton;
        }
      return QMessageBox::Ok;
    };
    w.show();
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
    QVERIFY2(boxes.details[0].contains(QStringLiteral("\"line 12 of fort.2\" is line 12 of the %1 text on the Files "
                                                      "page: \"%2\"")
                                           .arg(Simulator::extraTitle(*p->getExtra(QStringLiteral("CUSTOM_INP"))),
                                                line12.trimmed())),
             qPrintable(boxes.details[0]));
    QCOMPARE(buttons.size(), 1);
    QVERIFY2(buttons[0].startsWith(QStringLiteral("Show line 12 of the ")), qPrintable(buttons[0]));
    auto* files = w.findChild<SchemeExtras*>();
    QTRY_VERIFY(files->isVisible());
    auto* editor = qobject_cast<QTextEdit*>(files->tabs()->currentWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->textCursor().blockNumber(), 11);
    QCOMPARE(editor->textCursor().selectedText(), QString());

    // A run that succeeds with a warning that names a line: the box names it
    // as the Files page shows it, and offers the button too.
    QVERIFY(qelgui_test::useStandIns(*p, bin.path(),
                                     "echo '      WARNING - line 2 of fort.9: a value is read as zero'\n",
                                     "echo ' CONGRATULATION'\n", QStringLiteral("CONGRATULATION")));
    buttons.clear();
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, kRunTimeoutMs);
    QCOMPARE(boxes.texts[1], QStringLiteral("Simulation Successful!"));
    QVERIFY2(boxes.details[1].contains(QStringLiteral("\"line 2 of fort.9\" is line 2 of the %1 text on the Files page: "
                                                      "\" 1.0 2.0\"")
                                           .arg(Simulator::extraTitle(*p->getExtra(QStringLiteral("THERM"))))),
             qPrintable(boxes.details[1]));
    QCOMPARE(buttons.size(), 1);
    QVERIFY2(buttons[0].startsWith(QStringLiteral("Show line 2 of the ")), qPrintable(buttons[0]));
    editor = qobject_cast<QTextEdit*>(files->tabs()->currentWidget());
    QVERIFY(editor != nullptr);
    QTRY_COMPARE(editor->textCursor().blockNumber(), 1);
    QCOMPARE(editor->toPlainText(), QStringLiteral("N2 record\n 1.0 2.0\n 3.0\n"));
  }

  // 8. The window's title carries the mark of unsaved changes while the
  // project has them.
  void theTitleMarksUnsavedChanges() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("marked")));
    QVERIFY(p->save(session.file(QStringLiteral("marked.qelkin"))));
    QCOMPARE(w.windowTitle(), QStringLiteral("marked.qelkin[*] - Qelkin GUI"));
    QVERIFY(!w.isWindowModified());
    p->setUnsaved();
    QVERIFY(w.isWindowModified());
    QVERIFY(p->save(QString()));
    QVERIFY(!w.isWindowModified());
  }

  // 9. The graph's legend gives the time of the step chosen on the Results
  // page.
  void theLegendGivesTheTimeOfTheStepChosen() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("legend")));
    QTemporaryDir dir;
    qelgui_test::loadResultTable(*p, dir.path(),
                                 "           t(s)              T(K)\n"
                                 "  0.000000000E+000  0.100000000E+004\n"
                                 "  0.250000000E+000  0.110000000E+004\n"
                                 "  0.500000000E+000  0.120000000E+004\n");
    QTRY_COMPARE(p->getOutData().isEmpty() ? 0 : p->getOutData().first().values.size(), 3);
    auto* results = w.findChild<Results*>();
    auto* graph = w.findChild<Graph2d*>();
    QVERIFY(results != nullptr && graph != nullptr);
    results->toolBar()->setUpdateDelay(0);
    results->toolBar()->slider()->setValue(1);
    QCOMPARE(graph->getInfo(), QStringLiteral("t = 0.25 s"));
    results->toolBar()->slider()->setValue(2);
    QCOMPARE(graph->getInfo(), QStringLiteral("t = 0.5 s"));
  }

  // 9. The exported graph holds the factors of its axes' labels whole
  // ("x10" and the exponent right of the x axis, above the y axis), with
  // the legend and without: nothing is drawn beyond the frame of the
  // legend's box, 10 pixels from the right and top edges (its line reaches
  // a pixel into the margin), nor nearer the left edge.
  void theExportedGraphHoldsItsAxisFactors() {
    const QVector<float> x{0, 2e-4f, 5e-4f, 1e-3f}, y{1000, 1100, 2400, 2500};
    for (bool legend : {false, true}) {
      Graph2d g;
      g.addDataPair(&x, &y, QStringLiteral("T"), 1.0f, 1.0f, QPen(Qt::red, 2));
      g.setAxisTitles(QStringLiteral("t (s)"), QStringLiteral("T (K)"));
      g.setShowLegend(legend);
      g.setInfo(QStringLiteral("t = 1 s"));
      QImage image(800, 450, QImage::Format_ARGB32);
      QVERIFY(g.exportTo(image));
      QRect drawn;
      for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
          if (image.pixel(xx, yy) != qRgb(255, 255, 255)) drawn |= QRect(xx, yy, 1, 1);
      QVERIFY2(drawn.right() <= image.width() - 10 && drawn.top() >= 9 && drawn.left() >= 9,
               qPrintable(QStringLiteral("drawn %1,%2 to %3,%4")
                              .arg(drawn.left()).arg(drawn.top()).arg(drawn.right()).arg(drawn.bottom())));
    }
  }

  // 10. A negative amount of a species is refused by its field, as a
  // number out of range is; zero and the negative number of another
  // condition are the preprocessor's to judge.
  void aNegativeAmountIsRefused() {
    Scheme s(opts);
    smallScheme(s);
    const OOption* ch4 = s.getOption(QStringLiteral("BC_CH4"));
    QVERIFY(ch4 != nullptr);
    QCOMPARE(Project::valueRefusal(ch4, QStringLiteral("-0.1")),
             QStringLiteral("\"-0.1\" is negative: the amount of a species in the mixture cannot be below 0."));
    QCOMPARE(Project::valueRefusal(ch4, QStringLiteral("-1E-3")).isEmpty(), false);
    QCOMPARE(Project::valueRefusal(ch4, QStringLiteral("0")), QString());
    QCOMPARE(Project::valueRefusal(ch4, QStringLiteral("-0")), QString());
    QCOMPARE(Project::valueRefusal(ch4, QStringLiteral("0.7")), QString());
    QCOMPARE(Project::valueRefusal(opts->getOption(QStringLiteral("TSTA")), QStringLiteral("-1.0")), QString());
  }

  // 11. After a run the bar reads as during it ("100.0 %", not "100%").
  void theBarReadsAlikeDuringAndAfterARun() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("bar")));
    QTemporaryDir bin;
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(), "echo ' done'\n",
        "printf '>DATA    1      Mole fractions        \\n\\n           t(s)              T(K)\\n' > fort.29\n"
        "printf '  0.000000000E+000  0.100000000E+004\\n  0.100000000E+001  0.100000000E+004\\n<\\n' >> fort.29\n"
        "echo ' CONGRATULATION'\n",
        QStringLiteral("CONGRATULATION")));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation Successful!"));
    auto* terminal = w.findChild<Simulator*>();
    QVERIFY(terminal != nullptr);
    QCOMPARE(terminal->progressBar()->text(), QStringLiteral("100.0 %"));
  }

  // 11. A row marked as not run inside a collapsed group opens the group,
  // so that the note's "values marked above" can be seen; a group closed
  // afterwards is named by the note.
  void aRowMarkedInACollapsedGroupIsShown() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, false);
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), config(p).replace(QStringLiteral("\nOPTIONS\n"),
                                                                          QStringLiteral("\nOPTIONS\nMOLE     /\n"))));
    Settings options(&p);
    options.updateData();
    options.show();
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItemIterator it(options.optionTree()); *it; ++it)
      if ((*it)->text(0).section(QLatin1Char(' '), 0, 0) == QLatin1String("BC_P")) row = *it;
    QVERIFY(row != nullptr && row->parent() != nullptr);
    row->parent()->setExpanded(false);
    nodeOf(p, "BC_P")->value = QStringLiteral("10.0");
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    QVERIFY(row->toolTip(0).startsWith(QLatin1String("Not run")));
    QVERIFY(!options.notFollowedNote()->isHidden());
    for (QTreeWidgetItem* up = row->parent(); up != nullptr; up = up->parent()) QVERIFY(up->isExpanded());
    QVERIFY2(!options.notFollowedNote()->text().contains(QLatin1String("closed groups")),
             qPrintable(options.notFollowedNote()->text()));
    // Closed by the user afterwards: the note says where the marked rows are.
    row->parent()->setExpanded(false);
    QVERIFY2(options.notFollowedNote()->text().contains(
                 QStringLiteral("Rows marked are in closed groups (\"%1\"): open them to see the rows.")
                     .arg(row->parent()->text(0))),
             qPrintable(options.notFollowedNote()->text()));
    row->parent()->setExpanded(true);
    QVERIFY(!options.notFollowedNote()->text().contains(QLatin1String("closed groups")));
  }

  // 11. The failure box names every text of the programs' files that is
  // empty (a project file cut short loses its last texts), besides the one
  // the program's words name.
  void theFailureBoxNamesEveryEmptyText() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), QString()));
    QVERIFY(p.setExtra(QStringLiteral("THERM"), QString()));
    const QString cause = Simulator::textOfCause(&p, {QStringLiteral("ERROR - fort.9 holds no species")});
    QCOMPARE(cause, QStringLiteral("the Them Data and Mechanism texts on the Files page (the Mechanism and Them Data "
                                   "texts are empty)"));
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), QStringLiteral("MECHANISM\nEND\n")));
    QCOMPARE(Simulator::textOfCause(&p, {QStringLiteral("ERROR - fort.9 holds no species")}),
             QStringLiteral("the Them Data text on the Files page (the Them Data text is empty)"));
  }
};

QELGUI_TEST_MAIN(DetailsTest)
#include "details_qtest.moc"
