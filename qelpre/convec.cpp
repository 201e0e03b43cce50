// Species lists and reaction vectors of the configuration: the readers of
// the reduced-mechanism step and a printer of a reaction vector.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "diviva/util/array.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/once.h"
#include "qelpre/manifold.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Turns the species names and reaction lines of the configuration into species numbers and integer
// vectors, and prints such a vector as text. hoicsp and genrev both rewind the configuration and
// look for their own heading, so neither depends on where an earlier reader stopped; inrvec reads
// on from the current line, and genrev calls it once per reaction. A vector has one entry per
// species, negative on the left of the reaction and positive on the right, and prrvec sorts its
// output by that sign. Errors in the species list end the run, while the reaction readers write a
// message and hand back ok = false.
bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Heads are tried in order and the first that the line opens with is enough; with nh = 0 no line
// matches, so a search runs to the end of the configuration.
bool matches_heading(std::string_view line, int nh, const std::string* heads) {
  for (int k = 0; k < nh; ++k)
    if (keywords::opens(line, heads[k])) return true;
  return false;
}

// Species number of an exactly spelled name (case and blanks count), 0 if none.
int species_number(std::string_view name, int ns, const std::string* nsymb) {
  // The stored name is brought to 8 columns before the comparison, so the name passed in must be
  // padded to 8 as well. Numbers start at 1, which leaves 0 free for "not found"; callers subtract
  // 1 to index an array.
  for (int i = 1; i <= ns; ++i)
    if (fixlen(nsymb[i - 1], 8) == name) return i;
  return 0;
}

[[noreturn]] void hoicsp_error(int nfile6) {
  fortio::write(nfile6, "(/,3(' ',' ++++++  Error in HOICSP  ++++++',/))");
  anormal_end();
}

// The block of the heading word `head` as the messages name it.
std::string block_name(std::string_view head) {
  // Falls back to the heading word itself when no block is described for it, so a message has a
  // name to show in either case.
  const keywords::Block* b = keywords::block_opened_by(head);
  return b != nullptr ? std::string(b->name) : std::string(head);
}

// The line last read from the configuration in block `block`, and what to do about
// `name`, which is no species of the SPECIES block.
// The line just read from `config` in `block`, where it stands, and what to
// write.
void the_line(int nfile6, const ConfigWalk& config, std::string_view block, std::string line, std::string_view todo) {
  // The place is that of the last record read, so this must be called before anything else is read
  // from the configuration.
  const SourceLine at = source_of_last_read(config);
  line.erase(line.find_last_not_of(' ') + 1);
  fortio::write(nfile6, "(6X,A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A)", {block, at.line, at.file, line, todo});
}

void name_the_line(int nfile6, const ConfigWalk& config, std::string_view block, std::string line, std::string_view name) {
  const SourceLine at = source_of_last_read(config);
  line.erase(line.find_last_not_of(' ') + 1);
  std::string n(name);
  n.erase(n.find_last_not_of(' ') + 1);
  n.erase(0, n.find_first_not_of(' '));
  // A lower-case t gets advice of its own, because the temperature is recognised only as a capital
  // T; any other name gets the hint about spelling and columns.
  fortio::write(nfile6,
                "(6X,A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A,' is no species of the SPECIES block: ',A)",
                {block, at.line, at.file, line, n,
                 std::string(n == "t" ? "the temperature is written T, a species as in the SPECIES block"
                                      : "a name is written as there, in the same case, in its own columns")});
}

}  // namespace

