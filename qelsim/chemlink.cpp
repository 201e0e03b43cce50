// The engine's use of the chemistry core.

#include "qelsim/chemlink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/mechview.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::bhcp;
using diviva::bireac;
using diviva::bnreac;
using diviva::brreac;
using diviva::brspec;
using diviva::bsspv;
using diviva::bxmol;

namespace {
// Element symbols of the species store (the engine does not use them further).
std::vector<std::string> esymb(diviva::kMaxElements, std::string(2, ' '));
// Names handed to the mechanism reader: species, then room for the
// third-body names it appends.
std::vector<std::string> mechnames;
// The mechanism store arranged for the rate evaluations; built on first use
// after the stores were (re)filled.
diviva::MechanismView view;
// Heat capacities and enthalpies of the species at the temperatures of the
// last calls: the columns of a difference Jacobian keep the temperature, and
// the temperature search of the zone models brackets every state with the
// same two temperatures before its Newton iterates.
struct ThermoAtTemperature {
  // One remembered temperature. cp and h hold values only once the caller of find has filled them;
  // clear only zeroes the stamp, so the vectors keep their storage for the next use.
  struct Entry {
    std::uint64_t t = 0;  // bits of T
    std::uint64_t stamp = 0;  // last use; 0: empty
    std::vector<double> cp, h;
  };
  static constexpr std::size_t kEntries = 8;
  int ns = 0;
  // Raised before each lookup, so a used entry has a stamp of at least 1 and 0 stays free to mean
  // empty.
  std::uint64_t clock = 0;
  std::array<Entry, kEntries> entry;
  Entry* last = nullptr;  // the entry of the last call
  void clear() {
    for (Entry& e : entry) e.stamp = 0;
    last = nullptr;
  }
  // The entry of T (bits tb) for NS species, and whether it holds its values.
  std::pair<Entry*, bool> find(int n, std::uint64_t tb) {
    // Entries made for another species count have the wrong length, so all of them are dropped
    // before the search.
    if (n != ns) {
      clear();
      ns = n;
    }
    ++clock;
    // Short cut for repeated calls at one temperature. The bit patterns are compared, so a
    // temperature that differs in its last digit counts as new.
    if (last != nullptr && last->stamp != 0 && last->t == tb) {
      last->stamp = clock;
      return {last, true};
    }
    Entry* oldest = &entry[0];
    for (Entry& e : entry) {
      if (e.stamp != 0 && e.t == tb) {
        e.stamp = clock;
        last = &e;
        return {&e, true};
      }
      // The smallest stamp wins: with stamps 5, 3 and 0 the empty entry is taken, with 5, 3 and 4
      // the one used longest ago.
      if (e.stamp < oldest->stamp) oldest = &e;
    }
    // The entry is marked as holding T before its values exist. Whoever receives false must fill
    // cp and h at once, or the next lookup of this T would return stale numbers as known.
    oldest->t = tb;
    oldest->stamp = clock;
    last = oldest;
    return {oldest, false};
  }
} thermo_at;
std::uint64_t data_version = 0;
}  // namespace

diviva::MechanismView& mechanism_view(int ns) {
  // Only the four counts are compared here. New contents with unchanged counts go unnoticed, which
  // is why whoever changes the stores must call forget_mechanism_view.
  if (!view.matches(ns, bnreac.nr, bnreac.nm, bnreac.ng))
    view.build(diviva::mechanism_arrays(ns, bnreac, bireac, brreac, bhcp));
  return view;
}

// Drops the shared view and the kept heat capacities together, since both come from the stores.
// The views owned by models cannot be reached from here; the raised version makes them rebuild at
// their next use.
void forget_mechanism_view() {
  view.clear();
  thermo_at.clear();
  ++data_version;
}

std::uint64_t species_data_version() { return data_version; }

