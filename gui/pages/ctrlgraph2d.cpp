#include "gui/pages/ctrlgraph2d.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QImageWriter>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "gui/widgets/combodelegate.h"
#include "gui/widgets/graph2d.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

namespace {

struct ActionDef {
  int data;
  const char* text;
  const char* icon;
  const char* tip;
  const char* shortcut;
  bool checkable;
  bool checked;
};

constexpr ActionDef kActions[] = {
    {1, "GRAPH_EXPORT", ":/images/filesave.png", "GRAPH_EXPORT_INFO", "Alt+S", false, false},
    {2, "GRID_OFF", ":/images/grid.png", "GRID_INFO", "Alt+G", true, true},
    // The legend shows from the start: it names the data sets of a scan.
    {3, "LEGEND_HIDE", ":/images/insert-text-64.png", "LEGEND_INFO", "Alt+L", true, true},
    {4, "GRAPH_ADD", ":/images/add.png", "GRAPH_ADD_INFO", "Alt+A", false, false},
    {5, "GRAPH_REMOVE", ":/images/remove.png", "GRAPH_REMOVE_INFO", "Alt+R", false, false},
};

// The curve drawn until the user sets curves of their own.
const QColor kDefaultCurveColour(200, 30, 30);
constexpr int kDefaultCurveWidth = 2;

const char* const kHeaders[] = {"COL_TITLE", "COL_X_AXIS", "COL_Y_AXIS", "COL_WIDTH", "COL_LINE_TYPE", "COL_SCALE_X", "COL_SCALE_Y", "COL_COLOUR"};
const int kDefaultWidths[] = {200, 110, 110, 70, 100, 70, 70, 70};

}  // namespace

CtrlGraph2d::CtrlGraph2d(Project* prj, Graph2d* g, QWidget* parent) : QWidget(parent), graph(g), project(prj) {
  if (project == nullptr) logFatal(QStringLiteral("CtrlGraph2d::CtrlGraph2d. Pointer to Project is not provided."));
  if (graph == nullptr) logFatal(QStringLiteral("CtrlGraph2d::CtrlGraph2d. Pointer to Graph2d is not provided."));

  for (const ActionDef& d : kActions) {
    auto* a = new QAction(QIcon(QString::fromLatin1(d.icon)), tr_(QLatin1String(d.text)), this);
    a->setData(d.data);
    a->setToolTip(tr_(QLatin1String(d.tip)));
    a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
    a->setCheckable(d.checkable);
    a->setChecked(d.checked);
    if (d.checkable)
      connect(a, &QAction::toggled, this, &CtrlGraph2d::actionToggled);
    else
      connect(a, &QAction::triggered, this, &CtrlGraph2d::actionTriggered);
    actions.append(a);
  }
  toolBar = new QToolBar(tr_(QStringLiteral("GRAPH_CONTROLS")), this);
  toolBar->setIconSize(QSize(16, 16));
  toolBar->addAction(actions[0]);
  toolBar->addSeparator();
  toolBar->addAction(actions[1]);
  toolBar->addAction(actions[2]);
  toolBar->addSeparator();
  toolBar->addAction(actions[3]);
  toolBar->addAction(actions[4]);

  mdl = new QStandardItemModel(0, 8, this);
  for (int c = 0; c < 8; ++c) mdl->setHeaderData(c, Qt::Horizontal, tr_(QLatin1String(kHeaders[c])));
  view = new QTableView(this);
  view->setModel(mdl);
  view->verticalHeader()->hide();
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // What is typed into a cell is taken before Save, Run and closing.
  view->setProperty(kTypedCells, true);
  view->setProperty(kTypedCellsName, tr_(QStringLiteral("CURVE_TABLE")));
  connect(view, &QWidget::customContextMenuRequested, this, &CtrlGraph2d::tableMenuRequested);

  dlgX = new ComboDelegate(this);
  dlgY = new ComboDelegate(this);
  dlgWidth = new ComboDelegate(this);
  dlgStyle = new ComboDelegate(this);
  dlgLine = new LineDelegate(this);
  dlgColor = new ColorDelegate(this);
  dlgScale = new ScaleDelegate(this);
  dlgStyle->setItemDelegate(dlgLine);
  view->setItemDelegateForColumn(1, dlgX);
  view->setItemDelegateForColumn(2, dlgY);
  view->setItemDelegateForColumn(3, dlgWidth);
  view->setItemDelegateForColumn(4, dlgStyle);
  view->setItemDelegateForColumn(5, dlgScale);
  view->setItemDelegateForColumn(6, dlgScale);
  view->setItemDelegateForColumn(7, dlgColor);

  tableMenu = new QMenu(this);
  tableMenu->addAction(actions[3]);
  tableMenu->addAction(actions[4]);

  auto* box = new QVBoxLayout(this);
  box->addWidget(toolBar);
  box->addWidget(view);

  connect(mdl, &QStandardItemModel::itemChanged, this, &CtrlGraph2d::modelDataChanged);
  connect(project, &Project::outDataUpdated, this, &CtrlGraph2d::updateData);
  connect(project, &Project::dataUpdated, this, &CtrlGraph2d::loadPairs);
  connect(project, &Project::aboutToSave, this, &CtrlGraph2d::savePairs);
  restoreTable();
  graph->setShowGrid(actions[1]->isChecked());
  graph->setShowLegend(actions[2]->isChecked());
}

