// Heat transfer of the zones through the wall and between neighbouring
// zones (calqch), by the law of option Wall, the chamber geometry that the
// engine laws need (calwal) and the report fort.37 of their constants.  The laws serve every zone model; the engine laws 2 to 5 only act
// with the engine model.

#include "diviva/problem/wall.h"

#include <cmath>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/wall.h"
#include "qelsim/units.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::kWallConstant;
using diviva::kWallHohenberg;
using diviva::kWallReserved;
using diviva::kWallWoschniCompression;
using diviva::kWallWoschniGasExchange;

namespace {

// Single-precision constants of the correlations, widened.
constexpr double sp(float x) { return static_cast<double>(x); }

// The constants of the engine laws: the mean piston speed (m/s) and the
// coefficient constant 130 bore^-0.2.
void engine_constants(double& vpist, double& cnst) {
  const auto& e = engda1;
  vpist = 2.0 * e.stroke * e.speed / 60.0;
  cnst = 130.0 * std::pow(e.bore, sp(-0.2f));
}

}  // namespace

// The report names the surface-to-volume ratio the law uses: computed from
// the chamber (laws 2 and 3), the ratio of the HEATTRANS block (laws 4 and
// 5), or none (law 1, Newton's law, uses neither the ratio nor the
// constants).
void wall_report(int iwall, double sv) {
  double vpist = 0.0, cnst = 0.0;
  engine_constants(vpist, cnst);
  if (!fio::is_open(iun37)) fio::open(iun37, "fort.37");
  fio::write(iun37, "(1X,A30)", {"WALL HEAT TRANSFER CALCULATION"});
  fio::write(iun37, "(4X,A8,1PE12.4)", {"VPIST  :", vpist});
  fio::write(iun37, "(4X,A8,1PE12.4)", {"CONST  :", cnst});
  if (iwall == kWallWoschniCompression || iwall == kWallHohenberg) {
    fio::write(iun37, "(A30)", {"    S/V    :  function of time"});
  } else if (diviva::is_engine_wall_law(iwall)) {
    fio::write(iun37, "(4X,A8,1PE12.4,A)", {"S/V    :", sv, " 1/m, HEATTRANS block"});
  } else {
    fio::write(iun37, "(4X,A8,A)", {"S/V    :", "  not used by Wall 1"});
  }
  fio::write(iun37, "(A30)", {"<<<<                          "});
  fio::flush(iun37);
}

void calwal(int iwall, int /*msgunit*/, double t, double& sv, double& vpist, double& cnst) {
  const auto& e = engda1;
  double ph = 0.0, spist = 0.0, term2 = 0.0;
  if (!crank(t, ph, spist, term2)) {
    fio::write(fio::star, "*", {"+++++++++++  ERROR in CALWAL !!!  +++++++++++"});
    abnormal_end();
  }
  const double vc = clearance();
  const double apist = 0.25 * pi_engine * e.bore * e.bore;
  const double volume = pi_engine * e.bore * e.bore * 0.25 * spist + vc;
  const double height = vc / apist;
  const double surfac = 2.0 * apist + pi_engine * e.bore * (spist + height);
  if (t > 2.220446049250313E-16 && (iwall == kWallWoschniCompression || iwall == kWallHohenberg)) sv = surfac / volume;
  engine_constants(vpist, cnst);
}

void calqch(int iwall, int ieng, double t, double& q, const double* tz, double& sv, double p, double v, int l,
            int nzone, const double* alpha, double rho, const double* zmass) {
  (void)v;
  const double tl = tz[l];
  q = 0.0;
  if (iwall == kWallConstant) {
    // Newton's law towards both neighbours (the surroundings at the ends).
    // Towards the wall the coefficient is per kilogram of the zone.  Between
    // two zones i and j it is per kilogram of 2 m_i m_j / (m_i + m_j), so the
    // heat one zone gives is the heat the other takes, whatever their masses
    // (zones of equal mass: per kilogram of either).
    auto share = [&](int i, int j) {
      if (i < 1 || j > nzone) return 1.0;
      const double mi = zmass[i], mj = zmass[j];
      return 2.0 * mi * mj / ((mi + mj) * zmass[l]);
    };
    q = -alpha[l - 1] * (tl - tz[l - 1]) * share(l - 1, l) - alpha[l] * (tl - tz[l + 1]) * share(l, l + 1);
  }
  if (iwall == kWallReserved) {
    fio::write(fio::star, "*", {"NOT IMPLEMENTED YET !!!!!"});
    abnormal_end();
  }
  if (ieng == 0) return;
  double vpist = 0.0, cnst = 0.0;
  calwal(iwall, iun6, t, sv, vpist, cnst);
  if (!diviva::is_engine_wall_law(iwall)) return;
  const double ts = tz[0];
  double h = 0.0;
  if (iwall == kWallWoschniCompression) {
    h = 130.0 * std::pow(v, sp(-0.06f)) * std::pow(p / 100000.0, sp(0.8f)) * std::pow(tl, sp(-0.4f)) *
        std::pow(vpist + sp(1.4f), sp(0.8f));
  } else {
    double pbar = p, c1 = 0.0, c = 0.0, e = 0.0;
    if (iwall == kWallHohenberg) {
      pbar = p / 100.0;
      c1 = sp(2.28f) + sp(0.308f) * (0.5 / vpist);
      c = sp(3.26f) * std::pow(cnst, sp(-0.2f));
      e = sp(-0.55f);
    } else if (iwall == kWallWoschniGasExchange) {
      pbar = p / 100000.0;
      c1 = sp(2.28f);
      c = cnst;
      e = sp(-0.53f);
    } else {  // kWallWoschniPascal
      pbar = p;
      c1 = sp(7.431f);
      c = sp(0.13f) * std::pow(cnst, sp(-0.2f));
      e = sp(-0.53f);
    }
    h = std::pow(pbar, sp(0.8f)) * c * std::pow(tl, e) * std::pow(c1 * vpist, sp(0.8f));
  }
  // Heat flow per unit volume through the chamber wall, as a loss of the
  // zone's specific energy when the zone is hotter than the wall.
  q = -h * sv * (tl - ts) / rho;
  (void)nzone;
}

}  // namespace qelsim
