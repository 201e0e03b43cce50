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
// take the equilibrium constants of their rates from a mechanism view of
// their own made with the same blend (a zone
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

// The zone records of a data set.  `wall_line`: the line of fort.3 of the
// data set's wall record (TS,SV,CH), which horin1 read (0: none), named by
// hormuc's refusal of a temperature of the surroundings.
void mulin1(int nfile3, int nfile6, const int* nopt, const std::string* nsymb, int nzone, int nspec, const double* xu,
            long long wall_line = 0);
void hormuc(int ne, int nspec, const std::string* nsymb, int& neqr, int multiz, int nfile6, const int* nopt,
            double time, double* s, const double* cint);
void muldes(int neqr, int nzone, int nspec, double t, const double* y, double* f, double* rpar, int* ipar);
// Forgets the zone states and rates muldes keeps between evaluations, the
// zones' last temperatures, from which its temperature searches start, and
// the surface-to-volume ratio the engine laws last computed (an integration
// of a data set starts: it gives the results it gives alone, whatever ran
// before it, be it another data set or the same one at other tolerances).
void forget_zone_evaluations();
// The zone (1..NZONE) whose state an evaluation of the zone equations last
// could not turn into a temperature (the line " IEX" of the listing), and
// the time of that evaluation; 0 where none did since
// forget_unconverted_zone.
int unconverted_zone(double& time);
// The evaluations of the zone equations (muldes) since the program started:
// the work of an integration, whatever its integrator, counted the same on
// every machine (the answer check's cost limit).
long long zone_equation_evaluations();
void forget_unconverted_zone();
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
// The answer check of the zone models: every data set that reached its end
// is integrated a second time, quietly, at RTOL and ATOL times
// kZoneCheckFactor (not below kZoneCheckLeastRtol and kZoneCheckLeastAtol),
// and the listing compares the ignition (the hottest zone first passing
// kIgnitionTemperature, or kIgnitionRise above its start when that is
// higher), the peak and end mean temperature and pressure of the two runs
// (a peak from the parabola through the largest step value and its
// neighbours), and with more than one zone every zone's ignition and end
// temperature (a small end-gas zone that misfires hardly moves the means).
// A warning means that the run is not converged; it names the tighter
// run's RTOL as the next to try, not as a converged answer (near a limit
// that run may be degrees off itself).  The run must agree with the run it
// is judged against within kZoneCheckAgreement of the bounds below, the
// rest being left to that run's own error (a third run, at RTOL/10000, is
// the run judged against wherever it can be made),
// and no warning means that the run lies within the bounds of the
// converged answer: in the sweep of bench/answer_check_sweep.py (877 runs:
// end gases of two, three and ten zones, bombs with walls and hot spots,
// hydrogen engines near their limit and GRI methane engines, DASSL and
// LIMEX, RTOL 1e-2 to 1e-6; docs/models.md, Zone models) no run outside
// the bounds from the converged run was silent, and the silent runs were
// up to 0.81 degrees, 1.58 % in ignition time, 1.31 % in peak pressure,
// 1.04 % in peak temperature and 1.60 % in an end value off (judged on the
// whole bounds, 3 silent runs of a check of two runs within 80 % of them
// were 1.01 to 1.05 times a bound off); bench/answer_check_atol_sweep.py
// measures the runs around ignition limits at ATOL 1e-6 to 1e-3.  No measure of the
// run alone bounds the error near a limit, where the ignition moves by
// hundreds of degrees per kelvin: the sum of the mass errors corrected
// after the steps, once warned on, was 0.002 % to 0.09 % on runs that
// missed an ignition and 0.15 % to 2.2 % on right ones.
inline constexpr double kZoneCheckFactor = 1.0e-2;
// The check's run is DASSL's whatever integrator the run took (LIMEX stops
// after 4000 steps, which it needed at a hundredth of the RTOL in an engine
// with two zones of GRI methane).  It stops after kZoneCheckStepFactor
// times the steps of the user's run (at least kZoneCheckLeastSteps); where
// it stops so or fails, the check is made at RTOL and ATOL times
// kZoneCheckFallbackFactor, and where that too does not reach the end, the
// listing says that the run is not checked.  (A hundredth of the RTOL takes DASSL about twice the steps:
// the tutorial's engine with Wall 4 takes 471 steps at RTOL 1e-6 and 961 at
// 1e-8 with one zone, 1255 and 2538 with two; with air 177 and 448.)
inline constexpr long long kZoneCheckStepFactor = 20;
// A run that stopped on zone states that could not be turned into a
// temperature (a loose ATOL lets the integrator try them) is run again at
// ATOL times kZoneCheckFallbackFactor, its square and its cube, with the
// step limit of the check's run, until one reaches the end.
inline constexpr int kZoneAtolTries = 3;
// So is a run that the integrator gave up at an ATOL above this: near the
// ignition limits of bench/answer_check_limit_sweep.py, 16 of 1800 runs
// ended so (DASSL -6, -7 and -10, LIMEX -2 and -11), all at ATOL 3e-4 and
// 1e-3, each reaching its end at a tenth or a hundredth of that ATOL,
// and a sweep of five other families found such ends at 1e-4 to 1e-3, none
// at 1e-5 or below.
inline constexpr double kZoneLooseAtol = 1.0e-5;
inline constexpr long long kZoneCheckLeastSteps = 2000;
inline constexpr double kZoneCheckFallbackFactor = 1.0e-1;
inline constexpr double kZoneCheckLeastRtol = 1.0e-10;
inline constexpr double kZoneCheckLeastAtol = 1.0e-20;
inline constexpr double kIgnitionTemperature = 1500.0;  // K
inline constexpr double kIgnitionRise = 400.0;          // K
// The bounds within which the two runs agree: an ignition within a degree
// of crank angle (engine) or 2 % of its time from t = 0 (not from TSTA,
// the first output time), the peaks and ends within kZoneCheckShare.
inline constexpr double kZoneCheckDegrees = 1.0;
inline constexpr double kZoneCheckIgnitionShare = 0.02;
inline constexpr double kZoneCheckShare = 0.02;
// The share of those bounds within which the run and the check's run must
// agree, at RTOL/100 and at RTOL/10: what is left of the bound takes the
// error of the check's run itself, so that a run without a warning lies
// within the bounds of the converged run.  Judged on the whole bounds,
// runs whose difference from the check's run was just under a bound were
// 1.01 to 1.05 times it off the converged run (an end gas at V% 0.15 and
// 314.11 K, RTOL 1e-4: 20.00 degrees, 19.00 in the check's run, 18.98
// converged).  That error is not bounded by the difference of the two
// runs: at a loose ATOL near an ignition limit the check's run at RTOL/100
// was off by 1.6 % in a peak pressure where it differed from the run by
// 0.75 % (an argon-diluted hydrogen engine 0.02 K above its limit at RTOL
// 3e-4 and ATOL 1e-3), hence the third run below.
inline constexpr double kZoneCheckAgreement = 0.8;
inline constexpr double kZoneCheckFallbackAgreement = 0.6;
// The check's run at RTOL/100 is not trusted to be within the rest of the
// bound itself: wherever it is made at RTOL/100, the data set is run a
// third time, with DASSL at RTOL and ATOL times kZoneCheckFactor squared,
// and the run is judged against that run within kZoneCheckAgreement of the
// bounds.  Where the run and the check's run differ by more than this share
// of a bound in a row, the heading of the table says so; where no third run
// is made (the third run stops, or RTOL/100 is already the least and the
// two differ by more than this share), the run is judged on this share of
// the bounds from the second.  A third run only past a share of a bound
// does not hold where the check's run is as far off as the run: a GRI-Mech
// methane volume profile 0.01 K above its limit (LIMEX, RTOL and ATOL 3e-4)
// was 1.83 bounds off in peak pressure, its check's run about two, the two
// within a quarter of a bound.  What bench/answer_check_atol_sweep.py
// measured with a third run only past a quarter (3600 runs around the
// ignition limits of its four hydrogen families at ATOL 1e-6 to 1e-3: no
// silent run past the bounds, the run a silent run was judged against at
// most 0.46 of a bound off) holds for those families only; on families
// beyond it the run judged against was up to 2.14 bounds off near a limit.
// bench/answer_check_limit_sweep.py measures the check of three runs on
// four families that the other sweeps do not hold (1800 runs within 0.02 K
// below to 1 K above their limits, RTOL 1e-3 to 1e-6, ATOL 1e-6 to 1e-3,
// DASSL and LIMEX): no silent run past the bounds, the silent runs at most
// 0.79 of a bound off and the run each was judged against at most 0.02
// (docs/models.md, Zone models).
inline constexpr double kZoneCheckThirdRunShare = 0.25;
// The third run stops after this many times the steps of the second (or
// after the steps the second might take, where those are more).
inline constexpr long long kZoneCheckThirdStepFactor = 5;
// The check's own two runs (RTOL/100 and the third) must agree within this
// share of the bounds, or the listing says that the bounds are not shown
// to hold for the run.
inline constexpr double kZoneCheckRunsShare = 0.5;
// The check's runs together stop once they have evaluated the equations
// more than this many times as often as the run (docs/models.md, Zone
// models, gives what the checks measured cost).
inline constexpr long long kZoneCheckCostFactor = 20;

}  // namespace qelsim
