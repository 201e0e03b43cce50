// Composition blocks of the table set-up: mixing streams, mixing point and
// additional point, completed to a full state and listed.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/util/array.h"
#include "qelpre/conditions.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/manifold.h"
#include "qelpre/input/once.h"
#include "qelpre/input/written.h"
#include "qelpre/input/linekind.h"
#include "qelpre/qelpre.h"
#include "qelpre/state_rules.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Reads one composition block into a complete gas state, prints such states, and mixes two of them
// into a third with its converted counterpart. chicon takes the heading, the item lines, the
// checks and the completion in that order, since the derived values need one pressure or density,
// one temperature or enthalpy and normalised amounts. zhicom then needs two completed states
// stored one after the other, and pricom lists a single state. A refused input is reported and
// ends the run here; only a heading that is not found lets chicon return, with ok false.
[[noreturn]] void chicon_error(int nfile6) {
  fortio::write(nfile6, "(1H ,5X,'ERROR - Wrong operation of CHICON')");
  anormal_end();
}

// Species with a positive value, three per line; the last line is written
// even when it has no entry.
void list_species(int nfile6, int ns, const std::string* nsymb, const double* v) {
  std::vector<std::string> names;
  std::vector<double> vals;
  for (int i = 0; i < ns; ++i) {
    // A zero amount is left out of both vectors together, which keeps names and values paired by
    // position.
    if (v[i] > 0.0) {
      names.push_back(fixlen(nsymb[i], 8));
      vals.push_back(v[i]);
    }
  }
  write_pairs(nfile6, "(1(' ',7X,3(A8,':',A,2X)))", names, vals, "1PE10.3", 3, true);
}

// All elements, four per line.
void list_elements(int nfile6, int ne, const std::string* syme, const double* v) {
  std::vector<std::string> names;
  std::vector<double> vals;
  for (int j = 0; j < ne; ++j) {
    names.push_back(fixlen(syme[j], 2));
    vals.push_back(v[j]);
  }
  write_pairs(nfile6, "(1(1H ,7X,4(A2,':',A,1X)))", names, vals, "1PE14.7", 4, false);
}

// Element mole fractions and element specific mole numbers of a mixture.
void element_composition(int ns, int ne, const double* x, const int* ncompe, const double* emol, double* esp,
                         double* ex) {
  // Indices start at 1 and the row stride is the capacity NSMAX, not ns: the atoms of element j in
  // species i stand at (j-1)*NSMAX + i-1.
  const diviva::Array2<const int> NCOMPE(ncompe, NSMAX, NEMAX);
  // Atoms are counted per mole of mixture and then scaled to fractions. For x = 2/3 H2 and 1/3 O2
  // the counts are H 4/3 and O 2/3, their sum is 2, and ex becomes 2/3 and 1/3. A sum of 0 skips
  // the division and leaves ex at 0.
  double sum = 0.0;
  for (int j = 1; j <= ne; ++j) {
    double s = 0.0;
    for (int i = 1; i <= ns; ++i) s += NCOMPE(i, j) * x[i - 1];
    ex[j - 1] = s;
    sum += s;
  }
  if (sum > 0.0)
    for (int j = 0; j < ne; ++j) ex[j] /= sum;
  // Mean atomic mass of the mixture. With H 2/3, O 1/3 and masses 1 and 16 it is 6, so esp is
  // 0.111 and 0.0556 moles of atoms per unit of mass. A mixture without atoms gets 0 instead of a
  // division by 0.
  double me = 0.0;
  for (int j = 0; j < ne; ++j) me += ex[j] * emol[j];
  for (int j = 0; j < ne; ++j) esp[j] = me > 0.0 ? ex[j] / me : 0.0;
}

}  // namespace

