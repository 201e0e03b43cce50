#pragma once
// Sensitivity parameter list of the run (block `bsens`) and the net
// stoichiometric matrix of the mechanism.

namespace qelsim {

struct Bsens;

// Builds the list of sensitivity parameters: first initial values of state
// components (konise 2: all NEQ components, 1: the flagged list ispe(1..nspe),
// otherwise none), then reactions (konrse 1: the reactions whose flag is
// negative, 2: every reaction, otherwise none).  The reaction flags carry a
// value plus one with a negative sign for a marked reaction; they are decoded
// in place to |f| - 1 whatever konrse is.  The counts, positions and the list
// go into sens (npar, nisen, nrsen, nosen, ipisen, iprsen, iposen, ipsen); a
// list longer than its mnpar entries ends the run with the RPAR capacity
// message.  ns and konose are not used.
void inisen(int neq, Bsens& sens, int ns, int konise, int nr, int konrse, int* flags, int konose, int nspe,
            const int* ispe);

// Net stoichiometric matrix KOEF(NS, NR) (leading dimension NS): products
// minus reactants of every reaction; ireac and iprod hold three slots per
// reaction, slots outside 1..NS (empty, third bodies) are ignored.
void spakoe(int ns, int nr, const int* ireac, const int* iprod, int* koef);

// Fills `bsens` from the reaction flags of the mechanism store and the
// flagged species of `bout` (kinds as for inisen).
void build_sensitivity_list(int neq, int nspec, int konise, int konrse);

}  // namespace qelsim
