// Output of a multi-zone data set: the zone states at every output time (the
// listing and the point store fort.8), and at the end the mass-weighted zone
// averages with the result files fort.28, fort.29, fort.48 and fort.49.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

std::string pad8(const std::string& s) {
  std::string r = s.substr(0, 8);
  r.resize(8, ' ');
  return r;
}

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
constexpr const char* fmt_zone_entries = "(1(3(1X,A8,':',1PE9.2,1X),1X,A8,':',1PE9.2))";

void write_zone(int unit, double p, double t, double v, double h, double c, const std::vector<std::string>& nm,
                const std::vector<double>& x) {
  const std::size_t n = nm.size();
  switch (std::min<std::size_t>(n, 4)) {
    case 0:
      fio::write(unit, fmt_zone_head, {p, t, v, h, c});
      break;
    case 1:
      fio::write(unit, fmt_zone_head, {p, t, v, h, c, nm[0], x[0]});
      break;
    case 2:
      fio::write(unit, fmt_zone_head, {p, t, v, h, c, nm[0], x[0], nm[1], x[1]});
      break;
    case 3:
      fio::write(unit, fmt_zone_head, {p, t, v, h, c, nm[0], x[0], nm[1], x[1], nm[2], x[2]});
      break;
    default:
      fio::write(unit, fmt_zone_head, {p, t, v, h, c, nm[0], x[0], nm[1], x[1], nm[2], x[2], nm[3], x[3]});
      break;
  }
  for (std::size_t l = 4; l < n; l += 4) {
    switch (std::min<std::size_t>(n - l, 4)) {
      case 1:
        fio::write(unit, fmt_zone_entries, {nm[l], x[l]});
        break;
      case 2:
        fio::write(unit, fmt_zone_entries, {nm[l], x[l], nm[l + 1], x[l + 1]});
        break;
      case 3:
        fio::write(unit, fmt_zone_entries, {nm[l], x[l], nm[l + 1], x[l + 1], nm[l + 2], x[l + 2]});
        break;
      default:
        fio::write(unit, fmt_zone_entries,
                   {nm[l], x[l], nm[l + 1], x[l + 1], nm[l + 2], x[l + 2], nm[l + 3], x[l + 3]});
        break;
    }
  }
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
  std::vector<double> row(6);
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
        nm.push_back(pad8(nsymb[i - 1]));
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
  fio::write(nfile8, "('>TIM',I3)", {nta});
  for (int l = 1; l <= nzone; ++l) {
    const auto li = static_cast<std::size_t>(l - 1);
    const double* z = S.at(1, l);
    row = {time, tz[li], z[L.ip - 1] * 1.0E-5, cz[li], z[L.iv - 1], hz[li]};
    fio::write(nfile8, "(6(1X,1PE12.5))", {row});
    fio::write(nfile8, "(6(1X,1PE12.5))", {std::span<const double>(z, static_cast<std::size_t>(neqr))});
  }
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
      st = fio::read(nfile8, "(6(1X,1PE12.5))", {six});
      if (st == IoStat::ok) st = fio::read(nfile8, "(6(1X,1PE12.5))", {zv});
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

void avadat(int nta, int neqr, int nzone, int nspec, const double* c, const double* v, double* y, const double* h,
            double* tav, double* cav, double* hav, double* yav, double* mtot, double* mz, std::string& header) {
  const auto C = zone_values(c, nta, nzone), V = zone_values(v, nta, nzone), H = zone_values(h, nta, nzone);
  const auto MZ = zone_values(mz, nta, nzone);
  const auto Y = zone_vectors(y, nta, nzone, neqr);
  const auto TAV = point_values(tav, nta), CAV = point_values(cav, nta), HAV = point_values(hav, nta),
             MTOT = point_values(mtot, nta);
  const auto YAV = averages(yav, nta, nspec);

  // Zone averages weighted by mass.
  std::vector<double> wav(static_cast<std::size_t>(nspec));
  double tlast = 300.0, clast = 0.0;
  for (int n = 1; n <= nta; ++n) {
    double mt = 0.0, vs = 0.0, hs = 0.0;
    std::fill(wav.begin(), wav.end(), 0.0);
    for (int l = 1; l <= nzone; ++l) {
      double sw = 0.0;
      for (int i = 1; i <= nspec; ++i) sw += Y(n, l, i) / molar_mass(i);
      const double ml = sw > 0.0 ? 1.0 / sw : 0.0;
      const double m = C(n, l) * V(n, l) * ml;
      MZ(n, l) = m;
      mt += m;
      vs += V(n, l);
      hs += m * H(n, l);
      for (int i = 1; i <= nspec; ++i) wav[static_cast<std::size_t>(i - 1)] += m * Y(n, l, i);
    }
    MTOT(n) = mt;
    if (mt > 0.0) {
      for (auto& x : wav) x /= mt;
      hs /= mt;
    }
    const double rhoav = vs > 0.0 ? mt / vs : 0.0;
    double ta = tlast, ca = clast;
    if (zone_state(nspec, hs, rhoav, wav.data(), ta, ca)) {
      tlast = ta;
      clast = ca;
    }
    TAV(n) = tlast;
    CAV(n) = clast;
    HAV(n) = hs;
    for (int i = 1; i <= nspec; ++i) YAV(n, i) = wav[static_cast<std::size_t>(i - 1)];
  }

  // Species unit of the result files.
  if (bout.kmass == 1) {
    header = "      Mass fractions        ";
    return;
  }
  header = bout.kmole == 1 ? "      Mole fractions        " : " Concentrations (mol/m**3)  ";
  for (int n = 1; n <= nta; ++n) {
    double sw = 0.0;
    for (int i = 1; i <= nspec; ++i) sw += YAV(n, i) / molar_mass(i);
    for (int i = 1; i <= nspec; ++i) {
      double x = sw > 0.0 ? YAV(n, i) / molar_mass(i) / sw : 0.0;
      if (bout.kmole != 1) x *= CAV(n);
      YAV(n, i) = x;
    }
    for (int l = 1; l <= nzone; ++l) {
      double sz = 0.0;
      for (int i = 1; i <= nspec; ++i) sz += Y(n, l, i) / molar_mass(i);
      for (int i = 1; i <= nspec; ++i) {
        double x = sz > 0.0 ? Y(n, l, i) / molar_mass(i) / sz : 0.0;
        if (bout.kmole != 1) x *= C(n, l);
        Y(n, l, i) = x;
      }
    }
  }
}

void listou(int nta, int neqr, int nzone, int nspec, const std::string& header, const std::string* nsymb,
            const double* times, const double* t, const double* c, const double* p, const double* v,
            const double* y, const double* h, const double* tav, const double* cav, const double* hav,
            double* yav, const double* mtot, const double* mz, int nfile6) {
  const auto T = zone_values(t, nta, nzone), C = zone_values(c, nta, nzone), P = zone_values(p, nta, nzone),
             V = zone_values(v, nta, nzone), H = zone_values(h, nta, nzone), MZ = zone_values(mz, nta, nzone);
  const auto Y = zone_vectors(y, nta, nzone, neqr);
  const auto TIMES = point_values(times, nta), TAV = point_values(tav, nta), CAV = point_values(cav, nta),
             HAV = point_values(hav, nta), MTOT = point_values(mtot, nta);
  const auto YAV = averages(yav, nta, nspec);
  const int ncol = std::min(50, nspec);
  std::vector<std::string> spn;
  for (int i = 1; i <= ncol; ++i) spn.push_back(pad8(nsymb[i - 1]));
  const std::vector<std::string> avnames = {"  t(s)  ", "  T(K)  ", "   c    ", " P(BAR) ", " V(m^3) ", "h(J/kg) "};
  auto avrow = [&](int n) {
    std::vector<double> r;
    double vs = 0.0;
    for (int l = 1; l <= nzone; ++l) vs += V(n, l);
    r = {TIMES(n), TAV(n), CAV(n), P(n, 1), vs, HAV(n)};
    for (int i = 1; i <= ncol; ++i) r.push_back(YAV(n, i));
    return r;
  };
  std::vector<std::string> names28 = avnames;
  names28.insert(names28.end(), spn.begin(), spn.end());

  fio::write(28, "('TITLE= \"Output from MULZON -Average Values-',A28,'\"')", {header});
  fio::write(28, "('VARIABLES =',/,7('\"',A8,'\"',',':))", {names28});
  fio::write(28, "('ZONE I=',I4,', J=1, F=POINT')", {nta});
  for (int n = 1; n <= nta; ++n) fio::write(28, "(1(3X,7(1PE10.3,1X)))", {avrow(n)});
  fio::flush(28);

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
    for (const int u : {48, 49}) {
      fio::write(u, "('TITLE= \"Output from MULZON -Reactorwise-',A28,'\"')", {header});
      fio::write(u, "('VARIABLES =',/,7('\"',A8,'\"',',':))", {zn});
    }
    for (int n = 1; n <= nta; ++n) {
      fio::write(48, "('ZONE I=',I4,', J=1, F=POINT')", {nzone});
      for (int l = 1; l <= nzone; ++l) fio::write(48, "(1(3X,7(1PE10.3,1X)))", {zrow(n, l)});
    }
    for (int l = 1; l <= nzone; ++l) {
      fio::write(49, "('ZONE I=',I4,', J=1, F=POINT')", {nta});
      for (int n = 1; n <= nta; ++n) fio::write(49, "(1(3X,7(1PE10.3,1X)))", {zrow(n, l)});
    }
    fio::flush(48);
    fio::flush(49);
  }

  fio::write(29, "('%>DATA',I5,A28)", {nta, header});
  fio::write(29, "(3X,A8,6X,1PE25.18)");
  fio::write(29, "(1('%',1X,2X,A8,1X,63(2X,A8,1X)))", {names28});
  for (int n = 1; n <= nta; ++n) fio::write(29, "(1(1X,64(1PE10.2E3,1X)))", {avrow(n)});
  fio::write(29, "('%<    ',75X)");
  fio::flush(29);

  if (engine) {
    engou1(header, nsymb, nspec, nta, nzone, neqr, times, t, c, p, v, h, y, mz, tav, cav, hav, yav, mtot);
    egrout(nsymb, nta, nspec, tav, cav, yav, mtot, p, nfile6);
  }
}

