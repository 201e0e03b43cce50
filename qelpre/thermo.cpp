// Thermodynamic data: NASA polynomials of the species and their evaluation.

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/physchem/plausible.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/written.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Sign character printed before a listed coefficient.
std::string sign_of(double v, bool first) {
  if (first) return " ";
  return v < 0.0 ? "-" : "+";
}

// Coefficients of the range that applies at t (warning above the upper limit).
const double* range(int i, double t, const Thermo& thermo, int nfile6) {
  const double* lim = thermo.hinf + 3 * (i - 1);
  if (t >= lim[1]) {
    if (t > lim[2]) {
      fortio::write(nfile6,
                    "('0','WARNING: Temperature (',F6.0,') exceeds upper limit',' of reliability (',F6.0,')',/,"
                    "' for fit of thermodynamic properties of species no.',I3)",
                    {t, lim[2], i});
    }
    return thermo.hcph + 7 * (i - 1);
  }
  return thermo.hcpl + 7 * (i - 1);
}

// The two ranges of a fit should give the same cp, h and s at the switch
// temperature; a jump there (usually a typing error in one range) makes the
// enthalpy and the equilibrium constants jump as a mixture crosses it.  The
// published data sets meet within 1E-4 in cp/R, h/RT and s/R.
void warn_if_ranges_do_not_meet(int nfile6, const std::string& name, const double* lo, const double* hi, double tsw) {
  constexpr double kJump = 0.01;
  if (!(tsw > 0.0)) return;
  auto cp = [&](const double* a) { return (((a[4] * tsw + a[3]) * tsw + a[2]) * tsw + a[1]) * tsw + a[0]; };
  auto h = [&](const double* a) {
    return ((((a[4] / 5.0 * tsw + a[3] / 4.0) * tsw + a[2] / 3.0) * tsw + a[1] / 2.0) * tsw + a[0]) * tsw + a[5];
  };
  auto s = [&](const double* a) {
    return (((a[4] / 4.0 * tsw + a[3] / 3.0) * tsw + a[2] / 2.0) * tsw + a[1]) * tsw + a[0] * std::log(tsw) + a[6];
  };
  const double dcp = (cp(hi) - cp(lo)) / RGAS;
  const double dh = (h(hi) - h(lo)) / (RGAS * tsw);
  const double ds = (s(hi) - s(lo)) / RGAS;
  if (std::fabs(dcp) > kJump || std::fabs(dh) > kJump || std::fabs(ds) > kJump) {
    fortio::write(nfile6,
                  "(1H0,5X,'WARNING - Thermodynamic data of species ',A8,': the two ranges do not meet at ',F7.1,"
                  "' K',/,6X,'(high minus low range: CP/R',1PE10.2,', H/RT',1PE10.2,', S/R',1PE10.2,')')",
                  {name, tsw, dcp, dh, ds});
  }
}

// When the data file holds more lines than the whole records read, the
// reading stopped at a record that does not fit the layout (or at a record
// cut short by the end of the file); the species after it were not read.
void note_where_reading_stopped(int nuther, int nfile6, int nrecords) {
  fortio::rewind(nuther);
  std::string line;
  int n = 0;
  std::string first;
  for (;;) {
    line.assign(80, ' ');
    if (fortio::read(nuther, "(A80)", {line}) != fortio::IoStat::ok) break;
    ++n;
    if (n == 4 * nrecords + 1) first = line;
  }
  if (n <= 4 * nrecords) return;
  first.erase(first.find_last_not_of(' ') + 1);
  fortio::write(nfile6,
                "(6X,'(',A,' (copy of fort.9) was read up to its line',I6,': the four-line record beginning ',"
                "'there does not fit',/,7X,'the layout or is cut short by the end of the file: \"',A,'\")')",
                {fortio::file_name(nuther), 4 * nrecords + 1, first});
}

// The lines of the data file, each padded to 80 columns.
std::vector<std::string> data_lines(int nuther) {
  fortio::rewind(nuther);
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    line.assign(80, ' ');
    if (fortio::read(nuther, "(A80)", {line}) != fortio::IoStat::ok) break;
    lines.push_back(line);
  }
  fortio::rewind(nuther);
  return lines;
}