CtrlGraph2d::~CtrlGraph2d() { saveTable(); }

QAction* CtrlGraph2d::action(int data) const {
  return data >= 1 && data <= actions.size() ? actions[data - 1] : nullptr;
}

int CtrlGraph2d::dHue(int a, int b) {
  while (a >= 360) a -= 360;
  while (b >= 360) b -= 360;
  int d = std::abs(a - b);
  if (d > 180) d = 360 - d;
  return d;
}

QString CtrlGraph2d::settingsFile() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.ini"));
}

void CtrlGraph2d::updateData() {
  const QVector<OutData>& out = project->getOutData();
  logDebug({"Graph update, fields n=", static_cast<int>(out.size())});
  // The fields kept are those of the columns as they are now: another
  // project's table, or another run's, may hold other columns at the same
  // places.
  bool same = out.size() >= fieldList.size();
  for (int i = 0; same && i < fieldList.size(); ++i) same = fieldList[i].name == out[i].name;
  if (!same) fieldList.clear();
  for (int i = static_cast<int>(fieldList.size()); i < out.size(); ++i) fieldList.append({out[i].name, i});
  // One entry per quantity: the engine's table ends with the temperature
  // of the state again, titled "T (K)", which is the "T(K)" before it.
  QVector<ComboDelegateData> f;
  QStringList offered;
  for (const CG2Field& fld : fieldList) {
    QString compact = fld.name;
    compact.remove(QLatin1Char(' '));
    if (offered.contains(compact)) continue;
    offered << compact;
    f.append({fld.name, fld.index});
  }
  dlgX->setData(f, tr_(QStringLiteral("SELECT_FIELD")));
  dlgY->setData(f, tr_(QStringLiteral("SELECT_FIELD")));
  QVector<ComboDelegateData> widths;
  for (int i = 1; i <= 5; ++i) widths.append({tr_(QStringLiteral("LINE_WIDTH_PX")).arg(i), i});
  dlgWidth->setData(widths, tr_(QStringLiteral("SELECT")));
  followColumns();
  if (pairs.isEmpty()) updateTable();  // the default curve's row follows the table's columns
  dlgStyle->setData({{tr_(QStringLiteral("LINE_SOLID")), 1},
                     {tr_(QStringLiteral("LINE_DASH")), 2},
                     {tr_(QStringLiteral("LINE_DOT")), 3},
                     {tr_(QStringLiteral("LINE_DASH_DOT")), 4},
                     {tr_(QStringLiteral("LINE_DASH_DOT_DOT")), 5}},
                    tr_(QStringLiteral("SELECT")));
  updateGraphs();
}

