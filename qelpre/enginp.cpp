// Engine block of a conditions block and the fresh charge of a primary
// reference fuel (iso-octane and n-heptane) with air.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "diviva/problem/fort3.h"
#include "qelpre/conditions.h"
#include "qelpre/engine.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/once.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"
#include "qelpre/input/refused_config.h"

namespace qelpre {

namespace fortio = diviva::fortio;

Engdat engdat;

namespace {

// The keys of the engine block, as the block table gives them: the reader
// keeps the value, the line and the record of each key at the key's place
// in this list.
std::span<const keywords::Key> engine_keys() { return keywords::block_named("ENGINESIMULATION").keys; }

// The place in engine_keys() of the key `word` (without its padding); a
// word that is no key of the table is a fault of the program.
std::size_t engine_key(std::string_view word) {
  const auto keys = engine_keys();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    std::string_view w = keys[k].word;
    if (w.substr(0, w.find_last_not_of(' ') + 1) == word) return k;
  }
  std::fprintf(stderr, "qelpre: the engine block has no key %.*s\n", static_cast<int>(word.size()), word.data());
  std::abort();
}

// The engine mode whose keys are required, of the previous call (kept for
// modes outside 1 to 3).
int g_required_mode = 0;

// Whether engine mode `mode` requires key `k`: each key given once that
// the mode reads.  FOUR-STROKE may be left out.
bool required(const keywords::Key& k, int mode) {
  return k.often == keywords::KeyOften::once && k.engine_mode <= mode;
}

[[noreturn]] void engcon_fail(int nfile6, std::string_view text2) {
  fortio::write(nfile6, "(15('+'),4X,A38,4X,15('+'))", {"          ERROR in -ENGCON-           "});
  fortio::write(nfile6, "(15('+'),4X,A38,4X,15('+'))", {fixlen(text2, 38)});
  anormal_end();
}

[[noreturn]] void compo_fail(int nfile6, std::string_view text2, const std::string& place = {}) {
  fortio::write(nfile6, "(7('+'),3X,A39,2X,7('+'))", {"    ERROR in SUBROUTINE -COMPO- !!!    "});
  if (!text2.empty()) fortio::write(nfile6, "(7('+'),3X,A39,2X,7('+'))", {fixlen(text2, 39)});
  if (!place.empty()) fortio::write(nfile6, "(6X,'ERROR - ',A)", {place});
  anormal_end();
}

// A value of the engine block that the cylinder cannot have: the geometry
// and the speed are positive, the compression ratio above one and, in the
// modes that use them, the fuel the one fuel of the model (1.5 was read as
// 1) and the retained exhaust gas a share from 0 to 1.  A key that the
// mode does not read is refused as such after the block.
void check_engine_value(ConfigWalk& config, const keywords::Key& key, double val, int mode) {
  struct Rule {
    std::string_view key;
    bool (*holds)(double);
    const char* text;
    const char* unit;
  };
  static constexpr Rule rules[] = {
      {"DISPLACEMENT", [](double v) { return v > 0.0; }, "the displacement must be positive", " m^3"},
      {"COMPRESSION-RATIO", [](double v) { return v > 1.0; }, "the compression ratio must be above 1", ""},
      {"CONNECTING-ROD", [](double v) { return v > 0.0; }, "the connecting rod must be positive", " m"},
      {"BORE", [](double v) { return v > 0.0; }, "the bore must be positive", " m"},
      {"STROKE", [](double v) { return v > 0.0; }, "the stroke must be positive", " m"},
      {"ENGINE-SPEED", [](double v) { return v > 0.0; }, "the engine speed must be positive", " 1/min"},
      {"FUEL", [](double v) { return v == 1.0; },
       "the fuel must be 1 (iso-octane/n-heptane), the fuel of the engine model", ""},
      {"EGR-RETAINMENT", [](double v) { return v >= 0.0 && v <= 1.0; },
       "the retained exhaust gas must be a share from 0 to 1", ""},
  };
  if (key.engine_mode > mode) return;
  for (const Rule& r : rules) {
    if (&engine_keys()[engine_key(r.key)] == &key && !r.holds(val)) {
      fatal("(6X,A)", {refused_value("ENGINESIMULATION", source_of_last_read(config), config_last_line(config), r.text, val,
                                     r.unit, kinds::engine().columns_of("VALUE"))});
    }
  }
}

// The largest difference between the displacement and the swept volume of
// bore and stroke that is taken as a nominal displacement, such as data
// sheets give (4.5E-04 m^3 for the 4.524E-04 m^3 of bore 8.0E-02 m and
// stroke 9.0E-02 m): 3 per cent.  Beyond it the displacement is another
// cylinder's, or a digit or a unit has slipped.
constexpr double kNominalDisplacement = 0.03;

// The cylinder of the bore, stroke, rod and displacement lines given (the
// missing-data report names lines not given).  The engine's piston sweeps
// pi/4 BORE^2 STROKE and takes the displacement only for the clearance
// volume DISPLACEMENT / (COMPRESSION-RATIO - 1), so a displacement that is
// not the swept volume changes the compression ratio of the run.  Within
// the rounding of the three numbers as written the two agree; up to
// kNominalDisplacement the listing warns with the swept volume and the
// compression ratio the run has; beyond that the block is refused.  The rod
// is longer than the crank radius, half the stroke (else the piston has no
// position at some crank angles and the engine stops in its volume
// function).  Values by the places of their keys (engine_key).
void check_engine_geometry(const ConfigWalk& config, int nfile6, const std::vector<double>& eninp,
                           const std::vector<bool>& given, const std::vector<std::string>& lines,
                           const std::vector<int>& records) {
  static const std::size_t disp = engine_key("DISPLACEMENT"), comrat = engine_key("COMPRESSION-RATIO"),
                           rod = engine_key("CONNECTING-ROD"), bore = engine_key("BORE"),
                           stroke = engine_key("STROKE");
  // The line of fort.2 of an entry.
  auto at = [&](std::size_t e) {
    return SourceLine{config_source_name(config), config_source_line(config, records[e])};
  };
  // The rounding of a value as written in the value field of its line, by
  // the field's edit.
  const LineKind& kind = kinds::engine();
  const std::optional<written::Edit> edit = written::edit(kind.places()[kind.field("VALUE")].edit);
  auto rounding = [&](std::size_t e) {
    return rounding_of_written(kind.written_in(lines[e], "VALUE"), edit ? edit->decimals : 0, edit && edit->scaled);
  };
  if (given[disp] && given[bore] && given[stroke]) {
    const double b = eninp[bore], s = eninp[stroke], d = eninp[disp];
    const double swept = std::numbers::pi / 4.0 * b * b * s;
    const double db = rounding(bore), ds = rounding(stroke);
    const double dd = rounding(disp);
    // Short of the full sum, which only values rounded at the halfway point
    // reach.
    const double room = (dd + swept * (2.0 * db / b + ds / s)) * (1.0 - 1.0e-9);
    const double off = (d - swept) / swept;
    if (!(std::fabs(d - swept) < room) && !(std::fabs(off) <= kNominalDisplacement)) {
      const std::string rule = fortio::write_string(
          "('the displacement differs from the swept volume pi/4 BORE**2 STROKE =',1PE11.4,"
          "' m^3 by more than',0PF4.1,' %')",
          {swept, 100.0 * kNominalDisplacement});
      fatal("(6X,A)", {refused_value("ENGINESIMULATION", at(disp), lines[disp], rule, d, " m^3", kind.columns_of("VALUE"))});
    }
    if (!(std::fabs(d - swept) < room)) {
      fortio::write(nfile6,
                    "(1H0,5X,'WARNING - ENGINESIMULATION block, line ',I0,' of ',A,': \"',A,'\": the displacement',1PE11.4,"
                    "' m^3 differs',/,6X,'from the swept volume pi/4 BORE**2 STROKE =',1PE11.4,' m^3 by',0PF6.2,"
                    "' %; the piston sweeps',1PE11.4,' m^3')",
                    {at(disp).line, at(disp).file, lines[disp], d, swept, 100.0 * off, swept});
      if (given[comrat] && eninp[comrat] > 1.0) {
        // Clearance volume from the displacement, cylinder volume from the
        // clearance and the swept volume.
        const double clearance = d / (eninp[comrat] - 1.0);
        fortio::write(nfile6,
                      "(6X,'and the displacement gives the clearance volume DISPLACEMENT/(COMPRESSION-RATIO - 1) =',"
                      "1PE11.4,' m^3:',/,6X,'the run has the compression ratio',1PE11.4,' (',1PE11.4,' given)')",
                      {clearance, 1.0 + swept / clearance, eninp[comrat]});
      }
    }
  }
  // The run goes from COMPUTATION-START to COMPUTATION-END: an end at or
  // before the start leaves no time to integrate (the engine would stop on
  // a negative end time after the whole preprocessing).
  static const std::size_t cabeg = engine_key("COMPUTATION-START"), caend = engine_key("COMPUTATION-END");
  if (given[cabeg] && given[caend] && !(eninp[caend] > eninp[cabeg])) {
    const std::string rule = fortio::write_string(
        "('the computation must end after its start, COMPUTATION-START',1PE12.4,' degrees')", {eninp[cabeg]});
    fatal("(6X,A)", {refused_value("ENGINESIMULATION", at(caend), lines[caend], rule, eninp[caend], " degrees", kind.columns_of("VALUE"))});
  }
  // The problem file holds both angles with five digits (1PE11.4): a window
  // narrower than that closes there, and the engine would stop on an end
  // time equal to the start.
  if (given[cabeg] && given[caend]) {
    double begin = eninp[cabeg], end = eninp[caend];
    if (fortio::through_1pe_field(begin, 11, 4) && fortio::through_1pe_field(end, 11, 4) && !(end > begin)) {
      const std::string rule = fortio::write_string(
          "('the problem file holds the angles with five digits, COMPUTATION-START as',1PE12.4,"
          "' and COMPUTATION-END as',1PE12.4,' degrees: the window closes there; write an end at least',1PE12.4,"
          "' degrees')",
          {begin, end, begin + std::max(std::fabs(begin), 1.0e-30) * 1.0e-4});
      fatal("(6X,A)", {refused_value("ENGINESIMULATION", at(caend), lines[caend], rule, eninp[caend], " degrees",
                                     kind.columns_of("VALUE"))});
    }
  }
  if (given[rod] && given[stroke] && !(eninp[rod] > 0.5 * eninp[stroke])) {
    const std::string rule = fortio::write_string(
        "('the connecting rod must be longer than half the stroke,',1PE11.4,' m')", {0.5 * eninp[stroke]});
    fatal("(6X,A)", {refused_value("ENGINESIMULATION", at(rod), lines[rod], rule, eninp[rod], " m", kind.columns_of("VALUE"))});
  }
}

}  // namespace

