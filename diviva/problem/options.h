#pragma once
// The option vector NOPT of the problem file: 40 integer words, one per option
// of the configuration's OPTIONS block, at the positions below (counted from 1,
// as the configuration and the listings count them).
// Written by qelpre (genopt fills it from fort.2, the writer of fort.3 stores
// it as the first two records); read by qelpre's steps and by qelsim (horin1
// turns it into the engine's switches, the main program and the stage
// selection read Mulzon, ILDM, Mansens, TGILM and the sensitivity options).

#include <array>
#include <string_view>

#include "diviva/problem/wall.h"

namespace diviva::opt {

enum Number : int {
  kVProfile = 1,   // volume prescribed (else pressure)
  kTProfile = 2,   // temperature prescribed; 2: detonation model
  kResFile = 3,    // result files
  kWall = 4,       // wall heat transfer
  kEngine = 5,     // IC engine model
  kState = 7,      // state-space (manifold) set-up
  kRest = 8,
  kISens = 9,      // initial-value sensitivities
  kGSens = 10,     // global sensitivities
  kLSens = 11,     // local sensitivities
  kStoMech = 12,   // reaction-flow analysis
  kIldm = 13,      // ILDM stage
  kManPar = 14,
  kTables = 15,
  kPlots = 16,
  kMole = 17,      // 1 mole fractions, 2 mass fractions
  kTIgnit = 18,    // ignition variable
  kLogaPlot = 19,
  kExtrap = 20,    // integrator: -1 EULEX, 1 LIMEX, else DASSL
  kTransp = 21,    // transport data
  kNox = 22,
  kFuel = 23,
  kInman = 24,
  kTheta = 25,
  kLaLoop = 26,
  kMansens = 27,   // table sensitivities
  kTgilm = 28,     // trajectory-generated manifold
  kJacUsed = 29,
  kLocJac = 30,
  kOrdIldm = 31,
  kMulzon = 32,    // zone count of the multi-zone model
  kUpdVert = 33,
  kRevSim = 34,
  kComplx = 35,    // global (complex) reactions
  kCenter = 36,    // exothermic-centre geometry
  kNoCheck = 37,
  kNoMech = 38,
  kOutput = 39,    // print level
  kTso = 40,       // 1: 79-column listing
};

inline constexpr int kCount = 40;  // words of the option vector

// Option k of a vector stored from its first word on.
constexpr int value(const int* nopt, Number k) { return nopt[k - 1]; }
constexpr int& value(int* nopt, Number k) { return nopt[k - 1]; }

// The values each option gives a meaning to: any other value would run as
// none of them (or as one of them without a word), so qelpre refuses it in
// fort.2, and qelsim in a problem file it did not make.  Options absent here:
// Wall and Center (`takes` below checks them against the wall laws and the
// geometries; qelpre words its refusal of them on its own, qelsim refuses
// every option with one text), Extrap. (every value but -1 and 1 is
// DASSL), REST, NoCheck and place 6 (read by no part of either program).  docs/configuration.md gives the
// same ranges in its table of every option (a test compares the two).
struct ValueRange {
  Number option;
  std::string_view name;  // as the configuration's option table spells it
  int low, high;
  std::string_view values;  // what the values mean, for the message
  int also = low;           // one value outside low..high that is accepted too
};
inline constexpr std::array<ValueRange, 34> kValueRanges = {{
    {kVProfile, "VProfile", 0, 1, "1 prescribed volume"},
    {kTProfile, "TProfile", 0, 2, "1 prescribed temperature, 2 detonation model"},
    {kResFile, "ResFile", 0, 3, "1 continue the table of fort.94, 2 and 3 start grid of fort.77 for ILDM 3"},
    {kEngine, "Engine", 0, 3, "1 engine, 2 with the fresh charge of LAMBDA, FUEL and RON, 3 with retained exhaust gas"},
    {kState, "State", 0, 1, "1 manifold set-up"},
    {kISens, "ISens.", 0, 2, "1 selected species and temperature, 2 every variable"},
    {kGSens, "GSens.", 0, 1, "1 sensitivities to every reaction"},
    {kLSens, "LSens.", 0, 2, "1 sensitivities to the marked reactions, 2 with tables of every variable"},
    {kStoMech, "STOMech", 0, 4, "flow analysis of 1 integrated rates at the end, 2 integrated rates at every "
                                "output time, 3 rates and integrated rates at the end, 4 both at every output time"},
    {kIldm, "ILDM", -99, 3, "1 new table, 2 on the start table, 3 solve the start table, 99 write it, "
                             "negative trajectory analysis", 99},
    {kManPar, "ManPar", 0, 2, "1 parametrisation of the set-up, 2 never refitted"},
    {kTables, "Tables", 0, 999, "1 selected variables, 2 and more every variable"},
    {kPlots, "Plots", 0, 999, "1 selected variables, 2 and more every variable"},
    {kMole, "Mole", 0, 2, "1 mole fractions, 2 mass fractions"},
    {kTIgnit, "TIgnit.", 0, 1000000, "a species number, or more than the species for the temperature"},
    {kLogaPlot, "LogaPlot", 0, 1, "1 logarithmic axis"},
    {kTransp, "Transp.", 0, 1, "1 transport fits"},
    {kNox, "NOx", 0, 1, "1 nitrogen chemistry in the table routines"},
    {kFuel, "Fuel", 0, 1, "1 fuel hierarchy with ILDM 3"},
    {kInman, "INMAN", -99, 1, "1 relaxation of the start table with ILDM 3, negative generation switch of the point solver"},
    {kTheta, "Theta", 0, 2, "1 fixed, 2 generalised table coordinates"},
    {kLaLoop, "LaLoop", -99, 3, "1 close gaps, 2 grow from complete cells, 3 continue a completed table, negative clean it"},
    {kMansens, "Mansens", 0, 1, "1 sensitivities of a stored table"},
    {kTgilm, "TGILM", 0, 1, "1 trajectory-generated manifold"},
    {kJacUsed, "JacUsed", 0, 3, "1 symmetric, 2 difference Jacobian, 3 global quasi-linearisation"},
    {kLocJac, "LocJac--", 0, 1, "1 Jacobian only"},
    {kOrdIldm, "OrdILDM", 0, 1, "1 fast rows of J times the source term"},
    {kMulzon, "Mulzon", 0, 1000000, "a number of zones"},
    {kUpdVert, "UpdVert-", 0, 2, "1 recompute failed vertices, 2 also boundary vertices"},
    {kRevSim, "RevSim--", 0, 1, "1 reverse rates from the equilibrium constant"},
    {kComplx, "Complx", -99, 1, "1 global reactions, negative the same without the check against the COMP block"},
    {kNoMech, "NoMech.", 0, 1, "1 mechanism not listed"},
    {kOutput, "Output", 0, 4, "1 to 4 print levels"},
    {kTso, "TSO", 0, 1, "1 tables and rules of the listings 79 columns wide"},
}};

// Whether option value v is one that range r gives a meaning to.
constexpr bool accepts(const ValueRange& r, int v) { return (v >= r.low && v <= r.high) || v == r.also; }

// The geometries of the exothermic centre (option Center): 1 planar,
// 2 cylindrical, 3 spherical.
inline constexpr int kCenterLast = 3;

// The name and the meaning of the values of option k (from 1) for a
// message that refuses a value `takes` does not take: the ranges above,
// the wall laws and the geometries of the centre; an empty name for an
// option that takes every value.  qelsim refuses every option of a problem
// file through `takes` and this text alone.
struct Described {
  std::string_view name, values;
};
constexpr Described described(int k) {
  if (k == kWall) return {"Wall", kWallLawList};
  if (k == kCenter) return {"Center", "1 planar, 2 cylindrical, 3 spherical"};
  for (const ValueRange& r : kValueRanges)
    if (r.option == k) return {r.name, r.values};
  return {};
}

// Whether qelpre takes value v of option k (from 1) on its own, the
// combinations of options aside: the ranges above, the wall laws that
// qelsim computes (diviva/problem/wall.h) and the geometries of the centre;
// every value for the other options.  A value written as 0 (or nothing)
// switches the option on: it is taken as 1 (taken_as).  The front end
// offers and accepts the values of its Options page from here.
constexpr int taken_as(int written) { return written == 0 ? 1 : written; }
constexpr bool takes(int k, int v) {
  if (k == kWall) return is_wall_law(v) && v != kWallReserved;
  if (k == kCenter) return v >= 0 && v <= kCenterLast;
  for (const ValueRange& r : kValueRanges)
    if (r.option == k) return accepts(r, v);
  return true;
}

// Whether the options choose a zone model (zones, a wall or an engine):
// the engine then runs the multi-zone driver.
constexpr bool zone_model(const int* nopt) {
  return value(nopt, kMulzon) > 0 || value(nopt, kWall) != 0 || value(nopt, kEngine) != 0;
}

// Combinations of options that the engine cannot run.  qelpre refuses each
// at the lines of fort.2 that hold its `options`, qelsim in a problem file it
// did not make, both from this table and with its two lines of text; the
// one never passes what the other refuses.
struct RefusedCombination {
  // The options whose lines are named: each of them that is set (a 0 ends
  // the list).
  std::array<int, 6> options;
  bool (*applies)(const int* nopt);   // the combination
  std::string_view text, more;        // the message, two lines
  std::string_view advice;            // what to write in fort.2 instead
};

// Whether the options ask for sensitivities.
constexpr bool sensitivities(const int* nopt) {
  return value(nopt, kISens) != 0 || value(nopt, kGSens) != 0 || value(nopt, kLSens) != 0;
}

// The two kinds of rate sensitivities exclude each other (both programs
// refuse them together with "ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE").
constexpr bool rate_sensitivities_conflict(const int* nopt) {
  return value(nopt, kLSens) != 0 && value(nopt, kGSens) != 0;
}

inline constexpr std::array<RefusedCombination, 10> kRefusedCombinations = {{
    // EULEX takes neither the algebraic rows of the zones nor the detonation
    // state.
    {{kExtrap},
     [](const int* n) { return value(n, kExtrap) == -1 && (value(n, kTProfile) == 2 || zone_model(n)); },
     "ERROR - EXPLICIT INTEGRATOR EULEX (OPTION EXTRAP. = -1) CANNOT ADVANCE",
     "THE DETONATION OR MULTI-ZONE MODEL; CHOOSE DASSL OR LIMEX",
     "leave out Extrap. (DASSL) or write 1 (LIMEX)"},
    // The exothermic centre solves the energy equation; with a prescribed
    // temperature its temperature derivative would land on the last species.
    {{kCenter},
     [](const int* n) { return value(n, kCenter) > 0 && value(n, kTProfile) != 0 && value(n, kTProfile) != 2; },
     "ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH A",
     "PRESCRIBED TEMPERATURE PROFILE (OPTION TPROFILE = 1)", "leave out Center or TProfile"},
    // The rate store of the flow analysis is formed from the homogeneous
    // reactor's equations, which do not describe the detonation state; and
    // the rates file is written by the single-zone time loop only.
    {{kStoMech}, [](const int* n) { return value(n, kStoMech) != 0 && value(n, kTProfile) == 2; },
     "ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR", "THE DETONATION MODEL",
     "leave out STOMech or TProfile 2"},
    {{kStoMech}, [](const int* n) { return value(n, kStoMech) != 0 && zone_model(n); },
     "ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR",
     "THE MULTI-ZONE, WALL AND ENGINE MODELS", "leave out STOMech, or Mulzon, Wall and Engine"},
    // Every manifold stage a data set can enter works on the set-up of State.
    {{kIldm}, [](const int* n) { return value(n, kIldm) != 0 && value(n, kState) == 0; },
     "ERROR - THE ILDM MANIFOLD STAGE (OPTION ILDM) NEEDS THE MANIFOLD SET-UP", "OF OPTION STATE",
     "write State 1 with its set-up blocks, or leave out ILDM"},
    // Sensitivities are integrated by DASSL and LIMEX only.
    {{kExtrap},
     [](const int* n) {
       return value(n, kExtrap) == -1 && (value(n, kISens) != 0 || value(n, kGSens) != 0 || value(n, kLSens) != 0);
     },
     "ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE",
     "SINGLE-ZONE MODEL WITH DASSL OR LIMEX (NOT EULEX, ZONES, WALL OR ENGINE)",
     "leave out Extrap. (DASSL) or write 1 (LIMEX)"},
    // The sensitivity equations are formed from the single zone's equations;
    // the zone models would integrate their own and drop the sensitivities.
    {{kISens, kGSens, kLSens, kMulzon, kWall, kEngine},
     [](const int* n) { return sensitivities(n) && zone_model(n); },
     "ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE",
     "SINGLE-ZONE MODEL (NOT THE MULTI-ZONE, WALL OR ENGINE MODELS)",
     "leave out the sensitivities or the zone model"},
    // Nor are they formed for the detonation state.
    {{kISens, kGSens, kLSens, kTProfile},
     [](const int* n) { return sensitivities(n) && value(n, kTProfile) == 2; },
     "ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) IS NOT AVAILABLE",
     "FOR THE DETONATION MODEL (OPTION TPROFILE = 2)", "leave out the sensitivities or TProfile 2"},
    // The exothermic centre is a model of its own: with the detonation model
    // the rate routines would stop with a message that names another cause.
    {{kCenter, kTProfile},
     [](const int* n) { return value(n, kCenter) > 0 && value(n, kTProfile) == 2; },
     "ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH THE",
     "DETONATION MODEL (OPTION TPROFILE = 2)", "give the option of one model only"},
    // The zone models compute every zone's temperature from its energy: they
    // follow no temperature profile and have no detonation model (the
    // option would be passed over without a word).
    {{kTProfile, kMulzon, kWall, kEngine},
     [](const int* n) { return value(n, kTProfile) != 0 && zone_model(n); },
     "ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)",
     "FOLLOW NO TEMPERATURE PROFILE AND HAVE NO DETONATION MODEL (OPTION TPROFILE)",
     "leave out the temperature profile or the zone model"},
}};

}  // namespace diviva::opt
