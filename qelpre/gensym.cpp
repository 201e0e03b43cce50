// Species block, elements and composition, species and element records.

#include <array>
#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "diviva/problem/fort3.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/namecols.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The symbols are padded to two characters because the lookups below compare exactly two
// characters with equsym; a one-letter symbol without its blank would break that. The masses set
// the unit of everything derived from them, so the molar masses computed in elecom are in kg/mol
// too.
struct Element {
  std::string_view sym;
  double mass;  // kg/mol
};

// The element table, in the order of the element list.
constexpr std::array<Element, 23> kElements = {{
    {"H ", 0.0010079}, {"C ", 0.012011},  {"O ", 0.0159994}, {"N ", 0.0140067}, {"HE", 0.0040026},
    {"NE", 0.0201179}, {"AR", 0.039948},  {"KR", 0.0838},    {"XE", 0.13129},   {"F ", 0.0189984},
    {"NA", 0.0229898}, {"MG", 0.024305},  {"AL", 0.0269815}, {"SI", 0.0280855}, {"P ", 0.0309738},
    {"S ", 0.03206},   {"CL", 0.035453},  {"K ", 0.0390983}, {"CA", 0.04008},   {"BR", 0.079904},
    {"I ", 0.126905},  {"Pt", 0.19509},   {"YY", 1.0},
}};

// Trims the trailing blanks of a padded name for messages. For a name of blanks only,
// find_last_not_of gives npos, npos + 1 wraps to 0, and the whole string is erased, so the result
// is empty.
std::string shown_name(std::string n) {
  n.erase(n.find_last_not_of(' ') + 1);
  return n;
}

}  // namespace

void write_species_place(int nfile6, const SpeciesPlace& place) {
  fortio::write(nfile6, "(6X,'SPECIES block, line ',I0,' of ',A,', columns ',I0,'-',I0,': \"',A,'\"')",
                {place.line, place.file, place.first, place.last, shown_name(place.written)});
}

void write_first_species_beyond(int nfile6, const std::vector<SpeciesPlace>& places, int most,
                                const std::string& for_what) {
  // The negative test comes first, since the cast would turn -1 into a huge index. As an index
  // from 0, `most` points at the first species past the limit: with most = 2 and three places,
  // places[2] is shown as species no. 3. With no species beyond the limit nothing is written.
  if (most < 0 || static_cast<std::size_t>(most) >= places.size()) return;
  write_species_place(nfile6, places[static_cast<std::size_t>(most)]);
  fortio::write(nfile6,
                "(6X,'the species above is species no.',I4,' of the SPECIES block, the first beyond them: ',"
                "'write at most ',I0,' species ',A)",
                {most + 1, most, for_what});
}

