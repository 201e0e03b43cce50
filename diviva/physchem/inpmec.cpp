// Reader of the mechanism section of the problem file into the integer and
// real mechanism stores, the set-up that follows it, and the reaction listing.

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "diviva/problem/pairs.h"
#include "diviva/problem/third_bodies.h"
#include "diviva/physchem/balance.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/count_field.h"
#include "diviva/util/pages.h"

namespace diviva {

namespace {

// The counts as the listing echoes them.
constexpr const char* kCount = "(I5,9X,I5)";
constexpr const char* kEchoReals = "(' ',11X,5(1PE11.4,1X)/(12X,5(1PE11.4,1X)))";

void error_frame(int nfile6) {
  for (int j = 0; j < 3; ++j) fortio::write(nfile6, "(' ','++++++      ERROR IN -INPMEC-      ++++++')");
}

void integer_store_too_small(int nfile6, long long need, int lireac, int& ierr) {
  fortio::write(nfile6,
                "('   NOT ENOUGH SPACE PROVIDED FOR IREAC',/,'NEEDIR=',I10,'   LIREAC=',I10,"
                "'     ----->  CHECK DIMENSION OF IREAC  ')",
                {need, lireac});
  ierr = kInpmecIntegerStoreTooSmall;
  error_frame(nfile6);
}

void real_store_too_small(int nfile6, long long need, int lrreac, int& ierr) {
  fortio::write(nfile6,
                "('  NEEDED STORAGE FOR RREAC(',I6,') EXCEEDS GIVEN SPACE(',I6,')',/,"
                "'     ----->  CHECK DIMENSION OF RREAC  ')",
                {need, lrreac});
  ierr = kInpmecRealStoreTooSmall;
  error_frame(nfile6);
}

void invalid(int nfile6, int& ierr) {
  ierr = kInpmecInvalidCounts;
  error_frame(nfile6);
}

bool unreadable(fortio::IoStat st, int nfile6, const char* what, int& ierr) {
  if (st == fortio::IoStat::ok) return false;
  fortio::write(nfile6, "(' ','++++++  CANNOT READ THE ',A,' RECORDS OF THE PROBLEM FILE (',A,')  ++++++')",
                {what, st == fortio::IoStat::end ? "END OF FILE" : "INVALID RECORD"});
  fortio::write(nfile6, "(' ',6X,A)", {fort3::refusal()});
  ierr = kInpmecUnreadable;
  error_frame(nfile6);
  return true;
}

// The place of field `field` (from 0, on all lines) of record `r`, whose
// last line is `last_line`, after a message that refuses its value.
void place(int nfile6, int nfile3, const fort3::Record& r, long long last_line, std::size_t field) {
  const std::vector<fortio::FieldPlace> places = fortio::field_places_all(r.format);
  const fortio::FieldPlace& p = places.at(field);
  fortio::write(nfile6, "(' ',6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,', COLUMNS',I4,'-',I4,')')",
                {std::string(r.name), last_line - (places.back().record - p.record), fortio::file_name(nfile3),
                 p.first, p.last});
}

// The fields of the reaction records a type code gives no meaning, which
// the preprocessor writes as 0: the extra values (fields 10-12 of
// REACTION) of an Arrhenius reaction (codes 0 and 3) and of a fall-off
// reaction, the fall-off data of every reaction but a fall-off one.
bool extra_values_used(int code) { return code == 1 || code == 4 || code < 0; }
bool falloff_used(int code) { return code == 2; }

std::string name8(const std::string& s) {
  std::string n = s.substr(0, 8);
  n.resize(8, ' ');
  return n;
}

}  // namespace

void inpmec(int ns, std::string* symb, int nfile3, int /*nfil10*/, int nfile6, int iprint, int& ierr, Bnreac& bn,
            Bireac& bi, Brreac& br, const ElementComposition* elements) {
  // The block members under their own names: counts, capacities, stores and
  // region start pointers.
  int &nr = bn.nr, &nm = bn.nm, &ng = bn.ng, &ninert = bn.ninert;
  const int ntab = bn.ntab;
  const int lireac = bi.lireac;
  int* const ireac = bi.ireac;
  int &iprev = bi.iprev, &iptyp = bi.iptyp, &ipedu = bi.ipedu, &ipprd = bi.ipprd, &ipsto = bi.ipsto;
  const int lrreac = br.lrreac;
  double* const rreac = br.rreac;
  int &ipa = br.ipa, &ipb = br.ipb, &ipe = br.ipe, &ipx1 = br.ipx1, &ipx2 = br.ipx2, &ipx3 = br.ipx3;
  int &ipeff = br.ipeff, &iptab = br.iptab;
  int &ipf1 = br.ipf1, &ipf2 = br.ipf2, &ipf3 = br.ipf3, &ipf4 = br.ipf4, &ipf5 = br.ipf5, &ipf6 = br.ipf6,
      &ipf7 = br.ipf7, &ipf8 = br.ipf8;

  const bool echo = iprint >= 2;
  ierr = kInpmecOk;

  // Counts.
  if (unreadable(fort3::read(nfile3, fort3::kReactionCount, {nr}), nfile6, "REACTION COUNT", ierr)) return;
  if (echo) fortio::write(nfile6, kCount, {nr});
  if (unreadable(fort3::read(nfile3, fort3::kThirdBodyCount, {nm}), nfile6, "THIRD-BODY COUNT", ierr)) return;
  if (echo) fortio::write(nfile6, kCount, {nm});
  if (nr < 0 || nm < 0) {
    fortio::write(nfile6, "(' ','INVALID COUNTS IN THE MECHANISM SECTION: NR =',I8,'   NM =',I8)", {nr, nm});
    invalid(nfile6, ierr);
    return;
  }
  // The third-body names are stored behind the species names, where the
  // caller keeps room for kMaxThirdBodies + 1 of them.
  if (nm > kMaxThirdBodies) {
    fortio::write(nfile6, "(' ','FILE ',A,', RECORD THIRD-BODY COUNT: NM =',I11,' EXCEEDS THE LIMIT OF',I5)",
                  {fortio::file_name(nfile3), nm, kMaxThirdBodies});
    invalid(nfile6, ierr);
    return;
  }
  if (nr > kMaxRateReactions) {
    fortio::write(nfile6,
                  "(' ','NUMBER OF REACTIONS (',I8,') EXCEEDS THE LIMIT OF THE RATE ROUTINES (',I5,')',/,"
                  "'     ----->  REDUCE THE MECHANISM  ')",
                  {nr, kMaxRateReactions});
    fortio::write(nfile6,
                  "(' ','FILE ',A,', RECORD REACTION COUNT: qelsim runs at most ',I0,' reactions, a reversible ',"
                  "'reaction counting twice: write fewer reactions in the mechanism (or > for = where the reverse ',"
                  "'is not needed) and make the problem file again with qelpre')",
                  {fortio::file_name(nfile3), kMaxRateReactions});
    ierr = kInpmecTooManyReactions;
    error_frame(nfile6);
    return;
  }

  // Region start positions.
  ipedu = 1;
  ipprd = 3 * nr + 1;
  iptyp = 6 * nr + 1;
  ipsto = 7 * nr + 2;
  ipa = 1;
  ipb = nr + 1;
  ipe = 2 * nr + 1;
  ipx1 = 3 * nr + 1;
  ipx2 = 4 * nr + 1;
  ipx3 = 5 * nr + 1;
  ipeff = 6 * nr + 1;
  const long long nsnm = static_cast<long long>(ns) * nm;
  ipf1 = static_cast<int>(6 * nr + 1 + nsnm);
  ipf2 = ipf1 + nr;
  ipf3 = ipf1 + 2 * nr;
  ipf4 = ipf1 + 3 * nr;
  ipf5 = ipf1 + 4 * nr;
  ipf6 = ipf1 + 5 * nr;
  ipf7 = ipf1 + 6 * nr;
  ipf8 = ipf1 + 7 * nr;

  // Capacities, checked before anything is stored.
  if (7LL * nr + 1 > lireac) {
    integer_store_too_small(nfile6, 7LL * nr + 1, lireac, ierr);
    return;
  }
  const long long ptab = ipeff + nsnm;
  if (ptab - 1 > lrreac) {
    real_store_too_small(nfile6, ptab - 1, lrreac, ierr);
    return;
  }
  if (ptab + static_cast<long long>(std::max(ntab, 8)) * nr > lrreac) {
    real_store_too_small(nfile6, ptab + static_cast<long long>(ntab) * nr, lrreac, ierr);
    return;
  }
  iptab = static_cast<int>(ptab);
  // The stores fill from their start: their pages in one call each.
  map_for_writing(rreac, sizeof(double) * static_cast<std::size_t>(ptab - 1 + static_cast<long long>(std::max(ntab, 8)) * nr));
  map_for_writing(ireac, sizeof(int) * static_cast<std::size_t>(7 * nr + 1));

  // Reactions: slots, parameters, type code, extra and fall-off values; the
  // last line of each reaction's REACTION record, for the messages.
  const int maxslot = ns + nm + 1;
  std::vector<long long> reaction_line(static_cast<std::size_t>(nr));
  for (int m = 0; m < nr; ++m) {
    int slots[6] = {};
    double abe[3] = {}, xx[3] = {}, ff[8] = {};
    int code = 0;
    if (unreadable(fort3::read(nfile3, fort3::kReaction,
                                {std::span<int>(slots), std::span<double>(abe), code, std::span<double>(xx)}),
                   nfile6, "REACTION", ierr))
      return;
    const long long line = fortio::record_number(nfile3);
    reaction_line[static_cast<std::size_t>(m)] = line;
    for (int j = 0; j < 6; ++j) {
      if (slots[j] < 0 || slots[j] > maxslot) {
        fortio::write(nfile6, "(' ','REACTION',I6,': SLOT INDEX',I8,' OUTSIDE 0 ..',I6)", {m + 1, slots[j], maxslot});
        place(nfile6, nfile3, fort3::kReaction, line, static_cast<std::size_t>(j));
        invalid(nfile6, ierr);
        return;
      }
    }
    if (code > 4) {
      fortio::write(nfile6, "(' ','REACTION',I6,': UNKNOWN RATE TYPE CODE',I8)", {m + 1, code});
      place(nfile6, nfile3, fort3::kReaction, line, 9);
      invalid(nfile6, ierr);
      return;
    }
    if (!extra_values_used(code))
      for (std::size_t j = 0; j < 3; ++j)
        if (unreadable(fort3::no_value(nfile3, fort3::kReaction, 10 + j, xx[j]), nfile6, "REACTION", ierr)) return;
    if (unreadable(fort3::read(nfile3, fort3::kFallOff,
                                {std::span<double>(ff)}),
                   nfile6, "FALL-OFF", ierr))
      return;
    if (!falloff_used(code))
      for (std::size_t j = 0; j < 8; ++j)
        if (unreadable(fort3::no_value(nfile3, fort3::kFallOff, j, ff[j]), nfile6, "FALL-OFF", ierr)) return;
    for (int j = 0; j < 3; ++j) {
      ireac[ipedu - 1 + 3 * m + j] = slots[j];
      ireac[ipprd - 1 + 3 * m + j] = slots[3 + j];
    }
    ireac[iptyp - 1 + m] = code;
    rreac[ipa - 1 + m] = abe[0];
    rreac[ipb - 1 + m] = abe[1];
    rreac[ipe - 1 + m] = abe[2];
    rreac[ipx1 - 1 + m] = xx[0];
    rreac[ipx2 - 1 + m] = xx[1];
    rreac[ipx3 - 1 + m] = xx[2];
    const int fstart[8] = {ipf1, ipf2, ipf3, ipf4, ipf5, ipf6, ipf7, ipf8};
    for (int j = 0; j < 8; ++j) rreac[fstart[j] - 1 + m] = ff[j];
  }

  // The count of species i (1..ns) among the educts and among the products
  // of reaction m (from 0).
  const auto species_count = [&](int m, int i) {
    std::pair<int, int> c{0, 0};
    for (int j = 0; j < 3; ++j) {
      c.first += ireac[ipedu - 1 + 3 * m + j] == i ? 1 : 0;
      c.second += ireac[ipprd - 1 + 3 * m + j] == i ? 1 : 0;
    }
    return c;
  };

  // Each reaction keeps its atoms (the preprocessor's rule for fort.4):
  // a slot changed to another species makes a reaction that no mechanism
  // holds.
  if (elements != nullptr && elements->ne > 0) {
    const ElementComposition& ec = *elements;
    const auto atoms = [&](int i, int j) {
      const double em = ec.emol[j - 1];
      return em > 0.0 ? ec.xe[static_cast<std::size_t>(j - 1) * ns + (i - 1)] * ec.xmol[i - 1] / em : 0.0;
    };
    for (int m = 0; m < nr; ++m) {
      // Atoms from mass shares of 14 significant digits.
      const std::vector<ElementImbalance> bad =
          element_imbalances(ns, ec.ne, [&](int i) { return species_count(m, i); }, atoms, 1.0e-6);
      if (bad.empty()) continue;
      std::string text;
      for (const ElementImbalance& x : bad) {
        std::string sym = ec.esymb != nullptr ? ec.esymb[x.element - 1].substr(0, 2) : std::string();
        sym.erase(sym.find_last_not_of(' ') + 1);
        text += fortio::write_string("(2X,A,F8.3,' ->',F8.3)", {sym, x.educts, x.products});
      }
      fortio::write(nfile6, "(' ','FILE ',A,', REACTION',I6,': ELEMENTS NOT BALANCED (ATOMS OF EDUCTS -> PRODUCTS:',"
                            "A,'): A SLOT NAMES ANOTHER SPECIES THAN THE REACTION''S')",
                    {fortio::file_name(nfile3), m + 1, text});
      const std::vector<fortio::FieldPlace> places = fortio::field_places_all(fort3::kReaction.format);
      fortio::write(nfile6, "(' ',6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,', COLUMNS',I4,'-',I4,')')",
                    {std::string(fort3::kReaction.name),
                     reaction_line[static_cast<std::size_t>(m)] - (places.back().record - places[0].record),
                     fortio::file_name(nfile3), places[0].first, places[5].last});
      invalid(nfile6, ierr);
      return;
    }
  }

  // Consistency of the codes: every reverse (negative code) follows a forward
  // reaction of code 1, 2 or 3; a fall-off reaction names a third body.
  for (int m = 0; m < nr; ++m) {
    const int code = ireac[iptyp - 1 + m];
    if (code < 0) {
      const int prev = m > 0 ? ireac[iptyp - 2 + m] : 0;
      if (prev != 1 && prev != 2 && prev != 3) {
        fortio::write(nfile6,
                      "(' ','REACTION',I6,': REVERSE REACTION (CODE',I3,') WITHOUT A PRECEDING FORWARD ',"
                      "'REACTION OF CODE 1, 2 OR 3')",
                      {m + 1, code});
        invalid(nfile6, ierr);
        return;
      }
    } else if (code == 2) {
      bool third = false;
      for (int j = 0; j < 3; ++j) {
        const int s = ireac[ipedu - 1 + 3 * m + j];
        third = third || (s > ns && s <= ns + nm);
      }
      if (!third) {
        fortio::write(nfile6, "(' ','REACTION',I6,': FALL-OFF REACTION WITHOUT A THIRD BODY AMONG ITS REACTANTS')",
                      {m + 1});
        invalid(nfile6, ierr);
        return;
      }
    }
  }

  // Sentinel: the first code 1 or 2 in reaction order, else 0.
  ireac[iptyp - 1 + nr] = 0;
  for (int m = 0; m < nr; ++m) {
    const int code = ireac[iptyp - 1 + m];
    if (code == 1 || code == 2) {
      ireac[iptyp - 1 + nr] = code;
      break;
    }
  }

  // Stoichiometric triples.
  // The triples are the net change of every species (species by species,
  // reactions in their order) that the slots of the reactions make: they
  // are held against the slots, count and values.
  std::vector<int> triples;
  for (int i = 1; i <= ns; ++i)
    for (int m = 0; m < nr; ++m) {
      const auto [e, p] = species_count(m, i);
      if (p - e != 0) triples.insert(triples.end(), {i, m + 1, p - e});
    }
  const int ng_slots = static_cast<int>(triples.size() / 3);
  constexpr const char* kTriplesRule =
      "the reaction pointers are the species' net changes in the reactions that the slots of the REACTION "
      "records make, species by species";
  if (unreadable(fort3::read(nfile3, fort3::kPointerCount, {ng}), nfile6, "POINTER COUNT", ierr)) return;
  if (ng < 0) {
    fortio::write(nfile6, "(' ','INVALID NUMBER OF REACTION POINTERS:',I8)", {ng});
    place(nfile6, nfile3, fort3::kPointerCount, fortio::record_number(nfile3), 0);
    invalid(nfile6, ierr);
    return;
  }
  if (ng != ng_slots &&
      unreadable(fort3::out_of_place(nfile3, fort3::kPointerCount, 0, fortio::write_string("(I5)", {ng}),
                                     fortio::write_string("(I5)", {ng_slots}), kTriplesRule),
                 nfile6, "POINTER COUNT", ierr))
    return;
  const long long prev_start = ipsto + 3LL * ng;
  if (prev_start - 1 > lireac) {
    integer_store_too_small(nfile6, prev_start - 1, lireac, ierr);
    return;
  }
  iprev = static_cast<int>(prev_start);
  map_for_writing(ireac + ipsto - 1, sizeof(int) * static_cast<std::size_t>(std::min(3LL * ng + nr, lireac - ipsto + 1LL)));
  if (unreadable(fort3::read(nfile3, fort3::kPointers, {std::span<int>(ireac + ipsto - 1, 3 * ng)}), nfile6,
                 "REACTION POINTER", ierr))
    return;
  for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(ng); ++k) {
    const int v = ireac[ipsto - 1 + k];
    if (v == triples[k]) continue;
    if (unreadable(fort3::item_out_of_place(nfile3, fort3::kPointers, 3 * static_cast<std::size_t>(ng), k, v,
                                            triples[k], kTriplesRule),
                   nfile6, "REACTION POINTER", ierr))
      return;
  }