std::string element_symbol(int j) {
  if (j < 1 || j > static_cast<int>(esymb.size())) return {};
  std::string s = esymb[static_cast<std::size_t>(j - 1)];
  // For an all-blank symbol the search gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased; "H " is cut at index 1 and becomes "H".
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

void read_species_section(int nspec, int ne, int unit3, int unit6, int& ierr, std::string* names) {
  for (int i = 0; i < nspec; ++i) names[i].assign(8, ' ');
  brspec.lrspec = diviva::kLrspec;
  // Raised before the read, so a failed read also outdates values kept for the old species. The
  // shared view can stay, because the molar masses are not among the arrays it is built from.
  ++data_version;
  diviva::inpspe(nspec, ne, unit3, unit6, 1, ierr, names, esymb.data(), bxmol, brspec);
  if (ierr == 0) {
    // A mass of 0 or below gets the reciprocal 0 instead of a division; horin1 refuses such a mass
    // right after this call.
    for (int i = 0; i < nspec; ++i) bxmol.xmoli[i] = bxmol.xmol[i] > 0.0 ? 1.0 / bxmol.xmol[i] : 0.0;
  }
}

void store_thermo(int nspec, int i, const double* v) {
  forget_mechanism_view();
  for (int k = 0; k < 7; ++k) {
    // All low-range sets come first, then all high-range sets. With nspec = 10 and i = 3 the low
    // set fills elements 14 to 20 and the high set 84 to 90.
    bhcp.hlhh[7 * (i - 1) + k] = v[k];
    bhcp.hlhh[7 * (nspec + i - 1) + k] = v[7 + k];
  }
  for (int k = 0; k < 3; ++k) bhcp.hinf[3 * (i - 1) + k] = v[14 + k];
}

// Must follow read_species_section, whose masses, compositions and element symbols the reader
// checks the reactions against. The view is dropped first, so even a failed read leaves no view of
// the old mechanism.
void read_mechanism_section(int nspec, int ne, const std::string* names, int unit3, int unit10, int unit6, int& ierr) {
  forget_mechanism_view();
  mechnames.assign(static_cast<std::size_t>(nspec) + diviva::kMaxThirdBodies + 1, std::string(8, ' '));
  std::copy(names, names + nspec, mechnames.begin());
  bireac.lireac = diviva::kLireac;
  brreac.lrreac = diviva::kLrreac;
  bnreac.ntab = diviva::kNtab;
  ierr = 0;
  // Every reaction is held against the composition of the species section.
  const diviva::ElementComposition elements{ne, bxmol.xmol, bxmol.emol, bxmol.xe, esymb.data()};
  diviva::inpmec(nspec, mechnames.data(), unit3, unit10, unit6, 0, ierr, bnreac, bireac, brreac, &elements);
  // The engine's own limit is tested only after a successful read, so an error code of the reader
  // is not overwritten.
  if (ierr == diviva::kInpmecOk && bnreac.nr > mnreac) ierr = diviva::kInpmecTooManyReactions;
}

// Needs the species and thermodynamic records to be stored already. The vector takes 18 values per
// species: for ns = 10 the masses fill 0 to 9, the coefficients 10 to 149 and the temperature
// limits 150 to 179.
void fill_property_vector(int nspec) {
  double* v = bsspv.sspv;
  const int ns = nspec;
  std::copy(bxmol.xmol, bxmol.xmol + ns, v);
  std::copy(bhcp.hlhh, bhcp.hlhh + 14 * ns, v + ns);
  std::copy(bhcp.hinf, bhcp.hinf + 3 * ns, v + 15 * ns);
}

int mechanism_reactions() { return bnreac.nr; }

void write_rates_header(const int* nopt, int nspec, const std::string* names, int unit10) {
  const int nr = bnreac.nr;
  fio::write(unit10, "(12X,20I3)", {std::span<const int>(nopt, diviva::opt::kCount)});
  fio::write(unit10, "(' ','NS= ',I5,' NR=',I5,' NG=',I5,' NM=',I5)", {nspec, nr, bnreac.ng, bnreac.nm});
  for (int i = 0; i < nspec; ++i) fio::write(unit10, "(' ',A8)", {names[i]});
  fio::write(unit10, "(' ','IRUECK',30I2)",
             {std::span<const int>(&bireac.ireac[bireac.iprev - 1], static_cast<std::size_t>(nr))});
  fio::write(unit10, "('>MATRIX')");
  for (int i = 1; i <= nr; ++i) {
    // The start positions in the integer store are 1-based. If ipedu were 101, reaction 2 would
    // have its three entries at indices 103 to 105.
    const int* e = &bireac.ireac[bireac.ipedu - 1 + 3 * (i - 1)];
    const int* p = &bireac.ireac[bireac.ipprd - 1 + 3 * (i - 1)];
    fio::write(unit10, "(6I5)", {e[0], e[1], e[2], p[0], p[1], p[2]});
  }
  fio::write(unit10, "('>NRVEC ')");
  for (int k = 1; k <= bnreac.ng; ++k) {
    const int* s = &bireac.ireac[bireac.ipsto - 1 + 3 * (k - 1)];
    fio::write(unit10, "(3I5)", {s[0], s[1], s[2]});
  }
  fio::write(unit10, "('>DATA  ')");
  fio::flush(unit10);
}

namespace {
void view_rates(diviva::MechanismView& view, double ctot, double* c, double t, double* rpar, double* omega,
                double* rates) {
  // Without rate sensitivities both pointers stay null and rpar is not touched. Otherwise fcor
  // points at the first rate parameter, whose position in rpar is counted from 1.
  const int ncor = bsens.nrsen();
  const int* icor = ncor > 0 ? bsens.ipsen_list(bsens.iprsen()) : nullptr;
  const double* fcor = ncor > 0 ? rpar + (bsens.iprsen() - 1) : nullptr;
  view.rates(ctot, c, t, omega, ncor, icor, fcor, rates, 6);
}
}  // namespace

diviva::MechanismView& ModelMechanismView::view(int ns) {
  // The initial version_ is the largest 64-bit number while data_version starts at 0, so the first
  // call builds. The version catches new contents, matches catches another set of counts.
  if (version_ != data_version || !view_.matches(ns, bnreac.nr, bnreac.nm, bnreac.ng)) {
    view_.build(diviva::mechanism_arrays(ns, bnreac, bireac, brreac, bhcp));
    version_ = data_version;
  }
  return view_;
}

void species_rates(int ns, double ctot, double* c, double t, double* rpar, double* omega, int /*lrw*/,
                   double* rates) {
  view_rates(mechanism_view(ns), ctot, c, t, rpar, omega, rates);
}

void species_rates(ModelMechanismView& own, int ns, double ctot, double* c, double t, double* rpar, double* omega,
                   double* rates) {
  view_rates(own.view(ns), ctot, c, t, rpar, omega, rates);
}

void species_thermo_at(int ns, const double* c, double t, const double*& cp, const double*& h) {
  const auto [m, known] = thermo_at.find(ns, std::bit_cast<std::uint64_t>(t));
  if (!known) {
    m->cp.resize(static_cast<std::size_t>(ns));
    m->h.resize(static_cast<std::size_t>(ns));
    int nout = 0;
    double cpmix = 0.0;
    // Only cp and h are kept, as they depend on T alone. The mixture sum depends on c as well, so
    // it is discarded here and species_thermo forms it anew for each call.
    diviva::calhcp(ns, c, t, bhcp.hlhh, bhcp.hinf, m->cp.data(), cpmix, m->h.data(), nout);
  }
  cp = m->cp.data();
  h = m->h.data();
}

void species_thermo(int ns, const double* c, double t, double* cp, double& cpmix, double* h) {
  const double* cpt = nullptr;
  const double* ht = nullptr;
  species_thermo_at(ns, c, t, cpt, ht);
  // Copied out because a later lookup may reuse the entry for another temperature.
  std::copy(cpt, cpt + ns, cp);
  std::copy(ht, ht + ns, h);
  // calhcp's sum.
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += cp[i] * c[i];
  cpmix = sum;
}

void mass_fractions(int ns, double t, double ctot, const double* c, double* s, double& rho, double& h, double& p,
                    int& ierr) {
  static std::vector<double> cw;
  // trassp is given copies of the concentrations, T and C, so the caller's values stay as they
  // are. The static buffer saves an allocation per call but is shared, so calls must not overlap.
  cw.assign(c, c + ns);
  double tt = t, ct = ctot;
  ierr = 0;
  diviva::trassp(-3, ns + 2, s, ns, tt, ct, cw.data(), rho, h, p, bsspv.sspv, ierr, 0, nullptr, 1, nullptr, nullptr);
}

const double* property_vector() { return bsspv.sspv; }

}  // namespace qelsim
