// Table set-up and stream compositions: the ranges of the Tabu block, the
// states of the FUEL, MIXP and CHAR blocks, their records and listing, and
// the mixture of two streams.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qelpre/manifold.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

// Builds one line in the fixed columns of the readers: the name filled to 8 columns, "=" in column
// 9, the value right-aligned in columns 10-19 and, when `t` is given, a second number
// right-aligned in columns 34-43. The `min` keeps the unsigned difference from wrapping round when
// a text has more than ten characters; such a text is not cut and runs past its field.
std::string item(const std::string& name, const std::string& v, const std::string& t = "") {
  std::string s = name;
  s.resize(8, ' ');
  s += "=";
  s += std::string(10 - std::min<std::size_t>(10, v.size()), ' ') + v;
  if (!t.empty()) s += std::string(14, ' ') + std::string(10 - std::min<std::size_t>(10, t.size()), ' ') + t;
  return s;
}

// Splits a record into numbers of 16 columns each, the width the problem file uses for them. A
// rest shorter than 16 columns is left out, so a full line of 80 columns gives five numbers and an
// empty line gives none.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  for (std::size_t p = 0; p + 16 <= line.size(); p += 16) v.push_back(std::strtod(line.substr(p, 16).c_str(), nullptr));
  return v;
}

// N2, O2 and H2O with their data, elements and molar masses.
class Table : public ReaderTest {
 protected:
  std::unique_ptr<qelpre::Run> run_ = std::make_unique<qelpre::Run>();
  static constexpr int kCap = 6;
  // One entry per state. The vectors after `t` begin as copies of it, each with storage of its
  // own, so `t` has to stay the first one declared.
  std::vector<double> t = std::vector<double>(kCap), h = t, p = t, r = t, phi = t;
  // Three values per state, one state after the other: species or element i (0-based) of state k
  // is at 3 * k + i. `sp` and `esp` hold specific mole numbers in mol/kg, `x` and `ex` mole
  // fractions.
  std::vector<double> sp = std::vector<double>(3 * kCap), x = sp, esp = sp, ex = sp;
  int iN2 = 0, iO2 = 1, iH2O = 2;

  void SetUp() override {
    write_file("fort.12", thermo_text({n2(), o2(), h2o()}));
    auto& rr = *run_;
    rr.ns = 3;
    rr.nsymb[0] = "N2      ";
    rr.nsymb[1] = "O2      ";
    rr.nsymb[2] = "H2O     ";
    bool ok = false;
    // The order matters: `genthe` reads the polynomials and the element entries of the three
    // species, and `elecom` then builds the element list, the composition and the molar masses
    // from those entries.
    qelpre::genthe(3, 12, kList, rr.nsymb.data(), 0, rr.ncheck.data(), rr.hcpl.data(), rr.hcph.data(),
                   rr.hinf.data(), rr.sele.data(), rr.nele.data(), ok);
    ASSERT_TRUE(ok);
    qelpre::elecom(3, rr.sele.data(), rr.nele.data(), qelpre::NEMAX, rr.ne, rr.syme.data(), rr.ncompe.data(),
                   rr.xe.data(), rr.xmol.data(), rr.emol.data(), kList, ok);
    ASSERT_TRUE(ok);
    // N, O and H. With three species and three elements, a species record and an element record
    // have the same length, which the line counts in the tests below rely on.
    ASSERT_EQ(rr.ne, 3);
    // The set-up has written to the listing unit too. Closing it and removing its file leaves a
    // test with only the listing of its own calls.
    fortio::close(kList);
    std::remove("fort.16");
  }
  // Runs the table set-up on `config`, with the fixture's vectors as the room for the states.
  // `ncap` is only the capacity that is reported, so a test can lower it while the vectors keep
  // their real size. Unit 10 stays open afterwards: a test that makes a second call closes it
  // first, so that the new text is read from its beginning.
  bool tabpar(const std::string& config, int ieq = 1, int ncap = kCap) {
    write_file("fort.10", config);
    auto& rr = *run_;
    bool ok = false;
    const qelpre::MixtureStates states{.ncap = ncap,
                                       .t = t.data(),
                                       .h = h.data(),
                                       .p = p.data(),
                                       .r = r.data(),
                                       .phi = phi.data(),
                                       .sp = sp.data(),
                                       .x = x.data(),
                                       .esp = esp.data(),
                                       .ex = ex.data()};
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    qelpre::tabpar(rr, states, walk, 3, kList, ok, ieq);
    return ok;
  }
  // Reads the block named `key` from `config` into state 0 of the vectors. Each call overwrites
  // that state, so a test that needs two streams copies the first one away before it reads the
  // second.
  bool chicon(const std::string& config, std::string_view key = "FUEL") {
    write_file("fort.10", config);
    auto& rr = *run_;
    bool ok = false;
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    qelpre::chicon(key, rr, walk, kList, t[0], h[0], p[0], r[0], phi[0], sp.data(), x.data(), esp.data(), ex.data(), ok);
    return ok;
  }
  // Molar enthalpy of species i (0-based) at temperature tk.
  double hmol(int i, double tk) {
    auto& rr = *run_;
    double hi = 0.0;
    // `calhi` counts species from 1, the fixture from 0.
    qelpre::calhi(i + 1, tk, rr.thermo(), hi, kList);
    return hi;
  }
  // Molar mass in kg/mol, so that a molar enthalpy divided by it is in J/kg.
  double w(int i) { return run_->xmol[i]; }
};

