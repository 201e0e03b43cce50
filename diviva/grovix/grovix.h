#pragma once
// Grovix: the engine's plotting library.
//
// Plot windows are addressed by the pair (ID, NO): ID 1, 6 or 7 for a
// PostScript file (portrait page, landscape page, picture for inclusion),
// ID 4 for a live X11 window; NO is the window's slot (0-15) in its driver.
// -1 for ID or NO matches every window where an entry point allows it.
// Callers draw in user coordinates of a rectangular user window (settings
// keys 20-23); every entry point returns 1 for success and 0 for failure
// and reports a failure as one line on standard output beginning
// "Grovix - ".
//
// Reals of the caller are passed through the small wrappers below, which
// remember whether the caller works in single or double precision; the
// window's precision (settings key 7) decides the kind of the reals that
// kroreq hands back.
//
// On top of the windows: the tick labels numana, the axis routine pltax,
// the curve plot gx2dpl and the table plots gx2dx and gx3dpl of the engine.

#include <string>
#include <string_view>

namespace diviva {

// Read-only array (or single value) of the caller's reals.
class GxReals {
 public:
  GxReals(const float* p) : f_(p) {}
  GxReals(const double* p) : d_(p) {}
  double operator[](int i) const { return d_ != nullptr ? d_[i] : static_cast<double>(f_[i]); }

 private:
  const float* f_ = nullptr;
  const double* d_ = nullptr;
};

// Output real of the caller (single or double precision).
class GxRealOut {
 public:
  GxRealOut(float& v) : f_(&v) {}
  GxRealOut(double& v) : d_(&v) {}
  void set(double v) const {
    if (d_ != nullptr) *d_ = v;
    else *f_ = static_cast<float>(v);
  }
  double get() const { return d_ != nullptr ? *d_ : static_cast<double>(*f_); }

 private:
  float* f_ = nullptr;
  double* d_ = nullptr;
};

// Value of a settings key: an integer, a real (single or double precision)
// or a text.  A text value's size is its declared length; a NUL ends it.
struct GxValue {
  enum class Kind { integer, single, real, text };
  Kind kind = Kind::integer;
  int i = 0;
  double d = 0.0;
  std::string s;

