// The engine's plot routines on top of the window library: the labelled
// axis, curves y(x), variables of a one-dimensional table against another
// and the coloured cells of a two-dimensional table, each with an optional
// interactive menu and a rubber-band zoom into a second window.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/grovix/grovix.h"
#include "diviva/grovix/window.h"
#include "diviva/util/util.h"

namespace diviva {

namespace fio = diviva::fortio;
using grovix_detail::cformat;
using grovix_detail::message;

namespace {

// Values a plot routine keeps between its calls.
struct PlotState {
  int idscr = -1;
  int nonew = -1;
  bool zoom = false;
  float xmi = 0, xma = 0, ymi1 = 0, yma1 = 0, ymi2 = 0, yma2 = 0;
  int state = 0, button = 0, key = 0;
  float ex = 0, ey = 0;
  int nopl = 0;  // gx3dpl's own window number
  // The screen window could not be made and the plot went to the PostScript
  // file instead: nobody can answer a menu there, so the call ends as a
  // non-interactive one and the file is finished.
  bool file_instead = false;
};

PlotState curve_state;
PlotState table1_state;
PlotState table2_state;

struct Switches {
  bool add = false, inter = false, scal = false, postsc = false;
};

Switches read_switches(std::string_view swa, std::string_view swi, std::string_view sws, std::string_view swp) {
  return {equsym(1, swa, "A"), equsym(1, swi, "I"), equsym(1, sws, "S"), equsym(1, swp, "P")};
}

[[noreturn]] void fatal(std::string_view format) {
  fio::write(6, format);
  fio::stop(1);
}

void put_line(int id, int no, float x1, float y1, float x2, float y2) {
  const float xs[2] = {x1, x2}, ys[2] = {y1, y2};
  kropl(id, no, 1, xs, ys, 2);
}

using fio::padded;

// Creates the plot window (PostScript file "Postscript_9" or an X11 window).
// An X11 window that cannot be made (no display) gives way to the
// PostScript file.  False when no window could be made at all.
bool create_window(PlotState& st, bool postsc, int& no, const char* routine) {
  st.zoom = false;
  st.nonew = -1;
  st.file_instead = false;
  int type = postsc ? 7 : 5;
  int nn = 0;
  if (krowop(type, nn) == 0 && !postsc) {
    message(cformat("Grovix - %s :  no X11 window, the plot goes to the PostScript file 'Postscript_9' !", routine));
    type = 7;
    postsc = true;
    st.file_instead = true;
    if (krowop(type, nn) == 0) type = -1;
  }
  if (type == -1) {
    message(cformat("Grovix - %s :  no plot window could be created !", routine));
    st.idscr = -1;
    return false;
  }
  st.idscr = type;
  no = nn;
  const int id = st.idscr;
  if (id != 4) {
    kroset(id, no, 1, 38, GxValue("Postscript_9"));
    kroset(id, no, 1, 32, GxValue(20));
    kroset(id, no, 1, 33, GxValue(20));
  } else {
    kroset(id, no, 1, 36, GxValue("Output Window"));
    kroset(id, no, 1, 32, GxValue(500));
    kroset(id, no, 1, 33, GxValue(830));
  }
  kroset(id, no, 1, 34, GxValue(600));
  kroset(id, no, 1, 35, GxValue(370));
  kroset(id, no, 1, 20, GxValue(0.0F));
  kroset(id, no, 1, 21, GxValue(0.0F));
  kroset(id, no, 1, 22, GxValue(1.0F));
  kroset(id, no, 1, 23, GxValue(1.0F));
  return true;
}

// Colours 62 and 63, the axis colours and the window's background.
void setup_colours(const PlotState& st, int no, bool fixed_colours) {
  const int id = st.idscr;
  krocol(id, 62, 255, 222, 173);
  krocol(id, 63, 70, 0, 0);
  if (fixed_colours || id == 4) {
    bicol.icol[0] = 0;
    bicol.icol[1] = 1;
  } else {
    bicol.icol[0] = 1;
    bicol.icol[1] = 63;
  }
  kroset(id, no, 1, 39, GxValue(fixed_colours ? 1 : bicol.icol[1]));
  kroset(id, no, 1, 37, GxValue(0));
}

void legend_header(const PlotState& st, int no) {
  const int id = st.idscr;
  kroset(id, no, 1, 11, GxValue(bicol.icol[1]));
  const float xs[5] = {0.74F, 0.95F, 0.95F, 0.74F, 0.74F};
  const float ys[5] = {0.9F, 0.9F, 1.0F, 1.0F, 0.9F};
  krofl(id, no, 1, xs, ys, 5);
  kroset(id, no, 1, 9, GxValue(bicol.icol[0]));
}

int curve_colour(int i) { return 2 + (i - 1) % 4; }
int curve_marker(int i) {
  static constexpr int list[6] = {4, 3, 1, 2, 5, 6};
  return list[((i - 1) / 4) % 6];
}

const char* const kScaleLabel[6] = {"        ", "*10     ", "*100    ", "*1000   ", "*10000  ", "*100000 "};

// Scale factor of a curve whose range is vmin..vmax on an axis ymi..yma.
int scale_exponent(bool scal, float ymi, float yma, double vmin, double vmax, float& s) {
  s = 1.0F;
  int e = 0;
  if (!scal) return 0;
  float p = 1.0F;
  for (int j = 0; j <= 5; ++j) {
    if (static_cast<double>(ymi) <= static_cast<double>(p) * vmin &&
        static_cast<double>(p) * vmax <= static_cast<double>(yma)) {
      s = p;
      e = j;
    }
    p *= 10.0F;
  }
  return e;
}

// Position 0.12 + 0.48 (v - lo)/(hi - lo) (or 0.1 + 0.8 ...) in single
// precision; a range of zero width puts every point at the start.
float position(float base, float span, double v, float lo, float hi) {
  float d = hi - lo;
  if (d == 0.0F) d = 1.0F;
  return static_cast<float>(static_cast<double>(base) +
                            static_cast<double>(span) * (v - static_cast<double>(lo)) / static_cast<double>(d));
}

// Legend row of curve I with its marker and line.
void legend_row(const PlotState& st, int no, int i, std::string_view name, int expo, bool twoplo, bool left) {
  const int id = st.idscr;
  const float yot = 0.9F - 0.06F * static_cast<float>(i);
  const int col = curve_colour(i);
  kroset(id, no, 1, 9, GxValue(col));
  kroset(id, no, 1, 8, GxValue(col));
  krotx(id, no, 1, 0.77F, yot, name);
  krotx(id, no, 1, 0.89F, yot, kScaleLabel[expo]);
  if (twoplo) krotx(id, no, 1, 0.97F, yot, left ? "y1" : "y2");
  kroset(id, no, 1, 1, GxValue(0));
  kroset(id, no, 1, 42, GxValue(6));
  kroset(id, no, 1, 3, GxValue(curve_marker(i)));
  kroset(id, no, 1, 10, GxValue(col));
  const float mx[1] = {0.74F}, my[1] = {yot};
  kropm(id, no, 1, mx, my, 1);
  put_line(id, no, 0.725F, yot, 0.755F, yot);
}

// Number of a variable given by the user; VMAXV the largest allowed (0 = no
// limit known).
bool valid_variable(int v, int vmaxv) { return v >= 1 && (vmaxv <= 0 || v <= vmaxv); }

// Axis ranges of the curves: computed ranges are returned in VMIN/VMAX.
template <class Value>
void y_ranges(PlotState& st, int ncurv, const int* icurv, int n, Value value, double* vmin, double* vmax, int vlimit) {
  st.ymi1 = st.ymi2 = 1e30F;
  st.yma1 = st.yma2 = -1e30F;
  for (int i = 0; i < ncurv; ++i) {
    const int v = std::abs(icurv[i]);
    if (!valid_variable(v, vlimit)) continue;  // no such variable
    if (std::abs(vmin[v - 1] - vmax[v - 1]) < 1e-30 && n > 0) {
      double lo = value(v, 1), hi = lo;
      for (int k = 2; k <= n; ++k) {
        lo = std::min(lo, value(v, k));
        hi = std::max(hi, value(v, k));
      }
      vmin[v - 1] = lo;
      vmax[v - 1] = hi;
    }
    const float lo = static_cast<float>(vmin[v - 1]), hi = static_cast<float>(vmax[v - 1]);
    if (icurv[i] > 0) {
      st.ymi1 = std::min(st.ymi1, lo);
      st.yma1 = std::max(st.yma1, hi);
    } else {
      st.ymi2 = std::min(st.ymi2, lo);
      st.yma2 = std::max(st.yma2, hi);
    }
  }
}

// Colour of the scale 32-60 for a value 0-1; a value outside gives a
// number outside the table, which the driver refuses with its message.
int scale_colour(float u) {
  const float v = std::isfinite(u) ? std::clamp(28.0F * u, -1000.0F, 1000.0F) : -1000.0F;
  return 32 + static_cast<int>(v);
}

enum class MenuChoice { done, zoomed, new_plot };

// Clears and closes the plot window with its zoom window.
void close_plot(PlotState& st, int no, int& nplot) {
  kroclr(st.idscr, no, 1);
  krowcl(st.idscr, no, 1);
  st.zoom = false;
  nplot = -1;
}

// Rubber-band zoom into the zoom window; false when it cannot be done.
bool zoom(PlotState& st, int no) {
  const int id = st.idscr;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (krogin(id, no, 2, x1, y1, x2, y2) == 0) return false;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  bool fresh = false;
  if (!st.zoom) {
    int type = id, nn = 0;
    if (krowop(type, nn) == 0) return false;
    st.nonew = nn;
    st.zoom = true;
    fresh = true;
  } else {
    kroclr(id, st.nonew, 1);
  }
  kroset(id, st.nonew, 1, 36, GxValue("Zoom Window"));
  kroset(id, st.nonew, 1, 20, GxValue(x1));
  kroset(id, st.nonew, 1, 22, GxValue(x2));
  kroset(id, st.nonew, 1, 21, GxValue(y1));
  kroset(id, st.nonew, 1, 23, GxValue(y2));
  kroset(id, st.nonew, 1, 37, GxValue(0));
  // One association is enough: every zoom reuses the same zoom window.
  if (fresh) kroadd(id, no, id, st.nonew);
  kroset(id, no, 1, 39, GxValue(bicol.icol[1]));
  kroset(id, no, 1, 8, GxValue(bicol.icol[0]));
  const float xs[5] = {x1, x2, x2, x1, x1}, ys[5] = {y1, y1, y2, y2, y1};
  kropl(id, no, 1, xs, ys, 5);
  return true;
}

// Waits for the user (interactive mode): End, Quit, New Plot (table plots
// only), a key, or a button press that zooms.
MenuChoice menu(PlotState& st, int no, int& nplot, bool add, bool table) {
  const int id = st.idscr;
  kroset(id, no, 1, 9, GxValue(bicol.icol[0]));
  const float xm = table ? 0.9F : 0.95F;
  krotx(id, no, 1, xm, 0.965F, table ? "End     " : "End ");
  krotx(id, no, 1, xm, 0.935F, table ? "Quit    " : "Quit");
  if (table) krotx(id, no, 1, xm, 0.905F, "New Plot");
  const int got = krowt(id, no, st.state, st.button, st.ex, st.ey, st.key);
  const float x = st.ex, y = st.ey;
  if (x > xm && y > 0.965F) {
    if (!add) close_plot(st, no, nplot);
    return MenuChoice::done;
  }
  if (x > xm && y > 0.935F && y <= 0.965F) {
    if (!add) nplot = -1;
    return MenuChoice::done;
  }
  if (table && x > xm && y > 0.905F && y <= 0.935F) return MenuChoice::new_plot;
  if (st.state < 8) return MenuChoice::done;
  // A button press zooms; without an event (a window that has none) the
  // routine returns rather than zoom for ever.
  if (got == 0 || !zoom(st, no)) return MenuChoice::done;
  return MenuChoice::zoomed;
}

bool answer(std::initializer_list<fio::InArg> items) {
  const fio::IoStat stat = fio::read(5, "*", items);
  if (stat != fio::IoStat::ok) {
    fio::write(6, "(' ERROR READING THE ANSWER FROM STANDARD INPUT')");
    fio::stop(1);
  }
  return true;
}


void ask_table1(int& nxcor, int& ncurv, int* icurv, int vmaxv) {
  while (true) {
    fio::write(fio::star, "*", {" enter x-coordinate "});
    answer({nxcor});
    fio::write(fio::star, "*", {" enter number of plotting variables "});
    answer({ncurv});
    if (ncurv < 0) ncurv = 0;
    fio::write(fio::star, "*", {" enter plotting variables "});
    if (ncurv > 0) answer({std::span<int>(icurv, static_cast<std::size_t>(ncurv))});
    bool ok = valid_variable(nxcor, vmaxv);
    for (int i = 0; i < ncurv; ++i) ok = ok && valid_variable(std::abs(icurv[i]), vmaxv);
    if (ok) return;
    fio::write(fio::star, "*", {" variable number out of range, enter again "});
  }
}

void ask_table2(const char* question, int* ipv, int vmaxv) {
  while (true) {
    fio::write(fio::star, "*", {question});
    answer({std::span<int>(ipv, 3)});
    bool ok = true;
    for (int k = 0; k < 3; ++k) ok = ok && valid_variable(std::abs(ipv[k]), vmaxv);
    if (ok) return;
    fio::write(fio::star, "*", {" variable number out of range, enter again "});
  }
}

}  // namespace

namespace grovix_detail {

void plots_reset() {
  curve_state = PlotState{};
  table1_state = PlotState{};
  table2_state = PlotState{};
}

}  // namespace grovix_detail

// ---- Tick labels ----------------------------------------------------------------------

// Single precision throughout: the mantissa is cut, not rounded, after the
// nudge 0.00051 that keeps values such as 2.5 from showing as 2.49.
void numana(float x, float& mant, int& iexp, std::string& sign, std::string& text, int& ltext) {
  sign = x < 0.0F ? "-" : " ";
  const float a = std::abs(x);
  float e = 0.0F;
  iexp = 0;
  if (a != 0.0F) {
    e = std::log10(a);
    iexp = std::isfinite(e) ? static_cast<int>(std::trunc(e)) : 0;
  }
  float p = 1.0F;
  for (int i = 0; i < std::abs(iexp); ++i) p *= 10.0F;
  const float scale = iexp < 0 ? 1.0F / p : p;
  if (scale != 0.0F && std::isfinite(scale)) {
    mant = a / scale;
  } else {
    // Subnormal values: 10**IEXP lies below the single-precision range.
    mant = static_cast<float>(static_cast<double>(a) * std::pow(10.0, -iexp));
  }
  if (e != 0.0F) {
    mant += 0.00051F;
    if (mant >= 10.0F) {
      ++iexp;
      mant /= 10.0F;
    }
    if (mant < 1.0F) {
      --iexp;
      mant *= 10.0F;
    }
  }
  auto digit = [](float v) {
    const int d = std::isfinite(v) ? static_cast<int>(v) : 0;
    return static_cast<char>('0' + std::clamp(d, 0, 9));
  };
  const int d1 = std::isfinite(mant) ? static_cast<int>(mant) : 0;
  const float r1 = 10.0F * (mant - static_cast<float>(d1));
  const int d2 = std::isfinite(r1) ? static_cast<int>(r1) : 0;
  const float r2 = 10.0F * (r1 - static_cast<float>(d2));
  const int ae = std::abs(iexp);
  text.clear();
  text += sign;
  text += digit(static_cast<float>(d1));
  text += '.';
  text += digit(static_cast<float>(d2));
  text += digit(r2);
  text += 'E';
  text += iexp >= 0 ? '+' : '-';
  text += static_cast<char>('0' + std::clamp(ae / 10, 0, 9));
  text += static_cast<char>('0' + ae % 10);
  ltext = 9;
}

// ---- Axis ---------------------------------------------------------------------------

void pltax(std::string_view ch, int id, int no, int assoc, float x0, float y0, float len, int nt, float a, float b,
           std::string_view text) {
  kroset(id, no, assoc, 8, GxValue(bicol.icol[0]));
  kroset(id, no, assoc, 9, GxValue(bicol.icol[0]));
  const float steps = static_cast<float>(std::max(nt - 1, 1));
  const bool horizontal = equsym(1, ch, "X");
  const bool left = equsym(2, ch, "YL");
  auto line = [&](float xa, float ya, float xb, float yb) {
    const float xs[2] = {xa, xb}, ys[2] = {ya, yb};
    kropl(id, no, assoc, xs, ys, 2);
  };
  if (horizontal) line(x0, y0, x0 + len, y0);
  else line(x0, y0, x0, y0 + len);
  for (int i = 1; i <= nt; ++i) {
    const float f = static_cast<float>(i - 1);
    const float pos = (horizontal ? x0 : y0) + f * len / steps;
    float mant = 0.0F;
    int iexp = 0, ltext = 0;
    std::string sign, label;
    numana(a + f * (b - a) / steps, mant, iexp, sign, label, ltext);
    if (horizontal) {
      line(pos, y0, pos, y0 + 0.02F);
      krotx(id, no, assoc, pos - 0.05F, y0 - 0.04F, label);
    } else if (left) {
      line(x0, pos, x0 + 0.02F, pos);
      krotx(id, no, assoc, x0 - 0.11F, pos - 0.01F, label);
    } else {
      line(x0, pos, x0 - 0.02F, pos);
      krotx(id, no, assoc, x0 + 0.005F, pos - 0.01F, label);
    }
  }
  if (horizontal) krotx(id, no, assoc, x0 + len, y0 - 0.08F, text);
  else krotx(id, no, assoc, x0, y0 + len + 0.03F, text);
}

// ---- Curves y(x) ------------------------------------------------------------------------

void gx2dpl(int& nplot, int& no, const PlotRequest& req, int n, int nvar, const PlotAxis& xaxis, const PlotTable& ytab,
            int ncurv, const int* icurv, double& xmin, double& xmax, double* ymin, double* ymax, const PlotWork& work) {
  const double* x = xaxis.x;
  const int ldx = xaxis.ldx, iox = xaxis.iox;
  const std::string_view xname = xaxis.xname;
  const double* y = ytab.tab;
  const int ldy = ytab.ldt, ioy = ytab.ioy;
  const std::string* ynames = ytab.names;
  const int lrw = work.lrw;
  float* rw = work.rw;
  if (iox != 1 && iox != 2) fatal("('  wrong IOX in GX2DPL')");
  if (ioy != 1 && ioy != 2) fatal("('  wrong IOY in GX2DPL')");
  const Switches sw = read_switches(req.swa, req.swi, req.sws, req.swp);
  PlotState& st = curve_state;
  if (nplot == 0 && !create_window(st, sw.postsc, no, "gx2dpl")) {
    nplot = -1;
    return;
  }
  const int id = st.idscr;
  setup_colours(st, no, false);
  if (lrw < 2 * n) fatal("(' LRW too small')");
  n = std::max(n, 0);
  auto xv = [&](int i) { return iox == 1 ? x[i - 1] : x[static_cast<std::ptrdiff_t>(i - 1) * ldx]; };
  auto yv = [&](int v, int k) {
    return ioy == 1 ? y[(k - 1) + static_cast<std::ptrdiff_t>(v - 1) * ldy]
                    : y[(v - 1) + static_cast<std::ptrdiff_t>(k - 1) * ldy];
  };
  const bool fresh = nplot < 1 || !sw.add;
  if (fresh) {
    st.xmi = static_cast<float>(xmin);
    st.xma = static_cast<float>(xmax);
    if (std::abs(st.xmi - st.xma) < 1e-30F && n > 0) {
      st.xmi = st.xma = static_cast<float>(xv(1));
      for (int i = 2; i <= n; ++i) {
        st.xmi = std::min(st.xmi, static_cast<float>(xv(i)));
        st.xma = std::max(st.xma, static_cast<float>(xv(i)));
      }
      xmin = st.xmi;
      xmax = st.xma;
    }
  }
  for (int i = 1; i <= n; ++i) rw[i - 1] = position(0.12F, 0.48F, xv(i), st.xmi, st.xma);
  bool twoplo = false;
  for (int i = 0; i < ncurv; ++i) twoplo = twoplo || icurv[i] < 0;
  const int vlimit = std::max(nvar, 0);  // curves of variables beyond NVAR are left out
  if (fresh) y_ranges(st, ncurv, icurv, n, yv, ymin, ymax, vlimit);

  while (true) {
    if (fresh) {
      pltax("X ", id, no, 1, 0.12F, 0.1F, 0.48F, 5, st.xmi, st.xma, xname);
      pltax("YL", id, no, 1, 0.12F, 0.1F, 0.8F, 5, st.ymi1, st.yma1, "y1");
      if (twoplo) pltax("YR", id, no, 1, 0.6F, 0.1F, 0.8F, 5, st.ymi2, st.yma2, "y2");
    }
    if (sw.add || nplot == 0) legend_header(st, no);
    for (int i = 1; i <= ncurv; ++i) {
      const int v = std::abs(icurv[i - 1]);
      if (!valid_variable(v, vlimit)) continue;  // no such variable
      const bool left = icurv[i - 1] > 0;
      const float ymi = left ? st.ymi1 : st.ymi2, yma = left ? st.yma1 : st.yma2;
      float s = 1.0F;
      const int expo = scale_exponent(sw.scal, ymi, yma, ymin[v - 1], ymax[v - 1], s);
      for (int k = 1; k <= n; ++k)
        rw[n + k - 1] = position(0.1F, 0.8F, static_cast<double>(s) * yv(v, k), ymi, yma);
      legend_row(st, no, i, ynames[v - 1], expo, twoplo, left);
      kropl(id, no, 1, rw, rw + n, n);
      kropm(id, no, 1, rw, rw + n, n);
      kropl(id, no, 1, rw, rw + n, n);
    }
    if (!sw.inter || st.file_instead) {
      if (!sw.add) close_plot(st, no, nplot);
      return;
    }
    if (menu(st, no, nplot, sw.add, false) != MenuChoice::zoomed) return;
  }
}

// ---- One-dimensional table --------------------------------------------------------------

void gx2dx(int& nplot, int& no, const PlotRequest& req, int nedge, int n, const int* iedge, const PlotTable& table,
           int lname, int& nxcor, int& ncurv, int* icurv, double* vmin, double* vmax, const PlotWork& work) {
  const double* tab = table.tab;
  const int ldt = table.ldt, ioy = table.ioy;
  const std::string* names = table.names;
  const int lrw = work.lrw;
  float* rw = work.rw;
  const int vlimit = ioy == 2 ? ldt : 0;
  if (nxcor == 0) ask_table1(nxcor, ncurv, icurv, vlimit);
  if (!valid_variable(nxcor, vlimit)) {
    message(cformat("Grovix - gx2dx :  no variable %d in the table !", nxcor));
    return;
  }
  PlotState& st = table1_state;
  while (true) {
    if (ioy != 1 && ioy != 2) fatal("('  wrong IOY in GX2DPL')");
    const Switches sw = read_switches(req.swa, req.swi, req.sws, req.swp);
    if (nplot == 0 && !create_window(st, sw.postsc, no, "gx2dx")) {
      nplot = -1;
      return;
    }
    const int id = st.idscr;
    setup_colours(st, no, false);
    if (lrw < 2 * n) fatal("(' LRW too small')");
    n = std::max(n, 0);
    auto tv = [&](int v, int i) {
      return ioy == 1 ? tab[(i - 1) + static_cast<std::ptrdiff_t>(v - 1) * ldt]
                      : tab[(v - 1) + static_cast<std::ptrdiff_t>(i - 1) * ldt];
    };
    auto name = [&](int v) {
      return padded(std::string_view(names[v - 1]).substr(0, static_cast<std::size_t>(std::max(lname, 0))), 20);
    };
    const bool fresh = nplot < 1 || !sw.add;
    if (fresh) {
      st.xmi = static_cast<float>(vmin[nxcor - 1]);
      st.xma = static_cast<float>(vmax[nxcor - 1]);
      if (std::abs(vmin[nxcor - 1] - vmax[nxcor - 1]) < 1e-30 && n > 0) {
        st.xmi = st.xma = static_cast<float>(tv(nxcor, 1));
        for (int i = 2; i <= n; ++i) {
          st.xmi = std::min(st.xmi, static_cast<float>(tv(nxcor, i)));
          st.xma = std::max(st.xma, static_cast<float>(tv(nxcor, i)));
        }
      }
    }
    for (int i = 1; i <= n; ++i) rw[i - 1] = position(0.12F, 0.48F, tv(nxcor, i), st.xmi, st.xma);
    bool twoplo = false;
    for (int i = 0; i < ncurv; ++i) twoplo = twoplo || icurv[i] < 0;
    if (fresh) y_ranges(st, ncurv, icurv, n, tv, vmin, vmax, vlimit);

    MenuChoice choice = MenuChoice::zoomed;
    while (choice == MenuChoice::zoomed) {
      if (fresh) {
        pltax("X ", id, no, 1, 0.12F, 0.1F, 0.48F, 5, st.xmi, st.xma, name(nxcor));
        pltax("YL", id, no, 1, 0.12F, 0.1F, 0.8F, 5, st.ymi1, st.yma1, "y1");
        if (twoplo) pltax("YR", id, no, 1, 0.6F, 0.1F, 0.8F, 5, st.ymi2, st.yma2, "y2");
      }
      if (sw.add || nplot == 0) legend_header(st, no);
      for (int i = 1; i <= ncurv; ++i) {
        const int v = std::abs(icurv[i - 1]);
        if (!valid_variable(v, vlimit)) continue;  // no such variable
        const bool left = icurv[i - 1] > 0;
        const float ymi = left ? st.ymi1 : st.ymi2, yma = left ? st.yma1 : st.yma2;
        float s = 1.0F;
        const int expo = scale_exponent(sw.scal, ymi, yma, vmin[v - 1], vmax[v - 1], s);
        for (int k = 1; k <= n; ++k)
          rw[n + k - 1] = position(0.1F, 0.8F, static_cast<double>(s) * tv(v, k), ymi, yma);
        legend_row(st, no, i, name(v), expo, twoplo, left);
        kropm(id, no, 1, rw, rw + n, n);
        if (nedge < 1) {
          kropl(id, no, 1, rw, rw + n, n);
        } else {
          for (int e = 0; e < nedge; ++e) {
            const int p = iedge[2 * e], q = iedge[2 * e + 1];
            if (p < 1 || p > n || q < 1 || q > n) continue;  // an edge outside the table is not drawn
            put_line(id, no, rw[p - 1], rw[n + p - 1], rw[q - 1], rw[n + q - 1]);
          }
        }
      }
      if (!sw.inter || st.file_instead) {
        if (!sw.add) close_plot(st, no, nplot);
        return;
      }
      choice = menu(st, no, nplot, sw.add, true);
    }
    if (choice == MenuChoice::done) return;
    ask_table1(nxcor, ncurv, icurv, vlimit);
    int dummy = 0;
    close_plot(st, no, dummy);
    nplot = 0;
  }
}

// ---- Two-dimensional table --------------------------------------------------------------

void gx3dpl(int& nplot, const PlotRequest& req, int ncell, int n, int /*unused*/, const PlotTable& table, const int* ie,
            int nvc, int* ipv, double* vmin, double* vmax) {
  const double* tab = table.tab;
  const int ldt = table.ldt, ioy = table.ioy;
  const std::string* names = table.names;
  const int vlimit = ioy == 2 ? ldt : 0;
  if (ipv[0] == 0) ask_table2(" enter 3 plotting variables ", ipv, vlimit);
  for (int k = 0; k < 3; ++k) {
    if (!valid_variable(std::abs(ipv[k]), vlimit)) {
      message(cformat("Grovix - gx3dpl :  no variable %d in the table !", ipv[k]));
      return;
    }
  }
  PlotState& st = table2_state;
  while (true) {
    if (ioy != 1 && ioy != 2) fatal("('  wrong IOY in GX2DPL')");
    const Switches sw = read_switches(req.swa, req.swi, req.sws, req.swp);
    int& no = st.nopl;
    if (nplot == 0 && !create_window(st, sw.postsc, no, "gx3dpl")) {
      nplot = -1;
      return;
    }
    const int id = st.idscr;
    setup_colours(st, no, true);
    for (int c = 32; c <= 60; ++c) {
      const float t = static_cast<float>(c - 32) / 28.0F;
      float b = std::max(0.0F, 2.0F * (0.5F - t));
      float r = std::max(0.0F, 2.0F * (t - 0.5F));
      float g = std::max(0.0F, 1.0F - 2.0F * std::abs(t - 0.5F));
      const float top = std::max({r, g, b});
      r /= top;
      g /= top;
      b /= top;
      krocol(id, c, static_cast<int>(255.0F * r), static_cast<int>(255.0F * g), static_cast<int>(255.0F * b));
    }
    n = std::max(n, 0);
    auto tv = [&](int v, int i) {
      return ioy == 1 ? tab[(i - 1) + static_cast<std::ptrdiff_t>(v - 1) * ldt]
                      : tab[(v - 1) + static_cast<std::ptrdiff_t>(i - 1) * ldt];
    };
    float lo[3] = {}, hi[3] = {};
    const bool fresh = nplot < 1 || !sw.add;
    for (int k = 0; k < 3; ++k) {
      const int v = std::abs(ipv[k]);
      if (fresh && std::abs(vmin[v - 1] - vmax[v - 1]) <= 1e-30 && n > 0) {
        double a = tv(v, 1), b = a;
        for (int i = 2; i <= n; ++i) {
          a = std::min(a, tv(v, i));
          b = std::max(b, tv(v, i));
        }
        vmin[v - 1] = a;
        vmax[v - 1] = b;
      }
      lo[k] = static_cast<float>(vmin[v - 1]);
      hi[k] = static_cast<float>(vmax[v - 1]);
    }
    // Normalised x, y and colour value of every point.
    std::vector<float> px(static_cast<std::size_t>(n)), py(px.size()), pu(px.size());
    for (int i = 1; i <= n; ++i) {
      float u[3];
      for (int k = 0; k < 3; ++k)
        u[k] = (static_cast<float>(tv(std::abs(ipv[k]), i)) - lo[k]) / std::max(hi[k] - lo[k], 1e-20F);
      px[i - 1] = 0.12F + 0.48F * u[0];
      py[i - 1] = 0.1F + 0.8F * u[1];
      pu[i - 1] = u[2];
    }
    static constexpr int order4[5] = {0, 1, 3, 2, 0}, order3[4] = {0, 1, 2, 0}, order2[3] = {0, 1, 0};
    const int* order = nvc == 4 ? order4 : nvc == 3 ? order3 : order2;

    MenuChoice choice = MenuChoice::zoomed;
    while (choice == MenuChoice::zoomed) {
      if (fresh) {
        pltax("X ", id, no, 1, 0.12F, 0.1F, 0.48F, 5, lo[0], hi[0], names[std::abs(ipv[0]) - 1]);
        pltax("YL", id, no, 1, 0.12F, 0.1F, 0.8F, 5, lo[1], hi[1], names[std::abs(ipv[1]) - 1]);
      }
      if (sw.add || nplot == 0) legend_header(st, no);
      kroset(id, no, 1, 9, GxValue(0));
      kroset(id, no, 1, 8, GxValue(0));
      krotx(id, no, 1, 0.77F, 0.66F, names[std::abs(ipv[2]) - 1]);
      kroset(id, no, 1, 1, GxValue(0));
      kroset(id, no, 1, 42, GxValue(6));
      kroset(id, no, 1, 3, GxValue(2));
      kroset(id, no, 1, 10, GxValue(0));
      for (int l = 0; l < ncell; ++l) {
        if (nvc < 2 || nvc > 4) fatal("(' NVC IS NOT 2, 3 OR 4 IN GX3DPL')");
        const int* pts = ie + static_cast<std::ptrdiff_t>(l) * nvc;
        bool inside = true;
        for (int j = 0; j < nvc; ++j) inside = inside && pts[j] >= 1 && pts[j] <= n;
        if (!inside) continue;  // a cell with a point outside the table is not drawn
        float cx[5], cy[5], mean = 0.0F;
        for (int j = 0; j <= nvc; ++j) {
          const int p = pts[order[j]] - 1;
          cx[j] = px[static_cast<std::size_t>(p)];
          cy[j] = py[static_cast<std::size_t>(p)];
        }
        for (int j = 0; j < nvc; ++j) mean += pu[static_cast<std::size_t>(pts[j] - 1)];
        mean /= static_cast<float>(nvc);
        kroset(id, no, 1, 11, GxValue(scale_colour(mean)));
        krofl(id, no, 1, cx, cy, nvc + 1);
        kropl(id, no, 1, cx, cy, nvc + 1);
        for (int j = 0; j < nvc; ++j) {
          const std::size_t p = static_cast<std::size_t>(pts[j] - 1);
          const float u = pu[p];
          kroset(id, no, 1, 10, GxValue(scale_colour(u * u * u * u)));
          kroset(id, no, 1, 3, GxValue(4));
          kropm(id, no, 1, &px[p], &py[p], 1);
        }
      }
      if (!sw.inter || st.file_instead) {
        if (!sw.add) close_plot(st, no, nplot);
        return;
      }
      choice = menu(st, no, nplot, sw.add, true);
    }
    if (choice == MenuChoice::done) return;
    ask_table2(" enter new plotting variables ", ipv, vlimit);
    int dummy = 0;
    close_plot(st, no, dummy);
    nplot = 0;
  }
}

}  // namespace diviva