  // Pair flags.
  const long long needir = nr + static_cast<long long>(iprev) - 1;
  fortio::write(fortio::star, "*", {"LLLLLL", needir, lireac});
  if (lireac < needir) {
    integer_store_too_small(nfile6, needir, lireac, ierr);
    return;
  }
  std::span<int> irever(ireac + iprev - 1, nr);
  if (unreadable(fort3::read(nfile3, fort3::kPairFlags, {irever}), nfile6, "IREVER", ierr)) return;
  // A code the preprocessor does not write would be taken as no role of a
  // pair: refused, with its line.
  for (std::size_t k = 0; k < irever.size(); ++k) {
    const int c = irever[k] < 0 ? -irever[k] : irever[k];
    if (c >= pair_code::kSingle && c <= pair_code::kWrittenReverse) continue;
    if (unreadable(fort3::item_out_of_range(nfile3, fort3::kPairFlags, irever.size(), k, irever[k],
                                            "a pair code 1 to 5, negative for a reaction flagged for sensitivities"),
                   nfile6, "IREVER", ierr))
      return;
  }
  if (echo) fortio::write(nfile6, "(12X,30I2)", {std::span<const int>(irever)});
  if (unreadable(fort3::read(nfile3, fort3::kInertSpecies, {ninert}), nfile6, "INERT SPECIES", ierr)) return;
  if (echo) fortio::write(nfile6, kCount, {ninert});
  // The count of the species that stand in no reaction.
  {
    int in_none = 0;
    for (int i = 1; i <= ns; ++i) {
      bool in = false;
      for (int m = 0; m < nr && !in; ++m) {
        const auto [e, p] = species_count(m, i);
        in = e != 0 || p != 0;
      }
      in_none += in ? 0 : 1;
    }
    if (ninert != in_none &&
        unreadable(fort3::out_of_place(nfile3, fort3::kInertSpecies, 0, fortio::write_string("(I5)", {ninert}),
                                       fortio::write_string("(I5)", {in_none}),
                                       "the count of the species that stand in no reaction"),
                   nfile6, "INERT SPECIES", ierr))
      return;
  }

