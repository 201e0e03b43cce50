// Reverse-reaction fit, third-body efficiencies and complex reactions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mechanism_support.h"
#include "qelpre/input/mechorder.h"
#include "qelpre/input/mechwalk.h"
#include "support/capture.h"

namespace {

using namespace mechtest;

// The position in this list, counted from 1, is the species number used throughout the tests: H2
// 1, O2 2, H 3, O 4, OH 5, H2O 6, HO2 7, N2 8, AR 9. Changing the order breaks the numbers typed
// in the reverse fits, the efficiencies and the NUMS records.
const std::vector<std::string> kSpecies = {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "N2", "AR"};

// ---- Reverse-reaction fit -------------------------------------------------------

// Equilibrium constant in concentration units (mol/cm3), computed here
// straight from the NASA polynomials of the table.
double kc_reference(const std::vector<std::pair<const char*, int>>& species, double t, double sw = 1000.0) {
  // Sums the Gibbs energy of reaction in J/mol, with nu negative for educts and positive for
  // products. Each name must stand in nasa_table(): one that is absent adds nothing to dg but
  // still counts in dn.
  double dg = 0.0;
  int dn = 0;
  for (const auto& [name, nu] : species) {
    for (const Nasa& n : nasa_table()) {
      if (std::string(n.name) != name) continue;
      // At exactly t = sw the upper range is taken, so a caller that checks at a switch
      // temperature must pass the right sw.
      const auto& c = t < sw ? n.low : n.high;
      // Enthalpy divided by the gas constant, in kelvin: the integral of the heat-capacity
      // polynomial plus the sixth coefficient. The entropy below uses the same five coefficients
      // and the seventh as its constant.
      const double h = c[0] * t + c[1] * t * t / 2 + c[2] * t * t * t / 3 + c[3] * std::pow(t, 4) / 4 +
                       c[4] * std::pow(t, 5) / 5 + c[5];
      const double s = c[0] * std::log(t) + c[1] * t + c[2] * t * t / 2 + c[3] * t * t * t / 3 +
                       c[4] * std::pow(t, 4) / 4 + c[6];
      dg += nu * 8.3143 * (h - t * s);
    }
    dn += nu;
  }
  // The exponential is the constant in terms of pressure in bar; 83.143 bar cm3/(mol K) times t
  // turns it into concentrations. For H + H = H2, dn is -1, so at 1000 K the value is multiplied
  // by 83143 cm3/mol.
  return std::exp(-dg / (8.3143 * t)) / std::pow(83.143 * t, dn);
}

// The reverse rate that inimrp returns, with its listing. The code starts at -99 and is handed
// over as the initial value, so a call that leaves it unset shows up in the comparison.
struct Fit {
  double a = 0, b = 0, e = 0;
  std::array<double, 3> ext{};
  int code = -99;
  std::string listing;
  // The rate coefficient at temperature t, with e in J/mol; the tests compare this with the
  // forward rate divided by the equilibrium constant.
  double k(double t) const { return a * std::pow(t, b) * std::exp(-e / (8.3143 * t)); }
};

// srt holds the numbers of up to three educts and then three products, 0 for an empty place. The
// old listing is removed first, so f.listing holds only what this one call wrote.
Fit fit(Species& sp, const std::array<int, 6>& srt, double a, double b, double e, int code = 0) {
  std::remove("fort.16");
  int rec[12] = {};
  for (int k = 0; k < 6; ++k) rec[k] = srt[static_cast<std::size_t>(k)];
  // The extra values 7, 8 and 9000 are distinct, so a test can tell a copied set from the zeros
  // that the reverse law starts with.
  const qelpre::RateLaw forward{.a = a, .b = b, .e = e, .ext = {7.0, 8.0, 9000.0}, .iarrh = code};
  Fit f;
  qelpre::RateLaw reverse{.ext = f.ext, .iarrh = f.code};
  bool ok = true;
  qelpre::inimrp(sp.ns, kList, forward, sp.thermo(), rec, reverse, ok, 0, 0, 0);
  f.a = reverse.a;
  f.b = reverse.b;
  f.e = reverse.e;
  f.ext = reverse.ext;
  f.code = reverse.iarrh;
  // The unit is closed before the file is read, so that the listing is complete on disk.
  fortio::close(kList);
  f.listing = read_file("fort.16");
  return f;
}

class ReverseFit : public qelkin::testing::InWorkDir {
 protected:
  // Indices: H2 1, O2 2, H 3, O 4, OH 5.
  Species sp{kSpecies};
  // Each species has three consecutive values in hinf, the lower limit first and the switch
  // temperature second. Species 2 therefore uses indices 3 and 4. The lower limit is stored 20 K
  // down: 300 becomes 280.
  void set_limits(int i, double lower, double sw) {
    sp.hinf[static_cast<std::size_t>(3 * (i - 1))] = lower - 20.0;
    sp.hinf[static_cast<std::size_t>(3 * (i - 1) + 1)] = sw;
  }
};

// The exponent b is taken over unchanged, which leaves A and E to be fitted. Two unknowns can meet
// the exact reverse rate at two temperatures, here 680 and 2500 K, and in general nowhere else;
// the check at 580 K relies on that.
TEST_F(ReverseFit, AgreesWithForwardOverKcAtTheWindowEnds) {
  for (int i = 1; i <= 9; ++i) set_limits(i, 300.0, 1000.0);  // lower limit 280 K after the shift
  const double a = 2.65e16, b = -0.6707, e = 71299.5;
  Fit f = fit(sp, {3, 2, 0, 5, 4, 0}, a, b, e);  // H + O2 = OH + O
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.b, b);
  // The exact reverse rate: forward rate over Kc. Educts enter with -1 and products with 1, as Kc
  // belongs to the forward direction.
  auto kr = [&](double t) {
    return a * std::pow(t, b) * std::exp(-e / (8.3143 * t)) / kc_reference({{"H", -1}, {"O2", -1}, {"OH", 1}, {"O", 1}}, t);
  };
  EXPECT_NEAR(f.k(680.0) / kr(680.0), 1.0, 1e-9);
  EXPECT_NEAR(f.k(2500.0) / kr(2500.0), 1.0, 1e-9);
  // A window from the data's own lower limit would have been 580 K.
  EXPECT_GT(std::abs(f.k(580.0) / kr(580.0) - 1.0), 1e-6);
  EXPECT_EQ(f.listing, "");
}

