// Printer plots (21 lines by 51 columns of characters in the listing), the
// dispatch between printer plots and the plotting library, and the
// nine-character axis labels.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/engine.h"
#include "qelsim/output/endtra.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

constexpr int nlin = 21;
constexpr int ncol = 51;

std::string pad8(const std::string& s) {
  std::string r = s.substr(0, 8);
  r.resize(8, ' ');
  return r;
}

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

}  // namespace

void numana(float x, float& mant, int& iexp, std::string& sign, std::string& text, int& ltext) {
  sign = x < 0.0F ? "-" : " ";
  const float a = std::abs(x);
  float e = 0.0F;
  iexp = 0;
  if (a != 0.0F) {
    e = std::log10(a);
    iexp = std::isfinite(e) ? static_cast<int>(std::trunc(e)) : 0;
  }
  auto pow10 = [](int n) {
    float p = 1.0F;
    for (int i = 0; i < std::abs(n); ++i) p *= 10.0F;
    return n < 0 ? 1.0F / p : p;
  };
  mant = a / pow10(iexp);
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

void pltsim(int ndra, int jp1, int jp2, int unit, int nx, const double* x, int ldx, int iox, double xmin,
            double xmax, const std::string& xname, double xsca, int nvar, const double* y, int ldy, int ioy,
            int keep, const double* ymin, const double* ymax, const std::string* ynames, double ysca) {
  if (iox != 1 && iox != 2) {
    fio::write(iun6, "*", {"  wrong IOX in HORPL2"});
    fio::stop(1);
  }
  if (ioy != 1 && ioy != 2) {
    fio::write(iun6, "*", {"  wrong IOY in HORPL2"});
    fio::stop(1);
  }
  auto xv = [&](int i) { return iox == 1 ? x[i - 1] : x[static_cast<std::ptrdiff_t>(i - 1) * ldx]; };
  auto yv = [&](int pt, int var) {
    return ioy == 1 ? y[(pt - 1) + static_cast<std::ptrdiff_t>(var - 1) * ldy]
                    : y[(var - 1) + static_cast<std::ptrdiff_t>(pt - 1) * ldy];
  };

  // x range and labels.
  double x0 = xmin, x1 = xmax;
  if (keep == 0) {
    x0 = std::numeric_limits<double>::max();
    x1 = -std::numeric_limits<double>::max();
    for (int i = 1; i <= nx; ++i) {
      x0 = std::min(x0, xv(i));
      x1 = std::max(x1, xv(i));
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
  for (int c = 0; c < two; ++c) {
    Curve& u = cv[c];
    u.var = std::abs(jps[c]);
    u.log = jps[c] < 0;
    if (u.var < 1 || u.var > nvar) u.var = std::clamp(u.var, 1, std::max(nvar, 1));
    double lo = 0.0, hi = 0.0;
    if (keep != 0) {
      lo = ymin[u.var - 1];
      hi = ymax[u.var - 1];
    } else {
      lo = std::numeric_limits<double>::max();
      hi = -std::numeric_limits<double>::max();
      for (int i = 1; i <= nx; ++i) {
        lo = std::min(lo, yv(i, u.var));
        hi = std::max(hi, yv(i, u.var));
      }
      if (nx <= 0) lo = hi = 0.0;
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
    for (int i = 1; i <= nx; ++i) {
      double v = yv(i, u.var);
      if (u.log) v = std::log10(std::max(v, 1e-50));
      const long long col = trunc_index((xv(i) - x0) / width + 0.5) + 1;
      const long long line = trunc_index((hi - v) / u.height + 0.5) + 1;
      if (line >= 1 && line <= nlin && col >= 1 && col <= ncol) {
        u.grid[static_cast<std::size_t>((line - 1) * ncol + (col - 1))] = "*";
      }
    }
  }
  auto row = [&](const Curve& u, int line) {
    return std::vector<std::string>(u.grid.begin() + (line - 1) * ncol, u.grid.begin() + line * ncol);
  };
  const std::string xn = pad8(xname);
  double xs[6];
  for (int k = 0; k < 6; ++k) xs[k] = xsca * xlab[k];

  if (ndra == 2) {
    fio::write(unit, "('0',21X,'            ',A8,48X,'            ',A8)",
               {pad8(ynames[cv[0].var - 1]), pad8(ynames[cv[1].var - 1])});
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
    fio::write(unit, "('0',21X,'            ',A8)", {pad8(ynames[u.var - 1])});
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

void plotou(int& nucall, int /*nopl*/, int nso, const int* ispo, int nfile, int logp, int narrow,
            std::string_view opt, int /*nzhd*/, const std::string& /*header*/, int nx, const double* x, int ldx,
            int iox, double& xmin, double& xmax, const std::string& xname, double xsca, int nvar, const double* y,
            int ldy, int ioy, int keep, double* ymin, double* ymax, const std::string* ynames, double ysca) {
  const int call = nucall;
  ++nucall;
  if (nso <= 0) return;
  int unit = nfile;
  if (nfile <= 0) {
    // Screen windows and PostScript files are drawn by the plotting library,
    // which this engine does not carry yet: the curves go to the listing as
    // printer plots instead.
    const bool add = !opt.empty() && (opt[0] == 'O' || opt[0] == 'o');
    if (call == 0 || !add) {
      fio::write(iun6,
                 "(' ',5X,'NOTE - ',A,' PLOTS NEED THE PLOTTING LIBRARY, WHICH THIS ENGINE DOES NOT',"
                 "' CARRY YET;',/,' ',5X,'       THE CURVES ARE PRINTED AS PRINTER PLOTS BELOW')",
                 {nfile == -1 ? "POSTSCRIPT" : "SCREEN"});
    }
    if (keep == 0) {
      xmin = 0.0;
      xmax = 0.0;
      for (int i = 0; i < nvar; ++i) {
        ymin[i] = 0.0;
        ymax[i] = 0.0;
      }
    }
    unit = iun6;
  }
  const int pair = narrow != 0 ? -2 : 2;
  auto idx = [&](int k) {
    const int v = std::abs(ispo[k]);
    return logp != 0 ? -v : v;
  };
  for (int k = 0, npair = 0; k < nso; k += 2, ++npair) {
    if (npair % 2 == 0) fio::write(unit, "('1',1X)");
    if (k + 1 < nso) {
      pltsim(pair, idx(k), idx(k + 1), unit, nx, x, ldx, iox, xmin, xmax, xname, xsca, nvar, y, ldy, ioy, keep, ymin,
             ymax, ynames, ysca);
    } else {
      pltsim(1, idx(k), 0, unit, nx, x, ldx, iox, xmin, xmax, xname, xsca, nvar, y, ldy, ioy, keep, ymin, ymax,
             ynames, ysca);
    }
  }
  fio::write(unit, "(' ',1X)");
}

}  // namespace qelsim
