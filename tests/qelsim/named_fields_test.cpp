// Every field of the records of the problem file, from the preprocessor's
// writer to the engine's member that carries its name, both programs in
// this process: a case writes the inputs (fort.2, and fort.4, fort.9 or
// fort.1 where it needs its own) with a value of its own in each field,
// qelpre::program writes the problem file, and the engine's readers
// (horin1, horin2 with the zone and engine set-up) read it.  A writer or a
// reader that hands two values over in each other's place (ATOS for RTOS,
// CABEG for CAEND, T* for T***, the efficiencies of two species) fails
// here, as does one that drops a field.  The expected values come from the
// inputs and the unit conversions stated beside them.  The table names
// every field of the records of fort3.h (the test below checks it, and
// lists the fields that have no row yet), so a field added to a record
// needs its row here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/problem/fort3.h"
#include "qelpre/qelpre.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim_support.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
namespace fort3 = diviva::fort3;
namespace qt = qelsim::testing;

struct Stopped {
  int status;
};

// One field of a record: the record, the field (from 0, among the fields
// the writer fills with a value of the configuration: the short fields of
// a record that carries its values twice, the first field of a list), the
// item of the configuration, the member and the value it must hold.
struct Named {
  const fort3::Record* record;
  int field;
  const char* item;
  std::function<double()> member;  // empty for a member that holds a text
  double want;
  std::function<std::string()> text = {};
  std::string want_text = {};
  double tolerance = 1e-12;  // relative
  // The value is also checked as the writer wrote it, in the record's full
  // value: for a member that the engine fills from another record too
  // (the wall's CHT1 and CHT2, which the ALPHA record overwrites), so that
  // two fields that change places in the writer are seen.
  bool written = false;
};

struct Case {
  const char* name;
  std::string configuration;
  std::vector<Named> fields;
  bool octane = false;  // fort.9 with records of IC8H18 and NC7H16 (the engine's fresh charge)
  std::string mechanism = {};  // fort.4 (empty: that of examples/h2-air)
  std::string transport = {};  // fort.1 (empty: none)
};

// The species count and the options the header reader gave.
int header_species = 0;
std::array<int, 40> header_options{};

// One reversible reaction of four species (with O2 and N2 of the mixture):
// O, H2 -> H, OH at A = 3.870E+04 cm^3/(mol s), b = 2.7, E = 26.1918
// kJ/mol; the problem file holds it in m^3, mol, s and J, the reverse
// reaction after it.
constexpr const char* kOneReaction =
    "MECHANISM\n"
    "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918\n"
    "END\n"
    "COLL\n"
    "END\n";

constexpr const char* kSixSpecies =
    "SPECIES\n"
    "H2      *O2      *H       ,O       ,OH      *N2      ,\n"
    "END\n"
    "CONDITIONS\n"
    "TSTA    =        0.\n"
    "TEND    =    2.0E-3\n"
    "NT      =       20.\n"
    "T       =     1010.\n"
    "P       =       1.1\n"
    "V       =       1.2\n"
    "H2      =       2.0\n"
    "O2      =       1.0\n"
    "N2      =      3.76\n"
    "END\n";

// A fall-off reaction with a third body of its own, M'' (its efficiencies:
// AR 0.83, H2 2.4, N2 1.5; with a fall-off reaction in the mechanism every
// species the COLL block leaves out counts 1.0).  The reaction line holds
// the low-pressure limit, the first # line the high-pressure limit (A in
// cm^3/(mol s), b, E = 1.2345 kJ/mol), the second the broadening: T*** =
// 94, T* = 1750, T** = 5180, alpha = 0.735 and the fixed factor 0.62.
constexpr const char* kFallOffReaction =
    "MECHANISM\n"
    "OH      +OH      +M''     =H2O2    +M''       2.300E+18-0.9000   -7.1128\n"
    "#      7.400E+13  -0.370      1.2345\n"
    "#      9.400E+01   1.750E+03   5.180E+03   7.350E-01    0.62\n"
    "END\n"
    "COLL\n"
    "M''      AR       H2       N2\n"
    "            0.830    2.400    1.500\n"
    "END\n";

// A one-way reaction of the VT form: the $ line's X1 = 150 K, X2 = 45.5
// (m, mol, s) and a third number 12.3 that the form does not use.
constexpr const char* kRelaxation =
    "MECHANISM\n"
    "O       +H2      >H       +OH                 3.870E+04 2.7000   26.1918\n"
    "$H2                                           1.500E+02 45.500   12.3000\n"
    "END\n"
    "COLL\n"
    "END\n";

// One global reaction: 1.5 H2 + 2.5 O2 + 3.5 N2 -> 4.5 OH + 5.5 O + 6.5 H,
// orders 1.2, 0.7, 0.3 (those of the products 0.1, 0.2, 0.4), A =
// 1.000E+12 in cm, mol, s, TC = 0.5, E = 95.5 kJ/mol.
constexpr const char* kComplex =
    "MECHANISM\n"
    "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918\n"
    "END\n"
    "COLL\n"
    "END\n"
    "COMP\n"
    "  1\n"
    "  1.5 H2       1.2   2.5 O2       0.7   3.5 N2       0.3  1.000E+12\n"
    "  4.5 OH       0.1   5.5 O        0.2   6.5 H        0.4   0.5 95.5\n";

// The manifold set-up of option State for kSpecies, with the lists of the
// reduced mechanism: no reaction in partial equilibrium, HO2 and H2O2 in
// quasi-steady state, O with a zero net rate.
constexpr const char* kStateBlocks =
    "Parametrization\n"
    "        1.0 H2O                                       5.00E-01  1.00E+00\n"
    "END\n"
    "Limiting values\n"
    "        1.0 H2                                        1.00E-03  1.00E-03\n"
    "        1.0 O2                                        1.00E-03  1.00E-03\n"
    "        1.0 H2O                                       0.00E+00  0.00E+00\n"
    "END\n"
    "FUEL\n"
    "P       =   1.01325\n"
    "T       =     1000.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "MIXP\n"
    "P       =   1.01325\n"
    "T       =     1000.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "PART\n"
    "END\n"
    "QUAS\n"
    "HO2     ,H2O2    ,\n"
    "END\n"
    "ZERO\n"
    "O       ,\n"
    "END\n"
    "CONDITIONS\n"
    "TSTA    =        0.\n"
    "TEND    =    1.0E-3\n"
    "NT      =       10.\n"
    "T       =     1000.\n"
    "P       =   1.01325\n"
    "V       =       1.0\n"
    "H2      =       2.0\n"
    "O2      =       1.0\n"
    "N2      =      3.76\n"
    "END\n";

// kStateBlocks with a table of two mixture fractions (CHI from 0.1 to
// 0.7, XI from 0.2 to 0.6, three mixing streams) and an enthalpy range
// (1.0E+05 to 2.0E+06 J/kg), without a pressure range, one update limit
// (OH from 2.00E-03 to 3.00E-03) and an additional point (CHAR: 1.5 bar,
// 1100 K, H2:O2:N2 = 2:1:3.76).
constexpr const char* kTableBlocks =
    "Parametrization\n"
    "        1.0 H2O                                       5.00E-01  1.00E+00\n"
    "END\n"
    "Limiting values\n"
    "        1.0 H2                                        1.00E-03  1.00E-03\n"
    "        1.0 O2                                        1.00E-03  1.00E-03\n"
    "        1.0 H2O                                       0.00E+00  0.00E+00\n"
    "END\n"
    "Update Limits\n"
    "        1.0 OH                                        2.00E-03  3.00E-03\n"
    "END\n"
    "FUEL\n"
    "P       =   1.01325\n"
    "T       =     1000.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "FUEL\n"
    "P       =   1.01325\n"
    "T       =      900.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "FUEL\n"
    "P       =   1.01325\n"
    "T       =      800.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "MIXP\n"
    "P       =   1.01325\n"
    "T       =     1000.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "Tabu\n"
    "H(T0    =   1.0E+05                 2.0E+06\n"
    "CHI     =       0.1                     0.7\n"
    "XI      =       0.2                     0.6\n"
    "END\n"
    "CHAR\n"
    "P       =       1.5\n"
    "T       =     1100.\n"
    "H2      =        2.\n"
    "O2      =        1.\n"
    "N2      =      3.76\n"
    "END\n"
    "PART\n"
    "END\n"
    "QUAS\n"
    "HO2     ,H2O2    ,\n"
    "END\n"
    "ZERO\n"
    "O       ,\n"
    "END\n"
    "CONDITIONS\n"
    "TSTA    =        0.\n"
    "TEND    =    1.0E-3\n"
    "NT      =       10.\n"
    "T       =     1000.\n"
    "P       =   1.01325\n"
    "V       =       1.0\n"
    "H2      =       2.0\n"
    "O2      =       1.0\n"
    "N2      =      3.76\n"
    "END\n";