// Air at 1 bar and 300 K. It serves as the only stream, as the second one, or twice over where a
// test needs just the right number of FUEL blocks.
const std::string kAirFuel =
    text({"FUEL", item("P", "1."), item("T", "300."), item("N2", "0.79"), item("O2", "0.21"), "END"});

// Without a Tabu block the coordinate flags and ranges are all 0, yet the records are still
// written. The eleven lines are five of table data, four for the stream (two records of six
// numbers, each broken after the fifth) and one each for the absent mixing and additional points.
TEST_F(Table, OneStreamWithoutTabuBlock) {
  ASSERT_TRUE(tabpar(kAirFuel));
  const auto l = lines_of(problem_file());
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0], "  1");
  EXPECT_EQ(l[1], "  0 MIX   0 H     0 P   ");
  EXPECT_EQ(l[2], " 0.000000000E+00 0.000000000E+00 0.000000000E+00 0.000000000E+00");
  EXPECT_EQ(l[3], " 0.000000000E+00 0.000000000E+00");
  EXPECT_EQ(l[4], " 0.000000000E+00 0.000000000E+00");
  EXPECT_EQ(l[9], "  0 Mixing points       0.000E+00");
  EXPECT_EQ(l[10], "  0 Additional points   0.000E+00");
  // Stream 1: enthalpy, pressure, density, then the three species; then the three elements.
  const double m = 0.79 * w(iN2) + 0.21 * w(iO2);
  // Hand values from the mole fractions: with m of about 0.02885 kg/mol, the density is 100000 *
  // 0.02885 / (8.3143 * 300), about 1.157 kg/m3.
  const double hs = (0.79 * hmol(iN2, 300.0) + 0.21 * hmol(iO2, 300.0)) / m;
  const double rho = 100000.0 * m / (8.3143 * 300.0);
  auto first = numbers(l[5]), first2 = numbers(l[6]), second = numbers(l[7]), second2 = numbers(l[8]);
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(first2.size(), 1u);
  EXPECT_NEAR(first[0], hs, 1e-9 * std::abs(hs) + 1e-6);
  EXPECT_EQ(first[1], 100000.0);
  EXPECT_NEAR(first[2], rho, 1e-9 * rho);
  EXPECT_NEAR(first[3], 0.79 / m, 1e-9 * 0.79 / m);
  EXPECT_NEAR(first[4], 0.21 / m, 1e-9 * 0.21 / m);
  EXPECT_EQ(first2[0], 0.0);
  EXPECT_EQ(second[0], first[0]);
  // Elements: N and O atoms per kilogram, the same as twice the species numbers.
  const std::vector<double> el = {second[3], second[4], second2[0]};
  // Only the sum is compared, so the check does not depend on the order of the elements. N2 and O2
  // have two atoms each, and hydrogen adds 0.
  EXPECT_NEAR(el[0] + el[1] + el[2], 2.0 / m, 1e-8 * 2.0 / m);
  // Listing.
  const std::string lis = listing();
  EXPECT_TRUE(contains(lis, " No tabulation coordinates specified for conserved quantities\n"
                            " ******************   Properties of the fuel stream    1      ******************\n"
                            "\n        Values for mixture fraction =0.000\n"))
      << lis;
  EXPECT_FALSE(contains(lis, "Variation"));
  // The MIXP and CHAR blocks are optional: each missing one draws a warning, and `tabpar` still
  // reports success.
  EXPECT_TRUE(ends_with(lis, "      WARNING - No composition specified\n"
                             "******************   Properties of the Mixing point   ******************\n"
                             "      WARNING - No composition specified\n"
                             "******************   Properties of the additional point   ******************\n"));
}