// Fills ics with one species number per name, in the order written, with 0 standing for the
// temperature T. A configuration without the block is no error: a warning is written and ncs stays
// 0. A block that breaks off before its end line, an unknown name or too many names ends the run.
void hoicsp(int nh, const std::string* heads, ConfigWalk& config, int nfile6, int ns, const std::string* nsymb, int ncsmax,
            int& ncs, int* ics) {
  config_rewind(config);
  ncs = 0;
  std::string head;
  for (;;) {
    head.assign(4, ' ');
    if (read_rec(config, keywords::kFirstWord, {head}) == fortio::IoStat::end) {
      fortio::write(nfile6, "('0  ','WARNING - No list of controlling species available')");
      return;
    }
    if (matches_heading(head, nh, heads)) break;
  }
  // A name listed twice would stand twice in the list of the problem file.
  const std::string block = block_name(head);
  const keywords::Block* described = keywords::block_opened_by(head);
  std::optional<ItemsOnce> once;
  // The check for repeated names lives outside the record loop, so it also catches a name that
  // comes back on a later line of the block. It is left out when the heading belongs to no
  // described block.
  if (described != nullptr) once.emplace(*described);
  std::array<std::string, 7> names;
  std::array<std::string, 7> seps;
  for (;;) {
    for (int k = 0; k < 7; ++k) {
      names[k].assign(8, ' ');
      seps[k].assign(1, ' ');
    }
    std::string record(80, ' ');
    if (read_rec(config, keywords::kLine, {record}) == fortio::IoStat::end) {
      fortio::write(nfile6, "('0',5X,'ERROR - List of controlling species not complete ')");
      hoicsp_error(nfile6);
    }
    LineValues read;
    if (!kinds::species_list().values(record, read)) fatal_unreadable(config);
    for (int k = 0; k < 7; ++k) {
      names[k] = read.text("NAME " + std::to_string(k + 1));
      seps[k] = read.text("FLAG " + std::to_string(k + 1));
    }
    // The end of the block is looked for in the first name field before any name is looked up;
    // otherwise the closing word would be refused as an unknown species.
    if (keywords::ends_block(names[0])) return;
    for (int k = 0; k < 7; ++k) {
      const std::string& name = names[k];
      // Blank fields are passed over without using a place in ics: names in fields 1 and 3 alone
      // become ics[0] and ics[1].
      if (is_blank(name)) continue;
      int entry = 0;
      // T is tested before the species list is searched, so entry stays 0 for it and no lookup is
      // made.
      if (name != "T       ") {
        entry = species_number(name, ns, nsymb);
        if (entry == 0) {
          fortio::write(nfile6, "('0',5X,'ERROR - Unidentified species: ',A8)", {name});
          name_the_line(nfile6, config, block, record, name);
          hoicsp_error(nfile6);
        }
      }
      if (once && !once->first(nfile6, config, name, kinds::species_list().columns_of("NAME " + std::to_string(k + 1))))
        hoicsp_error(nfile6);
      ++ncs;
      // The count is raised first and tested before the store. With ncsmax = 3 the fourth name
      // makes ncs 4 and stops the run before ics[3] is written.
      if (ncs > ncsmax) {
        fortio::write(nfile6, "('0',5X,'ERROR - Too many controlling species: ',' NCS >  NCSMAX = ',I3)", {ncsmax});
        the_line(nfile6, config, block, record,
                 fortio::write_string("('the block takes at most',I4,' names: leave out the names from ',A,' on')",
                                      {ncsmax, kinds::species_list().columns_of("NAME " + std::to_string(k + 1))}));
        hoicsp_error(nfile6);
      }
      ics[ncs - 1] = entry;
    }
  }
}