// A reversible reaction, then a pair of one-way reactions written in the
// mechanism (the second the reverse of the first), then a one-way reaction
// without a partner.
constexpr const char* kPairs =
    "MECHANISM\n"
    "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918\n"
    "H       +O2      >O       +OH                 2.650E+16-0.6707   71.2995\n"
    "O       +OH      >H       +O2                 2.000E+13 0.0000    0.0000\n"
    "H2      +O2      >OH      +OH                 1.700E+13 0.0000   20.0000\n"
    "END\n"
    "COLL\n"
    "END\n";

// Six species, O2, OH and N2 flagged with three of the flag characters.
constexpr const char* kFlaggedSpecies =
    "SPECIES\n"
    "H2      ,O2      *H       ,O       ,OH      +N2      >\n"
    "END\n"
    "CONDITIONS\n"
    "TSTA    =        0.\n"
    "TEND    =    2.0E-3\n"
    "NT      =       20.\n"
    "T       =     1010.\n"
    "P       =       1.1\n"
    "V       =       1.2\n"
    "H2      =       2.0\n"
    "O2      =       1.0\n"
    "N2      =      3.76\n"
    "END\n";

// Molecular parameters of the six species of kSixSpecies (name, geometry,
// g/mol, eps/k in K, sigma in Angstrom, dipole moment in Debye,
// polarisability in Angstrom^3, rotational relaxation number at 298 K),
// with a dipole moment of H2 and O2 of their own.
constexpr const char* kTransport =
    "H2       1     2.016    38.000     2.920     0.120     0.790   280.000\n"
    "H        0     1.008   145.000     2.050     0.000     0.000     0.000\n"
    "O        0    15.999    80.000     2.750     0.000     0.000     0.000\n"
    "O2       1    31.999   107.400     3.458     0.340     1.600     3.800\n"
    "OH       1    17.007    80.000     2.750     0.000     0.000     0.000\n"
    "N2       1    28.013    97.530     3.621     0.000     1.760     4.000\n";

constexpr const char* kConditions =
    "CONDITIONS\n"
    "TSTA    =        0.\n"
    "TEND    =    2.0E-3\n"
    "NT      =       20.\n"
    "T       =     1010.\n"
    "P       =       1.1\n"
    "V       =       1.2\n"
    "H2      =       2.0\n"
    "O2      =       1.0\n"
    "N2      =      3.76\n"
    "END\n";

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

constexpr const char* kSpecies =
    "SPECIES\n"
    "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
    "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n"
    "END\n";

// The species of kSpecies in the engine's order (from 0).
constexpr int kH2 = 0, kO2 = 1, kN2 = 8, kAR = 9;

// The engine's name store as horin1 filled it (species, then third bodies).
const std::vector<std::string>* engine_names = nullptr;
std::string qelsim_name(int i) { return (*engine_names)[static_cast<std::size_t>(i) + 2]; }

// The efficiency of species k (from 0) in third body j (from 1), of the
// first reaction's fall-off value n (from 1), of the field k (from 1) of
// the g-th triple, and the pair code of reaction m (from 1), in the stores
// inpmec filled.
double efficiency(int j, int k) {
  return diviva::brreac.rreac[diviva::brreac.ipeff - 1 + (j - 1) + k * diviva::bnreac.nm];
}
double fall(int n) {
  const int start[8] = {diviva::brreac.ipf1, diviva::brreac.ipf2, diviva::brreac.ipf3, diviva::brreac.ipf4,
                        diviva::brreac.ipf5, diviva::brreac.ipf6, diviva::brreac.ipf7, diviva::brreac.ipf8};
  return diviva::brreac.rreac[start[n - 1] - 1];
}
double triple(int g, int k) { return diviva::bireac.ireac[diviva::bireac.ipsto - 1 + 3 * (g - 1) + (k - 1)]; }
// Entry k (from 0) of region n of the transport store (1 eps/k, 2 sigma,
// 3 the fits per unit mass, 4 their limits, 5 the viscosity fits, 7 the
// translational conductivity fits, 8 the dipole data, 9 the diffusion fits).
double transport(int n, int k) {
  const diviva::Brspec& b = diviva::brspec;
  const int start[9] = {b.ipsp1, b.ipsp2, b.ipsp3, b.ipsp4, b.ipsp5, b.ipsp6, b.ipsp7, b.ipsp8, b.ipsp9};
  return b.rspec[start[n - 1] - 1 + k];
}
// Kinetic theory of a gas of Lennard-Jones molecules (molar mass m in
// g/mol, eps/k in K, sigma in Angstrom), for the fits of the transport
// data: the collision integrals Omega(2,2)* and Omega(1,1)* of the reduced
// temperature in the closed forms of Neufeld, Janzen and Aziz (1972), the
// viscosity 2.6693e-6 sqrt(m T) / (sigma^2 Omega(2,2)*) in Pa s, the
// conductivity of an atom 15/4 R/m times it, and pressure times the
// diffusion coefficient of a pair, 0.0018583 sqrt(T^3 (1/mi + 1/mj)) /
// (sigma^2 Omega(1,1)*) in cm^2/s at 1 atm, times 1e-4 * 101325 in Pa m^2/s.
double omega22(double ts) {
  return 1.16145 * std::pow(ts, -0.14874) + 0.52487 * std::exp(-0.77320 * ts) + 2.16178 * std::exp(-2.43787 * ts);
}
double omega11(double ts) {
  return 1.06036 * std::pow(ts, -0.15610) + 0.19300 * std::exp(-0.47635 * ts) + 1.03587 * std::exp(-1.52996 * ts) +
         1.76474 * std::exp(-3.89411 * ts);
}
double viscosity(double m, double eps, double sigma, double t) {
  return 2.6693e-6 * std::sqrt(m * t) / (sigma * sigma * omega22(t / eps));
}
double atom_conductivity(double m, double eps, double sigma, double t) {
  return 15.0 / 4.0 * 8.3143 / (m * 1e-3) * viscosity(m, eps, sigma, t);
}
double pressure_diffusion(double m, double eps, double sigma, double t) {
  return 0.0018583e-4 * 101325.0 * std::sqrt(t * t * t * 2.0 / m) / (sigma * sigma * omega11(t / eps));
}
// A fit of the transport store (four coefficients from entry k of region
// n) at temperature t: exp(c1 + c2 L + c3 L^2 + c4 L^3), L = ln t.
double fit_at(int n, int k, double t) {
  const double l = std::log(t);
  double v = 0.0;
  for (int j = 3; j >= 0; --j) v = v * l + transport(n, k + j);
  return std::exp(v);
}
// Entry k (from 0) of reduced-mechanism list l (0 partial equilibrium, 1
// quasi-steady species, 2 zero net rate).
double reduced(int l, int k) {
  return qelsim::breduc.list.at(static_cast<std::size_t>(qelsim::breduc.start[static_cast<std::size_t>(l)] - 1 + k));
}
double pair(int m) { return diviva::bireac.ireac[diviva::bireac.iprev - 1 + (m - 1)]; }

// The mole fraction of H2, O2 and N2 in a mixture of 2.0, 1.0 and 3.76 (of
// 6.76), as the engine holds them.
double share(double amount) { return amount / 6.76; }

