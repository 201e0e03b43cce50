// Result table fort.29 of a single-zone data set: the quantities of a row,
// the records of a block, and the block written while the data set runs
// (one row per output point, the rows and the count in its heading brought
// to the file every sync interval), so that the front end can follow the
// run.  The multi-zone model
// grows its own block the same way.

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/output/output.h"
#include "qelsim/output/result_columns.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim/units.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

constexpr const char* fmt_blank = "(3X,A8,6X,1PE25.18)";
constexpr const char* fmt_titles = "(1(1X,2X,A14,2X,1003(2X,A14,2X)))";
constexpr const char* fmt_row = "(1(1X,1004(E17.9E3,1X)))";
constexpr const char* fmt_closing = "('<    ',75X)";

using Clock = std::chrono::steady_clock;

// The block of the running data set, while its rows are being written.
struct OpenBlock {
  bool open = false;
  fio::RecordMark heading;  // where its heading line begins
  const CountedRecord* heading_format = nullptr;
  bool heading_wide = false;  // the heading has its wide count field
  const char* closing_format = nullptr;
  std::string header;
  int rows = 0;
  bool synced = false;        // the rows have reached the file at least once
  Clock::time_point last_sync;
  std::size_t held = 0;       // characters of the rows written since the last sync (about)
};
OpenBlock block;
Clock::duration sync_interval = std::chrono::milliseconds(100);
// Rows wait in memory until the next sync; a short run writes its whole
// block within one interval, so a block also goes to the file once this
// much of it waits (the memory it takes stays small).
constexpr std::size_t sync_size = 16384;
// What the closing lines of the data set's tables say after the '<' when the
// data set did not reach its end (empty: the blanks of the closing format).
std::string failure_note;

// The closing line of a block: the closing format, or with a failure note
// the note in place of the trailing blanks (a reader takes any line that
// begins with '<' as the end of a block).
void write_block_closing(int unit, const char* fmt_closing) {
  if (failure_note.empty()) {
    fio::write(unit, fmt_closing);
    return;
  }
  std::string fmt(fmt_closing);
  if (const std::size_t blanks = fmt.find("75X"); blanks != std::string::npos)
    fmt = fmt.substr(0, blanks) + "A" + fmt.substr(blanks + 3);
  fio::write(unit, fmt, {failure_note});
}

// Writes the count of rows into the heading: in place, or once the count
// has outgrown the heading's usual field the heading with the wide field in
// place of the old one (the rows after it move; later counts then fit in
// place again).  The write hands the held rows on first.
fio::IoStat write_heading_count() {
  const CountedRecord& h = *block.heading_format;
  if (!block.heading_wide && h.format(block.rows) == h.wide) {
    block.heading_wide = true;
    return fio::replace_record(block.heading, h.wide, {block.rows, block.header});
  }
  return fio::rewrite_record(block.heading, block.heading_wide ? h.wide : h.narrow, {block.rows, block.header});
}

// Brings the rows written so far to the file and their count into the
// heading.
void sync_block() {
  write_heading_count();
  fio::flush(iun29);
  block.synced = true;
  block.last_sync = Clock::now();
  block.held = 0;
}

// Writes the count of rows into the heading and the closing line, when the
// block is still where it was begun (false otherwise).  Also the last word
// of a run that ends in the middle of a data set: its table keeps the rows
// written so far.
bool close_open_block() {
  if (!block.open) return false;
  block.open = false;
  fio::at_stop(nullptr);
  if (write_heading_count() != fio::IoStat::ok) {
    fio::hold(iun29, false);
    return false;
  }
  write_block_closing(iun29, block.closing_format);
  fio::hold(iun29, false);
  fio::flush(iun29);
  return true;
}

}  // namespace

TableQuantity result_table_quantity() {
  if (bout.kmole == 1) return {"      Mole fractions        ", " conc.  "};
  if (bout.kmass == 1) return {"      Mass fractions        ", "h(J/kg) "};
  return {" Concentrations (mol/m**3)  ", " conc.  "};
}

std::string independent_variable_title() { return boptl.ideton != 0 ? "  x(m)  " : "  t(s)  "; }

std::array<std::string, kResultLeadColumns> result_lead_titles(const std::string& third) {
  std::array<std::string, kResultLeadColumns> titles;
  titles[kColumnIndependent] = independent_variable_title();
  titles[kColumnTemperature] = "  T(K)  ";
  titles[kColumnThird] = third;
  titles[kColumnPressure] = " P(BAR) ";
  return titles;
}

void point_concentrations(int nspec, int neq, double ctot, double* y) {
  if (boptl.ideton == 0) return;
  std::vector<double> point(y, y + neq), c(static_cast<std::size_t>(nspec));
  detonation_concentrations(nspec, point.data(), ctot, c.data());
  std::copy(c.begin(), c.end(), y);
}

void point_table_quantities(int nspec, double t, double& third, double* y, double* cvec, double* svec) {
  if (bout.kmole == 1) {
    for (int i = 0; i < nspec; ++i) y[i] /= third;
  } else if (bout.kmass == 1) {
    std::copy(y, y + nspec, cvec);
    double rho = 0, h = 0, pp = 0;
    int ierr = 0;
    mass_fractions(nspec, t, third, cvec, svec, rho, h, pp, ierr);
    std::copy(svec + 2, svec + 2 + nspec, y);
    third = svec[0];
  }
}

