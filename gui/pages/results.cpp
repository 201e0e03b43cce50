#include "gui/pages/results.h"

#include <QKeyEvent>
#include <QToolTip>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QIntValidator>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"

namespace qelgui {

// ---------------------------------------------------------------- ResultTableModel

int ResultTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows; }

int ResultTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(names.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int c = index.column();
  const int r = index.row();
  if (c < 0 || c >= values.size() || r < 0 || r >= values[c].size()) return {};
  ++served;
  // The value as the result file gave it, every digit of it shown (the
  // column is made wide enough for the widest the file writes).
  if (c < precise.size() && r < precise[c].size()) {
    const double v = precise[c][r];
    if (role == Qt::EditRole) return QVariant(v);
    return QVariant(Project::resultNumber(v));
  }
  return QVariant(static_cast<double>(values[c][r]));
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  if (orientation == Qt::Horizontal) return section >= 0 && section < names.size() ? QVariant(names[section]) : QVariant();
  if (section < 0 || section >= rows) return {};
  return label.isEmpty() ? QVariant(first + section) : QVariant(label);
}

void ResultTableModel::setColumns(const QVector<TableData>& columns, int firstStep, const QString& rowLabel) {
  QVector<QString> newNames;
  QVector<QVector<float>> newValues;
  QVector<QVector<double>> newPrecise;
  int newRows = 0;
  for (const TableData& d : columns) {
    newNames.append(d.name);
    newValues.append(*d.data);
    newPrecise.append(d.precise != nullptr && d.precise->size() == d.data->size() ? *d.precise : QVector<double>());
    newRows = qMax(newRows, static_cast<int>(d.data->size()));
  }
  const bool grows = newNames == names && firstStep == first && rowLabel == label && newRows >= rows;
  if (!grows) {
    beginResetModel();
    names = std::move(newNames);
    values = std::move(newValues);
    precise = std::move(newPrecise);
    rows = newRows;
    first = firstStep;
    label = rowLabel;
    endResetModel();
    return;
  }
  const int oldRows = rows;
  if (newRows > oldRows) beginInsertRows(QModelIndex(), oldRows, newRows - 1);
  values = std::move(newValues);
  precise = std::move(newPrecise);
  rows = newRows;
  if (newRows > oldRows) endInsertRows();
  if (oldRows > 0 && !names.isEmpty())
    emit dataChanged(index(0, 0), index(oldRows - 1, static_cast<int>(names.size()) - 1));
}

// ---------------------------------------------------------------- DataTable

