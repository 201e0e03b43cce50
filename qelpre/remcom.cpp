// Comment-free copies of the input texts, the per-species thermodynamic
// records and the species-flag records of the main program.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/problem/fort3.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

// A line of the copy: twenty words of four columns, read from the line and
// written to the copy with the same format.
constexpr std::string_view kCopyRecord = "(20A4)";

void remcom(int nfile6, int nuin, int nuout) {
  // The columns of a line the copy takes (the notes name them).
  static const std::vector<fortio::FieldPlace> places = fortio::field_places(kCopyRecord);
  static const std::size_t columns = static_cast<std::size_t>(places.back().last);
  std::array<std::string, 20> rec;
  ForeignText foreign;
  std::string line;
  copy_begins(nuout, nuin);
  for (int line_no = 1;; ++line_no) {
    // The record whole, for the note; the copy takes its first columns,
    // as kCopyRecord reads them.
    fortio::IoStat st = fortio::read_line(nuin, line);
    if (st == fortio::IoStat::end) {
      fortio::rewind(nuout);
      return;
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
    if (keywords::comment_line(rec[0])) continue;
    foreign.look_for_tab(nfile6, nuin, line_no, line, columns);
    // A tab in the configuration counts as one column and is read as a
    // blank there.
    if (nuout == NUCONF)
      for (auto& r : rec) std::replace(r.begin(), r.end(), '\t', ' ');
    foreign.look_for_long(nfile6, nuin, line_no, line, columns);
    fortio::write(nuout, kCopyRecord, {rec});
    std::string record;
    for (const auto& r : rec) record += r;
    // What the line holds past the copy's columns: no reader reads it, and
    // one whose lines would lose a value there (a ninth name of a line of
    // third bodies) refuses it.
    copy_holds(nuout, line_no, record, line.size() > columns ? std::string_view(line).substr(columns) : std::string_view());
  }
}

void prispe(int /*nfile6*/, int nfile3, int /*test*/, int /*elemen*/, int ns, const std::string* nsymb,
            const double* /*xmol*/, const Thermo& thermo, int /*ne*/, const double* /*emol*/, const double* /*xe*/,
            bool& lgoon) {
  for (int i = 0; i < ns; ++i) {
    std::span<const double> lo(thermo.hcpl + 7 * i, 7), hi(thermo.hcph + 7 * i, 7), lim(thermo.hinf + 3 * i, 3);
    diviva::fort3::write(nfile3,
                  diviva::fort3::kThermoFits,
                  {fixlen(nsymb[i], 8), lo, hi, lim});
  }
  lgoon = true;
}

void wrflag(int nfile3, int ns, const int* ifsp) {
  diviva::fort3::write(nfile3, diviva::fort3::kSpeciesFlags, {std::span<const int>(ifsp, static_cast<std::size_t>(ns))});
}

}  // namespace qelpre