void gespnu(int nfuel, int nspec, const std::string* names, int* kfuel) {
  for (int i = 0; i < 4; ++i) kfuel[i] = 0;
  if (nfuel != 1) return;
  static const char* const fuel[4] = {"O2      ", "N2      ", "IC8H18  ", "NC7H16  "};
  for (int j = 1; j <= nspec; ++j) {
    const std::string n = fixlen(names[j - 1], 8);
    for (int i = 0; i < 4; ++i)
      if (n == fuel[i]) kfuel[i] = j;
  }
}

void compo(int nfuel, double lambda, double ron, double* x, int nspec, const std::string* names, const double* w,
           int nfile6, const ChargeSource* where) {
  // The line after a failure: the place and what to write.
  const auto at_lambda = [&](std::string_view todo) {
    if (where == nullptr || where->lambda_place.empty()) return std::string();
    return where->lambda_place + ": \"" + where->lambda_text.substr(0, where->lambda_text.find_last_not_of(' ') + 1) +
           "\": " + std::string(todo);
  };
  const std::string charge_todo =
      fortio::write_string("('LAMBDA ',A,' and RON ',A,' give no charge: write the air ratio (1 for a ',"
                           "'stoichiometric charge) and RON from 0 to 100')",
                           {written::value(lambda), written::value(ron)});
  if (nfuel != 1)
    compo_fail(nfile6, " IC8H18-NC7H16 NOT SPECIFIED IN FORT.2 ",
               where == nullptr || where->engine_block.empty()
                   ? std::string()
                   : where->engine_block + ": FUEL is not given; write FUEL with the value 1 (iso-octane/n-heptane)");
  for (int j = 0; j < nspec; ++j) x[j] = 0.0;
  int kf[4];
  gespnu(nfuel, nspec, names, kf);
  const int ko2 = kf[0], kn2 = kf[1], koct = kf[2], khep = kf[3];
  const double tol = 1.0e-7;
  const bool blend = ron > 0.0 && ron < 100.0;
  const bool pure_hep = !blend && ron < tol;
  // Every species the charge is stored in must be in the species list.
  auto need = [&](int k, const char* name) {
    if (k == 0) {
      std::string n(name);
      n.erase(n.find_last_not_of(' ') + 1);
      compo_fail(nfile6, std::string("SPECIES ") + name + " NOT IN SPECIES LIST",
                 where == nullptr ? std::string()
                                  : "the SPECIES block of " + where->species_file + " does not list " + n +
                                        ": the fresh charge is made of O2, N2 and the fuel; add " + n + " to it");
    }
  };
  need(ko2, "O2      ");
  need(kn2, "N2      ");
  if (blend || !pure_hep) need(koct, "IC8H18  ");
  if (blend || pure_hep) need(khep, "NC7H16  ");

  double noct = 0.0, nhep = 0.0;
  if (blend) {
    const double help1 = (w[koct - 1] / w[khep - 1]) * (680.0 / 700.0) * (100.0 / ron - 1.0) + 1.0;
    if (!(help1 > 0.0)) compo_fail(nfile6, "", at_lambda(charge_todo));
    noct = 1.0 / help1;
    nhep = 1.0 - 1.0 / help1;
    if (!(noct > 0.0)) compo_fail(nfile6, "", at_lambda(charge_todo));
  } else if (pure_hep) {
    noct = 0.0;
    nhep = 1.0;
  } else {
    noct = 1.0;
    nhep = 0.0;
  }
  const double nfuelm = noct + nhep;
  if (!((nfuelm - 1.0) / 1.0 <= tol)) compo_fail(nfile6, "FUEL MOLE NUMBER COMPUTATION FAILED !!!", at_lambda(charge_todo));
  const double xoct = noct / nfuelm, xhep = nhep / nfuelm;
  const double h = 18.0 * xoct + 16.0 * xhep;
  const double c = 8.0 * xoct + 7.0 * xhep;
  const double o2st = 0.25 * h + c;
  const double psi = static_cast<double>(78.0f / 21.0f);
  const double n2st = psi * o2st;
  // A negative air ratio gives no fresh charge (0 gives the fuel alone).
  if (!(lambda >= 0.0) || !std::isfinite(lambda))
    compo_fail(nfile6, "CALC. OF FRESH MIX. COMPOSITION FAILED ",
               at_lambda(fortio::write_string("('LAMBDA, the air ratio, is ',A,': write 0 or more (1 for a ',"
                                              "'stoichiometric charge)')",
                                              {written::value(lambda)})));
  const double o2 = o2st * lambda;
  const double n2 = psi * o2;
  if (n2 > 0.0 && (n2 - n2st * lambda) / n2 > tol)
    compo_fail(nfile6, "CALC. OF FRESH MIX. COMPOSITION FAILED ", at_lambda(charge_todo));
  const double n = nfuelm + o2 + n2;
  x[ko2 - 1] = o2 / n;
  x[kn2 - 1] = n2 / n;
  if (blend) {
    x[koct - 1] = noct / n;
    x[khep - 1] = nhep / n;
  } else if (pure_hep) {
    x[khep - 1] = nhep / n;
  } else {
    x[koct - 1] = noct / n;
  }
  double sum = 0.0;
  for (int j = 0; j < nspec; ++j) sum += x[j];
  if (!(std::fabs((sum - 1.0) / 1.0) <= tol)) compo_fail(nfile6, "  SUMMATION OF MOLE FRACTION NOT 1.0   ", at_lambda(charge_todo));
}

