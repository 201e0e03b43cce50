// Surface mechanism: rates of a small hydrogen/oxygen-on-platinum set
// against hand computation, conservation of sites and atoms, the coverage
// and sticking forms, the rate print, and the reader with its store checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "support/workdir.h"

namespace {

using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// The gas constant has to carry exactly these digits. Rates are compared to a relative 1e-13, and
// RT sits in exponents here, so a more precise value would shift the hand results far beyond that
// tolerance.
constexpr double kR = 8.3143;

// Gas: H2 (1), O2 (2).  Surface: Pt(s) (3), H(s) (4), O(s) (5).
struct Surface : ::testing::Test {
  // Two gas species, three surface species, three reactions and nine stoichiometric triples. The
  // species share one numbering from 1, gas first, so number k above nsg is surface entry k - nsg
  // - 1 counted from zero: species 4 is theta[1].
  static constexpr int nsg = 2, nss = 3, nrs = 3, ngs = 9;
  std::vector<double> xmol = {0.002, 0.032};
  double t = 700.0, gamma = 2.7e-5;
  std::vector<double> theta = {0.6, 0.3, 0.1};
  std::vector<double> cg = {4.0, 2.5};
  // Reactions: H2 + 2Pt -> 2H (sticking), 2H -> H2 + 2Pt (coverage-dependent
  // activation energy), O2 + 2Pt -> 2O (coverage exponent on O).
  std::vector<double> a = {0.046, 3.7e17, 1.8e15}, b = {0.0, 0.0, 0.5}, e = {0.0, 6.74e4, 1.0e4};
  // mu is the exponent on a coverage and eps its contribution in the exponential. Reaction 2 uses
  // just eps and reaction 3 just mu, so each form is tested apart from the other.
  std::vector<double> mu = {0.0, 0.0, 0.5}, eps = {0.0, -6.0e3, 0.0};
  // Six reactant slots per reaction, zero meaning empty. A species that enters twice is listed
  // twice: 1, 3, 3 makes the rate proportional to c1 * c3 * c3.
  std::vector<int> islot = {1, 3, 3, 0, 0, 0, /**/ 4, 4, 0, 0, 0, 0, /**/ 2, 3, 3, 0, 0, 0};
  // kcov holds species numbers, not surface indices: reaction 2 depends on species 4, which is
  // theta[1], and reaction 3 on species 5, which is theta[2].
  std::vector<int> istick = {1, 0, 0}, icov = {0, 1, 1}, kcov = {0, 4, 5};
  // Triples of species, reaction and signed coefficient; 3, 1, -2 says that reaction 1 consumes
  // two of species 3. They determine the production rates, while the reaction rates come from
  // islot, so the two tables must describe the same reactions.
  std::vector<int> isto = {1, 1, -1, 3, 1, -2, 4, 1, 2, /**/ 4, 2, -2, 1, 2, 1, 3, 2, 2, /**/ 2, 3, -1, 3, 3, -2,
                           5, 3, 2};
  std::vector<int> icor = {};
  std::vector<double> fcor = {};
  // ws and cs run over gas and then surface species, which is why the tests reach H(s) at index 3
  // and O(s) at index 4.
  std::vector<double> ws = std::vector<double>(nsg + nss), cs = std::vector<double>(nsg + nss),
                      rate = std::vector<double>(nrs), flux = std::vector<double>(nsg),
                      dtheta = std::vector<double>(nss);

