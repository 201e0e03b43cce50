// Zone data of a conditions block: defaults of the zones, zone records of
// the problem file and the zone listing.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/problem/state_ranges.h"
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
#include "qelpre/state_rules.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The lines of the shares given (`records`, 1-based by zone, 0: none) with
// their values, as a message lists them ("27 (5.000E-01), 30 (2.500E-01)").
std::string share_lines(const ConfigWalk& config, int nz, const std::vector<int>& records, const double* share) {
  std::string lines;
  for (int k = 1; k <= nz; ++k) {
    if (records[static_cast<std::size_t>(k)] == 0) continue;
    if (!lines.empty()) lines += ", ";
    lines += std::to_string(config_source_line(config, records[static_cast<std::size_t>(k)])) + " (" +
             written::value(share[k]) + ")";
  }
  return lines;
}
// The same with their sum, for the message of shares that do not make up
// the whole.
// A sum of shares as a message gives it: the sum of the values written,
// without the last bits that adding them in binary leaves (0.3 + 0.3 + 0.3
// is 9.000E-01, not 8.999999999999999E-01).
std::string shown_sum(double sum) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", sum);
  return written::value(std::strtod(text, nullptr));
}

std::string shares_given(const ConfigWalk& config, std::string_view key, int nz, const std::vector<int>& records,
                         const double* share, double sum) {
  return fortio::write_string("('MULTIZONE block, ',A,' lines ',A,' of ',A,': the shares sum to ',A,"
                              "'; write fractions of the whole that sum to 1 (0.5 for half, not 50.)')",
                              {key, share_lines(config, nz, records, share), config_source_name(config), shown_sum(sum)});
}

// Shares given to every zone that miss the whole by less than the rounding
// of their last digits are divided by their sum: said in the listing when
// that changes them by more than the rounding of seven digits (0.3 for
// three zones is scaled to a third, 11 % more).
void warn_scaled_shares(const ConfigWalk& config, int nfile6, std::string_view key, int nz,
                        const std::vector<int>& records, const double* share, double sum) {
  if (!(std::abs(sum - 1.0) > 1.0e-6)) return;
  fortio::write(nfile6,
                "(6X,'WARNING - MULTIZONE block: the ',A,' shares sum to ',A,', not 1; each is divided by the sum',/,"
                "6X,'MULTIZONE block, ',A,' lines ',A,' of ',A,': they are fractions of the whole, and these miss 1 ',"
                "'by less than the rounding of their last digits; write fractions that sum to 1 (0.5 for half, ',"
                "'not 50.) if they are not meant so')",
                {key, shown_sum(sum), key, share_lines(config, nz, records, share), config_source_name(config)});
}

// Mass shares (mz, 1-based; zones without one get the rest of the mass in
// equal parts) made volume shares at equal pressure: the volume of a zone
// goes with its mass times its temperature over its mean molar mass.  Every
// zone's volume share follows so: none is left to be shared out by volume.
// Shares given to every zone must make up the whole mass, within the
// rounding of the values written (`rounding`); errors end the run.
void volume_shares_from_masses(const ConfigWalk& config, int nfile6, int ns, int nz, const double* xmw,
                               const diviva::Array2<double>& XZ, const double* tz, const std::vector<int>& mgiven,
                               std::vector<double>& mz, double rounding, double* vz, const std::vector<int>& mrecord) {
  int nsgmir = 0;
  double sm = 0.0;
  for (int k = 1; k <= nz; ++k) {
    if (mgiven[k] == 0) continue;
    ++nsgmir;
    sm += mz[k];
  }
  if (nsgmir == nz) {
    const double room = rounding * (1.0 - 1.0e-9);
    if (sm - 1.0 > 1.0e-15 && !(sm - 1.0 < room))
      fatal("(6X,'ERROR - TOTAL MASS OF REACTORS EXCEEDS 100%',/,6X,A)",
            {shares_given(config, "M%", nz, mrecord, mz.data(), sm)});
    if (1.0 - sm > 1.0e-15 && !(1.0 - sm < room))
      fatal("(6X,'ERROR - TOTAL MASS OF REACTORS BELOW 100%',/,6X,A)", {shares_given(config, "M%", nz, mrecord, mz.data(), sm)});
    // Within the rounding: the volumes below follow the masses as shares
    // of their sum.
    warn_scaled_shares(config, nfile6, "M%", nz, mrecord, mz.data(), sm);
  }
  for (int k = 1; k <= nz; ++k)
    if (mgiven[k] == 0) mz[k] = (1.0 - sm) / (nz - nsgmir);
  std::vector<double> q(nz + 1, 0.0);
  double sq = 0.0;
  for (int k = 1; k <= nz; ++k) {
    // Mean molar mass of the zone (its fractions are normalised later).
    double wm = 0.0, sx = 0.0;
    for (int j = 1; j <= ns; ++j) {
      wm += xmw[j - 1] * XZ(k, j);
      sx += XZ(k, j);
    }
    wm /= sx;
    q[k] = tz[k - 1] / wm * mz[k];
    sq += q[k];
  }
  for (int k = 1; k <= nz; ++k) vz[k - 1] = q[k] / sq;
}