TEST_F(ReverseFit, SmallerSwitchTemperatureClosesTheWindow) {
  for (int i = 1; i <= 9; ++i) set_limits(i, 300.0, 1000.0);
  // One species now switches at 1400 K, the others at 1000 K. The upper end stays at 2500 K, 1500
  // K above the smaller value; 1400 would have moved it to 2900 K.
  set_limits(2, 300.0, 1400.0);  // O2
  const double a = 5.0e13, b = 2.0, e = 30000.0;
  Fit f = fit(sp, {3, 2, 0, 5, 4, 0}, a, b, e);
  EXPECT_EQ(f.b, 2.0);
  // The reference still switches all species at 1000 K. That does no harm here, as 680 K lies
  // below and 2500 K above both switch temperatures.
  auto kr = [&](double t) {
    return a * std::pow(t, b) * std::exp(-e / (8.3143 * t)) / kc_reference({{"H", -1}, {"O2", -1}, {"OH", 1}, {"O", 1}}, t);
  };
  EXPECT_NEAR(f.k(680.0) / kr(680.0), 1.0, 1e-9);
  EXPECT_NEAR(f.k(2500.0) / kr(2500.0), 1.0, 1e-9);
}

// With all species switching at 5000 K the upper end is 6500 K, and the lower end is expected at
// 1000 K instead of 680 K.
TEST_F(ReverseFit, HighWindowRaisesTheLowerEnd) {
  for (int i = 1; i <= 9; ++i) set_limits(i, 300.0, 5000.0);  // TO = 6500 K > 6000 K
  const double a = 1.0e14, b = 0.0, e = 10000.0;
  Fit f = fit(sp, {5, 1, 0, 6, 3, 0}, a, b, e);  // OH + H2 = H2O + H
  auto kr = [&](double t) {
    // The 5000 must be passed on: with the default of 1000 the check at 1000 K would take the
    // upper polynomials, while the fit uses the lower ones there.
    return a * std::exp(-e / (8.3143 * t)) / kc_reference({{"OH", -1}, {"H2", -1}, {"H2O", 1}, {"H", 1}}, t, 5000.0);
  };
  EXPECT_NEAR(f.k(1000.0) / kr(1000.0), 1.0, 1e-9);
  EXPECT_NEAR(f.k(6500.0) / kr(6500.0), 1.0, 1e-9);
}

TEST_F(ReverseFit, ThirdBodiesAndMoleChangeEnterOnlyThroughTheSpecies) {
  for (int i = 1; i <= 9; ++i) set_limits(i, 300.0, 1000.0);
  const double a = 1.0e18, b = -1.0, e = 0.0;
  // Number 10, one above the nine species, stands for M. It appears on both sides and cancels, so
  // the reference holds only H with -2 and H2 with 1, a mole change of -1.
  Fit f = fit(sp, {10, 3, 3, 10, 1, 0}, a, b, e);  // H + H + M = H2 + M
  auto kr = [&](double t) { return a * std::pow(t, b) / kc_reference({{"H", -2}, {"H2", 1}}, t); };
  EXPECT_NEAR(f.k(680.0) / kr(680.0), 1.0, 1e-9);
  EXPECT_NEAR(f.k(2500.0) / kr(2500.0), 1.0, 1e-9);
}

TEST_F(ReverseFit, VtFormIsCopiedWithCodeMinusOne) {
  // Forward code 1 comes back as -1, and the exact comparisons show that A, b, E and the three
  // extra values are copied rather than fitted.
  Fit f = fit(sp, {8, 2, 0, 8, 2, 0}, 1.0e10, 0.5, 10000.0, 1);
  EXPECT_EQ(f.code, -1);
  EXPECT_EQ(f.a, 1.0e10);
  EXPECT_EQ(f.b, 0.5);
  EXPECT_EQ(f.e, 10000.0);
  EXPECT_EQ(f.ext, (std::array<double, 3>{7.0, 8.0, 9000.0}));
}

TEST_F(ReverseFit, VanishingEquilibriumConstantUsesTheFloor) {
  for (int i = 1; i <= 9; ++i) set_limits(i, 300.0, 1000.0);
  // Kc underflows at both ends of the window.
  sp.hcpl[static_cast<std::size_t>(7 * 4 + 5)] = -1.0e9;
  // Seven coefficients per species: 7 * 4 is the start of OH, species 5, and + 5 its enthalpy
  // constant. Both ranges are changed because the window has one end in each, 680 K in the lower
  // and 2500 K in the upper.
  sp.hcph[static_cast<std::size_t>(7 * 4 + 5)] = -1.0e9;  // OH far too stable
  Fit f = fit(sp, {5, 4, 0, 3, 2, 0}, 1.0e13, 0.0, 0.0);  // OH + O = H + O2
  const std::string msg = "0     INCORRECT REVERSE REACT. ARRH. PARAM. DUE TO BAD THERMODYN. OR INPUT DATA\n";
  // The message is expected twice, once for each end of the window. A and E must still be finite,
  // although dividing by a constant that underflows to 0 would give infinity.
  EXPECT_EQ(f.listing, msg + msg);
  EXPECT_TRUE(std::isfinite(f.a));
  EXPECT_TRUE(std::isfinite(f.e));
}

