// Option block of the configuration.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "diviva/fortio/itemlist.h"
#include "diviva/problem/wall.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/once.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

const std::array<std::string_view, 40> kOptionNames = {
    "VProfile", "TProfile", "ResFile ", "Wall    ", "Engine  ", "--------", "State   ", "REST    ",
    "ISens.  ", "GSens.  ", "LSens.  ", "STOMech ", "ILDM    ", "ManPar  ", "Tables  ", "Plots   ",
    "Mole    ", "TIgnit. ", "LogaPlot", "Extrap. ", "Transp. ", "NOx     ", "Fuel    ", "INMAN   ",
    "Theta   ", "LaLoop  ", "Mansens ", "TGILM   ", "JacUsed ", "LocJac--", "OrdILDM ", "Mulzon  ",
    "UpdVert-", "RevSim--", "Complx  ", "Center  ", "NoCheck ", "NoMech. ", "Output  ", "TSO     "};

namespace {

void heading_error(int nfile6, std::string_view line, bool& lgoon) {
  fortio::write(nfile6, "(1H1,5X,'ERROR - Wrong heading of options : ',A8,'...')", {fixlen(line, 8)});
  fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
  lgoon = false;
}

// The column (1-based) of a digit in the name columns 5-6 or in the
// separator column 10 of the item that begins at `start` (0-based); 0 when
// there is none.
std::size_t misplaced_digit(const std::string& line, std::size_t start) {
  for (std::size_t i : {start + 4, start + 5, start + 9}) {
    if (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0) return i + 1;
  }
  return 0;
}

}  // namespace