// Reads one reaction into kv, leaving three outcomes: finish = true at the end of the block, ok =
// false after a message, or kv filled. In the first two cases kv is left as it was, so the caller
// must look at both flags before using it.
void inrvec(int ns, const std::string* nsymb, ConfigWalk& config, int nfile6, int* kv, bool& ok, bool& finish) {
  ok = true;
  finish = false;
  std::string head;
  for (;;) {
    head.assign(4, ' ');
    read_req(config, keywords::kFirstWord, {head});
    if (keywords::comment_line(head)) continue;
    if (keywords::ends_block(head)) {
      finish = true;
      return;
    }
    break;
  }
  // Only the first word has been read so far, to tell comments and the block end from a reaction;
  // stepping back lets the same line be read again in full.
  config_backspace(config);
  std::array<int, 6> coef{};
  std::array<std::string, 6> names;
  std::array<std::string, 6> seps;
  for (int k = 0; k < 6; ++k) {
    names[k].assign(8, ' ');
    seps[k].assign(1, ' ');
  }
  std::string record(80, ' ');
  fortio::IoStat st = config_get(config, keywords::kLine, {record});
  LineValues read;
  // A line that was fetched but does not fit its fields is turned into an error here, so it shares
  // the message below with a failed read. The line itself is quoted only when the status is not
  // end, since at the end there is none to show.
  if (st == fortio::IoStat::ok && !kinds::reaction_terms().values(record, read)) st = fortio::IoStat::error;
  if (st == fortio::IoStat::ok) {
    for (int k = 0; k < 6; ++k) {
      const std::string t = std::to_string(k + 1);
      coef[static_cast<std::size_t>(k)] = static_cast<int>(read.number("COEFFICIENT " + t));
      names[static_cast<std::size_t>(k)] = read.text("NAME " + t);
      seps[static_cast<std::size_t>(k)] = read.text("MARK " + t);
    }
  }
  if (st != fortio::IoStat::ok) {
    fortio::write(nfile6, "('0',5X,'ERROR - INCORRECT INPUT OF REACTION ')");
    if (st != fortio::IoStat::end) {
      the_line(nfile6, config, block_name(keywords::kPartialEquilibrium[0]), record,
               "the line cannot be read with " + std::string(kinds::reaction_terms().format()) +
                   ": write each coefficient as a whole number in its columns (" +
                   kinds::reaction_terms().fields_text() + ")");
    }
    ok = false;
    return;
  }
  // A term without a species name carries nothing: a coefficient written
  // there would be dropped without a word.
  for (int k = 0; k < 6; ++k) {
    if (!is_blank(names[static_cast<std::size_t>(k)])) continue;
    const std::string t = std::to_string(k + 1);
    const std::string c = kinds::reaction_terms().written_in(record, "COEFFICIENT " + t);
    const auto first = c.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    fortio::write(nfile6, "('0',5X,'ERROR - INCORRECT INPUT OF REACTION ')");
    the_line(nfile6, config, block_name(keywords::kPartialEquilibrium[0]), record,
             "the coefficient \"" + c.substr(first, c.find_last_not_of(' ') - first + 1) + "\" in " +
                 kinds::reaction_terms().columns_of("COEFFICIENT " + t) + " stands in a term without a species name in " +
                 kinds::reaction_terms().columns_of("NAME " + t) +
                 ", and is not read: write the species' name beside it, or leave the term blank");
    ok = false;
    return;
  }
  std::array<int, 6> species{};
  std::array<int, 6> sign{};
  bool right = false;
  for (int k = 0; k < 6; ++k) {
    // The mark after a term decides the side of the terms that follow, and once "=" or ">" is met
    // the side stays right. For A + B = C the marks are "+" and "=", so slots 1 and 2 get sign -1
    // and slot 3 onwards +1.
    if (k > 0 && (seps[k - 1] == "=" || seps[k - 1] == ">")) right = true;
    sign[k] = right ? 1 : -1;
    if (is_blank(names[k])) continue;
    species[k] = species_number(names[k], ns, nsymb);
    if (species[k] == 0) {
      fortio::write(nfile6, "('0',5X,'UNKNOWN SPECIES -',A8,'-IN THE FOLLOWING REACTION')", {names[k]});
      name_the_line(nfile6, config, block_name(keywords::kPartialEquilibrium[0]), record, names[k]);
      ok = false;
      return;
    }
  }
  // kv is cleared only after every name has been found. Terms are then added up, so a species on
  // both sides keeps its net change: 2 A = 1 A + 1 B gives A -2 + 1 = -1 and B +1.
  std::fill(kv, kv + ns, 0);
  for (int k = 0; k < 6; ++k)
    if (species[k] > 0) kv[species[k] - 1] += sign[k] * coef[k];
}

