// The engine on problem files that cannot be meant and on files that cannot
// be written or read: every case ends with a message naming the file and
// the record or field, the ABNORMAL END banner and a non-zero exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "support/folders.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// The hydrogen-air problem file (made by qelpre from examples/h2-air; it is
// also a seed of the problem-file fuzz target).
void h2_air_problem() {
  fs::copy_file(fs::path(qelkin::testing::source_dir()) / "tests/fuzz/corpus/qelsim_problem/seed-h2-air", "fort.3",
                fs::copy_options::overwrite_existing);
}

void edit(const std::string& from, const std::string& to) {
  std::string t = read_file("fort.3");
  const auto at = t.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  t.replace(at, from.size(), to);
  write_file("fort.3", t);
}

// The two-zone problem file with option Wall 1, its wall record and the
// coefficients `alpha` (wall-zone 1, zone 1-zone 2, zone 2-wall).  The
// wall record's CHT1 is the first of them, as qelpre writes it (the engine
// refuses a wall record whose CHT1 is not the coefficient of ALPHA).
void with_wall(const std::string& alpha, const std::string& tsurr = " 3.0000E+02") {
  edit(" OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0",
       " OPTIONS :    0  0  0  1  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0");
  edit(" AT,RT,ST    1.0000E-10  1.0000E-03  1.0000E-11  1.0000E-09  2.0000E-03\n",
       " AT,RT,ST    1.0000E-10  1.0000E-03  1.0000E-11  1.0000E-09  2.0000E-03\n"
       " TS,SV,CH   " + tsurr + "  2.0000E+02 " + alpha.substr(0, 11) + "  1.0000E+00\n");
  edit(" V(%)        5.0000E-01  5.0000E-01\n", " V(%)        5.0000E-01  5.0000E-01\n ALPHA      " + alpha + "\n");
}

struct EngineRun {
  int status = -1;
  std::string listing;
};

