#pragma once
// Internal helpers shared by the triangulation files.

#include "diviva/continuation/continuation.h"

namespace diviva::continuation_detail {

// The gap measurement of agap for fans of 1..maxfan simplices (agap itself
// accepts 1..5; the driver also measures full fans of six).
void agap_fan(const Triangulation& tri, int np, const double* tbasis, double* avdir, int& nsibeg, int& nedbeg,
              int& nsiend, int& nedend, double& gap, double& angend, int& kor, int lutlog, int maxfan, int& ierr);

}  // namespace diviva::continuation_detail
