// Third-body efficiencies: the "COLL" block of the mechanism text (or of the
// configuration copy), checked against the third bodies the mechanism uses,
// listed and written to the problem file.

#include <array>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/util/array.h"
#include "qelpre/conditions.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/genmec.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/namecols.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/numcols.h"

namespace qelpre {

namespace {
namespace fortio = diviva::fortio;

constexpr std::string_view kBlock = "COLLISION EFFICIENCIES (COLL)";
// The block's name in the table of the blocks of the configuration
// (keywords::kBlocks), and its heading word.
constexpr std::string_view kHeading = "COLL";

// A line of third bodies holds its symbol and up to 15 names, the line of
// efficiencies under it the efficiency of each name (the roles of their
// kinds).
constexpr int kNamesPerLine = 15;
std::string name_role(std::size_t k) { return "NAME " + std::to_string(k); }
std::string efficiency_role(int k) { return "EFFICIENCY " + std::to_string(k); }

// The fields this step reads, by role: the symbol and every name of a line
// of third bodies, every efficiency of the line under it.  Anything written
// in another field of the kinds is refused (LineKind::only_stated).
constexpr std::array<std::string_view, kNamesPerLine + 1> kThirdBodyFields = {
    "SYMBOL", "NAME 1", "NAME 2", "NAME 3", "NAME 4", "NAME 5", "NAME 6", "NAME 7",
    "NAME 8", "NAME 9", "NAME 10", "NAME 11", "NAME 12", "NAME 13", "NAME 14", "NAME 15"};
constexpr std::array<std::string_view, kNamesPerLine> kEfficiencyFields = {
    "EFFICIENCY 1", "EFFICIENCY 2",  "EFFICIENCY 3",  "EFFICIENCY 4",  "EFFICIENCY 5",
    "EFFICIENCY 6", "EFFICIENCY 7",  "EFFICIENCY 8",  "EFFICIENCY 9",  "EFFICIENCY 10",
    "EFFICIENCY 11", "EFFICIENCY 12", "EFFICIENCY 13", "EFFICIENCY 14", "EFFICIENCY 15"};

// The columns of the first names of a line of third bodies, as the
// messages list them ("1-8, 10-17, 19-26").
std::string first_name_columns() {
  const LineKind& k = mech::third_bodies();
  return k.span_of("SYMBOL") + ", " + k.span_of(name_role(1)) + ", " + k.span_of(name_role(2));
}

// An efficiency weights the concentration of a species in the third body:
// a negative one would make the third body's concentration, and with it
// the rate, negative.  False, with the message, when one is.
bool efficiencies_not_negative(int lunit, std::string_view at, std::string_view line,
                               const std::array<double, kNamesPerLine>& values) {
  for (int k = 1; k <= kNamesPerLine; ++k) {
    if (!(values[static_cast<std::size_t>(k - 1)] < 0.0)) continue;
    const std::string written = mech::efficiencies().written_in(line, efficiency_role(k));
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,': THE EFFICIENCY ',A,' IN COLUMNS ',A,' IS NEGATIVE',/,6X,'LINE: ',A,/,6X,"
                  "'AN EFFICIENCY WEIGHTS THE CONCENTRATION OF A SPECIES IN THE THIRD BODY: WRITE 0 OR MORE')",
                  {at, written.substr(written.find_first_not_of(' '), written.find_last_not_of(' ') - written.find_first_not_of(' ') + 1),
                   mech::efficiencies().span_of(efficiency_role(k)), line.substr(0, line.find_last_not_of(' ') + 1)});
    return false;
  }
  return true;
}

// The names of a line of third bodies stand in columns 1-8, 10-17, 19-26,
// ...; the columns between them are not read.  A name written off its field
// is read as another name (" 2H" over columns 18-20 is H, "HCO+" over
// columns 15-18 is HCO), and a field holding two names a blank apart as one
// name that no species has: the line is refused, naming the column or the
// field, by the rule of every list of names (qelpre/input/namecols.h).
bool names_in_their_fields(int lunit, const MechanismWalk& text, std::string_view line) {
  if (const names::OffName off = names::name_off_its_field(line, names::third_bodies()); off.column != 0) {
    const std::size_t end = line.find_last_not_of(' ');
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,': COLUMN',I4,' OF A LINE OF THIRD BODIES IS NO PART OF A NAME (NAMES IN ',"
                  "'COLUMNS ',A,', ...)',/,6X,'LINE: ',A)",
                  {text.where(), off.column, first_name_columns(), line.substr(0, end + 1)});
    fortio::write(lunit,
                  "(6X,'\"',A1,'\" THERE WOULD BE LEFT OUT OF A NAME; NAMES ARE SEPARATED BY BLANKS, \",\" OR \"/\"')",
                  {std::string(1, off.written)});
    return false;
  }
  if (const names::TwoNames two = names::two_names_in_a_field(line, names::third_bodies()); two.first != 0) {
    const std::size_t end = line.find_last_not_of(' ');
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,': COLUMNS ',A,' OF A LINE OF THIRD BODIES HOLD TWO NAMES (NAMES IN ',"
                  "'COLUMNS ',A,', ...)',/,6X,'LINE: ',A)",
                  {text.where(), std::to_string(two.first) + "-" + std::to_string(two.last),
                   first_name_columns(), line.substr(0, end + 1)});
    fortio::write(lunit, "(6X,'\"',A,'\" WOULD BE READ AS ONE NAME; EACH NAME STANDS IN ITS OWN COLUMNS')",
                  {two.names});
    return false;
  }
  return true;
}

