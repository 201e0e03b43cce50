// Hydrogen-air of the example folder at the edges of a study, run through
// the built preprocessor and engine: a hot start whose temperature dips
// before it rises or only falls, low pressures, LIMEX at trial states where
// an equilibrium constant vanishes, and the fitted reverse rates against the
// equilibrium constant computed by hand from the NASA polynomials.  The
// ignition delays of the independent chemistry library quoted here were
// computed with the same mechanism and data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::read_file;

const std::string kBin = qelkin::testing::binary_dir();
const std::string& kSuccess = qelkin::testing::kSuccessBanner;
const fs::path kExample = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";

using qelkin::testing::run_program;

bool built() { return fs::exists(kBin + "/qelpre/qelpre") && fs::exists(kBin + "/qelsim/qelsim"); }

// The example's configuration with other options and condition lines (each
// replaces the line of its keyword or is added to the block).
struct Study {
  std::string options = "TIGN   99/MOLE     /";
  std::vector<std::string> conditions;
};

std::string configuration(const Study& s) {
  return qelkin::testing::edited_configuration(read_file(kExample / "fort.2"), s.options, s.conditions);
}

struct Outcome : qelkin::testing::ProgramsRun {
  double tign = -1.0;  // from fort.777, -1 without a line
};

// Runs both programs in a fresh working directory.
Outcome run_study(const Study& s) {
  qelkin::testing::WorkDir wd;
  Outcome o{qelkin::testing::run_programs(kExample, configuration(s))};
  if (o.pre != 0) return o;
  if (fs::exists("fort.777")) {
    std::istringstream list(read_file("fort.777"));
    std::string head, line;
    std::getline(list, head);
    if (std::getline(list, line)) o.tign = std::stod(line.substr(0, 11));
  }
  return o;
}

std::string line(const char* key, const char* value) { return qelkin::testing::item_line(key, value); }

void expect_success(const Outcome& o) {
  EXPECT_EQ(o.pre, 0) << o.listing;
  EXPECT_EQ(o.sim, 0) << o.listing;
  EXPECT_NE(o.listing.find(kSuccess), std::string::npos) << o.listing;
}

// ---- Ignition delay of a hot mixture ------------------------------------------------

// At 2800 K and 10 bar the temperature dips by 3.8 K (the endothermic
// start) before it rises by some hundred kelvin; at 2500 K and 1 bar the
// same at tight tolerances.  The independent library gives 1.003e-7 s and
// 1.21e-6 s from the rise; the dip's tangent gave 1.12e-9 s and 9.65e-9 s.
TEST(HotIgnition, TheRiseIsTheIgnitionNotTheDipBeforeIt) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  struct Case {
    std::vector<std::string> conditions;
    double peer;
  };
  const Case cases[] = {
      {{line("T", "2800."), line("P", "10."), line("TEND", "2.0E-5"), line("NT", "20."), line("RTOL", "1.0E-6")},
       1.003e-7},
      {{line("T", "2500."), line("P", "1.0"), line("TEND", "2.0E-5"), line("NT", "20."), line("RTOL", "1.0E-8"),
        line("ATOL", "1.0E-20")},
       1.21e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conditions[0]);
    const Outcome o = run_study({.conditions = c.conditions});
    expect_success(o);
    EXPECT_NEAR(o.tign, c.peer, 0.03 * c.peer) << o.listing;
  }
}

// From 3500 K at 1 bar the mixture dissociates: its temperature falls to
// about 3380 K within 1e-5 s and never rises.  That is no ignition: the
// listing says the profile did not give one, and the ignition-delay list
// gets no line (the steepest fall gave 3.83e-7 s).
TEST(HotIgnition, ATemperatureThatOnlyFallsIsNoIgnition) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const Outcome o =
      run_study({.conditions = {line("T", "3500."), line("P", "1.0"), line("TEND", "1.0E-5"), line("NT", "20.")}});
  expect_success(o);
  EXPECT_EQ(o.tign, -1.0);
  EXPECT_EQ(o.listing.find("t(ign) ="), std::string::npos) << o.listing;
  EXPECT_NE(o.listing.find(" T (K)   profile not good for t(ign) determination  ==> increase t(end)"),
            std::string::npos)
      << o.listing;
}

