// Text of the configuration outside its blocks.

#include "qelpre/outside.h"

#include <array>
#include <string>
#include <string_view>

#include "qelpre/fields.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The first four characters of every block heading the readers search for
// (compared without regard to case), and COMMENT.
constexpr std::array<std::string_view, 19> kHeadings = {"OPTI", "COMM", "SPEC", "COND", "HEAT", "MULT", "ENGI",
                                                        "TABU", "FUEL", "MIXP", "CHAR", "PARA", "LIMI", "UPDA",
                                                        "UPLI", "QUAS", "ZERO", "PART", "COLL"};

bool is_heading(const std::string& line) {
  for (const auto h : kHeadings)
    if (equsym(4, line, h)) return true;
  return false;
}

}  // namespace

bool text_outside_blocks_is_read(int unit, int nfile6) {
  fortio::rewind(unit);
  std::string line;
  bool options = false, inside = false;
  for (;;) {
    line.assign(80, ' ');
    const fortio::IoStat st = read_rec(unit, "(A80)", {line});
    if (st != fortio::IoStat::ok) break;
    // The lines before the OPTIONS heading are the option reader's.
    if (!options) {
      options = inside = equsym(4, line, "OPTI");
      continue;
    }
    if (inside) {
      if (equsym(3, line, "END")) inside = false;
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos || equsym(4, line, "COMM") || equsym(3, line, "END"))
      continue;
    if (is_heading(line)) {
      inside = !equsym(4, line, "COMM");
      continue;
    }
    const SourceLine at = source_of_last_read(unit);
    std::string shown = line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Line',I6,' of ',A,' stands outside every block and begins no block heading: \"',"
                  "A,'\"',/,6X,'A block begins with its heading in column 1 and ends with a line beginning END;',"
                  "' text between the blocks is not read')",
                  {at.line, at.file, shown});
    fortio::rewind(unit);
    return false;
  }
  fortio::rewind(unit);
  return true;
}

}  // namespace qelpre
