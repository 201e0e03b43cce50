#pragma once
// Output of multi-zone and engine data sets: the point store at the output
// times, the end-of-run read-back, the result files and the engine's
// crank-angle and exhaust files.

#include <functional>
#include <string>
#include <vector>

namespace qelsim {

// Output at the output times and at the end of a multi-zone data set.
void mulou1(int nta, int nspec, const std::string* nsymb, double time, int nfile6, int nfile8, const double* s,
            int neqr, int nzone);
// COMPLETE: the data set reached its end time (a failed integration stops
// short of it).
void mulou2(int nspec, int neqr, const std::string* nsymb, int nfile8, int nfile6, int nta, int nzone,
            bool complete);
// The zones of a data set at its NTA output times, as read back from the
// point store: times(nta); t, p (bar), c, v, h (nta x nzone); y the zone
// vectors (nta x nzone x neqr).
struct ZoneHistory {
  int nta = 0;
  int nzone = 0;
  int neqr = 0;
  const double* times = nullptr;
  const double* t = nullptr;
  const double* c = nullptr;
  const double* p = nullptr;
  const double* v = nullptr;
  double* y = nullptr;  // species values converted in place by avadat
  const double* h = nullptr;
};

// The mass-weighted averages over the zones at the output times: tav, cav,
// hav and the total mass mtot (nta), yav (nta x nspec), and the zone
// masses mz (nta x nzone) they are weighted with.
struct ZoneAveragesAtTimes {
  double* tav = nullptr;
  double* cav = nullptr;
  double* hav = nullptr;
  double* yav = nullptr;
  double* mtot = nullptr;
  double* mz = nullptr;
};

// The steps of mulou2.
// Point store read back: NDIM = NEQR NZONE values per point, zone vectors
// read when IFIRST = 1 and NDIM/NZONE = ILAST (= NEQR).
void speary(int ndim, int ifirst, int ilast, int nfile8, int nta, int nzone, double* times, double* t, double* p,
            double* c, double* v, double* y, double* h);
// Mass-weighted zone averages; the species values of y and yav converted to
// the unit of the result files, whose title HEADER is returned.
void avadat(int nspec, const ZoneHistory& zones, const ZoneAveragesAtTimes& av, std::string& header);
// Result files fort.28, fort.29 and fort.48/49 (or the engine's files; the
// exhaust file only from a data set that is COMPLETE).
void listou(int nspec, const std::string& header, const std::string* nsymb, const ZoneHistory& zones,
            const ZoneAveragesAtTimes& av, int nfile6, bool complete);

// Point file of the zone averages on UNIT (fort.28, or fort.38 of an engine
// data set): title, variable NAMES and ROW(n) for the output points n = 1..NTA.
void write_average_points(int unit, const std::string& header, const std::vector<std::string>& names, int nta,
                          const std::function<std::vector<double>(int)>& row);
// Point files of the zones: fort.48 with the NZONE rows ROW(n, l) at every
// output point n, fort.49 with the NTA rows of every zone l.
void write_zone_points(const std::string& header, const std::vector<std::string>& names, int nta, int nzone,
                       const std::function<std::vector<double>(int, int)>& row);

// Engine data sets.
void engout(int ieng, int unit);
// Crank-angle files fort.39, fort.38, fort.48, fort.49 of an engine data set
// from the zones and their averages.
void engou1(const std::string& header, const std::string* nsymb, int nspec, const ZoneHistory& zones,
            const ZoneAveragesAtTimes& av);
// Exhaust input file fort.32 from the last output time; yav is converted to
// mass fractions in place.
void egrout(const std::string* nsymb, int nta, int nspec, const double* tav, const double* cav, double* yav,
            const double* mtot, const double* pz, int msgunit);

}  // namespace qelsim
