// Multi-zone set-up: the zone records of a data set and the initial zone
// states (mass fractions, internal energy, volume, density, the running sum
// of n R T and the common pressure).

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "diviva/problem/wall.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/program.h"
#include "qelsim/ranges.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

Mulint mulint;
Locsm locsm;

namespace {

// Largest departure from one of a sum of zone volume fractions that is taken
// for rounding: five significant digits of each value make at most 5E-5 of
// the sum, the rest is room for fractions written by hand with fewer digits.
constexpr double kFractionSumTolerance = 1.0e-3;

[[noreturn]] void mulin1_error() {
  fio::write(iun6, "(15('+'),4X,A38,4X,15('+'))", {"          ERROR in -MULIN1-           "});
  fio::write(iun6, "(15('+'),4X,A38,4X,15('+'))", {"  CANNOT READ FROM FORT.3, CHECK IT   "});
  abnormal_end();
}

// A zone record that is missing or cannot be read.
// The message names the record, the line and what stands there.
void need(IoStat st, int nfile6) {
  if (st == IoStat::ok) return;
  if (st == IoStat::end) fio::write(nfile6, "(6X,'ERROR - INPUT DATA INCOMPLETE')");
  fio::write(nfile6, "(6X,'ERROR - ZONE BLOCK OF THE PROBLEM FILE: ',A)", {diviva::fort3::refusal()});
  mulin1_error();
}

// A heading record of the zone block: a record with other text in its place
// is no zone block.
void expect_heading(int nfile3, int nfile6, const diviva::fort3::Record& record,
                    std::initializer_list<fio::InArg> items = {}) {
  need(diviva::fort3::read(nfile3, record, items), nfile6);
}

// The lines of the zone records of the data set that mulin1 read last, for
// the messages of hormuc (0: not read from the problem file; the single
// zone of option Wall takes the data set's own state).
struct ZoneLines {
  std::string file;
  std::vector<long long> temperature, fractions;  // by zone, 0-based
  long long volume_shares = 0, heat_transfer = 0;
  long long wall = 0;  // the wall record (TS,SV,CH), read by horin1
};
ZoneLines zone_lines;

// The record of a refused zone value and its line, when it was read.
void zone_record(int nfile6, const diviva::fort3::Record& record, long long line) {
  if (line <= 0) return;
  fio::write(nfile6, "(6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,')')",
             {std::string(record.name), line, zone_lines.file});
}
long long zone_line(const std::vector<long long>& lines, int zone) {
  return zone >= 1 && static_cast<std::size_t>(zone) <= lines.size() ? lines[static_cast<std::size_t>(zone - 1)] : 0;
}

[[noreturn]] void hormuc_end(int nfile6) {
  fio::write(nfile6, "(3('   ++++++      ERROR IN HORMUC      ++++++   ',/))");
  abnormal_end();
}

}  // namespace