EngineRun run_qelsim(const std::string& out = "listing.txt") {
  const std::string exe = qelkin::testing::binary_dir() + "/qelsim/qelsim";
  const int rc = std::system((exe + " > " + out + " 2> stderr.txt < /dev/null").c_str());
  EngineRun r;
  r.status = (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
  if (out == "listing.txt") r.listing = read_file("listing.txt");
  return r;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

const std::string kBanner = "0++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++\n";

// What a record of fort.3 holds where a number below the least normal
// double stands.
const std::string kTooSmall =
    "its magnitude is below 2.2E-308, the smallest the program holds (it would be read as 0 or lose digits): write 0, "
    "or a number of 2.2E-308 or more";

struct Case {
  const char* what;
  std::function<void()> spoil;
  std::string message;
};

// The two-zone problem file: zone 1 at 1000 K, zone 2 at 1100 K, each with
// half the volume.
void two_zone_problem() {
  fs::copy_file(fs::path(qelkin::testing::source_dir()) / "tests/fuzz/corpus/qelsim_problem/seed-multizone", "fort.3");
}

// The temperature record of `zone` written as `written` (E11.4).
std::function<void()> zone_temperature(int zone, const std::string& written) {
  return [=] { edit(zone == 1 ? " T(K)     :  1.0000E+03" : " T(K)     :  1.1000E+03", " T(K)     : " + written); };
}

// The volume shares of the two zones written as `written`.
std::function<void()> volume_shares(const std::string& written) {
  return [=] { edit(" V(%)        5.0000E-01  5.0000E-01", " V(%)       " + written); };
}

std::string temperature_refused(int zone, const std::string& shown) {
  return "      ERROR - ZONE  " + std::to_string(zone) + ": TEMPERATURE " + shown +
         " K LIES OUTSIDE THE RANGE OF THE ZONE MODEL, 2.0000E+01 K TO 1.0000E+04 K\n";
}

std::string share_refused(int zone, const std::string& shown) {
  return "      ERROR - ZONE  " + std::to_string(zone) + ": VOLUME SHARE " + shown +
         " LIES OUTSIDE ITS RANGE, 1.0000E-06 TO 1.0000E+00 OF THE TOTAL VOLUME\n";
}

// Runs the engine on the problem file `problem` spoilt as `c` says: it ends
// with c's message and the banner.
void expect_refused(const Case& c, void (*problem)()) {
  SCOPED_TRACE(c.what);
  qelkin::testing::WorkDir wd;
  problem();
  c.spoil();
  const EngineRun r = run_qelsim();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
  EXPECT_TRUE(contains(r.listing, kBanner)) << r.listing;
}

TEST(Hostile, RefusedProblemFilesAndFilesEndWithANamedMessageAndTheBanner) {
  const Case cases[] = {
      {"infinite temperature", [] { edit(" T(K)    :  1.000E+03", " T(K)    :        Inf"); },
       "RECORD T(K) (TEMPERATURE POINT): Record holds '      Inf' in columns 13-21, where its number field stands: a "
       "value that is not finite (Infinity or NaN) stands there (unit = 3, file = 'fort.3', line = 352)"},
      {"NaN end time", [] { edit(" TB,TE,NT    0.0000E+00  1.0000E-03", " TB,TE,NT    0.0000E+00         NaN"); },
       "RECORD TB,TE,NT: Record holds '        NaN' in columns 25-35, where its number field stands: a value that is "
       "not finite (Infinity or NaN) stands there (unit = 3, file = 'fort.3', line = 355)"},
      {"end time 1E11", [] { edit(" TB,TE,NT    0.0000E+00  1.0000E-03", " TB,TE,NT    0.0000E+00  1.0000E+11"); },
       "ERROR - FILE fort.3, RECORD TB,TE,NT: TB = 0.0000E+00 S, TE = 1.0000E+11 S BEYOND 1.0E+10 S"},
      {"output times 1E300", [] { edit("1.0000E-03  1.0000E+02", "1.0000E-03  1.000E+300"); },
       "ERROR - FILE fort.3, RECORD TB,TE,NT: NT = 1.0000+300 OUTPUT TIMES BEYOND 1.0E+06"},
      {"1000 third bodies", [] { edit("    6 THIRD BODIES ", " 1000 THIRD BODIES "); },
       "FILE fort.3, RECORD THIRD-BODY COUNT: NM =       1000 EXCEEDS THE LIMIT OF  999"},
      {"absurd heat capacity", [] { edit(" HL,HH(AR      ) 2.0786E+01", " HL,HH(AR      ) 1.000E+300"); },
       "ERROR - FILE fort.3, THERMODYNAMIC DATA OF SPECIES AR      : ABSURD HEAT CAPACITY"},
      {"negative heat capacity", [] { edit(" HL,HH(AR      ) 2.0786E+01", " HL,HH(AR      )-2.0786E+01"); },
       "ERROR - FILE fort.3, THERMODYNAMIC DATA OF SPECIES AR      : NEGATIVE HEAT CAPACITY CP/R = -2.500E+00"},
      {"fort.8 is a directory", [] { fs::create_directory("fort.8"); },
       "ERROR - FILE fort.8 CANNOT BE OPENED ON UNIT  8\n      Cannot open file 'fort.8': Is a directory"},
      {"disk full under fort.18", [] { fs::create_symlink("/dev/full", "fort.18"); },
       "ERROR - FILE fort.18 CANNOT BE WRITTEN: No space left on device"},
      {"Center with TProfile 2",
       [] {
         edit(" OPTIONS :    0  0  0", " OPTIONS :    0  2  0");
         edit(" OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0",
              " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0  0");
       },
       "ERROR - THE EXOTHERMIC CENTRE (OPTION CENTER) CANNOT BE COMBINED WITH THE\n      DETONATION MODEL (OPTION TPROFILE = 2)"},
      // A reaction record shifted one column: its first species field is
      // empty.  It was read as species slot 0 with an exponent cut short,
      // and DASSL crawled until the check of the whole data set stopped it
      // after 200000 steps; the record is now refused where it is read.
      {"reaction record shifted one column",
       [] {
         edit("     7     3     0     2     1     0    4.4800E+07  0.0000E+00  4.4685E+03",
              "      7     3     0     2     1     0    4.4800E+07  0.0000E+00  4.4685E+0");
       },
       "RECORD REACTION: Record holds '     ' in columns 2-6, where its whole-number field stands: no number"},
      // The values that shifted record was read as, written in their
      // columns (a reaction without species, A = 4.48): DASSL crawled with
      // ever smaller steps, until the check of the whole data set stopped
      // it after 200000 steps (timeloop_test holds that check).  The four
      // pointer triples of the reaction (HO2, H, O2, H2) still stand: the
      // slots and the pointers are now held against each other where they
      // are read, and the count of the triples is refused with its place.
      {"reaction without species",
       [] {
         edit("     7     3     0     2     1     0    4.4800E+07  0.0000E+00  4.4685E+03",
              "     0     0     0     0     0     0    4.4800E+00  0.0000E+00  4.4685E+00");
       },
       "RECORD POINTER COUNT: Record holds '  190' in columns 1-5 where '  186' belongs: the reaction pointers are "
       "the species' net changes in the reactions that the slots of the REACTION records make, species by species "
       "(unit = 3, file = 'fort.3', line = 283)"},
      // A negative pre-exponential factor of a reaction whose fitted reverse
      // keeps its positive one: both run the same way, and the run ended
      // with the success banner and mole fractions of O2 and H2O below -0.1
      // once the equilibrium constant that vanished at the integrators' trial
      // states no longer ended it.  The pair is refused.
      {"negative pre-exponential factor",
       [] {
         edit("     8     5     0     7     6     0    1.7000E+12", "     8     5     0     7     6     0   -1.7000E+12");
       },
       "      ERROR - FILE fort.3: REACTION   51 AND ITS REVERSE   52 HAVE PRE-EXPONENTIAL FACTORS OF OPPOSITE SIGN "
       "(-1.7000E+12 AND 3.8826E+12): NO EQUILIBRIUM BETWEEN THEM\n"},
      // A molar mass of 0 gave Infinity and NaN in fort.28 and the success
      // banner; a negative one NaN.
      {"molar mass 0", [] { edit(" XMOL        2.0158000000000E-03", " XMOL        0.0000000000000E+00"); },
       "      ERROR - FILE fort.3, MOLAR MASSES ( XMOL): SPECIES    1 (H2) HAS  0.0000E+00 KG/MOL: A MOLAR MASS MUST "
       "BE POSITIVE\n"},
      {"negative molar mass",
       [] { edit("  2.8013400000000E-02  3.9948000000000E-02", " -2.8013400000000E-02  3.9948000000000E-02"); },
       "      ERROR - FILE fort.3, MOLAR MASSES ( XMOL): SPECIES    9 (N2) HAS -2.8013E-02 KG/MOL: A MOLAR MASS MUST "
       "BE POSITIVE\n"},
      // A molar mass of 1E-320 (read as the nearest double, 9.9999E-321)
      // passed the check of its sign and gave 65 Infinity values in fort.28
      // with the success banner.  A number below the least normal double
      // is no number the program reads: refused at its record.
      {"molar mass far below that of hydrogen",
       [] { edit(" XMOL        2.0158000000000E-03", " XMOL        1.0000000000000-320"); },
       "       RECORD XMOL (MOLAR MASSES): Record holds ' 1.0000000000000-320' in columns 13-32, where its number "
       "field stands: " + kTooSmall + " (unit = 3, file = 'fort.3', line = 7)"},
      // Only the sum of the mole fractions was checked: a negative one
      // started the run with a negative concentration.
      {"negative initial mole fraction",
       [] {
         edit(" XU          2.9585798816568E-01  1.4792899408284E-01  0.0000000000000E+00",
              " XU          2.9585798816568E-01  1.4792899408284E-01 -1.0000000000000E-01");
       },
       "      ERROR - FILE fort.3, INITIAL MOLE FRACTIONS ( XU): SPECIES    3 (H) HAS -1.0000E-01: A MOLE FRACTION "
       "CANNOT BE NEGATIVE\n"},
      {"relative volume 0", [] { edit(" V(REL.) :  1.000E+00", " V(REL.) :  0.000E+00"); },
       "      ERROR - FILE fort.3, RELATIVE VOLUME V(REL.) OF POINT   1 (AT TIME 0.0000E+00 S) IS  0.0000E+00: IT MUST "
       "BE POSITIVE\n"},
      // A positive point below the least normal number (or a temperature
      // below 1 K) gave Infinity concentrations with the success banner.
      {"relative volume 1E-320",
       [] {
         edit(" V(REL.) :  1.000E+00", " V(REL.) :  1.000-320");
       },
       "      ERROR - RECORD OF THE PROBLEM FILE CANNOT BE READ: RECORD V(REL.) (VOLUME POINT): Record holds "
       "'1.000-320' in columns 13-21, where its number field stands: " + kTooSmall +
           " (unit = 3, file = 'fort.3', line = 351)"},
      {"temperature 1E-320",
       [] {
         edit(" T(K)    :  1.000E+03", " T(K)    :  1.000-320");
       },
       "      ERROR - RECORD OF THE PROBLEM FILE CANNOT BE READ: RECORD T(K) (TEMPERATURE POINT): Record holds "
       "'1.000-320' in columns 13-21, where its number field stands: " + kTooSmall +
           " (unit = 3, file = 'fort.3', line = 352)"},
      // The single zone starts within the temperatures of the zones: at 5 K
      // it ran with success, where a zone was refused; at 1E+05 K the
      // equilibrium constants were Infinity.  A pressure of 1E-300 bar ended
      // with a state that was no longer finite (CODE -98), without cause.
      {"temperature 5 K", [] { edit(" T(K)    :  1.000E+03", " T(K)    :  5.000E+00"); },
       "      ERROR - FILE fort.3, TEMPERATURE T(K) OF POINT   1 (AT TIME 0.0000E+00 S) IS  5.0000E+00: IT MUST "
       "BE AT LEAST 2.0000E+01\n"},
      {"temperature 1E+05 K", [] { edit(" T(K)    :  1.000E+03", " T(K)    :  1.000E+05"); },
       "      ERROR - FILE fort.3, TEMPERATURE T(K) OF POINT   1 (AT TIME 0.0000E+00 S) IS  1.0000E+05: IT MUST "
       "BE AT MOST 1.0000E+04\n"},
      {"pressure 1E-300 bar", [] { edit(" P(PA)   :  1.013E+05", " P(PA)   :  1.000-295"); },
       "      ERROR - FILE fort.3, PRESSURE P(PA) OF POINT   1 (AT TIME 0.0000E+00 S) IS  1.0000-295: IT MUST "
       "BE AT LEAST 1.0000E-95\n"},
      {"fort.3 is a directory",
       [] {
         fs::remove("fort.3");
         fs::create_directory("fort.3");
       },
       "ERROR - PROBLEM FILE fort.3 CANNOT BE OPENED\n      Cannot open file 'fort.3': Is a directory"},
  };
  for (const Case& c : cases) expect_refused(c, h2_air_problem);
}

// The zones of the multi-zone model start under the floors of the single
// zone, and each zone value within its range.  A negative mole fraction, a
// temperature of 1E-320 K, 1 K, 5 K or 1E+06 K in a zone record ended in an
// integrator failure without a word on its cause (CODE -10 at T = 0); a
// negative volume share whose shares still sum to one ran to 12.7 K and
// negative mole fractions, a share of 0 changed the zone's mass by -Inf %,
// and one of 1E-30 gave a field of asterisks, each with success.
TEST(Hostile, ZoneRecordsBelowThePhysicalFloorsAreRefusedNamingTheZone) {
  const Case cases[] = {
      {"negative mole fraction in zone 1",
       [] {
         edit(" 0.0000E+00  0.0000E+00  0.0000E+00  5.5621E-01  0.0000E+00\n REACTOR 2",
              " 0.0000E+00 -1.0000E-04  0.0000E+00  5.5621E-01  0.0000E+00\n REACTOR 2");
       },
       "      ERROR - ZONE  1: MOLE FRACTION OF SPECIES   7 (HO2) IS -1.0000E-04: A MOLE FRACTION CANNOT BE "
       "NEGATIVE\n"},
      {"temperature 1E-320 in zone 2", zone_temperature(2, " 1.0000-320"),
       "      ERROR - ZONE BLOCK OF THE PROBLEM FILE: RECORD T(K) (ZONE TEMPERATURE): Record holds ' 1.0000-320' in "
       "columns 13-23, where its number field stands: " + kTooSmall + " (unit = 3, file = 'fort.3', line = 363)"},
      {"temperature 1 K in zone 2", zone_temperature(2, " 1.0000E+00"), temperature_refused(2, " 1.0000E+00")},
      {"temperature 5 K in zone 1", zone_temperature(1, " 5.0000E+00"), temperature_refused(1, " 5.0000E+00")},
      {"temperature 1E+06 K in zone 2", zone_temperature(2, " 1.0000E+06"), temperature_refused(2, " 1.0000E+06")},
      {"negative temperature in zone 1", zone_temperature(1, "-1.0000E+03"), temperature_refused(1, "-1.0000E+03")},
      {"negative volume share, the shares summing to 1", volume_shares("-5.0000E-01  1.5000E+00"),
       share_refused(1, "-5.0000E-01")},
      {"volume share 0", volume_shares(" 1.0000E+00  0.0000E+00"), share_refused(2, " 0.0000E+00")},
      {"volume share 1E-30", volume_shares(" 1.0000E-30  1.0000E+00"), share_refused(1, " 1.0000E-30")},
      // A negative coefficient of Newton's law made heat flow from the
      // colder zone into the hotter, with success.
      {"negative coefficient between the zones", [] { with_wall(" 0.0000E+00 -1.0000E+03  0.0000E+00"); },
       "      ERROR - HEAT-TRANSFER COEFFICIENT  2 (BETWEEN ZONES  1 AND  2) IS -1.0000E+03 W/(KG K): IT MUST BE FINITE "
       "AND NOT NEGATIVE\n"},
      {"negative coefficient towards the wall", [] { with_wall(" 0.0000E+00  1.0000E+03 -1.0000E+00"); },
       "      ERROR - HEAT-TRANSFER COEFFICIENT  3 (BETWEEN ZONE  2 AND THE WALL) IS -1.0000E+00 W/(KG K): IT MUST BE "
       "FINITE AND NOT NEGATIVE\n"},
      // Surroundings at or below 0 K, where heat crosses the wall, ran with
      // success.
      {"surroundings below 0 K", [] { with_wall(" 0.0000E+00  1.0000E+03  1.0000E+03", "-3.0000E+02"); },
       "      ERROR - TEMPERATURE OF THE SURROUNDINGS TSURR =-3.0000E+02 K: IT MUST BE POSITIVE WHERE HEAT CROSSES THE "
       "WALL\n"},
      {"surroundings at 0 K", [] { with_wall(" 1.0000E+03  0.0000E+00  0.0000E+00", " 0.0000E+00"); },
       "      ERROR - TEMPERATURE OF THE SURROUNDINGS TSURR = 0.0000E+00 K: IT MUST BE POSITIVE WHERE HEAT CROSSES THE "
       "WALL\n"},
  };
  for (const Case& c : cases) expect_refused(c, two_zone_problem);
}

// A refused zone value is followed by its record and its line of fort.3
// (lines 358-366 of the two-zone file: REACTOR 1, its T(K) and XU records,
// REACTOR 2, ..., the V(%) record; with the wall the TS,SV,CH record before
// them moves them one line on).
TEST(Hostile, RefusedZoneValuesNameTheirRecordAndLine) {
  auto at = [](const char* record, int line) {
    return std::string("      (RECORD ") + record + ", LINE     " + std::to_string(line) + " OF FILE fort.3)\n";
  };
  const Case cases[] = {
      {"negative mole fraction in zone 1",
       [] {
         edit(" 0.0000E+00  0.0000E+00  0.0000E+00  5.5621E-01  0.0000E+00\n REACTOR 2",
              " 0.0000E+00 -1.0000E-04  0.0000E+00  5.5621E-01  0.0000E+00\n REACTOR 2");
       },
       "NEGATIVE\n" + at("XU (ZONE MOLE FRACTIONS)", 361)},
      {"temperature 5 K in zone 2", zone_temperature(2, " 5.0000E+00"),
       temperature_refused(2, " 5.0000E+00") + at("T(K) (ZONE TEMPERATURE)", 363)},
      {"volume share 0", volume_shares(" 1.0000E+00  0.0000E+00"),
       share_refused(2, " 0.0000E+00") + at("V(%) (ZONE VOLUME SHARES)", 366)},
      {"volume shares summing to 0.9", volume_shares(" 4.0000E-01  5.0000E-01"),
       "      ERROR - VOLUME FRACTIONS OF THE ZONES SUM TO  9.0000E-01, NOT 1\n" + at("V(%) (ZONE VOLUME SHARES)", 366)},
      {"negative coefficient between the zones", [] { with_wall(" 0.0000E+00 -1.0000E+03  0.0000E+00"); },
       "AND NOT NEGATIVE\n" + at("ALPHA (ZONE HEAT TRANSFER)", 368)},
      // The wall record, after the tolerances (line 357).  Before, the
      // refusal named no line.
      {"surroundings below 0 K", [] { with_wall(" 0.0000E+00  1.0000E+03  1.0000E+03", "-3.0000E+02"); },
       "HEAT CROSSES THE WALL\n" + at("TS,SV,CH (WALL)", 357)},
  };
  for (const Case& c : cases) expect_refused(c, two_zone_problem);
}

// Option combinations that no model runs, on a problem file qelpre did not
// make: the two-zone file with the detonation model, a temperature profile
// or local sensitivities ran as if the option were absent (status 0, the
// same results), and the single zone with LSens. and no marked reaction
// computed no sensitivity without a word.
TEST(Hostile, CombinationsThatNoModelRunsAreRefusedBeforeTheFirstDataSet) {
  const std::string zones1 = " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0";
  const std::string profile_zones =
      "      ERROR - THE MULTI-ZONE, WALL AND ENGINE MODELS (OPTIONS MULZON, WALL, ENGINE)\n"
      "      FOLLOW NO TEMPERATURE PROFILE AND HAVE NO DETONATION MODEL (OPTION TPROFILE)\n";
  const Case zone_cases[] = {
      {"detonation model with zones",
       [=] { edit(zones1, " OPTIONS :    0  2  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0"); },
       profile_zones},
      {"temperature profile with zones",
       [=] { edit(zones1, " OPTIONS :    0  1  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0"); },
       profile_zones},
      {"local sensitivities with zones",
       [=] { edit(zones1, " OPTIONS :    0  0  0  0  0  0  0  0  0  0  1  0  0  0  0  0  1  0  0  0"); },
       "      ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE\n"
       "      SINGLE-ZONE MODEL (NOT THE MULTI-ZONE, WALL OR ENGINE MODELS)\n"},
  };
  for (const Case& c : zone_cases) expect_refused(c, two_zone_problem);
  const std::string single = " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1 99  0  0";
  const Case single_cases[] = {
      {"local sensitivities without a marked reaction",
       [=] { edit(single, " OPTIONS :    0  0  0  0  0  0  0  0  0  0  1  0  0  0  0  0  1 99  0  0"); },
       "      ERROR - FILE fort.3, OPTION LSENS. = 1 ASKS FOR THE SENSITIVITIES TO THE MARKED REACTIONS,\n"
       "      AND NO REACTION OF THE MECHANISM IS MARKED\n"
       "      (RECORD OPTIONS, LINE       1 OF FILE fort.3)\n"},
      {"global sensitivities of the detonation",
       [=] { edit(single, " OPTIONS :    0  2  0  0  0  0  0  0  0  1  0  0  0  0  0  0  1 99  0  0"); },
       "      ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) IS NOT AVAILABLE\n"
       "      FOR THE DETONATION MODEL (OPTION TPROFILE = 2)\n"},
  };
  // With TProfile 1 and no species flagged, LSens., GSens. and ISens. 1
  // have nothing to follow (the temperature is prescribed).
  const auto no_flags = [](const std::string& options) {
    return [=] {
      edit(" OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1 99  0  0", options);
      edit(" SPEC. Flags     1  1  0  0  1  1  0  0  0  0", " SPEC. Flags     0  0  0  0  0  0  0  0  0  0");
    };
  };
  const std::string flagged =
      " COMPUTES THE SENSITIVITIES OF THE FLAGGED SPECIES,\n"
      "      AND NO SPECIES IS FLAGGED (WITH TPROFILE 1 THE TEMPERATURE IS NOT ONE OF THEM)\n"
      "      (RECORD SPEC. FLAGS OF FILE fort.3)\n";
  const Case unflagged_cases[] = {
      {"global sensitivities without a flagged species",
       no_flags(" OPTIONS :    0  1  0  0  0  0  0  0  0  1  0  0  0  0  0  0  1 99  0  0"),
       "      ERROR - FILE fort.3, OPTION GSENS. = 1" + flagged},
      {"initial-value sensitivities without a flagged species",
       no_flags(" OPTIONS :    0  1  0  0  0  0  0  0  1  0  0  0  0  0  0  0  1 99  0  0"),
       "      ERROR - FILE fort.3, OPTION ISENS. = 1" + flagged},
  };
  for (const Case& c : single_cases) expect_refused(c, h2_air_problem);
  for (const Case& c : unflagged_cases) expect_refused(c, h2_air_problem);
}

// The records that carry a name or a number of their own are held against
// their place: the thermodynamic fits follow the species names, the
// transport fits the species numbers, the efficiency records the names of
// the third bodies, the zone records the zone numbers.  Each of these was
// taken by its position and the name or number read by nothing (the OH and
// H2O fits swapped, each with its name, gave no ignition with success; a
// zone record numbered 72 ran byte-identical).  The lines and columns are
// counted from the layout of the seed files (lines 19-48 the fits of the
// ten species, 335-346 the six efficiency records; the transport records
// of the transport seed from line 5, 10 species; the zones from line 358).
std::string place(const std::string& record, const std::string& holds, const std::string& columns,
                  const std::string& belongs) {
  return "RECORD " + record + ": Record holds '" + holds + "' in columns " + columns + " where '" + belongs +
         "' belongs: ";
}
std::string at_line(int line) { return "(unit = 3, file = 'fort.3', line = " + std::to_string(line) + ")"; }

// The three lines of the record that begins with `head`.
std::string record_lines(const std::string& t, const std::string& head) {
  const auto at = t.find(head);
  auto end = at;
  for (int i = 0; i < 3; ++i) end = t.find('\n', end) + 1;
  return t.substr(at, end - at);
}

void swap_records(const std::string& a, const std::string& b) {
  std::string t = read_file("fort.3");
  const std::string ra = record_lines(t, a), rb = record_lines(t, b);
  t.replace(t.find(ra), ra.size(), std::string(ra.size(), '\x01'));
  t.replace(t.find(rb), rb.size(), ra);
  t.replace(t.find(std::string(ra.size(), '\x01')), ra.size(), rb);
  write_file("fort.3", t);
}

void transport_problem() {
  fs::copy_file(fs::path(qelkin::testing::source_dir()) / "tests/fuzz/corpus/qelsim_problem/seed-h2-air-transport", "fort.3");
}
void wall_problem() {
  fs::copy_file(fs::path(qelkin::testing::source_dir()) / "tests/fuzz/corpus/qelsim_problem/seed-wall", "fort.3");
}

TEST(Hostile, ANameOrNumberThatIsNotThatOfItsPlaceIsRefusedWithItsPlace) {
  const Case h2_air_cases[] = {
      {"the fits of OH and H2O swapped, each with its name",
       [] { swap_records(" HL,HH(OH      )", " HL,HH(H2O     )"); },
       place("HL,HH (THERMODYNAMIC FITS)", "H2O     ", "8-15", "OH      ") +
           "the thermodynamic fits follow the species names (NSYMB) in their order " + at_line(31)},
      {"the fits of OH renamed XY", [] { edit(" HL,HH(OH      )", " HL,HH(XY      )"); },
       place("HL,HH (THERMODYNAMIC FITS)", "XY      ", "8-15", "OH      ") + "the thermodynamic fits"},
      {"the efficiencies of M' named M''", [] { edit(" EFF.M'      2.4000E+00", " EFF.M''     2.4000E+00"); },
       place("EFF. (THIRD-BODY EFFICIENCIES)", "M'' ", "6-9", "M'  ") +
           "the efficiency records stand in the order of the third bodies"},
  };
  for (const Case& c : h2_air_cases) expect_refused(c, h2_air_problem);
  const Case transport_cases[] = {
      {"conductivity fit numbered 8 in the place of species 7",
       [] { edit(" XLAM(   7) -7.7459E+00", " XLAM(   8) -7.7459E+00"); },
       place("XLAM (CONDUCTIVITY FIT)", "   8", "7-10", "   7") +
           "the records stand in the order of the species names (NSYMB), one per species or pair of species " +
           at_line(25)},
      {"viscosity fit numbered 1 in the place of species 9", [] { edit(" ETA (   9) -2.0513E+01", " ETA (   1) -2.0513E+01"); },
       place("ETA (VISCOSITY FIT)", "   1", "7-10", "   9")},
      {"diffusion fit of the pair 9, 4 in the place of 9, 3", [] { edit(" D(   9   3)-1.3239E+01", " D(   9   4)-1.3239E+01"); },
       place("D (DIFFUSION FIT)", "   4", "8-11", "   3")},
  };
  for (const Case& c : transport_cases) expect_refused(c, transport_problem);
  const Case zone_cases[] = {
      {"zone record numbered 72", [] { edit(" REACTOR 2:", " REACTOR72:"); },
       place("REACTOR (ZONE NUMBER)", "72", "9-10", " 2") +
           "the zones stand in the order of their numbers, from 1 " + at_line(362)},
  };
  for (const Case& c : zone_cases) expect_refused(c, two_zone_problem);
}

// The slots of a reaction and the pointer triples are held against each
// other and the composition of the species: a slot changed from O to H in
// reaction 5 (O + H2 -> OH + H, lines 67-70), which made a reaction that
// does not keep its atoms, and a coefficient of the first triple (H2 in
// reaction 5, line 284) changed from -1 to -2 both ran.  So did values of a
// reaction that its type code reads nowhere (the extra values and the
// fall-off data of an Arrhenius reaction) and an inert count (line 334)
// other than that of the species in no reaction; and the constant CHT1 of
// the wall record (line 357) was replaced by the coefficient of the ALPHA
// record (line 358) without a word.
TEST(Hostile, ReactionRecordsThatDisagreeWithEachOtherAreRefusedWithTheirPlace) {
  const Case cases[] = {
      {"reaction 5 from H in the slot of O",
       [] { edit("     4     1     0     5     3     0    3.8700E-02", "     3     1     0     5     3     0    3.8700E-02"); },
       " FILE fort.3, REACTION     5: ELEMENTS NOT BALANCED (ATOMS OF EDUCTS -> PRODUCTS:  H   3.000 ->   2.000"
       "  O   0.000 ->   1.000): A SLOT NAMES ANOTHER SPECIES THAN THE REACTION'S\n"
       "       (RECORD REACTION, LINE      67 OF FILE fort.3, COLUMNS   2-  36)\n"},
      {"pointer coefficient -2 for -1", [] { edit("      1    5   -1      1    6    1", "      1    5   -2      1    6    1"); },
       "RECORD REACTION POINTERS: item 3 holds -2 in columns 13-17 where -1 belongs: the reaction pointers are the "
       "species' net changes in the reactions that the slots of the REACTION records make, species by species " +
           at_line(284)},
      {"pointer count 191 for 190", [] { edit("  190 REACTION POINTERS", "  191 REACTION POINTERS"); },
       place("POINTER COUNT", "  191", "1-5", "  190")},
      {"extra value of an Arrhenius reaction",
       [] {
         edit("    3.8700E-02  2.7000E+00  2.6192E+04\n     0                                   0.000E+00",
              "    3.8700E-02  2.7000E+00  2.6192E+04\n     0                                   1.000E+00");
       },
       "RECORD REACTION: Record holds '  1.000E+00' in columns 40-50, a field that carries no value: 0 stands there " +
           at_line(68)},
      {"fall-off value of an Arrhenius reaction",
       [] {
         edit("    3.8700E-02  2.7000E+00  2.6192E+04\n     0                                   0.000E+00   0.000E+00"
              "   0.000E+00\n                          0.0000E+00",
              "    3.8700E-02  2.7000E+00  2.6192E+04\n     0                                   0.000E+00   0.000E+00"
              "   0.000E+00\n                          1.0000E+00");
       },
       "RECORD FALL-OFF DATA: Record holds ' 1.0000E+00' in columns 26-36, a field that carries no value: 0 stands "
       "there " +
           at_line(69)},
      {"one inert species where every species reacts", [] { edit("    0 INERT SPECIES", "    1 INERT SPECIES"); },
       place("INERT SPECIES", "    1", "1-5", "    0") + "the count of the species that stand in no reaction " +
           at_line(334)},
      // Refusals that named no line before.
      {"slot index 78", [] { edit("    12     4     4    12     2     0", "    78     4     4    12     2     0"); },
       " REACTION     1: SLOT INDEX      78 OUTSIDE 0 ..    17\n"
       "       (RECORD REACTION, LINE      51 OF FILE fort.3, COLUMNS   2-   6)\n"},
      {"absurd heat capacity", [] { edit(" HL,HH(AR      ) 2.0786E+01", " HL,HH(AR      ) 1.000E+300"); },
       "ABSURD HEAT CAPACITY CP/R =  1.203+299 AT T =    280.0 K\n"
       "      (RECORD HL,HH (THERMODYNAMIC FITS), LOW-RANGE COEFFICIENTS: LINE      46, COLUMNS  17-  75 AND LINE"
       "      47, COLUMNS   1-  23 OF FILE fort.3)\n"},
  };
  for (const Case& c : cases) expect_refused(c, h2_air_problem);
  const Case wall_cases[] = {
      {"CHT1 of the wall record other than the coefficient of the ALPHA record",
       [] { edit(" TS,SV,CH    3.0000E+02  2.0000E+02  1.0000E+05", " TS,SV,CH    3.0000E+02  2.0000E+02  2.0000E+05"); },
       "      ERROR - FILE fort.3: CHT1 =   2.0000000000000000E+05 OF THE WALL RECORD IS NOT THE COEFFICIENT 1 OF THE "
       "ALPHA RECORD ( 1.0000E+05, LINE     358): THE TWO RECORDS CARRY ONE VALUE\n"
       "      (RECORD TS,SV,CH (WALL), LINE     357 OF FILE fort.3, COLUMNS  37-  47)\n"},
      {"CHT2 of the wall record other than the coefficient of the ALPHA record",
       [] {
         edit(" TS,SV,CH    3.0000E+02  2.0000E+02  1.0000E+05  0.0000E+00",
              " TS,SV,CH    3.0000E+02  2.0000E+02  1.0000E+05  5.0000E+00");
       },
       "CHT2 =   5.0000000000000000E+00 OF THE WALL RECORD IS NOT THE COEFFICIENT 2 OF THE ALPHA RECORD ( 0.0000E+00"},
  };
  for (const Case& c : wall_cases) expect_refused(c, wall_problem);
}

// Every option of the problem file is checked through the option table
// that qelpre uses (diviva/problem/options.h), and its refusal names the
// OPTIONS record, the line (20 options a line) and the columns of the value
// (13-15 for the first of a line, three columns each).  Before, Wall 7 or
// 99 ran as no wall, Center -1 as Center 0, Wall -1 was refused at the
// next record with a text about that record, and the refusals of the other
// options named no place.  The values are one beyond each end of the
// ranges that docs/configuration.md gives.
TEST(Hostile, EveryOptionOutOfItsRangeIsRefusedAtItsColumns) {
  struct Out {
    int option;
    const char* name;
    int value;
  };
  const Out outs[] = {
      {1, "VPROFILE", 2},  {1, "VPROFILE", -1},  {2, "TPROFILE", 3},   {3, "RESFILE", 4},   {4, "WALL", 7},
      {4, "WALL", 99},     {4, "WALL", -1},      {4, "WALL", 6},       {5, "ENGINE", 4},    {7, "STATE", 2},
      {9, "ISENS.", 3},    {10, "GSENS.", 2},    {11, "LSENS.", 3},    {12, "STOMECH", 5},  {13, "ILDM", 4},
  {14, "MANPAR", 3},    {15, "TABLES", -1},   {16, "PLOTS", -1},   {17, "MOLE", 3},
      {18, "TIGNIT.", -1}, {19, "LOGAPLOT", 2},  {21, "TRANSP.", 2},   {22, "NOX", 2},      {23, "FUEL", 2},
      {24, "INMAN", 2},    {25, "THETA", 3},     {26, "LALOOP", 4},    {27, "MANSENS", 2},  {28, "TGILM", 2},
      {29, "JACUSED", 4},  {30, "LOCJAC--", 2},  {31, "ORDILDM", 2},   {32, "MULZON", -1},  {33, "UPDVERT-", 3},
      {34, "REVSIM--", 2}, {35, "COMPLX", 2},    {36, "CENTER", -1},   {36, "CENTER", 4},   {38, "NOMECH.", 2},
      {39, "OUTPUT", 5},   {40, "TSO", 2},
  };
  for (const Out& o : outs) {
    char value[8];
    std::snprintf(value, sizeof value, "%3d", o.value);
    const int line = 1 + (o.option - 1) / 20;
    const int first = 13 + 3 * ((o.option - 1) % 20);
    char where[120];
    std::snprintf(where, sizeof where, "      (RECORD OPTIONS, LINE%8d OF FILE fort.3, COLUMNS%4d-%4d)\n", line, first,
                  first + 2);
    char head[120];
    std::snprintf(head, sizeof head, "      ERROR - OPTION %s =%4d IS NO VALUE OF THE OPTION\n", o.name, o.value);
    const Case c{o.name,
                 [=] {
                   std::string t = read_file("fort.3");
                   std::size_t at = 0;
                   for (int l = 1; l < line; ++l) at = t.find('\n', at) + 1;
                   t.replace(at + static_cast<std::size_t>(first - 1), 3, value);
                   write_file("fort.3", t);
                 },
                 std::string(head)};
    expect_refused(c, h2_air_problem);
    // The place follows the line of the values.
    qelkin::testing::WorkDir wd;
    h2_air_problem();
    c.spoil();
    const EngineRun r = run_qelsim();
    const auto at = r.listing.find(head);
    if (at == std::string::npos) {
      ADD_FAILURE() << o.name << " " << o.value << " not refused\n" << r.listing;
      continue;
    }
    const auto next = r.listing.find('\n', r.listing.find('\n', at) + 1) + 1;
    EXPECT_EQ(r.listing.substr(next, std::strlen(where)), where) << o.name << " " << o.value << "\n" << r.listing;
  }
}

// A combination that no model runs names the place of each of its options
// that is set, as the LSens. check beside it names the OPTIONS record.
TEST(Hostile, RefusedCombinationsNameTheColumnsOfTheirOptions) {
  const Case cases[] = {
      {"Center with TProfile 2",
       [] {
         edit(" OPTIONS :    0  0  0", " OPTIONS :    0  2  0");
         edit(" OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0",
              " OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0  0");
       },
       "      DETONATION MODEL (OPTION TPROFILE = 2)\n"
       "      (RECORD OPTIONS, LINE       2 OF FILE fort.3, COLUMNS  58-  60)\n"
       "      (RECORD OPTIONS, LINE       1 OF FILE fort.3, COLUMNS  16-  18)\n"},
      {"LSens. with GSens.",
       [] {
         edit(" OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0",
              " OPTIONS :    0  0  0  0  0  0  0  0  0  1  1  0");
       },
       "ERROR - OPTIONS LSEN,GSEN INCOMPATIBLE\n"
       "      (RECORD OPTIONS, LINE       1 OF FILE fort.3, COLUMNS  43-  45)\n"
       "      (RECORD OPTIONS, LINE       1 OF FILE fort.3, COLUMNS  40-  42)\n"},
  };
  for (const Case& c : cases) expect_refused(c, h2_air_problem);
}

// The edges of the ranges are taken, and the zones run.
TEST(Hostile, ZoneValuesAtTheEdgesOfTheirRangesRun) {
  const Case cases[] = {
      {"temperature 20 K in zone 2", zone_temperature(2, " 2.0000E+01"), ""},
      {"temperature 1E+04 K in zone 2", zone_temperature(2, " 1.0000E+04"), ""},
      {"volume share 1E-06", volume_shares(" 1.0000E-06  1.0000E+00"), ""},
      {"coefficients 0 and positive", [] { with_wall(" 0.0000E+00  1.0000E+03  0.0000E+00"); }, ""},
      // No heat crosses the wall: the surroundings are not used.
      {"surroundings below 0 K, no heat to the wall",
       [] { with_wall(" 0.0000E+00  1.0000E+03  0.0000E+00", "-3.0000E+02"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    two_zone_problem();
    c.spoil();
    const EngineRun r = run_qelsim();
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_TRUE(contains(r.listing, "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL")) << r.listing;
    EXPECT_FALSE(contains(r.listing, "ERROR")) << r.listing;
  }
}

// Hydrogen-air from thousands of kelvin at hundreds to thousands of bar:
// H2 dissociates at once, and the radicals that start at zero with a zero
// derivative meet rates near 1E+12 mol/(m**3 s) in the first step.  The
// columns of the difference Jacobian for them once came out zero, and the
// runs ended at T = 0 with DASSL's singular iteration matrix (CODE -8).
TEST(Hostile, StartsFarFromEquilibriumRun) {
  const struct {
    const char *p, *t;
  } starts[] = {{"1.000E+08", "8.000E+03"}, {"1.000E+09", "5.000E+03"}, {"3.000E+09", "3.000E+03"}};
  for (const auto& start : starts) {
    SCOPED_TRACE(std::string("P ") + start.p + " Pa, T " + start.t + " K");
    qelkin::testing::WorkDir wd;
    h2_air_problem();
    edit(" P(PA)   :  1.013E+05 ", std::string(" P(PA)   :  ") + start.p + " ");
    edit(" T(K)    :  1.000E+03 ", std::string(" T(K)    :  ") + start.t + " ");
    const EngineRun r = run_qelsim();
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_TRUE(contains(r.listing, "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL")) << r.listing;
    EXPECT_FALSE(contains(r.listing, "INTEGRATION FAILED")) << r.listing;
  }
}

// The preprocessor stopped in its conditions step: the problem file ends
// after the species flags of its header.  Nothing is computed, and that is
// no success.
TEST(Hostile, AProblemFileWithoutADataSetIsAFailure) {
  qelkin::testing::WorkDir wd;
  h2_air_problem();
  std::string t = read_file("fort.3");
  const auto flags = t.find(" SPEC. Flags");
  ASSERT_NE(flags, std::string::npos);
  t.erase(t.find('\n', flags) + 1);
  write_file("fort.3", t);
  const EngineRun r = run_qelsim();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, "      ERROR - PROBLEM FILE fort.3 HOLDS NO DATA SET AFTER ITS HEADER\n" + kBanner))
      << r.listing;
  EXPECT_FALSE(contains(r.listing, "CONGRATULATION")) << r.listing;
  EXPECT_FALSE(contains(r.listing, "CALCULATION FOR DATA SET")) << r.listing;
}

TEST(Hostile, AListingThatCannotBeWrittenEndsNonZero) {
  qelkin::testing::WorkDir wd;
  h2_air_problem();
  const EngineRun r = run_qelsim("/dev/full");
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(contains(read_file("stderr.txt"), "Cannot write to standard output: No space left on device"));
}

}  // namespace
