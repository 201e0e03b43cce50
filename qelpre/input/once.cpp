// Items that a block takes once.

#include "qelpre/input/once.h"

#include "diviva/fortio/fortio.h"

namespace qelpre {

namespace fortio = diviva::fortio;

bool ItemsOnce::first(int nfile6, int unit, std::string_view item) {
  if (const keywords::Key* key = keywords::key_of(*described_, item);
      !each_once_ && key != nullptr && key->often == keywords::KeyOften::many)
    return true;
  std::string name(item);
  name.erase(name.find_last_not_of(' ') + 1);
  const SourceLine here = source_of_last_read(unit);
  const auto [it, added] = seen_.emplace(name, here);
  if (added) return true;
  fortio::write(nfile6, "(1H1,5X,'ERROR - ',A,': ',A,' is given twice, in lines',I6,' and',I6,' of ',A)",
                {where_, name, it->second.line, here.line, here.file});
  return false;
}

}  // namespace qelpre