// ---- Low pressures ----------------------------------------------------------------

// At 1e-3 and 0.01 bar the concentrations are a thousandth and a hundredth
// of those at 1 bar: an absolute tolerance that does not scale with them
// let DASSL ignite 7 % and 5 % early (0.124 s against 0.1327 s of the
// independent library).  DASSL, LIMEX and the library now agree.
TEST(LowPressure, DasslAndLimexAgreeWithTheIndependentLibrary) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  struct Case {
    const char* p;
    const char* tend;
    double peer;
  };
  for (const Case& c : {Case{"1.0E-3", "1.", 0.1327}, Case{"1.0E-2", "0.1", 1.345e-2}}) {
    SCOPED_TRACE(c.p);
    const std::vector<std::string> cond = {line("P", c.p), line("TEND", c.tend), line("RTOL", "1.0E-8")};
    const Outcome dassl = run_study({.conditions = cond});
    const Outcome limex = run_study({.options = "TIGN   99/MOLE     /EXTR    1/", .conditions = cond});
    expect_success(dassl);
    expect_success(limex);
    EXPECT_NEAR(dassl.tign, limex.tign, 0.011 * limex.tign);
    // Three digits in the list: 1 % and the rounding of the last digit.
    EXPECT_NEAR(dassl.tign, c.peer, 0.015 * c.peer);
    // The listing says what the tolerances apply to.
    EXPECT_NE(dassl.listing.find("TOLERANCES: RTOL 1.000E-08 ON EVERY COMPONENT, ATOL"), std::string::npos)
        << dassl.listing;
  }
}

// ---- LIMEX at trial states -----------------------------------------------------------

// With the reverse rates from the equilibrium constant (RevSim), LIMEX
// evaluates stages at the temperature floor of 10 K, where the equilibrium
// constant of H + O2 = O + OH underflows: the run ended with "ERROR IN
// -REVREA-".  Such a stage is rejected and the step shortened; the run ends
// with the ignition delay of DASSL and of the independent library (8.849e-4 s
// at 1100 K, 8.841e-3 s at 1000 K).
TEST(TrialStates, AVanishingEquilibriumConstantRejectsTheStageNotTheRun) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  struct Case {
    const char* t;
    const char* rtol;
    double peer;
  };
  for (const Case& c : {Case{"1100.", "1.0E-4", 8.849e-4}, Case{"1000.", "1.0E-3", 8.841e-3}}) {
    SCOPED_TRACE(c.t);
    const std::vector<std::string> cond = {line("T", c.t), line("P", "10."), line("TEND", "2.0E-2"),
                                           line("RTOL", c.rtol)};
    const Outcome limex = run_study({.options = "TIGN   99/MOLE     /EXTR    1/REVS     /", .conditions = cond});
    const Outcome dassl = run_study({.options = "TIGN   99/MOLE     /REVS     /", .conditions = cond});
    expect_success(limex);
    expect_success(dassl);
    EXPECT_EQ(limex.listing.find("ERROR IN -REVREA-"), std::string::npos);
    EXPECT_NEAR(limex.tign, dassl.tign, 0.02 * dassl.tign);
    EXPECT_NEAR(limex.tign, c.peer, 0.03 * c.peer);
  }
}

// A rejected stage shortens its own step only.  LIMEX kept a quarter of the
// failed substep as the bound of every later step: one stage rejected during
// the ignition held the steps in the equilibrium behind it near 1e-6 s, and
// the run stopped after 4000 steps ("MORE THAN NSTMAX=4000"), a third of the
// way to TEND.  Cases that stopped so, RTOL 1e-4 (ATOL: none is the default
// 1e-10 mol/m^3); each ends with the ignition delay of DASSL within 2 %.
struct LimexCase {
  const char* t;
  const char* p;
  const char* atol;  // nullptr: the default
  const char* name;
};
void PrintTo(const LimexCase& c, std::ostream* os) { *os << c.name; }