void write_result_heading(int unit, int npt, const std::string& header, const std::string* titles,
                          const std::string* names, int ncol) {
  fio::write(unit, kDataHeading.format(npt), {npt, header});
  fio::write(unit, fmt_blank);
  std::vector<std::string> tit;
  for (int k = 0; k < kResultLeadColumns; ++k) tit.push_back(fio::padded(titles[k], 8));
  for (int i = 1; i <= ncol; ++i) tit.push_back(fio::padded(names[i - 1], 8));
  fio::write(unit, fmt_titles, {tit});
}

void write_result_row(int unit, const std::vector<double>& row) { fio::write(unit, fmt_row, {row}); }

void write_result_closing(int unit) { write_block_closing(unit, fmt_closing); }

void write_result_closing(int unit, const char* fmt_closing) { write_block_closing(unit, fmt_closing); }

void warn_outside_thermo_range(int unit, int nspec, const std::string* nsymb, int n, const double* temp) {
  if (n < 1) return;
  const double tmax = *std::max_element(temp, temp + n);
  const double tmin = *std::min_element(temp, temp + n);
  for (const bool above : {true, false}) {
    const double t = above ? tmax : tmin;
    int count = 0, first = 0;
    for (int i = 0; i < nspec; ++i) {
      const double lower = diviva::bhcp.hinf[3 * i] + 20.0, upper = diviva::bhcp.hinf[3 * i + 2];
      if ((above ? t > upper : t < lower) && ++count == 1) first = i;
    }
    if (count == 0) continue;
    fio::write(unit,
               "(' ',5X,'WARNING - THE DATA SET REACHED T = ',F8.1,' K, OUTSIDE THE RANGE OF THE ',"
               "'THERMODYNAMIC DATA OF',I5,' SPECIES',/,6X,'(FIRST ',A8,':',F8.1,' K TO',F8.1,' K); THEIR ',"
               "'POLYNOMIALS WERE EXTRAPOLATED')",
               {t, count, nsymb[first], diviva::bhcp.hinf[3 * first] + 20.0, diviva::bhcp.hinf[3 * first + 2]});
  }
}

void result_block_outcome(bool complete, double time) {
  if (complete) {
    failure_note.clear();
  } else {
    failure_note =
        boptl.ideton != 0
            ? fio::write_string("('INTEGRATION FAILED AT X =',1PE12.5,' M: THE TABLE ENDS THERE')", {time})
            : fio::write_string("('INTEGRATION FAILED AT T =',1PE12.5,' S: THE TABLE ENDS THERE')", {time});
  }
}

void result_table_point(int npt, int nspec, int neq, const std::string* names, double time, double t, double p,
                        double ctot, const double* y) {
  const TableQuantity q = result_table_quantity();
  const int ncol = std::min(neq, 1000);
  if (npt == 1) {
    result_block_begin(kDataHeading, fmt_closing, q.header);
    write_result_heading(iun29, 0, q.header, result_lead_titles(q.third).data(), names, ncol);
    result_block_started();
  }
  if (!result_block_takes(npt)) return;
  std::vector<double> point(y, y + neq);
  std::vector<double> cvec(static_cast<std::size_t>(neq) + 2), svec(static_cast<std::size_t>(neq) + 2);
  double third = ctot;
  point_concentrations(nspec, neq, ctot, point.data());
  point_table_quantities(nspec, t, third, point.data(), cvec.data(), svec.data());
  const ResultLead lead = result_lead(time, t, third, p);
  std::vector<double> row(lead.begin(), lead.end());
  row.insert(row.end(), point.begin(), point.begin() + ncol);
  result_block_row(fmt_row, row);
}

bool result_table_close(int npt, const std::string& header) { return result_block_close(kDataHeading, npt, header); }

void result_block_begin(const CountedRecord& heading, const char* closing, const std::string& header) {
  close_open_block();
  failure_note.clear();
  block.heading = fio::next_record(iun29);
  block.heading_format = &heading;
  block.heading_wide = false;
  block.closing_format = closing;
  block.header = header;
  block.rows = 0;
}

void result_block_started() {
  block.open = true;
  block.synced = false;
  fio::hold(iun29);
  fio::at_stop([] { close_open_block(); });
}

bool result_block_takes(int npt) { return block.open && npt == block.rows + 1; }

void result_block_row(const char* fmt, const std::vector<double>& row) {
  fio::write(iun29, fmt, {row});
  ++block.rows;
  block.held += 18 * row.size() + 2;  // the row's E17.9E3 fields and blanks
  if (!block.synced || block.held >= sync_size || Clock::now() - block.last_sync >= sync_interval) sync_block();
}

void result_block_sync_interval(std::chrono::milliseconds interval) { sync_interval = interval; }

bool result_block_close(const CountedRecord& heading, int npt, const std::string& header) {
  const bool whole = block.open && block.heading_format == &heading && block.rows == npt &&
                     block.header == header;
  return close_open_block() && whole;
}

}  // namespace qelsim
