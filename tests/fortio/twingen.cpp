// twingen: the Fortran twin of fmtdrive (see twin.h).
//   twingen gen < cases > twin.f90     writes the Fortran program
//   twingen fix < twin-output          converts its bit patterns to %.17g
//   twingen cases < formats            makes write cases for each format
//   twingen random <seed> <count>      makes random cases

#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "twin.h"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  std::string text;
  if (mode != "random") text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  if (mode == "gen") {
    std::cout << fortio_twin::generate(text);
  } else if (mode == "fix") {
    std::cout << fortio_twin::fix_output(text);
  } else if (mode == "cases") {
    // one format per line (optionally in double quotes) -> write cases
    std::istringstream in(text);
    std::string f;
    std::mt19937_64 rng(20261214);
    while (std::getline(in, f)) {
      if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
      if (f.empty()) continue;
      for (int v = 0; v < 2; ++v) std::cout << fortio_twin::write_case(f, rng, v) << '\n';
    }
  } else if (mode == "random") {
    // random cases: twingen random <seed> <count>
    std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    int count = argc > 3 ? std::atoi(argv[3]) : 100;
    std::cout << fortio_twin::RandomCases(seed).cases(count);
  } else {
    std::cerr << "usage: twingen gen|fix|cases|random < input\n";
    return 2;
  }
  return 0;
}
