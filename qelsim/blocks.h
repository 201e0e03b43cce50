#pragma once
// Global data blocks of the engine: model, output and integrator switches
// (set once per run by the problem-header reader), the data-set conditions
// (set per data set) and the rate store.  Word numbers in the comments count
// from 1, as the listings and the record layouts do.

#include <array>

#include "diviva/physchem/physchem.h"
#include "diviva/problem/options.h"

namespace qelsim {

// Option numbers of the problem file.
namespace opt = diviva::opt;

// The species and reaction limits are those of the chemistry core's stores,
// which qelpre checks a run against too (physchem.h).
inline constexpr int mnspe = diviva::kMaxSpecies;  // species capacity of the stores
inline constexpr int mnpoi = 120;     // profile points per variable
inline constexpr int mnpar = 8500;    // sensitivity parameters
inline constexpr int mnreac = diviva::kMaxRateReactions;  // reactions of the rate work
inline constexpr int mncre = 20;      // global (complex) reactions
inline constexpr int lrpar = 120001;  // length of RPAR
inline constexpr int lipar = 100;     // length of IPAR
inline constexpr double rgas = 8.3143;  // J/(mol K)

// Model switches.
// Written by the header reader (horin1); read by the reactor models, horou1 and qelsim_main.
struct Boptl {
  int ipres = 0;   // 1: pressure prescribed
  int ivol = 0;    // 1: volume prescribed
  int itemp = 0;   // 1: temperature prescribed by a profile
  int ideton = 0;  // 1: detonation model
  int iwall = 0;   // option Wall
  int icompl = 0;  // option Complx (global reactions)
};
extern Boptl boptl;

// Written by horin1; read by the reactor models (centre, engine, multi-zone) and mulout.
struct Spopt1 {
  int icent = 0;   // exothermic-centre geometry (option Center)
  int iengin = 0;  // engine model (option Engine)
};
extern Spopt1 spopt1;

// Output switches.
// Written by horin1; read by the output routines, sensset, the table modes and qelsim_main.
struct Bout {
  int kinte = 0;   // 1 print level (option Output)
  int ktabl = 0;   // 2 option Tables
  int kfino = 0;   // 3 option Plots
  int klsen = 0;   // 4 local sensitivities
  int kmana = 0;   // 5 reaction-flow analysis (option STOMech)
  int kstat = 0;   // 6 option State
  int kildm = 0;   // 7 ILDM output switch
  std::array<int, mnspe + 1> ispe{};  // flagged species (and the temperature), 1-based use: ispe[i-1]
  int nspe = 0;    // their count
  int kigni = 0;   // ignition variable
  int kgsen = 0;
  int kresf = 0;
  int kmole = 0;
  int kmass = 0;
  int klogp = 0;
};
extern Bout bout;

// Written by horin1; read by qelsim_main and the stage selection.
struct Binfo {
  int iint = 0;  // integrator, see IntegratorCode
};
extern Binfo binfo;

// Integrators of a data set (IINT, from option Extrap.).
enum IntegratorCode : int {
  kEulex = -1,  // explicit extrapolation: single-zone models only
  kDassl = 0,
  kLimex = 1
};

// Words of IPAR, the integer run parameters (positions from 0: ipar[kNeq] is
// word 1).  Written by horin1 (sizes, equation system), inildm (NC), the main
// program (NDIM), the table generator (transport model) and the table set-up
// (word 39); read by the equation routines, the models and the manifold stages.
enum Ipar : int {
  kNeq = 0,          // (1) equations of the single-zone model
  kNhpw = 1,         // (2) NSPEC + 2: length of a manifold state (h or T, p or rho, species)
  kNspec = 2,        // (3) species
  kNpar = 3,         // (4) sensitivity parameters
  kNd2 = 4,          // (5) NPAR + 1
  kNe = 5,           // (6) elements
  kNzev = 6,         // (7) NE + 2: conserved directions
  kNr = 8,           // (9) reactions
  kIeq = 9,          // (10) equation system, see Ieq
  kNc = 10,          // (11) controlled variables of the manifold set-up
  kNdim = 11,        // (12) manifold dimension
  kItrm = 12,        // (13) transport model of the table generator
  kTableMarker = 38  // (39) value read before the mixture-fraction records
};

// Equation systems (IPAR word 10): what the model prescribes and which state
// variables the equations solve for.
enum Ieq : int {
  kPressure = 1,      // pressure prescribed, energy equation for the temperature
  kVolume = 2,        // volume prescribed, energy equation
  kPressureTemp = 5,  // pressure and temperature prescribed
  kVolumeTemp = 6     // volume and temperature prescribed
};

// Run parameters handed through the integrators to the equation routines.
// Filled by qelsim_main for each data set; read through RPAR/IPAR by every equation routine.
struct Bparm {
  std::array<double, lrpar> rpar{};
  std::array<int, lipar> ipar{};
};
extern Bparm bparm;

// Sensitivity parameters: word(2) NPAR, (3) NRSEN, (4) NISEN, (6) position of
// the first rate parameter, (7) of the first initial-value parameter, from
// word 8 on the parameter list.
// Written by sensset (parameter list), qelsim_main and mansen (NPAR); read by the
// integrator set-up (horiva, trajec), masres, chemlink and the sensitivity output.
struct Bsens {
  std::array<int, 7 + mnpar> words{};
  int& word(int i) { return words[static_cast<std::size_t>(i - 1)]; }
  int npar() const { return words[1]; }
  int nrsen() const { return words[2]; }
  int nisen() const { return words[3]; }
  int iprsen() const { return words[5]; }
  int ipisen() const { return words[6]; }
  int ipsen(int p) const { return words[static_cast<std::size_t>(6 + p)]; }
  // Address of list entry p (1-based).
  int* ipsen_list(int p = 1) { return &words[static_cast<std::size_t>(6 + p)]; }
  const int* ipsen_list(int p = 1) const { return &words[static_cast<std::size_t>(6 + p)]; }
  int iposen = 0;  // position after the rate parameters (word 8 starts the list)
};
extern Bsens bsens;

// Time and tolerance control of the data set.
// Written and read by the data-set reader (horin2 in horin1.cpp), which copies
// it into the control vector CINT (pack); the models' time loops (trajec,
// mulzon) take it back from CINT (unpack).
struct Btime {
  double tbeg = 0, tend = 0, nt = 0, atol = 0, rtol = 0, atols = 0, rtols = 0, step = 0;