// Zones without a volume share (vgiven, 1-based) get the rest in equal parts.
void share_out_the_rest(int nz, const std::vector<int>& vgiven, double* vz) {
  int nsgvir = 0;
  for (int k = 1; k <= nz; ++k) {
    if (vgiven[k] != 0) {
      ++nsgvir;
    } else {
      vz[k - 1] = 0.0;
    }
  }
  double sv = 0.0;
  for (int k = 1; k <= nz; ++k) sv += vz[k - 1];
  for (int k = 1; k <= nz; ++k)
    if (vgiven[k] == 0) vz[k - 1] = (1.0 - sv) / (nz - nsgvir);
}

// The volume shares fill the reactor: more than the whole ends the run, a
// rest goes to the last zone without a share, and every zone must keep a
// volume.  Shares that miss the whole by no more than the rounding of the
// values written (`rounding`, e.g. three zones of 0.3333333) are scaled to
// fill it.  Errors end the run.
// `mass`: the shares were given as mass shares (M%, `mrecord` and `mz`,
// 1-based), which a zone left without volume names.
void close_the_volume(const ConfigWalk& config, int nfile6, int nz, double* vz, double rounding,
                      const std::vector<int>& vrecord, bool mass, const std::vector<int>& mrecord,
                      const std::vector<double>& mz) {
  double s = 0.0;
  // The shares as given, 1-based, for the messages.
  std::vector<double> given_shares(static_cast<std::size_t>(nz) + 1, 0.0);
  for (int k = 1; k <= nz; ++k) given_shares[static_cast<std::size_t>(k)] = vz[k - 1];
  for (int k = 1; k <= nz; ++k) s += vz[k - 1];
  // Short of the sum of the roundings itself, which only values rounded at
  // the halfway point reach (0.6 and 0.5 are not meant as 0.55 and 0.45).
  const double room = rounding * (1.0 - 1.0e-9);
  auto rescale = [&] {
    for (int k = 1; k <= nz; ++k) vz[k - 1] /= s;
  };
  if (s - 1.0 > 1.0e-15 && s - 1.0 < room) {
    warn_scaled_shares(config, nfile6, "V%", nz, vrecord, given_shares.data(), s);
    rescale();
  }
  if (s - 1.0 > 1.0e-15 && !(s - 1.0 < room))
    fatal("(6X,'ERROR - TOTAL VOLUME OF REACTORS EXCEEDS 100%',/,6X,A)",
          {shares_given(config, "V%", nz, vrecord, given_shares.data(), s)});
  if (1.0 - s > 1.0e-15) {
    int last = 0;
    double given = 0.0;
    for (int k = 1; k <= nz; ++k) {
      if (vz[k - 1] > 1.0e-15) {
        given += vz[k - 1];
      } else {
        last = k;
      }
    }
    // Every zone has its share: the rest has no zone to go to.
    if (last == 0 && 1.0 - s < room) {
      warn_scaled_shares(config, nfile6, "V%", nz, vrecord, given_shares.data(), s);
      rescale();
    } else if (last == 0) {
      fatal("(6X,'ERROR - TOTAL VOLUME OF REACTORS BELOW 100%',/,6X,A)",
            {shares_given(config, "V%", nz, vrecord, given_shares.data(), s)});
    } else {
      vz[last - 1] = 1.0 - given;
    }
  }
  // The shares given must leave room for every zone (a zone of no or
  // negative volume holds no gas), and at least the least share the engine
  // keeps: the share a zone is given, the rest of the volume or the volume
  // that its mass takes up, is checked as the written ones are.
  for (int k = 1; k <= nz; ++k) {
    const double share = vz[k - 1];
    // The engine checks the share as the problem file carries it, in the
    // edit of its record (fort3::kZoneVolumeShares): 0.5 and 0.499999 leave
    // 9.999999999E-07, carried as 1.0000E-06.
    const double carried = std::strtod(fortio::write_string("(1PE11.4)", {share}).c_str(), nullptr);
    if (share > 0.0 && carried >= diviva::state::kLeastVolumeShare) continue;
    fortio::write(nfile6, "(6X,'ERROR - MULTIZONE block: reactor',I3,' gets the volume share',1PE11.3,',')", {k, share});
    const std::string key = mass ? "M%" : "V%";
    const std::string lines =
        mass ? share_lines(config, nz, mrecord, mz.data()) : share_lines(config, nz, vrecord, given_shares.data());
    if (!(share > 0.0)) {
      fatal("(6X,'        the shares given leave no volume for it',/,6X,'MULTIZONE block, ',A,' lines ',A,' of ',A,"
            "': give every zone a share above 0, and leave room for the zones without a share (',A,"
            "'; shares are fractions of the whole that sum to 1: 0.5 for half, not 50.)')",
            {key, lines, config_source_name(config), key});
    }
    fatal("(6X,'        below the least share the engine keeps,',1PE8.1,' of the total volume',/,6X,'MULTIZONE ',"
          "'block, ',A,' lines ',A,' of ',A,': the shares given must leave every zone at least',1PE8.1,' of the ',"
          "'volume (',A,'; shares are fractions of the whole that sum to 1: 0.5 for half, not 50.)')",
          {diviva::state::kLeastVolumeShare, key, lines, config_source_name(config), diviva::state::kLeastVolumeShare,
           key});
  }
}

}  // namespace

