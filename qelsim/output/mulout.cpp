// Output of a multi-zone data set: the zone states at every output time (the
// listing and the point store fort.8), and at the end the mass-weighted zone
// averages with the result files fort.28, fort.29, fort.48 and fort.49.

#include "qelsim/output/mulout.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/counted.h"
#include "qelsim/files.h"
#include "qelsim/output/output.h"
#include "qelsim/output/result_columns.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

// Temperature and total concentration of (h, rho, mass fractions); false
// when the state cannot be converted.
bool zone_state(int ns, double h, double rho, const double* w, double& t, double& c) {
  static std::vector<double> cc;
  if (static_cast<int>(cc.size()) < ns) cc.assign(static_cast<std::size_t>(ns), 0.0);
  double tt = t, ct = 0.0, r = 0.0;
  if (!state_from_enthalpy(ns, h, rho, false, w, tt, ct, cc.data(), r)) return false;
  t = tt;
  c = ct;
  return true;
}

constexpr const char* fmt_zone_head =
    "(1X,'P =',1PE9.2,' bar, T =',1PE9.2,' K, ','V =',1PE9.2,', H =',1PE9.2,' J/kg, c =',1PE9.2,/,1(3(1X,A8,':',"
    "1PE9.2,1X),1X,A8,':',1PE9.2))";

void write_zone(int unit, double p, double t, double v, double h, double c, const std::vector<std::string>& nm,
                const std::vector<double>& x) {
  write_named_values(unit, fmt_zone_head, {p, t, v, h, c}, nm, x);
}

// The end-of-run arrays, indexed from 1: a zone value of point n and zone l
// (NTA x NZONE), word i of the zone vector of point n and zone l
// (NTA x NZONE x NEQR), a point value (NTA) and species i of the averages at
// point n (NTA x NSPEC).
template <class T>
diviva::Array2<T> zone_values(T* a, int nta, int nzone) {
  return {a, std::max(nta, 0), std::max(nzone, 0)};
}
template <class T>
diviva::Array3<T> zone_vectors(T* a, int nta, int nzone, int neqr) {
  return {a, std::max(nta, 0), std::max(nzone, 0), std::max(neqr, 0)};
}
template <class T>
diviva::Array1<T> point_values(T* a, int nta) {
  return {a, std::max(nta, 0)};
}
template <class T>
diviva::Array2<T> averages(T* a, int nta, int nspec) {
  return {a, std::max(nta, 0), std::max(nspec, 0)};
}

// Temperatures of the zones at the last output point (start values of the
// conversions).
std::vector<double> last_t;

// Point store records: the point line and the lines of zone values.
constexpr const char* fmt_point = "('>TIM',I3)";
// From the 1000th point on: nine digits, as in the single-zone point store
// (the reader takes the line as a tag and skips the rest).
constexpr const char* fmt_point_wide = "('>TIM',I9)";
constexpr const char* fmt_values = "(6(1X,1PE12.5))";

// Records of a block of the result table fort.29.
constexpr const char* fmt_blank = "(3X,A8,6X,1PE25.18)";
constexpr const char* fmt_names = "(1('%',1X,2X,A8,1X,63(2X,A8,1X)))";
constexpr const char* fmt_row = "(1(1X,64(1PE10.2E3,1X)))";
constexpr const char* fmt_closing = "('%<    ',75X)";

// Title of the species quantity of the result files.
std::string result_header() {
  if (bout.kmass == 1) return "      Mass fractions        ";
  return bout.kmole == 1 ? "      Mole fractions        " : " Concentrations (mol/m**3)  ";
}

// Species columns of the result files: the first NCOL species.
int result_species(int nspec) { return std::min(50, nspec); }

// Names of the columns of the averages (fort.28 and fort.29).
std::vector<std::string> average_names(int nspec, const std::string* nsymb) {
  std::vector<std::string> names(kAverageLeadTitles.begin(), kAverageLeadTitles.end());
  for (int i = 1; i <= result_species(nspec); ++i) names.push_back(fio::padded(nsymb[i - 1], 8));
  return names;
}