// The name of record r: the text of its first line up to its first blank
// (the whole name, where the format reads columns 1-8 of it).
std::string record_name(const std::vector<std::string>& lines, std::size_t r) {
  if (4 * r >= lines.size()) return {};
  const std::string& l = lines[4 * r];
  return l.substr(0, l.find(' '));
}

// Whether the number of the 15 columns `left` is cut at the edge of its
// field and carried on by `next`, the first column of the next field: a
// mantissa or an exponent left open ("0.03298677E+0" then "2"), which the
// two fields read as two other numbers.
bool cut_at_field_edge(std::string_view left, char next) {
  if (next == ' ') return false;
  const std::size_t end = left.find_last_not_of(' ');
  if (end == std::string_view::npos) return false;
  const std::string_view t = left.substr(0, end + 1);
  const std::size_t e = t.find_first_of("EeDd");
  if (e == std::string_view::npos) {
    // A mantissa without its exponent, carried on by digits, a point or
    // the exponent letter.
    return std::isdigit(static_cast<unsigned char>(next)) != 0 || next == '.' || std::strchr("EeDd", next) != nullptr;
  }
  std::size_t digits = 0;
  for (std::size_t i = e + 1; i < t.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(t[i])) != 0) ++digits;
  return digits < 2;
}

// The coefficients of record r are E15.8 fields (five on its second and
// third lines, four on its fourth): one written without a decimal point has
// eight implied decimals ("1" is read as 1E-08).  Writes the message for
// each such coefficient of the record; false when there was one.
bool coefficients_with_points(int nfile6, int nuther, const std::string& species,
                              const std::vector<std::string>& lines, std::size_t r) {
  bool ok = true;
  for (int k = 1; k <= 3; ++k) {
    const std::size_t n = 4 * r + static_cast<std::size_t>(k);
    if (n >= lines.size()) break;
    const std::string& line = lines[n];
    for (int f = 0; f < (k == 3 ? 4 : 5); ++f) {
      const int first = 15 * f + 1, last = 15 * f + 15;
      const char next = static_cast<std::size_t>(last) < line.size() ? line[last] : ' ';
      if (cut_at_field_edge(std::string_view(line).substr(std::min(line.size(), std::size_t(first - 1)), 15), next)) {
        const std::size_t end = line.find_last_not_of(' ');
        fortio::write(nfile6,
                      "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,' (copy of fort.9): a coefficient ',"
                      "'runs over the edge of its field',/,6X,'(line ',I1,' of the record, columns ',A,' and ',A,"
                      "', E15.8 each): it would be read as two other numbers',/,6X,'Line: ',A)",
                      {species, fortio::file_name(nuther), k + 1, std::to_string(first) + "-" + std::to_string(last),
                       std::to_string(last + 1) + "-" + std::to_string(last + 15),
                       line.substr(0, end == std::string::npos ? 0 : end + 1)});
        ok = false;
        continue;
      }
      const qelpre::written::WithoutPoint w = qelpre::written::without_point(line, first, last, "E15.8");
      if (w.first == 0) continue;
      const std::size_t end = line.find_last_not_of(' ');
      fortio::write(nfile6,
                    "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,' (copy of fort.9): a coefficient ',"
                    "'without a decimal point is read with ',A,' implied decimals',/,6X,'(line ',I1,' of the record, ',"
                    "'columns ',A,', E15.8)',/,6X,'Line: ',A,/,"
                    "6X,'Written: \"',A,'\" in ',A,' is read as ',A,': write \"',A,'\"')",
                    {species, fortio::file_name(nuther), std::to_string(w.decimals), k + 1,
                     std::to_string(first) + "-" + std::to_string(last),
                     line.substr(0, end == std::string::npos ? 0 : end + 1), w.written,
                     qelpre::written::columns(w.first, w.last),
                     w.read,
                     w.meant});
      ok = false;
    }
  }
  return ok;
}

}  // namespace