// Each stream takes four lines, at 5-8 and 9-12. The mixing point has its heading at 13, which
// carries PHI, and a single record of two lines at 14-15. RHO sets the same flag as P, but its
// range is written as given, without the factor from bar to Pa.
TEST_F(Table, TwoStreamsForTheMixtureFraction) {
  const std::string fuel = text({"FUEL", item("P", "1."), item("T", "300."), item("H2O", "1."), "END"});
  ASSERT_TRUE(tabpar(text({"TABULATION", "****", item("H(T0)", "-2.E6", "1.E6"), item("CHI", "0.", "1."),
                           item("RHO", "0.1", "10."), "END"}) +
                         fuel + kAirFuel + text({"MIXP", item("P", "1."), item("T", "500."), item("PHI", "0.5"),
                                                 item("O2", "1."), "END"}),
                     2));
  const auto l = lines_of(problem_file());
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[1], "  1 MIX   1 H     1 P   ");
  EXPECT_EQ(l[2], " 0.000000000E+00 1.000000000E+00 0.000000000E+00 0.000000000E+00");
  EXPECT_EQ(l[3], "-2.000000000E+06 1.000000000E+06");
  EXPECT_EQ(l[4], " 1.000000000E-01 1.000000000E+01");
  EXPECT_EQ(l[13], "  1 Mixing points       5.000E-01");
  EXPECT_EQ(l[16], "  0 Additional points   0.000E+00");
  // Stream 2 is the air of the second FUEL block.
  EXPECT_NEAR(numbers(l[9])[3], 0.79 / (0.79 * w(iN2) + 0.21 * w(iO2)), 1e-6);
  // The mixing point: pure O2 at 500 K.
  const auto mp = numbers(l[14]);
  EXPECT_NEAR(mp[0], hmol(iO2, 500.0) / w(iO2), 1e-6 * std::abs(mp[0]));
  const std::string lis = listing();
  EXPECT_TRUE(contains(lis, "   Variation of conserved quatities in table setup:\n"
                            "   specific enthalpy from H0-2.000E+06 J/kg to H0 1.000E+06 J/kg\n"
                            "   density           from r0 1.000E-01      to r0 1.000E+01   \n"
                            "   mixture fraction  from    0.000E+00      to    1.000E+00   \n"))
      << lis;
  EXPECT_TRUE(contains(lis, "Properties of the fuel stream    1 "));
  EXPECT_TRUE(contains(lis, "Properties of the fuel stream    2 "));
  EXPECT_TRUE(contains(lis, "Values for mixture fraction =0.000"));
  EXPECT_TRUE(contains(lis, "Values for mixture fraction =1.000"));
  // The streams are listed at 0 and 1, and the mixing point takes the next number, 2, which is no
  // real mixture fraction.
  EXPECT_TRUE(contains(lis, "Properties of the Mixing point   ******************\n\n"
                            "        Values for mixture fraction =2.000\n"));
}

// XI alone also counts as one mixture fraction and needs two streams. Its range goes into the last
// two numbers of the record, while the first two, those of CHI, stay 0.
TEST_F(Table, OnlyTheSecondMixtureFractionListsNoVariation) {
  ASSERT_TRUE(tabpar(text({"Tabu", item("XI", "0.2", "0.4"), "END"}) + kAirFuel + kAirFuel));
  const auto l = lines_of(problem_file());
  EXPECT_EQ(l[1], "  1 MIX   0 H     0 P   ");
  EXPECT_EQ(l[2], " 0.000000000E+00 0.000000000E+00 2.000000000E-01 4.000000000E-01");
  EXPECT_FALSE(contains(listing(), "Variation"));
}