void mulin1(int nfile3, int nfile6, const int* nopt, const std::string* /*nsymb*/, int nzone, int nspec,
            const double* xu, long long wall_line) {
  const int nz = std::min(nzone, mnzone);  // zones beyond the capacity are read but not kept
  for (int l = 1; l <= mnzone + 1; ++l) mulint.alpha(l) = 0.0;
  mulint.tz0[0] = bpoi.val(3, 1);
  for (int j = 1; j <= nspec; ++j) mulint.x(1, j) = xu[j - 1];
  mulint.vf[0] = 1.0;
  std::vector<double> buf(static_cast<std::size_t>(std::max({nspec, nzone + 1, 1})));
  zone_lines = ZoneLines{};
  zone_lines.file = fio::file_name(nfile3);
  zone_lines.wall = wall_line;

  if (opt::value(nopt, opt::kMulzon) > 0) {
    expect_heading(nfile3, nfile6, diviva::fort3::kZonesHeading);
    for (int l = 1; l <= nzone; ++l) {
      int number = 0;
      expect_heading(nfile3, nfile6, diviva::fort3::kZoneNumber, {number});
      // The zones stand in the order of their numbers: a record with
      // another number is that of no zone in this place.
      if (number != l)
        need(diviva::fort3::out_of_place(nfile3, diviva::fort3::kZoneNumber, 0, fio::write_string("(I2)", {number}),
                                         fio::write_string("(I2)", {l}),
                                         "the zones stand in the order of their numbers, from 1"),
             nfile6);
      double tz = 0.0;
      need(diviva::fort3::read(nfile3, diviva::fort3::kZoneTemperature, {tz}), nfile6);
      zone_lines.temperature.push_back(fio::record_number(nfile3));
      zone_lines.fractions.push_back(fio::record_number(nfile3) + 1);
      need(diviva::fort3::read(nfile3, diviva::fort3::kZoneMoleFractions,
                                {std::span<double>(buf.data(), static_cast<std::size_t>(nspec))}),
           nfile6);
      if (l <= nz) {
        mulint.tz0[static_cast<std::size_t>(l - 1)] = tz;
        for (int j = 1; j <= nspec; ++j) mulint.x(l, j) = buf[static_cast<std::size_t>(j - 1)];
      }
    }
    zone_lines.volume_shares = fio::record_number(nfile3) + 1;
    need(diviva::fort3::read(nfile3, diviva::fort3::kZoneVolumeShares,
                              {std::span<double>(buf.data(), static_cast<std::size_t>(nzone))}),
         nfile6);
    for (int l = 1; l <= nz; ++l) mulint.vf[static_cast<std::size_t>(l - 1)] = buf[static_cast<std::size_t>(l - 1)];
  }
  if (opt::value(nopt, opt::kWall) > 0) {
    zone_lines.heat_transfer = fio::record_number(nfile3) + 1;
    need(diviva::fort3::read(nfile3, diviva::fort3::kZoneHeatTransfer,
                              {std::span<double>(buf.data(), static_cast<std::size_t>(nzone + 1))}),
         nfile6);
    for (int l = 1; l <= nz + 1; ++l) mulint.alpha(l) = buf[static_cast<std::size_t>(l - 1)];
    // The coefficients replace the two constants of the wall record, which
    // carries them once more: CHT1 is the coefficient between the wall and
    // zone 1, and without zones of its own (Mulzon 0) CHT2 that between the
    // single zone and the wall; the zones of Mulzon may give their own in
    // place of CHT2.  A constant of the wall record that is not the
    // coefficient it stands for would be read and used by nothing: refused.
    if (wall_line > 0) {
      const int held = opt::value(nopt, opt::kMulzon) > 0 ? 1 : 2;
      const double cht[2] = {bsurr.cht1, bsurr.cht2};
      const std::vector<fio::FieldPlace> alpha_fields = fio::field_places(diviva::fort3::kZoneHeatTransfer.format);
      const std::string edit = "(" + alpha_fields[0].edit + ")";
      for (int k = 0; k < held; ++k) {
        // The constant as the ALPHA record writes it.
        double rounded = 0.0;
        if (fio::read_string(fio::write_string(edit, {cht[k]}), edit, {rounded}) == IoStat::ok &&
            rounded == mulint.alpha(k + 1))
          continue;
        fio::write(nfile6, "(6X,'ERROR - FILE ',A,': CHT',I1,' =',1PE25.16,' OF THE WALL RECORD IS NOT THE ',"
                           "'COEFFICIENT',I2,' OF THE ALPHA RECORD (',1PE11.4,', LINE',I8,'): THE TWO RECORDS ',"
                           "'CARRY ONE VALUE')",
                   {fio::file_name(nfile3), k + 1, cht[k], k + 1, mulint.alpha(k + 1), zone_lines.heat_transfer});
        const std::vector<fio::FieldPlace> wall_fields = fio::field_places(diviva::fort3::kWall.format);
        fio::write(nfile6, "(6X,'(RECORD ',A,', LINE',I8,' OF FILE ',A,', COLUMNS',I4,'-',I4,')')",
                   {std::string(diviva::fort3::kWall.name), wall_line, fio::file_name(nfile3),
                    wall_fields[static_cast<std::size_t>(2 + k)].first,
                    wall_fields[static_cast<std::size_t>(2 + k)].last});
        mulin1_error();
      }
    }
    bsurr.cht1 = mulint.alpha(1);
    bsurr.cht2 = mulint.alpha(2);
  }
}

