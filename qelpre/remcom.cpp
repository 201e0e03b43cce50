// Comment-free copies of the input texts, the per-species thermodynamic
// records and the species-flag records of the main program.

#include <array>
#include <string>

#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Bytes of a text written on another system that the copy takes as they are
// (as a Fortran runtime reads them): the byte-order mark an editor may put
// before the first line of a UTF-8 text, and carriage returns inside a line
// (a text whose lines end in carriage returns alone is one line here), and
// tabs that an editor wrote for blanks (the fixed columns count a tab as one
// character).  The readers then meet a heading, a name or a number they do
// not know; a note in front of their message names the cause, once per file.
// The same for text after column 80, which the copy drops (the ninth and
// later names of a line of third-body efficiencies, say).
struct ForeignText {
  bool mark_told = false, return_told = false, tab_told = false, long_told = false;
  void look_at(int nfile6, int nuin, int line_no, const std::string& line) {
    if (line_no == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0 && !mark_told) {
      mark_told = true;
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - ',A,' begins with the byte-order mark of a UTF-8 text (bytes EF BB BF);',/,"
                    "6X,'they are read as the first three characters of its first line')",
                    {fortio::file_name(nuin)});
    }
    if (line.find('\r') != std::string::npos && !return_told) {
      return_told = true;
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - line',I6,' of ',A,' holds a carriage return inside the line (line ends of ',"
                    "'another system?);',/,6X,'only a line feed ends a line, and the carriage return is read as a "
                    "character of the line')",
                    {line_no, fortio::file_name(nuin)});
    }
  }
  // Tabs within the 80 columns the readers see, and text after them, on a
  // line that is copied.
  void look_at_copied(int nfile6, int nuin, int line_no, const std::string& line) {
    if (line.substr(0, 80).find('\t') != std::string::npos && !tab_told) {
      tab_told = true;
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - line',I6,' of ',A,' holds a tab character; the fixed columns of the ',"
                    "'input count it',/,6X,'as one character, not as the blanks it stands for in an editor')",
                    {line_no, fortio::file_name(nuin)});
    }
    const std::size_t last = line.find_last_not_of(" \t");
    if (last != std::string::npos && last >= 80 && !long_told) {
      long_told = true;
      std::string rest = line.substr(80, last - 79);
      if (rest.size() > 60) rest = rest.substr(0, 57) + "...";
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - line',I6,' of ',A,' is longer than 80 columns; the text after column 80 ',"
                    "'is not read:',/,6X,'\"',A,'\"')",
                    {line_no, fortio::file_name(nuin), rest});
    }
  }
};

}  // namespace

void remcom(int nfile6, int nuin, int nuout) {
  std::array<std::string, 20> rec;
  ForeignText foreign;
  std::string line;
  for (int line_no = 1;; ++line_no) {
    // The record whole, for the note; the copy takes its first 80 columns,
    // as "(20A4)" reads them.
    fortio::IoStat st = fortio::read_line(nuin, line);
    if (st == fortio::IoStat::end) {
      fortio::rewind(nuout);
      return;
    }
    if (st == fortio::IoStat::error) {
      fortio::write(nfile6, "(1H0,5X,'ERROR - DEFECT INPUT ON UNIT ',I3)", {nuin});
      return;
    }
    foreign.look_at(nfile6, nuin, line_no, line);
    for (auto& r : rec) r.assign(4, ' ');
    fortio::read_string(line, "(20A4)", {rec});
    if (rec[0] == "****" || rec[0] == "----") continue;
    foreign.look_at_copied(nfile6, nuin, line_no, line);
    fortio::write(nuout, "(20A4)", {rec});
  }
}

void prispe(int /*nfile6*/, int nfile3, int /*test*/, int /*elemen*/, int ns, const std::string* nsymb,
            const double* /*xmol*/, const Thermo& thermo, int /*ne*/, const double* /*emol*/, const double* /*xe*/,
            bool& lgoon) {
  for (int i = 0; i < ns; ++i) {
    std::span<const double> lo(thermo.hcpl + 7 * i, 7), hi(thermo.hcph + 7 * i, 7), lim(thermo.hinf + 3 * i, 3);
    fortio::write(nfile3,
                  "(' HL,HH(',A8,')',5(1PE11.4,1X),/,5(1PE11.4,1X),/,4(1PE11.4,1X),2X,3(1X,1PE9.2))",
                  {fixlen(nsymb[i], 8), lo, hi, lim});
  }
  lgoon = true;
}

void wrflag(int nfile3, int ns, const int* ifsp) {
  fortio::write(nfile3, "(' SPEC. Flags',3x,20I3)", {std::span<const int>(ifsp, static_cast<std::size_t>(ns))});
}

}  // namespace qelpre
