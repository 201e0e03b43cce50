// PostScript driver: portrait pages (type 1), landscape pages (type 6) and
// pictures for inclusion in other documents (type 7), written line by line
// in page coordinates (points) with a small prolog of abbreviations; the
// bounding box is filled in when the file is closed.

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "diviva/grovix/window.h"

namespace diviva::grovix_detail {

namespace {

constexpr int kSlots = 16;

struct Slot {
  bool taken = false;
  double minx = 999, miny = 999, maxx = -1, maxy = -1;
  long bbox_pos = 0;
  int save_col = -1;  // last colour written into this slot's file
};

struct PsState {
  Slot slot[kSlots];
  float red[kNumColours], green[kNumColours], blue[kNumColours];
  PsState() { reset_colours(); }
  void reset_colours() {
    for (int c = 0; c < kNumColours; ++c) {
      int r = 0, g = 0, b = 0;
      if (c >= 8 && c <= 31) {
        red[c] = green[c] = blue[c] = static_cast<float>(c - 8) / 23.0F;
        continue;
      }
      default_rgb(c, r, g, b);
      red[c] = static_cast<float>(r) / 255.0F;
      green[c] = static_cast<float>(g) / 255.0F;
      blue[c] = static_cast<float>(b) / 255.0F;
    }
  }
};

PsState ps;

std::string login_override;
std::string date_override;

constexpr double kLineWidth[3] = {0.01, 0.6, 1.5};
constexpr double kFontSize[3] = {8, 10, 12};
const char* const kPattern[7] = {"1 2", "1 4", "3 3", "6 3", "5 3 1 3", "5 3 1 3 1 3", ""};
const char* const kMarker[7] = {"", "MK1", "MK2", "MK3", "MK4", "MK5", "MK6"};

const char* const kProlog[18] = {
    "/NP {newpath} def",
    "/M  {moveto} def",
    "/L  {lineto} def",
    "/F  {fill} def",
    "/R  {rotate} def",
    "/SL {setlinewidth} def",
    "/SD {setdash} def",
    "/SF {findfont exch scalefont setfont} def",
    "/H  {/Helvetica} def",
    "/SC {setrgbcolor} def",
    "/S  {stroke} def",
    "/SH {show} def",
    "/MK1  {10 /Times-Roman SF (*) stringwidth pop 0.49 mul neg -4.9 rmoveto (*) SH} def",
    "/MK2  {10 /Symbol SF (\\264) stringwidth pop 0.5 mul neg -2.7 rmoveto (\\264) SH} def",
    "/MK3  {10 /Times-Roman SF (+) stringwidth pop 0.5 mul neg -2.5 rmoveto (+) SH} def",
    "/MK4  {10 /Times-Roman SF(\\267) stringwidth pop 0.5 mul neg -3.3 rmoveto (\\267) SH} def",
    "/MK5  {10 /Symbol SF(\\304) stringwidth pop 0.5 mul neg -3.5 rmoveto (\\304) SH} def",
    "/MK6  {10 /Symbol SF(\\305) stringwidth pop 0.5 mul neg -3.5 rmoveto (\\305) SH} def",
};

void put(Graph& g, const std::string& line) {
  std::fputs(line.c_str(), g.file);
  std::fputc('\n', g.file);
}

// Page point of a user point.
void page_point(const Graph& g, double x, double y, double& px, double& py) {
  if (g.id == 6) {
    px = g.org_x - (g.sy * y + g.ty);
    py = g.sx * x + g.tx + g.org_y;
  } else {
    px = g.sx * x + g.tx + g.org_x;
    py = g.sy * y + g.ty + g.org_y;
  }
}

void add_to_box(const Graph& g, double x, double y) {
  Slot& s = ps.slot[g.no];
  if (x < s.minx) s.minx = x;
  if (x > s.maxx) s.maxx = x;
  if (y < s.miny) s.miny = y;
  if (y > s.maxy) s.maxy = y;
}

void colour_line(Graph& g, int c) {
  Slot& s = ps.slot[g.no];
  if (c == s.save_col || c < 0 || c >= kNumColours) return;
  put(g, cformat(" %.4f %.4f %.4f SC", ps.red[c], ps.green[c], ps.blue[c]));
  s.save_col = c;
}

// Five-point path, each coordinate rounded to single precision.
void frame_path(Graph& g, const double (&pts)[5][2], const char* end) {
  for (int k = 0; k < 5; ++k) {
    const double x = static_cast<float>(pts[k][0]);
    const double y = static_cast<float>(pts[k][1]);
    put(g, cformat(k == 0 ? "NP %f %f M" : "%f %f L", x, y));
  }
  put(g, end);
}

void write_frame(Graph& g) {
  const double x0 = g.org_x, y0 = g.org_y, w = g.width, h = g.height;
  if (g.id == 6) {
    const double clip[5][2] = {{x0 + 0.8, y0 - 0.8},
                               {x0 + 0.8, y0 + w + 0.5},
                               {x0 - h - 0.6, y0 + w + 0.5},
                               {x0 - h - 0.6, y0 - 0.8},
                               {x0 + 0.8, y0 - 0.8}};
    frame_path(g, clip, "clip");
    colour_line(g, g.bg_col);
    const double box[5][2] = {{x0, y0}, {x0, y0 + w}, {x0 - h, y0 + w}, {x0 - h, y0}, {x0, y0}};
    frame_path(g, box, "F");
    g.lines += 13;
  } else {
    const double clip[5][2] = {{x0 - 0.6, y0 - 0.8},
                               {x0 + w + 0.8, y0 - 0.8},
                               {x0 + w + 0.8, y0 + h + 0.5},
                               {x0 - 0.6, y0 + h + 0.5},
                               {x0 - 0.6, y0 - 0.8}};
    frame_path(g, clip, "clip");
    g.lines += 6;
    const int c = g.bg_col;
    if (ps.red[c] != 1.0F || ps.green[c] != 1.0F || ps.blue[c] != 1.0F) {
      colour_line(g, c);
      frame_path(g, clip, "F");
      g.lines += 7;
    }
  }
  g.clip_pending = 0;
}

// Frame when pending; false when no file is open.
bool begin_drawing(Graph& g) {
  if (g.file == nullptr) return false;
  if (g.clip_pending != 0) write_frame(g);
  return true;
}

std::string escape(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '(' || *p == ')' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

// A value of the bounding box in seven characters.
double box_value(double v) { return std::clamp(v, -999.99, 9999.99); }

int path(Graph& g, GxReals x, GxReals y, int n, int colour, const char* end, bool box) {
  if (!begin_drawing(g)) return 0;
  if (n <= 0) return 1;
  colour_line(g, colour);
  for (int i = 0; i < n; ++i) {
    double px = 0, py = 0;
    page_point(g, x[i], y[i], px, py);
    put(g, cformat(i == 0 ? "NP %.3f %.3f M" : "%.3f %.3f L", px, py));
    if (box) add_to_box(g, px, py);
  }
  put(g, end);
  g.lines += n + 2;
  return 1;
}

int PSPLine(Graph& g, GxReals x, GxReals y, int n) { return path(g, x, y, n, g.pen_col, "S", true); }
int PSFill(Graph& g, GxReals x, GxReals y, int n) { return path(g, x, y, n, g.fill_col, "F", false); }

int PSPMarker(Graph& g, GxReals x, GxReals y, int n) {
  if (!begin_drawing(g)) return 0;
  if (n <= 0) return 1;
  colour_line(g, g.marker_col);
  for (int i = 0; i < n; ++i) {
    double px = 0, py = 0;
    page_point(g, x[i], y[i], px, py);
    put(g, cformat("%.3f %.3f M %s", px, py, kMarker[g.marker]));
  }
  put(g, cformat("%.4f %s SF", kFontSize[g.font], g.font_name.c_str()));
  g.lines += n + 2;
  return 1;
}

int PSString(Graph& g, double x, double y, const char* text) {
  if (!begin_drawing(g)) return 0;
  colour_line(g, g.font_col);
  double px = 0, py = 0;
  page_point(g, x, y, px, py);
  const std::string t = escape(text);
  if (g.id == 6) put(g, cformat("%.3f %.3f M 90 R (%s) SH -90 R", px, py, t.c_str()));
  else put(g, cformat("%.3f %.3f M (%s) SH", px, py, t.c_str()));
  add_to_box(g, px, py);
  g.lines += 2;
  return 1;
}

int PSColor(int c, int r, int gr, int b) {
  ps.red[c] = static_cast<float>(r) / 255.0F;
  ps.green[c] = static_cast<float>(gr) / 255.0F;
  ps.blue[c] = static_cast<float>(b) / 255.0F;
  // A redefined colour must be written again before its next use.
  for (Slot& s : ps.slot)
    if (s.save_col == c) s.save_col = -1;
  return 1;
}

int PSNewPict(Graph& g) {
  if (g.file == nullptr) return 1;
  if (g.id == 7) {
    message("Grovix - kroclr :  not possible on TEX-files !");
    return 0;
  }
  put(g, "showpage");
  ++g.page;
  put(g, cformat("%%%%Page ? %d", g.page));
  ps.slot[g.no].save_col = -1;  // showpage resets the graphics state
  g.lines += 2;
  write_frame(g);
  return 1;
}

int PSOpenPort(Graph& g) {
  if (g.file != nullptr) return 0;
  g.file = std::fopen(g.file_name.c_str(), "wb");
  if (g.file == nullptr) {
    message(cformat("Grovix - krowop :  Can not open file '%s' !", g.file_name.c_str()));
    return 0;
  }
  Slot& s = ps.slot[g.no];
  s.minx = s.miny = 999;
  s.maxx = s.maxy = -1;
  s.save_col = -1;
  put(g, "%!PS-Adobe-1.0");
  put(g, "%%Title: " + g.file_name);
  put(g, "%%Creator: Grovix");
  put(g, "%%For: " + header_login());
  put(g, "%%CreationDate: " + header_date());
  put(g, "%%Pages: (atend)");
  put(g, "%%DocumentFonts: Times-Roman Symbol");
  std::fputs("%%BoundingBox:", g.file);
  s.bbox_pos = std::ftell(g.file);
  put(g, cformat("%7.2f %7.2f %7.2f %7.2f", 0.0, 0.0, 0.0, 0.0));
  put(g, "%%EndComments");
  for (const char* line : kProlog) put(g, line);
  put(g, "%%EndProlog");
  put(g, "%%Page ? 1");
  put(g, cformat("%.4f SL", kLineWidth[g.pen]));
  put(g, cformat("%.4f %s SF", kFontSize[g.font], g.font_name.c_str()));
  put(g, "2 setlinejoin");
  g.lines = 32;
  g.page = 1;
  g.clip_pending = 1;
  g.ready = 1;
  return 1;
}

// Finishes the open file; the slot stays with the window.
void finish_file(Graph& g) {
  if (g.ready != 0 && g.file != nullptr) {
    if (g.id != 7) put(g, "showpage");
    put(g, "%%Trailer");
    put(g, cformat("%%%%Pages: %d", g.page));
    std::fflush(g.file);
    const Slot& s = ps.slot[g.no];
    if (std::fseek(g.file, s.bbox_pos, SEEK_SET) == 0) {
      const std::string box = cformat("%7.2f %7.2f %7.2f %7.2f", box_value(s.minx), box_value(s.miny),
                                      box_value(s.maxx), box_value(s.maxy));
      std::fputs(box.c_str(), g.file);
    }
    std::fclose(g.file);
    g.file = nullptr;
    g.lines += 4;
    message(cformat("Grovix - krowcl :  %d lines written to Postscript file '%s' !", g.lines,
                    g.file_name.c_str()));
    g.ready = 0;
  }
  if (g.file != nullptr) std::fclose(g.file);
  g.file = nullptr;
  g.ready = 0;
  g.lines = 0;
  g.page = 1;
}

int PSClose(Graph& g) {
  finish_file(g);
  if (g.no >= 0 && g.no < kSlots) ps.slot[g.no].taken = false;
  return 1;
}

int PSGin(Graph&, int, GxRealOut, GxRealOut, GxRealOut, GxRealOut) { return 0; }
int PSEvent(Graph&, int&, int&, GxRealOut, GxRealOut, int&) { return 0; }

int refuse(const std::string& text) {
  message(text);
  return 0;
}

int PSSettings(Graph& g, int key, const GxValue& value) {
  if (key == 38) {
    if (g.file != nullptr) finish_file(g);
    g.file_name = value.s;
    return PSOpenPort(g);
  }
  if (g.ready == 0 && PSOpenPort(g) == 0) return 0;
  const int v = value.as_int();
  const double right = g.device[3], top = g.device[0];
  switch (key) {
    case 1:
      if (v < 0 || v > 2) return refuse(cformat("Grovix - kroset :  wrong value for PENSIZE %d !", v));
      g.pen = v;
      put(g, cformat("%.4f SL", kLineWidth[v]));
      ++g.lines;
      return 1;
    case 2:
      if (v < 0 || v > 2) return refuse(cformat("Grovix - kroset :  wrong value for FONTSIZE %d !", v));
      g.font = v;
      put(g, cformat("%.4f %s SF", kFontSize[v], g.font_name.c_str()));
      ++g.lines;
      return 1;
    case 3:
      if (v < 0 || v > 6) return refuse(cformat("Grovix - kroset: unknown marker %d !", v));
      g.marker = v;
      return 1;
    case 8:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unknown pencolor %d !", v));
      g.pen_col = v;
      return 1;
    case 9:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unknown fontcolor %d !", v));
      g.font_col = v;
      return 1;
    case 10:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unknown markercolor %d !", v));
      g.marker_col = v;
      return 1;
    case 11:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unknown gray %d !", v));
      g.fill_col = v;
      return 1;
    case 32:
      if (v < 0 || v > right) return refuse(cformat("Grovix - kroset :  wrong value for WDORGX  %d !", v));
      g.org_x = v;
      return 1;
    case 33:
      if (v < 0 || v > top) return refuse(cformat("Grovix - kroset :  wrong value for WDORGY  %d !", v));
      g.org_y = v;
      return 1;
    case 34: {
      const bool ok = v >= 0 && (g.id == 6 ? g.org_y + v <= top : g.org_x + v <= right);
      if (!ok) return refuse(cformat("Grovix - kroset :  wrong value for WDWDTH  %d !", v));
      g.width = v;
      return 1;
    }
    case 35: {
      const bool ok = v >= 0 && (g.id == 6 ? g.org_x - v >= 0 : g.org_y + v <= top);
      if (!ok) return refuse(cformat("Grovix - kroset :  wrong value for WDHGHT  %d !", v));
      g.height = v;
      return 1;
    }
    case 36:
    case 41:
      return 0;
    case 39:
      if (v < 0 || v > 95) return refuse(cformat("Grovix - kroset :  unknown backgroundcolor %d !", v));
      g.bg_col = v;
      return 1;
    case 40:
      return refuse("Grovix - kroset :  BUFFER only on X11 !");
    case 42:
      if (v < 0 || v > 6) return refuse(cformat("Grovix - kroset :  wrong value for LINESTYLE %d !", v));
      g.line_style = v;
      put(g, cformat("[%s] 0 SD", kPattern[v]));
      ++g.lines;
      return 1;
    default:
      return refuse(cformat("Grovix - kroset :  unkown type %d !", key));
  }
}

}  // namespace

int PSInit(Graph& g, int type) {
  int slot = -1;
  for (int k = 0; k < kSlots; ++k) {
    if (!ps.slot[k].taken) {
      slot = k;
      break;
    }
  }
  if (slot < 0) {
    message(cformat("Grovix - krowop :  More then %d postscript files !", kSlots));
    return 0;
  }
  Slot& s = ps.slot[slot];
  s.taken = true;
  s.minx = s.miny = 999;
  s.maxx = s.maxy = -1;
  s.save_col = -1;
  g.ops.polyline = PSPLine;
  g.ops.markers = PSPMarker;
  g.ops.text = PSString;
  g.ops.fill = PSFill;
  g.ops.colour = PSColor;
  g.ops.settings = PSSettings;
  g.ops.newpict = PSNewPict;
  g.ops.openport = PSOpenPort;
  g.ops.close = PSClose;
  g.ops.gin = PSGin;
  g.ops.event = PSEvent;
  g.ops.wait = PSEvent;
  g.ops.string = nullptr;
  g.id = type;
  g.no = slot;
  g.file_name = cformat("grovi_%d.ps", slot + 1);
  g.file = nullptr;
  g.device[0] = 840.6;
  g.device[1] = 0;
  g.device[2] = 0;
  g.device[3] = 593.8;
  g.cm_per_dev[0] = g.cm_per_dev[1] = 0.035277778;
  g.dev_res = 0.24;
  if (type == 1) {
    g.org_x = 56, g.org_y = 56, g.width = 494, g.height = 727;
  } else if (type == 6) {
    g.org_x = 551, g.org_y = 56, g.width = 727, g.height = 494;
  } else {
    g.org_x = 0, g.org_y = 0, g.width = 593, g.height = 840;
  }
  g.font_name = std::string(1, 'H');  // move, not a copy GCC 12 misjudges
  g.caption = std::string("Grovix");
  g.pen = 0;
  g.line_style = 6;
  g.font = 1;
  g.marker = 1;
  g.pen_col = g.font_col = g.marker_col = g.fill_col = 0;
  g.bg_col = 1;
  g.prec = 4;
  g.clip_pending = 1;
  g.page = 1;
  g.lines = 0;
  return 1;
}

void ps_reset() {
  ps = PsState();
  login_override.clear();
  date_override.clear();
}

std::string header_login() {
  if (!login_override.empty()) return login_override;
  char buf[256] = {};
  if (getlogin_r(buf, sizeof buf) == 0 && buf[0] != '\0') return buf;
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "unknown";
}

std::string header_date() {
  if (!date_override.empty()) return date_override;
  static const char* const wday[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const mon[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return cformat("%.3s %.3s%3d %.2d:%.2d:%.2d %d", wday[t.tm_wday % 7], mon[t.tm_mon % 12], t.tm_mday, t.tm_hour,
                 t.tm_min, t.tm_sec, 1900 + t.tm_year);
}

}  // namespace diviva::grovix_detail

namespace diviva {

void grovix_set_header_fields(std::string_view login, std::string_view date) {
  grovix_detail::login_override = std::string(login);
  grovix_detail::date_override = std::string(date);
}

}  // namespace diviva