void genopt(int numopt, int nuinp, int nfile6, int nfile3, const std::string* ntopt, int* nopt, bool& lgoon) {
  for (int k = 0; k < numopt; ++k) nopt[k] = 0;
  lgoon = true;

  // Heading: comment lines, then the OPTI line.
  std::array<std::string, 9> head;
  for (;;) {
    for (auto& h : head) h.assign(8, ' ');
    fortio::IoStat st = config_get(nuinp, keywords::kOptionsWords, {head});
    if (st != fortio::IoStat::ok) {
      heading_error(nfile6, std::string(8, ' '), lgoon);
      return;
    }
    if (equsym(4, head[0], keywords::kComment)) {
      // The box frames the text after the heading word, columns 9 to 72.
      fortio::write(nfile6, "(' ',74('*'),/,' ','*',4X,8A8,4X,'*',/,' ',74('*'),/,'0')",
                    {head[1], head[2], head[3], head[4], head[5], head[6], head[7], head[8]});
      continue;
    }
    if (keywords::block_opened_by(head[0]) == &keywords::block_named("OPTIONS")) break;
    heading_error(nfile6, head[0], lgoon);
    return;
  }

  // Option lines.
  const BlockBeingRead block(nuinp, "OPTIONS");
  // An option written twice: one of its two values would be dropped.
  ItemsOnce once("OPTIONS");
  const LineKind& kind = kinds::options();
  // The first columns of the items, as a message lists them ("1, 11, 21").
  std::string item_starts;
  for (int k = 1; k <= 3; ++k)
    item_starts += (k > 1 ? ", " : "") + std::to_string(kind.places()[kind.field("NAME " + std::to_string(k))].first);
  std::array<std::string, 7> name;
  std::array<int, 7> value{};
  bool done = false;
  while (!done) {
    for (auto& n : name) n.assign(6, ' ');
    value.fill(0);
    std::string line(80, ' ');
    read_req(nuinp, keywords::kLine, {line});
    if (keywords::ends_block(line)) break;  // nothing after END is read ("END OF OPTIONS")
    // Text after the seventh item and its separator column.
    const int past_items = kind.after_fields() + 1;
    const bool beyond = text_beyond(nuinp, static_cast<std::size_t>(past_items - 1), line);
    // The checks of the line come before its values are read: a value
    // whose digit stands a column off, or with a blank inside it, is named
    // with its line rather than read as another number.
    std::array<bool, 7> refused{};
    // A value written off its columns: the items after it on the line are
    // shifted too, and their names are not named again as unknown options.
    bool shifted = false;
    // A fault of the line: its line of fort.2 and the cause.
    auto refuse_line = [&](const std::string& cause) {
      const SourceLine at = source_of_last_read(nuinp);
      fortio::write(nfile6, "(1H1,5X,'ERROR - OPTIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A)",
                    {at.line, at.file, line, cause});
    };
    for (int k = 0; k < 7; ++k) {
      const std::string item = std::to_string(k + 1);
      const std::string written = kind.written_in(line, "NAME " + item) + kind.written_in(line, "VALUE " + item);
      if (keywords::ends_block(written)) {
        // An END item ends the block: an option written after it on its
        // line would be dropped without a word.
        // The item's columns: its name field up to the column after its value
        // (the separator).
        const int item_first = kind.places()[kind.field("NAME " + item)].first;
        const int item_last = kind.places()[kind.field("VALUE " + item)].last + 1;
        const std::size_t after = static_cast<std::size_t>(item_last);
        if (const std::size_t first = line.find_first_not_of(' ', after); first != std::string::npos) {
          const std::size_t last = line.find_last_not_of(' ');
          refuse_line("the END item in " + written::columns(item_first, item_last) + " ends the block: \"" +
                      line.substr(first, last - first + 1) + "\" in " +
                      written::columns(static_cast<int>(first) + 1, static_cast<int>(last) + 1) +
                      " after it is not read; write its options before the END item");
          lgoon = false;
          refused[static_cast<std::size_t>(k)] = true;
        }
        break;
      }
      if (written.compare(0, 4, "    ") == 0) continue;
      // No option name holds a digit: a digit in the name columns 5-6 or in
      // the separator column is part of a value written one or more columns
      // off its columns 7-9, and "TIGN    99" would be read as 9.
      if (const std::size_t at = misplaced_digit(line, static_cast<std::size_t>(10 * k)); at > 0) {
        fortio::write(nfile6,
                      "(1H1,5X,'ERROR - Option line \"',A,'\": the digit in column ',A,' lies outside the ',"
                      "'value columns ',A,' of its item')",
                      {line, std::to_string(at), kind.columns_of("VALUE " + item).substr(8)});
        lgoon = false;
        refused[static_cast<std::size_t>(k)] = true;
        shifted = true;
        continue;
      }
      // The blanks inside a number are passed over by its edit: "1 2" would
      // be read as 12.
      const std::string v = kind.written_in(line, "VALUE " + item);
      const auto first = v.find_first_not_of(' '), last = v.find_last_not_of(' ');
      if (first != std::string::npos && v.find(' ', first) < last) {
        std::string joined;
        for (char c : v)
          if (c != ' ') joined += c;
        refuse_line("the value \"" + v.substr(first, last - first + 1) + "\" in " + kind.columns_of("VALUE " + item) +
                    " has a blank inside and would be read as " + joined + ": write it without blanks");
        lgoon = false;
        refused[static_cast<std::size_t>(k)] = true;
      }
    }
    LineValues read;
    const bool readable = kind.values(line, read);
    // A line that does not read: its first value that is no whole number
    // is named, unless a value of the line is refused already.
    bool named = std::find(refused.begin(), refused.end(), true) != refused.end();
    for (int k = 0; k < 7; ++k) {
      const std::string item = std::to_string(k + 1);
      if (refused[static_cast<std::size_t>(k)]) {
        name[static_cast<std::size_t>(k)] = "      ";
        continue;
      }
      if (!readable) {
        // A value that is no whole number: named with its line and columns.
        const std::string v = kind.written_in(line, "VALUE " + item);
        LineValues one;
        if (!named && !kinds::options().values(std::string(10 * k, ' ') + "      " + v, one)) {
          named = true;
          refuse_line(kind.columns_of("VALUE " + item) + " hold \"" + v +
                      "\", which is not a whole number: an option value is a whole number in its columns");
          lgoon = false;
          refused[static_cast<std::size_t>(k)] = true;
        }
        name[static_cast<std::size_t>(k)] = "      ";
        continue;
      }
      name[static_cast<std::size_t>(k)] = read.text("NAME " + item);
      value[static_cast<std::size_t>(k)] = static_cast<int>(read.number("VALUE " + item));
    }
    if (!readable) continue;
    if (keywords::ends_block(name[0])) break;
    for (int k = 0; k < 7; ++k) {
      if (name[k].compare(0, 4, "    ") == 0) continue;
      if (keywords::ends_block(name[k])) {
        done = true;
        break;
      }
      int found = 0;
      for (int j = 0; j < numopt; ++j) {
        if (equsym(4, name[k], ntopt[j])) {
          found = j + 1;
          break;
        }
      }
      if (found == 0 && shifted) continue;
      if (found == 0) {
        fortio::write(nfile6, "(1H1,5X,'ERROR - Option ',A6,I3,' is incorrect')", {name[k], value[k]});
        // Its line, and where an option name stands.
        const SourceLine at = source_of_last_read(nuinp);
        std::string shown = line;
        shown.erase(shown.find_last_not_of(' ') + 1);
        fortio::write(nfile6,
                      "(6X,'OPTIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'the name in ',A,' is no option: ',"
                      "'an option name begins in the first column of its item (columns ',A,', ...)')",
                      {at.line, at.file, shown, kind.columns_of("NAME " + std::to_string(k + 1)), item_starts});
        lgoon = false;
        continue;
      }
      if (!once.first(nfile6, nuinp, ntopt[found - 1], kind.columns_of("NAME " + std::to_string(k + 1)))) {
        lgoon = false;
        continue;
      }
      nopt[found - 1] = value[k] == 0 ? 1 : value[k];
    }
    // An eighth item written after the seventh would be lost without a word.
    if (!done && beyond) {
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - Option line \"',A,'\" holds text in ',A,', beyond the ',A,"
                    "' items of a line; it is not read')",
                    {line, written::columns(past_items, keywords::last_column()),
                     written::count_word(kind.name_fields("").count)});
      lgoon = false;
    }
  }
  // The lines after an END item, up to the END line of the block, would be
  // dropped without a word: each one that holds text is refused.
  if (done) {
    const SourceLine end_item = source_of_last_read(nuinp);
    for (;;) {
      std::string line(80, ' ');
      if (read_rec(nuinp, keywords::kLine, {line}) != fortio::IoStat::ok) break;
      if (keywords::ends_block(line)) break;
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      const SourceLine at = source_of_last_read(nuinp);
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - OPTIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'the END item in line ',"
                    "I0,' ends the block: this line is not read; write its options before the END item')",
                    {at.line, at.file, shown, end_item.line});
      lgoon = false;
    }
  }

  // The exothermic centre has three geometries; any other value would make
  // the engine run a centre of that many dimensions without a word.
  if (const int center = opt::value(nopt, opt::kCenter); center < 0 || center > 3) {
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option Center',I4,' is not a geometry of the exothermic centre ',"
                  "'(1 planar, 2 cylindrical, 3 spherical)')",
                  {center});
    lgoon = false;
  }

  // Options whose values are a closed set of models: any other value would
  // reach the engine, which would run the model of none of them (TProfile 3
  // as no profile, Engine -1 without the engine) and report success.
  for (const opt::ValueRange& r : opt::kValueRanges) {
    const int v = opt::value(nopt, r.option);
    if (v >= r.low && v <= r.high) continue;
    std::string name = ntopt[r.option - 1];
    name.erase(name.find_last_not_of(' ') + 1);
    fortio::write(nfile6, "(1H1,5X,'ERROR - Option ',A,I4,' is no value of the option (',A,')')",
                  {name, v, std::string(r.values)});
    lgoon = false;
  }

  // Option Wall names a heat-transfer law; any other value would reach the
  // engine, which would run the zones without heat transfer and without a
  // word.
  if (const int wall = opt::value(nopt, opt::kWall); !diviva::is_wall_law(wall)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Option Wall',I4,' is not a wall heat transfer law (',A,')')",
                  {wall, std::string(diviva::kWallLawList)});
    lgoon = false;
  }

  // Listing of the options that are set, five per line.
  fortio::write(nfile6, "(3X,'Options : ')");
  std::vector<std::string> names;
  std::vector<int> values;
  auto flush = [&]() {
    std::vector<fortio::OutArg> items;
    for (std::size_t i = 0; i < names.size(); ++i) {
      items.emplace_back(names[i]);
      items.emplace_back(values[i]);
    }
    fortio::write_list(nfile6, "(1(13X,5(A8,I3,2X)))", items);
    names.clear();
    values.clear();
  };
  for (int k = 0; k < numopt; ++k) {
    if (nopt[k] != 0) {
      names.push_back(fixlen(ntopt[k], 8));
      values.push_back(nopt[k]);
      if (names.size() == 5) flush();
    }
    if (k == numopt - 1) flush();
  }

  // The exothermic centre is a model of its own: with the detonation model
  // of TProfile 2 the engine would end in the rate routines with a message
  // that names another cause.
  if (opt::value(nopt, opt::kCenter) != 0 && opt::value(nopt, opt::kTProfile) == 2) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Option Center cannot be combined with TProfile 2 (detonation model)')");
    fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
    lgoon = false;
  }

  // The two kinds of rate sensitivities exclude each other; the engine
  // would refuse them after the whole preprocessing.
  if (opt::value(nopt, opt::kLSens) != 0 && opt::value(nopt, opt::kGSens) != 0) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE')");
    fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
    lgoon = false;
  }

  // Sensitivities are integrated for the single-zone model only; the
  // engine would refuse them with a zone model (options Mulzon, Wall,
  // Engine) after the whole preprocessing.
  {
    auto names_set = [&](std::initializer_list<opt::Number> options) {
      std::string t;
      for (opt::Number k : options) {
        if (opt::value(nopt, k) == 0) continue;
        std::string name = ntopt[k - 1];
        name.erase(name.find_last_not_of(' ') + 1);
        t += (t.empty() ? "" : ", ") + name + " " + std::to_string(opt::value(nopt, k));
      }
      return t;
    };
    const std::string sens = names_set({opt::kISens, opt::kGSens, opt::kLSens});
    const std::string zone = names_set({opt::kMulzon, opt::kWall, opt::kEngine});
    if (!sens.empty() && !zone.empty()) {
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - Sensitivities (option ',A,') cannot be combined with the zone model ',"
                    "'(option ',A,'):',/,6X,'they are computed for the single-zone model only')",
                    {sens, zone});
      fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
      lgoon = false;
    }
    // The zone models compute the temperature of every zone from its
    // energy: they follow no temperature profile (the engine refused one
    // after the whole preprocessing) and have no detonation model.
    const std::string tprofile = names_set({opt::kTProfile});
    if (!tprofile.empty() && !zone.empty()) {
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - Option ',A,' cannot be combined with the zone model (option ',A,'):',/,6X,"
                    "'the zones follow no temperature profile',A)",
                    {tprofile, zone,
                     std::string(opt::value(nopt, opt::kTProfile) == 2 ? " and have no detonation model" : "")});
      fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
      lgoon = false;
    }
  }

  // The rates file of the reaction-flow analysis is written by the
  // single-zone time loop only: the engine refuses the option with zones, a
  // wall or an engine (the same text), after the whole preprocessing.
  if (opt::value(nopt, opt::kStoMech) != 0 &&
      (opt::value(nopt, opt::kMulzon) >= 1 || opt::value(nopt, opt::kWall) != 0 ||
       opt::value(nopt, opt::kEngine) != 0)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR',/,6X,"
                          "'THE MULTI-ZONE, WALL AND ENGINE MODELS')");
    fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
    lgoon = false;
  }

  // Options that the chosen model would accept and pass over without a
  // word: the zone models take no ignition delay, and the engine wall
  // correlations have no cylinder to act in without the engine model.
  const bool zones = opt::value(nopt, opt::kMulzon) > 0 || opt::value(nopt, opt::kWall) > 0 ||
                     opt::value(nopt, opt::kEngine) > 0;
  if (opt::value(nopt, opt::kTIgnit) != 0 && zones) {
    fortio::write(nfile6, "(1H0,5X,'WARNING - Option TIgnit. gives no ignition delay in the zone models ',"
                          "'(options Mulzon, Wall, Engine)')");
  }
  if (const int wall = opt::value(nopt, opt::kWall);
      diviva::is_engine_wall_law(wall) && opt::value(nopt, opt::kEngine) == 0) {
    fortio::write(nfile6, "(1H0,5X,'WARNING - Option Wall',I3,' is an engine wall correlation: without option ',"
                          "'Engine no heat crosses the wall')",
                  {wall});
  }

  // Problem file: the whole vector, twenty values per record.
  fortio::write(nfile3, "(1(' OPTIONS :',2X,20I3))", {std::span<const int>(nopt, static_cast<std::size_t>(numopt))});
}

}  // namespace qelpre
