// What a person runs into at the front end: a paste from a clipboard that
// holds nothing, values of the Options page that a run does not take, a run
// folder replaced while a run goes on, the question about the Config text
// when a project is opened, the text the failure box points to, a disk that
// fills during a save, numbers that need an exponent, and the fields that
// refuse what they cannot take.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/results.h"
#include "gui/pages/schemeextras.h"
#include "gui/pages/settings.h"
#include "gui/widgets/optiontree.h"
#include "gui/pages/simulator.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/page_support.h"

using namespace qelgui;

namespace {

constexpr int kRunTimeoutMs = 120000;

using qelgui_test::config;

using qelgui_test::nodeOf;

}  // namespace

class MishapsTest : public QObject {
  Q_OBJECT

  qelgui_test::FrontEndSession session;
  Options* opts = nullptr;

  static void smallScheme(Scheme& s) { qelgui_test::methaneScheme(s); }

  // The hydrogen-air ignition of the examples folder as a project that runs in dir.
  void h2AirProject(Project& p, const QString& dir) {
    Scheme s(opts);
    s.setName(QStringLiteral("h2-air"), QStringLiteral("Hydrogen-air ignition"));
    QVERIFY(qelgui_test::addH2AirIgnition(s));
    p.newProject(&s);
    QVERIFY(p.setPath(dir));
  }

 private slots:
  void initTestCase() {
    QVERIFY(session.start());
    opts = session.options();
  }
  void cleanupTestCase() { session.end(); }

