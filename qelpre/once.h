#pragma once
// Items that a block takes once.  A second line for one of them is refused
// with both lines of fort.2, rather than taken at its last value: of two
// values written for one quantity, one would be left unused without a word.

#include <map>
#include <string>
#include <string_view>

#include "qelpre/fields.h"

namespace qelpre {

class ItemsOnce {
 public:
  explicit ItemsOnce(std::string_view block) : block_(block) {}
  // True the first time `item` is given in the block, by the record last
  // read from `unit`; the second time false, with the message
  //   ERROR - Tabu block: P is given twice, in lines    31 and    32 of fort.2
  // written to `nfile6`.
  bool first(int nfile6, int unit, std::string_view item);

 private:
  std::string block_;
  std::map<std::string, SourceLine, std::less<>> seen_;
};

}  // namespace qelpre
