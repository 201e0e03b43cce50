#pragma once
// Exothermic centre: its state and history blocks, its start, its advance
// at accepted steps and its summary.

#include <array>

#include "qelsim/blocks.h"

namespace qelsim {

inline constexpr int mnexpt = 14001;              // output points recorded for the exothermic centre

// State of the exothermic centre and its history per output point.  rc, qdot,
// q and w belong to the time of the last evaluation of the equations.  The
// radius follows from the density of the centre's gas (its mass is fixed):
// rc = r0 (rho0 / rho)^(1/n) with the start radius r0 and density rho0.  The
// chemical rise and the expansion cooling are advanced for good only at
// accepted steps (excstp), from the values kept in `acc`.
// Written and read by the exothermic-centre routines (extcent: excini, excstp,
// exccal).
struct Bexcal {
  double rc = 0, qdot = 0, q = 0, w = 0, tlast = 0;
  double r0 = 0, rho0 = 0;  // radius (m) and density (kg/m^3) at the start
  double a0 = 0;            // speed of sound at the start (m/s)
  // Energy balance of the centre's gas per unit mass: internal energy at the
  // start, expansion work done since (J/kg, trapezoidal rule over accepted
  // steps), pressure and specific volume at the last accepted step, the
  // largest change of u so far (J/kg, at least cv T), the
  // error of the balance relative to it and the tolerance of the run.
  struct Balance {
    double u0 = 0, work = 0, p = 0, v = 0, scale = 0, error = 0, rtol = 0;
  } bal;
  // The centre at the last accepted step: time, chemical rise and expansion
  // cooling, and the rates of the two there.
  struct Accepted {
    double t = 0, q = 0, w = 0, dq = 0, dw = 0;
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

// Right-hand side F of the exothermic centre at time T (NEQ equations, NS
// species): the start radius is INIT.V0 and the initial pressure INIT.P0.
void excini(int neq, int ns, double t, int unit, const Binit& init, const double* c, double ctot, double cp, double sh,
            double somega, double v, double temp, const double* omega, double* f);
// Closes an accepted step of the time loop at time t with state y: the
// chemical rise and expansion cooling advance to t.  With first set the centre
// starts anew at t from the initial radius (start of a data set).
// Returns false when the energy balance of the centre (internal energy plus
// expansion work) is off by more than the tolerance allows.
bool excstp(int neq, double t, const double* y, double* rpar, int* ipar, bool first);
// Whether a centre of the start radius can be followed over a run of length
// tspan: false when the radius is below 1e-12 of the distance a sound wave
// travels in that time (the expansion rate u/R then exceeds what the
// equations can resolve in double precision).  Also takes the relative
// tolerance of the run for the energy balance of excstp.
bool excres(double tspan, double rtol);
// Energy balance error of the centre relative to its scale (for messages).
double excbal();
void exccal(double t, int n);
void excout(int unit, int npts, const double* temp, const double* pres, const double* time);

}  // namespace qelsim
