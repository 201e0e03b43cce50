#pragma once
// Reciprocating-engine cylinder on the multi-zone reactor: engine data,
// geometry, wall and its crank-angle and exhaust files.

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
void calwal(int iwall, int msgunit, double t, double& sv, double& vpist, double& cnst);

void engout(int ieng, int unit);
// Crank-angle files fort.39, fort.38, fort.48, fort.49 of an engine data set.
// Arrays: times(nta); tz, cz, pz (bar), vz, hz (nta x nzone); yz the zone
// species values (nta x nzone x neqr); averages tav, cav, hav, mtot (nta) and
// yav (nta x nspec); zone masses mz (nta x nzone).
void engou1(const std::string& header, const std::string* nsymb, int nspec, int nta, int nzone, int neqr,
            const double* times, const double* tz, const double* cz, const double* pz, const double* vz,
            const double* hz, const double* yz, const double* mz, const double* tav, const double* cav,
            const double* hav, const double* yav, const double* mtot);
// Exhaust input file fort.32 from the last output time; yav is converted to
// mass fractions in place.
void egrout(const std::string* nsymb, int nta, int nspec, const double* tav, const double* cav, double* yav,
            const double* mtot, const double* pz, int msgunit);

}  // namespace qelsim