TEST_F(ReverseFit, SwitchedOffForwardReactionGivesASwitchedOffReverse) {
  for (int i = 1; i <= 9; ++i) set_limits(i, 300.0, 1000.0);
  // A forward rate of 0 has no finite logarithm, so E is checked to be finite as well as A to be
  // exactly 0.
  Fit f = fit(sp, {3, 2, 0, 5, 4, 0}, 0.0, 1.0, 5000.0);
  EXPECT_EQ(f.a, 0.0);
  EXPECT_TRUE(std::isfinite(f.e));
  EXPECT_EQ(f.b, 1.0);
}

// ---- Third-body efficiencies ----------------------------------------------------

struct CefRun {
  bool goon = false;
  int nm = 0;
  std::vector<double> eff;
  std::string listing, fort3;
  // Both numbers count from 1, and the slot runs fastest in the array. Slot 1 is M, 2 is M' and 3
  // is M'', so at(2, 6) is the efficiency of H2O in M'.
  double at(int slot, int species) const {
    return eff[static_cast<std::size_t>((slot - 1) + qelpre::kThirdBodySymbols * (species - 1))];
  }
};

// Runs the mechanism step and then the third-body step on `mech` (fort.11)
// and `conf` (fort.10); the third-body listing goes to fort.17.
CefRun run_gencef(const std::vector<std::string>& mech, const std::vector<std::string>& conf,
                  const std::vector<std::string>& species = kSpecies) {
  Species sp(species);
  // The mechanism step has to come first: it supplies the reactions and names that gencef takes,
  // and it leaves the fort.3 that is opened below.
  MechRun m = run_genmec(sp, mech);
  EXPECT_TRUE(m.goon) << m.listing;
  write_file("fort.10", text(conf));
  std::remove("fort.17");
  CefRun r;
  r.nm = m.nm;
  // Filled with -1, a value that no accepted block can give, so an entry that gencef does not set
  // is not mistaken for the default of 0.
  r.eff.assign(static_cast<std::size_t>(qelpre::kThirdBodySymbols * sp.ns), -1.0);
  // Opened as an existing file at its end, so the efficiency records follow what the mechanism
  // step wrote and can be found as the last lines.
  fortio::open(kProb, "fort.3", fortio::OpenStatus::old, fortio::Position::append);
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(kConf);
  qelpre::gencef(m.mech, sp.ns, m.names.data(), text, walk, 17, kProb, r.eff.data(), r.goon, 0, 0);
  // All four units are closed before the files are read back, and the next call in the same test
  // can open them again.
  fortio::close(kProb);
  fortio::close(kMech);
  fortio::close(kConf);
  fortio::close(17);
  r.listing = read_file("fort.17");
  r.fort3 = read_file("fort.3");
  return r;
}

// A one-way reaction that brings M' into use; kUsesM does the same for M. Which symbols the
// mechanism uses decides which entries of a COLL block are accepted.
const std::string kUsesMPrime = rline({"H", "O2", "M'", "HO2", "M'"}, "++>+", "1.0", "0.0", "0.0");
const std::string kUsesM = rline({"H", "O2", "M", "HO2", "M"}, "++>+", "1.0", "0.0", "0.0");

// Builds the line of names in groups of nine columns, eight for the text and one blank: the symbol
// of the third body in 1-8, the first species in 10-17, the second in 19-26.
std::string names(const std::vector<const char*>& n) {
  std::string l;
  for (const char* s : n) l += pad(s, 9);
  return l;
}
// Builds the line of efficiencies to match names(): nine blanks under the symbol, then each value
// right-aligned in eight columns beneath its species. A value may have at most eight characters,
// since the count of blanks is unsigned and would wrap round.
std::string values(const std::vector<const char*>& v) {
  std::string l(9, ' ');
  for (const char* s : v) l += std::string(8 - std::string(s).size(), ' ') + s + " ";
  return l;
}

class ThirdBody : public qelkin::testing::InWorkDir {};

