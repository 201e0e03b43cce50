// Fuzz target: the record layer's unit table and reader.  The input is a
// file fort.21, read with the formats the programs' readers use, as whole
// records, list-directed, after a backspace and after a rewind.

#include <array>
#include <cstdint>
#include <string>

#include "harness.h"

namespace fio = diviva::fortio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  qelkin::fuzz::put_file("fort.21", qelkin::fuzz::as_text(data, size));
  qelkin::fuzz::run([] {
    constexpr int unit = 21;
    fio::refuse_non_finite(unit);
    int n = 0, m = 0;
    double x = 0, y = 0;
    std::string name(8, ' ');
    std::array<double, 5> v{};
    std::array<int, 20> iv{};
    std::string line;
    for (int pass = 0; pass < 2; ++pass) {
      fio::rewind(unit);
      fio::read(unit, "(12X,20I3)", {std::span<int>(iv)});
      fio::read(unit, "(I5,9X,I5)", {n, m});
      fio::read(unit, "(1X,A8,3X,5(E11.4,1X))", {name, std::span<double>(v)});
      fio::read(unit, "(12X,1PE9.2,13X,1PE9.2)", {x, y});
      fio::read(unit, "*", {n, x, name});
      fio::backspace(unit);
      fio::read_line(unit, line);
      fio::read(unit, "(A8,16X,4(A2,I3),2X,2E10.0,E8.0/,5E15.8)", {name, line, n, x, y, std::span<double>(v)});
      for (int k = 0; k < 64 && fio::read_line(unit, line) == fio::IoStat::ok; ++k) {
      }
      fio::refuse_non_finite(unit, false);
    }
    // writing after reading cuts the file there
    fio::write(unit, "(A)", {"end"});
  });
  return 0;
}
