// X11 driver: plot windows on the display named by DISPLAY, drawn through
// Xlib with one graphics context per window, with rubber-band input, key
// and button events and a per-window queue of typed characters.

// The library's own header comes first: Xlib defines macros (None, Status,
// True, Complex) that must not reach it.
#include "diviva/fortio/fortio.h"
#include "diviva/grovix/window.h"
#include "diviva/grovix/xlib.h"

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace diviva::grovix_detail {

namespace {

// Limits the windows that may hold a slot at once; XInit refuses the next one with a message.
constexpr int kSlots = 16;
constexpr int kQueue = 80;

// Per-window X resources, indexed by Graph::no. XInit sets taken long before a window exists, so a
// zero window means that XOpenPort has not run yet; XClose puts the whole record back to these
// defaults.
struct XSlot {
  bool taken = false;
  Window window = 0;
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  char queue[kQueue] = {};
  int count = 0;
};

// The row is xs.fonttyp and the column is g.font, so XSettings must keep FONTSIZE within 0 to 2.
const char* const kFontName[2][3] = {
    {"-adobe-helvetica-medium-r-normal--10-100-75-75-p-56-iso8859-1",
     "-adobe-helvetica-medium-r-normal--12-120-75-75-p-67-iso8859-1",
     "-adobe-helvetica-medium-r-normal--14-140-75-75-p-77-iso8859-1"},
    {"6x10", "8x13", "9x15"}};
const char* const kMarkerFont[2] = {"-adobe-symbol-medium-r-normal--14-140-75-75-p-85-adobe-fontspecific", "8x13"};
// The row is xs.mrk_fonttyp and the column is g.marker (0 to 6). The glyph codes belong to the
// font in the same row of kMarkerFont, so the two tables must change together, along with the
// offsets in kDyMarker.
constexpr unsigned char kMarkerGlyph[2][7] = {{32, 42, 180, 43, 183, 196, 181}, {32, 42, 120, 43, 111, 32, 32}};
constexpr int kDxMarker[7] = {0, -3, -3, -3, -3, -5, -5};
constexpr int kDyMarker[2][7] = {{0, 5, 4, 4, 4, 5, 5}, {0, 4, 3, 4, 2, 0, 0}};
constexpr int kLineWidth[3] = {1, 2, 4};
// On and off lengths in pixels for line styles 0 to 5; style 6 is solid and has no row. Short rows
// are padded with zeros, which XSetDashes rejects, so kPatternLength has to give the used part of
// each row.
const char kPattern[6][6] = {{1, 2}, {1, 4}, {3, 3}, {6, 3}, {5, 3, 1, 3}, {5, 3, 1, 3, 1, 3}};
constexpr int kPatternLength[6] = {2, 2, 2, 2, 4, 6};

// State shared by all X11 windows: one connection, one colour table and one choice of fonts. A
// null display means not connected. A fonttyp or mrk_fonttyp of -1 means that no usable font was
// found, otherwise it is a row of the font tables.
struct XState {
  Display* display = nullptr;
  int screen = 0;
  Colormap colormap = 0;
  XSlot slot[kSlots];
  unsigned short red[kNumColours] = {}, green[kNumColours] = {}, blue[kNumColours] = {};
  unsigned long pixels[kNumColours] = {};
  int fonttyp = -1;
  XFontStruct* mrk_font = nullptr;
  int mrk_fonttyp = -1;
  // Scratch buffer for converted points, overwritten by each polyline or fill.
  std::vector<XPoint> pt;
};

XState xs;
// The Xlib functions, once libX11 is loaded (the first X11 window).
const Xlib* xl = nullptr;

// Protocol errors (a colour that cannot be freed, focus on a window that is
// not viewable) are not fatal to the program.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// A lost connection to the display ends the program with a message (Xlib
// does not let a program go on after it).
int lost_display(Display*) {
  message("Grovix - X11 :  connection to the display lost !");
  fortio::stop(1);
}

Window win_of(const Graph& g) { return xs.slot[g.no].window; }
// True from XOpenPort until XClose. Drawing routines test it because a Graph has its operations
// set, and may be drawn to, before its window is created.
bool exists(const Graph& g) { return xs.display != nullptr && win_of(g) != 0; }

bool font_exists(const char* name) {
  int count = 0;
  // One match is enough to prove that the font exists, hence the limit of 1; the returned list
  // belongs to Xlib and must be given back.
  char** list = xl->XListFonts(xs.display, name, 1, &count);
  if (list != nullptr) xl->XFreeFontNames(list);
  return count > 0;
}

// The three sizes must come from one family: a single missing font in row 0 moves all sizes to row
// 1, and a missing font in row 1 leaves fonttyp at -1, which turns text output off. The loops run
// on after a failure so that each missing font is named.
void choose_fonts() {
  bool all = true;
  for (const char* name : kFontName[0]) {
    if (!font_exists(name)) {
      message(cformat("Grovix - krowop :  Failure to open font %s !", name));
      all = false;
    }
  }
  xs.fonttyp = 0;
  if (!all) {
    xs.fonttyp = 1;
    for (const char* name : kFontName[1]) {
      if (!font_exists(name)) {
        message(cformat("Grovix - krowop :  Failure to open font %s !", name));
        xs.fonttyp = -1;
      }
    }
  }
  xs.mrk_font = nullptr;
  xs.mrk_fonttyp = -1;
  // Stops at the first marker font that loads, so the second is a fallback; if neither loads,
  // XPMarker refuses to draw.
  for (int k = 0; k < 2 && xs.mrk_font == nullptr; ++k) {
    xs.mrk_font = xl->XLoadQueryFont(xs.display, kMarkerFont[k]);
    if (xs.mrk_font == nullptr) message(cformat("Grovix - krowop :  Failure to open marker-font %s !", kMarkerFont[k]));
    else xs.mrk_fonttyp = k;
  }
}

// First computes the wanted intensities of the whole table and clears the pixels, then asks the
// server for them. An entry whose allocation is not reached keeps pixel 0.
void allocate_colours() {
  for (int c = 0; c < kNumColours; ++c) {
    if (c >= 8 && c <= 31) {
      const int j = c - 8;
      // Grey ramp over colours 8 to 31 in equal steps: colour 8 gives 65535 - 23 * 2849 = 8,
      // nearly black, and colour 31 gives 65535, full white.
      xs.red[c] = xs.green[c] = xs.blue[c] = static_cast<unsigned short>(65535 - (23 - j) * 2849);
    } else if (c <= 7) {
      int r = 0, g = 0, b = 0;
      default_rgb(c, r, g, b);
      // The first eight colours are driven to full intensity: a nonzero component becomes 65535
      // whatever its byte value.
      xs.red[c] = r != 0 ? 65535 : 0;
      xs.green[c] = g != 0 ? 65535 : 0;
      xs.blue[c] = b != 0 ? 65535 : 0;
    } else {
      int r = 0, g = 0, b = 0;
      default_rgb(c, r, g, b);
      xs.red[c] = static_cast<unsigned short>(r * 256);
      xs.green[c] = static_cast<unsigned short>(g * 256);
      xs.blue[c] = static_cast<unsigned short>(b * 256);
    }
    xs.pixels[c] = 0;
  }
  for (int c = 0; c < kNumColours; ++c) {
    XColor col{};
    col.red = xs.red[c];
    col.green = xs.green[c];
    col.blue = xs.blue[c];
    col.flags = DoRed | DoGreen | DoBlue;
    if (xl->XAllocColor(xs.display, xs.colormap, &col) == 0) {
      message("Grovix - krowop :  failure to allocate color ! ");
      break;
    }
    xs.pixels[c] = col.pixel;
  }
}

// Window coordinates of a user point; false outside the 16-bit range.
bool to_pixel(const Graph& g, double x, double y, int& px, int& py) {
  // The user y axis points up and the window's points down, hence the subtraction from the height.
  // With height 400, sy 100 and ty 0, y = 1 lands on row 300.
  const double fx = std::trunc(g.sx * x + g.tx);
  const double fy = std::trunc(g.height - g.sy * y - g.ty);
  // Written as a negated range test so that NaN, for which each comparison is false, is rejected
  // as well; the casts below would be undefined for it.
  if (!(fx >= -32768 && fx <= 32767 && fy >= -32768 && fy <= 32767)) return false;
  px = static_cast<int>(fx);
  py = static_cast<int>(fy);
  return true;
}

// Inverse of to_pixel: with height 400, sy 100 and ty 0, row 300 gives y = 1 again. It divides by
// sx and sy, so the scaling must have been computed before input is read.
void to_user(const Graph& g, int px, int py, GxRealOut x, GxRealOut y) {
  double ux = (px - g.tx) / g.sx;
  double uy = (g.height - py - g.ty) / g.sy;
  // Precision 4 means single-precision reals, so the result is rounded to what such a variable can
  // hold.
  if (g.prec == 4) {
    ux = static_cast<float>(ux);
    uy = static_cast<float>(uy);
  }
  x.set(ux);
  y.set(uy);
}

// Brings pen width, dash pattern and copy mode from the Graph into the graphics context. Without a
// context it does nothing; the values wait in the Graph until XOpenPort calls it again.
void apply_line(const Graph& g) {
  XSlot& s = xs.slot[g.no];
  if (s.gc == nullptr) return;
  const int style = g.line_style;
  xl->XSetLineAttributes(xs.display, s.gc, kLineWidth[g.pen], style == 6 ? LineSolid : LineOnOffDash, CapButt,
                     JoinMiter);
  if (style >= 0 && style < 6) xl->XSetDashes(xs.display, s.gc, 0, kPattern[style], kPatternLength[style]);
  xl->XSetFunction(xs.display, s.gc, g.copy_mode != 0 ? GXxor : GXcopy);
}

// Replaces the window's loaded font by the one for g.font. The old font is released first, so
// repeated size changes do not pile up fonts. It may run before the port is open; the font is then
// loaded but not yet set in a context.
void SelFont(Graph& g) {
  XSlot& s = xs.slot[g.no];
  if (s.font != nullptr) {
    xl->XFreeFont(xs.display, s.font);
    s.font = nullptr;
  }
  if (xs.fonttyp < 0) return;
  const char* name = kFontName[xs.fonttyp][g.font];
  s.font = xl->XLoadQueryFont(xs.display, name);
  g.font_name = name;
  if (s.font != nullptr && s.gc != nullptr) xl->XSetFont(xs.display, s.gc, s.font->fid);
}

// Fills xs.pt with the pixel positions of n points. It is all or nothing: one point outside the
// 16-bit range returns false, and the callers then draw nothing. The buffer grows when needed and
// does not shrink here.
bool convert(const Graph& g, GxReals x, GxReals y, int n) {
  if (static_cast<int>(xs.pt.size()) < n) xs.pt.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    int px = 0, py = 0;
    if (!to_pixel(g, x[i], y[i], px, py)) return false;
    xs.pt[static_cast<std::size_t>(i)].x = static_cast<short>(px);
    xs.pt[static_cast<std::size_t>(i)].y = static_cast<short>(py);
  }
  return true;
}

int XPLine(Graph& g, GxReals x, GxReals y, int n) {
  // Having no window, no points or a point out of range is not reported as a failure: the call
  // returns 1 and draws nothing.
  if (!exists(g) || n <= 0 || !convert(g, x, y, n)) return 1;
  XSlot& s = xs.slot[g.no];
  xl->XSetForeground(xs.display, s.gc, xs.pixels[g.pen_col]);
  xl->XDrawLines(xs.display, s.window, s.gc, xs.pt.data(), n, CoordModeOrigin);
  return 1;
}

int XFill(Graph& g, GxReals x, GxReals y, int n) {
  if (!exists(g) || n <= 0 || !convert(g, x, y, n)) return 1;
  XSlot& s = xs.slot[g.no];
  xl->XSetForeground(xs.display, s.gc, xs.pixels[g.fill_col]);
  // Complex tells the server to assume nothing about the outline, which may cross itself; the
  // winding rule set in XOpenPort decides what counts as inside. The server closes an open outline
  // itself.
  xl->XFillPolygon(xs.display, s.window, s.gc, xs.pt.data(), n, Complex, CoordModeOrigin);
  return 1;
}

int XPMarker(Graph& g, GxReals x, GxReals y, int n) {
  if (xs.mrk_font == nullptr) {
    message("Grovix - kropm :  no markers on screen !");
    return 0;
  }
  if (!exists(g)) return 1;
  XSlot& s = xs.slot[g.no];
  // Markers are characters of a special font, so the context's font is switched for the loop and
  // put back afterwards; without that, the next XText would print in the marker font.
  xl->XSetFont(xs.display, s.gc, xs.mrk_font->fid);
  xl->XSetForeground(xs.display, s.gc, xs.pixels[g.marker_col]);
  const int set = xs.mrk_fonttyp;
  const char glyph = static_cast<char>(kMarkerGlyph[set][g.marker]);
  for (int i = 0; i < n; ++i) {
    int px = 0, py = 0;
    // Unlike a polyline, markers are drawn one by one, so those before the first unrepresentable
    // point stay on the screen.
    if (!to_pixel(g, x[i], y[i], px, py)) break;
    xl->XDrawString(xs.display, s.window, s.gc, px + kDxMarker[g.marker], py + kDyMarker[set][g.marker], &glyph, 1);
  }
  if (xs.fonttyp >= 0 && s.font != nullptr) xl->XSetFont(xs.display, s.gc, s.font->fid);
  return 1;
}

int XText(Graph& g, double x, double y, const char* text) {
  if (xs.fonttyp < 0) return 0;
  int px = 0, py = 0;
  if (!exists(g) || !to_pixel(g, x, y, px, py)) return 1;
  XSlot& s = xs.slot[g.no];
  xl->XSetForeground(xs.display, s.gc, xs.pixels[g.font_col]);
  const int len = static_cast<int>(std::strlen(text));
  // The image variant also paints the box behind the characters in the context's background, which
  // XOpenPort sets to black.
  if (g.text_bg != 0) xl->XDrawImageString(xs.display, s.window, s.gc, px, py, text, len);
  else xl->XDrawString(xs.display, s.window, s.gc, px, py, text, len);
  return 1;
}

// Redefines one entry of the shared table, so it affects later drawing in all windows. Components
// are 0 to 255, and the factor 257 maps 255 exactly to 65535.
int X_Color(int c, int r, int gr, int b) {
  if (xs.display == nullptr) return 0;
  xl->XFreeColors(xs.display, xs.colormap, &xs.pixels[c], 1, 0);
  XColor col{};
  col.red = static_cast<unsigned short>(r * 257);
  col.green = static_cast<unsigned short>(gr * 257);
  col.blue = static_cast<unsigned short>(b * 257);
  col.flags = DoRed | DoGreen | DoBlue;
  if (xl->XAllocColor(xs.display, xs.colormap, &col) == 0) {
    message("Grovix - krocol :  failure to allocate color !");
    return 0;
  }
  // XAllocColor writes back the intensities the screen really provides, so the table records those
  // and not the ones asked for.
  xs.red[c] = col.red;
  xs.green[c] = col.green;
  xs.blue[c] = col.blue;
  xs.pixels[c] = col.pixel;
  return 1;
}

int refuse(const std::string& text) {
  message(text);
  return 0;
}

// Checks a value and stores it in the Graph. Pen size, line style and copy mode reach an open
// window at once through apply_line, and the font through SelFont. Colours other than the
// background are picked up by the next drawing call, while position, size, caption and background
// are read when XOpenPort creates the window.
int XSettings(Graph& g, int key, const GxValue& value) {
  const int v = value.as_int();
  // The device array is ordered top, left, bottom, right, so these are the screen's width and
  // height in pixels.
  const int sw = static_cast<int>(g.device[3]), sh = static_cast<int>(g.device[2]);
  XSlot& s = xs.slot[g.no];
  const bool live = exists(g) && s.gc != nullptr;
  switch (key) {
    case 1:
      if (v < 0 || v > 2) return refuse(cformat("Grovix - kroset :  wrong value for PENSIZE  %d !", v));
      g.pen = v;
      if (live) apply_line(g);
      return 1;
    case 2:
      if (v < 0 || v > 2) return refuse(cformat("Grovix - kroset :  wrong value for FONTSIZE  %d !", v));
      g.font = v;
      // The size is kept even when there is no text font, but the caller is told 0.
      if (xs.fonttyp < 0) return 0;
      SelFont(g);
      return 1;
    case 3:
      if (v < 0 || v > 6) return refuse(cformat("Grovix - kroset :  unkown marker %d !", v));
      g.marker = v;
      return 1;
    case 8:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unkown pen-color %d !", v));
      g.pen_col = v;
      return 1;
    case 9:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unkown font-color %d !", v));
      g.font_col = v;
      return 1;
    case 10:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unkown marker-color %d !", v));
      g.marker_col = v;
      return 1;
    case 11:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unkown fill-color %d !", v));
      g.fill_col = v;
      return 1;
    case 32:
      if (v < 0 || v > sw) return refuse(cformat("Grovix - kroset :  wrong value for WDORGX  %d !", v));
      g.org_x = v;
      return 1;
    case 33:
      if (v < 0 || v > sh) return refuse(cformat("Grovix - kroset :  wrong value for WDORGY  %d !", v));
      g.org_y = v;
      return 1;
    case 34:
      // Checked against the origin in force now, so the origin has to be set first. On a screen
      // 1920 wide with org_x 1500, widths up to 420 are accepted.
      if (v < 0 || g.org_x + v > sw) return refuse(cformat("Grovix - kroset :  wrong value for WDWDTH  %d !", v));
      g.width = v;
      return 1;
    case 35:
      // org_y is the lower edge of the window, counted from the top of the screen, so the height
      // may not exceed it.
      if (v < 0 || v > g.org_y) return refuse(cformat("Grovix - kroset :  wrong value for WDHGHT  %d !", v));
      g.height = v;
      return 1;
    case 36:
      g.caption = value.s;
      return 1;
    case 39:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unkown background-color %d !", v));
      g.bg_col = v;
      return 1;
    case 40:
      if (v < 0 || v > 2) return refuse(cformat("Grovix - kroset :  unkown buffer status %d !", v));
      // Value 2 is a single flush and leaves the stored mode alone; 0 and 1 switch synchronous
      // operation off or on for buffering, which acts on the shared connection and thus on all
      // windows.
      if (v == 2) {
        xl->XFlush(xs.display);
      } else {
        g.buffer = v;
        xl->XSynchronize(xs.display, v == 0 ? True : False);
      }
      return 1;
    case 41:
      if (v < 0 || v > 1) return refuse(cformat("Grovix - kroset :  wrong value for FNTPROP %d !", v));
      g.text_bg = v;
      return 1;
    case 42:
      if (v < 0 || v > 6) return refuse(cformat("Grovix - kroset :  wrong value for LINESTYLE  %d !", v));
      g.line_style = v;
      if (live) apply_line(g);
      return 1;
    case 43:
      if (v < 0 || v > 1) return refuse(cformat("Grovix - kroset :  wrong value for COPYMODE  %d !", v));
      g.copy_mode = v;
      if (live) apply_line(g);
      return 1;
    default:
      return refuse(cformat("Grovix - kroset: unkown type %d !", key));
  }
}

int XNewPict(Graph& g) {
  if (exists(g)) xl->XClearWindow(xs.display, win_of(g));
  return 1;
}

// Waits until the window is reported fully visible, at most a few seconds
// (a window that another one covers would otherwise block for ever).
void wait_visible(Window w) {
  // The map request may still sit in Xlib's output buffer; unless it is sent, no visibility event
  // can come back.
  xl->XFlush(xs.display);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  XEvent ev;
  while (true) {
    while (xl->XCheckTypedWindowEvent(xs.display, w, VisibilityNotify, &ev))
      if (ev.xvisibility.state == VisibilityUnobscured) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // Sleeps until the server sends something or the time is up. Data of another kind wakes it
    // too, so the loop checks again and recomputes the remaining time.
    pollfd pfd{ConnectionNumber(xs.display), POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(left.count()));
  }
}

// Creates the window for a slot taken by XInit, using the settings gathered in the Graph. It
// returns 0 without a connection or when the slot already has a window, so a port cannot be opened
// twice.
int XOpenPort(Graph& g) {
  if (xs.display == nullptr) return 0;
  XSlot& s = xs.slot[g.no];
  if (s.window != 0) return 0;
  Display* d = xs.display;
  // XSettings accepts a width or height of 0, but the X server refuses windows without extent.
  const unsigned w = static_cast<unsigned>(std::max(g.width, 1));
  const unsigned h = static_cast<unsigned>(std::max(g.height, 1));
  // X wants the upper left corner while org_y is the lower edge, so height and a 31-pixel
  // allowance are subtracted: org_y 540 and height 493 give y = 16.
  s.window = xl->XCreateSimpleWindow(d, RootWindow(d, xs.screen), g.org_x, g.org_y - g.height - 31, w, h, 0,
                                 BlackPixel(d, xs.screen), xs.pixels[g.bg_col]);
  s.gc = xl->XCreateGC(d, s.window, 0, nullptr);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  xl->XSetWMHints(d, s.window, &hints);
  xl->XSetBackground(d, s.gc, BlackPixel(d, xs.screen));
  xl->XSetForeground(d, s.gc, WhitePixel(d, xs.screen));
  apply_line(g);
  xl->XSetFillRule(d, s.gc, WindingRule);
  xl->XStoreName(d, s.window, g.caption.c_str());
  xl->XSetIconName(d, s.window, g.caption.c_str());
  XSizeHints size{};
  // Marks position and size as chosen by the user, so that window managers tend to respect them
  // instead of placing the window themselves.
  size.flags = USPosition | USSize;
  size.x = g.org_x;
  size.y = g.org_y - g.height - 31;
  size.width = static_cast<int>(w);
  size.height = static_cast<int>(h);
  xl->XSetNormalHints(d, s.window, &size);
  // Must come before the mapping, or the visibility event that wait_visible looks for would not be
  // delivered.
  xl->XSelectInput(d, s.window, VisibilityChangeMask);
  xl->XMapRaised(d, s.window);
  wait_visible(s.window);
  XSetWindowAttributes attr{};
  // Asks the server to preserve covered contents, as this driver selects no expose events and does
  // not redraw.
  attr.backing_store = Always;
  xl->XChangeWindowAttributes(d, s.window, CWBackingStore, &attr);
  // Replaces the visibility mask by the two event kinds that drain, XWait and XString read.
  xl->XSelectInput(d, s.window, KeyPressMask | ButtonPressMask);
  g.ready = 1;
  if (xs.fonttyp >= 0) SelFont(g);
  xl->XFlush(d);
  return 1;
}

// Releases what the slot holds, testing each item, so it also works for a window that was never
// opened. The connection stays up for the other windows.
int XClose(Graph& g) {
  g.caption.clear();
  XSlot& s = xs.slot[g.no];
  if (xs.display != nullptr) {
    if (s.font != nullptr) xl->XFreeFont(xs.display, s.font);
    if (s.gc != nullptr) xl->XFreeGC(xs.display, s.gc);
    if (s.window != 0) xl->XDestroyWindow(xs.display, s.window);
    xl->XFlush(xs.display);
  }
  // Clears taken as well, which lets XInit hand the slot out again, and drops characters still
  // queued.
  s = XSlot{};
  g.ready = 0;
  return 1;
}

void enqueue(XSlot& s, int key) {
  // Control codes, and characters arriving when 80 are already held, are dropped.
  if (key >= 32 && key <= 127 && s.count < kQueue) s.queue[s.count++] = static_cast<char>(key);
}

// Character of a key press (0 when it yields none) and its key symbol.
int key_char(XKeyEvent& ev, KeySym& sym) {
  char buf[8] = {};
  const int n = xl->XLookupString(&ev, buf, sizeof buf, &sym, nullptr);
  // The signed cast makes codes above 127 negative, for example 233 becomes -23, so enqueue
  // rejects them while decode still sees a nonzero key.
  return n > 0 ? static_cast<signed char>(buf[0]) : 0;
}

// Packs an event into the library's codes: state is 4 for a key or 8 for a button, plus 1 with
// Shift and 2 with Control. Shift with the first mouse button thus gives state 9 and button 4.
void decode(const Graph& g, XEvent& ev, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  int px = 0, py = 0;
  unsigned mods = 0;
  if (ev.type == KeyPress) {
    KeySym sym = 0;
    key = key_char(ev.xkey, sym);
    state = 4;
    mods = ev.xkey.state;
    // X reports the modifiers as they were just before the event, so a press of Shift or Control
    // itself is recognised by its key symbol.
    if (key == 0) {
      if (sym == XK_Shift_L || sym == XK_Shift_R) state += 1;
      if (sym == XK_Control_L || sym == XK_Control_R) state += 2;
    }
    button = 0;
    px = ev.xkey.x;
    py = ev.xkey.y;
  } else {
    state = 8;
    mods = ev.xbutton.state;
    key = 0;
    button = ev.xbutton.button == Button2 ? 2 : ev.xbutton.button == Button3 ? 1 : 4;
    px = ev.xbutton.x;
    py = ev.xbutton.y;
  }
  if ((mods & ShiftMask) != 0) state += 1;
  if ((mods & ControlMask) != 0) state += 2;
  to_user(g, px, py, x, y);
}

// Reads the pending key and button presses; printable characters go to the
// queue.  True when there was one; EV holds the last.
bool drain(Graph& g, XEvent& last) {
  XSlot& s = xs.slot[g.no];
  XEvent ev;
  bool any = false;
  while (xl->XCheckWindowEvent(xs.display, s.window, KeyPressMask | ButtonPressMask, &ev)) {
    if (ev.type == KeyPress) {
      KeySym sym = 0;
      enqueue(s, key_char(ev.xkey, sym));
    }
    last = ev;
    any = true;
  }
  return any;
}

// Polls without blocking. Of several pending presses the last one is reported, but the printable
// characters of the earlier ones remain in the queue for XString.
int X_Event(Graph& g, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  state = button = key = 0;
  XEvent last{};
  if (!exists(g) || !drain(g, last)) {
    x.set(0);
    y.set(0);
    return 0;
  }
  decode(g, last, state, button, x, y, key);
  return 1;
}

int XWait(Graph& g, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  state = button = key = 0;
  if (!exists(g)) return 0;
  XSlot& s = xs.slot[g.no];
  xl->XSetInputFocus(xs.display, s.window, RevertToParent, CurrentTime);
  xl->XFlush(xs.display);
  XEvent ev;
  // Empties the backlog so that the blocking call below returns a press made from now on;
  // printable keys found here are still queued, and the event itself is overwritten.
  drain(g, ev);
  xl->XWindowEvent(xs.display, s.window, KeyPressMask | ButtonPressMask, &ev);
  if (ev.type == KeyPress) {
    KeySym sym = 0;
    enqueue(s, key_char(ev.xkey, sym));
  }
  decode(g, ev, state, button, x, y, key);
  return 1;
}

int XString(Graph& g, std::string& str, int& count) {
  XSlot& s = xs.slot[g.no];
  if (exists(g)) {
    XEvent ev;
    // Asks for key presses alone, so pending button presses stay available to X_Event.
    while (xl->XCheckWindowEvent(xs.display, s.window, KeyPressMask, &ev)) {
      KeySym sym = 0;
      enqueue(s, key_char(ev.xkey, sym));
    }
  }
  // An empty string is taken as a request for the full queue length; otherwise its present size
  // limits how much is returned.
  if (str.empty()) str.assign(kQueue, '\0');
  const int room = static_cast<int>(str.size());
  count = std::min(s.count, room);
  // Pads with NUL up to the string's size or 80. With "abc" queued and room for 2, the result is
  // "ab" and count 2; the queue is then emptied, so "c" is gone.
  for (int k = 0; k < std::min(room, kQueue); ++k) str[static_cast<std::size_t>(k)] = k < count ? s.queue[k] : '\0';
  s.count = 0;
  return 1;
}

// Draws the band shape: 1 is a line, 2 a rectangle, other values a circle around the first point
// with a cross through it. XGin calls it in exclusive-or mode, where a second call with the same
// points erases the first.
void figure(const XSlot& s, int geo, int x1, int y1, int x2, int y2) {
  Display* d = xs.display;
  if (geo == 1) {
    xl->XDrawLine(d, s.window, s.gc, x1, y1, x2, y2);
  } else if (geo == 2) {
    XPoint p[5] = {{static_cast<short>(x1), static_cast<short>(y1)}, {static_cast<short>(x2), static_cast<short>(y1)},
                   {static_cast<short>(x2), static_cast<short>(y2)}, {static_cast<short>(x1), static_cast<short>(y2)},
                   {static_cast<short>(x1), static_cast<short>(y1)}};
    xl->XDrawLines(d, s.window, s.gc, p, 5, CoordModeOrigin);
  } else {
    // The radius is the distance between the points, cut to whole pixels: (100,100) to (103,104)
    // gives 5, so the arc's box starts at (95,95) and is 10 wide. Arc angles are in 1/64 degree.
    const int r = static_cast<int>(std::hypot(static_cast<double>(x2 - x1), static_cast<double>(y2 - y1)));
    xl->XDrawArc(d, s.window, s.gc, x1 - r, y1 - r, static_cast<unsigned>(2 * r), static_cast<unsigned>(2 * r), 0,
             360 * 64);
    xl->XDrawLine(d, s.window, s.gc, x1 - r, y1, x1 + r, y1);
    xl->XDrawLine(d, s.window, s.gc, x1, y1 + r, x1, y1 - r);
  }
}

// Lets the user drag out a figure and returns its start and end in user coordinates. It blocks
// until a button is released and leaves the picture as it was.
int XGin(Graph& g, int geo, GxRealOut ox1, GxRealOut oy1, GxRealOut ox2, GxRealOut oy2) {
  if (!exists(g)) return 0;
  Display* d = xs.display;
  XSlot& s = xs.slot[g.no];
  xl->XFlush(d);
  const Cursor cursor = xl->XCreateFontCursor(d, XC_tcross);
  xl->XDefineCursor(d, s.window, cursor);
  // Changes the drawing context for the band; apply_line restores width, style and mode at the
  // end. The foreground needs no restoring because each drawing routine sets its own.
  xl->XSetLineAttributes(d, s.gc, 0, LineSolid, CapButt, JoinMiter);
  xl->XSetFunction(d, s.gc, GXxor);
  // Exclusive-or with black would leave the band invisible where black is
  // pixel 0; black xor white is visible on any background.
  unsigned long band = xs.pixels[0] ^ xs.pixels[1];
  if (band == 0) band = BlackPixel(d, xs.screen) ^ WhitePixel(d, xs.screen);
  xl->XSetForeground(d, s.gc, band);
  const long mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask;
  xl->XSelectInput(d, s.window, mask);
  XEvent ev;
  // Throws away presses and motion from before the call, which would otherwise start the figure at
  // an old position.
  while (xl->XCheckWindowEvent(d, s.window, ButtonPressMask | ButtonReleaseMask | Button1MotionMask, &ev)) {
  }
  xl->XWindowEvent(d, s.window, ButtonPressMask | Button1MotionMask, &ev);
  const int x1 = ev.type == MotionNotify ? ev.xmotion.x : ev.xbutton.x;
  const int y1 = ev.type == MotionNotify ? ev.xmotion.y : ev.xbutton.y;
  int x2 = x1, y2 = y1;
  figure(s, geo, x1, y1, x2, y2);
  while (true) {
    xl->XWindowEvent(d, s.window, Button1MotionMask | ButtonReleaseMask, &ev);
    const int nx = ev.type == MotionNotify ? ev.xmotion.x : ev.xbutton.x;
    const int ny = ev.type == MotionNotify ? ev.xmotion.y : ev.xbutton.y;
    if (nx != x2 || ny != y2) {
      // Erases with the old end point before it is changed; the erasing call must repeat exactly
      // the coordinates that were drawn.
      figure(s, geo, x1, y1, x2, y2);
      x2 = nx;
      y2 = ny;
      figure(s, geo, x1, y1, x2, y2);
    }
    if (ev.type == ButtonRelease) break;
  }
  // One last drawing removes the figure still on the screen.
  figure(s, geo, x1, y1, x2, y2);
  xl->XUndefineCursor(d, s.window);
  xl->XFreeCursor(d, cursor);
  apply_line(g);
  // Stops motion and release events. Keys typed during the drag were not consumed above and stay
  // pending for the other input routines.
  xl->XSelectInput(d, s.window, KeyPressMask | ButtonPressMask);
  xl->XFlush(d);
  to_user(g, x1, y1, ox1, oy1);
  to_user(g, x2, y2, ox2, oy2);
  return 1;
}

}  // namespace