class LimexAfterARejectedStage : public ::testing::TestWithParam<LimexCase> {};

TEST_P(LimexAfterARejectedStage, RunsToTheEndWithTheIgnitionDelayOfDassl) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const LimexCase& c = GetParam();
  std::vector<std::string> cond = {line("T", c.t), line("P", c.p), line("TEND", "2.0E-2"), line("RTOL", "1.0E-4")};
  if (c.atol != nullptr) cond.push_back(line("ATOL", c.atol));
  const Outcome limex = run_study({.options = "TIGN   99/MOLE     /EXTR    1/REVS     /", .conditions = cond});
  const Outcome dassl = run_study({.options = "TIGN   99/MOLE     /REVS     /", .conditions = cond});
  expect_success(limex);
  expect_success(dassl);
  EXPECT_EQ(limex.listing.find("NSTMAX"), std::string::npos) << limex.listing;
  EXPECT_EQ(limex.listing.find("ERROR IN -REVREA-"), std::string::npos);
  ASSERT_GT(dassl.tign, 0.0) << dassl.listing;
  EXPECT_NEAR(limex.tign, dassl.tign, 0.02 * dassl.tign);
}

INSTANTIATE_TEST_SUITE_P(HydrogenAir, LimexAfterARejectedStage,
                         ::testing::Values(LimexCase{"1000.", "20.", nullptr, "P20bar_T1000K"},
                                           LimexCase{"1100.", "20.", nullptr, "P20bar_T1100K"},
                                           LimexCase{"1000.", "20.", "1.0E-11", "P20bar_T1000K_Atol1em11"},
                                           LimexCase{"1100.", "10.", "1.0E-12", "P10bar_T1100K_Atol1em12"}),
                         [](const ::testing::TestParamInfo<LimexCase>& i) { return std::string(i.param.name); });

// ---- Fitted reverse rates --------------------------------------------------------------

// NASA polynomials of fort.9: per species the temperature limits and the
// high and low coefficient sets.
struct Nasa {
  double tlow = 0, thigh = 0, tmid = 0;
  double hi[7] = {}, lo[7] = {};
};

std::map<std::string, Nasa> read_nasa(const std::string& text) {
  std::map<std::string, Nasa> out;
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("****", 0) != 0 && !l.empty()) lines.push_back(l);
  }
  for (std::size_t i = 0; i + 3 < lines.size(); i += 4) {
    Nasa n;
    std::istringstream lim(lines[i].substr(44));
    lim >> n.tlow >> n.thigh >> n.tmid;
    std::vector<double> v;
    for (int k = 1; k <= 3; ++k) {
      for (std::size_t p = 0; p + 15 <= lines[i + k].size() && v.size() < 14; p += 15) {
        v.push_back(std::stod(lines[i + k].substr(p, 15)));
      }
    }
    for (int k = 0; k < 7; ++k) {
      n.hi[k] = v[static_cast<std::size_t>(k)];
      n.lo[k] = v[static_cast<std::size_t>(7 + k)];
    }
    std::string name = lines[i].substr(0, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    out[name] = n;
  }
  return out;
}

// g/(R T) of a species: h/(R T) - s/R from the polynomials.
double g_over_rt(const Nasa& n, double t) {
  const double* a = t > n.tmid ? n.hi : n.lo;
  const double h = a[0] + a[1] * t / 2 + a[2] * t * t / 3 + a[3] * t * t * t / 4 + a[4] * t * t * t * t / 5 + a[5] / t;
  const double s = a[0] * std::log(t) + a[1] * t + a[2] * t * t / 2 + a[3] * t * t * t / 3 + a[4] * t * t * t * t / 4 +
                   a[6];
  return h - s;
}

// The reaction records of fort.3: the six slots, A (SI), b, E (J/mol), the
// type code; and the pair flags.
struct Record {
  int slot[6] = {};
  double a = 0, b = 0, e = 0;
  int type = 0;
};

