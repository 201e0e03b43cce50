/*
 * Draws curves held in float vectors as a plot with axes, grid and legend, and turns mouse, wheel,
 * pinch and menu input into the range shown. The range asked for is in view, where equal ends mean
 * "fit to the data"; drawn and plot hold the range and rectangle last painted on screen. Input
 * handlers compute a new view from drawn and plot and call update(), and the next paint sets those
 * two again, so they describe what the user sees. A drag works from a copy of them taken at the
 * press. Exporting runs the same drawing code without touching them.
 */
#include "gui/widgets/graph2d.h"

#include <QAction>
#include <QDialog>
#include <QDoubleValidator>
#include <QGestureEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "gui/core/log.h"
#include "gui/core/translation.h"

namespace qelgui {

namespace {

// tip and shortcut may be null, which leaves the action without them. text and tip are keys for
// tr_, not the words shown.
struct ActionDef {
  int data;
  const char* text;
  const char* icon;
  const char* tip;
  const char* shortcut;
  bool checkable;
};

// In the order of the commands, from 1.
constexpr ActionDef kActions[] = {
    {Graph2d::ZoomCommand, "ZOOM_SELECTION", ":/images/select_32.png", "ZOOM_SELECTION_INFO", "Ctrl+1", true},
    {Graph2d::MoveCommand, "MOVE", ":/images/move_32.png", "MOVE_INFO", "Ctrl+2", true},
    {Graph2d::ScaleCommand, "SCALING", ":/images/zoom_32.png", "SCALING_INFO", "Ctrl+3", true},
    {Graph2d::FitCommand, "AUTO_FIT", ":/images/fullscreen_32.png", "AUTO_FIT_INFO", "Ctrl+0", false},
    {Graph2d::RangeCommand, "SET_RANGE", ":/images/settings.png", nullptr, nullptr, false},
};
constexpr int kMenuItems = 4;  // the tool menu: the first four commands
constexpr int kMenuHeight = 50;  // the pointer above this height opens the tool menu

// Entry i is the icon of command i + 1, so the order must follow the first four of kActions.
const char* const kMenuIcons[] = {":/images/select_32.png", ":/images/move_32.png", ":/images/zoom_32.png",
                                  ":/images/fullscreen_32.png"};

// The size is in pixels, not points, because the room left around the plot is counted in fixed
// pixels too.
QFont timesFont(int pixels, bool italic) {
  QFont f(QStringLiteral("times"));
  f.setPixelSize(pixels);
  f.setItalic(italic);
  return f;
}

}  // namespace

Graph2d::Graph2d(QWidget* parent) : QWidget(parent) {
  for (const ActionDef& d : kActions) {
    auto* a = new QAction(QIcon(QString::fromLatin1(d.icon)), tr_(QLatin1String(d.text)), this);
    a->setData(d.data);
    if (d.tip != nullptr) a->setToolTip(tr_(QLatin1String(d.tip)));
    if (d.shortcut != nullptr) a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
    a->setCheckable(d.checkable);
    connect(a, &QAction::triggered, this, &Graph2d::actionTriggered);
    // action() finds an action by its position, so the one for command n must land at index n - 1.
    actions.append(a);
  }
  action(ZoomCommand)->setChecked(true);
  // Without tracking, moves arrive only while a button is down, and the tool menu would not open
  // when the pointer nears the top edge.
  setMouseTracking(true);
  grabGesture(Qt::PinchGesture);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &Graph2d::showContextMenu);
}

// Command 3 is actions[2]; a number outside the list gives nullptr.
QAction* Graph2d::action(int data) const { return data >= 1 && data <= actions.size() ? actions[data - 1] : nullptr; }

void Graph2d::addDataPair(const QVector<float>* x, const QVector<float>* y, QString name, float scaleX, float scaleY,
                          QPen pen) {
  // The pair keeps the pointers, not copies of the values, so both vectors must outlive their use
  // here. A pair with a null vector is ignored.
  if (x != nullptr && y != nullptr) pairs.append({x, y, scaleX, scaleY, pen, name, {}});
  update();
}

void Graph2d::setShowGrid(bool on) {
  if (grid == on) return;
  grid = on;
  update();
}

void Graph2d::setShowLegend(bool on) {
  if (legend == on) return;
  legend = on;
  update();
}

void Graph2d::setInfo(QString text) {
  if (text == info) return;
  info = text;
  // The info text is drawn as part of the legend, so a hidden legend needs no repaint.
  if (legend) update();
}

void Graph2d::getMinMax(const QVector<float>* data, float& min, float& max) { getMinMax(data, min, max, 0, -1); }

