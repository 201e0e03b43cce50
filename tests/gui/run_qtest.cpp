// Whole runs of the hydrogen-air example through the built preprocessor and
// engine, driven by the project as the front end drives them.

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;
using qelgui_test::LogCapture;

namespace {

constexpr int kRunTimeoutMs = 120000;

}  // namespace

class RunTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;

  // The hydrogen-air ignition of the examples folder as a project.
  void h2Air(Project& p, const QString& dir) {
    QVERIFY(p.setPath(dir));
    p.setName(QStringLiteral("h2-air"));
    QVERIFY(qelgui_test::addH2AirIgnition(p));
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString());
    emit p.optionsChanged();
  }

 private slots:
  void initTestCase() {
    // The programs of the build tree, found from the front end's folder.
    Options::setExecutorFolder(QString::fromStdString(qelkin::testing::binary_dir() + "/gui"));
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
    QCOMPARE(opts->getExecutors()[0].path, QString::fromStdString(qelkin::testing::binary_dir() + "/qelpre/qelpre"));
    QCOMPARE(opts->getExecutors()[1].path, QString::fromStdString(qelkin::testing::binary_dir() + "/qelsim/qelsim"));
  }
  void cleanupTestCase() { delete opts; }

  // Programs missing when the project is made (the front end started
  // before they were built or installed) have no run record, and a run
  // then could not start ("Project Execution File hasn't been yet
  // specified") until the front end was started again; the run records are
  // taken again before a run.
  void programsInstalledAfterTheProjectWasMadeAreTaken() {
    QTemporaryDir bin;
    Options::setExecutorFolder(bin.path());
    Options later;
    QVERIFY(later.loadOptions(QStringLiteral(":/optstruct.xml")));
    Options::setExecutorFolder(QString::fromStdString(qelkin::testing::binary_dir() + "/gui"));
    LogCapture log;
    Project p(&later);
    QCOMPARE(p.getExecutors().size(), 0);
    QVERIFY(!p.isReadyForCalculation(true));
    QVERIFY(QFile::link(QString::fromStdString(qelkin::testing::binary_dir() + "/qelpre/qelpre"), QDir(bin.path()).filePath("qelpre.x")));
    QVERIFY(QFile::link(QString::fromStdString(qelkin::testing::binary_dir() + "/qelsim/qelsim"), QDir(bin.path()).filePath("qelsim.x")));
    p.addCatalogueExecutors();
    QCOMPARE(p.getExecutors().size(), 2);
    QTemporaryDir dir;
    h2Air(p, dir.path());
    QVERIFY(p.isReadyForCalculation(true));
    // Taken once: a second call keeps two records.
    p.addCatalogueExecutors();
    QCOMPARE(p.getExecutors().size(), 2);

    // Only the engine missing at first: the preprocessor alone must not make
    // a run; the engine joins after it, in the catalogue's order.
    QVERIFY(QFile::remove(QDir(bin.path()).filePath("qelsim.x")));
    Project q(&later);
    QCOMPARE(q.getExecutors().size(), 1);
    QVERIFY(QFile::link(QString::fromStdString(qelkin::testing::binary_dir() + "/qelsim/qelsim"), QDir(bin.path()).filePath("qelsim.x")));
    q.addCatalogueExecutors();
    QCOMPARE(q.getExecutors().size(), 2);
    QCOMPARE(q.getExecutors()[0].name, QStringLiteral("QelPre"));
    QCOMPARE(q.getExecutors()[1].name, QStringLiteral("QelSim"));
  }

  void successfulRun() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    QCOMPARE(p.getExecutors().size(), 2);
    h2Air(p, dir.path());
    const QString config = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    QVERIFY(config.contains(QStringLiteral("\nTEND    =    1.0E-3 \nNT      =      100. \nT       =     1000. \n")));
    // Left-overs of an earlier run must not be taken for this run's results.
    for (const char* stale : {"fort.3", "fort.18", "fort.29"}) {
      QFile f(QDir(dir.path()).filePath(QLatin1String(stale)));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(">DATA\n\n   junk\n");
    }

    QSignalSpy started(&p, &Project::simulationStarted);
    QSignalSpy finished(&p, &Project::simulationFinished);
    QSignalSpy failed(&p, &Project::simulationFailure);
    QSignalSpy updated(&p, &Project::outDataUpdated);
    QSignalSpy progFinished(&p, &Project::progFinished);
    p.start();
    QCOMPARE(started.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);

    QCOMPARE(failed.count(), 0);
    QCOMPARE(progFinished.count(), 2);
    QVERIFY(p.wasSimulationSuccessful());
    QCOMPARE(p.getCurrentExecutor(), 2);
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QVERIFY(p.getExecutors()[1].output.contains(QStringLiteral("CONGRATULATION  -  SIMULATION WAS SUCCESSFUL")));
    QVERIFY(updated.count() >= 2);

    const QVector<OutData>& cols = p.getOutData();
    // Time, temperature, concentration, pressure, the ten species and the
    // engine's closing temperature column.
    QCOMPARE(cols.size(), 15);
    QStringList titles;
    for (const OutData& c : cols) titles << c.name;
    QCOMPARE(titles.mid(0, 5), (QStringList{"t(s)", "T(K)", "conc.", "P(BAR)", "H2"}));
    QCOMPARE(titles.last(), QStringLiteral("T (K)"));
    QCOMPARE(p.getTimeFieldIdx(), 0);
    const qsizetype rows = cols[0].values.size();
    QVERIFY(rows > 10);
    for (const OutData& c : cols) QCOMPARE(c.values.size(), rows);
    QCOMPARE(cols[0].values.first(), 0.0f);
    QCOMPARE(cols[1].values.first(), 1000.0f);
    QVERIFY(cols[1].values.last() > 2000.0f);  // ignited
    QCOMPARE(p.getDuration(), 1.0e-3f);
    QVERIFY(qAbs(p.getCurrentTime() - 1.0e-3f) < 1e-9f);
    QVERIFY(qAbs(p.progressPromille() - 1000) <= 1);

    const QDir run(dir.path());
    QCOMPARE(QString::fromLatin1(qelgui_test::readAll(run.filePath(QStringLiteral("fort.2")))), config);
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")),
             QString::fromLatin1(qelgui_test::readAll(run.filePath(QStringLiteral("fort.29")))));
    QVERIFY(p.pointerToExtra(QStringLiteral("COMPUT_DATA"))->startsWith(QStringLiteral(">DATA")));
    QVERIFY(!p.isSaved());

    // A second run from a profile of the first one: the profile is added to
    // the state-block file between the two programs.
    QCOMPARE(p.addProfile(QStringLiteral("hot"), static_cast<int>(rows) - 1), 0);
    QVERIFY(p.selectProfile(0));
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
    QVERIFY(p.wasSimulationSuccessful());
    QVERIFY(log.lines(1).contains(QStringLiteral("Applying profile # 0 ,  \"hot\" ")));
  }

  // Two conditions blocks, each with its own MULTIZONE block after it (a
  // configuration written by hand: the catalogue has no zone option): both
  // data sets run, and a regeneration of the configuration from the options
  // keeps the second pair and the zone blocks where they stand.
  void twoMultiZoneDataSets() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    h2Air(p, dir.path());
    const QString species = QStringLiteral(
        "SPECIES\nH2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
        "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\nEND\n");
    auto conditions = [](const char* t) {
      return QStringLiteral("CONDITIONS\nTSTA    =        0. \nTEND    =    1.0E-3 \nNT      =       10. \n"
                            "T       =     %1 \nP       =   1.01325 \nV       =       1.0 \n"
                            "H2      =       2.0 \nO2      =       1.0 \nN2      =      3.76 \nEND\n")
          .arg(QLatin1String(t));
    };
    auto zones = [](const char* t) {
      return QStringLiteral("MULTIZONE\nREACTOR   2\nV%      =      0.5 \nT       =     %1\nEND\n")
          .arg(QLatin1String(t));
    };
    const QString config = QStringLiteral("OPTIONS\nMOLE     /MULZ    2/\nEND\n") + species +
                           conditions("1000.") + zones("1100.") + conditions(" 950.") + zones("1150.");
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), config));
    QSignalSpy finished(&p, &Project::simulationFinished);
    QSignalSpy failed(&p, &Project::simulationFailure);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QCOMPARE(failed.count(), 0);
    QVERIFY2(p.wasSimulationSuccessful(), qPrintable(p.getExecutors()[0].output + p.getExecutors()[1].output));
    QVERIFY(p.getExecutors()[0].output.contains(QStringLiteral("Output of Data for Calculation No.  2")));
    QVERIFY(p.getExecutors()[1].output.contains(QStringLiteral("CALCULATION FOR DATA SET NO.   2")));
    QCOMPARE(p.pointerToExtra(QStringLiteral("OUTPUT_DATA"))->count(QStringLiteral("%>DATA")), 2);

    // Regenerated from the options: the first conditions block is the
    // options' own, the rest stays in its order.
    p.setOverwriteCheck([] { return true; });
    emit p.optionsChanged();
    const QString text = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    const qsizetype c1 = text.indexOf(QStringLiteral("CONDITIONS\n")), z1 = text.indexOf(zones("1100."));
    const qsizetype c2 = text.indexOf(conditions(" 950.")), z2 = text.indexOf(zones("1150."));
    QVERIFY2(c1 >= 0 && c1 < z1 && z1 < c2 && c2 < z2, qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("CONDITIONS\n")), 2);
  }

  void failedPreprocessorIsRecognised() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    h2Air(p, dir.path());
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), QStringLiteral("THIS IS NOT A MECHANISM\n")));
    QSignalSpy finished(&p, &Project::simulationFinished);
    QSignalSpy failed(&p, &Project::simulationFailure);
    QSignalSpy progFinished(&p, &Project::progFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(progFinished.count(), 1);  // the engine was not started
    QCOMPARE(progFinished.first().first().toInt(), 0);
    QVERIFY(!p.wasSimulationSuccessful());
    QVERIFY(p.getExecutors()[0].output.contains(QStringLiteral("Anormal End")));
    QVERIFY(p.getExecutors()[1].output.isEmpty());
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QVERIFY(p.getOutData().isEmpty());
    QVERIFY(log.lines(1).contains(QStringLiteral("Executor \"QelPre\" has failed to finish its work, ")));
  }

  // A run that fails without results of its own (an unknown species in the
  // mechanism) does not erase the results of the run before: the result
  // columns, the stored result table, its state blocks and the check sum of
  // its texts stay together, during the run and after it, and what Save
  // writes still holds them.
  void aFailedRunKeepsTheResultsOfTheRunBefore() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    h2Air(p, dir.path());
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY(p.wasSimulationSuccessful());
    QVERIFY(!p.previousResultsKept());
    const QString table = *p.pointerToExtra(QStringLiteral("OUTPUT_DATA"));
    const QString blocks = *p.pointerToExtra(QStringLiteral("COMPUT_DATA"));
    const QString note = *p.pointerToExtra(QLatin1String(Project::kRunInputSumId));
    QVERIFY(blocks.startsWith(QStringLiteral(">DATA")));
    const qsizetype rows = p.getOutData().first().values.size();
    QVERIFY(rows > 10);
    const float endTime = p.getCurrentTime();
    const QString good = dir.filePath(QStringLiteral("good.qelkin"));
    QVERIFY(p.save(good));
    const qint64 goodSize = QFileInfo(good).size();

    const QString mechanism = *p.pointerToExtra(QStringLiteral("MECHANISM"));
    QString unknown = mechanism;
    unknown.replace(QStringLiteral("O       +H2      =H       +OH"), QStringLiteral("XY      +H2      =H       +OH"));
    QVERIFY(unknown != mechanism);
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), unknown));
    p.start();
    // While the run goes on, the stored texts are still those of the last run.
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")), table);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
    QVERIFY(!p.wasSimulationSuccessful());
    QVERIFY(p.previousResultsKept());
    QCOMPARE(p.getOutData().first().values.size(), rows);
    QCOMPARE(p.getCurrentTime(), endTime);
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")), table);
    QCOMPARE(*p.pointerToExtra(QStringLiteral("COMPUT_DATA")), blocks);
    QCOMPARE(*p.pointerToExtra(QLatin1String(Project::kRunInputSumId)), note);

    const QString file = dir.filePath(QStringLiteral("after a failed run.qelkin"));
    QVERIFY(p.save(file));
    QVERIFY(QFileInfo(file).size() > goodSize / 2);
    Project reopened(opts);
    QVERIFY(reopened.load(file));
    QCOMPARE(reopened.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(reopened.getOutData().first().values.size(), rows);
    QCOMPARE(*reopened.pointerToExtra(QStringLiteral("COMPUT_DATA")), blocks);
    // The mechanism has changed since those results: the reopened project says so.
    QVERIFY(reopened.getLoadProblems().join(QLatin1Char(' ')).contains(QStringLiteral("other settings")));

    // A later run with results of its own replaces them.
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), mechanism));
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, kRunTimeoutMs);
    QVERIFY(p.wasSimulationSuccessful());
    QVERIFY(!p.previousResultsKept());
    QCOMPARE(*p.pointerToExtra(QLatin1String(Project::kRunInputSumId)), p.runInputSum());
  }

  void unsafeFileNamesAreRefused() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    h2Air(p, dir.path());
    SchemeExtra* e = p.getExtra(QStringLiteral("THERM"));
    e->fileName = QStringLiteral("../escape.txt");
    QSignalSpy started(&p, &Project::simulationStarted);
    p.start();
    QCOMPARE(started.count(), 0);
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("../escape.txt"))));
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("fort.2"))));
    QVERIFY(log.lines(2).last().contains(QStringLiteral("is not a plain file name")));
    QVERIFY(!Project::isPlainFileName(QStringLiteral("a/b")));
    QVERIFY(!Project::isPlainFileName(QStringLiteral("..")));
    QVERIFY(Project::isPlainFileName(QStringLiteral("fort.9")));
  }

  void consoleJudgement_data() {
    QTest::addColumn<QString>("second");  // what the second program prints
    QTest::addColumn<bool>("ok");
    QTest::newRow("success") << "echo 'all SUCCESSFUL'" << true;
    QTest::newRow("failure after success") << "echo SUCCESSFUL; echo 'an abnormal end'" << false;
    QTest::newRow("success after failure") << "echo 'ABNORMAL END'; sleep 0.1; echo successful" << true;
    QTest::newRow("text split over two lines") << "echo SUCC; echo ESSFUL" << false;
    QTest::newRow("nothing") << "true" << false;
  }
  void consoleJudgement() {
    QFETCH(QString, second);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    Project p(opts);
    h2Air(p, dir.path());
    auto script = [&](const QString& name, const QString& body) {
      return qelgui_test::writeScript(dir.filePath(name), (body + QLatin1Char('\n')).toLatin1());
    };
    // The first program prints more than the console keeps and no failure text.
    const QString first = script(QStringLiteral("first.sh"),
                                 QStringLiteral("i=0; while [ $i -lt 1000 ]; do echo "
                                                "'0123456789012345678901234567890123456789012345678'; "
                                                "i=$((i+1)); done"));
    QCOMPARE(p.addExecutor(QStringLiteral("qelpre"), first, QStringLiteral("ABNORMAL END"), QString()), 0);
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), script(QStringLiteral("second.sh"), second),
                           QStringLiteral("ABNORMAL END"), QStringLiteral("SUCCESSFUL")),
             1);
    QCOMPARE(p.getExecutors().size(), 2);
    QSignalSpy finished(&p, &Project::simulationFinished);
    QSignalSpy failed(&p, &Project::simulationFailure);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QVERIFY(p.getExecutors()[0].ok);
    QCOMPARE(p.getExecutors()[0].output.size(), Project::kConsoleLimit);
    QCOMPARE(p.getExecutors()[1].ok, ok);
    QCOMPARE(failed.count(), ok ? 0 : 1);
    QCOMPARE(p.addExecutor(QStringLiteral("missing"), QStringLiteral("/nonexistent/prog"), QString(), QString()), -1);
  }

  void pauseAndStop() {
    QTemporaryDir dir;
    Project p(opts);
    h2Air(p, dir.path());
    const QString file =
        qelgui_test::writeScript(dir.filePath(QStringLiteral("slow.sh")), "echo working\nexec sleep 30\n");
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), file, QStringLiteral("ABNORMAL END"), QString()), 0);
    QSignalSpy finished(&p, &Project::simulationFinished);
    QSignalSpy failed(&p, &Project::simulationFailure);
    QSignalSpy progFinished(&p, &Project::progFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    p.start();  // ignored while running
    p.pause();
    QCOMPARE(p.getStatus(), int(Project::Paused));
    p.pause();
    QCOMPARE(p.getStatus(), int(Project::Running));
    p.stop();
    QCOMPARE(finished.count(), 1);
    // The end of the process is handled as the end of the run.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeoutMs);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(progFinished.count(), 2);
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(p.getCurrentExecutor(), 0);
    QVERIFY(p.getExecutors()[1].output.isEmpty());
  }
  // A run that cannot start (the configuration text was emptied in the Files
  // page) says why and leaves the results of the last run as they were.
  void aRunThatCannotStartKeepsTheLastResults() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    h2Air(p, dir.path());
    QVERIFY(p.setExtra(QStringLiteral("OUTPUT_DATA"), QStringLiteral("last results")));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), QString()));
    const QString why = tr_(QStringLiteral("PRJ_NO_CONFIG"));
    QCOMPARE(p.notReadyReason(), why);
    QSignalSpy started(&p, &Project::simulationStarted);
    QSignalSpy cleared(&p, &Project::outDataUpdated);
    const int status = p.getStatus();
    p.start();
    QCOMPARE(started.count(), 0);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(p.getStatus(), status);
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")), QStringLiteral("last results"));
    QVERIFY(log.lines(2).contains(QStringLiteral("\"%1\" ").arg(why)));
  }

  // A stand-in for the engine that writes its result table at once and then
  // runs until it is stopped.
  static QString tableThenWait(Project& p, const QString& dir) {
    const QString engine = qelgui_test::writeScript(
        QDir(dir).filePath(QStringLiteral("engine.sh")),
        ("cp '" + qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt' fort.29\necho working\nexec sleep 60\n").c_str());
    p.clearExecutors();
    p.addExecutor(QStringLiteral("QelSim"), engine, QStringLiteral("ABNORMAL END"), QStringLiteral("SUCCESSFUL"));
    return engine;
  }

  // Stopping a run for a window that closes: when the call returns, the end
  // of the run has been handled and its results are in the project.
  void stopAndFinishKeepsTheResultsSoFar() {
    QTemporaryDir dir;
    Project p(opts);
    h2Air(p, dir.path());
    QVERIFY(!tableThenWait(p, dir.path()).isEmpty());
    QSignalSpy finished(&p, &Project::simulationFinished);
    QSignalSpy failed(&p, &Project::simulationFailure);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    QVERIFY(p.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!p.getOutData().isEmpty(), kRunTimeoutMs);
    p.stopAndFinish();
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QVERIFY(!p.isRunning());
    QCOMPARE(finished.count(), 2);
    QCOMPARE(failed.count(), 0);
    const QString table =
        QString::fromLatin1(qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt")));
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")), table);
    QVERIFY(!p.isSaved());
    p.stopAndFinish();  // nothing left to stop
    QCOMPARE(finished.count(), 2);
  }

  // A project replaced while its run goes on: the run is stopped, and the end
  // of that run, handled later, leaves the new content alone.
  void replacedProjectGetsNoResultsOfTheStoppedRun() {
    QTemporaryDir dir;
    Project p(opts);
    h2Air(p, dir.path());
    QVERIFY(!tableThenWait(p, dir.path()).isEmpty());
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(!p.getOutData().isEmpty(), kRunTimeoutMs);
    Scheme other(opts);
    other.setName(QStringLiteral("other"));
    other.addExtra(QStringLiteral("OUTPUT_DATA"), QStringLiteral("kept"));
    p.newProject(&other);
    QCOMPARE(finished.count(), 1);  // from the stop
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(p.getStatus(), int(Project::NotReady));
    QVERIFY(p.getOutData().isEmpty());
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")), QStringLiteral("kept"));
    QVERIFY(p.isSaved());
    QCOMPARE(p.getCurrentExecutor(), -1);
  }

  // The progress follows the result table as the engine writes it, a row at
  // a time; the polls are made by the test, between the steps of writing.
  void progressFollowsTheGrowingTable() {
    QTemporaryDir dir;
    Project p(opts);
    h2Air(p, dir.path());  // end time 1.0E-3 s
    p.clearExecutors();
    // A stand-in for the engine that runs until the test lets it end.
    const QString engine = qelgui_test::writeScript(dir.filePath(QStringLiteral("engine.sh")),
                                                    "while [ ! -e done ]; do sleep 0.02; done\n");
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), engine, QStringLiteral("ABNORMAL END"), QString()), 0);
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);

    auto poll = [&p] {
      QMetaObject::invokeMethod(&p, "readOutput");
      return p.progressPromille();
    };
    // A poll before the engine has made its table finds no file; the polls
    // go on all the same (the table below is then followed by the timer).
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fort.29"))));
    QCOMPARE(poll(), 0);
    QFile table(dir.filePath(QStringLiteral("fort.29")));
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    auto write = [&table](const QByteArray& text) {
      table.write(text);
      table.flush();
    };
    // Rows of the time k * 1.0E-4 s in the engine's 18-character columns.
    auto row = [](int k) {
      const QByteArray t = k == 0    ? QByteArray("0.000000000E+000")
                           : k < 10 ? "0." + QByteArray::number(k) + "00000000E-003"
                                    : QByteArray("0.100000000E-002");
      return "  " + t + "  0.100000000E+004  0.400000000E+002  0.101325000E+001\n";
    };
    write(">DATA    0      Mole fractions        \n\n"
          "           t(s)              T(K)             conc.             P(BAR)\n");
    // Three rows and the first half of the fourth, which is not taken yet.
    write(row(0) + row(1) + row(2) + row(3).left(30));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(p.progressPromille() - 200) <= 1, kRunTimeoutMs);
    QVERIFY(qAbs(poll() - 200) <= 1);
    QCOMPARE(p.getOutData()[0].values.size(), 3);
    write(row(3).mid(30) + row(4) + row(5) + row(6));
    QVERIFY(qAbs(poll() - 600) <= 1);
    write(row(7) + row(8) + row(9) + row(10) + "<    \n");
    QVERIFY(qAbs(poll() - 1000) <= 1);
    table.close();

    // The end of the run reads the table once more, with nothing taken twice.
    QFile done(dir.filePath(QStringLiteral("done")));
    QVERIFY(done.open(QIODevice::WriteOnly));
    done.close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QCOMPARE(p.getOutData().size(), 4);
    QCOMPARE(p.getOutData()[0].values.size(), 11);
    QCOMPARE(p.getOutData()[0].values[3], 3.0e-4f);
    QVERIFY(qAbs(p.progressPromille() - 1000) <= 1);
  }
};

QELGUI_TEST_MAIN(RunTest)
#include "run_qtest.moc"
