#pragma once
// Multi-zone reactor with wall and inter-zone heat transfer: its global data
// blocks, the state conversion of a zone, set-up, driver, equations and
// result files.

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
// about 20 K and 20000 K fits.
bool state_from_enthalpy(int ns, double h, double second, bool pressure_given, const double* w, double& t, double& ctot,
                         double* c, double& rho);

// Name of component k (1-based) of the multi-zone system vector with neqr
// values per zone, for messages: the zone and the species or quantity.
std::string zone_variable(int k, int neqr, const std::string* nsymb);
void mulin1(int nfile3, int nfile6, const int* nopt, const std::string* nsymb, int nzone, int nspec, const double* xu);
void hormuc(int ne, int nspec, const std::string* nsymb, int& neqr, int multiz, int nfile6, const int* nopt,
            double time, double* s, const double* cint);
// Integrates one multi-zone data set; false after an integrator failure.
bool mulzon(int nca, int neqr, int multiz, int nspec, const std::string* nsymb, double& time, double* s, double* sp,
            double* f, double* rpar, int* ipar, double* smin, double* smax, int& nta, int tso, int kinte,
            const double* cint, int iint, std::vector<double>& rwork, std::vector<int>& iwork, double* swork,
            int* iswork);
// Error scales of the multi-zone system at the start state s: ATOL for every
// value but the internal energies, whose scale is 1 % of the zone's p/rho; and the
// absolute tolerances for DASSL, RTOL times those scales.
void zone_tolerances(int neqr, int nzone, const double* s, double rtol, double atol, std::vector<double>& scale,
                     std::vector<double>& dassl_atol);
// Real and integer work space of the multi-zone integration.
void mulzon_work_sizes(int neqr, int nzone, long long& lrw, long long& liw);
void muliva(int neqr, int nzone, double time, double* rpar, int* ipar, double* s, double* sp, double* f);
void muldes(int neqr, int nzone, int nspec, double t, const double* y, double* f, double* rpar, int* ipar);
void mulres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar);
void mulrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar, int* ipar,
            int& ifcn, int* iwu);
void mullef(int n, double* b, int* ir, int* ic);
void mulbv(int nzz, int neqr, int nzone, const double* y, double* b, int* ir, int* ic);
void mulore(int& nspec, int neqr, double t, const double* z, double* dz, double& xm, double& temp, double* rpar,
            int* ipar, int& ierr, int nfile6);
// Heat gained per unit time and mass by zone l (wall option iwall, engine
// option ieng); tz holds the zone temperatures TZ(0..NZONE+1) with the
// surroundings at both ends, rho the zone's density (for the engine
// correlations, whose coefficients are per unit area), zmass the zone masses
// in kg at the same positions 1..NZONE (for the exchange between zones).
void calqch(int iwall, int ieng, double t, double& q, const double* tz, double& sv, double p, double v, int l,
            int nzone, const double* alpha, double rho, const double* zmass);

// Output at the output times and at the end of a multi-zone data set.
void mulou1(int nta, int nspec, const std::string* nsymb, double time, int nfile6, int nfile8, const double* s,
            int neqr, int nzone);
void mulou2(int nspec, int neqr, const std::string* nsymb, int nfile8, int nfile6, int nta, int nzone);
// The steps of mulou2.  Arrays: times(nta); t, p (bar), c, v, h, the zone
// masses mz (nta x nzone); y the zone vectors (nta x nzone x neqr); the
// averages tav, cav, hav, mtot (nta) and yav (nta x nspec).
// Point store read back: NDIM = NEQR NZONE values per point, zone vectors
// read when IFIRST = 1 and NDIM/NZONE = ILAST (= NEQR).
void speary(int ndim, int ifirst, int ilast, int nfile8, int nta, int nzone, double* times, double* t, double* p,
            double* c, double* v, double* y, double* h);
// Mass-weighted zone averages; the species values of y and yav converted to
// the unit of the result files, whose title HEADER is returned.
void avadat(int nta, int neqr, int nzone, int nspec, const double* c, const double* v, double* y, const double* h,
            double* tav, double* cav, double* hav, double* yav, double* mtot, double* mz, std::string& header);
// Result files fort.28, fort.29 and fort.48/49 (or the engine's files).
void listou(int nta, int neqr, int nzone, int nspec, const std::string& header, const std::string* nsymb,
            const double* times, const double* t, const double* c, const double* p, const double* v,
            const double* y, const double* h, const double* tav, const double* cav, const double* hav,
            double* yav, const double* mtot, const double* mz, int nfile6);

}  // namespace qelsim
