// Numbers that point into the species list of the Config text: the
// preprocessor numbers the species as the SPECIES block lists them, and the
// option "Induction time for species #" (TIGN) names one by that number. A
// rewrite of the block by an option change keeps the order, and the field
// shows the name of the species its number points to.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/pages/starter.h"
#include "gui/widgets/optiontree.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/page_support.h"

using namespace qelgui;

namespace {

using qelgui_test::config;
using qelgui_test::nodeOf;
using qelgui_test::optionField;

// Hands `item` each item of the SPECIES block of `text` that holds a name,
// in order, as the preprocessor reads them: eight columns a name, nine a
// item, seven items a line. `item(line, k)` takes item k (from 0) of `line`.
template <class Item>
void forEachSpeciesItem(const QString& text, Item item) {
  bool inside = false;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!inside) {
      inside = line.startsWith(QLatin1String("SPECIES"));
      continue;
    }
    if (line.startsWith(QLatin1String("END"))) break;
    for (int k = 0; 9 * k < line.size(); ++k)
      if (!line.mid(9 * k, 8).trimmed().isEmpty()) item(line, k);
  }
}

// The names of the SPECIES block of `text`, in order.
QStringList speciesBlock(const QString& text) {
  QStringList names;
  forEachSpeciesItem(text, [&names](const QString& line, int k) { names << line.mid(9 * k, 8).trimmed(); });
  return names;
}

// The mark after each name of the SPECIES block (',' for none).
QString speciesMarks(const QString& text) {
  QString marks;
  forEachSpeciesItem(text, [&marks](const QString& line, int k) {
    if (9 * k + 8 < line.size()) marks += line.at(9 * k + 8);
  });
  return marks;
}

// The lines of `text` from the line `heading` through the END line after
// it, taken out; the text is unchanged when it has no such line.
QString withoutBlock(QString text, const QString& heading) {
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype at = lines.indexOf(heading);
  if (at < 0) return text;
  qsizetype end = at + 1;
  while (end < lines.size() && !lines[end].startsWith(QLatin1String("END"))) ++end;
  lines.remove(at, end - at + 1);
  return lines.join(QLatin1Char('\n'));
}

// The names of the SPECIES block of `text` as the preprocessor reads them:
// a line beginning with "****" or "----" is a comment, never read.
QStringList speciesRead(const QString& text) {
  QString plain;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (!line.startsWith(QLatin1String("****")) && !line.startsWith(QLatin1String("----"))) plain += line + QLatin1Char('\n');
  return speciesBlock(plain);
}

// The index of the first line of `lines` after `from` that is `line`.
qsizetype lineAfter(const QStringList& lines, const QString& line, qsizetype from) {
  for (qsizetype i = from + 1; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return -1;
}

// The preprocessor run on the project's texts takes the Config text: no
// abnormal end, and the species of fort.3 in the order `order` begins.
void takenByThePreprocessor(const Project& p, const QStringList& order) {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
  QVERIFY2(run.started, "qelpre is not built");
  QVERIFY2(!run.listing.contains(QLatin1String("Anormal End")) && !run.listing.contains(QLatin1String("ERROR")),
           qPrintable(run.listing.right(1500)));
  QString names = QStringLiteral(" NSYMB      ");
  for (const QString& name : order.mid(0, 5)) names += name.leftJustified(8, QLatin1Char(' ')) + QStringLiteral("  ");
  names = names.trimmed();  // the record's blanks at its end are not written
  names.prepend(QLatin1Char(' '));
  QVERIFY2(run.fort3.contains(names), qPrintable(run.fort3.left(1500)));
}

// Cuts the project file `file` short two characters into the first place
// where it stores `text` (texts are stored as UTF-16, high byte first);
// false when it holds no such place.
bool cutInside(const QString& file, const QString& text) {
  const QByteArray whole = qelgui_test::readAll(file);
  QByteArray utf16;
  for (QChar c : text) utf16 += QByteArray(1, char(c.unicode() >> 8)) + QByteArray(1, char(c.unicode() & 0xff));
  const qsizetype at = whole.indexOf(utf16);
  return at > 0 && qelgui_test::writeAll(file, whole.left(at + 4));
}

// Opens `file` on the Home page as the user does, answering the box that
// reports the opening; its text, or a null text when not one box came.
QString openedSaying(Starter& home, const QString& file) {
  qelgui_test::BoxAnswerer boxes;
  boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
  if (!home._loadProject(file) || boxes.details.size() != 1) return QString();
  return boxes.details[0];
}

const QStringList kExampleOrder{QStringLiteral("H2"),  QStringLiteral("O2"),   QStringLiteral("H"),
                                QStringLiteral("O"),   QStringLiteral("OH"),   QStringLiteral("H2O"),
                                QStringLiteral("HO2"), QStringLiteral("H2O2"), QStringLiteral("N2"),
                                QStringLiteral("AR")};

}  // namespace

