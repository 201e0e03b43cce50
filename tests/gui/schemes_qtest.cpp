// The schemes file that the build puts beside qelgui: it reads back with the
// hydrogen-air case, a project made from that case gives a configuration
// that qelpre accepts, and the main window starts with it.

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <functional>

#include "gui/window/mainwindow.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/selector.h"
#include "gui/pages/starter.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

const QString kBuilt = QString::fromStdString(qelkin::testing::binary_dir() + "/gui/schemes.dat");
const QString kCase = QString::fromStdString(qelkin::testing::source_dir() + "/examples/h2-air");
const QString kName = QStringLiteral("Hydrogen-air ignition");

QString caseText(const QString& file) {
  return QString::fromUtf8(qelgui_test::readAll(QDir(kCase).filePath(file)));
}

Scheme* findScheme(const QVector<Scheme*>& list, const QString& name) {
  for (Scheme* s : list)
    if (s->getName() == name) return s;
  return nullptr;
}

QString valueOf(const Scheme& s, const QString& option) {
  QString value = QStringLiteral("<none>");
  std::function<void(const QVector<SchemeNode*>&)> walk = [&](const QVector<SchemeNode*>& list) {
    for (const SchemeNode* n : list) {
      if (n->option != nullptr && n->option->name == option) value = n->value;
      walk(n->children);
    }
  };
  walk(s.getNodes());
  return value;
}

}  // namespace

class SchemesFileTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;
  QVector<Scheme*> loaded;

 private slots:
  void initTestCase() {
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
    QVERIFY2(QFileInfo::exists(kBuilt), qPrintable(kBuilt));
    loaded = Scheme::loadAll(kBuilt, opts);
  }
  void cleanupTestCase() {
    qDeleteAll(loaded);
    delete opts;
  }

  void holdsTheHydrogenAirCase() {
    QCOMPARE(loaded.size(), 1);
    Scheme* s = findScheme(loaded, kName);
    QVERIFY(s != nullptr);
    QVERIFY(s->isSaved());  // nothing had to be filled in from the catalogue
    QVERIFY(s->getDescription().startsWith(kName));
    QCOMPARE(s->getSpecies(), (QStringList{"AR", "H", "H2", "H2O", "H2O2", "HO2", "N2", "O", "O2", "OH"}));

    // The three texts, each with the file name the run writes it to.
    const struct {
      const char* id;
      const char* file;
    } texts[] = {{"CUSTOM_INP", "fort.2"}, {"MECHANISM", "fort.4"}, {"THERM", "fort.9"}};
    QCOMPARE(s->getExtras().size(), 3);
    for (const auto& t : texts) {
      const SchemeExtra* e = s->getExtra(QLatin1String(t.id));
      QVERIFY2(e != nullptr, t.id);
      QCOMPARE(e->fileName, QLatin1String(t.file));
      // The Config text is the case's, with comments that stay true when it is
      // edited in the front end (no "DO NOT EDIT", no stated pressure and
      // temperature).
      const QString text = caseText(QLatin1String(t.file));
      QCOMPARE(e->text, e->id == QLatin1String("CUSTOM_INP") ? Project::withoutStaleComments(text) : text);
      QVERIFY(e->hasFlag(SchemeExtra::Shown) && e->hasFlag(SchemeExtra::Editable));
    }

    // Settings: options, conditions and boundary conditions of the case,
    // bound to the catalogue or to the scheme's own species options.
    const struct {
      const char* option;
      const char* value;
      int configType;
    } settings[] = {{"TIGN", "99", 1},    {"MOLE", "on", 1},     {"TSTA", "0.", 2},      {"TEND", "1.0E-3", 2},
                    {"NT", "100.", 2},    {"BC_T", "1000.", 3},  {"BC_P", "1.01325", 3}, {"BC_V", "1.0", 3},
                    {"BC_H2", "2.0", 3},  {"BC_O2", "1.0", 3},   {"BC_N2", "3.76", 3}};
    for (const auto& c : settings) {
      QCOMPARE(valueOf(*s, QLatin1String(c.option)), QLatin1String(c.value));
      OOption* o = s->getOption(QLatin1String(c.option));
      QVERIFY(o != nullptr && s->hasOption(o));
      QCOMPARE(o->configType, c.configType);
    }
    QCOMPARE(valueOf(*s, QStringLiteral("BC_AR")), QStringLiteral("<none>"));
    QVERIFY(s->hasOption(s->getBcOptions()[s->speciesIndex(QStringLiteral("H2"))]));
  }

  void projectFromTheCaseRunsThroughQelpre() {
    Scheme* s = findScheme(loaded, kName);
    QVERIFY(s != nullptr);
    Project p(opts, nullptr);
    p.newProject(s);
    const QString config = *p.pointerToExtra(QStringLiteral("CUSTOM_INP"));

    // The blocks are rewritten where they stand, as the case writes them
    // (less the comments that no longer hold): the species keep their order
    // (their numbers, to which TIGN and the flags point) and their marks
    // (H2, O2, OH, H2O).
    const QString expected = Project::withoutStaleComments(caseText(QStringLiteral("fort.2")));
    QVERIFY(expected.contains(QLatin1String("SPECIES\n"
                                            "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
                                            "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n"
                                            "END\n")));
    QCOMPARE(config, expected);

    // The run files of the project in a fresh folder, then the preprocessor.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY2(run.started, "qelpre is not built");
    const QString& listing = run.listing;
    QVERIFY2(run.normalExit && run.exitCode == 0, qPrintable(listing.right(2000)));
    QVERIFY(!listing.contains(QLatin1String("Anormal End"), Qt::CaseInsensitive));
    QVERIFY(!listing.contains(QLatin1String("ABNORMAL END"), Qt::CaseInsensitive));
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("fort.3"))).size() > 0);
    // The flags of the marked species reach the problem file.
    const QString problem = QString::fromLatin1(qelgui_test::readAll(QDir(dir.path()).filePath(QStringLiteral("fort.3"))));
    QVERIFY2(problem.contains(QLatin1String(" SPEC. Flags     1  1  0  0  1  1  0  0  0  0\n")), qPrintable(problem.left(3000)));
  }

  void mainWindowOffersTheCase() {
    // The window reads schemes.dat beside the running program.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
    QFile::remove(beside);  // a leftover of an interrupted test run
    QVERIFY(QFile::copy(kBuilt, beside));
    struct Remove {
      QString file;
      ~Remove() { QFile::remove(file); }
    } removeAfterwards{beside};

    QCoreApplication::setApplicationName(QStringLiteral("Qelkin GUI"));
    Options::setExecutorFolder(QString::fromStdString(qelkin::testing::binary_dir() + "/gui"));
    MainWindow w;
    auto* home = qobject_cast<Starter*>(w.getSelector()->stack()->widget(0));
    QVERIFY(home != nullptr);
    QCOMPARE(home->schemes().size(), 1);
    QCOMPARE(home->schemes()[0]->getName(), kName);
    // The Home page lists a template by its description.
    QCOMPARE(home->schemeList()->count(), 1);
    QCOMPARE(home->schemeList()->item(0)->text(), home->schemes()[0]->getDescription());
    QVERIFY(home->schemeList()->item(0)->text().startsWith(kName));
  }
};

QELGUI_TEST_MAIN(SchemesFileTest)
#include "schemes_qtest.moc"