void genthe(int ns, int nuther, int nfile6, const std::string* nsymb, int test, int* ncheck, double* hcpl,
            double* hcph, double* hinf, std::string* sele, int* nele, bool& lgoon) {
  lgoon = true;
  // A record whose name runs on past column 8 ("c6h12ooh-2" after
  // "c6h12ooh") names another species: it is matched to none of the list,
  // and those that begin with the name of a listed species are named once.
  const std::vector<std::string> lines = data_lines(nuther);
  std::string set_aside;
  for (int i = 0; i < ns; ++i) ncheck[i] = 0;

  std::string name;
  std::array<std::string, 4> sym;
  std::array<int, 4> cnt{};
  double tlow = 0, thigh = 0, tsw = 0;
  std::array<double, 14> c{};
  int nrecords = 0;  // whole records read
  for (;;) {
    name.assign(8, ' ');
    for (auto& s : sym) s.assign(2, ' ');
    cnt.fill(0);
    c.fill(0.0);
    tlow = thigh = tsw = 0.0;
    fortio::IoStat st =
        fortio::read(nuther, "(A8,16X,4(A2,I3),2X,2E10.0,E8.0/,5E15.8,/,5E15.8,/,4E15.8)",
                     {name, sym[0], cnt[0], sym[1], cnt[1], sym[2], cnt[2], sym[3], cnt[3], tlow, thigh, tsw, c});
    if (st != fortio::IoStat::ok) break;
    ++nrecords;
    const std::size_t r = static_cast<std::size_t>(nrecords - 1);
    if (const std::string whole = record_name(lines, r); whole.size() > 8) {
      for (int j = 0; j < ns; ++j) {
        if (!equsym(8, name, fixlen(nsymb[j], 8))) continue;
        set_aside += (set_aside.empty() ? "" : ", ") + whole;
        break;
      }
      continue;
    }
    for (int j = 0; j < ns; ++j) {
      if (!equsym(8, name, fixlen(nsymb[j], 8))) continue;
      // A later record of the same species replaces the earlier one; when
      // its data differ, the listing says which one the run uses.
      if (ncheck[j] != 0) {
        bool same = hinf[3 * j + 0] == tlow - 20.0 && hinf[3 * j + 2] == thigh &&
                    hinf[3 * j + 1] == (tsw == 0.0 ? 1000.0 : tsw);
        for (int k = 0; k < 7 && same; ++k) same = hcph[7 * j + k] == RGAS * c[k] && hcpl[7 * j + k] == RGAS * c[7 + k];
        if (!same) {
          fortio::write(nfile6,
                        "(1H0,5X,'WARNING - Species ',A8,' has two records of different data in ',A,"
                        "' (copy of fort.9);',' the later one, ending in line',I6,', is used')",
                        {fixlen(nsymb[j], 8), fortio::file_name(nuther), 4 * nrecords});
        }
      }
      // c holds the high range 1..7, then the low range 1..7.
      for (int k = 0; k < 7; ++k) {
        hcph[7 * j + k] = RGAS * c[k];
        hcpl[7 * j + k] = RGAS * c[7 + k];
      }
      for (int k = 0; k < 4; ++k) {
        sele[4 * j + k] = sym[k];
        nele[4 * j + k] = cnt[k];
      }
      hinf[3 * j + 0] = tlow - 20.0;
      hinf[3 * j + 1] = tsw == 0.0 ? 1000.0 : tsw;
      hinf[3 * j + 2] = thigh;
      ncheck[j] = 1;
      // A fit that cannot be meant is refused here, before anything uses it.
      if (!coefficients_with_points(nfile6, nuther, fixlen(nsymb[j], 8), lines, r)) {
        lgoon = false;
      } else if (const std::string fault =
                     diviva::nasa_fit_fault(hcpl + 7 * j, hcph + 7 * j, tlow, hinf[3 * j + 1], thigh, RGAS);
          !fault.empty()) {
        fortio::write(nfile6, "(1H0,5X,'ERROR - Thermodynamic data of species ',A8,' in ',A,' (copy of fort.9): ',A)",
                      {fixlen(nsymb[j], 8), fortio::file_name(nuther), fault});
        lgoon = false;
      } else {
        warn_if_ranges_do_not_meet(nfile6, fixlen(nsymb[j], 8), hcpl + 7 * j, hcph + 7 * j, hinf[3 * j + 1]);
      }
      break;
    }
  }

  if (!set_aside.empty()) {
    fortio::write(nfile6,
                  "(1H0,5X,'WARNING - Records of ',A,' (copy of fort.9) named past column 8 are not used for the ',"
                  "'species of the list whose names they begin with: ',A)",
                  {fortio::file_name(nuther), set_aside});
  }

  for (int j = 0; j < ns; ++j) {
    if (ncheck[j] != 0) continue;
    fortio::write(nfile6, "(1H1,5X,'ERROR - Species ',A8,' not found in ','thermochemical database')",
                  {fixlen(nsymb[j], 8)});
    lgoon = false;
    // Only the first of two species of one name receives data.
    for (int k = 0; k < j; ++k) {
      if (equsym(8, fixlen(nsymb[k], 8), fixlen(nsymb[j], 8))) {
        fortio::write(nfile6, "(6X,'(species no.',I5,' repeats the name of species no.',I5,' of the species list)')",
                      {j + 1, k + 1});
        break;
      }
    }
  }
  if (!lgoon) note_where_reading_stopped(nuther, nfile6, nrecords);

  if (test != 0) {
    for (int j = 0; j < ns; ++j) {
      const double* lo = hcpl + 7 * j;
      const double* hi = hcph + 7 * j;
      fortio::write(
          nfile6,
          "(' ','Thermodynamic fits for species ',A8,/,"
          "' ',5X,'H   =',A1,1PE9.2,'*T',4X,A1,1PE9.2,'*T**2',1X,A1,1PE9.2,'*T**3',/,"
          "1H ,10X,A1,1PE9.2,'*T**4',1X,A1,1PE9.2,'*T**5',1X,A1,1PE9.2,'          K   FOR T<1000 K',/,"
          "' ',5X,'H   =',A1,1PE9.2,'*T',4X,A1,1PE9.2,'*T**2',1X,A1,1PE9.2,'*T**3',/,"
          "1H ,10X,A1,1PE9.2,'*T**4',1X,A1,1PE9.2,'*T**5',1X,A1,1PE9.2,8X,'  K   FOR T>1000 K')",
          {fixlen(nsymb[j], 8), sign_of(lo[0], true), lo[0], sign_of(lo[1], false), lo[1], sign_of(lo[2], false),
           lo[2], sign_of(lo[3], false), lo[3], sign_of(lo[4], false), lo[4], sign_of(lo[5], false), lo[5],
           sign_of(hi[0], true), hi[0], sign_of(hi[1], false), hi[1], sign_of(hi[2], false), hi[2],
           sign_of(hi[3], false), hi[3], sign_of(hi[4], false), hi[4], sign_of(hi[5], false), hi[5]});
    }
  }
}

