#pragma once
// Engine block of a conditions block: engine geometry and crank-angle
// window, fresh charge of a primary reference fuel, exhaust-gas
// recirculation from the exhaust file of the previous cycle (fort.32) and the
// zone fractions of retained exhaust gas (fort.33).  Every failure writes its
// message and ends the program.  `thermo` is the NASA data of the species
// (Thermo, steps.h).

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qelpre/input/walk.h"
#include "qelpre/steps.h"

namespace qelpre {

// Values of the engine block of the current conditions block.
struct Engdat {
  double speed = 0, disp = 0, comrat = 0, rod = 0, bore = 0, stroke = 0, cabeg = 0, caend = 0, lambda = 0,
         ron = 0, egr = 0;
  int nfuel = 0;
};
extern Engdat engdat;

// The exhaust gas of the previous cycle (fort.32) that engine mode 3 mixes
// into the fresh charge.
struct ExhaustGas {
  ExhaustGas() = default;
  // Room for the mass fractions of ns species, all 0.
  explicit ExhaustGas(int ns) : yegr(static_cast<std::size_t>(std::max(ns, 1)), 0.0) {}

  int negr = 0;              // 1: no usable exhaust file, the run goes on without exhaust gas
  std::vector<double> yegr;  // mass fractions (normalised)
  double tegr = 0.0;         // temperature, K
  double pegr = 0.0;         // pressure, bar
  double egrm = 0.0;         // mass, kg
};

// The engine model's files fort.32 (the exhaust gas) and fort.33 (the zone
// shares) of a run: each is read from disk once, when the first data set
// that needs it reads it, and the data sets after it take the same walk.
struct EngineFiles {
  std::optional<TextWalk> exhaust;    // fort.32 once walked
  std::optional<TextWalk> fractions;  // fort.33 once walked
};

// Reads the ENGINESIMULATION block, the first one after record `after` of
// the configuration copy (the conditions step passes the record before the
// heading of the data set's own block); with engine mode 2 or 3 replaces x
// by the fresh charge, with mode 3 reads fort.32 into egr (cleared first)
// and, without option Mulzon, mixes the exhaust gas into x and t[0].  A
// cylinder that cannot be (a displacement other than the swept volume of
// bore and stroke, a rod shorter than the crank) is refused.  fort.32 is
// taken from `files` once it has been walked there (without `files`, it is
// walked for this call alone).
void engcon(ConfigWalk& config, int nfile6, const int* nopt, const std::string* names, int nspec, const double* w,
            double* t, double* x, ExhaustGas& egr, const Thermo& thermo, int after = 0,
            EngineFiles* files = nullptr);

// Listing of the engine parameters.
void engou2(int nfile6, const int* nopt);

// ENGINE records of the data set.
void engout(int nfile3, int nfile6, const int* nopt);

// Where the values of a fresh charge were written, for the line that follows
// each failure of compo: the LAMBDA line (its place and its text) and the
// heading of the ENGINESIMULATION block (which gives FUEL).
struct ChargeSource {
  std::string lambda_place;  // "ENGINESIMULATION block, line 30 of fort.2"
  std::string lambda_text;   // the line as written
  std::string engine_block;  // "ENGINESIMULATION block of line 20 of fort.2"
  std::string species_file;  // the file of the SPECIES block ("fort.2")
};

// Fresh charge of iso-octane, n-heptane and air (nfuel 1) for the air-fuel
// equivalence ratio lambda and the octane number ron; x(nspec) out, w in
// kg/mol.  With `where`, each failure is followed by a line that names the
// place and what to write.
void compo(int nfuel, double lambda, double ron, double* x, int nspec, const std::string* names, const double* w,
           int nfile6, const ChargeSource* where = nullptr);

// Species numbers of O2, N2, IC8H18 and NC7H16 (0 when absent).
void gespnu(int nfuel, int nspec, const std::string* names, int* kfuel);

// Exhaust file fort.32: temperature, pressure (bar), mass (kg) and mass
// fractions (normalised).  An unusable file asks on standard input whether
// to go on; going on sets negr to 1.  With `files`, the file is walked once
// there and read from that walk by every later call.
void redegr(int nspec, const std::string* names, double& tegr, double& pegr, double& egrm, double* yegr, int& negr,
            int nfile6, EngineFiles* files = nullptr);

// The reading of redegr on fort.32 walked into memory (walk_text): every
// record taken from `walk`, every message naming its line there.
void redegr_walked(const TextWalk& walk, int nspec, const std::string* names, double& tegr, double& pegr,
                   double& egrm, double* yegr, int nfile6);

// Mixes the exhaust gas (tegr, yegr) into the fresh charge (x, t) at the
// retained mass share egr, adiabatically at constant pressure.
void mixegr(double egr, const double* w, double* x, double& t, int nspec, const std::string* names,
            const Thermo& thermo, double tegr, const double* yegr, int nfile6);

// Zone fractions of retained exhaust gas from fort.33: frac(1..n) cleared,
// frac(1..nz) read.  `files` as for redegr.
void redmix(int nspec, int n, int nz, double* frac, int nfile6, EngineFiles* files = nullptr);

// The reading of redmix on fort.33 walked into memory.
void redmix_walked(const TextWalk& walk, int nspec, int n, int nz, double* frac, int nfile6);

// The refusals of a record of fort.32 whose value's columns hold no number
// ("columns 10-23 (1PE14.6) hold no number: ...") and of a share of fort.33
// that its columns cannot give (zone `zone`), the columns and edits taken
// from the line kinds.
std::string exhaust_value_unread();
std::string zone_share_unread(int zone);

// Molar heat capacities cp(ns) and enthalpies h(ns) of every species at t;
// hcoef(7, 2 ns) holds the low sets, then the high sets; cpmix = sum cp w;
// nout the number of species outside their range.
void calhcp(int ns, const double* w, double t, const double* hcoef, const double* tlim, double* cp, double& cpmix,
            double* h, int& nout);

}  // namespace qelpre
