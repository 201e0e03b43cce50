#pragma once
// Exothermic centre: its state and history blocks, its start, its advance
// at accepted steps and its summary.

#include <array>

#include "qelsim/blocks.h"

namespace qelsim {

inline constexpr int mnexpt = 14001;              // output points recorded for the exothermic centre

// State of the exothermic centre and its history per output point.  rc, qdot,
// q and w belong to the time of the last evaluation of the equations; the
// centre is advanced for good only at accepted steps (excstp), from the
// values kept in `acc`.
// Written and read by the exothermic-centre routines (extcent: excini, excstp,
// exccal).
struct Bexcal {
  double rc = 0, qdot = 0, q = 0, w = 0, tlast = 0;
  // The centre at the last accepted step: time, radius, chemical rise and
  // expansion cooling, and the rates of the three there.
  struct Accepted {
    double t = 0, rc = 0, q = 0, w = 0, drc = 0, dq = 0, dw = 0;
  } acc;
  bool accepting = false;  // the evaluation under way closes an accepted step
  bool restart = false;    // ... and starts the centre anew (start of a data set)
};
extern Bexcal bexcal;

// Radius, heat-release rate, chemical rise and expansion cooling of the
// centre at every output point.
// Written by exccal at every output point; read by excout (summary).
struct Bexout {
  std::array<double, mnexpt> rad{}, qdot{}, q{}, w{};
};
extern Bexout bexout;

void excini(int neq, int ns, double t, int unit, double v0, double p0, const double* c, double ctot, double cp,
            double sh, double somega, double v, double temp, const double* omega, double* f);
// Closes an accepted step of the time loop at time t with state y: the
// radius and the sums of the centre advance to t.  With first set the centre
// starts anew at t from the initial radius (start of a data set).
void excstp(int neq, double t, const double* y, double* rpar, int* ipar, bool first);
void exccal(double t, int n);
void excout(int unit, int npts, const double* temp, const double* pres, const double* time);

}  // namespace qelsim