TEST_F(ThirdBody, SingleNamedSpeciesAndTheDefaults) {
  const std::vector<std::string> block = {names({"M'", "H2O"}), values({"6.0"}), "END"};
  std::vector<std::string> mech = {"MECH", kUsesMPrime, kUsesM, "END", "COLL"};
  mech.insert(mech.end(), block.begin(), block.end());
  // Two slots are in use. M gets 1 for all species without an entry of its own, while in M' the
  // species that the block does not name get 0.
  CefRun r = run_gencef(mech, {});
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_EQ(r.at(2, 6), 6.0);
  EXPECT_EQ(r.at(2, 1), 0.0);
  EXPECT_EQ(r.at(1, 1), 1.0);
  EXPECT_EQ(lines_of(r.listing),
            (std::vector<std::string>{"    M             has equal effectivity for all species",
                                      "        NM =   1 additional third bodies defined (besides M   )",
                                      "        M'   =    6.00 H2O     "}));
  // Efficiency records: slot by slot, five values per line.
  const std::vector<std::string> all = lines_of(r.fort3);
  ASSERT_GE(all.size(), 4u);
  // Nine species at five values per line make two lines per slot, so two slots fill the last four
  // lines. H2O is species 6 and therefore opens the second line of M'. The size check above keeps
  // end() - 4 inside the vector.
  const std::vector<std::string> eff(all.end() - 4, all.end());
  EXPECT_EQ(eff, (std::vector<std::string>{
                     " EFF.M       1.0000E+00  1.0000E+00  1.0000E+00  1.0000E+00  1.0000E+00",
                     " 1.0000E+00  1.0000E+00  1.0000E+00  1.0000E+00",
                     " EFF.M'      0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00",
                     " 6.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00"}));

  // With TROE the unnamed species get 1.0.
  mech = {"MECH", kUsesMPrime, "END", "COLL", "TROE"};
  mech.insert(mech.end(), block.begin(), block.end());
  CefRun t = run_gencef(mech, {});
  ASSERT_TRUE(t.goon) << t.listing;
  EXPECT_EQ(t.at(2, 6), 6.0);
  EXPECT_EQ(t.at(2, 1), 1.0);
  EXPECT_FALSE(contains(t.listing, "has equal effectivity"));

  // So they do with a reversible fall-off reaction in the mechanism.
  mech = {"MECH", kUsesMPrime, rline({"H", "O2", "M'", "HO2", "M'"}, "++=+", "4.5E13", "0.0", "0.0"),
          kFall1, kFall2,
          "END", "COLL"};
  mech.insert(mech.end(), block.begin(), block.end());
  // No TROE line this time: the reversible fall-off reaction alone switches the default of the
  // unnamed species from 0 to 1.
  CefRun f = run_gencef(mech, {});
  ASSERT_TRUE(f.goon) << f.listing;
  EXPECT_EQ(f.at(2, 1), 1.0);
  EXPECT_EQ(f.at(2, 6), 6.0);
}

TEST_F(ThirdBody, EntriesInAnyOrderAndVibrationalGroups) {
  const std::vector<std::string> species = {"H2", "O2", "H", "O", "HO2", "N2(V1)", "n2(v2)", "N2", "AR"};
  const std::string uses2 = rline({"H", "O2", "M''", "HO2", "M''"}, "++>+", "1.0", "0.0", "0.0");
  // The entry for M'' stands before that for M', so values must go by symbol and not by position.
  // "N2(V" names a group: it reaches N2(V1) and, whatever the case of the letters, n2(v2). The
  // closing line is in lower case on purpose of the same check.
  CefRun r = run_gencef({"MECH", kUsesMPrime, uses2, "END", "COLL", names({"M''", "AR", "N2(V"}),
                         values({"0.5", "2.0"}), names({"M'", "H2"}), values({"3.0"}), "end"},
                        {}, species);
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_EQ(r.nm, 3);
  EXPECT_EQ(r.at(3, 9), 0.5);
  EXPECT_EQ(r.at(3, 6), 2.0);
  EXPECT_EQ(r.at(3, 7), 2.0);
  EXPECT_EQ(r.at(3, 8), 0.0);  // N2 itself is not in the group
  EXPECT_EQ(r.at(2, 1), 3.0);
  EXPECT_EQ(r.at(2, 9), 0.0);
  EXPECT_TRUE(contains(r.listing, "        M''  =    0.50 AR      +  2.00 N2(V    "));
}

// A name that no species of the run has would have its efficiency dropped,
// and a species misspelt there ("N'" for N2) would keep the default: the
// run ends, naming the line and the columns.  Before, a warning without a
// line was all.
TEST_F(ThirdBody, ANameOfNoSpeciesIsRefusedWithItsLineAndColumns) {
  const std::vector<std::string> species = {"H2", "O2", "H", "O", "HO2", "N2", "AR"};
  CefRun r = run_gencef({"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2", "CH4"}), values({"3.0", "9.0"}), "end"},
                        {}, species);
  EXPECT_FALSE(r.goon);
  EXPECT_TRUE(contains(r.listing, "fort.11, line 5, columns 19-26: THIRD BODY M' NAMES \"CH4\", WHICH IS NO SPECIES OF THE RUN\n"
                                  "      ITS EFFICIENCY (9) WOULD BE DROPPED"))
      << r.listing;
}

TEST_F(ThirdBody, HeadingInTheConfigurationOnly) {
  CefRun r = run_gencef({"MECH", kUsesMPrime, "END"},
                        {"OPTIONS", "END", "COLL", names({"M'", "H2"}), values({"2.5"}), "END"});
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_EQ(r.at(2, 1), 2.5);
}

TEST_F(ThirdBody, HeadingOnTheLastLineOfTheMechanismFallsBackToTheConfiguration) {
  // A heading with no line after it holds no block, so the one in fort.10 is read instead of the
  // run being refused.
  CefRun r = run_gencef({"MECH", kUsesMPrime, "END", "COLL"}, {"COLL", names({"M'", "H2"}), values({"2.5"}), "END"});
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_EQ(r.at(2, 1), 2.5);
}

TEST_F(ThirdBody, WarningsKeepTheRunGoing) {
  // Only "M" in use (NM = 2): an entry for M' is defined but not used.
  CefRun r = run_gencef({"MECH", kUsesM, "END", "COLL", names({"M'", "H2"}), values({"2.5"}), "END"}, {});
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_TRUE(contains(r.listing, "0   WARNING: M'       defined, but not used in the mechanism"));
  // More entries than slots: the rest of the block is ignored.
  CefRun s = run_gencef({"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2"}), values({"2.5"}),
                         names({"M'", "H2"}), values({"7.5"}), "END"},
                        {});
  ASSERT_TRUE(s.goon) << s.listing;
  EXPECT_TRUE(contains(s.listing, "  Warning: More third bodies defined than used "));
  // The first entry for M' stays in force; the second, with 7.5, comes after the slots are used up
  // and is not read.
  EXPECT_EQ(s.at(2, 1), 2.5);
}

