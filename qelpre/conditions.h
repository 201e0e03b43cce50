#pragma once
// Conditions step: one data set of the problem file per conditions block of
// the configuration, with the wall and zone records its options ask for.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/engine.h"
#include "qelpre/input/walk.h"
#include "qelpre/steps.h"

namespace qelpre {

struct Run;

// Half a unit of the last digit of a number as written in a numeric field
// (`field`, the columns of the field): the most by which the value meant
// can differ from the value read.  `implied` is the count of implied
// decimals of the edit descriptor (2 for E10.2, 6 for 1PE14.6) for a number
// without a decimal point; `scaled` (a 1P descriptor) divides a number
// without an exponent by 10.  0 for a field that holds no plain number.
double rounding_of_written(std::string_view field, int implied, bool scaled);

// The arrays of one data set that the conditions step fills from a
// conditions block, in the caller's storage: value(9), xu(ns), tu, p, psi,
// vu (npomax points each), tim(3, npomax), elfr(ne).
struct ConditionsData {
  double* value = nullptr;  // control values
  double* xu = nullptr;     // mole fractions of the initial mixture
  double* tu = nullptr;     // temperature points, K
  double* p = nullptr;      // pressure points, bar
  double* psi = nullptr;    // pressure points, Pa
  double* vu = nullptr;     // relative-volume points
  double* tim = nullptr;    // times of the points: row 1 pressure, 2 volume, 3 temperature
  int npomax = 0;           // capacity of the point arrays
  double* elfr = nullptr;   // element fractions (option ELEM)
  int nelel = 0;            // number of element fractions given
  // The mixing point of the table set-up (MIXP): with option ILDM, each of
  // its elements must be in every data set's mixture.
  const struct MixingPoint* mixing = nullptr;
};

// The zones of one data set (multi-zone model, wall heat transfer): room for
// nzmax zones of ns species.
struct Zones {
  Zones() = default;
  // Room for nzmax zones of ns species, all 0.
  Zones(int nzmax, int ns)
      : nzmax(nzmax),
        tz(static_cast<std::size_t>(nzmax)),
        vz(static_cast<std::size_t>(nzmax)),
        lamz(static_cast<std::size_t>(nzmax)),
        egrz(static_cast<std::size_t>(nzmax)),
        alpha(static_cast<std::size_t>(nzmax) + 1),
        xz(static_cast<std::size_t>(nzmax) * static_cast<std::size_t>(std::max(ns, 1))) {}

  int nz = 0;                 // zones in use
  int nzmax = 0;              // capacity
  std::vector<double> tz;     // temperature per zone, K
  std::vector<double> vz;     // volume share per zone
  std::vector<double> lamz;   // air-fuel equivalence ratio per zone (engine modes 2 and 3)
  std::vector<double> egrz;   // share of retained exhaust gas per zone (engine mode 3)
  std::vector<double> alpha;  // alpha[l]: constant in Newton's law between zones l and l + 1 (l = 0..nz)
  std::vector<double> xz;     // mole fractions XZ(nzmax, ns)
};

// Conditions step on the species, elements, options (nopt) and State flag
// (elemen) of the run, filling `data` block by block.  xprint(ns) and
// nprint(ns) are work for the listing.  lgoon is false after an error
// (message written).
//
// Every conditions block of the configuration makes a data set, in the
// order of the file.  The wall, zone and engine blocks go with the data sets
// by number: with as many blocks of a kind as conditions blocks the n-th
// block belongs to the n-th data set, wherever it stands; a single block of
// a kind serves every data set; any other count is refused before the first
// data set is written.
void hoicon(const Run& run, ConfigWalk& config, int nfile6, int nfile3, ConditionsData& data, double* xprint,
            std::string* nprint, int nzomax, bool& lgoon);

// Where walcon found the block: the record of its heading in the
// configuration copy and its TSURR line as written (empty: the block has
// none).
struct WallBlockLines {
  int heading = 0;
  std::string tsurr;
  int tsurr_record = 0;  // the TSURR line's record in the copy
};

// HEATTRANS block: temperature of the surroundings, surface-to-volume ratio
// and the two heat-transfer constants.  The block read is the first one
// after record `after` of the configuration copy (the conditions step
// passes the record before the heading of the data set's own block).
// Errors, among them a value the wall cannot have, end the run.  The
// temperature of the surroundings matters only when heat crosses the wall,
// which the zones decide: it is checked by the conditions step (`where`
// tells it the lines).
void walcon(int nfile6, ConfigWalk& config, const int* nopt, double& tsurr, double& sv, double& cht1, double& cht2, int after = 0,
            WallBlockLines* where = nullptr);

// Zone data of one conditions block for the species and options of the run:
// the defaults of every zone (one zone at least with option Wall; zones.nz
// comes in as the zone count of option Mulzon), the MULTIZON block with
// option Mulzon, the zones' fresh charges and retained exhaust gas `egr`
// with the engine options.  cht1, cht2 are the heat-transfer constants of
// the wall, tu, vu, xu the block's temperature and volume points and initial
// mixture.  Errors end the run.  The MULTIZON block read is the first one
// after record `after` of the configuration copy (the conditions step passes
// the record before the heading of the data set's own block).  fort.33 is
// taken from `files` as engcon takes fort.32.
void mulcon(const Run& run, ConfigWalk& config, int nfile6, Zones& zones, double cht1, double cht2, const double* tu,
            const double* vu, const double* xu, const ExhaustGas& egr, int after, EngineFiles* files = nullptr);

// Zone records of the problem file.
void mulout(const Zones& zones, int ns, const int* nopt, int nfile3);

// Zone listing (in place of the composition and profile lines): the np
// pressure points p and nv volume points vu with their times TIM(3, .),
// then every zone.
void mulou2(const Zones& zones, int ns, const std::string* names, const double* p, const double* vu,
            const double* tim, int np, int nv, const int* nopt, int nfile6);

}  // namespace qelpre