// The range is half open, from up to but not including to. A negative or too large to means the
// end of the vector: with 10 values, from 3 and to -1 cover indices 3 to 9. An empty range gives 0
// for both and logs a warning.
void Graph2d::getMinMax(const QVector<float>* data, float& min, float& max, int from, int to) {
  const int n = data == nullptr ? 0 : static_cast<int>(data->size());
  const int end = to < 0 || to > n ? n : to;
  const int begin = std::max(0, from);
  if (begin >= end) {
    min = max = 0.0f;
    logWarning({"Graph2d::getMinMax(). Empty data vector"});
    return;
  }
  min = max = (*data)[begin];
  for (int i = begin; i < end; ++i) {
    const float v = (*data)[i];
    if (v < min) min = v;
    if (v > max) max = v;
  }
}

void Graph2d::setAxisTitles(const QString& x, const QString& y) {
  if (x == titleX && y == titleY) return;
  titleX = x;
  titleY = y;
  update();
}

// Chooses a tick step of roughly 40 pixels on an axis n pixels long, and a power of ten that keeps
// its labels short. For 0 to 5000 over 500 pixels, raw is 400, reduced to 4 with p = 100 and
// exponent 2; 4 is rounded to 5, so the step is 500, the multiplier 0.01, and the value 1000 is
// labelled 10. Equal ends return false and leave axis as it was.
bool Graph2d::_getAxisParams(float a, float b, int n, G2dAxis& axis, bool roundOut) {
  if (b - a == 0.0f) return false;
  axis.count = 0;
  axis.exponent = 0;
  axis.multiplier = 1.0f;
  float raw = std::fabs(b - a) * 40.0f / static_cast<float>(n > 0 ? n : 1);
  axis.firstTick = a;
  float p = 1.0f;
  while (raw > 10.0f) {
    raw *= 0.1f;
    p *= 10.0f;
    ++axis.exponent;
  }
  while (raw < 1.0f) {
    raw *= 10.0f;
    p *= 0.1f;
    --axis.exponent;
  }
  int m = static_cast<int>(std::lround(raw));
  // Only 1, 2, 5 and 10 remain as leading figures of a step, so 3 becomes 5 and 8 becomes 10.
  if (m == 3 || m == 4 || m == 6 || m == 7) m = 5;
  if (m == 8 || m == 9) m = 10;
  axis.multiplier = 1.0f / p;
  axis.step = p * static_cast<float>(m);
  // A range fitted to the data is widened to whole steps; one that was asked for keeps its exact
  // ends. Take 3 to 97 over 400 pixels, step 10: rounded out, the axis runs from 0 to 100 in 10
  // steps; otherwise it runs from 3 to 97 with its first tick at 10.
  if (roundOut) {
    axis.min = std::floor(a / axis.step) * axis.step;
    axis.firstTick = axis.min;
    axis.count = static_cast<int>(std::ceil((b - axis.min) / axis.step));
    axis.max = axis.min + static_cast<float>(axis.count) * axis.step;
    if (axis.max - b > axis.step) axis.max -= axis.step;
  } else {
    axis.min = a;
    axis.max = b;
    axis.firstTick = std::ceil(a / axis.step) * axis.step;
    axis.count = static_cast<int>(std::ceil((b - a) / axis.step));
  }
  // t is the largest label in size. The loops bring it down to 100 or up to 0.01 and move the
  // exponent along: an axis from 10000 to 10100 starts with t = 10100 and ends with labels around
  // 10.1 and exponent 3. The test for t > 0 keeps an all-zero axis from looping without end.
  float t = std::max(std::fabs(axis.min), std::fabs(axis.min + static_cast<float>(axis.count) * axis.step)) *
            axis.multiplier;
  while (t > 100.0f) {
    axis.multiplier *= 0.1f;
    ++axis.exponent;
    t *= 0.1f;
  }
  while (t > 0.0f && t < 0.01f) {
    axis.multiplier *= 10.0f;
    --axis.exponent;
    t *= 10.0f;
  }
  // A factor of ten or a tenth is put back into the labels rather than printed beside the axis.
  if (axis.exponent == 1) {
    axis.exponent = 0;
    axis.multiplier *= 10.0f;
  } else if (axis.exponent == -1) {
    axis.exponent = 0;
    axis.multiplier *= 0.1f;
  }
  return true;
}

namespace {

// Ranges of the curves as drawn (scaled).
QVector<GScl> scaledRanges(const QVector<G2dPair>& pairs) {
  QVector<GScl> scl;
  for (const G2dPair& c : pairs) {
    GScl s;
    s.scaleX = c.scaleX;
    s.scaleY = c.scaleY;
    float lo, hi;
    Graph2d::getMinMax(c.x, lo, hi, c.from, c.to);
    // A negative scale swaps the ends: values from 1 to 3 scaled by -2 run from -6 to -2.
    s.xmin = std::min(lo * c.scaleX, hi * c.scaleX);
    s.xmax = std::max(lo * c.scaleX, hi * c.scaleX);
    Graph2d::getMinMax(c.y, lo, hi, c.from, c.to);
    s.ymin = std::min(lo * c.scaleY, hi * c.scaleY);
    s.ymax = std::max(lo * c.scaleY, hi * c.scaleY);
    scl.append(s);
  }
  return scl;
}

// A step more of the y axis below or above a curve that would touch its end.
void clearCurvesOfYEnds(const QVector<GScl>& scl, G2dAxis& yaxis) {
  for (const GScl& s : scl) {
    // Near means within a quarter step: with step 10 and an axis from 0 to 100, a curve from 1 to
    // 95 moves the lower end to -10 and leaves the upper. On a fitted axis each end moves at most
    // once, since later curves are compared with the end already moved.
    if (s.ymin - yaxis.min < 0.25f * yaxis.step) {
      yaxis.min -= yaxis.step;
      ++yaxis.count;
    }
    if (yaxis.max - s.ymax < 0.25f * yaxis.step) {
      yaxis.max += yaxis.step;
      ++yaxis.count;
    }
  }
}

}  // namespace

