// Conditions blocks of the configuration: one data set per block.

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/physchem/plausible.h"
#include "diviva/problem/wall.h"
#include "diviva/util/count_field.h"
#include "qelpre/conditions.h"
#include "qelpre/manifold.h"
#include "qelpre/engine.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/once.h"
#include "qelpre/input/outside.h"
#include "qelpre/qelpre.h"
#include "qelpre/input/refused_config.h"
#include "qelpre/state_rules.h"
#include "diviva/problem/tolerances.h"
#include "qelpre/steps.h"
#include "qelpre/input/written.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Control keys of a conditions block, matched on their first four characters.
constexpr const auto& kKeys = keywords::kConditionControls;
enum Key { TEND = 0, NT = 1, ATOL = 2, RTOL = 3, STEP = 4, TSTA = 5, ATOS = 7, RTOS = 8 };

// The rule a control value `val` of key `k` breaks, or nullptr: the
// tolerances are not negative (a relative tolerance of 1 or more controls no
// digit of the result) and the initial step is positive.
const char* control_out_of_range(int k, double val) {
  switch (k) {
    case ATOL: return val >= 0.0 ? nullptr : "the absolute tolerance cannot be negative";
    case RTOL:
      if (!(val >= 0.0)) return "the relative tolerance cannot be negative";
      return val < 1.0 ? nullptr : "the relative tolerance must be below 1: no digit of the result would be controlled";
    case ATOS: return val >= 0.0 ? nullptr : "the absolute tolerance of the sensitivities cannot be negative";
    case RTOS: return val >= 0.0 ? nullptr : "the relative tolerance of the sensitivities cannot be negative";
    case STEP: return val > 0.0 ? nullptr : "the initial step size must be positive";
    default: return nullptr;
  }
}

// Defaults are single-precision constants widened to double precision.
constexpr std::array<double, 9> kDefaults = {0.0,
                                             0.0,
                                             static_cast<double>(1e-10f),
                                             static_cast<double>(1e-3f),
                                             static_cast<double>(1e-11f),
                                             0.0,
                                             0.0,
                                             static_cast<double>(1e-9f),
                                             static_cast<double>(2e-3f)};

// RTOS with local and initial-value sensitivities when none is given.  Their
// tables are read after the ignition, where the sensitivities are some 1e-4
// of their peak and the error made at the peak (about RTOS times the peak)
// stays: at 2e-3 the temperature's sensitivity of hydrogen-air at 1 ms came
// out with the wrong sign, at 1e-6 within 1 % of finite differences.  The
// extremes of the global sensitivities are read at the peak and keep 2e-3.
constexpr double kLocalRtos = static_cast<double>(1e-6f);

// A temperature of the data set outside the range of the thermodynamic data
// of some species: the polynomials are extrapolated there.  One line per
// temperature, with the number of such species and the first of them.
void warn_outside_thermo_range(int nfile6, double t, int ns, const std::string* nsymb, const Thermo& thermo) {
  int n = 0, first = 0;
  for (int i = 1; i <= ns; ++i) {
    const double lower = thermo.hinf[3 * (i - 1)] + 20.0;
    const double upper = thermo.hinf[3 * (i - 1) + 2];
    if (t < lower || t > upper) {
      if (++n == 1) first = i;
    }
  }
  if (n == 0) return;
  fortio::write(nfile6,
                "(1H0,5X,'WARNING - T = ',F8.1,' K lies outside the range of the thermodynamic data of',I5,"
                "' species',/,6X,'(first ',A8,':',F8.1,' K to',F8.1,' K); their polynomials are extrapolated')",
                {t, n, fixlen(nsymb[first - 1], 8), thermo.hinf[3 * (first - 1)] + 20.0, thermo.hinf[3 * (first - 1) + 2]});
}

}  // namespace

double rounding_of_written(std::string_view field, int implied, bool scaled) {
  const written::Number n = written::scan(field);
  if (n.digits.empty()) return 0.0;
  int exponent = 0;
  const bool has_exponent = !n.exponent.empty();
  if (has_exponent) {
    if (!n.whole) return 0.0;
    const std::string& x = n.exponent;
    if (std::count_if(x.begin(), x.end(), diviva::numtext::digit) > 4) return 0.0;
    exponent = static_cast<int>(diviva::numtext::exponent_of(n));
  }
  const int decimals = n.point < 0 ? implied : static_cast<int>(n.digits.size()) - n.point;
  const int power = exponent - decimals - (scaled && !has_exponent ? 1 : 0);
  return 0.5 * std::pow(10.0, power);
}

namespace {

// One conditions block: the arrays are those of the data set (hoicon's
// arguments), the counts and flags are the block's own.
struct Block {
  double* value;               // control values, indexed by Key
  double* xu;                  // mole fractions of the initial mixture (ns)
  double* tu;                  // temperature points, K
  double* p;                   // pressure points, bar
  double* psi;                 // pressure points, Pa
  double* vu;                  // relative-volume points
  diviva::Array2<double> tim;  // times of the points: row 1 pressure, 2 volume, 3 temperature
  double* elfr;                // element fractions (option ELEM)
  int& nelel;                  // number of element fractions given
  int npomax;                  // capacity of the point arrays
  std::array<bool, 9> given{};  // control values given, indexed by Key
  int npop = 0, npov = 0, npot = 0;  // points of pressure, volume, temperature
  // The second point of the pressure, volume and temperature (rows 1 to 3
  // of tim, here from 0): the line as written and its record (0: none).
  std::array<std::string, 3> second_line{};
  std::array<int, 3> second_record{};
  int heading_record = 0;      // the record of the block's heading
  // The line of every control value given, as written, and its record
  // (0: not given), indexed by Key.
  std::array<std::string, 9> key_line{};
  std::array<int, 9> key_record{};
  int nsl = 0;                 // species amounts given
  double hinit = 0.0;          // initial enthalpy (H(T0))
  bool hflag = false;          // initial enthalpy given
  double tsurr = 0.0, sv = 0.0, cht1 = 0.0, cht2 = 0.0;  // wall data

