// The records of the input files and the end of the run on one that
// cannot be read (see records.h).

#include "qelpre/input/records.h"

#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/walk.h"

namespace qelpre {

namespace fortio = diviva::fortio;

void anormal_end() {
  for (int i = 0; i < 3; ++i) fortio::write(NFILE6, "(1H ,5X,31('*'),'Anormal End',31('*'))");
  fortio::stop(1);
}

void write_failure(const fortio::WriteFailure& f) {
  fortio::write(NFILE6, "(1H0,5X,'ERROR - File ',A,' cannot be written: ',A)", {f.file, f.reason});
  anormal_end();
}

void fatal(std::string_view format, std::initializer_list<fortio::OutArg> items) {
  fortio::write(NFILE6, format, items);
  anormal_end();
}

void fatal_end_of_file(const ConfigWalk& config) {
  write_end_of_file(NFILE6, config);
  anormal_end();
}

void fatal_unreadable(const ConfigWalk& config) {
  write_unreadable(NFILE6, config);
  anormal_end();
}

fortio::IoStat read_rec(ConfigWalk& config, std::string_view format, std::initializer_list<fortio::InArg> items) {
  const fortio::IoStat st = walk_read(config, format, items);
  if (st == fortio::IoStat::error) fatal_unreadable(config);
  return st;
}

void read_req(ConfigWalk& config, std::string_view format, std::initializer_list<fortio::InArg> items) {
  if (read_rec(config, format, items) == fortio::IoStat::end) fatal_end_of_file(config);
}

bool text_beyond(const ConfigWalk& config, std::size_t last, std::string& line) {
  const int record = config_position(config);
  if (record < 1 || record > config.size()) return false;
  line = config.at(record).text;
  line.erase(line.find_last_not_of(' ') + 1);
  return layout::item_after(line, last) > 0;
}

}  // namespace qelpre
