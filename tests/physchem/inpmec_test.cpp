// Reader of the mechanism section: store layout, set-up, listing, capacity
// checks, and refusal of inconsistent mechanisms.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "fort3_writer.h"
#include "h2o2_data.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace {

using physchem_test::Fort3;
namespace fortio = diviva::fortio;

struct Rx {
  std::array<int, 6> slots;
  int code;
  double a = 0, b = 0, e = 0;
  std::array<double, 3> x = {0, 0, 0};
  std::vector<double> f = std::vector<double>(8, 0.0);
};

struct MechText {
  int ns = 6;
  std::vector<Rx> rx;
  std::vector<std::vector<double>> eff;  // one list of NS values per third body
  std::vector<std::string> tb = {"M", "M'"};
  std::vector<int> irever;  // empty: all 1
  int nm() const { return static_cast<int>(eff.size()); }
  std::vector<int> triples() const {
    std::vector<int> t;
    for (int i = 1; i <= ns; ++i)
      for (std::size_t m = 0; m < rx.size(); ++m) {
        int net = 0;
        for (int j = 0; j < 3; ++j) net += (rx[m].slots[3 + j] == i) - (rx[m].slots[j] == i);
        if (net != 0) t.insert(t.end(), {i, static_cast<int>(m) + 1, net});
      }
    return t;
  }
  // The species in no reaction, as the preprocessor counts them (the
  // reader refuses another count).
  int inert() const {
    int n = 0;
    for (int i = 1; i <= ns; ++i) {
      bool in = false;
      for (const Rx& r : rx)
        for (int j = 0; j < 6; ++j) in = in || r.slots[j] == i;
      n += in ? 0 : 1;
    }
    return n;
  }
  std::string text() const {
    Fort3 f;
    f.count(static_cast<int>(rx.size()), " ELEMENTARY REACTIONS");
    f.count(nm(), " THIRD BODIES ");
    for (const Rx& r : rx)
      f.reaction({r.slots.begin(), r.slots.end()}, r.a, r.b, r.e, r.code, r.x[0], r.x[1], r.x[2], r.f);
    const auto t = triples();
    f.count(static_cast<int>(t.size() / 3), " REACTION POINTERS   ");
    f.triples(t);
    f.irever(irever.empty() ? std::vector<int>(rx.size(), 1) : irever);
    f.count(inert(), " INERT SPECIES :   ");
    for (int i = 0; i < nm(); ++i) f.efficiencies(tb[i], eff[i]);
    f.line("NEXT");
    return f.text;
  }
};

// The hydrogen-oxygen fixture: species H2 O2 H O OH H2O, third bodies M and M'.
MechText h2o2() {
  MechText m;
  m.rx.push_back({{3, 2, 0, 5, 4, 0}, 3, 3.52e10, -0.7, 7.14e4});
  m.rx.push_back({{5, 4, 0, 3, 2, 0}, -3});
  m.rx.push_back({{7, 3, 3, 7, 1, 0}, 0, 1e6, -1.0, 0.0});
  m.rx.push_back({{8, 4, 3, 8, 5, 0}, 2, 6.366e8, -1.72, 2.2e3, {0, 0, 0}, {4.65e12, 0.44, 0, 100, 1000, 5000, 0.5, 0}});
  m.rx.push_back({{5, 1, 0, 6, 3, 0}, 4, 216.0, 1.51, 1.435e4, {1.5, 0, 0}});
  m.eff = {std::vector<double>(6, 1.0), {2.5, 1, 1, 1, 1, 12}};
  m.irever = {2, 3, 1, 1, 1};
  return m;
}

