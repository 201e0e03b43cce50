#pragma once
// Reciprocating-engine cylinder on the multi-zone reactor: engine data and
// geometry (the wall heat transfer is in wall.h, the crank-angle and exhaust
// files in qelsim/output).

#include <string>

#include "qelsim/blocks.h"

namespace qelsim {

inline constexpr double pi_engine = 3.141592654;  // the engine geometry's value of pi

// Engine data of the data set.
// Written by engin1 (data set); read by the engine geometry and wall routines
// (calvol, calwal, calqch) and the engine output (engout).
struct Engda1 {
  double speed = 0, disp = 0, comrat = 0, rod = 0, bore = 0, stroke = 0, cabeg = 0, caend = 0, lambda = 0, ron = 0;
  int nfuel = 0;
};
extern Engda1 engda1;

void engin1(int ieng, const double* xu, int nspec, const std::string* nsymb, double& tbeg, double& tend, int unit,
            int msgunit);
void calvol(int msgunit, double t, double& v, double& dvdt);

// Slider-crank position at time t: crank angle PH (radians), piston path
// SPIST from top dead centre (m) and 1 - (crank radius / rod)^2 sin^2 PH;
// false when the crank radius exceeds the rod at this angle.
bool crank(double t, double& ph, double& spist, double& term2);
// Clearance volume (m^3) of the engine data.
double clearance();

}  // namespace qelsim
