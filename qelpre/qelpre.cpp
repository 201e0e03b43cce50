#include "qelpre/qelpre.h"

#include <cctype>

namespace qelpre {

namespace fortio = diviva::fortio;

void Run::derive_flags() {
  test = opt::value(nopt.data(), opt::kOutput) > 3 ? 1 : 0;
  tso = opt::value(nopt.data(), opt::kTso) != 0 ? 1 : 0;
  nomech = opt::value(nopt.data(), opt::kNoMech) != 0 ? 1 : 0;
  elemen = opt::value(nopt.data(), opt::kState) != 0 ? 1 : 0;
  ieq = opt::value(nopt.data(), opt::kVProfile) > 0 ? 2 : 1;
  troe = 0;
  revsim = opt::value(nopt.data(), opt::kRevSim) != 0 ? 1 : 0;
  newmol = 1;
}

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

fortio::IoStat read_rec(int unit, std::string_view format, std::initializer_list<fortio::InArg> items) {
  fortio::IoStat st = fortio::read(unit, format, items);
  if (st == fortio::IoStat::error) {
    fatal("(1H0,5X,'ERROR - Unreadable input on unit ',I3,' (',A,'): ',A)",
          {unit, fortio::file_name(unit), fortio::last_error()});
  }
  return st;
}

void read_req(int unit, std::string_view format, std::initializer_list<fortio::InArg> items) {
  if (read_rec(unit, format, items) == fortio::IoStat::end) {
    fatal("(1H0,5X,'ERROR - Unexpected end of file on unit ',I3,' (',A,')')", {unit, fortio::file_name(unit)});
  }
}

bool text_beyond(int unit, std::size_t last, std::string& line) {
  fortio::backspace(unit);
  if (fortio::read_line(unit, line) != fortio::IoStat::ok) return false;
  line.erase(line.find_last_not_of(' ') + 1);
  for (std::size_t i = last; i < line.size(); ++i)
    if (std::isalnum(static_cast<unsigned char>(line[i])) != 0) return true;
  return false;
}

}  // namespace qelpre