  // Third-body names and efficiencies EFF(NM, NS).
  std::vector<double> effk(ns > 0 ? ns : 0);
  for (int i = 1; i <= nm; ++i) {
    std::string& name = symb[ns + i - 1];
    name.assign(8, ' ');
    // The store keeps columns 2-9 of the record as the third body's name:
    // "EFF." and the four characters of the name written there.
    std::string written(4, ' ');
    if (unreadable(fort3::read(nfile3, fort3::kEfficiencies, {written, std::span<double>(effk)}), nfile6,
                   "EFFICIENCY", ierr))
      return;
    // The k-th record is that of the k-th third body, by its name.
    const std::string label = third_body_label(i);
    if (written != label &&
        unreadable(fort3::out_of_place(nfile3, fort3::kEfficiencies, 0, written, label.empty() ? "    " : label,
                                       label.empty() ? "a mechanism has at most " +
                                                           std::to_string(kThirdBodyNames.size()) +
                                                           " third bodies (M, M', M'', ...), and this is one more"
                                                     : "the efficiency records stand in the order of the third "
                                                       "bodies (M, M', M'', ...), each named by the first four "
                                                       "characters of its name"),
                   nfile6, "EFFICIENCY", ierr))
      return;
    name = "EFF." + written;
    if (echo) fortio::write(nfile6, kEchoReals, {std::span<const double>(effk)});
    for (int k = 0; k < ns; ++k) rreac[ipeff - 1 + (i - 1) + static_cast<std::ptrdiff_t>(k) * nm] = effk[k];
  }
  symb[ns + nm].assign(8, ' ');

