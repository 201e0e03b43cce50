// How the eigen-space tools end a run they cannot go on with.

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"

namespace diviva {

namespace {
void (*installed_end)() = nullptr;
}  // namespace

void set_ildm_fatal_end(void (*end)()) { installed_end = end; }

void ildm_fatal_end() {
  if (installed_end != nullptr) installed_end();
  fortio::stop(1);
}

}  // namespace diviva
