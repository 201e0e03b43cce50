// Point store fort.8 and the output-time listing of a single-zone data set.

#include <algorithm>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/fortio/itemlist.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/output/output.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

constexpr const char* fmt_mole =
    "(' ','  *** Mole fractions at ','t =',1PE9.2,' s,  ','P =',1PE9.2,' bar,  T =',1PE9.2,' K ***',/,1(3(1X,A8,':',"
    "1PE9.2,1X),1X,A8,':',1PE9.2))";
constexpr const char* fmt_conc =
    "(' ','  *** c (mol/cm**3) at ','t =',1PE9.2,' s,  ','P =',1PE9.2,' bar,  T =',1PE9.2,' K ***  ',/,1(3(1X,A8,"
    "':',1PE9.2,1X),1X,A8,':',1PE9.2))";
// The repeated group of the formats of write_named_values, which every
// further line of entries uses.
constexpr const char* fmt_entries = "(1(3(1X,A8,':',1PE9.2,1X),1X,A8,':',1PE9.2))";

// Point store records: the point line and the value lines, read back with
// the formats they are written with (the columns a format skips stand
// blank). From the 1000th point on the count takes the six blanks after it
// as well (fmt_point_wide), so that the line keeps its columns and the
// values stay where the reader takes them; beyond nine digits the count
// starts again from 0.
constexpr const char* fmt_point = "('>TIM',I3,6X,4(1X,1PE12.5))";
constexpr const char* fmt_point_wide = "('>TIM',I9,4(1X,1PE12.5))";
constexpr const char* fmt_values = "(6(1X,1PE12.5))";

// The state of an output point as the point store gives it back: as its
// records keep it, with six significant digits (the fields 1PE12.5 of
// fmt_point and fmt_values, read back as written).
bool as_stored(double& time, double& t, double& p, double& ctot, std::vector<double>& y) {
  for (double* v : {&time, &t, &p, &ctot}) {
    if (!fio::through_1pe_field(*v, 12, 5)) return false;
  }
  for (double& v : y) {
    if (!fio::through_1pe_field(v, 12, 5)) return false;
  }
  return true;
}

}  // namespace

void write_named_values(int unit, std::string_view head_format, std::vector<fio::OutArg> head,
                        const std::vector<std::string>& names, const std::vector<double>& values) {
  const std::size_t n = names.size();
  for (std::size_t l = 0; l < std::min<std::size_t>(n, 4); ++l) {
    head.emplace_back(names[l]);
    head.emplace_back(values[l]);
  }
  fio::write_list(unit, head_format, head);
  std::vector<fio::OutArg> line;
  for (std::size_t l = 4; l < n; l += 4) {
    line.clear();
    for (std::size_t m = l; m < std::min<std::size_t>(n, l + 4); ++m) {
      line.emplace_back(names[m]);
      line.emplace_back(values[m]);
    }
    fio::write_list(unit, fmt_entries, line);
  }
}

void horou1(int npt, int nspec, const std::string* names, double time, int unit6, int unit8, const double* y,
            int neq) {
  // 1. Temperature, total concentration, pressure.
  double t = 0.0;
  double ctot = 0.0;
  double p = 0.0;
  if (boptl.ideton != 0) {
    detonation_point(nspec, y, t, ctot, p);
  } else {
    if (boptl.itemp == 1) {
      double der = 0.0;
      horvar(unit6, 3, time, t, der);
    } else {
      t = y[neq - 1];
    }
    for (int i = 0; i < nspec; ++i) ctot += y[i];
    p = 1.0e-5 * ctot * t * rgas;
  }

  // 2. Listing.
  if (bout.kinte != 0) {
    fio::write(unit6, "(' ',79('-'))");
    std::vector<int> iout(static_cast<std::size_t>(std::max(neq, bout.nspe)) + 1);
    int nout = 0;
    updspi(bout.kinte, bout.nspe, bout.ispe.data(), nout, iout.data(), neq);
    if (boptl.itemp == 0 && nout > 0) --nout;
    std::vector<std::string> nm;
    std::vector<double> v;
    // The detonation state holds mass fractions: its species are listed as
    // the heading says, from their concentrations.
    std::vector<double> cdet;
    if (boptl.ideton != 0) {
      cdet.resize(static_cast<std::size_t>(nspec));
      detonation_concentrations(nspec, y, ctot, cdet.data());
    }
    for (int k = 0; k < nout; ++k) {
      const int i = iout[static_cast<std::size_t>(k)];
      nm.push_back(names[i - 1]);
      if (boptl.ideton != 0 && i > nspec) {
        v.push_back(y[i - 1]);
      } else {
        const double c = boptl.ideton != 0 ? cdet[static_cast<std::size_t>(i - 1)] : y[i - 1];
        v.push_back(bout.kmole == 1 ? c / ctot : 1.0e-6 * c);
      }
    }
    write_named_values(unit6, bout.kmole == 1 ? fmt_mole : fmt_conc, {time, p, t}, nm, v);
  }

  // 3. The first point of a data set starts the point store anew.
  if (npt == 1) {
    close_unit(unit8);
    open_unit(0, unit8, "fort.8");
    fio::rewind(unit8);
  }

  // 4. Point record.
  const int nsep = bout.kgsen != 0 ? 1 : bsens.npar() + 1;
  fio::write(unit8, npt <= 999 ? fmt_point : fmt_point_wide,
             {npt % 1000000000, in_exponent_range(time), in_exponent_range(t), in_exponent_range(p),
              in_exponent_range(ctot)});
  fio::write(unit8, fmt_values, {in_exponent_range(std::vector<double>(y, y + static_cast<std::size_t>(nsep * neq)))});

  // 5. The row of the result table, from the point as the store keeps it.
  double ts = time;
  std::vector<double> ys(y, y + neq);
  if (as_stored(ts, t, p, ctot, ys)) result_table_point(npt, nspec, neq, names, ts, t, p, ctot, ys.data());
}

void horio2(int ndim, int ifirst, int ilast, int unit8, int npt, double* time, double* t, double* p, double* ctot,
            double* w) {
  fio::write(fio::star, "*", {ndim, ifirst, ilast});
  if (fio::is_open(unit8)) {
    fio::flush(unit8);
  } else {
    int ierr = 0;
    open_unit_checked(0, unit8, "fort.8", ierr);
    if (ierr != 0) {
      fio::write(fio::star, "*", {" error in opening NFILE8"});
      abnormal_end();
    }
  }
  fio::rewind(unit8);
  std::vector<double> vals(static_cast<std::size_t>(std::max(ndim, 1)));
  const int nw = ilast - ifirst + 1;
  for (int l = 1; l <= npt; ++l) {
    double v4[4] = {0, 0, 0, 0};
    int count = 0;
    IoStat st = fio::read_as_written(unit8, l <= 999 ? fmt_point : fmt_point_wide, {count, std::span<double>(v4, 4)});
    if (st == IoStat::ok) {
      st = fio::read_as_written(unit8, fmt_values, {std::span<double>(vals.data(), static_cast<std::size_t>(ndim))});
    }
    if (st != IoStat::ok) {
      fio::write(fio::star, "*", {" error in reading NFILE8 at point", l});
      abnormal_end();
    }
    time[l - 1] = v4[0];
    t[l - 1] = v4[1];
    p[l - 1] = v4[2];
    ctot[l - 1] = v4[3];
    for (int j = 1; j <= nw; ++j) {
      w[(l - 1) + static_cast<std::ptrdiff_t>(j - 1) * npt] = vals[static_cast<std::size_t>(ifirst - 1 + j - 1)];
    }
  }
}

}  // namespace qelsim
