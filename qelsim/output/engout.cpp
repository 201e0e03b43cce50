// Output of an engine data set: the banner above every output time, the
// results over crank angle (fort.39, fort.38, fort.48, fort.49) and the
// exhaust input file fort.32 for the next cycle.

#include <algorithm>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/counted.h"
#include "qelsim/program.h"
#include "qelsim/output/mulout.h"
#include "qelsim/output/output.h"
#include "qelsim/reactor/engine.h"

namespace qelsim {

namespace fio = diviva::fortio;

// Leaves the unit untouched unless ieng is positive, so a call for a data set without an engine
// prints no banner.
void engout(int ieng, int unit) {
  if (ieng > 0) {
    fio::write(unit, "(1X,79('*'),/,1X,25('*'),2X,'ENGINE CYCLE COMPUTATION',2X,26('*'))");
  }
}

// Converts the output times to crank angle, then builds rows on demand through two lambdas. avrow
// feeds the table on iun39 and the average points, zrow the zone points. The order of values in
// each lambda must match its name list, avn or zn, since nothing else ties a value to its heading.
void engou1(const std::string& header, const std::string* nsymb, int nspec, const ZoneHistory& zones,
            const ZoneAveragesAtTimes& av) {
  const int nta = zones.nta, nzone = zones.nzone;
  const double *times = zones.times, *tz = zones.t, *cz = zones.c, *pz = zones.p, *vz = zones.v, *hz = zones.h;
  const double* yz = zones.y;
  const double *tav = av.tav, *cav = av.cav, *hav = av.hav, *yav = av.yav, *mtot = av.mtot, *mz = av.mz;
  const std::size_t nt = static_cast<std::size_t>(std::max(nta, 0));
  const std::size_t nz = static_cast<std::size_t>(nzone);
  // One-based time n and zone l map to column-major storage, time running fastest: with nt = 100,
  // at(3, 2) is 2 + 100 = 102.
  auto at = [nt](int n, int l) { return static_cast<std::size_t>(n - 1) + nt * static_cast<std::size_t>(l - 1); };
  auto ay = [nt, nz](int n, int l, int i) {
    return static_cast<std::size_t>(n - 1) + nt * static_cast<std::size_t>(l - 1) +
           nt * nz * static_cast<std::size_t>(i - 1);
  };
  // The table format holds 64 columns. With at most 50 species, the average rows need 56 and the
  // zone rows 58.
  const int ncol = std::min(50, nspec);
  std::vector<double> ca(nt);
  // The factor 6 turns revolutions per minute into degrees per second (360/60): at speed 1500, a
  // time of 0.01 s lies 90 degrees after cabeg.
  for (std::size_t j = 0; j < nt; ++j) ca[j] = 6.0 * engda1.speed * times[j] + engda1.cabeg;

  std::vector<std::string> spn;
  for (int i = 1; i <= ncol; ++i) spn.push_back(fio::padded(nsymb[i - 1], 8));
  std::vector<std::string> avn = {" t(CA)  ", "  T(K)  ", "   c    ", " P(BAR) ", " V(m^3) ", "h(J/kg) "};
  avn.insert(avn.end(), spn.begin(), spn.end());
  std::vector<std::string> zn = {" t(CA)  ", "Reactor ", "   m%   ", "  T(K)  ",
                                 "   c    ", " P(BAR) ", " V(m^3) ", "h(J/kg) "};
  zn.insert(zn.end(), spn.begin(), spn.end());
  // Volume is summed over the zones, while pressure is read from zone 1 alone, so at least one
  // zone must exist.
  auto avrow = [&](int n) {
    const auto nn = static_cast<std::size_t>(n - 1);
    double vs = 0.0;
    for (int l = 1; l <= nzone; ++l) vs += vz[at(n, l)];
    std::vector<double> r = {ca[nn], tav[nn], cav[nn], pz[at(n, 1)], vs, hav[nn]};
    for (int i = 1; i <= ncol; ++i) r.push_back(yav[nn + nt * static_cast<std::size_t>(i - 1)]);
    return r;
  };
  // The mass share falls back to 0 when the total mass is not positive, which avoids a division by
  // zero.
  auto zrow = [&](int n, int l) {
    const auto nn = static_cast<std::size_t>(n - 1);
    std::vector<double> r = {ca[nn],
                             static_cast<double>(l),
                             mtot[nn] > 0.0 ? mz[at(n, l)] / mtot[nn] : 0.0,
                             tz[at(n, l)],
                             cz[at(n, l)],
                             pz[at(n, l)],
                             vz[at(n, l)],
                             hz[at(n, l)]};
    for (int i = 1; i <= ncol; ++i) r.push_back(yz[ay(n, l, i)]);
    return r;
  };

  // Table over crank angle.
  fio::write(iun39, kEngineDataHeading.format(nta), {nta, header});
  fio::write(iun39, "(3X,A8,6X,1PE25.18)");
  fio::write(iun39, "('%',1(2X,A8,1X,63(2X,A8,1X)))", {avn});
  for (int n = 1; n <= nta; ++n) fio::write(iun39, "(1(1X,64(1PE10.2E3,1X)))", {avrow(n)});
  write_result_closing(iun39, "('%<    ',75X)");
  fio::flush(iun39);

  // Point files.
  write_average_points(iun38, header, avn, nta, avrow);
  write_zone_points(header, zn, nta, nzone, zrow);
}

// Rewrites yav in place for all times, so the caller finds mass fractions there afterwards, but
// writes only the last time to fort.32.
void egrout(const std::string* nsymb, int nta, int nspec, const double* tav, const double* cav, double* yav,
            const double* mtot, const double* pz, int msgunit) {
  const std::size_t nt = static_cast<std::size_t>(std::max(nta, 0));
  auto aa = [nt](int n, int i) { return static_cast<std::size_t>(n - 1) + nt * static_cast<std::size_t>(i - 1); };
  // The species values of the result tables as mass fractions.
  if (bout.kmass != 1) {
    for (int n = 1; n <= nta; ++n) {
      // Values that are not mole fractions are first divided by the concentration c; a row without
      // positive c becomes all zero.
      if (bout.kmole != 1) {
        const double c = cav[static_cast<std::size_t>(n - 1)];
        for (int i = 1; i <= nspec; ++i) yav[aa(n, i)] = c > 0.0 ? yav[aa(n, i)] / c : 0.0;
      }
      // wm is the mean molar mass of the row. Mole fractions 0.5 and 0.5 with molar masses 2 and
      // 32 give wm = 17 and mass fractions 0.059 and 0.941.
      double wm = 0.0;
      for (int i = 1; i <= nspec; ++i) wm += yav[aa(n, i)] * molar_mass(i);
      for (int i = 1; i <= nspec; ++i) yav[aa(n, i)] = wm > 0.0 ? yav[aa(n, i)] * molar_mass(i) / wm : 0.0;
    }
  }
  const std::string msg = "ERROR in -EGROUT-  (see engine)  !!!  ";
  // nta is tested first because index nt - 1 is invalid for an empty table. The negated
  // comparisons also reject NaN.
  if (nta < 1 || !(tav[nt - 1] > 0.0) || !(pz[nt - 1] > 0.0)) {
    for (int k = 0; k < 2; ++k) fio::write(msgunit, "(13('+'),5X,A38,5X,13('+'))", {msg.substr(0, 38)});
    abnormal_end();
  }
  if (fio::is_open(iun32)) fio::close(iun32);
  fio::open(iun32, "fort.32", fio::OpenStatus::unknown, fio::Position::rewind);
  fio::rewind(iun32);
  fio::write(iun32, "(A8,15X,A28)", {">Exhaust", "      Mass fractions        "});
  fio::write(iun32, "(1(A8,':',1PE14.6,1X,A5))", {"T(egr)  ", tav[nt - 1], "[K]  "});
  // In the time-first layout of engou1, index nt - 1 is the last time of zone 1.
  fio::write(iun32, "(1(A8,':',1PE14.6,1X,A5))", {"p(egr)  ", pz[nt - 1], "[bar]"});
  fio::write(iun32, "(1(A8,':',1PE14.6,1X,A5))", {"m(egr)  ", mtot[nt - 1], "[kg] "});
  for (int i = 1; i <= nspec; ++i) {
    const double y = yav[aa(nta, i)];
    // Species at or below the threshold get no line, so the listed fractions can sum to slightly
    // less than one.
    if (y > 1.0E-15) fio::write(iun32, "(1(A8,':',1PE14.6,1X,A5))", {fio::padded(nsymb[i - 1], 8), y});
  }
  fio::write(iun32, "('<    ',75X)");
  fio::close(iun32);
}

}  // namespace qelsim