void CtrlGraph2d::updateTable() {
  updating = true;
  // The row of the default curve is not kept for a curve of the user's.
  if (defaultRowShown) mdl->setRowCount(0);
  defaultRowShown = false;
  mdl->setRowCount(static_cast<int>(pairs.size()));
  for (int r = 0; r < pairs.size(); ++r) {
    const CG2Set& s = pairs[r];
    auto* title = new QStandardItem(s.name);
    title->setCheckable(true);
    title->setCheckState(s.enabled ? Qt::Checked : Qt::Unchecked);
    mdl->setItem(r, 0, title);
    mdl->setData(mdl->index(r, 1), s.idxX, Qt::EditRole);
    mdl->setData(mdl->index(r, 2), s.idxY, Qt::EditRole);
    auto* width = new QStandardItem;
    width->setData(s.width, Qt::EditRole);
    width->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mdl->setItem(r, 3, width);
    mdl->setData(mdl->index(r, 4), s.penStyle, Qt::EditRole);
    mdl->setData(mdl->index(r, 5), static_cast<double>(s.scaleX), Qt::EditRole);
    mdl->setData(mdl->index(r, 6), static_cast<double>(s.scaleY), Qt::EditRole);
    mdl->setData(mdl->index(r, 7), s.color, Qt::EditRole);
  }
  // Until the user sets curves of their own, the temperature over time is
  // drawn: the table lists it as well, in a row that is not edited (a curve
  // added takes its place).
  const int tempIdx = pairs.isEmpty() ? temperatureColumn() : -1;
  const int timeIdx = project->getTimeFieldIdx();
  if (tempIdx >= 0 && timeIdx >= 0) {
    mdl->setRowCount(1);
    const QVariant cells[] = {QVariant(), timeIdx, tempIdx, kDefaultCurveWidth, static_cast<int>(Qt::SolidLine),
                              1.0, 1.0, kDefaultCurveColour};
    for (int c = 0; c < 8; ++c) {
      auto* item = c == 0 ? new QStandardItem(project->getOutData()[tempIdx].name.trimmed()) : new QStandardItem;
      if (c > 0) item->setData(cells[c], Qt::EditRole);
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      item->setToolTip(tr_(QStringLiteral("GRAPH_DEFAULT_CURVE")));
      if (c == 3) item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
      mdl->setItem(0, c, item);
    }
    defaultRowShown = true;
  }
  updating = false;
}

void CtrlGraph2d::modelDataChanged(QStandardItem* item) {
  if (updating || pairs.isEmpty() || item == nullptr) return;
  const int r = item->row();
  if (r < 0 || r >= pairs.size()) {
    updateTable();
    return;
  }
  CG2Set& s = pairs[r];
  const QVariant v = item->data(Qt::EditRole);
  switch (item->column()) {
    case 0:
      s.name = item->text();
      s.enabled = item->checkState() == Qt::Checked;
      if (s.enabled && (s.idxX < 0 || s.idxX >= fieldList.size() || s.idxY < 0 || s.idxY >= fieldList.size())) {
        s.enabled = false;
        updating = true;
        item->setCheckState(Qt::Unchecked);
        updating = false;
      }
      break;
    case 1:
      s.idxX = v.toInt();
      s.fieldX = fieldName(s.idxX);
      break;
    case 2:
      s.idxY = v.toInt();
      s.fieldY = fieldName(s.idxY);
      break;
    case 3: s.width = v.toInt(); break;
    case 4: s.penStyle = v.toInt(); break;
    case 5: s.scaleX = v.toFloat(); break;
    case 6: s.scaleY = v.toFloat(); break;
    case 7: s.color = v.canConvert<QColor>() ? v.value<QColor>() : QColor(); break;
    default: return;
  }
  edited();
  updateGraphs();
}

// The curves and the graph's switches are kept in the project: a change the
// user makes to them is a change of the project.
void CtrlGraph2d::edited() {
  if (!loading) project->setUnsaved();
}

namespace {

// The quantity and the unit of a column title such as "T(K)" ("T", "K");
// the unit is empty when the title names none.
std::pair<QString, QString> quantityAndUnit(const QString& title) {
  const QString t = title.trimmed();
  const qsizetype open = t.indexOf(QLatin1Char('('));
  if (open <= 0 || !t.endsWith(QLatin1Char(')'))) return {t, QString()};
  return {t.left(open).trimmed(), t.mid(open + 1, t.size() - open - 2).trimmed()};
}

}  // namespace

