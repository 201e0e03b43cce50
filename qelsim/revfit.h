#pragma once
// Fitted reverse rates against the equilibrium constant.

#include <string>

namespace qelsim {

// Relative departure k_r K_c / k_f - 1 at temperature T of reaction I + 1
// (1-based), the reverse of reaction I; 0 when K_c or k_f vanishes there.
double fitted_reverse_departure(int nspec, int i, double t);

// Warns on LISTING of every fitted reverse rate that departs from the
// equilibrium constant by more than a few per cent at the initial
// temperature T0, naming the reaction (NAMES: the species) and option RevSim.
void warn_fitted_reverses(int listing, int nspec, const std::string* names, double t0);

// A reaction and its fitted reverse whose pre-exponential factors differ in
// sign (a problem file edited in one of them) run the same way and drive
// concentrations negative: false, with a message on LISTING for each such
// pair.
bool fitted_pairs_agree_in_sign(int listing);

}  // namespace qelsim
