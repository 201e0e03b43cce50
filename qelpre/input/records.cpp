// The end of the run (see records.h).

#include "qelpre/input/records.h"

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

}  // namespace qelpre