const std::vector<Case>& cases() {
  using qelsim::bpoi;
  static const std::vector<Case> all = {
      {"Controls",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kSpecies +
           "CONDITIONS\n"
           "TSTA    =    1.0E-5\n"
           "TEND    =    2.0E-3\n"
           "NT      =       30.\n"
           "ATOL    =   1.1E-10\n"
           "RTOL    =    2.2E-3\n"
           "STEP    =   3.3E-11\n"
           "ATOS    =    4.4E-9\n"
           "RTOS    =    5.5E-3\n"
           "T       =     1010.\n"
           "P       =       1.1\n"
           "P       =       1.3              1.5E-3\n"
           "V       =       1.2\n"
           "H2      =       2.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n",
       {
           {&fort3::kTimes, 0, "TSTA", [] { return qelsim::btime.tbeg; }, 1.0e-5},
           {&fort3::kTimes, 1, "TEND", [] { return qelsim::btime.tend; }, 2.0e-3},
           {&fort3::kTimes, 2, "NT", [] { return qelsim::btime.nt; }, 30.0},
           {&fort3::kTolerances, 0, "ATOL", [] { return qelsim::btime.atol; }, 1.1e-10},
           {&fort3::kTolerances, 1, "RTOL", [] { return qelsim::btime.rtol; }, 2.2e-3},
           {&fort3::kTolerances, 2, "STEP", [] { return qelsim::btime.step; }, 3.3e-11},
           {&fort3::kTolerances, 3, "ATOS", [] { return qelsim::btime.atols; }, 4.4e-9},
           {&fort3::kTolerances, 4, "RTOS", [] { return qelsim::btime.rtols; }, 5.5e-3},
           {&fort3::kPressurePoint, 0, "P of the second point (bar to Pa)", [] { return bpoi.val(1, 2); }, 1.3e5},
           {&fort3::kPressurePoint, 1, "its time", [] { return bpoi.tim(1, 2); }, 1.5e-3},
           {&fort3::kMoleFractions, 0, "H2", [] { return qelsim::binit.xu[kH2]; }, share(2.0)},
           {&fort3::kMoleFractions, 0, "O2", [] { return qelsim::binit.xu[kO2]; }, share(1.0)},
           {&fort3::kMoleFractions, 0, "N2", [] { return qelsim::binit.xu[kN2]; }, share(3.76)},
       }},
      {"Profiles",
       std::string("OPTIONS\nMOLE     /VPRO    1/TPRO    1/\nEND\n") + kSpecies +
           "CONDITIONS\n"
           "TSTA    =        0.\n"
           "TEND    =    2.0E-3\n"
           "NT      =       20.\n"
           "T       =     1010.\n"
           "T       =     1020.              1.1E-4\n"
           "T       =     1040.              1.7E-4\n"
           "P       =       1.1\n"
           "V       =       1.2\n"
           "V       =      1.25              1.3E-4\n"
           "H2      =       2.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n",
       {
           {&fort3::kPointCounts, 0, "P points", [] { return bpoi.np(1); }, 1},
           {&fort3::kPointCounts, 1, "V points", [] { return bpoi.np(2); }, 2},
           {&fort3::kPointCounts, 2, "T points", [] { return bpoi.np(3); }, 3},
           {&fort3::kVolumePoint, 0, "V of the second point", [] { return bpoi.val(2, 2); }, 1.25},
           {&fort3::kVolumePoint, 1, "its time", [] { return bpoi.tim(2, 2); }, 1.3e-4},
           {&fort3::kTemperaturePoint, 0, "T of the third point", [] { return bpoi.val(3, 3); }, 1040.0},
           {&fort3::kTemperaturePoint, 1, "its time", [] { return bpoi.tim(3, 3); }, 1.7e-4},
       }},
      {"Wall",
       std::string("OPTIONS\nMOLE     /WALL     /\nEND\n") + kSpecies +
           "CONDITIONS\n"
           "TSTA    =        0.\n"
           "TEND    =    2.0E-3\n"
           "NT      =       20.\n"
           "T       =     1000.\n"
           "P       =   1.01325\n"
           "V       =       1.0\n"
           "H2      =       2.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n"
           "HEATTRANS\n"
           "S/V     =    2.1E+2\n"
           "TSURR   =      310.\n"
           "CHT1    =    1.2E+5\n"
           "CHT2    =    3.4E+4\n"
           "END\n",
       {
           {&fort3::kWall, 0, "TSURR", [] { return qelsim::bsurr.tsurr; }, 310.0},
           {&fort3::kWall, 1, "S/V", [] { return qelsim::bsurr.svrat; }, 210.0},
           // the engine's members come from the ALPHA record: checked as written too
           {&fort3::kWall, 2, "CHT1", [] { return qelsim::bsurr.cht1; }, 1.2e5, {}, {}, 1e-12, true},
           {&fort3::kWall, 3, "CHT2", [] { return qelsim::bsurr.cht2; }, 3.4e4, {}, {}, 1e-12, true},
       }},
      {"Zones",
       std::string("OPTIONS\nMOLE     /MULZ    2/\nEND\n") + kSpecies +
           "CONDITIONS\n"
           "TSTA    =        0.\n"
           "TEND    =    2.0E-3\n"
           "NT      =       20.\n"
           "T       =     1010.\n"
           "P       =   1.01325\n"
           "V       =       1.0\n"
           "H2      =       2.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n"
           "MULTIZONE\n"
           "REACTOR   2\n"
           "V%      =      0.3\n"
           "T       =     1150.\n"
           "END\n",
       {
           {&fort3::kZoneTemperature, 0, "T of zone 2", [] { return qelsim::mulint.tz0[1]; }, 1150.0},
           // in the five digits of the record: 2/6.76 and 3.76/6.76
           {&fort3::kZoneMoleFractions, 0, "H2 of zone 2", [] { return qelsim::mulint.x(2, kH2 + 1); }, 2.9586e-1},
           {&fort3::kZoneMoleFractions, 0, "N2 of zone 2", [] { return qelsim::mulint.x(2, kN2 + 1); }, 5.5621e-1},
           {&fort3::kZoneVolumeShares, 0, "V% of zone 1", [] { return qelsim::mulint.vf[0]; }, 0.7},
           {&fort3::kZoneVolumeShares, 0, "V% of zone 2", [] { return qelsim::mulint.vf[1]; }, 0.3},
       }},
      {"Engine",
       std::string("OPTIONS\nMOLE     /ENGI    1/\nEND\n") + kSpecies +
           "CONDITIONS\n"
           "TSTA    =        0.\n"
           "TEND    =    2.0E-2\n"
           "NT      =      240.\n"
           "T       =      400.\n"
           "P       =   1.01325\n"
           "V       =       1.0\n"
           "H2      =       1.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n"
           "ENGINESIMULATION\n"
           "DISPLACEMENT      4.7407E-04\n"
           "COMPRESSION-RATIO  1.7E+01\n"
           "CONNECTING-ROD     1.5E-01\n"
           "BORE               8.1E-02\n"
           "STROKE             9.2E-02\n"
           "ENGINE-SPEED       2.1E+03\n"
           "COMPUTATION-START -1.7E+02\n"
           "COMPUTATION-END    6.3E+01\n"
           "END\n",
       {
           {&fort3::kEngineTiming, 1, "ENGINE-SPEED", [] { return qelsim::engda1.speed; }, 2100.0},
           {&fort3::kEngineTiming, 2, "COMPUTATION-START", [] { return qelsim::engda1.cabeg; }, -170.0},
           {&fort3::kEngineTiming, 3, "COMPUTATION-END", [] { return qelsim::engda1.caend; }, 63.0},
           {&fort3::kEngineGeometry, 0, "DISPLACEMENT", [] { return qelsim::engda1.disp; }, 4.7407e-4},
           {&fort3::kEngineGeometry, 1, "COMPRESSION-RATIO", [] { return qelsim::engda1.comrat; }, 17.0},
           {&fort3::kEngineGeometry, 2, "CONNECTING-ROD", [] { return qelsim::engda1.rod; }, 0.15},
           {&fort3::kEngineGeometry, 3, "BORE", [] { return qelsim::engda1.bore; }, 0.081},
           {&fort3::kEngineStroke, 0, "STROKE", [] { return qelsim::engda1.stroke; }, 0.092},
       }},
      {"EngineCharge",
       std::string("OPTIONS\nMOLE     /ENGI    2/\nEND\n") +
           "SPECIES\n"
           "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
           "H2O2    ,N2      ,AR      ,IC8H18  ,NC7H16  ,        ,        ,\n"
           "END\n"
           "CONDITIONS\n"
           "TSTA    =        0.\n"
           "TEND    =    2.0E-2\n"
           "NT      =      240.\n"
           "T       =      400.\n"
           "P       =   1.01325\n"
           "V       =       1.0\n"
           "H2      =       1.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n"
           "ENGINESIMULATION\n"
           "DISPLACEMENT      4.7407E-04\n"
           "COMPRESSION-RATIO  1.7E+01\n"
           "CONNECTING-ROD     1.5E-01\n"
           "BORE               8.1E-02\n"
           "STROKE             9.2E-02\n"
           "ENGINE-SPEED       2.1E+03\n"
           "COMPUTATION-START -1.7E+02\n"
           "COMPUTATION-END    6.3E+01\n"
           "LAMBDA             1.3E+00\n"
           "FUEL               1.0E+00\n"
           "RON                9.1E+01\n"
           "END\n",
       {
           {&fort3::kEngineTiming, 0, "FUEL", [] { return qelsim::engda1.nfuel; }, 1},
           {&fort3::kEngineStroke, 1, "LAMBDA", [] { return qelsim::engda1.lambda; }, 1.3},
           {&fort3::kEngineStroke, 2, "RON", [] { return qelsim::engda1.ron; }, 91.0},
       },
       true},
      {"Species",
       std::string("OPTIONS\nMOLE     /Tables 12/Plots  13/TIgnit 14/\nEND\n") + kSixSpecies,
       {
           {&fort3::kOptions, 0, "Tables (option 15)", [] { return header_options[14]; }, 12},
           {&fort3::kOptions, 0, "Plots (option 16)", [] { return header_options[15]; }, 13},
           {&fort3::kOptions, 0, "TIgnit. (option 18)", [] { return header_options[17]; }, 14},
           {&fort3::kSpeciesCount, 0, "species", [] { return header_species; }, 6},
           {&fort3::kElementCount, 0, "elements H, O, N", [] { return qelsim::bparm.ipar[5]; }, 3},
           // kg/mol, from the elements' 1.0079, 15.9994 and 14.0067 g/mol
           {&fort3::kSpeciesMasses, 0, "H2", [] { return diviva::bxmol.xmol[0]; }, 2.0158e-3},
           {&fort3::kSpeciesMasses, 0, "O2", [] { return diviva::bxmol.xmol[1]; }, 3.19988e-2},
           {&fort3::kSpeciesMasses, 0, "N2", [] { return diviva::bxmol.xmol[5]; }, 2.80134e-2},
           // the elements in the order the species bring them: H, O, N
           {&fort3::kElementSymbols, 0, "element 1", {}, 0.0, [] { return qelsim::element_symbol(1); }, "H"},
           {&fort3::kElementSymbols, 0, "element 2", {}, 0.0, [] { return qelsim::element_symbol(2); }, "O"},
           {&fort3::kElementSymbols, 0, "element 3", {}, 0.0, [] { return qelsim::element_symbol(3); }, "N"},
           // g/mol to kg/mol
           {&fort3::kElementMasses, 0, "H", [] { return diviva::bxmol.emol[0]; }, 1.0079e-3},
           {&fort3::kElementMasses, 0, "O", [] { return diviva::bxmol.emol[1]; }, 1.59994e-2},
           {&fort3::kElementMasses, 0, "N", [] { return diviva::bxmol.emol[2]; }, 1.40067e-2},
           // species i's mass share of element j at xe[j * 6 + i] (from 0),
           // from the elements' molar masses
           {&fort3::kComposition, 0, "H in H2", [] { return diviva::bxmol.xe[0 * 6 + 0]; }, 1.0},
           {&fort3::kComposition, 0, "H in OH", [] { return diviva::bxmol.xe[0 * 6 + 4]; }, 1.0079 / (1.0079 + 15.9994)},
           {&fort3::kComposition, 0, "O in OH", [] { return diviva::bxmol.xe[1 * 6 + 4]; }, 15.9994 / (1.0079 + 15.9994)},
           {&fort3::kComposition, 0, "O in N2", [] { return diviva::bxmol.xe[1 * 6 + 5]; }, 0},
       },
       false,
       kOneReaction},
      {"Mechanism",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kSixSpecies,
       {
           {&fort3::kReactionCount, 0, "reactions, the reverse one with them", [] { return diviva::bnreac.nr; }, 2},
           {&fort3::kReaction, 0, "first reactant O", [] { return diviva::bireac.ireac[diviva::bireac.ipedu - 1]; }, 4},
           {&fort3::kReaction, 1, "second reactant H2", [] { return diviva::bireac.ireac[diviva::bireac.ipedu]; }, 1},
           {&fort3::kReaction, 3, "first product OH", [] { return diviva::bireac.ireac[diviva::bireac.ipprd - 1]; }, 5},
           {&fort3::kReaction, 4, "second product H", [] { return diviva::bireac.ireac[diviva::bireac.ipprd]; }, 3},
           {&fort3::kReaction, 6, "A in m^3/(mol s)", [] { return diviva::brreac.rreac[diviva::brreac.ipa - 1]; }, 3.87e-2},
           {&fort3::kReaction, 7, "b", [] { return diviva::brreac.rreac[diviva::brreac.ipb - 1]; }, 2.7},
           // 26191.8 J/mol in the five digits of the record
           {&fort3::kReaction, 8, "E in J/mol", [] { return diviva::brreac.rreac[diviva::brreac.ipe - 1]; }, 2.6192e4},
           // H2's fit of fort.9 (GRI-Mech 3.0) times 8.3143 J/(mol K), in the
           // five digits of the record: low a1..a7 2.34433112, 7.98052075E-03,
           // -1.94781510E-05, 2.01572094E-08, -7.37611761E-12, -9.17935173E+02,
           // 6.83010238E-01; high a1..a7 3.33727920, -4.94024731E-05,
           // 4.99456778E-07, -1.79566394E-10, 2.00255376E-14, -9.50158922E+02,
           // -3.20502331
           {&fort3::kThermoFits, 1, "H2 low a1", [] { return diviva::bhcp.hlhh[0]; }, 1.9491e+01},
           {&fort3::kThermoFits, 2, "H2 low a2", [] { return diviva::bhcp.hlhh[1]; }, 6.6352e-02},
           {&fort3::kThermoFits, 3, "H2 low a3", [] { return diviva::bhcp.hlhh[2]; }, -1.6195e-04},
           {&fort3::kThermoFits, 4, "H2 low a4", [] { return diviva::bhcp.hlhh[3]; }, 1.6759e-07},
           {&fort3::kThermoFits, 5, "H2 low a5", [] { return diviva::bhcp.hlhh[4]; }, -6.1327e-11},
           {&fort3::kThermoFits, 6, "H2 low a6", [] { return diviva::bhcp.hlhh[5]; }, -7.6320e+03},
           {&fort3::kThermoFits, 7, "H2 low a7", [] { return diviva::bhcp.hlhh[6]; }, 5.6788e+00},
           {&fort3::kThermoFits, 8, "H2 high a1", [] { return diviva::bhcp.hlhh[7 * 6 + 0]; }, 2.7747e+01},
           {&fort3::kThermoFits, 9, "H2 high a2", [] { return diviva::bhcp.hlhh[7 * 6 + 1]; }, -4.1075e-04},
           {&fort3::kThermoFits, 10, "H2 high a3", [] { return diviva::bhcp.hlhh[7 * 6 + 2]; }, 4.1526e-06},
           {&fort3::kThermoFits, 11, "H2 high a4", [] { return diviva::bhcp.hlhh[7 * 6 + 3]; }, -1.4930e-09},
           {&fort3::kThermoFits, 12, "H2 high a5", [] { return diviva::bhcp.hlhh[7 * 6 + 4]; }, 1.6650e-13},
           {&fort3::kThermoFits, 13, "H2 high a6", [] { return diviva::bhcp.hlhh[7 * 6 + 5]; }, -7.8999e+03},
           {&fort3::kThermoFits, 14, "H2 high a7", [] { return diviva::bhcp.hlhh[7 * 6 + 6]; }, -2.6648e+01},
           // the record's 200 K, less the 20 K the preprocessor leaves below it
           {&fort3::kThermoFits, 15, "H2 lower limit", [] { return diviva::bhcp.hinf[0]; }, 180.0},
           {&fort3::kThermoFits, 16, "H2 switch temperature", [] { return diviva::bhcp.hinf[1]; }, 1000.0},
           {&fort3::kThermoFits, 17, "H2 upper limit", [] { return diviva::bhcp.hinf[2]; }, 3500.0},
       },
       false,
       kOneReaction},
      // kSpecies: ten species; third bodies M (11), M' (12) and M'' (13)
      // behind them: the problem file carries the third bodies up to the
      // highest one a reaction names.  A record holds a reaction's slots
      // third body first (13, 5, 5 and 13, 8, 0 for OH + OH + M'' = H2O2 +
      // M'').
      {"ThirdBodies",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kSpecies + kConditions,
       {
           {&fort3::kThirdBodyCount, 0, "third bodies M, M' and M''", [] { return diviva::bnreac.nm; }, 3},
           {&fort3::kEfficiencies, 1, "M'' of AR", [] { return efficiency(3, kAR); }, 0.83},
           {&fort3::kEfficiencies, 1, "M'' of H2", [] { return efficiency(3, kH2); }, 2.4},
           {&fort3::kEfficiencies, 1, "M'' of N2", [] { return efficiency(3, kN2); }, 1.5},
           {&fort3::kEfficiencies, 1, "M'' of O2 (not listed)", [] { return efficiency(3, kO2); }, 1.0},
           {&fort3::kReaction, 0, "first reactant M'' (10 + 3)", [] { return diviva::bireac.ireac[diviva::bireac.ipedu - 1]; }, 13},
           {&fort3::kReaction, 2, "third reactant OH", [] { return diviva::bireac.ireac[diviva::bireac.ipedu + 1]; }, 5},
           // no third product: the record's 0 becomes the dummy slot 10 + 3 + 1
           {&fort3::kReaction, 5, "third product (none)", [] { return diviva::bireac.ireac[diviva::bireac.ipprd + 1]; }, 14},
           // a termolecular low-pressure limit: cm^6/(mol^2 s) times 1e-12
           {&fort3::kReaction, 6, "low-pressure A in m^6/(mol^2 s)", [] { return diviva::brreac.rreac[diviva::brreac.ipa - 1]; }, 2.3e6},
           {&fort3::kReaction, 7, "low-pressure b", [] { return diviva::brreac.rreac[diviva::brreac.ipb - 1]; }, -0.9},
           // -7.1128 kJ/mol
           {&fort3::kReaction, 8, "low-pressure E in J/mol", [] { return diviva::brreac.rreac[diviva::brreac.ipe - 1]; }, -7112.8},
           {&fort3::kReaction, 9, "type code of a fall-off reaction", [] { return diviva::bireac.ireac[diviva::bireac.iptyp - 1]; }, 2},
           // the high-pressure A stays in cm^3/(mol s), as written
           {&fort3::kFallOff, 0, "high-pressure A", [] { return fall(1); }, 7.4e13},
           {&fort3::kFallOff, 1, "high-pressure b", [] { return fall(2); }, -0.37},
           {&fort3::kFallOff, 2, "high-pressure E (kJ/mol to J/mol)", [] { return fall(3); }, 1234.5},
           {&fort3::kFallOff, 3, "T***", [] { return fall(4); }, 94.0},
           {&fort3::kFallOff, 4, "T*", [] { return fall(5); }, 1750.0},
           {&fort3::kFallOff, 5, "T**", [] { return fall(6); }, 5180.0},
           {&fort3::kFallOff, 6, "alpha", [] { return fall(7); }, 0.735},
           {&fort3::kFallOff, 7, "fixed factor", [] { return fall(8); }, 0.62},
           {&fort3::kInertSpecies, 0, "species in no reaction (all but OH, H2O2)", [] { return diviva::bnreac.ninert; }, 8},
       },
       false,
       kFallOffReaction},
      // The same mechanism: species OH (5) and H2O2 (8) change in both
      // reactions, OH by -2 in the forward one and +2 in its reverse.
      {"Pointers",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kSpecies + kConditions,
       {
           {&fort3::kPointerCount, 0, "triples (species, reaction, change)", [] { return diviva::bnreac.ng; }, 4},
           {&fort3::kPointers, 0, "species of the first triple (OH)", [] { return triple(1, 1); }, 5},
           {&fort3::kPointers, 0, "change of the first triple", [] { return triple(1, 3); }, -2},
           {&fort3::kPointers, 0, "reaction of the second triple (the reverse)", [] { return triple(2, 2); }, 2},
           {&fort3::kPointers, 0, "species of the third triple (H2O2)", [] { return triple(3, 1); }, 8},
           {&fort3::kPointers, 0, "change of the fourth triple", [] { return triple(4, 3); }, -1},
       },
       false,
       kFallOffReaction},
      // Pair codes: 2 and 3 for the reversible reaction and the reverse
      // made for it, 4 and 5 for a pair written in the mechanism.  The
      // engine keeps a reaction's role (0 single, 1 forward, 2 reverse of
      // a pair) once the header is read; written pairs are forward and
      // reverse as well.
      {"Pairs",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kSixSpecies,
       {
           {&fort3::kPairFlags, 0, "reaction 1, reversible", [] { return pair(1); }, 1},
           {&fort3::kPairFlags, 0, "reaction 2, its reverse", [] { return pair(2); }, 2},
           {&fort3::kPairFlags, 0, "reaction 5, single", [] { return pair(5); }, 0},
       },
       false,
       kPairs},
      // Names in the engine's store and the species flagged (any flag
      // character selects), 1-based, then the temperature (species 6 + 1).
      {"Names",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kFlaggedSpecies,
       {
           {&fort3::kSpeciesNames, 0, "species 1", {}, 0.0, [] { return qelsim_name(0); }, "H2      "},
           {&fort3::kSpeciesNames, 0, "species 2", {}, 0.0, [] { return qelsim_name(1); }, "O2      "},
           {&fort3::kSpeciesNames, 0, "species 5", {}, 0.0, [] { return qelsim_name(4); }, "OH      "},
           {&fort3::kSpeciesNames, 0, "species 6", {}, 0.0, [] { return qelsim_name(5); }, "N2      "},
           {&fort3::kSpeciesFlags, 0, "flagged species and the temperature", [] { return qelsim::bout.nspe; }, 4},
           {&fort3::kSpeciesFlags, 0, "first flagged, O2 (*)", [] { return qelsim::bout.ispe[0]; }, 2},
           {&fort3::kSpeciesFlags, 0, "second flagged, OH (+)", [] { return qelsim::bout.ispe[1]; }, 5},
           {&fort3::kSpeciesFlags, 0, "third flagged, N2 (>)", [] { return qelsim::bout.ispe[2]; }, 6},
       },
       false,
       kOneReaction},
      // Transport data (option Transp.): the molecular parameters of fort.1
      // as written, and H2's fit of fort.9 per unit mass: each coefficient
      // times 8.3143 J/(mol K) over H2's 2.0158e-3 kg/mol (twice the
      // element's 1.0079 g/mol), in the five digits of the record.  The
      // fits of the conductivities, the viscosity and the diffusion
      // coefficients have no row yet.
      {"Transport",
       std::string("OPTIONS\nMOLE     /TRAN    1/\nEND\n") + kSixSpecies,
       {
           {&fort3::kWellDepths, 0, "eps/k of H2", [] { return transport(1, 0); }, 38.0},
           {&fort3::kWellDepths, 0, "eps/k of O2", [] { return transport(1, 1); }, 107.4},
           {&fort3::kCollisionDiameters, 0, "sigma of H2", [] { return transport(2, 0); }, 2.92},
           {&fort3::kCollisionDiameters, 0, "sigma of O2", [] { return transport(2, 1); }, 3.458},
           {&fort3::kDipoleData1, 0, "dipole moment of H2", [] { return transport(8, 3 * 0 + 0); }, 0.12},
           {&fort3::kDipoleData1, 0, "dipole moment of O2", [] { return transport(8, 3 * 1 + 0); }, 0.34},
           {&fort3::kDipoleData2, 0, "polarisability of H2", [] { return transport(8, 3 * 0 + 1); }, 0.79},
           {&fort3::kDipoleData2, 0, "polarisability of O2", [] { return transport(8, 3 * 1 + 1); }, 1.6},
           {&fort3::kDipoleData3, 0, "rotational relaxation number of H2", [] { return transport(8, 3 * 0 + 2); }, 280.0},
           {&fort3::kDipoleData3, 0, "rotational relaxation number of O2", [] { return transport(8, 3 * 1 + 2); }, 3.8},
           {&fort3::kMassThermoFits, 1, "H2 low a1", [] { return transport(3, 0); }, 9.6693e+03},
           {&fort3::kMassThermoFits, 2, "H2 low a2", [] { return transport(3, 1); }, 3.2916e+01},
           {&fort3::kMassThermoFits, 3, "H2 low a3", [] { return transport(3, 2); }, -8.0339e-02},
           {&fort3::kMassThermoFits, 4, "H2 low a4", [] { return transport(3, 3); }, 8.3140e-05},
           {&fort3::kMassThermoFits, 5, "H2 low a5", [] { return transport(3, 4); }, -3.0423e-08},
           {&fort3::kMassThermoFits, 6, "H2 low a6", [] { return transport(3, 5); }, -3.7861e+06},
           {&fort3::kMassThermoFits, 7, "H2 low a7", [] { return transport(3, 6); }, 2.8171e+03},
           {&fort3::kMassThermoFits, 8, "H2 high a1", [] { return transport(3, 7 * 6 + 0); }, 1.3765e+04},
           {&fort3::kMassThermoFits, 9, "H2 high a2", [] { return transport(3, 7 * 6 + 1); }, -2.0376e-01},
           {&fort3::kMassThermoFits, 10, "H2 high a3", [] { return transport(3, 7 * 6 + 2); }, 2.0600e-03},
           {&fort3::kMassThermoFits, 11, "H2 high a4", [] { return transport(3, 7 * 6 + 3); }, -7.4063e-07},
           {&fort3::kMassThermoFits, 12, "H2 high a5", [] { return transport(3, 7 * 6 + 4); }, 8.2597e-11},
           {&fort3::kMassThermoFits, 13, "H2 high a6", [] { return transport(3, 7 * 6 + 5); }, -3.9190e+06},
           {&fort3::kMassThermoFits, 14, "H2 high a7", [] { return transport(3, 7 * 6 + 6); }, -1.3219e+04},
           // The fits of N2's viscosity, O's conductivity (an atom: its
           // translational part is the whole) and N2's diffusion in N2 times
           // the pressure against kinetic theory, within 1 %: the four
           // coefficients together, at 500, 1000, 1500 and 2000 K.
           {&fort3::kViscosityFit, 1, "N2 at 500 K", [] { return fit_at(5, 4 * 5, 500.0); }, viscosity(28.013, 97.53, 3.621, 500.0), {}, {}, 1e-2},
           {&fort3::kViscosityFit, 2, "N2 at 1000 K", [] { return fit_at(5, 4 * 5, 1000.0); }, viscosity(28.013, 97.53, 3.621, 1000.0), {}, {}, 1e-2},
           {&fort3::kViscosityFit, 3, "N2 at 1500 K", [] { return fit_at(5, 4 * 5, 1500.0); }, viscosity(28.013, 97.53, 3.621, 1500.0), {}, {}, 1e-2},
           {&fort3::kViscosityFit, 4, "N2 at 2000 K", [] { return fit_at(5, 4 * 5, 2000.0); }, viscosity(28.013, 97.53, 3.621, 2000.0), {}, {}, 1e-2},
           {&fort3::kConductivityFitMono, 1, "O at 500 K", [] { return fit_at(7, 4 * 3, 500.0); }, atom_conductivity(15.999, 80.0, 2.75, 500.0), {}, {}, 1e-2},
           {&fort3::kConductivityFitMono, 2, "O at 1000 K", [] { return fit_at(7, 4 * 3, 1000.0); }, atom_conductivity(15.999, 80.0, 2.75, 1000.0), {}, {}, 1e-2},
           {&fort3::kConductivityFitMono, 3, "O at 1500 K", [] { return fit_at(7, 4 * 3, 1500.0); }, atom_conductivity(15.999, 80.0, 2.75, 1500.0), {}, {}, 1e-2},
           {&fort3::kConductivityFitMono, 4, "O at 2000 K", [] { return fit_at(7, 4 * 3, 2000.0); }, atom_conductivity(15.999, 80.0, 2.75, 2000.0), {}, {}, 1e-2},
           // the pair (6, 6) at 4 * (6 - 1) + 4 * 6 * (6 - 1) in its region
           {&fort3::kDiffusionFit, 2, "N2-N2 at 500 K", [] { return fit_at(9, 4 * 5 + 24 * 5, 500.0); }, pressure_diffusion(28.013, 97.53, 3.621, 500.0), {}, {}, 1e-2},
           {&fort3::kDiffusionFit, 3, "N2-N2 at 1000 K", [] { return fit_at(9, 4 * 5 + 24 * 5, 1000.0); }, pressure_diffusion(28.013, 97.53, 3.621, 1000.0), {}, {}, 1e-2},
           {&fort3::kDiffusionFit, 4, "N2-N2 at 1500 K", [] { return fit_at(9, 4 * 5 + 24 * 5, 1500.0); }, pressure_diffusion(28.013, 97.53, 3.621, 1500.0), {}, {}, 1e-2},
           {&fort3::kDiffusionFit, 5, "N2-N2 at 2000 K", [] { return fit_at(9, 4 * 5 + 24 * 5, 2000.0); }, pressure_diffusion(28.013, 97.53, 3.621, 2000.0), {}, {}, 1e-2},
           // the lower limit 20 K below the record's 200 K, as in HL,HH
           {&fort3::kMassThermoFits, 15, "H2 lower limit", [] { return transport(4, 0); }, 180.0},
           {&fort3::kMassThermoFits, 16, "H2 switch temperature", [] { return transport(4, 1); }, 1000.0},
           {&fort3::kMassThermoFits, 17, "H2 upper limit", [] { return transport(4, 2); }, 3500.0},
       },
       false,
       kOneReaction,
       kTransport},
      // The extra values of a VT reaction: X1 in K and X2 in m, mol, s as
      // written; the third number, in the columns of E, times 1000 like an
      // E (the form does not use it).
      {"Relaxation",
       std::string("OPTIONS\nMOLE     /\nEND\n") + kSixSpecies,
       {
           {&fort3::kReaction, 9, "type code of the VT form", [] { return diviva::bireac.ireac[diviva::bireac.iptyp - 1]; }, 1},
           {&fort3::kReaction, 10, "X1", [] { return diviva::brreac.rreac[diviva::brreac.ipx1 - 1]; }, 150.0},
           {&fort3::kReaction, 11, "X2", [] { return diviva::brreac.rreac[diviva::brreac.ipx2 - 1]; }, 45.5},
           {&fort3::kReaction, 12, "third number", [] { return diviva::brreac.rreac[diviva::brreac.ipx3 - 1]; }, 12300.0},
       },
       false,
       kRelaxation},
      // The global reaction of kComplex: the species by number (H2 1, O2 2,
      // N2 6; OH 5, O 4, H 3), A of the overall order 1.2 + 0.7 + 0.3 = 2.2
      // from cm to m: 1.0e12 * (1e-6)^1.2 = 6.30957e4, in the five digits of
      // the record; E from kJ/mol to J/mol.
      {"Complex",
       std::string("OPTIONS\nMOLE     /COMP    1/\nEND\n") + kSixSpecies,
       {
           {&fort3::kComplexStoichiometry, 0, "H2", [] { return qelsim::bcre.stobr[0][0]; }, 1.5},
           {&fort3::kComplexStoichiometry, 1, "O2", [] { return qelsim::bcre.stobr[0][1]; }, 2.5},
           {&fort3::kComplexStoichiometry, 2, "N2", [] { return qelsim::bcre.stobr[0][2]; }, 3.5},
           {&fort3::kComplexStoichiometry, 3, "OH", [] { return qelsim::bcre.stobr[0][3]; }, 4.5},
           {&fort3::kComplexStoichiometry, 4, "O", [] { return qelsim::bcre.stobr[0][4]; }, 5.5},
           {&fort3::kComplexStoichiometry, 5, "H", [] { return qelsim::bcre.stobr[0][5]; }, 6.5},
           {&fort3::kComplexSpecies, 0, "H2", [] { return qelsim::bcre.nums[0][0]; }, 1},
           {&fort3::kComplexSpecies, 1, "O2", [] { return qelsim::bcre.nums[0][1]; }, 2},
           {&fort3::kComplexSpecies, 2, "N2", [] { return qelsim::bcre.nums[0][2]; }, 6},
           {&fort3::kComplexSpecies, 3, "OH", [] { return qelsim::bcre.nums[0][3]; }, 5},
           {&fort3::kComplexSpecies, 4, "O", [] { return qelsim::bcre.nums[0][4]; }, 4},
           {&fort3::kComplexSpecies, 5, "H", [] { return qelsim::bcre.nums[0][5]; }, 3},
           {&fort3::kComplexOrders, 0, "H2", [] { return qelsim::bcre.ord[0][0]; }, 1.2},
           {&fort3::kComplexOrders, 1, "O2", [] { return qelsim::bcre.ord[0][1]; }, 0.7},
           {&fort3::kComplexOrders, 2, "N2", [] { return qelsim::bcre.ord[0][2]; }, 0.3},
           {&fort3::kComplexOrders, 3, "OH", [] { return qelsim::bcre.ord[0][3]; }, 0.1},
           {&fort3::kComplexOrders, 4, "O", [] { return qelsim::bcre.ord[0][4]; }, 0.2},
           {&fort3::kComplexOrders, 5, "H", [] { return qelsim::bcre.ord[0][5]; }, 0.4},
           {&fort3::kComplexRate, 0, "A in m, mol, s", [] { return qelsim::bcre.abr[0]; }, 6.3096e4},
           {&fort3::kComplexRate, 1, "TC", [] { return qelsim::bcre.tbr[0]; }, 0.5},
           {&fort3::kComplexRate, 2, "E in J/mol", [] { return qelsim::bcre.ebr[0]; }, 95500.0},
       },
       false,
       kComplex},
      // The same: the count (1, as H2's number above).
      {"ComplexCount",
       std::string("OPTIONS\nMOLE     /COMP    1/\nEND\n") + kSixSpecies,
       {
           {&fort3::kComplexCount, 0, "global reactions", [] { return qelsim::bcre.nbrut; }, 1},
       },
       false,
       kComplex},
      // The reduced-mechanism lists, by species number (HO2 7, H2O2 8, O 4)
      // in the order of the blocks.
      {"ReducedLists",
       std::string("OPTIONS\nMOLE     /STAT     /\nEND\n") + kSpecies + kStateBlocks,
       {
           {&fort3::kPartialEquilibriumCount, 0, "reactions in partial equilibrium", [] { return qelsim::breduc.npe; }, 0},
           {&fort3::kQuasiSteadyCount, 0, "species in quasi-steady state", [] { return qelsim::breduc.nqs; }, 2},
           {&fort3::kZeroSpeciesCount, 0, "species with a zero net rate", [] { return qelsim::breduc.nzc; }, 1},
           {&fort3::kReducedList, 0, "first quasi-steady species, HO2", [] { return reduced(1, 0); }, 7},
           {&fort3::kReducedList, 0, "second quasi-steady species, H2O2", [] { return reduced(1, 1); }, 8},
           {&fort3::kReducedList, 0, "species with a zero net rate, O", [] { return reduced(2, 0); }, 4},
       }},
      // The table set-up: the number of mixture fractions, then 1 for an
      // enthalpy range given and 0 for a pressure range left out; the
      // ranges as written (J/kg for the enthalpy).
      {"TableSetUp",
       std::string("OPTIONS\nMOLE     /STAT     /\nEND\n") + kSpecies + kTableBlocks,
       {
           {&fort3::kTableCoordinates, 0, "mixture fractions CHI and XI", [] { return qelsim::bchis.mixfra; }, 2},
           {&fort3::kTableCoordinates, 1, "enthalpy range given", [] { return qelsim::bchis.ivh; }, 1},
           {&fort3::kTableCoordinates, 2, "pressure range left out", [] { return qelsim::bchis.ivp; }, 0},
           {&fort3::kManifoldValues, 0, "CHI from", [] { return qelsim::bchis.rg(1, 1); }, 0.1},
           {&fort3::kManifoldValues, 0, "CHI to", [] { return qelsim::bchis.rg(2, 1); }, 0.7},
           {&fort3::kManifoldValues, 0, "XI from", [] { return qelsim::bchis.rg(1, 2); }, 0.2},
           {&fort3::kManifoldValues, 0, "XI to", [] { return qelsim::bchis.rg(2, 2); }, 0.6},
           {&fort3::kManifoldValues, 0, "H(T0 from", [] { return qelsim::bchis.rg(3, 1); }, 1.0e5},
           {&fort3::kManifoldValues, 0, "H(T0 to", [] { return qelsim::bchis.rg(4, 1); }, 2.0e6},
           // The controlling vectors (the four elements H, O, N, Ar and the one
           // Parametrization vector), the three Limiting values and the one
           // Update Limits vector, each counted with the two rows of the
           // enthalpy and the pressure before them.
           {&fort3::kControllingVectorCount, 0, "controlling vectors, 5 + 2", [] { return qelsim::bparm.ipar[qelsim::kNc]; }, 7},
           {&fort3::kDomainLimitCount, 0, "domain limits, 3 + 2", [] { return qelsim::blimit.nlim; }, 5},
           {&fort3::kUpdateLimitCount, 0, "update limits, 1 + 2", [] { return qelsim::bulimi.nulim; }, 3},
           {&fort3::kManifoldValues, 0, "update limit from", [] { return qelsim::bulimi.b(1, 3); }, 2.0e-3},
           {&fort3::kManifoldValues, 0, "update limit to", [] { return qelsim::bulimi.b(2, 3); }, 3.0e-3},
           // The additional point: its state (enthalpy, pressure, then the
           // species in mol/kg) is read when its flag says it is given.  H2:
           // 2 mol in 2 * 2.0158 + 31.9988 + 3.76 * 28.0134 g of mixture, in
           // the ten digits of the record.
           {&fort3::kAdditionalPoint, 0, "additional point given: its pressure, bar to Pa", [] { return qelsim::bmix.xaddp[1]; }, 1.5e5},
           {&fort3::kManifoldValues, 0, "H2 of the additional point", [] { return qelsim::bmix.xaddp[2]; }, 2.0 / (2 * 2.0158 + 31.9988 + 3.76 * 28.0134) * 1e3, {}, {}, 1e-9},
       }},
      // The same configuration, a case each for the table marker (always
      // 1) and the flag of the mixing point (1: a MIXP block is given),
      // whose value others of the rows above hold.
      {"TableMarker",
       std::string("OPTIONS\nMOLE     /STAT     /\nEND\n") + kSpecies + kTableBlocks,
       {
           {&fort3::kTableMarker, 0, "table marker", [] { return qelsim::bparm.ipar[qelsim::kTableMarker]; }, 1},
       }},
      {"MixingPoint",
       std::string("OPTIONS\nMOLE     /STAT     /\nEND\n") + kSpecies + kTableBlocks,
       {
           {&fort3::kMixingPoint, 0, "mixing point given", [] { return qelsim::bimixp.ipmix; }, 1},
       }},
      {"ZonesWithWall",
       std::string("OPTIONS\nMOLE     /MULZ    2/WALL     /\nEND\n") + kSpecies +
           "CONDITIONS\n"
           "TSTA    =        0.\n"
           "TEND    =    2.0E-3\n"
           "NT      =       20.\n"
           "T       =     1010.\n"
           "P       =   1.01325\n"
           "V       =       1.0\n"
           "H2      =       2.0\n"
           "O2      =       1.0\n"
           "N2      =      3.76\n"
           "END\n"
           "HEATTRANS\n"
           "S/V     =    2.1E+2\n"
           "TSURR   =      310.\n"
           "CHT1    =    1.2E+5\n"
           "CHT2    =    3.4E+4\n"
           "END\n"
           "MULTIZONE\n"
           "REACTOR   1\n"
           "CHT     =      110.\n"
           "REACTOR   2\n"
           "V%      =      0.3\n"
           "T       =     1150.\n"
           "CHT     =      220.\n"
           "END\n",
       {
           // the wall's CHT1, then the CHT of each zone
           {&fort3::kZoneHeatTransfer, 0, "CHT1 of the wall", [] { return qelsim::mulint.alpha(1); }, 1.2e5},
           {&fort3::kZoneHeatTransfer, 0, "CHT of zone 1", [] { return qelsim::mulint.alpha(2); }, 110.0},
           {&fort3::kZoneHeatTransfer, 0, "CHT of zone 2", [] { return qelsim::mulint.alpha(3); }, 220.0},
       }},
  };
  return all;
}

