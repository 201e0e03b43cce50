// The options of a run as the engine takes them: the options and
// combinations this version cannot run (the explicit integrator for the
// detonation and multi-zone models; a few combinations of models and
// analyses; a manifold stage without the manifold set-up), refused before
// the first data set, and the one decision of the manifold stage that
// follows a data set.

#include <cctype>
#include <string>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold_stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

void refuse_unsupported_options(const int* nopt, int multiz) {
  // Options whose values are a closed set of models (the preprocessor
  // refuses others): another value ran as none of them, with success.
  auto upper = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  for (const opt::ValueRange& r : opt::kValueRanges) {
    const int v = opt::value(nopt, r.option);
    if (opt::accepts(r, v)) continue;
    fio::write(iun6, "(' ',5X,'ERROR - OPTION ',A,' =',I4,' IS NO VALUE OF THE OPTION',/,6X,'(',A,')')",
               {upper(r.name), v, upper(r.values)});
    abnormal_end();
  }
  if (binfo.iint == kEulex && (boptl.ideton != 0 || multiz >= 1)) {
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
  // The rates file is written by the single-zone time loop only: with zones,
  // a wall or an engine the run would end successfully with the file's
  // header and no analysis.
  if (multiz >= 1 && bout.kmana != 0) {
    fio::write(iun6,
               "(' ',5X,'ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR',/,6X,"
               "'THE MULTI-ZONE, WALL AND ENGINE MODELS')");
    abnormal_end();
  }
  // Sensitivities are integrated by DASSL and LIMEX for the single zone only.
  if (bsens.npar() > 0 && (binfo.iint == kEulex || multiz >= 1)) {
    fio::write(iun6,
               "(' ',5X,'ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE',/,6X,"
               "'SINGLE-ZONE MODEL WITH DASSL OR LIMEX (NOT EULEX, ZONES, WALL OR ENGINE)')");
    abnormal_end();
  }
  // Every manifold stage a data set can enter after its integration works on
  // the manifold set-up of option State.
  if (opt::value(nopt, opt::kIldm) != 0 && opt::value(nopt, opt::kState) == 0) {
    fio::write(iun6,
               "(' ',5X,'ERROR - THE ILDM MANIFOLD STAGE (OPTION ILDM) NEEDS THE MANIFOLD SET-UP',/,6X,"
               "'OF OPTION STATE')");
    abnormal_end();
  }
}

ManifoldStage selected_manifold_stage(const int* nopt) {
  if (opt::value(nopt, opt::kTgilm) != 0) return ManifoldStage::trajectory_manifold;
  if (opt::value(nopt, opt::kMansens) != 1) return generator_stage();
  if (opt::value(nopt, opt::kGSens) != 0 || opt::value(nopt, opt::kLSens) != 0) return ManifoldStage::table_sensitivities;
  return ManifoldStage::none;
}

}  // namespace qelsim
