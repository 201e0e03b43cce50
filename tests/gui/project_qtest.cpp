// Project: configuration text, result table, profiles, settings and the
// project file.

#include <QDir>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;
using qelgui_test::LogCapture;

namespace {

// One result-table line of the engine: a blank, then 18 characters per field.
QByteArray titleLine(const QStringList& titles) {
  QByteArray line = " ";
  for (const QString& t : titles) line += "  " + t.rightJustified(14).toLatin1() + "  ";
  line.chop(2);  // the trailing position edit writes nothing
  return line + "\n";
}

QByteArray row(const QVector<double>& values) {
  QByteArray line = " ";
  for (double v : values) line += QByteArray::number(v, 'E', 9).rightJustified(17) + " ";
  line.chop(1);
  return line + "\n";
}

QByteArray dataSet(int number, const QVector<QVector<double>>& rows) {
  QByteArray out = ">DATA" + QByteArray::number(number).rightJustified(5) + QByteArray(28, ' ') + "\n\n";
  out += titleLine({"t(s)", "T(K)", "P(bar)", "H2"});
  for (const auto& r : rows) out += row(r);
  out += "<    \n";
  return out;
}

}  // namespace

class ProjectTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;

  static SchemeNode* option(Project& p, SchemeNode* g, const char* name, const char* value) {
    SchemeNode* n = p.addOption(p.getOption(QLatin1String(name)), g);
    n->value = QLatin1String(value);
    return n;
  }

  // The small project of the configuration example.
  void smallProject(Project& p) {
    p.setName(QStringLiteral("small"));
    for (const char* s : {"CH4", "N2", "O2"}) QVERIFY(p.addSpecies(QLatin1String(s)));
    SchemeNode* g = p.addGroup(QStringLiteral("All"));
    option(p, g, "VPRO", "on");
    option(p, g, "TPRO", "off");
    option(p, g, "TIGN", "8");
    option(p, g, "TSTA", "0");
    option(p, g, "TEND", "1.00E+04");
    option(p, g, "NT", "20");
    option(p, g, "BC_T", "1000");
    option(p, g, "BC_P", "1.0");
    option(p, g, "BC_CH4", "0.1");
    option(p, g, "BC_O2", "0.2");
    option(p, g, "BC_N2", "0.7");
  }

  // The small project run in `dir` by an engine that writes `table` as its
  // result table and then does what `tail` says.
  void engineRun(Project& p, const QTemporaryDir& dir, const QByteArray& table, const char* tail) {
    QVERIFY(p.setPath(dir.path()));
    smallProject(p);
    p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString());
    p.generateFiles();
    QFile f(dir.filePath(QStringLiteral("table.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(table);
    f.close();
    const QString engine = qelgui_test::writeScript(dir.filePath(QStringLiteral("engine.sh")),
                                                    QByteArray("cp table.txt fort.29\n") + tail);
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), engine, QStringLiteral("ABNORMAL END"), QStringLiteral("SUCCESSFUL")),
             0);
  }

  static QString config(Project& p) { return *p.pointerToExtra(QStringLiteral("CUSTOM_INP")); }

 private slots:
  void initTestCase() {
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  void configurationOfSmallProject() {
    Project p(opts);
    smallProject(p);
    p.generateFiles();
    const QString golden = QString::fromLatin1(qelgui_test::readAll(QStringLiteral(QELKIN_TEST_DIR "/golden/fort2_small.txt")));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(config(p), golden);
    // A later change rewrites the blocks in place and keeps the user's lines.
    p.pointerToExtra(QStringLiteral("CUSTOM_INP"))->append(QStringLiteral("* user line\n"));
    p.getNode(4)->value = QStringLiteral("12");
    emit p.optionsChanged();
    QString expected = golden + QStringLiteral("* user line\n");
    expected.replace(QStringLiteral("TIGN    8/"), QStringLiteral("TIGN   12/"));
    QCOMPARE(config(p), expected);
  }

  void handEditedConfigIsReplacedOnlyWhenTheUserAgrees() {
    Project p(opts);
    smallProject(p);
    p.generateFiles();
    int asked = 0;
    bool agree = false;
    p.setOverwriteCheck([&] {
      ++asked;
      return agree;
    });
    // A line outside the blocks is kept anyway: no question.
    p.pointerToExtra(QStringLiteral("CUSTOM_INP"))->append(QStringLiteral("* user line\n"));
    QVERIFY(!p.configEditedByHand());
    p.getNode(4)->value = QStringLiteral("11");
    emit p.optionsChanged();
    QCOMPARE(asked, 0);
    QVERIFY(config(p).contains(QStringLiteral("TIGN   11/")));

    // A value typed inside the conditions block: the user is asked, and "no"
    // keeps the text as typed.
    QString typed = config(p);
    typed.replace(QStringLiteral("NT      =       20. "), QStringLiteral("NT      =       50. "));
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = typed;
    QVERIFY(p.configEditedByHand());
    p.getNode(4)->value = QStringLiteral("12");
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    QCOMPARE(config(p), typed);
    // The answer holds for this edit: the next changes keep the text
    // without asking again.
    agree = true;
    p.getNode(4)->value = QStringLiteral("13");
    emit p.optionsChanged();
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    QCOMPARE(config(p), typed);
    // The text edited again: asked again; "yes" writes the options' values.
    typed.replace(QStringLiteral("NT      =       50. "), QStringLiteral("NT      =       60. "));
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = typed;
    p.getNode(4)->value = QStringLiteral("12");
    emit p.optionsChanged();
    QCOMPARE(asked, 2);
    QVERIFY(config(p).contains(QStringLiteral("TIGN   12/")));
    QVERIFY(config(p).contains(QStringLiteral("NT      =       20. ")));
    QVERIFY(config(p).endsWith(QStringLiteral("* user line\n")));
    QVERIFY(!p.configEditedByHand());
    // A new project starts without a question.
    p.clear();
    QVERIFY(!p.configEditedByHand());
  }

  // A project saved with a value typed into the Config text (NT 50 where the
  // Options page holds 20) shows the options' values again when opened: the
  // box that reports the opening says that a run uses the text as typed.
  // A scan typed into the Config text (three CONDITIONS blocks at 1000,
  // 1100 and 1200 K) after the user let the options write the text once: an
  // option change writes into data set 1 alone, so every change asks and the
  // question names that data set; "yes" leaves data sets 2 and 3 as typed.
  void scanInTheConfigAsksAndNamesTheDataSetThatChanges() {
    Project p(opts);
    smallProject(p);
    p.generateFiles();
    QCOMPARE(p.conditionsBlocksInConfig(), 1);
    QStringList questions;
    bool agree = true;
    p.setOverwriteCheck([&] {
      questions << p.overwriteQuestion();
      return agree;
    });
    const QString first = config(p);
    const QString later = QStringLiteral(
        "CONDITIONS\nTSTA    =        0. \nTEND    =  1.00E+04 \nNT      =       20. \nT       =     1100. \n"
        "P       =       1.0 \nCH4     =       0.1 \nO2      =       0.2 \nN2      =       0.7 \nEND\n");
    QString scan = later;
    const QString scanTail = scan + QString(scan).replace(QStringLiteral("1100."), QStringLiteral("1200."));
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = first + scanTail;
    QCOMPARE(p.conditionsBlocksInConfig(), 3);
    QVERIFY(!p.configEditedByHand());  // its first blocks are the options' own

    p.getNode(7)->value = QStringLiteral("40");  // NT
    emit p.optionsChanged();
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(QStringLiteral("3 data sets")) &&
                 questions[0].contains(QStringLiteral("CONDITIONS block of data set 1")) &&
                 questions[0].contains(QStringLiteral("data sets 2 to 3 stay as typed")),
             qPrintable(questions[0]));
    // Data set 1 takes the value, data sets 2 and 3 stay as typed.
    QVERIFY(config(p).startsWith(QString(first).replace(QStringLiteral("NT      =       20. "),
                                                         QStringLiteral("NT      =       40. "))));
    QVERIFY(config(p).endsWith(scanTail));
    // The next change asks again; "no" keeps the text.
    agree = false;
    const QString before = config(p);
    p.getNode(7)->value = QStringLiteral("50");
    emit p.optionsChanged();
    QCOMPARE(questions.size(), 2);
    QCOMPARE(config(p), before);
  }

  void handEditedConfigIsToldWhenReopened() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    p.generateFiles();
    QVERIFY(p.save(file));
    Project q(opts);
    QVERIFY(q.load(file));
    QVERIFY(q.getLoadProblems().isEmpty());
    QString typed = config(p);
    typed.replace(QStringLiteral("NT      =       20. "), QStringLiteral("NT      =       50. "));
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = typed;
    QVERIFY(p.save(file));
    QVERIFY(q.load(file));
    QCOMPARE(config(q), typed);
    QCOMPARE(q.getValueForOption(QStringLiteral("NT")), QStringLiteral("20"));
    QCOMPARE(q.getLoadProblems().size(), 1);
    QVERIFY2(q.getLoadProblems()[0].contains(QLatin1String("Config")), qPrintable(q.getLoadProblems()[0]));
  }

  void blocksFoundInAnyCaseAndFilled() {
    Project p(opts);
    smallProject(p);
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) = QStringLiteral("comment\nconditions\nX = 1\n");  // no END line
    for (const char* n : {"GSENS", "LSENS", "ISENS", "STOM", "EXTRA", "REVSIM"}) option(p, p.getNodes()[0], n, "on");
    p.getNode(6)->value = QStringLiteral("1.000000E+04");  // TEND: twelve characters written again in ten
    p.getNode(4)->value = QStringLiteral("100");           // TIGN: three columns
    p.generateFiles();
    const QString text = config(p);
    QVERIFY(text.startsWith(QStringLiteral(
        "OPTIONS\nVPRO     /TIGN  100/GSENS    /LSENS    /ISENS    /STOM     /EXTRA    /\n"
        "REVSIM   /         /         /         /         /         /         /\nEND\nSPECIES\n")));
    QVERIFY(text.contains(QStringLiteral("\ncomment\nCONDITIONS\nTSTA    =        0. \nTEND    =1.0000E+04 \n")));
    QVERIFY(text.endsWith(QStringLiteral("N2      =       0.7 \nEND\n")));
  }

  // The preprocessor reads an option item as a name in columns 1 to 6 and a
  // whole number in columns 7 to 9: every value of up to three characters
  // reaches it whole (species 100 is not species 10).
  void optionValuesReachThePreprocessorWhole_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("read");
    QTest::newRow("one digit") << "8" << 8;
    QTest::newRow("two digits") << "99" << 99;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("three digits") << "100" << 100;
    QTest::newRow("negative, two digits") << "-10" << -10;
  }
  void optionValuesReachThePreprocessorWhole() {
    QFETCH(QString, value);
    QFETCH(int, read);
    Project p(opts);
    smallProject(p);
    p.getNode(4)->value = value;  // TIGN
    p.generateFiles();
    const QStringList lines = config(p).split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(QStringLiteral("OPTIONS"));
    QVERIFY(at >= 0);
    const QString item = lines[at + 1].mid(10, 10);
    QCOMPARE(item.left(6), QStringLiteral("TIGN  "));
    bool ok = false;
    QCOMPARE(item.mid(6, 3).trimmed().toInt(&ok), read);
    QVERIFY(ok);
    QCOMPARE(item.at(9), QLatin1Char('/'));
  }

  // The species list holds names only; the marks typed behind species in the
  // SPECIES block (read by the preprocessor as flags) stay with them when the
  // options write the block again, through the project file too.
  void speciesMarksStayWithTheirSpecies() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    *p.pointerToExtra(QStringLiteral("CUSTOM_INP")) =
        QStringLiteral("SPECIES\nO2      *N2      ,ch4     $\nEND\n");
    p.generateFiles();
    QVERIFY(config(p).contains(QStringLiteral(
        "SPECIES\nCH4     $N2      ,O2      *        ,        ,        ,        ,\nEND\n")));
    p.getNode(4)->value = QStringLiteral("12");
    emit p.optionsChanged();
    QVERIFY(!p.configEditedByHand());
    QVERIFY(config(p).contains(QStringLiteral("CH4     $N2      ,O2      *")));
    QVERIFY(p.save(file));

    // Reopened, changed back and forth, saved, reopened and saved again: the
    // same text, and the same file.
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(config(q), config(p));
    emit q.optionsChanged();
    QVERIFY(!q.configEditedByHand());
    QCOMPARE(config(q), config(p));
    QVERIFY(q.save(QString()));
    const QByteArray saved = qelgui_test::readAll(file);
    Project again(opts);
    QVERIFY(again.load(file));
    QVERIFY(again.save(QString()));
    QCOMPARE(qelgui_test::readAll(file), saved);

    // A project made from a template keeps the template's marks as well.
    Project r(opts);
    r.newProject(&p);
    QCOMPARE(config(r), config(p));
  }

  void decimalPointsForThePreprocessor_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("integer") << "1000" << "1000.";
    QTest::newRow("signed") << "-5" << "-5.";
    QTest::newRow("exponent") << "1E+04" << "1.E+04";
    QTest::newRow("fraction") << "0.25" << "0.25";
    QTest::newRow("exponent with point") << "1.0E-3" << "1.0E-3";
    QTest::newRow("text") << "abc" << "abc";
    QTest::newRow("as typed") << "1.01325" << "1.01325";
    QTest::newRow("small") << "0.002" << "0.002";
    QTest::newRow("lower-case exponent") << "2e-3" << "2.E-3";
    QTest::newRow("exponent form") << "1.0E-03" << "1.0E-03";
    QTest::newRow("Fortran D") << "1.5D2" << "1.5E2";
    QTest::newRow("leading point") << ".5" << ".5";
    QTest::newRow("long fraction") << "0.000123456789" << ".000123457";
    // Numbers that must be rounded to fit the ten columns: the closest form
    // that fits, plain or with an exponent.
    QTest::newRow("long negative") << "-12345678.9" << "-12345679.";
    QTest::newRow("ten digits of a pressure") << "1.0132500001" << "1.01325000";
    QTest::newRow("ten decimals") << "0.1234567891" << ".123456789";
    QTest::newRow("small with many digits") << "0.0000123456789" << "1.23457E-5";
    QTest::newRow("large with many digits") << "123456789012" << "1234568.E5";
    QTest::newRow("only a point") << "." << ".";
  }
  void decimalPointsForThePreprocessor() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Project::decimalNumber(in), out);
    // No form that fits the field is closer to the number typed.
    const double typed = QString(in).replace(QLatin1Char('D'), QLatin1Char('E')).toDouble();
    const double written = QString(out).replace(QStringLiteral(".E"), QStringLiteral(".0E")).toDouble();
    for (int digits = 0; digits < 10 && std::isfinite(typed) && in != QLatin1String("abc"); ++digits)
      for (char form : {'E', 'f'}) {
        const QString other = QString::number(typed, form, digits);
        if (other.size() + (other.contains(QLatin1Char('.')) ? 0 : 1) > Project::kConditionWidth) continue;
        QVERIFY2(std::abs(other.toDouble() - typed) >= std::abs(written - typed), qPrintable(other));
      }
  }

  // A number rounded to fit its field is told as what is written; one kept
  // whole (its idle zeros left out, a point added) is not.
  void roundingIsTold_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");
    QTest::newRow("ten digits") << "1.0132500001" << "1.01325000";
    QTest::newRow("idle zeros") << "1.013250000" << "";
    QTest::newRow("whole number") << "1000" << "";
    QTest::newRow("exponent") << "1e+04" << "";
    QTest::newRow("Fortran D") << "1.5D2" << "";
    QTest::newRow("long negative") << "-12345678.9" << "-12345679.";
    QTest::newRow("no number") << "abc" << "";
  }
  void roundingIsTold() {
    QFETCH(QString, typed);
    QFETCH(QString, told);
    QCOMPARE(Project::conditionRounding(typed), told);
  }

  // The pressure typed with ten digits reaches the configuration with as
  // many as its field holds.
  void aTypedPressureIsWrittenAsCloseAsItsFieldAllows() {
    Project p(opts);
    smallProject(p);
    p.getNode(9)->value = QStringLiteral("1.0132500001");
    QCOMPARE(p.getNode(9)->option->name, QStringLiteral("BC_P"));
    p.generateFiles();
    QVERIFY2(config(p).contains(QStringLiteral("\nP       =1.01325000 \n")), qPrintable(config(p)));
  }

  void noSpeciesBoundaryCondition() {
    LogCapture log;
    Project p(opts);
    p.newProject();  // the whole catalogue, no species
    p.generateFiles();
    QCOMPARE(config(p), QString());
    QCOMPARE(log.lines(2).last(), QStringLiteral("\"No species in the boundary conditions. Must have at least one\" "));
    QCOMPARE(p.getValueForOption(QStringLiteral(" tend ")), QStringLiteral("1.00E+04"));
    QCOMPARE(p.getValueForOption(QStringLiteral("")), QString());
  }

  void resultTableWhileAndAfterARun() {
    QTemporaryDir dir;
    Project p(opts);
    QVERIFY(p.setPath(dir.path()));
    QFile f(dir.filePath(QStringLiteral("fort.29")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray first = dataSet(1, {{0.0, 1000.0, 1.0, 0.3}, {0.5, 1100.0, 1.1, 0.2}, {1.0, 2400.0, 1.2, 0.01}});
    // The engine is still writing the title line.
    const int titleEnd = static_cast<int>(first.indexOf("H2\n")) + 2;
    f.write(first.left(titleEnd));
    f.flush();
    QMetaObject::invokeMethod(&p, "readOutput");
    QVERIFY(p.getOutData().isEmpty());
    f.write(first.mid(titleEnd, 10));  // the line feed and part of the first row
    f.flush();
    QMetaObject::invokeMethod(&p, "readOutput");
    QCOMPARE(p.getOutData().size(), 4);
    QCOMPARE(p.getOutData()[0].name, QStringLiteral("t(s)"));
    QCOMPARE(p.getOutData()[3].name, QStringLiteral("H2"));
    QVERIFY(p.getOutData()[0].values.isEmpty());
    f.write(first.mid(titleEnd + 10));
    // A multi-zone block and a second data set follow.
    f.write("%>DATA    1                            \n%   t(s)      T(K)  \n   1.00E+00   2.00E+00\n%<    \n");
    f.write(dataSet(2, {{0.0, 900.0, 1.0, 0.3}, {2.0, 950.0, 1.0, 0.25}}));
    f.close();
    QMetaObject::invokeMethod(&p, "readOutput");
    QCOMPARE(p.getOutData().size(), 4);
    QCOMPARE(p.getOutData()[0].values, (QVector<float>{0.0f, 0.5f, 1.0f, 0.0f, 2.0f}));
    QCOMPARE(p.getOutData()[1].values, (QVector<float>{1000.0f, 1100.0f, 2400.0f, 900.0f, 950.0f}));
    QCOMPARE(p.getCurrentTime(), 2.0f);
    QCOMPARE(p.getTimeFieldIdx(), 0);
    QCOMPARE(p.progressPromille(), -1);

    QVERIFY(p.exportOutData(QStringLiteral("export.tsv")));
    const QByteArray exported = qelgui_test::readAll(dir.filePath(QStringLiteral("export.tsv")));
    // The first column is the data set of the row.
    QVERIFY(exported.startsWith(
        "data set\tt(s)\tT(K)\tP(bar)\tH2\n1\t0\t1000\t1\t0.3\n1\t0.5\t1100\t1.1\t0.2\n"));
    QVERIFY(exported.endsWith("\n2\t0\t900\t1\t0.3\n2\t2\t950\t1\t0.25\n"));
  }

  // The detonation model heads its first column with the distance behind
  // the shock, which its run advances up to TEND as others advance the time.
  void detonationTableFollowsTheDistance() {
    QTemporaryDir dir;
    Project p(opts);
    QVERIFY(p.setPath(dir.path()));
    QFile f(dir.filePath(QStringLiteral("fort.29")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray table = dataSet(1, {{0.0, 1500.0, 1.0, 0.3}, {0.25, 2500.0, 1.1, 0.1}});
    table.replace("t(s)", "x(m)");
    f.write(table);
    f.close();
    QMetaObject::invokeMethod(&p, "readOutput");
    QCOMPARE(p.getOutData()[0].name, QStringLiteral("x(m)"));
    QCOMPARE(p.getTimeFieldIdx(), 0);
    QCOMPARE(p.getCurrentTime(), 0.25f);
  }

  // Profiles are stored with the project: cutting, renaming or removing one
  // makes the project modified, so that closing asks before it is lost.
  void profileChangesMakeTheProjectModified() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(dataSet(1, {{0.0, 1000.0, 1.0, 0.3},
                                                                                {0.5, 1100.0, 1.1, 0.2}})));
    p.addExtra(QStringLiteral("COMPUT_DATA"),
               QStringLiteral(">DATA\n> TIME (S)  0E-01    0.0E-01\r\n 1.0\n<    \n"
                              ">DATA\n> TIME (S)  5E-01    5.0E-01\r\n 2.0\n<    \n"));
    QVERIFY(p.save(file));
    QVERIFY(p.load(file));
    QVERIFY(p.isSaved());
    QCOMPARE(p.addProfile(QStringLiteral("ignition"), 1), 0);
    QVERIFY(!p.isSaved());
    QVERIFY(p.save(file));
    QVERIFY(p.load(file));
    QVERIFY(p.isSaved());  // profiles read with the project are no change
    QCOMPARE(p.profileList(), QList<QString>{QStringLiteral("ignition")});
    QVERIFY(p.renameProfile(0, QStringLiteral("onset")));
    QVERIFY(!p.isSaved());
    QVERIFY(p.save(file));
    p.removeProfile(0);
    QVERIFY(!p.isSaved());
    QVERIFY(p.save(file));
    QVERIFY(p.load(file));
    QVERIFY(p.profileList().isEmpty());
  }

  // A scan of two data sets: the result table holds the rows of both, the
  // state-block file only the blocks of the second (the engine rewrites it
  // for every data set). A profile takes the block of its own row's time
  // and data set, or none.
  void profilesOfAScanTakeTheBlocksOfTheirOwnDataSet() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.qelkin"));
    Project p(opts);
    smallProject(p);
    p.addExtra(QStringLiteral("OUTPUT_DATA"),
               QString::fromLatin1(dataSet(1, {{0.0, 1400.0, 1.0, 0.3}, {0.5, 1500.0, 1.0, 0.2}, {1.0, 2500.0, 1.0, 0.1}}) +
                                   dataSet(2, {{0.0, 1600.0, 1.0, 0.3}, {0.5, 2700.0, 1.0, 0.05}})));
    p.addExtra(QStringLiteral("COMPUT_DATA"), QStringLiteral(">DATA\n> TIME (S)  0.000E+00     0.0E+00\n 1600.0\n<    \n"
                                                             ">DATA\n> TIME (S)  5.000E-01     5.0E-01\n 2700.0\n<    \n"));
    QVERIFY(p.save(file));
    for (int opened = 0; opened < 2; ++opened) {
      QVERIFY(p.load(file));
      QCOMPARE(p.getOutData()[1].values.size(), 5);
      // Rows 1 and 2 are the first data set's: no block of theirs is stored.
      QCOMPARE(p.addProfile(QStringLiteral("first set"), 1), 3);
      QCOMPARE(p.addProfile(QStringLiteral("first set"), 2), 3);
      QCOMPARE(p.stateBlockOfRow(0), -1);
      QCOMPARE(p.stateBlockOfRow(3), 0);
      QCOMPARE(p.stateBlockOfRow(4), 1);
      QCOMPARE(p.addProfile(QStringLiteral("second set"), 4), 0);
      const Profile* prof = p.getProfile(p.profileCount() - 1);
      QCOMPARE(prof->getValues()[1].value, 2700.0f);
      QVERIFY(prof->getText().contains(QLatin1String(" 2700.0\n")));
      QCOMPARE(p.addProfile(QStringLiteral("beyond"), 5), 3);
      QVERIFY(p.save(file));  // and opened again with its profile
    }
    QCOMPARE(p.profileCount(), 2);
    QVERIFY(p.rowWithoutStateBlock(1));
    QVERIFY(!p.rowWithoutStateBlock(4));
    // A run that left no state blocks at all (a multi-zone run) has none to
    // refuse: such a profile fails for want of blocks, as it always did.
    p.setExtra(QStringLiteral("COMPUT_DATA"), QString());
    QVERIFY(!p.rowWithoutStateBlock(1));
    QCOMPARE(p.addProfile(QStringLiteral("no blocks"), 1), 1);
  }

  void profilesAndSettingsSurviveTheProjectFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    QVERIFY(p.setPath(dir.path()));
    // Results and state blocks of a finished run.
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(dataSet(1, {{0.0, 1000.0, 1.0, 0.3},
                                                                                {0.5, 1100.0, 1.1, 0.2},
                                                                                {1.0, 2400.0, 1.2, 0.01}})));
    QString blocks;
    for (int i = 0; i < 3; ++i)
      blocks += QStringLiteral(">DATA\n> TIME (S)  %1E-01    %1.000000000000000000E-01\r\n 1.0 2.0\n<    \n").arg(5 * i);
    p.addExtra(QStringLiteral("COMPUT_DATA"), blocks);
    QVERIFY(p.save(file));
    QVERIFY(p.load(file));
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(p.getCurrentTime(), 1.0f);
    QCOMPARE(p.getOutData()[1].values.size(), 3);

    QSignalSpy changed(&p, &Project::profilesChanged);
    QCOMPARE(p.addProfile(QStringLiteral("first"), 0), 0);
    QCOMPARE(p.addProfile(QStringLiteral("  "), 1), 11);
    QCOMPARE(p.addProfile(QStringLiteral("second"), 1), 0);
    QCOMPARE(p.addProfile(QStringLiteral("third"), 2), 0);
    QCOMPARE(p.addProfile(QStringLiteral("beyond"), 3), 3);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(p.getProfile(2)->getText(),
             QStringLiteral(">DATA\n> TIME (S)  0.000E+00     0.000E+00\r\n 1.0 2.0\n<"));
    QCOMPARE(p.getProfile(1)->getValues()[1].value, 1100.0f);
    QVERIFY(p.selectProfile(2));
    p.removeProfile(1);
    QCOMPARE(p.getSelectedProfile(), 1);
    p.setSetting(QStringLiteral("Graph"), QStringLiteral("T(K)"));
    p.setSetting(QStringLiteral("Width"), 3);
    p.setSetting(QStringLiteral("Graph"), QStringLiteral("H2"));
    QCOMPARE(p._settingsList().size(), 2);
    QVERIFY(!p.hasSetting(QStringLiteral("graph")));
    QVERIFY(p.save(QString()));

    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(q.profileList(), (QList<QString>{QStringLiteral("first"), QStringLiteral("third")}));
    QCOMPARE(q.getProfile(1)->getValues()[1].value, 2400.0f);
    QCOMPARE(q.getSetting(QStringLiteral("Graph")).toString(), QStringLiteral("H2"));
    QCOMPARE(q.getSetting(QStringLiteral("Width")).toInt(), 3);
    QVERIFY(q.hasExtra(QStringLiteral("PROFILES_DATA_0")));
    QVERIFY(q.hasExtra(QStringLiteral("PROFILES_DATA_1")));
    QVERIFY(!q.hasExtra(QStringLiteral("PROFILES_DATA_2")));
    QVERIFY(q.isSaved());
    QCOMPARE(config(q), config(p));
  }

  // One digit of the stored Config text changed (its length kept): the
  // text read is kept, not replaced by the program's default text, the load
  // says which text failed its check, and the project is not the unchanged
  // one of the file.
  void aDamagedConfigIsKeptAsReadAndTold() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("damaged config.qelkin"));
    Project p(opts);
    smallProject(p);
    p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
    p.generateFiles();
    const QString before = config(p);
    QVERIFY(before.contains(QStringLiteral("1000")));
    QVERIFY(p.save(file));
    QByteArray bytes = qelgui_test::readAll(file);
    QByteArray utf16;
    for (QChar c : before) utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xff);
    const qsizetype at = bytes.indexOf(utf16);
    QVERIFY(at > 0);
    const qsizetype k = before.indexOf(QStringLiteral("1000"));
    QCOMPARE(bytes[at + 2 * k + 1], '1');
    bytes[at + 2 * k + 1] = '7';
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString expected = before;
    expected[k] = QLatin1Char('7');

    LogCapture log;
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(config(q), expected);
    const QString said = q.getLoadProblems().join(QLatin1Char('\n'));
    // The text is named as the Files page shows it, not by its record.
    QVERIFY2(said.contains(QStringLiteral("The Config text (Files page) fails its check")) &&
                 !said.contains(QStringLiteral("CUSTOM_INP")) &&
                 said.contains(QStringLiteral("kept as it was read")),
             qPrintable(said));
    QVERIFY(!q.isSaved());
    // Its file, name and flags are the catalogue's.
    const SchemeExtra* e = q.getExtra(QStringLiteral("CUSTOM_INP"));
    QCOMPARE(e->fileName, QStringLiteral("fort.2"));
    // Nobody typed the changed digit: the damage is named, not a hand edit.
    QVERIFY2(!said.contains(QStringLiteral("edited by hand")) &&
                 said.contains(QStringLiteral("The Config text failed its check")),
             qPrintable(said));
    QStringList asked;
    q.setOverwriteCheck([&] {
      asked << q.overwriteQuestion();
      return false;
    });
    q.getNode(7)->value = QStringLiteral("40");  // NT
    emit q.optionsChanged();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(!asked[0].contains(QStringLiteral("edited by hand")) && !asked[0].contains(QStringLiteral("as typed")) &&
                 asked[0].contains(QStringLiteral("failed its check when the project was opened")) &&
                 asked[0].contains(QStringLiteral("No keeps the text as read from the file.")) &&
                 !asked[0].contains(QStringLiteral("typed by hand")),
             qPrintable(asked[0]));
    // What Yes would change: the damaged line, and the line of the option changed.
    QVERIFY2(asked[0].contains(QStringLiteral("Yes removes or changes these lines of the text:\n"
                                              "  \"NT      =       20.\"\n"
                                              "  \"T       =     7000.\"\n")),
             qPrintable(asked[0]));
    QCOMPARE(config(q), expected);  // No kept it
  }

  // A project file cut short by 100 bytes (its last record, a profile, is
  // damaged): every record before it is loaded, the one cut off is named,
  // and the project is not taken for the one in the file.
  void aProjectFileCutShortKeepsEveryWholeRecord() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cut.qelkin"));
    Project p(opts);
    smallProject(p);
    p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
    p.generateFiles();
    QVERIFY(p.setExtra(QStringLiteral("MECHANISM"), QStringLiteral("MECHANISM\nH+O2=O+OH 3.5E+15 -0.41 69.5\nEND\n")));
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(dataSet(1, {{0.0, 1000.0, 1.0, 0.3},
                                                                                {0.5, 1100.0, 1.1, 0.2},
                                                                                {1.0, 2400.0, 1.2, 0.01}})));
    QString blocks;
    for (int i = 0; i < 3; ++i)
      blocks += QStringLiteral(">DATA\n> TIME (S)  %1E-01    %1.000000000000000000E-01\r\n 1.0 2.0\n<    \n").arg(5 * i);
    p.addExtra(QStringLiteral("COMPUT_DATA"), blocks);
    QVERIFY(p.save(file));
    QVERIFY(p.load(file));
    QCOMPARE(p.addProfile(QStringLiteral("first"), 0), 0);
    QCOMPARE(p.addProfile(QStringLiteral("second"), 2), 0);
    QVERIFY(p.save(QString()));
    const QByteArray bytes = qelgui_test::readAll(file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(bytes.size() - 100));
    f.close();

    LogCapture log;
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(q.profileList(), QList<QString>{QStringLiteral("first")});
    QCOMPARE(config(q), config(p));
    QCOMPARE(*q.pointerToExtra(QStringLiteral("MECHANISM")), *p.pointerToExtra(QStringLiteral("MECHANISM")));
    QCOMPARE(q.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(q.getOutData()[1].values.size(), 3);
    QVERIFY(!q.hasExtra(QStringLiteral("PROFILES_DATA_1")));
    const QString said = q.getLoadProblems().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QStringLiteral("cut short")) &&
                 said.contains(QStringLiteral("The file ends inside profile 2 of the Results page")) &&
                 !said.contains(QStringLiteral("PROFILES_DATA")),
             qPrintable(said));
    QVERIFY(!q.isSaved());
  }

  // Saving over a project file fails half-way (here: the process may write
  // no more than the old file's size and a little): the old file stays whole
  // and the project stays unsaved.
  void aFailedSaveLeavesTheOldFileWhole() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    QVERIFY(p.save(file));
    const QByteArray before = qelgui_test::readAll(file);
    QVERIFY(!before.isEmpty());
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString(200000, QLatin1Char('x')));
    QVERIFY(!p.isSaved());
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(before.size() + 4096);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = p.save(file);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
    QVERIFY(!saved);
    QVERIFY(!p.isSaved());
    QCOMPARE(qelgui_test::readAll(file), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("p.qelkin")}));
    Project q(opts);
    QVERIFY(q.load(file));
  }

  // A project file whose scheme announces fewer texts than it holds (the
  // count lowered, its check sum adjusted), or with bytes added after its
  // last record: the project opens with every whole text, the damage is
  // named, and the project counts as modified. (The texts after the count,
  // the results among them, were dropped without a word.)
  void moreInTheFileThanItsHeaderAnnounces_data() {
    QTest::addColumn<int>("fewerTexts");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("3 of 7 texts announced")
        << 4 << QByteArray()
        << QStringList{QStringLiteral("holds 4 more texts after the texts that \"small\" announces: the results, the "
                                      "state blocks of the results, the settings of the Graph page, the note of the "
                                      "settings of the last run. Its count of texts is wrong; they have been read "
                                      "and kept")};
    QTest::newRow("bytes added at the end")
        << 0 << QByteArray("some bytes added at the end\n")
        << QStringList{QStringLiteral("holds 28 bytes after its last record that could not be read")};
    QTest::newRow("both") << 2 << QByteArray("xyz")
                          << QStringList{QStringLiteral("holds 2 more texts after the texts that \"small\" announces: "
                                                        "the settings of the Graph page, the note of the settings "
                                                        "of the last run."),
                                         QStringLiteral("holds 3 bytes after its last record that could not be read")};
  }
  void moreInTheFileThanItsHeaderAnnounces() {
    QFETCH(int, fewerTexts);
    QFETCH(QByteArray, added);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
    p.generateFiles();
    p.addExtra(QStringLiteral("OUTPUT_DATA"),
               QString::fromLatin1(dataSet(1, {{0.0, 1000.0, 1.0, 0.3}, {1.0, 2400.0, 1.2, 0.01}})));
    p.addExtra(QStringLiteral("COMPUT_DATA"), QStringLiteral(">DATA\n> TIME (S)  0.0E-01\r\n 1.0 2.0\n<    \n"));
    p.setSetting(QStringLiteral("Width"), 3);
    p.addExtra(QStringLiteral("RUN_INPUT_SUM"), p.runInputSum());
    QVERIFY(p.save(file));
    QCOMPARE(p.getExtras().size(), 7);
    QByteArray bytes = qelgui_test::readAll(file);

    // The scheme's counts follow the header and the scheme's name and
    // description; its check sum is their sum with the names' sums.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_6);
    QString tag, name, description;
    qint32 version = 0, count = 0, nSpecies = 0, nNodes = 0, nExtras = 0, check = 0;
    in >> tag >> version >> count >> name >> description;
    const qint64 counts = in.device()->pos();
    in >> nSpecies >> nNodes >> nExtras >> check;
    QCOMPARE(nExtras, 7);
    QByteArray patched;
    QDataStream out(&patched, QIODevice::WriteOnly);
    out << nSpecies << nNodes << nExtras - fewerTexts << check - fewerTexts;
    bytes.replace(counts, 16, patched);
    bytes += added;
    QVERIFY(qelgui_test::writeAll(file, bytes));

    LogCapture log;
    Project q(opts);
    QVERIFY(q.load(file));
    for (const SchemeExtra& e : p.getExtras())
      QCOMPARE(q.pointerToExtra(e.id) != nullptr ? *q.pointerToExtra(e.id) : QString(), e.text);
    QCOMPARE(q.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(q.getSetting(QStringLiteral("Width")).toInt(), 3);
    const QString problems = q.getLoadProblems().join(QLatin1Char('\n'));
    for (const QString& s : said) QVERIFY2(problems.contains(s), qPrintable(problems));
    QVERIFY(problems.contains(file));
    QVERIFY(!q.isSaved());
    // Saved again, the file is whole: it opens without a word.
    QVERIFY(q.save(file));
    Project r(opts);
    QVERIFY(r.load(file));
    QVERIFY2(r.getLoadProblems().isEmpty(), qPrintable(r.getLoadProblems().join(QLatin1Char('\n'))));
    QCOMPARE(r.getExtras().size(), 7);
    QVERIFY(r.isSaved());
  }

  // A save into a folder that takes no new file (read-only for the user),
  // onto a full disk, or both, while the project file itself is writable:
  // the save is refused and says why, the file stays byte for byte as it
  // was, and nothing else is left in the folder. (The file was written over
  // in place when its folder was read-only; on a full disk it was left
  // half-written.)
  void aSaveNeverWritesTheProjectInPlace_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << true << false;
    QTest::newRow("full disk") << false << true;
    QTest::newRow("read-only folder on a full disk") << true << true;
  }
  void aSaveNeverWritesTheProjectInPlace() {
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, fullDisk);
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("projects"));
    QVERIFY(QDir().mkpath(folder));
    qelgui_test::SmallFileSystem disk(folder, 256);
    const QString file = QDir(folder).filePath(QStringLiteral("p.qelkin"));
    Project p(opts);
    smallProject(p);
    QVERIFY(p.save(file));
    const QByteArray before = qelgui_test::readAll(file);
    QVERIFY(!before.isEmpty());
    // Larger than what is left on the disk in any case.
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString(300000, QLatin1Char('x')));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    if (fullDisk && disk.mounted()) QVERIFY(disk.fill(QStringLiteral("filler")));
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (readOnlyFolder) QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    bool saved = false;
    {
      qelgui_test::PermissionsBind asAUser;
      if (readOnlyFolder && !asAUser.ok()) QSKIP("the folder cannot be made read-only for this test");
      if (fullDisk && !disk.mounted()) {
        // No file system can be mounted here: the process may write no more
        // than the old file's size and a little.
        rlimit small = old;
        small.rlim_cur = static_cast<rlim_t>(before.size() + 4096);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      }
      saved = p.save(file);
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!saved);
    QVERIFY(!p.isSaved());
    QCOMPARE(qelgui_test::readAll(file), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
    if (readOnlyFolder) {
      QVERIFY2(p.saveError().contains(QStringLiteral("does not let a new file be made in it")) &&
                   p.saveError().contains(QStringLiteral("never written over in place")),
               qPrintable(p.saveError()));
    } else {
      QVERIFY2(p.saveError().startsWith(QStringLiteral("The disk that holds the folder \"%1\" is full (").arg(folder)) ||
                   !disk.mounted(),
               qPrintable(p.saveError()));
    }
    QFile::remove(QDir(folder).filePath(QStringLiteral("filler")));
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(q.getName(), QStringLiteral("small"));
  }

  // Save As onto the file of a project made from another template (another
  // name): opening the file gives the project saved into it, not the one the
  // file held before. The one before stays in the file behind it.
  void aProjectSavedOverAnotherOneIsTheOneOpened() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Project a(opts);
    smallProject(a);
    a.setName(QStringLiteral("methane"));
    QVERIFY(a.save(file));
    Project b(opts);
    smallProject(b);
    b.setName(QStringLiteral("hydrogen"));
    for (SchemeNode* n : b.getNodes().first()->children)
      if (n->option != nullptr && n->option->name == QLatin1String("NT")) n->value = QStringLiteral("77");
    b.generateFiles();
    QVERIFY(b.save(file));
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(q.getName(), QStringLiteral("hydrogen"));
    QVERIFY(config(q).contains(QLatin1String("NT      =       77.")));
    // Saved again from the first project, the file opens as that one.
    QVERIFY(a.save(file));
    QVERIFY(q.load(file));
    QCOMPARE(q.getName(), QStringLiteral("methane"));
    QCOMPARE(Scheme::loadAll(file, opts).size(), 2);
  }

  // The engine appends its ignition delays to fort.777 and never begins it
  // anew: the file of the run folder holds the delays of the last run only,
  // as fort.29 holds its rows.
  void theDelayListHoldsTheLastRunOnly() {
    QTemporaryDir dir;
    Project p(opts);
    engineRun(p, dir, dataSet(1, {{0.0, 1000.0, 1.0, 0.3}, {1.0, 2400.0, 1.2, 0.01}}),
              "[ -e fort.777 ] || echo '  t_ign      T_null     p' > fort.777\n"
              "echo '   1.00E-04   1.00E+03   1.00E+00' >> fort.777\necho SUCCESSFUL\n");
    QVERIFY(qelgui_test::writeAll(dir.filePath(QStringLiteral("fort.777")),
                                  "  t_ign      T_null     p\n   9.99E-01   9.99E+02   9.99E+00\n"));
    QSignalSpy finished(&p, &Project::simulationFinished);
    for (int run = 1; run <= 2; ++run) {
      p.start();
      QTRY_COMPARE_WITH_TIMEOUT(finished.count(), run, 60000);
      QVERIFY(p.wasSimulationSuccessful());
      QCOMPARE(qelgui_test::readAll(dir.filePath(QStringLiteral("fort.777"))),
               QByteArray("  t_ign      T_null     p\n   1.00E-04   1.00E+03   1.00E+00\n"));
    }
  }

  // The result file writes nine significant digits: the export keeps every
  // one of them (a float would keep six or seven), for rows of any data set.
  void theExportKeepsTheDigitsOfTheResultFile() {
    QTemporaryDir dir;
    Project p(opts);
    QByteArray table = ">DATA    1                            \n\n" + titleLine({"t(s)", "T(K)", "P(bar)", "H2"}) +
                       "  0.000000000E+000  0.100000000E+004  0.101325000E+001  0.295858634E+000\n"
                       "  0.123456789E-003  0.123456789E+004  0.101325001E+001  0.100000001E-009\n"
                       "  0.250000000E-003  0.250000001E+004  0.101325000E+001   0.123456789-150\n<    \n";
    qelgui_test::loadResultTable(p, dir.path(), table);
    QCOMPARE(p.getOutData().size(), 4);
    QCOMPARE(p.getOutData()[3].values[0], 0.295858634f);  // the graph's single precision
    QVERIFY(p.exportOutData(QStringLiteral("export.tsv")));
    QCOMPARE(qelgui_test::readAll(dir.filePath(QStringLiteral("export.tsv"))),
             QByteArray("data set\tt(s)\tT(K)\tP(bar)\tH2\n"
                        "1\t0\t1000\t1.01325\t0.295858634\n"
                        "1\t0.000123456789\t1234.56789\t1.01325001\t1.00000001e-10\n"
                        "1\t0.00025\t2500.00001\t1.01325\t1.23456789e-151\n"));
  }

  // A project saved with the results of a run and a setting changed after
  // the run: reopened days later, it says that its results were computed
  // from other settings than those it shows. Back at the settings of the
  // run, or in a file of a version that did not note them, nothing is said.
  void resultsOfOtherSettingsAreToldWhenReopened() {
    QTemporaryDir dir;
    Project p(opts);
    engineRun(p, dir, dataSet(1, {{0.0, 1000.0, 1.0, 0.3}, {1.0, 2400.0, 1.2, 0.01}}), "echo SUCCESSFUL\n");
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QVERIFY(p.wasSimulationSuccessful());
    QCOMPARE(p.getOutData().size(), 4);
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    QVERIFY(p.save(file));
    Project q(opts);
    QVERIFY(q.load(file));
    QVERIFY(q.getLoadProblems().isEmpty());

    SchemeNode* temperature = nullptr;
    for (SchemeNode* n : p.getNodes().first()->children)
      if (n->option != nullptr && n->option->name == QLatin1String("BC_T")) temperature = n;
    QVERIFY(temperature != nullptr);
    temperature->value = QStringLiteral("1200");
    p.generateFiles();
    QVERIFY(p.save(file));
    QVERIFY(q.load(file));
    QCOMPARE(q.getOutData().size(), 4);
    QCOMPARE(q.getLoadProblems().size(), 1);
    QVERIFY2(q.getLoadProblems()[0].contains(QLatin1String("other settings")), qPrintable(q.getLoadProblems()[0]));

    // The texts typed by hand count as well.
    temperature->value = QStringLiteral("1000");
    p.generateFiles();
    QVERIFY(p.save(file));
    QVERIFY(q.load(file));
    QVERIFY(q.getLoadProblems().isEmpty());
    *p.pointerToExtra(QStringLiteral("MECHANISM")) += QStringLiteral("\n");
    QVERIFY(p.save(file));
    QVERIFY(q.load(file));
    QCOMPARE(q.getLoadProblems().size(), 1);

    // A file without the note of the run's input says nothing.
    p.removeExtra(QStringLiteral("RUN_INPUT_SUM"));
    QVERIFY(p.save(file));
    QVERIFY(q.load(file));
    QVERIFY(q.getLoadProblems().isEmpty());
  }

  // A run stopped by the user keeps the results so far; saved and reopened,
  // the project says that they end where the run was stopped, as the
  // Terminal page said when it happened.
  void resultsOfAStoppedRunAreToldWhenReopened() {
    QTemporaryDir dir;
    Project p(opts);
    engineRun(p, dir, dataSet(1, {{0.0, 1000.0, 1.0, 0.3}, {2.5e-4, 2400.0, 1.2, 0.01}}), "exec sleep 60\n");
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(!p.getOutData().isEmpty() && !p.getOutData()[0].values.isEmpty(), 60000);
    p.stopAndFinish();
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    QVERIFY(p.save(file));
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(q.getOutData()[0].values.size(), 2);
    QCOMPARE(q.getLoadProblems(),
             QStringList{QStringLiteral("Simulation stopped by the user at 0.00025 s; the results so far are kept.")});
  }

  void profileRecords() {
    QVector<OutData> cols(1);
    cols[0].name = QStringLiteral("t(s)");
    cols[0].values = {0.25f};
    const QString compute = QStringLiteral(">DATA\n> time 12\n<");
    Profile prof;
    QCOMPARE(prof.newProfile(QStringLiteral("n"), nullptr, &compute, 0, QStringLiteral(">DATA"), QStringLiteral("<")), 9);
    QCOMPARE(prof.newProfile(QStringLiteral("n"), &cols, &compute, 1, QStringLiteral(">DATA"), QStringLiteral("<")), 3);
    QCOMPARE(prof.newProfile(QStringLiteral("n"), &cols, &compute, 0, QStringLiteral(">DATA"), QStringLiteral("<")), 0);
    QCOMPARE(prof.getText(), QStringLiteral(">DATA\n> time (S)  0.000E+00     0.000E+00\n<"));
    const QVector<Profile*> back = Profile::decode(prof.encode());
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0]->getValues()[0].value, 0.25f);
    QCOMPARE(back[0]->getText(), prof.getText());
    qDeleteAll(back);
    QByteArray bytes = QByteArray::fromBase64(prof.encode().toLatin1());
    bytes[bytes.size() - 1] = char(0xFE);  // end marker 65534
    QVERIFY(Profile::decode(QString::fromLatin1(bytes.toBase64())).isEmpty());
  }
};

QELGUI_TEST_MAIN(ProjectTest)
#include "project_qtest.moc"
