// What a person is told at the end of a run: the cause of a failure quoted
// from the program's own listing, the warnings of a successful run counted
// by kind, the whole listing of a long run, a stop before the simulation,
// and a run folder that takes no files.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <functional>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/simulator.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

constexpr int kRunTimeoutMs = 120000;

QString fixture(const QString& name) {
  return QString::fromLatin1(
      qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/listings/") + name));
}

// Runs `program` of the build in `dir` as the front end runs it (no input);
// its listing.
QString runProgram(const QString& dir, const char* program) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QString::fromStdString(qelkin::testing::binary_dir() + "/%1/%1").arg(QLatin1String(program)), {});
  if (!p.waitForFinished(kRunTimeoutMs)) return QString();
  return QString::fromLatin1(p.readAllStandardOutput());
}

// The hydrogen-air example's configuration with 200 CONDITIONS blocks, the
// start temperature going from 1000 K in steps of 5 K.
QString scanOf200() {
  const QString config = qelgui_test::h2AirExample("fort.2");
  const qsizetype from = config.indexOf(QLatin1String("CONDITIONS"));
  const qsizetype to = config.indexOf(QLatin1String("\nEND"), from) + 5;
  const QString block = config.mid(from, to - from);
  QString blocks;
  for (int k = 0; k < 200; ++k) {
    QString b = block;
    b.replace(QLatin1String("T       =     1000. "),
              QStringLiteral("T       = %1 ").arg(QStringLiteral("%1.").arg(1000 + 5 * k), 9));
    blocks += b;
  }
  return config.left(from) + blocks + config.mid(to);
}

qsizetype linesWith(const QString& text, const QString& what) {
  qsizetype n = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.contains(what)) ++n;
  return n;
}

}  // namespace

class MessagesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  Options* opts = nullptr;

  // A project of the hydrogen-air example whose Config text is `config`,
  // run in `folder` by the built programs.
  void h2AirProject(Project& p, const QString& folder, const QString& config) {
    QVERIFY(p.setPath(folder));
    p.setName(QStringLiteral("h2-air"));
    QVERIFY(qelgui_test::addH2AirIgnition(p));
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString());
    emit p.optionsChanged();
    if (!config.isEmpty()) *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = config;
  }

  // The same project holding the results of an earlier run (the example's
  // result table).
  void h2AirProjectWithResults(Project& p, const QString& folder) {
    h2AirProject(p, folder, QString());
    qelgui_test::loadResultTable(
        p, folder, qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt")));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    qelgui_test::startFrontEndTests(dir.path());
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  // Real listings of failed runs (tests/gui/fixtures/listings, made by the
  // programs from broken inputs): the box quotes the lines that state the
  // cause, without rules, banners or printer's controls.
  void failureBoxQuotesTheCause_data() {
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("quoted");
    QTest::newRow("unknown species in CONDITIONS")
        << "qelpre-unknown-name-in-conditions.log"
        << QStringList{"ERROR - Wrong symbol in reaction conditions : XY2 ...", "ERROR - Wrong operation of HOICON"};
    QTest::newRow("negative pressure")
        << "qelpre-negative-pressure.log"
        << QStringList{"ERROR - CONDITIONS block, line \"P = -1.01325\": the pressure must be positive (read "
                       "-1.013E+00 bar)",
                       "ERROR - Wrong operation of HOICON"};
    QTest::newRow("no temperature")
        << "qelpre-no-temperature.log"
        << QStringList{"ERROR - Neither initial T nor initial enthalpy specified for adiabatic reactor",
                       "ERROR - Wrong operation of HOICON"};
    QTest::newRow("unknown option") << "qelpre-unknown-option.log"
                                    << QStringList{"ERROR - Option MOLX 0 is incorrect"};
    QTest::newRow("species without thermodynamic data")
        << "qelpre-no-thermo-data.log"
        << QStringList{"ERROR - Species QQ not found in thermochemical database"};
    QTest::newRow("negative bore")
        << "qelpre-negative-bore.log"
        << QStringList{"ERROR - ENGINESIMULATION block, line \"BORE -8.0E-02\": the bore must be positive (read "
                       "-8.000E-02 m)"};
    QTest::newRow("unknown species in the mechanism")
        << "qelpre-unknown-name-in-mechanism.log"
        << QStringList{"UNKNOWN SPECIES -XO2 -IN THE FOLLOWING REACTION",
                       "O +XO2 =OH +HO2 0.963E+07 2.0 16.7"};
    QTest::newRow("integration failure")
        << "qelsim-integration-failure.log"
        << QStringList{"DASSL-- AT T (=R1) TOO MUCH ACCURACY REQUESTED",
                       "IN ABOVE MESSAGE, R1 = 0.0000000000000D+00",
                       "DASSL-- FOR PRECISION OF MACHINE. RTOL AND ATOL",
                       "DASSL-- WERE INCREASED TO APPROPRIATE VALUES",
                       "ERROR - INTEGRATION FAILED IN DATA SET NO. 1 AT T = 0.00000E+00 S (CODE -2)",
                       "NUMBER OF DATA SETS WITH A FAILED INTEGRATION: 1"};
    QTest::newRow("engine failure")
        << "qelsim-engine-failure.log"
        << QStringList{"DASSL-- AT T (=R1) TOO MUCH ACCURACY REQUESTED",
                       "IN ABOVE MESSAGE, R1 = 0.0000000000000D+00",
                       "DASSL-- FOR PRECISION OF MACHINE. RTOL AND ATOL",
                       "DASSL-- WERE INCREASED TO APPROPRIATE VALUES",
                       "ERROR - MULTI-ZONE INTEGRATION FAILED AT T = 0.00000E+00 S (CODE -2)",
                       "ERROR - CYCLE NOT COMPUTED TO ITS END: EXHAUST FILE fort.32 NOT WRITTEN",
                       "NUMBER OF DATA SETS WITH A FAILED INTEGRATION: 1"};
    QTest::newRow("manifold stage without a start")
        << "qelsim-manifold-without-start.log"
        << QStringList{"No starting solution available", "*** Error in -INPDAT- ***"};
  }
  void failureBoxQuotesTheCause() {
    QFETCH(QString, listing);
    QFETCH(QStringList, quoted);
    const QString text = fixture(listing);
    QVERIFY(!text.isEmpty());
    const QStringList banners = listing.startsWith(QLatin1String("qelpre"))
                                    ? QStringList{QStringLiteral("ABNORMAL END"), QStringLiteral("Anormal End")}
                                    : QStringList{QStringLiteral("ABNORMAL END")};
    QCOMPARE(Simulator::errorLines(text, banners), quoted);
  }

  // The default hydrogen case warns of 20 fitted reverse rates: the box
  // says so in one line, with what it means and the option RevSim.
  void warningsOfAKindMakeOneLine() {
    const QString listing = fixture(QStringLiteral("qelsim-h2-air-success.log"));
    QCOMPARE(linesWith(listing, QStringLiteral("WARNING - REVERSE RATE OF REACTION")), 20);
    const QStringList said = Simulator::warningSummary(QStringLiteral("QelSim"), listing, Simulator::Writer::Engine);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QLatin1String("QelSim, 20 warnings in 1 data set: fitted reverse rates depart from "
                                              "the equilibrium constant at the start temperature, by up to 37.2 %.")),
             qPrintable(said[0]));
    QVERIFY(said[0].contains(QLatin1String("REVSIM")));
    QVERIFY(!said[0].contains(QLatin1String("WARNING - REVERSE")));
    // Kinds each counted on their own line, whatever their number.
    const QString mixed = QStringLiteral(
        "1***\n ****   CALCULATION FOR DATA SET NO.   1   ****\n"
        "      WARNING - REVERSE RATE OF REACTION    2    -6.1 % OFF THE EQUILIBRIUM AT  1000.0 K: M' + O2 -> M' + O + O\n"
        "      WARNING - THE DATA SET REACHED T =     30.0 K, OUTSIDE THE RANGE OF THE THERMODYNAMIC DATA OF   10 SPECIES\n"
        "1***\n ****   CALCULATION FOR DATA SET NO.   2   ****\n"
        "      WARNING - REVERSE RATE OF REACTION    4     9.5 % OFF THE EQUILIBRIUM AT  1005.0 K: M'' + OH -> M'' + O + H\n"
        "      WARNING - SOMETHING ELSE 1\n"
        "      WARNING - SOMETHING ELSE 2\n");
    const QStringList kinds = Simulator::warningSummary(QStringLiteral("QelSim"), mixed, Simulator::Writer::Engine);
    QCOMPARE(kinds.size(), 3);
    QVERIFY2(kinds[0].startsWith(QLatin1String("QelSim, 2 warnings in 2 data sets: fitted reverse rates")) &&
                 kinds[0].contains(QLatin1String("by up to 9.5 %")),
             qPrintable(kinds[0]));
    QVERIFY2(kinds[1].startsWith(QLatin1String("QelSim, 1 warning in 1 data set: \"WARNING - THE DATA SET "
                                               "REACHED T = 30.0 K")),
             qPrintable(kinds[1]));
    QVERIFY2(kinds[2].startsWith(QLatin1String("QelSim, 2 warnings in 1 data set: the first \"WARNING - SOMETHING "
                                               "ELSE 1\"")),
             qPrintable(kinds[2]));
  }

  // A zone model whose mass still changed by more than 0.1 % ends with the
  // success texts: the box counts its warning, by how much and what to do,
  // in the engine's words (the two lines as qelsim writes them).
  void aZoneMassWarningIsCountedWithItsRemedy() {
    const QString listing = QStringLiteral(
        "1***\n ****   CALCULATION FOR DATA SET NO.   1   ****\n"
        "      WARNING - ZONE  2 OF THE MULTI-ZONE MODEL CHANGED ITS MASS BY   +1.23 %\n"
        "        (RTOL 1.00E-03): RESULTS AND fort.32 CARRY THIS ERROR; RUN IT AGAIN WITH RTOL 1E-6 OR BELOW\n"
        " \n ENGINE CYCLE COMPUTATION\n");
    QCOMPARE(Simulator::listingWarnings(listing, Simulator::Writer::Engine).size(), 1);
    const QStringList said = Simulator::warningSummary(QStringLiteral("QelSim"), listing, Simulator::Writer::Engine);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QLatin1String(
                 "QelSim, 1 warning in 1 data set: \"WARNING - ZONE 2 OF THE MULTI-ZONE MODEL CHANGED ITS MASS BY "
                 "+1.23 % (RTOL 1.00E-03): RESULTS AND fort.32 CARRY THIS ERROR; RUN IT AGAIN WITH RTOL 1E-6 OR "
                 "BELOW\"")),
             qPrintable(said[0]));
  }

  // A scan of 200 data sets through the front end: the success box counts
  // every warning of the listing (not those of its last 40,000 characters),
  // the QelSim tab marks where its text is cut, and Save Listing writes the
  // whole listing, the same as the engine's own run of the same input.
  void aLongListingIsCountedWholeAndSavedWhole() {
    const QString config = scanOf200();
    QTemporaryDir direct;
    for (const char* name : {"fort.4", "fort.9"})
      QVERIFY(QFile::copy(QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air/") + QLatin1String(name),
                          direct.filePath(QLatin1String(name))));
    {
      QFile f(direct.filePath(QStringLiteral("fort.2")));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(config.toLatin1());
    }
    QVERIFY(!runProgram(direct.path(), "qelpre").isEmpty());
    const QString listing = runProgram(direct.path(), "qelsim");
    QVERIFY(listing.contains(QLatin1String("CONGRATULATION")));
    const qsizetype reverse = linesWith(listing, QStringLiteral("WARNING - REVERSE RATE OF REACTION"));
    QVERIFY(reverse > 1000);
    QVERIFY(listing.size() > 10 * Project::kConsoleLimit);

    QTemporaryDir run;
    Project p(opts);
    h2AirProject(p, run.path(), config);
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kRunTimeoutMs);
    QCOMPARE(shown[0][0].toBool(), true);
    QTRY_COMPARE(boxes.details.size(), 1);
    const QString box = boxes.details[0];
    const QString count = QLocale(QLocale::English).toString(reverse);
    QVERIFY2(box.contains(QStringLiteral("QelSim, %1 warnings in 200 data sets: fitted reverse rates").arg(count)),
             qPrintable(box));
    QVERIFY2(!box.contains(QLatin1String("more warnings")), qPrintable(box));

    // The tab: cut at its top, marked there, beginning with a whole line.
    const PrjProg& sim = p.getExecutors()[1];
    QCOMPARE(sim.output.size(), Project::kConsoleLimit);
    const QString shownText = page.consoles()[1]->toPlainText();
    QVERIFY2(shownText.startsWith(QLatin1String("[... ")) &&
                 shownText.section(QLatin1Char('\n'), 1, 1).contains(QLatin1String("Save Listing")),
             qPrintable(shownText.left(300)));
    QVERIFY(listing.endsWith(shownText.section(QLatin1Char('\n'), 2)));

    // The whole listing, saved.
    const QString saved = run.filePath(QStringLiteral("saved-qelsim.log"));
    QString error;
    QVERIFY2(p.saveListing(1, saved, &error), qPrintable(error));
    QCOMPARE(QString::fromLatin1(qelgui_test::readAll(saved)), listing);
    QVERIFY(page.saveListingButton() != nullptr && page.saveListingButton()->isEnabled());
  }

  // A run that fails after it has written a row (DASSL refuses RTOL 1e-15
  // with ATOL 1e-30 at t = 0; the table then holds the initial row) does not
  // replace the results of the run before: Results, the Terminal page's time
  // and what Save stores keep them, the box says so, and the failed run's
  // row stays in fort.29 of the run folder, its cause in its listing.
  void aFailedRunWithRowsKeepsTheResultsOfTheRunBefore() {
    QTemporaryDir run;
    Project p(opts);
    h2AirProject(p, run.path(), QString());
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kRunTimeoutMs);
    QCOMPARE(shown[0][0].toBool(), true);
    const qsizetype rows = p.getOutData()[0].values.size();
    QVERIFY(rows > 10);
    const float endTime = p.getCurrentTime();
    QVERIFY(endTime > 0.0f);
    const QString table = *p.pointerToExtra(QStringLiteral("OUTPUT_DATA"));
    const QString timeBefore = page.timeLabel()->text();
    QVERIFY2(timeBefore.contains(QLatin1String("Results available till: 0.001000 s")), qPrintable(timeBefore));

    QString config = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    const qsizetype end = config.indexOf(QLatin1String("\nEND"), config.indexOf(QLatin1String("CONDITIONS")));
    QVERIFY(end > 0);
    config.insert(end + 1, QStringLiteral("RTOL    =   1.0E-15 \nATOL    =   1.0E-30 \n"));
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = config;
    QTRY_COMPARE(boxes.texts.size(), 1);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, kRunTimeoutMs);
    QCOMPARE(shown[1][0].toBool(), false);
    QTRY_COMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts[1], QStringLiteral("Simulation Failed!"));

    // The failed run wrote its initial row, and only that.
    const QByteArray folderTable = qelgui_test::readAll(run.filePath(QStringLiteral("fort.29")));
    QVERIFY(folderTable.startsWith(">DATA"));
    static const QRegularExpression dataRow(QStringLiteral("^\\s+-?[0-9.]+E[-+]\\d{3}\\s"));
    qsizetype written = 0;
    for (const QString& line : QString::fromLatin1(folderTable).split(QLatin1Char('\n')))
      if (dataRow.match(line).hasMatch()) ++written;
    QCOMPARE(written, 1);
    QVERIFY(folderTable.contains("INTEGRATION FAILED AT T = 0.00000E+00 S"));
    QVERIFY(p.wholeListing(1).contains(QLatin1String("INTEGRATION FAILED")));
    QVERIFY(QString::fromLatin1(qelgui_test::readAll(run.filePath(QStringLiteral("qelsim.log"))))
                .contains(QLatin1String("INTEGRATION FAILED")));

    // The results of the run before, everywhere.
    QVERIFY(p.previousResultsKept());
    QCOMPARE(p.getOutData()[0].values.size(), rows);
    QCOMPARE(p.getCurrentTime(), endTime);
    QCOMPARE(*p.pointerToExtra(QStringLiteral("OUTPUT_DATA")), table);
    const QString label = page.timeLabel()->text();
    QVERIFY2(label.startsWith(timeBefore) && label.contains(QLatin1String("the last run failed")), qPrintable(label));
    const QString box = boxes.details[1];
    QVERIFY2(box.contains(QLatin1String("The results of the run before are kept")) &&
                 box.contains(QLatin1String("The rows this run wrote before it failed (1) are in the file fort.29")),
             qPrintable(box));
    const QString file = run.filePath(QStringLiteral("after the failed run.qelkin"));
    QVERIFY(p.save(file));
    Project reopened(opts);
    QVERIFY(reopened.load(file));
    QCOMPARE(reopened.getOutData()[0].values.size(), rows);
  }

  // The advice on fitted reverse rates is one the user can follow: the
  // Options page of this project has no REVSIM row, so the box names the
  // line of the Config text to change; made so, the run computes every
  // reverse rate from the equilibrium constant and warns no more.
  void theReverseRateAdviceCanBeFollowed() {
    QTemporaryDir run;
    Project p(opts);
    h2AirProject(p, run.path(), QString());
    QVERIFY(!p.hasOption(p.getOption(QStringLiteral("REVSIM"))));
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kRunTimeoutMs);
    QTRY_COMPARE(boxes.details.size(), 1);
    const QString box = boxes.details[0];
    QVERIFY2(box.contains(QLatin1String("fitted reverse rates")), qPrintable(box));
    QVERIFY2(!box.contains(QLatin1String("Other options")), qPrintable(box));
    static const QRegularExpression advice(
        QStringLiteral("make the line that begins \"([^\"]*)\" read \"([^\"]*)\""));
    const QRegularExpressionMatch m = advice.match(box);
    QVERIFY2(m.hasMatch(), qPrintable(box));
    QCOMPARE(m.captured(1), QStringLiteral("TIGN   99/MOLE     /"));
    QCOMPARE(m.captured(2), QStringLiteral("TIGN   99/MOLE     /REVSIM   /"));

    // Done as told.
    QStringList lines = p.pointerToExtra(QStringLiteral("CUSTOM_INP"))->split(QLatin1Char('\n'));
    qsizetype changed = 0;
    for (QString& line : lines)
      if (line.startsWith(m.captured(1))) {
        line = m.captured(2);
        ++changed;
      }
    QCOMPARE(changed, 1);
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = lines.join(QLatin1Char('\n'));
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, kRunTimeoutMs);
    QCOMPARE(shown[1][0].toBool(), true);
    QTRY_COMPARE(boxes.details.size(), 2);
    QVERIFY(p.wholeListing(0).contains(QLatin1String("RevSim")));
    QCOMPARE(linesWith(p.wholeListing(1), QStringLiteral("REVERSE RATE OF REACTION")), 0);
    QVERIFY2(!boxes.details[1].contains(QLatin1String("fitted reverse rates")), qPrintable(boxes.details[1]));

    // A project whose Options page has the row is sent there.
    SchemeNode* other = p.addGroup(QStringLiteral("Other options"));
    QVERIFY(qelgui_test::addOptionNode(p, other, "REVSIM", "off") != nullptr);
    QCOMPARE(Simulator::revsimAdvice(&p),
             QStringLiteral("switch on the option REVSIM (\"Reverse reaction rates at every time step\", Other "
                            "options) on the Options page"));
  }

  // Where REVSIM goes in OPTIONS blocks of other shapes: the first free
  // item, a new line when every item is taken, a block of its own when
  // there is none.
  void theReverseRateAdviceFitsTheOptionsBlock_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("said");
    const QString columns = QStringLiteral(
        " (the name REVSIM in the first six columns of a free item of ten columns, the value columns blank)");
    QTest::newRow("a free item after two")
        << "OPTIONS\nTIGN   99/MOLE     /         /\nEND\n"
        << "make the line that begins \"TIGN   99/MOLE     /\" read \"TIGN   99/MOLE     /REVSIM   /\"" + columns;
    QTest::newRow("a free item between two")
        << "OPTIONS\nTIGN   99/         /MOLE     /\r\nEND\n"
        << "make the line that begins \"TIGN   99/         /MOLE     /\" read \"TIGN   99/REVSIM   /MOLE     /\"" + columns;
    QTest::newRow("a full line, then a short one")
        << "COMMENT a scan\nOPTIONS\nTIGN   99/MOLE     /EXTR    1/GSEN     /LSEN     /STOM    1/NOME     /\n"
           "TSO      /\nEND\n"
        << "make the line that begins \"TSO      /\" read \"TSO      /REVSIM   /\"" + columns;
    QTest::newRow("every line full")
        << "OPTIONS\nTIGN   99/MOLE     /EXTR    1/GSEN     /LSEN     /STOM    1/NOME     /\nEND\n"
        << "put the line \"REVSIM   /\" before the END line of that block";
    QTest::newRow("the block ends inside a line")
        << "OPTIONS\nTIGN   99/END      /\nSPECIES\n"
        << "put the line \"REVSIM   /\" before the END line of that block";
    QTest::newRow("no OPTIONS block")
        << "SPECIES\nH2      ,\nEND\n"
        << "put the lines \"OPTIONS\", \"REVSIM   /\" and \"END\" before the SPECIES block";
    // A comment line is no line of the block: its free columns are no item.
    QTest::newRow("a comment line before the options")
        << "OPTIONS\n**** TIGN 99 and MOLE\nTIGN   99/MOLE     /\nEND\n"
        << "make the line that begins \"TIGN   99/MOLE     /\" read \"TIGN   99/MOLE     /REVSIM   /\"" + columns;
    QTest::newRow("a comment line after a full line")
        << "OPTIONS\nTIGN   99/MOLE     /EXTR    1/GSEN     /LSEN     /STOM    1/NOME     /\n----\nEND\n"
        << "put the line \"REVSIM   /\" before the END line of that block";
    // The heading and END in lower case.
    QTest::newRow("lower case")
        << "options\ntign   99/         /\nend\n"
        << "make the line that begins \"tign   99/\" read \"tign   99/REVSIM   /\"" + columns;
  }
  void theReverseRateAdviceFitsTheOptionsBlock() {
    QFETCH(QString, config);
    QFETCH(QString, said);
    QCOMPARE(Simulator::revsimConfigChange(config), said);
  }

  // Whether the Config text sets REVSIM, as the preprocessor reads its
  // OPTIONS block: a name counts by its first four characters, in any case;
  // a comment line counts for nothing. Each text is also run through the
  // preprocessor, whose list of the options set says the same.
  void anOptionOfTheConfigTextIsFoundAsThePreprocessorFindsIt_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("set");
    QTest::newRow("the name the page writes") << "TIGN   99/REVSIM   /" << true;
    QTest::newRow("four characters") << "TIGN   99/REVS     /" << true;
    QTest::newRow("four characters and 0") << "REVS    0/TIGN   99/" << true;
    QTest::newRow("lower case") << "tign   99/revsim   /" << true;
    QTest::newRow("in a comment line") << "****      REVSIM   /\nTIGN   99/" << false;
    QTest::newRow("in a comment line of dashes") << "----  REVSIM   /\nTIGN   99/" << false;
    QTest::newRow("not there") << "TIGN   99/MOLE     /" << false;
  }
  void anOptionOfTheConfigTextIsFoundAsThePreprocessorFindsIt() {
    QFETCH(QString, options);
    QFETCH(bool, set);
    const QString config = QStringLiteral("OPTIONS\n") + options + QStringLiteral("\nEND\nSPECIES\nH2      ,\nEND\n");
    QCOMPARE(Simulator::hasOptionsItem(config, QStringLiteral("REVSIM")), set);
    QTemporaryDir dir;
    for (const auto& [name, text] : {std::pair{"fort.2", config}, std::pair{"fort.4", qelgui_test::h2AirExample("fort.4")},
                                     std::pair{"fort.9", qelgui_test::h2AirExample("fort.9")}}) {
      QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text.toLatin1());
    }
    const QString listing = runProgram(dir.path(), "qelpre");
    QVERIFY2(listing.contains(QLatin1String("Options : ")), qPrintable(listing));
    QCOMPARE(listing.contains(QLatin1String("RevSim--  1")), set);
  }

  // The preprocessor's warnings are counted as the engine's are: its pairs
  // of equal reactions (those docs/models.md asks the user to read) in one
  // line, with the pairs it only counts; any line a program writes as a
  // warning ("WARNING - ", "WARNING:", "Warning:") counts.
  void thePreprocessorsWarningsAreCounted() {
    QTemporaryDir direct;
    for (const char* name : {"fort.2", "fort.4", "fort.9"})
      QVERIFY(QFile::copy(QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air/") + QLatin1String(name),
                          direct.filePath(QLatin1String(name))));
    const QString listing = runProgram(direct.path(), "qelpre");
    const qsizetype pairs = linesWith(listing, QStringLiteral("IS EQUAL TO REACTION"));
    QVERIFY(pairs >= 1);
    const QStringList said = Simulator::warningSummary(QStringLiteral("QelPre"), listing, Simulator::Writer::Preprocessor);
    QVERIFY2(!said.isEmpty() && said[0].startsWith(QStringLiteral("QelPre, %1: the first \"WARNING: REACTION")
                                                        .arg(pairs == 1 ? QStringLiteral("1 warning")
                                                                        : QStringLiteral("%1 warnings").arg(pairs))),
             qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(said[0].contains(QLatin1String("written twice")));
    // The warning is quoted with the two lines under it that name the two
    // reactions' lines of the mechanism, not with the reaction listed below
    // them.
    const qsizetype at = listing.indexOf(QLatin1String("WARNING:    REACTION"));
    const qsizetype end = listing.indexOf(QLatin1Char('\n'), at);
    const qsizetype second = listing.indexOf(QLatin1Char('\n'), end + 1);
    const QString first = listing.mid(at, end - at).simplified();
    const QString places = listing.mid(end + 1, listing.indexOf(QLatin1Char('\n'), second + 1) - end - 1).simplified();
    QVERIFY2(places.startsWith(QLatin1String("(reaction ")) && places.contains(QLatin1String("fort.4, line ")),
             qPrintable(places));
    QVERIFY2(said[0].contains(QStringLiteral("\"%1 %2\". ").arg(first, places)), qPrintable(said[0]));

    const QString mixed = QStringLiteral(
        "0       WARNING:    REACTION  51 IS EQUAL TO REACTION  49\n"
        "0       WARNING:    REACTION  52 IS EQUAL TO REACTION  50\n"
        "0       WARNING:          1234 FURTHER PAIRS OF EQUAL REACTIONS NOT LISTED\n"
        "0   WARNING: N2       defined, but not used in the mechanism\n"
        "      Warning: Third body AR       not found in species list\n"
        "      WARNING - ZONE   2 CHANGED ITS MASS BY 3.1 % IN DATA SET 1\n"
        "      NO WARNING OF THIS KIND IS A WARNING\n");
    const QStringList kinds = Simulator::warningSummary(QStringLiteral("QelPre"), mixed, Simulator::Writer::Preprocessor);
    QCOMPARE(kinds.size(), 4);
    QVERIFY2(kinds[0].startsWith(QLatin1String("QelPre, 1,236 warnings: the first \"WARNING: REACTION 51 IS EQUAL "
                                               "TO REACTION 49\"")),
             qPrintable(kinds[0]));
    QVERIFY2(kinds[1].startsWith(QLatin1String("QelPre, 1 warning: \"WARNING: N2 defined, but not used")),
             qPrintable(kinds[1]));
    QVERIFY2(kinds[2].startsWith(QLatin1String("QelPre, 1 warning: \"Warning: Third body AR")), qPrintable(kinds[2]));
    QVERIFY2(kinds[3].startsWith(QLatin1String("QelPre, 1 warning: \"WARNING - ZONE 2 CHANGED ITS MASS")),
             qPrintable(kinds[3]));
  }

  // A Stop while the preprocessor runs: the page says the run stopped
  // before the simulation started, not the time and percentage of the
  // results of the run before, which it keeps.
  void aStopInThePreprocessorIsToldAsSuch() {
    QTemporaryDir run;
    Project p(opts);
    h2AirProjectWithResults(p, run.path());
    QVERIFY(!p.getOutData().isEmpty());
    const float before = p.getCurrentTime();
    QVERIFY(before > 0.0f);
    const QString pre = qelgui_test::writeScript(run.filePath(QStringLiteral("pre.sh")), "echo started\nsleep 30\n");
    const QString sim = qelgui_test::writeScript(run.filePath(QStringLiteral("sim.sh")), "cp ../never fort.29\n");
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), pre, QStringLiteral("Anormal End"), QString()), 0);
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), sim, QStringLiteral("ABNORMAL END"),
                           QStringLiteral("CONGRATULATION")),
             1);
    Simulator page(&p);
    QSignalSpy status(&p, &Project::statusChanged);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.getStatus(), int(Project::Running), kRunTimeoutMs);
    QTRY_VERIFY(p.getExecutors()[0].output.contains(QLatin1String("started")));
    p.stopAndFinish();
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QVERIFY(p.stoppedBeforeSimulation());
    QVERIFY(!p.getOutData().isEmpty());  // the results of the run before stay
    QVERIFY2(page.timeLabel()->text().contains(QLatin1String("before the simulation started")),
             qPrintable(page.timeLabel()->text()));
    QVERIFY(!page.timeLabel()->text().contains(QString::number(before, 'g', 6)));
    QCOMPARE(page.progressBar()->value(), 0);
    QVERIFY2(!page.progressBar()->text().contains(QLatin1String("100")), qPrintable(page.progressBar()->text()));
  }

  // A run whose folder takes no files (here fort.2 cannot be made there):
  // a box says why, and Results and Graph keep the results of the run
  // before, as the saved project does.
  void aRunFolderThatTakesNoFilesIsToldAndKeepsTheResults() {
    QTemporaryDir run;
    Project p(opts);
    h2AirProjectWithResults(p, run.path());
    const qsizetype rows = p.getOutData().isEmpty() ? 0 : p.getOutData()[0].values.size();
    QVERIFY(rows > 0);
    QVERIFY(QDir(run.path()).mkdir(QStringLiteral("fort.2")));  // a folder where the file must go
    Simulator page(&p);
    QSignalSpy notStarted(&p, &Project::runNotStarted);
    QSignalSpy data(&p, &Project::outDataUpdated);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QCOMPARE(notStarted.count(), 1);
    const QString why = notStarted[0][0].toString();
    QVERIFY2(why.contains(QDir(run.path()).filePath(QStringLiteral("fort.2"))) &&
                 why.contains(QLatin1String("results of the last run are kept")),
             qPrintable(why));
    QCOMPARE(p.getOutData()[0].values.size(), rows);
    QVERIFY(p.getStatus() != int(Project::Running));
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.details[0], why);
    QVERIFY(!page.timeLabel()->text().contains(QLatin1String("no results")));
  }

  // Saves the hydrogen-air ignition, its Config text written by its
  // options, as the project file `file`; with `option`, that option is added
  // to its first group with the value `value` first.
  void saveH2Air(const QString& file, const char* option = nullptr, const QString& value = QString()) {
    Project p(opts);
    p.setName(QStringLiteral("h2"));
    QVERIFY(qelgui_test::addH2AirIgnition(p));
    if (option != nullptr)
      QVERIFY(qelgui_test::addOptionNode(p, p.getNodes().first(), option, qPrintable(value)) != nullptr);
    emit p.optionsChanged();
    QVERIFY(p.save(file));
  }

  // What a refusal or a damaged file says is true: TIGN takes 0 to 999, and
  // a fourth character is refused with that range (not "-99 to 999"); a
  // file cut inside the header of its project is called cut, not corrupt,
  // without a blank before the colon; a cut among the last texts names
  // what the project now lacks (the curves, the profiles), which the texts
  // that could not be read cannot name themselves.
  void whatTheTextsSayIsTrue() {
    const OOption* tign = opts->getOption(QStringLiteral("TIGN"));
    QVERIFY(tign != nullptr);
    const QString why = Project::valueRefusal(tign, QStringLiteral("1000"));
    QVERIFY2(why.contains(QLatin1String("takes 0 to 999")) && !why.contains(QLatin1String("-99")), qPrintable(why));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("cut.qelkin"));
    saveH2Air(file);
    const QByteArray whole = qelgui_test::readAll(file);
    {
      // The file's header (its tag, version and count: 26 bytes) and 24
      // bytes of the project's header, which holds 28 ("h2", no
      // description, three counts and a check sum): cut inside it.
      QVERIFY(qelgui_test::writeAll(file, whole.left(26 + 24)));
      qelgui_test::LogCapture log;
      Project q(opts);
      QVERIFY(!q.load(file));
      const QString said = log.lines(2).join(QLatin1Char('\n'));
      QVERIFY2(said.contains(QLatin1String("Cannot load scheme 1 of the file: the file ends inside its header (it was "
                                           "cut short).")),
               qPrintable(said));
    }
    Project p(opts);
    p.setName(QStringLiteral("h2"));
    QVERIFY(qelgui_test::addH2AirIgnition(p));
    emit p.optionsChanged();
    const QString states = QStringLiteral(">DATA\n> TIME (S)  1.000E-04    1.000000000000000000E-04\n 1.0\n<    \n");
    p.addExtra(QStringLiteral("COMPUT_DATA"), states);
    p.setSetting(QStringLiteral("CtrlGraph/count"), 1);
    QVERIFY(p.save(file));
    QByteArray utf16;
    for (QChar c : QStringLiteral("> TIME (S)"))
      utf16 += QByteArray(1, char(c.unicode() >> 8)) + QByteArray(1, char(c.unicode() & 0xff));
    const QByteArray saved = qelgui_test::readAll(file);
    const qsizetype inStates = saved.indexOf(utf16);
    QVERIFY(inStates > 0);
    QVERIFY(qelgui_test::writeAll(file, saved.left(inStates + 4)));
    qelgui_test::LogCapture log;
    Project q(opts);
    QVERIFY(q.load(file));
    const QString said = q.getLoadProblems().join(QLatin1Char('\n'));
    for (const char* lacking : {"the states of the results (from which profiles are made)",
                                "the profiles of the Results page", "the curves chosen on the Graph 2D page"})
      QVERIFY2(said.contains(QLatin1String("the project now lacks: ")) && said.contains(QLatin1String(lacking)),
               qPrintable(said));
  }

  // A stored value of an option chosen from a menu that the menu does not
  // hold (WALL "0", which the preprocessor reads as law 1, or "9", no law):
  // the menu would show "Disabled" while the next rewrite wrote it as it
  // is. It is set to the default ("off") and named, as a value a field
  // refuses; a value the menu holds, or "on" (its entry 1), stays.
  void aMenuValueTheMenuLacksIsSetToTheDefault_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("0") << "0" << "off";
    QTest::newRow("9") << "9" << "off";
    QTest::newRow("a law of the menu") << "3" << "3";
    QTest::newRow("on") << "on" << "on";
  }
  void aMenuValueTheMenuLacksIsSetToTheDefault() {
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("wall.qelkin"));
    saveH2Air(file, "WALL", stored);
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(q.getValueForOption(QStringLiteral("WALL")), loaded);
    const QString all = q.getLoadProblems().join(QLatin1Char('\n'));
    const bool reset = stored != loaded;
    QCOMPARE(all.contains(QStringLiteral("The option \"Time-dependent wall heat transfer\" (WALL) holds \"%1\", which "
                                         "its field does not take: it is set to \"off\".")
                              .arg(stored)),
             reset);
    QCOMPARE(q.isSaved(), !reset);
    // The next rewrite writes what the menu shows.
    const QString next = q.configFromOptions();
    QCOMPARE(next.contains(QRegularExpression(QStringLiteral("\\bWALL +[0-9]*/"))), loaded != QLatin1String("off"));
  }

  // A project file in which one character of the temperature's stored value
  // was changed: with the record's check sum as it was (the file is
  // damaged) or made right again (the file written so by another program).
  // The Temperature row stays, its value is kept as read or, where its
  // field would refuse it, set to the default; the box names the option in
  // the user's words; a later rewrite of the blocks keeps T.
  void aDamagedOptionValueKeepsItsRow_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sumMadeRight");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("a digit, check sum as it was")
        << "1700" << false << "1700"
        << QStringList{"The option \"Temperature T [K]\" (BC_T) fails its check: the file is damaged in it. It is "
                       "kept as read, with the value \"1700\": check it on the Options page."};
    QTest::newRow("a letter, check sum made right")
        << "1O00" << true << "273.15"
        << QStringList{"The option \"Temperature T [K]\" (BC_T) holds \"1O00\", which its field does not take: it "
                       "is set to \"273.15\". Set it on the Options page."};
    // One thing said of the row: what happened to it (set to the default),
    // not also that it was kept as read.
    QTest::newRow("a letter, check sum as it was")
        << "1O00" << false << "273.15"
        << QStringList{"The option \"Temperature T [K]\" (BC_T) fails its check: the file is damaged in it. Its "
                       "value \"1O00\" is not one its field takes: it is set to \"273.15\". Set it on the Options "
                       "page."};
  }
  void aDamagedOptionValueKeepsItsRow() {
    QFETCH(QString, value);
    QFETCH(bool, sumMadeRight);
    QFETCH(QString, loaded);
    QFETCH(QStringList, said);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("h2.qelkin"));
    saveH2Air(file);
    // The record of BC_T: option name, value, enabled, check sum.
    auto utf16 = [](const QString& t) {
      QByteArray b;
      const quint32 n = static_cast<quint32>(2 * t.size());
      for (int k = 3; k >= 0; --k) b += char((n >> (8 * k)) & 0xff);
      for (QChar c : t) b += char(c.unicode() >> 8), b += char(c.unicode() & 0xff);
      return b;
    };
    QByteArray bytes = qelgui_test::readAll(file);
    const QByteArray old = utf16(QStringLiteral("BC_T")) + utf16(QStringLiteral("1000"));
    const qsizetype at = bytes.indexOf(old);
    QVERIFY(at > 0);
    QCOMPARE(value.size(), 4);
    bytes.replace(at, old.size(), utf16(QStringLiteral("BC_T")) + utf16(value));
    if (sumMadeRight) {
      const qsizetype sumAt = at + old.size() + 1;
      quint32 sum = 0;
      for (int k = 0; k < 4; ++k) sum = (sum << 8) | quint8(bytes[sumAt + k]);
      for (int k = 0; k < 4; ++k) sum += value[k].unicode() - QStringLiteral("1000")[k].unicode();
      for (int k = 0; k < 4; ++k) bytes[sumAt + k] = char((sum >> (8 * (3 - k))) & 0xff);
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    qelgui_test::LogCapture log;  // the reader's warnings reach the box through the log
    Project q(opts);
    QVERIFY(q.load(file));
    OOption* t = q.getOption(QStringLiteral("BC_T"));
    QVERIFY(t != nullptr);
    QVERIFY(q.hasOption(t));  // the row is there
    QString shown;
    std::function<void(const QVector<SchemeNode*>&)> find = [&](const QVector<SchemeNode*>& list) {
      for (const SchemeNode* n : list) {
        if (n->option == t) shown = n->value;
        find(n->children);
      }
    };
    find(q.getNodes());
    QCOMPARE(shown, loaded);
    QCOMPARE(q.getLoadProblems().mid(0, said.size()), said);
    const QString all = q.getLoadProblems().join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QLatin1String("Scheme::")) && !all.contains(QLatin1String("edited by hand")),
             qPrintable(all));
    // The row is named once.
    QCOMPARE(all.count(QLatin1String("(BC_T)")), 1);
    QVERIFY(!q.isSaved());
    // The blocks written again (the answer Yes to replacing them) keep T.
    // Nobody edited the Config text: the question before they are written
    // says why the text and the Options page differ.
    QStringList asked;
    q.setOverwriteCheck([&] {
      asked << q.overwriteQuestion();
      return true;
    });
    emit q.optionsChanged();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(!asked[0].contains(QLatin1String("was edited by hand")), qPrintable(asked[0]));
    QVERIFY2(asked[0].contains(QLatin1String("damaged")) && asked[0].contains(QLatin1String("Replace its OPTIONS")),
             qPrintable(asked[0]));
    const QString config = *q.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    QVERIFY2(config.contains(QStringLiteral("\nT       = %1 \n").arg(Project::conditionNumber(loaded), 9)),
             qPrintable(config));
    // A text edited by hand afterwards is asked about as such.
    *q.pointerToExtra(QStringLiteral("CUSTOM_INP")) = QString(config).replace(QStringLiteral("\nEND"),
                                                                              QStringLiteral("\nCOMMENT x\nEND"));
    emit q.optionsChanged();
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked[1].contains(QLatin1String("was edited by hand")), qPrintable(asked[1]));
  }

  // A project whose Config text holds lines typed by hand (RTOL and ATOL,
  // which the Options page has no rows for), saved, and then damaged in an
  // option: the opening box and the question before the blocks are written
  // again give both causes, and the question names the typed lines Yes drops.
  void aDamagedOptionBesideTypedLinesIsToldAsBoth() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("h2.qelkin"));
    {
      Project p(opts);
      p.setName(QStringLiteral("h2"));
      QVERIFY(qelgui_test::addH2AirIgnition(p));
      emit p.optionsChanged();
      QString* config = p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
      const qsizetype end = config->indexOf(QLatin1String("\nEND"), config->indexOf(QLatin1String("CONDITIONS")));
      QVERIFY(end > 0);
      config->insert(end, QStringLiteral("\nRTOL    =    1.0E-6 \nATOL    =   1.0E-12 "));
      QVERIFY(p.save(file));
    }
    auto utf16 = [](const QString& t) {
      QByteArray b;
      const quint32 n = static_cast<quint32>(2 * t.size());
      for (int k = 3; k >= 0; --k) b += char((n >> (8 * k)) & 0xff);
      for (QChar c : t) b += char(c.unicode() >> 8), b += char(c.unicode() & 0xff);
      return b;
    };
    QByteArray bytes = qelgui_test::readAll(file);
    const QByteArray old = utf16(QStringLiteral("BC_T")) + utf16(QStringLiteral("1000"));
    const qsizetype at = bytes.indexOf(old);
    QVERIFY(at > 0);
    bytes.replace(at, old.size(), utf16(QStringLiteral("BC_T")) + utf16(QStringLiteral("1700")));
    QVERIFY(qelgui_test::writeAll(file, bytes));

    qelgui_test::LogCapture log;
    Project q(opts);
    QVERIFY(q.load(file));
    const QString opened = q.getLoadProblems().join(QLatin1Char('\n'));
    QVERIFY2(opened.contains(QLatin1String("(BC_T) fails its check")) &&
                 opened.contains(QLatin1String("also holds lines typed by hand that the Options page does not write: "
                                               "\"RTOL    =    1.0E-6\", \"ATOL    =   1.0E-12\".")),
             qPrintable(opened));
    QStringList asked;
    q.setOverwriteCheck([&] {
      asked << q.overwriteQuestion();
      return true;
    });
    emit q.optionsChanged();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(!asked[0].contains(QLatin1String("not edited by hand")), qPrintable(asked[0]));
    QVERIFY2(asked[0].startsWith(QLatin1String(
                 "The Config text differs from the Options page because the project file was damaged in the options "
                 "named when it was opened, whose values on the Options page are those read or set then, and because "
                 "it holds lines typed by hand that the Options page does not write.")),
             qPrintable(asked[0]));
    QVERIFY2(asked[0].contains(QLatin1String("Yes removes or changes these lines of the text:\n"
                                             "  \"T       =     1000.\"\n"
                                             "  \"RTOL    =    1.0E-6\"\n"
                                             "  \"ATOL    =   1.0E-12\"\n"
                                             "No keeps the text as read from the file.")),
             qPrintable(asked[0]));
    // Yes did drop them.
    const QString config = *q.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    QVERIFY(!config.contains(QLatin1String("RTOL")) && !config.contains(QLatin1String("ATOL")));
  }

  // The REVSIM row switched on as advised, and the rewrite of the Config
  // text declined to keep a typed line: the text that runs still lacks
  // REVSIM, and the advice is the Config line to change, not the row.
  void theReverseRateAdviceAfterNoNamesTheConfigLine() {
    QTemporaryDir run;
    Project p(opts);
    h2AirProject(p, run.path(), QString());
    SchemeNode* other = p.addGroup(QStringLiteral("Other options"));
    SchemeNode* revsim = qelgui_test::addOptionNode(p, other, "REVSIM", "off");
    QVERIFY(revsim != nullptr);
    emit p.optionsChanged();
    QCOMPARE(Simulator::revsimAdvice(&p),
             QStringLiteral("switch on the option REVSIM (\"Reverse reaction rates at every time step\", Other "
                            "options) on the Options page"));
    QString* config = p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    config->replace(QStringLiteral("\nEND"), QStringLiteral("\nCOMMENT kept\nEND"));
    p.setOverwriteCheck([] { return false; });  // No: keep the typed line
    revsim->value = QStringLiteral("on");
    emit p.optionsChanged();
    QVERIFY(!Simulator::hasOptionsItem(*config, QStringLiteral("REVSIM")));
    const QString advice = Simulator::revsimAdvice(&p);
    QVERIFY2(!advice.contains(QLatin1String("switch on the option REVSIM")), qPrintable(advice));
    QVERIFY2(advice.startsWith(QLatin1String("add the option REVSIM to the OPTIONS block of the Config text on the "
                                             "Files page: its row on the Options page (\"Reverse reaction rates at "
                                             "every time step\", Other options) is on")) &&
                 advice.endsWith(QLatin1String("make the line that begins \"TIGN   99/MOLE     /\" read "
                                               "\"TIGN   99/MOLE     /REVSIM   /\" (the name REVSIM in the first six "
                                               "columns of a free item of ten columns, the value columns blank)")),
             qPrintable(advice));
    // The text edited again and then written again (Yes) holds REVSIM: the
    // row is advice enough then.
    p.pointerToExtra(QStringLiteral("CUSTOM_INP"))->replace(QStringLiteral("COMMENT kept"), QStringLiteral("COMMENT"));
    p.setOverwriteCheck([] { return true; });
    emit p.optionsChanged();
    QVERIFY(Simulator::hasOptionsItem(*p.pointerToExtra(QStringLiteral("CUSTOM_INP")), QStringLiteral("REVSIM")));
    QVERIFY(Simulator::revsimAdvice(&p).startsWith(QLatin1String("switch on the option REVSIM")));
  }

  // A run that fails on a Config text that differs from the Options page
  // (tolerances typed there): the box sends the user to that text, not to
  // the Options page.
  void aFailureOnATypedConfigPointsToIt() {
    QTemporaryDir run;
    Project p(opts);
    h2AirProject(p, run.path(), QString());
    QString* config = p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    const qsizetype end = config->indexOf(QLatin1String("\nEND"), config->indexOf(QLatin1String("CONDITIONS")));
    QVERIFY(end > 0);
    const QString plain = *config;
    config->insert(end, QStringLiteral("\nRTOL    =    1.0E-9 \nATOL    =   1.0E-30 "));
    const QString failing = qelgui_test::writeScript(QDir(run.path()).filePath(QStringLiteral("fails.sh")),
                                                     "echo ' ERROR - TOO MUCH ACCURACY REQUESTED'\n"
                                                     "echo ' ++++ ABNORMAL END ++++'\n");
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), failing, QStringLiteral("ABNORMAL END"), QStringLiteral("SUCCESSFUL")),
             0);
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kRunTimeoutMs);
    QTRY_COMPARE(boxes.details.size(), 1);
    QVERIFY2(boxes.details[0].contains(QLatin1String("Please check the Config text on the Files page")) &&
                 !boxes.details[0].contains(QLatin1String("Please check the Options page")),
             qPrintable(boxes.details[0]));
    // The same failure on the text the Options page writes: the Options page.
    *config = plain;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, kRunTimeoutMs);
    QTRY_COMPARE(boxes.details.size(), 2);
    QVERIFY2(boxes.details[1].contains(QLatin1String("Please check the Options page")), qPrintable(boxes.details[1]));
  }
};

QELGUI_TEST_MAIN(MessagesTest)
#include "messages_qtest.moc"
