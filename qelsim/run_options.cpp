// The options of a run as the engine takes them: the options and
// combinations this version cannot run (the explicit integrator for the
// detonation and multi-zone models; a few combinations of models and
// analyses; a manifold stage without the manifold set-up), refused before
// the first data set, and the one decision of the manifold stage that
// follows a data set.

#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold_stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

void refuse_unsupported_options(const int* nopt) {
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
  // Combinations that no model runs (the preprocessor refuses the same).
  for (const opt::RefusedCombination& c : opt::kRefusedCombinations) {
    if (!c.applies(nopt)) continue;
    fio::write(iun6, "(' ',5X,A,/,6X,A)", {c.text, c.more});
    abnormal_end();
  }
  // LSens. differentiates with respect to the marked reactions: without one
  // it would compute and list nothing, without a word.
  if (bout.klsen > 0 && bsens.nrsen() == 0) {
    fio::write(iun6,
               "(' ',5X,'ERROR - FILE ',A,', OPTION LSENS. =',I2,' ASKS FOR THE SENSITIVITIES TO THE MARKED ',"
               "'REACTIONS,',/,6X,'AND NO REACTION OF THE MECHANISM IS MARKED',/,6X,'(RECORD ',A,', LINE',I8,"
               "' OF FILE ',A,')',/,6X,'mark each reaction to be analysed with * in fort.4 (qelpre names the ',"
               "'column) and make the problem file again with qelpre, or leave out LSens.')",
               {fio::file_name(iun3), bout.klsen, std::string(diviva::fort3::kOptions.name), 1,
                fio::file_name(iun3)});
    abnormal_end();
  }
  // LSens., GSens. and ISens. 1 follow the flagged species and the
  // temperature (unless a profile prescribes it): with neither they would
  // compute nothing, without a word (bout.nspe counts them).
  for (const auto& [k, name] : {std::pair{opt::kLSens, "LSENS."}, std::pair{opt::kGSens, "GSENS."},
                                std::pair{opt::kISens, "ISENS."}}) {
    const int v = opt::value(nopt, k);
    if (!(k == opt::kISens ? v == 1 : v > 0) || bout.nspe > 0) continue;
    fio::write(iun6,
               "(' ',5X,'ERROR - FILE ',A,', OPTION ',A,' =',I2,' COMPUTES THE SENSITIVITIES OF THE FLAGGED ',"
               "'SPECIES,',/,6X,'AND NO SPECIES IS FLAGGED (WITH TPROFILE 1 THE TEMPERATURE IS NOT ONE OF THEM)',/,6X,"
               "'(RECORD ',A,' OF FILE ',A,')',/,6X,'flag the species with * in the SPECIES block of ',"
               "'fort.2 and make the problem file again with qelpre, or leave out the option')",
               {fio::file_name(iun3), std::string(name), v, std::string(diviva::fort3::kSpeciesFlags.name),
                fio::file_name(iun3)});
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
}

ManifoldStage selected_manifold_stage(const int* nopt) {
  if (opt::value(nopt, opt::kTgilm) != 0) return ManifoldStage::trajectory_manifold;
  if (opt::value(nopt, opt::kMansens) != 1) return generator_stage();
  if (opt::value(nopt, opt::kGSens) != 0 || opt::value(nopt, opt::kLSens) != 0) return ManifoldStage::table_sensitivities;
  return ManifoldStage::none;
}

}  // namespace qelsim
