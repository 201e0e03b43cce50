// The front end's 2-D line plot: curves on axes with nice ticks, optional
// grid and legend with an info text, a small tool menu drawn into the plot,
// and mouse, wheel and pinch navigation; it also draws into images.
#pragma once

#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class QAction;
class QImage;

namespace qelgui {

struct G2dPair {
  const QVector<float>* x = nullptr;
  const QVector<float>* y = nullptr;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  QPen pen;
  QString name;
  // Points at which the line starts again, not joined to the point before
  // (the first row of each further data set of a result table), ascending.
  QVector<int> breaks;
  // The points drawn: from `from` up to, not including, `to` (all when to
  // is negative), so that a piece of long columns is a curve of its own.
  int from = 0;
  int to = -1;
};

struct GScl {
  float scaleX = 1.0f, scaleY = 1.0f;
  float xmin = 0.0f, ymin = 0.0f, xmax = 0.0f, ymax = 0.0f;
};

struct G2dAxis {
  float min = 0.0f, max = 0.0f;
  float firstTick = 0.0f;
  int count = 0;
  float step = 0.0f;
  int exponent = 0;
  float multiplier = 1.0f;
};

struct G2dRange {
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
};

class Graph2d : public QWidget {
  Q_OBJECT
 public:
  // The tools of the pointer; a press with the left button starts the
  // mouse mode of the same number.
  enum Tool { ZoomTool = 1, ScalingTool = 2, MovingTool = 3 };
  // Mouse modes: idle, and the pointer over the tool menu, besides the tools.
  enum MouseMode { IdleMode = 0, ZoomMode = ZoomTool, ScalingMode = ScalingTool, MovingMode = MovingTool,
                   MenuMode = 4 };
  // What the actions do (their data) and the items of the tool menu drawn
  // into the plot (the first four, in this order).
  enum Command { ZoomCommand = 1, MoveCommand = 2, ScaleCommand = 3, FitCommand = 4, RangeCommand = 5 };
  // The tool a command or menu item chooses; 0 for one that chooses none.
  static int toolOfCommand(int command);

  explicit Graph2d(QWidget* parent = nullptr);

  void addDataPair(const QVector<float>* x, const QVector<float>* y, QString name, float scaleX, float scaleY,
                   QPen pen);
  QVector<G2dPair>& curves() { return pairs; }
  void setShowGrid(bool on);
  void setShowLegend(bool on);
  bool showGrid() const { return grid; }
  bool showLegend() const { return legend; }
  void setInfo(QString info);
  const QString& getInfo() const { return info; }
  bool drawGraph(QPainter* painter, int width, int height, bool live);
  bool exportTo(QImage& image);
  static void getMinMax(const QVector<float>* data, float& min, float& max);
  // The same over the values from `from` up to, not including, `to` (the
  // end when to is negative).
  static void getMinMax(const QVector<float>* data, float& min, float& max, int from, int to);
  // Titles written along the axes (the quantity and its unit); empty for none.
  void setAxisTitles(const QString& x, const QString& y);
  const QString& xTitle() const { return titleX; }
  const QString& yTitle() const { return titleY; }
  // The legend entries drawn at the last drawing and those left out for
  // want of height.
  int legendShown() const { return legendDrawn; }
  int legendLeftOut() const { return legendOmitted; }
  QSize sizeHint() const override { return QSize(320, 240); }

  // Nice axis layout of the range a..b over n pixels.
  static bool _getAxisParams(float a, float b, int n, G2dAxis& axis, bool roundOut);

  const G2dRange& viewRange() const { return view; }
  const G2dRange& drawnRange() const { return drawn; }
  const QRect& plotRect() const { return plot; }
  void setViewRange(const G2dRange& r) { view = r; update(); }
  int mouseMode() const { return mode; }
  int tool() const { return currentTool; }
  // The tool menu item (a command, 1 to 3) that stands for a tool.
  static int menuItemOfTool(int tool);
  QAction* action(int data) const;

  void _move(int dx, int dy);
  void _scale(float sx, float sy);
  void _setRange(QPoint a, QPoint b);

 public slots:
  void actionTriggered();
  void showContextMenu(QPoint pos);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void _drawAxis(QPainter* p, Qt::Orientation o, const QRect& r, const G2dAxis& axis, int h);
  int _drawLegend(QPainter* p, int w, int h);
  void _drawMenu(QPainter* p);
  void _setTool(int t);
  void _rangeDialog();
  void _snapshot();
  void _restore();
  void _dragScale(QPoint cur);

  QString info;
  QString titleX, titleY;
  int legendDrawn = 0, legendOmitted = 0;
  QVector<G2dPair> pairs;
  int margin = 10;
  bool grid = true;
  bool legend = false;
  G2dRange view;
  G2dRange drawn;
  QRect plot;
  G2dRange pressDrawn;
  QRect pressPlot;
  int mode = IdleMode;
  QPoint pressPos, curPos;
  int hovered = -1;
  bool pressed = false;
  int currentTool = ZoomTool;
  QVector<QAction*> actions;
};

}  // namespace qelgui
