// mkicons FOLDER: draws the icons of the front end as PNG files under
// FOLDER/images and FOLDER/Logo, from which the build embeds them. Each icon
// is a few plain shapes on a transparent 64 x 64 square.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

// These colours are shared by the helpers and the icon table below; lighter and darker shades are
// derived from them where needed, so changing one value recolours several icons.
const QColor kInk(52, 73, 94);
const QColor kBlue(41, 128, 185);
const QColor kGreen(39, 174, 96);
const QColor kRed(192, 57, 43);
const QColor kOrange(230, 126, 34);
const QColor kPaper(250, 250, 250);

// Round caps reach half the width past the end points: a line of width 10 from 10 to 54 covers 5
// to 59, which still fits the 64-unit square.
QPen pen(const QColor& c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The outline goes down before the ruled lines because both use the same painter and the pen
// changes in between. The pen and brush stay changed on return.
void page(QPainter& p, QRectF r, const QColor& fill) {
  p.setPen(pen(kInk, 2.5));
  p.setBrush(fill);
  p.drawRect(r);
  p.setPen(pen(kInk.lighter(160), 2));
  // Rules start 10 below the top and stop short of the bottom edge. For a sheet from 16 to 60 they
  // fall at 26, 33, 40 and 47; 54 fails the test, so there are four.
  for (double y = r.top() + 10; y < r.bottom() - 6; y += 7) p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6, y));
}

// Builds the wheel as one path, a toothed outline plus a centre circle, so that a single fill
// colours the ring and leaves the hole transparent.
void gear(QPainter& p, const QColor& c) {
  QPainterPath path;
  const QPointF o(32, 32);
  QPolygonF teeth;
  for (int i = 0; i < 32; ++i) {
    const double a = i * M_PI / 16.0;
    // Points are 11.25 degrees apart and the radius changes after every second one: 0 and 1 lie at
    // 28, 2 and 3 at 21, 4 and 5 at 28 again. Four points make a tooth and a gap, so 32 points
    // give eight teeth.
    const double r = (i / 2) % 2 == 0 ? 28 : 21;
    teeth << o + QPointF(r * std::cos(a), r * std::sin(a));
  }
  path.addPolygon(teeth);
  // The polygon is added open. Closing it draws the edge from the last point, at radius 21, back
  // to the first, at 28; otherwise that flank would have no outline.
  path.closeSubpath();
  path.addEllipse(o, 9, 9);
  // The centre lies inside both outlines, which odd-even counting treats as outside, so the circle
  // becomes a hole.
  path.setFillRule(Qt::OddEvenFill);
  p.setPen(pen(c.darker(140), 2));
  p.setBrush(c);
  p.drawPath(path);
}

void floppy(QPainter& p) {
  p.setPen(pen(kInk, 2.5));
  p.setBrush(kBlue);
  QPolygonF body({{8, 8}, {48, 8}, {56, 16}, {56, 56}, {8, 56}});
  p.drawPolygon(body);
  p.setBrush(kPaper);
  p.drawRect(QRectF(16, 8, 28, 16));
  p.drawRect(QRectF(14, 34, 36, 22));
  p.setBrush(kInk);
  p.drawRect(QRectF(34, 11, 6, 10));
}

// Fills a triangle with the caller's pen and brush. The angle is in radians and gives the pointing
// direction; the back corners lie 2.6 radians (about 149 degrees) to either side of it. With tip
// (58, 32), angle 0 and size 12 they are near (47.7, 38.2) and (47.7, 25.8).
void arrowHead(QPainter& p, QPointF tip, double angle, double size) {
  const QPointF a = tip + QPointF(size * std::cos(angle + 2.6), size * std::sin(angle + 2.6));
  const QPointF b = tip + QPointF(size * std::cos(angle - 2.6), size * std::sin(angle - 2.6));
  p.drawPolygon(QPolygonF({tip, a, b}));
}