// A name field of a line of third bodies as written: its text from its
// first to its last non-blank column, blank padded to 8 characters.  A name
// written a column or two right of the field's first column but wholly
// inside it ("  C2H6" in columns 10-17) is that name; a name across the
// edge of its field is refused by names_in_their_fields.
std::string name_as_written(const std::string& field) {
  const std::size_t b = field.find_first_not_of(' ');
  if (b == std::string::npos) return std::string(8, ' ');
  std::string name = field.substr(b);
  name.resize(8, ' ');
  return name;
}

std::string shown(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// A blank line inside the block would be read as a line of no names, or
// of efficiencies 0, and the lines after it one line off.
bool not_blank(int lunit, const MechanismWalk& text, std::string_view line, std::string_view expected) {
  if (!mech::blank(line)) return true;
  fortio::write(lunit,
                "('0',5X,'ERROR - ',A,' IS BLANK, INSIDE THE COLLISION EFFICIENCIES (COLL): A ',A,' STANDS THERE',/,"
                "6X,'A BLANK LINE WOULD BE READ AS ONE OF NO NAMES OR OF EFFICIENCIES 0')",
                {text.where(), expected});
  return false;
}

// A name line holds characters of names, blanks and marks of ASCII only: a
// control character or a byte of a character beyond ASCII inside a name
// would make it a name that no species has, and its efficiency would be
// dropped.
bool bytes_of_names(int lunit, const MechanismWalk& text, std::string_view line) {
  const int c = names::foreign_byte(line, 1, static_cast<int>(line.size()));
  if (c == 0) return true;
  fortio::write(lunit,
                "('0',5X,'ERROR - ',A,', COLUMN',I4,' OF A LINE OF THIRD BODIES HOLDS THE BYTE ',Z2.2,"
                "' (HEXADECIMAL), WHICH IS NO PART OF A NAME',/,6X,'LINE: ',A)",
                {text.where(), c, static_cast<int>(static_cast<unsigned char>(line[static_cast<std::size_t>(c - 1)])),
                 shown(line)});
  return false;
}

// A species named twice in one line would take the later of its two
// efficiencies only.
bool names_once(int lunit, const MechanismWalk& text, std::string_view line,
                const std::array<std::string, kNamesPerLine + 1>& nl) {
  for (std::size_t a = 1; a < nl.size(); ++a) {
    if (mech::blank(nl[a])) continue;
    for (std::size_t b = a + 1; b < nl.size(); ++b) {
      if (!mech::same(8, nl[a], nl[b])) continue;
      const std::string name = nl[a].substr(0, nl[a].find_last_not_of(' ') + 1);
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,': SPECIES ',A,' STANDS TWICE IN ONE LINE OF THIRD BODIES (COLUMNS ',A,"
                    "' AND ',A,')',/,6X,'EACH SPECIES TAKES ONE EFFICIENCY; LINE: ',A)",
                    {text.where(), name, mech::third_bodies().span_of(name_role(a)),
                     mech::third_bodies().span_of(name_role(b)), shown(line)});
      return false;
    }
  }
  return true;
}