TEST_F(Table, MissingStreamsOrRoomAreRefused) {
  // A mixture fraction needs two FUEL blocks: no table record is written.
  EXPECT_FALSE(tabpar(text({"Tabu", item("CHI", "0.", "1."), "END"}) + kAirFuel));
  EXPECT_EQ(problem_file(), "");
  EXPECT_TRUE(ends_with(listing(), "      WARNING - No composition specified\n"
                                   "1     ERROR - The table needs  2 mixing streams (FUEL blocks),  1 given\n"));
  fortio::close(10);
  // Two mixture fractions need three streams; with the mixing point and the additional point that
  // makes five states, one more than the reported room of four. The usual capacity of six is
  // enough for this largest case.
  EXPECT_FALSE(tabpar(text({"Tabu", item("CHI", "0.", "1."), item("XI", "0.", "1."), "END"}) + kAirFuel, 1, 4));
  EXPECT_EQ(problem_file(), "");
  EXPECT_TRUE(contains(listing(), "1     ERROR -  5 stream states needed, room for  4\n"));
}

// Heading and end word are accepted in either case, and the line of asterisks sets nothing
// although it carries a value. P is converted from bar to Pa, 2 to 200000; XI is kept as written.
TEST_F(Table, RangesOfTheTabuBlock) {
  write_file("fort.10", text({"tabulation", item("****", "5."), item("P", "2.", "20."), item("XI", "0.1", "0.9"),
                              "End"}));
  double hr[2], pr[2], cr[2], xr[2];
  // Started at -1, so that a 0 found afterwards must have been written by `tabcon`. The ranges
  // have no starting value at all: those of absent coordinates have to be set to 0 by the call.
  int ivh = -1, ivp = -1, imix = -1, imiy = -1;
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  qelpre::tabcon(config, kList, state_options().data(), 1, hr, pr, cr, xr, ivh, ivp, imix, imiy);
  EXPECT_EQ(ivh, 0);
  EXPECT_EQ(ivp, 1);
  EXPECT_EQ(imix, 0);
  EXPECT_EQ(imiy, 1);
  EXPECT_EQ(pr[0], 200000.0);
  EXPECT_EQ(pr[1], 2000000.0);
  EXPECT_EQ(xr[0], 0.1);
  EXPECT_EQ(hr[0], 0.0);
  EXPECT_EQ(cr[1], 0.0);
}

TEST_F(Table, StreamCompositions) {
  // Mole fractions of any scale are normalised.
  ASSERT_TRUE(chicon(text({"FUEL", item("P", "1."), item("T", "300."), item("N2", "2."), item("H2O", "2."), "END"})));
  EXPECT_EQ(x[iN2], 0.5);
  EXPECT_EQ(x[iH2O], 0.5);
  EXPECT_EQ(x[iO2], 0.0);
  EXPECT_EQ(p[0], 100000.0);
  const double m = 0.5 * w(iN2) + 0.5 * w(iH2O);
  EXPECT_NEAR(r[0], 100000.0 * m / (8.3143 * 300.0), 1e-12);
  EXPECT_NEAR(sp[iN2] * m, 0.5, 1e-14);
  // Element mole fractions sum to one; their specific mole numbers are the
  // atoms per kilogram (N2 + H2O: 2 N, 2 H, 1 O per two molecules).
  EXPECT_NEAR(ex[0] + ex[1] + ex[2], 1.0, 1e-14);
  EXPECT_NEAR(esp[0] + esp[1] + esp[2], 2.5 / m, 1e-9 * 2.5 / m);
  // Saved here because the next call of `chicon` overwrites state 0.
  const double hgiven = h[0];
  fortio::close(10);

  // Density instead of pressure, enthalpy instead of temperature (ten
  // columns each): the temperature has that enthalpy, the pressure follows
  // from the ideal gas, and the state is close to the first one.
  char hb[16], rb[16];
  // Three decimals fill the ten columns exactly when the number is negative, as "-1.234E+06" does;
  // the positive density below has room for four. A longer text would run out of its field.
  std::snprintf(hb, sizeof hb, "%.3E", hgiven);
  std::snprintf(rb, sizeof rb, "%.4E", r[0]);
  // The MIXP line in front must be passed over in the search for FUEL. One part each of N2 and H2O
  // is the same composition as before, so the mean molar mass `m` still holds in the checks below.
  ASSERT_TRUE(chicon(text({"MIXP", "FUEL", "****", item("RHO", rb), item("H(T0)", hb), item("N2", "1."),
                           item("H2O", "1."), item("PHI", "0.7"), "end"})));
  EXPECT_EQ(h[0], std::strtod(hb, nullptr));
  EXPECT_NEAR((0.5 * hmol(iN2, t[0]) + 0.5 * hmol(iH2O, t[0])) / m, h[0], 1e-7 * std::abs(h[0]));
  EXPECT_NEAR(p[0], r[0] * 8.3143 * t[0] / m, 1e-9 * p[0]);
  // The tolerance allows for the enthalpy having been rounded to four digits on its way through
  // the text.
  EXPECT_NEAR(t[0], 300.0, 5.0);
  EXPECT_EQ(phi[0], 0.7);
  fortio::close(10);

  // No block of that keyword.
  EXPECT_FALSE(chicon(text({"FUEL", "END"}), "CHAR"));
  // The warning is the whole listing, so the two successful calls above wrote nothing to it.
  EXPECT_EQ(listing(), "      WARNING - No composition specified\n");
}