void calcpi(int i, double t, const Thermo& thermo, double& cp, int nfile6) {
  const double* a = range(i, t, thermo, nfile6);
  cp = (((a[4] * t + a[3]) * t + a[2]) * t + a[1]) * t + a[0];
}

void calhi(int i, double t, const Thermo& thermo, double& h, int nfile6) {
  const double* a = range(i, t, thermo, nfile6);
  h = ((((a[4] / 5.0 * t + a[3] / 4.0) * t + a[2] / 3.0) * t + a[1] / 2.0) * t + a[0]) * t + a[5];
}

void calsi(int i, double t, const Thermo& thermo, double& s, int nfile6) {
  const double* a = range(i, t, thermo, nfile6);
  s = (((a[4] / 4.0 * t + a[3] / 3.0) * t + a[2] / 2.0) * t + a[1]) * t + a[0] * std::log(t) + a[6];
}

void gett(int ns, double h, const double* x, const Thermo& thermo, const double* xmol, double& t, int nfile6) {
  double xm = 0.0;
  for (int i = 0; i < ns; ++i) xm += x[i] * xmol[i];
  double tk = 1200.0;
  for (int iter = 0; iter <= 60; ++iter) {
    double hm = 0.0, cpm = 0.0;
    for (int i = 1; i <= ns; ++i) {
      double hi = 0.0, cpi = 0.0;
      calhi(i, tk, thermo, hi, nfile6);
      calcpi(i, tk, thermo, cpi, nfile6);
      hm += x[i - 1] * hi;
      cpm += x[i - 1] * cpi;
    }
    hm /= xm;
    cpm /= xm;
    double d = (h - hm) / cpm;
    double tn = tk + d;
    // A non-finite correction (zero molar mass or heat capacity) cannot converge.
    if (!std::isfinite(tn)) break;
    if (std::fabs(d) < 1e-7 * tn) {
      t = tn;
      return;
    }
    tk = tn;
  }
  fatal("('0','ERROR  : NO CONVERGENCE OF NEWTON ITERATION')");
}

}  // namespace qelpre