// Returns false when nothing was plotted, because the area is too small or there are no curves.
// live marks the drawing on screen, the only one that records drawn and plot for the input
// handlers.
bool Graph2d::drawGraph(QPainter* painter, int w, int h, bool live) {
  // Cleared first, so that after an early return _move and the wheel find equal ends and do
  // nothing.
  if (live) drawn = G2dRange();
  if (w <= 2 * margin + 10 || h <= 2 * margin + 10) return false;
  if (pairs.isEmpty()) {
    logDebug({"Graph2d no data to show"});
    return false;
  }
  // Axis titles take a line of their own under the x labels and beside
  // the y labels.
  const int titleRoom = 16;
  const int roomX = titleY.isEmpty() ? 0 : titleRoom, roomY = titleX.isEmpty() ? 0 : titleRoom;
  // Of the 60 pixels, 30 lie left of the plot for the y labels and 30 right of it; the 40 of the
  // height are split into 20 below and 20 above.
  int W = w - 2 * margin - 60 - roomX;
  const int H = h - 2 * margin - 40 - roomY;
  const int left = margin + 30 + roomX, bottom = margin + 20 + roomY;

  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->fillRect(QRect(0, 0, w - 1, h - 1), Qt::white);
  // From here y grows upwards from the lower edge, as the values do. Text would come out mirrored,
  // so labels, titles and legend switch to a window with y downwards and back again.
  painter->setWindow(QRect(0, h, w - 1, -h));

  legendDrawn = legendOmitted = 0;
  // The legend comes first because its width must be taken off the plot before the tick steps are
  // worked out.
  const int legendWidth = legend ? _drawLegend(painter, w, h) : 0;
  W -= legendWidth;

  const QVector<GScl> scl = scaledRanges(pairs);
  // Gives the range asked for in view, or the span of all curves when its ends are equal. The
  // result tells whether the range came from the data, and so whether the axis may be rounded out.
  // x and y are decided separately.
  auto range = [&](bool isX, float& a, float& b) {
    const float vmin = isX ? view.xmin : view.ymin, vmax = isX ? view.xmax : view.ymax;
    if (vmin != vmax) {
      a = vmin;
      b = vmax;
      return false;
    }
    a = isX ? scl[0].xmin : scl[0].ymin;
    b = isX ? scl[0].xmax : scl[0].ymax;
    for (const GScl& s : scl) {
      a = std::min(a, isX ? s.xmin : s.ymin);
      b = std::max(b, isX ? s.xmax : s.ymax);
    }
    return true;
  };
  float xa, xb, ya, yb;
  const bool xRound = range(true, xa, xb);
  // A constant curve has no extent and would yield no axis, so a value of 5 is shown on a range
  // from 4 to 6.
  if (xa == xb) {
    xa -= 1.0f;
    xb += 1.0f;
  }
  const bool yRound = range(false, ya, yb);
  if (ya == yb) {
    ya -= 1.0f;
    yb += 1.0f;
  }
  G2dAxis xaxis, yaxis;
  _getAxisParams(xa, xb, W, xaxis, xRound);
  if (xaxis.exponent != 0) {
    // The factor of the x labels ("x10" and its exponent) stands right of
    // the axis: the plot leaves it room inside the picture.
    const QFontMetrics fm(timesFont(10, true)), fs(timesFont(7, true));
    const int factor = fm.horizontalAdvance(QString(QChar(0x00D7)) + QStringLiteral("10")) +
                       fs.horizontalAdvance(QString::number(xaxis.exponent)) + 4;
    // At this point spare comes to 30 pixels, whatever the margin and legend, so a factor 34
    // pixels wide shortens the plot by 4.
    const int spare = w - margin - legendWidth - (left + W);
    if (factor > spare) {
      W -= factor - spare;
      // The tick step depends on the axis length, so the axis is worked out anew for the shorter
      // plot.
      xaxis = G2dAxis();
      _getAxisParams(xa, xb, W, xaxis, xRound);
    }
  }
  _getAxisParams(ya, yb, H, yaxis, yRound);
  const QRect r(left, bottom, W, H);
  // On screen, a range the user chose on either axis is left exactly as it is; an export gets the
  // clearance in any case.
  if (!live || (view.xmin == view.xmax && view.ymin == view.ymax)) clearCurvesOfYEnds(scl, yaxis);
  if (live) {
    // Recorded after the y ends may have moved, since mouse positions are turned into values with
    // these numbers.
    drawn = {xaxis.min, xaxis.max, yaxis.min, yaxis.max};
    plot = r;
  }
  _drawAxis(painter, Qt::Horizontal, r, xaxis, h);
  _drawAxis(painter, Qt::Vertical, r, yaxis, h);
  if (roomX > 0 || roomY > 0) {
    // In device coordinates (y downwards), in the labels' font.
    const QRect window = painter->window();
    const QFont oldFont = painter->font();
    painter->setWindow(QRect(0, 0, painter->device()->width(), painter->device()->height()));
    painter->setFont(timesFont(12, false));
    painter->setPen(Qt::black);
    const QFontMetrics fm(painter->font());
    if (roomY > 0) {
      const int x = left + W / 2 - fm.horizontalAdvance(titleX) / 2;
      painter->drawText(std::max(0, x), h - margin - 2, titleX);
    }
    if (roomX > 0) {
      painter->save();
      // The turned title reads upwards from its starting point, so it starts half its length below
      // the middle of the plot.
      painter->translate(margin + fm.ascent(), h - bottom - H / 2 + fm.horizontalAdvance(titleY) / 2);
      painter->rotate(-90);
      painter->drawText(0, 0, titleY);
      painter->restore();
    }
    painter->setFont(oldFont);
    painter->setWindow(window);
  }

  const float dx = xaxis.max - xaxis.min, dy = yaxis.max - yaxis.min;
  if (dx == 0.0f || dy == 0.0f) return true;
  const QRegion oldClip = painter->clipRegion();
  const bool hadClip = painter->hasClipping();
  // Curves may run past a zoomed range and would otherwise cross the labels; the caller's clip is
  // put back after the loop.
  painter->setClipRect(r);
  for (const G2dPair& c : pairs) {
    if (c.scaleX == 0.0f || c.scaleY == 0.0f || c.x->isEmpty() || c.y->isEmpty()) continue;
    painter->setPen(c.pen);
    // When the two vectors differ in length, the extra values of the longer one are ignored.
    const int size = static_cast<int>(std::min(c.x->size(), c.y->size()));
    const int n = c.to < 0 || c.to > size ? size : c.to;
    const int begin = std::max(0, c.from);
    if (begin >= n) continue;
    // Maps a value to the window with y upwards: with an axis from 0 to 100, W = 400 and left =
    // 50, a scaled x of 25 lands at 150.
    auto pt = [&](int i) {
      return QPoint(static_cast<int>(std::lround((c.scaleX * (*c.x)[i] - xaxis.min) * W / dx + left)),
                    static_cast<int>(std::lround((c.scaleY * (*c.y)[i] - yaxis.min) * H / dy + bottom)));
    };
    QPoint prev = pt(begin);
    auto nextBreak = c.breaks.cbegin();
    for (int i = begin + 1; i < n; ++i) {
      const QPoint cur = pt(i);
      while (nextBreak != c.breaks.cend() && *nextBreak < i) ++nextBreak;
      // A break at index i leaves out the line from point i - 1 to point i. nextBreak only moves
      // forward, so breaks must be in ascending order. Lines within one pixel or wholly beside the
      // plot are skipped as well.
      const bool joined = nextBreak == c.breaks.cend() || *nextBreak != i;
      if (joined && cur != prev && QRect(prev, cur).normalized().adjusted(0, 0, 1, 1).intersects(r))
        painter->drawLine(prev, cur);
      // Moves on even where no line was drawn, so that the next one starts at its own point.
      prev = cur;
    }
  }
  painter->setClipRegion(oldClip);
  painter->setClipping(hadClip);
  return true;
}