// Skips lines up to the one that opens with `head`, then takes up to seven names with their flags
// from each line until END. Results go to nsymb and ifsp, which need room for nsmax entries, and
// to `places` if the caller passes it. Any refusal sets ierr to 1 and returns at once, leaving the
// species stored so far in the arrays, so the outputs count only when ierr is 0.
void gensym(std::string_view head, ConfigWalk& config, int nfile6, int& ns, int nsmax, std::string* nsymb, int* ifsp,
            int& ierr, std::vector<SpeciesPlace>* places) {
  if (places != nullptr) places->clear();
  ns = 0;
  ierr = 0;
  config_rewind(config);
  std::array<std::string, 7> name;
  std::array<std::string, 7> flag;
  bool heading = false;
  int heading_line = 0;
  std::vector<SourceLine> where;  // the line of every species
  std::string record;
  for (;;) {
    // Every pass starts from blank fields, so that no name or flag of the line before can be taken
    // for one of this line.
    for (int k = 0; k < 7; ++k) {
      name[k].assign(8, ' ');
      flag[k].assign(1, ' ');
    }
    record.assign(80, ' ');
    fortio::IoStat st = read_rec(config, keywords::kLine, {record});
    if (st == fortio::IoStat::ok) {
      LineValues read;
      if (!kinds::species_list().values(record, read)) fatal_unreadable(config);
      for (int k = 0; k < 7; ++k) {
        name[k] = read.text("NAME " + std::to_string(k + 1));
        flag[k] = read.text("FLAG " + std::to_string(k + 1));
      }
    }
    if (st == fortio::IoStat::end) {
      fortio::write(nfile6, "(1H1,5X,'ERROR - In species input: No heading, ','no end card, or missing data')");
      const SourceLine last = source_of_last_read(config);
      // The end of the text before END has two causes, told apart by `heading`: the block was
      // never found, or it was opened at heading_line and not closed.
      if (!heading)
        fortio::write(nfile6,
                      "(6X,'ERROR - ',A,' holds no line beginning with ',A,': write the block, its heading on a line ',"
                      "'of its own, the names and END')",
                      {last.file, std::string(head.substr(0, head.find_last_not_of(' ') + 1))});
      else
        fortio::write(nfile6,
                      "(6X,'ERROR - ',A,': the ',A,' block, from line ',I0,', has no END line: write END on a line of ',"
                      "'its own after the last names')",
                      {last.file, std::string(head.substr(0, head.find_last_not_of(' ') + 1)), heading_line});
      ierr = 1;
      return;
    }
    // Lines before the heading are passed over without any check of their contents. The heading
    // line itself also ends in `continue`, so names written on it are not taken as species.
    if (!heading) {
      heading = keywords::opens(name[0], head);
      if (heading) heading_line = source_of_last_read(config).line;
      continue;
    }
    // Tested before the column checks below, so the END line is not held to the rules of a line of
    // names.
    if (keywords::ends_block(name[0])) break;
    // An eighth name written after the seventh would be lost without a word.
    const int beyond = kinds::species_list().after_fields();
    // `beyond` is a column counted from 1, while the search takes an offset from 0, hence the
    // minus one.
    if (std::string line; text_beyond(config, static_cast<std::size_t>(beyond - 1), line)) {
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - In species input: line \"',A,'\" holds text in ',A,', beyond ',"
                    "'the ',A,' names of a line; it is not read',/,6X,A,', line ',I0,': write the further names ',"
                    "'on a line of their own')",
                    {line, written::columns(beyond, keywords::last_column()),
                     written::count_word(names::species_block().count), at.file, at.line});
      ierr = 1;
      return;
    }
    const SourceLine here = source_of_last_read(config);
    // A name off its columns is read as another name ("OH" one column left
    // is read as H, with the flag O), a letter in a flag column as no flag:
    // refused by the rule of every list of names.
    std::string read;
    // Puts the line together again from its fields, each name followed by its flag, so that both
    // name rules see the layout as it was read. With 8-character names and 1-character flags, the
    // second name starts at character 10.
    for (int k = 0; k < 7; ++k) read += name[k] + flag[k];
    const names::OffName off = names::name_off_its_field(read, names::species_block());
    const names::TwoNames two = names::two_names_in_a_field(read, names::species_block());
    if (off.column != 0 || two.first != 0) {
      std::string shown = read;
      shown.erase(shown.find_last_not_of(' ') + 1);
      const std::string why =
          off.column != 0
              ? fortio::write_string("('column ',I0,' (\"',A1,'\") is no part of a name or flag: names stand in ',"
                                     "'columns ',A,' ..., a flag (*, +, > or $) in the column after ',"
                                     "'each; a name moved off its columns is read as another name')",
                                     {off.column, std::string(1, off.written), kinds::species_list().name_columns(3)})
              : fortio::write_string("('columns ',I0,'-',I0,' hold two names, \"',A,'\", read as one name: ',"
                                     "'each name stands in its own columns')",
                                     {two.first, two.last, std::string(two.names)});
      fortio::write(nfile6, "(1H1,5X,'ERROR - SPECIES block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A)",
                    {here.line, here.file, shown, why});
      ierr = 1;
      return;
    }
    for (int k = 0; k < 7; ++k) {
      // Blank fields may stand anywhere in a line and use up no species number: names in fields 1
      // and 3 become two consecutive species. The test needs the name at its full width of 8.
      if (name[k] == "        ") continue;
      // A name listed twice would be two species of one name: the
      // thermodynamic data go to the first of them only.
      for (int i = 0; i < ns; ++i) {
        // Names are stored as they are accepted, so this also finds a repetition within one line.
        // It runs before the limit check, so a repeated name is reported as such even when the
        // list is already full.
        if (!equsym(8, nsymb[i], name[k])) continue;
        fortio::write(nfile6,
                      "(1H1,5X,'ERROR - In species input: ',A,' is listed twice, as species no.',I5,' in line',I6,"
                      "' and as species no.',I5,' in line',I6,' of ',A)",
                      {shown_name(name[k]), i + 1, where[static_cast<std::size_t>(i)].line, ns + 1, here.line, here.file});
        ierr = 1;
        return;
      }
      ++ns;
      // The check stands before the store into nsymb and ifsp, which keeps both within nsmax
      // entries. On this return ns is nsmax + 1, one more than the names actually stored.
      if (ns > nsmax) {
        fortio::write(nfile6, "('0',2X,'ERROR in GENSYM - Too many species:',' NS(',I4,') > NSMAX(',I4,')')",
                      {ns, nsmax});
        // A run's places name the species beyond the limit, which is the
        // engine's (qelsim runs at most that many).
        if (places != nullptr) {
          const fortio::FieldPlace& f =
              kinds::species_list().places()[kinds::species_list().field("NAME " + std::to_string(k + 1))];
          write_species_place(nfile6, {here.file, here.line, f.first, f.last, name[k]});
          fortio::write(nfile6,
                        "(6X,'the species above is species no.',I5,' of the SPECIES block, the first beyond ',"
                        "'what qelsim runs: at most ',I0,' species and ',I0,' reactions (a reversible reaction ',"
                        "'counting twice); write at most ',I0,' species')",
                        {ns, nsmax, diviva::kMaxRateReactions, nsmax});
        }
        ierr = 1;
        return;
      }
      // nsymb, where, places and ifsp grow together: index i belongs to species no. i + 1 in each.
      // The duplicate message above and the messages of elecom rely on this.
      nsymb[ns - 1] = name[k];
      where.push_back(here);
      if (places != nullptr) {
        const fortio::FieldPlace& f =
            kinds::species_list().places()[kinds::species_list().field("NAME " + std::to_string(k + 1))];
        places->push_back({here.file, here.line, f.first, f.last, name[k]});
      }
      // The code is the position of the flag in this string plus one: * gives 1, + gives 2, >
      // gives 3 and $ gives 4. Any other character, a blank included, gives 0. Reordering the
      // string would change the stored codes.
      std::size_t pos = std::string_view("*+>$").find(flag[k][0]);
      ifsp[ns - 1] = pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
    }
  }
  fortio::write(nfile6, "(1H ,7X,'List of Species, NS =',I3)", {ns});
  std::vector<std::string> names(nsymb, nsymb + ns);
  for (auto& n : names) n = fixlen(n, 8);
  // Five names go on a line; further lines repeat the last group, whose 18X matches the 8 blanks
  // and 10 characters of the label. Twelve species give lines of 5, 5 and 2 names.
  fortio::write(nfile6, "(8X,'Species : ',5(A8,4X),/,1(18X,5(A8,4X)))", {names});
}