// Stores the vectors one after another in kvec, ns integers each, so the caller must provide ns *
// mxvec places. numv counts the vectors stored, also when ok comes back false part way through the
// block.
void genrev(int nh, const std::string* heads, int ns, const std::string* nsymb, ConfigWalk& config, int nfile6, int* kvec,
            int& numv, bool& ok, int mxvec, std::vector<SourceLine>* lines) {
  ok = true;
  numv = 0;
  if (lines != nullptr) lines->clear();
  config_rewind(config);
  std::string line;
  for (;;) {
    line.assign(4, ' ');
    fortio::IoStat st = config_get(config, keywords::kFirstOfEighteenWords, {line});
    if (st != fortio::IoStat::ok) {
      std::vector<std::string> list;
      for (int k = 0; k < nh; ++k) list.push_back(fixlen(heads[k], 4));
      fortio::write(nfile6, "('1',1X,' No input received for reaction vectors,',' possible headings are:',/,10(2X,A4))",
                    {list});
      ok = false;
      return;
    }
    if (matches_heading(line, nh, heads)) break;
  }
  const auto lds = static_cast<std::size_t>(std::max(ns, 1));
  // Each reaction is read into this buffer and copied to kvec only after the checks, so a reaction
  // beyond mxvec never touches the caller's array.
  std::vector<int> next(lds, 0);
  for (;;) {
    bool finish = false;
    inrvec(ns, nsymb, config, nfile6, next.data(), ok, finish);
    if (!ok) return;
    if (finish) return;
    // Taken straight after inrvec, while the reaction line is still the last one read.
    const SourceLine here = source_of_last_read(config);
    // A line without a term would stand for a reaction of no species,
    // which no reaction of the mechanism is.
    if (std::all_of(next.begin(), next.begin() + ns, [](int v) { return v == 0; })) {
      std::string written = config_last_line(config);
      written.erase(written.find_last_not_of(' ') + 1);
      std::string block = fixlen(heads[0], 4);
      block.erase(block.find_last_not_of(' ') + 1);
      fortio::write(nfile6, "(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A)",
                    {block, here.line, here.file, written,
                     std::string(written.empty() ? "the line is blank" : "the terms of the line cancel") +
                         ", and gives no reaction: write on it the reaction in partial equilibrium, as a reaction "
                         "of the mechanism reads, or remove the line"});
      ok = false;
      return;
    }
    if (lines != nullptr) lines->push_back(here);
    if (numv >= mxvec) {
      fortio::write(nfile6, "('0',5X,'ERROR - More than ',I6,' reaction vectors given')", {mxvec});
      ok = false;
      return;
    }
    ++numv;
    int* col = kvec + static_cast<std::size_t>(numv - 1) * static_cast<std::size_t>(ns);
    std::copy(next.begin(), next.begin() + ns, col);
    // A repeated vector is only warned about and keeps its place, so numv still counts it. The
    // comparison is exact: the same reaction written backwards or with doubled coefficients is not
    // noticed.
    for (int m = 1; m < numv; ++m) {
      const int* old = kvec + static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(ns);
      if (std::equal(col, col + ns, old)) {
        fortio::write(nfile6, "('0',7X,'WARNING:    REACTION ',I3,' IS EQUAL TO REACTION ',I3)", {numv, m});
      }
    }
  }
}

// One character per coefficient, to fit the A1 fields of the printed reaction: 0 gives a blank, 1
// to 9 the digit, and anything else, such as 12 or a negative number, an asterisk.
void numsym(int n, std::string& c) {
  static constexpr std::string_view kDigits = " 123456789";
  c = (n >= 0 && n <= 9) ? std::string(1, kDigits[static_cast<std::size_t>(n)]) : std::string("*");
}

void prrvec(std::string_view label, int ns, const int* kv, const std::string* nsymb, int nfile6, bool& ok) {
  ok = true;
  // Slots 1-3 educts, 4-6 products.
  std::array<std::string, 6> name;
  std::array<std::string, 6> coef;
  for (int k = 0; k < 6; ++k) {
    name[k].assign(8, ' ');
    coef[k].assign(1, ' ');
  }
  int ned = 0, npr = 0;
  for (int i = 0; i < ns; ++i) {
    if (kv[i] == 0) continue;
    // n refers to the counter of the species' own side, so the limit test and the increment below
    // serve both sides. A fourth species on one side has no slot and ends the run.
    int& n = kv[i] < 0 ? ned : npr;
    if (n == 3) {
      fortio::write(nfile6, "*", {" ERROR IN PRRVEC  "});
      anormal_end();
    }
    // Left-side species take slots 0 to 2 and right-side ones 3 to 5; the second product, with n =
    // 1, goes to slot 4.
    const int slot = (kv[i] < 0 ? 0 : 3) + n;
    ++n;
    name[slot] = fixlen(nsymb[i], 8);
    numsym(kv[i] < 0 ? -kv[i] : kv[i], coef[slot]);
  }
  // A plus sign is set only when another species follows on the same side. With two educts slot 0
  // gets " +" since 1 < 2, and slot 1 gets blanks since 2 < 2 fails; slot 2 carries the arrow even
  // when it is empty.
  auto sep = [&](int k) -> std::string {
    if (k == 2) return "->";
    const int first = k < 2 ? 0 : 3;
    const int used = k < 2 ? ned : npr;
    return (k - first + 1 < used) ? " +" : "  ";
  };
  fortio::write(nfile6, "(' ',A4,':',1X,5(A1,1X,A8,A2),A1,1X,A8)",
                {fixlen(label, 4), coef[0], name[0], sep(0), coef[1], name[1], sep(1), coef[2], name[2], sep(2),
                 coef[3], name[3], sep(3), coef[4], name[4], sep(4), coef[5], name[5]});
}

}  // namespace qelpre