void mulcon(const Run& run, ConfigWalk& config, int nfile6, Zones& zones, double cht1, double cht2, const double* tu,
            const double* vu, const double* xu, const ExhaustGas& egr, int after, EngineFiles* files) {
  // The species and options of the run, the zones' arrays and the exhaust gas.
  const int* const nopt = run.nopt.data();
  const std::string* const names = run.nsymb.data();
  const int ns = run.ns;
  const double* const xmw = run.xmol.data();
  const Thermo thermo = run.thermo();
  int& nz = zones.nz;
  const int nzmax = zones.nzmax;
  double* const tz = zones.tz.data();
  double* const vz = zones.vz.data();
  double* const xz = zones.xz.data();
  double* const lamz = zones.lamz.data();
  double* const alpha = zones.alpha.data();
  double* const egrz = zones.egrz.data();
  const int negr = egr.negr;
  const double* const xegr = egr.yegr.data();
  const double tegr = egr.tegr;
  diviva::Array2<double> XZ(xz, nzmax, std::max(ns, 1));
  for (int l = 0; l < nzmax; ++l) tz[l] = vz[l] = lamz[l] = egrz[l] = 0.0;
  for (int l = 0; l <= nzmax; ++l) alpha[l] = 0.0;
  for (int j = 1; j <= ns; ++j)
    for (int l = 1; l <= nzmax; ++l) XZ(l, j) = 0.0;
  const int optWall = opt::value(nopt, opt::kWall);
  const int optEngine = opt::value(nopt, opt::kEngine);
  if (optWall > 0) nz = std::max(nz, 1);
  if (nz > nzmax) {
    fortio::write(nfile6, "(6X,'ERROR - More than ',I3,' zones requested (option Mulzon',I4,')')", {nzmax, nz});
    name_option_line(run, opt::kMulzon, nfile6,
                     "asks for the zones: write at most " + std::to_string(nzmax) + " (the zones the engine runs)");
    anormal_end();
  }

  // Defaults of every zone.
  for (int l = 1; l <= nz; ++l) {
    if (optEngine > 1) lamz[l - 1] = engdat.lambda;
    if (optEngine > 2) egrz[l - 1] = engdat.egr;
    for (int j = 1; j <= ns; ++j) XZ(l, j) = xu[j - 1];
    vz[l - 1] = nz == 1 ? 1.0 : vu[0] / nz;
    tz[l - 1] = tu[0];
  }
  if (optWall > 0) {
    alpha[0] = cht1;
    if (nz == 1) {
      alpha[1] = cht2;
    } else {
      for (int l = 2; l <= nz; ++l) alpha[l - 1] = cht2;
      alpha[nz] = cht1;
    }
  }
  if (opt::value(nopt, opt::kMulzon) < 1) return;

  // MULTIZON block: the data set's own (the caller passes the record before
  // its heading).
  if (!config_find(config, "MULTIZONE", after)) fatal("(6X,'ERROR - NO MULZON CONDITIONS SPECIFIED')");
  std::string sym;
  std::vector<double> mz(nzmax + 1, 0.0);
  std::vector<int> vgiven(nzmax + 1, 0), mgiven(nzmax + 1, 0);
  std::vector<double> vround(nzmax + 1, 0.0);  // rounding of the V% values as written
  std::vector<double> mround(nzmax + 1, 0.0);  // and of the M% values
  std::vector<int> vrecord(nzmax + 1, 0), mrecord(nzmax + 1, 0);  // the records of the V% and M% lines
  std::vector<double> xcharge(std::max(ns, 1));
  // Record of the REACTOR line of every zone (0: none yet).
  std::vector<int> reactor_record(static_cast<std::size_t>(nzmax) + 1, 0);
  // Record of the first species line of every zone (0: none).
  std::vector<int> zone_species_record(static_cast<std::size_t>(nzmax) + 1, 0);
  int mass = 0, mixnew = 0, im = 0, cerror = 0, l = 0;
  int first_m = 0, first_v = 0;  // the records of the first M% and the first V% line
  // The items of a zone are taken once each in the zone; LAMBDA gives the
  // zone's charge, after which no species line is read.
  std::optional<ItemsOnce> zone_once;
  bool seenLambda = false;
  int lambda_record = 0, first_species_record = 0;  // the records of the zone's LAMBDA and first species line
  int mixing_record = 0;  // the record of the block's last MIXING line
  auto once_in_zone = [&](std::string_view item) {
    if (!zone_once->first(nfile6, config, item)) anormal_end();
  };
  std::string line;
  double xnm = 0.0;
  // The line of fort.2 of a refused item, and what to do.
  auto here = [&](std::string_view todo) {
    const SourceLine at = source_of_last_read(config);
    std::string shown = line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    return fortio::write_string("('MULTIZONE block, line ',I0,' of ',A,': \"',A,'\"',/,6X,A)",
                                {at.line, at.file, shown, todo});
  };
  auto wrong = [&]() {
    fatal("(6X,'ERROR - WRONG SYMBOL IN MULZON CONDITIONS : ',2A4,'...',/,6X,A)",
          {sym.substr(0, 4), sym.substr(4, 4),
           here("(the keys of a zone are " + keywords::keys_listed(keywords::block_named("MULTIZONE")) +
                " and the species of the run, each from column " +
                std::to_string(kinds::item().places()[kinds::item().field("NAME")].first) + ")")});
  };
  const BlockBeingRead block(config, "MULTIZONE");
  // A REACTOR line gives the zone number in columns 10-12 (I3).
  for (;;) {
    line.assign(80, ' ');
    if (config_read(config, keywords::kLine, {line}) == fortio::IoStat::end) {
      fatal_end_of_file(config);
    }
    if (end_line(line)) break;  // nothing after END is read
    const LineKind& kind = kinds::reading("MULTIZONE", line)->kind();
    const bool reactor = &kind == &kinds::zone_number();
    LineValues read;
    if (const auto m = kind.read(config, "MULTIZONE", line,
                                 {reactor || !ends_or_skipped(line) ? FieldUse::value : FieldUse::unused}, read)) {
      fortio::write(NFILE6, reading_of("MULTIZONE").message, {m->where, m->fault});
      name_later_refused_lines(config, NFILE6, "MULTIZONE", nopt);
      anormal_end();
    }
    sym = read.text("NAME");
    xnm = reactor ? 0.0 : read.number("VALUE");
    if (!reactor && !ends_or_skipped(line)) {
      if (const auto m = kind.without_value(config, "MULTIZONE", line, "VALUE")) {
        fortio::write(NFILE6, reading_of("MULTIZONE").message, {m->where, m->fault});
        anormal_end();
      }
    }
    if (reactor) {
      int lz = static_cast<int>(read.number("ZONE"));
      if (lz == 0) lz = 1;
      // Zones beyond the arrays cannot be held.
      if (lz < 0 || lz > nzmax) {
        fatal("(6X,'ERROR - REACTOR NUMBER ',I4,' OUT OF RANGE 1 TO ',I3,/,6X,A)",
              {lz, nzmax, here("write the number of the zone, 1 to the count of option Mulzon, in " +
                               kinds::zone_number().columns_of("ZONE"))});
      }
      // A zone beyond the count of option Mulzon is not integrated: its
      // lines would be lost.
      if (lz > nz) {
        fatal("(6X,'ERROR - TOO MUCH MULZON CONDITIONS SPECIFIED',/,6X,'MULTIZONE block, line ',I0,' of ',A,"
              "': reactor',I3,' lies beyond the',I3,' zones of option Mulzon')",
              {config_source_line(config, config_position(config)), config_source_name(config), lz, nz});
      }
      // A zone given twice: its second REACTOR line would clear the flags
      // of the first, and the lines of both would be mixed.
      if (const int first = reactor_record[static_cast<std::size_t>(lz)]; first != 0) {
        fatal("(6X,'ERROR - MULTIZONE block: reactor',I3,' is given twice, in lines',I6,' and',I6,' of ',A)",
              {lz, config_source_line(config, first), config_source_line(config, config_position(config)), config_source_name(config)});
      }
      reactor_record[static_cast<std::size_t>(lz)] = config_position(config);
      l = lz;
      seenLambda = false;
      zone_once.emplace("MULTIZONE", fortio::write_string("('reactor',I3)", {lz}));
      im = 0;
      cerror = 0;
      continue;
    }
    if (keywords::ends_block(sym)) break;
    // Zone data need a REACTOR line first.
    if (l == 0) {
      fatal("(6X,'ERROR - MULZON CONDITIONS BEFORE THE FIRST REACTOR LINE : ',2A4,'...',/,6X,A)",
            {sym.substr(0, 4), sym.substr(4, 4), here("(a zone's lines follow its REACTOR line)")});
    }
    // Shares and temperatures of a zone of gas (a share of 0 leaves the zone
    // the rest of the volume, see below).
    auto refuse_unless = [&](bool holds, std::string_view rule, std::string_view unit) {
      if (!holds) {
        fatal("(6X,A)", {refused_value("MULTIZONE", source_of_last_read(config), line, rule, xnm, unit,
                                       kinds::item().columns_of("VALUE"))});
      }
    };
    if (equsym(8, sym, keywords::kZoneItems[1])) {
      once_in_zone("V%");
      refuse_unless(xnm >= 0.0, "the volume share of a reactor must not be negative", "");
      // A share the engine cannot keep (its least share, below) is refused
      // here, where it is written; 0 leaves the zone the rest of the volume.
      static_assert(diviva::state::kLeastVolumeShare == 1.0e-6, "the rule below quotes the least share");
      refuse_unless(xnm == 0.0 || xnm >= diviva::state::kLeastVolumeShare,
                    "the volume share of a reactor lies between 1.0E-06 and 1 of the total volume (0 gives the "
                    "reactor the rest of the volume)",
                    "");
      vz[l - 1] = xnm;
      vround[l] = rounding_of_written(kinds::item().written_in(line, "VALUE"), 2, false);
      vgiven[l] = 1;
      vrecord[l] = config_position(config);
      if (first_v == 0) first_v = config_position(config);
      continue;
    }
    if (equsym(8, sym, keywords::kZoneItems[2])) {
      once_in_zone("M%");
      refuse_unless(xnm >= 0.0, "the mass share of a reactor must not be negative", "");
      mz[l] = xnm;
      mround[l] = rounding_of_written(kinds::item().written_in(line, "VALUE"), 2, false);
      vgiven[l] = 1;
      mgiven[l] = 1;
      mrecord[l] = config_position(config);
      // The shares are mass shares whichever zone gives the first of them.
      mass = 1;
      if (first_m == 0) first_m = config_position(config);
      continue;
    }
    if (equsym(8, sym, keywords::kZoneItems[3])) {
      once_in_zone("T");
      const std::string rule = temperature_rule(xnm);
      refuse_unless(rule.empty(), rule, " K");
      tz[l - 1] = xnm;
      continue;
    }
    // LAMBDA makes the zone's charge from the fuel and air of the engine
    // block: species lines of the zone, before it or after it, would be
    // dropped.
    auto charge_and_species = [&](int species_record, int lambda_record) {
      fatal("(6X,'ERROR - MULTIZONE block, reactor',I3,': LAMBDA in line ',I0,' of ',A,' makes the charge of the ',"
            "'zone from the fuel and air',/,6X,'of the engine block, and the species line ',I0,' would be dropped: ',"
            "'give the zone LAMBDA or its species')",
            {l, config_source_line(config, lambda_record), config_source_name(config), config_source_line(config, species_record)});
    };
    if (equsym(8, sym, keywords::kZoneItems[4])) once_in_zone("LAMBDA");
    if (seenLambda) {
      for (int j = 1; j <= ns; ++j)
        if (equsym(8, sym, fixlen(names[j - 1], 8))) charge_and_species(config_position(config), lambda_record);
    }
    if (!seenLambda) {
      if (equsym(8, sym, keywords::kZoneItems[4])) {
        if (optEngine <= 1) {
          fatal("(6X,'ERROR - ENGINE OPTION GREATER/EQUAL 2 NEEDED !!!',/,6X,A)",
                {here("LAMBDA makes the zone's charge from the fuel of the engine block: give option Engine 2 "
                      "or more, or the species of the zone")});
        }
        if (cerror != 0) charge_and_species(first_species_record, config_position(config));
        lambda_record = config_position(config);
        lamz[l - 1] = xnm;
        ChargeSource where;
        const SourceLine at = source_of_last_read(config);
        where.lambda_place = "MULTIZONE block, line " + std::to_string(at.line) + " of " + at.file;
        where.lambda_text = line;
        where.species_file = at.file;
        compo(engdat.nfuel, xnm, engdat.ron, xcharge.data(), ns, names, xmw, nfile6, &where);
        for (int j = 1; j <= ns; ++j) XZ(l, j) = xcharge[j - 1];
        seenLambda = true;
        continue;
      }
      bool species = false;
      for (int j = 1; j <= ns; ++j) {
        if (equsym(8, sym, fixlen(names[j - 1], 8))) {
          // As in the conditions block: a negative share would be carried
          // through the normalisation into the zone's mixture.
          refuse_unless(xnm >= 0.0, "a mole fraction cannot be negative", "");
          once_in_zone(names[j - 1].substr(0, names[j - 1].find_last_not_of(' ') + 1));
          if (cerror == 0) {
            for (int k = 1; k <= ns; ++k) XZ(l, k) = 0.0;
            cerror = 1;
            first_species_record = config_position(config);
            zone_species_record[static_cast<std::size_t>(l)] = first_species_record;
          }
          XZ(l, j) = xnm;
          ++im;
          species = true;
          break;
        }
      }
      if (species) continue;
    }
    if (equsym(8, sym, keywords::kZoneItems[5])) {
      once_in_zone("CHT");
      if (optWall == 1) {
        // Heat flows from the hotter zone to the colder one.
        refuse_unless(xnm >= 0.0, "the heat-transfer constant between zones cannot be negative", "");
        alpha[l] = xnm;
      }
      continue;
    }
    if (equsym(8, sym, keywords::kZoneItems[6])) {
      once_in_zone("MIXING");
      if (optEngine > 2) {
        // MIXING selects for the whole block (2: the zones' shares of the
        // exhaust gas from fort.33): a fraction would be cut, and another
        // value in a later zone would undo an earlier one without a word.
        refuse_unless(xnm == std::floor(xnm), "MIXING is a whole number (2: the shares of fort.33)", "");
        const int selector = std::fabs(xnm) < 2.0e9 ? static_cast<int>(xnm) : 0;
        if (mixing_record != 0 && selector != mixnew) {
          fatal("(6X,'ERROR - MULTIZONE block: MIXING',I3,' in line ',I0,' of ',A,' and MIXING',I3,' in line ',I0,"
                "/,6X,'MIXING selects for every zone of the block: give one value, or MIXING in one zone only')",
                {mixnew, config_source_line(config, mixing_record), config_source_name(config), selector,
                 config_source_line(config, config_position(config))});
        }
        mixnew = selector;
        mixing_record = config_position(config);
      }
      continue;
    }
    wrong();
  }

  // After the block.
  if (im > ns) fatal("(6X,'ERROR - More than ',I2,' initial values defined')", {ns});
  // Mass shares make every volume share follow from the zones' masses and
  // temperatures: a V% line beside them would be left unused.
  if (first_m != 0 && first_v != 0) {
    fatal("(6X,'ERROR - MULTIZONE block: mass shares (M%, line ',I0,' of ',A,') and volume shares (V%, line ',I0,"
          "') together',/,6X,'with mass shares the volume shares follow from the masses and temperatures: give the ',"
          "'shares of the zones as M% alone or as V% alone')",
          {config_source_line(config, first_m), config_source_name(config), config_source_line(config, first_v)});
  }
  for (int k = 1; k <= nz; ++k) {
    double s = 0.0;
    for (int j = 1; j <= ns; ++j) s += XZ(k, j);
    if (!(s > 0.0) || !std::isfinite(s)) {
      // The zone's own species lines make its mixture (a zone without them
      // takes the mixture of the conditions block, whose sum is checked).
      const int first = zone_species_record[static_cast<std::size_t>(k)];
      const int at = first != 0 ? first : reactor_record[static_cast<std::size_t>(k)];
      fatal("(6X,'ERROR - MOLE FRACTIONS OF REACTOR ',I2,' SUM TO ZERO',/,6X,'MULTIZONE block, line ',I0,' of ',A,"
            "': the species lines of reactor',I3,' from this line on: give the amounts of its species, each at ',"
            "'least 0 and their sum above 0 (H2      =        2.)')",
            {k, config_source_line(config, at), config_source_name(config), k});
    }
  }
  if (mass == 1) {
    double mrounding = 0.0;
    for (int k = 1; k <= std::min(nz, nzmax); ++k)
      if (mgiven[k] != 0) mrounding += mround[k];
    volume_shares_from_masses(config, nfile6, ns, nz, xmw, XZ, tz, mgiven, mz, mrounding, vz, mrecord);
  } else {
    share_out_the_rest(nz, vgiven, vz);
  }
  for (int k = 1; k <= nz; ++k) {
    double s = 0.0;
    for (int j = 1; j <= ns; ++j) s += XZ(k, j);
    for (int j = 1; j <= ns; ++j) XZ(k, j) /= s;
  }
  // Retained exhaust gas, zone by zone.
  if (optEngine == 3 && negr == 0) {
    if (mixnew == 2) redmix(ns, nzmax, nz, egrz, nfile6, files);
    for (int k = 1; k <= nz; ++k) {
      for (int j = 1; j <= ns; ++j) xcharge[j - 1] = XZ(k, j);
      mixegr(egrz[k - 1], xmw, xcharge.data(), tz[k - 1], ns, names, thermo, tegr, xegr, nfile6);
      for (int j = 1; j <= ns; ++j) XZ(k, j) = xcharge[j - 1];
    }
  }
  double rounding = 0.0;
  for (int k = 1; k <= std::min(nz, nzmax); ++k)
    if (vgiven[k] != 0 && mgiven[k] == 0) rounding += vround[k];
  close_the_volume(config, nfile6, nz, vz, rounding, vrecord, mass == 1, mrecord, mz);
}

