#pragma once
// Items that a block takes once.  A second line for one of them is refused
// with both lines of fort.2, rather than taken at its last value: of two
// values written for one quantity, one would be left unused without a word.
// How often a key may be given is its description in keywords::kBlocks; an
// item that is no key there (a species of a composition, an option) is
// taken once.

#include <map>
#include <string>
#include <string_view>

#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"

namespace qelpre {

class ConfigWalk;  // walk.h

class ItemsOnce {
 public:
  // `block` is the name of a block of keywords::kBlocks.
  explicit ItemsOnce(std::string_view block)
      : block_(block), where_(std::string(block) + " block"), described_(&keywords::block_named(block)) {}
  // A block described by the caller (a block table of its own).
  explicit ItemsOnce(const keywords::Block& block)
      : block_(block.name), where_(std::string(block.name) + " block"), described_(&block) {}
  // The items of one part of a block, each taken once there, whatever the
  // block says of its keys (the items of one zone of the MULTIZONE block):
  // `part` names it in the message ("reactor  2").
  ItemsOnce(std::string_view block, std::string_view part)
      : block_(block),
        where_(std::string(block) + " block, " + std::string(part)),
        described_(&keywords::block_named(block)),
        each_once_(true) {}
  // True the first time `item` is given in the block, by the record last
  // read from `config`, and every time for a key that the block takes many
  // times; the second time of any other item false, with the message
  //   ERROR - Tabu block: P is given twice, in lines    31 and    32 of fort.2
  // (the same sentence in every block, with the key as the block
  // describes it, a species or an option as written)
  // written to `nfile6`.  An item of a line that holds several gives its
  // `columns` ("columns 10-17"): twice in one line, the line is named once
  // with both places,
  //   ERROR - QUAS block: HO2 is given twice, in line    49 of fort.2, columns 1-8 and columns 10-17: give it once
  bool first(int nfile6, const ConfigWalk& config, std::string_view item, std::string_view columns = {});

 private:
  std::string block_;
  std::string where_;  // the block (and part) in the message
  const keywords::Block* described_;
  bool each_once_ = false;
  struct Seen {
    SourceLine at;
    std::string columns;
  };
  std::map<std::string, Seen, std::less<>> seen_;
};

}  // namespace qelpre
