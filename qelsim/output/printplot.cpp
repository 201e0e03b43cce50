// Printer plots (21 lines by 51 columns of characters in the listing) and
// the dispatch between printer plots and the plotting library's curve plot.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/grovix/grovix.h"
#include "qelsim/program.h"
#include "qelsim/output/endtra.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

constexpr int nlin = 21;
constexpr int ncol = 51;

// Fortran INT of a real, or a value outside the grid for NaN and overflow.
long long trunc_index(double v) {
  if (!(std::abs(v) < 1e15)) return -1000000;
  return static_cast<long long>(std::trunc(v));
}

struct Curve {
  int var = 0;       // variable index (1-based)
  bool log = false;  // logarithmic axis
  double lo = 0.0, hi = 0.0, height = 0.0;
  double labels[5] = {};
  std::vector<std::string> grid;  // nlin x ncol characters
};

// The points of a plot: x(i) and y(point, variable) of the caller's
// arrays, held by columns (IOX/IOY 1) or by rows (2).
struct Points {
  int nx;
  const double* xs;
  int ldx, iox;
  const double* ys;
  int ldy, ioy;
  double x(int i) const { return iox == 1 ? xs[i - 1] : xs[static_cast<std::ptrdiff_t>(i - 1) * ldx]; }
  double y(int pt, int var) const {
    return ioy == 1 ? ys[(pt - 1) + static_cast<std::ptrdiff_t>(var - 1) * ldy]
                    : ys[(var - 1) + static_cast<std::ptrdiff_t>(pt - 1) * ldy];
  }
};

// Curve JP (negative: logarithmic axis) of the plot: its range (the
// caller's with KEEP, else that of its points), the five axis labels and
// the grid of its points for the x axis from X0 in columns of WIDTH.
void place_curve(Curve& u, int jp, int nvar, int keep, const double* ymin, const double* ymax, const Points& pts,
                 double x0, double width) {
  u.var = std::abs(jp);
  u.log = jp < 0;
  if (u.var < 1 || u.var > nvar) u.var = std::clamp(u.var, 1, std::max(nvar, 1));
  double lo = 0.0, hi = 0.0;
  if (keep != 0) {
    lo = ymin[u.var - 1];
    hi = ymax[u.var - 1];
  } else {
    lo = std::numeric_limits<double>::max();
    hi = -std::numeric_limits<double>::max();
    for (int i = 1; i <= pts.nx; ++i) {
      lo = std::min(lo, pts.y(i, u.var));
      hi = std::max(hi, pts.y(i, u.var));
    }
    if (pts.nx <= 0) lo = hi = 0.0;
  }
  if (u.log) {
    lo = std::log10(std::max(lo, 1e-16));
    hi = std::log10(std::max(hi, 1e-16));
  }
  if (std::abs(lo) >= 1e-15) {
    hi = std::max(hi, lo + 1e-13);
    if (lo > 0.0) lo = 0.0;
  } else {
    lo = 0.0;
    hi = std::max(hi, 1e-13);
  }
  // A range lost in the rounding of a large negative minimum.
  if (!(hi > lo)) hi = lo + std::max(1e-13, 1e-6 * std::abs(lo));
  u.lo = lo;
  u.hi = hi;
  u.height = (hi - lo) / 20.0;
  for (int m = 0; m < 5; ++m) {
    const int line = 5 * m;
    const float ratio = static_cast<float>(line) / 20.0F;
    double lab = hi - static_cast<double>(ratio) * (hi - lo);
    if (std::abs(lab - lo) < 0.001 * (hi - lo)) lab = lo;
    u.labels[m] = lab;
  }
  u.grid.assign(static_cast<std::size_t>(nlin * ncol), " ");
  for (int i = 1; i <= pts.nx; ++i) {
    double v = pts.y(i, u.var);
    if (u.log) v = std::log10(std::max(v, 1e-50));
    const long long col = trunc_index((pts.x(i) - x0) / width + 0.5) + 1;
    const long long line = trunc_index((hi - v) / u.height + 0.5) + 1;
    if (line >= 1 && line <= nlin && col >= 1 && col <= ncol) {
      u.grid[static_cast<std::size_t>((line - 1) * ncol + (col - 1))] = "*";
    }
  }
}

}  // namespace