// Each name of a line of third bodies has its efficiency under it, and each
// efficiency its name above it: a blank field under a name would be read as
// an efficiency of 0, and a value under a blank field would be dropped.
// `names_line` is the line number of `names`, `values` the line last read
// from `text`.
bool values_under_names(int lunit, const MechanismWalk& text, int names_line, std::string_view names, std::string_view values) {
  // Name k of the line of third bodies stands above efficiency k of the
  // line under it (the symbol, the first field, has none); both kinds
  // place their fields.
  const LineKind& above = mech::third_bodies();
  const LineKind& under = mech::efficiencies();
  for (int k = 1; k <= kNamesPerLine; ++k) {
    const std::string name = above.written_in(names, name_role(k));
    const std::string value = under.written_in(values, efficiency_role(k));
    if (mech::blank(name) == mech::blank(value)) continue;
    const std::string cols = under.span_of(efficiency_role(k));
    const std::string what =
        mech::blank(value)
            ? "COLUMNS " + cols + " ARE BLANK AND READ AS 0, WHILE " + shown(name.substr(name.find_first_not_of(' '))) +
                  " STANDS ABOVE THEM IN LINE " + std::to_string(names_line)
            : shown(value.substr(value.find_first_not_of(' '))) + " IN COLUMNS " + cols +
                  " HAS NO NAME ABOVE IT IN LINE " + std::to_string(names_line) + " AND IS NOT READ";
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,': ',A,/,6X,'LINE: ',A,/,6X,"
                  "'EACH NAME OF THE LINE ABOVE HAS ITS EFFICIENCY IN ITS OWN COLUMNS, ONE UNDER THE OTHER')",
                  {text.where(), what, shown(values)});
    return false;
  }
  return true;
}

// A line of the block is read to column 80: the symbol and up to 8 names
// (the name fields that end by then), and their efficiencies under them.
// What a line holds past column 80 (a ninth name and its efficiency) would
// be dropped, and the species would keep the default: the line is
// refused.  A remark there ("!" first) is not read, and passes.
bool nothing_past_the_line(int lunit, const MechanismWalk& text, std::string_view what) {
  const std::string& past = text.beyond_last();
  const std::size_t b = past.find_first_not_of(" \t\r");
  if (b == std::string::npos || past[b] == '!') return true;
  const LineKind& k = mech::third_bodies();
  int names = 0;
  int last = 0;
  for (std::size_t n = 1; n <= kNamesPerLine; ++n) {
    if (k.place(name_role(n)).last > keywords::last_column()) break;
    ++names;
    last = k.place(name_role(n)).last;
  }
  fortio::write(lunit,
                "('0',5X,'ERROR - ',A,': A ',A,' HOLDS \"',A,'\" PAST COLUMN ',I0,', WHERE NOTHING IS READ',/,6X,"
                "'A LINE OF THIRD BODIES HOLDS THE SYMBOL AND UP TO ',I0,' NAMES (COLUMNS ',A,', ... ',I0,'-',I0,'), ',"
                "'THE LINE UNDER IT THEIR EFFICIENCIES:',/,6X,'GIVE A THIRD BODY AT MOST ',I0,' SPECIES OF ITS OWN ',"
                "'(THE OTHERS TAKE ITS DEFAULT)')",
                {text.where(), std::string(what), past.substr(b), keywords::last_column(), names,
                 k.span_of(name_role(1)) + ", " + k.span_of(name_role(2)), last - 7, last, names});
  return false;
}

struct EffEntry {
  int slot = 0;
  int line = 0;  // of its line of third bodies
  std::array<std::string, kNamesPerLine> names;
  std::array<double, kNamesPerLine> values{};
};