TEST_F(ReaderTest, StateListing) {
  const std::string names[2] = {"N2      ", "O2      "};
  const std::string syme[2] = {"N ", "O "};
  const double sp[2] = {17.8, 15.6}, x[2] = {0.5, 0.5}, esp[2] = {35.7, 31.25}, ex[2] = {0.5, 0.5};
  qelpre::pricom(2, 2, names, syme, kList, 0.0, 300.0, 1.5e3, 1.0e5, 1.2, sp, x, esp, ex);
  // 10.000 needs six characters and the field has five, so it is filled with asterisks, as Fortran
  // does on overflow. The rest of the listing stays the same.
  qelpre::pricom(2, 2, names, syme, kList, 10.0, 300.0, 1.5e3, 1.0e5, 1.2, sp, x, esp, ex);
  const std::string block =
      "\n"
      "        Gas Composition (mole fractions)\n"
      "        N2      : 5.000E-01  O2      : 5.000E-01\n"
      "\n"
      "        Element Composition (mole fractions)\n"
      "        N : 5.0000000E-01 O : 5.0000000E-01\n"
      "\n"
      "        Gas Composition (specific mole numbers)\n"
      "        N2      : 1.780E+01  O2      : 1.560E+01\n"
      "\n"
      "        Element Composition (specific mole numbers)\n"
      "        N : 3.5700000E+01 O : 3.1250000E+01\n"
      "\n"
      "        P :  1.0000000E+05 P(Pa)\n"
      "        T :  3.0000000E+02 K \n"
      "        H :  1.5000000E+03 J/kg \n"
      "        r :  1.2000000E+00 kg/m**3\n";
  EXPECT_EQ(listing(), "\n        Values for mixture fraction =0.000\n" + block +
                           "\n        Values for mixture fraction =*****\n" + block);
}

// A line of the listing takes three entries. When the third one fills it, another line is begun,
// which holds a single blank if no species is left.
TEST_F(ReaderTest, ThreePositiveSpeciesAddAnEmptyLine) {
  const std::string names[3] = {"N2      ", "O2      ", "AR      "};
  const std::string syme[1] = {"N "};
  const double v[3] = {0.25, 0.25, 0.5}, e[1] = {1.0};
  qelpre::pricom(3, 1, names, syme, kList, 0.5, 300.0, 0.0, 1.0e5, 1.0, v, v, e, e);
  const auto l = lines_of(listing());
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[4], "        N2      : 2.500E-01  O2      : 2.500E-01  AR      : 5.000E-01");
  EXPECT_EQ(l[5], " ");
}

