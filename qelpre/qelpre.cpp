#include "qelpre/qelpre.h"

#include "diviva/fortio/itemlist.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/refused_config.h"
#include "qelpre/input/written.h"

#include <cctype>

namespace qelpre {

namespace fortio = diviva::fortio;

void Run::derive_flags() {
  test = opt::value(nopt.data(), opt::kOutput) > 3 ? 1 : 0;
  tso = opt::value(nopt.data(), opt::kTso) != 0 ? 1 : 0;
  nomech = opt::value(nopt.data(), opt::kNoMech) != 0 ? 1 : 0;
  elemen = opt::value(nopt.data(), opt::kState) != 0 ? 1 : 0;
  ieq = opt::value(nopt.data(), opt::kVProfile) > 0 ? 2 : 1;
  troe = 0;
  revsim = opt::value(nopt.data(), opt::kRevSim) != 0 ? 1 : 0;
  newmol = 1;
}


bool read_item_line(ConfigWalk& config, int nfile6, const int* nopt, std::string_view block, bool second_used, std::string& n1,
                    std::string& n2, double& v1, double& v2) {
  n1.assign(4, ' ');
  n2.assign(4, ' ');
  v1 = v2 = 0.0;
  std::string line(80, ' ');
  if (read_rec(config, keywords::kLine, {line}) == fortio::IoStat::end) {
    write_end_of_file(nfile6, config);
    return false;
  }
  if (end_line(line)) {  // nothing after END is read
    n1 = line.substr(0, 4);
    n2 = line.substr(4, 4);
    return true;
  }
  const bool skipped = ends_or_skipped(line);
  LineValues read;
  if (const auto m = kinds::item_pair().read(
          config, block, line,
          {skipped ? FieldUse::unused : FieldUse::value,
           skipped ? FieldUse::unused : second_used ? FieldUse::value : FieldUse::blank},
          read)) {
    fortio::write(nfile6, reading_of(block).message, {m->where, m->fault});
    name_later_refused_lines(config, nfile6, block, nopt);
    return false;
  }
  if (!skipped) {
    for (const std::string_view role : {std::string_view("VALUE"), std::string_view("TIME")}) {
      if (role == "TIME" && !second_used) break;
      if (const auto m = kinds::item_pair().without_value(config, block, line, role)) {
        fortio::write(nfile6, reading_of(block).message, {m->where, m->fault});
        return false;
      }
    }
  }
  n1 = read.text("NAME");
  n2 = read.text("NAME 2");
  v1 = read.number("VALUE");
  v2 = skipped || second_used ? read.number("TIME") : 0.0;  // a key without a second value states none
  return true;
}

void write_pairs(int nfile6, std::string_view format, const std::vector<std::string>& names,
                 const std::vector<double>& vals, std::string_view value_edit, std::size_t per_line,
                 bool trailing_empty) {
  std::vector<fortio::OutArg> items;
  std::vector<std::string> shown(vals.size());
  for (std::size_t j = 0; j < vals.size(); ++j) shown[j] = written::listed(vals[j], value_edit);
  std::size_t i = 0;
  auto line = [&](std::size_t n) {
    items.clear();
    for (std::size_t j = i; j < i + n; ++j) {
      items.emplace_back(names[j]);
      items.emplace_back(shown[j]);
    }
    fortio::write_list(nfile6, format, items);
    i += n;
  };
  while (names.size() - i >= per_line) line(per_line);
  if (names.size() - i > 0 || trailing_empty) line(names.size() - i);
}

}  // namespace qelpre