// r is in the window with y upwards, so r.y() is the lower edge of the plot and r.y() + r.height()
// the upper.
void Graph2d::_drawAxis(QPainter* p, Qt::Orientation o, const QRect& r, const G2dAxis& axis, int h) {
  if (axis.max == axis.min || axis.step == 0.0f) return;
  const QFont oldFont = p->font();
  const QFont labelFont = timesFont(10, true), expFont = timesFont(7, true);
  const QPen black(Qt::black), gridPen(QColor(Qt::lightGray), 1, Qt::DotLine);
  const QFontMetrics fm(labelFont), fs(expFont);
  const int left = r.x(), bottom = r.y(), right = r.x() + r.width(), top = r.y() + r.height();
  const QRect window = p->window();
  // Runs drawer with one unit per pixel and y downwards, then restores the window; inside it, h -
  // y turns a plot height into a text position.
  auto label = [&](auto&& drawer) {
    p->setWindow(QRect(0, 0, p->device()->width(), p->device()->height()));
    drawer();
    p->setWindow(window);
  };
  const float span = axis.max - axis.min;
  const QString mark = QString(QChar(0x00D7)) + QStringLiteral("10");
  p->setPen(black);
  if (o == Qt::Horizontal) {
    const int L = r.width();
    p->drawLine(left, bottom, right, bottom);
    // A free axis ends in an arrowhead; with the grid on, the line on the opposite side closes the
    // frame instead.
    if (!grid) {
      p->drawLine(right, bottom, right - 5, bottom + 3);
      p->drawLine(right, bottom, right - 5, bottom - 3);
    } else {
      p->drawLine(left, top, right, top);
    }
    for (int i = 0; i < axis.count; ++i) {
      const int pos = static_cast<int>((i * axis.step + axis.firstTick - axis.min) * L / span);
      // count can reach past the end of the axis. For 3 to 97 over 400 pixels the tick at 100
      // would fall on pixel 412, so it is skipped, as is one within the last 6 pixels.
      if (pos < 0 || pos > L - 6) continue;
      // Ticks with an even index are longer and carry the labels, which leaves two steps of room
      // for each text.
      const int x = left + pos, tl = (i % 2 == 0) ? 4 : 2;
      p->setPen(black);
      p->drawLine(x, bottom - tl, x, bottom + tl);
      if (grid) {
        p->drawLine(x, top, x, top - tl);
        p->setPen(gridPen);
        p->drawLine(x, bottom + 1 + tl, x, top - 1);
        p->setPen(black);
      }
      if (i % 2 == 0) {
        const QString t = QString::number((axis.firstTick + i * axis.step) * axis.multiplier, 'g', 6);
        label([&] {
          p->setFont(labelFont);
          p->drawText(x - fm.horizontalAdvance(t) / 2, h - bottom + 2 + fm.height(), t);
        });
      }
    }
    if (axis.exponent != 0) {
      label([&] {
        const int A = h - bottom, R = right, he = fm.height(), we = fm.horizontalAdvance(mark), hs = fs.height();
        p->setFont(labelFont);
        p->drawText(R + 1, A + he - 2, mark);
        p->setFont(expFont);
        p->drawText(R + 1 + we, A - 1 + hs / 2, QString::number(axis.exponent));
      });
    }
  } else {
    const int L = r.height();
    p->drawLine(left, bottom, left, top);
    if (!grid) {
      p->drawLine(left, top, left - 3, top - 5);
      p->drawLine(left, top, left + 3, top - 5);
    } else {
      p->drawLine(right, bottom, right, top);
    }
    for (int i = 0; i < axis.count; ++i) {
      const int pos = static_cast<int>((i * axis.step + axis.firstTick - axis.min) * L / span);
      if (pos < 0 || pos >= L - 6) continue;
      const int y = bottom + pos, tl = (i % 2 == 0) ? 4 : 2;
      p->setPen(black);
      p->drawLine(left - tl, y, left + tl, y);
      if (grid) {
        p->drawLine(right, y, right - tl, y);
        p->setPen(gridPen);
        p->drawLine(left + 1 + tl, y, right - 1 - tl, y);
        p->setPen(black);
      }
      if (i % 2 == 0) {
        const QString t = QString::number((axis.firstTick + i * axis.step) * axis.multiplier, 'g', 6);
        label([&] {
          p->setFont(labelFont);
          p->drawText(left - 6 - fm.horizontalAdvance(t), h - y + fm.height() / 2 - 3, t);
        });
      }
    }
    if (axis.exponent != 0) {
      label([&] {
        const int T = h - top, X = left, he = fm.height(), we = fm.horizontalAdvance(mark), hs = fs.height();
        p->setFont(labelFont);
        p->drawText(X - we, T - 3, mark);
        p->setFont(expFont);
        p->drawText(X, T - 2 - he + hs / 2, QString::number(axis.exponent));
      });
    }
  }
  p->setFont(oldFont);
}