void pltsim(int ndra, int jp1, int jp2, int unit, const PlotAxes& axes) {
  const int nx = axes.nx, ldx = axes.ldx, iox = axes.iox, nvar = axes.nvar, ldy = axes.ldy, ioy = axes.ioy;
  const int keep = axes.keep;
  const double *x = axes.x, *y = axes.y, *ymin = axes.ymin, *ymax = axes.ymax;
  const double xmin = axes.xmin, xmax = axes.xmax, xsca = axes.xsca, ysca = axes.ysca;
  const std::string_view xname = axes.xname;
  const std::string* ynames = axes.ynames;
  if (iox != 1 && iox != 2) {
    fio::write(iun6, "*", {"  wrong IOX in HORPL2"});
    fio::stop(1);
  }
  if (ioy != 1 && ioy != 2) {
    fio::write(iun6, "*", {"  wrong IOY in HORPL2"});
    fio::stop(1);
  }
  const Points pts{nx, x, ldx, iox, y, ldy, ioy};

  // x range and labels.
  double x0 = xmin, x1 = xmax;
  if (keep == 0) {
    x0 = std::numeric_limits<double>::max();
    x1 = -std::numeric_limits<double>::max();
    for (int i = 1; i <= nx; ++i) {
      x0 = std::min(x0, pts.x(i));
      x1 = std::max(x1, pts.x(i));
    }
    if (nx <= 0) x0 = x1 = 0.0;
  }
  double width = (x1 - x0) / 50.0;
  // A range of one point puts every point in the first column.
  if (!(width > 0.0)) width = 1.0;
  double xlab[6];
  for (int k = 0; k <= 5; ++k) xlab[k] = x0 + 10.0 * k * width;

  const int two = std::abs(ndra) == 2 ? 2 : 1;
  Curve cv[2];
  const int jps[2] = {jp1, jp2};
  for (int c = 0; c < two; ++c) place_curve(cv[c], jps[c], nvar, keep, ymin, ymax, pts, x0, width);
  auto row = [&](const Curve& u, int line) {
    return std::vector<std::string>(u.grid.begin() + (line - 1) * ncol, u.grid.begin() + line * ncol);
  };
  const std::string xn = fio::padded(xname, 8);
  double xs[6];
  for (int k = 0; k < 6; ++k) xs[k] = xsca * xlab[k];

  if (ndra == 2) {
    fio::write(unit, "('0',21X,'            ',A8,48X,'            ',A8)",
               {fio::padded(ynames[cv[0].var - 1], 8), fio::padded(ynames[cv[1].var - 1], 8)});
    fio::write(unit, "(' ',2X)");
    fio::write(unit, "(' ',9X,' I+',5(10H---------+),15X,' I+',5(10H---------+))");
    for (int line = 1; line <= nlin; ++line) {
      if ((line - 1) % 5 == 0) {
        const int m = (line - 1) / 5;
        fio::write(unit, "(' ',1PE9.2,' I',51A1,6X,1PE9.2,' I',51A1)",
                   {ysca * cv[0].labels[m], row(cv[0], line), ysca * cv[1].labels[m], row(cv[1], line)});
      } else {
        fio::write(unit, "(' ',9X,' I',51A1,15X,' I',51A1)", {row(cv[0], line), row(cv[1], line)});
      }
    }
    fio::write(unit, "(' ',9X,' I+',5(10H---------+),15X,' I+',5(10H---------+))");
    fio::write(unit, "(' ',4X,6(2X,1PE8.1),1X,A8,1X,5(1PE8.1,2X),1PE8.1)",
               {xs[0], xs[1], xs[2], xs[3], xs[4], xs[5], xn, xs[0], xs[1], xs[2], xs[3], xs[4], xs[5]});
    return;
  }
  for (int c = 0; c < two; ++c) {
    const Curve& u = cv[c];
    fio::write(unit, "('0',21X,'            ',A8)", {fio::padded(ynames[u.var - 1], 8)});
    fio::write(unit, "(' ',2X)");
    fio::write(unit, "(' ',9X,' I+',5(10H---------+))");
    for (int line = 1; line <= nlin; ++line) {
      if ((line - 1) % 5 == 0) {
        fio::write(unit, "(' ',1PE9.2,' I',51A1)", {ysca * u.labels[(line - 1) / 5], row(u, line)});
      } else {
        fio::write(unit, "(' ',9X,' I',51A1)", {row(u, line)});
      }
    }
    fio::write(unit, "(' ',9X,' I+',5(10H---------+))");
    fio::write(unit, "(' ',6X,6(1X,1PE9.2),2X,A8)", {xs[0], xs[1], xs[2], xs[3], xs[4], xs[5], xn});
    fio::write(unit, "(' ',2X)");
  }
}

