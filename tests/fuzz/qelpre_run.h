#pragma once
// The preprocessor run on one fuzzed input file, the other inputs taken from
// the example in $QELKIN_FUZZ_EXAMPLE.

#include <cstdint>
#include <string>

#include "harness.h"
#include "qelpre/qelpre.h"

namespace qelkin::fuzz {

inline int run_qelpre(const char* fuzzed, const std::uint8_t* data, std::size_t size) {
  setup();
  static const std::string fixed[4] = {example_file("fort.2"), example_file("fort.4"), example_file("fort.9"),
                                       example_file("fort.1")};
  const char* names[4] = {"fort.2", "fort.4", "fort.9", "fort.1"};
  for (int k = 0; k < 4; ++k) {
    put_file(names[k], std::string(names[k]) == fuzzed ? std::string(as_text(data, size)) : fixed[k]);
  }
  run([] { qelpre::program(); });
  return 0;
}

}  // namespace qelkin::fuzz
