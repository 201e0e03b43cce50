// fmtdrive: runs record-layer cases from standard input (see driver.h).

#include <iostream>

#include "driver.h"

int main() {
  std::ios::sync_with_stdio(false);
  fortio_driver::run_cases(std::cin, std::cout);
  return 0;
}