struct MechanismReader : qelkin::testing::InWorkDir {
  std::vector<std::string> symb = std::vector<std::string>(60, "XXXXXXXX");
  // The three mechanism blocks of one reading (the stores are large, hence
  // on the heap); the stores start as -77 so that untouched words show.
  std::unique_ptr<diviva::Bnreac> bn = std::make_unique<diviva::Bnreac>();
  std::unique_ptr<diviva::Bireac> bi = std::make_unique<diviva::Bireac>();
  std::unique_ptr<diviva::Brreac> br = std::make_unique<diviva::Brreac>();
  std::span<int> ireac{bi->ireac};
  std::span<double> rreac{br->rreac};
  int &nr = bn->nr, &nm = bn->nm, &ng = bn->ng, &ninert = bn->ninert;
  int &iprev = bi->iprev, &iptyp = bi->iptyp, &ipedu = bi->ipedu, &ipprd = bi->ipprd, &ipsto = bi->ipsto;
  int &ipa = br->ipa, &ipb = br->ipb, &ipe = br->ipe, &ipx1 = br->ipx1, &ipx2 = br->ipx2, &ipx3 = br->ipx3;
  int &ipeff = br->ipeff, &iptab = br->iptab;
  std::string listing;

  MechanismReader() {
    std::fill(ireac.begin(), ireac.end(), -77);
    std::fill(rreac.begin(), rreac.end(), -77.0);
    nr = nm = ng = ninert = -1;
  }
  // Start of fall-off column j (0..7).
  int ipf(int j) const {
    const int start[8] = {br->ipf1, br->ipf2, br->ipf3, br->ipf4, br->ipf5, br->ipf6, br->ipf7, br->ipf8};
    return start[j];
  }
  // Reads fort.3 as it stands with the given capacities; the listing is kept.
  int read_file(int ns, int lireac = diviva::kLireac, int lrreac = diviva::kLrreac, int iprint = 0) {
    bi->lireac = lireac;
    br->lrreac = lrreac;
    bn->ntab = 20;
    int ierr = -1;
    ::testing::internal::CaptureStdout();
    diviva::inpmec(ns, symb.data(), 3, 10, 6, iprint, ierr, *bn, *bi, *br);
    fortio::flush(6);
    listing = ::testing::internal::GetCapturedStdout();
    return ierr;
  }
  int read(const MechText& m, int lireac = diviva::kLireac, int lrreac = diviva::kLrreac, int iprint = 0) {
    qelkin::testing::write_file("fort.3", m.text());
    const char* names[6] = {"H2      ", "O2      ", "H       ", "O       ", "OH      ", "H2O     "};
    for (int i = 0; i < m.ns && i < 6; ++i) symb[i] = names[i];
    return read_file(m.ns, lireac, lrreac, iprint);
  }
  int i(int pos) const { return ireac[pos - 1]; }
  double r(int pos) const { return rreac[pos - 1]; }
  std::string next_record() {
    std::string l;
    EXPECT_EQ(fortio::read_line(3, l), fortio::IoStat::ok);
    return l;
  }
  void TearDown() override { fortio::close(3); }
};