void engcon(ConfigWalk& config, int nfile6, const int* nopt, const std::string* names, int nspec, const double* w,
            double* t, double* x, ExhaustGas& egr, const Thermo& thermo, int after, EngineFiles* files) {
  int& negr = egr.negr;
  double* yegr = egr.yegr.data();
  double& tegr = egr.tegr;
  double& pegr = egr.pegr;
  double& egrm = egr.egrm;
  const int mode = opt::value(nopt, opt::kEngine);
  const int optMulzon = opt::value(nopt, opt::kMulzon);
  const std::span<const keywords::Key> keys = engine_keys();
  std::vector<double> eninp(keys.size(), 0.0);
  std::vector<bool> accepted(keys.size(), false);
  ItemsOnce once("ENGINESIMULATION");
  for (int j = 0; j < nspec; ++j) yegr[j] = 0.0;
  tegr = pegr = egrm = 0.0;
  negr = 0;
  if (mode >= 1 && mode <= 3) g_required_mode = mode;
  const int required_mode = g_required_mode;

  if (!config_find(config, "ENGINESIMULATION", after)) {
    fatal("(1H ,5X,'ERROR - No engine conditions specified')");
  }
  const int heading = config_position(config);
  std::vector<std::string> lines(keys.size());  // the line of every keyword, as written
  std::vector<int> records(keys.size(), 0);      // and its record in the copy
  std::string key;
  double val = 0.0;
  const BlockBeingRead block(config, "ENGINESIMULATION");
  // Keyword in columns 1-17, the value in 19-32 (1PE14.6: a number needs
  // its decimal point and its exponent to be read as written).
  std::string line;
  for (;;) {
    line.assign(80, ' ');
    if (config_read(config, keywords::kLine, {line}) == fortio::IoStat::end) fatal_end_of_file(config);
    key.assign(17, ' ');
    val = 0.0;
    // The values of the END line and of FOUR-STROKE, which is skipped, are
    // not used.
    // FOUR-STROKE is compared on as many characters as the block table
    // says of it (all 17 columns of a key), not on its own length: a key
    // that begins with it and goes on ("FOUR-STROKES") is no FOUR-STROKE.
    static const keywords::Key& four_stroke = keys[engine_key("FOUR-STROKE")];
    const bool skipped = equsym(four_stroke.compare, line, four_stroke.word), end = keywords::ends_block(line);
    if (end) break;  // nothing after END is read
    LineValues read;
    if (const auto m = kinds::engine().read(config, "ENGINESIMULATION", line,
                                            {skipped ? FieldUse::unused : FieldUse::value}, read)) {
      fortio::write(NFILE6, reading_of("ENGINESIMULATION").message, {m->where, m->fault});
      name_later_refused_lines(config, NFILE6, "ENGINESIMULATION", nopt);
      anormal_end();
    }
    key = read.text("NAME");
    val = read.number("VALUE");
    if (!skipped) {
      if (const auto m = kinds::engine().without_value(config, "ENGINESIMULATION", line, "VALUE")) {
        fortio::write(NFILE6, reading_of("ENGINESIMULATION").message, {m->where, m->fault});
        anormal_end();
      }
    }
    if (skipped) continue;
    if (end) break;
    // The heading once more, or a key of the block table.
    // (compared as the block table compares the heading: its first 16
    // characters, without regard to case).
    const bool heading_again = keywords::opens(line, keywords::kEngine);
    const keywords::Key* hit =
        heading_again ? nullptr : keywords::key_of(keywords::block_named("ENGINESIMULATION"), key);
    if (!heading_again && hit == nullptr) {
      fortio::write(nfile6, "(15('+'),4X,A38,4X,15('+'))", {"          ERROR in -ENGCON-           "});
      fortio::write(nfile6, "(15('+'),4X,A18,2X,A17,4X,15('+'))", {"UNKNOWN INPUT DATA", key});
      const SourceLine at = source_of_last_read(config);
      fortio::write(nfile6,
                    "(6X,'ENGINESIMULATION block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'(a key of the block ',"
                    "'stands in ',A,', as docs/configuration.md lists them)')",
                    {at.line, at.file, config_last_line(config), kinds::engine().columns_of("NAME")});
      anormal_end();
    }
    // The heading once more: the block has no END line, and the lines after
    // it belong to the next engine block.
    if (heading_again) {
      const SourceLine at = source_of_last_read(config);
      fatal("(6X,'ERROR - ENGINESIMULATION block, line ',I0,' of ',A,': \"',A,'\"',/,6X,"
            "'this heading stands inside the ENGINESIMULATION block of line ',I0,': that block has no END line')",
            {at.line, at.file, config_last_line(config), config_source_line(config, heading)});
    }
    // A keyword given twice: which value was meant cannot be told (the last
    // one used to win, and the count of lines took the repeat for a
    // keyword missing).
    {
      std::string keyword(hit->word);
      keyword.erase(keyword.find_last_not_of(' ') + 1);
      if (!once.first(nfile6, config, keyword)) anormal_end();
    }
    check_engine_value(config, *hit, val, mode);
    const auto at = static_cast<std::size_t>(hit - keys.data());
    lines[at] = config_last_line(config);
    records[at] = config_position(config);
    eninp[at] = val;
    accepted[at] = true;
  }

  // A keyword that the engine mode does not read: its value would be left
  // unused without a word (LAMBDA in mode 1 leaves the charge of the
  // CONDITIONS block in place).
  if (mode >= 1 && mode <= 3) {
    for (std::size_t l = 0; l < keys.size(); ++l) {
      if (!accepted[l]) continue;
      const keywords::Key* k = &keys[l];
      if (k->engine_mode <= mode) continue;
      std::string keyword(k->word);
      keyword.erase(keyword.find_last_not_of(' ') + 1);
      fatal("(6X,'ERROR - ENGINESIMULATION block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A,' is not read in ',"
            "'engine mode ',I0,' (option Engine ',I0,'); it is read from mode ',I0,' on:',/,6X,"
            "'remove the line or choose that mode')",
            {config_source_line(config, records[l]), config_source_name(config), lines[l], keyword, mode, mode, k->engine_mode});
    }
  }

  check_engine_geometry(config, nfile6, eninp, accepted, lines, records);

  const auto value = [&](std::string_view word) { return eninp[engine_key(word)]; };
  engdat.speed = value("ENGINE-SPEED");
  engdat.disp = value("DISPLACEMENT");
  engdat.comrat = value("COMPRESSION-RATIO");
  engdat.rod = value("CONNECTING-ROD");
  engdat.bore = value("BORE");
  engdat.stroke = value("STROKE");
  engdat.cabeg = value("COMPUTATION-START");
  engdat.caend = value("COMPUTATION-END");
  engdat.lambda = value("LAMBDA");
  engdat.nfuel = std::fabs(value("FUEL")) < 2.0e9 ? static_cast<int>(value("FUEL")) : 0;
  engdat.ron = value("RON");
  engdat.egr = value("EGR-RETAINMENT");

  // The keys that the mode requires and no line gave, in the order of the
  // table; a line of a key the mode does not read counts for none of them.
  const auto report_missing = [&] {
    int missing = 0;
    for (std::size_t l = 0; l < keys.size(); ++l) missing += required(keys[l], required_mode) && !accepted[l] ? 1 : 0;
    if (missing == 0) return;
    fortio::write(nfile6, "(15('+'),4X,A38,4X,15('+'))", {"  INPUT DATA FOR ENGINE COMPUTATION   "});
    fortio::write(nfile6, "(15('+'),4X,A31,1X,I2,8X,15('+'))", {"     NOT COMPLETE ---  MISSING ", missing});
    for (std::size_t l = 0; l < keys.size(); ++l) {
      if (required(keys[l], required_mode) && !accepted[l]) {
        fortio::write(nfile6, "(15('+'),4X,A17,3X,A17,5X,15('+'))", {"     MISSING  -->", std::string(keys[l].word)});
      }
    }
    // Where the keys go.
    const SourceLine head = source_of_record(config, heading);
    fortio::write(nfile6,
                  "(6X,'ENGINESIMULATION block, line ',I0,' of ',A,' (engine mode ',I0,' of option Engine): ',"
                  "'write a line for each key named above, the key in ',A,' and its value in ',A,', before the ',"
                  "'END line of the block')",
                  {head.line, head.file, required_mode, kinds::engine().columns_of("NAME"),
                   kinds::engine().columns_of("VALUE")});
    anormal_end();
  };
  // Mode 3 names its missing keywords before the fresh charge is made and
  // the exhaust file read: without FUEL the charge fails with a message on
  // its species, and without fort.32 the run would ask on standard input
  // before it says what the block lacks.
  if (mode == 3) report_missing();
  if (mode > 1) {
    ChargeSource where;
    const SourceLine head = source_of_record(config, heading);
    where.engine_block = "ENGINESIMULATION block of line " + std::to_string(head.line) + " of " + head.file;
    where.species_file = head.file;
    static const std::size_t lambda_entry = engine_key("LAMBDA");
    if (accepted[lambda_entry]) {
      where.lambda_place = "ENGINESIMULATION block, line " +
                           std::to_string(config_source_line(config, records[lambda_entry])) + " of " + config_source_name(config);
      where.lambda_text = lines[lambda_entry];
    }
    compo(engdat.nfuel, engdat.lambda, engdat.ron, x, nspec, names, w, nfile6, &where);
  }
  if (mode == 3) {
    redegr(nspec, names, tegr, pegr, egrm, yegr, negr, nfile6, files);
    if (optMulzon == 0 && negr == 0) mixegr(engdat.egr, w, x, t[0], nspec, names, thermo, tegr, yegr, nfile6);
  }
  report_missing();
  if (mode > 1 && (engdat.ron < 0.0 || engdat.ron > 100.0)) {
    engcon_fail(nfile6, "FALSE RON-INPUT  -->   0 <= RON <= 100");
  }
}

