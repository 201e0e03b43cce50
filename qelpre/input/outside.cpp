// The structure of the configuration: its blocks and the text outside them.

#include "qelpre/input/outside.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/records.h"
#include "qelpre/input/walk.h"

namespace qelpre {

namespace keywords {

const Block* block_opened_by(std::string_view line) { return block_opened_by(line, kBlocks); }

const Block* block_opened_by(std::string_view line, std::span<const Block> blocks) {
  for (const Block& b : blocks) {
    for (const std::string_view h : b.headings)
      if (equsym(b.compare, fixlen(line, b.compare), h)) return &b;
  }
  return nullptr;
}

bool opens(std::string_view line, std::string_view heading) {
  const Block* const b = block_opened_by(line);
  return b != nullptr && b == block_opened_by(heading);
}

std::string keys_listed(const Block& block, std::string_view last) {
  std::string t;
  for (std::size_t k = 0; k < block.keys.size(); ++k) {
    std::string_view word = block.keys[k].word;
    word = word.substr(0, word.find_last_not_of(' ') + 1);
    if (k > 0) t += k + 1 == block.keys.size() ? std::string(last) : std::string(", ");
    t += word;
  }
  return t;
}

int last_column() {
  static const int last = diviva::fortio::field_places(kLine).front().last;
  return last;
}

bool ends_block(std::string_view line) { return equsym(static_cast<int>(kEnd.size()), line, kEnd); }

const Block& block_named(std::string_view name) {
  for (const Block& b : kBlocks)
    if (b.name == name) return b;
  std::fprintf(stderr, "qelpre: the block %.*s has no description\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

const Key* key_of(const Block& block, std::string_view item) {
  for (const Key& k : block.keys)
    if (equsym(k.compare, fixlen(item, k.compare), fixlen(k.word, k.compare))) return &k;
  return nullptr;
}

}  // namespace keywords

namespace fortio = diviva::fortio;

namespace {

using keywords::Block;

std::string shown(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// A line whose first word is END, written off column 1 (" END").
bool end_off_column_one(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  if (first == 0 || first == std::string_view::npos) return false;
  const std::string_view word = line.substr(first, line.find(' ', first) - first);
  return word.size() == keywords::kEnd.size() && keywords::ends_block(word);
}

// The blocks of one ordered group, in their order, for a message.
std::string order_of(int group, std::span<const Block> table) {
  std::vector<const Block*> blocks;
  for (const Block& b : table)
    if (b.group == group) blocks.push_back(&b);
  std::string t;
  for (int rank = 1; rank <= static_cast<int>(table.size()); ++rank) {
    for (const Block* b : blocks)
      if (b->rank == rank) t += (t.empty() ? "" : ", ") + std::string(b->name);
  }
  return t;
}

// Whether `line`, which opens block `heading`, is rather an item of block
// `open`: a key of `open` begins with the same characters as the heading.
bool key_like(const Block& open, const Block& heading, std::string_view line) {
  for (const keywords::Key& k : open.keys) {
    if (equsym(heading.compare, fixlen(k.word, heading.compare), fixlen(line, heading.compare))) return true;
  }
  return false;
}

}  // namespace

ConfigPlace config_place(const Block* open, bool options, std::string_view line, std::span<const Block> table,
                         const Block*& block) {
  block = nullptr;
  // The lines before the OPTIONS heading are the option reader's.
  if (!options) {
    if (keywords::block_opened_by(line, table) == &table.front()) {
      block = &table.front();
      return ConfigPlace::options_heading;
    }
    return ConfigPlace::before_options;
  }
  if (open != nullptr) {
    if (keywords::ends_block(line)) return ConfigPlace::end;
    if (end_off_column_one(line)) return ConfigPlace::end_off_column;
    // The heading of another block: the block open has no END line, and
    // its reader would take the next block's lines as its own.  A key of
    // the open block that begins like a heading (FUEL in the engine block)
    // is its item.
    if (const Block* inner = keywords::block_opened_by(line, table); inner != nullptr && !key_like(*open, *inner, line)) {
      block = inner;
      return ConfigPlace::heading_inside;
    }
    if (open->items && blank(line)) return ConfigPlace::blank_item;
    return ConfigPlace::item;
  }
  if (blank(line) || equsym(4, line, keywords::kComment) || keywords::ends_block(line)) return ConfigPlace::between;
  if ((block = keywords::block_opened_by(line, table)) != nullptr) return ConfigPlace::heading;
  return ConfigPlace::stray;
}

bool structure_is_read(ConfigWalk& config, int nfile6) { return structure_is_read(config, nfile6, keywords::kBlocks); }

bool structure_is_read(ConfigWalk& config, int nfile6, std::span<const keywords::Block> table) {
  // The first block of the table is the option block, which the lines
  // before it lead up to.
  const Block* const options_block = &table.front();
  config_rewind(config);
  struct Seen {
    int record = 0;
  };
  std::map<const Block*, Seen> seen;  // the first heading of every block met
  const Block* open = nullptr;        // the block whose END line is still to come
  int open_at = 0;                    // the record of its heading
  bool options = false;
  std::string line;
  auto refuse = [&](std::string_view format, std::initializer_list<fortio::OutArg> items) {
    fortio::write(nfile6, format, items);
    config_rewind(config);
    return false;
  };
  for (int record = 1;; ++record) {
    line.assign(80, ' ');
    if (read_rec(config, keywords::kLine, {line}) != fortio::IoStat::ok) break;
    auto here = [&] { return source_of_record(config, record); };
    const Block* b = nullptr;
    switch (config_place(open, options, line, table, b)) {
      case ConfigPlace::before_options:
        continue;
      case ConfigPlace::options_heading:
        options = true;
        open = options_block;
        open_at = record;
        seen[open] = {record};
        continue;
      case ConfigPlace::end:
        open = nullptr;
        continue;
      case ConfigPlace::end_off_column: {
        const SourceLine h = here();
        return refuse("(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,"
                      "'an END line begins in column 1; END written further right is not read as the end ',"
                      "'of the block')",
                      {open->name, h.line, h.file, shown(line)});
      }
      case ConfigPlace::heading_inside: {
        const SourceLine h = here(), o = source_of_record(config, open_at);
        return refuse("(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,"
                      "'this heading stands inside the ',A,' block of line ',I0,': that block has no END line',/,6X,"
                      "'(write a line beginning END after the last line of the ',A,' block)')",
                      {open->name, h.line, h.file, shown(line), open->name, o.line, open->name});
      }
      case ConfigPlace::blank_item: {
        const SourceLine h = here();
        return refuse("(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,' is blank: every line of the block ',"
                      "'up to its END line is an item',/,6X,'(a comment line begins with **** or ----)')",
                      {open->name, h.line, h.file});
      }
      case ConfigPlace::item:
      case ConfigPlace::between:
        continue;
      case ConfigPlace::heading: {
        const auto first = seen.find(b);
        if (first != seen.end() && b->often == keywords::Often::once) {
          const SourceLine h = here(), f = source_of_record(config, first->second.record);
          return refuse("(1H1,5X,'ERROR - Line ',I0,' of ',A,' begins a second ',A,' block (the first begins in ',"
                        "'line ',I0,'):',/,6X,'the configuration takes one ',A,' block')",
                        {h.line, h.file, b->name, f.line, b->name});
        }
        if (b->group != 0) {
          for (const auto& [other, s] : seen) {
            if (other->group != b->group || other->rank <= b->rank) continue;
            const SourceLine h = here(), o = source_of_record(config, s.record);
            return refuse("(1H1,5X,'ERROR - The ',A,' block of line ',I0,' of ',A,' stands after the ',A,"
                          "' block of line ',I0,':',/,6X,'these blocks are read in the order ',A)",
                          {b->name, h.line, h.file, other->name, o.line, order_of(b->group, table)});
          }
        }
        if (first == seen.end()) seen[b] = {record};
        open = b;
        open_at = record;
        continue;
      }
      case ConfigPlace::stray:
        break;
    }
    const SourceLine h = here();
    return refuse("(1H1,5X,'ERROR - Line',I6,' of ',A,' stands outside every block and begins no block heading: \"',"
                  "A,'\"',/,6X,'A block begins with its heading in column 1 and ends with a line beginning END;',"
                  "' text between the blocks is not read',/,6X,'(a comment line begins with **** or ----)')",
                  {h.line, h.file, shown(line)});
  }
  config_rewind(config);
  return true;
}

bool every_block_is_read(ConfigWalk& config, int nfile6, const int* nopt) {
  return every_block_is_read(config, nfile6, nopt, keywords::kBlocks);
}

bool every_block_is_read(ConfigWalk& config, int nfile6, const int* nopt, std::span<const keywords::Block> table) {
  // The first heading of every block, found as the structure check finds
  // it (a key of an open block that begins like a heading, FUEL in the
  // engine block, is its item).
  std::map<const Block*, int> first;
  config_rewind(config);
  const Block* open = nullptr;
  bool options = false;
  std::string line;
  for (int record = 1;; ++record) {
    line.assign(80, ' ');
    if (read_rec(config, keywords::kLine, {line}) != fortio::IoStat::ok) break;
    const Block* b = nullptr;
    switch (config_place(open, options, line, table, b)) {
      case ConfigPlace::options_heading:
        options = true;
        open = b;
        break;
      case ConfigPlace::end:
        open = nullptr;
        break;
      case ConfigPlace::heading:
      case ConfigPlace::heading_inside:
        first.try_emplace(b, record);
        open = b;
        break;
      default:
        break;
    }
  }
  config_rewind(config);
  // In the order of the file: the first block refused is the first written.
  std::map<int, const Block*> by_line;
  for (const auto& [b, record] : first) by_line.emplace(record, b);
  for (const auto& [record, block] : by_line) {
    const Block& b = *block;
    const keywords::ReadBy& r = b.read_by;
    if (r.option == diviva::opt::Number{} || diviva::opt::value(nopt, r.option) > 0) continue;
    const SourceLine h = source_of_record(config, record);
    if (r.unread == keywords::Unread::named) {
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - ',A,' block at line',I6,' of ',A,' is not read without option ',A,': ',A)",
                    {b.name, h.line, h.file, r.option_name, r.without});
      continue;
    }
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - ',A,' block at line',I6,' of ',A,' is not read without option ',A,': ',A,/,6X,"
                  "'(set option ',A,' or remove the block)')",
                  {b.name, h.line, h.file, r.option_name, r.without, r.option_name});
    return false;
  }
  return true;
}

}  // namespace qelpre
