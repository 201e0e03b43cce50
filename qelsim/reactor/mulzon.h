#pragma once
// Models beside the homogeneous single zone: the detonation tube, the
// exothermic centre, the multi-zone reactor with wall and inter-zone heat
// transfer, and the reciprocating-engine cylinder built on it; their global
// data blocks, equations, drivers and result files.

#include <array>
#include <string>
#include <vector>

#include "qelsim/blocks.h"

namespace qelsim {

inline constexpr int mnzone = 50;                 // zones of the multi-zone model
inline constexpr int mnexpt = 14001;              // output points recorded for the exothermic centre
inline constexpr double pi_engine = 3.141592654;  // the engine geometry's value of pi

// ---- Global data blocks ------------------------------------------------------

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

// Engine data of the data set.
// Written by engin1 (data set); read by the engine geometry and wall routines
// (calvol, calwal, calqch) and the engine output (engout).
struct Engda1 {
  double speed = 0, disp = 0, comrat = 0, rod = 0, bore = 0, stroke = 0, cabeg = 0, caend = 0, lambda = 0, ron = 0;
  int nfuel = 0;
};
extern Engda1 engda1;

// Detonation tube: shock speed, wall shear stress and heat flux, Reynolds
// number, viscosity, wall temperature, tube diameter, the two diagnostics,
// gas velocity and frozen speed of sound.
// Written by the detonation routines (detonation_start, detdes); read by them
// and by the time loop (trajec: " UU,VV" line).
struct Bdeton {
  double us = 0, tauw = 0, qw = 0, rey = 0, eta = 0, tw = 0, diam = 0, uu = 0, vv = 0, vel = 0, sound = 0;
};
extern Bdeton bdeton;

// Positions in the detonation state: first species, species offset,
// pressure, mass flux, momentum flux, total enthalpy.
// Written by detonation_start; read by the detonation equations and residual.
struct Locs0d {
  int ispec = 1, ioff = 0, ip = 0, imf = 0, imom = 0, ienth = 0;
};
extern Locs0d locs0d;

// State of the exothermic centre and its history per output point.  rc, qdot,
// q and w belong to the time of the last evaluation of the equations; the
// centre is advanced for good only at accepted steps (excstp), from the
// values kept in `acc`.
// Written and read by the exothermic-centre routines (extcent: excini, excstp,
// exccal).
struct Bexcal {
  double rc = 0, qdot = 0, q = 0, w = 0, tlast = 0;
  // The centre at the last accepted step: time, radius, chemical rise and
  // expansion cooling, and the rates of the three there.
  struct Accepted {
    double t = 0, rc = 0, q = 0, w = 0, drc = 0, dq = 0, dw = 0;
  } acc;
  bool accepting = false;  // the evaluation under way closes an accepted step
  bool restart = false;    // ... and starts the centre anew (start of a data set)
};
extern Bexcal bexcal;

// Radius, heat-release rate, chemical rise and expansion cooling of the
// centre at every output point.
// Written by exccal at every output point; read by excout (summary).
struct Bexout {
  std::array<double, mnexpt> rad{}, qdot{}, q{}, w{};
};
extern Bexout bexout;

// ---- State conversion ------------------------------------------------------------

// Temperature, total and species concentrations and density of a state given
// by its specific enthalpy h (J/kg), its pressure (pressure_given) or density,
// and its mass fractions w.  The temperature is found by a Newton iteration
// safeguarded by bisection, so that an enthalpy inside the small jump of the
// polynomial data at a switch temperature converts to that temperature.  t is
// the start value in and the result out; false when no temperature between
// about 20 K and 20000 K fits.
bool state_from_enthalpy(int ns, double h, double second, bool pressure_given, const double* w, double& t, double& ctot,
                         double* c, double& rho);

// ---- Detonation tube -----------------------------------------------------------

// Post-shock start of the detonation state (concentrations and temperature
// in, mass fractions and the four flux components out) and the tube
// constants.
void detonation_start(int nspec, double* s, double* f, int unit6);
// Right-hand side of the tube equations; ierr = 1 when the state cannot be
// converted.
void detdes(int neq, int ns, double t, const double* y, double* f, double* rpar, int* ipar, int& ierr);
void detrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar, int* ipar,
            int& ifcn, int* iwu);
void detlef(int n, double* b, int* ir, int* ic);
void detres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar);
// Temperature (K), total concentration (mol/m3) and pressure (bar) of a
// detonation state.
void detonation_point(int nspec, const double* y, double& t, double& ctot, double& pbar);
// Gas velocity relative to the shock (m/s) of a detonation state.
double detonation_velocity(const double* y);
// Concentrations (mol/m3) of the species of a detonation state, from its
// mass fractions and the total concentration ctot.
void detonation_concentrations(int nspec, const double* y, double ctot, double* c);
// Names of the state components for listings and tables: nsymb itself, or
// for the detonation model a copy whose components after the species name
// the pressure and the three fluxes it holds.
const std::string* state_names(const std::string* nsymb, int nspec, int neq);

// ---- Exothermic centre -----------------------------------------------------------

void excini(int neq, int ns, double t, int unit, double v0, double p0, const double* c, double ctot, double cp,
            double sh, double somega, double v, double temp, const double* omega, double* f);
// Closes an accepted step of the time loop at time t with state y: the
// radius and the sums of the centre advance to t.  With first set the centre
// starts anew at t from the initial radius (start of a data set).
void excstp(int neq, double t, const double* y, double* rpar, int* ipar, bool first);
void exccal(double t, int n);
void excout(int unit, int npts, const double* temp, const double* pres, const double* time);

// ---- Multi-zone set-up, driver and equations -------------------------------------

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

// ---- Engine ------------------------------------------------------------------------

void engin1(int ieng, const double* xu, int nspec, const std::string* nsymb, double& tbeg, double& tend, int unit,
            int msgunit);
void calvol(int msgunit, double t, double& v, double& dvdt);
void calwal(int iwall, int msgunit, double t, double& sv, double& vpist, double& cnst);

// ---- Output of the multi-zone and engine models -------------------------------------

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
void engout(int ieng, int unit);
// Crank-angle files fort.39, fort.38, fort.48, fort.49 of an engine data set.
// Arrays: times(nta); tz, cz, pz (bar), vz, hz (nta x nzone); yz the zone
// species values (nta x nzone x neqr); averages tav, cav, hav, mtot (nta) and
// yav (nta x nspec); zone masses mz (nta x nzone).
void engou1(const std::string& header, const std::string* nsymb, int nspec, int nta, int nzone, int neqr,
            const double* times, const double* tz, const double* cz, const double* pz, const double* vz,
            const double* hz, const double* yz, const double* mz, const double* tav, const double* cav,
            const double* hav, const double* yav, const double* mtot);
// Exhaust input file fort.32 from the last output time; yav is converted to
// mass fractions in place.
void egrout(const std::string* nsymb, int nta, int nspec, const double* tav, const double* cav, double* yav,
            const double* mtot, const double* pz, int msgunit);

}  // namespace qelsim
