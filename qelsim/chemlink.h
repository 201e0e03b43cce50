#pragma once
// The engine's use of the chemistry core, gathered in one place: the species
// and mechanism readers of the problem header, rates, NASA properties and the
// state conversion.

#include <cstdint>
#include <string>

#include "diviva/physchem/mechview.h"
#include "diviva/physchem/physchem.h"

namespace qelsim {

// Species section (names, molar masses, elements and, when ierr is 0 on
// entry, the transport records).  ierr > 0 on return: not read.
void read_species_section(int nspec, int ne, int unit3, int unit6, int& ierr, std::string* names);
// The symbol of element j (1-based) as the problem file names it.
std::string element_symbol(int j);
// Stores the 17 values of a thermodynamic record group of species i: seven
// low-range and seven high-range coefficients, three temperatures.
void store_thermo(int nspec, int i, const double* v);
// Mechanism section; ierr != 0: not read or beyond the engine's limits.
void read_mechanism_section(int nspec, int ne, const std::string* names, int unit3, int unit10, int unit6, int& ierr);
// Fills the species property vector (molar masses, coefficients, limits).
void fill_property_vector(int nspec);
// Number of elementary reactions of the mechanism store.
int mechanism_reactions();
// Header of the rates file fort.10.
void write_rates_header(const int* nopt, int nspec, const std::string* names, int unit10);

// The mechanism store arranged for rate evaluations (built on first use
// after the stores were read; NS species).  Reading the mechanism or the
// thermodynamic records again discards it.
diviva::MechanismView& mechanism_view(int ns);
// Discards the view (for callers that change the mechanism store directly).
void forget_mechanism_view();
// A number that changes whenever the species data (molar masses,
// thermodynamic records) or the mechanism are read or stored again or the
// view is discarded: values kept for a temperature or a state hold while it
// stays the same.
std::uint64_t species_data_version();

// A mechanism view that a model keeps for itself, made with its own rule
// for the equilibrium constants at the switch temperatures (the zone models
// blend the two polynomial sets, MechanismView::switch_blend).  It is built
// for the stores on first use and again whenever species_data_version
// changes, and no other model's evaluations touch what it keeps.
class ModelMechanismView {
 public:
  explicit ModelMechanismView(double switch_blend) : view_(switch_blend) {}
  // The view for the current stores (NS species).
  diviva::MechanismView& view(int ns);

 private:
  diviva::MechanismView view_;
  std::uint64_t version_ = ~0ULL;
};

// Species production rates omega (NS values) and the NR elementary rates at
// the concentrations c (room for NS + NM + 1 values), total ctot and T;
// rates may be null when the elementary rates are not wanted.  From the
// shared view (equilibrium constants switch at the switch temperature), or
// from a model's own view.
void species_rates(int ns, double ctot, double* c, double t, double* rpar, double* omega, int lrw, double* rates);
void species_rates(ModelMechanismView& own, int ns, double ctot, double* c, double t, double* rpar, double* omega,
                   double* rates);
// Molar heat capacities, enthalpies and C = sum c_i cp_i at T.
void species_thermo(int ns, const double* c, double t, double* cp, double& cpmix, double* h);
// The heat capacities and enthalpies alone, without copies: CP and H point to
// the NS values at T, valid until the next call of either routine (C as for
// species_thermo, used when T is new).
void species_thermo_at(int ns, const double* c, double t, const double*& cp, const double*& h);
// Mass fractions from concentrations: s = (h, p, Y_1..Y_NS); ierr > 0 failed.
void mass_fractions(int ns, double t, double ctot, const double* c, double* s, double& rho, double& h, double& p,
                    int& ierr);
// Molar mass of species i (kg/mol), 1-based.
inline double molar_mass(int i) { return diviva::bxmol.xmol[i - 1]; }
// Species property vector (molar masses first).
const double* property_vector();

}  // namespace qelsim