TEST_F(MechanismReader, StoresTheHydrogenOxygenMechanism) {
  const MechText m = h2o2();
  ASSERT_EQ(read(m), 0) << listing;
  const int NR = 5, NS = 6, NM = 2, NG = static_cast<int>(m.triples().size() / 3);
  EXPECT_EQ(nr, NR);
  EXPECT_EQ(nm, NM);
  EXPECT_EQ(ng, NG);
  EXPECT_EQ(ninert, 0);
  // Region pointers.
  EXPECT_EQ(ipedu, 1);
  EXPECT_EQ(ipprd, 3 * NR + 1);
  EXPECT_EQ(iptyp, 6 * NR + 1);
  EXPECT_EQ(ipsto, 7 * NR + 2);
  EXPECT_EQ(iprev, 7 * NR + 2 + 3 * NG);
  EXPECT_EQ(ipa, 1);
  EXPECT_EQ(ipb, NR + 1);
  EXPECT_EQ(ipe, 2 * NR + 1);
  EXPECT_EQ(ipx1, 3 * NR + 1);
  EXPECT_EQ(ipx2, 4 * NR + 1);
  EXPECT_EQ(ipx3, 5 * NR + 1);
  EXPECT_EQ(ipeff, 6 * NR + 1);
  EXPECT_EQ(iptab, 6 * NR + 1 + NS * NM);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(ipf(j), iptab + j * NR);
  // Slots, with empty slots replaced by the dummy index NS+NM+1.
  const int dummy = NS + NM + 1;
  EXPECT_EQ(i(ipedu + 0), 3);
  EXPECT_EQ(i(ipedu + 2), dummy);
  EXPECT_EQ(i(ipprd + 3 * 2 + 2), dummy);
  EXPECT_EQ(i(ipedu + 3 * 3 + 0), 8);
  EXPECT_EQ(i(ipprd + 3 * 4 + 0), 6);
  // Codes and the sentinel (the first code 1 or 2 is 2).
  const int codes[6] = {3, -3, 0, 2, 4, 2};
  for (int k = 0; k <= NR; ++k) EXPECT_EQ(i(iptyp + k), codes[k]);
  // Parameters.
  EXPECT_DOUBLE_EQ(r(ipa + 0), 3.52e10);
  EXPECT_DOUBLE_EQ(r(ipb + 3), -1.72);
  EXPECT_DOUBLE_EQ(r(ipe + 4), 1.435e4);
  EXPECT_DOUBLE_EQ(r(ipx1 + 4), 1.5);
  EXPECT_DOUBLE_EQ(r(ipf(0) + 3), 4.65e12);
  EXPECT_DOUBLE_EQ(r(ipf(3) + 3), 100.0);
  EXPECT_DOUBLE_EQ(r(ipf(5) + 3), 5000.0);
  EXPECT_DOUBLE_EQ(r(ipf(6) + 3), 0.5);
  // Triples and pair flags as read.
  const auto t = m.triples();
  for (int k = 0; k < 3 * NG; ++k) EXPECT_EQ(i(ipsto + k), t[k]);
  for (int k = 0; k < NR; ++k) EXPECT_EQ(i(iprev + k), m.irever[k]);
  // Third-body names and efficiencies EFF(NM, NS), the third body fastest.
  EXPECT_EQ(symb[6], "EFF.M   ");
  EXPECT_EQ(symb[7], "EFF.M'  ");
  EXPECT_EQ(symb[8], "        ");
  EXPECT_DOUBLE_EQ(r(ipeff + 1 + 0 * NM), 2.5);
  EXPECT_DOUBLE_EQ(r(ipeff + 1 + 5 * NM), 12.0);
  EXPECT_DOUBLE_EQ(r(ipeff + 0 + 5 * NM), 1.0);
  EXPECT_EQ(next_record(), "NEXT");
  // The store summary on standard output, whatever IPRINT says.
  const int needir = NR + iprev - 1;
  EXPECT_TRUE(std::regex_search(listing, std::regex("LLLLLL +" + std::to_string(needir) + " +157825"))) << listing;
}