TEST_F(Table, MixtureOfTwoStreamsAndItsConvertedState) {
  // Stream 1: N2 and O2; stream 2: H2O.  Mixed at z = 0.25.
  ASSERT_TRUE(chicon(text({"FUEL", item("P", "1."), item("T", "300."), item("N2", "1."), item("O2", "1."), "END"})));
  std::vector<double> hh = {h[0], 0}, pp = {p[0], 0}, rr = {r[0], 0};
  std::vector<double> s2(6), e2(6);
  std::copy(sp.begin(), sp.begin() + 3, s2.begin());
  std::copy(esp.begin(), esp.begin() + 3, e2.begin());
  fortio::close(10);
  ASSERT_TRUE(chicon(text({"FUEL", item("P", "2."), item("T", "600."), item("H2O", "1."), "END"})));
  hh[1] = h[0], pp[1] = p[0], rr[1] = r[0];
  std::copy(sp.begin(), sp.begin() + 3, s2.begin() + 3);
  std::copy(esp.begin(), esp.begin() + 3, e2.begin() + 3);

  auto& run = *run_;
  double tm = 0, hm = 0, pm = 0, rm = 0, tc = 0;
  std::vector<double> spm(3), xm(3), espm(3), exm(3), spc(3), xc(3), espc(3), exc(3);
  // One reaction vector N2 -> O2 (the step rule looks at amounts only): it
  // runs until N2 is used up, far below the pure-O2 amount.
  const int kvec[3] = {-1, 1, 0};
  // Only quantities per kilogram and the pressure are handed over for the streams, since these are
  // mixed linearly in z. Temperature and mole fractions are not linear in it and have to be found
  // from the mixed enthalpy and amounts.
  const qelpre::MixtureStates streams{.ncap = 2, .h = hh.data(), .p = pp.data(), .r = rr.data(), .sp = s2.data(),
                                      .esp = e2.data()};
  const qelpre::MixtureStates mixture{.ncap = 1,
                                      .t = &tm,
                                      .h = &hm,
                                      .p = &pm,
                                      .r = &rm,
                                      .sp = spm.data(),
                                      .x = xm.data(),
                                      .esp = espm.data(),
                                      .ex = exm.data()};
  const qelpre::MixtureStates converted{
      .ncap = 1, .t = &tc, .sp = spc.data(), .x = xc.data(), .esp = espc.data(), .ex = exc.data()};
  qelpre::zhicom(run, 0.25, streams, mixture, 1, kvec, converted, kList);
  EXPECT_DOUBLE_EQ(hm, 0.75 * hh[0] + 0.25 * hh[1]);
  // 0.75 * 1 bar + 0.25 * 2 bar = 1.25 bar.
  EXPECT_DOUBLE_EQ(pm, 125000.0);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(spm[i], 0.75 * s2[i] + 0.25 * s2[3 + i]) << i;
  EXPECT_NEAR(xm[0] + xm[1] + xm[2], 1.0, 1e-14);
  // The mixture has the mixed enthalpy at its temperature.
  double hcheck = 0.0;
  for (int i = 0; i < 3; ++i) hcheck += xm[i] * hmol(i, tm);
  hcheck /= xm[0] * w(0) + xm[1] * w(1) + xm[2] * w(2);
  EXPECT_NEAR(hcheck, hm, 1e-6 * std::abs(hm) + 1e-3);
  // With molar masses of about 28, 32 and 18 g/mol, stream 1 holds about 16.7 mol/kg each of N2
  // and O2, and the mixture 12.5 of each beside 13.9 of H2O. The vector turns all the N2 into O2,
  // which gives 0, 25 and 13.9; H2O has the entry 0 and must not change at all.
  EXPECT_EQ(spc[iN2], 0.0);
  EXPECT_NEAR(spc[iO2], spm[iO2] + spm[iN2], 1e-12);
  EXPECT_EQ(spc[iH2O], spm[iH2O]);
  EXPECT_NEAR(xc[0] + xc[1] + xc[2], 1.0, 1e-14);
  EXPECT_NEAR(exc[0] + exc[1] + exc[2], 1.0, 1e-14);
  // The converted state keeps the mixture's enthalpy.
  double hconv = 0.0;
  for (int i = 0; i < 3; ++i) hconv += xc[i] * hmol(i, tc);
  // The mean molar mass is taken from the converted composition, because the vector puts a heavier
  // molecule in the place of N2. With the mass of the mixture the enthalpies per kilogram would
  // not agree.
  hconv /= xc[0] * w(0) + xc[1] * w(1) + xc[2] * w(2);
  EXPECT_NEAR(hconv, hm, 1e-6 * std::abs(hm) + 1e-3);
}

}  // namespace
}  // namespace qelpretest