void read_mechanism(const std::string& fort3, std::vector<Record>& rec, std::vector<int>& pair) {
  std::istringstream in(fort3);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("ELEMENTARY REACTIONS") == std::string::npos) ++i;
  const int nr = std::stoi(lines[i]);
  i += 2;
  for (int r = 0; r < nr; ++r, i += 4) {
    Record x;
    std::istringstream l1(lines[i]), l2(lines[i + 1]);
    for (int& s : x.slot) l1 >> s;
    l1 >> x.a >> x.b >> x.e;
    l2 >> x.type;
    rec.push_back(x);
  }
  for (; i < lines.size(); ++i) {
    if (lines[i].rfind(" IREVER", 0) != 0) continue;
    std::istringstream flags(lines[i].substr(12));
    for (int f; flags >> f;) pair.push_back(f);
  }
}

// Departure k_r K_c / k_f - 1 of the fitted reverse R + 1 of reaction R
// (0-based) at temperature T, with K_c by hand: exp(-dG/RT) (R T / 1 bar)^-dn.
double departure_by_hand(const std::vector<Record>& rec, int r, const std::vector<std::string>& species,
                         const std::map<std::string, Nasa>& nasa, double t) {
  const double rgas = 8.314462618;
  double dg = 0.0;
  int dn = 0;
  for (int j = 0; j < 6; ++j) {
    const int s = rec[static_cast<std::size_t>(r)].slot[j];
    if (s < 1 || s > static_cast<int>(species.size())) continue;
    const int sign = j < 3 ? -1 : 1;
    dg += sign * g_over_rt(nasa.at(species[static_cast<std::size_t>(s - 1)]), t);
    dn += sign;
  }
  const double kc = std::exp(-dg) * std::pow(rgas * t / 1e5, -dn);
  auto k = [&](const Record& x) { return x.a * std::pow(t, x.b) * std::exp(-x.e / (rgas * t)); };
  return k(rec[static_cast<std::size_t>(r + 1)]) * kc / k(rec[static_cast<std::size_t>(r)]) - 1.0;
}

