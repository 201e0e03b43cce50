// End of a single-zone data set: the point store is read back, the species
// converted to the quantity the options ask for, and the result table fort.29
// and the trajectory plot file fort.28 written.

#include <algorithm>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/counted.h"
#include "qelsim/chemlink.h"
#include "qelsim/output/output.h"
#include "qelsim/output/result_columns.h"
#include "qelsim/output/stages.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/units.h"

namespace qelsim {

namespace fio = diviva::fortio;

void horou2(int nca, int nspec, int ndim, int neq, const std::string* names, int unit8, int unit6, int tso,
            const TrajectoryPoints& pts, double* cvec, double* svec, const double* smax, int* ipar) {
  const int npt = pts.npt;
  double *time = pts.time, *t = pts.t, *ctot = pts.ctot, *p = pts.p, *y = pts.y;
  // 1. A blank line in the listing.
  fio::write(fio::star, "*");
  // 2. The state of every output point.
  horio2(ndim, 1, neq, unit8, npt, time, t, p, ctot, y);
  auto yy = [&](int l, int i) -> double& { return y[(l - 1) + static_cast<std::ptrdiff_t>(i - 1) * npt]; };
  // One point at a time through the conversions of the result table.
  std::vector<double> point(static_cast<std::size_t>(neq));
  auto each_point = [&](auto&& convert) {
    for (int l = 1; l <= npt; ++l) {
      for (int i = 1; i <= neq; ++i) point[static_cast<std::size_t>(i - 1)] = yy(l, i);
      convert(l, point.data());
      for (int i = 1; i <= neq; ++i) yy(l, i) = point[static_cast<std::size_t>(i - 1)];
    }
  };
  // The detonation state holds mass fractions: concentrations from here on,
  // as for the other models.
  if (boptl.ideton != 0) each_point([&](int l, double* v) { point_concentrations(nspec, neq, ctot[l - 1], v); });

  // 3. Trajectory file for the manifold stages.
  if (bout.kildm != 0) write_trajectory_file(nspec, npt, time, t, ctot, y, ipar[kIeq]);

  // 4. Species quantity.
  const TableQuantity q = result_table_quantity();
  each_point([&](int l, double* v) { point_table_quantities(nspec, t[l - 1], ctot[l - 1], v, cvec, svec); });

  // 5. Result table and trajectory plot file.
  stoplo(nca, neq, npt, q.header, result_lead_titles(q.third).data(), names, time, t, ctot, p, y, iun28, iun29);

  // 6.-10. Printed tables, plots and sensitivity tables.
  const bool sens_tables = (bout.klsen != 0 && bsens.nrsen() > 0) || bsens.nisen() > 0;
  if (bout.ktabl > 0 || bout.kfino > 0 || sens_tables) {
    horou2_tables(nca, nspec, neq, names, unit8, unit6, tso, npt, time, y, smax);
  }
}

void stoplo(int nca, int neq, int npt, const std::string& header, const std::string* titles,
            const std::string* names, const double* t, const double* temp, const double* c3, const double* p,
            const double* y, int unit28, int unit29) {
  auto yv = [&](int j, int i) { return y[(j - 1) + static_cast<std::ptrdiff_t>(i - 1) * npt]; };
  const double* xmol = property_vector();

  // Trajectory plot file.
  if (nca == 1) {
    std::vector<std::string> vars;
    for (int k = 0; k < kResultLeadColumns; ++k) vars.push_back(fio::padded(titles[k], 8));
    for (int i = 1; i <= neq - 1; ++i) vars.push_back(fio::padded(names[i - 1], 8));
    fio::write(unit28, "('VARIABLES =',/,7('\"',A8,'\"',',':))", {vars});
  }
  fio::write(unit28, kZoneLine.format(npt), {npt});
  std::vector<double> row;
  for (int j = 1; j <= npt; ++j) {
    const ResultLead lead = result_lead(t[j - 1], temp[j - 1], c3[j - 1], p[j - 1]);
    row.assign(lead.begin(), lead.end());
    for (int i = 1; i <= neq - 1; ++i) row.push_back(yv(j, i) / xmol[i - 1]);
    fio::write(unit28, "(1(3X,7(1PE10.3,1X)))", {in_exponent_range(row)});
  }
  fio::flush(unit28);

  // Result table: the block of this data set was written while it ran, or
  // is written now.
  if (!result_table_close(npt, header)) {
    const int ncol = std::min(neq, 1000);
    write_result_heading(unit29, npt, header, titles, names, ncol);
    for (int j = 1; j <= npt; ++j) {
      const ResultLead lead = result_lead(t[j - 1], temp[j - 1], c3[j - 1], p[j - 1]);
      row.assign(lead.begin(), lead.end());
      for (int i = 1; i <= ncol; ++i) row.push_back(yv(j, i));
      write_result_row(unit29, row);
    }
    write_result_closing(unit29);
    fio::flush(unit29);
  }

  // The exothermic centre's summary belongs to that model, which is refused
  // before the first data set.
}

}  // namespace qelsim
