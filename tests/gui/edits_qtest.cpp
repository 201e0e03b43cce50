// No edit is lost without a question, and what the boxes say is true:
// a cell of the curve table being typed when the window closes, a value the
// Options page refused when another project is opened, the editors of the
// Files page when texts are added beside them (a run's results, profiles at
// a save), the colour dialog of a curve; the line a failure box shows for a
// bad number of the thermodynamic data and for a pair of equal reactions; a
// project file cut inside its option records; the first sentence of the
// success box; the About box.

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDataStream>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/selector.h"
#include "gui/core/translation.h"
#include "gui/pages/ctrlgraph2d.h"
#include "gui/pages/schemeextras.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/pages/starter.h"
#include "gui/widgets/graph2d.h"
#include "gui/widgets/optiontree.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/page_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

Starter* homePage(MainWindow& w) {
  return qobject_cast<Starter*>(w.getSelector()->stack()->widget(MainWindow::HomePage));
}

Settings* optionsPage(MainWindow& w) {
  return qobject_cast<Settings*>(w.getSelector()->stack()->widget(MainWindow::OptionsPage));
}

// A result table of two rows: the time and the temperature.
const QByteArray kTable =
    "           t(s)              T(K)\n"
    "  0.000000000E+000  0.100000000E+004\n"
    "  0.100000000E+000  0.110000000E+004\n";

}  // namespace

class EditsTest : public QObject {
  Q_OBJECT

  qelgui_test::FrontEndSession session;
  Options* opts = nullptr;

  // A project file of the hydrogen-air ignition named `name`.
  QString projectFile(const QString& name) {
    Scheme s(opts);
    s.setName(name, QStringLiteral("Hydrogen-air ignition"));
    if (!qelgui_test::addH2AirIgnition(s)) return QString();
    Project p(opts);
    p.newProject(&s);
    const QString file = session.file(name + QStringLiteral(".qelkin"));
    return p.save(file) ? file : QString();
  }

