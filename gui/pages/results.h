// The Results page: the result table of the project's run as a grid (all
// rows, the row of one time step, or a profile's values) under a time
// toolbar with a step slider, the end time and the profile controls.
#pragma once

#include <QAbstractTableModel>
#include <QIntValidator>
#include <QString>
#include <QTableView>
#include <QVector>
#include <QWidget>

class QAction;
class QIntValidator;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QStackedLayout;
class QTimer;

namespace qelgui {

class Project;

struct TableData {
  QString name;
  const QVector<float>* data = nullptr;
  // The same values as the result file gave them, when known: the grid
  // shows these.
  const QVector<double>* precise = nullptr;
};

// The grid's model: it holds shared copies of the columns (no copy of the
// values is made) and serves each cell when a view asks for it, so a table
// of hundreds of thousands of rows costs no item per cell. When the same
// columns only grow, the new rows are appended; anything else resets it.
class ResultTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void setColumns(const QVector<TableData>& columns, int firstStep, const QString& rowLabel);
  // How many cell values the model has handed out so far.
  qint64 cellsServed() const { return served; }

 private:
  QVector<QString> names;
  QVector<QVector<float>> values;
  QVector<QVector<double>> precise;  // per column; empty where not known
  int rows = 0;
  int first = 0;
  QString label;
  mutable qint64 served = 0;
};

class DataTable : public QTableView {
  Q_OBJECT
 public:
  explicit DataTable(QWidget* parent = nullptr);
  int addData(QString name, const QVector<float>* values);
  // Drops the column pointers but keeps what the grid shows.
  void forgetData() { data.clear(); }
  void removeData(QString name);
  void removeData(int index);
  void clear();
  // Replaces the columns by `columns` (added in order as addData does) and
  // refills the grid once.
  void setColumns(const QVector<TableData>& columns);
  ResultTableModel* dataModel() const { return model; }
  int columns() const { return static_cast<int>(data.size()); }
  // Row headers: the time step of each row, counted from `first`, or one
  // fixed label (a profile's name) when `label` is not empty.
  void setRowLabels(int first, const QString& label = QString()) {
    firstStep = first;
    rowLabel = label;
  }

 public slots:
  void updateData();

 private:
  QVector<TableData> data;
  ResultTableModel* model = nullptr;
  int firstStep = 0;
  QString rowLabel;
};

// The step field's numbers: from 0 to the last row; longer numbers are
// typed in full (Intermediate) so that the field can say they are no step.
class StepValidator : public QIntValidator {
 public:
  explicit StepValidator(QObject* parent) : QIntValidator(0, 0, parent) {}
  State validate(QString& input, int& pos) const override;
};

class TimeToolBar : public QWidget {
  Q_OBJECT
 public:
  TimeToolBar(Project* project, QWidget* parent = nullptr);
  int currentValue();
  void setUpdateDelay(int ms) { updateDelay = ms < 0 ? 0 : ms; }

  QSlider* slider() const { return slStep; }
  QLineEdit* stepEdit() const { return edStep; }
  QLabel* endLabel() const { return lbEnd; }
  QMenu* profileMenu() const { return menu; }
  QAction* addProfileAction() const { return acAdd; }
  QAction* closeProfileAction() const { return acClose; }
  QPushButton* profileButton() const { return btProfile; }
  // The button of the time page that opens the profile menu.
  QPushButton* profilesButton() const { return btProfiles; }
  int openProfile() const { return profileIdx; }
  int currentPage() const;
  // What the step field said last about a step it did not take (a step
  // beyond the last row); empty when it took the last one typed.
  const QString& stepRefusal() const { return refusedStep; }

 signals:
  void valueChanged(int);
  void profileSelected(int);

 public slots:
  void onOutDataUpdate();
  void onSliderChange(int index);
  void onProfilesChanged();
  void onManualEdit();
  void clearData();
  void updateSlider(bool setToLast);
  void updateSlider() { updateSlider(false); }
  void updateValue();
  void addProfile();
  void delProfile();
  void closeProfile();
  void editProfile();
  void updateProfileList();
  void actionProfile();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool noData() const;
  int lastRow() const;
  void setStepTip(int index);

  int profileIdx = -1;
  Project* project = nullptr;
  QLabel* lbStart = nullptr;
  QLabel* lbEnd = nullptr;
  QLineEdit* edStep = nullptr;
  QIntValidator* validator = nullptr;
  QSlider* slStep = nullptr;
  QPushButton* btProfile = nullptr;
  QPushButton* btProfiles = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btDelete = nullptr;
  QPushButton* btClose = nullptr;
  QMenu* menu = nullptr;
  QAction* acAdd = nullptr;
  QAction* acClose = nullptr;
  QVector<QAction*> profileActions;
  QStackedLayout* stack = nullptr;
  QTimer* timer = nullptr;
  int updateDelay = 200;
  QString refusedStep;
  // Says at the step field that the step typed is not one of the results.
  void refuseTypedStep();
};

class Results : public QWidget {
  Q_OBJECT
 public:
  Results(Project* project, QWidget* parent = nullptr);
  ~Results() override;
  DataTable* table() const { return grid; }
  TimeToolBar* toolBar() const { return bar; }

 public slots:
  void onDataUpdated();
  void updateTable(int val);
  void profileSelected(int index);

 private:
  void freeTemporary();
  // Selects the row of the time step and brings it into view.
  void showStep(int step);

  Project* project = nullptr;
  DataTable* grid = nullptr;
  TimeToolBar* bar = nullptr;
  QVector<QVector<float>*> temporary;
  int shownStep = -1;  // the step whose row was last selected
};

}  // namespace qelgui