// mech is the text of fort.11 and conf that of fort.10; message is searched for in the listing of
// the third-body step only.
struct CefError {
  const char* title;
  std::vector<std::string> mech, conf;
  const char* message;
};

TEST_F(ThirdBody, BrokenBlocksStopWithTheirMessage) {
  const std::vector<CefError> cases = {
      {"referenced but not defined", {"MECH", kUsesM, kUsesMPrime, "END", "COLL", "TROE", "END"}, {},
       "1     ERROR: M'       referenced in mechanism, but not defined"},
      {"slot above the count", {"MECH", kUsesM, "END", "COLL", names({"M''", "H2"}), values({"1.0"}), "END"}, {},
       "1     ERROR: wrong symbol of third body : M''     "},
      {"symbol M", {"MECH", kUsesMPrime, "END", "COLL", names({"M", "H2"}), values({"1.0"}), "END"}, {},
       "ERROR: wrong symbol of third body : M       "},
      {"no heading", {"MECH", kUsesM, "END"}, {"OPTIONS", "END"},
       "1ERROR: heading for collision efficiencies missing "},
      {"heading on the last line of the configuration", {"MECH", kUsesM, "END"}, {"OPTIONS", "END", "COLL"},
       "ERROR: heading for collision efficiencies is the last line of the input"},
      {"a block in each file",
       {"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2"}), values({"1.0"}), "END"},
       {"OPTIONS", "END", "COLL", names({"M'", "H2"}), values({"2.0"}), "END"},
       "0     ERROR - fort.10, line 3: a second COLL block\n"
       "      the block of fort.11, line 4 is the one read; the efficiencies stand in one of the two files\n"},
      {"end of text inside the block", {"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2"}), values({"1.0"})},
       {},
       "ERROR - END OF FILE IN THE COLLISION EFFICIENCIES (COLL) BLOCK: END LINE MISSING\n"
       "      fort.11, line 6 IS THE LAST LINE OF THE TEXT\n"},
      {"end of text before the values", {"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2"})}, {},
       "ERROR - END OF FILE IN THE COLLISION EFFICIENCIES (COLL) BLOCK: LINE OF EFFICIENCIES MISSING\n"
       "      fort.11, line 5 IS THE LAST LINE OF THE TEXT\n"},
      {"end of the configuration inside its block", {"MECH", kUsesMPrime, "END"},
       {"OPTIONS", "END", "COLL", names({"M'", "H2"}), values({"1.0"})},
       "ERROR - END OF FILE IN THE COLLISION EFFICIENCIES (COLL) BLOCK: END LINE MISSING\n"
       "      fort.10, line 5 IS THE LAST LINE OF THE TEXT\n"},
      {"negative efficiency", {"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2", "H2O"}),
                               values({"1.0", "-2.5"}), "END"},
       {},
       "0     ERROR - fort.11, line 6: THE EFFICIENCY -2.5 IN COLUMNS 19-26 IS NEGATIVE\n"
       "      LINE:               1.0     -2.5\n"
       "      AN EFFICIENCY WEIGHTS THE CONCENTRATION OF A SPECIES IN THE THIRD BODY: WRITE 0 OR MORE\n"},
      {"negative efficiency in the configuration", {"MECH", kUsesMPrime, "END"},
       {"OPTIONS", "END", "COLL", names({"M'", "H2"}), values({"-0.5"}), "END"},
       "0     ERROR - fort.10, line 5: THE EFFICIENCY -0.5 IN COLUMNS 10-17 IS NEGATIVE\n"},
      {"unreadable efficiency", {"MECH", kUsesMPrime, "END", "COLL", names({"M'", "H2"}), values({"x.5"}), "END"},
       {}, "ERROR - fort.11, line 6: INCORRECT NUMBER IN THE COLLISION EFFICIENCIES (COLL) BLOCK, LINE:"},
  };
  for (const CefError& c : cases) {
    CefRun r = run_gencef(c.mech, c.conf);
    EXPECT_FALSE(r.goon) << c.title;
    EXPECT_TRUE(contains(r.listing, c.message)) << c.title << "\n" << r.listing;
    // A refused block must leave no efficiency record in fort.3, not even for a slot that was read
    // without fault.
    EXPECT_FALSE(contains(r.fort3, " EFF.")) << c.title;
  }
}

// ---- Complex reactions --------------------------------------------------------------

struct CreRun {
  // The count starts at -1, so that a run which sets it to 0 can be told from one which does not
  // set it.
  bool goon = false;
  int nbrut = -1;
  std::vector<double> abr, tbr, ebr, ord, stobr;
  std::vector<int> nums;
  std::string listing, fort3;
};