  // Opens `file` in the window as the user does, and shows the window.
  static void open(MainWindow& w, const QString& file) {
    {
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      QVERIFY(homePage(w)->_loadProject(file));
    }
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

  // Opens a new project file `name` in the window with one curve added and
  // saved (its path in `file`), and shows the Graph 2D page; `panel` is its
  // curve panel (null on a failure).
  void onGraphPageWithACurve(MainWindow& w, const QString& name, QString& file, CtrlGraph2d*& panel) {
    panel = nullptr;
    file = projectFile(name);
    QVERIFY(!file.isEmpty());
    open(w, file);
    auto* found = w.findChild<CtrlGraph2d*>();
    QVERIFY(found != nullptr);
    found->addPair();
    QVERIFY(w.getProject()->save(file));
    QVERIFY(w.getProject()->isSaved());
    w.getSelector()->setCurrentIndex(MainWindow::GraphPage);
    QTRY_VERIFY(found->table()->isVisible());
    panel = found;
  }

 private slots:
  void initTestCase() {
    QVERIFY(session.start());
    opts = session.options();
  }
  void cleanupTestCase() { session.end(); }

  // A cell of the curve table being typed (the title, a scale) when the
  // window is closed by Ctrl+Q or by its close button: the cell's text is
  // taken as Return would take it, so the close asks about the changes,
  // and Save keeps the text in the file. (It was lost: the project counted
  // as saved, the window closed, and the curve came back as "New Graph".)
  void aCurveCellBeingTypedIsTakenWhenTheWindowCloses_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("title, Ctrl+Q") << 0 << QStringLiteral("Heat release") << true;
    QTest::newRow("title, close button") << 0 << QStringLiteral("Heat release") << false;
    QTest::newRow("scale Y, Ctrl+Q") << 6 << QStringLiteral("2.5") << true;
    QTest::newRow("scale X, close button") << 5 << QStringLiteral("0.001") << false;
  }
  void aCurveCellBeingTypedIsTakenWhenTheWindowCloses() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, byShortcut);
    MainWindow w;
    QString file;
    CtrlGraph2d* panel = nullptr;
    onGraphPageWithACurve(w, QStringLiteral("curve-cell"), file, panel);
    QVERIFY(panel != nullptr);
    Project* p = w.getProject();
    QTableView* view = panel->table();
    const QModelIndex cell = panel->model()->index(0, column);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QWidget* editor = view->indexWidget(cell);
    QVERIFY(editor != nullptr);
    QTRY_VERIFY(QApplication::focusWidget() != nullptr && (QApplication::focusWidget() == editor ||
                                                           editor->isAncestorOf(QApplication::focusWidget())));
    QWidget* typing = QApplication::focusWidget();
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typing, typed);
    QVERIFY(p->isSaved());  // nothing taken yet: the cell is being typed

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    if (byShortcut)
      QTest::keyClick(typing, Qt::Key_Q, Qt::ControlModifier);
    else
      w.close();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
    QCOMPARE(boxes.texts[0], QStringLiteral("The project has been modified."));
    QVERIFY(w.isVisible());
    const CG2Set& curve = panel->curves()[0];
    if (column == 0) QCOMPARE(curve.name, typed);
    if (column == 5) QCOMPARE(curve.scaleX, typed.toFloat());
    if (column == 6) QCOMPARE(curve.scaleY, typed.toFloat());
    // Opened again, the scale's editor shows the number as typed.
    if (column >= 5) {
      view->setCurrentIndex(panel->model()->index(0, 3));  // the editor closes
      QTRY_VERIFY(view->indexWidget(cell) == nullptr);
      view->setCurrentIndex(cell);
      view->edit(cell);
      auto* again = qobject_cast<QLineEdit*>(view->indexWidget(cell));
      QVERIFY(again != nullptr);
      QCOMPARE(again->text(), typed);
    }

    // Save: the file holds the cell's text.
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Save; };
    w.close();
    QTRY_VERIFY(!w.isVisible());
    Project again(opts);
    QVERIFY(again.load(file));
    if (column == 0) QCOMPARE(again.getSetting(QStringLiteral("CtrlGraph/name0")).toString(), typed);
    if (column == 5) QCOMPARE(again.getSetting(QStringLiteral("CtrlGraph/scaleX0")).toFloat(), typed.toFloat());
    if (column == 6) QCOMPARE(again.getSetting(QStringLiteral("CtrlGraph/scaleY0")).toFloat(), typed.toFloat());
  }

  // A scale cell being typed that holds no number yet ("2e", the start of
  // 2e-3) when the window is closed by Ctrl+Q: the close asks before the
  // text is lost, as for a value the Options page refuses, and Cancel keeps
  // the window with the cell as typed. (It was dropped without a word.)
  // The cell keeps its text when it loses the focus too, marked with why.
  void aScaleThatIsNoNumberYetIsAskedAboutBeforeItIsLost() {
    MainWindow w;
    QString file;
    CtrlGraph2d* panel = nullptr;
    onGraphPageWithACurve(w, QStringLiteral("scale-typed"), file, panel);
    QVERIFY(panel != nullptr);
    const float before = panel->curves()[0].scaleX;
    QTableView* view = panel->table();
    const QModelIndex cell = panel->model()->index(0, 5);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    QVERIFY(editor != nullptr);
    QTRY_VERIFY(QApplication::focusWidget() == editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("2e"));
    QCOMPARE(editor->text(), QStringLiteral("2e"));

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
    QCOMPARE(boxes.texts[0], tr_(QStringLiteral("FIELD_NOT_STORED")));
    QVERIFY2(boxes.details[0].contains(QLatin1String("Scale X in row 1 of the curve table (Graph 2D page): \"2e\" is "
                                                     "not a number")),
             qPrintable(boxes.details[0]));
    QVERIFY(w.isVisible());
    QCOMPARE(view->indexWidget(cell), editor);
    QCOMPARE(editor->text(), QStringLiteral("2e"));
    QCOMPARE(panel->curves()[0].scaleX, before);
    // Save refuses it with the same reason.
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    homePage(w)->saveProject();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, 5000);
    QVERIFY2(boxes.details[1].contains(QLatin1String("\"2e\" is not a number")), qPrintable(boxes.details[1]));
    QCOMPARE(view->indexWidget(cell), editor);
    QCOMPARE(editor->text(), QStringLiteral("2e"));
    // Mended to 2e-3, it is taken; the close then asks about the change.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    editor->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == editor);
    QTest::keyClicks(editor, QStringLiteral("-3"));
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Discard; };
    w.close();
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(boxes.texts.size(), 3);
    QCOMPARE(boxes.texts[2], QStringLiteral("The project has been modified."));
    QCOMPARE(panel->curves()[0].scaleX, 2e-3f);
  }

  // A value the Options page refused (red) when another project is to be
  // opened: the user is asked, as on closing, and Cancel keeps the project
  // with the field as it is. (It was dropped without a word.)
  void aRefusedValueAsksBeforeAnotherProjectIsOpened() {
    const QString file = projectFile(QStringLiteral("refused"));
    QVERIFY(!file.isEmpty());
    MainWindow w;
    open(w, file);
    w.getSelector()->setCurrentIndex(MainWindow::OptionsPage);
    OptionField* field = qelgui_test::optionField(*optionsPage(w), QStringLiteral("BC_T"));
    QVERIFY(field != nullptr);
    QTRY_VERIFY(field->isVisible());
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("12x0"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!field->refusal().isEmpty());
    QVERIFY(w.getProject()->isSaved());

    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Cancel; };
    QVERIFY(!homePage(w)->mayReplaceProject());
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0], QStringLiteral("A field holds a value that is not stored:"));
    QVERIFY2(boxes.details[0].startsWith(QStringLiteral("Temperature")), qPrintable(boxes.details[0]));
    QVERIFY2(boxes.details[0].contains(QStringLiteral("Opening another project keeps the value stored before")),
             qPrintable(boxes.details[0]));
    QCOMPARE(boxes.parents[0], static_cast<QWidget*>(&w));
    QCOMPARE(field->text(), QStringLiteral("12x0"));

    // Discard: the project may go (it is saved: nothing more is asked).
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Discard; };
    QVERIFY(homePage(w)->mayReplaceProject());
    QCOMPARE(boxes.texts.size(), 2);
  }

  // The editors of the Files page stay when texts are added to the project
  // or removed beside them: a run's results at its end, the profiles at a
  // save, the curves of the graph. The text typed, the cursor, the focus
  // and Ctrl+Z stay as they were. (The editors were made anew: the caret
  // went to the start, the focus was gone and undo held nothing.)
  void theFilesEditorsStayWhenTextsAreAddedBesideThem() {
    const QString file = projectFile(QStringLiteral("files"));
    QVERIFY(!file.isEmpty());
    MainWindow w;
    open(w, file);
    Project* p = w.getProject();
    w.getSelector()->setCurrentIndex(MainWindow::FilesPage);
    auto* page = w.findChild<SchemeExtras*>();
    QVERIFY(page != nullptr);
    QTextEdit* editor = nullptr;
    for (const TextSource& s : page->sources())
      if (s.text == p->pointerToExtra(QStringLiteral("MECHANISM"))) editor = s.editor;
    QVERIFY(editor != nullptr);
    page->tabs()->setCurrentWidget(editor);
    QTRY_VERIFY(editor->isVisible());
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(4)));
    QTest::keyClicks(editor, QStringLiteral("!!"));
    const QString typed = editor->toPlainText();
    QCOMPARE(*p->pointerToExtra(QStringLiteral("MECHANISM")), typed);
    const int at = editor->textCursor().position();
    QCOMPARE(at, editor->document()->findBlockByNumber(4).position() + 2);

    const auto same = [&](const char* after) {
      QTextEdit* now = nullptr;
      for (const TextSource& s : page->sources())
        if (s.text == p->pointerToExtra(QStringLiteral("MECHANISM"))) now = s.editor;
      QVERIFY2(now == editor, after);
      QVERIFY2(editor->hasFocus(), after);
      QVERIFY2(editor->textCursor().position() == at, after);
      QVERIFY2(editor->toPlainText() == typed, after);
      QVERIFY2(editor->document()->isUndoAvailable(), after);
      QVERIFY2(*p->pointerToExtra(QStringLiteral("MECHANISM")) == typed, after);
      QVERIFY2(page->tabs()->currentWidget() == editor, after);
    };
    // The first run's end adds the state blocks of the results.
    QVERIFY(p->addExtra(QStringLiteral("COMPUT_DATA"), QStringLiteral(">DATA 1\n<\n")));
    same("the results stored");
    // A save of a project holding a profile writes the profiles anew, and
    // the graph's curves.
    QVERIFY(p->addExtra(QStringLiteral("PROFILES_DATA_0"), QStringLiteral("profile")));
    same("a profile added");
    QVERIFY(p->save(file));
    QVERIFY(!p->hasExtra(QStringLiteral("PROFILES_DATA_0")));
    same("the project saved");
    // Ctrl+Z takes back what was typed before, and the text follows.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(editor->toPlainText() != typed);
    QCOMPARE(*p->pointerToExtra(QStringLiteral("MECHANISM")), editor->toPlainText());
    QVERIFY(!editor->toPlainText().contains(QStringLiteral("!!")));
    // A text set anew by the program is shown anew.
    QVERIFY(p->setExtra(QStringLiteral("MECHANISM"), QStringLiteral("MECHANISM\nEND\n")));
    QCOMPARE(editor->toPlainText(), QStringLiteral("MECHANISM\nEND\n"));
    QVERIFY(p->save(file));
  }

  // The colour dialog of a curve: Cancel, and a click into the curve table
  // while it is open, leave the colour as it was; only OK takes the colour
  // chosen. The dialog is modal, so that the main window takes no click
  // meanwhile. (Cancel and a click elsewhere applied the colour.)
  void theColourDialogTakesOnlyItsOk() {
    QTemporaryDir dir;
    Project p(opts);
    qelgui_test::loadResultTable(p, dir.path(), kTable);
    QTRY_COMPARE(p.getOutData().isEmpty() ? 0 : p.getOutData().first().values.size(), 2);
    Graph2d graph;
    CtrlGraph2d panel(&p, &graph);
    panel.updateData();
    panel.addPair();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QColor before = panel.curves()[0].color;
    QVERIFY(before.isValid());
    QTableView* view = panel.table();
    const QModelIndex colour = panel.model()->index(0, 7);
    const auto openDialog = [&]() -> QColorDialog* {
      view->setCurrentIndex(colour);
      view->edit(colour);
      return panel.findChild<QColorDialog*>();
    };
    for (const char* how : {"Cancel", "a click into the table", "OK"}) {
      QColorDialog* dialog = openDialog();
      QVERIFY2(dialog != nullptr, how);
      QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
      QTRY_VERIFY(dialog->isVisible());
      const QColor chosen = QByteArray(how) == "OK" ? QColor(0, 160, 0) : QColor(0, 0, 255);
      dialog->setCurrentColor(chosen);
      if (QByteArray(how) == "Cancel")
        dialog->reject();
      else if (QByteArray(how) == "OK")
        dialog->accept();
      else
        view->setCurrentIndex(panel.model()->index(0, 0));
      QTRY_VERIFY2(panel.findChild<QColorDialog*>() == nullptr, how);
      QCOMPARE(panel.curves()[0].color, QByteArray(how) == "OK" ? chosen : before);
    }
  }

  // A number of a thermodynamic record that cannot be read: the failure
  // box shows the line that holds it ("fort.9, line 8, columns 1-15"), not
  // the first line of its record ("the record of fort.9 beginning in line
  // 7"), and the copy of that line stays on a line of its own, its blanks
  // as written.
  void aBadNumberOfAThermoRecordShowsItsLine() {
    Scheme s(opts);
    s.setName(QStringLiteral("thermo"), QStringLiteral("Hydrogen-air ignition"));
    QVERIFY(qelgui_test::addH2AirIgnition(s));
    Project p(opts);
    p.newProject(&s);
    QStringList thermo = p.pointerToExtra(QStringLiteral("THERM"))->split(QLatin1Char('\n'));
    QVERIFY(thermo[7].startsWith(QLatin1String(" 2.50000001E+00-2.30842973E-11")));
    thermo[7].replace(0, 15, QStringLiteral(" 2.5000000xE+00"));
    QVERIFY(p.setExtra(QStringLiteral("THERM"), thermo.join(QLatin1Char('\n'))));
    QTemporaryDir dir;
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY(run.started && run.normalExit);
    const PrjProg& pre = p.getExecutors()[0];
    const QStringList said = Simulator::errorLines(run.listing, QStringList{pre.failure} + pre.moreFailures);
    QVERIFY2(!said.isEmpty(), qPrintable(run.listing));
    QVERIFY2(said[0].contains(QStringLiteral(" beginning in line 7 ")), qPrintable(said[0]));
    QVERIFY2(said[0].contains(QStringLiteral("is not a number\nLine:  2.5000000xE+00-2.30842973E-11 1.61561948E-14")),
             qPrintable(said[0]));
    const Simulator::TextLine at = Simulator::lineOfCause(&p, said);
    QCOMPARE(at.line, 8);
    QCOMPARE(at.cited, QStringLiteral("fort.9, line 8"));
    QCOMPARE(at.id, QStringLiteral("THERM"));
    QString held = thermo[7];
    while (held.endsWith(QLatin1Char(' '))) held.chop(1);
    QCOMPARE(at.text, held);

    // The same for a warning: a record that no species takes, with a
    // decimal comma in its second line, is named with the copy of that line
    // on a line of its own, and the advice after it on another.
    thermo[7].replace(0, 15, QStringLiteral(" 2.50000001E+00"));
    QStringList unused = thermo.mid(6, 4);
    unused[0].replace(0, 8, QStringLiteral("HE      "));
    unused[1].replace(0, 15, QStringLiteral(" 2,50000001E+00"));
    // After the last record (before the empty text after the last line end).
    const qsizetype end = thermo.last().isEmpty() ? thermo.size() - 1 : thermo.size();
    for (qsizetype k = 0; k < unused.size(); ++k) thermo.insert(end + k, unused[k]);
    QVERIFY(p.setExtra(QStringLiteral("THERM"), thermo.join(QLatin1Char('\n'))));
    QTemporaryDir again;
    const qelgui_test::QelpreRun warned = qelgui_test::runQelpre(p, again.path());
    QVERIFY(warned.started && warned.normalExit);
    const QStringList warnings = Simulator::listingWarnings(warned.listing, Simulator::Writer::Preprocessor);
    QVERIFY2(!warnings.isEmpty(), qPrintable(warned.listing));
    const QString first = warnings.first();
    QVERIFY2(first.contains(QStringLiteral(
                 "has a decimal comma: the comma ends the number, the decimal mark is a point (read as 0.00000002)\n"
                 "Line:  2,50000001E+00-2.30842973E-11 1.61561948E-14-4.73515235E-18 4.98197357E-22\n"
                 "(its values feed no result;")),
             qPrintable(first));
    const Simulator::TextLine place = Simulator::lineOfCause(&p, warnings);
    QCOMPARE(place.cited, QStringLiteral("fort.9, line %1").arg(end + 2));
  }

  // A reaction written twice: the warning of the preprocessor names the
  // lines of the two reactions in the mechanism (its numbers count the
  // generated reverses too), and the success box offers to show the first.
  void aPairOfEqualReactionsNamesItsMechanismLines() {
    Scheme s(opts);
    s.setName(QStringLiteral("pairs"), QStringLiteral("Hydrogen-air ignition"));
    QVERIFY(qelgui_test::addH2AirIgnition(s));
    Project p(opts);
    p.newProject(&s);
    const QStringList mechanism = p.pointerToExtra(QStringLiteral("MECHANISM"))->split(QLatin1Char('\n'));
    // Lines 32 and 33 of the example hold the same reversible reaction
    // twice (reactions 49 and 51, their reverses 50 and 52).
    QVERIFY(mechanism[31].startsWith(QLatin1String("OH      +H2O2    =HO2     +H2O")));
    QCOMPARE(mechanism[32].left(36), mechanism[31].left(36));
    QTemporaryDir dir;
    const qelgui_test::QelpreRun run = qelgui_test::runQelpre(p, dir.path());
    QVERIFY(run.started && run.normalExit);
    QVERIFY2(run.listing.contains(QStringLiteral(
                 "0       WARNING:    REACTION  51 IS EQUAL TO REACTION  49\n"
                 "                    (reaction 51: fort.4, line 33;\n"
                 "                     reaction 49: fort.4, line 32)\n")),
             qPrintable(run.listing));
    QVERIFY(run.listing.contains(QStringLiteral(
        "0       WARNING:    REACTION  52 IS EQUAL TO REACTION  50\n"
        "                    (reaction 52: the reverse of fort.4, line 33;\n"
        "                     reaction 50: the reverse of fort.4, line 32)\n")));
    const Simulator::TextLine at = Simulator::lineOfCause(&p, Simulator::listingWarnings(run.listing, Simulator::Writer::Preprocessor));
    QCOMPARE(at.id, QStringLiteral("MECHANISM"));
    QCOMPARE(at.line, 33);
    QString held = mechanism[32];
    while (held.endsWith(QLatin1Char(' '))) held.chop(1);
    QCOMPARE(at.text, held);
  }

  // A project file of the bundled scheme cut inside its option records
  // (600 bytes): the records read whole are kept, the texts after the cut
  // are named as missing, and the Options page shows the options read. (The
  // file was refused whole, with "14 nodes , more than the file holds".)
  void aFileCutInsideTheOptionRecordsKeepsItsCompleteRecords() {
    // A project of the bundled scheme, as the user makes it on the Home page.
    const QVector<Scheme*> bundled = Scheme::loadAll(QString::fromStdString(qelkin::testing::binary_dir() + "/gui/schemes.dat"), opts);
    QCOMPARE(bundled.size(), 1);
    Project made(opts);
    made.newProject(bundled[0]);
    qDeleteAll(bundled);
    const QString file = session.file(QStringLiteral("cut.qelkin"));
    QVERIFY(made.save(file));
    Project whole(opts);
    QVERIFY(whole.load(file));
    const int nodes = Scheme::_nodesCount(whole.getNodes());
    QByteArray bytes = qelgui_test::readAll(file);
    QVERIFY(bytes.size() > 600);
    bytes.truncate(600);
    const QString cut = session.file(QStringLiteral("cut-600.qelkin"));
    QVERIFY(qelgui_test::writeAll(cut, bytes));
    qelgui_test::LogCapture log;
    Project p(opts);
    QVERIFY(p.load(cut));
    const int kept = Scheme::_nodesCount(p.getNodes());
    QVERIFY2(kept > 0 && kept < nodes, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(nodes)));
    QCOMPARE(p.getSpecies(), whole.getSpecies());
    const QString said = p.getLoadProblems().join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QStringLiteral("cut short")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("%1 of %2 option nodes, 0 of").arg(kept).arg(nodes)), qPrintable(said));
    for (const char* text : {"The Config text (Files page) lies in the part that is missing",
                             "The Mechanism text (Files page) lies in the part that is missing",
                             "The Them Data text (Files page) lies in the part that is missing"})
      QVERIFY2(said.contains(QLatin1String(text)), text);
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral(" , more")), qPrintable(line));
    QVERIFY(!p.isSaved());

    // A count that no cut explains (no record of it left at all) is still
    // refused, and its message reads without a stray blank.
    QFile hostile(session.file(QStringLiteral("counts.qelkin")));
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    QDataStream out(&hostile);
    out.setVersion(QDataStream::Qt_4_6);
    const QString n = QStringLiteral("S");
    out << QStringLiteral("RIRUZED") << qint32(3) << qint32(1) << n << QString() << qint32(0) << qint32(14)
        << qint32(0) << qint32(14 + Scheme::checkSum(n));
    hostile.close();
    qelgui_test::LogCapture refusal;
    QVERIFY(Scheme::loadAll(hostile.fileName(), opts).isEmpty());
    const QString said2 = refusal.lines(3).join(QLatin1Char('\n'));
    QVERIFY2(said2.contains(QStringLiteral(": it announces 14 nodes, more than the file holds.")), qPrintable(said2));
  }

  // The first sentence of the success box says what the Graph 2D page
  // draws: the temperature over time until curves of the user's are added,
  // then those curves, or that none of them is drawn.
  void theSuccessBoxSaysWhatTheGraphDraws() {
    QTemporaryDir dir;
    Project p(opts);
    qelgui_test::loadResultTable(p, dir.path(), kTable);
    QTRY_COMPARE(p.getOutData().isEmpty() ? 0 : p.getOutData().first().values.size(), 2);
    Graph2d graph;
    CtrlGraph2d panel(&p, &graph);
    panel.updateData();
    Simulator page(&p);
    page.setGraphPanel(&panel);
    QVERIFY2(page.resultText(true).startsWith(
                 QStringLiteral("The temperature over time is drawn on the Graph 2D page; choose further curves there.")),
             qPrintable(page.resultText(true)));
    QCOMPARE(graph.curves().size(), 1);
    panel.addPair();  // a curve without its columns: nothing is drawn
    QVERIFY(graph.curves().isEmpty());  // the temperature went at once, as the table shows
    QVERIFY2(page.resultText(true).startsWith(
                 QStringLiteral("The values are on the Results page; the Graph 2D page draws none of your curves")),
             qPrintable(page.resultText(true)));
    QVERIFY(!page.resultText(true).contains(QStringLiteral("temperature over time")));
    panel.model()->setData(panel.model()->index(0, 1), 0, Qt::EditRole);
    panel.model()->setData(panel.model()->index(0, 2), 1, Qt::EditRole);
    panel.model()->item(0, 0)->setCheckState(Qt::Checked);
    QVERIFY(panel.curves()[0].enabled);
    QVERIFY2(page.resultText(true).startsWith(QStringLiteral("The Graph 2D page draws your curves with these results.")),
             qPrintable(page.resultText(true)));
  }

  // A curve points into the columns of the results by number: a project
  // whose stored results could not be read keeps its curves, and the table
  // of the next run may hold another quantity at that number (a SPECIES
  // block written in another order). The curve follows its quantity, as it
  // does between two runs. (It took whatever column stood at its number.)
  void aCurveFollowsItsQuantityWhenTheStoredResultsAreGone() {
    QTemporaryDir dir;
    // A table of the result file as kTable: values in fields of 18
    // characters, the titles at their right ends.
    auto table = [](const QStringList& titles) {
      QByteArray text;
      for (const QString& t : titles) text += t.rightJustified(text.isEmpty() ? 15 : 18).toLatin1();
      text += '\n';
      for (const char* time : {"  0.000000000E+000", "  0.100000000E+000"}) {
        text += time;
        for (qsizetype k = 1; k < titles.size(); ++k) text += "  0.100000000E+004";
        text += '\n';
      }
      return text;
    };
    const QByteArray before = table({QStringLiteral("t(s)"), QStringLiteral("T(K)"), QStringLiteral("H2")});
    const QByteArray after =
        table({QStringLiteral("t(s)"), QStringLiteral("T(K)"), QStringLiteral("O2"), QStringLiteral("H2")});
    const QString file = projectFile(QStringLiteral("curve-quantity"));
    QVERIFY(!file.isEmpty());
    {
      Project p(opts);
      QVERIFY(p.load(file));
      Graph2d graph;
      CtrlGraph2d panel(&p, &graph);
      qelgui_test::loadResultTable(p, dir.path(), before);
      QTRY_COMPARE(p.getOutData().size(), 3);
      panel.updateData();
      panel.addPair();
      panel.model()->setData(panel.model()->index(0, 1), 0, Qt::EditRole);
      panel.model()->setData(panel.model()->index(0, 2), 2, Qt::EditRole);
      panel.model()->item(0, 0)->setCheckState(Qt::Checked);
      QCOMPARE(panel.curves()[0].fieldY, QStringLiteral("H2"));
      QVERIFY(p.save(file));
      // The stored results lost (as a damaged record is left out).
      QVERIFY(p.setExtra(QStringLiteral("OUTPUT_DATA"), QString()));
      QVERIFY(p.save(file));
    }
    Project q(opts);
    Graph2d graph;
    CtrlGraph2d panel(&q, &graph);
    QVERIFY(q.load(file));
    QVERIFY(q.getOutData().isEmpty());
    QCOMPARE(panel.curves().size(), 1);
    QCOMPARE(panel.curves()[0].idxY, 2);
    QTemporaryDir next;
    qelgui_test::loadResultTable(q, next.path(), after);
    QTRY_COMPARE(q.getOutData().size(), 4);
    panel.updateData();
    QCOMPARE(panel.curves()[0].idxY, 3);
    QCOMPARE(panel.curves()[0].fieldY, QStringLiteral("H2"));
    QVERIFY(panel.curves()[0].enabled);
  }

  // The texts the user reads come from the translation table (the profile
  // notice here), and the About box is a window of the main window's.
  void theAboutBoxHasTheMainWindowAsParent() {
    QCOMPARE(Simulator::profileNotice(QStringLiteral("t1")),
             tr_(QStringLiteral("PROFILE_NOTICE")).arg(QStringLiteral("t1")));
    QVERIFY(tr_(QStringLiteral("PROFILE_NOTICE")).startsWith(QStringLiteral("The profile \"%1\" cannot take effect")));
    MainWindow w;
    w.showAbout();
    QDialog* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QLatin1String("AboutDialog")) about = qobject_cast<QDialog*>(top);
    if (about == nullptr) about = w.findChild<QDialog*>(QStringLiteral("AboutDialog"));
    QVERIFY(about != nullptr);
    QCOMPARE(about->parentWidget(), static_cast<QWidget*>(&w));
    about->close();
  }
};

QELGUI_TEST_MAIN(EditsTest)
#include "edits_qtest.moc"