class NamedFields : public qt::EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    fio_stop_hook_off();
    qt::EngineTest::TearDown();
  }
  static void fio_stop_hook_off() { diviva::fortio::set_stop_hook(nullptr); }

  // qelpre in this process on `configuration` with the hydrogen-air
  // mechanism; then the engine's header and first data set read in this
  // process.
  void write_and_read(const std::string& configuration) {
    // No value of an earlier case stays in a member.
    qelsim::btime = {};
    qelsim::bpoi = {};
    qelsim::binit = {};
    qelsim::bsurr = {};
    qelsim::mulint = {};
    qelsim::engda1 = {};
    qelsim::bout = {};
    qelsim::bcre = {};
    qelsim::breduc = {};
    qelsim::bchis = {};
    qelsim::bimixp = {};
    qelsim::blimit = {};
    qelsim::bmix = {};
    qelsim::bulimi = {};
    engine_names = &names_;
    header_species = 0;
    header_options.fill(0);
    const fs::path h2 = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
    for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(h2 / f, f);
    if (!GetParam().mechanism.empty()) qelkin::testing::write_file("fort.4", GetParam().mechanism);
    if (!GetParam().transport.empty()) qelkin::testing::write_file("fort.1", GetParam().transport);
    if (GetParam().octane) {
      // The fuels of the engine's fresh charge: the record of N2 under
      // their names and compositions (their heat capacity plays no part).
      std::string thermo = qelkin::testing::read_file("fort.9");
      const std::size_t n2 = thermo.find("\nN2 ") + 1;
      std::size_t end = n2;
      for (int k = 0; k < 4; ++k) end = thermo.find('\n', end) + 1;
      const std::string record = thermo.substr(n2, end - n2);
      std::string added;
      for (const auto& [name, c, h] : {std::tuple{"IC8H18", "  8", " 18"}, std::tuple{"NC7H16", "  7", " 16"}}) {
        std::string r = record;
        r.replace(0, 8, std::string(name) + std::string(8 - std::string(name).size(), ' '));
        r.replace(24, 20, std::string("C ") + c + "H " + h + std::string(10, ' '));
        added += r;
      }
      thermo.insert(end, added);
      qelkin::testing::write_file("fort.9", thermo);
    }
    qelkin::testing::write_file("fort.2", configuration);
    int status = -1;
    qt::with_listing("pre.txt", [&] {
      diviva::fortio::set_stop_hook([](int s) { throw Stopped{s}; });
      try {
        qelpre::program();
        diviva::fortio::stop(0);
      } catch (const Stopped& s) {
        status = s.status;
      }
      fio_stop_hook_off();
    });
    ASSERT_EQ(status, 0) << qelkin::testing::read_file("pre.txt");
    bool finish = true;
    qt::with_listing("engine.txt", [&] {
      qelsim::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qelsim::bparm.ipar.data(), .nopt = nopt_.data()};
      qelsim::horin1(header);
      header_species = header.nspec;
      std::copy(nopt_.begin(), nopt_.end(), header_options.begin());
      bool goon = true;
      double time = -1.0;
      qelsim::horin2(4, header.nspec, names_.data() + 2, 3, 6, nopt_.data(), goon, finish, time, 11, s_.data(),
                     cint_.data(), header.multiz);
    });
    ASSERT_FALSE(finish) << qelkin::testing::read_file("engine.txt");
  }
  std::vector<std::string> names_ = std::vector<std::string>(qelsim::mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt_{};
  std::array<double, 200> s_{};
  std::array<double, 10> cint_{};
};