// The path is relative to the output folder, and the function draws in 64 x 64 coordinates on a
// fresh painter. It may leave pen, brush or transform changed, since nothing carries over to the
// next entry.
const struct Icon {
  const char* file;
  Draw draw;
} kIcons[] = {
    {"images/home0_48.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 3));
       p.setBrush(kRed);
       p.drawPolygon(QPolygonF({{32, 6}, {60, 30}, {4, 30}}));
       p.setBrush(kPaper);
       p.drawRect(QRectF(12, 30, 40, 26));
       p.setBrush(kBlue);
       p.drawRect(QRectF(27, 38, 10, 18));
     }},
    {"images/run-build-configure_48.png", [](QPainter& p) { gear(p, kOrange); }},
    {"images/settings.png", [](QPainter& p) { gear(p, kBlue); }},
    {"images/documents_64.png",
     [](QPainter& p) {
       // The rear sheet comes first so that the front one covers part of it.
       page(p, QRectF(20, 6, 34, 44), QColor(225, 235, 245));
       page(p, QRectF(10, 16, 34, 44), kPaper);
     }},
    {"images/documents.png",
     [](QPainter& p) {
       page(p, QRectF(20, 6, 34, 44), QColor(225, 235, 245));
       page(p, QRectF(10, 16, 34, 44), kPaper);
     }},
    {"images/table_32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2.5));
       p.setBrush(kPaper);
       p.drawRect(QRectF(6, 10, 52, 44));
       p.setBrush(kBlue);
       p.drawRect(QRectF(6, 10, 52, 11));
       for (double y : {32.0, 43.0}) p.drawLine(QPointF(6, y), QPointF(58, y));
       for (double x : {23.0, 40.0}) p.drawLine(QPointF(x, 10), QPointF(x, 54));
     }},
    {"images/grid.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2));
       p.setBrush(Qt::NoBrush);
       // Gives 8, 20, 32, 44 and 56, five lines each way and so four by four cells. The <= keeps
       // the closing line at 56.
       for (double v = 8; v <= 56; v += 12) {
         p.drawLine(QPointF(v, 8), QPointF(v, 56));
         p.drawLine(QPointF(8, v), QPointF(56, v));
       }
     }},
    {"images/graph_64.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 3));
       p.drawLine(QPointF(8, 6), QPointF(8, 56));
       p.drawLine(QPointF(8, 56), QPointF(60, 56));
       QPainterPath curve(QPointF(10, 50));
       curve.cubicTo(QPointF(30, 50), QPointF(32, 14), QPointF(58, 12));
       p.setPen(pen(kRed, 4));
       // drawPath would fill an open curve as if its ends were joined, so the brush must be off.
       p.setBrush(Qt::NoBrush);
       p.drawPath(curve);
     }},
    {"images/terminal_32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2.5));
       p.setBrush(QColor(40, 44, 52));
       p.drawRoundedRect(QRectF(4, 8, 56, 48), 5, 5);
       p.setPen(pen(kGreen, 4));
       p.drawPolyline(QPolygonF({{14, 22}, {24, 30}, {14, 38}}));
       p.drawLine(QPointF(28, 42), QPointF(44, 42));
     }},
    {"images/filesave.png", [](QPainter& p) { floppy(p); }},
    {"images/filesaveas.png",
     [](QPainter& p) {
       floppy(p);
       p.setPen(pen(kInk, 2));
       p.setBrush(kOrange);
       p.drawPolygon(QPolygonF({{60, 30}, {64, 34}, {40, 58}, {34, 60}, {36, 54}}));
     }},
    {"images/folder_green.png",
     [](QPainter& p) {
       p.setPen(pen(kGreen.darker(150), 2.5));
       p.setBrush(kGreen.darker(115));
       p.drawPolygon(QPolygonF({{4, 14}, {24, 14}, {30, 20}, {60, 20}, {60, 54}, {4, 54}}));
       p.setBrush(kGreen);
       p.drawPolygon(QPolygonF({{4, 54}, {12, 28}, {62, 28}, {56, 54}}));
     }},
    {"images/run.png",
     [](QPainter& p) {
       p.setPen(pen(kGreen.darker(150), 3));
       p.setBrush(kGreen);
       p.drawPolygon(QPolygonF({{14, 6}, {56, 32}, {14, 58}}));
     }},
    {"images/add.png",
     [](QPainter& p) {
       p.setPen(pen(kGreen, 10));
       p.drawLine(QPointF(32, 10), QPointF(32, 54));
       p.drawLine(QPointF(10, 32), QPointF(54, 32));
     }},
    {"images/remove.png",
     [](QPainter& p) {
       p.setPen(pen(kRed, 10));
       p.drawLine(QPointF(10, 32), QPointF(54, 32));
     }},
    {"images/ok.png",
     [](QPainter& p) {
       p.setPen(pen(kGreen, 9));
       p.drawPolyline(QPolygonF({{10, 34}, {26, 50}, {54, 14}}));
     }},
    {"images/cancel.png",
     [](QPainter& p) {
       p.setPen(pen(kRed, 9));
       p.drawLine(QPointF(12, 12), QPointF(52, 52));
       p.drawLine(QPointF(52, 12), QPointF(12, 52));
     }},
    {"images/bookmark.png",
     [](QPainter& p) {
       p.setPen(pen(kRed.darker(140), 2.5));
       p.setBrush(kRed);
       p.drawPolygon(QPolygonF({{16, 4}, {48, 4}, {48, 60}, {32, 44}, {16, 60}}));
     }},
    {"images/edit-clear-32.png",
     [](QPainter& p) {
       // Moving the origin to the centre before rotating turns the shapes about the centre; the
       // rectangles below are therefore given relative to it and meet at x = 4.
       p.translate(32, 32);
       p.rotate(-40);
       p.setPen(pen(kInk, 2.5));
       p.setBrush(QColor(240, 150, 160));
       p.drawRoundedRect(QRectF(-26, -11, 30, 22), 3, 3);
       p.setBrush(kBlue);
       p.drawRoundedRect(QRectF(4, -11, 22, 22), 3, 3);
     }},
    {"images/fullscreen_32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 5));
       p.setBrush(Qt::NoBrush);
       for (int k = 0; k < 4; ++k) {
         // Without save and restore the moves and turns would add up, and the later corners would
         // land outside the picture.
         p.save();
         p.translate(32, 32);
         p.rotate(90 * k);
         p.drawPolyline(QPolygonF({{-26, -12}, {-26, -26}, {-12, -26}}));
         p.restore();
       }
     }},
    {"images/insert-text-64.png",
     [](QPainter& p) {
       p.setPen(Qt::NoPen);
       p.setBrush(kInk);
       p.drawRect(QRectF(10, 8, 44, 9));
       p.drawRect(QRectF(27, 8, 10, 48));
       p.setPen(pen(kBlue, 3));
       p.drawLine(QPointF(48, 40), QPointF(48, 58));
     }},
    {"images/move_32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 4));
       p.setBrush(kInk);
       p.drawLine(QPointF(32, 10), QPointF(32, 54));
       p.drawLine(QPointF(10, 32), QPointF(54, 32));
       // The tips lie 26 from the centre, at (58, 32), (32, 58), (6, 32) and (32, 6). The shafts
       // end 4 short of them, hidden within the heads.
       for (int k = 0; k < 4; ++k) {
         const double a = k * M_PI / 2;
         arrowHead(p, QPointF(32 + 26 * std::cos(a), 32 + 26 * std::sin(a)), a, 12);
       }
     }},
    {"images/palette.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2.5));
       p.setBrush(QColor(235, 205, 160));
       p.drawEllipse(QRectF(4, 10, 56, 44));
       const QColor dots[] = {kRed, kGreen, kBlue, kOrange};
       const QPointF at[] = {{18, 24}, {32, 18}, {46, 24}, {46, 40}};
       p.setPen(Qt::NoPen);
       // Colours and positions pair up by index, so both arrays need an entry for each i.
       for (int i = 0; i < 4; ++i) {
         p.setBrush(dots[i]);
         p.drawEllipse(at[i], 5, 5);
       }
     }},
    {"images/pen_32x32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2.5));
       p.setBrush(kOrange);
       p.drawPolygon(QPolygonF({{46, 6}, {58, 18}, {20, 56}, {6, 58}, {8, 44}}));
       p.drawLine(QPointF(8, 44), QPointF(20, 56));
     }},
    {"images/select_32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2.5));
       p.setBrush(kPaper);
       p.drawPolygon(QPolygonF({{14, 4}, {14, 52}, {26, 42}, {34, 60}, {42, 56}, {34, 40}, {50, 40}}));
     }},
    {"images/therm.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 2.5));
       p.setBrush(kPaper);
       p.drawRoundedRect(QRectF(26, 4, 12, 44), 6, 6);
       p.setBrush(kRed);
       p.drawEllipse(QPointF(32, 50), 10, 10);
       // Drawn last and without an outline, the red column runs into the bulb and covers the
       // bulb's rim where they join.
       p.setPen(Qt::NoPen);
       p.drawRect(QRectF(29, 20, 6, 28));
     }},
    {"images/zoom_32.png",
     [](QPainter& p) {
       p.setPen(pen(kInk, 4));
       p.setBrush(QColor(210, 230, 250));
       p.drawEllipse(QPointF(26, 26), 18, 18);
       p.setPen(pen(kInk, 8));
       p.drawLine(QPointF(40, 40), QPointF(58, 58));
     }},
    {"Logo/Qelkin_Logo_48.png",
     [](QPainter& p) {
       p.setPen(pen(kBlue.darker(140), 3));
       p.setBrush(kBlue);
       p.drawEllipse(QPointF(32, 32), 29, 29);
       QPainterPath flame(QPointF(32, 54));
       flame.cubicTo(QPointF(14, 54), QPointF(16, 32), QPointF(30, 10));
       // The three curves run from the base up to the tip at (30, 10), down the right side and
       // back to (32, 54), so the shape ends where it began.
       flame.cubicTo(QPointF(32, 26), QPointF(48, 30), QPointF(46, 42));
       flame.cubicTo(QPointF(46, 50), QPointF(40, 54), QPointF(32, 54));
       p.setPen(pen(kRed, 2));
       p.setBrush(kOrange);
       p.drawPath(flame);
     }},
};

}  // namespace

// Draws the table's icons in order and returns 0, or 1 on wrong usage or at the first file that
// cannot be written; icons saved before that stay on disk.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // QGuiApplication has already removed the Qt options it recognises from argc, such as -platform
  // and its value, so only the program name and the folder should remain.
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkicons FOLDER\n");
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (const Icon& icon : kIcons) {
    const QString file = out.filePath(QLatin1String(icon.file));
    // Saving does not create folders, so the icon's own is made first. If that fails, the save
    // below reports it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it makes the background transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    icon.draw(p);
    // Drawing has to be finished before the image is written.
    p.end();
    if (!image.save(file, "PNG")) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