DataTable::DataTable(QWidget* parent) : QTableView(parent) {
  model = new ResultTableModel(this);
  setModel(model);
  // Room for the widest value the result file writes, all its digits.
  horizontalHeader()->setDefaultSectionSize(
      fontMetrics().horizontalAdvance(QStringLiteral("-0.000123456789")) + 12);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

int DataTable::addData(QString name, const QVector<float>* values) {
  if (values == nullptr || name.trimmed().isEmpty()) return -1;
  int idx = -1;
  for (int i = 0; i < data.size(); ++i)
    if (data[i].name == name) {
      data[i].data = values;
      idx = i;
      break;
    }
  if (idx < 0) {
    data.append({name, values});
    idx = static_cast<int>(data.size()) - 1;
  }
  updateData();
  return idx;
}

void DataTable::removeData(QString name) {
  for (int i = 0; i < data.size(); ++i)
    if (data[i].name == name) {
      removeData(i);
      return;
    }
}

void DataTable::removeData(int index) {
  if (index < 0 || index >= data.size()) return;
  logDebug({"DataTable::removeData(). Removing data vector", data[index].name, ", index =", index});
  data.remove(index);
  updateData();
}

void DataTable::clear() {
  data.clear();
  updateData();
}

void DataTable::setColumns(const QVector<TableData>& columns) {
  data.clear();
  for (const TableData& d : columns) {
    if (d.data == nullptr || d.name.trimmed().isEmpty()) continue;
    auto same = std::find_if(data.begin(), data.end(), [&d](const TableData& t) { return t.name == d.name; });
    if (same != data.end())
      same->data = d.data;
    else
      data.append(d);
  }
  updateData();
}

void DataTable::updateData() { model->setColumns(data, firstStep, rowLabel); }

// ---------------------------------------------------------------- TimeToolBar

// A step beyond the last row is typed out in full and then refused with a
// note (QIntValidator would drop the digits that make it longer than the
// last row's number: 500 typed with 65 rows would choose step 50).
QValidator::State StepValidator::validate(QString& input, int& pos) const {
  const State state = QIntValidator::validate(input, pos);
  if (state != Invalid) return state;
  const QString t = input.trimmed();
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  return digits.match(t).hasMatch() ? Intermediate : Invalid;
}


TimeToolBar::TimeToolBar(Project* prj, QWidget* parent) : QWidget(parent), project(prj) {
  if (project == nullptr) logFatal(QStringLiteral("TimeToolBar::TimeToolBar. Pointer to Project is not provided."));

  menu = new QMenu(this);
  acAdd = new QAction(QIcon(QStringLiteral(":/images/bookmark.png")), tr_(QStringLiteral("PRF_ADD")), this);
  acAdd->setToolTip(tr_(QStringLiteral("PRF_ADD_INFO")));
  connect(acAdd, &QAction::triggered, this, &TimeToolBar::addProfile);
  acClose = new QAction(QIcon(QStringLiteral(":/images/cancel.png")), tr_(QStringLiteral("PRF_CLOSE")), this);
  acClose->setToolTip(tr_(QStringLiteral("PRF_CLOSE_INFO")));
  acClose->setVisible(false);
  connect(acClose, &QAction::triggered, this, &TimeToolBar::closeProfile);
  menu->addAction(acAdd);
  menu->addAction(acClose);
  menu->addSeparator();

  lbStart = new QLabel(QStringLiteral("0"));
  lbEnd = new QLabel(tr_(QStringLiteral("ZERO_SECONDS")));
  edStep = new QLineEdit(QStringLiteral("0"));
  edStep->setFixedWidth(40);
  edStep->setToolTip(tr_(QStringLiteral("TIME_STEP_NUMBER")));
  validator = new StepValidator(edStep);
  edStep->setValidator(validator);
  slStep = new QSlider(Qt::Horizontal);
  slStep->setRange(0, 0);
  slStep->setFocusPolicy(Qt::StrongFocus);

  btProfile = new QPushButton(QIcon(QStringLiteral(":/images/bookmark.png")), QString());
  btProfile->setFlat(true);
  btProfile->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  btProfile->setMenu(menu);
  auto flat = [](const char* icon, const char* tip) {
    auto* b = new QPushButton(QIcon(QString::fromLatin1(icon)), QString());
    b->setFlat(true);
    b->setFixedWidth(30);
    b->setToolTip(tr_(QLatin1String(tip)));
    return b;
  };
  // The time page reaches the same menu: add a profile at the chosen step
  // or open one that exists.
  btProfiles = flat(":/images/bookmark.png", "PROFILES");
  btProfiles->setMenu(menu);
  btEdit = flat(":/images/pen_32x32.png", "PRF_EDIT_NAME");
  btDelete = flat(":/images/edit-clear-32.png", "PRF_REMOVE");
  btClose = flat(":/images/cancel.png", "PRF_CLOSE_ONE");

  auto* timePage = new QWidget;
  auto* timeRow = new QHBoxLayout(timePage);
  timeRow->setContentsMargins(0, 0, 0, 0);
  timeRow->addWidget(lbStart);
  timeRow->addWidget(slStep);
  timeRow->addWidget(lbEnd);
  timeRow->addWidget(edStep);
  timeRow->addWidget(btProfiles);
  auto* profilePage = new QWidget;
  auto* profileRow = new QHBoxLayout(profilePage);
  profileRow->setContentsMargins(0, 0, 0, 0);
  profileRow->addWidget(btProfile);
  profileRow->addStretch();
  profileRow->addWidget(btEdit);
  profileRow->addWidget(btDelete);
  profileRow->addWidget(btClose);
  stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(timePage);
  stack->addWidget(profilePage);
  stack->setCurrentIndex(0);

  timer = new QTimer(this);
  timer->setSingleShot(false);
  connect(project, &Project::outDataUpdated, this, &TimeToolBar::onOutDataUpdate);
  connect(project, &Project::profilesChanged, this, &TimeToolBar::onProfilesChanged);
  // While a run goes on the state blocks kept are those of the run before:
  // no profile can be cut from them, and none is offered.
  connect(project, &Project::statusChanged, this, [this] { acAdd->setEnabled(!project->isRunning()); });
  connect(slStep, &QSlider::valueChanged, this, &TimeToolBar::onSliderChange);
  connect(edStep, &QLineEdit::editingFinished, this, &TimeToolBar::onManualEdit);
  edStep->installEventFilter(this);
  connect(timer, &QTimer::timeout, this, &TimeToolBar::updateValue);
  connect(btDelete, &QPushButton::clicked, this, &TimeToolBar::delProfile);
  connect(btClose, &QPushButton::clicked, this, &TimeToolBar::closeProfile);
  connect(btEdit, &QPushButton::clicked, this, &TimeToolBar::editProfile);
}

int TimeToolBar::currentPage() const { return stack->currentIndex(); }

bool TimeToolBar::noData() const {
  const QVector<OutData>& out = project->getOutData();
  return out.isEmpty() || out[0].values.isEmpty();
}

int TimeToolBar::lastRow() const { return noData() ? 0 : static_cast<int>(project->getOutData()[0].values.size()) - 1; }

void TimeToolBar::setStepTip(int index) {
  const int t = project->getTimeFieldIdx();
  const QVector<OutData>& out = project->getOutData();
  if (t >= 0 && t < out.size() && index >= 0 && index < out[t].values.size())
    slStep->setToolTip(
        tr_(QStringLiteral("STEP_TIP")).arg(QString::number(out[t].values[index], 'g', 6)).arg(index));
  else
    slStep->setToolTip(tr_(QStringLiteral("STEP_TIP_NO_TIME")).arg(index));
  if (!edStep->hasFocus()) edStep->setText(QString::number(index));
}

void TimeToolBar::onOutDataUpdate() {
  if (noData()) {
    clearData();
    return;
  }
  validator->setTop(lastRow());
  updateSlider(false);
  const int t = project->getTimeFieldIdx();
  const QVector<OutData>& out = project->getOutData();
  const float end = (t >= 0 && !out[t].values.isEmpty()) ? out[t].values.last() : 0.0f;
  lbEnd->setText(tr_(QStringLiteral("SECONDS")).arg(QString::number(end, 'g', 6)));
}

void TimeToolBar::onSliderChange(int index) {
  if (noData()) {
    clearData();
    return;
  }
  if (index > lastRow()) {
    updateSlider(false);
    index = lastRow();
  }
  setStepTip(index);
  if (updateDelay != 0)
    timer->start(updateDelay);
  else
    emit valueChanged(index);
}

void TimeToolBar::updateValue() {
  timer->stop();
  emit valueChanged(slStep->value());
}

// A number that is no step of the run cannot finish the edit; once the edit
// is left it shows the step that the slider and the grid show again.
bool TimeToolBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edStep && !edStep->hasAcceptableInput() && !edStep->text().trimmed().isEmpty()) {
    // Return on a step the results do not hold, or leaving the field with
    // one: the field says so (after Return the edit goes on).
    bool enter = false;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (enter || event->type() == QEvent::FocusOut) refuseTypedStep();
  }
  if (watched == edStep && event->type() == QEvent::FocusOut && !edStep->hasAcceptableInput())
    edStep->setText(QString::number(slStep->value()));
  return QWidget::eventFilter(watched, event);
}