  // Control values at their defaults, no species, points or elements.
  void clear(int ns, int ne) {
    for (int k = 0; k < 9; ++k) value[k] = kDefaults[k];
    for (int i = 0; i < ns; ++i) xu[i] = 0.0;
    for (int i = 0; i < npomax; ++i) tu[i] = p[i] = psi[i] = vu[i] = 0.0;
    for (int i = 1; i <= npomax; ++i) tim(1, i) = tim(2, i) = tim(3, i) = 0.0;
    nelel = 0;
    for (int j = 0; j < ne; ++j) elfr[j] = 0.0;
  }
};

// The block of a refusal: the line of its heading and what to do.  False.
// The lines of the control values `keys` that the block gives, as written.
void key_lines(const ConfigWalk& config, int nfile6, const Block& b, std::initializer_list<Key> keys) {
  for (Key k : keys) {
    const auto i = static_cast<std::size_t>(k);
    if (b.key_record[i] == 0) continue;
    std::string shown = b.key_line[i];
    shown.erase(shown.find_last_not_of(' ') + 1);
    const SourceLine at = source_of_record(config, b.key_record[i]);
    fortio::write(nfile6, "(6X,'CONDITIONS block, line ',I0,' of ',A,': \"',A,'\"')", {at.line, at.file, shown});
  }
}

bool named_block(const ConfigWalk& config, int nfile6, const Block& b, const std::string& todo) {
  const SourceLine at = source_of_record(config, b.heading_record);
  fortio::write(nfile6, "(6X,'CONDITIONS block of line ',I0,' of ',A,': ',A)", {at.line, at.file, todo});
  return false;
}

// The checks of a conditions block whose items are read: end time and
// output count given and meaningful, initial pressure and volume, an initial
// temperature or (with ELEM) enthalpy but not both, no more initial values
// than species, and the times of every profile increasing.  False, with the
// message, for a block that makes no data set.
bool block_complete(const ConfigWalk& config, int nfile6, const int* nopt, const Block& b, bool elemen, int ns) {
  const double* const value = b.value;
  const auto& given = b.given;
  const int npop = b.npop, npov = b.npov, npot = b.npot;
  const bool hflag = b.hflag;
  const diviva::Array2<double>& TIM = b.tim;
  if (!given[TEND] || !given[NT]) {
    const SourceLine at = source_of_record(config, b.heading_record);
    const std::string missing = !given[TEND] && !given[NT] ? "TEND and NT are" : !given[TEND] ? "TEND is" : "NT is";
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - Data on reaction conditions incomplete',/,6X,'CONDITIONS block of line ',I0,' of ',"
                  "A,': ',A,' not given (the end time TEND and the count of output steps NT are needed)')",
                  {at.line, at.file, missing});
    return false;
  }
  // Times and output counts that no run can mean (an end time of 1E300
  // would keep the integrator busy without end).
  if (!(std::abs(value[TEND]) <= diviva::kMaxTime) || !(std::abs(value[TSTA]) <= diviva::kMaxTime)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - TSTA = ',A,' s, TEND = ',A,' s: times beyond ',1PE8.1,"
                          "' s cannot be integrated')",
                  {written::value(value[TSTA]), written::value(value[TEND]), diviva::kMaxTime});
    if (!(std::abs(value[TSTA]) <= diviva::kMaxTime)) key_lines(config, nfile6, b, {TSTA});
    if (!(std::abs(value[TEND]) <= diviva::kMaxTime)) key_lines(config, nfile6, b, {TEND});
    fortio::write(nfile6, "(6X,'write TSTA and TEND in s, each within ',1PE8.1,' s, in ',A)",
                  {diviva::kMaxTime, kinds::conditions().columns_of("VALUE")});
    return false;
  }
  // An end time not after the start time leaves nothing to integrate: the
  // engine would end with the success banner and no result for the data
  // set.  (An engine simulation takes its times from the crank angles.)
  if (opt::value(nopt, opt::kEngine) == 0 && !(value[TEND] > value[TSTA])) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - TEND = ',A,' s is not after TSTA = ',A,' s: nothing to integrate')",
                  {written::value(value[TEND]), written::value(value[TSTA])});
    key_lines(config, nfile6, b, {TSTA, TEND});
    fortio::write(nfile6, "(6X,'write TEND later than TSTA (TSTA is 0 when it is not given), in ',A)",
                  {kinds::conditions().columns_of("VALUE")});
    return false;
  }
  if (!(std::abs(value[NT]) <= diviva::kMaxOutputTimes)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - NT = ',A,': more than ',1PE8.1,' output times')",
                  {written::value(value[NT]), diviva::kMaxOutputTimes});
    key_lines(config, nfile6, b, {NT});
    fortio::write(nfile6, "(6X,'write a count of output times up to ',1PE8.1,', in ',A)",
                  {diviva::kMaxOutputTimes, kinds::conditions().columns_of("VALUE")});
    return false;
  }
  // NT counts the output steps: a fraction (10.5, 1.0E-3) would be cut to
  // a whole count by the engine, or refused only there.
  if (value[NT] != std::floor(value[NT])) {
    const SourceLine at = source_of_record(config, b.key_record[NT]);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - CONDITIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'NT = ',1PE10.3,"
                  "' is no whole number of output steps: write the count of steps, a whole number (100.)')",
                  {at.line, at.file, b.key_line[NT], value[NT]});
    return false;
  }
  // NT = 0 asks for no output time at all: the engine refuses the data set.
  if (value[NT] == 0.0) {
    const SourceLine at = source_of_record(config, b.key_record[NT]);
    fortio::write(nfile6,
                  "(1H1,5X,'ERROR - CONDITIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'NT = 0 asks for no ',"
                  "'output: write the count of output times (100.), or -1. for a row after every step')",
                  {at.line, at.file, b.key_line[NT]});
    return false;
  }
  // Tolerances that the integrators of these options cannot take
  // (diviva/problem/tolerances.h), each refused at its line.
  auto refused_tolerance = [&](Key k, std::string_view why) {
    fortio::write(nfile6, "(1H1,5X,A)",
                  {refused_value("CONDITIONS", source_of_record(config, b.key_record[k]), b.key_line[k], why, value[k],
                                 "", kinds::conditions().columns_of("VALUE"))});
    return false;
  };
  if (given[ATOL] && !diviva::tolerances::absolute_holds(value[ATOL])) {
    return refused_tolerance(ATOL, "an ATOL of 0 leaves every species that is absent (at 0) an error weight of 0, which "
                                   "the integrators refuse at the first step (DASSL code -33, LIMEX -10): write an "
                                   "absolute tolerance above 0 (the default is 1.0E-10)");
  }
  if (given[RTOL] && value[RTOL] == 0.0 && !diviva::tolerances::relative_zero_holds(nopt)) {
    return refused_tolerance(RTOL, "an RTOL of 0 leaves the error test to ATOL alone, which DASSL takes in the single-zone "
                                   "models only (LIMEX, option Extrap. 1, refuses it; EULEX, Extrap. -1, never meets "
                                   "it; the zone and detonation models scale their absolute tolerances by it): write a "
                                   "relative tolerance above 0 (the default is 1.0E-03)");
  }
  if (given[ATOS] && !diviva::tolerances::sensitivity_absolute_holds(value[ATOS], nopt)) {
    return refused_tolerance(ATOS, "an ATOS of 0 leaves the sensitivities, which start at 0, an error weight of 0, which "
                                   "the integrators refuse at the first step (DASSL code -33, LIMEX -10): write an "
                                   "absolute tolerance of the sensitivities above 0 (the default is 1.0E-09)");
  }
  if (npop == 0 || npov == 0) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Initial P or V not specified')");
    return named_block(config, nfile6, b, "give the initial pressure (a P line) and the relative volume (a V line)");
  }
  if (npot == 0) {
    if (opt::value(nopt, opt::kTProfile) == 1) {
      fortio::write(nfile6, "(1H1,5X,'ERROR - No initial T specified with option TPRO')");
      return named_block(config, nfile6, b, "give the initial temperature (a T line): option TProfile 1 follows the T points");
    }
    if (!hflag) {
      fortio::write(nfile6, "(1H1,5X,'ERROR - Neither initial T nor initial enthalpy ',/,'1',5X,"
                            "'        specified for adiabatic reactor        ')");
      return named_block(config, nfile6, b, "give the initial temperature (a T line), or H(T0) with option State");
    }
  } else if (hflag) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Initial T and initial enthalpy ',/,'1',5X,"
                          "'        specified for adiabatic reactor        ')");
    return named_block(config, nfile6, b, "give the T lines or H(T0), not both");
  }
  if (hflag && !elemen) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Initial ENTHALPY only valid together ',/,'1',5X,"
                          "'        with option ELEM                       ')");
    return named_block(config, nfile6, b, "H(T0) needs option State");
  }
  if (b.nsl > ns) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - More than ',I2,' initial values defined')", {ns});
    return named_block(config, nfile6, b, "give each species of the mixture once");
  }
  auto increasing = [&](int row, int n) {
    for (int i = 1; i < n; ++i)
      if (TIM(row, i) >= TIM(row, i + 1)) return false;
    return true;
  };
  if (!increasing(1, npop)) {
    fortio::write(nfile6, "(1H ,5X,'ERROR - Values of pressure out of order')");
    return named_block(config, nfile6, b, "the times of the pressure points (" +
                                                kinds::conditions().columns_of("TIME") + ") must increase from line to line");
  }
  if (!increasing(2, npov)) {
    fortio::write(nfile6, "(1H ,5X,'ERROR - Values of volume out of order')");
    return named_block(config, nfile6, b, "the times of the volume points (" +
                                                kinds::conditions().columns_of("TIME") + ") must increase from line to line");
  }
  if (!increasing(3, npot)) {
    fortio::write(nfile6, "(1H ,5X,'ERROR - Values of temperature out of order')");
    return named_block(config, nfile6, b, "the times of the temperature points (" +
                                                kinds::conditions().columns_of("TIME") + ") must increase from line to line");
  }
  return true;
}

}  // namespace