  // CINT(1..9): TBEG, TEND, TBEG, NT (output times; negative: every
  // |NT|-th step), ATOL, RTOL, ATOLS, RTOLS, STEP (initial step); word 10 unused.
  static constexpr int kCintWords = 10;
  void pack(double* cint) const {
    cint[0] = tbeg;
    cint[1] = tend;
    cint[2] = tbeg;
    cint[3] = nt;
    cint[4] = atol;
    cint[5] = rtol;
    cint[6] = atols;
    cint[7] = rtols;
    cint[8] = step;
  }
  static Btime unpack(const double* cint) {
    Btime b;
    b.tend = cint[1];
    b.tbeg = cint[2];
    b.nt = cint[3];
    b.atol = cint[4];
    b.rtol = cint[5];
    b.atols = cint[6];
    b.rtols = cint[7];
    b.step = cint[8];
    return b;
  }
};
extern Btime btime;

// Prescribed profiles: point j of variable k (1 pressure, 2 volume,
// 3 temperature) is (val(k,j), tim(k,j)).
// Written by horin1 (data set); read by horvar and the multi-zone set-up.
struct Bpoi {
  std::array<double, 3 * mnpoi> vals{};
  std::array<double, 3 * mnpoi> tims{};
  std::array<int, 3> npoi{};
  double& val(int k, int j) { return vals[static_cast<std::size_t>((k - 1) + 3 * (j - 1))]; }
  double& tim(int k, int j) { return tims[static_cast<std::size_t>((k - 1) + 3 * (j - 1))]; }
  int& np(int k) { return npoi[static_cast<std::size_t>(k - 1)]; }
};
extern Bpoi bpoi;

// Initial state of the data set.
// Written by horin1 (data set) and the multi-zone set-up (zone composition); read by hordes
// and the ignition report.
struct Binit {
  double p0 = 0, t0 = 0, v0 = 0, w4 = 0;
  std::array<double, mnspe> xu{};
};
extern Binit binit;

// Wall and surroundings.
// Written by horin1 (data set) and the multi-zone set-up and equations; read by the
// multi-zone equations.
struct Bsurr {
  double tsurr = 0, svrat = 0, cht1 = 0, cht2 = 0;
};
extern Bsurr bsurr;

// Rate store: flag and the stored elementary rates with their time, and the
// rate integrals of the reaction-flow analysis.
// Written by horiva, qelsim_main and the rate store (output/rates); read by hordes.
struct Bicres {
  int istore = 0;
};
extern Bicres bicres;

// Written by hordes (rates and time) and output/rates (integrals); read by output/rates.
struct Brates {
  double time = 0;
  std::array<double, mnreac> rates{};
  std::array<double, mnreac> rint{};
};
extern Brates brates;

// Global (complex) reactions; participant k = 1..3 reactants, 4..6 products.
// Written by horin1 (header); read by the global-rate routine (globrat).
struct Bcre {
  double stobr[mncre][6] = {};
  int nums[mncre][6] = {};
  double ord[mncre][6] = {};
  double abr[mncre] = {};
  double ebr[mncre] = {};
  double tbr[mncre] = {};
  int nbrut = 0;
};
extern Bcre bcre;

// Manifold switches derived from the options (read by the manifold stages).
// Written by horin1, ITHETA reset by newgen; read by the manifold stages.
struct Ildmop {
  int itheta = 0;   // table coordinates, see Theta
  int imode = 0;    // generator mode, see IldmMode
  int manpar = 0;
  int inox = 0;
  int w5 = 0, w6 = 0;
  int inman = 0;
  int laloop = 0;
  int itrans = 0;
  int w10 = 0;
  int iupdv = 0;
  int itrans2 = 0;
  double fuelfl = 0;  // kFuelHierarchy: hierarchy analysis of a stored table
};
extern Ildmop ildmop;

// Generator modes (IMODE) from option ILDM; a negative ILDM passes unchanged
// and selects the analysis of the trajectory points.
enum IldmMode : int {
  kGrowNew = 0,          // ILDM 1 (and 0): a new table grown from its origin
  kGrowStartTable = 1,   // ILDM 2: a table grown from the start table of fort.93
  kSolveStartTable = 2,  // ILDM 3: the vertices of the start table solved again
  kWriteStartTable = 99  // ILDM 99: the start table written out again
};

// Coordinates of the table output (ITHETA, from option Theta).
enum Theta : int {
  kThetaFixed = 1,       // the controlled variables
  kThetaGeneralised = 2  // generalised coordinates
};

// INMAN 1 (with ILDM 3): relaxation of a stored table; a negative INMAN
// chooses the starting vertex of new cells.
constexpr int kInmanRelaxation = 1;
// FUELFL with ILDM 3 and option Fuel 1.
constexpr double kFuelHierarchy = 1.0;

// Written by horin1, LOCJAC switched by newgen; read by celcal and fastra.
struct Ildmpa {
  int jacuse = 0;  // see JacUsed
  int locjac = 0;
  int iord = 0;
};
extern Ildmpa ildmpa;

// Jacobian choices of the point solver (JACUSE, option JacUsed); other values
// take the analytic Jacobian.
enum JacUsed : int {
  kJacSymmetric = 1,   // eigenvectors of DFDY times its transpose
  kJacDifference = 2,  // difference Jacobian
  kJacGlobalQl = 3     // grid origin by the global quasi-linearisation
};

}  // namespace qelsim