  // The mechanism is built afresh from pointers into the fixture's vectors, so a test can change
  // any entry and call again. Changes stay in force for later calls within the same test. With
  // icor empty the number of multipliers is zero.
  void run(int iprint = 0) {
    const diviva::SurfaceMechanism mech{.nrs = nrs,
                                        .a = a.data(),
                                        .b = b.data(),
                                        .e = e.data(),
                                        .mu = mu.data(),
                                        .eps = eps.data(),
                                        .ngs = ngs,
                                        .isto = isto.data(),
                                        .islot = islot.data(),
                                        .istick = istick.data(),
                                        .icov = icov.data(),
                                        .kcov = kcov.data()};
    diviva::calsme(
        mech, nsg, xmol.data(), nss, t, gamma, theta.data(), cg.data(), static_cast<int>(icor.size()), icor.data(),
        fcor.data(), iprint,
        {.ws = ws.data(), .cs = cs.data(), .rate = rate.data(), .flux = flux.data(), .dtheta = dtheta.data()});
  }
  // Hand values of the three rates.
  double r1() const {
    const double cpt = theta[0] * gamma;
    // Sticking form: the coefficient times a thermal velocity factor, divided by one gamma for
    // each of the two sites. The gammas cancel, leaving 0.046 * 4 * 0.6^2 * 25.72, about 1.70. Pi
    // is rounded to 3.141593 on purpose of the comparison; the full value would move the result by
    // about 5e-8 relative, too much for 1e-13.
    return a[0] * cg[0] * cpt * cpt * std::sqrt(0.5 * kR / 3.141593 / xmol[0]) / (gamma * gamma);
  }
  double r2() const {
    const double ch = theta[1] * gamma;
    // The coverage term acts as a shift of the activation energy, E - eps * theta. Here that is
    // 67400 + 6000 * 0.3 = 69200 J/mol, so a negative eps slows the reaction as H(s) builds up.
    return a[1] * std::exp(-e[1] / (kR * t)) * std::exp(eps[1] * theta[1] / (kR * t)) * ch * ch;
  }
  double r3() const {
    const double cpt = theta[0] * gamma;
    // The square root of t is T^b with b = 0.5. The coverage power multiplies the rate by
    // sqrt(0.1), about 0.316, although O(s) is not among the reactants of this reaction.
    return a[2] * std::sqrt(t) * std::exp(-e[2] / (kR * t)) * std::pow(theta[2], mu[2]) * cg[1] * cpt * cpt;
  }
};

TEST_F(Surface, RatesAndProductionRatesMatchHandComputation) {
  run();
  EXPECT_DOUBLE_EQ(cs[0], 4.0);
  // A surface concentration is coverage times site density, which gives 0.3 * 2.7e-5 = 8.1e-6 for
  // H(s).
  EXPECT_DOUBLE_EQ(cs[3], 0.3 * gamma);
  EXPECT_NEAR(rate[0], r1(), 1e-13 * r1());
  EXPECT_NEAR(rate[1], r2(), 1e-13 * r2());
  EXPECT_NEAR(rate[2], r3(), 1e-13 * r3());
  // Production and consumption are subtracted here, so the tolerance is scaled by the sum of the
  // rates instead of by the difference, which could be small.
  EXPECT_NEAR(ws[0], -r1() + r2(), 1e-12 * (r1() + r2()));
  EXPECT_NEAR(ws[1], -r3(), 1e-13 * r3());
  EXPECT_NEAR(ws[2], -2 * r1() + 2 * r2() - 2 * r3(), 1e-12 * (r1() + r2() + r3()));
  // The flux is the molar production rate times the molar mass, hence a mass flux with the same
  // sign as ws.
  for (int i = 0; i < nsg; ++i) EXPECT_DOUBLE_EQ(flux[i], ws[i] * xmol[i]);
  // Dividing by the site density turns a surface production rate into a rate of change of
  // coverage.
  for (int j = 0; j < nss; ++j) EXPECT_DOUBLE_EQ(dtheta[j], ws[nsg + j] / gamma);
}

TEST_F(Surface, SitesAndAtomsAreConserved) {
  run();
  // Every reaction keeps the number of sites; H and O atoms balance between gas and surface.
  const double scale = std::abs(rate[0]) + std::abs(rate[1]) + std::abs(rate[2]);
  // The surface coefficients of each reaction sum to zero, for example -2 + 2 in reaction 1, so
  // the three coverage rates cancel. The bound is divided by gamma because dtheta is.
  EXPECT_NEAR(dtheta[0] + dtheta[1] + dtheta[2], 0.0, 1e-12 * scale / gamma);
  // Each H2 holds two H atoms and each H(s) one. Reaction 1 contributes 2 * (-1) + 2 = 0, and
  // reaction 2 the same with opposite signs.
  EXPECT_NEAR(2 * ws[0] + ws[3], 0.0, 1e-12 * scale);
  EXPECT_NEAR(2 * ws[1] + ws[4], 0.0, 1e-12 * scale);
}

TEST_F(Surface, CoverageTermsFollowTheirLimits) {
  // Table: coverage of O(s), exponent; whether the power theta^MU applies.
  struct Case {
    double cover, mu;
    bool power;
  };
  // The cases sit on both sides of each cutoff: the power is dropped at coverage 0.5e-15 and
  // applied at 2e-15, dropped at |MU| = 1e-6 and applied at 2e-6. At coverage 1.0 the power equals
  // 1 either way.
  const Case cases[] = {{0.1, 0.5, true}, {1.0, 0.5, false}, {0.5e-15, 0.5, false}, {2e-15, 0.5, true},
                        {0.1, 1e-6, false}, {0.1, -1e-6, false}, {0.1, 2e-6, true}};
  gamma = 0.25;  // coverages pass through theta * Gamma / Gamma unchanged
  for (const Case& c : cases) {
    theta = {0.5, 0.2, c.cover};
    mu[2] = c.mu;
    eps[2] = 1500.0;
    run();
    const double cpt = theta[0] * gamma;
    // The exponential coverage factor is expected in all seven cases, including those that drop
    // the power. At coverage 1.0 it is exp(1500 / 5820), about 1.29.
    double expect = a[2] * std::sqrt(t) * std::exp(-e[2] / (kR * t)) * std::exp(1500.0 * c.cover / (kR * t)) *
                    cg[1] * cpt * cpt;
    if (c.power) expect *= std::pow(c.cover, c.mu);
    EXPECT_NEAR(rate[2], expect, 1e-13 * expect) << c.cover << " " << c.mu;
  }
  // Coverage switched off: plain Arrhenius times the occupied slots.
  icov = {0, 0, 0};
  // Without the sticking flag neither the velocity factor nor the division by gamma squared
  // applies. Gamma is still 0.25 from above, so the first rate is 0.046 * 4 * 0.15^2 = 0.00414.
  istick = {0, 0, 0};
  theta = {0.6, 0.3, 0.1};
  run();
  const double cpt = theta[0] * gamma;
  EXPECT_NEAR(rate[0], a[0] * cg[0] * cpt * cpt, 1e-13 * rate[0]);
  EXPECT_NEAR(rate[1], a[1] * std::exp(-e[1] / (kR * t)) * std::pow(theta[1] * gamma, 2), 1e-13 * rate[1]);
}

TEST_F(Surface, MultipliersAndInvalidIndicesAreHandledSafely) {
  run();
  // A copy is needed because the next call overwrites rate in place.
  const std::vector<double> plain = rate;
  // Pairs of reaction number and factor, counted from 1. Reaction 2 is tripled, while 7 and 0 name
  // no reaction of the three and must leave the results alone.
  icor = {2, 7, 0};
  fcor = {3.0, 5.0, 5.0};
  run();
  EXPECT_DOUBLE_EQ(rate[0], plain[0]);
  EXPECT_DOUBLE_EQ(rate[1], 3.0 * plain[1]);
  // Slots, triples and sticking species outside their ranges count as empty.
  islot[5] = 99;
  isto[0] = 42;
  // Clearing the multipliers below brings back the plain rates, so any remaining difference would
  // come from the three bad entries.
  istick[1] = -3;
  icor.clear();
  fcor.clear();
  run();
  EXPECT_DOUBLE_EQ(rate[0], plain[0]);
  EXPECT_DOUBLE_EQ(rate[1], plain[1]);
  // No sites: surface terms vanish, nothing divides by zero.
  gamma = 0.0;
  // Both the sticking form and dtheta divide by gamma, so zero needs its own path: the rates must
  // stay finite and the coverage rates be exactly zero.
  run();
  for (double v : rate) EXPECT_TRUE(std::isfinite(v));
  for (double v : dtheta) EXPECT_EQ(v, 0.0);
}

// The working-directory fixture is needed because the test reads fort.10 by its relative name.
struct SurfacePrint : InWorkDir {};

TEST_F(SurfacePrint, NegativePrintLevelWritesTheRatesToUnit10) {
  const int nrs = 2, nsg = 1, nss = 1;
  const std::vector<double> xmol = {0.028}, theta = {0.5}, cg = {1.0};
  const std::vector<double> a = {1.0, 2.5}, z = {0.0, 0.0};
  const std::vector<int> islot(12, 0), zi = {0, 0};
  const std::vector<int> isto = {1, 1, -1, 2, 1, 1, 1, 2, 2};
  std::vector<double> ws(2), cs(2), rate(2), flux(1), dtheta(1);
  // The silent level goes first, so the file can be checked as empty before the negative level
  // writes to it; the final text then comes from a single print.
  for (int iprint : {0, -1}) {
    const diviva::SurfaceMechanism mech{.nrs = nrs,
                                        .a = a.data(),
                                        .b = z.data(),
                                        .e = z.data(),
                                        .mu = z.data(),
                                        .eps = z.data(),
                                        .ngs = 3,
                                        .isto = isto.data(),
                                        .islot = islot.data(),
                                        .istick = zi.data(),
                                        .icov = zi.data(),
                                        .kcov = zi.data()};
    diviva::calsme(
        mech, nsg, xmol.data(), nss, 300.0, 1.0, theta.data(), cg.data(), 0, nullptr, nullptr, iprint,
        {.ws = ws.data(), .cs = cs.data(), .rate = rate.data(), .flux = flux.data(), .dtheta = dtheta.data()});
    diviva::fortio::flush_all();
    if (iprint == 0) {
      EXPECT_EQ(read_file("fort.10"), "");
    }
  }
  // With all slots empty and b and e zero, each rate equals its coefficient, 1.0 and 2.5. The
  // second block shows net production per species, not per reaction: -1 * 1.0 + 2 * 2.5 = 4.0 for
  // species 1 and 1 * 1.0 = 1.0 for species 2.
  EXPECT_EQ(read_file("fort.10"),
            ">SURFACE REACTION CONSTANT \n"
            " 0.100E+01  0.250E+01\n"
            ">SURFACE REACTION RATE (MOL/M**2/S) \n"
            " 0.400E+01  0.100E+01\n");
  diviva::fortio::close(10);
}

// ---- Reader ------------------------------------------------------------------

std::string i5(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5d", v);
  return buf;
}
// A negative number such as -6.0000E+03 fills all eleven columns, so the blank between fields has
// to be added by the caller.
std::string e11(double v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%11.4E", v);
  return buf;
}

// Three records of one surface reaction as the writer lays them out.
std::string reaction(const std::vector<int>& edu, const std::vector<int>& prd, const std::vector<double>& r123,
                     const std::vector<int>& i123, const std::vector<double>& r456) {
  std::string s;
  const auto field = [&s](int v) {
    s += ' ';
    s += i5(v);
  };
  for (int v : edu) field(v);
  for (int v : prd) field(v);
  // The reals start in column 40. The third record reaches the same column with three integer
  // fields of six characters plus 21 blanks, 18 + 21 = 39.
  s += "\n" + std::string(39, ' ');
  for (double v : r123) s += e11(v) + " ";
  s += "\n";
  for (int v : i123) field(v);
  s += std::string(21, ' ');
  for (double v : r456) s += e11(v) + " ";
  return s + "\n";
}

struct Gensme : InWorkDir {
  std::vector<int> is;
  std::vector<double> rs;
  // Starting at -1 shows whether the reader really set a result, since zero is a valid outcome for
  // ierr and both counts.
  int ierr = -1, nrs = -1, ngs = -1, nlast = -1;
  int pi1 = 0, pedu = 0, pprd = 0, pr[7] = {}, pi2 = 0, pi3 = 0, pflg = 0, psto = 0;