void walcon(int nfile6, ConfigWalk& config, const int* nopt, double& tsurr, double& sv, double& cht1, double& cht2, int after,
            WallBlockLines* where) {
  tsurr = sv = cht1 = cht2 = 0.0;
  const keywords::Block& heat = keywords::block_named("HEATTRANS");
  // Each key is taken once.
  ItemsOnce once("HEATTRANS");
  if (!config_find(config, "HEATTRANS", after)) {
    fortio::write(nfile6, "(6X,'ERROR - NO HEAT TRANSFER CONDITIONS SPECIFIED')");
    anormal_end();
  }
  if (where != nullptr) *where = WallBlockLines{config_position(config), {}};
  const BlockBeingRead block(config, "HEATTRANS");
  std::string sym, line;
  double val = 0.0;
  for (;;) {
    line.assign(80, ' ');
    if (config_read(config, keywords::kLine, {line}) == fortio::IoStat::end) fatal_end_of_file(config);
    if (end_line(line)) return;  // nothing after END is read
    LineValues read;
    if (const auto m = kinds::item().read(config, "HEATTRANS", line, {FieldUse::value}, read)) {
      fortio::write(NFILE6, reading_of("HEATTRANS").message, {m->where, m->fault});
      name_later_refused_lines(config, NFILE6, "HEATTRANS", nopt);
      anormal_end();
    }
    sym = read.text("NAME");
    val = read.number("VALUE");
    if (const auto m = kinds::item().without_value(config, "HEATTRANS", line, "VALUE")) {
      fortio::write(NFILE6, reading_of("HEATTRANS").message, {m->where, m->fault});
      anormal_end();
    }
    // A wall of the physical kind: the surroundings at an absolute
    // temperature, heat flowing from hot to cold only (a negative
    // coefficient heated the gas above its adiabatic temperature), and a
    // surface that is not negative.
    auto refuse_unless = [&](bool holds, std::string_view rule, std::string_view unit) {
      if (!holds) fatal("(6X,A)", {refused_value("HEATTRANS", source_of_last_read(config), config_last_line(config), rule, val, unit,
                                                   kinds::item().columns_of("VALUE"))});
    };
    const keywords::Key* key = keywords::key_of(heat, sym);
    if (key == nullptr) {
      if (keywords::ends_block(sym)) return;
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(6X,'ERROR - WRONG SYMBOL IN HEAT TRANSFER CONDITIONS',/,6X,'HEATTRANS block, line ',I0,' of ',A,"
                    "': \"',A,'\"',/,6X,'(the keys of the block are ',A,', each in ',A,')')",
                    {at.line, at.file, config_last_line(config), keywords::keys_listed(heat, " and "),
                     kinds::item().columns_of("NAME")});
      anormal_end();
    }
    if (!once.first(nfile6, config, key->word)) anormal_end();
    if (key->word == keywords::kHeatTransferItems[0]) {
      refuse_unless(val >= 0.0, "the surface-to-volume ratio cannot be negative", " 1/m");
      sv = val;
    } else if (key->word == keywords::kHeatTransferItems[1]) {
      // Checked with the zones (check_surroundings): any value serves a
      // wall that no heat crosses.
      if (where != nullptr) {
        where->tsurr = config_last_line(config);
        where->tsurr_record = config_position(config);
      }
      tsurr = val;
    } else if (key->word == keywords::kHeatTransferItems[2]) {
      refuse_unless(val >= 0.0, "the heat-transfer constant towards the wall cannot be negative", "");
      cht1 = val;
    } else {
      refuse_unless(val >= 0.0, "the heat-transfer constant between zones cannot be negative", "");
      cht2 = val;
    }
  }
}

