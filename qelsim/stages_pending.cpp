// Models not carried by this version of the engine (multi-zone, wall and
// engine models, detonation, exothermic centre, manifold stages): the options
// that select them are refused before the first data set.

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/engine.h"
#include "qelsim/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

[[noreturn]] void not_available(const char* stage) {
  fio::write(iun6, "(' ',5X,'ERROR - ',A,' IS NOT AVAILABLE IN THIS VERSION OF THE ENGINE')", {stage});
  abnormal_end();
}

void refuse(bool cond, const char* stage) {
  if (cond) not_available(stage);
}

}  // namespace

void refuse_unavailable_stages(const int* nopt, int multiz) {
  auto opt = [nopt](int k) { return nopt[k - 1]; };
  if (binfo.iint == -1 && (boptl.ideton != 0 || multiz >= 1)) {
    fio::write(iun6,
               "(' ',5X,'ERROR - EXPLICIT INTEGRATOR EULEX (OPTION EXTRAP. = -1) CANNOT ADVANCE',/,6X,"
               "'THE DETONATION OR MULTI-ZONE MODEL; CHOOSE DASSL OR LIMEX')");
    abnormal_end();
  }
  refuse(multiz >= 1, "MULTI-ZONE, WALL HEAT-TRANSFER AND ENGINE MODEL (OPTIONS MULZON, WALL, ENGINE)");
  refuse(boptl.ideton != 0, "DETONATION MODEL (OPTION TPROFILE = 2)");
  refuse(spopt1.icent > 0, "EXOTHERMIC CENTRE (OPTION CENTER)");
  refuse(opt(13) != 0, "ILDM MANIFOLD STAGE (OPTION ILDM)");
}

}  // namespace qelsim
