// Where the box that ends a run ends a warning of the preprocessor's
// listing: after the lines the preprocessor wrote for it, whatever its
// listing holds below them.

#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "gui/core/options.h"
#include "gui/pages/simulator.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

// Every warning the preprocessor writes, as it stands in its listing (the
// records of its format, carriage control in column 1), and the source file
// that writes it. The pair of equal reactions is written with the note that
// names the two reactions' lines.
struct Written {
  const char* name;
  const char* source;
  const char* lines;
};

const Written kWarnings[] = {
    {"no composition", "chicon.cpp", "      WARNING - No composition specified\n"},
    {"outside the thermodynamic data", "conditions.cpp",
     "0     WARNING - T =   6000.0 K lies outside the range of the thermodynamic data of    3 species\n"
     "      (first H2      :   300.0 K to  5000.0 K); their polynomials are extrapolated\n"},
    {"no controlling species", "convec.cpp", "0  WARNING - No list of controlling species available\n"},
    {"equal controlling reactions", "convec.cpp", "0       WARNING:    REACTION  12 IS EQUAL TO REACTION   7\n"},
    {"displacement", "enginp.cpp",
     "0     WARNING - ENGINESIMULATION block, line 31 of fort.2: \"VH      =   5.0E-4\": the displacement 5.0000E-04 "
     "m^3 differs\n"
     "      from the swept volume pi/4 BORE**2 STROKE = 4.9000E-04 m^3 by  2.04 %; the piston sweeps 4.9000E-04 m^3\n"},
    {"third bodies", "gencef.cpp", "  Warning: More third bodies defined than used \n"},
    {"species not used", "gencef.cpp", "0   WARNING: AR       defined, but not used in the mechanism\n"},
    {"complex reaction", "gencre.cpp", "1     WARNING: No products in complex reaction no. 3\n"},
    {"inert species", "genmec.cpp", "  WARNING: INERT SPECIES N2       NOT AT END OF LIST\n"},
    {"equal reactions", "genmec.cpp",
     "0       WARNING:    REACTION  51 IS EQUAL TO REACTION  49\n"
     "                    (reaction 51: fort.4, line 33;\n"
     "                     reaction 49: fort.4, line 32)\n"},
    {"further pairs", "genmec.cpp", "0       WARNING:          1234 FURTHER PAIRS OF EQUAL REACTIONS NOT LISTED\n"},
    {"ignition delay", "genopt.cpp",
     "0     WARNING - Option TIgnit. gives no ignition delay in the zone models (options Mulzon, Wall, Engine)\n"},
    {"engine wall law", "genopt.cpp",
     "0     WARNING - Option Wall  5 is an engine wall correlation: without option Engine no heat crosses the wall\n"},
    {"element composition", "gensym.cpp",
     " Warning: No element composition defined for species no.   4.\n"
     " This will cause the element vectors and the molar mass to become 0\n"},
    {"carriage return", "input/copy.cpp",
     "0     WARNING - line    12 of fort.2 holds a carriage return inside the line (line ends of another system?);\n"
     "      only a line feed ends a line, and the carriage return is read as a character of the line\n"},
    {"tab", "input/copy.cpp",
     "0     WARNING - line    12 of fort.2 holds a tab character; the fixed columns of the input count it\n"
     "      as one character, not as the blanks it stands for in an editor\n"},
    {"long line", "input/copy.cpp",
     "0     WARNING - line    12 of fort.2 is longer than 80 columns; the text after column 80 is not read:\n"
     "      \"  extra text\"\n"},
    {"block not read", "input/outside.cpp",
     "0     WARNING - HEATTRANS block at line    16 of fort.2 is not read without option Wall: no heat crosses the "
     "wall\n"},
    {"carried as", "input/short_fields.cpp",
     "0     WARNING - CONDITIONS block, line 20 of fort.2: T = 1000.00000001 is carried as 1000.0000 in the problem "
     "file, the value used\n"},
    {"shares", "mulcon.cpp",
     "      WARNING - MULTIZONE block: the mass shares sum to 0.9999, not 1; each is divided by the sum\n"
     "      MULTIZONE block, MASS lines 21-23 of fort.2: they are fractions of the whole, and these miss 1 by less "
     "than the rounding of their last digits; write fractions that sum to 1 (0.5 for half, not 50.) if they are not "
     "meant so\n"},
    {"upper limit", "thermo.cpp",
     "0WARNING: Temperature ( 6000.) exceeds upper limit of reliability ( 5000.)\n"
     " for fit of thermodynamic properties of species no.  4\n"},
    {"ranges do not meet", "thermo.cpp",
     "0     WARNING - Thermodynamic data of species OH      : the two ranges do not meet at  1000.0 K\n"
     "      (high minus low range: CP/R  1.00E-03, H/RT  2.00E-03, S/R -3.00E-03)\n"},
    {"two records", "thermo.cpp",
     "0     WARNING - Species OH       has two records of different data in fort.9; the later one, beginning in "
     "line 41, is used\n"},
    {"two records alike", "thermo.cpp",
     "0     WARNING - Species OH       has two records of the same data in fort.9; the later one, beginning in line "
     "41, is used\n"},
    {"record not read", "thermo.cpp",
     "0     WARNING - Thermodynamic data: the record of HE beginning in line 37 is not read, and no species of the "
     "run takes it:\n"
     "      line 38 of fort.9 has a decimal comma: the comma ends the number, the decimal mark is a point (read as "
     "0.00000002)\n"
     "      Line:  2,50000001E+00-2.30842973E-11 1.61561948E-14-4.73515235E-18 4.98197357E-22\n"
     "      (its values feed no result; write the number with a decimal point before the record is used)\n"},
    {"lambda fit", "transfit.cpp",
     "   WARNING: FIT OF LAMBDA COEFFICIENT CAUSES AN ERROR OF\n"
     "     2.5%  FOR SPECIES H2O      AT  300. K\n"},
    {"xlm fit", "transfit.cpp",
     "   WARNING: FIT OF XLM       COEFFICIENT CAUSES AN ERROR OF\n"
     "    12.5%  FOR SPECIES H2O      AT 3000. K\n"},
    {"viscosity fit", "transfit.cpp",
     "   WARNING: FIT OF VISCOSITY COEFFICIENT CAUSES AN ERROR OF\n"
     "     3.1%  FOR SPECIES H2O      AT  300. K\n"},
    {"diffusion fit", "transfit.cpp",
     "   WARNING: FIT OF DIFFUSION COEFFICIENT CAUSES AN ERROR OF\n"
     "     3.1%  FOR SPECIES PAIR  H2      -N2       AT  300. K\n"},
    {"comment line", "transport.cpp",
     "0     WARNING - line     3 of fort.1 is a comment line; the transport database is read without a copy\n"
     "      that drops comment lines, and every line must hold the data of a species\n"},
    {"transport line not read", "transport.cpp",
     "0     WARNING - Transport database fort.1, line 7 (species HE) is not read, and no species of the run takes "
     "it:\n"
     "      columns 21-30 hold \"2,5\": the comma ends the number\n"
     "      Line: HE                 0    10.200     2,5        0.000     0.000     0.000\n"
     "      (its values feed no result; write the number with a decimal point before the line is used)\n"},
    {"two lines", "transport.cpp",
     "0     WARNING - Species OH       has two lines of different data in fort.1; the later one, line 9, is used\n"},
    {"two lines alike", "transport.cpp",
     "0     WARNING - Species OH       has two lines of the same data in fort.1; the later one, line 9, is used\n"},
};