// Runs the complex-reaction step alone on `mech`. Species beyond the nine of kSpecies are named
// after their number, so with ns = 150 the name S120 is species 120.
CreRun run_gencre(const std::vector<std::string>& mech, int ns = 9) {
  std::vector<std::string> sp = kSpecies;
  while (static_cast<int>(sp.size()) < ns) sp.push_back("S" + std::to_string(sp.size() + 1));
  Species s(sp);
  write_file("fort.11", text(mech));
  std::remove("fort.16");
  std::remove("fort.3");
  CreRun r;
  // Room for 20 reactions; this size is also the stride of the arrays, so place k of reaction i,
  // both counted from 0, is at i + 20 * k.
  qelpre::ComplexReactions cre(20);
  // Preset to -1 so that a blank place, which is stored as 0, differs from one that was never
  // written.
  cre.nums.assign(cre.nums.size(), -1);
  cre.nbrut = -1;
  qelpre::MechanismWalk text = qelpre::MechanismWalk::of_unit(kMech);
  qelpre::gencre(s.ns, 3, s.names.data(), text, kList, kProb, 0, cre, r.goon);
  r.nbrut = cre.nbrut;
  r.abr = cre.abr;
  r.tbr = cre.tbr;
  r.ebr = cre.ebr;
  r.ord = cre.ord;
  r.stobr = cre.stobr;
  r.nums = cre.nums;
  // Closed before reading back, so that both files are complete.
  fortio::close(kProb);
  fortio::close(kMech);
  fortio::close(kList);
  r.listing = read_file("fort.16");
  r.fort3 = read_file("fort.3");
  return r;
}

// Orders 1 and 0.5 add up to 1.5, a broken total that makes the conversion of A depend on the sum
// of the orders. The third term is written out with zeros and no name.
const std::string kComp1 = cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "O2", "0.5"}, {" ", "0.0", "", "0."}},
                                 "  1.500E13");
// TC and E apart: touching they would be refused.
const std::string kComp2 = cline({{" ", "2.0", "H2O", "0."}}, " 0.5 125.5");

class ComplexReactions : public qelkin::testing::InWorkDir {};

TEST_F(ComplexReactions, OneReactionListedAndWritten) {
  CreRun r = run_gencre({"MECH", "END", "COMP", "  1", kComp1, kComp2});
  ASSERT_TRUE(r.goon) << r.listing;
  EXPECT_EQ(r.nbrut, 1);
  // The reaction is listed as number 4, one above the 3 that run_gencre hands to gencre.
  EXPECT_EQ(lines_of(r.listing),
            (std::vector<std::string>{" (  4) 2.00 H2      ( 1.0) +1.00 O2      ( 0.5)", "   ->  2.00 H2O     ( 0.0)",
                                      "        A = 1.500E+13                TC =   0.500     E =    125.50 KJ/MOL"}));
  // STOBR, NUMS and ORD hold three educts followed by three products, with 0 in the unused places.
  // A goes from 1.5E+13 to 1.5E+10 and E from 125.5 kJ/mol to 1.2550E+05 J/mol, while TC keeps its
  // value.
  EXPECT_EQ(lines_of(r.fort3), (std::vector<std::string>{"    1 COMPLEX REACTIONS",
                                                         " STOBR       2.000  1.000  0.000  2.000  0.000  0.000",
                                                         " NUMS          1      2      0      6      0      0",
                                                         " ORD         1.000  0.500  0.000  0.000  0.000  0.000",
                                                         " ABR,TBR,EBR 1.5000E+10  5.0000E-01  1.2550E+05"}));
  // The factor is 1e-6 to the power of total order minus 1, here 1.5 - 1 = 0.5, which gives 1e-3.
  // It is the single-precision 1.0e-6f widened to double; the double literal differs by more than
  // EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(r.abr[0], 1.5e13 * std::pow(static_cast<double>(1.0e-6f), 0.5));
  // Index 20 * 2 is the third educt of the first reaction; 0 shows that the blank name was stored
  // and not left at -1.
  EXPECT_EQ(r.nums[static_cast<std::size_t>(20 * 2)], 0);  // blank third slot
}

TEST_F(ComplexReactions, NoBlockMeansNoReactions) {
  CreRun r = run_gencre({"MECH", "END"});
  EXPECT_TRUE(r.goon);
  EXPECT_EQ(r.nbrut, 0);
  // The count line is written even when there are no reactions, so fort.3 has the same heading in
  // both cases.
  EXPECT_EQ(r.fort3, "    0 COMPLEX REACTIONS\n");
  EXPECT_EQ(r.listing, "1      No complex reactions defined \n");
}

// The count line of the COMP block is read once, by complex_block, where
// the order check refuses it; the block it gives is kept with the text.
TEST_F(ComplexReactions, TheCountLineIsReadOnceWithItsText) {
  // heading and count_record are line numbers counted from 1, with 0 for a line that does not
  // exist.
  struct Case {
    std::vector<std::string> mech;
    int heading, count_record;
    bool fault, read;
    int count;
  };
  // In the last case the count field, columns 1-3, gives 1, but the 2 in column 5 stands outside
  // it: the count is read and the block still carries a fault. A negative count is no fault at
  // this stage, and a heading on the last line has no count record.
  const std::vector<Case> cases = {
      {{"MECH", "END", "COMP", "  2"}, 3, 4, false, true, 2},
      {{"COMP", "  1", kComp1, kComp2, "MECH", "END"}, 1, 2, false, true, 1},
      {{"MECH", "END", "COMP"}, 3, 0, false, false, 0},
      {{"MECH", "END"}, 0, 0, false, false, 0},
      {{"MECH", "END", "COMP", " -1"}, 3, 4, false, true, -1},
      {{"MECH", "END", "COMP", "  1 2"}, 3, 4, true, true, 1},
  };
  for (const Case& c : cases) {
    write_file("fort.11", text(c.mech));
    const qelpre::MechanismWalk walk = qelpre::MechanismWalk::of_unit(kMech);
    // The unit can be closed before complex_block is called, because the walk answers from the
    // text it took in.
    fortio::close(kMech);
    const qelpre::ComplexBlock& b = qelpre::complex_block(walk);
    const std::string shown = text(c.mech);
    EXPECT_EQ(b.heading, c.heading) << shown;
    EXPECT_EQ(b.count_record, c.count_record) << shown;
    EXPECT_EQ(!b.fault.empty(), c.fault) << shown << b.fault;
    if (c.count_record != 0) {
      EXPECT_EQ(b.read, c.read) << shown;
    }
    if (c.read && !c.fault) {
      EXPECT_EQ(b.count, c.count) << shown;
    }
    // The same address on a second call proves that the block is stored with the walk and not
    // built again.
    EXPECT_EQ(&qelpre::complex_block(walk), &b) << shown;  // kept, not read again
  }
}

