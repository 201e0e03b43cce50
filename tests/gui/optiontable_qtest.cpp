// The Options page against the preprocessor's own tables: every option of
// the page's description names one option of the preprocessor's option
// table (as its OPTIONS reader compares names), every value the page can
// write is one the preprocessor takes, and a menu offers every value its
// option takes; every condition of the page is a key of the block it is
// written to.  A change of either side that the other does not follow fails
// here.

#include <QSet>
#include <QtTest>
#include <map>
#include <string>

#include "diviva/problem/options.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "qelpre/input/keywords.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;
namespace opt = diviva::opt;

namespace {

// The values that the three columns of an option's value can hold.
constexpr int kLowest = -99, kHighest = 999;

// The values option k takes as the preprocessor reads them (a value
// written as 0 is taken as 1, so 0 is none of them).
QSet<int> takenValues(int k) {
  QSet<int> out;
  for (int v = kLowest; v <= kHighest; ++v)
    if (v != 0 && opt::takes(k, v)) out.insert(v);
  return out;
}

// Options that the preprocessor takes with any value: the page switches
// them on (1); what the other values mean is not the table's.
bool takesEveryValue(int k) { return takenValues(k).size() == kHighest - kLowest; }

QString sorted(const QSet<int>& values) {
  QList<int> list(values.begin(), values.end());
  std::sort(list.begin(), list.end());
  QStringList out;
  for (int v : list) out << QString::number(v);
  return out.join(QLatin1Char(' '));
}

QSet<int> range(int low, int high) {
  QSet<int> out;
  for (int v = low; v <= high; ++v) out.insert(v);
  return out;
}

}  // namespace

class OptionTableTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml"))); }

  // Each option row names one option of the preprocessor, and no two rows
  // the same; the rows the preprocessor does not know are kept in the
  // project only (the page greys them).
  void everyOptionNamesOneOptionOfThePreprocessor() {
    QMap<int, QString> named;
    QStringList projectOnly;
    for (const OGroup& g : opts.getGroups()) {
      for (const OOption& o : g.options) {
        if (o.configType != OOption::Option) continue;
        if (!Project::isForThePreprocessor(o.name)) {
          projectOnly << o.name;
          continue;
        }
        // The name as the page writes it, in the six columns of an item.
        const int k = qelpre::option_named(o.name.left(6).toStdString());
        QVERIFY2(k > 0, qPrintable(o.name + QStringLiteral(" is no option of the preprocessor")));
        QVERIFY2(!named.contains(k), qPrintable(o.name + QStringLiteral(" and ") + named.value(k) +
                                                QStringLiteral(" name one option")));
        named.insert(k, o.name);
      }
    }
    QCOMPARE(projectOnly, QStringList{QStringLiteral("BLOWBY")});
    QCOMPARE(named.size(), 16);
  }

  // A menu offers the values its option takes, each of them, and nothing
  // else ("on" writes the name alone, taken as 1). An option the page
  // only switches on takes 1; the values it leaves to the Config text are
  // those of the table below, and the options that take any value.
  void everyMenuOffersTheValuesItsOptionTakes() {
    // Values the page does not offer, on purpose: the detonation model of
    // TProfile 2 and the global reactions without the check against the
    // COMP block (negative Complx) are set in the Config text.
    const std::map<QString, QSet<int>> leftToTheText = {{QStringLiteral("TPRO"), {2}},
                                                        {QStringLiteral("COMPLX"), range(-99, -1)}};
    const QString on = tr_(QStringLiteral("ON")), off = tr_(QStringLiteral("OFF"));
    QStringList anyValue;
    int menus = 0;
    for (const OGroup& g : opts.getGroups()) {
      for (const OOption& o : g.options) {
        if (o.configType != OOption::Option || o.type != 1 || !Project::isForThePreprocessor(o.name)) continue;
        ++menus;
        const int k = qelpre::option_named(o.name.left(6).toStdString());
        QSet<int> offered;
        for (const OValue& v : o.values) {
          if (v.value == off) continue;
          // The value as the page writes it: three columns, blank for "on".
          const QString written = v.value == on ? QString() : v.value.trimmed();
          QVERIFY2(written.size() <= 3, qPrintable(o.name + QLatin1Char(' ') + written));
          bool whole = true;
          const int value = written.isEmpty() ? 0 : written.toInt(&whole);
          QVERIFY2(whole, qPrintable(o.name + QStringLiteral(" offers ") + written));
          const int taken = opt::taken_as(value);
          QVERIFY2(opt::takes(k, taken), qPrintable(o.name + QStringLiteral(" offers ") + QString::number(taken) +
                                                    QStringLiteral(", which the preprocessor refuses")));
          offered.insert(taken);
        }
        if (takesEveryValue(k)) {
          anyValue << o.name;
          continue;
        }
        QSet<int> want = takenValues(k);
        if (const auto left = leftToTheText.find(o.name); left != leftToTheText.end()) want -= left->second;
        QVERIFY2(offered == want, qPrintable(o.name + QStringLiteral(" offers ") + sorted(offered) +
                                             QStringLiteral("; the preprocessor takes ") + sorted(want)));
      }
    }
    QCOMPARE(anyValue, (QStringList{QStringLiteral("EXTRA"), QStringLiteral("NOCH")}));
    QCOMPARE(menus, 15);
  }

  // Option WALL: its menu offers the heat transfer laws 1 to 5 that the
  // engine computes, and "off".
  void wallOffersTheLawsTheEngineComputes() {
    const OOption* wall = opts.getOption(QStringLiteral("WALL"));
    QVERIFY(wall != nullptr);
    QStringList values;
    for (const OValue& v : wall->values) values << v.value;
    QCOMPARE(values, (QStringList{"1", "2", "3", "4", "5", tr_(QStringLiteral("OFF"))}));
  }

  // A field of an option (the species number of TIGN) accepts exactly the
  // values its option takes that its three columns hold, and its input mask
  // lets the highest of them be typed.
  void anOptionFieldAcceptsTheValuesItsOptionTakes() {
    int fields = 0;
    for (const OGroup& g : opts.getGroups()) {
      for (const OOption& o : g.options) {
        if (o.configType != OOption::Option || o.type != 2) continue;
        ++fields;
        const int k = qelpre::option_named(o.name.left(6).toStdString());
        QVERIFY(k > 0);
        int highest = kLowest;
        for (int v = kLowest; v <= kHighest; ++v) {
          const bool takes = opt::takes(k, opt::taken_as(v));
          if (takes) highest = v;
          QVERIFY2(Project::valueRefusal(&o, QString::number(v)).isEmpty() == takes,
                   qPrintable(o.name + QLatin1Char(' ') + QString::number(v) + QStringLiteral(": ") +
                              Project::valueRefusal(&o, QString::number(v))));
        }
        QVERIFY(!Project::valueRefusal(&o, QString::number(kHighest + 1)).isEmpty());
        QVERIFY2(o.inputMask.size() >= QString::number(highest).size(), qPrintable(o.inputMask));
      }
    }
    QCOMPARE(fields, 1);
    // The reason names the values taken.
    const OOption* tign = opts.getOption(QStringLiteral("TIGN"));
    QCOMPARE(Project::valueRefusal(tign, QStringLiteral("-5")),
             QStringLiteral("-5 is no value of this option: the preprocessor takes 0 to 999 here."));
    QCOMPARE(Project::valueRefusal(tign, QStringLiteral("150")), QString());
  }

  // Each condition row is a key of the block it is written to: CONDITIONS,
  // or HEATTRANS for the wall's rows (C as CHT1); the rows the preprocessor
  // does not know stay in the project.
  void everyConditionIsAKeyOfItsBlock() {
    namespace kw = qelpre::keywords;
    QStringList projectOnly;
    int rows = 0;
    for (const OGroup& g : opts.getGroups()) {
      for (const OOption& o : g.options) {
        if (o.configType != OOption::Condition) continue;
        if (!Project::isForThePreprocessor(o.name)) {
          projectOnly << o.name;
          continue;
        }
        ++rows;
        const bool wall = Project::isWallItem(o.name);
        const QString written = o.name == QLatin1String("C") ? QStringLiteral("CHT1") : o.name;
        const kw::Block& block = kw::block_named(wall ? "HEATTRANS" : "CONDITIONS");
        QVERIFY2(kw::key_of(block, written.toStdString()) != nullptr,
                 qPrintable(written + QStringLiteral(" is no key of ") + QString::fromUtf8(block.name.data(), static_cast<qsizetype>(block.name.size()))));
      }
    }
    QCOMPARE(projectOnly, (QStringList{QStringLiteral("VPIST"), QStringLiteral("FLOWPA")}));
    QCOMPARE(rows, 11);
  }

 private:
  Options opts;
};

QELGUI_TEST_MAIN(OptionTableTest)
#include "optiontable_qtest.moc"