void chicon(std::string_view key, const Run& run, ConfigWalk& config, int nfile6, double& t, double& h, double& p, double& r,
            double& phi, double* sp, double* x, double* esp, double* ex, bool& ok) {
  // The species and elements of the run.
  const int ns = run.ns, ne = run.ne;
  const std::string* const nsymb = run.nsymb.data();
  const double* const xmol = run.xmol.data();
  const double* const emol = run.emol.data();
  const int* const ncompe = run.ncompe.data();
  const Thermo thermo = run.thermo();
  ok = true;
  // 1. The block heading.
  std::string head;
  // The search runs forward from where config stands and does not rewind, so a block that lies
  // before that position is not found.
  for (;;) {
    head.assign(4, ' ');
    // This return comes before anything is stored: with ok false the state arguments still hold
    // what the caller passed in.
    if (read_rec(config, keywords::kFirstOfFourWords, {head}) == fortio::IoStat::end) {
      fortio::write(nfile6, "(1H ,5X,'WARNING - No composition specified')");
      ok = false;
      return;
    }
    if (keywords::opens(head, key)) break;
  }
  // Kept now because the item reads below move the position on, while the checks after the loop
  // still name the block by its heading.
  const int heading_record = config_position(config);

  // 2.
  for (int i = 0; i < ns; ++i) x[i] = 0.0;
  // t, h, p and r are not cleared, so only these flags tell whether the block gave a value or the
  // caller's old one is still there. phi has no flag and keeps the caller's value when its line is
  // absent.
  bool given_p = false, given_t = false, given_h = false, given_r = false;
  std::string t_line;  // the temperature line as written, and its line
  SourceLine t_at;
  int nsl = 0;
  // A species given twice is refused, also when its first value is 0.
  std::vector<bool> species_given(static_cast<std::size_t>(std::max(ns, 1)), false);

  // 3. Items.
  const std::string block_name(key.substr(0, key.find_last_not_of(' ') + 1));
  const BlockBeingRead block(config, block_name);
  // The order of described.keys is tied to the branches below: index 0 is pressure, 1 density, 2
  // temperature, 3 enthalpy and 4 phi. Reordering the table without them would store values in the
  // wrong variables.
  const keywords::Block& described = keywords::block_named(block_name);
  ItemsOnce once(block_name);
  std::string n1, n2;
  double val = 0.0, val2 = 0.0;
  for (;;) {
    if (!read_item_line(config, nfile6, run.nopt.data(), block_name, false, n1, n2, val, val2)) chicon_error(nfile6);
    // The name arrives in two parts. The keys are looked up by n1 alone and before the species,
    // which are compared over eight characters of both parts.
    const std::string name = n1 + n2;
    if (keywords::ends_block(name)) break;
    // Skipped before the duplicate check, so comment lines may be repeated.
    if (equsym(4, name, keywords::kCommentStars)) continue;
    // Each state item is taken once (each species too, below); the keys
    // compare without regard to case.
    const keywords::Key* item = keywords::key_of(described, n1);
    if (item != nullptr && !once.first(nfile6, config, item->word)) chicon_error(nfile6);
    // Position of the key in the table, or -1 for a name that is no key and must then be a
    // species.
    const auto k = item == nullptr ? -1 : item - described.keys.data();
    // A state the gas cannot have, or a negative amount, is refused at its
    // line, as in the CONDITIONS block: the stream would be written with it.
    auto refuse = [&](const std::string& rule, const char* unit) {
      // The message takes its line from the last read and val by reference, so refuse must be
      // called before the next item is read.
      fortio::write(nfile6, "(1H1,5X,A)", {refused_value(block_name, source_of_last_read(config), config_last_line(config), rule, val, unit,
                                                         kinds::item_pair().columns_of("VALUE"))});
      chicon_error(nfile6);
    };
    // Pressure and temperature within the ranges of a mixture's start.
    if (k == 0 && !pressure_rule(val).empty()) refuse(pressure_rule(val), " bar");
    // A temperature of 0 or below passes here and is stored; the check after the loop refuses it
    // with a message of its own.
    if (k == 2 && val > 0.0 && !temperature_rule(val).empty()) refuse(temperature_rule(val), " K");
    // Written as a negation so that a NaN, which fails every comparison, is refused too.
    if (k == 1 && !(val > 0.0)) refuse("the density must be positive", " kg/m^3");
    if (k == 0) {
      // The line gives bar and the state holds Pa: 1.5 becomes 150000. Density, temperature and
      // enthalpy are stored as written.
      p = val * 100000.0;
      given_p = true;
    } else if (k == 1) {
      r = val;
      given_r = true;
    } else if (k == 2) {
      t = val;
      given_t = true;
      // The line is saved here because later reads replace the last line before the temperature is
      // checked.
      t_line = config_last_line(config);
      t_at = source_of_last_read(config);
    } else if (k == 3) {
      h = val;
      given_h = true;
    } else if (k == 4) {
      phi = val;
    } else {
      // Counted from 1, with 0 for not found; the loop stops at the first match.
      int species = 0;
      for (int i = 1; i <= ns && species == 0; ++i) {
        const std::string s = fixlen(nsymb[i - 1], 8);
        // Names without regard to case, as in the conditions block.
        if (equsym(8, n1 + n2, s)) species = i;
      }
      if (species == 0) {
        fortio::write(nfile6, "(1H1,5X,'ERROR - Wrong symbol in reaction conditions : ',2A4,'...')", {n1, n2});
        const SourceLine at = source_of_last_read(config);
        const LineKind& name_kind = kinds::item_pair();
        std::string shown = config_last_line(config);
        // Cuts trailing blanks. On an entirely blank line the search gives npos, and npos + 1
        // wraps to 0, so the whole text is erased.
        shown.erase(shown.find_last_not_of(' ') + 1);
        fortio::write(nfile6,
                      "(6X,A,' block, line ',I0,' of ',A,': \"',A,'\"',/,6X,'the name in ',A,' is no key of ',"
                      "'the block and no species of the run (a key or a species name begins in column ',I0,')')",
                      {block_name, at.line, at.file, shown,
                       written::columns(name_kind.places()[name_kind.field("NAME")].first,
                                        name_kind.places()[name_kind.field("NAME 2")].last),
                       name_kind.places()[name_kind.field("NAME")].first});
        chicon_error(nfile6);
      }
      if (val < 0.0) refuse("a mole fraction cannot be negative", "");
      // The lines of both, with the sentence of every block.
      std::string written = nsymb[species - 1];
      written.erase(written.find_last_not_of(' ') + 1);
      if (species_given[static_cast<std::size_t>(species - 1)]) {
        fortio::write(nfile6, "(1H1,5X,'ERROR - Species ',2A4,' multiply defined')", {n1, n2});
        // Called for its message only: the word was registered by the first line of this species,
        // and the run ends next whatever is returned.
        once.first(nfile6, config, written);
        chicon_error(nfile6);
      }
      once.first(nfile6, config, written);
      x[species - 1] = val;
      species_given[static_cast<std::size_t>(species - 1)] = true;
      ++nsl;
    }
  }

  // 4. Checks: a refusal names the block by the line of its heading and
  // says what to write, with the keys as the block describes them.
  auto key_word = [&](std::size_t k) {
    const std::string_view w = described.keys[k].word;
    return std::string(w.substr(0, w.find_last_not_of(' ') + 1));
  };
  auto named_block = [&](const std::string& todo) {
    const SourceLine at = source_of_record(config, heading_record);
    fortio::write(nfile6, "(6X,A,' block of line ',I0,' of ',A,': ',A)", {block_name, at.line, at.file, todo});
  };
  // These four checks leave exactly one of pressure and density and exactly one of temperature and
  // enthalpy. The completion derives the missing partner of each pair, so two given values could
  // contradict each other and none would leave nothing to start from.
  if (!given_p && !given_r) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Initial P or V not specified')");
    named_block("give the pressure (a " + key_word(0) + " line, bar) or the density (a " + key_word(1) +
                " line, kg/m^3)");
    chicon_error(nfile6);
  }
  if (!given_t && !given_h) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Neither initial T nor initial enthalpy ',/,'1',5X,"
                          "'        specified for adiabatic reactor        ')");
    named_block("give the temperature (a " + key_word(2) + " line, K) or the specific enthalpy (an H(T0) line, J/kg)");
    chicon_error(nfile6);
  }
  if (given_t && given_h) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Initial T and initial enthalpy ',/,'1',5X,"
                          "'        specified for adiabatic reactor        ')");
    named_block("give the " + key_word(2) + " line or the H(T0) line, not both");
    chicon_error(nfile6);
  }
  if (given_p && given_r) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Initial density and pressure   ',/,'1',5X,"
                          "'        specified at the same time             ')");
    named_block("give the " + key_word(0) + " line or the " + key_word(1) + " line, not both");
    chicon_error(nfile6);
  }
  if (nsl > ns) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - More than ',I2,' initial values defined')", {ns});
    named_block("give each species of the mixture once");
    chicon_error(nfile6);
  }
  // Counts lines, not amounts: a block whose species are all given as 0 passes here and fails the
  // check of the sum.
  if (nsl == 0) {
    fortio::write(nfile6, "(1H ,5X,'ERROR - No initial composition specified')");
    named_block("give the amount of each species of the mixture, a line for each (H2      =        2.)");
    chicon_error(nfile6);
  }
  double sum = 0.0;
  for (int i = 0; i < ns; ++i) sum += x[i];
  // The sum divides the amounts below. The negated comparison catches a NaN and isfinite an
  // overflow to infinity.
  if (!(sum > 0.0) || !std::isfinite(sum)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Mole fractions of the composition sum to ',1PE10.3)", {sum});
    named_block("give the amounts of the species of the mixture, each at least 0 and their sum above 0 (H2      =        2.)");
    chicon_error(nfile6);
  }
  if (given_t && !(t > 0.0)) {
    fortio::write(nfile6, "(1H1,5X,'ERROR - Temperature of the composition not positive: ',A,' K',/,6X,A,' block, line ',"
                          "I0,' of ',A,': \"',A,'\": write the temperature in K, above 0, in ',A)",
                  {written::value(t), block_name, t_at.line, t_at.file, t_line.substr(0, t_line.find_last_not_of(' ') + 1),
                   kinds::item_pair().columns_of("VALUE")});
    chicon_error(nfile6);
  }

  // 5. Completion.
  for (int i = 0; i < ns; ++i) x[i] /= sum;
  // Mean molar mass, which needs the normalised x. Amounts H2 2 and O2 1 become 2/3 and 1/3; with
  // molar masses 2 and 32, wm is 12 and sp is 0.0556 and 0.0278 moles per unit of mass.
  double wm = 0.0;
  for (int i = 0; i < ns; ++i) wm += x[i] * xmol[i];
  for (int i = 0; i < ns; ++i) sp[i] = x[i] / wm;
  element_composition(ns, ne, x, ncompe, emol, esp, ex);
  if (given_t) {
    // The molar enthalpies are weighted by mole fraction, and the division by wm turns the sum
    // into enthalpy per mass, the same basis as a given H(T0).
    double hs = 0.0;
    for (int i = 1; i <= ns; ++i) {
      double hi = 0.0;
      calhi(i, t, thermo, hi, nfile6);
      hs += x[i - 1] * hi;
    }
    h = hs / wm;
  } else {
    // The inverse path: the temperature at which this composition has the enthalpy h.
    gett(ns, h, x, thermo, xmol, t, nfile6);
    // The temperature of the enthalpy keeps the range of a mixture's start.
    if (const std::string rule = temperature_rule(t); !rule.empty()) {
      fortio::write(nfile6, "(1H1,5X,'ERROR - H(T0) = ',1PE10.3,' J/kg gives the temperature',1PE10.3,' K: ',A)",
                    {h, t, rule});
      named_block("give an enthalpy of the mixture within that range, or its temperature");
      chicon_error(nfile6);
    }
  }
  // The ideal gas law needs t, so it comes after the temperature is settled. At 100000 Pa, 300 K
  // and 0.012 kg/mol the density is about 0.481 kg/m^3.
  if (given_p) {
    r = p * wm / (RGAS * t);
  } else {
    p = r * RGAS * t / wm;
  }
}

