// A field of the Options page that has the keyboard focus while its project
// is replaced or closed: another project opened (the menu's Open, the recent
// list, the same file again), a new project from a scheme or from the
// catalogue, the window closed, and a run that ends. The field takes its
// value or leaves it, but never acts on the project that went (the sanitizer
// build stops at once when it does).

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/selector.h"
#include "gui/pages/schemeextras.h"
#include "gui/pages/settings.h"
#include "gui/pages/starter.h"
#include "gui/widgets/optiontree.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/page_support.h"

using namespace qelgui;

namespace {

constexpr int kRunTimeoutMs = 120000;

Settings* optionsPage(MainWindow& w) {
  return qobject_cast<Settings*>(w.getSelector()->stack()->widget(MainWindow::OptionsPage));
}

Starter* homePage(MainWindow& w) {
  return qobject_cast<Starter*>(w.getSelector()->stack()->widget(MainWindow::HomePage));
}

// The field of option `name` on the Options page, its groups opened.
OptionField* fieldOf(MainWindow& w, const QString& name) {
  Settings* page = optionsPage(w);
  return page != nullptr ? qelgui_test::optionField(*page, name) : nullptr;
}

QAction* commandAction(MainWindow& w, int command) {
  for (QAction* a : w.findChildren<QAction*>())
    if (a->data().isValid() && a->data().toInt() == command) return a;
  return nullptr;
}

}  // namespace

class ReplaceTest : public QObject {
  Q_OBJECT

  qelgui_test::FrontEndSession session;
  Options* opts = nullptr;
  QString first, second;

  // A project file of the hydrogen-air ignition named `name`, with the
  // initial temperature `t`.
  QString projectFile(const QString& name, const char* t) {
    Scheme s(opts);
    s.setName(name, QStringLiteral("Hydrogen-air ignition"));
    if (!qelgui_test::addH2AirIgnition(s)) return QString();
    Project p(opts);
    p.newProject(&s);
    qelgui_test::nodeOf(p, "BC_T")->value = QLatin1String(t);
    const QString file = session.file(name + QStringLiteral(".qelkin"));
    return p.save(file) ? file : QString();
  }

  // Opens `file` in the window as the user does, and clicks into the field
  // of the initial temperature: it has the focus and shows `t`.
  void openWithFieldFocused(MainWindow& w, const QString& file, const char* t) {
    {
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      QVERIFY(homePage(w)->_loadProject(file));
    }
    focusField(w);
    QCOMPARE(fieldOf(w, QStringLiteral("BC_T"))->text(), QLatin1String(t));
  }

  // The window active on its Options page, and a click into the field of
  // the initial temperature, which then has the focus.
  static void focusField(MainWindow& w) {
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.getSelector()->setCurrentIndex(MainWindow::OptionsPage);
    OptionField* field = fieldOf(w, QStringLiteral("BC_T"));
    QVERIFY(field != nullptr);
    QVERIFY(field->isEnabled());
    QTRY_VERIFY(field->isVisible());
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
  }

  // The window shows the project of `file` (initial temperature `t`) with a
  // field of it that works.
  void showsProject(MainWindow& w, const QString& file, const char* t) {
    QCOMPARE(w.getProject()->getDataFile(), file);
    QCOMPARE(qelgui_test::nodeOf(*w.getProject(), "BC_T")->value, QLatin1String(t));
    OptionField* field = fieldOf(w, QStringLiteral("BC_T"));
    QVERIFY(field != nullptr);
    QCOMPARE(field->text(), QLatin1String(t));
  }

 private slots:
  void initTestCase() {
    QVERIFY(session.start());
    opts = session.options();
    first = projectFile(QStringLiteral("first"), "1000");
    second = projectFile(QStringLiteral("second"), "1200");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
  }
  void cleanupTestCase() { session.end(); }

  // Project > Open (Ctrl+O) with a field focused, nothing typed: the other
  // project comes, and its field shows its value.
  void openingAnotherProject() {
    MainWindow w;
    openWithFieldFocused(w, first, "1000");
    QAction* open = commandAction(w, MainWindow::OpenCommand);
    QVERIFY(open != nullptr);
    QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    qelgui_test::ModalAnswerer<QFileDialog> dialogs([this](QFileDialog& d) { qelgui_test::chooseFile(d, second); });
    open->trigger();
    QCOMPARE(dialogs.answered(), 1);
    showsProject(w, second, "1200");
    // Where the window gets its focus back as soon as the dialog closes (a
    // window manager's doing), the field has it again when the project is
    // replaced.
    focusField(w);
    QVERIFY(homePage(w)->_loadProject(first));
    showsProject(w, first, "1000");
  }