// Walks the species in list order and their four slots in turn, counting each table element at its
// first appearance. With most = 2, H2O followed by CO2 counts H and O, and C becomes the third:
// the result is species index 1 (from 0), the slot of C (from 1) and its trimmed symbol. Symbols
// outside the table are not counted.
ElementBeyond first_element_beyond(int ns, const std::string* sele, int most) {
  diviva::Array2<const std::string> SELE(sele, 4, ns > 0 ? ns : 1);
  std::array<bool, kElements.size()> seen{};
  int count = 0;
  for (int i = 1; i <= ns; ++i) {
    for (int k = 1; k <= 4; ++k) {
      const std::string sym = fixlen(SELE(k, i), 2);
      for (std::size_t t = 0; t < kElements.size(); ++t) {
        // An element already counted is passed over, so a repetition matches nothing and leaves
        // the count alone.
        if (seen[t] || !equsym(2, sym, kElements[t].sym)) continue;
        seen[t] = true;
        if (++count > most) return {i - 1, k, shown_name(std::string(kElements[t].sym))};
        break;
      }
    }
  }
  return {};
}

// Works in three passes: find the table elements that occur, fill the count of each element in
// each species, then derive molar masses and mass fractions. lgoon turns false for too many
// elements or an unknown symbol, and the later outputs are then not complete. `records` and
// `places` may be null; they only add detail to the messages.
void elecom(int ns, const std::string* sele, const int* nele, int nemax, int& ne, std::string* syme, int* ncompe,
            double* xe, double* xmol, double* emol, int nfile6, bool& lgoon, const std::vector<std::string>* records,
            const std::vector<SpeciesPlace>* places) {
  diviva::Array2<const std::string> SELE(sele, 4, ns > 0 ? ns : 1);
  diviva::Array2<const int> NELE(nele, 4, ns > 0 ? ns : 1);
  // These two arrays are laid out with the full NSMAX by NEMAX extents, not with ns and ne, so the
  // caller must provide that much storage. inimoi views xe with the same extents.
  diviva::Array2<int> NCOMPE(ncompe, NSMAX, NEMAX);
  diviva::Array2<double> XE(xe, NSMAX, NEMAX);

  lgoon = true;
  ne = 0;
  std::array<bool, kElements.size()> present{};
  for (std::size_t t = 0; t < kElements.size(); ++t) {
    for (int i = 1; i <= ns && !present[t]; ++i) {
      for (int k = 1; k <= 4; ++k) {
        if (equsym(2, fixlen(SELE(k, i), 2), kElements[t].sym)) {
          present[t] = true;
          break;
        }
      }
    }
    if (present[t]) ++ne;
  }
  // Must come before syme and emol are filled, which would otherwise receive more than nemax
  // entries. ne keeps the excessive count on return.
  if (ne > nemax) {
    fortio::write(nfile6, "('0','ERROR: number of elements (',I2,') > NEMAX (',I2,')')", {ne, nemax});
    std::string held;
    for (std::size_t t = 0; t < kElements.size(); ++t) {
      if (!present[t]) continue;
      std::string s(kElements[t].sym);
      s.erase(s.find_last_not_of(' ') + 1);
      held += (held.empty() ? "" : " ") + s;
    }
    fortio::write(nfile6,
                  "(6X,'the species of the SPECIES block hold the elements ',A,' (their records in the ',"
                  "'thermodynamic data): a run takes at most',I3,'; leave out the species of the others')",
                  {held, nemax});
    // The species that brings the first element beyond them, and its record.
    const ElementBeyond beyond = first_element_beyond(ns, sele, nemax);
    // The cast wraps for a negative index, so each use below tests beyond.species >= 0 before it
    // looks at i.
    const auto i = static_cast<std::size_t>(beyond.species);
    if (beyond.species >= 0 && places != nullptr && i < places->size()) write_species_place(nfile6, (*places)[i]);
    if (beyond.species >= 0 && records != nullptr && i < records->size() && !(*records)[i].empty()) {
      fortio::write(nfile6,
                    "(6X,'the species no.',I4,' of the SPECIES block brings element ',I0,', ',A,': element slot ',I0,"
                    "' of its record beginning in ',A,' (columns ',A,')')",
                    {beyond.species + 1, nemax + 1, beyond.element, beyond.slot, (*records)[i],
                     data::thermo_first().columns("SYMBOL " + std::to_string(beyond.slot))});
    }
    lgoon = false;
    return;
  }
  // The elements are numbered in table order, not by appearance: O2 listed before H2O still gives
  // H as element 1 and O as element 2.
  int j = 0;
  for (std::size_t t = 0; t < kElements.size(); ++t) {
    if (!present[t]) continue;
    syme[j] = std::string(kElements[t].sym);
    emol[j] = kElements[t].mass;
    ++j;
  }

  for (int i = 1; i <= ns; ++i) {
    for (int jj = 1; jj <= ne; ++jj) {
      // The whole row is cleared first because the slots below set only the elements the species
      // holds.
      NCOMPE(i, jj) = 0;
      XE(i, jj) = 0.0;
    }
    for (int k = 1; k <= 4; ++k) {
      std::string sym = fixlen(SELE(k, i), 2);
      // A blank symbol or one written with zeros marks an unused slot and is no error.
      if (sym == "  " || sym == "0 " || sym == "00") continue;
      int found = 0;
      for (int jj = 1; jj <= ne; ++jj) {
        if (equsym(2, syme[jj - 1], sym)) {
          found = jj;
          break;
        }
      }
      // The list was built from these same slots, so a symbol missing here is one that kElements
      // does not have.
      if (found == 0) {
        fortio::write(nfile6, "('0','ERROR: element ',A2,' not found in elements list')", {sym});
        // Where it was written, and what to write.
        if (records != nullptr && static_cast<std::size_t>(i) <= records->size() &&
            !(*records)[static_cast<std::size_t>(i - 1)].empty()) {
          std::string known;
          // YY is accepted by the lookup but left out of the symbols the message offers.
          for (const Element& e : kElements)
            if (e.sym != "YY") known += (known.empty() ? "" : ", ") + shown_name(std::string(e.sym));
          fortio::write(nfile6,
                        "(6X,'element slot ',I0,' of the record beginning in ',A,' (columns ',A,') holds \"',A,"
                        "'\";',/,6X,'write there an element of the list (',A,'), from the first of those columns')",
                        {k, (*records)[static_cast<std::size_t>(i - 1)],
                         data::thermo_first().columns("SYMBOL " + std::to_string(k)), sym, known});
        }
        lgoon = false;
        return;
      }
      NCOMPE(i, found) = NELE(k, i);
    }
  }

  for (int i = 1; i <= ns; ++i) {
    bool any = false;
    for (int jj = 1; jj <= ne; ++jj) any = any || NCOMPE(i, jj) != 0;
    // A species without any element is only warned about and lgoon stays true. The `continue` also
    // keeps it from the division by m, which would be 0 here.
    if (!any) {
      fortio::write(nfile6,
                    "(' ','Warning: No element composition defined for species',' no.',I4,'.',/,"
                    "' This will cause the element vectors',' and the molar mass to become 0')",
                    {i});
      for (int jj = 1; jj <= ne; ++jj) XE(i, jj) = 0.0;
      xmol[i - 1] = 0.0;
      continue;
    }
    double m = 0.0;
    for (int jj = 1; jj <= ne; ++jj) m += NCOMPE(i, jj) * emol[jj - 1];
    xmol[i - 1] = m;
    // Mass fraction of the element in the species. For H2O, m is 2 * 0.0010079 + 0.0159994 =
    // 0.0180152, which gives about 0.112 for H and 0.888 for O; the fractions of a species sum to
    // 1.
    for (int jj = 1; jj <= ne; ++jj) XE(i, jj) = NCOMPE(i, jj) * emol[jj - 1] / m;
  }
}