// The zones of the output points as the point store keeps them ...
struct ZoneRecords {
  int nzone = 0, nspec = 0;
  diviva::Array1<const double> times;
  diviva::Array2<const double> p, c, v, h;
  diviva::Array3<const double> y;
};
// ... and their mass-weighted averages, with the zone masses.
struct ZoneAverages {
  diviva::Array2<double> mz;
  diviva::Array1<double> mtot, tav, cav, hav;
  diviva::Array2<double> yav;
};

// Temperature and total concentration of the last average state that could
// be converted: what a state that cannot be converted is given.  Each data
// set starts anew.
struct AverageFallback {
  double t = 300.0, c = 0.0;
};

// Averages of output point n.
void point_averages(const ZoneRecords& z, const ZoneAverages& a, int n, AverageFallback& last) {
  const int nspec = z.nspec;
  std::vector<double> wav(static_cast<std::size_t>(nspec), 0.0);
  double mt = 0.0, vs = 0.0, hs = 0.0;
  for (int l = 1; l <= z.nzone; ++l) {
    double sw = 0.0;
    for (int i = 1; i <= nspec; ++i) sw += z.y(n, l, i) / molar_mass(i);
    const double ml = sw > 0.0 ? 1.0 / sw : 0.0;
    const double m = z.c(n, l) * z.v(n, l) * ml;
    a.mz(n, l) = m;
    mt += m;
    vs += z.v(n, l);
    hs += m * z.h(n, l);
    for (int i = 1; i <= nspec; ++i) wav[static_cast<std::size_t>(i - 1)] += m * z.y(n, l, i);
  }
  a.mtot(n) = mt;
  if (mt > 0.0) {
    for (auto& x : wav) x /= mt;
    hs /= mt;
  }
  const double rhoav = vs > 0.0 ? mt / vs : 0.0;
  double ta = last.t, ca = last.c;
  if (zone_state(nspec, hs, rhoav, wav.data(), ta, ca)) {
    last.t = ta;
    last.c = ca;
  }
  a.tav(n) = last.t;
  a.cav(n) = last.c;
  a.hav(n) = hs;
  for (int i = 1; i <= nspec; ++i) a.yav(n, i) = wav[static_cast<std::size_t>(i - 1)];
}

// Mass fractions y[0], y[stride], ... of NSPEC species made the quantity of
// the result files when that is not mass fractions: mole fractions, or
// concentrations with the total concentration c.
void species_quantity(int nspec, double c, double* y, std::ptrdiff_t stride) {
  auto yi = [&](int i) -> double& { return y[static_cast<std::ptrdiff_t>(i - 1) * stride]; };
  double sw = 0.0;
  for (int i = 1; i <= nspec; ++i) sw += yi(i) / molar_mass(i);
  for (int i = 1; i <= nspec; ++i) {
    double x = sw > 0.0 ? yi(i) / molar_mass(i) / sw : 0.0;
    if (bout.kmole != 1) x *= c;
    yi(i) = x;
  }
}

// Row of the averages of output point n (fort.28 and fort.29): the
// averages tav, cav, hav and the species values yav(n, i) in the quantity of
// the result files.
std::vector<double> average_row(const ZoneRecords& z, int n, double tav, double cav, double hav,
                                const diviva::Array2<const double>& yav) {
  double vs = 0.0;
  for (int l = 1; l <= z.nzone; ++l) vs += z.v(n, l);
  std::array<double, kAverageLeadColumns> lead{};
  lead[kAverageTime] = z.times(n);
  lead[kAverageTemperature] = tav;
  lead[kAverageConcentration] = cav;
  lead[kAveragePressure] = z.p(n, 1);
  lead[kAverageVolume] = vs;
  lead[kAverageEnthalpy] = hav;
  std::vector<double> r(lead.begin(), lead.end());
  for (int i = 1; i <= result_species(z.nspec); ++i) r.push_back(yav(n, i));
  return r;
}

// Averages of the running data set: the fall-back of its last point.
AverageFallback running;

// Values as the point store gives them back: as its records keep them, with
// six significant digits (the fields 1PE12.5 of fmt_values, read back as
// written).
bool as_stored(std::vector<double>& v) {
  for (double& x : v) {
    if (!fio::through_1pe_field(x, 12, 5)) return false;
  }
  return true;
}

