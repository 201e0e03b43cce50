// Fuzz target: the preprocessor's configuration reader (fort.2), the other
// inputs fixed.

#include "qelpre_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qelkin::fuzz::run_qelpre("fort.2", data, size);
}