// Lines the preprocessor writes that may stand right below a warning: none
// of them is part of it.
struct Below {
  const char* name;
  const char* lines;
};

const Below kBelow[] = {
    // The species list after the options (indented deeper than the word).
    {"species list",
     "        List of Species, NS = 10\n"
     "        Species : H2          O2          H           O           OH      \n"},
    {"mechanism heading",
     "        MECHANISM                                                   .........................      A         "
     "T-Exp.        E\n"
     "                                                                                              (cm,mol,s)      "
     "(-)      (kJ/mol)\n"},
    {"reaction", "   52         :   HO2     +   H2O                 ->  OH      +   H2O2       3.88E+18       0.00\n"},
    {"fit coefficients", "     COEFF. OF LAMBDA :    1.23E-02    4.56E-03   -7.89E-04    1.00E-05\n"},
    {"error", "      ERROR - NO HEAT TRANSFER CONDITIONS SPECIFIED\n"},
    {"next warning", "0     WARNING - Option TIgnit. gives no ignition delay in the zone models (options Mulzon, Wall, "
                     "Engine)\n"},
    {"empty line", " \n        List of Species, NS = 10\n"},
    {"end of the listing", ""},
};

// The warning as the box quotes it: its lines from the word on, prose with
// single blanks, a copy of an input line ("Line: ...") on a line of its own
// as written and what follows it on the next.
QString quoted(const QString& lines) {
  static const QRegularExpression word(QStringLiteral("WARNING|Warning"));
  QStringList all = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  all[0] = all[0].mid(all[0].indexOf(word));
  QStringList pieces{QString()};
  for (const QString& l : std::as_const(all)) {
    const QString t = l.trimmed();
    if (t.startsWith(QLatin1String("Line: "))) {
      pieces << t << QString();
    } else {
      pieces.last() += QLatin1Char(' ') + t;
    }
  }
  if (pieces.last().isEmpty()) pieces.removeLast();
  for (QString& p : pieces)
    if (!p.startsWith(QLatin1String("Line: "))) p = p.simplified();
  return pieces.join(QLatin1Char('\n'));
}

}  // namespace

class WarnQuoteTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  Options* opts = nullptr;

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    qelgui_test::startFrontEndTests(dir.path());
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  // Each warning the preprocessor writes, followed by each kind of line
  // that may come after it: the quote is the warning's lines, no fewer and
  // no more. A line whose text begins in the column of the warning's word
  // has the form of the warning's further records (the species list below
  // a pair of equal reactions, which the preprocessor never writes there):
  // those pairs are left out.
  void aWarningEndsWhereThePreprocessorEndsIt_data() {
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("expected");
    static const QRegularExpression word(QStringLiteral("WARNING|Warning"));
    for (const Written& w : kWarnings)
      for (const Below& b : kBelow) {
        const QString below = QLatin1String(b.lines);
        qsizetype indent = 0;
        while (indent < below.size() && below[indent] == QLatin1Char(' ')) ++indent;
        if (below.startsWith(QLatin1Char(' ')) && indent == QString::fromLatin1(w.lines).indexOf(word)) continue;
        QTest::newRow(qPrintable(QStringLiteral("%1, then %2").arg(QLatin1String(w.name), QLatin1String(b.name))))
            << QStringLiteral("  Options : \n") + QLatin1String(w.lines) + QLatin1String(b.lines)
            << quoted(QLatin1String(w.lines));
      }
  }
  void aWarningEndsWhereThePreprocessorEndsIt() {
    QFETCH(QString, listing);
    QFETCH(QString, expected);
    const QStringList said = Simulator::listingWarnings(listing, Simulator::Writer::Preprocessor);
    QVERIFY2(!said.isEmpty(), qPrintable(listing));
    QCOMPARE(said.first(), expected);
  }

  // The table holds every warning the preprocessor's sources write: each
  // text a format of theirs begins with "WARNING" or "Warning" stands in a
  // warning of the table written by the same file.
  void everyWarningThePreprocessorWritesIsInTheTable() {
    static const QRegularExpression literal(QStringLiteral("'((?:WARNING|Warning)[^']*)'"));
    const QDir root(QString::fromStdString(qelkin::testing::source_dir() + "/qelpre"));
    QDirIterator it(root.path(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int found = 0;
    QStringList missing;
    while (it.hasNext()) {
      const QString path = it.next();
      const QString source = root.relativeFilePath(path);
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      for (auto m = literal.globalMatch(text); m.hasNext();) {
        const QString start = m.next().captured(1);
        ++found;
        bool listed = false;
        for (const Written& w : kWarnings)
          listed = listed || (source == QLatin1String(w.source) && QLatin1String(w.lines).contains(start));
        if (!listed) missing << QStringLiteral("%1: %2").arg(source, start);
      }
    }
    QVERIFY(found >= 30);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
  }

  // The run that showed it: option Wall 5 without option Engine. The box
  // quotes the warning as the preprocessor wrote it, not the list of
  // species below it.
  void theBoxQuotesTheWallWarningAlone() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"fort.4", "fort.9"})
      QVERIFY(QFile::copy(QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air/") + QLatin1String(name),
                          dir.filePath(QLatin1String(name))));
    QString config = qelgui_test::h2AirExample("fort.2");
    const qsizetype options = config.indexOf(QLatin1String("\nTIGN   99/MOLE     /"));
    QVERIFY(options > 0);
    config.replace(options + 21, 10, QStringLiteral("WALL    5/"));
    const qsizetype end = config.indexOf(QLatin1String("\nEND"), config.indexOf(QLatin1String("CONDITIONS"))) + 5;
    config.insert(end, QStringLiteral("HEATTRANS\nTSURR   =      300.\nEND\n"));
    {
      QFile f(dir.filePath(QStringLiteral("fort.2")));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(config.toLatin1());
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QString::fromStdString(qelkin::testing::binary_dir() + "/qelpre/qelpre"), {});
    QVERIFY(p.waitForFinished(60000));
    const QString listing = QString::fromLatin1(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, qPrintable(listing));
    QVERIFY2(listing.contains(QLatin1String("WARNING - Option Wall  5 is an engine wall correlation")),
             qPrintable(listing));
    const QStringList said =
        Simulator::warningSummary(QStringLiteral("QelPre"), listing, Simulator::Writer::Preprocessor);
    const QString wall = said.filter(QLatin1String("Option Wall")).value(0);
    QVERIFY2(wall.contains(QLatin1String("\"WARNING - Option Wall 5 is an engine wall correlation: without option "
                                         "Engine no heat crosses the wall\"")),
             qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY2(!said.join(QLatin1Char('\n')).contains(QLatin1String("List of Species")),
             qPrintable(said.join(QLatin1Char('\n'))));
  }
};

QELGUI_TEST_MAIN(WarnQuoteTest)
#include "warnquote_qtest.moc"
