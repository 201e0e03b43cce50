// Prints the kind of every record of an exhaust file (fort.32) or a
// zone-fraction file (fort.33) as qelpre's readers take it, for the checks
// that change input lines (tests/qelpre/mutations):
//   qelpre_engine_records fort.32|fort.33 PATH
// one line per record,
//   record <n> line <line> kind <kind>
// with <kind> one of exhaust, zone_count, zone_share (the line kinds that
// read the record, as tests/qelpre_kinds prints them) or header, blank,
// end, after_end, after_shares (records that no line kind reads).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/engine_records.h"
#include "qelpre/input/walk.h"

int main(int argc, char** argv) {
  namespace fortio = diviva::fortio;
  if (argc != 3 || (std::string_view(argv[1]) != "fort.32" && std::string_view(argv[1]) != "fort.33")) {
    std::fprintf(stderr, "usage: qelpre_engine_records fort.32|fort.33 PATH\n");
    return 2;
  }
  const bool exhaust = std::string_view(argv[1]) == "fort.32";
  const int unit = exhaust ? 32 : 33;
  if (fortio::open(unit, argv[2], fortio::OpenStatus::old) != fortio::IoStat::ok) {
    std::fprintf(stderr, "qelpre_engine_records: cannot open %s\n", argv[2]);
    return 1;
  }
  const qelpre::TextWalk walk = qelpre::walk_text(unit);
  const std::vector<qelpre::EngineRecord> kinds =
      exhaust ? qelpre::exhaust_records(walk) : qelpre::fraction_records(walk);
  for (int r = 1; r <= walk.size(); ++r) {
    const std::string_view name = qelpre::name_of(kinds[static_cast<std::size_t>(r - 1)]);
    std::printf("record %d line %d kind %.*s\n", r, walk.at(r).line, static_cast<int>(name.size()), name.data());
  }
  fortio::close(unit);
  return 0;
}
