// Numbers typed into the Options page of the bundled hydrogen-air case: focus
// and leaving a field never change it, what is typed is what the written
// fort.2 gives the preprocessor, and what is not a number is refused at the
// field with its reason.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/settings.h"
#include "gui/widgets/optiontree.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;
using qelgui_test::LogCapture;

namespace {

const QString kBuilt = QString::fromStdString(qelkin::testing::binary_dir() + "/gui/schemes.dat");

// The fort.2 line of one condition ("TEND    =    1.0E-3 ").
QString conditionLine(const Project& p, const QString& item) {
  const QString text = *const_cast<Project&>(p).pointerToExtra(QStringLiteral("CUSTOM_INP"));
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(item.leftJustified(8, QLatin1Char(' ')) + QLatin1Char('='))) return line;
  return QString();
}

// The value the preprocessor prints for a condition in its problem file.
double problemValue(const QString& fort3, const QString& label) {
  const qsizetype at = fort3.indexOf(label);
  if (at < 0) return -1.0;
  return fort3.mid(at + label.size()).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
}

}  // namespace

class EntryTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;
  QVector<Scheme*> loaded;

  // The fields of the page, by option name.
  static QMap<QString, OptionField*> fields(Settings& page) {
    QMap<QString, OptionField*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      if (auto* f = qobject_cast<OptionField*>(page.optionTree()->itemWidget(item, 1))) {
        out.insert(item->text(0).section(QLatin1Char(' '), 0, 0), f);
        f->setProperty("row", QVariant::fromValue(static_cast<void*>(item)));
      }
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < page.optionTree()->topLevelItemCount(); ++i) walk(page.optionTree()->topLevelItem(i));
    return out;
  }

  // The node of an option anywhere in the tree.
  static SchemeNode* nodeOf(const QVector<SchemeNode*>& list, const QString& name) {
    for (SchemeNode* n : list) {
      if (n->option != nullptr && n->option->name == name) return n;
      if (SchemeNode* c = nodeOf(n->children, name)) return c;
    }
    return nullptr;
  }

  static void showPage(Settings& page) {
    page.resize(900, 700);
    page.optionTree()->expandAll();
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page, qelgui_test::kWaitMs));
  }

  // Clicks a field as a user does: scrolled into view first.
  static void click(OptionField* f) {
    auto* tree = qobject_cast<QTreeWidget*>(f->parentWidget()->parentWidget());
    QVERIFY(tree != nullptr);
    tree->scrollToItem(static_cast<QTreeWidgetItem*>(f->property("row").value<void*>()));
    QCoreApplication::processEvents();
    QVERIFY(f->isVisible());
    QTest::mouseClick(f, Qt::LeftButton);
  }

  static void typeInto(OptionField* f, const QString& text) {
    click(f);
    QVERIFY(f->hasFocus());
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Backspace);
    QTest::keyClicks(f, text);
    QTest::keyClick(f, Qt::Key_Return);
  }

 private slots:
  void initTestCase() {
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
    QVERIFY2(QFileInfo::exists(kBuilt), qPrintable(kBuilt));
    loaded = Scheme::loadAll(kBuilt, opts);
    QVERIFY(!loaded.isEmpty());
  }
  void cleanupTestCase() {
    qDeleteAll(loaded);
    delete opts;
  }

  void clickingThroughChangesNothing() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    const QString before = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    Settings page(&p);
    showPage(page);
    const QMap<QString, OptionField*> all = fields(page);
    QVERIFY(all.size() >= 8);
    QMap<QString, QString> values;
    for (auto it = all.begin(); it != all.end(); ++it) values[it.key()] = it.value()->text();
    // Into every field and out again, by clicks; then once more with Return.
    for (OptionField* f : all) {
      click(f);
      QVERIFY(f->hasFocus());
    }
    for (OptionField* f : all) {
      click(f);
      QTest::keyClick(f, Qt::Key_Return);
    }
    page.optionTree()->setFocus();
    for (auto it = all.begin(); it != all.end(); ++it) {
      QCOMPARE(it.value()->text(), values[it.key()]);
      QCOMPARE(*it.value()->boundText(), values[it.key()]);
      QVERIFY(it.value()->refusal().isEmpty());
    }
    QCOMPARE(*p.pointerToExtra(QStringLiteral("CUSTOM_INP")), before);
  }

  void typedNumbersReachThePreprocessor_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::newRow("T 1000") << "BC_T" << "1000" << "T       =     1000. ";
    QTest::newRow("P 1.01325") << "BC_P" << "1.01325" << "P       =   1.01325 ";
    QTest::newRow("TEND 0.002") << "TEND" << "0.002" << "TEND    =     0.002 ";
    QTest::newRow("TEND 2e-3") << "TEND" << "2e-3" << "TEND    =     2.E-3 ";
    QTest::newRow("TEND 1.0E-03") << "TEND" << "1.0E-03" << "TEND    =   1.0E-03 ";
    QTest::newRow("NT 200") << "NT" << "200" << "NT      =      200. ";
    QTest::newRow("blanks around") << "BC_T" << "  1200.5 " << "T       =    1200.5 ";
    QTest::newRow("tiny exponent") << "TEND" << "1e-12" << "TEND    =    1.E-12 ";
    QTest::newRow("plain small") << "TEND" << "0.000001" << "TEND    =  0.000001 ";
    QTest::newRow("negative whole") << "NT" << "-5" << "NT      =       -5. ";
    QTest::newRow("nine digits") << "TEND" << "123456789" << "TEND    =123456789. ";
    QTest::newRow("exponent with zeros") << "TEND" << "1.0E-0003" << "TEND    = 1.0E-0003 ";
    // Longer than the field: the typed digits where idle zeros make the
    // length, else five significant digits.
    QTest::newRow("trailing zeros, bar") << "BC_P" << "1.013250000" << "P       =   1.01325 ";
    QTest::newRow("trailing zeros, time") << "TEND" << "0.00123456700" << "TEND    =.001234567 ";
    QTest::newRow("leading zeros") << "BC_T" << "0001000.000000" << "T       =1.0000E+03 ";
    QTest::newRow("long fraction") << "BC_N2" << "3.760000000000000" << "N2      =3.7600E+00 ";
    QTest::newRow("Fortran D, long") << "BC_T" << "1.00050000D+03" << "T       =1.0005E+03 ";
    QTest::newRow("too many digits") << "BC_T" << "1234.567890123" << "T       =1234.56789 ";
  }
  void typedNumbersReachThePreprocessor() {
    QFETCH(QString, option);
    QFETCH(QString, typed);
    QFETCH(QString, line);
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    Settings page(&p);
    showPage(page);
    OptionField* f = fields(page).value(option);
    QVERIFY2(f != nullptr, qPrintable(option));
    typeInto(f, typed);
    QCOMPARE(f->text(), typed);
    QCOMPARE(*f->boundText(), typed.trimmed());
    page.optionTree()->setFocus();  // leaving the field keeps it
    QCOMPARE(f->text(), typed.trimmed());
    QCOMPARE(conditionLine(p, line.left(8).trimmed()), line);
    // ... and the preprocessor takes the file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    QVERIFY2(run.exitCode == 0, qPrintable(run.listing.right(1500)));
  }

  // Whole numbers typed into every number field of the conditions and of the
  // wall (TSURR 300, T 1100, NT 100, ...) are read by the preprocessor's
  // column rules as typed: columns 10-19 of the item line in E10.2, where a
  // number without a point would be read with two implied decimals (300 as
  // 3.00).
  void wholeNumbersTypedAreReadAsTyped() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    SchemeNode* group = p.getNodes()[0];
    for (const char* name : {"WALL", "S/V", "TSURR", "C"}) {
      SchemeNode* n = nodeOf(p.getNodes(), QLatin1String(name));
      if (n == nullptr) n = p.addOption(p.getOption(QLatin1String(name)), group);
      QVERIFY2(n != nullptr, name);
      n->value = QStringLiteral("1");
      n->enabled = true;
    }
    Settings page(&p);
    showPage(page);
    const QMap<QString, OptionField*> all = fields(page);
    // The number typed into each field, and the key its line carries.
    QMap<QString, double> typed;
    int k = 0;
    for (auto it = all.begin(); it != all.end(); ++it) {
      const OOption* o = p.getOption(it.key());
      if (o == nullptr || o->configType == OOption::Option || !Project::isForThePreprocessor(o->name)) continue;
      const QMap<QString, int> chosen{{QStringLiteral("TSURR"), 300}, {QStringLiteral("BC_T"), 1100},
                                      {QStringLiteral("NT"), 100},     {QStringLiteral("TEND"), 2},
                                      {QStringLiteral("TSTA"), 0},     {QStringLiteral("BC_P"), 20}};
      const int value = chosen.value(o->name, 3 + 7 * k++);
      typeInto(it.value(), QString::number(value));
      QVERIFY2(it.value()->refusal().isEmpty(), qPrintable(o->name));
      QString key = o->configType == OOption::BoundaryCondition ? o->name.mid(3) : o->name;
      if (key == QLatin1String("C")) key = QStringLiteral("CHT1");
      typed.insert(key, value);
    }
    page.optionTree()->setFocus();
    for (const char* key : {"TSURR", "T", "NT", "S/V", "CHT1", "P", "H2", "O2"})
      QVERIFY2(typed.contains(QLatin1String(key)), key);
    // Each item line of the CONDITIONS and HEATTRANS blocks, read by columns.
    const QString text = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    QMap<QString, double> read;
    QString block;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (line == QLatin1String("CONDITIONS") || line == QLatin1String("HEATTRANS")) {
        block = line;
        continue;
      }
      if (line.startsWith(QLatin1String("END"))) block.clear();
      if (block.isEmpty()) continue;
      const QString key = line.left(8).trimmed();
      QString field = line.mid(9, 10);
      field.remove(QLatin1Char(' '));
      // E10.2: the digits before the exponent carry two implied decimals
      // unless the field holds a point.
      const qsizetype e = field.indexOf(QRegularExpression(QStringLiteral("[EeDd]|(?<=\\d)[+-]")));
      const QString mantissa = e < 0 ? field : field.left(e);
      const QString exponent = e < 0 ? QString() : field.mid(e).remove(QRegularExpression(QStringLiteral("^[EeDd]")));
      double value = mantissa.toDouble();
      if (!mantissa.contains(QLatin1Char('.'))) value /= 100.0;
      if (!exponent.isEmpty()) value *= std::pow(10.0, exponent.toInt());
      read.insert(key, value);
    }
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
      QVERIFY2(read.contains(it.key()), qPrintable(it.key() + QLatin1Char('\n') + text));
      QVERIFY2(read.value(it.key()) == it.value(),
               qPrintable(QStringLiteral("%1 typed %2, read %3")
                              .arg(it.key())
                              .arg(it.value())
                              .arg(read.value(it.key()))));
    }
  }

  void notANumberIsRefusedAtTheField_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("word") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("mask remains") << ".E";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("exponent only") << "E5";
    QTest::newRow("too large") << "1E400";
  }
  void notANumberIsRefusedAtTheField() {
    QFETCH(QString, typed);
    LogCapture log;
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    Settings page(&p);
    showPage(page);
    OptionField* f = fields(page).value(QStringLiteral("TEND"));
    QVERIFY(f != nullptr);
    const QString kept = *f->boundText();
    const QString line = conditionLine(p, QStringLiteral("TEND"));
    typeInto(f, typed);
    QCOMPARE(*f->boundText(), kept);
    QVERIFY(!f->refusal().isEmpty());
    QVERIFY(f->toolTip().contains(f->refusal()));
    QVERIFY(f->styleSheet().contains(QLatin1String("background")));
    page.optionTree()->setFocus();
    QCOMPARE(f->text(), typed);  // still in view, marked, with its reason
    QCOMPARE(conditionLine(p, QStringLiteral("TEND")), line);
    // A number afterwards is taken and clears the mark.
    typeInto(f, QStringLiteral("5e-4"));
    QCOMPARE(*f->boundText(), QStringLiteral("5e-4"));
    QVERIFY(f->refusal().isEmpty());
    QVERIFY(f->styleSheet().isEmpty());
  }

  // MOLE stands without a value in the case's fort.2, which the preprocessor
  // reads as 1: the page shows that entry, and writing changes nothing.
  void optionWithoutValueShowsWhatThePreprocessorReads() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    Settings page(&p);
    QComboBox* mole = nullptr;
    for (QWidget* w : page.optionTree()->widgets())
      if (auto* c = qobject_cast<OptionCombo*>(w); c && *c->boundText() == QStringLiteral("on")) mole = c;
    QVERIFY(mole != nullptr);
    QCOMPARE(mole->currentText(), QStringLiteral("Mole fractions"));
    QCOMPARE(mole->currentData().toString(), QStringLiteral("1"));
  }

  // With option WALL the wall data go into the block the preprocessor reads
  // them from; the items it does not know are never written.
  void wallDataWhereThePreprocessorReadsThem() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    SchemeNode* group = p.getNodes()[0];
    const struct {
      const char* name;
      const char* value;
    } items[] = {{"WALL", "1"}, {"BLOWBY", "1"}, {"S/V", "238"},    {"TSURR", "300"},
                 {"C", "2e3"},  {"VPIST", "12"}, {"FLOWPA", "0.5"}};
    for (const auto& it : items) {
      SchemeNode* n = p.addOption(p.getOption(QLatin1String(it.name)), group);
      QVERIFY2(n != nullptr, it.name);
      n->value = QLatin1String(it.value);
      n->enabled = true;
    }
    p.generateFiles();
    const QString text = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    const qsizetype cond = text.indexOf(QLatin1String("\nCONDITIONS\n"));
    const qsizetype heat = text.indexOf(QLatin1String("\nHEATTRANS\nS/V     =      238. \nTSURR   =      300. \n"
                                                      "CHT1    =      2.E3 \nEND\n"));
    if (!(cond > 0 && heat > cond)) qWarning().noquote() << text.right(400);
    QVERIFY(cond > 0 && heat > cond);
    for (const char* absent : {"VPIST", "FLOWPA", "BLOWBY", "\nC       ="})
      QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    QVERIFY(text.contains(QLatin1String("WALL    1/")));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    QVERIFY2(run.exitCode == 0, qPrintable(run.listing.right(1500)));
    const QString& fort3 = run.fort3;
    // The problem file's wall record: surface temperature, S/V, CHT1, CHT2,
    // in the short fields and once more in full.
    const qsizetype at = fort3.indexOf(QLatin1String(" TS,SV,CH"));
    QVERIFY(at >= 0);
    const QStringList wallValues =
        fort3.mid(at + 9, fort3.indexOf(QLatin1Char('\n'), at) - at - 9).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(wallValues.size(), 8);
    for (int k : {0, 4}) {
      QCOMPARE(wallValues[k].toDouble(), 300.0);
      QCOMPARE(wallValues[k + 1].toDouble(), 238.0);
      QCOMPARE(wallValues[k + 2].toDouble(), 2000.0);
    }
  }

  void optionNumberFitsItsColumns() {
    OOption o;
    o.type = 2;
    o.configType = OOption::Option;
    o.inputMask = QStringLiteral("000");
    QVERIFY(OptionField::refusalFor(&o, QStringLiteral("8")).isEmpty());
    QVERIFY(OptionField::refusalFor(&o, QStringLiteral("99")).isEmpty());
    // The value's three columns (I3) hold 999 and -99, not more.
    QVERIFY(OptionField::refusalFor(&o, QStringLiteral("999")).isEmpty());
    QVERIFY(OptionField::refusalFor(&o, QStringLiteral("-99")).isEmpty());
    QVERIFY(!OptionField::refusalFor(&o, QStringLiteral("1000")).isEmpty());
    QVERIFY(!OptionField::refusalFor(&o, QStringLiteral("-100")).isEmpty());
    QVERIFY(!OptionField::refusalFor(&o, QStringLiteral("1.5")).isEmpty());
    o.inputMask = QStringLiteral(">AAA");  // not a number: anything goes
    QVERIFY(OptionField::refusalFor(&o, QStringLiteral("abc")).isEmpty());
  }

  // What the page writes is read back by the preprocessor as typed.
  void preprocessorReadsTheTypedValues() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    Settings page(&p);
    showPage(page);
    const QMap<QString, OptionField*> all = fields(page);
    typeInto(all.value(QStringLiteral("BC_T")), QStringLiteral("1000"));
    typeInto(all.value(QStringLiteral("BC_P")), QStringLiteral("1.01325"));
    typeInto(all.value(QStringLiteral("TEND")), QStringLiteral("2e-3"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    QCOMPARE(run.exitCode, 0);
    const QString& fort3 = run.fort3;
    QCOMPARE(problemValue(fort3, QStringLiteral("T(K)    :")), 1000.0);
    // The problem file prints four digits.
    QCOMPARE(problemValue(fort3, QStringLiteral("P(PA)   :")), 1.013e5);
    const QString tb = fort3.mid(fort3.indexOf(QLatin1String("TB,TE,NT")) + 8).trimmed();
    QCOMPARE(tb.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toDouble(), 2e-3);
  }

  // Every option of the catalogue at its last choice: the options fill more
  // than one line of seven items (70 columns), each value in the columns the
  // preprocessor reads, which takes the file and shows the chosen values.
  void allOptionsOnTheirLinesReachThePreprocessor() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    SchemeNode* group = p.getNodes()[0];
    int count = 0;
    for (const OGroup& g : opts->getGroups())
      for (const OOption& o : g.options) {
        // Complex wall reactions need a mechanism that has them, the
        // transport properties a database fort.1 the case does not bring;
        // the wall makes a zone model, for which the preprocessor refuses the
        // sensitivities chosen here; local sensitivities cannot be combined
        // with the global ones, nor the exothermic centre with a prescribed
        // temperature profile (the preprocessor refuses both pairs, as the
        // engine does).
        if (o.configType != OOption::Option || o.name == QLatin1String("COMPLX") || o.name == QLatin1String("TRANSP") ||
            o.name == QLatin1String("WALL") || o.name == QLatin1String("LSENS") || o.name == QLatin1String("TPRO"))
          continue;
        SchemeNode* n = nodeOf(p.getNodes(), o.name);
        if (n == nullptr) n = p.addOption(p.getOption(o.name), group);
        QVERIFY2(n != nullptr, qPrintable(o.name));
        // The last numbered choice of a menu, 99 in a number field, else on.
        n->value = o.type == 2 ? QStringLiteral("99") : QStringLiteral("on");
        for (const OValue& v : o.values)
          if (v.value.toInt() > 0) n->value = v.value;
        n->enabled = true;
        if (Project::isForThePreprocessor(o.name)) ++count;
      }
    for (const char* wall : {"S/V", "TSURR", "C"}) {
      SchemeNode* n = nodeOf(p.getNodes(), QLatin1String(wall));
      if (n == nullptr) n = p.addOption(p.getOption(QLatin1String(wall)), group);
      QVERIFY2(n != nullptr, wall);
      n->value = p.getOption(QLatin1String(wall))->defaultValue;
      n->enabled = true;
    }
    QVERIFY(count > 7);
    p.generateFiles();
    const QString text = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));
    const QString block = text.section(QStringLiteral("OPTIONS\n"), 1).section(QStringLiteral("\nEND\n"), 0, 0);
    const QStringList lines = block.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), (count + 6) / 7);
    for (const QString& line : lines) QCOMPARE(line.size(), 70);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    QVERIFY2(run.exitCode == 0, qPrintable(run.listing.right(1500)));
    for (const char* shown : {"TIgnit.  99", "Center    3", "Mole      2", "STOMech   4", "ISens.    2"})
      QVERIFY2(run.listing.contains(QLatin1String(shown)), shown);
  }

  // "on" is no number of a condition: the preprocessor reads a blank field as
  // zero, and hydrogen-air with "on" typed for H2 ran as air alone. "off", in
  // any case, leaves the condition out of the file ("OFF" was written as the
  // text and the preprocessor stopped on an unreadable line of fort.10).
  void onAndOffInAConditionField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("line");
    QTest::newRow("on") << "on" << true << "N2      =      3.76 ";
    QTest::newRow("ON") << "ON" << true << "N2      =      3.76 ";
    QTest::newRow("off") << "off" << false << "";
    QTest::newRow("OFF") << "OFF" << false << "";
    QTest::newRow("Off") << "Off" << false << "";
  }
  void onAndOffInAConditionField() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, line);
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    Settings page(&p);
    showPage(page);
    OptionField* f = fields(page).value(QStringLiteral("BC_N2"));
    QVERIFY(f != nullptr);
    typeInto(f, typed);
    QCOMPARE(!f->refusal().isEmpty(), refused);
    QCOMPARE(conditionLine(p, QStringLiteral("N2")), line);
  }

  // A condition stored as "on" reaches the preprocessor as the text it is,
  // which refuses the line, not as a blank field read as zero.
  void storedOnOfAConditionIsNoZero() {
    Project p(opts, nullptr);
    p.newProject(loaded[0]);
    SchemeNode* h2 = nodeOf(p.getNodes(), QStringLiteral("BC_H2"));
    QVERIFY(h2 != nullptr);
    h2->value = QStringLiteral("on");
    p.generateFiles();
    QCOMPARE(conditionLine(p, QStringLiteral("H2")), QStringLiteral("H2      =        on "));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    QVERIFY(run.exitCode != 0);
  }
};

QELGUI_TEST_MAIN(EntryTest)
#include "entry_qtest.moc"