void mulou2(int nspec, int neqr, const std::string* nsymb, int nfile8, int nfile6, int nta, int nzone) {
  const std::size_t nt = static_cast<std::size_t>(std::max(nta, 0));
  const std::size_t nz = static_cast<std::size_t>(std::max(nzone, 0));
  std::vector<double> times(nt), t(nt * nz), p(nt * nz), c(nt * nz), v(nt * nz), h(nt * nz),
      y(nt * nz * static_cast<std::size_t>(neqr));
  fio::write(nfile6, "*");
  speary(neqr * nzone, 1, neqr, nfile8, nta, nzone, times.data(), t.data(), p.data(), c.data(), v.data(), y.data(),
         h.data());
  std::vector<double> mz(nt * nz), mtot(nt), tav(nt), cav(nt), hav(nt), yav(nt * static_cast<std::size_t>(nspec));
  std::string header;
  avadat(nta, neqr, nzone, nspec, c.data(), v.data(), y.data(), h.data(), tav.data(), cav.data(), hav.data(),
         yav.data(), mtot.data(), mz.data(), header);
  listou(nta, neqr, nzone, nspec, header, nsymb, times.data(), t.data(), c.data(), p.data(), v.data(), y.data(),
         h.data(), tav.data(), cav.data(), hav.data(), yav.data(), mtot.data(), mz.data(), nfile6);
}

}  // namespace qelsim