TEST_F(MechanismReader, StoreFeedsTheRateRoutine) {
  ASSERT_EQ(read(h2o2()), 0);
  // Thermodynamic data of the six species in store layout (coefficients times R).
  const auto& sp = physchem_test::h2o2_species();
  const physchem_test::Thermo th = physchem_test::make_thermo({sp[0], sp[1], sp[2], sp[3], sp[4], sp[5]});
  const double t = 1800.0, ctot = 1e5 / (physchem_test::kR * t);
  const double x[6] = {0.3, 0.2, 0.05, 0.05, 0.1, 0.3};
  std::vector<double> c(6 + nm + 1), w(6), rates(nr);
  for (int k = 0; k < 6; ++k) c[k] = x[k] * ctot;
  const int* ir = ireac.data();
  const double* rr = rreac.data();
  int ierr = -1;
  const diviva::MechanismArrays mech{.ns = 6,
                                     .nr = nr,
                                     .nm = nm,
                                     .ng = ng,
                                     .iedu = ir + ipedu - 1,
                                     .isto = ir + ipsto - 1,
                                     .a = rr + ipa - 1,
                                     .b = rr + ipb - 1,
                                     .e = rr + ipe - 1,
                                     .x1 = rr + ipx1 - 1,
                                     .x2 = rr + ipx2 - 1,
                                     .x3 = rr + ipx3 - 1,
                                     .itype = ir + iptyp - 1,
                                     .eff = rr + ipeff - 1,
                                     .f1 = rr + ipf(0) - 1,
                                     .f2 = rr + ipf(1) - 1,
                                     .f3 = rr + ipf(2) - 1,
                                     .f4 = rr + ipf(3) - 1,
                                     .f5 = rr + ipf(4) - 1,
                                     .f6 = rr + ipf(5) - 1,
                                     .f7 = rr + ipf(6) - 1,
                                     .f8 = rr + ipf(7) - 1,
                                     .hcoef = th.hcoef.data(),
                                     .tlim = th.tlim.data()};
  diviva::mechja(0, mech, ctot, c.data(), t, w.data(), 0, nullptr, nullptr, diviva::kMaxRateReactions, rates.data(), 6,
                 ierr, {});
  EXPECT_EQ(ierr, 0);
  // H + O2 -> OH + O from the stored parameters; third body M' weighted by its efficiencies.
  const double k1 = 3.52e10 * std::pow(t, -0.7) * std::exp(-7.14e4 / (physchem_test::kR * t));
  EXPECT_NEAR(rates[0], k1 * c[2] * c[1], 1e-10 * rates[0]);
  double mp = 0;
  const double e2[6] = {2.5, 1, 1, 1, 1, 12};
  for (int k = 0; k < 6; ++k) mp += e2[k] * c[k];
  EXPECT_NEAR(c[7], mp, 1e-13 * mp);
  // Production rates conserve the elements.
  const int hat[6] = {2, 0, 1, 0, 1, 2}, oat[6] = {0, 2, 0, 1, 1, 1};
  double hs = 0, os = 0, scale = 0;
  for (int k = 0; k < 6; ++k) {
    hs += hat[k] * w[k];
    os += oat[k] * w[k];
    scale += std::fabs(w[k]);
  }
  EXPECT_GT(scale, 0.0);
  EXPECT_NEAR(hs, 0.0, 1e-12 * scale);
  EXPECT_NEAR(os, 0.0, 1e-12 * scale);
}

TEST_F(MechanismReader, ListingOfTheReactions) {
  ASSERT_EQ(read(h2o2(), diviva::kLireac, diviva::kLrreac, 1), 0);
  const std::string golden =
      qelkin::testing::read_file(qelkin::testing::test_dir() + "/golden/mechanism_listing.txt");
  // The listing follows the store summary line.
  const auto nl = listing.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(listing.substr(nl + 1), golden);
}

TEST_F(MechanismReader, EchoOfCountsFlagsAndEfficiencies) {
  ASSERT_EQ(read(h2o2(), diviva::kLireac, diviva::kLrreac, 2), 0);
  EXPECT_EQ(listing.find("    5\n    2\n"), 0u) << listing;
  EXPECT_NE(listing.find("             2 3 1 1 1\n    0\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("             2.5000E+00  1.0000E+00  1.0000E+00  1.0000E+00  1.0000E+00\n"
                         "             1.2000E+01\n"),
            std::string::npos)
      << listing;
}

TEST_F(MechanismReader, IntegerStoreCapacity) {
  const MechText m = h2o2();
  const int NR = 5, NG = static_cast<int>(m.triples().size() / 3);
  const int exact = 8 * NR + 3 * NG + 1;
  EXPECT_EQ(read(m, exact), 0);
  fortio::close(3);
  EXPECT_EQ(read(m, exact - 1), 2);
  EXPECT_NE(listing.find("   NOT ENOUGH SPACE PROVIDED FOR IREAC\nNEEDIR=" + physchem_test::fmti("%10d", exact) +
                         "   LIREAC=" + physchem_test::fmti("%10d", exact - 1) +
                         "     ----->  CHECK DIMENSION OF IREAC  \n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" ++++++      ERROR IN -INPMEC-      ++++++\n ++++++      ERROR IN -INPMEC-      ++++++\n"
                         " ++++++      ERROR IN -INPMEC-      ++++++\n"),
            std::string::npos);
  fortio::close(3);
  // Too small even for slots and codes: refused before the reactions are read.
  std::fill(ireac.begin(), ireac.end(), -77);
  EXPECT_EQ(read(m, 7 * NR), 2);
  EXPECT_NE(listing.find("NEEDIR=" + physchem_test::fmti("%10d", 7 * NR + 1)), std::string::npos) << listing;
  for (int k = 0; k < 7 * NR; ++k) EXPECT_EQ(ireac[k], -77);
}