  int nsnm_out = 0;
  setmec(ns, nsnm_out, bn, bi, br, symb, nfile6, iprint, ierr);
  ierr = kInpmecOk;
}

void setmec(int ns, int& nsnm, const Bnreac& bn, Bireac& bi, const Brreac& br, const std::string* symb, int nfile6,
            int iprint, int& ierr) {
  const int nr = bn.nr, nm = bn.nm;
  int* const iedu = bi.ireac + bi.ipedu - 1;
  int* const iprod = bi.ireac + bi.ipprd - 1;
  const int* const itype = bi.ireac + bi.iptyp - 1;
  const double* const rreac = br.rreac;
  const double *a = rreac + br.ipa - 1, *b = rreac + br.ipb - 1, *e = rreac + br.ipe - 1;
  const double *x1 = rreac + br.ipx1 - 1, *x2 = rreac + br.ipx2 - 1, *x3 = rreac + br.ipx3 - 1;
  nsnm = ns + nm;
  const int dummy = ns + nm + 1;
  for (int j = 0; j < 3 * nr; ++j) {
    if (iedu[j] == 0) iedu[j] = dummy;
    if (iprod[j] == 0) iprod[j] = dummy;
  }
  if (iprint >= 1) {
    fortio::write(nfile6,
                  "(/,' ',10X,' REACTION EQUATION  ',30X,'A',6X,'T-EXP',4X,'E',/,56X,' (M,MOL,S)',2X,'(-)',1X,"
                  "'(KJ/MOL)',/,' ',79('-'))");
    for (int i = 0; i < nr; ++i) {
      const int nstoe[6] = {iedu[3 * i], iedu[3 * i + 1], iedu[3 * i + 2],
                            iprod[3 * i], iprod[3 * i + 1], iprod[3 * i + 2]};
      primec(symb, nstoe, nfile6, i + 1, a[i], b[i], e[i], x1[i], x2[i], x3[i], itype[i], 1);
    }
  }
  ierr = 0;
}