// The row of output point NTA of the result table, from the zones as the
// point store keeps them: the first point begins the block.
void result_table_zones(int nta, int nspec, const std::string* nsymb, int neqr, int nzone,
                        const std::vector<std::vector<double>>& heads, const diviva::Array2<const double>& s) {
  const auto nz = static_cast<std::size_t>(nzone);
  std::vector<double> times(1), p(nz), c(nz), v(nz), h(nz), y(nz * static_cast<std::size_t>(neqr));
  bool stored = true;
  const auto Y = zone_vectors(y.data(), 1, nzone, neqr);
  for (int l = 1; l <= nzone; ++l) {
    const auto li = static_cast<std::size_t>(l - 1);
    std::vector<double> six = heads[li];
    std::vector<double> zv(s.at(1, l), s.at(1, l) + neqr);
    stored = as_stored(six) && as_stored(zv) && stored;
    times[0] = six[0];
    p[li] = six[2];
    c[li] = six[3];
    v[li] = six[4];
    h[li] = six[5];
    for (int i = 1; i <= neqr; ++i) Y(1, l, i) = zv[static_cast<std::size_t>(i - 1)];
  }
  std::vector<double> mz(nz), mtot(1), tav(1), cav(1), hav(1), yav(static_cast<std::size_t>(nspec));
  const ZoneRecords z{nzone,
                      nspec,
                      point_values<const double>(times.data(), 1),
                      zone_values<const double>(p.data(), 1, nzone),
                      zone_values<const double>(c.data(), 1, nzone),
                      zone_values<const double>(v.data(), 1, nzone),
                      zone_values<const double>(h.data(), 1, nzone),
                      zone_vectors<const double>(y.data(), 1, nzone, neqr)};
  const ZoneAverages a{zone_values(mz.data(), 1, nzone), point_values(mtot.data(), 1), point_values(tav.data(), 1),
                       point_values(cav.data(), 1),      point_values(hav.data(), 1),  averages(yav.data(), 1, nspec)};
  if (nta == 1) running = AverageFallback{};
  point_averages(z, a, 1, running);
  if (bout.kmass != 1) species_quantity(nspec, cav[0], yav.data(), 1);

  const std::string header = result_header();
  if (nta == 1) {
    result_block_begin(kZoneDataHeading, fmt_closing, header);
    fio::write(iun29, kZoneDataHeading.format(0), {0, header});
    fio::write(iun29, fmt_blank);
    fio::write(iun29, fmt_names, {average_names(nspec, nsymb)});
    result_block_started();
  }
  if (stored && result_block_takes(nta)) {
    result_block_row(fmt_row, average_row(z, 1, tav[0], cav[0], hav[0], averages<const double>(yav.data(), 1, nspec)));
  }
}

}  // namespace