void TimeToolBar::refuseTypedStep() {
  refusedStep = tr_(QStringLiteral("STEP_BEYOND_LAST"))
                    .arg(edStep->text().trimmed())
                    .arg(noData() ? 0 : lastRow())
                    .arg(slStep->value());
  QToolTip::showText(edStep->mapToGlobal(QPoint(0, edStep->height())), refusedStep, edStep);
}

void TimeToolBar::onManualEdit() {
  if (noData()) {
    clearData();
    return;
  }
  bool ok = false;
  int v = edStep->text().toInt(&ok, 10);
  if (!ok) v = 0;
  refusedStep.clear();
  slStep->setValue(qBound(0, v, lastRow()));
}

void TimeToolBar::updateSlider(bool setToLast) {
  if (noData()) {
    clearData();
    return;
  }
  const int last = lastRow();
  if (slStep->value() > last) {
    const QSignalBlocker block(slStep);
    slStep->setValue(last);
    setStepTip(last);
  }
  if (slStep->maximum() != last) slStep->setMaximum(last);
  if (setToLast) {
    if (project->getCurrentExecutor() < 0)
      slStep->setValue(last);
    else if (last > 0)
      slStep->setValue(last - 1);
  }
}

int TimeToolBar::currentValue() {
  if (noData()) {
    clearData();
    return 0;
  }
  if (slStep->value() > lastRow()) {
    updateSlider(false);
    return lastRow();
  }
  return slStep->value();
}

