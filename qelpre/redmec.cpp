// Reduced mechanism: reactions in partial equilibrium, quasi-steady species
// and species with zero net rate, from the configuration to the problem file.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/problem/pairs.h"
#include "diviva/util/array.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/genmec.h"
#include "qelpre/input/keywords.h"
#include "qelpre/manifold.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/namecols.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

std::array<std::string, 3> strings(const std::array<std::string_view, 3>& w) {
  return {std::string(w[0]), std::string(w[1]), std::string(w[2])};
}
const std::array<std::string, 3> kQuas = strings(keywords::kQuasiSteady);
const std::array<std::string, 3> kZero = strings(keywords::kZeroRate);
const std::array<std::string, 3> kPart = strings(keywords::kPartialEquilibrium);

// The records hold every number in three columns.
constexpr int kFieldMax = 999;

// Names of listed species; the temperature (entry 0) is shown as T.
std::vector<std::string> listed_names(std::span<const int> entries, const std::string* nsymb) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (int i : entries) names.push_back(i > 0 ? fixlen(nsymb[i - 1], 8) : std::string("T       "));
  return names;
}

// The line of reaction k of the PART block, and why it is refused.
void name_part_line(int nfile6, const std::vector<SourceLine>& lines, int k, const std::string& why) {
  if (k < 1 || static_cast<std::size_t>(k) > lines.size()) return;
  const SourceLine& at = lines[static_cast<std::size_t>(k - 1)];
  fortio::write(nfile6, "(6X,'PART block, line ',I0,' of ',A,': ',A)", {at.line, at.file, why});
}

void redmec_error(int nfile6, bool& ok) {
  fortio::write(nfile6, "(3(/,' +++++  ERROR IN REDMEC  +++++ '))");
  ok = false;
}

}  // namespace

// The names of the QUAS and ZERO lists stand in the name fields of a
// species list line (kinds::species_list), the terms of the PART block in
// those of a reaction vector line (kinds::reaction_terms): the readers
// (hoicsp, inrvec) read them with those same kinds, and the columns named
// here are taken from them.  A name moved off its columns is read as another name
// ("HO2" one column left is read as O2): refused, by the rule of every list
// of names (names::name_off_its_field), for the first such column.  A byte
// that is no character of a name, and text after the last name of a line,
// are refused too.
bool names_stay_in_their_columns(ConfigWalk& config, int nfile6) {
  config_rewind(config);
  const keywords::Block* open = nullptr;
  std::string line;
  for (;;) {
    line.assign(80, ' ');
    if (read_rec(config, keywords::kLine, {line}) != fortio::IoStat::ok) break;
    if (open == nullptr) {
      const keywords::Block* b = keywords::block_opened_by(line);
      if (b != nullptr && (b->name == "QUAS" || b->name == "ZERO" || b->name == "PART")) open = b;
      continue;
    }
    if (keywords::ends_block(line)) {
      open = nullptr;
      continue;
    }
    const bool part = open->name == "PART";
    const LineKind& kind = part ? kinds::reaction_terms() : kinds::species_list();
    const names::NameLayout& layout = part ? names::reaction_terms() : names::species_list();
    const std::string fields = kind.name_columns(3);
    const int last_read = kind.after_fields() - 1;
    const names::OffName off = names::name_off_its_field(line, layout);
    if (off.column != 0) {
      const int col = off.column;
      const SourceLine at = source_of_last_read(config);
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'column ',I0,' is no part ',"
                    "'of a name (names in columns ',A,' ...): a name moved off its columns is read as another name')",
                    {open->name, at.line, at.file, shown, col, fields});
      config_rewind(config);
      return false;
    }
    // A control character or a byte of a character beyond ASCII in the
    // columns read, as on the lines of third bodies.
    if (const int col = names::foreign_byte(line, 1, last_read); col != 0) {
      const SourceLine at = source_of_last_read(config);
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'column ',I0,' holds the ',"
                    "'byte ',Z2.2,' (hexadecimal), which is no part of a name')",
                    {open->name, at.line, at.file, shown, col,
                     static_cast<int>(static_cast<unsigned char>(line[static_cast<std::size_t>(col - 1)]))});
      config_rewind(config);
      return false;
    }
    // The lists are read seven names a line (columns 1-63), the reactions
    // six terms a line (columns 1-72): a name after them would be lost
    // without a word, as in the SPECIES block.
    if (std::string shown; text_beyond(config, static_cast<std::size_t>(last_read), shown)) {
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'it holds text in ',"
                    "A,', beyond the ',A,' of a line; it is not read')",
                    {open->name, at.line, at.file, shown, written::columns(last_read + 1, keywords::last_column()),
                     std::string(written::count_word(layout.count)) + (part ? " terms" : " names")});
      config_rewind(config);
      return false;
    }
  }
  config_rewind(config);
  return true;
}