QColor CtrlGraph2d::dataSetColour(int k, int n) {
  // A few data sets get colours far apart; many a run of hues from blue to
  // red in their order, which reads as the order of the scan.
  static const QColor kDistinct[] = {QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),
                                     QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75),
                                     QColor(227, 119, 194), QColor(127, 127, 127), QColor(188, 189, 34),
                                     QColor(23, 190, 207)};
  constexpr int kCount = static_cast<int>(std::size(kDistinct));
  if (n <= kCount) return kDistinct[std::clamp(k, 0, kCount - 1)];
  // More data sets than colours far apart: each next one turns the hue by
  // the golden angle (137.5 degrees), so that the hues of data sets near
  // each other in the legend lie far apart, and three levels of lightness
  // take turns, so that two hues that come close again (8 sets later) differ
  // in lightness too.
  k = std::max(k, 0);
  const int hue = static_cast<int>(std::lround(std::fmod(k * 137.50776, 360.0)));
  static const int kLevels[][2] = {{235, 215}, {255, 150}, {150, 235}};  // saturation, value
  const auto& level = kLevels[k % 3];
  return QColor::fromHsv(hue % 360, level[0], level[1]);
}

QString CtrlGraph2d::axisTitle(const QString& column, float scale) const {
  auto [quantity, unit] = quantityAndUnit(column);
  QString t;
  if (!unit.isEmpty()) {
    t = QStringLiteral("%1 (%2)").arg(quantity, unit);
  } else {
    // A species column holds what the table's data-set lines say.
    const QString what = project->getSpeciesValues().toLower();
    const bool species = !what.isEmpty() && !quantity.endsWith(QLatin1Char('.'));
    t = species ? tr_(QStringLiteral("AXIS_SPECIES")).arg(quantity, what) : quantity;
  }
  if (scale != 1.0f) t = tr_(QStringLiteral("AXIS_SCALED")).arg(t, QString::number(scale, 'g', 6));
  return t;
}

QVector<int> CtrlGraph2d::scannedColumns() const {
  // The start values that tell the data sets of a scan apart: those of the
  // temperature and the pressure that differ from one data set to another.
  const QVector<OutData>& out = project->getOutData();
  const QVector<int>& starts = project->getTableStarts();
  QVector<int> columns;
  QStringList seen;  // the state's "T (K)" at the end of the table is the "T(K)" before it
  for (int c = 0; c < out.size(); ++c) {
    const auto [quantity, unit] = quantityAndUnit(out[c].name);
    const QString q = quantity.toUpper();
    if (unit.isEmpty() || (q != QLatin1String("T") && q != QLatin1String("P"))) continue;
    const QString compact = (quantity + QLatin1Char('(') + unit + QLatin1Char(')')).toUpper();
    if (seen.contains(compact)) continue;
    seen << compact;
    for (int s : starts)
      if (s < out[c].values.size() && out[c].values[s] != out[c].values[0]) {
        columns.append(c);
        break;
      }
  }
  return columns;
}

QString CtrlGraph2d::dataSetLabel(int firstRow) const { return dataSetLabel(firstRow, scannedColumns()); }

QString CtrlGraph2d::dataSetLabel(int firstRow, const QVector<int>& scanned) const {
  const QVector<OutData>& out = project->getOutData();
  QString label = tr_(QStringLiteral("DATA_SET")).arg(project->dataSetOfRow(firstRow));
  QStringList values;
  for (int c : scanned) {
    if (c >= out.size() || firstRow >= out[c].values.size()) continue;
    const auto [quantity, unit] = quantityAndUnit(out[c].name);
    values << QStringLiteral("%1\u2080 = %2 %3").arg(quantity, QString::number(out[c].values[firstRow], 'g', 6), unit);
  }
  if (!values.isEmpty()) label += QStringLiteral(": ") + values.join(QStringLiteral(", "));
  return label;
}

