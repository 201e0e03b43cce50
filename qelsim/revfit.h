#pragma once
// Fitted reverse rates against the equilibrium constant.

#include <string>

namespace qelsim {

// Names the reaction and the species data behind an equilibrium constant
// that comes out 0 (NAMES: the NSPEC species, kept until the next call; null
// leaves the message alone), before the message of the run's end.
void name_kc_floor_species(int nspec, const std::string* names);

// Relative departure k_r K_c / k_f - 1 at temperature T of reaction I + 1
// (1-based), the reverse of reaction I; 0 when K_c or k_f vanishes there.
double fitted_reverse_departure(int nspec, int i, double t);

// Notes which reactions of the mechanism store are reverses that the
// preprocessor fitted (not pairs of one-way reactions written in the
// mechanism, nor reverses the engine forms from the equilibrium constant), from
// the pair codes as the problem file gives them; called once after the
// mechanism has been read, before the pair codes are decoded.
void note_fitted_reverses();

// Warns on LISTING of every reverse rate the preprocessor fitted that departs
// from the equilibrium constant by more than a few per cent at the initial
// temperature T0, naming the reaction (NAMES: the species) and option RevSim.
void warn_fitted_reverses(int listing, int nspec, const std::string* names, double t0);

// The warning's line for REACTION, PERCENT off at T0 with its EQUATION: every
// field stays readable, a blank before it and an exponent where needed, at
// any magnitude.
std::string reverse_warning(int reaction, double percent, double t0, const std::string& equation);

// A reaction and its fitted reverse whose pre-exponential factors differ in
// sign (a problem file edited in one of them) run the same way and drive
// concentrations negative: false, with a message on LISTING for each such
// pair.
bool fitted_pairs_agree_in_sign(int listing);

}  // namespace qelsim
