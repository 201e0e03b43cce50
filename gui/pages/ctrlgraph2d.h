// The panel under the graph: a toolbar and a table with one row per curve
// (title, x and y result columns, width, line type, scale factors, colour),
// from which the graph's curve list is built; the curves are stored with
// the project.
#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <functional>
#include <QWidget>

class QAction;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolBar;

namespace qelgui {

class ColorDelegate;
class ComboDelegate;
class Graph2d;
class LineDelegate;
class ScaleDelegate;
class Project;

struct CG2Set {
  QString name;
  int idxX = -1, idxY = -1;
  // Titles of the columns the curve was set to: a table with the columns
  // in another order moves the indices along.
  QString fieldX, fieldY;
  float scaleX = 1.0f, scaleY = 1.0f;
  bool enabled = false;
  int penStyle = 1;
  int width = 1;
  QColor color;
};

struct CG2Field {
  QString name;
  int index = 0;
};

class CtrlGraph2d : public QWidget {
  Q_OBJECT
 public:
  CtrlGraph2d(Project* project, Graph2d* graph, QWidget* parent = nullptr);
  ~CtrlGraph2d() override;

  static int dHue(int a, int b);

  QStandardItemModel* model() const { return mdl; }
  QTableView* table() const { return view; }
  QAction* action(int data) const;
  const QVector<CG2Set>& curves() const { return pairs; }
  const QVector<CG2Field>& fields() const { return fieldList; }
  // The fields offered for the axes.
  const ComboDelegate* xFields() const { return dlgX; }
  const ComboDelegate* yFields() const { return dlgY; }
  int step() const { return stepIdx; }
  // The result column of the temperature, or -1.
  int temperatureColumn() const;
  // What the graph draws of the results: the temperature over time (no
  // curves of the user's yet), curves of the user's, or nothing (curves of
  // the user's, none of them on or with both columns in the results).
  enum Drawn { DefaultCurve, OwnCurves, NoCurve };
  Drawn drawn() const;
  // The colour of data set k (from 0) of n drawn.
  static QColor dataSetColour(int k, int n);
  // The title of an axis that shows a result column (its quantity and unit).
  QString axisTitle(const QString& column, float scale) const;
  // The legend's name of the data set whose rows begin at firstRow.
  QString dataSetLabel(int firstRow) const;
  // The temperature and pressure columns whose start values differ between
  // the data sets.
  QVector<int> scannedColumns() const;
  // The folder in which the image export's dialog opens: by default that of
  // the project's file (the home folder when it has none); the main window
  // gives the Home page's, as its other dialogs use.
  void setDialogFolder(std::function<QString()> folder) { dialogFolder = std::move(folder); }
  QString exportFolder() const;
  // The name FILE chosen in the image dialog of FILTER, with the filter's
  // first suffix added when it has none of the filter's suffixes.
  static QString withImageSuffix(const QString& file, const QString& filter);

 public slots:
  void updateData();
  void actionTriggered();
  void actionToggled(bool checked);
  void addPair();
  void modelDataChanged(QStandardItem* item);
  void removePair();
  void updateTable();
  void updateGraphs();
  void sliderChanged(int val);
  void profileSelected(int index);
  void tableMenuRequested(QPoint pos);
  void restoreTable();
  void loadPairs();
  void saveTable();
  void savePairs();

 private:
  QString dataSetLabel(int firstRow, const QVector<int>& scanned) const;
  void exportGraph();
  static QString settingsFile();
  void edited();
  QString fieldName(int idx) const;
  bool follow(int& idx, QString& field) const;
  void followColumns();

  int stepIdx = 0;
  int profileIdx = -1;
  Graph2d* graph = nullptr;
  Project* project = nullptr;
  QMenu* tableMenu = nullptr;
  QToolBar* toolBar = nullptr;
  ComboDelegate* dlgX = nullptr;
  ComboDelegate* dlgY = nullptr;
  ComboDelegate* dlgWidth = nullptr;
  ComboDelegate* dlgStyle = nullptr;
  LineDelegate* dlgLine = nullptr;
  ColorDelegate* dlgColor = nullptr;
  ScaleDelegate* dlgScale = nullptr;
  QStandardItemModel* mdl = nullptr;
  QTableView* view = nullptr;
  QVector<CG2Field> fieldList;
  QVector<CG2Set> pairs;
  bool defaultRowShown = false;  // the table's one row is the default curve's
  bool updating = true;
  bool loading = false;  // the project's curves and switches are being read
  QVector<QAction*> actions;
  std::function<QString()> dialogFolder;
};

}  // namespace qelgui
