// Damaged and hostile files the front end reads (project and scheme files,
// the texts they keep): each one is refused or cut short with a message in
// the log, never a crash, a hang or a huge allocation.  The fixtures are
// inputs the fuzz targets of these readers once failed on.

#include <QTemporaryDir>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;
using qelgui_test::LogCapture;

namespace {

QByteArray fixture(const char* name) {
  const QByteArray bytes = qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/hostile/") + name);
  if (bytes.isEmpty()) qFatal("fixture %s missing", name);
  return bytes;
}

}  // namespace

class HostileTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;

 private slots:
  void initTestCase() {
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  // A project file whose groups nest 70 deep: the tree is read down to the
  // deepest level the program handles; the deeper nodes are left out with a
  // message.  (A chain of 50000 such groups once took a minute to read and
  // then overflowed the stack when the project was saved.)
  void treeDeeperThanTheProgramHandles() {
    LogCapture log;
    const QVector<Scheme*> read = Scheme::loadAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/hostile/deep_tree.qelkin"), opts);
    QCOMPARE(read.size(), 1);
    int depth = 0;
    for (const QVector<SchemeNode*>* level = &read[0]->getNodes(); !level->isEmpty(); level = &level->first()->children) {
      QCOMPARE(level->size(), 1);
      QCOMPARE(level->first()->name, QStringLiteral("g%1").arg(depth + 1));
      ++depth;
    }
    QCOMPARE(depth, Scheme::kMaxDepth + 1);
    const QStringList warnings = log.lines(2);
    QCOMPARE(warnings.size(), 6);
    QCOMPARE(warnings[0], QStringLiteral("Scheme::_loadNodes(). Cannot load Node # 66 , \"g66\" . It lies deeper than 64 "
                                         "levels in the tree. Skipped. "));
    QCOMPARE(warnings[4], QStringLiteral("Scheme::_loadNodes(). Cannot load Node # 70 , \"g70\" . It refers to "
                                         "non-existing parent # 69 . Skipped. "));
    QCOMPARE(warnings[5], QStringLiteral("5 of the 70 groups and options that the file holds for the Options page could "
                                         "not be read: the Options page shows the project without them. "));
    // What was read is saved and read back whole.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("deep.qelkin"));
    QVERIFY(read[0]->save(file));
    const QVector<Scheme*> again = Scheme::loadAll(file, opts);
    QCOMPARE(again.size(), 1);
    QCOMPARE(Scheme::_nodesCount(again[0]->getNodes()), Scheme::kMaxDepth + 1);
    qDeleteAll(again);
    qDeleteAll(read);
  }

  // Node records with the same number: the first one is kept.  A node under
  // an option node is left out too (it was kept, but the saved scheme did
  // not count it, so the project saved from the file could not be read).
  void nodesWithTheSameNumber() {
    LogCapture log;
    Project p(opts);
    QVERIFY(p.load(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/hostile/same_numbers.qelkin")));
    QCOMPARE(p.getNodes().size(), 1);
    const SchemeNode* first = p.getNodes()[0];
    QCOMPARE(first->name, QStringLiteral("first"));
    QCOMPARE(first->children.size(), 2);
    QCOMPARE(first->children[1]->option->name, QStringLiteral("TEND"));
    QVERIFY(first->children[1]->children.isEmpty());
    QCOMPARE(log.lines(2).filter(QStringLiteral("Scheme::_loadNodes")),
             (QStringList{QStringLiteral("Scheme::_loadNodes(). Cannot load Node # 1 , \"second\" . Another node has "
                                         "the same number. Skipped. "),
                          QStringLiteral("Scheme::_loadNodes(). Cannot load Node # 4 , \"under an option\" . Its parent "
                                         "# 3 is not a group. Skipped. "),
                          QStringLiteral("Scheme::_loadNodes(). Cannot load Node # 5 , \"below that\" . It refers "
                                         "to non-existing parent # 4 . Skipped. ")}));
    // Saved and read back whole.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("same.qelkin"));
    QVERIFY(p.save(file));
    Project q(opts);
    QVERIFY(q.load(file));
    QCOMPARE(Scheme::_nodesCount(q.getNodes()), 3);
  }

  // An extra whose identifier is spelt with small letters counts for the
  // catalogue file of that name: the catalogue's extra was added beside it,
  // and the saved copy then read back with the catalogue's text in its place.
  void extraNamedInSmallLetters() {
    const QString input = QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/hostile/lower_case_extra.qelkin");
    QVector<Scheme*> read = Scheme::loadAll(input, opts);
    QCOMPARE(read.size(), 1);
    const auto kept = [](const Scheme& s) {
      QStringList texts;
      for (const SchemeExtra& e : s.getExtras())
        if (e.id.compare(QLatin1String("CUSTOM_INP"), Qt::CaseInsensitive) == 0) texts << e.id + QLatin1Char('=') + e.text;
      return texts;
    };
    QCOMPARE(kept(*read[0]), QStringList{QStringLiteral("Custom_Inp=OPTIONS\nEND\n")});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lower.qelkin"));
    QVERIFY(read[0]->save(file));
    qDeleteAll(read);
    read = Scheme::loadAll(file, opts);
    QCOMPARE(read.size(), 1);
    QCOMPARE(kept(*read[0]), QStringList{QStringLiteral("Custom_Inp=OPTIONS\nEND\n")});
    qDeleteAll(read);
  }

  // What a box shows of many problems: the first three of each kind (lines
  // that differ in numbers and quoted names only) and twelve in all, with
  // the others counted.
  void aBoxShowsTheFirstFewProblemsOfEachKindAndCountsTheRest_data() {
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("shown");
    const auto node = [](int i) { return QStringLiteral("Cannot load Node # %1 , \"g%1\" . Skipped.").arg(i); };
    QStringList fewKinds{QStringLiteral("The text \"A\" fails its check.")};
    for (int i = 1; i <= 1000; ++i) fewKinds << node(i);
    fewKinds << QStringLiteral("The file ends early.");
    QTest::newRow("one of each") << QStringList{node(1), QStringLiteral("other")}
                                 << QStringList{node(1), QStringLiteral("other")};
    QTest::newRow("three of a kind") << QStringList{node(1), node(2), node(3)} << QStringList{node(1), node(2), node(3)};
    QTest::newRow("a thousand of a kind")
        << fewKinds
        << QStringList{QStringLiteral("The text \"A\" fails its check."), node(1), node(2), node(3),
                       QStringLiteral("... and 997 more like the one above: the log lists every one."),
                       QStringLiteral("The file ends early.")};
    QStringList manyKinds, firstTwelve;
    for (int i = 0; i < 20; ++i) manyKinds << QStringLiteral("kind %1").arg(QChar(u'a' + i));
    firstTwelve = manyKinds.mid(0, 12);
    firstTwelve << QStringLiteral("... and 8 more problems: the log lists every one.");
    QTest::newRow("twenty kinds") << manyKinds << firstTwelve;
  }
  void aBoxShowsTheFirstFewProblemsOfEachKindAndCountsTheRest() {
    QFETCH(QStringList, problems);
    QFETCH(QStringList, shown);
    QCOMPARE(boundedProblems(problems), shown);
  }

  // The settings text of a project file: a value whose kind a project never
  // stores, here a list of texts announcing 2^31 - 1 of them, is not read;
  // the settings before it are.
  void settingsOfAKindNeverStored() {
    LogCapture log;
    Project p(opts);
    p.addExtra(QStringLiteral("SETTINGS"), QString::fromLatin1(fixture("settings_huge_list.bin").toBase64()));
    QVERIFY(!p.hasSetting(QStringLiteral("curves")));
    QCOMPARE(p._settingsList().size(), 1);
    QCOMPARE(p.getSetting(QStringLiteral("Width")).toInt(), 3);
    QVERIFY(log.lines(1).contains(QStringLiteral(
        "Project::_settingsList(). The setting \"curves\" holds a value of kind 11 that a project does not "
        "store, or more elements than the file holds. ")));
    // The user is told what it means in the words of the pages.
    QVERIFY(log.lines(2).contains(QStringLiteral(
        "Part of the curves chosen on the Graph 2D page is damaged and could not be read: choose the curves there "
        "again. ")));
    // The kinds the program stores still come back.
    p.setSetting(QStringLiteral("Graph"), QStringList{QStringLiteral("t(s)"), QStringLiteral("T(K)")});
    p.setSetting(QStringLiteral("Width"), 2.5f);
    p.setSetting(QStringLiteral("None"), QVariant());
    QCOMPARE(p.getSetting(QStringLiteral("Graph")).toStringList(),
             (QStringList{QStringLiteral("t(s)"), QStringLiteral("T(K)")}));
    QCOMPARE(p.getSetting(QStringLiteral("Width")).toFloat(), 2.5f);
    QCOMPARE(p._settingsList().size(), 3);
  }
};

QELGUI_TEST_MAIN(HostileTest)
#include "hostile_qtest.moc"
