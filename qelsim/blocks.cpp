// Instances of the engine's global data blocks.

#include "qelsim/blocks.h"

namespace qelsim {

Boptl boptl;
Spopt1 spopt1;
Bout bout;
Binfo binfo;
Bparm bparm;
Bsens bsens;
Btime btime;
Bpoi bpoi;
Binit binit;
Bsurr bsurr;
Bicres bicres;
Brates brates;
Bcre bcre;
Ildmop ildmop;
Ildmpa ildmpa;

}  // namespace qelsim
