// Engine cylinder: the engine block of a data set, the slider-crank volume,
// the chamber geometry for the wall heat transfer with its report fort.37,
// and the heat gained by a zone through the wall and from its neighbours.

#include <cmath>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

Engda1 engda1;

namespace {

constexpr const char* frame = "(15('+'),4X,A38,4X,15('+'))";

[[noreturn]] void engin1_fail(int msgunit, const char* who, const char* text) {
  fio::write(msgunit, frame, {who});
  fio::write(msgunit, frame, {text});
  abnormal_end();
}

void need(IoStat st, int msgunit) {
  if (st == IoStat::ok) return;
  fio::write(msgunit, "(6X,'ERROR - INPUT DATA INCOMPLETE')");
  engin1_fail(msgunit, "          ERROR in -ENGIN1-           ", "  CANNOT READ FROM FORT.3, CHECK IT   ");
}

// Crank angle (radians) and piston path from top dead centre at time t;
// false when the crank radius exceeds the rod at this angle.
bool crank(double t, double& ph, double& spist, double& term2) {
  const auto& e = engda1;
  const double ratio = 0.5 * e.stroke / e.rod;
  const double cphi = 6.0 * t * e.speed + e.cabeg;
  ph = cphi * pi_engine / 180.0;
  const double term1 = 1.0 - std::cos(ph);
  const double sn = std::sin(ph);
  term2 = 1.0 - ratio * ratio * sn * sn;
  if (term1 < 0.0 || term2 < 0.0) return false;
  spist = 0.5 * e.stroke * ((1.0 / ratio) * (1.0 - std::sqrt(term2)) + term1);
  return true;
}

double clearance() { return engda1.disp / (engda1.comrat - 1.0); }

// Single-precision constants of the correlations, widened.
constexpr double sp(float x) { return static_cast<double>(x); }

}  // namespace

void engin1(int /*ieng*/, const double* /*xu*/, int /*nspec*/, const std::string* /*nsymb*/, double& tbeg, double& tend,
            int unit, int msgunit) {
  auto& e = engda1;
  std::string sym(6, ' ');
  need(fio::read(unit, "(1X,6A)", {sym}), msgunit);
  if (sym != "ENGINE") {
    engin1_fail(msgunit, "          ERROR in -ENGIN1-           ", "  CANNOT READ FROM FORT.3, CHECK IT   ");
  }
  need(fio::read(unit, "(32X,I3,1X,3(1PE11.4,1X))", {e.nfuel, e.speed, e.cabeg, e.caend}), msgunit);
  need(fio::read(unit, "(24X,4(1PE11.4,1X))", {e.disp, e.comrat, e.rod, e.bore}), msgunit);
  double dummy = 0.0;
  need(fio::read(unit, "(24X,4(1PE11.4,1X))", {e.stroke, e.lambda, e.ron, dummy}), msgunit);
  // A geometry or speed that gives no finite time window or volume.
  if (!(e.speed > 0.0)) {
    engin1_fail(msgunit, "          ERROR in -ENGIN1-           ", "ENGINE SPEED NOT POSITIVE - CHECK IT  ");
  }
  if (!(e.comrat > 1.0) || !(e.disp > 0.0) || !(e.rod > 0.0) || !(e.bore > 0.0) || !(e.stroke > 0.0)) {
    engin1_fail(msgunit, "          ERROR in -ENGIN1-           ", "ENGINE GEOMETRY NOT VALID - CHECK IT  ");
  }
  tbeg = 0.0;
  tend = (e.caend - e.cabeg) / (6.0 * e.speed);
  if (tend < 0.0) {
    engin1_fail(msgunit, "          ERROR in -ENGCON-           ", "COMP. ENDTIME TEND NEGATIVE - CHECK IT");
  }
  if (tend == 0.0) {
    engin1_fail(msgunit, "          ERROR in -ENGCON-           ", "     TEND EQUAL TBEG  - CHECK IT      ");
  }
}

void calvol(int /*msgunit*/, double t, double& v, double& dvdt) {
  const auto& e = engda1;
  double ph = 0.0, spist = 0.0, term2 = 0.0;
  if (!crank(t, ph, spist, term2)) {
    fio::write(fio::star, "*", {"+++++++++++  ERROR in CALVOL !!!  +++++++++++"});
    abnormal_end();
  }
  const double area = e.bore * e.bore * pi_engine * 0.25;
  v = spist * area + clearance();
  const double ratio = 0.5 * e.stroke / e.rod;
  const double term3 = area * e.stroke * 0.5 * pi_engine / 30.0 * e.speed;
  dvdt = (std::sin(ph) + 0.5 * ratio * std::sin(2.0 * ph) / std::sqrt(term2)) * term3;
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
  if (t > 2.220446049250313E-16 && (iwall == 2 || iwall == 3)) sv = surfac / volume;
  vpist = 2.0 * e.stroke * e.speed / 60.0;
  cnst = 130.0 * std::pow(e.bore, sp(-0.2f));
  if (t < 1.0E-30) {
    constexpr int u37 = 37;
    if (!fio::is_open(u37)) fio::open(u37, "fort.37");
    fio::write(u37, "(1X,A30)", {"WALL HEAT TRANSFER CALCULATION"});
    fio::write(u37, "(4X,A8,1PE12.4)", {"VPIST  :", vpist});
    fio::write(u37, "(4X,A8,1PE12.4)", {"CONST  :", cnst});
    fio::write(u37, "(A30)", {"    S/V    :  function of time"});
    fio::write(u37, "(A30)", {"<<<<                          "});
    fio::flush(u37);
  }
}

void calqch(int iwall, int ieng, double t, double& q, const double* tz, double& sv, double p, double v, int l,
            int nzone, const double* alpha, double rho, const double* zmass) {
  (void)v;
  const double tl = tz[l];
  q = 0.0;
  if (iwall == 1) {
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
  if (iwall == 6) {
    fio::write(fio::star, "*", {"NOT IMPLEMENTED YET !!!!!"});
    abnormal_end();
  }
  if (ieng == 0) return;
  double vpist = 0.0, cnst = 0.0;
  calwal(iwall, iun6, t, sv, vpist, cnst);
  if (iwall < 2 || iwall > 5) return;
  const double ts = tz[0];
  double h = 0.0;
  if (iwall == 2) {
    h = 130.0 * std::pow(v, sp(-0.06f)) * std::pow(p / 100000.0, sp(0.8f)) * std::pow(tl, sp(-0.4f)) *
        std::pow(vpist + sp(1.4f), sp(0.8f));
  } else {
    double pbar = p, c1 = 0.0, c = 0.0, e = 0.0;
    if (iwall == 3) {
      pbar = p / 100.0;
      c1 = sp(2.28f) + sp(0.308f) * (0.5 / vpist);
      c = sp(3.26f) * std::pow(cnst, sp(-0.2f));
      e = sp(-0.55f);
    } else if (iwall == 4) {
      pbar = p / 100000.0;
      c1 = sp(2.28f);
      c = cnst;
      e = sp(-0.53f);
    } else {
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
