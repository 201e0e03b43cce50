#include "qelpre/qelpre.h"

#include "diviva/fortio/itemlist.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/refused_config.h"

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


bool read_item_line(int nuinp, int nfile6, std::string_view block, bool second_used, std::string& n1,
                    std::string& n2, double& v1, double& v2) {
  n1.assign(4, ' ');
  n2.assign(4, ' ');
  v1 = v2 = 0.0;
  std::string line(80, ' ');
  if (read_rec(nuinp, keywords::kLine, {line}) == fortio::IoStat::end) {
    write_end_of_file(nfile6, nuinp);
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
          nuinp, block, line,
          {skipped ? FieldUse::unused : FieldUse::value,
           skipped ? FieldUse::unused : second_used ? FieldUse::value : FieldUse::blank},
          read)) {
    fortio::write(nfile6, reading_of(block).message, {m->where, m->fault});
    name_later_refused_lines(nuinp, nfile6, block);
    return false;
  }
  if (!skipped) {
    for (const std::string_view role : {std::string_view("VALUE"), std::string_view("TIME")}) {
      if (role == "TIME" && !second_used) break;
      if (const auto m = kinds::item_pair().without_value(nuinp, block, line, role)) {
        fortio::write(nfile6, reading_of(block).message, {m->where, m->fault});
        return false;
      }
    }
  }
  n1 = read.text("NAME");
  n2 = read.text("NAME 2");
  v1 = read.number("VALUE");
  v2 = read.number("TIME");
  return true;
}

void write_pairs(int nfile6, std::string_view format, const std::vector<std::string>& names,
                 const std::vector<double>& vals, std::size_t per_line, bool trailing_empty) {
  std::vector<fortio::OutArg> items;
  std::size_t i = 0;
  auto line = [&](std::size_t n) {
    items.clear();
    for (std::size_t j = i; j < i + n; ++j) {
      items.emplace_back(names[j]);
      items.emplace_back(vals[j]);
    }
    fortio::write_list(nfile6, format, items);
    i += n;
  };
  while (names.size() - i >= per_line) line(per_line);
  if (names.size() - i > 0 || trailing_empty) line(names.size() - i);
}

void ForeignText::look_at(int nfile6, int unit, int line_no, const std::string& line) {
  if (line.find('\r') != std::string::npos && !return_told_) {
    return_told_ = true;
    fortio::write(nfile6,
                  "(1H0,5X,'WARNING - line',I6,' of ',A,' holds a carriage return inside the line (line ends of ',"
                  "'another system?);',/,6X,'only a line feed ends a line, and the carriage return is read as a "
                  "character of the line')",
                  {line_no, fortio::file_name(unit)});
  }
}

void ForeignText::look_for_tab(int nfile6, int unit, int line_no, const std::string& line, std::size_t columns) {
  if (tab_told_ || line.substr(0, columns).find('\t') == std::string::npos) return;
  tab_told_ = true;
  fortio::write(nfile6,
                "(1H0,5X,'WARNING - line',I6,' of ',A,' holds a tab character; the fixed columns of the ',"
                "'input count it',/,6X,'as one character, not as the blanks it stands for in an editor')",
                {line_no, fortio::file_name(unit)});
}

void ForeignText::look_for_long(int nfile6, int unit, int line_no, const std::string& line, std::size_t columns) {
  const std::size_t last = line.find_last_not_of(" \t");
  if (long_told_ || last == std::string::npos || last < columns) return;
  long_told_ = true;
  std::string rest = line.substr(columns, last + 1 - columns);
  if (rest.size() > 60) rest = rest.substr(0, 57) + "...";
  fortio::write(nfile6,
                "(1H0,5X,'WARNING - line',I6,' of ',A,' is longer than ',I2,' columns; the text after column ',I2,"
                "' is not read:',/,6X,'\"',A,'\"')",
                {line_no, fortio::file_name(unit), static_cast<int>(columns), static_cast<int>(columns), rest});
}

}  // namespace qelpre