// The value of field `field` of the record as the writer wrote it in
// fort.3: a record that carries its values twice holds them in full from
// its T column on (read here by hand, not by the engine's readers).  The
// record's line is the one that begins with the text its format begins with.
std::optional<double> written_value(const fort3::Record& record, int field) {
  const std::string format(record.format);
  const std::regex lead(R"re(^\('([^']*)')re"), column(R"re(,T(\d+),)re");
  std::smatch m, t;
  if (!std::regex_search(format, m, lead) || !std::regex_search(format, t, column)) return std::nullopt;
  const std::string begins = m[1];
  const std::size_t from = static_cast<std::size_t>(std::stoi(t[1])) - 1;
  std::istringstream in(qelkin::testing::read_file("fort.3"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(begins, 0) != 0 || line.size() <= from) continue;
    std::istringstream values(line.substr(from));
    double v = 0.0;
    for (int k = 0; k <= field; ++k)
      if (!(values >> v)) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

TEST_P(NamedFields, EveryFieldReachesTheMemberOfItsName) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(write_and_read(c.configuration));
  std::set<double> values;
  std::set<std::string> texts;
  for (const Named& n : c.fields) {
    const std::string what = std::string(n.record->name) + " field " + std::to_string(n.field + 1) + " (" + n.item + ")";
    if (!n.member) {
      EXPECT_TRUE(texts.insert(n.want_text).second) << what << ": the text '" << n.want_text << "' stands in two rows";
      EXPECT_EQ(n.text(), n.want_text) << what;
      continue;
    }
    // A value of its own: two fields that change places are seen.
    EXPECT_TRUE(values.insert(n.want).second) << what << ": the value " << n.want << " stands in two rows";
    EXPECT_NEAR(n.member(), n.want, n.tolerance * std::abs(n.want)) << what;
    if (n.written) {
      const std::optional<double> v = written_value(*n.record, n.field);
      ASSERT_TRUE(v.has_value()) << what << ": no full value in fort.3";
      EXPECT_NEAR(*v, n.want, n.tolerance * std::abs(n.want)) << what << " as written in fort.3";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProblemFile, NamedFields, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The table names every field of the records of the problem file (all of
// fort3.h: the header's and those of a data set) that carries a value of
// the configuration: for a record that carries its values twice its short
// fields, for a list its repeated field (and the name before the values of
// EFF.).  Not named: the headings (texts only), the zone number (the reader
// checks it against its place), the dummy fourth field of
// STROKE,LAMBDA,RON (the record tests refuse a value there) and the name of
// a third body in EFF. (the engine keeps it only while it lists its
// mechanism; the labels of T, P and C take its place in the name store)
// and the species name of HL,HH, the species number of the transport fits
// and the pair of species of D, the heading beside the count of the update
// limits (read, and held in no member).
// The fields that have no row yet are listed in kNotYetNamed: the test
// prints them, and fails for a field that has neither a row nor a place in
// that list, or both.
TEST(NamedFieldsTable, NamesEveryFieldOfTheProblemFile) {
  std::ifstream in(qelkin::testing::source_dir() + "/diviva/problem/fort3.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  const std::size_t from = header.find("// ---- Header");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(header.find("// ---- Data sets", from), std::string::npos);
  const std::string records_text = header.substr(from);
  struct Parsed {
    std::string name, format;
    bool list;
  };
  std::vector<Parsed> records;
  const std::regex record(R"re(constexpr Record k\w+\{"([^"]*)", "([^"]*)"(, kList)?\})re");
  for (auto it = std::sregex_iterator(records_text.begin(), records_text.end(), record); it != std::sregex_iterator();
       ++it)
    records.push_back({(*it)[1], (*it)[2], (*it)[3].matched});
  EXPECT_GE(records.size(), 65u);
  const std::map<std::string, std::set<int>> exempt = {
      {"MULTIZONE", {}}, {"ENGINE", {}}, {std::string(fort3::kZoneNumber.name), {0}},
      {std::string(fort3::kEngineStroke.name), {3}}, {std::string(fort3::kEfficiencies.name), {0}},
      {std::string(fort3::kThermoFits.name), {0}},
      {std::string(fort3::kConductivityFit.name), {0}}, {std::string(fort3::kConductivityFitMono.name), {0}},
      {std::string(fort3::kViscosityFit.name), {0}}, {std::string(fort3::kMassThermoFits.name), {0}},
      {std::string(fort3::kDiffusionFit.name), {0, 1}}, {std::string(fort3::kUpdateLimitCount.name), {1}},
  };
  // Lists with fields of their own before the repeated one.
  const std::map<std::string, int> list_fields = {{std::string(fort3::kEfficiencies.name), 2}};
  // Fields without a row yet (an empty set: every field of the record).
  const std::map<std::string, std::set<int>> kNotYetNamed = {
      // transport data (option Transp.)
      {std::string(fort3::kConductivityFit.name), std::set<int>{1, 2, 3, 4}},
      // manifold set-up (option State)
      // the value beside the flag of the mixing and the additional point
      {std::string(fort3::kMixingPoint.name), std::set<int>{1}},
      {std::string(fort3::kAdditionalPoint.name), std::set<int>{1}},
  };
  std::map<std::string, std::set<int>> named;
  for (const Case& c : cases())
    for (const Named& n : c.fields) named[std::string(n.record->name)].insert(n.field);
  std::set<std::string> known;
  std::string gap;
  for (const Parsed& p : records) {
    known.insert(p.name);
    const fort3::Record r{p.name, p.format, p.list};
    const auto lf = list_fields.find(p.name);
    const std::size_t fields = r.list ? (lf != list_fields.end() ? static_cast<std::size_t>(lf->second) : 1)
                                      : fort3::fields(fort3::Record{r.name, fort3::short_part(r)});
    const auto e = exempt.find(p.name);
    const auto later = kNotYetNamed.find(p.name);
    std::string missing;
    for (int f = 0; f < static_cast<int>(fields); ++f) {
      const bool skipped = e != exempt.end() && (e->second.empty() || e->second.count(f) == 1);
      const bool not_yet = later != kNotYetNamed.end() && (later->second.empty() || later->second.count(f) == 1);
      const bool has_row = named[p.name].count(f) == 1;
      EXPECT_TRUE(skipped || not_yet || has_row) << p.name << ": field " << f + 1 << " has no row";
      EXPECT_FALSE(skipped && has_row) << p.name << ": field " << f + 1 << " has a row and is exempt";
      EXPECT_FALSE(not_yet && has_row) << p.name << ": field " << f + 1
                                       << " has a row: take it out of the fields not yet named";
      if (not_yet) missing += (missing.empty() ? "" : ",") + std::to_string(f + 1);
    }
    if (!missing.empty()) gap += "  " + p.name + ": field " + missing + "\n";
  }
  for (const auto& [name, f] : kNotYetNamed) EXPECT_EQ(known.count(name), 1u) << name << " is no record of fort3.h";
  std::cout << "Fields of the problem file without a named row yet:\n" << gap;
}

}  // namespace