TEST_F(MechanismReader, RealStoreCapacity) {
  const MechText m = h2o2();
  const int NR = 5, NS = 6, NM = 2;
  const int need = 6 * NR + 1 + NS * NM + 20 * NR;
  EXPECT_EQ(read(m, diviva::kLireac, need), 0);
  fortio::close(3);
  std::fill(rreac.begin(), rreac.end(), -77.0);
  EXPECT_EQ(read(m, diviva::kLireac, need - 1), 1);
  EXPECT_NE(listing.find("  NEEDED STORAGE FOR RREAC(" + physchem_test::fmti("%6d", need) + ") EXCEEDS GIVEN SPACE(" +
                         physchem_test::fmti("%6d", need - 1) + ")\n     ----->  CHECK DIMENSION OF RREAC  \n"),
            std::string::npos)
      << listing;
  // Nothing was written into the real store.
  for (int k = 0; k < need; ++k) ASSERT_EQ(rreac[k], -77.0);
}

TEST_F(MechanismReader, NoThirdBodies) {
  MechText m;
  m.rx.push_back({{1, 0, 0, 3, 3, 0}, 0, 1e3, 0, 1e5});
  m.eff.clear();
  ASSERT_EQ(read(m), 0) << listing;
  EXPECT_EQ(ipeff, 7);
  EXPECT_EQ(ipf(0), 7);
  EXPECT_EQ(iptab, 7);
  EXPECT_EQ(symb[6], "        ");
  EXPECT_EQ(i(ipedu + 1), 7);
  EXPECT_EQ(i(ipprd + 2), 7);
  EXPECT_EQ(next_record(), "NEXT");
}

TEST_F(MechanismReader, NoTriplesStillConsumesARecord) {
  MechText m;
  m.rx.push_back({{1, 0, 0, 1, 0, 0}, 0, 1.0});
  m.eff = {std::vector<double>(6, 1.0)};
  ASSERT_EQ(read(m), 0) << listing;
  EXPECT_EQ(ng, 0);
  EXPECT_EQ(iprev, 7 * 1 + 2);
  EXPECT_EQ(next_record(), "NEXT");
}

TEST_F(MechanismReader, ThirtyOneFlagsTakeTwoRecords) {
  MechText m;
  for (int k = 0; k < 31; ++k) m.rx.push_back({{1, 2, 0, 5, 0, 0}, 0, 1.0});
  m.eff = {std::vector<double>(6, 1.0)};
  m.irever = std::vector<int>(31, 1);
  m.irever[30] = -1;
  ASSERT_EQ(read(m), 0) << listing;
  EXPECT_EQ(i(iprev + 30), -1);
  EXPECT_EQ(next_record(), "NEXT");
}

TEST_F(MechanismReader, SentinelIsTheFirstCodeOneOrTwo) {
  struct Case {
    std::vector<int> codes;
    int sentinel;
  };
  for (const Case& c : {Case{{0, 2, 1}, 2}, Case{{1, 2}, 1}, Case{{0, 3, -3, 4}, 0}}) {
    MechText m;
    for (int code : c.codes) m.rx.push_back({{7, 3, 2, 7, 4, 0}, code, 1.0});
    m.eff = {std::vector<double>(6, 1.0), std::vector<double>(6, 1.0)};
    ASSERT_EQ(read(m), 0) << listing;
    EXPECT_EQ(i(iptyp + nr), c.sentinel);
    fortio::close(3);
  }
}

