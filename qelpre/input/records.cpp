// The records of the input files and the end of the run on one that
// cannot be read (see records.h).

#include "qelpre/input/records.h"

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

void fatal_end_of_file(int unit) {
  write_end_of_file(NFILE6, unit);
  anormal_end();
}

void fatal_unreadable(int unit) {
  write_unreadable(NFILE6, unit);
  anormal_end();
}

fortio::IoStat read_rec(int unit, std::string_view format, std::initializer_list<fortio::InArg> items) {
  ConfigWalk* const walk = walk_of(unit);
  fortio::IoStat st = walk != nullptr ? walk_read(*walk, unit, format, items) : fortio::read(unit, format, items);
  if (st == fortio::IoStat::error) fatal_unreadable(unit);
  return st;
}

void read_req(int unit, std::string_view format, std::initializer_list<fortio::InArg> items) {
  if (read_rec(unit, format, items) == fortio::IoStat::end) fatal_end_of_file(unit);
}

bool text_beyond(int unit, std::size_t last, std::string& line) {
  if (const ConfigWalk* walk = walk_of(unit)) {
    const int record = walk_last_read(*walk, unit);
    if (record < 1) return false;
    line = walk->at(record).text;
  } else {
    fortio::backspace(unit);
    if (fortio::read_line(unit, line) != fortio::IoStat::ok) return false;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return layout::item_after(line, last) > 0;
}

}  // namespace qelpre
