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

// Options whose values are a closed set of models (or a count that cannot be
// negative): any other value would run as none of them.  qelpre refuses such
// a value in fort.2, and qelsim in a problem file it did not make.
struct ValueRange {
  Number option;
  std::string_view name;  // as the configuration's option table spells it
  int low, high;
  std::string_view values;  // what the values mean, for the message
};
inline constexpr std::array<ValueRange, 7> kValueRanges = {{
    {kVProfile, "VProfile", 0, 1, "1 prescribed volume"},
    {kTProfile, "TProfile", 0, 2, "1 prescribed temperature, 2 detonation model"},
    {kEngine, "Engine", 0, 3, "1 engine, 2 with the fresh charge of LAMBDA, FUEL and RON, 3 with retained exhaust gas"},
    {kISens, "ISens.", 0, 2, "1 selected species and temperature, 2 every variable"},
    {kMole, "Mole", 0, 2, "1 mole fractions, 2 mass fractions"},
    {kMulzon, "Mulzon", 0, 1000000, "a number of zones"},
    {kTIgnit, "TIgnit.", 0, 1000000, "a species number, or more than the species for the temperature"},
}};

}  // namespace diviva::opt