// Returns the width taken, margin included, which drawGraph subtracts from the plot. legendDrawn
// counts up from the zero that drawGraph sets before the call.
int Graph2d::_drawLegend(QPainter* p, int w, int h) {
  if (pairs.isEmpty()) return 0;
  const QRect window = p->window();
  p->setWindow(QRect(0, 0, p->device()->width(), p->device()->height()));
  const QFont font = timesFont(12, false);
  const QFontMetrics fm(font);
  p->setFont(font);
  int names = 0;
  for (const G2dPair& c : pairs) names = std::max(names, fm.horizontalAdvance(c.name));
  // The 90 pixels are 10 before the sample line, 60 for the line, 10 up to the name and 10 after
  // it.
  const int namesWidth = names + 90;
  int width = namesWidth;
  const QStringList lines = info.split(QLatin1Char('\n'));
  if (!info.isEmpty())
    for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
  const int left = w - width - margin;
  int y = margin + 10;
  // Entries that would reach below the widget are counted in one last line.
  int named = 0;
  for (const G2dPair& c : pairs) named += c.name.isEmpty() ? 0 : 1;
  const int infoLines = info.isEmpty() ? 0 : static_cast<int>(lines.size());
  // Counts the rows of 18 pixels that fit above the info text. With h = 200, a margin of 10 and no
  // info, that is 148 / 18 = 8 rows; ten named curves then show 7 names and a last row for the
  // other 3.
  const int room = std::max(1, (h - 2 * margin - 10 - 22 - infoLines * fm.height()) / 18);
  const int shown = named <= room ? named : std::max(0, room - 1);
  for (const G2dPair& c : pairs) {
    if (c.name.isEmpty()) continue;
    if (legendDrawn == shown) break;
    p->setPen(c.pen);
    p->drawLine(left + 10, y + 6, left + 70, y + 6);
    p->setPen(Qt::black);
    p->drawText(left + 80, y + 10, c.name);
    y += 18;
    ++legendDrawn;
  }
  legendOmitted = named - legendDrawn;
  if (legendOmitted > 0) {
    p->setPen(Qt::black);
    p->drawText(left + 10, y + 10, tr_(QStringLiteral("LEGEND_MORE")).arg(legendOmitted));
    y += 18;
  }
  p->setPen(QPen(Qt::darkGray, 1, Qt::SolidLine));
  p->setBrush(Qt::NoBrush);
  // The box is drawn last because its height depends on the rows written. It spans the names, not
  // a wider info text, which stands below it.
  p->drawRoundedRect(QRect(left, margin, namesWidth, y + 4 - margin), 5, 5);
  if (!info.isEmpty()) {
    p->setPen(Qt::black);
    int base = y + 4 + 18;
    for (const QString& l : lines) {
      p->drawText(left, base, l);
      base += fm.height();
    }
  }
  p->setWindow(window);
  return width + margin;
}

