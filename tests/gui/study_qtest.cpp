// What a person reads off a study: the failure box with the programs' own
// words, the window title with the project's file, a scan of several data
// sets in the graph, the export and the texts of a stop, a stop that ends
// the programs at once and polls that leave the window responsive, and the
// questions that must not come back or stay when they no longer apply.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/ctrlgraph2d.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/pages/starter.h"
#include "gui/widgets/combodelegate.h"
#include "gui/widgets/graph2d.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

constexpr int kRunTimeoutMs = 120000;

// A result-table line of the engine: a blank, then 18 characters per field.
QByteArray titleLine(const QStringList& titles) {
  QByteArray line = " ";
  for (const QString& t : titles) line += "  " + t.rightJustified(14).toLatin1() + "  ";
  line.chop(2);  // nothing is written after the last title
  return line + "\n";
}

QByteArray valueLine(const QVector<double>& values) {
  QByteArray line = " ";
  for (double v : values) line += QByteArray::number(v, 'E', 9).rightJustified(17) + " ";
  return line + "\n";
}

// A temperature scan as the engine writes it: one table per data set, each
// starting at its own temperature, `rows` rows each.
QByteArray scanTable(const QVector<double>& startTemperatures, int rows) {
  const QString temperatureTitle = QStringLiteral("T(K)");
  QByteArray text;
  int set = 0;
  for (double t0 : startTemperatures) {
    text += ">DATA" + QByteArray::number(++set).rightJustified(5) + "      Mole fractions        \n\n";
    // The engine ends its table with the state's temperature again.
    text += titleLine({QStringLiteral("t(s)"), temperatureTitle, QStringLiteral("P(BAR)"), QStringLiteral("H2"),
                       QStringLiteral("T (K)")});
    for (int r = 0; r < rows; ++r)
      text += valueLine({1.0e-4 * r, t0 + 10.0 * r, 1.01325, 0.29 - 0.01 * r, t0 + 10.0 * r});
    text += "<    \n";
  }
  return text;
}

bool processGone(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray s = stat.readAll();
  const qsizetype close = s.lastIndexOf(')');
  return close >= 0 && s.size() > close + 2 && s[close + 2] == 'Z';  // a zombie has ended
}

}  // namespace

class StudyTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;
  QTemporaryDir dir;

  // The project reads the result table `text` as the engine left it.
  void loadTable(Project& p, const QByteArray& text) { qelgui_test::loadResultTable(p, dir.path(), text); }

  // A project with a configuration that a run can start with, whose only
  // program is the script `body`.
  void scriptProject(Project& p, const QString& folder, const QByteArray& body) {
    QVERIFY(p.setPath(folder));
    p.setName(QStringLiteral("h2-air"));
    QVERIFY(qelgui_test::addH2AirIgnition(p));
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString());
    emit p.optionsChanged();
    const QString engine = qelgui_test::writeScript(QDir(folder).filePath(QStringLiteral("engine.sh")), body);
    QVERIFY(!engine.isEmpty());
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), engine, QStringLiteral("ABNORMAL END"),
                           QStringLiteral("SUCCESSFUL")),
             0);
  }

 private slots:
  void initTestCase() {
    qelgui_test::startFrontEndTests(dir.path());
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
    QVERIFY(dir.isValid());
  }
  void cleanupTestCase() { delete opts; }

  // The failure box quotes what the program said above its abnormal-end
  // banner, not only "Please check the Options page".
  void failureBoxQuotesTheProgramsErrorLines() {
    const QString qelsimListing = QStringLiteral(
        " DATA SET    1\n\n"
        " ERROR IN MECHANISM: SPECIES \"XO2\" OF REACTION 12 IS NOT IN THE SPECIES LIST\n"
        "   CHECK THE MECHANISM FILE\n"
        "0++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++\n"
        " ++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++\n");
    QCOMPARE(Simulator::errorLines(qelsimListing, {QStringLiteral("ABNORMAL END")}),
             (QStringList{QStringLiteral("ERROR IN MECHANISM: SPECIES \"XO2\" OF REACTION 12 IS NOT IN THE SPECIES LIST"),
                          QStringLiteral("CHECK THE MECHANISM FILE")}));
    // A preprocessor banner that names the routine says where it stopped.
    const QString qelpreListing = QStringLiteral(
        "  UNKNOWN ELEMENT ZZ IN SPECIES ZZO\n\n"
        "      ***************ABNORMAL END IN GENSPD***************\n"
        "      ***************ABNORMAL END IN GENSPD***************\n");
    QCOMPARE(Simulator::errorLines(qelpreListing, {QStringLiteral("ABNORMAL END")}),
             (QStringList{QStringLiteral("UNKNOWN ELEMENT ZZ IN SPECIES ZZO"), QStringLiteral("ABNORMAL END IN GENSPD")}));
    QVERIFY(Simulator::errorLines(QStringLiteral("all well\n"), {QStringLiteral("ABNORMAL END")}).isEmpty());

    // The preprocessor's own listing for a mechanism with an unknown species.
    QTemporaryDir pre;
    for (const char* name : {"fort.1", "fort.2", "fort.9"})
      QVERIFY(QFile::copy(QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air/") + QLatin1String(name),
                          pre.filePath(QLatin1String(name))));
    QByteArray mechanism = qelgui_test::readAll(QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air/fort.4"));
    const qsizetype at = mechanism.indexOf("O       +H2O2    =OH      +HO2");
    QVERIFY(at > 0);
    mechanism.replace(at, 17, "O       +XO2     ");
    QFile mec(pre.filePath(QStringLiteral("fort.4")));
    QVERIFY(mec.open(QIODevice::WriteOnly));
    mec.write(mechanism);
    mec.close();
    QProcess qelpre;
    qelpre.setWorkingDirectory(pre.path());
    qelpre.setStandardInputFile(QProcess::nullDevice());
    qelpre.start(QString::fromStdString(qelkin::testing::binary_dir() + "/qelpre/qelpre"), {});
    QVERIFY(qelpre.waitForFinished(kRunTimeoutMs));
    const QString listing = QString::fromLatin1(qelpre.readAllStandardOutput());
    const QStringList said = Simulator::errorLines(listing, {QStringLiteral("ABNORMAL END"), QStringLiteral("Anormal End")});
    QVERIFY2(!said.isEmpty() && said[0].startsWith(QLatin1String("UNKNOWN SPECIES -XO2")), qPrintable(said.join('|')));
    QVERIFY(said.size() <= 3);

    // A run whose engine fails: the box of the Terminal page quotes it.
    QTemporaryDir run;
    Project p(opts);
    scriptProject(p, run.path(),
                  "echo ' SPECIES XO2 IN REACTION 12 NOT FOUND'\n"
                  "echo ' ++++++++ ABNORMAL END ++++++++'\n");
    Simulator page(&p);
    qelgui_test::BoxAnswerer boxes;  // the box that ends the run
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY(!p.wasSimulationSuccessful());
    const QString box = page.resultText(false);
    QVERIFY2(box.contains(QLatin1String("SPECIES XO2 IN REACTION 12 NOT FOUND")), qPrintable(box));
    QVERIFY(box.indexOf(QLatin1String("XO2")) < box.indexOf(QLatin1String("Please check")));
  }

  // A project is known by its file: the window title and the top of the
  // Options tree name it, not only the scheme it was made from.
  void windowTitleNamesTheProjectFile() {
    const bool made = qelgui_test::ensureSchemesFile(opts);
    {
      MainWindow w;
      Project* p = w.getProject();
      p->setName(QStringLiteral("Hydrogen-air ignition"), QStringLiteral("Hydrogen-air ignition"));
      w.updateProject();
      QCOMPARE(w.windowTitle(), QStringLiteral("Hydrogen-air ignition[*] - Qelkin GUI"));
      const QString file = QDir(dir.path()).filePath(QStringLiteral("methane-study.qelkin"));
      QVERIFY(p->save(file));
      QCOMPARE(w.windowTitle(), QStringLiteral("methane-study.qelkin[*] - Qelkin GUI"));
      QVERIFY(Settings::treeTitle(p).startsWith(QLatin1String("methane-study.qelkin")));
      // Saved under another name: the title follows.
      QVERIFY(p->save(QDir(dir.path()).filePath(QStringLiteral("methane-2.qelkin"))));
      QCOMPARE(w.windowTitle(), QStringLiteral("methane-2.qelkin[*] - Qelkin GUI"));
    }
    if (made) QFile::remove(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat")));
  }

  // A scan of three temperatures: one curve per data set in a colour of its
  // own, named in the legend by its start temperature; axis titles with
  // units; the export says the data set of every row; texts name the data set.
  void aScanShowsEachDataSet() {
    Project p(opts);
    Graph2d graph;
    CtrlGraph2d panel(&p, &graph);
    loadTable(p, scanTable({1000.0, 1100.0, 1200.0}, 4));
    QCOMPARE(p.getOutData()[0].values.size(), 12);
    QCOMPARE(p.dataSetCount(), 3);
    QCOMPARE(p.lastDataSet(), 3);
    QCOMPARE(p.dataSetOfRow(0), 1);
    QCOMPARE(p.dataSetOfRow(4), 2);
    QCOMPARE(p.dataSetOfRow(11), 3);

    const QVector<G2dPair>& curves = graph.curves();
    QCOMPARE(curves.size(), 3);
    QSet<QRgb> colours;
    for (const G2dPair& c : curves) colours.insert(c.pen.color().rgb());
    QCOMPARE(colours.size(), 3);
    QCOMPARE(curves[0].from, 0);
    QCOMPARE(curves[0].to, 4);
    QCOMPARE(curves[2].from, 8);
    QCOMPARE(curves[2].to, 12);
    QCOMPARE(curves[0].name, QStringLiteral("data set 1: T\u2080 = 1000 K"));
    QCOMPARE(curves[1].name, QStringLiteral("data set 2: T\u2080 = 1100 K"));
    QVERIFY(graph.showLegend());
    QCOMPARE(graph.xTitle(), QStringLiteral("t (s)"));
    QCOMPARE(graph.yTitle(), QStringLiteral("T (K)"));
    QImage image(800, 450, QImage::Format_ARGB32);
    QVERIFY(graph.exportTo(image));
    QCOMPARE(graph.legendShown(), 3);
    QCOMPARE(graph.legendLeftOut(), 0);

    // Export: a first column with the data set of each row.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("scan.tsv"));
    QVERIFY(p.exportOutData(file));
    const QList<QByteArray> lines = qelgui_test::readAll(file).split('\n');
    QCOMPARE(lines[0], QByteArray("data set\tt(s)\tT(K)\tP(BAR)\tH2\tT (K)"));
    QCOMPARE(lines[1], QByteArray("1\t0\t1000\t1.01325\t0.29\t1000"));
    QCOMPARE(lines[5], QByteArray("2\t0\t1100\t1.01325\t0.29\t1100"));
    QCOMPARE(lines[12], QByteArray("3\t0.0003\t1230\t1.01325\t0.26\t1230"));

    // A stop in data set 480 of 1200 says so, and so do the progress texts.
    QCOMPARE(Simulator::stoppedText(0.02f, true, 480, 1200),
             QStringLiteral("Simulation stopped by the user in data set 480 of 1200 at 0.02 s; the results so far "
                            "are kept."));
    QCOMPARE(Simulator::stoppedText(0.02f, true, 1, 1),
             QStringLiteral("Simulation stopped by the user at 0.02 s; the results so far are kept."));
    QVERIFY(Simulator::timeText(&p).endsWith(QLatin1String("in data set 3 of 3")));
    QCOMPARE(MainWindow::progressTitle(QStringLiteral("Qelkin GUI"), 400, 480, 1200),
             QStringLiteral("Qelkin GUI (data set 480 of 1200, 40.0 %)"));
    QCOMPARE(MainWindow::progressTitle(QStringLiteral("Qelkin GUI"), 453), QStringLiteral("Qelkin GUI (45.3 %)"));
  }

  // A scan of many data sets: a legend that would run off the graph names
  // those that fit and counts the others.
  void aLongLegendCountsWhatDoesNotFit() {
    Project p(opts);
    Graph2d graph;
    CtrlGraph2d panel(&p, &graph);
    QVector<double> temperatures;
    for (int k = 0; k < 40; ++k) temperatures << 900.0 + 10.0 * k;
    loadTable(p, scanTable(temperatures, 2));
    QCOMPARE(graph.curves().size(), 40);
    QImage image(800, 450, QImage::Format_ARGB32);
    QVERIFY(graph.exportTo(image));
    QVERIFY(graph.legendShown() > 5);
    QVERIFY(graph.legendLeftOut() > 0);
    QCOMPARE(graph.legendShown() + graph.legendLeftOut(), 40);
  }

  // The engine's table ends with the temperature of the state again, titled
  // "T (K)": the fields offered for the axes hold one temperature.
  void oneTemperatureField() {
    Project p(opts);
    Graph2d graph;
    CtrlGraph2d panel(&p, &graph);
    const QByteArray fixture = qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt"));
    loadTable(p, fixture);
    QCOMPARE(p.getOutData().last().name, QStringLiteral("T (K)"));
    for (const ComboDelegate* d : {panel.xFields(), panel.yFields()}) {
      QStringList names;
      for (const ComboDelegateData& e : d->entries()) names << e.text;
      QCOMPARE(names.count(QStringLiteral("T(K)")), 1);
      QCOMPARE(names.count(QStringLiteral("T (K)")), 0);
      QCOMPARE(names.size(), p.getOutData().size() - 1);
    }
    QCOMPARE(panel.temperatureColumn(), 1);
  }

  // Stop ends the program and everything it started at once: the process
  // group, not only the program.
  void stopEndsTheWholeProcessGroup() {
    QTemporaryDir run;
    Project p(opts);
    scriptProject(p, run.path(), "sleep 300 &\necho $! > child.pid\necho working\nwait\n");
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    const QString pidFile = QDir(run.path()).filePath(QStringLiteral("child.pid"));
    QTRY_VERIFY_WITH_TIMEOUT(qelgui_test::readAll(pidFile).endsWith('\n'), kRunTimeoutMs);
    const qint64 child = qelgui_test::readAll(pidFile).trimmed().toLongLong();
    QVERIFY(child > 0);
    QVERIFY(!processGone(child));
    p.stop();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
    // The child of the program has ended with it (allowing for the kernel
    // to reap it).
    QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 5000);
    if (!processGone(child)) ::kill(static_cast<pid_t>(child), SIGKILL);
  }

  // A program stopped while it writes a row leaves that row cut: the end of
  // the run does not take the cut line as a row of values.
  void aStoppedRunTakesNoCutRow() {
    QTemporaryDir run;
    Project p(opts);
    QByteArray table = scanTable({1000.0}, 3);
    table.chop(QByteArray("<    \n").size());
    const QByteArray cut = valueLine({3.0e-4, 1030.0, 1.01325, 0.26}).left(30);
    QFile f(QDir(run.path()).filePath(QStringLiteral("table.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(table + cut);
    f.close();
    scriptProject(p, run.path(), "cp table.txt fort.29\necho working\nexec sleep 60\n");
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!p.getOutData().isEmpty() && p.getOutData()[0].values.size() == 3, kRunTimeoutMs);
    p.stop();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(p.getOutData()[0].values.size(), 3);
    QCOMPARE(p.getOutData()[1].values.last(), 1020.0f);
  }

  // While the engine runs, one poll reads a bounded piece of a table that
  // has grown a lot, so that the window can handle what the user does in
  // between; the polls that follow read the rest, and nothing twice.
  void aPollReadsABoundedPiece() {
    QTemporaryDir run;
    Project p(opts);
    scriptProject(p, run.path(), "while [ ! -e done ]; do sleep 0.02; done\n");
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    const int rows = 30000;  // about 2.2 MB
    const QByteArray table = scanTable({1000.0}, rows);
    QVERIFY(table.size() > 2 * Project::kPollBytes);
    QFile f(QDir(run.path()).filePath(QStringLiteral("fort.29")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(table);
    f.close();
    QMetaObject::invokeMethod(&p, "readOutput");
    const qsizetype first = p.getOutData().isEmpty() ? 0 : p.getOutData()[0].values.size();
    QVERIFY(first > 0);
    QVERIFY(first < rows / 2);
    QTRY_COMPARE_WITH_TIMEOUT(p.getOutData()[0].values.size(), qsizetype(rows), kRunTimeoutMs);
    for (int r : {0, 1, rows / 3, rows - 1})
      QCOMPARE(p.getOutData()[1].values[r], static_cast<float>(1000.0 + 10.0 * r));
    QFile done(QDir(run.path()).filePath(QStringLiteral("done")));
    QVERIFY(done.open(QIODevice::WriteOnly));
    done.close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QCOMPARE(p.getOutData()[0].values.size(), qsizetype(rows));
  }

  // After Stop the window title no longer shows a percentage, also while
  // the last rows are read.
  void aStoppedRunLeavesNoProgressInTheTitle() {
    const bool made = qelgui_test::ensureSchemesFile(opts);
    {
      MainWindow w;
      Project* p = w.getProject();
      scriptProject(*p, p->getPath(),
                    ("cp '" + qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt' fort.29\necho working\nexec sleep 60\n").c_str());
      w.updateProject();
      QSignalSpy finished(p, &Project::simulationFinished);
      p->start();
      QTRY_COMPARE_WITH_TIMEOUT(p->getStatus(), int(Project::Running), kRunTimeoutMs);
      QTRY_VERIFY_WITH_TIMEOUT(!p->getOutData().isEmpty(), kRunTimeoutMs);
      QTRY_VERIFY_WITH_TIMEOUT(w.windowTitle().contains(QLatin1Char('%')), kRunTimeoutMs);
      QStringList titles;
      connect(&w, &QWidget::windowTitleChanged, &w, [&titles](const QString& t) { titles << t; });
      p->stop();
      QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
      for (const QString& t : titles) QVERIFY2(!t.contains(QLatin1Char('%')), qPrintable(t));
      QVERIFY(!w.windowTitle().contains(QLatin1Char('%')));
    }
    if (made) QFile::remove(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat")));
  }

  // The question whether to stop a run goes when the run ends under it; what
  // the user asked for (a close, another project) then goes on.
  void aRunQuestionGoesWhenTheRunEnds() {
    QTemporaryDir run;
    Project p(opts);
    scriptProject(p, run.path(), "echo working\nsleep 1\n");
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    // Nobody answers; should the question stay, it is cancelled after a while.
    QTimer giveUp;
    giveUp.callOnTimeout([] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    giveUp.start(30000);
    QVERIFY(Starter::mayStopRun(&p, nullptr, QStringLiteral("closing")));
    QVERIFY(!p.isRunning());
  }

  // Graph tools and the items that choose them are named: moving is the
  // tool of the Move item, scaling that of the Scaling item.
  void graphToolsAreNamed() {
    Graph2d graph;
    QCOMPARE(graph.tool(), int(Graph2d::ZoomTool));
    graph.action(Graph2d::MoveCommand)->trigger();
    QCOMPARE(graph.tool(), int(Graph2d::MovingTool));
    QVERIFY(graph.action(Graph2d::MoveCommand)->isChecked());
    QVERIFY(!graph.action(Graph2d::ScaleCommand)->isChecked());
    graph.action(Graph2d::ScaleCommand)->trigger();
    QCOMPARE(graph.tool(), int(Graph2d::ScalingTool));
    QVERIFY(graph.action(Graph2d::ScaleCommand)->isChecked());
    QVERIFY(!graph.action(Graph2d::ZoomCommand)->isChecked());
    QCOMPARE(Graph2d::menuItemOfTool(Graph2d::MovingTool), int(Graph2d::MoveCommand));
    QCOMPARE(Graph2d::toolOfCommand(Graph2d::ScaleCommand), int(Graph2d::ScalingTool));
    QCOMPARE(Graph2d::toolOfCommand(Graph2d::FitCommand), 0);
  }

  // "Unknown" is spelt right; the old identifier of the unknown-error text
  // is still understood, also in a table that has only the old one.
  void unknownIsSpeltRight() {
    const QString text = QStringLiteral("An unknown error occurred with the calculating programme.");
    QCOMPARE(translator.translate(QStringLiteral("PRJ_UNKNOWNERR")), text);
    QCOMPARE(translator.translate(QStringLiteral("PRJ_UKNOWNERR")), text);
    QCOMPARE(translator.translate(QStringLiteral("UNKNOW_VAL")), QStringLiteral("Unknown Value"));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("old.xml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<translations><tag id=\"PRJ_UKNOWNERR\"><en>old</en><de>alt</de><ru>x</ru></tag></translations>");
    f.close();
    Translation old(file);
    QCOMPARE(old.translate(QStringLiteral("PRJ_UNKNOWNERR")), QStringLiteral("old"));
  }
};

QELGUI_TEST_MAIN(StudyTest)
#include "study_qtest.moc"
