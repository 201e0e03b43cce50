// What the sensitivity options need of the mechanism and of the species
// list before the engine is started.

#include "qelpre/sensmarks.h"

#include <algorithm>
#include <string>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The option's name as the option table spells it, with its value.
std::string option_named(const Run& run, opt::Number k) {
  std::string name = run.ntopt[k - 1];
  name.erase(name.find_last_not_of(' ') + 1);
  return name + " " + std::to_string(opt::value(run.nopt.data(), k));
}

// The line of fort.2 that sets option k, and what its value asks for.
void name_option_line(const Run& run, opt::Number k, int nfile6, const std::string& says) {
  const auto at = static_cast<std::size_t>(k - 1);
  if (at < run.option_lines.size()) write_option_line(nfile6, run.option_lines[at], says);
}

}  // namespace

bool sensitivities_have_parameters(const Run& run, int nr, const int* isens, int nfile6) {
  const int* const nopt = run.nopt.data();
  const int lsens = opt::value(nopt, opt::kLSens);
  // LSens. differentiates with respect to the reactions marked with * after
  // the fifth species of their line: without one the engine computes no
  // sensitivity and lists none.
  if (lsens != 0 && std::none_of(isens, isens + std::max(nr, 0), [](int s) { return s != 0; })) {
    // The mark stands in the one-column field after the fifth species name.
    const int column = mech::reaction().place("SENSITIVITY MARK").first;
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option ',A,' computes the sensitivities with respect to the reactions marked ',"
                  "'with * in column ',I0,' of fort.4,',/,6X,'and no reaction of fort.4 is marked: write * in ',"
                  "'column ',I0,' of the line of each reaction to be analysed')",
                  {option_named(run, opt::kLSens), column, column});
    name_option_line(run, opt::kLSens, nfile6,
                     "asks for these sensitivities: mark the reactions in fort.4, or leave out the option");
    return false;
  }
  // LSens., GSens. and ISens. 1 follow the species flagged in the SPECIES
  // block, and the temperature unless a profile prescribes it: with neither
  // the engine drops the sensitivities without a word.
  const bool temperature = opt::value(nopt, opt::kTProfile) != 1;
  const bool flagged = std::any_of(run.ifsp.begin(), run.ifsp.begin() + std::max(run.ns, 0),
                                   [](int f) { return f != 0; });
  for (const opt::Number k : {opt::kLSens, opt::kGSens, opt::kISens}) {
    const int v = opt::value(nopt, k);
    const bool follows_flags = k == opt::kISens ? v == 1 : v > 0;
    if (!follows_flags || temperature || flagged) continue;
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option ',A,' computes the sensitivities of the species flagged in the SPECIES ',"
                  "'block,',/,6X,'and no species is flagged (with TProfile 1 the temperature is not one of them): ',"
                  "'write * after the name of each species to be analysed')",
                  {option_named(run, k)});
    name_option_line(run, k, nfile6,
                     "asks for these sensitivities: flag the species in the SPECIES block, or leave out the option");
    return false;
  }
  return true;
}

}  // namespace qelpre
