// Ignition delay by the tangent method: the steepest rise (or fall) of the
// watched component is extrapolated back to its initial value.  The result
// goes to the listing in a framed box and, with the initial temperature and
// pressure of the data set, to the ignition-delay list fort.777.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/result_columns.h"
#include "qelsim/output/stages.h"
#include "qelsim/units.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

Bideti bideti;

namespace {

// A second connection to fort.29, for reading it back while unit 29 stays
// open for the blocks of later data sets.
constexpr int iun29r = iun9029;

// Initial temperature (K) and pressure (bar) of the data set just written to
// the result table: the first row of the table's last block, when that row
// is the initial point (time 0).  A data set whose output begins later (TSTA
// > 0) keeps the values passed in.  False when the table cannot be read.
bool initial_state_from_table(double& t0, double& p0) {
  fio::flush(iun29);
  const std::string file = fio::file_name(iun29);
  if (fio::open(iun29r, file, fio::OpenStatus::old, fio::Position::rewind) != IoStat::ok) return false;
  // The block: ">DATA" line, blank line, title line, then the rows; the
  // first row of the last block is the fourth line after its ">DATA".
  std::string line, row;
  int after = -1;  // lines read since the last ">DATA" line (-1: none yet)
  while (fio::read_line(iun29r, line) == IoStat::ok) {
    if (line.rfind(">DATA", 0) == 0) {
      after = 0;
      row.clear();
    } else if (after >= 0 && after < 3 && ++after == 3) {
      row = line;
    }
  }
  fio::close(iun29r);
  if (after < 3) return false;
  // The leading columns of the row, whose fields are E17.9 after a blank.
  ResultLead v{};
  const std::string fmt = "(" + std::to_string(kResultLeadColumns) + "(1X,E17.9))";
  if (fio::read_string(row, fmt, {std::span<double>(v)}) != IoStat::ok) return false;
  if (v[kColumnIndependent] == 0.0) {
    t0 = v[kColumnTemperature];
    p0 = v[kColumnPressure];
  }
  return true;
}

void blank_pair(int listing) { fio::write(listing, "(' ',1X,/,' ',1X)"); }

}  // namespace