// Reads the mechanism text from its reading position up to a line
// beginning with COLL.  The configuration is not searched line by line:
// its walk knows where its COLL heading stands (config_find).
bool find_heading(MechanismWalk& text) {
  std::string line;
  while (text.next(line)) {
    if (keywords::opens(line, kHeading)) return true;
  }
  return false;
}

// After the heading: passes over the optional TROE line; true when there is
// one.
bool troe_line(MechanismWalk& text) {
  std::string line;
  if (!text.next(line)) return false;
  if (mech::opens_with_troe(line)) return true;
  text.back();
  return false;
}

// kLost: a blank line was refused, after which the lines of third bodies
// and of efficiencies cannot be told apart.
enum class Entry { kRead, kEnd, kRefused, kLost, kEndOfFile };

// Reads one entry of the block from `text`: a line of third bodies, then
// its line of efficiencies, each checked; the first name is one of the
// third-body symbols symbols[1..nm-1].  Each refused line is named with its
// message and counted in `named`, as long as fewer than
// mech::kMostRefusedLines are named; the line of efficiencies of a refused
// line of third bodies is read and checked as well.
Entry read_entry(MechanismWalk& text, int lunit, const std::string* symbols, int nm, EffEntry& en, int& named) {
  const int before = named;
  std::string line;
  if (!text.next(line)) {
    mech::end_of_block(lunit, kBlock, "END LINE", text.where());
    return Entry::kEndOfFile;
  }
  std::array<std::string, kNamesPerLine + 1> nl;  // the symbol, then the names
  nl.fill(std::string(8, ' '));
  bool names_read = true;
  if (LineValues v; !mech::third_bodies().values(line, v, kThirdBodyFields)) {
    mech::bad_line(lunit, kBlock, line, text.where());
    names_read = false;
    ++named;
  } else {
    nl[0] = v.text("SYMBOL");
    for (int k = 1; k <= kNamesPerLine; ++k) nl[static_cast<std::size_t>(k)] = v.text(name_role(k));
    if (mech::ends_efficiencies(nl[0])) return Entry::kEnd;
    en.line = text.last().line;
    for (std::string& name : nl) name = name_as_written(name);
    if (!not_blank(lunit, text, line, "LINE OF THIRD BODIES")) {
      ++named;
      return Entry::kLost;
    }
    if (!mech::third_bodies().only_stated(lunit, line, text.where(), kThirdBodyFields) ||
        !bytes_of_names(lunit, text, line) || !nothing_past_the_line(lunit, text, "LINE OF THIRD BODIES") ||
        !names_in_their_fields(lunit, text, line) || !names_once(lunit, text, line, nl)) {
      names_read = false;
      ++named;
    }
  }
  std::string vline;
  if (!text.next(vline)) {
    mech::end_of_block(lunit, kBlock, "LINE OF EFFICIENCIES", text.where());
    return Entry::kEndOfFile;
  }
  if (named >= mech::kMostRefusedLines) return Entry::kRefused;
  if (!not_blank(lunit, text, vline, "LINE OF EFFICIENCIES")) {
    ++named;
    return Entry::kLost;
  }
  const std::string at = text.where();
  LineValues v;
  if (!nothing_past_the_line(lunit, text, "LINE OF EFFICIENCIES")) {
    ++named;
  } else if (!mech::efficiencies().read(lunit, vline, at, kEfficiencyFields, v)) {
    ++named;
  } else {
    for (int k = 1; k <= kNamesPerLine; ++k) en.values[static_cast<std::size_t>(k - 1)] = v.number(efficiency_role(k));
    if (!efficiencies_not_negative(lunit, at, vline, en.values)) {
      ++named;
    } else if (names_read && named == before && !values_under_names(lunit, text, en.line, line, vline)) {
      ++named;
    }
  }
  if (names_read) {
    for (int j = 2; j <= nm; ++j) {
      if (mech::same(8, nl[0], symbols[j - 1])) {
        en.slot = j;
        break;
      }
    }
    if (en.slot == 0 && named < mech::kMostRefusedLines) {
      fortio::write(lunit, "('1',5X,'ERROR: wrong symbol of third body : ',A8)", {nl[0]});
      // The line, and the symbols it may begin with.
      std::string known;
      for (int j = 2; j <= nm; ++j) known += (j > 2 ? ", " : "") + symbols[j - 1].substr(0, symbols[j - 1].find_last_not_of(' ') + 1);
      fortio::write(lunit, "(6X,A,', line ',I0,': ',A,/,6X,'a line of third bodies begins with one of ',A,"
                           "' (up to the highest symbol the mechanism uses; M takes no line)')",
                    {text.file(), en.line, shown(line), known});
      ++named;
    }
  }
  for (int k = 0; k < kNamesPerLine; ++k) en.names[static_cast<std::size_t>(k)] = nl[static_cast<std::size_t>(k + 1)];
  return named == before ? Entry::kRead : Entry::kRefused;
}