void TimeToolBar::clearData() {
  {
    const QSignalBlocker block(slStep);
    slStep->setMaximum(0);
    slStep->setValue(0);
  }
  slStep->setToolTip(tr_(QStringLiteral("NO_DATA")));
  lbEnd->setText(tr_(QStringLiteral("ZERO_SECONDS")));
  edStep->setText(QStringLiteral("0"));
  emit valueChanged(-1);
}

void TimeToolBar::updateProfileList() {
  for (QAction* a : profileActions) {
    menu->removeAction(a);
    delete a;
  }
  profileActions.clear();
  const QList<QString> names = project->profileList();
  for (int i = 0; i < names.size(); ++i) {
    auto* a = new QAction(names[i], this);
    a->setData(i);
    connect(a, &QAction::triggered, this, &TimeToolBar::actionProfile);
    menu->addAction(a);
    profileActions.append(a);
  }
  if (profileIdx >= names.size()) closeProfile();
}

void TimeToolBar::actionProfile() {
  auto* a = qobject_cast<QAction*>(sender());
  if (a == nullptr) return;
  const int idx = a->data().toInt();
  if (idx < 0 || idx >= project->profileCount()) {
    updateProfileList();
    return;
  }
  acAdd->setVisible(false);
  acClose->setVisible(true);
  profileIdx = idx;
  btProfile->setText(project->profileList().value(idx));
  stack->setCurrentIndex(1);
  emit profileSelected(idx);
}

void TimeToolBar::closeProfile() {
  acAdd->setVisible(true);
  acClose->setVisible(false);
  stack->setCurrentIndex(0);
  profileIdx = -1;
  emit valueChanged(slStep->value());
}

void TimeToolBar::onProfilesChanged() {
  closeProfile();
  updateProfileList();
}

void TimeToolBar::addProfile() {
  const int step = slStep->value();
  if (step == 0) {
    logWarning({"Cannot create profile for time step 0"});
    return;
  }
  // A scan of several data sets: the engine keeps the state blocks of its
  // last data set only, so the rows before it have none to cut.
  if (project->rowWithoutStateBlock(step)) {
    const QString text = tr_(QStringLiteral("PRF_NO_STATE")).arg(step);
    logWarning({text});
    QMessageBox::information(this, tr_(QStringLiteral("PRF_CREATE")), text);
    return;
  }
  bool ok = false;
  const QString name = QInputDialog::getText(this, tr_(QStringLiteral("PRF_CREATE")),
                                             tr_(QStringLiteral("PRF_NAME")), QLineEdit::Normal,
                                             tr_(QStringLiteral("PRF_NEW_NAME")), &ok);
  if (!ok || name.isEmpty()) return;
  const int r = project->addProfile(name, step);
  logDebug({"SaveProfile with", step, "returned", r});
}

void TimeToolBar::delProfile() {
  if (profileIdx < 0) return;
  if (profileIdx >= project->profileCount()) {
    updateProfileList();
    return;
  }
  project->removeProfile(profileIdx);
  closeProfile();
}

void TimeToolBar::editProfile() {
  if (profileIdx < 0) return;
  Profile* prf = project->getProfile(profileIdx);
  if (prf == nullptr) {
    updateProfileList();
    return;
  }
  const QString old = prf->getName().trimmed();
  bool ok = false;
  const QString answer =
      QInputDialog::getText(this, tr_(QStringLiteral("PRF_EDIT")).arg(old), tr_(QStringLiteral("PRF_NAME")),
                            QLineEdit::Normal, old, &ok)
          .trimmed();
  if (!ok || answer.isEmpty() || answer == old) return;
  project->renameProfile(profileIdx, answer);
  btProfile->setText(prf->getName());
  updateProfileList();
}