// The complex-reaction step takes the count that the order check read with
// the text, not the line once more: a walk whose block says 0 writes no
// reaction, whatever its count line holds.
TEST_F(ComplexReactions, TheStepTakesTheCountTheCheckRead) {
  write_file("fort.11", text({"MECH", "END", "COMP", "  1", kComp1, kComp2}));
  std::remove("fort.16");
  std::remove("fort.3");
  qelpre::MechanismWalk walk = qelpre::MechanismWalk::of_unit(kMech);
  // A copy is altered and put back with keep(), which makes the stored count (0) disagree with the
  // text (1). Only the stored one can lead to the result expected below.
  qelpre::ComplexBlock kept = qelpre::complex_block(walk);
  ASSERT_EQ(kept.count, 1);
  kept.count = 0;
  walk.keep(kept);
  Species s(kSpecies);
  qelpre::ComplexReactions cre(20);
  bool goon = false;
  qelpre::gencre(s.ns, 3, s.names.data(), walk, kList, kProb, 0, cre, goon);
  fortio::close(kProb);
  fortio::close(kMech);
  fortio::close(kList);
  EXPECT_TRUE(goon);
  EXPECT_EQ(cre.nbrut, 0);
  EXPECT_EQ(read_file("fort.3"), "    0 COMPLEX REACTIONS\n");
}

// 20 is the largest count accepted; the next test goes one higher.
TEST_F(ComplexReactions, TwentyReactionsAreAccepted) {
  std::vector<std::string> mech = {"COMP", " 20"};
  for (int i = 0; i < 20; ++i) {
    mech.push_back(kComp1);
    mech.push_back(kComp2);
  }
  CreRun r = run_gencre(mech);
  EXPECT_TRUE(r.goon);
  EXPECT_EQ(r.nbrut, 20);
}

TEST(ComplexReactionsDeath, TwentyOneReactionsStopTheRun) {
  // In this style the child process runs the test again from its start, so it sets up its own
  // folder and mechanism before it reaches the call.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qelkin::testing::WorkDir wd;
  std::vector<std::string> mech = {"COMP", " 21"};
  for (int i = 0; i < 21; ++i) {
    mech.push_back(kComp1);
    mech.push_back(kComp2);
  }
  // The step ends the process, so it runs in a child. EXPECT_EXIT sees only the child's stderr,
  // which is why the listing is copied there at exit. The predicate asks for a normal exit with a
  // non-zero status, not an end by a signal.
  EXPECT_EXIT(
      qelkin::testing::file_on_stderr_at_exit("fort.16", [&] { run_gencre(mech); }),
      [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) != 0; },
      "Too many complex reactions, NBRUT \\(          21 \\) > MNCRE \\(          20 \\)");
}

TEST_F(ComplexReactions, NoProductIsOnlyAWarning) {
  // An empty product line lets the run go on, whereas an empty educt line is refused in
  // BrokenBlocksStopWithTheirMessage.
  CreRun r = run_gencre({"COMP", "  1", kComp1, cline({}, " 0.5 125.5")});
  EXPECT_TRUE(r.goon) << r.listing;
  EXPECT_TRUE(contains(r.listing, "1     WARNING: No products in complex reaction no. 1\n   ->\n"));
}

// fort3 is compared as a whole and shows how far the step came: empty when the count line is
// refused, the count line alone when a reaction is. ns is the number of species given to
// run_gencre.
struct CreError {
  const char* title;
  std::vector<std::string> mech;
  const char* message;
  const char* fort3;
  int ns;
};

