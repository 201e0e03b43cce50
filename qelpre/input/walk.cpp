// The input texts walked once into memory.

#include "qelpre/input/walk.h"

#include <algorithm>

#include "qelpre/input/records.h"

namespace qelpre {

namespace fortio = diviva::fortio;

// ---- The texts walked -----------------------------------------------------------

std::string TextWalk::where(int record) const {
  const int line = record >= 1 && record <= size() ? at(record).line
                   : record != 0 && record == unreadable ? unreadable_line
                                                         : 0;
  return file + ", line " + std::to_string(line);
}

std::string TextWalk::unread_text() const {
  return file + ", line " + std::to_string(unreadable_line) + " cannot be read (" + why +
         "): no line from there on is read";
}

TextWalk tabs_as_blanks(const TextWalk& given) {
  TextWalk walk = given;
  for (WalkedRecord& r : walk.records) std::replace(r.text.begin(), r.text.end(), '\t', ' ');
  return walk;
}

TextWalk walk_text(int unit) {
  TextWalk w;
  w.file = fortio::file_name(unit);
  fortio::rewind(unit);
  std::string line;
  fortio::IoStat st = fortio::IoStat::ok;
  while ((st = fortio::read_line(unit, line)) == fortio::IoStat::ok)
    w.records.push_back({line, static_cast<int>(w.records.size()) + 1});
  if (st == fortio::IoStat::error) {
    w.unreadable = w.size() + 1;
    w.unreadable_line = w.unreadable;
    w.why = fortio::last_error();
  }
  fortio::rewind(unit);
  return w;
}

// ---- The configuration ----------------------------------------------------------

ConfigWalk ConfigWalk::of_copy(const TextWalk& copy, int unit) {
  ConfigWalk w;
  w.file = copy.file;
  w.records = copy.records;
  w.copy = true;
  w.unit = unit;
  return w;
}

ConfigWalk ConfigWalk::of_file(int unit) {
  ConfigWalk w;
  TextWalk text = walk_text(unit);
  w.file = std::move(text.file);
  w.records = std::move(text.records);
  w.unit = unit;
  return w;
}

const std::vector<int>& ConfigWalk::headings_of(const keywords::Block& block) const {
  if (headings_.empty()) {
    headings_.resize(keywords::kBlocks.size());
    for (int r = 1; r <= size(); ++r) {
      if (const keywords::Block* b = keywords::block_opened_by(at(r).text))
        headings_[static_cast<std::size_t>(b - keywords::kBlocks.data())].push_back(r);
    }
  }
  return headings_[static_cast<std::size_t>(&block - keywords::kBlocks.data())];
}

fortio::IoStat walk_read(ConfigWalk& walk, std::string_view format, std::initializer_list<fortio::InArg> items) {
  if (walk.cursor >= walk.size()) return fortio::IoStat::end;
  ++walk.cursor;
  return fortio::read_string(walk.at(walk.cursor).text, format, items);
}

fortio::IoStat config_get(ConfigWalk& config, std::string_view format, std::initializer_list<fortio::InArg> items) {
  return walk_read(config, format, items);
}

int config_position(const ConfigWalk& config) { return config.cursor; }

void config_rewind(ConfigWalk& config) { config.cursor = 0; }

void config_backspace(ConfigWalk& config) {
  if (config.cursor > 0) --config.cursor;
}

bool config_find(ConfigWalk& config, std::string_view block, int after) {
  const keywords::Block& wanted = keywords::block_named(block);
  config_rewind(config);
  const std::vector<int>& at = config.headings_of(wanted);
  const auto next = std::upper_bound(at.begin(), at.end(), after);
  if (next == at.end()) {
    config.cursor = config.size();
    return false;
  }
  config.cursor = *next;
  return true;
}

std::string config_last_line(const ConfigWalk& config) {
  const int record = config.cursor;
  if (record < 1 || record > config.size()) return {};
  std::string line = config.at(record).text.substr(0, static_cast<std::size_t>(keywords::last_column()));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

int config_source_line(const ConfigWalk& config, int record) {
  const int line = record >= 1 && record <= config.size() ? config.at(record).line : 0;
  return line > 0 ? line : record;
}

std::string config_source_name(const ConfigWalk& config) { return config.file; }

}  // namespace qelpre