TEST_F(MechanismReader, InconsistentMechanismsAreRefused) {
  struct Case {
    const char* what;
    Rx first, second;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"slot above the dummy", {{10, 0, 0, 1, 0, 0}, 0}, {{1, 0, 0, 2, 0, 0}, 0}, "SLOT INDEX      10 OUTSIDE 0 ..     9"},
      {"negative slot", {{1, 0, 0, -1, 0, 0}, 0}, {{1, 0, 0, 2, 0, 0}, 0}, "SLOT INDEX"},
      {"unknown code", {{1, 0, 0, 2, 0, 0}, 5}, {{1, 0, 0, 2, 0, 0}, 0}, "UNKNOWN RATE TYPE CODE       5"},
      {"reverse after code 0", {{1, 0, 0, 2, 0, 0}, 0}, {{2, 0, 0, 1, 0, 0}, -2}, "WITHOUT A PRECEDING FORWARD"},
      {"reverse first", {{1, 0, 0, 2, 0, 0}, -1}, {{2, 0, 0, 1, 0, 0}, 0}, "WITHOUT A PRECEDING FORWARD"},
      {"fall-off without third body", {{1, 2, 0, 3, 0, 0}, 2}, {{1, 0, 0, 2, 0, 0}, 0}, "FALL-OFF REACTION"},
  };
  for (const Case& c : cases) {
    MechText m;
    m.rx = {c.first, c.second};
    m.eff = {std::vector<double>(6, 1.0), std::vector<double>(6, 1.0)};
    EXPECT_EQ(read(m), 3) << c.what;
    EXPECT_NE(listing.find(c.message), std::string::npos) << c.what << "\n" << listing;
    EXPECT_NE(listing.find("ERROR IN -INPMEC-"), std::string::npos) << c.what;
    fortio::close(3);
  }
}

TEST_F(MechanismReader, ReversiblePairsOfEveryForwardKindAreAccepted) {
  MechText m;
  m.rx = {{{3, 2, 0, 5, 4, 0}, 1, 1e3, 0, 5, {-1000, 10, 0}}, {{5, 4, 0, 3, 2, 0}, -1},
          {{3, 2, 0, 5, 4, 0}, 3, 1.0}, {{5, 4, 0, 3, 2, 0}, -3},
          {{8, 3, 2, 8, 5, 0}, 2, 1.0}, {{8, 5, 0, 8, 3, 2}, -2}};
  m.eff = {std::vector<double>(6, 1.0), std::vector<double>(6, 1.0)};
  EXPECT_EQ(read(m), 0) << listing;
}

TEST_F(MechanismReader, TriplesOutOfRangeAreRefused) {
  MechText m = h2o2();
  std::string text = m.text();
  // Replace the first triple's species 1 by species 7 (beyond NS = 6).
  const auto pos = text.find(" REACTION POINTERS");
  const auto line = text.find('\n', pos) + 1;
  text.replace(line + 2, 5, "    7");
  qelkin::testing::write_file("fort.3", text);
  // Read through the same path with the edited file: the triples are held
  // against the slots, whose first net change is that of species 1.
  EXPECT_EQ(read_file(6), 5);
  EXPECT_NE(listing.find("RECORD REACTION POINTERS: item 1 holds 7 in columns 3-7 where 1 belongs"), std::string::npos)
      << listing;
}

TEST_F(MechanismReader, TooManyReactionsForTheRateRoutines) {
  qelkin::testing::write_file("fort.3", " 5600 ELEMENTARY REACTIONS\n    2 THIRD BODIES \n");
  EXPECT_EQ(read_file(6), 4);
  EXPECT_NE(listing.find("NUMBER OF REACTIONS (    5600) EXCEEDS THE LIMIT OF THE RATE ROUTINES ( 5599)"),
            std::string::npos)
      << listing;
}

