// The engine on problem files that cannot be meant and on files that cannot
// be written or read: every case ends with a message naming the file and
// the record or field, the ABNORMAL END banner and a non-zero exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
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
// coefficients `alpha` (wall-zone 1, zone 1-zone 2, zone 2-wall).
void with_wall(const std::string& alpha, const std::string& tsurr = " 3.0000E+02") {
  edit(" OPTIONS :    0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0",
       " OPTIONS :    0  0  0  1  0  0  0  0  0  0  0  0  0  0  0  0  1  0  0  0");
  edit(" AT,RT,ST    1.0000E-10  1.0000E-03  1.0000E-11  1.0000E-09  2.0000E-03\n",
       " AT,RT,ST    1.0000E-10  1.0000E-03  1.0000E-11  1.0000E-09  2.0000E-03\n"
       " TS,SV,CH   " + tsurr + "  2.0000E+02  0.0000E+00  1.0000E+00\n");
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
      // columns (a reaction without species, A = 4.48): DASSL crawls with
      // ever smaller steps, which would take hours for one output interval
      // of 1e-5 s.  The first 100000 steps still move at about 4e-11 s; at
      // the mean step of the next 100000 (2e-14 s) the end of the data set
      // would need more than a million steps, which the check of the whole
      // data set sees first.
      {"reaction without species",
       [] {
         edit("     7     3     0     2     1     0    4.4800E+07  0.0000E+00  4.4685E+03",
              "     0     0     0     0     0     0    4.4800E+00  0.0000E+00  4.4685E+00");
       },
       "ERROR - MORE THAN   200000 INTEGRATION STEPS IN THE DATA SET: T = "},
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