// Expects a completed state in SI units and changes nothing. Species without a positive amount are
// omitted, whereas elements are listed even at 0.
void pricom(int ns, int ne, const std::string* nsymb, const std::string* syme, int nfile6, double value, double t,
            double h, double p, double r, const double* sp, const double* x, const double* esp, const double* ex) {
  fortio::write(nfile6, "(/,' ',7X,'Values for mixture fraction =',F5.3)", {value});
  fortio::write(nfile6, "(/,' ',7X,'Gas Composition (mole fractions)')");
  list_species(nfile6, ns, nsymb, x);
  fortio::write(nfile6, "(/,' ',7X,'Element Composition (mole fractions)')");
  list_elements(nfile6, ne, syme, ex);
  fortio::write(nfile6, "(/,' ',7X,'Gas Composition (specific mole numbers)')");
  list_species(nfile6, ns, nsymb, sp);
  fortio::write(nfile6, "(/,' ',7X,'Element Composition (specific mole numbers)')");
  list_elements(nfile6, ne, syme, esp);
  // Each value whole when its field cannot hold it (written::listed).
  const auto L = [](double v) { return written::listed(v, "1PE14.7"); };
  fortio::write(nfile6, "(/,' ',7X,'P : ',A,' P(Pa)')", {L(p)});
  fortio::write(nfile6, "(' ',7X,'T : ',A,' K ')", {L(t)});
  fortio::write(nfile6, "(' ',7X,'H : ',A,' J/kg ')", {L(h)});
  fortio::write(nfile6, "(' ',7X,'r : ',A,' kg/m**3')", {L(r)});
}