namespace {

// Reads the item lines of a conditions block up to its END line into `b`.
// False, with the message, for a line that is refused.
bool read_items(const Run& run, ConfigWalk& config, int nfile6, Block& b) {
  const int ns = run.ns, ne = run.ne;
  const std::string* const nsymb = run.nsymb.data();
  const std::string* const syme = run.syme.data();
  const bool elemen = run.elemen == 1;
  const BlockBeingRead block(config, "CONDITIONS");  // the heading was read last
  b.heading_record = config_position(config);
  std::string name, line;
  double val = 0.0, tval = 0.0;
  // The control keys, the initial enthalpy, each species and each element
  // fraction are taken once (the points of P, V and T make profiles): a
  // second line is refused rather than taken at its last value.
  ItemsOnce once("CONDITIONS");
  for (;;) {
    line.assign(80, ' ');
    if (config_read(config, keywords::kLine, {line}) == fortio::IoStat::end) fatal_end_of_file(config);
    if (end_line(line)) return true;  // nothing after END is read ("END OF CONDITIONS")
    // Value and time (only a pressure, volume or temperature point has one;
    // the time columns of other lines stay blank).
    const keywords::Key* const key = keywords::key_of(keywords::block_named("CONDITIONS"), line);
    const bool point = key != nullptr && key->second;
    const bool used = !ends_or_skipped(line);
    LineValues read;
    if (const auto m = kinds::conditions().read(
            config, "CONDITIONS", line,
            {used ? FieldUse::value : FieldUse::unused,
             point ? (used ? FieldUse::value : FieldUse::unused) : FieldUse::blank},
            read)) {
      fortio::write(nfile6, reading_of("CONDITIONS").message, {m->where, m->fault});
      name_later_refused_lines(config, nfile6, "CONDITIONS", run.nopt.data());
      return false;
    }
    name = read.text("NAME");
    val = read.number("VALUE");
    tval = point ? read.number("TIME") : 0.0;  // the line of another key states no time
    if (used) {
      if (const auto m = kinds::conditions().without_value(config, "CONDITIONS", line, "VALUE")) {
        fortio::write(nfile6, reading_of("CONDITIONS").message, {m->where, m->fault});
        return false;
      }
    }
    if (keywords::ends_block(name)) return true;
    if (name == "****    ") continue;
    auto add_point = [&](int row, int& n, double* vals, std::string_view what) {
      // Pressure, relative volume and temperature of the ideal gas, the
      // pressure and the temperature within the ranges of a mixture's
      // start.
      const std::string rule = row == 1   ? pressure_rule(val)
                               : row == 3 ? temperature_rule(val)
                               : !(val > 0.0) ? std::string("the volume must be positive")
                                              : std::string();
      if (!rule.empty()) {
        const char* const units[3] = {" bar", "", " K"};
        fortio::write(nfile6, "(1H1,5X,A)",
                      {refused_value("CONDITIONS", source_of_last_read(config), config_last_line(config), rule, val,
                                     units[row - 1], kinds::conditions().columns_of("VALUE"))});
        return false;
      }
      if (n >= b.npomax) {
        fortio::write(nfile6, "(1H1,5X,'ERROR - More than ',I3,' points of ',A,' specified')", {b.npomax, what});
        return false;
      }
      ++n;
      vals[n - 1] = val;
      b.tim(row, n) = tval;
      if (n == 2) {
        b.second_line[static_cast<std::size_t>(row - 1)] = config_last_line(config);
        b.second_record[static_cast<std::size_t>(row - 1)] = config_position(config);
      }
      return true;
    };
    if (equsym(4, name, keywords::kConditionItems[0])) {
      if (!add_point(2, b.npov, b.vu, "volume")) return false;
      continue;
    }
    if (equsym(4, name, keywords::kConditionItems[1])) {
      if (!add_point(1, b.npop, b.p, "pressure")) return false;
      continue;
    }
    if (equsym(4, name, keywords::kConditionItems[2])) {
      if (!add_point(3, b.npot, b.tu, "temperature")) return false;
      continue;
    }
    if (equsym(4, name, keywords::kConditionItems[3])) {
      if (!once.first(nfile6, config, "H(T0)")) return false;
      b.hinit = val;
      b.hflag = true;
      continue;
    }
    bool matched = false;
    for (int j = 0; j < ns; ++j) {
      if (equsym(8, name, fixlen(nsymb[j], 8))) {
        // Amounts of a mixture are never negative (the normalisation
        // would carry a negative share into the data set).
        if (val < 0.0) {
          fortio::write(nfile6, "(1H1,5X,A)",
                        {refused_value("CONDITIONS", source_of_last_read(config), config_last_line(config),
                                       "a mole fraction cannot be negative", val, "",
                                       kinds::conditions().columns_of("VALUE"))});
          return false;
        }
        if (!once.first(nfile6, config, nsymb[j].substr(0, nsymb[j].find_last_not_of(' ') + 1))) return false;
        b.xu[j] = val;
        ++b.nsl;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (elemen && equsym(4, name, keywords::kConditionItems[4])) {
      // The element's symbol follows the key's word in the name field.
      const std::size_t after_key = keywords::kConditionItems[4].size();
      for (int j = 0; j < ne; ++j) {
        const std::string symbol = fixlen(syme[j], 2);
        if (equsym(static_cast<int>(symbol.size()), name.substr(after_key, symbol.size()), symbol)) {
          if (!once.first(nfile6, config, "ELE." + fixlen(syme[j], 2))) return false;
          ++b.nelel;
          b.elfr[j] = val;
          fortio::write(nfile6, "*", {val, fixlen(syme[j], 2)});
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    for (int k = 0; k < 9; ++k) {
      if (equsym(4, name, kKeys[k])) {
        if (!once.first(nfile6, config, kKeys[k])) return false;
        // Tolerances and the initial step that the integrators cannot take:
        // the engine would end the data set with an error code and no cause.
        if (const char* rule = control_out_of_range(k, val)) {
          fortio::write(nfile6, "(1H1,5X,A)",
                        {refused_value("CONDITIONS", source_of_last_read(config), config_last_line(config), rule, val,
                                       k == STEP ? " s" : "", kinds::conditions().columns_of("VALUE"))});
          return false;
        }
        if ((k == ATOL || k == RTOL) && val == 0.0) {
          const int other = k == ATOL ? RTOL : ATOL;
          if (b.given[other] && b.value[other] == 0.0) {
            fortio::write(nfile6, "(1H1,5X,A)",
                          {refused_value("CONDITIONS", source_of_last_read(config), config_last_line(config),
                                         "the absolute and the relative tolerance cannot both be 0", val, "",
                                         kinds::conditions().columns_of("VALUE"))});
            return false;
          }
        }
        b.key_line[static_cast<std::size_t>(k)] = config_last_line(config);
        b.key_record[static_cast<std::size_t>(k)] = config_position(config);
        b.value[k] = val;
        b.given[k] = true;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    {
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - Wrong symbol in reaction conditions : ',2A4,'...',/,6X,'CONDITIONS block, line ',"
                    "I0,' of ',A,': \"',A,'\"',/,6X,'the name in ',A,' is no key of the block, no species and ',"
                    "'no element line of the run (a key or a species name begins in column ',I0,')')",
                    {name.substr(0, 4), name.substr(4, 4), at.line, at.file, config_last_line(config),
                     kinds::conditions().columns_of("NAME"),
                     kinds::conditions().places()[kinds::conditions().field("NAME")].first});
    }
    return false;
  }
}

// The initial mixture normalised (not with the fresh charge of the engine
// block in place of species), the element fractions complete and the
// temperature of an initial enthalpy.  False, with the message, for a block
// that makes no data set.
bool complete_mixture(const ConfigWalk& config, const Run& run, int nfile6, const Thermo& thermo, bool charge_from_engine, Block& b) {
  const int ns = run.ns;
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += b.xu[i];
  // With the fresh charge of the engine block the block needs no species.
  const bool charge = charge_from_engine && sum == 0.0;
  if (!charge && (!(std::fabs(sum) > 0.0) || !std::isfinite(sum))) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Mole fractions of the initial mixture sum to ',1PE10.3)", {sum});
    return named_block(config, nfile6, b,
                       "give the amounts of the species of the mixture, each at least 0 and their sum above 0 "
                       "(H2      =        2.)");
  }
  if (!charge)
    for (int i = 0; i < ns; ++i) b.xu[i] /= sum;
  if (run.elemen == 1 && b.nelel != 0 && b.nelel != run.ne) {
    fortio::write(nfile6, "('1 ','ERROR - Inconsistency in specified atom composition')");
    return named_block(config, nfile6, b,
                       fortio::write_string("('the block gives the fractions of',I3,' of the',I3,' elements of the run: ',"
                                            "'give an ELE. line for every element, or none')",
                                            {b.nelel, run.ne}));
  }
  if (b.hflag) {
    double t = 0.0;
    gett(ns, b.hinit, b.xu, thermo, run.xmol.data(), t, nfile6);
    // The temperature of the enthalpy keeps the range of a mixture's start.
    if (const std::string rule = temperature_rule(t); !rule.empty()) {
      fortio::write(nfile6, "(1H1,5X,'ERROR - H(T0) = ',1PE10.3,' J/kg gives the initial temperature',1PE10.3,' K: ',A)",
                    {b.hinit, t, rule});
      return named_block(config, nfile6, b, "give an enthalpy of the mixture within that range, or its temperature");
    }
    b.npot = 1;
    b.tu[0] = t;
    b.tim(3, 1) = 0.0;
  }
  return true;
}

// The value that a record carries in full for `v`.  A value read from the
// configuration is carried as it is (17 significant digits give back the
// same number).  A value that is a single-precision number, as the
// defaults of the tolerances and the step are, stands for the decimal it
// was written as (1E-3, not 1.0000000474974513E-3): it is carried as the
// shortest decimal that gives that single-precision number, the value its
// short field has always given the engine.
double carried(double v) {
  const auto f = static_cast<float>(v);
  if (!std::isfinite(v) || static_cast<double>(f) != v) return v;
  std::array<char, 32> text{};
  const auto put = std::to_chars(text.data(), text.data() + text.size(), f);
  double d = v;
  std::from_chars(text.data(), put.ptr, d);
  return d;
}

// Records of the data set up to the wall line: profiles, mixture, times and
// tolerances.  The profile points and the control values stand in their
// short fields (four and five significant digits), where every reader of
// problem files looks for them, and once more in full after them (17
// significant digits from column 46 of a point record and from column 74 of
// a control record), so that the engine computes with the values given.
void write_data_set(int nfile3, int ns, bool wall, const Block& b) {
  const double* const value = b.value;
  const auto c = carried;
  diviva::fort3::write(nfile3, diviva::fort3::kPointCounts, {b.npop, b.npov, b.npot});
  for (int i = 1; i <= b.npop; ++i)
    diviva::fort3::write(nfile3, diviva::fort3::kPressurePoint,
                  {b.psi[i - 1], b.tim(1, i), c(b.psi[i - 1]), c(b.tim(1, i))});
  for (int i = 1; i <= b.npov; ++i)
    diviva::fort3::write(nfile3, diviva::fort3::kVolumePoint,
                  {b.vu[i - 1], b.tim(2, i), c(b.vu[i - 1]), c(b.tim(2, i))});
  for (int i = 1; i <= b.npot; ++i)
    diviva::fort3::write(nfile3, diviva::fort3::kTemperaturePoint,
                  {b.tu[i - 1], b.tim(3, i), c(b.tu[i - 1]), c(b.tim(3, i))});
  diviva::fort3::write(nfile3, diviva::fort3::kMoleFractions, {std::span<const double>(b.xu, static_cast<std::size_t>(ns))});
  diviva::fort3::write(nfile3, diviva::fort3::kTimes,
                {value[TSTA], value[TEND], value[NT], c(value[TSTA]), c(value[TEND]), c(value[NT])});
  diviva::fort3::write(nfile3, diviva::fort3::kTolerances,
                {value[ATOL], value[RTOL], value[STEP], value[ATOS], value[RTOS], c(value[ATOL]), c(value[RTOL]),
                 c(value[STEP]), c(value[ATOS]), c(value[RTOS])});
  if (wall)
    diviva::fort3::write(nfile3, diviva::fort3::kWall,
                  {b.tsurr, b.sv, b.cht1, b.cht2, c(b.tsurr), c(b.sv), c(b.cht1), c(b.cht2)});
}

// Listing of a single-zone data set: the species present with their mole
// fractions (also kept in nprint/xprint) and the profile points.
void list_mixture_and_profiles(int nfile6, int ns, const std::string* nsymb, std::string* nprint, double* xprint,
                               const Block& b) {
  fortio::write(nfile6, "(8X,'Gas Composition (mole fractions)')");
  std::vector<std::string> names;
  std::vector<double> vals;
  int np = 0;
  for (int i = 0; i < ns; ++i) {
    if (b.xu[i] > 0.0) {
      nprint[np] = fixlen(nsymb[i], 8);
      xprint[np] = b.xu[i];
      names.push_back(nprint[np]);
      vals.push_back(xprint[np]);
      ++np;
    }
  }
  write_pairs(nfile6, "(1(8X,3(A8,':',A,3X)))", names, vals, "1PE9.2", 3, false);
  fortio::write(nfile6, "(1X)");
  fortio::write(nfile6, "(8X,'Values of T(K), P(bar), and V(rel.) ','at Different Times')");
  // Each value whole when its field cannot hold it (written::listed).
  const auto L = [](double v) { return written::listed(v, "1PE9.3"); };
  for (int i = 1; i <= b.npop; ++i)
    fortio::write(nfile6, "(8X,'P : ',A,' bar      at t = ',A,' s')", {L(b.p[i - 1]), L(b.tim(1, i))});
  if (b.npov > 1 || b.npop > 1) fortio::write(nfile6, "(1X)");
  for (int i = 1; i <= b.npov; ++i)
    fortio::write(nfile6, "(8X,'V : ',A,' (-)      at t = ',A,' s')", {L(b.vu[i - 1]), L(b.tim(2, i))});
  if (b.npot > 1 || b.npov > 1) fortio::write(nfile6, "(1X)");
  for (int i = 1; i <= b.npot; ++i)
    fortio::write(nfile6, "(8X,'T : ',A,' K        at t = ',A,' s')", {L(b.tu[i - 1]), L(b.tim(3, i))});
  fortio::write(nfile6, "(1X)");
  fortio::write(nfile6, "(1X)");
}

// Listing of the output count, times, wall data and tolerances.
void list_controls(int nfile6, int opt_wall, const Block& b) {
  const double* const value = b.value;
  double ntr = value[NT] + 1e-5;
  int nsteps = std::fabs(ntr) < 2.0e9 ? static_cast<int>(ntr) : (ntr > 0 ? 2147483647 : -2147483647);
  fortio::write(nfile6, "(8X,'Number of time steps        =',I10)", {nsteps});
  // The output of a data set begins at its start time.
  // Each value whole when its field cannot hold it (written::listed).
  const auto L = [](double v) { return written::listed(v, "E10.3"); };
  fortio::write(nfile6, "(8X,'Time of first output        =',A,' s ')", {L(value[TSTA])});
  fortio::write(nfile6, "(8X,'End time of integration     =',A,' s ')", {L(value[TEND])});
  if (opt_wall == 1) {
    fortio::write(nfile6, "(8X,'Temperature of surrounding  =',A,' K ')", {L(b.tsurr)});
    fortio::write(nfile6, "(8X,'Constant in Newtons law     =',A,' J/K*s?')", {L(b.cht1)});
  }
  fortio::write(nfile6, "(8X,'Absolute error tolerance    =',A)", {L(value[ATOL])});
  fortio::write(nfile6, "(8X,'Relative error tolerance    =',A)", {L(value[RTOL])});
  fortio::write(nfile6, "(8X,'Initial stepsize            =',A,' s ')", {L(value[STEP])});
}

// Heading lines (records of the configuration copy) of the conditions
// blocks and of the wall, zone and engine blocks, in the order of the file.
// A heading met before the END line of the block before it (`inner`, 0:
// none) tells that this block has no END line: its reader would take in the
// lines of the next block.
struct Layout {
  // The heading records of each block of a data set: CONDITIONS and the
  // blocks the table gives once per data set (keywords::Often::per_data_set).
  std::map<std::string_view, std::vector<int>, std::less<>> headings;
  const std::vector<int>& of(std::string_view block) const {
    static const std::vector<int> kNone;
    const auto it = headings.find(block);
    return it == headings.end() ? kNone : it->second;
  }
  int inner = 0, open = 0;  // records of that heading and of the heading of the block it stands in
  std::string inner_line;   // that heading as written
  std::string_view open_kind;
};

Layout scan_blocks(ConfigWalk& config) {
  Layout b;
  config_rewind(config);
  std::string line;
  std::string_view open;  // the block whose END line is still to come
  int open_at = 0;
  for (;;) {
    line.assign(20, ' ');
    if (config_read(config, keywords::kHeadingColumns, {line}) == fortio::IoStat::end) return b;
    const int at = config_position(config);
    // The blocks of a data set; the headings of the other blocks are passed
    // over here.
    const keywords::Block* const opened = keywords::block_opened_by(line);
    const bool of_data_set =
        opened != nullptr && (opened->name == "CONDITIONS" || opened->often == keywords::Often::per_data_set);
    if (!of_data_set) {
      if (keywords::ends_block(line)) open = {};
      continue;
    }
    b.headings[opened->name].push_back(at);
    const std::string_view kind = opened->name;
    if (!open.empty() && b.inner == 0) {
      b.inner = at;
      b.open = open_at;
      b.open_kind = open;
      b.inner_line = config_last_line(config);
    }
    open = kind;
    open_at = at;
  }
}

// A block heading inside a block: the block before it has no END line.
// False, with the message, for such a layout.
bool every_block_ends(ConfigWalk& config, int nfile6, const Layout& layout) {
  if (layout.inner == 0) return true;
  const SourceLine at = source_of_record(config, layout.inner);
  fortio::write(nfile6,
                "(1H1,5X,'ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,"
                "'this heading stands inside the ',A,' block of line ',I0,': that block has no END line')",
                {layout.open_kind, at.line, at.file, layout.inner_line, layout.open_kind,
                 source_of_record(config, layout.open).line});
  return false;
}

// Blocks of one kind go with the data sets by number, or a single one with
// all of them; any other count leaves some block or data set without its
// partner, which is refused (false, message written) rather than guessed.
bool blocks_go_with_data_sets(ConfigWalk& config, int nfile6, const std::vector<int>& cond, const std::vector<int>& blocks,
                              std::string_view kind) {
  if (blocks.size() <= 1 || blocks.size() == cond.size()) return true;
  // The lines of the text the user wrote (fort.2, not its copy).
  auto lines = [&](const std::vector<int>& at) {
    std::string t;
    for (int a : at) t += fortio::write_string("(I6)", {source_of_record(config, a).line});
    return t;
  };
  const std::string file = source_of_record(config, cond.front()).file;
  fortio::write(nfile6,
                "(1H1,5X,'ERROR - ',I4,1X,A,' blocks for',I4,' CONDITIONS blocks: a data set takes the ',A,"
                "' block',/,6X,'of its own number (the n-th block for the n-th CONDITIONS block) or the only ',"
                "'one there is',/,6X,'Headings in ',A,': ',A,' at lines',A,/,6X,'Headings in ',A,': ',A,"
                "' at lines',A)",
                {static_cast<int>(blocks.size()), kind, static_cast<int>(cond.size()), kind, file, kind, lines(blocks),
                 file, "CONDITIONS", lines(cond)});
  return false;
}

// The record before the heading of data set k's block of a kind (0 when
// the configuration has none, or none for data set k: the block reader then
// says so).
int before_block(const std::vector<int>& blocks, std::size_t k) {
  if (blocks.empty()) return 0;
  if (blocks.size() == 1) return blocks[0] - 1;
  return k < blocks.size() ? blocks[k] - 1 : 0;
}

// Whether heat crosses the wall of a data set, by the law of option Wall:
// law 1 through the coefficients between the wall and the zones at the two
// ends of the chain (ALPHA(1) and ALPHA(NZ + 1); with one zone both couple
// it to the wall), the engine laws only with the engine model, laws 2 and 3
// through the chamber surface they compute, laws 4 and 5 through the S/V
// given.  Without the engine the engine laws exchange no heat.
bool heat_crosses_wall(int wall, int engine, double sv, const Zones& zones) {
  if (wall == diviva::kWallConstant) return zones.alpha[0] > 0.0 || zones.alpha[zones.nz] > 0.0;
  if (engine <= 0) return false;
  if (wall == diviva::kWallWoschniCompression || wall == diviva::kWallHohenberg) return true;
  if (wall == diviva::kWallWoschniGasExchange || wall == diviva::kWallWoschniPascal) return sv > 0.0;
  return false;
}

// The temperature of the surroundings of a wall that heat crosses: given,
// and an absolute temperature.  A wall that no heat crosses takes any value
// (or none).  Errors end the run.
void check_surroundings(const ConfigWalk& config, int wall, int engine, double tsurr, double sv, const Zones& zones,
                        const WallBlockLines& where) {
  if (!heat_crosses_wall(wall, engine, sv, zones)) return;
  if (where.tsurr.empty()) {
    const std::string through =
        wall == diviva::kWallConstant
            ? fortio::write_string("('option Wall 1, coefficients towards the wall',1PE11.3,' and',1PE11.3)",
                                   {zones.alpha[0], zones.alpha[zones.nz]})
            : fortio::write_string("('option Wall',I2,' with option Engine')", {wall});
    fatal("(6X,'ERROR - HEATTRANS block at line',I6,' of ',A,' has no TSURR line, but heat crosses the wall',/,"
          "6X,'(',A,'): give the temperature of the surroundings in K')",
          {config_source_line(config, where.heading), config_source_name(config), through});
  }
  if (!(tsurr > 0.0)) {
    fatal("(6X,A)", {refused_value("HEATTRANS", source_of_record(config, where.tsurr_record), where.tsurr,
                                   "the temperature of the surroundings must be positive (absolute)", tsurr, " K",
                                   kinds::item().columns_of("VALUE"))});
  }
}

// A profile that the model of the run does not follow: the zone models
// (options Mulzon, Wall, Engine) integrate the zones in the total volume,
// which the V points prescribe (the engine: the piston), whatever option
// VProfile says; their pressure follows from it, and the first P point is
// the initial pressure only.  The engine model follows no V point: the
// piston gives the cylinder volume.  No zone model follows T points: the
// zones' temperatures come from their energy (option TProfile is refused
// with the options).  False, with the message naming the line of the
// second point and the model.
bool profiles_followed(ConfigWalk& config, int nfile6, const int* nopt, const Block& b) {
  const int mulzon = opt::value(nopt, opt::kMulzon), wall = opt::value(nopt, opt::kWall),
            engine = opt::value(nopt, opt::kEngine);
  if (mulzon <= 0 && wall <= 0 && engine <= 0) return true;
  std::string model;
  static constexpr std::pair<opt::Number, const char*> kZoneOptions[] = {
      {opt::kMulzon, "Mulzon"}, {opt::kWall, "Wall"}, {opt::kEngine, "Engine"}};
  for (const auto& [k, name] : kZoneOptions) {
    if (opt::value(nopt, k) > 0) {
      model += (model.empty() ? "" : ", ") + std::string(name) + " " + std::to_string(opt::value(nopt, k));
    }
  }
  model = (engine > 0 ? "the engine model (option " : "the zone model (option ") + model + ")";
  auto refuse = [&](int row, std::string_view what) {
    const std::size_t r = static_cast<std::size_t>(row - 1);
    const SourceLine at = source_of_record(config, b.second_record[r]);
    fortio::write(nfile6, "(1H1,5X,'ERROR - CONDITIONS block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A,' ',A)",
                  {at.line, at.file, b.second_line[r], model, what});
    return false;
  };
  if (b.npop > 1) {
    return refuse(1, engine > 0 ? "follows no pressure profile: the first P point is the initial pressure, the "
                                  "piston gives the volume"
                                : "follows no pressure profile: the first P point is the initial pressure, the V "
                                  "points give the total volume");
  }
  if (engine > 0 && b.npov > 1) {
    return refuse(2, "follows no volume profile: the piston gives the cylinder volume");
  }
  if (b.npot > 1) {
    return refuse(3, "follows no temperature profile: the first T point is the initial temperature");
  }
  return true;
}

}  // namespace

namespace {

// With option ILDM, the table begins at the data set's final state moved
// onto the enthalpy, pressure and elements of the mixing point (MIXP): an
// element of the one that the other lacks passed here and failed in the
// engine after the whole integration.
bool mixture_holds_the_mixing_point(const Run& run, const ConfigWalk& config, int nfile6, const MixingPoint* mixing,
                                    const double* xu, int heading_record) {
  if (mixing == nullptr || mixing->elements.empty() || opt::value(run.nopt.data(), opt::kIldm) == 0) return true;
  const int ns = std::max(run.ns, 0);
  for (int e = 0; e < std::min<int>(run.ne, static_cast<int>(mixing->elements.size())); ++e) {
    const bool in_mixing_point = mixing->elements[static_cast<std::size_t>(e)] > 0.0;
    bool in_data_set = false;
    for (int i = 0; i < ns && !in_data_set; ++i)
      in_data_set = xu[i] > 0.0 && run.ncompe[static_cast<std::size_t>(e) * NSMAX + static_cast<std::size_t>(i)] > 0;
    if (in_data_set == in_mixing_point) continue;
    const SourceLine at = source_of_record(config, heading_record);
    std::string element = run.syme[static_cast<std::size_t>(e)];
    element.erase(element.find_last_not_of(' ') + 1);
    if (in_mixing_point) {
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - CONDITIONS block, line ',I0,' of ',A,': its mixture holds no ',A,', an element ',"
                    "'of the mixing point',/,6X,'(the MIXP block ending in line ',I0,' of ',A,'), whose table option ',"
                    "'ILDM analyses the data set against:',/,6X,'give the data set a species of ',A,', or leave it out ',"
                    "'of the MIXP block')",
                    {at.line, at.file, element, mixing->end.line, mixing->end.file, element});
    } else {
      fortio::write(nfile6,
                    "(1H1,5X,'ERROR - CONDITIONS block, line ',I0,' of ',A,': its mixture holds ',A,', an element that ',"
                    "'the mixing point lacks',/,6X,'(the MIXP block ending in line ',I0,' of ',A,'), whose table option ',"
                    "'ILDM analyses the data set against:',/,6X,'give the MIXP block a species of ',A,', or leave it out ',"
                    "'of the data set')",
                    {at.line, at.file, element, mixing->end.line, mixing->end.file, element});
    }
    return false;
  }
  return true;
}

}  // namespace

void hoicon(const Run& run, ConfigWalk& config, int nfile6, int nfile3, ConditionsData& data, double* xprint,
            std::string* nprint, int nzomax, bool& lgoon) {
  // The data set's arrays.
  double* const value = data.value;
  double* const xu = data.xu;
  double* const tu = data.tu;
  double* const p = data.p;
  double* const psi = data.psi;
  double* const vu = data.vu;
  double* const tim = data.tim;
  const int npomax = data.npomax;
  double* const elfr = data.elfr;
  int& nelel = data.nelel;
  // The species and options of the run.
  const int ns = run.ns, ne = run.ne;
  const int* const nopt = run.nopt.data();
  const std::string* const nsymb = run.nsymb.data();
  const double* const xmol = run.xmol.data();
  const Thermo thermo = run.thermo();
  const bool elemen = run.elemen == 1;
  const int optWall = opt::value(nopt, opt::kWall);
  const int optEngine = opt::value(nopt, opt::kEngine);
  const int optMulzon = opt::value(nopt, opt::kMulzon);

  auto fail = [&]() {
    fortio::write(nfile6, "(1H ,5X,'ERROR - Wrong operation of HOICON')");
    lgoon = false;
  };
  lgoon = true;

  // Zones and exhaust gas, owned for the duration of this call, and the
  // engine model's files, each read from disk once for all data sets.
  Zones zones(nzomax, ns);
  ExhaustGas egr(ns);
  EngineFiles engine_files;

  // The blocks of the configuration and the data sets they go with.
  const Layout layout = scan_blocks(config);
  if (layout.of("CONDITIONS").empty()) {
    fortio::write(nfile6, "(6X,'ERROR - No reaction conditions specified')");
    fortio::write(nfile6, "(6X,A,' holds no CONDITIONS block: write one (CONDITIONS, a line for each item, END) ',"
                          "'after the SPECIES block')",
                  {config_source_name(config)});
    fail();
    return;
  }
  // A block that no reader of this run reads is refused or named, as the
  // block table says (outside.h).
  if (!every_block_ends(config, nfile6, layout) || !every_block_is_read(config, nfile6, nopt)) {
    fail();
    return;
  }
  // An option whose block the configuration does not hold: its message,
  // then the file, the option line and what to write.
  struct Missing {
    opt::Number option;
    std::string_view block;
    std::string_view message;  // the format of the reader's own message
    std::string_view write;    // the block to write
  };
  const Missing missing[] = {
      {opt::kWall, "HEATTRANS", "(6X,'ERROR - NO HEAT TRANSFER CONDITIONS SPECIFIED')",
       "HEATTRANS, a line for each of S/V, TSURR, CHT1 and CHT2 that the law reads, END"},
      {opt::kMulzon, "MULTIZONE", "(6X,'ERROR - NO MULZON CONDITIONS SPECIFIED')",
       "MULTIZONE, for each zone a REACTOR line and its V%, T and further lines, END"},
      {opt::kEngine, "ENGINESIMULATION", "(1H ,5X,'ERROR - No engine conditions specified')",
       "ENGINESIMULATION, a line for each key of its engine mode, END"},
  };
  for (const Missing& m : missing) {
    if (opt::value(nopt, m.option) <= 0 || !layout.of(m.block).empty()) continue;
    const keywords::Block& b = keywords::block_named(m.block);
    fortio::write(nfile6, m.message);
    fortio::write(nfile6,
                  "(6X,A,' holds no ',A,' block, which option ',A,' reads: write one (',A,') ',"
                  "'after the CONDITIONS block, or leave out the option')",
                  {config_source_name(config), m.block, b.read_by.option_name, m.write});
    name_option_line(run, m.option, nfile6, "asks for the block");
    anormal_end();
  }
  if ((optWall > 0 && !blocks_go_with_data_sets(config, nfile6, layout.of("CONDITIONS"), layout.of("HEATTRANS"), "HEATTRANS")) ||
      (optMulzon > 0 && !blocks_go_with_data_sets(config, nfile6, layout.of("CONDITIONS"), layout.of("MULTIZONE"), "MULTIZONE")) ||
      (optEngine > 0 && !blocks_go_with_data_sets(config, nfile6, layout.of("CONDITIONS"), layout.of("ENGINESIMULATION"), "ENGINESIMULATION"))) {
    fail();
    return;
  }

  for (std::size_t k = 0; k < layout.of("CONDITIONS").size(); ++k) {
    const int nca = static_cast<int>(k) + 1;
    config_find(config, "CONDITIONS", layout.of("CONDITIONS")[k] - 1);

    Block b{value, xu, tu, p, psi, vu, diviva::Array2<double>(tim, 3, npomax), elfr, nelel, npomax};
    b.clear(ns, ne);
    zones.nz = optMulzon;
    const int& nz = zones.nz;
    if (!read_items(run, config, nfile6, b)) return fail();
    if (!b.given[RTOS] && (opt::value(nopt, opt::kLSens) != 0 || opt::value(nopt, opt::kISens) != 0))
      value[RTOS] = kLocalRtos;
    if (!block_complete(config, nfile6, nopt, b, elemen, ns)) return fail();
    if (!profiles_followed(config, nfile6, nopt, b)) return fail();
    if (!complete_mixture(config, run, nfile6, thermo, optEngine >= 2, b)) return fail();
    if (!mixture_holds_the_mixing_point(run, config, nfile6, data.mixing, xu, layout.of("CONDITIONS")[k])) return fail();
    WallBlockLines wall_lines;
    if (optWall > 0) walcon(nfile6, config, run.nopt.data(), b.tsurr, b.sv, b.cht1, b.cht2, before_block(layout.of("HEATTRANS"), k), &wall_lines);
    if (optEngine > 0) {
      engcon(config, nfile6, nopt, nsymb, ns, xmol, tu, xu, egr, thermo, before_block(layout.of("ENGINESIMULATION"), k),
             &engine_files);
    }
    if (nz > 0 || optWall > 0) {
      // The zone blocks are read with option Mulzon only.
      mulcon(run, config, nfile6, zones, b.cht1, b.cht2, tu, vu, xu, egr,
             optMulzon > 0 ? before_block(layout.of("MULTIZONE"), k) : 0, &engine_files);
    }
    if (optWall > 0) check_surroundings(config, optWall, optEngine, b.tsurr, b.sv, zones, wall_lines);
    for (int i = 0; i < b.npop; ++i) psi[i] = p[i] * 100000.0;
    for (int i = 0; i < b.npot; ++i) warn_outside_thermo_range(nfile6, tu[i], ns, nsymb, thermo);

    // Data set.
    write_data_set(nfile3, ns, optWall > 0, b);
    if (nz > 0 || optWall > 0) mulout(zones, ns, nopt, nfile3);
    if (optEngine > 0) engout(nfile3, nfile6, nopt);

    // Listing.
    fortio::write(nfile6, "(1X)");
    fortio::write(nfile6, "(1X,18('*'),3X,'Output of Data for Calculation No.',A,3X,18('*'))",
                  {diviva::count_field(nca, 3)});
    fortio::write(nfile6, "(1X)");
    if (nz == 0) {
      list_mixture_and_profiles(nfile6, ns, nsymb, nprint, xprint, b);
    } else {
      mulou2(zones, ns, nsymb, p, vu, tim, b.npop, b.npov, nopt, nfile6);
    }
    list_controls(nfile6, optWall, b);
    if (optEngine > 0) engou2(nfile6, nopt);
  }
}

}  // namespace qelpre
