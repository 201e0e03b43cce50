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
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold_stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void write_option_place(int unit6, int unit3, int k) {
  const diviva::fort3::Record& r = diviva::fort3::kOptions;
  const std::vector<fio::FieldPlace> places = fio::field_places_all(r.format);
  const std::size_t per = places.size();  // values to a line
  const auto at = static_cast<std::size_t>(k - 1);
  // The record begins the file (horin1 reads it after a rewind).
  const long long line = 1 + static_cast<long long>(at / per);
  const fio::FieldPlace& p = places[at % per];
  fio::write(unit6, "(6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,', COLUMNS',I4,'-',I4,')')",
             {std::string(r.name), line, fio::file_name(unit3), p.first, p.last});
}

void refuse_option_values(const int* nopt, int unit3, int unit6) {
  // Every option whose values are a closed set (the ranges of the table,
  // the wall laws, the geometries of the centre): another value would run
  // as none of them, or as one of them without a word.
  for (int k = 1; k <= opt::kCount; ++k) {
    const int v = nopt[k - 1];
    if (opt::takes(k, v)) continue;
    const opt::Described d = opt::described(k);
    fio::write(unit6, "(' ',5X,'ERROR - OPTION ',A,' =',I4,' IS NO VALUE OF THE OPTION',/,6X,'(',A,')')",
               {upper(d.name), v, upper(d.values)});
    write_option_place(unit6, unit3, k);
    abnormal_end();
  }
}

void refuse_unsupported_options(const int* nopt) {
  // Combinations that no model runs (the preprocessor refuses the same),
  // with the place of each option of the combination that is set.
  for (const opt::RefusedCombination& c : opt::kRefusedCombinations) {
    if (!c.applies(nopt)) continue;
    fio::write(iun6, "(' ',5X,A,/,6X,A)", {c.text, c.more});
    for (const int k : c.options)
      if (k != 0 && nopt[k - 1] != 0) write_option_place(iun6, iun3, k);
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
}

ManifoldStage selected_manifold_stage(const int* nopt) {
  if (opt::value(nopt, opt::kTgilm) != 0) return ManifoldStage::trajectory_manifold;
  if (opt::value(nopt, opt::kMansens) != 1) return generator_stage();
  if (opt::value(nopt, opt::kGSens) != 0 || opt::value(nopt, opt::kLSens) != 0) return ManifoldStage::table_sensitivities;
  return ManifoldStage::none;
}

}  // namespace qelsim
