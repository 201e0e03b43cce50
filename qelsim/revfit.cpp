// Fitted reverse rates against the equilibrium constant at the starting
// state of a data set.  Without option RevSim the preprocessor gives the
// reverse of an Arrhenius reaction an Arrhenius form of its own, fitted to
// the forward rate over the equilibrium constant at two temperatures (near
// 600 K and 2500 K).  Between them the fit follows the curvature of ln Kc
// only roughly: in hydrogen-air at 1000 K the fitted reverses of
// H + O2 = O + OH, H + HO2 = OH + OH and H + H2O2 = OH + H2O run 12 %, 23 %
// and 37 % above their equilibrium values, and the ignition at 10 bar came
// 9 % early.  The listing names every reverse rate that departs by more than
// kMostDeparture at the initial temperature, of the reverses the preprocessor
// fitted only: a pair of one-way reactions written in the mechanism is the
// mechanism's own, and with RevSim nothing is fitted.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/pairs.h"
#include "diviva/physchem/kc_floor.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/program.h"
#include "qelsim/revfit.h"

namespace qelsim {

namespace {

constexpr double kMostDeparture = 0.05;

// Per reaction: 1 when it is a reverse that the preprocessor fitted (pair
// code 3 with a type code 0 of its own), noted from the problem file's pair
// codes before the sensitivity list decodes them.
std::vector<char> fitted_reverse;

// A reaction as "A + B -> C + D" from its reactant and product slots
// (species, third bodies M, M', ...; empty slots left out).
std::string equation(int nspec, const std::string* names, const int* reac, const int* prod) {
  const int nthird = diviva::bnreac.nm;
  auto side = [&](const int* slots) {
    std::string out;
    for (int j = 0; j < 3; ++j) {
      const int s = slots[j];
      std::string name;
      if (s >= 1 && s <= nspec) {
        name = names[s - 1];
        name.erase(name.find_last_not_of(' ') + 1);
      } else if (s > nspec && s <= nspec + nthird) {
        name = "M" + std::string(static_cast<std::size_t>(s - nspec - 1), '\'');
      }
      if (name.empty()) continue;
      if (!out.empty()) out += " + ";
      out += name;
    }
    return out;
  };
  return side(reac) + " -> " + side(prod);
}

// The species names of the problem for the message of a vanishing
// equilibrium constant.
int kc_nspec = 0;
const std::string* kc_names = nullptr;

std::string trimmed(const std::string& name) { return name.substr(0, name.find_last_not_of(' ') + 1); }

// The first line (1-based) of the record of species NAME in the
// thermodynamic data file FILE: the first line whose first word is the
// name; 0 when the file or the record is not there.
long long thermo_record_line(const char* file, const std::string& name) {
  std::ifstream in(file);
  if (!in) return 0;
  std::string line;
  for (long long n = 1; std::getline(in, line); ++n) {
    std::istringstream words(line.substr(0, std::min<std::size_t>(line.size(), 18)));
    std::string first;
    if (words >> first && first == name) return n;
  }
  return 0;
}

void describe_kc_floor(int iunit, int reaction, double t) {
  const int nspec = kc_nspec;
  if (kc_names == nullptr || reaction < 1 || reaction >= diviva::bnreac.nr || !(t > 0.0)) return;
  const diviva::Bireac& bi = diviva::bireac;
  const int* reac = bi.ireac + bi.ipedu - 1 + 3 * (reaction - 1);
  const int* prod = bi.ireac + bi.ipprd - 1 + 3 * (reaction - 1);
  diviva::fortio::write(iunit,
                        "(' ',5X,'ERROR - THE EQUILIBRIUM CONSTANT OF REACTION',I6,' (',A,') IS 0 AT T =',0PF9.1,"
                        "' K: NO RATE FOR ITS REVERSE, REACTION',I6)",
                        {reaction, equation(nspec, kc_names, reac, prod), t, reaction + 1});
  // The species whose free energy G/RT = H/RT - S/R lies farthest from 0:
  // a slipped exponent in its coefficients makes it absurd.
  int worst = 0;
  double worst_g = 0.0, worst_h = 0.0, worst_s = 0.0;
  for (const int* slots : {reac, prod}) {
    for (int j = 0; j < 3; ++j) {
      const int sp = slots[j];
      if (sp < 1 || sp > nspec) continue;
      double h = 0.0, sv = 0.0;
      diviva::calhsi(nspec, sp, t, diviva::bhcp.hlhh, diviva::bhcp.hinf, h, sv, iunit);
      const double g = h / t - sv;
      if (worst == 0 || !(std::abs(g) <= std::abs(worst_g))) {
        worst = sp;
        worst_g = g;
        worst_h = h / t;
        worst_s = sv;
      }
    }
  }
  if (worst == 0) return;
  const std::string name = trimmed(kc_names[worst - 1]);
  const double* lim = diviva::bhcp.hinf + 3 * (worst - 1);
  const bool low = t <= lim[1];
  diviva::fortio::write(iunit,
                        "(6X,'THE LARGEST TERM: ',A,', WHOSE THERMODYNAMIC DATA GIVE G/RT =',1PE11.3,' (H/RT',"
                        "1PE11.3,', S/R',1PE11.3,') FROM ITS COEFFICIENTS FOR',0PF8.1,' K TO',F8.1,' K')",
                        {name, worst_g, worst_h, worst_s, low ? lim[0] : lim[1], low ? lim[1] : lim[2]});
  // The record's lines: the name, the upper range's a1-a5, its a6, a7 with
  // the lower range's a1-a3, the lower range's a4-a7.
  const long long first = thermo_record_line("fort.9", name);
  if (first > 0) {
    diviva::fortio::write(iunit,
                          "(6X,'RECORD OF ',A,' IN FILE fort.9: LINE',I8,', ITS COEFFICIENTS FOR THESE TEMPERATURES',"
                          "' ON LINES',I8,' AND',I8,': CHECK THEIR EXPONENTS AND RUN qelpre AGAIN')",
                          {name, first, low ? first + 2 : first + 1, low ? first + 3 : first + 2});
  } else {
    diviva::fortio::write(iunit,
                          "(6X,'NO RECORD OF ',A,' IN A FILE fort.9 OF THIS FOLDER: CHECK THE EXPONENTS OF ITS',"
                          "' COEFFICIENTS WHERE THE THERMODYNAMIC DATA OF qelpre CAME FROM')",
                          {name});
  }
}

}  // namespace

void name_kc_floor_species(int nspec, const std::string* names) {
  kc_nspec = nspec;
  kc_names = names;
  diviva::set_kc_floor_describer(names != nullptr ? &describe_kc_floor : nullptr);
}

double fitted_reverse_departure(int nspec, int i, double t) {
  const diviva::Bireac& bi = diviva::bireac;
  const diviva::Brreac& br = diviva::brreac;
  const int* iedu = bi.ireac + bi.ipedu - 1;
  const double* a = br.rreac + br.ipa - 1;
  const double* b = br.rreac + br.ipb - 1;
  const double* e = br.rreac + br.ipe - 1;
  auto k = [&](int r) { return a[r] * std::pow(t, b[r]) * std::exp(-e[r] / (diviva::kGasConstant * t)); };
  int slots[6];
  for (int j = 0; j < 3; ++j) {
    slots[j] = iedu[3 * (i - 1) + j];
    slots[3 + j] = iedu[3 * i + j];
  }
  double kc = 0.0, dkcdt = 0.0;
  const diviva::KcTrial trial;
  diviva::revrea(nspec, diviva::bnreac.nr, i, iun6, diviva::bhcp.hlhh, diviva::bhcp.hinf, slots, t, kc, dkcdt);
  const double kf = k(i - 1);
  if (trial.underflowed() || !(kf > 0.0)) return 0.0;
  return k(i) * kc / kf - 1.0;
}

namespace {

// Calls PAIR(forward) for every reaction (1-based) followed by its reverse
// where both are ordinary Arrhenius reactions (the reverses the engine forms
// from Kc carry a negative code).
template <class F>
void for_each_fitted_pair(F&& pair) {
  const diviva::Bireac& bi = diviva::bireac;
  const int nr = diviva::bnreac.nr;
  const int* itype = bi.ireac + bi.iptyp - 1;
  const int* iedu = bi.ireac + bi.ipedu - 1;
  const int* iprod = bi.ireac + bi.ipprd - 1;
  for (int i = 1; i < nr; ++i) {
    if (itype[i - 1] != 0 || itype[i] != 0) continue;
    const int* fe = iedu + 3 * (i - 1);
    const int* fp = iprod + 3 * (i - 1);
    const int* re = iedu + 3 * i;
    const int* rp = iprod + 3 * i;
    if (!std::equal(fe, fe + 3, rp) || !std::equal(fp, fp + 3, re)) continue;
    pair(i);
    ++i;  // the reverse is no forward reaction of the next pair
  }
}

}  // namespace

void note_fitted_reverses() {
  const diviva::Bireac& bi = diviva::bireac;
  const int nr = diviva::bnreac.nr;
  const int* code = bi.ireac + bi.iprev - 1;
  fitted_reverse.assign(static_cast<std::size_t>(std::max(nr, 0)), 0);
  for (int i = 0; i < nr; ++i) {
    const int c = code[i] < 0 ? -code[i] : code[i];
    fitted_reverse[static_cast<std::size_t>(i)] = c == diviva::pair_code::kReverse ? 1 : 0;
  }
}

std::string reverse_warning(int reaction, double percent, double t0, const std::string& equation) {
  // The fields of the common case; any other value in a field of its own
  // that keeps a blank before it and its exponent letter.
  const std::string number = reaction <= 9999 ? "I5" : "1X,I0";
  const std::string share = std::abs(percent) < 9999.5 ? "F8.1" : "1X,1PE11.3E3";
  const std::string temperature = t0 < 99999.5 ? "0PF8.1" : "1X,1PE11.3E3";
  return diviva::fortio::write_string("(' ',5X,'WARNING - REVERSE RATE OF REACTION'," + number + "," + share +
                                          ",' % OFF THE EQUILIBRIUM AT'," + temperature + ",' K: ',A)",
                                      {reaction, percent, t0, equation});
}

void warn_fitted_reverses(int listing, int nspec, const std::string* names, double t0) {
  const diviva::Bireac& bi = diviva::bireac;
  const int* iedu = bi.ireac + bi.ipedu - 1;
  const int* iprod = bi.ireac + bi.ipprd - 1;
  if (!(t0 > 0.0)) return;
  bool any = false;
  for_each_fitted_pair([&](int forward) {
    // Reaction forward + 1 (1-based) is the reverse.
    if (static_cast<std::size_t>(forward) >= fitted_reverse.size() ||
        fitted_reverse[static_cast<std::size_t>(forward)] == 0)
      return;
    const double d = fitted_reverse_departure(nspec, forward, t0);
    if (!(std::abs(d) > kMostDeparture)) return;
    diviva::fortio::write(listing, "(A)",
                          {reverse_warning(forward + 1, 100.0 * d, t0,
                                           equation(nspec, names, iedu + 3 * forward, iprod + 3 * forward))});
    any = true;
  });
  if (any) {
    diviva::fortio::write(listing, "(' ',5X,'          (FITTED REVERSE RATES; OPTION RevSim TAKES EVERY REVERSE',"
                                   "' RATE FROM THE EQUILIBRIUM CONSTANT)')");
  }
}

bool fitted_pairs_agree_in_sign(int listing) {
  const diviva::Brreac& br = diviva::brreac;
  const double* a = br.rreac + br.ipa - 1;
  bool agree = true;
  for_each_fitted_pair([&](int forward) {
    if ((a[forward - 1] < 0.0) == (a[forward] < 0.0)) return;
    diviva::fortio::write(listing,
                          "(' ',5X,'ERROR - FILE fort.3: REACTION',I5,' AND ITS REVERSE',I5,' HAVE PRE-EXPONENTIAL',"
                          "' FACTORS OF OPPOSITE SIGN (',1PE11.4,' AND',1PE11.4,'): NO EQUILIBRIUM BETWEEN THEM')",
                          {forward, forward + 1, a[forward - 1], a[forward]});
    agree = false;
  });
  return agree;
}

}  // namespace qelsim
