// Option block of the configuration.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "diviva/problem/fort3.h"
#include "diviva/fortio/itemlist.h"
#include "diviva/problem/wall.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/once.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The heading of the configuration is not OPTIONS: `line` is the line read
// in its place (`at` its line; at.line 0: the configuration ended before
// any line but comments).
void heading_error(int nfile6, std::string_view line, const SourceLine& at, bool& lgoon) {
  fortio::write(nfile6, "(1H1,5X,'ERROR - Wrong heading of options : ',A8,'...')", {fixlen(line, 8)});
  if (at.line > 0) {
    std::string shown(line);
    shown.erase(shown.find_last_not_of(' ') + 1);
    fortio::write(nfile6,
                  "(6X,'line ',I0,' of ',A,': \"',A,'\"',/,6X,'the configuration begins with its OPTIONS block ',"
                  "'(only comment lines and COMMENT lines before it): write OPTIONS, the option lines and END ',"
                  "'before this line')",
                  {at.line, at.file, shown});
  } else {
    fortio::write(nfile6,
                  "(6X,A,' holds no line but comments: the configuration begins with its OPTIONS block; write ',"
                  "'OPTIONS, the option lines and END at its head')",
                  {at.file});
  }
  fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
  lgoon = false;
}

// An item as it would be written: `item`, the ten columns of an item with
// a value written off its columns, made into the name in the name columns
// and the value right-justified in the value columns (empty when the item
// cannot be made so).
std::string item_as_written(const std::string& item, int name_width, int value_width) {
  std::size_t d = item.find_first_of("0123456789");
  if (d == std::string::npos) return {};
  std::size_t start = d;
  if (d > 0 && (item[d - 1] == '-' || item[d - 1] == '+')) start = d - 1;
  std::size_t end = d;
  while (end < item.size() && std::isdigit(static_cast<unsigned char>(item[end])) != 0) ++end;
  std::string name = item.substr(0, start);
  name.erase(name.find_last_not_of(' ') + 1);
  const std::string value = item.substr(start, end - start);
  if (item.find_first_not_of(" /", end) != std::string::npos) return {};
  if (name.empty() || name.size() > static_cast<std::size_t>(name_width) ||
      value.size() > static_cast<std::size_t>(value_width))
    return {};
  return fixlen(name, static_cast<std::size_t>(name_width)) +
         std::string(static_cast<std::size_t>(value_width) - value.size(), ' ') + value + "/";
}

// A character of an item's value written outside its value columns: a
// digit in the last two columns of the name or in the separator column
// after the value, or a sign in the last name column before the value's
// first digit ("STAT -1" would be read as 1).  `name` and `value` are the
// item's fields; the column (1-based) and what stands there, column 0 when
// there is none.
struct Misplaced {
  int column = 0;
  std::string_view what;
};
Misplaced misplaced_in(const std::string& line, const fortio::FieldPlace& name, const fortio::FieldPlace& value) {
  auto at = [&](int column) {
    return column <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column - 1)] : ' ';
  };
  auto digit = [&](int column) { return std::isdigit(static_cast<unsigned char>(at(column))) != 0; };
  for (int c : {name.last - 1, name.last, value.last + 1})
    if (digit(c)) return {c, "digit"};
  if ((at(name.last) == '-' || at(name.last) == '+') && digit(value.first)) return {name.last, "sign"};
  return {};
}

}  // namespace

void write_option_line(int nfile6, const OptionLine& at, const std::string& says) {
  if (at.line == 0) return;
  fortio::write(nfile6, "(6X,'OPTIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'the value in ',A,' ',A)",
                {at.line, at.file, at.written, at.columns, says});
}