class NumberingTest : public QObject {
  Q_OBJECT

  qelgui_test::FrontEndSession session;
  Options* opts = nullptr;

  // The hydrogen-air ignition of the examples folder with its own Config
  // text, as the shipped scheme holds it.
  void h2AirProject(Project& p) {
    Scheme s(opts);
    s.setName(QStringLiteral("h2-air"), QStringLiteral("Hydrogen-air ignition"));
    QVERIFY(qelgui_test::addH2AirIgnition(s));
    QVERIFY(s.setExtra(QStringLiteral("CUSTOM_INP"), qelgui_test::h2AirExample("fort.2")));
    p.newProject(&s);
  }

 private slots:
  void initTestCase() {
    QVERIFY(session.start());
    opts = session.options();
  }
  void cleanupTestCase() { session.end(); }

  // A new hydrogen-air project lists its species as the example does; TIGN
  // set to 5 (OH) on the Options page rewrites the OPTIONS block and leaves
  // the species where they were, marks and all: species 5 is still OH.
  void anOptionChangeKeepsTheSpeciesOrder() {
    QCOMPARE(speciesBlock(qelgui_test::h2AirExample("fort.2")), kExampleOrder);
    Project p(opts);
    h2AirProject(p);
    QCOMPARE(speciesBlock(config(p)), kExampleOrder);
    const QString marks = speciesMarks(config(p));
    QCOMPARE(marks, QStringLiteral("**,,**,,,,"));
    Settings page(&p);
    page.updateData();
    OptionField* tign = optionField(page, QStringLiteral("TIGN"));
    QVERIFY(tign != nullptr);
    tign->setText(QStringLiteral("5"));
    emit tign->editingFinished();
    QCOMPARE(nodeOf(p, "TIGN")->value, QStringLiteral("5"));
    QVERIFY2(config(p).contains(QLatin1String("\nTIGN    5/")), qPrintable(config(p)));
    QCOMPARE(speciesBlock(config(p)), kExampleOrder);
    QCOMPARE(speciesMarks(config(p)), marks);
    // The text that runs is the one the page says.
    QCOMPARE(speciesBlock(config(p)).value(4), QStringLiteral("OH"));

    // Written into a text without a SPECIES block, the block lists the
    // species of the first boundary condition first; a later rewrite keeps
    // that order too.
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), QString()));
    nodeOf(p, "TIGN")->value = QStringLiteral("2");
    emit p.optionsChanged();
    const QStringList written = speciesBlock(config(p));
    QCOMPARE(written.value(0), QStringLiteral("H2"));
    QCOMPARE(written.size(), kExampleOrder.size());
    nodeOf(p, "TIGN")->value = QStringLiteral("3");
    emit p.optionsChanged();
    QCOMPARE(speciesBlock(config(p)), written);
  }

  // A species of the project that the block lacks comes after those it
  // lists, which keep their numbers; a name typed into the block by hand
  // stays where it stands.
  void aSpeciesTheBlockLacksComesLast() {
    Project p(opts);
    h2AirProject(p);
    QString text = config(p);
    text.replace(QStringLiteral("N2      ,AR      ,"), QStringLiteral("N2      ,HE      *"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    emit p.optionsChanged();
    QStringList expected = kExampleOrder;
    expected[9] = QStringLiteral("HE");
    expected << QStringLiteral("AR");
    // (The project's own spelling of a name is not at stake here.)
    QCOMPARE(speciesBlock(config(p)).join(QLatin1Char(' ')).toUpper(), expected.join(QLatin1Char(' ')));
    QCOMPARE(speciesMarks(config(p)), QStringLiteral("**,,**,,,*,"));
  }

  // The field of TIGN names the species its number points to in the Config
  // text, and follows a change of the number or of the text.
  void theFieldNamesTheSpecies() {
    Project p(opts);
    h2AirProject(p);
    Settings page(&p);
    page.updateData();
    page.show();
    OptionField* tign = optionField(page, QStringLiteral("TIGN"));
    QVERIFY(tign != nullptr);
    QCOMPARE(tign->text(), QStringLiteral("99"));
    QCOMPARE(tign->valueNote(), QStringLiteral("the temperature"));  // beyond the 10 species
    for (const auto& [typed, name] : {std::pair{"5", "OH"}, std::pair{"1", "H2"}, std::pair{"10", "AR"},
                                      std::pair{"8", "H2O2"}}) {
      tign->setText(QLatin1String(typed));
      emit tign->editingFinished();
      QCOMPARE(nodeOf(p, "TIGN")->value, QLatin1String(typed));
      QCOMPARE(tign->valueNote(), QStringLiteral("species %1").arg(QLatin1String(name)));
      QVERIFY(tign->roundingNote().isEmpty());
    }
    // The block edited by hand (H2O2 and HO2 swapped): the field says what runs.
    QString text = config(p);
    text.replace(QStringLiteral("HO2     ,\nH2O2    ,"), QStringLiteral("H2O2    ,\nHO2     ,"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    page.markValuesNotRun();
    QCOMPARE(tign->valueNote(), QStringLiteral("species HO2"));
    // With a prescribed temperature, a number beyond the species is the last
    // species.
    tign->setText(QStringLiteral("11"));
    emit tign->editingFinished();
    QCOMPARE(tign->valueNote(), QStringLiteral("the temperature"));
    QVERIFY(qelgui_test::addOptionNode(p, p.getNodes().first(), "TPRO", "on") != nullptr);
    page.markValuesNotRun();
    QCOMPARE(tign->valueNote(), QStringLiteral("species AR"));
  }

  // A project file cut short inside its Config text: the text is the
  // program's default, and the marks of the species, which only it held,
  // are gone. The box says so beside the text it names; cut in a later
  // text, the Config text and its marks are kept and the box says nothing
  // of marks.
  void aCutProjectSaysTheSpeciesMarksAreLost() {
    Project p(opts);
    h2AirProject(p);
    QCOMPARE(speciesMarks(config(p)), QStringLiteral("**,,**,,,,"));
    const QString file = session.file(QStringLiteral("marks.qelkin"));
    QVERIFY(p.save(file));
    const QByteArray whole = qelgui_test::readAll(file);
    // Texts are stored as UTF-16, high byte first.
    auto at = [&whole](const QString& text) {
      QByteArray utf16;
      for (QChar c : text) utf16 += QByteArray(1, char(c.unicode() >> 8)) + QByteArray(1, char(c.unicode() & 0xff));
      return whole.indexOf(utf16);
    };
    const qsizetype inConfig = at(QStringLiteral("SPECIES\nH2      *"));
    const qsizetype inMechanism = at(qelgui_test::h2AirExample("fort.4").left(40));
    QVERIFY(inConfig > 0 && inMechanism > inConfig);

    Starter home(&p, session.file(QStringLiteral("none.dat")));
    for (const qsizetype cut : {inConfig + 4, inMechanism + 20}) {
      QVERIFY(qelgui_test::writeAll(file, whole.left(cut)));
      qelgui_test::LogCapture log;
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      QVERIFY(home._loadProject(file));
      QCOMPARE(boxes.details.size(), 1);
      const QString said = boxes.details[0];
      const bool configLost = cut < inMechanism;
      QVERIFY2(said.contains(QLatin1String("cut short")), qPrintable(said));
      QCOMPARE(said.contains(QLatin1String("Config text (Files page) lies in the part that is missing")), configLost);
      QCOMPARE(speciesMarks(config(p)), configLost ? QStringLiteral(",,,,,,,,,,") : QStringLiteral("**,,**,,,,"));
      QCOMPARE(said.contains(tr_(QStringLiteral("SPECIES_MARKS_LOST"))), configLost);
      if (configLost) {
        // Right after the line that names the Config text.
        const QStringList lines = said.split(QLatin1Char('\n'));
        const qsizetype marks = lines.indexOf(tr_(QStringLiteral("SPECIES_MARKS_LOST")));
        QVERIFY(marks > 0);
        QVERIFY2(lines[marks - 1].contains(QLatin1String("Config text")), qPrintable(said));
      }
    }
  }
  // A block deleted from the Config text by hand is written again where the
  // preprocessor reads it: SPECIES right after the OPTIONS block (the
  // options' heading stays the first line after the comments of the
  // banner), CONDITIONS right after SPECIES. The species come back in the
  // order they had, so that TIGN 5 still names OH.
  void aMissingBlockIsWrittenInItsPlace() {
    Project p(opts);
    h2AirProject(p);
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    emit p.optionsChanged();
    QCOMPARE(speciesBlock(config(p)).value(4), QStringLiteral("OH"));
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    for (const QString& heading : {QStringLiteral("SPECIES"), QStringLiteral("CONDITIONS")}) {
      const QString cut = withoutBlock(config(p), heading);
      QVERIFY(!cut.split(QLatin1Char('\n')).contains(heading));
      QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), cut));
      QCOMPARE(p.speciesNumberNote(QStringLiteral("5")), QStringLiteral("species OH"));
      nodeOf(p, "TIGN")->value = QStringLiteral("5");
      emit p.optionsChanged();
      const QString text = config(p);
      const QStringList lines = text.split(QLatin1Char('\n'));
      qsizetype first = 0;
      while (first < lines.size() && lines[first].startsWith(QLatin1String("****"))) ++first;
      QVERIFY2(first < lines.size() && lines[first] == QLatin1String("OPTIONS"), qPrintable(text));
      const qsizetype optionsEnd = lineAfter(lines, QStringLiteral("END"), first);
      QVERIFY2(optionsEnd > 0 && lines.value(optionsEnd + 1) == QLatin1String("SPECIES"), qPrintable(text));
      const qsizetype speciesEnd = lineAfter(lines, QStringLiteral("END"), optionsEnd + 1);
      QVERIFY2(speciesEnd > 0 && lines.value(speciesEnd + 1) == QLatin1String("CONDITIONS"), qPrintable(text));
      QCOMPARE(lines.count(QStringLiteral("SPECIES")), 1);
      QCOMPARE(lines.count(QStringLiteral("CONDITIONS")), 1);
      QCOMPARE(speciesBlock(text), kExampleOrder);
      QCOMPARE(speciesMarks(text), QStringLiteral("**,,**,,,,"));
      QVERIFY2(text.contains(QLatin1String("\nTIGN    5/")), qPrintable(text));
      takenByThePreprocessor(p, kExampleOrder);
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(asked, 2);
  }

  // A species number written as 0 switches TIGN on as 1, as the value 0
  // of every option does: the field's note names species 1, the species
  // the preprocessor takes (its list of the options set reads TIgnit. 1).
  void aSpeciesNumberOfZeroNamesTheFirstSpecies() {
    Project p(opts);
    h2AirProject(p);
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    nodeOf(p, "TIGN")->value = QStringLiteral("0");
    emit p.optionsChanged();
    QVERIFY2(config(p).contains(QLatin1String("\nTIGN    0/")), qPrintable(config(p)));
    QCOMPARE(p.speciesNumberNote(QStringLiteral("0")), QStringLiteral("species H2"));
    QCOMPARE(p.speciesNumberNote(QStringLiteral("-1")), QString());
    QTemporaryDir dir;
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    QVERIFY2(run.listing.contains(QLatin1String("TIgnit.   1")), qPrintable(run.listing.left(1500)));
  }

  // A comment line inside the SPECIES block is no species: the numbers
  // count past it, and a rewrite keeps it as the comment it is, before the
  // species it stood before.
  void aCommentInTheSpeciesBlockStaysAComment() {
    Project p(opts);
    h2AirProject(p);
    const QString comment = QStringLiteral("**** fuel and oxidiser first");
    QString text = config(p);
    text.replace(QStringLiteral("SPECIES\nH2      *"), QStringLiteral("SPECIES\n") + comment + QStringLiteral("\nH2      *"));
    text.replace(QStringLiteral("\nH2O2    ,"), QStringLiteral("\n---- the rest\nH2O2    ,"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    QCOMPARE(speciesRead(text), kExampleOrder);
    QCOMPARE(p.speciesNumbering(), kExampleOrder);
    QCOMPARE(p.speciesNumberNote(QStringLiteral("1")), QStringLiteral("species H2"));
    QCOMPARE(p.speciesNumberNote(QStringLiteral("5")), QStringLiteral("species OH"));
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    emit p.optionsChanged();
    QCOMPARE(asked, 1);
    const QString written = config(p);
    QCOMPARE(speciesRead(written), kExampleOrder);
    const QStringList lines = written.split(QLatin1Char('\n'));
    const qsizetype heading = lines.indexOf(QStringLiteral("SPECIES"));
    QVERIFY(heading > 0);
    QCOMPARE(lines.value(heading + 1), comment);
    QVERIFY2(lines.value(heading + 2).startsWith(QLatin1String("H2      *O2      *")), qPrintable(written));
    QCOMPARE(lines.count(QStringLiteral("---- the rest")), 1);
    QVERIFY2(lines.value(lines.indexOf(QStringLiteral("---- the rest")) + 1).startsWith(QLatin1String("H2O2    ,")),
             qPrintable(written));
    QVERIFY2(!written.contains(QLatin1String("**** fue,")) && !written.contains(QLatin1String("**** fue ")),
             qPrintable(written));
    QCOMPARE(p.speciesNumberNote(QStringLiteral("5")), QStringLiteral("species OH"));
    takenByThePreprocessor(p, kExampleOrder);
  }

  // A species typed in lower case into the block is written in upper case
  // by the next rewrite, in its place and once.
  void aSpeciesTypedInLowerCaseIsWrittenInUpperCase() {
    Project p(opts);
    h2AirProject(p);
    QString text = config(p);
    QVERIFY(text.contains(QLatin1String("AR      ,")));
    text.replace(QStringLiteral("AR      ,"), QStringLiteral("ar      ,"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    nodeOf(p, "TIGN")->value = QStringLiteral("10");
    emit p.optionsChanged();
    QCOMPARE(speciesBlock(config(p)), kExampleOrder);
    QVERIFY2(!config(p).contains(QLatin1String("ar      ")), qPrintable(config(p)));
  }

  // A project cut inside its Config text: the SPECIES block is written
  // anew in the order of the project's species (H2, the species of the
  // first boundary condition, then the others alphabetically), where the
  // TIGN 5 saved for OH names H2O2. The box says so and asks for the
  // number meant.
  void aCutProjectNamesWhatItsSpeciesNumbersNameNow() {
    Project p(opts);
    h2AirProject(p);
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    emit p.optionsChanged();
    QCOMPARE(speciesBlock(config(p)).value(4), QStringLiteral("OH"));
    const QString file = session.file(QStringLiteral("tign.qelkin"));
    QVERIFY(p.save(file));
    QVERIFY(cutInside(file, QStringLiteral("SPECIES\nH2      *")));
    Starter home(&p, session.file(QStringLiteral("none.dat")));
    qelgui_test::LogCapture log;
    {
      const QString said = openedSaying(home, file);
      QVERIFY(!said.isNull());
      QCOMPARE(nodeOf(p, "TIGN")->value, QStringLiteral("5"));
      QCOMPARE(p.speciesNumbering().value(4), QStringLiteral("H2O2"));
      QVERIFY2(said.contains(QLatin1String("(TIGN) holds 5, the number of a species")), qPrintable(said));
      QVERIFY2(said.contains(QLatin1String("where 5 is H2O2")), qPrintable(said));
    }

    // Saved whole with a Config text whose SPECIES block was deleted by
    // hand: nothing in the file holds the order either, and the box says so.
    Project q(opts);
    h2AirProject(q);
    nodeOf(q, "TIGN")->value = QStringLiteral("5");
    emit q.optionsChanged();
    QVERIFY(q.setExtra(QStringLiteral("CUSTOM_INP"), withoutBlock(config(q), QStringLiteral("SPECIES"))));
    QVERIFY(q.save(file));
    qelgui_test::BoxAnswerer again;
    again.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QVERIFY(home._loadProject(file));
    QCOMPARE(again.details.size(), 1);
    QVERIFY2(again.details[0].contains(QLatin1String("(TIGN) holds 5, the number of a species")),
             qPrintable(again.details[0]));
    QVERIFY2(again.details[0].contains(QLatin1String("where 5 is H2O2")), qPrintable(again.details[0]));
  }

  // TIGN 0 (taken as 1) set for the first species of a SPECIES block typed
  // as H2O2, O2, ..., H2, ...: a project saved without the block (deleted
  // by hand), or cut inside its Config text, no longer holds that order, and
  // the block comes back as H2, ..., where 0 names H2. The box that reports
  // the opening names the number with the species it names now and the
  // marks that are gone; a run asks first, and goes on only when the user
  // agrees (or sets the number again). (It measured from H2 without a word.)
  void aNumberWhoseOrderIsLostIsAskedAboutBeforeARun_data() {
    QTest::addColumn<bool>("cut");
    QTest::newRow("SPECIES block deleted, saved whole") << false;
    QTest::newRow("cut inside the Config text") << true;
  }
  void aNumberWhoseOrderIsLostIsAskedAboutBeforeARun() {
    QFETCH(bool, cut);
    Project p(opts);
    h2AirProject(p);
    QString text = config(p);
    QVERIFY(text.contains(QLatin1String("SPECIES\nH2      *O2")) && text.contains(QLatin1String("\nH2O2    ,N2")));
    text.replace(QStringLiteral("SPECIES\nH2      *O2"), QStringLiteral("SPECIES\nH2O2    *O2"));
    text.replace(QStringLiteral("\nH2O2    ,N2"), QStringLiteral("\nH2      ,N2"));
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    nodeOf(p, "TIGN")->value = QStringLiteral("0");
    emit p.optionsChanged();
    QVERIFY2(config(p).contains(QLatin1String("\nTIGN    0/")), qPrintable(config(p)));
    QCOMPARE(p.speciesNumberNote(QStringLiteral("0")), QStringLiteral("species H2O2"));
    const QString file = session.file(QStringLiteral("order.qelkin"));
    if (!cut) {
      QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), withoutBlock(config(p), QStringLiteral("SPECIES"))));
      QVERIFY(p.save(file));
    } else {
      QVERIFY(p.save(file));
      QVERIFY(cutInside(file, QStringLiteral("SPECIES\nH2O2    *")));
    }
    Starter home(&p, session.file(QStringLiteral("none.dat")));
    qelgui_test::LogCapture log;
    {
      const QString said = openedSaying(home, file);
      QVERIFY(!said.isNull());
      QCOMPARE(nodeOf(p, "TIGN")->value, QStringLiteral("0"));
      QCOMPARE(p.speciesNumbering().value(0), QStringLiteral("H2"));
      QVERIFY2(said.contains(QLatin1String("(TIGN) holds 0 (species 1), the number of a species")), qPrintable(said));
      QVERIFY2(said.contains(QLatin1String("where 0 (species 1) is H2")), qPrintable(said));
      // The marks went with the block, and the box says so.
      QVERIFY2(said.contains(tr_(QLatin1String(cut ? "SPECIES_MARKS_LOST" : "SPECIES_MARKS_NOT_HELD"))),
               qPrintable(said));
    }
    QCOMPARE(p.numbersToConfirm().size(), 1);
    QTemporaryDir dir;
    QVERIFY(p.setPath(dir.path()));
    {
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
      QVERIFY(!Simulator::mayStart(&p, nullptr));
      QCOMPARE(boxes.texts, QStringList{tr_(QStringLiteral("NUMBERS_ASK"))});
      QVERIFY2(boxes.details[0].contains(QLatin1String("where 0 (species 1) is H2")), qPrintable(boxes.details[0]));
      // Agreed to, it is asked no more.
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Yes; };
      QVERIFY(Simulator::mayStart(&p, nullptr));
      QCOMPARE(boxes.texts.size(), 2);
      QVERIFY(Simulator::mayStart(&p, nullptr));
      QCOMPARE(boxes.texts.size(), 2);
    }
    // A number set again on the Options page is the user's: nothing is asked.
    QVERIFY(!openedSaying(home, file).isNull());
    QCOMPARE(p.numbersToConfirm().size(), 1);
    nodeOf(p, "TIGN")->value = QStringLiteral("8");
    QVERIFY(p.numbersToConfirm().isEmpty());
  }

  // A SPECIES block without its END line: the preprocessor refuses the text
  // at the CONDITIONS heading that follows. The front end reads the block
  // as the preprocessor's walk does (the CONDITIONS lines are no species),
  // an option change names the slip with its line and does not rewrite the
  // text (a rewrite had made 31 "species" of the CONDITIONS lines); once
  // the END line is back, the change is written.
  void aBlockWithoutItsEndLineWaitsForItsMend() {
    Project p(opts);
    h2AirProject(p);
    const QString whole = config(p);
    QStringList lines = whole.split(QLatin1Char('\n'));
    const qsizetype heading = lines.indexOf(QStringLiteral("SPECIES"));
    const qsizetype end = lineAfter(lines, QStringLiteral("END"), heading);
    QVERIFY(heading > 0 && end > heading && lines.value(end + 1) == QLatin1String("CONDITIONS"));
    lines.removeAt(end);
    const QString slipped = lines.join(QLatin1Char('\n'));
    const int conditionsLine = static_cast<int>(end) + 1;  // from 1, the END line gone
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), slipped));
    QCOMPARE(p.speciesNumbering(), kExampleOrder);
    // The preprocessor refuses the text at that very line.
    {
      QTemporaryDir dir;
      const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
      QVERIFY2(run.started, "qelpre is not built");
      QVERIFY2(run.listing.contains(QStringLiteral("line %1 of fort.2").arg(conditionsLine)),
               qPrintable(run.listing.right(1500)));
    }
    QStringList notices;
    p.setSlipNotice([&notices](const QString& said) { notices << said; });
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    emit p.optionsChanged();
    QCOMPARE(config(p), slipped);
    QCOMPARE(asked, 0);
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].startsWith(QStringLiteral("Line %1 of the Config text (\"CONDITIONS\")").arg(conditionsLine)),
             qPrintable(notices[0]));
    QVERIFY2(notices[0].contains(QStringLiteral("SPECIES block of line %1").arg(heading + 1)), qPrintable(notices[0]));
    // Mended, the change is written (the text is the one the page wrote).
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), whole));
    emit p.optionsChanged();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(config(p).contains(QLatin1String("\nTIGN    5/")), qPrintable(config(p)));
    QCOMPARE(speciesBlock(config(p)), kExampleOrder);
  }

  // A SPECIES block above the OPTIONS block, as the previous release saved
  // it when it wrote back a block deleted by hand: the preprocessor reads
  // the OPTIONS block only first. Opened, the block is moved to its place
  // below OPTIONS, and the box says so; typed so into the Config text, an
  // option change names the line and waits.
  void aSpeciesBlockAboveTheOptionsIsMovedToItsPlace() {
    Project p(opts);
    h2AirProject(p);
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    emit p.optionsChanged();
    const QString right = config(p);
    QStringList lines = right.split(QLatin1Char('\n'));
    const qsizetype options = lines.indexOf(QStringLiteral("OPTIONS"));
    const qsizetype heading = lines.indexOf(QStringLiteral("SPECIES"));
    const qsizetype end = lineAfter(lines, QStringLiteral("END"), heading);
    QVERIFY(options > 0 && heading > options && end > heading);
    const QStringList block = lines.mid(heading, end - heading + 1);
    lines.remove(heading, end - heading + 1);
    for (qsizetype k = 0; k < block.size(); ++k) lines.insert(options + k, block[k]);
    const QString old = lines.join(QLatin1Char('\n'));
    QVERIFY(old.contains(QLatin1String("SPECIES\nH2      *")) && old.indexOf(QLatin1String("SPECIES")) < old.indexOf(QLatin1String("OPTIONS")));
    // The preprocessor refuses it.
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), old));
    {
      QTemporaryDir dir;
      const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
      QVERIFY2(run.started, "qelpre is not built");
      QVERIFY2(run.listing.contains(QLatin1String("Anormal End")) || run.listing.contains(QLatin1String("ERROR")),
               qPrintable(run.listing.right(1500)));
    }
    // Typed so: named with its line, not rewritten.
    QStringList notices;
    p.setSlipNotice([&notices](const QString& said) { notices << said; });
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    emit p.optionsChanged();
    QCOMPARE(config(p), old);
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].startsWith(QStringLiteral("Line %1 of the Config text (\"SPECIES\") stands above the OPTIONS "
                                                  "block of line %2")
                                       .arg(options + 1)
                                       .arg(options + block.size() + 1)),
             qPrintable(notices[0]));
    // Saved so and opened: mended.
    const QString file = session.file(QStringLiteral("above.qelkin"));
    QVERIFY(p.save(file));
    Starter home(&p, session.file(QStringLiteral("none.dat")));
    qelgui_test::LogCapture log;
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QVERIFY(home._loadProject(file));
    QCOMPARE(config(p), right);
    QCOMPARE(boxes.details.size(), 1);
    QVERIFY2(boxes.details[0].contains(QStringLiteral("The Config text held the SPECIES block above the OPTIONS block "
                                                      "(lines %1 to %2)")
                                           .arg(options + 1)
                                           .arg(options + block.size())),
             qPrintable(boxes.details[0]));
    QVERIFY(!p.isSaved());
    QCOMPARE(p.speciesNumberNote(QStringLiteral("5")), QStringLiteral("species OH"));
    takenByThePreprocessor(p, kExampleOrder);
  }

  // A comment line inside a block stays where it stood through a rewrite:
  // before the item that followed it (at the end of the block when that
  // item is gone), never read as an item.
  void commentsInsideTheBlocksStayComments_data() {
    QTest::addColumn<QString>("before");  // the line the comment is put before
    QTest::addColumn<QString>("after");   // how that line begins after the rewrite
    QTest::newRow("OPTIONS") << QStringLiteral("TIGN   99/") << QStringLiteral("TIGN    5/");
    QTest::newRow("SPECIES, second line") << QStringLiteral("H2O2    ,") << QStringLiteral("H2O2    ,N2      ,AR      ,");
    QTest::newRow("CONDITIONS") << QStringLiteral("T       =") << QStringLiteral("T       =");
    QTest::newRow("before END") << QStringLiteral("END\nCONDITIONS") << QStringLiteral("END");
  }
  void commentsInsideTheBlocksStayComments() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    Project p(opts);
    h2AirProject(p);
    const QString comment = QStringLiteral("**** a note of the user");
    QString text = config(p);
    QVERIFY(text.contains(QLatin1Char('\n') + before));
    text.replace(QLatin1Char('\n') + before, QLatin1Char('\n') + comment + QLatin1Char('\n') + before);
    QVERIFY(p.setExtra(QStringLiteral("CUSTOM_INP"), text));
    int asked = 0;
    qelgui_test::countOverwriteQuestions(p, asked, true);
    nodeOf(p, "TIGN")->value = QStringLiteral("5");
    emit p.optionsChanged();
    const QString written = config(p);
    const QStringList lines = written.split(QLatin1Char('\n'));
    QCOMPARE(lines.count(comment), 1);
    QVERIFY2(lines.value(lines.indexOf(comment) + 1).startsWith(after), qPrintable(written));
    QCOMPARE(speciesRead(written), kExampleOrder);
    QVERIFY2(written.contains(QLatin1String("\nTIGN    5/")), qPrintable(written));
  }
};

QELGUI_TEST_MAIN(NumberingTest)
#include "numbering_qtest.moc"
