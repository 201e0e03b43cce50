// Prints the line kinds of the configuration as qelpre describes them, for
// the checks that change input lines (tests/qelpre/mutations): one line per
// kind and one per field,
//   kind <name> card <first card column, 0: none> blocks <block|block...> format <format>
//   field <name> <role> <first> <last> <edit>
// the columns from 1, inclusive.

#include <cstdio>
#include <string>

#include "qelpre/input/linekind.h"

int main() {
  for (const qelpre::kinds::NamedKind& k : qelpre::kinds::all()) {
    const qelpre::LineKind& kind = k.kind();
    std::printf("kind %.*s card %d blocks %.*s format %.*s\n", static_cast<int>(k.name.size()), k.name.data(),
                kind.card(), static_cast<int>(k.blocks.size()), k.blocks.data(), static_cast<int>(kind.format().size()),
                kind.format().data());
    for (std::size_t f = 0; f < kind.places().size() && f < kind.roles().size(); ++f) {
      const auto& p = kind.places()[f];
      std::string role = kind.roles()[f];
      for (char& c : role)
        if (c == ' ') c = '_';
      std::printf("field %.*s %s %d %d %s\n", static_cast<int>(k.name.size()), k.name.data(), role.c_str(), p.first,
                  p.last, p.edit.c_str());
    }
  }
  return 0;
}