void mulou1(int nta, int nspec, const std::string* nsymb, double time, int nfile6, int nfile8, const double* s,
            int neqr, int nzone) {
  if (nta == 0) return;
  const Locsm& L = locsm;
  const diviva::Array2<const double> S(s, neqr, nzone);  // S(word, zone)
  if (spopt1.iengin > 0) engout(spopt1.iengin, nfile6);
  double vsum = 0.0;
  for (int l = 1; l <= nzone; ++l) vsum += S(L.iv, l);
  fio::write(nfile6,
             "(1X,79('*'),/,' Results at t =',1PE9.2,' s, overall volume = ',1PE9.2,', mass fractions used',/,1X,"
             "79('*'))",
             {time, vsum});
  if (static_cast<int>(last_t.size()) < nzone) last_t.assign(static_cast<std::size_t>(nzone), 300.0);
  std::vector<int> list(static_cast<std::size_t>(std::max(nspec, bout.nspe)) + 1);
  std::vector<double> tz(static_cast<std::size_t>(nzone)), cz(static_cast<std::size_t>(nzone)),
      hz(static_cast<std::size_t>(nzone));
  for (int l = 1; l <= nzone; ++l) {
    const auto li = static_cast<std::size_t>(l - 1);
    const double* z = S.at(1, l);
    const double rho = z[L.irho - 1], p = z[L.ip - 1], v = z[L.iv - 1];
    const double h = z[L.iu - 1] + p / rho;
    double t = last_t[li], c = 0.0;
    zone_state(nspec, h, rho, z + L.ioff, t, c);
    last_t[li] = t;
    tz[li] = t;
    cz[li] = c;
    hz[li] = h;
    if (bout.kinte != 0) {
      fio::write(nfile6, "(1X,79('-'),/,' Reactor',I3)", {l});
      int n = 0;
      updspi(bout.kinte, bout.nspe, bout.ispe.data(), n, list.data(), nspec);
      std::vector<std::string> nm;
      std::vector<double> x;
      for (int k = 0; k < n - 1; ++k) {
        const int i = list[static_cast<std::size_t>(k)];
        if (i < 1 || i > nspec) continue;
        nm.push_back(fio::padded(nsymb[i - 1], 8));
        x.push_back(z[L.ioff + i - 1]);
      }
      write_zone(nfile6, p * 1.0E-5, t, v, h, c, nm, x);
    }
  }
  if (nta == 1) {
    close_unit(nfile8);
    open_unit(0, nfile8, "fort.8");
    fio::rewind(nfile8);
  }
  fio::write(nfile8, nta <= 999 ? fmt_point : fmt_point_wide, {nta % 1000000000});
  std::vector<std::vector<double>> heads;
  for (int l = 1; l <= nzone; ++l) {
    const auto li = static_cast<std::size_t>(l - 1);
    const double* z = S.at(1, l);
    heads.push_back({time, tz[li], z[L.ip - 1] * 1.0E-5, cz[li], z[L.iv - 1], hz[li]});
    fio::write(nfile8, fmt_values, {in_exponent_range(heads.back())});
    fio::write(nfile8, fmt_values, {in_exponent_range(std::vector<double>(z, z + neqr))});
  }

  // The row of the result table.
  result_table_zones(nta, nspec, nsymb, neqr, nzone, heads, S);
}

void speary(int ndim, int ifirst, int ilast, int nfile8, int nta, int nzone, double* times, double* t, double* p,
            double* c, double* v, double* y, double* h) {
  const auto TIMES = point_values(times, nta);
  const auto T = zone_values(t, nta, nzone), P = zone_values(p, nta, nzone), C = zone_values(c, nta, nzone),
             V = zone_values(v, nta, nzone), H = zone_values(h, nta, nzone);
  fio::write(fio::star, "*", {ndim, ifirst, ilast});
  if (fio::is_open(nfile8)) {
    fio::flush(nfile8);
  } else {
    int ierr = 0;
    open_unit_checked(0, nfile8, "fort.8", ierr);
    if (ierr != 0) {
      fio::write(fio::star, "*", {" ERROR IN OPENING NFILE8"});
      abnormal_end();
    }
  }
  fio::rewind(nfile8);
  if (ifirst != 1 || nzone <= 0 || ndim / nzone != ilast) return;
  const int neqr = ilast;
  const auto Y = zone_vectors(y, nta, nzone, neqr);
  std::vector<double> six(6), zv(static_cast<std::size_t>(neqr));
  std::string tag(4, ' ');
  for (int n = 1; n <= nta; ++n) {
    IoStat st = fio::read(nfile8, "(A4)", {tag});
    for (int l = 1; l <= nzone && st == IoStat::ok; ++l) {
      st = fio::read_as_written(nfile8, fmt_values, {six});
      if (st == IoStat::ok) st = fio::read_as_written(nfile8, fmt_values, {zv});
      if (st != IoStat::ok) break;
      TIMES(n) = six[0];
      T(n, l) = six[1];
      P(n, l) = six[2];
      C(n, l) = six[3];
      V(n, l) = six[4];
      H(n, l) = six[5];
      for (int i = 1; i <= neqr; ++i) Y(n, l, i) = zv[static_cast<std::size_t>(i - 1)];
    }
    if (st != IoStat::ok) {
      fio::write(fio::star, "*", {" ERROR IN READING NFILE8 AT POINT", n});
      abnormal_end();
    }
  }
}

