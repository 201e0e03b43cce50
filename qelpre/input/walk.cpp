// The configuration walked once into memory.

#include "qelpre/input/walk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "qelpre/input/fields.h"
#include "qelpre/input/records.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

std::map<int, ConfigWalk>& walks() {
  static std::map<int, ConfigWalk> m;
  return m;
}

// The size and the time of the last change of the file of `unit`: false
// when it cannot be looked at.
bool stamp_of(int unit, unsigned long long& size, long long& time) {
  std::error_code ec;
  const std::string name = fortio::file_name(unit);
  size = std::filesystem::file_size(name, ec);
  if (ec) return false;
  time = static_cast<long long>(std::filesystem::last_write_time(name, ec).time_since_epoch().count());
  return !ec;
}

// Whether `w` is still the walk of the file on `unit`.
bool still_walks(int unit, ConfigWalk& w) {
  unsigned long long size = 0;
  long long time = 0;
  if (!stamp_of(unit, size, time)) return true;
  if (!w.stamped) {
    fortio::flush(unit);
    if (!stamp_of(unit, size, time)) return true;
    w.stamped = true;
    w.stamp_size = size;
    w.stamp_time = time;
    return true;
  }
  return size == w.stamp_size && time == w.stamp_time;
}

// The walk of the file on `unit`, which no copy was written to: its
// records as they stand, each its own line.  The unit is connected to the
// file (false when it cannot be).
bool walk_file(int unit, ConfigWalk& w) {
  if (!fortio::is_open(unit) && fortio::open(unit, {}, fortio::OpenStatus::old) != fortio::IoStat::ok) return false;
  w = ConfigWalk{};
  w.file = fortio::file_name(unit);
  std::ifstream in(w.file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    w.records.push_back({text.substr(begin, end - begin), static_cast<int>(w.records.size()) + 1});
    w.offsets.push_back(static_cast<long long>(begin));
    begin = end + 1;
  }
  w.stamped = stamp_of(unit, w.stamp_size, w.stamp_time);
  w.connection = fortio::connection(unit);
  return true;
}

}  // namespace

