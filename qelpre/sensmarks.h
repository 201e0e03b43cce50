#pragma once
// The sensitivities that options ISens., LSens. and GSens. ask for must have
// something to be computed with respect to: the engine would otherwise end
// with success and no sensitivity at all.

namespace qelpre {

struct Run;

// nr reactions of the mechanism with their marks isens[0 .. nr-1] (1: marked
// with * for the sensitivity analysis).  False, with the message, when an
// option asks for sensitivities that nothing marked gives.
bool sensitivities_have_parameters(const Run& run, int nr, const int* isens, int nfile6);

}  // namespace qelpre