void avadat(int nspec, const ZoneHistory& zones, const ZoneAveragesAtTimes& av, std::string& header) {
  const int nta = zones.nta, neqr = zones.neqr, nzone = zones.nzone;
  const double *c = zones.c, *v = zones.v, *h = zones.h;
  double* y = zones.y;
  double *tav = av.tav, *cav = av.cav, *hav = av.hav, *yav = av.yav, *mtot = av.mtot, *mz = av.mz;
  const auto C = zone_values(c, nta, nzone), V = zone_values(v, nta, nzone), H = zone_values(h, nta, nzone);
  const auto MZ = zone_values(mz, nta, nzone);
  const auto Y = zone_vectors(y, nta, nzone, neqr);
  const auto TAV = point_values(tav, nta), CAV = point_values(cav, nta), HAV = point_values(hav, nta),
             MTOT = point_values(mtot, nta);
  const auto YAV = averages(yav, nta, nspec);

  // Zone averages weighted by mass.
  const ZoneRecords z{nzone, nspec, {}, {}, C, V, H, zone_vectors<const double>(y, nta, nzone, neqr)};
  const ZoneAverages a{MZ, MTOT, TAV, CAV, HAV, YAV};
  AverageFallback last;
  for (int n = 1; n <= nta; ++n) point_averages(z, a, n, last);

  // Species unit of the result files.
  header = result_header();
  if (bout.kmass == 1) return;
  for (int n = 1; n <= nta; ++n) {
    species_quantity(nspec, CAV(n), YAV.at(n, 1), nta);
    for (int l = 1; l <= nzone; ++l) species_quantity(nspec, C(n, l), Y.at(n, l, 1), std::ptrdiff_t{nta} * nzone);
  }
}

void write_average_points(int unit, const std::string& header, const std::vector<std::string>& names, int nta,
                          const std::function<std::vector<double>(int)>& row) {
  fio::write(unit, "('TITLE= \"Output from MULZON -Average Values-',A28,'\"')", {header});
  fio::write(unit, "('VARIABLES =',/,7('\"',A8,'\"',',':))", {names});
  fio::write(unit, kZoneLine.format(nta), {nta});
  for (int n = 1; n <= nta; ++n) fio::write(unit, "(1(3X,7(1PE10.3,1X)))", {in_exponent_range(row(n))});
  fio::flush(unit);
}

void write_zone_points(const std::string& header, const std::vector<std::string>& names, int nta, int nzone,
                       const std::function<std::vector<double>(int, int)>& row) {
  for (const int u : {48, 49}) {
    fio::write(u, "('TITLE= \"Output from MULZON -Reactorwise-',A28,'\"')", {header});
    fio::write(u, "('VARIABLES =',/,7('\"',A8,'\"',',':))", {names});
  }
  for (int n = 1; n <= nta; ++n) {
    fio::write(iun48, kZoneLine.format(nzone), {nzone});
    for (int l = 1; l <= nzone; ++l) fio::write(iun48, "(1(3X,7(1PE10.3,1X)))", {in_exponent_range(row(n, l))});
  }
  for (int l = 1; l <= nzone; ++l) {
    fio::write(iun49, kZoneLine.format(nta), {nta});
    for (int n = 1; n <= nta; ++n) fio::write(iun49, "(1(3X,7(1PE10.3,1X)))", {in_exponent_range(row(n, l))});
  }
  fio::flush(iun48);
  fio::flush(iun49);
}