// ---------------------------------------------------------------- Results

Results::Results(Project* prj, QWidget* parent) : QWidget(parent), project(prj) {
  if (project == nullptr) logFatal(QStringLiteral("Results::Results. Pointer to Project is not provided."));
  grid = new DataTable;
  bar = new TimeToolBar(project);
  bar->setMaximumHeight(32);
  auto* box = new QVBoxLayout(this);
  box->addWidget(bar);
  box->addWidget(grid);
  connect(bar, &TimeToolBar::valueChanged, this, &Results::updateTable);
  connect(bar, &TimeToolBar::profileSelected, this, &Results::profileSelected);
  connect(project, &Project::outDataUpdated, this, &Results::onDataUpdated);
  // A new run: the grid no longer shows the last run's values.
  connect(project, &Project::simulationStarted, this, [this] {
    grid->clear();
    freeTemporary();
    shownStep = -1;
  });
  // Another project (new, or opened without results): the grid and the time
  // bar no longer show the values of the one it replaced.
  connect(project, &Project::dataUpdated, this, [this] {
    const QVector<OutData>& out = project->getOutData();
    if (!out.isEmpty() && !out[0].values.isEmpty()) return;
    grid->clear();
    freeTemporary();
    bar->clearData();
  });
}

Results::~Results() { freeTemporary(); }

void Results::freeTemporary() {
  qDeleteAll(temporary);
  temporary.clear();
}

void Results::updateTable(int step) {
  const QVector<OutData>& out = project->getOutData();
  if (out.isEmpty() || out[0].values.isEmpty()) {
    // Keep what the grid shows, but hold no pointers into columns that are gone.
    grid->forgetData();
    return;
  }
  // The grid gets the new columns in one go, so that a table that has only
  // grown since the last update keeps its rows and takes the new ones.
  QVector<QVector<float>*> old;
  old.swap(temporary);
  const int last = static_cast<int>(out[0].values.size()) - 1;
  const int s = qMin(qMax(step, 0), last);
  // Every row stays in the grid; the chosen step is the selected row.
  grid->setRowLabels(0);
  QVector<TableData> columns;
  // The tables of a scan follow one another in the same columns: a first
  // column says which data set a row belongs to, as the exported table does.
  if (!project->getTableStarts().isEmpty() || project->dataSetOfRow(last) > 1) {
    auto* sets = new QVector<float>(last + 1);
    for (int r = 0; r <= last; ++r) (*sets)[r] = static_cast<float>(project->dataSetOfRow(r));
    temporary.append(sets);
    columns.append({QLatin1String(Project::kExportDataSetTitle), sets, nullptr});
  }
  for (const OutData& col : out) columns.append({col.name, &col.values, &col.precise});
  grid->setColumns(columns);
  qDeleteAll(old);
  showStep(s);
}

void Results::showStep(int step) {
  QItemSelectionModel* selection = grid->selectionModel();
  if (selection == nullptr) return;
  const bool moved = step != shownStep;
  shownStep = step;
  if (step == 0) {
    // Step 0 is the whole table, no row chosen.
    if (moved) selection->clearSelection();
    return;
  }
  const QModelIndex at = grid->dataModel()->index(step, 0);
  if (!at.isValid()) return;
  // A run that adds rows leaves the selection and the view where they are.
  if (!moved && selection->isRowSelected(step, QModelIndex())) return;
  selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid->scrollTo(at, QAbstractItemView::PositionAtCenter);
}

void Results::onDataUpdated() { updateTable(bar->currentValue()); }

void Results::profileSelected(int index) {
  Profile* prf = (index >= 0 && index < project->profileCount()) ? project->getProfile(index) : nullptr;
  if (prf == nullptr) return;
  grid->setRowLabels(0, prf->getName().trimmed());
  grid->clear();
  freeTemporary();
  shownStep = -1;
  for (const ProfData& v : prf->getValues()) {
    auto* one = new QVector<float>{v.value};
    temporary.append(one);
    grid->addData(v.name, one);
  }
}

}  // namespace qelgui
