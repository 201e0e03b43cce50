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
#include <QTreeWidget>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/settings.h"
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
      QCOMPARE(said.contains(QLatin1String(Project::kSpeciesMarksLost)), configLost);
      if (configLost) {
        // Right after the line that names the Config text.
        const QStringList lines = said.split(QLatin1Char('\n'));
        const qsizetype marks = lines.indexOf(QLatin1String(Project::kSpeciesMarksLost));
        QVERIFY(marks > 0);
        QVERIFY2(lines[marks - 1].contains(QLatin1String("Config text")), qPrintable(said));
      }
    }
  }
};

QELGUI_TEST_MAIN(NumberingTest)
#include "numbering_qtest.moc"