void listou(int nspec, const std::string& header, const std::string* nsymb, const ZoneHistory& zones,
            const ZoneAveragesAtTimes& av, int nfile6, bool complete) {
  const int nta = zones.nta, neqr = zones.neqr, nzone = zones.nzone;
  const double *times = zones.times, *t = zones.t, *c = zones.c, *p = zones.p, *v = zones.v, *h = zones.h;
  const double* y = zones.y;
  const double *tav = av.tav, *cav = av.cav, *hav = av.hav, *mtot = av.mtot, *mz = av.mz;
  double* yav = av.yav;
  const auto T = zone_values(t, nta, nzone), C = zone_values(c, nta, nzone), P = zone_values(p, nta, nzone),
             V = zone_values(v, nta, nzone), H = zone_values(h, nta, nzone), MZ = zone_values(mz, nta, nzone);
  const auto Y = zone_vectors(y, nta, nzone, neqr);
  const auto TIMES = point_values(times, nta), TAV = point_values(tav, nta), CAV = point_values(cav, nta),
             HAV = point_values(hav, nta), MTOT = point_values(mtot, nta);
  const int ncol = result_species(nspec);
  const std::vector<std::string> names28 = average_names(nspec, nsymb);
  const std::vector<std::string> spn(names28.begin() + kAverageLeadColumns, names28.end());
  const ZoneRecords z{nzone, nspec, TIMES, P, C, V, H, Y};
  const auto YAV = averages<const double>(yav, nta, nspec);
  auto avrow = [&](int n) { return average_row(z, n, TAV(n), CAV(n), HAV(n), YAV); };

  write_average_points(iun28, header, names28, nta, avrow);

  const bool engine = spopt1.iengin > 0;
  if (!engine) {
    std::vector<std::string> zn = {"  t(s)  ", "Reactor ", "   m%   ", "  T(K)  ",
                                   "   c    ", " P(BAR) ", " V(m^3) ", "h(J/kg) "};
    zn.insert(zn.end(), spn.begin(), spn.end());
    auto zrow = [&](int n, int l) {
      std::vector<double> r = {TIMES(n),
                               static_cast<double>(l),
                               MTOT(n) > 0.0 ? MZ(n, l) / MTOT(n) : 0.0,
                               T(n, l),
                               C(n, l),
                               P(n, l),
                               V(n, l),
                               H(n, l)};
      for (int i = 1; i <= ncol; ++i) r.push_back(Y(n, l, i));
      return r;
    };
    write_zone_points(header, zn, nta, nzone, zrow);
  }

  // The block of the result table was written while the data set ran, or
  // is written now.
  if (!result_block_close(kZoneDataHeading, nta, header)) {
    fio::write(iun29, kZoneDataHeading.format(nta), {nta, header});
    fio::write(iun29, fmt_blank);
    fio::write(iun29, fmt_names, {names28});
    for (int n = 1; n <= nta; ++n) fio::write(iun29, fmt_row, {avrow(n)});
    write_result_closing(iun29, fmt_closing);
    fio::flush(iun29);
  }

  if (engine) {
    engou1(header, nsymb, nspec, zones, av);
    // The exhaust file is the next cycle's recirculated gas: a cycle cut
    // short by a failed integration ends with the state at the failure
    // (often the unburnt charge), which is no exhaust.  The file is left
    // as it was.
    if (complete) {
      egrout(nsymb, nta, nspec, tav, cav, yav, mtot, p, nfile6);
    } else {
      fio::write(nfile6, "(' ',5X,'ERROR - CYCLE NOT COMPUTED TO ITS END: EXHAUST FILE fort.32 NOT WRITTEN')");
    }
  }
}

void mulou2(int nspec, int neqr, const std::string* nsymb, int nfile8, int nfile6, int nta, int nzone,
            bool complete) {
  const std::size_t nt = static_cast<std::size_t>(std::max(nta, 0));
  const std::size_t nz = static_cast<std::size_t>(std::max(nzone, 0));
  std::vector<double> times(nt), t(nt * nz), p(nt * nz), c(nt * nz), v(nt * nz), h(nt * nz),
      y(nt * nz * static_cast<std::size_t>(neqr));
  fio::write(nfile6, "*");
  speary(neqr * nzone, 1, neqr, nfile8, nta, nzone, times.data(), t.data(), p.data(), c.data(), v.data(), y.data(),
         h.data());
  std::vector<double> mz(nt * nz), mtot(nt), tav(nt), cav(nt), hav(nt), yav(nt * static_cast<std::size_t>(nspec));
  std::string header;
  const ZoneHistory zones{.nta = nta,
                          .nzone = nzone,
                          .neqr = neqr,
                          .times = times.data(),
                          .t = t.data(),
                          .c = c.data(),
                          .p = p.data(),
                          .v = v.data(),
                          .y = y.data(),
                          .h = h.data()};
  const ZoneAveragesAtTimes av{
      .tav = tav.data(), .cav = cav.data(), .hav = hav.data(), .yav = yav.data(), .mtot = mtot.data(), .mz = mz.data()};
  avadat(nspec, zones, av, header);
  listou(nspec, header, nsymb, zones, av, nfile6, complete);
  warn_outside_thermo_range(nfile6, nspec, nsymb, nta * nzone, t.data());
}

}  // namespace qelsim
