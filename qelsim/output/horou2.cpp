// End of a single-zone data set: the point store is read back, the species
// converted to the quantity the options ask for, and the result table fort.29
// and the trajectory plot file fort.28 written.

#include <algorithm>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/output/output.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/output/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {
std::string pad8(const std::string& s) {
  std::string r = s.substr(0, 8);
  r.resize(8, ' ');
  return r;
}
}  // namespace

void horou2(int nca, int nspec, int ndim, int neq, const std::string* names, int unit8, int unit6, int tso, int npt,
            double* cvec, double* svec, double* time, double* t, double* ctot, double* p, double* y,
            const double* smax, double* /*rpar*/, int* ipar) {
  // 1. A blank line in the listing.
  fio::write(fio::star, "*");
  // 2. The state of every output point.
  horio2(ndim, 1, neq, unit8, npt, time, t, p, ctot, y);
  auto yy = [&](int l, int i) -> double& { return y[(l - 1) + static_cast<std::ptrdiff_t>(i - 1) * npt]; };
  // The detonation state holds mass fractions: concentrations from here on,
  // as for the other models.
  if (boptl.ideton != 0) {
    std::vector<double> point(static_cast<std::size_t>(neq)), c(static_cast<std::size_t>(nspec));
    for (int l = 1; l <= npt; ++l) {
      for (int i = 1; i <= neq; ++i) point[static_cast<std::size_t>(i - 1)] = yy(l, i);
      detonation_concentrations(nspec, point.data(), ctot[l - 1], c.data());
      for (int i = 1; i <= nspec; ++i) yy(l, i) = c[static_cast<std::size_t>(i - 1)];
    }
  }

  // 3. Trajectory file for the manifold stages.
  if (bout.kildm != 0) write_trajectory_file(nspec, npt, time, t, ctot, y, ipar[kIeq]);

  // 4. Species quantity.
  std::string header = " Concentrations (mol/m**3)  ";
  std::string third = " conc.  ";
  if (bout.kmole == 1) {
    header = "      Mole fractions        ";
    for (int l = 1; l <= npt; ++l) {
      for (int i = 1; i <= nspec; ++i) yy(l, i) /= ctot[l - 1];
    }
  } else if (bout.kmass == 1) {
    header = "      Mass fractions        ";
    third = "h(J/kg) ";
    for (int l = 1; l <= npt; ++l) {
      for (int i = 1; i <= nspec; ++i) cvec[i - 1] = yy(l, i);
      double rho = 0, h = 0, pp = 0;
      int ierr = 0;
      mass_fractions(nspec, t[l - 1], ctot[l - 1], cvec, svec, rho, h, pp, ierr);
      for (int i = 1; i <= nspec; ++i) yy(l, i) = svec[i + 1];
      ctot[l - 1] = svec[0];
    }
  }

  // 5. Result table and trajectory plot file.
  const std::string titles[4] = {"  t(s)  ", "  T(K)  ", third, " P(BAR) "};
  stoplo(nca, neq, npt, header, titles, names, time, t, ctot, p, y, 28, 29);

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
    for (int k = 0; k < 4; ++k) vars.push_back(pad8(titles[k]));
    for (int i = 1; i <= neq - 1; ++i) vars.push_back(pad8(names[i - 1]));
    fio::write(unit28, "('VARIABLES =',/,7('\"',A8,'\"',',':))", {vars});
  }
  fio::write(unit28, "('ZONE I=',I4,', J=1, F=POINT')", {npt});
  std::vector<double> row;
  for (int j = 1; j <= npt; ++j) {
    row.assign({t[j - 1], temp[j - 1], c3[j - 1], p[j - 1]});
    for (int i = 1; i <= neq - 1; ++i) row.push_back(yv(j, i) / xmol[i - 1]);
    fio::write(unit28, "(1(3X,7(1PE10.3,1X)))", {row});
  }
  fio::flush(unit28);

  // Result table.
  const int ncol = std::min(neq, 1000);
  fio::write(unit29, "('>DATA',I5,A28)", {npt, header});
  fio::write(unit29, "(3X,A8,6X,1PE25.18)");
  std::vector<std::string> tit;
  for (int k = 0; k < 4; ++k) tit.push_back(pad8(titles[k]));
  for (int i = 1; i <= ncol; ++i) tit.push_back(pad8(names[i - 1]));
  fio::write(unit29, "(1(1X,2X,A14,2X,1003(2X,A14,2X)))", {tit});
  for (int j = 1; j <= npt; ++j) {
    row.assign({t[j - 1], temp[j - 1], c3[j - 1], p[j - 1]});
    for (int i = 1; i <= ncol; ++i) row.push_back(yv(j, i));
    fio::write(unit29, "(1(1X,1004(E17.9E3,1X)))", {row});
  }
  fio::write(unit29, "('<    ',75X)");
  fio::flush(unit29);

  // The exothermic centre's summary belongs to that model, which is refused
  // before the first data set.
}

}  // namespace qelsim
