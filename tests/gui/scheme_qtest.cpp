// Scheme model and the scheme data file.

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "gui/core/options.h"
#include "gui/core/scheme.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;
using qelgui_test::LogCapture;

// Checks how a scheme keeps its group tree, species, boundary options and extra texts, and how
// these survive copying, saving and loading. One option catalogue, loaded before the first test,
// is shared by the tests, while the schemes and temporary folders are made afresh in them. The
// round-trip tests build a scheme with fill, pass it through copy or a file, and compare the text
// that dump makes of both sides. The tests for damaged or foreign files write the bytes by hand
// with QDataStream, then look at what loadAll returns and at what LogCapture caught.
class SchemeTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;

  // A scheme with a group tree, species, a boundary-condition node and extras.
  void fill(Scheme& s) {
    // The order of the calls below matters: nodes are numbered as they are made, so Chemistry is
    // 1, Sub 2, VPRO 3, BC_H2 4 and TEND 5. Other tests fetch the boundary node as getNode(4), so
    // a node added earlier here would break them.
    s.setName(QStringLiteral("Ignition"), QStringLiteral("H2 in air"));
    QVERIFY(s.addSpecies(QStringLiteral(" h2 ")));
    QVERIFY(s.addSpecies(QStringLiteral("O2")));
    QVERIFY(s.addSpecies(QStringLiteral("n2")));
    SchemeNode* g = s.addGroup(QStringLiteral("Chemistry"));
    SchemeNode* sub = s.addGroup(QStringLiteral("Sub"), g);
    // The last two arguments place VPRO before Sub among the children of Chemistry, so the order
    // of the children differs from the order of their numbers and a round trip has to keep both.
    SchemeNode* o = s.addOption(opts->getOption(QStringLiteral("VPRO")), g, sub, false);
    o->value = QStringLiteral("on");
    // BC_H2 comes from the scheme, not from the catalogue: it exists only because the species H2
    // was added above.
    SchemeNode* bc = s.addOption(s.getOption(QStringLiteral("BC_H2")), sub);
    bc->value = QStringLiteral("2.0");
    bc->enabled = true;
    s.addOption(opts->getOption(QStringLiteral("TEND")), nullptr);
    // The line break and the accented letter make the round trip prove more than plain one-line
    // ASCII.
    s.setExtra(QStringLiteral("mechanism"), QStringLiteral("H2+O2=2OH   1.0E13 0.0 0.0\n\u00e9"));
    SchemeExtra e;
    e.id = QStringLiteral(" results ");
    e.detail = QStringLiteral("Stored results");
    e.text = QStringLiteral("t(s) 1 2 3");
    e.setFlag(SchemeExtra::Shown, true);
    QVERIFY(s.addExtra(e));
    // addExtra changes the caller's object too: the identifier comes back trimmed and in upper
    // case.
    QCOMPARE(e.id, QStringLiteral("RESULTS"));
  }

  // Turns a scheme into text so that two of them can be compared with one QCOMPARE. Parents and
  // options are written as numbers and names, not as pointers, because the pointers differ between
  // a scheme and its copy.
  static QString dump(const Scheme& s) {
    QString out = s.getName() + QLatin1Char('|') + s.getDescription() + QLatin1Char('|') +
                  s.getSpecies().join(QLatin1Char(',')) + QLatin1Char('\n');
    // A std::function, since the lambda has to call itself by name. It captures by reference and
    // is used only while dump runs.
    std::function<void(const QVector<SchemeNode*>&, int)> walk = [&](const QVector<SchemeNode*>& l, int depth) {
      for (const SchemeNode* n : l) {
        // Numbers start at 1, so parent 0 can stand for a top-level node. The depth gives the
        // indent: none at the top, one space for a child, two for a grandchild.
        out += QStringLiteral("%1#%2 %3 g%4 e%5 [%6] =%7 parent%8\n")
                   .arg(QString(depth, QLatin1Char(' ')))
                   .arg(n->id)
                   .arg(n->name)
                   .arg(n->isGroup)
                   .arg(n->enabled)
                   .arg(n->option ? n->option->name : QString())
                   .arg(n->value)
                   .arg(n->parent ? n->parent->id : 0);
        walk(n->children, depth + 1);
      }
    };
    walk(s.getNodes(), 0);
    // The text is put in last, so a percent sign with a number inside it is not taken for a
    // placeholder by a later arg call.
    for (const SchemeExtra& e : s.getExtras())
      out += QStringLiteral("%1|%2|%3|%4|%5\n").arg(e.id, e.detail, e.fileName).arg(e.flags).arg(e.text);
    return out;
  }

 private slots:
  void initTestCase() {
    // Qt Test runs this slot once before the tests and skips them if it fails, so they may use
    // opts without checking it. Nodes point at options of this catalogue, which is why it is
    // deleted only after the last test.
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  void newSchemeHoldsCatalogueFiles() {
    Scheme s(opts);
    QCOMPARE(s.getExtrasList(), (QVector<QString>{"CUSTOM_INP", "MECHANISM", "THERM"}));
    QCOMPARE(s.getExtras()[1].fileName, QStringLiteral("fort.4"));
    QCOMPARE(s.getExtras()[1].flags, quint16(3));
    QVERIFY(!s.isSaved());
    // clear removes the catalogue texts as well; smallestFileLayout relies on this to get a file
    // without records.
    s.clear();
    QVERIFY(s.getExtras().isEmpty());
  }

  void treeOperations() {
    LogCapture log;
    Scheme s(opts);
    QSignalSpy added(&s, &Scheme::nodeAdded);
    SchemeNode* a = s.addGroup(QStringLiteral("A"));
    QCOMPARE(a->id, 1);
    // Group names are compared with regard to case, so "a" may stand beside "A". They are trimmed
    // first, so " A " is a duplicate and a name of blanks counts as empty.
    QVERIFY(s.addGroup(QStringLiteral("a")) != nullptr);
    QVERIFY(s.addGroup(QStringLiteral(" A ")) == nullptr);
    QVERIFY(s.addGroup(QStringLiteral("  ")) == nullptr);
    QCOMPARE(s.getNodes().size(), 2);
    SchemeNode* b = s.addGroup(QStringLiteral("B"), a);
    SchemeNode* c = s.addGroup(QStringLiteral("C"), a, b, false);  // before B
    QCOMPARE(a->children, (QVector<SchemeNode*>{c, b}));
    SchemeNode* d = s.addGroup(QStringLiteral("D"), a, reinterpret_cast<SchemeNode*>(a), true);  // not a child: end
    QCOMPARE(a->children.last(), d);
    // A, a, B, C and D make five; the two refused calls sent no signal.
    QCOMPARE(added.count(), 5);
    // Identifiers come back after the largest one is removed.
    QCOMPARE(d->id, 5);
    // removeNode only takes the node out of the tree. It still exists afterwards, and the caller
    // has to free it.
    QVERIFY(s.removeNode(d));
    Scheme::_deleteNode(d);
    // With 1 to 4 still in use, E gets 5 again; a counter that only grows would give 6.
    QCOMPARE(s.addGroup(QStringLiteral("E"), a)->id, 5);
    // Options: one node per catalogue option.
    OOption* tend = opts->getOption(QStringLiteral("TEND"));
    SchemeNode* t = s.addOption(tend, b);
    QCOMPARE(t->value, QStringLiteral("1.00E+04"));
    QVERIFY(!t->enabled);
    // The option already has a node under B, and another group does not make a second one
    // acceptable.
    QVERIFY(s.addOption(tend, c) == nullptr);
    QVERIFY(s.hasOption(tend));
    // Moves: not under a non-group, not under itself or its own subtree.
    QVERIFY(!s.moveNode(a, t));
    // B is a child of A here, so this move would close a ring and cut both off from the top level.
    QVERIFY(!s.moveNode(a, b));
    QVERIFY(!s.moveNode(a, a));
    // A null parent means the top level, where the node goes to the end.
    QVERIFY(s.moveNode(b, nullptr));
    QCOMPARE(s.getNodes().last(), b);
    QVERIFY(b->parent == nullptr);
    QVERIFY(s.changeGroupName(b, QStringLiteral(" B2 ")));
    QCOMPARE(b->name, QStringLiteral("B2"));
    QVERIFY(!s.changeGroupName(t, QStringLiteral("x")));
    // Level 3 holds the errors. The scheme was given no name, hence the empty quotes in the
    // expected messages.
    const QStringList errors = log.lines(3);
    QVERIFY(errors.contains(QStringLiteral("Scheme::addGroup(). Scheme \"\" : Group Name \"A\" is not unique within its parent node. ")));
    QVERIFY(errors.contains(QStringLiteral("Scheme::addOption(). Scheme \"\" : the Option \"TEND\"  already exists ")));
  }

  void speciesAndBoundaryOptions() {
    LogCapture log;
    Scheme s(opts);
    QVERIFY(s.addSpecies(QStringLiteral(" h2 ")));
    QVERIFY(!s.addSpecies(QStringLiteral("H2")));
    QVERIFY(!s.addSpecies(QStringLiteral("Fe")));
    QVERIFY(s.addSpecies(QStringLiteral("O2")));
    QVERIFY(s.addSpecies(QStringLiteral("CH4")));
    // The list is kept sorted, not in the order of adding: CH4 came last and stands first.
    QCOMPARE(s.getSpecies(), (QStringList{"CH4", "H2", "O2"}));
    QCOMPARE(log.lines(2), (QStringList{"\"Species \"H2\" is already in the list\" ",
                                        "\"Species \"Fe\" includes unknown elements\" "}));
    // Adding a species also makes its boundary option, and the lookup accepts lower case.
    OOption* bc = s.getOption(QStringLiteral("bc_h2"));
    QVERIFY(bc != nullptr);
    QCOMPARE(bc->text, QStringLiteral("Concentration of H2"));
    QCOMPARE(bc->detail, QStringLiteral("BOUND_COND_L: Concentration of H2"));
    QCOMPARE(bc->inputMask, QStringLiteral("#000.00"));
    // A node that uses BC_H2 ties the species down, so removing H2 is refused. O2 has no such node
    // and goes together with its option.
    s.addOption(bc, s.addGroup(QStringLiteral("G")));
    QVERIFY(!s.removeSpecies(QStringLiteral("h2")));
    QVERIFY(s.removeSpecies(QStringLiteral("O2")));
    QVERIFY(s.getOption(QStringLiteral("BC_O2")) == nullptr);
    // Removing a species that is not in the list counts as success and changes nothing.
    QVERIFY(s.removeSpecies(QStringLiteral("XX")));
    QCOMPARE(s.getSpecies(), (QStringList{"CH4", "H2"}));
  }

  void extras() {
    LogCapture log;
    Scheme s(opts);
    QSignalSpy changed(&s, &Scheme::extrasChanged);
    // Refused because a new scheme already holds MECHANISM; the identifier is compared after being
    // brought to upper case.
    QVERIFY(!s.addExtra(QStringLiteral("mechanism"), QString()));
    QVERIFY(s.getExtra(QStringLiteral(" Mechanism ")) != nullptr);
    QVERIFY(s.setExtra(QStringLiteral("THERM"), QString()));
    // One signal, from setExtra; the refused addExtra sent none.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!s.isSaved());
    // Works on a copy, so the stored THERM stays as it is when the change to an identifier already
    // in use is refused.
    SchemeExtra renamed = *s.getExtra(QStringLiteral("THERM"));
    renamed.id = QStringLiteral("MECHANISM");
    QVERIFY(!s.setExtra(QStringLiteral("THERM"), renamed));
    QVERIFY(s.pointerToExtra(QStringLiteral("NONE")) == nullptr);
    QCOMPARE(log.lines(2).last(),
             QStringLiteral("Scheme::pointerToExtra(). Extra Data with the name \"NONE\" doesn't exist. "));
    s.removeExtra(QStringLiteral("therm"));
    QVERIFY(!s.hasExtra(QStringLiteral("THERM")));
  }

  void copyRebindsBoundaryOptions() {
    Scheme a(opts), b(opts);
    fill(a);
    b.copy(&a);
    QCOMPARE(dump(b), dump(a));
    SchemeNode* node = b.getNode(4);  // the boundary node inside "Sub"
    QVERIFY(node && node->option);
    QCOMPARE(node->option->name, QStringLiteral("BC_H2"));
    // dump shows only the option's name and would match even if the node in b still pointed at the
    // option owned by a. Such a pointer would dangle once a is gone, so the pointers themselves
    // are compared.
    QVERIFY(node->option != a.getOption(QStringLiteral("BC_H2")));
    QCOMPARE(node->option, b.getOption(QStringLiteral("BC_H2")));
  }

  void fileRoundTrip() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qelkin"));
    Scheme a(opts);
    fill(a);
    Scheme other(opts);
    other.setName(QStringLiteral("Other"));
    QVERIFY(other.save(file));
    // Saving into an existing file keeps the schemes already there and appends this one, so
    // "Other" stays first.
    QVERIFY(a.save(file));
    QVERIFY(a.isSaved());
    QVector<Scheme*> loaded = Scheme::loadAll(file, opts);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded[0]->getName(), QStringLiteral("Other"));
    QCOMPARE(dump(*loaded[1]), dump(a));
    QVERIFY(loaded[1]->isSaved());
    QVERIFY(loaded[1]->getNode(4)->option == loaded[1]->getOption(QStringLiteral("BC_H2")));
    // The caller owns the schemes that loadAll returns.
    qDeleteAll(loaded);

    // Saving under a name that differs only in case replaces in place.
    a.setName(QStringLiteral("OTHER"));
    QVERIFY(a.save(file));
    loaded = Scheme::loadAll(file, opts);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded[0]->getName(), QStringLiteral("OTHER"));
    // The block saved earlier as "Ignition" is still there: renaming the scheme in memory does not
    // rename its block in the file.
    QCOMPARE(loaded[1]->getName(), QStringLiteral("Ignition"));
    qDeleteAll(loaded);

    Scheme one(opts);
    QVERIFY(one.load(QStringLiteral("Ignition"), file));
    QVERIFY(one.isSaved());
    // Only the block with this scheme's name is taken out; "OTHER" stays.
    QVERIFY(one.deleteFromFile(file));
    loaded = Scheme::loadAll(file, opts);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0]->getName(), QStringLiteral("OTHER"));
    qDeleteAll(loaded);
  }

  void smallestFileLayout() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.dat"));
    LogCapture log;
    Scheme s(opts);
    s.clear();
    s.setName(QStringLiteral("S"));
    QVERIFY(s.save(file));
    // save reads the file first to keep its other schemes. A file that does not exist yet
    // therefore logs this error, and saving still succeeds.
    QVERIFY(log.lines(3).first().startsWith(QStringLiteral("Scheme::loadAll(). Cannot read file")));
    const QByteArray bytes = qelgui_test::readAll(file);
    // A string is a 4-byte length in bytes and then 2 bytes per character. The tag takes 4 + 14,
    // version and count 8, the name 4 + 2, the empty description 4, the three record counts 12 and
    // the check 4: 52 in all.
    QCOMPARE(bytes.size(), 52);
    QCOMPARE(bytes.toHex(), QByteArray("0000000e0052004900520055005a00450044"  // tag
                                       "0000000300000001"                      // version, count
                                       "000000020053"                          // name S
                                       "00000000"                              // empty description
                                       "000000000000000000000000"              // no records
                                       "00000053"));                           // check
  }

  void refusedFiles_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("error");
    QTest::newRow("tag in lower case") << "riruzed" << 3 << "Cannot load Schemes File: File is corrupt or wrong. ";
    QTest::newRow("other tag") << "QELKIN" << 3 << "Cannot load Schemes File: File is corrupt or wrong. ";
    QTest::newRow("version 4") << "RIRUZED" << 4
                               << "Cannot load Schemes File: file version 4 is higher than the programme supports 3 ";
    // The version is read as an unsigned number, so -1 becomes 4294967295 and is refused as too
    // high.
    QTest::newRow("negative version") << "RIRUZED" << -1
                                      << "Cannot load Schemes File: file version 4294967295 is higher than the "
                                         "programme supports 3 ";
    QTest::newRow("version 1") << "RIRUZED" << 1 << "Cannot load data file: uknown file version 1 ";
  }
  void refusedFiles() {
    QFETCH(QString, tag);
    QFETCH(int, version);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_4_6);
    // Apart from tag and version this is a valid block: no records, and the check 83 is the
    // checksum of "S". So nothing else can be the cause of a refusal.
    out << tag << qint32(version) << qint32(1) << QStringLiteral("S") << QString() << qint32(0) << qint32(0)
        << qint32(0) << qint32(83);
    f.close();
    LogCapture log;
    QVERIFY(Scheme::loadAll(f.fileName(), opts).isEmpty());
    QCOMPARE(log.lines(3), QStringList{error});
    // Only a file of an unknown version is read to its end.
    QCOMPARE(log.lines(1).last().startsWith(QStringLiteral("No valid schemes found.")), version == 1);
  }

  void version2ExtrasAndDamagedRecords() {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("v2.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_4_6);
    auto cs = [](const QString& t) { return Scheme::checkSum(t); };
    const QString n = QStringLiteral("Old");
    out << QStringLiteral("RIRUZED") << qint32(2) << qint32(2);
    // The header announces 1 species, 2 nodes and 3 texts; its check is the sum of these counts
    // and the checksum of the name.
    out << n << QString() << qint32(1) << qint32(2) << qint32(3) << qint32(1 + 2 + 3 + cs(n));
    out << QStringLiteral("H2") << qint32(cs(QStringLiteral("H2")));
    // Node 1: a group whose check is wrong, kept as read (a changed
    // character must not take the rows under it away); node 2 lies in it.
    out << qint32(1) << QStringLiteral("G") << true << qint32(1) << QString() << QString() << true << qint32(0);
    const QString bc = QStringLiteral("BC_H2"), v = QStringLiteral("3.0");
    // This check is right: it adds the number 2, the 1 after the group mark, and the checksums of
    // option name and value.
    out << qint32(2) << QString() << false << qint32(1) << bc << v << false
        << qint32(2 + 1 + cs(bc) + cs(v));
    const QString mech = QStringLiteral("MECHANISM"), text = QStringLiteral("mech text");
    // A version 2 text record has no title, file name or flags. For MECHANISM the loader takes
    // them from the catalogue, which gives fort.4 and 3 below.
    out << mech << qint32(text.size()) << text << qint32(cs(mech) + text.size() + cs(text));
    const QString bad = QStringLiteral("BAD");
    // The check is reckoned with the false length 99, so it matches, and only the comparison with
    // the 9 characters read reveals the damage. The record after it is still read.
    out << bad << qint32(99) << text << qint32(cs(bad) + 99 + cs(text));  // length does not match
    const QString own = QStringLiteral("Own");
    out << own << qint32(text.size()) << text << qint32(cs(own) + text.size() + cs(text));
    // A second block with a damaged header: reading stops and keeps the first.
    out << QStringLiteral("Broken") << QString() << qint32(5) << qint32(5) << qint32(5) << qint32(1);
    f.close();

    LogCapture log;
    QVector<Scheme*> loaded = Scheme::loadAll(f.fileName(), opts);
    QCOMPARE(loaded.size(), 1);
    Scheme* s = loaded[0];
    QCOMPARE(s->getSpecies(), QStringList{QStringLiteral("H2")});
    QCOMPARE(s->getNodes().size(), 1);
    QCOMPARE(s->getNodes()[0]->name, QStringLiteral("G"));
    QCOMPARE(s->getNodes()[0]->children.size(), 1);
    QCOMPARE(s->getNodes()[0]->children[0]->value, QStringLiteral("3.0"));
    QCOMPARE(s->damagedNodesKept(),
             QStringList{QStringLiteral("The group \"G\" of the Options page fails its check: the file is damaged in "
                                        "it. It is kept as read: check it on the Options page.")});
    const SchemeExtra* m = s->getExtra(QStringLiteral("MECHANISM"));
    QCOMPARE(m->text, text);
    QCOMPARE(m->fileName, QStringLiteral("fort.4"));
    QCOMPARE(m->flags, quint16(3));
    const SchemeExtra* o = s->getExtra(QStringLiteral("OWN"));
    QVERIFY(o == nullptr);  // stored identifiers keep their spelling
    // getExtra looks for the upper-case form and so misses "Own"; the list shows it as it was
    // stored.
    QVERIFY(s->getExtrasList().contains(QStringLiteral("Own")));
    QVERIFY(!s->hasExtra(QStringLiteral("BAD")));
    const QStringList w = log.lines(2);
    QVERIFY(!w.contains(QStringLiteral("Scheme::_loadNodes(). Cannot Load Node, file is corrupt. ")));
    QVERIFY(log.lines(1).contains(QStringLiteral("Scheme::_loadExtras(). Cannot load an Extra Data, file is corrupt. ")));
    QVERIFY2(w.contains(QStringLiteral(
                 "The stored text \"BAD\" could not be read: the file is damaged there. It is left out. ")),
             qPrintable(w.join(QLatin1Char('\n'))));
    QVERIFY2(w.contains(QStringLiteral("Cannot load scheme 2 of the file: its header is damaged (it fails its check). ")),
             qPrintable(w.join(QLatin1Char('\n'))));
    qDeleteAll(loaded);
  }

  void hugeCountsAreRefused_data() {
    QTest::addColumn<int>("schemes");
    QTest::addColumn<int>("species");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<QString>("error");
    QTest::newRow("schemes") << 100000000 << 0 << 0 << "the header announces 100000000 schemes";
    // Unlike the version, a negative count is reported with its sign.
    QTest::newRow("negative schemes") << -5 << 0 << 0 << "the header announces -5 schemes";
    QTest::newRow("species") << 1 << 2000000000 << 0 << "it announces 2000000000 species";
    QTest::newRow("nodes") << 1 << 0 << 70000000 << "it announces 70000000 nodes";
    QTest::newRow("negative nodes") << 1 << 0 << -1 << "it announces -1 nodes";
  }
  void hugeCountsAreRefused() {
    QFETCH(int, schemes);
    QFETCH(int, species);
    QFETCH(int, nodes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("h.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_4_6);
    const QString n = QStringLiteral("S");
    // the checks match, so only the counts themselves can tell
    out << QStringLiteral("RIRUZED") << qint32(3) << qint32(schemes) << n << QString() << qint32(species)
        << qint32(nodes) << qint32(0) << qint32(static_cast<quint32>(species) + static_cast<quint32>(nodes) + Scheme::checkSum(n));
    f.close();
    LogCapture log;
    QVERIFY(Scheme::loadAll(f.fileName(), opts).isEmpty());
    const QStringList e = log.lines(3);
    QCOMPARE(e.size(), 1);
    QVERIFY2(e.first().contains(error), qPrintable(e.first()));
    QVERIFY(e.first().contains(f.fileName()));
  }

  // A file cut short: the records read whole are kept, the record cut
  // and what follows it are not built from the missing data.
  void truncatedFileBuildsNothingFromMissingData() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.dat"));
    Scheme a(opts);
    fill(a);
    QVERIFY(a.save(file));
    QByteArray bytes = qelgui_test::readAll(file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes had to be read before the file was opened, since WriteOnly empties it. The 7 bytes
    // dropped belong to the last record, RESULTS.
    f.write(bytes.left(bytes.size() - 7));
    f.close();
    LogCapture log;
    QVector<Scheme*> loaded = Scheme::loadAll(file, opts);
    QCOMPARE(loaded.size(), 1);
    Scheme* s = loaded[0];
    QCOMPARE(s->getSpecies(), a.getSpecies());
    QCOMPARE(s->getNodes().size(), a.getNodes().size());
    const QString lastId = a.getExtras().last().id;
    QCOMPARE(lastId, QStringLiteral("RESULTS"));
    QVERIFY(!s->getExtrasList().contains(lastId));
    // Stops before the last text, the one that was cut; the three catalogue texts must be whole.
    for (qsizetype i = 0; i + 1 < a.getExtras().size(); ++i) {
      const SchemeExtra* e = s->getExtra(a.getExtras()[i].id);
      QVERIFY(e != nullptr);
      QCOMPARE(e->text, a.getExtras()[i].text);
    }
    // What was loaded is no longer all that the scheme held, so it does not count as saved.
    QVERIFY(!s->isSaved());
    const QString said = log.lines(2).join(QLatin1Char('\n'));
    // The text is named by its tab on the Files page.
    QVERIFY2(said.contains(QStringLiteral("cut short")) &&
                 said.contains(QStringLiteral("The file ends inside the %1 text (Files page)")
                                   .arg(a.getExtras().last().detail)),
             qPrintable(said));
    qDeleteAll(loaded);
  }
};

// The moc file has to be included after this because a Q_OBJECT class is declared in a source
// file; without it the class has no meta-object, through which Qt Test finds the slots.
QELGUI_TEST_MAIN(SchemeTest)
#include "scheme_qtest.moc"