  // 1. Ctrl+V or Shift+Insert in a text of the Files page while the
  // clipboard holds data without a single format (nothing copied in this
  // session, or the program that copied has ended): the text stays as it
  // was, and so does the program (Qt's own paste ended it). A clipboard that
  // holds text pastes it.
  void aPasteFromAnEmptyClipboardKeepsTheText() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), QStringLiteral("MECHANISM\nEND\n")));
    SchemeExtras page;
    page.setScheme(&p);
    page.show();
    int editable = 0;
    for (const SESources& src : page.sources()) {
      if (src.editor->isReadOnly()) continue;
      ++editable;
      const QString before = *src.text;
      src.editor->moveCursor(QTextCursor::End);
      for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
        QTest::keySequence(src.editor, keys);
        QCOMPARE(*src.text, before);
      }
      QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"));
      QTest::keySequence(src.editor, QKeySequence(Qt::CTRL | Qt::Key_V));
      QVERIFY2(src.text->endsWith(QLatin1String("PASTED")), qPrintable(src.title));
    }
    QVERIFY(editable >= 2);  // the Config and Mechanism texts at least
    page.hide();
    page.setScheme(nullptr);
    QGuiApplication::clipboard()->clear();
  }

  // 2. A Config text with lines typed by hand; P = 10.0 set on the Options
  // page and the rewrite of the text's blocks declined; then T = 1234.
  // without a question. The page marks both rows and says above them that
  // the Config text does not follow it; the box that ends a run names both
  // values as not run. Typed into the Config text, they are run, and the
  // marks go.
  void pageValuesThatAreNotRunAreMarkedAndNamed() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, false);
    const QString generated = config(p);
    QVERIFY(generated.contains(QLatin1String("\nOPTIONS\n")));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"),
                       QString(generated).replace(QStringLiteral("\nOPTIONS\n"), QStringLiteral("\nOPTIONS\nMOLE     /\n"))));
    const QString typed = config(p);
    Settings options(&p);
    options.updateData();
    Simulator terminal(&p);
    QVERIFY(options.notFollowedNote()->isHidden());
    QVERIFY(!terminal.resultText(true).contains(QLatin1String("not run")));

    nodeOf(p, "BC_P")->value = QStringLiteral("10.0");
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    nodeOf(p, "BC_T")->value = QStringLiteral("1234.");
    emit p.optionsChanged();
    QCOMPARE(asked, 1);  // after the No, no question until the text is edited
    QCOMPARE(config(p), typed);

    const QString pLabel = p.getOption(QStringLiteral("BC_P"))->text;
    const QString tLabel = p.getOption(QStringLiteral("BC_T"))->text;
    const QStringList expected{QStringLiteral("\"%1\" 1234. (the Config text has T = 1000.)").arg(tLabel),
                               QStringLiteral("\"%1\" 10.0 (the Config text has P = 1.0)").arg(pLabel)};
    QStringList named = p.pageValuesNotRunText();
    named.sort();
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(named, sorted);

    QVERIFY(!options.notFollowedNote()->isHidden());
    const QString note = options.notFollowedNote()->text();
    QVERIFY2(note.contains(QLatin1String("does not follow this page")), qPrintable(note));
    for (const QString& line : expected) QVERIFY2(note.contains(line), qPrintable(note));
    QStringList marked;
    for (QTreeWidgetItemIterator it(options.optionTree()); *it; ++it)
      if ((*it)->toolTip(0).startsWith(QLatin1String("Not run"))) marked << (*it)->text(0).section(QLatin1Char(' '), 0, 0);
    marked.sort();
    QCOMPARE(marked, (QStringList{QStringLiteral("BC_P"), QStringLiteral("BC_T")}));

    for (bool success : {true, false}) {
      const QString box = terminal.resultText(success);
      QVERIFY2(box.contains(QLatin1String("these values of the Options page were not run")), qPrintable(box));
      for (const QString& line : expected) QVERIFY2(box.contains(line), qPrintable(box));
    }

    // Typed into the Config text, the values run.
    QString text = config(p);
    text.replace(QRegularExpression(QStringLiteral("\nP       = *1\\.0 \n")), QStringLiteral("\nP       =      10.0 \n"));
    text.replace(QRegularExpression(QStringLiteral("\nT       = *1000\\. \n")), QStringLiteral("\nT       =     1234. \n"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    options.markValuesNotRun();
    QVERIFY(p.pageValuesNotRunText().isEmpty());
    QVERIFY(options.notFollowedNote()->isHidden());
    QVERIFY(!terminal.resultText(true).contains(QLatin1String("not run")));
  }

  // 2b. A Config text typed in other words than the page writes, which the
  // preprocessor reads as the page's values: an option by the first four
  // characters of its name and 0 for "on", a condition with a blank in
  // column 9 and its key in lower case, a comment line with another value
  // inside the block. No value of the page is named as not run.
  void typedItemsThatRunAsThePageSaysAreNotNamed() {
    Scheme s(opts);
    smallScheme(s);
    qelgui::SchemeNode* all = s.getNodes().first();
    QVERIFY(qelgui_test::addOptionNode(s, all, "REVSIM", "on") != nullptr);
    QVERIFY(qelgui_test::addOptionNode(s, all, "MOLE", "2") != nullptr);
    Project p(opts);
    p.newProject(&s);
    const QString generated = config(p);
    QString typed = generated;
    for (const auto& [was, now] : {std::pair{"REVSIM   /", "REVS    0/"}, std::pair{"MOLE    2/", "mole    2/"},
                                   std::pair{"TEND    =", "tend     "}, std::pair{"\nNT      =", "\n**** NT = 5\nnt      ="}}) {
      QVERIFY2(typed.contains(QLatin1String(was)), qPrintable(generated));
      typed.replace(QLatin1String(was), QLatin1String(now));
    }
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), typed));
    QCOMPARE(p.pageValuesNotRunText(), QStringList());
    // A temperature typed with an exponent that the preprocessor reads (a Q,
    // or its sign alone) is the page's number.
    const QString pageT = nodeOf(p, "BC_T")->value;
    nodeOf(p, "BC_T")->value = QStringLiteral("1234.");
    for (const char* spelt : {"1.234Q3", "12.34+2", "1.234d+3"}) {
      QString t = typed;
      t.replace(QRegularExpression(QStringLiteral("\nT       = *[^ \n]+ \n")),
                QStringLiteral("\nT       =%1 \n").arg(QLatin1String(spelt), 10));
      QVERIFY2(t.contains(QLatin1String(spelt)), qPrintable(typed));
      QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), t));
      QCOMPARE(p.pageValuesNotRunText(), QStringList());
    }
    nodeOf(p, "BC_T")->value = pageT;
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), typed));
    // The same text with REVSIM in a comment line only, and MOLE 1: both
    // named, as the text holds them.
    typed.replace(QLatin1String("REVS    0/"), QLatin1String("         /"));
    typed.replace(QLatin1String("mole    2/"), QLatin1String("mole    1/"));
    typed.replace(QLatin1String("\nOPTIONS\n"), QLatin1String("\nOPTIONS\n****      REVSIM   /\n"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), typed));
    QStringList named = p.pageValuesNotRunText();
    named.sort();
    QCOMPARE(named, (QStringList{
                        QStringLiteral("\"Reverse reaction rates at every time step\" on (the Config text does not hold it)"),
                        QStringLiteral("\"Species output units\" 2 (the Config text has MOLE 1)")}));
  }

  // 3. The run folder replaced by a link to another folder while the engine
  // runs: the run is not reported as a success but as incomplete, its rows
  // are not taken, and the folder the link leads to gets no file.
  void aRunFolderReplacedDuringARunGivesNoSuccess() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("swapped")));
    QTemporaryDir bin;
    // The engine writes two rows, waits (at most 60 s) for the word to go
    // on in the folder it was started in, writes two more and ends well.
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(),
        "echo ' done'\n",
        "printf '>DATA    1      Mole fractions        \\n\\n           t(s)              T(K)\\n' > fort.29\n"
        "printf '  0.000000000E+000  0.100000000E+004\\n  0.250000000E+000  0.100000000E+004\\n' >> fort.29\n"
        "i=0; while [ ! -e go ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
        "printf '  0.500000000E+000  0.100000000E+004\\n  0.100000000E+001  0.100000000E+004\\n<\\n' >> fort.29\n"
        "echo ' CONGRATULATION'\n",
        QStringLiteral("CONGRATULATION")));
    const QString folder = w.temporaryProjectFolder();
    QTemporaryDir other;
    const QDir o(other.path());
    QVERIFY(qelgui_test::writeAll(o.filePath(QStringLiteral("fort.29")), "precious results\n"));

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QSignalSpy finished(p, &Project::simulationFinished);
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_VERIFY_WITH_TIMEOUT(p->getCurrentExecutor() == 1 && !p->getOutData().isEmpty() &&
                                 p->getOutData().first().values.size() == 2,
                             kRunTimeoutMs);
    const QString away = folder + QStringLiteral(".away");
    QVERIFY(QDir().rename(folder, away));
    QVERIFY(QFile::link(other.path(), folder));
    QVERIFY(qelgui_test::writeAll(QDir(away).filePath(QStringLiteral("go")), ""));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation results incomplete!"));
    QVERIFY2(boxes.details[0].contains(QStringLiteral("was replaced during the run")) &&
                 boxes.details[0].contains(QStringLiteral("symbolic link")) &&
                 boxes.details[0].contains(QStringLiteral("results of this run are not taken")),
             qPrintable(boxes.details[0]));
    QVERIFY(!p->wasSimulationSuccessful());
    QVERIFY(p->getOutData().isEmpty() || p->getOutData().first().values.isEmpty());
    QCOMPARE(o.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("fort.29")});
    QCOMPARE(qelgui_test::readAll(o.filePath(QStringLiteral("fort.29"))), QByteArray("precious results\n"));

    // The folder back in its place: a run there succeeds again.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(away, folder));
    QVERIFY(QMetaObject::invokeMethod(&w, "startSimulation"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, kRunTimeoutMs);
    QCOMPARE(boxes.texts[1], QStringLiteral("Simulation Successful!"));
    QCOMPARE(p->getOutData().first().values.size(), 4);
  }

  // 4. A project whose Config text holds two CONDITIONS blocks (a scan)
  // opens without the question about rewriting its blocks, and comes back
  // as saved; a change of the Options page that would not change the text
  // asks nothing either; one that would asks.
  void aScanOpensWithoutTheRewriteQuestion() {
    const QString file = session.file(QStringLiteral("scan.qelkin"));
    QString saved;
    {
      Scheme s(opts);
      smallScheme(s);
      Project p(opts);
      p.newProject(&s);
      QString text = config(p);
      const qsizetype at = text.indexOf(QLatin1String("CONDITIONS\n"));
      QVERIFY(at >= 0);
      const qsizetype end = text.indexOf(QLatin1String("END\n"), at) + 4;
      const QString second = text.mid(at, end - at).replace(QStringLiteral("1000."), QStringLiteral("1200."));
      text.insert(end, second);
      QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
      QCOMPARE(p.conditionsBlocksInConfig(), 2);
      QVERIFY(p.save(file));
      saved = text;
    }
    Project q(opts);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(q, asked, true);
    QVERIFY(q.load(file));
    QCOMPARE(asked, 0);
    QCOMPARE(config(q), saved);
    emit q.optionsChanged();  // nothing changed
    QCOMPARE(asked, 0);
    QCOMPARE(config(q), saved);
    nodeOf(q, "BC_T")->value = QStringLiteral("900");
    emit q.optionsChanged();
    QCOMPARE(asked, 1);
    QVERIFY(config(q).contains(QLatin1String("\nT       =      900. \n")));
    QVERIFY(config(q).contains(QLatin1String("\nT       =     1200. \n")));
  }

  // 5. The box of a failed run points to the text that holds the cause, as
  // the preprocessor names it: an empty Them Data text (a project file cut
  // short), a reaction line of the Mechanism text; a condition goes back to
  // the Options page.
  void theFailureBoxPointsToTheTextThatHoldsTheCause_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("check");
    QTest::newRow("empty Them Data") << "THERM" << "" << "" << "Please check the Them Data text on the Files page";
    QTest::newRow("reaction line") << "MECHANISM" << "3.870E+04" << "3.8x0E+04"
                                   << "Please check the Mechanism text on the Files page";
    QTest::newRow("unknown species in a reaction") << "MECHANISM" << "=H       +OH                 3.870E+04"
                                                   << "=H       +XYZ                3.870E+04"
                                                   << "Please check the Mechanism text on the Files page";
    QTest::newRow("pressure") << "BC_P" << "1.01325" << "-1.0" << "Please check the Options page";
  }
  void theFailureBoxPointsToTheTextThatHoldsTheCause() {
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, check);
    QTemporaryDir dir;
    Project p(opts);
    h2AirProject(p, dir.path());
    if (text.startsWith(QLatin1String("BC_"))) {
      nodeOf(p, qPrintable(text))->value = to;
      p.generateFiles();
    } else {
      QString* t = p.pointerToExtra(text);
      QVERIFY(t != nullptr);
      if (from.isEmpty()) {
        t->clear();
      } else {
        QVERIFY(t->contains(from));
        t->replace(from, to);
      }
    }
    QVERIFY2(p.notReadyReason().isEmpty(), qPrintable(p.notReadyReason()));
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kRunTimeoutMs);
    QCOMPARE(shown[0][0].toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation Failed!"));
    QVERIFY2(boxes.details[0].contains(check), qPrintable(boxes.details[0]));
    if (!check.contains(QLatin1String("Options page")))
      QVERIFY2(!boxes.details[0].contains(QLatin1String("Options page")), qPrintable(boxes.details[0]));
  }

  // 6. A disk that fills during a save (8 or 12 KiB left, and a new file
  // 2 KiB larger, so that its write stops half-way without a reason of its
  // own): the save says that the disk is full, and the project file stays
  // byte for byte as it was.
  void aDiskThatFillsDuringASaveIsNamed_data() {
    QTest::addColumn<int>("leftKiB");
    QTest::newRow("8 KiB left") << 8;
    QTest::newRow("12 KiB left") << 12;
  }
  void aDiskThatFillsDuringASaveIsNamed() {
    QFETCH(int, leftKiB);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("projects"));
    QVERIFY(QDir().mkpath(folder));
    qelgui_test::SmallFileSystem disk(folder, 512);
    if (!disk.mounted()) QSKIP("no small file system can be mounted here");
    const QString file = QDir(folder).filePath(QStringLiteral("p.qelkin"));
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    QVERIFY(p.save(file));
    const QByteArray before = qelgui_test::readAll(file);
    // The new file a little larger than what is left, and smaller than the
    // buffer of 16 KiB that goes to the disk in one write when it is flushed.
    const qsizetype chars = (leftKiB * 1024 + 2048 - before.size()) / 2;  // two bytes each as stored
    QVERIFY(chars > 0);
    QVERIFY(p.setExtra(QStringLiteral("OUTPUT_DATA"), QString(chars, QLatin1Char('x'))));
    // What is left of the disk: a spare file of that size, removed after the rest was filled.
    const QString spare = QDir(folder).filePath(QStringLiteral("spare"));
    QVERIFY(qelgui_test::writeAll(spare, QByteArray(leftKiB * 1024, 's')));
    QVERIFY(disk.fill(QStringLiteral("filler")));
    QVERIFY(QFile::remove(spare));
    QVERIFY(!p.save(file));
    QVERIFY2(p.saveError().startsWith(QStringLiteral("The disk that holds the folder \"%1\" is full (").arg(folder)),
             qPrintable(p.saveError()));
    QVERIFY(!p.saveError().contains(QLatin1String("Unknown error")));
    QVERIFY(!p.isSaved());
    QCOMPARE(qelgui_test::readAll(file), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("filler"), QStringLiteral("p.qelkin")}));
  }

  // 7. Numbers that need an exponent are written in the closest form that
  // fits the ten columns of the field, as numbers without one are (the
  // forms and their digits worked out by hand: one digit of the mantissa,
  // a point, six digits, "E" and "-5" make ten columns); and the
  // preprocessor reads them as written: the end time it passes on, with
  // all its digits, is the number written.
  void numbersWithAnExponentKeepTheDigitsThatFit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("small") << "0.0000123456789" << "1.23457E-5";
    QTest::newRow("small with an exponent") << "1.23456789E-5" << "1.23457E-5";
    QTest::newRow("large") << "98765432100" << "9876543.E4";
    QTest::newRow("large with an exponent") << "9.87654321E+10" << "9876543.E4";
    QTest::newRow("twelve digits") << "123456789012" << "1234568.E5";
    QTest::newRow("below the end-time limit") << "9876543210.5" << "9.876543E9";
    QTest::newRow("negative") << "-1.23456789E-5" << "-1.2346E-5";
    QTest::newRow("three-digit exponent") << "1.23456789E-100" << ".12346E-99";
    QTest::newRow("large three-digit exponent") << "1.23456789E+123" << "1.2346E123";
  }
  void numbersWithAnExponentKeepTheDigitsThatFit() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QCOMPARE(Project::conditionNumber(typed), written);
    QCOMPARE(Project::conditionRounding(typed), written);
    QVERIFY(written.size() <= Project::kConditionWidth);
    // The end time through the built preprocessor, where it may be one.
    const double value = QString(written).replace(QStringLiteral(".E"), QStringLiteral(".0E")).toDouble();
    if (!(value > 0.0 && value <= 1.0e10)) return;
    QTemporaryDir dir;
    Project p(opts);
    h2AirProject(p, dir.path());
    nodeOf(p, "TEND")->value = typed;
    p.generateFiles();
    QVERIFY(config(p).contains(QStringLiteral("\nTEND    =%1 \n").arg(written, Project::kConditionWidth)));
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY(run.started && run.normalExit);
    QCOMPARE(run.exitCode, 0);
    // The line of the times: TB, TE and NT short, then with all their digits
    // (an exponent of three digits stands without its "E").
    QStringList times;
    for (const QString& line : run.fort3.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String(" TB,TE,NT"))) times = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(times.size(), 7);
    QString end = times[5];
    if (!end.contains(QLatin1Char('E'))) end.insert(end.lastIndexOf(QRegularExpression(QStringLiteral("[+-]"))), QLatin1Char('E'));
    bool ok = false;
    QCOMPARE(end.toDouble(&ok), value);
    QVERIFY(ok);
  }

  // 8. What the fields refuse they refuse with the reason: a number beyond
  // the range of the programs is out of range, not "not a number"; a step
  // beyond the last row of the results is said to be none of theirs.
  void fieldsSayWhyTheyRefuse() {
    const OOption* t = opts->getOption(QStringLiteral("BC_T"));
    QVERIFY(t != nullptr);
    QVERIFY2(Project::valueRefusal(t, QStringLiteral("1e400")).startsWith(QLatin1String("\"1e400\" is out of range")),
             qPrintable(Project::valueRefusal(t, QStringLiteral("1e400"))));
    QVERIFY(Project::valueRefusal(t, QStringLiteral("1e4x")).contains(QLatin1String("is not a number")));
    QVERIFY(Project::valueRefusal(t, QStringLiteral("1e300")).isEmpty());

    QTemporaryDir dir;
    Project p(opts);
    qelgui_test::loadResultTable(p, dir.path(),
                                 "           t(s)              T(K)\n"
                                 "  0.000000000E+000  0.100000000E+004\n"
                                 "  0.100000000E+000  0.110000000E+004\n"
                                 "  0.200000000E+000  0.120000000E+004\n");
    QTRY_COMPARE(p.getOutData().isEmpty() ? 0 : p.getOutData().first().values.size(), 3);
    Results page(&p);
    page.show();
    TimeToolBar* bar = page.toolBar();
    QLineEdit* step = qelgui_test::stepFieldAt(bar, 1);
    QTest::keyClicks(step, QStringLiteral("7"));
    QTest::keyClick(step, Qt::Key_Return);
    QCOMPARE(bar->slider()->value(), 1);
    QCOMPARE(bar->stepRefusal(),
             QStringLiteral("There is no step 7: the steps of these results go from 0 to 2. Step 1 stays chosen."));
    QCOMPARE(step->text(), QStringLiteral("7"));  // the edit goes on
    step->selectAll();
    QTest::keyClicks(step, QStringLiteral("2"));
    QTest::keyClick(step, Qt::Key_Return);
    QCOMPARE(bar->slider()->value(), 2);
    QVERIFY(bar->stepRefusal().isEmpty());
  }

  // 8. During a run at 74.9 % of its end time, the bottom bar, the window
  // title and the bar of the Terminal page all say "74.9 %" (the bars said
  // 74 % by a rounding of their own).
  void barsAndTitleSayTheSameNumberDuringARun() {
    MainWindow w;
    Project* p = w.getProject();
    QVERIFY(qelgui_test::nitrogenProjectIn(w, QStringLiteral("bar")));
    QTemporaryDir bin;
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(),
        "printf ' TB,TE,NT    0.0000E+00  1.0000E+00  1.0000E+02\\n' > fort.3\n",
        "i=0; while [ ! -e done ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"));
    auto* terminal = w.findChild<Simulator*>();
    QVERIFY(terminal != nullptr);
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    p->start();
    QTRY_COMPARE_WITH_TIMEOUT(p->getCurrentExecutor(), 1, kRunTimeoutMs);
    const QDir run(p->getPath());
    QVERIFY(qelgui_test::writeAll(run.filePath(QStringLiteral("fort.29")),
                                  ">DATA    1      Mole fractions        \n\n           t(s)              T(K)\n"
                                  "  0.000000000E+000  0.100000000E+004\n  0.749000000E+000  0.100000000E+004\n"));
    QMetaObject::invokeMethod(p, "readOutput");
    QTRY_COMPARE_WITH_TIMEOUT(p->runProgress().promille, 749, kRunTimeoutMs);
    QCOMPARE(w.getProgressBar()->text(), QStringLiteral("74.9 %"));
    QCOMPARE(terminal->progressBar()->text(), QStringLiteral("74.9 %"));
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral("(74.9 %)")), qPrintable(w.windowTitle()));
    QVERIFY(qelgui_test::writeAll(run.filePath(QStringLiteral("done")), ""));
    QTRY_VERIFY_WITH_TIMEOUT(!p->isRunning(), kRunTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kRunTimeoutMs);
  }

  // 8. The bar and the window title say the progress from one rounding.
  void barAndTitleSayOneNumber() {
    for (int promille : {0, 5, 749, 750, 999, 1000}) {
      const QString percent = Project::percentText(promille);
      QCOMPARE(percent, QString::number(promille / 10) + QLatin1Char('.') + QString::number(promille % 10));
      QVERIFY(MainWindow::progressTitle(QStringLiteral("Q"), promille).contains(percent + QStringLiteral(" %")));
    }
  }
};

QELGUI_TEST_MAIN(MishapsTest)
#include "mishaps_qtest.moc"
