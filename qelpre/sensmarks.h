#pragma once
// The sensitivities that options ISens., LSens. and GSens. ask for must have
// something to be computed with respect to: the engine would otherwise end
// with success and no sensitivity at all.

#include <string>
#include <vector>

namespace qelpre {

struct Run;
struct SpeciesPlace;

// nr reactions of the mechanism with their marks isens[0 .. nr-1] (1: marked
// with * for the sensitivity analysis).  False, with the message, when an
// option asks for sensitivities that nothing marked gives.
bool sensitivities_have_parameters(const Run& run, int nr, const int* isens, int nfile6);

// The table sensitivities (options ILDM and Mansens 1 with GSens. or LSens.,
// without TGILM) differentiate with respect to the run's sensitivity
// parameters, the initial values of ISens. and the reactions of GSens. or
// LSens. (generated reverses counted), which they hold up to
// diviva::fort3::kMaxTableSensitivityParameters.  False, with the message,
// when there are more: the lines of the options, and the line of the first
// reaction beyond them (`where`, the mechanism's lines of its reactions).
bool table_sensitivities_fit(const Run& run, int nr, const int* isens, const std::vector<std::string>& where,
                             int nfile6);

// The same sensitivities hold for every vertex its NDIM + 4 N + 15
// properties (the layout of the table file, N = NS + 2 state words, NDIM at
// least 1) and its state of N words in rows of
// diviva::fort3::kMaxTableSensitivityRow words: at most 34 species.  False,
// with the message, when the SPECIES block (`places`, gensym's) has more:
// the line of option Mansens and of the first species beyond them.
bool table_sensitivity_rows_fit(const Run& run, const std::vector<SpeciesPlace>& places, int nfile6);

}  // namespace qelpre