void hormuc(int /*ne*/, int nspec, const std::string* nsymb, int& neqr, int multiz, int nfile6, const int* /*nopt*/,
            double time, double* s, const double* /*cint*/) {
  if (boptl.itemp != 0) {
    fio::write(nfile6, "(6X,'ERROR - Multi zone model not available for given',' temperature profile')");
    hormuc_end(nfile6);
  }
  const int nzone = multiz;
  locsm.nzone = nzone;
  if (nzone > mnzone) {
    fio::write(nfile6, "(13('+'),5X,A42,5X,13('+'))", {"INCREASE DIMENSION OF MNAUTO IN \"QELDIM\""});
    fio::write(nfile6, "(13('+'),8X,A5,1X,I4,1X,A21,1X,I4,7X,13('+'))",
               {"NUZ =", nzone, "GREATER THAN MNZONE =", mnzone});
    hormuc_end(nfile6);
  }
  locsm.nspec = nspec;
  double v0 = binit.v0;
  if (spopt1.iengin > 0) {
    double dvdt = 0.0;
    calvol(nfile6, time, v0, dvdt);
  }
  const double p0 = binit.p0;
  if (!(p0 > 0.0) || !(v0 > 0.0)) {
    fio::write(nfile6, "(6X,'ERROR - INITIAL PRESSURE AND VOLUME MUST BE POSITIVE:',2(1PE12.4))", {p0, v0});
    hormuc_end(nfile6);
  }

  // Each zone's values lie within their ranges (ranges.h) before any is
  // used: a negative share beside others that still sum to one ran to
  // negative mole fractions, a share of 0 or 1e-30 and a temperature of
  // 5 K or 1e6 K ended without their cause.
  for (int l = 1; l <= nzone; ++l) {
    const double vf = mulint.vf[static_cast<std::size_t>(l - 1)];
    if (!(vf >= ranges::kLeastVolumeShare && vf <= 1.0)) {
      fio::write(nfile6,
                 "(6X,'ERROR - ZONE',I3,': VOLUME SHARE',1PE12.4,' LIES OUTSIDE ITS RANGE,',1PE11.4,' TO',"
                 "1PE11.4,' OF THE TOTAL VOLUME')",
                 {l, vf, ranges::kLeastVolumeShare, 1.0});
      zone_record(nfile6, diviva::fort3::kZoneVolumeShares, zone_lines.volume_shares + (l - 1) / 5);
      hormuc_end(nfile6);
    }
    const double tz = mulint.tz0[static_cast<std::size_t>(l - 1)];
    if (!(tz >= ranges::kLeastZoneTemperature && tz <= ranges::kMostZoneTemperature)) {
      fio::write(nfile6,
                 "(6X,'ERROR - ZONE',I3,': TEMPERATURE',1PE12.4,' K LIES OUTSIDE THE RANGE OF THE ZONE MODEL,',"
                 "1PE11.4,' K TO',1PE11.4,' K')",
                 {l, tz, ranges::kLeastZoneTemperature, ranges::kMostZoneTemperature});
      zone_record(nfile6, diviva::fort3::kZoneTemperature, zone_line(zone_lines.temperature, l));
      hormuc_end(nfile6);
    }
  }
  // Newton's law between the zones and towards the wall: a negative
  // coefficient made heat flow from the colder zone into the hotter, with
  // success.
  if (boptl.iwall == diviva::kWallConstant) {
    for (int l = 1; l <= nzone + 1; ++l) {
      const double a = mulint.alpha(l);
      if (a >= 0.0 && std::isfinite(a)) continue;
      const std::string between = l == 1         ? std::string("THE WALL AND ZONE  1")
                                  : l > nzone    ? "ZONE " + fio::write_string("(I2)", {nzone}) + " AND THE WALL"
                                                 : "ZONES " + fio::write_string("(I2,' AND',I3)", {l - 1, l});
      fio::write(nfile6,
                 "(6X,'ERROR - HEAT-TRANSFER COEFFICIENT',I3,' (BETWEEN ',A,') IS',1PE12.4,"
                 "' W/(KG K): IT MUST BE FINITE AND NOT NEGATIVE')",
                 {l, between, a});
      zone_record(nfile6, diviva::fort3::kZoneHeatTransfer, zone_lines.heat_transfer + (l - 1) / 5);
      hormuc_end(nfile6);
    }
  }

  // The surroundings take part wherever heat crosses the wall (Newton's law
  // with a coefficient towards the wall, the engine correlations with the
  // engine): a temperature of the surroundings at or below 0 K ran with
  // success.
  {
    const bool newton = boptl.iwall == diviva::kWallConstant &&
                        (mulint.alpha(1) > 0.0 || mulint.alpha(nzone + 1) > 0.0);
    const bool engine = diviva::is_engine_wall_law(boptl.iwall) && spopt1.iengin > 0;
    if ((newton || engine) && !(bsurr.tsurr > 0.0 && std::isfinite(bsurr.tsurr))) {
      fio::write(nfile6,
                 "(6X,'ERROR - TEMPERATURE OF THE SURROUNDINGS TSURR =',1PE11.4,' K: IT MUST BE POSITIVE WHERE ',"
                 "'HEAT CROSSES THE WALL')",
                 {bsurr.tsurr});
      zone_record(nfile6, diviva::fort3::kWall, zone_lines.wall);
      hormuc_end(nfile6);
    }
  }

  // The zone records carry five significant digits, so fractions meant to
  // fill the volume (or to make up a zone's mixture) sum to one only within
  // the rounding of the printed values (three zones of 3.3333E-01 give
  // 0.99999).  The algebraic rows of the zone equations hold at the start
  // only for sums of exactly one: the common pressure G/V_tot - p is off by
  // p0 (sum - 1), the equation of state of each zone by its mole-fraction
  // sum, which a tight tolerance refuses at the first step.  Both are
  // rescaled to one; volume fractions farther from one than rounding can
  // explain were not meant as fractions of the volume.
  double vsum = 0.0;
  for (int l = 1; l <= nzone; ++l) vsum += mulint.vf[static_cast<std::size_t>(l - 1)];
  if (!(std::fabs(vsum - 1.0) <= kFractionSumTolerance)) {
    fio::write(nfile6, "(6X,'ERROR - VOLUME FRACTIONS OF THE ZONES SUM TO',1PE12.4,', NOT 1')", {vsum});
    zone_record(nfile6, diviva::fort3::kZoneVolumeShares, zone_lines.volume_shares);
    hormuc_end(nfile6);
  }
  // The shares read stay as read: the answer check sets the data set up a
  // second time from them, and its range check must see what the first saw.
  for (int l = 1; l <= nzone; ++l) {
    double xsum = 0.0;
    for (int j = 1; j <= nspec; ++j) xsum += mulint.x(l, j);
    // Each zone's mole fractions obey the floor of the single-zone start.
    std::vector<double> xl(static_cast<std::size_t>(nspec));
    for (int j = 1; j <= nspec; ++j) xl[static_cast<std::size_t>(j - 1)] = mulint.x(l, j);
    if (const int i = ranges::first_negative_fraction(xl, xsum); i >= 0) {
      const std::string name = nsymb[i].substr(0, nsymb[i].find_last_not_of(' ') + 1);
      fio::write(nfile6, "(6X,'ERROR - ZONE',I3,': MOLE FRACTION OF SPECIES',I4,' (',A,') IS',1PE12.4,"
                         "': A MOLE FRACTION CANNOT BE NEGATIVE')",
                 {l, i + 1, name, xl[static_cast<std::size_t>(i)]});
      const long long first = zone_line(zone_lines.fractions, l);
      zone_record(nfile6, diviva::fort3::kZoneMoleFractions, first > 0 ? first + i / 5 : 0);
      hormuc_end(nfile6);
    }
    if (!(xsum > 0.0)) continue;  // refused below with the zone's number
    for (int j = 1; j <= nspec; ++j) mulint.x(l, j) /= xsum;
  }

  // Zone states at the common initial pressure.
  std::vector<double> xm(static_cast<std::size_t>(nzone)), rho(static_cast<std::size_t>(nzone)),
      u(static_cast<std::size_t>(nzone)), vz(static_cast<std::size_t>(nzone));
  std::vector<double> cp(static_cast<std::size_t>(nspec)), h(static_cast<std::size_t>(nspec));
  std::vector<double> w(static_cast<std::size_t>(nspec) * static_cast<std::size_t>(nzone));
  for (int l = 1; l <= nzone; ++l) {
    const auto li = static_cast<std::size_t>(l - 1);
    const double t = mulint.tz0[li];
    for (int j = 1; j <= nspec; ++j) binit.xu[static_cast<std::size_t>(j - 1)] = mulint.x(l, j);
    double m = 0.0;
    for (int j = 1; j <= nspec; ++j) m += molar_mass(j) * mulint.x(l, j);
    if (!(t > 0.0) || !(m > 0.0)) {
      fio::write(nfile6, "(6X,'ERROR - ZONE',I3,': TEMPERATURE OR COMPOSITION NOT POSITIVE')", {l});
      zone_record(nfile6, !(t > 0.0) ? diviva::fort3::kZoneTemperature : diviva::fort3::kZoneMoleFractions,
                  zone_line(!(t > 0.0) ? zone_lines.temperature : zone_lines.fractions, l));
      hormuc_end(nfile6);
    }
    const double c = p0 / (rgas * t);
    rho[li] = m * c;
    zone_species_thermo(nspec, t, cp.data(), h.data());
    double hl = 0.0;
    for (int j = 1; j <= nspec; ++j) hl += mulint.x(l, j) * h[static_cast<std::size_t>(j - 1)];
    hl /= m;
    u[li] = hl - p0 / rho[li];
    xm[li] = m;
    for (int j = 1; j <= nspec; ++j) {
      w[li * static_cast<std::size_t>(nspec) + static_cast<std::size_t>(j - 1)] = mulint.x(l, j) * molar_mass(j) / m;
    }
  }
  for (int l = 1; l <= nzone; ++l)
    vz[static_cast<std::size_t>(l - 1)] = mulint.vf[static_cast<std::size_t>(l - 1)] / vsum * v0;

  locsm.ispec = 1;
  locsm.ioff = 0;
  locsm.iu = nspec + 1;
  locsm.iv = nspec + 2;
  locsm.irho = nspec + 3;
  locsm.ig = nspec + 4;
  locsm.ip = nspec + 5;
  locsm.neqr = nspec + 5;
  locsm.nzone = nzone;
  locsm.nspec = nspec;
  neqr = nspec + 5;
  if (static_cast<long long>(neqr) * nzone > mxneed) {
    fio::write(nfile6, "(13('+'),5X,A42,5X,13('+'))", {"DIMENSION OF SOLUTION VECTOR IS TOO SMALL"});
    fio::write(nfile6, "(13('+'),5X,A42,5X,13('+'))", {"INCREASE MNSEN "});
    hormuc_end(nfile6);
  }

  double g = 0.0;
  const diviva::Array2<double> S(s, neqr, nzone);  // S(word, zone)
  for (int l = 1; l <= nzone; ++l) {
    const auto li = static_cast<std::size_t>(l - 1);
    for (int j = 1; j <= nspec; ++j)
      S(j, l) = w[li * static_cast<std::size_t>(nspec) + static_cast<std::size_t>(j - 1)];
    S(locsm.iu, l) = u[li];
    S(locsm.iv, l) = vz[li];
    S(locsm.irho, l) = rho[li];
    g += rho[li] * vz[li] * rgas * mulint.tz0[li] / xm[li];
    S(locsm.ig, l) = g;
    S(locsm.ip, l) = p0;
  }
  forget_zone_evaluations();
}

}  // namespace qelsim