void horide(int mode, const std::string& name, double time, double x, int listing, double& tign, double& tref,
            bool temperature) {
  Bideti& b = bideti;
  if (mode == 0) {
    b = Bideti{};
    b.rises_only = temperature;
    b.xprev = x;
    b.x0 = x;
    b.xlo = b.xhi = x;
    tign = 0.0;
    tref = 0.0;
    return;
  }

  if (mode == 1) {
    ++b.count;
    if (b.count == 1) b.tfirst = time;
    b.xlo = std::min(b.xlo, x);
    b.xhi = std::max(b.xhi, x);
    // A step that does not advance the time defines no slope.
    if (time != b.tprev) {
      const double slope = (x - b.xprev) / (time - b.tprev);
      if (slope > b.smax && slope > 0.0) {
        b.tmaxt = time;
        b.smax = slope;
        b.tpos = time - (x - b.x0) / slope;
        b.hpos = time - b.tprev;
      }
      if (slope < b.smin && slope < 0.0) {
        b.tmint = time;
        b.smin = slope;
        b.tneg = time - (x - b.x0) / slope;
        b.hneg = time - b.tprev;
      }
    }
    // A temperature ignites by rising: one that never rises above its start
    // (a mixture hotter than its equilibrium dissociates, 3500 K falling to
    // 3300 K) has no ignition, whatever its steepest fall.  When the profile
    // moves both ways, the direction in which it moves farther from its
    // initial value is the ignition; the other one goes before it (the
    // cooling of an endothermic start, the trace of a species formed before
    // it burns) or after it.  A dip of 3.8 K at 5e-8 s before a rise of some
    // hundred kelvin in hydrogen-air at 2800 K and 10 bar gave an ignition
    // delay of 1.1e-9 s from the dip, where the temperature rises at 1e-7 s.
    enum class Pick { none, fall, rise };
    const double fall = b.x0 - b.xlo;
    const double rise = b.xhi - b.x0;
    const bool neg = b.tneg > 0.0;
    const bool pos = b.tpos > 0.0;
    Pick pick = Pick::none;
    if (neg && pos) {
      if (fall != rise) {
        pick = fall > rise ? Pick::fall : Pick::rise;
      } else if (b.tneg < b.tpos) {
        // Moves of the same size: the earlier one, unless its tangent meets
        // the initial value within one step of the start (a change that
        // began at once, known only to the step's length, is no delay).
        pick = b.tneg > b.hneg ? Pick::fall : Pick::rise;
      } else {
        pick = b.tpos > b.hpos ? Pick::rise : Pick::fall;
      }
    } else if (neg) {
      pick = Pick::fall;
    } else if (pos) {
      pick = Pick::rise;
    }
    b.cooled = b.rises_only && pick != Pick::none && !(pick == Pick::rise && rise > fall);
    if (pick == Pick::none || b.cooled) {
      tign = -1.0;
    } else if (pick == Pick::fall) {
      tign = b.tneg;
      tref = b.tmint;
    } else {
      tign = b.tpos;
      tref = b.tmaxt;
    }
    b.tprev = time;
    b.xprev = x;
    return;
  }

  if (mode != 2) return;
  const std::string nm = fio::padded(name, 8);
  // A profile that changes by no more than the integrator resolves (its
  // error tolerance at the size of the values) has no steepest rise or fall:
  // the slope taken is that of the integration noise of a mixture that did
  // not ignite by the end time (hydrogen-air at 1e-6 bar gave an ignition
  // delay of 3.3e-7 s from a temperature that stayed at 1000 K to 1e-6 K).
  const double resolved = btime.atol + btime.rtol * std::max(std::abs(b.xlo), std::abs(b.xhi));
  const bool changed = b.xhi - b.xlo > resolved;
  // A temperature that did not rise above its start did not ignite by the
  // end time: said like any other run without ignition.
  if (tign < 0.0 && !b.cooled) return;
  fio::write(listing, "('1',1X)");
  blank_pair(listing);
  if (tign < 0.0 || tref >= static_cast<double>(0.9F) * time || !changed) {
    fio::write(listing, "('0',4X,A8,' profile not good for t(ign) determination ',' ==> increase t(end)')", {nm});
    blank_pair(listing);
    return;
  }
  // Steepest at the start: within the first two steps, or with a tangent
  // that meets the initial value within one step of the start (a change
  // that began at once, without delay; the cooling of methane-air at 2000 K
  // up to 1E-05 s, before it heats up, gave 3.9E-10 s).
  const double step_at_ref = tref == b.tmint ? b.hneg : b.hpos;
  if (tref <= 2.0 * b.tfirst || tign <= step_at_ref) {
    fio::write(listing, "('0',4X,A8,' profile not good for t(ign) determination ',' ==> decrease t(end)')", {nm});
    blank_pair(listing);
    return;
  }
  fio::write(listing,
             "('0','.',77('-'),'.',/,'0','|',77(' '),'|',/,'0','|      t(ign) = ',1PE9.2,' (from slope of ',A8,"
             "' profile at ',1PE9.2,' S)     |',/,'0','|',77(' '),'|',/,'0','''',77('-'),'''')",
             {tign, nm, tref});

  // Initial state of this data set: the first row of its own block of the
  // result table, or the data-set conditions when the table cannot be read or
  // its output begins after the start (a first row at TSTA = 5e-4 s gave the
  // burnt gas's 2630 K as the initial temperature of an ignition at 1000 K).
  double t0 = binit.t0;
  double p0 = 1e-5 * binit.p0;
  if (!initial_state_from_table(t0, p0)) {
    fio::write(listing, "(' ',5X,'NOTE - RESULT TABLE fort.29 NOT READABLE; INITIAL STATE OF THE DATA SET USED')");
  }

  bool created = false;
  // Something other than a plain file (a folder of that name) cannot take
  // the list, although the system may let it be opened for reading.
  std::error_code ec;
  const auto kind = std::filesystem::status("fort.777", ec).type();
  const bool usable = kind == std::filesystem::file_type::not_found || kind == std::filesystem::file_type::regular;
  if (!usable || fio::open(iun777, "fort.777", fio::OpenStatus::old, fio::Position::append) != IoStat::ok) {
    if (!usable || fio::open(iun777, "fort.777", fio::OpenStatus::new_file) != IoStat::ok) {
      fio::write(fio::star, "(A)", {std::string(40, '*')});
      fio::write(fio::star, "(A)", {"TRAOUT, L 1180:ERROR IN OPEN FORT.777."});
      fio::stop(1);
    }
    created = true;
    fio::write(iun777, "(2X,A5,6X,A6,5X,A1)", {"t_ign", "T_null", "p"});
  }
  fio::write(iun777, "(ES11.2E3,ES11.2E3,ES11.2E3)", {tign, t0, p0});
  fio::close(iun777);
  if (!created) blank_pair(listing);
}

}  // namespace qelsim
