#pragma once
// Multi-zone reactor with wall and inter-zone heat transfer: its global data
// blocks, the state conversion of a zone, set-up and equations (the driver
// is in qelsim/timeloop, the result files in qelsim/output).

#include <array>
#include <string>
#include <vector>

#include "qelsim/blocks.h"

namespace qelsim {

inline constexpr int mnzone = 50;                 // zones of the multi-zone model

// Zone input of the data set: temperatures, volume fractions, mole fractions
// (zone index first) and the heat-transfer coefficients ALPHA(1..NZONE+1)
// that stand behind the first two words of the surroundings block.
// Written by mulin1 (data set); read by hormuc (zone start states) and the
// multi-zone equations (heat-transfer coefficients).
struct Mulint {
  std::array<double, mnzone> tz0{};
  std::array<double, mnzone> vf{};
  std::array<double, static_cast<std::size_t>(mnzone) * mnspe> xz{};
  std::array<double, mnzone + 1> alphas{};
  double& x(int l, int j) { return xz[static_cast<std::size_t>((l - 1) + mnzone * (j - 1))]; }
  double& alpha(int l) { return alphas[static_cast<std::size_t>(l - 1)]; }
};
extern Mulint mulint;

// Layout of a zone's equations.
// Written by hormuc (layout, species count) and mulzon (zone count); read by
// the multi-zone equations and the multi-zone output (mulout).
struct Locsm {
  int ispec = 1;  // first species position
  int ioff = 0;   // offset of the species positions
  int iu = 0;     // specific internal energy
  int iv = 0;     // zone volume
  int irho = 0;   // density
  int ig = 0;     // running sum of n R T
  int ip = 0;     // pressure
  int neqr = 0;   // values per zone
  int nzone = 0;  // zones
  int nspec = 0;  // species
};
extern Locsm locsm;

// Half width (K) of the interval around a species' switch temperature in
// which zone_species_thermo blends its two polynomial sets; the zone models
// take the equilibrium constants of their rates from the same blend (a zone
// whose temperature sits at the switch, 1000 K in most data, otherwise sees
// its reverse rates jump between the Newton iterates and the columns of its
// difference Jacobian).
inline constexpr double kSwitchBlendHalfWidth = 1.0;

// Molar enthalpies h (J/mol) and heat capacities cp (J/(mol K)) of the species
// at t for the zone and tube models, whose temperature follows from the
// enthalpy: within a kelvin of a species' switch temperature its two
// polynomial sets are blended smoothly, so that the small jump between them
// leaves the mixture enthalpy a smooth, increasing function of t.
void zone_species_thermo(int ns, double t, double* cp, double* h);

// Temperature, total and species concentrations and density of a state given
// by its specific enthalpy h (J/kg), its pressure (pressure_given) or density,
// and its mass fractions w, with the enthalpies of zone_species_thermo.  The
// temperature is found by a Newton iteration safeguarded by bisection.  t is
// the start value in and the result out; false when no temperature between
// about 20 K and 20000 K fits.  The species' h and cp at the temperatures
// met recently are kept until species_data_version changes.
bool state_from_enthalpy(int ns, double h, double second, bool pressure_given, const double* w, double& t, double& ctot,
                         double* c, double& rho);

void mulin1(int nfile3, int nfile6, const int* nopt, const std::string* nsymb, int nzone, int nspec, const double* xu);
void hormuc(int ne, int nspec, const std::string* nsymb, int& neqr, int multiz, int nfile6, const int* nopt,
            double time, double* s, const double* cint);
void muldes(int neqr, int nzone, int nspec, double t, const double* y, double* f, double* rpar, int* ipar);
// Forgets the zone states and rates muldes keeps between evaluations and
// the zones' last temperatures, from which its temperature searches start
// (a new data set starts: it gives the results it gives alone, whatever ran
// before it; other models may have used the mechanism view since).
void forget_zone_evaluations();
void mulres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar);
void mulrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar, int* ipar,
            int& ifcn, int* iwu);
void mullef(int n, double* b, int* ir, int* ic);
void mulbv(int nzz, int neqr, int nzone, const double* y, double* b, int* ir, int* ic);
void mulore(int& nspec, int neqr, double t, const double* z, double* dz, double& xm, double& temp, double* rpar,
            int* ipar, int& ierr, int nfile6);

// Mass (kg) of zone l of the system vector s: rho V.
double zone_mass(const double* s, int neqr, int l);
// Moves the system vector s at time t onto the zone masses mass(1..NZONE)
// (kg): each zone keeps its composition and its entropy, the zones share one
// pressure and fill the total volume; u, V, rho, G and p change.  False,
// with s unchanged, when no such state is found.
bool keep_zone_masses(double t, double* s, const double* mass);
// The listing's warning that zone `zone` ended the run with its mass changed
// by the fraction `change` at the relative tolerance rtol, and what to do.
void warn_zone_mass(int unit, int zone, double change, double rtol);
// Mass changes below this fraction pass without a warning.
inline constexpr double kZoneMassTolerance = 1.0e-3;
// The listing's warning that the mass errors corrected after the steps of
// zone `zone` added up to the fraction `sum` of its mass at the relative
// tolerance rtol: the run is under-resolved, and what to do.
void warn_zone_error(int unit, int zone, double sum, double rtol);
// Sums of corrected mass errors up to this fraction pass without a warning.
// Hydrogen-air in the crank drive at its ignition limit ignites within a
// degree of the converged run below it (0.09 % at RTOL 1e-4, 0.9 degrees
// late), and 2.6 degrees late or not at all above it (0.30 % at RTOL 2e-4,
// 0.81 % at 1e-3).
inline constexpr double kZoneErrorBound = 1.0e-3;

}  // namespace qelsim