// Writes the species and element data to unit nfile3. It takes the molar masses, element list and
// mass fractions as elecom leaves them, so it belongs after a call of elecom that kept lgoon true.
void inimoi(int ns, const std::string* nsymb, const double* xmol, int ne, const std::string* syme,
            const double* emol, const double* xe, int /*nfile6*/, int nfile3) {
  diviva::fort3::write(nfile3, diviva::fort3::kSpeciesCount, {ns});
  diviva::fort3::write(nfile3, diviva::fort3::kElementCount, {ne});
  // Both counts are already written at this point, so an empty species list still leaves its 0 in
  // the output.
  if (ns <= 0) return;
  std::vector<std::string> names(nsymb, nsymb + ns);
  // Names go out at a fixed width of 8, and the element symbols below at a width of 2.
  for (auto& n : names) n = fixlen(n, 8);
  diviva::fort3::write(nfile3, diviva::fort3::kSpeciesNames, {names});
  diviva::fort3::write(nfile3, diviva::fort3::kSpeciesMasses, {std::span<const double>(xmol, static_cast<std::size_t>(ns))});
  std::vector<std::string> syms(syme, syme + (ne > 0 ? ne : 0));
  for (auto& s : syms) s = fixlen(s, 2);
  diviva::fort3::write(nfile3, diviva::fort3::kElementSymbols, {syms});
  diviva::fort3::write(nfile3, diviva::fort3::kElementMasses, {std::span<const double>(emol, static_cast<std::size_t>(ne > 0 ? ne : 0))});
  diviva::Array2<const double> XE(xe, NSMAX, NEMAX);
  std::vector<double> flat;
  flat.reserve(static_cast<std::size_t>(ns) * static_cast<std::size_t>(ne > 0 ? ne : 0));
  // Species by species, with the elements running fastest: with 3 elements, the first fraction of
  // species 2 is at index 3. Only the ns by ne part in use is copied, not the full extents of XE.
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= ne; ++j) flat.push_back(XE(i, j));
  diviva::fort3::write(nfile3, diviva::fort3::kComposition, {flat});
}

}  // namespace qelpre