// The limit and what to change: the rate routines take 5599 reactions, a
// reversible one counting twice.
TEST_F(MechanismReader, TooManyReactionsSaysWhatRuns) {
  qelkin::testing::write_file("fort.3", " 5600 ELEMENTARY REACTIONS\n    2 THIRD BODIES \n");
  EXPECT_EQ(read_file(6), 4);
  EXPECT_NE(listing.find("     ----->  REDUCE THE MECHANISM  \n FILE fort.3, RECORD REACTION COUNT: qelsim runs at "
                         "most 5599 reactions, a reversible reaction counting twice: write fewer reactions in the "
                         "mechanism (or > for = where the reverse is not needed) and make the problem file again "
                         "with qelpre\n"),
            std::string::npos)
      << listing;
}

TEST_F(MechanismReader, TruncatedSectionIsReported) {
  MechText m = h2o2();
  std::string text = m.text();
  text = text.substr(0, text.find(" REACTION POINTERS"));
  qelkin::testing::write_file("fort.3", text);
  const int ierr = read_file(6);
  // The last reaction line holds the pointer count's position: either the
  // count is missing (end of file) or unreadable.
  EXPECT_EQ(ierr, 5);
  EXPECT_NE(listing.find("ERROR IN -INPMEC-"), std::string::npos) << listing;
}

}  // namespace

namespace {

TEST(Primec, WideFormKeepsEverySlotInPlace) {
  // Slots as the store holds them after set-up (dummy 9 has a blank name)
  // and as they stood before it (0 for an empty slot).
  const std::vector<std::string> symb = {"H2      ", "O2      ", "H       ", "O       ", "OH      ",
                                         "H2O     ", "EFF.M   ", "EFF.M'  ", "        "};
  const int dummy_slots[6] = {3, 2, 9, 5, 4, 9};
  const int zero_slots[6] = {3, 2, 0, 5, 0, 0};
  ::testing::internal::CaptureStdout();
  diviva::primec(symb.data(), dummy_slots, 6, 12, 3.52e10, -0.7, 7.14e4, 0, 0, 0, 0, 0);
  diviva::primec(symb.data(), zero_slots, 6, 7, 1e3, 1.0, 5.0, -1e3, 10.0, 0.0, 1, 0);
  diviva::fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, qelkin::testing::read_file(qelkin::testing::test_dir() + "/golden/primec_wide.txt"));
}

TEST(Primec, NarrowFormMovesBlankNamesToTheEnd) {
  const std::vector<std::string> symb = {"H2", "O2", "H", "O", "OH", "H2O", "EFF.M", "EFF.M'", ""};
  const int slots[6] = {3, 2, 9, 5, 4, 9};
  ::testing::internal::CaptureStdout();
  diviva::primec(symb.data(), slots, 6, 1, 3.52e10, -0.7, 7.14e4, 0, 0, 0, 0, 1);
  diviva::fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // name(4) "O", sep(4) blank, 1X, the blank name(5), then 1PE9.2.
  EXPECT_EQ(out, "   1: H       +  O2      -> OH      +  O" + std::string(19, ' ') + "3.52E+10  -0.70  71.4\n");
}

}  // namespace

namespace {

// A reaction number of the listing is printed whole: reaction 1000 read
// "***:" in its three columns.
TEST(Primec, ReactionNumbersFromOneThousandArePrintedWhole) {
  const std::vector<std::string> symb = {"H2      ", "O2      ", "H       ", "O       ", "OH      ", "H2O     "};
  const int slots[6] = {3, 2, 0, 5, 4, 0};
  for (int wide = 0; wide <= 1; ++wide) {
    ::testing::internal::CaptureStdout();
    diviva::primec(symb.data(), slots, 6, 999, 3.52e10, -0.7, 7.14e4, 0, 0, 0, 0, wide);
    diviva::primec(symb.data(), slots, 6, 1000, 3.52e10, -0.7, 7.14e4, 0, 0, 0, 0, wide);
    diviva::fortio::flush(6);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const auto second = out.find('\n') + 1;
    EXPECT_EQ(out.substr(0, 5), " 999:") << out;
    EXPECT_EQ(out.substr(second, 6), " 1000:") << out;
    // Past the number the two lines are the same.
    EXPECT_EQ(out.substr(5, second - 5), out.substr(second + 6, second - 5)) << out;
  }
}

}  // namespace