// Connects to the display on first use, then takes a slot and fills the Graph with this driver's
// operations and defaults. No window appears yet, so settings can still be changed before
// XOpenPort.
int XInit(Graph& g) {
  if (xs.display == nullptr) {
    for (XSlot& s : xs.slot) s = XSlot{};
    if (xl == nullptr) {
      std::string why;
      xl = load_xlib(why);
      if (xl == nullptr) {
        message("Grovix - krowop :  Failure to load the X11 library (" + why + ") !");
        message("Grovix - krowop :  Failure to open display !");
        return 0;
      }
    }
    xs.display = xl->XOpenDisplay(nullptr);
    if (xs.display == nullptr) {
      message("Grovix - krowop :  Failure to open display !");
      return 0;
    }
    // Xlib's default handler would end the program on a protocol error.
    xl->XSetErrorHandler(ignore_error);
    xl->XSetIOErrorHandler(lost_display);
    xs.screen = DefaultScreen(xs.display);
    xs.colormap = DefaultColormap(xs.display, xs.screen);
    // Fonts and colours are set up once per connection; both need the display, and the colours
    // also need the colormap fetched just above.
    choose_fonts();
    allocate_colours();
  }
  int slot = -1;
  for (int k = 0; k < kSlots; ++k) {
    if (!xs.slot[k].taken) {
      slot = k;
      break;
    }
  }
  if (slot < 0) {
    message(cformat("Grovix - krowop :  More than %d windows !", kSlots));
    return 0;
  }
  xs.slot[slot] = XSlot{};
  xs.slot[slot].taken = true;
  Display* d = xs.display;
  const int sw = DisplayWidth(d, xs.screen), sh = DisplayHeight(d, xs.screen);
  g.ops.polyline = XPLine;
  g.ops.markers = XPMarker;
  g.ops.text = XText;
  g.ops.fill = XFill;
  g.ops.colour = X_Color;
  g.ops.settings = XSettings;
  g.ops.newpict = XNewPict;
  g.ops.openport = XOpenPort;
  g.ops.close = XClose;
  g.ops.gin = XGin;
  g.ops.event = X_Event;
  g.ops.wait = XWait;
  g.ops.string = XString;
  g.id = 4;
  g.no = slot;
  g.device[0] = 0;
  g.device[1] = 0;
  g.device[2] = sh;
  g.device[3] = sw;
  // Millimetres over ten times the pixels gives centimetres per pixel: 508 mm over 1920 pixels is
  // about 0.0265.
  g.cm_per_dev[0] = DisplayWidthMM(d, xs.screen) / (sw * 10.0);
  g.cm_per_dev[1] = DisplayHeightMM(d, xs.screen) / (sh * 10.0);
  g.dev_res = 1.0;
  // Default windows are squares a little under half the screen height: 1080 rows give s = 509 and
  // a side of 493.
  const int s = sh / 2 - 31;
  g.width = g.height = s - 16;
  // Four places in two columns at the right of the screen, filled upper right, upper left, lower
  // left, lower right. At 1920 by 1080, slot 0 starts at x = 1401 and slot 1 at 882; slot 4 uses
  // the place of slot 0 again.
  switch (slot % 4) {
    case 0: g.org_x = sw - s - 10, g.org_y = sh / 2; break;
    case 1: g.org_x = sw - 2 * s - 20, g.org_y = sh / 2; break;
    case 2: g.org_x = sw - 2 * s - 20, g.org_y = sh; break;
    default: g.org_x = sw - s - 10, g.org_y = sh; break;
  }
  g.pen = 0;
  g.line_style = 6;
  g.font = 1;
  g.text_bg = 0;
  g.marker = 1;
  g.pen_col = g.font_col = g.marker_col = g.fill_col = 1;
  g.bg_col = 0;
  g.prec = 4;
  g.buffer = 1;
  g.copy_mode = 0;
  g.caption = "Grovix";
  // Column 1 matches the default g.font set above; SelFont updates the name when a font is loaded.
  g.font_name = xs.fonttyp >= 0 ? kFontName[xs.fonttyp][1] : "";
  return 1;
}

unsigned long x_window_id(int no) { return no >= 0 && no < kSlots ? xs.slot[no].window : 0; }

// Server resources are released while the connection is still open, then the records are cleared.
// The loaded library in xl is kept, so the next XInit only has to reconnect and set up fonts and
// colours again.
void x_reset() {
  if (xs.display != nullptr) {
    for (XSlot& s : xs.slot) {
      if (s.font != nullptr) xl->XFreeFont(xs.display, s.font);
      if (s.gc != nullptr) xl->XFreeGC(xs.display, s.gc);
      if (s.window != 0) xl->XDestroyWindow(xs.display, s.window);
    }
    if (xs.mrk_font != nullptr) xl->XFreeFont(xs.display, xs.mrk_font);
    xl->XCloseDisplay(xs.display);
  }
  xs.display = nullptr;
  for (XSlot& s : xs.slot) s = XSlot{};
  xs.fonttyp = -1;
  xs.mrk_font = nullptr;
  xs.mrk_fonttyp = -1;
  xs.pt.clear();
}

}  // namespace diviva::grovix_detail
