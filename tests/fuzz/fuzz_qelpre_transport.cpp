// Fuzz target: the preprocessor's transport reader (fort.1), the other
// inputs fixed.

#include "qelpre_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return qelkin::fuzz::run_qelpre("fort.1", data, size);
}