  // Every run reads a fresh file and starts a fresh listing.
  void run(const std::string& text, int lis, int lrs, int iprint = 0) {
    // Some tests run several times, and each compares the whole listing, so text left from an
    // earlier run must go.
    std::remove("fort.20");
    write_file("fort.31", text);
    // The stores get exactly the announced size and a filler value, so an entry the reader did not
    // set shows up as -777.
    is.assign(static_cast<std::size_t>(lis), -777);
    rs.assign(static_cast<std::size_t>(lrs), -777.0);
    diviva::SurfaceStore st{.lis = lis,
                            .is = is.data(),
                            .lrs = lrs,
                            .rs = rs.data(),
                            .nrs = nrs,
                            .ngs = ngs,
                            .nlast = nlast,
                            .pedu = pedu,
                            .pprd = pprd,
                            .pi1 = pi1,
                            .pi2 = pi2,
                            .pi3 = pi3,
                            .psto = psto,
                            .pflg = pflg,
                            .pr1 = pr[1],
                            .pr2 = pr[2],
                            .pr3 = pr[3],
                            .pr4 = pr[4],
                            .pr5 = pr[5],
                            .pr6 = pr[6]};
    diviva::gensme(31, 20, iprint, ierr, st);
    nrs = st.nrs;
    ngs = st.ngs;
    nlast = st.nlast;
    pedu = st.pedu;
    pprd = st.pprd;
    pi1 = st.pi1;
    pi2 = st.pi2;
    pi3 = st.pi3;
    psto = st.psto;
    pflg = st.pflg;
    const int got[7] = {0, st.pr1, st.pr2, st.pr3, st.pr4, st.pr5, st.pr6};
    // Entry 0 stays unused so that pr[k] matches the member pr1 to pr6 of the same number.
    std::copy(got + 1, got + 7, pr + 1);
    // Both units are closed before the test reads the listing and before another run replaces the
    // files.
    diviva::fortio::close(31);
    diviva::fortio::close(20);
  }
  // Positions handed back by the reader count from 1, as the tests use them; the subtraction
  // happens here alone for integers and in rst for reals.
  int ist(int pos) const { return is[static_cast<std::size_t>(pos - 1)]; }
  double rst(int pos) const { return rs[static_cast<std::size_t>(pos - 1)]; }
};

// The values differ between the two reactions so that a swapped column or row would show. The five
// triples spill over to a second record, which exercises the four-per-record layout.
std::string two_reactions() {
  std::string s = i5(2) + "\n" + i5(5) + "\n";
  s += reaction({1, 3, 3, 0, 0, 0}, {4, 4, 0, 0, 0, 0}, {0.046, 0.0, 0.0}, {1, 0, 0}, {0.0, 0.0, 0.0});
  s += reaction({4, 4, 0, 0, 0, 0}, {1, 3, 3, 0, 0, 0}, {3.7e17, 0.5, 6.74e4}, {0, 1, 4}, {0.25, -6.0e3, 1.5});
  s += i5(5) + "\n";
  // Triples, four per record.
  s += "  " + i5(1) + i5(1) + i5(-1) + "  " + i5(3) + i5(1) + i5(-2) + "  " + i5(4) + i5(1) + i5(2) + "  " + i5(4) +
       i5(2) + i5(-2) + "\n";
  s += "  " + i5(1) + i5(2) + i5(1) + "\n";
  s += std::string(12, ' ') + " 1 0\n";
  s += i5(17) + "         " + i5(3) + "\n";
  return s;
}

TEST_F(Gensme, ReadsReactionsTriplesFlagsIntoTheStores) {
  // Both stores are exactly large enough. The integers take 24 slots, three columns starting at
  // 25, 28 and 30, fifteen triple entries from 33 and two flags at 48 and 49. The spacing of the
  // columns is uneven, so positions must be taken from the returned values.
  run(two_reactions(), 16 * 2 + 3 * 5 + 2, 6 * 2, 2);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(nrs, 2);
  EXPECT_EQ(ngs, 5);
  EXPECT_EQ(nlast, 17);
  EXPECT_EQ(pedu, 1);
  EXPECT_EQ(pprd, 13);
  EXPECT_EQ(pi1, 25);
  EXPECT_EQ(pi2, 28);
  EXPECT_EQ(pi3, 30);
  EXPECT_EQ(psto, 33);
  EXPECT_EQ(pflg, 48);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(pr[k], 2 * (k - 1) + 1);
  // Slots of reaction 2.
  EXPECT_EQ(ist(pedu + 6), 4);
  EXPECT_EQ(ist(pedu + 7), 4);
  EXPECT_EQ(ist(pprd + 6), 1);
  EXPECT_EQ(ist(pprd + 8), 3);
  // Columns.
  EXPECT_EQ(ist(pi1), 1);
  EXPECT_EQ(ist(pi1 + 1), 0);
  EXPECT_EQ(ist(pi2 + 1), 1);
  EXPECT_EQ(ist(pi3 + 1), 4);
  EXPECT_DOUBLE_EQ(rst(pr[1]), 0.046);
  EXPECT_DOUBLE_EQ(rst(pr[1] + 1), 3.7e17);
  EXPECT_DOUBLE_EQ(rst(pr[3] + 1), 6.74e4);
  EXPECT_DOUBLE_EQ(rst(pr[4] + 1), 0.25);
  EXPECT_DOUBLE_EQ(rst(pr[5] + 1), -6.0e3);
  EXPECT_DOUBLE_EQ(rst(pr[6] + 1), 1.5);
  // Triples and flags.
  const int triples[] = {1, 1, -1, 3, 1, -2, 4, 1, 2, 4, 2, -2, 1, 2, 1};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(ist(psto + k), triples[k]) << k;
  EXPECT_EQ(ist(pflg), 1);
  EXPECT_EQ(ist(pflg + 1), 0);
  // Echo of the counts and flags.
  EXPECT_EQ(read_file("fort.20"), "    2\n            " " 1 0\n   17\n");
}

TEST_F(Gensme, NoReactionsStillConsumesTheTripleAndFlagRecords) {
  // The two blank lines stand for the triple and flag records. If either were left unread, the
  // last number would not come out as 4.
  const std::string text = i5(0) + "\n" + i5(0) + "\n" + i5(0) + "\n\n\n" + i5(4) + "\n";
  run(text, 2, 0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nrs, 0);
  EXPECT_EQ(ngs, 0);
  EXPECT_EQ(nlast, 4);
}

TEST_F(Gensme, StoresTooSmallAreRefusedBeforeAnythingIsWrittenBeyondThem) {
  // Real store.
  run(two_reactions(), 100, 11);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(read_file("fort.20"),
            "  NEEDED STORAGE FOR RREAC(   12) EXCEEDS GIVEN SPACE(   11)\n"
            "     ----->  CHECK DIMENSION OF RREAC  \n"
            " ++++++      ERROR IN -GENSME-      ++++++\n"
            " ++++++      ERROR IN -GENSME-      ++++++\n"
            " ++++++      ERROR IN -GENSME-      ++++++\n");
  const std::string int_message =
      "   NOT ENOUGH SPACE PROVIDED FOR IREAC\n"
      "     ----->  CHECK DIMENSION OF IREAC  \n"
      " ++++++      ERROR IN -GENSME-      ++++++\n"
      " ++++++      ERROR IN -GENSME-      ++++++\n"
      " ++++++      ERROR IN -GENSME-      ++++++\n";
  // Integer store too short for the reaction records, then for triples and flags.
  for (int lis : {15 * 2 + 1, 16 * 2 + 3 * 5 + 1}) {
    run(two_reactions(), lis, 12);
    EXPECT_EQ(ierr, 2) << lis;
    EXPECT_EQ(read_file("fort.20"), int_message) << lis;
  }
}

TEST_F(Gensme, UnreadableOrMissingRecordsAreReported) {
  std::string text = two_reactions();
  // The text is cut at the last count of 5, the one in front of the triples, so the file ends
  // right after the reaction records.
  run(text.substr(0, text.rfind("    5\n  ")), 100, 100);
  EXPECT_EQ(ierr, 5);
  EXPECT_NE(read_file("fort.20").find("ERROR IN -GENSME-"), std::string::npos);
  // A negative count and a field that is no number give the same code as a file that ends early.
  run(i5(-2) + "\n" + i5(0) + "\n", 100, 100);
  EXPECT_EQ(ierr, 5);
  run("  x2\n", 100, 100);
  EXPECT_EQ(ierr, 5);
}

}  // namespace
