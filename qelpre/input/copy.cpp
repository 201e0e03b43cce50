// The comment-free copies of the input texts and the notes on foreign text.

#include "qelpre/input/copy.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/records.h"

namespace qelpre {

namespace fortio = diviva::fortio;

// A line of the copy: twenty words of four columns, read from the line and
// written to the copy with the same format.
constexpr std::string_view kCopyRecord = "(20A4)";

namespace {

// The columns of a line the copy takes, as kCopyRecord places them.
const std::vector<fortio::FieldPlace>& copy_places() {
  static const std::vector<fortio::FieldPlace> places = fortio::field_places(kCopyRecord);
  return places;
}

}  // namespace

bool copy_words(std::string_view line, bool tabs_as_blanks, std::array<std::string, 20>& rec) {
  const std::vector<fortio::FieldPlace>& places = copy_places();
  // The words as kCopyRecord reads them (A edits take the characters of
  // their columns, blanks past the end of the line), without a formatted
  // read per line: a data file of many thousand lines is copied in time
  // linear in its size, with little per line.
  for (std::size_t k = 0; k < rec.size(); ++k) {
    const fortio::FieldPlace& p = places[k];
    const auto from = static_cast<std::size_t>(p.first - 1);
    const auto width = static_cast<std::size_t>(p.last - p.first + 1);
    rec[k].resize(width);
    const std::size_t have = from < line.size() ? std::min(width, line.size() - from) : 0;
    if (have > 0) line.copy(rec[k].data(), have, from);
    std::fill(rec[k].begin() + static_cast<std::ptrdiff_t>(have), rec[k].end(), ' ');
  }
  if (keywords::comment_line(rec[0])) return false;
  // A tab counts as one column and is read as a blank there.
  if (tabs_as_blanks)
    for (auto& r : rec) std::replace(r.begin(), r.end(), '\t', ' ');
  return true;
}

TextWalk walk_configuration_text(std::string_view text, std::string file) {
  TextWalk copy;
  copy.file = std::move(file);
  const std::size_t columns = static_cast<std::size_t>(copy_places().back().last);
  std::array<std::string, 20> rec;
  // The byte-order mark of a UTF-8 text is no part of its first line, as
  // the run reads fort.2 (fortio::skip_byte_order_mark).
  std::size_t from = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (int line_no = 1; from < text.size(); ++line_no) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    // The carriage return that ends a line written on another system is no
    // part of its record, as the run reads fort.2 (fortio's record read).
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!copy_words(line, true, rec)) continue;
    std::string record;
    for (const auto& r : rec) record += r;
    std::string beyond = line.size() > columns ? std::string(line.substr(columns)) : std::string();
    copy.records.push_back({std::move(record), line_no, std::move(beyond)});
  }
  return copy;
}

TextWalk remcom(int nfile6, int nuin, int nuout) {
  // The columns of a line the copy takes (the notes name them).
  static const std::size_t columns = static_cast<std::size_t>(copy_places().back().last);
  std::array<std::string, 20> rec;
  ForeignText foreign;
  std::string line;
  TextWalk copy;
  copy.file = fortio::file_name(nuin);
  // The copy's unit is connected here as the first record written would
  // connect it: an empty copy is written too.
  if (fortio::connection(nuout) == 0) fortio::open(nuout);
  for (int line_no = 1;; ++line_no) {
    // The record whole, for the note; the copy takes its first columns,
    // as kCopyRecord reads them.
    fortio::IoStat st = fortio::read_line(nuin, line);
    if (st == fortio::IoStat::end) {
      fortio::rewind(nuout);
      return copy;
    }
    if (st == fortio::IoStat::error) {
      fortio::write(nfile6, "(1H0,5X,'ERROR - DEFECT INPUT ON UNIT ',I3)", {nuin});
      // The copy would end here, and every reader would take it for the
      // whole text: the blocks or records after this line would be left out
      // without a word.  The run ends instead.
      fatal("(6X,A,', line ',I0,' cannot be read (',A,'): no line from there on would be read',/,6X,"
            "'(shorten that line)')",
            {fortio::file_name(nuin), line_no, fortio::last_error()});
    }
    foreign.look_at(nfile6, nuin, line_no, line);
    // A tab in the configuration and in the thermodynamic data counts as
    // one column and is read as a blank there (the mechanism refuses a tab
    // in the columns of its lines, naming the column).
    if (!copy_words(line, nuout == NUCONF || nuout == NUTHER, rec)) continue;
    foreign.look_for_tab(nfile6, nuin, line_no, line, columns);
    foreign.look_for_long(nfile6, nuin, line_no, line, columns);
    fortio::write(nuout, kCopyRecord, {rec});
    std::string record;
    for (const auto& r : rec) record += r;
    // What the line holds past the copy's columns: no reader reads it, and
    // one whose lines would lose a value there (a ninth name of a line of
    // third bodies) refuses it.
    std::string beyond = line.size() > columns ? line.substr(columns) : std::string();
    copy.records.push_back({std::move(record), line_no, std::move(beyond)});
  }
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