int Graph2d::menuItemOfTool(int tool) {
  switch (tool) {
    case ZoomTool: return ZoomCommand;
    case ScalingTool: return ScaleCommand;
    case MovingTool: return MoveCommand;
    default: return -1;
  }
}

// Returns 0 for a command that is no tool, such as fitting; mousePressEvent relies on this to tell
// the two kinds apart.
int Graph2d::toolOfCommand(int command) {
  switch (command) {
    case ZoomCommand: return ZoomTool;
    case MoveCommand: return MovingTool;
    case ScaleCommand: return ScalingTool;
    default: return 0;
  }
}

void Graph2d::_drawMenu(QPainter* p) {
  for (int i = 0; i < kMenuItems; ++i) {
    // The places of the icons, 32 pixels wide and 40 apart from x = 10, are repeated in the hit
    // test of mouseMoveEvent and must be changed in both.
    const QRect back(10 + 40 * i - 4, 6, 40, 40);
    if (i + 1 == menuItemOfTool(currentTool)) {
      p->setPen(Qt::NoPen);
      p->setBrush(QColor(128, 128, 0, 64));
      p->drawRoundedRect(back, 5, 5);
    }
    if (i + 1 == hovered) {
      p->setPen(QPen(Qt::darkRed, 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(back, 5, 5);
    }
    QIcon(QString::fromLatin1(kMenuIcons[i])).paint(p, QRect(10 + 40 * i, 10, 32, 32));
  }
}

bool Graph2d::exportTo(QImage& image) {
  if (image.isNull()) return false;
  image.fill(Qt::white);  // the drawing leaves the last row and column as they are
  QPainter p(&image);
  // Passing false for live keeps drawn and plot as they are on screen, so an export during a drag
  // does not upset it. With nothing to plot, the image is left white and the result is false.
  return drawGraph(&p, image.width(), image.height(), false);
}

void Graph2d::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.save();
  drawGraph(&p, width(), height(), true);
  // Undoes the flipped window, so the marks below can use mouse positions as they come.
  p.restore();
  p.setPen(Qt::darkGreen);
  p.setBrush(QColor(128, 128, 128, 32));
  switch (mode) {
    case ZoomMode: p.drawRect(QRect(pressPos, curPos).normalized()); break;
    case ScalingMode: {
      p.drawEllipse(pressPos, 5, 5);
      p.drawLine(pressPos.x(), pressPos.y(), pressPos.x(), curPos.y());
      p.drawLine(pressPos.x() - 10, curPos.y(), pressPos.x() + 10, curPos.y());
      p.drawLine(pressPos.x(), pressPos.y(), curPos.x(), pressPos.y());
      p.drawLine(curPos.x(), pressPos.y() - 10, curPos.x(), pressPos.y() + 10);
      break;
    }
    case MovingMode:
      p.drawEllipse(pressPos, 5, 5);
      p.drawEllipse(curPos, 5, 5);
      p.drawLine(pressPos, curPos);
      break;
    case MenuMode: _drawMenu(&p); break;
    default: break;
  }
}

// Shifts the range by half the pixels given: with 0 to 10 drawn over 400 pixels, dx = 100 adds
// 1.25 to both x ends. Positive values move the range towards larger x and y, so callers negate a
// widget's dy.
void Graph2d::_move(int dx, int dy) {
  if (drawn.xmin == drawn.xmax || drawn.ymin == drawn.ymax || plot.width() <= 0 || plot.height() <= 0) return;
  const float xpp = (drawn.xmax - drawn.xmin) / static_cast<float>(plot.width());
  const float ypp = (drawn.ymax - drawn.ymin) / static_cast<float>(plot.height());
  view.xmin = drawn.xmin + dx * 0.5f * xpp;
  view.xmax = drawn.xmax + dx * 0.5f * xpp;
  view.ymin = drawn.ymin + dy * 0.5f * ypp;
  view.ymax = drawn.ymax + dy * 0.5f * ypp;
  update();
}

void Graph2d::_scale(float sx, float sy) {
  // A factor of 1 (a purely horizontal or vertical drag) changes nothing.
  if (pairs.isEmpty() || sx == 0.0f || sy == 0.0f || sx == 1.0f || sy == 1.0f) return;
  // The centre stays put and the span is divided by the factor: 2 turns 0 to 10 into 2.5 to 7.5.
  const float cx = 0.5f * (drawn.xmin + drawn.xmax), rx = (drawn.xmax - drawn.xmin) / sx;
  const float cy = 0.5f * (drawn.ymin + drawn.ymax), ry = (drawn.ymax - drawn.ymin) / sy;
  view = {cx - 0.5f * rx, cx + 0.5f * rx, cy - 0.5f * ry, cy + 0.5f * ry};
  update();
}

void Graph2d::_setRange(QPoint a, QPoint b) {
  if (plot.width() <= 0 || plot.height() <= 0) return;
  const float xpp = (drawn.xmax - drawn.xmin) / static_cast<float>(plot.width());
  const float ypp = (drawn.ymax - drawn.ymin) / static_cast<float>(plot.height());
  const int xl = std::min(a.x(), b.x()), yb = std::max(a.y(), b.y());
  view.xmin = drawn.xmin + (xl - plot.x()) * xpp;
  view.xmax = view.xmin + std::abs(a.x() - b.x()) * xpp;
  // Mouse y runs downwards but plot.y() counts from the lower edge: with a height of 300, plot.y()
  // = 40 and yb = 200, the corner lies 60 pixels above the axis. A selection without extent in one
  // direction gives equal ends, so that axis is fitted again.
  view.ymin = drawn.ymin + (height() - plot.y() - yb) * ypp;
  view.ymax = view.ymin + std::abs(a.y() - b.y()) * ypp;
  update();
}

void Graph2d::_snapshot() {
  pressDrawn = drawn;
  pressPlot = plot;
}

// Each repaint during a drag overwrites drawn with the range already moved. The distance is
// measured from the press, so it must be applied to the range of that moment, or the steps would
// add up.
void Graph2d::_restore() {
  drawn = pressDrawn;
  plot = pressPlot;
}

void Graph2d::_dragScale(QPoint cur) {
  const int dx = cur.x() - pressPos.x(), dy = cur.y() - pressPos.y();
  const float half = height() / 2.0f;
  if (mode == ScalingMode)
    _scale(dx / half + 1.0f, -dy / half + 1.0f);
  else if (mode == MovingMode)
    _move(dx, -dy);
}

void Graph2d::_setTool(int t) {
  currentTool = t;
  // Exactly the action of the tool is checked.
  for (int command : {ZoomCommand, MoveCommand, ScaleCommand}) action(command)->setChecked(toolOfCommand(command) == t);
}

void Graph2d::mousePressEvent(QMouseEvent* e) {
  const int before = mode;
  if (e->button() == Qt::LeftButton) {
    pressed = true;
    // A click on a menu item acts at once and stays in MenuMode, so no drag starts from it.
    if (mode == MenuMode && hovered >= 1) {
      if (const int tool = toolOfCommand(hovered))
        _setTool(tool);
      else
        view = G2dRange();  // the fit item
      update();
    } else {
      // The values of the tools serve as modes too, so the chosen tool becomes the drag in
      // progress.
      mode = currentTool;
    }
  } else if (e->button() == Qt::MiddleButton) {
    mode = ScalingMode;
  }
  if (mode != before) {
    _snapshot();
    pressPos = curPos = e->position().toPoint();
  }
}

void Graph2d::mouseMoveEvent(QMouseEvent* e) {
  curPos = e->position().toPoint();
  if (mode == ScalingMode || mode == MovingMode) {
    if (curPos != pressPos) {
      _restore();
      _dragScale(curPos);
    }
  } else if (mode == ZoomMode) {
    // Only the selection rectangle follows the pointer; the range is set on release.
    update();
  } else if (mode == IdleMode || mode == MenuMode) {
    if (curPos.y() < kMenuHeight) {
      mode = MenuMode;
      // Looked up anew on each move: x = 95 lies within 90 to 121 and gives item 3, while the gaps
      // between icons give -1.
      hovered = -1;
      for (int i = 0; i < kMenuItems; ++i)
        if (curPos.x() >= 10 + 40 * i && curPos.x() <= 10 + 40 * i + 31 && curPos.y() >= 10 && curPos.y() <= 41)
          hovered = i + 1;
      update();
    } else if (!pressed && mode == MenuMode) {
      mode = IdleMode;
      update();
    }
  }
}

void Graph2d::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed = false;
  const QPoint pos = e->position().toPoint();
  if (mode == ScalingMode || mode == MovingMode) {
    // A press and release on the same spot leaves the range unchanged.
    if (pos != pressPos) {
      _restore();
      _dragScale(pos);
    }
    mode = IdleMode;
  } else if (mode == ZoomMode) {
    if (pos != pressPos) _setRange(pressPos, pos);
    mode = IdleMode;
  } else {
    mode = pos.y() < kMenuHeight ? MenuMode : IdleMode;
  }
  update();
}

