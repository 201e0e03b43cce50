// Items that a block takes once.

#include "qelpre/input/once.h"

#include "diviva/fortio/fortio.h"
#include "qelpre/input/configlines.h"

namespace qelpre {

namespace fortio = diviva::fortio;

bool ItemsOnce::first(int nfile6, const ConfigWalk& config, std::string_view item, std::string_view columns) {
  if (const keywords::Key* key = keywords::key_of(*described_, item);
      !each_once_ && key != nullptr && key->often == keywords::KeyOften::many)
    return true;
  std::string name(item);
  name.erase(name.find_last_not_of(' ') + 1);
  const SourceLine here = source_of_last_read(config);
  const auto [it, added] = seen_.emplace(name, Seen{here, std::string(columns)});
  if (added) return true;
  const Seen& before = it->second;
  if (before.at.line != here.line || before.at.file != here.file) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - ',A,': ',A,' is given twice, in lines',I6,' and',I6,' of ',A)",
                  {where_, name, before.at.line, here.line, here.file});
  } else if (!before.columns.empty() && !columns.empty()) {
    // Twice in one line: the line once, and the two places in it.
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - ',A,': ',A,' is given twice, in line',I6,' of ',A,', ',A,' and ',A,"
                  "': give it once')",
                  {where_, name, here.line, here.file, before.columns, std::string(columns)});
  } else {
    fortio::write(nfile6, "(1H1,5X,'ERROR - ',A,': ',A,' is given twice, in line',I6,' of ',A,': give it once')",
                  {where_, name, here.line, here.file});
  }
  return false;
}

}  // namespace qelpre