void primec(const std::string* symb, const int* nstoe, int iunit, int i, double a, double b, double e, double x1,
            double x2, double x3, int itype, int tso) {
  const std::string blank(8, ' ');
  std::string name[8];  // name(1..7), index 0 unused
  std::string sep[7];   // sep(1..6)
  for (int j = 1; j <= 6; ++j) name[j] = nstoe[j - 1] != 0 ? name8(symb[nstoe[j - 1] - 1]) : blank;
  name[7] = blank;
  for (int j = 1; j <= 6; ++j) sep[j] = "  ";
  if (nstoe[1] != 0) sep[1] = "+ ";
  if (nstoe[2] != 0) sep[2] = "+ ";
  sep[3] = "->";
  if (nstoe[4] != 0) sep[4] = "+ ";
  if (nstoe[5] != 0) sep[5] = "+ ";
  if (tso != 0) {
    for (int pass = 0; pass < 6; ++pass) {
      for (int j = 1; j <= 6; ++j) {
        if (name[j] == blank) {
          name[j] = name[j + 1];
          if (j > 1) sep[j - 1] = sep[j];
          name[j + 1] = blank;
        }
      }
    }
    if (itype == 0)
      fortio::write(iunit, "(' ',A,':',1X,4(A8,A2,1X),A8,1PE9.2,1X,0PF6.2,-3PF6.1)",
                    {count_field(i, 3), name[1], sep[1], name[2], sep[2], name[3], sep[3], name[4], sep[4], name[5], a, b, e});
    else
      fortio::write(iunit, "(' ',A,':',1X,4(A8,A2,1X),A8,3(/,58X,2(1PE10.3,2X)))",
                    {count_field(i, 3), name[1], sep[1], name[2], sep[2], name[3], sep[3], name[4], sep[4], name[5], a, b, e, x1,
                     x2, x3});
  } else {
    if (itype == 0)
      fortio::write(iunit, "(' ',A,':',3X,5(A8,A2,2X),A8,10X,1PE9.2,5X,0PF6.2,5X,-3PF7.2)",
                    {count_field(i, 3), name[1], sep[1], name[2], sep[2], name[3], sep[3], name[4], sep[4], name[5], sep[5],
                     name[6], a, b, e});
    else
      fortio::write(iunit, "(' ',A,':',3X,5(A8,A2,2X),A8,10X,3(/,86X,2(1PE10.3,2X)))",
                    {count_field(i, 3), name[1], sep[1], name[2], sep[2], name[3], sep[3], name[4], sep[4], name[5], sep[5],
                     name[6], a, b, e, x1, x2, x3});
  }
}

}  // namespace diviva
