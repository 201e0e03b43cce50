// Engine cylinder: the engine block of a data set and the slider-crank
// geometry and volume.  The wall heat transfer is in wall.cpp.

#include "qelsim/reactor/engine.h"

#include <cmath>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/wall.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

Engda1 engda1;

namespace {

constexpr const char* frame = "(15('+'),4X,A38,4X,15('+'))";

// Where the geometry of the data set stands in the problem file, for the
// message of a crank that cannot turn.
struct GeometryPlace {
  std::string file;
  long long geometry_line = 0;  // record DISP,COMRAT,ROD,BORE
  long long stroke_line = 0;    // record STROKE,LAMBDA,RON
};
GeometryPlace geometry_place;

[[noreturn]] void engin1_fail(int msgunit, const char* who, const char* text) {
  fio::write(msgunit, frame, {who});
  fio::write(msgunit, frame, {text});
  abnormal_end();
}

// A record of the engine block that is missing or cannot be read: the
// message names the record, the line and what stands there.
void need(IoStat st, int msgunit) {
  if (st == IoStat::ok) return;
  if (st == IoStat::end) fio::write(msgunit, "(6X,'ERROR - INPUT DATA INCOMPLETE')");
  fio::write(msgunit, "(6X,'ERROR - ENGINE BLOCK OF THE PROBLEM FILE: ',A)", {diviva::fort3::refusal()});
  engin1_fail(msgunit, "          ERROR in -ENGIN1-           ", "  CANNOT READ FROM FORT.3, CHECK IT   ");
}

}  // namespace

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

void engin1(int /*ieng*/, const double* /*xu*/, int /*nspec*/, const std::string* /*nsymb*/, double& tbeg, double& tend,
            int unit, int msgunit) {
  auto& e = engda1;
  need(diviva::fort3::read(unit, diviva::fort3::kEngineHeading), msgunit);
  need(diviva::fort3::read(unit, diviva::fort3::kEngineTiming, {e.nfuel, e.speed, e.cabeg, e.caend}), msgunit);
  need(diviva::fort3::read(unit, diviva::fort3::kEngineGeometry, {e.disp, e.comrat, e.rod, e.bore}), msgunit);
  geometry_place.file = fio::file_name(unit);
  geometry_place.geometry_line = fio::record_number(unit);
  double dummy = 0.0;
  need(diviva::fort3::read(unit, diviva::fort3::kEngineStroke, {e.stroke, e.lambda, e.ron, dummy}), msgunit);
  geometry_place.stroke_line = fio::record_number(unit);
  need(diviva::fort3::no_value(unit, diviva::fort3::kEngineStroke, 3, dummy), msgunit);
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
    // The crank radius (half the stroke) longer than the connecting rod:
    // past the angle where the rod lies along the cylinder wall the piston
    // has no position.
    fio::write(fio::star,
               "(1X,'ERROR - ENGINE GEOMETRY: THE STROKE',1PE12.4,' M IS MORE THAN TWICE THE CONNECTING-ROD',"
               "' LENGTH ROD',1PE12.4,' M: THE CRANK CANNOT TURN PAST',0PF9.2,' DEG CRANK ANGLE')",
               {e.stroke, e.rod, 6.0 * t * e.speed + e.cabeg});
    fio::write(fio::star, "(1X,'(RECORDS DISP,COMRAT,ROD,BORE AND STROKE,LAMBDA,RON, LINES',I8,' AND',I8,' OF FILE ',A,')')",
               {geometry_place.geometry_line, geometry_place.stroke_line, geometry_place.file});
    fio::write(fio::star,
               "(1X,'WRITE A CONNECTING-ROD OF AT LEAST HALF THE STROKE,',1PE12.4,' M, IN THE ENGINESIMULATION',"
               "' BLOCK OF fort.2 AND RUN qelpre AGAIN')",
               {0.5 * e.stroke});
    fio::write(fio::star, "*", {"+++++++++++  ERROR in CALVOL !!!  +++++++++++"});
    abnormal_end();
  }
  const double area = e.bore * e.bore * pi_engine * 0.25;
  v = spist * area + clearance();
  const double ratio = 0.5 * e.stroke / e.rod;
  const double term3 = area * e.stroke * 0.5 * pi_engine / 30.0 * e.speed;
  dvdt = (std::sin(ph) + 0.5 * ratio * std::sin(2.0 * ph) / std::sqrt(term2)) * term3;
}

}  // namespace qelsim
