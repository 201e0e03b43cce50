// Pages of the main window on a small project: the option editors and the
// Options page, the Files page, the Terminal page, the Home page's history
// and schemes, and the option chooser and string editor windows.

#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <QTimer>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/optionselector.h"
#include "gui/pages/schemeextras.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/pages/starter.h"
#include "gui/widgets/optiontree.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;
using qelgui_test::LogCapture;

class PagesTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;

  static SchemeNode* option(Scheme& s, SchemeNode* g, const char* name, const char* value) {
    SchemeNode* n = s.addOption(s.getOption(QLatin1String(name)), g);
    n->value = QLatin1String(value);
    n->enabled = true;
    return n;
  }

  // A small scheme: one group with a menu option, two field options and the
  // boundary conditions of three species; the catalogue's files as texts.
  // The small scheme as a project that runs in `dir`, its configuration written.
  void runnable(Project& p, const QTemporaryDir& dir) {
    QVERIFY(p.setPath(dir.path()));
    smallScheme(p);
    p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
    p.generateFiles();
  }

  void smallScheme(Scheme& s) {
    s.setName(QStringLiteral("small"), QStringLiteral("Small test scheme"));
    for (const char* sp : {"CH4", "N2", "O2"}) QVERIFY(s.addSpecies(QLatin1String(sp)));
    SchemeNode* g = s.addGroup(QStringLiteral("All"));
    option(s, g, "VPRO", "on");
    option(s, g, "TIGN", "8");
    option(s, g, "TSTA", "0");
    option(s, g, "TEND", "1.00E+04");
    option(s, g, "NT", "20");
    option(s, g, "BC_T", "1000");
    option(s, g, "BC_P", "1.0");
    option(s, g, "BC_CH4", "0.1");
    option(s, g, "BC_O2", "0.2");
    option(s, g, "BC_N2", "0.7");
  }

  static QString config(Project& p) { return *p.pointerToExtra(QStringLiteral("CUSTOM_INP")); }

 private slots:
  void initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("ZPT"));
    QCoreApplication::setApplicationName(QStringLiteral("Qelkin GUI pages test"));
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  void optionTreeColumnRatios() {
    OptionTree t;
    t.header()->setStretchLastSection(false);  // show the computed widths as they are
    t.setColumnCount(2);
    t.setColumnRatio(0, 70);
    t.setColumnRatio(1, 30);
    t.setColumnRatio(2, 5);   // no such column
    t.setColumnRatio(0, -1);  // refused
    QCOMPARE(t.columnRatio(0), 70);
    t.resize(500, 100);
    t.show();
    QVERIFY(!t.verticalScrollBar()->isVisible());
    t.updateSizes();
    QCOMPARE(t.columnWidth(0), 347);
    QCOMPARE(t.columnWidth(1), 149);
    t.setColumnRatio(0, 0);
    t.setColumnRatio(1, 0);
    t.resize(300, 100);
    t.updateSizes();
    QCOMPARE(t.columnWidth(0), 347);  // all ratios 0: widths kept

    // Editors in the cells are owned by the tree and go with clear().
    auto* item = new QTreeWidgetItem(&t);
    QPointer<QWidget> w = new QLabel(QStringLiteral("x"));
    t.setItemWidget(item, 1, w);
    t.setItemWidget(item, 1, w);
    QCOMPARE(t.widgets().size(), 1);
    QSignalSpy acc(&t, &OptionTree::accepted), rej(&t, &OptionTree::rejected);
    t.setCurrentItem(item);
    QTest::keyRelease(&t, Qt::Key_Return);
    QTest::keyRelease(&t, Qt::Key_Escape);
    QCOMPARE(acc.count(), 1);
    QCOMPARE(rej.count(), 1);
    t.clear();
    QVERIFY(w.isNull());
    QVERIFY(t.widgets().isEmpty());
  }

  void fieldAndComboWriteTheBoundText() {
    OOption o;
    o.type = 2;
    o.inputMask = QStringLiteral("99");
    QString bound = QStringLiteral("12");
    OptionField f(&o, &bound);
    QCOMPARE(f.text(), QStringLiteral("12"));
    f.setText(QStringLiteral("  42 "));
    emit f.editingFinished();
    QCOMPARE(bound, QStringLiteral("42"));
    QVERIFY(f.inputMask().isEmpty());

    OOption m;
    m.type = 1;
    m.defaultValue = QStringLiteral("b");
    for (const char* v : {"a", "b", "c"}) {
      OValue val;
      val.value = QLatin1String(v);
      val.text = val.value.toUpper();
      val.detail = QStringLiteral("d");
      m.values.append(val);
    }
    QString stored = QStringLiteral("zz");
    OptionCombo c(&m, &stored);
    QCOMPARE(c.currentIndex(), 2);  // no match: the last entry, the text unchanged
    QCOMPARE(stored, QStringLiteral("zz"));
    QCOMPARE(c.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("d"));
    c.setCurrentIndex(0);
    QCOMPARE(stored, QStringLiteral("a"));
    QString b = QStringLiteral("b");
    OptionCombo c2(&m, &b);
    QCOMPARE(c2.currentIndex(), 1);
  }

  void groupButtonGeometryAndKeys() {
    QCOMPARE(OptButton::triangleSide(40), 12);
    QCOMPARE(OptButton::triangleSide(16), 8);
    const QFontMetrics fm(QApplication::font());
    const QString cut = OptButton::elidedTitle(QStringLiteral("A rather long group title here"), fm, 100, 20);
    QVERIFY(fm.horizontalAdvance(cut) <= 70);
    QVERIFY(QStringLiteral("A rather long group title here").startsWith(cut));

    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree);
    new QTreeWidgetItem(top);
    auto* b = new OptButton;
    QCOMPARE(b->text(), QStringLiteral("[group button]"));
    b->setTreeItem(top);
    tree.setItemWidget(top, 0, b);
    QTest::keyPress(b, Qt::Key_Right);
    QVERIFY(b->isDown());
    QTest::keyRelease(b, Qt::Key_Right);
    QVERIFY(top->isExpanded());
    QTest::keyPress(b, Qt::Key_Left);
    QTest::keyRelease(b, Qt::Key_Left);
    QVERIFY(!top->isExpanded());
    QTest::keyPress(b, Qt::Key_Return);
    QTest::keyRelease(b, Qt::Key_Return);
    QVERIFY(top->isExpanded());
  }

  // A number rounded to fit its field of ten columns says so next to the
  // field; one written whole says nothing.
  void aRoundedNumberIsToldNextToItsField() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    Settings page(&p);
    OptionTree* t = page.optionTree();
    QTreeWidgetItem* group = t->topLevelItem(0)->child(0);
    auto* tign = qobject_cast<OptionField*>(t->itemWidget(group->child(1), 1));
    QVERIFY(tign != nullptr);
    QCOMPARE(tign->roundingNote(), QString());
    QTreeWidgetItem* pressureRow = nullptr;
    for (int i = 0; i < group->childCount(); ++i)
      if (group->child(i)->text(0).startsWith(QLatin1String("BC_P "))) pressureRow = group->child(i);
    QVERIFY(pressureRow != nullptr);
    auto* pressure = qobject_cast<OptionField*>(t->itemWidget(pressureRow, 1));
    QVERIFY(pressure != nullptr);
    QCOMPARE(pressure->roundingNote(), QString());
    pressure->setText(QStringLiteral("1.0132500001"));
    emit pressure->editingFinished();
    QCOMPARE(*pressure->boundText(), QStringLiteral("1.0132500001"));
    QVERIFY2(config(p).contains(QStringLiteral("\nP       =1.01325000 \n")), qPrintable(config(p)));
    QCOMPARE(pressure->roundingNote(), QStringLiteral("written as 1.01325000"));
    pressure->setText(QStringLiteral("1.013250000"));
    emit pressure->editingFinished();
    QCOMPARE(pressure->roundingNote(), QString());
    QVERIFY(config(p).contains(QStringLiteral("\nP       =   1.01325 \n")));
  }

  void optionsPageOnTheProjectTree() {
    Scheme s(opts);
    smallScheme(s);
    Project p(opts);
    p.newProject(&s);
    Settings page(&p);
    OptionTree* t = page.optionTree();
    QCOMPARE(t->topLevelItemCount(), 1);
    QTreeWidgetItem* top = t->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("Small test scheme"));
    QCOMPARE(top->childCount(), 1);
    QTreeWidgetItem* group = top->child(0);
    QCOMPARE(group->text(0), QStringLiteral("All"));
    QVERIFY(group->isFirstColumnSpanned());
    QCOMPARE(group->childCount(), 10);

    // The menu option and a field option.
    QTreeWidgetItem* vpro = group->child(0);
    OOption* ov = p.getOption(QStringLiteral("VPRO"));
    QCOMPARE(vpro->text(0), QStringLiteral("%1 \t %2").arg(ov->name, ov->text));
    auto* combo = qobject_cast<OptionCombo*>(t->itemWidget(vpro, 1));
    QVERIFY(combo != nullptr);
    QTreeWidgetItem* tign = group->child(1);
    auto* field = qobject_cast<OptionField*>(t->itemWidget(tign, 1));
    QVERIFY(field != nullptr);
    QVERIFY(field->isEnabled());

    // A finished edit stores the trimmed text and regenerates fort.2 once.
    QSignalSpy regenerated(&p, &Scheme::optionsChanged);
    QVERIFY(config(p).contains(QStringLiteral("TIGN    8/")));
    field->setText(QStringLiteral("  12 "));
    emit field->editingFinished();
    QCOMPARE(*field->boundText(), QStringLiteral("12"));
    QCOMPARE(regenerated.count(), 1);
    QVERIFY(!p.isSaved());
    QVERIFY(config(p).contains(QStringLiteral("TIGN   12/")));

    // The menu option: another entry changes the node and fort.2.
    const QString before = config(p);
    const int other = combo->currentIndex() == 0 ? 1 : 0;
    QVERIFY(combo->count() > 1);
    combo->setCurrentIndex(other);
    QCOMPARE(regenerated.count(), 2);
    QCOMPARE(*combo->boundText(), ov->values[other].value);
    QVERIFY(config(p) != before || ov->values[other].value == QStringLiteral("on"));

    // A disabled node gets a disabled editor.
    p.getNode(3)->enabled = false;
    emit p.dataUpdated();
    bool sawDisabled = false;
    for (QWidget* w : t->widgets()) sawDisabled |= !w->isEnabled();
    QVERIFY(sawDisabled);
  }

  void optionsPageInCatalogueMode() {
    Scheme empty(opts);
    empty.setName(QStringLiteral("empty"));
    Project p(opts);
    Settings page(&p);
    p.newProject(&empty);
    QVERIFY(p.getNodes().isEmpty());
    QVERIFY(page.optionTree()->isHidden());
    QVERIFY(!page.splitter()->isHidden());
    QVERIFY(page.catalogueView()->topLevelItemCount() > 0);
    // Each catalogue file tab is labelled by translating its detail.
    QStringList labels;
    for (int i = 0; i < page.fileTexts()->tabs()->count(); ++i) labels << page.fileTexts()->tabs()->tabText(i);
    QVERIFY(labels.contains(QStringLiteral("CONFIG")));
    QVERIFY(labels.contains(QStringLiteral("File MEC")));
    QCOMPARE(labels.size(), opts->getFiles().size());
  }

  void itemsThePreprocessorDoesNotReadAreMarked() {
    // Every catalogue item on the project tree and in the catalogue view:
    // VPIST, FLOWPA and BLOWBY greyed with disabled editors and the reason.
    const QStringList unused = {QStringLiteral("VPIST"), QStringLiteral("FLOWPA"), QStringLiteral("BLOWBY")};
    const QString note = QString::fromLatin1(kNotForThePreprocessor);
    auto check = [&](QTreeWidget* tree, const char* where) {
      QStringList marked;
      int editors = 0;
      std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
        QWidget* editor = tree->itemWidget(item, 1);
        const QString name = item->text(0).section(QLatin1Char(' '), 0, 0);
        if (editor == nullptr || name.isEmpty()) return;
        ++editors;
        if (unused.contains(name)) {
          QVERIFY2(!editor->isEnabled(), where);
          QVERIFY(item->toolTip(0).startsWith(note));
          QVERIFY(editor->toolTip().startsWith(note));
          marked << name;
        } else {
          QVERIFY2(!item->toolTip(0).startsWith(note), qPrintable(name));
        }
      };
      for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
      QVERIFY2(editors > unused.size(), where);
      marked.sort();
      QCOMPARE(marked, (QStringList{QStringLiteral("BLOWBY"), QStringLiteral("FLOWPA"), QStringLiteral("VPIST")}));
    };
    Project p(opts);
    Settings page(&p);
    p.newProject();
    emit p.dataUpdated();
    check(page.optionTree(), "project tree");
    Scheme empty(opts);
    empty.setName(QStringLiteral("empty"));
    p.newProject(&empty);
    check(page.catalogueView(), "catalogue view");
  }

  void filesPageEditsTheProjectTexts() {
    Scheme s(opts);
    smallScheme(s);
    SchemeExtra shown;
    shown.id = QStringLiteral("NOTES");
    shown.detail = QStringLiteral("Notes");
    shown.text = QStringLiteral("read me");
    shown.setFlag(SchemeExtra::Shown, true);
    QVERIFY(s.addExtra(shown));
    SchemeExtra hidden;
    hidden.id = QStringLiteral("HIDDEN");
    hidden.detail = QStringLiteral("Hidden");
    QVERIFY(s.addExtra(hidden));
    Project p(opts);
    p.newProject(&s);

    SchemeExtras page;
    page.setScheme(&p);
    QStringList titles;
    for (const SESources& src : page.sources()) titles << src.title;
    QVERIFY(titles.contains(QStringLiteral("Notes")));
    QVERIFY(!titles.contains(QStringLiteral("Hidden")));
    for (const SESources& src : page.sources()) {
      const SchemeExtra* e = nullptr;
      for (const SchemeExtra& x : p.getExtras())
        if (x.detail == src.title) e = &x;
      QVERIFY(e != nullptr);
      QCOMPARE(src.editor->isReadOnly(), !e->hasFlag(SchemeExtra::Editable));
    }
    QVERIFY(p.isSaved());
    // Showing the page and leaving it without an edit leaves the project as
    // it was, also for a text whose line ends the editor writes otherwise.
    const QString notes = QStringLiteral("line one\r\nline two\r\n");
    *p.pointerToExtra(QStringLiteral("NOTES")) = notes;
    page.updateData();
    page.show();
    for (int i = 0; i < page.tabs()->count(); ++i) page.tabs()->setCurrentIndex(i);
    page.hide();
    QVERIFY(p.isSaved());
    QCOMPARE(*p.pointerToExtra(QStringLiteral("NOTES")), notes);

    // Typing into the first editable tab updates the text at once.
    const SESources* editable = nullptr;
    for (const SESources& src : page.sources())
      if (!src.editor->isReadOnly()) editable = &src;
    QVERIFY(editable != nullptr);
    QTextEdit* ed = editable->editor;
    ed->moveCursor(QTextCursor::End);
    ed->insertPlainText(QStringLiteral("X"));
    QVERIFY(editable->text->endsWith(QStringLiteral("X")));
    QVERIFY(!p.isSaved());

    // Texts replaced while the page is hidden show when it is shown again.
    *editable->text = QStringLiteral("replaced");
    page.show();
    QCOMPARE(ed->toPlainText(), QStringLiteral("replaced"));
    page.setScheme(nullptr);
    QCOMPARE(page.tabs()->count(), 0);
  }

  void terminalPageFollowsTheProject() {
    Project p(opts);
    // The executors stand at an existing file; nothing is started here.
    for (const OExecutor& e : opts->getExecutors())
      p.addExecutor(e.name, QCoreApplication::applicationFilePath(), e.failure, e.success);
    Simulator page(&p);
    QCOMPARE(page.timeLabel()->text(), QStringLiteral("Simulation Time: [not started]"));
    QVERIFY(page.startButton()->isEnabled());
    QVERIFY(page.stopButton()->isEnabled());
    QCOMPARE(page.startButton()->text(), QStringLiteral("Go"));
    QCOMPARE(page.tabs()->count(), p.getExecutors().size());
    QVERIFY(page.tabs()->count() >= 2);
    QCOMPARE(page.profileCombo()->count(), 1);
    QCOMPARE(page.profileCombo()->itemText(0), QStringLiteral("none"));
    QVERIFY(!page.profileCombo()->isEnabled());

    emit p.dataUpdated();
    QVERIFY(page.startButton()->isEnabled());
    QVERIFY(!page.stopButton()->isEnabled());
    // No results: no time of results either.
    QCOMPARE(page.timeLabel()->text(), QStringLiteral("Simulation Time: [no results]"));

    // Console output of an executor appears in its tab, scrolled to the end.
    QString* out = p.getExecutorOutput(p.getExecutors()[1].name);
    QVERIFY(out != nullptr);
    *out = QStringLiteral("line one\nline two\n CONGRATULATION\n");
    emit p.progFinished(1);
    QCOMPARE(page.consoles()[1]->toPlainText(), *out);
    QCOMPARE(page.consoles()[1]->textCursor().position(), out->size());
    emit p.progFinished(7);  // no such tab
    QVERIFY(page.consoles()[0]->toPlainText().isEmpty());

    // A run that was stopped drops the bar to 0 without a box.
    QSignalSpy shown(&page, &Simulator::resultShown);
    emit p.simulationFinished();
    QCOMPARE(page.progressBar()->value(), 0);
    QTest::qWait(20);
    QCOMPARE(shown.count(), 0);

    // A failure: its box comes after every receiver has seen the end of the
    // run, and names the tabs by the names they carry.
    QTimer closer;
    closer.callOnTimeout([] {
      if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    closer.start(20);
    emit p.simulationFailure();
    emit p.simulationFinished();
    QCOMPARE(shown.count(), 0);
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown[0][0].toBool(), false);
    for (const PrjProg& prog : p.getExecutors())
      QVERIFY(page.resultText(false).contains(QStringLiteral("\"%1\"").arg(prog.name)));
    QVERIFY(page.resultText(true).contains(QLatin1String("Graph 2D")));

    // A new run clears the tabs of the last one.
    emit p.simulationStarted();
    QVERIFY(page.consoles()[1]->toPlainText().isEmpty());
    QCOMPARE(page.timeLabel()->text(), QStringLiteral("Simulation Time: [running]"));
  }

  // A run that ends without a result row (its preprocessor failed) does not
  // leave the page saying that it goes on.
  void terminalPageAfterARunWithoutResults() {
    QTemporaryDir dir;
    Project p(opts);
    runnable(p, dir);
    QVERIFY(!config(p).isEmpty());
    const QString pre =
        qelgui_test::writeScript(dir.filePath(QStringLiteral("pre.sh")), "echo ' ******Anormal End******'\n");
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), pre, QStringLiteral("Anormal End"), QString()), 0);
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 60000);
    QCOMPARE(shown[0][0].toBool(), false);
    QCOMPARE(p.getStatus(), int(Project::ResultsAvailable));
    QCOMPARE(page.timeLabel()->text(), QStringLiteral("Simulation Time: [no results]"));
    QCOMPARE(page.progressBar()->value(), 0);
    QVERIFY(page.startButton()->isEnabled());
    QVERIFY(!page.stopButton()->isEnabled());
  }

  // The engine fails after the preprocessor succeeded: the Terminal page
  // shows the engine's listing, where the cause stands, not the
  // preprocessor's; a later failure of the preprocessor shows its own.
  void terminalPageShowsTheListingOfTheProgramThatFailed() {
    QTemporaryDir dir;
    Project p(opts);
    runnable(p, dir);
    const QString pre = qelgui_test::writeScript(dir.filePath(QStringLiteral("pre.sh")), "echo ' preprocessed'\n");
    const QString sim = qelgui_test::writeScript(dir.filePath(QStringLiteral("sim.sh")),
                                                 "echo ' ERROR - THE INTEGRATION FAILED'\n"
                                                 "echo ' ****** ABNORMAL END ******'\n");
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), pre, QStringLiteral("ABNORMAL END"), QString()), 0);
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), sim, QStringLiteral("ABNORMAL END"),
                           QStringLiteral("CONGRATULATION")),
             1);
    Simulator page(&p);
    QCOMPARE(page.tabs()->currentIndex(), 0);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 60000);
    QCOMPARE(shown[0][0].toBool(), false);
    QCOMPARE(page.tabs()->currentIndex(), 1);
    QCOMPARE(page.tabs()->tabText(page.tabs()->currentIndex()), QStringLiteral("QelSim"));

    qelgui_test::writeScript(pre, "echo ' ****** ABNORMAL END ******'\n");
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 60000);
    QCOMPARE(page.tabs()->currentIndex(), 0);
  }

  // A run that ends with the success texts but whose listings warn that the
  // results rest on extrapolated data (a start at 30 K, below the range of
  // the thermodynamic data): the success box says so, one line per kind
  // with the warning as the program wrote it; the preprocessor's notes on the mechanism that
  // every run of a mechanism with duplicate reactions carries are left to
  // the Terminal page.
  void successBoxCarriesTheWarningsOfTheListings() {
    QTemporaryDir dir;
    Project p(opts);
    runnable(p, dir);
    const QString pre = qelgui_test::writeScript(
        dir.filePath(QStringLiteral("pre.sh")),
        "echo '0       WARNING:    REACTION  51 IS EQUAL TO REACTION  49'\n"
        "echo '0     WARNING - T =     30.0 K lies outside the range of the thermodynamic data of   10 species'\n"
        "echo '      (first H2      :   200.0 K to  3500.0 K); their polynomials are extrapolated'\n"
        "echo ' '\n"
        "echo ' ******************   Output of Data for Calculation No.  1   ******************'\n");
    const QString sim = qelgui_test::writeScript(
        dir.filePath(QStringLiteral("sim.sh")),
        "echo '      WARNING - THE DATA SET REACHED T =     30.0 K, OUTSIDE THE RANGE OF THE THERMODYNAMIC DATA OF   "
        "10 SPECIES'\n"
        "echo '      (FIRST H2      :   200.0 K TO  3500.0 K); THEIR POLYNOMIALS WERE EXTRAPOLATED'\n"
        "echo '  '\n"
        "echo ' **********       CONGRATULATION  -  SIMULATION WAS SUCCESSFUL         **********'\n");
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), pre, QStringLiteral("ABNORMAL END"), QString()), 0);
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), sim, QStringLiteral("ABNORMAL END"),
                           QStringLiteral("CONGRATULATION  -  SIMULATION WAS SUCCESSFUL")),
             1);
    Simulator page(&p);
    QSignalSpy shown(&page, &Simulator::resultShown);
    qelgui_test::BoxAnswerer boxes;
    p.start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 60000);
    QCOMPARE(shown[0][0].toBool(), true);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0], QStringLiteral("Simulation Successful!"));
    const QString info = boxes.details[0];
    QVERIFY2(info.contains(QLatin1String(
                 "QelPre, 1 warning: \"WARNING - T = 30.0 K lies outside the range of the thermodynamic data of 10 "
                 "species (first H2 : 200.0 K to 3500.0 K); their polynomials are extrapolated\"")),
             qPrintable(info));
    QVERIFY2(info.contains(QLatin1String(
                 "QelSim, 1 warning: \"WARNING - THE DATA SET REACHED T = 30.0 K, OUTSIDE THE RANGE OF THE "
                 "THERMODYNAMIC DATA OF 10 SPECIES (FIRST H2 : 200.0 K TO 3500.0 K); THEIR POLYNOMIALS WERE "
                 "EXTRAPOLATED\"")),
             qPrintable(info));
    QVERIFY2(!info.contains(QLatin1String("REACTION  51")) && !info.contains(QLatin1String("Output of Data")),
             qPrintable(info));
    QVERIFY(info.contains(QLatin1String("Graph 2D")));
  }

  // A schemes file that holds no readable template (damaged, or another
  // file put in its place): the New Project list says so and names the
  // file and what the reader found, instead of staying empty.
  void unreadableSchemesFileIsToldOnTheHomePage() {
    QTemporaryDir dir;
    const QString schemes = dir.filePath(QStringLiteral("schemes.dat"));
    QFile f(schemes);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a schemes file\n");
    f.close();
    qelgui_test::LogCapture capture;
    Project p(opts);
    Starter page(&p, schemes);
    QVERIFY(page.schemes().isEmpty());
    QCOMPARE(page.schemeList()->count(), 1);
    const QString text = page.schemeList()->item(0)->text();
    QVERIFY2(text.contains(schemes) && text.contains(QLatin1String("File is corrupt or wrong")), qPrintable(text));
    QVERIFY(!(page.schemeList()->item(0)->flags() & Qt::ItemIsEnabled));
    QVERIFY(page.schemeList()->itemWidget(page.schemeList()->item(0)) == nullptr);  // nothing to click
  }

  // A project file that cannot be written (its folder has gone, as when a
  // project folder was moved away): the box names the file and why.
  void saveFailureBoxSaysWhy() {
    QTemporaryDir dir;
    const QString schemes = dir.filePath(QStringLiteral("schemes.dat"));
    {
      Scheme s(opts);
      smallScheme(s);
      QVERIFY(s.save(schemes));
    }
    Project p(opts);
    Starter page(&p, schemes);
    QVariant name = QStringLiteral("small");
    page.schemeSelected(name);
    const QString file = dir.filePath(QStringLiteral("gone/run.qelkin"));
    p.setDataFile(file);
    qelgui_test::BoxAnswerer boxes;
    page.saveProject();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Failed to save the project!")});
    QVERIFY2(boxes.details[0].startsWith(file + QLatin1Char('\n')), qPrintable(boxes.details[0]));
    QVERIFY2(boxes.details[0].contains(QLatin1String("No such file or directory")), qPrintable(boxes.details[0]));
    QVERIFY(!p.isSaved());
  }

  // Save into a folder that takes no new file while the project file in it
  // is writable: the box says that the folder does not allow the save, that
  // the file has not been changed, and offers Save As..., which saves the
  // project elsewhere. The old file stays byte for byte as it was.
  void saveIntoAReadOnlyFolderOffersSaveAs() {
    QTemporaryDir dir;
    LogCapture log;
    const QString folder = dir.filePath(QStringLiteral("read-only"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("run.qelkin"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.qelkin"));
    Project p(opts);
    smallScheme(p);
    QVERIFY(p.save(file));
    const QByteArray before = qelgui_test::readAll(file);
    p.setName(QStringLiteral("small"), QStringLiteral("changed after the save"));
    Starter page(&p, dir.filePath(QStringLiteral("none.dat")));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
      qelgui_test::PermissionsBind asAUser;
      if (!asAUser.ok()) QSKIP("the folder cannot be made read-only for this test");
      QStringList texts, details, buttons;
      {
        qelgui_test::ModalAnswerer<QMessageBox> boxes([&](QMessageBox& box) {
          texts << box.text();
          details << box.informativeText();
          for (QAbstractButton* b : box.buttons()) buttons << b->text();
          box.button(QMessageBox::Save)->click();
        });
        qelgui_test::ModalAnswerer<QFileDialog> dialogs([&](QFileDialog& d) { qelgui_test::chooseFile(d, elsewhere); });
        page.saveProject();
      }
      QCOMPARE(texts, QStringList{QStringLiteral("Failed to save the project!")});
      QVERIFY2(details[0].startsWith(file + QLatin1Char('\n')) &&
                   details[0].contains(QStringLiteral("does not let a new file be made in it")) &&
                   details[0].contains(QStringLiteral("The project file has not been changed.")),
               qPrintable(details[0]));
      buttons.sort();
      QCOMPARE(buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Save As...")}));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(qelgui_test::readAll(file), before);
    QVERIFY(p.isSaved());
    QCOMPARE(p.getDataFile(), elsewhere);
    Project q(opts);
    QVERIFY(q.load(elsewhere));
    QCOMPARE(q.getDescription(), QStringLiteral("changed after the save"));
    QSettings(Starter::settingsFile(), QSettings::IniFormat).remove(QStringLiteral("PrjHistory"));
  }

  // Go with an emptied configuration: a box says why nothing starts.
  void terminalPageSaysWhyARunCannotStart() {
    QTemporaryDir dir;
    Project p(opts);
    QVERIFY(p.setPath(dir.path()));
    smallScheme(p);
    p.addExtra(QStringLiteral("CUSTOM_INP"), QString());
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), QCoreApplication::applicationFilePath(), QString(), QString()),
             0);
    Simulator page(&p);
    QSignalSpy started(&p, &Project::simulationStarted);
    qelgui_test::BoxAnswerer boxes;
    page.startButton()->click();
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("The simulation cannot start.")}));
    QCOMPARE(boxes.details, QStringList({QStringLiteral("Configuration file hasn't been yet generated.")}));
    QCOMPARE(started.count(), 0);
  }

  // The console tabs hold the listings of the open project's last run: a
  // project opened after another one shows none of the other one's.
  void terminalPageShowsNoListingOfTheProjectBefore() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    QVERIFY(p.setPath(dir.path()));
    smallScheme(p);
    emit p.optionsChanged();
    p.clearExecutors();
    const QString program =
        qelgui_test::writeScript(dir.filePath(QStringLiteral("pre.sh")), "echo listing of the first project\n");
    QCOMPARE(p.addExecutor(QStringLiteral("QelPre"), program, QStringLiteral("ABNORMAL END"), QString()), 0);
    Simulator page(&p);
    qelgui_test::BoxAnswerer boxes;
    QSignalSpy finished(&p, &Project::simulationFinished);
    p.start();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(page.consoles()[0]->toPlainText().contains(QStringLiteral("listing of the first project")));

    Scheme other(opts);
    smallScheme(other);
    other.setName(QStringLiteral("other"), QStringLiteral("Another project"));
    p.newProject(&other);
    QVERIFY(p.getExecutors()[0].output.isEmpty());
    QCOMPARE(page.consoles()[0]->toPlainText(), QString());

    // The same after a project file is opened.
    p.start();
    QTRY_COMPARE(finished.count(), 2);
    QVERIFY(page.consoles()[0]->toPlainText().contains(QStringLiteral("listing of the first project")));
    const QString file = dir.filePath(QStringLiteral("other.qelkin"));
    QVERIFY(other.save(file));
    QVERIFY(p.load(file));
    QCOMPARE(page.consoles()[0]->toPlainText(), QString());
  }

  // A damaged project file (cut inside the header of its project, so that
  // not one record can be read): the box names the file and what is wrong
  // with it, and the open project stays as it was.
  void homePageSaysWhyAProjectCannotBeLoaded() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    smallScheme(p);
    const QString file = dir.filePath(QStringLiteral("damaged.qelkin"));
    QVERIFY(p.save(file));
    QFile f(file);
    QVERIFY(f.resize(30));
    Starter page(&p, QString());
    qelgui_test::BoxAnswerer boxes;
    QVERIFY(!page._loadProject(file));
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("Failed to load the project!")}));
    const QStringList lines = boxes.details[0].split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), file);
    QVERIFY2(lines.size() > 1, qPrintable(boxes.details[0]));
    QCOMPARE(p.getName(), QStringLiteral("small"));
  }

  // A project file with one damaged record opens without it: the box says
  // so, naming the file and the record the reader skipped, instead of the
  // plain success box over a project whose mechanism has gone missing.
  void homePageNamesTheRecordsALoadedProjectLost() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    smallScheme(p);
    p.setExtra(QStringLiteral("MECHANISM"), QStringLiteral("MECHANISM\nH+O2=O+OH 3.5E+15 -0.41 69.5\nEND\n"));
    const QString file = dir.filePath(QStringLiteral("one damaged text.qelkin"));
    QVERIFY(p.save(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QByteArray("\0O\0H\0 \0""3\0.\0""5", 13));
    QVERIFY(at > 0);
    bytes[at + 1] = 'X';  // one letter of the stored mechanism changed by hand
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();

    Project other(opts);
    smallScheme(other);
    Starter page(&other, QString());
    qelgui_test::BoxAnswerer boxes;
    QVERIFY(page._loadProject(file));
    // The mechanism is the one read, with the changed letter, not replaced:
    // the box says which text failed its check and that it was kept, and the
    // project opened is not the unchanged one of the file.
    QVERIFY(other.pointerToExtra(QStringLiteral("MECHANISM"))->contains(QStringLiteral("H+O2=O+XH 3.5E+15")));
    QVERIFY(!other.isSaved());
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("Project has been loaded!")}));
    const QStringList lines = boxes.details.value(0).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), file);
    const bool named = std::any_of(lines.cbegin(), lines.cend(), [](const QString& l) {
      return l.startsWith(QStringLiteral("The Mechanism text (Files page) fails its check")) &&
             l.contains(QStringLiteral("kept as it was read"));
    });
    QVERIFY2(named, qPrintable(boxes.details.value(0)));

    // An undamaged file gives the plain box.
    QVERIFY(p.save(file));
    boxes.texts.clear();
    boxes.details.clear();
    QVERIFY(page._loadProject(file));
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("Project has been loaded!")}));
    QCOMPARE(boxes.details, QStringList({QString()}));
    QVERIFY(other.pointerToExtra(QStringLiteral("MECHANISM"))->contains(QStringLiteral("H+O2=O+OH")));
  }

  // A saved project with 100,000 group records appended to its tree, each
  // the child of the one before (the first one a child of its group "All"),
  // every check sum right. The project opens within seconds with the first
  // 64 of them; each of the other 99,936 is skipped with a warning in the
  // log, and the box names the first few and counts the others. (The window
  // froze for two minutes, then showed a box of 100,000 lines.)
  void aProjectOfAHundredThousandNestedGroupsOpensWithABoundedBox() {
    QTemporaryDir dir;
    Project p(opts);
    smallScheme(p);
    const QString file = dir.filePath(QStringLiteral("deep.qelkin"));
    QVERIFY(p.save(file));
    const QByteArray saved = qelgui_test::readAll(file);

    // The file's layout: header, the scheme's counts, its species and nodes.
    QDataStream in(saved);
    in.setVersion(QDataStream::Qt_4_6);
    QString tag, name, description;
    qint32 version = 0, schemes = 0, nSpecies = 0, nNodes = 0, nExtras = 0, check = 0;
    in >> tag >> version >> schemes;
    const qint64 block = in.device()->pos();
    in >> name >> description >> nSpecies >> nNodes >> nExtras >> check;
    const qint64 records = in.device()->pos();
    for (int i = 0; i < nSpecies; ++i) {
      QString species;
      qint32 sum = 0;
      in >> species >> sum;
    }
    qint32 group = 0, lastId = 0;
    for (int i = 0; i < nNodes; ++i) {
      qint32 id = 0, parent = 0, sum = 0;
      QString nodeName, option, value;
      bool isGroup = false, enabled = false;
      in >> id >> nodeName >> isGroup >> parent >> option >> value >> enabled >> sum;
      if (isGroup && nodeName == QLatin1String("All")) group = id;
      lastId = std::max(lastId, id);
    }
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(group > 0);
    const qint64 nodesEnd = in.device()->pos();

    // A check sum: the sum of the UTF-16 code units, modulo 2^32.
    const auto cs = [](const QString& t) {
      quint32 sum = 0;
      for (QChar c : t) sum += c.unicode();
      return sum;
    };
    constexpr int kAppended = 100000;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_6);
    out.writeRawData(saved.constData(), static_cast<int>(block));
    out << name << description << nSpecies << nNodes + kAppended << nExtras
        << static_cast<qint32>(static_cast<quint32>(nSpecies + nNodes + kAppended + nExtras) + cs(name) +
                               cs(description));
    out.writeRawData(saved.constData() + records, static_cast<int>(nodesEnd - records));
    qint32 parent = group;
    for (int k = 1; k <= kAppended; ++k) {
      const qint32 id = lastId + k;
      const QString groupName = QStringLiteral("g%1").arg(k);
      out << id << groupName << true << parent << QString() << QString() << true
          << static_cast<qint32>(1u + static_cast<quint32>(id) + 1u + static_cast<quint32>(parent) + cs(groupName));
      parent = id;
    }
    out.writeRawData(saved.constData() + nodesEnd, static_cast<int>(saved.size() - nodesEnd));
    QVERIFY(qelgui_test::writeAll(file, bytes));

    LogCapture log;
    Project other(opts);
    Starter page(&other, dir.filePath(QStringLiteral("none.dat")));
    qelgui_test::BoxAnswerer boxes;
    QVERIFY(page._loadProject(file));
    // The first 64 levels below the group are kept.
    int levels = 0;
    const SchemeNode* g = nullptr;
    for (const SchemeNode* n : other.getNodes().first()->children)
      if (n->isGroup) g = n;
    for (; g != nullptr; g = g->children.isEmpty() ? nullptr : g->children.first()) {
      QCOMPARE(g->name, QStringLiteral("g%1").arg(levels + 1));
      ++levels;
    }
    QCOMPARE(levels, 64);
    QCOMPARE(log.lines(2).filter(QStringLiteral("Scheme::_loadNodes(). Cannot load Node #")).size(), kAppended - 64);
    QVERIFY(!other.isSaved());
    // The box: the file, the first problem of each kind and a count of the rest.
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("Project has been loaded!")}));
    const QStringList lines = boxes.details.value(0).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() <= 16, qPrintable(boxes.details.value(0)));
    QCOMPARE(lines.first(), file);
    QVERIFY2(lines.value(1).contains(QStringLiteral("\"g65\" . It lies deeper than 64 levels")), qPrintable(lines.value(1)));
    QVERIFY2(lines.value(2).contains(QStringLiteral("\"g66\" . It refers to non-existing parent")), qPrintable(lines.value(2)));
    QCOMPARE(lines.value(5), QStringLiteral("... and 99,932 more like the one above: the log lists every one."));
    QVERIFY2(lines.contains(QStringLiteral("99,936 of the 100,011 groups and options that the file holds for the "
                                           "Options page could not be read: the Options page shows the project "
                                           "without them.")),
             qPrintable(boxes.details.value(0)));
    QSettings(Starter::settingsFile(), QSettings::IniFormat).remove(QStringLiteral("PrjHistory"));
  }

  // The results stored from a run whose integration failed end with the
  // engine's closing line that says so: reopened, the project says it too
  // (the run said "Simulation Failed!"; the reopened table looked whole).
  void homePageSaysTheStoredResultsAreThoseOfAFailedRun() {
    QTemporaryDir dir;
    LogCapture log;
    Project p(opts);
    smallScheme(p);
    const QString table = QStringLiteral(
        ">DATA    1      Mole fractions        \n\n"
        "           t(s)              T(K)             conc.             P(BAR)           H2      \n"
        "  0.000000000E+000  0.100000000E+004  0.121838000E+002  0.101300000E+001  0.295857614E+000\n"
        "  0.120008000E-003  0.100000000E+004  0.121838000E+002  0.101300000E+001  0.295857614E+000\n"
        "<    INTEGRATION FAILED AT T = 1.24077E-04 S: THE TABLE ENDS THERE\n");
    p.addExtra(QStringLiteral("OUTPUT_DATA"), table);
    const QString file = dir.filePath(QStringLiteral("failed run.qelkin"));
    QVERIFY(p.save(file));

    Project other(opts);
    smallScheme(other);
    Starter page(&other, QString());
    qelgui_test::BoxAnswerer boxes;
    QVERIFY(page._loadProject(file));
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("Project has been loaded!")}));
    const QStringList lines = boxes.details.value(0).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), file);
    QVERIFY2(lines.contains(QStringLiteral(
                 "The stored results are those of a failed run: INTEGRATION FAILED AT T = 1.24077E-04 S: THE TABLE "
                 "ENDS THERE")),
             qPrintable(boxes.details.value(0)));

    // The results of a complete run give the plain box.
    p.setExtra(QStringLiteral("OUTPUT_DATA"), QString(table).replace(
                                                  QStringLiteral("INTEGRATION FAILED AT T = 1.24077E-04 S: THE TABLE ENDS THERE"),
                                                  QString()));
    QVERIFY(p.save(file));
    boxes.texts.clear();
    boxes.details.clear();
    QVERIFY(page._loadProject(file));
    QCOMPARE(boxes.details, QStringList({QString()}));
  }

  void homePageHistoryAndSchemes() {
    QTemporaryDir dir;
    const QString schemes = dir.filePath(QStringLiteral("schemes.dat"));
    {
      Scheme s(opts);
      smallScheme(s);
      QVERIFY(s.save(schemes));
    }
    QSettings ini(Starter::settingsFile(), QSettings::IniFormat);
    ini.remove(QStringLiteral("PrjHistory"));
    const QString run1 = dir.filePath(QStringLiteral("run1.qelkin"));
    ini.setValue(QStringLiteral("PrjHistory/file0"), run1.toUtf8());
    ini.setValue(QStringLiteral("PrjHistory/file1"), dir.filePath(QStringLiteral("gone.qelkin")).toUtf8());
    ini.setValue(QStringLiteral("PrjHistory/file3"), QByteArray("after a gap"));
    ini.sync();

    Project p(opts);
    {
      Starter page(&p, QStringLiteral("  ") + schemes + QStringLiteral(" "));
      QCOMPARE(page.history().size(), 2);
      QCOMPARE(page.projectList()->item(0)->text(), QStringLiteral("run1"));
      QCOMPARE(page.projectList()->item(0)->toolTip(), run1);
      QVERIFY(page.projectList()->item(0)->isHidden());  // the file does not exist yet
      QCOMPARE(page.schemeList()->count(), 1);
      QCOMPARE(page.schemeList()->item(0)->text(), QStringLiteral("Small test scheme"));

      QSignalSpy selected(&page, &Starter::selected);
      QVariant name = QStringLiteral("small");
      page.schemeSelected(name);
      QCOMPARE(selected.count(), 1);
      QCOMPARE(p.getName(), QStringLiteral("small"));
      QVariant missing = QStringLiteral("nope");
      page.schemeSelected(missing);
      QCOMPARE(selected.count(), 1);

      // Saving a named project with a data file needs no dialog and goes first.
      QVERIFY(p.save(run1));
      page.saveProject();
      QCOMPARE(page.history().size(), 2);
      QCOMPARE(page.history().first(), run1);
      page.checkFiles();
      QVERIFY(!page.projectList()->item(0)->isHidden());
      QVariant outOfRange = 9;
      page.projectSelected(outOfRange);  // only rebuilds the list
      QCOMPARE(page.projectList()->count(), 2);

      // A modified project is not replaced without asking: Cancel keeps it,
      // Discard lets the scheme replace it.
      qelgui_test::BoxAnswerer boxes;
      p.setUnsaved();
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
      page.schemeSelected(name);
      QCOMPARE(boxes.texts.size(), 1);
      QCOMPARE(selected.count(), 1);
      QVERIFY(!p.isSaved());
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Discard; };
      page.schemeSelected(name);
      QCOMPARE(boxes.texts.size(), 2);
      QCOMPARE(selected.count(), 2);
    }
    // The history is written when the page goes.
    QSettings again(Starter::settingsFile(), QSettings::IniFormat);
    QCOMPARE(QString::fromUtf8(again.value(QStringLiteral("PrjHistory/file0")).toByteArray()), run1);
    again.remove(QStringLiteral("PrjHistory"));
  }

  void saveDialogNamesGetTheExtension() {
    QCOMPARE(Starter::withExtension(QStringLiteral("/home/u/run")), QStringLiteral("/home/u/run.qelkin"));
    QCOMPARE(Starter::withExtension(QStringLiteral("/home/u/run.")), QStringLiteral("/home/u/run.qelkin"));
    QCOMPARE(Starter::withExtension(QStringLiteral("/home/u/run.qelkin")), QStringLiteral("/home/u/run.qelkin"));
    QCOMPARE(Starter::withExtension(QStringLiteral("/home/u/run.txt")), QStringLiteral("/home/u/run.txt"));
    QCOMPARE(Starter::withExtension(QString()), QString());
  }

  void homePageKeepsTwentyEntries() {
    QSettings ini(Starter::settingsFile(), QSettings::IniFormat);
    ini.remove(QStringLiteral("PrjHistory"));
    for (int i = 0; i < 20; ++i)
      ini.setValue(QStringLiteral("PrjHistory/file%1").arg(i), QStringLiteral("/x/p%1.qelkin").arg(i).toUtf8());
    ini.sync();
    QTemporaryDir dir;
    Project p(opts);
    Scheme s(opts);
    smallScheme(s);
    p.newProject(&s);
    const QString file = dir.filePath(QStringLiteral("new.qelkin"));
    QVERIFY(p.save(file));
    Starter page(&p, dir.filePath(QStringLiteral("none.dat")));
    QCOMPARE(page.history().size(), 20);
    page.updateHistory();
    QCOMPARE(page.history().size(), 20);
    QCOMPARE(page.history().first(), file);
    QCOMPARE(page.history().last(), QStringLiteral("/x/p18.qelkin"));
    page.updateHistory();
    QCOMPARE(page.history().size(), 20);
    QCOMPARE(page.history().count(file), 1);
    ini.remove(QStringLiteral("PrjHistory"));
  }

  // Two front ends write the recent projects into one settings file: each
  // one's new entries are kept, whichever writes last, and none is listed
  // twice. (The one that quit last wrote its own list over the other's.)
  void recentProjectsOfTwoFrontEndsAreMerged() {
    QTemporaryDir dir;
    LogCapture log;
    QSettings ini(Starter::settingsFile(), QSettings::IniFormat);
    ini.remove(QStringLiteral("PrjHistory"));
    const QString h2 = dir.filePath(QStringLiteral("h2.qelkin"));
    ini.setValue(QStringLiteral("PrjHistory/file0"), h2.toUtf8());
    ini.sync();
    const auto stored = [] {
      QSettings settings(Starter::settingsFile(), QSettings::IniFormat);
      QStringList out;
      for (int i = 0; i < 25; ++i) {
        const QByteArray v = settings.value(QStringLiteral("PrjHistory/file%1").arg(i)).toByteArray();
        if (!v.isEmpty()) out << QString::fromUtf8(v);
      }
      return out;
    };
    const QString a = dir.filePath(QStringLiteral("a.qelkin")), b = dir.filePath(QStringLiteral("b.qelkin"));
    Project pa(opts), pb(opts);
    smallScheme(pa);
    smallScheme(pb);
    {
      auto* first = new Starter(&pa, dir.filePath(QStringLiteral("none.dat")));
      Starter second(&pb, dir.filePath(QStringLiteral("none.dat")));
      QCOMPARE(first->history(), QStringList{h2});
      QCOMPARE(second.history(), QStringList{h2});
      QVERIFY(pa.save(a));
      first->updateHistory();  // a Save As in the first front end
      QCOMPARE(stored(), QStringList({a, h2}));
      QVERIFY(pb.save(b));
      second.updateHistory();  // a save in the second one
      QCOMPARE(stored(), QStringList({b, a, h2}));
      QCOMPARE(second.history(), QStringList({b, a, h2}));
      QCOMPARE(second.projectList()->count(), 3);
      delete first;  // the first front end quits
      QCOMPARE(stored(), QStringList({b, a, h2}));
      second.updateHistory();
    }  // the second one quits last
    QCOMPARE(stored(), QStringList({b, a, h2}));
    ini.remove(QStringLiteral("PrjHistory"));
  }

  void optionChooserAndStringEditor() {
    Scheme s(opts);
    smallScheme(s);
    OptionSelector sel(opts);
    sel.setScheme(&s);
    // Options the scheme uses are not offered.
    for (const OSEntry& e : sel.entries())
      if (e.option != nullptr) QVERIFY(!s.hasOption(e.option));
    // OK on a group row does nothing; on an option row it reports the option.
    QSignalSpy chosen(&sel, &OptionSelector::selected);
    sel.show(nullptr);
    sel.tree()->setCurrentItem(sel.entries().first().row);
    sel.select();
    QCOMPARE(chosen.count(), 0);
    QVERIFY(sel.isVisible());
    const OSEntry* opt = nullptr;
    for (const OSEntry& e : sel.entries())
      if (e.option != nullptr && opt == nullptr) opt = &e;
    QVERIFY(opt != nullptr);
    sel.tree()->setCurrentItem(opt->row);
    sel.select();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(sel.chosen(), opt->option);
    QVERIFY(!sel.isVisible());
    sel.cancel();
    QVERIFY(sel.chosen() == nullptr);

    FStringEditor ed(QStringLiteral("start"));
    ed.setTitle(QStringLiteral("  Name  "));
    QCOMPARE(ed.titleLabel()->text(), QStringLiteral("Name:"));
    QCOMPARE(ed.windowTitle(), QStringLiteral("  Name  "));
    QString target = QStringLiteral("old");
    ed.setText(&target);
    QSignalSpy finished(&ed, &FStringEditor::finished), cancelled(&ed, &FStringEditor::cancelled);
    ed.show();
    ed.lineEdit()->setText(QStringLiteral("new"));
    ed.save();
    QCOMPARE(target, QStringLiteral("new"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(cancelled.count(), 0);
    ed.show();
    ed.close();
    QCOMPARE(cancelled.count(), 1);
  }

  // Two front ends on one project file: the second one to save is told that
  // the file changed since it opened it, and nothing is written unless the
  // user chooses to overwrite.
  void homePageAsksBeforeOverwritingAFileChangedOnDisk() {
    QTemporaryDir dir;
    LogCapture log;
    const QString file = dir.filePath(QStringLiteral("shared.qelkin"));
    {
      Project first(opts);
      smallScheme(first);
      QVERIFY(first.save(file));
    }
    Project a(opts), b(opts);
    QVERIFY(a.load(file));
    QVERIFY(b.load(file));
    QVERIFY(!b.changedOnDisk(file));
    a.setName(QStringLiteral("small"), QStringLiteral("written by the first front end"));
    QVERIFY(a.save(file));
    const QByteArray byA = qelgui_test::readAll(file);
    QVERIFY(b.changedOnDisk(QString()));
    QVERIFY(!a.changedOnDisk(QString()));
    b.setName(QStringLiteral("small"), QStringLiteral("written by the second front end"));

    Starter page(&b, dir.filePath(QStringLiteral("none.dat")));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    page.saveProject();
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("changed since this project was opened or saved")),
             qPrintable(boxes.texts[0]));
    QVERIFY(boxes.details[0].startsWith(file));
    QCOMPARE(qelgui_test::readAll(file), byA);
    QVERIFY(!b.isSaved());

    boxes.choose = [](const QMessageBox&) { return QMessageBox::Yes; };  // Overwrite
    page.saveProject();
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(b.isSaved());
    Project c(opts);
    QVERIFY(c.load(file));
    QCOMPARE(c.getDescription(), QStringLiteral("written by the second front end"));
    // Saved again without a change on disk in between: no question.
    b.setUnsaved();
    page.saveProject();
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(b.isSaved());
    QSettings(Starter::settingsFile(), QSettings::IniFormat).remove(QStringLiteral("PrjHistory"));
  }

  // Save As puts the file into the recent projects, kept at once in the
  // settings (a restart finds it), and the file dialogs open in the
  // project's folder; the load and the save show the wait cursor.
  void saveAsGoesToTheRecentProjectsAndDialogsOpenBesideTheProject() {
    QTemporaryDir dir;
    LogCapture log;
    QSettings(Starter::settingsFile(), QSettings::IniFormat).remove(QStringLiteral("PrjHistory"));
    const QString first = dir.filePath(QStringLiteral("first.qelkin"));
    const QString second = dir.filePath(QStringLiteral("second.qelkin"));
    Project p(opts);
    smallScheme(p);
    QVERIFY(p.save(first));
    Starter page(&p, dir.filePath(QStringLiteral("none.dat")));
    QCOMPARE(page.dialogFolder(), QFileInfo(first).absolutePath());

    QStringList cursors;
    auto noteCursor = [&cursors] {
      const QCursor* c = QGuiApplication::overrideCursor();
      cursors << (c != nullptr && c->shape() == Qt::WaitCursor ? QStringLiteral("wait") : QStringLiteral("plain"));
    };
    connect(&p, &Project::aboutToSave, this, noteCursor);
    connect(&p, &Project::dataUpdated, this, noteCursor);

    QString dialogStart;
    {
      qelgui_test::ModalAnswerer<QFileDialog> dialogs([&](QFileDialog& d) {
        dialogStart = d.directory().absolutePath();
        qelgui_test::chooseFile(d, second);
      });
      page.saveAsProject();
      QCOMPARE(dialogs.answered(), 1);
    }
    QCOMPARE(dialogStart, QFileInfo(first).absolutePath());
    QCOMPARE(p.getDataFile(), second);
    QCOMPARE(page.history().value(0), second);
    QSettings ini(Starter::settingsFile(), QSettings::IniFormat);
    QCOMPARE(QString::fromUtf8(ini.value(QStringLiteral("PrjHistory/file0")).toByteArray()), second);
    QCOMPARE(cursors, QStringList({QStringLiteral("wait")}));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QVERIFY(page._loadProject(first));
    QVERIFY(cursors.size() >= 2);
    QCOMPARE(cursors.last(), QStringLiteral("wait"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    ini.remove(QStringLiteral("PrjHistory"));
  }
};

QELGUI_TEST_MAIN(PagesTest)
#include "pages_qtest.moc"
