#pragma once
// Heat transfer of the multi-zone zones through the wall and between
// neighbouring zones, for every zone model (with or without the engine), by
// the law of option Wall (diviva/problem/wall.h names the codes).

namespace qelsim {

// Heat gained per unit time and mass by zone l (wall option iwall, engine
// option ieng); tz holds the zone temperatures TZ(0..NZONE+1) with the
// surroundings at both ends, rho the zone's density (for the engine
// correlations, whose coefficients are per unit area), zmass the zone masses
// in kg at the same positions 1..NZONE (for the exchange between zones).
void calqch(int iwall, int ieng, double t, double& q, const double* tz, double& sv, double p, double v, int l,
            int nzone, const double* alpha, double rho, const double* zmass);

// Chamber geometry of the engine at time t for the engine laws: the
// surface-to-volume ratio SV (in and out; recomputed for the laws 2 and 3),
// the mean piston speed VPIST (m/s) and the coefficient constant CNST; at the
// start (t < 1e-30) of a data set also the report fort.37, once: the laws
// call it for every zone at every evaluation, and the integrators evaluate
// the start many times.
void calwal(int iwall, int msgunit, double t, double& sv, double& vpist, double& cnst);
// A data set begins: its first call of calwal at the start writes the report.
void wall_report_due();

}  // namespace qelsim