  GxValue() = default;
  GxValue(int v) : kind(Kind::integer), i(v) {}
  GxValue(float v) : kind(Kind::single), d(v) {}
  GxValue(double v) : kind(Kind::real), d(v) {}
  GxValue(std::string_view v) : kind(Kind::text), s(v) {}
  GxValue(const char* v) : kind(Kind::text), s(v) {}
  // The value as an integer or a real, whatever kind it was given as.
  int as_int() const {
    if (kind == Kind::integer) return i;
    return d > -2e9 && d < 2e9 ? static_cast<int>(d) : -2000000000;  // NaN and huge values: out of every range
  }
  double as_real() const { return kind == Kind::integer ? static_cast<double>(i) : d; }
};

// ---- Windows --------------------------------------------------------------

// Creates a window: TYPE -1, 4, 5 X11; 1 PostScript portrait, 6 landscape,
// 7 for inclusion.  Success: TYPE = ID, NO = slot, result 1; failure: TYPE -1.
int krowop(int& type, int& no);
// Closes the matching windows (with ASSOC != 0 first their associates).
int krowcl(int id, int no, int assoc);
// Polyline through, markers at, filled polygon over N points (0 <= N <= 1000).
int kropl(int id, int no, int assoc, GxReals x, GxReals y, int n);
int kropm(int id, int no, int assoc, GxReals x, GxReals y, int n);
int krofl(int id, int no, int assoc, GxReals x, GxReals y, int n);
// Text with its anchor at the user point (X, Y); at most 1000 characters.
int krotx(int id, int no, int assoc, double x, double y, std::string_view text);
// Redefines colour COLNO (32-95) in every window whose ID matches.
int krocol(int id, int colno, int rval, int gval, int bval);
// Sets key TYPE in the matching windows.
int kroset(int id, int no, int assoc, int type, const GxValue& value);
// Returns key TYPE of the window (ID, NO) (exact pair) in VALUE.
int kroreq(int id, int no, int type, GxValue& value);
// New picture (clears the X11 window, new PostScript page).
int kroclr(int id, int no, int assoc);
// Associates window (ASSID, ASSNO) with window (ID, NO); removes associations.
int kroadd(int id, int no, int assid, int assno);
int krosub(int id, int no, int assid, int assno);
// Rubber-band input: GEO 1 line, 2 rectangle, 3 circle.
int krogin(int id, int no, int geo, GxRealOut x1, GxRealOut y1, GxRealOut x2, GxRealOut y2);
// Pending key or button event (kroev) or the next one (krowt).
int kroev(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key);
int krowt(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key);
// Characters typed into the window since the last call.  STR's size is its
// declared length (an empty STR is given 80 characters); NUL-padded up to 80.
int krostr(int id, int no, std::string& str);

// Twins taking the integers by value (the entry points above already do);
// c_krotx takes doubles and passes them in the first matching window's
// precision, c_kroset takes a value whose kind follows TYPE.
int c_krowop(int& type, int& no);
int c_krowcl(int id, int no, int assoc);
int c_kropl(int id, int no, int assoc, GxReals x, GxReals y, int n);
int c_kropm(int id, int no, int assoc, GxReals x, GxReals y, int n);
int c_krofl(int id, int no, int assoc, GxReals x, GxReals y, int n);
int c_krotx(int id, int no, int assoc, double x, double y, const char* text);
int c_krocol(int id, int colno, int rval, int gval, int bval);
int c_kroset(int id, int no, int assoc, int type, int value);
int c_kroset(int id, int no, int assoc, int type, double value);
int c_kroset(int id, int no, int assoc, int type, const char* value);
int c_kroreq(int id, int no, int type, GxValue& value);
int c_kroclr(int id, int no, int assoc);
int c_kroadd(int id, int no, int assid, int assno);
int c_krosub(int id, int no, int assid, int assno);
int c_krogin(int id, int no, int geo, GxRealOut x1, GxRealOut y1, GxRealOut x2, GxRealOut y2);
int c_kroev(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key);
int c_krowt(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key);
int c_krostr(int id, int no, char* str, int length);

// Diagnostic dump of window (ID, NO) (exact pair) on standard output.
int PrintGraph(int id, int no);

// ---- Plot routines of the engine ----------------------------------------------

// Foreground (word 1) and background (word 2) colour of axes and texts.
// Written by the plot set-up (plots) and the colour calls (api); read by both.
struct Bicol {
  int icol[2] = {0, 1};
};
extern Bicol bicol;

// Nine-character tick label of X: sign, digit, point, two digits (cut, not
// rounded), "E", exponent sign, two exponent digits ("-9.99E+02"); MANT in
// [1, 10) and IEXP with X = MANT * 10**IEXP; LTEXT = 9.
void numana(float x, float& mant, int& iexp, std::string& sign, std::string& text, int& ltext);

// One labelled axis: CH "X" horizontal, "YL" left vertical, else right
// vertical; NT ticks labelled from A to B; TEXT as the title.
void pltax(std::string_view ch, int id, int no, int assoc, float x0, float y0, float len, int nt, float a, float b,
           std::string_view text);

// How a plot routine is asked to draw: SWA "A" adds to the plot open in
// the window, SWI "I" makes the plot interactive (menu, zoom), SWS "S"
// scales each curve to its own range, SWP "P" draws into the PostScript
// file; TITLE (LTIT characters) is the plot's title, which the routines
// do not draw.
struct PlotRequest {
  std::string_view swa;
  std::string_view swi;
  std::string_view sws;
  std::string_view swp;
  int ltit = 0;
  std::string_view title;
};

// A table of variables as the plot routines read it: the value of
// variable v at point k is TAB(k, v) with IOY = 1, TAB(v, k) with IOY = 2,
// LDT the leading dimension; NAMES holds one name per variable.
struct PlotTable {
  const double* tab = nullptr;
  int ldt = 1;
  int ioy = 1;
  const std::string* names = nullptr;
};

// The abscissa of a curve plot: x(i) is X(i) with IOX = 1, X(1 + (i-1) LDX)
// with IOX = 2; XNAME labels the axis.
struct PlotAxis {
  const double* x = nullptr;
  int ldx = 1;
  int iox = 1;
  std::string_view xname;
};

// The caller's work space of a plot routine: IW(LIW) integers, RW(LRW)
// reals (the positions of the points drawn, at least 2 N).
struct PlotWork {
  int liw = 0;
  int* iw = nullptr;
  int lrw = 0;
  float* rw = nullptr;
};

// Curves y(x) into one plot window (an X11 window, or with SWP "P" the
// PostScript file "Postscript_9"; without a display the PostScript file
// too, and then the call ends as a non-interactive one, so the file is
// finished).  N points of the abscissa X and of the variables of the table
// Y; ICURV(NCURV) the variables drawn (negative: on the right axis);
// YMIN/YMAX one value per variable; curves of variables beyond NVAR (when
// NVAR > 0) are left out.
void gx2dpl(int& nplot, int& no, const PlotRequest& req, int n, int nvar, const PlotAxis& x, const PlotTable& y,
            int ncurv, const int* icurv, double& xmin, double& xmax, double* ymin, double* ymax, const PlotWork& work);

// Variables of a one-dimensional table of N points against variable NXCOR,
// joined in point order (NEDGE < 1) or along the edges IEDGE(2, NEDGE); the
// names are shown with LNAME characters.  NXCOR = 0 asks on standard input
// for NXCOR, NCURV and the NCURV entries of ICURV (ICURV must hold as many
// as the user gives); with IOY = 2 variable numbers beyond LDT are refused.
void gx2dx(int& nplot, int& no, const PlotRequest& req, int nedge, int n, const int* iedge, const PlotTable& table,
           int lname, int& nxcor, int& ncurv, int* icurv, double* vmin, double* vmax, const PlotWork& work);

// NCELL cells IE(NVC, NCELL) of a two-dimensional table of N points
// coloured by variable IPV(3) at the positions of variables IPV(1), IPV(2).
// IPV(1) = 0 asks on standard input.  UNUSED is not read.
void gx3dpl(int& nplot, const PlotRequest& req, int ncell, int n, int unused, const PlotTable& table, const int* ie,
            int nvc, int* ipv, double* vmin, double* vmax);

// ---- Platform hooks -------------------------------------------------------------

// The log-in name and the 24-character local time written into PostScript
// headers.  An empty override restores the system's value.
void grovix_set_header_fields(std::string_view login, std::string_view date);

}  // namespace diviva