int ConfigWalk::records_before(long long offset) const {
  return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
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

namespace {

// The units read as the configuration: NUCONF, and any unit that a reader
// of the configuration rewinds.
std::vector<int>& config_units() {
  static std::vector<int> v{NUCONF};
  return v;
}

bool is_config_unit(int unit) {
  const auto& v = config_units();
  return std::find(v.begin(), v.end(), unit) != v.end();
}

}  // namespace

ConfigWalk* walk_of(int unit) {
  if (!is_config_unit(unit)) return nullptr;
  auto& m = walks();
  auto it = m.find(unit);
  // A walk lives as long as the connection of its unit it was made on: a
  // unit closed since, or opened again (perhaps for another file), is
  // walked anew.
  if (it != m.end() && it->second.connection == fortio::connection(unit)) return &it->second;
  ConfigWalk w;
  if (!walk_file(unit, w)) return nullptr;
  return &(m[unit] = std::move(w));
}

void copy_begins(int copy_unit, int source_unit) {
  if (copy_unit != NUCONF) return track_copy_begins(copy_unit, source_unit);
  ConfigWalk& w = walks()[copy_unit];
  w = ConfigWalk{};
  w.file = fortio::file_name(source_unit);
  w.copy = true;
  // The unit is connected here as the first record written would connect it.
  if (fortio::connection(copy_unit) == 0) fortio::open(copy_unit);
  w.connection = fortio::connection(copy_unit);
}

void copy_holds(int copy_unit, int line, std::string_view text, std::string_view beyond) {
  if (copy_unit != NUCONF) return track_copy_holds(copy_unit, line, beyond);
  ConfigWalk& w = walks()[copy_unit];
  w.offsets.push_back(w.offsets.empty() ? 0 : w.offsets.back() + static_cast<long long>(w.records.back().text.size()) + 1);
  w.records.push_back({std::string(text), line, std::string(beyond)});
}

int walk_last_read(const ConfigWalk& walk, int unit) {
  const long long offset = fortio::next_record(unit).offset;
  if (offset > 0) return walk.records_before(offset);
  return walk.cursor;
}

fortio::IoStat walk_read(ConfigWalk& walk, int /*unit*/, std::string_view format,
                         std::initializer_list<fortio::InArg> items) {
  if (walk.cursor >= walk.size()) return fortio::IoStat::end;
  ++walk.cursor;
  return fortio::read_string(walk.at(walk.cursor).text, format, items);
}

fortio::IoStat config_get(int unit, std::string_view format, std::initializer_list<fortio::InArg> items) {
  if (ConfigWalk* w = walk_of(unit)) return walk_read(*w, unit, format, items);
  return fortio::read(unit, format, items);
}

namespace {
int g_config_unit = NUCONF;  // the configuration unit last rewound
}  // namespace

int config_position() {
  const ConfigWalk* w = walk_of(g_config_unit);
  return w != nullptr ? w->cursor : 0;
}

void config_rewind(int unit) {
  if (!is_config_unit(unit)) config_units().push_back(unit);
  g_config_unit = unit;
  {
    auto& m = walks();
    if (const auto it = m.find(unit);
        it != m.end() && (it->second.connection != fortio::connection(unit) || !still_walks(unit, it->second)))
      m.erase(it);
  }
  fortio::rewind(unit);
  if (ConfigWalk* w = walk_of(unit)) w->cursor = 0;
}

void config_backspace(int unit) {
  if (ConfigWalk* w = walk_of(unit)) {
    if (w->cursor > 0) --w->cursor;
    return;
  }
  fortio::backspace(unit);
}

// ---- The data texts -----------------------------------------------------------

std::string TextWalk::where(int record) const {
  const int line = record >= 1 && record <= size() ? at(record).line
                   : record != 0 && record == unreadable ? unreadable_line
                                                         : 0;
  return file + ", line " + std::to_string(line);
}

TextWalk walk_text(int unit) {
  TextWalk w;
  fortio::rewind(unit);
  std::string line;
  fortio::IoStat st = fortio::IoStat::ok;
  while ((st = fortio::read_line(unit, line)) == fortio::IoStat::ok) w.records.push_back({line, 0});
  if (st == fortio::IoStat::error) {
    w.unreadable = w.size() + 1;
    w.why = fortio::last_error();
  }
  fortio::rewind(unit);
  std::vector<int> lines;
  std::vector<std::string> beyond;
  if (w.unreadable == 0 && copy_lines(unit, w.size(), w.file, lines, &beyond)) {
    for (std::size_t k = 0; k < lines.size(); ++k) w.records[k].line = lines[k];
    for (std::size_t k = 0; k < beyond.size() && k < w.records.size(); ++k) w.records[k].beyond = beyond[k];
  } else {
    w.file = fortio::file_name(unit);
    for (std::size_t k = 0; k < w.records.size(); ++k) w.records[k].line = static_cast<int>(k) + 1;
  }
  if (w.unreadable != 0) {
    // A copy is made whole or not at all: the unit that cannot be read on
    // is taken as its own file.
    w.unreadable_line = w.unreadable;
  }
  return w;
}

std::string TextWalk::unread_text() const {
  return file + ", line " + std::to_string(unreadable_line) + " cannot be read (" + why +
         "): no line from there on is read";
}

fortio::IoStat config_read(int unit, std::string_view format, std::initializer_list<fortio::InArg> items) {
  return read_rec(unit, format, items);
}

bool config_find(int unit, std::string_view block, int after) {
  const keywords::Block& wanted = keywords::block_named(block);
  config_rewind(unit);
  ConfigWalk* const w = walk_of(unit);
  if (w == nullptr) return false;
  const std::vector<int>& at = w->headings_of(wanted);
  const auto next = std::upper_bound(at.begin(), at.end(), after);
  if (next == at.end()) {
    w->cursor = w->size();
    return false;
  }
  w->cursor = *next;
  return true;
}

std::string config_last_line(int unit) {
  const ConfigWalk* w = walk_of(unit);
  const int record = w != nullptr ? walk_last_read(*w, unit) : 0;
  if (record < 1) return {};
  std::string line = w->at(record).text.substr(0, static_cast<std::size_t>(keywords::last_column()));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

int config_source_line(int record) {
  const SourceLine source = source_of_record(NUCONF, record);
  return source.line > 0 ? source.line : record;
}

std::string config_source_name() { return source_of_record(NUCONF, 1).file; }

}  // namespace qelpre