void Graph2d::mouseDoubleClickEvent(QMouseEvent*) {
  view = G2dRange();
  mode = IdleMode;
  update();
}

void Graph2d::leaveEvent(QEvent* e) {
  // Only the menu closes; a drag goes on, since the widget keeps receiving the mouse while the
  // button is held.
  if (mode == MenuMode) mode = IdleMode;
  QWidget::leaveEvent(e);
  update();
}

void Graph2d::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Drops an unfinished zoom selection. What a moving or scaling drag has already done to the
    // range stays.
    mode = IdleMode;
    update();
    return;
  }
  QWidget::keyPressEvent(e);
}

void Graph2d::wheelEvent(QWheelEvent* e) {
  const QPoint d = e->angleDelta();
  if (d.x() != 0) {
    _move(d.x(), 0);
  } else if (d.y() != 0) {
    if (drawn.xmin == drawn.xmax || drawn.ymin == drawn.ymax || plot.height() <= 0) return;
    const float ypp = (drawn.ymax - drawn.ymin) / static_cast<float>(plot.height());
    // The x range is pinned to what is drawn, so scrolling up or down does not refit it.
    view.xmin = drawn.xmin;
    view.xmax = drawn.xmax;
    view.ymin = drawn.ymin - d.y() * 0.5f * ypp;
    view.ymax = drawn.ymax - d.y() * 0.5f * ypp;
    update();
  }
  e->accept();
}