// z = 0 gives the first stream and z = 1 the second. Enthalpy and mole numbers are held per mass,
// so weighting them linearly by z conserves energy and atoms.
void zhicom(const Run& run, double z, const MixtureStates& streams, const MixtureStates& mixture, int nrv,
            const int* kvec, const MixtureStates& converted, int nfile6) {
  const double* const h = streams.h;
  const double* const p = streams.p;
  const double* const r = streams.r;
  const double* const sp = streams.sp;
  const double* const esp = streams.esp;
  // References and pointers into the caller's arrays: the results are stored through them although
  // the structs are passed as const.
  double& tm = mixture.t[0];
  double& hm = mixture.h[0];
  double& pm = mixture.p[0];
  double& rm = mixture.r[0];
  double* const spm = mixture.sp;
  double* const xm = mixture.x;
  double* const espm = mixture.esp;
  double* const exm = mixture.ex;
  // Of the converted state t, sp, x, esp and ex are written; its h, p and r are not set here.
  double& tc = converted.t[0];
  double* const spc = converted.sp;
  double* const xc = converted.x;
  double* const espc = converted.esp;
  double* const exc = converted.ex;
  const int ns = run.ns, ne = run.ne;
  const double* const xmol = run.xmol.data();
  const double* const emol = run.emol.data();
  const int* const ncompe = run.ncompe.data();
  const Thermo thermo = run.thermo();
  // Distance from the first stream's species to the second's, and from one reaction vector to the
  // next; the caller's arrays must be laid out with the same stride.
  const auto lds = static_cast<std::size_t>(std::max(ns, 1));
  const auto lde = static_cast<std::size_t>(std::max(ne, 1));
  auto mix = [z](double a, double b) { return a + (b - a) * z; };
  hm = mix(h[0], h[1]);
  pm = mix(p[0], p[1]);
  rm = mix(r[0], r[1]);
  // Mole fractions come from the mixed mole numbers, since streams of different molar mass do not
  // mix linearly in x. Equal masses of H2 (0.5) and O2 (0.03125) give 0.25 and 0.015625, hence x =
  // 0.941 and 0.059, not one half each.
  double s = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(ns); ++i) {
    spm[i] = mix(sp[i], sp[lds + i]);
    s += spm[i];
  }
  for (int i = 0; i < ns; ++i) xm[i] = s != 0.0 ? spm[i] / s : 0.0;
  double se = 0.0;
  for (std::size_t j = 0; j < static_cast<std::size_t>(ne); ++j) {
    espm[j] = mix(esp[j], esp[lde + j]);
    se += espm[j];
  }
  for (int j = 0; j < ne; ++j) exm[j] = se != 0.0 ? espm[j] / se : 0.0;
  gett(ns, hm, xm, thermo, xmol, tm, nfile6);

  // Converted state: each reaction vector in turn as far as the amounts allow.
  std::copy(spm, spm + ns, spc);
  // A vector starts from the amounts its predecessors left, so the order of the vectors affects
  // the result.
  for (int k = 0; k < nrv; ++k) {
    const int* v = kvec + static_cast<std::size_t>(k) * lds;
    // Upper bound before any limit is found. A vector of zeros keeps it, but then adds 1e30 * 0
    // and changes nothing.
    double d = 1e30;
    for (int i = 0; i < ns; ++i) {
      // A consumed species may fall to 0 at most. For v = -2, -1, +2 with H2 0.05, O2 0.028125 and
      // no H2O, the limits are 0.025, 0.028125 and 0.0278, so d is 0.025 and leaves 0, 0.003125
      // and 0.05.
      if (v[i] < 0) d = std::min(d, spc[i] / static_cast<double>(-v[i]));
      // A formed species may rise to 1/xmol at most, the mole number of that species pure.
      if (v[i] > 0) d = std::min(d, (1.0 / xmol[i] - spc[i]) / static_cast<double>(v[i]));
    }
    for (int i = 0; i < ns; ++i) spc[i] += d * v[i];
  }
  // Reactions change the number of moles, so the total is formed anew; in the example above it
  // drops from 0.078125 to 0.053125.
  double sc = 0.0;
  for (int i = 0; i < ns; ++i) sc += spc[i];
  for (int i = 0; i < ns; ++i) xc[i] = sc != 0.0 ? spc[i] / sc : 0.0;
  // Uses the enthalpy hm of the unreacted mixture, so tc is the temperature after conversion
  // without heat loss.
  gett(ns, hm, xc, thermo, xmol, tc, nfile6);
  element_composition(ns, ne, xc, ncompe, emol, espc, exc);
}

}  // namespace qelpre
