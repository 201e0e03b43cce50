#pragma once
// The sensitivities that options ISens., LSens. and GSens. ask for must have
// something to be computed with respect to: the engine would otherwise end
// with success and no sensitivity at all.

#include <string>
#include <vector>

namespace qelpre {

struct Run;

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

}  // namespace qelpre