// The entries of the block from the reading position of `text` to its END
// line (at most nm - 1 entries, `entries` of them read already), each line
// checked and each refused line named, until mech::kMostRefusedLines are
// named in all.  Returns the lines named in all.
int refused_entries(MechanismWalk& text, int lunit, const std::string* symbols, int nm, int entries, int named) {
  while (named < mech::kMostRefusedLines && entries < nm - 1) {
    EffEntry en;
    const Entry r = read_entry(text, lunit, symbols, nm, en, named);
    if (r != Entry::kRead && r != Entry::kRefused) break;
    ++entries;
  }
  return named;
}

}  // namespace

void gencef(const Mechanism& mech, int ns, const std::string* nsymb, MechanismWalk& text, ConfigWalk& config,
            int lunit, int punit, double* eff, bool& goon, int /*test*/, int /*tso*/) {
  const int nr = mech.nr;
  const int nm = mech.nm;
  const int* g = mech.g.data();
  const bool falloff = mech.falloff;
  using diviva::Array2;
  goon = true;
  Array2<double> EFF(eff, kThirdBodySymbols, std::max(ns, 1));
  const std::string sym_m = third_body_symbol(1);

  // 1. Defaults.
  for (int k = 1; k <= ns; ++k) {
    for (int j = 1; j <= kThirdBodySymbols; ++j) EFF(j, k) = 0.0;
    EFF(1, k) = 1.0;
    for (int j = 2; j <= nm; ++j) EFF(j, k) = falloff ? 1.0 : 0.0;
  }

  // 2. Heading, in the mechanism text, else in the configuration copy.
  text.rewind();
  bool found = find_heading(text);
  const SourceLine heading = text.last();
  MechanismWalk conf;        // the configuration, when the block is read there
  MechanismWalk* in = &text;  // the text the block is read from
  std::string line;
  for (;;) {
    if (!found && in == &text) {
      found = config_find(config, kHeading);
      conf = MechanismWalk::of_config(config);
      in = &conf;
    }
    if (!found) {
      fortio::write(lunit, "('1','ERROR: heading for collision efficiencies missing ')");
      fortio::write(lunit,
                    "(6X,'ERROR - neither ',A,' nor ',A,' holds a line beginning with COLL: write the block after the ',"
                    "'mechanism (COLL, then END on a line of its own when no third body but M is used)')",
                    {text.file(), conf.file().empty() ? std::string("fort.2") : conf.file()});
      goon = false;
      return;
    }
    // 3. Optional TROE line.
    if (in->next(line)) break;
    if (in == &conf) {
      // A heading on the last line of the configuration: nothing follows it.
      fortio::write(lunit, "('1','ERROR: heading for collision efficiencies is the last line of the input')");
      fortio::write(lunit, "(6X,'ERROR - ',A,': the heading COLL, with nothing after it; write the entries and END ',"
                           "'after it')",
                    {conf.where()});
      goon = false;
      return;
    }
    found = false;  // heading on the last line of the mechanism: try the configuration
  }
  // Only one block is read: one in each file would leave the one of the
  // configuration unread.
  if (in == &text) {
    const bool second = config_find(config, kHeading);
    const SourceLine unread = source_of_last_read(config);
    config_rewind(config);
    if (second) {
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,', line ',I0,': a second COLL block',/,6X,'the block of ',A,', line ',I0,"
                    "' is the one read; the efficiencies stand in one of the two files')",
                    {unread.file, unread.line, heading.file, heading.line});
      goon = false;
      return;
    }
  }
  if (mech::opens_with_troe(line)) {
    for (int k = 1; k <= ns; ++k) {
      for (int j = 1; j <= nm; ++j) EFF(j, k) = 1.0;
    }
  } else {
    in->back();
  }

  // 4. Entries.  After a refused line the later lines of the block, and
  // the lines of the complex reactions, are checked in the same run.
  std::vector<EffEntry> entries;
  std::array<bool, kThirdBodySymbols + 1> defined{};
  const std::string* symbols = nsymb + ns;
  for (;;) {
    EffEntry en;
    int named = 0;
    const Entry r = read_entry(*in, lunit, symbols, nm, en, named);
    if (r == Entry::kRefused || r == Entry::kLost || (r == Entry::kEndOfFile && named > 0)) {
      if (r == Entry::kRefused)
        named = refused_entries(*in, lunit, symbols, nm, static_cast<int>(entries.size()) + 1, named);
      more_refused_complex_lines(text, lunit, named);
      goon = false;
      return;
    }
    if (r == Entry::kEndOfFile) {
      goon = false;
      return;
    }
    if (r == Entry::kEnd) break;
    if (defined[static_cast<std::size_t>(en.slot)]) {
      // The later line would replace the efficiencies of the earlier one.
      const EffEntry* first = nullptr;
      for (const EffEntry& e : entries)
        if (e.slot == en.slot) first = &e;
      const std::string sym = symbols[en.slot - 1].substr(0, symbols[en.slot - 1].find_last_not_of(' ') + 1);
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,', line ',I0,': THIRD BODY ',A,' STANDS TWICE IN THE COLL BLOCK (LINES ',I0,"
                    "' AND ',I0,')',/,6X,'EACH THIRD BODY TAKES ONE LINE OF NAMES AND ONE OF EFFICIENCIES')",
                    {in->file(), en.line, sym, first != nullptr ? first->line : 0, en.line});
      more_refused_complex_lines(text, lunit, 1);
      goon = false;
      return;
    }
    defined[static_cast<std::size_t>(en.slot)] = true;
    entries.push_back(en);
    if (static_cast<int>(entries.size()) == nm - 1) {
      if (!in->next(line)) {
        mech::end_of_block(lunit, kBlock, "END LINE", in->where());
        goon = false;
        return;
      }
      if (!mech::ends_efficiencies(line)) fortio::write(lunit, "(' ',' Warning: More third bodies defined than used ')");
      break;
    }
  }

  // 5. Efficiencies of the entries.  A name that no species of the run
  // has is refused: its efficiency would be dropped, and the species meant
  // (a name misspelt, "N'" for N2) would keep the default without a word.
  int unknown = 0;
  for (const EffEntry& en : entries) {
    for (int n = 0; n < kNamesPerLine; ++n) {
      const std::string& name = en.names[static_cast<std::size_t>(n)];
      if (mech::blank(name)) continue;
      const double v = en.values[static_cast<std::size_t>(n)];
      const bool group = mech::same(4, name, "N2(V") || mech::same(4, name, "O2(V");
      bool any = false;
      for (int k = 1; k <= ns; ++k) {
        if (mech::same(group ? 4 : 8, name, nsymb[k - 1])) {
          EFF(en.slot, k) = v;
          any = true;
        }
      }
      if (any || unknown >= mech::kMostRefusedLines) continue;
      ++unknown;
      const std::string shown_name = name.substr(0, name.find_last_not_of(' ') + 1);
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,', line ',I0,', columns ',A,': THIRD BODY ',A,' NAMES \"',A,'\", ',"
                    "'WHICH IS NO SPECIES OF THE RUN',/,6X,'ITS EFFICIENCY (',A,') WOULD BE DROPPED: WRITE THE NAME ',"
                    "'AS THE SPECIES BLOCK SPELLS IT, OR DELETE THE NAME AND ITS EFFICIENCY')",
                    {in->file(), en.line, mech::third_bodies().span_of(name_role(static_cast<std::size_t>(n + 1))),
                     symbols[en.slot - 1].substr(0, symbols[en.slot - 1].find_last_not_of(' ') + 1), shown_name,
                     data::shortest(v)});
    }
  }
  if (unknown > 0) {
    goon = false;
    return;
  }

  // 6. Checks against the mechanism.
  auto uses = [&](int j) {
    int c = 0;
    for (int i = 0; i < nr; ++i) c += g[i + static_cast<std::ptrdiff_t>(nr) * (ns + j - 1)];
    return c;
  };
  if (uses(1) != 0) fortio::write(lunit, "(' ',3X,A8,6X,'has equal effectivity for all species')", {sym_m});
  for (int j = 2; j <= nm; ++j) {
    const bool used = uses(j) != 0;
    const std::string& sym = nsymb[ns + j - 1];
    if (used && !defined[static_cast<std::size_t>(j)]) {
      fortio::write(lunit, "('1',5X,'ERROR: ',A8,' referenced in mechanism, but not defined')", {sym});
      // The first reaction that uses it, where its line stands.
      for (int i = 0; i < nr; ++i) {
        if (g[i + static_cast<std::ptrdiff_t>(nr) * (ns + j - 1)] == 0) continue;
        if (static_cast<std::size_t>(i) < mech.where.size() && !mech.where[static_cast<std::size_t>(i)].empty()) {
          std::string name = sym;
          name.erase(name.find_last_not_of(' ') + 1);
          fortio::write(lunit,
                        "(6X,A,': the reaction names the third body ',A,', which no line of the COLL block gives: ',"
                        "'write its name and, on the line after it, its efficiencies in the COLL block, or M in ',"
                        "'the reaction')",
                        {mech.where[static_cast<std::size_t>(i)], name});
        }
        break;
      }
      goon = false;
      return;
    }
    if (!used && defined[static_cast<std::size_t>(j)])
      fortio::write(lunit, "('0',3X,'WARNING: ',A8,' defined, but not used in ','the mechanism')", {sym});
  }

  // 7. Listing.
  if (entries.empty()) {
    fortio::write(lunit, "(' ',7X,' no additional third bodies defined besides ',A8)", {sym_m});
  } else {
    fortio::write(lunit, "(' ',7X,'NM = ',I3,' additional third bodies defined ','(besides ',A4,')')",
                  {static_cast<int>(entries.size()), mech::field(sym_m, 0, 4)});
    for (int j = 2; j <= nm; ++j) {
      if (uses(j) == 0) continue;
      const EffEntry* en = nullptr;
      for (const EffEntry& x : entries) {
        if (x.slot == j) en = &x;
      }
      if (en == nullptr) continue;
      const std::string head = mech::field(nsymb[ns + j - 1], 0, 4);
      std::vector<fortio::OutArg> items{head};
      for (int n = 0; n < kNamesPerLine; ++n) {
        const std::string& name = en->names[static_cast<std::size_t>(n)];
        if (mech::blank(name)) continue;
        items.emplace_back(items.size() == 1 ? " " : "+");
        items.emplace_back(en->values[static_cast<std::size_t>(n)]);
        items.emplace_back(name);
      }
      mech::write_list(lunit,
                       "(' ',7X,A4,' = ',4(A1,F6.2,1X,A8)/15X,4(A1,F6.2,1X,A8),/15X,4(A1,F6.2,1X,A8))", items);
    }
  }

  // 8. Problem file.
  std::vector<double> row(static_cast<std::size_t>(ns));
  for (int j = 1; j <= nm; ++j) {
    for (int k = 1; k <= ns; ++k) row[static_cast<std::size_t>(k - 1)] = EFF(j, k);
    diviva::fort3::write(punit, diviva::fort3::kEfficiencies, {mech::field(nsymb[ns + j - 1], 0, 4), row});
  }
}

int more_refused_efficiency_lines(MechanismWalk& text, int lunit, const std::string* symbols, int nm, int named) {
  if (named >= mech::kMostRefusedLines) return named;
  text.rewind();
  if (!find_heading(text)) return named;
  troe_line(text);
  return refused_entries(text, lunit, symbols, nm, 0, named);
}

}  // namespace qelpre
