// Options and combinations this version of the engine cannot run (the
// manifold stages that are not built yet; the explicit integrator for the
// detonation and multi-zone models; a few combinations of models): refused
// before the first data set.

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

[[noreturn]] void not_available(const char* stage) {
  fio::write(iun6, "(' ',5X,'ERROR - ',A,' IS NOT AVAILABLE IN THIS VERSION OF THE ENGINE')", {stage});
  abnormal_end();
}

}  // namespace

void refuse_unavailable_stages(const int* nopt, int multiz) {
  if (binfo.iint == -1 && (boptl.ideton != 0 || multiz >= 1)) {
    fio::write(iun6,
               "(' ',5X,'ERROR - EXPLICIT INTEGRATOR EULEX (OPTION EXTRAP. = -1) CANNOT ADVANCE',/,6X,"
               "'THE DETONATION OR MULTI-ZONE MODEL; CHOOSE DASSL OR LIMEX')");
    abnormal_end();
  }
  // The exothermic centre is planar, cylindrical or spherical (a problem
  // file not made by the preprocessor, which refuses other values, may hold
  // any number).
  if (spopt1.icent > 3) {
    fio::write(iun6,
               "(' ',5X,'ERROR - OPTION CENTER =',I4,' IS NOT A GEOMETRY OF THE EXOTHERMIC CENTRE',/,6X,"
               "'(1 PLANAR, 2 CYLINDRICAL, 3 SPHERICAL)')",
               {spopt1.icent});
    abnormal_end();
  }
  // The exothermic centre solves the energy equation; with a prescribed
  // temperature its temperature derivative would land on the last species.
  if (spopt1.icent > 0 && boptl.itemp != 0) {
    fio::write(iun6,
               "(' ',5X,'ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH A',/,6X,"
               "'PRESCRIBED TEMPERATURE PROFILE (OPTION TPROFILE = 1)')");
    abnormal_end();
  }
  // The rate store of the flow analysis is formed from the homogeneous
  // reactor's equations, which do not describe the detonation state.
  if (boptl.ideton != 0 && bout.kmana != 0) {
    fio::write(iun6,
               "(' ',5X,'ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR',/,6X,"
               "'THE DETONATION MODEL')");
    abnormal_end();
  }
  // Sensitivities are integrated by DASSL and LIMEX for the single zone only.
  if (bsens.npar() > 0 && (binfo.iint == -1 || multiz >= 1)) {
    fio::write(iun6,
               "(' ',5X,'ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE',/,6X,"
               "'SINGLE-ZONE MODEL WITH DASSL OR LIMEX (NOT EULEX, ZONES, WALL OR ENGINE)')");
    abnormal_end();
  }
  // The stage a data set would enter after its integration.
  if (opt::value(nopt, opt::kIldm) != 0) {
    // Every manifold stage works on the manifold set-up of option State.
    if (opt::value(nopt, opt::kState) == 0) {
      fio::write(iun6,
                 "(' ',5X,'ERROR - THE ILDM MANIFOLD STAGE (OPTION ILDM) NEEDS THE MANIFOLD SET-UP',/,6X,"
                 "'OF OPTION STATE')");
      abnormal_end();
    }
    if (const char* name = unavailable_manifold_stage(selected_manifold_stage(nopt))) not_available(name);
  }
}

ManifoldStage selected_manifold_stage(const int* nopt) {
  if (opt::value(nopt, opt::kTgilm) != 0) return ManifoldStage::trajectory_manifold;
  if (opt::value(nopt, opt::kMansens) != 1) {
    if (ildmop.imode < 0) return ManifoldStage::trajectory_analysis;
    if (ildmop.imode == 99) return ManifoldStage::start_table_writeout;
    if (ildmop.inman == 1) return ManifoldStage::relaxation;
    if (ildmop.fuelfl == 1.0) return ManifoldStage::hierarchy_analysis;
    return ManifoldStage::table_generator;
  }
  if (opt::value(nopt, opt::kGSens) != 0 || opt::value(nopt, opt::kLSens) != 0) return ManifoldStage::table_sensitivities;
  return ManifoldStage::none;
}

// The stages that are not built yet.  A stage that is built drops its line
// here.
const char* unavailable_manifold_stage(ManifoldStage stage) {
  switch (stage) {
    default:
      return nullptr;
  }
}

}  // namespace qelsim
