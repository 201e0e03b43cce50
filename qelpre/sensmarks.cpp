// What the sensitivity options need of the mechanism and of the species
// list before the engine is started.

#include "qelpre/sensmarks.h"

#include <algorithm>
#include <string>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The option's name as the option table spells it, with its value.
std::string option_named(const Run& run, opt::Number k) {
  std::string name = run.ntopt[k - 1];
  name.erase(name.find_last_not_of(' ') + 1);
  return name + " " + std::to_string(opt::value(run.nopt.data(), k));
}

}  // namespace

void name_option_line(const Run& run, int k, int nfile6, const std::string& says) {
  const auto at = static_cast<std::size_t>(k - 1);
  if (k >= 1 && at < run.option_lines.size()) write_option_line(nfile6, run.option_lines[at], says);
}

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

namespace {

// Whether the options run the table sensitivities.
bool table_sensitivities(const int* nopt) {
  return opt::value(nopt, opt::kIldm) != 0 && opt::value(nopt, opt::kTgilm) == 0 &&
         opt::value(nopt, opt::kMansens) == 1 &&
         (opt::value(nopt, opt::kGSens) != 0 || opt::value(nopt, opt::kLSens) != 0);
}

}  // namespace

bool table_sensitivity_rows_fit(const Run& run, const std::vector<SpeciesPlace>& places, int nfile6) {
  if (!table_sensitivities(run.nopt.data())) return true;
  // Words of a row for NS species and one table coordinate: 1 + 4 N + 15
  // properties and the state, N = NS + 2.
  auto row = [](int ns) { return 1 + 5 * (ns + 2) + 15; };
  const int room = diviva::fort3::kMaxTableSensitivityRow;
  if (row(run.ns) <= room) return true;
  int most = 0;
  while (row(most + 1) <= room) ++most;
  fortio::write(nfile6,
                "(1H1,5X,'ERROR - Option ',A,' computes the sensitivities of a table of ',I0,' species, whose ',"
                "'vertices hold at least ',I0,' words',/,6X,'(a coordinate, 4 words a state component and 15 more, ',"
                "'then the state of the species, the enthalpy and the pressure);',/,6X,'the sensitivities hold rows ',"
                "'of at most ',I0,' words, that is ',I0,' species')",
                {option_named(run, opt::kMansens), run.ns, row(run.ns), room, most});
  name_option_line(run, opt::kMansens, nfile6,
                   "asks for the sensitivities of the table: leave out species, or leave out the option");
  write_first_species_beyond(nfile6, places, most, "for the table sensitivities");
  return false;
}

bool table_sensitivities_fit(const Run& run, int nr, const int* isens, const std::vector<std::string>& where,
                             int nfile6) {
  const int* const nopt = run.nopt.data();
  const int gsens = opt::value(nopt, opt::kGSens), lsens = opt::value(nopt, opt::kLSens);
  if (!table_sensitivities(nopt)) return true;
  // The parameters as the engine lists them: the initial values first (ISens.
  // 2: every variable of the state; 1: the flagged species and the
  // temperature unless TProfile 1 prescribes it), then the reactions (GSens.:
  // all of them; LSens.: the marked ones).
  const int tprofile = opt::value(nopt, opt::kTProfile);
  const int ns = std::max(run.ns, 0);
  int initial = 0;
  switch (opt::value(nopt, opt::kISens)) {
    case 2:
      initial = tprofile == 2 ? ns + 4 : (tprofile != 0 ? ns : ns + 1);
      break;
    case 1:
      initial = static_cast<int>(std::count_if(run.ifsp.begin(), run.ifsp.begin() + ns, [](int f) { return f != 0; })) +
                (tprofile != 1 ? 1 : 0);
      break;
    default:
      break;
  }
  std::vector<int> reactions;  // 1-based numbers of the parameter reactions
  for (int r = 1; r <= std::max(nr, 0); ++r)
    if (gsens > 0 || (lsens > 0 && isens[r - 1] != 0)) reactions.push_back(r);
  const int most = diviva::fort3::kMaxTableSensitivityParameters;
  const int npar = initial + static_cast<int>(reactions.size());
  if (npar <= most) return true;
  const opt::Number reaction_option = gsens > 0 ? opt::kGSens : opt::kLSens;
  std::string counted = std::to_string(reactions.size()) + " reactions of the mechanism (generated reverses counted)";
  if (initial > 0) counted += " and " + std::to_string(initial) + " initial values of " + option_named(run, opt::kISens);
  fortio::write(nfile6,
                "(1H1,5X,'ERROR - Option ',A,' with ',A,' computes the sensitivities of the stored table with ',"
                "'respect to ',I0,' parameters,',/,6X,'the ',A,'; they hold at most ',I0,' parameters')",
                {option_named(run, opt::kMansens), option_named(run, reaction_option), npar, counted, most});
  name_option_line(run, opt::kMansens, nfile6,
                   "asks for the sensitivities of the table: leave it out, or ask for fewer parameters below");
  const int room = std::max(most - initial, 0);
  if (initial > most) {
    name_option_line(run, opt::kISens, nfile6,
                     "asks for " + std::to_string(initial) + " initial values: leave out option ISens. for the table");
    return false;
  }
  name_option_line(run, reaction_option, nfile6,
                   gsens > 0 ? "takes every reaction: write LSens. 1 instead and mark at most " + std::to_string(room) +
                                   " reactions with * in fort.4 (a reversible reaction counts twice)"
                             : "takes the marked reactions: mark at most " + std::to_string(room) +
                                   " reactions in fort.4 (a reversible reaction counts twice)");
  const int beyond = reactions[static_cast<std::size_t>(room)];
  if (static_cast<std::size_t>(beyond) <= where.size() && !where[static_cast<std::size_t>(beyond - 1)].empty())
    fortio::write(nfile6,
                  "(6X,A,': reaction no.',I0,' of the mechanism (generated reverses counted), the first beyond ',"
                  "'them')",
                  {where[static_cast<std::size_t>(beyond - 1)], beyond});
  return false;
}

}  // namespace qelpre
