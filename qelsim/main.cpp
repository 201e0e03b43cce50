// qelsim: the simulation engine.  No arguments; reads fort.3 in the working
// directory and writes its listing to standard output.

#include <cstddef>

#include "diviva/util/pages.h"
#include "qelsim/program.h"

int main() {
  // About what a run of a large mechanism (some 50 species and 300
  // reactions) takes from the heap while it reads the problem file and sets
  // up its data set; a small one uses part of it.
  diviva::map_heap_ahead(std::size_t{768} * 1024);
  return qelsim::qelsim_main();
}