TEST_F(ComplexReactions, BrokenBlocksStopWithTheirMessage) {
  // S120 exists when ns is 150, so the refusal comes from its number, 120, being above 99 and not
  // from an unknown name.
  const std::string big = cline({{" ", "1.0", "S120", "1."}}, "  1.000E10");
  const std::vector<CreError> cases = {
      {"no educt", {"COMP", "  1", cline({}, "  1.000E10"), kComp2},
       "1     ERROR: Wrong entry in complex reaction  1\n"
       "      fort.11, line 3: no educt has a coefficient other than 0 (columns 2-5, 21-24, 40-43)\n",
       "    1 COMPLEX REACTIONS\n", 9},
      {"unknown species",
       {"COMP", "  1", cline({{" ", "1.0", "CH4", "1."}}, "  1.000E10"), kComp2},
       "1     ERROR: Wrong entry in complex reaction no. 1\n"
       "      fort.11, line 3: CH4 (columns 7-14) is no species of the SPECIES block\n",
       "    1 COMPLEX REACTIONS\n",
       9},
      // The columns of a later term, on either line, are those its format
      // reads the name from.
      {"unknown species in the second term",
       {"COMP", "  1", cline({{" ", "1.0", "H2", "1."}, {"+", "1.0", "CH4", "1."}}, "  1.000E10"), kComp2},
       "1     ERROR: Wrong entry in complex reaction no. 1\n"
       "      fort.11, line 3: CH4 (columns 26-33) is no species of the SPECIES block\n",
       "    1 COMPLEX REACTIONS\n",
       9},
      {"unknown species on the second line",
       {"COMP", "  1", kComp1, cline({{" ", "2.0", "H2O", "0."}, {"+", "1.0", "CH4", "0."}}, " 0.5 125.5")},
       "1     ERROR: Wrong entry in complex reaction no. 1\n"
       "      fort.11, line 4: CH4 (columns 26-33) is no species of the SPECIES block\n",
       "    1 COMPLEX REACTIONS\n",
       9},
      {"species number beyond two digits", {"COMP", "  1", big, kComp2},
       "only the first 99 species may take part\n      fort.11, line 3: S120 (columns 7-14): write it among the first "
       "99 names of the SPECIES block\n",
       "    1 COMPLEX REACTIONS\n", 150},
      {"unreadable count", {"COMP", "  x"},
       "ERROR - fort.11, line 2: INCORRECT NUMBER IN THE COMPLEX REACTIONS (COMP) BLOCK, LINE:\n"
       "   x                                                                             \n"
       "      \"x\" in columns 1-3 (COUNT) is no number: write the number alone in its columns\n", "",
       9},
      {"truncated block", {"COMP", "  2", kComp1, kComp2, kComp1},
       "ERROR - END OF FILE IN THE COMPLEX REACTIONS (COMP) BLOCK: SECOND LINE OF A REACTION MISSING\n"
       "      fort.11, line 5 IS THE LAST LINE OF THE TEXT\n",
       "    2 COMPLEX REACTIONS\n", 9},
      // Columns 1-3 were blank and read as 0 complex reactions.
      {"a count one column right", {"COMP", "   1", kComp1, kComp2},
       "0     ERROR - fort.11, line 2: \"1\" STANDS FROM COLUMN 4, WHERE NOTHING IS READ: THE NUMBER OF COMPLEX "
       "REACTIONS STANDS IN COLUMNS 1-3 (I3), RIGHT-ALIGNED\n", "", 9},
      // Read as 11 complex reactions.
      {"a blank inside the count", {"COMP", "1 1", kComp1, kComp2},
       "0     ERROR - fort.11, line 2: \"1 1\" IN COLUMNS 1-3 HAS A BLANK INSIDE A NUMBER: WRITE THE COUNT WITHOUT "
       "BLANKS, RIGHT-ALIGNED IN COLUMNS 1-3 (I3)\n", "", 9},
      // O2 took part with the coefficient 0: it was left out of the reaction.
      {"a species with a blank coefficient",
       {"COMP", "  1", cline({{" ", "2.0", "H2", "1."}, {"+", "", "O2", "0.5"}}, "  1.500E13"), kComp2},
       "ERROR - fort.11, line 3: COLUMNS 21-24 ARE BLANK AND READ AS 0, WHILE O2 STANDS BESIDE THEM",
       "    1 COMPLEX REACTIONS\n", 9},
      {"a coefficient without a species",
       {"COMP", "  1", cline({{" ", "2.0", "H2", "1."}, {"+", "1.0", "", "0.5"}}, "  1.500E13"), kComp2},
       "ERROR - fort.11, line 3: THE COEFFICIENT IN COLUMNS 21-24 HAS NO SPECIES BESIDE IT (COLUMNS 26-33 ARE BLANK)",
       "    1 COMPLEX REACTIONS\n", 9},
      {"unreadable rate", {"COMP", "  1", cline({{" ", "2.0", "H2", "1."}}, "  1.5x0E13"), kComp2},
       "ERROR - fort.11, line 3: INCORRECT NUMBER IN THE COMPLEX REACTIONS (COMP) BLOCK, LINE:",
       "    1 COMPLEX REACTIONS\n", 9},
  };
  for (const CreError& c : cases) {
    CreRun r = run_gencre(c.mech, c.ns);
    EXPECT_FALSE(r.goon) << c.title;
    EXPECT_TRUE(contains(r.listing, c.message)) << c.title << "\n" << r.listing;
    // Exact equality: nothing of a refused reaction may follow the count in the problem file.
    EXPECT_EQ(r.fort3, c.fort3) << c.title;
  }
}

TEST_F(ComplexReactions, OptionCheck) {
  struct Case {
    int complx, nbrut;
    bool ok;
  };
  // Accepted are 0 without reactions, 1 with reactions, and -1 in both cases. Refused are
  // reactions without the option and the option without reactions.
  for (const Case& c : std::vector<Case>{{0, 0, true}, {1, 2, true}, {-1, 0, true}, {-1, 3, true}, {0, 2, false},
                                         {1, 0, false}}) {
    // The listing is removed before each pair, so the empty text expected after an accepted one
    // cannot be spoilt by an earlier refusal.
    std::remove("fort.16");
    EXPECT_EQ(qelpre::check_complex_option(kList, c.complx, c.nbrut), c.ok) << c.complx << " " << c.nbrut;
    fortio::close(kList);
    const std::string l = read_file("fort.16");
    if (c.ok) {
      EXPECT_EQ(l, "");
    } else {
      EXPECT_EQ(lines_of(l), (std::vector<std::string>{
                                 "      *********     " + std::string(45, ' '),
                                 "      *********     " + pad("COMPLEX REACTIONS ERROR (-QELPRE_MAIN-)", 45),
                                 "      *********     " + pad("  --> option missing or reactions not defined", 45),
                                 "      *********     " + std::string(45, ' ')}));
    }
  }
}

}  // namespace
