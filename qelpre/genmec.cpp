// Mechanism step: reads the reactions of the walk of the mechanism, generates the
// reverse reaction of every reversible one, checks the mechanism and writes
// the mechanism section of the problem file.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "diviva/problem/fort3.h"
#include "diviva/problem/pairs.h"
#include "diviva/util/count_field.h"
#include "diviva/util/array.h"
#include "qelpre/genmec.h"
#include "diviva/physchem/balance.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/mechorder.h"
#include "qelpre/input/mechrefused.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/written.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/keywords.h"

namespace qelpre {

namespace {
namespace fortio = diviva::fortio;

const std::array<std::string, kThirdBodySymbols>& symbols() {
  static const std::array<std::string, kThirdBodySymbols> s = [] {
    std::array<std::string, kThirdBodySymbols> out;
    for (int i = 0; i < kThirdBodySymbols; ++i)
      out[static_cast<std::size_t>(i)] = mech::field(std::string(diviva::kThirdBodyNames[static_cast<std::size_t>(i)]), 0, 8);
    return out;
  }();
  return s;
}

// Single-precision 10^-6 raised to an integer power in single precision.
float micro_power(int n) {
  const float x = 1.0e-6f;
  float p = 1.0f;
  for (int i = 0; i < n; ++i) p = p * x;
  return p;
}

constexpr int kMaxInertListed = 40;

// A units keyword of the widespread mechanism format among the words right
// after the first word of the heading line (words separated by blanks, any
// case; the run of keywords ends at the first other word, so a title after
// them is not read) that names units other than cm, mol, s and kJ/mol, and
// the column it begins in (from 1); an empty word if none.
struct UnitsWord {
  std::string word;
  std::size_t column = 0;
};
UnitsWord foreign_units(std::string_view heading) {
  static constexpr std::string_view kForeign[] = {"CAL/MOLE", "KCAL/MOLE", "JOULES/MOLE", "KELVINS", "EVOLTS",
                                                  "MOLECULES"};
  static constexpr std::string_view kOwn[] = {"KJOULES/MOLE", "MOLES"};
  auto is = [](std::string_view word, std::string_view u) {
    return word.size() == u.size() && mech::same(static_cast<int>(u.size()), word, u);
  };
  std::size_t pos = heading.find(' ');
  while (pos != std::string_view::npos) {
    const std::size_t from = heading.find_first_not_of(' ', pos);
    if (from == std::string_view::npos) break;
    pos = heading.find(' ', from);
    const std::string_view word = heading.substr(from, pos == std::string_view::npos ? pos : pos - from);
    bool own = false;
    for (std::string_view u : kForeign) {
      if (is(word, u)) return {std::string(word), from + 1};
    }
    for (std::string_view u : kOwn) own = own || is(word, u);
    if (!own) break;
  }
  return {};
}

// Pair codes of the reactions: 1 a reaction on its own, 2 and 3 the
// forward and reverse reaction of a pair (a reaction followed by its exact
// reverse), negative for a reaction flagged for sensitivity analysis.
void mark_pairs(int nr, const diviva::Array2<int>& srt, const int* isens, const std::vector<char>& generated,
                diviva::Array1<int>& irv) {
  if (nr >= 1) irv(1) = 0;
  for (int i = 2; i <= nr; ++i) {
    irv(i) = 0;
    // A reaction that already closes a pair does not open another one (a
    // repeated reversible reaction would otherwise chain three reactions).
    bool pair = irv(i - 1) != 2 && irv(i - 1) != 4;
    for (int k = 1; k <= 3 && pair; ++k) pair = srt(k, i) == srt(k + 3, i - 1) && srt(k + 3, i) == srt(k, i - 1);
    if (pair) {
      // A pair of one-way reactions written in the mechanism is told from a
      // reversible reaction and the reverse made here (whose rate the
      // engine checks against the equilibrium constant).
      const bool written = generated[static_cast<std::size_t>(i - 1)] == 0;
      irv(i) = written ? 4 : 2;
      irv(i - 1) = written ? 3 : 1;
    }
  }
  for (int i = 1; i <= nr; ++i) {
    irv(i) += 1;
    if (isens[i - 1] == 1) irv(i) = -irv(i);
  }
}

// The pairs of forward and reverse reactions in the listing, five a line.
void list_pairs(int lunit, int nr, const diviva::Array1<int>& irv) {
  std::vector<int> first;
  for (int i = 1; i <= nr; ++i) {
    if (diviva::pair_code::pair_role(irv(i)) == diviva::pair_code::kForward) first.push_back(i);
  }
  if (first.empty()) return;
  fortio::write(lunit, "(' ','   Pairs of forward and reverse reactions:  ')");
  for (std::size_t p = 0; p < first.size(); p += 5) {
    const std::size_t q = std::min(first.size(), p + 5);
    std::vector<fortio::OutArg> items;
    for (std::size_t j = p; j < q; ++j) {
      items.emplace_back("(");
      items.emplace_back(first[j]);
      items.emplace_back(",");
      items.emplace_back(first[j] + 1);
      items.emplace_back(")");
    }
    mech::write_list(lunit, "('      ',5(A1,I4,A1,I4,A1,3X))", items);
  }
}

// Number of third-body symbols in use: the highest slot a reaction names,
// 2 at least.
int third_bodies_in_use(int nr, int ns, const diviva::Array2<int>& srt) {
  std::array<bool, kThirdBodySymbols + 1> used{};
  for (int i = 1; i <= nr; ++i) {
    for (int k = 1; k <= 6; ++k) {
      const int s = srt(k, i) - ns;
      if (s >= 2 && s <= kThirdBodySymbols) used[static_cast<std::size_t>(s)] = true;
    }
  }
  int nm = 2;
  for (int s = 2; s <= kThirdBodySymbols; ++s) {
    if (used[static_cast<std::size_t>(s)]) nm = s;
  }
  return nm;
}

// Inert species (in no reaction), flagged in `inert`, counted and listed.
// False, with the message, when there are more than the listing holds:
// the line of the SPECIES block that holds the first inert species beyond
// them (with `places`, gensym's places of the species).
bool mark_inert(int lunit, int ns, int nr, const std::string* nsymb, const diviva::Array2<int>& G,
                const diviva::Array2<int>& H, int* inert, int& ninert, const SpeciesPlace* places) {
  std::vector<std::string> inames;
  int beyond = 0;  // the first inert species beyond the list, 1-based
  for (int i = 1; i <= ns; ++i) {
    bool in = true;
    for (int m = 1; m <= nr && in; ++m) in = G(m, i) == 0 && H(m, i) == 0;
    inert[i - 1] = in ? 1 : 0;
    if (in) inames.push_back(mech::field(nsymb[i - 1], 0, 8));
    if (in && beyond == 0 && static_cast<int>(inames.size()) > kMaxInertListed) beyond = i;
  }
  ninert = static_cast<int>(inames.size());
  if (ninert > kMaxInertListed) {
    fortio::write(lunit, "('1',5X,'ERROR - ',I5,' INERT SPECIES, AT MOST ',I3,' ARE ALLOWED')",
                  {ninert, kMaxInertListed});
    if (places != nullptr) write_species_place(lunit, places[beyond - 1]);
    fortio::write(lunit,
                  "(6X,'the species above is inert species no.',I4,' (in the order of the SPECIES block): ',"
                  "'an inert species stands in no reaction of the mechanism, and a run takes at most ',I0,"
                  "' of them; leave out of the SPECIES block the inert species the run does not need')",
                  {kMaxInertListed + 1, kMaxInertListed});
    return false;
  }
  if (ninert == 0) {
    fortio::write(lunit, "(' ',7X,'NO INERT SPECIES')");
  } else {
    fortio::write(lunit, "(' ',7X,'INERT SPECIES : ',5(A8,1X))", {inames});
    for (int i = 1; i <= ns - ninert; ++i) {
      if (inert[i - 1] == 1)
        fortio::write(lunit, "(' ',1X,'WARNING: INERT SPECIES ',A8,' NOT AT END OF LIST')",
                      {mech::field(nsymb[i - 1], 0, 8)});
    }
  }
  return true;
}


}  // namespace

const std::string& third_body_symbol(int s) { return symbols()[static_cast<std::size_t>(s - 1)]; }

void istdec(const int* irec, int* isort, int icin) {
  for (int k = 0; k < 12; ++k) isort[k] = irec[k];
  const int half = icin == 1 ? 6 : 3;
  for (int start = 0; start < 2 * half; start += half) {
    for (int i = start; i < start + half - 1; ++i) {
      for (int j = i + 1; j < start + half; ++j) {
        if (isort[i] < isort[j]) std::swap(isort[i], isort[j]);
      }
    }
  }
}

double mxirpr() {
  volatile double eps = 1.0;
  volatile double sum = 2.0;
  while (sum > 1.0) {
    eps = eps / 2.0;
    sum = 1.0 + eps;
  }
  return 2.0 * eps;
}

Mechanism::Mechanism(int nrmax_, int nrimax_, int ninert_capacity)
    : nrmax(nrmax_),
      nrimax(nrimax_),
      ireac(static_cast<std::size_t>(12) * nrmax_),
      ireacs(static_cast<std::size_t>(12) * nrmax_),
      a(static_cast<std::size_t>(nrmax_)),
      b(static_cast<std::size_t>(nrmax_)),
      e(static_cast<std::size_t>(nrmax_)),
      ext(static_cast<std::size_t>(3) * nrmax_),
      iarrh(static_cast<std::size_t>(nrmax_)),
      istick(static_cast<std::size_t>(nrmax_)),
      ivtsp(static_cast<std::size_t>(nrmax_)),
      fall(static_cast<std::size_t>(8) * nrmax_),
      inert(static_cast<std::size_t>(ninert_capacity)),
      irever(static_cast<std::size_t>(nrmax_)),
      isens(static_cast<std::size_t>(nrmax_)),
      nrvec(static_cast<std::size_t>(3) * nrimax_) {}

void genmec(int icin, int ns, int ns2, std::string* nsymb, MechanismWalk& text, int lunit, int punit, const Thermo& thermo,
            Mechanism& m, bool& goon, int test, int nomech, int tso, int revsim, const SpeciesPlace* places) {
  // The mechanism's vectors under the names of the step.
  const int nrmax = m.nrmax, nrimax = m.nrimax;
  int* ireac = m.ireac.data();
  int* ireacs = m.ireacs.data();
  double* a = m.a.data();
  double* b = m.b.data();
  double* e = m.e.data();
  double* ext = m.ext.data();
  int* iarrh = m.iarrh.data();
  int* istick = m.istick.data();
  int* ivtsp = m.ivtsp.data();
  double* fall = m.fall.data();
  int* inert = m.inert.data();
  int* irever = m.irever.data();
  int* isens = m.isens.data();
  int* nrvec = m.nrvec.data();
  std::vector<int>& g = m.g;
  std::vector<int>& h = m.h;
  int& nr = m.nr;
  int& nm = m.nm;
  int& ninert = m.ninert;
  bool& falloff = m.falloff;
  using diviva::Array1;
  using diviva::Array2;
  // 1. Clear the per-reaction arrays; third-body symbols behind the species.
  std::fill(fall, fall + 8 * static_cast<std::ptrdiff_t>(nrmax), 0.0);
  std::fill(ext, ext + 3 * static_cast<std::ptrdiff_t>(nrmax), 0.0);
  std::fill(ireac, ireac + 12 * static_cast<std::ptrdiff_t>(nrmax), 0);
  std::fill(ireacs, ireacs + 12 * static_cast<std::ptrdiff_t>(nrmax), 0);
  std::fill(a, a + nrmax, 0.0);
  std::fill(b, b + nrmax, 0.0);
  std::fill(e, e + nrmax, 0.0);
  std::fill(iarrh, iarrh + nrmax, 0);
  std::fill(istick, istick + nrmax, 0);
  std::fill(ivtsp, ivtsp + nrmax, 0);
  std::fill(isens, isens + nrmax, 0);
  std::fill(irever, irever + nrmax, 0);
  goon = true;
  nr = 0;
  ninert = 0;
  nm = kThirdBodySymbols;
  for (int s = 1; s <= kThirdBodySymbols; ++s) nsymb[ns + s - 1] = third_body_symbol(s);

  if (icin != 0) {
    fortio::write(lunit, "('1',5X,'ERROR - SURFACE MECHANISMS (KIND ',I2,') ARE NOT SUPPORTED')", {icin});
    goon = false;
    return;
  }

  Array2<int> rec(ireac, 12, nrmax);
  Array2<int> srt(ireacs, 12, nrmax);
  Array2<double> xt(ext, 3, nrmax);
  Array2<double> fo(fall, 8, nrmax);

  text.rewind();
  if (text.unreadable() != 0) {
    fortio::write(lunit, "('0',5X,'ERROR - ',A)", {text.unread_text()});
    goon = false;
    return;
  }
  if (!mechanism_in_order(text, lunit)) {
    goon = false;
    return;
  }

  // 2. Heading.
  std::string line;
  for (;;) {
    if (!text.next(line)) {
      fortio::write(lunit, "('1',5X,' no mechanism available (string \"MECH\" not found)')");
      fortio::write(lunit,
                    "(6X,'ERROR - ',A,' holds no line beginning with MECH: write the heading MECHANISM on a line of ',"
                    "'its own before the first reaction')",
                    {text.file()});
      goon = false;
      return;
    }
    if (mech::mechanism_heading(line) == "MECH") break;
    fortio::write(lunit, "(' ',A72)", {std::string_view(line).substr(0, 72)});
  }

  // Units keywords of other mechanism formats on the heading line: the
  // reaction lines are always read in cm, mol, s and kJ/mol, so a mechanism
  // written in other units would run with rates off by orders of magnitude.
  if (const UnitsWord unit = foreign_units(line); !unit.word.empty()) {
    fortio::write(lunit,
                  "('1',5X,'ERROR - UNITS KEYWORD ',A,' ON THE MECHANISM HEADING: ','THE REACTION LINES ARE READ ',"
                  "'WITH A IN CM, MOL, S AND E IN KJ/MOL',/,6X,A)",
                  {unit.word, std::string_view(line).substr(0, 72)});
    fortio::write(lunit,
                  "(6X,A,', columns ',I0,'-',I0,': convert A and E of the reactions from the units it names to cm, ',"
                  "'mol, s and kJ/mol, and leave out the keyword')",
                  {text.where(), unit.column, unit.column + unit.word.size() - 1});
    goon = false;
    return;
  }

  // 3. Listing heading.
  const bool listing = !(tso != 0 && nomech != 0);
  if (tso == 0) {
    fortio::write(lunit,
                  "(' ',7X,A60,25('.'),6X,'A',9X,'T-Exp.',8X,'E',/,94X,'(cm,mol,s)',6X,'(-)',6X,'(kJ/mol)')",
                  {mech::field(line, 0, 60)});
  } else if (nomech != 0) {
    fortio::write(lunit, "(' ',7X,A40,/,' ',7X,'(Output suppressed, if -TSO -)')", {mech::field(line, 0, 40)});
  } else {
    fortio::write(lunit, "(' ',7X,A40,9('.'),3X,'A',5X,'T-Exp.',2X,'E',/,' ',55X,'(cm,mol,s)',5X,'(kJ/mol)')",
                  {mech::field(line, 0, 40)});
  }

  // The rate law of reaction n from the mechanism's vectors, and back.
  auto rate_of = [&](int n) {
    RateLaw r{.a = a[n - 1], .b = b[n - 1], .e = e[n - 1], .iarrh = iarrh[n - 1]};
    for (int k = 1; k <= 3; ++k) r.ext[static_cast<std::size_t>(k - 1)] = xt(k, n);
    return r;
  };
  auto set_rate = [&](int n, const RateLaw& r) {
    a[n - 1] = r.a;
    b[n - 1] = r.b;
    e[n - 1] = r.e;
    for (int k = 1; k <= 3; ++k) xt(k, n) = r.ext[static_cast<std::size_t>(k - 1)];
    iarrh[n - 1] = r.iarrh;
  };
  auto store = [&](int n, const Reaction& r) {
    for (int k = 1; k <= 12; ++k) rec(k, n) = r.rec[static_cast<std::size_t>(k - 1)];
    set_rate(n, r.rate);
    for (int k = 1; k <= 8; ++k) fo(k, n) = r.fall[static_cast<std::size_t>(k - 1)];
    istick[n - 1] = r.istick;
    ivtsp[n - 1] = r.ivtsp;
    if (m.where.size() < static_cast<std::size_t>(n + 1)) m.where.resize(static_cast<std::size_t>(n + 1));
    m.where[static_cast<std::size_t>(n - 1)] = r.at;
    m.where[static_cast<std::size_t>(n)] = r.at;  // its reverse, when one is made
  };
  auto list = [&](int n) {
    bool ok = true;
    mximan(nsymb, rec.at(1, n), lunit, n, rate_of(n), fo.at(1, n), ok, test, tso, nomech, icin);
  };
  // The first kListedDuplicates pairs of equal reactions are listed, the
  // rest counted: a mechanism of one reaction repeated thousands of times
  // would otherwise list millions of pairs.
  constexpr long long kListedDuplicates = 100;
  long long nduplicates = 0;
  // The reactions read so far by their sorted record: the equal ones of a
  // reaction are found without comparing it with every reaction before it.
  std::map<std::array<int, 6>, std::vector<int>> by_record;
  // The reverses generated here (their pairs are told from pairs of one-way
  // reactions written in the mechanism).
  std::vector<char> generated(static_cast<std::size_t>(std::max(nrmax, 1)), 0);
  // Where reaction k stands in the mechanism text: the line that holds its
  // rate, or the line whose reverse it is.
  auto place = [&](int k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const std::string at = i < m.where.size() ? m.where[i] : std::string();
    return generated[i] != 0 ? "the reverse of " + at : at;
  };
  auto duplicates = [&](int n) {
    std::array<int, 6> key{};
    for (int k = 1; k <= 6; ++k) key[static_cast<std::size_t>(k - 1)] = srt(k, n);
    std::vector<int>& equal = by_record[key];
    if (nduplicates >= kListedDuplicates) {
      nduplicates += static_cast<long long>(equal.size());
    } else {
      for (const int j : equal)
        if (++nduplicates <= kListedDuplicates) {
          fortio::write(lunit, "('0',7X,'WARNING:    REACTION ',A,' IS EQUAL TO REACTION ',A)",
                        {diviva::count_field(n, 3), diviva::count_field(j, 3)});
          // The numbers count the generated reverses too: the lines name
          // the two reactions in the mechanism text.
          // One line each, within the 80 columns of option TSO.
          fortio::write(lunit, "(20X,'(reaction ',I0,': ',A,';',/,21X,'reaction ',I0,': ',A,')')",
                        {n, place(n), j, place(j)});
        }
    }
    equal.push_back(n);
  };
  auto unlisted_duplicates = [&] {
    if (nduplicates > kListedDuplicates)
      fortio::write(lunit, "('0',7X,'WARNING:    ',I10,' FURTHER PAIRS OF EQUAL REACTIONS NOT LISTED')",
                    {nduplicates - kListedDuplicates});
  };
  auto too_many = [&](const std::string& at) {
    fortio::write(lunit,
                  "('1',5X,'ERROR - MORE THAN ',I5,' REACTIONS (GENERATED REVERSE REACTIONS INCLUDED)')",
                  {nrmax});
    fortio::write(lunit,
                  "(6X,A,': the reaction beyond them (a reversible reaction counts twice): write fewer reactions, ',"
                  "'or > for = where the reverse is not needed')",
                  {at});
    // The run's limit is what qelsim runs.
    if (nrmax == diviva::kMaxRateReactions)
      fortio::write(lunit,
                    "(6X,'qelsim runs at most ',I0,' species and ',I0,' reactions (a reversible reaction counting ',"
                    "'twice)')",
                    {diviva::kMaxSpecies, diviva::kMaxRateReactions});
    goon = false;
  };

  // 4. Reactions.  The reverses made here are marked in `generated`.
  int n = 1;
  for (;;) {
    Reaction r;
    bool iend = false;
    inimin(ns, ns2, kThirdBodySymbols, nsymb, text, lunit, r, goon, test, tso, iend, icin);
    if (!goon) {
      // The later lines of the reactions, of the COLL and of the COMP block,
      // in the same run.
      int named = mech::more_refused_lines(text, lunit, 1);
      named = more_refused_efficiency_lines(text, lunit, nsymb + ns, kThirdBodySymbols, named);
      more_refused_complex_lines(text, lunit, named);
      return;
    }
    if (iend) {
      nr = n - 1;
      unlisted_duplicates();
      break;
    }
    if (n > nrmax || (r.irev && n + 1 > nrmax)) {
      too_many(r.at);
      return;
    }
    store(n, r);
    if (listing) list(n);
    isens[n - 1] = r.isens;
    istdec(rec.at(1, n), srt.at(1, n), icin);
    duplicates(n);
    if (!r.irev) {
      ++n;
      continue;
    }

    // Reverse reaction n+1.
    const int m = n + 1;
    generated[static_cast<std::size_t>(m - 1)] = 1;
    int& code = iarrh[n - 1];
    if (revsim != 0) {
      if (code == 0) code = 3;
      if (code == 2) falloff = true;
      iarrh[m - 1] = -code;
    } else if (code == 2) {
      iarrh[m - 1] = -2;
      falloff = true;
    } else {
      RateLaw reverse;
      inimrp(ns, lunit, rate_of(n), thermo, srt.at(1, n), reverse, goon, test, tso, icin);
      set_rate(m, reverse);
      // A forward rate that vanishes or overflows in the fit window leaves
      // no reverse parameters that the problem file could carry.
      if (!std::isfinite(a[m - 1]) || !std::isfinite(e[m - 1])) {
        fortio::write(lunit,
                      "(1H0,5X,'ERROR - REVERSE REACTION',I6,' OF REACTION',I6,' CANNOT BE FITTED: THE FORWARD RATE',"
                      "' OVER THE EQUILIBRIUM CONSTANT IS 0 OR BEYOND THE RANGE OF NUMBERS',/,6X,"
                      "'IN THE FIT WINDOW (A = ',A,' CM,MOL,S   E = ',A,' KJ/MOL)',/,6X,"
                      "A,': the reaction; check A and E (A in cm, mol, s; E in kJ/mol) and the fort.9 records of its ',"
                      "'species, where a slipped exponent (E+01 for E-01) makes the equilibrium constant 0 or infinite; ',"
                      "'with both right, write > for = and the reverse as a reaction of its own')",
                      {m, n, written::value(a[n - 1]), written::value(e[n - 1] / 1000.0), r.at});
        goon = false;
        return;
      }
    }
    if (revsim == 0) ivtsp[m - 1] = ivtsp[n - 1];
    istick[m - 1] = 0;
    isens[m - 1] = isens[n - 1];
    for (int k = 1; k <= 3; ++k) {
      srt(k, m) = srt(k + 3, n);
      srt(k + 3, m) = srt(k, n);
      rec(k, m) = rec(k + 3, n);
      rec(k + 3, m) = rec(k, n);
    }
    if (listing) list(m);
    duplicates(m);
    n += 2;
  }

  // 5. Pair codes.
  fortio::write(lunit, "(' ',2X)");
  Array1<int> irv(irever, std::max(nr, 1));
  mark_pairs(nr, srt, isens, generated, irv);

  // 6. Pairs in the listing.
  if (listing) list_pairs(lunit, nr, irv);

  // 7. Third bodies in use.
  nm = third_bodies_in_use(nr, ns, srt);

  // 8. Educt and product matrices.
  const int ncol = ns + nm;
  g.assign(static_cast<std::size_t>(nr) * static_cast<std::size_t>(ncol), 0);
  h.assign(static_cast<std::size_t>(nr) * static_cast<std::size_t>(ncol), 0);
  Array2<int> G(g.data(), std::max(nr, 1), ncol);
  Array2<int> H(h.data(), std::max(nr, 1), ncol);
  for (int i = 1; i <= nr; ++i) {
    for (int k = 1; k <= 3; ++k) {
      if (srt(k, i) > 0) G(i, srt(k, i)) -= 1;
      if (srt(k + 3, i) > 0) H(i, srt(k + 3, i)) += 1;
    }
  }

  // 9. Inert species.
  if (!mark_inert(lunit, ns, nr, nsymb, G, H, inert, ninert, places)) {
    goon = false;
    return;
  }

  // 10. Third-body balance.
  for (int i = 1; i <= nr; ++i) {
    for (int k = ns + 1; k <= ns + nm; ++k) {
      if (G(i, k) + H(i, k) != 0) {
        fortio::write(lunit, "('1',5X,'THIRD BODIES NOT BALANCED IN REACTION',A)", {diviva::count_field(i, 3)});
        goon = false;
        return;
      }
    }
  }

  // 11. A from cm, mol, s to m, mol, s.
  for (int i = 1; i <= nr; ++i) {
    int neduct = 0;
    for (int k = 1; k <= ncol; ++k) neduct -= G(i, k);
    const float f = micro_power(neduct - 1);
    a[i - 1] = a[i - 1] * static_cast<double>(f);
  }

  // 12. Problem file.
  diviva::fort3::write(punit, diviva::fort3::kReactionCount, {nr});
  diviva::fort3::write(punit, diviva::fort3::kThirdBodyCount, {nm});
  for (int i = 1; i <= nr; ++i) {
    diviva::fort3::write(punit, diviva::fort3::kReaction,
                  {srt(1, i), srt(2, i), srt(3, i), srt(4, i), srt(5, i), srt(6, i), a[i - 1], b[i - 1], e[i - 1],
                   iarrh[i - 1], xt(1, i), xt(2, i), xt(3, i)});
    diviva::fort3::write(punit, diviva::fort3::kFallOff,
                  {fo(1, i), fo(2, i), fo(3, i), fo(4, i), fo(5, i), fo(6, i), fo(7, i), fo(8, i)});
  }
  Array2<int> tri(nrvec, 3, std::max(nrimax, 1));
  int nrins = 0;
  for (int i = 1; i <= ns; ++i) {
    for (int m = 1; m <= nr; ++m) {
      const int d = G(m, i) + H(m, i);
      if (d == 0) continue;
      if (nrins + 1 > nrimax) {
        fortio::write(lunit, "(' ',' NRINS( = ',I3,') >  NRIMAX     ',/,'     ----->  CHECK DIMENSION OF NRVEC  ')",
                      {nrins + 1, nrimax});
        goon = false;
        return;
      }
      ++nrins;
      tri(1, nrins) = i;
      tri(2, nrins) = m;
      tri(3, nrins) = d;
    }
  }
  diviva::fort3::write(punit, diviva::fort3::kPointerCount, {nrins});
  // Without triples the write still makes its one (empty) record, which the
  // engine's reader consumes as the triple record.
  diviva::fort3::write(punit, diviva::fort3::kPointers, {std::span<const int>(nrvec, 3 * static_cast<std::size_t>(nrins))});
  diviva::fort3::write(punit, diviva::fort3::kPairFlags, {std::span<const int>(irever, static_cast<std::size_t>(nr))});
  diviva::fort3::write(punit, diviva::fort3::kInertSpecies, {ninert});
}

bool elebal(int ns, int nr, int ne, const std::string* nsymb, const std::string* syme, const int* ncompe, int ldc,
            const int* ireac, const int* g, const int* h, const int* irever, int lunit,
            const std::vector<std::string>* where) {
  if (nr < 1) return true;
  const diviva::Array2<const int> NCOMPE(ncompe, ldc, std::max(ne, 1));
  const diviva::Array2<const int> G(g, nr, std::max(ns, 1));
  const diviva::Array2<const int> H(h, nr, std::max(ns, 1));
  const diviva::Array2<const int> rec(ireac, 12, nr);
  auto name = [&](int k) {
    std::string s = mech::field(nsymb[k - 1], 0, 8);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  constexpr int kListed = 100;
  int nbad = 0;
  bool previous_bad = false;
  for (int m = 1; m <= nr; ++m) {
    std::string atoms;
    const auto count = [&](int i) { return std::pair<int, int>(-G(m, i), H(m, i)); };
    const auto composition = [&](int i, int j) { return static_cast<double>(NCOMPE(i, j)); };
    for (const diviva::ElementImbalance& x : diviva::element_imbalances(ns, ne, count, composition)) {
      std::string sym = mech::field(syme[x.element - 1], 0, 2);
      sym.erase(sym.find_last_not_of(' ') + 1);
      atoms += fortio::write_string("(2X,A,I3,' ->',I3)",
                                    {sym, static_cast<int>(x.educts), static_cast<int>(x.products)});
    }
    // Species without any element composition carry no atoms at all.
    const bool bad = !atoms.empty();
    // The generated reverse of an unbalanced reaction is not listed again.
    const bool reverse_of_listed = bad && previous_bad && std::abs(irever[m - 1]) == 3;
    previous_bad = bad;
    if (!bad || reverse_of_listed) continue;
    if (++nbad > kListed) continue;
    std::string eq;
    for (int k = 1; k <= 6; ++k) {
      const int s = rec(k, m);
      if (k == 4) eq += " ->";
      if (s == 0) continue;
      if (!eq.empty() && k != 4 && eq.back() != '>') eq += " +";
      eq += " " + name(s);
    }
    fortio::write(lunit, "(1H0,5X,'ERROR - ELEMENTS NOT BALANCED IN REACTION',I6,' :',A,'   (ATOMS OF EDUCTS ',"
                         "'-> PRODUCTS:',A,')')",
                  {m, eq, atoms});
    if (where != nullptr && static_cast<std::size_t>(m) <= where->size() && !(*where)[static_cast<std::size_t>(m - 1)].empty())
      fortio::write(lunit, "(6X,A,': the reaction; correct a species or the reaction so that each element keeps its atoms')",
                    {(*where)[static_cast<std::size_t>(m - 1)]});
  }
  if (nbad > kListed)
    fortio::write(lunit, "(1H ,5X,'ERROR - ',I10,' FURTHER REACTIONS NOT BALANCED')", {nbad - kListed});
  return nbad == 0;
}

}  // namespace qelpre