void mulout(const Zones& zones, int ns, const int* nopt, int nfile3) {
  const int nz = zones.nz, nzmax = zones.nzmax;
  const double* const tz = zones.tz.data();
  const double* const vz = zones.vz.data();
  const double* const xz = zones.xz.data();
  const double* const alpha = zones.alpha.data();
  diviva::Array2<const double> XZ(xz, nzmax, std::max(ns, 1));
  if (opt::value(nopt, opt::kMulzon) > 0) {
    diviva::fort3::write(nfile3, diviva::fort3::kZonesHeading);
    std::vector<double> row(static_cast<std::size_t>(ns));
    for (int l = 1; l <= nz; ++l) {
      diviva::fort3::write(nfile3, diviva::fort3::kZoneNumber, {l});
      diviva::fort3::write(nfile3, diviva::fort3::kZoneTemperature, {tz[l - 1]});
      for (int j = 1; j <= ns; ++j) row[j - 1] = XZ(l, j);
      diviva::fort3::write(nfile3, diviva::fort3::kZoneMoleFractions, {row});
    }
    diviva::fort3::write(nfile3, diviva::fort3::kZoneVolumeShares, {std::span<const double>(vz, static_cast<std::size_t>(nz))});
  }
  if (opt::value(nopt, opt::kWall) > 0) {
    diviva::fort3::write(nfile3, diviva::fort3::kZoneHeatTransfer,
                  {std::span<const double>(alpha, static_cast<std::size_t>(nz + 1))});
  }
}

