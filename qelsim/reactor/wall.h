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
// surface-to-volume ratio SV (in and out; recomputed for the laws 2 and 3
// after the start), the mean piston speed VPIST (m/s) and the coefficient
// constant CNST.  No output.
void calwal(int iwall, int msgunit, double t, double& sv, double& vpist, double& cnst);

// The report fort.37 of an engine data set with the wall option (law
// iwall): the constants of the engine laws and the surface-to-volume ratio
// the law uses (sv, the data set's, for the laws 4 and 5).  One block per
// call; the multi-zone driver writes it as an output step of the data set,
// before the first output point.
void wall_report(int iwall, double sv);

}  // namespace qelsim