void genopt(int numopt, ConfigWalk& config, int nfile6, int nfile3, const std::string* ntopt, int* nopt, bool& lgoon,
            std::vector<OptionLine>* lines) {
  for (int k = 0; k < numopt; ++k) nopt[k] = 0;
  lgoon = true;

  // Heading: comment lines, then the OPTI line.
  std::array<std::string, 9> head;
  for (;;) {
    for (auto& h : head) h.assign(8, ' ');
    fortio::IoStat st = config_get(config, keywords::kOptionsWords, {head});
    if (st != fortio::IoStat::ok) {
      heading_error(nfile6, std::string(8, ' '), SourceLine{source_of_last_read(config).file, 0}, lgoon);
      return;
    }
    if (equsym(4, head[0], keywords::kComment)) {
      // The box frames the text after the heading word, columns 9 to 72.
      fortio::write(nfile6, "(' ',74('*'),/,' ','*',4X,8A8,4X,'*',/,' ',74('*'),/,'0')",
                    {head[1], head[2], head[3], head[4], head[5], head[6], head[7], head[8]});
      continue;
    }
    if (keywords::block_opened_by(head[0]) == &keywords::block_named("OPTIONS")) break;
    const SourceLine at = source_of_last_read(config);
    std::string shown;
    for (const auto& h : head) shown += h;
    heading_error(nfile6, shown, at, lgoon);
    return;
  }

  // Option lines.
  const BlockBeingRead block(config, "OPTIONS");
  // An option written twice: one of its two values would be dropped.
  ItemsOnce once("OPTIONS");
  const LineKind& kind = kinds::options();
  // The first columns of the items, as a message lists them ("1, 11, 21").
  std::string item_starts;
  for (int k = 1; k <= 3; ++k)
    item_starts += (k > 1 ? ", " : "") + std::to_string(kind.places()[kind.field("NAME " + std::to_string(k))].first);
  // Where each option was set: its line and its item.
  struct SetAt {
    SourceLine at;
    std::string line;
    int item = 0;
  };
  std::vector<SetAt> set_at(static_cast<std::size_t>(numopt));
  // Where option `option` (1-based) is set, as write_option_line names it.
  auto option_line = [&](int option) {
    const SetAt& s = set_at[static_cast<std::size_t>(option - 1)];
    if (s.item == 0) return OptionLine{};
    return OptionLine{s.at.file, s.at.line, s.line, kind.columns_of("VALUE " + std::to_string(s.item))};
  };
  // The line of a value that no value of its option is: where it stands,
  // and what to write.
  auto name_value_line = [&](int option) {
    write_option_line(nfile6, option_line(option),
                      "is no value of the option: write one of the values named above there");
  };
  std::array<std::string, 7> name;
  std::array<int, 7> value{};
  bool done = false;
  while (!done) {
    for (auto& n : name) n.assign(6, ' ');
    value.fill(0);
    std::string line(80, ' ');
    read_req(config, keywords::kLine, {line});
    if (keywords::ends_block(line)) break;  // nothing after END is read ("END OF OPTIONS")
    // Text after the seventh item and its separator column.
    const int past_items = kind.after_fields() + 1;
    const bool beyond = text_beyond(config, static_cast<std::size_t>(past_items - 1), line);
    // The checks of the line come before its values are read: a value
    // whose digit stands a column off, or with a blank inside it, is named
    // with its line rather than read as another number.
    std::array<bool, 7> refused{};
    // A value written off its columns: the items after it on the line are
    // shifted too, and their names are not named again as unknown options.
    bool shifted = false;
    // Text after an END item is refused once, as such.
    bool after_end_refused = false;
    // A fault of the line: its line of fort.2 and the cause.
    auto refuse_line = [&](const std::string& cause) {
      const SourceLine at = source_of_last_read(config);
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
        // The slots after it may stand empty, as the front end writes
        // them ("         /": a blank name and value, the separator
        // column not read); any text in them is refused.
        std::size_t first = std::string::npos;
        for (int j = k + 1; j < 7 && first == std::string::npos; ++j) {
          const std::string slot = std::to_string(j + 1);
          const int from = kind.places()[kind.field("NAME " + slot)].first;
          const int separator = kind.places()[kind.field("VALUE " + slot)].last + 1;
          for (int c = from; c <= separator && c <= static_cast<int>(line.size()); ++c) {
            const char ch = line[static_cast<std::size_t>(c - 1)];
            if (ch != ' ' && (c != separator || ch != '/')) {
              first = static_cast<std::size_t>(c - 1);
              break;
            }
          }
        }
        if (first == std::string::npos && line.size() >= static_cast<std::size_t>(past_items))
          first = line.find_first_not_of(' ', static_cast<std::size_t>(past_items - 1));
        if (first != std::string::npos) {
          const std::size_t last = line.find_last_not_of(' ');
          refuse_line("the END item in " + written::columns(item_first, item_last) + " ends the block: \"" +
                      line.substr(first, last - first + 1) + "\" in " +
                      written::columns(static_cast<int>(first) + 1, static_cast<int>(last) + 1) +
                      " after it is not read; write its options before the END item");
          lgoon = false;
          refused[static_cast<std::size_t>(k)] = true;
          after_end_refused = true;
        }
        break;
      }
      if (written.compare(0, 4, "    ") == 0) {
        // An item without a name carries nothing: a value in its columns, a
        // name that does not begin in its first column or a digit in its
        // separator column would be dropped without a word.  Blank columns
        // and a "/" in the separator column, as the front end writes an
        // empty item, are accepted.
        const int item_first = kind.places()[kind.field("NAME " + item)].first;
        const int separator = kind.places()[kind.field("VALUE " + item)].last + 1;
        int held_first = 0, held_last = 0;
        for (int c = item_first; c <= separator && c <= static_cast<int>(line.size()); ++c) {
          const char ch = line[static_cast<std::size_t>(c - 1)];
          if (ch == ' ' || (c == separator && ch == '/')) continue;
          if (held_first == 0) held_first = c;
          held_last = c;
        }
        if (held_first > 0) {
          refuse_line("the item in " + written::columns(item_first, separator) + " holds \"" +
                      line.substr(static_cast<std::size_t>(held_first - 1),
                                  static_cast<std::size_t>(held_last - held_first + 1)) +
                      "\" in " + written::columns(held_first, held_last) + " without an option name in " +
                      kind.columns_of("NAME " + item) +
                      ", which is not read: an option name begins in the first column of its item; write the "
                      "option's name there, or leave the item blank");
          lgoon = false;
          refused[static_cast<std::size_t>(k)] = true;
        }
        continue;
      }
      // No option name holds a digit: a digit in the last name columns or in
      // the separator column is part of a value written one or more columns
      // off its value columns, and "TIGN    99" would be read as 9.
      const fortio::FieldPlace& name_at = kind.places()[kind.field("NAME " + item)];
      const fortio::FieldPlace& value_at = kind.places()[kind.field("VALUE " + item)];
      const int item_first = name_at.first;
      if (const Misplaced off = misplaced_in(line, name_at, value_at); off.column > 0) {
        fortio::write(nfile6,
                      "(1H1,5X,'ERROR - Option line \"',A,'\": the ',A,' in column ',A,' lies outside the ',"
                      "'value columns ',A,' of its item')",
                      {line, off.what, std::to_string(off.column), kind.columns_of("VALUE " + item).substr(8)});
        // Its line, and the item as it would be read.
        const int separator = value_at.last + 1;
        std::string columns(static_cast<std::size_t>(separator - item_first + 1), ' ');
        for (int c = item_first; c <= separator && c <= static_cast<int>(line.size()); ++c)
          columns[static_cast<std::size_t>(c - item_first)] = line[static_cast<std::size_t>(c - 1)];
        const std::string as_written =
            item_as_written(columns, name_at.last - name_at.first + 1, value_at.last - value_at.first + 1);
        const SourceLine where = source_of_last_read(config);
        // The advice is a line that the next checks take: a value that its
        // option refuses is named with the option's values instead.
        std::string advice = as_written.empty() ? std::string() : ": write \"" + as_written + "\"";
        if (!as_written.empty()) {
          const int v = std::stoi(as_written.substr(as_written.size() - 4, 3));
          for (const opt::ValueRange& r : opt::kValueRanges) {
            if (!equsym(4, as_written.substr(0, 6), ntopt[r.option - 1]) || opt::accepts(r, v == 0 ? 1 : v)) continue;
            advice = "; the value " + std::to_string(v) + " is no value of option " + std::string(r.name) + " (" +
                     std::string(r.values) + "): write one of those values there";
          }
        }
        fortio::write(nfile6,
                      "(6X,'OPTIONS block, line ',I0,' of ',A,': the item in ',A,' holds its name in ',A,"
                      "' and its value in ',A,A)",
                      {where.line, where.file, written::columns(item_first, separator),
                       kind.columns_of("NAME " + item), kind.columns_of("VALUE " + item).substr(8), advice});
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
        std::string alone(static_cast<std::size_t>(kind.after_fields()), ' ');
        alone.replace(static_cast<std::size_t>(kind.places()[kind.field("VALUE " + item)].first - 1), v.size(), v);
        if (!named && !kind.values(alone, one)) {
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
        const SourceLine at = source_of_last_read(config);
        std::string shown = line;
        shown.erase(shown.find_last_not_of(' ') + 1);
        fortio::write(nfile6,
                      "(6X,'OPTIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'the name in ',A,' is no option: ',"
                      "'an option name begins in the first column of its item (columns ',A,', ...)')",
                      {at.line, at.file, shown, kind.columns_of("NAME " + std::to_string(k + 1)), item_starts});
        lgoon = false;
        continue;
      }
      if (!once.first(nfile6, config, ntopt[found - 1], kind.columns_of("NAME " + std::to_string(k + 1)))) {
        lgoon = false;
        continue;
      }
      nopt[found - 1] = value[k] == 0 ? 1 : value[k];
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      set_at[static_cast<std::size_t>(found - 1)] = {source_of_last_read(config), shown, k + 1};
    }
    // An eighth item written after the seventh would be lost without a word.
    if (!done && beyond && !after_end_refused) {
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - Option line \"',A,'\" holds text in ',A,', beyond the ',A,"
                    "' items of a line; it is not read')",
                    {line, written::columns(past_items, keywords::last_column()),
                     written::count_word(kind.name_fields("").count)});
      const SourceLine where = source_of_last_read(config);
      fortio::write(nfile6,
                    "(6X,'OPTIONS block, line ',I0,' of ',A,': a line holds ',A,' items; write the further ',"
                    "'options on a line of their own')",
                    {where.line, where.file, written::count_word(kind.name_fields("").count)});
      lgoon = false;
    }
  }
  // The lines after an END item, up to the END line of the block, would be
  // dropped without a word: each one that holds text is refused.
  if (done) {
    const SourceLine end_item = source_of_last_read(config);
    for (;;) {
      std::string line(80, ' ');
      if (read_rec(config, keywords::kLine, {line}) != fortio::IoStat::ok) break;
      if (keywords::ends_block(line)) break;
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      const SourceLine at = source_of_last_read(config);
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
  if (const int center = opt::value(nopt, opt::kCenter); center < 0 || center > opt::kCenterLast) {
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option Center',I4,' is not a geometry of the exothermic centre ',"
                  "'(1 planar, 2 cylindrical, 3 spherical)')",
                  {center});
    name_value_line(opt::kCenter);
    lgoon = false;
  }

  // Options whose values are a closed set of models: any other value would
  // reach the engine, which would run the model of none of them (TProfile 3
  // as no profile, Engine -1 without the engine) and report success.
  for (const opt::ValueRange& r : opt::kValueRanges) {
    const int v = opt::value(nopt, r.option);
    if (opt::accepts(r, v)) continue;
    std::string name = ntopt[r.option - 1];
    name.erase(name.find_last_not_of(' ') + 1);
    fortio::write(nfile6, "(1H1,5X,'ERROR - Option ',A,I4,' is no value of the option (',A,')')",
                  {name, v, std::string(r.values)});
    name_value_line(r.option);
    lgoon = false;
  }

  // Option Wall names a heat-transfer law; any other value would reach the
  // engine, which would run the zones without heat transfer and without a
  // word.
  if (const int wall = opt::value(nopt, opt::kWall); wall == diviva::kWallReserved) {
    // The code is reserved for a law qelsim does not compute: it would end
    // the run at its first step.
    const std::string_view laws = diviva::kWallLawList;
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Option Wall',I4,' is reserved: qelsim computes no heat transfer for it and ',"
                  "'would end the run with NOT IMPLEMENTED YET',/,6X,'write one of the laws (',A,')')",
                  {wall, std::string(laws.substr(0, laws.find(", " + std::to_string(diviva::kWallReserved) + " ")))});
    name_value_line(opt::kWall);
    lgoon = false;
  } else if (!diviva::is_wall_law(wall)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Option Wall',I4,' is not a wall heat transfer law (',A,')')",
                  {wall, std::string(diviva::kWallLawList)});
    name_value_line(opt::kWall);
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

  // Where each option is set, for the messages of the later steps.
  if (lines != nullptr) {
    lines->assign(static_cast<std::size_t>(numopt), OptionLine{});
    for (int k = 1; k <= numopt; ++k) (*lines)[static_cast<std::size_t>(k - 1)] = option_line(k);
  }

  // The line of an option that makes a refused combination: where it
  // stands, its value's columns and what to write.  Nothing for an option
  // that no line sets (a default).
  auto name_option_line = [&](int option, const std::string& advice) {
    write_option_line(nfile6, option_line(option), "makes the combination named above: " + advice);
  };
  // The lines of every option of a refused combination that is set.
  auto name_combination = [&](std::initializer_list<opt::Number> options, const std::string& advice) {
    for (opt::Number k : options)
      if (opt::value(nopt, k) != 0) name_option_line(k, advice);
  };

  // The two kinds of rate sensitivities exclude each other; the engine
  // would refuse them after the whole preprocessing.
  if (opt::rate_sensitivities_conflict(nopt)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE')");
    name_combination({opt::kLSens, opt::kGSens}, "give LSens. or GSens., not both");
    fortio::write(nfile6, "(3(' ','+++ Error in GENOPT +++',/))");
    lgoon = false;
  }

  // Combinations that the engine cannot run (the EULEX integrator with the
  // zones or the detonation model, the reaction-flow analysis without the
  // single-zone reactor, the manifold stage without its set-up, ...): the
  // engine's own table and text, refused here at the line of the option,
  // before the whole preprocessing.
  for (const opt::RefusedCombination& c : opt::kRefusedCombinations) {
    if (!c.applies(nopt)) continue;
    fortio::write(nfile6, "(1H1,5X,A,/,6X,A)", {c.text, c.more});
    for (const int k : c.options)
      if (k != 0 && nopt[k - 1] != 0) name_option_line(k, std::string(c.advice));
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
  diviva::fort3::write(nfile3, diviva::fort3::kOptions, {std::span<const int>(nopt, static_cast<std::size_t>(numopt))});
}

bool wall_law_runs(int code) { return diviva::is_wall_law(code) && code != diviva::kWallReserved; }

}  // namespace qelpre