bool Graph2d::event(QEvent* e) {
  if (e->type() == QEvent::Gesture) {
    auto* ge = static_cast<QGestureEvent*>(e);
    if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
      // A twentieth of the pinch is used, 1.1 becoming 1.005, since every gesture event scales the
      // range once more.
      const float s = static_cast<float>((pinch->scaleFactor() - 1.0) * 0.05 + 1.0);
      _scale(s, s);
    }
    ge->accept();
    return true;
  }
  return QWidget::event(e);
}

void Graph2d::actionTriggered() {
  auto* a = qobject_cast<QAction*>(sender());
  if (a == nullptr) return;
  const int command = a->data().toInt();
  switch (command) {
    case ZoomCommand:
    case MoveCommand:
    case ScaleCommand: _setTool(toolOfCommand(command)); break;
    case FitCommand:
      view = G2dRange();
      update();
      break;
    case RangeCommand: _rangeDialog(); break;
    default: break;
  }
}

void Graph2d::showContextMenu(QPoint pos) {
  QMenu menu(this);
  // The menu borrows the widget's own actions, so they outlive it and their check marks show the
  // current tool.
  for (int command : {ZoomCommand, MoveCommand, ScaleCommand, FitCommand}) menu.addAction(action(command));
  menu.addSeparator();
  menu.addAction(action(RangeCommand));
  menu.exec(mapToGlobal(pos));
}

void Graph2d::_rangeDialog() {
  QDialog dialog(this);
  auto* gridLayout = new QGridLayout;
  const char* labels[] = {"Min X:", "Max X:", "Min Y:", "Max Y:"};
  // The fields start from the range on screen, as view may just hold equal ends for a fitted axis.
  const float values[] = {drawn.xmin, drawn.xmax, drawn.ymin, drawn.ymax};
  QLineEdit* edits[4];
  for (int i = 0; i < 4; ++i) {
    edits[i] = new QLineEdit(QString::number(values[i], 'g', 6));
    edits[i]->setValidator(new QDoubleValidator(edits[i]));
    gridLayout->addWidget(new QLabel(QString::fromLatin1(labels[i])), i / 2, (i % 2) * 2);
    gridLayout->addWidget(edits[i], i / 2, (i % 2) * 2 + 1);
  }
  auto* apply = new QPushButton(tr_(QStringLiteral("APPLY")));
  connect(apply, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(apply);
  auto* box = new QVBoxLayout(&dialog);
  box->addLayout(gridLayout);
  box->addLayout(row);
  if (dialog.exec() != QDialog::Accepted) return;
  // Equal numbers for minimum and maximum return that axis to fitting the data.
  view = {edits[0]->text().toFloat(), edits[1]->text().toFloat(), edits[2]->text().toFloat(),
          edits[3]->text().toFloat()};
  update();
}

}  // namespace qelgui