void mulou2(const Zones& zones, int ns, const std::string* names, const double* p, const double* vu,
            const double* tim, int np, int nv, const int* nopt, int nfile6) {
  const int nz = zones.nz, nzmax = zones.nzmax;
  const double* const xz = zones.xz.data();
  const double* const vz = zones.vz.data();
  const double* const tz = zones.tz.data();
  const double* const lamz = zones.lamz.data();
  const double* const alpha = zones.alpha.data();
  const double* const egrz = zones.egrz.data();
  diviva::Array2<const double> XZ(xz, nzmax, std::max(ns, 1));
  const int ldt = 3;
  auto TIM = [&](int i, int j) { return tim[(i - 1) + ldt * (j - 1)]; };
  const int optWall = opt::value(nopt, opt::kWall);
  const int optEngine = opt::value(nopt, opt::kEngine);
  const char* newton = "(8X,'Constant in Newtons law between Zone ',I2,' and ',I2,' =',E10.3)";
  // Names of the zone values in the lines on values the problem file cuts
  // (the zone records hold T and ALPHA in fields 1PE11.4).
  auto reactor = [](int l) { return fortio::write_string("('MULTIZONE block, reactor',I3)", {l}); };
  auto newton_item = [](int l, int m) {
    return fortio::write_string("('constant in Newtons law between zone',I3,' and',I3)", {l, m});
  };

  // Each value whole when its field cannot hold it (written::listed).
  const auto L3 = [](double v) { return written::listed(v, "1PE9.3"); };
  const auto L2 = [](double v) { return written::listed(v, "1PE9.2"); };
  fortio::write(nfile6, "(8X,'DATA FOR ALL REACTORS')");
  for (int i = 1; i <= np; ++i)
    fortio::write(nfile6, "(8X,'P : ',A,' bar      at t = ',A,' s')", {L3(p[i - 1]), L3(TIM(1, i))});
  for (int i = 1; i <= nv; ++i)
    fortio::write(nfile6, "(8X,'V : ',A,' (-)      at t = ',A,' s')", {L3(vu[i - 1]), L3(TIM(2, i))});
  if (optWall > 0) {
    fortio::write(nfile6, "(1X)");
    fortio::write(nfile6, "(8X,'HEAT TRANSFER COEFFICIENT ')");
    fortio::write(nfile6, newton, {0, 1, alpha[0]});
    warn_if_field_cuts(nfile6, "MULTIZONE block", newton_item(0, 1), alpha[0], "", 11, 4);
    fortio::write(nfile6, "(1X)");
  }
  for (int l = 1; l <= nz; ++l) {
    fortio::write(nfile6, "(8X,64('*'))");
    fortio::write(nfile6, "(8X,'DATA FOR REACTOR',I2)", {l});
    fortio::write(nfile6, "(1X)");
    if (optEngine < 2) {
      fortio::write(nfile6, "(8X,'GAS COMPOSITION (MOLE FRACTIONS)')");
      std::vector<int> idx;
      for (int j = 1; j <= ns; ++j)
        if (XZ(l, j) > 0.0) idx.push_back(j);
      constexpr std::string_view fmt = "(1(8X,3(A8,':',A,3X)))";
      for (std::size_t k = 0; k < idx.size(); k += 3) {
        std::size_t n = std::min<std::size_t>(3, idx.size() - k);
        auto nm = [&](std::size_t q) { return fixlen(names[idx[k + q] - 1], 8); };
        auto vl = [&](std::size_t q) { return L2(XZ(l, idx[k + q])); };
        if (n == 1) {
          fortio::write(nfile6, fmt, {nm(0), vl(0)});
        } else if (n == 2) {
          fortio::write(nfile6, fmt, {nm(0), vl(0), nm(1), vl(1)});
        } else {
          fortio::write(nfile6, fmt, {nm(0), vl(0), nm(1), vl(1), nm(2), vl(2)});
        }
      }
      fortio::write(nfile6, "(1X)");
    } else {
      fortio::write(nfile6, "(8X,'LAMBDA ',A)", {L2(lamz[l - 1])});
    }
    fortio::write(nfile6, "(8X,'VALUES OF T(K) AND V(frac.) ')");
    fortio::write(nfile6, "(8X,'V : ',A,' (-)')", {L3(vz[l - 1])});
    fortio::write(nfile6, "(8X,'T : ',A,' K')", {L3(tz[l - 1])});
    // A zone mixed with retained exhaust gas gets its temperature from the
    // mixing, not from the configuration.
    if (!(optEngine >= 3 && egrz[l - 1] > 0.0)) warn_if_field_cuts(nfile6, reactor(l), "T", tz[l - 1], " K", 11, 4);
    fortio::write(nfile6, "(1X)");
    if (optWall > 0) {
      fortio::write(nfile6, "(8X,'HEAT TRANSFER COEFFICIENT ')");
      fortio::write(nfile6, newton, {l, l + 1, alpha[l]});
      warn_if_field_cuts(nfile6, reactor(l), newton_item(l, l + 1), alpha[l], "", 11, 4);
      fortio::write(nfile6, "(1X)");
    }
    if (optEngine >= 3) {
      fortio::write(nfile6, "(8X,'EGRRAT ',A)", {L2(egrz[l - 1])});
      fortio::write(nfile6, "(1X)");
    }
  }
  fortio::write(nfile6, "(8X,'END DATA FOR REACTORS')");
  fortio::write(nfile6, "(8X,64('*'))");
  fortio::write(nfile6, "(1X)");
}

}  // namespace qelpre