void engou2(int nfile6, const int* nopt) {
  const int mode = opt::value(nopt, opt::kEngine);
  fortio::write(nfile6, "(1X)");
  fortio::write(nfile6, "(8X,'ENGINE PARAMETER')");
  fortio::write(nfile6, "(1X)");
  fortio::write(nfile6, "(8X,'Engine-speed            =',ES10.3,' min^(-1) ')", {engdat.speed});
  fortio::write(nfile6, "(8X,'Computation Start       =',ES10.3,' CA (deg) ')", {engdat.cabeg});
  fortio::write(nfile6, "(8X,'Computation End         =',ES10.3,' CA (deg) ')", {engdat.caend});
  fortio::write(nfile6, "(8X,'Displacement            =',ES10.3,' m^(3) ')", {engdat.disp});
  fortio::write(nfile6, "(8X,'Compression-ratio       =',ES10.3,' (-) ')", {engdat.comrat});
  fortio::write(nfile6, "(8X,'Connecting-rod          =',ES10.3,'  m ')", {engdat.rod});
  fortio::write(nfile6, "(8X,'Bore                    =',ES10.3,'  m ')", {engdat.bore});
  fortio::write(nfile6, "(8X,'Stroke                  =',ES10.3,'  m ')", {engdat.stroke});
  if (mode > 1) {
    fortio::write(nfile6, "(8X,'Fuel                    =',I3,5X,'1) iso-octane/n-heptane')", {engdat.nfuel});
    fortio::write(nfile6, "(8X,'Lambda                  =',ES10.3,' (-) ')", {engdat.lambda});
    fortio::write(nfile6, "(8X,'RON                     =',ES10.3,' (-) ')", {engdat.ron});
  }
  if (mode > 2) fortio::write(nfile6, "(8X,'EGR-RETAINMENT          =',ES10.3,' (-) ')", {engdat.egr});
  // The ENGINE records of the problem file hold these values in fields
  // 1PE11.4.
  const std::string_view block = "ENGINESIMULATION block";
  const std::array<std::pair<std::string_view, double>, 10> written = {{{"ENGINE-SPEED", engdat.speed},
                                                                        {"COMPUTATION-START", engdat.cabeg},
                                                                        {"COMPUTATION-END", engdat.caend},
                                                                        {"DISPLACEMENT", engdat.disp},
                                                                        {"COMPRESSION-RATIO", engdat.comrat},
                                                                        {"CONNECTING-ROD", engdat.rod},
                                                                        {"BORE", engdat.bore},
                                                                        {"STROKE", engdat.stroke},
                                                                        {"LAMBDA", engdat.lambda},
                                                                        {"RON", engdat.ron}}};
  for (const auto& [item, value] : written) warn_if_field_cuts(nfile6, block, item, value, "", 11, 4);
}

void engout(int nfile3, int /*nfile6*/, const int* /*nopt*/) {
  diviva::fort3::write(nfile3, diviva::fort3::kEngineHeading);
  diviva::fort3::write(nfile3, diviva::fort3::kEngineTiming,
                {engdat.nfuel, engdat.speed, engdat.cabeg, engdat.caend});
  diviva::fort3::write(nfile3, diviva::fort3::kEngineGeometry,
                {engdat.disp, engdat.comrat, engdat.rod, engdat.bore});
  diviva::fort3::write(nfile3, diviva::fort3::kEngineStroke, {engdat.stroke, engdat.lambda, engdat.ron, 0.0});
}

}  // namespace qelpre