void plotou(int& nucall, int nopl, int nso, const int* ispo, int nfile, int logp, int narrow, std::string_view opt,
            int nzhd, const std::string& header, PlotAxes& axes) {
  const int nx = axes.nx, nvar = axes.nvar;
  if (nso <= 0) {
    ++nucall;
    return;
  }
  if (nfile > 0) {
    ++nucall;
    const int pair = narrow != 0 ? -2 : 2;
    auto idx = [&](int k) {
      const int v = std::abs(ispo[k]);
      return logp != 0 ? -v : v;
    };
    for (int k = 0, npair = 0; k < nso; k += 2, ++npair) {
      if (npair % 2 == 0) fio::write(nfile, "('1',1X)");
      if (k + 1 < nso) {
        pltsim(pair, idx(k), idx(k + 1), nfile, axes);
      } else {
        pltsim(1, idx(k), 0, nfile, axes);
      }
    }
    fio::write(nfile, "(' ',1X)");
    return;
  }

  // The plotting library: a screen window, or a PostScript file for -1.
  const bool add = !opt.empty() && (opt[0] == 'O' || opt[0] == 'o');
  const char* swp = nfile == -1 ? "P" : "N";
  const char* swi = narrow != 0 && nfile != -1 && !add ? "I" : "N";
  const char* swa = add ? "A" : "N";
  if (axes.keep == 0) {
    axes.xmin = 0.0;
    axes.xmax = 0.0;
    for (int i = 0; i < nvar; ++i) {
      axes.ymin[i] = 0.0;
      axes.ymax[i] = 0.0;
    }
  }
  // The library hands back the number of the window it opens on the first
  // call of a series; later calls of the series draw into that window.
  static int window_no = 0;
  int no = nucall == 0 ? nopl : window_no;
  // Work space of 2000 integers and 2000 reals, the reals grown to the 2 NX
  // positions of a curve so that a long trajectory does not end the run.
  constexpr int liw = 2000;
  const int lrw = std::max(2000, 2 * std::max(nx, 0));
  std::vector<int> iwork(liw, 0);
  std::vector<float> rwork(static_cast<std::size_t>(lrw), 0.0F);
  diviva::gx2dpl(nucall, no, {.swa = swa, .swi = swi, .sws = "S3", .swp = swp, .ltit = nzhd, .title = header}, nx, nvar,
                 {.x = axes.x, .ldx = axes.ldx, .iox = axes.iox, .xname = axes.xname},
                 {.tab = axes.y, .ldt = axes.ldy, .ioy = axes.ioy, .names = axes.ynames}, nso, ispo, axes.xmin,
                 axes.xmax, axes.ymin, axes.ymax, {.liw = liw, .iw = iwork.data(), .lrw = lrw, .rw = rwork.data()});
  window_no = no;
  ++nucall;
}

}  // namespace qelsim
