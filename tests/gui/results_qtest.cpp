// Results page, time toolbar, graph, graph control panel and cell delegates
// on the result table of a hydrogen-air run; the exported table; a picture
// of the main window drawn off screen.

#include <cmath>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "gui/window/mainwindow.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/pages/ctrlgraph2d.h"
#include "gui/pages/results.h"
#include "gui/widgets/combodelegate.h"
#include "gui/widgets/graph2d.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;

namespace {

// One result-table line of the engine: a blank, then 18 characters per field.
QByteArray tableLine(const QStringList& titles) {
  QByteArray line = " ";
  for (const QString& t : titles) line += "  " + t.rightJustified(14).toLatin1() + "  ";
  line.chop(2);  // nothing is written after the last title
  return line + "\n";
}

QByteArray valueLine(const QVector<double>& values) {
  QByteArray line = " ";
  for (double v : values) line += QByteArray::number(v, 'E', 9).rightJustified(17) + " ";
  line.chop(1);
  return line + "\n";
}

// Gives each profile name dialog that opens while it lives the answer `name`.
struct NameDialogAnswer : qelgui_test::ModalAnswerer<QInputDialog> {
  explicit NameDialogAnswer(const QString& name)
      : ModalAnswerer([name](QInputDialog& dlg) {
          dlg.setTextValue(name);
          dlg.accept();
        }) {}
};

}  // namespace

class ResultsTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;
  QTemporaryDir dir;

  // The project reads the result table `text` as the engine left it.
  void loadTable(Project& p, const QByteArray& text) { qelgui_test::loadResultTable(p, dir.path(), text); }
  void loadFixture(Project& p) {
    const QByteArray fixture = qelgui_test::readAll(QString::fromStdString(qelkin::testing::test_dir() + "/fixtures/h2air_fort29.txt"));
    QVERIFY(!fixture.isEmpty());
    loadTable(p, fixture);
    QVERIFY(p.getOutData().size() > 4);
  }

 private slots:
  void initTestCase() {
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
    QVERIFY(dir.isValid());
  }
  void cleanupTestCase() { delete opts; }

  void resultsPageShowsTheRunAndFollowsTheSlider() {
    Project p(opts);
    Results page(&p);
    TimeToolBar* bar = page.toolBar();
    QCOMPARE(bar->endLabel()->text(), QStringLiteral("0 s"));
    loadFixture(p);
    const QVector<OutData>& out = p.getOutData();
    const int rows = static_cast<int>(out[0].values.size());
    QCOMPARE(rows, 65);
    QAbstractItemModel* m = page.table()->dataModel();
    QCOMPARE(m->columnCount(), out.size());
    QCOMPARE(m->rowCount(), rows);  // step 0: every row
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), out[1].name);
    QCOMPARE(m->data(m->index(0, 1)).toDouble(), 1000.0);
    // Every digit of the result file (0.295858435E+000), not six of them.
    QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("H2"));
    QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("0.295858435"));
    QCOMPARE(m->data(m->index(0, 4), Qt::EditRole).toDouble(), 0.295858435);
    QCOMPARE(m->data(m->index(1, 0)).toString(), QStringLiteral("1.17965e-05"));
    // The column has room for them.
    const QFontMetrics metrics = page.table()->fontMetrics();
    QVERIFY(page.table()->columnWidth(4) > metrics.horizontalAdvance(QStringLiteral("0.295858435")));
    QCOMPARE(bar->slider()->maximum(), rows - 1);
    QCOMPARE(bar->endLabel()->text(), QStringLiteral("0.001 s"));

    // Quick moves are reported once, with the last value, after the delay.
    QSignalSpy moved(bar, &TimeToolBar::valueChanged);
    bar->slider()->setValue(2);
    bar->slider()->setValue(3);
    bar->slider()->setValue(4);
    QCOMPARE(moved.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(moved.count(), 1, 2000);
    QCOMPARE(moved.first().first().toInt(), 4);
    // Every row stays; the step's row is the one selected.
    QCOMPARE(m->rowCount(), rows);
    QCOMPARE(page.table()->selectionModel()->selectedRows(), QModelIndexList{m->index(4, 0)});
    QCOMPARE(static_cast<float>(m->data(m->index(4, 0)).toDouble()), out[0].values[4]);
    QCOMPARE(bar->slider()->toolTip(),
             QStringLiteral("t = %1 s\ni = 4").arg(QString::number(out[0].values[4], 'g', 6)));

    // The step edit moves the slider; numbers beyond the last row are clamped.
    bar->setUpdateDelay(0);
    bar->stepEdit()->setText(QStringLiteral("5"));
    emit bar->stepEdit()->editingFinished();
    QCOMPARE(bar->slider()->value(), 5);
    QCOMPARE(page.table()->selectionModel()->selectedRows(), QModelIndexList{m->index(5, 0)});
    page.updateTable(1000);
    QCOMPARE(m->rowCount(), rows);
    QCOMPARE(page.table()->selectionModel()->selectedRows(), QModelIndexList{m->index(rows - 1, 0)});
    page.updateTable(0);
    QCOMPARE(m->rowCount(), rows);
    QVERIFY(page.table()->selectionModel()->selectedRows().isEmpty());

    // Adding a profile at step 0 only warns.
    qelgui_test::LogCapture log;
    bar->slider()->setValue(0);
    bar->addProfile();
    QVERIFY(log.lines(2).join(QLatin1Char('\n')).contains(QStringLiteral("Cannot create profile for time step 0")));
  }

  // A number beyond the last row cannot finish an edit of the step: when
  // the edit is left, it shows the step the slider and the grid show (and a
  // profile would be made of), not the number typed.
  void stepEditLeftWithANumberBeyondTheRunShowsTheStepShown() {
    Project p(opts);
    Results page(&p);
    TimeToolBar* bar = page.toolBar();
    bar->setUpdateDelay(0);
    loadFixture(p);
    QCOMPARE(bar->slider()->maximum(), 64);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page, qelgui_test::kWaitMs));
    bar->slider()->setValue(5);
    QLineEdit* edit = bar->stepEdit();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("90"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QStringLiteral("90"));  // not a step of this run: the edit goes on
    QCOMPARE(bar->slider()->value(), 5);
    bar->slider()->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("5"));
    QCOMPARE(bar->slider()->value(), 5);

    // A number of the run finishes the edit as before.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(bar->slider()->value(), 12);
    bar->slider()->setFocus();
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("12"));
  }

  void profilesOnTheResultsPage() {
    Project p(opts);
    Results page(&p);
    TimeToolBar* bar = page.toolBar();
    loadFixture(p);
    QString blocks;
    for (int i = 0; i < 65; ++i) blocks += QStringLiteral(">DATA\n> TIME (S)  1.0E-04   1.0E-04\n 1.0\n<\n");
    p.addExtra(QStringLiteral("COMPUT_DATA"), blocks);
    QCOMPARE(p.addProfile(QStringLiteral("third"), 3), 0);
    QCOMPARE(p.addProfile(QStringLiteral("fifth"), 5), 0);

    // The menu lists the profiles after its two actions and the separator.
    const QList<QAction*> acts = bar->profileMenu()->actions();
    QCOMPARE(acts.size(), 5);
    QCOMPARE(acts[3]->text(), QStringLiteral("third"));
    QSignalSpy chosen(bar, &TimeToolBar::profileSelected);
    acts[4]->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(bar->openProfile(), 1);
    QCOMPARE(bar->currentPage(), 1);
    QVERIFY(!bar->addProfileAction()->isVisible());
    QAbstractItemModel* m = page.table()->dataModel();
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->columnCount(), p.getOutData().size());
    QCOMPARE(static_cast<float>(m->data(m->index(0, 1)).toDouble()), p.getOutData()[1].values[5]);

    // Closing the profile brings the time page back.
    bar->closeProfile();
    QCOMPARE(bar->openProfile(), -1);
    QCOMPARE(bar->currentPage(), 0);
    // Removing the open profile goes back to the time view as well.
    bar->profileMenu()->actions()[3]->trigger();
    bar->delProfile();
    QCOMPARE(p.profileCount(), 1);
    QCOMPARE(bar->openProfile(), -1);
    QCOMPARE(bar->profileMenu()->actions().size(), 4);
    page.profileSelected(5);  // no such profile: nothing changes
  }

  void profileMenuFromTheTimePageAndStepRowHeaders() {
    Project p(opts);
    Results page(&p);
    page.show();
    TimeToolBar* bar = page.toolBar();
    bar->setUpdateDelay(0);
    loadFixture(p);
    QString blocks;
    for (int i = 0; i < 65; ++i) blocks += QStringLiteral(">DATA\n> TIME (S)  1.0E-04   1.0E-04\n 1.0\n<\n");
    p.addExtra(QStringLiteral("COMPUT_DATA"), blocks);
    QAbstractItemModel* m = page.table()->dataModel();

    // Each row header is its step; a step keeps every row and selects its own.
    QCOMPARE(m->headerData(0, Qt::Vertical).toInt(), 0);
    QCOMPARE(m->headerData(64, Qt::Vertical).toInt(), 64);
    bar->slider()->setValue(7);
    QCOMPARE(m->rowCount(), 65);
    QCOMPARE(m->headerData(7, Qt::Vertical).toInt(), 7);
    QCOMPARE(page.table()->selectionModel()->selectedRows(), QModelIndexList{m->index(7, 0)});

    // The time page carries a visible button with the profile menu.
    QCOMPARE(bar->currentPage(), 0);
    QPushButton* menuButton = bar->profilesButton();
    QVERIFY(menuButton->isVisible());
    QCOMPARE(menuButton->menu(), bar->profileMenu());
    QVERIFY(!menuButton->toolTip().isEmpty());

    // Adding a profile from there makes it at the chosen step.
    QSignalSpy changed(&p, &Project::profilesChanged);
    {
      NameDialogAnswer answer(QStringLiteral("step seven"));
      bar->addProfileAction()->trigger();
      QCOMPARE(answer.answered(), 1);
    }
    QCOMPARE(p.profileCount(), 1);
    QCOMPARE(p.profileList().value(0), QStringLiteral("step seven"));
    QVERIFY(changed.count() >= 1);

    // Opening it from the same menu shows its row under its name.
    bar->profileMenu()->actions().last()->trigger();
    QCOMPARE(bar->currentPage(), 1);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("step seven"));
    QCOMPARE(static_cast<float>(m->data(m->index(0, 1)).toDouble()), p.getOutData()[1].values[7]);
  }

  void resultsPageWithoutData() {
    Project p(opts);
    Results page(&p);
    emit p.outDataUpdated();  // no columns: nothing breaks
    page.updateTable(3);
    page.profileSelected(0);
    page.profileSelected(-1);
    QCOMPARE(page.toolBar()->currentValue(), 0);
    QCOMPARE(page.toolBar()->slider()->toolTip(), QStringLiteral("no data"));
    QCOMPARE(page.table()->dataModel()->rowCount(), 0);
  }

  // A project that replaces one with results (a new one from a template, or
  // one opened without results) shows no values of the one it replaced.
  void resultsPageEmptiedWhenAnotherProjectHasNoResults() {
    Project p(opts);
    Results page(&p);
    loadFixture(p);
    QAbstractItemModel* m = page.table()->dataModel();
    QCOMPARE(m->rowCount(), 65);
    QCOMPARE(page.toolBar()->endLabel()->text(), QStringLiteral("0.001 s"));
    Scheme other(opts);
    other.setName(QStringLiteral("other"));
    p.newProject(&other);
    QVERIFY(p.getOutData().isEmpty());
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(m->columnCount(), 0);
    QCOMPARE(page.toolBar()->endLabel()->text(), QStringLiteral("0 s"));
    QCOMPARE(page.toolBar()->slider()->maximum(), 0);

    // A project opened with stored results shows them.
    QTemporaryDir files;
    Project q(opts);
    q.setName(QStringLiteral("stored"));
    QByteArray table = ">DATA    1  data set\n\n" + tableLine({"t(s)", "T(K)"});
    for (int r = 0; r < 3; ++r) table += valueLine({r * 1.0e-4, 1000.0 + r});
    table += "<    \n";
    q.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(table));
    const QString file = files.filePath(QStringLiteral("stored.qelkin"));
    QVERIFY(q.save(file));
    QVERIFY(p.load(file));
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->data(m->index(2, 1)).toDouble(), 1002.0);
    QCOMPARE(page.toolBar()->endLabel()->text(), QStringLiteral("0.0002 s"));
  }

  // A result table of hundreds of thousands of rows (an output at every
  // step): the grid holds no item per cell and serves only the rows in
  // view; a poll that finds more rows appends them to the grid.
  void largeResultTableIsServedOnDemandAndGrowsByAppending() {
    const QStringList titles{QStringLiteral("t(s)"), QStringLiteral("T(K)"), QStringLiteral("P(bar)"),
                             QStringLiteral("H2"), QStringLiteral("O2"), QStringLiteral("H2O")};
    const int rows = 200000;
    auto block = [&titles](int from, int to) {
      QByteArray text;
      for (int r = from; r < to; ++r) {
        QVector<double> v;
        for (int c = 0; c < titles.size(); ++c) v.append(r * 1.0e-3 + c);
        text += valueLine(v);
      }
      return text;
    };
    const QByteArray head = ">DATA    1\n" + tableLine(titles);
    Project p(opts);
    Results page(&p);
    page.toolBar()->setUpdateDelay(0);
    page.resize(500, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, qelgui_test::kWaitMs));
    loadTable(p, head + block(0, rows / 2));
    ResultTableModel* m = page.table()->dataModel();
    QCOMPARE(m->rowCount(), rows / 2);
    QCOMPARE(m->columnCount(), titles.size());
    QCOMPARE(m->headerData(rows / 2 - 1, Qt::Vertical).toInt(), rows / 2 - 1);
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("P(bar)"));
    QCoreApplication::processEvents();
    page.table()->viewport()->repaint();
    // Only what the view shows (a few dozen rows) has been asked for.
    QVERIFY2(m->cellsServed() > 0, "the grid shows values");
    QVERIFY2(m->cellsServed() < 20000, qPrintable(QString::number(m->cellsServed())));

    // The engine writes on: the next poll appends, the grid is not rebuilt.
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    {
      QFile f(QDir(dir.path()).filePath(QStringLiteral("fort.29")));
      QVERIFY(f.open(QIODevice::Append));
      f.write(block(rows / 2, rows));
    }
    QMetaObject::invokeMethod(&p, "readOutput");
    QCOMPARE(m->rowCount(), rows);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), rows / 2);
    QCOMPARE(inserted[0][2].toInt(), rows - 1);
    QCOMPARE(static_cast<float>(m->data(m->index(rows - 1, 1)).toDouble()), p.getOutData()[1].values[rows - 1]);
    QCOMPARE(m->headerData(rows - 1, Qt::Vertical).toInt(), rows - 1);
    page.table()->scrollToBottom();
    page.table()->viewport()->repaint();
    QVERIFY2(m->cellsServed() < 40000, qPrintable(QString::number(m->cellsServed())));

    // A step keeps every row and selects its own; back at step 0 none is selected.
    page.toolBar()->slider()->setValue(rows - 10);
    QCOMPARE(m->rowCount(), rows);
    QCOMPARE(m->headerData(rows - 10, Qt::Vertical).toInt(), rows - 10);
    QCOMPARE(page.table()->selectionModel()->selectedRows(), QModelIndexList{m->index(rows - 10, 0)});
    QVERIFY(page.table()->viewport()->rect().intersects(page.table()->visualRect(m->index(rows - 10, 0))));
    page.toolBar()->slider()->setValue(0);
    QCOMPARE(m->rowCount(), rows);
    QVERIFY(page.table()->selectionModel()->selectedRows().isEmpty());
  }

  void dataTableReplacesColumnsByTitle() {
    DataTable t;
    QVector<float> a{1, 2, 3}, b{4, 5}, c{7};
    QCOMPARE(t.addData(QStringLiteral("a"), &a), 0);
    QCOMPARE(t.addData(QStringLiteral("b"), &b), 1);
    QCOMPARE(t.addData(QStringLiteral("  "), &c), -1);
    QCOMPARE(t.addData(QStringLiteral("x"), nullptr), -1);
    QCOMPARE(t.dataModel()->rowCount(), 3);
    QVERIFY(!t.dataModel()->data(t.dataModel()->index(2, 1)).isValid());
    QCOMPARE(t.addData(QStringLiteral("a"), &c), 0);
    QCOMPARE(t.columns(), 2);
    QCOMPARE(t.dataModel()->rowCount(), 2);
    t.removeData(QStringLiteral("nope"));
    t.removeData(5);
    QCOMPARE(t.columns(), 2);
    t.removeData(QStringLiteral("a"));
    QCOMPARE(t.columns(), 1);
  }

  void niceAxes_data() {
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<bool>("roundOut");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<float>("multiplier");
    QTest::newRow("unit") << 0.0f << 1.0f << true << 0.0f << 1.0f << 0.0f << 0.1f << 10 << 0 << 1.0f;
    QTest::newRow("hundreds") << 300.0f << 2500.0f << true << 200.0f << 2600.0f << 200.0f << 200.0f << 12 << 2
                              << 0.01f;
    QTest::newRow("no round-out") << 0.05f << 0.93f << false << 0.05f << 0.93f << 0.1f << 0.1f << 9 << -2
                                  << 100.0f;
  }
  void niceAxes() {
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(bool, roundOut);
    G2dAxis axis;
    QVERIFY(Graph2d::_getAxisParams(a, b, 400, axis, roundOut));
    QTEST(axis.min, "min");
    QTEST(axis.max, "max");
    QTEST(axis.firstTick, "first");
    QTEST(axis.step, "step");
    QTEST(axis.count, "count");
    QTEST(axis.exponent, "exponent");
    QTEST(axis.multiplier, "multiplier");
    QVERIFY(!Graph2d::_getAxisParams(a, a, 400, axis, roundOut));
  }

  void graphDrawsAndExports() {
    Graph2d g;
    QImage empty(800, 450, QImage::Format_ARGB32);
    QVERIFY(!g.exportTo(empty));  // no curves
    const QVector<float> x{0, 1, 2, 3}, y{1, 1, 1, 1};
    g.addDataPair(&x, &y, QStringLiteral("flat"), 1.0f, 1.0f, QPen(Qt::red, 2));
    g.addDataPair(&x, nullptr, QStringLiteral("none"), 1.0f, 1.0f, QPen());
    QCOMPARE(g.curves().size(), 1);
    QImage small(200, 30, QImage::Format_ARGB32);
    QPainter sp(&small);
    QVERIFY(!g.drawGraph(&sp, 200, 30, false));  // 30 is too low
    sp.end();

    QImage img(800, 450, QImage::Format_ARGB32);
    img.fill(Qt::black);
    g.setShowLegend(true);
    g.setInfo(QStringLiteral("t = 1 s"));
    QVERIFY(g.exportTo(img));
    int red = 0;
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        if (img.pixelColor(xx, yy) == QColor(Qt::red)) ++red;
    QVERIFY(red > 100);

    // On screen: identical y values widen the range by 1 on each side.
    g.setShowLegend(false);
    g.resize(400, 300);
    QImage screen(400, 300, QImage::Format_ARGB32);
    QPainter p(&screen);
    QVERIFY(g.drawGraph(&p, 400, 300, true));
    p.end();
    QVERIFY(g.drawnRange().ymin <= 0.0f);
    QVERIFY(g.drawnRange().ymax >= 2.0f);

    // Scaling by 2 halves both ranges about their centres.
    const G2dRange before = g.drawnRange();
    g._scale(2.0f, 2.0f);
    QCOMPARE(g.viewRange().xmax - g.viewRange().xmin, (before.xmax - before.xmin) / 2);
    QCOMPARE(g.viewRange().ymax - g.viewRange().ymin, (before.ymax - before.ymin) / 2);
    g._scale(1.0f, 1.0f);  // nothing
    QCOMPARE(g.viewRange().xmax - g.viewRange().xmin, (before.xmax - before.xmin) / 2);
    g.action(4)->trigger();  // fit
    QCOMPARE(g.viewRange().xmin, g.viewRange().xmax);
    g.action(3)->trigger();
    QCOMPARE(g.tool(), 2);
    QVERIFY(g.action(3)->isChecked() && !g.action(1)->isChecked() && !g.action(2)->isChecked());
  }

  // A scan of two data sets: both tables go into the same columns, the time
  // starting again at 0. The curves are drawn per data set: nothing joins
  // the end of the first to the start of the second.
  void scanCurvesAreNotJoinedAcrossDataSets() {
    QByteArray table;
    for (int set = 1; set <= 2; ++set) {
      table += ">DATA" + QByteArray::number(set).rightJustified(5) + QByteArray(28, ' ') + "\n\n";
      table += tableLine({"t(s)", "T(K)"});
      for (int i = 0; i <= 10; ++i) table += valueLine({0.1 * i, set == 1 ? 1000.0 : 2000.0});
      table += "<    \n";
    }
    Project p(opts);
    Graph2d g;
    CtrlGraph2d panel(&p, &g);
    loadTable(p, table);
    QCOMPARE(p.getOutData()[1].values.size(), 22);
    QCOMPARE(p.getTableStarts(), QVector<int>{11});
    // One curve per data set, each over its own rows.
    QCOMPARE(g.curves().size(), 2);
    QCOMPARE(g.curves()[0].from, 0);
    QCOMPARE(g.curves()[0].to, 11);
    QCOMPARE(g.curves()[1].from, 11);
    QCOMPARE(g.curves()[1].to, 22);

    // Two level lines, at the bottom and at the top of the plot: the band
    // between them stays empty, where the joining line would cross it.
    for (G2dPair& c : g.curves()) c.pen = QPen(Qt::red, 3);
    g.setShowLegend(false);
    g.setShowGrid(false);
    QImage img(800, 450, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QVERIFY(g.exportTo(img));
    int lines = 0, band = 0;
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        if (img.pixelColor(xx, yy) == QColor(Qt::red)) {
          ++lines;
          if (yy > img.height() / 4 && yy < 3 * img.height() / 4) ++band;
        }
    QVERIFY(lines > 500);
    QCOMPARE(band, 0);
  }

  // Many data sets: any two of ten that follow one another in the legend
  // differ plainly in colour (at least 60 apart in RGB), however many there
  // are; a few get the colours far apart.
  void manyDataSetsGetDistinguishableColours() {
    auto distance = [](const QColor& a, const QColor& b) {
      return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    };
    for (int n : {3, 10, 11, 25, 60, 200}) {
      double nearest = 1e9;
      for (int k = 0; k < n; ++k)
        for (int j = k + 1; j < std::min(n, k + 10); ++j)
          nearest = std::min(nearest, distance(CtrlGraph2d::dataSetColour(k, n), CtrlGraph2d::dataSetColour(j, n)));
      QVERIFY2(nearest >= 60.0, qPrintable(QStringLiteral("%1 data sets: %2").arg(n).arg(nearest)));
    }
  }

  // The Results page of a scan says which data set a row belongs to, in a
  // first column as the exported table has it; a single data set has none.
  void resultsPageOfAScanShowsTheDataSet() {
    QByteArray table;
    for (int set = 1; set <= 2; ++set) {
      table += ">DATA" + QByteArray::number(set).rightJustified(5) + QByteArray(28, ' ') + "\n\n";
      table += tableLine({"t(s)", "T(K)"});
      for (int i = 0; i <= 2; ++i) table += valueLine({0.1 * i, 1000.0 * set});
      table += "<    \n";
    }
    Project p(opts);
    Results page(&p);
    loadTable(p, table);
    QTRY_COMPARE(page.table()->dataModel()->rowCount(), 6);
    QAbstractItemModel* m = page.table()->dataModel();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("data set"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString().trimmed(), QStringLiteral("t(s)"));
    QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(m->data(m->index(2, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(m->data(m->index(3, 0)).toString(), QStringLiteral("2"));
    QCOMPARE(m->data(m->index(5, 0)).toString(), QStringLiteral("2"));
    QCOMPARE(m->data(m->index(4, 2)).toDouble(), 2000.0);

    Project one(opts);
    Results single(&one);
    QByteArray alone = tableLine({"t(s)", "T(K)"});
    for (int i = 0; i <= 2; ++i) alone += valueLine({0.1 * i, 1000.0});
    loadTable(one, alone);
    QTRY_COMPARE(single.table()->dataModel()->rowCount(), 3);
    QCOMPARE(single.table()->dataModel()->headerData(0, Qt::Horizontal).toString().trimmed(), QStringLiteral("t(s)"));
  }

  // The image export's dialog opens in the project's folder, as the other
  // dialogs do, and the image goes where the user chose.
  void graphExportOpensBesideTheProject() {
    QTemporaryDir projectDir;
    Project p(opts);
    p.setName(QStringLiteral("exported"));
    QVERIFY(p.save(projectDir.filePath(QStringLiteral("exported.qelkin"))));
    Graph2d g;
    CtrlGraph2d panel(&p, &g);
    loadFixture(p);
    QVERIFY(!g.curves().isEmpty());
    QCOMPARE(panel.exportFolder(), QFileInfo(projectDir.path()).absoluteFilePath());
    const QString image = projectDir.filePath(QStringLiteral("graph.png"));
    QString dialogStart;
    QStringList boxes;
    {
      qelgui_test::ModalAnswerer<QFileDialog> dialogs([&](QFileDialog& d) {
        dialogStart = d.directory().absolutePath();
        qelgui_test::chooseFile(d, image);
      });
      qelgui_test::ModalAnswerer<QMessageBox> told([&](QMessageBox& box) {
        boxes << box.text();
        box.close();
      });
      panel.action(1)->trigger();
    }
    QCOMPARE(dialogStart, QFileInfo(projectDir.path()).absoluteFilePath());
    QCOMPARE(boxes, QStringList{QStringLiteral("Graph has been successfully saved.")});
    QVERIFY(QImage(image).width() > 0);
    // The main window gives the Home page's folder.
    panel.setDialogFolder([&dir = dir] { return dir.path(); });
    QCOMPARE(panel.exportFolder(), dir.path());
  }

  // The same scan on the Results page: a step of the first data set has no
  // state block stored (the engine keeps those of the last data set), and
  // asking for a profile there says so instead of asking for a name.
  void profileOfAnEarlierDataSetIsRefusedWithAReason() {
    QByteArray table;
    for (int set = 1; set <= 2; ++set) {
      table += ">DATA" + QByteArray::number(set).rightJustified(5) + QByteArray(28, ' ') + "\n\n";
      table += tableLine({"t(s)", "T(K)"});
      for (int i = 0; i <= 4; ++i) table += valueLine({0.1 * i, 1000.0 * set + i});
      table += "<    \n";
    }
    Project p(opts);
    Results page(&p);
    TimeToolBar* bar = page.toolBar();
    loadTable(p, table);
    QString blocks;
    for (int i = 0; i <= 4; ++i) blocks += QStringLiteral(">DATA\n> TIME (S)  %1E-01   %1E-01\n 2.%1\n<\n").arg(i);
    p.addExtra(QStringLiteral("COMPUT_DATA"), blocks);
    bar->slider()->setValue(3);
    QString said;
    {
      qelgui_test::ModalAnswerer<QMessageBox> told([&said](QMessageBox& box) {
        said = box.text();
        box.accept();
      });
      bar->addProfileAction()->trigger();
      QCOMPARE(told.answered(), 1);
    }
    QCOMPARE(p.profileCount(), 0);
    QVERIFY(said.startsWith(QLatin1String("Time step 3 belongs to a data set before the last one.")));

    // A step of the last data set gets its own block.
    bar->slider()->setValue(7);
    {
      NameDialogAnswer answer(QStringLiteral("second set"));
      bar->addProfileAction()->trigger();
      QCOMPARE(answer.answered(), 1);
    }
    QCOMPARE(p.profileCount(), 1);
    QVERIFY(p.getProfile(0)->getText().endsWith(QLatin1String("\n 2.2\n<")));
    QCOMPARE(p.getProfile(0)->getValues()[1].value, 2002.0f);
  }

  void graphScalingByDragging() {
    Graph2d g;
    const QVector<float> x{0, 1, 2, 3}, y{0, 1, 4, 9};
    g.addDataPair(&x, &y, QStringLiteral("square"), 1.0f, 1.0f, QPen(Qt::blue));
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g, qelgui_test::kWaitMs));
    g.repaint();
    const G2dRange before = g.drawnRange();
    QVERIFY(before.xmax > before.xmin);
    g.action(3)->trigger();  // scaling
    const QPoint start(200, 200);
    QTest::mousePress(&g, Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(g.mouseMode(), 2);
    QTest::mouseRelease(&g, Qt::LeftButton, Qt::NoModifier, start + QPoint(150, -150));
    QCOMPARE(g.mouseMode(), 0);
    QCOMPARE(g.viewRange().xmax - g.viewRange().xmin, (before.xmax - before.xmin) / 2);
    QCOMPARE(g.viewRange().ymax - g.viewRange().ymin, (before.ymax - before.ymin) / 2);
    // A double click fits everything again.
    QTest::mouseDClick(&g, Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(g.viewRange().xmin, g.viewRange().xmax);
  }

  // A multi-zone result table (average values in a block of lines marked
  // with "%", narrower columns), made by hand in the engine's layout.
  void multiZoneTableShowsItsColumns() {
    Project p(opts);
    const QByteArray table =
        "%>DATA    2      Mole fractions        \n"
        "   \n"
        "%    t(s)       T(K)       conc.     P(BAR)        H2    \n"
        "  0.00E+000  1.00E+003  1.22E+001  1.01E+000  2.96E-001\n"
        "  1.00E-003 -2.50E+003  1.00E+001  1.02E+000  1.00E-002\n"
        "%<                                                                           \n";
    loadTable(p, table);
    QCOMPARE(p.getOutData().size(), 5);
    QStringList names;
    for (const OutData& c : p.getOutData()) names << c.name;
    QCOMPARE(names, (QStringList{"t(s)", "T(K)", "conc.", "P(BAR)", "H2"}));
    QCOMPARE(p.getOutData()[1].values, (QVector<float>{1000.0f, -2500.0f}));
    QCOMPARE(p.getOutData()[4].values, (QVector<float>{0.296f, 0.01f}));
    QCOMPARE(p.getTimeFieldIdx(), 0);
  }

  // Two projects opened one after the other whose tables hold different
  // columns: the axis choices of the graph panel name the columns of the
  // project shown (a curve drawn from a column is offered under its title),
  // not those of the project before.
  void graphPanelFieldsAreThoseOfTheProjectOpened() {
    QTemporaryDir files;
    auto projectFile = [&](const char* name, const QStringList& titles) {
      Project q(opts);
      q.setName(QString::fromLatin1(name));
      QByteArray table = ">DATA    1  data set\n\n" + tableLine(titles);
      for (int r = 0; r < 3; ++r) {
        QVector<double> row;
        for (qsizetype c = 0; c < titles.size(); ++c) row << r * 10.0 + static_cast<double>(c);
        table += valueLine(row);
      }
      table += "<    \n";
      q.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(table));
      const QString file = files.filePath(QString::fromLatin1(name) + QStringLiteral(".qelkin"));
      [&] { QVERIFY(q.save(file)); }();
      return file;
    };
    const QStringList first{"t(s)", "T(K)", "OH"}, second{"t(s)", "T(K)", "H2", "OH"};
    const QString a = projectFile("first", first), b = projectFile("second", second);

    Project p(opts);
    Graph2d g;
    CtrlGraph2d panel(&p, &g);
    auto names = [&] {
      QStringList n;
      for (const CG2Field& f : panel.fields()) n << f.name;
      return n;
    };
    QVERIFY(p.load(a));
    QCOMPARE(names(), first);
    QVERIFY(p.load(b));
    QCOMPARE(names(), second);
    QCOMPARE(p.getOutData()[2].name, QStringLiteral("H2"));
    QCOMPARE(p.getOutData()[2].values.first(), 2.0f);
  }

  void graphPanelCurvesFromTheResults() {
    Project p(opts);
    Graph2d g;
    CtrlGraph2d panel(&p, &g);
    // Before the user sets curves, the graph shows the temperature over time.
    loadFixture(p);
    QCOMPARE(g.curves().size(), 1);
    QCOMPARE(g.curves()[0].x, &p.getOutData()[p.getTimeFieldIdx()].values);
    QCOMPARE(g.curves()[0].y, &p.getOutData()[panel.temperatureColumn()].values);
    QCOMPARE(p.getOutData()[panel.temperatureColumn()].name.trimmed(), QStringLiteral("T(K)"));
    QCOMPARE(g.curves()[0].y->size(), 65);
    // The curve table lists it, in a row that is not edited.
    QCOMPARE(panel.model()->rowCount(), 1);
    QCOMPARE(panel.model()->item(0, 0)->text(), QStringLiteral("T(K)"));
    QCOMPARE(panel.model()->data(panel.model()->index(0, 1), Qt::EditRole).toInt(), p.getTimeFieldIdx());
    QCOMPARE(panel.model()->data(panel.model()->index(0, 2), Qt::EditRole).toInt(), panel.temperatureColumn());
    for (int c = 0; c < 8; ++c) QVERIFY(!(panel.model()->item(0, c)->flags() & Qt::ItemIsEditable));
    QVERIFY(panel.curves().isEmpty());
    // At step 0 no row is chosen, and the legend says so; a step names its time.
    QCOMPARE(panel.step(), 0);
    QCOMPARE(g.getInfo(), QStringLiteral("No step chosen (step 0: the whole table)"));
    panel.sliderChanged(3);
    QVERIFY2(g.getInfo().startsWith(QStringLiteral("t = ")), qPrintable(g.getInfo()));
    panel.sliderChanged(0);
    QCOMPARE(g.getInfo(), QStringLiteral("No step chosen (step 0: the whole table)"));
    p.clear();
    QVERIFY(g.curves().isEmpty());
    // New curves get hues apart from each other and from yellow.
    for (int i = 0; i < 10; ++i) panel.addPair();
    QVector<int> hues;
    for (const CG2Set& s : panel.curves()) hues << s.color.hue();
    QCOMPARE(hues, (QVector<int>{0, 124, 186, 248, 310, 12, 74, 136, 198, 260}));
    QCOMPARE(CtrlGraph2d::dHue(350, 10), 20);
    QCOMPARE(CtrlGraph2d::dHue(720, 0), 0);

    loadFixture(p);
    QCOMPARE(panel.fields().size(), p.getOutData().size());
    QStandardItemModel* m = panel.model();
    QCOMPARE(m->rowCount(), 10);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("X-Axis"));
    // Checking a curve without columns unchecks it again.
    m->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(m->item(0, 0)->checkState(), Qt::Unchecked);
    QVERIFY(g.curves().isEmpty());
    // With both columns chosen the curve is drawn.
    m->setData(m->index(0, 1), 0);
    m->setData(m->index(0, 2), 1);
    m->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(m->item(0, 0)->checkState(), Qt::Checked);
    QCOMPARE(g.curves().size(), 1);
    QCOMPARE(g.curves()[0].y->size(), 65);
    panel.sliderChanged(1);
    QVERIFY(g.getInfo().startsWith(QStringLiteral("t = ")));

    // Curves and the grid and legend states survive the project settings.
    panel.action(3)->setChecked(true);
    QCOMPARE(panel.action(3)->text(), QStringLiteral("Hide Legend"));
    panel.action(2)->setChecked(false);
    QCOMPARE(panel.action(2)->text(), QStringLiteral("Grid on"));
    panel.table()->setCurrentIndex(m->index(9, 0));
    panel.removePair();
    QCOMPARE(panel.curves().size(), 9);
    panel.savePairs();
    const QVector<CG2Set> saved = panel.curves();
    panel.action(3)->setChecked(false);
    panel.action(2)->setChecked(true);
    panel.loadPairs();
    QCOMPARE(panel.curves().size(), 9);
    for (int i = 0; i < saved.size(); ++i) {
      QCOMPARE(panel.curves()[i].color.rgb(), saved[i].color.rgb());
      QCOMPARE(panel.curves()[i].idxY, saved[i].idxY);
      QCOMPARE(panel.curves()[i].enabled, saved[i].enabled);
    }
    QVERIFY(panel.action(3)->isChecked());
    QVERIFY(!panel.action(2)->isChecked());
    QCOMPARE(g.curves().size(), 1);
  }

  // A rerun whose table holds the columns in another order (a species list
  // changed in the Config text) or without a column: a curve keeps drawing
  // the quantity it was set to, and one whose column is gone is no longer
  // drawn from whatever column took its place.
  void graphCurveFollowsItsColumnThroughARerun() {
    QTemporaryDir runDir;
    QVERIFY(runDir.isValid());
    Project p(opts);
    QVERIFY(p.setPath(runDir.path()));
    p.setName(QStringLiteral("rerun"));
    QVERIFY(qelgui_test::nitrogenProject(p));
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString());
    p.generateFiles();
    // The engine of each run writes the table prepared for it.
    const QString engine = qelgui_test::writeScript(QDir(runDir.path()).filePath(QStringLiteral("engine.sh")),
                                                    "cp next.txt fort.29\necho SUCCESSFUL\n");
    p.clearExecutors();
    QCOMPARE(p.addExecutor(QStringLiteral("QelSim"), engine, QStringLiteral("ABNORMAL END"), QStringLiteral("SUCCESSFUL")),
             0);
    auto run = [&](const QStringList& titles) {
      QByteArray table = ">DATA    1  data set\n\n" + tableLine(titles);
      for (int r = 0; r < 3; ++r) {
        QVector<double> row;
        for (const QString& t : titles) row << (t == QLatin1String("t(s)") ? r * 1e-4 : t.size() * 100.0 + r);
        table += valueLine(row);
      }
      table += "<    \n";
      QFile f(QDir(runDir.path()).filePath(QStringLiteral("next.txt")));
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(table);
      f.close();
      QSignalSpy finished(&p, &Project::simulationFinished);
      p.start();
      QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
      QVERIFY(p.wasSimulationSuccessful());
    };
    Graph2d g;
    CtrlGraph2d panel(&p, &g);
    run({"t(s)", "T(K)", "Ar", "H2O", "OH"});
    panel.addPair();
    QStandardItemModel* m = panel.model();
    m->setData(m->index(0, 1), 0);
    m->setData(m->index(0, 2), 3);  // H2O
    m->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(g.curves().size(), 1);
    QCOMPARE(g.curves()[0].y, &p.getOutData()[3].values);

    run({"t(s)", "T(K)", "H2O", "OH", "Ar"});
    QCOMPARE(panel.curves()[0].idxY, 2);
    QCOMPARE(panel.curves()[0].idxX, 0);
    QVERIFY(panel.curves()[0].enabled);
    QCOMPARE(g.curves().size(), 1);
    QCOMPARE(g.curves()[0].y, &p.getOutData()[2].values);
    QCOMPARE(g.curves()[0].y->first(), 300.0f);  // the values of the H2O column
    QCOMPARE(m->data(m->index(0, 2)).toInt(), 2);

    // Without the column the curve is neither drawn nor checked, and its
    // axis asks for a field again.
    run({"t(s)", "T(K)", "OH", "Ar", "N2"});
    QCOMPARE(panel.curves()[0].idxY, -1);
    QVERIFY(!panel.curves()[0].enabled);
    QVERIFY(g.curves().isEmpty());
    QCOMPARE(m->item(0, 0)->checkState(), Qt::Unchecked);
  }

  // Curves set up on the Graph 2D page belong to the project: a project
  // opened and given a curve is modified, so that closing the program asks
  // before the curve is lost; opening a project with curves is no change.
  void graphCurvesSetUpMakeTheProjectModified() {
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("curves.qelkin"));
    {
      Project q(opts);
      q.setName(QStringLiteral("curves"));
      QByteArray table = ">DATA    1  data set\n\n" + tableLine({"t(s)", "T(K)", "OH"});
      for (int r = 0; r < 3; ++r) table += valueLine({r * 1e-4, 1000.0 + r, 0.1 * r});
      table += "<    \n";
      q.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(table));
      QVERIFY(q.save(file));
    }
    Project p(opts);
    Graph2d g;
    CtrlGraph2d panel(&p, &g);
    QVERIFY(p.load(file));
    QVERIFY(p.isSaved());
    panel.addPair();
    QVERIFY(!p.isSaved());
    QStandardItemModel* m = panel.model();
    m->setData(m->index(0, 1), 0);
    m->setData(m->index(0, 2), 2);
    m->item(0, 0)->setCheckState(Qt::Checked);
    panel.action(3)->setChecked(true);  // legend
    QVERIFY(p.save(file));
    QVERIFY(p.isSaved());
    m->setData(m->index(0, 3), 3);  // a wider line
    QVERIFY(!p.isSaved());
    QVERIFY(p.save(file));
    panel.action(3)->setChecked(false);
    QVERIFY(!p.isSaved());

    QVERIFY(p.load(file));
    QVERIFY(p.isSaved());
    QCOMPARE(panel.curves().size(), 1);
    QCOMPARE(panel.curves()[0].idxY, 2);
    QCOMPARE(panel.curves()[0].width, 3);
    QVERIFY(panel.action(3)->isChecked());
  }

  void cellDelegates() {
    ComboDelegate d;
    QStyleOptionViewItem option;
    QVERIFY(d.createEditor(nullptr, option, QModelIndex()) == nullptr);  // no entries: no editor
    QVector<ComboDelegateData> widths;
    for (int i = 1; i <= 5; ++i) widths.append({QStringLiteral("%1 px").arg(i), i});
    d.setData(widths, QStringLiteral("<select>"));
    bool placeholder = true;
    QCOMPARE(d.displayText(3, &placeholder), QStringLiteral("3 px"));
    QVERIFY(!placeholder);
    QCOMPARE(d.displayText(7, &placeholder), QStringLiteral("<select>"));
    QVERIFY(placeholder);
    QCOMPARE(ColorDelegate::greyOf(QColor(255, 0, 0)), 87);

    // A colour cell 9 pixels high draws nothing.
    QStandardItemModel m(1, 1);
    m.setData(m.index(0, 0), QColor(Qt::red));
    ColorDelegate c;
    QImage img(40, 9, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    option.rect = QRect(0, 0, 40, 9);
    option.state = QStyle::State_Enabled;
    c.paint(&p, option, m.index(0, 0));
    p.end();
    for (int x = 0; x < 40; ++x) QCOMPARE(img.pixelColor(x, 4), QColor(Qt::white));
  }

  void exportedTableWhole() {
    Project p(opts);
    QByteArray table = ">DATA    1" + QByteArray(28, ' ') + "\n\n";
    table += tableLine({"t(s)", "T(K)"});
    table += valueLine({0.0, 300.0});
    table += valueLine({0.001, 1234567.0});
    table += valueLine({1e-05, 2.5});
    table += "<    \n";
    loadTable(p, table);
    QCOMPARE(p.getOutData().size(), 2);
    QVERIFY(p.exportOutData(QStringLiteral("export.tsv")));
    QCOMPARE(QString::fromLatin1(qelgui_test::readAll(QDir(dir.path()).filePath(QStringLiteral("export.tsv")))),
             QStringLiteral("data set\tt(s)\tT(K)\n1\t0\t300\n1\t0.001\t1.234567e+06\n1\t1e-05\t2.5\n"));
  }

  void mainWindowPicture() {
    // The window needs a schemes file beside the program; one made here stays,
    // so that other window tests running meanwhile keep finding it.
    const QString schemes = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
    if (!QFileInfo::exists(schemes)) {
      Scheme s(opts);
      s.setName(QStringLiteral("Empty"));
      QVERIFY(s.save(schemes));
    }
    {
      MainWindow w;
      w.resize(900, 600);
      w.show();
      const QString png = QDir(dir.path()).filePath(QStringLiteral("window.png"));
      QVERIFY(w.grab().save(png));
      QVERIFY(QFileInfo(png).size() > 0);
      QImage back(png);
      QCOMPARE(back.size(), QSize(900, 600));
    }
  }
};

QELGUI_TEST_MAIN(ResultsTest)
#include "results_qtest.moc"