void redmec(int ns, const std::string* nsymb, const Mechanism& mech, ConfigWalk& config, int nfile3, int nfile6, int* kvec,
            int mxvec, bool& ok, int& npe, int& nqs, int* ilist, int nlimax) {
  const int nr = mech.nr;
  const int* g = mech.g.data();
  const int* h = mech.h.data();
  const int* irever = mech.irever.data();
  ok = true;
  npe = 0;
  nqs = 0;
  int nzc = 0;

  if (!names_stay_in_their_columns(config, nfile6)) {
    redmec_error(nfile6, ok);
    return;
  }

  // 1. Quasi-steady species.
  hoicsp(3, kQuas.data(), config, nfile6, ns, nsymb, std::min(ns, nlimax), nqs, ilist);
  fortio::write(nfile6, "(' ',7X,'List of species that are assumed to be in quasi-','steady state:',1(/,5(3X,A8)))",
                {listed_names({ilist, static_cast<std::size_t>(nqs)}, nsymb)});

  // 2. Species with zero net rate.
  hoicsp(3, kZero.data(), config, nfile6, ns, nsymb, std::min(ns, nlimax - nqs), nzc, ilist + nqs);
  if (nzc > 0) {
    fortio::write(nfile6, "(' ',7X,'List of species with w=0   :',1(/,5(3X,A8)))",
                  {listed_names({ilist + nqs, static_cast<std::size_t>(nzc)}, nsymb)});
  }

  // 3. Reactions in partial equilibrium.
  int numpe = 0;
  std::vector<SourceLine> part_lines;
  genrev(3, kPart.data(), ns, nsymb, config, nfile6, kvec, numpe, ok, mxvec, &part_lines);
  if (!ok) return redmec_error(nfile6, ok);

  // 4. Each reaction vector selects the forward reaction of a pair.
  const diviva::Array2<const int> G(g, std::max(nr, 1), std::max(ns, 1));
  const diviva::Array2<const int> H(h, std::max(nr, 1), std::max(ns, 1));
  const diviva::Array2<const int> KVEC(kvec, std::max(ns, 1), std::max(numpe, 1));
  const int base = nqs + nzc;
  for (int k = 1; k <= numpe; ++k) {
    int found = 0;
    for (int j = 1; j <= nr && found == 0; ++j) {
      bool same = true;
      for (int i = 1; i <= ns && same; ++i) same = G(j, i) + H(j, i) == KVEC(i, k);
      if (same) found = j;
    }
    if (found == 0) {
      fortio::write(nfile6, "(' ',' Error: Reaction',I3,', which is assumed to be in',' partial equilibrium does not "
                            "correspond',/,' ',' to any elementary reaction')",
                    {k});
      name_part_line(nfile6, part_lines, k,
                     "no reaction of the mechanism has these educts and products: write one of them, as fort.4 "
                     "writes it");
      return redmec_error(nfile6, ok);
    }
    const int code = diviva::pair_code::pair_role(irever[found - 1]);
    int entry = 0;
    if (code == diviva::pair_code::kForward) {
      entry = found;
    } else if (code == diviva::pair_code::kReverse) {
      entry = found - 1;
    } else {
      fortio::write(nfile6, "(' ',' Error: Reaction',I3,', which is assumed to be in',' partial equilibrium does "
                            "correspond to an',/,' ',' elementary reaction that is not reversible')",
                    {k});
      name_part_line(nfile6, part_lines, k,
                     "the reaction is written one way (>) in fort.4: a reaction in partial equilibrium is reversible "
                     "(=)");
      return redmec_error(nfile6, ok);
    }
    ++npe;
    if (npe > ns || base + npe > nlimax) {
      fortio::write(nfile6, "*", {"  --- ERROR ---"});
      fortio::write(nfile6, "(' ',' Error: More than',I5,' reactions assumed to be in partial equilibrium')",
                    {std::min(ns, nlimax - base)});
      redmec_error(nfile6, ok);
      anormal_end();
    }
    ilist[base + npe - 1] = entry;
  }

  // Every count and number must fit its three columns.
  const std::span<const int> all(ilist, static_cast<std::size_t>(base + npe));
  const int largest = std::max({nqs, nzc, npe, all.empty() ? 0 : *std::max_element(all.begin(), all.end())});
  if (largest > kFieldMax) {
    fortio::write(nfile6, "(' ',' Error: The number',I6,' does not fit the three columns of the',"
                          "' reduced-mechanism records')",
                  {largest});
    return redmec_error(nfile6, ok);
  }

  // 5. Records.
  namespace fort3 = diviva::fort3;
  fort3::write(nfile3, fort3::kPartialEquilibriumCount, {npe});
  if (npe > 0) fort3::write(nfile3, fort3::kReducedList, {all.subspan(static_cast<std::size_t>(base))});
  fort3::write(nfile3, fort3::kQuasiSteadyCount, {nqs});
  if (nqs > 0) fort3::write(nfile3, fort3::kReducedList, {all.first(static_cast<std::size_t>(nqs))});
  fort3::write(nfile3, fort3::kZeroSpeciesCount, {nzc});
  if (nzc > 0)
    fort3::write(nfile3, fort3::kReducedList,
                  {all.subspan(static_cast<std::size_t>(nqs), static_cast<std::size_t>(nzc))});
}

}  // namespace qelpre