void CtrlGraph2d::updateGraphs() {
  QVector<G2dPair>& list = graph->curves();
  list.clear();
  if (profileIdx >= 0) {
    graph->update();
    return;
  }
  const QVector<OutData>& out = project->getOutData();
  const int n = static_cast<int>(out.size());
  // The curves asked for, each over all rows.
  QVector<G2dPair> wanted;
  QStringList titlesX, titlesY;
  auto title = [](QStringList& titles, const QString& t) {
    if (!titles.contains(t)) titles << t;
  };
  // Until the user sets curves of their own, the temperature over time.
  const int tempIdx = pairs.isEmpty() ? temperatureColumn() : -1;
  const int timeIdx = project->getTimeFieldIdx();
  if (tempIdx >= 0 && timeIdx >= 0 && timeIdx < n && !out[tempIdx].values.isEmpty()) {
    QPen pen(kDefaultCurveColour, kDefaultCurveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    wanted.append({&out[timeIdx].values, &out[tempIdx].values, 1.0f, 1.0f, pen, out[tempIdx].name.trimmed(), {}});
    title(titlesX, axisTitle(out[timeIdx].name, 1.0f));
    title(titlesY, axisTitle(out[tempIdx].name, 1.0f));
    if (stepIdx >= out[timeIdx].values.size()) stepIdx = std::max(0, static_cast<int>(out[timeIdx].values.size()) - 1);
  }
  for (const CG2Set& s : pairs) {
    if (!s.enabled || s.idxX < 0 || s.idxY < 0 || s.idxX >= n || s.idxY >= n) continue;
    QPen pen(s.color, s.width, static_cast<Qt::PenStyle>(s.penStyle), Qt::RoundCap, Qt::RoundJoin);
    wanted.append({&out[s.idxX].values, &out[s.idxY].values, s.scaleX, s.scaleY, pen, s.name, {}});
    title(titlesX, axisTitle(out[s.idxX].name, s.scaleX));
    title(titlesY, axisTitle(out[s.idxY].name, s.scaleY));
    // An empty column (a run that has just begun) leaves the step at 0, so that
    // the time shows again once rows arrive.
    if (stepIdx >= out[s.idxX].values.size()) stepIdx = std::max(0, static_cast<int>(out[s.idxX].values.size()) - 1);
  }
  // A scan: each data set's rows are a curve of their own, in a colour of
  // their own, named in the legend.
  const QVector<int>& starts = project->getTableStarts();
  const int rows = n > 0 ? static_cast<int>(out[0].values.size()) : 0;
  if (starts.isEmpty() || rows == 0) {
    list = wanted;
  } else {
    QVector<int> bounds{0};
    for (int s : starts)
      if (s > bounds.last() && s < rows) bounds.append(s);
    bounds.append(rows);
    const int sets = static_cast<int>(bounds.size()) - 1;
    const QVector<int> scanned = scannedColumns();
    for (const G2dPair& w : wanted)
      for (int k = 0; k < sets; ++k) {
        G2dPair piece = w;
        piece.from = bounds[k];
        piece.to = bounds[k + 1];
        piece.pen.setColor(dataSetColour(k, sets));
        const QString set = dataSetLabel(bounds[k], scanned);
        piece.name = wanted.size() == 1 ? set : QStringLiteral("%1, %2").arg(w.name, set);
        list.append(piece);
      }
  }
  graph->setAxisTitles(titlesX.join(QStringLiteral(", ")), titlesY.join(QStringLiteral(", ")));
  const int t = project->getTimeFieldIdx();
  if (n > 0 && stepIdx == 0 && t >= 0 && !out[t].values.isEmpty()) {
    // Step 0 is no row: the Results page shows the whole table, none chosen.
    graph->setInfo(tr_(QStringLiteral("NO_STEP_CHOSEN")));
  } else if (n > 0 && stepIdx >= 0 && stepIdx < out[0].values.size() && t >= 0 && stepIdx < out[t].values.size()) {
    QString text = QStringLiteral("t = %1 s").arg(QString::number(out[t].values[stepIdx], 'g', 6));
    if (project->dataSetCount() > 1)
      text += QStringLiteral(", ") + tr_(QStringLiteral("DATA_SET_OF"))
                                         .arg(project->dataSetOfRow(stepIdx))
                                         .arg(project->dataSetCount());
    graph->setInfo(text);
  }
  graph->update();
}

QString CtrlGraph2d::fieldName(int idx) const {
  return idx >= 0 && idx < fieldList.size() ? fieldList[idx].name : QString();
}

// The index of a curve's column in the table shown: the column of the title
// it was set to. False when nothing changed.
bool CtrlGraph2d::follow(int& idx, QString& field) const {
  if (field.isEmpty()) {
    field = fieldName(idx);
    return false;
  }
  if (fieldName(idx) == field) return false;
  idx = -1;
  for (int i = 0; i < fieldList.size(); ++i)
    if (fieldList[i].name == field) {
      idx = i;
      break;
    }
  if (idx < 0) field.clear();
  return true;
}

// A table with other columns (a rerun with another species list, another
// project's curves read with its table) keeps each curve on its quantity;
// a curve whose column has gone is no longer drawn.
void CtrlGraph2d::followColumns() {
  if (fieldList.isEmpty()) return;  // no table yet: a run has just begun
  bool changed = false;
  for (CG2Set& s : pairs) {
    changed = follow(s.idxX, s.fieldX) || changed;
    changed = follow(s.idxY, s.fieldY) || changed;
    if (s.enabled && (s.idxX < 0 || s.idxY < 0)) {
      s.enabled = false;
      changed = true;
    }
  }
  if (changed) updateTable();
}

int CtrlGraph2d::temperatureColumn() const {
  const QVector<OutData>& out = project->getOutData();
  for (int i = 0; i < out.size(); ++i)
    if (out[i].name.trimmed() == QLatin1String("T(K)")) return i;
  return -1;
}

CtrlGraph2d::Drawn CtrlGraph2d::drawn() const {
  const int n = static_cast<int>(project->getOutData().size());
  if (pairs.isEmpty()) {
    const int t = project->getTimeFieldIdx();
    return temperatureColumn() >= 0 && t >= 0 && t < n ? DefaultCurve : NoCurve;
  }
  for (const CG2Set& s : pairs)
    if (s.enabled && s.idxX >= 0 && s.idxY >= 0 && s.idxX < n && s.idxY < n) return OwnCurves;
  return NoCurve;
}

void CtrlGraph2d::addPair() {
  int h = static_cast<int>(pairs.size()) * 62;
  for (int round = 0; round < 500; ++round) {
    while (h > 360) h -= 360;
    if (dHue(h, 60) < 11) h += 62;
    if (pairs.isEmpty()) break;
    bool close = false;
    for (const CG2Set& s : pairs)
      if (dHue(s.color.hue(), h) < 11) {
        h += 62;
        close = true;
      }
    if (!close) break;
  }
  CG2Set s;
  s.name = tr_(QStringLiteral("GRAPH_NEW"));
  s.color = QColor::fromHsv(h % 360, 255, 255, 255);
  pairs.append(s);
  updateTable();
  edited();
  // The curve added takes the place of the temperature drawn until now, in
  // the graph as in the table.
  updateGraphs();
}

void CtrlGraph2d::removePair() {
  const QModelIndex cur = view->currentIndex();
  if (!cur.isValid()) return;
  if (cur.row() < 0 || cur.row() >= pairs.size()) {
    updateTable();
    return;
  }
  pairs.remove(cur.row());
  updateTable();
  updateGraphs();
  edited();
}

void CtrlGraph2d::actionTriggered() {
  auto* a = qobject_cast<QAction*>(sender());
  if (a == nullptr) return;
  switch (a->data().toInt()) {
    case 1: exportGraph(); break;
    case 4: addPair(); break;
    case 5: removePair(); break;
    default: break;
  }
}

QString CtrlGraph2d::exportFolder() const {
  QString folder = dialogFolder ? dialogFolder() : QString();
  if (folder.isEmpty() && project != nullptr && !project->getDataFile().isEmpty())
    folder = QFileInfo(project->getDataFile()).absolutePath();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString CtrlGraph2d::withImageSuffix(const QString& file, const QString& filter) {
  // The suffixes of the filter ("Images (*.png *.xpm ...)"): a name without
  // one of them gets the first, as the dialog's filter promises that format.
  static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
  QStringList suffixes;
  for (auto it = pattern.globalMatch(filter); it.hasNext();) suffixes << it.next().captured(1).toLower();
  if (suffixes.isEmpty()) return file;
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffixes.contains(suffix) || (suffix == QLatin1String("jpeg") && suffixes.contains(QLatin1String("jpg"))))
    return file;
  return file + QLatin1Char('.') + suffixes.first();
}

void CtrlGraph2d::exportGraph() {
  // Beside the project, as the dialogs of opening, saving and exporting the data.
  const QString filter = tr_(QStringLiteral("IMAGE_FILTER"));
  QString file = QFileDialog::getSaveFileName(this, tr_(QStringLiteral("IMAGE_NAME")),
                                              QDir(exportFolder()).filePath(QStringLiteral("untitled.png")), filter);
  if (file.trimmed().isEmpty()) return;
  file = withImageSuffix(file, filter);
  QImage image(800, 450, QImage::Format_ARGB32);
  if (!graph->exportTo(image)) return;
  // The writer says why it failed (a folder that takes no file, a format
  // that it does not know).
  QImageWriter writer(file);
  const bool ok = writer.write(image);
  QMessageBox box(ok ? QMessageBox::Information : QMessageBox::Warning, QCoreApplication::applicationName(), QString(),
                  QMessageBox::Ok, window());
  box.setInformativeText(ok ? file : QStringLiteral("%1\n%2").arg(file, writer.errorString()));
  box.setText(ok ? tr_(QStringLiteral("GRAPH_SAVED")) : tr_(QStringLiteral("GRAPH_SAVE_FAILED")));
  box.exec();
}

void CtrlGraph2d::actionToggled(bool checked) {
  auto* a = qobject_cast<QAction*>(sender());
  if (a == nullptr) return;
  switch (a->data().toInt()) {
    case 2:
      a->setText(checked ? tr_(QStringLiteral("GRID_OFF")) : tr_(QStringLiteral("GRID_ON")));
      graph->setShowGrid(checked);
      break;
    case 3:
      a->setText(checked ? tr_(QStringLiteral("LEGEND_HIDE")) : tr_(QStringLiteral("LEGEND_SHOW")));
      graph->setShowLegend(checked);
      break;
    default: return;
  }
  edited();
}

void CtrlGraph2d::savePairs() {
  project->setSetting(QStringLiteral("CtrlGraph/count"), static_cast<int>(pairs.size()));
  for (int i = 0; i < pairs.size(); ++i) {
    const CG2Set& s = pairs[i];
    const QString n = QString::number(i);
    project->setSetting(QStringLiteral("CtrlGraph/name") + n, s.name);
    project->setSetting(QStringLiteral("CtrlGraph/idxX") + n, s.idxX);
    project->setSetting(QStringLiteral("CtrlGraph/idxY") + n, s.idxY);
    // The titles of the columns too: the indices point into the table of
    // the results, and a table read later (the stored one lost, a run with
    // other species) may hold another quantity at the same place.
    project->setSetting(QStringLiteral("CtrlGraph/fieldX") + n, s.fieldX);
    project->setSetting(QStringLiteral("CtrlGraph/fieldY") + n, s.fieldY);
    project->setSetting(QStringLiteral("CtrlGraph/scaleX") + n, s.scaleX);
    project->setSetting(QStringLiteral("CtrlGraph/scaleY") + n, s.scaleY);
    project->setSetting(QStringLiteral("CtrlGraph/enabled") + n, s.enabled);
    project->setSetting(QStringLiteral("CtrlGraph/penStyle") + n, s.penStyle);
    project->setSetting(QStringLiteral("CtrlGraph/width") + n, s.width);
    project->setSetting(QStringLiteral("CtrlGraph/colorRed") + n, s.color.red());
    project->setSetting(QStringLiteral("CtrlGraph/colorGreen") + n, s.color.green());
    project->setSetting(QStringLiteral("CtrlGraph/colorBlue") + n, s.color.blue());
  }
  project->setSetting(QStringLiteral("CtrlGraph/GridOn"), actions[1]->isChecked());
  project->setSetting(QStringLiteral("CtrlGraph/LegendOn"), actions[2]->isChecked());
}

void CtrlGraph2d::loadPairs() {
  pairs.clear();
  const int count = project->getSetting(QStringLiteral("CtrlGraph/count")).toInt();
  for (int i = 0; i < count; ++i) {
    const QString n = QString::number(i);
    auto get = [&](const char* key) { return project->getSetting(QString::fromLatin1(key) + n); };
    CG2Set s;
    s.name = get("CtrlGraph/name").toString();
    s.idxX = get("CtrlGraph/idxX").toInt();
    s.idxY = get("CtrlGraph/idxY").toInt();
    s.scaleX = static_cast<float>(get("CtrlGraph/scaleX").toDouble());
    s.scaleY = static_cast<float>(get("CtrlGraph/scaleY").toDouble());
    s.enabled = get("CtrlGraph/enabled").toBool();
    s.penStyle = get("CtrlGraph/penStyle").toInt();
    s.width = get("CtrlGraph/width").toInt();
    s.color = QColor(get("CtrlGraph/colorRed").toInt(), get("CtrlGraph/colorGreen").toInt(),
                     get("CtrlGraph/colorBlue").toInt(), 255);
    // The stored indices are those of the stored table; the titles stored
    // with them (a file of an earlier release holds none) name the columns
    // wherever they stand now.
    s.fieldX = get("CtrlGraph/fieldX").toString();
    s.fieldY = get("CtrlGraph/fieldY").toString();
    const QVector<OutData>& out = project->getOutData();
    if (s.fieldX.isEmpty() && s.idxX >= 0 && s.idxX < out.size()) s.fieldX = out[s.idxX].name;
    if (s.fieldY.isEmpty() && s.idxY >= 0 && s.idxY < out.size()) s.fieldY = out[s.idxY].name;
    pairs.append(s);
  }
  loading = true;
  if (project->hasSetting(QStringLiteral("CtrlGraph/GridOn")))
    actions[1]->setChecked(project->getSetting(QStringLiteral("CtrlGraph/GridOn")).toBool());
  if (project->hasSetting(QStringLiteral("CtrlGraph/LegendOn")))
    actions[2]->setChecked(project->getSetting(QStringLiteral("CtrlGraph/LegendOn")).toBool());
  loading = false;
  stepIdx = 0;
  updateTable();
  updateGraphs();
}

void CtrlGraph2d::saveTable() {
  QSettings settings(settingsFile(), QSettings::IniFormat);
  for (int c = 0; c < mdl->columnCount(); ++c)
    settings.setValue(QStringLiteral("CtrlGraph/ColWdh%1").arg(c), view->columnWidth(c));
}

void CtrlGraph2d::restoreTable() {
  QSettings settings(settingsFile(), QSettings::IniFormat);
  for (int c = 0; c < mdl->columnCount(); ++c)
    view->setColumnWidth(
        c, settings.value(QStringLiteral("CtrlGraph/ColWdh%1").arg(c), c < 8 ? kDefaultWidths[c] : 100).toInt());
}

void CtrlGraph2d::sliderChanged(int val) {
  const QVector<OutData>& out = project->getOutData();
  if (out.isEmpty() || out[0].values.isEmpty()) {
    graph->curves().clear();
    return;
  }
  stepIdx = qBound(0, val, static_cast<int>(out[0].values.size()));
  profileIdx = -1;
  updateGraphs();
}

void CtrlGraph2d::profileSelected(int index) {
  if (index < project->profileCount()) {
    profileIdx = index;
    updateGraphs();
  }
}

void CtrlGraph2d::tableMenuRequested(QPoint pos) { tableMenu->exec(view->viewport()->mapToGlobal(pos)); }

}  // namespace qelgui