// The two-point fit of the reverse rates is exact at its upper temperature
// (2500 K) and departs in between: at 1000 K the reverse of H + H2O2 = HO2
// + H2 runs 18 % fast, which made the ignition at 10 bar 9 % early.  The
// listing names every fitted reverse whose departure at the initial
// temperature exceeds 5 %, with the departure computed here by hand; with
// RevSim, or at 2500 K, it names none.
TEST(FittedReverseRates, TheListingNamesThoseFarFromEquilibrium) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const std::vector<std::string> species = {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "H2O2", "N2", "AR"};
  const auto nasa = read_nasa(read_file(kExample / "fort.9"));
  ASSERT_EQ(nasa.size(), species.size());
  struct Case {
    const char* options;
    double t;
    int warnings;  // -1: as computed by hand
  };
  for (const Case& c : {Case{"TIGN   99/MOLE     /", 1000.0, -1}, Case{"TIGN   99/MOLE     /", 2500.0, 0},
                        Case{"TIGN   99/MOLE     /REVS     /", 1000.0, 0}}) {
    SCOPED_TRACE(std::string(c.options) + std::to_string(c.t));
    qelkin::testing::WorkDir wd;
    for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(kExample / f, f);
    char temp[16];
    std::snprintf(temp, sizeof temp, "%.0f.", c.t);
    qelkin::testing::write_file(
        "fort.2", configuration({.options = c.options,
                                 .conditions = {line("T", temp), line("P", "10."), line("TEND", "1.0E-7"),
                                                line("NT", "1.")}}));
    ASSERT_EQ(run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
    ASSERT_EQ(run_program("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
    const std::string listing = read_file("sim.txt");
    std::vector<Record> rec;
    std::vector<int> pair;
    read_mechanism(read_file("fort.3"), rec, pair);
    ASSERT_EQ(pair.size(), rec.size());
    int of_pairs = 0, found = 0;  // warnings naming the reverse of a fitted pair; all warnings
    for (std::size_t at = listing.find("WARNING - REVERSE RATE OF REACTION"); at != std::string::npos;
         at = listing.find("WARNING - REVERSE RATE OF REACTION", at + 1)) {
      ++found;
    }
    for (int r = 0; r + 1 < static_cast<int>(rec.size()); ++r) {
      const auto& f = rec[static_cast<std::size_t>(r)];
      const auto& b = rec[static_cast<std::size_t>(r + 1)];
      if (pair[static_cast<std::size_t>(r)] != 2 || pair[static_cast<std::size_t>(r + 1)] != 3 || f.type != 0 ||
          b.type != 0)
        continue;
      const double d = departure_by_hand(rec, r, species, nasa, c.t);
      char head[64];
      std::snprintf(head, sizeof head, "WARNING - REVERSE RATE OF REACTION%5d", r + 2);
      const std::size_t at = listing.find(head);
      if (at != std::string::npos) ++of_pairs;
      // The engine takes the polynomials from the problem file, with five
      // digits, and its gas constant is 8.3143: the departures by hand agree
      // within 0.3 of a percentage point.
      if (std::abs(d) > 0.053) {
        ASSERT_NE(at, std::string::npos) << head << " " << d << "\n" << listing;
        EXPECT_NEAR(std::stod(listing.substr(at + std::strlen(head), 8)), 100.0 * d, 0.3) << head;
      } else if (std::abs(d) < 0.047) {
        EXPECT_EQ(at, std::string::npos) << head << " " << d;
      }
    }
    if (c.warnings >= 0) {
      EXPECT_EQ(found, c.warnings) << listing;
    } else {
      EXPECT_EQ(found, of_pairs);
      // Among them the reverse of H + H2O2 = HO2 + H2 (reactions 37 and
      // 38), 17.6 % fast by hand.
      EXPECT_NE(listing.find("WARNING - REVERSE RATE OF REACTION   38    17.6 % OFF THE EQUILIBRIUM AT  1000.0 K: "
                             "HO2 + H2 -> H2O2 + H"),
                std::string::npos)
          << listing;
      EXPECT_NE(listing.find("OPTION RevSim TAKES EVERY REVERSE RATE FROM THE EQUILIBRIUM CONSTANT"), std::string::npos);
    }
  }
}

// A pair of one-way reactions written in the mechanism is the mechanism's
// own: its reverse is not fitted, and its departure from the equilibrium
// constant is no fault of the preprocessor.  Here H2O + O2 -> H2O2 + O and
// its reverse, written at 1e13 both, are far from it; the listing names the
// fitted reverses as before and not this pair, and with RevSim, where
// nothing is fitted, no reverse at all (it gave a warning per written pair).
TEST(FittedReverseRates, PairsWrittenInTheMechanismAreNotNamed) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  for (const char* options : {"TIGN   99/MOLE     /", "TIGN   99/MOLE     /REVS     /"}) {
    SCOPED_TRACE(options);
    qelkin::testing::WorkDir wd;
    fs::copy_file(kExample / "fort.9", "fort.9");
    std::string mech = read_file(kExample / "fort.4");
    const auto end = mech.find("\nEND\n");
    ASSERT_NE(end, std::string::npos);
    mech.insert(end + 1,
                "H2O     +O2      >H2O2    +O                  1.000E+13 0.0000    0.0000\n"
                "H2O2    +O       >H2O     +O2                 1.000E+13 0.0000    0.0000\n");
    qelkin::testing::write_file("fort.4", mech);
    qelkin::testing::write_file(
        "fort.2", configuration({.options = options,
                                 .conditions = {line("P", "10."), line("TEND", "1.0E-7"), line("NT", "1.")}}));
    ASSERT_EQ(run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
    const std::string pre = read_file("pre.txt");
    // Still a pair of the mechanism listing: reactions 59 and 60.
    EXPECT_NE(pre.find("(  59,  60)"), std::string::npos) << pre;
    ASSERT_EQ(run_program("qelsim/qelsim", "sim.txt"), 0) << read_file("sim.txt");
    const std::string listing = read_file("sim.txt");
    EXPECT_EQ(listing.find("WARNING - REVERSE RATE OF REACTION   60"), std::string::npos) << listing;
    if (std::string(options).find("REVS") != std::string::npos) {
      EXPECT_EQ(listing.find("WARNING - REVERSE RATE"), std::string::npos) << listing;
    } else {
      EXPECT_NE(listing.find("WARNING - REVERSE RATE OF REACTION   38"), std::string::npos) << listing;
    }
  }
}

}  // namespace

// ---- An equilibrium constant that vanishes at an accepted state -----------------------

// With option RevSim the reverse rates come from the equilibrium constant.
// A slipped exponent in the a6 of HO2 in fort.9 (E+07 for E+02) makes its
// free energy absurd and the constant of every reaction with HO2 0 at the
// start.  The run ends with "ERROR IN -REVREA-" as before; the lines before
// it name the reaction, HO2 and the lines of its record in fort.9: the
// record starts on line 27, its upper range's a6 stands on line 29 (first
// field), its lower range's on line 30 (sixth field); the start at 1000 K
// takes the lower range (up to the switch at 1000 K), at 1200 K the upper.
struct SlippedThermo {
  const char* name;
  int line;           // of fort.9 with the slip
  const char* value;  // as it stands there
  const char* t;      // start temperature
  const char* lines;  // the record's lines the message names
};
void PrintTo(const SlippedThermo& c, std::ostream* os) { *os << c.name; }

class VanishingEquilibriumConstant : public ::testing::TestWithParam<SlippedThermo> {};

TEST_P(VanishingEquilibriumConstant, NamesTheReactionTheSpeciesAndItsRecord) {
  if (!built()) GTEST_SKIP() << "qelpre and qelsim have not been built";
  const SlippedThermo& c = GetParam();
  qelkin::testing::WorkDir wd;
  std::istringstream in(read_file(kExample / "fort.9"));
  std::string thermo, text;
  for (int n = 1; std::getline(in, text); ++n) {
    if (n == c.line) {
      const std::size_t at = text.find(c.value);
      EXPECT_NE(at, std::string::npos) << text;
      if (at != std::string::npos) text[at + std::strlen(c.value) - 1] = '7';  // E+02 -> E+07
    }
    thermo += text + "\n";
  }
  fs::create_directory("data");
  fs::copy_file(kExample / "fort.4", "data/fort.4");
  qelkin::testing::write_file("data/fort.9", thermo);
  const Outcome o{qelkin::testing::run_programs(
      "data", configuration({.options = "TIGN   99/MOLE     /REVS     /", .conditions = {line("T", c.t)}}))};
  ASSERT_EQ(o.pre, 0) << o.listing;
  EXPECT_NE(o.sim, 0);
  const std::size_t revrea = o.listing.find("ERROR IN -REVREA-");
  ASSERT_NE(revrea, std::string::npos) << o.listing;
  const std::size_t named = o.listing.find("ERROR - THE EQUILIBRIUM CONSTANT OF REACTION");
  ASSERT_NE(named, std::string::npos) << o.listing;
  EXPECT_LT(named, revrea);
  const std::string message = o.listing.substr(named, revrea - named);
  const std::size_t open = message.find('('), close = message.find(')');
  ASSERT_NE(close, std::string::npos) << message;
  EXPECT_NE(message.substr(open, close - open).find("HO2"), std::string::npos) << message;
  EXPECT_NE(message.find("THE LARGEST TERM: HO2,"), std::string::npos) << message;
  EXPECT_NE(message.find("RECORD OF HO2 IN FILE fort.9: LINE      27,"), std::string::npos) << message;
  EXPECT_NE(message.find(c.lines), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    HO2, VanishingEquilibriumConstant,
    ::testing::Values(SlippedThermo{"LowerRange", 30, "2.94808040E+02", "1000.", "ON LINES      29 AND      30:"},
                      SlippedThermo{"UpperRange", 29, "1.11856713E+02", "1200.", "ON LINES      28 AND      29:"}),
    [](const ::testing::TestParamInfo<SlippedThermo>& i) { return std::string(i.param.name); });