  // The same with a value typed and not yet stored: it is taken into the
  // project that goes, which the user may then save or discard; the project
  // opened keeps its own value.
  void openingAnotherProjectWithAValueTyped() {
    MainWindow w;
    openWithFieldFocused(w, first, "1000");
    OptionField* field = fieldOf(w, QStringLiteral("BC_T"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1500"));
    QStringList asked;
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [&asked](const QMessageBox& b) {
      asked << b.text();
      return b.button(QMessageBox::Discard) != nullptr ? QMessageBox::Discard : QMessageBox::Ok;
    };
    qelgui_test::ModalAnswerer<QFileDialog> dialogs([this](QFileDialog& d) { qelgui_test::chooseFile(d, second); });
    commandAction(w, MainWindow::OpenCommand)->trigger();
    QCOMPARE(dialogs.answered(), 1);
    QVERIFY2(asked.contains(tr_(QStringLiteral("PRJ_MODIFIED"))), qPrintable(asked.join(QLatin1Char('|'))));
    showsProject(w, second, "1200");
  }

  // A project of the recent list, and the project's own file again (as a
  // revert to what was saved).
  void openingFromTheRecentListAndReopening() {
    MainWindow w;
    {
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      QVERIFY(homePage(w)->_loadProject(second));
    }
    openWithFieldFocused(w, first, "1000");
    {
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      QVariant entry(static_cast<int>(homePage(w)->history().indexOf(second)));
      QVERIFY(entry.toInt() >= 0);
      homePage(w)->projectSelected(entry);
    }
    showsProject(w, second, "1200");
    focusField(w);
    {
      qelgui_test::BoxAnswerer boxes;
      boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
      QVERIFY(homePage(w)->_loadProject(second));
    }
    showsProject(w, second, "1200");
  }

  // A new project from a scheme of the Home page, and one from the whole
  // catalogue.
  void makingANewProject() {
    MainWindow w;
    openWithFieldFocused(w, first, "1000");
    Starter* home = homePage(w);
    QVERIFY(!home->schemes().isEmpty());
    QVariant chosen(home->schemes().first()->getName());
    home->schemeSelected(chosen);
    QCOMPARE(w.getProject()->getName(), chosen.toString());
    QVERIFY(w.getProject()->getDataFile().isEmpty());

    openWithFieldFocused(w, second, "1200");
    home->advancedSelected();
    QVERIFY(w.getProject()->getDataFile().isEmpty());
    QVERIFY(!w.getProject()->getNodes().isEmpty());
  }

  // The window closed (Project > Exit, the window's close button) and gone.
  void closingTheWindow() {
    auto w = std::make_unique<MainWindow>();
    openWithFieldFocused(*w, first, "1000");
    OptionField* field = fieldOf(*w, QStringLiteral("BC_T"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1300"));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox& b) {
      return b.button(QMessageBox::Discard) != nullptr ? QMessageBox::Discard : QMessageBox::Ok;
    };
    QVERIFY(w->close());
    w.reset();
  }

  // The window deleted without a close (the program ends on a signal).
  void deletingTheWindow() {
    auto w = std::make_unique<MainWindow>();
    openWithFieldFocused(*w, first, "1000");
    w.reset();
  }

  // A run that ends while a field has the focus: the field goes on working
  // on the same project.
  void aRunEndingWhileAFieldHasTheFocus() {
    MainWindow w;
    openWithFieldFocused(w, first, "1000");
    Project* p = w.getProject();
    QTemporaryDir bin;
    const QString go = QDir(bin.path()).filePath(QStringLiteral("go"));
    // The engine writes its rows once the field has the focus (at most 60 s).
    QVERIFY(qelgui_test::useStandIns(
        *p, bin.path(), "echo ' done'\n",
        "i=0; while [ ! -e '" + go.toUtf8() + "' ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
        "printf '>DATA    1      Mole fractions        \\n\\n           t(s)              T(K)\\n' > fort.29\n"
        "printf '  0.000000000E+000  0.100000000E+004\\n  0.100000000E+001  0.100000000E+004\\n<\\n' >> fort.29\n"
        "echo ' CONGRATULATION'\n",
        QStringLiteral("CONGRATULATION")));
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QSignalSpy finished(p, &Project::simulationFinished);
    p->start();  // as Run does, with the stand-ins (the programs of the build need not be there)
    QTRY_VERIFY(p->isRunning());
    focusField(w);
    QVERIFY(qelgui_test::writeAll(go, ""));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeoutMs);
    QTRY_VERIFY(!p->isRunning());
    focusField(w);
    OptionField* field = fieldOf(w, QStringLiteral("BC_T"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1100"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(qelgui_test::nodeOf(*p, "BC_T")->value, QStringLiteral("1100"));

    // The run's results drawn and listed, then another project opened and
    // the pages shown again: they hold nothing of the results that went.
    QCOMPARE(p->getOutData().first().values.size(), 2);
    for (int page : {int(MainWindow::GraphPage), int(MainWindow::ResultsPage)}) {
      w.getSelector()->setCurrentIndex(page);
      QTest::qWait(20);
    }
    QVERIFY(homePage(w)->_loadProject(second));
    QVERIFY(p->getOutData().isEmpty() || p->getOutData().first().values.isEmpty());
    for (int page : {int(MainWindow::GraphPage), int(MainWindow::ResultsPage)}) {
      w.getSelector()->setCurrentIndex(page);
      w.repaint();
      QTest::qWait(20);
    }
  }

  // A text of the Files page being edited while the project is replaced.
  void aTextBeingEditedWhileAnotherProjectOpens() {
    MainWindow w;
    openWithFieldFocused(w, first, "1000");
    w.getSelector()->setCurrentIndex(MainWindow::FilesPage);
    auto* files = qobject_cast<SchemeExtras*>(w.getSelector()->stack()->widget(MainWindow::FilesPage));
    QVERIFY(files != nullptr && !files->sources().isEmpty());
    QTextEdit* editor = files->sources().first().editor;
    QTRY_VERIFY(editor->isVisible());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTRY_VERIFY(editor->hasFocus());
    qelgui_test::BoxAnswerer boxes;
    boxes.choose = [](const QMessageBox&) { return QMessageBox::Ok; };
    QVERIFY(homePage(w)->_loadProject(second));
    showsProject(w, second, "1200");
  }
};

QELGUI_TEST_MAIN(ReplaceTest)
#include "replace_qtest.moc"
